/*
 * Queues calls with QueueMainThreadCall and checks what RunMainThreadCalls does with them: their
 * order, their destruction, and calls added in mid-pass or by other threads. The call classes hold
 * raw pointers to a log or counter on the test's stack, so each test drains the queue before that
 * goes out of scope. The queue is reached through free functions and is shared by the tests; a
 * call left behind would run in a later one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Runtime/MainThreadCallQueue.h"

namespace
{
struct CallLog
{
    std::vector<int> executed;
    int destroyed = 0;
};

class RecordingCall : public MainThreadCall
{
public:
    RecordingCall(CallLog* log, int id) : m_Log(log), m_Id(id) {}
    ~RecordingCall() override { ++m_Log->destroyed; }
    void Execute() override { m_Log->executed.push_back(m_Id); }

private:
    CallLog* m_Log;
    int m_Id;
};

class QueueingCall : public MainThreadCall
{
public:
    explicit QueueingCall(CallLog* log) : m_Log(log) {}
    void Execute() override
    {
        m_Log->executed.push_back(0);
        // Adds to the queue while the pass that executes this call is still under way; the new
        // call logs 1 behind the 0 above.
        QueueMainThreadCall(ORVEX_NEW(RecordingCall, kMemMessageLoop)(m_Log, 1));
    }

private:
    CallLog* m_Log;
};

class CountingCall : public MainThreadCall
{
public:
    explicit CountingCall(std::atomic<int>* sum, int value) : m_Sum(sum), m_Value(value) {}
    void Execute() override { m_Sum->fetch_add(m_Value); }

private:
    std::atomic<int>* m_Sum;
    int m_Value;
};
} // namespace

TEST(MainThreadCallQueue, CallsRunInQueueOrderAndAreDestroyed)
{
    CallLog log;
    // More calls than the nodes made in advance.
    for (int i = 0; i < 20; ++i)
        QueueMainThreadCall(ORVEX_NEW(RecordingCall, kMemMessageLoop)(&log, i));
    EXPECT_TRUE(log.executed.empty());

    RunMainThreadCalls();
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back(i);
    EXPECT_EQ(log.executed, expected);
    EXPECT_EQ(log.destroyed, 20);

    // Had the destroyed calls stayed in the queue, this pass would log their ids again.
    RunMainThreadCalls();
    EXPECT_EQ(log.executed.size(), 20u);
}

TEST(MainThreadCallQueue, CallQueuedByARunningCallRunsInTheSamePass)
{
    CallLog log;
    QueueMainThreadCall(ORVEX_NEW(QueueingCall, kMemMessageLoop)(&log));
    RunMainThreadCalls();
    EXPECT_EQ(log.executed, (std::vector<int>{0, 1}));
}

TEST(MainThreadCallQueue, CallsFromManyThreadsAllRunOnce)
{
    const int kThreads = 4;
    const int kCallsPerThread = 500;
    std::atomic<int> sum{0};
    std::atomic<bool> producing{true};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
    {
        // kCallsPerThread needs no capture because just its constant value is used.
        producers.emplace_back(
            [&sum]()
            {
                for (int i = 1; i <= kCallsPerThread; ++i)
                    QueueMainThreadCall(ORVEX_NEW(CountingCall, kMemMessageLoop)(&sum, i));
            });
    }
    // The main thread drains while the producers are still adding.
    std::thread stopper(
        [&]()
        {
            for (std::thread& producer : producers)
                producer.join();
            // Set after the joins, so no call can be queued once the main thread has seen false.
            producing = false;
        });
    while (producing)
        RunMainThreadCalls();
    stopper.join();
    // Picks up calls added between the loop's last pass and the end of the producers.
    RunMainThreadCalls();

    // 4 * 500 * 501 / 2 = 501000; a single lost or repeated call changes the sum.
    EXPECT_EQ(sum.load(), kThreads * kCallsPerThread * (kCallsPerThread + 1) / 2);
}
