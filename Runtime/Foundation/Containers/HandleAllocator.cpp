/*
 * Issues and recycles handles from one slot array that doubles as a free list. Allocate takes the
 * slot at m_FreeHead and raises its generation; Free and FreeIndex check the slot, then PushFree
 * links it back. The list ends at m_Slots.size(), the index at which Allocate appends a slot.
 */
#include "Runtime/Foundation/Containers/HandleAllocator.h"

#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
constexpr uint32_t kReservedSlot = 0xFFFFFF;
}

HandleAllocator::HandleAllocator(MemoryLabel label) : m_Slots(label), m_FreeHead(kNoFreeSlot)
{
    Reset();
}

void HandleAllocator::Reset()
{
    m_Slots.clear();
    m_Slots.push_back(kReservedSlot);
    m_FreeHead = 1;
}

uint32_t HandleAllocator::Allocate()
{
    if (m_Slots.empty())
        Reset();
    uint32_t index = m_FreeHead;
    if (index == m_Slots.size())
    {
        // The new slot's link, index + 1, must fit in 24 bits or it would spill into the
        // generation.
        if (index >= kIndexMask)
        {
            ErrorString("HandleAllocator is out of handles");
            return 0;
        }
        m_Slots.push_back(index + 1);
    }
    uint32_t slot = m_Slots[index];
    m_FreeHead = slot & kIndexMask;
    // The first handle is 0x01000001. Once freed, slot 1 keeps generation 1, so its next handle is
    // 0x02000001.
    uint32_t generation = ((slot >> kIndexBits) + 1) & 0xFF;
    uint32_t handle = index | (generation << kIndexBits);
    m_Slots[index] = handle;
    return handle;
}

void HandleAllocator::PushFree(uint32_t index)
{
    m_Slots[index] = (m_Slots[index] & ~kIndexMask) | (m_FreeHead & kIndexMask);
    m_FreeHead = index;
}

void HandleAllocator::Free(uint32_t handle)
{
    // Freeing a stale handle twice would put its slot on the free list twice
    // and hand it to two owners.
    if (!IsValid(handle))
    {
        ErrorString("HandleAllocator: freeing a handle that is not live");
        return;
    }
    PushFree(GetIndex(handle));
}

void HandleAllocator::FreeIndex(uint32_t index)
{
    if (index == 0 || index >= m_Slots.size() || (m_Slots[index] & kIndexMask) != index)
    {
        ErrorString("HandleAllocator: freeing an index that is not in use");
        return;
    }
    PushFree(index);
}

bool HandleAllocator::IsValid(uint32_t handle) const
{
    uint32_t index = GetIndex(handle);
    return index != 0 && index < m_Slots.size() && m_Slots[index] == handle;
}

void HandleAllocator::FreeAll()
{
    for (uint32_t i = 1; i < m_Slots.size(); ++i)
    {
        // Free slots hold another index and are skipped. The highest index freed here is reused
        // first.
        if ((m_Slots[i] & kIndexMask) == i)
            PushFree(i);
    }
}

void HandleAllocator::Clear()
{
    // Swapping with an empty array releases the memory on return; clear() would keep the capacity.
    dynamic_array<uint32_t> released(m_Slots.label());
    m_Slots.swap(released);
    m_FreeHead = kNoFreeSlot;
}
