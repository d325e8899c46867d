// Native side of the device-service bindings: the device identifier of
// SystemInfo and TouchScreenKeyboard. Each
// script keyboard owns one keyboard record; the shell has one on-screen
// keyboard, which the most recently created script keyboard drives.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/iOS/Device/DeviceServices.h"
#include "Runtime/iOS/Keyboard/KeyboardEntries.h"
#include "managed/OrvexEngine/SystemInfo.h"
#include "managed/OrvexEngine/TouchScreenKeyboard.h"

#include <utility>

namespace OrvexEngine
{
namespace
{
zembla::String* SystemInfo_CUSTOM_get_deviceUniqueIdentifier()
{
    const char* identifier = GetDeviceIdentifier();
    // A missing identifier becomes an empty string, so scripts do not get null from this branch.
    return ScriptingStringNew(identifier != nullptr ? identifier : "");
}

// Gives null both for a null object and for a keyboard whose record was already destroyed. The
// callers below treat null as "no keyboard" and then answer a neutral value or do nothing.
KeyboardRecord* RecordOf(TouchScreenKeyboard* self)
{
    return self != nullptr ? static_cast<KeyboardRecord*>(self->nativePtr) : nullptr;
}

void TouchScreenKeyboard_CUSTOM_InternalConstructorHelper(
    TouchScreenKeyboard* self, TouchScreenKeyboard_InternalConstructorHelperArguments* arguments,
    zembla::String* text, zembla::String* placeholder)
{
    // Leaving here does not touch nativePtr, so no record is attached to the object.
    if (self == nullptr || arguments == nullptr)
        return;
    KeyboardRecord* record = ORVEX_NEW(KeyboardRecord, kMemInput)();
    // The option fields arrive as integers, and any nonzero value counts as true. The text
    // pointers should be relied on only until this call returns.
    CreateKeyboard(*record, ScriptingStringToCpp(text).c_str(), static_cast<int>(arguments->keyboardType),
                   arguments->autocorrection != 0, arguments->multiline != 0, arguments->secure != 0,
                   arguments->alert != 0, ScriptingStringToCpp(placeholder).c_str());
    // From here the script object owns the record, until Destroy takes it back.
    self->nativePtr = record;
}

void TouchScreenKeyboard_CUSTOM_Destroy(TouchScreenKeyboard* self)
{
    KeyboardRecord* record = RecordOf(self);
    // A second Destroy ends here, because the first one cleared nativePtr.
    if (record == nullptr)
        return;
    // Detached before the teardown, so the script object never holds the address of a freed
    // record.
    self->nativePtr = nullptr;
    // Needs the live record, so it has to come before the delete.
    DestroyKeyboard(*record);
    ORVEX_DELETE(record, kMemInput);
}

// The text is read from the shell's one keyboard, not from the record. The record only remembers
// the last text in native form, so that it can be compared without reading the managed string held
// in m_LastText.
zembla::String* TouchScreenKeyboard_CUSTOM_get_text(TouchScreenKeyboard* self)
{
    KeyboardRecord* record = RecordOf(self);
    if (record == nullptr)
        return ScriptingStringNewWithLength("", 0);
    // An unchanged text is the string handed out last time.
    EngineString text = GetKeyboardText();
    // Both tests matter: an empty keyboard text can equal the lastText of a record that has handed
    // out nothing yet, and then there is no managed string to return. Polling "ab" three times
    // creates one string; a change to "abc" creates a second.
    if (!self->m_LastText.IsNull() && text == record->lastText)
        return self->m_LastText.Get();
    // Must be built before the next line moves the characters out of text. The two caches are
    // updated together, because the comparison above takes equal native text to mean that
    // m_LastText is current.
    self->m_LastText = zembla::Ref<zembla::String>(ScriptingStringNewWithLength(text.data(), text.size()));
    record->lastText = std::move(text);
    return self->m_LastText.Get();
}

void TouchScreenKeyboard_CUSTOM_set_text(TouchScreenKeyboard* self, zembla::String* text)
{
    // Neither cache is updated here. The next get_text compares the shell's text with lastText and
    // makes a new string if they differ.
    if (RecordOf(self) != nullptr)
        SetKeyboardText(ScriptingStringToCpp(text).c_str());
}

// Takes no keyboard object, so the setting applies to the shell's keyboard even when no script
// keyboard exists.
void TouchScreenKeyboard_CUSTOM_set_hideInput(bool hidden)
{
    SetKeyboardInputHidden(hidden);
}

bool TouchScreenKeyboard_CUSTOM_get_active(TouchScreenKeyboard* self)
{
    // The record only decides whether this object may ask; the state itself belongs to the shell's
    // keyboard. Two live script keyboards therefore get the same answer, and a destroyed one gets
    // false.
    return RecordOf(self) != nullptr && IsKeyboardActive();
}

void TouchScreenKeyboard_CUSTOM_set_active(TouchScreenKeyboard* self, bool active)
{
    if (RecordOf(self) != nullptr)
        SetKeyboardActive(active);
}

bool TouchScreenKeyboard_CUSTOM_get_done(TouchScreenKeyboard* self)
{
    // False for a destroyed keyboard, even if the shell reports done.
    return RecordOf(self) != nullptr && IsKeyboardDone();
}

bool TouchScreenKeyboard_CUSTOM_get_wasCanceled(TouchScreenKeyboard* self)
{
    return RecordOf(self) != nullptr && WasKeyboardCanceled();
}
} // namespace

void RegisterDeviceServiceBindings()
{
    // The string names the managed class and method, and the type argument stands for the call's
    // signature. A changed parameter list has to be changed in both the function and that type.
    RegisterNativeBinding<SystemInfo_get_deviceUniqueIdentifier>(
        "OrvexEngine.SystemInfo::get_deviceUniqueIdentifier", &SystemInfo_CUSTOM_get_deviceUniqueIdentifier);
    RegisterNativeBinding<TouchScreenKeyboard_InternalConstructorHelper>(
        "OrvexEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
        &TouchScreenKeyboard_CUSTOM_InternalConstructorHelper);
    RegisterNativeBinding<TouchScreenKeyboard_Destroy>("OrvexEngine.TouchScreenKeyboard::Destroy",
                                                       &TouchScreenKeyboard_CUSTOM_Destroy);
    RegisterNativeBinding<TouchScreenKeyboard_get_text>("OrvexEngine.TouchScreenKeyboard::get_text",
                                                        &TouchScreenKeyboard_CUSTOM_get_text);
    RegisterNativeBinding<TouchScreenKeyboard_set_text>("OrvexEngine.TouchScreenKeyboard::set_text",
                                                        &TouchScreenKeyboard_CUSTOM_set_text);
    RegisterNativeBinding<TouchScreenKeyboard_set_hideInput>("OrvexEngine.TouchScreenKeyboard::set_hideInput",
                                                             &TouchScreenKeyboard_CUSTOM_set_hideInput);
    RegisterNativeBinding<TouchScreenKeyboard_get_active>("OrvexEngine.TouchScreenKeyboard::get_active",
                                                          &TouchScreenKeyboard_CUSTOM_get_active);
    RegisterNativeBinding<TouchScreenKeyboard_set_active>("OrvexEngine.TouchScreenKeyboard::set_active",
                                                          &TouchScreenKeyboard_CUSTOM_set_active);
    RegisterNativeBinding<TouchScreenKeyboard_get_done>("OrvexEngine.TouchScreenKeyboard::get_done",
                                                        &TouchScreenKeyboard_CUSTOM_get_done);
    RegisterNativeBinding<TouchScreenKeyboard_get_wasCanceled>(
        "OrvexEngine.TouchScreenKeyboard::get_wasCanceled", &TouchScreenKeyboard_CUSTOM_get_wasCanceled);
}

ORVEX_NATIVE_BINDING_UNIT(DeviceServiceBindings);
} // namespace OrvexEngine
