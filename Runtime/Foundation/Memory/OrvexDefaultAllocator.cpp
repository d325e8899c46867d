#include "Runtime/Foundation/Memory/OrvexDefaultAllocator.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/AllocationHeader.h"
#include "Runtime/Foundation/Memory/AllocatorPoisoning.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

namespace
{
constexpr size_t kMaxCachedBlock = 4096;
// Classes of 16 bytes up to 1024, then of 128 bytes.
constexpr size_t kFineClassLimit = 1024;
constexpr int kFineClasses = 64;
constexpr int kCacheBins = kFineClasses + 1 + static_cast<int>((kMaxCachedBlock - kFineClassLimit) / 128);
constexpr int kMaxBinCapacity = 32;
constexpr int kLeafMemo = 256;
// A cached block's header word carries this bit above its size: the block
// stays in the table, but Contains and a second free see it as free.
constexpr uint64_t kCachedFlag = uint64_t(1) << 63;

inline size_t CachedBlockSize(const void* ptr)
{
    return static_cast<size_t>((AllocationHeader::Word(ptr) & ~kCachedFlag) >> 1);
}

inline void WriteHeaderWord(void* ptr, uint64_t word)
{
    memcpy(static_cast<char*>(ptr) - AllocationHeader::kHeaderSize, &word, sizeof(word));
}

inline int CacheBin(size_t size)
{
    return size <= kFineClassLimit ? static_cast<int>((size + 15) >> 4)
                                   : kFineClasses + static_cast<int>((size - kFineClassLimit + 127) >> 7);
}

constexpr size_t CacheBinSize(int bin)
{
    return bin <= kFineClasses ? static_cast<size_t>(bin) << 4
                               : kFineClassLimit + (static_cast<size_t>(bin - kFineClasses) << 7);
}

// Blocks a class keeps: about 8 KiB, at least four, at most 32.
struct CacheBinCapacities
{
    uint8_t values[kCacheBins] = {};
    constexpr CacheBinCapacities()
    {
        for (int bin = 1; bin < kCacheBins; ++bin)
        {
            const size_t byBytes = 8192 / CacheBinSize(bin);
            values[bin] = static_cast<uint8_t>(byBytes > kMaxBinCapacity ? kMaxBinCapacity
                                               : byBytes < 4             ? 4
                                                                         : byBytes);
        }
    }
};
constexpr CacheBinCapacities kCacheBinCapacities;
} // namespace

// One thread's cache of free blocks of one allocator. The owning thread alone
// touches the bins and writes the totals; others read the totals.
struct DefaultBlockCache
{
    // The allocator, or null once it is gone (under the registry mutex).
    void* owner;
    void (*drain)(void* owner, DefaultBlockCache* cache);
    uint64_t serial;
    DefaultBlockCache* prevInAllocator;
    DefaultBlockCache* nextInAllocator;
    DefaultBlockCache* nextInThread;
    // Requested sizes of the cached blocks, and their count.
    std::atomic<size_t> cachedBytes;
    std::atomic<int> cachedCount;
    // Size changes of blocks handed out again under a new size, not yet in
    // the allocator's used and reserved bytes.
    std::atomic<int64_t> drift;
    uint8_t counts[kCacheBins];
    void* blocks[kCacheBins][kMaxBinCapacity];
    // The table's leaves this thread looked up last, by span (key: span + 1),
    // so that most frees find their block's bit in two steps.
    uintptr_t leafSpans[kLeafMemo];
    const void* leaves[kLeafMemo];
};

namespace
{
std::atomic<uint64_t> s_NextAllocatorSerial{1};
pthread_mutex_t s_CacheRegistry = PTHREAD_MUTEX_INITIALIZER;

// The calling thread's caches; the last one used is looked up first.
thread_local uint64_t t_CacheSerial = 0;
thread_local DefaultBlockCache* t_Cache = nullptr;
thread_local bool t_CachesGone = false;

template <class T> inline void AddRelaxed(std::atomic<T>& value, T change)
{
    value.store(value.load(std::memory_order_relaxed) + change, std::memory_order_relaxed);
}

struct DefaultCacheList
{
    DefaultBlockCache* head = nullptr;

    ~DefaultCacheList()
    {
        t_CachesGone = true;
        t_CacheSerial = 0;
        t_Cache = nullptr;
        pthread_mutex_lock(&s_CacheRegistry);
        while (head != nullptr)
        {
            DefaultBlockCache* cache = head;
            head = cache->nextInThread;
            if (cache->owner != nullptr)
                cache->drain(cache->owner, cache);
            free(cache);
        }
        pthread_mutex_unlock(&s_CacheRegistry);
    }

    // Frees the caches whose allocator is gone. Under the registry mutex.
    void Prune()
    {
        DefaultBlockCache** link = &head;
        while (*link != nullptr)
        {
            DefaultBlockCache* cache = *link;
            if (cache->owner == nullptr)
            {
                *link = cache->nextInThread;
                if (t_Cache == cache)
                {
                    t_Cache = nullptr;
                    t_CacheSerial = 0;
                }
                free(cache);
            }
            else
                link = &cache->nextInThread;
        }
    }
};
thread_local DefaultCacheList t_Caches;
} // namespace

template <class LLAlloc>
OrvexDefaultAllocator<LLAlloc>::OrvexDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

template <class LLAlloc> OrvexDefaultAllocator<LLAlloc>::~OrvexDefaultAllocator()
{
    if (m_Serial == 0)
        return;
    // Cached blocks are free: they go back to the system; the threads free
    // their emptied caches. Nobody uses the allocator any more.
    pthread_mutex_lock(&s_CacheRegistry);
    m_Mutex.Lock();
    for (DefaultBlockCache* cache = m_Caches; cache != nullptr; cache = cache->nextInAllocator)
    {
        for (int bin = 1; bin < kCacheBins; ++bin)
            for (int slot = 0; slot < cache->counts[bin]; ++slot)
            {
                void* ptr = cache->blocks[bin][slot];
                const size_t size = CachedBlockSize(ptr);
                UnpoisonAllocatorMemory(ptr, size);
                LLAlloc::Free(AllocationHeader::Raw(ptr), AllocationHeader::RawSize(BlockBytes(size), 16));
            }
        cache->owner = nullptr;
    }
    m_Caches = nullptr;
    m_Mutex.Unlock();
    pthread_mutex_unlock(&s_CacheRegistry);
}

template <class LLAlloc> size_t OrvexDefaultAllocator<LLAlloc>::BlockBytes(size_t size) const
{
    // With caches, a block has room for every request of its class.
    if (m_Serial != 0 && size - 1 < kMaxCachedBlock)
        return CacheBinSize(CacheBin(size));
    return size;
}

template <class LLAlloc> bool OrvexDefaultAllocator<LLAlloc>::RegisterBlock(void* user, size_t size)
{
    ScopedMutexLock lock(m_Mutex);
    if (!m_Table.Insert(user, m_OverheadBytes))
        return false;
    RegisterAllocation(size, kBlockOverhead);
    m_ReservedBytes += size + kBlockOverhead;
    return true;
}

template <class LLAlloc> void OrvexDefaultAllocator<LLAlloc>::UnregisterBlockLocked(void* user, size_t size)
{
    RegisterDeallocation(size, kBlockOverhead);
    m_ReservedBytes -= size + kBlockOverhead;
    m_Table.Remove(user, m_OverheadBytes);
}

template <class LLAlloc> void OrvexDefaultAllocator<LLAlloc>::UnregisterBlock(void* user, size_t size)
{
    ScopedMutexLock lock(m_Mutex);
    UnregisterBlockLocked(user, size);
}

template <class LLAlloc> void* OrvexDefaultAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    if (m_Serial != 0 && alignment <= 16 && size - 1 < kMaxCachedBlock)
    {
        if (void* ptr = AllocateCached(size))
            return ptr;
    }
    const size_t rawSize = AllocationHeader::RawSize(BlockBytes(size), alignment);
    void* raw = LLAlloc::Malloc(rawSize);
    if (raw == nullptr)
        return nullptr;
    void* user = AllocationHeader::Write(raw, size, alignment);
    if (!RegisterBlock(user, size))
    {
        // A block the table cannot hold could never be found again: refuse it.
        if (!AddressRegionTable::IsCovered(user))
            ErrorString("Using memoryadresses from more that 16GB of memory");
        LLAlloc::Free(raw, rawSize);
        return nullptr;
    }
    return user;
}

template <class LLAlloc>
void* OrvexDefaultAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, int alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    const size_t oldSize = AllocationHeader::Size(ptr);
    const size_t oldPadding = AllocationHeader::Padding(ptr);
    void* oldRaw = AllocationHeader::Raw(ptr);
    UnregisterBlock(ptr, oldSize);

    // Room for the content at its old offset too, in case the old padding was
    // wider than any padding the new alignment needs.
    const size_t maxPadding = static_cast<size_t>(alignment) - 1 > oldPadding ? alignment - 1 : oldPadding;
    void* raw = LLAlloc::Realloc(oldRaw, BlockBytes(size) + maxPadding + AllocationHeader::kHeaderSize);
    if (raw == nullptr)
    {
        RegisterBlock(ptr, oldSize);
        return nullptr;
    }
    const size_t padding = AllocationHeader::PaddingFor(raw, alignment);
    char* user = static_cast<char*>(raw) + padding + AllocationHeader::kHeaderSize;
    if (padding != oldPadding)
    {
        char* oldUser = static_cast<char*>(raw) + oldPadding + AllocationHeader::kHeaderSize;
        memmove(user, oldUser, size < oldSize ? size : oldSize);
    }
    AllocationHeader::Write(raw, size, alignment);
    if (!RegisterBlock(user, size))
    {
        LLAlloc::Free(raw, AllocationHeader::RawSize(size, alignment));
        return nullptr;
    }
    return user;
}

template <class LLAlloc> void OrvexDefaultAllocator<LLAlloc>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    if (m_Serial != 0 && DeallocateCached(ptr))
        return;
    const size_t size = AllocationHeader::Size(ptr);
    UnregisterBlock(ptr, size);
    LLAlloc::Free(AllocationHeader::Raw(ptr), AllocationHeader::RawSize(BlockBytes(size), 16));
}

// The ownership test and the unregistering under one lock: the memory
// manager frees every block of a label through here.
template <class LLAlloc> bool OrvexDefaultAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return true;
    if (m_Serial != 0 && DeallocateCached(ptr))
        return true;
    size_t size = 0;
    {
        ScopedMutexLock lock(m_Mutex);
        if (!OwnsLiveBlock(ptr))
            return false;
        size = AllocationHeader::Size(ptr);
        UnregisterBlockLocked(ptr, size);
    }
    LLAlloc::Free(AllocationHeader::Raw(ptr), AllocationHeader::RawSize(BlockBytes(size), 16));
    return true;
}

// A block of the table that is not in a thread cache. The header of a block
// in the table is the allocator's own memory and can be read.
template <class LLAlloc> bool OrvexDefaultAllocator<LLAlloc>::OwnsLiveBlock(const void* ptr) const
{
    return m_Table.Contains(ptr) && (m_Serial == 0 || (AllocationHeader::Word(ptr) & kCachedFlag) == 0);
}

template <class LLAlloc> bool OrvexDefaultAllocator<LLAlloc>::Contains(const void* ptr)
{
    ScopedMutexLock lock(m_Mutex);
    return OwnsLiveBlock(ptr);
}

template <class LLAlloc> size_t OrvexDefaultAllocator<LLAlloc>::GetPtrSize(const void* ptr) const
{
    return AllocationHeader::Size(ptr);
}

template <class LLAlloc> void OrvexDefaultAllocator<LLAlloc>::EnableThreadCaches()
{
    if (m_Serial != 0)
        return;
    // The free path looks blocks up without the lock.
    m_Table.KeepNodes();
    m_Serial = s_NextAllocatorSerial.fetch_add(1, std::memory_order_relaxed);
}

template <class LLAlloc> inline DefaultBlockCache* OrvexDefaultAllocator<LLAlloc>::CurrentCache()
{
    if (t_CacheSerial == m_Serial)
        return t_Cache;
    return AttachCache();
}

template <class LLAlloc>
__attribute__((noinline)) DefaultBlockCache* OrvexDefaultAllocator<LLAlloc>::AttachCache()
{
    if (t_CachesGone)
        return nullptr;
    for (DefaultBlockCache* cache = t_Caches.head; cache != nullptr; cache = cache->nextInThread)
    {
        if (cache->serial == m_Serial)
        {
            t_Cache = cache;
            t_CacheSerial = m_Serial;
            return cache;
        }
    }
    DefaultBlockCache* cache = static_cast<DefaultBlockCache*>(calloc(1, sizeof(DefaultBlockCache)));
    if (cache == nullptr)
        return nullptr;
    cache->owner = this;
    cache->drain = [](void* owner, DefaultBlockCache* drained)
    { static_cast<OrvexDefaultAllocator*>(owner)->DrainCache(drained); };
    cache->serial = m_Serial;
    pthread_mutex_lock(&s_CacheRegistry);
    t_Caches.Prune();
    cache->nextInThread = t_Caches.head;
    t_Caches.head = cache;
    m_Mutex.Lock();
    cache->nextInAllocator = m_Caches;
    if (m_Caches != nullptr)
        m_Caches->prevInAllocator = cache;
    m_Caches = cache;
    m_Mutex.Unlock();
    pthread_mutex_unlock(&s_CacheRegistry);
    t_Cache = cache;
    t_CacheSerial = m_Serial;
    return cache;
}

template <class LLAlloc>
__attribute__((always_inline)) inline void* OrvexDefaultAllocator<LLAlloc>::AllocateCached(size_t size)
{
    DefaultBlockCache* cache = CurrentCache();
    if (cache == nullptr)
        return nullptr;
    const int bin = CacheBin(size);
    if (cache->counts[bin] == 0)
        return nullptr;
    void* ptr = cache->blocks[bin][--cache->counts[bin]];
    // The block keeps its place and padding; only its size changes.
    const uint64_t word = AllocationHeader::Word(ptr) & ~kCachedFlag;
    WriteHeaderWord(ptr, (static_cast<uint64_t>(size) << 1) | (word & 1u));
    const size_t oldSize = static_cast<size_t>(word >> 1);
    AddRelaxed(cache->drift, static_cast<int64_t>(size) - static_cast<int64_t>(oldSize));
    AddRelaxed(cache->cachedBytes, size_t(0) - oldSize);
    AddRelaxed(cache->cachedCount, -1);
    UnpoisonAllocatorMemory(ptr, size);
    return ptr;
}

template <class LLAlloc>
__attribute__((always_inline)) inline bool OrvexDefaultAllocator<LLAlloc>::DeallocateCached(void* ptr)
{
    DefaultBlockCache* cache = CurrentCache();
    if (cache == nullptr)
        return false;
    // The header is read once the table has the block, and is rarely in
    // cache: ask for it now, so that both wait together (a prefetch of a
    // foreign address is harmless).
    __builtin_prefetch(static_cast<char*>(ptr) - AllocationHeader::kHeaderSize, 1);
    const uintptr_t span = (reinterpret_cast<uintptr_t>(ptr) >> AddressRegionTable::kLeafSpanShift) + 1;
    const int memo = static_cast<int>(span & (kLeafMemo - 1));
    const void* leaf = cache->leaves[memo];
    if (cache->leafSpans[memo] != span)
    {
        leaf = m_Table.FindLeaf(ptr);
        if (leaf == nullptr)
            return false;
        cache->leafSpans[memo] = span;
        cache->leaves[memo] = leaf;
    }
    if (!AddressRegionTable::LeafContains(leaf, ptr))
        return false;
    // A block cached already (freed twice) is left to the full path, which refuses it.
    const uint64_t word = AllocationHeader::Word(ptr);
    const size_t size = static_cast<size_t>(word >> 1);
    if (size - 1 >= kMaxCachedBlock)
        return false;
    const int bin = CacheBin(size);
    const int capacity = kCacheBinCapacities.values[bin];
    if (cache->counts[bin] >= capacity)
        ReturnCachedBlocks(cache, bin, capacity / 2);
    WriteHeaderWord(ptr, word | kCachedFlag);
    PoisonAllocatorMemory(ptr, size);
    cache->blocks[bin][cache->counts[bin]++] = ptr;
    AddRelaxed(cache->cachedBytes, size);
    AddRelaxed(cache->cachedCount, 1);
    return true;
}

// Hands the blocks of a bin above `keep` back to the system, the table and
// the statistics under one lock and the system frees after it.
template <class LLAlloc>
__attribute__((noinline)) void OrvexDefaultAllocator<LLAlloc>::ReturnCachedBlocks(DefaultBlockCache* cache,
                                                                                  int bin, int keep)
{
    void* raws[kMaxBinCapacity];
    size_t rawSizes[kMaxBinCapacity];
    int returned = 0;
    size_t bytes = 0;
    m_Mutex.Lock();
    const int64_t drift = cache->drift.load(std::memory_order_relaxed);
    m_UsedBytes += static_cast<size_t>(drift);
    m_ReservedBytes += static_cast<size_t>(drift);
    cache->drift.store(0, std::memory_order_relaxed);
    while (cache->counts[bin] > keep)
    {
        void* ptr = cache->blocks[bin][--cache->counts[bin]];
        const size_t size = CachedBlockSize(ptr);
        UnregisterBlockLocked(ptr, size);
        bytes += size;
        raws[returned] = AllocationHeader::Raw(ptr);
        rawSizes[returned++] = AllocationHeader::RawSize(BlockBytes(size), 16);
        UnpoisonAllocatorMemory(ptr, size);
    }
    m_Mutex.Unlock();
    AddRelaxed(cache->cachedBytes, size_t(0) - bytes);
    AddRelaxed(cache->cachedCount, -returned);
    for (int i = 0; i < returned; ++i)
        LLAlloc::Free(raws[i], rawSizes[i]);
}

template <class LLAlloc> void OrvexDefaultAllocator<LLAlloc>::DrainCache(DefaultBlockCache* cache)
{
    for (int bin = 1; bin < kCacheBins; ++bin)
        if (cache->counts[bin] != 0)
            ReturnCachedBlocks(cache, bin, 0);
    m_Mutex.Lock();
    // What the cache changed stays in the allocator's own figures.
    const int64_t drift = cache->drift.load(std::memory_order_relaxed);
    m_UsedBytes += static_cast<size_t>(drift);
    m_ReservedBytes += static_cast<size_t>(drift);
    cache->drift.store(0, std::memory_order_relaxed);
    if (cache->prevInAllocator)
        cache->prevInAllocator->nextInAllocator = cache->nextInAllocator;
    else
        m_Caches = cache->nextInAllocator;
    if (cache->nextInAllocator)
        cache->nextInAllocator->prevInAllocator = cache->prevInAllocator;
    cache->prevInAllocator = cache->nextInAllocator = nullptr;
    cache->owner = nullptr;
    m_Mutex.Unlock();
}

template <class LLAlloc> void OrvexDefaultAllocator<LLAlloc>::FlushThreadCache()
{
    if (m_Serial == 0 || t_CachesGone)
        return;
    for (DefaultBlockCache* cache = t_Caches.head; cache != nullptr; cache = cache->nextInThread)
    {
        if (cache->serial != m_Serial || cache->owner == nullptr)
            continue;
        for (int bin = 1; bin < kCacheBins; ++bin)
            if (cache->counts[bin] != 0)
                ReturnCachedBlocks(cache, bin, 0);
    }
}

template <class LLAlloc>
void OrvexDefaultAllocator<LLAlloc>::SumCaches(int64_t& usedChange, int64_t& reservedChange,
                                               int& cachedCount) const
{
    usedChange = reservedChange = 0;
    cachedCount = 0;
    for (DefaultBlockCache* cache = m_Caches; cache != nullptr; cache = cache->nextInAllocator)
    {
        const int64_t drift = cache->drift.load(std::memory_order_relaxed);
        usedChange += drift - static_cast<int64_t>(cache->cachedBytes.load(std::memory_order_relaxed));
        reservedChange += drift;
        cachedCount += cache->cachedCount.load(std::memory_order_relaxed);
    }
}

template <class LLAlloc> size_t OrvexDefaultAllocator<LLAlloc>::GetUsedBytes() const
{
    if (m_Serial == 0)
        return m_UsedBytes;
    ScopedMutexLock lock(m_Mutex);
    int64_t used, reserved;
    int count;
    SumCaches(used, reserved, count);
    return m_UsedBytes + static_cast<size_t>(used);
}

template <class LLAlloc> size_t OrvexDefaultAllocator<LLAlloc>::GetReservedBytes() const
{
    if (m_Serial == 0)
        return m_ReservedBytes;
    ScopedMutexLock lock(m_Mutex);
    int64_t used, reserved;
    int count;
    SumCaches(used, reserved, count);
    return m_ReservedBytes + static_cast<size_t>(reserved);
}

template <class LLAlloc> int OrvexDefaultAllocator<LLAlloc>::GetAllocationCount() const
{
    if (m_Serial == 0)
        return m_AllocationCount;
    ScopedMutexLock lock(m_Mutex);
    int64_t used, reserved;
    int count;
    SumCaches(used, reserved, count);
    return m_AllocationCount - count;
}

template class OrvexDefaultAllocator<LowLevelAllocator>;
