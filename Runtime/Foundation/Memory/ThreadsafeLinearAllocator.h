#pragma once

#include <atomic>

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Threads/Mutex.h"

// A lock-free bump allocator over a set of blocks shared by all threads, for
// short-lived data that jobs hand between threads. A block is reused once
// every allocation in it is freed; what does not fit goes to TempOverflow.
//
// Every allocation carries a 16-byte header: the requested size, then a word
// with the distance from the reserved region's start to the user pointer
// (bits 9-31), the block index (bits 1-8) and the overflow flag (bit 0),
// then a guard word.
//
// Threads: any. Allocate and free use atomics on the current block index and
// the blocks' offsets and live counts; m_Mutex is taken only to replace the
// current block or to revive one when none is current.
//
// With thread chunks enabled, a thread takes a chunk of the current block
// (an eighth of a block) with one atomic step and a hold on the block's live count
// larger than the chunk can hand out, then serves small requests from it and
// counts its allocations, and its frees of blocks in the same block, in a
// private tally settled when it leaves the chunk (the chunk is used up, no
// block is current any more, or the thread exits). A chunk is used up even
// after its block stopped being current: its hold keeps the block from being
// reset, and the threads do not all leave their chunks each time one of them
// fills the current block. A chunk is filled half by half, and a half is
// filled again once the thread has freed everything it took there, so a
// thread that frees its own blocks keeps working in memory its cache holds
// and seldom takes a new chunk. So the threads share no counter on the common
// path. Only for an allocator that outlives every thread that used it (the
// memory manager's own).
class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    static constexpr uint32_t kGuardLive = 0xCACEF00D;
    static constexpr uint32_t kGuardFreed = 0xCDCDCDCD;
    static constexpr int kMaxBlockCount = 256;

    ThreadsafeLinearAllocator(int blockSize, int maxBlocks, const char* name);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* ptr, size_t size, int alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) const override;
    size_t GetUsedBytes() const override;
    size_t GetReservedBytes() const override;
    void ThreadCleanup() override { ReleaseThreadChunk(); }

    void EnableThreadChunks();
    // Settles the calling thread's chunk, if it has one in this allocator.
    void ReleaseThreadChunk();

    int GetBlockCount() const { return m_BlockCount.load(std::memory_order_acquire); }
    int GetCurrentBlockIndex() const { return m_CurrentBlock.load(std::memory_order_acquire); }
    int GetOverflowCount() const { return m_OverflowCount.load(std::memory_order_acquire); }

private:
    // A cache line's length each: threads working in one block do not slow
    // the others' counters.
    struct Block
    {
        char* memory;
        std::atomic<int32_t> usedOffset;
        std::atomic<int32_t> liveCount;
        char padding[48];
    };
    struct Header
    {
        uint64_t size;
        uint32_t offsetBlockAndOverflow;
        uint32_t guard;
    };
    static_assert(sizeof(Header) == 16, "linear allocation header");

    static Header* HeaderOf(const void* ptr)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(ptr)) - sizeof(Header));
    }
    bool MakeNewCurrentBlock();
    bool Reserve(int32_t paddedBytes, int32_t strideBytes, int32_t liveCount, int& index, char*& region);
    void ReleaseLive(int index, int32_t count);
    void* AllocateInChunk(size_t size, int alignment, size_t padded);
    void* FinishAllocation(char* region, size_t size, int alignment, int index, bool overflow);
    bool InBlocks(const void* ptr) const;

    // Read on every call and written (almost) never: the block arrays and
    // sizes share the object's first lines with the base class.
    Block* m_Blocks;
    // The system allocation holding the records (m_Blocks is its first
    // cache-line boundary).
    void* m_BlockRecords;
    // The blocks' memory again, written once per block: the owner test reads
    // it without touching the lines of the busy counters.
    char** m_BlockMemory;
    int32_t m_BlockSize;
    int32_t m_MaxBlocks;
    // Chunk bytes and the hold a chunk keeps on its block; 0 when off.
    int32_t m_ChunkSize = 0;
    int32_t m_ChunkHold = 0;
    // Changes only when a block is created.
    std::atomic<int32_t> m_BlockCount{0};
    // Changes whenever a block fills: a line of its own, so that the
    // threads' reads of the fields above stay in their caches.
    alignas(64) std::atomic<int32_t> m_CurrentBlock{-1};
    // Taken by every thread that finds the current block full, and the
    // overflow figures: the busiest line, kept apart from the rest.
    alignas(64) std::atomic<int32_t> m_OverflowCount{0};
    // Widest distance yet between an overflow region and its user pointer.
    std::atomic<uintptr_t> m_WidestOverflowOffset{16};
    Mutex m_Mutex;
};
