#pragma once

#include <string_view>

#include "Runtime/Foundation/Strings/EngineString.h"

// Saved settings in the platform's user-defaults store. Main thread.
EngineString ReadUserSetting(std::string_view key, std::string_view defaultValue);
void WriteUserSetting(std::string_view key, std::string_view text);

// Stored as exactly "yes" or "no"; any other stored text, or none, reads as
// the default.
bool ReadUserSettingBool(std::string_view key, bool defaultValue);
void WriteUserSettingBool(std::string_view key, bool value);
