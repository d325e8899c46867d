#pragma once

#include <cstdint>

// The latest sensor values the shell reports and the scripts read: the
// accelerometer with the acceleration events of the current input frame,
// the gyroscope and device motion, the location fix and the heading; and the
// way in from the game controllers to the input manager.
//
// The accelerometer report comes from the motion queue's thread and takes the
// acceleration lock; everything else runs on the main thread.

struct AccelerationEvent
{
    float x, y, z;
    float deltaTime;
};
constexpr int kMaxAccelerationEvents = 120;

// The record scripts read as LocationInfo: 32 bytes.
struct LocationReading
{
    double timestamp; // seconds since 1970
    float latitude;
    float longitude;
    float altitude;
    float horizontalAccuracy;
    float verticalAccuracy;
    float reserved;
};
static_assert(sizeof(LocationReading) == 32, "the managed LocationInfo value is 32 bytes");

struct HeadingReading
{
    float magneticHeading;
    float trueHeading;
    float headingAccuracy;
    float rawX, rawY, rawZ;
    double timestamp; // seconds since 1970
};

void ReportAcceleration(float x, float y, float z, double timestamp);
void ClearAccelerationEvents();
// The events of the current input frame (none when the list was last
// written in another frame).
int GetAccelerationEventCount();
bool GetAccelerationEvent(int index, AccelerationEvent* outEvent);
void GetAcceleration(float out[3]);

void ReportRotationRate(float x, float y, float z);
void ReportRotationRateUnbiased(float x, float y, float z);
void ReportUserAcceleration(float x, float y, float z);
void ReportGravity(float x, float y, float z);
void ReportAttitude(float x, float y, float z, float w);
void GetGyroRotationRate(float out[3]);
void GetRotationRateUnbiased(float out[3]);
void GetGyroUserAcceleration(float out[3]);
void GetGravity(float out[3]);
void GetGyroAttitude(float out[4]);

void ReportLocation(double timestamp, float latitude, float longitude, float altitude,
                    float horizontalAccuracy, float verticalAccuracy);
LocationReading GetLastLocation();
void ReportHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ,
                   double timestamp);
const HeadingReading& GetHeading();

// Game controllers to the input manager; nothing happens before it exists.
void SetJoystickAxis(int joystick, int axis, float value);
void ReportKeyState(int keyCode, bool pressed);
int KeyCodeFromName(const char* name);
