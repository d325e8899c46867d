/*
 * Keeps files and folders in one sorted map from path key to node, where a node without data is a
 * folder and the empty key is the root. Calls that look up a path build its key with MakeKey, then
 * search the map under the mutex. Open wraps the node's data in a MemoryFile and stores it in the
 * entry; reads, writes and seeks go straight to that object until Close deletes it and updates the
 * node's state. Delete and Enumerate depend on the sort order, which puts a folder's items after
 * the folder within one run of keys.
 */
#include "Runtime/Files/FileSystem/MemoryFileSystem.h"

#include "Runtime/Files/FileSystem/FilePathHelpers.h"
#include "Runtime/Files/FileSystem/MemoryFile.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"

#include <cstdio>
#include <cstring>

namespace
{
// The cast is unchecked, so m_File must be null or a MemoryFile that Open stored.
MemoryFile* FileOf(FileSystemEntry& entry)
{
    return static_cast<MemoryFile*>(entry.m_File);
}

// Tells a folder's items from siblings that share its leading text: for "data" (length 4),
// "data/a" passes, while "data2" and "data" itself do not. The size test comes first to keep the
// index in range.
bool HasSlashAfter(std::string_view key, size_t prefixLength)
{
    return key.size() > prefixLength && key[prefixLength] == '/';
}
} // namespace

MemoryFileSystem::MemoryFileSystem(const char* prefix) : m_Prefix(prefix)
{
    // "mem:/" is kept as "mem:", so Enumerate can join prefix and key with a single "/" of its
    // own.
    if (!m_Prefix.empty() && m_Prefix[m_Prefix.size() - 1] == '/')
        m_Prefix.resize(m_Prefix.size() - 1);
    // The root must exist from the start, or enumerating the empty key would fail. No lock is
    // needed while no other thread can reach the object.
    CreateNode("", false);
}

MemoryFileSystem::~MemoryFileSystem()
{
    ScopedMutexLock lock(m_Mutex);
    // DestroyNode erases the entry it is given, so begin() is fetched anew each round.
    while (!m_Nodes.empty())
        DestroyNode(m_Nodes.begin());
}

// With the prefix "mem:", the path "mem:/Data/A.txt/" becomes "data/a.txt" and "mem:/" becomes the
// empty root key. The prefix is searched for before lowering, so its case has to match; a path
// without it is used from its beginning.
void MemoryFileSystem::MakeKey(const char* path, char (&key)[kFilePathBufferSize]) const
{
    const char* start = path;
    if (!m_Prefix.empty())
    {
        const char* found = strstr(path, m_Prefix.c_str());
        if (found != nullptr)
            start = found + m_Prefix.size();
    }
    while (*start == '/')
        ++start;
    filepath::CopyPathText(key, sizeof(key), start);
    size_t length = strlen(key);
    if (length > 0 && key[length - 1] == '/')
        key[length - 1] = 0;
    filepath::ToLowerInPlace(key);
}

// The caller holds m_Mutex for as long as it uses the node, since Delete or Move on another thread
// could free it. KeyLess is transparent, so the lookup builds no EngineString.
MemoryFileNode* MemoryFileSystem::FindNode(const char* key) const
{
    NodeMap::const_iterator it = m_Nodes.find(std::string_view(key));
    return it != m_Nodes.end() ? it->second : nullptr;
}

// The key must not be in the map yet: emplace leaves an existing entry alone, and the new node
// would belong to nobody. Callers look the key up first under the same lock. Missing parent
// folders are not created.
MemoryFileNode* MemoryFileSystem::CreateNode(const char* key, bool withData)
{
    MemoryFileNode* node = ORVEX_NEW(MemoryFileNode, kMemFile)();
    node->m_Data = withData ? ORVEX_NEW(MultiBlocksMemoryFileData,
                                        kMemFile)(kMemFile, MultiBlocksMemoryFileData::kDefaultBlockSize)
                            : nullptr;
    node->m_State = kMemoryFileNodeClosed;
    m_Nodes.emplace(EngineString(key), node);
    return node;
}

// Gives up the node's reference to its data, then frees the node and erases the entry. The
// iterator is invalid afterwards, so a loop over the map has to take the next one beforehand.
void MemoryFileSystem::DestroyNode(NodeMap::iterator it)
{
    MemoryFileNode* node = it->second;
    if (node->m_Data != nullptr)
        node->m_Data->Release(kMemFile);
    ORVEX_DELETE(node, kMemFile);
    m_Nodes.erase(it);
}

// Reading needs an existing node that is not being written. The other modes create a missing file,
// but refuse a folder or a file that already has a writer.
bool MemoryFileSystem::Open(FileSystemEntry& entry, int32_t mode, uint32_t)
{
    if (mode < kFileOpenRead || mode > kFileOpenAppend)
        return false;
    char key[kFilePathBufferSize];
    MakeKey(entry.Path(), key);
    MemoryFile* file = nullptr;
    {
        ScopedMutexLock lock(m_Mutex);
        MemoryFileNode* node = FindNode(key);
        if (mode == kFileOpenRead)
        {
            if (node == nullptr || (node->m_Data != nullptr && node->m_State == kMemoryFileNodeWriting))
                return false;
            node->m_State = kMemoryFileNodeReading;
            file = ORVEX_NEW(MemoryFile, kMemFile)(kMemFile, node->m_Data, kFileOpenRead);
        }
        else
        {
            if (node == nullptr)
                node = CreateNode(key, true);
            if (node->m_Data == nullptr || node->m_State == kMemoryFileNodeWriting)
                return false;
            node->m_State = kMemoryFileNodeWriting;
            file = ORVEX_NEW(MemoryFile, kMemFile)(kMemFile, node->m_Data, mode);
            // Write mode starts from an empty file and append mode from the end; a mode that is
            // neither leaves content and position as the constructor set them.
            bool ok = true;
            if (mode == kFileOpenWrite)
                ok = file->Truncate(0);
            else if (mode == kFileOpenAppend)
                ok = file->Seek(0, kFileSeekEnd);
            if (!ok)
                file->Close();
        }
    }
    // The mutex is already released here. Only a file that reports itself open reaches the entry;
    // otherwise it is deleted and entry.m_File stays as it was.
    if (file->IsOpen())
    {
        entry.m_FileSystem = this;
        entry.m_Handler = this;
        entry.m_File = file;
        return true;
    }
    ORVEX_DELETE(file, kMemFile);
    entry.m_ErrorCode = kFileSystemErrorFailure;
    return false;
}

// Like the other calls on an open file, this returns false if the entry has none. countRead is
// then not written, so check the result before using the count.
bool MemoryFileSystem::ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t count, void* buffer,
                              uint64_t* countRead)
{
    return FileOf(entry) != nullptr && FileOf(entry)->ReadAt(offset, count, buffer, countRead);
}

bool MemoryFileSystem::Read(FileSystemEntry& entry, uint64_t count, void* buffer, uint64_t* countRead)
{
    return FileOf(entry) != nullptr && FileOf(entry)->Read(count, buffer, countRead);
}

bool MemoryFileSystem::WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t count, const void* buffer,
                               uint64_t* countWritten)
{
    return FileOf(entry) != nullptr && FileOf(entry)->WriteAt(offset, count, buffer, countWritten);
}

bool MemoryFileSystem::Write(FileSystemEntry& entry, uint64_t count, const void* buffer,
                             uint64_t* countWritten)
{
    return FileOf(entry) != nullptr && FileOf(entry)->Write(count, buffer, countWritten);
}

bool MemoryFileSystem::Close(FileSystemEntry& entry)
{
    MemoryFile* file = FileOf(entry);
    if (file == nullptr)
        return false;
    // The file has to go before the reference count is tested below: a count of one then means
    // that only the node still holds the data. While another holder keeps the count higher, the
    // state stays unchanged.
    ORVEX_DELETE(file, kMemFile);
    entry.m_ErrorCode = kFileSystemErrorNone;
    entry.m_File = nullptr;
    char key[kFilePathBufferSize];
    MakeKey(entry.Path(), key);
    ScopedMutexLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(key);
    if (node != nullptr && (node->m_Data == nullptr || node->m_Data->GetRefCount() == 1))
        node->m_State = kMemoryFileNodeClosed;
    return true;
}

bool MemoryFileSystem::Seek(FileSystemEntry& entry, int64_t offset, int32_t origin)
{
    return FileOf(entry) != nullptr && FileOf(entry)->Seek(offset, origin);
}

uint64_t MemoryFileSystem::Position(FileSystemEntry& entry)
{
    return FileOf(entry) != nullptr ? FileOf(entry)->Position() : 0;
}

bool MemoryFileSystem::Truncate(FileSystemEntry& entry, uint64_t length)
{
    return FileOf(entry) != nullptr && FileOf(entry)->Truncate(length);
}

// An open file answers for itself without the mutex; otherwise the node's data is asked under it.
// A missing path and a folder both give 0, the same as an empty file.
uint64_t MemoryFileSystem::Size(FileSystemEntry& entry)
{
    if (FileOf(entry) != nullptr)
        return FileOf(entry)->Size();
    char key[kFilePathBufferSize];
    MakeKey(entry.Path(), key);
    ScopedMutexLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(key);
    return node != nullptr && node->m_Data != nullptr ? node->m_Data->GetSize() : 0;
}

// The prefix may stand anywhere in the path, as in MakeKey, whereas IsAbsolute wants it at the
// start. The empty test is needed because strstr finds an empty string in every path.
bool MemoryFileSystem::IsPathHandled(const char* path) const
{
    return !m_Prefix.empty() && strstr(path, m_Prefix.c_str()) != nullptr;
}

EngineString MemoryFileSystem::ToAbsolute(const char* path) const
{
    return AppendPathName(m_Prefix.c_str(), path);
}

// With an empty prefix no characters are compared, so every non-null path counts as absolute.
bool MemoryFileSystem::IsAbsolute(const char* path) const
{
    return path != nullptr && strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

void MemoryFileSystem::InitEntry(FileSystemEntry& entry)
{
    entry.m_FileSystem = this;
    entry.m_Handler = this;
}

void MemoryFileSystem::ReleaseEntry(FileSystemEntry&) {}

const char* MemoryFileSystem::Name() const
{
    return "Memory";
}

// parent is filled in whatever the result, which only tells whether a node, file or folder, has
// that key.
bool MemoryFileSystem::ParentPath(const char* path, EngineString& parent) const
{
    parent = DeleteLastPathNameComponent(path);
    char key[kFilePathBufferSize];
    MakeKey(parent.c_str(), key);
    ScopedMutexLock lock(m_Mutex);
    return FindNode(key) != nullptr;
}

const char* MemoryFileSystem::FileName(const char* path) const
{
    return FilePathLastComponent(path);
}

bool MemoryFileSystem::IsDirectory(FileSystemEntry& entry)
{
    char key[kFilePathBufferSize];
    MakeKey(entry.Path(), key);
    ScopedMutexLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(key);
    return node != nullptr && node->m_Data == nullptr;
}

bool MemoryFileSystem::ReservedEntryTest(FileSystemEntry&)
{
    return false;
}

bool MemoryFileSystem::IsSymlink(FileSystemEntry&)
{
    return false;
}

DateTime MemoryFileSystem::LastModified(FileSystemEntry& entry)
{
    char key[kFilePathBufferSize];
    MakeKey(entry.Path(), key);
    ScopedMutexLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(key);
    return node != nullptr ? node->m_ModificationTime : DateTime();
}

// Only a writer counts as a lock; a file open for reading reports false.
bool MemoryFileSystem::IsLocked(FileSystemEntry& entry)
{
    char key[kFilePathBufferSize];
    MakeKey(entry.Path(), key);
    ScopedMutexLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(key);
    return node != nullptr && node->m_Data != nullptr && node->m_State == kMemoryFileNodeWriting;
}

bool MemoryFileSystem::ReservedEntrySetter(FileSystemEntry&, uint32_t)
{
    return false;
}

bool MemoryFileSystem::SetPlatformFlags(FileSystemEntry&, uint32_t, uint32_t)
{
    return false;
}

// Fails if the key is taken, even by a folder. Lookup and creation share one lock, so two threads
// cannot both create it.
bool MemoryFileSystem::CreateAsFile(FileSystemEntry& entry)
{
    char key[kFilePathBufferSize];
    MakeKey(entry.Path(), key);
    ScopedMutexLock lock(m_Mutex);
    if (FindNode(key) != nullptr)
        return false;
    CreateNode(key, true);
    return true;
}

bool MemoryFileSystem::CreateAsDirectory(FileSystemEntry& entry)
{
    char key[kFilePathBufferSize];
    // The stripped string is a temporary that lives to the end of this statement, which is enough
    // because MakeKey copies the text into key.
    MakeKey(StripLeadingSeparator(entry.Path()).c_str(), key);
    ScopedMutexLock lock(m_Mutex);
    if (FindNode(key) != nullptr)
        return false;
    CreateNode(key, false);
    return true;
}

bool MemoryFileSystem::Delete(FileSystemEntry& entry, bool recursive)
{
    char key[kFilePathBufferSize];
    MakeKey(entry.Path(), key);
    // The root can't be deleted; HoldsOnlyRoot and listings of the root count on it being there.
    if (key[0] == 0)
        return false;
    ScopedMutexLock lock(m_Mutex);
    NodeMap::iterator it = m_Nodes.find(std::string_view(key));
    if (it == m_Nodes.end())
        return false;
    if (it->second->m_Data != nullptr)
    {
        DestroyNode(it);
        return true;
    }

    // Keys that begin with the folder's text form one run after it, but siblings can sit among
    // them. For "data" the run may be "data-old", "data/a.txt", "data2", as '-' sorts before '/'
    // and '2' after it. Only "data/a.txt" makes hasItems true.
    std::string_view folder(key);
    NodeMap::iterator below = std::next(it);
    NodeMap::iterator end = below;
    bool hasItems = false;
    while (end != m_Nodes.end() && std::string_view(end->first).substr(0, folder.size()) == folder)
    {
        if (HasSlashAfter(end->first, folder.size()))
            hasItems = true;
        ++end;
    }
    if (hasItems && !recursive)
        return false;
    // Erasing from a std::map invalidates only the erased iterator, so next, end and it stay
    // usable. Siblings inside the run are stepped over, not destroyed.
    for (NodeMap::iterator item = below; item != end;)
    {
        NodeMap::iterator next = std::next(item);
        if (HasSlashAfter(item->first, folder.size()))
            DestroyNode(item);
        item = next;
    }
    DestroyNode(it);
    return true;
}

bool MemoryFileSystem::DeleteRecursive(FileSystemEntry&)
{
    return false;
}

bool MemoryFileSystem::ResolveLink(FileSystemEntry&, FileSystemEntry&)
{
    return false;
}

// Taking and releasing the mutex waits out a map operation on another thread; the result then says
// that no lock was granted.
bool MemoryFileSystem::Lock(FileSystemEntry&, int32_t)
{
    m_Mutex.Lock();
    m_Mutex.Unlock();
    return false;
}

bool MemoryFileSystem::Copy(FileSystemEntry&, FileSystemEntry&)
{
    return false;
}

// Hands the data pointer to the destination node without copying bytes. Only files can be moved,
// and an existing destination file loses its old content.
bool MemoryFileSystem::Move(FileSystemEntry& source, FileSystemEntry& destination)
{
    char sourceKey[kFilePathBufferSize];
    MakeKey(source.Path(), sourceKey);
    if (sourceKey[0] == 0)
        return false;
    char destinationKey[kFilePathBufferSize];
    MakeKey(destination.Path(), destinationKey);
    ScopedMutexLock lock(m_Mutex);
    NodeMap::iterator from = m_Nodes.find(std::string_view(sourceKey));
    if (from == m_Nodes.end() || from->second->m_Data == nullptr)
        return false;
    MemoryFileNode* target = FindNode(destinationKey);
    if (target != nullptr)
    {
        // The last test catches a move onto itself, where releasing the target's data would
        // destroy the very data to be moved.
        if (target->m_Data == nullptr || target->m_State == kMemoryFileNodeWriting || target == from->second)
            return false;
        target->m_Data->Release(kMemFile);
        target->m_Data = nullptr;
    }
    else
        target = CreateNode(destinationKey, false);
    // Clearing the source pointer passes ownership on; without it, DestroyNode would release the
    // data that target now uses. CreateNode may have inserted an entry, but insertion leaves the
    // iterator from valid.
    target->m_Data = from->second->m_Data;
    from->second->m_Data = nullptr;
    DestroyNode(m_Nodes.find(std::string_view(sourceKey)));
    return true;
}

ReservedEntryValue16 MemoryFileSystem::ReservedEntryValue(FileSystemEntry&)
{
    return ReservedEntryValue16();
}

bool MemoryFileSystem::IsAccessible(FileSystemEntry&, uint32_t)
{
    return false;
}

// Appends to list without clearing it, and returns false only if the key is missing. Items follow
// the form of the request: "mem:/data" yields "mem:/data/a.txt", while "data" yields "data/a.txt".
bool MemoryFileSystem::Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive,
                                 uint32_t filterFlags)
{
    bool absolute = IsAbsolute(entry.Path());
    char key[kFilePathBufferSize];
    MakeKey(entry.Path(), key);
    size_t keyLength = strlen(key);
    // MakeKey drops just one trailing slash, so "mem:/data//" arrives here as "data/".
    if (keyLength > 0 && key[keyLength - 1] == '/')
        key[--keyLength] = 0;

    ScopedMutexLock lock(m_Mutex);
    NodeMap::iterator folder = m_Nodes.find(std::string_view(key, keyLength));
    if (folder == m_Nodes.end())
        return false;
    std::string_view folderKey(key, keyLength);
    bool isRoot = keyLength == 0;
    for (NodeMap::iterator it = std::next(folder); it != m_Nodes.end(); ++it)
    {
        // The first key that does not begin with the folder's text ends the walk, as no later one
        // can. A sibling such as "data-old" is only skipped, because "data/a.txt" still follows
        // it. For the root, every key matches.
        std::string_view itemKey(it->first);
        if (itemKey.substr(0, keyLength) != folderKey)
            break;
        if (!isRoot && !HasSlashAfter(itemKey, keyLength))
            continue;
        // For the folder "data", "data/sub/x.txt" leaves "sub/x.txt"; its slash shows a deeper
        // level, which a listing that is not recursive omits.
        std::string_view relative = isRoot ? itemKey : itemKey.substr(keyLength + 1);
        if (!recursive && relative.find('/') != std::string_view::npos)
            continue;

        MemoryFileNode* node = it->second;
        FileEntryInfo info;
        int written = absolute ? snprintf(info.m_Path, sizeof(info.m_Path), "%s/%s", m_Prefix.c_str(),
                                          it->first.c_str())
                               : snprintf(info.m_Path, sizeof(info.m_Path), "%s", it->first.c_str());
        // A cut name would be another file; such an item is left out.
        if (written < 0 || static_cast<size_t>(written) > kMaxFilePathLength)
            continue;
        info.m_IsDirectory = node->m_Data == nullptr;
        info.m_ModificationTime = node->m_ModificationTime;
        info.m_IsSymbolicLink = false;
        info.m_IsHidden = false;
        // Each item is judged alone: leaving out a folder does not leave out what lies below it.
        // With dot names skipped, ".cache" is dropped but ".cache/x" is still listed in a
        // recursive call.
        if (filterFlags != 0)
        {
            size_t slash = itemKey.rfind('/');
            std::string_view name = slash == std::string_view::npos ? itemKey : itemKey.substr(slash + 1);
            if ((info.m_IsDirectory && (filterFlags & kFileEnumerateSkipDirectories) != 0) ||
                (!info.m_IsDirectory && (filterFlags & kFileEnumerateSkipFiles) != 0) ||
                ((filterFlags & kFileEnumerateSkipDotNames) != 0 && !name.empty() && name[0] == '.'))
                continue;
        }
        list.push_back(info);
    }
    return true;
}

bool MemoryFileSystem::ReservedEntryCheck(FileSystemEntry&)
{
    m_Mutex.Lock();
    m_Mutex.Unlock();
    return false;
}

bool MemoryFileSystem::Exists(FileSystemEntry& entry)
{
    char key[kFilePathBufferSize];
    MakeKey(entry.Path(), key);
    ScopedMutexLock lock(m_Mutex);
    return FindNode(key) != nullptr;
}

// The root is never removed before destruction, so a count of one can only be the root.
bool MemoryFileSystem::HoldsOnlyRoot() const
{
    ScopedMutexLock lock(m_Mutex);
    return m_Nodes.size() == 1;
}
