/*
 * Spreads one large fill over the calling thread and a few job workers. The parts are numbered,
 * and each thread draws the next number from a shared atomic counter until none is left. The
 * caller draws too, then waits on the fence.
 */
#include "Runtime/Textures/Image/FreshMemoryParts.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Foundation/Jobs/JobSystem.h"

namespace
{
struct PartQueue
{
    FreshMemoryPartFunc fill;
    void* userData;
    int parts;
    std::atomic<int> next{0};
};

void TakeParts(PartQueue& queue)
{
    // Relaxed order is enough: the counter only hands out distinct numbers, and SyncFence orders
    // the written data.
    for (int part; (part = queue.next.fetch_add(1, std::memory_order_relaxed)) < queue.parts;)
        queue.fill(queue.userData, part, queue.parts);
}

void RunWorkerShare(void* userData, unsigned)
{
    TakeParts(*static_cast<PartQueue*>(userData));
}
} // namespace

int CountFreshMemoryParts(size_t size)
{
    if (!JobQueueExists() || GetJobQueueThreadCount() <= 0)
        return 1;
    const size_t parts = std::min(size / kFreshMemoryPartBytes, static_cast<size_t>(kFreshMemoryMaxParts));
    return parts < 2 ? 1 : static_cast<int>(parts);
}

void FillFreshMemoryInParts(size_t size, FreshMemoryPartFunc fill, void* userData)
{
    const int parts = CountFreshMemoryParts(size);
    if (parts <= 1)
    {
        fill(userData, 0, 1);
        return;
    }
    // Lives on this stack and is used by the workers, so the function must not return before
    // SyncFence.
    PartQueue queue;
    queue.fill = fill;
    queue.userData = userData;
    queue.parts = parts;
    const int helpers = std::min({kFreshMemoryMaxThreads - 1, GetJobQueueThreadCount(), parts - 1});
    JobWaitHandle fence;
    // Immediate: the jobs go to the job stack at once, where spinning or
    // woken workers take them while this thread takes parts.
    ScheduleJobForEach(fence, &RunWorkerShare, &queue, static_cast<uint32_t>(helpers), nullptr,
                       kScheduleJobImmediate);
    TakeParts(queue);
    SyncFence(fence);
}
