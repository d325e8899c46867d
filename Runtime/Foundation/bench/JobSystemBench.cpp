// The job system against a job pool built the plain way (one std::mutex, one
// std::condition_variable, a std::deque of jobs, dependents parked on their
// dependency until it finishes), both with the same number of workers
// (processors - 1) and the same four shapes: schedule-and-sync of one empty
// job, 4096 independent empty jobs, a for-each over 4096 items and a chain of
// 1000 dependent groups. In both, the waiting thread runs queued jobs while it
// waits. "allocations" reports how many blocks under the Thread label the
// timed loop added (0: the pools alone served it).
#include <benchmark/benchmark.h>

#include "Runtime/Foundation/Jobs/JobBatchDispatcher.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{
const int kManyJobs = 4096;
const int kChainLength = 1000;

// Leaves one processor for the thread that waits, since it runs jobs too: 8 processors give 7
// workers. A single processor gives 0, and the waiting thread then has to run the whole queue
// itself.
int WorkerCount()
{
    return std::max(GetProcessorCount() - 1, 0);
}

// The memory barrier for the compiler stops it from treating the call as free of effects, while
// adding next to no work of its own.
void EmptyJob(void*)
{
    benchmark::ClobberMemory();
}
void EmptyForEach(void*, unsigned)
{
    benchmark::ClobberMemory();
}

// ---------------------------------------------------------------------------
// Baseline: a locked job pool.

class LockedJobPool
{
public:
    // The caller owns the group. Queued tasks and the dependents lists keep raw pointers to it, so
    // it must stay at one address until it has finished, and may then be submitted again.
    struct Group
    {
        // Tasks of this group that have not completed yet. The task that takes it to zero finishes
        // the group, so a group needs a count of at least 1 to finish.
        std::atomic<int> remaining{0};
        // Read by Wait without the mutex. It is separate from done, which is set under the mutex
        // and tells Submit whether a dependent must be parked.
        std::atomic<bool> finished{false};
        std::vector<Group*> dependents; // guarded by the pool mutex
        Group* dependency = nullptr;
        void (*function)(void*) = nullptr;
        void (*forEach)(void*, unsigned) = nullptr;
        void* userData = nullptr;
        unsigned count = 0;
        bool done = false; // guarded by the pool mutex
    };

    explicit LockedJobPool(int workers)
    {
        for (int i = 0; i < workers; ++i)
            m_Threads.emplace_back([this] { WorkerLoop(); });
    }
    // Setting m_Quit under the mutex closes the gap between a worker's check of the predicate and
    // its sleep, so the wake-up can't be missed. Workers leave as soon as they see the flag, so
    // tasks still queued at this point are not run; wait for the groups first.
    ~LockedJobPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_Wake.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }

    void Schedule(Group& group, void (*function)(void*), void* userData, Group* dependency)
    {
        group.function = function;
        group.forEach = nullptr;
        group.userData = userData;
        group.count = 1;
        Submit(group, dependency);
    }
    void ScheduleForEach(Group& group, void (*function)(void*, unsigned), void* userData, unsigned count)
    {
        group.function = nullptr;
        group.forEach = function;
        group.userData = userData;
        group.count = count;
        Submit(group, nullptr);
    }

    // Instead of blocking, the caller takes tasks from the front of the shared queue, which may
    // belong to other groups, until its own group is finished. With no workers at all this is what
    // makes progress. The acquire load pairs with the release store in Run, so the jobs' writes
    // are visible on return.
    void Wait(Group& group)
    {
        while (!group.finished.load(std::memory_order_acquire))
        {
            Task task;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                if (m_Tasks.empty())
                {
                    // Gives up the mutex before yielding, so that a thread about to queue or
                    // finish work isn't held up by one that found nothing to do.
                    lock.unlock();
                    std::this_thread::yield();
                    continue;
                }
                task = m_Tasks.front();
                m_Tasks.pop_front();
            }
            // The lock's scope has ended here. Run locks the same non-recursive mutex when a group
            // finishes, so calling it with the lock held would deadlock.
            Run(task);
        }
    }

private:
    struct Task
    {
        Group* group;
        unsigned index;
    };

    // Resets the group, then either queues its tasks or parks it on an unfinished dependency. The
    // group must not be in flight, because the reset overwrites the counters its tasks rely on.
    void Submit(Group& group, Group* dependency)
    {
        // The count has to be in place before the tasks are queued, as a worker may run one the
        // moment the mutex is released. Relaxed order is enough, since unlocking the mutex
        // publishes these stores to whoever takes a task.
        group.remaining.store(static_cast<int>(group.count), std::memory_order_relaxed);
        group.finished.store(false, std::memory_order_relaxed);
        group.done = false;
        group.dependents.clear();
        {
            // Testing done and adding to dependents form one step under the mutex, and so do
            // setting done and walking dependents in Run. A new dependent thus either sees done or
            // is in the list when it is walked, and is never stranded.
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (dependency != nullptr && !dependency->done)
            {
                dependency->dependents.push_back(&group);
                // A parked group wakes nobody: it has no task in the queue yet. The Run call that
                // finishes the dependency queues it and sends the wake-up.
                return;
            }
            EnqueueLocked(group);
        }
        Notify(group.count);
    }

    // The caller must hold m_Mutex. One task is added per index, so a for-each group over 4096
    // items takes 4096 queue entries.
    void EnqueueLocked(Group& group)
    {
        for (unsigned i = 0; i < group.count; ++i)
            m_Tasks.push_back(Task{&group, i});
    }

    // A single task needs a single worker, and more tasks wake them all. Both callers have
    // released the mutex by then, so a woken worker doesn't run straight into a held lock.
    void Notify(unsigned count)
    {
        if (count == 1)
            m_Wake.notify_one();
        else
            m_Wake.notify_all();
    }

    // Runs one task outside the lock. If it was the group's last, it also marks the group done,
    // queues the parked dependents and releases the waiter, in that order.
    void Run(const Task& task)
    {
        Group* group = task.group;
        if (group->forEach != nullptr)
            group->forEach(group->userData, task.index);
        else
            group->function(group->userData);
        // fetch_sub returns the value before the subtraction, so exactly one task sees 1,
        // whichever order they end in. With a count of 3 the tasks see 3, 2 and 1. The
        // acquire-release order lets that last task see what the others wrote.
        if (group->remaining.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            unsigned released = 0;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                group->done = true;
                for (Group* dependent : group->dependents)
                {
                    EnqueueLocked(*dependent);
                    // Adds up tasks rather than groups, to choose the wake-up: one dependent with
                    // one job gives 1 and wakes one worker, while three such dependents give 3 and
                    // wake all.
                    released += dependent->count;
                }
            }
            // This must be the last access to the group, because a waiter that sees the flag may
            // reuse or destroy it at once. That is why the dependents are walked before it and the
            // number to wake is kept in a local.
            group->finished.store(true, std::memory_order_release);
            if (released != 0)
                Notify(released);
        }
    }

    void WorkerLoop()
    {
        for (;;)
        {
            Task task;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                // The predicate is tested under the lock before sleeping and after each wake-up,
                // so spurious wake-ups and tasks already taken by a waiting thread do no harm.
                m_Wake.wait(lock, [this] { return m_Quit || !m_Tasks.empty(); });
                if (m_Quit)
                    return;
                task = m_Tasks.front();
                m_Tasks.pop_front();
            }
            Run(task);
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<Task> m_Tasks;
    bool m_Quit = false;
    // Declared last so that the mutex, condition variable, queue and quit flag are constructed
    // before the constructor starts threads that use them.
    std::vector<std::thread> m_Threads;
};

LockedJobPool* gLockedPool = nullptr;

// Setup and teardown run outside the timed loop, so starting and joining the threads isn't
// measured.
void SetUpLockedPool(const benchmark::State&)
{
    gLockedPool = new LockedJobPool(WorkerCount());
}
void TearDownLockedPool(const benchmark::State&)
{
    delete gLockedPool;
    gLockedPool = nullptr;
}

// ---------------------------------------------------------------------------
// Job system

void SetUpJobSystem(const benchmark::State&)
{
    CreateJobQueue("Orvex Job System", "Worker Thread", WorkerCount());
}
void TearDownJobSystem(const benchmark::State&)
{
    DestroyJobQueue();
}

// Compares two readings of the label's allocation count. Start belongs right before the timed loop
// and Report right after it, so that neither the warm-up nor later work enters the difference.
struct AllocationWatch
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocatorForLabel(kMemThread);
    int before = 0;
    void Start() { before = allocator->GetAllocationCount(); }
    void Report(benchmark::State& state)
    {
        state.counters["allocations"] = allocator->GetAllocationCount() - before;
    }
};

// Untimed rounds of the same shape first: groups whose hold a worker has not
// dropped yet when the next round starts still count against the pools, so
// they reach their high-water mark only after a number of rounds.
template <class Round> void RunJobSystemShape(benchmark::State& state, int jobsPerRound, Round round)
{
    // The warm-up is bounded by time, not by rounds: a shape taking 1 ms gets about 500 rounds, a
    // quicker one many more. The clock is read between rounds, so a long round can overrun the
    // limit. The library may call a benchmark several times to settle its iteration count, and
    // each call warms up again.
    auto warmUpEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < warmUpEnd)
        round();
    AllocationWatch watch;
    watch.Start();
    for (auto _ : state)
        round();
    watch.Report(state);
    state.SetItemsProcessed(state.iterations() * jobsPerRound);
}

void BM_JobSystem_OneEmptyJob(benchmark::State& state)
{
    RunJobSystemShape(state, 1,
                      []
                      {
                          JobWaitHandle fence;
                          ScheduleJob(fence, &EmptyJob, nullptr);
                          SyncFence(fence);
                      });
}

void BM_JobSystem_IndependentJobs(benchmark::State& state)
{
    // Being static, the vector can be used in a lambda without captures and is allocated once, not
    // on each call of the benchmark.
    static std::vector<JobWaitHandle> fences(kManyJobs);
    RunJobSystemShape(state, kManyJobs,
                      []
                      {
                          for (JobWaitHandle& fence : fences)
                              ScheduleJob(fence, &EmptyJob, nullptr);
                          // All fences are synced before the round ends, so the next round doesn't
                          // overwrite a handle whose job is still pending.
                          for (JobWaitHandle& fence : fences)
                              SyncFence(fence);
                      });
}

void BM_JobSystem_IndependentJobsBatched(benchmark::State& state)
{
    static std::vector<JobWaitHandle> fences(kManyJobs);
    RunJobSystemShape(state, kManyJobs,
                      []
                      {
                          {
                              // The inner scope destroys the dispatcher before the first
                              // SyncFence, so no fence is waited for while the batch is still
                              // open.
                              JobBatchDispatcher dispatcher(0, 64);
                              for (JobWaitHandle& fence : fences)
                                  dispatcher.ScheduleJob(fence, &EmptyJob, nullptr);
                          }
                          for (JobWaitHandle& fence : fences)
                              SyncFence(fence);
                      });
}

void BM_JobSystem_ForEach(benchmark::State& state)
{
    RunJobSystemShape(state, kManyJobs,
                      []
                      {
                          JobWaitHandle fence;
                          // One group with 4096 items and one fence, against 4096 separate groups
                          // in the independent shapes. Both count 4096 items per round, so their
                          // rates compare directly.
                          ScheduleJobForEach(fence, &EmptyForEach, nullptr, kManyJobs, nullptr);
                          SyncFence(fence);
                      });
}

void BM_JobSystem_DependentChain(benchmark::State& state)
{
    static std::vector<JobWaitHandle> fences(kChainLength);
    RunJobSystemShape(state, kChainLength,
                      []
                      {
                          // Job 0 gets an empty handle because nothing precedes it; job i waits
                          // for the fence of job i - 1, so no two jobs of the chain can overlap.
                          for (int i = 0; i < kChainLength; ++i)
                              ScheduleJobDepends(fences[i], &EmptyJob, nullptr,
                                                 i > 0 ? fences[i - 1] : JobWaitHandle());
                          // Waiting for the end of the chain covers all the jobs before it. The
                          // loop that follows goes through every handle once more, by which time
                          // the work behind them is complete.
                          SyncFence(fences[kChainLength - 1]);
                          for (JobWaitHandle& fence : fences)
                              SyncFence(fence);
                      });
}

// What the scheduling thread pays to hand n jobs (one for-each group) to a
// job system whose workers are all asleep: only the schedule call is timed;
// each round first waits, untimed, until every worker sleeps again. The time
// is wall-clock time (it includes the scheduling thread's waits for a
// processor, which woken workers may take); "thread_cpu_us" is the
// processor time the thread itself spent in the call; "preemptions_per_call"
// counts the times per call the thread was switched off its processor while
// runnable (by a worker it woke, or by any other thread).
double ThreadCpuSeconds()
{
    // Processor time of the calling thread alone, in seconds: 2 s and 500000000 ns give 2.5. Time
    // spent asleep or waiting for a processor isn't included.
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

long ThreadInvoluntarySwitches()
{
    // RUSAGE_THREAD is specific to Linux and limits the figures to the calling thread. The counter
    // is a running total, so callers must subtract two readings.
    rusage usage;
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
}

void BM_JobSystem_ScheduleToSleepingWorkers(benchmark::State& state)
{
    JobQueue* queue = GetJobQueue();
    const int workers = queue->GetThreadCount();
    const uint32_t jobs = static_cast<uint32_t>(state.range(0));
    double threadCpu = 0;
    long preemptions = 0;
    for (auto _ : state)
    {
        // This polling and the sleep after it happen inside the loop but don't count, since the
        // benchmark reports only the time passed to SetIterationTime.
        while (queue->GetSleepingWorkerCount() < workers)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        // A worker counts as asleep just before its futex wait.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        JobWaitHandle fence;
        // The three readings are nested with the wall clock innermost, so the system calls for the
        // other two stay out of the reported time. The processor time does include the two
        // wall-clock reads.
        const long switchesStart = ThreadInvoluntarySwitches();
        const double cpuStart = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        ScheduleJobForEach(fence, &EmptyForEach, nullptr, jobs, nullptr);
        const auto end = std::chrono::steady_clock::now();
        threadCpu += ThreadCpuSeconds() - cpuStart;
        preemptions += ThreadInvoluntarySwitches() - switchesStart;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Waits after the measurements are taken, so running the jobs isn't charged to the
        // schedule call, and nothing is pending when the next round looks for sleeping workers.
        SyncFence(fence);
    }
    // Average per call in microseconds: 0.002 s over 1000 iterations gives 2.
    state.counters["thread_cpu_us"] = threadCpu * 1e6 / static_cast<double>(state.iterations());
    state.counters["preemptions_per_call"] =
        static_cast<double>(preemptions) / static_cast<double>(state.iterations());
}

// ---------------------------------------------------------------------------
// Baseline shapes

void BM_LockedPool_OneEmptyJob(benchmark::State& state)
{
    LockedJobPool::Group group;
    for (auto _ : state)
    {
        gLockedPool->Schedule(group, &EmptyJob, nullptr, nullptr);
        gLockedPool->Wait(group);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LockedPool_IndependentJobs(benchmark::State& state)
{
    // A group holds atomics and so can't be copied or moved. The vector is therefore created at
    // its final size, which also keeps the addresses stored in tasks stable.
    static std::vector<LockedJobPool::Group> groups(kManyJobs);
    for (auto _ : state)
    {
        for (LockedJobPool::Group& group : groups)
            gLockedPool->Schedule(group, &EmptyJob, nullptr, nullptr);
        for (LockedJobPool::Group& group : groups)
            gLockedPool->Wait(group);
    }
    state.SetItemsProcessed(state.iterations() * kManyJobs);
}

void BM_LockedPool_ForEach(benchmark::State& state)
{
    LockedJobPool::Group group;
    for (auto _ : state)
    {
        gLockedPool->ScheduleForEach(group, &EmptyForEach, nullptr, kManyJobs);
        gLockedPool->Wait(group);
    }
    state.SetItemsProcessed(state.iterations() * kManyJobs);
}

void BM_LockedPool_DependentChain(benchmark::State& state)
{
    static std::vector<LockedJobPool::Group> groups(kChainLength);
    for (auto _ : state)
    {
        for (int i = 0; i < kChainLength; ++i)
            gLockedPool->Schedule(groups[i], &EmptyJob, nullptr, i > 0 ? &groups[i - 1] : nullptr);
        // One wait is enough, because each group is queued only after the one before it is done.
        gLockedPool->Wait(groups[kChainLength - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kChainLength);
}
} // namespace

// Most of the work can happen on the workers, which the main thread's processor time would miss,
// so these benchmarks are measured by wall clock.
BENCHMARK(BM_JobSystem_OneEmptyJob)->Setup(SetUpJobSystem)->Teardown(TearDownJobSystem)->UseRealTime();
BENCHMARK(BM_LockedPool_OneEmptyJob)->Setup(SetUpLockedPool)->Teardown(TearDownLockedPool)->UseRealTime();
BENCHMARK(BM_JobSystem_IndependentJobs)->Setup(SetUpJobSystem)->Teardown(TearDownJobSystem)->UseRealTime();
BENCHMARK(BM_JobSystem_IndependentJobsBatched)
    ->Setup(SetUpJobSystem)
    ->Teardown(TearDownJobSystem)
    ->UseRealTime();
BENCHMARK(BM_LockedPool_IndependentJobs)->Setup(SetUpLockedPool)->Teardown(TearDownLockedPool)->UseRealTime();
BENCHMARK(BM_JobSystem_ForEach)->Setup(SetUpJobSystem)->Teardown(TearDownJobSystem)->UseRealTime();
BENCHMARK(BM_LockedPool_ForEach)->Setup(SetUpLockedPool)->Teardown(TearDownLockedPool)->UseRealTime();
BENCHMARK(BM_JobSystem_DependentChain)->Setup(SetUpJobSystem)->Teardown(TearDownJobSystem)->UseRealTime();
BENCHMARK(BM_LockedPool_DependentChain)->Setup(SetUpLockedPool)->Teardown(TearDownLockedPool)->UseRealTime();

// The argument is the number of jobs in the for-each group, from a single one up to 10.
BENCHMARK(BM_JobSystem_ScheduleToSleepingWorkers)
    ->Setup(SetUpJobSystem)
    ->Teardown(TearDownJobSystem)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(10)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
