#pragma once

#include <cstdint>

// The statistics of one presented frame, handed to the shell's present
// callback. The first eight values are the player loop's frame timings; the
// rest belong to the graphics device.
struct OrvexFrameStats
{
    uint64_t fixedBehaviourTime;
    uint64_t fixedPhysicsTime;
    uint64_t behaviourTime;
    uint64_t delayedCallTime;
    uint64_t skinningTime;
    uint64_t directorStagesTime;
    uint64_t renderTime;
    uint64_t gfxFrameTime;
    uint64_t gfxPresentTime;
    int32_t fixedStepCount;
    int32_t gfxDrawCalls;
    uint64_t gfxTriangles;
    int32_t gfxBatches;
    int32_t gfxBatchedDrawCalls;
    int32_t gfxSetPassCalls;
    uint64_t gfxVertices;
    int32_t gfxCounters[8];
};
