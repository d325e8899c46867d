#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/Style/GUIStyleDrawing.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Testing/LogCapture.h"

namespace
{
// A recording text side: monospaced 8-pixel glyphs, 16-pixel lines, wrapped
// at the wrap width.
struct FakeText
{
    float wrapWidth = 0.0f;
    int32_t length = 0;
};
struct DrawnQuad
{
    Rectf rect;
    int32_t texture;
    ColorRGBAf color;
};

constexpr float kGlyph = 8.0f;
constexpr float kLine = 16.0f;
// Any live object stands in for the font: the fakes never look inside it.
Object* s_Font = nullptr;
bool s_FontLoads = true;
FakeText s_Generator;
float s_LastWrapWidth = -1.0f;
std::vector<DrawnQuad> s_Quads;
std::vector<Rectf> s_Texts;

int32_t GlyphsPerLine(const FakeText& text)
{
    return text.wrapWidth > 0.0f ? std::max(1, static_cast<int32_t>(text.wrapWidth / kGlyph)) : 1 << 30;
}

// The text module's side: every generator is the one fake, laid out with the
// last settings asked for.
class FakeTextRendering final : public TextRendering::ITextRendering
{
public:
    void* GetTextMeshGenerator(const UTF16String& text, Object&, int32_t, int32_t, bool, bool, uint32_t,
                               int32_t, float wrapWidth, float, float, float, int32_t) override
    {
        s_LastWrapWidth = wrapWidth;
        s_Generator.wrapWidth = wrapWidth;
        s_Generator.length = text.GetLength();
        return &s_Generator;
    }
    Vector2f GetCursorPosition(void* generator, const Rectf& rect, int32_t index) override
    {
        const int32_t perLine = GlyphsPerLine(*static_cast<FakeText*>(generator));
        const int32_t line = index / perLine;
        return Vector2f(rect.x + (index % perLine) * kGlyph, rect.y + line * kLine);
    }
    int32_t GetCursorIndexAtPoint(void*, const Rectf&, const Vector2f&) override { return 0; }
    void ClearTextMeshGeneratorCache() override {}
    int32_t GetCharacterIndexAtWidth(Object&, const uint16_t*, int32_t count, int32_t, int32_t,
                                     float width) override
    {
        return std::min(count, static_cast<int32_t>(width / kGlyph));
    }
};
FakeTextRendering s_TextRendering;

void InstallFakeHooks()
{
    GUIStyleDrawHooks& hooks = GetGUIStyleDrawHooks();
    hooks = GUIStyleDrawHooks();
    hooks.ResolveFont = [](int32_t) -> Object* { return s_FontLoads ? s_Font : nullptr; };
    hooks.GetFontMetrics = [](Object&, float& spacing, int32_t& size)
    {
        spacing = kLine;
        size = 16;
    };
    hooks.GetTextSize = [](void* generator)
    {
        const FakeText& text = *static_cast<FakeText*>(generator);
        const int32_t perLine = GlyphsPerLine(text);
        const int32_t lines = (text.length + perLine - 1) / perLine;
        return Vector2f(std::min(text.length, perLine) * kGlyph, lines * kLine);
    };
    hooks.DrawText = [](void*, Object&, const Rectf& rect, const ColorRGBAf&) { s_Texts.push_back(rect); };
    hooks.GetTextureSize = [](int32_t, Vector2f& size)
    {
        size = Vector2f(64.0f, 64.0f);
        return true;
    };
    hooks.DrawTexture = [](const Rectf& rect, int32_t texture, const RectOffset&, const ColorRGBAf& color) {
        s_Quads.push_back({rect, texture, color});
    };
}

class GUIStyleDrawingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedHooks = GetGUIStyleDrawHooks();
        m_SavedTextRendering = GetITextRendering();
        s_Font = AllocateInstanceID(ProduceObjectOfClass<GameObject>(kMemBaseObject, kCreationModeRegister));
        m_Objects.push_back(s_Font->GetInstanceID());
        InstallFakeHooks();
        SetITextRendering(&s_TextRendering);
        s_FontLoads = true;
        s_Quads.clear();
        s_Texts.clear();
        InitGUIStates();
        m_State = &GetGUIState(0);
        m_State->m_ClipState.BeginOnGUI(m_State->GetEvent());
        m_Content.m_Text = UTF16String("Label");
    }
    void TearDown() override
    {
        m_State->m_ClipState.Clear();
        CleanupGUIStates();
        for (int32_t id : m_Objects)
            if (Object* object = InstanceIDToObject(id, kInstanceIDToObjectThreadSafe))
                DestroyAndFreeObject(object);
        GetGUIStyleDrawHooks() = m_SavedHooks;
        SetITextRendering(m_SavedTextRendering);
        s_Font = nullptr;
    }
    PPtr<Object> MakeTexture()
    {
        Object* object =
            AllocateInstanceID(ProduceObjectOfClass<GameObject>(kMemBaseObject, kCreationModeRegister));
        m_Objects.push_back(object->GetInstanceID());
        return PPtr<Object>(object->GetInstanceID());
    }

    GUIStyleDrawHooks m_SavedHooks;
    TextRendering::ITextRendering* m_SavedTextRendering = nullptr;
    GUIState* m_State = nullptr;
    GUIContentData m_Content;
    std::vector<int32_t> m_Objects;
};

TEST_F(GUIStyleDrawingTest, HoverDrawsItsBackgroundAndADisabledGUIFallsBackToNormal)
{
    GUIStyle style;
    style.m_States[GUIStyle::kNormal].m_Background = MakeTexture();
    style.m_States[GUIStyle::kHover].m_Background = MakeTexture();
    const int32_t normal = style.m_States[GUIStyle::kNormal].m_Background.GetInstanceID();
    const int32_t hover = style.m_States[GUIStyle::kHover].m_Background.GetInstanceID();

    style.Draw(*m_State, Rectf(10, 10, 80, 20), m_Content, true, false, false, false);
    ASSERT_FALSE(s_Quads.empty());
    EXPECT_EQ(hover, s_Quads.front().texture);
    EXPECT_EQ(1, static_cast<int>(s_Texts.size()));

    s_Quads.clear();
    m_State->m_Enabled = false;
    style.Draw(*m_State, Rectf(10, 10, 80, 20), m_Content, true, false, false, false);
    ASSERT_FALSE(s_Quads.empty());
    EXPECT_EQ(normal, s_Quads.front().texture);
    EXPECT_FLOAT_EQ(0.5f, s_Quads.front().color.a);

    // Hover is not shown while the eternal state forbids it.
    s_Quads.clear();
    m_State->m_Enabled = true;
    GetEternalGUIState().m_AllowHover = false;
    style.Draw(*m_State, Rectf(10, 10, 80, 20), m_Content, true, false, false, false);
    GetEternalGUIState().m_AllowHover = true;
    ASSERT_FALSE(s_Quads.empty());
    EXPECT_EQ(normal, s_Quads.front().texture);
}

TEST_F(GUIStyleDrawingTest, AFixedWidthWinsAndOverflowGrowsTheBackground)
{
    GUIStyle style;
    style.m_States[GUIStyle::kNormal].m_Background = MakeTexture();
    style.m_FixedWidth = 100.0f;
    style.m_Overflow.m_Left = 2;
    style.Draw(*m_State, Rectf(10.4f, 10, 30, 20), m_Content, false, false, false, false);
    ASSERT_EQ(1u, s_Quads.size());
    EXPECT_EQ(Rectf(8, 10, 102, 20), s_Quads[0].rect);
}

TEST_F(GUIStyleDrawingTest, ALabelAboveTheVisibleClipDrawsNothing)
{
    GUIStyle style;
    style.m_States[GUIStyle::kNormal].m_Background = MakeTexture();
    GUIEvent& event = m_State->GetEvent();
    m_State->m_ClipState.Push(event, Rectf(0, 100, 200, 100), Vector2f(0, 0), Vector2f(0, 0), false);
    style.Draw(*m_State, Rectf(0, -40, 50, 20), m_Content, false, false, false, false);
    EXPECT_TRUE(s_Quads.empty());
    EXPECT_TRUE(s_Texts.empty());
    style.Draw(*m_State, Rectf(0, 10, 50, 20), m_Content, false, false, false, false);
    EXPECT_EQ(1u, s_Quads.size());
    m_State->m_ClipState.Pop(event);
}

TEST_F(GUIStyleDrawingTest, WordWrapBesideAnImageWrapsAtTheRestOfTheWidth)
{
    GUIStyle style;
    style.m_WordWrap = true;
    m_Content.m_Image = MakeTexture().GetInstanceID();
    style.Draw(*m_State, Rectf(0, 0, 200, 64), m_Content, false, false, false, false);
    EXPECT_FLOAT_EQ(136.0f, s_LastWrapWidth);
    // Text sits one pixel right of the 64-wide image.
    ASSERT_EQ(1u, s_Texts.size());
    EXPECT_FLOAT_EQ(65.0f, s_Texts[0].x);
}

TEST_F(GUIStyleDrawingTest, MeasuringUsesTheTextAndPadding)
{
    GUIStyle style;
    style.m_Padding = {3, 5, 2, 4};
    EXPECT_EQ(Vector2f(5 * kGlyph + 8, kLine + 6), style.CalcSize(*m_State, m_Content));

    GUIContentData empty;
    EXPECT_FLOAT_EQ(kLine + 6, style.CalcSize(*m_State, empty).y);

    // The minimum width of long wrapped text is 32 plus padding; the maximum
    // is the unwrapped width.
    style.m_WordWrap = true;
    m_Content.m_Text = UTF16String("a rather long line of wrapped text");
    float minWidth = 0.0f, maxWidth = 0.0f;
    style.CalcMinMaxWidth(*m_State, m_Content, minWidth, maxWidth);
    EXPECT_FLOAT_EQ(32.0f + 8.0f, minWidth);
    EXPECT_FLOAT_EQ(34 * kGlyph + 8.0f, maxWidth);

    // A height at a width wraps at the width minus padding (80 - 8 = 9 glyphs a line).
    EXPECT_FLOAT_EQ(4 * kLine + 6, style.CalcHeight(*m_State, m_Content, 80.0f));
}

TEST_F(GUIStyleDrawingTest, SelectionsDrawARectanglePerLineTheyCover)
{
    GUIStyle style;
    style.m_WordWrap = true;
    m_Content.m_Text = UTF16String("abcdefghijklmnopqrstuvwxyz");
    // 80 wide: 10 glyphs a line.
    const Rectf position(0, 0, 80, 64);
    struct Case
    {
        int32_t first, last;
        size_t rects;
    };
    for (const Case& c : {Case{2, 25, 3u}, Case{2, 20, 2u}, Case{3, 3, 1u}})
    {
        s_Quads.clear();
        style.DrawWithTextSelection(*m_State, position, m_Content, false, false, false, true, false, c.first,
                                    c.last, ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1));
        EXPECT_EQ(c.rects, s_Quads.size()) << c.first << ".." << c.last;
        for (const DrawnQuad& quad : s_Quads)
            EXPECT_EQ(0, quad.texture);
    }
    // The cursor is one pixel wide and a line high.
    EXPECT_EQ(Rectf(24, 0, 1, kLine), s_Quads[0].rect);
}

TEST_F(GUIStyleDrawingTest, ButtonStyleTakesHoverFromTheControlAndSetsTheTooltip)
{
    GUIStyle style;
    style.m_States[GUIStyle::kHover].m_Background = MakeTexture();
    m_Content.m_Tooltip = UTF16String("tip");
    m_State->GetEvent().m_MousePosition = Vector2f(15, 15);
    m_State->m_ClipState.BeginOnGUI(m_State->GetEvent());
    style.Draw(*m_State, Rectf(10, 10, 80, 20), m_Content, 7, false);
    EXPECT_TRUE(m_State->m_MouseUsed);
    ASSERT_EQ(1u, s_Quads.size());
    EXPECT_EQ(3, m_State->m_MouseTooltip.GetLength());

    // Another control is hot: no hover.
    s_Quads.clear();
    m_State->SetHotControl(99);
    style.Draw(*m_State, Rectf(10, 10, 80, 20), m_Content, 7, false);
    m_State->SetHotControl(0);
    EXPECT_TRUE(s_Quads.empty());
}

TEST_F(GUIStyleDrawingTest, AMissingDefaultFontIsReportedAndNothingIsMeasured)
{
    LogCapture log;
    log.Expect("Couldn't load default font or font material!");
    s_FontLoads = false;
    GUIStyle style;
    EXPECT_FLOAT_EQ(0.0f, style.CalcSize(*m_State, m_Content).x);
    style.Draw(*m_State, Rectf(0, 0, 50, 20), m_Content, false, false, false, false);
    EXPECT_TRUE(s_Texts.empty());
    // Once the font loads again drawing resumes.
    s_FontLoads = true;
    style.Draw(*m_State, Rectf(0, 0, 50, 20), m_Content, false, false, false, false);
    EXPECT_EQ(1u, s_Texts.size());
}

// The text module stopped: no text is laid out, so none is drawn or
// measured, and cursors and character counts are at 0.
TEST_F(GUIStyleDrawingTest, WithoutTheTextModuleNoTextIsDrawnOrMeasured)
{
    SetITextRendering(nullptr);
    GUIStyle style;
    EXPECT_EQ(Vector2f(0.0f, 0.0f), style.CalcSize(*m_State, m_Content));
    style.Draw(*m_State, Rectf(0, 0, 50, 20), m_Content, false, false, false, false);
    style.DrawCursor(*m_State, Rectf(0, 0, 50, 20), m_Content, 2, ColorRGBAf(1, 0, 0, 1));
    EXPECT_TRUE(s_Texts.empty());
    EXPECT_EQ(Vector2f(0.0f, 0.0f),
              style.GetCursorPixelPosition(*m_State, Rectf(0, 0, 50, 20), m_Content, 2));
    EXPECT_EQ(0, style.GetCursorStringIndex(*m_State, Rectf(0, 0, 50, 20), m_Content, Vector2f(20, 5)));
    EXPECT_EQ(0, style.GetNumCharactersThatFitWithinWidth(*m_State, m_Content.m_Text, 100.0f));
    SetITextRendering(&s_TextRendering);
    EXPECT_EQ(5, style.GetNumCharactersThatFitWithinWidth(*m_State, m_Content.m_Text, 100.0f));
}

TEST_F(GUIStyleDrawingTest, AButtonClicksOnAReleaseInsideAfterAPressInside)
{
    GUIStyle style;
    ObjectGUIState object;
    GUIEvent& event = m_State->GetEvent();
    const Rectf rect(10, 10, 40, 20);
    struct Step
    {
        int32_t type;
        Vector2f mouse;
        uint16_t character;
        bool clicked;
        int32_t typeAfter;
        bool hot;
    };
    const Step steps[] = {
        {kEventMouseDown, Vector2f(60, 15), 0, false, kEventMouseDown, false}, // outside
        {kEventMouseDown, Vector2f(15, 15), 0, false, kEventUsed, true},
        {kEventMouseDrag, Vector2f(70, 15), 0, false, kEventUsed, true},
        {kEventMouseUp, Vector2f(70, 15), 0, false, kEventUsed, false}, // released outside
        {kEventMouseDown, Vector2f(15, 15), 0, false, kEventUsed, true},
        {kEventMouseUp, Vector2f(49.5f, 29.5f), 0, true, kEventUsed, false},
        {kEventKeyDown, Vector2f(0, 0), 32, true, kEventUsed, false}, // space with keyboard focus
    };
    int32_t id = 0;
    for (const Step& step : steps)
    {
        event.m_Type = step.type;
        event.m_MousePosition = step.mouse;
        event.m_Character = step.character;
        m_State->m_ClipState.BeginOnGUI(event);
        m_State->BeginOnGUI(object);
        m_State->m_Changed = false;
        const bool clicked = GUI::DoButton(*m_State, rect, m_Content, style);
        m_State->EndOnGUI();
        id = object.m_IDList.m_IDs[0].id;
        m_State->m_KeyboardControl = id;
        EXPECT_EQ(step.clicked, clicked) << step.type;
        EXPECT_EQ(step.clicked, m_State->m_Changed) << step.type;
        EXPECT_EQ(step.typeAfter, event.m_Type) << step.type;
        EXPECT_EQ(step.hot, m_State->GetHotControl() == id) << step.type;
    }
    m_State->SetHotControl(0);

    // A repaint draws it; a label draws only on repaint and shows its tooltip.
    event.m_Type = kEventRepaint;
    event.m_MousePosition = Vector2f(15, 15);
    m_Content.m_Tooltip = UTF16String("hint");
    m_State->m_ClipState.BeginOnGUI(event);
    m_State->BeginOnGUI(object);
    GUI::DoButton(*m_State, rect, m_Content, style);
    m_State->m_MouseTooltip = UTF16String();
    GUI::DoLabel(*m_State, Rectf(0, 0, 40, 20), m_Content, style);
    EXPECT_EQ(2u, s_Texts.size());
    EXPECT_EQ(4, m_State->m_MouseTooltip.GetLength());
    m_State->EndOnGUI();
    m_State->m_MouseTooltip = UTF16String();
    event.m_Type = kEventLayout;
    GUI::DoLabel(*m_State, Rectf(0, 0, 40, 20), m_Content, style);
    EXPECT_EQ(2u, s_Texts.size());
    EXPECT_EQ(0, m_State->m_MouseTooltip.GetLength());
}
} // namespace
