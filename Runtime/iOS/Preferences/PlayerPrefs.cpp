#include "Runtime/iOS/Preferences/PlayerPrefs.h"

#include <cerrno>
#include <cstdlib>

#include "Runtime/Foundation/Platform/PlatformUserDefaults.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

namespace
{
EngineString PlatformKey(const char* key)
{
    EngineString platformKey(key != nullptr ? key : "");
    for (char& c : platformKey)
    {
        if (c == '@')
            c = '_';
    }
    return platformKey;
}

// Integers are kept as their decimal text; anything else under the key is
// not an integer and reads as the default.
bool ParseInteger(const EngineString& text, int64_t& value)
{
    if (text.empty() || !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9')))
        return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size())
        return false;
    value = parsed;
    return true;
}
} // namespace

int32_t PlayerPrefsGetInt(const char* key, int32_t defaultValue)
{
    const EngineString stored = PlatformReadUserDefaultString(PlatformKey(key), "");
    int64_t value = 0;
    if (!ParseInteger(stored, value))
        return defaultValue;
    // Truncated to 32 bits, as wider integers of the store read.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

void PlayerPrefsSetInt(const char* key, int32_t value)
{
    PlatformWriteUserDefaultString(PlatformKey(key), FormatString("%d", static_cast<int>(value)));
}
