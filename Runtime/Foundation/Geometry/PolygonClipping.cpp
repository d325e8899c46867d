/*
 * Cuts polygons with planes one edge at a time and builds two results on that step: the projected
 * bounds of a set of polygons, and the points of a frustum inside a box together with their exit
 * points. ClipPolygonByPlane does the cutting and also reports the points it creates on the plane.
 * The bounds function ignores those points, while the frustum function gathers them to close the
 * cut surface before the next box plane. No state outlives a call.
 */
#include "Runtime/Foundation/Geometry/PolygonClipping.h"

#include "Runtime/Foundation/Geometry/Intersection.h"

bool ClipPolygonByPlane(const Vector3f* in, int inCount, const Plane& plane, Vector3f* out, int& outCount,
                        Vector3f* newPoints, int& newCount)
{
    outCount = 0;
    if (inCount < 3)
        return false;

    // A point exactly on the plane counts as inside. The side of the end point is carried over to
    // the next edge, so the plane test isn't repeated for a shared vertex.
    bool currentOutside = plane.GetDistanceToPoint(in[0]) < 0.0f;
    for (int k = 0; k < inCount; ++k)
    {
        const Vector3f& current = in[k];
        const Vector3f& next = in[(k + 1) % inCount];
        bool nextOutside = plane.GetDistanceToPoint(next) < 0.0f;
        // An edge emits its end point, not its start, which the previous edge has already handled.
        // A triangle with one vertex outside gives 1 point for the inside edge, 1 for the leaving
        // edge and 2 for the entering edge: 4 points, 2 of them new.
        if (!currentOutside && !nextOutside)
            out[outCount++] = next;
        else if (currentOutside != nextOutside)
        {
            Vector3f intersection;
            if (IntersectSegmentPlane(current, next, plane, &intersection))
            {
                out[outCount++] = intersection;
                newPoints[newCount++] = intersection;
            }
            if (!nextOutside)
                out[outCount++] = next;
        }
        currentOutside = nextOutside;
    }
    return outCount > 0;
}

void ProjectClippedPolygonsBounds(const Vector3f* points, const uint8_t* counts, int polygonCount,
                                  const Plane& plane, const Matrix4x4f& m, MinMaxAABB& bounds)
{
    // A polygon has at most 255 points, so its clipped form fits in 510.
    Vector3f clipped[510];
    // ClipPolygonByPlane needs this buffer, but its contents are not used here. createdCount
    // restarts at 0 for each polygon, so the points don't pile up past the end.
    Vector3f created[510];
    for (int polygon = 0; polygon < polygonCount; ++polygon)
    {
        int count = counts[polygon];
        int clippedCount = 0;
        int createdCount = 0;
        ClipPolygonByPlane(points, count, plane, clipped, clippedCount, created, createdCount);
        // Advances even when the polygon was clipped away, because the next one starts right
        // behind it.
        points += count;
        for (int i = 0; i < clippedCount; ++i)
        {
            Vector4f p = m.MultiplyVector4(Vector4f(clipped[i], 1.0f));
            // A w near zero would blow the divide up, so such a point counts as the origin and
            // pulls the bounds there.
            Vector3f projected =
                std::fabs(p.w) <= 1e-7f ? Vector3f::zero : Vector3f(p.x / p.w, p.y / p.w, p.z / p.w);
            bounds.Encapsulate(projected);
        }
    }
    bounds.m_Min.x = std::fmax(bounds.m_Min.x, -1.0f);
    bounds.m_Min.y = std::fmax(bounds.m_Min.y, -1.0f);
    bounds.m_Max.x = std::fmin(bounds.m_Max.x, 1.0f);
    bounds.m_Max.y = std::fmin(bounds.m_Max.y, 1.0f);
}

namespace
{
// Polygons stored back to back with their point counts.
struct PolygonList
{
    // Built with parentheses: braces around a label would make an array of
    // ints holding the label's value (the element-list constructor wins).
    dynamic_array<Vector3f> points = dynamic_array<Vector3f>(kMemTempAlloc);
    dynamic_array<int> counts = dynamic_array<int>(kMemTempAlloc);

    void Clear()
    {
        points.clear();
        counts.clear();
    }
    void Add(const Vector3f* polygon, int count)
    {
        points.insert(points.end(), polygon, polygon + count);
        counts.push_back(count);
    }
};

// Corner indices of the six quads. Each corner belongs to three faces, so a corner inside the box
// turns up three times in the result.
const int kFrustumFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                 {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};

// q - t * direction stays within [minimum, maximum] for t in [tmin, tmax].
bool ClipSlab(float q, float direction, float minimum, float maximum, float& tmin, float& tmax)
{
    // Moving parallel to the slab never crosses its sides: t stays unlimited and the position of q
    // alone decides.
    if (std::fabs(direction) <= 1e-10f)
        return q >= minimum && q <= maximum;
    float t1 = (q - minimum) / direction;
    float t2 = (q - maximum) / direction;
    // A positive direction gives the limits in reverse. With q = 0, direction 2 and slab [-4, 6],
    // t1 = 2 and t2 = -3, swapped to [-3, 2].
    if (t1 > t2)
    {
        float swap = t1;
        t1 = t2;
        t2 = swap;
    }
    tmin = std::fmax(tmin, t1);
    tmax = std::fmin(tmax, t2);
    // True even if the range is now empty; the caller compares tmin with tmax after the last axis.
    return true;
}
} // namespace

void ClipFrustumToBoxAlongDirection(const Vector3f corners[8], const Vector3f& direction,
                                    const MinMaxAABB& box, dynamic_array<Vector3f>& out)
{
    // The normals point into the box: with m_Min.y = 2 a point at y = 5 has distance 5 - 2 = 3 and
    // is kept.
    const Plane boxPlanes[6] = {
        Plane(Vector3f(0.0f, 1.0f, 0.0f), -box.m_Min.y), Plane(Vector3f(0.0f, -1.0f, 0.0f), box.m_Max.y),
        Plane(Vector3f(1.0f, 0.0f, 0.0f), -box.m_Min.x), Plane(Vector3f(-1.0f, 0.0f, 0.0f), box.m_Max.x),
        Plane(Vector3f(0.0f, 0.0f, 1.0f), -box.m_Min.z), Plane(Vector3f(0.0f, 0.0f, -1.0f), box.m_Max.z),
    };

    PolygonList buffers[2];
    for (const int* face : kFrustumFaces)
    {
        Vector3f quad[4] = {corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]};
        buffers[0].Add(quad, 4);
    }

    dynamic_array<Vector3f> clipped(kMemTempAlloc);
    dynamic_array<Vector3f> created(kMemTempAlloc);
    int current = 0;
    for (int planeIndex = 0; planeIndex < 6; ++planeIndex)
    {
        PolygonList& source = buffers[current];
        PolygonList& target = buffers[1 - current];
        target.Clear();
        // Shared by all polygons cut by this plane, so it is sized from the total point count.
        created.resize_uninitialized(2 * source.points.size());
        int createdCount = 0;
        const Vector3f* polygon = source.points.data();
        for (int count : source.counts)
        {
            clipped.resize_uninitialized(2 * static_cast<size_t>(count));
            int clippedCount = 0;
            if (ClipPolygonByPlane(polygon, count, boxPlanes[planeIndex], clipped.data(), clippedCount,
                                   created.data(), createdCount))
                target.Add(clipped.data(), clippedCount);
            polygon += count;
        }
        // The cut leaves the solid open, so the new points join as one more polygon, in emission
        // order. Without it later planes would miss points in the frustum's interior, such as a
        // box corner. After the last plane they are already part of the clipped faces.
        if (planeIndex < 5 && createdCount > 0)
            target.Add(created.data(), createdCount);
        current = 1 - current;
    }

    const PolygonList& remaining = buffers[current];
    if (remaining.counts.empty())
        return;

    out.reserve(out.size() + 2 * remaining.points.size());
    for (const Vector3f& q : remaining.points)
    {
        out.push_back(q);
        float tmin = 0.0f;
        float tmax = 1e30f;
        bool inside = ClipSlab(q.z, direction.z, box.m_Min.z, box.m_Max.z, tmin, tmax) &&
                      ClipSlab(q.y, direction.y, box.m_Min.y, box.m_Max.y, tmin, tmax) &&
                      ClipSlab(q.x, direction.x, box.m_Min.x, box.m_Max.x, tmin, tmax);
        if (!inside || tmin > tmax)
            continue;
        // With box x in [0, 10], q.x = 4 and direction (1, 0, 0), the x slab gives t in [-6, 4],
        // so tmax = 4 and the exit point lies at x = 0.
        if (tmax >= 0.0f)
            out.push_back(q - direction * tmax);
        else if (tmin >= 0.0f)
            out.push_back(q - direction * tmin);
    }
}
