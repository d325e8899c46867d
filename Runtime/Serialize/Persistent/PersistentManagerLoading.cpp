// Reading objects from their files into the activation queue (on the loading
// thread too) and integrating them into the object model on the main thread.
#include <algorithm>
#include <limits>

#include "Runtime/Serialize/Persistent/BlockChainQueue.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Objects/BaseClasses/AwakeAfterLoadQueue.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/ScriptBehaviourHooks.h"

namespace
{
// IntegrateObject, IntegrateAllQueued and ReloadFromDisk pass this same mode, so an object wakes
// alike whether it is integrated or reloaded in place.
constexpr int kAwakeFromLoadMode = 3;
}

// Counts one object and publishes the load's share. With weight 0.5 and total 4, the first step
// stores 1 x 0.5 / 4 = 0.125 and the fourth 0.5. The clamp keeps further steps at 0.5, so the
// output cannot pass the weight.
void LoadProgress::Step()
{
    done = std::min(done + 1.0f, total);
    // Relaxed order is enough for a bare number: a reader of the progress value may conclude
    // nothing about which objects are visible to it.
    if (progressOutput != nullptr)
        progressOutput->store(total == 0.0f ? 1.0f : done * weight / total, std::memory_order_relaxed);
}

// Runs on the reading thread with the load lock held, after MarkReadCompleted. Callbacks therefore
// get an object whose data is read, but which may not be registered or awake yet.
void LoadProgress::ObjectLoaded(Object& object) const
{
    for (const Callback& callback : callbacks)
        callback.function(object, callback.userData);
}

// ---- Activation queue -----------------------------------------------------

Object* PersistentManager::ProduceObjectForFile(SerializedFile& file, int32_t fileIndex, int64_t pathID,
                                                int32_t instanceID)
{
    int classID = 0;
    ScriptTypeReference script;
    MemoryLabel label = kMemBaseObject;
    // A path ID without produce data gives null silently, while a class that cannot be produced is
    // also logged below.
    if (!file.GetProduceData(pathID, classID, script, label))
        return nullptr;
    // The object gets its instance ID here but is not entered in the instance-ID map; until
    // integration it can be found only through the activation queue.
    Object* object = ProduceObject(classID, instanceID, label, kCreationModeProduceOnly);
    if (object == nullptr)
    {
        ErrorString(
            FormatString("Could not produce class with ID %d.\nThis could be caused by a class being "
                         "stripped from the build even though it is needed. Try disabling 'Strip Engine "
                         "Code' in Player Settings.",
                         classID)
                .c_str());
        return nullptr;
    }
    // A local ID of 0 means that the file names no script for this object.
    if (script.localID != 0 && object->IsScriptComponent())
        LinkScriptOfProducedBehaviour(*object, fileIndex, script);
    return object;
}

// The script is not loaded here: a script already read (queued or live) gives
// its class; otherwise the behaviour keeps only the reference until it is read.
void PersistentManager::LinkScriptOfProducedBehaviour(Object& behaviour, int32_t fileIndex,
                                                      const ScriptTypeReference& reference)
{
    const ScriptBehaviourHooks& hooks = GetScriptBehaviourHooks();
    if (hooks.linkScript == nullptr)
        return;
    // The reference is relative to the behaviour's own file. That need not be the active read
    // file, because LoadObjectThreaded can produce an object of one file while another is being
    // read.
    const int32_t scriptID =
        LocalIdentifierToInstanceIDInFile(fileIndex, reference.fileIndex, reference.localID);
    Object* script = nullptr;
    // The queue is searched without locking here because AddToActivationQueueObject, from which
    // this is reached, already holds the integration lock.
    ActivationQueue::iterator queued =
        scriptID != 0 ? m_ActivationQueue.find(scriptID) : m_ActivationQueue.end();
    if (queued != m_ActivationQueue.end())
        script = queued->second.object;
    else if (scriptID != 0)
    {
        // The map lock comes last in the lock order, so it may be taken while the load and
        // integration locks are held.
        LockInstanceIDMap();
        script = GetInstanceIDMap()->Find(scriptID);
        UnlockInstanceIDMap();
    }
    // The hook is called even when the script is not found: it then gets the ID with a null
    // script, or 0 and null when the reference resolves to nothing.
    hooks.linkScript(behaviour, scriptID, script);
}

// Search, production and insertion happen under one hold of the integration lock, so an instance
// ID cannot get two objects. A claim says that the caller will read the object itself. It is only
// ever set: an entry queued unclaimed by a reference becomes claimed when a list load reaches it,
// and a later unclaimed request leaves it so.
Object* PersistentManager::AddToActivationQueueObject(SerializedFile& file, int32_t fileIndex, int64_t pathID,
                                                      int32_t instanceID, bool claim)
{
    ScopedMutexLock lock(m_IntegrationLock);
    ActivationQueue::iterator found = m_ActivationQueue.find(instanceID);
    if (found != m_ActivationQueue.end())
    {
        if (claim)
            found->second.readClaimed = true;
        return found->second.object;
    }
    Object* object = ProduceObjectForFile(file, fileIndex, pathID, instanceID);
    if (object == nullptr)
        return nullptr;
    // The entry starts with its read not completed, which keeps IntegrateObject away from it until
    // MarkReadCompleted. A failed production leaves no entry, so a later request tries again.
    m_ActivationQueue[instanceID] = ActivationEntry{instanceID, object, false, claim};
    return object;
}

void PersistentManager::MarkReadCompleted(int32_t instanceID)
{
    ScopedMutexLock lock(m_IntegrationLock);
    ActivationQueue::iterator found = m_ActivationQueue.find(instanceID);
    if (found == m_ActivationQueue.end())
        return;
    // The after-read call comes before the flag, and both are under the lock, so a thread that
    // sees readCompleted also sees the finished object.
    found->second.object->AfterReadFromFile();
    found->second.readCompleted = true;
}

// Gives the object only once its read is completed; a half-read one is reported as null.
// FindInActivationQueue is the variant that returns it in any state.
Object* PersistentManager::FindLoadedObjectInQueue(int32_t instanceID)
{
    ScopedMutexLock lock(m_IntegrationLock);
    ActivationQueue::const_iterator found = m_ActivationQueue.find(instanceID);
    return found != m_ActivationQueue.end() && found->second.readCompleted ? found->second.object : nullptr;
}

// The object may still be empty or in the middle of its read, so the result is good for identity,
// not for its data.
Object* PersistentManager::FindInActivationQueue(int32_t instanceID)
{
    ScopedMutexLock lock(m_IntegrationLock);
    ActivationQueue::const_iterator found = m_ActivationQueue.find(instanceID);
    return found != m_ActivationQueue.end() ? found->second.object : nullptr;
}

// Unread entries count too, and the number may be out of date as soon as the lock is released.
size_t PersistentManager::GetActivationQueueSize()
{
    ScopedMutexLock lock(m_IntegrationLock);
    return m_ActivationQueue.size();
}

// Zeroes, in place, the IDs that need no new read. With 10 queued and 20 live, the list 10, 20, 40
// becomes 0, 0, 40. Positions are kept because LoadFileCompletelyThreaded pairs them with its path
// IDs.
void PersistentManager::FilterLoadedInstanceIDs(int32_t* instanceIDs, int count)
{
    {
        // The queue is searched before the map. IntegrateObject may move an object from the one to
        // the other between the two passes, and the second pass then still finds it; in the
        // reverse order it could be missed by both.
        ScopedMutexLock lock(m_IntegrationLock);
        dynamic_array<int32_t> queued(kMemTempAlloc);
        queued.reserve(m_ActivationQueue.size());
        for (ActivationQueue::const_iterator it = m_ActivationQueue.begin(); it != m_ActivationQueue.end();
             ++it)
            queued.push_back(it->first);
        std::sort(queued.begin(), queued.end());
        for (int i = 0; i < count; ++i)
        {
            if (std::binary_search(queued.begin(), queued.end(), instanceIDs[i]))
                instanceIDs[i] = 0;
        }
    }
    LockInstanceIDMap();
    for (int i = 0; i < count; ++i)
    {
        if (instanceIDs[i] != 0 && GetInstanceIDMap()->Find(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
    }
    UnlockInstanceIDMap();
}

// ---- Reading --------------------------------------------------------------

Object* PersistentManager::ReadObjectNow(int32_t instanceID)
{
    ScopedMutexLock loadLock(m_LoadLock);
    {
        ScopedMutexLock lock(m_IntegrationLock);
        ActivationQueue::const_iterator found = m_ActivationQueue.find(instanceID);
        // A claimed entry is returned as it is, even in the middle of its read. This ends cycles:
        // a nested request for an object being read gets the same pointer instead of a second
        // read.
        if (found != m_ActivationQueue.end() && found->second.readClaimed)
            return found->second.object;
    }
    FileObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
        return nullptr;
    SerializedFile* file = GetFileForObject(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
        return nullptr;
    Object* object = AddToActivationQueueObject(*file, identifier.serializedFileIndex,
                                                identifier.localIdentifierInFile, instanceID, true);
    if (object == nullptr)
        return nullptr;
    // The previous index is restored, not reset to -1, so that a read nested in another one gives
    // the outer read its file back. File-relative IDs are resolved against this index.
    const int32_t previousReadFile = m_ActiveReadFile;
    m_ActiveReadFile = identifier.serializedFileIndex;
    file->ReadObject(identifier.localIdentifierInFile, 1, true, nullptr, nullptr, *object);
    m_ActiveReadFile = previousReadFile;
    MarkReadCompleted(instanceID);
    return object;
}

// Reads the objects that were queued only because something refers to them. A read can queue more,
// so it repeats until a pass finds nothing new: if A refers to B and B to C, the first pass reads
// B, the second reads C, and the third finds nothing and returns.
void PersistentManager::ReadUnclaimedQueued()
{
    ScopedMutexLock loadLock(m_LoadLock);
    // An entry whose read fails stays unclaimed; it is tried once, not forever.
    std::set<int32_t> attempted;
    dynamic_array<int32_t> unclaimed(kMemTempAlloc);
    for (;;)
    {
        unclaimed.clear();
        unclaimed.reserve(100);
        {
            // The IDs are copied out first because ReadObjectNow can insert into the queue, which
            // would invalidate an iterator over it.
            ScopedMutexLock lock(m_IntegrationLock);
            for (ActivationQueue::const_iterator it = m_ActivationQueue.begin();
                 it != m_ActivationQueue.end(); ++it)
            {
                if (!it->second.readClaimed && attempted.insert(it->first).second)
                    unclaimed.push_back(it->first);
            }
        }
        if (unclaimed.empty())
            return;
        for (int32_t instanceID : unclaimed)
            ReadObjectNow(instanceID);
    }
}

// Gives a reference its target without reading it: the object is produced and queued unclaimed,
// and its data follows in ReadUnclaimedQueued. Reading it on the spot would nest one read in
// another along a whole chain of references.
Object* PersistentManager::LoadObjectThreaded(int32_t instanceID)
{
    // The load lock first: the reading thread already holds it, and any other
    // caller must not take the integration lock before it.
    ScopedMutexLock loadLock(m_LoadLock);
    {
        ScopedMutexLock lock(m_IntegrationLock);
        // Map and queue are checked under one hold of the integration lock, so IntegrateObject
        // cannot move the object between the two lookups.
        LockInstanceIDMap();
        Object* live = GetInstanceIDMap()->Find(instanceID);
        UnlockInstanceIDMap();
        if (live != nullptr)
            return live;
        ActivationQueue::const_iterator found = m_ActivationQueue.find(instanceID);
        if (found != m_ActivationQueue.end())
            return found->second.object;
    }
    FileObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
        return nullptr;
    SerializedFile* file = GetFileForObject(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
        return nullptr;
    return AddToActivationQueueObject(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile,
                                      instanceID, false);
}

void PersistentManager::LoadObjectListThreaded(const int32_t* instanceIDs, int count)
{
    // Without an output the steps only count, and nothing is published.
    LoadProgress progress(nullptr, 0.0f, static_cast<float>(count));
    LoadObjectListThreaded(instanceIDs, count, progress);
}

void PersistentManager::LoadObjectListThreaded(const int32_t* instanceIDs, int count, LoadProgress& progress)
{
    if (count <= 0)
        return;
    ScopedMutexLock loadLock(m_LoadLock);
    // The filter writes zeros into the list, so it works on a copy and the caller's array stays
    // unchanged.
    dynamic_array<int32_t> list(kMemDynamicArray);
    list.assign(instanceIDs, instanceIDs + count);
    FilterLoadedInstanceIDs(list.data(), count);

    for (int i = 0; i < count; ++i)
    {
        // The step comes before the checks, so skipped and failed IDs count as well and the
        // progress still reaches its full weight.
        progress.Step();
        const int32_t instanceID = list[i];
        if (instanceID == 0)
            continue;
        FileObjectIdentifier identifier;
        if (!m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
            continue;
        SerializedFile* file =
            GetFileForObject(identifier.serializedFileIndex, identifier.localIdentifierInFile);
        if (file == nullptr)
            continue;
        // An ID that an earlier read in this loop queued unclaimed is claimed here and read into
        // the object already handed out.
        Object* object = AddToActivationQueueObject(*file, identifier.serializedFileIndex,
                                                    identifier.localIdentifierInFile, instanceID, true);
        if (object == nullptr)
            continue;
        m_ActiveReadFile = identifier.serializedFileIndex;
        file->ReadObject(identifier.localIdentifierInFile, 1, true, nullptr, nullptr, *object);
        // The active file stays set through the after-read call and is reset before the callbacks
        // run.
        MarkReadCompleted(instanceID);
        m_ActiveReadFile = -1;
        progress.ObjectLoaded(*object);
    }
    // Reads what the list referred to but did not contain, and entries that were queued unclaimed
    // before the filter ran. These objects cause no step and no callback.
    ReadUnclaimedQueued();
}

// Returns 0 on success and 1 when the file cannot be opened or its path IDs do not fit. With a
// count of -1 it loads the objects the file lists, and both arrays may be null. Otherwise
// instanceIDs is an output that receives one ID per path ID, or 0 without preallocation when the
// object was already queued or live.
int PersistentManager::LoadFileCompletelyThreaded(const char* path, const int64_t* pathIDs,
                                                  int32_t* instanceIDs, int count, int mode,
                                                  LoadProgress& progress)
{
    ScopedMutexLock loadLock(m_LoadLock);
    const int32_t fileIndex = InsertPathName(path, true);
    SerializedFile* file = GetStream(fileIndex).file;
    if (file == nullptr)
        return 1;

    dynamic_array<int64_t> listedPathIDs(kMemDynamicArray);
    dynamic_array<int32_t> ownInstanceIDs(kMemDynamicArray);
    if (count == -1)
    {
        ListObjectsInFile(path, listedPathIDs);
        pathIDs = listedPathIDs.data();
        count = static_cast<int>(listedPathIDs.size());
        // The number of objects is known only now. If the total stayed at 0, the clamp in Step
        // would hold done at 0 and the output would show 1 from the first object on.
        progress.total += static_cast<float>(count);
        ownInstanceIDs.resize_fill(listedPathIDs.size(), 0);
        instanceIDs = ownInstanceIDs.data();
    }

    const bool preallocated = (mode & 1) != 0;
    if (preallocated)
    {
        // The range is sized by the largest path ID, not by the number of objects. With a highest
        // instance ID of 100 and a largest path ID of 5, start is 102 and end is 112; a few
        // objects with large path IDs still reserve a wide range.
        int64_t largest = 0;
        for (int i = 0; i < count; ++i)
            largest = std::max(largest, pathIDs[i]);
        const int64_t start = static_cast<int64_t>(m_Remapper->GetHighestInstanceID()) + 2;
        // Divides instead of multiplying so that the test itself cannot overflow; past it, start +
        // 2 x largest fits in 32 bits.
        if (largest > (std::numeric_limits<int32_t>::max() - start) / 2)
        {
            ErrorString(
                FormatString("The file '%s' holds path IDs too large to give its objects instance IDs.", path)
                    .c_str());
            return 1;
        }
        const int32_t end = static_cast<int32_t>(start + 2 * largest);
        // Raising the highest ID to the end of the range keeps later instance IDs out of it.
        m_Remapper->SetHighestInstanceID(end);
        m_Remapper->SetPreallocatedRange(static_cast<int32_t>(start), end, fileIndex);
        for (int i = 0; i < count; ++i)
            instanceIDs[i] =
                InstanceIDRemapper::PreallocatedInstanceID(static_cast<int32_t>(start), end, pathIDs[i]);
    }
    else
    {
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = m_Remapper->IdentifierToInstanceID(FileObjectIdentifier{fileIndex, pathIDs[i]});
        // Only this branch filters, since known identifiers may belong to objects already loaded.
        // The preallocated IDs lie above the previous highest one.
        FilterLoadedInstanceIDs(instanceIDs, count);
    }

    // Set once for the loop because its objects share one file. ReadUnclaimedQueued may go to
    // other files, and ReadObjectNow sets the index for each object there.
    m_ActiveReadFile = fileIndex;
    for (int i = 0; i < count; ++i)
    {
        progress.Step();
        const int32_t instanceID = instanceIDs[i];
        if (instanceID == 0)
            continue;
        Object* object = AddToActivationQueueObject(*file, fileIndex, pathIDs[i], instanceID, true);
        if (object == nullptr)
            continue;
        file->ReadObject(pathIDs[i], 1, !preallocated, nullptr, nullptr, *object);
        MarkReadCompleted(instanceID);
        progress.ObjectLoaded(*object);
    }
    m_ActiveReadFile = -1;
    ReadUnclaimedQueued();
    // Cleared only after the unclaimed objects are read, because ReadObjectNow still resolves
    // their instance IDs through the remapper.
    if (preallocated)
        m_Remapper->ClearPreallocatedRange();
    return 0;
}

// Holds the load lock over reading and integration, so no other load can run between them. It
// integrates the whole queue, including objects that earlier loads left there.
int PersistentManager::LoadFileCompletely(const char* path)
{
    ScopedMutexLock loadLock(m_LoadLock);
    LoadProgress progress;
    const int result = LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, 0, progress);
    IntegrateAllQueued();
    return result;
}

// Reads the file's data into the existing object. The object does not pass through the activation
// queue, so the after-read call, the consistency check and the wake-up are made here.
bool PersistentManager::ReloadFromDisk(Object& object)
{
    ScopedMutexLock loadLock(m_LoadLock);
    const int32_t instanceID = object.GetInstanceID();
    FileObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
    {
        ErrorStringObject("Trying to reload asset from disk that is not stored on disk", instanceID);
        return false;
    }
    SerializedFile* file = GetFileForObject(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
    {
        ErrorStringObject("Trying to reload asset but can't find object on disk", instanceID);
        return false;
    }
    m_ActiveReadFile = identifier.serializedFileIndex;
    file->ReadObject(identifier.localIdentifierInFile, 0, true, nullptr, nullptr, object);
    object.AfterReadFromFile();
    // Must be reset before the object wakes: LoadObject refuses to read while a file is active,
    // and after-load code may load objects.
    m_ActiveReadFile = -1;
    object.CheckConsistency();
    AwakeObjectAfterLoad(object, kAwakeFromLoadMode);
    // Objects that the read queued through references are read and integrated here.
    IntegratePending();
    return true;
}

// ---- Integration ----------------------------------------------------------

IntegrationLock PersistentManager::LockIntegration()
{
    m_IntegrationLock.Lock();
    return IntegrationLock(&m_IntegrationLock);
}

// Does not wait. The caller must check OwnsLock, since IntegrateObject would answer an empty
// holder by blocking on the lock.
IntegrationLock PersistentManager::TryLockIntegration()
{
    if (!m_IntegrationLock.TryLock())
        return IntegrationLock();
    return IntegrationLock(&m_IntegrationLock);
}

Object* PersistentManager::IntegrateObject(IntegrationLock lock, int32_t instanceID)
{
    // An empty holder, or one for another mutex, is replaced by this manager's lock; the move
    // assignment first releases what it held.
    if (lock.m_Mutex != &m_IntegrationLock)
        lock = LockIntegration();
    ActivationQueue::iterator found = m_ActivationQueue.find(instanceID);
    // An object that is not queued or not fully read gives null, and the holder's destructor then
    // releases the lock.
    if (found == m_ActivationQueue.end() || !found->second.readCompleted)
        return nullptr;
    Object* object = found->second.object;
    // Removal and registration share one hold of the lock, so a thread that checks queue and map
    // under it finds the object in one of them. The pointer was copied out first because erasing
    // invalidates the iterator.
    m_ActivationQueue.erase(found);
    RegisterObjectLocked(object);
    // After-load code may load further objects, so it runs without the lock.
    lock.Release();
    // Data from a file may be broken: repaired before the object wakes.
    object->CheckConsistency();
    object->AwakeAfterLoad(kAwakeFromLoadMode);
    return object;
}

// Empties the queue without looking at readCompleted, which is why IntegratePending reads the
// unclaimed entries first.
void PersistentManager::TakeQueuedObjects(AwakeAfterLoadQueue& awakeQueue)
{
    ScopedMutexLock lock(m_IntegrationLock);
    awakeQueue.Reserve(m_ActivationQueue.size());
    for (ActivationQueue::iterator it = m_ActivationQueue.begin(); it != m_ActivationQueue.end(); ++it)
        awakeQueue.Add(*it->second.object);
    m_ActivationQueue.clear();
}

void PersistentManager::IntegrateAllQueued()
{
    AwakeAfterLoadQueue awakeQueue(kMemTempAlloc);
    TakeQueuedObjects(awakeQueue);
    // The whole batch is registered before any object wakes, so after-load code can find the
    // others by instance ID.
    awakeQueue.RegisterObjects();
    dynamic_array<int32_t> instanceIDs[AwakeAfterLoadQueue::kBucketCount];
    for (int bucket = 0; bucket < AwakeAfterLoadQueue::kBucketCount; ++bucket)
    {
        instanceIDs[bucket] = dynamic_array<int32_t>(kMemTempAlloc);
        for (const AwakeAfterLoadQueue::Item& item : awakeQueue.GetBucket(bucket))
            instanceIDs[bucket].push_back(item.instanceID);
        // The queue's hash order is arbitrary; sorting makes objects wake bucket by bucket in
        // ascending ID order.
        std::sort(instanceIDs[bucket].begin(), instanceIDs[bucket].end());
    }
    // The data came from a file and may be broken (component lists, children
    // and parents that disagree): every object is repaired before any wakes
    // and walks the others.
    for (const dynamic_array<int32_t>& bucket : instanceIDs)
    {
        for (int32_t instanceID : bucket)
        {
            // Objects are looked up again by ID in both passes instead of being kept as pointers,
            // so one destroyed by another's check or wake-up is skipped.
            if (Object* object = GetInstanceIDMap()->Find(instanceID))
                object->CheckConsistency();
        }
    }
    for (const dynamic_array<int32_t>& bucket : instanceIDs)
    {
        for (int32_t instanceID : bucket)
        {
            if (Object* object = GetInstanceIDMap()->Find(instanceID))
                object->AwakeAfterLoad(kAwakeFromLoadMode);
        }
    }
}

// Waking objects may queue further ones, so the cycle of reading and integrating repeats until the
// queue is empty.
void PersistentManager::IntegratePending()
{
    for (;;)
    {
        {
            // The lock covers the test only. ReadUnclaimedQueued takes the load lock, which must
            // not be acquired after the integration lock.
            ScopedMutexLock lock(m_IntegrationLock);
            if (m_ActivationQueue.empty())
                return;
        }
        ReadUnclaimedQueued();
        IntegrateAllQueued();
    }
}

Object* PersistentManager::LoadObject(int32_t instanceID)
{
    // An object already read is integrated without the load lock, so the main thread need not wait
    // for a load in progress on another thread.
    if (Object* object = IntegrateObject(LockIntegration(), instanceID))
        return object;

    ScopedMutexLock loadLock(m_LoadLock);
    // The load lock is recursive and held for whole loads, so an active file seen here means that
    // this same thread is inside a read.
    if (m_ActiveReadFile != -1)
    {
        ErrorString("Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                    "(Constructors of C# classes may not load objects either eg. "
                    "EditorGUIUtility.TextContent should be moved to OnEnable. See stacktrace.)");
        return nullptr;
    }
    // A live object is never read a second time into a twin.
    LockInstanceIDMap();
    Object* live = GetInstanceIDMap()->Find(instanceID);
    UnlockInstanceIDMap();
    if (live != nullptr)
        return live;
    Object* object = ReadObjectNow(instanceID);
    // Integrates the object together with those its read queued, so it is registered and awake
    // when it is returned.
    if (object != nullptr)
        IntegratePending();
    return object;
}

// ---- Hand-over to the load operations -------------------------------------

void PersistentManager::TakeQueuedObjectsByID(const int32_t* instanceIDs, int count,
                                              AwakeAfterLoadQueue& awakeQueue)
{
    // Takes only the listed objects and leaves the rest queued. IDs not in the queue are skipped,
    // and so is a repeated ID, because its first occurrence removed the entry.
    ScopedMutexLock lock(m_IntegrationLock);
    awakeQueue.Reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        ActivationQueue::iterator found = m_ActivationQueue.find(instanceIDs[i]);
        if (found == m_ActivationQueue.end())
            continue;
        awakeQueue.Add(*found->second.object);
        m_ActivationQueue.erase(found);
    }
}

// Copies the IDs, finished or not, and leaves the entries queued. Each is pushed as the raw bytes
// of one int32_t, so the receiver must take them out in units of that size.
void PersistentManager::CopyQueuedInstanceIDs(BlockChainQueue& integrationQueue)
{
    ScopedMutexLock lock(m_IntegrationLock);
    for (ActivationQueue::const_iterator it = m_ActivationQueue.begin(); it != m_ActivationQueue.end(); ++it)
    {
        const int32_t instanceID = it->first;
        integrationQueue.Push(&instanceID, sizeof(instanceID));
    }
}
