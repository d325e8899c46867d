#include "Runtime/Foundation/Memory/DynamicHeapAllocator.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/AllocationHeader.h"
#include "Runtime/Foundation/Memory/AllocatorPoisoning.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/Tlsf.h"
#include "Runtime/Foundation/Threads/Thread.h"

#include <cstring>
#include <ctime>

namespace
{
void SleepSeconds(double seconds)
{
    timespec duration;
    duration.tv_sec = static_cast<time_t>(seconds);
    duration.tv_nsec = static_cast<long>((seconds - static_cast<double>(duration.tv_sec)) * 1e9);
    while (nanosleep(&duration, &duration) != 0)
    {
    }
}

void IgnoreBlock(void*, size_t, bool, void*) {}

// Rounds a request to the granularity of its TLSF class, so that the first
// block of the class list fits without a search. False on overflow.
bool RoundToTlsfClass(size_t size, size_t alignment, size_t& rounded)
{
    if (__builtin_add_overflow(size, alignment - 1, &rounded))
        return false;
    rounded &= ~(alignment - 1);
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
}

template <class LLAlloc>
DynamicHeapAllocator<LLAlloc>::DynamicHeapAllocator(size_t poolSize, size_t smallRequestThreshold, bool useLocking,
                                                    LLAlloc* lowLevel, const char* name)
    : BaseAllocator(name), m_LowLevel(lowLevel), m_SmallRequestThreshold(smallRequestThreshold),
      m_UseLocking(useLocking), m_PoolSize(poolSize)
{
}

template <class LLAlloc>
DynamicHeapAllocator<LLAlloc>::~DynamicHeapAllocator()
{
    Lock(true);
    for (int i = 0; i < m_PoolIndexCount; ++i)
    {
        HeapPool* pool = m_PoolIndex[i];
        TlsfDestroy(pool->tlsf);
        LLAlloc::Free(pool->memory, pool->size);
        LLAlloc::Free(pool, sizeof(HeapPool));
    }
    m_SmallPools = PoolList();
    m_LargePools = PoolList();
    LLAlloc::Free(m_PoolIndex, m_PoolIndexCapacity * sizeof(HeapPool*));
    m_PoolIndex = nullptr;
    m_PoolIndexCount = m_PoolIndexCapacity = 0;
    Unlock(true);
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Lock(bool force) const
{
    if (m_UseLocking || force)
        m_Mutex.Lock();
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Unlock(bool force) const
{
    if (m_UseLocking || force)
        m_Mutex.Unlock();
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Unlink(PoolList& list, HeapPool* pool)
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

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::PushFront(PoolList& list, HeapPool* pool)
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
    return pool->inSmallList ? m_SmallPools : m_LargePools;
}

template <class LLAlloc>
HeapPool* DynamicHeapAllocator<LLAlloc>::FindPool(const void* ptr) const
{
    const char* address = static_cast<const char*>(ptr);
    int low = 0;
    int high = m_PoolIndexCount;
    while (low < high)
    {
        const int middle = (low + high) / 2;
        if (static_cast<const char*>(m_PoolIndex[middle]->memory) <= address)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0)
        return nullptr;
    HeapPool* pool = m_PoolIndex[low - 1];
    return address < static_cast<const char*>(pool->memory) + pool->size ? pool : nullptr;
}

template <class LLAlloc>
HeapPool* DynamicHeapAllocator<LLAlloc>::CreatePool(PoolList& list, size_t request)
{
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
    TlsfControl* tlsf = pool ? TlsfCreate(memory, bytes) : nullptr;
    if (tlsf == nullptr)
    {
        LLAlloc::Free(pool, sizeof(HeapPool));
        LLAlloc::Free(memory, bytes);
        return nullptr;
    }
    // Only the pool's own code touches what it has not handed out.
    PoisonAllocatorMemory(memory, bytes);
    pool->tlsf = tlsf;
    pool->memory = memory;
    pool->size = static_cast<uint32_t>(bytes);
    pool->liveCount = 0;
    pool->inSmallList = &list == &m_SmallPools;
    PushFront(list, pool);
    m_ReservedBytes += bytes;

    int position = m_PoolIndexCount;
    while (position > 0 && m_PoolIndex[position - 1]->memory > memory)
    {
        m_PoolIndex[position] = m_PoolIndex[position - 1];
        --position;
    }
    m_PoolIndex[position] = pool;
    ++m_PoolIndexCount;
    return pool;
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::ReleasePool(HeapPool* pool)
{
    Unlink(ListOf(pool), pool);
    int position = 0;
    while (m_PoolIndex[position] != pool)
        ++position;
    memmove(m_PoolIndex + position, m_PoolIndex + position + 1, (m_PoolIndexCount - position - 1) * sizeof(HeapPool*));
    --m_PoolIndexCount;
    TlsfDestroy(pool->tlsf);
    m_ReservedBytes -= pool->size;
    UnpoisonAllocatorMemory(pool->memory, pool->size);
    LLAlloc::Free(pool->memory, pool->size);
    LLAlloc::Free(pool, sizeof(HeapPool));
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateInPools(PoolList& list, size_t size, size_t rounded, int alignment,
                                                     HeapPool*& pool)
{
    if (size < m_PoolSize && list.head != nullptr)
    {
        pool = list.head;
        if (void* ptr = TlsfAllocateAligned(pool->tlsf, alignment, rounded))
            return ptr;
    }
    if (size >= m_PoolSize / 4)
        return nullptr;
    // The front pool failed already; try the others from the oldest on.
    for (pool = list.tail; pool != nullptr && pool != list.head; pool = pool->prev)
    {
        if (void* ptr = TlsfAllocateAligned(pool->tlsf, alignment, rounded))
        {
            Unlink(list, pool);
            PushFront(list, pool);
            return ptr;
        }
    }
    if (2 * size >= m_PoolSize)
        return nullptr;
    pool = CreatePool(list, size);
    return pool ? TlsfAllocateAligned(pool->tlsf, alignment, rounded) : nullptr;
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateLarge(size_t size, int alignment)
{
    const size_t rawSize = AllocationHeader::RawSize(size, alignment);
    void* raw = nullptr;
    for (int attempt = 1; attempt <= 5; ++attempt)
    {
        raw = LLAlloc::Malloc(rawSize);
        if (raw != nullptr)
            break;
        if (attempt == 5)
        {
            PrintConsole("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                         static_cast<unsigned long long>(size));
            return nullptr;
        }
        PrintConsole("DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation %llu.\n",
                     attempt, static_cast<unsigned long long>(size));
        SleepSeconds(attempt * 0.05);
    }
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
    m_ReservedBytes += size;
    RegisterAllocation(size, rawSize - size);
    Unlock();
    return user;
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    size_t rounded;
    if (!RoundToTlsfClass(size, alignment, rounded))
    {
        FoundationErrorString("Size overflow in allocator.");
        return nullptr;
    }
    Lock();
    PoolList& list = rounded < m_SmallRequestThreshold ? m_SmallPools : m_LargePools;
    HeapPool* pool = nullptr;
    if (void* ptr = AllocateInPools(list, size, rounded, alignment, pool))
    {
        ++pool->liveCount;
        // The whole block, as its size is what the heap reports for it.
        UnpoisonAllocatorMemory(ptr, TlsfBlockSize(ptr));
        RegisterAllocation(TlsfBlockSize(ptr), 0);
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

template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::DeallocateLocked(void* ptr)
{
    if (HeapPool* pool = FindPool(ptr))
    {
        RegisterDeallocation(TlsfBlockSize(ptr), 0);
        --pool->liveCount;
        PoisonAllocatorMemory(ptr, TlsfBlockSize(ptr));
        TlsfFree(pool->tlsf, ptr);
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

template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return true;
    Lock();
    const bool owned = DeallocateLocked(ptr);
    Unlock();
    return owned;
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Deallocate(void* ptr)
{
    TryDeallocate(ptr);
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
    size_t oldSize;
    if (HeapPool* pool = FindPool(ptr))
    {
        oldSize = TlsfBlockSize(ptr);
        size_t rounded;
        // With poisoning the pool's own move would copy between poisoned
        // blocks; the move below does the same through the public calls.
        if (!kAllocatorPoisoning && !__builtin_add_overflow(size, static_cast<size_t>(alignment) - 1, &rounded))
        {
            rounded &= ~(static_cast<size_t>(alignment) - 1);
            if (void* moved = TlsfReallocateAligned(pool->tlsf, ptr, alignment, rounded))
            {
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
    Unlock();

    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, ptr, size < oldSize ? size : oldSize);
    Deallocate(ptr);
    return moved;
}

template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::Contains(const void* ptr)
{
    const bool force = !CurrentThread::IsMainThread();
    Lock(force);
    const bool owned = FindPool(ptr) != nullptr || FindLarge(ptr, nullptr) != nullptr;
    Unlock(force);
    return owned;
}

template <class LLAlloc>
size_t DynamicHeapAllocator<LLAlloc>::GetPtrSize(const void* ptr) const
{
    const bool force = !CurrentThread::IsMainThread();
    Lock(force);
    const size_t size = FindPool(ptr) != nullptr ? TlsfBlockSize(ptr) : AllocationHeader::Size(ptr);
    Unlock(force);
    return size;
}

template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::VerifyHeap()
{
    Lock();
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
        for (HeapPool* pool = list->head; pool != nullptr; pool = pool->next)
            TlsfCheck(pool->tlsf);
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
        for (HeapPool* pool = list->head; pool != nullptr; pool = pool->next)
            TlsfWalk(pool->tlsf, IgnoreBlock, nullptr);
    Unlock();
    return true;
}

template class DynamicHeapAllocator<LowLevelAllocator>;
