// The canvas text drawn on the software rasteriser with the kit's
// distance-field shader (on an ES 2.0 context its GLSL ES 1.00 programs): a
// 64 x 64 screen cleared to black under an overlay canvas of one unit per
// pixel, the frame's canvas steps run as the player loop runs them. The grid
// font's atlas is opaque white over each glyph's box and clear elsewhere
// (inside and outside the field's edge), so a glyph draws as a solid box of
// the text's colour; probes read back from the screen (bottom row first, as
// the canvas counts).

#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/UI/tests/CanvasFrameGLES.h"
#include "Runtime/UI/tests/PixelScreenGLES.h"
#include "Testing/LogCapture.h"
#include "Testing/ScopedJobQueue.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "Tools/FontAssetMaker/DistanceFieldShader.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "managed/UI/Graphics/RawImage.h"
#include "managed/UI/Masking/Mask.h"
#include "managed/UI/Masking/StencilMaterialCache.h"
#include "scripts/TextKit/TextKitInlineGraphics.h"
#include "scripts/TextKit/TextKitStencilMaterials.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/TextKitUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using OrvexEngine::GameObject;
using text_kit::TextKitUI;
using zembla::Ref;

constexpr int kSize = 64;

struct Rgb
{
    int r, g, b;
};

// The kit's text colour, and the image's.
constexpr Rgb kTextColour{255, 204, 51};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGreen{0, 255, 0};

// The screen and the job queue outlive the script world, so the canvases
// release their buffers on the device that made them; the screen size is
// the world's before it starts.
struct PixelScreenAndJobs
{
    PixelScreenAndJobs() : jobs(3), screen(PixelScreenGLES::Create(kSize))
    {
        SetScreenManager(new FixedScreen(kSize, kSize));
    }
    ~PixelScreenAndJobs() { SetScreenManager(nullptr); }
    ScopedJobQueue jobs;
    std::unique_ptr<PixelScreenGLES> screen;
};

class UITextPixelGLESTest : public PixelScreenAndJobs, public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, screen) << "no OpenGL ES device on the test context";
        m_World = std::make_unique<script_world::ScriptWorld>();
        m_UIShader = ProduceShaderFromRecord(WriteShaderRecord(MakeUIDefaultShaderFixture(1)));
        ASSERT_NE(nullptr, m_UIShader);
        m_UIMaterial = ::Material::CreateMaterial(*m_UIShader, 0);
        // The kit's own shader, as the font maker writes it.
        ShaderFixture kit;
        std::string error;
        ASSERT_TRUE(font_asset_maker::MakeDistanceFieldShader(ORVEX_TEXT_KIT_SHADER_FILE,
                                                              "TextKit Test/Pixel", 2, kit, error))
            << error;
        m_KitShader = ProduceShaderFromRecord(WriteShaderRecord(kit));
        ASSERT_NE(nullptr, m_KitShader);
        m_KitMaterial = ::Material::CreateMaterial(*m_KitShader, 0);

        std::vector<int32_t> codes = text_kit::testing::GridAlphanumerics();
        codes.push_back(' ');
        m_Font = text_kit::testing::MakeGridFont(text_kit::testing::GridFontOptions(codes));
        const int atlas = static_cast<int>(text_kit::testing::kGridColumns * text_kit::testing::kGridCell);
        m_Atlas = zembla::New<OrvexEngine::Texture2D>(atlas, atlas);
        const int cell = static_cast<int>(text_kit::testing::kGridCell);
        const int glyphWidth = static_cast<int>(text_kit::testing::kGridGlyphWidth);
        for (int y = 0; y < atlas; ++y)
        {
            for (int x = 0; x < atlas; ++x)
                m_Atlas->SetPixel(x, y,
                                  x % cell < glyphWidth ? OrvexEngine::Color(1, 1, 1, 1)
                                                        : OrvexEngine::Color(0, 0, 0, 0));
        }
        m_Atlas->set_filterMode(OrvexEngine::FilterMode::Point);
        m_Atlas->Apply();
        m_White = zembla::New<OrvexEngine::Texture2D>(4, 4);
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 4; ++x)
                m_White->SetPixel(x, y, OrvexEngine::Color(1, 1, 1, 1));
        }
        m_White->Apply();
        KitMaterial()->SetTexture(zembla::String::FromUtf8("_MainTex"),
                                  Ref<OrvexEngine::Texture>(m_Atlas.Get()));

        m_Canvas = NewRect("Canvas", nullptr, 0, 0, 200, 200);
        m_Canvas->AddComponent<OrvexEngine::Canvas>()->set_renderMode(
            OrvexEngine::kRenderModeScreenSpaceOverlay);
    }
    void TearDown() override
    {
        // The masks give their stencil copies back to be destroyed at the
        // frame's end: a step lets that run before the world goes.
        if (m_World == nullptr)
            return; // no screen: nothing was made
        if (m_Canvas != nullptr)
            OrvexEngine::Object::DestroyImmediate(m_Canvas);
        m_World->Step();
        // A disabled mask still passes its graphic's material through its
        // stencil copies, and nothing gives those back once it is gone: they
        // go here, with the world.
        OrvexEngine::StencilMaterialCache::EntryList* entries = OrvexEngine::StencilMaterialCache::Entries();
        for (int32_t i = 0; i < entries->get_Count(); ++i)
            OrvexEngine::Object::DestroyImmediate(entries->get_Item(i)->customMaterial.Get());
        entries->Clear();
        m_World.reset();
        if (text_kit::TextKitStencilMaterials::RecordCount() > 0)
            text_kit::TextKitStencilMaterials::ReleaseAllVariants();
        if (OrvexEngine::Object::op_Implicit(OrvexEngine::Graphic::s_SharedWorkMesh.Get()))
            OrvexEngine::Object::DestroyImmediate(OrvexEngine::Graphic::s_SharedWorkMesh.Get());
        OrvexEngine::Graphic::s_SharedWorkMesh = Ref<OrvexEngine::Mesh>();
        for (const Ref<OrvexEngine::Texture2D>& texture : {m_Atlas, m_White})
        {
            if (texture != nullptr)
                OrvexEngine::Object::DestroyImmediate(texture.Get());
        }
        text_kit::testing::DestroyGridFont(m_Font);
        for (::Material* material : {m_UIMaterial, m_KitMaterial})
        {
            if (material != nullptr)
                DestroyAndFreeObject(material);
        }
        for (::Shader* shader : {m_UIShader, m_KitShader})
        {
            if (shader != nullptr)
                DestroyAndFreeObject(shader);
        }
        ProcessPendingShaderChanges();
        CleanupShaderGlobals();
    }

    static Ref<OrvexEngine::Material> Wrap(::Material* material)
    {
        return Ref<OrvexEngine::Material>(
            reinterpret_cast<OrvexEngine::Material*>(ScriptingWrapperFor(material)));
    }
    Ref<OrvexEngine::Material> KitMaterial() const { return Wrap(m_KitMaterial); }

    // Centred at (x, y) on its parent (the canvas by default), w x h.
    GameObject* NewRect(const char* name, GameObject* parent, float x, float y, float width, float height)
    {
        GameObject* object = m_World->NewObject(name, parent);
        OrvexEngine::RectTransform* rect = object->AddComponent<OrvexEngine::RectTransform>();
        rect->set_anchoredPosition(OrvexEngine::Vector2{x, y});
        rect->set_sizeDelta(OrvexEngine::Vector2{width, height});
        return object;
    }
    // A white image of the engine's (a red one when red).
    OrvexEngine::RawImage* NewImage(const char* name, GameObject* parent, float x, float y, float width,
                                    float height, bool red = false)
    {
        GameObject* object = NewRect(name, parent, x, y, width, height);
        object->AddComponent<OrvexEngine::CanvasRenderer>();
        OrvexEngine::RawImage* image = m_World->AddScript<OrvexEngine::RawImage>(object);
        image->set_material(Wrap(m_UIMaterial));
        image->set_texture(Ref<OrvexEngine::Texture>(m_White.Get()));
        if (red)
            image->set_color(OrvexEngine::Color(1, 0, 0, 1));
        return image;
    }
    // A mask drawing nothing of its own.
    OrvexEngine::Mask* NewMask(const char* name, GameObject* parent, float size)
    {
        OrvexEngine::RawImage* image =
            NewImage(name, parent != nullptr ? parent : m_Canvas, 0, 0, size, size);
        OrvexEngine::Mask* mask = m_World->AddScript<OrvexEngine::Mask>(image->get_gameObject());
        mask->set_showGraphic(false);
        return mask;
    }
    // A kit text of the grid font at the size, in the kit's colour.
    TextKitUI* NewText(const char* text, float size, GameObject* parent, float x, float y, float width,
                       float height)
    {
        GameObject* object = NewRect("Label", parent != nullptr ? parent : m_Canvas, x, y, width, height);
        TextKitUI* label = nullptr;
        {
            LogCapture log;
            log.Expect("no font asset");
            log.Expect("left without a font");
            label = m_World->AddScript<TextKitUI>(object);
        }
        label->m_typeface = m_Font;
        label->m_textSize = size;
        label->m_unmaskedMaterial = KitMaterial();
        label->RefreshMasking();
        label->set_color(
            OrvexEngine::Color(kTextColour.r / 255.0f, kTextColour.g / 255.0f, kTextColour.b / 255.0f, 1));
        label->set_text(zembla::String::FromUtf8(text));
        return label;
    }

    // One frame of the canvas steps of the player loop, then the screen.
    std::vector<uint8_t> DrawFrame()
    {
        return DrawCanvasFrame(*screen, &OrvexEngine::Canvas::SendWillRenderCanvases);
    }
    static bool Lit(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
        return p[0] > 8 || p[1] > 8 || p[2] > 8;
    }
    static void ExpectPixel(const std::vector<uint8_t>& pixels, int x, int y, Rgb expected)
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
        EXPECT_NEAR(expected.r, p[0], 2) << "red at " << x << ", " << y;
        EXPECT_NEAR(expected.g, p[1], 2) << "green at " << x << ", " << y;
        EXPECT_NEAR(expected.b, p[2], 2) << "blue at " << x << ", " << y;
    }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    ::Shader* m_UIShader = nullptr;
    ::Shader* m_KitShader = nullptr;
    ::Material* m_UIMaterial = nullptr;
    ::Material* m_KitMaterial = nullptr;
    Ref<text_kit::TextKitFontAsset> m_Font;
    Ref<OrvexEngine::Texture2D> m_Atlas;
    Ref<OrvexEngine::Texture2D> m_White;
    GameObject* m_Canvas = nullptr;
};

// "Kit 9" at size 10 in a 40 x 20 text in the middle of the screen (pixels
// 12..51 by 22..41): glyph boxes inside the rect, nothing outside, and the
// whole screen as the golden image holds it.
TEST_F(UITextPixelGLESTest, AUITextOnAnOverlayCanvasMatchesTheGolden)
{
    NewText("Kit 9", 10.0f, nullptr, 0, 0, 40, 20);
    const std::vector<uint8_t> pixels = DrawFrame();
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            const bool inRect = x >= 12 && x < 52 && y >= 22 && y < 42;
            (inRect ? inside : outside) += Lit(pixels, x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(4 * 6 * 10, inside) << "four 6 x 10 glyph boxes";
    EXPECT_EQ(0, outside);
    EXPECT_MATCHES_GOLDEN(
        ScreenImage(pixels, kSize),
        ScreenGolden(ORVEX_TEXT_KIT_GOLDEN_DIR, "UITextOnOverlayCanvas", screen->Renderer()));
}

// Two lines of five glyphs at size 20 make a solid 60 x 40 block (pixels
// 2..61 by 12..51) under a 20 x 20 mask (pixels 22..41): the text's colour
// up to each edge of the mask and black just beyond it, where the text
// shows again once the mask is off.
TEST_F(UITextPixelGLESTest, AMaskedTextIsClippedAtTheMasksEdge)
{
    OrvexEngine::Mask* mask = NewMask("Mask", nullptr, 20);
    NewText("abcde\nabcde", 20.0f, mask->get_gameObject(), 0, 0, 60, 40);
    const std::vector<uint8_t> masked = DrawFrame();
    for (int edge : {22, 41})
    {
        const int beyond = edge == 22 ? 21 : 42;
        ExpectPixel(masked, edge, 32, kTextColour);
        ExpectPixel(masked, beyond, 32, kBlack);
        ExpectPixel(masked, 32, edge, kTextColour);
        ExpectPixel(masked, 32, beyond, kBlack);
    }

    mask->set_enabled(false);
    const std::vector<uint8_t> unmasked = DrawFrame();
    for (int beyond : {21, 42})
    {
        ExpectPixel(unmasked, beyond, 32, kTextColour);
        ExpectPixel(unmasked, 32, beyond, kTextColour);
    }
    ExpectPixel(unmasked, 1, 32, kBlack);
    ExpectPixel(unmasked, 62, 32, kBlack);
}

// The kit counts every active mask above a text (reference 2^n - 1, drawn
// where the buffer holds at least it); the canvas counts a mask per parent
// (its own reference, drawn where the buffer equals it). Under the same
// outer 40 x 40 mask (pixels 12..51) and inner 20 x 20 one (pixels 22..41),
// a red image on the left half and a kit text on the right both stop at the
// inner mask's edges.
TEST_F(UITextPixelGLESTest, AKitTextAndAnEngineImageUnderTwoNestedMasksBothDrawInsideTheInnerOne)
{
    OrvexEngine::Mask* outer = NewMask("Outer", nullptr, 40);
    OrvexEngine::Mask* inner = NewMask("Inner", outer->get_gameObject(), 20);
    NewImage("Image", inner->get_gameObject(), -12, 0, 24, 48, true);
    TextKitUI* text = NewText("ab\nab\nab", 20.0f, inner->get_gameObject(), 12, 0, 24, 60);
    const std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_EQ(3, text->m_stencilDepth);

    struct Probe
    {
        int x;
        Rgb colour;
    };
    for (const Probe& probe : {Probe{26, kRed}, Probe{38, kTextColour}})
    {
        ExpectPixel(pixels, probe.x, 22, probe.colour);
        ExpectPixel(pixels, probe.x, 41, probe.colour);
        ExpectPixel(pixels, probe.x, 21, kBlack);
        ExpectPixel(pixels, probe.x, 42, kBlack);
    }
    ExpectPixel(pixels, 22, 32, kRed);
    ExpectPixel(pixels, 21, 32, kBlack);
    ExpectPixel(pixels, 41, 32, kTextColour);
    ExpectPixel(pixels, 42, 32, kBlack);
}

// A green sprite between two letters ("a<sprite=0>b" at size 10, one line),
// left and centre aligned: the sprite's quad is drawn in green, through the
// inline graphic with the engine's canvas material and the sheet, where the
// glyph and sprite metrics put it, between the two letters' boxes in the
// text's colour.
TEST_F(UITextPixelGLESTest, AnInlineSpriteIsDrawnBetweenItsLettersLeftAndCentreAligned)
{
    Ref<OrvexEngine::Texture2D> sheet = zembla::New<OrvexEngine::Texture2D>(4, 4);
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
            sheet->SetPixel(x, y, OrvexEngine::Color(0, 1, 0, 1));
    }
    sheet->Apply();
    Ref<OrvexEngine::ScriptableObject> created =
        OrvexEngine::ScriptableObject::CreateInstanceFromType(Ref<zembla::Object>(
            reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<text_kit::TextKitSpriteAsset>())));
    Ref<text_kit::TextKitSpriteAsset> asset =
        Ref<text_kit::TextKitSpriteAsset>::FromObject(created.AsObject());
    asset->atlasTexture = Ref<OrvexEngine::Texture>(sheet.Get());
    Ref<text_kit::TextKitSprite> sprite = zembla::New<text_kit::TextKitSprite>();
    sprite->id = 0;
    sprite->width = 4.0f;
    sprite->height = 4.0f;
    sprite->xAdvance = 5.0f;
    asset->spriteRecords->Add(sprite);

    for (const int32_t alignment : {0, 1})
    {
        SCOPED_TRACE(alignment == 0 ? "left" : "centre");
        TextKitUI* label = NewText("", 10.0f, nullptr, 0, 0, 60, 20);
        label->m_useKerning = false;
        label->m_alignment = alignment;
        text_kit::TextKitInlineGraphicManager* manager =
            m_World->AddScript<text_kit::TextKitInlineGraphicManager>(label->get_gameObject());
        manager->LoadSpriteSet(asset);
        ASSERT_NE(nullptr, manager->get_childGraphic());
        manager->get_childGraphic()->set_material(Wrap(m_UIMaterial));
        label->set_text(zembla::String::FromUtf8("a<sprite=0>b"));
        const std::vector<uint8_t> pixels = DrawFrame();

        const text_kit::TextKitTextInfo& info = *label->get_layoutInfo();
        ASSERT_EQ(3, info.characterCount);
        // Where the glyph metrics put each box (the label's own units, its
        // middle at the screen's pixel 32): the first baseline an ascender
        // below the top; "a" and "b" six wide, from the baseline's ascender
        // above to its descender below; the sprite scaled by the ascender
        // over its height (8 / 4) to 8 x 8, its top on the baseline, its
        // advance 10. Centred, the line of 6 + 10 + 6 moves right by half of
        // what it leaves of the 60.
        const float ascender = text_kit::testing::kGridAscender;
        const float descender = text_kit::testing::kGridDescender;
        const float glyphWidth = text_kit::testing::kGridGlyphWidth;
        const float spriteScale = sprite->scale * ascender / sprite->height;
        const float lineWidth = text_kit::testing::kGridAdvance + sprite->xAdvance * spriteScale + glyphWidth;
        const float left = -30.0f + (alignment == 1 ? (60.0f - lineWidth) / 2.0f : 0.0f);
        const float baseline = 10.0f - ascender;
        const auto probe = [](float x0, float x1, float y0, float y1)
        {
            return std::pair<int, int>{static_cast<int>(std::floor(32.0f + (x0 + x1) / 2)),
                                       static_cast<int>(std::floor(32.0f + (y0 + y1) / 2))};
        };
        const float spriteLeft = left + text_kit::testing::kGridAdvance;
        const float bLeft = spriteLeft + sprite->xAdvance * spriteScale;
        const auto [aX, aY] = probe(left, left + glyphWidth, baseline + descender, baseline + ascender);
        const auto [spriteX, spriteY] = probe(spriteLeft, spriteLeft + sprite->width * spriteScale,
                                              baseline - sprite->height * spriteScale, baseline);
        const auto [bX, bY] = probe(bLeft, bLeft + glyphWidth, baseline + descender, baseline + ascender);
        ExpectPixel(pixels, spriteX, spriteY, kGreen);
        ExpectPixel(pixels, aX, aY, kTextColour);
        ExpectPixel(pixels, bX, bY, kTextColour);
        // Between the boxes: the gap of two before "b", and below the
        // letters beside the sprite, nothing.
        ExpectPixel(pixels, static_cast<int>(std::floor(32.0f + bLeft - 1.0f)), aY, kBlack);
        ExpectPixel(pixels, aX, spriteY - 3, kBlack);
        OrvexEngine::Object::DestroyImmediate(label->get_gameObject());
    }
    OrvexEngine::Object::DestroyImmediate(asset.Get(), true);
    OrvexEngine::Object::DestroyImmediate(sheet.Get(), true);
}
} // namespace
