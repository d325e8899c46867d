/*
 * Covers the scripting manager's class tables and lookups, the table of common classes, the part
 * of asset collection that looks into managed statics, and the making and tidying of stack traces.
 * The tests work on one manager and on process-wide settings: the console callback, the log
 * listener, the manager slot and the project folder. A test that changes one of these sets it
 * again before it ends, because later tests run in the same process. Console callbacks and script
 * hooks are lambdas without captures, so they pass their findings on through static variables.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/tests/MonoTestSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Objects/GarbageCollection/GenericSlowGarbageCollector.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/StackTraceUtility.h"

using namespace mono_test;
using zembla::ClassOf;

TEST(ScriptingManager, ClassTablesMapEngineAndPseudoClasses)
{
    MonoManager& manager = StartMonoTestRuntime();
    // Pseudo classes such as Collision and int have numbers from 100000 up in the same table as
    // the engine classes. A script class has no entry of its own and gives -1.
    EXPECT_EQ(manager.ScriptingClassToClassID(ClassOf<Collision>()), 100004);
    EXPECT_EQ(manager.ScriptingClassToClassID(ClassOf<int32_t>()), 100000);
    EXPECT_EQ(manager.ScriptingClassToClassID(ClassOf<ScriptBehaviour>()), -1);
    EXPECT_EQ(manager.ScriptingClassToClassID(ClassOf<mono_test::Component>()), 2);
    // A manager class without a managed class of its own maps to the engine's Object.
    EXPECT_EQ(manager.ClassIDToScriptingClass(MonoManager::kClassID), ClassOf<OrvexEngine::Object>());
    EXPECT_EQ(manager.ClassIDToScriptingClass(114), ClassOf<mono_test::MonoBehaviour>());

    // Unlike the table above, this lookup also answers for script classes: ScriptBehaviour gave -1
    // there and gives 114 here, the ID that maps to MonoBehaviour. Calls has no engine ID in
    // either.
    EXPECT_EQ(GetClassIDForScriptingClass(ClassOf<ScriptAsset>()), 114);
    EXPECT_EQ(GetClassIDForScriptingClass(ClassOf<ScriptBehaviour>()), 114);
    EXPECT_EQ(GetClassIDForScriptingClass(ClassOf<mono_test::Component>()), 2);
    EXPECT_EQ(GetClassIDForScriptingClass(ClassOf<Calls>()), -1);
}

namespace
{
// A script class registered only when the test first names it, after the
// tables were built.
class LateScript : public mono_test::MonoBehaviour
{
    ZEMBLA_CLASS(LateScript, mono_test::MonoBehaviour)
};

// No ZEMBLA_REGISTER follows, which is what keeps the class unknown until ClassOf names it in the
// test.
void ZemblaDescribe(zembla::ClassBuilder<LateScript>& c)
{
    c.Name("AppScripts", "LateScript").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}
} // namespace

// The answers kept on the class records stay those of the tables that are
// asked: for engine, pseudo and script classes, before and after a new
// script class and a rebuild, and for a second manager whose tables are empty.
TEST(ScriptingManager, ClassIDLookupsStayRightAcrossNewClassesRebuildsAndManagers)
{
    MonoManager& manager = StartMonoTestRuntime();
    const struct
    {
        zembla::Class* klass;
        int32_t classID;
    } cases[] = {
        {ClassOf<mono_test::Component>(), 2}, {ClassOf<int32_t>(), 100000}, {ClassOf<Collision>(), 100004},
        {ClassOf<ScriptBehaviour>(), -1},     {ClassOf<Calls>(), -1},
    };
    auto expectCases = [&](const ScriptingManager& asked, bool built)
    {
        for (const auto& c : cases)
        {
            // Asked twice in a row, since the first answer may be kept on the class record and the
            // second read from there. Both must agree.
            EXPECT_EQ(asked.ScriptingClassToClassID(c.klass), built ? c.classID : -1) << c.klass->name;
            EXPECT_EQ(asked.ScriptingClassToClassID(c.klass), built ? c.classID : -1) << c.klass->name;
        }
    };
    EXPECT_EQ(manager.ScriptingClassToClassID(nullptr), -1);
    expectCases(manager, true);

    zembla::Class* late = ClassOf<LateScript>();
    EXPECT_EQ(manager.ScriptingClassToClassID(late), -1);
    expectCases(manager, true);
    manager.RebuildClassIDToScriptingClass();
    // A rebuild does not give the new class an ID: it is a script class like ScriptBehaviour, so
    // -1 remains right.
    EXPECT_EQ(manager.ScriptingClassToClassID(late), -1);
    expectCases(manager, true);

    {
        // Its constructor takes slot 5; its tables are empty until built.
        ScriptingManager second(kMemBaseObject, kCreationModeProduceOnly);
        // The two managers are asked in turn about the same classes. An answer kept for one must
        // not serve the other: int32_t has to give -1 here, 100000 in the next line and -1 again
        // after that.
        expectCases(second, false);
        expectCases(manager, true);
        expectCases(second, false);
    }
    // The second manager is destroyed by now, so the slot has to lead to the living one again.
    SetGameManagerInSlot(kMonoManagerSlot, &manager);
    expectCases(manager, true);
}

TEST(ScriptingManager, FindClassPrefersTheCoreLibraryAndIgnoresTheAssemblyName)
{
    MonoManager& manager = StartMonoTestRuntime();
    // The namespace and name alone decide. Calls is found under an assembly name that does not
    // exist, and String in the core library although the engine's assembly is named.
    EXPECT_EQ(manager.FindClass("Nonsense.dll", "AppScripts", "Calls"), ClassOf<Calls>());
    EXPECT_EQ(manager.FindClass("OrvexEngine.dll", "System", "String"), ClassOf<zembla::String>());
    EXPECT_EQ(manager.GetAssemblyIndex(ScriptingClassGetImage(ClassOf<Calls>())), 1);
    // The core library is not in the list of indexed assemblies, so it has no index.
    EXPECT_EQ(manager.GetAssemblyIndex(ScriptingGetCorlib()), -1);
}

TEST(ScriptingManager, RequireLookupsNameWhatIsMissing)
{
    StartMonoTestRuntime();
    LogCapture capture;
    capture.Expect("Unable to find type [OrvexEngine.dll]OrvexEngine.Missing");
    capture.Expect(
        "Unable to find method SetProjectFolderX in [OrvexEngine.dll]OrvexEngine.StackTraceUtility");
    EXPECT_EQ(RequireScriptingClass("OrvexEngine.dll", "OrvexEngine", "Missing"), nullptr);
    EXPECT_EQ(
        RequireScriptingMethod("OrvexEngine.dll", "OrvexEngine", "StackTraceUtility", "SetProjectFolderX"),
        nullptr);
    // The same missing type once more, but this lookup only returns null. No further text is
    // announced for it.
    EXPECT_EQ(LookupScriptingClass("OrvexEngine.dll", "OrvexEngine", "Missing"), nullptr);
}

TEST(CommonScriptingClasses, RefillLogsMissingRequiredRowsOnlyAndKeepsTheRecord)
{
    StartMonoTestRuntime();
    // The address is kept to show that a refill writes into the same record, so pointers to it
    // stay good.
    const CommonScriptingClasses* table = &GetCommonScriptingClasses();
    EXPECT_EQ(table->engineObject, ClassOf<OrvexEngine::Object>());
    EXPECT_NE(table->stackTraceUtilitySetProjectFolder, nullptr);
    EXPECT_EQ(table->commandBuffer, nullptr);

    // Far more rows are missing here than a capture should list: count the console's text instead.
    static std::string s_Console;
    // Static storage keeps its content when the test is repeated in one process, so it is emptied
    // first.
    s_Console.clear();
    // The refill logs errors that nobody announced, so the test listener steps aside until it is
    // done.
    RemoveTestLogListener();
    SetConsoleCallback(
        [](int, const char* format, va_list args)
        {
            char text[1024];
            // A longer message is cut to 1023 characters and still ends with a zero, so appending
            // it stays within the buffer.
            std::vsnprintf(text, sizeof(text), format, args);
            s_Console += text;
            return 0;
        });
    FillCommonCoreClasses(GetMonoManager().GetCoreClasses());
    SetConsoleCallback(nullptr);
    InstallTestLogListener();
    auto count = [](const char* text)
    {
        int found = 0;
        for (size_t at = s_Console.find(text); at != std::string::npos; at = s_Console.find(text, at + 1))
            ++found;
        return found;
    };
    EXPECT_EQ(&GetCommonScriptingClasses(), table);
    // The commandBuffer row is null, yet nothing was printed about it: a row that is not required
    // may be missing silently. The two names after it stand for rows that were found.
    EXPECT_EQ(count("CommandBuffer"), 0);
    EXPECT_EQ(count("StackTraceUtility"), 0);
    EXPECT_EQ(count("AssemblyIsEditorAssembly"), 0);
    EXPECT_EQ(table->assemblyIsEditorAssembly, ClassOf<OrvexEngine::AssemblyIsEditorAssembly>());
    EXPECT_EQ(count("Unable to find type [OrvexEngine.dll]OrvexEngine.Coroutine"), 0);
}

TEST(ScriptingManager, AssetReferencedOnlyFromAScriptStaticSurvivesCollection)
{
    StartMonoTestRuntime();
    // Returns the ID and not the pointer, because the ID can still be looked up once the object is
    // gone.
    auto makeAsset = []
    {
        Object* asset =
            AllocateInstanceID(ProduceObjectOfClass<NamedObject>(kMemBaseObject, kCreationModeRegister));
        return asset->GetInstanceID();
    };
    const int32_t held = makeAsset();
    const int32_t unheld = makeAsset();
    ScriptingObjectPtr twin = ScriptingObjectNew(ClassOf<OrvexEngine::Object>());
    // The twin is given only the number of the asset, so the managed walk has to get from the
    // instance ID to the native object.
    ScriptingObjectSetInstanceID(twin, held);
    ScriptStatics::s_Held = zembla::Ref<OrvexEngine::Object>::FromObjectUnchecked(ToManagedObject(twin));

    SetConsoleCallback([](int, const char*, va_list) { return 0; });
    UnloadUnusedAssets(true);
    // Both assets were made the same way, so the static field alone makes the difference between
    // them.
    EXPECT_NE(GetInstanceIDMap()->Find(held), nullptr);
    EXPECT_EQ(GetInstanceIDMap()->Find(unheld), nullptr);
    // Without the managed walk nothing keeps it.
    UnloadUnusedAssets(false);
    SetConsoleCallback(nullptr);
    InstallTestLogListener();
    EXPECT_EQ(GetInstanceIDMap()->Find(held), nullptr);
    // The asset is gone, and the static would otherwise keep a twin with a dead ID for later
    // tests.
    ScriptStatics::s_Held = nullptr;
}

// ---- stack traces --------------------------------------------------------------

namespace
{
struct TraceCapture
{
    EngineString processed;
    EngineString trace;
    EngineString file{"Source.cpp"};
    int line = 12;
    // The modes used below: 0 gives a trace with the native source line, 0x4000 leaves that line
    // out, and 0x40000 gives no trace at all.
    void Run(uint32_t mode)
    {
        ScriptingStackTraceLogCallback("m", processed, trace, 0, file, &line, mode, 0);
    }
};

std::string Postprocess(const char* text, bool strip)
{
    using namespace zembla;
    return OrvexEngine::StackTraceUtility::PostprocessStacktrace(text ? String::FromUtf8(text) : nullptr,
                                                                 strip)
        ->ToUtf8();
}
} // namespace

TEST(ScriptingStackTrace, HookAttachesTracesOnTheMainThreadOnly)
{
    StartMonoTestRuntime();
    TraceCapture withLocation;
    // The hook captures nothing, so it finds the capture of the current round through this
    // pointer.
    static TraceCapture* s_Capture = nullptr;
    s_Capture = &withLocation;
    Calls::s_Hook = [] { s_Capture->Run(0); };
    // The callback has to run from inside a managed method, or there would be no RunHook frame to
    // look for.
    ScriptingInvocation(zembla::ClassOf<Calls>(), "RunHook").InvokeIgnoringException();
    EXPECT_NE(withLocation.trace.find("AppScripts.Calls:RunHook() (at "), EngineString::npos)
        << withLocation.trace.c_str();
    EXPECT_NE(withLocation.processed.find("AppScripts.Calls:RunHook()"), EngineString::npos);
    EXPECT_NE(withLocation.trace.find("\n[Source.cpp line 12]"), EngineString::npos)
        << withLocation.trace.c_str();

    TraceCapture withoutLocation;
    s_Capture = &withoutLocation;
    Calls::s_Hook = [] { s_Capture->Run(0x4000); };
    ScriptingInvocation(zembla::ClassOf<Calls>(), "RunHook").InvokeIgnoringException();
    EXPECT_FALSE(withoutLocation.trace.empty());
    EXPECT_EQ(withoutLocation.trace.find("[Source.cpp line"), EngineString::npos);

    TraceCapture suppressed;
    suppressed.Run(0x40000);
    EXPECT_TRUE(suppressed.trace.empty());

    TraceCapture worker;
    // This thread is not the main one and never attaches to the runtime. Both outputs stay empty,
    // the processed text included.
    std::thread([&] { worker.Run(0); }).join();
    EXPECT_TRUE(worker.trace.empty());
    EXPECT_TRUE(worker.processed.empty());
}

TEST(StackTraceUtility, PostprocessCleansLines)
{
    StartMonoTestRuntime();
    using zembla::String;
    OrvexEngine::StackTraceUtility::SetProjectFolder(String::FromUtf8("/project/"));
    // The first full line shows the steps together: the leading "at " and the bracketed offset go,
    // the backslash turns into a slash, the first slash of the path is dropped, and the place ends
    // up in "(at src/Dir/File.cpp:4)". A path below the project folder loses that folder, so
    // /project/X.cpp becomes X.cpp.
    struct Case
    {
        const char* text;
        // With strip on, the Debug line goes, and the Internal line takes everything after it
        // along, so C:D() is lost too. Of two System.Reflection lines in a row the second stays,
        // without its place. The StackTraceUtility line goes even with strip off.
        bool strip;
        const char* expected;
    } cases[] = {
        {nullptr, true, ""},
        {" \n\t\n  ", true, ""},
        {"at A.B:C() [0x00012] in /src/Dir\\File.cpp:4", true, "A.B:C() (at src/Dir/File.cpp:4)\n"},
        {"A:B() (at /project/X.cpp:3)", true, "A:B() (at X.cpp:3)\n"},
        {"(wrapper managed-to-native) X\nA:B()", true, "A:B()\n"},
        {"OrvexEngine.Debug:Log(Object) [x]\nA:B()", true, "A:B()\n"},
        {"OrvexEngine.Debug:Log(Object) [x]\nA:B()", false, "OrvexEngine.Debug:Log(Object) [x]\nA:B()\n"},
        {"System.Reflection.M:I() (at a:1)\nSystem.Reflection.M:J() (at b:2)\nA:B()", true,
         "System.Reflection.M:J()\nA:B()\n"},
        {"A:B()\nOrvexEngine.Internal.Boot:Run()\nC:D()", true, "A:B()\n"},
        {"A:B()\nOrvexEngine.Internal.Boot:Run()\nC:D()", false,
         "A:B()\nOrvexEngine.Internal.Boot:Run()\nC:D()\n"},
        {"StackTraceUtility:ExtractStackTrace()\nA:B()", false, "A:B()\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Postprocess(c.text, c.strip), c.expected) << (c.text ? c.text : "null");
    OrvexEngine::StackTraceUtility::SetProjectFolder(String::FromUtf8("ZEMBLATOBEIMPLEMENTED"));
}

TEST(StackTraceUtility, EmptyProjectFolderMakesPostprocessRaiseAndTheCorePrintsIt)
{
    StartMonoTestRuntime();
    using zembla::String;
    EngineString ignored;
    // Has to come before the folder is emptied, or that one-time call would set a folder again and
    // nothing would be raised.
    PostprocessScriptingStackTrace("warm", ignored); // the one-time project-folder call
    OrvexEngine::StackTraceUtility::SetProjectFolder(String::Empty());

    static std::string s_Console;
    s_Console.clear();
    SetConsoleCallback(
        [](int, const char* format, va_list)
        {
            // Keeps the bare format string, which is enough because the expected message has no
            // values to fill in.
            s_Console += format;
            return 0;
        });
    // Starts with a known text to show that a failed run leaves the output alone.
    EngineString output("unchanged");
    PostprocessScriptingStackTrace("A:B()", output);
    SetConsoleCallback(nullptr);
    InstallTestLogListener();
    EXPECT_EQ(output, "unchanged");
    EXPECT_EQ(s_Console, "Failed to postprocess stacktrace\n");
    OrvexEngine::StackTraceUtility::SetProjectFolder(String::FromUtf8("ZEMBLATOBEIMPLEMENTED"));
}

TEST(StackTraceUtility, NestedExceptionsGiveTheirTracesInnermostFirst)
{
    StartMonoTestRuntime();
    using namespace zembla;
    Ref<Exception> innermost = New<ArgumentException>(String::FromUtf8("inner"));
    // These exceptions are never thrown and so have no trace of their own. The texts are set by
    // hand.
    innermost->_stackTraceString = String::FromUtf8("trace-inner");
    // A message of blanks counts as none: its heading is "Rethrow as Exception" without a colon,
    // while the outer one gets ": outer".
    Ref<Exception> middle = New<Exception>(String::FromUtf8("   "), innermost);
    middle->_stackTraceString = String::FromUtf8("trace-middle");
    Ref<Exception> outer = New<Exception>(String::FromUtf8("outer"), middle);
    outer->_stackTraceString = String::FromUtf8("trace-outer");

    Ref<String> message;
    Ref<String> stackTrace;
    OrvexEngine::StackTraceUtility::ExtractStringFromExceptionInternal(outer, message, stackTrace);
    EXPECT_EQ(message->ToUtf8(), "ArgumentException: inner");
    const std::string text = stackTrace->ToUtf8();
    // rfind with position 0 can match only at the start, so this is a prefix test, and more text
    // may follow.
    EXPECT_EQ(
        text.rfind(
            "trace-inner\nRethrow as Exception\ntrace-middle\nRethrow as Exception: outer\ntrace-outer\n", 0),
        0u)
        << text;
}
