/*
 * Presents the contents of mounted archives as a read-only file system. Registering a reader puts
 * each node of its directory into m_Nodes under node prefix plus path; lookups reduce a caller's
 * path to such a key with KeyOf and search the table. Open turns a found node into an
 * ArchiveReadFile, which reads through the reader and keeps its own reference to it. The tables
 * are shared between threads and guarded by m_Lock, while an opened file works without that lock.
 * Operations that would change an archive return false.
 */
#include "Runtime/Files/Archive/ArchiveFileSystem.h"

#include "Runtime/Foundation/Paths/PathNameUtility.h"

#include <cstdio>
#include <cstring>

namespace
{
// Null for an entry that is not open. The cast relies on m_File having been set by Open below.
ArchiveReadFile* FileOf(FileSystemEntry& entry)
{
    return static_cast<ArchiveReadFile*>(entry.m_File);
}
} // namespace

// m_Node points into the reader's directory, so the reference taken here keeps the node valid as
// well as the data. An open file thus outlives the removal of its reader from the file system.
ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveStorageNode* node)
    : m_Reader(reader), m_Node(node), m_Position(0)
{
    m_Reader->AddRef();
}

ArchiveReadFile::~ArchiveReadFile()
{
    m_Reader->Release(kMemFile);
}

// Open creates the object and closing the entry deletes it, so a file that exists is open.
bool ArchiveReadFile::IsOpen()
{
    return true;
}

// Nothing to do here; the reader is let go in the destructor.
bool ArchiveReadFile::Close()
{
    return true;
}

// Reads past the end are shortened, not refused: with size 100, offset 90 and count 50, 10 bytes
// are read. Callers have to look at countRead, as true does not mean that count bytes arrived. An
// offset equal to the size is accepted and asks for 0 bytes.
bool ArchiveReadFile::ReadAt(uint64_t offset, uint64_t count, void* buffer, uint64_t* countRead)
{
    uint64_t got = 0;
    uint64_t size = Size();
    if (offset > size)
    {
        if (countRead != nullptr)
            *countRead = 0;
        return false;
    }
    // Compares with the remaining size instead of adding offset and count, a sum that could
    // overflow for a huge count.
    uint64_t wanted = count < size - offset ? count : size - offset;
    // Node offsets count from the start of the reader's data, so the file's offset is added to the
    // node's.
    bool ok = m_Reader->Read(static_cast<uint64_t>(m_Node->m_Offset) + offset, wanted, buffer, &got);
    // Positioned reads move the file position too; Read relies on this to advance. After a failure
    // the position is the requested offset, so a following Read tries the same place again.
    m_Position = ok ? offset + got : offset;
    if (countRead != nullptr)
        *countRead = got;
    return ok;
}

bool ArchiveReadFile::Read(uint64_t count, void* buffer, uint64_t* countRead)
{
    return ReadAt(m_Position, count, buffer, countRead);
}

bool ArchiveReadFile::WriteAt(uint64_t, uint64_t, const void*, uint64_t*)
{
    return false;
}

bool ArchiveReadFile::Write(uint64_t, const void*, uint64_t*)
{
    return false;
}

bool ArchiveReadFile::Seek(int64_t offset, int32_t origin)
{
    int64_t size = static_cast<int64_t>(Size());
    int64_t target;
    // Sizes come from the archive and offsets from the caller: a target that
    // does not fit a signed position is refused.
    switch (origin)
    {
    case kFileSeekBegin:
        target = offset;
        break;
    case kFileSeekCurrent:
        if (__builtin_add_overflow(static_cast<int64_t>(m_Position), offset, &target))
            return false;
        break;
    // The offset counts back from the end: size 100 and offset 10 give position 90.
    case kFileSeekEnd:
        if (__builtin_sub_overflow(size, offset, &target))
            return false;
        break;
    default:
        return false;
    }
    // A seek reaches positions 0 to size - 1 only. The position just behind the last byte can be
    // reached by reading, not by seeking, and in an empty file each seek fails.
    if (target < 0 || target >= size)
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}

uint64_t ArchiveReadFile::Position()
{
    return m_Position;
}

bool ArchiveReadFile::Truncate(uint64_t)
{
    return false;
}

uint64_t ArchiveReadFile::Size()
{
    // The stored size is signed; a negative one is taken as empty, as the cast would make it
    // enormous.
    return m_Node->m_Size > 0 ? static_cast<uint64_t>(m_Node->m_Size) : 0;
}

bool ArchiveReadFile::ReservedFileQuery()
{
    return true;
}

ArchiveFileSystem::ArchiveFileSystem(const char* prefix)
    : m_Prefix(prefix != nullptr ? prefix : ""), m_Readers(kMemDynamicArray)
{
    // The prefix is kept without its final slash because KeyOf strips the separator itself and
    // Enumerate writes its own.
    if (!m_Prefix.empty() && m_Prefix[m_Prefix.size() - 1] == '/')
        m_Prefix.resize(m_Prefix.size() - 1);
    // The dense hash table needs both marker keys before its first insert or erase, and neither
    // may be used as a real archive path.
    m_ArchivePaths.set_empty_key(EngineString(""));
    m_ArchivePaths.set_deleted_key(EngineString("<>"));
}

// Releases the references held by m_ArchivePaths, which are those of mounted archives. Readers
// that came through AddReader are only forgotten, as no reference was taken for them.
ArchiveFileSystem::~ArchiveFileSystem()
{
    ScopedMutexLock lock(m_Lock);
    for (ArchivePathMap::iterator it = m_ArchivePaths.begin(); it != m_ArchivePaths.end(); ++it)
        it->second->Release(kMemFile);
    // Emptied in place: clear() would allocate a fresh table, which may throw.
    m_ArchivePaths.clear_no_resize();
    m_Nodes.clear();
    m_Readers.clear();
}

// The new reader's first reference passes to m_ArchivePaths on success and is released on each
// failing path.
bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* nodePrefix)
{
    // The archive is opened before the lock is taken, so slow file access does not hold up lookups
    // in other threads.
    ArchiveStorageReader* reader = ORVEX_NEW(ArchiveStorageReader, kMemFile)();
    if (reader->Open(archivePath) != kArchiveReadOk)
    {
        reader->Release(kMemFile);
        return false;
    }
    // Has to come before AddNodesLocked, which builds the keys from it.
    reader->SetNodePrefix(nodePrefix != nullptr ? nodePrefix : "");
    ScopedMutexLock lock(m_Lock);
    m_ArchivePaths.resize(m_ArchivePaths.size() + 1);
    // A path that is already mounted is not replaced: the insert fails, the new reader is dropped
    // and the earlier mount stays as it was.
    if (!m_ArchivePaths.insert(ArchivePathMap::value_type(EngineString(archivePath), reader)).second)
    {
        reader->Release(kMemFile);
        return false;
    }
    AddNodesLocked(reader);
    return true;
}

// The caller holds m_Lock. The table stores bare pointers to the reader and into its directory, so
// the directory must not change while the reader is registered.
void ArchiveFileSystem::AddNodesLocked(ArchiveStorageReader* reader)
{
    m_Readers.push_back(reader);
    const ArchiveDirectory& directory = reader->GetDirectory();
    for (size_t i = 0; i < directory.size(); ++i)
    {
        EngineString key(reader->GetNodePrefix());
        key += directory[i].m_Path;
        // When two readers supply the same key, the one added later takes it over.
        m_Nodes[key] = NodeRef{reader, &directory[i]};
    }
}

// Takes no reference: the caller keeps the reader alive until RemoveReader.
bool ArchiveFileSystem::AddReader(ArchiveStorageReader* reader)
{
    ScopedMutexLock lock(m_Lock);
    AddNodesLocked(reader);
    return true;
}

bool ArchiveFileSystem::RemoveReader(ArchiveStorageReader* reader)
{
    ScopedMutexLock lock(m_Lock);
    size_t index = 0;
    while (index < m_Readers.size() && m_Readers[index] != reader)
        ++index;
    // Removing a reader that is not registered counts as done.
    if (index == m_Readers.size())
        return true;
    const ArchiveDirectory& directory = reader->GetDirectory();
    for (size_t i = 0; i < directory.size(); ++i)
    {
        // Builds the same key as AddNodesLocked, so the node prefix must not be changed between
        // adding and removing.
        EngineString key(reader->GetNodePrefix());
        key += directory[i].m_Path;
        NodeTable::iterator it = m_Nodes.find(std::string_view(key));
        if (it != m_Nodes.end())
            m_Nodes.erase(it);
    }
    m_Readers.erase(m_Readers.begin() + index);
    return true;
}

bool ArchiveFileSystem::HasReaders() const
{
    ScopedMutexLock lock(m_Lock);
    return !m_Readers.empty();
}

// With prefix "arc:", the path "arc:/a/b.txt" becomes "a/b.txt", and so does "a/b.txt" itself, so
// callers may pass either form. Only one leading slash is removed. The result is a view into path
// and is valid only as long as that string.
std::string_view ArchiveFileSystem::KeyOf(const char* path) const
{
    std::string_view key(path);
    if (key.substr(0, m_Prefix.size()) == std::string_view(m_Prefix))
        key.remove_prefix(m_Prefix.size());
    if (!key.empty() && key[0] == '/')
        key.remove_prefix(1);
    return key;
}

// The caller holds m_Lock and must be done with the returned pointer before letting go of it,
// because it points into the table.
const ArchiveFileSystem::NodeRef* ArchiveFileSystem::FindNode(const char* path) const
{
    NodeTable::const_iterator it = m_Nodes.find(KeyOf(path));
    return it != m_Nodes.end() ? &it->second : nullptr;
}

bool ArchiveFileSystem::Open(FileSystemEntry& entry, int32_t mode, uint32_t)
{
    if (mode != kFileOpenRead)
        return false;
    ArchiveReadFile* file;
    {
        // The lock covers the construction as well as the lookup: the file takes its reference to
        // the reader there, and a removal in between could leave found pointing at an erased
        // entry.
        ScopedMutexLock lock(m_Lock);
        const NodeRef* found = FindNode(entry.Path());
        if (found == nullptr)
            return false;
        file = ORVEX_NEW(ArchiveReadFile, kMemFile)(found->reader, found->node);
    }
    entry.m_FileSystem = this;
    entry.m_Handler = this;
    entry.m_File = file;
    return true;
}

bool ArchiveFileSystem::ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t count, void* buffer,
                               uint64_t* countRead)
{
    return FileOf(entry) != nullptr && FileOf(entry)->ReadAt(offset, count, buffer, countRead);
}

bool ArchiveFileSystem::Read(FileSystemEntry& entry, uint64_t count, void* buffer, uint64_t* countRead)
{
    return FileOf(entry) != nullptr && FileOf(entry)->Read(count, buffer, countRead);
}

bool ArchiveFileSystem::WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t count, const void* buffer,
                                uint64_t* countWritten)
{
    return FileOf(entry) != nullptr && FileOf(entry)->WriteAt(offset, count, buffer, countWritten);
}

bool ArchiveFileSystem::Write(FileSystemEntry& entry, uint64_t count, const void* buffer,
                              uint64_t* countWritten)
{
    return FileOf(entry) != nullptr && FileOf(entry)->Write(count, buffer, countWritten);
}

bool ArchiveFileSystem::Close(FileSystemEntry& entry)
{
    ArchiveReadFile* file = FileOf(entry);
    if (file == nullptr)
        return false;
    // The destructor gives back the reader reference. Clearing m_File then makes a second Close
    // return false and the other calls treat the entry as not open.
    ORVEX_DELETE(file, kMemFile);
    entry.m_File = nullptr;
    entry.m_ErrorCode = kFileSystemErrorNone;
    return true;
}

bool ArchiveFileSystem::Seek(FileSystemEntry& entry, int64_t offset, int32_t origin)
{
    return FileOf(entry) != nullptr && FileOf(entry)->Seek(offset, origin);
}

uint64_t ArchiveFileSystem::Position(FileSystemEntry& entry)
{
    return FileOf(entry) != nullptr ? FileOf(entry)->Position() : 0;
}

bool ArchiveFileSystem::Truncate(FileSystemEntry&, uint64_t)
{
    return false;
}

// Works for entries that were never opened, by looking up the path. A missing node gives 0 just
// like an empty file; Exists tells them apart.
uint64_t ArchiveFileSystem::Size(FileSystemEntry& entry)
{
    if (FileOf(entry) != nullptr)
        return FileOf(entry)->Size();
    ScopedMutexLock lock(m_Lock);
    const NodeRef* found = FindNode(entry.Path());
    return found != nullptr && found->node->m_Size > 0 ? static_cast<uint64_t>(found->node->m_Size) : 0;
}

bool ArchiveFileSystem::IsPathHandled(const char* path) const
{
    return strstr(path, m_Prefix.c_str()) != nullptr;
}

EngineString ArchiveFileSystem::ToAbsolute(const char* path) const
{
    return AppendPathName(m_Prefix, path);
}

bool ArchiveFileSystem::IsAbsolute(const char* path) const
{
    return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

// Ties the entry to this file system without opening anything, so ReleaseEntry has nothing to
// undo.
void ArchiveFileSystem::InitEntry(FileSystemEntry& entry)
{
    entry.m_FileSystem = this;
    entry.m_Handler = this;
}

void ArchiveFileSystem::ReleaseEntry(FileSystemEntry&) {}

const char* ArchiveFileSystem::Name() const
{
    return "Archive";
}

// parent is written in both cases; the result only tells whether the table has a node for it.
bool ArchiveFileSystem::ParentPath(const char* path, EngineString& parent) const
{
    parent = DeleteLastPathNameComponent(path);
    ScopedMutexLock lock(m_Lock);
    return FindNode(parent.c_str()) != nullptr;
}

const char* ArchiveFileSystem::FileName(const char* path) const
{
    return path;
}

bool ArchiveFileSystem::IsDirectory(FileSystemEntry& entry)
{
    ScopedMutexLock lock(m_Lock);
    const NodeRef* found = FindNode(entry.Path());
    return found != nullptr && (found->node->m_Flags & kArchiveNodeDirectory) != 0;
}

bool ArchiveFileSystem::ReservedEntryTest(FileSystemEntry&)
{
    return false;
}
bool ArchiveFileSystem::IsSymlink(FileSystemEntry&)
{
    return false;
}
// Nodes are given no time here; Enumerate reports the same default value.
DateTime ArchiveFileSystem::LastModified(FileSystemEntry&)
{
    return DateTime();
}
bool ArchiveFileSystem::IsLocked(FileSystemEntry&)
{
    return false;
}
bool ArchiveFileSystem::ReservedEntrySetter(FileSystemEntry&, uint32_t)
{
    return false;
}
bool ArchiveFileSystem::SetPlatformFlags(FileSystemEntry&, uint32_t, uint32_t)
{
    return false;
}
// From here on, creating, deleting, locking and copying are refused, as the archive is only read.
bool ArchiveFileSystem::CreateAsFile(FileSystemEntry&)
{
    return false;
}
bool ArchiveFileSystem::CreateAsDirectory(FileSystemEntry&)
{
    return false;
}
bool ArchiveFileSystem::Delete(FileSystemEntry&, bool)
{
    return false;
}
bool ArchiveFileSystem::DeleteRecursive(FileSystemEntry&)
{
    return false;
}
bool ArchiveFileSystem::ResolveLink(FileSystemEntry&, FileSystemEntry&)
{
    return false;
}
bool ArchiveFileSystem::Lock(FileSystemEntry&, int32_t)
{
    return false;
}
bool ArchiveFileSystem::Copy(FileSystemEntry&, FileSystemEntry&)
{
    return false;
}
ReservedEntryValue16 ArchiveFileSystem::ReservedEntryValue(FileSystemEntry&)
{
    return ReservedEntryValue16();
}
bool ArchiveFileSystem::IsAccessible(FileSystemEntry&, uint32_t)
{
    return false;
}
bool ArchiveFileSystem::ReservedEntryCheck(FileSystemEntry&)
{
    return false;
}

// Results are appended to list, which is not cleared. Items carry the prefix only if the entry's
// path did. Returns false if the start path has no node or, for the root, if no nodes exist at
// all.
bool ArchiveFileSystem::Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive,
                                  uint32_t filterFlags)
{
    bool absolute = IsAbsolute(entry.Path());
    std::string_view key = KeyOf(entry.Path());
    // "arc:/a/" would give the key "a/", while the lookup needs "a".
    if (!key.empty() && key.back() == '/')
        key.remove_suffix(1);

    ScopedMutexLock lock(m_Lock);
    NodeTable::iterator it;
    if (key.empty())
    {
        if (m_Nodes.empty())
            return false;
        it = m_Nodes.begin();
    }
    else
    {
        it = m_Nodes.find(key);
        if (it == m_Nodes.end())
            return false;
        // Steps over the node itself, so that a directory is not listed among its own contents.
        ++it;
    }
    for (; it != m_Nodes.end(); ++it)
    {
        std::string_view itemKey(it->first);
        // In the sorted table the keys starting with this text follow one another, so the first
        // one without it ends the walk.
        if (!key.empty() && itemKey.substr(0, key.size()) != key)
            break;
        // The search starts behind the separator: for key "a", the item "a/b" has no further slash
        // and is a direct child, while "a/b/c" has one at index 3 and is skipped unless recursive
        // is set.
        bool directChild = key.empty() ? itemKey.find('/') == std::string_view::npos
                                       : itemKey.find('/', key.size() + 1) == std::string_view::npos;
        if (!recursive && !directChild)
            continue;

        FileEntryInfo info;
        // Paths that do not fit m_Path are cut by snprintf, still with a terminating zero.
        if (absolute)
            snprintf(info.m_Path, sizeof(info.m_Path), "%s/%s", m_Prefix.c_str(), it->first.c_str());
        else
            snprintf(info.m_Path, sizeof(info.m_Path), "%s", it->first.c_str());
        info.m_ModificationTime = DateTime();
        info.m_IsDirectory = (it->second.node->m_Flags & kArchiveNodeDirectory) != 0;
        info.m_IsSymbolicLink = false;
        info.m_IsHidden = false;
        // Runs after info is filled because the tests need the directory flag and the last path
        // component. A skipped directory does not hide its contents in a recursive walk, as each
        // node is judged alone.
        if (filterFlags != 0)
        {
            EngineString name = GetLastPathNameComponent(info.m_Path);
            if ((!info.m_IsDirectory && (filterFlags & kFileEnumerateSkipFiles) != 0) ||
                (info.m_IsDirectory && (filterFlags & kFileEnumerateSkipDirectories) != 0) ||
                ((filterFlags & kFileEnumerateSkipDotNames) != 0 && !name.empty() && name[0] == '.'))
                continue;
        }
        list.push_back(info);
    }
    return true;
}

bool ArchiveFileSystem::Exists(FileSystemEntry& entry)
{
    ScopedMutexLock lock(m_Lock);
    return FindNode(entry.Path()) != nullptr;
}
