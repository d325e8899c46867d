#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Memory/MemoryLabel.h"

// Hands out 32-bit handles: a 24-bit slot index and an 8-bit generation that
// changes every time the slot is reused, so a stale handle is recognised.
// A slot holds its own index while in use, or the next free index while
// free, with its generation in the top byte. Slot 0 is never handed out.
//
// Takes no lock: its owner guards it.
class HandleAllocator
{
public:
    static constexpr uint32_t kIndexBits = 24;
    static constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
    static constexpr uint32_t kNoFreeSlot = 0xFFFFFFFF;

    explicit HandleAllocator(MemoryLabel label = kMemDynamicArray);

    // 0 (never a valid handle) when all 2^24 - 1 slots are in use.
    uint32_t Allocate();
    uint32_t AllocateIndex() { return GetIndex(Allocate()); }
    // A handle that is not live is reported and ignored.
    void Free(uint32_t handle);
    void FreeIndex(uint32_t index);
    bool IsValid(uint32_t handle) const;
    // Returns every slot in use to the free list.
    void FreeAll();
    // Releases the slot storage; the next Allocate starts afresh.
    void Clear();

    static uint32_t GetIndex(uint32_t handle) { return handle & kIndexMask; }
    static uint32_t GetGeneration(uint32_t handle) { return handle >> kIndexBits; }
    size_t GetSlotCount() const { return m_Slots.size(); }

private:
    dynamic_array<uint32_t> m_Slots;
    uint32_t m_FreeHead;

    void Reset();
    void PushFree(uint32_t index);
};
