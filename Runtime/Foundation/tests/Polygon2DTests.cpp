/*
 * Checks a polygon made of point paths: its default square, the setters, the regular polygon
 * generator and the outline taken from a sprite's alpha. SetPoints and MakeRegularPolygon reduce
 * the polygon to path 0, and SetPath can create that path but no later one. Winding differs by
 * source: the default square and the regular pentagon run clockwise, while the sprite outline runs
 * counter-clockwise. Rejected input is reported through the log, so those tests declare the
 * message before making the call.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Polygon/Polygon2D.h"
#include "Runtime/Foundation/SpriteOutline/SpriteOutlineSource.h"
#include "Testing/LogCapture.h"

#include <cmath>
#include <vector>

namespace
{
const char kOutOfBounds[] = "Failed setting path. Index is out of bounds.";

std::vector<Vector2f> Points(const Polygon2D::TPath& path)
{
    return std::vector<Vector2f>(path.begin(), path.end());
}

Polygon2D::TPath MakePath(std::initializer_list<Vector2f> points)
{
    Polygon2D::TPath path;
    path.assign(points);
    return path;
}

// Shoelace formula, with the last point joined to the first. It is positive for a
// counter-clockwise path with y up; the default square runs clockwise and gives -4.
float SignedArea(const Polygon2D::TPath& path)
{
    float area = 0.0f;
    for (size_t i = 0; i < path.size(); ++i)
    {
        const Vector2f& a = path[i];
        const Vector2f& b = path[(i + 1) % path.size()];
        area += a.x * b.y - a.y * b.x;
    }
    return area * 0.5f;
}

// RGBA32 pixels with the given alpha for the pixels inside [x0, x1) x [y0, y1).
std::vector<uint8_t> AlphaRectangle(int width, int height, int x0, int y0, int x1, int y1)
{
    // The colour bytes stay zero and only the fourth byte of a pixel is set, so the block differs
    // from its surroundings in alpha alone.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] = 255;
    return pixels;
}
} // namespace

TEST(Polygon2D, NewPolygonHoldsTheSquareInOrder)
{
    Polygon2D polygon;
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_EQ((std::vector<Vector2f>{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}), Points(polygon.GetPath(0)));
    EXPECT_EQ(kMemDynamicArray, polygon.GetPath(0).label());
}

TEST(Polygon2D, DefaultDropsOtherPathsAndRestoresTheSquare)
{
    Polygon2D polygon;
    // The third path is given a point so that the total of 4 below also shows it was dropped.
    polygon.SetPathCount(3);
    polygon.SetPath(2, MakePath({{5, 5}}));
    polygon.Default();
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_EQ(4u, polygon.GetTotalPointCount());
}

TEST(Polygon2D, SetPointsMakesOnePathAndLabelsAnAddedPathPhysics)
{
    const Vector2f points[] = {{0, 0}, {2, 0}, {1, 3}};
    Polygon2D polygon;
    polygon.SetPathCount(2);
    // Path 0 already exists, so it is refilled and keeps its memory label, and the second path is
    // removed.
    polygon.SetPoints(points, 3);
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_EQ((std::vector<Vector2f>{{0, 0}, {2, 0}, {1, 3}}), Points(polygon.GetPath(0)));
    EXPECT_EQ(kMemDynamicArray, polygon.GetPath(0).label());

    // With no path left, SetPoints has to add one, and the added path carries the physics label.
    polygon.Clear();
    polygon.SetPoints(points, 2);
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_EQ(kMemPhysics, polygon.GetPath(0).label());
    EXPECT_EQ(2u, polygon.GetPath(0).size());

    // Zero points keep the path but release its storage; null is accepted with a count of 0.
    polygon.SetPoints(nullptr, 0);
    EXPECT_TRUE(polygon.GetPath(0).empty());
    EXPECT_EQ(0u, polygon.GetPath(0).capacity());
}

TEST(Polygon2D, SetPathCopiesIntoExistingPathsAndCreatesOnlyTheFirst)
{
    // An index is accepted if that path exists, or if it is 0 on a polygon without paths. Index 1
    // with only one path does not extend the polygon.
    struct Case
    {
        size_t pathsBefore;
        int index;
        bool accepted;
    };
    const Case cases[] = {
        {0, 0, true}, {1, 0, true}, {2, 1, true}, {0, 1, false}, {1, 1, false}, {1, -1, false},
    };
    const Polygon2D::TPath path = MakePath({{1, 2}, {3, 4}, {5, 6}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "paths " << c.pathsBefore << " index " << c.index);
        Polygon2D polygon;
        polygon.SetPathCount(c.pathsBefore);
        // The capture is made afresh for each case, and the message must be expected before
        // SetPath can log it.
        LogCapture log;
        if (!c.accepted)
            log.Expect(kOutOfBounds);
        polygon.SetPath(c.index, path);
        if (c.accepted)
        {
            ASSERT_EQ(std::max<size_t>(c.pathsBefore, 1), polygon.GetPathCount());
            EXPECT_EQ(Points(path), Points(polygon.GetPath(c.index)));
        }
        else
        {
            // A refused call changes nothing: the count stays, and the square, if there was one,
            // still has its 4 points.
            EXPECT_EQ(c.pathsBefore, polygon.GetPathCount());
            EXPECT_EQ(c.pathsBefore == 0 ? 0u : 4u, polygon.GetTotalPointCount()); // only the square
        }
    }
}

TEST(Polygon2D, SetPathOntoItselfKeepsThePoints)
{
    Polygon2D polygon;
    // Source and destination are the same array here, so emptying the path before copying would
    // lose the points.
    polygon.SetPath(0, polygon.GetPath(0));
    EXPECT_EQ((std::vector<Vector2f>{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}), Points(polygon.GetPath(0)));
}

TEST(Polygon2D, RegularPentagonStartsAboveTheCentreAndRunsClockwise)
{
    Polygon2D polygon;
    polygon.SetPathCount(2);
    // This also drops the second path. A scale of 1 puts the points on the unit circle, starting
    // at (0, 1).
    polygon.MakeRegularPolygon(5, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(1u, polygon.GetPathCount());
    const Polygon2D::TPath& path = polygon.GetPath(0);
    ASSERT_EQ(5u, path.size());
    EXPECT_FLOAT_EQ(0.0f, path[0].x);
    EXPECT_FLOAT_EQ(1.0f, path[0].y);
    EXPECT_GT(path[1].x, 0.0f); // the second point lies to the right: clockwise
    EXPECT_LT(SignedArea(path), 0.0f);
    for (const Vector2f& p : path)
        EXPECT_NEAR(1.0f, Magnitude(p), 1e-6f);
}

TEST(Polygon2D, RegularPolygonScalesAndMovesAndHandlesZeroAndNegativeCounts)
{
    Polygon2D polygon;
    // The first point is the centre raised by the y scale, (10, 20 + 3). A quarter turn clockwise
    // leads to (10 + 2, 20).
    polygon.MakeRegularPolygon(4, Vector2f(2, 3), Vector2f(10, 20));
    const Polygon2D::TPath& path = polygon.GetPath(0);
    ASSERT_EQ(4u, path.size());
    EXPECT_NEAR(10.0f, path[0].x, 1e-5f);
    EXPECT_NEAR(23.0f, path[0].y, 1e-5f);
    EXPECT_NEAR(12.0f, path[1].x, 1e-5f);
    EXPECT_NEAR(20.0f, path[1].y, 1e-5f);

    polygon.MakeRegularPolygon(0, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_TRUE(polygon.GetPath(0).empty());

    polygon.Default();
    // A negative count leaves the polygon as it was, so the 4 points of the square stay, whereas 0
    // above emptied the path.
    polygon.MakeRegularPolygon(-3, Vector2f(1, 1), Vector2f(0, 0));
    EXPECT_EQ(4u, polygon.GetPath(0).size());
}

TEST(Polygon2D, GenerateFromSpriteFillsSpriteUnitsAndAddsTheOffset)
{
    // A 4 x 4 opaque block in a 16 x 16 sprite at 2 pixels per unit.
    std::vector<uint8_t> pixels = AlphaRectangle(16, 16, 6, 6, 10, 10);
    SpriteOutlineSource sprite;
    // The sprite only points at the vector's storage, so pixels must outlive both
    // GenerateFromSprite calls.
    sprite.pixels = pixels.data();
    sprite.width = 16;
    sprite.height = 16;
    // Units are (pixel + origin) / pixelsPerUnit, so the block's edges at 6 and 10 map to -1 and
    // 1.
    sprite.pixelOrigin = Vector2f(-8, -8);
    sprite.pixelsPerUnit = 2.0f;

    Polygon2D atOrigin;
    ASSERT_TRUE(atOrigin.GenerateFromSprite(sprite, Vector2f(0, 0), 200, 1, 0.25f));
    ASSERT_EQ(1u, atOrigin.GetPathCount());
    const Polygon2D::TPath& path = atOrigin.GetPath(0);
    ASSERT_GE(path.size(), 3u);
    // The block spans pixels 6..10; dilated by one pixel and pushed out by one
    // more, the outline stays within 4..12, i.e. -2..2 units around the middle.
    for (const Vector2f& p : path)
    {
        EXPECT_GE(p.x, -2.0f);
        EXPECT_LE(p.x, 2.0f);
        EXPECT_GE(p.y, -2.0f);
        EXPECT_LE(p.y, 2.0f);
    }
    EXPECT_GT(SignedArea(path), 4.0f); // covers at least the 2 x 2 unit block

    Polygon2D moved;
    ASSERT_TRUE(moved.GenerateFromSprite(sprite, Vector2f(5, -1), 200, 1, 0.25f));
    ASSERT_EQ(path.size(), moved.GetPath(0).size());
    // The offset is added after scaling, in units: 5 stays 5 and is not divided by pixelsPerUnit.
    for (size_t i = 0; i < path.size(); ++i)
        EXPECT_EQ(path[i] + Vector2f(5, -1), moved.GetPath(0)[i]);
}

TEST(Polygon2D, GenerateFromUnreadableSpriteReportsAndLeavesNoPath)
{
    SpriteOutlineSource sprite;
    sprite.width = 8;
    sprite.height = 8;
    Polygon2D polygon;
    LogCapture log;
    log.Expect(
        "Sprite outline generation failed - could not read texture pixel data. Did you forget to make the "
        "texture readable?");
    // The default square is dropped even though generation fails, so there is no path 0 to read
    // afterwards.
    EXPECT_FALSE(polygon.GenerateFromSprite(sprite, Vector2f(1, 1), 200, 1, 0.25f));
    EXPECT_EQ(0u, polygon.GetPathCount());
}

TEST(Polygon2D, GenerateFromTransparentSpriteSucceedsWithoutPaths)
{
    std::vector<uint8_t> pixels(8 * 8 * 4, 0);
    SpriteOutlineSource sprite;
    sprite.pixels = pixels.data();
    sprite.width = 8;
    sprite.height = 8;
    Polygon2D polygon;
    // Success does not promise a path. Nothing is opaque here, so callers have to check
    // GetPathCount before reading path 0.
    EXPECT_TRUE(polygon.GenerateFromSprite(sprite, Vector2f(0, 0), 200, 1, 0.25f));
    EXPECT_EQ(0u, polygon.GetPathCount());
}
