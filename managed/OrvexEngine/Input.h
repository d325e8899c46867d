/*
 * Defines the script-side input types and, for each call into the core, the native function type
 * that the binding slots use. Static Input members answer for touches, keys, mouse and text, while
 * its three service getters hand out objects whose methods go to the core as well. Touch and
 * LocationInfo cross that boundary by value, so their sizes are checked at compile time.
 */
#pragma once

// Input for scripts: touches, keys and buttons by code or name, the named
// axes, the mouse the touch screen stands in for, the accelerometer, typed
// text and the input-method composition, and the gyroscope, compass and
// location services. Nothing here keeps input state: every member reads what
// the core stored for the current frame.

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Math/Vector.h"

#include <cstddef>

namespace OrvexEngine
{
// The numbers matter: Touch stores its phase as an int32_t and get_phase casts it to this enum
// without a check.
enum class TouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
};

// LocationService::get_status casts the core's int32_t straight to these values, so they must keep
// the core's numbering.
enum class LocationServiceStatus : int32_t
{
    Stopped = 0,
    Initializing = 1,
    Running = 2,
    Failed = 3,
};

// One touch of this frame, as the core's touch store published it.
struct Touch
{
    ZEMBLA_VALUE_TYPE(Touch)

    int32_t m_FingerId;
    // Each Vector2 takes 8 bytes, so after the 4-byte finger id the three vectors start at offsets
    // 4, 12 and 20.
    Vector2 m_Position;
    Vector2 m_RawPosition;
    Vector2 m_PositionDelta;
    float m_TimeDelta;
    int32_t m_TapCount;
    int32_t m_Phase;
    int32_t m_Type;
    float m_Pressure;
    float m_maximumPossiblePressure;
    float m_Radius;
    float m_RadiusVariance;
    float m_AltitudeAngle;
    float m_AzimuthAngle;

    int32_t get_fingerId() const { return m_FingerId; }
    Vector2 get_position() const { return m_Position; }
    Vector2 get_deltaPosition() const { return m_PositionDelta; }
    float get_deltaTime() const { return m_TimeDelta; }
    TouchPhase get_phase() const { return static_cast<TouchPhase>(m_Phase); }
    int32_t get_type() const { return m_Type; }
};
// The finger id (4), three vectors (24) and ten 4-byte fields (40) add up to 68. Adding, removing
// or widening a field breaks the build here instead of misreading the core's data at run time.
static_assert(sizeof(Touch) == 68, "the managed Touch value is 68 bytes");
// Size alone would not notice two 4-byte fields swapped, so two offsets are pinned as well: 4 + 3
// * 8 = 28 for the time delta, then 8 more bytes to the phase at 36.
static_assert(offsetof(Touch, m_TimeDelta) == 28 && offsetof(Touch, m_Phase) == 36, "managed Touch layout");

// One location fix.
struct LocationInfo
{
    ZEMBLA_VALUE_TYPE(LocationInfo)

    double m_Timestamp; // seconds since 1970
    float m_Latitude;
    float m_Longitude;
    float m_Altitude;
    float m_HorizontalAccuracy;
    float m_VerticalAccuracy;

    float get_latitude() const { return m_Latitude; }
    float get_longitude() const { return m_Longitude; }
    float get_altitude() const { return m_Altitude; }
};
// The double takes 8 bytes and the five floats 20, which makes 28; the double's 8-byte alignment
// pads the struct to 32.
static_assert(sizeof(LocationInfo) == 32, "the managed LocationInfo value is 32 bytes");

// Each line ties a binding name to its native function type. Boolean results are declared as bool
// but Boolean arguments as int32_t, so the setters convert them to 1 or 0. Managed by-reference
// vectors appear as pointers.
ORVEX_NATIVE_BINDING(Input_GetKeyInt, bool (*)(int32_t));
ORVEX_NATIVE_BINDING(Input_GetKeyDownInt, bool (*)(int32_t));
ORVEX_NATIVE_BINDING(Input_GetKeyString, bool (*)(zembla::String*));
ORVEX_NATIVE_BINDING(Input_GetKeyUpString, bool (*)(zembla::String*));
ORVEX_NATIVE_BINDING(Input_GetAxis, float (*)(zembla::String*));
ORVEX_NATIVE_BINDING(Input_GetAxisRaw, float (*)(zembla::String*));
ORVEX_NATIVE_BINDING(Input_GetButtonDown, bool (*)(zembla::String*));
ORVEX_NATIVE_BINDING(Input_GetMouseButton, bool (*)(int32_t));
ORVEX_NATIVE_BINDING(Input_GetMouseButtonDown, bool (*)(int32_t));
ORVEX_NATIVE_BINDING(Input_GetMouseButtonUp, bool (*)(int32_t));
ORVEX_NATIVE_BINDING(Input_INTERNAL_get_mousePosition, void (*)(Vector3*));
ORVEX_NATIVE_BINDING(Input_INTERNAL_get_mouseScrollDelta, void (*)(Vector2*));
ORVEX_NATIVE_BINDING(Input_get_mousePresent, bool (*)());
ORVEX_NATIVE_BINDING(Input_set_simulateMouseWithTouches, void (*)(int32_t));
ORVEX_NATIVE_BINDING(Input_get_inputString, zembla::String* (*)());
ORVEX_NATIVE_BINDING(Input_INTERNAL_get_acceleration, void (*)(Vector3*));
ORVEX_NATIVE_BINDING(Input_GetTouch, Touch (*)(int32_t));
ORVEX_NATIVE_BINDING(Input_get_touchCount, int32_t (*)());
ORVEX_NATIVE_BINDING(Input_get_multiTouchEnabled, bool (*)());
ORVEX_NATIVE_BINDING(Input_set_imeCompositionMode, void (*)(int32_t));
ORVEX_NATIVE_BINDING(Input_get_compositionString, zembla::String* (*)());
ORVEX_NATIVE_BINDING(Input_INTERNAL_set_compositionCursorPos, void (*)(Vector2*));
ORVEX_NATIVE_BINDING(Input_mainGyroIndex_Internal, int32_t (*)());
ORVEX_NATIVE_BINDING(Gyroscope_INTERNAL_CALL_rotationRateUnbiased_Internal, void (*)(int32_t, Vector3*));
ORVEX_NATIVE_BINDING(Gyroscope_INTERNAL_CALL_gravity_Internal, void (*)(int32_t, Vector3*));
ORVEX_NATIVE_BINDING(Gyroscope_setEnabled_Internal, void (*)(int32_t, int32_t));
ORVEX_NATIVE_BINDING(Compass_get_magneticHeading, float (*)());
ORVEX_NATIVE_BINDING(Compass_get_trueHeading, float (*)());
ORVEX_NATIVE_BINDING(Compass_set_enabled, void (*)(int32_t));
ORVEX_NATIVE_BINDING(LocationService_get_isEnabledByUser, bool (*)());
ORVEX_NATIVE_BINDING(LocationService_get_status, int32_t (*)());
ORVEX_NATIVE_BINDING(LocationService_get_lastData, LocationInfo (*)());
ORVEX_NATIVE_BINDING(LocationService_Start, void (*)(float, float));
ORVEX_NATIVE_BINDING(LocationService_Stop, void (*)());

// The device's gyroscope and device motion.
class Gyroscope final : public zembla::Object
{
    ZEMBLA_CLASS(Gyroscope, zembla::Object)
public:
    // Receives the index given to zembla::New in Input::get_gyroscope; the instance members below
    // pass it to the static calls.
    void Ctor(int32_t index) { m_GyroIndex = index; }

    // The static forms take the index explicitly and need no Gyroscope object.
    static Vector3 rotationRateUnbiased_Internal(int32_t index);
    static Vector3 gravity_Internal(int32_t index);
    static void setEnabled_Internal(int32_t index, bool enabled);
    static void INTERNAL_CALL_rotationRateUnbiased_Internal(int32_t index, Vector3& value);
    static void INTERNAL_CALL_gravity_Internal(int32_t index, Vector3& value);

    Vector3 get_rotationRateUnbiased() { return rotationRateUnbiased_Internal(m_GyroIndex); }
    Vector3 get_gravity() { return gravity_Internal(m_GyroIndex); }
    void set_enabled(bool enabled) { setEnabled_Internal(m_GyroIndex, enabled); }
    int32_t GetIndex() const { return m_GyroIndex; }

    int32_t m_GyroIndex;
};

// Has no fields, and its bindings take no instance argument, so the object is only a handle for
// calls to the core.
class Compass final : public zembla::Object
{
    ZEMBLA_CLASS(Compass, zembla::Object)
public:
    float get_magneticHeading();
    float get_trueHeading();
    void set_enabled(bool enabled);
};

// Start and Stop act on state held by the core, not by this object: none of the bindings receives
// an instance.
class LocationService final : public zembla::Object
{
    ZEMBLA_CLASS(LocationService, zembla::Object)
public:
    bool get_isEnabledByUser();
    LocationServiceStatus get_status();
    // Prints a console line when the service is not running, and still
    // returns the stored fix (zeros before the first).
    LocationInfo get_lastData();
    void Start(float desiredAccuracyInMeters, float updateDistanceInMeters);
    // Desired accuracy and update distance of 10 metres each.
    void Start();
    void Stop();
};

class Input final : public zembla::Object
{
    ZEMBLA_CLASS(Input, zembla::Object)
public:
    // Sets the valid range for GetTouch: a count of 2 allows indices 0 and 1.
    static int32_t get_touchCount();
    // ArgumentException "Index out of bounds." outside 0 to touchCount - 1.
    // Inline: scripts read every touch of every frame.
    static Touch GetTouch(int32_t index)
    {
        // A static local of an inline member function is one object for the whole program, so the
        // source files that include this header share the slot.
        static constinit zembla::BindingSlot<Input_GetTouch::Function> s_Binding{
            "OrvexEngine.Input::GetTouch(System.Int32)"};
        return s_Binding(index);
    }
    // Allocates an array per call; GetTouch with an index avoids that.
    static zembla::Ref<zembla::Array<Touch>> get_touches();
    // A constant answer; the core is not asked.
    static bool get_touchInputSupported() { return true; }
    static bool get_multiTouchEnabled();

    static bool GetKeyInt(int32_t key);
    static bool GetKeyDownInt(int32_t key);
    static bool GetKeyString(zembla::Ref<zembla::String> name);
    static bool GetKeyUpString(zembla::Ref<zembla::String> name);
    // The overloads choose by argument type: an integer code goes to GetKeyInt, a string to
    // GetKeyString. Both return the core's answer unchanged.
    static bool GetKey(int32_t key) { return GetKeyInt(key); }
    static bool GetKeyDown(int32_t key) { return GetKeyDownInt(key); }
    static bool GetKey(zembla::Ref<zembla::String> name) { return GetKeyString(name); }
    static bool GetKeyUp(zembla::Ref<zembla::String> name) { return GetKeyUpString(name); }
    static float GetAxis(zembla::Ref<zembla::String> name);
    static float GetAxisRaw(zembla::Ref<zembla::String> name);
    static bool GetButtonDown(zembla::Ref<zembla::String> name);
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);
    static Vector3 get_mousePosition();
    static Vector2 get_mouseScrollDelta();
    static bool get_mousePresent();
    static void set_simulateMouseWithTouches(bool simulate);
    static zembla::Ref<zembla::String> get_inputString();
    static Vector3 get_acceleration();
    static void set_imeCompositionMode(int32_t mode);
    static zembla::Ref<zembla::String> get_compositionString();
    static void set_compositionCursorPos(Vector2 position);
    static int32_t mainGyroIndex_Internal();

    // Created on first use and kept for the program's life.
    static zembla::Ref<Gyroscope> get_gyroscope();
    static zembla::Ref<LocationService> get_locationService();
    static zembla::Ref<Compass> get_compass();

    // Code that reads these directly instead of calling the getters can see null, since the
    // getters are what create the objects.
    static zembla::Ref<Gyroscope> s_MainGyro;
    static zembla::Ref<LocationService> s_LocationServiceInstance;
    static zembla::Ref<Compass> s_CompassInstance;
};
} // namespace OrvexEngine
