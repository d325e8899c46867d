#pragma once

#include <cstddef>
#include <map>
#include <string_view>

#include "Runtime/Files/FileSystem/FileSystemHandler.h"
#include "Runtime/Files/FileSystem/MemoryFileData.h"
#include "Runtime/Foundation/Memory/LabelledAllocator.h"
#include "Runtime/Foundation/Threads/Mutex.h"

enum MemoryFileNodeState : int32_t
{
    kMemoryFileNodeReading = 1,
    kMemoryFileNodeWriting = 2,
    kMemoryFileNodeClosed = 8,
};

// A named memory file (with data) or folder (without).
struct MemoryFileNode
{
    MemoryFileData* m_Data;
    DateTime m_ModificationTime;
    int32_t m_State;
};

// Files and folders held in memory under a prefix ("mem:"). Paths are
// case-insensitive: a path becomes a lower-case key, and listings report keys.
//
// Threading: m_Mutex (recursive) guards the map and every node's state. The
// MemoryFile objects are not locked; each belongs to the entry that opened it.
class MemoryFileSystem : public FileSystemHandler
{
public:
    explicit MemoryFileSystem(const char* prefix);
    ~MemoryFileSystem() override;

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

    // True when the map holds nothing but the root folder.
    bool HoldsOnlyRoot() const;
    const EngineString& GetPrefix() const { return m_Prefix; }
    // The key a path names: everything through the first occurrence of the prefix
    // and the leading "/" dropped, one trailing "/" dropped, lower case.
    void MakeKey(const char* path, char (&key)[kFilePathBufferSize]) const;

private:
    struct KeyLess
    {
        typedef void is_transparent;
        bool operator()(std::string_view a, std::string_view b) const { return a < b; }
    };
    typedef std::map<EngineString, MemoryFileNode*, KeyLess,
                     LabelledAllocator<std::pair<const EngineString, MemoryFileNode*>, kMemFile>>
        NodeMap;

    MemoryFileNode* FindNode(const char* key) const;
    MemoryFileNode* CreateNode(const char* key, bool withData);
    void DestroyNode(NodeMap::iterator it);

    NodeMap m_Nodes;
    mutable Mutex m_Mutex;
    EngineString m_Prefix;
};
