#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Memory/MemoryLabel.h"

// Fixed-size blocks carved from "bubbles" of memory taken under one label.
// Free blocks form a list threaded through their first word. Blocks are never
// returned to the memory manager before the pool dies.
//
// Takes no lock: its users serialise access (the thread-safe flag and the name
// given at construction are accepted for the callers' sake and not kept).
class MemoryPool
{
public:
    MemoryPool(bool threadSafe, const char* name, int blockSize, int bubbleSize,
               MemoryLabel label = kMemPoolAlloc, int alignment = 16);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // One block.
    void* Allocate();
    // Null (and an error) for more bytes than the block size.
    void* Allocate(size_t bytes);
    // Null is ignored.
    void Deallocate(void* block);

    int GetBlockSize() const { return m_BlockSize; }
    int GetBubbleSize() const { return m_BubbleSize; }
    int GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }

private:
    int32_t m_BlockSize;
    int32_t m_BubbleSize;
    int32_t m_BlocksPerBubble;
    dynamic_array<void*> m_Bubbles;
    void* m_FreeHead;
    bool m_MayGrow;
    int32_t m_Alignment;
    MemoryLabel m_Label;

    bool AddBubble();
};

// Hands the pool (allocated under PoolAlloc) to the process-wide pool list,
// which destroys and frees it at shutdown.
void RegisterMemoryPool(MemoryPool* pool);
