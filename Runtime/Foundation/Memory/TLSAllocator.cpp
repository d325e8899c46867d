#include "Runtime/Foundation/Memory/TLSAllocator.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/StackAllocator.h"
#include "Runtime/Foundation/Threads/Thread.h"

#include <atomic>

// Constant-initialised, so usable on any thread at any time; declared
// constinit, so other translation units reach it without an initialisation
// wrapper. Only one instance may exist, so one slot serves.
constinit thread_local void* t_CurrentThreadAllocator = nullptr;

namespace
{
std::atomic<int> s_TLSAllocatorInstances{0};

// A thread that ends without ThreadCleanup would keep its slot of the thread
// table (and its stack allocator) for ever: once every slot was taken, later
// threads would go uncounted. ThreadInitialize arms this guard; its
// destructor runs at the thread's exit and cleans up what is left.
struct ThreadExitGuard
{
    void (*cleanup)(void* owner) = nullptr;
    void* owner = nullptr;
    ~ThreadExitGuard()
    {
        if (cleanup != nullptr && t_CurrentThreadAllocator != nullptr)
            cleanup(owner);
    }
};
thread_local ThreadExitGuard t_ExitGuard;
} // namespace

template <class UnderlyingAllocator>
UnderlyingAllocator* TLSAllocator<UnderlyingAllocator>::GetCurrentAllocator()
{
    return static_cast<UnderlyingAllocator*>(t_CurrentThreadAllocator);
}

template <class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::SetCurrentAllocator(UnderlyingAllocator* allocator)
{
    t_CurrentThreadAllocator = allocator;
}

template <class UnderlyingAllocator>
TLSAllocator<UnderlyingAllocator>::TLSAllocator(const char* name) : BaseAllocator(name)
{
    if (s_TLSAllocatorInstances.fetch_add(1) > 0)
        ErrorString("Only one instance of the TLS allocator is allowed because of TLS implementation");
}

template <class UnderlyingAllocator> TLSAllocator<UnderlyingAllocator>::~TLSAllocator()
{
    s_TLSAllocatorInstances.fetch_sub(1);
}

template <class UnderlyingAllocator>
void* TLSAllocator<UnderlyingAllocator>::Allocate(size_t size, int alignment)
{
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    return allocator ? allocator->Allocate(size, alignment) : nullptr;
}

template <class UnderlyingAllocator>
void* TLSAllocator<UnderlyingAllocator>::Reallocate(void* ptr, size_t size, int alignment)
{
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    return allocator ? allocator->Reallocate(ptr, size, alignment) : nullptr;
}

template <class UnderlyingAllocator> void TLSAllocator<UnderlyingAllocator>::Deallocate(void* ptr)
{
    if (UnderlyingAllocator* allocator = GetCurrentAllocator())
        allocator->Deallocate(ptr);
}

template <class UnderlyingAllocator> bool TLSAllocator<UnderlyingAllocator>::TryDeallocate(void* ptr)
{
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    return allocator != nullptr && allocator->TryDeallocate(ptr);
}

template <class UnderlyingAllocator> bool TLSAllocator<UnderlyingAllocator>::Contains(const void* ptr)
{
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    return allocator != nullptr && allocator->Contains(ptr);
}

template <class UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::GetPtrSize(const void* ptr) const
{
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    return allocator ? allocator->GetPtrSize(ptr) : 0;
}

template <class UnderlyingAllocator> bool TLSAllocator<UnderlyingAllocator>::IsUsableOnThisThread() const
{
    return GetCurrentAllocator() != nullptr;
}

template <class UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetUsedBytes() const
{
    ScopedMutexLock lock(m_TableMutex);
    size_t total = 0;
    for (UnderlyingAllocator* allocator : m_ThreadTable)
        total += allocator ? allocator->GetUsedBytes() : 0;
    return total;
}

template <class UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetReservedBytes() const
{
    ScopedMutexLock lock(m_TableMutex);
    size_t total = 0;
    for (UnderlyingAllocator* allocator : m_ThreadTable)
        total += allocator ? allocator->GetReservedBytes() : 0;
    return total;
}

template <class UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetOverheadBytes() const
{
    ScopedMutexLock lock(m_TableMutex);
    size_t total = 0;
    for (UnderlyingAllocator* allocator : m_ThreadTable)
        total += allocator ? allocator->GetOverheadBytes() : 0;
    return total;
}

template <class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::ThreadInitialize(BaseAllocator* allocator)
{
    // A second initialisation replaces the thread's allocator instead of leaking it.
    if (GetCurrentAllocator() != nullptr)
        ThreadCleanup();
    UnderlyingAllocator* own = static_cast<UnderlyingAllocator*>(allocator);
    SetCurrentAllocator(own);
    // The main thread ends with the process; its allocator is cleaned up by shutdown.
    if (!CurrentThread::IsMainThread())
    {
        t_ExitGuard.owner = this;
        t_ExitGuard.cleanup = [](void* owner) { static_cast<TLSAllocator*>(owner)->ThreadCleanup(); };
    }
    ScopedMutexLock lock(m_TableMutex);
    for (UnderlyingAllocator*& slot : m_ThreadTable)
    {
        if (slot == nullptr)
        {
            slot = own;
            break;
        }
    }
}

template <class UnderlyingAllocator> void TLSAllocator<UnderlyingAllocator>::ThreadCleanup()
{
    UnderlyingAllocator* own = GetCurrentAllocator();
    if (own == nullptr)
        return;
    SetCurrentAllocator(nullptr);
    {
        ScopedMutexLock lock(m_TableMutex);
        for (UnderlyingAllocator*& slot : m_ThreadTable)
        {
            if (slot == own)
                slot = nullptr;
        }
    }
    own->~UnderlyingAllocator();
    MemoryManagerFree(own, kMemManager);
}

template <class UnderlyingAllocator> void TLSAllocator<UnderlyingAllocator>::MaintainBetweenFrames(int flag)
{
    if (UnderlyingAllocator* allocator = GetCurrentAllocator())
        allocator->MaintainBetweenFrames(flag);
}

template class TLSAllocator<StackAllocator>;
