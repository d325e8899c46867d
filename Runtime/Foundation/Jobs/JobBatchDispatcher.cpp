/*
 * Each schedule call builds one held group, links it behind the previous one, and returns its
 * fence through AddGroup. The groups reach the queue only when KickJobs passes on both ends of the
 * chain: at the limit, on request or from the destructor. Without a job queue, the work runs
 * inline on the calling thread.
 */
#include "Runtime/Foundation/Jobs/JobBatchDispatcher.h"

#include "Runtime/Foundation/Jobs/JobSystem.h"

JobBatchDispatcher::JobBatchDispatcher(int32_t flags, int32_t maximumPending)
    : m_FirstGroup(nullptr), m_LastGroup(nullptr), m_MaximumPending(maximumPending), m_PendingCount(0)
{
    JobQueue* queue = GetJobQueue();
    if (queue != nullptr && (flags & kScheduleJobNoDefaultDependency) == 0)
        m_DefaultDependency = queue->GetDefaultFence();
    if (m_MaximumPending == kWorkerCountLimit)
    {
        int workers = GetJobQueueThreadCount();
        m_MaximumPending = workers > 0 ? workers : 1;
    }
}

JobBatchDispatcher::~JobBatchDispatcher()
{
    KickJobs();
}

void JobBatchDispatcher::ScheduleJobDepends(JobWaitHandle& fence, JobFunc function, void* userData,
                                            JobWaitHandle dependency)
{
    SyncFence(fence);
    JobQueue* queue = GetJobQueue();
    if (queue == nullptr)
    {
        function(userData);
        return;
    }
    // An explicit dependency replaces the default one; the two are not combined.
    JobWaitHandle resolved = dependency.HasGroup() ? dependency : m_DefaultDependency;
    AddGroup(queue->CreateBatchGroup(function, userData, resolved, m_LastGroup), fence);
}

void JobBatchDispatcher::ScheduleJobForEachDepends(JobWaitHandle& fence, JobForEachFunc function,
                                                   void* userData, uint32_t count, JobWaitHandle dependency,
                                                   JobFunc combine)
{
    SyncFence(fence);
    if (count == 0)
        return;
    JobQueue* queue = GetJobQueue();
    if (queue == nullptr)
    {
        for (uint32_t i = 0; i < count; ++i)
            function(userData, i);
        if (combine != nullptr)
            combine(userData);
        return;
    }
    JobWaitHandle resolved = dependency.HasGroup() ? dependency : m_DefaultDependency;
    AddGroup(queue->CreateBatchForEachGroup(function, userData, count, combine, resolved, m_LastGroup),
             fence);
}

void JobBatchDispatcher::AddGroup(JobGroup* group, JobWaitHandle& fence)
{
    if (m_FirstGroup == nullptr)
        m_FirstGroup = group;
    m_LastGroup = group;
    // A group's tag rises by one when its jobs are taken and again on completion: created at tag
    // 4, it runs at 5, and the fence waits for 6.
    fence = JobWaitHandle(group, static_cast<uint32_t>(group->jobs.GetTag()) + 2);
    ++m_PendingCount;
    if (m_MaximumPending != kNoLimit && m_PendingCount >= m_MaximumPending)
        KickJobs();
}

void JobBatchDispatcher::KickJobs()
{
    if (m_FirstGroup == nullptr || m_PendingCount <= 0)
        return;
    JobQueue* queue = GetJobQueue();
    if (queue != nullptr)
        queue->KickBatch(m_FirstGroup, m_LastGroup);
    // Once kicked, a group may finish and be recycled at any moment, so the next batch must not
    // link behind it.
    m_FirstGroup = nullptr;
    m_LastGroup = nullptr;
    m_PendingCount = 0;
}
