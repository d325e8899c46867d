#pragma once

// TouchScreenKeyboard: a script's on-screen keyboard. The managed object
// keeps the native keyboard record in nativePtr, made by the constructor's
// binding and deleted by Destroy or the finalizer. Without a native keyboard
// the queries answer empty text or false and the setters do nothing.

#include <cstddef>
#include <cstdint>

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/FieldOffset.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"

namespace OrvexEngine
{
enum class TouchScreenKeyboardType : int32_t
{
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
};
ZEMBLA_ENUM(TouchScreenKeyboardType);

// The options the constructor hands to its binding by reference.
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};
static_assert(sizeof(TouchScreenKeyboard_InternalConstructorHelperArguments) == 20, "five 32-bit fields");

class TouchScreenKeyboard;
ORVEX_NATIVE_BINDING(TouchScreenKeyboard_InternalConstructorHelper,
                     void (*)(TouchScreenKeyboard*, TouchScreenKeyboard_InternalConstructorHelperArguments*,
                              zembla::String*, zembla::String*));
ORVEX_NATIVE_BINDING(TouchScreenKeyboard_Destroy, void (*)(TouchScreenKeyboard*));
ORVEX_NATIVE_BINDING(TouchScreenKeyboard_get_text, zembla::String* (*)(TouchScreenKeyboard*));
ORVEX_NATIVE_BINDING(TouchScreenKeyboard_set_text, void (*)(TouchScreenKeyboard*, zembla::String*));
ORVEX_NATIVE_BINDING(TouchScreenKeyboard_set_hideInput, void (*)(bool));
ORVEX_NATIVE_BINDING(TouchScreenKeyboard_get_active, bool (*)(TouchScreenKeyboard*));
ORVEX_NATIVE_BINDING(TouchScreenKeyboard_set_active, void (*)(TouchScreenKeyboard*, bool));
ORVEX_NATIVE_BINDING(TouchScreenKeyboard_get_done, bool (*)(TouchScreenKeyboard*));
ORVEX_NATIVE_BINDING(TouchScreenKeyboard_get_wasCanceled, bool (*)(TouchScreenKeyboard*));

class TouchScreenKeyboard : public zembla::Object
{
    ZEMBLA_CLASS(TouchScreenKeyboard, zembla::Object)
public:
    void Ctor(zembla::Ref<zembla::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection,
              bool multiline, bool secure, bool alert, zembla::Ref<zembla::String> textPlaceholder);
    void Finalize() { Destroy(); }

    static zembla::Ref<TouchScreenKeyboard> Open(zembla::Ref<zembla::String> text,
                                                 TouchScreenKeyboardType keyboardType, bool autocorrection,
                                                 bool multiline, bool secure, bool alert,
                                                 zembla::Ref<zembla::String> textPlaceholder);
    static zembla::Ref<TouchScreenKeyboard> Open(zembla::Ref<zembla::String> text,
                                                 TouchScreenKeyboardType keyboardType, bool autocorrection,
                                                 bool multiline, bool secure, bool alert);
    static zembla::Ref<TouchScreenKeyboard> Open(zembla::Ref<zembla::String> text,
                                                 TouchScreenKeyboardType keyboardType, bool autocorrection,
                                                 bool multiline, bool secure);
    static zembla::Ref<TouchScreenKeyboard> Open(zembla::Ref<zembla::String> text,
                                                 TouchScreenKeyboardType keyboardType, bool autocorrection,
                                                 bool multiline);

    void Destroy();
    zembla::Ref<zembla::String> get_text();
    void set_text(zembla::Ref<zembla::String> text);
    static void set_hideInput(bool hidden);
    bool get_active();
    void set_active(bool active);
    bool get_done();
    bool get_wasCanceled();
    // True on the platforms with an on-screen keyboard (8 among them).
    static bool get_isSupported();

    void TouchScreenKeyboard_InternalConstructorHelper(
        TouchScreenKeyboard_InternalConstructorHelperArguments& arguments, zembla::Ref<zembla::String> text,
        zembla::Ref<zembla::String> textPlaceholder);

    // The native keyboard record, null when there is none.
    void* nativePtr;
    // The text last handed out, handed out again while the keyboard's text
    // is the same, so that reading an unchanged text allocates nothing.
    zembla::Ref<zembla::String> m_LastText;
};
static_assert(ZEMBLA_FIELD_OFFSET(TouchScreenKeyboard, nativePtr) == zembla::kObjectHeaderSize,
              "the native pointer comes first");
} // namespace OrvexEngine
