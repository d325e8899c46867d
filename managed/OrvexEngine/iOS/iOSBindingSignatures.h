/*
 * Names the native functions behind the iOS script classes and Handheld and fixes the
 * function-pointer type of each. The classes are only forward-declared, since the signatures need
 * no more than pointers to them. The notification bindings other than the default sound name take
 * the managed object itself, while the two advertisement bindings take a bare pointer. Strings and
 * dictionaries cross as plain managed pointers, not as Ref.
 */
#pragma once

// Signatures of the native bindings of the "OrvexEngine.iOS" classes and of
// Handheld, shared by the managed slots and the native registrar.

#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"

#include <cstdint>

namespace OrvexEngine
{
class Handheld;
namespace iOS
{
class LocalNotification;
class RemoteNotification;

ORVEX_NATIVE_BINDING(Device_get_generation, int32_t (*)());
ORVEX_NATIVE_BINDING(ADBannerView_Native_DestroyBanner, void (*)(void*));
ORVEX_NATIVE_BINDING(ADInterstitialAd_Native_DestroyInterstitial, void (*)(void*));

// Returns nothing: the new native part reaches the script object by being written into it through
// this pointer.
ORVEX_NATIVE_BINDING(LocalNotification_InitWrapper, void (*)(LocalNotification*));
ORVEX_NATIVE_BINDING(LocalNotification_Destroy, void (*)(LocalNotification*));
ORVEX_NATIVE_BINDING(LocalNotification_GetFireDate, double (*)(LocalNotification*));
ORVEX_NATIVE_BINDING(LocalNotification_SetFireDate, void (*)(LocalNotification*, double));
// No argument names the property, so one function cannot tell alertBody from soundName by what it
// is passed.
ORVEX_NATIVE_BINDING(LocalNotification_GetText, zembla::String* (*)(LocalNotification*));
ORVEX_NATIVE_BINDING(LocalNotification_SetText, void (*)(LocalNotification*, zembla::String*));
ORVEX_NATIVE_BINDING(LocalNotification_GetInt, int32_t (*)(LocalNotification*));
ORVEX_NATIVE_BINDING(LocalNotification_SetInt, void (*)(LocalNotification*, int32_t));
ORVEX_NATIVE_BINDING(LocalNotification_GetBool, bool (*)(LocalNotification*));
// Booleans arrive as 32-bit integers.
ORVEX_NATIVE_BINDING(LocalNotification_SetBool, void (*)(LocalNotification*, int32_t));
ORVEX_NATIVE_BINDING(LocalNotification_get_defaultSoundName, zembla::String* (*)());
// Typed as a plain object although scripts see an IDictionary, so this signature does not enforce
// the dictionary type.
ORVEX_NATIVE_BINDING(LocalNotification_get_userInfo, zembla::Object* (*)(LocalNotification*));
ORVEX_NATIVE_BINDING(LocalNotification_set_userInfo, void (*)(LocalNotification*, zembla::Object*));

ORVEX_NATIVE_BINDING(RemoteNotification_GetText, zembla::String* (*)(RemoteNotification*));
ORVEX_NATIVE_BINDING(RemoteNotification_get_hasAction, bool (*)(RemoteNotification*));
ORVEX_NATIVE_BINDING(RemoteNotification_get_applicationIconBadgeNumber, int32_t (*)(RemoteNotification*));
ORVEX_NATIVE_BINDING(RemoteNotification_get_userInfo, zembla::Object* (*)(RemoteNotification*));
ORVEX_NATIVE_BINDING(RemoteNotification_Destroy, void (*)(RemoteNotification*));
} // namespace iOS

ORVEX_NATIVE_BINDING(Handheld_Vibrate, void (*)());
} // namespace OrvexEngine
