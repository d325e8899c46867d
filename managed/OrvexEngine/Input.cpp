/*
 * Forwards script reads of keys, touches, pointer, text, motion sensors and location to the engine
 * core, and registers the managed types involved. A method that calls the core owns a static slot
 * holding its binding's signature; results come back directly or through a pointer to a local.
 * Input hands out shared Gyroscope, Compass and LocationService objects, which it creates when
 * first asked. The description functions at the end give the runtime the name, flags and fields of
 * each type.
 */
#include "managed/OrvexEngine/Input.h"

#include "Platform/Zembla/BindingSlot.h"

// Declares a function-local static named s_Binding, so it can be used once per scope. The slot's
// function type comes from the ORVEX_NATIVE_BINDING name and the string gives the managed
// signature; the macro does not compare the two, so change them together. Being constinit, the
// slot needs no guard on first entry.
#define ORVEX_INPUT_SLOT(Binding, Signature)                                                                 \
    static constinit zembla::BindingSlot<Binding::Function> s_Binding                                        \
    {                                                                                                        \
        Signature                                                                                            \
    }

namespace OrvexEngine
{
// All three start null and are filled by get_gyroscope, get_locationService and get_compass below;
// none of the functions here clears them again.
zembla::Ref<Gyroscope> Input::s_MainGyro;
zembla::Ref<LocationService> Input::s_LocationServiceInstance;
zembla::Ref<Compass> Input::s_CompassInstance;

// ---- Gyroscope ----------------------------------------------------------------

void Gyroscope::INTERNAL_CALL_rotationRateUnbiased_Internal(int32_t index, Vector3& value)
{
    // The managed by-reference argument, Vector3& in the signature, is a plain pointer in the
    // native function type, hence the address taken in the call.
    ORVEX_INPUT_SLOT(
        Gyroscope_INTERNAL_CALL_rotationRateUnbiased_Internal,
        "OrvexEngine.Gyroscope::INTERNAL_CALL_rotationRateUnbiased_Internal(System.Int32,OrvexEngine.Vector3&)");
    s_Binding(index, &value);
}

void Gyroscope::INTERNAL_CALL_gravity_Internal(int32_t index, Vector3& value)
{
    ORVEX_INPUT_SLOT(
        Gyroscope_INTERNAL_CALL_gravity_Internal,
        "OrvexEngine.Gyroscope::INTERNAL_CALL_gravity_Internal(System.Int32,OrvexEngine.Vector3&)");
    s_Binding(index, &value);
}

Vector3 Gyroscope::rotationRateUnbiased_Internal(int32_t index)
{
    // Set to zero first, so the result is (0, 0, 0) if the core leaves it unwritten.
    Vector3 value(0.0f, 0.0f, 0.0f);
    INTERNAL_CALL_rotationRateUnbiased_Internal(index, value);
    return value;
}

Vector3 Gyroscope::gravity_Internal(int32_t index)
{
    Vector3 value(0.0f, 0.0f, 0.0f);
    INTERNAL_CALL_gravity_Internal(index, value);
    return value;
}

void Gyroscope::setEnabled_Internal(int32_t index, bool enabled)
{
    ORVEX_INPUT_SLOT(Gyroscope_setEnabled_Internal,
                     "OrvexEngine.Gyroscope::setEnabled_Internal(System.Int32,System.Boolean)");
    // The binding takes the managed Boolean as int32_t, so the flag is sent as exactly 1 or 0.
    s_Binding(index, enabled ? 1 : 0);
}

// ---- Compass ------------------------------------------------------------------

float Compass::get_magneticHeading()
{
    ORVEX_INPUT_SLOT(Compass_get_magneticHeading, "OrvexEngine.Compass::get_magneticHeading()");
    return s_Binding();
}

float Compass::get_trueHeading()
{
    ORVEX_INPUT_SLOT(Compass_get_trueHeading, "OrvexEngine.Compass::get_trueHeading()");
    return s_Binding();
}

void Compass::set_enabled(bool enabled)
{
    ORVEX_INPUT_SLOT(Compass_set_enabled, "OrvexEngine.Compass::set_enabled(System.Boolean)");
    s_Binding(enabled ? 1 : 0);
}

// ---- LocationService ----------------------------------------------------------

bool LocationService::get_isEnabledByUser()
{
    ORVEX_INPUT_SLOT(LocationService_get_isEnabledByUser,
                     "OrvexEngine.LocationService::get_isEnabledByUser()");
    return s_Binding();
}

LocationServiceStatus LocationService::get_status()
{
    ORVEX_INPUT_SLOT(LocationService_get_status, "OrvexEngine.LocationService::get_status()");
    // The core returns a plain int32_t. The cast checks no range, so a value outside 0 to 3 would
    // pass through as an unnamed status.
    return static_cast<LocationServiceStatus>(s_Binding());
}

LocationInfo LocationService::get_lastData()
{
    ORVEX_INPUT_SLOT(LocationService_get_lastData, "OrvexEngine.LocationService::get_lastData()");
    // The 32-byte struct comes back by value, so its layout in Input.h must agree with the core's.
    return s_Binding();
}

void LocationService::Start(float desiredAccuracyInMeters, float updateDistanceInMeters)
{
    ORVEX_INPUT_SLOT(LocationService_Start,
                     "OrvexEngine.LocationService::Start(System.Single,System.Single)");
    s_Binding(desiredAccuracyInMeters, updateDistanceInMeters);
}

void LocationService::Start()
{
    Start(10.0f, 10.0f);
}

void LocationService::Stop()
{
    ORVEX_INPUT_SLOT(LocationService_Stop, "OrvexEngine.LocationService::Stop()");
    s_Binding();
}

// ---- Input --------------------------------------------------------------------

int32_t Input::get_touchCount()
{
    ORVEX_INPUT_SLOT(Input_get_touchCount, "OrvexEngine.Input::get_touchCount()");
    return s_Binding();
}

// Builds a new array on each call by copying the touches one at a time through GetTouch. With a
// count of 3 it copies indices 0, 1 and 2; with 0 the loop does not run and the array has no
// elements. Changing the array afterwards has no effect on the core's touches.
zembla::Ref<zembla::Array<Touch>> Input::get_touches()
{
    // Read once, so that the array length and the loop bound agree and the writes through Data()
    // stay inside the array.
    const int32_t count = get_touchCount();
    zembla::Ref<zembla::Array<Touch>> touches = zembla::Array<Touch>::New(count);
    for (int32_t i = 0; i < count; ++i)
        touches->Data()[i] = GetTouch(i);
    return touches;
}

bool Input::get_multiTouchEnabled()
{
    ORVEX_INPUT_SLOT(Input_get_multiTouchEnabled, "OrvexEngine.Input::get_multiTouchEnabled()");
    return s_Binding();
}

bool Input::GetKeyInt(int32_t key)
{
    ORVEX_INPUT_SLOT(Input_GetKeyInt, "OrvexEngine.Input::GetKeyInt(System.Int32)");
    return s_Binding(key);
}

bool Input::GetKeyDownInt(int32_t key)
{
    ORVEX_INPUT_SLOT(Input_GetKeyDownInt, "OrvexEngine.Input::GetKeyDownInt(System.Int32)");
    return s_Binding(key);
}

bool Input::GetKeyString(zembla::Ref<zembla::String> name)
{
    ORVEX_INPUT_SLOT(Input_GetKeyString, "OrvexEngine.Input::GetKeyString(System.String)");
    // The binding wants the raw string pointer. A null reference is passed on as it is, leaving
    // its handling to the core.
    return s_Binding(name.Get());
}

bool Input::GetKeyUpString(zembla::Ref<zembla::String> name)
{
    ORVEX_INPUT_SLOT(Input_GetKeyUpString, "OrvexEngine.Input::GetKeyUpString(System.String)");
    return s_Binding(name.Get());
}

float Input::GetAxis(zembla::Ref<zembla::String> name)
{
    ORVEX_INPUT_SLOT(Input_GetAxis, "OrvexEngine.Input::GetAxis(System.String)");
    return s_Binding(name.Get());
}

float Input::GetAxisRaw(zembla::Ref<zembla::String> name)
{
    ORVEX_INPUT_SLOT(Input_GetAxisRaw, "OrvexEngine.Input::GetAxisRaw(System.String)");
    return s_Binding(name.Get());
}

bool Input::GetButtonDown(zembla::Ref<zembla::String> name)
{
    ORVEX_INPUT_SLOT(Input_GetButtonDown, "OrvexEngine.Input::GetButtonDown(System.String)");
    return s_Binding(name.Get());
}

bool Input::GetMouseButton(int32_t button)
{
    ORVEX_INPUT_SLOT(Input_GetMouseButton, "OrvexEngine.Input::GetMouseButton(System.Int32)");
    return s_Binding(button);
}

bool Input::GetMouseButtonDown(int32_t button)
{
    ORVEX_INPUT_SLOT(Input_GetMouseButtonDown, "OrvexEngine.Input::GetMouseButtonDown(System.Int32)");
    return s_Binding(button);
}

bool Input::GetMouseButtonUp(int32_t button)
{
    ORVEX_INPUT_SLOT(Input_GetMouseButtonUp, "OrvexEngine.Input::GetMouseButtonUp(System.Int32)");
    return s_Binding(button);
}

Vector3 Input::get_mousePosition()
{
    // The signature names the INTERNAL_ form of the getter, which returns nothing and fills a
    // by-reference vector; the public method keeps the value-returning shape.
    ORVEX_INPUT_SLOT(Input_INTERNAL_get_mousePosition,
                     "OrvexEngine.Input::INTERNAL_get_mousePosition(OrvexEngine.Vector3&)");
    Vector3 value(0.0f, 0.0f, 0.0f);
    s_Binding(&value);
    return value;
}

Vector2 Input::get_mouseScrollDelta()
{
    ORVEX_INPUT_SLOT(Input_INTERNAL_get_mouseScrollDelta,
                     "OrvexEngine.Input::INTERNAL_get_mouseScrollDelta(OrvexEngine.Vector2&)");
    Vector2 value(0.0f, 0.0f);
    s_Binding(&value);
    return value;
}

bool Input::get_mousePresent()
{
    ORVEX_INPUT_SLOT(Input_get_mousePresent, "OrvexEngine.Input::get_mousePresent()");
    return s_Binding();
}

void Input::set_simulateMouseWithTouches(bool simulate)
{
    ORVEX_INPUT_SLOT(Input_set_simulateMouseWithTouches,
                     "OrvexEngine.Input::set_simulateMouseWithTouches(System.Boolean)");
    s_Binding(simulate ? 1 : 0);
}

zembla::Ref<zembla::String> Input::get_inputString()
{
    ORVEX_INPUT_SLOT(Input_get_inputString, "OrvexEngine.Input::get_inputString()");
    // The binding returns a bare String pointer; wrapping it in a Ref gives callers the same
    // reference type that the string parameters use.
    return zembla::Ref<zembla::String>(s_Binding());
}

Vector3 Input::get_acceleration()
{
    ORVEX_INPUT_SLOT(Input_INTERNAL_get_acceleration,
                     "OrvexEngine.Input::INTERNAL_get_acceleration(OrvexEngine.Vector3&)");
    Vector3 value(0.0f, 0.0f, 0.0f);
    s_Binding(&value);
    return value;
}

void Input::set_imeCompositionMode(int32_t mode)
{
    // The signature names the managed enum IMECompositionMode, while the C++ side passes its value
    // as int32_t without a range check.
    ORVEX_INPUT_SLOT(Input_set_imeCompositionMode,
                     "OrvexEngine.Input::set_imeCompositionMode(OrvexEngine.IMECompositionMode)");
    s_Binding(mode);
}

zembla::Ref<zembla::String> Input::get_compositionString()
{
    ORVEX_INPUT_SLOT(Input_get_compositionString, "OrvexEngine.Input::get_compositionString()");
    return zembla::Ref<zembla::String>(s_Binding());
}

void Input::set_compositionCursorPos(Vector2 position)
{
    ORVEX_INPUT_SLOT(Input_INTERNAL_set_compositionCursorPos,
                     "OrvexEngine.Input::INTERNAL_set_compositionCursorPos(OrvexEngine.Vector2&)");
    // The address is that of the by-value parameter, so it is valid only until this method
    // returns.
    s_Binding(&position);
}

int32_t Input::mainGyroIndex_Internal()
{
    ORVEX_INPUT_SLOT(Input_mainGyroIndex_Internal, "OrvexEngine.Input::mainGyroIndex_Internal()");
    return s_Binding();
}

// Creates the shared object on the first call and returns that same object afterwards. The core's
// index is asked for only at creation and then kept in the Gyroscope, so later calls here do not
// use the binding.
zembla::Ref<Gyroscope> Input::get_gyroscope()
{
    if (s_MainGyro.IsNull())
        s_MainGyro = zembla::New<Gyroscope>(mainGyroIndex_Internal());
    return s_MainGyro;
}

// Same create-once pattern as get_gyroscope, but without an index: LocationService has no fields
// and its methods call the core directly.
zembla::Ref<LocationService> Input::get_locationService()
{
    if (s_LocationServiceInstance.IsNull())
        s_LocationServiceInstance = zembla::New<LocationService>();
    return s_LocationServiceInstance;
}

zembla::Ref<Compass> Input::get_compass()
{
    if (s_CompassInstance.IsNull())
        s_CompassInstance = zembla::New<Compass>();
    return s_CompassInstance;
}

// ---- Metadata -----------------------------------------------------------------

void ZemblaDescribe(zembla::ClassBuilder<Touch>& c)
{
    c.Name("OrvexEngine", "Touch").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, Touch, m_FingerId, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Touch, m_Position, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Touch, m_RawPosition, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Touch, m_PositionDelta, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Touch, m_TimeDelta, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Touch, m_TapCount, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Touch, m_Phase, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Touch, m_Type, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Touch, m_Pressure, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Touch, m_maximumPossiblePressure, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Touch, m_Radius, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Touch, m_RadiusVariance, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Touch, m_AltitudeAngle, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Touch, m_AzimuthAngle, zembla::kFieldAttrPrivate);
}

void ZemblaDescribe(zembla::ClassBuilder<LocationInfo>& c)
{
    c.Name("OrvexEngine", "LocationInfo").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, LocationInfo, m_Timestamp, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, LocationInfo, m_Latitude, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, LocationInfo, m_Longitude, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, LocationInfo, m_Altitude, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, LocationInfo, m_HorizontalAccuracy, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, LocationInfo, m_VerticalAccuracy, zembla::kFieldAttrPrivate);
}

void ZemblaDescribe(zembla::ClassBuilder<Gyroscope>& c)
{
    c.Name("OrvexEngine", "Gyroscope")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // Compass and LocationService have no matching line, since the gyroscope index is the one
    // piece of instance data among the three services.
    ZEMBLA_FIELD(c, Gyroscope, m_GyroIndex, zembla::kFieldAttrPrivate);
}

void ZemblaDescribe(zembla::ClassBuilder<Compass>& c)
{
    c.Name("OrvexEngine", "Compass")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}

void ZemblaDescribe(zembla::ClassBuilder<LocationService>& c)
{
    c.Name("OrvexEngine", "LocationService")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}

void ZemblaDescribe(zembla::ClassBuilder<Input>& c)
{
    c.Name("OrvexEngine", "Input")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // Declared so that the collector keeps the shared instances.
    c.StaticField("m_MainGyro", &Input::s_MainGyro, zembla::kFieldAttrPrivate);
    // The registered names begin with m_ while the C++ members begin with s_; the string and the
    // pointer are separate, so renaming one leaves the other unchanged.
    c.StaticField("m_LocationServiceInstance", &Input::s_LocationServiceInstance, zembla::kFieldAttrPrivate);
    c.StaticField("m_CompassInstance", &Input::s_CompassInstance, zembla::kFieldAttrPrivate);
}

// Each type registered here has a ZemblaDescribe overload above, which supplies its name, image
// and flags.
ZEMBLA_REGISTER(Touch);
ZEMBLA_REGISTER(LocationInfo);
ZEMBLA_REGISTER(Gyroscope);
ZEMBLA_REGISTER(Compass);
ZEMBLA_REGISTER(LocationService);
ZEMBLA_REGISTER(Input);
} // namespace OrvexEngine
