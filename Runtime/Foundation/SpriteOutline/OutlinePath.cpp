/*
 * Turns a closed pixel contour into a polygon with fewer vertices. BuildFromContour keeps the
 * vertices that shape the contour, shifts them along their normals and stores the result in both
 * m_Vertices and m_SavedVertices. Simplify reloads the saved copy, so repeated calls do not build
 * on each other, and it must run before SnapToIntegers, whose rounding it would discard. One
 * method removes the cheapest vertex per pass and then clips outer paths to m_Bounds; the other
 * keeps a subset of the saved vertices, chosen by splitting chains.
 */
#include "Runtime/Foundation/SpriteOutline/OutlinePath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Polygon/OutlineMesh.h"

namespace
{
// Vectors no longer than this normalise to zero, so coincident vertices give a zero normal instead
// of a division by almost nothing.
const float kNormalEpsilon = 1e-5f;

// Twice the signed area of the triangle spanned by a and b, which is why the removal costs are
// doubled areas.
float Cross(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}

Vector2f NormalisedOrZero(const Vector2f& v)
{
    float length = Magnitude(v);
    return length > kNormalEpsilon ? v / length : Vector2f(0.0f, 0.0f);
}

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Maps a float's bits onto integers that order like the floats, so that the
// difference counts the representable values between them.
int64_t OrderedFloatBits(float f)
{
    int32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    // Bit patterns of negative floats grow as the value falls, so they are mirrored. -0.0f has the
    // bits INT32_MIN and maps to 0, the same as +0.0f. The 64-bit result keeps later differences
    // from overflowing.
    return bits < 0 ? int64_t(INT32_MIN) - bits : int64_t(bits);
}

// The tolerance scales with the values: 10 steps around 1 is about 1e-6, but around 0 only about
// 1e-44.
bool WithinUlps(float a, float b, int64_t ulps)
{
    int64_t difference = OrderedFloatBits(a) - OrderedFloatBits(b);
    return difference <= ulps && difference >= -ulps;
}

// Walks the segment pairs between consecutive corners, splitting a pair at
// its vertex farthest from the chord while that lies more than half a step
// off it. Appends the end of every unsplit pair, so the result runs in path
// order and ends with the pair's last end.
void KeepShapingVertices(const dynamic_array<Vector2f>& p, int a, int b, dynamic_array<int>& kept,
                         dynamic_array<int>& stack)
{
    const int n = static_cast<int>(p.size());
    stack.clear();
    // Each pair is pushed end first, so its start is popped first.
    stack.push_back(b);
    stack.push_back(a);
    while (!stack.empty())
    {
        int first = stack.back();
        stack.pop_back();
        int last = stack.back();
        stack.pop_back();
        if (last == first || last == (first + 1) % n)
        {
            kept.push_back(last);
            continue;
        }
        float dy = p[first].y - p[last].y;
        float dx = p[last].x - p[first].x;
        // dy * x + dx * y + c is 0 on the chord; elsewhere its size is the distance times the
        // chord length, which saves a square root.
        float c = -(p[first].x * dy) - p[first].y * dx;
        int farthest = first;
        float largest = -1.0f;
        for (int k = first;; k = (k + 1) % n)
        {
            float measure = std::fabs(c + (dy * p[k].x + dx * p[k].y));
            if (measure > largest)
            {
                largest = measure;
                farthest = k;
            }
            if (k == last)
                break;
        }
        // Dividing the measure by the longer axis gives the offset along the other axis. For a
        // chord from (0,0) to (4,0), a vertex at (2,1) measures 4, above 4 * 0.5, and splits the
        // pair.
        if (largest > std::max(std::fabs(dy), std::fabs(dx)) * 0.5f && farthest != first && farthest != last)
        {
            // The second half goes on the stack first, so the first half is finished before it and
            // kept stays in path order.
            stack.push_back(last);
            stack.push_back(farthest);
            stack.push_back(farthest);
            stack.push_back(first);
        }
        else
        {
            kept.push_back(last);
        }
    }
}

// Puts the chain with the most steps on top of the heap; distance from the chord plays no part in
// the order.
struct ChainHeapOrder
{
    bool operator()(const OutlineChain& a, const OutlineChain& b) const
    {
        return a.vertexCount < b.vertexCount;
    }
};
} // namespace

// Codes run round the compass, so neighbouring directions differ by 1 modulo 8, which the corner
// search relies on. Only the signs matter, and a zero step gives -1.
int OutlineStepDirection(float dx, float dy)
{
    if (dx < 0.0f)
        return dy > 0.0f ? 0 : (dy == 0.0f ? 1 : 2);
    if (dx == 0.0f)
        return dy > 0.0f ? 7 : (dy < 0.0f ? 3 : -1);
    return dy > 0.0f ? 6 : (dy == 0.0f ? 5 : 4);
}

// Turns both unit edges by 90 degrees and normalises their sum. For (0,0), (1,0), (1,1) the edges
// give (0,-1) and (1,0), so the normal is about (0.71,-0.71). A path that doubles back on itself
// gives zero.
Vector2f OutlineVertexNormal(const Vector2f& prev, const Vector2f& cur, const Vector2f& next)
{
    Vector2f e1 = NormalisedOrZero(prev - cur);
    Vector2f e2 = NormalisedOrZero(cur - next);
    return NormalisedOrZero(Vector2f(-e1.y, e1.x) + Vector2f(-e2.y, e2.x));
}

OutlinePath::OutlinePath()
    : m_ImageWidth(0), m_ImageHeight(0), m_Sign(kOuter), m_Area(0.0f), m_Bounds{0, 0, 0, 0}
{
}

void OutlinePath::BuildFromContour(const dynamic_array<Vector2f>& points, int sign, float area, float offset,
                                   int imageWidth, int imageHeight)
{
    m_Sign = sign;
    m_Area = area;
    m_ImageWidth = imageWidth;
    m_ImageHeight = imageHeight;
    m_Vertices.clear();
    m_Dirty.clear();
    const int n = static_cast<int>(points.size());
    if (n < 3)
    {
        // Fewer than three points form no polygon, so they are kept without normals or offset.
        for (const Vector2f& p : points)
            m_Vertices.emplace_back(p);
    }
    else
    {
        // Corners: where a run of steps stops being a digital straight line
        // (more than one direction beside its base, or a turn of two or more).
        dynamic_array<int> corners(kMemTempAlloc);
        // The walk starts at point 0, so it is a corner whether or not the contour bends there.
        corners.push_back(0);
        bool inRun = false;
        int base = 0;
        unsigned seen = 0;
        int seenCount = 0;
        for (int i = 0; i < n; ++i)
        {
            const Vector2f& from = points[i];
            const Vector2f& to = points[(i + 1) % n];
            int direction = OutlineStepDirection(from.x - to.x, from.y - to.y);
            if (direction < 0)
                continue;
            if (!inRun)
            {
                base = direction;
                seen = 0;
                seenCount = 0;
                inRun = true;
            }
            if ((seen & (1u << direction)) == 0)
            {
                seen |= 1u << direction;
                ++seenCount;
            }
            // The wrap makes 7 and 0 neighbours: base 7 and direction 0 give a turn of 1.
            int turn = (direction - base + 8) % 8;
            if ((turn == 0 || turn == 1 || turn == 7) && seenCount < 3)
                continue;
            if (i != 0)
                corners.push_back(i);
            inRun = false;
        }

        dynamic_array<int> kept(kMemTempAlloc);
        dynamic_array<int> stack(kMemTempAlloc);
        // The last corner is paired with the first, which closes the loop.
        for (size_t c = 0; c < corners.size(); ++c)
            KeepShapingVertices(points, corners[c], corners[(c + 1) % corners.size()], kept, stack);

        m_Vertices.reserve(kept.size());
        for (int index : kept)
            m_Vertices.emplace_back(points[index]);
        const size_t count = m_Vertices.size();
        // All normals are computed before any vertex moves; in a single loop, later normals would
        // be taken from neighbours already shifted.
        for (size_t i = 0; i < count; ++i)
        {
            m_Vertices[i].normal =
                OutlineVertexNormal(m_Vertices[(i + count - 1) % count].position, m_Vertices[i].position,
                                    m_Vertices[(i + 1) % count].position);
        }
        for (OutlineVertex& v : m_Vertices)
            v.position += v.normal * offset;
    }
    ComputeBounds();
    // Saved after the offset, so both simplification methods start from shifted vertices.
    m_SavedVertices.assign(m_Vertices.begin(), m_Vertices.end());
}

void OutlinePath::SetImageSize(int width, int height)
{
    m_ImageWidth = width;
    m_ImageHeight = height;
    ComputeBounds();
}

void OutlinePath::ComputeBounds()
{
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    if (!m_Vertices.empty())
    {
        minX = maxX = m_Vertices[0].position.x;
        minY = maxY = m_Vertices[0].position.y;
        for (const OutlineVertex& v : m_Vertices)
        {
            minX = std::min(minX, v.position.x);
            maxX = std::max(maxX, v.position.x);
            minY = std::min(minY, v.position.y);
            maxY = std::max(maxY, v.position.y);
        }
    }
    const float width = static_cast<float>(m_ImageWidth);
    const float height = static_cast<float>(m_ImageHeight);
    // std::clamp needs its lower limit not above the upper one, so a negative image size is
    // treated as 0.
    m_Bounds[0] = std::clamp(minX, 0.0f, std::max(width, 0.0f));
    m_Bounds[1] = std::clamp(minY, 0.0f, std::max(height, 0.0f));
    m_Bounds[2] = std::clamp(maxX, 0.0f, std::max(width, 0.0f));
    m_Bounds[3] = std::clamp(maxY, 0.0f, std::max(height, 0.0f));
}

// Halves round up: 2.5 becomes 3 and -2.5 becomes -2.
void OutlinePath::SnapToIntegers()
{
    for (OutlineVertex& v : m_Vertices)
        v.position = Vector2f(std::floor(v.position.x + 0.5f), std::floor(v.position.y + 0.5f));
}

void OutlinePath::Simplify(int method, float detail)
{
    if (method == kSimplifyAreaCost)
    {
        SimplifyByAreaCost(detail);
        // Area-cost removal can push vertices outward past the bounds. The other method only picks
        // saved vertices, so it needs no clipping.
        if (m_Sign == kOuter)
            ClipToBounds();
    }
    else
    {
        SimplifyByFarthestPoint(detail);
    }
}

void OutlinePath::SimplifyByAreaCost(float detail)
{
    m_Vertices.assign(m_SavedVertices.begin(), m_SavedVertices.end());
    m_Dirty.clear();
    const int n = static_cast<int>(m_Vertices.size());
    if (n < 5)
        return;
    // With 40 vertices, detail 0.75 gives a target of 10 and detail 1 gives the minimum of 5.
    const int target = std::max(5, static_cast<int>(static_cast<float>(n) * (1.0f - Clamp01(detail))));
    for (int i = 0; i < n; ++i)
        m_Dirty.push_back(i);

    bool removed;
    int countAtPassStart;
    do
    {
        // Taken before the removal, so the pass that starts at the target count is the last one.
        countAtPassStart = static_cast<int>(m_Vertices.size());
        // Costs read the neighbours' normals, so every dirty normal is refreshed before the first
        // cost.
        for (int index : m_Dirty)
            UpdateNormalAndConvexity(index);
        for (int index : m_Dirty)
            UpdateRemovalCost(index);
        m_Dirty.clear();

        removed = false;
        for (;;)
        {
            int candidate = -1;
            float lowest = 0.0f;
            for (int i = 0; i < static_cast<int>(m_Vertices.size()); ++i)
            {
                const OutlineVertex& v = m_Vertices[i];
                // Written as a negation so that NaN is skipped along with the -1 that marks a
                // vertex as not removable.
                if (!(v.removalCost >= 0.0f))
                    continue;
                // Costs inherited from removed neighbours count too, which steers later removals
                // away from places already simplified.
                float total = v.removalCost + v.accumulatedCost;
                if (candidate < 0 || total < lowest)
                {
                    candidate = i;
                    lowest = total;
                }
            }
            if (candidate < 0)
                break;
            if (TryRemove(candidate))
            {
                removed = true;
                break;
            }
            // A refused vertex stays out until a removal nearby makes it dirty and its cost is
            // computed again.
            m_Vertices[candidate].removalCost = -1.0f;
        }
    } while (removed && countAtPassStart > target);
}

void OutlinePath::UpdateNormalAndConvexity(int index)
{
    const int n = static_cast<int>(m_Vertices.size());
    const Vector2f& p = m_Vertices[(index + n - 1) % n].position;
    const Vector2f& q = m_Vertices[(index + 1) % n].position;
    OutlineVertex& vertex = m_Vertices[index];
    const Vector2f& v = vertex.position;
    vertex.normal = OutlineVertexNormal(p, v, q);

    float dy = p.y - q.y;
    float dx = q.x - p.x;
    // Equals Cross(q - p, v - p), so the sign tells on which side of the line between the
    // neighbours the vertex lies.
    float cr = (-(p.x * dy) - p.y * dx) + (v.y * dx + v.x * dy);
    // A vertex exactly on that line has no side, so the direction of the line decides.
    bool convex = cr > 0.0f || (cr == 0.0f && (dy == 0.0f ? dx < 0.0f : dy < 0.0f));
    vertex.convexity = convex ? 1 : -1;
}

void OutlinePath::UpdateRemovalCost(int index)
{
    const int n = static_cast<int>(m_Vertices.size());
    OutlineVertex& vertex = m_Vertices[index];
    const OutlineVertex& before = m_Vertices[(index + n - 1) % n];
    const OutlineVertex& after = m_Vertices[(index + 1) % n];
    const Vector2f& P = before.position;
    const Vector2f& N = after.position;
    const Vector2f& Q = vertex.position;
    vertex.moveDistance = 0.0f;

    if (vertex.convexity != -1)
    {
        float cost = Cross(N - P, Q - P);
        // With P (0,0), Q (1,1) and N (2,0) the cost is 2, twice the area of the triangle.
        // Rounding can make a flat triangle slightly negative, which rules the vertex out.
        vertex.removalCost = cost >= 0.0f ? cost : -1.0f;
        return;
    }

    // Removal by moving both neighbours outward along their normals by J,
    // far enough that the vertex lies on the line joining them.
    vertex.removalCost = -1.0f;
    const Vector2f& nP = before.normal;
    const Vector2f& nN = after.normal;
    float dot = Dot(nP, nN);
    // Neighbour normals at right angles or wider, or nearly parallel, leave the cost at -1. A zero
    // normal ends here too, since its dot product is 0.
    if (dot < 0.0f || WithinUlps(dot, 0.0f, 10) || WithinUlps(dot, 1.0f, 10))
        return;
    // J solves F * J^2 - G * J + H = 0, the condition that Q lies on the line through both moved
    // neighbours.
    float F = nP.y * nN.x - nN.y * nP.x;
    float G = (nP.y * (P.x - N.x) - (P.y - N.y) * nP.x) +
              ((nN.x - nP.x) * (Q.y - P.y) - (nN.y - nP.y) * (Q.x - P.x));
    float H = (P.x - N.x) * (Q.y - P.y) - (P.y - N.y) * (Q.x - P.x);
    float J;
    // Without a usable square term the equation is linear.
    if (std::fabs(F) < 1e-5f)
    {
        if (std::fabs(G) <= 1e-5f)
            return;
        J = H / G;
    }
    else
    {
        float discriminant = G * G - 4.0f * F * H;
        if (discriminant < 0.0f)
            return;
        float root = std::sqrt(discriminant);
        float r1 = 0.5f / F * (G + root);
        float r2 = 0.5f / F * (G - root);
        // Takes the smallest positive move. P (0,0), Q (1,-1), N (2,0) with normals (-0.6,-0.8)
        // and (0.6,-0.8) give F -0.96, G 0.4, H 2 and roots -1.67 and 1.25, so J is 1.25 and both
        // neighbours reach y = -1.
        J = (r1 > 0.0f && r2 > 0.0f) ? std::min(r1, r2) : std::max(r1, r2);
    }
    // Rejects NaN as well as negative moves.
    if (!(J >= 0.0f))
        return;
    const Vector2f& PP = m_Vertices[(index + n - 2) % n].position;
    const Vector2f& NN = m_Vertices[(index + 2) % n].position;
    Vector2f movedP(P.x + J * nP.x, P.y + J * nP.y);
    Vector2f movedN(N.x + J * nN.x, N.y + J * nN.y);
    // Doubled signed areas of the four triangles between the old and new edges: t1 and t2 beside
    // Q, t3 and t4 towards the vertices two steps away.
    float t1 = Cross(movedN - Q, N - Q);
    float t2 = Cross(Q - movedP, P - movedP);
    float t3 = Cross(movedP - PP, P - PP);
    float t4 = Cross(NN - movedN, N - movedN);
    // A negative sum is possible and keeps the vertex out of the candidate search.
    vertex.removalCost = (t1 + (t2 + t3)) + t4;
    vertex.moveDistance = J;
}

bool OutlinePath::TryRemove(int index)
{
    // A pass never starts with fewer than 5 vertices, so the five indices here are distinct.
    const int n = static_cast<int>(m_Vertices.size());
    const int before = (index + n - 1) % n;
    const int after = (index + 1) % n;
    const int beforeBefore = (index + n - 2) % n;
    const int afterAfter = (index + 2) % n;
    const OutlineVertex& vertex = m_Vertices[index];
    const float cost = vertex.removalCost;

    if (vertex.convexity == -1)
    {
        const float J = vertex.moveDistance;
        const Vector2f& P = m_Vertices[before].position;
        const Vector2f& N = m_Vertices[after].position;
        const Vector2f& nP = m_Vertices[before].normal;
        const Vector2f& nN = m_Vertices[after].normal;
        Vector2f movedP(P.x + J * nP.x, P.y + J * nP.y);
        Vector2f movedN(N.x + J * nN.x, N.y + J * nN.y);
        // Nothing has been changed up to this point, so a refusal leaves the path and the dirty
        // list as they were.
        if (SegmentCrossesPath(m_Vertices[beforeBefore].position, movedP) ||
            SegmentCrossesPath(movedP, movedN) || SegmentCrossesPath(movedN, m_Vertices[afterAfter].position))
            return false;
        m_Vertices[before].position = movedP;
        m_Vertices[after].position = movedN;
        // Both neighbours move, which alters the normals of the vertices beyond them as well.
        m_Dirty.push_back(beforeBefore);
        m_Dirty.push_back(before);
        m_Dirty.push_back(after);
        m_Dirty.push_back(afterAfter);
    }
    else
    {
        if (SegmentCrossesPath(m_Vertices[before].position, m_Vertices[after].position))
            return false;
        m_Dirty.push_back(before);
        m_Dirty.push_back(after);
    }
    // Must come before the erase, because before and after index the list as it was.
    m_Vertices[before].accumulatedCost += cost;
    m_Vertices[after].accumulatedCost += cost;
    m_Vertices.erase(m_Vertices.begin() + index);
    // Vertices behind the erased one move down by one. Removing index 0 of 6 turns the dirty index
    // 5 into 4.
    for (int32_t& dirty : m_Dirty)
    {
        if (dirty > index)
            --dirty;
    }
    return true;
}

bool OutlinePath::SegmentCrossesPath(const Vector2f& a, const Vector2f& b) const
{
    const int n = static_cast<int>(m_Vertices.size());
    for (int k = 1; k <= n; ++k)
    {
        const Vector2f& e1 = m_Vertices[k - 1].position;
        const Vector2f& e2 = m_Vertices[k % n].position;
        // Edges that share an end point with the segment always touch it there and are not
        // counted.
        if (a == e1 || b == e2 || b == e1 || a == e2)
            continue;
        float den = (e2.y - e1.y) * (b.x - a.x) - (e2.x - e1.x) * (b.y - a.y);
        // Nearly parallel lines are skipped, so collinear overlap is not reported as a crossing.
        if (std::fabs(den) < 1e-5f)
            continue;
        float numeratorA = (e2.x - e1.x) * (a.y - e1.y) - (e2.y - e1.y) * (a.x - e1.x);
        float numeratorB = (a.y - e1.y) * (b.x - a.x) - (a.x - e1.x) * (b.y - a.y);
        double ua = double(numeratorA) / double(den);
        double ub = double(numeratorB) / double(den);
        // The ends are included, so touching counts. (0,0)-(2,2) against (0,2)-(2,0) gives 0.5 for
        // both.
        if (ua >= 0.0 && ua <= 1.0 && ub >= 0.0 && ub <= 1.0)
            return true;
    }
    return false;
}

void OutlinePath::SimplifyByFarthestPoint(float detail)
{
    m_Vertices.assign(m_SavedVertices.begin(), m_SavedVertices.end());
    const int n = static_cast<int>(m_Vertices.size());
    if (n < 5)
        return;
    const int target = static_cast<int>(static_cast<float>(n) * (1.0f - Clamp01(detail)));
    // Indices below refer to the saved vertices, so m_Vertices can be cleared and refilled at the
    // end.
    const dynamic_array<OutlineVertex>& v = m_SavedVertices;

    auto farthestFrom = [&](int from)
    {
        int farthest = 0;
        float largest = -1.0f;
        for (int k = 0; k < n; ++k)
        {
            float distance = Magnitude(v[k].position - v[from].position);
            if (distance >= largest)
            {
                largest = distance;
                farthest = k;
            }
        }
        return farthest;
    };
    auto makeChain = [&](int first, int last)
    {
        OutlineChain chain{first, last, -1, 0};
        if (first == last)
            return chain;
        // Steps are counted around the loop: from 8 to 2 with 10 vertices is 4.
        chain.vertexCount = (last - first + n) % n;
        float largest = -1.0f;
        for (int k = first; k != last; k = (k + 1) % n)
        {
            float distance = OutlinePointSegmentDistance(v[k].position, v[first].position, v[last].position);
            // Ties go to the later vertex, so a straight chain of two or more steps still yields
            // an inner vertex rather than its own start.
            if (distance >= largest)
            {
                largest = distance;
                chain.farthestIndex = k;
            }
        }
        return chain;
    };

    dynamic_array<unsigned char> marked(static_cast<size_t>(n), static_cast<unsigned char>(0), kMemTempAlloc);
    dynamic_array<OutlineChain> heap(kMemTempAlloc);
    auto push = [&](int first, int last)
    {
        OutlineChain chain = makeChain(first, last);
        // A chain whose ends coincide has nothing to split and is dropped.
        if (chain.farthestIndex < 0)
            return;
        heap.push_back(chain);
        std::push_heap(heap.begin(), heap.end(), ChainHeapOrder());
    };

    // Two far-apart vertices cut the loop into the two starting chains.
    const int c = farthestFrom(0);
    const int d = farthestFrom(c);
    marked[c] = 1;
    marked[d] = 1;
    push(c, d);
    push(d, c);
    // Two vertices are already marked and each split adds one: a target of 10 takes 8 splits, and
    // at least 4 vertices are aimed for.
    const int splits = std::max(target, 4) - 2;
    for (int i = 0; i < splits && !heap.empty(); ++i)
    {
        std::pop_heap(heap.begin(), heap.end(), ChainHeapOrder());
        OutlineChain chain = heap.back();
        heap.pop_back();
        marked[chain.farthestIndex] = 1;
        push(chain.firstIndex, chain.farthestIndex);
        push(chain.farthestIndex, chain.lastIndex);
    }

    m_Vertices.clear();
    // Collecting by index restores path order, whatever order the splits came in.
    for (int k = 0; k < n; ++k)
    {
        if (marked[k])
            m_Vertices.push_back(v[k]);
    }
}

void OutlinePath::ClipToBounds()
{
    dynamic_array<OutlineVertex> input(kMemTempAlloc);
    for (int pass = 0; pass < 4; ++pass)
    {
        // minX, maxX, minY, maxY in that order.
        const bool onX = pass < 2;
        const bool keepAbove = pass == 0 || pass == 2;
        // m_Bounds holds minX, minY, maxX, maxY, so the four passes read entries 0, 2, 1, 3.
        const float bound = m_Bounds[onX ? (pass == 0 ? 0 : 2) : (pass == 2 ? 1 : 3)];
        auto inside = [&](const Vector2f& p)
        {
            float value = onX ? p.x : p.y;
            return keepAbove ? value >= bound : value <= bound;
        };
        auto intersect = [&](const Vector2f& in, const Vector2f& out)
        {
            float slope = (out.y - in.y) / (out.x - in.x);
            double s = slope;
            double e = in.y - in.x * s;
            // The edge crosses a vertical bound here, so its x values differ. From (1,1) to (3,2)
            // with bound 2, the slope is 0.5, e is 0.5 and y is 1.5.
            if (onX)
                return Vector2f(bound, static_cast<float>(e + s * bound));
            // A vertical edge has an infinite slope and simply keeps its x.
            if (std::isinf(slope) || std::isnan(slope))
                return Vector2f(in.x, bound);
            return Vector2f(static_cast<float>((bound - e) / s), bound);
        };

        input.assign(m_Vertices.begin(), m_Vertices.end());
        m_Vertices.clear();
        if (input.empty())
            continue;
        // Starting from the last vertex handles the closing edge first.
        Vector2f prev = input.back().position;
        for (const OutlineVertex& vertex : input)
        {
            const Vector2f& next = vertex.position;
            bool prevInside = inside(prev);
            bool nextInside = inside(next);
            if (prevInside && nextInside)
            {
                // Vertices are rebuilt from their position alone, so normals and costs from the
                // simplification are not carried over.
                m_Vertices.emplace_back(next);
            }
            else if (!prevInside && nextInside)
            {
                m_Vertices.emplace_back(intersect(next, prev));
                m_Vertices.emplace_back(next);
            }
            else if (prevInside && !nextInside)
            {
                m_Vertices.emplace_back(intersect(prev, next));
            }
            prev = next;
        }
    }
}
