/*
 * Tests how a sleep time is split into seconds and nanoseconds, how a priority class becomes a
 * scheduler priority, and how a Thread behaves from Run to WaitForExit. The thread tests hand the
 * entry function a pointer to a struct on the starting function's stack, so the thread has to be
 * done with it before that function returns. Semaphores in some of these structs fix the order of
 * steps between the two threads, while plain results written by a worker are read after the join.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Testing/LogCapture.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

namespace
{
TEST(ThreadSleep, SplitKeepsWholeSecondsAndMicrosecondResolution)
{
    struct Case
    {
        double seconds;
        int64_t wholeSeconds;
        long nanoseconds;
    };
    // Fractions are cut, not rounded, to whole microseconds: 0.0000025 s is 2.5 microseconds and
    // gives 2000 ns, and 0.0000005 s gives 0. Negative and NaN input both give a zero duration.
    const Case cases[] = {
        {1.25, 1, 250000000},
        {0.0000005, 0, 0},
        {0.0000025, 0, 2000},
        {3.0, 3, 0},
        {0.0, 0, 0},
        {-0.5, 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        ThreadSleepDuration duration = SplitThreadSleepDuration(c.seconds);
        EXPECT_EQ(c.wholeSeconds, duration.seconds);
        EXPECT_EQ(c.nanoseconds, duration.nanoseconds);
    }
}

TEST(ThreadSleep, SinglePrecisionRoundingUpIsCarriedBackIntoRange)
{
    // 999.99998 rounds to 1000 in single precision; the remainder is negative.
    ThreadSleepDuration duration = SplitThreadSleepDuration(999.99998);
    // Floats just below 1000 lie about 0.00006 apart, so 1000 is the nearest one. The remainder is
    // then -0.00002 s, and borrowing one second turns it into 999 s and 999980000 ns.
    EXPECT_EQ(999, duration.seconds);
    // The tolerance is one microsecond, since 999.99998 has no exact binary form and the cut may
    // land one step lower.
    EXPECT_NEAR(999980000L, duration.nanoseconds, 1000);
    // 33554433.5 rounds down to 33554432; the remainder exceeds a second.
    duration = SplitThreadSleepDuration(33554433.5);
    // Floats of this size lie 4 apart. The remainder of 1.5 s has to give one second back to the
    // whole part, which leaves 500000000 ns.
    EXPECT_EQ(33554433, duration.seconds);
    EXPECT_EQ(500000000L, duration.nanoseconds);
}

TEST(ThreadSleep, SleepWaitsAtLeastTheRequestedTime)
{
    auto start = std::chrono::steady_clock::now();
    Thread::Sleep(0.02);
    // The bound is a millisecond below the 20 ms requested, which leaves room for clock
    // granularity. There is no upper bound, because a loaded machine may wake the thread late.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(19));
}

TEST(ThreadPriorityMapping, TargetsFollowPriorityClass)
{
    struct Case
    {
        int priority;
        int minimum;
        int maximum;
        int defaultPriority;
        int expected;
    };
    // High maps to the maximum, normal to the default and below normal to minimum + (default -
    // minimum) / 2, so 1 + 19 / 2 = 10. Low and the plain integers 3, -1 and 7 map to the minimum.
    const Case cases[] = {
        {kHighPriority, 1, 99, 20, 99},
        {kNormalPriority, 1, 99, 20, 20},
        {kBelowNormalPriority, 1, 99, 20, 10},
        {kLowPriority, 1, 99, 20, 1},
        {3, 1, 99, 20, 1},
        {-1, 1, 99, 20, 1},
        {7, 1, 99, 20, 1},
        // The halving truncates toward zero when the default lies below the minimum.
        {kBelowNormalPriority, 10, 99, 3, 7},
        {kBelowNormalPriority, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "priority " << c.priority << " default " << c.defaultPriority);
        EXPECT_EQ(c.expected, ComputeThreadSchedulingPriority(static_cast<ThreadPriority>(c.priority),
                                                              c.minimum, c.maximum, c.defaultPriority));
    }
}

// A two-way handshake: started tells the test that the entry is running, and release keeps the
// entry from returning until the test has made its checks.
struct Gate
{
    Semaphore started;
    Semaphore release;
};

void* WaitAtGate(void* userData)
{
    Gate* gate = static_cast<Gate*>(userData);
    gate->started.Signal();
    gate->release.WaitForSignal();
    return nullptr;
}

TEST(Thread, RunningFromRunUntilJoinedAndEntryGetsUserData)
{
    Gate gate;
    Thread thread;
    EXPECT_FALSE(thread.IsRunning());
    thread.Run(&WaitAtGate, &gate);
    // The entry cannot return before release is signalled, so this check does not race with the
    // end of the thread.
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_EQ(&gate, thread.GetUserData());
    gate.started.WaitForSignal();
    gate.release.Signal();
    thread.WaitForExit();
    EXPECT_FALSE(thread.IsRunning());
    // A finished join leaves a zero handle behind.
    EXPECT_EQ(0u, static_cast<uint64_t>(thread.GetPlatformThread().GetHandle()));
}

// Shared between a test and PollQuit. The limit and the thread pointer are plain fields, so they
// have to be set before Run; the worker updates only the atomics.
struct PollingWork
{
    std::atomic<int> iterations{0};
    std::atomic<bool> quitSeen{false};
    int limit = 0;
    Thread* thread = nullptr;
};

void* PollQuit(void* userData)
{
    PollingWork* work = static_cast<PollingWork*>(userData);
    // Ends in one of two ways: the count reaches the limit and quitSeen stays false, or a quit
    // signal is noticed first and quitSeen becomes true.
    while (work->iterations < work->limit)
    {
        if (work->thread->IsQuitSignaled())
        {
            work->quitSeen = true;
            break;
        }
        ++work->iterations;
        Thread::Sleep(0.001);
    }
    return nullptr;
}

TEST(Thread, WaitForExitWithQuitStopsAPollingEntry)
{
    PollingWork work;
    // With at least a millisecond per pass this limit would take more than 24 days, so in practice
    // only the quit signal can end the loop.
    work.limit = std::numeric_limits<int>::max();
    Thread thread;
    work.thread = &thread;
    thread.Run(&PollQuit, &work);
    thread.WaitForExit(true);
    EXPECT_TRUE(work.quitSeen);
    EXPECT_TRUE(thread.IsQuitSignaled());
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, WaitForExitWithoutQuitWaitsForTheEntryToFinish)
{
    PollingWork work;
    work.limit = 30;
    Thread thread;
    work.thread = &thread;
    thread.Run(&PollQuit, &work);
    thread.WaitForExit(false);
    EXPECT_FALSE(work.quitSeen);
    // Exactly 30 passes show that the join waited for the loop to run out instead of cutting it
    // short.
    EXPECT_EQ(30, work.iterations.load());
    EXPECT_FALSE(thread.IsQuitSignaled());
}

TEST(Thread, RunningFlagDropsWhenTheEntryReturns)
{
    Thread thread;
    thread.Run([](void*) -> void* { return nullptr; }, nullptr, 256 * 1024);
    // The deadline turns a flag that stays set into a failed check instead of a test that hangs.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (thread.IsRunning() && std::chrono::steady_clock::now() < deadline)
        Thread::Sleep(0.001);
    EXPECT_FALSE(thread.IsRunning());
    // The flag has dropped without a join, but the thread still has to be joined.
    thread.WaitForExit();
}

struct NameProbe
{
    char name[32];
};

void* ReadOwnName(void* userData)
{
    NameProbe* probe = static_cast<NameProbe*>(userData);
    pthread_getname_np(pthread_self(), probe->name, sizeof(probe->name));
    return nullptr;
}

// Linux thread names hold 16 bytes including the terminator, so the system keeps the first 15
// bytes, here "AsyncReadManage", while GetName still returns the full string.
TEST(Thread, NameIsAppliedInTheNewThreadAndCutTo15BytesForTheSystem)
{
    struct Case
    {
        const char* name;
        const char* seen;
    };
    const Case cases[] = {{"Worker Thread", "Worker Thread"},
                          {"AsyncReadManagerWithALongName", "AsyncReadManage"}};
    for (const Case& c : cases)
    {
        NameProbe probe = {};
        Thread thread;
        // The name is set before a system thread exists, so starting the thread has to apply it.
        thread.SetName(c.name);
        thread.Run(&ReadOwnName, &probe);
        thread.WaitForExit();
        EXPECT_STREQ(c.seen, probe.name);
        EXPECT_STREQ(c.name, thread.GetName());
    }
}

// The go semaphore holds the thread back until the test has saved its handle; done reports that
// the self-join has returned.
struct SelfJoin
{
    Thread* thread;
    Semaphore go;
    Semaphore done;
};

// Signalled by a thread-specific value's destructor, which runs once the
// thread's own code, its thread-local destructors and the memory manager's
// clean-up of the thread are over: after it, nothing of the thread touches
// the test's Thread or the memory manager any more.
Semaphore& SelfJoinedThreadEnded()
{
    // Allocated once and not deleted, so the semaphore still exists whenever a thread's exit
    // destructor signals it.
    static Semaphore* ended = new Semaphore;
    return *ended;
}

pthread_key_t SelfJoinedThreadEndKey()
{
    // The initializer of a function-local static runs once even when several threads call, so they
    // share a single key.
    static const pthread_key_t key = []
    {
        pthread_key_t created;
        pthread_key_create(&created, [](void*) { SelfJoinedThreadEnded().Signal(); });
        return created;
    }();
    return key;
}

void* JoinItself(void* userData)
{
    SelfJoin* self = static_cast<SelfJoin*>(userData);
    // Key destructors run only for non-null values. Any non-null pointer would do here, as the
    // destructor ignores its argument.
    pthread_setspecific(SelfJoinedThreadEndKey(), self);
    // Not before Run has returned: the handle is stored by the creating thread.
    self->go.WaitForSignal();
    self->thread->WaitForExit(false);
    self->done.Signal();
    return nullptr;
}

// Named apart so that the race detector's suppression of the never-joined
// thread finds it in the thread's creation stack.
__attribute__((noinline)) void StartSelfJoiningThread(Thread& thread, SelfJoin& self)
{
    thread.Run(&JoinItself, &self);
}

TEST(Thread, JoiningItselfIsReportedAndClearsTheHandle)
{
    LogCapture capture;
    // Both messages are registered before the thread starts: one names the thread, the other
    // carries the EDEADLK code that pthread_join returns to a thread joining itself.
    capture.Expect("***Thread 'Selfish' tried to join itself!***");
    capture.Expect((std::string("Error joining threads: ") + std::to_string(EDEADLK)).c_str());
    Thread thread;
    thread.SetName("Selfish");
    SelfJoin self{&thread, {}, {}};
    StartSelfJoiningThread(thread, self);
    // Copied before go is signalled, because the self-join clears the handle stored in the Thread
    // and the real join below needs it.
    pthread_t handle = thread.GetPlatformThread().GetHandle();
    self.go.Signal();
    self.done.WaitForSignal();
    EXPECT_EQ(0u, static_cast<uint64_t>(thread.GetPlatformThread().GetHandle()));
    // The failed join already cleared the running flag, before the thread's
    // entry returned: wait for its very end before the Thread goes.
    SelfJoinedThreadEnded().WaitForSignal();
    EXPECT_FALSE(thread.IsRunning());
#if defined(__SANITIZE_THREAD__)
    // The race detector books the failed self-join as the join.
    (void)handle;
#else
    // The join refused with EDEADLK left the thread joinable, so this one releases its resources.
    pthread_join(handle, nullptr);
#endif
}

// Asks the system rather than the Thread for the priority. The thread must not have been joined
// yet, since joining clears the handle; the caller keeps it waiting at a gate.
int CurrentSchedulingPriority(const Thread& thread)
{
    int policy;
    sched_param parameters;
    pthread_getschedparam(thread.GetPlatformThread().GetHandle(), &policy, &parameters);
    return parameters.sched_priority;
}

TEST(Thread, PriorityIsStoredAndAppliedWhereThePolicyAllows)
{
    Gate gate;
    Thread thread;
    // Set before Run, when there is no system thread to apply it to; the stored value has to
    // survive the start.
    thread.SetPriority(kBelowNormalPriority);
    thread.Run(&WaitAtGate, &gate);
    gate.started.WaitForSignal();
    EXPECT_EQ(kBelowNormalPriority, thread.GetPriority());
    thread.SetPriority(kHighPriority);
    EXPECT_EQ(kHighPriority, thread.GetPriority());
    // The default policy has a single priority level: every target is it.
    int policy;
    sched_param parameters;
    pthread_getschedparam(thread.GetPlatformThread().GetHandle(), &policy, &parameters);
    if (policy == SCHED_OTHER)
    {
        EXPECT_EQ(0, parameters.sched_priority);
    }
    gate.release.Signal();
    thread.WaitForExit();
}

// The -1 defaults lie outside the scheduler's range, so a reading that was not taken cannot pass
// for a real one.
struct RealTimeProbe
{
    bool started = false;
    int atStart = -1, high = -1, lowest = -1, belowNormal = -1, normal = -1, defaultPriority = -1;
};

// Runs on a real-time thread, so the Thread created here inherits that policy. It stays at the
// gate while its priority is changed and read back, step by step.
void* ProbeRealTimePriorities(void* userData)
{
    RealTimeProbe* probe = static_cast<RealTimeProbe*>(userData);
    Gate gate;
    Thread thread;
    thread.Run(&WaitAtGate, &gate);
    gate.started.WaitForSignal();
    probe->started = true;
    probe->defaultPriority = thread.GetPlatformThread().GetDefaultPriority();
    probe->atStart = CurrentSchedulingPriority(thread);
    thread.SetPriority(kHighPriority);
    probe->high = CurrentSchedulingPriority(thread);
    thread.SetPriority(static_cast<ThreadPriority>(3));
    probe->lowest = CurrentSchedulingPriority(thread);
    thread.SetPriority(kBelowNormalPriority);
    probe->belowNormal = CurrentSchedulingPriority(thread);
    thread.SetPriority(kNormalPriority);
    probe->normal = CurrentSchedulingPriority(thread);
    gate.release.Signal();
    thread.WaitForExit();
    return nullptr;
}

TEST(Thread, RealTimePrioritiesMapToSchedulerRangeAndNormalRestoresTheStart)
{
    // A thread started from a round-robin thread inherits its policy and priority.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Without explicit scheduling the policy and priority set below would be ignored and the
    // creating thread's values used.
    pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attributes, SCHED_RR);
    sched_param parameters = {};
    parameters.sched_priority = 20;
    pthread_attr_setschedparam(&attributes, &parameters);
    RealTimeProbe probe;
    pthread_t creator;
    int result = pthread_create(&creator, &attributes, &ProbeRealTimePriorities, &probe);
    pthread_attr_destroy(&attributes);
    // Real-time policies usually need a privilege. Without it creation fails, and the test is
    // skipped rather than failed.
    if (result != 0)
        GTEST_SKIP() << "real-time scheduling not permitted here (" << strerror(result) << ")";
    pthread_join(creator, nullptr);

    ASSERT_TRUE(probe.started);
    EXPECT_EQ(20, probe.defaultPriority);
    EXPECT_EQ(20, probe.atStart);
    EXPECT_EQ(sched_get_priority_max(SCHED_RR), probe.high);
    EXPECT_EQ(sched_get_priority_min(SCHED_RR), probe.lowest);
    int minimum = sched_get_priority_min(SCHED_RR);
    // With Linux's round-robin range of 1 to 99 this is 1 + 19 / 2 = 10.
    EXPECT_EQ(minimum + (20 - minimum) / 2, probe.belowNormal);
    EXPECT_EQ(20, probe.normal);
}

TEST(MainThread, OnlyTheMainThreadIsMain)
{
    EXPECT_TRUE(Thread::IsMainThread());
    EXPECT_TRUE(CurrentThread::IsMainThread());
    EXPECT_TRUE(pthread_equal(Thread::mainThreadId, pthread_self()));
    // Starts as true, so the false expected below can only come from the worker.
    bool workerIsMain = true;
    std::thread worker([&] { workerIsMain = Thread::IsMainThread(); });
    worker.join();
    EXPECT_FALSE(workerIsMain);
}
} // namespace
