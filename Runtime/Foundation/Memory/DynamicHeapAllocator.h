#pragma once

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Threads/Mutex.h"

#include <atomic>
#include <cstdint>

struct TlsfControl;
struct SmallBlockCache;

struct HeapPool
{
    HeapPool* prev;
    HeapPool* next;
    TlsfControl* tlsf;
    void* memory;
    uint32_t size;
    uint32_t liveCount;
    bool inSmallList;
    // With thread caches: per 32 bytes of the pool, the size / 16 of the
    // live block whose payload starts there (0 = 4096 bytes or more), so a
    // free finds a block's size without reading its header.
    uint8_t* sizeMap;
};

struct LargeAllocation
{
    LargeAllocation* next;
    void* raw;
    void* user;
    size_t rawSize;
    size_t size;
};

// A heap of TLSF pools taken from the system on demand (each released with
// its last block), plus direct system blocks for requests a pool cannot hold.
//
// Threads: with use-locking every operation takes m_Mutex (recursive, so the
// inner list updates may take it again). Contains and GetPtrSize take it
// off the main thread even without use-locking.
//
// With thread caches enabled (a locking heap only), each thread keeps the
// small blocks it frees (up to 4096 bytes, 16-byte alignment) in a cache of
// its own per heap and serves its next requests of the same class from it
// without the lock; the cache is refilled and drained in batches under the
// lock. A block may be freed on any thread: it joins that thread's cache.
// A thread's caches go back to their heaps when the thread exits (or on
// FlushThreadCache), and before the heap takes a new pool the requesting
// thread's cache goes back first. Cached blocks count as free in the statistics but keep
// their pool alive; the peak is that of the blocks taken from the pools.
template <class LLAlloc> class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(size_t poolSize, size_t smallRequestThreshold, bool useLocking, LLAlloc* lowLevel,
                         const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* ptr, size_t size, int alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) const override;
    bool VerifyHeap() override;

    size_t GetUsedBytes() const override;
    int GetAllocationCount() const override;

    HeapPool* FindPool(const void* ptr) const;
    int GetPoolCount() const { return m_PoolIndexCount; }

    // Turns the per-thread small-block caches on; call before first use.
    void EnableThreadCaches();
    bool HasThreadCaches() const { return m_Serial != 0; }
    // Returns the calling thread's cached blocks of this heap to its pools.
    void FlushThreadCache();
    // Blocks and bytes held in every thread's cache of this heap.
    void GetCachedTotals(size_t& bytes, int& count) const;

    // Used by the thread caches; not for other callers.
    void ReturnCachedBlocks(SmallBlockCache* cache, int bin, int keep);
    void DrainCache(SmallBlockCache* cache);
    void DetachCache(SmallBlockCache* cache);

private:
    struct PoolList
    {
        HeapPool* head = nullptr;
        HeapPool* tail = nullptr;
    };

    void Lock(bool force = false) const;
    void Unlock(bool force = false) const;
    void* AllocateInPools(PoolList& list, size_t size, size_t rounded, int alignment, HeapPool*& pool);
    HeapPool* CreatePool(PoolList& list, size_t request);
    void ReleasePool(HeapPool* pool);
    void* AllocateLarge(size_t size, int alignment);
    LargeAllocation* FindLarge(const void* ptr, LargeAllocation** previous) const;
    bool DeallocateLocked(void* ptr);
    void* AllocateCached(size_t size);
    bool RefillCache(SmallBlockCache* cache, int bin, size_t size, size_t rounded);
    bool DeallocateCached(void* ptr);
    SmallBlockCache* CurrentCache();
    SmallBlockCache* AttachCache();
    bool RefreshPoolView(SmallBlockCache* cache);
    bool TrimBeforeGrowth();
    static void Unlink(PoolList& list, HeapPool* pool);
    static void PushFront(PoolList& list, HeapPool* pool);
    PoolList& ListOf(HeapPool* pool);

    LLAlloc* m_LowLevel;
    size_t m_SmallRequestThreshold;
    PoolList m_SmallPools;
    PoolList m_LargePools;
    mutable Mutex m_Mutex;
    bool m_UseLocking;
    size_t m_PoolSize;
    LargeAllocation* m_LargeAllocations = nullptr;
    // Every pool of both lists sorted by address, so a block finds its pool
    // in logarithmic time however many pools exist.
    HeapPool** m_PoolIndex = nullptr;
    int m_PoolIndexCount = 0;
    int m_PoolIndexCapacity = 0;
    // Thread caches: a process-unique serial (0 = off), the caches attached
    // to this heap (under m_Mutex), and a count bumped whenever a pool is
    // created or released, which invalidates the threads' views of the pools.
    uint64_t m_Serial = 0;
    SmallBlockCache* m_Caches = nullptr;
    std::atomic<uint64_t> m_PoolChanges{0};
    // Pools created so far, and that count when a thread's cache was last
    // given back to avoid a new pool (under m_Mutex).
    uint64_t m_PoolGrowths = 0;
    uint64_t m_TrimmedAtGrowth = ~uint64_t(0);
};
