/*
 * Runs a point list through welding, gift wrapping and an area test, giving false at the first
 * step that fails. The welded copies feed the hull, which holds indices into them, and the area is
 * taken over the hull alone, so interior and collinear points do not count.
 */
#include "Runtime/Physics/Physics2D/ConvexPolygonCheck.h"

#include <cmath>

namespace
{
constexpr int kMaxPolygonVertices = 8;
constexpr float kWeldDistanceSquared = 6.25e-6f;
constexpr float kEdgeLengthSquared = 1.4210855e-14f;
constexpr float kMinimumArea = 1.1920929e-7f;

float Cross(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}

float DistanceSquared(const Vector2f& a, const Vector2f& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}
} // namespace

bool IsValidConvexPolygon(const Vector2f* points, int count)
{
    if (points == nullptr || count < 3 || count > kMaxPolygonVertices)
        return false;

    Vector2f kept[kMaxPolygonVertices];
    int keptCount = 0;
    for (int i = 0; i < count; ++i)
    {
        bool unique = true;
        for (int j = 0; j < keptCount; ++j)
        {
            // Negated so that a NaN distance counts as a duplicate. A NaN in the first point,
            // which is kept untested, thus drops all others and the count check fails.
            if (!(DistanceSquared(points[i], kept[j]) >= kWeldDistanceSquared))
            {
                unique = false;
                break;
            }
        }
        if (unique)
            kept[keptCount++] = points[i];
    }
    if (keptCount < 3)
        return false;

    // The rightmost point, the lowest on a tie, is sure to be a hull corner.
    int start = 0;
    for (int i = 1; i < keptCount; ++i)
    {
        if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y))
            start = i;
    }

    int hull[kMaxPolygonVertices + 1];
    int hullCount = 0;
    int current = start;
    for (;;)
    {
        // Stops a wrap that rounding keeps from returning to the start before it writes past the
        // array.
        if (hullCount > kMaxPolygonVertices)
            return false;
        hull[hullCount++] = current;
        int candidate = current == 0 ? 1 : 0;
        for (int j = 0; j < keptCount; ++j)
        {
            if (j == current || j == candidate)
                continue;
            const Vector2f r(kept[candidate].x - kept[current].x, kept[candidate].y - kept[current].y);
            const Vector2f v(kept[j].x - kept[current].x, kept[j].y - kept[current].y);
            const float c = Cross(r, v);
            // A negative cross product means j lies clockwise of the candidate: from (1,0) with
            // candidate (0,0), point (1,1) gives -1 and wins. On a tie the farther point wins.
            if (c < 0.0f || (c == 0.0f && SqrMagnitude(v) > SqrMagnitude(r)))
                candidate = j;
        }
        current = candidate;
        if (candidate == start)
            break;
    }
    if (hullCount < 3 || hullCount > kMaxPolygonVertices)
        return false;

    float twiceArea = 0.0f;
    for (int i = 0; i < hullCount; ++i)
    {
        const Vector2f& a = kept[hull[i]];
        const Vector2f& b = kept[hull[(i + 1) % hullCount]];
        if (!(DistanceSquared(a, b) > kEdgeLengthSquared))
            return false;
        twiceArea += Cross(a, b);
    }
    const float area = 0.5f * twiceArea;
    return std::isfinite(area) && area > kMinimumArea;
}
