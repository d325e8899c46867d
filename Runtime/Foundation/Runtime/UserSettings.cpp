/*
 * Passes string settings straight to the platform's user-defaults store and keeps booleans there
 * as the words yes and no, through the same string functions.
 */
#include "Runtime/Foundation/Runtime/UserSettings.h"

#include "Runtime/Foundation/Platform/PlatformUserDefaults.h"

EngineString ReadUserSetting(std::string_view key, std::string_view defaultValue)
{
    return PlatformReadUserDefaultString(key, defaultValue);
}

void WriteUserSetting(std::string_view key, std::string_view text)
{
    PlatformWriteUserDefaultString(key, text);
}

bool ReadUserSettingBool(std::string_view key, bool defaultValue)
{
    EngineString value = ReadUserSetting(key, "");
    // The match is exact, so a stored "YES" or "1" gives defaultValue.
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}

void WriteUserSettingBool(std::string_view key, bool value)
{
    WriteUserSetting(key, value ? "yes" : "no");
}
