#pragma once

#include <cstddef>

#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

// Room for mapped shape points: on the stack while it is under 2000 bytes
// (alignment slack included), else from the thread's temporary allocator.
class ScratchPoints
{
public:
    static constexpr size_t kStackBytes = 2000;

    explicit ScratchPoints(size_t count) : m_Heap(nullptr), m_Points(reinterpret_cast<Vector2f*>(m_Stack))
    {
        const size_t bytes = count * sizeof(Vector2f) + alignof(Vector2f);
        if (bytes >= kStackBytes)
        {
            m_Heap = MemoryManagerAllocate(count * sizeof(Vector2f), 16, kMemTempAlloc, kAllocateOptionNone,
                                           __FILE__, __LINE__);
            m_Points = static_cast<Vector2f*>(m_Heap);
        }
    }
    ~ScratchPoints()
    {
        if (m_Heap != nullptr)
            MemoryManagerFree(m_Heap, kMemTempAlloc);
    }
    ScratchPoints(const ScratchPoints&) = delete;
    ScratchPoints& operator=(const ScratchPoints&) = delete;

    Vector2f* Get() { return m_Points; }

private:
    alignas(16) unsigned char m_Stack[kStackBytes];
    void* m_Heap;
    Vector2f* m_Points;
};
