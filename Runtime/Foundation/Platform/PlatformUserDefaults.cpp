#include "Runtime/Foundation/Platform/PlatformUserDefaults.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Paths/Folders.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Threads/Mutex.h"

namespace
{
struct UserDefaultEntry
{
    EngineString key;
    EngineString value;
};

Mutex& UserDefaultsMutex()
{
    static Mutex mutex;
    return mutex;
}

void AppendEscaped(EngineString& out, std::string_view text)
{
    for (char c : text)
    {
        switch (c)
        {
            case '\\': out.append("\\\\", 2); break;
            case '\n': out.append("\\n", 2); break;
            case '\r': out.append("\\r", 2); break;
            case '=': out.append("\\=", 2); break;
            case '\0': out.append("\\0", 2); break;
            default: out.push_back(c);
        }
    }
}

char Unescape(char c)
{
    switch (c)
    {
        case 'n': return '\n';
        case 'r': return '\r';
        case '0': return '\0';
        default: return c;
    }
}

// Parses one line into key and value; false for a line without a separator.
bool ParseLine(std::string_view line, UserDefaultEntry& entry)
{
    EngineString* target = &entry.key;
    bool sawSeparator = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size())
            target->push_back(Unescape(line[++i]));
        else if (c == '=' && !sawSeparator)
        {
            sawSeparator = true;
            target = &entry.value;
        }
        else
            target->push_back(c);
    }
    return sawSeparator;
}

void LoadEntries(const EngineString& filePath, dynamic_array<UserDefaultEntry>& entries)
{
    FILE* file = std::fopen(filePath.c_str(), "rb");
    if (file == nullptr)
        return;

    EngineString content;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        content.append(buffer, got);
    std::fclose(file);

    std::string_view rest = content;
    while (!rest.empty())
    {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        UserDefaultEntry entry;
        if (ParseLine(line, entry))
            entries.push_back(std::move(entry));
    }
}

bool WriteFileAtomically(const EngineString& filePath, const EngineString& content)
{
    EngineString temporaryPath = FormatString("%s.tmp-%ld", filePath.c_str(), static_cast<long>(getpid()));
    FILE* file = std::fopen(temporaryPath.c_str(), "wb");
    if (file == nullptr)
    {
        ErrorString(FormatString("Failed to write user defaults '%s': %s", temporaryPath.c_str(),
                                 std::strerror(errno))
                        .c_str());
        return false;
    }
    bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    written = std::fflush(file) == 0 && written;
    written = fsync(fileno(file)) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporaryPath.c_str(), filePath.c_str()) != 0)
    {
        ErrorString(FormatString("Failed to write user defaults '%s': %s", filePath.c_str(), std::strerror(errno))
                        .c_str());
        std::remove(temporaryPath.c_str());
        return false;
    }
    return true;
}
} // namespace

EngineString PlatformReadUserDefaultString(std::string_view key, std::string_view defaultValue)
{
    EngineString filePath = GetUserDefaultsFilePath();
    if (!filePath.empty())
    {
        ScopedMutexLock lock(UserDefaultsMutex());
        dynamic_array<UserDefaultEntry> entries;
        LoadEntries(filePath, entries);
        for (const UserDefaultEntry& entry : entries)
        {
            if (std::string_view(entry.key) == key)
                return entry.value;
        }
    }
    return EngineString(defaultValue.data(), defaultValue.size());
}

void PlatformWriteUserDefaultString(std::string_view key, std::string_view text)
{
    EngineString filePath = GetUserDefaultsFilePath();
    if (filePath.empty())
    {
        ErrorString("Failed to write user defaults: no data folder (neither XDG_DATA_HOME nor HOME is set)");
        return;
    }
    // The temporary file's name is longer than the store's own.
    if (filePath.size() + 32 > kMaxPathNameLength)
    {
        ErrorString(FormatString("Failed to write user defaults: path of %zu bytes is too long", filePath.size())
                        .c_str());
        return;
    }
    if (!CreateDirectoryRecursive(DeleteLastPathNameComponent(filePath)))
    {
        ErrorString(FormatString("Failed to write user defaults '%s': cannot create its folder", filePath.c_str())
                        .c_str());
        return;
    }

    ScopedMutexLock lock(UserDefaultsMutex());
    dynamic_array<UserDefaultEntry> entries;
    LoadEntries(filePath, entries);

    EngineString content;
    bool replaced = false;
    for (const UserDefaultEntry& entry : entries)
    {
        AppendEscaped(content, entry.key);
        content.push_back('=');
        if (std::string_view(entry.key) == key && !replaced)
        {
            AppendEscaped(content, text);
            replaced = true;
        }
        else
            AppendEscaped(content, entry.value);
        content.push_back('\n');
    }
    if (!replaced)
    {
        AppendEscaped(content, key);
        content.push_back('=');
        AppendEscaped(content, text);
        content.push_back('\n');
    }
    WriteFileAtomically(filePath, content);
}
