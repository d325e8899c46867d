// The geometry builder on hand-made entries: plain, tiled and collider
// geometry, the index errors of short arrays, and the anchor offsets.

#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "scripts/SpriteKit/GeometryBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using OrvexEngine::Matrix4x4;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using OrvexEngine::Vector4;
using OrvexEngine::testing::RaisedException;
using sprite_kit::AnchorPoint;
using sprite_kit::ArrayRef;
using sprite_kit::zorpGeometryBuilder;
using sprite_kit::zorpSpriteEntry;
using sprite_kit::zorpSpriteRotation;
using zembla::Array;
using zembla::Ref;

// An absolute tolerance, needed because products such as 32 * 0.01f are not exactly 0.32. The
// largest coordinates compared are near 13, so one fixed bound serves them all.
constexpr float kTol = 1e-5f;

// Each call allocates its own array, so a test can overwrite an element of one entry without
// changing another entry.
template <class E> ArrayRef<E> ArrayOf(std::initializer_list<E> values)
{
    ArrayRef<E> array = Array<E>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (const E& value : values)
        (*array)[i++] = value;
    return array;
}

// A quad of texels x texels at 0.01 units per texel, its corner at the
// origin, drawing the texture rectangle (0.25, 0.5) to (0.75, 1).
Ref<zorpSpriteEntry> QuadEntry(float texels = 32.0f)
{
    Ref<zorpSpriteEntry> entry = zembla::New<zorpSpriteEntry>();
    const float size = texels * 0.01f;
    entry->spriteName = zembla::String::FromUtf8("quad");
    entry->unitsPerTexel = Vector2(0.01f, 0.01f);
    // Element 0 is the box's centre and element 1 its full size, not its half size. For 32 texels
    // that is centre 0.16 and size 0.32, which spans 0 to 0.32.
    entry->fullBox = ArrayOf<Vector3>({Vector3(size * 0.5f, size * 0.5f, 0.0f), Vector3(size, size, 0.0f)});
    // The same box as the full one, so the quad has no trimmed margin unless a test replaces one
    // of the two.
    entry->trimmedBox =
        ArrayOf<Vector3>({Vector3(size * 0.5f, size * 0.5f, 0.0f), Vector3(size, size, 0.0f)});
    // The corners run bottom left, bottom right, top left, top right. Tests rely on this order
    // when they take vertex 0 and vertex 3 of a quad as its opposite corners.
    entry->meshPositions = ArrayOf<Vector3>(
        {Vector3(0, 0, 0), Vector3(size, 0, 0), Vector3(0, size, 0), Vector3(size, size, 0)});
    entry->meshUVs = ArrayOf<Vector2>(
        {Vector2(0.25f, 0.5f), Vector2(0.75f, 0.5f), Vector2(0.25f, 1.0f), Vector2(0.75f, 1.0f)});
    return entry;
}

// Compares each component by itself, so a failure shows which axis is off; the label tells apart
// the many calls made from loops.
void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, kTol) << what;
    EXPECT_NEAR(actual.y, expected.y, kTol) << what;
    EXPECT_NEAR(actual.z, expected.z, kTol) << what;
}

void ExpectNear(Vector2 actual, Vector2 expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, kTol) << what;
    EXPECT_NEAR(actual.y, expected.y, kTol) << what;
}

// The sign of x * y * z decides whether the matrix mirrors: Diagonal(1, -1, 1) does, while two
// negative entries would cancel out.
Matrix4x4 Diagonal(float x, float y, float z)
{
    Matrix4x4 m = Matrix4x4::get_identity();
    m.e00 = x;
    m.e11 = y;
    m.e22 = z;
    return m;
}

// What one tiling run produces. The arrays are exactly as long as the counts say, with four
// vertices and six indices to a tile.
struct Tiling
{
    ArrayRef<Vector3> positions;
    ArrayRef<Vector2> uvs;
    ArrayRef<int32_t> indices;
    Vector3 boxCenter;
    Vector3 boxExtents;
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
};

// Runs the three tiling steps in the order a caller needs: count, allocate, then write. Width and
// height are in texels, so 80 becomes 0.8 units for an entry at 0.01 units per texel.
Tiling Tile(Ref<zorpSpriteEntry> entry, float width, float height,
            AnchorPoint anchor = AnchorPoint::BottomLeft)
{
    Tiling t;
    // The arrays get their lengths from these counts alone, so a builder that wrote more tiles
    // than were counted would raise an index error instead of passing unnoticed.
    zorpGeometryBuilder::TiledCounts(entry, width, height, t.vertexCount, t.indexCount);
    t.positions = Array<Vector3>::New(t.vertexCount);
    t.uvs = Array<Vector2>::New(t.vertexCount);
    t.indices = Array<int32_t>::New(t.indexCount);
    // The last two arguments are the collider box's centre and half size in z, which come back as
    // boxCenter.z = 0.25 and boxExtents.z = 0.5.
    zorpGeometryBuilder::BuildTiledGeometry(t.positions, t.uvs, 0, t.boxCenter, t.boxExtents, entry, anchor,
                                            Vector3(1, 1, 1), width, height, 0.25f, 0.5f);
    zorpGeometryBuilder::WriteTiledTriangles(t.indices, 0, 0, entry, width, height);
    return t;
}

TEST(SpriteEntryTest, StartsWithTheQuadsTrianglesAndEmptyLists)
{
    Ref<zorpSpriteEntry> entry = zembla::New<zorpSpriteEntry>();
    ASSERT_EQ(entry->meshTriangles->Length(), 6);
    EXPECT_EQ(entry->extraShapes->Length(), 0);
    EXPECT_EQ(entry->attachPointEntries->Length(), 0);
    EXPECT_EQ(entry->regionRotation, zorpSpriteRotation::NotRotated);
    EXPECT_TRUE(entry->spriteName.IsNull());
    // Collects the fields in the order the class lists them. Adding or dropping a field changes
    // the count of 31, but two fields swapped at positions not checked below would still pass.
    std::vector<std::string> names;
    for (const zembla::Field* field : zembla::ClassOf<zorpSpriteEntry>()->fields)
        names.push_back(field->name);
    ASSERT_EQ(names.size(), 31u);
    EXPECT_EQ(names.front(), "spriteName");
    EXPECT_EQ(names[8], "meshTriangles");
    EXPECT_EQ(names.back(), "attachPointEntries");
}

TEST(GeometryBuilderTest, WritesScaledSpriteGeometryAndOffsetTrianglesAtTheGivenOffsets)
{
    Ref<zorpSpriteEntry> entry = QuadEntry();
    entry->meshNormals =
        ArrayOf<Vector3>({Vector3(0, 0, -1), Vector3(0, 0, -1), Vector3(0, 0, -1), Vector3(0, 0, -1)});
    int32_t vertices = 0;
    int32_t indices = 0;
    zorpGeometryBuilder::SpriteCounts(entry, vertices, indices);
    EXPECT_EQ(vertices, 4);
    EXPECT_EQ(indices, 6);

    // Six slots are two to skip plus the quad's four, so the write has to end exactly at the last
    // element.
    ArrayRef<Vector3> positions = Array<Vector3>::New(6);
    ArrayRef<Vector2> uvs = Array<Vector2>::New(6);
    ArrayRef<Vector3> normals = Array<Vector3>::New(6);
    // The null argument stands for tangents that are not wanted. The negative y scale turns the
    // corner (0.32, 0.32) into (0.64, -0.32).
    zorpGeometryBuilder::WriteSpriteGeometry(positions, uvs, normals, nullptr, 2, entry, Vector3(2, -1, 1));
    ExpectNear((*positions)[5], Vector3(0.64f, -0.32f, 0), "scaled corner");
    ExpectNear((*uvs)[2], Vector2(0.25f, 0.5f), "first UV at the offset");
    // The scale is not applied to normals: they arrive as stored, even under the mirroring scale
    // used here.
    ExpectNear((*normals)[3], Vector3(0, 0, -1), "normal copied");
    ExpectNear((*positions)[1], Vector3(0, 0, 0), "before the offset untouched");

    ArrayRef<int32_t> triangles = Array<int32_t>::New(8);
    // Writing starts at index 2, and 10 is added to every value so that the triangles refer to
    // vertices 10 to 13 of a larger mesh.
    zorpGeometryBuilder::WriteSpriteTriangles(triangles, 2, 10, entry);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ((*triangles)[2 + i], 10 + (*entry->meshTriangles)[i]);
}

TEST(GeometryBuilderTest, ArraysTooShortOrMissingRaiseTheRuntimesErrors)
{
    Ref<zorpSpriteEntry> entry = QuadEntry();
    ArrayRef<Vector3> positions = Array<Vector3>::New(4);
    ArrayRef<Vector2> uvs = Array<Vector2>::New(4);
    // Starting at 1, the quad's four vertices need five slots and the arrays have four.
    EXPECT_EQ(RaisedException(
                  [&] {
                      zorpGeometryBuilder::WriteSpriteGeometry(positions, uvs, nullptr, nullptr, 1, entry,
                                                               Vector3(1, 1, 1));
                  })
                  .first,
              "System.IndexOutOfRangeException");
    // One slot short of the six indices of a quad.
    EXPECT_EQ(RaisedException(
                  [&] { zorpGeometryBuilder::WriteSpriteTriangles(Array<int32_t>::New(5), 0, 0, entry); })
                  .first,
              "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedException(
                  [&] {
                      zorpGeometryBuilder::WriteSpriteGeometry(nullptr, uvs, nullptr, nullptr, 0, entry,
                                                               Vector3(1, 1, 1));
                  })
                  .first,
              "System.NullReferenceException");

    // The tiled builder needs a quad, even where no tile would be written.
    Ref<zorpSpriteEntry> triangle = QuadEntry();
    // The output arrays still have room for four vertices, so the error expected below can only
    // come from the entry having three corners.
    triangle->meshPositions = ArrayOf<Vector3>({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)});
    Vector3 center;
    Vector3 extents;
    EXPECT_EQ(RaisedException(
                  [&]
                  {
                      zorpGeometryBuilder::BuildTiledGeometry(positions, uvs, 0, center, extents, triangle,
                                                              AnchorPoint::BottomLeft, Vector3(1, 1, 1), 0, 0,
                                                              0, 0);
                  })
                  .first,
              "System.IndexOutOfRangeException");
}

TEST(GeometryBuilderTest, ClippedAndSlicedCountsNeedAQuad)
{
    Ref<zorpSpriteEntry> quad = QuadEntry();
    Ref<zorpSpriteEntry> other = QuadEntry();
    other->meshPositions = Array<Vector3>::New(6);
    // A quad cut in a 4 x 4 grid has 16 vertices. Its nine cells take 9 * 6 = 54 indices, and the
    // border alone takes 8 * 6 = 48.
    struct Case
    {
        Ref<zorpSpriteEntry> entry;
        int kind; // 0 clipped, 1 sliced border only, 2 sliced
        int32_t vertices;
        int32_t indices;
    };
    const Case cases[] = {{quad, 0, 4, 6},  {quad, 1, 16, 48}, {quad, 2, 16, 54},
                          {other, 0, 0, 0}, {other, 1, 0, 0},  {other, 2, 0, 0}};
    for (const Case& c : cases)
    {
        // Starting from -1 proves that the builder stores a result for a non-quad too; a start of
        // 0 would hide a count that was never written.
        int32_t vertices = -1;
        int32_t indices = -1;
        if (c.kind == 0)
            zorpGeometryBuilder::ClippedCounts(c.entry, vertices, indices);
        else
            zorpGeometryBuilder::SlicedCounts(c.entry, c.kind == 1, vertices, indices);
        EXPECT_EQ(vertices, c.vertices) << "kind " << c.kind;
        EXPECT_EQ(indices, c.indices) << "kind " << c.kind;
    }
}

TEST(GeometryBuilderTest, TilingPastTheQuadCutsTheLastColumnAndRowWithTheirUVs)
{
    // 80 / 32 = 2.5 and 40 / 32 = 1.25, so the area needs three columns and two rows. Tiles are
    // written left to right, then upwards, and tile k owns vertices 4k to 4k + 3.
    Tiling t = Tile(QuadEntry(), 80, 40);
    ASSERT_EQ(t.vertexCount, 24); // 3 x 2 tiles
    ASSERT_EQ(t.indexCount, 36);
    Array<Vector3>& p = *t.positions;
    Array<Vector2>& uv = *t.uvs;
    // First row: two whole tiles, then the third cut at half its width.
    ExpectNear(p[0], Vector3(0, 0, 0), "first tile starts at the origin");
    ExpectNear(p[7], Vector3(0.64f, 0.32f, 0), "second tile, top right");
    ExpectNear(p[8], Vector3(0.64f, 0, 0), "third tile, bottom left");
    ExpectNear(p[11], Vector3(0.80f, 0.32f, 0), "third tile ends at the area's edge");
    ExpectNear(uv[4], Vector2(0.25f, 0.5f), "whole tile UV");
    ExpectNear(uv[7], Vector2(0.75f, 1.0f), "whole tile UV");
    // The third column has 80 - 64 = 16 of 32 texels left, one half, so u stops at 0.25 + 0.5 *
    // 0.5 = 0.5. Without this cut the image would be squeezed into the narrow tile.
    ExpectNear(uv[9], Vector2(0.5f, 0.5f), "cut tile's UVs end halfway across");
    ExpectNear(uv[11], Vector2(0.5f, 1.0f), "cut tile's UVs end halfway across");
    // Second row: cut to the 0.08 units left above the first.
    ExpectNear(p[12], Vector3(0, 0.32f, 0), "second row starts above the first");
    ExpectNear(p[15], Vector3(0.32f, 0.40f, 0), "second row ends at the area's top");
    // The second row has 40 - 32 = 8 of 32 texels left, so v stops at 0.5 + 0.25 * 0.5 = 0.625.
    ExpectNear(uv[15], Vector2(0.75f, 0.625f), "second row's UVs cut to a quarter");
    ExpectNear(p[23], Vector3(0.80f, 0.40f, 0), "last tile, top right corner of the area");
    ExpectNear(uv[23], Vector2(0.5f, 0.625f), "last tile cut both ways");
    // Every tile, cut or whole, uses the entry's own triangle order moved up by four vertices per
    // tile.
    for (int32_t k = 0; k < 6; ++k)
        for (int32_t j = 0; j < 6; ++j)
            EXPECT_EQ((*t.indices)[k * 6 + j], 4 * k + (*QuadEntry()->meshTriangles)[j]);
    ExpectNear(t.boxCenter, Vector3(0.4f, 0.2f, 0.25f), "box around the area");
    ExpectNear(t.boxExtents, Vector3(0.4f, 0.2f, 0.5f), "box half size");
}

TEST(GeometryBuilderTest, AnAreaOfWholeQuadsGivesOnlyWholeTiles)
{
    // 64 is exactly two quads of 32, the case where rounding could add an empty third column or
    // row. The count of 16 vertices, or four tiles, rules that out.
    Tiling t = Tile(QuadEntry(), 64, 64);
    ASSERT_EQ(t.vertexCount, 16);
    for (int32_t k = 0; k < 4; ++k)
    {
        ExpectNear((*t.uvs)[4 * k], Vector2(0.25f, 0.5f), "whole tile");
        ExpectNear((*t.uvs)[4 * k + 3], Vector2(0.75f, 1.0f), "whole tile");
        // The far corner is compared with the tile's own near corner, so the check holds for each
        // tile wherever it lies in the area.
        const Vector3 low = (*t.positions)[4 * k];
        ExpectNear((*t.positions)[4 * k + 3], low + Vector3(0.32f, 0.32f, 0), "whole tile size");
    }
    ExpectNear((*t.positions)[15], Vector3(0.64f, 0.64f, 0), "area's far corner");
}

TEST(GeometryBuilderTest, TheAnchorPlacesTheTiledArea)
{
    // The anchor names the point of the area that lands on the origin. For the centre of 80 x 40
    // texels the area moves by -40 and -20 texels, so it starts at (-0.4, -0.2).
    Tiling centered = Tile(QuadEntry(), 80, 40, AnchorPoint::Center);
    ExpectNear(centered.boxCenter, Vector3(0, 0, 0.25f), "centre anchor");
    ExpectNear((*centered.positions)[0], Vector3(-0.4f, -0.2f, 0), "area around the origin");
    Tiling topRight = Tile(QuadEntry(), 80, 40, AnchorPoint::TopRight);
    ExpectNear(topRight.boxCenter, Vector3(-0.4f, -0.2f, 0.25f), "top right anchor");
    // Vertex 23 is the top right corner of the last tile, and so the anchored point itself.
    ExpectNear((*topRight.positions)[23], Vector3(0, 0, 0), "far corner at the origin");
}

TEST(GeometryBuilderTest, ADegenerateTileOrAreaGivesNoTiles)
{
    // No finite number of tiles with zero size covers an area, so the expected answer is no tiles
    // at all.
    Ref<zorpSpriteEntry> flat = QuadEntry();
    (*flat->fullBox)[1] = Vector3(0, 0, 0);
    const float areas[][2] = {{80, 40}, {0, 40}, {80, -5}};
    for (const auto& area : areas)
    {
        // Only the 80 x 40 area gets the flat entry. With the normal quad that area would give six
        // tiles, while the other two areas are degenerate themselves.
        Ref<zorpSpriteEntry> entry = area[0] == 80 && area[1] == 40 ? flat : QuadEntry();
        // The builder and the triangle writer also run here on arrays of length zero, so writing
        // even one element would raise an error.
        Tiling t = Tile(entry, area[0], area[1]);
        EXPECT_EQ(t.vertexCount, 0) << area[0] << " x " << area[1];
        EXPECT_EQ(t.indexCount, 0) << area[0] << " x " << area[1];
    }
}

// Whether each triangle's corners turn so that its normal points out of the box.
bool WoundOutwards(Array<int32_t>& triangles, Array<Vector3>& corners, int32_t first)
{
    const Vector3 a = corners[triangles[first]];
    const Vector3 b = corners[triangles[first + 1]];
    const Vector3 c = corners[triangles[first + 2]];
    // For the corners (1, -1, -1), (1, 1, -1), (1, 1, 1) the edges are (0, 2, 0) and (0, 2, 2),
    // and their cross product is (4, 0, 0), pointing out of the x = 1 face.
    const Vector3 normal = Vector3::Cross(b - a, c - a);
    const Vector3 centre = (a + b + c) * (1.0f / 3.0f);
    // The triangle's centre serves as the outward direction. That holds only because the box
    // surrounds the origin; for a box placed elsewhere the test would give wrong answers.
    return Vector3::Dot(normal, centre) > 0.0f;
}

// ---- sliced, clipped and colour members ----

TEST(GeometryBuilderTest, TheSlicedGridKeepsItsInsetsAndStretchesTheMiddle)
{
    Ref<zorpSpriteEntry> entry = QuadEntry(32.0f);
    ArrayRef<Vector3> positions = Array<Vector3>::New(18);
    ArrayRef<Vector2> uvs = Array<Vector2>::New(18);
    Vector3 center;
    Vector3 half;
    // The grid is 100 x 50 texels and the four insets are fractions of the quad, not of the grid.
    // They apply to the UVs as well: vertex 5 has u = 0.25 + 0.25 * 0.5 = 0.375.
    zorpGeometryBuilder::BuildSlicedGrid(positions, uvs, 2, center, half, entry, AnchorPoint::BottomLeft,
                                         Vector3(1, 1, 1), Vector2(100, 50), Vector2(0.25f, 0.25f),
                                         Vector2(0.25f, 0.25f), 0.3f, 0.5f);
    // An inset is 0.25 * 0.32 = 0.08 units on either side, whatever the grid's size, so the inner
    // columns are at 0.08 and 1 - 0.08 = 0.92.
    const float columns[4] = {0.0f, 0.08f, 0.92f, 1.0f};
    const float rows[4] = {0.0f, 0.08f, 0.42f, 0.5f};
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            ExpectNear((*positions)[2 + 4 * r + c], Vector3(columns[c], rows[r], 0),
                       "vertex " + std::to_string(4 * r + c));
    // UVs: the insets of the quad's (0.25, 0.5) to (0.75, 1) rectangle.
    ExpectNear((*uvs)[2 + 5], Vector2(0.375f, 0.625f), "uv 5");
    ExpectNear((*uvs)[2 + 15], Vector2(0.75f, 1.0f), "uv 15");
    ExpectNear(center, Vector3(0.5f, 0.25f, 0.3f), "collider centre");
    ExpectNear(half, Vector3(0.5f, 0.25f, 0.5f), "collider half size");
    EXPECT_EQ((*positions)[0].x, 0.0f) << "nothing before the start";

    // Centred on an odd size: the origin moves by whole texels (-25).
    zorpGeometryBuilder::BuildSlicedGrid(positions, uvs, 0, center, half, entry, AnchorPoint::Center,
                                         Vector3(1, 1, 1), Vector2(51, 51), Vector2(0.25f, 0.25f),
                                         Vector2(0.25f, 0.25f), 0.0f, 0.5f);
    ExpectNear((*positions)[0], Vector3(-0.25f, -0.25f, 0), "centred corner");
    // 51 / 2 is cut to 25, so the far corner is at -25 + 51 = 26 texels and the grid lies one
    // texel off true centre.
    ExpectNear((*positions)[15], Vector3(0.26f, 0.26f, 0), "centred far corner");

    // A mirrored scale mirrors the grid and gives a negative half size.
    zorpGeometryBuilder::BuildSlicedGrid(positions, uvs, 0, center, half, entry, AnchorPoint::BottomLeft,
                                         Vector3(-1, 1, 1), Vector2(100, 50), Vector2(0.25f, 0.25f),
                                         Vector2(0.25f, 0.25f), 0.0f, 0.5f);
    ExpectNear((*positions)[3], Vector3(-1.0f, 0, 0), "mirrored corner");
    // The half size keeps the sign of the scale, so code that takes it from here has to allow for
    // negative extents.
    EXPECT_NEAR(half.x, -0.5f, kTol);
    EXPECT_NEAR(center.x, -0.5f, kTol);

    // Anything but a quad writes nothing.
    Ref<zorpSpriteEntry> triangle = QuadEntry();
    triangle->meshPositions = ArrayOf<Vector3>({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)});
    // A new array is needed because the earlier ones still hold the last grid, in which a skipped
    // write could not be seen.
    ArrayRef<Vector3> untouched = Array<Vector3>::New(16);
    zorpGeometryBuilder::BuildSlicedGrid(untouched, uvs, 0, center, half, triangle, AnchorPoint::BottomLeft,
                                         Vector3(1, 1, 1), Vector2(100, 50), Vector2(0.25f, 0.25f),
                                         Vector2(0.25f, 0.25f), 0.0f, 0.5f);
    ExpectNear((*untouched)[15], Vector3(0, 0, 0), "non-quad");
    // The previous call left half.x at -0.5, so zero here shows that the box is reset for a
    // non-quad, not just left alone.
    ExpectNear(half, Vector3(0, 0, 0), "non-quad half size");
}

TEST(GeometryBuilderTest, SlicedTrianglesCoverNineCellsWithTheCentreLast)
{
    Ref<zorpSpriteEntry> entry = QuadEntry();
    ArrayRef<int32_t> full = Array<int32_t>::New(56);
    zorpGeometryBuilder::WriteSlicedTriangles(full, 2, 10, entry, false);
    // Counts how often each of the 16 grid vertices is used, after taking off the base of 10.
    std::vector<int32_t> uses(16, 0);
    for (int32_t i = 0; i < 54; ++i)
    {
        const int32_t v = (*full)[2 + i] - 10;
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 16);
        ++uses[static_cast<size_t>(v)];
    }
    // Four cells give six uses because each cell names its first and last corner twice. Vertex 5
    // is the last corner of the lower left cell (2), a middle corner of two cells (1 + 1) and the
    // first corner of the centre cell (2).
    EXPECT_EQ(uses[5], 6) << "an inner corner is on four cells";
    EXPECT_EQ(uses[0], 2) << "an outer corner on one";
    // The centre cell has the grid vertices 5, 6, 9 and 10, each raised by the base of 10.
    const int32_t centre[6] = {15, 20, 16, 19, 20, 15};
    for (int32_t j = 0; j < 6; ++j)
        EXPECT_EQ((*full)[2 + 48 + j], centre[j]) << j;

    // The array has room for all nine cells, so the centre's six slots can be seen to stay zero. A
    // full grid with base 0 would put 5 in slot 48.
    ArrayRef<int32_t> hollow = Array<int32_t>::New(54);
    zorpGeometryBuilder::WriteSlicedTriangles(hollow, 0, 0, entry, true);
    // Being last, the centre can be dropped without moving the 48 indices before it.
    EXPECT_EQ((*hollow)[47], (*full)[2 + 47] - 10);
    EXPECT_EQ((*hollow)[48], 0) << "a hollow grid leaves the centre out";

    entry->meshPositions = Array<Vector3>::New(5);
    ArrayRef<int32_t> none = Array<int32_t>::New(54);
    zorpGeometryBuilder::WriteSlicedTriangles(none, 0, 7, entry, false);
    // With a base of 7 any index written would be at least 7, so a zero means the slot was not
    // touched.
    EXPECT_EQ((*none)[1], 0);
}

// A quad of one unit (100 texels) drawing the whole texture.
Ref<zorpSpriteEntry> UnitQuad()
{
    Ref<zorpSpriteEntry> entry = QuadEntry(100.0f);
    // Positions and UVs now both run from 0 to 1, so a clip fraction can be read directly as
    // either one before scaling.
    entry->meshUVs = ArrayOf<Vector2>({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)});
    return entry;
}

TEST(GeometryBuilderTest, ClippedQuadCutsPositionsAndUVsAlike)
{
    struct Case
    {
        const char* name;
        bool trimmed; // the full rectangle reaches 0.2 further left than the geometry
        Vector2 clipMin;
        Vector2 clipMax;
        Vector3 first; // position 0
        Vector3 last;  // position 3
        Vector2 uvFirst;
        Vector2 uvLast;
        Vector3 center;
        Vector3 half;
    };
    // Clip limits are fractions of the full rectangle. In the first case 0.25 to 0.75 of one unit,
    // scaled by 2, gives x from 0.5 to 1.5. In the last case the limits are not put in order, so
    // the quad turns over and its half width is -0.5.
    const Case cases[] = {
        {"middle half", false, Vector2(0.25f, 0), Vector2(0.75f, 1), Vector3(0.5f, 0, 0), Vector3(1.5f, 2, 0),
         Vector2(0.25f, 0), Vector2(0.75f, 1), Vector3(1, 1, 0.1f), Vector3(0.5f, 1, 0.5f)},
        {"inside the trimmed margin", true, Vector2(0, 0), Vector2(0.1f, 1), Vector3(0, 0, 0),
         Vector3(0, 2, 0), Vector2(0, 0), Vector2(0, 1), Vector3(0, 1, 0.1f), Vector3(0, 1, 0.5f)},
        {"min above max", false, Vector2(0.75f, 0), Vector2(0.25f, 1), Vector3(1.5f, 0, 0),
         Vector3(0.5f, 2, 0), Vector2(0.75f, 0), Vector2(0.25f, 1), Vector3(1, 1, 0.1f),
         Vector3(-0.5f, 1, 0.5f)},
    };
    for (const Case& c : cases)
    {
        Ref<zorpSpriteEntry> entry = UnitQuad();
        if (c.trimmed)
        {
            // The full rectangle is 1.2 wide, so a clip from 0 to 0.1 covers x from -0.2 to -0.08.
            // All of that lies left of the geometry, and both edges are held at 0, leaving a quad
            // of no width.
            entry->fullBox = ArrayOf<Vector3>({Vector3(0.4f, 0.5f, 0), Vector3(1.2f, 1, 0)}); // x -0.2 to 1
            entry->trimmedBox = ArrayOf<Vector3>({Vector3(0.5f, 0.5f, 0), Vector3(1, 1, 0)});
        }
        ArrayRef<Vector3> positions = Array<Vector3>::New(5);
        ArrayRef<Vector2> uvs = Array<Vector2>::New(5);
        Vector3 center;
        Vector3 half;
        // Writing starts at 1 in arrays of five, which is why corners 0 and 3 are read from
        // elements 1 and 4 below.
        zorpGeometryBuilder::BuildClippedQuad(positions, uvs, 1, center, half, entry, Vector3(2, 2, 1),
                                              c.clipMin, c.clipMax, 0.1f, 0.5f);
        ExpectNear((*positions)[1], c.first, c.name);
        ExpectNear((*positions)[4], c.last, c.name);
        ExpectNear((*uvs)[1], c.uvFirst, c.name);
        ExpectNear((*uvs)[4], c.uvLast, c.name);
        ExpectNear(center, c.center, c.name);
        ExpectNear(half, c.half, c.name);
    }

    // A turned region swaps the fractions' axes in the UVs.
    Ref<zorpSpriteEntry> turned = UnitQuad();
    turned->regionRotation = zorpSpriteRotation::RotatedImported;
    ArrayRef<Vector3> positions = Array<Vector3>::New(4);
    ArrayRef<Vector2> uvs = Array<Vector2>::New(4);
    Vector3 center;
    Vector3 half;
    zorpGeometryBuilder::BuildClippedQuad(positions, uvs, 0, center, half, turned, Vector3(1, 1, 1),
                                          Vector2(0.25f, 0), Vector2(0.75f, 1), 0, 0.5f);
    // Vertex 0 sits at the fractions (0.25, 0) of the quad, and the turned region reads them as
    // (0, 0.25).
    ExpectNear((*uvs)[0], Vector2(0, 0.25f), "turned uv 0");
    ExpectNear((*uvs)[1], Vector2(0, 0.75f), "turned uv 1");
    ExpectNear((*uvs)[3], Vector2(1, 0.75f), "turned uv 3");

    ArrayRef<int32_t> indices = Array<int32_t>::New(7);
    zorpGeometryBuilder::WriteClippedQuadTriangles(indices, 1, 4, turned);
    // The corners go 0, 3, 1 and then 2, 3, 0, on a base of 4. For the first triangle the edges
    // (1, 1, 0) and (1, 0, 0) have a cross product along -z, the side that the sprite normals used
    // above face.
    const int32_t expected[6] = {4, 7, 5, 6, 7, 4};
    for (int32_t j = 0; j < 6; ++j)
        EXPECT_EQ((*indices)[1 + j], expected[j]) << j;
}

TEST(GeometryBuilderTest, QuadNormalsBlendAcrossTheRectangle)
{
    ArrayRef<Vector3> positions = ArrayOf<Vector3>({Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(2, 2, 0)});
    // One normal for each corner, in the quad's own order: bottom left, bottom right, top left,
    // top right.
    ArrayRef<Vector3> corners =
        ArrayOf<Vector3>({Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, 1, 1)});
    ArrayRef<Vector4> tangents =
        ArrayOf<sprite_kit::Vector4>({sprite_kit::Vector4(0, 0, 0, 1), sprite_kit::Vector4(0, 0, 0, 1),
                                      sprite_kit::Vector4(4, 0, 0, 1), sprite_kit::Vector4(4, 0, 0, 1)});
    ArrayRef<Vector3> normals = Array<Vector3>::New(2); // shorter than the positions
    ArrayRef<Vector4> outTangents = Array<sprite_kit::Vector4>::New(3);
    zorpGeometryBuilder::InterpolateQuadNormals(positions, corners, tangents, normals, outTangents,
                                                Vector3(0, 0, 0), Vector3(2, 2, 0));
    ExpectNear((*normals)[0], Vector3(1, 0, 0), "bottom-left corner");
    // At the centre each corner weighs a quarter, so x is (1 + 0 + 0 + 1) / 4 = 0.5. The blend is
    // not brought back to unit length.
    ExpectNear((*normals)[1], Vector3(0.5f, 0.5f, 0.5f), "centre");
    // The tangents differ only between bottom (0) and top (4), so halfway up gives 2. The third
    // tangent is written as well, although the normals array ends after two.
    EXPECT_NEAR((*outTangents)[1].x, 2.0f, kTol);
    EXPECT_NEAR((*outTangents)[2].x, 4.0f, kTol);

    // Entries without four normals leave the out arrays alone.
    ArrayRef<Vector3> kept = Array<Vector3>::New(3);
    // Null tangents are accepted together with the missing normals, so nothing may be read from
    // them in this case.
    zorpGeometryBuilder::InterpolateQuadNormals(positions, Array<Vector3>::New(0), nullptr, kept, nullptr,
                                                Vector3(0, 0, 0), Vector3(2, 2, 0));
    ExpectNear((*kept)[1], Vector3(0, 0, 0), "untouched");
}

TEST(GeometryBuilderTest, FillColorsPacksTheColourOnce)
{
    using OrvexEngine::Color;
    using OrvexEngine::Color32;
    struct Case
    {
        const char* name;
        Color color;
        bool premultiplied;
        Color32 expected;
    };
    // Channels are clamped to 0 to 1, multiplied by 255 and cut, not rounded: 0.5 gives 127.5 and
    // then 127. Premultiplying comes before that, so green 0.5 with alpha 0.5 is 0.25, or 63.
    const Case cases[] = {
        {"plain", Color(1, 0.5f, 0, 1), false, Color32(255, 127, 0, 255)},
        {"clamped", Color(2, -1, 0.999f, 0.25f), false, Color32(255, 0, 254, 63)},
        {"premultiplied", Color(1, 0.5f, 1, 0.5f), true, Color32(127, 63, 127, 127)},
    };
    for (const Case& c : cases)
    {
        ArrayRef<Color32> colors = Array<Color32>::New(4);
        zorpGeometryBuilder::FillColors(colors, 1, 2, c.premultiplied, c.color);
        for (int32_t i = 0; i < 4; ++i)
        {
            // Only elements 1 and 2 are in the filled range; the neighbours on both sides must
            // keep their zeros.
            const Color32 want = i == 1 || i == 2 ? c.expected : Color32(0, 0, 0, 0);
            const Color32 got = (*colors)[i];
            EXPECT_EQ(got.r, want.r) << c.name << " " << i;
            EXPECT_EQ(got.g, want.g) << c.name << " " << i;
            EXPECT_EQ(got.b, want.b) << c.name << " " << i;
            EXPECT_EQ(got.a, want.a) << c.name << " " << i;
        }
    }
    // The start of 5 lies beyond the empty array, yet it raises nothing until there is an element
    // to write.
    ArrayRef<Color32> empty = Array<Color32>::New(0);
    zorpGeometryBuilder::FillColors(empty, 5, 0, false, Color(1, 1, 1, 1)); // a count of 0 touches nothing
    EXPECT_EQ(RaisedException([&] { zorpGeometryBuilder::FillColors(empty, 0, 1, false, Color(1, 1, 1, 1)); })
                  .first,
              "System.IndexOutOfRangeException");
}

TEST(GeometryBuilderTest, TheBoxTablesListTwelveOutwardTrianglesWoundBothWays)
{
    // The tables are static and must be built before they are read, so each test that uses them
    // makes this call itself and does not depend on test order.
    zorpGeometryBuilder::EnsureTables();
    Array<Vector3>& corners = *zorpGeometryBuilder::boxCorners;
    // These three corners fit a numbering where 1 stands for high z, 2 for high x and 4 for high
    // y: corner 3 is 2 + 1, high in x and z.
    ExpectNear(corners[0], Vector3(-1, -1, -1), "corner 0");
    ExpectNear(corners[3], Vector3(1, -1, 1), "corner 3");
    ExpectNear(corners[6], Vector3(1, 1, -1), "corner 6");
    Array<int32_t>& a = *zorpGeometryBuilder::boxTrianglesA;
    Array<int32_t>& b = *zorpGeometryBuilder::boxTrianglesB;
    // Six faces of two triangles with three corners each make 36.
    ASSERT_EQ(a.Length(), 36);
    ASSERT_EQ(b.Length(), 36);
    int32_t uses[8] = {};
    for (int32_t t = 0; t < 36; t += 3)
    {
        EXPECT_TRUE(WoundOutwards(b, corners, t)) << "B triangle " << t / 3;
        EXPECT_FALSE(WoundOutwards(a, corners, t)) << "A triangle " << t / 3;
        for (int32_t j = 0; j < 3; ++j)
            ++uses[b[t + j]];
    }
    // A corner where a face's diagonal ends is used twice by that face, so three is the lower
    // bound and not the exact count.
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_GE(uses[i], 3) << "every corner is on three faces";
}

TEST(GeometryBuilderTest, BoxColliderWindingFollowsTheHandednessOfScaleAndMatrix)
{
    zorpGeometryBuilder::EnsureTables();
    struct Case
    {
        const char* name;
        Vector3 scale;
        Matrix4x4 matrix;
        bool usesA;
    };
    // An odd number of mirrored axes, counted over scale and matrix together, selects table A. A
    // flat axis makes the product zero, which is not negative, so the last case stays with B
    // although its matrix mirrors.
    const Case cases[] = {
        {"plain", Vector3(1, 1, 1), Matrix4x4::get_identity(), false},
        {"one negative diagonal entry", Vector3(1, 1, 1), Diagonal(1, -1, 1), true},
        {"one negative scale", Vector3(-1, 1, 1), Matrix4x4::get_identity(), true},
        {"two negative scales", Vector3(-1, -1, 1), Matrix4x4::get_identity(), false},
        {"flat scale", Vector3(1, 0, 1), Diagonal(-1, 1, 1), false},
    };
    for (const Case& c : cases)
    {
        ArrayRef<Vector3> vertices = Array<Vector3>::New(10);
        ArrayRef<int32_t> indices = Array<int32_t>::New(40);
        // The box's 8 vertices go in from 2 and its 36 indices from 4, which fills both arrays to
        // the end. The 100 is added to the index values and is separate from the place where the
        // vertices are stored.
        zorpGeometryBuilder::AppendBoxCollider(vertices, indices, 2, 4, 100, c.matrix, Vector3(0, 0, 0),
                                               Vector3(1, 1, 1), c.scale);
        Array<int32_t>& expected =
            c.usesA ? *zorpGeometryBuilder::boxTrianglesA : *zorpGeometryBuilder::boxTrianglesB;
        // An assertion stops at the first wrong index, where an expectation could report all 36
        // for a single wrong table.
        for (int32_t j = 0; j < 36; ++j)
            ASSERT_EQ((*indices)[4 + j], 100 + expected[j]) << c.name << " index " << j;
        EXPECT_EQ((*indices)[3], 0) << c.name;
    }
}

TEST(GeometryBuilderTest, BoxColliderCornersGoThroughTheMatrix)
{
    Matrix4x4 matrix = Diagonal(1, 1, 1);
    matrix.e03 = 10; // translate by (10, 0, 0)
    ArrayRef<Vector3> vertices = Array<Vector3>::New(8);
    ArrayRef<int32_t> indices = Array<int32_t>::New(36);
    // The scale applies to centre and half size before the matrix: (1 - 0.5) * 2 + 10 = 11.
    // Scaling after the move would give 21 instead.
    zorpGeometryBuilder::AppendBoxCollider(vertices, indices, 0, 0, 0, matrix, Vector3(1, 2, 3),
                                           Vector3(0.5f, 0.5f, 0.5f), Vector3(2, 2, 2));
    ExpectNear((*vertices)[0], Vector3(11, 3, 5), "low corner: (centre - half) x scale, moved");
    ExpectNear((*vertices)[7], Vector3(13, 5, 7), "high corner");
    EXPECT_EQ(RaisedException(
                  [&]
                  {
                      // Starting at vertex 1, eight corners need nine slots and the array has
                      // eight.
                      zorpGeometryBuilder::AppendBoxCollider(vertices, indices, 1, 0, 0, matrix,
                                                             Vector3(0, 0, 0), Vector3(1, 1, 1),
                                                             Vector3(1, 1, 1));
                  })
                  .first,
              "System.IndexOutOfRangeException");
}

TEST(GeometryBuilderTest, MeshColliderTakesTheBackTrianglesWhenScaleOrMatrixMirrors)
{
    Ref<zorpSpriteEntry> entry = QuadEntry();
    // Three vertices with one triangle wound each way. The two lists differ in their second index,
    // 1 or 2, and that alone shows which one was taken.
    entry->colliderVertices = ArrayOf<Vector3>({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)});
    entry->colliderTrianglesFront = ArrayOf<int32_t>({0, 1, 2});
    entry->colliderTrianglesBack = ArrayOf<int32_t>({0, 2, 1});
    struct Case
    {
        const char* name;
        Vector3 scale;
        Matrix4x4 matrix;
        int32_t second;
    };
    // Scale and matrix are judged together, so when both mirror they cancel out and the front
    // triangles are used again.
    const Case cases[] = {
        {"plain", Vector3(1, 1, 1), Matrix4x4::get_identity(), 1},
        {"mirroring matrix", Vector3(1, 1, 1), Diagonal(-1, 1, 1), 2},
        {"mirroring scale", Vector3(1, -1, 1), Matrix4x4::get_identity(), 2},
        {"both mirror", Vector3(1, -1, 1), Diagonal(-1, 1, 1), 1},
    };
    for (const Case& c : cases)
    {
        ArrayRef<Vector3> vertices = Array<Vector3>::New(4);
        ArrayRef<int32_t> indices = Array<int32_t>::New(3);
        zorpGeometryBuilder::AppendMeshCollider(vertices, indices, 1, 0, 5, entry, c.matrix, c.scale);
        EXPECT_EQ((*indices)[1], 5 + c.second) << c.name;
        // Element 3 is collider vertex 2, at (0, 1, 0), because writing starts at 1. It has to be
        // scaled first and then put through the matrix.
        ExpectNear((*vertices)[3], c.matrix.MultiplyPoint3x4(Vector3(0, c.scale.y, 0)), c.name);
    }
}

TEST(GeometryBuilderTest, AnchorOffsetsCountPixelsFromTheImagesTop)
{
    struct Case
    {
        int32_t anchor;
        Vector2 expected;
    };
    // Anchors count three to a row: the remainder by 3 picks x from 0, 12, 25 and the row picks y
    // from 31, 15, 0. Halves are cut, so 25 gives 12 and 31 gives 15. Values outside 0 to 8 give
    // (0, 0), the same as anchor 6.
    const Case cases[] = {{0, Vector2(0, 31)},  {1, Vector2(12, 31)}, {2, Vector2(25, 31)},
                          {4, Vector2(12, 15)}, {6, Vector2(0, 0)},   {8, Vector2(25, 0)},
                          {9, Vector2(0, 0)},   {-1, Vector2(0, 0)}};
    for (const Case& c : cases)
        ExpectNear(zorpGeometryBuilder::AnchorOffset(static_cast<AnchorPoint>(c.anchor), 25, 31), c.expected,
                   "anchor " + std::to_string(c.anchor));
}
} // namespace
