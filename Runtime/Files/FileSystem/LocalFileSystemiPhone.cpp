#include "Runtime/Files/FileSystem/LocalFileSystemiPhone.h"

#include "Runtime/Foundation/Platform/PlatformFolders.h"

LocalFileSystemiPhone::LocalFileSystemiPhone()
{
}

LocalFileSystemiPhone::~LocalFileSystemiPhone()
{
}

bool LocalFileSystemiPhone::SetPlatformFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values)
{
    LocalFileSystemPosix::SetPlatformFlags(entry, mask, values);
    // Bits 0 and 3 both stand for exclusion from the system backup.
    const uint32_t kNoBackupBits = 1u | 8u;
    if ((mask & kNoBackupBits) == 0)
        return true;
    return SetNoBackupFlag(entry.Path(), (values & kNoBackupBits) != 0);
}

EngineString LocalFileSystemiPhone::GetApplicationPath() const
{
    return GetBundlePath();
}

EngineString LocalFileSystemiPhone::GetApplicationContentsPath() const
{
    return GetApplicationPath();
}

EngineString LocalFileSystemiPhone::GetCachesPath() const
{
    return GetUserCachesFolder();
}
