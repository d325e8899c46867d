#pragma once

#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_THREAD__)
#define ORVEX_MULTI_WAKE_WITH_PLAIN_SEMAPHORE 1
#include "Runtime/Foundation/Threads/Semaphore.h"
#endif

// Counting semaphore starting at 0 whose Signal (count) hands out count
// signals and wakes up to count sleeping waiters with one system call (a
// futex wake of count), where a plain semaphore needs one call per waiter.
//
// Under the thread sanitizer a thread asleep in a raw futex call never takes
// the signals the sanitizer holds back for it (the collector's stop-the-world
// signal among them), so there a plain semaphore stands behind it, woken once
// per signal.
//
// Threading contract: Signal and WaitForSignal from any thread. The
// semaphore must outlive every waiter. Signals and waits synchronise like a
// release and an acquire of the count.
class MultiWakeSemaphore
{
public:
    MultiWakeSemaphore();
    ~MultiWakeSemaphore() = default;
    MultiWakeSemaphore(const MultiWakeSemaphore&) = delete;
    MultiWakeSemaphore& operator=(const MultiWakeSemaphore&) = delete;

    // Adds count signals and wakes up to count waiters; count 0 does nothing.
    void Signal(int32_t count = 1);
    // Waits until a signal is available, then takes it.
    void WaitForSignal();

private:
#if ORVEX_MULTI_WAKE_WITH_PLAIN_SEMAPHORE
    Semaphore m_Plain;
#endif
    // The futex word: signals handed out and not yet taken.
    std::atomic<int32_t> m_Count;
    // Threads inside or about to enter the futex wait; the signaller makes
    // the system call only when there is one.
    std::atomic<int32_t> m_Waiters;
};
