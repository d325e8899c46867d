#include "Runtime/Textures/Image/FreshMemoryParts.h"

#include <algorithm>

#include "Runtime/Foundation/Jobs/JobSystem.h"

namespace
{
struct PartJobs
{
    FreshMemoryPartFunc fill;
    void* userData;
    int parts;
};

// Job index i writes part i + 1: part 0 is the calling thread's.
void RunPartJob(void* userData, unsigned index)
{
    const PartJobs& jobs = *static_cast<const PartJobs*>(userData);
    jobs.fill(jobs.userData, static_cast<int>(index) + 1, jobs.parts);
}
} // namespace

int CountFreshMemoryParts(size_t size)
{
    if (!JobQueueExists())
        return 1;
    const int workers = GetJobQueueThreadCount();
    if (workers <= 0)
        return 1;
    const size_t bySize = size / kFreshMemoryPartMinBytes;
    const size_t parts = std::min<size_t>(
        {static_cast<size_t>(kFreshMemoryMaxParts), static_cast<size_t>(workers) + 1, bySize});
    return parts < 1 ? 1 : static_cast<int>(parts);
}

void FillFreshMemoryInParts(size_t size, FreshMemoryPartFunc fill, void* userData)
{
    const int parts = CountFreshMemoryParts(size);
    if (parts <= 1)
    {
        fill(userData, 0, 1);
        return;
    }
    PartJobs jobs = {fill, userData, parts};
    JobWaitHandle fence;
    // Immediate: the parts go to the job stack at once, where a spinning or
    // woken worker takes them while this thread writes part 0.
    ScheduleJobForEach(fence, &RunPartJob, &jobs, static_cast<uint32_t>(parts - 1), nullptr,
                       kScheduleJobImmediate);
    fill(userData, 0, parts);
    SyncFence(fence);
}
