/*
 * Splits one occlusion query into shares that run as parallel jobs, then joins their findings in a
 * combine step. The scheduler creates the queries and the shared job data, each job fills its own
 * query and result flag, and the combine step merges, cleans up and frees the data. The output
 * must stay alive until the returned fence is done.
 */
#include "Runtime/Camera/Culling/OcclusionCullingJobs.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Camera/Culling/OcclusionCullingInterface.h"

namespace
{
constexpr int kOcclusionJobCount = 1 + kMaxExtraOcclusionQueries;

struct OcclusionCullingJobData
{
    CullResults* context;
    int32_t jobCount;
    OcclusionCullingOutput* output;
    void* mainQuery;
    void* extraQueries[kMaxExtraOcclusionQueries];
    // Each job writes just its own element, so no lock is needed.
    bool results[kOcclusionJobCount];
};

void OcclusionCullingJob(void* userData, unsigned index)
{
    OcclusionCullingJobData& data = *static_cast<OcclusionCullingJobData*>(userData);
    // Share 0 fills the main query; share 3 fills extraQueries[2].
    void* query = index == 0 ? data.mainQuery : data.extraQueries[index - 1];
    data.results[index] =
        GetOcclusionCullingInterface()->RunQueryShare(query, static_cast<int>(index), data.jobCount);
}

void OcclusionCullingCombineJob(void* userData)
{
    OcclusionCullingJobData* data = static_cast<OcclusionCullingJobData*>(userData);
    IOcclusionCulling& occlusion = *GetOcclusionCullingInterface();
    bool usable = true;
    for (int32_t i = 0; i < data->jobCount; ++i)
        usable = usable && data->results[i];
    // One failed share leaves part of the scene unexamined, so nothing is merged then.
    if (usable)
        for (int32_t i = 1; i < data->jobCount; ++i)
            occlusion.MergeQuery(data->mainQuery, data->extraQueries[i - 1]);
    for (int32_t i = 1; i < data->jobCount; ++i)
        occlusion.DestroyQuery(data->extraQueries[i - 1]);
    data->output->usable = usable;
    ORVEX_DELETE(data, kMemTempJobAlloc);
}
} // namespace

JobWaitHandle ScheduleOcclusionCullingJobs(JobQueue* queue, CullResults& context,
                                           OcclusionCullingOutput& output)
{
    IOcclusionCulling* occlusion = GetOcclusionCullingInterface();
    output.usable = false;
    if (occlusion == nullptr || context.occlusionContext == nullptr)
        return JobWaitHandle();
    const int workers = queue != nullptr ? queue->GetThreadCount() : 0;
    const int32_t jobCount = workers < 3 || context.singleOcclusionJob ? 1 : kOcclusionJobCount;

    OcclusionCullingJobData* data = ORVEX_NEW(OcclusionCullingJobData, kMemTempJobAlloc)();
    data->context = &context;
    data->jobCount = jobCount;
    data->output = &output;
    // A query already in the output is used again instead of being replaced.
    if (output.query == nullptr)
        output.query = occlusion->CreateQuery(context.occlusionContext);
    data->mainQuery = output.query;
    for (int32_t i = 1; i < jobCount; ++i)
        data->extraQueries[i - 1] = occlusion->CreateQuery(context.occlusionContext);
    for (bool& result : data->results)
        result = false;

    JobWaitHandle fence;
    // The combine step deletes data, so nothing may touch it after this call.
    ScheduleJobForEach(fence, &OcclusionCullingJob, data, static_cast<uint32_t>(jobCount),
                       &OcclusionCullingCombineJob);
    return fence;
}
