#pragma once

#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"

// One visible renderer of a camera's cull.
struct VisibleNode
{
    TransformInfo transformInfo;
    BaseRenderer* renderer = nullptr;
    uint8_t litByOffscreenLight = 0;
};

// One light of a renderer's per-object light list.
struct LightImportance
{
    int32_t index;
    float importance;
};

// All pairs of all visible renderers, renderer after renderer; offsets has
// one entry per visible node plus the total.
struct PerObjectLightCullingOutput
{
    dynamic_array<LightImportance> lights = dynamic_array<LightImportance>(kMemCulling);
    dynamic_array<int32_t> offsets = dynamic_array<int32_t>(kMemCulling);
};

// Which list of the results a visible index refers to.
enum CullingOutputList
{
    kStaticRenderers = 0,
    kDynamicRenderers = 1,
    kGlobalIntermediateRenderers = 2,
    kCameraIntermediateRenderers = 3,
    kVisibleListCount = 4,
};

// What one camera's cull produced: the visible indices per source list, the
// visible nodes and the per-object light lists. Camera culling owns it for
// the camera's render.
class CullResults
{
public:
    SceneCullingParameters sceneCullParameters;
    dynamic_array<int32_t> visibleIndices[kVisibleListCount];
    dynamic_array<VisibleNode> visibleNodes;
    PerObjectLightCullingOutput lightCulling;
    JobWaitHandle lightCullingFence;
};
