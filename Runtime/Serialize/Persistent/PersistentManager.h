#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sparsehash/dense_hash_map>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Serialize/Persistent/InstanceIDRemapper.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"

class AwakeAfterLoadQueue;
class BlockChainQueue;
class Object;

// The block size of the cache through which serialized files are read.
constexpr uint64_t kPersistentFileCacheBlockSize = 7168;

// The progress record of a threaded load: each object advances done and
// writes done x weight / total (1 when total is 0) to the output before it is
// read; after the read every callback gets (object, its user data).
struct LoadProgress
{
    typedef void (*ObjectLoadedCallback)(Object& object, void* userData);
    struct Callback
    {
        ObjectLoadedCallback function;
        void* userData;
    };

    LoadProgress() : callbacks(kMemSerialization) {}
    LoadProgress(std::atomic<float>* output, float weightOfLoad, float totalObjects)
        : progressOutput(output), weight(weightOfLoad), total(totalObjects), callbacks(kMemSerialization)
    {
    }

    void Step();
    void ObjectLoaded(Object& object) const;

    std::atomic<float>* progressOutput = nullptr;
    float weight = 0.0f;
    float total = 0.0f;
    float done = 0.0f;
    dynamic_array<Callback> callbacks;
};

// One registered path: its file once opened, the path IDs of its objects
// destroyed at run time, and the result of the last open.
struct StreamEntry
{
    SerializedFile* file = nullptr;
    dynamic_array<int64_t>* destroyedPathIDs = nullptr;
    int32_t loadResult = 0;
    // Opened by LoadExternalStream: never released as unused.
    bool isExternalStream = false;
};

// An object read (or being read) but not yet in the instance-ID map.
struct ActivationEntry
{
    int32_t instanceID;
    Object* object;
    bool readCompleted;
    bool readClaimed;
};

// Holds the persistent manager's integration lock and hands it over: the
// operations that must leave the lock before they call out take it by value
// and release it themselves, so the lock is released exactly once whatever
// path the call takes.
class IntegrationLock
{
public:
    IntegrationLock() : m_Mutex(nullptr) {}
    IntegrationLock(IntegrationLock&& other) noexcept : m_Mutex(other.m_Mutex) { other.m_Mutex = nullptr; }
    IntegrationLock& operator=(IntegrationLock&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            m_Mutex = other.m_Mutex;
            other.m_Mutex = nullptr;
        }
        return *this;
    }
    ~IntegrationLock() { Release(); }
    IntegrationLock(const IntegrationLock&) = delete;
    IntegrationLock& operator=(const IntegrationLock&) = delete;

    bool OwnsLock() const { return m_Mutex != nullptr; }
    void Release()
    {
        if (m_Mutex != nullptr)
        {
            m_Mutex->Unlock();
            m_Mutex = nullptr;
        }
    }

private:
    friend class PersistentManager;
    explicit IntegrationLock(Mutex* lockedMutex) : m_Mutex(lockedMutex) {}
    Mutex* m_Mutex;
};

// The single owner of the links between live objects and the serialized
// files they come from: the table of registered paths (one file index each),
// the files opened on demand, the persistent instance IDs of file objects,
// reading objects (on the loading thread too) and integrating them into the
// object model on the main thread.
//
// Threading: three recursive locks, always taken in the order load lock,
// integration lock, instance-ID-map lock, never the reverse.
// - load lock: the path and stream tables, FileID tables, remapper, path
//   remaps, the active read file; every object read. Held for whole loads.
// - integration lock: the activation queue only. The main thread takes it by
//   try-lock in budgeted integration, so it never waits for the loading thread.
// - stream-set lock: the loaded-stream set only; taken alone or innermost.
// The loading thread reads (LoadObjectListThreaded, LoadFileCompletelyThreaded,
// ReadObjectNow, TakeQueuedObjectsByID, CopyQueuedInstanceIDs); everything that
// enters objects in the instance-ID map or runs AwakeAfterLoad is main thread.
class PersistentManager : public IPersistentManager
{
public:
    PersistentManager();
    ~PersistentManager() override;

    // The path table.
    virtual int32_t InsertFileIdentifier(const ExternalFileReference& reference, bool create) = 0;
    virtual int32_t InsertPathName(const char* path, bool create) = 0;
    virtual std::string PathIndexToPathName(int32_t fileIndex) = 0;
    virtual ExternalFileReference PathIndexToFileIdentifier(int32_t fileIndex) = 0;

    // Files (callers of the first three hold the load lock).
    StreamEntry& GetStream(int32_t fileIndex);
    SerializedFile* GetFileForObject(int32_t fileIndex, int64_t pathID);
    SerializedFile* GetSerializedFile(const char* path);
    bool IsSerializedFileOpen(const char* path);
    bool LoadExternalStream(const char* name, const char* fileSystemPath, uint32_t flags, uint64_t offset = 0,
                            int64_t size = -1);
    void UnloadFile(const char* path, bool freeDestroyed);
    bool IsFileLoaded(const char* path);
    void UnloadUnusedStreams();
    EngineString GetLoadErrorText(const char* path);
    void ListObjectsInFile(const char* path, dynamic_array<int64_t>& pathIDs);
    void ListObjectsAndClassIDs(const char* path, dynamic_array<int64_t>& pathIDs,
                                dynamic_array<int32_t>& classIDs);
    void SetPathRemap(const char* path, const char* target);
    EngineString ResolvePath(const char* path);
    void Lock() { m_LoadLock.Lock(); }
    void Unlock() { m_LoadLock.Unlock(); }

    // Identifiers.
    int32_t InstanceIDFromPathAndLocalID(const char* path, int64_t pathID) override;
    bool InstanceIDToIdentifier(int32_t instanceID, FileObjectIdentifier& identifier);
    int32_t LocalIdentifierToInstanceID(int32_t fileID, int64_t pathID);
    // The same, relative to the given file index instead of the file being read.
    int32_t LocalIdentifierToInstanceIDInFile(int32_t fileIndex, int32_t fileID, int64_t pathID);
    void InstanceIDToLocalIdentifier(int32_t instanceID, int32_t& fileID, int64_t& pathID);
    int GetSerializedClassID(int32_t instanceID);
    int GetSerializedClassIDOfPath(const char* path, int64_t pathID);
    bool IsObjectAvailable(int32_t instanceID) override;
    void UnbindObjectFromFile(int32_t instanceID, int mode) override;
    bool ForgetFileIdentifiers(const char* path);
    void CollectLiveObjectsOfFile(const char* path, std::set<int32_t>& instanceIDs);
    void SkipLowInstanceIDs();
    int32_t GetActiveReadFile() const { return m_ActiveReadFile; }
    InstanceIDRemapper& GetRemapper() { return *m_Remapper; }

    // Reading.
    void LoadObjectListThreaded(const int32_t* instanceIDs, int count, LoadProgress& progress);
    int LoadFileCompletelyThreaded(const char* path, const int64_t* pathIDs, int32_t* instanceIDs, int count,
                                   int mode, LoadProgress& progress);
    int LoadFileCompletely(const char* path) override;
    Object* ReadObjectNow(int32_t instanceID);
    Object* LoadObjectThreaded(int32_t instanceID) override;
    bool ReloadFromDisk(Object& object);

    // Integration (main thread).
    Object* LoadObject(int32_t instanceID) override;
    IntegrationLock LockIntegration();
    // An empty holder when another thread holds the lock.
    IntegrationLock TryLockIntegration();
    // Takes over the held integration lock and releases it before the
    // object's after-load call, whether or not the object is integrated.
    Object* IntegrateObject(IntegrationLock lock, int32_t instanceID);
    void IntegratePending();
    void IntegrateAllQueued();
    Object* FindLoadedObjectInQueue(int32_t instanceID);
    Object* FindInActivationQueue(int32_t instanceID);
    void FilterLoadedInstanceIDs(int32_t* instanceIDs, int count);
    size_t GetActivationQueueSize();

    // Hand-over to the load operations (loading thread).
    void TakeQueuedObjectsByID(const int32_t* instanceIDs, int count, AwakeAfterLoadQueue& awakeQueue);
    void CopyQueuedInstanceIDs(BlockChainQueue& integrationQueue);

    // The object model's seam.
    Object* FindObjectBeingIntegrated(int32_t instanceID) override
    {
        return FindLoadedObjectInQueue(instanceID);
    }
    int32_t FileIDAndPathIDToInstanceID(int32_t fileID, int64_t pathID) override
    {
        return LocalIdentifierToInstanceID(fileID, pathID);
    }
    void InstanceIDToFileIDAndPathID(int32_t instanceID, int32_t& fileID, int64_t& pathID) override
    {
        InstanceIDToLocalIdentifier(instanceID, fileID, pathID);
    }
    void LoadObjectListThreaded(const int32_t* instanceIDs, int count) override;
    void ReserveLowInstanceIDs() override { SkipLowInstanceIDs(); }

protected:
    void AddStreamEntry();

private:
    typedef google::dense_hash_map<
        int32_t, ActivationEntry, InstanceIDHash, std::equal_to<int32_t>,
        LabelledAllocator<std::pair<const int32_t, ActivationEntry>, kMemSerialization>>
        ActivationQueue;
    typedef std::map<int32_t, int32_t> FileIDTable;

    void RegisterExternals(int32_t fileIndex);
    void ReleaseStream(int32_t fileIndex, bool freeDestroyed);
    void AddDestroyedPathID(int32_t fileIndex, int64_t pathID);
    bool IsPathIDDestroyed(const StreamEntry& entry, int64_t pathID) const;

    Object* ProduceObjectForFile(SerializedFile& file, int32_t fileIndex, int64_t pathID, int32_t instanceID);
    void LinkScriptOfProducedBehaviour(Object& behaviour, int32_t fileIndex,
                                       const ScriptTypeReference& reference);
    // The entry's object (produced when missing); null when it cannot be produced.
    Object* AddToActivationQueueObject(SerializedFile& file, int32_t fileIndex, int64_t pathID,
                                       int32_t instanceID, bool claim);
    void MarkReadCompleted(int32_t instanceID);
    void ReadUnclaimedQueued();
    void TakeQueuedObjects(AwakeAfterLoadQueue& awakeQueue);

    std::vector<StreamEntry> m_Streams;
    std::vector<FileIDTable> m_GlobalToFileID;
    std::vector<FileIDTable> m_FileIDToGlobal;
    InstanceIDRemapper* m_Remapper;
    std::vector<std::pair<EngineString, EngineString>> m_PathRemaps;
    int32_t m_ActiveReadFile;
    int32_t m_ActiveWriteFile;
    std::set<std::string> m_LoadedStreams;
    Mutex m_LoadLock;
    Mutex m_IntegrationLock;
    Mutex m_StreamSetLock;
    ActivationQueue m_ActivationQueue;
};

// The manager's paths: file indices by the path with A-Z lowered, each path
// kept in the spelling in which it was first registered.
class PathNamePersistentManager : public PersistentManager
{
public:
    int32_t InsertFileIdentifier(const ExternalFileReference& reference, bool create) override;
    int32_t InsertPathName(const char* path, bool create) override;
    std::string PathIndexToPathName(int32_t fileIndex) override;
    ExternalFileReference PathIndexToFileIdentifier(int32_t fileIndex) override;

private:
    std::map<std::string, int32_t> m_PathIndices;
    std::vector<std::string> m_Paths;
};

void CreatePersistentManager();
void DestroyPersistentManager();
// Null before CreatePersistentManager and after DestroyPersistentManager.
PersistentManager* GetPersistentManagerPtr();
inline PersistentManager& GetPersistentManager()
{
    return *GetPersistentManagerPtr();
}
