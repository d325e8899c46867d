#pragma once

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Threads/Mutex.h"

struct TlsfControl;

struct HeapPool
{
    HeapPool* prev;
    HeapPool* next;
    TlsfControl* tlsf;
    void* memory;
    uint32_t size;
    uint32_t liveCount;
    bool inSmallList;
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
template <class LLAlloc>
class DynamicHeapAllocator : public BaseAllocator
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

    HeapPool* FindPool(const void* ptr) const;
    int GetPoolCount() const { return m_PoolIndexCount; }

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
};
