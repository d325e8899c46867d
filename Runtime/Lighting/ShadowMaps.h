#pragma once

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Lighting/CulledLights.h"

class RenderTexture;

// The shadow side of the lighting seam. This system renders no shadow maps
// yet: a shadow job yields no texture, so lights draw without shadows.

// A light's shadow map with what sampling it needs.
struct LightShadowData
{
    const SharedLightData* light = nullptr;
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f worldToShadow;
};

// The work of rendering one light's shadow map for a camera.
struct ShadowMapJobHeader
{
    const CulledLight* light = nullptr;
    AABB receiverBounds;
};

// A shadow job for the light and the receivers' bounds; none for an empty
// box (extents all zero).
inline ShadowMapJobHeader* PrepareShadowMapJob(const CulledLight& light, const AABB& receiverBounds)
{
    const Vector3f& e = receiverBounds.GetExtent();
    if (e.x <= 0.0f && e.y <= 0.0f && e.z <= 0.0f)
        return nullptr;
    ShadowMapJobHeader* job = new ShadowMapJobHeader();
    job->light = &light;
    job->receiverBounds = receiverBounds;
    return job;
}

// Renders the job's shadow map into out; returns the "Shadowmap" texture or
// null. No shadow renderer exists here, so there is none.
inline RenderTexture* RenderShadowMapFromJob(ShadowMapJobHeader& job, LightShadowData& out)
{
    out.light = job.light != nullptr ? job.light->lightData : nullptr;
    out.shadowMap = nullptr;
    return nullptr;
}

inline void ReleaseShadowMapJob(ShadowMapJobHeader* job)
{
    delete job;
}
