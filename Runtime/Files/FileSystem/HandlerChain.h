#pragma once

#include "Runtime/Files/FileSystem/FileSystemHandler.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"

// Puts several handlers behind one, the last added asked first, so that an
// archive mounted over the local disk shadows files of the same path. The chain
// does not own its handlers. No lock: it is set up once at start-up.
class HandlerChain : public FileSystemHandler
{
public:
    HandlerChain();
    void AddHandler(FileSystemHandler* handler);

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
    bool ReservedEntrySetter(FileSystemEntry& entry, uint32_t value) override;
    bool SetPlatformFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values) override;
    bool CreateAsFile(FileSystemEntry& entry) override;
    bool CreateAsDirectory(FileSystemEntry& entry) override;
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileSystemEntry& entry) override;
    bool ResolveLink(FileSystemEntry& entry, FileSystemEntry& target) override;
    bool Lock(FileSystemEntry& entry, int32_t lockType) override;
    bool Copy(FileSystemEntry& source, FileSystemEntry& destination) override;
    bool Move(FileSystemEntry& source, FileSystemEntry& destination) override;
    ReservedEntryValue16 ReservedEntryValue(FileSystemEntry& entry) override;
    bool IsAccessible(FileSystemEntry& entry, uint32_t flags) override;
    bool Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive,
                   uint32_t filterFlags) override;
    bool ReservedEntryCheck(FileSystemEntry& entry) override;
    bool Exists(FileSystemEntry& entry) override;

private:
    FileSystemHandler* HandlerWithEntry(FileSystemEntry& entry);

    dynamic_array<FileSystemHandler*> m_Handlers;
};
