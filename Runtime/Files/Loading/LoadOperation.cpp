/*
 * Carries out loads and asset unloading in two halves, one on the loading thread and one on the
 * main thread. For a load, Perform reads the objects while OnObjectLoaded fills two queues, which
 * are the state shared by both threads. The main thread drains them in time-boxed steps through
 * IsReadyToIntegrate, and IntegrateMainThread then frees their blocks. Unloading closes unused
 * streams first and leaves the collection of assets to the main thread.
 */
#include "Runtime/Files/Loading/LoadOperation.h"

#include <utility>

#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/GarbageCollection/GenericSlowGarbageCollector.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Files/Loading/ProceduralLoadingHooks.h"

namespace
{
constexpr int kTexture2DClassID = 28;
constexpr int kTextureClassID = 27;
constexpr int kMeshClassID = 43;
constexpr int kAnimationClipClassID = 74;
constexpr float kLoadProgressWeight = 0.9f;

// Only the pointer is kept, so the installed table must outlive its use; while it is null, no
// uploads are started.
const TextureUploadHooks* s_TextureUploadHooks = nullptr;

int64_t ElapsedMilliseconds(uint64_t start)
{
    // Whole milliseconds, rounded down: 1,999,999 ns counts as 1.
    return static_cast<int64_t>((GetLoadingClockNanoseconds() - start) / 1000000u);
}
} // namespace

void SetTextureUploadHooks(const TextureUploadHooks* hooks)
{
    s_TextureUploadHooks = hooks;
}
const TextureUploadHooks* GetTextureUploadHooks()
{
    return s_TextureUploadHooks;
}

LoadIntegrationQueues::LoadIntegrationQueues()
    : objects(0xffffffffu, 0x1000, kMemSerialization), uploads(0xffffffffu, 0x3000, kMemSerialization)
{
}

LoadOperation::LoadOperation(const int32_t* instanceIDs, int count) : m_InstanceIDs(kMemDynamicArray)
{
    // The IDs are copied, so the caller's array may go away; a null array or a count of 0 or less
    // leaves the list empty.
    if (instanceIDs != nullptr && count > 0)
        m_InstanceIDs.assign(instanceIDs, instanceIDs + count);
}

LoadOperation::~LoadOperation() = default;

void LoadOperation::OnObjectLoaded(Object& object, void* userData)
{
    LoadIntegrationQueues& queues = *static_cast<LoadIntegrationQueues*>(userData);
    const int classID = object.GetClassID();
    const int32_t instanceID = object.GetInstanceID();
    if (IsDerivedFrom(classID, kTexture2DClassID) && s_TextureUploadHooks != nullptr)
    {
        LoadIntegrationQueues::UploadRecord record = {nullptr, 0, instanceID, 0};
        s_TextureUploadHooks->startUpload(object, record.command, record.sequence);
        if (static_cast<uint32_t>(record.sequence) != 0)
            queues.uploads.Push(&record, sizeof(record));
    }
    // Independent of the upload check above, so a texture can stand in both queues and be passed
    // to IntegrateObject from each.
    if (IsDerivedFrom(classID, kAnimationClipClassID) || IsDerivedFrom(classID, kTextureClassID) ||
        IsDerivedFrom(classID, kMeshClassID))
        queues.objects.Push(&instanceID, sizeof(instanceID));
}

void LoadOperation::Perform()
{
    LoadProgress progress(&GetProgressField(), kLoadProgressWeight, static_cast<float>(m_InstanceIDs.size()));
    progress.callbacks.push_back(LoadProgress::Callback{&LoadOperation::OnObjectLoaded, &m_Queues});
    PersistentManager& manager = GetPersistentManager();
    manager.Lock();
    manager.LoadObjectListThreaded(m_InstanceIDs.data(), static_cast<int>(m_InstanceIDs.size()), progress);
    // Taken after the load and under the same lock, so these IDs line up behind those the callback
    // pushed.
    manager.CopyQueuedInstanceIDs(m_Queues.objects);
    manager.Unlock();
    m_InstanceIDs = dynamic_array<int32_t>(kMemDynamicArray);
    // Reports full progress although integration is still to come; IsDone goes by the state, not
    // by this value.
    SetProgress(1.0f);
}

bool LoadOperation::ProcessIntegrationQueues(LoadIntegrationQueues& queues, int budgetMilliseconds)
{
    // Checked before the budget, so an operation with nothing queued is ready even with a budget
    // of 0.
    if (queues.objects.Empty() && queues.uploads.Empty())
        return true;
    PersistentManager& manager = GetPersistentManager();
    const uint64_t start = GetLoadingClockNanoseconds();
    const uint32_t idSize = sizeof(int32_t);
    // The time is checked before an object, not during it, so a slow one can overrun the budget.
    // Both loops count from the same start: with a budget of 4 ms, objects that take 3 leave 1 for
    // the uploads.
    while (ElapsedMilliseconds(start) < budgetMilliseconds)
    {
        const int32_t* instanceID = static_cast<const int32_t*>(queues.objects.Peek(idSize));
        if (instanceID == nullptr)
            break;
        // Only tries the lock, so the main thread does not stall behind the loading thread. The ID
        // was peeked and not popped, so the next step starts with it again.
        IntegrationLock lock = manager.TryLockIntegration();
        if (!lock.OwnsLock())
            return false;
        manager.IntegrateObject(std::move(lock), *instanceID);
        queues.objects.Pop(idSize);
    }
    const uint32_t recordSize = sizeof(LoadIntegrationQueues::UploadRecord);
    while (ElapsedMilliseconds(start) < budgetMilliseconds)
    {
        const LoadIntegrationQueues::UploadRecord* record =
            static_cast<const LoadIntegrationQueues::UploadRecord*>(queues.uploads.Peek(recordSize));
        if (record == nullptr)
            break;
        // An upload still in progress ends the step, and finished ones behind it wait too.
        // Recorded 7 and current 7 means unfinished; current 8 lets it through. Only the low 32
        // bits are compared.
        if (s_TextureUploadHooks != nullptr &&
            static_cast<uint32_t>(s_TextureUploadHooks->currentSequence(record->command)) ==
                static_cast<uint32_t>(record->sequence))
            return false;
        IntegrationLock lock = manager.TryLockIntegration();
        if (!lock.OwnsLock())
            return false;
        manager.IntegrateObject(std::move(lock), record->instanceID);
        queues.uploads.Pop(recordSize);
    }
    // The loops may have ended on an empty queue or on the time limit, so emptiness is tested
    // again.
    return queues.objects.Empty() && queues.uploads.Empty();
}

bool LoadOperation::IsReadyToIntegrate(int budgetMilliseconds)
{
    if (!ProcessIntegrationQueues(m_Queues, budgetMilliseconds))
        return false;
    // Procedural materials the load brought in finish generating first.
    return !IsProceduralTextureSystemProcessing();
}

void LoadOperation::IntegrateMainThread()
{
    m_Queues.objects.FreeBlocks();
    m_Queues.uploads.FreeBlocks();
}

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::Queue(uint8_t mode)
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation(mode);
    // The caller still holds the creator's reference afterwards and has to release it.
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void UnloadUnusedAssetsOperation::Perform()
{
    GetPersistentManager().UnloadUnusedStreams();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    // Any mode other than 0 is passed on as true.
    UnloadUnusedAssets(m_Mode != 0);
    // Set only here, since the collection is the second half of the work; LoadOperation reports
    // 1.0 already at the end of Perform.
    SetProgress(1.0f);
}
