#pragma once

#include "Runtime/Foundation/Memory/AddressRegionTable.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Threads/Mutex.h"

// The system heap with a header per block, statistics, and an address table
// that answers whether a block is this allocator's own without touching it.
//
// Threads: any. The statistics and the table change under m_Mutex, which
// Contains takes too; the system heap does its own locking.
//
// With thread caches enabled, each thread keeps the blocks of up to 4096
// bytes it frees (in size classes) in a cache of its own per allocator and
// serves its next requests of the same class (alignment 16 or less) from it
// without the lock and without the system heap; a full class hands half of
// its blocks back to the system under one lock. A block may be freed on any
// thread: it joins that thread's cache. Every block of a class is taken from
// the system with room for the whole class. A thread's caches go back with
// ThreadCleanup, FlushThreadCache or the thread's exit. Cached blocks stay in
// the table, marked free in their header (Contains answers false for them),
// and in the reserved bytes, and count as free in the used bytes and the
// count; the peak is that of the blocks held, cached ones included.
//
// With thread caches, requests of up to kSmallBlockLimit bytes (alignment 16
// or less) are served by a small-block front instead: spans of
// kSmallSpanBytes, aligned to their size, each cut into blocks of one class
// with no header in front of them. A span starts with its class and a dense
// array of the requested sizes of its blocks; whether a pointer is one of the
// front's is read from a bitmap with one bit per span, so a free touches
// neither the block nor a table entry of its own. The front's spans count in
// the reserved bytes while the allocator holds them (a span goes back to the
// system when its last block comes back to it), their header arrays in the
// overhead bytes, and the requested sizes of its live blocks in the used
// bytes; its blocks go through the thread caches as above. Blocks with more
// alignment, and requests above the limit, keep their header.
struct DefaultBlockCache;
struct SmallBlockFront;
struct SmallBlockSpan;

template <class LLAlloc> class OrvexDefaultAllocator : public BaseAllocator
{
public:
    explicit OrvexDefaultAllocator(const char* name);
    ~OrvexDefaultAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* ptr, size_t size, int alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) const override;
    void ThreadCleanup() override { FlushThreadCache(); }

    size_t GetUsedBytes() const override;
    size_t GetReservedBytes() const override;
    int GetAllocationCount() const override;

    // Turns the per-thread caches on; call before the first allocation.
    void EnableThreadCaches();
    bool HasThreadCaches() const { return m_Serial != 0; }
    // Returns the calling thread's cached blocks of this allocator to the system.
    void FlushThreadCache();

    // Used by the thread caches; not for other callers.
    void DrainCache(DefaultBlockCache* cache);

    // Bookkeeping bytes per block: the header word and the worst alignment padding.
    static constexpr size_t kBlockOverhead = 23;
    // The small-block front's largest request and the size of its spans.
    static constexpr size_t kSmallBlockLimit = 1024;
    static constexpr size_t kSmallSpanBytes = 65536;

private:
    bool RegisterBlock(void* user, size_t size);
    void UnregisterBlock(void* user, size_t size);
    void UnregisterBlockLocked(void* user, size_t size);
    size_t BlockBytes(size_t size) const;
    bool OwnsLiveBlock(const void* ptr) const;
    void* AllocateCached(size_t size);
    bool DeallocateCached(void* ptr);
    DefaultBlockCache* CurrentCache();
    DefaultBlockCache* AttachCache();
    void ReturnCachedBlocks(DefaultBlockCache* cache, int bin, int keep);
    void SumCaches(int64_t& usedChange, int64_t& reservedChange, int& cachedCount) const;
    void FoldDriftLocked(DefaultBlockCache* cache);

    // The small-block front.
    enum class SmallFree
    {
        kNotSmall,
        kFreed,
        kRefused
    };
    void* AllocateSmall(size_t size);
    SmallFree FreeSmall(void* ptr);
    // The rarer paths, out of the small-block paths' line.
    void* AllocateWithHeader(size_t size, int alignment);
    bool TryDeallocateWithHeader(void* ptr);
    void* AllocateSmallUncached(int bin, size_t size);
    bool RefillSmall(DefaultBlockCache* cache, int bin);
    void FreeSmallUncached(SmallBlockSpan* span, void* ptr, uint16_t size);
    int RefillSmallLocked(DefaultBlockCache* cache, int bin);
    void* TakeSmallBlockLocked(int bin, uint16_t stamp);
    void ReturnSmallBlockLocked(SmallBlockSpan* span, const void* ptr);
    void ReturnCachedSmallBlocks(DefaultBlockCache* cache, int bin, int keep);
    void* ReallocateSmall(void* ptr, size_t oldSize, size_t size, int alignment);

    AddressRegionTable m_Table;
    mutable Mutex m_Mutex;
    // Thread caches: a process-unique serial (0 = off) and the caches
    // attached to this allocator (under m_Mutex).
    uint64_t m_Serial = 0;
    DefaultBlockCache* m_Caches = nullptr;
    // The small-block front, made with the thread caches.
    SmallBlockFront* m_Front = nullptr;
};
