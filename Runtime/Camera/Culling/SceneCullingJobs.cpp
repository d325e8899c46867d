#include "Runtime/Camera/Culling/SceneCullingJobs.h"

#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Foundation/Jobs/JobBatchDispatcher.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Camera/Culling/CullingJobBlocks.h"
#include "Runtime/Camera/Culling/OcclusionCullingInterface.h"

namespace
{
// The record of one cull, freed by its combine step.
struct SceneCullingJobData
{
    const SceneCullingParameters* parameters;
    CullResults* context;
    CullingJobLists lists;
};

bool IsOcclusionList(const SceneCullingJobData& job, const CullingJobList& list)
{
    return job.context->useOcclusionCulling && list.listIndex == kStaticRenderers;
}

// The layer, LOD, frustum and layer-distance cull of nodes [first, end).
void CullNodeRange(const SceneCullingParameters& parameters, const CullingSourceArrays& source, int32_t first,
                   int32_t end, IndexList& visible)
{
    CullNodeRangeByLayerAndLOD(parameters, source.nodes, first, end, visible);
    CullIndexListByFrustum(parameters, source.bounds, visible);
    CullIndexListByLayerDistance(parameters, source.nodes, source.bounds, visible);
}

void SceneCullingBlockJob(void* userData, unsigned block)
{
    SceneCullingJobData& job = *static_cast<SceneCullingJobData*>(userData);
    int32_t rangeIndex;
    CullingJobList& list = job.lists.ListOfBlock(block, rangeIndex);
    // The occlusion jobs decide the static list as a whole.
    if (IsOcclusionList(job, list))
        return;
    const SceneCullingParameters& parameters = *job.parameters;
    const CullingSourceArrays& source = *list.source;
    int32_t first;
    int32_t end;
    IndexList visible = list.BeginBlock(rangeIndex, first, end);
    if (job.context->useOcclusionCulling)
    {
        CullNodeRangeByLayerAndLOD(parameters, source.nodes, first, end, visible);
        GetOcclusionCullingInterface()->CullNodes(job.context->occlusionContext, source.bounds, visible);
        CullIndexListByLayerDistance(parameters, source.nodes, source.bounds, visible);
    }
    else
        CullNodeRange(parameters, source, first, end, visible);
    if (job.context->sceneCullingBlockCallback != nullptr)
        job.context->sceneCullingBlockCallback(source, visible,
                                               job.context->sceneCullingBlockCallbackUserData);
    list.blockVisibleCounts[rangeIndex] = visible.size;
}

void CombineOcclusionList(const SceneCullingJobData& job, CullingJobList& list)
{
    const OcclusionCullingOutput& occlusion = job.context->occlusionOutput;
    IndexList visible;
    visible.indices = list.output->data();
    visible.size = 0;
    if (occlusion.usable)
        GetOcclusionCullingInterface()->FilterVisible(occlusion.query, list.source->nodes, list.source->count,
                                                      visible);
    else
        // The occlusion answer failed: the list is culled as without it.
        CullNodeRange(*job.parameters, *list.source, 0, list.source->count, visible);
    list.output->resize_uninitialized(static_cast<size_t>(visible.size));
}

void SceneCullingCombineJob(void* userData)
{
    SceneCullingJobData* job = static_cast<SceneCullingJobData*>(userData);
    for (int32_t i = 0; i < job->lists.listCount; ++i)
    {
        CullingJobList& list = job->lists.lists[i];
        if (IsOcclusionList(*job, list))
            CombineOcclusionList(*job, list);
        else
            list.Join();
    }
    ORVEX_DELETE(job, kMemTempJobAlloc);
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
        if (occlusion == nullptr || context.occlusionContext == nullptr)
            context.useOcclusionCulling = false;
    }

    int32_t listCount = 0;
    for (int list = 0; list < kVisibleListCount; ++list)
    {
        if (context.sources[list].count > 0)
            ++listCount;
        else
            context.visibleIndices[list].resize_uninitialized(0);
    }
    if (listCount == 0)
        return;

    SceneCullingJobData* job = ORVEX_NEW(SceneCullingJobData, kMemTempJobAlloc)();
    job->parameters = &parameters;
    job->context = &context;
    job->lists.listCount = 0;
    job->lists.blockCount = 0;
    for (int list = 0; list < kVisibleListCount; ++list)
        if (context.sources[list].count > 0)
            job->lists.Add(context.sources[list], context.visibleIndices[list], list,
                           kMinimumNodesPerSceneCullingBlock,
                           context.useOcclusionCulling && list == kStaticRenderers);
    dispatcher.ScheduleJobForEachDepends(context.sceneCullingFence, &SceneCullingBlockJob, job,
                                         static_cast<uint32_t>(job->lists.blockCount), dependency,
                                         &SceneCullingCombineJob);
    dispatcher.KickJobs();
}
