#include "Runtime/Foundation/Jobs/JobQueue.h"

#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/ManagedThreadHooks.h"
#include "Runtime/Foundation/Threads/MultiWakeSemaphore.h"
#include "Testing/PollUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
void Increment(void* userData)
{
    static_cast<std::atomic<int>*>(userData)->fetch_add(1);
}

void SleepThenIncrement(void* userData)
{
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    static_cast<std::atomic<int>*>(userData)->fetch_add(1);
}

struct OrderLog
{
    int next = 0;
    int entries[8] = {};
};
struct OrderedJob
{
    OrderLog* log;
    int tag;
};
void AppendToLog(void* userData)
{
    OrderedJob* job = static_cast<OrderedJob*>(userData);
    job->log->entries[job->log->next++] = job->tag;
}
} // namespace

TEST(JobQueue, EmptyGroupGivesAnEmptyFenceAndGoesBackToThePool)
{
    JobQueue queue(0, -1, 0, "Test Queue", "Test Worker");
    JobGroup* group = queue.AllocateJobGroup(0, nullptr, 0);
    JobWaitHandle fence = queue.ScheduleGroup(group, kScheduleJobQueued);
    EXPECT_FALSE(fence.HasGroup());
    JobGroup* again = queue.AllocateJobGroup(0, nullptr, 0);
    EXPECT_EQ(group, again);
    queue.ScheduleGroup(again, kScheduleJobQueued);
}

TEST(JobQueue, GroupsAndJobNodesComeFromSlabsAndAWarmPoolAllocatesNothing)
{
    JobQueue queue(0, -1, 0, "Test Queue", "Test Worker");
    std::atomic<int> counter{0};
    auto round = [&]
    {
        std::vector<JobWaitHandle> fences;
        for (int i = 0; i < 150; ++i)
            fences.push_back(
                queue.ScheduleJob(&Increment, &counter, queue.GetDefaultFence(), kScheduleJobQueued));
        fences.push_back(queue.ScheduleJobForEach([](void* userData, unsigned) { Increment(userData); },
                                                  &counter, 50, nullptr, queue.GetDefaultFence(),
                                                  kScheduleJobQueued));
        for (const JobWaitHandle& fence : fences)
            queue.WaitForJobGroup(fence.group, fence.version);
    };
    const int before = JobQueue::GetPoolSlabCount();
    round();
    // 151 groups and 200 job nodes: a few slabs, not a block per group,
    // holder and node.
    EXPECT_LE(JobQueue::GetPoolSlabCount() - before, 8);
    const int warm = JobQueue::GetPoolSlabCount();
    round();
    EXPECT_EQ(warm, JobQueue::GetPoolSlabCount());
    EXPECT_EQ(400, counter.load());
}

TEST(JobQueue, AWaiterThatRunsAQueuedGroupItselfReturnsItToThePool)
{
    // The only worker is held in a job, so every wait below runs its group on
    // this thread while the group's holder is still in the group queue.
    JobQueue queue(1, -1, 0, "Test Queue", "Test Worker");
    struct Gate
    {
        std::atomic<bool> started{false};
        std::atomic<bool> open{false};
    } gate;
    JobWaitHandle blocker = queue.ScheduleJob(
        [](void* userData)
        {
            Gate* held = static_cast<Gate*>(userData);
            held->started.store(true);
            while (!held->open.load())
                std::this_thread::yield();
        },
        &gate, queue.GetDefaultFence(), kScheduleJobQueued);
    while (!gate.started.load())
        std::this_thread::yield();
    std::atomic<int> counter{0};
    const int before = JobQueue::GetPoolSlabCount();
    for (int i = 0; i < 200; ++i)
    {
        JobWaitHandle fence =
            queue.ScheduleJob(&Increment, &counter, queue.GetDefaultFence(), kScheduleJobQueued);
        queue.WaitForJobGroup(fence.group, fence.version);
    }
    EXPECT_EQ(before, JobQueue::GetPoolSlabCount());
    EXPECT_EQ(200, counter.load());
    gate.open.store(true);
    queue.WaitForJobGroup(blocker.group, blocker.version);
}

TEST(JobQueue, QuitWhenIdleLetsTheWorkersFinishQueuedWork)
{
    std::atomic<int> counter{0};
    {
        JobQueue queue(2, -1, 0, "Test Queue", "Test Worker");
        for (int i = 0; i < 200; ++i)
            queue.ScheduleJob(&SleepThenIncrement, &counter, queue.GetDefaultFence(), kScheduleJobQueued);
        queue.Shutdown(JobQueue::kQuitWhenIdle);
        EXPECT_EQ(200, counter.load());
        queue.Shutdown(JobQueue::kQuitNow); // a second shutdown is ignored
    }
    EXPECT_EQ(200, counter.load());
}

TEST(JobQueue, DestroyingOneQueueLeavesTheSharedPoolsToTheOthers)
{
    // Both queues draw groups and nodes from the same free lists; the second
    // one going away while the first is busy must not release them.
    CreateJobQueue("Orvex Job System", "Worker Thread", 3);
    std::atomic<int> counter{0};
    std::atomic<bool> stop{false};
    std::thread producer(
        [&]
        {
            MemoryManagerThreadInitialize();
            while (!stop.load())
            {
                JobWaitHandle fences[16];
                for (JobWaitHandle& fence : fences)
                    ScheduleJob(fence, &Increment, &counter);
                for (JobWaitHandle& fence : fences)
                    SyncFence(fence);
            }
            MemoryManagerThreadCleanup();
        });
    for (int i = 0; i < 20; ++i)
    {
        std::unique_ptr<JobQueue> other(new JobQueue(2, -1, 0, "Other Queue", "Other Worker"));
        for (int k = 0; k < 50; ++k)
            other->ScheduleJob(&Increment, &counter, other->GetDefaultFence(), kScheduleJobQueued);
    }
    stop = true;
    producer.join();
    EXPECT_GE(counter.load(), 20 * 50);
    DestroyJobQueue();
}

TEST(JobQueue, MainThreadGroupOfSeveralJobsRunsThemAllInOrder)
{
    CreateJobQueue("Orvex Job System", "Worker Thread", 2);
    OrderLog log;
    OrderedJob jobs[3] = {{&log, 1}, {&log, 2}, {&log, 3}};
    JobFunctionAndData entries[3];
    for (int i = 0; i < 3; ++i)
        entries[i] = JobFunctionAndData{&AppendToLog, &jobs[i]};
    JobWaitHandle fence;
    ScheduleDifferentJobs(fence, entries, 3, kScheduleJobMainThread);
    EXPECT_TRUE(ExecuteMainThreadJob());
    EXPECT_TRUE(IsFenceDone(fence));
    ASSERT_EQ(3, log.next);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(i + 1, log.entries[i]);
    SyncFence(fence);
    DestroyJobQueue();
}

TEST(JobSemaphore, PendingWakeUpsAreCappedAtTheThreadCount)
{
    JobSemaphore semaphore(2);
    for (int i = 0; i < 5; ++i)
        semaphore.Release();
    semaphore.Wait(); // two pending wake-ups: neither wait blocks
    semaphore.Wait();

    std::atomic<bool> woke{false};
    std::thread sleeper(
        [&]
        {
            semaphore.Wait();
            woke = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(woke.load());
    semaphore.Release();
    sleeper.join();
    EXPECT_TRUE(woke.load());
}

namespace
{
// Records which threads attached to and detached from the managed runtime.
struct AttachJournal
{
    std::mutex mutex;
    std::vector<std::thread::id> attached;
    std::vector<std::thread::id> detached;
};
AttachJournal* s_AttachJournal = nullptr;

const ManagedThreadHooks kJournalHooks = {
    []() -> void*
    {
        std::lock_guard<std::mutex> lock(s_AttachJournal->mutex);
        s_AttachJournal->attached.push_back(std::this_thread::get_id());
        return s_AttachJournal;
    },
    [](void*)
    {
        std::lock_guard<std::mutex> lock(s_AttachJournal->mutex);
        s_AttachJournal->detached.push_back(std::this_thread::get_id());
    },
    nullptr,
};

// Threads inside the blocking call of the hooks below.
std::atomic<int> s_InsideBlockingCall{0};
thread_local bool t_InsideBlockingCall = false;

const ManagedThreadHooks kBlockingHooks = {
    []() -> void* { return &s_InsideBlockingCall; },
    [](void*) {},
    [](void*, void (*function)(void*), void* userData)
    {
        t_InsideBlockingCall = true;
        s_InsideBlockingCall.fetch_add(1);
        function(userData);
        s_InsideBlockingCall.fetch_sub(1);
        t_InsideBlockingCall = false;
    },
};

void RecordWhetherInsideBlockingCall(void* userData)
{
    static_cast<std::atomic<int>*>(userData)->store(t_InsideBlockingCall ? 1 : 2);
}
} // namespace

// Jobs may touch managed objects: each worker attaches itself when it starts
// and detaches when it ends.
TEST(JobQueue, WorkersAttachToTheManagedRuntimeForTheirWholeLife)
{
    AttachJournal journal;
    s_AttachJournal = &journal;
    SetManagedThreadHooks(&kJournalHooks);
    {
        JobQueue queue(3, -1, 0, "Test Queue", "Test Worker");
        queue.Shutdown(JobQueue::kQuitWhenIdle);
    }
    SetManagedThreadHooks(nullptr);
    s_AttachJournal = nullptr;
    ASSERT_EQ(journal.attached.size(), 3u);
    EXPECT_EQ(std::count(journal.attached.begin(), journal.attached.end(), std::this_thread::get_id()), 0);
    std::vector<std::thread::id> attached = journal.attached, detached = journal.detached;
    std::sort(attached.begin(), attached.end());
    std::sort(detached.begin(), detached.end());
    EXPECT_EQ(attached, detached);
}

// An idle worker sleeps inside the runtime's blocking call, so that a
// collection leaves it alone; it leaves the call before it runs a job.
TEST(JobQueue, IdleWorkersSleepInsideTheBlockingCallAndRunJobsOutsideIt)
{
    SetManagedThreadHooks(&kBlockingHooks);
    {
        JobQueue queue(3, -1, 0, "Test Queue", "Test Worker");
        EXPECT_TRUE(BecomesTrue(
            [&] { return s_InsideBlockingCall.load() == 3 && queue.GetSleepingWorkerCount() == 3; }));
        std::atomic<int> seen{0};
        JobWaitHandle fence = queue.ScheduleJob(&RecordWhetherInsideBlockingCall, &seen,
                                                queue.GetDefaultFence(), kScheduleJobQueued);
        EXPECT_TRUE(BecomesTrue([&] { return JobQueue::IsGroupComplete(fence.group, fence.version); }));
        EXPECT_EQ(seen.load(), 2);
        EXPECT_TRUE(BecomesTrue([&] { return s_InsideBlockingCall.load() == 3; }));
        queue.Shutdown(JobQueue::kQuitWhenIdle);
    }
    SetManagedThreadHooks(nullptr);
    EXPECT_EQ(s_InsideBlockingCall.load(), 0);
}

TEST(JobSemaphore, ReleaseOfSeveralWakesThatManySleepersAndBanksTheRestUpToTheCap)
{
    JobSemaphore semaphore(4);
    std::atomic<int> woke{0};
    std::vector<std::thread> sleepers;
    for (int i = 0; i < 3; ++i)
        sleepers.emplace_back(
            [&]
            {
                semaphore.Wait();
                woke.fetch_add(1);
            });
    ASSERT_TRUE(BecomesTrue([&] { return semaphore.GetSleeperCount() == 3; }));
    semaphore.Release(2);
    ASSERT_TRUE(BecomesTrue([&] { return woke.load() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(2, woke.load());
    EXPECT_EQ(1, semaphore.GetSleeperCount());
    // One wakes the last sleeper, four are kept for later waits: the cap.
    semaphore.Release(10);
    for (std::thread& sleeper : sleepers)
        sleeper.join();
    EXPECT_EQ(3, woke.load());
    for (int i = 0; i < 4; ++i)
        semaphore.Wait();
    EXPECT_EQ(0, semaphore.GetSleeperCount());
    semaphore.Release(0); // nothing
    std::atomic<bool> lastWoke{false};
    std::thread last(
        [&]
        {
            semaphore.Wait();
            lastWoke = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(lastWoke.load());
    semaphore.Release(1);
    last.join();
    EXPECT_TRUE(lastWoke.load());
}

// The releasing thread wakes one sleeper; the woken ones wake the others
// owed, and no more.
TEST(JobSemaphore, ReleaseOfManyWakesExactlyThatManySleepersThroughTheWokenOnes)
{
    JobSemaphore semaphore(16);
    std::atomic<int> woke{0};
    std::vector<std::thread> sleepers;
    for (int i = 0; i < 12; ++i)
        sleepers.emplace_back(
            [&]
            {
                semaphore.Wait();
                woke.fetch_add(1);
            });
    ASSERT_TRUE(BecomesTrue([&] { return semaphore.GetSleeperCount() == 12; }));
    const int rounds[] = {7, 1, 4};
    int expected = 0;
    for (int count : rounds)
    {
        semaphore.Release(static_cast<uint32_t>(count));
        expected += count;
        ASSERT_TRUE(BecomesTrue([&] { return woke.load() == expected; })) << count;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(expected, woke.load()) << count;
        EXPECT_EQ(12 - expected, semaphore.GetSleeperCount()) << count;
    }
    for (std::thread& sleeper : sleepers)
        sleeper.join();
}

TEST(MultiWakeSemaphore, SignalOfSeveralWakesThatManyWaitersAndKeepsEarlySignals)
{
    MultiWakeSemaphore semaphore;
    semaphore.Signal(2);
    semaphore.WaitForSignal(); // early signals are kept
    semaphore.WaitForSignal();
    std::atomic<int> woke{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back(
            [&]
            {
                semaphore.WaitForSignal();
                woke.fetch_add(1);
            });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(0, woke.load());
    semaphore.Signal(3);
    ASSERT_TRUE(BecomesTrue([&] { return woke.load() == 3; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(3, woke.load());
    semaphore.Signal();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(4, woke.load());
}

// A lone job that a thread takes off the group queue and runs itself pushes
// nothing that a sleeper could miss: while it runs (a long job, as a physics
// step is) the idle workers go to sleep instead of spinning until it ends.
struct LongLoneJob
{
    JobQueue* queue;
    std::thread::id waiter;
    std::atomic<bool> othersSlept{false};
};
void WaitForTheIdleWorkersToSleep(void* userData)
{
    LongLoneJob* job = static_cast<LongLoneJob*>(userData);
    const int idle = job->queue->GetThreadCount() - (std::this_thread::get_id() == job->waiter ? 0 : 1);
    job->othersSlept = BecomesTrue([&] { return job->queue->GetSleepingWorkerCount() == idle; });
}

TEST(JobQueue, IdleWorkersSleepWhileAStolenLoneJobRuns)
{
    JobQueue queue(3, -1, 0, "Test Queue", "Test Worker");
    EXPECT_TRUE(BecomesTrue([&] { return queue.GetSleepingWorkerCount() == 3; }));
    for (int round = 0; round < 3; ++round)
    {
        LongLoneJob job;
        job.queue = &queue;
        job.waiter = std::this_thread::get_id();
        JobWaitHandle fence = queue.ScheduleJob(&WaitForTheIdleWorkersToSleep, &job, queue.GetDefaultFence(),
                                                kScheduleJobQueued);
        // The waiter takes the group off the queue unless the woken worker was quicker.
        while (!JobQueue::IsGroupComplete(fence.group, fence.version))
        {
            if (!queue.ExecuteOneJob())
                std::this_thread::yield();
        }
        EXPECT_TRUE(job.othersSlept.load()) << "round " << round;
    }
    queue.Shutdown(JobQueue::kQuitWhenIdle);
}

// Idle workers look for work for a short while only, then sleep; a worker
// woken for work that another thread ran meanwhile sleeps again, and sleeping
// workers still wake up for work that only they can run.
TEST(JobQueue, IdleWorkersGoBackToSleepAndWakeUpForNewWork)
{
    JobQueue queue(3, -1, 0, "Test Queue", "Test Worker");
    EXPECT_TRUE(BecomesTrue([&] { return queue.GetSleepingWorkerCount() == 3; }));

    std::atomic<int> counter{0};
    for (int round = 0; round < 3; ++round)
    {
        // Run here by the waiting thread; the woken workers may find nothing.
        JobWaitHandle fence =
            queue.ScheduleJob(&Increment, &counter, queue.GetDefaultFence(), kScheduleJobImmediate);
        queue.WaitForJobGroup(fence.group, fence.version);
        EXPECT_TRUE(BecomesTrue([&] { return queue.GetSleepingWorkerCount() == 3; })) << "round " << round;

        // Only a worker can run this one: nobody waits on it.
        JobWaitHandle queued =
            queue.ScheduleJob(&Increment, &counter, queue.GetDefaultFence(), kScheduleJobQueued);
        EXPECT_TRUE(BecomesTrue([&] { return JobQueue::IsGroupComplete(queued.group, queued.version); }))
            << "round " << round;
        EXPECT_TRUE(BecomesTrue([&] { return queue.GetSleepingWorkerCount() == 3; })) << "round " << round;
    }
    EXPECT_EQ(6, counter.load());
    queue.Shutdown(JobQueue::kQuitWhenIdle);
}
