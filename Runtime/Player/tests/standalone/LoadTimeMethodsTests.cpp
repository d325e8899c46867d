// Load-time script methods run through the managed runtime stand-in, in a
// fresh process: classes of the core library and of an application assembly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/MetadataManifest.h"
#include "Platform/Zembla/Zembla.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Player/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Testing/LogCapture.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"
#include "Testing/TestSupport.h"

namespace load_test
{
// The methods under test are static and take no arguments, so they leave their trace in this
// global. The tests compare it as one string, which checks the order and the number of calls
// together.
std::string s_Calls;

// Joins the names with commas and without a leading one: "throw" followed by "after" gives
// "throw,after".
void Record(const char* call)
{
    if (!s_Calls.empty())
        s_Calls += ",";
    s_Calls += call;
}

// "Boot.Shared" exists in the core library and in the application assembly.
class CoreShared : public zembla::Object
{
    ZEMBLA_CLASS(CoreShared, zembla::Object)
public:
    static void Run() { Record("core"); }
};
class AppShared : public zembla::Object
{
    ZEMBLA_CLASS(AppShared, zembla::Object)
public:
    static void Run() { Record("app"); }
};

// Inherited is described on this class alone. A record that names Hooks as its class must
// therefore find the method by going up to the base.
class HooksBase : public zembla::Object
{
    ZEMBLA_CLASS(HooksBase, zembla::Object)
public:
    static void Inherited() { Record("inherited"); }
};
class Hooks : public HooksBase
{
    ZEMBLA_CLASS(Hooks, HooksBase)
public:
    static void OrvexBefore() { Record("Orvex-before"); }
    static void Before() { Record("before"); }
    static void OrvexAfter() { Record("Orvex-after"); }
    static void After() { Record("after"); }
    static void Throw()
    {
        // Recorded before the exception is raised, so the tests can tell a method that threw from
        // one that never ran.
        Record("throw");
        zembla::RaiseArgumentException("load-time failure");
    }
    // Replaces the list while it runs: the walk goes on over its copy.
    static void ClearLists();
};

constexpr uint32_t kStaticPublic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;

// Namespace, name and method are the same as for AppShared; the image is the one difference
// between the two. Which of them ran is visible from the recorded "core" or "app".
void ZemblaDescribe(zembla::ClassBuilder<CoreShared>& c)
{
    c.Name("Boot", "Shared").Image(zembla::kCorlibAssemblyName).Flags(zembla::kTypeAttrPublic);
    c.Method<&CoreShared::Run>("Run", kStaticPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<AppShared>& c)
{
    c.Name("Boot", "Shared").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&AppShared::Run>("Run", kStaticPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<HooksBase>& c)
{
    c.Name("", "HooksBase").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&HooksBase::Inherited>("Inherited", kStaticPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<Hooks>& c)
{
    c.Name("", "Hooks").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&Hooks::OrvexBefore>("OrvexBefore", kStaticPublic);
    c.Method<&Hooks::Before>("Before", kStaticPublic);
    c.Method<&Hooks::OrvexAfter>("OrvexAfter", kStaticPublic);
    c.Method<&Hooks::After>("After", kStaticPublic);
    c.Method<&Hooks::Throw>("Throw", kStaticPublic);
    c.Method<&Hooks::ClearLists>("ClearLists", kStaticPublic);
}
ZEMBLA_REGISTER(CoreShared);
ZEMBLA_REGISTER(AppShared);
ZEMBLA_REGISTER(HooksBase);
ZEMBLA_REGISTER(Hooks);

// Global because ClearLists is static and needs to reach the manager that is running it.
RuntimeInitializeOnLoadManager* s_Manager = nullptr;

void Hooks::ClearLists()
{
    Record("clear");
    // Grown past its storage so that it moves.
    s_Manager->GetBeforeMethodExecutionOrders().clear();
    // Had the walk read the live list, its second entry would now be -1 instead of the method that
    // was stored there.
    s_Manager->GetBeforeMethodExecutionOrders().resize_fill(64, -1);
}
} // namespace load_test

using namespace load_test;

class LoadTimeMethodsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Calls.clear();
        s_Manager = static_cast<RuntimeInitializeOnLoadManager*>(ProduceObject(
            RuntimeInitializeOnLoadManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        // The class and method records refer to these lists by index, so the order counts:
        // AddClass relies on the empty namespace at 0 and "Boot" at 1.
        s_Manager->GetAssemblyNames().assign({EngineString("AppScripts.dll")});
        s_Manager->GetNamespaceNames().assign({EngineString(""), EngineString("Boot")});
    }
    void TearDown() override { DestroyObjectImmediate(s_Manager, 0); }

    // A class record of the application assembly; answers its index.
    static int32_t AddClass(const char* namespaze, const char* name)
    {
        RuntimeInitializeOnLoadManager::ClassInfo info;
        // Any namespace that is not empty is taken as "Boot"; a test that needs another one has to
        // extend the list in SetUp as well.
        info.namespaceIndex = namespaze[0] == '\0' ? 0 : 1;
        info.className = name;
        s_Manager->GetClassInfos().push_back(info);
        // The record was just appended, so its index is the size less one. Indices stay valid
        // because the tests only append.
        return static_cast<int32_t>(s_Manager->GetClassInfos().size() - 1);
    }
    // A method record; answers its index.
    static int32_t AddMethod(int32_t classIndex, const char* name)
    {
        // classIndex must come from AddClass in the same test, since the manager and its lists are
        // created anew for each one.
        RuntimeInitializeOnLoadManager::ClassMethodInfo method;
        method.classIndex = classIndex;
        method.methodName = name;
        s_Manager->GetClassMethodInfos().push_back(method);
        return static_cast<int32_t>(s_Manager->GetClassMethodInfos().size() - 1);
    }
};

TEST_F(LoadTimeMethodsTest, EngineListsRunBeforeTheApplicationsOnEachSideOfTheSceneLoad)
{
    const int32_t hooks = AddClass("", "Hooks");
    const int32_t orvexBefore = AddMethod(hooks, "OrvexBefore");
    const int32_t before = AddMethod(hooks, "Before");
    const int32_t orvexAfter = AddMethod(hooks, "OrvexAfter");
    const int32_t after = AddMethod(hooks, "After");
    const int32_t inherited = AddMethod(hooks, "Inherited");
    // Stored lists in an order other than the record order.
    s_Manager->GetAfterMethodExecutionOrders().assign({after, inherited});
    // The four lists are filled in the reverse of the order in which they should run, so the
    // result cannot come from the order of assignment.
    s_Manager->GetAfterOrvexMethodExecutionOrders().assign({orvexAfter});
    s_Manager->GetBeforeMethodExecutionOrders().assign({before});
    s_Manager->GetBeforeOrvexMethodExecutionOrders().assign({orvexBefore});

    s_Manager->ExecuteInitializeOnLoad(true);
    // Marks the place of the scene load between the two calls: true runs the lists before it,
    // false those after it.
    Record("load");
    s_Manager->ExecuteInitializeOnLoad(false);
    EXPECT_EQ("Orvex-before,before,load,Orvex-after,after,inherited", s_Calls);
}

TEST_F(LoadTimeMethodsTest, TheCoreLibrarysClassWinsOverTheApplicationsOfTheSameName)
{
    // The class record belongs to the application assembly, whose own Boot.Shared would record
    // "app". The core library is searched first, so "core" is expected.
    s_Manager->GetBeforeMethodExecutionOrders().assign({AddMethod(AddClass("Boot", "Shared"), "Run")});
    s_Manager->ExecuteInitializeOnLoad(true);
    EXPECT_EQ("core", s_Calls);
}

TEST_F(LoadTimeMethodsTest, MissingClassesMethodsAndThrowingMethodsDoNotStopTheRest)
{
    const int32_t hooks = AddClass("", "Hooks");
    const int32_t missingClass = AddMethod(AddClass("", "NotThere"), "Before");
    // Three bad entries stand ahead of a good one: an unknown method, an unknown class and a
    // method that throws. "after" at the end of the result shows that the walk passed all three.
    s_Manager->GetBeforeMethodExecutionOrders().assign(
        {AddMethod(hooks, "NotThere"), missingClass, AddMethod(hooks, "Throw"), AddMethod(hooks, "After")});
    LogCapture capture;
    // The exception does not leave ExecuteInitializeOnLoad; its message arrives in the log, where
    // it is expected here.
    capture.Expect("load-time failure");
    s_Manager->ExecuteInitializeOnLoad(true);
    EXPECT_EQ("throw,after", s_Calls);
}

TEST_F(LoadTimeMethodsTest, AMethodThatReplacesTheListDoesNotDisturbTheWalk)
{
    const int32_t hooks = AddClass("", "Hooks");
    s_Manager->GetBeforeMethodExecutionOrders().assign(
        {AddMethod(hooks, "ClearLists"), AddMethod(hooks, "Before")});
    s_Manager->ExecuteInitializeOnLoad(true);
    EXPECT_EQ("clear,before", s_Calls);
    // Shows that the method did replace the stored list, so "before" can only have come from the
    // copy.
    EXPECT_EQ(64u, s_Manager->GetBeforeMethodExecutionOrders().size());
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    OrvexTestRuntimeInitialize();
    // The native classes are registered before the class registry is initialized from them, and
    // the message handler is created before its tables are built at the end.
    InitNativeClassRegistrations();
    InitializeClassRegistry();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();

    // Shutting down a runtime that never started does nothing.
    ShutdownScriptingRuntime();

    // Without a running script runtime none of the tests can work, so the program ends with a
    // failure code instead of running them.
    if (!StartTestScriptingRuntime("load-time", {"mscorlib.dll", "AppScripts.dll"}))
        return 1;
    // The tests include a method that throws on purpose; with fatal exceptions it would end the
    // process instead of being logged.
    SetScriptExceptionsFatal(false);
    MonoManager* scripts = static_cast<MonoManager*>(
        ProduceObject(MonoManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // Set before AwakeAfterLoad, so that the manager knows the application assembly when it wakes
    // up.
    scripts->GetAssemblyNames() = {EngineString("AppScripts.dll")};
    // The engine assembly is not here: silence the manager's reports of the
    // engine classes it looks for, which these tests do not need.
    RemoveTestLogListener();
    // Swallows all console output while the manager wakes. The callback and the listener are put
    // back before the tests run, because LogCapture depends on seeing the messages.
    SetConsoleCallback([](int, const char*, va_list) { return 0; });
    scripts->AwakeAfterLoad(0);
    SetConsoleCallback(nullptr);
    InstallTestLogListener();

    const int result = RUN_ALL_TESTS();

    // The script manager goes before the runtime it works with, and the classes and the message
    // handler follow after both.
    DestroyObjectImmediate(scripts, 0);
    ShutdownScriptingRuntime();
    RunClassCleanupCallbacks();
    DestroyMessageHandler();
    OrvexTestRuntimeCleanup();
    return result;
}
