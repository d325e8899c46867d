#pragma once

#include <string_view>

#include "Runtime/Foundation/Strings/EngineString.h"

// Stand-in for the device's standard user defaults: string values by key,
// kept in the file GetUserDefaultsFilePath() names (one escaped "key=value"
// line per entry). Every write replaces the file as a whole through a
// temporary file and a rename, so a crash leaves the old or the new file,
// never a torn one. Reads and writes are serialised within the process.

// The value stored under the key, else the default.
EngineString PlatformReadUserDefaultString(std::string_view key, std::string_view defaultValue);
// Stores the text under the key; a failure is logged and the store is unchanged.
void PlatformWriteUserDefaultString(std::string_view key, std::string_view text);
