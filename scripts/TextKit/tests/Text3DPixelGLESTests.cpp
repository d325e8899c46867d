// A 3D kit text drawn the way the player draws it, on the software
// rasteriser: "Hg" at 32 pixels in a distance-field font of DejaVu Sans
// (rendered at 32 pixels per em), its material on the kit's distance-field
// shader, rebuilt in the camera's pre-render callback and drawn by an
// orthographic camera of one unit per pixel onto a 64 x 64 screen cleared to
// black. Probes of the face and outline colours, then the whole screen
// against a golden image; and the mask keywords clipping it to _ClipRect.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/UI/tests/PixelScreenGLES.h"
#include "Testing/Graphics/GLESTestContext.h"
#include "Testing/LogCapture.h"
#include "Testing/ScopedJobQueue.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"
#include "Tools/FontAssetMaker/DistanceFieldFont.h"
#include "Tools/FontAssetMaker/DistanceFieldShader.h"
#include "Tools/FontAssetMaker/FontAssetFile.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitContainer.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"
#include "scripts/TextKit/TextKitShaderIds.h"
#include "scripts/TextKit/TextKitTextInfo.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::GameObject;
using text_kit::TextKit3D;
using zembla::Ref;
namespace maker = font_asset_maker;

constexpr int kSize = 64;
constexpr float kTextSize = 32.0f;

// The text's (vertex) colour.
constexpr float kFace[3] = {0.2f, 0.8f, 1.0f};

// The kit's shader as the font's material draws with it.
ShaderFixture DistanceFieldShader()
{
    ShaderFixture shader;
    std::string error;
    EXPECT_TRUE(maker::MakeDistanceFieldShader(ORVEX_TEXT_KIT_SHADER_FILE, "TextKit Test/Distance Field", 1,
                                               shader, error))
        << error;
    return shader;
}

// The screen and the job queue outlive the script world; the screen size is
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

class Text3DPixelGLESTest : public PixelScreenAndJobs, public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, screen) << "no OpenGL ES device on the test context";
        m_World = std::make_unique<script_world::ScriptWorld>();

        maker::DistanceFieldSettings settings;
        settings.fontPath = ORVEX_TEXT_KIT_FONT_FILE;
        settings.pixelSize = static_cast<int>(kTextSize);
        settings.spread = 4;
        settings.codes = {' ', 'H', '_', 'g'};
        maker::DistanceFieldFont font;
        std::string error;
        ASSERT_TRUE(maker::RenderDistanceFieldFont(settings, font, error)) << error;
        m_Shader = ProduceShaderFromRecord(WriteShaderRecord(DistanceFieldShader()));
        ASSERT_NE(nullptr, m_Shader);
        maker::FontAssetDescription description;
        description.name = "Hg Test";
        description.sourceFontPath = "DejaVuSans.ttf";
        description.shader = m_Shader;
        m_Font = std::make_unique<maker::FontAssetObjects>();
        ASSERT_TRUE(maker::MakeFontAssetObjects(font, description, *m_Font, error)) << error;
        // The atlas goes to the device, and the material's values (written
        // straight into its saved properties) are built again, as after a load.
        m_Font->atlas->UpdateImageData();
        m_Font->material->ClearProperties();

        GameObject* cameraObject = m_World->NewObject("Camera");
        OrvexEngine::Camera* camera = cameraObject->AddComponent<OrvexEngine::Camera>();
        camera->set_orthographic(true);
        camera->set_orthographicSize(kSize / 2.0f);
        camera->set_nearClipPlane(0.5f);
        camera->set_farClipPlane(20.0f);
        camera->set_clearFlags(OrvexEngine::kCameraClearSolidColor);
        camera->set_backgroundColor(OrvexEngine::Color(0.0f, 0.0f, 0.0f, 1.0f));
        m_CameraTransform = camera->get_transform();
        m_Camera = static_cast<::Camera*>(ScriptingObjectGetCachedPtr(FromManagedObject(camera)));
        ASSERT_NE(nullptr, m_Camera);

        GameObject* label = m_World->NewObject("Hg");
        {
            LogCapture log;
            log.Expect("no font asset");
            log.Expect("left without a font");
            m_Text = m_World->AddScript<TextKit3D>(label);
        }
        m_Text->m_typeface = m_Font->asset;
        m_Text->ReloadFontAsset();
        m_Text->m_orthographicScale = true;
        m_Text->set_textSize(kTextSize);
        m_Text->m_areaWidth = static_cast<float>(kSize);
        m_Text->m_areaHeight = static_cast<float>(kSize);
        m_Text->set_color(OrvexEngine::Color(kFace[0], kFace[1], kFace[2], 1.0f));
        m_Text->set_materialOutlineColor(OrvexEngine::Color32(255, 0, 0, 255));
        // A quarter of the spread: half an atlas pixel (a screen pixel)
        // each side of the glyphs' edges.
        m_Text->set_materialOutlineWidth(0.25f);
        m_Text->set_text(zembla::String::FromUtf8("Hg"));
    }
    void TearDown() override
    {
        if (m_World == nullptr)
            return; // nothing was made
        text_kit::TextKitRebuildQueue::FlushBeforeRender(nullptr);
        // The per-object copy the outline settings made of the font's material.
        if (m_Text != nullptr && m_Font != nullptr)
        {
            ::Object* instance =
                ScriptingObjectGetCachedPtr(FromManagedObject(m_Text->m_instanceMaterial.Get()));
            if (instance != nullptr && instance != m_Font->material)
                DestroyObjectImmediate(instance, 0);
        }
        m_Text = nullptr;
        m_World.reset();
        m_Font.reset();
        if (m_Shader != nullptr)
            DestroyObjectImmediate(m_Shader, 0);
        ProcessPendingShaderChanges();
        CleanupShaderGlobals();
    }

    // One frame of the camera alone onto the cleared screen, then its pixels.
    std::vector<uint8_t> DrawFrame()
    {
        GfxDevice& device = GetGfxDevice();
        device.BeginFrame();
        screen->Clear();
        m_Camera->Render(0);
        std::vector<uint8_t> pixels = screen->Pixels();
        device.EndFrame();
        return pixels;
    }
    static const uint8_t* Pixel(const std::vector<uint8_t>& pixels, int x, int y)
    {
        return &pixels[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4];
    }
    static bool Lit(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const uint8_t* p = Pixel(pixels, x, y);
        return p[0] > 8 || p[1] > 8 || p[2] > 8;
    }
    // The lit pixels left of column `split` and from it on.
    static std::pair<int, int> LitEachSide(const std::vector<uint8_t>& pixels, int split)
    {
        std::pair<int, int> counts{0, 0};
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (Lit(pixels, x, y))
                    ++(x < split ? counts.first : counts.second);
        return counts;
    }
    // Mostly the face's colour (blue and green, little red).
    static bool FaceLike(const uint8_t* p) { return p[2] > 200 && p[1] > 150 && p[0] < 110; }
    // The outline's red over black, at any coverage above a quarter.
    static bool OutlineLike(const uint8_t* p) { return p[0] > 64 && p[1] < 24 && p[2] < 24; }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    std::unique_ptr<maker::FontAssetObjects> m_Font;
    ::Shader* m_Shader = nullptr;
    ::Camera* m_Camera = nullptr;
    OrvexEngine::Transform* m_CameraTransform = nullptr;
    TextKit3D* m_Text = nullptr;
};

TEST_F(Text3DPixelGLESTest, HgAt32PixelsDrawsItsFaceAndOutlineAndMatchesTheGolden)
{
    // The first frame's pre-render callback builds the mesh; the camera is
    // then centred on it, to the pixel.
    DrawFrame();
    ASSERT_EQ(2, m_Text->get_layoutInfo()->characterCount) << "built before the camera rendered";
    const OrvexEngine::Vector3 centre = m_Text->get_bounds().get_center();
    m_CameraTransform->set_position(OrvexEngine::Vector3(std::round(centre.x), std::round(centre.y), -10.0f));
    const std::vector<uint8_t> pixels = DrawFrame();

    // Lit pixels only around the middle (the two glyphs are about 40 x 30
    // pixels together, the g's tail included), in the face's colour inside
    // the strokes and the outline's along their edges.
    int lit = 0;
    int face = 0;
    int outline = 0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            if (!Lit(pixels, x, y))
                continue;
            ++lit;
            EXPECT_TRUE(x >= 6 && x < 58 && y >= 8 && y < 56)
                << "lit far from the text at " << x << ", " << y;
            face += FaceLike(Pixel(pixels, x, y)) ? 1 : 0;
            outline += OutlineLike(Pixel(pixels, x, y)) ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 200) << "the glyphs are drawn";
    EXPECT_GT(face, 30) << "the face colour inside the strokes";
    EXPECT_GT(outline, 30) << "the outline colour along the edges";

    // Across the H's left stem, a quarter of the way up its height: the first
    // lit pixel from the left is the outline's alone, the face a pixel or two
    // further in.
    int top = 0;
    int bottom = kSize;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize / 2 - 8; ++x)
        {
            if (Lit(pixels, x, y))
            {
                top = std::max(top, y);
                bottom = std::min(bottom, y);
            }
        }
    }
    ASSERT_LT(bottom, top) << "the H's left stem";
    const int row = bottom + (top - bottom) / 4;
    int x = 0;
    while (x < kSize && !Lit(pixels, x, row))
        ++x;
    ASSERT_LT(x, kSize) << "the stem crosses row " << row;
    const uint8_t* edge = Pixel(pixels, x, row);
    EXPECT_TRUE(edge[1] < 16 && edge[2] < 16) << "the outline's red alone at " << x << ", " << row << ": "
                                              << int(edge[0]) << " " << int(edge[1]) << " " << int(edge[2]);
    int faceAt = x;
    while (faceAt < kSize && !FaceLike(Pixel(pixels, faceAt, row)))
        ++faceAt;
    EXPECT_LE(faceAt - x, 3) << "the face just inside the outline, row " << row;

    // The exact pixels hold for one renderer and one glyph rasteriser: the
    // golden is named after both, and a configuration without its golden
    // only has the probes above (the test skips).
    EXPECT_MATCHES_GOLDEN(ScreenImage(pixels, kSize),
                          ScreenGolden(ORVEX_TEXT_KIT_GOLDEN_DIR, "Hg", screen->GlyphRenderer()));
}

// The material the renderer draws takes a mask keyword and a clip rectangle
// over the left half of the text (in the text's own units): the engine picks
// the keyword's variant, which cuts the glyphs at the rectangle's right edge.
// Without the keyword the whole text draws again.
TEST_F(Text3DPixelGLESTest, AMaskKeywordClipsTheTextToTheClipRect)
{
    DrawFrame();
    const OrvexEngine::Vector3 centre = m_Text->get_bounds().get_center();
    m_CameraTransform->set_position(OrvexEngine::Vector3(std::round(centre.x), std::round(centre.y), -10.0f));
    // The screen's column 32 starts at the rounded centre; the cut lies within
    // a pixel of it.
    constexpr int kCut = kSize / 2;
    const std::pair<int, int> whole = LitEachSide(DrawFrame(), kCut);
    ASSERT_GT(whole.first, 100) << "the H";
    ASSERT_GT(whole.second, 100) << "the g";

    const OrvexEngine::Vector4 leftHalf(centre.x - kSize / 2.0f, centre.y, kSize / 2.0f,
                                        static_cast<float>(kSize));
    Ref<OrvexEngine::Material> material = m_Text->get_material();
    ASSERT_NE(nullptr, material.Get());
    text_kit::TextKitShaderIds::RegisterPropertyIds();
    const Ref<zembla::String> keywords[] = {text_kit::TextKitShaderIds::HardMaskKeyword,
                                            text_kit::TextKitShaderIds::SoftMaskKeyword,
                                            text_kit::TextKitShaderIds::SpareMaskKeyword};
    for (const Ref<zembla::String>& keyword : keywords)
    {
        SCOPED_TRACE(keyword->ToUtf8());
        if (keyword.Get() == text_kit::TextKitShaderIds::HardMaskKeyword.Get())
            m_Text->ApplyMaskMode(1, leftHalf); // the kit's own road to the hard mask
        else
        {
            material->EnableKeyword(keyword);
            material->SetVector(text_kit::TextKitShaderIds::ClipRectId, leftHalf);
        }
        ASSERT_EQ(material.Get(), m_Text->get_material().Get()) << "the mask is on the drawn material";
        const std::vector<uint8_t> pixels = DrawFrame();
        const std::pair<int, int> clipped = LitEachSide(pixels, kCut + 1);
        EXPECT_GT(clipped.first, whole.first * 3 / 4) << "the H stays";
        EXPECT_EQ(0, clipped.second) << "nothing right of the clip rectangle";
        material->DisableKeyword(keyword);
        EXPECT_EQ(whole, LitEachSide(DrawFrame(), kCut)) << "unmasked again";
    }
}

// Two texts on the font's shared material, one above the other: the upper
// one overflows a container 24 wide in masking mode and is cut to it, the
// lower one draws whole.
TEST_F(Text3DPixelGLESTest, AMaskedTextIsCutAndAnotherOnTheSameFontDrawsWhole)
{
    m_Text->get_gameObject()->SetActive(false);
    const auto newText = [this](const char* name, float y)
    {
        GameObject* object = m_World->NewObject(name);
        object->get_transform()->set_position(OrvexEngine::Vector3(0.0f, y, 0.0f));
        TextKit3D* text = nullptr;
        {
            LogCapture log;
            log.Expect("no font asset");
            log.Expect("left without a font");
            text = m_World->AddScript<TextKit3D>(object);
        }
        text->m_typeface = m_Font->asset;
        text->ReloadFontAsset();
        text->m_orthographicScale = true;
        text->m_wrapWords = false;
        text->set_textSize(kTextSize);
        text->set_color(OrvexEngine::Color(kFace[0], kFace[1], kFace[2], 1.0f));
        return text;
    };
    TextKit3D* masked = newText("Masked", 16.0f);
    text_kit::TextKitContainer* container =
        m_World->AddScript<text_kit::TextKitContainer>(masked->get_gameObject());
    container->set_width(24.0f);
    container->set_height(32.0f);
    masked->m_overflow = 2;
    masked->set_text(zembla::String::FromUtf8("HgHg"));
    TextKit3D* whole = newText("Whole", -16.0f);
    whole->m_areaWidth = static_cast<float>(kSize);
    whole->m_areaHeight = static_cast<float>(kSize) / 2.0f;
    whole->set_text(zembla::String::FromUtf8("HgHg"));
    m_CameraTransform->set_position(OrvexEngine::Vector3(0.0f, 0.0f, -10.0f));
    const std::vector<uint8_t> pixels = DrawFrame();
    ASSERT_TRUE(masked->m_isMaskingActive);

    // Per half of the screen: lit pixels inside columns 19 to 44 (the
    // container's 24 and a pixel of antialiasing each side) and outside.
    std::pair<int, int> halves[2] = {{0, 0}, {0, 0}};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (Lit(pixels, x, y))
            {
                std::pair<int, int>& half = halves[y < kSize / 2 ? 0 : 1];
                ++(x >= 19 && x <= 44 ? half.first : half.second);
            }
    const bool upperFirst = halves[1].second < halves[0].second;
    const std::pair<int, int>& cut = upperFirst ? halves[1] : halves[0];
    const std::pair<int, int>& drawnWhole = upperFirst ? halves[0] : halves[1];
    EXPECT_GT(cut.first, 50) << "the masked text inside its container";
    EXPECT_EQ(0, cut.second) << "nothing of it outside";
    EXPECT_GT(drawnWhole.second, 50) << "the other text is not cut";
    EXPECT_FALSE(OrvexEngine::Object::op_Equality(masked->get_material().Get(), whole->get_material().Get()));
}
} // namespace
