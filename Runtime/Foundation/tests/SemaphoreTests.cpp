/*
 * Checks that Semaphore counts signals, blocks once the count is used up and forgets the count on
 * Reset. The blocking tests start a second thread, read an atomic flag after a short sleep, then
 * signal and join; the last test passes a turn back and forth between two threads.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Threads/Semaphore.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
TEST(Semaphore, SignalsAreCountedAndEachWaitTakesOne)
{
    Semaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();

    std::atomic<bool> woke{false};
    std::thread waiter(
        [&]
        {
            semaphore.WaitForSignal();
            woke = true;
        });
    // A waiter that starts late also leaves the flag false, so the sleep may miss an early wake
    // but can't fail a correct semaphore.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woke);
    semaphore.Signal();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(Semaphore, ResetDropsPendingSignals)
{
    Semaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    semaphore.Reset();

    std::atomic<bool> woke{false};
    std::thread waiter(
        [&]
        {
            semaphore.WaitForSignal();
            woke = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woke);
    semaphore.Signal();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(Semaphore, PingPongBetweenTwoThreads)
{
    Semaphore ping;
    Semaphore pong;
    int turns = 0;
    std::thread partner(
        [&]
        {
            for (int i = 0; i < 1000; ++i)
            {
                ping.WaitForSignal();
                // A plain int is enough: the two semaphores order the increments, and the main
                // thread reads the total after join.
                ++turns;
                pong.Signal();
            }
        });
    for (int i = 0; i < 1000; ++i)
    {
        ping.Signal();
        pong.WaitForSignal();
    }
    partner.join();
    EXPECT_EQ(1000, turns);
}
} // namespace
