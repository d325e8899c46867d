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

namespace
{
// Runs `fn` under the collector's allocation lock for weak slots, directly for
// strong ones. A collection clears weak slots under that lock after the world
// has been restarted, so a weak slot read outside it may still name an object
// that is about to be reclaimed; what a weak reader looks at (the slot and the
// bookkeeping that finds it) is therefore only changed under that lock too.
template <class Fn> void UnderCollectorLockIfWeak(bool weak, Fn& fn)
{
    if (!weak)
    {
        fn();
        return;
    }
    GC_call_with_alloc_lock(
        [](void* data) -> void*
        {
            (*static_cast<Fn*>(data))();
            return nullptr;
        },
        &fn);
}
} // namespace

uint32_t GCHandleTable::Allocate(Slots& slots, bool weak, Object* object)
{
    // Slot chunks come from the collector, which only the runtime's start on
    // the main thread may bring up: before it there is nothing to hold.
    if (!IsHeapStarted())
        return 0;
    uint32_t slot;
    void** freshChunk = nullptr;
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
            // Allocated outside the collector's lock: the allocation takes it.
            const size_t bytes = kChunkSlots * sizeof(void*);
            void* chunk = weak ? GC_MALLOC_ATOMIC_UNCOLLECTABLE(bytes) : GC_MALLOC_UNCOLLECTABLE(bytes);
            if (chunk == nullptr)
                return 0;
            freshChunk = static_cast<void**>(chunk);
            for (uint32_t i = 0; i < kChunkSlots; ++i)
                freshChunk[i] = nullptr;
        }
        slot = slots.nextSlot;
    }
    void** address = nullptr;
    auto publish = [&]
    {
        if (freshChunk != nullptr)
        {
            slots.chunks[slots.chunkCount++] = freshChunk;
            slots.used.resize(slots.chunkCount * kChunkSlots, false);
        }
        if (slot == slots.nextSlot)
            ++slots.nextSlot;
        slots.used[slot] = true;
        address = &slots.chunks[slot / kChunkSlots][slot % kChunkSlots];
        *address = object;
    };
    UnderCollectorLockIfWeak(weak, publish);
    // Registration takes the collector's lock itself. Until it is done the
    // caller's own reference keeps the object alive.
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

Object* GCHandleTable::GetTarget(uint32_t handle)
{
    if ((handle & 1) == 0)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        void** address = SlotAddress(handle);
        return address != nullptr ? static_cast<Object*>(*address) : nullptr;
    }
    // Weak: the collector's lock alone covers the slot and its bookkeeping.
    // The result lands on this thread's stack (or in a register), which the
    // collector scans, so the target stays alive once read.
    Object* target = nullptr;
    auto read = [&]
    {
        void** address = SlotAddress(handle);
        target = address != nullptr ? static_cast<Object*>(*address) : nullptr;
    };
    UnderCollectorLockIfWeak(true, read);
    return target;
}

void GCHandleTable::Free(uint32_t handle)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const bool weak = (handle & 1) != 0;
    void** address = nullptr;
    auto find = [&] { address = SlotAddress(handle); };
    UnderCollectorLockIfWeak(weak, find);
    if (address == nullptr)
        return;
    // Unregistering takes the collector's lock itself.
    if (weak)
        GC_unregister_disappearing_link(address);
    Slots& slots = weak ? m_Weak : m_Strong;
    const uint32_t slot = handle / 2 - 1;
    auto clear = [&]
    {
        *address = nullptr;
        slots.used[slot] = false;
    };
    UnderCollectorLockIfWeak(weak, clear);
    slots.freeSlots.push_back(slot);
}
} // namespace zembla
