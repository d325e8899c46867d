#pragma once

#include <cstdint>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"

struct CulledLight;
struct CulledLightSet;

// Roughly this many light-renderer pairs make one job.
constexpr int64_t kPerObjectLightPairsPerJob = 500;
// Pairs reserved per renderer up front.
constexpr int kPerObjectLightPairsReserved = 5;

// The two light-probe conditions of the lightmap settings: whether renderers
// with light probe usage 1 (first) and 2 (second) use probes.
struct LightProbeConditions
{
    bool usage1 = true;
    bool usage2 = true;
};

// The number of jobs the light and node counts ask for, computed in 64 bits
// so that large scenes cannot overflow it.
int64_t CalculatePerObjectLightJobCount(uint32_t lightCount, uint32_t visibleCount);
// Renderers per job for those counts: at least 1.
int CalculatePerObjectLightRenderersPerJob(uint32_t lightCount, uint32_t visibleCount);

// The importance of a light for a point (a renderer's bounds centre),
// without the render-mode bias.
float GetLightImportance(const CulledLight& light, const Vector3f& point);

// Schedules the per-object light lists of the visible nodes and returns at
// once; the caller waits on `fence` before reading the outputs or the nodes'
// litByOffscreenLight bytes. No job runs (and the outputs stay untouched)
// without visible nodes or lights. The nodes, lights and outputs must stay
// alive and unchanged until the fence completes.
void CullPerObjectLights(JobWaitHandle& fence, int renderingPath, dynamic_array<VisibleNode>& visibleNodes,
                         const CulledLightSet& activeLights, dynamic_array<LightImportance>& outLights,
                         dynamic_array<int32_t>& outOffsets,
                         const LightProbeConditions& probeConditions = LightProbeConditions());
