#pragma once

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Lighting/CulledLights.h"

class RenderTexture;
class ShadowMapJobHeader;

// The shadow side of the lighting seam the deferred and pre-pass loops call.
// The shadow maps themselves are planned, set up and drawn in
// Runtime/Lighting/Shadows (ShadowMapJob.h, ShadowMapRendering.h).

// A light's shadow map with what sampling it needs.
struct LightShadowData
{
    const SharedLightData* light = nullptr;
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f worldToShadow;
};

// A shadow job for the light: none for an empty receiver box (extents all
// zero), a light without shadow-caster culling or without visible casters.
// The map is fitted to the bounds of the light's visible casters.
ShadowMapJobHeader* PrepareShadowMapJob(const CulledLight& light, const AABB& receiverBounds);

// Renders the job's shadow map into out; returns the "Shadowmap" texture or
// null (the light then draws unshadowed).
RenderTexture* RenderShadowMapFromJob(ShadowMapJobHeader& job, LightShadowData& out);

// Drops the loop's reference to the job (null is ignored).
void ReleaseShadowMapJob(ShadowMapJobHeader* job);
