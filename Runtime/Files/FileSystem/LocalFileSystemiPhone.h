#pragma once

#include "Runtime/Files/FileSystem/LocalFileSystemPosix.h"

// The device's disk with the device's folders (application bundle, caches) and its
// exclusion from the system backup.
class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    LocalFileSystemiPhone();
    ~LocalFileSystemiPhone() override;

    bool SetPlatformFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values) override;
    EngineString GetApplicationPath() const override;
    EngineString GetApplicationContentsPath() const override;
    EngineString GetCachesPath() const override;
};
