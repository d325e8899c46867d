/*
 * Tests the meshes an image builds for each of its types, the sizes it reports to layout, the
 * repair of loaded values, and the hit test against its sprite's alpha. Most tests build an image
 * on its own canvas, give it a sprite cut from a small texture, and compare quads measured from
 * the rect's lower left corner. Meshes go through one shared vertex helper, so a result has to be
 * read before the next build and cleared afterwards. The fixture records the textures and sprites
 * it makes and destroys them in TearDown.
 */
#include "managed/UI/Graphics/Image.h"

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/LogCapture.h"
#include "managed/UI/tests/ManagedUITestSupport.h"

#include <array>
#include <cmath>
#include <string>

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using Object = OrvexEngine::Object;
using Texture = OrvexEngine::Texture;
using Texture2D = OrvexEngine::Texture2D;
using Sprite = OrvexEngine::Sprite;
using Mesh = OrvexEngine::Mesh;
using Image = OrvexEngine::Image;
using zembla::Ref;

// The lower-left and upper-right corners of a quad and of its UVs.
struct Quad
{
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

// Fixture that builds images, textures and sprites and turns a finished mesh into quads that can
// be compared.
class ImageTest : public ui_test::ManagedUITest
{
protected:
    void TearDown() override
    {
        // Sprites go before the textures they were cut from.
        for (const Ref<Sprite>& sprite : m_Sprites)
            ui_test::DestroyTestSprite(sprite.Get());
        m_Sprites.clear();
        for (const Ref<Texture2D>& texture : m_Textures)
            Object::DestroyImmediate(texture.Get());
        m_Textures.clear();
        ManagedUITest::TearDown();
        if (Object::op_Implicit(Graphic::s_SharedWorkMesh.Get()))
            Object::DestroyImmediate(Graphic::s_SharedWorkMesh.Get());
        // The destroyed mesh would stay referenced by this static field, so it is reset for the
        // next test.
        Graphic::s_SharedWorkMesh = Ref<Mesh>();
    }
    // Makes a new canvas on each call, so a loop can create one image after another without them
    // sharing a parent.
    Image* NewImage(float width, float height)
    {
        GameObject* object = NewRect("Image", NewCanvas("Canvas"), 0, 0, width, height)->get_gameObject();
        object->AddComponent<CanvasRenderer>();
        return AddScript<Image>(object);
    }
    // Every texel the colour, or texel x of a one-row texture alpha[x].
    Ref<Texture2D> NewTexture(int32_t width, int32_t height, std::initializer_list<float> alpha = {})
    {
        Ref<Texture2D> texture = zembla::New<Texture2D>(width, height);
        // Recorded here so that TearDown destroys it; callers need not keep the reference.
        m_Textures.push_back(texture);
        int32_t x = 0;
        // Writes only row 0 and varies only the alpha, so a list makes sense for textures one
        // texel high. With an empty list no texel is set.
        for (float a : alpha)
            texture->SetPixel(x++, 0, Color(1.0f, 1.0f, 1.0f, a));
        texture->Apply();
        return texture;
    }
    // The readable flag is changed on the engine's own texture, which is reached through the
    // managed object's cached pointer.
    static ::Texture2D* Native(const Ref<Texture2D>& texture)
    {
        return static_cast<::Texture2D*>(ScriptingObjectGetCachedPtr(FromManagedObject(texture.Get())));
    }
    // In the border, x and z are the horizontal widths and y and w the vertical ones, all in
    // pixels. The sprite is recorded for TearDown.
    Ref<Sprite> NewSprite(const Ref<Texture2D>& texture, Rect rect, Vector4 border = Vector4(0, 0, 0, 0),
                          float pixelsPerUnit = 100.0f)
    {
        m_Sprites.push_back(ui_test::NewTestSprite(texture.Get(), rect, border, pixelsPerUnit));
        return m_Sprites.back();
    }
    // Returns the shared helper, not a copy: the next build overwrites it, and the caller clears
    // it when done.
    static Ref<VertexHelper> Build(Image* image)
    {
        Ref<VertexHelper> vh = Graphic::get_sharedVertexHelper();
        vh->Clear();
        image->OnPopulateMesh(vh);
        return vh;
    }
    // The quads of a mesh built from rect quads, relative to the rect's lower left.
    static std::vector<Quad> Quads(Image* image)
    {
        Ref<VertexHelper> vh = Build(image);
        const Rect r = image->GetPixelSnappedRect();
        std::vector<Quad> quads;
        // Takes the vertices in fours; an incomplete group at the end would be ignored.
        for (int32_t i = 0; i + 3 < vh->get_vertexCount(); i += 4)
        {
            UIVertex low{}, high{};
            // Vertices 0 and 2 of a quad are opposite corners. Two corners describe it fully only
            // while its sides are parallel to the axes; fills that cut at an angle need Corners
            // instead.
            vh->ReadVertex(low, i);
            vh->ReadVertex(high, i + 2);
            // Positions count from the pivot, so the rect's lower left is subtracted: with a
            // 100-wide rect and a centred pivot, x -50 becomes 0.
            quads.push_back(Quad{low.position.x - r.x, low.position.y - r.y, high.position.x - r.x,
                                 high.position.y - r.y, low.uv0.x, low.uv0.y, high.uv0.x, high.uv0.y});
        }
        vh->Clear();
        return quads;
    }

    std::vector<Ref<Texture2D>> m_Textures;
    std::vector<Ref<Sprite>> m_Sprites;
};

void ExpectQuads(const std::vector<Quad>& expected, const std::vector<Quad>& actual, const char* what)
{
    // Stops before the loop when the counts differ, since the loop indexes both lists by the
    // expected size. It leaves this helper only; the calling test goes on.
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const Quad& e = expected[i];
        const Quad& a = actual[i];
        const float want[8] = {e.x0, e.y0, e.x1, e.y1, e.u0, e.v0, e.u1, e.v1};
        const float got[8] = {a.x0, a.y0, a.x1, a.y1, a.u0, a.v0, a.u1, a.v1};
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR(want[k], got[k], 1e-4f) << what << ": quad " << i << ", value " << k;
    }
}

TEST_F(ImageTest, MeshesByTypeSpriteAndRect)
{
    enum class SpriteKind
    {
        None,
        // Its UVs end at 32 / 64 = 0.5 and 16 / 64 = 0.25. Keeping the 2:1 shape in a 100 x 100
        // rect gives a height of 50, which lies at 25..75 about the centred pivot.
        Plain,       // 32 x 16 at the lower left of a 64 x 64 texture
        // In a rect 10 wide the side borders need 8 + 8 = 16, so they shrink by 10 / 16 to 5 each
        // and the middle column has no width, yet its quads are still there. A height of 40 has
        // room for 4 + 4, so those borders stay.
        Bordered,    // 16 x 16, borders 8, 4, 8, 4
        // The UVs end at 100 / 128 = 0.78125. The last tile has only 50 units left, so it is cut
        // at 50 / 128 = 0.390625 instead of being squeezed.
        Whole100,    // 100 x 100 of a 128 x 128 texture, no border
        // Borders of 10 on a single texel put the inner UVs at 10 and 1 - 10 = -9. The centre tile
        // would be 1 - 20 units wide, less than nothing, so one tile fills the 80 units between
        // the borders.
        TinyBorders, // 1 x 1 with borders of 10
    };
    struct Case
    {
        const char* what;
        SpriteKind sprite;
        // A plain integer and not the enumeration, so that a value no type has, such as 7, can be
        // stored.
        int32_t type;
        float width, height;
        bool drawCenter;
        // Compared in the order in which the image adds them. Sliced images go column by column
        // from the left, each from bottom to top; without the centre the fifth of the nine is left
        // out.
        std::vector<Quad> quads;
    };
    const Case cases[] = {
        {"no sprite: the white quad",
         SpriteKind::None,
         Image::Sliced,
         100,
         50,
         true,
         {{0, 0, 100, 50, 0, 0, 1, 1}}},
        {"sliced without border: simple, no aspect",
         SpriteKind::Plain,
         Image::Sliced,
         100,
         50,
         true,
         {{0, 0, 100, 50, 0, 0, 0.5f, 0.25f}}},
        {"a stored type out of range: simple",
         SpriteKind::Plain,
         7,
         100,
         50,
         true,
         {{0, 0, 100, 50, 0, 0, 0.5f, 0.25f}}},
        {"simple keeping the aspect about the pivot",
         SpriteKind::Plain,
         Image::Simple,
         100,
         100,
         true,
         {{0, 25, 100, 75, 0, 0, 0.5f, 0.25f}}},
        {"sliced narrower than its borders",
         SpriteKind::Bordered,
         Image::Sliced,
         10,
         40,
         true,
         {{0, 0, 5, 4, 0, 0, 0.5f, 0.25f},
          {0, 4, 5, 36, 0, 0.25f, 0.5f, 0.75f},
          {0, 36, 5, 40, 0, 0.75f, 0.5f, 1},
          {5, 0, 5, 4, 0.5f, 0, 0.5f, 0.25f},
          {5, 4, 5, 36, 0.5f, 0.25f, 0.5f, 0.75f},
          {5, 36, 5, 40, 0.5f, 0.75f, 0.5f, 1},
          {5, 0, 10, 4, 0.5f, 0, 1, 0.25f},
          {5, 4, 10, 36, 0.5f, 0.25f, 1, 0.75f},
          {5, 36, 10, 40, 0.5f, 0.75f, 1, 1}}},
        {"sliced without its centre",
         SpriteKind::Bordered,
         Image::Sliced,
         40,
         40,
         false,
         {{0, 0, 8, 4, 0, 0, 0.5f, 0.25f},
          {0, 4, 8, 36, 0, 0.25f, 0.5f, 0.75f},
          {0, 36, 8, 40, 0, 0.75f, 0.5f, 1},
          {8, 0, 32, 4, 0.5f, 0, 0.5f, 0.25f},
          {8, 36, 32, 40, 0.5f, 0.75f, 0.5f, 1},
          {32, 0, 40, 4, 0.5f, 0, 1, 0.25f},
          {32, 4, 40, 36, 0.5f, 0.25f, 1, 0.75f},
          {32, 36, 40, 40, 0.5f, 0.75f, 1, 1}}},
        {"tiled: 100, 100 and a cut 50",
         SpriteKind::Whole100,
         Image::Tiled,
         250,
         100,
         true,
         {{0, 0, 100, 100, 0, 0, 0.78125f, 0.78125f},
          {100, 0, 200, 100, 0, 0, 0.78125f, 0.78125f},
          {200, 0, 250, 100, 0, 0, 0.390625f, 0.78125f}}},
        {"tiled with borders larger than the sprite: one centre tile",
         SpriteKind::TinyBorders,
         Image::Tiled,
         100,
         100,
         true,
         {{10, 10, 90, 90, 10, 10, -9, -9},
          {0, 10, 10, 90, 0, 10, 10, -9},
          {90, 10, 100, 90, -9, 10, 1, -9},
          {10, 0, 90, 10, 10, 0, -9, 10},
          {10, 90, 90, 100, 10, -9, -9, 1},
          {0, 0, 10, 10, 0, 0, 10, 10},
          {90, 0, 100, 10, -9, 0, 1, 10},
          {0, 90, 10, 100, 0, -9, 10, 1},
          {90, 90, 100, 100, -9, -9, 1, 1}}},
    };
    for (const Case& c : cases)
    {
        Image* image = NewImage(c.width, c.height);
        Ref<Sprite> sprite;
        switch (c.sprite)
        {
        case SpriteKind::None:
            break;
        case SpriteKind::Plain:
            sprite = NewSprite(NewTexture(64, 64), Rect(0, 0, 32, 16));
            break;
        case SpriteKind::Bordered:
            sprite = NewSprite(NewTexture(16, 16), Rect(0, 0, 16, 16), Vector4(8, 4, 8, 4));
            break;
        case SpriteKind::Whole100:
            sprite = NewSprite(NewTexture(128, 128), Rect(0, 0, 100, 100));
            break;
        case SpriteKind::TinyBorders:
            sprite = NewSprite(NewTexture(1, 1), Rect(0, 0, 1, 1), Vector4(10, 10, 10, 10));
            break;
        }
        image->set_sprite(sprite);
        image->set_type(c.type);
        // On for each case, but it alters only the simple 100 x 100 one: a 100 x 50 rect already
        // has the plain sprite's 2:1 shape, and the nine-part and tiled meshes fill their rect
        // regardless.
        image->set_keepAspect(true);
        image->set_drawCenter(c.drawCenter);
        ExpectQuads(c.quads, Quads(image), c.what);
        if (c.sprite == SpriteKind::None)
        {
            // Without a sprite the image still draws the full quad but asks layout for no room.
            EXPECT_EQ(0.0f, image->get_preferredWidth());
            EXPECT_EQ(0.0f, image->get_preferredHeight());
        }
    }
}

TEST_F(ImageTest, TilesTooSmallForOneMeshGrowUntilTheyFit)
{
    Image* image = NewImage(100, 100);
    // A 100-pixel tile at a million pixels per unit: 0.01 units.
    image->set_sprite(NewSprite(NewTexture(128, 128), Rect(0, 0, 100, 100), Vector4(0, 0, 0, 0), 1.0e6f));
    image->set_type(Image::Tiled);
    // Tiles of 0.01 units would need 10000 x 10000 quads, far beyond one mesh. The count is taken
    // before the shared helper is cleared.
    const int32_t vertices = Build(image)->get_vertexCount();
    Graphic::get_sharedVertexHelper()->Clear();
    // The lower bound shows that the tiles grow no more than they must: 127 x 127 quads, for
    // example, make 64516 vertices, which lies between the two limits.
    EXPECT_GT(vertices, 60000);
    EXPECT_LE(vertices, 65000);
}

// The four corners of every quad added by the fill, relative to the rect's lower left.
std::vector<std::array<Vector2, 4>> Corners(Image* image, Ref<VertexHelper> vh, bool uvs)
{
    const Rect r = image->GetPixelSnappedRect();
    std::vector<std::array<Vector2, 4>> quads;
    // Reads the helper without clearing it, so the caller can take positions and UVs from the same
    // build, one after the other.
    for (int32_t i = 0; i + 3 < vh->get_vertexCount(); i += 4)
    {
        std::array<Vector2, 4> corners{};
        for (int32_t k = 0; k < 4; ++k)
        {
            UIVertex v{};
            vh->ReadVertex(v, i + k);
            corners[k] = uvs ? Vector2(v.uv0.x, v.uv0.y) : Vector2(v.position.x - r.x, v.position.y - r.y);
        }
        quads.push_back(corners);
    }
    return quads;
}

TEST_F(ImageTest, FilledImages)
{
    Image* image = NewImage(100, 100);
    image->set_sprite(NewSprite(NewTexture(64, 64), Rect(0, 0, 64, 64)));
    image->set_type(Image::Filled);

    image->set_fillMethod(Image::Horizontal);
    image->set_fillFraction(0.25f);
    // Set after the method, because changing the method puts the start back to 0. With start 1 the
    // fill comes from the right: a quarter of 100 leaves x 75..100 and U 0.75..1.
    image->set_fillStart(1);
    ExpectQuads({{75, 0, 100, 100, 0.75f, 0, 1, 1}}, Quads(image), "the right quarter");

    image->set_fillMethod(Image::Vertical);
    image->set_fillFraction(0.5f);
    image->set_fillStart(1);
    ExpectQuads({{0, 50, 100, 100, 0, 0.5f, 1, 1}}, Quads(image), "the top half");

    // The new method starts again from 0, the bottom edge, while the fraction of 0.5 stays. Half
    // of a half turn is 90 degrees, which covers the left half exactly and so gives a single
    // upright quad.
    image->set_fillMethod(Image::RadialHalf);
    ExpectQuads({{0, 0, 50, 100, 0, 0, 0.5f, 1}}, Quads(image),
                "half a turn about the bottom edge: the left half");

    // Half of a full turn, clockwise from the bottom, sweeps the lower left quarter and then the
    // upper left one, each as its own quad.
    image->set_fillMethod(Image::RadialFull);
    image->set_clockwise(true);
    ExpectQuads({{0, 0, 50, 50, 0, 0, 0.5f, 0.5f}, {0, 50, 50, 100, 0, 0.5f, 0.5f, 1}}, Quads(image),
                "the two left quarters");

    // A fraction this close to 0 adds no vertices at all, where a sliver might be expected.
    image->set_fillFraction(0.0005f);
    EXPECT_EQ(0, Build(image)->get_vertexCount()) << "too little to draw";

    image->set_fillMethod(Image::RadialQuarter);
    // Just short of whole. Counter-clockwise this counts as full and gives the plain quad;
    // clockwise the last sliver is still cut away, as the check on the fourth corner shows.
    image->set_fillFraction(0.9995f);
    image->set_clockwise(false);
    ExpectQuads({{0, 0, 100, 100, 0, 0, 1, 1}}, Quads(image), "whole counter-clockwise");
    image->set_clockwise(true);
    // The mesh is kept for two readings, positions and then UVs, before the helper is cleared.
    Ref<VertexHelper> vh = Build(image);
    const auto corners = Corners(image, vh, false);
    const auto uvs = Corners(image, vh, true);
    vh->Clear();
    // The checks below index the first quad, so the test must stop here if there is none.
    ASSERT_EQ(1u, corners.size());
    // The bottom right corner rises by a thin wedge; the others stay.
    const float expected[3][2] = {{0, 0}, {0, 100}, {100, 100}};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(expected[k][0], corners[0][k].x, 1e-4f) << k;
        EXPECT_NEAR(expected[k][1], corners[0][k].y, 1e-4f) << k;
    }
    EXPECT_EQ(100.0f, corners[0][3].x);
    // The missing part is 0.0005 * 90 = 0.045 degrees, which lifts the corner by about 100 *
    // tan(0.045 degrees) = 0.08 units, well inside the two bounds.
    EXPECT_GT(corners[0][3].y, 0.01f);
    EXPECT_LT(corners[0][3].y, 0.2f);
    EXPECT_NEAR(corners[0][3].y / 100.0f, uvs[0][3].y, 1e-5f) << "the UVs are cut alike";
}

TEST_F(ImageTest, SettingsAndLayoutAnswers)
{
    Image* image = NewImage(100, 100);
    EXPECT_EQ(Image::RadialFull, image->get_fillMethod());
    EXPECT_FALSE(image->get_useMeshOverloads());
    // Start 1 is set first so that the reset by the change of method can be seen.
    image->set_fillStart(1);
    image->set_fillMethod(Image::Horizontal);
    EXPECT_EQ(0, image->get_fillStart()) << "valid for the new method, still reset";
    // Fractions above 1 are held at 1 by the setter.
    image->set_fillFraction(3.0f);
    EXPECT_EQ(1.0f, image->get_fillFraction());

    // 50 pixels per unit against the canvas's 100 gives a ratio of 0.5, so the 32 x 16 pixels ask
    // for 32 / 0.5 = 64 by 16 / 0.5 = 32 units.
    Ref<Sprite> sprite = NewSprite(NewTexture(64, 64), Rect(0, 0, 32, 16), Vector4(3, 4, 5, 6), 50.0f);
    image->set_sprite(sprite);
    EXPECT_EQ(0.5f, image->get_pixelsPerUnit());
    EXPECT_EQ(64.0f, image->get_preferredWidth());
    EXPECT_EQ(32.0f, image->get_preferredHeight());
    // A sliced image can shrink to its borders: (3 + 5) / 0.5 = 16 wide and (4 + 6) / 0.5 = 20
    // high.
    image->set_type(Image::Sliced);
    EXPECT_EQ(16.0f, image->get_preferredWidth()) << "the borders' sum";
    EXPECT_EQ(20.0f, image->get_preferredHeight());
    EXPECT_EQ(-1.0f, image->get_flexibleWidth());
    EXPECT_EQ(0.0f, image->get_minHeight());
    // The native size comes from the whole sprite even though the type is sliced here, so it is 64
    // x 32 and not 16 x 20.
    image->ResizeToNative();
    EXPECT_EQ(64.0f, image->get_rectTransform()->get_sizeDelta().x);
    EXPECT_EQ(32.0f, image->get_rectTransform()->get_sizeDelta().y);

    // Loaded values out of range are repaired.
    image->m_FillMethod = Image::Vertical;
    // Written straight to the fields, because the setters would already reset the start and clamp
    // the fraction. Start 2 does not exist for a vertical fill and becomes 0; the fraction of -1
    // is raised to 0.
    image->m_FillStart = 2;
    image->m_FillFraction = -1.0f;
    image->OnAfterDeserialize();
    EXPECT_EQ(0, image->get_fillStart());
    EXPECT_EQ(0.0f, image->get_fillFraction());
    image->m_FillMethod = Image::RadialHalf;
    // A half-turn fill has a start for each of the four edges, so 3 is valid and survives.
    image->m_FillStart = 3;
    image->OnAfterDeserialize();
    EXPECT_EQ(3, image->get_fillStart());
}

TEST_F(ImageTest, ASwapSpriteWithoutAnAssignedOneDrawsAndMeasuresWithOneHundredPixelsPerUnit)
{
    Image* image = NewImage(100, 100);
    Ref<Sprite> swap = NewSprite(NewTexture(64, 64), Rect(0, 0, 32, 16), Vector4(0, 0, 0, 0), 50.0f);
    image->set_swapSprite(swap);
    EXPECT_TRUE(image->get_sprite().IsNull());
    EXPECT_EQ(swap.Get(), image->get_swapSprite().Get());
    // The ratio comes from the assigned sprite alone. With none it falls back to 100 / 100 = 1,
    // although the swap sprite has 50 pixels per unit, so the preferred width is 32 and not 64.
    EXPECT_EQ(1.0f, image->get_pixelsPerUnit());
    EXPECT_EQ(32.0f, image->get_preferredWidth());
    EXPECT_EQ(static_cast<Texture*>(swap->get_texture().Get()), image->get_drawTexture().Get());
}

// Adds an image whose alpha differs from left to right, and the way from a point in its rect to a
// screen point.
class ImageHitTest : public ImageTest
{
protected:
    // A 100 x 100 image of a 4 x 1 sprite, its left half transparent.
    Image* NewHalfOpaqueImage(bool asSwapSprite)
    {
        Image* image = NewImage(100, 100);
        // Four texels across 100 units cover 25 each, so x 12.5 is the middle of the first,
        // transparent texel and 87.5 that of the last, opaque one.
        m_Texture = NewTexture(4, 1, {0.0f, 0.0f, 1.0f, 1.0f});
        Ref<Sprite> sprite = NewSprite(m_Texture, Rect(0, 0, 4, 1));
        if (asSwapSprite)
            image->set_swapSprite(sprite);
        else
            image->set_sprite(sprite);
        return image;
    }
    // The screen point over the rect's point (x, y), counted from its lower left.
    static Vector2 Over(Image* image, float x, float y)
    {
        // Local points count from the centred pivot, so half of the 100-unit side is taken off.
        // Without a camera the world x and y serve directly as the screen point.
        const Vector3 world = image->get_transform()->TransformPoint(Vector3(x - 50.0f, y - 50.0f, 0.0f));
        return Vector2(world.x, world.y);
    }
    // Kept so that a test can make the image's texture unreadable after the image is built.
    Ref<Texture2D> m_Texture;
};

// The hit test's conversion: the screen point's ray (straight into the screen
// without a camera) met with the rect's plane, in the rect's space.
TEST_F(ImageTest, ScreenPointsMeetTheRectsPlaneInItsSpace)
{
    RectTransform* rect = NewRect("Plane", nullptr, 0, 0, 10, 10);
    rect->set_position(Vector3(10, 20, 5));
    rect->set_localScale(Vector3(2, 2, 1));
    // Starts away from the expected result, so a call that wrote nothing would be noticed.
    Vector2 local(9, 9);
    EXPECT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(Ref<RectTransform>(rect),
                                                                         Vector2(15, 25), nullptr, local));
    // The point lies 5 units from the rect's position on both axes, and the scale of 2 halves that
    // to 2.5.
    EXPECT_NEAR(2.5f, local.x, 1e-4f);
    EXPECT_NEAR(2.5f, local.y, 1e-4f);
    // A plane behind the ray's start: a miss.
    rect->set_position(Vector3(10, 20, -500));
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(Ref<RectTransform>(rect),
                                                                          Vector2(15, 25), nullptr, local));
    // A miss sets the result to zero; it does not keep the 2.5 of the earlier hit.
    EXPECT_EQ(0.0f, local.x);
    EXPECT_EQ(0.0f, local.y);
}

TEST_F(ImageHitTest, TheThresholdTestsTheSpritesAlpha)
{
    // The alpha test has to read the sprite that is drawn, whether it was assigned or swapped in.
    for (bool asSwapSprite : {false, true})
    {
        Image* image = NewHalfOpaqueImage(asSwapSprite);
        // The point is over a transparent texel and is still accepted, because a new image has
        // threshold 1.
        EXPECT_TRUE(image->AcceptsRaycastAt(Over(image, 12.5f, 50), nullptr)) << "threshold 1: no test";
        image->set_alphaHitThreshold(0.5f);
        EXPECT_FALSE(image->AcceptsRaycastAt(Over(image, 12.5f, 50), nullptr)) << asSwapSprite;
        EXPECT_TRUE(image->AcceptsRaycastAt(Over(image, 87.5f, 50), nullptr)) << asSwapSprite;
    }
}

TEST_F(ImageHitTest, AnUnreadableTextureIsReadOnlyWithAThresholdAndThenLoggedAndAccepted)
{
    Image* image = NewHalfOpaqueImage(false);
    Native(m_Texture)->SetIsReadable(false);
    {
        // Each capture has its own scope, so the messages of one step do not mix with those of the
        // next.
        LogCapture capture;
        EXPECT_TRUE(image->AcceptsRaycastAt(Over(image, 12.5f, 50), nullptr));
        EXPECT_TRUE(capture.Messages().empty()) << "threshold 1 never reads the texture";
    }
    image->set_alphaHitThreshold(0.5f);
    {
        LogCapture capture;
        capture.Expect("alpha hit test cannot read its sprite texture: Texture", 1);
        // The texel here is transparent, so acceptance shows that a failed read lets the ray hit
        // and does not count as alpha 0.
        EXPECT_TRUE(image->AcceptsRaycastAt(Over(image, 12.5f, 50), nullptr));
    }
    Native(m_Texture)->SetIsReadable(true);
}

TEST_F(ImageHitTest, SlicedAndTiledImagesMapTheirBordersUnscaled)
{
    // An 8 x 1 sprite opaque only at its two border texels, in a 100-unit rect.
    struct Case
    {
        int32_t type;
        float x;
        bool accepted;
    };
    // Simple stretches 8 texels over 100 units, 12.5 each, so x 2 is still in the opaque first
    // one. Sliced keeps that border 1 unit wide, so 0.5 hits and 2 falls in the clear centre.
    // Tiled repeats the 6 inner texels: 7.5 lies 6.5 past the border and wraps to 0.5, a clear
    // texel, where without wrapping it would land on the opaque texel 7. At 99.5 both are in the
    // right border.
    const Case cases[] = {
        {Image::Simple, 2.0f, true},  {Image::Simple, 50.0f, false}, {Image::Sliced, 0.5f, true},
        {Image::Sliced, 2.0f, false}, {Image::Sliced, 50.0f, false}, {Image::Sliced, 99.5f, true},
        {Image::Tiled, 7.5f, false},  {Image::Tiled, 99.5f, true},
    };
    Ref<Texture2D> texture = NewTexture(8, 1, {1, 0, 0, 0, 0, 0, 0, 1});
    Ref<Sprite> sprite = NewSprite(texture, Rect(0, 0, 8, 1), Vector4(1, 0, 1, 0));
    for (const Case& c : cases)
    {
        Image* image = NewImage(100, 100);
        image->set_sprite(sprite);
        image->set_type(c.type);
        image->set_alphaHitThreshold(0.5f);
        EXPECT_EQ(c.accepted, image->AcceptsRaycastAt(Over(image, c.x, 50), nullptr))
            << "type " << c.type << " at " << c.x;
    }
}
} // namespace
