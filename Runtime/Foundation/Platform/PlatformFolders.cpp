/*
 * Finds the application's folders from an explicit setting, environment variables and what the
 * system knows of the user and the executable, taking the first source that answers. The folder
 * functions only build path text and create nothing. An unknown base is passed on as an empty
 * string before any join, because AppendPathName would turn it into a relative path. The bundle
 * path is the one piece of shared state and is guarded by its mutex; backup exclusion is kept on
 * the file itself as an extended attribute.
 */
#include "Runtime/Foundation/Platform/PlatformFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Threads/Mutex.h"

namespace
{
const char kApplicationFolderName[] = "orvex3d";
// The device marks backup exclusion with this attribute; Linux allows it
// only in the "user." namespace.
const char kNoBackupAttribute[] = "user.orvex.no-backup";

// A fixed buffer rather than a string: the setting outlives the memory
// manager at process exit.
Mutex& BundlePathMutex()
{
    // Built on first use, so the lock also works for callers that run during static
    // initialisation.
    static Mutex mutex;
    return mutex;
}
// Starts zeroed, and an empty text means "not set". The extra byte holds the terminator of a path
// of the full 1039 bytes.
char s_BundlePath[kMaxPathNameLength + 1];

bool RefuseOverlongPath(const char* operation, size_t length)
{
    if (length <= kMaxPathNameLength)
        return false;
    ErrorString(FormatString("%s refused: path of %zu bytes is longer than %zu bytes", operation, length,
                             kMaxPathNameLength)
                    .c_str());
    return true;
}

EngineString GetEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? EngineString(value) : EngineString();
}

EngineString GetHomeFolder()
{
    EngineString home = GetEnvironment("HOME");
    if (!home.empty())
        return home;
    passwd entry;
    passwd* found = nullptr;
    char buffer[4096];
    // A user without an entry gives 0 with found left null, hence both tests. pw_dir points into
    // the local buffer, so the string has to be made before returning.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return EngineString(found->pw_dir);
    return EngineString();
}

// $variable, else the home folder joined with fallback; empty when neither
// is known. Relative XDG values are ignored, as the XDG rules require.
EngineString GetXDGFolder(const char* variable, const char* fallback)
{
    EngineString folder = GetEnvironment(variable);
    // An empty or relative value falls through to the home folder: with HOME "/home/u" and
    // XDG_DATA_HOME unset, the data folder is "/home/u/.local/share".
    if (!folder.empty() && folder[0] == '/')
        return folder;
    EngineString home = GetHomeFolder();
    if (home.empty())
        return EngineString();
    return AppendPathName(home, fallback);
}

EngineString GetApplicationDataFolder()
{
    EngineString data = GetXDGFolder("XDG_DATA_HOME", ".local/share");
    if (data.empty())
        return data;
    return AppendPathName(data, kApplicationFolderName);
}

EngineString GetExecutableFolder()
{
    char buffer[4096];
    // readlink writes no terminator, so the returned length bounds the text. "/opt/app/bin/run"
    // gives "/opt/app/bin".
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return EngineString();
    return DeleteLastPathNameComponent(std::string_view(buffer, static_cast<size_t>(length)));
}
} // namespace

void SetBundlePath(const char* path)
{
    // Null clears the setting, after which GetBundlePath uses its fallbacks again.
    if (path == nullptr)
        path = "";
    size_t length = std::strlen(path);
    // Tested before anything is written, so a refused path leaves the previous setting in force
    // and the copy below always fits.
    if (RefuseOverlongPath("SetBundlePath", length))
        return;
    ScopedMutexLock lock(BundlePathMutex());
    std::memcpy(s_BundlePath, path, length + 1);
}

EngineString GetBundlePath()
{
    {
        // The string is made under the lock, so a concurrent SetBundlePath cannot change the
        // buffer halfway. The inner scope releases the lock before the slower fallbacks.
        ScopedMutexLock lock(BundlePathMutex());
        if (s_BundlePath[0] != '\0')
            return EngineString(s_BundlePath);
    }
    EngineString fromEnvironment = GetEnvironment("ORVEX_BUNDLE_PATH");
    if (!fromEnvironment.empty())
        return fromEnvironment;
    return GetExecutableFolder();
}

EngineString GetUserCachesFolder()
{
    EngineString caches = GetXDGFolder("XDG_CACHE_HOME", ".cache");
    if (caches.empty())
        return caches;
    return AppendPathName(caches, kApplicationFolderName);
}

EngineString GetDocumentsFolderPath()
{
    EngineString data = GetApplicationDataFolder();
    if (data.empty())
        return data;
    return AppendPathName(data, "Documents");
}

EngineString GetUserDefaultsFilePath()
{
    EngineString data = GetApplicationDataFolder();
    if (data.empty())
        return data;
    return AppendPathName(data, "UserDefaults");
}

bool SetNoBackupFlag(const char* path, bool on)
{
    if (RefuseOverlongPath("SetNoBackupFlag", std::strlen(path)))
        return false;

    int result;
    if (on)
    {
        const unsigned char value = 1;
        // Flags of 0 create the attribute or replace it, so setting it twice succeeds.
        result = setxattr(path, kNoBackupAttribute, &value, 1, 0);
    }
    else
    {
        result = removexattr(path, kNoBackupAttribute);
    }
    if (result == 0)
        return true;
    // No extended attributes on this file system: nothing to exclude from.
    return errno == ENOTSUP || errno == EOPNOTSUPP;
}

bool SetFileBackupFlags(const char* path, uint32_t mask, uint32_t flags)
{
    // Both bits map to the one attribute. A mask with neither leaves the file untouched and
    // reports success; mask 9 with flags 8 sets the attribute, and mask 9 with flags 0 removes it.
    const uint32_t kNoBackupBits = 1u | 8u;
    if ((mask & kNoBackupBits) == 0)
        return true;
    return SetNoBackupFlag(path, (flags & kNoBackupBits) != 0);
}
