/*
 * Exercises outline simplification, from dropping collinear points to the two methods that reduce
 * a path to fewer vertices. Helpers turn plain point lists into paths, Simplify leaves its result
 * in m_Vertices, and that is read back as points for comparison. Simplify starts from
 * m_SavedVertices, which must be filled first: BuildFromContour does so itself, while LoadedPath
 * copies them by hand. The area method may only grow an outer outline and clips it to the image,
 * whereas the farthest-point method picks a subset of the original vertices.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Polygon/OutlineMesh.h"
#include "Runtime/Foundation/SpriteOutline/OutlinePath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
std::vector<Vector2f> Positions(const dynamic_array<OutlineVertex>& vertices)
{
    std::vector<Vector2f> out;
    for (const OutlineVertex& v : vertices)
        out.push_back(v.position);
    return out;
}

dynamic_array<OutlineVertex> Vertices(const std::vector<Vector2f>& points)
{
    dynamic_array<OutlineVertex> out;
    for (const Vector2f& p : points)
        out.emplace_back(p);
    return out;
}

// A path whose saved vertices are the given points, as loaded paths are.
OutlinePath LoadedPath(const std::vector<Vector2f>& points, int sign, int imageWidth, int imageHeight)
{
    OutlinePath path;
    path.m_Sign = sign;
    path.m_Vertices = Vertices(points);
    path.SetImageSize(imageWidth, imageHeight);
    // Simplify works from the saved copy, so without this line it would have no vertices to start
    // from.
    path.m_SavedVertices = path.m_Vertices;
    return path;
}

// The points run counter-clockwise with y up, starting at (centre.x + radius, centre.y), and the
// first is not repeated at the end.
std::vector<Vector2f> Circle(int count, float radius, Vector2f centre)
{
    std::vector<Vector2f> points;
    for (int k = 0; k < count; ++k)
    {
        float angle = 6.2831853f * k / count;
        points.emplace_back(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
    }
    return points;
}

// Winding number test; points within 1e-3 of an edge count as inside.
bool InsideOrOn(const std::vector<Vector2f>& polygon, const Vector2f& p)
{
    int winding = 0;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const Vector2f& a = polygon[i];
        const Vector2f& b = polygon[(i + 1) % polygon.size()];
        // The edge check comes first because the crossing count below is unreliable for a point on
        // the outline itself, such as an original vertex that was kept.
        if (OutlinePointSegmentDistance(p, a, b) <= 1e-3f)
            return true;
        // Positive when p lies to the left of the edge from a to b.
        float side = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        // An edge includes its lower end but not its upper one, so a vertex at the height of p is
        // not counted twice. Upward edges with p on the left add one and downward edges with p on
        // the right take one away. The sum is non-zero for an inside point whichever way the
        // polygon runs.
        if (a.y <= p.y && b.y > p.y && side > 0)
            ++winding;
        else if (a.y > p.y && b.y <= p.y && side < 0)
            --winding;
    }
    return winding != 0;
}

// Matches greedily in one pass with exact equality, so part must hold unmoved points in the order
// of whole. An empty part matches.
bool IsSubsequenceOf(const std::vector<Vector2f>& part, const std::vector<Vector2f>& whole)
{
    size_t next = 0;
    for (const Vector2f& p : whole)
        if (next < part.size() && part[next] == p)
            ++next;
    return next == part.size();
}
} // namespace

TEST(OutlineSimplify, RemoveCollinearPointsCollapsesASquareWithMidpointsFromAnyStart)
{
    const std::vector<Vector2f> ring = {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {2, 4}, {0, 4}, {0, 2}};
    // Odd starts put a midpoint first and even starts put one last, so the ends of the array have
    // to be tested against their neighbours across the wrap.
    for (size_t start = 0; start < ring.size(); ++start)
    {
        std::vector<Vector2f> rotated(ring.begin() + start, ring.end());
        rotated.insert(rotated.end(), ring.begin(), ring.begin() + start);
        dynamic_array<OutlineVertex> vertices = Vertices(rotated);
        RemoveCollinearPoints(vertices);
        std::vector<Vector2f> kept = Positions(vertices);
        ASSERT_EQ(4u, kept.size()) << "start " << start;
        // Each midpoint has a coordinate of 2, so only corners pass.
        for (const Vector2f& p : kept)
            EXPECT_TRUE((p.x == 0 || p.x == 4) && (p.y == 0 || p.y == 4)) << "start " << start;
    }
}

TEST(OutlineSimplify, RemoveCollinearPointsToleratesOneTenThousandth)
{
    struct Case
    {
        float offLine;
        size_t kept;
    };
    // The second point lies offLine away from the line between (0, 0) and (2, 0). At 0.00005 it is
    // dropped and 3 vertices remain; at 0.0002 all 4 stay.
    for (Case c : {Case{0.5e-4f, 3}, Case{2e-4f, 4}})
    {
        dynamic_array<OutlineVertex> vertices = Vertices({{0, 0}, {1, c.offLine}, {2, 0}, {1, 3}});
        RemoveCollinearPoints(vertices);
        EXPECT_EQ(c.kept, vertices.size()) << c.offLine;
    }
    // Two points have no third to be collinear with and are left alone.
    dynamic_array<OutlineVertex> pair = Vertices({{0, 0}, {1, 0}});
    RemoveCollinearPoints(pair);
    EXPECT_EQ(2u, pair.size());
}

TEST(OutlineSimplify, ContourIsReducedToCornersAndPushedOutward)
{
    // Every lattice point round a 6 x 3 rectangle, counter-clockwise.
    dynamic_array<Vector2f> contour;
    for (int x = 0; x < 6; ++x)
        contour.emplace_back(x, 0);
    for (int y = 0; y < 3; ++y)
        contour.emplace_back(6, y);
    for (int x = 6; x > 0; --x)
        contour.emplace_back(x, 3);
    for (int y = 3; y > 0; --y)
        contour.emplace_back(0, y);
    OutlinePath path;
    path.BuildFromContour(contour, OutlinePath::kOuter, 18.0f, 1.0f, 100, 100);
    ASSERT_EQ(4u, path.m_Vertices.size());
    // The 18 contour points reduce to four corners, and each moves a distance of 1 along its
    // diagonal, so both coordinates shift by sqrt(0.5), about 0.7071: (6, 0) becomes (6.7071,
    // -0.7071).
    const float d = std::sqrt(0.5f);
    // The order matters: the result begins at the corner (6, 0), although the contour began at (0,
    // 0).
    const std::vector<Vector2f> expected = {{6 + d, -d}, {6 + d, 3 + d}, {-d, 3 + d}, {-d, -d}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(expected[i].x, path.m_Vertices[i].position.x, 1e-5f) << i;
        EXPECT_NEAR(expected[i].y, path.m_Vertices[i].position.y, 1e-5f) << i;
        EXPECT_NEAR(1.0f, Magnitude(path.m_Vertices[i].normal), 1e-5f);
    }
    EXPECT_EQ(Positions(path.m_Vertices), Positions(path.m_SavedVertices));
    // The vertices themselves stay at -0.7071; only the reported minimum is limited.
    EXPECT_EQ(0.0f, path.GetMinX()); // clamped to the image
    EXPECT_NEAR(6 + d, path.GetMaxX(), 1e-5f);

    // A contour of two points encloses no area and comes through without reduction or
    // displacement.
    dynamic_array<Vector2f> twoPoints;
    twoPoints.emplace_back(3, 3);
    twoPoints.emplace_back(4, 3);
    path.BuildFromContour(twoPoints, OutlinePath::kOuter, 0.0f, 1.0f, 100, 100);
    EXPECT_EQ((std::vector<Vector2f>{{3, 3}, {4, 3}}), Positions(path.m_Vertices));
}

TEST(OutlineSimplify, AreaCostOnFiveVerticesCutsTheNotch)
{
    OutlinePath path = LoadedPath({{0, 0}, {10, 0}, {10, 10}, {5, 8}, {0, 10}}, OutlinePath::kOuter, 20, 20);
    // Even a detail of 0 removes one vertex. Cutting (5, 8) fills the triangle between (10, 10)
    // and (0, 10), which adds an area of 10 to the outline.
    path.Simplify(OutlinePath::kSimplifyAreaCost, 0.0f);
    EXPECT_EQ((std::vector<Vector2f>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Positions(path.m_Vertices));
}

TEST(OutlineSimplify, AreaCostKeepsAtLeastFourVerticesAndOnlyGrowsTheOutline)
{
    const std::vector<Vector2f> circle = Circle(40, 20.0f, Vector2f(50, 50));
    for (float detail : {0.0f, 0.5f, 0.9f, 1.0f})
    {
        SCOPED_TRACE(detail);
        OutlinePath path = LoadedPath(circle, OutlinePath::kOuter, 100, 100);
        path.Simplify(OutlinePath::kSimplifyAreaCost, detail);
        std::vector<Vector2f> result = Positions(path.m_Vertices);
        EXPECT_GE(result.size(), 4u);
        EXPECT_LT(result.size(), circle.size());
        if (detail <= 0.5f)
        {
            // The target is max(5, 40 * (1 - detail)) - 1, giving 39 at detail 0 and 19 at 0.5. It
            // is only a lower bound because clipping an outer path can add vertices.
            EXPECT_GE(result.size(), static_cast<size_t>(std::max(5, int(40 * (1 - detail)))) - 1);
        }
        // Growing only means that no original point may end up outside the result.
        for (const Vector2f& p : circle)
            EXPECT_TRUE(InsideOrOn(result, p)) << p.x << ", " << p.y;
    }
}

TEST(OutlineSimplify, AreaCostStartsAgainFromTheSavedVertices)
{
    // A hole (clockwise) is not clipped, so the counts are exact.
    std::vector<Vector2f> circle = Circle(30, 10.0f, Vector2f(20, 20));
    std::reverse(circle.begin(), circle.end());
    OutlinePath path = LoadedPath(circle, OutlinePath::kHole, 40, 40);
    path.Simplify(OutlinePath::kSimplifyAreaCost, 1.0f);
    size_t coarse = path.m_Vertices.size();
    EXPECT_EQ(4u, coarse);
    path.Simplify(OutlinePath::kSimplifyAreaCost, 0.0f);
    EXPECT_GT(path.m_Vertices.size(), coarse);
    // One vertex fewer than the 30 saved ones. Working on from the 4 left by the first call could
    // not give this count.
    EXPECT_EQ(29u, path.m_Vertices.size());
}

TEST(OutlineSimplify, AreaCostClipsOuterPathsToTheirBoundsOnly)
{
    // Four vertices are too few to simplify, so clipping alone changes this path. The edge from
    // (5, 12) to (-2, 5) follows y = x + 7 and meets x = 0 at (0, 7). Each of the four tips is cut
    // into two such points, giving 8.
    const std::vector<Vector2f> diamond = {{-2, 5}, {5, -2}, {12, 5}, {5, 12}};
    OutlinePath outer = LoadedPath(diamond, OutlinePath::kOuter, 10, 10);
    outer.Simplify(OutlinePath::kSimplifyAreaCost, 0.0f);
    std::vector<Vector2f> clipped = Positions(outer.m_Vertices);
    ASSERT_EQ(8u, clipped.size());
    for (const Vector2f& p : clipped)
    {
        EXPECT_TRUE(p.x >= 0 && p.x <= 10 && p.y >= 0 && p.y <= 10) << p.x << ", " << p.y;
        EXPECT_TRUE(p.x == 0 || p.x == 10 || p.y == 0 || p.y == 10) << p.x << ", " << p.y;
    }
    EXPECT_TRUE(std::find(clipped.begin(), clipped.end(), Vector2f(0, 7)) != clipped.end());

    // The same diamond stays whole as a hole, and as an outer path under the farthest-point
    // method, even though it reaches beyond the 10 x 10 image.
    OutlinePath hole = LoadedPath(diamond, OutlinePath::kHole, 10, 10);
    hole.Simplify(OutlinePath::kSimplifyAreaCost, 0.0f);
    EXPECT_EQ(diamond, Positions(hole.m_Vertices));
    OutlinePath other = LoadedPath(diamond, OutlinePath::kOuter, 10, 10);
    other.Simplify(OutlinePath::kSimplifyFarthestPoint, 0.0f);
    EXPECT_EQ(diamond, Positions(other.m_Vertices));
}

TEST(OutlineSimplify, FarthestPointKeepsTheTargetShareOfVerticesInOrder)
{
    const std::vector<Vector2f> circle = Circle(40, 20.0f, Vector2f(50, 50));
    // At 0.75, t is 10, so 2 extremes and 8 subdivisions keep 10 vertices. At 1.0, t is 0 and the
    // minimum of 4 applies. A detail of -3 gives t = 160, more than the circle has, so all 40 are
    // kept.
    struct Case
    {
        float detail;
        size_t kept;
    };
    // Two extremes, then max(t, 4) - 2 subdivisions, t = 40 * (1 - detail).
    for (Case c : {Case{0.5f, 20}, Case{0.75f, 10}, Case{1.0f, 4}, Case{-3.0f, 40}})
    {
        OutlinePath path = LoadedPath(circle, OutlinePath::kOuter, 100, 100);
        path.Simplify(OutlinePath::kSimplifyFarthestPoint, c.detail);
        std::vector<Vector2f> kept = Positions(path.m_Vertices);
        EXPECT_EQ(c.kept, kept.size()) << c.detail;
        EXPECT_TRUE(IsSubsequenceOf(kept, circle)) << c.detail;
    }
}

TEST(OutlineSimplify, FarthestPointSplitsTheLongerChainAtItsFarthestVertex)
{
    // Vertices 2 and 0 are the extremes. The chain 2..0 (4 vertices) is split
    // first, at vertex 3; then the chain 3..0, whose vertices all lie on its
    // chord, at the last of them (ties go to the later vertex).
    const std::vector<Vector2f> points = {{0, 0}, {4, 0}, {8, 1}, {4, 2}, {3, 1.5f}, {1, 0.5f}};
    OutlinePath path = LoadedPath(points, OutlinePath::kOuter, 10, 10);
    // Vertex 3 is farthest from the chord (0, 0)-(8, 1): the cross products for vertices 3, 4 and
    // 5 are 12, 9 and 3. Vertex 1 is dropped although it is off the chord, since its chain is the
    // shorter one.
    path.Simplify(OutlinePath::kSimplifyFarthestPoint, 1.0f);
    EXPECT_EQ((std::vector<Vector2f>{{0, 0}, {8, 1}, {4, 2}, {1, 0.5f}}), Positions(path.m_Vertices));
}

TEST(OutlineSimplify, PathsBelowFiveVerticesAreLeftAsSaved)
{
    // The square lies wholly inside the 10 x 10 image, so clipping cannot alter it either.
    const std::vector<Vector2f> square = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
    for (int method : {0, 1})
    {
        OutlinePath path = LoadedPath(square, OutlinePath::kOuter, 10, 10);
        path.Simplify(method, 1.0f);
        EXPECT_EQ(square, Positions(path.m_Vertices)) << method;
    }
}
