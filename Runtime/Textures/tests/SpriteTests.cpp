// Sprites: pivot and UV generation for the packing rotations, the UV and
// padding queries, bounds, copy on write of the shared render data, outlines
// from meshes (damaged index lists included) and from texture alpha, and the
// serialized form.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Runtime/Textures/Sprite/Sprite.h"
#include "Runtime/Textures/Sprite/SpriteOutline.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Fixture that owns the sprites of a test. MakeSprite registers each one in m_Sprites and TearDown
// destroys them before the base fixture is torn down, so no sprite outlives that cleanup while
// m_RD.texture still points at a texture. Tests write the sprite's fields directly and then call
// the query or generator under test.
class SpriteTest : public TextureTest
{
protected:
    void TearDown() override
    {
        for (Sprite* sprite : m_Sprites)
            DestroyObjectImmediate(sprite, 0);
        TextureTest::TearDown();
    }

    Sprite& MakeSprite()
    {
        Object* object = ProduceObject(Sprite::kClassID, 0, kMemBaseObject, kCreationModeRegister);
        EXPECT_NE(nullptr, object);
        // The sprite is stored before Reset runs, so TearDown owns it from the start. The vector
        // holds pointers, and a reference returned earlier stays good when later calls make the
        // vector grow.
        m_Sprites.push_back(static_cast<Sprite*>(object));
        m_Sprites.back()->Reset();
        return *m_Sprites.back();
    }

    // A readable RGBA32 texture, transparent but for a solid rectangle.
    Texture2D& MakeTexture(int width, int height, int solidX = 0, int solidY = 0, int solidWidth = 0,
                           int solidHeight = 0)
    {
        Texture2D& texture = Make(width, height, kTexFormatRGBA32, 0, 1);
        // All pixels begin with alpha 0. With the default rectangle size of zero the loops below
        // do not run, and the texture stays wholly transparent.
        std::vector<ColorRGBA32> pixels(static_cast<size_t>(width) * height, ColorRGBA32(0, 0, 0, 0));
        // The rectangle is not clipped, so callers must keep it inside the texture.
        // MakeTexture(64, 64, 16, 16, 32, 32) makes the columns and rows 16 to 47 solid.
        for (int y = solidY; y < solidY + solidHeight; ++y)
            for (int x = solidX; x < solidX + solidWidth; ++x)
                pixels[static_cast<size_t>(y) * width + x] = ColorRGBA32(255, 255, 255, 255);
        texture.SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
        return texture;
    }

private:
    std::vector<Sprite*> m_Sprites;
};

TEST_F(SpriteTest, PivotFollowsTheOffset)
{
    Sprite& sprite = MakeSprite();
    sprite.m_RD.textureRect = Rectf(0, 0, 64, 64);
    EXPECT_EQ(Vector2f(0.5f, 0.5f), sprite.GetPivot());
    // The offset counts as a share of the texture rectangle: 16 of 64 pixels is 0.25, which moves
    // the pivot's x from 0.5 to 0.75 and leaves y at the centre.
    sprite.m_Offset = Vector2f(16, 0);
    EXPECT_EQ(Vector2f(0.75f, 0.5f), sprite.GetPivot());
}

TEST_F(SpriteTest, UVsForEachPackingRotation)
{
    Texture2D& texture = MakeTexture(256, 256);
    const Rectf rect(0, 0, 100, 100);
    const Rectf textureRect(0, 0, 100, 100);
    // Scale and offset alternate, x first. The vertex at (1, 0) lands on pixel 1 * 100 + 50 = 150
    // in x and 0 * 100 + 50 = 50 in y. Rotation 0 divides these by the texture size 256, rotations
    // 1 to 3 mirror one or both axes as 100 - value, and rotation 4 swaps them.
    const Vector4f uvTransform(100, 50, 100, 50);
    const Vector2f pivot(0.5f, 0.5f);
    // mx = my = 0 + 100 + 50 - 50 = 100, fx = fy = 0.
    const struct
    {
        int rotation;
        float u;
        float v;
    } cases[] = {
        {0, 150.0f / 256, 50.0f / 256},
        {1, 100.0f / 256 - 150.0f / 256, 50.0f / 256},
        {2, 150.0f / 256, 100.0f / 256 - 50.0f / 256},
        {3, 100.0f / 256 - 150.0f / 256, 100.0f / 256 - 50.0f / 256},
        {4, 50.0f / 256, 150.0f / 256},
        {5, 7.0f, 9.0f},
    };
    for (const auto& c : cases)
    {
        // GenerateSpriteUVs writes the uv in place, so each rotation starts from a fresh vertex.
        dynamic_array<SpriteVertex> vertices(kMemTempAlloc);
        SpriteVertex vertex;
        vertex.pos = Vector3f(1, 0, 0);
        // The table's results for rotations 0 to 4 are all below 1, so (7, 9) can be told from
        // them. Rotation 5 expects it back, which shows that a rotation without a rule leaves the
        // uv as it was.
        vertex.uv = Vector2f(7, 9);
        vertices.push_back(vertex);
        GenerateSpriteUVs(vertices, texture, pivot, rect, uvTransform, textureRect, Vector2f(0, 0),
                          c.rotation);
        EXPECT_FLOAT_EQ(c.u, vertices[0].uv.x) << "rotation " << c.rotation;
        EXPECT_FLOAT_EQ(c.v, vertices[0].uv.y) << "rotation " << c.rotation;
    }
}

TEST_F(SpriteTest, OuterAndInnerUVAndPadding)
{
    Sprite& sprite = MakeSprite();
    sprite.m_RD.textureRect = Rectf(0, 0, 128, 64);
    // Before a texture is assigned there is no size to divide by, and both queries answer with the
    // full 0 to 1 range even though the texture rectangle is already set.
    EXPECT_EQ(Vector4f(0, 0, 1, 1), sprite.GetOuterUV());
    EXPECT_EQ(Vector4f(0, 0, 1, 1), sprite.GetInnerUV());
    Texture2D& texture = MakeTexture(256, 256);
    sprite.m_RD.texture = &texture;
    // 128 / 256 is 0.5 and 64 / 256 is 0.25.
    EXPECT_EQ(Vector4f(0, 0, 0.5f, 0.25f), sprite.GetOuterUV());

    sprite.m_Rect = Rectf(0, 0, 100, 100);
    sprite.m_RD.textureRectOffset = Vector2f(10, 5);
    sprite.m_RD.textureRect = Rectf(20, 40, 80, 90);
    // The order is left, bottom, right, top. Left and bottom are the offset itself, and the far
    // sides are what remains of the rectangle: 100 - 10 - 80 = 10 and 100 - 5 - 90 = 5.
    EXPECT_EQ(Vector4f(10, 5, 10, 5), sprite.GetPadding());
    sprite.m_Border = Vector4f(12, 6, 14, 8);
    // A border is measured from the edge of m_Rect, but the texture holds only the part inside the
    // padding, so the padding is taken off the border first. On the left 12 - 10 leaves an inset
    // of 2 and u is 22 / 256. On the right 14 - 10 leaves 4 and u is 96 / 256.
    const Vector4f inner = sprite.GetInnerUV();
    EXPECT_FLOAT_EQ((20 + 12 - 10) / 256.0f, inner.x);
    EXPECT_FLOAT_EQ((40 + 6 - 5) / 256.0f, inner.y);
    EXPECT_FLOAT_EQ((20 + 80 - (14 - 10)) / 256.0f, inner.z);
    EXPECT_FLOAT_EQ((40 + 90 - (8 - 5)) / 256.0f, inner.w);
    // The smallest size is the sum of opposite borders: 12 + 14 = 26 and 6 + 8 = 14.
    EXPECT_EQ(Vector2f(26, 14), sprite.GetMinSize());
}

TEST_F(SpriteTest, TextureRectIsValidOnlyWhenRectanglePacked)
{
    Sprite& sprite = MakeSprite();
    // With bit 0 clear the rectangle is valid. With bit 0 set, bit 1 decides: 3 is valid and 1 is
    // not. The last value is 17, which has bit 0 but not bit 1, so the higher bits do not make it
    // valid.
    const struct
    {
        uint32_t settings;
        bool valid;
    } cases[] = {{0, true}, {1, false}, {3, true}, {1 | (4 << 2), false}};
    for (const auto& c : cases)
    {
        sprite.m_RD.settingsRaw = c.settings;
        EXPECT_EQ(c.valid, sprite.IsTextureRectValid()) << c.settings;
    }
    EXPECT_STREQ("Sprite is not rectangle-packed. TextureRect is invalid.", kSpriteNotRectanglePackedMessage);
}

TEST_F(SpriteTest, BoundsInUnitsAroundThePivot)
{
    Sprite& sprite = MakeSprite();
    sprite.m_Rect = Rectf(0, 0, 200, 100);
    sprite.m_Offset = Vector2f(50, 0);
    // The 200 x 100 pixel rectangle is 2 x 1 units. The offset of 50 pixels moves the pivot right
    // by 0.5, so x runs from -1 - 0.5 = -1.5 to 1 - 0.5 = 0.5. The argument then shifts the whole
    // box by one unit.
    const AABB bounds = sprite.GetBounds(Vector2f(1, 0));
    EXPECT_FLOAT_EQ(-1.5f + 1, bounds.GetMin().x);
    EXPECT_FLOAT_EQ(0.5f + 1, bounds.GetMax().x);
    EXPECT_FLOAT_EQ(-0.5f, bounds.GetMin().y);
    EXPECT_FLOAT_EQ(0.5f, bounds.GetMax().y);
    // A flat sprite still gets a depth, so its box is never empty along z.
    EXPECT_FLOAT_EQ(0.1f, bounds.GetExtent().z);
    // The result is not just the request: the bits of 0x0D are set even when nothing is asked for,
    // and a request for everything loses bits 4 to 6.
    EXPECT_EQ(0x0Du, GetSpriteVertexChannels(0));
    EXPECT_EQ(0x8Fu, GetSpriteVertexChannels(0xFF));
}

TEST_F(SpriteTest, RebuildCopiesSharedDataOthersStillRead)
{
    Texture2D& texture = MakeTexture(64, 64);
    Sprite& sprite = MakeSprite();
    sprite.m_RD.texture = &texture;
    sprite.m_RD.textureRect = Rectf(0, 0, 64, 64);
    SpriteVertex vertex;
    vertex.pos = Vector3f(0.5f, 0.5f, 0);
    sprite.m_RD.sharedData->vertices.push_back(vertex);
    // With a texture present, awaking fills in the uv at once and clears the mark. The position
    // 0.5 becomes half a pixel of 64.
    sprite.AwakeAfterLoad(4);
    EXPECT_FALSE(sprite.m_RD.rebuildMark);
    EXPECT_FLOAT_EQ(0.5f / 64.0f, sprite.m_RD.sharedData->vertices[0].uv.x);

    // This takes a second reference to the shared data, standing in for a reader that is still
    // using it. From here a rebuild may not write into these vertices.
    SharedSpriteRenderData* reader = sprite.m_RD.AcquireReadOnlyData();
    sprite.m_RD.uvTransform = Vector4f(2, 0, 2, 0);
    // Marking only sets the flag. The uv stays old until RebuildUVs runs, which this test calls
    // itself.
    MarkAllSpritesForRebuild();
    EXPECT_TRUE(sprite.m_RD.rebuildMark);
    sprite.m_RD.RebuildUVs(false, sprite.GetPivot(), sprite.m_Rect);
    // The sprite has moved to a copy of its own. The doubled scale gives 0.5 * 2 = 1 pixel there,
    // while the reader's vertex keeps the half pixel it had.
    EXPECT_NE(reader, sprite.m_RD.sharedData);
    EXPECT_FLOAT_EQ(1.0f / 64.0f, sprite.m_RD.sharedData->vertices[0].uv.x);
    EXPECT_FLOAT_EQ(0.5f / 64.0f, reader->vertices[0].uv.x);
    EXPECT_EQ(1, sprite.m_RD.sharedData->GetRefCount());
    // The reference taken by AcquireReadOnlyData is given back only after the reader's vertices
    // have been checked, since releasing it may free them.
    reader->Release(kMemSprites);
}

TEST_F(SpriteTest, WithoutTextureTheUVsWaitForIt)
{
    Sprite& sprite = MakeSprite();
    // No texture is assigned, so there is no size to compute a uv from. The values (3, 4) show
    // whether awaking writes one anyway.
    sprite.m_RD.sharedData->vertices.push_back(SpriteVertex{Vector3f(1, 1, 0), Vector2f(3, 4)});
    sprite.AwakeAfterLoad(4);
    // The mark stays set, so the uv can still be built once a texture is there.
    EXPECT_TRUE(sprite.m_RD.rebuildMark);
    EXPECT_EQ(Vector2f(3, 4), sprite.m_RD.sharedData->vertices[0].uv);
}

// The four corners in order around a unit square. Neighbours in the list, the last and first
// included, share a side, so the triangles 0 1 2 and 0 2 3 have only the diagonal 0 2 in common.
dynamic_array<SpriteVertex> Square()
{
    dynamic_array<SpriteVertex> vertices(kMemTempAlloc);
    const Vector3f corners[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    for (const Vector3f& corner : corners)
        vertices.push_back(SpriteVertex{corner, Vector2f()});
    return vertices;
}

TEST_F(SpriteTest, PolygonSpriteOutlineComesFromTheMeshBoundary)
{
    Sprite& sprite = MakeSprite();
    // The polygon flag makes the outline come from the mesh. This sprite has no texture, so there
    // is no alpha that could supply it.
    sprite.m_IsPolygon = true;
    sprite.m_RD.sharedData->vertices = Square();
    // Both triangles use the edge 0 2, which makes it an inner edge. The four sides are used once
    // each and form the boundary.
    sprite.m_RD.sharedData->indices = dynamic_array<uint16_t>({0, 1, 2, 0, 2, 3}, kMemSprites);
    dynamic_array<dynamic_array<Vector2f>> paths(kMemTempAlloc);
    sprite.GenerateOutline(200, 1, paths, 0, 0.25f);
    ASSERT_EQ(1u, paths.size());
    ASSERT_EQ(4u, paths[0].size());
    // Each point follows the previous one along a boundary edge.
    for (size_t i = 0; i < 4; ++i)
    {
        // The index wraps, so the closing edge is checked as well. A side gives 1 here, while a
        // step across the diagonal would give 1 + 1 = 2.
        const Vector2f d = paths[0][(i + 1) % 4] - paths[0][i];
        EXPECT_FLOAT_EQ(1.0f, std::abs(d.x) + std::abs(d.y));
    }
}

TEST_F(SpriteTest, MeshOutlineSkipsTrianglesPointingPastTheVertices)
{
    const dynamic_array<SpriteVertex> vertices = Square();
    // The list holds the two good triangles and then 0 3 400 and 65535 1 2, which point past the
    // four vertices. They must be dropped whole: if their valid pair 0 3 or 1 2 were still
    // counted, that side would be used twice and vanish from the boundary.
    const dynamic_array<uint16_t> indices({0, 1, 2, 0, 2, 3, 0, 3, 400, 65535, 1, 2}, kMemTempAlloc);
    SpriteOutlinePath path(kMemTempAlloc);
    GetSpriteOutlineFromMesh(indices, vertices, path);
    EXPECT_EQ(4u, path.size());
}

TEST_F(SpriteTest, EdgeMapGrowsAndKeepsCounts)
{
    SpriteMeshEdgeMap map;
    // Each edge is added in both directions and must be counted as one edge used twice. A count
    // lost while the map grows would make that edge look like a boundary.
    for (uint16_t i = 0; i < 100; ++i)
    {
        map.AddEdge(i, static_cast<uint16_t>(i + 1));
        map.AddEdge(static_cast<uint16_t>(i + 1), i);
    }
    map.AddEdge(500, 501);
    // The loop leaves 100 edges, and the one added last makes 101.
    EXPECT_EQ(101u, map.GetEdgeCount());
    dynamic_array<SpriteMeshEdgeMap::Edge> edges(kMemTempAlloc);
    map.CollectBoundaryEdges(edges);
    // Only 500 to 501 was added once. It is returned in the direction in which it was added, which
    // the outline needs to walk the boundary in order.
    ASSERT_EQ(1u, edges.size());
    EXPECT_EQ(500, edges[0].first);
    EXPECT_EQ(501, edges[0].second);
}

TEST_F(SpriteTest, TextureOutlineIsTracedAroundTheSolidPixels)
{
    // The solid square covers pixels 16 to 47 on both axes, so its middle is the middle of the
    // texture.
    Texture2D& texture = MakeTexture(64, 64, 16, 16, 32, 32);
    Sprite& sprite = MakeSprite();
    sprite.m_RD.texture = &texture;
    sprite.m_Rect = Rectf(0, 0, 64, 64);
    dynamic_array<dynamic_array<Vector2f>> paths(kMemTempAlloc);
    sprite.GenerateOutline(0, 0, paths, 0, 0.0f);
    ASSERT_EQ(1u, paths.size());
    float minX = 1e9f;
    float maxX = -1e9f;
    for (const Vector2f& point : paths[0])
    {
        minX = std::min(minX, point.x);
        maxX = std::max(maxX, point.x);
    }
    // The square is centred on the pivot; the outline lies a pixel or two
    // outside it, in units of 100 pixels.
    EXPECT_NEAR(-0.17f, minX, 0.021f);
    // Half the square is 16 pixels, or 0.16 units. The tolerance accepts 0.149 to 0.191, which
    // leaves room for the outline's distance from the pixels.
    EXPECT_NEAR(0.17f, maxX, 0.021f);
}

TEST_F(SpriteTest, ExtrudeIsLimitedToThirtyTwoAndZeroMeansOne)
{
    // One solid pixel with more than 50 pixels of space on each side. Even an extrude of 50 would
    // not reach the texture's edge, so equal bounds for 32 and 50 come from the limit and not from
    // clipping.
    Texture2D& texture = MakeTexture(128, 128, 64, 64, 1, 1);
    // Only the bounds are returned: they widen with the extrude, so comparing them compares the
    // extrude that was really used.
    const auto traced = [&](uint32_t extrude)
    {
        SpriteOutlinePaths paths(kMemTempAlloc);
        Rectf bounds;
        GenerateSpriteOutline(&texture, Rectf(0, 0, 128, 128), Vector2f(0, 0), 0, 0, extrude, 1, false, 1.0f,
                              0.0f, &paths, nullptr, nullptr, &bounds, nullptr);
        return bounds;
    };
    EXPECT_EQ(traced(32), traced(50));
    // Without this check the other two would also pass if the bounds ignored the extrude.
    EXPECT_NE(traced(31), traced(32));
    EXPECT_EQ(traced(1), traced(0));
}

TEST(SpritePixelRect, CoversWholePixelsAndRefusesRectsOutsideTheTexture)
{
    struct Case
    {
        Rectf rect;
        bool inside;
        int x0, y0, width, height;
    };
    // A 32 x 16 texture.
    const Case cases[] = {
        {Rectf(0, 0, 32, 16), true, 0, 0, 32, 16},
        {Rectf(1.5f, 2.25f, 3.0f, 4.5f), true, 1, 2, 4, 5},    // floor of the start, ceiling of the end
        {Rectf(30.5f, 15.5f, 2.0f, 1.0f), true, 30, 15, 2, 1}, // up to a pixel past the end is cut back
        {Rectf(31, 0, 3, 16), false, 0, 0, 0, 0},              // two pixels past the end
        {Rectf(-0.5f, 0, 8, 8), false, 0, 0, 0, 0},
        {Rectf(0, -1, 8, 8), false, 0, 0, 0, 0},
        {Rectf(4, 4, 0, 0), false, 0, 0, 0, 0}, // covers no pixel
    };
    for (const Case& c : cases)
    {
        // No case expects -7, so an output that an accepted rectangle leaves unset is noticed.
        int x0 = -7, y0 = -7, width = -7, height = -7;
        // The second case runs from 1.5 to 4.5 in x, which gives pixels 1 to 5 and width 4. The
        // third ends at 32.5, rounds up to 33 and is cut back to 32, which leaves width 2.
        const bool inside = GetPixelRectFromRect(c.rect, 32, 16, x0, y0, width, height);
        EXPECT_EQ(c.inside, inside) << c.rect.x << " " << c.rect.y << " " << c.rect.width << " "
                                    << c.rect.height;
        // A refused rectangle promises nothing about the outputs, so the zeros in those rows are
        // not compared.
        if (c.inside)
        {
            EXPECT_EQ(c.x0, x0);
            EXPECT_EQ(c.y0, y0);
            EXPECT_EQ(c.width, width);
            EXPECT_EQ(c.height, height);
        }
    }
}

TEST_F(SpriteTest, OutlineOfUnusableSourcesGivesNothing)
{
    // The texture is solid throughout, so an empty result below cannot be put down to transparent
    // pixels.
    Texture2D& texture = MakeTexture(32, 32, 0, 0, 32, 32);
    SpriteOutlinePaths paths(kMemTempAlloc);
    {
        LogCapture log; // outside the texture: no message
        GenerateSpriteOutline(&texture, Rectf(-1, 0, 8, 8), Vector2f(0, 0), 0, 0, 1, 1, false, 1.0f, 0.0f,
                              &paths, nullptr, nullptr, nullptr, nullptr);
        // The rectangle ends at 40 in a texture 32 wide. The previous call starts one pixel before
        // the texture, and the next has no texture at all.
        GenerateSpriteOutline(&texture, Rectf(0, 0, 40, 8), Vector2f(0, 0), 0, 0, 1, 1, false, 1.0f, 0.0f,
                              &paths, nullptr, nullptr, nullptr, nullptr);
        GenerateSpriteOutline(nullptr, Rectf(0, 0, 8, 8), Vector2f(0, 0), 0, 0, 1, 1, false, 1.0f, 0.0f,
                              &paths, nullptr, nullptr, nullptr, nullptr);
    }
    EXPECT_TRUE(paths.empty());

    // A texture made without a size has no pixel data, which is a different refusal from a
    // rectangle that lies outside.
    Texture2D& empty = Make();
    LogCapture log;
    GenerateSpriteOutline(&empty, Rectf(0, 0, 0, 0), Vector2f(0, 0), 0, 0, 1, 1, false, 1.0f, 0.0f, &paths,
                          nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(paths.empty());
}

TEST_F(SpriteTest, OutlineTriangulatesIntoSpriteVertices)
{
    Texture2D& texture = MakeTexture(32, 32, 8, 8, 16, 16);
    SpriteOutlinePaths paths(kMemTempAlloc);
    dynamic_array<SpriteVertex> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    Vector4f uvTransform;
    // At 16 pixels a unit the 32 pixel rectangle is 2 units wide around its centre, so positions
    // lie within -1 to 1. The uv transform maps them back to pixels: 1 * 16 + 16 = 32, the far
    // edge.
    GenerateSpriteOutline(&texture, Rectf(0, 0, 32, 32), Vector2f(0, 0), 0, 0, 1, 1, false, 16.0f, 0.0f,
                          &paths, &vertices, &indices, nullptr, &uvTransform);
    EXPECT_EQ(Vector4f(16, 16, 16, 16), uvTransform);
    // An empty list would pass the check for whole triangles below, so it is ruled out first.
    ASSERT_FALSE(indices.empty());
    EXPECT_EQ(0u, indices.size() % 3);
    for (const SpriteVertex& vertex : vertices)
    {
        EXPECT_LE(std::abs(vertex.pos.x), 1.0f);
        EXPECT_LE(std::abs(vertex.pos.y), 1.0f);
    }
}

TEST_F(SpriteTest, TransferKeepsTheDescriptionAndPositions)
{
    Sprite& sprite = MakeSprite();
    sprite.m_Rect = Rectf(1, 2, 30, 40);
    sprite.m_Offset = Vector2f(3, 4);
    sprite.m_Border = Vector4f(1, 2, 3, 4);
    sprite.m_PixelsToUnits = 32;
    sprite.m_Extrude = 2;
    sprite.m_RD.sharedData->vertices = Square();
    // A uv other than zero is needed here. Otherwise the zero expected after loading would not
    // show that the uv was left out of the stream.
    sprite.m_RD.sharedData->vertices[2].uv = Vector2f(9, 9);
    sprite.m_RD.sharedData->indices = dynamic_array<uint16_t>({0, 1, 2}, kMemSprites);
    sprite.m_RD.settingsRaw = 0x43;

    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(0);
    write.GetCachedWriter().InitWrite(memory);
    sprite.TransferWrite(write);
    // The write is completed before the length is taken, because that length tells the reader
    // where the data ends.
    write.GetCachedWriter().CompleteWriting();
    const size_t length = static_cast<size_t>(memory.GetFileLength());

    // A second sprite, fresh from Reset, receives the data, so the values compared below must have
    // come through the stream.
    Sprite& loaded = MakeSprite();
    MemoryCacherReadBlocks reader(memory.GetCacheBlocks(), static_cast<int32_t>(length), 256);
    StreamRead read(0, loaded.GetMemoryLabel());
    read.GetCachedReader().InitRead(reader, 0, length);
    loaded.TransferRead(read);
    read.GetCachedReader().EndRead();

    EXPECT_EQ(sprite.m_Rect, loaded.m_Rect);
    EXPECT_EQ(sprite.m_Offset, loaded.m_Offset);
    EXPECT_EQ(sprite.m_Border, loaded.m_Border);
    EXPECT_EQ(32.0f, loaded.m_PixelsToUnits);
    EXPECT_EQ(2u, loaded.m_Extrude);
    EXPECT_EQ(0x43u, loaded.m_RD.settingsRaw);
    ASSERT_EQ(4u, loaded.m_RD.sharedData->vertices.size());
    EXPECT_EQ(Vector3f(1, 1, 0), loaded.m_RD.sharedData->vertices[2].pos);
    EXPECT_EQ(Vector2f(0, 0), loaded.m_RD.sharedData->vertices[2].uv); // the uv is not stored
    EXPECT_EQ(3u, loaded.m_RD.sharedData->indices.size());
}
TEST_F(SpriteTest, TextureReloadMarksSpritesForRebuild)
{
    Texture2D& texture = MakeTexture(64, 64);
    Sprite& sprite = MakeSprite();
    sprite.m_RD.texture = &texture;
    sprite.m_RD.textureRect = Rectf(0, 0, 64, 64);
    sprite.AwakeAfterLoad(4);
    // The mark has to be clear at this point, or the check after the reload would prove nothing.
    ASSERT_FALSE(sprite.m_RD.rebuildMark);
    Texture::ReloadAll(false, false, false);
    EXPECT_TRUE(sprite.m_RD.rebuildMark);
}
// Vertex arrays of files whose "SpriteVertex" (version 1) stored the uv.
struct OldSpriteVertex
{
    Vector3f pos;
    Vector2f uv;
    // The same type name as the current vertex lets the reader treat this layout as an older
    // version of it and not as an unrelated type.
    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(pos, "pos", 0x200000);
        transfer.Transfer(uv, "uv");
    }
};

// One container for both vertex types, with the same type name and field name, so data written
// with the old vertex can be read into the current one.
template <class Vertex> struct StoredVertices
{
    dynamic_array<Vertex> vertices{kMemTempAlloc};
    static const char* GetTypeString() { return "StoredVertices"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertices, "vertices");
    }
};

TEST_F(SpriteTest, VersionOneVerticesKeepTheirStoredUV)
{
    StoredVertices<OldSpriteVertex> old;
    old.vertices.push_back(OldSpriteVertex{Vector3f(1, 2, 3), Vector2f(0.25f, 0.75f)});
    // The tree describes the old layout. The converting read walks it to find out which fields the
    // stored bytes hold and in what order.
    TypeTree tree;
    {
        TypeTreeBuild builder(tree, 0);
        builder.Transfer(old, "Base");
    }
    MemoryStream stream;
    stream.Write(old);
    const uint64_t size = stream.writer.GetFileLength();

    StoredVertices<SpriteVertex> loaded;
    MemoryCacherReadBlocks blocks(stream.writer.GetCacheBlocks(), static_cast<int32_t>(size), 256);
    ConvertingRead transfer(tree.Root(), 0, size, 0, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(blocks, 0, size);
    // The name matches the one the tree was built with. The stored version 1 makes the reader take
    // over the uv, which the current form does not store.
    transfer.Transfer(loaded, "Base");
    transfer.GetCachedReader().EndRead();
    ASSERT_EQ(1u, loaded.vertices.size());
    EXPECT_EQ(Vector3f(1, 2, 3), loaded.vertices[0].pos);
    EXPECT_EQ(Vector2f(0.25f, 0.75f), loaded.vertices[0].uv);
}
} // namespace
