#pragma once

#include <cstdint>

#include "Runtime/Foundation/Jobs/JobQueue.h"

// Collects one-job groups into a batch and hands the whole batch to the job
// system's group queue at once (one enqueue, one round of wake-ups), either
// every `maximumPending` groups or when kicked or destroyed.
//
// Threading contract: a dispatcher belongs to the thread that made it; the
// groups it kicks run anywhere. The job system must exist while it is used.
class JobBatchDispatcher
{
public:
    static constexpr int32_t kNoLimit = -1;
    static constexpr int32_t kWorkerCountLimit = -2; // the worker count, or 1 without workers

    explicit JobBatchDispatcher(int32_t flags = 0, int32_t maximumPending = kNoLimit);
    ~JobBatchDispatcher();
    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

    void ScheduleJob(JobWaitHandle& fence, JobFunc function, void* userData)
    {
        ScheduleJobDepends(fence, function, userData, JobWaitHandle());
    }
    void ScheduleJobDepends(JobWaitHandle& fence, JobFunc function, void* userData, JobWaitHandle dependency);
    // `function` for items 0 .. count - 1, then `combine` (may be null) once,
    // as one group of the batch. A count of 0 schedules nothing.
    void ScheduleJobForEachDepends(JobWaitHandle& fence, JobForEachFunc function, void* userData,
                                   uint32_t count, JobWaitHandle dependency, JobFunc combine);
    void KickJobs();

    int32_t GetPendingCount() const { return m_PendingCount; }

private:
    void AddGroup(JobGroup* group, JobWaitHandle& fence);

    JobGroup* m_FirstGroup;
    JobGroup* m_LastGroup;
    JobWaitHandle m_DefaultDependency;
    int32_t m_MaximumPending;
    int32_t m_PendingCount;
};
