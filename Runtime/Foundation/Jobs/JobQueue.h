#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Threads/AtomicContainers.h"
#include "Runtime/Foundation/Threads/MultiWakeSemaphore.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"

// The lock-free job queue: short functions (jobs) grouped into job groups that
// run on a pool of worker threads, with dependencies between groups and fences
// whose waiting runs queued jobs instead of sleeping.
//
// Threading contract: every operation may be called from any thread, except
// that main-thread groups run only on the main thread, and construction,
// Shutdown and destruction belong to the owner. All shared state lives in the
// lock-free containers and in atomic 32-bit counters; nothing here takes a
// lock. Groups, their holders and job nodes come from process-wide free lists
// shared by every queue, filled a slab of nodes at a time, and are released
// only when the last queue is gone, so a node is never returned to the system
// while a container may still read it.

typedef void (*JobFunc)(void* userData);
typedef void (*JobForEachFunc)(void* userData, unsigned index);

struct JobGroup;
class ManagedThreadAttachScope;

// The fence of a schedule call: a null group means complete.
struct JobWaitHandle
{
    JobGroup* group;
    uint32_t version;

    JobWaitHandle() : group(nullptr), version(0) {}
    JobWaitHandle(JobGroup* g, uint32_t v) : group(g), version(v) {}
    bool HasGroup() const { return group != nullptr; }
};

// Flag bits of the schedule calls. Bit 1 is not a schedule type: it only
// suppresses the default dependency; the remaining bits give the type.
enum JobScheduleFlags : int32_t
{
    kScheduleJobQueued = 0,    // a worker takes the group from the group queue
    kScheduleJobImmediate = 1, // the jobs go to the job stack at once
    kScheduleJobNoDefaultDependency = 2,
    kScheduleJobMainThread = 4, // run only by the main thread
};

inline int32_t JobScheduleTypeFromFlags(int32_t flags)
{
    return flags & ~kScheduleJobNoDefaultDependency;
}

// One job. Job nodes travel on atomic stacks and in the job lists of groups
// (never through queues); the payload words hold the function, the user data
// and the index word (bit 31: a for-each job that receives bits 0-30 as its
// index; clear: the function receives the user data only).
struct JobNode : public AtomicNode
{
    static constexpr uint32_t kForEachBit = 0x80000000u;

    JobGroup* group;

    void Set(void* function, void* userData, uint32_t index)
    {
        data[0] = function;
        data[1] = userData;
        data[2] = reinterpret_cast<void*>(static_cast<uintptr_t>(index));
    }
    void* GetFunction() const { return data[0]; }
    void* GetUserData() const { return data[1]; }
    uint32_t GetIndexWord() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data[2])); }
    JobNode* NextJob() const { return static_cast<JobNode*>(Next()); }
};

// Version protocol: scheduling reads the tag t and hands out the fence version
// V = t + 2. Tag V - 2: scheduled, jobs still in the list; V - 1: kicked, the
// list collects the job chains of dependent groups; V: complete. The tag only
// grows, so a fence to a recycled group reads as complete.
struct alignas(16) JobGroup
{
    static constexpr uint32_t kHeldBit = 0x80000000u;
    static constexpr uint32_t kCountMask = 0x7FFFFFFFu;

    AtomicList jobs;
    std::atomic<uint32_t> remaining; // bits 0-30 unfinished jobs, bit 31 held
    JobNode* last;
    JobFunc completionFunction;
    void* completionUserData;
    AtomicNode* holder;
    JobGroup* dependency;
    uint32_t dependencyVersion;
    std::atomic<int32_t> scheduleType;

    uint32_t GetJobCount() const { return remaining.load(std::memory_order_acquire) & kCountMask; }
};

// The capped wake-up counter of the workers: count > 0 pending wake-ups,
// count < 0 sleeping workers.
//
// A release that wakes several sleepers wakes one itself and leaves the rest
// to a chain: each woken sleeper first wakes up to two more of those still
// owed, before it goes on. Waking a sleeper costs the waking thread a system
// call that grows with the sleepers it wakes, and the releasing thread (a
// scheduler on its way to other work) then pays for one, whatever the count.
class JobSemaphore
{
public:
    explicit JobSemaphore(int64_t cap) : m_Count(0), m_Cap(cap), m_OwedWakes(0) {}
    void Release() { Release(1); }
    // The same as count calls of Release; the caller wakes one sleeper at
    // most, the woken ones wake the others.
    void Release(uint32_t count);
    void Wait();
    // Workers asleep or on their way to sleep.
    int GetSleeperCount() const
    {
        int32_t count = m_Count.load(std::memory_order_acquire);
        return count < 0 ? -count : 0;
    }

private:
    // Hands a woken sleeper's share of the owed wake-ups on.
    void PassOnWakes();

    std::atomic<int32_t> m_Count;
    int64_t m_Cap;
    // Sleepers counted as woken that no signal has been sent to yet; while
    // there are any, a signal is on its way to a sleeper that will pass them on.
    std::atomic<int32_t> m_OwedWakes;
    MultiWakeSemaphore m_Semaphore;
};

class JobQueue
{
public:
    enum QuitMode : int32_t
    {
        kRunning = 0,
        kQuitNow = 1,
        kQuitWhenIdle = 2,
    };

    // The flags argument has no effect; it is kept for the callers' sake.
    JobQueue(int threadCount, int firstProcessor, int flags, const char* queueName, const char* threadName);
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    void Shutdown(QuitMode mode);
    void SetThreadPriority(ThreadPriority priority);
    int GetThreadCount() const { return m_ThreadCount; }
    const char* GetQueueName() const { return m_QueueName; }
    const char* GetThreadName() const { return m_ThreadName; }
    // Workers asleep (or about to sleep) on the wake-up counter.
    int GetSleepingWorkerCount() const { return m_WorkerSemaphore.GetSleeperCount(); }
    JobWaitHandle GetDefaultFence() const { return m_DefaultFence; }
    // The sentinel of the default fence counts as no dependency.
    bool IsRealDependency(const JobGroup* group) const
    {
        return group != nullptr && group != m_DefaultFence.group;
    }

    // Group builders: the group is taken from the free list and filled, not
    // yet scheduled.
    JobGroup* AllocateJobGroup(uint32_t jobCount, JobGroup* dependency, uint32_t dependencyVersion);
    JobGroup* CreateJobGroup(JobFunc function, void* userData, JobWaitHandle dependency);
    JobGroup* CreateForEachGroup(JobForEachFunc function, void* userData, uint32_t count, JobFunc combine,
                                 JobWaitHandle dependency);
    JobGroup* CreateDifferentJobsGroup(const JobFunc* functions, void* const* userData, uint32_t count,
                                       JobWaitHandle dependency);
    // A held one-job group chained after `previous` (a group of the same batch).
    JobGroup* CreateBatchGroup(JobFunc function, void* userData, JobWaitHandle dependency,
                               JobGroup* previous);
    // The same for a for-each group (count at least 1) with its combine step.
    JobGroup* CreateBatchForEachGroup(JobForEachFunc function, void* userData, uint32_t count,
                                      JobFunc combine, JobWaitHandle dependency, JobGroup* previous);

    JobWaitHandle ScheduleGroup(JobGroup* group, int32_t type);
    JobWaitHandle ScheduleJob(JobFunc function, void* userData, JobWaitHandle dependency, int32_t type);
    JobWaitHandle ScheduleJobForEach(JobForEachFunc function, void* userData, uint32_t count, JobFunc combine,
                                     JobWaitHandle dependency, int32_t type);
    void KickBatch(JobGroup* first, JobGroup* last);

    // Runs queued jobs on the calling thread until the group's version is done.
    void WaitForJobGroup(JobGroup* group, uint32_t version);
    static bool IsGroupComplete(const JobGroup* group, uint32_t version);

    // One job from the job stack, else one group from the group queue.
    bool ExecuteOneJob();
    // One main-thread group; false when there is none.
    bool ExecuteMainThreadJob();

    // How many queues share the pools now; the pools are released with the
    // last of them.
    static int GetLiveQueueCount();
    // The blocks the pools took from the system so far: each holds a slab of
    // groups, job nodes or queue nodes.
    static int GetPoolSlabCount();

private:
    struct WorkerStart;

    static void* WorkerEntry(void* userData);
    // `attach` is the worker's attachment to the managed runtime: it sleeps
    // in the runtime's blocking call.
    void WorkerLoop(const ManagedThreadAttachScope& attach);
    void WakeWorkers(uint32_t count);
    // Sequentially consistent looks (see WorkerLoop).
    bool HasQueuedWork() const
    {
        return !m_JobStack->IsEmpty(__ATOMIC_SEQ_CST) || !m_GroupQueue->IsEmpty(__ATOMIC_SEQ_CST);
    }

    bool ExecuteJob(JobNode* node, uintptr_t newTag, uint32_t decrement);
    bool ExecuteJobFromStack(JobGroup* finishTarget, bool* finishedTarget);
    void RunJobFromStack(JobNode* node, JobGroup* finishTarget, bool* finishedTarget);
    // A stealer passes its flag: it leaves the stealers (and clears the flag)
    // before running a lone job.
    int KickGroupAndRunFirst(JobGroup* group, JobNode* first, uintptr_t tag, uint32_t decrement,
                             bool* countedAsStealer = nullptr);
    void DropHold(JobGroup* group);
    // Parks the jobs behind the group's dependency, or pushes them when it is
    // already complete; true when jobs went to the job stack.
    bool AttachToDependency(JobGroup* group, JobNode* first, JobNode* last);
    void EnsureDependencyComplete(JobGroup* group);
    bool StealGroup();
    // A worker that takes a group leaves the spinners before it runs it.
    bool StealGroup(bool* spinning);
    void LeaveSpinners(bool* spinning);
    // A worker that takes work settles one promise; a spinner that stops
    // drops the promises past the spinners that are left.
    void SettlePromises(bool stoppedSpinning);
    void MoveQueuedGroupToStack();
    void PushJobs(JobNode* first, JobNode* last);
    void EnqueueGroupChain(AtomicNode* firstHolder, AtomicNode* lastHolder);
    void DrainRemainingWork();

    // Read-mostly fields first; the counters that change under load are
    // kept a cache line apart from them and from each other (padding rather
    // than over-alignment, so the queue can live in 16-byte aligned memory).
    static constexpr size_t kLinePadding = 64;

    AtomicStack* m_JobStack;
    AtomicQueue* m_GroupQueue;
    AtomicQueue* m_MainThreadQueue;
    JobWaitHandle m_DefaultFence;
    int m_ThreadCount;
    Thread* m_Threads;
    const char* m_QueueName;
    const char* m_ThreadName;
    [[maybe_unused]] char m_PaddingBeforeSemaphore[kLinePadding];
    JobSemaphore m_WorkerSemaphore;
    [[maybe_unused]] char m_PaddingBeforeQuitMode[kLinePadding];
    std::atomic<int32_t> m_QuitMode;
    [[maybe_unused]] char m_PaddingBeforeStealingCount[kLinePadding];
    std::atomic<int32_t> m_StealingCount;
    [[maybe_unused]] char m_PaddingBeforeSpinningCount[kLinePadding - sizeof(std::atomic<int32_t>)];
    // Idle workers still looking for work before they sleep: a wake-up call
    // leaves that many sleepers alone.
    std::atomic<int32_t> m_SpinningCount;
    // Spinners that a scheduler already counted on to take its work: a later
    // schedule counts only on the others, and wakes sleepers for the rest.
    std::atomic<int32_t> m_PromisedSpinners;
    [[maybe_unused]] char m_PaddingAfterSpinningCount[kLinePadding - sizeof(std::atomic<int32_t>)];
};
