#pragma once

#include "Runtime/Foundation/Jobs/JobQueue.h"

class CullResults;
class JobBatchDispatcher;
struct SceneCullingParameters;

// Camera culling on the job system: each non-empty renderer list of the
// culling context is cut into blocks of at least this many nodes, and the
// jobs of one group (one for each thread that may run them) take the blocks
// of all lists in order. Each block's surviving indices join the list's
// visible indices, in block order, as soon as it and the block before it are
// done.
constexpr int kMinimumNodesPerSceneCullingBlock = 256;

// Schedules the block jobs of the context's five lists into the dispatcher
// after `dependency` and kicks them; context.sceneCullingFence completes once
// every list is joined (it stays empty when every list is empty). The lists' visible index arrays must have
// room for their sources' counts, and the sources and parameters must stay unchanged until the fence
// completes. With the context's occlusion flag set, asks the occlusion service for its context first (the
// flag is cleared when there is no service or it has nothing for the scene); list 0 is then decided by the
// occlusion jobs (ScheduleOcclusionCullingJobs), whose fence `dependency`
// should be.
//
// Main thread; the blocks and combine steps run on job workers.
void ScheduleSceneCullingJobs(JobBatchDispatcher& dispatcher, JobWaitHandle dependency,
                              const SceneCullingParameters& parameters, CullResults& context);
