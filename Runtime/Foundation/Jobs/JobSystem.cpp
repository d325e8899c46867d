/*
 * Free functions forward to one process-wide queue; while there is none, the schedule calls run
 * their jobs on the calling thread before they return. A schedule call first waits out the fence
 * it is about to overwrite, then settles the dependency and stores the new handle, which SyncFence
 * later waits on and clears. Fence lists fold the fences of several for-each calls into one,
 * through a job that waits on them all. The splitting functions cut item counts into ranges and
 * blocks. The queue pointer is neither atomic nor locked, so creating or destroying the queue must
 * not overlap with other calls.
 */
#include "Runtime/Foundation/Jobs/JobSystem.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"

#include <algorithm>

namespace
{
const int kMaxJobQueueThreads = 128;
const int kMaxJobCount = 16;

JobQueue* gJobQueue = nullptr;

// An explicit dependency wins even when the flags suppress the default one; the flag matters only
// for an empty handle.
JobWaitHandle ResolveDependency(JobQueue& queue, JobWaitHandle dependency, int32_t flags)
{
    if (dependency.HasGroup())
        return dependency;
    if ((flags & kScheduleJobNoDefaultDependency) != 0)
        return JobWaitHandle();
    return queue.GetDefaultFence();
}

void RunForEachNow(JobForEachFunc function, void* userData, uint32_t count, JobFunc combine)
{
    for (uint32_t i = 0; i < count; ++i)
        function(userData, i);
    if (combine != nullptr)
        combine(userData);
}
} // namespace

// ---------------------------------------------------------------------------
// Life

void CreateJobQueue(const char* queueName, const char* threadName, int threadCount)
{
    if (gJobQueue != nullptr)
        return;
    // A negative count asks for automatic sizing: 8 processors give 7 workers. The cap applies
    // only here; an explicit count is passed on as it is.
    if (threadCount < 0)
        threadCount = std::min(GetProcessorCount() - 1, kMaxJobQueueThreads);
    if (threadCount < 0)
        threadCount = 0;
    gJobQueue =
        new (kMemJobScheduler, 16, __FILE__, __LINE__) JobQueue(threadCount, -1, 0, queueName, threadName);
}

void DestroyJobQueue()
{
    if (gJobQueue == nullptr)
        return;
    JobQueue* queue = gJobQueue;
    // Cleared before the destructor runs, so a job that schedules more work during shutdown runs
    // it in place instead of reaching a queue that is being torn down.
    gJobQueue = nullptr;
    // The queue was built in memory from the labelled allocator, so it is destroyed by hand and
    // freed under the same label.
    queue->~JobQueue();
    MemoryManagerFree(queue, kMemJobScheduler);
}

JobQueue* GetJobQueue()
{
    return gJobQueue;
}
bool JobQueueExists()
{
    return gJobQueue != nullptr;
}
int GetJobQueueThreadCount()
{
    return gJobQueue != nullptr ? gJobQueue->GetThreadCount() : 0;
}

// ---------------------------------------------------------------------------
// Schedule calls

void ScheduleJob(JobWaitHandle& fence, JobFunc function, void* userData, int32_t flags)
{
    ScheduleJobDepends(fence, function, userData, JobWaitHandle(), flags);
}

void ScheduleJobDepends(JobWaitHandle& fence, JobFunc function, void* userData, JobWaitHandle dependency,
                        int32_t flags)
{
    // Overwriting a live handle would lose the only means of waiting for the earlier job. The
    // dependency is a copy, so it stays valid even if the caller passes the same fence for both.
    SyncFence(fence);
    // The fence stays empty on this path, which reads as complete.
    if (gJobQueue == nullptr)
    {
        function(userData);
        return;
    }
    fence = gJobQueue->ScheduleJob(function, userData, ResolveDependency(*gJobQueue, dependency, flags),
                                   JobScheduleTypeFromFlags(flags));
}

void ScheduleDifferentJobs(JobWaitHandle& fence, const JobFunctionAndData* jobs, uint32_t count,
                           int32_t flags)
{
    SyncFence(fence);
    if (count == 0)
        return;
    ScheduleDifferentJobsDepends(fence, jobs, count, JobWaitHandle(), flags);
}

void ScheduleDifferentJobsDepends(JobWaitHandle& fence, const JobFunctionAndData* jobs, uint32_t count,
                                  JobWaitHandle dependency, int32_t flags)
{
    if (count == 0)
        return;
    SyncFence(fence);
    if (gJobQueue == nullptr)
    {
        for (uint32_t i = 0; i < count; ++i)
            jobs[i].function(jobs[i].userData);
        return;
    }
    JobWaitHandle resolved = ResolveDependency(*gJobQueue, dependency, flags);
    JobGroup* group = gJobQueue->AllocateJobGroup(count, resolved.group, resolved.version);
    JobNode* node = static_cast<JobNode*>(group->jobs.Peek());
    // The nodes must be filled before ScheduleGroup, since workers may run them from then on.
    // Index word 0 leaves bit 31 clear, so each function receives its user data only.
    for (uint32_t i = 0; i < count; ++i, node = node->NextJob())
        node->Set(reinterpret_cast<void*>(jobs[i].function), jobs[i].userData, 0);
    fence = gJobQueue->ScheduleGroup(group, JobScheduleTypeFromFlags(flags));
}

void ScheduleJobForEach(JobWaitHandle& fence, JobForEachFunc function, void* userData, uint32_t count,
                        JobFunc combine, int32_t flags)
{
    ScheduleJobForEachDepends(fence, function, userData, count, JobWaitHandle(), combine, flags);
}

void ScheduleJobForEachDepends(JobWaitHandle& fence, JobForEachFunc function, void* userData, uint32_t count,
                               JobWaitHandle dependency, JobFunc combine, int32_t flags)
{
    SyncFence(fence);
    // An empty loop schedules nothing, so combine is not called either and the fence is left
    // empty.
    if (count == 0)
        return;
    if (gJobQueue == nullptr)
    {
        RunForEachNow(function, userData, count, combine);
        return;
    }
    fence = gJobQueue->ScheduleJobForEach(function, userData, count, combine,
                                          ResolveDependency(*gJobQueue, dependency, flags),
                                          JobScheduleTypeFromFlags(flags));
}

void SyncFence(JobWaitHandle& fence)
{
    if (!fence.HasGroup())
        return;
    if (gJobQueue != nullptr)
        gJobQueue->WaitForJobGroup(fence.group, fence.version);
    // Clearing the handle makes a repeated sync return at once.
    fence = JobWaitHandle();
}

bool IsFenceDone(const JobWaitHandle& fence)
{
    return !fence.HasGroup() || JobQueue::IsGroupComplete(fence.group, fence.version);
}

bool ExecuteOneJob()
{
    return gJobQueue != nullptr && gJobQueue->ExecuteOneJob();
}

bool ExecuteMainThreadJob()
{
    return gJobQueue != nullptr && gJobQueue->ExecuteMainThreadJob();
}

// ---------------------------------------------------------------------------
// Fence lists

struct JobFenceList
{
    uint32_t capacity;
    uint32_t count;
    // Really `capacity` entries long: the list is allocated with its tail behind the header.
    JobWaitHandle fences[1];

    static size_t BytesFor(uint32_t capacity)
    {
        // With 16-byte handles after the 8-byte header, capacity 4 takes 8 + 4 * 16 = 72 bytes.
        // Capacity 0 counts as 1.
        return offsetof(JobFenceList, fences) + sizeof(JobWaitHandle) * (capacity == 0 ? 1 : capacity);
    }
};

namespace
{
// Runs as a job and owns the list: it frees it after the last wait, so nobody else may touch the
// list once this is scheduled.
void WaitJobFenceList(void* userData)
{
    JobFenceList* list = static_cast<JobFenceList*>(userData);
    for (uint32_t i = 0; i < list->count; ++i)
        SyncFence(list->fences[i]);
    MemoryManagerFree(list, kMemTempJobAlloc);
}
} // namespace

void BeginJobFenceList(JobFenceListSlot& slot, uint32_t capacity)
{
    // A list still open is closed first; the sync below then waits for its closing job, and with
    // it for all the fences it gathered.
    if (slot.list != nullptr)
        EndJobFenceList(slot);
    SyncFence(slot.fence);
    void* memory = MemoryManagerAllocate(JobFenceList::BytesFor(capacity), 16, kMemTempJobAlloc,
                                         kAllocateOptionNone, __FILE__, __LINE__);
    JobFenceList* list = static_cast<JobFenceList*>(memory);
    // Never 0, because growth doubles this value and would stay at 0.
    list->capacity = capacity == 0 ? 1 : capacity;
    list->count = 0;
    slot.list = list;
}

void AddJobFenceListJob(JobFenceListSlot& slot, JobForEachFunc function, void* userData, uint32_t count,
                        JobWaitHandle dependency, JobFunc combine, int32_t flags)
{
    if (slot.list == nullptr)
        BeginJobFenceList(slot, 4);
    JobWaitHandle fence;
    ScheduleJobForEachDepends(fence, function, userData, count, dependency, combine, flags);
    // No group means that the count was 0 or the loop already ran in place, so there is nothing to
    // wait for.
    if (!fence.HasGroup())
        return;
    JobFenceList* list = slot.list;
    if (list->count == list->capacity)
    {
        // A full list grows rather than dropping a fence nobody would wait on.
        uint32_t capacity = list->capacity * 2;
        list = static_cast<JobFenceList*>(MemoryManagerReallocate(list, JobFenceList::BytesFor(capacity), 16,
                                                                  kMemTempJobAlloc, kAllocateOptionNone,
                                                                  __FILE__, __LINE__));
        list->capacity = capacity;
        // Reallocation may move the list, so the slot has to follow it.
        slot.list = list;
    }
    list->fences[list->count++] = fence;
}

void EndJobFenceList(JobFenceListSlot& slot, int32_t flags)
{
    JobFenceList* list = slot.list;
    if (list == nullptr)
        return;
    // Detached before scheduling, because the job frees the list and may have finished by the time
    // ScheduleJob returns.
    slot.list = nullptr;
    ScheduleJob(slot.fence, &WaitJobFenceList, list, flags);
}

// ---------------------------------------------------------------------------
// Work splitting

int CalculateJobCountForWorkers(int workerCount, int itemCount, int minimumItemsPerJob)
{
    if (itemCount <= 0)
        return 0;
    if (workerCount <= 0)
        return 1;
    int perJob = std::max(minimumItemsPerJob, 1);
    int byItems = (itemCount + perJob - 1) / perJob;
    // For 3 workers, 100 items and at least 10 per job, the limits are 2 * 3 + 2 = 8, 10 and 16,
    // giving 8 jobs.
    return std::min(std::min(2 * workerCount + 2, byItems), kMaxJobCount);
}

int CalculateJobCount(int itemCount, int minimumItemsPerJob)
{
    return CalculateJobCountForWorkers(GetJobQueueThreadCount(), itemCount, minimumItemsPerJob);
}

int BuildJobRanges(BlockRange* ranges, int itemCount, int jobCount)
{
    if (itemCount <= 0 || jobCount <= 0)
        return 0;
    int perRange = (itemCount + jobCount - 1) / jobCount;
    // Rounding the size up can leave fewer ranges than jobs: 10 items for 6 jobs make 5 ranges of
    // 2. Callers must go by the returned count; room for jobCount entries is always enough.
    int rangeCount = (itemCount + perRange - 1) / perRange;
    for (int i = 0; i < rangeCount; ++i)
    {
        ranges[i].startIndex = static_cast<int64_t>(i) * perRange;
        ranges[i].rangeSize = perRange;
        ranges[i].rangesTotal = rangeCount;
    }
    // The last range takes what is left: 10 items for 4 jobs give 3, 3, 3 and 1.
    ranges[rangeCount - 1].rangeSize = itemCount - static_cast<int64_t>(rangeCount - 1) * perRange;
    return rangeCount;
}

int BuildJobBlockRanges(BlockRange* ranges, int itemCount, int minimumItemsPerJob)
{
    return BuildJobRanges(ranges, itemCount, CalculateJobCount(itemCount, minimumItemsPerJob));
}

// Packs the items of successive calls into blocks of fixed capacity, splitting a call where a
// block fills up. With capacity 8, calls of 5 and 6 items give ranges of 5 and 3 in the first
// block and 3 in the second. A block records its first range and a count, so nothing else may
// append to `ranges` while a block is open.
JobRangeSpan AddRangesToJobBlocks(JobBlockState& state, int itemCount, dynamic_array<BlockRange>& ranges,
                                  dynamic_array<int>& owners)
{
    JobRangeSpan span = {static_cast<int>(ranges.size()), 0};
    int capacity = std::max(state.blockCapacity, 1);
    int offset = 0;
    while (offset < itemCount)
    {
        if (state.currentBlock < 0 || state.itemsInBlock >= capacity)
        {
            state.blocks.push_back(JobBlock{static_cast<int>(ranges.size()), 0});
            state.currentBlock = static_cast<int>(state.blocks.size()) - 1;
            state.itemsInBlock = 0;
        }
        int take = std::min(capacity - state.itemsInBlock, itemCount - offset);
        // The start is relative to this call's items; `owners` grows in step with `ranges` and
        // tells which call each range belongs to.
        ranges.push_back(BlockRange{offset, take, 0});
        owners.push_back(state.ownerCounter);
        state.blocks[state.currentBlock].rangeCount++;
        state.itemsInBlock += take;
        offset += take;
        span.rangeCount++;
    }
    // Advances even for an empty call, so owner numbers keep matching the order of calls.
    state.ownerCounter++;
    return span;
}
