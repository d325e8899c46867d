/*
 * Bounding-box helpers for batched segment casts: one encloses a whole batch, the other is a
 * coarse per-segment filter, since a segment's box can overlap a box the segment itself misses.
 */
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

#include <cmath>

MinMaxAABB ComputeSegmentBatchBounds(const RaycastSegment* segments, size_t count)
{
    MinMaxAABB bounds;
    for (size_t i = 0; i < count; ++i)
    {
        bounds.Encapsulate(Vector3f(segments[i].start[0], segments[i].start[1], segments[i].start[2]));
        bounds.Encapsulate(Vector3f(segments[i].end[0], segments[i].end[1], segments[i].end[2]));
    }
    return bounds;
}

bool SegmentOverlapsAnyBox(const RaycastSegment& segment, const AABB* boxes, size_t count)
{
    Vector3f center;
    Vector3f extent;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float delta = segment.end[axis] - segment.start[axis];
        center[axis] = segment.start[axis] + delta / 2.0f;
        // Segments may run either way: from 4 to 1, delta is -3, giving centre 2.5 and half-extent
        // 1.5.
        extent[axis] = std::fabs(delta) / 2.0f;
    }
    const AABB box(center, extent);
    for (size_t i = 0; i < count; ++i)
    {
        if (IntersectAABBAABB(box, boxes[i]))
            return true;
    }
    return false;
}
