#pragma once

#include <cstdint>
#include <string_view>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"

// Stand-in for the device's standard user defaults: strings and numbers by
// key, kept in the file GetUserDefaultsFilePath() names.
//
// The file is read once (again only when the data folder changes) and the
// values live in memory; changes reach the file at PlatformSynchronizeUserDefaults,
// which the player calls when it pauses, resumes and shuts down. A write
// replaces the file as a whole (WriteFileAtomically, mode 0600): a temporary file, fsync
// and a rename, so a crash leaves the old or the new file, never a torn one.
//
// Safe from any thread: one lock guards the values and the file.

struct UserDefaultValue
{
    enum Kind : uint8_t
    {
        kString,
        kNumber,
    };

    Kind kind = kString;
    // Numbers: the type encoding of the stored number ("c" char or boolean,
    // "i" int, "s" short, "l" long, "q" long long, upper case unsigned,
    // "f" float, "d" double).
    char typeEncoding = 0;
    int64_t integer = 0; // integer kinds (the bits of the value for "Q")
    double real = 0.0;   // "f" and "d"
    EngineString text;   // strings
};

// Whether the type encoding names an integer kind ("cCiIsSlLqQ").
bool IsIntegerTypeEncoding(char typeEncoding);

// The value stored under the key; false (and the value untouched) when there is none.
bool PlatformGetUserDefault(std::string_view key, UserDefaultValue& value);
bool PlatformHasUserDefault(std::string_view key);
// Stores the text; a text that is not valid UTF-8 removes the key instead.
void PlatformSetUserDefaultString(std::string_view key, std::string_view text);
// Stores an integer with its type encoding (an integer kind, else "q" is used).
void PlatformSetUserDefaultInteger(std::string_view key, int64_t value, char typeEncoding = 'q');
// Stores a floating-point number ("d").
void PlatformSetUserDefaultReal(std::string_view key, double value);
void PlatformRemoveUserDefault(std::string_view key);
// Every key the store holds, in byte order.
dynamic_array<EngineString> PlatformUserDefaultKeys();
void PlatformRemoveAllUserDefaults();

// Writes the values to the file when they changed since the last write; a
// failure is logged, the values stay in memory and the next call retries.
// True when the file holds the values afterwards.
bool PlatformSynchronizeUserDefaults();

// Forgets the values in memory without writing them: the next call reads the
// file again, as a new process would.
void PlatformReloadUserDefaults();

// Test seam: called after the temporary file is written and synced, before it
// replaces the store's file; answering false abandons the write there, as a
// crash at that point would. Null restores the normal path.
typedef bool (*UserDefaultsBeforeRenameHook)(const char* temporaryPath);
void SetUserDefaultsBeforeRenameHook(UserDefaultsBeforeRenameHook hook);

// The string stored under the key, else the default (numbers read as the default).
EngineString PlatformReadUserDefaultString(std::string_view key, std::string_view defaultValue);
void PlatformWriteUserDefaultString(std::string_view key, std::string_view text);
