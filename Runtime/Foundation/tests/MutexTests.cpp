/*
 * Checks that the mutex is recursive for its owner yet excludes other threads, and that
 * ScopedMutexLock releases it.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Threads/Mutex.h"

#include <thread>

namespace
{
// Asks from a new thread because the owner's own TryLock would succeed. The lock is given back by
// the thread that took it, and the join makes reading taken well defined.
bool TryLockFromAnotherThread(Mutex& mutex)
{
    bool taken = false;
    std::thread other(
        [&]
        {
            taken = mutex.TryLock();
            if (taken)
                mutex.Unlock();
        });
    other.join();
    return taken;
}

TEST(Mutex, SameThreadMayLockAgainAndEveryLockNeedsItsUnlock)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());
    EXPECT_FALSE(TryLockFromAnotherThread(mutex));
    mutex.Unlock();
    mutex.Unlock();
    // A successful TryLock counts as well: after three locks and two unlocks the mutex is still
    // held.
    EXPECT_FALSE(TryLockFromAnotherThread(mutex));
    mutex.Unlock();
    EXPECT_TRUE(TryLockFromAnotherThread(mutex));
}

TEST(Mutex, ScopedLockReleasesAtScopeEnd)
{
    Mutex mutex;
    {
        ScopedMutexLock lock(mutex);
        ScopedMutexLock nested(mutex);
        EXPECT_FALSE(TryLockFromAnotherThread(mutex));
    }
    EXPECT_TRUE(TryLockFromAnotherThread(mutex));
}

TEST(Mutex, GuardsACounterAcrossThreads)
{
    Mutex mutex;
    int counter = 0;
    std::thread threads[8];
    for (std::thread& thread : threads)
        thread = std::thread(
            [&]
            {
                for (int i = 0; i < 10000; ++i)
                {
                    ScopedMutexLock lock(mutex);
                    ++counter;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    // 8 threads * 10000 increments; without the lock, overlapping increments could get lost.
    EXPECT_EQ(80000, counter);
}
} // namespace
