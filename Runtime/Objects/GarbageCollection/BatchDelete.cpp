#include "Runtime/Objects/GarbageCollection/BatchDelete.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/BlockingRingBuffer.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/Object.h"

namespace
{
constexpr uint32_t kRingBufferSize = 0x100000;

// Threading: the record is made and destroyed on the main thread while no
// batch is in flight. Any thread may commit; the ring buffer has one writer
// side, so writers take m_WriterMutex around reserve, copy and submit.
struct BatchDeleteThread
{
    Thread thread;
    BlockingRingBuffer ring;
    Mutex writerMutex;
};

BatchDeleteThread* s_BatchDelete = nullptr;
std::atomic<DeleteBatchCommitObserver> s_CommitObserver{nullptr};

void* BatchDeleteThreadMain(void*)
{
    BlockingRingBuffer& ring = s_BatchDelete->ring;
    for (;;)
    {
        const uint32_t count = ring.ReadValue<uint32_t>();
        if (count == 0)
        {
            ring.ReadReleaseData();
            return nullptr;
        }
        Object* const* objects = ring.ReadArray<Object*>(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            if (objects[i] != nullptr)
                DestructAndFreeObject(objects[i]);
        }
        ring.ReadReleaseData();
    }
}

void SubmitToThread(Object* const* objects, uint32_t count)
{
    ScopedMutexLock lock(s_BatchDelete->writerMutex);
    BlockingRingBuffer& ring = s_BatchDelete->ring;
    ring.WriteValue<uint32_t>(count);
    ring.WriteArray<Object*>(objects, count);
    ring.WriteSubmitData();
}
} // namespace

void StartBatchDeleteThread()
{
    if (s_BatchDelete != nullptr)
        return;
    void* memory = MemoryManagerAllocate(sizeof(BatchDeleteThread), alignof(BatchDeleteThread),
                                         kMemGarbageCollector, kAllocateOptionNone, __FILE__, __LINE__);
    s_BatchDelete = new (memory) BatchDeleteThread();
    s_BatchDelete->ring.Create(BlockingRingBuffer::Ring, kRingBufferSize);
    s_BatchDelete->thread.SetName("BatchDeleteObjects");
    s_BatchDelete->thread.SetPriority(kBelowNormalPriority);
    s_BatchDelete->thread.Run(BatchDeleteThreadMain, nullptr);
}

void StopBatchDeleteThread()
{
    if (s_BatchDelete == nullptr)
        return;
    {
        ScopedMutexLock lock(s_BatchDelete->writerMutex);
        s_BatchDelete->ring.WriteValue<uint32_t>(0);
        s_BatchDelete->ring.WriteSubmitData();
    }
    s_BatchDelete->thread.WaitForExit(true);
    s_BatchDelete->ring.Destroy();
    s_BatchDelete->~BatchDeleteThread();
    MemoryManagerFree(s_BatchDelete, kMemGarbageCollector);
    s_BatchDelete = nullptr;
}

bool IsBatchDeleteThreadRunning()
{
    return s_BatchDelete != nullptr;
}

void CreateDeleteBatch(DeleteBatch& batch, size_t wanted)
{
    batch.capacity = std::min<size_t>(wanted, DeleteBatch::kMaxObjects);
    batch.count = 0;
    batch.slots = batch.capacity == 0
                      ? nullptr
                      : static_cast<Object**>(MemoryManagerAllocate(batch.capacity * sizeof(Object*),
                                                                    alignof(Object*), kMemGarbageCollector,
                                                                    kAllocateOptionNone, __FILE__, __LINE__));
}

void CommitDeleteBatch(DeleteBatch& batch)
{
    const size_t count = std::min(batch.count, batch.capacity);
    // Preparation may run clean-ups that destroy further objects and commit
    // batches of their own; this batch reaches the ring buffer only afterwards,
    // whole.
    // A clean-up may also delete an object of this very batch: each object is
    // checked against the map by the ID it had before anything was prepared.
    int32_t instanceIDs[DeleteBatch::kMaxObjects];
    for (size_t i = 0; i < count; ++i)
        instanceIDs[i] = batch.slots[i] != nullptr ? batch.slots[i]->GetInstanceID() : 0;
    InstanceIDMap* map = GetInstanceIDMap();
    LockInstanceIDMap();
    for (size_t i = 0; i < count; ++i)
    {
        Object* object = batch.slots[i];
        if (object == nullptr)
            continue;
        if (instanceIDs[i] != 0 && map->Find(instanceIDs[i]) != object)
        {
            batch.slots[i] = nullptr;
            continue;
        }
        PrepareObjectForDelete(object);
    }
    UnlockInstanceIDMap();

    if (DeleteBatchCommitObserver observer = s_CommitObserver.load())
        observer(count);

    if (s_BatchDelete != nullptr && count != 0)
    {
        SubmitToThread(batch.slots, static_cast<uint32_t>(count));
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
        {
            if (batch.slots[i] != nullptr)
                DestructAndFreeObject(batch.slots[i]);
        }
    }
    if (batch.slots != nullptr)
        MemoryManagerFree(batch.slots, kMemGarbageCollector);
    batch.slots = nullptr;
    batch.capacity = 0;
    batch.count = 0;
}

void BatchDeleteObjects(const int32_t* instanceIDs, size_t count)
{
    InstanceIDMap* map = GetInstanceIDMap();
    while (count > 0)
    {
        DeleteBatch batch;
        CreateDeleteBatch(batch, count);
        for (size_t i = 0; i < batch.capacity; ++i)
            batch.slots[i] = map->Find(instanceIDs[i]);
        batch.count = batch.capacity;
        const size_t taken = batch.capacity;
        CommitDeleteBatch(batch);
        instanceIDs += taken;
        count -= taken;
    }
}

void SetDeleteBatchCommitObserver(DeleteBatchCommitObserver observer)
{
    s_CommitObserver.store(observer);
}
