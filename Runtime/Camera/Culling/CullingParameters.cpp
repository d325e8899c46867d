#include "Runtime/Camera/Culling/CullingParameters.h"

#include <algorithm>

void SceneCullingParameters::SetCullingPlanes(const Plane* planes, int count)
{
    count = std::clamp(count, 0, kMaxCullingPlanes);
    for (int i = 0; i < count; ++i)
        cullingPlanes[i] = planes[i];
    cullingPlaneCount = count;
    planePackLanes = PreparePlanesSoA(cullingPlanes, count, planePacks);
}

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane planes[6])
{
    auto row = [&](int r) { return Vector4f(m.Get(r, 0), m.Get(r, 1), m.Get(r, 2), m.Get(r, 3)); };
    const Vector4f r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vector4f combos[6] = {
        Vector4f(r3.x + r0.x, r3.y + r0.y, r3.z + r0.z, r3.w + r0.w),
        Vector4f(r3.x - r0.x, r3.y - r0.y, r3.z - r0.z, r3.w - r0.w),
        Vector4f(r3.x + r1.x, r3.y + r1.y, r3.z + r1.z, r3.w + r1.w),
        Vector4f(r3.x - r1.x, r3.y - r1.y, r3.z - r1.z, r3.w - r1.w),
        Vector4f(r3.x + r2.x, r3.y + r2.y, r3.z + r2.z, r3.w + r2.w),
        Vector4f(r3.x - r2.x, r3.y - r2.y, r3.z - r2.z, r3.w - r2.w),
    };
    for (int i = 0; i < 6; ++i)
    {
        planes[i] = Plane(combos[i].x, combos[i].y, combos[i].z, combos[i].w);
        planes[i].NormalizeRobust();
    }
}
