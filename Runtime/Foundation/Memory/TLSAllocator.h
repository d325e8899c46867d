#pragma once

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Threads/Mutex.h"

// The one front of every thread's own allocator: each call goes to the
// calling thread's allocator, kept in thread-local storage. A table of the
// live threads' allocators serves the statistics only.
//
// Threads: the thread-local slot needs no lock; m_TableMutex guards the table.
template <class UnderlyingAllocator> class TLSAllocator : public BaseAllocator
{
public:
    static constexpr int kMaxThreads = 128;

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* ptr, size_t size, int alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) const override;
    bool IsUsableOnThisThread() const override;

    size_t GetUsedBytes() const override;
    size_t GetReservedBytes() const override;
    size_t GetOverheadBytes() const override;

    // Makes `allocator` the calling thread's own.
    void ThreadInitialize(BaseAllocator* allocator) override;
    // Takes the calling thread's allocator out, destroys it and frees its
    // object under the Manager label.
    void ThreadCleanup() override;
    void MaintainBetweenFrames(int flag) override;

    static UnderlyingAllocator* GetCurrentAllocator();

private:
    static void SetCurrentAllocator(UnderlyingAllocator* allocator);
    UnderlyingAllocator* m_ThreadTable[kMaxThreads] = {};
    mutable Mutex m_TableMutex;
};

class StackAllocator;
extern template class TLSAllocator<StackAllocator>;

// The calling thread's own allocator of the one TLSAllocator instance (the
// thread's temporary stack), nullptr when the thread has none.
extern constinit thread_local void* t_CurrentThreadAllocator;
