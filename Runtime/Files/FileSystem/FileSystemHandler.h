#pragma once

#include <cstdint>

#include "Runtime/Files/FileSystem/DateTime.h"
#include "Runtime/Files/FileSystem/FileSystemEntry.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"

// The file operations every handler serves. Counts and offsets are unsigned 64-bit;
// results are true on success.
class FileAccessorHandler
{
public:
    virtual ~FileAccessorHandler() {}
    virtual bool Open(FileSystemEntry& entry, int32_t mode, uint32_t flags) = 0;
    virtual bool ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t count, void* buffer,
                        uint64_t* countRead) = 0;
    virtual bool Read(FileSystemEntry& entry, uint64_t count, void* buffer, uint64_t* countRead) = 0;
    virtual bool WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t count, const void* buffer,
                         uint64_t* countWritten) = 0;
    virtual bool Write(FileSystemEntry& entry, uint64_t count, const void* buffer,
                       uint64_t* countWritten) = 0;
    virtual bool Close(FileSystemEntry& entry) = 0;
    virtual bool Seek(FileSystemEntry& entry, int64_t offset, int32_t origin) = 0;
    virtual uint64_t Position(FileSystemEntry& entry) = 0;
    virtual bool Truncate(FileSystemEntry& entry, uint64_t length) = 0;
    virtual uint64_t Size(FileSystemEntry& entry) = 0;
};

struct ReservedEntryValue16
{
    uint8_t m_Bytes[16] = {};
};

// The path operations of a handler that owns paths. The non-pure operations carry
// the behaviour a handler inherits when it does not override them; "not supported"
// sets error code 15 and answers false.
//
// Handlers that several threads reach guard their own tables; the base takes no lock.
class FileSystemHandler : public FileAccessorHandler
{
public:
    virtual bool IsPathHandled(const char* path) const = 0;
    virtual EngineString ToAbsolute(const char* path) const = 0;
    virtual bool IsAbsolute(const char* path) const = 0;
    virtual void InitEntry(FileSystemEntry& entry) = 0;
    virtual void ReleaseEntry(FileSystemEntry& entry) = 0;
    virtual const char* Name() const = 0;
    virtual bool ParentPath(const char* path, EngineString& parent) const;
    virtual const char* FileName(const char* path) const;
    virtual bool IsDirectory(FileSystemEntry& entry) = 0;
    virtual bool ReservedEntryTest(FileSystemEntry& entry);
    virtual bool IsSymlink(FileSystemEntry& entry);
    virtual DateTime LastModified(FileSystemEntry& entry);
    virtual bool IsLocked(FileSystemEntry& entry);
    virtual bool ReservedEntrySetter(FileSystemEntry& entry, uint32_t value);
    virtual bool SetPlatformFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values);
    virtual bool CreateAsFile(FileSystemEntry& entry);
    virtual bool CreateAsDirectory(FileSystemEntry& entry) = 0;
    virtual bool Delete(FileSystemEntry& entry, bool recursive) = 0;
    virtual bool DeleteRecursive(FileSystemEntry& entry);
    virtual bool ResolveLink(FileSystemEntry& entry, FileSystemEntry& target);
    virtual bool Lock(FileSystemEntry& entry, int32_t lockType);
    virtual bool Copy(FileSystemEntry& source, FileSystemEntry& destination);
    virtual bool Move(FileSystemEntry& source, FileSystemEntry& destination);
    virtual ReservedEntryValue16 ReservedEntryValue(FileSystemEntry& entry);
    virtual bool IsAccessible(FileSystemEntry& entry, uint32_t flags);
    virtual bool Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive,
                           uint32_t filterFlags) = 0;
    virtual bool ReservedEntryCheck(FileSystemEntry& entry);
    virtual bool Exists(FileSystemEntry& entry) = 0;

protected:
    static bool NotSupported(FileSystemEntry& entry)
    {
        entry.m_ErrorCode = kFileSystemErrorNotSupported;
        return false;
    }
};

// The handler of the device's own disk adds the application's folders.
class LocalFileSystemHandler : public FileSystemHandler
{
public:
    virtual EngineString GetApplicationPath() const = 0;
    virtual EngineString GetApplicationContentsPath() const = 0;
    virtual EngineString GetManagedPath() const = 0;
    virtual EngineString GetDataPath() const = 0;
    virtual EngineString GetCachesPath() const = 0;
    virtual EngineString GetUserDataPath() const = 0;
    virtual EngineString GetUserConfigPath() const = 0;
    virtual EngineString GetLastErrorText() const = 0;
    virtual bool ReservedFolderQuery() const = 0;
};
