#pragma once

// Persistent string settings for scripts, by key, over the engine's
// preference store. Values reach the disk when the player pauses, resumes or
// shuts down.

#include "Platform/Zembla/corlib/Exception.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"

namespace OrvexEngine
{
ORVEX_NATIVE_BINDING(PlayerPrefs_TrySetSetString, bool (*)(zembla::String*, zembla::String*));
ORVEX_NATIVE_BINDING(PlayerPrefs_GetString, zembla::String* (*)(zembla::String*, zembla::String*));
ORVEX_NATIVE_BINDING(PlayerPrefs_HasKey, bool (*)(zembla::String*));
ORVEX_NATIVE_BINDING(PlayerPrefs_DeleteAll, void (*)());

// Raised when the store refuses a value.
class PrefsException : public zembla::Exception
{
    ZEMBLA_CLASS(PrefsException, zembla::Exception)
public:
    void Ctor(zembla::Ref<zembla::String> error);
};

struct PlayerPrefs
{
    static bool TrySetSetString(zembla::Ref<zembla::String> key, zembla::Ref<zembla::String> value);
    // Stores the value; raises PrefsException when the store refuses it.
    static void SetString(zembla::Ref<zembla::String> key, zembla::Ref<zembla::String> value);
    // The stored string, else the default ("" for the one-argument form).
    static zembla::Ref<zembla::String> GetString(zembla::Ref<zembla::String> key,
                                                 zembla::Ref<zembla::String> defaultValue);
    static zembla::Ref<zembla::String> GetString(zembla::Ref<zembla::String> key);
    static bool HasKey(zembla::Ref<zembla::String> key);
    static void DeleteAll();
};
} // namespace OrvexEngine
