// Native side of the Input, Gyroscope, Compass and LocationService bindings
// of the scripting API: the input manager's keys, buttons, axes, mouse and
// text; the touches and sensor values of the iOS input store; the sensor and
// location services of the shell. The argument checks are the only
// exceptions raised here.

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/iOS/Input/SensorInput.h"
#include "Runtime/iOS/Input/SensorServices.h"
#include "Runtime/iOS/Input/TouchInput.h"
#include "Runtime/iOS/Shell/CoreEntries.h"
#include "managed/OrvexEngine/Input.h"

#include <cstddef>
#include <cstring>

namespace OrvexEngine
{
namespace
{
// Valid script buttons are 0 to 6.
constexpr int kMouseButtonCount = 7;

// The manager can be null. Each caller tests the result and then answers false, zero or an empty
// string, or drops the value it was asked to set.
InputManager* Manager()
{
    return GetInputManagerPtr();
}

// Code 0 is no key; anything else outside the table is a script error.
bool CheckKeyCode(int32_t key)
{
    if (key == 0)
        return false;
    // Zero has already returned, so the first test catches negative codes. The upper bound is
    // exclusive: kKeyCodeCount - 1 is the last code accepted.
    if (key < 1 || key >= kKeyCodeCount)
        RaiseArgumentException("Invalid KeyCode enum.");
    return true;
}

int KeyFromName(zembla::String* name)
{
    // Held in a local because the characters are needed twice, for the lookup and for the message.
    const EngineString text = ScriptingStringToCpp(name);
    const int key = StringToKey(text.c_str());
    // Zero is the lookup's answer for an unknown name. Here it raises, whereas a numeric code of 0
    // is quietly "not pressed" in CheckKeyCode.
    if (key == 0)
        RaiseArgumentException("Input Key named: %s is unknown", text.c_str());
    return key;
}

int MouseButtonKey(int32_t button)
{
    // The unsigned comparison covers both ends at once: -1 becomes 4294967295, which is not below
    // 7, so it raises just as 7 does.
    if (static_cast<uint32_t>(button) >= static_cast<uint32_t>(kMouseButtonCount))
        RaiseArgumentException("Invalid mouse button index.");
    // Mouse buttons occupy consecutive key codes, so button 2 is kMouseButtonKeyCode + 2. This
    // lets the three mouse queries below use the same key state calls as the keyboard.
    return kMouseButtonKeyCode + button;
}

bool Input_CUSTOM_GetKeyInt(int32_t key)
{
    // The code is checked before the manager is fetched, so an invalid code raises even when there
    // is no manager.
    if (!CheckKeyCode(key))
        return false;
    const InputManager* input = Manager();
    return input != nullptr && input->GetKey(key);
}

bool Input_CUSTOM_GetKeyDownInt(int32_t key)
{
    if (!CheckKeyCode(key))
        return false;
    const InputManager* input = Manager();
    return input != nullptr && input->GetKeyDown(key);
}

bool Input_CUSTOM_GetKeyString(zembla::String* name)
{
    // Resolving the name comes first, so a misspelt key raises whether or not a manager exists.
    const int key = KeyFromName(name);
    const InputManager* input = Manager();
    return input != nullptr && input->GetKey(key);
}

bool Input_CUSTOM_GetKeyUpString(zembla::String* name)
{
    const int key = KeyFromName(name);
    const InputManager* input = Manager();
    return input != nullptr && input->GetKeyUp(key);
}

float Input_CUSTOM_GetAxis(zembla::String* name)
{
    const InputManager* input = Manager();
    // Unlike key names, axis names are not checked here; the manager decides what an unknown one
    // yields. Without a manager every axis reads 0.
    return input != nullptr ? input->GetAxis(ScriptingStringToCpp(name).c_str()) : 0.0f;
}

float Input_CUSTOM_GetAxisRaw(zembla::String* name)
{
    const InputManager* input = Manager();
    return input != nullptr ? input->GetAxisRaw(ScriptingStringToCpp(name).c_str()) : 0.0f;
}

bool Input_CUSTOM_GetButtonDown(zembla::String* name)
{
    const InputManager* input = Manager();
    // The button name is passed on unchecked, as with the axes, and does not go through the key
    // name lookup.
    return input != nullptr && input->GetButtonDown(ScriptingStringToCpp(name).c_str());
}

bool Input_CUSTOM_GetMouseButton(int32_t button)
{
    // An index outside 0 to 6 raises before any state is read.
    const int key = MouseButtonKey(button);
    const InputManager* input = Manager();
    return input != nullptr && input->GetKey(key);
}

bool Input_CUSTOM_GetMouseButtonDown(int32_t button)
{
    const int key = MouseButtonKey(button);
    const InputManager* input = Manager();
    return input != nullptr && input->GetKeyDown(key);
}

bool Input_CUSTOM_GetMouseButtonUp(int32_t button)
{
    const int key = MouseButtonKey(button);
    const InputManager* input = Manager();
    return input != nullptr && input->GetKeyUp(key);
}

// The result is written through the pointer, which must not be null. Screen positions have two
// components, so z is always 0, and without a manager the position is the origin.
void Input_CUSTOM_INTERNAL_get_mousePosition(Vector3* value)
{
    const InputManager* input = Manager();
    const Vector2f position = input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
    *value = Vector3(position.x, position.y, 0.0f);
}

void Input_CUSTOM_INTERNAL_get_mouseScrollDelta(Vector2* value)
{
    const InputManager* input = Manager();
    const Vector2f delta = input != nullptr ? input->GetScrollDelta() : Vector2f(0.0f, 0.0f);
    *value = Vector2(delta.x, delta.y);
}

bool Input_CUSTOM_get_mousePresent()
{
    // Asked of the input store rather than the manager, so a missing manager does not matter.
    return IsMousePresent();
}

void Input_CUSTOM_set_simulateMouseWithTouches(int32_t simulate)
{
    // Without a manager the setting is dropped, not kept for later.
    if (InputManager* input = Manager())
        input->SetSimulateMouseWithTouches(simulate != 0);
}

zembla::String* Input_CUSTOM_get_inputString()
{
    InputManager* input = Manager();
    if (input == nullptr)
        return ScriptingStringNewWithLength("", 0);
    // A reference to the manager's own text, used at once to build the managed string. Its length
    // is passed along, so this code does not depend on a terminating zero.
    const EngineString& text = input->GetInputString();
    return ScriptingStringNewWithLength(text.data(), text.size());
}

void Input_CUSTOM_INTERNAL_get_acceleration(Vector3* value)
{
    // The store fills three floats in x, y, z order, which are then repacked as the managed
    // vector. The manager takes no part.
    float acceleration[3];
    GetAcceleration(acceleration);
    *value = Vector3(acceleration[0], acceleration[1], acceleration[2]);
}

Touch Input_CUSTOM_GetTouch(int32_t index)
{
    // With two touches, indices 0 and 1 pass while -1 and 2 raise. With no touches, every index
    // raises.
    if (index < 0 || index >= GetTouchCount())
        RaiseArgumentException("Index out of bounds.");
    // The managed value has the store's layout: the record is copied straight into it.
    static_assert(sizeof(Touch) == sizeof(::Touch) && offsetof(Touch, m_Phase) == offsetof(::Touch, phase),
                  "the managed Touch is the store's public part");
    // Filled in place through a cast to the store's type. The assertion compares only the total
    // size and the position of the phase, so a field added, moved or retyped in one Touch must be
    // changed the same way in the other.
    Touch result;
    // The index was already accepted above, so a failure at this point is not the script's mistake
    // and raises a different exception from the range check.
    if (!CopyTouch(index, reinterpret_cast<::Touch*>(&result)))
        RaiseOrvexException("Internal error.");
    return result;
}

int32_t Input_CUSTOM_get_touchCount()
{
    // The same count bounds the index in GetTouch, so a loop from 0 to this value minus one stays
    // in range while the count is unchanged.
    return GetTouchCount();
}

bool Input_CUSTOM_get_multiTouchEnabled()
{
    return IsMultiTouchEnabled();
}

void Input_CUSTOM_set_imeCompositionMode(int32_t mode)
{
    // The number is handed over as the script gave it, with no range check on this side.
    if (InputManager* input = Manager())
        input->SetIMECompositionMode(mode);
}

zembla::String* Input_CUSTOM_get_compositionString()
{
    InputManager* input = Manager();
    if (input == nullptr)
        return ScriptingStringNewWithLength("", 0);
    const EngineString& text = input->GetCompositionString();
    // The usual answer, read on every caret query, allocates nothing.
    if (text.empty())
        return zembla::String::Empty().Get();
    // Reached only while there is composition text, so a new managed string is made for each such
    // read.
    return ScriptingStringNewWithLength(text.data(), text.size());
}

void Input_CUSTOM_INTERNAL_set_compositionCursorPos(Vector2* position)
{
    // The script's vector is read only if there is a manager to receive it.
    if (InputManager* input = Manager())
        input->SetTextFieldCursorPos(Vector2f(position->x, position->y));
}

// The Gyroscope functions below also take an index but leave it unnamed and unused: they all work
// on one set of gyroscope values.
int32_t Input_CUSTOM_mainGyroIndex_Internal()
{
    return GetMainGyroIndex();
}

void Gyroscope_CUSTOM_INTERNAL_CALL_rotationRateUnbiased_Internal(int32_t, Vector3* value)
{
    float rate[3];
    GetRotationRateUnbiased(rate);
    *value = Vector3(rate[0], rate[1], rate[2]);
}

void Gyroscope_CUSTOM_INTERNAL_CALL_gravity_Internal(int32_t, Vector3* value)
{
    float gravity[3];
    GetGravity(gravity);
    *value = Vector3(gravity[0], gravity[1], gravity[2]);
}

// Managed booleans arrive here as 32-bit integers, so the value is compared with zero rather than
// passed on directly.
void Gyroscope_CUSTOM_setEnabled_Internal(int32_t, int32_t enabled)
{
    SetGyroEnabled(enabled != 0);
}

float Compass_CUSTOM_get_magneticHeading()
{
    // Each property fetches the heading anew and takes one field. A script that reads both
    // headings makes two fetches, which may straddle an update.
    return GetHeading().magneticHeading;
}

float Compass_CUSTOM_get_trueHeading()
{
    return GetHeading().trueHeading;
}

void Compass_CUSTOM_set_enabled(int32_t enabled)
{
    GetSensorServices().setHeadingUpdatesEnabled(enabled != 0);
}

bool LocationService_CUSTOM_get_isEnabledByUser()
{
    return GetSensorServices().isLocationServiceEnabledByUser();
}

int32_t LocationService_CUSTOM_get_status()
{
    // The raw status number goes to the script. The value 2 is the one get_lastData accepts
    // without logging a message.
    return GetSensorServices().getLocationStatus();
}

LocationInfo LocationService_CUSTOM_get_lastData()
{
    // This only logs. The stored reading is returned whatever the status, so a script that ignores
    // the message still gets the last location held by the store.
    if (GetSensorServices().getLocationStatus() != 2)
        PrintConsole(
            "Location service updates are not enabled. Check LocationService.status before querying last location.\n");
    const LocationReading reading = GetLastLocation();
    LocationInfo result;
    // Only the sizes are compared. Two fields of equal size swapped in one of the types would
    // still compile, so the order of the fields must be kept the same by hand.
    static_assert(sizeof(result) == sizeof(reading), "the managed LocationInfo is the store's record");
    // Copying bytes moves the record between two unrelated types without reading one through a
    // pointer to the other.
    std::memcpy(&result, &reading, sizeof(result));
    return result;
}

void LocationService_CUSTOM_Start(float desiredAccuracy, float distanceFilter)
{
    SensorServices& services = GetSensorServices();
    // Accuracy and distance filter are set before the start, so the service begins with the values
    // of this call. In the opposite order the first updates could still follow the earlier
    // settings.
    services.setLocationDesiredAccuracy(desiredAccuracy);
    services.setLocationDistanceFilter(distanceFilter);
    services.startLocationService();
}

void LocationService_CUSTOM_Stop()
{
    GetSensorServices().stopLocationService();
}
} // namespace

// Ties each managed method name to its function above. A function that is written but not listed
// here is not registered by this unit.
void RegisterInputBindings()
{
    RegisterNativeBinding<Input_GetKeyInt>("OrvexEngine.Input::GetKeyInt", &Input_CUSTOM_GetKeyInt);
    RegisterNativeBinding<Input_GetKeyDownInt>("OrvexEngine.Input::GetKeyDownInt",
                                               &Input_CUSTOM_GetKeyDownInt);
    // The lookups by code and by name have separate managed names, so each string selects exactly
    // one function and no overload has to be resolved.
    RegisterNativeBinding<Input_GetKeyString>("OrvexEngine.Input::GetKeyString", &Input_CUSTOM_GetKeyString);
    RegisterNativeBinding<Input_GetKeyUpString>("OrvexEngine.Input::GetKeyUpString",
                                                &Input_CUSTOM_GetKeyUpString);
    RegisterNativeBinding<Input_GetAxis>("OrvexEngine.Input::GetAxis", &Input_CUSTOM_GetAxis);
    RegisterNativeBinding<Input_GetAxisRaw>("OrvexEngine.Input::GetAxisRaw", &Input_CUSTOM_GetAxisRaw);
    RegisterNativeBinding<Input_GetButtonDown>("OrvexEngine.Input::GetButtonDown",
                                               &Input_CUSTOM_GetButtonDown);
    RegisterNativeBinding<Input_GetMouseButton>("OrvexEngine.Input::GetMouseButton",
                                                &Input_CUSTOM_GetMouseButton);
    RegisterNativeBinding<Input_GetMouseButtonDown>("OrvexEngine.Input::GetMouseButtonDown",
                                                    &Input_CUSTOM_GetMouseButtonDown);
    RegisterNativeBinding<Input_GetMouseButtonUp>("OrvexEngine.Input::GetMouseButtonUp",
                                                  &Input_CUSTOM_GetMouseButtonUp);
    // The INTERNAL_ getters return nothing and write their vector through a pointer; the signature
    // type has to describe that form, not a returned vector.
    RegisterNativeBinding<Input_INTERNAL_get_mousePosition>("OrvexEngine.Input::INTERNAL_get_mousePosition",
                                                            &Input_CUSTOM_INTERNAL_get_mousePosition);
    RegisterNativeBinding<Input_INTERNAL_get_mouseScrollDelta>(
        "OrvexEngine.Input::INTERNAL_get_mouseScrollDelta", &Input_CUSTOM_INTERNAL_get_mouseScrollDelta);
    RegisterNativeBinding<Input_get_mousePresent>("OrvexEngine.Input::get_mousePresent",
                                                  &Input_CUSTOM_get_mousePresent);
    RegisterNativeBinding<Input_set_simulateMouseWithTouches>(
        "OrvexEngine.Input::set_simulateMouseWithTouches", &Input_CUSTOM_set_simulateMouseWithTouches);
    RegisterNativeBinding<Input_get_inputString>("OrvexEngine.Input::get_inputString",
                                                 &Input_CUSTOM_get_inputString);
    RegisterNativeBinding<Input_INTERNAL_get_acceleration>("OrvexEngine.Input::INTERNAL_get_acceleration",
                                                           &Input_CUSTOM_INTERNAL_get_acceleration);
    // Unlike the vector getters, this one returns its structure by value, as does
    // LocationService::get_lastData.
    RegisterNativeBinding<Input_GetTouch>("OrvexEngine.Input::GetTouch", &Input_CUSTOM_GetTouch);
    RegisterNativeBinding<Input_get_touchCount>("OrvexEngine.Input::get_touchCount",
                                                &Input_CUSTOM_get_touchCount);
    RegisterNativeBinding<Input_get_multiTouchEnabled>("OrvexEngine.Input::get_multiTouchEnabled",
                                                       &Input_CUSTOM_get_multiTouchEnabled);
    RegisterNativeBinding<Input_set_imeCompositionMode>("OrvexEngine.Input::set_imeCompositionMode",
                                                        &Input_CUSTOM_set_imeCompositionMode);
    RegisterNativeBinding<Input_get_compositionString>("OrvexEngine.Input::get_compositionString",
                                                       &Input_CUSTOM_get_compositionString);
    RegisterNativeBinding<Input_INTERNAL_set_compositionCursorPos>(
        "OrvexEngine.Input::INTERNAL_set_compositionCursorPos",
        &Input_CUSTOM_INTERNAL_set_compositionCursorPos);
    RegisterNativeBinding<Input_mainGyroIndex_Internal>("OrvexEngine.Input::mainGyroIndex_Internal",
                                                        &Input_CUSTOM_mainGyroIndex_Internal);
    // The signature includes the index that the function ignores; it has to stay in the parameter
    // list for the call to match.
    RegisterNativeBinding<Gyroscope_INTERNAL_CALL_rotationRateUnbiased_Internal>(
        "OrvexEngine.Gyroscope::INTERNAL_CALL_rotationRateUnbiased_Internal",
        &Gyroscope_CUSTOM_INTERNAL_CALL_rotationRateUnbiased_Internal);
    RegisterNativeBinding<Gyroscope_INTERNAL_CALL_gravity_Internal>(
        "OrvexEngine.Gyroscope::INTERNAL_CALL_gravity_Internal",
        &Gyroscope_CUSTOM_INTERNAL_CALL_gravity_Internal);
    RegisterNativeBinding<Gyroscope_setEnabled_Internal>("OrvexEngine.Gyroscope::setEnabled_Internal",
                                                         &Gyroscope_CUSTOM_setEnabled_Internal);
    RegisterNativeBinding<Compass_get_magneticHeading>("OrvexEngine.Compass::get_magneticHeading",
                                                       &Compass_CUSTOM_get_magneticHeading);
    RegisterNativeBinding<Compass_get_trueHeading>("OrvexEngine.Compass::get_trueHeading",
                                                   &Compass_CUSTOM_get_trueHeading);
    RegisterNativeBinding<Compass_set_enabled>("OrvexEngine.Compass::set_enabled",
                                               &Compass_CUSTOM_set_enabled);
    RegisterNativeBinding<LocationService_get_isEnabledByUser>(
        "OrvexEngine.LocationService::get_isEnabledByUser", &LocationService_CUSTOM_get_isEnabledByUser);
    RegisterNativeBinding<LocationService_get_status>("OrvexEngine.LocationService::get_status",
                                                      &LocationService_CUSTOM_get_status);
    RegisterNativeBinding<LocationService_get_lastData>("OrvexEngine.LocationService::get_lastData",
                                                        &LocationService_CUSTOM_get_lastData);
    RegisterNativeBinding<LocationService_Start>("OrvexEngine.LocationService::Start",
                                                 &LocationService_CUSTOM_Start);
    RegisterNativeBinding<LocationService_Stop>("OrvexEngine.LocationService::Stop",
                                                &LocationService_CUSTOM_Stop);
}

ORVEX_NATIVE_BINDING_UNIT(InputBindings);
} // namespace OrvexEngine
