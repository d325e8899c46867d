/*
 * Holds the most recent sensor reports and hands them out on request. A report overwrites the one
 * before it, except for accelerations, which are also collected in a list stamped with the input
 * frame from GetInputFrame. Once that counter moves on, the list counts as empty, and the next
 * report starts it again. The acceleration data is shared between threads under one mutex, while
 * the other readings are stored without a lock. Controller axes and keys are not kept here but
 * passed straight to the input manager.
 */
#include "Runtime/iOS/Input/SensorInput.h"

#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/iOS/Input/TouchInput.h"

#include <mutex>

namespace
{
struct AccelerationState
{
    std::mutex mutex;
    AccelerationEvent events[kMaxAccelerationEvents];
    int count = 0;
    uint32_t frame = 0;
    // Negative while there is no earlier report to measure from; the next event then gets a delta
    // of 0.
    double lastTimestamp = -1.0;
};
AccelerationState s_Acceleration;
// Plain stores: read on the main thread, written by the motion queue.
float s_LastAcceleration[3] = {};

float s_RotationRate[3] = {};
float s_RotationRateUnbiased[3] = {};
float s_UserAcceleration[3] = {};
float s_Gravity[3] = {};
// The identity rotation until the first report, in the order x, y, z, w.
float s_Attitude[4] = {0.0f, 0.0f, 0.0f, 1.0f};

LocationReading s_Location = {};
HeadingReading s_Heading = {};

void Store(float* target, float x, float y, float z)
{
    target[0] = x, target[1] = y, target[2] = z;
}

void Load(const float* source, float out[3])
{
    out[0] = source[0], out[1] = source[1], out[2] = source[2];
}
} // namespace

void ReportAcceleration(float x, float y, float z, double timestamp)
{
    std::lock_guard<std::mutex> lock(s_Acceleration.mutex);
    const uint32_t frame = GetInputFrame();
    // Only the count restarts. The last timestamp stays, so the first event of a frame is measured
    // from the last report of an earlier one: 10.00 in one frame and 10.02 in the next give a
    // delta of 0.02.
    if (s_Acceleration.frame != frame)
        s_Acceleration.count = 0;
    // A full list keeps its oldest events and drops the new one. The latest value and the
    // timestamp below still advance.
    if (s_Acceleration.count < kMaxAccelerationEvents)
    {
        const float delta = s_Acceleration.lastTimestamp > 0.0
                                ? static_cast<float>(timestamp - s_Acceleration.lastTimestamp)
                                : 0.0f;
        s_Acceleration.events[s_Acceleration.count++] = AccelerationEvent{x, y, z, delta};
    }
    Store(s_LastAcceleration, x, y, z);
    s_Acceleration.lastTimestamp = timestamp;
    s_Acceleration.frame = frame;
}

void ClearAccelerationEvents()
{
    std::lock_guard<std::mutex> lock(s_Acceleration.mutex);
    s_Acceleration.count = 0;
    // The next delta becomes 0 instead of spanning the pause. The latest acceleration value is
    // kept.
    s_Acceleration.lastTimestamp = -1.0;
}

int GetAccelerationEventCount()
{
    std::lock_guard<std::mutex> lock(s_Acceleration.mutex);
    return s_Acceleration.frame == GetInputFrame() ? s_Acceleration.count : 0;
}

bool GetAccelerationEvent(int index, AccelerationEvent* outEvent)
{
    std::lock_guard<std::mutex> lock(s_Acceleration.mutex);
    // Checked again under this lock, because a report may have restarted the list since the caller
    // asked for the count. On false, outEvent is not written.
    const int count = s_Acceleration.frame == GetInputFrame() ? s_Acceleration.count : 0;
    if (index < 0 || index >= count || outEvent == nullptr)
        return false;
    *outEvent = s_Acceleration.events[index];
    return true;
}

void GetAcceleration(float out[3])
{
    // Taken so that the three components come from the same report.
    std::lock_guard<std::mutex> lock(s_Acceleration.mutex);
    Load(s_LastAcceleration, out);
}

void ReportRotationRate(float x, float y, float z)
{
    Store(s_RotationRate, x, y, z);
}
void ReportRotationRateUnbiased(float x, float y, float z)
{
    Store(s_RotationRateUnbiased, x, y, z);
}
void ReportUserAcceleration(float x, float y, float z)
{
    Store(s_UserAcceleration, x, y, z);
}
void ReportGravity(float x, float y, float z)
{
    Store(s_Gravity, x, y, z);
}
void ReportAttitude(float x, float y, float z, float w)
{
    s_Attitude[0] = x, s_Attitude[1] = y, s_Attitude[2] = z, s_Attitude[3] = w;
}
void GetGyroRotationRate(float out[3])
{
    Load(s_RotationRate, out);
}
void GetRotationRateUnbiased(float out[3])
{
    Load(s_RotationRateUnbiased, out);
}
void GetGyroUserAcceleration(float out[3])
{
    Load(s_UserAcceleration, out);
}
void GetGravity(float out[3])
{
    Load(s_Gravity, out);
}
void GetGyroAttitude(float out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = s_Attitude[i];
}

void ReportLocation(double timestamp, float latitude, float longitude, float altitude,
                    float horizontalAccuracy, float verticalAccuracy)
{
    // Replaces the whole record; the last 0.0f fills the reserved field.
    s_Location =
        LocationReading{timestamp, latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy, 0.0f};
}

LocationReading GetLastLocation()
{
    return s_Location;
}

void ReportHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ,
                   double timestamp)
{
    s_Heading.magneticHeading = magneticHeading;
    s_Heading.trueHeading = trueHeading;
    s_Heading.rawX = rawX, s_Heading.rawY = rawY, s_Heading.rawZ = rawZ;
    s_Heading.timestamp = timestamp;
}

// The reference is to the live record, so a later report changes what the caller sees;
// GetLastLocation returns a copy.
const HeadingReading& GetHeading()
{
    return s_Heading;
}

void SetJoystickAxis(int joystick, int axis, float value)
{
    // A value that arrives before the manager exists is dropped, not kept for later.
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickAxisValue(joystick, axis, value);
}

void ReportKeyState(int keyCode, bool pressed)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(keyCode, pressed);
}

int KeyCodeFromName(const char* name)
{
    return StringToKey(name);
}
