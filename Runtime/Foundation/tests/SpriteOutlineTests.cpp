/*
 * Draws small alpha images and checks how SpriteOutlineGenerator turns them into paths and
 * triangles. The lower-level tests call BuildLattices and then TraceNextContour until it returns
 * false; the others call Generate, or fill m_Paths by hand, and then read paths, bounds or the
 * mesh. Coordinates are pixel corners, so an image of w pixels spans 0 to w. Outer contours have
 * positive signed area and holes negative, and many of the checks rest on that.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/SpriteOutline/SpriteOutlineGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace
{
// An RGBA32 image whose alpha is drawn with rectangles and discs.
struct AlphaImage
{
    int width, height;
    std::vector<uint8_t> pixels;

    AlphaImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}
    void Set(int x, int y, uint8_t alpha) { pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] = alpha; }
    // The upper bounds are exclusive: 4 to 60 covers 56 pixels.
    void Rectangle(int x0, int y0, int x1, int y1, uint8_t alpha)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Set(x, y, alpha);
    }
    // A pixel belongs to the disc if its center does, hence the added 0.5.
    void Disc(float cx, float cy, float r, uint8_t alpha)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) <= r * r)
                    Set(x, y, alpha);
    }
};

// Shoelace formula over the closed path, the last point joining the first. The square (0,0),
// (4,0), (4,4), (0,4) sums to 32 and gives 16; in reverse order it gives -16. An empty path gives
// 0, as the loop and its modulo never run.
float SignedArea(const std::vector<Vector2f>& path)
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

std::vector<Vector2f> ToVector(const dynamic_array<Vector2f>& a)
{
    return std::vector<Vector2f>(a.begin(), a.end());
}

// Fixes the alpha tolerance at 0, so any nonzero alpha counts as solid.
void Generate(SpriteOutlineGenerator& generator, const AlphaImage& image, uint32_t holeFlags, int extrude,
              int method, float detail)
{
    generator.Generate(image.pixels.data(), image.width, image.height, 0, holeFlags, extrude, method, detail,
                       1.0f);
}

// A square ring: solid from 4 to 60, with a square hole of the given side in
// the middle.
AlphaImage Ring(int holeSide)
{
    AlphaImage image(64, 64);
    image.Rectangle(4, 4, 60, 60, 255);
    // A side of 16 gives a hole from 24 to 40. The side should be even for the hole to be
    // centered.
    int h0 = 32 - holeSide / 2;
    image.Rectangle(h0, h0, h0 + holeSide, h0 + holeSide, 0);
    return image;
}
} // namespace

// Extruding by 1 adds the four direct neighbors, which makes a plus of five pixels. Its outline
// cuts off the four corners of the 3 x 3 square, half a unit each: 9 - 4 * 0.5 = 7.
TEST(SpriteOutline, SinglePixelWithExtrudeTracesTheOctagonOfArea7)
{
    AlphaImage image(3, 3);
    image.Set(1, 1, 255);
    SpriteOutlineGenerator generator;
    generator.BuildLattices(image.pixels.data(), 3, 3, 0, 1);
    dynamic_array<Vector2f> points;
    int sign = 0;
    float area = 0.0f;
    ASSERT_TRUE(generator.TraceNextContour(points, sign, area));
    EXPECT_EQ('+', sign);
    EXPECT_FLOAT_EQ(7.0f, area);
    EXPECT_EQ((std::vector<Vector2f>{{1, 0}, {2, 0}, {3, 1}, {3, 2}, {2, 3}, {1, 3}, {0, 2}, {0, 1}}),
              ToVector(points));
    // The only contour has been consumed, so a second call must report the end.
    EXPECT_FALSE(generator.TraceNextContour(points, sign, area));
}

TEST(SpriteOutline, LatticeHoldsTheCornersOfEveryPixelWithinExtrudeCityBlockSteps)
{
    // Rows of 71 lattice points straddle the 32-bit words at varying offsets.
    const int w = 70, h = 13;
    AlphaImage image(w, h);
    uint32_t state = 7;
    for (int i = 0; i < 12; ++i)
    {
        // A fixed recurrence scatters the same pixels on every run, so a failure can be
        // reproduced.
        state = state * 1664525u + 1013904223u;
        image.Set(static_cast<int>((state >> 8) % w), static_cast<int>((state >> 20) % h), 255);
    }
    image.Rectangle(30, 4, 66, 9, 255);
    for (int extrude : {0, 1, 2, 5})
    {
        SCOPED_TRACE(extrude);
        // Brute-force extrusion: a pixel is solid if some opaque pixel lies within extrude steps,
        // counted horizontally plus vertically. It is slow but independent of the lattice's
        // word-wise layout.
        std::vector<bool> solid(w * h, false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int sy = 0; sy < h; ++sy)
                    for (int sx = 0; sx < w; ++sx)
                        if (image.pixels[(sy * w + sx) * 4 + 3] != 0 &&
                            std::abs(sx - x) + std::abs(sy - y) <= extrude)
                            solid[y * w + x] = true;
        SpriteOutlineGenerator generator;
        generator.BuildLattices(image.pixels.data(), w, h, 0, extrude);
        const CornerLattice& lattice = generator.GetReferenceLattice();
        ASSERT_EQ(w + 1, lattice.GetWidth());
        ASSERT_EQ(h + 1, lattice.GetHeight());
        for (int y = 0; y <= h; ++y)
            for (int x = 0; x <= w; ++x)
            {
                bool expected = false;
                // A corner is set if at least one of the up to four pixels around it is solid.
                // Corner (0, 0) has just pixel (0, 0), as pixels beyond the image count as empty.
                for (int py = y - 1; py <= y; ++py)
                    for (int px = x - 1; px <= x; ++px)
                        expected = expected || (px >= 0 && py >= 0 && px < w && py < h && solid[py * w + px]);
                ASSERT_EQ(expected, lattice.Get(x, y)) << x << ", " << y;
            }
    }
}

TEST(SpriteOutline, TracesEveryIslandAndHoleOnceIncludingIslandsInsideHoles)
{
    AlphaImage image(40, 20);
    image.Rectangle(1, 1, 15, 15, 255); // island with two 4 x 4 holes
    image.Rectangle(3, 3, 7, 7, 0);
    image.Rectangle(9, 9, 13, 13, 0);
    image.Rectangle(18, 1, 38, 19, 255); // island with a hole holding an island
    image.Rectangle(21, 4, 35, 16, 0);
    image.Rectangle(25, 8, 31, 12, 255);
    SpriteOutlineGenerator generator;
    generator.BuildLattices(image.pixels.data(), image.width, image.height, 0, 0);
    dynamic_array<Vector2f> points;
    int sign = 0;
    float area = 0.0f;
    std::vector<std::pair<int, float>> contours;
    while (generator.TraceNextContour(points, sign, area))
    {
        // Stops the test if tracing keeps returning contours, which would otherwise loop forever.
        ASSERT_LT(contours.size(), 10u);
        float signedArea = SignedArea(ToVector(points));
        // The reported area is unsigned; the sign alone tells islands from holes, and the point
        // order has to agree with it.
        EXPECT_FLOAT_EQ(sign == '+' ? area : -area, signedArea);
        contours.emplace_back(sign, area);
    }
    // Outer contours run round the solid pixels' corners; holes round the
    // corners that touch no solid pixel.
    const std::vector<std::pair<int, float>> expected = {{'+', 14 * 14}, {'+', 20 * 18}, {'+', 6 * 4},
                                                         {'-', 2 * 2},   {'-', 2 * 2},   {'-', 12 * 10}};
    EXPECT_EQ(expected.size(), contours.size());
    // Both lists are sorted because the order of tracing isn't part of what is checked.
    std::vector<std::pair<int, float>> sortedExpected = expected, sortedFound = contours;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    std::sort(sortedFound.begin(), sortedFound.end());
    EXPECT_EQ(sortedExpected, sortedFound);
}

TEST(SpriteOutline, AlphaMustExceedTheToleranceAndSpecksAreDropped)
{
    AlphaImage image(8, 8);
    image.Rectangle(1, 1, 3, 3, 100); // 2 x 2 block: traced area exactly 4
    image.Set(6, 6, 255);             // one pixel: area 1, dropped
    struct Case
    {
        uint32_t tolerance;
        size_t paths;
    };
    // The comparison is strict: alpha 100 passes a tolerance of 99 but not 100. At 100 just the
    // single opaque pixel remains, and its area is too small for a path. At 0 both shapes are
    // solid and the block alone survives.
    for (Case c : {Case{99, 1}, Case{100, 0}, Case{0, 1}})
    {
        SpriteOutlineGenerator generator;
        generator.Generate(image.pixels.data(), 8, 8, c.tolerance, 1, 0, 1, 0.0f, 1.0f);
        EXPECT_EQ(c.paths, generator.GetPathCount()) << "tolerance " << c.tolerance;
    }
}

TEST(SpriteOutline, HolesAreKeptByFlagAndSmallOnesDroppedUnderAutomaticDetail)
{
    struct Case
    {
        int holeSide;
        uint32_t holeFlags;
        float detail;
        size_t paths;
    };
    // A negative detail selects the automatic mode, the only one here that drops holes by size. A
    // quarter of the image is 1024; 14 x 14 = 196 falls below it and 38 x 38 = 1444 lies above.
    // The first row keeps the same small hole because its detail isn't negative.
    const Case cases[] = {
        {16, 1, 0.5f, 2},
        {16, 0, 0.5f, 1},
        {16, 1, -1.0f, 1}, // 14 x 14 after extrude: below a quarter
        {40, 1, -1.0f, 2}, // 38 x 38: above a quarter of 64 x 64
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "hole " << c.holeSide << " flags " << c.holeFlags << " detail " << c.detail);
        SpriteOutlineGenerator generator;
        Generate(generator, Ring(c.holeSide), c.holeFlags, 1, 1, c.detail);
        // This has to be an ASSERT, since the lines below index m_Paths by the expected count.
        ASSERT_EQ(c.paths, generator.GetPathCount());
        EXPECT_EQ('+', generator.m_Paths[0].m_Sign);
        if (c.paths == 2)
        {
            EXPECT_EQ('-', generator.m_Paths[1].m_Sign);
        }
    }
}

TEST(SpriteOutline, OuterPathsHavePositiveAndHolesNegativeSignedArea)
{
    SpriteOutlineGenerator generator;
    Generate(generator, Ring(16), 1, 1, 1, 0.5f);
    ASSERT_EQ(2u, generator.GetPathCount());
    EXPECT_GT(SignedArea(ToVector(generator.GetPath(0))), 0.0f);
    EXPECT_LT(SignedArea(ToVector(generator.GetPath(1))), 0.0f);
    // The outline covers the solid area: outer boundary outside, hole inside.
    EXPECT_GE(SignedArea(ToVector(generator.GetPath(0))), 56.0f * 56.0f);
    EXPECT_LE(-SignedArea(ToVector(generator.GetPath(1))), 16.0f * 16.0f);
}

// The two overlapping discs and the hole give curved edges, where simplification and offsetting
// would readily produce fractions. Whole coordinates are required for automatic, lowest and
// highest detail alike.
TEST(SpriteOutline, EveryVertexLiesOnWholeNumbersForEitherMethod)
{
    AlphaImage image(48, 40);
    image.Disc(20, 18, 14, 255);
    image.Disc(36, 30, 8, 255);
    image.Rectangle(16, 14, 22, 20, 0);
    for (int method : {0, 1})
    {
        for (float detail : {-1.0f, 0.0f, 0.4f, 1.0f})
        {
            SpriteOutlineGenerator generator;
            Generate(generator, image, 1, 1, method, detail);
            ASSERT_GE(generator.GetPathCount(), 1u);
            for (const OutlinePath& path : generator.m_Paths)
            {
                EXPECT_GE(path.m_Vertices.size(), 4u);
                for (const OutlineVertex& v : path.m_Vertices)
                {
                    EXPECT_EQ(std::floor(v.position.x), v.position.x);
                    EXPECT_EQ(std::floor(v.position.y), v.position.y);
                }
            }
        }
    }
}

TEST(SpriteOutline, TransparentImageGivesNoPathsBoundsOrMesh)
{
    AlphaImage image(16, 16);
    SpriteOutlineGenerator generator;
    Generate(generator, image, 1, 1, 1, 0.5f);
    EXPECT_EQ(0u, generator.GetPathCount());
    // The -1 values show that a failed GetBounds leaves the caller's rectangle alone.
    OutlineRect rect{-1, -1, -1, -1};
    EXPECT_FALSE(generator.GetBounds(rect));
    EXPECT_EQ(-1.0f, rect.width);

    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;
    // With no paths the call returns without touching the output, so old contents remain. With
    // paths it replaces them, as the mesh test below relies on.
    vertices.emplace_back(5, 5);
    indices.push_back(7);
    generator.TessellateToMesh(vertices, indices, true);
    EXPECT_EQ((std::vector<Vector2f>{{5, 5}}), ToVector(vertices));
    ASSERT_EQ(1u, indices.size());
    EXPECT_EQ(7, indices[0]);
}

TEST(SpriteOutline, BoundsSpanAllPathsClampedToTheImage)
{
    AlphaImage image(32, 16);
    image.Rectangle(0, 2, 6, 8, 255);    // touches the left edge: clamped at 0
    image.Rectangle(20, 6, 26, 12, 255); // separate island
    SpriteOutlineGenerator generator;
    Generate(generator, image, 1, 1, 1, 0.0f);
    ASSERT_EQ(2u, generator.GetPathCount());
    // rect starts out unset, so the ASSERT must pass before its fields are read.
    OutlineRect rect;
    ASSERT_TRUE(generator.GetBounds(rect));
    // Extrude 1 and offset 1 (diagonal normals move by 1/sqrt(2)) widen each side.
    EXPECT_EQ(0.0f, rect.x);
    EXPECT_NEAR(0.0f, rect.y, 1.0f);
    // The right island ends at 26 and extrusion moves that to 27; the tolerance of 1 leaves room
    // for the offset.
    EXPECT_NEAR(27.0f, rect.x + rect.width, 1.0f);
    EXPECT_NEAR(13.0f, rect.y + rect.height, 1.0f);
    EXPECT_LE(rect.x + rect.width, 32.0f);
}

TEST(SpriteOutline, LoadedPathsGetBoundsFromSetImageSize)
{
    SpriteOutlineGenerator generator;
    // The reference into m_Paths stays usable as long as no further path is added.
    OutlinePath& path = generator.m_Paths.emplace_back();
    for (Vector2f p : {Vector2f(-3, 2), Vector2f(12, 2), Vector2f(12, 30), Vector2f(-3, 30)})
        path.m_Vertices.emplace_back(p);
    // Paths filled in by hand don't know their image, and GetBounds clamps to this size. Here x
    // from -3 to 12 becomes 0 to 10, and y from 2 to 30 becomes 2 to 20, a height of 18.
    path.SetImageSize(10, 20);
    OutlineRect rect;
    ASSERT_TRUE(generator.GetBounds(rect));
    EXPECT_EQ(0.0f, rect.x);
    EXPECT_EQ(2.0f, rect.y);
    EXPECT_EQ(10.0f, rect.width);
    EXPECT_EQ(18.0f, rect.height);
}

TEST(SpriteOutline, GetPathDropsCollinearPoints)
{
    SpriteOutlineGenerator generator;
    OutlinePath& path = generator.m_Paths.emplace_back();
    for (Vector2f p : {Vector2f(0, 0), Vector2f(2, 0), Vector2f(4, 0), Vector2f(4, 4), Vector2f(0, 4)})
        path.m_Vertices.emplace_back(p);
    // (2, 0) lies on the line from (0, 0) to (4, 0) and is left out of the result, while the
    // stored path keeps its five vertices.
    EXPECT_EQ((std::vector<Vector2f>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}), ToVector(generator.GetPath(0)));
    EXPECT_EQ(5u, path.m_Vertices.size());
}

TEST(SpriteOutline, TessellatedMeshCoversTheOutlineWithSharedVertices)
{
    SpriteOutlineGenerator generator;
    Generate(generator, Ring(20), 1, 1, 1, 0.3f);
    ASSERT_EQ(2u, generator.GetPathCount());
    // The hole's area is negative, so adding up the paths gives the net solid area.
    float outlineArea = 0.0f;
    for (size_t i = 0; i < generator.GetPathCount(); ++i)
        outlineArea += SignedArea(ToVector(generator.GetPath(i)));

    for (bool snap : {false, true})
    {
        dynamic_array<Vector2f> vertices;
        dynamic_array<uint16_t> indices;
        vertices.emplace_back(1, 1); // emptied first
        generator.TessellateToMesh(vertices, indices, snap);
        ASSERT_FALSE(indices.empty());
        ASSERT_EQ(0u, indices.size() % 3);
        float meshArea = 0.0f;
        std::map<std::pair<int, int>, int> edgeUses;
        for (size_t t = 0; t < indices.size(); t += 3)
        {
            const Vector2f& a = vertices[indices[t]];
            const Vector2f& b = vertices[indices[t + 1]];
            const Vector2f& c = vertices[indices[t + 2]];
            // Signed triangle areas are summed, so triangles of opposite winding would cancel and
            // miss the outline's area. The comparison below uses absolute values because either
            // winding is accepted for the mesh as a whole.
            meshArea += 0.5f * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
            for (int k = 0; k < 3; ++k)
            {
                int u = indices[t + k], w = indices[t + (k + 1) % 3];
                // Ordering the two indices makes both directions count as the same edge. An inner
                // edge belongs to two triangles and a border edge to one; a higher count would
                // mean overlapping triangles.
                ++edgeUses[std::make_pair(std::min(u, w), std::max(u, w))];
            }
        }
        EXPECT_NEAR(std::fabs(outlineArea), std::fabs(meshArea), 1e-2f);
        for (const auto& use : edgeUses)
            EXPECT_LE(use.second, 2);
        // Shared edges are shared by index: no two vertices coincide.
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            // Duplicates would hide a broken mesh from the edge count, since edges that coincide
            // in space would carry different indices.
            for (size_t j = i + 1; j < vertices.size(); ++j)
                EXPECT_FALSE(vertices[i] == vertices[j]) << i << " and " << j;
            if (snap)
            {
                EXPECT_EQ(std::floor(vertices[i].x), vertices[i].x);
                EXPECT_EQ(std::floor(vertices[i].y), vertices[i].y);
            }
        }
    }
}
