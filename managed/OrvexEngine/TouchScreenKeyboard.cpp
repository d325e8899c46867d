/*
 * Forwards a script's on-screen keyboard calls to native functions, each reached through a
 * function-local binding slot keyed by a signature string. The Open overloads lead to one full
 * version that makes the managed object, whose constructor packs its options and hands them to the
 * native side. After that the methods pass the object itself as the first argument, and the native
 * side works from it. Only the platform check is answered without a binding of its own. The end of
 * the file describes the class and its enum to the Zembla runtime.
 */
#include "managed/OrvexEngine/TouchScreenKeyboard.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/Zembla.h"
#include "managed/OrvexEngine/Application.h"

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;
using zembla::String;

void TouchScreenKeyboard::Ctor(Ref<String> text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                               bool multiline, bool secure, bool alert, Ref<String> textPlaceholder)
{
    // The struct has no default values, so each field must be set before the call below; a field
    // added to it holds garbage until it is assigned here too.
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments;
    // The options travel as 32-bit words: EmailAddress arrives as 7, and a true flag as 1u.
    arguments.keyboardType = static_cast<uint32_t>(keyboardType);
    arguments.autocorrection = autocorrection ? 1u : 0u;
    arguments.multiline = multiline ? 1u : 0u;
    arguments.secure = secure ? 1u : 0u;
    arguments.alert = alert ? 1u : 0u;
    TouchScreenKeyboard_InternalConstructorHelper(arguments, text, textPlaceholder);
}

Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<String> text, TouchScreenKeyboardType keyboardType,
                                                   bool autocorrection, bool multiline, bool secure,
                                                   bool alert, Ref<String> textPlaceholder)
{
    // The other overloads end here, so this is the one place where a keyboard object is made.
    return zembla::New<TouchScreenKeyboard>(text, keyboardType, autocorrection, multiline, secure, alert,
                                            textPlaceholder);
}

Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<String> text, TouchScreenKeyboardType keyboardType,
                                                   bool autocorrection, bool multiline, bool secure,
                                                   bool alert)
{
    return Open(text, keyboardType, autocorrection, multiline, secure, alert, String::FromUtf8(""));
}

Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<String> text, TouchScreenKeyboardType keyboardType,
                                                   bool autocorrection, bool multiline, bool secure)
{
    // Without an alert argument the keyboard opens with alert false; the next shorter overload
    // also fixes secure to false.
    return Open(text, keyboardType, autocorrection, multiline, secure, false, String::FromUtf8(""));
}

Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<String> text, TouchScreenKeyboardType keyboardType,
                                                   bool autocorrection, bool multiline)
{
    return Open(text, keyboardType, autocorrection, multiline, false, false, String::FromUtf8(""));
}

void TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(
    TouchScreenKeyboard_InternalConstructorHelperArguments& arguments, Ref<String> text,
    Ref<String> textPlaceholder)
{
    // The slot is constant-initialised, so entering the function needs no initialisation guard.
    // The signature string and the Function type are written separately and the compiler can't
    // compare them: change both together when a parameter changes. The object goes first in the
    // call but is not listed in the string.
    static constinit BindingSlot<TouchScreenKeyboard_InternalConstructorHelper::Function> s_Binding{
        "OrvexEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper("
        "OrvexEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)"};
    s_Binding(this, &arguments, text.Get(), textPlaceholder.Get());
}

void TouchScreenKeyboard::Destroy()
{
    // Finalize calls Destroy as well, so after an explicit Destroy the binding can be handed the
    // same object a second time.
    static constinit BindingSlot<TouchScreenKeyboard_Destroy::Function> s_Binding{
        "OrvexEngine.TouchScreenKeyboard::Destroy()"};
    s_Binding(this);
}

Ref<String> TouchScreenKeyboard::get_text()
{
    static constinit BindingSlot<TouchScreenKeyboard_get_text::Function> s_Binding{
        "OrvexEngine.TouchScreenKeyboard::get_text()"};
    // The binding returns a raw string pointer, wrapped here for the caller. This wrapper does not
    // touch m_LastText itself.
    return Ref<String>(s_Binding(this));
}

void TouchScreenKeyboard::set_text(Ref<String> text)
{
    static constinit BindingSlot<TouchScreenKeyboard_set_text::Function> s_Binding{
        "OrvexEngine.TouchScreenKeyboard::set_text(System.String)"};
    s_Binding(this, text.Get());
}

void TouchScreenKeyboard::set_hideInput(bool hidden)
{
    // A static setter: the binding receives the flag and no object, so the setting does not belong
    // to one keyboard.
    static constinit BindingSlot<TouchScreenKeyboard_set_hideInput::Function> s_Binding{
        "OrvexEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)"};
    s_Binding(hidden);
}

bool TouchScreenKeyboard::get_active()
{
    static constinit BindingSlot<TouchScreenKeyboard_get_active::Function> s_Binding{
        "OrvexEngine.TouchScreenKeyboard::get_active()"};
    return s_Binding(this);
}

void TouchScreenKeyboard::set_active(bool active)
{
    static constinit BindingSlot<TouchScreenKeyboard_set_active::Function> s_Binding{
        "OrvexEngine.TouchScreenKeyboard::set_active(System.Boolean)"};
    s_Binding(this, active);
}

bool TouchScreenKeyboard::get_done()
{
    static constinit BindingSlot<TouchScreenKeyboard_get_done::Function> s_Binding{
        "OrvexEngine.TouchScreenKeyboard::get_done()"};
    return s_Binding(this);
}

bool TouchScreenKeyboard::get_wasCanceled()
{
    // Cancelled and done are two separate questions to the native side; neither is worked out from
    // the other here.
    static constinit BindingSlot<TouchScreenKeyboard_get_wasCanceled::Function> s_Binding{
        "OrvexEngine.TouchScreenKeyboard::get_wasCanceled()"};
    return s_Binding(this);
}

bool TouchScreenKeyboard::get_isSupported()
{
    // Platform numbers are matched one by one and an unlisted one counts as unsupported: 11 gives
    // true, 12 gives false. A newly supported platform needs its own case.
    switch (Application::get_platform())
    {
    case 8:
    case 11:
    case 21:
    case 22:
    case 23:
    case 26:
    case 30:
    case 31:
        return true;
    default:
        return false;
    }
}

void ZemblaDescribe(zembla::ClassBuilder<TouchScreenKeyboardType>& c)
{
    c.Name("OrvexEngine", "TouchScreenKeyboardType").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TouchScreenKeyboard>& c)
{
    using K = TouchScreenKeyboard;
    constexpr uint32_t kPublic = zembla::kMethodAttrPublic;
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Name("OrvexEngine", "TouchScreenKeyboard")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // The header asserts that nativePtr sits directly after the object header, so no field may be
    // placed before it.
    ZEMBLA_FIELD(c, TouchScreenKeyboard, nativePtr, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, TouchScreenKeyboard, m_LastText, zembla::kFieldAttrPrivate);
    c.Method<&K::Ctor>(".ctor", kPublic | zembla::kMethodAttrSpecialName | zembla::kMethodAttrRTSpecialName);
    // Private to managed code, although the C++ declaration is public. The Open overloads,
    // Finalize and the constructor helper are not described at all.
    c.Method<&K::Destroy>("Destroy", zembla::kMethodAttrPrivate);
    c.Method<&K::get_text>("get_text", kAccessor);
    c.Method<&K::set_text>("set_text", kAccessor);
    c.Method<&K::set_hideInput>("set_hideInput", kAccessor);
    c.Method<&K::get_active>("get_active", kAccessor);
    c.Method<&K::set_active>("set_active", kAccessor);
    c.Method<&K::get_done>("get_done", kAccessor);
    c.Method<&K::get_wasCanceled>("get_wasCanceled", kAccessor);
    c.Method<&K::get_isSupported>("get_isSupported", kAccessor);
}

ZEMBLA_REGISTER(TouchScreenKeyboardType);
ZEMBLA_REGISTER(TouchScreenKeyboard);
} // namespace OrvexEngine
