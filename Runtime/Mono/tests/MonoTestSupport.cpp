/*
 * Gives the bridge tests one managed runtime for the whole process and a set of script classes to
 * look up and invoke. The ZemblaDescribe overloads supply the managed names, flags and methods of
 * those classes. StartMonoTestRuntime first brings up the runtime, then produces a manager, names
 * its assemblies and wakes it; later calls return that same manager. The methods of Calls leave
 * results in static fields, which nothing here resets between tests.
 */
#include "Runtime/Mono/tests/MonoTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/MetadataManifest.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Testing/LogCapture.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"

namespace mono_test
{
using namespace zembla;

int32_t Calls::s_Received = 0;
int32_t Calls::s_Calls = 0;
void (*Calls::s_Hook)() = nullptr;

void Calls::RunHook()
{
    ZEMBLA_FRAME(Calls, RunHook);
    // The hook has to be set before this runs: s_Hook starts as null and is called without a
    // check.
    s_Hook();
}
Ref<OrvexEngine::Object> ScriptStatics::s_Held;

void Calls::Throw()
{
    zembla::RaiseArgumentException("boom");
}
bool Calls::ThrowBool()
{
    // Leaves by the exception, so no bool is ever produced and the caller has to take the outcome
    // from the exception.
    zembla::RaiseArgumentException("boom");
}
int32_t Calls::ThrowInt()
{
    zembla::RaiseArgumentException("boom");
}
void Calls::RaiseLong(int32_t length)
{
    // The length must not be negative, as the cast would turn -1 into the largest size_t. The text
    // is passed on through "%s", so it is never read as a format itself.
    std::string text(static_cast<size_t>(length), 'x');
    ::RaiseOutOfRangeException("%s", text.c_str());
}
int32_t Calls::CallBinding(Ref<OrvexEngine::Object> handle)
{
    // One slot serves all calls. Because of constinit it is initialized at compile time, so
    // looking up the binding cannot be part of its construction.
    static constinit BindingSlot<int32_t (*)(ScriptingObjectPtr)> s_Slot{
        "OrvexEngine.TestHandle::GetValue(OrvexEngine.Object)"};
    return s_Slot(FromManagedObject(handle.AsObject()));
}

namespace
{
constexpr uint32_t kStaticPublic = kMethodAttrPublic | kMethodAttrStatic;
}

void ZemblaDescribe(ClassBuilder<ScriptBase>& c)
{
    c.Name("AppScripts", "ScriptBase").Image("AppScripts").Flags(kTypeAttrPublic);
    c.Method<&ScriptBase::Inherited>("Inherited", kStaticPublic);
    c.Method<&ScriptBase::Overloaded>("Overloaded", kStaticPublic);
}
void ZemblaDescribe(ClassBuilder<ScriptDerived>& c)
{
    c.Name("AppScripts", "ScriptDerived").Image("AppScripts").Flags(kTypeAttrPublic);
    // Own gets two entries: this generic definition, which has no function behind it, and the
    // instance below, which carries the code.
    c.GenericMethodDefinition("Own", {}, kStaticPublic);
    c.Method<&ScriptDerived::Own>("Own", kStaticPublic).GenericInstance();
    // In C++ this two-int version hides the one-int version of ScriptBase, but both are described
    // under one managed name, so a search up the base classes meets two signatures.
    c.Method<static_cast<int32_t (*)(int32_t, int32_t)>(&ScriptDerived::Overloaded)>("Overloaded",
                                                                                     kStaticPublic);
    c.Method<&ScriptDerived::Instance>("Instance", kMethodAttrPublic);
}
void ZemblaDescribe(ClassBuilder<Calls>& c)
{
    c.Name("AppScripts", "Calls").Image("AppScripts").Flags(kTypeAttrPublic);
    c.Method<&Calls::Throw>("Throw", kStaticPublic);
    c.Method<&Calls::ThrowBool>("ThrowBool", kStaticPublic);
    c.Method<&Calls::ThrowInt>("ThrowInt", kStaticPublic);
    c.Method<&Calls::IsTrue>("IsTrue", kStaticPublic);
    c.Method<&Calls::Add>("Add", kStaticPublic);
    c.Method<&Calls::TakesOne>("TakesOne", kStaticPublic);
    c.Method<&Calls::NoParameters>("NoParameters", kStaticPublic);
    c.Method<&Calls::RaiseLong>("RaiseLong", kStaticPublic);
    c.Method<&Calls::CallBinding>("CallBinding", kStaticPublic);
    c.Method<&Calls::RunHook>("RunHook", kStaticPublic);
}
void ZemblaDescribe(ClassBuilder<ScriptAsset>& c)
{
    c.Name("AppScripts", "ScriptAsset").Image("AppScripts").Flags(kTypeAttrPublic);
}
void ZemblaDescribe(ClassBuilder<ScriptBehaviour>& c)
{
    c.Name("AppScripts", "ScriptBehaviour").Image("AppScripts").Flags(kTypeAttrPublic);
}

ZEMBLA_REGISTER(ScriptBase);
ZEMBLA_REGISTER(ScriptDerived);
ZEMBLA_REGISTER(Calls);
ZEMBLA_REGISTER(ScriptAsset);
ZEMBLA_REGISTER(ScriptBehaviour);

MonoManager& StartMonoTestRuntime()
{
    static MonoManager* s_Manager = nullptr;
    if (s_Manager != nullptr)
        return *s_Manager;
    // The function returns a reference and so has no way to report failure; a runtime that does
    // not start ends the process.
    if (!StartTestScriptingRuntime("mono-tests", {"mscorlib.dll", "OrvexEngine.dll", "AppScripts.dll"}))
        std::abort();
    SetScriptExceptionsFatal(false);

    s_Manager = static_cast<MonoManager*>(
        ProduceObject(MonoManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // Filled in before AwakeAfterLoad, so the manager wakes with its list complete. The runtime
    // above is also given mscorlib.dll, which is not listed here.
    s_Manager->GetAssemblyNames() = {EngineString("OrvexEngine.dll"), EngineString("AppScripts.dll")};
    // The engine assembly here holds only the few classes these tests need:
    // the tables' look-ups of the rest are not what the tests are about.
    RemoveTestLogListener();
    // Console output is swallowed and the log listener is off only while the manager wakes. Both
    // are put back afterwards, so messages from the tests themselves are noticed again.
    SetConsoleCallback([](int, const char*, va_list) { return 0; });
    s_Manager->AwakeAfterLoad(0);
    SetConsoleCallback(nullptr);
    InstallTestLogListener();
    return *s_Manager;
}
} // namespace mono_test
