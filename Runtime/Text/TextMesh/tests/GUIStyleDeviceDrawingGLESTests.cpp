// GUI styles drawn on the software rasteriser through the clip materials: a
// 64 x 64 screen cleared to black, one GUI repaint pass with a clip pushed,
// the pixels read back (bottom row first).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/Style/GUIStyleDrawing.h"
#include "Runtime/Player/Modules/IMGUIModuleRegistration.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Text/Layout/GUIStyleText.h"
#include "Runtime/Text/Layout/TextMeshGenerator.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Text/TextMesh/GUIStyleDeviceDrawing.h"
#include "Runtime/Text/tests/FontTestSupport.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/UI/tests/PixelScreenGLES.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

namespace
{
// Width and height are the same, and At relies on this value to turn rows over.
constexpr int kSize = 64;
// The clip, in GUI pixels (y down from the top of the screen).
const Rectf kClip(8.0f, 8.0f, 32.0f, 16.0f);

// Gives each test a real rasterised screen, fixture-made clip materials, a small dynamic font and
// a framed button texture. The style hooks and the text rendering interface are global, so both
// are saved on the way in and put back on the way out.
class GUIStyleDeviceDrawingTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        SetScreenManager(new FixedScreen(kSize, kSize));
        m_Screen = PixelScreenGLES::Create(kSize);
        ASSERT_NE(nullptr, m_Screen) << "no OpenGL ES device on the test context";
        m_Screen->Clear();
        // The plain variant comes first, so index 0 is the clip material and index 1 the text clip
        // material.
        for (bool text : {false, true})
        {
            Shader* shader =
                ProduceShaderFromRecord(WriteShaderRecord(MakeGUITextureClipShaderFixture(1, text)));
            ASSERT_NE(nullptr, shader);
            m_Shaders.push_back(shader);
            m_Materials.push_back(Material::CreateMaterial(*shader, 0));
        }
        SetGUIClipMaterials(m_Materials[0], m_Materials[1]);
        // The copy is taken before the module start-up and the two installs below, so it holds the
        // hooks as they were before this test.
        m_SavedHooks = GetGUIStyleDrawHooks();
        InitializeIMGUIModuleForPlayer();
        InstallGUIStyleTextHooks();
        m_SavedTextRendering = GetITextRendering();
        SetITextRendering(&m_TextRendering);
        InstallGUIStyleDeviceDrawing();
        // The cache is global; emptying it keeps layouts from earlier tests out of this one.
        ClearTextMeshGeneratorCache();

        m_Font = &MakeDynamicFont("OrvexTestSans.ttf", 12);
        m_Button = &MakeTexture();
        ASSERT_TRUE(m_Button->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 1, nullptr));
        // A red two-texel frame around a blue middle.
        std::vector<ColorRGBA32> texels(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                texels[y * 8 + x] = (x < 2 || y < 2 || x > 5 || y > 5) ? ColorRGBA32(255, 0, 0, 255)
                                                                       : ColorRGBA32(0, 0, 255, 255);
        m_Button->SetPixels32(0, texels.data(), 64);
        m_Button->SetFilterMode(0);
        m_Button->Apply(false, false);
    }
    void TearDown() override
    {
        // A null screen means SetUp stopped at its assertion before the hooks were saved.
        // Restoring then would overwrite the real hooks with a default-made set.
        if (m_Screen != nullptr)
        {
            RemoveGUIStyleDeviceDrawing();
            SetITextRendering(m_SavedTextRendering);
            RemoveGUIStyleTextHooks();
            CleanupIMGUIModuleForPlayer();
            GetGUIStyleDrawHooks() = m_SavedHooks;
            ClearTextMeshGeneratorCache();
        }
        // The drawing drops its pointers to the materials before they are destroyed, and the
        // materials go before their shaders.
        SetGUIClipMaterials(nullptr, nullptr);
        for (Material* material : m_Materials)
            DestroyObjectImmediate(material, 0);
        for (Shader* shader : m_Shaders)
            DestroyObjectImmediate(shader, 0);
        // The fonts and textures go while their device lives.
        FontTest::TearDown();
        m_Screen.reset();
        SetScreenManager(nullptr);
    }

    // The border of 2 matches the red frame of the texture, so the nine-slice keeps the frame two
    // pixels wide and stretches only the blue middle.
    GUIStyle ButtonStyle() const
    {
        GUIStyle style;
        style.m_States[GUIStyle::kNormal].m_Background = PPtr<Object>(m_Button->GetInstanceID());
        style.m_States[GUIStyle::kNormal].m_TextColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        style.m_Border = RectOffset{2, 2, 2, 2};
        style.m_Alignment = 4;
        style.m_Font = PPtr<Object>(m_Font->GetInstanceID());
        return style;
    }
    // There is no background, so this style draws only glyphs. Yellow tells them apart from the
    // white text of the button.
    GUIStyle LabelStyle() const
    {
        GUIStyle style;
        style.m_States[GUIStyle::kNormal].m_TextColor = ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f);
        style.m_Font = PPtr<Object>(m_Font->GetInstanceID());
        return style;
    }

    // One repaint pass: the clip pushed, the draws, the clip popped.
    template <class Draw> void Repaint(const Rectf& clip, Draw&& draw)
    {
        GUIState& state = GetGUIState(0);
        GUIEvent& event = state.GetEvent();
        event.m_Type = kEventRepaint;
        state.m_ClipState.BeginOnGUI(event);
        // Positions used inside the pass are relative to the clip's corner: with kClip, a
        // rectangle at (2, 2) lands at screen pixel (10, 10).
        state.m_ClipState.Push(event, clip, Vector2f(0, 0), Vector2f(0, 0), false);
        draw(state);
        // Pop and EndOnGUI undo Push and BeginOnGUI, so a test can run several passes on the same
        // GUI state.
        state.m_ClipState.Pop(event);
        state.m_ClipState.EndOnGUI(event);
    }

    // The pixel at GUI (x, y).
    static const uint8_t* At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        // The read-back starts at the bottom row while GUI y counts from the top. GUI (10, 10) is
        // row 64 - 1 - 10 = 53, so its first byte is at (53 * 64 + 10) * 4 = 13608.
        return &pixels[(static_cast<size_t>(kSize - 1 - y) * kSize + x) * 4];
    }
    // Alpha is left out, so a black pixel counts as black whatever its alpha.
    static bool IsBlack(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }
    // The right and bottom edges are exclusive: for kClip, columns 8 to 39 and rows 8 to 23 are
    // inside. An empty rectangle has no inside, so every pixel is checked.
    static int CountLitOutside(const std::vector<uint8_t>& pixels, const Rectf& clip)
    {
        int lit = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const bool inside =
                    x >= clip.x && x < clip.x + clip.width && y >= clip.y && y < clip.y + clip.height;
                lit += !inside && !IsBlack(At(pixels, x, y)) ? 1 : 0;
            }
        return lit;
    }

    std::unique_ptr<PixelScreenGLES> m_Screen;
    GUIStyleDrawHooks m_SavedHooks;
    TextRenderingModule m_TextRendering;
    TextRendering::ITextRendering* m_SavedTextRendering = nullptr;
    std::vector<Shader*> m_Shaders;
    std::vector<Material*> m_Materials;
    Font* m_Font = nullptr;
    Texture2D* m_Button = nullptr;
};

// The clip's pixels, top row first.
GoldenImage ClipImage(const std::vector<uint8_t>& pixels, const Rectf& clip)
{
    return ScreenImage(pixels, kSize)
        .Region(static_cast<int>(clip.x), static_cast<int>(clip.y), static_cast<int>(clip.width),
                static_cast<int>(clip.height));
}
} // namespace

// On screen the button covers x 10 to 50 and y 10 to 30, and the label starts at x = 30, while the
// clip ends at x = 40 and y = 24. Both would therefore spill over if the clip texture did not cut
// them.
TEST_F(GUIStyleDeviceDrawingTest, AButtonAndALabelDrawOnlyInsideTheClip)
{
    GUIContentData button;
    button.m_Text = UTF16String("Ab");
    GUIContentData label;
    label.m_Text = UTF16String("Abc");
    Repaint(kClip,
            [&](GUIState& state)
            {
                // The button's left and top frame lie inside the clip; its right and
                // bottom and the label's end lie beyond it.
                ButtonStyle().Draw(state, Rectf(2, 2, 40, 20), button, false, false, false, false);
                LabelStyle().Draw(state, Rectf(22, 0, 40, 16), label, false, false, false, false);
            });
    const std::vector<uint8_t> pixels = m_Screen->Pixels();

    EXPECT_EQ(0, CountLitOutside(pixels, kClip));
    // The frame's corner and the middle of the nine-slice, in screen pixels.
    const uint8_t* frame = At(pixels, 8 + 2, 8 + 2);
    // Screen pixel (10, 10) is the button's first pixel and must have the frame's red, without
    // blue.
    EXPECT_EQ(255, frame[0]);
    EXPECT_EQ(0, frame[2]);
    const uint8_t* middle = At(pixels, 8 + 6, 8 + 6);
    // Screen pixel (14, 14) is four pixels into the button, past the two-pixel border, so it shows
    // the blue middle.
    EXPECT_EQ(0, middle[0]);
    EXPECT_EQ(255, middle[2]);
    // Inside the clip and above the button: black where no glyph is.
    EXPECT_TRUE(IsBlack(At(pixels, 8, 8)));
    // Some glyph pixels: the button's text is white, the label's yellow.
    int white = 0, yellow = 0;
    // The loops cover exactly the pixels of kClip.
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 40; ++x)
        {
            const uint8_t* p = At(pixels, x, y);
            // Red and green must both be high, which rules out the button's red and blue; the blue
            // channel then separates white from yellow. Faint antialiased edge pixels fall between
            // the thresholds and are not counted.
            white += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
            yellow += p[0] > 200 && p[1] > 200 && p[2] < 60 ? 1 : 0;
        }
    EXPECT_GT(white, 0);
    EXPECT_GT(yellow, 0);

    // The golden image covers only the clip, since the count above already requires black
    // everywhere else.
    EXPECT_MATCHES_GOLDEN(ClipImage(pixels, kClip),
                          ScreenGolden(ORVEX_TEXTMESH_GOLDEN_DIR, "GUIStyleClip", m_Screen->Renderer()));
}

TEST_F(GUIStyleDeviceDrawingTest, AnEmptyClipDrawsNothing)
{
    GUIContentData button;
    button.m_Text = UTF16String("Ab");
    // Width and height are each zero once, so either one alone must be enough to suppress the
    // drawing.
    for (const Rectf& clip : {Rectf(8, 8, 0, 16), Rectf(8, 8, 32, 0)})
    {
        m_Screen->Clear();
        Repaint(clip, [&](GUIState& state)
                { ButtonStyle().Draw(state, Rectf(0, 0, 40, 20), button, false, false, false, false); });
        // Passing an empty rectangle makes the count cover all 64 * 64 pixels.
        EXPECT_EQ(0, CountLitOutside(m_Screen->Pixels(), Rectf(0, 0, 0, 0)));
    }
}

// The button has both a background and text, so a pass asks for both materials. Two passes run but
// each message is expected once, which shows that a failed lookup is not reported again.
TEST_F(GUIStyleDeviceDrawingTest, WithoutTheBuiltinShaderNothingIsDrawnAndItIsReportedOnce)
{
    // Takes away the fixture's materials, so the drawing falls back to looking up the built-in
    // shaders.
    SetGUIClipMaterials(nullptr, nullptr);
    GUIContentData button;
    button.m_Text = UTF16String("Ab");
    LogCapture log;
    log.Expect("\"Internal-GUITextureClip.shader\" is missing", 1);
    log.Expect("\"Internal-GUITextureClipText.shader\" is missing", 1);
    for (int pass = 0; pass < 2; ++pass)
        Repaint(kClip, [&](GUIState& state)
                { ButtonStyle().Draw(state, Rectf(0, 0, 40, 20), button, false, false, false, false); });
    EXPECT_EQ(0, CountLitOutside(m_Screen->Pixels(), Rectf(0, 0, 0, 0)));
}
