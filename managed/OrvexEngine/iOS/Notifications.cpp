/*
 * Implements local and remote notifications as thin managed objects whose data lives on the native
 * side. Nearly every accessor owns a binding slot keyed by its managed signature and passes itself
 * as the first argument, so no property value is cached here. The fire date is the exception with
 * real arithmetic: it is converted between DateTime ticks and seconds from a fixed reference date.
 * Dictionaries cross the bindings as plain objects and are converted at the edge. The describe
 * functions at the end publish the classes, with the raw helpers private and the properties
 * public.
 */
#include "managed/OrvexEngine/iOS/Notifications.h"

#include "Platform/Zembla/BindingSlot.h"
#include "managed/OrvexEngine/iOS/iOSBindingSignatures.h"

namespace OrvexEngine::iOS
{
namespace
{
using zembla::Ref;
using zembla::String;

// Computes the tick count of 1 January 2001, 00:00 UTC, the date from which Apple's Foundation
// counts its seconds. A tick is 100 ns counted from year 1, which makes the result
// 631139040000000000.
int64_t ReferenceDateTicks()
{
    zembla::DateTime reference;
    reference.Ctor(2001, 1, 1, 0, 0, 0, zembla::DateTimeKind::Utc);
    return reference.get_Ticks();
}

// The dictionary bindings return an untyped object; both get_userInfo methods use this to view it
// through the interface.
Ref<zembla::IDictionary> AsDictionary(zembla::Object* object)
{
    return Ref<zembla::IDictionary>::FromObject(object);
}
} // namespace

// Computed during static initialisation. Before that it is zero, so the fire date accessors must
// not run from another file's static initialiser.
int64_t LocalNotification::referenceDateTicks = ReferenceDateTicks();

// The pattern for the methods below: a function-local slot, a C++ function type from the
// signatures header, and a key that spells out the managed signature. The key and the type have to
// describe the same function, since the compiler can't compare them.
void LocalNotification::InitWrapper()
{
    static constinit zembla::BindingSlot<LocalNotification_InitWrapper::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::InitWrapper()"};
    s_Binding(this);
}

void LocalNotification::Destroy()
{
    static constinit zembla::BindingSlot<LocalNotification_Destroy::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::Destroy()"};
    s_Binding(this);
}

// Seconds from the reference date, with fractions; a date before 2001 is negative. Scripts reach
// it through get_fireDate.
double LocalNotification::GetFireDate()
{
    static constinit zembla::BindingSlot<LocalNotification_GetFireDate::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::GetFireDate()"};
    return s_Binding(this);
}

void LocalNotification::SetFireDate(double seconds)
{
    static constinit zembla::BindingSlot<LocalNotification_SetFireDate::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::SetFireDate(System.Double)"};
    s_Binding(this, seconds);
}

zembla::DateTime LocalNotification::get_fireDate()
{
    // One second is 10,000,000 ticks. The product is formed in floating point before the cast, so
    // fractions of a second survive: 86400.5 seconds become 864005000000 ticks, one day and half a
    // second after the reference. Anything finer than a tick is cut off.
    const int64_t ticks = referenceDateTicks + static_cast<int64_t>(GetFireDate() * 10000000.0);
    zembla::DateTime date;
    date.Ctor(ticks);
    return date;
}

void LocalNotification::set_fireDate(zembla::DateTime value)
{
    // The reference is in UTC, so the value is converted first: 02:00 local time on 1 January 2001
    // at UTC+2 gives 0.0 seconds. The subtraction is done on integers because tick counts near
    // 6.3e17 are beyond the 2^53 up to which a double holds each integer exactly; the difference
    // is far smaller.
    SetFireDate(static_cast<double>(value.ToUniversalTime().get_Ticks() - referenceDateTicks) / 10000000.0);
}

// The five text getters share one signature type, but each needs its own slot because a slot is
// tied to one key. The binding returns a raw string pointer, which is wrapped in a Ref here.
Ref<String> LocalNotification::get_timeZone()
{
    static constinit zembla::BindingSlot<LocalNotification_GetText::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::get_timeZone()"};
    return Ref<String>(s_Binding(this));
}

// The setters pass the bare pointer behind the Ref. A null string is not filtered out here, so it
// arrives at the binding as null.
void LocalNotification::set_timeZone(Ref<String> value)
{
    static constinit zembla::BindingSlot<LocalNotification_SetText::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::set_timeZone(System.String)"};
    s_Binding(this, value.Get());
}

Ref<String> LocalNotification::get_alertBody()
{
    static constinit zembla::BindingSlot<LocalNotification_GetText::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::get_alertBody()"};
    return Ref<String>(s_Binding(this));
}

void LocalNotification::set_alertBody(Ref<String> value)
{
    static constinit zembla::BindingSlot<LocalNotification_SetText::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::set_alertBody(System.String)"};
    s_Binding(this, value.Get());
}

Ref<String> LocalNotification::get_alertAction()
{
    static constinit zembla::BindingSlot<LocalNotification_GetText::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::get_alertAction()"};
    return Ref<String>(s_Binding(this));
}

void LocalNotification::set_alertAction(Ref<String> value)
{
    static constinit zembla::BindingSlot<LocalNotification_SetText::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::set_alertAction(System.String)"};
    s_Binding(this, value.Get());
}

Ref<String> LocalNotification::get_alertLaunchImage()
{
    static constinit zembla::BindingSlot<LocalNotification_GetText::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::get_alertLaunchImage()"};
    return Ref<String>(s_Binding(this));
}

void LocalNotification::set_alertLaunchImage(Ref<String> value)
{
    static constinit zembla::BindingSlot<LocalNotification_SetText::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::set_alertLaunchImage(System.String)"};
    s_Binding(this, value.Get());
}

Ref<String> LocalNotification::get_soundName()
{
    static constinit zembla::BindingSlot<LocalNotification_GetText::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::get_soundName()"};
    return Ref<String>(s_Binding(this));
}

void LocalNotification::set_soundName(Ref<String> value)
{
    static constinit zembla::BindingSlot<LocalNotification_SetText::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::set_soundName(System.String)"};
    s_Binding(this, value.Get());
}

// The enum crosses the binding as a plain integer and is cast back without a range check, so a
// number that has no name in CalendarUnit is returned as it is.
CalendarUnit LocalNotification::get_repeatInterval()
{
    static constinit zembla::BindingSlot<LocalNotification_GetInt::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::get_repeatInterval()"};
    return static_cast<CalendarUnit>(s_Binding(this));
}

void LocalNotification::set_repeatInterval(CalendarUnit value)
{
    // The key names the managed enum type although the C++ side passes an int32, because it
    // follows the managed signature and not the native one.
    static constinit zembla::BindingSlot<LocalNotification_SetInt::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::set_repeatInterval(OrvexEngine.iOS.CalendarUnit)"};
    s_Binding(this, static_cast<int32_t>(value));
}

CalendarIdentifier LocalNotification::get_repeatCalendar()
{
    static constinit zembla::BindingSlot<LocalNotification_GetInt::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::get_repeatCalendar()"};
    return static_cast<CalendarIdentifier>(s_Binding(this));
}

// Uses the same integer signature as the repeat interval; only the key tells the two bindings
// apart.
void LocalNotification::set_repeatCalendar(CalendarIdentifier value)
{
    static constinit zembla::BindingSlot<LocalNotification_SetInt::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::set_repeatCalendar(OrvexEngine.iOS.CalendarIdentifier)"};
    s_Binding(this, static_cast<int32_t>(value));
}

// A plain count, so it uses the integer signature without the cast the enum properties need.
int32_t LocalNotification::get_applicationIconBadgeNumber()
{
    static constinit zembla::BindingSlot<LocalNotification_GetInt::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::get_applicationIconBadgeNumber()"};
    return s_Binding(this);
}

void LocalNotification::set_applicationIconBadgeNumber(int32_t value)
{
    static constinit zembla::BindingSlot<LocalNotification_SetInt::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::set_applicationIconBadgeNumber(System.Int32)"};
    s_Binding(this, value);
}

bool LocalNotification::get_hasAction()
{
    static constinit zembla::BindingSlot<LocalNotification_GetBool::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::get_hasAction()"};
    return s_Binding(this);
}

void LocalNotification::set_hasAction(bool value)
{
    static constinit zembla::BindingSlot<LocalNotification_SetBool::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::set_hasAction(System.Boolean)"};
    // The flag is sent as an integer, exactly 1 or 0.
    s_Binding(this, value ? 1 : 0);
}

// Belongs to the class and not to one notification: no object is passed, hence a signature type of
// its own.
Ref<String> LocalNotification::get_defaultSoundName()
{
    static constinit zembla::BindingSlot<LocalNotification_get_defaultSoundName::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::get_defaultSoundName()"};
    return Ref<String>(s_Binding());
}

Ref<zembla::IDictionary> LocalNotification::get_userInfo()
{
    static constinit zembla::BindingSlot<LocalNotification_get_userInfo::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::get_userInfo()"};
    return AsDictionary(s_Binding(this));
}

// The reverse of AsDictionary: the interface reference is turned back into the object behind it,
// which is what the binding takes.
void LocalNotification::set_userInfo(Ref<zembla::IDictionary> value)
{
    static constinit zembla::BindingSlot<LocalNotification_set_userInfo::Function> s_Binding{
        "OrvexEngine.iOS.LocalNotification::set_userInfo(System.Collections.IDictionary)"};
    s_Binding(this, value.AsObject());
}

// Remote notifications have getters but no setters here, so scripts can read what arrived but not
// change it. The signature types are separate from those of LocalNotification, even where the
// managed method names are equal.
Ref<String> RemoteNotification::get_alertBody()
{
    static constinit zembla::BindingSlot<RemoteNotification_GetText::Function> s_Binding{
        "OrvexEngine.iOS.RemoteNotification::get_alertBody()"};
    return Ref<String>(s_Binding(this));
}

Ref<String> RemoteNotification::get_soundName()
{
    static constinit zembla::BindingSlot<RemoteNotification_GetText::Function> s_Binding{
        "OrvexEngine.iOS.RemoteNotification::get_soundName()"};
    return Ref<String>(s_Binding(this));
}

bool RemoteNotification::get_hasAction()
{
    static constinit zembla::BindingSlot<RemoteNotification_get_hasAction::Function> s_Binding{
        "OrvexEngine.iOS.RemoteNotification::get_hasAction()"};
    return s_Binding(this);
}

int32_t RemoteNotification::get_applicationIconBadgeNumber()
{
    static constinit zembla::BindingSlot<RemoteNotification_get_applicationIconBadgeNumber::Function>
        s_Binding{"OrvexEngine.iOS.RemoteNotification::get_applicationIconBadgeNumber()"};
    return s_Binding(this);
}

// As for local notifications, the result is an untyped object until AsDictionary converts it.
Ref<zembla::IDictionary> RemoteNotification::get_userInfo()
{
    static constinit zembla::BindingSlot<RemoteNotification_get_userInfo::Function> s_Binding{
        "OrvexEngine.iOS.RemoteNotification::get_userInfo()"};
    return AsDictionary(s_Binding(this));
}

void RemoteNotification::Destroy()
{
    static constinit zembla::BindingSlot<RemoteNotification_Destroy::Function> s_Binding{
        "OrvexEngine.iOS.RemoteNotification::Destroy()"};
    s_Binding(this);
}

namespace
{
constexpr uint32_t kPublic = zembla::kMethodAttrPublic;
// The special-name flag marks the get_ and set_ methods as property accessors for reflection.
constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
constexpr uint32_t kPrivate = zembla::kMethodAttrPrivate;
} // namespace

// Registers only the enum's name and visibility; its values are not listed here.
void ZemblaDescribe(zembla::ClassBuilder<CalendarUnit>& c)
{
    c.Name("OrvexEngine.iOS", "CalendarUnit").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(CalendarUnit);

void ZemblaDescribe(zembla::ClassBuilder<CalendarIdentifier>& c)
{
    c.Name("OrvexEngine.iOS", "CalendarIdentifier").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(CalendarIdentifier);

// Ties each C++ member to the name that managed code uses. The strings are not checked against the
// members, so a new property needs its method, its binding key and its entry here to agree.
void ZemblaDescribe(zembla::ClassBuilder<LocalNotification>& c)
{
    c.Name("OrvexEngine.iOS", "LocalNotification")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, LocalNotification, nativeWrapper, zembla::kFieldAttrPrivate);
    // Registered by address, so a managed read sees the same value the fire date accessors use.
    c.StaticField("referenceDateTicks", &LocalNotification::referenceDateTicks, zembla::kFieldAttrPrivate);
    c.Method<&LocalNotification::Ctor>(".ctor", kPublic | zembla::kMethodAttrSpecialName |
                                                    zembla::kMethodAttrRTSpecialName);
    // These four are helpers for the class itself. Scripts don't see the fire date in seconds,
    // only the DateTime property below.
    c.Method<&LocalNotification::InitWrapper>("InitWrapper", kPrivate);
    c.Method<&LocalNotification::GetFireDate>("GetFireDate", kPrivate);
    c.Method<&LocalNotification::SetFireDate>("SetFireDate", kPrivate);
    c.Method<&LocalNotification::Destroy>("Destroy", kPrivate);
    c.Method<&LocalNotification::get_fireDate>("get_fireDate", kAccessor);
    c.Method<&LocalNotification::set_fireDate>("set_fireDate", kAccessor);
    c.Method<&LocalNotification::get_timeZone>("get_timeZone", kAccessor);
    c.Method<&LocalNotification::set_timeZone>("set_timeZone", kAccessor);
    c.Method<&LocalNotification::get_repeatInterval>("get_repeatInterval", kAccessor);
    c.Method<&LocalNotification::set_repeatInterval>("set_repeatInterval", kAccessor);
    c.Method<&LocalNotification::get_repeatCalendar>("get_repeatCalendar", kAccessor);
    c.Method<&LocalNotification::set_repeatCalendar>("set_repeatCalendar", kAccessor);
    c.Method<&LocalNotification::get_alertBody>("get_alertBody", kAccessor);
    c.Method<&LocalNotification::set_alertBody>("set_alertBody", kAccessor);
    c.Method<&LocalNotification::get_alertAction>("get_alertAction", kAccessor);
    c.Method<&LocalNotification::set_alertAction>("set_alertAction", kAccessor);
    c.Method<&LocalNotification::get_hasAction>("get_hasAction", kAccessor);
    c.Method<&LocalNotification::set_hasAction>("set_hasAction", kAccessor);
    c.Method<&LocalNotification::get_alertLaunchImage>("get_alertLaunchImage", kAccessor);
    c.Method<&LocalNotification::set_alertLaunchImage>("set_alertLaunchImage", kAccessor);
    c.Method<&LocalNotification::get_applicationIconBadgeNumber>("get_applicationIconBadgeNumber", kAccessor);
    c.Method<&LocalNotification::set_applicationIconBadgeNumber>("set_applicationIconBadgeNumber", kAccessor);
    c.Method<&LocalNotification::get_soundName>("get_soundName", kAccessor);
    c.Method<&LocalNotification::set_soundName>("set_soundName", kAccessor);
    c.Method<&LocalNotification::get_defaultSoundName>("get_defaultSoundName", kAccessor);
    c.Method<&LocalNotification::get_userInfo>("get_userInfo", kAccessor);
    c.Method<&LocalNotification::set_userInfo>("set_userInfo", kAccessor);
}
ZEMBLA_REGISTER(LocalNotification);

void ZemblaDescribe(zembla::ClassBuilder<RemoteNotification>& c)
{
    c.Name("OrvexEngine.iOS", "RemoteNotification")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // The field is private, so scripts get at the record's contents only through the accessors
    // below.
    ZEMBLA_FIELD(c, RemoteNotification, nativeRecord, zembla::kFieldAttrPrivate);
    c.Method<&RemoteNotification::get_alertBody>("get_alertBody", kAccessor);
    c.Method<&RemoteNotification::get_hasAction>("get_hasAction", kAccessor);
    c.Method<&RemoteNotification::get_applicationIconBadgeNumber>("get_applicationIconBadgeNumber",
                                                                  kAccessor);
    c.Method<&RemoteNotification::get_soundName>("get_soundName", kAccessor);
    c.Method<&RemoteNotification::get_userInfo>("get_userInfo", kAccessor);
    // Private like its LocalNotification counterpart, so ordinary script code can't call it
    // directly. No constructor is described for this class here.
    c.Method<&RemoteNotification::Destroy>("Destroy", kPrivate);
}
ZEMBLA_REGISTER(RemoteNotification);
} // namespace OrvexEngine::iOS
