// The managed side of Application's log events and the small service
// classes with managed logic around their bindings.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/Zembla.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "managed/OrvexEngine/Application.h"
#include "Runtime/iOS/Keyboard/KeyboardEntries.h"
#include "Platform/iOS/UIKit/Device.h"
#include "managed/OrvexEngine/AssetBundle.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Handheld.h"
#include "managed/OrvexEngine/LoadRequests.h"
#include "managed/OrvexEngine/SystemInfo.h"
#include "Runtime/iOS/Device/DeviceServices.h"
#include "managed/OrvexEngine/TouchScreenKeyboard.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

using OrvexEngine::Application;
using OrvexEngine::LogCallback;
using zembla::Ref;

namespace
{
// Shared by both handlers, which are static and have no object to record into. There is no lock,
// so a test with a worker thread must join it before reading.
std::vector<std::string> s_Heard;

// A managed class of its own, because a delegate needs a method that the runtime can find by name.
class LogListener : public zembla::Object
{
    ZEMBLA_CLASS(LogListener, zembla::Object)
public:
    static void OnFirst(Ref<zembla::String> condition, Ref<zembla::String>, OrvexEngine::LogType type)
    {
        // The log type is recorded as its number: an ordinary log "a" becomes "first:a:3".
        // OnSecond leaves the type out.
        s_Heard.push_back("first:" + condition->ToUtf8() + ":" + std::to_string(int(type)));
    }
    static void OnSecond(Ref<zembla::String> condition, Ref<zembla::String>, OrvexEngine::LogType)
    {
        s_Heard.push_back("second:" + condition->ToUtf8());
    }
};

// Handler looks methods up by the names given here, so a new handler has to be listed as well as
// declared.
void ZemblaDescribe(zembla::ClassBuilder<LogListener>& c)
{
    c.Name("AppScripts", "LogListener").Image("AppScripts");
    c.Method<&LogListener::OnFirst>("OnFirst", zembla::kMethodAttrPublic);
    c.Method<&LogListener::OnSecond>("OnSecond", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(LogListener);

// The delegate has no target object because the listener methods are static. Each call makes a new
// delegate, so a test that removes a handler by reference keeps the one it added.
Ref<LogCallback> Handler(const char* method)
{
    return zembla::NewDelegate<LogCallback>(
        nullptr, zembla_class_find_method(zembla::ClassOf<LogListener>(), method, -1, 0));
}

// Enters at the managed callback and skips the engine's log sink. The thread is only claimed
// through the flag, so a worker's message can be imitated without starting a thread.
void Log(const char* text, bool mainThread)
{
    Application::CallLogCallback(zembla::String::FromUtf8(text), zembla::String::FromUtf8(""),
                                 OrvexEngine::LogType::Log, mainThread);
}

class ApplicationLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Heard.clear();
        // Other hooks may already be installed, so the tests compare with this count and not with
        // zero.
        m_Before = GetGlobalCallbacks().logMessage.size();
    }
    // The handlers are static and would leak into the next test. Removing handlers does not
    // uninstall the native hook, so it is switched off explicitly; otherwise the next test's
    // m_Before would already include it and its expected increase by one would fail.
    void TearDown() override
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        Application::RegisterLogCallback(nullptr);
#pragma GCC diagnostic pop
        Application::s_LogHandlersMainThread = nullptr;
        Application::s_LogHandlersAnyThread = nullptr;
        Application::SetLogCallbackDefined(false);
    }
    size_t m_Before = 0;
};
} // namespace

TEST_F(ApplicationLogTest, AddingAndRemovingAHandlerLeavesTheHookInstalled)
{
    Ref<LogCallback> first = Handler("OnFirst");
    // The first handler also installs the native hook, hence one more entry than before.
    Application::add_logMessageReceived(first);
    EXPECT_EQ(GetGlobalCallbacks().logMessage.size(), m_Before + 1);
    Log("a", true);
    Application::remove_logMessageReceived(first);
    // Removal empties the managed list but leaves the hook in place, so message "b" still enters
    // CallLogCallback and finds nobody to tell.
    EXPECT_EQ(GetGlobalCallbacks().logMessage.size(), m_Before + 1);
    Log("b", true);
    EXPECT_EQ(s_Heard, std::vector<std::string>{"first:a:3"});
    // Removing the last handler leaves a null reference, not an empty delegate.
    EXPECT_TRUE(Application::s_LogHandlersMainThread.IsNull());
}

TEST_F(ApplicationLogTest, WorkerThreadMessagesReachOnlyTheThreadedHandlers)
{
    Application::add_logMessageReceived(Handler("OnFirst"));
    Application::add_logMessageReceivedThreaded(Handler("OnSecond"));
    Log("main", true);
    Log("worker", false);
    // A main-thread message goes to the main-thread handlers first and then to the threaded ones.
    // A worker's message skips the first group.
    const std::vector<std::string> expected = {"first:main:3", "second:main", "second:worker"};
    EXPECT_EQ(s_Heard, expected);
}

TEST_F(ApplicationLogTest, EngineLogsFromAWorkerThreadReachOnlyTheThreadedHandlers)
{
    // Through the engine's log sink and the native hook, as scripts see it.
    Application::add_logMessageReceived(Handler("OnFirst"));
    Application::add_logMessageReceivedThreaded(Handler("OnSecond"));
    LogString("on main");
    std::thread worker(
        []
        {
            // The handler is managed code, so the thread has to be attached to the runtime before
            // it logs and detached before it ends.
            ScriptingThreadPtr thread = ScriptingThreadAttach(ScriptingGetDomain());
            LogString("on worker");
            ScriptingThreadDetach(thread);
        });
    // Makes the worker's entry visible here and fixes the order: "on main" was recorded before the
    // thread started.
    worker.join();
    const std::vector<std::string> expected = {"first:on main:3", "second:on main", "second:on worker"};
    EXPECT_EQ(s_Heard, expected);
}

// After an unhandled managed exception only the main thread ends the process
// (status 1); another thread goes on.
TEST(UnhandledExceptionHandler, TheNativeHandlerEndsTheProcessOnlyOnTheMainThread)
{
    bool workerWentOn = false;
    std::thread worker(
        [&]
        {
            // Attached like any thread that runs managed code; the handler is then expected to
            // return, which lets the flag be set.
            ScriptingThreadPtr thread = ScriptingThreadAttach(ScriptingGetDomain());
            OrvexEngine::UnhandledExceptionHandler::NativeUnhandledExceptionHandler();
            workerWentOn = true;
            ScriptingThreadDetach(thread);
        });
    worker.join();
    // Read after the join, so a plain bool is enough.
    EXPECT_TRUE(workerWentOn);
    // The death test runs the call in a child process, so the exit with status 1 does not take the
    // test program with it.
    EXPECT_EXIT(OrvexEngine::UnhandledExceptionHandler::NativeUnhandledExceptionHandler(),
                ::testing::ExitedWithCode(1), "");
}

TEST_F(ApplicationLogTest, HandlersAddedTwiceRunTwiceInOrder)
{
    // Adding does not look for duplicates: OnSecond is called once for each time it was added, at
    // the place where it was added.
    Application::add_logMessageReceived(Handler("OnSecond"));
    Application::add_logMessageReceived(Handler("OnFirst"));
    Application::add_logMessageReceived(Handler("OnSecond"));
    Log("x", true);
    const std::vector<std::string> expected = {"second:x", "first:x:3", "second:x"};
    EXPECT_EQ(s_Heard, expected);
}

// The obsolete registration stays callable from scripts.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
TEST_F(ApplicationLogTest, RegisterLogCallbackKeepsOnlyTheLastHandler)
{
    Application::RegisterLogCallback(Handler("OnFirst"));
    // The second registration replaces the first. The true flag puts it among the threaded
    // handlers, so it hears "w" from a worker as well as "m", and the main-thread list is left
    // null.
    Application::RegisterLogCallback(Handler("OnSecond"), true);
    Log("m", true);
    Log("w", false);
    const std::vector<std::string> expected = {"second:m", "second:w"};
    EXPECT_EQ(s_Heard, expected);
    EXPECT_TRUE(Application::s_LogHandlersMainThread.IsNull());

    // Null only takes the registered one away; other handlers stay.
    Application::add_logMessageReceived(Handler("OnFirst"));
    // Drops "m" and "w", so that what follows shows just the message logged after the registration
    // is cleared.
    s_Heard.clear();
    Application::RegisterLogCallback(nullptr);
    Log("n", true);
    EXPECT_EQ(s_Heard, std::vector<std::string>{"first:n:3"});
    EXPECT_TRUE(Application::s_RegisteredLogCallback.IsNull());
}
#pragma GCC diagnostic pop

TEST(AssetBundleTest, LoadAssetChecksItsArgumentsBeforeTheBinding)
{
    using OrvexEngine::testing::RaisedException;
    // A bundle without a native object: reaching the binding would raise a
    // different exception, so the argument checks must come first.
    Ref<OrvexEngine::AssetBundle> bundle = zembla::New<OrvexEngine::AssetBundle>();
    // The argument check needs no more than a non-null object, so the bundle itself serves as the
    // type.
    Ref<zembla::Object> type = bundle;
    // An empty name and a null name are refused differently: the empty one with ArgumentException,
    // the null one with ArgumentNullException carrying the parameter's name.
    EXPECT_EQ(RaisedException([&] { bundle->LoadAsset(zembla::String::FromUtf8(""), type); }).first,
              "System.ArgumentException");
    const std::pair<std::string, std::string> nullName{"System.ArgumentNullException", "name"};
    const std::pair<std::string, std::string> nullType{"System.ArgumentNullException", "type"};
    EXPECT_EQ(RaisedException([&] { bundle->LoadAsset(nullptr, type); }), nullName);
    // The name is valid here, so that the check of the type is the one that fails.
    EXPECT_EQ(RaisedException([&] { bundle->LoadAsset(zembla::String::FromUtf8("a"), nullptr); }), nullType);
}

TEST(AssetBundleTest, BundleRequestsNeedTheirBundleAndCheckTheNameThroughLoadAsset)
{
    using OrvexEngine::testing::RaisedException;
    Ref<OrvexEngine::AssetBundleRequest> request = zembla::New<OrvexEngine::AssetBundleRequest>();
    request->assetName = zembla::String::FromUtf8("sky");
    request->assetType = request;
    // The name and type are set but the bundle is still null, so both getters fail on the missing
    // bundle.
    EXPECT_EQ(RaisedException([&] { request->get_asset(); }).first, "System.NullReferenceException");
    EXPECT_EQ(RaisedException([&] { request->get_allAssets(); }).first, "System.NullReferenceException");

    // With a bundle present the empty name is what fails, and with LoadAsset's own exception type,
    // which shows that the request goes through that method.
    request->bundle = zembla::New<OrvexEngine::AssetBundle>();
    request->assetName = zembla::String::FromUtf8("");
    EXPECT_EQ(RaisedException([&] { request->get_asset(); }).first, "System.ArgumentException");
}

TEST(SystemInfoTest, DeviceIdentifierIsTheDevicesOwnAndStable)
{
    // A writable array, since mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/orvex-sysinfo-XXXXXX";
    // Checked before the environment is changed, so leaving the test here needs no restoring.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied now because setenv may invalidate the pointer that getenv returned. Later that
    // pointer is only compared with null, to tell a variable that was unset from one that was
    // empty.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("XDG_DATA_HOME", folder, 1);

    const std::string identifier = OrvexEngine::SystemInfo::get_deviceUniqueIdentifier()->ToUtf8();
    EXPECT_EQ(identifier.size(), 36u) << identifier;
    const char* device = GetDeviceIdentifier();
    EXPECT_EQ(identifier, device != nullptr ? device : "");
    // A second call has to give the same identifier, not a newly made one.
    EXPECT_EQ(OrvexEngine::SystemInfo::get_deviceUniqueIdentifier()->ToUtf8(), identifier);

    if (previous != nullptr)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(folder);
}

TEST(SystemInfoTest, FormatNumbersFromTwentyTwoOnAreRefused)
{
    using OrvexEngine::testing::RaisedException;
    const std::pair<std::string, std::string> refused{
        "System.ArgumentException",
        "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat"};
    EXPECT_EQ(RaisedException([] { OrvexEngine::SystemInfo::SupportsRenderTextureFormat(22); }), refused);
    // 21 is the last number let through. The test checks that nothing is raised, not whether the
    // format is supported.
    EXPECT_EQ(RaisedException([] { OrvexEngine::SystemInfo::SupportsRenderTextureFormat(21); }).first, "");
}

namespace
{
// The shell's keyboard, recording what the script keyboard asked of it.
class FakeKeyboard : public KeyboardController
{
public:
    // The strings are copied because the pointers in Params need not outlive this call. A null
    // text or placeholder is recorded as an empty string.
    void SetupKeyboard(const Params& p) override
    {
        params = p;
        text = p.text != nullptr ? p.text : "";
        placeholder = p.placeholder != nullptr ? p.placeholder : "";
    }
    void Show() override { active = true; }
    void Hide() override { active = false; }
    bool IsActive() const override { return active; }
    bool IsDone() const override { return done; }
    bool WasCanceled() const override { return false; }
    void SetInputHidden(bool hidden) override { inputHidden = hidden; }
    EngineString GetText() const override { return EngineString(text.c_str()); }
    void SetText(const char* value) override { text = value; }

    Params params{};
    std::string text;
    std::string placeholder;
    bool active = false;
    // No method changes this; a test sets it to play the user finishing the input.
    bool done = false;
    bool inputHidden = false;
};
} // namespace

TEST(TouchScreenKeyboardTest, SupportedOnThisPlatform)
{
    EXPECT_TRUE(OrvexEngine::TouchScreenKeyboard::get_isSupported());
}

TEST(TouchScreenKeyboardTest, OpenHandsTheOptionsOverAndDestroyLeavesNeutralAnswers)
{
    FakeKeyboard keyboard;
    // The controller is a local object, so the registration has to be taken back before the test
    // returns.
    SetKeyboardController(&keyboard);
    using OrvexEngine::TouchScreenKeyboard;
    Ref<TouchScreenKeyboard> opened =
        TouchScreenKeyboard::Open(zembla::String::FromUtf8("draft"),
                                  OrvexEngine::TouchScreenKeyboardType::EmailAddress, true, false, true);
    ASSERT_NE(opened->nativePtr, nullptr);
    // The enum crosses as its number, EmailAddress being 7. The three flags passed to Open are, in
    // order, autocorrection, multiline and secure; alert was not passed and arrives false.
    EXPECT_EQ(keyboard.params.keyboardType, 7);
    EXPECT_TRUE(keyboard.params.autocorrection);
    EXPECT_FALSE(keyboard.params.multiline);
    EXPECT_TRUE(keyboard.params.secure);
    EXPECT_FALSE(keyboard.params.alert);
    EXPECT_EQ(keyboard.placeholder, "");
    // Read back from the keyboard through GetText, so the text made the trip in both directions.
    EXPECT_EQ(opened->get_text()->ToUtf8(), "draft");
    opened->set_text(zembla::String::FromUtf8("final"));
    EXPECT_EQ(keyboard.text, "final");
    // A static setting that needs no open keyboard object, yet it reaches the same controller.
    TouchScreenKeyboard::set_hideInput(true);
    EXPECT_TRUE(keyboard.inputHidden);
    opened->set_active(true);
    EXPECT_TRUE(opened->get_active());
    keyboard.done = true;
    EXPECT_TRUE(opened->get_done());

    // From here on the script object has no native part. Its getters answer with empty or false
    // and do not raise.
    opened->Destroy();
    EXPECT_EQ(opened->nativePtr, nullptr);
    EXPECT_EQ(opened->get_text()->ToUtf8(), "");
    EXPECT_FALSE(opened->get_active());
    // The fake still reports done as true, so this false comes from the destroyed object and not
    // from the keyboard.
    EXPECT_FALSE(opened->get_done());
    opened->set_text(zembla::String::FromUtf8("ignored"));
    // The setter was ignored: the keyboard keeps the text from before Destroy.
    EXPECT_EQ(keyboard.text, "final");
    opened->Destroy();
    SetKeyboardController(nullptr);
}

TEST(HandheldTest, VibratePlaysTheVibrationSound)
{
    // The count runs on across calls, so the test looks for an increase of one and not for a fixed
    // value.
    const int before = ios::GetSystemSoundCount();
    OrvexEngine::Handheld::Vibrate();
    EXPECT_EQ(ios::GetSystemSoundCount(), before + 1);
    EXPECT_EQ(ios::GetLastSystemSound(), 4095u);
}
