/*
 * Keeps a byte stream in one contiguous buffer, appending at m_Size and reading from
 * m_ReadPosition, so the two advance separately. The constructor settles who owns the memory, and
 * m_OwnsBuffer then tells write and the destructor whether to free it. Both write and read return
 * the bytes handled, which is how a caller learns of a refused write or the end of the data.
 */
#include "Runtime/Physics/MemoryStream.h"

#include <cstring>
#include <limits>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
constexpr size_t kStreamAlignment = 16;
constexpr uint32_t kSmallGrowth = 4096;

uint8_t* AllocateStreamBuffer(uint32_t capacity)
{
    return static_cast<uint8_t*>(
        MemoryManagerAllocate(capacity, kStreamAlignment, kMemFile, kAllocateOptionNone, __FILE__, __LINE__));
}
} // namespace

MemoryStream::MemoryStream(const uint8_t* buffer, uint32_t length)
    : m_OwnsBuffer(buffer == nullptr), m_ReadPosition(0), m_Size(buffer != nullptr ? length : 0),
      m_Capacity(length), m_Data(nullptr)
{
    // A view is never written through: its size is its capacity, so a write
    // moves the bytes into a buffer of the stream's own first.
    if (buffer != nullptr)
        m_Data = const_cast<uint8_t*>(buffer);
    else if (length != 0)
        m_Data = AllocateStreamBuffer(length);
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Data != nullptr)
        MemoryManagerFree(m_Data, kMemFile);
}

uint32_t MemoryStream::write(const void* source, uint32_t count)
{
    if (count == 0)
        return 0;
    if (m_Size + static_cast<uint64_t>(count) < m_Capacity)
    {
        std::memcpy(m_Data + m_Size, source, count);
        m_Size += count;
        return count;
    }
    // With capacity 100, size 90 and count 20, the sum 110 is not below 100, so the new capacity
    // is 100 + 4096 = 4196. The sum is kept in 64 bits so the limit test cannot wrap.
    const uint64_t growth = count <= kSmallGrowth ? kSmallGrowth : 2ull * count;
    const uint64_t capacity = m_Capacity + growth;
    if (capacity > std::numeric_limits<uint32_t>::max())
    {
        ErrorString("MemoryStream: the stream cannot grow past 4 GB; the write is refused.");
        return 0;
    }
    uint8_t* data = AllocateStreamBuffer(static_cast<uint32_t>(capacity));
    if (m_Size != 0)
        std::memcpy(data, m_Data, m_Size);
    // Freed only after its bytes are copied; a viewed buffer stays with its owner.
    if (m_OwnsBuffer && m_Data != nullptr)
        MemoryManagerFree(m_Data, kMemFile);
    m_Data = data;
    m_OwnsBuffer = true;
    m_Capacity = static_cast<uint32_t>(capacity);
    std::memcpy(m_Data + m_Size, source, count);
    m_Size += count;
    return count;
}

uint32_t MemoryStream::read(void* destination, uint32_t count)
{
    // Only what was written: bytes of the buffer past the size hold nothing.
    const uint32_t left = m_Size - m_ReadPosition;
    const uint32_t copied = count < left ? count : left;
    if (copied != 0)
        std::memcpy(destination, m_Data + m_ReadPosition, copied);
    m_ReadPosition += copied;
    return copied;
}
