/*
 * Stores a stream in fixed-size blocks: m_Start is the file offset of the first held byte,
 * m_Available the number of bytes written from there on. Write fills block after block through
 * GetWritePointer and raises m_Available after each copy, which makes the bytes visible to Read.
 * ReleaseUpTo moves consumed blocks to m_FreeBlocks, where GetWritePointer looks before it
 * allocates. Offsets are not recorded, so the count holds only if writes come in order, without
 * gaps or rewrites.
 */
#include "Runtime/Files/FileSystem/RingBufferMemoryFileData.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <cstring>

RingBufferMemoryFileData::RingBufferMemoryFileData(MemoryLabel label, uint64_t blockSize)
    : MemoryFileData(label), m_Start(0), m_Blocks(label), m_FreeBlocks(label), m_Available(0),
      m_BlockSize(blockSize), m_Closing(false), m_NonBlocking(true)
{
    m_Blocks.reserve(8);
    m_FreeBlocks.reserve(8);
}

RingBufferMemoryFileData::~RingBufferMemoryFileData()
{
    m_Mutex.Lock();
    m_Closing = true;
    m_NonBlocking = true;
    m_Semaphore.Signal();
    // A block is in just one of the two lists, so none is freed twice.
    for (size_t i = 0; i < m_Blocks.size(); ++i)
        MemoryManagerFree(m_Blocks[i], m_Label);
    for (size_t i = 0; i < m_FreeBlocks.size(); ++i)
        MemoryManagerFree(m_FreeBlocks[i], m_Label);
    m_Blocks.clear();
    m_FreeBlocks.clear();
    m_Mutex.Unlock();
}

uint8_t* RingBufferMemoryFileData::GetWritePointer(uint64_t offset, uint64_t& count)
{
    m_Mutex.Lock();
    // With 65,536-byte blocks the limit is 458,752 bytes: seven full blocks still pass, eight make
    // the writer wait. The mutex is released first because ReleaseUpTo needs it to make room.
    if (!m_NonBlocking && m_Available > kBlocksAheadBeforeWaiting * m_BlockSize)
    {
        m_Mutex.Unlock();
        // Waits once; whatever the level afterwards, the writer goes on.
        if (!m_NonBlocking)
            m_Semaphore.WaitForSignal();
        m_Mutex.Lock();
    }
    // Tested after the wait, during which m_Start may have moved.
    if (offset < m_Start)
    {
        m_Mutex.Unlock();
        count = 0;
        return nullptr;
    }
    // With m_Start 65,536 and the default block size, offset 70,000 gives index 0 and inBlock
    // 4,464, leaving room for 61,072 bytes.
    size_t index = static_cast<size_t>((offset - m_Start) / m_BlockSize);
    uint64_t inBlock = (offset - m_Start) % m_BlockSize;
    if (count > m_BlockSize - inBlock)
        count = m_BlockSize - inBlock;
    while (index >= m_Blocks.size())
    {
        uint8_t* block;
        if (!m_FreeBlocks.empty())
        {
            block = m_FreeBlocks.back();
            m_FreeBlocks.pop_back();
        }
        else
            block = static_cast<uint8_t*>(
                MemoryManagerAllocate(m_BlockSize, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        m_Blocks.push_back(block);
    }
    uint8_t* address = m_Blocks[index] + inBlock;
    m_Mutex.Unlock();
    return address;
}

uint64_t RingBufferMemoryFileData::Write(uint64_t offset, uint64_t count, const void* source)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    uint64_t written = 0;
    while (written < count)
    {
        uint64_t chunk = count - written;
        uint8_t* destination = GetWritePointer(offset + written, chunk);
        if (destination == nullptr || chunk == 0)
            break;
        // Copied without the mutex: Read stops at m_Available, and ReleaseUpTo leaves a partly
        // counted block in place.
        memcpy(destination, bytes + written, chunk);
        ScopedMutexLock lock(m_Mutex);
        m_Available += chunk;
        written += chunk;
    }
    return written;
}

// Stops at the last written byte, so the result can be short. With m_Start 0 and 100,000 bytes
// available, 50,000 from offset 60,000 come as 5,536 and 34,464, giving 40,000.
uint64_t RingBufferMemoryFileData::Read(uint64_t offset, uint64_t count, void* buffer)
{
    uint8_t* destination = static_cast<uint8_t*>(buffer);
    uint64_t copied = 0;
    ScopedMutexLock lock(m_Mutex);
    if (offset < m_Start || count == 0)
        return 0;
    while (copied < count)
    {
        uint64_t position = offset + copied - m_Start;
        size_t index = static_cast<size_t>(position / m_BlockSize);
        if (index >= m_Blocks.size() || position >= m_Available)
            break;
        uint64_t inBlock = position % m_BlockSize;
        uint64_t chunk = count - copied;
        if (chunk > m_Available - position)
            chunk = m_Available - position;
        if (chunk > m_BlockSize - inBlock)
            chunk = m_BlockSize - inBlock;
        memcpy(destination + copied, m_Blocks[index] + inBlock, chunk);
        copied += chunk;
    }
    return copied;
}

// The comparison is strict: from m_Start 0, offset 65,536 frees nothing and 65,537 frees the first
// default-sized block.
void RingBufferMemoryFileData::ReleaseUpTo(uint64_t offset)
{
    m_Mutex.Lock();
    size_t moved = 0;
    // Only fully written blocks can go; the consumer cannot have read past them.
    while (moved < m_Blocks.size() && m_Available >= m_BlockSize && m_Start + m_BlockSize < offset)
    {
        m_FreeBlocks.push_back(m_Blocks[moved]);
        ++moved;
        m_Start += m_BlockSize;
        m_Available -= m_BlockSize;
    }
    if (moved == 0)
    {
        m_Mutex.Unlock();
        return;
    }
    m_Blocks.erase(m_Blocks.begin(), m_Blocks.begin() + moved);
    bool wake = !m_NonBlocking;
    m_Mutex.Unlock();
    if (wake)
        m_Semaphore.Signal();
}

void RingBufferMemoryFileData::SetBlocking(bool blocking)
{
    if (blocking)
    {
        ScopedMutexLock lock(m_Mutex);
        // Done before blocking starts, so an old signal does not end the next wait early.
        m_Semaphore.Reset();
        if (!m_Closing)
            m_NonBlocking = false;
        return;
    }
    {
        ScopedMutexLock lock(m_Mutex);
        m_NonBlocking = true;
    }
    m_Semaphore.Signal();
}

uint64_t RingBufferMemoryFileData::GetSize()
{
    ScopedMutexLock lock(m_Mutex);
    return m_Start + m_Available;
}

// The blocks are separate allocations, so no single address covers the content.
bool RingBufferMemoryFileData::Lock(void** content)
{
    *content = nullptr;
    return false;
}

void RingBufferMemoryFileData::Unlock(void*) {}

// The size follows from writes alone.
void RingBufferMemoryFileData::SetSize(uint64_t) {}

uint64_t RingBufferMemoryFileData::GetStart()
{
    ScopedMutexLock lock(m_Mutex);
    return m_Start;
}

size_t RingBufferMemoryFileData::GetHeldBlockCount()
{
    ScopedMutexLock lock(m_Mutex);
    return m_Blocks.size();
}

size_t RingBufferMemoryFileData::GetFreeBlockCount()
{
    ScopedMutexLock lock(m_Mutex);
    return m_FreeBlocks.size();
}
