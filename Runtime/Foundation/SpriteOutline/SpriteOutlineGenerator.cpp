/*
 * Turns the alpha channel of an image into simplified outlines, working on the corners between
 * pixels rather than on the pixels themselves. BuildLattices marks the corners touched by solid
 * pixels in two equal lattices. TraceNextContour then eats contours out of the working one, while
 * the reference stays as built and tells outer boundaries from holes. Generate drives both in that
 * order and fills m_Paths, which the path, bounds and mesh getters only read. Tracing depends on
 * the scan position left by the previous contour, so the lattices must be built anew before each
 * full run.
 */
#include "Runtime/Foundation/SpriteOutline/SpriteOutlineGenerator.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Polygon/OutlineMesh.h"
#include "Runtime/Foundation/Polygon/Tessellator.h"

namespace
{
// Neighbour offsets of the eight directions.
const int kDirectionX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Neighbouring entries, also across the wrap from 7 to 0, are 45 degrees apart. The trace adds to
// a class from OutlineStepDirection to index both tables, so reordering them changes which
// neighbour is tried first.
const int kDirectionY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

// Contours enclosing less than this are specks: removed and not reported.
const float kMinimumContourArea = 4.0f;

// The float nearest to 1 / 2457.6.
const float kAutomaticDetailScale = 4.0690103e-4f;

// Swapping with empty arrays of the same memory label hands the old storage to the locals, which
// free it on return.
void ReleaseStorage(dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices)
{
    dynamic_array<Vector2f> noVertices(vertices.label());
    dynamic_array<uint16_t> noIndices(indices.label());
    vertices.swap(noVertices);
    indices.swap(noIndices);
}
} // namespace

void SpriteOutlineGenerator::BuildLattices(const uint8_t* pixels, int width, int height,
                                           uint32_t alphaTolerance, int extrude)
{
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    dynamic_array<uint8_t> solid(kMemTempAlloc);
    solid.resize_uninitialized(pixelCount);
    // The fourth byte of each pixel is alpha. The test is strict: tolerance 0 accepts any non-zero
    // alpha, and 255 or more accepts nothing.
    for (size_t i = 0; i < pixelCount; ++i)
        solid[i] = pixels[i * 4 + 3] > alphaTolerance ? 1 : 0;

    if (extrude > 0)
    {
        // City-block distance to the nearest solid pixel (width + height when
        // there is none). Distances along each row come first, from the last
        // solid pixel seen in either direction; the passes across rows then
        // run without a dependency from pixel to pixel. This gives the exact
        // distance, as the classic two-pass sweep does.
        dynamic_array<uint32_t> distance(kMemTempAlloc);
        distance.resize_uninitialized(pixelCount);
        const int far = width + height;
        for (int y = 0; y < height; ++y)
        {
            uint32_t* row = distance.data() + static_cast<size_t>(y) * width;
            const uint8_t* solidRow = solid.data() + static_cast<size_t>(y) * width;
            // Both start values lie far enough outside the row that the cap yields exactly far
            // until a solid pixel is seen. For a 4 by 3 image far is 7: lastSolid is -8, so x = 0
            // gives 8, capped to 7; nextSolid is 11, so x = 3 also gives 8, capped to 7.
            int lastSolid = -far - 1;
            for (int x = 0; x < width; ++x)
            {
                lastSolid = solidRow[x] ? x : lastSolid;
                row[x] = static_cast<uint32_t>(std::min(x - lastSolid, far));
            }
            int nextSolid = width + far;
            for (int x = width - 1; x >= 0; --x)
            {
                nextSolid = solidRow[x] ? x : nextSolid;
                row[x] = std::min(row[x], static_cast<uint32_t>(std::min(nextSolid - x, far)));
            }
        }
        // Each row reads the already updated row above, so distances accumulate downwards; the
        // next loop does the same upwards. With the only solid pixel at (0, 0), pixel (2, 1) gets
        // 2 + 1 = 3 and becomes solid from extrude 3 on.
        for (int y = 1; y < height; ++y)
        {
            uint32_t* row = distance.data() + static_cast<size_t>(y) * width;
            const uint32_t* above = row - width;
            for (int x = 0; x < width; ++x)
                row[x] = std::min(row[x], above[x] + 1);
        }
        for (int y = height - 2; y >= 0; --y)
        {
            uint32_t* row = distance.data() + static_cast<size_t>(y) * width;
            const uint32_t* below = row + width;
            for (int x = 0; x < width; ++x)
                row[x] = std::min(row[x], below[x] + 1);
        }
        const uint32_t reach = static_cast<uint32_t>(extrude);
        for (size_t i = 0; i < pixelCount; ++i)
            solid[i] = distance[i] <= reach ? 1 : 0;
    }

    // Corner (x, y) is set when any of the four pixels around it is solid.
    const int latticeWidth = width + 1;
    m_Reference.Resize(latticeWidth, height + 1);
    // Corner x lies between pixel columns x - 1 and x, so the zero at either end stands for the
    // missing column at corners 0 and width.
    dynamic_array<uint8_t> rowsAround(static_cast<size_t>(width) + 2, static_cast<uint8_t>(0), kMemTempAlloc);
    uint8_t* around = rowsAround.data() + 1; // around[-1] and around[width] stay 0
    for (int y = 0; y <= height; ++y)
    {
        const uint8_t* above = y > 0 ? solid.data() + static_cast<size_t>(y - 1) * width : nullptr;
        const uint8_t* below = y < height ? solid.data() + static_cast<size_t>(y) * width : nullptr;
        for (int x = 0; x < width; ++x)
            around[x] = static_cast<uint8_t>((above ? above[x] : 0) | (below ? below[x] : 0));
        m_Reference.SetRow(y, [around](int x) { return (around[x - 1] | around[x]) != 0; });
    }
    m_Working.CopyFrom(m_Reference);
    // Restarts the search at the first bit; a position kept from an earlier image would skip
    // contours of this one.
    m_ScanFrom = 0;
}

bool SpriteOutlineGenerator::TraceNextContour(dynamic_array<Vector2f>& points, int& sign, float& area)
{
    const int latticeWidth = m_Working.GetWidth();
    // A trace visits each (point, arriving direction) state at most once
    // before it must close; this bounds it on any input.
    const size_t maxPoints =
        8 * static_cast<size_t>(m_Working.GetWidth()) * static_cast<size_t>(m_Working.GetHeight()) + 8;
    for (;;)
    {
        int64_t startBit = m_Working.FindFirstSet(m_ScanFrom);
        if (startBit < 0)
            return false;
        // The start point itself is cleared by RemoveContour, so the next search moves on even
        // when the contour is rejected.
        m_ScanFrom = static_cast<size_t>(startBit);
        const int sx = static_cast<int>(startBit % latticeWidth);
        const int sy = static_cast<int>(startBit / latticeWidth);
        // A start point that is clear in the reference was set only by inverting the inside of an
        // enclosing contour, so it belongs to a hole. An island inside that hole is inverted back
        // and reads as outer again.
        sign = m_Reference.Get(sx, sy) ? OutlinePath::kOuter : OutlinePath::kHole;

        points.clear();
        area = 0.0f;
        // The trace pretends to arrive from the left. That neighbour precedes the start in scan
        // order, so it is clear or outside the lattice.
        int prevX = sx - 1, prevY = sy;
        int curX = sx, curY = sy;
        for (;;)
        {
            points.emplace_back(static_cast<float>(curX), static_cast<float>(curY));
            int start =
                OutlineStepDirection(static_cast<float>(prevX - curX), static_cast<float>(prevY - curY));
            if (start < 0 || points.size() > maxPoints)
                break;
            int nextX = 0, nextY = 0;
            bool found = false;
            for (int k = 0; k < 8; ++k)
            {
                int d = (start + k) & 7;
                // The tested neighbour can lie one step outside the lattice, so Get has to accept
                // -1 as well as the width and height.
                if (m_Working.Get(curX + kDirectionX[d], curY + kDirectionY[d]))
                {
                    nextX = curX + kDirectionX[d];
                    nextY = curY + kDirectionY[d];
                    found = true;
                    break;
                }
            }
            if (!found)
                break;
            // Shoelace term of this edge. It is added before the closing test so that the edge
            // back to the start counts too.
            area += (static_cast<float>(curX) * static_cast<float>(nextY) -
                     static_cast<float>(curY) * static_cast<float>(nextX)) *
                    0.5f;
            if (nextX == sx && nextY == sy)
                break;
            prevX = curX;
            prevY = curY;
            curX = nextX;
            curY = nextY;
        }

        // Has to run before the points are reversed, because it takes the start column from
        // points[0].
        RemoveContour(points);
        // A solid block of 2 by 2 pixels encloses 4 and is kept; a strip of 3 by 1 encloses 3 and
        // is dropped. Holes run through corners that touch no solid pixel, so an empty square of 3
        // by 3 pixels measures only 1.
        if (std::fabs(area) < kMinimumContourArea)
            continue;
        if ((area < 0.0f && sign == OutlinePath::kOuter) || (area > 0.0f && sign == OutlinePath::kHole))
            std::reverse(points.begin(), points.end());
        area = std::fabs(area);
        return true;
    }
}

// Removes a traced contour from the working lattice by inverting, row by row,
// the points between each boundary crossing and the start column; rows where
// the boundary only touches and turns back are inverted twice and keep their
// bits. Points of a hole inside an outer contour become set, so the hole is
// traced next as a '-' contour.
void SpriteOutlineGenerator::RemoveContour(const dynamic_array<Vector2f>& points)
{
    const size_t n = points.size();
    if (n == 0)
        return;
    const int x0 = static_cast<int>(points[0].x);
    float previousRowY = points[n - 1].y;
    size_t j = 0;
    for (;;)
    {
        Vector2f cur = points[j];
        ++j;
        // Merges a run of points on one row into a single crossing: the rightmost point when the
        // run was entered from a smaller y, the leftmost when entered from a larger one. Entering
        // row 5 from row 4 at x = 3 and going on to 5 gives column 5.
        while (j < n && points[j].y == cur.y)
        {
            if ((points[j].x > cur.x && previousRowY < cur.y) ||
                (points[j].x < cur.x && previousRowY > cur.y))
                cur = points[j];
            ++j;
        }
        const bool leftRow = j < n;
        const int row = static_cast<int>(cur.y);
        const int c = static_cast<int>(cur.x);
        const int lo = std::min(c, x0);
        const int hi = std::max(c, x0);
        m_Working.InvertSpan(row, lo, hi);
        // Rows 1, 2, 1 only touch row 2, so the second inversion cancels the first; rows 1, 2, 3
        // cross it and keep one.
        if (leftRow && previousRowY != cur.y && points[j].y == previousRowY && lo < hi)
            m_Working.InvertSpan(row, lo, hi);
        if (j >= n)
            break;
        previousRowY = cur.y;
    }
    // The inversions may leave boundary points set, and these would be traced again.
    for (const Vector2f& p : points)
        m_Working.Clear(static_cast<int>(p.x), static_cast<int>(p.y));
}

void SpriteOutlineGenerator::Generate(const uint8_t* pixels, int width, int height, uint32_t alphaTolerance,
                                      uint32_t holeFlags, int extrude, int method, float detail, float offset)
{
    // Cleared before the input check, so invalid input leaves no paths from an earlier call.
    m_Paths.clear();
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    BuildLattices(pixels, width, height, alphaTolerance, extrude);

    const bool keepHoles = (holeFlags & 1) != 0;
    // A quarter of the image area, multiplied in 64 bits to avoid int overflow. With automatic
    // detail a 64 by 64 image drops holes below 1024.
    const float smallHoleArea = static_cast<float>(static_cast<int64_t>(width) * height) * 0.25f;
    float total = 0.0f;
    dynamic_array<Vector2f> points(kMemDefault);
    int sign;
    float area;
    while (TraceNextContour(points, sign, area))
    {
        // A dropped hole has already left the working lattice, so islands inside it are still
        // traced.
        if (sign == OutlinePath::kHole && (!keepHoles || (detail < 0.0f && area < smallHoleArea)))
            continue;
        total += sign == OutlinePath::kOuter ? area : -area;
        m_Paths.emplace_back().BuildFromContour(points, sign, area, offset, width, height);
    }

    // Needs all paths first, since it sets net area against total vertex weight. A net area of
    // 24576 with weight 40 gives about 1 - 10 / 40 = 0.75, so about a quarter of the vertices
    // stay. More area per vertex lowers the reduction.
    if (detail < 0.0f)
    {
        int weight = 0;
        for (const OutlinePath& path : m_Paths)
            weight += path.m_Sign == OutlinePath::kHole ? 2 : static_cast<int>(path.m_Vertices.size()) - 2;
        // Without weight no path has enough vertices to be simplified.
        detail = weight > 0 ? std::clamp(1.0f - kAutomaticDetailScale * total / static_cast<float>(weight),
                                         0.0f, 1.0f)
                            : 0.0f;
    }
    for (OutlinePath& path : m_Paths)
    {
        // Simplify starts again from the saved vertices, so snapping before it would be lost.
        path.Simplify(method, detail);
        path.SnapToIntegers();
    }
}

dynamic_array<Vector2f> SpriteOutlineGenerator::GetPath(size_t i) const
{
    // Works on a copy because the collinear pass edits its argument. The index is not checked and
    // must be below GetPathCount().
    dynamic_array<OutlineVertex> vertices(m_Paths[i].m_Vertices);
    RemoveCollinearPoints(vertices);
    dynamic_array<Vector2f> positions;
    positions.reserve(vertices.size());
    for (const OutlineVertex& v : vertices)
        positions.push_back(v.position);
    return positions;
}

bool SpriteOutlineGenerator::GetBounds(OutlineRect& rect) const
{
    if (m_Paths.empty())
        return false;
    float minX = m_Paths[0].GetMinX(), minY = m_Paths[0].GetMinY();
    float maxX = m_Paths[0].GetMaxX(), maxY = m_Paths[0].GetMaxY();
    for (const OutlinePath& path : m_Paths)
    {
        minX = std::min(minX, path.GetMinX());
        minY = std::min(minY, path.GetMinY());
        maxX = std::max(maxX, path.GetMaxX());
        maxY = std::max(maxY, path.GetMaxY());
    }
    // Bounds from (2, 3) to (10, 7) become x 2, y 3, width 8, height 4. Without paths rect is not
    // written.
    rect = OutlineRect{minX, minY, maxX - minX, maxY - minY};
    return true;
}

void SpriteOutlineGenerator::TessellateToMesh(dynamic_array<Vector2f>& vertices,
                                              dynamic_array<uint16_t>& indices, bool snap) const
{
    if (m_Paths.empty())
        return;
    ReleaseStorage(vertices, indices);

    Tessellator tessellator;
    dynamic_array<OutlineVertex> contour;
    for (const OutlinePath& path : m_Paths)
    {
        contour.assign(path.m_Vertices.begin(), path.m_Vertices.end());
        RemoveCollinearPoints(contour);
        AddOutlineContour(tessellator, contour);
    }
    // Relies on the opposite orientation of the paths: inside a hole the outer +1 and the hole's
    // -1 sum to 0, so the area stays empty.
    if (!tessellator.Tessellate(Tessellator::kWindingNonZero, 3))
        return;
    if (!AppendOutlineMesh(tessellator, vertices, indices, snap))
        ErrorString(
            "Sprite outline mesh needs more vertices than 16-bit indices can address; no mesh was generated.");
}
