#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Foundation/Memory/MemoryLabel.h"

// The staging memory of asynchronous uploads: one block used as a ring.
// Allocations and releases come in the same order; an allocation that does
// not fit at the end of the block starts again at its front (the old write
// position is kept as the end marker) when the front has room.
//
// Threading: allocations and releases come from the thread that drives the
// uploads; positions change atomically because the read manager's thread
// writes into the allocated bytes meanwhile.
class AsyncUploadStagingRing
{
public:
    // A block of `size` bytes (alignment 16) under `label`.
    AsyncUploadStagingRing(uint32_t size, MemoryLabel label);
    ~AsyncUploadStagingRing();
    AsyncUploadStagingRing(const AsyncUploadStagingRing&) = delete;
    AsyncUploadStagingRing& operator=(const AsyncUploadStagingRing&) = delete;

    // `bytes` contiguous bytes, or null when they do not fit now.
    uint8_t* Allocate(uint32_t bytes);
    // Gives back the oldest allocation of `bytes` bytes.
    void Release(uint32_t bytes);

    uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }
    uint32_t GetReadPosition() const { return m_Read.load(std::memory_order_acquire); }
    uint32_t GetWritePosition() const { return m_Write.load(std::memory_order_acquire); }
    uint32_t GetWrapCount() const { return m_WrapCount.load(std::memory_order_acquire); }
    uint32_t GetEndMarker() const { return m_EndMarker.load(std::memory_order_acquire); }

private:
    uint8_t* m_Data;
    bool m_Owned;
    MemoryLabel m_Label;
    uint32_t m_Size;
    std::atomic<uint32_t> m_Read{0};
    std::atomic<uint32_t> m_Write{0};
    std::atomic<uint32_t> m_WrapCount{0};
    std::atomic<uint32_t> m_EndMarker{0};
};
