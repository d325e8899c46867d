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

    int GetBlockCount() const { return m_BlockCount.load(std::memory_order_acquire); }
    int GetCurrentBlockIndex() const { return m_CurrentBlock.load(std::memory_order_acquire); }
    int GetOverflowCount() const { return m_OverflowCount.load(std::memory_order_acquire); }

private:
    struct Block
    {
        char* memory;
        std::atomic<int32_t> usedOffset;
        std::atomic<int32_t> liveCount;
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
    bool InBlocks(const void* ptr) const;

    Block* m_Blocks;
    std::atomic<int32_t> m_CurrentBlock{-1};
    std::atomic<int32_t> m_BlockCount{0};
    std::atomic<int32_t> m_OverflowCount{0};
    // Widest distance yet between an overflow region and its user pointer.
    std::atomic<uintptr_t> m_WidestOverflowOffset{16};
    int32_t m_BlockSize;
    int32_t m_MaxBlocks;
    Mutex m_Mutex;
};
