// Native side of the "OrvexEngine.iOS" classes and of Handheld: the device
// generation, vibration, the release of ad objects and every field of local
// and remote notifications. The notification classes keep the address of
// their native part in their first field; a getter of a record without a
// platform notification answers its neutral value.

#include "Platform/iOS/Foundation/NSObject.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/iOS/Device/DeviceServices.h"
#include "Runtime/iOS/Notifications/LocalNotificationWrapper.h"
#include "Runtime/iOS/Notifications/NotificationValueConversion.h"
#include "Runtime/iOS/Notifications/RemoteNotificationRecord.h"
#include "managed/OrvexEngine/iOS/Notifications.h"
#include "managed/OrvexEngine/iOS/iOSBindingSignatures.h"

namespace OrvexEngine
{
namespace
{
using iOS::LocalNotification;
using iOS::RemoteNotification;

// The object itself must not be null, but its wrapper may be: before InitWrapper or after Destroy
// the null is passed on to the notification functions, which get no further check here.
LocalNotificationWrapper* WrapperOf(LocalNotification* self)
{
    return static_cast<LocalNotificationWrapper*>(self->nativeWrapper);
}

// Can return null, and unlike the local getters, the remote ones below test for that themselves.
RemoteNotificationRecord* RecordOf(RemoteNotification* self)
{
    return static_cast<RemoteNotificationRecord*>(self->nativeRecord);
}

// A new managed string of the text; null for no text.
zembla::String* NewString(const char* text)
{
    // Keeps "no text" apart from empty text: a null pointer gives a null string, while "" gives an
    // empty managed string.
    return text != nullptr ? ScriptingStringNew(text) : nullptr;
}

int32_t Device_CUSTOM_get_generation()
{
    return QueryDeviceGeneration();
}
void Handheld_CUSTOM_Vibrate()
{
    VibrateDevice();
}
// The argument is the native object's address passed by value, so nothing here clears the caller's
// copy. The caller must treat that address as given up after the call.
void ADBannerView_CUSTOM_Native_DestroyBanner(void* banner)
{
    ReleaseRetainedObject(banner);
}
void ADInterstitialAd_CUSTOM_Native_DestroyInterstitial(void* interstitial)
{
    // Uses the release variant for a pointer that may hold nothing, unlike the banner above.
    ReleaseRetainedObjectIfAny(interstitial);
}

void LocalNotification_CUSTOM_InitWrapper(LocalNotification* self)
{
    // Overwrites the field without looking at its old value. Call it once per object, or again
    // only after Destroy, or the earlier wrapper is no longer reachable from this object.
    self->nativeWrapper = CreateLocalNotification();
}

void LocalNotification_CUSTOM_Destroy(LocalNotification* self)
{
    // Makes a repeated Destroy harmless, and covers an object whose wrapper was never created.
    if (self->nativeWrapper == nullptr)
        return;
    DestroyLocalNotification(WrapperOf(self));
    // Cleared after the call because WrapperOf reads this field to find what to destroy. Later
    // calls on the object then pass null instead of a stale address.
    self->nativeWrapper = nullptr;
}

double LocalNotification_CUSTOM_GetFireDate(LocalNotification* self)
{
    // The date crosses as a plain number of seconds, unchanged in both directions, so getter and
    // setter must agree on the reference date.
    return GetLocalNotificationFireDate(WrapperOf(self));
}
void LocalNotification_CUSTOM_SetFireDate(LocalNotification* self, double seconds)
{
    SetLocalNotificationFireDate(WrapperOf(self), seconds);
}

zembla::String* LocalNotification_CUSTOM_get_timeZone(LocalNotification* self)
{
    return NewString(GetLocalNotificationTimeZone(WrapperOf(self)));
}
void LocalNotification_CUSTOM_set_timeZone(LocalNotification* self, zembla::String* name)
{
    // A null name is forwarded as a null pointer, not turned into empty text. It mirrors the
    // getter, where a null pointer becomes a null string.
    if (ScriptingRefIsNull(reinterpret_cast<ScriptingObjectPtr>(name)))
        SetLocalNotificationTimeZone(WrapperOf(self), nullptr);
    else
        SetLocalNotificationTimeZone(WrapperOf(self), ScriptingStringToCpp(name).c_str());
}

int32_t LocalNotification_CUSTOM_get_repeatInterval(LocalNotification* self)
{
    // The native side uses an unsigned value and the managed side a signed one. The casts here and
    // in the setter keep the bits: -1 goes in as 4294967295 and that value comes back as -1.
    return static_cast<int32_t>(GetLocalNotificationRepeatInterval(WrapperOf(self)));
}
void LocalNotification_CUSTOM_set_repeatInterval(LocalNotification* self, int32_t interval)
{
    SetLocalNotificationRepeatInterval(WrapperOf(self), static_cast<uint32_t>(interval));
}
int32_t LocalNotification_CUSTOM_get_repeatCalendar(LocalNotification* self)
{
    return GetLocalNotificationRepeatCalendar(WrapperOf(self));
}
void LocalNotification_CUSTOM_set_repeatCalendar(LocalNotification* self, int32_t number)
{
    // The calendar number is signed on both sides, so it needs no cast, unlike the interval.
    SetLocalNotificationRepeatCalendar(WrapperOf(self), number);
}

// One body serves four text fields: alert body, alert action, launch image and sound name. The
// field is a template argument because the managed call passes only the object; each instance is
// then an ordinary function whose address can be registered.
template <LocalNotificationText Which>
zembla::String* LocalNotification_CUSTOM_GetText(LocalNotification* self)
{
    return NewString(GetLocalNotificationText(WrapperOf(self), Which));
}
template <LocalNotificationText Which>
void LocalNotification_CUSTOM_SetText(LocalNotification* self, zembla::String* text)
{
    // As with the time zone, null and empty text stay distinct: null goes on as a null pointer, ""
    // as a pointer to empty text.
    if (ScriptingRefIsNull(reinterpret_cast<ScriptingObjectPtr>(text)))
        SetLocalNotificationText(WrapperOf(self), Which, nullptr);
    else
        SetLocalNotificationText(WrapperOf(self), Which, ScriptingStringToCpp(text).c_str());
}

bool LocalNotification_CUSTOM_get_hasAction(LocalNotification* self)
{
    return GetLocalNotificationHasAction(WrapperOf(self));
}
void LocalNotification_CUSTOM_set_hasAction(LocalNotification* self, int32_t hasAction)
{
    // The setter receives an integer while the getter returns a bool; any nonzero value sets the
    // flag.
    SetLocalNotificationHasAction(WrapperOf(self), hasAction != 0);
}
int32_t LocalNotification_CUSTOM_get_applicationIconBadgeNumber(LocalNotification* self)
{
    return GetLocalNotificationBadgeNumber(WrapperOf(self));
}
void LocalNotification_CUSTOM_set_applicationIconBadgeNumber(LocalNotification* self, int32_t badge)
{
    SetLocalNotificationBadgeNumber(WrapperOf(self), badge);
}
// Takes no object, because the default name is the same for all notifications. It is null if the
// platform side supplies no name.
zembla::String* LocalNotification_CUSTOM_get_defaultSoundName()
{
    return NewString(GetLocalNotificationDefaultSoundName());
}

zembla::Object* LocalNotification_CUSTOM_get_userInfo(LocalNotification* self)
{
    // Works in two steps: the notification's dictionary is fetched, then the result is turned into
    // a managed object.
    return ToManagedObject(GetLocalNotificationUserInfo(WrapperOf(self)));
}
void LocalNotification_CUSTOM_set_userInfo(LocalNotification* self, zembla::Object* dictionary)
{
    // The reverse path of the getter. A null dictionary is not singled out here and goes through
    // the conversion like any other value.
    SetLocalNotificationUserInfo(WrapperOf(self), FromManagedObject(dictionary));
}

zembla::String* RemoteNotification_CUSTOM_get_alertBody(RemoteNotification* self)
{
    const RemoteNotificationRecord* record = RecordOf(self);
    // A missing record gives a null string, while a record with an empty body gives an empty one.
    // The record stores its length, so the text is built from data and size instead of going
    // through NewString.
    return record != nullptr
               ? ScriptingStringNewWithLength(record->alertBody.data(), record->alertBody.size())
               : nullptr;
}
zembla::String* RemoteNotification_CUSTOM_get_soundName(RemoteNotification* self)
{
    const RemoteNotificationRecord* record = RecordOf(self);
    return record != nullptr
               ? ScriptingStringNewWithLength(record->soundName.data(), record->soundName.size())
               : nullptr;
}
bool RemoteNotification_CUSTOM_get_hasAction(RemoteNotification* self)
{
    // The null test comes first and stops the evaluation, so the field is read only from an
    // existing record.
    return RecordOf(self) != nullptr && RecordOf(self)->hasAction;
}
int32_t RemoteNotification_CUSTOM_get_applicationIconBadgeNumber(RemoteNotification* self)
{
    // A result of 0 can mean either a badge number of 0 or no record at all.
    return RecordOf(self) != nullptr ? RecordOf(self)->badge : 0;
}
zembla::Object* RemoteNotification_CUSTOM_get_userInfo(RemoteNotification* self)
{
    const RemoteNotificationRecord* record = RecordOf(self);
    // A missing record still runs the conversion, with a null dictionary, so both cases share one
    // path. get() only lends the dictionary; the record keeps its ownership.
    return ToManagedObject(NSDictionaryToHashtable(record != nullptr ? record->userInfo.get() : nullptr));
}
void RemoteNotification_CUSTOM_Destroy(RemoteNotification* self)
{
    // As with local notifications, a second Destroy does nothing.
    if (self->nativeRecord == nullptr)
        return;
    DestroyRemoteNotificationRecord(RecordOf(self));
    // After this the getters above find no record and return null, false or 0 instead of reading
    // freed memory.
    self->nativeRecord = nullptr;
}
} // namespace

// Connects the managed names to the functions above. The signature types are in the iOS namespace,
// hence the using directive inside this function.
void RegisteriOSBindings()
{
    using namespace iOS;
    RegisterNativeBinding<Device_get_generation>("OrvexEngine.iOS.Device::get_generation",
                                                 &Device_CUSTOM_get_generation);
    RegisterNativeBinding<Handheld_Vibrate>("OrvexEngine.Handheld::Vibrate", &Handheld_CUSTOM_Vibrate);
    RegisterNativeBinding<ADBannerView_Native_DestroyBanner>(
        "OrvexEngine.iOS.ADBannerView::Native_DestroyBanner", &ADBannerView_CUSTOM_Native_DestroyBanner);
    RegisterNativeBinding<ADInterstitialAd_Native_DestroyInterstitial>(
        "OrvexEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial",
        &ADInterstitialAd_CUSTOM_Native_DestroyInterstitial);

    // Literal names: a name built at run time would bring string code into
    // every program that links the object model.
    RegisterNativeBinding<LocalNotification_InitWrapper>("OrvexEngine.iOS.LocalNotification::InitWrapper",
                                                         &LocalNotification_CUSTOM_InitWrapper);
    RegisterNativeBinding<LocalNotification_Destroy>("OrvexEngine.iOS.LocalNotification::Destroy",
                                                     &LocalNotification_CUSTOM_Destroy);
    RegisterNativeBinding<LocalNotification_GetFireDate>("OrvexEngine.iOS.LocalNotification::GetFireDate",
                                                         &LocalNotification_CUSTOM_GetFireDate);
    RegisterNativeBinding<LocalNotification_SetFireDate>("OrvexEngine.iOS.LocalNotification::SetFireDate",
                                                         &LocalNotification_CUSTOM_SetFireDate);
    // The signature type describes only the shape of the call, so the time zone shares it with the
    // other text getters even though it has a function of its own.
    RegisterNativeBinding<LocalNotification_GetText>("OrvexEngine.iOS.LocalNotification::get_timeZone",
                                                     &LocalNotification_CUSTOM_get_timeZone);
    RegisterNativeBinding<LocalNotification_SetText>("OrvexEngine.iOS.LocalNotification::set_timeZone",
                                                     &LocalNotification_CUSTOM_set_timeZone);
    // The interval, the calendar and the badge number share one integer getter type and one
    // integer setter type; only the name string and the function tell them apart.
    RegisterNativeBinding<LocalNotification_GetInt>("OrvexEngine.iOS.LocalNotification::get_repeatInterval",
                                                    &LocalNotification_CUSTOM_get_repeatInterval);
    RegisterNativeBinding<LocalNotification_SetInt>("OrvexEngine.iOS.LocalNotification::set_repeatInterval",
                                                    &LocalNotification_CUSTOM_set_repeatInterval);
    RegisterNativeBinding<LocalNotification_GetInt>("OrvexEngine.iOS.LocalNotification::get_repeatCalendar",
                                                    &LocalNotification_CUSTOM_get_repeatCalendar);
    RegisterNativeBinding<LocalNotification_SetInt>("OrvexEngine.iOS.LocalNotification::set_repeatCalendar",
                                                    &LocalNotification_CUSTOM_set_repeatCalendar);
    // The field in the template argument must match the one in the name. All four instances have
    // the same signature, so a mismatch would compile and a script would read one text under
    // another's name.
    RegisterNativeBinding<LocalNotification_GetText>(
        "OrvexEngine.iOS.LocalNotification::get_alertBody",
        &LocalNotification_CUSTOM_GetText<kLocalNotificationAlertBody>);
    RegisterNativeBinding<LocalNotification_SetText>(
        "OrvexEngine.iOS.LocalNotification::set_alertBody",
        &LocalNotification_CUSTOM_SetText<kLocalNotificationAlertBody>);
    RegisterNativeBinding<LocalNotification_GetText>(
        "OrvexEngine.iOS.LocalNotification::get_alertAction",
        &LocalNotification_CUSTOM_GetText<kLocalNotificationAlertAction>);
    // Getter and setter of a field must name the same template argument, or a text written by a
    // script would not be the one it reads back.
    RegisterNativeBinding<LocalNotification_SetText>(
        "OrvexEngine.iOS.LocalNotification::set_alertAction",
        &LocalNotification_CUSTOM_SetText<kLocalNotificationAlertAction>);
    RegisterNativeBinding<LocalNotification_GetText>(
        "OrvexEngine.iOS.LocalNotification::get_alertLaunchImage",
        &LocalNotification_CUSTOM_GetText<kLocalNotificationAlertLaunchImage>);
    RegisterNativeBinding<LocalNotification_SetText>(
        "OrvexEngine.iOS.LocalNotification::set_alertLaunchImage",
        &LocalNotification_CUSTOM_SetText<kLocalNotificationAlertLaunchImage>);
    RegisterNativeBinding<LocalNotification_GetText>(
        "OrvexEngine.iOS.LocalNotification::get_soundName",
        &LocalNotification_CUSTOM_GetText<kLocalNotificationSoundName>);
    RegisterNativeBinding<LocalNotification_SetText>(
        "OrvexEngine.iOS.LocalNotification::set_soundName",
        &LocalNotification_CUSTOM_SetText<kLocalNotificationSoundName>);
    // The getter's type returns a bool but the setter's takes a 32-bit integer, as the two
    // functions are declared above.
    RegisterNativeBinding<LocalNotification_GetBool>("OrvexEngine.iOS.LocalNotification::get_hasAction",
                                                     &LocalNotification_CUSTOM_get_hasAction);
    RegisterNativeBinding<LocalNotification_SetBool>("OrvexEngine.iOS.LocalNotification::set_hasAction",
                                                     &LocalNotification_CUSTOM_set_hasAction);
    RegisterNativeBinding<LocalNotification_GetInt>(
        "OrvexEngine.iOS.LocalNotification::get_applicationIconBadgeNumber",
        &LocalNotification_CUSTOM_get_applicationIconBadgeNumber);
    RegisterNativeBinding<LocalNotification_SetInt>(
        "OrvexEngine.iOS.LocalNotification::set_applicationIconBadgeNumber",
        &LocalNotification_CUSTOM_set_applicationIconBadgeNumber);
    // Has its own signature type rather than the shared text getter's, because it is called
    // without an object.
    RegisterNativeBinding<LocalNotification_get_defaultSoundName>(
        "OrvexEngine.iOS.LocalNotification::get_defaultSoundName",
        &LocalNotification_CUSTOM_get_defaultSoundName);
    RegisterNativeBinding<LocalNotification_get_userInfo>("OrvexEngine.iOS.LocalNotification::get_userInfo",
                                                          &LocalNotification_CUSTOM_get_userInfo);
    RegisterNativeBinding<LocalNotification_set_userInfo>("OrvexEngine.iOS.LocalNotification::set_userInfo",
                                                          &LocalNotification_CUSTOM_set_userInfo);

    // Remote notifications get getters and Destroy but no setters or InitWrapper: within this unit
    // the record is read and released, never created.
    RegisterNativeBinding<RemoteNotification_GetText>("OrvexEngine.iOS.RemoteNotification::get_alertBody",
                                                      &RemoteNotification_CUSTOM_get_alertBody);
    RegisterNativeBinding<RemoteNotification_GetText>("OrvexEngine.iOS.RemoteNotification::get_soundName",
                                                      &RemoteNotification_CUSTOM_get_soundName);
    RegisterNativeBinding<RemoteNotification_get_hasAction>(
        "OrvexEngine.iOS.RemoteNotification::get_hasAction", &RemoteNotification_CUSTOM_get_hasAction);
    RegisterNativeBinding<RemoteNotification_get_applicationIconBadgeNumber>(
        "OrvexEngine.iOS.RemoteNotification::get_applicationIconBadgeNumber",
        &RemoteNotification_CUSTOM_get_applicationIconBadgeNumber);
    RegisterNativeBinding<RemoteNotification_get_userInfo>("OrvexEngine.iOS.RemoteNotification::get_userInfo",
                                                           &RemoteNotification_CUSTOM_get_userInfo);
    // This is the only path in this unit that frees the record, so a script object that is never
    // destroyed keeps it.
    RegisterNativeBinding<RemoteNotification_Destroy>("OrvexEngine.iOS.RemoteNotification::Destroy",
                                                      &RemoteNotification_CUSTOM_Destroy);
}

ORVEX_NATIVE_BINDING_UNIT(iOSBindings);
} // namespace OrvexEngine
