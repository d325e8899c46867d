/*
 * Hands out contiguous spans of one block and takes them back oldest first. Allocate moves the
 * write position forward and Release moves the read position after it. The wrap count tells both
 * which of the two is ahead, so the same pair of positions can be read correctly before and after
 * a wrap.
 */
#include "Runtime/Textures/AsyncUpload/AsyncUploadStagingRing.h"

#include <algorithm>

#include "Runtime/Foundation/Memory/MemoryManager.h"

AsyncUploadStagingRing::AsyncUploadStagingRing(uint32_t size, MemoryLabel label)
    : m_Data(static_cast<uint8_t*>(
          size != 0 ? MemoryManagerAllocate(size, 16, label, kAllocateOptionNone, __FILE__, __LINE__)
                    : nullptr)),
      m_Owned(true), m_Label(label), m_Size(m_Data != nullptr ? size : 0)
{
}

AsyncUploadStagingRing::~AsyncUploadStagingRing()
{
    if (m_Owned && m_Data != nullptr)
        MemoryManagerFree(m_Data, m_Label);
}

uint8_t* AsyncUploadStagingRing::Allocate(uint32_t bytes)
{
    const uint32_t read = m_Read.load(std::memory_order_acquire);
    uint32_t write = m_Write.load(std::memory_order_acquire);
    uint32_t available;
    // While wrapped, one byte stays unused here, so this path never brings the write position up
    // to the read position.
    if (m_WrapCount.load(std::memory_order_acquire) != 0)
        available = read > write ? read - write - 1 : 0;
    else if (read > write)
        available = 0;
    else
    {
        const uint32_t tail = m_Size - write;
        // Equal positions without a wrap mean that nothing is held, so the whole block counts as
        // front room.
        const uint32_t front = read == write ? m_Size : read;
        if (tail >= bytes || front < bytes)
            available = tail;
        else
        {
            // With size 100, read 40 and write 80, a request for 30 finds a tail of 20 and a front
            // of 40. The marker becomes 80 and the span starts at offset 0.
            m_EndMarker.store(write, std::memory_order_release);
            m_Write.store(0, std::memory_order_release);
            m_WrapCount.fetch_add(1, std::memory_order_acq_rel);
            write = 0;
            available = front;
        }
    }
    if (available < bytes)
        return nullptr;
    m_Write.fetch_add(bytes, std::memory_order_acq_rel);
    return m_Data + write;
}

void AsyncUploadStagingRing::Release(uint32_t bytes)
{
    const uint32_t read = m_Read.load(std::memory_order_acquire);
    const uint32_t write = m_Write.load(std::memory_order_acquire);
    if (m_WrapCount.load(std::memory_order_acquire) != 0)
    {
        const uint32_t end = m_EndMarker.load(std::memory_order_acquire);
        // The bytes before the marker are used up, so the oldest span now starts at offset 0 and
        // the wrap ends.
        if (read >= end && write != 0)
        {
            m_Read.store(std::min(bytes, write), std::memory_order_release);
            m_WrapCount.fetch_sub(1, std::memory_order_acq_rel);
        }
        else
            m_Read.fetch_add(std::min(bytes, end - read), std::memory_order_acq_rel);
        return;
    }
    m_Read.fetch_add(std::min(bytes, write - read), std::memory_order_acq_rel);
}
