#include "Runtime/Camera/Culling/SceneCullingJobs.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Foundation/Jobs/JobBatchDispatcher.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Camera/Culling/CullingJobBlocks.h"
#include "Runtime/Camera/Culling/OcclusionCullingInterface.h"

namespace
{
constexpr int32_t kMaxSceneCullingBlocks = kVisibleListCount * kMaxCullingJobBlocks;
constexpr size_t kCacheLine = 64;

// Where one block of a list stands: its count of surviving indices once it
// is culled, and the end of its part of the joined list once its indices are
// there. A block's indices move down only after those of the block before
// it, so a move never overwrites indices still to be moved; one job takes
// each move.
struct SceneCullingBlockProgress
{
    std::atomic<int32_t> visibleCount; // -1 until culled
    std::atomic<int32_t> joinedEnd;    // -1 until moved
    std::atomic<int32_t> moveTaken;
};

// The record of one cull, freed by its combine step. The jobs take the blocks
// in order from one counter, so a cull needs a job per thread that may run
// it, not one per block; the lists fill up in that order, each block's
// indices joined behind the block before it by whichever job sees both
// culled first, while the other jobs go on culling.
struct SceneCullingJobData
{
    const SceneCullingParameters* parameters;
    CullResults* context;
    CullingJobLists lists;
    // The counters every job writes keep off the lines the jobs only read.
    [[maybe_unused]] char paddingBeforeNextBlock[kCacheLine];
    std::atomic<int32_t> nextBlock;
    [[maybe_unused]] char paddingAfterNextBlock[kCacheLine - sizeof(std::atomic<int32_t>)];
    // Job 0 culls one block, the others as many as they can take (see
    // ScheduleSceneCullingJobs).
    bool firstJobTakesOneBlock;
    SceneCullingBlockProgress blocks[kMaxSceneCullingBlocks];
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

// Culls block `rangeIndex` of the list into the start of its own range of
// the output; returns the count of indices kept.
int32_t CullBlock(const SceneCullingJobData& job, const CullingJobList& list, int32_t rangeIndex)
{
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
    return visible.size;
}

// Moves block `block` (range `rangeIndex` of the list) behind the block
// before it when both are done and nobody else took the move; false when it
// is not this caller's to move now. The last block's move sizes the list.
//
// The culled and moved marks are sequentially consistent: of a job that marks
// a block culled and then looks whether the one before is moved, and a job
// that marks that one moved and then looks whether this one is culled, at
// least one sees both marks.
bool MoveBlockDown(SceneCullingJobData& job, CullingJobList& list, int32_t block, int32_t rangeIndex)
{
    SceneCullingBlockProgress& progress = job.blocks[block];
    const int32_t count = progress.visibleCount.load(std::memory_order_seq_cst);
    if (count < 0)
        return false;
    const int32_t start =
        rangeIndex == 0 ? 0 : job.blocks[block - 1].joinedEnd.load(std::memory_order_seq_cst);
    if (start < 0 || progress.moveTaken.exchange(1, std::memory_order_acq_rel) != 0)
        return false;
    list.MoveBlock(rangeIndex, start, count);
    if (rangeIndex == list.rangeCount - 1)
        list.output->resize_uninitialized(static_cast<size_t>(start) + static_cast<size_t>(count));
    progress.joinedEnd.store(start + count, std::memory_order_seq_cst);
    return true;
}

void SceneCullingBlocksJob(void* userData, unsigned jobIndex)
{
    SceneCullingJobData& job = *static_cast<SceneCullingJobData*>(userData);
    const bool oneBlock = jobIndex == 0 && job.firstJobTakesOneBlock;
    for (;;)
    {
        const int32_t block = job.nextBlock.fetch_add(1, std::memory_order_relaxed);
        if (block >= job.lists.blockCount)
            return;
        int32_t rangeIndex;
        CullingJobList& list = job.lists.ListOfBlock(static_cast<unsigned>(block), rangeIndex);
        // The occlusion jobs decide the static list as a whole; the combine
        // step fills it.
        if (IsOcclusionList(job, list))
            continue;
        job.blocks[block].visibleCount.store(CullBlock(job, list, rangeIndex), std::memory_order_seq_cst);
        // Moving a block may let the blocks after it, culled already, move.
        for (int32_t next = block; rangeIndex < list.rangeCount && MoveBlockDown(job, list, next, rangeIndex);
             ++next, ++rangeIndex)
        {
        }
        if (oneBlock)
            return;
    }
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
    job->nextBlock.store(0, std::memory_order_relaxed);
    for (int32_t block = 0; block < job->lists.blockCount; ++block)
    {
        job->blocks[block].visibleCount.store(-1, std::memory_order_relaxed);
        job->blocks[block].joinedEnd.store(-1, std::memory_order_relaxed);
        job->blocks[block].moveTaken.store(0, std::memory_order_relaxed);
    }
    // A job for each worker and one for the thread that waits on the fence,
    // and job 0, which takes one block only: the thread that kicks the group
    // runs job 0 while idle workers are kept from sleeping until it is done
    // (the jobs it pushed need no wake-up), and a whole share of the blocks
    // would keep every idle worker spinning for as long, competing with the
    // threads that cull for the processors.
    const int32_t workers = GetJobQueueThreadCount();
    job->firstJobTakesOneBlock = workers > 0;
    const int32_t jobCount = std::min(job->lists.blockCount + (workers > 0 ? 1 : 0), workers + 2);
    dispatcher.ScheduleJobForEachDepends(context.sceneCullingFence, &SceneCullingBlocksJob, job,
                                         static_cast<uint32_t>(jobCount), dependency,
                                         &SceneCullingCombineJob);
    dispatcher.KickJobs();
}
