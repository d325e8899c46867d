#pragma once

#include <cstdint>

#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class SharedLightData;

// One shadowed light of a camera's cull: its own copy of the camera's shadow
// culling record, its planes, and its visible casters per scene list.
struct ShadowedLightCulling
{
    const SharedLightData* light = nullptr;
    // The light's record in the camera's CulledLightSet (-1: none).
    int32_t culledLightIndex = -1;
    ShadowCullData cullData;
    // The light's culling planes (count in cullingPlaneCount) for the block
    // cull, and the per-light caster tests' input.
    SceneCullingParameters cullingParameters;
    ShadowCasterCullingParams casterParameters;
    // The camera matrices and eye the planes were built from.
    Matrix4x4f worldToClip;
    Vector3f eyePosition{0.0f, 0.0f, 0.0f};
    // Directional lights: minus the light's forward axis.
    Vector3f lightDirection{0.0f, 0.0f, 0.0f};
    dynamic_array<int32_t> visibleCasters[kVisibleListCount];
    // With occlusion culling, the light's occlusion query while its jobs run
    // (their last step destroys it).
    void* occlusionQuery = nullptr;
    // Completes when every list of the light is culled.
    JobWaitHandle fence;
};

// The shadowed lights of one camera's cull, reserved for all its lights up
// front so that the records pointing at entries stay valid.
struct ShadowedLightCullingList
{
    dynamic_array<ShadowedLightCulling> lights = dynamic_array<ShadowedLightCulling>(kMemTempAlloc);
};
