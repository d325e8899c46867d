#include "Runtime/Foundation/Jobs/JobQueue.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/ManagedThreadHooks.h"
#include "Runtime/Foundation/Threads/Mutex.h"

#include <algorithm>
#include <climits>
#include <new>
#include <sched.h>
#include <time.h>
#include <type_traits>

namespace
{
// Free lists shared by every queue. They are created with the first queue and
// emptied and destroyed only after the last one is gone: another queue's
// thread may still be reading a node's next pointer, so no node may go back
// to the system while any queue runs.
AtomicStack* gFreeGroupHolders = nullptr;
AtomicStack* gFreeJobNodes = nullptr;
// Queue nodes without a group: the dummies of queues that were shut down.
// Holders travel between queues (a dequeue hands out the previous dummy), so
// a queue's last dummy may have been another queue's node that a thread of
// that queue still reads; it is kept for reuse as a holder instead of freed.
AtomicStack* gSpareQueueNodes = nullptr;
// Groups, holders, job nodes and queue nodes are carved from slabs, a block
// each: an empty free list takes one allocation for a slab's worth of them,
// and the pools reach the high-water mark of a frame's work in a few blocks
// rather than one block per group and node. The slabs go back to the system
// with the last queue, whatever list their nodes are on by then.
AtomicStack* gSlabs = nullptr;
std::atomic<int> gSlabCount{0};
int gLiveQueueCount = 0;

// Heads that every worker hammers get a cache line each, so that traffic on
// one (the free lists, the job stack) does not slow down the others.
const size_t kCacheLine = 64;

// How long an idle worker keeps looking for work before it sleeps. Work
// comes in bursts (the waves of one frame's jobs), and a worker still looking
// when the next one arrives costs its scheduler no wake-up call and the
// worker no sleep and context switch; the bound keeps an idle engine from
// burning processors.
const int64_t kIdleSpinNanoseconds = 50000;
// Idle spinners pause between their polls, twice as long after each empty
// one up to this many pause instructions (a few microseconds): spinners
// drift apart, so that a single new group or job is usually found by one of
// them rather than raced for by all, and the lines they poll are read less
// often. A worker that has just finished a job looks again at once.
const unsigned kMaxIdlePauses = 256;
// Pause instructions between two readings of the clock.
const unsigned kIdlePausesPerClockRead = 64;

// How many of the owed wake-ups a woken sleeper sends on: two make the chain
// a tree, so the last of n sleepers wakes after about log2 n steps.
const int32_t kWakesPassedOn = 2;

// Set by a worker's loop just before it runs a job itself (not one nested in
// a job's wait): that worker looks for work again at once, so the jobs the
// job releases need one wake-up less.
thread_local bool tWorkerLooksAgain = false;

int64_t MonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Busy waits for another thread's progress pause between polls; after a
// while they also give the processor away, so that a waited-on thread that
// was preempted (more runnable threads than processors) can run. The wait
// still never sleeps.
class SpinBackoff
{
public:
    void Wait()
    {
        if (++m_Polls < kPollsBeforeYield)
        {
            SpinPause();
            return;
        }
        m_Polls = 0;
        sched_yield();
    }
    void Reset() { m_Polls = 0; }

private:
    static const int kPollsBeforeYield = 128;
    int m_Polls = 0;
};

AtomicStack* CreateLineAlignedStack()
{
    void* memory =
        MemoryManagerAllocate(kCacheLine, kCacheLine, kMemThread, kAllocateOptionNone, __FILE__, __LINE__);
    return ::new (memory) AtomicStack();
}

void DestroyLineAlignedStack(AtomicStack* stack)
{
    stack->~AtomicStack();
    MemoryManagerFree(stack, kMemThread);
}

// What one slab holds. Nodes never leave their slab and nothing in them needs
// a destructor, so releasing the slabs releases everything.
const uint32_t kGroupsPerSlab = 32;
const uint32_t kJobNodesPerSlab = 128;
const uint32_t kQueueNodesPerSlab = 16;
static_assert(std::is_trivially_destructible_v<JobGroup> && std::is_trivially_destructible_v<JobNode> &&
                  std::is_trivially_destructible_v<AtomicNode>,
              "slab nodes are released without their destructors");

// A slab starts with the node that links it into the slab list; the payload
// follows on the next cache line.
void* AllocateSlab(size_t payloadBytes)
{
    static_assert(sizeof(AtomicNode) <= kCacheLine, "the slab link fits its line");
    void* memory = MemoryManagerAllocate(kCacheLine + payloadBytes, kCacheLine, kMemThread,
                                         kAllocateOptionNone, __FILE__, __LINE__);
    gSlabs->Push(::new (memory) AtomicNode());
    gSlabCount.fetch_add(1, std::memory_order_relaxed);
    return static_cast<char*>(memory) + kCacheLine;
}

// Constructs count nodes of type T in a new slab, links all but the first
// into a chain for `freeList`, and returns the first.
template <class T> T* GrowPool(AtomicStack* freeList, uint32_t count)
{
    T* nodes = static_cast<T*>(AllocateSlab(sizeof(T) * count));
    for (uint32_t i = 0; i < count; ++i)
        ::new (&nodes[i]) T();
    for (uint32_t i = 1; i + 1 < count; ++i)
        nodes[i].Link(&nodes[i + 1]);
    nodes[count - 1].Link(nullptr);
    if (count > 1)
        freeList->PushAll(&nodes[1], &nodes[count - 1]);
    return &nodes[0];
}

// A slab of groups with a holder each; the holders of all but the first go
// to the free list.
AtomicNode* GrowGroupPool()
{
    struct GroupSlab
    {
        JobGroup groups[kGroupsPerSlab];
        AtomicNode holders[kGroupsPerSlab];
    };
    GroupSlab* slab = static_cast<GroupSlab*>(AllocateSlab(sizeof(GroupSlab)));
    for (uint32_t i = 0; i < kGroupsPerSlab; ++i)
    {
        JobGroup* group = ::new (&slab->groups[i]) JobGroup();
        group->jobs.Clear();
        AtomicNode* holder = ::new (&slab->holders[i]) AtomicNode();
        holder->SetData(0, group);
        holder->Link(i + 1 < kGroupsPerSlab ? &slab->holders[i + 1] : nullptr);
    }
    gFreeGroupHolders->PushAll(&slab->holders[1], &slab->holders[kGroupsPerSlab - 1]);
    return &slab->holders[0];
}

Mutex& FreeListMutex()
{
    static Mutex mutex;
    return mutex;
}

void AcquireJobFreeLists()
{
    ScopedMutexLock lock(FreeListMutex());
    if (gLiveQueueCount++ == 0)
    {
        gFreeGroupHolders = CreateLineAlignedStack();
        gFreeJobNodes = CreateLineAlignedStack();
        gSpareQueueNodes = CreateLineAlignedStack();
        gSlabs = CreateLineAlignedStack();
        // A first slab of job nodes: a new queue runs its first jobs without
        // allocating (its groups and queue nodes come with its construction).
        gFreeJobNodes->Push(GrowPool<JobNode>(gFreeJobNodes, kJobNodesPerSlab));
    }
}

void ReleaseJobFreeLists()
{
    ScopedMutexLock lock(FreeListMutex());
    if (--gLiveQueueCount != 0)
        return;
    gFreeGroupHolders->PopAll();
    gFreeJobNodes->PopAll();
    gSpareQueueNodes->PopAll();
    AtomicNode* slab = gSlabs->PopAll();
    while (slab != nullptr)
    {
        AtomicNode* next = slab->_next;
        MemoryManagerFree(slab, kMemThread);
        slab = next;
    }
    DestroyLineAlignedStack(gFreeGroupHolders);
    DestroyLineAlignedStack(gFreeJobNodes);
    DestroyLineAlignedStack(gSpareQueueNodes);
    DestroyLineAlignedStack(gSlabs);
    gFreeGroupHolders = nullptr;
    gFreeJobNodes = nullptr;
    gSpareQueueNodes = nullptr;
    gSlabs = nullptr;
    gSlabCount.store(0, std::memory_order_relaxed);
}

AtomicNode* TakeQueueNode()
{
    AtomicNode* node = gSpareQueueNodes->Pop();
    if (node != nullptr)
        return node;
    return GrowPool<AtomicNode>(gSpareQueueNodes, kQueueNodesPerSlab);
}

AtomicQueue* CreateJobAtomicQueue()
{
    void* memory = MemoryManagerAllocate(sizeof(AtomicQueue), alignof(AtomicQueue), kMemThread,
                                         kAllocateOptionNone, __FILE__, __LINE__);
    return ::new (memory) AtomicQueue(TakeQueueNode());
}

// The queue must be empty: only its dummy is left, and that goes to the spares.
void DestroyJobAtomicQueue(AtomicQueue* queue)
{
    gSpareQueueNodes->Push(queue->GetDummy());
    queue->~AtomicQueue();
    MemoryManagerFree(queue, kMemThread);
}

inline uint32_t Version(uintptr_t tag)
{
    return static_cast<uint32_t>(tag);
}

inline bool IsEven(uintptr_t tag)
{
    return (tag & 1) == 0;
}

// The polls that may show a group complete read its tag with acquire order,
// which orders the caller after everything its jobs wrote. The tag was
// published by a locked instruction the race detector cannot see: under it,
// this tells the detector about that ordering.
inline void AcquireCompletedGroup(const JobGroup* group)
{
#if defined(ORVEX_ATOMIC_TSAN)
    __tsan_acquire(const_cast<AtomicList*>(&group->jobs));
#else
    (void)group;
#endif
}

JobNode* PopFreeJobNode()
{
    AtomicNode* node = gFreeJobNodes->Pop();
    if (node != nullptr)
        return static_cast<JobNode*>(node);
    return GrowPool<JobNode>(gFreeJobNodes, kJobNodesPerSlab);
}

void SleepOnSemaphore(void* semaphore)
{
    static_cast<JobSemaphore*>(semaphore)->Wait();
}

void CallJob(JobNode* node)
{
    uint32_t index = node->GetIndexWord();
    if ((index & JobNode::kForEachBit) != 0)
        reinterpret_cast<JobForEachFunc>(node->GetFunction())(node->GetUserData(),
                                                              index & ~JobNode::kForEachBit);
    else
        reinterpret_cast<JobFunc>(node->GetFunction())(node->GetUserData());
}
} // namespace

int JobQueue::GetLiveQueueCount()
{
    ScopedMutexLock lock(FreeListMutex());
    return gLiveQueueCount;
}

int JobQueue::GetPoolSlabCount()
{
    return gSlabCount.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// JobSemaphore

void JobSemaphore::Release(uint32_t count)
{
    if (count == 0)
        return;
    // Sequentially consistent, like the sleepers' takes of the count: the
    // read is ordered after the caller's pushes of the work it releases (as
    // sequentially consistent as it is) and sees every take before it.
    int32_t current = m_Count.load(std::memory_order_seq_cst);
    int32_t target;
    for (;;)
    {
        if (current >= m_Cap)
            return;
        target = static_cast<int32_t>(std::min<int64_t>(int64_t(current) + count, m_Cap));
        if (m_Count.compare_exchange_weak(current, target, std::memory_order_seq_cst))
            break;
    }
    // Each step that started below 0 wakes one sleeper: this one directly,
    // the others through the chain. The owed count goes up before the signal,
    // so the sleeper it wakes sees it.
    if (current < 0)
    {
        const int32_t wakes = std::min(target, 0) - current;
        if (wakes > 1)
            m_OwedWakes.fetch_add(wakes - 1, std::memory_order_seq_cst);
        m_Semaphore.Signal(1);
    }
}

void JobSemaphore::PassOnWakes()
{
    int32_t owed = m_OwedWakes.load(std::memory_order_seq_cst);
    while (owed > 0)
    {
        const int32_t passed = std::min(owed, kWakesPassedOn);
        if (m_OwedWakes.compare_exchange_weak(owed, owed - passed, std::memory_order_seq_cst))
        {
            m_Semaphore.Signal(passed);
            return;
        }
    }
}

void JobSemaphore::Wait()
{
    int32_t count = m_Count.load(std::memory_order_relaxed);
    for (;;)
    {
        if (count == INT_MIN + 1)
            return;
        if (m_Count.compare_exchange_weak(count, count - 1, std::memory_order_seq_cst))
            break;
    }
    // Either way the caller is ordered after the releaser's writes: a count
    // above 0 was taken by the read-modify-write above (sequentially
    // consistent, so nothing after it moves before it), which reads the
    // releaser's; a sleeper acquires them with the signal it takes.
    if (count <= 0)
    {
        m_Semaphore.WaitForSignal();
        PassOnWakes();
    }
}

// ---------------------------------------------------------------------------
// Life

struct JobQueue::WorkerStart
{
    JobQueue* queue;
};

JobQueue::JobQueue(int threadCount, int firstProcessor, int /*flags*/, const char* queueName,
                   const char* threadName)
    : m_JobStack(nullptr), m_GroupQueue(nullptr), m_MainThreadQueue(nullptr),
      m_ThreadCount(threadCount < 0 ? 0 : threadCount), m_Threads(nullptr), m_QueueName(queueName),
      m_ThreadName(threadName), m_WorkerSemaphore(threadCount < 0 ? 0 : threadCount), m_QuitMode(kRunning),
      m_StealingCount(0), m_SpinningCount(0), m_PromisedSpinners(0)
{
    AcquireJobFreeLists();
    m_JobStack = CreateLineAlignedStack();
    m_GroupQueue = CreateJobAtomicQueue();
    m_MainThreadQueue = CreateJobAtomicQueue();

    JobGroup* sentinel = AllocateJobGroup(0, nullptr, 0);
    // The sentinel is never scheduled: its fence reads as complete.
    m_DefaultFence = JobWaitHandle(sentinel, Version(sentinel->jobs.GetTag()));

    if (m_ThreadCount > 0)
    {
        m_Threads = new Thread[m_ThreadCount];
        for (int i = 0; i < m_ThreadCount; ++i)
        {
            int processor = firstProcessor < 0 ? -1 : static_cast<int>(1u << ((firstProcessor + i) % 32));
            m_Threads[i].SetName(threadName);
            m_Threads[i].Run(&JobQueue::WorkerEntry, this, 0, processor);
        }
    }
}

JobQueue::~JobQueue()
{
    Shutdown(kQuitNow);
    ReleaseJobFreeLists();
}

void JobQueue::SetThreadPriority(ThreadPriority priority)
{
    for (int i = 0; i < m_ThreadCount; ++i)
        m_Threads[i].SetPriority(priority);
}

void JobQueue::Shutdown(QuitMode mode)
{
    int32_t expected = kRunning;
    if (m_JobStack == nullptr || !m_QuitMode.compare_exchange_strong(expected, mode))
        return;
    m_WorkerSemaphore.Release(static_cast<uint32_t>(m_ThreadCount));
    for (int i = 0; i < m_ThreadCount; ++i)
        m_Threads[i].WaitForExit(true);
    delete[] m_Threads;
    m_Threads = nullptr;
    m_ThreadCount = 0;

    // Whatever was scheduled still runs: a waiter on one of those fences
    // would otherwise wait for ever, and its group would never come back.
    DrainRemainingWork();

    gFreeGroupHolders->Push(m_DefaultFence.group->holder);
    m_DefaultFence = JobWaitHandle();
    DestroyJobAtomicQueue(m_GroupQueue);
    DestroyLineAlignedStack(m_JobStack);
    DestroyJobAtomicQueue(m_MainThreadQueue);
    m_GroupQueue = nullptr;
    m_JobStack = nullptr;
    m_MainThreadQueue = nullptr;
}

void JobQueue::DrainRemainingWork()
{
    SpinBackoff backoff;
    for (;;)
    {
        if (ExecuteJobFromStack(nullptr, nullptr) || StealGroup() || ExecuteMainThreadJob())
            continue;
        if (m_JobStack->IsEmpty() && m_GroupQueue->IsEmpty() && m_MainThreadQueue->IsEmpty())
            return;
        backoff.Wait();
    }
}

void* JobQueue::WorkerEntry(void* userData)
{
    // Jobs may touch managed objects: the worker is attached for its whole life.
    ManagedThreadAttachScope attach;
    static_cast<JobQueue*>(userData)->WorkerLoop(attach);
    return nullptr;
}

void JobQueue::WorkerLoop(const ManagedThreadAttachScope& attach)
{
    // An idle worker counts itself among the spinners while it looks for
    // work, for a bounded time; then it leaves them, looks once more and
    // sleeps. Work pushed before it left is seen either by that last look or
    // by the pusher, whose count of spinners no longer includes it.
    bool spinning = false;
    int64_t deadline = 0;
    unsigned pauses = 1;
    unsigned pausesSinceClockRead = 0;
    for (;;)
    {
        const int32_t quitMode = m_QuitMode.load(std::memory_order_acquire);
        if (quitMode == kQuitNow)
            break;
        // A spinner leaves the spinners only once it holds work, so that
        // spinners racing for one job do not all write the count.
        if (!m_JobStack->IsEmpty())
        {
            if (AtomicNode* popped = m_JobStack->Pop())
            {
                LeaveSpinners(&spinning);
                tWorkerLooksAgain = true;
                RunJobFromStack(static_cast<JobNode*>(popped), nullptr, nullptr);
                continue;
            }
        }
        tWorkerLooksAgain = true;
        const bool stole = StealGroup(&spinning);
        tWorkerLooksAgain = false;
        if (stole)
            continue;
        if (!spinning)
        {
            m_SpinningCount.fetch_add(1, std::memory_order_seq_cst);
            spinning = true;
            deadline = MonotonicNanoseconds() + kIdleSpinNanoseconds;
            pauses = 1;
            pausesSinceClockRead = 0;
        }
        if (quitMode != kQuitWhenIdle)
        {
            for (unsigned i = 0; i < pauses; ++i)
                SpinPause();
            pausesSinceClockRead += pauses;
            pauses = pauses < kMaxIdlePauses ? pauses * 2 : kMaxIdlePauses;
            if (pausesSinceClockRead < kIdlePausesPerClockRead)
                continue;
            pausesSinceClockRead = 0;
            if (MonotonicNanoseconds() < deadline)
                continue;
        }
        // Leaving the spinners and the last look below are sequentially
        // consistent, as are a pusher's push and its read of the spinners
        // (WakeWorkers): in their single order either the pusher's read
        // comes after the leaving and wakes a sleeper, or this look comes
        // after the push and sees the work.
        m_SpinningCount.fetch_sub(1, std::memory_order_seq_cst);
        SettlePromises(true);
        spinning = false;
        if (HasQueuedWork())
            continue;
        int32_t expected = 0;
        if (m_StealingCount.compare_exchange_strong(expected, 0, std::memory_order_seq_cst))
        {
            if (m_QuitMode.load(std::memory_order_acquire) == kQuitWhenIdle)
                return;
            // Asleep, the worker is out of the collector's way: a collection
            // neither stops it nor waits for it, and one that is running when
            // the worker wakes ends before the worker runs a job.
            attach.RunBlocking(&SleepOnSemaphore, &m_WorkerSemaphore);
        }
        else
        {
            // A stealer may be about to push jobs without waking anybody.
            SpinPause();
        }
    }
    if (spinning)
    {
        m_SpinningCount.fetch_sub(1, std::memory_order_seq_cst);
        SettlePromises(true);
    }
}

void JobQueue::LeaveSpinners(bool* spinning)
{
    if (spinning != nullptr && *spinning)
    {
        m_SpinningCount.fetch_sub(1, std::memory_order_seq_cst);
        *spinning = false;
    }
    // Whoever takes work fulfils one promise made to the spinners: a promise
    // stands for queued work only.
    if (m_PromisedSpinners.load(std::memory_order_relaxed) > 0)
        SettlePromises(false);
}

void JobQueue::SettlePromises(bool stoppedSpinning)
{
    int32_t promised = m_PromisedSpinners.load(std::memory_order_seq_cst);
    for (;;)
    {
        int32_t settled = promised > 0 ? promised - 1 : 0;
        if (stoppedSpinning)
        {
            // Work promised to spinners that are gone is found by the last
            // look of the one stopping, or by a woken sleeper later.
            const int32_t spinners = m_SpinningCount.load(std::memory_order_seq_cst);
            settled = std::min(promised, spinners > 0 ? spinners : 0);
        }
        if (settled == promised ||
            m_PromisedSpinners.compare_exchange_weak(promised, settled, std::memory_order_seq_cst))
            return;
    }
}

void JobQueue::WakeWorkers(uint32_t count)
{
    uint32_t wakes =
        count < static_cast<uint32_t>(m_ThreadCount) ? count : static_cast<uint32_t>(m_ThreadCount);
    if (wakes == 0)
        return;
    // Workers still looking for work find the new work by themselves. The
    // work's push (the stack's compare-and-swap, the queue's link) and this
    // read are sequentially consistent, and pair with a spinner's leaving
    // (see WorkerLoop): either this read sees it gone or its last look sees
    // the work.
    // Each spinner is counted on for one piece of work only: successive
    // schedules (single jobs, say) do not all count on the same spinner.
    const int32_t spinning = m_SpinningCount.load(std::memory_order_seq_cst);
    int32_t promised = m_PromisedSpinners.load(std::memory_order_seq_cst);
    while (spinning > promised)
    {
        const uint32_t free = static_cast<uint32_t>(spinning - promised);
        const uint32_t counted = free < wakes ? free : wakes;
        if (m_PromisedSpinners.compare_exchange_weak(promised, promised + static_cast<int32_t>(counted),
                                                     std::memory_order_seq_cst))
        {
            wakes -= counted;
            break;
        }
    }
    if (wakes != 0)
        m_WorkerSemaphore.Release(wakes);
}

// ---------------------------------------------------------------------------
// Group builders

JobGroup* JobQueue::AllocateJobGroup(uint32_t jobCount, JobGroup* dependency, uint32_t dependencyVersion)
{
    AtomicNode* holder = gFreeGroupHolders->Pop();
    if (holder == nullptr)
        holder = GrowGroupPool();
    JobGroup* group = static_cast<JobGroup*>(holder->GetData(0));
    holder->SetData(1, nullptr);
    holder->SetData(2, nullptr);
    holder->Link(nullptr);
    group->holder = holder;
    group->completionFunction = nullptr;
    group->completionUserData = nullptr;
    group->dependency = dependency;
    group->dependencyVersion = dependencyVersion;
    group->scheduleType.store(kScheduleJobQueued, std::memory_order_relaxed);

    if (jobCount == 0)
    {
        group->remaining.store(0, std::memory_order_relaxed);
        group->last = nullptr;
        return group;
    }

    JobNode* first = nullptr;
    JobNode* previous = nullptr;
    for (uint32_t i = 0; i < jobCount; ++i)
    {
        JobNode* node = PopFreeJobNode();
        node->group = group;
        if (previous != nullptr)
            previous->Link(node);
        else
            first = node;
        previous = node;
    }
    previous->Link(nullptr);
    group->last = previous;
    group->remaining.store(jobCount, std::memory_order_relaxed);
    group->jobs.Store(first, group->jobs.GetTag());
    return group;
}

JobGroup* JobQueue::CreateJobGroup(JobFunc function, void* userData, JobWaitHandle dependency)
{
    JobGroup* group = AllocateJobGroup(1, dependency.group, dependency.version);
    group->last->Set(reinterpret_cast<void*>(function), userData, 0);
    return group;
}

JobGroup* JobQueue::CreateForEachGroup(JobForEachFunc function, void* userData, uint32_t count,
                                       JobFunc combine, JobWaitHandle dependency)
{
    JobGroup* group = AllocateJobGroup(count, dependency.group, dependency.version);
    JobNode* node = static_cast<JobNode*>(group->jobs.Peek());
    for (uint32_t i = 0; i < count; ++i, node = node->NextJob())
        node->Set(reinterpret_cast<void*>(function), userData, i | JobNode::kForEachBit);
    group->completionFunction = combine;
    group->completionUserData = userData;
    return group;
}

JobGroup* JobQueue::CreateDifferentJobsGroup(const JobFunc* functions, void* const* userData, uint32_t count,
                                             JobWaitHandle dependency)
{
    JobGroup* group = AllocateJobGroup(count, dependency.group, dependency.version);
    JobNode* node = static_cast<JobNode*>(group->jobs.Peek());
    for (uint32_t i = 0; i < count; ++i, node = node->NextJob())
        node->Set(reinterpret_cast<void*>(functions[i]), userData[i], 0);
    return group;
}

JobGroup* JobQueue::CreateBatchGroup(JobFunc function, void* userData, JobWaitHandle dependency,
                                     JobGroup* previous)
{
    JobGroup* group = CreateJobGroup(function, userData, dependency);
    if (previous != nullptr)
        previous->holder->Link(group->holder);
    group->remaining.fetch_add(JobGroup::kHeldBit, std::memory_order_relaxed);
    return group;
}

JobGroup* JobQueue::CreateBatchForEachGroup(JobForEachFunc function, void* userData, uint32_t count,
                                            JobFunc combine, JobWaitHandle dependency, JobGroup* previous)
{
    JobGroup* group = CreateForEachGroup(function, userData, count, combine, dependency);
    if (previous != nullptr)
        previous->holder->Link(group->holder);
    group->remaining.fetch_add(JobGroup::kHeldBit, std::memory_order_relaxed);
    return group;
}

// ---------------------------------------------------------------------------
// Scheduling

JobWaitHandle JobQueue::ScheduleGroup(JobGroup* group, int32_t type)
{
    uint32_t count = group->remaining.load(std::memory_order_relaxed) & JobGroup::kCountMask;
    if (count == 0)
    {
        // Nothing to run: the group goes straight back to the pool.
        gFreeGroupHolders->Push(group->holder);
        return JobWaitHandle();
    }

    uintptr_t tag = group->jobs.GetTag();
    JobWaitHandle fence(group, Version(tag) + 2);
    group->scheduleType.store(type, std::memory_order_relaxed);

    if (type == kScheduleJobImmediate)
    {
        uintptr_t loadedTag;
        JobNode* first = static_cast<JobNode*>(group->jobs.Load(loadedTag));
        JobNode* last = group->last;
        group->jobs.Store(nullptr, loadedTag + 1);
        if (IsRealDependency(group->dependency))
            AttachToDependency(group, first, last);
        else
            PushJobs(first, last);
        WakeWorkers(count);
    }
    else if (type == kScheduleJobMainThread)
    {
        group->remaining.fetch_add(JobGroup::kHeldBit, std::memory_order_relaxed);
        m_MainThreadQueue->Enqueue(group->holder);
    }
    else if (IsRealDependency(group->dependency))
    {
        // A group that waits for another is parked behind it at once: its
        // jobs reach the job stack (and wake a worker) when the dependency
        // completes, and nobody is woken now for work that cannot run yet.
        uintptr_t loadedTag;
        JobNode* first = static_cast<JobNode*>(group->jobs.Load(loadedTag));
        JobNode* last = group->last;
        group->jobs.Store(nullptr, loadedTag + 1);
        if (AttachToDependency(group, first, last))
            WakeWorkers(count);
    }
    else
    {
        group->remaining.fetch_add(JobGroup::kHeldBit, std::memory_order_relaxed);
        m_GroupQueue->Enqueue(group->holder);
        WakeWorkers(count);
    }
    return fence;
}

JobWaitHandle JobQueue::ScheduleJob(JobFunc function, void* userData, JobWaitHandle dependency, int32_t type)
{
    return ScheduleGroup(CreateJobGroup(function, userData, dependency), type);
}

JobWaitHandle JobQueue::ScheduleJobForEach(JobForEachFunc function, void* userData, uint32_t count,
                                           JobFunc combine, JobWaitHandle dependency, int32_t type)
{
    if (count == 0)
        return JobWaitHandle();
    return ScheduleGroup(CreateForEachGroup(function, userData, count, combine, dependency), type);
}

void JobQueue::KickBatch(JobGroup* first, JobGroup* last)
{
    EnqueueGroupChain(first->holder, last->holder);
}

void JobQueue::EnqueueGroupChain(AtomicNode* firstHolder, AtomicNode* lastHolder)
{
    uint32_t total = 0;
    AtomicNode* holder = firstHolder;
    for (;;)
    {
        total += static_cast<JobGroup*>(holder->GetData(0))->GetJobCount();
        if (holder == lastHolder || holder->Next() == nullptr)
            break;
        holder = holder->Next();
    }
    m_GroupQueue->EnqueueAll(firstHolder, holder);
    WakeWorkers(total);
}

void JobQueue::PushJobs(JobNode* first, JobNode* last)
{
    m_JobStack->PushAll(first, last);
}

// ---------------------------------------------------------------------------
// Running

bool JobQueue::ExecuteJob(JobNode* node, uintptr_t newTag, uint32_t decrement)
{
    JobGroup* group = node->group;
    const bool callerLooksAgain = tWorkerLooksAgain;
    tWorkerLooksAgain = false;
    // Read before the count drops: the group may be recycled right after.
    JobFunc completion = group->completionFunction;
    void* completionUserData = group->completionUserData;

    if (IsRealDependency(group->dependency))
        EnsureDependencyComplete(group);

    CallJob(node);

    uint32_t result = group->remaining.fetch_sub(decrement, std::memory_order_acq_rel) - decrement;
    bool finishedGroup = false;
    if ((result & JobGroup::kCountMask) == 0)
    {
        // Only when nobody holds the group is it ours to recycle; then nobody
        // else writes its holder either.
        AtomicNode* holder = result == 0 ? group->holder : nullptr;
        if (completion != nullptr)
            completion(completionUserData);
        JobNode* chain = static_cast<JobNode*>(group->jobs.TakeAll(newTag));
        if (chain != nullptr)
        {
            uint32_t count = 1;
            JobNode* chainLast = chain;
            while (JobNode* next = chainLast->NextJob())
            {
                chainLast = next;
                ++count;
            }
            PushJobs(chain, chainLast);
            WakeWorkers(callerLooksAgain ? count - 1 : count);
        }
        if (holder != nullptr)
            gFreeGroupHolders->Push(holder);
        finishedGroup = true;
    }
    gFreeJobNodes->Push(node);
    return finishedGroup;
}

bool JobQueue::ExecuteJobFromStack(JobGroup* finishTarget, bool* finishedTarget)
{
    AtomicNode* popped = m_JobStack->Pop();
    if (popped == nullptr)
        return false;
    RunJobFromStack(static_cast<JobNode*>(popped), finishTarget, finishedTarget);
    return true;
}

void JobQueue::RunJobFromStack(JobNode* node, JobGroup* finishTarget, bool* finishedTarget)
{
    JobGroup* group = node->group;
    // A job on the stack belongs to a kicked group whose tag stays odd until
    // its last job finishes; that one publishes the next (even) tag.
    uintptr_t newTag = group->jobs.GetTag() + 1;
    bool finished = ExecuteJob(node, newTag, 1);
    if (finishedTarget != nullptr)
        *finishedTarget = finished && group == finishTarget;
}

int JobQueue::KickGroupAndRunFirst(JobGroup* group, JobNode* first, uintptr_t tag, uint32_t decrement,
                                   bool* countedAsStealer)
{
    if (first != nullptr && group->jobs.TakeIfUnchanged(first, tag) != nullptr)
    {
        JobNode* last = group->last;
        if (IsRealDependency(group->dependency))
        {
            AttachToDependency(group, first, last);
        }
        else
        {
            int result = 1;
            if (first != last)
            {
                PushJobs(first->NextJob(), last);
                result = -1;
            }
            else if (countedAsStealer != nullptr && *countedAsStealer)
            {
                // A lone job pushes nothing that a sleeper could miss: the
                // stealer stops keeping idle workers awake before it runs the
                // job, which may take long (a whole physics step, say).
                m_StealingCount.fetch_sub(1, std::memory_order_seq_cst);
                *countedAsStealer = false;
            }
            ExecuteJob(first, tag + 2, decrement);
            return result;
        }
    }
    if ((decrement & JobGroup::kHeldBit) != 0)
        DropHold(group);
    return 0;
}

void JobQueue::DropHold(JobGroup* group)
{
    uint32_t result =
        group->remaining.fetch_add(JobGroup::kHeldBit, std::memory_order_acq_rel) + JobGroup::kHeldBit;
    if (result != 0)
        return;
    // The last job may still be publishing the completion: the group is only
    // free once its tag is even again.
    SpinBackoff backoff;
    while (!IsEven(group->jobs.GetTag(__ATOMIC_ACQUIRE)))
        backoff.Wait();
    AcquireCompletedGroup(group);
    gFreeGroupHolders->Push(group->holder);
}

bool JobQueue::AttachToDependency(JobGroup* group, JobNode* first, JobNode* last)
{
    JobGroup* dependency = group->dependency;
    uint32_t version = group->dependencyVersion;
    while (IsRealDependency(dependency))
    {
        uintptr_t tag;
        JobNode* dependencyFirst = static_cast<JobNode*>(dependency->jobs.Load(tag));
        if (Version(tag) == version - 2)
        {
            if (dependencyFirst == nullptr ||
                dependency->jobs.TakeIfUnchanged(dependencyFirst, tag) == nullptr)
            {
                if (dependency->jobs.AddIfTag(first, last, tag + 1))
                    return false;
                PushJobs(first, last);
                return true;
            }
            // The dependency's jobs are in our hands, so it cannot complete
            // before our chain is attached behind it.
            dependency->jobs.AddIfTag(first, last, tag + 1);
            first = dependencyFirst;
            last = dependency->last;
            version = dependency->dependencyVersion;
            dependency = dependency->dependency;
            continue;
        }
        if (Version(tag) == version - 1)
        {
            if (dependency->jobs.AddIfTag(first, last, tag))
                return false;
            PushJobs(first, last);
            return true;
        }
        PushJobs(first, last);
        return true;
    }
    PushJobs(first, last);
    return true;
}

void JobQueue::EnsureDependencyComplete(JobGroup* group)
{
    JobGroup* dependency = group->dependency;
    uint32_t version = group->dependencyVersion;
    SpinBackoff backoff;
    for (;;)
    {
        // Polls read the tag alone; the paired read (a locked instruction)
        // is only needed to kick.
        uintptr_t tag = dependency->jobs.GetTag(__ATOMIC_ACQUIRE);
        if (Version(tag) == version - 2)
        {
            JobNode* first = static_cast<JobNode*>(dependency->jobs.Load(tag));
            if (Version(tag) == version - 2 && KickGroupAndRunFirst(dependency, first, tag, 1) >= 1)
                return;
            continue;
        }
        if (Version(tag) != version - 1)
        {
            AcquireCompletedGroup(dependency);
            return;
        }
        bool finished = false;
        if (ExecuteJobFromStack(dependency, &finished))
        {
            if (finished)
                return;
            backoff.Reset();
        }
        else
        {
            backoff.Wait();
        }
    }
}

bool JobQueue::StealGroup()
{
    return StealGroup(nullptr);
}

bool JobQueue::StealGroup(bool* spinning)
{
    // Idle workers look before they announce themselves as stealers: the
    // announcement is a write to a line that every idle worker reads.
    if (m_GroupQueue->IsEmpty())
        return false;
    m_StealingCount.fetch_add(1, std::memory_order_seq_cst);
    bool countedAsStealer = true;
    AtomicNode* holder = m_GroupQueue->Dequeue();
    bool stole = false;
    if (holder != nullptr)
    {
        LeaveSpinners(spinning);
        JobGroup* group = static_cast<JobGroup*>(holder->GetData(0));
        group->holder = holder;
        uintptr_t tag;
        JobNode* first = static_cast<JobNode*>(group->jobs.Load(tag));
        if (first != nullptr && IsEven(tag))
            KickGroupAndRunFirst(group, first, tag, 1 + JobGroup::kHeldBit, &countedAsStealer);
        else
            DropHold(group);
        stole = true;
    }
    if (countedAsStealer)
        m_StealingCount.fetch_sub(1, std::memory_order_seq_cst);
    return stole;
}

bool JobQueue::ExecuteOneJob()
{
    return ExecuteJobFromStack(nullptr, nullptr) || StealGroup();
}

bool JobQueue::ExecuteMainThreadJob()
{
    AtomicNode* holder = m_MainThreadQueue->Dequeue();
    if (holder == nullptr)
        return false;
    JobGroup* group = static_cast<JobGroup*>(holder->GetData(0));
    group->holder = holder;
    uintptr_t tag;
    JobNode* first = static_cast<JobNode*>(group->jobs.Load(tag));
    // Kick it like any other group so that dependents see it as in progress
    // and attach behind it; when a dependent already kicked it, its jobs went
    // elsewhere and only the hold is ours to drop.
    if (first == nullptr || !IsEven(tag) || group->jobs.TakeIfUnchanged(first, tag) == nullptr)
    {
        DropHold(group);
        return true;
    }
    // Every job of the group runs here, in order; the last one also drops the
    // hold.
    JobNode* node = first;
    while (node != nullptr)
    {
        JobNode* next = node == group->last ? nullptr : node->NextJob();
        ExecuteJob(node, tag + 2, next == nullptr ? 1 + JobGroup::kHeldBit : 1);
        node = next;
    }
    return true;
}

void JobQueue::MoveQueuedGroupToStack()
{
    AtomicNode* holder = m_GroupQueue->Dequeue();
    if (holder == nullptr)
        return;
    JobGroup* group = static_cast<JobGroup*>(holder->GetData(0));
    group->holder = holder;
    uintptr_t tag;
    JobNode* first = static_cast<JobNode*>(group->jobs.Load(tag));
    if (first != nullptr && IsEven(tag) && group->jobs.TakeIfUnchanged(first, tag) != nullptr)
        PushJobs(first, group->last);
    DropHold(group);
}

// ---------------------------------------------------------------------------
// Waiting

bool JobQueue::IsGroupComplete(const JobGroup* group, uint32_t version)
{
    uint32_t tag = Version(group->jobs.GetTag(__ATOMIC_ACQUIRE));
    if (tag == version - 2 || tag == version - 1)
        return false;
    AcquireCompletedGroup(group);
    return true;
}

void JobQueue::WaitForJobGroup(JobGroup* group, uint32_t version)
{
    bool tookQueuedGroup = false;
    if (group != nullptr)
    {
        uintptr_t tag;
        JobNode* first = static_cast<JobNode*>(group->jobs.Load(tag));
        int32_t type = group->scheduleType.load(std::memory_order_relaxed);
        bool done = false;
        if (Version(tag) == version - 2 && type != kScheduleJobMainThread)
        {
            const int kicked = KickGroupAndRunFirst(group, first, tag, 1);
            done = kicked >= 1;
            tookQueuedGroup = kicked != 0 && type == kScheduleJobQueued;
            tag = group->jobs.GetTag(__ATOMIC_ACQUIRE);
        }
        if (!done)
        {
            bool onMainThread = type == kScheduleJobMainThread && Thread::IsMainThread();
            SpinBackoff backoff;
            while (Version(tag) == version - 1 ||
                   (Version(tag) == version - 2 && type == kScheduleJobMainThread))
            {
                bool finished = false;
                if (onMainThread && ExecuteMainThreadJob())
                {
                    backoff.Reset();
                }
                else if (ExecuteJobFromStack(group, &finished))
                {
                    if (finished)
                        break;
                    backoff.Reset();
                }
                else
                {
                    backoff.Wait();
                }
                tag = group->jobs.GetTag(__ATOMIC_ACQUIRE);
            }
        }
        AcquireCompletedGroup(group);
    }
    // A queued group whose jobs the waiter took itself leaves its holder in
    // the group queue, and the group stays out of the pool until somebody
    // dequeues it. The waiter takes one holder off the queue: without
    // workers nobody else would, and with them the group comes back at once
    // (the next schedule reuses it) instead of after a sleeping worker's
    // wake-up, so that a burst of waits does not grow the pool.
    if (m_ThreadCount == 0 || tookQueuedGroup)
        MoveQueuedGroupToStack();
}
