/*
 * Exercises the global job system through its free functions: scheduling, fences, dependencies,
 * for-each groups, range splitting, batching and shutdown. Fixture tests pick a worker count
 * first. With zero workers nothing runs until the test thread waits or executes a job, so exact
 * intermediate states can be checked; with several workers the tests look for ordering violations
 * instead. Jobs receive raw pointers to counters, logs or chain steps living in the test body, so
 * those objects must outlive the wait or shutdown that finishes the jobs.
 */
#include "Runtime/Foundation/Jobs/JobSystem.h"

#include "Runtime/Foundation/Jobs/JobBatchDispatcher.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// Each test calls Start itself, because the worker count decides what it can observe. TearDown
// destroys the queue even after a test that has already done so, so DestroyJobQueue has to accept
// being called with no queue left.
class JobSystem : public testing::Test
{
protected:
    void Start(int workers) { CreateJobQueue("Orvex Job System", "Worker Thread", workers); }
    void TearDown() override { DestroyJobQueue(); }
};

struct Counter
{
    std::atomic<int> value{0};
};

void Increment(void* userData)
{
    static_cast<Counter*>(userData)->value.fetch_add(1);
}

// The fields are plain rather than atomic because a record serves one pending job at a time.
struct ThreadRecord
{
    pthread_t thread{};
    int calls = 0;
};

void RecordThread(void* userData)
{
    ThreadRecord* record = static_cast<ThreadRecord*>(userData);
    record->thread = pthread_self();
    ++record->calls;
}

// Appends the job's tag to a log shared by the jobs of one test.
struct OrderLog
{
    // Atomic because jobs on different threads may append; fetch_add returns the old value, so
    // each job gets its own slot.
    std::atomic<int> next{0};
    int entries[64] = {};
};
struct OrderedJob
{
    OrderLog* log;
    int tag;
};
// The slot is claimed and filled when the job runs, so the order of entries is the order of
// execution. There is no bounds check: a test may log at most 64 jobs.
void AppendToLog(void* userData)
{
    OrderedJob* job = static_cast<OrderedJob*>(userData);
    job->log->entries[job->log->next.fetch_add(1)] = job->tag;
}

// Reads the tag on the group's own job stack, narrowed to 32 bits to compare with a fence version.
// The fence must still have its group.
uint32_t CurrentTag(const JobWaitHandle& fence)
{
    return static_cast<uint32_t>(fence.group->jobs.GetTag());
}
} // namespace

TEST_F(JobSystem, WithoutWorkersTheWaitingThreadRunsTheJob)
{
    Start(0);
    EXPECT_EQ(0, GetJobQueueThreadCount());
    // With no workers, splitting gains nothing, so 1000 items stay in a single job.
    EXPECT_EQ(1, CalculateJobCount(1000, 64));

    ThreadRecord record;
    JobWaitHandle fence;
    ScheduleJob(fence, &RecordThread, &record);
    // Without workers the job stays queued, so the pending state can be checked without a race
    // before the wait below.
    EXPECT_TRUE(fence.HasGroup());
    EXPECT_FALSE(IsFenceDone(fence));
    EXPECT_EQ(0, record.calls);

    SyncFence(fence);
    EXPECT_FALSE(fence.HasGroup());
    EXPECT_EQ(1, record.calls);
    EXPECT_TRUE(pthread_equal(pthread_self(), record.thread));
}

TEST_F(JobSystem, QueuedGroupNobodyWaitsOnIsMovedToTheJobStackByTheNextWait)
{
    Start(0);
    Counter first, second;
    JobWaitHandle firstFence, secondFence;
    ScheduleJob(firstFence, &Increment, &first);
    ScheduleJob(secondFence, &Increment, &second);
    JobWaitHandle firstCopy = firstFence;

    SyncFence(secondFence);
    EXPECT_EQ(1, second.value.load());
    // The first group left the group queue: kicked, its job on the job stack.
    EXPECT_EQ(0, first.value.load());
    // A tag one below the fence's version marks a group that has been kicked but is not complete,
    // which tells it apart from one still untouched in the queue.
    EXPECT_EQ(firstCopy.version - 1, CurrentTag(firstCopy));

    EXPECT_TRUE(ExecuteOneJob());
    EXPECT_EQ(1, first.value.load());
    EXPECT_TRUE(IsFenceDone(firstCopy));
}

TEST_F(JobSystem, StaleFenceToARecycledGroupReadsComplete)
{
    Start(0);
    Counter counter;
    JobWaitHandle fence;
    ScheduleJob(fence, &Increment, &counter);
    // Copied before the wait, since SyncFence clears the fence it is given.
    JobWaitHandle stale = fence;
    SyncFence(fence);

    // The free list hands the same group out again, with a newer version.
    JobWaitHandle reused;
    ScheduleJob(reused, &Increment, &counter);
    ASSERT_EQ(stale.group, reused.group);
    EXPECT_NE(stale.version, reused.version);
    EXPECT_FALSE(IsFenceDone(reused));
    // Both fences point at the same group, so the version alone tells the finished use from the
    // pending one. Comparing group pointers would make the old fence look pending again.
    EXPECT_TRUE(IsFenceDone(stale));

    SyncFence(stale);
    EXPECT_EQ(1, counter.value.load()); // waiting on the stale fence ran nothing
    SyncFence(reused);
    EXPECT_EQ(2, counter.value.load());
}

TEST_F(JobSystem, DependentJobRunsAfterAnUnkickedDependencyWhicheverIsTakenFirst)
{
    // The dependent is waited on (or kicked at once) while its dependency
    // still sits untouched in the group queue.
    struct Case
    {
        const char* name;
        int32_t dependentFlags;
    };
    const Case cases[] = {{"queued", kScheduleJobQueued}, {"immediate", kScheduleJobImmediate}};
    Start(0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OrderLog log;
        OrderedJob a{&log, 1}, b{&log, 2};
        JobWaitHandle fenceA, fenceB;
        ScheduleJob(fenceA, &AppendToLog, &a);
        ScheduleJobDepends(fenceB, &AppendToLog, &b, fenceA, c.dependentFlags);
        // Only the dependent is waited on. With no workers this thread has to find and run the
        // dependency first, or the log would start with 2 or the wait would never end.
        SyncFence(fenceB);
        ASSERT_EQ(2, log.next.load());
        EXPECT_EQ(1, log.entries[0]);
        EXPECT_EQ(2, log.entries[1]);
        // The dependency reads complete although nothing has waited on it directly.
        EXPECT_TRUE(IsFenceDone(fenceA));
        SyncFence(fenceA);
    }
}

namespace
{
struct ChainStep
{
    std::atomic<int>* done;
    int index;
    std::atomic<int>* violations;
};
// Checks that exactly the steps before this one have finished: step 5 expects done to be 5 and
// leaves 6. The separate load and store are deliberate, since an atomic increment would hide two
// steps that overlap.
void RunChainStep(void* userData)
{
    ChainStep* step = static_cast<ChainStep*>(userData);
    if (step->done->load() != step->index)
        step->violations->fetch_add(1);
    // Gives other threads a chance to run between the check and the store, so a step released too
    // early is more likely to be caught.
    std::this_thread::yield();
    step->done->store(step->index + 1);
}
} // namespace

TEST_F(JobSystem, DependenciesOrderWorkAcrossGroupsOnWorkers)
{
    Start(3);
    const int kSteps = 200;
    std::atomic<int> done{0};
    std::atomic<int> violations{0};
    // Sized up front, so the addresses of the steps handed to jobs stay valid while later steps
    // are filled in.
    std::vector<ChainStep> steps(kSteps);
    std::vector<JobWaitHandle> fences(kSteps);
    for (int i = 0; i < kSteps; ++i)
    {
        steps[i] = ChainStep{&done, i, &violations};
        // The first step gets an empty fence as its dependency. Every third step is immediate, so
        // the chain crosses both ways of scheduling.
        ScheduleJobDepends(fences[i], &RunChainStep, &steps[i], i > 0 ? fences[i - 1] : JobWaitHandle(),
                           i % 3 == 0 ? kScheduleJobImmediate : kScheduleJobQueued);
    }
    // The last step depends on the whole chain, so this one wait covers all 200 steps; the loop
    // below merely confirms and clears the fences.
    SyncFence(fences[kSteps - 1]);
    EXPECT_EQ(kSteps, done.load());
    EXPECT_EQ(0, violations.load());
    for (JobWaitHandle& fence : fences)
    {
        EXPECT_TRUE(IsFenceDone(fence));
        SyncFence(fence);
    }
}

namespace
{
struct ForEachData
{
    // Has no initialiser, so a test that checks individual items must zero them first. Indices
    // must stay below 1000.
    std::atomic<int> items[1000];
    std::atomic<int> finished{0};
    std::atomic<int> combines{0};
    // Starts at -1 so that a combine that never ran differs from one that ran before any item
    // finished, which would store 0.
    std::atomic<int> finishedAtCombine{-1};
    uint32_t count = 0;
};
void ForEachItem(void* userData, unsigned index)
{
    ForEachData* data = static_cast<ForEachData*>(userData);
    data->items[index].fetch_add(1);
    data->finished.fetch_add(1);
}
// Takes a snapshot of the finished count. It equals the item count only if the combine ran after
// the last item.
void ForEachCombine(void* userData)
{
    ForEachData* data = static_cast<ForEachData*>(userData);
    data->finishedAtCombine = data->finished.load();
    data->combines.fetch_add(1);
}
} // namespace

TEST_F(JobSystem, ForEachRunsEveryIndexOnceAndCombinesOnceAfterAll)
{
    Start(3);
    // Goes from a single item up to 1000, which fills the items array exactly.
    const uint32_t counts[] = {1, 7, 16, 1000};
    for (uint32_t count : counts)
    {
        SCOPED_TRACE(count);
        for (int round = 0; round < 20; ++round)
        {
            ForEachData data;
            for (auto& item : data.items)
                item = 0;
            JobWaitHandle fence;
            ScheduleJobForEach(fence, &ForEachItem, &data, count, &ForEachCombine,
                               round % 2 ? kScheduleJobImmediate : kScheduleJobQueued);
            SyncFence(fence);
            ASSERT_EQ(1, data.combines.load());
            ASSERT_EQ(static_cast<int>(count), data.finishedAtCombine.load());
            // A skipped index would read 0 and one handed to two jobs would read 2, faults that
            // can cancel out in the total.
            for (uint32_t i = 0; i < count; ++i)
                ASSERT_EQ(1, data.items[i].load()) << "index " << i;
        }
    }
}

TEST_F(JobSystem, ForEachOverNoItemsSyncsTheFenceAndSchedulesNothing)
{
    Start(0);
    Counter counter;
    JobWaitHandle fence;
    ScheduleJob(fence, &Increment, &counter);
    // The fence still holds the earlier job, which this call has to finish before it returns. The
    // user data is null, so neither callback may run.
    ScheduleJobForEach(fence, &ForEachItem, nullptr, 0, &Increment);
    EXPECT_EQ(1, counter.value.load()); // the earlier job ran, the combine did not
    EXPECT_FALSE(fence.HasGroup());
    EXPECT_FALSE(ExecuteOneJob());
}

TEST_F(JobSystem, DifferentJobsEachRunOnceAndAnEmptyDependsCallLeavesTheFenceAlone)
{
    Start(2);
    Counter counters[5];
    JobFunctionAndData jobs[5];
    for (int i = 0; i < 5; ++i)
        jobs[i] = JobFunctionAndData{&Increment, &counters[i]};
    JobWaitHandle fence;
    ScheduleDifferentJobs(fence, jobs, 5);
    SyncFence(fence);
    for (Counter& counter : counters)
        EXPECT_EQ(1, counter.value.load());

    Counter blocked;
    JobWaitHandle pending;
    // A main-thread job, so the two workers cannot run it in the meantime and the zero count below
    // is certain.
    ScheduleJob(pending, &Increment, &blocked, kScheduleJobMainThread);
    ScheduleDifferentJobsDepends(pending, jobs, 0, JobWaitHandle());
    EXPECT_TRUE(pending.HasGroup()); // not synced: the call did nothing
    EXPECT_EQ(0, blocked.value.load());
    SyncFence(pending);
    EXPECT_EQ(1, blocked.value.load());
}

TEST_F(JobSystem, MainThreadJobsRunOnlyOnTheMainThread)
{
    Start(3);
    ThreadRecord record;
    JobWaitHandle fence;
    ScheduleJob(fence, &RecordThread, &record, kScheduleJobMainThread);
    // Gives the three workers time to take the job wrongly before the count is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(0, record.calls); // workers leave it alone
    EXPECT_TRUE(ExecuteMainThreadJob());
    EXPECT_EQ(1, record.calls);
    EXPECT_TRUE(pthread_equal(pthread_self(), record.thread));
    EXPECT_TRUE(IsFenceDone(fence));
    EXPECT_FALSE(ExecuteMainThreadJob());

    ScheduleJob(fence, &RecordThread, &record, kScheduleJobMainThread);
    SyncFence(fence); // the waiting main thread runs it itself
    EXPECT_EQ(2, record.calls);
    EXPECT_TRUE(pthread_equal(pthread_self(), record.thread));
}

TEST_F(JobSystem, JobDependingOnAMainThreadGroupWaitsForIt)
{
    Start(2);
    OrderLog log;
    OrderedJob mainJob{&log, 1}, workerJob{&log, 2};
    JobWaitHandle mainFence, workerFence;
    ScheduleJob(mainFence, &AppendToLog, &mainJob, kScheduleJobMainThread);
    ScheduleJobDepends(workerFence, &AppendToLog, &workerJob, mainFence);
    // The worker job needs mainJob, which only this thread may run, so the wait itself has to run
    // main-thread work or it would never return.
    SyncFence(workerFence);
    while (ExecuteMainThreadJob())
    {
    }
    SyncFence(mainFence);
    ASSERT_EQ(2, log.next.load());
    EXPECT_EQ(1, log.entries[0]);
    EXPECT_EQ(2, log.entries[1]);
}

TEST(JobSplitting, CalculateJobCountFollowsWorkersItemsAndTheCap)
{
    struct Case
    {
        int workers, items, minimum, expected;
    };
    // The expected counts fit twice the workers plus one, held at 16: 3 workers give 8, 1 gives 4,
    // and 15 would give 32. The minimum acts as a divisor rounded up, not as a floor on job size:
    // 100 items at 64 give 2 jobs. No items give 0 jobs even without workers.
    const Case cases[] = {
        {0, 1000, 64, 1},    {3, 1000, 64, 8}, {3, 0, 64, 0},    {0, 0, 64, 0},
        {15, 100000, 1, 16}, {3, 100, 64, 2},  {7, 1000, 1, 16}, {1, 1000, 1, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CalculateJobCountForWorkers(c.workers, c.items, c.minimum))
            << c.workers << " workers, " << c.items << " items, " << c.minimum << " per job";
}

TEST(JobSplitting, BuildJobRangesGivesEqualRangesAndTheRemainderLast)
{
    BlockRange ranges[16];
    // 10 items over 4 jobs round up to 3 per range, starting at 0, 3, 6 and 9, which leaves 1 for
    // the last.
    ASSERT_EQ(4, BuildJobRanges(ranges, 10, 4));
    const int64_t sizes[] = {3, 3, 3, 1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(i * 3, ranges[i].startIndex);
        EXPECT_EQ(sizes[i], ranges[i].rangeSize);
        EXPECT_EQ(4, ranges[i].rangesTotal);
    }
    EXPECT_EQ(0, BuildJobRanges(ranges, 0, 4));
}

TEST_F(JobSystem, ThousandItemsOnThreeWorkersGiveEightRangesOf125)
{
    Start(3);
    BlockRange ranges[16];
    // Joins the two steps tested above: three workers allow 8 jobs for 1000 items, and 1000 / 8 is
    // 125 with no remainder.
    ASSERT_EQ(8, BuildJobBlockRanges(ranges, 1000, 64));
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(i * 125, ranges[i].startIndex);
        EXPECT_EQ(125, ranges[i].rangeSize);
    }
}

TEST(JobSplitting, AddRangesToJobBlocksPacksOwnersIntoBlocks)
{
    JobBlockState state(100);
    dynamic_array<BlockRange> ranges;
    dynamic_array<int> owners;

    // Blocks hold 100 items. The 150 items fill block 0 and leave 50 in block 1; the next owner's
    // 80 top up block 1 with 50 and put 30 in block 2.
    JobRangeSpan first = AddRangesToJobBlocks(state, 150, ranges, owners);
    EXPECT_EQ(0, first.firstRange);
    EXPECT_EQ(2, first.rangeCount);
    JobRangeSpan second = AddRangesToJobBlocks(state, 80, ranges, owners);
    EXPECT_EQ(2, second.firstRange);
    EXPECT_EQ(2, second.rangeCount);

    struct Expected
    {
        int64_t start, size;
        int owner;
    };
    // Starts count from 0 again for each owner, and the owner number is the position of the call
    // that added the range.
    const Expected expected[] = {{0, 100, 0}, {100, 50, 0}, {0, 50, 1}, {50, 30, 1}};
    ASSERT_EQ(4u, ranges.size());
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i].start, ranges[i].startIndex) << i;
        EXPECT_EQ(expected[i].size, ranges[i].rangeSize) << i;
        EXPECT_EQ(expected[i].owner, owners[i]) << i;
    }
    ASSERT_EQ(3u, state.blocks.size());
    EXPECT_EQ(0, state.blocks[0].firstRange);
    EXPECT_EQ(1, state.blocks[0].rangeCount);
    // Block 1 spans ranges 1 and 2, which belong to different owners: a block is a run of
    // neighbouring ranges, not the work of one owner.
    EXPECT_EQ(1, state.blocks[1].firstRange);
    EXPECT_EQ(2, state.blocks[1].rangeCount);
    EXPECT_EQ(3, state.blocks[2].firstRange);
    EXPECT_EQ(1, state.blocks[2].rangeCount);
}

TEST_F(JobSystem, BatchDispatcherKicksEverySecondJobAndTheRestOnDestruction)
{
    Start(0);
    Counter counter;
    JobWaitHandle fences[3];
    {
        // The second argument is the batch size: the second job brings the pending count to 2,
        // which kicks both and resets it to 0.
        JobBatchDispatcher dispatcher(0, 2);
        dispatcher.ScheduleJob(fences[0], &Increment, &counter);
        EXPECT_EQ(1, dispatcher.GetPendingCount());
        dispatcher.ScheduleJob(fences[1], &Increment, &counter);
        EXPECT_EQ(0, dispatcher.GetPendingCount());
        dispatcher.ScheduleJob(fences[2], &Increment, &counter);
        EXPECT_EQ(1, dispatcher.GetPendingCount());

        // Only the kicked pair is in the group queue.
        EXPECT_TRUE(ExecuteOneJob());
        EXPECT_TRUE(ExecuteOneJob());
        EXPECT_FALSE(ExecuteOneJob());
        EXPECT_EQ(2, counter.value.load());
    }
    // Leaving the scope destroyed the dispatcher, which kicked the third job although its batch
    // was not full.
    EXPECT_TRUE(ExecuteOneJob());
    EXPECT_EQ(3, counter.value.load());
    for (JobWaitHandle& fence : fences)
    {
        EXPECT_TRUE(IsFenceDone(fence));
        SyncFence(fence);
    }
}

TEST_F(JobSystem, BatchedJobsHonourDependenciesOnWorkers)
{
    Start(3);
    const int kSteps = 100;
    std::atomic<int> done{0};
    std::atomic<int> violations{0};
    std::vector<ChainStep> steps(kSteps);
    std::vector<JobWaitHandle> fences(kSteps);
    {
        // The inner scope matters: destroying the dispatcher kicks whatever is still pending, so
        // the last fence is in the queue before it is waited on.
        JobBatchDispatcher dispatcher(0, JobBatchDispatcher::kWorkerCountLimit);
        for (int i = 0; i < kSteps; ++i)
        {
            steps[i] = ChainStep{&done, i, &violations};
            dispatcher.ScheduleJobDepends(fences[i], &RunChainStep, &steps[i],
                                          i > 0 ? fences[i - 1] : JobWaitHandle());
        }
    }
    SyncFence(fences[kSteps - 1]);
    EXPECT_EQ(kSteps, done.load());
    EXPECT_EQ(0, violations.load());
    for (JobWaitHandle& fence : fences)
        SyncFence(fence);
}

TEST_F(JobSystem, FenceListStandsForAllItsGroups)
{
    Start(2);
    ForEachData data[3];
    for (ForEachData& d : data)
        for (auto& item : d.items)
            item = 0;
    JobFenceListSlot slot;
    BeginJobFenceList(slot, 2); // a third group makes the list grow
    for (ForEachData& d : data)
        AddJobFenceListJob(slot, &ForEachItem, &d, 100, JobWaitHandle(), &ForEachCombine);
    EndJobFenceList(slot);
    EXPECT_EQ(nullptr, slot.list);
    // Ending the list gives up the list itself and leaves one fence that stands for all three
    // for-each groups, combines included.
    ASSERT_TRUE(slot.fence.HasGroup());
    SyncFence(slot.fence);
    for (ForEachData& d : data)
    {
        EXPECT_EQ(100, d.finished.load());
        EXPECT_EQ(1, d.combines.load());
    }
}

TEST_F(JobSystem, SteadyStateSchedulingAllocatesNothing)
{
    // No workers, so each round draws from the pools in the same order and the allocation count is
    // repeatable.
    Start(0);
    BaseAllocator* allocator = GetMemoryManager().GetAllocatorForLabel(kMemThread);
    ASSERT_NE(nullptr, allocator);
    Counter counter;
    ForEachData data;
    JobWaitHandle fences[32];
    auto round = [&]
    {
        for (int i = 0; i < 31; ++i)
            ScheduleJobDepends(fences[i], &Increment, &counter, i > 0 ? fences[i - 1] : JobWaitHandle());
        ScheduleJobForEach(fences[31], &ForEachItem, &data, 16, &ForEachCombine);
        for (JobWaitHandle& fence : fences)
            SyncFence(fence);
    };
    // The first round may allocate while the pools fill. The ten that follow must reuse those
    // groups and nodes, fences 0 to 30 being chained and the last a for-each.
    round();
    int allocationsBefore = allocator->GetAllocationCount();
    for (int i = 0; i < 10; ++i)
        round();
    EXPECT_EQ(allocationsBefore, allocator->GetAllocationCount());
    // 31 plain jobs in each of 11 rounds, the warm-up included, make 341.
    EXPECT_EQ(31 * 11, counter.value.load());
}

TEST(JobSystemAbsent, ScheduleCallsRunTheWorkAtOnce)
{
    // Uses no fixture because it needs the queue to be absent, so tests run earlier in the process
    // must have destroyed theirs.
    ASSERT_FALSE(JobQueueExists());
    Counter counter;
    JobWaitHandle fence;
    ScheduleJob(fence, &Increment, &counter);
    EXPECT_EQ(1, counter.value.load());
    EXPECT_FALSE(fence.HasGroup());
    ForEachData data;
    ScheduleJobForEach(fence, &ForEachItem, &data, 10, &ForEachCombine);
    EXPECT_EQ(10, data.finishedAtCombine.load());
    EXPECT_TRUE(IsFenceDone(fence));
}

namespace
{
struct SlowJob
{
    std::atomic<int>* counter;
};
// The short sleep keeps most of the 300 jobs unfinished when shutdown begins.
void RunSlowJob(void* userData)
{
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    static_cast<SlowJob*>(userData)->counter->fetch_add(1);
}
} // namespace

TEST_F(JobSystem, ShutdownWithQueuedWorkRunsEveryJobWithoutHanging)
{
    const int workerCounts[] = {0, 2};
    for (int workers : workerCounts)
    {
        SCOPED_TRACE(workers);
        Start(workers);
        std::atomic<int> counter{0};
        SlowJob job{&counter};
        const int kGroups = 300;
        std::vector<JobWaitHandle> fences(kGroups);
        // Odd jobs depend on the even one before them, and every fifth is a main-thread job. The
        // patterns cross: job 1 waits for main-thread job 0, and main-thread job 5 waits for
        // queued job 4.
        for (int i = 0; i < kGroups; ++i)
            ScheduleJobDepends(fences[i], &RunSlowJob, &job, i % 2 ? fences[i - 1] : JobWaitHandle(),
                               i % 5 == 0 ? kScheduleJobMainThread : kScheduleJobQueued);
        auto started = std::chrono::steady_clock::now();
        // Nothing has waited on the fences, so shutdown has to run queued, dependent and
        // main-thread work itself, with or without workers.
        DestroyJobQueue();
        EXPECT_EQ(kGroups, counter.load());
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    }
}

namespace
{
struct StressChain
{
    std::atomic<int> done{0};
    std::atomic<int> violations{0};
};
struct StressStep
{
    StressChain* chain;
    int index;
};
void RunStressStep(void* userData)
{
    StressStep* step = static_cast<StressStep*>(userData);
    if (step->chain->done.load() != step->index)
        step->chain->violations.fetch_add(1);
    step->chain->done.store(step->index + 1);
}
// The user data is an array of eight counters shared by all threads; 64 items add 8 to each.
void RunStressForEach(void* userData, unsigned index)
{
    static_cast<std::atomic<int>*>(userData)[index % 8].fetch_add(1);
}
} // namespace

TEST_F(JobSystem, StressManyThreadsScheduleThousandsOfDependentGroups)
{
    // Every group and node the run draws is back in the pools and released
    // when the job system goes (when no other queue keeps the pools alive).
    BaseAllocator* allocator = GetMemoryManager().GetAllocatorForLabel(kMemThread);
    int allocationsBefore = allocator->GetAllocationCount();
    // Read before Start, since the queue created there would be counted too.
    bool onlyQueue = JobQueue::GetLiveQueueCount() == 0;
    Start(7);
    const int kThreads = 6;
    const int kSteps = 400;
    const int kRounds = 3;
    std::vector<StressChain> chains(kThreads);
    std::atomic<int> forEachCounts[8];
    for (auto& c : forEachCounts)
        c = 0;
    auto started = std::chrono::steady_clock::now();

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                MemoryManagerThreadInitialize();
                StressChain& chain = chains[t];
                std::vector<StressStep> steps(kSteps);
                std::vector<JobWaitHandle> fences(kSteps);
                for (int round = 0; round < kRounds; ++round)
                {
                    // Resetting is possible because the previous round synced every fence, so no
                    // job of this chain is still running.
                    chain.done = 0;
                    for (int i = 0; i < kSteps; ++i)
                    {
                        steps[i] = StressStep{&chain, i};
                        JobWaitHandle dependency = i > 0 ? fences[i - 1] : JobWaitHandle();
                        // True for i = 25, 75 and so on up to 375, which is 8 times in 400 steps.
                        if (i % 50 == 25)
                        {
                            // A for-each in the middle of the chain, itself ordered.
                            JobWaitHandle forEach;
                            ScheduleJobForEachDepends(forEach, &RunStressForEach, forEachCounts, 64,
                                                      dependency, nullptr);
                            SyncFence(forEach);
                        }
                        // Adding the thread number shifts which steps are immediate, so the
                        // threads do not all mix the flags in the same pattern.
                        ScheduleJobDepends(fences[i], &RunStressStep, &steps[i], dependency,
                                           (i + t) % 4 == 0 ? kScheduleJobImmediate : kScheduleJobQueued);
                        // Lets the scheduling thread run a job now and then, possibly one from
                        // another thread's chain.
                        if (i % 97 == 0)
                            ExecuteOneJob();
                    }
                    SyncFence(fences[kSteps - 1]);
                    for (JobWaitHandle& fence : fences)
                        SyncFence(fence);
                    // Adds 1000 so that a round that stopped short stands out from a few steps out
                    // of order.
                    if (chain.done.load() != kSteps)
                        chain.violations.fetch_add(1000);
                }
                MemoryManagerThreadCleanup();
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(0, chains[t].violations.load()) << "thread " << t;
    int forEachTotal = 0;
    for (auto& c : forEachCounts)
        forEachTotal += c.load();
    // 6 threads, 3 rounds, 8 for-each calls a round and 64 items each make 9216.
    EXPECT_EQ(kThreads * kRounds * (kSteps / 50) * 64, forEachTotal);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    // Destroyed here rather than in TearDown so that the allocation count can be compared
    // afterwards.
    DestroyJobQueue();
    if (onlyQueue)
    {
        EXPECT_EQ(allocationsBefore, allocator->GetAllocationCount());
    }
}

namespace
{
// Holds a job in place: entered tells the test that a worker is inside it, and open lets it
// finish.
struct Gate
{
    std::atomic<bool> open{false};
    std::atomic<bool> entered{false};
};
void WaitAtGate(void* userData)
{
    Gate* gate = static_cast<Gate*>(userData);
    gate->entered.store(true);
    while (!gate->open.load())
        std::this_thread::yield();
}

// Polls a fence without helping: only the workers can finish it.
bool FenceDoneWithin(const JobWaitHandle& fence, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!IsFenceDone(fence))
    {
        // Checked after the fence, so a fence that is already done counts as success even past the
        // limit.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}
} // namespace

TEST_F(JobSystem, ParkedDependentIsReleasedByItsFenceWithoutAWait)
{
    Start(2);
    Gate gate;
    Counter counter;
    JobWaitHandle fenceA, fenceB;
    ScheduleJob(fenceA, &WaitAtGate, &gate);
    ScheduleJobDepends(fenceB, &Increment, &counter, fenceA);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!gate.entered.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // One worker is held at the gate; this gives the other time to run the dependent too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(counter.value.load(), 0) << "the dependent waits for its fence";
    EXPECT_FALSE(IsFenceDone(fenceB));
    gate.open.store(true);
    // Polled rather than synced, because a waiting thread may run the job itself and hide a
    // dependent that was never released.
    EXPECT_TRUE(FenceDoneWithin(fenceB, std::chrono::seconds(30)))
        << "the fence releases the parked dependent";
    EXPECT_EQ(counter.value.load(), 1);
    SyncFence(fenceA);
    SyncFence(fenceB);
}

TEST_F(JobSystem, DependentOfACompleteFenceRunsAtOnce)
{
    Start(1);
    Counter counter;
    JobWaitHandle fenceA, fenceB;
    ScheduleJob(fenceA, &Increment, &counter);
    SyncFence(fenceA);
    // The wait above cleared fenceA, so the dependency passed here has no group and has to count
    // as complete.
    ScheduleJobDepends(fenceB, &Increment, &counter, fenceA);
    EXPECT_TRUE(FenceDoneWithin(fenceB, std::chrono::seconds(30)));
    EXPECT_EQ(counter.value.load(), 2);
    SyncFence(fenceB);
}
