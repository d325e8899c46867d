/*
 * Reads and writes preferences by passing each call straight to the platform's user defaults,
 * after caller-supplied keys have been rewritten to their stored form.
 */
#include "Runtime/Player/Settings/PlayerPrefs.h"

#include "Runtime/Foundation/Platform/PlatformUserDefaults.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"

namespace
{
// The player writes the preferences out when it shuts down.
struct SynchronizeOnCleanupInstaller
{
    SynchronizeOnCleanupInstaller()
    {
        // Set during static initialisation, so the hook is in place before the player starts.
        GetPlayerServiceHooks().synchronizeUserDefaults = &SynchronizeUserDefaults;
    }
} s_SynchronizeOnCleanupInstaller;
} // namespace

EngineString PrefsKeyToNSString(std::string_view key)
{
    EngineString platformKey(key.data(), key.size());
    for (char& c : platformKey)
    {
        // Working byte by byte is fine for UTF-8, where "@" never occurs inside a multi-byte
        // character.
        if (c == '@')
            c = '_';
    }
    return platformKey;
}

int32_t PlayerPrefsGetInt(std::string_view key, int32_t defaultValue)
{
    UserDefaultValue value;
    if (!PlatformGetUserDefault(PrefsKeyToNSString(key), value) || value.kind != UserDefaultValue::kNumber ||
        !IsIntegerTypeEncoding(value.typeEncoding))
        return defaultValue;
    // Keeps the low 32 bits: 4294967297 gives 1 and 4294967295 gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value.integer)));
}

void PlayerPrefsSetInt(std::string_view key, int32_t value)
{
    PlatformSetUserDefaultInteger(PrefsKeyToNSString(key), value, 'q');
}

bool PlayerPrefsSetString(std::string_view key, std::string_view value)
{
    PlatformSetUserDefaultString(PrefsKeyToNSString(key), value);
    return true;
}

EngineString PlayerPrefsGetString(std::string_view key, std::string_view defaultValue)
{
    return PlatformReadUserDefaultString(PrefsKeyToNSString(key), defaultValue);
}

bool PlayerPrefsHasKey(std::string_view key)
{
    return PlatformHasUserDefault(PrefsKeyToNSString(key));
}

void PlayerPrefsDeleteAll()
{
    // These keys come from the store in their final form, so they are not rewritten.
    for (const EngineString& key : PlatformUserDefaultKeys())
        PlatformRemoveUserDefault(key);
}

void SynchronizeUserDefaults()
{
    PlatformSynchronizeUserDefaults();
}
