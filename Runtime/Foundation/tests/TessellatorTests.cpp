/*
 * Tessellates small outlines and judges the result by geometry rather than by exact triangles, so
 * the order of the output may change freely. Contours go in through Add, Tessellate applies a
 * winding rule and a polygon size, and the helpers read back the index and vertex arrays.
 * CheckedTotalArea compares the covered area and catches mixed orientations or overused edges;
 * ExpectConvexPolygonsOfAtMost checks shape and corner count.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Polygon/OutlineVertex.h"
#include "Runtime/Foundation/Polygon/Tessellator.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace
{
typedef std::vector<Vector2f> Contour;

// Counterclockwise with y pointing up when x0 < x1 and y0 < y1. Reversed turns it clockwise, which
// flips its winding from +1 to -1.
Contour Rectangle(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Contour Reversed(Contour c)
{
    return Contour(c.rbegin(), c.rend());
}

void Add(Tessellator& tess, const Contour& c)
{
    tess.AddContour(c.data(), sizeof(Vector2f), static_cast<int>(c.size()));
}

struct Polygon
{
    // Indices into the tessellator's vertex array, without the filler of unused slots.
    std::vector<int> corners;
};

std::vector<Polygon> Elements(const Tessellator& tess)
{
    std::vector<Polygon> polygons;
    const int size = tess.GetPolygonSize();
    for (int e = 0; e < tess.GetElementCount(); ++e)
    {
        Polygon p;
        for (int k = 0; k < size; ++k)
        {
            // Each element takes size slots, so with size 8 element 2 starts at slot 16. A polygon
            // with fewer corners is ended by kUndefinedIndex.
            int index = tess.GetElements()[e * size + k];
            if (index == Tessellator::kUndefinedIndex)
                break;
            EXPECT_GE(index, 0);
            EXPECT_LT(index, tess.GetVertexCount());
            p.corners.push_back(index);
        }
        polygons.push_back(p);
    }
    return polygons;
}

Vector2f VertexAt(const Tessellator& tess, int i)
{
    // Coordinates are packed as x, y pairs: vertex 3 is at floats 6 and 7.
    return Vector2f(tess.GetVertices()[2 * i], tess.GetVertices()[2 * i + 1]);
}

// Shoelace formula: the cross products of consecutive corners summed and halved, positive for
// counterclockwise with y up. The modulo closes the loop from the last corner to the first.
double SignedArea(const Tessellator& tess, const Polygon& p)
{
    double area = 0.0;
    for (size_t k = 0; k < p.corners.size(); ++k)
    {
        Vector2f a = VertexAt(tess, p.corners[k]);
        Vector2f b = VertexAt(tess, p.corners[(k + 1) % p.corners.size()]);
        area += double(a.x) * b.y - double(a.y) * b.x;
    }
    return area * 0.5;
}

// Total area, with every polygon required to have the same orientation and
// every undirected edge shared by at most two polygons.
double CheckedTotalArea(const Tessellator& tess)
{
    std::vector<Polygon> polygons = Elements(tess);
    double total = 0.0;
    int positive = 0, negative = 0;
    std::map<std::pair<int, int>, int> edgeUses;
    for (const Polygon& p : polygons)
    {
        double area = SignedArea(tess, p);
        total += area;
        // Areas within 1e-9 of zero count for neither side, so a degenerate triangle doesn't fail
        // the orientation check.
        positive += area > 1e-9;
        negative += area < -1e-9;
        for (size_t k = 0; k < p.corners.size(); ++k)
        {
            int a = p.corners[k], b = p.corners[(k + 1) % p.corners.size()];
            // Ordering the two indices makes 3-7 and 7-3 the same edge, since neighbours walk it
            // in opposite directions.
            ++edgeUses[std::make_pair(std::min(a, b), std::max(a, b))];
        }
    }
    EXPECT_TRUE(positive == 0 || negative == 0) << positive << " positive, " << negative << " negative";
    for (const auto& use : edgeUses)
        EXPECT_LE(use.second, 2) << "edge " << use.first.first << "-" << use.first.second;
    return std::fabs(total);
}

void ExpectConvexPolygonsOfAtMost(const Tessellator& tess, int maxCorners)
{
    for (const Polygon& p : Elements(tess))
    {
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_GE(p.corners.size(), 3u);
        EXPECT_LE(p.corners.size(), static_cast<size_t>(maxCorners));
        double orientation = SignedArea(tess, p) < 0 ? -1.0 : 1.0;
        for (size_t k = 0; k < p.corners.size(); ++k)
        {
            Vector2f a = VertexAt(tess, p.corners[k]);
            Vector2f b = VertexAt(tess, p.corners[(k + 1) % p.corners.size()]);
            Vector2f c = VertexAt(tess, p.corners[(k + 2) % p.corners.size()]);
            double turn =
                (double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x);
            // turn is the cross product of two consecutive edges. Multiplying by the orientation
            // lets clockwise polygons pass too, and the small tolerance admits corners on a
            // straight line.
            EXPECT_GE(turn * orientation, -1e-9);
        }
    }
}

Contour Star(int tips, float outer, float inner)
{
    Contour star;
    for (int k = 0; k < 2 * tips; ++k)
    {
        // Corners are pi / tips apart, tips at even k and notches at odd k, so 5 tips give 10
        // corners.
        float angle = 3.14159265f * k / tips;
        float radius = (k & 1) ? inner : outer;
        star.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    return star;
}
} // namespace

TEST(Tessellator, TriangulatesByWindingRule)
{
    struct Case
    {
        const char* name;
        std::vector<Contour> contours;
        Tessellator::WindingRule rule;
        double area;
    };
    // Areas follow from the winding numbers. Two 2x2 squares overlapping in a unit square cover 4
    // + 4 - 1 = 7 when united, and 6 under the odd rule, where the overlap has winding 2 and drops
    // out. The bow tie consists of two triangles of area 1 with opposite winding, both nonzero.
    const Case cases[] = {
        {"square", {Rectangle(0, 0, 2, 2)}, Tessellator::kWindingNonZero, 4.0},
        {"clockwise square", {Reversed(Rectangle(0, 0, 2, 2))}, Tessellator::kWindingNonZero, 4.0},
        {"hole of opposite orientation",
         {Rectangle(0, 0, 4, 4), Reversed(Rectangle(1, 1, 3, 3))},
         Tessellator::kWindingNonZero,
         12.0},
        {"nested same orientation fills",
         {Rectangle(0, 0, 4, 4), Rectangle(1, 1, 3, 3)},
         Tessellator::kWindingNonZero,
         16.0},
        {"nested same orientation is a hole under odd",
         {Rectangle(0, 0, 4, 4), Rectangle(1, 1, 3, 3)},
         Tessellator::kWindingOdd,
         12.0},
        {"overlap unites", {Rectangle(0, 0, 2, 2), Rectangle(1, 1, 3, 3)}, Tessellator::kWindingNonZero, 7.0},
        {"overlap cancels under odd",
         {Rectangle(0, 0, 2, 2), Rectangle(1, 1, 3, 3)},
         Tessellator::kWindingOdd,
         6.0},
        {"bow tie crossing itself", {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, Tessellator::kWindingNonZero, 2.0},
        {"too few points", {{{0, 0}, {1, 1}}}, Tessellator::kWindingNonZero, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Tessellator tess;
        for (const Contour& contour : c.contours)
            Add(tess, contour);
        // Tessellate succeeds even for the two-point contour, which just yields no area.
        ASSERT_TRUE(tess.Tessellate(c.rule, 3));
        EXPECT_EQ(3, tess.GetPolygonSize());
        EXPECT_NEAR(c.area, CheckedTotalArea(tess), 1e-5);
    }
}

TEST(Tessellator, OutputVerticesAreSharedAndCrossingsBecomeVertices)
{
    Tessellator tess;
    Add(tess, Rectangle(0, 0, 4, 4));
    Add(tess, Reversed(Rectangle(1, 1, 3, 3)));
    ASSERT_TRUE(tess.Tessellate(Tessellator::kWindingNonZero, 3));
    EXPECT_EQ(8, tess.GetVertexCount());
    // A polygon with 8 corners and one hole needs 8 + 2 - 2 = 8 triangles.
    EXPECT_GE(tess.GetElementCount(), 8);

    Tessellator bowTie;
    Contour crossing = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
    Add(bowTie, crossing);
    ASSERT_TRUE(bowTie.Tessellate(Tessellator::kWindingNonZero, 3));
    // Four input points plus the crossing at (1, 1), which both triangles share.
    EXPECT_EQ(5, bowTie.GetVertexCount());
    bool hasCrossing = false;
    for (int i = 0; i < bowTie.GetVertexCount(); ++i)
        hasCrossing |= CompareApproximately(VertexAt(bowTie, i), Vector2f(1, 1));
    EXPECT_TRUE(hasCrossing);
}

TEST(Tessellator, ReadsPositionsAtTheRecordStride)
{
    std::vector<OutlineVertex> records;
    for (const Vector2f& p : Rectangle(0, 0, 3, 2))
    {
        OutlineVertex v(p);
        // Values unlike any of the positions: with a wrong stride they would be read as corners
        // and spoil the area.
        v.normal = Vector2f(7, 7);
        v.removalCost = 99.0f;
        records.push_back(v);
    }
    Tessellator tess;
    tess.AddContour(&records[0].position, sizeof(OutlineVertex), static_cast<int>(records.size()));
    ASSERT_TRUE(tess.Tessellate(Tessellator::kWindingNonZero, 3));
    EXPECT_EQ(4, tess.GetVertexCount());
    EXPECT_EQ(2, tess.GetElementCount());
    EXPECT_NEAR(6.0, CheckedTotalArea(tess), 1e-6);
}

TEST(Tessellator, MergesOddWindingTrianglesIntoConvexPolygonsOfBoundedSize)
{
    struct Case
    {
        const char* name;
        std::vector<Contour> contours;
        int polygonSize;
        double area;
    };
    Contour circle;
    for (int k = 0; k < 20; ++k)
        circle.emplace_back(5.0f * std::cos(6.2831853f * k / 20), 5.0f * std::sin(6.2831853f * k / 20));
    // Twenty triangles from the centre, each with two sides of 5 and an angle of 2 pi / 20: half
    // of 25 times the sine. The star is summed the same way from 10 triangles with sides 4 and
    // 1.5.
    double circleArea = 0.5 * 20 * 25.0 * std::sin(6.283185307179586 / 20);
    Contour star = Star(5, 4.0f, 1.5f);
    double starArea = 10 * 0.5 * 4.0 * 1.5 * std::sin(3.141592653589793 / 5);
    const Case cases[] = {
        {"20-gon in octagons", {circle}, 8, circleArea},
        {"20-gon in quads", {circle}, 4, circleArea},
        {"star", {star}, 8, starArea},
        {"frame around a hole", {Rectangle(0, 0, 6, 6), Rectangle(2, 2, 4, 4)}, 8, 32.0},
        {"square stays one polygon", {Rectangle(0, 0, 1, 1)}, 8, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Tessellator triangles;
        Tessellator merged;
        for (const Contour& contour : c.contours)
        {
            Add(triangles, contour);
            Add(merged, contour);
        }
        ASSERT_TRUE(triangles.Tessellate(Tessellator::kWindingOdd, 3));
        ASSERT_TRUE(merged.Tessellate(Tessellator::kWindingOdd, c.polygonSize));
        EXPECT_EQ(c.polygonSize, merged.GetPolygonSize());
        EXPECT_NEAR(c.area, CheckedTotalArea(merged), 1e-4);
        ExpectConvexPolygonsOfAtMost(merged, c.polygonSize);
        // For the square this means exactly one polygon, as it takes two triangles.
        EXPECT_LT(merged.GetElementCount(), triangles.GetElementCount());
    }
}

TEST(Tessellator, RejectsPolygonSizesOutsideThreeToEight)
{
    for (int size : {0, 2, 9})
    {
        Tessellator tess;
        Add(tess, Rectangle(0, 0, 1, 1));
        // A refused size returns false and leaves no elements or vertices, even with a valid
        // contour added.
        EXPECT_FALSE(tess.Tessellate(Tessellator::kWindingOdd, size));
        EXPECT_EQ(0, tess.GetElementCount());
        EXPECT_EQ(0, tess.GetVertexCount());
    }
}

TEST(Tessellator, EmptyInputGivesNoElements)
{
    Tessellator tess;
    // No contours is a success with empty output, unlike a refused polygon size.
    EXPECT_TRUE(tess.Tessellate(Tessellator::kWindingNonZero, 3));
    EXPECT_EQ(0, tess.GetElementCount());
    EXPECT_EQ(0, tess.GetVertexCount());
}
