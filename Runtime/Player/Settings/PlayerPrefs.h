#pragma once

#include <cstdint>
#include <string_view>

#include "Runtime/Foundation/Strings/EngineString.h"

// The engine's preference store over the device's user defaults: integers
// and strings by key. Keys are UTF-8 texts in which every "@" counts as "_",
// so two keys that differ only there name one entry. The store keeps no state
// of its own; the user defaults are written to disk at SynchronizeUserDefaults
// (pause, resume and player clean-up). Safe from any thread.

// The key as the user defaults see it: every "@" replaced by "_".
EngineString PrefsKeyToNSString(std::string_view key);

// The stored integer truncated to 32 bits when the key holds a number of an
// integer kind (booleans included), else the default.
int32_t PlayerPrefsGetInt(std::string_view key, int32_t defaultValue);
// Stores the value as an integer; no synchronisation is forced.
void PlayerPrefsSetInt(std::string_view key, int32_t value);
// Stores the UTF-8 text; always true (a text that is not valid UTF-8 removes the key).
bool PlayerPrefsSetString(std::string_view key, std::string_view value);
// The stored text when the key holds a string, else a copy of the default.
EngineString PlayerPrefsGetString(std::string_view key, std::string_view defaultValue);
// Whether any value is stored under the key.
bool PlayerPrefsHasKey(std::string_view key);
// Removes every key the user defaults list.
void PlayerPrefsDeleteAll();
// Asks the user defaults to write to disk now.
void SynchronizeUserDefaults();
