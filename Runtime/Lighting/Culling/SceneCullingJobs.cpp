/*
 * Culls the camera's node lists on job workers and leaves the surviving node indices in the
 * visible index array of each list. A non-empty list gets a record in a shared batch, block jobs
 * that narrow their own slice of the output in place, and a combine step that packs the slices and
 * trims the array. With occlusion on, the static list skips the block work, and its combine step
 * takes the answer of the occlusion query instead. A last job waits for the lists and frees the
 * batch, so the scene culling fence covers the whole cull.
 */
#include "Runtime/Lighting/Culling/SceneCullingJobs.h"

#include <cstring>

#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Foundation/Jobs/JobBatchDispatcher.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Lighting/Culling/CullingJobBlocks.h"
#include "Runtime/Lighting/Culling/OcclusionCullingInterface.h"

namespace
{
constexpr int kMaxSceneCullingBlocks = 16;

// One non-empty list: what its blocks read and where they write.
struct SceneCullingJobData
{
    // Borrowed from the caller: the parameters and the results must stay in place until the scene
    // culling fence has completed.
    const SceneCullingParameters* parameters;
    const CullingSourceArrays* source;
    dynamic_array<int32_t>* output;
    const bool* useOcclusionCulling;
    CullResults* context;
    int32_t listIndex;
    int32_t rangeCount;
    BlockRange ranges[kMaxSceneCullingBlocks];
    // Survivors per block, written by the block job at its own index and read only in the combine
    // step, so it needs no lock.
    int32_t blockVisibleCounts[kMaxSceneCullingBlocks];
    JobWaitHandle fence;
};

// The records of one cull, freed by the job that waits for all lists.
struct SceneCullingJobBatch
{
    int32_t jobCount;
    // Filled without gaps: if the first list is empty, jobs[0] belongs to a later list, which is
    // why a record carries its listIndex.
    SceneCullingJobData jobs[kVisibleListCount];
};

bool IsOcclusionList(const SceneCullingJobData& job)
{
    return *job.useOcclusionCulling && job.listIndex == kStaticRenderers;
}

void SceneCullingBlockJob(void* userData, unsigned block)
{
    SceneCullingJobData& job = *static_cast<SceneCullingJobData*>(userData);
    if (IsOcclusionList(job))
        return;
    const SceneCullingParameters& parameters = *job.parameters;
    const CullingSourceArrays& source = *job.source;
    const BlockRange& range = job.ranges[block];
    const int32_t first = static_cast<int32_t>(range.startIndex);
    const int32_t end = first + static_cast<int32_t>(range.rangeSize);

    IndexList visible;
    // A block writes from its first node's index on and can keep no more than its range holds, so
    // blocks share the array without overlapping.
    visible.indices = job.output->data() + first;
    visible.size = 0;
    CullNodeRangeByLayerAndLOD(parameters, source.nodes, first, end, visible);
    if (*job.useOcclusionCulling)
        GetOcclusionCullingInterface()->CullNodes(job.context->occlusionContext, source.bounds, visible);
    else
        CullIndexListByFrustum(parameters, source.bounds, visible);
    // The layer and LOD pass has to come first because it fills the list; the later tests only
    // narrow it.
    CullIndexListByLayerDistance(parameters, source.nodes, source.bounds, visible);
    if (job.context->sceneCullingBlockCallback != nullptr)
        job.context->sceneCullingBlockCallback(source, visible, job.context->sceneCullingBlockCallbackUserData);
    // Read after the callback, so entries it removed are not counted.
    job.blockVisibleCounts[block] = visible.size;
}

void SceneCullingCombineJob(void* userData)
{
    SceneCullingJobData& job = *static_cast<SceneCullingJobData*>(userData);
    dynamic_array<int32_t>& output = *job.output;
    if (IsOcclusionList(job))
    {
        const OcclusionCullingOutput& occlusion = job.context->occlusionOutput;
        IndexList visible;
        visible.indices = output.data();
        visible.size = 0;
        if (occlusion.usable)
            GetOcclusionCullingInterface()->FilterVisible(occlusion.query, job.source->nodes, job.source->count,
                                                          visible);
        else
        {
            // The occlusion answer failed: the list is culled as without it.
            CullNodeRangeByLayerAndLOD(*job.parameters, job.source->nodes, 0, job.source->count, visible);
            CullIndexListByFrustum(*job.parameters, job.source->bounds, visible);
            CullIndexListByLayerDistance(*job.parameters, job.source->nodes, job.source->bounds, visible);
        }
        output.resize_uninitialized(static_cast<size_t>(visible.size));
        return;
    }
    // Survivors sit at the start of each slice with gaps between. Two blocks of 100 nodes keeping
    // 30 and 20 leave entries at 0-29 and 100-119, which become 50 adjacent indices.
    const int32_t total = JoinCulledBlocks(output.data(), job.ranges, job.blockVisibleCounts, job.rangeCount);
    output.resize_uninitialized(static_cast<size_t>(total));
}

// Runs as the job behind the scene culling fence. The block and combine jobs point into the batch,
// so it can be freed only after each list's fence is done.
void WaitForSceneCullingLists(void* userData)
{
    SceneCullingJobBatch* batch = static_cast<SceneCullingJobBatch*>(userData);
    for (int32_t i = 0; i < batch->jobCount; ++i)
        SyncFence(batch->jobs[i].fence);
    ORVEX_DELETE(batch, kMemTempJobAlloc);
}
} // namespace

void ScheduleSceneCullingJobs(JobBatchDispatcher& dispatcher, JobWaitHandle dependency,
                              const SceneCullingParameters& parameters, CullResults& context)
{
    if (context.useOcclusionCulling)
    {
        IOcclusionCulling* occlusion = GetOcclusionCullingInterface();
        if (occlusion != nullptr && context.occlusionContext == nullptr)
            context.occlusionContext = occlusion->CreateContext(parameters);
        // Settled before a job is scheduled, since the jobs read this flag through a pointer and
        // use the service and its context without a null check.
        if (occlusion == nullptr || context.occlusionContext == nullptr)
            context.useOcclusionCulling = false;
    }

    int32_t jobCount = 0;
    for (int list = 0; list < kVisibleListCount; ++list)
        if (context.sources[list].count > 0)
            ++jobCount;
    // No job will touch an empty list, so indices left from an earlier cull are cleared here.
    for (int list = 0; list < kVisibleListCount; ++list)
        if (context.sources[list].count <= 0)
            context.visibleIndices[list].resize_uninitialized(0);
    if (jobCount == 0)
        return;

    SceneCullingJobBatch* batch = ORVEX_NEW(SceneCullingJobBatch, kMemTempJobAlloc)();
    batch->jobCount = 0;
    for (int list = 0; list < kVisibleListCount; ++list)
    {
        const CullingSourceArrays& source = context.sources[list];
        if (source.count <= 0)
            continue;
        SceneCullingJobData& job = batch->jobs[batch->jobCount++];
        job.parameters = &parameters;
        job.source = &source;
        job.output = &context.visibleIndices[list];
        // Sized to the full source count up front, because the blocks write through data() at the
        // same time and the storage must not move under them.
        job.output->resize_uninitialized(static_cast<size_t>(source.count));
        job.useOcclusionCulling = &context.useOcclusionCulling;
        job.context = &context;
        job.listIndex = list;
        if (context.useOcclusionCulling && list == kStaticRenderers)
        {
            // A single range over the whole list: its block job returns at once, but it carries
            // the dependency on the occlusion jobs to the combine step.
            job.ranges[0].startIndex = 0;
            job.ranges[0].rangeSize = source.count;
            job.ranges[0].rangesTotal = 1;
            job.rangeCount = 1;
        }
        else
            job.rangeCount = BuildJobBlockRanges(job.ranges, source.count, kMinimumNodesPerSceneCullingBlock);
        std::memset(job.blockVisibleCounts, 0, sizeof(job.blockVisibleCounts));
        dispatcher.ScheduleJobForEachDepends(job.fence, &SceneCullingBlockJob, &job,
                                             static_cast<uint32_t>(job.rangeCount), dependency,
                                             &SceneCullingCombineJob);
    }
    dispatcher.KickJobs();
    // From here on the batch belongs to the job, which may already have freed it when this call
    // returns.
    ScheduleJob(context.sceneCullingFence, &WaitForSceneCullingLists, batch);
}
