#pragma once

#include "Runtime/Foundation/Jobs/JobQueue.h"

class CullResults;
struct OcclusionCullingOutput;

// Up to this many extra queries beside the main one.
constexpr int kMaxExtraOcclusionQueries = 5;

// Runs the occlusion query of the context's occlusion culling over the scene:
// one job when the queue has fewer than 3 workers (or none) or the context
// asks for a single job, else 6 jobs, each on a query of its own for its
// share. The combine step marks the output unusable when any share failed,
// else merges the extra queries into the main one; the extra queries are
// destroyed either way. The output's main query is created here and belongs
// to the output's owner. Returns the jobs' fence (empty when they ran at once
// or nothing was scheduled: no service, or no occlusion context).
//
// Main thread.
JobWaitHandle ScheduleOcclusionCullingJobs(JobQueue* queue, CullResults& context,
                                           OcclusionCullingOutput& output);
