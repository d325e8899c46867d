#pragma once

#include "Runtime/Files/FileSystem/FileSystemHandler.h"

class ArchiveFileSystem;
class ArchiveStorageReader;

// The "archive:/" folder that holds the nodes of every loaded asset bundle.
// It mounts itself into the file system root while a bundle is registered
// and hands every entry under its prefix to an inner archive handler.
//
// Threading: AddReader and RemoveReader run under the persistent manager's
// lock or on the main thread; the node tables are guarded by the inner
// handler's mutex and reads by the readers' own locks.
class AssetBundleFileSystem : public FileSystemHandler
{
public:
    AssetBundleFileSystem();
    ~AssetBundleFileSystem() override;

    // Always true: the reader's nodes are added, no reference is taken.
    bool AddReader(ArchiveStorageReader* reader);
    void RemoveReader(ArchiveStorageReader* reader);
    bool IsMountedInRoot() const { return m_Mounted; }
    ArchiveFileSystem* GetInnerHandler() const { return m_Inner; }

    bool Open(FileSystemEntry&, int32_t, uint32_t) override { return false; }
    bool ReadAt(FileSystemEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileSystemEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileSystemEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileSystemEntry&) override { return false; }
    bool Seek(FileSystemEntry&, int64_t, int32_t) override { return false; }
    uint64_t Position(FileSystemEntry&) override { return 0; }
    bool Truncate(FileSystemEntry&, uint64_t) override { return false; }
    uint64_t Size(FileSystemEntry&) override { return 0; }

    bool IsPathHandled(const char* path) const override;
    EngineString ToAbsolute(const char* path) const override;
    bool IsAbsolute(const char* path) const override;
    void InitEntry(FileSystemEntry& entry) override;
    void ReleaseEntry(FileSystemEntry&) override {}
    const char* Name() const override { return "ArchiveRedirect"; }
    bool IsDirectory(FileSystemEntry&) override { return false; }
    bool CreateAsDirectory(FileSystemEntry&) override { return false; }
    bool Delete(FileSystemEntry&, bool) override { return false; }
    bool Enumerate(FileSystemEntry&, dynamic_array<FileEntryInfo>&, bool, uint32_t) override { return false; }
    bool Exists(FileSystemEntry&) override { return false; }
    bool IsAccessible(FileSystemEntry& entry, uint32_t) override { return NotSupported(entry); }

private:
    void UnmountCheck();

    ArchiveFileSystem* m_Inner;
    const char* m_Prefix;
    bool m_Mounted;
};

// The process's instance, made on first use.
AssetBundleFileSystem* GetAssetBundleFileSystem();
