#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"

// The engine's job system: one process-wide JobQueue ("Orvex Job System",
// workers "Worker Thread") and the schedule calls that use it.
//
// Threading contract: CreateJobQueue and DestroyJobQueue belong to the player's
// start-up and clean-up on the main thread; every other call may come from any
// thread while the job system exists. Without a job system the schedule calls
// run the work on the calling thread at once and leave the fence empty.

// Creates the free lists and the singleton with min(processor count - 1, 128)
// workers, or `threadCount` workers when that is not negative.
void CreateJobQueue(const char* queueName, const char* threadName, int threadCount = -1);
void DestroyJobQueue();
JobQueue* GetJobQueue();
bool JobQueueExists();
int GetJobQueueThreadCount();

struct JobFunctionAndData
{
    JobFunc function;
    void* userData;
};

// Each first waits for and clears `fence` when it still holds a group, then
// stores the new fence in it. Flags: a JobScheduleFlags type, optionally with
// kScheduleJobNoDefaultDependency.
void ScheduleJob(JobWaitHandle& fence, JobFunc function, void* userData, int32_t flags = kScheduleJobQueued);
void ScheduleJobDepends(JobWaitHandle& fence, JobFunc function, void* userData, JobWaitHandle dependency,
                        int32_t flags = kScheduleJobQueued);
void ScheduleDifferentJobs(JobWaitHandle& fence, const JobFunctionAndData* jobs, uint32_t count,
                           int32_t flags = kScheduleJobQueued);
// A count of 0 does nothing at all, not even the sync of `fence`.
void ScheduleDifferentJobsDepends(JobWaitHandle& fence, const JobFunctionAndData* jobs, uint32_t count,
                                  JobWaitHandle dependency, int32_t flags = kScheduleJobQueued);
// `function` runs once per index 0 .. count - 1; `combine` (may be null) runs
// once after all of them, with the same user data.
void ScheduleJobForEach(JobWaitHandle& fence, JobForEachFunc function, void* userData, uint32_t count,
                        JobFunc combine, int32_t flags = kScheduleJobQueued);
void ScheduleJobForEachDepends(JobWaitHandle& fence, JobForEachFunc function, void* userData, uint32_t count,
                               JobWaitHandle dependency, JobFunc combine, int32_t flags = kScheduleJobQueued);

// Runs queued jobs on the calling thread until the fence is complete, then
// clears it.
void SyncFence(JobWaitHandle& fence);
bool IsFenceDone(const JobWaitHandle& fence);
// One job or one queued group on the calling thread; true when something ran.
bool ExecuteOneJob();
// One main-thread group; the player loop calls it on the main thread.
bool ExecuteMainThreadJob();

// Fence lists: one fence standing for many for-each groups. Between Begin and
// End the slot holds the list under construction; after End it holds the
// fence of the job that waits for all of them.
struct JobFenceList;
struct JobFenceListSlot
{
    JobWaitHandle fence;
    JobFenceList* list;

    JobFenceListSlot() : list(nullptr) {}
};
void BeginJobFenceList(JobFenceListSlot& slot, uint32_t capacity);
void AddJobFenceListJob(JobFenceListSlot& slot, JobForEachFunc function, void* userData, uint32_t count,
                        JobWaitHandle dependency, JobFunc combine, int32_t flags = kScheduleJobQueued);
void EndJobFenceList(JobFenceListSlot& slot, int32_t flags = kScheduleJobQueued);

// Work splitting.
struct BlockRange
{
    int64_t startIndex;
    int64_t rangeSize;
    int64_t rangesTotal;
};

// 0 for no items; 1 without workers; else min(2 * workers + 2,
// ceil(items / minimum per job)), at most 16.
int CalculateJobCount(int itemCount, int minimumItemsPerJob);
int CalculateJobCountForWorkers(int workerCount, int itemCount, int minimumItemsPerJob);
// Splits itemCount items into at most jobCount ranges of equal size (the last
// one takes the remainder); `ranges` needs room for jobCount records.
int BuildJobRanges(BlockRange* ranges, int itemCount, int jobCount);
int BuildJobBlockRanges(BlockRange* ranges, int itemCount, int minimumItemsPerJob);

// Packs the items of successive owners into blocks of at most blockCapacity
// items; every range records its start within its owner's items.
struct JobBlock
{
    int firstRange;
    int rangeCount;
};
struct JobBlockState
{
    int currentBlock;
    int itemsInBlock;
    int ownerCounter;
    int blockCapacity;
    dynamic_array<JobBlock> blocks;

    explicit JobBlockState(int capacity)
        : currentBlock(-1), itemsInBlock(0), ownerCounter(0), blockCapacity(capacity), blocks()
    {
    }
};
struct JobRangeSpan
{
    int firstRange;
    int rangeCount;
};
JobRangeSpan AddRangesToJobBlocks(JobBlockState& state, int itemCount, dynamic_array<BlockRange>& ranges,
                                  dynamic_array<int>& owners);
