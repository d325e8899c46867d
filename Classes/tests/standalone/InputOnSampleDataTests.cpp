// Touches (also on the sample's GUI button), sensors, controllers and location through the whole shell on the
// sample Data folder, in a process of its own: a scenario on the virtual
// clock feeds the platform stand-ins between display-link frames, and a
// watcher notes what scripts would read after each frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Tools/SampleData/SampleData.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Classes/OrvexAppController.h"
#include "Classes/OrvexSensors.h"
#include "Classes/OrvexView.h"
#include "Runtime/Player/ClassList/PlayerClassList.h"
#include "Platform/iOS/CoreLocation/LocationManager.h"
#include "Platform/iOS/CoreMotion/MotionManager.h"
#include "Platform/iOS/Foundation/RunLoopClock.h"
#include "Platform/iOS/GameController/GameController.h"
#include "Platform/iOS/UIKit/Application.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/iOS/Input/TouchInput.h"
#include "Runtime/iOS/Shell/CoreEntries.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "managed/OrvexEngine/Input.h"

namespace
{
GfxDevice* CreateRecordingDevice(int renderer, bool)
{
    return new RecordingGfxDevice(renderer);
}

void StartChild()
{
    dup2(STDERR_FILENO, STDOUT_FILENO);
    setvbuf(stdout, nullptr, _IONBF, 0);
    LinkPlayerClasses();
    // The command line is kept for the process's life, as main's is.
    static const char* argv[] = {"orvex-player"};
    ProcessStart(1, argv);
    // The sample scene, whose script these runs follow, after the sky view.
    SetPlayerFirstSceneIndex(kSampleSceneBuildIndex);
    SetBundlePath(std::filesystem::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string().c_str());
    ios::UseVirtualClock(true);
    GetGfxDeviceFactoryHooks().createGLES = &CreateRecordingDevice;
}

[[noreturn]] void Finish(const std::string& failures)
{
    std::printf("%s\n", failures.empty() ? "CHILD DONE" : failures.c_str());
    std::fflush(nullptr);
    _exit(failures.empty() ? 0 : 3);
}

class TestController : public OrvexAppController
{
public:
    void preStartOrvex() override
    {
        GetPlayerSettings().accelerometerFrequency = 60;
        SetTargetFrameRate(60);
    }
};

// What scripts would read after one frame.
struct FrameRecord
{
    int64_t firing;
    int touchCount;
    int phase;
    int fingerId;
    bool leftButton;
    float mouseX;
};

std::vector<FrameRecord> s_Frames;

// Notes the state once after every display-link firing, until `until`.
void Watch(double until)
{
    const int64_t firing = ios::GetDisplayLinkFiringCount();
    if (GetOrvexShellState().appReady && (s_Frames.empty() || s_Frames.back().firing != firing))
    {
        FrameRecord record = {firing, GetTouchCount(), -1, -1, false, 0.0f};
        Touch touch;
        if (CopyTouch(0, &touch))
            record.phase = touch.phase, record.fingerId = touch.fingerId;
        record.leftButton = GetInputManager().GetKey(kMouseButtonKeyCode);
        record.mouseX = GetInputManager().GetMousePosition().x;
        s_Frames.push_back(record);
    }
    if (ios::CurrentMediaTime() + 0.004 < until)
        ios::ScheduleMainTimer(0.004, [until] { Watch(until); });
}

// The sample's log lines for a press of its GUI button.
int s_ButtonPresses = 0;
void CountButtonPresses(const char* message, const char*, int, bool)
{
    s_ButtonPresses += std::strstr(message, "Sample: button pressed") != nullptr ? 1 : 0;
}

void Check(std::string& failures, bool ok, const char* what)
{
    if (!ok)
        failures += std::string(failures.empty() ? "" : "; ") + what;
}

void RunScenario()
{
    StartChild();
    SetFeatureSwitches();
    SetContentOrientation(4);
    TestController controller;
    std::string failures;

    // A tap that begins and ends between two frames.
    size_t tapFrame = 0;
    ios::ScheduleMainTimer(0.5,
                           [&]
                           {
                               // The frame before the tap is noted first.
                               Watch(0.6);
                               tapFrame = s_Frames.size();
                               OrvexView* view = GetGameView();
                               Check(failures, view != nullptr, "no game view");
                               if (view == nullptr)
                                   return;
                               std::vector<ios::UITouchRef> touches{ios::MakeTouch(view, 160.0, 240.0, 0.5)};
                               ios::SendTouchEvent(*view, touches, ios::UIEvent{touches});
                               touches[0]->phase = ios::UITouchPhaseEnded;
                               ios::SendTouchEvent(*view, touches, ios::UIEvent{touches});
                           });

    // A tap on the sample's GUI button (laid out below its label in the top
    // left corner, 120 x 32 pixels from about y = 31 on the 2x screen).
    ios::ScheduleMainTimer(0.55,
                           [&]
                           {
                               OrvexView* view = GetGameView();
                               if (view == nullptr)
                                   return;
                               std::vector<ios::UITouchRef> touches{ios::MakeTouch(view, 32.0, 24.0, 0.55)};
                               ios::SendTouchEvent(*view, touches, ios::UIEvent{touches});
                               touches[0]->phase = ios::UITouchPhaseEnded;
                               ios::SendTouchEvent(*view, touches, ios::UIEvent{touches});
                           });

    // Sensors and services, read through the scripting API.
    ios::ScheduleMainTimer(0.6,
                           []
                           {
                               // A device whose user allows location services.
                               ios::LocationEnvironment device;
                               device.servicesEnabled = true;
                               ios::SetLocationEnvironment(device);
                               ios::PostAccelerometerSample(1.0, 0.0, 0.0, 100.0);
                               OrvexEngine::Input::get_compass()->set_enabled(true);
                               OrvexEngine::Input::get_locationService()->Start();
                               auto controller = ios::ConnectController(true, false);
                               controller->gamepad->buttonA.Set(true);
                           });
    ios::ScheduleMainTimer(0.62,
                           []
                           {
                               ios::CLHeading heading;
                               heading.magneticHeading = 10.0;
                               ios::DeliverHeading(heading);
                               ios::CLLocation fix;
                               fix.latitude = 47.5;
                               ios::DeliverLocation(fix);
                           });
    ios::ScheduleMainTimer(
        0.7,
        [&]
        {
            ios::WaitForAccelerometerQueues();
            const OrvexEngine::Vector3 acceleration = OrvexEngine::Input::get_acceleration();
            Check(failures, acceleration.x == 0.0f && acceleration.y == -1.0f,
                  "acceleration not turned for orientation 4");
            Check(failures, OrvexEngine::Input::get_compass()->get_magneticHeading() == 280.0f,
                  "heading not offset");
            Check(failures,
                  OrvexEngine::Input::get_locationService()->get_status() ==
                      OrvexEngine::LocationServiceStatus::Running,
                  "location not running after a fix");
            Check(failures, OrvexEngine::Input::get_locationService()->get_lastData().get_latitude() == 47.5f,
                  "last fix not read");
            Check(failures, GetInputManager().GetKey(StringToKey("joystick button 14")),
                  "controller button A not held");
            ios::DisconnectAllControllers();
        });

    ios::Scenario scenario;
    ios::ScenarioStep terminate;
    terminate.event = ios::ApplicationEvent::kTerminate;
    terminate.atTime = 0.8;
    scenario.steps.push_back(terminate);
    GetGlobalCallbacks().logMessage.Register(&CountButtonPresses);
    ios::UIApplicationMain(controller, scenario);
    Check(failures, s_ButtonPresses == 1, "the GUI button's press not logged once");

    // Frames after the tap: began at the finger (mouse button down), ended
    // (button up), then no touch.
    Check(failures, s_Frames.size() >= tapFrame + 3, "too few frames watched");
    if (s_Frames.size() >= tapFrame + 3)
    {
        const FrameRecord& began = s_Frames[tapFrame];
        const FrameRecord& ended = s_Frames[tapFrame + 1];
        const FrameRecord& after = s_Frames[tapFrame + 2];
        Check(failures, began.touchCount == 1 && began.phase == kTouchPhaseBegan && began.fingerId == 0,
              "tap not published as began");
        Check(failures, began.leftButton && began.mouseX > 0.0f, "mouse not down at the finger");
        Check(failures, ended.touchCount == 1 && ended.phase == kTouchPhaseEnded,
              "tap not published as ended");
        Check(failures, !ended.leftButton, "mouse button still down");
        Check(failures, after.touchCount == 0, "slot not freed");
    }
    Finish(failures);
}

TEST(InputOnSampleData, TouchesSensorsControllersAndLocationReachScriptsThroughTheShell)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunScenario(), testing::ExitedWithCode(0), "CHILD DONE\n");
}
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
