#include "Runtime/Foundation/Platform/PlatformUserDefaults.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Paths/Folders.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Platform/AtomicFileWrite.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Threads/Mutex.h"

namespace
{
// The first line of the file. A file without it holds strings only, one
// escaped "key=value" line each.
constexpr std::string_view kFileHeader = "orvex-user-defaults 2";
constexpr char kStringTag = '@';

using ValueMap = std::map<EngineString, UserDefaultValue, std::less<>>;

struct UserDefaultsStore
{
    Mutex mutex;
    bool loaded = false;
    bool dirty = false;
    EngineString filePath;
    ValueMap values;
};

UserDefaultsStore& Store()
{
    static UserDefaultsStore store;
    return store;
}

UserDefaultsBeforeRenameHook s_BeforeRenameHook = nullptr;

bool IsValidUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size)
    {
        const uint8_t lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        int length;
        uint32_t codePoint;
        uint32_t minimum;
        if ((lead & 0xE0) == 0xC0)
            length = 2, codePoint = lead & 0x1F, minimum = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            length = 3, codePoint = lead & 0x0F, minimum = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            length = 4, codePoint = lead & 0x07, minimum = 0x10000;
        else
            return false;
        if (size - i < static_cast<size_t>(length))
            return false;
        for (int k = 1; k < length; ++k)
        {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
        }
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += static_cast<size_t>(length);
    }
    return true;
}

void AppendEscaped(EngineString& out, std::string_view text)
{
    for (char c : text)
    {
        switch (c)
        {
        case '\\':
            out.append("\\\\", 2);
            break;
        case '\n':
            out.append("\\n", 2);
            break;
        case '\r':
            out.append("\\r", 2);
            break;
        case '=':
            out.append("\\=", 2);
            break;
        case '\0':
            out.append("\\0", 2);
            break;
        default:
            out.push_back(c);
        }
    }
}

char Unescape(char c)
{
    switch (c)
    {
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case '0':
        return '\0';
    default:
        return c;
    }
}

// Splits one escaped "key=value" line; false for a line without a separator.
bool ParseKeyValue(std::string_view line, EngineString& key, EngineString& value)
{
    EngineString* target = &key;
    bool sawSeparator = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size())
            target->push_back(Unescape(line[++i]));
        else if (c == '=' && !sawSeparator)
        {
            sawSeparator = true;
            target = &value;
        }
        else
            target->push_back(c);
    }
    return sawSeparator;
}

bool ParseNumber(char typeEncoding, const EngineString& text, UserDefaultValue& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value.kind = UserDefaultValue::kNumber;
    value.typeEncoding = typeEncoding;
    if (typeEncoding == 'f' || typeEncoding == 'd')
        value.real = std::strtod(text.c_str(), &end);
    else if (typeEncoding == 'Q')
        value.integer = static_cast<int64_t>(std::strtoull(text.c_str(), &end, 10));
    else if (IsIntegerTypeEncoding(typeEncoding))
        value.integer = std::strtoll(text.c_str(), &end, 10);
    else
        return false;
    return errno == 0 && end == text.c_str() + text.size();
}

// One line of the current format: the tag (the string tag or a number's type
// encoding), a tab, then the escaped "key=value".
bool ParseTypedLine(std::string_view line, EngineString& key, UserDefaultValue& value)
{
    if (line.size() < 2 || line[1] != '\t')
        return false;
    EngineString text;
    if (!ParseKeyValue(line.substr(2), key, text))
        return false;
    if (line[0] == kStringTag)
    {
        value.kind = UserDefaultValue::kString;
        value.text = std::move(text);
        return true;
    }
    return ParseNumber(line[0], text, value);
}

void LoadFile(const EngineString& filePath, ValueMap& values)
{
    FILE* file = std::fopen(filePath.c_str(), "rb");
    if (file == nullptr)
    {
        if (errno != ENOENT && errno != ENOTDIR)
            ErrorString(
                FormatString("Failed to read user defaults '%s': %s", filePath.c_str(), std::strerror(errno))
                    .c_str());
        return;
    }
    EngineString content;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        content.append(buffer, got);
    std::fclose(file);

    std::string_view rest = content;
    bool typed = false;
    bool first = true;
    int skipped = 0;
    while (!rest.empty())
    {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (first)
        {
            first = false;
            if (line == kFileHeader)
            {
                typed = true;
                continue;
            }
        }
        EngineString key;
        UserDefaultValue value;
        bool parsed;
        if (typed)
            parsed = ParseTypedLine(line, key, value);
        else
            parsed = ParseKeyValue(line, key, value.text);
        if (parsed)
            values[std::move(key)] = std::move(value);
        else if (!line.empty())
            ++skipped;
    }
    if (skipped > 0)
        WarningString(
            FormatString("User defaults '%s': %d unreadable entries ignored", filePath.c_str(), skipped)
                .c_str());
}

EngineString Serialize(const ValueMap& values)
{
    EngineString content(kFileHeader);
    content.push_back('\n');
    for (const auto& [key, value] : values)
    {
        if (value.kind == UserDefaultValue::kString)
            content.push_back(kStringTag);
        else
            content.push_back(value.typeEncoding);
        content.push_back('\t');
        AppendEscaped(content, key);
        content.push_back('=');
        if (value.kind == UserDefaultValue::kString)
            AppendEscaped(content, value.text);
        else if (value.typeEncoding == 'f' || value.typeEncoding == 'd')
            content.append(FormatString("%.17g", value.real));
        else if (value.typeEncoding == 'Q')
            content.append(FormatString("%" PRIu64, static_cast<uint64_t>(value.integer)));
        else
            content.append(FormatString("%" PRId64, value.integer));
        content.push_back('\n');
    }
    return content;
}

void LogWriteFailure(const EngineString& path, int error)
{
    ErrorString(
        FormatString("Failed to write user defaults '%s': %s", path.c_str(), std::strerror(error)).c_str());
}

// The file holds exactly the content afterwards, or is left as it was.
bool WriteStoreFile(const EngineString& filePath, const EngineString& content)
{
    // The temporary file's name is longer than the store's own.
    if (filePath.size() + 32 > kMaxPathNameLength)
    {
        ErrorString(
            FormatString("Failed to write user defaults: path of %zu bytes is too long", filePath.size())
                .c_str());
        return false;
    }
    const EngineString folder = DeleteLastPathNameComponent(filePath);
    if (!CreateDirectoryRecursive(folder))
    {
        ErrorString(
            FormatString("Failed to write user defaults '%s': cannot create its folder", filePath.c_str())
                .c_str());
        return false;
    }

    // Private to the user: the file is made with mode 0600.
    const int error =
        ::WriteFileAtomically(filePath.c_str(), content.data(), content.size(), 0600, s_BeforeRenameHook);
    if (error == kAtomicWriteCancelled)
        return false;
    if (error != 0)
    {
        LogWriteFailure(filePath, error);
        return false;
    }
    return true;
}

bool WriteLocked(UserDefaultsStore& store)
{
    if (!store.dirty)
        return true;
    if (store.filePath.empty())
    {
        ErrorString("Failed to write user defaults: no data folder (neither XDG_DATA_HOME nor HOME is set)");
        return false;
    }
    if (!WriteStoreFile(store.filePath, Serialize(store.values)))
        return false;
    store.dirty = false;
    return true;
}

// Loads the file on first use, and again when the data folder has moved (the
// values of the old one are written out first).
UserDefaultsStore& LockedStore()
{
    UserDefaultsStore& store = Store();
    EngineString filePath = GetUserDefaultsFilePath();
    if (store.loaded && filePath == store.filePath)
        return store;
    if (store.loaded)
        WriteLocked(store);
    store.values.clear();
    store.dirty = false;
    store.filePath = std::move(filePath);
    store.loaded = true;
    if (!store.filePath.empty())
        LoadFile(store.filePath, store.values);
    return store;
}

void SetLocked(std::string_view key, UserDefaultValue&& value)
{
    UserDefaultsStore& store = LockedStore();
    auto found = store.values.find(key);
    if (found != store.values.end())
        found->second = std::move(value);
    else
        store.values.emplace(EngineString(key.data(), key.size()), std::move(value));
    store.dirty = true;
}

void RemoveLocked(std::string_view key)
{
    UserDefaultsStore& store = LockedStore();
    auto found = store.values.find(key);
    if (found == store.values.end())
        return;
    store.values.erase(found);
    store.dirty = true;
}
} // namespace

bool IsIntegerTypeEncoding(char typeEncoding)
{
    return typeEncoding != 0 && std::strchr("cCiIsSlLqQ", typeEncoding) != nullptr;
}

bool PlatformGetUserDefault(std::string_view key, UserDefaultValue& value)
{
    ScopedMutexLock lock(Store().mutex);
    UserDefaultsStore& store = LockedStore();
    auto found = store.values.find(key);
    if (found == store.values.end())
        return false;
    value = found->second;
    return true;
}

bool PlatformHasUserDefault(std::string_view key)
{
    ScopedMutexLock lock(Store().mutex);
    UserDefaultsStore& store = LockedStore();
    return store.values.find(key) != store.values.end();
}

void PlatformSetUserDefaultString(std::string_view key, std::string_view text)
{
    ScopedMutexLock lock(Store().mutex);
    if (!IsValidUtf8(text))
    {
        RemoveLocked(key);
        return;
    }
    UserDefaultValue value;
    value.kind = UserDefaultValue::kString;
    value.text.assign(text.data(), text.size());
    SetLocked(key, std::move(value));
}

void PlatformSetUserDefaultInteger(std::string_view key, int64_t integer, char typeEncoding)
{
    UserDefaultValue value;
    value.kind = UserDefaultValue::kNumber;
    value.typeEncoding = IsIntegerTypeEncoding(typeEncoding) ? typeEncoding : 'q';
    value.integer = integer;
    ScopedMutexLock lock(Store().mutex);
    SetLocked(key, std::move(value));
}

void PlatformSetUserDefaultReal(std::string_view key, double real)
{
    UserDefaultValue value;
    value.kind = UserDefaultValue::kNumber;
    value.typeEncoding = 'd';
    value.real = real;
    ScopedMutexLock lock(Store().mutex);
    SetLocked(key, std::move(value));
}

void PlatformRemoveUserDefault(std::string_view key)
{
    ScopedMutexLock lock(Store().mutex);
    RemoveLocked(key);
}

dynamic_array<EngineString> PlatformUserDefaultKeys()
{
    ScopedMutexLock lock(Store().mutex);
    UserDefaultsStore& store = LockedStore();
    dynamic_array<EngineString> keys;
    keys.reserve(store.values.size());
    for (const auto& entry : store.values)
        keys.push_back(entry.first);
    return keys;
}

void PlatformRemoveAllUserDefaults()
{
    ScopedMutexLock lock(Store().mutex);
    UserDefaultsStore& store = LockedStore();
    if (store.values.empty())
        return;
    store.values.clear();
    store.dirty = true;
}

bool PlatformSynchronizeUserDefaults()
{
    ScopedMutexLock lock(Store().mutex);
    return WriteLocked(LockedStore());
}

void PlatformReloadUserDefaults()
{
    UserDefaultsStore& store = Store();
    ScopedMutexLock lock(store.mutex);
    store.loaded = false;
    store.dirty = false;
    store.values.clear();
    store.filePath.clear();
}

void SetUserDefaultsBeforeRenameHook(UserDefaultsBeforeRenameHook hook)
{
    ScopedMutexLock lock(Store().mutex);
    s_BeforeRenameHook = hook;
}

EngineString PlatformReadUserDefaultString(std::string_view key, std::string_view defaultValue)
{
    UserDefaultValue value;
    if (PlatformGetUserDefault(key, value) && value.kind == UserDefaultValue::kString)
        return std::move(value.text);
    return EngineString(defaultValue.data(), defaultValue.size());
}

void PlatformWriteUserDefaultString(std::string_view key, std::string_view text)
{
    PlatformSetUserDefaultString(key, text);
}
