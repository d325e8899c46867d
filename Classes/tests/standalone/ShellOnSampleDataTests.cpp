// The shell on the sample Data folder, each case in a process of its own (the
// engine starts once per process): the application is launched by a scenario
// on the virtual clock, the engine's lines and the shell's are checked in
// order, and the exit status is the shell's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "Tools/SampleData/SampleData.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Classes/Orvex/DisplayManager.h"
#include "Classes/Orvex/DisplaySurface.h"
#include "Classes/OrvexAppController.h"
#include "Platform/iOS/UIKit/Touch.h"
#include "Runtime/Player/ClassList/PlayerClassList.h"
#include "Classes/UI/OrvexViewController.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Platform/iOS/Foundation/ObjectRuntime.h"
#include "Platform/iOS/Foundation/RunLoopClock.h"
#include "Platform/iOS/UIKit/Application.h"
#include "Platform/iOS/UIKit/Device.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Player/Settings/PlayerPrefs.h"
#include "Runtime/iOS/Device/AppDelegateListener.h"
#include "Runtime/iOS/Device/RenderPluginDelegate.h"
#include "Runtime/iOS/Notifications/ReceivedNotifications.h"
#include "Platform/iOS/Foundation/NotificationCenter.h"
#include "Runtime/iOS/Shell/CoreEntries.h"
#include "Runtime/iOS/Shell/RenderingEntries.h"
#include "Runtime/iOS/Stats/HardwareStats.h"
#include "Testing/Sky/LoopbackHttpServer.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/TemporaryUserDefaults.h"

namespace
{
GfxDevice* CreateRecordingDevice(int renderer, bool)
{
    return new RecordingGfxDevice(renderer);
}

// The child's side: console on standard error (where the death test reads
// it), the engine's runtime started, the sample bundle, the virtual clock.
void StartChild(bool withDevice, const char* bundle = nullptr)
{
    dup2(STDERR_FILENO, STDOUT_FILENO);
    setvbuf(stdout, nullptr, _IONBF, 0);
    LinkPlayerClasses();
    // The command line is kept for the process's life, as main's is.
    static const char* argv[] = {"orvex-player"};
    ProcessStart(1, argv);
    // The sample scene, whose script these runs follow, after the sky view.
    SetPlayerFirstSceneIndex(kSampleSceneBuildIndex);
    SetBundlePath(bundle != nullptr
                      ? bundle
                      : std::filesystem::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string().c_str());
    ios::UseVirtualClock(true);
    if (withDevice)
        GetGfxDeviceFactoryHooks().createGLES = &CreateRecordingDevice;
}

[[noreturn]] void Finish(bool ok, const char* what)
{
    std::printf("%s\n", ok ? "CHILD DONE" : what);
    std::fflush(nullptr);
    _exit(ok ? 0 : 3);
}

ios::ScenarioStep Step(ios::ApplicationEvent event, double atTime, int64_t afterFrames = -1)
{
    ios::ScenarioStep step;
    step.event = event;
    step.atTime = atTime;
    step.afterFrames = afterFrames;
    return step;
}

// Runs a controller through a scenario in this (child) process.
class TestController : public OrvexAppController
{
public:
    int backgroundBehavior = 0;

    void preStartOrvex() override
    {
        GetPlayerSettings().iosAppInBackgroundBehavior = backgroundBehavior;
        SetTargetFrameRate(60);
    }
};

void RunLaunchToFrames()
{
    StartChild(true);
    GetOrvexShellState().osVersion8 = true;
    TestController controller;
    ios::Scenario scenario;
    // The platform activates after launch; a second activation before the
    // start ran must not schedule it again.
    scenario.steps = {Step(ios::ApplicationEvent::kBecomeActive, 0.0),
                      Step(ios::ApplicationEvent::kMemoryWarning, 0.05),
                      Step(ios::ApplicationEvent::kResignActive, 0.1),
                      Step(ios::ApplicationEvent::kEnterBackground, 0.11),
                      Step(ios::ApplicationEvent::kEnterForeground, 0.2),
                      Step(ios::ApplicationEvent::kBecomeActive, 0.21),
                      Step(ios::ApplicationEvent::kTerminate, 0.3)};
    // Back from the background: running again at every refresh (target 60).
    bool runningAgain = false;
    // The launch asked for the device's orientation notifications; the
    // clean-up at termination ends them.
    bool orientationNotified = false;
    ios::ScheduleMainTimer(0.25,
                           [&]
                           {
                               runningAgain = controller.displayLink() != nullptr &&
                                              controller.displayLink()->GetFrameInterval() == 1 &&
                                              !EntryIsPaused() && GetOrvexShellState().appReady;
                               // The snapshot that covered the paused player is gone.
                               runningAgain = runningAgain && controller.rootView()->Subviews().empty();
                               orientationNotified = ios::IsGeneratingDeviceOrientationNotifications();
                           });
    // The memory warning hands large freed regions kept for reuse back.
    bool retainedReleased = false;
    ios::ScheduleMainTimer(
        0.04,
        [] { LowLevelAllocator::Free(LowLevelAllocator::Malloc(LowLevelAllocator::kMinRetainedRegion)); });
    ios::ScheduleMainTimer(0.045, [&] { retainedReleased = LowLevelAllocator::GetRetainedCount() > 0; });
    ios::ScheduleMainTimer(
        0.06, [&] { retainedReleased = retainedReleased && LowLevelAllocator::GetRetainedBytes() == 0; });
    // A script changes the target frame rate: the link follows at once.
    bool followsFrameRate = false;
    ios::ScheduleMainTimer(0.26, [] { SetTargetFrameRate(20); });
    ios::ScheduleMainTimer(0.27,
                           [&]
                           {
                               followsFrameRate = controller.displayLink()->GetFrameInterval() == 3;
                               SetTargetFrameRate(0);
                               followsFrameRate =
                                   followsFrameRate && controller.displayLink()->GetFrameInterval() == 1;
                           });
    ios::UIApplicationMain(controller, scenario);
    const bool orientationEnded = !ios::IsGeneratingDeviceOrientationNotifications();
    Finish(runningAgain && followsFrameRate && retainedReleased && orientationNotified && orientationEnded,
           "not running again after the activation, deaf to frame rates, large regions kept past the memory "
           "warning, or the orientation notifications not asked for at launch and ended at termination");
}

TEST(ShellOnSampleData, LaunchesStartsOnceRunsFramesFollowsTheLifeCycleAndTerminates)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunLaunchToFrames(), testing::ExitedWithCode(0),
                "-> applicationDidFinishLaunching\\(\\)\n.*"
                "-> applicationDidBecomeActive\\(\\)\n-> applicationDidBecomeActive\\(\\)\n.*"
                "Sample: Awake\n.*Sample: Start\n.*Sample: Update\n.*"
                "WARNING -> applicationDidReceiveMemoryWarning\\(\\)\n.*"
                "-> applicationWillResignActive\\(\\)\n.*"
                "-> applicationDidEnterBackground\\(\\)\n-> applicationWillEnterForeground\\(\\)\n"
                "-> applicationDidBecomeActive\\(\\)\n.*Sample: Update\n.*"
                "-> applicationWillTerminate\\(\\)\n.*CHILD DONE\n");
}

// Background behaviour 0 pauses the player after one more frame; 2 or more
// only reports focus and leaves the player running.
void RunResign(int behavior)
{
    StartChild(true);
    // A system that takes snapshots of views.
    GetOrvexShellState().osVersion8 = true;
    TestController controller;
    controller.backgroundBehavior = behavior;
    bool pausedWhileInactive = false;
    // A paused player is covered by a snapshot of the root view.
    bool coveredWhilePaused = false;
    ios::ScheduleMainTimer(0.3,
                           [&]
                           {
                               pausedWhileInactive = EntryIsPaused();
                               const std::vector<ios::UIView*>& covers = controller.rootView()->Subviews();
                               coveredWhilePaused =
                                   covers.size() == (pausedWhileInactive ? 1u : 0u) &&
                                   (covers.empty() || covers[0]->Superview() == controller.rootView());
                           });
    ios::Scenario scenario;
    scenario.steps = {Step(ios::ApplicationEvent::kResignActive, 0.2),
                      Step(ios::ApplicationEvent::kTerminate, 0.4)};
    ios::UIApplicationMain(controller, scenario);
    Finish(pausedWhileInactive == (behavior <= 1) && coveredWhilePaused,
           "pause state or snapshot while inactive");
}

TEST(ShellOnSampleData, ResigningPausesOnlyForBackgroundBehaviourZeroOrOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunResign(0), testing::ExitedWithCode(0),
                "-> applicationWillResignActive\\(\\)\nSample: Update\n.*CHILD DONE");
    EXPECT_EXIT(RunResign(2), testing::ExitedWithCode(0),
                "-> applicationWillResignActive\\(\\)\n-> applicationWillTerminate.*CHILD DONE");
}

// What an observer of the shell's notifications saw: each post's name, object
// and carried object, and how many local notifications the scripts held then.
struct HeardNotification
{
    std::string name;
    const void* object;
    const void* userObject;
    int queuedLocal;
};
std::vector<HeardNotification> s_Heard;

void RecordNotification(void*, const ios::Notification& notification)
{
    s_Heard.push_back({notification.name, notification.object, notification.userObject,
                       GetReceivedLocalNotificationCount()});
}

// A launch by a notification queues it for the scripts and tells no plug-in;
// a notification while running is posted first, then queued.
void RunNotifications()
{
    StartChild(true);
    ClearReceivedNotifications();
    const char* const names[] = {kOrvexDidReceiveLocalNotification, kOrvexDidReceiveRemoteNotification,
                                 kOrvexDidRegisterForRemoteNotificationsWithDeviceToken,
                                 kOrvexDidFailToRegisterForRemoteNotificationsWithError};
    for (const char* name : names)
        ios::AddObserver(&s_Heard, name, &RecordNotification);
    TestController controller;
    ios::Scenario scenario;
    ios::UILocalNotification launching;
    launching.alertBody = "launched";
    scenario.launchOptions.localNotification = launching;
    scenario.launchOptions.remoteNotification = std::make_shared<ios::NSMutableDictionary>();
    scenario.launchOptions.remoteNotification->Set("alert", ios::MakeString("launched remotely"));
    int localAtLaunch = -1;
    int remoteAtLaunch = -1;
    ios::UILocalNotification running;
    running.alertBody = "running";
    ios::NSMutableDictionary payload;
    payload.Set("alert", ios::MakeString("remote"));
    const std::vector<uint8_t> token = {1, 2, 3};
    const std::string noDescription;
    ios::ScenarioStep deliver = Step(ios::ApplicationEvent::kPerform, 0.1);
    deliver.perform = [&]
    {
        localAtLaunch = GetReceivedLocalNotificationCount();
        remoteAtLaunch = GetReceivedRemoteNotificationCount();
        controller.didReceiveLocalNotification(running);
        controller.didReceiveRemoteNotification(payload);
        controller.didRegisterForRemoteNotifications(token);
        controller.didFailToRegisterForRemoteNotifications(noDescription);
    };
    scenario.steps = {deliver, Step(ios::ApplicationEvent::kTerminate, 0.2)};
    ios::UIApplicationMain(controller, scenario);
    ios::RemoveObserver(&s_Heard);

    bool ok = localAtLaunch == 1 && remoteAtLaunch == 1 && s_Heard.size() == 4;
    const void* const carried[] = {&running, &payload, &token, &noDescription};
    for (size_t i = 0; ok && i < 4; ++i)
        ok = s_Heard[i].name == names[i] && s_Heard[i].object == &controller &&
             s_Heard[i].userObject == carried[i];
    ok = ok && s_Heard[0].queuedLocal == 1 && GetReceivedLocalNotificationCount() == 2 &&
         GetReceivedRemoteNotificationCount() == 2 && GetDeviceToken() == token &&
         GetRegistrationError() == "unknown error";
    Finish(ok, "notifications");
}

TEST(ShellOnSampleData, NotificationsReachPlugInsBeforeTheScriptsAndALaunchNotificationOnlyTheScripts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunNotifications(), testing::ExitedWithCode(0), "CHILD DONE");
}

void RunQuit(bool withHandler)
{
    StartChild(true);
    TestController controller;
    int handlerCalls = 0;
    int64_t firingsAtQuit = -1;
    if (withHandler)
        controller.setQuitHandler(
            [&]
            {
                ++handlerCalls;
                firingsAtQuit = ios::GetDisplayLinkFiringCount();
                std::printf("quit handler\n");
            });
    // A script asks to quit; the frame it asks in is the last.
    ios::ScheduleMainTimer(0.1, [] { GetInputManager().SetShouldQuit(true); });
    ios::Scenario scenario;
    scenario.steps = {Step(ios::ApplicationEvent::kTerminate, 0.3)};
    ios::UIApplicationMain(controller, scenario);
    // With a handler the application ran on, firing without frames, and
    // terminating shut the engine down a second time safely.
    Finish(handlerCalls == 1 && ios::GetDisplayLinkFiringCount() > firingsAtQuit, "quit handler");
}

TEST(ShellOnSampleData, AQuitRequestEndsAfterThatFramesCleanUp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Without a handler: status 0 from inside the frame, the run never finishes.
    EXPECT_EXIT(RunQuit(false), testing::ExitedWithCode(0), "Sample: Update\n[^C]*$");
    EXPECT_EXIT(RunQuit(true), testing::ExitedWithCode(0),
                "Sample: Update\n.*quit handler\n-> applicationWillTerminate\\(\\)\n.*CHILD DONE");
}

// The hardware statistics report of a build with its settings: sent once
// from the graphics start-up, to the loopback server, and released by the
// clean-up at termination. The shell's web view controller is there for
// plug-ins by then.
void RunStatisticsReport()
{
    bool reported = false;
    bool released = false;
    bool webViewClass = false;
    {
        TemporaryUserDefaults defaults;
        LoopbackHttpServer server;
        if (!server.Start())
            Finish(false, "no loopback server");
        server.Serve("/stats", LoopbackHttpResponse());
        SetHardwareStatsLoopbackAllowed(true);
        SetHardwareStatsSettings(server.Url("/stats"), "0123456789abcdefghijklmnopqr");
        StartChild(true);
        TestController controller;
        ios::ScheduleMainTimer(
            0.2,
            [&]
            {
                reported = GetHardwareStatsRequest() != nullptr &&
                           std::string(PlayerPrefsGetString(kHardwareStatsDoneKey, "").c_str()) == "yes";
                webViewClass = ios::ClassFromString("WebViewController") != nullptr;
            });
        ios::Scenario scenario;
        scenario.steps = {Step(ios::ApplicationEvent::kTerminate, 0.3)};
        ios::UIApplicationMain(controller, scenario);
        released = GetHardwareStatsRequest() == nullptr;
        SetHardwareStatsSettings("", "");
        SetHardwareStatsLoopbackAllowed(false);
    }
    std::printf("reported %d released %d web view class %d\n", reported, released, webViewClass);
    Finish(reported && released && webViewClass, "statistics report");
}

TEST(ShellOnSampleData, TheStatisticsReportStartsWithGraphicsAndEndsWithTheCleanUp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunStatisticsReport(), testing::ExitedWithCode(0),
                "-> applicationWillTerminate\\(\\).*CHILD DONE");
}

// The launch requests the settings' default orientation, automatic rotation
// (5) for the setting 4; the root controller follows the request.
void RunDefaultOrientation()
{
    StartChild(true);
    TestController controller;
    int setting = -1;
    int requested = -1;
    bool autorotatingRoot = false;
    ios::ScheduleMainTimer(0.1,
                           [&]
                           {
                               setting = GetPlayerSettings().defaultScreenOrientation;
                               requested = GetScreenManager().GetRequestedOrientation();
                               autorotatingRoot = dynamic_cast<OrvexDefaultViewController*>(
                                                      controller.rootViewController()) != nullptr;
                           });
    ios::Scenario scenario;
    scenario.steps = {Step(ios::ApplicationEvent::kTerminate, 0.2)};
    ios::UIApplicationMain(controller, scenario);
    static const int kRequestForSetting[] = {1, 2, 4, 3, 5};
    std::printf("setting %d requested %d autorotating %d\n", setting, requested, autorotatingRoot);
    Finish(setting >= 0 && setting <= 4 && requested == kRequestForSetting[setting] &&
               autorotatingRoot == (requested == 5),
           "default orientation");
}

TEST(ShellOnSampleData, TheSettingsDefaultOrientationIsRequestedAtLaunch)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunDefaultOrientation(), testing::ExitedWithCode(0),
                "setting 4 requested 5 autorotating 1\n.*CHILD DONE");
}

// Hands every present to the shell, as the OpenGL ES device's display hook does.
class PresentingDevice : public RecordingGfxDevice
{
public:
    explicit PresentingDevice(int renderer) : RecordingGfxDevice(renderer) {}
    void PresentFrame(int presentArg = 0) override
    {
        RecordingGfxDevice::PresentFrame(presentArg);
        PresentFrameToShell();
    }
};

// Two rendering plug-ins behind the controller's array delegate, recording
// what they hear in order: the first answers every hook and the five
// life-cycle notifications, the second only the surface request (which it
// changes once: no depth and stencil) and the frames.
std::vector<std::string>& PluginTrace()
{
    static std::vector<std::string> s_Trace;
    return s_Trace;
}

class RecordingPlugin : public RenderPluginDelegate
{
public:
    RecordingPlugin(const char* name, bool answersAll) : m_Name(name)
    {
        beforeSurfaceRecreateHook = [](RenderPluginDelegate* self, RenderingSurfaceParams* params)
        {
            auto* plugin = static_cast<RecordingPlugin*>(self);
            plugin->Note("before");
            if (!plugin->m_AnswersAll && plugin->m_Requests++ == 0)
                params->disableDepthAndStencil = 1;
        };
        frameResolvedHook = [](RenderPluginDelegate* self)
        { static_cast<RecordingPlugin*>(self)->Note("frame"); };
        m_AnswersAll = answersAll;
        if (!answersAll)
            return;
        // The surface record exists once the device has started rendering
        // (not on the recording device): the rebuilt surface is the main display's.
        mainDisplayInitedHook = [](RenderPluginDelegate* self, OrvexDisplaySurfaceBase*)
        { static_cast<RecordingPlugin*>(self)->Note("inited"); };
        afterSurfaceRecreateHook = [](RenderPluginDelegate* self)
        {
            DisplayConnection* main = DisplayManager::Instance().mainDisplay();
            const OrvexDisplaySurfaceBase* surface = main != nullptr ? main->surface() : nullptr;
            static_cast<RecordingPlugin*>(self)->Note(
                surface != nullptr && surface->disableDepthAndStencil != 0 ? "after depthless" : "after");
        };
        didBecomeActive = [](AppDelegateListener* self, const ios::Notification&)
        { Lifecycle(self, "active"); };
        willResignActive = [](AppDelegateListener* self, const ios::Notification&)
        { Lifecycle(self, "resign"); };
        didEnterBackground = [](AppDelegateListener* self, const ios::Notification&)
        { Lifecycle(self, "background"); };
        willEnterForeground = [](AppDelegateListener* self, const ios::Notification&)
        { Lifecycle(self, "foreground"); };
        willTerminate = [](AppDelegateListener* self, const ios::Notification&)
        { Lifecycle(self, "terminate"); };
    }

private:
    static void Lifecycle(AppDelegateListener* self, const char* what)
    {
        static_cast<RecordingPlugin*>(static_cast<RenderPluginDelegate*>(self))->Note(what);
    }
    void Note(const char* what)
    {
        // Frames after the first two are left out: their number follows the clock.
        const std::string entry = m_Name + ":" + what;
        std::vector<std::string>& trace = PluginTrace();
        if (std::string(what) == "frame" && std::count(trace.begin(), trace.end(), entry) >= 2)
            return;
        trace.push_back(entry);
    }
    std::string m_Name;
    bool m_AnswersAll = false;
    int m_Requests = 0;
};

class PluginController : public TestController
{
public:
    void shouldAttachRenderDelegate() override
    {
        auto array = std::make_shared<RenderPluginArrayDelegate>();
        array->setDelegateArray(
            {std::make_shared<RecordingPlugin>("A", true), std::make_shared<RecordingPlugin>("B", false)});
        setRenderDelegate(array);
    }
};

void RunRenderPlugins()
{
    StartChild(true);
    GetGfxDeviceFactoryHooks().createGLES = [](int renderer, bool) -> GfxDevice*
    { return new PresentingDevice(renderer); };
    PluginController controller;
    ios::Scenario scenario;
    scenario.steps = {
        Step(ios::ApplicationEvent::kResignActive, 0.1), Step(ios::ApplicationEvent::kEnterBackground, 0.11),
        Step(ios::ApplicationEvent::kEnterForeground, 0.2), Step(ios::ApplicationEvent::kBecomeActive, 0.21),
        Step(ios::ApplicationEvent::kTerminate, 0.3)};
    ios::UIApplicationMain(controller, scenario);
    std::string trace;
    for (const std::string& entry : PluginTrace())
        trace += entry + " ";
    std::printf("trace %s\n", trace.c_str());
    Finish(true, "");
}

TEST(ShellOnSampleData, RenderPluginsHearStartUpSurfaceRebuildsFramesAndTheLifeCycleInArrayOrder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Start-up; the game view's surface built with the second plug-in's
    // request (no depth and stencil); the next repaint rebuilds it as the
    // shell asks; frames; then the life cycle.
    EXPECT_EXIT(
        RunRenderPlugins(), testing::ExitedWithCode(0),
        "trace A:inited A:before B:before A:after depthless A:before B:before A:after A:frame B:frame "
        "A:frame B:frame A:resign A:background A:foreground A:active A:terminate \n.*CHILD DONE");
}

// Before the display link first fires, for every frame the device presents:
// whether the shell presented it; then the engine's frame that the first
// firing draws.
std::vector<bool> s_ShownBeforeFirstFiring;
int s_FirstFiringFrame = -1;
OrvexAppController* s_StartController = nullptr;

class ShowingDevice : public RecordingGfxDevice
{
public:
    explicit ShowingDevice(int renderer) : RecordingGfxDevice(renderer) {}
    void PresentFrame(int presentArg = 0) override
    {
        RecordingGfxDevice::PresentFrame(presentArg);
        const int64_t before = s_StartController->presentCount();
        PresentFrameToShell();
        if (ios::GetDisplayLinkFiringCount() == 0)
            s_ShownBeforeFirstFiring.push_back(s_StartController->presentCount() > before);
        else if (s_FirstFiringFrame < 0)
            s_FirstFiringFrame = GetTimeManager().GetFrameCount();
    }
};

class PausedAtStartController : public TestController
{
protected:
    void initGraphics() override
    {
        TestController::initGraphics();
        EntrySetPaused(1);
    }
};

template <class Controller> void RunShowGameUI()
{
    StartChild(true);
    GetGfxDeviceFactoryHooks().createGLES = [](int renderer, bool) -> GfxDevice*
    { return new ShowingDevice(renderer); };
    Controller controller;
    s_StartController = &controller;
    int engineFrames = -1;
    ios::ScheduleMainTimer(0.09, [&] { engineFrames = GetTimeManager().GetFrameCount(); });
    ios::Scenario scenario;
    scenario.steps = {Step(ios::ApplicationEvent::kTerminate, 0.1)};
    ios::UIApplicationMain(controller, scenario);
    std::string shown;
    for (bool presented : s_ShownBeforeFirstFiring)
        shown += presented ? "1" : "0";
    std::printf("shown [%s] first firing's frame %d engine frames %d\n", shown.c_str(), s_FirstFiringFrame,
                engineFrames);
    Finish(true, "");
}

TEST(ShellOnSampleData, TheGameViewShowsAfterAFrameDrawnWithoutPresentAndARepaint)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Two frames before the link's first firing, the first not presented, the
    // repaint's presented; the first firing draws the third.
    EXPECT_EXIT(RunShowGameUI<TestController>(), testing::ExitedWithCode(0),
                "shown \\[01\\] first firing's frame 3 engine frames [0-9]+\n.*CHILD DONE");
    // Paused: no frame at all, then or later.
    EXPECT_EXIT(RunShowGameUI<PausedAtStartController>(), testing::ExitedWithCode(0),
                "shown \\[\\] first firing's frame -1 engine frames 0\n.*CHILD DONE");
}

void RunWithoutDevice()
{
    StartChild(false);
    // The OpenGL ES device starts on this machine: its creation is made to fail.
    GetGfxDeviceFactoryHooks().createGLES = [](int, bool) -> GfxDevice* { return nullptr; };
    OrvexAppController controller;
    ios::UIApplicationMain(controller, ios::Scenario());
    Finish(false, "the shell started without a graphics device");
}

void RunWithoutRuntime()
{
    StartChild(true, "/nonexistent-orvex-bundle");
    OrvexAppController controller;
    ios::UIApplicationMain(controller, ios::Scenario());
    Finish(false, "the shell started without a managed runtime");
}

TEST(ShellOnSampleData, StartUpFailuresPrintTheirLineAndExitWithStatusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunWithoutDevice(), testing::ExitedWithCode(1),
                "-> applicationDidBecomeActive\\(\\)\n.*   gfx device intialization failed\n$");
    EXPECT_EXIT(RunWithoutRuntime(), testing::ExitedWithCode(1), "   ZEMBLA intialization failed\n$");
}
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
