#pragma once

// The device's motion sensors, game controllers and location and heading
// services brought into the core: values turned to the game view's content
// orientation, converted to floats and reported through the core's input
// entries. The core starts and stops them through the services table it
// holds (Runtime/iOS/Input/SensorServices.h), which RegisterSensorServices fills.
//
// Main thread only, except the accelerometer handler, which runs on the
// motion queue's thread, and the controllers' pause handler, which only
// toggles a flag.

// Location and heading statuses.
enum LocationServiceStatus
{
    kLocationServiceStopped = 0,
    kLocationServiceInitializing = 1,
    kLocationServiceRunning = 2,
    kLocationServiceFailed = 3,
};

void RegisterSensorServices();
// Back to the state before the first start: every sensor and service stopped,
// the location manager released, the pause flags cleared, and the controllers
// set up again (the framework looked up again) on the next update.
void ResetSensors();

// The game view's content orientation in interface-orientation numbers
// (1 portrait, 2 upside down, 3 landscape right, 4 landscape left); the view
// controller sets it when the interface turns.
int GetContentOrientation();
void SetContentOrientation(int orientation);

void StartMotionSensors();
void StopGyroscopeUpdates();
void StopMotionSensors();
void SampleMotionSensors();
void UpdateJoysticks();
// Reports one controller button as "joystick %d button %d" and adds it to
// the combined "joystick button %d" of this update.
void ReportAggregatedJoystickButton(int joystick, int button, bool pressed);

bool IsLocationServiceEnabledByUser();
void SetLocationDesiredAccuracy(float metres);
void SetLocationDistanceFilter(float metres);
void StartLocationService();
void StopLocationService();
void SetHeadingUpdatesEnabled(bool enabled);
int GetLocationServiceStatus();
int GetHeadingServiceStatus();
float GetLocationDesiredAccuracy();
float GetLocationDistanceFilter();
