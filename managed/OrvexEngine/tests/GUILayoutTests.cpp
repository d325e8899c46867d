// Automatic layout through GUI passes: the layout event reserves items and
// the end of the pass lays them out; later events take the rectangles back.
// Labels, panels, scroll areas and window stacks, the used event and calls
// outside a pass.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Objects/GUI/GUIEvent.h"
#include "Platform/Zembla/corlib/Reflection.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/GUI.h"
#include "managed/OrvexEngine/GUILayoutUtility.h"
#include "managed/OrvexEngine/GUIUtility.h"
#include "managed/OrvexEngine/tests/BuiltinSkinScope.h"
#include "managed/OrvexEngine/tests/GUILayoutTestSupport.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

namespace
{
using OrvexEngine::Event;
using OrvexEngine::GUIContent;
using OrvexEngine::GUILayoutControls;
using OrvexEngine::GUILayoutParam;
using OrvexEngine::GUILayoutParamArray;
using OrvexEngine::GUILayoutStack;
using OrvexEngine::GUILayoutUtility;
using OrvexEngine::GUIStyle;
using OrvexEngine::GUIUtility;
using OrvexEngine::Rect;
using OrvexEngine::Vector2;
using zembla::Ref;

// What the faked native side saw and answers.
struct Fakes
{
    // Label and button rectangles share this list in call order, so a layout pass followed by a
    // repaint leaves two entries for one control: the placeholder, then the real place.
    std::vector<Rect> labels;
    // The size reported for any content in any style, before a width constraint cuts it.
    Vector2 contentSize = Vector2(50, 20);
    int32_t screenWidth = 800;
    int32_t screenHeight = 600;
    Rect windowRect;
    std::vector<Rect> moves;
};

// The fakes are plain functions put in a table by address and can capture nothing, so what they
// share with the tests sits in one static object. It outlives a test, which is why SetUp assigns a
// new value to it.
Fakes& Native()
{
    static Fakes s_Fakes;
    return s_Fakes;
}

void FakeDoLabel(Rect* position, GUIContent*, void*)
{
    Native().labels.push_back(*position);
}
bool FakeDoButton(Rect* position, GUIContent*, void*)
{
    // Stored with the labels, and the button reports that it was not pressed.
    Native().labels.push_back(*position);
    return false;
}
void FakeCalcSize(void*, GUIContent*, Vector2* constraints, Vector2* size)
{
    *size = Native().contentSize;
    // Only a width constraint above zero counts, and the height constraint is ignored. With 50 by
    // 20 as content, a limit of 30 gives 30 by 20, while a limit of 0 leaves 50 by 20.
    if (constraints->x > 0.0f && size->x > constraints->x)
        size->x = constraints->x;
}
int32_t FakeScreenWidth()
{
    return Native().screenWidth;
}
int32_t FakeScreenHeight()
{
    return Native().screenHeight;
}
// The ID is ignored: whichever window asks gets the one rectangle the test has set.
void FakeGetWindowRect(int32_t, Rect* rect)
{
    *rect = Native().windowRect;
}
void FakeMoveWindow(int32_t, Rect* rect)
{
    Native().moves.push_back(*rect);
}
void FakeDraw2(void*, Rect*, GUIContent*, int32_t, bool) {}
// The native window list, reduced to the last window declared; its contents
// run after the pass that declared it, as the end of the windows runs them.
struct DeclaredWindow
{
    int32_t id = 0;
    Rect clientRect;
    // This pointer and the two below are plain copies of the call's arguments. The test turns them
    // back into Refs before it runs the window, while its own variables still hold the delegate
    // and the skin.
    OrvexEngine::GUIWindowFunction* function = nullptr;
    GUIStyle* style = nullptr;
    OrvexEngine::GUISkin* skin = nullptr;
    bool forceRect = false;
};
DeclaredWindow& Declared()
{
    static DeclaredWindow s_Window;
    return s_Window;
}
void FakeDoWindow(int32_t id, Rect* clientRect, OrvexEngine::GUIWindowFunction* function, GUIContent*,
                  GUIStyle* style, OrvexEngine::GUISkin* skin, bool forceRect, Rect* result)
{
    // The values must stand in the order of the struct's members. A second declaration overwrites
    // the first, and handing the client rectangle back as the result leaves the window where it
    // was declared.
    Declared() = {id, *clientRect, function, style, skin, forceRect};
    *result = *clientRect;
}

// A window's contents: one label, and the IDs it ran for.
class WindowContents : public zembla::Object
{
    ZEMBLA_CLASS(WindowContents, zembla::Object)
public:
    // Static because the delegate is made without a target, so the style and the list of IDs have
    // to be static too.
    static void Fill(int32_t windowID)
    {
        // Noted before the label is made, so a run counts even if the label raises.
        Ran().push_back(windowID);
        OrvexEngine::GUILayoutControls::Label(GUIContent::get_none(), s_Style, nullptr);
    }
    static std::vector<int32_t>& Ran()
    {
        // Lives as long as the process, so a test clears it before it counts runs.
        static std::vector<int32_t> s_Ran;
        return s_Ran;
    }
    static Ref<GUIStyle> s_Style;
};
Ref<GUIStyle> WindowContents::s_Style;

void ZemblaDescribe(zembla::ClassBuilder<WindowContents>& c)
{
    c.Name("OrvexEngine.GUITests", "WindowContents").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.StaticField("s_Style", &WindowContents::s_Style, zembla::kFieldAttrPrivate);
    // The test looks the method up by this name with the static and public binding flags, so the
    // name and both attributes have to agree with that search.
    c.Method<&WindowContents::Fill>("Fill", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(WindowContents);

// One entry of the internal call table: the full managed signature that is its key, and the
// function to answer for it.
struct FakeBinding
{
    const char* name;
    const void* fake;
};

// The casts drop the function types, so the compiler can't check a fake against its signature.
// Each by-reference argument in a name has to be a pointer in the fake, and each IntPtr a void
// pointer, in the same order.
const FakeBinding kFakes[] = {
    {"OrvexEngine.GUI::INTERNAL_CALL_DoLabel(OrvexEngine.Rect&,OrvexEngine.GUIContent,System.IntPtr)",
     reinterpret_cast<const void*>(&FakeDoLabel)},
    {"OrvexEngine.GUI::INTERNAL_CALL_DoButton(OrvexEngine.Rect&,OrvexEngine.GUIContent,System.IntPtr)",
     reinterpret_cast<const void*>(&FakeDoButton)},
    {"OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_CalcSizeWithConstraints(System.IntPtr,OrvexEngine.GUIContent,OrvexEngine.Vector2&,OrvexEngine.Vector2&)",
     reinterpret_cast<const void*>(&FakeCalcSize)},
    {"OrvexEngine.Screen::get_width()", reinterpret_cast<const void*>(&FakeScreenWidth)},
    {"OrvexEngine.Screen::get_height()", reinterpret_cast<const void*>(&FakeScreenHeight)},
    {"OrvexEngine.GUILayoutUtility::INTERNAL_CALL_Internal_GetWindowRect(System.Int32,OrvexEngine.Rect&)",
     reinterpret_cast<const void*>(&FakeGetWindowRect)},
    {"OrvexEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(System.Int32,OrvexEngine.Rect&)",
     reinterpret_cast<const void*>(&FakeMoveWindow)},
    {"OrvexEngine.GUI::INTERNAL_CALL_DoWindow(System.Int32,OrvexEngine.Rect&,OrvexEngine.GUI/WindowFunction,OrvexEngine.GUIContent,OrvexEngine.GUIStyle,OrvexEngine.GUISkin,System.Boolean,OrvexEngine.Rect&)",
     reinterpret_cast<const void*>(&FakeDoWindow)},
    {"OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,OrvexEngine.Rect&,OrvexEngine.GUIContent,System.Int32,System.Boolean)",
     reinterpret_cast<const void*>(&FakeDraw2)},
};
// Sizes both the loops over the table and the array of real functions, so a new entry is installed
// and restored without further change.
constexpr size_t kFakeCount = std::size(kFakes);

::GUIStyle& Record(const Ref<GUIStyle>& style)
{
    // The leading colons pick the native record, since the plain name means the managed style in
    // this namespace. The style must still own its record, so this can't be used after Cleanup.
    return *static_cast<::GUIStyle*>(style->nativeStyle);
}

// Runs each test against the faked native calls and puts the process-wide state back afterwards.
// Passes within one test share the event, the object state and the layout states, so a repaint can
// find what the layout event left.
class GUILayoutTest : public ::testing::Test
{
protected:
    static constexpr int32_t kBehaviour = 9001;

    void SetUp() override
    {
        // Remembered so that TearDown cleans up the GUI states only if this test made them; states
        // that were there before stay for whoever made them.
        m_StartedStates = !AreGUIStatesInitialized();
        if (m_StartedStates)
            InitGUIStates();
        // Gives the managed side a current event, whose native record Current() reaches into and
        // Pass fills in.
        Event::Internal_MakeMasterEventCurrent(0);
        for (size_t i = 0; i < kFakeCount; ++i)
        {
            // The real function has to be looked up before the fake takes its name. In the other
            // order the fake itself would be saved, and TearDown would leave it installed.
            m_Real[i] = zembla_resolve_internal_call(kFakes[i].name);
            zembla_add_internal_call(kFakes[i].name, kFakes[i].fake);
        }
        Native() = Fakes();
        m_Label = NewStyle(4);
    }

    void TearDown() override
    {
        // Uses the same index as SetUp, so each name gets back the function that was found under
        // it.
        for (size_t i = 0; i < kFakeCount; ++i)
            zembla_add_internal_call(kFakes[i].name, m_Real[i]);
        // The GUI state may outlive this test, and the scale of 2 that one test sets would
        // otherwise halve the screen size in points for the next.
        State().m_PixelsPerPoint = 1.0f;
        State().m_ClipState.Clear();
        OrvexEngine::testing::ReleaseLayoutStates();
        for (GUIStyle* style : m_Styles)
            style->Cleanup();
        // Reset by hand because members are destroyed only after TearDown returns, and the shared
        // styles should give up their native records before the GUI states are cleaned up below.
        m_SharedStyles.reset();
        if (!m_StartedStates)
            return;
        CleanupGUIStates();
        if (!Event::s_MasterEvent.IsNull())
            Event::s_MasterEvent->Cleanup();
        // Both statics may still refer to the event just cleaned up, so both are cleared and the
        // next SetUp starts without one.
        Event::s_MasterEvent = nullptr;
        Event::s_Current = nullptr;
    }

    static GUIState& State() { return GetCurrentGUIState(); }
    static GUIEvent& Current() { return *static_cast<GUIEvent*>(Event::get_current()->m_NativeEvent); }

    // One pass of a behaviour with automatic layout, as the GUI module runs it.
    void Pass(int32_t type, const std::function<void()>& body, int32_t layoutType = 1)
    {
        GUIEvent& event = Current();
        // The type is set before anything begins, because it decides whether the pass reserves
        // items or hands out their rectangles.
        event.m_Type = type;
        // Left of and above every rectangle these tests use, so no control lies under the mouse.
        event.m_MousePosition = Vector2f(-100.0f, -100.0f);
        State().BeginOnGUI(m_ObjectState);
        State().m_ClipState.BeginOnGUI(event);
        GUIUtility::BeginGUI(0, kBehaviour, layoutType);
        // The body must not let an exception out, since the closing calls below run only when it
        // returns. Tests that expect one catch it inside the body.
        body();
        // The three scopes close in the reverse of the order they were opened: layout, clipping,
        // then the object's pass.
        GUIUtility::EndGUI(layoutType);
        State().m_ClipState.EndOnGUI(event);
        State().EndOnGUI();
    }

    // A style without stretching, with the same margin on every side.
    Ref<GUIStyle> NewStyle(int32_t margin)
    {
        Ref<GUIStyle> style = zembla::New<GUIStyle>();
        // Kept so TearDown can release the native record, which nothing else here does.
        m_Styles.push_back(style.Get());
        // Without this a label could grow to its stack's width, and the expected widths would no
        // longer be the measured 50.
        Record(style).m_StretchWidth = false;
        Record(style).m_Margin = {margin, margin, margin, margin};
        return style;
    }

    static Ref<GUILayoutParamArray> Params(std::initializer_list<Ref<GUILayoutParam>> params)
    {
        Ref<GUILayoutParamArray> array = GUILayoutParamArray::New(static_cast<int64_t>(params.size()));
        int32_t i = 0;
        for (const Ref<GUILayoutParam>& param : params)
            array->Data()[i++] = param;
        return array;
    }

    // Declared before the skin scope and so constructed first: it notes which shared styles exist
    // before the skin or a test can make any.
    std::optional<OrvexEngine::testing::SharedStylesGuard> m_SharedStyles{std::in_place};
    OrvexEngine::testing::BuiltinSkinScope m_DefaultSkin;
    ObjectGUIState m_ObjectState;
    std::vector<GUIStyle*> m_Styles;
    Ref<GUIStyle> m_Label;
    // Parallel to kFakes: entry i holds what was registered under name i before the test.
    const void* m_Real[kFakeCount] = {};
    bool m_StartedStates = false;
};

// Compares exactly, which suits the whole numbers used here, and checks all four values even when
// one differs.
void ExpectRect(const Rect& expected, const Rect& actual)
{
    EXPECT_EQ(expected.x, actual.x);
    EXPECT_EQ(expected.y, actual.y);
    EXPECT_EQ(expected.width, actual.width);
    EXPECT_EQ(expected.height, actual.height);
}

TEST_F(GUILayoutTest, ASingleLabelGetsAPlaceholderThenTheOriginWithItsMarginsMovedOut)
{
    // Both passes run the same body, because the repaint takes items back in the order the layout
    // event reserved them.
    const auto label = [&] { GUILayoutControls::Label(GUIContent::get_none(), m_Label, nullptr); };
    Pass(OrvexEngine::kEventLayout, label);
    Pass(OrvexEngine::kEventRepaint, label);
    ASSERT_EQ(2u, Native().labels.size());
    ExpectRect(Rect(0, 0, 1, 1), Native().labels[0]);
    // The margin of 4 does not push the label to (4, 4): the top stack takes it over as its own
    // margin, as the checks below show.
    ExpectRect(Rect(0, 0, 50, 20), Native().labels[1]);
    Ref<GUILayoutStack> top = GUILayoutUtility::get_current()->top;
    EXPECT_EQ(4, top->ownMargin->get_left());
    EXPECT_EQ(4, top->ownMargin->get_top());
    ExpectRect(Rect(0, 0, 50, 20), top->rect);
    // A max-width param constrains the measure.
    Pass(OrvexEngine::kEventLayout,
         [&]
         {
             GUILayoutControls::Label(GUIContent::get_none(), m_Label,
                                      Params({GUILayoutParam::FromFloat(GUILayoutParam::kMaxWidth, 30.0f)}));
         });
    EXPECT_EQ(30.0f, GUILayoutUtility::get_current()->top->items->get_Item(0)->maxWidth);
}

TEST_F(GUILayoutTest, TheTopStackIsAtMostTheScreenInPoints)
{
    Native().screenWidth = 100;
    Native().screenHeight = 80;
    // 100 by 80 pixels at 2 pixels per point make 50 by 40 points, the limit for the top stack
    // although the label asks for 300 by 200.
    State().m_PixelsPerPoint = 2.0f;
    Record(m_Label).m_StretchWidth = true;
    Native().contentSize = Vector2(300, 200);
    const auto label = [&] { GUILayoutControls::Label(GUIContent::get_none(), m_Label, nullptr); };
    Pass(OrvexEngine::kEventLayout, label);
    Ref<GUILayoutStack> top = GUILayoutUtility::get_current()->top;
    ExpectRect(Rect(0, 0, 50, 40), top->rect);
    // Unclamped layout takes the whole screen whatever the items ask.
    Native().contentSize = Vector2(10, 10);
    // Layout type 2 is the unclamped kind: a label of only 10 by 10 still gives a top stack of 50
    // by 40.
    Pass(OrvexEngine::kEventLayout, label, 2);
    ExpectRect(Rect(0, 0, 50, 40), GUILayoutUtility::get_current()->top->rect);
}

TEST_F(GUILayoutTest, APanelKeepsItsRectangleAndColumnsNest)
{
    // Much larger than the 100 by 60 panel, to show that contents do not enlarge it.
    Native().contentSize = Vector2(300, 500);
    Ref<GUILayoutStack> panel;
    const auto body = [&]
    {
        GUILayoutControls::BeginPanel(Rect(10, 20, 100, 60));
        GUILayoutControls::BeginColumn(nullptr);
        GUILayoutControls::Label(GUIContent::get_none(), m_Label, nullptr);
        GUILayoutControls::EndColumn();
        // Taken after the column has closed and before the panel does, the moment when the panel
        // is the innermost open stack.
        panel = GUILayoutUtility::get_current()->top;
        GUILayoutControls::EndPanel();
    };
    Pass(OrvexEngine::kEventLayout, body);
    ExpectRect(Rect(10, 20, 100, 60), panel->rect);
    EXPECT_TRUE(panel->resetOrigin);
    EXPECT_EQ(0, GUILayoutUtility::get_current()->freeStacks->cursor);
    Pass(OrvexEngine::kEventRepaint, body);
    ASSERT_EQ(2u, Native().labels.size());
    // In the panel's own coordinates; the empty styles move the label's margins out.
    ExpectRect(Rect(0, 0, 300, 500), Native().labels[1]);
    // Every begin was matched by its end, so the top stack is again the innermost open one.
    EXPECT_EQ(GUILayoutUtility::get_current()->top.Get(),
              GUILayoutUtility::get_current()->openStacks->Peek().Get());
}

TEST_F(GUILayoutTest, AWindowBelowItsMinimumIsMovedToIt)
{
    Native().windowRect = Rect(5, 6, 10, 10);
    constexpr int32_t kWindow = 77;
    Current().m_Type = OrvexEngine::kEventLayout;
    // Pass is not used here: it would begin the behaviour's layout, while this test begins the
    // window's directly.
    State().BeginOnGUI(m_ObjectState);
    GUILayoutUtility::BeginWindowLayout(kWindow, GUIStyle::get_none(), nullptr);
    Ref<GUILayoutStack> top = GUILayoutUtility::get_current()->top;
    EXPECT_EQ(kWindow, top->windowID);
    top->isWindow = true; // as the window's run marks it
    GUILayoutUtility::ReserveRect(GUIContent::get_none(), m_Label, nullptr);
    // Must follow the reservation, since it measures and places what has been reserved so far.
    GUILayoutUtility::RunLayout();
    State().EndOnGUI();
    ASSERT_EQ(1u, Native().moves.size());
    // The position is kept and only the size grows, from 10 by 10 to the label's 50 by 20. The top
    // stack was given no size, so the margins are moved out and add nothing.
    ExpectRect(Rect(5, 6, 50, 20), Native().moves[0]);
    EXPECT_EQ(top.Get(), GUILayoutUtility::SelectState(kWindow, true)->top.Get());
}

TEST_F(GUILayoutTest, ALayoutWindowRunsItsContentsInItsOwnStateAndIsMovedToFitThem)
{
    // The window keeps the skin of the pass that declared it: the default one.
    Ref<OrvexEngine::GUISkin> skin = m_DefaultSkin.skin;
    WindowContents::s_Style = m_Label;
    WindowContents::Ran().clear();
    Native().windowRect = Rect(5, 6, 10, 10);
    constexpr int32_t kWindow = 77;
    auto contents = zembla::NewDelegate<OrvexEngine::GUIWindowFunction>(
        nullptr, zembla::FindMethodByName(zembla::ClassOf<WindowContents>(), "Fill",
                                          zembla::kBindingStatic | zembla::kBindingPublic));
    // The behaviour's pass declares the window; the window's run follows.
    const auto passWithWindow = [&](int32_t type)
    {
        Pass(type,
             [&]
             {
                 GUILayoutControls::Window(kWindow, Rect(5, 6, 10, 10), contents, GUIContent::get_none(),
                                           GUIStyle::get_none(), nullptr);
             });
        // Copied and then cleared, so a later pass that declares no window fails the next check
        // instead of running the earlier one again.
        const DeclaredWindow window = Declared();
        Declared() = DeclaredWindow();
        ASSERT_NE(nullptr, window.function);
        // A second pass of the same object, opened after the first has closed, so the window's
        // contents run outside the behaviour's layout.
        State().BeginOnGUI(m_ObjectState);
        OrvexEngine::GUI::CallWindowDelegate(Ref<OrvexEngine::GUIWindowFunction>(window.function), window.id,
                                             Ref<OrvexEngine::GUISkin>(window.skin), window.forceRect ? 1 : 0,
                                             window.clientRect.width, window.clientRect.height,
                                             Ref<GUIStyle>(window.style));
        State().EndOnGUI();
    };
    passWithWindow(OrvexEngine::kEventLayout);
    ASSERT_EQ(1u, Native().moves.size());
    // The forced 10 by 10 yields to the label's 50 by 20 and its margins,
    // which a stack given a size keeps inside.
    ExpectRect(Rect(5, 6, 58, 28), Native().moves[0]);
    Ref<GUILayoutStack> windowTop = GUILayoutUtility::SelectState(kWindow, true)->top;
    EXPECT_TRUE(windowTop->isWindow);
    EXPECT_EQ(kWindow, windowTop->windowID);
    EXPECT_EQ(1, windowTop->items->get_Count());
    // The behaviour's own top stack holds nothing of the window's.
    EXPECT_EQ(0, GUILayoutUtility::SelectState(kBehaviour, false)->top->items->get_Count());

    passWithWindow(OrvexEngine::kEventRepaint);
    // One run for each of the two events, both with the window's own ID.
    EXPECT_EQ((std::vector<int32_t>{kWindow, kWindow}), WindowContents::Ran());
    ASSERT_EQ(2u, Native().labels.size());
    EXPECT_EQ(50.0f, Native().labels[1].width);
    EXPECT_EQ(skin.Get(), OrvexEngine::GUI::s_Skin.Get());

    // The static would otherwise keep referring to a style whose native record TearDown releases.
    WindowContents::s_Style = nullptr;
}

TEST_F(GUILayoutTest, AScrollAreaStretchesBothWaysAndTheUsedEventMovesNoCursor)
{
    Ref<OrvexEngine::GUIScrollStack> area;
    int32_t stretchWidth = 0;
    int32_t stretchHeight = 0;
    const auto body = [&]
    {
        GUILayoutControls::BeginScrollArea(Vector2(0, 0), false, false, GUIStyle::get_none(),
                                           GUIStyle::get_none(), GUIStyle::get_none(), nullptr);
        // Right after the begin call the scroll area is the current top stack; going through the
        // object type gives it back as the scroll stack it is.
        area = Ref<OrvexEngine::GUIScrollStack>::FromObject(GUILayoutUtility::get_current()->top.AsObject());
        stretchWidth = area->stretchWidth;
        stretchHeight = area->stretchHeight;
        GUILayoutControls::Label(GUIContent::get_none(), m_Label, nullptr);
        GUILayoutControls::EndScrollArea();
    };
    // The whole screen: the stretching area takes all of it.
    Pass(OrvexEngine::kEventLayout, body, 2);
    EXPECT_EQ(1, stretchWidth);
    EXPECT_EQ(1, stretchHeight);
    ExpectRect(Rect(0, 0, 800, 600), area->rect);
    Ref<GUILayoutStack> top = GUILayoutUtility::get_current()->top;

    Rect used;
    Pass(
        OrvexEngine::kEventUsed,
        [&] { used = GUILayoutUtility::ReserveRect(GUIContent::get_none(), m_Label, nullptr); }, 2);
    // The used event gets the same 1 by 1 rectangle as the layout event and takes no item, so the
    // cursor stays at 0 and the repaint below still finds the area first.
    ExpectRect(Rect(0, 0, 1, 1), used);
    EXPECT_EQ(0, top->cursor);
    Pass(OrvexEngine::kEventRepaint, body, 2);
    // The repaint took one item from each stack: the area from the top stack and the label from
    // the area.
    EXPECT_EQ(1, top->cursor);
    EXPECT_EQ(1, area->cursor);
}

TEST_F(GUILayoutTest, MismatchedRequestsAndCallsOutsideAPassRaise)
{
    Pass(OrvexEngine::kEventLayout,
         [&] { GUILayoutControls::Label(GUIContent::get_none(), m_Label, nullptr); });
    Pass(OrvexEngine::kEventRepaint,
         [&]
         {
             // The layout event reserved a plain label, so asking for a column at the same place
             // is a mismatch. The exception is caught here, inside the body, so that Pass can
             // still close its scopes.
             auto [name, message] =
                 OrvexEngine::testing::RaisedException([] { GUILayoutControls::BeginColumn(nullptr); });
             EXPECT_EQ("System.ArgumentException", name);
             EXPECT_NE(std::string::npos, message.find("Repaint")) << message;
         });
    EXPECT_EQ("System.ArgumentException",
              OrvexEngine::testing::RaisedException(
                  [] { GUILayoutUtility::CreateStack(zembla::ClassOf<OrvexEngine::GUILayoutItem>()); })
                  .first);

    // The calls below are meant to run with no pass open, so the test stops here if one still is.
    ASSERT_EQ(0, State().m_OnGUIDepth);
    Ref<GUILayoutStack> top = GUILayoutUtility::get_current()->top;
    // Counted beforehand to show that a refused call adds nothing before it raises.
    const int32_t items = top->items->get_Count();
    const std::function<void()> calls[] = {
        [&] { GUILayoutUtility::ReserveRect(GUIContent::get_none(), m_Label, nullptr); },
        [&] { GUILayoutControls::BeginPanel(Rect(0, 0, 10, 10)); },
        [&]
        {
            GUILayoutControls::BeginScrollArea(Vector2(0, 0), false, false, GUIStyle::get_none(),
                                               GUIStyle::get_none(), GUIStyle::get_none(), nullptr);
        },
    };
    for (const auto& call : calls)
        EXPECT_EQ("System.ArgumentException", OrvexEngine::testing::RaisedException(call).first);
    EXPECT_EQ(items, top->items->get_Count());
    // No panel was opened in this test's passes, so a single entry here would have come from the
    // refused BeginPanel.
    EXPECT_EQ(0, GUILayoutUtility::get_current()->freeStacks->items->get_Count());
}
} // namespace
