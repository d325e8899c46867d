#pragma once

#include "Runtime/Files/FileSystem/FileSystemHandler.h"
#include "Runtime/Foundation/Strings/EngineString.h"

// Read-only files of the application's asset catalog under a path prefix
// ("res:"): the prefix, a slash and a name open the data asset of that name,
// held in memory while the file is open. Entries are serialised by the file
// system; each open entry owns its record.
class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    explicit AssetCatalogFileSystemHandler(const char* prefix);
    ~AssetCatalogFileSystemHandler() override;

    bool Open(FileSystemEntry& entry, int32_t mode, uint32_t flags) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t count, void* buffer,
                uint64_t* countRead) override;
    bool Read(FileSystemEntry& entry, uint64_t count, void* buffer, uint64_t* countRead) override;
    bool WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileSystemEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileSystemEntry& entry) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, int32_t origin) override;
    uint64_t Position(FileSystemEntry& entry) override;
    bool Truncate(FileSystemEntry&, uint64_t) override { return false; }
    uint64_t Size(FileSystemEntry& entry) override;

    bool IsPathHandled(const char* path) const override;
    EngineString ToAbsolute(const char* path) const override;
    bool IsAbsolute(const char* path) const override;
    void InitEntry(FileSystemEntry& entry) override;
    void ReleaseEntry(FileSystemEntry&) override {}
    const char* Name() const override { return "AssetCatalog"; }
    bool IsDirectory(FileSystemEntry&) override { return false; }
    bool CreateAsDirectory(FileSystemEntry&) override { return false; }
    bool Delete(FileSystemEntry&, bool) override { return false; }
    bool Lock(FileSystemEntry&, int32_t) override { return true; }
    bool Enumerate(FileSystemEntry&, dynamic_array<FileEntryInfo>&, bool, uint32_t) override { return false; }
    bool Exists(FileSystemEntry& entry) override;

    // The asset name of a path: the prefix's characters and the slashes after them dropped.
    const char* AssetName(const char* path) const;

private:
    EngineString m_Prefix;
};
