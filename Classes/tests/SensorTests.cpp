/*
 * Feeds readings to the platform's ios:: layer and checks what the player's sensor, location and
 * joystick functions report back. Each test sets up a device, posts a reading or presses a button,
 * lets the pending work run (a queue wait, SampleMotionSensors, UpdateJoysticks or one turn of the
 * main loop) and only then reads the result. The managers' slots, the content orientation and the
 * started services are shared by the whole process, so the fixture sets them before a test and
 * undoes them after it. The last test sends its readings through a scenario file instead of
 * posting them directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexSensors.h"
#include "Classes/PlayerScenarioRunner.h"
#include "Classes/tests/PlayerRunSupport.h"
#include "Platform/iOS/UIKit/Application.h"
#include "Platform/iOS/CoreLocation/LocationManager.h"
#include "Platform/iOS/CoreMotion/MotionManager.h"
#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/iOS/GameController/GameController.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/iOS/Input/SensorInput.h"
#include "Runtime/iOS/Input/SensorServices.h"
#include "Runtime/iOS/Input/TouchInput.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

namespace
{
// Runs during static initialization, so the environment is registered before the tests start.
// GoogleTest owns the object and deletes it; the pointer exists only to give the call a place at
// namespace scope and must not be deleted here.
testing::Environment* const s_ObjectModel = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);

// The shell's sensor services over the platform stand-ins, with the input
// manager and the player settings (accelerometer frequency) in their slots.
// Tear-down puts back the device with every sensor and the controller
// framework, and a shell that has started none of them.
class SensorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Settings = New<PlayerSettings>();
        // Above zero, so that StartMotionSensors turns the accelerometer on; a test that wants it
        // off sets 0 before it starts the sensors.
        m_Settings->accelerometerFrequency = 60;
        SetGameManagerInSlot(kPlayerSettingsSlot, m_Settings);
        m_Input = New<InputManager>();
        SetGameManagerInSlot(kInputManagerSlot, m_Input);
        RegisterSensorServices();
        SetFeatureSwitches();
        ResetInput();
        // Orientation 1 leaves readings as the device gives them, so a test that never sets an
        // orientation can expect its input values unchanged.
        SetContentOrientation(1);
    }

    void TearDown() override
    {
        ResetSensors();
        ios::DisconnectAllControllers();
        ios::ClearMotionReadings();
        ios::SetMotionHardware(ios::MotionHardware{});
        ios::SetGameControllerFrameworkAvailable(true);
        ios::SetLocationEnvironment(ios::LocationEnvironment{});
        // Nothing a test started is told after it.
        ios::RunMainLoopOnce(0.0);
        // The slots are emptied before the managers are destroyed, so that neither slot is left
        // pointing at a dead object.
        SetGameManagerInSlot(kInputManagerSlot, nullptr);
        SetGameManagerInSlot(kPlayerSettingsSlot, nullptr);
        DestroyObjectImmediate(m_Input, 0);
        DestroyObjectImmediate(m_Settings, 0);
    }

    // Makes an object by its class ID. The cast is unchecked and relies on T::kClassID naming T
    // itself. What it returns is given back with DestroyObjectImmediate, as TearDown does, not
    // with delete.
    template <class T> static T* New()
    {
        return static_cast<T*>(ProduceObject(T::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    }

    // Asks the same input manager that stands in the slot, so it sees the state as of the last
    // UpdateJoysticks or InputEndFrame.
    bool Key(const char* name) const { return m_Input->GetKey(StringToKey(name)); }

    PlayerSettings* m_Settings = nullptr;
    InputManager* m_Input = nullptr;
};

// One sample along x is enough to tell the four orientations apart: (1, 0) comes out as (0, -1),
// (0, 1), (1, 0) and (-1, 0). A turn that yields -0.0f still passes, because it compares equal to
// 0.0f.
TEST_F(SensorTest, AccelerometerReadingsTurnWithTheContentOrientation)
{
    StartMotionSensors();
    const struct
    {
        int orientation;
        float x, y;
    } cases[] = {{4, 0.0f, -1.0f}, {3, 0.0f, 1.0f}, {1, 1.0f, 0.0f}, {2, -1.0f, 0.0f}};
    double time = 1.0;
    for (const auto& test : cases)
    {
        SetContentOrientation(test.orientation);
        // The time grows with each pass (1.1, 1.2 and so on), so every sample is newer than the
        // one before.
        ios::PostAccelerometerSample(1.0, 0.0, 0.5, time += 0.1);
        // Samples are handled on a queue; without this wait GetAcceleration could still return the
        // previous case's value.
        ios::WaitForAccelerometerQueues();
        float value[3];
        GetAcceleration(value);
        EXPECT_EQ(value[0], test.x) << test.orientation;
        EXPECT_EQ(value[1], test.y) << test.orientation;
        EXPECT_EQ(value[2], 0.5f) << "z is never turned";
    }
}

TEST_F(SensorTest, TheAccelerometerFrequencyDecidesWhetherAndHowOftenItRuns)
{
    m_Settings->accelerometerFrequency = 0;
    StartMotionSensors();
    ASSERT_NE(ios::GetFirstMotionManager(), nullptr);
    EXPECT_FALSE(ios::GetFirstMotionManager()->IsAccelerometerActive());
    StopMotionSensors();
    // Stopping drops the motion manager altogether, so a pointer taken before the stop must not be
    // used after it; the next start's manager is fetched anew below.
    EXPECT_EQ(ios::GetMotionManagerCount(), 0);

    m_Settings->accelerometerFrequency = 60;
    StartMotionSensors();
    ios::CMMotionManager* manager = ios::GetFirstMotionManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->IsAccelerometerActive());
    // The interval is divided in float and then widened. 1.0 / 60.0 in double is a slightly
    // different number and would fail this exact comparison.
    EXPECT_EQ(manager->AccelerometerUpdateInterval(), static_cast<double>(1.0f / 60.0f));
    EXPECT_TRUE(manager->IsGyroActive());
    EXPECT_TRUE(manager->IsDeviceMotionActive());

    StopGyroscopeUpdates();
    EXPECT_FALSE(manager->IsGyroActive());
    EXPECT_FALSE(manager->IsDeviceMotionActive());
    EXPECT_TRUE(manager->IsAccelerometerActive()) << "the accelerometer keeps running";
    // Starting again while the accelerometer still runs brings the gyroscope back on the same
    // manager: the count stays 1 and the pointer stays good.
    StartMotionSensors();
    EXPECT_TRUE(manager->IsGyroActive());
    EXPECT_EQ(ios::GetMotionManagerCount(), 1);
}

// Orientation 3 maps (x, y) to (-y, x), as it does for the accelerometer. Gravity (0, -1) becomes
// (1, 0) and the rate (0.25, 0) becomes (0, 0.25), while z stays 1.
TEST_F(SensorTest, DeviceMotionIsTurnedAndTheAttitudeRotatedByTheOrientation)
{
    StartMotionSensors();
    ios::CMDeviceMotion motion;
    motion.gravity = ios::CMAcceleration{0.0, -1.0, 0.0};
    motion.rotationRate = ios::CMRotationRate{0.25, 0.0, 1.0};
    motion.attitude = ios::CMQuaternion{0.0, 0.0, 0.0, 1.0};
    ios::SetDeviceMotionReading(motion);
    SetContentOrientation(3);
    // Device motion is pulled, not pushed: the reading set above reaches the getters through this
    // call, with the orientation already in place.
    SampleMotionSensors();
    float gravity[3], rate[3], attitude[4];
    GetGravity(gravity);
    GetRotationRateUnbiased(rate);
    GetGyroAttitude(attitude);
    EXPECT_EQ(gravity[0], 1.0f);
    EXPECT_EQ(gravity[1], 0.0f);
    EXPECT_EQ(rate[0], 0.0f);
    EXPECT_EQ(rate[1], 0.25f);
    EXPECT_EQ(rate[2], 1.0f);
    // The identity times the orientation's quaternion is that quaternion.
    EXPECT_EQ(attitude[2], 0.70710677f);
    // A quaternion and its negation stand for the same rotation, but the exact comparison pins the
    // sign too: z positive and w negative, which is 270 degrees about z.
    EXPECT_EQ(attitude[3], -0.70710677f);
}

TEST_F(SensorTest, MissingSensorsReportZerosAndTheIdentityAttitude)
{
    ios::SetMotionHardware(ios::MotionHardware{false, false, false});
    ios::CMDeviceMotion motion;
    motion.gravity = ios::CMAcceleration{0.0, -1.0, 0.0};
    ios::SetDeviceMotionReading(motion);
    StartMotionSensors();
    // Puts a non-zero gravity in place first, so that the zeros below prove that sampling
    // overwrote it. The device motion set above also has a gravity, which must not come through
    // while the hardware is missing.
    ReportGravity(5.0f, 5.0f, 5.0f);
    SampleMotionSensors();
    float gravity[3], attitude[4];
    GetGravity(gravity);
    GetGyroAttitude(attitude);
    EXPECT_EQ(gravity[0], 0.0f);
    EXPECT_EQ(gravity[1], 0.0f);
    EXPECT_EQ(gravity[2], 0.0f);
    EXPECT_EQ(attitude[3], 1.0f);
    EXPECT_FALSE(ios::GetFirstMotionManager()->IsAccelerometerActive());
}

// The offsets are 180, 90, 270 and 0 degrees for orientations 2, 3, 4 and 1, so a heading of 10
// reads 190, 100, 280 and 10. The magnetic and the true heading get the same offset.
TEST_F(SensorTest, HeadingsAreOffsetByTheOrientation)
{
    SetHeadingUpdatesEnabled(true);
    // Enabling alone does not make the service run; the status changes once headings have been
    // delivered, as checked after the loop.
    EXPECT_EQ(GetHeadingServiceStatus(), kLocationServiceInitializing);
    const struct
    {
        int orientation;
        float heading;
    } cases[] = {{2, 190.0f}, {3, 100.0f}, {4, 280.0f}, {1, 10.0f}};
    for (const auto& test : cases)
    {
        SetContentOrientation(test.orientation);
        ios::CLHeading heading;
        heading.magneticHeading = 10.0;
        heading.trueHeading = 10.0;
        heading.timestamp = 1.5e9;
        ios::DeliverHeading(heading);
        EXPECT_EQ(GetHeading().magneticHeading, test.heading) << test.orientation;
        EXPECT_EQ(GetHeading().trueHeading, test.heading) << test.orientation;
    }
    EXPECT_EQ(GetHeadingServiceStatus(), kLocationServiceRunning);
    SetHeadingUpdatesEnabled(false);
    EXPECT_EQ(GetHeadingServiceStatus(), kLocationServiceStopped);
}

TEST_F(SensorTest, ThePauseButtonShowsAsButtonZeroForExactlyOneUpdate)
{
    const auto controller = ios::ConnectController(true, false);
    // This update sees the controller before the press, so that the press falls between two
    // updates and the next one has to report it.
    UpdateJoysticks();
    controller->PressPauseButton();
    UpdateJoysticks();
    EXPECT_TRUE(Key("joystick 1 button 0"));
    EXPECT_TRUE(Key("joystick button 0"));
    // Ends the frame in which the button showed. The update after it finds no new press, so both
    // the controller's own key and the combined key go up.
    m_Input->InputEndFrame();
    UpdateJoysticks();
    EXPECT_FALSE(Key("joystick 1 button 0"));
    EXPECT_FALSE(Key("joystick button 0"));
}

TEST_F(SensorTest, TwoControllersPressingAReportTheirOwnAndTheCombinedButton)
{
    const auto first = ios::ConnectController(true, false);
    const auto second = ios::ConnectController(false, false);
    first->gamepad->buttonA.Set(true);
    second->gamepad->buttonA.Set(true);
    UpdateJoysticks();
    EXPECT_TRUE(Key("joystick 1 button 14"));
    EXPECT_TRUE(Key("joystick 2 button 14"));
    EXPECT_TRUE(Key("joystick button 14"));
    // The button is also reported as an axis of the same number, at full deflection while it is
    // held.
    EXPECT_EQ(m_Input->GetJoystickAxisValue(1, 14), 1.0f);

    m_Input->InputEndFrame();
    first->gamepad->buttonA.Set(false);
    UpdateJoysticks();
    EXPECT_FALSE(Key("joystick 1 button 14"));
    EXPECT_TRUE(Key("joystick button 14")) << "the second still holds it";

    m_Input->InputEndFrame();
    // The second controller leaves with its A still held. The combined key must go up all the
    // same, or it would stay down with no controller left to release it.
    ios::DisconnectController(second);
    UpdateJoysticks();
    EXPECT_FALSE(Key("joystick button 14"));
}

TEST_F(SensorTest, AControllerPastTheKeyTableStillCountsForTheCombinedButton)
{
    std::vector<std::shared_ptr<ios::GCController>> controllers;
    for (int i = 0; i < 12; ++i)
        controllers.push_back(ios::ConnectController(false, false));
    // The last of the twelve is joystick 12. Its A can reach the combined key only, and nothing
    // may be written to key 0 in place of the key it lacks.
    controllers.back()->gamepad->buttonA.Set(true);
    UpdateJoysticks();
    controllers.back()->PressPauseButton();
    UpdateJoysticks();
    EXPECT_TRUE(Key("joystick button 14"));
    EXPECT_FALSE(m_Input->GetKey(0)) << "no key for joystick 12";
    EXPECT_FALSE(Key("joystick button 0")) << "controllers past the fourth have no pause flag";
}

TEST_F(SensorTest, ASlightTriggerIsAFullAxisButTheKeyFollowsItsPressedState)
{
    const auto controller = ios::ConnectController(true, false);
    // Sets the value alone and leaves the pressed state as it was, unlike Set(true) on buttonA in
    // the other tests. That is why axis 10 reads 1 for a pull of 0.1 while key 10 stays up.
    controller->extendedGamepad->leftTrigger.value = 0.1f;
    controller->extendedGamepad->leftThumbstick.yAxis.value = 0.5f;
    UpdateJoysticks();
    EXPECT_EQ(m_Input->GetJoystickAxisValue(1, 10), 1.0f);
    EXPECT_FALSE(Key("joystick 1 button 10"));
    EXPECT_EQ(m_Input->GetJoystickAxisValue(1, 1), -0.5f) << "stick y is negated";
}

TEST_F(SensorTest, ControllersReportNotPressedWithoutTheFramework)
{
    // Turned off before the controller connects. The controller still exists and holds A, so the
    // keys stay up only because UpdateJoysticks reports nothing without the framework.
    ios::SetGameControllerFrameworkAvailable(false);
    const auto controller = ios::ConnectController(true, false);
    controller->gamepad->buttonA.Set(true);
    UpdateJoysticks();
    EXPECT_FALSE(Key("joystick 1 button 14"));
    EXPECT_FALSE(Key("joystick button 14"));
}

// A device whose user allows location services.
void WithLocationServicesOn()
{
    ios::LocationEnvironment device;
    device.servicesEnabled = true;
    ios::SetLocationEnvironment(device);
}

TEST_F(SensorTest, TheLocationServiceRunsFromTheFirstFixAndASecondStartChangesNothing)
{
    WithLocationServicesOn();
    EXPECT_TRUE(IsLocationServiceEnabledByUser());
    // Accuracy and filter are set before the start, which hands them to the location manager.
    SetLocationDesiredAccuracy(25.0f);
    SetLocationDistanceFilter(5.0f);
    StartLocationService();
    EXPECT_EQ(GetLocationServiceStatus(), kLocationServiceInitializing);
    ios::CLLocationManager* manager = ios::GetFirstLocationManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->AuthorizationRequests(), 1);
    EXPECT_EQ(manager->DesiredAccuracy(), 25.0);
    EXPECT_EQ(manager->DistanceFilter(), 5.0);

    ios::CLLocation fix;
    fix.timestamp = 1.7e9;
    fix.latitude = 47.5;
    fix.longitude = 8.25;
    fix.altitude = 420.0;
    ios::DeliverLocation(fix);
    EXPECT_EQ(GetLocationServiceStatus(), kLocationServiceRunning);
    EXPECT_EQ(GetLastLocation().latitude, 47.5f);
    EXPECT_EQ(GetLastLocation().timestamp, 1.7e9);

    // A start while the service runs is ignored as a whole: the manager is not started twice, and
    // the new accuracy of 100 does not reach it, so it keeps 25.
    SetLocationDesiredAccuracy(100.0f);
    StartLocationService();
    EXPECT_EQ(manager->LocationStarts(), 1);
    EXPECT_EQ(manager->DesiredAccuracy(), 25.0);
    EXPECT_EQ(GetLocationServiceStatus(), kLocationServiceRunning);

    ios::DeliverLocationFailure(1);
    EXPECT_EQ(GetLocationServiceStatus(), kLocationServiceFailed);
    // A location failure fails the heading service too, even though this test never enabled
    // headings.
    EXPECT_EQ(GetHeadingServiceStatus(), kLocationServiceFailed);
    StopLocationService();
    EXPECT_EQ(GetLocationServiceStatus(), kLocationServiceStopped);
    // The location manager outlives the stop, so the pointer taken after the start can still be
    // asked here.
    EXPECT_FALSE(manager->IsUpdatingLocation());
}

// This machine has no positioning device: location services are off, and a
// start fails on the main run loop's next turn, as on a device whose user
// switched them off; a start stopped before that turn stays stopped.
TEST_F(SensorTest, WithoutAPositioningDeviceLocationServicesAreOffAndAStartFails)
{
    EXPECT_FALSE(IsLocationServiceEnabledByUser());
    StartLocationService();
    // The failure is not reported from within the start: the status reads initializing until the
    // main loop has had its turn.
    EXPECT_EQ(GetLocationServiceStatus(), kLocationServiceInitializing);
    ios::RunMainLoopOnce(0.0);
    EXPECT_EQ(GetLocationServiceStatus(), kLocationServiceFailed);
    // A start from failed initializes again, and fails again.
    StartLocationService();
    EXPECT_EQ(GetLocationServiceStatus(), kLocationServiceInitializing);
    ios::RunMainLoopOnce(0.0);
    EXPECT_EQ(GetLocationServiceStatus(), kLocationServiceFailed);

    StopLocationService();
    StartLocationService();
    StopLocationService();
    // The turn in which the failure of the stopped start would arrive; it must not replace the
    // stopped status.
    ios::RunMainLoopOnce(0.0);
    EXPECT_EQ(GetLocationServiceStatus(), kLocationServiceStopped);
}

TEST_F(SensorTest, TheCoreReachesTheServicesThroughItsTable)
{
    // Calls through the table that SetUp registered. Reading the accuracy back with the plain
    // function shows that both ways reach the same setting.
    GetSensorServices().setLocationDesiredAccuracy(30.0f);
    GetSensorServices().startLocationService();
    // No turn of the main loop has run yet, so the start is still pending, although location
    // services are off here.
    EXPECT_EQ(GetSensorServices().getLocationStatus(), kLocationServiceInitializing);
    EXPECT_EQ(GetLocationDesiredAccuracy(), 30.0f);
}
} // namespace

namespace
{
TEST_F(SensorTest, ScenarioSensorStepsReachTheSensorInputThroughTheManagers)
{
    // The services are started before the steps are performed, because the scenario's readings
    // arrive through the managers these calls create.
    WithLocationServicesOn();
    StartMotionSensors();
    SetHeadingUpdatesEnabled(true);
    StartLocationService();
    player_run::TemporaryFolder folder;
    const std::string path = (folder.Path() / "sensors.scenario").string();
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before the parser opens it.
    std::ofstream(path) << "frame 4 compass 90 92.5\n"
                           "frame 4 gyroscope 0.5 -0.25 1\n"
                           "frame 4 acceleration 0.5 -1 0.25\n"
                           "frame 4 location 52.5 13.25 34 10 15\n";
    PlayerScenario scenario;
    std::string error;
    ASSERT_TRUE(ParsePlayerScenario(path, scenario, error)) << error;
    ios::Scenario platform;
    AddScenarioSteps(scenario, 0.0, platform);
    ASSERT_EQ(platform.steps.size(), 4u);
    // The steps are performed by hand, without an application loop, so the frame they wait for is
    // checked as a number and not waited for.
    for (const ios::ScenarioStep& step : platform.steps)
    {
        EXPECT_EQ(step.event, ios::ApplicationEvent::kPerform);
        EXPECT_EQ(step.afterFrames, 4);
        step.perform();
    }
    // Brings the gyroscope values to the getters; the orientation is still 1, so they come out as
    // written in the file.
    SampleMotionSensors();

    EXPECT_EQ(GetHeading().magneticHeading, 90.0f);
    EXPECT_EQ(GetHeading().trueHeading, 92.5f);
    float rate[3], unbiased[3], acceleration[3];
    GetGyroRotationRate(rate);
    GetRotationRateUnbiased(unbiased);
    GetAcceleration(acceleration);
    // The scenario's single gyroscope line has to supply both the raw and the unbiased rate.
    for (const float* vector : {rate, unbiased})
    {
        EXPECT_EQ(vector[0], 0.5f);
        EXPECT_EQ(vector[1], -0.25f);
        EXPECT_EQ(vector[2], 1.0f);
    }
    EXPECT_EQ(acceleration[0], 0.5f);
    EXPECT_EQ(acceleration[1], -1.0f);
    EXPECT_EQ(acceleration[2], 0.25f);
    const LocationReading fix = GetLastLocation();
    EXPECT_EQ(fix.latitude, 52.5f);
    EXPECT_EQ(fix.longitude, 13.25f);
    EXPECT_EQ(fix.altitude, 34.0f);
    EXPECT_EQ(fix.horizontalAccuracy, 10.0f);
    EXPECT_EQ(fix.verticalAccuracy, 15.0f);
    EXPECT_GT(fix.timestamp, 1.5e9) << "stamped with the class library's clock";
}
} // namespace
