#include "Runtime/Foundation/Memory/OrvexDefaultAllocator.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/AllocationHeader.h"
#include "Runtime/Foundation/Memory/AllocatorPoisoning.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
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

constexpr size_t kSpanBytes = OrvexDefaultAllocator<LowLevelAllocator>::kSmallSpanBytes;
constexpr uintptr_t kSpanMask = ~static_cast<uintptr_t>(kSpanBytes - 1);
static_assert(OrvexDefaultAllocator<LowLevelAllocator>::kSmallBlockLimit == kFineClassLimit,
              "the front's classes are the fine cache classes");
// A front block's size entry carries this bit while the block is in a thread cache.
constexpr uint16_t kSizeCachedBit = 0x8000;
} // namespace

// A span of the small-block front, at the start of its kSpanBytes: the
// class, then the requested size of each block (0: in the span's free stack;
// with kSizeCachedBit: in a thread cache, under its last size), the span's
// free stack of block indices, and the blocks. The first fields never change
// after the span is made; the rest change under the allocator's mutex.
struct SmallBlockSpan
{
    uint32_t blockSize;
    uint32_t firstOffset;
    // ceil(2^32 / blockSize): a block's index from its offset without a division.
    uint32_t indexMagic;
    uint16_t capacity;
    uint16_t freeCount;
    int bin;
    bool listed;
    SmallBlockSpan* prevWithFree;
    SmallBlockSpan* nextWithFree;
    SmallBlockSpan* prevAll;
    SmallBlockSpan* nextAll;

    uint16_t* Sizes() { return reinterpret_cast<uint16_t*>(this + 1); }
    uint16_t* FreeStack() { return Sizes() + capacity; }
    char* Block(int index) { return reinterpret_cast<char*>(this) + firstOffset + size_t(index) * blockSize; }
    // The index of the block that starts at ptr (in the span), or -1.
    int IndexOf(const void* ptr) const
    {
        const uint32_t offset =
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ptr) - reinterpret_cast<uintptr_t>(this)) -
            firstOffset;
        const uint32_t index = static_cast<uint32_t>((static_cast<uint64_t>(offset) * indexMagic) >> 32);
        if (index >= capacity || index * blockSize != offset)
            return -1;
        return static_cast<int>(index);
    }
    uint16_t LoadSize(int index) { return __atomic_load_n(&Sizes()[index], __ATOMIC_RELAXED); }
    void StoreSize(int index, uint16_t value) { __atomic_store_n(&Sizes()[index], value, __ATOMIC_RELAXED); }
};

// The front's spans by class, and one bit per span of the address space: a
// radix of bits 40-47 and 32-39 over bitmaps of bits 16-31. Nodes are made
// under the allocator's mutex, published whole and kept until the front
// goes, so a lookup runs without the lock.
struct SmallBlockFront
{
    struct Leaf
    {
        uint64_t words[1024];
    };
    struct Mid
    {
        Leaf* leaves[256];
    };
    Mid* root[256];
    SmallBlockSpan* withFree[kFineClasses + 1];
    SmallBlockSpan* all;
};

namespace
{
inline SmallBlockSpan* FindSmallSpan(const SmallBlockFront* front, const void* ptr)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if ((address >> 48) != 0)
        return nullptr;
    const SmallBlockFront::Mid* mid = __atomic_load_n(&front->root[(address >> 40) & 255], __ATOMIC_ACQUIRE);
    if (mid == nullptr)
        return nullptr;
    const SmallBlockFront::Leaf* leaf =
        __atomic_load_n(&mid->leaves[(address >> 32) & 255], __ATOMIC_ACQUIRE);
    if (leaf == nullptr)
        return nullptr;
    const uint64_t word = __atomic_load_n(&leaf->words[(address >> 22) & 1023], __ATOMIC_ACQUIRE);
    if (((word >> ((address >> 16) & 63)) & 1) == 0)
        return nullptr;
    return reinterpret_cast<SmallBlockSpan*>(address & kSpanMask);
}

// Sets the span's bit, making the nodes on the way (their bytes go to
// `overhead`). Under the allocator's mutex.
bool MarkSmallSpan(SmallBlockFront* front, const SmallBlockSpan* span, size_t& overhead)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(span);
    if ((address >> 48) != 0)
        return false;
    SmallBlockFront::Mid*& mid = front->root[(address >> 40) & 255];
    if (mid == nullptr)
    {
        auto* made = static_cast<SmallBlockFront::Mid*>(calloc(1, sizeof(SmallBlockFront::Mid)));
        if (made == nullptr)
            return false;
        overhead += sizeof(SmallBlockFront::Mid);
        __atomic_store_n(&mid, made, __ATOMIC_RELEASE);
    }
    SmallBlockFront::Leaf*& leaf = mid->leaves[(address >> 32) & 255];
    if (leaf == nullptr)
    {
        auto* made = static_cast<SmallBlockFront::Leaf*>(calloc(1, sizeof(SmallBlockFront::Leaf)));
        if (made == nullptr)
            return false;
        overhead += sizeof(SmallBlockFront::Leaf);
        __atomic_store_n(&leaf, made, __ATOMIC_RELEASE);
    }
    __atomic_fetch_or(&leaf->words[(address >> 22) & 1023], uint64_t(1) << ((address >> 16) & 63),
                      __ATOMIC_RELEASE);
    return true;
}

void UnmarkSmallSpan(SmallBlockFront* front, const SmallBlockSpan* span)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(span);
    SmallBlockFront::Leaf* leaf = front->root[(address >> 40) & 255]->leaves[(address >> 32) & 255];
    __atomic_fetch_and(&leaf->words[(address >> 22) & 1023], ~(uint64_t(1) << ((address >> 16) & 63)),
                       __ATOMIC_RELEASE);
}

void FreeSmallFront(SmallBlockFront* front)
{
    for (SmallBlockFront::Mid* mid : front->root)
    {
        if (mid == nullptr)
            continue;
        for (SmallBlockFront::Leaf* leaf : mid->leaves)
            free(leaf);
        free(mid);
    }
    free(front);
}

// kSpanBytes aligned to their size, or null. A span is a block of the
// system heap, so that a leak checker sees the pointers its blocks hold.
void* NewSpanMemory()
{
    return aligned_alloc(kSpanBytes, kSpanBytes);
}

// Cuts fresh span memory into the blocks of a class, all in its free stack.
SmallBlockSpan* MakeSmallSpan(void* memory, int bin)
{
    auto* span = new (memory) SmallBlockSpan{};
    const uint32_t blockSize = static_cast<uint32_t>(CacheBinSize(bin));
    uint32_t capacity = static_cast<uint32_t>((kSpanBytes - sizeof(SmallBlockSpan)) / (blockSize + 4));
    auto firstOffset = [&]
    { return (static_cast<uint32_t>(sizeof(SmallBlockSpan)) + 4 * capacity + 15) & ~15u; };
    while (firstOffset() + capacity * blockSize > kSpanBytes)
        --capacity;
    span->blockSize = blockSize;
    span->firstOffset = firstOffset();
    span->indexMagic = static_cast<uint32_t>(((uint64_t(1) << 32) + blockSize - 1) / blockSize);
    span->capacity = static_cast<uint16_t>(capacity);
    span->freeCount = static_cast<uint16_t>(capacity);
    span->bin = bin;
    memset(span->Sizes(), 0, sizeof(uint16_t) * capacity);
    // The lowest block is taken first.
    uint16_t* stack = span->FreeStack();
    for (uint32_t i = 0; i < capacity; ++i)
        stack[i] = static_cast<uint16_t>(capacity - 1 - i);
    PoisonAllocatorMemory(span->Block(0), size_t(capacity) * blockSize);
    return span;
}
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
    // The same for blocks of the small-block front, whose reserved bytes are their spans'.
    std::atomic<int64_t> usedDrift;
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
                if (m_Front != nullptr && bin <= kFineClasses)
                {
                    ReturnSmallBlockLocked(
                        reinterpret_cast<SmallBlockSpan*>(reinterpret_cast<uintptr_t>(ptr) & kSpanMask), ptr);
                    continue;
                }
                const size_t size = CachedBlockSize(ptr);
                UnpoisonAllocatorMemory(ptr, size);
                LLAlloc::Free(AllocationHeader::Raw(ptr), AllocationHeader::RawSize(BlockBytes(size), 16));
            }
        cache->owner = nullptr;
    }
    m_Caches = nullptr;
    // Spans that still hold live blocks stay mapped, as live blocks with a
    // header stay allocated: only the front's own records go.
    if (m_Front != nullptr)
        FreeSmallFront(m_Front);
    m_Front = nullptr;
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
    if (m_Front != nullptr && alignment <= 16 && size - 1 < kSmallBlockLimit)
        return AllocateSmall(size);
    return AllocateWithHeader(size, alignment);
}

template <class LLAlloc>
__attribute__((noinline)) void* OrvexDefaultAllocator<LLAlloc>::AllocateWithHeader(size_t size, int alignment)
{
    // The front's classes hold only its own blocks.
    if (m_Serial != 0 && alignment <= 16 && size - 1 < kMaxCachedBlock &&
        (m_Front == nullptr || size > kSmallBlockLimit))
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
    if (m_Front != nullptr)
    {
        if (SmallBlockSpan* span = FindSmallSpan(m_Front, ptr))
        {
            const int index = span->IndexOf(ptr);
            const uint16_t oldSize = index < 0 ? 0 : span->LoadSize(index);
            if (oldSize == 0 || (oldSize & kSizeCachedBit) != 0)
            {
                ErrorString("Reallocating a block that is not allocated");
                return nullptr;
            }
            return ReallocateSmall(ptr, oldSize, size, alignment);
        }
    }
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
    if (m_Front != nullptr && FreeSmall(ptr) != SmallFree::kNotSmall)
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
    if (m_Front != nullptr)
    {
        const SmallFree freed = FreeSmall(ptr);
        if (freed != SmallFree::kNotSmall)
            return freed == SmallFree::kFreed;
    }
    return TryDeallocateWithHeader(ptr);
}

template <class LLAlloc>
__attribute__((noinline)) bool OrvexDefaultAllocator<LLAlloc>::TryDeallocateWithHeader(void* ptr)
{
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
    if (m_Front != nullptr)
    {
        if (SmallBlockSpan* span = FindSmallSpan(m_Front, ptr))
        {
            const int index = span->IndexOf(ptr);
            if (index < 0)
                return false;
            const uint16_t size = span->LoadSize(index);
            return size != 0 && (size & kSizeCachedBit) == 0;
        }
    }
    return OwnsLiveBlock(ptr);
}

template <class LLAlloc> size_t OrvexDefaultAllocator<LLAlloc>::GetPtrSize(const void* ptr) const
{
    if (m_Front != nullptr)
    {
        if (SmallBlockSpan* span = FindSmallSpan(m_Front, ptr))
        {
            const int index = span->IndexOf(ptr);
            return index < 0 ? 0 : static_cast<size_t>(span->LoadSize(index) & ~kSizeCachedBit);
        }
    }
    return AllocationHeader::Size(ptr);
}

template <class LLAlloc> void OrvexDefaultAllocator<LLAlloc>::EnableThreadCaches()
{
    if (m_Serial != 0)
        return;
    // The free path looks blocks up without the lock.
    m_Table.KeepNodes();
    m_Serial = s_NextAllocatorSerial.fetch_add(1, std::memory_order_relaxed);
    // Without its records the front stays off and small blocks keep their header.
    m_Front = static_cast<SmallBlockFront*>(calloc(1, sizeof(SmallBlockFront)));
    if (m_Front != nullptr)
        m_OverheadBytes += sizeof(SmallBlockFront);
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
    // The front's classes cache only its own blocks: a small block with a
    // header (more alignment, or resized) goes back to the system.
    if (m_Front != nullptr && size <= kSmallBlockLimit)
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
    if (m_Front != nullptr && bin <= kFineClasses)
    {
        ReturnCachedSmallBlocks(cache, bin, keep);
        return;
    }
    void* raws[kMaxBinCapacity];
    size_t rawSizes[kMaxBinCapacity];
    int returned = 0;
    size_t bytes = 0;
    m_Mutex.Lock();
    FoldDriftLocked(cache);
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
    FoldDriftLocked(cache);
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

// Under m_Mutex.
template <class LLAlloc> void OrvexDefaultAllocator<LLAlloc>::FoldDriftLocked(DefaultBlockCache* cache)
{
    const int64_t drift = cache->drift.load(std::memory_order_relaxed);
    const int64_t usedDrift = cache->usedDrift.load(std::memory_order_relaxed);
    m_UsedBytes += static_cast<size_t>(drift + usedDrift);
    m_ReservedBytes += static_cast<size_t>(drift);
    cache->drift.store(0, std::memory_order_relaxed);
    cache->usedDrift.store(0, std::memory_order_relaxed);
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
        usedChange += drift + cache->usedDrift.load(std::memory_order_relaxed) -
                      static_cast<int64_t>(cache->cachedBytes.load(std::memory_order_relaxed));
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

// The small-block front.

// A block of the class from the first span with a free one (a new span when
// none has), its size entry set to `stamp`. Under m_Mutex.
template <class LLAlloc> void* OrvexDefaultAllocator<LLAlloc>::TakeSmallBlockLocked(int bin, uint16_t stamp)
{
    SmallBlockSpan* span = m_Front->withFree[bin];
    if (span == nullptr)
    {
        void* memory = NewSpanMemory();
        if (memory == nullptr)
            return nullptr;
        span = MakeSmallSpan(memory, bin);
        if (!MarkSmallSpan(m_Front, span, m_OverheadBytes))
        {
            if (!AddressRegionTable::IsCovered(span))
                ErrorString("Using memoryadresses from more that 16GB of memory");
            UnpoisonAllocatorMemory(memory, kSpanBytes);
            free(memory);
            return nullptr;
        }
        m_ReservedBytes += kSpanBytes;
        m_OverheadBytes += span->firstOffset;
        span->nextAll = m_Front->all;
        if (m_Front->all != nullptr)
            m_Front->all->prevAll = span;
        m_Front->all = span;
        span->listed = true;
        m_Front->withFree[bin] = span;
    }
    const int index = span->FreeStack()[--span->freeCount];
    span->StoreSize(index, stamp);
    if (span->freeCount == 0)
    {
        m_Front->withFree[bin] = span->nextWithFree;
        if (span->nextWithFree != nullptr)
            span->nextWithFree->prevWithFree = nullptr;
        span->nextWithFree = nullptr;
        span->listed = false;
    }
    return span->Block(index);
}

// Puts a block back into its span's free stack; a span whose last block
// comes back goes to the system. Under m_Mutex.
template <class LLAlloc>
void OrvexDefaultAllocator<LLAlloc>::ReturnSmallBlockLocked(SmallBlockSpan* span, const void* ptr)
{
    const int index = span->IndexOf(ptr);
    span->StoreSize(index, 0);
    span->FreeStack()[span->freeCount++] = static_cast<uint16_t>(index);
    if (span->freeCount == span->capacity)
    {
        if (span->listed)
        {
            if (span->prevWithFree != nullptr)
                span->prevWithFree->nextWithFree = span->nextWithFree;
            else
                m_Front->withFree[span->bin] = span->nextWithFree;
            if (span->nextWithFree != nullptr)
                span->nextWithFree->prevWithFree = span->prevWithFree;
        }
        if (span->prevAll != nullptr)
            span->prevAll->nextAll = span->nextAll;
        else
            m_Front->all = span->nextAll;
        if (span->nextAll != nullptr)
            span->nextAll->prevAll = span->prevAll;
        UnmarkSmallSpan(m_Front, span);
        m_ReservedBytes -= kSpanBytes;
        m_OverheadBytes -= span->firstOffset;
        UnpoisonAllocatorMemory(span, kSpanBytes);
        free(span);
        return;
    }
    if (!span->listed)
    {
        span->prevWithFree = nullptr;
        span->nextWithFree = m_Front->withFree[span->bin];
        if (span->nextWithFree != nullptr)
            span->nextWithFree->prevWithFree = span;
        m_Front->withFree[span->bin] = span;
        span->listed = true;
    }
}

// Fills an empty class of the cache with half its capacity. The blocks are
// held (in the used bytes and the count at the class size) and cached.
template <class LLAlloc>
__attribute__((noinline)) int OrvexDefaultAllocator<LLAlloc>::RefillSmallLocked(DefaultBlockCache* cache,
                                                                                int bin)
{
    const int want = kCacheBinCapacities.values[bin] / 2;
    const uint16_t blockSize = static_cast<uint16_t>(CacheBinSize(bin));
    int taken = 0;
    while (taken < want)
    {
        void* ptr = TakeSmallBlockLocked(bin, blockSize | kSizeCachedBit);
        if (ptr == nullptr)
            break;
        cache->blocks[bin][cache->counts[bin]++] = ptr;
        ++taken;
    }
    m_UsedBytes += size_t(taken) * blockSize;
    m_AllocationCount += taken;
    UpdatePeak();
    AddRelaxed(cache->cachedBytes, size_t(taken) * blockSize);
    AddRelaxed(cache->cachedCount, taken);
    return taken;
}

template <class LLAlloc>
__attribute__((noinline)) void
OrvexDefaultAllocator<LLAlloc>::ReturnCachedSmallBlocks(DefaultBlockCache* cache, int bin, int keep)
{
    size_t bytes = 0;
    int returned = 0;
    m_Mutex.Lock();
    FoldDriftLocked(cache);
    while (cache->counts[bin] > keep)
    {
        void* ptr = cache->blocks[bin][--cache->counts[bin]];
        auto* span = reinterpret_cast<SmallBlockSpan*>(reinterpret_cast<uintptr_t>(ptr) & kSpanMask);
        const size_t size = span->LoadSize(span->IndexOf(ptr)) & ~kSizeCachedBit;
        RegisterDeallocation(size, 0);
        bytes += size;
        ++returned;
        ReturnSmallBlockLocked(span, ptr);
    }
    AddRelaxed(cache->cachedBytes, size_t(0) - bytes);
    AddRelaxed(cache->cachedCount, -returned);
    m_Mutex.Unlock();
}

template <class LLAlloc>
__attribute__((always_inline)) inline void* OrvexDefaultAllocator<LLAlloc>::AllocateSmall(size_t size)
{
    const int bin = CacheBin(size);
    DefaultBlockCache* cache = CurrentCache();
    if (cache == nullptr)
        return AllocateSmallUncached(bin, size);
    if (cache->counts[bin] == 0 && !RefillSmall(cache, bin))
        return nullptr;
    void* ptr = cache->blocks[bin][--cache->counts[bin]];
    auto* span = reinterpret_cast<SmallBlockSpan*>(reinterpret_cast<uintptr_t>(ptr) & kSpanMask);
    const int index = span->IndexOf(ptr);
    const size_t oldSize = span->LoadSize(index) & ~kSizeCachedBit;
    span->StoreSize(index, static_cast<uint16_t>(size));
    AddRelaxed(cache->usedDrift, static_cast<int64_t>(size) - static_cast<int64_t>(oldSize));
    AddRelaxed(cache->cachedBytes, size_t(0) - oldSize);
    AddRelaxed(cache->cachedCount, -1);
    UnpoisonAllocatorMemory(ptr, size);
    return ptr;
}

// The thread's caches are gone (it is exiting): straight from a span, and back.
template <class LLAlloc>
__attribute__((noinline)) void* OrvexDefaultAllocator<LLAlloc>::AllocateSmallUncached(int bin, size_t size)
{
    m_Mutex.Lock();
    void* ptr = TakeSmallBlockLocked(bin, static_cast<uint16_t>(size));
    if (ptr != nullptr)
        RegisterAllocation(size, 0);
    m_Mutex.Unlock();
    UnpoisonAllocatorMemory(ptr, size);
    return ptr;
}

template <class LLAlloc>
__attribute__((noinline)) void OrvexDefaultAllocator<LLAlloc>::FreeSmallUncached(SmallBlockSpan* span,
                                                                                 void* ptr, uint16_t size)
{
    m_Mutex.Lock();
    RegisterDeallocation(size, 0);
    ReturnSmallBlockLocked(span, ptr);
    m_Mutex.Unlock();
}

template <class LLAlloc>
__attribute__((noinline)) bool OrvexDefaultAllocator<LLAlloc>::RefillSmall(DefaultBlockCache* cache, int bin)
{
    m_Mutex.Lock();
    const int taken = RefillSmallLocked(cache, bin);
    m_Mutex.Unlock();
    return taken != 0;
}

// kNotSmall: not in a span of the front; kRefused: in one, but not a live
// block (inside a block, or freed already).
template <class LLAlloc>
__attribute__((always_inline)) inline typename OrvexDefaultAllocator<LLAlloc>::SmallFree
OrvexDefaultAllocator<LLAlloc>::FreeSmall(void* ptr)
{
    SmallBlockSpan* span = FindSmallSpan(m_Front, ptr);
    if (span == nullptr)
        return SmallFree::kNotSmall;
    const int index = span->IndexOf(ptr);
    if (index < 0)
        return SmallFree::kRefused;
    const uint16_t size = span->LoadSize(index);
    if (size == 0 || (size & kSizeCachedBit) != 0)
        return SmallFree::kRefused;
    DefaultBlockCache* cache = CurrentCache();
    PoisonAllocatorMemory(ptr, span->blockSize);
    if (cache == nullptr)
    {
        FreeSmallUncached(span, ptr, size);
        return SmallFree::kFreed;
    }
    const int bin = span->bin;
    const int capacity = kCacheBinCapacities.values[bin];
    if (cache->counts[bin] >= capacity)
        ReturnCachedSmallBlocks(cache, bin, capacity / 2);
    span->StoreSize(index, size | kSizeCachedBit);
    cache->blocks[bin][cache->counts[bin]++] = ptr;
    AddRelaxed(cache->cachedBytes, static_cast<size_t>(size));
    AddRelaxed(cache->cachedCount, 1);
    return SmallFree::kFreed;
}

// A front block moves to a new block of the new size (of the front or not);
// on failure the old block stays as it was.
template <class LLAlloc>
void* OrvexDefaultAllocator<LLAlloc>::ReallocateSmall(void* ptr, size_t oldSize, size_t size, int alignment)
{
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, ptr, size < oldSize ? size : oldSize);
    Deallocate(ptr);
    return moved;
}

template class OrvexDefaultAllocator<LowLevelAllocator>;
