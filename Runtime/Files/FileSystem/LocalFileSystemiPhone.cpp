#include "Runtime/Files/FileSystem/LocalFileSystemiPhone.h"

#include "Runtime/Foundation/Platform/PlatformFolders.h"

LocalFileSystemiPhone::LocalFileSystemiPhone() {}

LocalFileSystemiPhone::~LocalFileSystemiPhone() {}

bool LocalFileSystemiPhone::SetPlatformFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values)
{
    LocalFileSystemPosix::SetPlatformFlags(entry, mask, values);
    return SetFileBackupFlags(entry.Path(), mask, values);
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
