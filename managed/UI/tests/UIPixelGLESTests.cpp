// Script graphics drawn on the software rasteriser: a 64 x 64 screen
// cleared to black under an overlay canvas of one unit per pixel, the frame's
// canvas steps run as the player loop runs them, probes read back from the
// screen (bottom row first, as the canvas counts).
#include "managed/UI/Controls/Button.h"
#include "managed/UI/Controls/ScrollRect.h"
#include "managed/UI/Events/Raycasters.h"
#include "managed/UI/Events/StandaloneInputModules.h"
#include "managed/UI/Graphics/Image.h"
#include "managed/UI/Graphics/MeshEffects.h"
#include "managed/UI/Graphics/Text.h"
#include "managed/UI/Masking/Mask.h"
#include "managed/UI/Masking/RectMask2D.h"

#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/UI/tests/CanvasFrameGLES.h"
#include "Runtime/UI/tests/PixelScreenGLES.h"
#include "Testing/ScopedJobQueue.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "managed/UI/tests/ManagedUITestSupport.h"
#include "managed/UI/tests/TestFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using Object = OrvexEngine::Object;
using Texture2D = OrvexEngine::Texture2D;
using Sprite = OrvexEngine::Sprite;
using Image = OrvexEngine::Image;
using zembla::Ref;

constexpr int kSize = 64;

struct Rgb
{
    int r, g, b;
};

// The screen, the job queue and the screen size outlive the script world, so
// the canvases release their buffers on the device that made them.
struct PixelScreenAndJobs
{
    PixelScreenAndJobs() : jobs(3), screen(PixelScreenGLES::Create(kSize))
    {
        m_PreviousScreen = GetScreenManagerPtr();
        SetScreenManager(new FixedScreen(kSize, kSize));
    }
    ~PixelScreenAndJobs() { SetScreenManager(m_PreviousScreen); }
    ScopedJobQueue jobs;
    std::unique_ptr<PixelScreenGLES> screen;

private:
    ScreenManager* m_PreviousScreen = nullptr;
};

class UIPixelGLESTest : public PixelScreenAndJobs, public ui_test::ManagedUITest
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, screen) << "no OpenGL ES device on the test context";
        ManagedUITest::SetUp();
        m_Shader = ProduceShaderFromRecord(WriteShaderRecord(MakeUIDefaultShaderFixture(1)));
        ASSERT_NE(nullptr, m_Shader);
        m_Material = ::Material::CreateMaterial(*m_Shader, 0);
        m_Canvas = NewCanvas("Canvas");
        m_Canvas->GetComponent<OrvexEngine::Canvas>()->set_renderMode(kRenderModeScreenSpaceOverlay);
    }
    void TearDown() override
    {
        for (const Ref<Sprite>& sprite : m_Sprites)
            ui_test::DestroyTestSprite(sprite.Get());
        m_Sprites.clear();
        for (const Ref<Texture2D>& texture : m_Textures)
            Object::DestroyImmediate(texture.Get());
        m_Textures.clear();
        ManagedUITest::TearDown();
        for (auto it = m_Natives.rbegin(); it != m_Natives.rend(); ++it)
            DestroyObjectImmediate(*it, 0);
        m_Natives.clear();
        if (Object::op_Implicit(Graphic::s_SharedWorkMesh.Get()))
            Object::DestroyImmediate(Graphic::s_SharedWorkMesh.Get());
        Graphic::s_SharedWorkMesh = Ref<OrvexEngine::Mesh>();
        if (m_Material != nullptr)
            DestroyAndFreeObject(m_Material);
        if (m_Shader != nullptr)
        {
            DestroyAndFreeObject(m_Shader);
            ProcessPendingShaderChanges();
            CleanupShaderGlobals();
        }
    }

    // A texture whose texel (x, y) is texel(x, y).
    Ref<Texture2D> NewTexture(int32_t width, int32_t height, const std::function<Rgb(int, int)>& texel)
    {
        Ref<Texture2D> texture = zembla::New<Texture2D>(width, height);
        m_Textures.push_back(texture);
        for (int32_t y = 0; y < height; ++y)
        {
            for (int32_t x = 0; x < width; ++x)
            {
                const Rgb c = texel(x, y);
                texture->SetPixel(x, y, Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f));
            }
        }
        texture->Apply();
        return texture;
    }
    Ref<Sprite> NewSprite(const Ref<Texture2D>& texture, Vector4 border = Vector4(0, 0, 0, 0))
    {
        const Rect rect(0, 0, static_cast<float>(texture->get_width()),
                        static_cast<float>(texture->get_height()));
        m_Sprites.push_back(ui_test::NewTestSprite(texture.Get(), rect, border, 100.0f));
        return m_Sprites.back();
    }
    // An image of the sprite drawn with the UI program, centred at (x, y)
    // screen pixels from the canvas's centre.
    Image* NewImage(const char* name, const Ref<Sprite>& sprite, float x, float y, float width, float height,
                    GameObject* parent = nullptr)
    {
        GameObject* object =
            NewRect(name, parent != nullptr ? parent : m_Canvas, x, y, width, height)->get_gameObject();
        object->AddComponent<CanvasRenderer>();
        Image* image = AddScript<Image>(object);
        image->set_sprite(sprite);
        image->set_material(Ref<OrvexEngine::Material>(
            reinterpret_cast<OrvexEngine::Material*>(ScriptingWrapperFor(m_Material))));
        return image;
    }

    // One frame of the canvas steps of the player loop, then the screen.
    std::vector<uint8_t> DrawFrame() { return DrawCanvasFrame(*screen, &Canvas::SendWillRenderCanvases); }
    static void ExpectPixel(const std::vector<uint8_t>& pixels, int x, int y, Rgb expected)
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
        EXPECT_NEAR(expected.r, p[0], 2) << "red at " << x << ", " << y;
        EXPECT_NEAR(expected.g, p[1], 2) << "green at " << x << ", " << y;
        EXPECT_NEAR(expected.b, p[2], 2) << "blue at " << x << ", " << y;
    }

    ::Shader* m_Shader = nullptr;
    ::Material* m_Material = nullptr;
    GameObject* m_Canvas = nullptr;
    std::vector<Ref<Texture2D>> m_Textures;
    std::vector<Ref<Sprite>> m_Sprites;
    // Fonts, their textures and materials, destroyed after the world.
    std::vector<::Object*> m_Natives;
    ui_test::ScopedTestFontConfig m_Fonts;
};

// A 16 x 16 sprite with 4-texel borders: every corner texel its own colour,
// the edges and the centre plain. Sliced to 48 x 32 in the middle of the
// screen (pixels 8..55 by 16..47) its corners keep one texel per pixel.
TEST_F(UIPixelGLESTest, ASlicedImageKeepsItsCornerTexelsUnscaled)
{
    const Rgb centre{40, 200, 90};
    auto texel = [&](int x, int y) -> Rgb
    {
        const bool cornerX = x < 4 || x >= 12;
        const bool cornerY = y < 4 || y >= 12;
        if (cornerX && cornerY)
            return {30 + 50 * (x % 4), 30 + 50 * (y % 4), (x < 4 ? 60 : 120) + (y < 4 ? 0 : 100)};
        if (cornerX || cornerY)
            return {220, 220, 30};
        return centre;
    };
    Ref<Texture2D> texture = NewTexture(16, 16, texel);
    Image* image = NewImage("Sliced", NewSprite(texture, Vector4(4, 4, 4, 4)), 0, 0, 48, 32);
    image->set_type(Image::Sliced);

    const std::vector<uint8_t> pixels = DrawFrame();
    struct Corner
    {
        int texelX, texelY, screenX, screenY;
    };
    const Corner corners[] = {{0, 0, 8, 16}, {12, 0, 52, 16}, {0, 12, 8, 44}, {12, 12, 52, 44}};
    for (const Corner& corner : corners)
    {
        for (int j = 0; j < 4; ++j)
        {
            for (int i = 0; i < 4; ++i)
                ExpectPixel(pixels, corner.screenX + i, corner.screenY + j,
                            texel(corner.texelX + i, corner.texelY + j));
        }
    }
    ExpectPixel(pixels, 32, 32, centre);
    ExpectPixel(pixels, 20, 30, centre);
    ExpectPixel(pixels, 7, 30, {0, 0, 0});
    ExpectPixel(pixels, 56, 30, {0, 0, 0});
}

// "AaBb" in white at size 16 in a 40 x 20 text in the middle of the screen
// (pixels 12..51 by 22..41): glyph pixels inside the rect, none outside.
TEST_F(UIPixelGLESTest, AOneWordTextDrawsGlyphPixelsInsideItsRectOnly)
{
    TextRenderingPrivate::Font& font = ui_test::NewTestFont(true, 16, m_Natives);
    ::Material* fontMaterial = ::Material::CreateMaterial(*m_Shader, 0);
    m_Natives.push_back(fontMaterial);
    fontMaterial->SetTexture(FastPropertyName::LookupOrRegister("_MainTex"), font.GetTexturePPtr());
    font.SetDefaultMaterial(PPtr<::Material>(fontMaterial));
    GameObject* object = NewRect("Text", m_Canvas, 0, 0, 40, 20)->get_gameObject();
    object->AddComponent<CanvasRenderer>();
    Text* text = AddScript<Text>(object);
    text->set_material(Ref<OrvexEngine::Material>(
        reinterpret_cast<OrvexEngine::Material*>(ScriptingWrapperFor(m_Material))));
    text->set_font(ui_test::ScriptFont(font));
    text->set_fontSize(16);
    text->set_text(zembla::String::FromUtf8("AaBb"));

    const std::vector<uint8_t> pixels = DrawFrame();
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
            const bool lit = p[0] > 8 || p[1] > 8 || p[2] > 8;
            const bool inRect = x >= 12 && x < 52 && y >= 22 && y < 42;
            (inRect ? inside : outside) += lit ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 40) << "the glyphs are drawn";
    EXPECT_EQ(0, outside) << "nothing is drawn outside the text's rect";
    text->get_cachedGenerator()->Dispose();

    // The glyphs' exact pixels hold for one renderer and one glyph
    // rasteriser: the golden is named after both, and a configuration
    // without its golden only has the probes above (the test skips).
    EXPECT_MATCHES_GOLDEN(ScreenImage(pixels, kSize),
                          ScreenGolden(ORVEX_MANAGED_UI_GOLDEN_DIR, "OneWordText", screen->GlyphRenderer()));
}

// A red 16 x 16 image with a shadow over a white one filling the screen: the
// shadow is black at half alpha one pixel right and down of the red square
// (pixels 24..39 each way).
TEST_F(UIPixelGLESTest, AShadowDrawsBlackAtHalfAlphaOnePixelRightAndDown)
{
    Ref<Texture2D> white = NewTexture(4, 4, [](int, int) { return Rgb{255, 255, 255}; });
    Ref<Texture2D> red = NewTexture(4, 4, [](int, int) { return Rgb{255, 0, 0}; });
    NewImage("Backdrop", NewSprite(white), 0, 0, kSize, kSize);
    Image* square = NewImage("Square", NewSprite(red), 0, 0, 16, 16);
    AddScript<Shadow>(square->get_gameObject());

    const std::vector<uint8_t> pixels = DrawFrame();
    const Rgb half{128, 128, 128};
    ExpectPixel(pixels, 40, 30, half);
    ExpectPixel(pixels, 30, 23, half);
    ExpectPixel(pixels, 40, 23, half);
    ExpectPixel(pixels, 39, 24, {255, 0, 0}); // the square lies over its shadow
    ExpectPixel(pixels, 32, 32, {255, 0, 0});
    ExpectPixel(pixels, 23, 30, {255, 255, 255}); // nothing left of the square
    ExpectPixel(pixels, 30, 40, {255, 255, 255}); // nothing above it
    ExpectPixel(pixels, 41, 30, {255, 255, 255});
}

// A red 48 x 48 image under a 20 x 20 mask in the middle of the screen
// (pixels 22..41 each way): red inside the mask rect, the clear colour just
// outside each of its edges. The stencil mask draws its own white graphic
// first, the rect mask nothing.
struct MaskCase
{
    const char* name;
    bool stencil;
};

class UIMaskPixelGLESTest : public UIPixelGLESTest, public ::testing::WithParamInterface<MaskCase>
{
};

TEST_P(UIMaskPixelGLESTest, AMaskedGraphicDrawsOnlyInsideTheMaskRect)
{
    Ref<Texture2D> white = NewTexture(4, 4, [](int, int) { return Rgb{255, 255, 255}; });
    Ref<Texture2D> red = NewTexture(4, 4, [](int, int) { return Rgb{255, 0, 0}; });
    GameObject* mask = nullptr;
    if (GetParam().stencil)
    {
        mask = NewImage("Mask", NewSprite(white), 0, 0, 20, 20)->get_gameObject();
        AddScript<Mask>(mask);
    }
    else
    {
        mask = NewRect("Mask", m_Canvas, 0, 0, 20, 20)->get_gameObject();
        AddScript<RectMask2D>(mask);
    }
    NewImage("Masked", NewSprite(red), 0, 0, 48, 48, mask);

    const std::vector<uint8_t> pixels = DrawFrame();
    const Rgb inside{255, 0, 0};
    const Rgb outside{0, 0, 0};
    for (int edge : {22, 41})
    {
        const int beyond = edge == 22 ? 21 : 42;
        ExpectPixel(pixels, edge, 32, inside);
        ExpectPixel(pixels, beyond, 32, outside);
        ExpectPixel(pixels, 32, edge, inside);
        ExpectPixel(pixels, 32, beyond, outside);
    }
    ExpectPixel(pixels, 10, 10, outside);
    ExpectPixel(pixels, 50, 50, outside);
}

INSTANTIATE_TEST_SUITE_P(Masks, UIMaskPixelGLESTest,
                         ::testing::Values(MaskCase{"Stencil", true}, MaskCase{"Rect", false}),
                         [](const ::testing::TestParamInfo<MaskCase>& info)
                         { return std::string(info.param.name); });
// A scroll view in the middle of the screen: a 20 x 20 viewport under a rect
// mask (pixels 22..41) over content of two 20 x 20 children side by side, red
// then green. Scrolled half way, the viewport shows the red child's right
// half and the green child's left half; the green child's right half, past
// the viewport, is clipped.
TEST_F(UIPixelGLESTest, AScrollViewScrolledByHalfAChildShowsBothHalvesInsideItsViewportOnly)
{
    Ref<Texture2D> red = NewTexture(4, 4, [](int, int) { return Rgb{255, 0, 0}; });
    Ref<Texture2D> green = NewTexture(4, 4, [](int, int) { return Rgb{0, 255, 0}; });
    GameObject* scrollObject = NewRect("Scroll View", m_Canvas, 0, 0, 20, 20)->get_gameObject();
    OrvexEngine::RectTransform* viewport = NewRect("Viewport", scrollObject, 0, 0, 20, 20);
    AddScript<RectMask2D>(viewport->get_gameObject());
    OrvexEngine::RectTransform* content = NewRect("Content", viewport->get_gameObject(), 0, 0, 40, 20);
    content->set_pivot(Vector2(0.0f, 0.5f));
    content->set_anchorMin(Vector2(0.0f, 0.5f));
    content->set_anchorMax(Vector2(0.0f, 0.5f));
    content->set_anchoredPosition(Vector2(0.0f, 0.0f));
    NewImage("Red", NewSprite(red), -10, 0, 20, 20, content->get_gameObject());
    NewImage("Green", NewSprite(green), 10, 0, 20, 20, content->get_gameObject());
    ScrollRect* scroll = AddScript<ScrollRect>(scrollObject);
    scroll->set_viewport(Ref<OrvexEngine::RectTransform>(viewport));
    scroll->set_content(Ref<OrvexEngine::RectTransform>(content));
    scroll->set_vertical(false);
    DrawFrame();
    scroll->set_horizontalFraction(0.5f);

    const std::vector<uint8_t> pixels = DrawFrame();
    ExpectPixel(pixels, 24, 32, {255, 0, 0});
    ExpectPixel(pixels, 31, 32, {255, 0, 0});
    ExpectPixel(pixels, 32, 32, {0, 255, 0});
    ExpectPixel(pixels, 40, 32, {0, 255, 0});
    // The green child's far half is clipped, and nothing shows beside or
    // above the viewport.
    ExpectPixel(pixels, 43, 32, {0, 0, 0});
    ExpectPixel(pixels, 20, 32, {0, 0, 0});
    ExpectPixel(pixels, 32, 44, {0, 0, 0});
}

// A tap on a tinted button in the middle of the screen with the mouse
// standing in for a finger: down over it, released, and moved off in the
// next frame, as a lifted finger leaves. The press shows the pressed tint at
// the centre once its 0.1 s fade has run; the release shows the highlighted
// tint while the pointer is still over it, and 0.1 s after the pointer has
// left the normal tint is back.
TEST_F(UIPixelGLESTest, ATapOnATintedButtonShowsThePressedTintThenTheNormalOne)
{
    constexpr int kMouseLeft = 323;
    EventSystem* events = AddScript<EventSystem>(NewObject("Events"));
    AddScript<StandaloneInputModule>(events->get_gameObject())->set_forceModuleActive(true);
    AddScript<GraphicRaycaster>(m_Canvas);
    Ref<Texture2D> white = NewTexture(4, 4, [](int, int) { return Rgb{255, 255, 255}; });
    Image* image = NewImage("Button", NewSprite(white), 0, 0, 32, 32);
    Button* button = AddScript<Button>(image->get_gameObject());
    ColorBlock colors = ColorBlock::Defaults();
    colors.m_NormalColor = Color(0.2f, 0.4f, 0.8f, 1.0f);
    colors.m_HighlightedColor = Color(0.2f, 0.8f, 0.2f, 1.0f);
    colors.m_PressedColor = Color(0.9f, 0.1f, 0.1f, 1.0f);
    button->set_colors(colors);
    // Not selectable: a selected button would keep its highlighted look.
    Navigation navigation = Navigation::Defaults();
    navigation.set_mode(kNavigationModeNone);
    button->set_navigation(navigation);
    const Rgb normal{51, 102, 204};
    const Rgb pressed{230, 26, 26};
    InputManager& input = GetInputManager();
    input.SetMousePosition(Vector2f(1.0f, 1.0f));
    World().StepSeconds(0.12);
    ExpectPixel(DrawFrame(), 32, 32, normal);

    input.SetMousePosition(Vector2f(32.0f, 32.0f));
    World().Step();
    input.SetKeyState(kMouseLeft, true);
    World().StepSeconds(0.12);
    ExpectPixel(DrawFrame(), 32, 32, pressed);

    input.SetKeyState(kMouseLeft, false);
    World().Step();
    EXPECT_EQ(kInteractionStateHighlighted, button->get_currentState());
    input.SetMousePosition(Vector2f(1.0f, 1.0f));
    World().Step();
    EXPECT_EQ(kInteractionStateNormal, button->get_currentState());
    World().StepSeconds(0.1);
    ExpectPixel(DrawFrame(), 32, 32, normal);
    ExpectPixel(DrawFrame(), 12, 32, {0, 0, 0});
    events->SetSelected(nullptr);
    EventSystem::set_current(nullptr);
}
} // namespace
