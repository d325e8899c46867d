#include "Runtime/Foundation/Memory/ThreadsafeLinearAllocator.h"

#include "Runtime/Foundation/Memory/AllocatorPoisoning.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <cstring>
#include <new>

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int blockSize, int maxBlocks, const char* name)
    : BaseAllocator(name), m_BlockSize(blockSize),
      m_MaxBlocks(maxBlocks < 0 ? 0 : (maxBlocks > kMaxBlockCount ? kMaxBlockCount : maxBlocks))
{
    // Each record on a cache line of its own.
    m_BlockRecords = LowLevelAllocator::Malloc(sizeof(Block) * (m_MaxBlocks ? m_MaxBlocks : 1) + 63);
    m_Blocks =
        m_BlockRecords
            ? reinterpret_cast<Block*>((reinterpret_cast<uintptr_t>(m_BlockRecords) + 63) & ~uintptr_t(63))
            : nullptr;
    m_BlockMemory =
        static_cast<char**>(LowLevelAllocator::Malloc(sizeof(char*) * (m_MaxBlocks ? m_MaxBlocks : 1)));
    if (m_Blocks == nullptr || m_BlockMemory == nullptr)
    {
        LowLevelAllocator::Free(m_BlockRecords, 0);
        LowLevelAllocator::Free(m_BlockMemory, 0);
        m_BlockRecords = nullptr;
        m_Blocks = nullptr;
        m_BlockMemory = nullptr;
        m_MaxBlocks = 0;
        return;
    }
    for (int i = 0; i < m_MaxBlocks; ++i)
        new (&m_Blocks[i]) Block{nullptr, {0}, {0}, {}};
    ScopedMutexLock lock(m_Mutex);
    MakeNewCurrentBlock();
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    const int count = m_BlockCount.load();
    for (int i = 0; i < count; ++i)
    {
        UnpoisonAllocatorMemory(m_Blocks[i].memory, m_BlockSize);
        LowLevelAllocator::Free(m_Blocks[i].memory, m_BlockSize);
    }
    LowLevelAllocator::Free(m_BlockRecords, sizeof(Block) * m_MaxBlocks + 63);
    LowLevelAllocator::Free(m_BlockMemory, sizeof(char*) * m_MaxBlocks);
}

bool ThreadsafeLinearAllocator::MakeNewCurrentBlock()
{
    const int current = m_CurrentBlock.load(std::memory_order_acquire);
    const int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        if (i == current || m_Blocks[i].liveCount.load(std::memory_order_acquire) != 0)
            continue;
        // Not current and empty: no allocation can be in flight in it (an
        // allocation raises the live count before it takes its bytes).
        PoisonAllocatorMemory(m_Blocks[i].memory, m_BlockSize);
        m_Blocks[i].usedOffset.store(0, std::memory_order_release);
        int expected = m_CurrentBlock.load(std::memory_order_acquire);
        while (!m_CurrentBlock.compare_exchange_weak(expected, i, std::memory_order_acq_rel))
        {
        }
        return true;
    }
    if (count >= m_MaxBlocks)
        return false;
    char* memory = static_cast<char*>(LowLevelAllocator::Malloc(m_BlockSize));
    if (memory == nullptr)
        return false;
    PoisonAllocatorMemory(memory, m_BlockSize);
    m_Blocks[count].memory = memory;
    m_BlockMemory[count] = memory;
    m_Blocks[count].usedOffset.store(0, std::memory_order_relaxed);
    m_Blocks[count].liveCount.store(0, std::memory_order_relaxed);
    m_BlockCount.fetch_add(1, std::memory_order_acq_rel);
    m_CurrentBlock.store(count, std::memory_order_release);
    return true;
}

namespace
{
// The calling thread's chunk: the allocator, the block, the bytes left in
// the half being filled and the tally of allocations less frees in that block
// not yet settled. The chunk is filled half by half, and a half is filled
// again once every allocation this thread made in it was freed by this
// thread: a thread that frees what it took works in memory its own cache
// holds instead of taking a new chunk, last written by another core.
struct ThreadChunk
{
    ThreadsafeLinearAllocator* owner;
    int block;
    char* next;
    char* end;
    int32_t tally;
    // The chunk's start, the boundary of its halves and its end.
    char* start;
    char* half;
    char* stop;
    // Allocations of each half not yet freed by this thread.
    int32_t live[2];
};
thread_local ThreadChunk t_Chunk = {nullptr, -1, nullptr, nullptr, 0, nullptr, nullptr, nullptr, {0, 0}};
thread_local bool t_ChunkGone = false;

// Settles the chunk when the thread ends.
struct ThreadChunkSettler
{
    bool armed = false;
    ~ThreadChunkSettler()
    {
        if (t_Chunk.owner != nullptr)
            t_Chunk.owner->ReleaseThreadChunk();
        t_ChunkGone = true;
    }
};
thread_local ThreadChunkSettler t_ChunkSettler;
} // namespace

void ThreadsafeLinearAllocator::EnableThreadChunks()
{
    // Only blocks of 64 KiB or more: smaller ones would give chunks too
    // small to share. A chunk is an eighth of a block, so that a thread
    // takes one seldom even when the allocations are a few hundred bytes.
    if (m_BlockSize / 32 >= 2048)
    {
        m_ChunkSize = m_BlockSize / 8;
        // Every allocation takes at least 32 bytes, and a half is filled again
        // only when this thread freed all it took there: the allocations in
        // the tally hold distinct bytes of the chunk, so it stays below the hold.
        m_ChunkHold = m_ChunkSize / 16 + 1;
    }
}

bool ThreadsafeLinearAllocator::Reserve(int32_t paddedBytes, int32_t strideBytes, int32_t liveCount,
                                        int& index, char*& region)
{
    for (;;)
    {
        index = m_CurrentBlock.load(std::memory_order_acquire);
        if (index < 0)
            return false;
        Block& block = m_Blocks[index];
        block.liveCount.fetch_add(liveCount, std::memory_order_acq_rel);
        const int32_t end = block.usedOffset.fetch_add(strideBytes, std::memory_order_acq_rel) + strideBytes;
        if (end > 0 && end - strideBytes + paddedBytes <= m_BlockSize)
        {
            region = block.memory + end - strideBytes;
            return true;
        }
        block.liveCount.fetch_sub(liveCount, std::memory_order_acq_rel);
        // Another thread already replaced the full block: no need to queue
        // on the mutex only to find that out.
        if (m_CurrentBlock.load(std::memory_order_acquire) != index)
            continue;
        ScopedMutexLock lock(m_Mutex);
        if (m_CurrentBlock.load(std::memory_order_acquire) == index && !MakeNewCurrentBlock())
        {
            int expected = index;
            if (m_CurrentBlock.compare_exchange_strong(expected, -1, std::memory_order_acq_rel))
                return false;
        }
    }
}

void ThreadsafeLinearAllocator::ReleaseLive(int index, int32_t count)
{
    Block& block = m_Blocks[index];
    if (block.liveCount.fetch_sub(count, std::memory_order_acq_rel) - count > 0 ||
        m_CurrentBlock.load(std::memory_order_acquire) >= 0)
        return;
    ScopedMutexLock lock(m_Mutex);
    if (m_CurrentBlock.load(std::memory_order_acquire) < 0 &&
        block.liveCount.load(std::memory_order_acquire) == 0)
    {
        PoisonAllocatorMemory(block.memory, m_BlockSize);
        block.usedOffset.store(0, std::memory_order_release);
        m_CurrentBlock.store(index, std::memory_order_release);
    }
}

void ThreadsafeLinearAllocator::ReleaseThreadChunk()
{
    if (t_ChunkGone || t_Chunk.owner != this)
        return;
    const int index = t_Chunk.block;
    const int32_t settle = m_ChunkHold - t_Chunk.tally;
    t_Chunk = {nullptr, -1, nullptr, nullptr, 0, nullptr, nullptr, nullptr, {0, 0}};
    ReleaseLive(index, settle);
}

// Moves to the chunk's other half when this thread has freed everything it
// took there (always so the first time into the second half). A request
// takes at most an eighth of a chunk, so it fits into a fresh half.
static bool TurnChunkHalf(ThreadChunk& chunk)
{
    if (chunk.end == chunk.half)
    {
        if (chunk.live[1] != 0)
            return false;
        chunk.next = chunk.half;
        chunk.end = chunk.stop;
        return true;
    }
    if (chunk.live[0] != 0)
        return false;
    chunk.next = chunk.start;
    chunk.end = chunk.half;
    return true;
}

void* ThreadsafeLinearAllocator::AllocateInChunk(size_t size, int alignment, size_t padded)
{
    if (t_ChunkGone)
        return nullptr;
    const size_t stride = (padded + kAllocatorPoisonGranule - 1) & ~(kAllocatorPoisonGranule - 1);
    ThreadChunk& chunk = t_Chunk;
    // With no block current every request overflows, as without chunks.
    if (chunk.owner != this || m_CurrentBlock.load(std::memory_order_relaxed) < 0 ||
        (static_cast<size_t>(chunk.end - chunk.next) < padded && !TurnChunkHalf(chunk)))
    {
        if (chunk.owner != nullptr)
            chunk.owner->ReleaseThreadChunk();
        t_ChunkSettler.armed = true;
        int index;
        char* region;
        if (!Reserve(m_ChunkSize, m_ChunkSize, m_ChunkHold, index, region))
            return nullptr;
        char* half = region + m_ChunkSize / 2;
        chunk = {this, index, region, half, 0, region, half, region + m_ChunkSize, {0, 0}};
    }
    char* region = chunk.next;
    chunk.next += stride;
    ++chunk.tally;
    ++chunk.live[chunk.end == chunk.half ? 0 : 1];
    return FinishAllocation(region, size, alignment, chunk.block, false);
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, int alignment)
{
    const size_t padded = size + alignment + 15;
    if (padded <= static_cast<size_t>(m_ChunkSize) / 8)
    {
        if (void* user = AllocateInChunk(size, alignment, padded))
            return user;
    }
    // With poisoning, regions start on whole shadow granules, so that threads
    // marking neighbouring regions never share one; otherwise stride = padded.
    const size_t stride = (padded + kAllocatorPoisonGranule - 1) & ~(kAllocatorPoisonGranule - 1);
    bool overflow = true;
    int index = -1;
    char* region = nullptr;
    if (padded < static_cast<size_t>(m_BlockSize) &&
        Reserve(static_cast<int32_t>(padded), static_cast<int32_t>(stride), 1, index, region))
        overflow = false;
    if (overflow)
    {
        // Silent here: the manager reports a failure once, as its caller asked.
        m_OverflowCount.fetch_add(1, std::memory_order_acq_rel);
        region = static_cast<char*>(MemoryManagerAllocate(
            padded, 16, kMemTempOverflow, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (region == nullptr)
        {
            m_OverflowCount.fetch_sub(1, std::memory_order_acq_rel);
            return nullptr;
        }
    }
    return FinishAllocation(region, size, alignment, index, overflow);
}

void* ThreadsafeLinearAllocator::FinishAllocation(char* region, size_t size, int alignment, int index,
                                                  bool overflow)
{
    char* user = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(region) + alignment + 15) &
                                         ~(static_cast<uintptr_t>(alignment) - 1));
    if (overflow)
    {
        const uintptr_t offset = static_cast<uintptr_t>(user - region);
        uintptr_t widest = m_WidestOverflowOffset.load(std::memory_order_relaxed);
        while (offset > widest &&
               !m_WidestOverflowOffset.compare_exchange_weak(widest, offset, std::memory_order_acq_rel))
        {
        }
    }
    Header* header = HeaderOf(user);
    if (!overflow)
        UnpoisonAllocatorMemory(header, sizeof(Header) + size);
    header->size = size;
    header->offsetBlockAndOverflow = static_cast<uint32_t>((user - region) << 9) |
                                     (overflow ? 1u : (static_cast<uint32_t>(index) << 1) & 0x1FEu);
    header->guard = kGuardLive;
    return user;
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return true;
    Header* header = HeaderOf(ptr);
    header->guard = kGuardFreed;
    const uint32_t word = header->offsetBlockAndOverflow;
    if ((word & 1u) != 0)
    {
        MemoryManagerFree(static_cast<char*>(ptr) - (word >> 9), kMemTempOverflow);
        m_OverflowCount.fetch_sub(1, std::memory_order_acq_rel);
        return true;
    }
    const int index = static_cast<int>((word >> 1) & 0xFFu);
    PoisonAllocatorMemory(ptr, header->size);
    // A free in the block of the thread's own chunk only moves its tally.
    if (m_ChunkSize != 0 && t_Chunk.owner == this && t_Chunk.block == index && !t_ChunkGone)
    {
        ThreadChunk& chunk = t_Chunk;
        --chunk.tally;
        const char* address = static_cast<const char*>(ptr);
        if (address >= chunk.start && address < chunk.stop)
            --chunk.live[address < chunk.half ? 0 : 1];
        return true;
    }
    ReleaseLive(index, 1);
    return true;
}

void ThreadsafeLinearAllocator::Deallocate(void* ptr)
{
    TryDeallocate(ptr);
}

void* ThreadsafeLinearAllocator::Reallocate(void* ptr, size_t size, int alignment)
{
    const size_t oldSize = HeaderOf(ptr)->size;
    if (oldSize >= size && (reinterpret_cast<uintptr_t>(ptr) & (static_cast<uintptr_t>(alignment) - 1)) == 0)
        return ptr;
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, ptr, size < oldSize ? size : oldSize);
    Deallocate(ptr);
    return moved;
}

namespace
{
// The block index of this thread's last owner hit, tried first: a thread
// mostly frees what it took from the block it works in, and with many threads
// holding chunks the scan over every block grows with the thread count.
thread_local int t_LastBlockHit = 0;
} // namespace

bool ThreadsafeLinearAllocator::InBlocks(const void* ptr) const
{
    const char* address = static_cast<const char*>(ptr);
    const int count = m_BlockCount.load(std::memory_order_acquire);
    const int hint = t_LastBlockHit;
    if (hint < count && address >= m_BlockMemory[hint] && address < m_BlockMemory[hint] + m_BlockSize)
        return true;
    for (int i = 0; i < count; ++i)
    {
        if (address >= m_BlockMemory[i] && address < m_BlockMemory[i] + m_BlockSize)
        {
            t_LastBlockHit = i;
            return true;
        }
    }
    return false;
}

bool ThreadsafeLinearAllocator::Contains(const void* ptr)
{
    if (InBlocks(ptr))
        return true;
    if (m_OverflowCount.load(std::memory_order_acquire) <= 0)
        return false;
    BaseAllocator* overflow = GetMemoryManager().GetAllocatorForLabel(kMemTempOverflow);
    if (overflow == nullptr || (reinterpret_cast<uintptr_t>(ptr) & 15) != 0)
        return false;
    // The overflow allocator knows the region, which starts 16 bytes (more
    // for wider alignments) in front of the user pointer.
    const char* address = static_cast<const char*>(ptr);
    const uintptr_t widest = m_WidestOverflowOffset.load(std::memory_order_acquire);
    for (uintptr_t offset = sizeof(Header); offset <= widest && offset <= reinterpret_cast<uintptr_t>(ptr);
         offset += 16)
    {
        if (overflow->Contains(address - offset))
            return true;
    }
    return false;
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* ptr) const
{
    return HeaderOf(ptr)->size;
}

size_t ThreadsafeLinearAllocator::GetUsedBytes() const
{
    size_t used = 0;
    const int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        if (m_Blocks[i].liveCount.load(std::memory_order_acquire) > 0)
        {
            const int32_t offset = m_Blocks[i].usedOffset.load(std::memory_order_acquire);
            used += static_cast<size_t>(offset < m_BlockSize ? offset : m_BlockSize);
        }
    }
    return used;
}

size_t ThreadsafeLinearAllocator::GetReservedBytes() const
{
    return static_cast<size_t>(m_BlockSize) *
           static_cast<size_t>(m_BlockCount.load(std::memory_order_acquire));
}
