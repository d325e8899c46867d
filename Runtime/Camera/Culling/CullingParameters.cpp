/*
 * Stores cull planes together with their packed form, and extracts frustum planes from a matrix.
 */
#include "Runtime/Camera/Culling/CullingParameters.h"

#include <algorithm>

#include "Runtime/Gfx/GfxDevice/DeviceMatrixUtility.h"

void SceneCullingParameters::SetCullingPlanes(const Plane* planes, int count)
{
    // Planes past the tenth are dropped: 12 given leave 10 stored, packed into 12 lanes.
    count = std::clamp(count, 0, kMaxCullingPlanes);
    for (int i = 0; i < count; ++i)
        cullingPlanes[i] = planes[i];
    cullingPlaneCount = count;
    planePackLanes = PreparePlanesSoA(cullingPlanes, count, planePacks);
}

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane planes[6])
{
    ExtractFrustumPlanes(m, planes);
}
