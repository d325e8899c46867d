#include "Platform/Zembla/GCHandleTable.h"

#include "Platform/Zembla/Heap.h"

#include <gc/gc.h>

namespace zembla
{
GCHandleTable& GetGCHandleTable()
{
    static GCHandleTable* table = new GCHandleTable;
    return *table;
}

uint32_t GCHandleTable::Allocate(Slots& slots, bool weak, Object* object)
{
    // Slot chunks come from the collector, which only the runtime's start on
    // the main thread may bring up: before it there is nothing to hold.
    if (!IsHeapStarted())
        return 0;
    uint32_t slot;
    if (!slots.freeSlots.empty())
    {
        slot = slots.freeSlots.back();
        slots.freeSlots.pop_back();
    }
    else
    {
        if (slots.nextSlot == slots.chunkCount * kChunkSlots)
        {
            if (slots.chunkCount == kMaxChunks)
                return 0;
            const size_t bytes = kChunkSlots * sizeof(void*);
            void* chunk = weak ? GC_MALLOC_ATOMIC_UNCOLLECTABLE(bytes) : GC_MALLOC_UNCOLLECTABLE(bytes);
            if (chunk == nullptr)
                return 0;
            for (uint32_t i = 0; i < kChunkSlots; ++i)
                static_cast<void**>(chunk)[i] = nullptr;
            slots.chunks[slots.chunkCount++] = static_cast<void**>(chunk);
            slots.used.resize(slots.chunkCount * kChunkSlots, false);
        }
        slot = slots.nextSlot++;
    }
    slots.used[slot] = true;
    void** address = &slots.chunks[slot / kChunkSlots][slot % kChunkSlots];
    *address = object;
    if (weak && object != nullptr)
        GC_GENERAL_REGISTER_DISAPPEARING_LINK(address, object);
    return (slot + 1) * 2 + (weak ? 1 : 0);
}

uint32_t GCHandleTable::NewStrong(Object* object)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return Allocate(m_Strong, false, object);
}

uint32_t GCHandleTable::NewWeak(Object* object)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return Allocate(m_Weak, true, object);
}

void** GCHandleTable::SlotAddress(uint32_t handle)
{
    if (handle < 2)
        return nullptr;
    Slots& slots = (handle & 1) != 0 ? m_Weak : m_Strong;
    const uint32_t slot = handle / 2 - 1;
    if (slot >= slots.nextSlot || !slots.used[slot])
        return nullptr;
    return &slots.chunks[slot / kChunkSlots][slot % kChunkSlots];
}

namespace
{
// Runs under the collector's allocation lock: a collection clears weak slots
// under that lock, after the world has been restarted, so a slot read outside
// it may still name an object that is about to be reclaimed.
void* GC_CALLBACK ReadSlotUnderCollectorLock(void* slot)
{
    return *static_cast<void* volatile*>(slot);
}
} // namespace

Object* GCHandleTable::GetTarget(uint32_t handle)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    void** address = SlotAddress(handle);
    if (address == nullptr)
        return nullptr;
    if ((handle & 1) == 0)
        return static_cast<Object*>(*address);
    // The result lands on this thread's stack (or in a register), which the
    // collector scans, so the target stays alive once read.
    return static_cast<Object*>(GC_call_with_alloc_lock(&ReadSlotUnderCollectorLock, address));
}

void GCHandleTable::Free(uint32_t handle)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    void** address = SlotAddress(handle);
    if (address == nullptr)
        return;
    const bool weak = (handle & 1) != 0;
    Slots& slots = weak ? m_Weak : m_Strong;
    if (weak)
        GC_unregister_disappearing_link(address);
    *address = nullptr;
    const uint32_t slot = handle / 2 - 1;
    slots.used[slot] = false;
    slots.freeSlots.push_back(slot);
}
} // namespace zembla
