#pragma once

#include <atomic>
#include <cstdint>

// Counting semaphore starting at 0 whose Signal (count) hands out count
// signals and wakes up to count sleeping waiters with one system call (a
// futex wake of count), where a plain semaphore needs one call per waiter.
//
// Threading contract: Signal and WaitForSignal from any thread. The
// semaphore must outlive every waiter. Signals and waits synchronise like a
// release and an acquire of the count.
class MultiWakeSemaphore
{
public:
    MultiWakeSemaphore() : m_Count(0), m_Waiters(0) {}
    MultiWakeSemaphore(const MultiWakeSemaphore&) = delete;
    MultiWakeSemaphore& operator=(const MultiWakeSemaphore&) = delete;

    // Adds count signals and wakes up to count waiters; count 0 does nothing.
    void Signal(int32_t count = 1);
    // Waits until a signal is available, then takes it.
    void WaitForSignal();

private:
    // The futex word: signals handed out and not yet taken.
    std::atomic<int32_t> m_Count;
    // Threads inside or about to enter the futex wait; the signaller makes
    // the system call only when there is one.
    std::atomic<int32_t> m_Waiters;
};
