#pragma once

#include <cstdint>

// The engine's preference store over the device's user defaults. Keys are
// UTF-8 texts in which every "@" counts as "_". Safe from any thread.

// The integer stored under the key, else the default.
int32_t PlayerPrefsGetInt(const char* key, int32_t defaultValue);
// Stores the integer under the key; the store writes it through at once.
void PlayerPrefsSetInt(const char* key, int32_t value);
