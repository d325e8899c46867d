/*
 * Gives each reading thread one slot index that serves for every gate, and lets a writer shut
 * readers out and wait for those inside. A thread's first TryEnterRead comes through
 * AcquireThreadSlot, which also raises a shared high-water mark. BeginWrite sets the gate's flag
 * and then scans the slots up to that mark; EndWrite clears the flag. The flag must go up before
 * the scan, or a reader could enter a slot already passed.
 */
#include "Runtime/Foundation/Threads/SharedReadGate.h"

#include <new>

#include "Runtime/Foundation/Threads/Mutex.h"

namespace
{
// Slot indices are handed out per thread for every gate at once and returned
// when the thread ends, so a pool of short-lived threads does not run out.
struct ThreadSlotAllocator
{
    Mutex mutex;
    bool used[SharedReadGate::kSlotCount] = {};

    int Acquire()
    {
        ScopedMutexLock lock(mutex);
        // Taking the lowest free index keeps the indices dense, and so the writer's scan short.
        for (int i = 0; i < SharedReadGate::kSlotCount; ++i)
        {
            if (!used[i])
            {
                used[i] = true;
                return i;
            }
        }
        return -1;
    }

    void Release(int index)
    {
        ScopedMutexLock lock(mutex);
        used[index] = false;
    }
};

ThreadSlotAllocator& GetThreadSlotAllocator()
{
    // Never destroyed: threads may end after static destruction has begun.
    alignas(ThreadSlotAllocator) static unsigned char storage[sizeof(ThreadSlotAllocator)];
    static ThreadSlotAllocator* allocator = new (storage) ThreadSlotAllocator();
    return *allocator;
}

std::atomic<int> s_HighestSlotInUse{-1};

inline void SpinHint()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

struct ThreadSlotReleaser
{
    int index = -1;
    ~ThreadSlotReleaser()
    {
        if (index >= 0)
            GetThreadSlotAllocator().Release(index);
    }
};
thread_local ThreadSlotReleaser t_SlotReleaser;
} // namespace

int SharedReadGate::AcquireThreadSlot()
{
    int index = GetThreadSlotAllocator().Acquire();
    if (index < 0)
        return -1;
    int highest = s_HighestSlotInUse.load(std::memory_order_relaxed);
    // The mark only grows: from 2, a thread given slot 5 raises it to 5, while slot 1 leaves it
    // alone.
    while (highest < index &&
           !s_HighestSlotInUse.compare_exchange_weak(highest, index, std::memory_order_seq_cst))
    {
    }
    t_SlotReleaser.index = index;
    t_SlotIndex = index;
    return index;
}

void SharedReadGate::BeginWrite()
{
    // A plain int is enough because the caller's lock serialises writers; nested sections skip the
    // flag and the scan.
    if (m_WriteDepth++ > 0)
        return;
    m_WriterInside.store(1, std::memory_order_seq_cst);
    const int own = t_SlotIndex;
    const int highest = s_HighestSlotInUse.load(std::memory_order_seq_cst);
    for (int i = 0; i <= highest; ++i)
    {
        // A writer that is also reading would otherwise wait forever for its own count to drop.
        if (i == own)
            continue;
        while (m_Slots[i].readers.load(std::memory_order_seq_cst) != 0)
            SpinHint();
    }
}

void SharedReadGate::EndWrite()
{
    if (--m_WriteDepth > 0)
        return;
    m_WriterInside.store(0, std::memory_order_seq_cst);
}
