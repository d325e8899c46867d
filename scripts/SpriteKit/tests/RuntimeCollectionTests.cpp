// Collections built while the program runs: sizings, regions of a texture,
// texture-packer text (good and bad), and the texture sprite component.

#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "scripts/SpriteKit/KitCamera.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/SpriteFromTexture.h"
#include "scripts/SpriteKit/tests/RuntimeCollectionFixture.h"

#include <algorithm>
#include <string>

namespace
{
using OrvexEngine::Rect;
using OrvexEngine::Texture2D;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using OrvexEngine::testing::RaisedException;
using sprite_kit::AnchorPoint;
using sprite_kit::ArrayRef;
using sprite_kit::zorpSizingKind;
using sprite_kit::zorpSpriteCollectionData;
using sprite_kit::zorpSpriteEntry;
using sprite_kit::zorpSpriteFromTexture;
using sprite_kit::zorpSpriteRotation;
using sprite_kit::zorpSpriteSizing;
using zembla::Array;
using zembla::Ref;
using zembla::String;

// A thousandth of a texel at the default 0.01 units per texel. Too coarse for texture coordinates,
// whose insets can be near 4e-6, so those checks pass their own smaller tolerances.
constexpr float kTolerance = 1e-5f;

Ref<String> Text(const char* text)
{
    return String::FromUtf8(text);
}

// The smallest and largest corner of an entry's positions.
void PositionRange(zorpSpriteEntry& entry, Vector3& low, Vector3& high)
{
    // Starts from the first position instead of from zero, so a range that does not contain the
    // origin comes out right. The entry needs at least one position. Depth is dropped: z is 0 in
    // both results.
    low = high = (*entry.meshPositions)[0];
    for (const Vector3& p : *entry.meshPositions)
    {
        low = Vector3(std::min(low.x, p.x), std::min(low.y, p.y), 0.0f);
        high = Vector3(std::max(high.x, p.x), std::max(high.y, p.y), 0.0f);
    }
}

class RuntimeCollections : public sprite_kit_test::RuntimeCollectionTest
{
protected:
    // Counts the live collections in the scene. Tests compare the count before and after a failing
    // build to show that no half-built collection stays behind.
    static int32_t CollectionCount()
    {
        return OrvexEngine::Object::FindObjectsOfType<zorpSpriteCollectionData>()->Length();
    }
    // Builds with the default sizing and tracks the result, so the returned raw pointer stays
    // valid until TearDown. A null text is passed on as a null string, not as an empty one. When
    // the builder raises an exception, Track is not reached, so anything it left behind would show
    // up in CollectionCount.
    zorpSpriteCollectionData* Packer(const char* text, Ref<Texture2D> texture)
    {
        Ref<zorpSpriteCollectionData> data = zorpSpriteCollectionData::CreateFromTexturePacker(
            zorpSpriteSizing::DefaultSizing(), text == nullptr ? Ref<String>() : Text(text), texture);
        Track(data.Get());
        return data.Get();
    }
    // The sprite-from-texture component on a new object of the world.
    zorpSpriteFromTexture* TextureSprite()
    {
        return m_World->AddScript<zorpSpriteFromTexture>(m_World->NewObject("Texture holder"));
    }
};

// The scale is units per pixel: twice the effective half height of the view divided by the
// effective height in pixels. The default gives 2 * 0.5 / 100 = 0.01, the same as 1 / 100 pixels
// per meter, and the explicit size gives 2 * 10 / 640 = 1 / 32.
TEST_F(RuntimeCollections, SizingsGiveTheirScaleAndEffectiveValues)
{
    Ref<zorpSpriteSizing> byPixels = zorpSpriteSizing::DefaultSizing();
    EXPECT_FLOAT_EQ(byPixels->Scale(), 0.01f);
    EXPECT_FLOAT_EQ(byPixels->EffectiveOrthoSize(), 0.5f);
    EXPECT_FLOAT_EQ(byPixels->EffectiveHeight(), 100.0f);
    EXPECT_FLOAT_EQ(zorpSpriteSizing::UnitSizing()->Scale(), 1.0f);

    Ref<zorpSpriteSizing> explicitSize = zorpSpriteSizing::ExplicitSize(10.0f, 640.0f);
    EXPECT_EQ(explicitSize->kind, zorpSizingKind::Explicit);
    EXPECT_FLOAT_EQ(explicitSize->referenceWidth, 640.0f)
        << "the two-argument form uses the height for the width";
    EXPECT_FLOAT_EQ(explicitSize->Scale(), 1.0f / 32.0f);
    EXPECT_FLOAT_EQ(explicitSize->EffectiveOrthoSize(), 10.0f);
    EXPECT_FLOAT_EQ(explicitSize->EffectiveHeight(), 640.0f);

    // CopyFrom has to carry the kind as well as the numbers, or the copy would fall back to
    // measuring by pixels per meter. The three-argument form takes the width before the height.
    // The pixels per meter are not set by an explicit size and stay at the default 100.
    Ref<zorpSpriteSizing> copy = zembla::New<zorpSpriteSizing>();
    copy->CopyFrom(zorpSpriteSizing::ExplicitSize(3.0f, 800.0f, 600.0f));
    EXPECT_EQ(copy->kind, zorpSizingKind::Explicit);
    EXPECT_FLOAT_EQ(copy->orthoSize, 3.0f);
    EXPECT_FLOAT_EQ(copy->referenceWidth, 800.0f);
    EXPECT_FLOAT_EQ(copy->referenceHeight, 600.0f);
    EXPECT_FLOAT_EQ(copy->pixelsPerMeter, 100.0f);
}

TEST_F(RuntimeCollections, SizingForACameraFollowsItsRootSettings)
{
    EXPECT_EQ(zorpSpriteSizing::ForCamera(nullptr)->kind, zorpSizingKind::PixelsPerMeter)
        << "no camera: defaults";
    struct Case
    {
        sprite_kit::zorpProjectionKind projection;
        sprite_kit::zorpOrthoSizing sizing;
        zorpSizingKind kind;
        float pixelsPerMeter;
        float orthoSize;
        float referenceHeight;
    };
    using P = sprite_kit::zorpProjectionKind;
    using S = sprite_kit::zorpOrthoSizing;
    // The camera below has the same values in each case (32 pixels per meter, ortho size 4, height
    // 480), so each row shows which of them get through. Perspective takes none and keeps the
    // defaults 100, 10 and 640. Orthographic by pixels per meter takes only the 32. Orthographic
    // by ortho size takes 4 and 480 and leaves 100. The unknown sizing value 7 must end in the
    // defaults too.
    const Case cases[] = {
        {P::PerspectiveProjection, S::SizeByOrthoSize, zorpSizingKind::PixelsPerMeter, 100.0f, 10.0f, 640.0f},
        {P::OrthographicProjection, S::SizeByPixelsPerMeter, zorpSizingKind::PixelsPerMeter, 32.0f, 10.0f,
         640.0f},
        {P::OrthographicProjection, S::SizeByOrthoSize, zorpSizingKind::Explicit, 100.0f, 4.0f, 480.0f},
        {P::OrthographicProjection, static_cast<S>(7), zorpSizingKind::PixelsPerMeter, 100.0f, 10.0f, 640.0f},
    };
    for (const Case& c : cases)
    {
        // A new object for each case, so settings left by the previous row cannot reach this one.
        OrvexEngine::GameObject* object = m_World->NewObject("Kit camera");
        object->AddComponent<OrvexEngine::Camera>();
        sprite_kit::zorpCamera* camera = m_World->AddScript<sprite_kit::zorpCamera>(object);
        camera->settings->projection = c.projection;
        camera->settings->sizing = c.sizing;
        camera->settings->pixelsPerMeter = 32.0f;
        camera->settings->orthoSize = 4.0f;
        // The native height is a field of the camera and not of its settings; it becomes the
        // reference height in the explicit case.
        camera->nativeHeight = 480;
        Ref<zorpSpriteSizing> sizing = zorpSpriteSizing::ForCamera(Ref<sprite_kit::zorpCamera>(camera));
        EXPECT_EQ(sizing->kind, c.kind) << static_cast<int>(c.sizing);
        EXPECT_FLOAT_EQ(sizing->pixelsPerMeter, c.pixelsPerMeter);
        EXPECT_FLOAT_EQ(sizing->orthoSize, c.orthoSize);
        EXPECT_FLOAT_EQ(sizing->referenceHeight, c.referenceHeight);
    }
}

TEST_F(RuntimeCollections, AWholeTextureAtTheCentreAnchorSpansItsSizeInUnits)
{
    // The anchor (128, 64) is the middle of the picture in pixels. At 0.01 units per pixel the
    // corners lie at (0 - 128) * 0.01 = -1.28 and (256 - 128) * 0.01 = 1.28 across, and at -0.64
    // and 0.64 up.
    Ref<Texture2D> texture = NewTexture(256, 128);
    Ref<zorpSpriteCollectionData> data = zorpSpriteCollectionData::CreateFromTexture(
        texture, zorpSpriteSizing::DefaultSizing(), Rect(0, 0, 256, 128), Vector2(128, 64));
    Track(data.Get());

    EXPECT_TRUE(data->builtAtRuntime);
    EXPECT_EQ(data->dataVersion, 3);
    // Both values come from the sizing: 1 / 0.5 = 2 for the ortho size and 100 / 2 = 50 for the
    // height.
    EXPECT_FLOAT_EQ(data->inverseOrthoSize, 2.0f);
    EXPECT_FLOAT_EQ(data->halfReferenceHeight, 50.0f);
    EXPECT_FALSE(data->colorsPremultiplied);
    ASSERT_EQ(data->entries->Length(), 1);
    ASSERT_FALSE(data->mainMaterial.IsNull());
    EXPECT_EQ(data->mainMaterial->get_mainTexture().Get(), static_cast<OrvexEngine::Texture*>(texture.Get()));
    EXPECT_EQ((*data->materials)[0], data->mainMaterial);
    EXPECT_EQ((*data->textures)[0].Get(), static_cast<OrvexEngine::Texture*>(texture.Get()));
    EXPECT_GE(data->buildStamp, 0);

    zorpSpriteEntry& entry = *(*data->entries)[0];
    EXPECT_EQ(entry.regionRotation, zorpSpriteRotation::NotRotated);
    EXPECT_EQ(entry.atlasMaterial, data->mainMaterial);
    EXPECT_EQ(entry.meshTriangles->Length(), 6);
    Vector3 low, high;
    PositionRange(entry, low, high);
    EXPECT_NEAR(low.x, -1.28f, kTolerance);
    EXPECT_NEAR(low.y, -0.64f, kTolerance);
    EXPECT_NEAR(high.x, 1.28f, kTolerance);
    EXPECT_NEAR(high.y, 0.64f, kTolerance);
    EXPECT_FLOAT_EQ(entry.unitsPerTexel.x, 0.01f);
    EXPECT_FLOAT_EQ(entry.unitsPerTexel.y, 0.01f);
    // The coordinates are shifted by a thousandth of a texel, then divided by the texture's size.
    // Here that is 0.001 / 256, about 3.9e-6, and -0.001 / 128, about -7.8e-6, so the tolerance
    // has to be far below those values to tell the signs apart.
    EXPECT_NEAR((*entry.meshUVs)[0].x, 0.001f / 256.0f, 1e-7f) << "u moves inward";
    EXPECT_NEAR((*entry.meshUVs)[0].y, -0.001f / 128.0f, 1e-7f) << "v moves outward";
    // A box holds its centre at index 0 and its full size at index 1, so 256 pixels give 2.56 and
    // not 1.28. The centre is 0 here because the anchor is in the middle.
    EXPECT_NEAR((*entry.fullBox)[1].x, 2.56f, kTolerance);
    EXPECT_NEAR((*entry.trimmedBox)[0].y, 0.0f, kTolerance);
}

// Anchor offsets are in pixels with y counted down from the top edge, while positions have y going
// up. Bottom left is therefore (0, 128): the lower edge lands at (128 - 128) * 0.01 = 0 and the
// upper one at (128 - 0) * 0.01 = 1.28. Top right is (256, 0), which puts the whole picture at
// negative positions.
TEST_F(RuntimeCollections, TheAnchorPlacesTheTexturesCornerAtTheOrigin)
{
    struct Case
    {
        AnchorPoint anchor;
        Vector2 low;
        Vector2 high;
    };
    const Case cases[] = {
        {AnchorPoint::BottomLeft, Vector2(0.0f, 0.0f), Vector2(2.56f, 1.28f)},
        {AnchorPoint::TopRight, Vector2(-2.56f, -1.28f), Vector2(0.0f, 0.0f)},
        {AnchorPoint::Center, Vector2(-1.28f, -0.64f), Vector2(1.28f, 0.64f)},
    };
    Ref<Texture2D> texture = NewTexture(256, 128);
    for (const Case& c : cases)
    {
        const Vector2 anchor = zorpSpriteFromTexture::AnchorOffset(c.anchor, 256, 128);
        Ref<zorpSpriteCollectionData> data = zorpSpriteCollectionData::CreateFromTexture(
            texture, zorpSpriteSizing::DefaultSizing(), Rect(0, 0, 256, 128), anchor);
        Track(data.Get());
        Vector3 low, high;
        PositionRange(*(*data->entries)[0], low, high);
        EXPECT_NEAR(low.x, c.low.x, kTolerance) << static_cast<int>(c.anchor);
        EXPECT_NEAR(low.y, c.low.y, kTolerance) << static_cast<int>(c.anchor);
        EXPECT_NEAR(high.x, c.high.x, kTolerance) << static_cast<int>(c.anchor);
        EXPECT_NEAR(high.y, c.high.y, kTolerance) << static_cast<int>(c.anchor);
    }
    // A value outside the enumeration must still give a usable offset, with x at the left edge.
    EXPECT_EQ(zorpSpriteFromTexture::AnchorOffset(static_cast<AnchorPoint>(9), 256, 128).x, 0.0f);
}

TEST_F(RuntimeCollections, AnExplicitSizingSetsTheCollectionsCameraValues)
{
    // An ortho size of 10 over 640 pixels makes one texel 1 / 32 unit, so 64 texels reach x = 2
    // from an anchor on the left edge. The camera values follow from the same two numbers: 1 / 10
    // = 0.1 and 640 / 2 = 320.
    Ref<zorpSpriteCollectionData> data = zorpSpriteCollectionData::CreateFromTexture(
        NewTexture(64, 64), zorpSpriteSizing::ExplicitSize(10.0f, 640.0f), Rect(0, 0, 64, 64),
        Vector2(0, 64));
    Track(data.Get());
    EXPECT_FLOAT_EQ(data->inverseOrthoSize, 0.1f);
    EXPECT_FLOAT_EQ(data->halfReferenceHeight, 320.0f);
    EXPECT_FLOAT_EQ((*data->entries)[0]->unitsPerTexel.x, 1.0f / 32.0f);
    Vector3 low, high;
    PositionRange(*(*data->entries)[0], low, high);
    EXPECT_NEAR(high.x, 2.0f, kTolerance);
}

TEST_F(RuntimeCollections, PackerRecordsGetTheirFramesAnchorsAndRotation)
{
    // The header runs to the first "~" and each record ends with its own. The text also covers
    // what the parser has to tolerate: height before width, unknown lines in the header and in a
    // record, a blank line between records, and one record with carriage returns. In a record, "n"
    // is the name, "s" the region in the atlas, "r 1" a rotation and "o" the untrimmed frame.
    zorpSpriteCollectionData* data = Packer("h 64\nw 128\nignored header\n~\n"
                                            "n plain\ns 0 0 31 17\n~\n"
                                            "\n"
                                            "n turned\r\nr 1\r\ns 32 0 10 20\r\n~\r\n"
                                            "n trimmed\ns 64 0 8 8\no 2 3 16 16\nx anything\n~\n",
                                            NewTexture(128, 64));
    ASSERT_EQ(data->entries->Length(), 3);
    zorpSpriteEntry& plain = *(*data->entries)[0];
    EXPECT_EQ(plain.spriteName->ToUtf8(), "plain");
    EXPECT_EQ(plain.regionRotation, zorpSpriteRotation::NotRotated);
    // Frame (0, 0, 31, 17), anchor cut to (15, 8).
    EXPECT_NEAR((*plain.fullBox)[0].x, (15.5f - 15.0f) * 0.01f, kTolerance);
    // The middle of the frame is (15.5, 8.5) but the anchor is cut to whole pixels, so the box's
    // centre is half a pixel off: 0.005 to the right and, as y is flipped, -0.005 down. The size
    // is not rounded: 31 pixels stay 0.31.
    EXPECT_NEAR((*plain.fullBox)[1].x, 0.31f, kTolerance);
    EXPECT_NEAR((*plain.fullBox)[0].y, (8.0f - 8.5f) * 0.01f, kTolerance);
    // Corner 3 is the upper right one. The region starts at the top of the atlas, so v is 1 there,
    // moved outward by 0.001 / 64, while u is moved inward from 31 / 128.
    EXPECT_NEAR((*plain.meshUVs)[3].x, (31.0f - 0.001f) / 128.0f, 1e-6f) << "the header's width";
    EXPECT_NEAR((*plain.meshUVs)[3].y, 1.0f + 0.001f / 64.0f, 1e-6f) << "the header's height";

    zorpSpriteEntry& turned = *(*data->entries)[1];
    // The region is 10 by 20 in the atlas and the sprite is 20 by 10 once turned back, which gives
    // 0.20 by 0.10 units. The texture coordinates have to turn with it, or the picture would
    // appear lying on its side.
    EXPECT_EQ(turned.regionRotation, zorpSpriteRotation::RotatedImported);
    EXPECT_NEAR((*turned.fullBox)[1].x, 0.20f, kTolerance) << "width and height exchanged";
    EXPECT_NEAR((*turned.fullBox)[1].y, 0.10f, kTolerance);
    EXPECT_FLOAT_EQ((*turned.meshUVs)[0].x, (*turned.meshUVs)[1].x) << "rotated corners";

    zorpSpriteEntry& trimmed = *(*data->entries)[2];
    // With an "o" line the full box is the 16 by 16 frame and the anchor is its middle (8, 8), not
    // the middle of the 8 by 8 region. The visible part starts 2 from the left and 3 from the top,
    // so it begins at (2 - 8) * 0.01 = -0.06 across and ends at (8 - 3) * 0.01 = 0.05 up.
    EXPECT_NEAR((*trimmed.fullBox)[1].x, 0.16f, kTolerance) << "the \"o\" frame";
    Vector3 low, high;
    PositionRange(trimmed, low, high);
    EXPECT_NEAR(low.x, (2.0f - 8.0f) * 0.01f, kTolerance);
    EXPECT_NEAR(high.y, (8.0f - 3.0f) * 0.01f, kTolerance);
}

TEST_F(RuntimeCollections, BadPackerTextRaisesTheRuntimesErrorsAndBuildsNothing)
{
    struct Case
    {
        const char* text;
        const char* exception;
        // Left empty where only the exception's type matters: an empty text is found in any
        // message, so that check then passes by itself.
        const char* message = ""; // a part of the message
    };
    const Case cases[] = {
        // The atlas size: missing, zero or negative (the texture coordinates divide by it).
        {"h 8\n~\nn a\ns 0 0 8 8\n~\n", "System.FormatException",
         "line 2: the header has no atlas size \"w\""},
        {"w 8\nn a\n", "System.FormatException", "line 2: the header has no atlas size \"h\""},
        {"w 0\nh 8\n~\nn a\ns 0 0 8 8\n~\n", "System.FormatException", "line 1: the atlas size \"w\" is 0"},
        {"w 8\n\nh -4\n~\n", "System.FormatException", "line 3: the atlas size \"h\" is -4"},
        {"w 8\nh 8\n~\nn a\ns 1 2 3\n~\n", "System.IndexOutOfRangeException"},
        {"w 8\nh 8\n~\nn a\ns 0 0 8 8\no 1 2\n~\n", "System.IndexOutOfRangeException"},
        {"w 8\nh 8\n~\ns\n~\n", "System.IndexOutOfRangeException"},
        {"w 8\nh 8\n~\nn a\ns 0 0 eight 8\n~\n", "System.FormatException"},
        {"w 8\nh 8\n~\nn a\ns 0 0 8 8.5\n~\n", "System.FormatException"},
        {"w 8\nh 8\n~\nn a\ns 0  0 8 8\n~\n", "System.FormatException"},
        {"w wide\nh 8\n~\n", "System.FormatException"},
        {"w 8\nh\n~\n", "System.FormatException"},
        {"w 8\nh 8\n~\nr yes\n~\n", "System.FormatException"},
    };
    Ref<Texture2D> texture = NewTexture(8, 8);
    for (const Case& c : cases)
    {
        // Taken anew for each case, so a collection left behind by one case is blamed on that case
        // only.
        const int32_t before = CollectionCount();
        const auto [exception, message] = RaisedException([&] { Packer(c.text, texture); });
        EXPECT_EQ(exception, c.exception) << c.text;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(CollectionCount(), before) << c.text;
    }
    EXPECT_EQ(RaisedException([&] { Packer(nullptr, texture); }).first, "System.NullReferenceException");
}

TEST_F(RuntimeCollections, ShortOrMissingBuilderArraysRaiseTheRuntimesErrors)
{
    Ref<Texture2D> texture = NewTexture(8, 8);
    // A negative length stands for a null array; other lengths give an array of default values.
    // This lets the table below describe missing and short arrays with plain numbers.
    auto names = [](int32_t n) { return n < 0 ? ArrayRef<Ref<String>>() : Array<Ref<String>>::New(n); };
    auto regions = [](int32_t n) { return n < 0 ? ArrayRef<Rect>() : Array<Rect>::New(n); };
    auto anchors = [](int32_t n) { return n < 0 ? ArrayRef<Vector2>() : Array<Vector2>::New(n); };
    auto flags = [](int32_t n) { return n < 0 ? ArrayRef<bool>() : Array<bool>::New(n); };
    auto frames = [](int32_t n) { return n < 0 ? ArrayRef<Rect>() : Array<Rect>::New(n); };
    struct Case
    {
        int32_t names, regions, anchors, flags, frames;
        const char* exception;
    };
    // The first three rows leave out the names, the regions or the anchors, which must not be
    // null. The other rows have two regions, so two sprites are wanted, and one other array with a
    // single element: names, anchors, flags, then frames. Reading its element 1 has to raise the
    // index error.
    const Case cases[] = {
        {-1, 2, 2, -1, -1, "System.NullReferenceException"},
        {2, -1, 2, -1, -1, "System.NullReferenceException"},
        {2, 2, -1, -1, -1, "System.NullReferenceException"},
        {1, 2, 2, -1, -1, "System.IndexOutOfRangeException"},
        {2, 2, 1, -1, -1, "System.IndexOutOfRangeException"},
        {2, 2, 2, 1, -1, "System.IndexOutOfRangeException"},
        {2, 2, 2, 2, 1, "System.IndexOutOfRangeException"},
    };
    for (const Case& c : cases)
    {
        const int32_t before = CollectionCount();
        EXPECT_EQ(RaisedException(
                      [&]
                      {
                          // The builder takes the frames before the anchors and the flags last,
                          // unlike the columns of the table.
                          zorpSpriteCollectionData::CreateFromTexture(
                              texture, zorpSpriteSizing::DefaultSizing(), names(c.names), regions(c.regions),
                              frames(c.frames), anchors(c.anchors), 8, 8, flags(c.flags));
                      })
                      .first,
                  c.exception)
            << c.names << " " << c.regions << " " << c.anchors << " " << c.flags << " " << c.frames;
        EXPECT_EQ(CollectionCount(), before);
    }
}

TEST_F(RuntimeCollections, WithoutTheUnlitShaderNothingIsBuilt)
{
    m_Mapper->AddShader(*m_Shader, "Sprite Kit/Elsewhere"); // the only shader of that name goes
    // Three ways lead to the builder: directly, through the texture sprite component and through
    // the spawning of a sprite. Each has to come back empty-handed without an exception, and each
    // logs the missing shader once, hence the three expected messages.
    Ref<Texture2D> texture = NewTexture(8, 8);
    LogCapture log;
    EXPECT_TRUE(zorpSpriteCollectionData::CreateFromTexture(texture, zorpSpriteSizing::DefaultSizing(),
                                                            Rect(0, 0, 8, 8), Vector2(4, 4))
                    .IsNull());
    zorpSpriteFromTexture* holder = TextureSprite();
    holder->Create(zorpSpriteSizing::DefaultSizing(), texture, AnchorPoint::Center);
    EXPECT_FALSE(holder->HasGeneratedData());
    EXPECT_TRUE(sprite_kit::zorpSprite::SpawnFromTexture<sprite_kit::zorpSprite>(
                    texture, zorpSpriteSizing::DefaultSizing(), Rect(0, 0, 8, 8), Vector2(4, 4))
                    .IsNull());
    log.Expect("Sprite Kit/Unlit Transparent Textured", 3);
    EXPECT_EQ(CollectionCount(), 0);
    // Counting game objects as well as collections shows that neither the builder nor the spawning
    // left an empty object in the scene.
    EXPECT_EQ(OrvexEngine::Object::FindObjectsOfType<OrvexEngine::GameObject>()->Length(), 1)
        << "the holder only";
}

// A sprite spawned from a texture's region shows the one-sprite collection
// the builder makes of it: the same positions for that region and anchor,
// on an object of its own.
TEST_F(RuntimeCollections, ASpriteSpawnedFromATextureRegionShowsTheBuildersPositions)
{
    Ref<Texture2D> texture = NewTexture(64, 32);
    const Rect region(16, 8, 32, 16);
    const Vector2 anchor(8, 4);
    Ref<zorpSpriteCollectionData> built = zorpSpriteCollectionData::CreateFromTexture(
        texture, zorpSpriteSizing::DefaultSizing(), region, anchor);
    Track(built.Get());
    // Counted after the comparison collection is built, so the difference of two belongs to the
    // spawned sprite alone.
    const int32_t objects = OrvexEngine::Object::FindObjectsOfType<OrvexEngine::GameObject>()->Length();
    Ref<OrvexEngine::GameObject> spawned = sprite_kit::zorpSprite::SpawnFromTexture<sprite_kit::zorpSprite>(
        texture, zorpSpriteSizing::DefaultSizing(), region, anchor);
    ASSERT_NE(nullptr, spawned);
    Track(static_cast<OrvexEngine::Object*>(spawned.Get()));
    sprite_kit::zorpSprite* sprite = spawned->GetComponent<sprite_kit::zorpSprite>();
    ASSERT_NE(nullptr, sprite);
    ASSERT_NE(nullptr, sprite->get_SpriteCollection());
    // The sprite's collection sits on a second object, which destroying the sprite's own object
    // would not cover, so it is tracked separately.
    Track(sprite->get_SpriteCollection().Get());
    EXPECT_NE(built.Get(), sprite->get_SpriteCollection().Get()) << "a collection of its own";
    EXPECT_EQ(objects + 2, OrvexEngine::Object::FindObjectsOfType<OrvexEngine::GameObject>()->Length())
        << "the sprite's object and its collection's";
    EXPECT_EQ(0, sprite->spriteIndex);

    // The same region and anchor go through both paths, so the sprite's mesh has to repeat the
    // builder's positions corner by corner, in the same order.
    const ArrayRef<Vector3> expected = (*built->entries)[0]->meshPositions;
    Ref<Array<Vector3>> shown = sprite->spriteMesh->get_vertices();
    ASSERT_EQ(expected->Length(), shown->Length());
    for (int32_t i = 0; i < shown->Length(); ++i)
    {
        EXPECT_NEAR((*expected)[i].x, (*shown)[i].x, kTolerance) << i;
        EXPECT_NEAR((*expected)[i].y, (*shown)[i].y, kTolerance) << i;
    }
    Vector3 low, high;
    PositionRange(*(*built->entries)[0], low, high);
    // The anchor counts from the region's corner and not from the texture's: (0 - 8) * 0.01 =
    // -0.08 and (32 - 8) * 0.01 = 0.24. The region's own x of 16 only affects the texture
    // coordinates.
    EXPECT_NEAR(-0.08f, low.x, kTolerance) << "the anchor at the origin";
    EXPECT_NEAR(0.24f, high.x, kTolerance);
}

TEST_F(RuntimeCollections, ATextureSpriteBuildsItsOwnCollectionAndRebuildsIt)
{
    LogCapture log;
    zorpSpriteFromTexture* holder = TextureSprite();
    EXPECT_FALSE(holder->HasGeneratedData());
    EXPECT_EQ(holder->anchor, AnchorPoint::Center);
    Ref<Texture2D> texture = NewTexture(256, 128, "Portrait");

    holder->Create(zorpSpriteSizing::DefaultSizing(), texture, AnchorPoint::BottomLeft);
    ASSERT_TRUE(holder->HasGeneratedData());
    // These references outlive the engine objects behind them, so the checks further down can
    // still ask whether the old collection and its material are live.
    Ref<zorpSpriteCollectionData> first = holder->generatedData;
    EXPECT_TRUE(first->builtAtRuntime);
    EXPECT_EQ(static_cast<int32_t>(first->get_gameObject()->get_hideFlags()), 52);
    Ref<OrvexEngine::Material> material = (*first->entries)[0]->atlasMaterial;
    EXPECT_EQ(static_cast<int32_t>(material->get_hideFlags()), 54);
    EXPECT_EQ(material->get_name()->ToUtf8(), first->collectionName->ToUtf8());
    EXPECT_NE(first->collectionName->ToUtf8().find("Portrait"), std::string::npos);
    EXPECT_NE(first->get_gameObject()->get_name()->ToUtf8().find("Portrait"), std::string::npos);
    // The object had no sprite component, so the build adds one and says so in the log.
    EXPECT_EQ(log.Count("a plain sprite was added"), 1);
    Ref<sprite_kit::zorpBaseSprite> sprite = holder->get_SpriteComponent();
    ASSERT_FALSE(sprite.IsNull());
    EXPECT_EQ(sprite->spriteCollection, first);
    EXPECT_EQ(sprite->spriteIndex, 0);
    Vector3 low, high;
    PositionRange(*(*first->entries)[0], low, high);
    EXPECT_NEAR(low.x, 0.0f, kTolerance);
    EXPECT_NEAR(high.y, 1.28f, kTolerance);

    // Builds again from the sizing, texture and anchor that Create stored. The sprite component
    // has to survive this, since other code may hold it; only the collection it shows is replaced.
    holder->ForceBuild();
    ASSERT_TRUE(holder->HasGeneratedData());
    EXPECT_NE(holder->generatedData, first);
    EXPECT_FALSE(sprite_kit::IsLive(first.Get())) << "the old collection is destroyed at once";
    EXPECT_FALSE(sprite_kit::IsLive(material.Get())) << "with its material";
    EXPECT_EQ(holder->get_SpriteComponent(), sprite) << "the sprite is kept";

    Ref<zorpSpriteCollectionData> second = holder->generatedData;
    // A null texture returns before the arguments are stored. The earlier texture and the bottom
    // left anchor therefore stay, although Center is passed here, and the later Create without
    // arguments can build from them.
    holder->Create(holder->sizing, nullptr, AnchorPoint::Center);
    EXPECT_FALSE(holder->HasGeneratedData()) << "a null texture only destroys the old collection";
    EXPECT_FALSE(sprite_kit::IsLive(second.Get()));
    EXPECT_EQ(holder->sourceTexture.Get(), static_cast<OrvexEngine::Texture*>(texture.Get()));
    EXPECT_EQ(holder->anchor, AnchorPoint::BottomLeft);

    // Destroying the component destroys what it built.
    holder->Create();
    Ref<zorpSpriteCollectionData> last = holder->generatedData;
    ASSERT_TRUE(sprite_kit::IsLive(last.Get()));
    // Generated collections are not passed to Track in this test: the component owns them and has
    // to take the last one along when it is destroyed.
    OrvexEngine::Object::DestroyImmediate(holder);
    EXPECT_FALSE(sprite_kit::IsLive(last.Get()));
}
} // namespace
