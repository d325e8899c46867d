#pragma once

#include <sys/types.h>

#include "Runtime/Files/FileSystem/FileSystemHandler.h"
#include "Runtime/Foundation/Threads/Mutex.h"

// The device's own disk over buffered stdio streams and the POSIX file calls. The
// entry's file is the FILE* of the stream it opened.
//
// Threading: each stream belongs to the entry that opened it; the only shared
// state is the home folder, looked up once under m_HomeMutex.
class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    LocalFileSystemPosix();
    ~LocalFileSystemPosix() override;

    bool Open(FileSystemEntry& entry, int32_t mode, uint32_t flags) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t count, void* buffer,
                uint64_t* countRead) override;
    bool Read(FileSystemEntry& entry, uint64_t count, void* buffer, uint64_t* countRead) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t count, const void* buffer,
                 uint64_t* countWritten) override;
    bool Write(FileSystemEntry& entry, uint64_t count, const void* buffer, uint64_t* countWritten) override;
    bool Close(FileSystemEntry& entry) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, int32_t origin) override;
    uint64_t Position(FileSystemEntry& entry) override;
    bool Truncate(FileSystemEntry& entry, uint64_t length) override;
    uint64_t Size(FileSystemEntry& entry) override;

    bool IsPathHandled(const char* path) const override;
    EngineString ToAbsolute(const char* path) const override;
    bool IsAbsolute(const char* path) const override;
    void InitEntry(FileSystemEntry& entry) override;
    void ReleaseEntry(FileSystemEntry& entry) override;
    const char* Name() const override;
    bool ParentPath(const char* path, EngineString& parent) const override;
    const char* FileName(const char* path) const override;
    bool IsDirectory(FileSystemEntry& entry) override;
    bool ReservedEntryTest(FileSystemEntry& entry) override;
    bool IsSymlink(FileSystemEntry& entry) override;
    DateTime LastModified(FileSystemEntry& entry) override;
    bool IsLocked(FileSystemEntry& entry) override;
    bool SetPlatformFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values) override;
    bool CreateAsFile(FileSystemEntry& entry) override;
    bool CreateAsDirectory(FileSystemEntry& entry) override;
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    bool ResolveLink(FileSystemEntry& entry, FileSystemEntry& target) override;
    bool Lock(FileSystemEntry& entry, int32_t lockType) override;
    bool Copy(FileSystemEntry& source, FileSystemEntry& destination) override;
    bool Move(FileSystemEntry& source, FileSystemEntry& destination) override;
    ReservedEntryValue16 ReservedEntryValue(FileSystemEntry& entry) override;
    bool IsAccessible(FileSystemEntry& entry, uint32_t flags) override;
    bool Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive,
                   uint32_t filterFlags) override;
    bool Exists(FileSystemEntry& entry) override;

    EngineString GetApplicationPath() const override;
    EngineString GetApplicationContentsPath() const override;
    EngineString GetManagedPath() const override;
    EngineString GetDataPath() const override;
    EngineString GetCachesPath() const override;
    EngineString GetUserDataPath() const override;
    EngineString GetUserConfigPath() const override;
    EngineString GetLastErrorText() const override;
    bool ReservedFolderQuery() const override;

    // errno after a failed call as a FileSystemError.
    static int32_t ErrorFromErrno(int error);

private:
    struct FolderIdentity
    {
        dev_t m_Device;
        ino_t m_Inode;
    };
    // Folders already walked, so that symbolic links that lead back up the tree
    // are listed but not walked again.
    typedef dynamic_array<FolderIdentity> VisitedFolders;
    static bool MarkVisited(const char* path, VisitedFolders& visited);

    bool EnumerateFolder(const char* folder, dynamic_array<FileEntryInfo>& list, bool recursive,
                         uint32_t filterFlags, VisitedFolders& visited);
    bool IsLockedPath(const char* path, VisitedFolders& visited);
    const EngineString& HomeFolder() const;

    mutable EngineString m_HomeFolder;
    mutable bool m_HomeFolderKnown;
    mutable Mutex m_HomeMutex;
};
