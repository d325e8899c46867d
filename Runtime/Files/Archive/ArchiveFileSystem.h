/*
 * Lets callers that speak the file system interface read archive contents as if they were ordinary
 * files. ArchiveFileSystem maps path keys to pairs of reader and node, and ArchiveReadFile is the
 * IFile view of one such pair, with a position of its own. Readers enter and leave through the
 * mount, add and remove calls, which share three tables with the lookups, so a lookup's result
 * depends on which readers are registered at that moment. Several open files can use the same
 * reader at once.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <sparsehash/dense_hash_map>

#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileSystem/FileSystemHandler.h"
#include "Runtime/Files/FileSystem/IFile.h"
#include "Runtime/Files/FileSystem/MemoryFileSystem.h"
#include "Runtime/Foundation/Threads/Mutex.h"

// A read-only file over one archive node; keeps its reader alive. Used by one
// thread at a time.
class ArchiveReadFile : public IFile
{
public:
    // Both pointers are stored as they are, so the node has to stay valid for as long as this file
    // is used.
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveStorageNode* node);
    ~ArchiveReadFile() override;

    bool IsOpen() override;
    bool Close() override;
    bool ReadAt(uint64_t offset, uint64_t count, void* buffer, uint64_t* countRead) override;
    bool Read(uint64_t count, void* buffer, uint64_t* countRead) override;
    bool WriteAt(uint64_t offset, uint64_t count, const void* buffer, uint64_t* countWritten) override;
    bool Write(uint64_t count, const void* buffer, uint64_t* countWritten) override;
    bool Seek(int64_t offset, int32_t origin) override;
    uint64_t Position() override;
    bool Truncate(uint64_t length) override;
    uint64_t Size() override;
    bool ReservedFileQuery() override;

private:
    // A raw pointer does not hold the reader by itself; the constructor and destructor have to
    // take and give back that hold in pairs.
    ArchiveStorageReader* m_Reader;
    const ArchiveStorageNode* m_Node;
    // Changes without a lock, which is why two threads must not share one file object.
    uint64_t m_Position;
};

// Makes the nodes of mounted archives appear as read-only files under a prefix.
//
// Threading: m_Lock guards the three tables (mounting, adding, removing, lookups
// and listings). File reads do not take it: they go to the reader, which has its
// own locks.
class ArchiveFileSystem : public FileSystemHandler
{
public:
    explicit ArchiveFileSystem(const char* prefix);
    ~ArchiveFileSystem() override;

    bool MountArchive(const char* archivePath, const char* nodePrefix);
    bool AddReader(ArchiveStorageReader* reader);
    bool RemoveReader(ArchiveStorageReader* reader);
    bool HasReaders() const;
    const EngineString& GetPrefix() const { return m_Prefix; }

    // The class has no member for open files, so whatever Open sets up has to travel in the entry
    // that the calls below receive.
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
    ReservedEntryValue16 ReservedEntryValue(FileSystemEntry& entry) override;
    bool IsAccessible(FileSystemEntry& entry, uint32_t flags) override;
    bool Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive,
                   uint32_t filterFlags) override;
    bool ReservedEntryCheck(FileSystemEntry& entry) override;
    bool Exists(FileSystemEntry& entry) override;

private:
    // Owns neither object. An entry left behind after its reader is gone would dangle.
    struct NodeRef
    {
        ArchiveStorageReader* reader;
        const ArchiveStorageNode* node;
    };
    struct KeyLess
    {
        // Allows lookups by string_view, so a search need not build an EngineString first.
        typedef void is_transparent;
        // Plain character order keeps keys with a common prefix next to each other: "a/b" sorts
        // before "a/b/c", and that before "a/c".
        bool operator()(std::string_view a, std::string_view b) const { return a < b; }
    };
    struct PathHash
    {
        size_t operator()(const EngineString& path) const { return std::hash<std::string_view>()(path); }
    };
    typedef std::map<EngineString, NodeRef, KeyLess,
                     LabelledAllocator<std::pair<const EngineString, NodeRef>, kMemFile>>
        NodeTable;
    // A dense_hash_map needs set_empty_key before its first insert and set_deleted_key before its
    // first erase. Neither reserved key may be used as a real path.
    typedef google::dense_hash_map<EngineString, ArchiveStorageReader*, PathHash> ArchivePathMap;

    // The view owns no characters, so the text behind it must outlive its use.
    std::string_view KeyOf(const char* path) const;
    // Use the result under m_Lock: a map entry stays in place while others come and go, but its
    // pointer dies when the entry itself is erased.
    const NodeRef* FindNode(const char* path) const;
    void AddNodesLocked(ArchiveStorageReader* reader);

    EngineString m_Prefix;
    // When a reader goes away, its entries have to leave all three tables, or a later lookup would
    // follow a dead pointer.
    dynamic_array<ArchiveStorageReader*> m_Readers;
    ArchivePathMap m_ArchivePaths;
    // Mutable so that const queries can lock it too.
    mutable Mutex m_Lock;
    NodeTable m_Nodes;
};
