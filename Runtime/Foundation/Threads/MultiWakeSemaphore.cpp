#include "Runtime/Foundation/Threads/MultiWakeSemaphore.h"

#include <cerrno>
#include <climits>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#if ORVEX_MULTI_WAKE_WITH_PLAIN_SEMAPHORE

MultiWakeSemaphore::MultiWakeSemaphore() : m_Count(0), m_Waiters(0) {}

void MultiWakeSemaphore::Signal(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        m_Plain.Signal();
}

void MultiWakeSemaphore::WaitForSignal()
{
    m_Plain.WaitForSignal();
}

#else

// The futex calls, used only where the semaphore is its own.
namespace
{
static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t), "the futex word is a plain 32-bit integer");

int32_t* FutexWord(std::atomic<int32_t>& word)
{
    return reinterpret_cast<int32_t*>(&word);
}

// Sleeps while *word equals expected; returns at once when it does not, on a
// wake-up, on a signal or spuriously. The caller re-checks.
void FutexWait(std::atomic<int32_t>& word, int32_t expected)
{
    syscall(SYS_futex, FutexWord(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWake(std::atomic<int32_t>& word, int32_t count)
{
    syscall(SYS_futex, FutexWord(word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}
} // namespace

MultiWakeSemaphore::MultiWakeSemaphore() : m_Count(0), m_Waiters(0) {}

void MultiWakeSemaphore::Signal(int32_t count)
{
    if (count <= 0)
        return;
    m_Count.fetch_add(count, std::memory_order_seq_cst);
    // A waiter announces itself before its futex wait, which sleeps only
    // while the count is still 0: either this read sees the waiter, or the
    // waiter's futex wait sees the new count and does not sleep.
    if (m_Waiters.load(std::memory_order_seq_cst) > 0)
        FutexWake(m_Count, count);
}

void MultiWakeSemaphore::WaitForSignal()
{
    for (;;)
    {
        int32_t count = m_Count.load(std::memory_order_relaxed);
        while (count > 0)
        {
            if (m_Count.compare_exchange_weak(count, count - 1, std::memory_order_acquire,
                                              std::memory_order_relaxed))
                return;
        }
        m_Waiters.fetch_add(1, std::memory_order_seq_cst);
        FutexWait(m_Count, 0);
        m_Waiters.fetch_sub(1, std::memory_order_relaxed);
    }
}

#endif
