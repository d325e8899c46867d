#include "Runtime/Serialize/Persistent/PersistentManager.h"

#include <algorithm>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Runtime/StringUtility.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Serialize/Cache/ResourceImage.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
PersistentManager* s_PersistentManager = nullptr;

const char* const kResourceImageExtensions[3] = {"resG", "res", "resS"};

bool IsBuiltinResourcePath(const std::string& path)
{
    return CompareStringNoCase(path.c_str(), "library/orvex default resources") == 0 ||
           CompareStringNoCase(path.c_str(), "library/orvex editor resources") == 0;
}

struct RemapKeyLess
{
    bool operator()(const std::pair<EngineString, EngineString>& entry, const char* key) const
    {
        return CompareStringNoCase(entry.first.c_str(), key) < 0;
    }
};
} // namespace

// ---- Creation -------------------------------------------------------------

void CreatePersistentManager()
{
    if (s_PersistentManager != nullptr)
        return;
    new (kMemManager, 16, __FILE__, __LINE__) PathNamePersistentManager();
}

void DestroyPersistentManager()
{
    if (s_PersistentManager != nullptr)
    {
        PersistentManager* manager = s_PersistentManager;
        manager->~PersistentManager();
        MemoryManagerFree(manager, kMemManager);
    }
    DestroyAsyncReadManager();
}

PersistentManager* GetPersistentManagerPtr()
{
    return s_PersistentManager;
}

PersistentManager::PersistentManager()
    : m_Remapper(ORVEX_NEW(InstanceIDRemapper, kMemSerialization)()), m_ActiveReadFile(-1),
      m_ActiveWriteFile(-1)
{
    m_ActivationQueue.set_empty_key(-1);
    m_ActivationQueue.set_deleted_key(-2);
    s_PersistentManager = this;
    SetPersistentManagerInterface(this);
    RegisterBuiltinConverters();
}

PersistentManager::~PersistentManager()
{
    ScopedMutexLock lock(m_LoadLock);
    {
        // Objects read but never integrated belong to nobody else.
        ScopedMutexLock integrationLock(m_IntegrationLock);
        for (ActivationQueue::iterator it = m_ActivationQueue.begin(); it != m_ActivationQueue.end(); ++it)
            DestructAndFreeObject(it->second.object);
        // Emptied in place: clear() would allocate a fresh table, which may throw.
        m_ActivationQueue.clear_no_resize();
    }
    for (size_t i = 0; i < m_Streams.size(); ++i)
        ReleaseStream(static_cast<int32_t>(i), true);
    ORVEX_DELETE(m_Remapper, kMemSerialization);
    m_Remapper = nullptr;
    ClearConverters();
    if (s_PersistentManager == this)
    {
        s_PersistentManager = nullptr;
        SetPersistentManagerInterface(nullptr);
    }
}

void PersistentManager::AddStreamEntry()
{
    m_Streams.emplace_back();
    m_GlobalToFileID.emplace_back();
    m_FileIDToGlobal.emplace_back();
}

// ---- Files ----------------------------------------------------------------

StreamEntry& PersistentManager::GetStream(int32_t fileIndex)
{
    if (m_Streams[fileIndex].file != nullptr)
        return m_Streams[fileIndex];
    const std::string path = PathIndexToPathName(fileIndex);
    if (path.empty())
        return m_Streams[fileIndex];
    const EngineString resolved = ResolvePath(path.c_str());
    if (!FileExists(resolved.c_str()))
        return m_Streams[fileIndex];

    const uint32_t flags =
        IsBuiltinResourcePath(path) ? static_cast<uint32_t>(kTransferBuiltinResourceFile) : 0u;
    SerializedFile* file = ORVEX_NEW(SerializedFile, kMemSerialization)();
    m_Streams[fileIndex].file = file;

    ResourceImage* images[3] = {nullptr, nullptr, nullptr};
    for (int slot = 0; slot < 2; ++slot)
    {
        const EngineString imagePath =
            AppendPathNameExtension(resolved.c_str(), kResourceImageExtensions[slot]);
        if (FileExists(imagePath.c_str()))
            images[slot] = ORVEX_NEW(ResourceImage, kMemResource)(imagePath.c_str());
    }
    const int result = file->Init(resolved.c_str(), images, kPersistentFileCacheBlockSize, flags);
    m_Streams[fileIndex].loadResult = result;
    if (result != 0)
    {
        file->Release();
        m_Streams[fileIndex].file = nullptr;
        return m_Streams[fileIndex];
    }
    RegisterExternals(fileIndex);
    // Registering the externals may have grown the table.
    return m_Streams[fileIndex];
}

void PersistentManager::RegisterExternals(int32_t fileIndex)
{
    SerializedFile* file = m_Streams[fileIndex].file;
    for (size_t k = 0; k < file->GetExternalCount(); ++k)
    {
        const int32_t global = InsertFileIdentifier(file->GetExternal(k), true);
        const int32_t fileID = static_cast<int32_t>(k) + 1;
        m_GlobalToFileID[fileIndex][global] = fileID;
        m_FileIDToGlobal[fileIndex][fileID] = global;
    }
    m_GlobalToFileID[fileIndex][fileIndex] = 0;
    m_FileIDToGlobal[fileIndex][0] = fileIndex;
}

bool PersistentManager::IsPathIDDestroyed(const StreamEntry& entry, int64_t pathID) const
{
    if (entry.destroyedPathIDs == nullptr)
        return false;
    return std::find(entry.destroyedPathIDs->begin(), entry.destroyedPathIDs->end(), pathID) !=
           entry.destroyedPathIDs->end();
}

SerializedFile* PersistentManager::GetFileForObject(int32_t fileIndex, int64_t pathID)
{
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_Streams.size())
        return nullptr;
    StreamEntry& entry = GetStream(fileIndex);
    if (entry.file == nullptr || !entry.file->HasObject(pathID) || IsPathIDDestroyed(entry, pathID))
        return nullptr;
    return entry.file;
}

SerializedFile* PersistentManager::GetSerializedFile(const char* path)
{
    return GetStream(InsertPathName(path, true)).file;
}

bool PersistentManager::IsSerializedFileOpen(const char* path)
{
    ScopedMutexLock lock(m_LoadLock);
    const int32_t index = InsertPathName(path, false);
    return index != -1 && m_Streams[index].file != nullptr;
}

bool PersistentManager::LoadExternalStream(const char* name, const char* fileSystemPath, uint32_t flags,
                                           uint64_t offset, int64_t size)
{
    ScopedMutexLock lock(m_LoadLock);
    const int32_t index = InsertPathName(name, true);
    if (m_Streams[index].file != nullptr)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!FileExists(fileSystemPath))
        return false;
    ResourceImage* images[3] = {nullptr, nullptr, nullptr};
    SerializedFile* file = ORVEX_NEW(SerializedFile, kMemSerialization)();
    const int result = file->Init(fileSystemPath, images, kPersistentFileCacheBlockSize, flags, offset, size);
    m_Streams[index].loadResult = result;
    if (result != 0)
    {
        file->Release();
        return false;
    }
    m_Streams[index].file = file;
    m_Streams[index].isExternalStream = true;
    RegisterExternals(index);
    ScopedMutexLock streamLock(m_StreamSetLock);
    m_LoadedStreams.insert(name);
    return true;
}

void PersistentManager::ReleaseStream(int32_t fileIndex, bool freeDestroyed)
{
    StreamEntry& entry = m_Streams[fileIndex];
    if (freeDestroyed && entry.destroyedPathIDs != nullptr)
    {
        ORVEX_DELETE(entry.destroyedPathIDs, kMemSerialization);
        entry.destroyedPathIDs = nullptr;
    }
    if (entry.file != nullptr)
    {
        entry.file->Release();
        entry.file = nullptr;
    }
    entry.isExternalStream = false;
    m_GlobalToFileID[fileIndex].clear();
    m_FileIDToGlobal[fileIndex].clear();
}

void PersistentManager::UnloadFile(const char* path, bool freeDestroyed)
{
    ScopedMutexLock lock(m_LoadLock);
    const int32_t index = InsertPathName(path, false);
    if (index == -1 || m_Streams[index].file == nullptr)
        return;
    ReleaseStream(index, freeDestroyed);
    ScopedMutexLock streamLock(m_StreamSetLock);
    m_LoadedStreams.erase(path);
}

bool PersistentManager::IsFileLoaded(const char* path)
{
    ScopedMutexLock streamLock(m_StreamSetLock);
    return m_LoadedStreams.count(path) != 0;
}

void PersistentManager::UnloadUnusedStreams()
{
    ScopedMutexLock lock(m_LoadLock);
    int released = 0;
    int kept = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        StreamEntry& entry = m_Streams[i];
        if (entry.file == nullptr)
            continue;
        const bool hasDestroyed = entry.destroyedPathIDs != nullptr && !entry.destroyedPathIDs->empty();
        if (entry.isExternalStream || hasDestroyed)
        {
            ++kept;
            continue;
        }
        ReleaseStream(static_cast<int32_t>(i), true);
        ++released;
    }
    PrintConsole("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", released, kept);
}

EngineString PersistentManager::GetLoadErrorText(const char* path)
{
    ScopedMutexLock lock(m_LoadLock);
    const int32_t index = InsertPathName(path, true);
    const int result = GetStream(index).loadResult;
    if (result == SerializedFile::kInitVersionTooNew)
        return FormatString(
            "Failed to load '%s' because its serialized file version is higher than what this "
            "version of Orvex supports.",
            path);
    if (result == SerializedFile::kInitInvalid)
        return FormatString("Unknown error occurred while loading '%s'.", path);
    return EngineString();
}

void PersistentManager::ListObjectsInFile(const char* path, dynamic_array<int64_t>& pathIDs)
{
    ScopedMutexLock lock(m_LoadLock);
    const int32_t index = InsertPathName(path, true);
    StreamEntry& entry = GetStream(index);
    if (entry.file == nullptr)
        return;
    const size_t first = pathIDs.size();
    entry.file->ListProducibleObjects(pathIDs);
    if (entry.destroyedPathIDs == nullptr || entry.destroyedPathIDs->empty())
        return;
    int64_t* kept = std::remove_if(pathIDs.begin() + first, pathIDs.end(),
                                   [&](int64_t pathID) { return IsPathIDDestroyed(entry, pathID); });
    pathIDs.resize_uninitialized(static_cast<size_t>(kept - pathIDs.begin()));
}

void PersistentManager::ListObjectsAndClassIDs(const char* path, dynamic_array<int64_t>& pathIDs,
                                               dynamic_array<int32_t>& classIDs)
{
    ScopedMutexLock lock(m_LoadLock);
    dynamic_array<int64_t> listed(kMemTempAlloc);
    ListObjectsInFile(path, listed);
    if (listed.empty())
        return;
    SerializedFile* file = m_Streams[InsertPathName(path, true)].file;
    pathIDs.reserve(pathIDs.size() + listed.size());
    classIDs.reserve(classIDs.size() + listed.size());
    for (int64_t pathID : listed)
    {
        pathIDs.push_back(pathID);
        classIDs.push_back(file->GetClassID(pathID));
    }
}

void PersistentManager::SetPathRemap(const char* path, const char* target)
{
    auto at = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), path, RemapKeyLess());
    const bool exists = at != m_PathRemaps.end() && CompareStringNoCase(at->first.c_str(), path) == 0;
    if (target == nullptr || target[0] == '\0')
    {
        if (exists)
            m_PathRemaps.erase(at);
        return;
    }
    if (!exists)
        m_PathRemaps.insert(at, std::make_pair(EngineString(path), EngineString(target)));
}

EngineString PersistentManager::ResolvePath(const char* path)
{
    auto at = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), path, RemapKeyLess());
    if (at != m_PathRemaps.end() && CompareStringNoCase(at->first.c_str(), path) == 0)
        return at->second;
    return ToAbsolutePath(path);
}

// ---- Identifiers ----------------------------------------------------------

int32_t PersistentManager::InstanceIDFromPathAndLocalID(const char* path, int64_t pathID)
{
    ScopedMutexLock lock(m_LoadLock);
    return m_Remapper->IdentifierToInstanceID(FileObjectIdentifier{InsertPathName(path, true), pathID});
}

bool PersistentManager::InstanceIDToIdentifier(int32_t instanceID, FileObjectIdentifier& identifier)
{
    ScopedMutexLock lock(m_LoadLock);
    return m_Remapper->InstanceIDToIdentifier(instanceID, identifier);
}

int32_t PersistentManager::LocalIdentifierToInstanceID(int32_t fileID, int64_t pathID)
{
    ScopedMutexLock lock(m_LoadLock);
    return LocalIdentifierToInstanceIDInFile(m_ActiveReadFile, fileID, pathID);
}

int32_t PersistentManager::LocalIdentifierToInstanceIDInFile(int32_t readFile, int32_t fileID, int64_t pathID)
{
    ScopedMutexLock lock(m_LoadLock);
    if (pathID == 0 || readFile < 0)
        return 0;
    int32_t global = readFile;
    if (fileID != 0)
    {
        const FileIDTable& table = m_FileIDToGlobal[readFile];
        FileIDTable::const_iterator found = table.find(fileID);
        if (found == table.end())
            return 0;
        global = found->second;
    }
    return m_Remapper->IdentifierToInstanceID(FileObjectIdentifier{global, pathID});
}

void PersistentManager::InstanceIDToLocalIdentifier(int32_t instanceID, int32_t& fileID, int64_t& pathID)
{
    // Nothing in the system chooses a file to write against, so a reference
    // has no file-relative form: the neutral (0, 0) leaves every file's tables
    // untouched.
    fileID = 0;
    pathID = 0;
    (void)instanceID;
    (void)m_ActiveWriteFile;
}

int PersistentManager::GetSerializedClassID(int32_t instanceID)
{
    ScopedMutexLock lock(m_LoadLock);
    FileObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
        return -1;
    SerializedFile* file = GetFileForObject(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    return file != nullptr ? file->GetClassID(identifier.localIdentifierInFile) : -1;
}

int PersistentManager::GetSerializedClassIDOfPath(const char* path, int64_t pathID)
{
    ScopedMutexLock lock(m_LoadLock);
    SerializedFile* file = GetFileForObject(InsertPathName(path, true), pathID);
    return file != nullptr ? file->GetClassID(pathID) : -1;
}

bool PersistentManager::IsObjectAvailable(int32_t instanceID)
{
    ScopedMutexLock lock(m_LoadLock);
    FileObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
        return false;
    SerializedFile* file = GetFileForObject(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
        return false;
    const ClassInfo* info = FindClassInfo(file->GetClassID(identifier.localIdentifierInFile));
    return info != nullptr && !info->isAbstract;
}

void PersistentManager::AddDestroyedPathID(int32_t fileIndex, int64_t pathID)
{
    StreamEntry& entry = GetStream(fileIndex);
    if (entry.file == nullptr)
        return;
    if (entry.destroyedPathIDs == nullptr)
        entry.destroyedPathIDs = ORVEX_NEW(dynamic_array<int64_t>, kMemSerialization)(kMemDynamicArray);
    entry.destroyedPathIDs->push_back(pathID);
}

void PersistentManager::UnbindObjectFromFile(int32_t instanceID, int mode)
{
    LockInstanceIDMap();
    Object* object = GetInstanceIDMap()->Find(instanceID);
    const bool transient = object != nullptr && !object->IsPersistent();
    UnlockInstanceIDMap();
    if (transient)
        return;

    ScopedMutexLock lock(m_LoadLock);
    FileObjectIdentifier identifier;
    if (mode == 1 && m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
        AddDestroyedPathID(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    m_Remapper->RemoveInstanceID(instanceID);
    LockInstanceIDMap();
    if (Object* live = GetInstanceIDMap()->Find(instanceID))
        live->SetIsPersistent(false);
    UnlockInstanceIDMap();
}

bool PersistentManager::ForgetFileIdentifiers(const char* path)
{
    ScopedMutexLock lock(m_LoadLock);
    const int32_t index = InsertPathName(path, false);
    if (index == -1)
        return false;
    std::vector<int32_t> removed;
    m_Remapper->RemoveFile(index, removed);
    return true;
}

void PersistentManager::CollectLiveObjectsOfFile(const char* path, std::set<int32_t>& instanceIDs)
{
    ScopedMutexLock lock(m_LoadLock);
    const int32_t index = InsertPathName(path, false);
    if (index != -1)
        m_Remapper->CollectLiveInstanceIDs(index, instanceIDs);
}

void PersistentManager::SkipLowInstanceIDs()
{
    ScopedMutexLock lock(m_LoadLock);
    if (m_Remapper->GetHighestInstanceID() <= 9999)
        m_Remapper->SetHighestInstanceID(10000);
    SkipLowRuntimeInstanceIDs();
}

// ---- Paths ----------------------------------------------------------------

int32_t PathNamePersistentManager::InsertPathName(const char* path, bool create)
{
    Lock();
    const std::string key = ToLower(path).c_str();
    int32_t index = -1;
    std::map<std::string, int32_t>::const_iterator found = m_PathIndices.find(key);
    if (found != m_PathIndices.end())
        index = found->second;
    else if (create)
    {
        index = static_cast<int32_t>(m_Paths.size());
        m_PathIndices.emplace(key, index);
        m_Paths.emplace_back(path);
        AddStreamEntry();
    }
    Unlock();
    return index;
}

int32_t PathNamePersistentManager::InsertFileIdentifier(const ExternalFileReference& reference, bool create)
{
    return InsertPathName(reference.pathName.c_str(), create);
}

std::string PathNamePersistentManager::PathIndexToPathName(int32_t fileIndex)
{
    Lock();
    std::string path = m_Paths[fileIndex];
    Unlock();
    return path;
}

ExternalFileReference PathNamePersistentManager::PathIndexToFileIdentifier(int32_t fileIndex)
{
    ExternalFileReference reference;
    reference.pathName = PathIndexToPathName(fileIndex).c_str();
    return reference;
}
