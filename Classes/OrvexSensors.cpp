/*
 * Brings motion, location, heading and game-controller readings to the engine's input, turned to
 * match the content orientation. RegisterSensorServices gives the core a table of these functions,
 * and the core works the sensors through it. Gyroscope and device motion are polled by
 * SampleMotionSensors and controllers by UpdateJoysticks, while accelerometer samples arrive on
 * the motion queue's thread and positions and headings through a delegate. All of them share the
 * file's static state, in which the managers are made on first use. ResetSensors stops everything
 * and returns the location and controller state to its beginnings.
 */
#include "Classes/OrvexSensors.h"

#include "Classes/OrvexAppController.h"
#include "Platform/iOS/CoreLocation/LocationManager.h"
#include "Platform/iOS/CoreMotion/MotionManager.h"
#include "Platform/iOS/GameController/GameController.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/iOS/Input/SensorInput.h"
#include "Runtime/iOS/Shell/CoreEntries.h"
#include "Runtime/iOS/Input/SensorServices.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
// Every orientation adjustment of this file.
constexpr bool AdjustSensorsToOrientation = true;
// Size of s_Buttons, so valid button numbers run from 0 to 16. ReportController uses 0 for pause
// and 4 to 15 for the pad.
constexpr int kButtonCount = 17; // BTN_COUNT
// Only the first four controllers have a pause flag; for later ones button 0 is reported as
// released.
constexpr int kPauseFlagCount = 4;
// Interval of the gyroscope and device-motion updates; nothing changes it.
constexpr float kGyroUpdateInterval = 0.0f;

// Read by the accelerometer handler on the motion queue's thread.
std::atomic<int> s_ContentOrientation{1};

// Declared before the manager, which is given a bare pointer to it. Statics are destroyed in
// reverse order, so at exit the manager goes first.
std::unique_ptr<ios::NSOperationQueue> s_MotionQueue;
std::unique_ptr<ios::CMMotionManager> s_MotionManager;

bool s_ControllerFrameworkLoaded = false;
bool s_ControllersInitialised = false;
// Set by a controller's pause handler and taken by the next ReportController for that index.
std::atomic<bool> s_PauseFlags[kPauseFlagCount];
// One button number combined over all joysticks. The key code belongs to the name without a
// joystick number, such as "joystick button 4".
struct AggregatedButton
{
    int keyCode;
    bool pressed;
};
AggregatedButton s_Buttons[kButtonCount];

class LocationServiceDelegate;
// State of the location and heading services, which share one manager but keep separate statuses.
// Starting sets a status to initializing, the first reading to running, and an error to failed.
struct LocationRecord
{
    // The manager receives only a plain pointer to this object. Members are destroyed in reverse
    // order, so destroying a record ends the manager before its delegate.
    std::unique_ptr<LocationServiceDelegate> delegate;
    std::unique_ptr<ios::CLLocationManager> manager;
    int locationStatus = kLocationServiceStopped;
    int headingStatus = kLocationServiceStopped;
    // Accuracy and filter are held here until StartLocationService copies them into the manager.
    float desiredAccuracy = static_cast<float>(ios::kCLLocationAccuracyKilometer);
    float distanceFilter = 500.0f;
};
LocationRecord s_Location;

struct Turned
{
    float x, y;
};

// Turns a device-axis vector about the screen's normal into content axes; z needs no change. The
// reading (0.2, -0.9) becomes (-0.2, 0.9) for orientation 2, (0.9, 0.2) for 3 and (-0.9, -0.2) for
// 4. Every other value, 1 included, leaves it as it is.
Turned TurnToOrientation(float x, float y)
{
    if (!AdjustSensorsToOrientation)
        return {x, y};
    switch (s_ContentOrientation.load(std::memory_order_relaxed))
    {
    case 2:
        return {-x, -y};
    case 3:
        return {-y, x};
    case 4:
        return {y, -x};
    default:
        return {x, y};
    }
}

// Works for any reading with x, y and z, so rotation rates and accelerations share one path to
// their different report functions.
template <class V> void ReportTurned(void (*report)(float, float, float), const V& vector)
{
    const Turned turned = TurnToOrientation(static_cast<float>(vector.x), static_cast<float>(vector.y));
    report(turned.x, turned.y, static_cast<float>(vector.z));
}

// Runs on the motion queue's thread, not the main one. The orientation is the only state of this
// file it reads, which is why that is atomic.
void AccelerometerHandler(const ios::CMAccelerometerData& data)
{
    const ios::CMAcceleration& a = data.acceleration;
    const Turned turned = TurnToOrientation(static_cast<float>(a.x), static_cast<float>(a.y));
    ReportAcceleration(turned.x, turned.y, static_cast<float>(a.z), data.timestamp);
}

// Nothing but the quaternion of the content orientation, or none.
bool OrientationQuaternion(int orientation, float q[4])
{
    constexpr float kHalfSqrt2 = 0.70710677f;
    switch (orientation)
    {
    case 2:
        q[0] = 0.0f, q[1] = 0.0f, q[2] = 1.0f, q[3] = 0.0f;
        return true;
    case 3:
        q[0] = 0.0f, q[1] = 0.0f, q[2] = kHalfSqrt2, q[3] = -kHalfSqrt2;
        return true;
    case 4:
        q[0] = 0.0f, q[1] = 0.0f, q[2] = -kHalfSqrt2, q[3] = -kHalfSqrt2;
        return true;
    default:
        return false;
    }
}

// Shifts a compass angle in degrees by the content's turn. fmod keeps the sign of its first
// argument, so 360 is added beforehand: heading 10 in orientation 3 gives 10 + 360 - 270 = 100,
// where 10 - 270 alone would stay at -260. A sum past the circle wraps, as 300 in orientation 4
// gives 570 and then 210.
float HeadingForOrientation(float heading)
{
    if (!AdjustSensorsToOrientation)
        return heading;
    float offset = 0.0f;
    switch (s_ContentOrientation.load(std::memory_order_relaxed))
    {
    case 2:
        offset = -180.0f;
        break;
    case 3:
        offset = -270.0f;
        break;
    case 4:
        offset = -90.0f;
        break;
    default:
        break;
    }
    return std::fmod(heading + 360.0f + offset, 360.0f);
}

class LocationServiceDelegate : public ios::CLLocationManagerDelegate
{
public:
    void didUpdateLocations(ios::CLLocationManager&, const ios::CLLocation* locations, int count) override
    {
        if (count <= 0)
            return;
        // The system orders a batch from oldest to newest, so only the latest position is reported
        // and the earlier ones are dropped.
        const ios::CLLocation& last = locations[count - 1];
        s_Location.locationStatus = kLocationServiceRunning;
        ReportLocation(last.timestamp, static_cast<float>(last.latitude), static_cast<float>(last.longitude),
                       static_cast<float>(last.altitude), static_cast<float>(last.horizontalAccuracy),
                       static_cast<float>(last.verticalAccuracy));
    }

    void didUpdateHeading(ios::CLLocationManager&, const ios::CLHeading& heading) override
    {
        s_Location.headingStatus = kLocationServiceRunning;
        // The raw field is a vector and is turned like one, whereas the two headings are angles
        // and are shifted by HeadingForOrientation.
        const Turned raw = TurnToOrientation(static_cast<float>(heading.x), static_cast<float>(heading.y));
        ReportHeading(HeadingForOrientation(static_cast<float>(heading.magneticHeading)),
                      HeadingForOrientation(static_cast<float>(heading.trueHeading)), raw.x, raw.y,
                      static_cast<float>(heading.z), heading.timestamp);
    }

    // The system's calibration screen is never shown.
    bool shouldDisplayHeadingCalibration(ios::CLLocationManager&) override { return false; }

    // The services share the manager, so an error marks both as failed whichever of them caused
    // it. Failed is not running, so a later start call is not turned away.
    void didFailWithError(ios::CLLocationManager&, int) override
    {
        s_Location.locationStatus = kLocationServiceFailed;
        s_Location.headingStatus = kLocationServiceFailed;
    }
};

// Builds the delegate and the manager on first use. Callers that only want to stop something check
// their status first, so they do not create a manager for nothing.
ios::CLLocationManager& LocationManager()
{
    if (s_Location.manager == nullptr)
    {
        s_Location.delegate = std::make_unique<LocationServiceDelegate>();
        s_Location.manager = std::make_unique<ios::CLLocationManager>();
        s_Location.manager->SetDelegate(s_Location.delegate.get());
    }
    return *s_Location.manager;
}

// Runs on the first UpdateJoysticks and again after ResetSensors. Key codes are looked up by name
// once here, because the combined buttons are reported on every update.
void SetUpControllers()
{
    s_ControllerFrameworkLoaded = ios::LoadGameControllerFramework();
    char name[64];
    for (int button = 0; button < kButtonCount; ++button)
    {
        std::snprintf(name, sizeof(name), "joystick button %d", button);
        s_Buttons[button].keyCode = KeyCodeFromName(name);
        s_Buttons[button].pressed = false;
    }
    s_ControllersInitialised = true;
}

void ReportButton(int joystick, int number, const ios::GCControllerButtonInput& button)
{
    ReportAggregatedJoystickButton(joystick, number, button.pressed);
    SetJoystickAxis(joystick, number, button.value != 0.0f ? 1.0f : 0.0f);
}

// Uses two neighbouring axes, x on the first and y on the next. The y value is negated, so pushing
// the stick up gives a negative number.
void ReportStick(int joystick, int firstAxis, const ios::GCControllerDirectionPad& pad)
{
    SetJoystickAxis(joystick, firstAxis, pad.xAxis.value);
    SetJoystickAxis(joystick, firstAxis + 1, -pad.yAxis.value);
}

void ReportController(ios::GCController& controller, int index)
{
    // Joystick numbers start at 1, while the controller list and the pause flags count from 0.
    const int joystick = index + 1;
    // Installed only when the controller has no handler yet, so repeated updates do not replace
    // it. The index is captured by value because this call has long returned when the handler
    // runs.
    if (!controller.controllerPausedHandler)
    {
        controller.controllerPausedHandler = [index](ios::GCController&)
        {
            if (index >= 0 && index < kPauseFlagCount)
                s_PauseFlags[index] = !s_PauseFlags[index];
        };
    }
    const ios::GCGamepad* pad = controller.gamepad;
    // With the extended profile the sticks fill axes 0 to 3. With only the basic one the direction
    // pad stands in for the left stick on axes 0 and 1.
    if (controller.extendedGamepad != nullptr)
    {
        const ios::GCExtendedGamepad& extended = *controller.extendedGamepad;
        ReportStick(joystick, 0, extended.leftThumbstick);
        ReportStick(joystick, 2, extended.rightThumbstick);
    }
    else if (pad != nullptr)
        ReportStick(joystick, 0, pad->dpad);
    if (pad != nullptr)
    {
        ReportButton(joystick, 4, pad->dpad.up);
        ReportButton(joystick, 5, pad->dpad.right);
        ReportButton(joystick, 6, pad->dpad.down);
        ReportButton(joystick, 7, pad->dpad.left);
        ReportButton(joystick, 8, pad->leftShoulder);
        ReportButton(joystick, 9, pad->rightShoulder);
        // Triggers exist only in the extended profile; without it buttons 10 and 11 are not
        // reported for this joystick.
        if (controller.extendedGamepad != nullptr)
        {
            ReportButton(joystick, 10, controller.extendedGamepad->leftTrigger);
            ReportButton(joystick, 11, controller.extendedGamepad->rightTrigger);
        }
        ReportButton(joystick, 12, pad->buttonY);
        ReportButton(joystick, 13, pad->buttonB);
        ReportButton(joystick, 14, pad->buttonA);
        ReportButton(joystick, 15, pad->buttonX);
    }
    if (const ios::GCMotion* motion = controller.motion)
    {
        for (int i = 0; i < 3; ++i)
        {
            SetJoystickAxis(joystick, 15 + i, static_cast<float>(motion->gravity[i]));
            SetJoystickAxis(joystick, 18 + i, static_cast<float>(motion->userAcceleration[i]));
            SetJoystickAxis(joystick, 21 + i, static_cast<float>(motion->rotationRate[i]));
        }
        for (int i = 0; i < 4; ++i)
            SetJoystickAxis(joystick, 24 + i, static_cast<float>(motion->attitude[i]));
    }
    // A press of the pause button shows as one update of button 0.
    bool paused = false;
    if (index < kPauseFlagCount)
        paused = s_PauseFlags[index].exchange(false);
    // Reported on every update, pressed or not, so the key is released again on the update after
    // the press.
    ReportAggregatedJoystickButton(joystick, 0, paused);
}
} // namespace

void RegisterSensorServices()
{
    // Zero-initialised, so an entry that is not assigned below stays null.
    SensorServices services = {};
    services.startMotionSensors = &StartMotionSensors;
    services.stopGyroscopeUpdates = &StopGyroscopeUpdates;
    services.stopMotionSensors = &StopMotionSensors;
    services.sampleMotionSensors = &SampleMotionSensors;
    services.updateJoysticks = &UpdateJoysticks;
    services.isLocationServiceEnabledByUser = &IsLocationServiceEnabledByUser;
    services.setLocationDesiredAccuracy = &SetLocationDesiredAccuracy;
    services.setLocationDistanceFilter = &SetLocationDistanceFilter;
    services.startLocationService = &StartLocationService;
    services.stopLocationService = &StopLocationService;
    services.setHeadingUpdatesEnabled = &SetHeadingUpdatesEnabled;
    services.getLocationStatus = &GetLocationServiceStatus;
    SetSensorServices(services);
}

void ResetSensors()
{
    // The stops come first because they act on the manager and statuses that the fresh record is
    // about to replace. That record also brings back the default accuracy and distance filter.
    StopMotionSensors();
    StopLocationService();
    SetHeadingUpdatesEnabled(false);
    s_Location = LocationRecord{};
    for (std::atomic<bool>& flag : s_PauseFlags)
        flag = false;
    s_ControllerFrameworkLoaded = false;
    // Makes the next UpdateJoysticks load the framework and look up the key codes again.
    s_ControllersInitialised = false;
}

int GetContentOrientation()
{
    return s_ContentOrientation.load(std::memory_order_relaxed);
}
void SetContentOrientation(int orientation)
{
    // Relaxed order is enough: the number stands alone, and no other data is handed to the reading
    // thread with it.
    s_ContentOrientation.store(orientation, std::memory_order_relaxed);
}

// May be called again while the sensors run. Gyroscope and device motion are then started anew,
// which is how they come back after StopGyroscopeUpdates, while the accelerometer is left as it
// was.
void StartMotionSensors()
{
    if (s_MotionQueue == nullptr)
        s_MotionQueue = std::make_unique<ios::NSOperationQueue>();
    const bool created = s_MotionManager == nullptr;
    if (created)
        s_MotionManager = std::make_unique<ios::CMMotionManager>();
    ios::CMMotionManager& manager = *s_MotionManager;

    if (IsGyroscopeEnabled())
    {
        if (manager.IsGyroAvailable())
        {
            manager.StartGyroUpdates();
            manager.SetGyroUpdateInterval(kGyroUpdateInterval);
        }
        if (manager.IsDeviceMotionAvailable())
        {
            manager.StartDeviceMotionUpdates();
            manager.SetDeviceMotionUpdateInterval(kGyroUpdateInterval);
        }
    }
    // The frequency is read once: only the call that made the manager starts the accelerometer.
    if (!created || !manager.IsAccelerometerAvailable())
        return;
    const int frequency = GetAccelerometerFrequency();
    // A frequency below 1 leaves the accelerometer off and also keeps zero out of the division
    // below. A frequency of 60 gives an interval of about 0.0167 seconds. A changed frequency
    // takes effect only after StopMotionSensors has discarded the manager.
    if (frequency < 1)
        return;
    manager.StartAccelerometerUpdates(s_MotionQueue.get(), &AccelerometerHandler);
    manager.SetAccelerometerUpdateInterval(1.0f / static_cast<float>(frequency));
}

// The manager and the accelerometer stay alive, so only StopMotionSensors ends the accelerometer's
// samples.
void StopGyroscopeUpdates()
{
    if (s_MotionManager == nullptr)
        return;
    s_MotionManager->StopGyroUpdates();
    s_MotionManager->StopDeviceMotionUpdates();
}

void StopMotionSensors()
{
    if (s_MotionManager != nullptr)
    {
        s_MotionManager->StopGyroUpdates();
        s_MotionManager->StopDeviceMotionUpdates();
        s_MotionManager->StopAccelerometerUpdates();
    }
    // The manager goes before the queue, because it was handed the queue's bare pointer for its
    // handler. Both resets do nothing when the sensors were never started.
    s_MotionManager.reset();
    // Runs what the queue still holds, then ends its thread.
    s_MotionQueue.reset();
}

// Every report is made on each call, even with no manager or no sample yet; the default-built
// readings are sent in that case.
void SampleMotionSensors()
{
    ios::CMRotationRate rawRate;
    ios::CMDeviceMotion motion;
    motion.attitude = ios::CMQuaternion{};
    if (s_MotionManager != nullptr)
    {
        if (const ios::CMGyroData* gyro = s_MotionManager->GyroData())
            rawRate = gyro->rotationRate;
        if (const ios::CMDeviceMotion* deviceMotion = s_MotionManager->DeviceMotion())
            motion = *deviceMotion;
    }
    ReportTurned(&ReportRotationRate, rawRate);
    ReportTurned(&ReportRotationRateUnbiased, motion.rotationRate);
    ReportTurned(&ReportUserAcceleration, motion.userAcceleration);
    ReportTurned(&ReportGravity, motion.gravity);

    const float ax = static_cast<float>(motion.attitude.x), ay = static_cast<float>(motion.attitude.y);
    const float az = static_cast<float>(motion.attitude.z), aw = static_cast<float>(motion.attitude.w);
    float q[4];
    // In the upright orientation there is nothing to combine, so the attitude passes through
    // unchanged.
    if (!OrientationQuaternion(GetContentOrientation(), q))
    {
        ReportAttitude(ax, ay, az, aw);
        return;
    }
    // The quaternion product of the attitude and q, in that order; swapping the factors would give
    // a different rotation. With the identity attitude (0, 0, 0, 1) and orientation 2 the result
    // is q itself, (0, 0, 1, 0).
    ReportAttitude(
        aw * q[0] + ax * q[3] + ay * q[2] - az * q[1], aw * q[1] - ax * q[2] + ay * q[3] + az * q[0],
        aw * q[2] + ax * q[1] - ay * q[0] + az * q[3], aw * q[3] - ax * q[0] - ay * q[1] - az * q[2]);
}

// Reports the joystick's own key at once, but only collects the combined button; UpdateJoysticks
// reports that after all controllers are read. The range is checked first because the number
// indexes s_Buttons.
void ReportAggregatedJoystickButton(int joystick, int button, bool pressed)
{
    if (button < 0 || button >= kButtonCount)
    {
        ReportLogMessage("buttonNum < BTN_COUNT", 0, __FILE__, __LINE__, kLogModeAssert, 0);
        return;
    }
    char name[64];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    // Joysticks past the key table have no key of their own (code 0 is no key).
    const int keyCode = KeyCodeFromName(name);
    if (keyCode != 0)
        ReportKeyState(keyCode, pressed);
    // Joined with or, so a second controller with the button up does not cancel the first one's
    // press.
    s_Buttons[button].pressed = s_Buttons[button].pressed || pressed;
}

// Works in three steps: clear the combined buttons, let every controller add its presses, then
// report the result. Without the clearing, a button pressed once would stay down for good.
void UpdateJoysticks()
{
    if (!s_ControllersInitialised)
        SetUpControllers();
    for (AggregatedButton& button : s_Buttons)
        button.pressed = false;
    if (s_ControllerFrameworkLoaded)
    {
        // A pause handler may not disconnect a controller while the list is walked: walk a copy.
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is the point, see above
        const std::vector<std::shared_ptr<ios::GCController>> controllers = ios::GetControllers();
        for (size_t i = 0; i < controllers.size(); ++i)
            ReportController(*controllers[i], static_cast<int>(i));
    }
    // Runs even when the framework did not load; all buttons are then reported as released.
    for (const AggregatedButton& button : s_Buttons)
        ReportKeyState(button.keyCode, button.pressed);
}

bool IsLocationServiceEnabledByUser()
{
    return ios::CLLocationManager::LocationServicesEnabled();
}
void SetLocationDesiredAccuracy(float metres)
{
    // Only stored: a service already running keeps its old setting until it is stopped and started
    // again.
    s_Location.desiredAccuracy = metres;
}
void SetLocationDistanceFilter(float metres)
{
    s_Location.distanceFilter = metres;
}
float GetLocationDesiredAccuracy()
{
    return s_Location.desiredAccuracy;
}
float GetLocationDistanceFilter()
{
    return s_Location.distanceFilter;
}

void StartLocationService()
{
    // Only a running service is left alone. A call while it is still initializing, or after a
    // failure, applies the settings and starts it again.
    if (s_Location.locationStatus == kLocationServiceRunning)
        return;
    ios::CLLocationManager& manager = LocationManager();
    // Permission is asked for only where the system knows this request, and before updates are
    // started.
    if (manager.RespondsToRequestWhenInUseAuthorization())
        manager.RequestWhenInUseAuthorization();
    manager.SetDesiredAccuracy(static_cast<double>(s_Location.desiredAccuracy));
    manager.SetDistanceFilter(static_cast<double>(s_Location.distanceFilter));
    manager.StartUpdatingLocation();
    // Running is not set here but by the first position in didUpdateLocations, so callers can tell
    // waiting from receiving.
    s_Location.locationStatus = kLocationServiceInitializing;
}

void StopLocationService()
{
    // Also keeps LocationManager from building a manager just to stop it, as when ResetSensors
    // runs before any use.
    if (s_Location.locationStatus == kLocationServiceStopped)
        return;
    LocationManager().StopUpdatingLocation();
    s_Location.locationStatus = kLocationServiceStopped;
}

void SetHeadingUpdatesEnabled(bool enabled)
{
    if (enabled)
    {
        // Without heading hardware the request is dropped and the status stays as it was.
        if (s_Location.headingStatus == kLocationServiceRunning ||
            !ios::CLLocationManager::HeadingAvailable())
            return;
        LocationManager().StartUpdatingHeading();
        s_Location.headingStatus = kLocationServiceInitializing;
        return;
    }
    if (s_Location.headingStatus == kLocationServiceStopped)
        return;
    // Ends only the heading updates; the location service on the same manager goes on with its own
    // status.
    LocationManager().StopUpdatingHeading();
    s_Location.headingStatus = kLocationServiceStopped;
}

int GetLocationServiceStatus()
{
    return s_Location.locationStatus;
}
int GetHeadingServiceStatus()
{
    return s_Location.headingStatus;
}
