#include "Runtime/Files/FileSystem/MemoryFileData.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <cstring>

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemoryLabel label, void* bytes, uint64_t size,
                                                     bool takeOwnership)
    : MemoryFileData(label), m_Bytes(nullptr), m_Size(0), m_Capacity(0), m_Borrowed(false)
{
    if (bytes != nullptr && size != 0)
    {
        m_Bytes = static_cast<uint8_t*>(bytes);
        m_Size = size;
        m_Capacity = size;
        m_Borrowed = !takeOwnership;
    }
    else if (size != 0)
        GrowOwned(size);
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (!m_Borrowed && m_Bytes != nullptr)
        MemoryManagerFree(m_Bytes, m_Label);
}

void SingleBlockMemoryFileData::GrowOwned(uint64_t capacity)
{
    uint8_t* bytes = static_cast<uint8_t*>(
        MemoryManagerAllocate(capacity, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (m_Size != 0)
        memcpy(bytes, m_Bytes, m_Size);
    if (!m_Borrowed && m_Bytes != nullptr)
        MemoryManagerFree(m_Bytes, m_Label);
    m_Bytes = bytes;
    m_Capacity = capacity;
    m_Borrowed = false;
}

bool SingleBlockMemoryFileData::Lock(void** content)
{
    m_Mutex.Lock();
    *content = m_Size == 0 ? nullptr : m_Bytes;
    return true;
}

void SingleBlockMemoryFileData::Unlock(void*)
{
    m_Mutex.Unlock();
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t offset, uint64_t count, void* buffer)
{
    ScopedMutexLock lock(m_Mutex);
    if (offset >= m_Size)
        return 0;
    if (count > m_Size - offset)
        count = m_Size - offset;
    memcpy(buffer, m_Bytes + offset, count);
    return count;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t offset, uint64_t count, const void* source)
{
    ScopedMutexLock lock(m_Mutex);
    if (m_Borrowed)
    {
        if (offset >= m_Capacity)
            return 0;
        if (count > m_Capacity - offset)
            count = m_Capacity - offset;
    }
    if (count == 0)
        return 0;
    if (offset + count > m_Size)
    {
        if (offset + count > m_Capacity)
        {
            uint64_t doubled = m_Capacity * 2;
            GrowOwned(doubled > offset + count ? doubled : offset + count);
        }
        // A gap left by writing past the end reads as zeros, never as stale heap bytes.
        if (offset > m_Size && !m_Borrowed)
            memset(m_Bytes + m_Size, 0, offset - m_Size);
        m_Size = offset + count;
    }
    memcpy(m_Bytes + offset, source, count);
    return count;
}

void SingleBlockMemoryFileData::SetSize(uint64_t size)
{
    ScopedMutexLock lock(m_Mutex);
    if (m_Capacity < size)
        GrowOwned(size);
    if (size > m_Size && !m_Borrowed)
        memset(m_Bytes + m_Size, 0, size - m_Size);
    m_Size = size;
}

uint64_t SingleBlockMemoryFileData::GetSize()
{
    ScopedMutexLock lock(m_Mutex);
    return m_Size;
}

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemoryLabel label, uint64_t blockSize)
    : MemoryFileData(label), m_BlockSize(blockSize), m_Blocks(label), m_Size(0)
{
    m_Blocks.reserve(64);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    for (size_t i = 0; i < m_Blocks.size(); ++i)
        if (m_Blocks[i] != nullptr)
            MemoryManagerFree(m_Blocks[i], m_Label);
}

uint64_t MultiBlocksMemoryFileData::ReadLocked(uint64_t offset, uint64_t count, void* buffer)
{
    if (offset >= m_Size)
        return 0;
    if (count > m_Size - offset)
        count = m_Size - offset;
    uint8_t* destination = static_cast<uint8_t*>(buffer);
    uint64_t copied = 0;
    size_t block = static_cast<size_t>(offset / m_BlockSize);
    uint64_t inBlock = offset % m_BlockSize;
    while (copied < count && block < m_Blocks.size())
    {
        uint64_t chunk = m_BlockSize - inBlock;
        if (chunk > count - copied)
            chunk = count - copied;
        if (m_Blocks[block] != nullptr)
            memcpy(destination + copied, m_Blocks[block] + inBlock, chunk);
        else
            memset(destination + copied, 0, chunk);
        copied += chunk;
        inBlock = 0;
        ++block;
    }
    return copied;
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t offset, uint64_t count, void* buffer)
{
    ScopedMutexLock lock(m_Mutex);
    return ReadLocked(offset, count, buffer);
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t offset, uint64_t count, const void* source)
{
    ScopedMutexLock lock(m_Mutex);
    if (count == 0)
        return 0;
    size_t needed = static_cast<size_t>((offset + count) / m_BlockSize + 1);
    if (m_Blocks.size() < needed)
    {
        if (m_Blocks.capacity() < needed)
        {
            size_t doubled = m_Blocks.capacity() * 2;
            m_Blocks.reserve(doubled > needed ? doubled : needed);
        }
        m_Blocks.resize_fill(needed, nullptr);
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    uint64_t written = 0;
    size_t block = static_cast<size_t>(offset / m_BlockSize);
    uint64_t inBlock = offset % m_BlockSize;
    while (written < count)
    {
        if (m_Blocks[block] == nullptr)
        {
            m_Blocks[block] = static_cast<uint8_t*>(
                MemoryManagerAllocate(m_BlockSize, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
            memset(m_Blocks[block], 0, m_BlockSize);
        }
        uint64_t chunk = m_BlockSize - inBlock;
        if (chunk > count - written)
            chunk = count - written;
        memcpy(m_Blocks[block] + inBlock, bytes + written, chunk);
        written += chunk;
        inBlock = 0;
        ++block;
    }
    if (offset + written > m_Size)
        m_Size = offset + written;
    return written;
}

void MultiBlocksMemoryFileData::SetSize(uint64_t size)
{
    ScopedMutexLock lock(m_Mutex);
    size_t kept = static_cast<size_t>((size + m_BlockSize - 1) / m_BlockSize);
    for (size_t i = kept; i < m_Blocks.size(); ++i)
        if (m_Blocks[i] != nullptr)
            MemoryManagerFree(m_Blocks[i], m_Label);
    if (kept < m_Blocks.size())
        m_Blocks.resize_uninitialized(kept);
    else if (kept > m_Blocks.size())
        m_Blocks.resize_fill(kept, nullptr);
    // The cut-off tail of the last kept block must read as zeros if the file grows again.
    if (size < m_Size && kept > 0 && size % m_BlockSize != 0 && m_Blocks[kept - 1] != nullptr)
    {
        uint64_t inBlock = size % m_BlockSize;
        memset(m_Blocks[kept - 1] + inBlock, 0, m_BlockSize - inBlock);
    }
    m_Size = size;
}

uint64_t MultiBlocksMemoryFileData::GetSize()
{
    ScopedMutexLock lock(m_Mutex);
    return m_Size;
}

bool MultiBlocksMemoryFileData::Lock(void** content)
{
    m_Mutex.Lock();
    if (m_Size == 0)
        *content = nullptr;
    else if (m_Size <= m_BlockSize && !m_Blocks.empty() && m_Blocks[0] != nullptr)
        *content = m_Blocks[0];
    else
    {
        // A single block that was never written has no storage to point at, so it
        // takes the contiguous copy like a larger file.
        void* copy = MemoryManagerAllocate(m_Size, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
        ReadLocked(0, m_Size, copy);
        *content = copy;
    }
    return true;
}

void MultiBlocksMemoryFileData::Unlock(void* content)
{
    if (content != nullptr && (m_Blocks.empty() || content != m_Blocks[0]))
        MemoryManagerFree(content, m_Label);
    m_Mutex.Unlock();
}
