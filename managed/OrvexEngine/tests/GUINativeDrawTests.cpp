// Labels, buttons and style measuring from scripts reaching the native style
// drawing through their bindings, with a recording text and texture side.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/Reflection.h"
#include "Runtime/IMGUI/GUIWindows/GUIWindows.h"
#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/IMGUI/Style/GUIStyleDrawing.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/GUI/GUIEvent.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Event.h"
#include "managed/OrvexEngine/GUI.h"
#include "managed/OrvexEngine/GUIContent.h"
#include "managed/OrvexEngine/GUISkin.h"
#include "managed/OrvexEngine/tests/GUILayoutTestSupport.h"
#include "managed/OrvexEngine/GUIStyle.h"
#include "managed/OrvexEngine/GUIUtility.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/tests/BuiltinSkinScope.h"

namespace
{
using OrvexEngine::Event;
using OrvexEngine::GUI;
using OrvexEngine::GUIContent;
using OrvexEngine::GUIStyle;
using OrvexEngine::Rect;
using OrvexEngine::Vector2;
using zembla::Ref;

// With a fixed advance and line height, expected sizes can be worked out by hand: "Hello" is 5 * 7
// = 35 wide and 15 high.
constexpr float kGlyph = 7.0f;
constexpr float kLine = 15.0f;
int32_t s_Length = 0;
// Rectangles handed to the DrawText hook, in call order. SetUp empties the list, and it then grows
// across all passes of a test, so a later pass adds to the entries of an earlier one.
std::vector<Rectf> s_Texts;

// The text module's side: every generator is the one length, of the text
// last laid out.
class RecordingTextRendering final : public TextRendering::ITextRendering
{
public:
    // The returned pointer is the address of the shared length, which the GetTextSize hook casts
    // back to int32_t*. Both sides must agree on that type.
    void* GetTextMeshGenerator(const UTF16String& text, Object&, int32_t, int32_t, bool, bool, uint32_t,
                               int32_t, float, float, float, float, int32_t) override
    {
        s_Length = text.GetLength();
        return &s_Length;
    }
    Vector2f GetCursorPosition(void*, const Rectf& rect, int32_t index) override
    {
        return Vector2f(rect.x + index * kGlyph, rect.y);
    }
    int32_t GetCursorIndexAtPoint(void*, const Rectf&, const Vector2f&) override { return 0; }
    void ClearTextMeshGeneratorCache() override {}
    // Truncation counts whole glyphs: a width of 20 gives 20 / 7 = 2 characters, capped at the
    // number available.
    int32_t GetCharacterIndexAtWidth(Object&, const uint16_t*, int32_t count, int32_t, int32_t,
                                     float width) override
    {
        return std::min(count, static_cast<int32_t>(width / kGlyph));
    }
};
RecordingTextRendering s_TextRendering;
// Stands in for the font: the recording side never looks inside it.
Object* s_Font = nullptr;

// Replaces the whole hook table with a default one before filling in four entries, so nothing
// installed earlier stays active during a test. The lambdas capture nothing and work through the
// file's statics.
void InstallRecordingHooks()
{
    GUIStyleDrawHooks& hooks = GetGUIStyleDrawHooks();
    hooks = GUIStyleDrawHooks();
    hooks.ResolveFont = [](int32_t) -> Object* { return s_Font; };
    hooks.GetFontMetrics = [](Object&, float& spacing, int32_t& size)
    {
        spacing = kLine;
        size = 15;
    };
    // The size is worked out when asked for, from the shared length. Measuring an older generator
    // after another text was laid out would give the newer text's width.
    hooks.GetTextSize = [](void* generator)
    { return Vector2f(*static_cast<int32_t*>(generator) * kGlyph, kLine); };
    hooks.DrawText = [](void*, Object&, const Rectf& rect, const ColorRGBAf&) { s_Texts.push_back(rect); };
}

// A window function: records its window and labels its title area.
class NativeWindowContents : public zembla::Object
{
    ZEMBLA_CLASS(NativeWindowContents, zembla::Object)
public:
    // The test reaches this through a delegate that EndWindows invokes. The window ID is recorded
    // before the nested declaration, so a run is counted whatever that call does.
    static void Fill(int32_t windowID)
    {
        Ran().push_back(windowID);
        // A nested declaration is refused.
        s_Nested = GUI::DoWindow(windowID + 1, Rect(0, 0, 10, 10), nullptr, GUIContent::get_none(), nullptr,
                                 nullptr, true);
    }
    // The list outlives a single test, so a test must clear it before counting runs.
    static std::vector<int32_t>& Ran()
    {
        static std::vector<int32_t> s_Ran;
        return s_Ran;
    }
    static Rect s_Nested;
};
Rect NativeWindowContents::s_Nested;

void ZemblaDescribe(zembla::ClassBuilder<NativeWindowContents>& c)
{
    c.Name("OrvexEngine.GUITests", "NativeWindowContents")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic);
    // The test finds the function by the name "Fill" with static and public binding flags, so the
    // name and both attributes here have to match that lookup.
    c.Method<&NativeWindowContents::Fill>("Fill", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(NativeWindowContents);

class GUINativeDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks and the text module are process-wide. Both are saved before anything is
        // replaced, so TearDown can hand back what was there.
        m_SavedHooks = GetGUIStyleDrawHooks();
        m_SavedTextRendering = GetITextRendering();
        // A plain GameObject is enough as a font because ResolveFont merely has to return a
        // non-null object and the recording side ignores its contents.
        s_Font = AllocateInstanceID(ProduceObjectOfClass<GameObject>(kMemBaseObject, kCreationModeRegister));
        InstallRecordingHooks();
        SetITextRendering(&s_TextRendering);
        s_Texts.clear();
        // Remembers whether this fixture started the GUI states. TearDown cleans them up just in
        // that case and otherwise leaves states that were already running.
        m_StartedStates = !AreGUIStatesInitialized();
        if (m_StartedStates)
            InitGUIStates();
        // The states have to exist by now, since this ties the master event to display 0.
        // Current() and Pass depend on it.
        Event::Internal_MakeMasterEventCurrent(0);
        m_SavedMouseUsed = GetCurrentGUIState().m_MouseUsed;
        m_Style = zembla::New<GUIStyle>();
        // The padding shifts text by 2 across and 1 down and adds 4 to widths and 2 to heights. A
        // label at (10, 10) therefore has its text at (12, 11).
        Record().m_Padding = {2, 2, 1, 1};
    }
    void TearDown() override
    {
        // Clears what a test may leave in the state, such as a hot control from a mouse press or
        // open clips, while the state still exists.
        GetCurrentGUIState().SetHotControl(0);
        GetCurrentGUIState().m_MouseUsed = m_SavedMouseUsed;
        GetCurrentGUIState().m_KeyboardControl = 0;
        GetCurrentGUIState().m_ClipState.Clear();
        m_Style->Cleanup();
        if (m_StartedStates)
        {
            // The states go before the master event because they point at its native record.
            CleanupGUIStates();
            if (!Event::s_MasterEvent.IsNull())
                Event::s_MasterEvent->Cleanup();
            Event::s_MasterEvent = nullptr;
            Event::s_Current = nullptr;
        }
        GetGUIStyleDrawHooks() = m_SavedHooks;
        SetITextRendering(m_SavedTextRendering);
        DestroyAndFreeObject(s_Font);
        s_Font = nullptr;
    }

    ::GUIStyle& Record() { return *static_cast<::GUIStyle*>(m_Style->nativeStyle); }
    // This is the record the GUI state itself uses, not a copy, so writing to it changes what the
    // native side sees.
    static GUIEvent& Current() { return *static_cast<GUIEvent*>(Event::get_current()->m_NativeEvent); }

    // Runs the body as one OnGUI pass. Type and mouse position are set before the clip state reads
    // the event, and the two ends are closed in the reverse order of their opening. The event is
    // reused, so fields not set here keep their values from the previous pass.
    template <class F> void Pass(int32_t type, Vector2f mouse, F&& body)
    {
        GUIEvent& event = Current();
        event.m_Type = type;
        event.m_MousePosition = mouse;
        GetCurrentGUIState().BeginOnGUI(m_ObjectState);
        GetCurrentGUIState().m_ClipState.BeginOnGUI(event);
        body();
        GetCurrentGUIState().m_ClipState.EndOnGUI(event);
        GetCurrentGUIState().EndOnGUI();
    }

    static Ref<GUIContent> Text(const char* text)
    {
        Ref<GUIContent> content = zembla::New<GUIContent>();
        content->Ctor(zembla::String::FromUtf8(text));
        return content;
    }

    GUIStyleDrawHooks m_SavedHooks;
    TextRendering::ITextRendering* m_SavedTextRendering = nullptr;
    bool m_StartedStates = false;
    bool m_SavedMouseUsed = false;
    // Shared by all passes of a test, so what one pass stores for the object is there for the
    // next, as a mouse press followed by a release needs.
    ObjectGUIState m_ObjectState;
    Ref<GUIStyle> m_Style;
};

TEST_F(GUINativeDrawTest, ALabelDrawsItsTextOnRepaintOnly)
{
    const Ref<GUIContent> content = Text("Hello");
    Pass(kEventLayout, Vector2f(0, 0), [&] { GUI::Label(Rect(10, 10, 100, 20), content, m_Style); });
    EXPECT_TRUE(s_Texts.empty());
    Pass(kEventRepaint, Vector2f(0, 0), [&] { GUI::Label(Rect(10, 10, 100, 20), content, m_Style); });
    ASSERT_EQ(1u, s_Texts.size());
    // The rectangle starts at (10 + 2, 10 + 1) and has the text's own size, 35 by 15, not the size
    // of the padded box.
    EXPECT_EQ(Rectf(12, 11, 5 * kGlyph, kLine), s_Texts[0]);

    // A prefix label draws the same way through its own content record.
    Pass(kEventRepaint, Vector2f(0, 0),
         [&] {
             GUIStyle::Internal_DrawPrefixLabel(m_Style->nativeStyle, Rect(10, 40, 100, 20), content, 0,
                                                false);
         });
    ASSERT_EQ(2u, s_Texts.size());
    EXPECT_EQ(Rectf(12, 41, 5 * kGlyph, kLine), s_Texts[1]);
}

// The skin goes missing once in a player's life, and every pass asks for it:
// the error comes once, however many passes follow.
TEST_F(GUINativeDrawTest, WithoutTheBuiltinSkinTheLossIsReportedOnceAndExplicitStylesStillDraw)
{
    const Ref<GUIContent> content = Text("Hi");
    // Each run is a complete pass with its own BeginGUI and EndGUI. The skin is asked for inside
    // it, which is where a missing one gets reported.
    const auto pass = [&](int32_t type, bool skinned)
    {
        Pass(type, Vector2f(0, 0),
             [&]
             {
                 OrvexEngine::GUIUtility::BeginGUI(0, 1234, 0);
                 EXPECT_EQ(skinned, !GUI::get_skin().IsNull());
                 GUI::Label(Rect(10, 10, 100, 20), content, m_Style);
                 OrvexEngine::GUIUtility::EndGUI(0);
             });
        // Drops the layout states made for the pass's instance ID, so the next run starts without
        // them.
        OrvexEngine::testing::ReleaseLayoutStates();
    };
    {
        // The scope closes with this block, so the passes further down run without the built-in
        // skin.
        OrvexEngine::testing::BuiltinSkinScope skin;
        pass(kEventLayout, true);
    }
    {
        LogCapture log;
        log.Expect("The default GUI skin GameSkin/GameSkin.guiskin is missing from the built-in resources.",
                   1);
        for (const int32_t type : {kEventLayout, kEventRepaint, kEventLayout, kEventRepaint})
            pass(type, false);
    }
    EXPECT_TRUE(OrvexEngine::GUISkin::current.IsNull());
    // Four passes ran without the skin, and the two repaints among them drew. The first block
    // added nothing, being a layout pass.
    ASSERT_EQ(2u, s_Texts.size());
    EXPECT_EQ(Rectf(12, 11, 2 * kGlyph, kLine), s_Texts[1]);
}

TEST_F(GUINativeDrawTest, AButtonClicksAndDrawsThroughItsStyle)
{
    const Ref<GUIContent> content = Text("OK");
    const Rect rect(10, 10, 60, 20);
    bool clicked = false;
    // The point (20, 20) lies inside the button, which spans 10 to 70 across and 10 to 30 down.
    Pass(kEventMouseDown, Vector2f(20, 20), [&] { clicked = GUI::Button(rect, content, m_Style); });
    EXPECT_FALSE(clicked);
    // The press consumes the event by changing its type, although the button does not report a
    // click until the release.
    EXPECT_EQ(kEventUsed, Current().m_Type);
    Pass(kEventMouseUp, Vector2f(20, 20), [&] { clicked = GUI::Button(rect, content, m_Style); });
    EXPECT_TRUE(clicked);
    Pass(kEventRepaint, Vector2f(20, 20), [&] { GUI::Button(rect, content, m_Style); });
    // One entry in total shows that neither mouse pass drew the text.
    EXPECT_EQ(1u, s_Texts.size());
}

TEST_F(GUINativeDrawTest, MeasuringFromScriptsAddsPadding)
{
    const Ref<GUIContent> content = Text("abc");
    Pass(kEventLayout, Vector2f(0, 0),
         [&]
         {
             // Three glyphs and the padding give 21 + 4 = 25 by 15 + 2 = 17. Constraints of zero
             // set no limit, which is why CalcSize gives the same result.
             const Vector2 size = m_Style->CalcSizeWithConstraints(content, Vector2(0, 0));
             EXPECT_FLOAT_EQ(3 * kGlyph + 4, size.x);
             EXPECT_FLOAT_EQ(kLine + 2, size.y);
             const Vector2 plain = m_Style->CalcSize(content);
             EXPECT_FLOAT_EQ(size.x, plain.x);
             EXPECT_FLOAT_EQ(size.y, plain.y);
             // A width of 100 is more than the 25 needed, so the height stays at one line plus
             // padding.
             EXPECT_FLOAT_EQ(kLine + 2, m_Style->CalcHeight(content, 100.0f));
             float minWidth = 0.0f, maxWidth = 0.0f;
             m_Style->CalcMinMaxWidth(content, &minWidth, &maxWidth);
             EXPECT_FLOAT_EQ(3 * kGlyph + 4, maxWidth);
             EXPECT_FLOAT_EQ(maxWidth, minWidth);
         });
}

TEST_F(GUINativeDrawTest, ANullContentIsReportedAndDrawsNothing)
{
    LogCapture log;
    log.Expect("GUIContent is null. Use GUIContent.none.");
    Pass(kEventRepaint, Vector2f(0, 0),
         [&] { m_Style->Draw(Rect(0, 0, 50, 20), Ref<GUIContent>(), false, false, false, false); });
    EXPECT_TRUE(s_Texts.empty());
}
TEST_F(GUINativeDrawTest, AWindowFromScriptsIsKeptRunAndDrawnWithItsFrame)
{
    // The run list is static and may hold entries from an earlier run of this test.
    NativeWindowContents::Ran().clear();
    // The delegate has a null target because Fill is static.
    auto contents = zembla::NewDelegate<OrvexEngine::GUIWindowFunction>(
        nullptr, zembla::FindMethodByName(zembla::ClassOf<NativeWindowContents>(), "Fill",
                                          zembla::kBindingStatic | zembla::kBindingPublic));
    const Ref<GUIContent> title = Text("Title");
    GUIState& state = GetCurrentGUIState();
    Ref<OrvexEngine::GUISkin> skin = Ref<OrvexEngine::GUISkin>::FromObject(
        OrvexEngine::ScriptableObject::CreateInstanceFromType(
            Ref<zembla::Object>(OrvexEngine::TypeOf<OrvexEngine::GUISkin>()))
            .AsObject());
    OrvexEngine::GUI::s_Skin = skin;
    Rect declared;
    for (int32_t type : {kEventLayout, kEventRepaint})
    {
        // The mouse at (500, 500) is far outside the window, so it plays no part in either pass.
        // DoWindow declares the window and returns its rectangle.
        Pass(type, Vector2f(500, 500),
             [&]
             { declared = GUI::DoWindow(3, Rect(20, 30, 100, 80), contents, title, m_Style, skin, false); });
        LogCapture log;
        log.Expect("GUI Error: You called GUI.Window inside a another window's function.");
        // Pass has already closed the clip state, so it is opened again around EndWindows. The
        // window functions run in there, which is why the nested call's error is expected in this
        // capture.
        state.m_ClipState.BeginOnGUI(Current());
        GUIWindows::EndWindows(state);
        state.m_ClipState.EndOnGUI(Current());
    }
    EXPECT_TRUE(Rect::op_Equality(Rect(20, 30, 100, 80), declared));
    // The window function ran once for the layout pass and once for the repaint.
    EXPECT_EQ((std::vector<int32_t>{3, 3}), NativeWindowContents::Ran());
    EXPECT_TRUE(Rect::op_Equality(Rect(0, 0, 0, 0), NativeWindowContents::s_Nested));
    // The frame drew the title in the window's rectangle, inside its padding.
    ASSERT_EQ(1u, s_Texts.size());
    // The window sits at (20, 30), so the padded title starts at (22, 31) and is 35 wide.
    EXPECT_EQ(Rectf(22, 31, 5 * kGlyph, kLine), s_Texts[0]);
    EXPECT_EQ(Rectf(20, 30, 100, 80), GUIWindows::GetWindowRect(state, 3));
    // The manager keeps window states in the display's keyboard state; this
    // test declared outside it.
    GUIWindows::ReleaseHandles(state.m_WindowState);
    delete state.m_WindowState;
    state.m_WindowState = nullptr;
    // The static references are cleared before the skin is destroyed, so later tests cannot pick
    // up a dead skin. Its styles are released first, while the skin can still be read.
    OrvexEngine::GUI::s_Skin = nullptr;
    OrvexEngine::GUISkin::current = nullptr;
    OrvexEngine::testing::ReleaseSkinStyles(*skin);
    OrvexEngine::Object::DestroyImmediate(skin.Get());
}
} // namespace
