/*
 * Turns a parsed scenario into settings made once at launch and steps queued on the platform's
 * application loop. ApplyScenarioLaunchSettings runs first and leaves the clock choice and start
 * time in the shared RunnerState; AddScenarioSteps then stores the launch time there and appends
 * one platform step for each scenario step. A life-cycle step carries just its event, while the
 * others carry a closure that ends in Perform, which feeds touches, sensor readings, locations and
 * text to the platform layer. When the scenario has a start time, the loop also calls
 * UpdateClassLibraryClock each turn, which works out the clock from that same state.
 */
#include "Classes/PlayerScenarioRunner.h"

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexView.h"
#include "Platform/iOS/CoreLocation/LocationManager.h"
#include "Platform/iOS/CoreMotion/MotionManager.h"
#include "Platform/iOS/Foundation/RunLoopClock.h"
#include "Platform/iOS/UIKit/LocalNotification.h"
#include "Platform/iOS/UIKit/Application.h"
#include "Platform/iOS/UIKit/Device.h"
#include "Platform/iOS/UIKit/TextInput.h"
#include "Platform/iOS/UIKit/Touch.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "Runtime/Foundation/Jobs/GlobalRandom.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ScriptRandom.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/Platform/PlatformUserDefaults.h"
#include "Runtime/Player/Screenshot/Screenshot.h"
#include "Runtime/iOS/Device/DeviceServices.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

namespace
{
using zembla::DateTime;

constexpr int64_t kDisplayLinkRate = 60;

// The clock fields are set by ApplyScenarioLaunchSettings and launchTime by AddScenarioSteps. Each
// clock update is computed from these fixed values, not added to the last one, so errors do not
// build up.
struct RunnerState
{
    bool virtualClock = false;
    bool hasStartTime = false;
    int64_t startTicks = 0;
    double launchTime = 0.0;
    // The touches of the fingers down, by finger.
    std::map<int, ios::UITouchRef> fingers;
};

// The state is allocated once and never deleted, so code that still runs while the program exits
// can use it.
RunnerState& Runner()
{
    static RunnerState* state = new RunnerState();
    return *state;
}

// The class library's clock at this turn of the run loop: under the virtual
// clock one display interval a scenario frame (frame 1 reads the start time),
// otherwise the time run since launch.
void UpdateClassLibraryClock()
{
    RunnerState& runner = Runner();
    if (!runner.hasStartTime)
        return;
    // The product is taken before the division, so rounding stays below one tick however long the
    // run. With ten million ticks a second, a count of 1 gives 166666 ticks and a count of 3 gives
    // exactly 500000.
    const int64_t run =
        runner.virtualClock
            ? ScenarioFrameCount() * DateTime::kTicksPerSecond / kDisplayLinkRate
            : std::llround((ios::CurrentMediaTime() - runner.launchTime) * DateTime::kTicksPerSecond);
    DateTime::SetClock(runner.startTicks + run);
}

// Seconds since 1970 on the class library's clock, as fixes and headings are stamped.
double UnixSecondsNow()
{
    // The epoch is subtracted before the conversion to double: at the size of a present-day tick
    // count a double moves in steps of 128 ticks, while the smaller difference keeps finer steps.
    return static_cast<double>(DateTime::get_UtcNow().get_Ticks() - DateTime::kUnixEpochTicks) /
           DateTime::kTicksPerSecond;
}

// A step that found nothing to act on: a warning naming its line.
void WarnStep(const PlayerScenarioStep& step, const char* what)
{
    WarningString(("scenario line " + std::to_string(step.line) + ": " + what).c_str());
}

// One touch object is kept per finger from its first step to its last, so a move or a lift changes
// the same object that began. The event lists all fingers down, but only the finger of this step
// is passed as changed.
void SendTouch(const PlayerScenarioStep& step)
{
    OrvexView* view = GetGameView();
    if (view == nullptr)
    {
        WarnStep(step, "touch: no game view yet, the touch is dropped");
        return;
    }
    // Positions are pixels of the screen; the view's touches are in points.
    const double scale = view->ContentScaleFactor() > 0.0 ? view->ContentScaleFactor() : 1.0;
    // With a scale of 2, a step at pixel 300 lands at point 150.
    const double x = step.values[0] / scale, y = step.values[1] / scale;
    const double now = ios::CurrentMediaTime();
    std::map<int, ios::UITouchRef>& fingers = Runner().fingers;
    // Indexing the map adds an empty entry for a finger not seen yet. The null test below then
    // makes a touch for it, even if the step is a move without a begin.
    ios::UITouchRef& touch = fingers[step.finger];
    // A begin always makes a new touch, also when the finger still has an old one in the map.
    if (step.phase == ios::UITouchPhaseBegan || touch == nullptr)
        touch = ios::MakeTouch(view, x, y, now);
    else
        touch->MoveTo(x, y, now);
    touch->phase = static_cast<ios::UITouchPhase>(step.phase);
    touch->tapCount = step.tapCount;
    ios::UIEvent event;
    for (const auto& [finger, down] : fingers)
        event.allTouches.push_back(down);
    // touch refers into the map, and the erase below destroys that entry, so the changed touch is
    // copied out first. The event was filled before the erase too, so a lifted finger still
    // appears in it.
    const ios::UITouchRef changed = touch;
    if (step.phase == ios::UITouchPhaseEnded || step.phase == ios::UITouchPhaseCancelled)
        fingers.erase(step.finger);
    ios::SendTouchEvent(*view, {changed}, event);
}

// Runs one step when its time or frame has come, called from the closure made in AddScenarioSteps.
void Perform(const PlayerScenarioStep& step)
{
    switch (step.action)
    {
    case ScenarioAction::kTouch:
        SendTouch(step);
        break;
    case ScenarioAction::kCompass:
    {
        ios::CLHeading heading;
        heading.magneticHeading = step.values[0];
        heading.trueHeading = step.values[1];
        // Headings and fixes take the class library's clock, which may be virtual; touches and
        // accelerometer samples take the media time instead.
        heading.timestamp = UnixSecondsNow();
        ios::DeliverHeading(heading);
        break;
    }
    case ScenarioAction::kGyroscope:
    {
        // The scripts read the fused device motion's rate; the raw gyroscope reads the same.
        const ios::CMRotationRate rate{step.values[0], step.values[1], step.values[2]};
        ios::SetGyroReading(ios::CMGyroData{rate});
        ios::CMDeviceMotion motion;
        motion.rotationRate = rate;
        ios::SetDeviceMotionReading(motion);
        break;
    }
    case ScenarioAction::kAcceleration:
        ios::PostAccelerometerSample(step.values[0], step.values[1], step.values[2], ios::CurrentMediaTime());
        // The sample is handled on the motion queue: the next frame sees it.
        ios::WaitForAccelerometerQueues();
        break;
    case ScenarioAction::kLocation:
    {
        ios::CLLocation fix;
        fix.timestamp = UnixSecondsNow();
        fix.latitude = step.values[0];
        fix.longitude = step.values[1];
        fix.altitude = step.values[2];
        fix.horizontalAccuracy = step.values[3];
        fix.verticalAccuracy = step.values[4];
        ios::DeliverLocation(fix);
        break;
    }
    case ScenarioAction::kLocationError:
        ios::DeliverLocationFailure(step.errorCode);
        break;
    case ScenarioAction::kReachability:
        ios::SetReachability(step.reachability);
        break;
    case ScenarioAction::kKeyboardText:
        // A step that finds no text field only logs a warning, and the scenario goes on.
        if (!ios::TypeOnKeyboard(step.text))
            WarnStep(step, "keyboard: no text field has the keyboard");
        break;
    case ScenarioAction::kKeyboardReturn:
        if (!ios::TapKeyboardReturn())
            WarnStep(step, "keyboard-return: no text field has the keyboard");
        break;
    case ScenarioAction::kScreenshot:
        RequestScreenshot(step.text.c_str(), 1);
        break;
    case ScenarioAction::kReport:
        LogScenarioReport(step);
        break;
    // Nothing to do here: EventOf turns these into application events, and AddScenarioSteps gives
    // them no closure.
    case ScenarioAction::kResignActive:
    case ScenarioAction::kEnterBackground:
    case ScenarioAction::kEnterForeground:
    case ScenarioAction::kBecomeActive:
    case ScenarioAction::kQuit:
        break;
    }
}

// The life-cycle steps are the platform's own events; the rest are performed.
ios::ApplicationEvent EventOf(ScenarioAction action)
{
    switch (action)
    {
    case ScenarioAction::kResignActive:
        return ios::ApplicationEvent::kResignActive;
    case ScenarioAction::kEnterBackground:
        return ios::ApplicationEvent::kEnterBackground;
    case ScenarioAction::kEnterForeground:
        return ios::ApplicationEvent::kEnterForeground;
    case ScenarioAction::kBecomeActive:
        return ios::ApplicationEvent::kBecomeActive;
    case ScenarioAction::kQuit:
        return ios::ApplicationEvent::kTerminate;
    // An action without a case of its own ends here and so gets a closure. A new life-cycle action
    // needs a case above, or it would reach Perform instead.
    default:
        return ios::ApplicationEvent::kPerform;
    }
}
} // namespace

// A setting the scenario does not give is left as it is: each is guarded by its flag, by an empty
// text or list, or by a value that must be above zero.
void ApplyScenarioLaunchSettings(const PlayerScenario& scenario, bool virtualClock)
{
    RunnerState& runner = Runner();
    runner.virtualClock = virtualClock;
    runner.hasStartTime = scenario.hasStartTime;
    runner.startTicks = scenario.startTicks;
    if (!scenario.zone.empty())
    {
        // The C library's zone, which the class library's local time follows.
        setenv("TZ", scenario.zone.c_str(), 1);
        // Makes the C library read the TZ variable just set.
        tzset();
    }
    if (scenario.hasStartTime)
    {
        // Code that runs before the first turn of the loop already reads the start time.
        DateTime::SetClock(scenario.startTicks);
        // The platform's dates from now (a notification's fire date) read the same clock.
        ios::SetCurrentDateSource(&UnixSecondsNow);
    }
    if (scenario.hasStartTime && virtualClock)
    {
        // The random states are seeded from the clock in whole seconds when
        // the program starts; on the virtual clock that is the start time, so
        // that a run draws the same numbers every time.
        constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
        // A start at midnight UTC on 1 January 2020 is tick 637134336000000000, which gives the
        // seed 1577836800. A fraction of a second is dropped, so starts within the same second
        // share a seed.
        const uint32_t seconds = static_cast<uint32_t>((scenario.startTicks - kUnixEpochTicks) / 10000000);
        GetScriptRandomState().SetSeed(seconds);
        GetGlobalRandom().SetSeed(seconds);
    }
    if (!scenario.deviceModel.empty())
        ios::SetHardwareModel(scenario.deviceModel.c_str());
    if (scenario.screenDpi > 0.0)
        SetDeviceDPIForTests(static_cast<float>(scenario.screenDpi));
    if (scenario.hasReachability)
        ios::SetReachability(scenario.reachability);
    // The current environment is read, changed and written back once, so that fields without a
    // setting keep their values. The write comes after the sensor block because the compass flag
    // belongs to this environment as well.
    ios::LocationEnvironment location = ios::GetLocationEnvironment();
    if (scenario.hasLocationServices)
        location.servicesEnabled = scenario.locationServicesOn;
    if (scenario.hasAuthorization)
        location.answersRequestWhenInUseAuthorization = scenario.asksWhenInUseAuthorization;
    if (scenario.hasSensors)
    {
        location.headingAvailable = scenario.compass;
        ios::MotionHardware motion;
        motion.accelerometer = scenario.accelerometer;
        // One flag covers both readings, as a gyroscope step in Perform sets both.
        motion.gyro = motion.deviceMotion = scenario.gyroscope;
        ios::SetMotionHardware(motion);
    }
    ios::SetLocationEnvironment(location);
    for (const auto& [key, text] : scenario.preferences)
        PlatformSetUserDefaultString(key, text);
    // One synchronize after the loop covers all the preferences written.
    if (!scenario.preferences.empty())
        PlatformSynchronizeUserDefaults();
}

// Appends to the caller's platform scenario in the order of the timeline.
void AddScenarioSteps(const PlayerScenario& scenario, double launchTime, ios::Scenario& platform)
{
    Runner().launchTime = launchTime;
    for (const PlayerScenarioStep& step : scenario.steps)
    {
        ios::ScenarioStep added;
        added.event = EventOf(step.action);
        // A step is placed either by frame or by time. With a launch time of 100.0, a step at 2.5
        // seconds gets 102.5.
        if (step.atFrame)
            added.afterFrames = step.frame;
        else
            added.atTime = launchTime + step.seconds;
        // The closure holds its own copy of the step, since it runs later, when the scenario
        // passed in may be gone.
        if (added.event == ios::ApplicationEvent::kPerform)
            added.perform = [step] { Perform(step); };
        platform.steps.push_back(std::move(added));
    }
    platform.frameCount = &ScenarioFrameCount;
    if (scenario.hasStartTime)
        platform.eachTurn = &UpdateClassLibraryClock;
}

// Without an app controller the shell's share counts as zero, so the function can be called early
// in the launch.
int64_t ScenarioFrameCount()
{
    const OrvexAppController* controller = GetAppController();
    return (controller != nullptr ? controller->gameUIFrameCount() : 0) + ios::GetDisplayLinkFiringCount();
}

// The pointer is cast without a check of its type, so it must point to a Renderer; null answers
// false.
bool ScenarioRendererEnabled(const void* nativeRenderer)
{
    return nativeRenderer != nullptr && static_cast<const Renderer*>(nativeRenderer)->GetEnabled();
}
