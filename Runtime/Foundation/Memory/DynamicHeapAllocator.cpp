/*
 * Serves requests from TLSF pools obtained through the low-level allocator and passes those the
 * pools cannot serve to separate system blocks kept in a linked list. With thread caches enabled,
 * requests of 1 to 4096 bytes first try the calling thread's store of free blocks, which is filled
 * and emptied in batches under the heap lock, so a hit takes no lock. A cached block still counts
 * as live in its pool and as used in the base counters; the getters subtract it again. Where both
 * locks are needed, the registry mutex is taken before the heap mutex.
 */
#include "Runtime/Foundation/Memory/DynamicHeapAllocator.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/AllocationHeader.h"
#include "Runtime/Foundation/Memory/AllocatorPoisoning.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/Tlsf.h"
#include "Runtime/Foundation/Threads/Thread.h"

#include <cstring>
#include <ctime>
#include <pthread.h>

// One thread's cache of small free blocks of one heap. The owning thread
// alone touches the bins and the pool view; the totals are read by others.
struct SmallBlockCache
{
    // Bins 0 to 128: CacheBin maps the largest cached size, 4096, to bin 128.
    static constexpr int kBins = 129;
    static constexpr int kBinCapacity = 32;

    // The heap, or null once the heap is gone (under the registry mutex).
    void* owner;
    // The cache type does not depend on the heap's template argument, so the code that ends a
    // thread reaches the right DrainCache through this pointer.
    void (*drain)(void* owner, SmallBlockCache* cache);
    // Identifies the heap instead of its address, since a new heap may be built where a destroyed
    // one stood; serials come from a counter and are not handed out twice.
    uint64_t serial;
    SmallBlockCache* prevInHeap;
    SmallBlockCache* nextInHeap;
    SmallBlockCache* nextInThread;
    // Written by the owning thread alone, so a relaxed load followed by a store is enough and no
    // atomic addition is needed.
    std::atomic<size_t> bytes;
    std::atomic<int> count;
    // The heap's pools sorted by address, as of viewChanges.
    struct PoolRange
    {
        uintptr_t start;
        uintptr_t end;
        const uint8_t* sizeMap;
    };
    // The value of the heap's m_PoolChanges when the view was copied. A different value there
    // means that pools came or went and the view must be refreshed before use.
    uint64_t viewChanges;
    PoolRange* view;
    int viewCount;
    int viewCapacity;
    uint8_t counts[kBins];
    void* blocks[kBins][kBinCapacity];
    // Each block's size, so that handing it out reads nothing of the block.
    uint32_t sizes[kBins][kBinCapacity];
};

namespace
{
void SleepSeconds(double seconds)
{
    timespec duration;
    duration.tv_sec = static_cast<time_t>(seconds);
    duration.tv_nsec = static_cast<long>((seconds - static_cast<double>(duration.tv_sec)) * 1e9);
    // A signal ends nanosleep early and leaves the remaining time in `duration`, so the loop waits
    // for the rest rather than starting over.
    while (nanosleep(&duration, &duration) != 0)
    {
    }
}

void IgnoreBlock(void*, size_t, bool, void*) {}

constexpr size_t kMaxCachedBlock = 4096;

// Payloads start 16-aligned and at least 32 bytes apart, so each 32-byte
// step of a pool holds at most one payload start.
constexpr int kSizeMapShift = 5;

inline size_t SizeMapBytes(size_t poolBytes)
{
    return (poolBytes >> kSizeMapShift) + 1;
}

inline void NoteBlockSize(HeapPool* pool, const void* ptr, size_t blockSize)
{
    if (pool->sizeMap != nullptr)
    {
        const size_t offset = static_cast<const char*>(ptr) - static_cast<const char*>(pool->memory);
        // Sizes are stored in 16-byte units, and 255 units (4080 bytes) is the most a byte can
        // hold. Zero stands for a larger block and sends the reader to the block's own header.
        pool->sizeMap[offset >> kSizeMapShift] = blockSize < 4096 ? static_cast<uint8_t>(blockSize >> 4) : 0;
    }
}

template <class LLAlloc> void FreePoolRecord(HeapPool* pool)
{
    // Has to run while pool->size is intact, as the length of the map is computed from it.
    if (pool->sizeMap != nullptr)
        LLAlloc::Free(pool->sizeMap, SizeMapBytes(pool->size));
    LLAlloc::Free(pool, sizeof(HeapPool));
}

// The TLSF class of a size: exact below 512 bytes (16-byte steps), then 32
// classes per power of two. A request rounded up to its class boundary and a
// block rounded down to its class meet in the same bin, so every cached
// block of a bin holds every request mapped to it.
inline int CacheBin(size_t size)
{
    if (size < 512)
        return static_cast<int>(size >> 4);
    // From 512 bytes on, the top bit picks a group of 32 bins and the next five bits pick the bin.
    // A block of 1104 bytes has high = 10 and 1104 >> 5 = 34, which gives bin 2 * 32 + 2 = 66.
    const int high = 63 - __builtin_clzll(size);
    return (high - 8) * 32 + (static_cast<int>(size >> (high - kTlsfSecondLevelLog2)) ^ 32);
}

// The smallest size that maps to the bin, so the inverse of CacheBin at the class boundary: bin 66
// has high = 10 and yields 34 << 5 = 1088 bytes.
constexpr size_t CacheBinSize(int bin)
{
    if (bin < 32)
        return static_cast<size_t>(bin) << 4;
    const int high = bin / 32 + 8;
    return (size_t(32 + bin % 32)) << (high - kTlsfSecondLevelLog2);
}

// Blocks a bin keeps: about 12 KiB (more would cost span), at least four blocks.
constexpr int ComputeCacheBinCapacity(int bin)
{
    // Bins of up to 384 bytes reach the full 32 blocks. The 1120-byte bin keeps 12288 / 1120 = 10,
    // and the 4096-byte bin would get 3 and is raised to 4.
    const size_t binSize = CacheBinSize(bin);
    const size_t byBytes = binSize == 0 ? SmallBlockCache::kBinCapacity : 12288 / binSize;
    return byBytes >= static_cast<size_t>(SmallBlockCache::kBinCapacity) ? SmallBlockCache::kBinCapacity
           : byBytes < 4                                                 ? 4
                                                                         : static_cast<int>(byBytes);
}

// The capacities in a table: the free path looks one up per block.
struct CacheBinCapacities
{
    uint8_t values[SmallBlockCache::kBins] = {};
    constexpr CacheBinCapacities()
    {
        for (int bin = 0; bin < SmallBlockCache::kBins; ++bin)
            values[bin] = static_cast<uint8_t>(ComputeCacheBinCapacity(bin));
    }
};
constexpr CacheBinCapacities kCacheBinCapacities;

inline int CacheBinCapacity(int bin)
{
    return kCacheBinCapacities.values[bin];
}

std::atomic<uint64_t> s_NextHeapSerial{1};
// Guards the link between caches and heaps: a heap's destructor clears `owner` under it, and an
// ending thread drains under it, so neither can disappear while the other is working. It is taken
// before a heap's own mutex.
pthread_mutex_t s_CacheRegistry = PTHREAD_MUTEX_INITIALIZER;

// The calling thread's caches; the last one used is looked up first.
thread_local uint64_t t_CacheSerial = 0;
thread_local SmallBlockCache* t_Cache = nullptr;
// Set once the thread's cache list is destroyed. Destructors of other thread-local objects may
// still allocate or free afterwards, and a cache attached then would have nobody to drain it.
thread_local bool t_CachesGone = false;

// The cache and its view come from calloc and realloc, not from a heap of this class, so plain
// free is the match.
void FreeCache(SmallBlockCache* cache)
{
    free(cache->view);
    free(cache);
}

struct ThreadCacheList
{
    SmallBlockCache* head = nullptr;

    ~ThreadCacheList()
    {
        // The flag is set and the quick lookup cleared before any cache is freed, so that later
        // calls on this thread take the locked path and cannot reach a freed cache.
        t_CachesGone = true;
        t_CacheSerial = 0;
        t_Cache = nullptr;
        pthread_mutex_lock(&s_CacheRegistry);
        while (head != nullptr)
        {
            SmallBlockCache* cache = head;
            head = cache->nextInThread;
            // An owner that is still set is a living heap and must get its blocks back. With a
            // null owner the pools are gone already, so the block pointers are just dropped.
            if (cache->owner != nullptr)
                cache->drain(cache->owner, cache);
            FreeCache(cache);
        }
        pthread_mutex_unlock(&s_CacheRegistry);
    }

    // Frees the caches whose heap is gone. Under the registry mutex.
    void Prune()
    {
        // Walks with a pointer to the link itself, so removing the head needs no separate case.
        SmallBlockCache** link = &head;
        while (*link != nullptr)
        {
            SmallBlockCache* cache = *link;
            if (cache->owner == nullptr)
            {
                *link = cache->nextInThread;
                // The quick lookup may still name this cache and would dangle after the free.
                if (t_Cache == cache)
                {
                    t_Cache = nullptr;
                    t_CacheSerial = 0;
                }
                FreeCache(cache);
            }
            else
                link = &cache->nextInThread;
        }
    }
};
thread_local ThreadCacheList t_Caches;

// Rounds a request to the granularity of its TLSF class, so that the first
// block of the class list fits without a search. False on overflow.
bool RoundToTlsfClass(size_t size, size_t alignment, size_t& rounded)
{
    // The alignment must be a power of two, as the mask below relies on it.
    if (__builtin_add_overflow(size, alignment - 1, &rounded))
        return false;
    rounded &= ~(alignment - 1);
    // Smaller values are left alone, since their top bit lies below the class bits and the shift
    // would go negative. A request of 1100 bytes aligned to 16 first becomes 1104; with high = 10
    // the granule is 32, so the result is 1120.
    if (rounded > 32)
    {
        const int high = 63 - __builtin_clzll(rounded);
        const size_t granule = size_t(1) << (high - kTlsfSecondLevelLog2);
        if (__builtin_add_overflow(rounded, granule - 1, &rounded))
            return false;
        rounded &= ~(granule - 1);
    }
    return true;
}
} // namespace

template <class LLAlloc>
DynamicHeapAllocator<LLAlloc>::DynamicHeapAllocator(size_t poolSize, size_t smallRequestThreshold,
                                                    bool useLocking, LLAlloc* lowLevel, const char* name)
    : BaseAllocator(name), m_LowLevel(lowLevel), m_SmallRequestThreshold(smallRequestThreshold),
      m_UseLocking(useLocking), m_PoolSize(poolSize)
{
}

template <class LLAlloc> DynamicHeapAllocator<LLAlloc>::~DynamicHeapAllocator()
{
    // The caches are detached before the pools are freed. Otherwise an ending thread would try to
    // return blocks to pools that no longer exist.
    if (m_Serial != 0)
    {
        // The cached blocks go with the pools; the threads free their caches.
        pthread_mutex_lock(&s_CacheRegistry);
        Lock(true);
        for (SmallBlockCache* cache = m_Caches; cache != nullptr; cache = cache->nextInHeap)
            cache->owner = nullptr;
        m_Caches = nullptr;
        Unlock(true);
        pthread_mutex_unlock(&s_CacheRegistry);
    }
    Lock(true);
    for (int i = 0; i < m_PoolIndexCount; ++i)
    {
        HeapPool* pool = m_PoolIndex[i];
        // The pool's control structure was created inside pool->memory, so it is taken down before
        // that memory goes.
        TlsfDestroy(pool->tlsf);
        LLAlloc::Free(pool->memory, pool->size);
        FreePoolRecord<LLAlloc>(pool);
    }
    m_SmallPools = PoolList();
    m_LargePools = PoolList();
    LLAlloc::Free(m_PoolIndex, m_PoolIndexCapacity * sizeof(HeapPool*));
    m_PoolIndex = nullptr;
    m_PoolIndexCount = m_PoolIndexCapacity = 0;
    Unlock(true);
}

// With `force` the mutex is taken even for a heap built without locking. Lock and Unlock must get
// the same value, or the mutex stays held or is released without being held.
template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::Lock(bool force) const
{
    if (m_UseLocking || force)
        m_Mutex.Lock();
}

template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::Unlock(bool force) const
{
    if (m_UseLocking || force)
        m_Mutex.Unlock();
}

template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::Unlink(PoolList& list, HeapPool* pool)
{
    if (pool->prev)
        pool->prev->next = pool->next;
    else
        list.head = pool->next;
    if (pool->next)
        pool->next->prev = pool->prev;
    else
        list.tail = pool->prev;
    pool->prev = pool->next = nullptr;
}

template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::PushFront(PoolList& list, HeapPool* pool)
{
    pool->prev = nullptr;
    pool->next = list.head;
    if (list.head)
        list.head->prev = pool;
    else
        list.tail = pool;
    list.head = pool;
}

template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolList& DynamicHeapAllocator<LLAlloc>::ListOf(HeapPool* pool)
{
    // The flag is set when the pool is created, and a pool moves within its list but not between
    // the two.
    return pool->inSmallList ? m_SmallPools : m_LargePools;
}

template <class LLAlloc> HeapPool* DynamicHeapAllocator<LLAlloc>::FindPool(const void* ptr) const
{
    // Without branches on the comparisons, as in the caches' view search.
    const char* address = static_cast<const char*>(ptr);
    int count = m_PoolIndexCount;
    if (count == 0)
        return nullptr;
    int base = 0;
    while (count > 1)
    {
        const int half = count / 2;
        // Keeps the last pool whose start is at or below the address. With three pools and an
        // address in the second, base goes 0, 1, 1 while count goes 3, 2, 1.
        base = static_cast<const char*>(m_PoolIndex[base + half]->memory) <= address ? base + half : base;
        count -= half;
    }
    HeapPool* pool = m_PoolIndex[base];
    const char* start = static_cast<const char*>(pool->memory);
    // The search ends on some pool in any case, also for an address below the first one or in a
    // gap between two, so the range test decides.
    return start <= address && address < start + pool->size ? pool : nullptr;
}

template <class LLAlloc> HeapPool* DynamicHeapAllocator<LLAlloc>::CreatePool(PoolList& list, size_t request)
{
    // Room in the index is made first, so that once the pool itself is built nothing can fail any
    // more.
    if (m_PoolIndexCount == m_PoolIndexCapacity)
    {
        const int capacity = m_PoolIndexCapacity ? m_PoolIndexCapacity * 2 : 16;
        void* grown = LLAlloc::Realloc(m_PoolIndex, capacity * sizeof(HeapPool*));
        if (grown == nullptr)
            return nullptr;
        m_PoolIndex = static_cast<HeapPool**>(grown);
        m_PoolIndexCapacity = capacity;
    }

    size_t bytes = m_PoolSize;
    void* memory = LLAlloc::Malloc(bytes);
    // Under memory pressure a smaller pool is accepted as long as it exceeds twice the request.
    // With a pool size of 16 MiB and a request of 1 MiB, 16, 8 and 4 MiB are tried and then the
    // heap gives up.
    while (memory == nullptr)
    {
        bytes /= 2;
        if (bytes <= 2 * request)
            return nullptr;
        memory = LLAlloc::Malloc(bytes);
    }
    // Pool sizes are recorded in 32 bits.
    if (bytes > 0xFFFFFFF0u)
        bytes = 0xFFFFFFF0u;
    HeapPool* pool = static_cast<HeapPool*>(LLAlloc::Malloc(sizeof(HeapPool)));
    uint8_t* sizeMap = nullptr;
    // Only the cached free path reads the size map, so a heap without thread caches saves the
    // memory.
    if (pool != nullptr && m_Serial != 0)
    {
        sizeMap = static_cast<uint8_t*>(LLAlloc::Malloc(SizeMapBytes(bytes)));
        if (sizeMap == nullptr)
        {
            LLAlloc::Free(pool, sizeof(HeapPool));
            pool = nullptr;
        }
    }
    TlsfControl* tlsf = pool ? TlsfCreate(memory, bytes) : nullptr;
    if (tlsf == nullptr)
    {
        if (sizeMap != nullptr)
            LLAlloc::Free(sizeMap, SizeMapBytes(bytes));
        LLAlloc::Free(pool, sizeof(HeapPool));
        LLAlloc::Free(memory, bytes);
        return nullptr;
    }
    pool->sizeMap = sizeMap;
    // Only the pool's own code touches what it has not handed out.
    PoisonAllocatorMemory(memory, bytes);
    pool->tlsf = tlsf;
    pool->memory = memory;
    pool->size = static_cast<uint32_t>(bytes);
    pool->liveCount = 0;
    pool->inSmallList = &list == &m_SmallPools;
    PushFront(list, pool);
    m_ReservedBytes += bytes;

    // Inserts by address, shifting the higher pools up by one, as FindPool and the caches' views
    // search a sorted array.
    int position = m_PoolIndexCount;
    while (position > 0 && m_PoolIndex[position - 1]->memory > memory)
    {
        m_PoolIndex[position] = m_PoolIndex[position - 1];
        --position;
    }
    m_PoolIndex[position] = pool;
    ++m_PoolIndexCount;
    ++m_PoolGrowths;
    // Raised after the index is complete. Writers are serialised by the heap lock, so a load and a
    // store do; the caches compare the number without the lock.
    m_PoolChanges.store(m_PoolChanges.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    return pool;
}

// The pool must have no live blocks, and blocks held in thread caches count as live. The caller
// holds the heap lock and must not touch the pool afterwards.
template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::ReleasePool(HeapPool* pool)
{
    Unlink(ListOf(pool), pool);
    int position = 0;
    while (m_PoolIndex[position] != pool)
        ++position;
    memmove(m_PoolIndex + position, m_PoolIndex + position + 1,
            (m_PoolIndexCount - position - 1) * sizeof(HeapPool*));
    --m_PoolIndexCount;
    m_PoolChanges.store(m_PoolChanges.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    TlsfDestroy(pool->tlsf);
    m_ReservedBytes -= pool->size;
    // The range has to be unpoisoned before it goes back, as whoever gets it next would otherwise
    // be reported for using it.
    UnpoisonAllocatorMemory(pool->memory, pool->size);
    LLAlloc::Free(pool->memory, pool->size);
    FreePoolRecord<LLAlloc>(pool);
}

// Runs under the heap lock. On success `pool` names the pool that served the block, and the caller
// has to raise its live count; on null the caller falls back to AllocateLarge or ends its refill.
template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateInPools(PoolList& list, size_t size, size_t rounded,
                                                     int alignment, HeapPool*& pool)
{
    if (size < m_PoolSize && list.head != nullptr)
    {
        pool = list.head;
        if (void* ptr = TlsfAllocateAligned(pool->tlsf, alignment, rounded))
            return ptr;
    }
    // A request of a quarter pool or more gets just the one attempt at the front pool. With pools
    // of 1 MiB, one of 300 KiB that fails there goes to the system without a search and without a
    // new pool.
    if (size >= m_PoolSize / 4)
        return nullptr;
    // The front pool failed already; try the others from the oldest on.
    for (pool = list.tail; pool != nullptr && pool != list.head; pool = pool->prev)
    {
        if (void* ptr = TlsfAllocateAligned(pool->tlsf, alignment, rounded))
        {
            // The pool that had room becomes the front one, so the next request finds it without a
            // search. This is also why the loop returns at once: the links it was following have
            // changed.
            Unlink(list, pool);
            PushFront(list, pool);
            return ptr;
        }
    }
    if (2 * size >= m_PoolSize)
        return nullptr;
    // Before the heap grows, the blocks this thread holds in its cache go
    // back to the pools, where they may merge into room for the request.
    if (m_Serial != 0 && TrimBeforeGrowth())
    {
        // Starts again from the list itself, because the trim may have released pools, and
        // includes the front pool, which may have gained room.
        for (pool = list.tail; pool != nullptr; pool = pool->prev)
        {
            if (void* ptr = TlsfAllocateAligned(pool->tlsf, alignment, rounded))
            {
                Unlink(list, pool);
                PushFront(list, pool);
                return ptr;
            }
        }
    }
    pool = CreatePool(list, size);
    return pool ? TlsfAllocateAligned(pool->tlsf, alignment, rounded) : nullptr;
}

template <class LLAlloc> void* DynamicHeapAllocator<LLAlloc>::AllocateLarge(size_t size, int alignment)
{
    // Leaves space for the header and the worst padding: with an alignment of 16 that is 15 + 8 =
    // 23 bytes more than the request.
    const size_t rawSize = AllocationHeader::RawSize(size, alignment);
    void* raw = nullptr;
    for (int attempt = 1; attempt <= 5; ++attempt)
    {
        raw = LLAlloc::Malloc(rawSize);
        if (raw != nullptr)
            break;
        // The last attempt does not wait. The four before it wait 50, 100, 150 and 200 ms, so a
        // request that fails for good blocks its thread for at least half a second.
        if (attempt == 5)
        {
            PrintConsole(
                "DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                static_cast<unsigned long long>(size));
            return nullptr;
        }
        PrintConsole(
            "DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation %llu.\n",
            attempt, static_cast<unsigned long long>(size));
        SleepSeconds(attempt * 0.05);
    }
    // The record is a separate allocation, so losing it means giving the raw block back and
    // failing the whole request.
    LargeAllocation* record = static_cast<LargeAllocation*>(LLAlloc::Malloc(sizeof(LargeAllocation)));
    if (record == nullptr)
    {
        LLAlloc::Free(raw, rawSize);
        return nullptr;
    }
    void* user = AllocationHeader::Write(raw, size, alignment);
    record->raw = raw;
    record->user = user;
    record->rawSize = rawSize;
    record->size = size;

    Lock();
    record->next = m_LargeAllocations;
    m_LargeAllocations = record;
    // Reserved bytes grow by the requested size and the padding and header go into the overhead.
    // DeallocateLocked subtracts the same two amounts from the record.
    m_ReservedBytes += size;
    RegisterAllocation(size, rawSize - size);
    Unlock();
    return user;
}

template <class LLAlloc> void* DynamicHeapAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    // For a size of zero, size - 1 wraps to the largest value, so the one comparison keeps both
    // empty and oversized requests away from the cache. A size of exactly 4096 still passes.
    if (m_Serial != 0 && alignment <= 16 && size - 1 < kMaxCachedBlock)
    {
        if (void* ptr = AllocateCached(size))
            return ptr;
    }
    size_t rounded;
    if (!RoundToTlsfClass(size, alignment, rounded))
    {
        FoundationErrorString("Size overflow in allocator.");
        return nullptr;
    }
    Lock();
    // The rounded size decides, as in RefillCache, so that both paths put a given request into the
    // same list.
    PoolList& list = rounded < m_SmallRequestThreshold ? m_SmallPools : m_LargePools;
    HeapPool* pool = nullptr;
    if (void* ptr = AllocateInPools(list, size, rounded, alignment, pool))
    {
        // This count keeps the pool in existence until the block is freed.
        ++pool->liveCount;
        // The whole block, as its size is what the heap reports for it.
        const size_t blockSize = TlsfBlockSize(ptr);
        NoteBlockSize(pool, ptr, blockSize);
        UnpoisonAllocatorMemory(ptr, blockSize);
        RegisterAllocation(blockSize, 0);
        Unlock();
        return ptr;
    }
    Unlock();
    // The system calls and the waits between attempts need no lock.
    return AllocateLarge(size, alignment);
}

template <class LLAlloc>
LargeAllocation* DynamicHeapAllocator<LLAlloc>::FindLarge(const void* ptr, LargeAllocation** previous) const
{
    LargeAllocation* before = nullptr;
    for (LargeAllocation* record = m_LargeAllocations; record != nullptr; record = record->next)
    {
        if (record->user == ptr)
        {
            if (previous)
                *previous = before;
            return record;
        }
        before = record;
    }
    return nullptr;
}

template <class LLAlloc> bool DynamicHeapAllocator<LLAlloc>::DeallocateLocked(void* ptr)
{
    if (HeapPool* pool = FindPool(ptr))
    {
        // The size has to be read before TlsfFree, which may merge the block with its neighbours.
        RegisterDeallocation(TlsfBlockSize(ptr), 0);
        --pool->liveCount;
        PoisonAllocatorMemory(ptr, TlsfBlockSize(ptr));
        TlsfFree(pool->tlsf, ptr);
        // An empty pool is returned at once, so its memory does not wait for a later cleanup.
        if (pool->liveCount == 0)
            ReleasePool(pool);
        return true;
    }
    LargeAllocation* previous = nullptr;
    LargeAllocation* record = FindLarge(ptr, &previous);
    if (record == nullptr)
        return false;
    if (previous)
        previous->next = record->next;
    else
        m_LargeAllocations = record->next;
    RegisterDeallocation(record->size, record->rawSize - record->size);
    m_ReservedBytes -= record->size;
    LLAlloc::Free(record->raw, record->rawSize);
    LLAlloc::Free(record, sizeof(LargeAllocation));
    return true;
}

template <class LLAlloc> bool DynamicHeapAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    // Null counts as handled, so a caller that tries several allocators stops here.
    if (ptr == nullptr)
        return true;
    // A false result covers three cases that the locked path sorts out: no cache for this thread,
    // a block outside the pools, or one too large to keep.
    if (m_Serial != 0 && DeallocateCached(ptr))
        return true;
    Lock();
    const bool owned = DeallocateLocked(ptr);
    Unlock();
    return owned;
}

template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::Deallocate(void* ptr)
{
    // As TryDeallocate, without a second virtual call on the hot path.
    if (ptr == nullptr)
        return;
    if (m_Serial != 0 && DeallocateCached(ptr))
        return;
    Lock();
    DeallocateLocked(ptr);
    Unlock();
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, int alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    if (size == 0)
    {
        Deallocate(ptr);
        return nullptr;
    }
    Lock();
    // For a pool block this becomes the size of the whole block, which can exceed what was
    // requested; the copy below may therefore carry some unused bytes along.
    size_t oldSize;
    if (HeapPool* pool = FindPool(ptr))
    {
        oldSize = TlsfBlockSize(ptr);
        size_t rounded;
        // With poisoning the pool's own move would copy between poisoned
        // blocks; the move below does the same through the public calls.
        if (!kAllocatorPoisoning &&
            !__builtin_add_overflow(size, static_cast<size_t>(alignment) - 1, &rounded))
        {
            rounded &= ~(static_cast<size_t>(alignment) - 1);
            if (void* moved = TlsfReallocateAligned(pool->tlsf, ptr, alignment, rounded))
            {
                // The block may have a new address or a new size, and a stale entry would send it
                // to the wrong bin when it is freed.
                NoteBlockSize(pool, moved, TlsfBlockSize(moved));
                // The new size is added before the old one is subtracted, so the peak counts both.
                // Growing from 64 to 96 bytes raises the use by 160 for the peak and leaves 96.
                m_UsedBytes += TlsfBlockSize(moved);
                UpdatePeak();
                m_UsedBytes -= oldSize;
                Unlock();
                return moved;
            }
        }
    }
    else if (LargeAllocation* record = FindLarge(ptr, nullptr))
        oldSize = record->size;
    else
    {
        // Not a block of this heap: nothing can be moved safely.
        Unlock();
        return nullptr;
    }
    // Released before the move, as Allocate may wait for the system. The old block stays valid
    // because it still belongs to the caller.
    Unlock();

    void* moved = Allocate(size, alignment);
    // On failure the old block is neither freed nor changed, so the caller still owns it.
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, ptr, size < oldSize ? size : oldSize);
    Deallocate(ptr);
    return moved;
}

template <class LLAlloc> bool DynamicHeapAllocator<LLAlloc>::Contains(const void* ptr)
{
    // Off the main thread the mutex is taken even if the heap was built without locking.
    const bool force = !CurrentThread::IsMainThread();
    Lock(force);
    // Any address inside a pool counts as owned, including the middle of a block or a free one,
    // whereas a large block is recognised by its exact user pointer.
    const bool owned = FindPool(ptr) != nullptr || FindLarge(ptr, nullptr) != nullptr;
    Unlock(force);
    return owned;
}

template <class LLAlloc> size_t DynamicHeapAllocator<LLAlloc>::GetPtrSize(const void* ptr) const
{
    const bool force = !CurrentThread::IsMainThread();
    Lock(force);
    // Outside the pools the size comes from the word in front of the pointer, without a search of
    // the large list. The pointer must therefore be a block of this heap.
    const size_t size = FindPool(ptr) != nullptr ? TlsfBlockSize(ptr) : AllocationHeader::Size(ptr);
    Unlock(force);
    return size;
}

template <class LLAlloc> bool DynamicHeapAllocator<LLAlloc>::VerifyHeap()
{
    Lock();
    // Checks the structure of the pools first and then walks their blocks with a callback that
    // does nothing.
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
        for (HeapPool* pool = list->head; pool != nullptr; pool = pool->next)
            TlsfCheck(pool->tlsf);
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
        for (HeapPool* pool = list->head; pool != nullptr; pool = pool->next)
            TlsfWalk(pool->tlsf, IgnoreBlock, nullptr);
    Unlock();
    return true;
}

// Has no effect on a heap without locking, whose pools could not be shared with caches of several
// threads. A second call keeps the first serial. Pools created earlier have no size map, and the
// free path reads the headers of their blocks instead.
template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::EnableThreadCaches()
{
    if (m_UseLocking && m_Serial == 0)
        m_Serial = s_NextHeapSerial.fetch_add(1, std::memory_order_relaxed);
}

template <class LLAlloc> inline SmallBlockCache* DynamicHeapAllocator<LLAlloc>::CurrentCache()
{
    // Callers check that m_Serial is not zero, so the cleared state of a thread, serial 0, cannot
    // match.
    if (t_CacheSerial == m_Serial)
        return t_Cache;
    return AttachCache();
}

template <class LLAlloc>
__attribute__((noinline)) SmallBlockCache* DynamicHeapAllocator<LLAlloc>::AttachCache()
{
    if (t_CachesGone)
        return nullptr;
    // A thread that alternates between heaps already has a cache for this one and merely has to
    // make it the current one again.
    for (SmallBlockCache* cache = t_Caches.head; cache != nullptr; cache = cache->nextInThread)
    {
        if (cache->serial == m_Serial)
        {
            t_Cache = cache;
            t_CacheSerial = m_Serial;
            return cache;
        }
    }
    // Zeroed memory is a valid empty cache: no blocks in the bins, no view and no neighbours.
    SmallBlockCache* cache = static_cast<SmallBlockCache*>(calloc(1, sizeof(SmallBlockCache)));
    if (cache == nullptr)
        return nullptr;
    cache->owner = this;
    cache->drain = [](void* owner, SmallBlockCache* drained)
    { static_cast<DynamicHeapAllocator*>(owner)->DrainCache(drained); };
    cache->serial = m_Serial;
    // Registry first, then the heap lock, as in the destructor and at thread end; the reverse
    // order could deadlock with them.
    pthread_mutex_lock(&s_CacheRegistry);
    // Attaching is when a running thread gives up the caches of destroyed heaps, so they do not
    // pile up while it keeps meeting new ones.
    t_Caches.Prune();
    cache->nextInThread = t_Caches.head;
    t_Caches.head = cache;
    Lock();
    cache->nextInHeap = m_Caches;
    if (m_Caches != nullptr)
        m_Caches->prevInHeap = cache;
    m_Caches = cache;
    Unlock();
    pthread_mutex_unlock(&s_CacheRegistry);
    t_Cache = cache;
    t_CacheSerial = m_Serial;
    return cache;
}

// Refills half the bin under one lock; the blocks stay counted as cached.
template <class LLAlloc>
__attribute__((noinline)) bool DynamicHeapAllocator<LLAlloc>::RefillCache(SmallBlockCache* cache, int bin,
                                                                          size_t size, size_t rounded)
{
    // Half a bin leaves room for frees that follow before blocks must be returned: 16 of 32 for
    // 64-byte blocks, 2 of 4 for 4096-byte ones.
    const int want = CacheBinCapacity(bin) / 2;
    Lock();
    PoolList& list = rounded < m_SmallRequestThreshold ? m_SmallPools : m_LargePools;
    size_t bytes = 0;
    int taken = 0;
    for (; taken < want; ++taken)
    {
        HeapPool* pool = nullptr;
        void* ptr = AllocateInPools(list, size, rounded, 16, pool);
        if (ptr == nullptr)
            break;
        ++pool->liveCount;
        const size_t blockSize = TlsfBlockSize(ptr);
        NoteBlockSize(pool, ptr, blockSize);
        // Blocks are registered as used when they enter the cache, not when they are handed out,
        // so the peak includes cached blocks.
        RegisterAllocation(blockSize, 0);
        bytes += blockSize;
        cache->blocks[bin][taken] = ptr;
        cache->sizes[bin][taken] = static_cast<uint32_t>(blockSize);
    }
    Unlock();
    // Running short after a few blocks is still a success. With none at all, the caller goes on to
    // the uncached path.
    if (taken == 0)
        return false;
    // Set after the loop, because a trim during it must not see the new blocks. The totals are
    // loaded afresh below, since such a trim may have lowered them.
    cache->counts[bin] = static_cast<uint8_t>(taken);
    cache->bytes.store(cache->bytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
    cache->count.store(cache->count.load(std::memory_order_relaxed) + taken, std::memory_order_relaxed);
    return true;
}

// The paths below run on every cached request and free: kept inline in
// their callers, with the rare work (refills, returns, view updates) out of line.
template <class LLAlloc>
__attribute__((always_inline)) inline void* DynamicHeapAllocator<LLAlloc>::AllocateCached(size_t size)
{
    SmallBlockCache* cache = CurrentCache();
    if (cache == nullptr)
        return nullptr;
    size_t rounded;
    // The result needs no check: sizes here are at most 4096, so the rounding cannot overflow.
    RoundToTlsfClass(size, 16, rounded);
    const int bin = CacheBin(rounded);
    if (cache->counts[bin] == 0 && !RefillCache(cache, bin, size, rounded))
        return nullptr;
    // The block put in last goes out first, as it is the likeliest to be in the processor's cache
    // still.
    const int slot = --cache->counts[bin];
    void* ptr = cache->blocks[bin][slot];
    // The block's real size, which can exceed the bin's size. The totals must lose exactly what
    // they gained.
    const size_t blockSize = cache->sizes[bin][slot];
    UnpoisonAllocatorMemory(ptr, blockSize);
    cache->bytes.store(cache->bytes.load(std::memory_order_relaxed) - blockSize, std::memory_order_relaxed);
    cache->count.store(cache->count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    return ptr;
}

template <class LLAlloc>
__attribute__((noinline)) bool DynamicHeapAllocator<LLAlloc>::RefreshPoolView(SmallBlockCache* cache)
{
    Lock();
    if (cache->viewCapacity < m_PoolIndexCount)
    {
        // Sized by the index's capacity, not its current count, so the view grows no more often
        // than the index does.
        const int capacity = m_PoolIndexCapacity;
        void* grown = realloc(cache->view, capacity * sizeof(SmallBlockCache::PoolRange));
        // The old view survives a failed realloc, and the caller frees the block through the
        // locked path.
        if (grown == nullptr)
        {
            Unlock();
            return false;
        }
        cache->view = static_cast<SmallBlockCache::PoolRange*>(grown);
        cache->viewCapacity = capacity;
    }
    for (int i = 0; i < m_PoolIndexCount; ++i)
    {
        const uintptr_t start = reinterpret_cast<uintptr_t>(m_PoolIndex[i]->memory);
        cache->view[i].start = start;
        cache->view[i].end = start + m_PoolIndex[i]->size;
        cache->view[i].sizeMap = m_PoolIndex[i]->sizeMap;
    }
    cache->viewCount = m_PoolIndexCount;
    // Read under the same lock as the copied ranges, so the number and the view belong together.
    cache->viewChanges = m_PoolChanges.load(std::memory_order_relaxed);
    Unlock();
    return true;
}

namespace
{
// Freed addresses are random, so the search runs without branches on the
// comparisons: a mispredicted step costs more than the whole search.
const SmallBlockCache::PoolRange* FindInPoolView(const SmallBlockCache* cache, uintptr_t address)
{
    const SmallBlockCache::PoolRange* view = cache->view;
    int count = cache->viewCount;
    if (count == 0)
        return nullptr;
    // The last range whose start is at or below the address.
    int base = 0;
    while (count > 1)
    {
        const int half = count / 2;
        base = view[base + half].start <= address ? base + half : base;
        count -= half;
    }
    const SmallBlockCache::PoolRange& range = view[base];
    return range.start <= address && address < range.end ? &range : nullptr;
}
} // namespace

// The block goes into the cache of the freeing thread, whichever thread allocated it. False means
// that nothing was changed and the caller must free it under the lock.
template <class LLAlloc>
__attribute__((always_inline)) inline bool DynamicHeapAllocator<LLAlloc>::DeallocateCached(void* ptr)
{
    SmallBlockCache* cache = CurrentCache();
    if (cache == nullptr)
        return false;
    // A live block keeps its pool, so a current view answers exactly; a
    // stale one is refreshed first. Blocks outside the pools take the lock.
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if (cache->viewChanges != m_PoolChanges.load(std::memory_order_acquire) && !RefreshPoolView(cache))
        return false;
    const SmallBlockCache::PoolRange* range = FindInPoolView(cache, address);
    if (range == nullptr)
        return false;
    // The size map spares the read of the block's header, which is rarely
    // in cache when a block is freed.
    size_t blockSize = range->sizeMap != nullptr
                           ? size_t(range->sizeMap[(address - range->start) >> kSizeMapShift]) << 4
                           : 0;
    // Zero means that the pool has no size map or that the block has 4096 bytes or more. The
    // header tells these apart: exactly 4096 may be cached, anything larger may not.
    if (blockSize == 0)
    {
        blockSize = TlsfBlockSize(ptr);
        if (blockSize > kMaxCachedBlock)
            return false;
    }
    // The block's size rounds down to its class here while requests round up. A block of 1104
    // bytes goes to the 1088 bin, and a request for 1100 looks in the 1120 bin, so it cannot get a
    // block that is too small.
    const int bin = CacheBin(blockSize);
    const int capacity = CacheBinCapacity(bin);
    // Emptying to half rather than by one block spares a thread that keeps freeing from taking the
    // lock each time: a full bin of 32 drops to 16.
    if (cache->counts[bin] >= capacity)
        ReturnCachedBlocks(cache, bin, capacity / 2);
    PoisonAllocatorMemory(ptr, blockSize);
    cache->sizes[bin][cache->counts[bin]] = static_cast<uint32_t>(blockSize);
    cache->blocks[bin][cache->counts[bin]++] = ptr;
    cache->bytes.store(cache->bytes.load(std::memory_order_relaxed) + blockSize, std::memory_order_relaxed);
    cache->count.store(cache->count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return true;
}

template <class LLAlloc>
__attribute__((noinline)) void DynamicHeapAllocator<LLAlloc>::ReturnCachedBlocks(SmallBlockCache* cache,
                                                                                 int bin, int keep)
{
    // Gives back the blocks above the first `keep` slots. It may run with the heap lock already
    // held, by DrainCache or TrimBeforeGrowth, so the mutex must allow the same thread to lock it
    // again.
    size_t bytes = 0;
    int returned = 0;
    // The blocks' headers are rarely in cache: ask for all of them at once.
    for (int slot = keep; slot < cache->counts[bin]; ++slot)
        TlsfPrefetchFree(cache->blocks[bin][slot], cache->sizes[bin][slot]);
    Lock();
    for (int slot = keep; slot < cache->counts[bin]; ++slot)
        TlsfPrefetchFreeNeighbours(cache->blocks[bin][slot]);
    while (cache->counts[bin] > keep)
    {
        const int slot = --cache->counts[bin];
        void* ptr = cache->blocks[bin][slot];
        // Cannot be null: a cached block counts as live, so its pool still exists.
        HeapPool* pool = FindPool(ptr);
        const size_t blockSize = cache->sizes[bin][slot];
        bytes += blockSize;
        ++returned;
        RegisterDeallocation(blockSize, 0);
        --pool->liveCount;
        TlsfFree(pool->tlsf, ptr);
        // The block may have been the last one, and `pool` is not valid after this.
        if (pool->liveCount == 0)
            ReleasePool(pool);
    }
    Unlock();
    cache->bytes.store(cache->bytes.load(std::memory_order_relaxed) - bytes, std::memory_order_relaxed);
    cache->count.store(cache->count.load(std::memory_order_relaxed) - returned, std::memory_order_relaxed);
}

// Under the lock, when the pools have no room for a request. The calling
// thread's cache of this heap goes back to the pools: once per pool created,
// and again before that only when the cache holds a quarter pool or more, so
// a heap that stays full does not keep emptying the cache for a few blocks.
// Blocks a refill in progress has taken are not counted in the bin yet and
// stay where they are. True when blocks were returned.
template <class LLAlloc> __attribute__((noinline)) bool DynamicHeapAllocator<LLAlloc>::TrimBeforeGrowth()
{
    // Looks at the cache this thread used last. If that belongs to another heap, nothing is
    // trimmed and the heap may grow.
    if (t_CacheSerial != m_Serial)
        return false;
    SmallBlockCache* cache = t_Cache;
    if (cache == nullptr || cache->count.load(std::memory_order_relaxed) == 0)
        return false;
    // With pools of 1 MiB, a second trim before the next new pool needs at least 256 KiB in the
    // cache.
    if (m_TrimmedAtGrowth == m_PoolGrowths && cache->bytes.load(std::memory_order_relaxed) < m_PoolSize / 4)
        return false;
    m_TrimmedAtGrowth = m_PoolGrowths;
    for (int bin = 0; bin < SmallBlockCache::kBins; ++bin)
        if (cache->counts[bin] != 0)
            ReturnCachedBlocks(cache, bin, 0);
    return true;
}

// Called when the owning thread ends, with the registry mutex held, so the heap cannot be
// destroyed meanwhile. The cache is unlinked from the heap's list here and freed by the caller.
template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::DrainCache(SmallBlockCache* cache)
{
    Lock(true);
    for (int bin = 0; bin < SmallBlockCache::kBins; ++bin)
        if (cache->counts[bin] != 0)
            ReturnCachedBlocks(cache, bin, 0);
    if (cache->prevInHeap)
        cache->prevInHeap->nextInHeap = cache->nextInHeap;
    else
        m_Caches = cache->nextInHeap;
    if (cache->nextInHeap)
        cache->nextInHeap->prevInHeap = cache->prevInHeap;
    cache->prevInHeap = cache->nextInHeap = nullptr;
    cache->owner = nullptr;
    Unlock(true);
}

template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::FlushThreadCache()
{
    if (m_Serial == 0 || t_CachesGone)
        return;
    // Goes through the thread's whole list, because the cache used last may belong to another
    // heap. The emptied cache stays attached and refills on the next request.
    for (SmallBlockCache* cache = t_Caches.head; cache != nullptr; cache = cache->nextInThread)
    {
        if (cache->serial != m_Serial)
            continue;
        for (int bin = 0; bin < SmallBlockCache::kBins; ++bin)
            if (cache->counts[bin] != 0)
                ReturnCachedBlocks(cache, bin, 0);
    }
}

template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::GetCachedTotals(size_t& bytes, int& count) const
{
    bytes = 0;
    count = 0;
    // The lock keeps the list of caches stable, but their threads update the totals without it, so
    // the sums are a snapshot that may be slightly behind.
    Lock();
    for (SmallBlockCache* cache = m_Caches; cache != nullptr; cache = cache->nextInHeap)
    {
        bytes += cache->bytes.load(std::memory_order_relaxed);
        count += cache->count.load(std::memory_order_relaxed);
    }
    Unlock();
}

template <class LLAlloc> size_t DynamicHeapAllocator<LLAlloc>::GetUsedBytes() const
{
    if (m_Serial == 0)
        return m_UsedBytes;
    size_t bytes;
    int count;
    Lock();
    GetCachedTotals(bytes, count);
    // The base counter includes cached blocks. After a refill of 16 blocks of 64 bytes and one
    // handed out, it holds 1024, the cache 960, and 64 are reported.
    const size_t used = m_UsedBytes - bytes;
    Unlock();
    return used;
}

template <class LLAlloc> int DynamicHeapAllocator<LLAlloc>::GetAllocationCount() const
{
    if (m_Serial == 0)
        return m_AllocationCount;
    size_t bytes;
    int count;
    Lock();
    GetCachedTotals(bytes, count);
    const int allocations = m_AllocationCount - count;
    Unlock();
    return allocations;
}

// The member definitions live in this source file, so another low-level allocator needs its own
// instantiation line here to link.
template class DynamicHeapAllocator<LowLevelAllocator>;
