// The immediate-mode GUI's controls with explicit rectangles, run in GUI
// passes of the native GUI state: boxes, repeat buttons, groups and scroll
// views, the slider's geometry, drags and paging, the scroller's arrows and
// the steady clock of their repeat timing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Objects/GUI/GUIEvent.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/GUI.h"
#include "managed/OrvexEngine/GUISkin.h"
#include "managed/OrvexEngine/GUIUtility.h"
#include "managed/OrvexEngine/WallClock.h"
#include "managed/OrvexEngine/tests/BuiltinSkinScope.h"
#include "managed/OrvexEngine/tests/GUILayoutTestSupport.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Modules/IMGUIModuleRegistration.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Text/TextMesh/GUIStyleDeviceDrawing.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/UI/tests/PixelScreenGLES.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/tests/ReplacedBinding.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

namespace
{
using OrvexEngine::Event;
using OrvexEngine::GUI;
using OrvexEngine::GUIContent;
using OrvexEngine::GUIScrollViewState;
using OrvexEngine::GUISkin;
using OrvexEngine::GUIStyle;
using OrvexEngine::GUIUtility;
using OrvexEngine::Rect;
using OrvexEngine::SliderInteraction;
using OrvexEngine::Vector2;
using zembla::Ref;

// What the style draws asked the native side for.
struct DrawCall
{
    // The native style's address. Tests match it against a script style's nativeStyle, so a draw
    // can be traced to its style without comparing names.
    void* style;
    Rect position;
    // Set to -1 for draws recorded by RecordDraw, which is given no control ID.
    int32_t controlID;
    bool on;
};

// The recorders are plain functions called through the internal call table and cannot carry a
// fixture pointer, so the list is shared static state. SetUp and TearDown both empty it.
std::vector<DrawCall>& Draws()
{
    static std::vector<DrawCall> s_Draws;
    return s_Draws;
}

void RecordDraw2(void* style, Rect* position, GUIContent*, int32_t controlID, bool on)
{
    // The rectangle arrives by pointer and is copied, so the record does not depend on the
    // caller's storage after the call.
    Draws().push_back({style, *position, controlID, on});
}

void RecordDraw(GUIContent*, OrvexEngine::Internal_DrawArguments* arguments)
{
    Draws().push_back({arguments->target, arguments->position, -1, arguments->isOn != 0});
}

// The string is the key in the internal call table and must match the binding's signature exactly.
// It serves three times: to look up the real function, to replace it and to put it back.
constexpr const char* kDraw2Name =
    "OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,OrvexEngine.Rect&,OrvexEngine.GUIContent,System.Int32,System.Boolean)";
constexpr const char* kDrawName =
    "OrvexEngine.GUIStyle::Internal_Draw(OrvexEngine.GUIContent,OrvexEngine.Internal_DrawArguments&)";

// Clock ticks are 100 nanoseconds long, so 10000 make a millisecond and the 250 ms delay is
// 2,500,000 ticks.
constexpr int64_t kMillisecond = 10000;
// 2026-03-29 00:59:59.9 UTC, just before a daylight-saving change in much of Europe.
constexpr int64_t kStartTicks = 639103103999000000;

::GUIStyle& Record(const Ref<GUIStyle>& style)
{
    // Gives direct access to the native record behind a script style, so tests can set sizes,
    // margins and padding without the script setters.
    return *static_cast<::GUIStyle*>(style->nativeStyle);
}

// The fixture replaces the two style draw calls with recorders, stops the clock and runs bodies
// through Pass. Much of what it touches is static, so each thing set in SetUp has its counterpart
// in TearDown.
class GUIControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Remembers who started the GUI states. When they were already running, as under
        // GUIPixelTest, TearDown leaves them and the master event to their owner.
        m_StartedStates = !AreGUIStatesInitialized();
        if (m_StartedStates)
            InitGUIStates();
        m_DefaultSkin.emplace();
        Event::Internal_MakeMasterEventCurrent(0);
        // GUIStyle::get_none creates its shared style on demand. Noting whether it existed lets
        // TearDown clean up one made during the test and keep one that was there before.
        m_HadNone = !GUIStyle::s_None.IsNull();
        m_PreviousHot = State().GetHotControl();
        State().SetHotControl(0);
        // The real functions must be looked up before the recorders take their places; afterwards
        // the same names would resolve to the recorders.
        m_RealDraw2 = zembla_resolve_internal_call(kDraw2Name);
        m_RealDraw = zembla_resolve_internal_call(kDrawName);
        zembla_add_internal_call(kDraw2Name, reinterpret_cast<const void*>(&RecordDraw2));
        zembla_add_internal_call(kDrawName, reinterpret_cast<const void*>(&RecordDraw));
        // From here on time moves when a test calls AdvanceClock, so repeat delays can be tested
        // to the millisecond without waiting.
        zembla::DateTime::SetClock(kStartTicks);
        // The scroll repeat state lives in statics of GUI and would otherwise carry a held arrow
        // or trough from one test into the next.
        GUI::s_ScrollControlId = 0;
        GUI::s_ScrollTroughSide = 0;
        Draws().clear();
    }

    void TearDown() override
    {
        zembla::DateTime::UseRealClock();
        zembla_add_internal_call(kDraw2Name, m_RealDraw2);
        zembla_add_internal_call(kDrawName, m_RealDraw);
        Draws().clear();
        State().SetHotControl(m_PreviousHot);
        State().m_ClipState.Clear();
        GUI::s_ScrollControlId = 0;
        GUI::s_ScrollTroughSide = 0;
        OrvexEngine::testing::ReleaseLayoutStates();
        // The current skin is cleared before the skin is destroyed, so the static does not keep
        // pointing at a destroyed object.
        GUI::s_Skin = nullptr;
        if (!m_Skin.IsNull())
        {
            // The styles are released first, while the skin can still be asked for them.
            OrvexEngine::testing::ReleaseSkinStyles(*m_Skin);
            OrvexEngine::Object::DestroyImmediate(m_Skin.Get());
        }
        GUISkin::current = nullptr;
        // NewStyle notes each style it makes here, and Cleanup releases their native records. This
        // comes after the skin has gone, as its custom styles are among them.
        for (GUIStyle* style : m_Styles)
            style->Cleanup();
        if (!m_HadNone && !GUIStyle::s_None.IsNull())
        {
            GUIStyle::s_None->Cleanup();
            GUIStyle::s_None = nullptr;
        }
        m_DefaultSkin.reset();
        // The states and the master event belong to someone else in this case, so both are left as
        // they are.
        if (!m_StartedStates)
            return;
        CleanupGUIStates();
        if (!Event::s_MasterEvent.IsNull())
            Event::s_MasterEvent->Cleanup();
        // Cleared so that the next test's Internal_MakeMasterEventCurrent does not find an event
        // whose native side has been cleaned up.
        Event::s_MasterEvent = nullptr;
        Event::s_Current = nullptr;
    }

    static GUIState& State() { return GetCurrentGUIState(); }
    // The native event behind the script's current event. Writing its type steers the controls,
    // and reading it after a pass shows whether a control turned it into a used one.
    static GUIEvent& Current() { return *static_cast<GUIEvent*>(Event::get_current()->m_NativeEvent); }

    // One GUI pass of the event: the pass's IDs repeat from pass to pass.
    void Pass(int32_t type, Vector2 mouse, const std::function<void()>& body,
              Vector2 delta = Vector2(0.0f, 0.0f))
    {
        // The event is filled in before the states begin, since the clip state is started from it.
        GUIEvent& event = Current();
        event.m_Type = type;
        event.m_MousePosition = Vector2f(mouse.x, mouse.y);
        event.m_Delta = Vector2f(delta.x, delta.y);
        // The three begin calls nest: GUI state, clip state, then GUIUtility. The ends below run
        // in reverse order. m_ObjectState is handed in on each pass, which is what lets a control
        // find the ID it had in the pass before.
        State().BeginOnGUI(m_ObjectState);
        State().m_ClipState.BeginOnGUI(event);
        GUIUtility::BeginGUI(0, kPassInstanceID, 0);
        // The test's skin, as a script sets it in its OnGUI.
        if (!m_Skin.IsNull())
            GUI::set_skin(m_Skin);
        // The body runs with the depth counter raised. The same controls called outside a pass
        // raise System.ArgumentException.
        body();
        GUIUtility::EndGUI(0);
        State().m_ClipState.EndOnGUI(event);
        State().EndOnGUI();
    }

    Ref<GUIStyle> NewStyle(const char* name = "", float fixedWidth = 0.0f, float fixedHeight = 0.0f)
    {
        Ref<GUIStyle> style = zembla::New<GUIStyle>();
        // Recorded for TearDown, so a test need not clean up its styles itself.
        m_Styles.push_back(style.Get());
        style->set_name(zembla::String::FromUtf8(name));
        Record(style).m_FixedWidth = fixedWidth;
        Record(style).m_FixedHeight = fixedHeight;
        return style;
    }

    // A skin holding the thumb and arrow parts of the two bar styles, made current.
    void InstallSkinFor(const char* horizontalBar, const char* verticalBar)
    {
        // A test may install several skins, so an earlier one is released before its reference is
        // overwritten.
        if (!m_Skin.IsNull())
        {
            OrvexEngine::testing::ReleaseSkinStyles(*m_Skin);
            OrvexEngine::Object::DestroyImmediate(m_Skin.Get());
        }
        m_Skin = Ref<GUISkin>::FromObject(OrvexEngine::ScriptableObject::CreateInstanceFromType(
                                              Ref<zembla::Object>(OrvexEngine::TypeOf<GUISkin>()))
                                              .AsObject());
        ASSERT_FALSE(m_Skin.IsNull());
        const std::string h = horizontalBar;
        const std::string v = verticalBar;
        // The order fixes the indices that tests use: 0 to 2 are the horizontal thumb, left and
        // right button, 3 to 5 the vertical thumb, up and down button. The names are the bar
        // style's name plus a suffix, as in "hbarthumb".
        const std::string names[] = {h + "thumb", h + "leftbutton", h + "rightbutton",
                                     v + "thumb", v + "upbutton",   v + "downbutton"};
        auto styles = GUISkin::StyleArray::New(6);
        for (int32_t i = 0; i < 6; ++i)
            styles->Data()[i] = NewStyle(names[i].c_str());
        // Goes through the setter because that also builds the table used to look styles up by
        // name.
        m_Skin->set_customStyles(styles);
        // The field is set directly because no pass is running here. Pass hands the same skin to
        // GUI::set_skin once one is.
        GUI::s_Skin = m_Skin;
    }

    static int32_t DrawsOf(const Ref<GUIStyle>& style)
    {
        int32_t count = 0;
        for (const DrawCall& draw : Draws())
            count += draw.style == style->nativeStyle ? 1 : 0;
        return count;
    }

    // Returns null when the style was not drawn. The pointer goes into the shared list, so it is
    // valid until the next draw is recorded or the list is cleared.
    static const DrawCall* FirstDrawOf(const Ref<GUIStyle>& style)
    {
        for (const DrawCall& draw : Draws())
            if (draw.style == style->nativeStyle)
                return &draw;
        return nullptr;
    }

    // One fixed ID for the passes of a test, so that they count as passes of the same object.
    static constexpr int32_t kPassInstanceID = 4711;

    // Optional so that the scope can open in SetUp after the GUI states exist and close at a
    // chosen point in TearDown, before those states are cleaned up.
    std::optional<OrvexEngine::testing::BuiltinSkinScope> m_DefaultSkin;
    // Holds the control ID list from pass to pass. Tests also read it to count the IDs a control
    // took.
    ObjectGUIState m_ObjectState;
    std::vector<GUIStyle*> m_Styles;
    Ref<GUISkin> m_Skin;
    const void* m_RealDraw2 = nullptr;
    const void* m_RealDraw = nullptr;
    int32_t m_PreviousHot = 0;
    bool m_StartedStates = false;
    bool m_HadNone = false;
};

// Compares exactly, so it suits rectangles whose numbers floats represent without rounding, such
// as whole pixels.
void ExpectRect(const Rect& expected, const Rect& actual)
{
    EXPECT_EQ(expected.x, actual.x);
    EXPECT_EQ(expected.y, actual.y);
    EXPECT_EQ(expected.width, actual.width);
    EXPECT_EQ(expected.height, actual.height);
}

TEST_F(GUIControlTest, ABoxTakesAnIDOnEveryEventAndDrawsOnlyOnRepaint)
{
    Ref<GUIStyle> style = NewStyle("box");
    const Rect position(1, 2, 30, 40);
    int32_t afterLayout = 0;
    int32_t afterRepaint = 0;
    Pass(OrvexEngine::kEventLayout, Vector2(0, 0),
         [&]
         {
             GUI::Box(position, GUIContent::get_none(), style);
             // A probe: the ID handed out next depends on how many the box took before it. Equal
             // probes in the layout and the repaint pass show that the box took the same number in
             // both.
             afterLayout = GUIUtility::GetControlID(77, OrvexEngine::FocusType::NoKeyboardFocus);
         });
    EXPECT_TRUE(Draws().empty());
    Pass(OrvexEngine::kEventRepaint, Vector2(0, 0),
         [&]
         {
             GUI::Box(position, GUIContent::get_none(), style);
             afterRepaint = GUIUtility::GetControlID(77, OrvexEngine::FocusType::NoKeyboardFocus);
         });
    EXPECT_EQ(afterLayout, afterRepaint);
    ASSERT_EQ(1u, Draws().size());
    ExpectRect(position, Draws()[0].position);
    // The box draws with an ID of its own, not with the one the probe received after it.
    EXPECT_NE(afterRepaint, Draws()[0].controlID);
    EXPECT_FALSE(Draws()[0].on);
}

TEST_F(GUIControlTest, ARepeatButtonReleasedOutsideUsesTheEventAndReportsNothing)
{
    Ref<GUIStyle> style = NewStyle("button");
    const Rect position(10, 10, 50, 20);
    bool result = true;
    const auto button = [&]
    {
        // The result starts out true, so the first expectation of false shows that the call really
        // returned it.
        result = GUI::DoRepeatButton(position, GUIContent::get_none(), style,
                                     OrvexEngine::FocusType::NoKeyboardFocus);
    };

    // The press makes the button hot and uses the event but reports nothing. The report comes with
    // the repaint that follows, while the button is hot and the pointer is over it.
    Pass(OrvexEngine::kEventMouseDown, Vector2(20, 15), button);
    EXPECT_FALSE(result);
    EXPECT_EQ(OrvexEngine::kEventUsed, Current().m_Type);
    const int32_t id = State().GetHotControl();
    EXPECT_NE(0, id);
    Pass(OrvexEngine::kEventRepaint, Vector2(20, 15), button);
    EXPECT_TRUE(result);
    // At x 200 the pointer is outside the button, which ends at 60. The release still belongs to
    // the hot button, so it uses the event and clears the hot control, but it is no click.
    Pass(OrvexEngine::kEventMouseUp, Vector2(200, 15), button);
    EXPECT_FALSE(result);
    EXPECT_EQ(OrvexEngine::kEventUsed, Current().m_Type);
    EXPECT_EQ(0, State().GetHotControl());

    // Another control is hot: the repaint draws but reports nothing.
    State().SetHotControl(id + 1000);
    Pass(OrvexEngine::kEventRepaint, Vector2(20, 15), button);
    EXPECT_FALSE(result);
    // One draw for each of the two repaints so far, the second with another control hot.
    EXPECT_EQ(2, DrawsOf(style));
    // A release inside after a press inside is a click.
    State().SetHotControl(0);
    Pass(OrvexEngine::kEventMouseDown, Vector2(20, 15), button);
    Pass(OrvexEngine::kEventMouseUp, Vector2(21, 16), button);
    EXPECT_TRUE(result);
}

TEST_F(GUIControlTest, AnEmptyGroupPushesItsClipWithoutDrawingOrUsingTheMouse)
{
    const Rect position(10, 20, 100, 50);
    int32_t nextID = 0;
    int32_t depth = 0;
    for (int32_t type : {OrvexEngine::kEventMouseMove, OrvexEngine::kEventRepaint})
    {
        Pass(type, Vector2(15, 25),
             [&]
             {
                 GUI::BeginGroup(position, GUIContent::get_none(), GUIStyle::get_none());
                 // Two entries: the clip that the pass itself begins with and the group's own on
                 // top of it.
                 depth = State().m_ClipState.GetCount();
                 GUI::EndGroup();
                 nextID = GUIUtility::GetControlID(5, OrvexEngine::FocusType::NoKeyboardFocus);
             });
        EXPECT_EQ(2, depth);
        EXPECT_FALSE(State().m_MouseUsed);
    }
    EXPECT_TRUE(Draws().empty());
    // One ID for the group and one for the probe after it. The list still has two entries after
    // two passes, so the second pass found the first one's IDs again.
    EXPECT_EQ(2, static_cast<int32_t>(m_ObjectState.m_IDList.m_IDs.size()));

    // With a style the group draws, and other events over it use the mouse.
    Ref<GUIStyle> style = NewStyle("group");
    Pass(OrvexEngine::kEventRepaint, Vector2(15, 25),
         [&]
         {
             GUI::BeginGroup(position, GUIContent::get_none(), style);
             GUI::EndGroup();
         });
    EXPECT_EQ(1, DrawsOf(style));
    EXPECT_FALSE(State().m_MouseUsed);
    Pass(OrvexEngine::kEventMouseMove, Vector2(15, 25),
         [&]
         {
             GUI::BeginGroup(position, GUIContent::get_none(), style);
             GUI::EndGroup();
         });
    EXPECT_TRUE(State().m_MouseUsed);
    // The flag sits in the shared GUI state, which may outlive this test, so it is put back by
    // hand.
    State().m_MouseUsed = false;
}

// The content is 300 by 200 in a view of 200 by 200. It is too wide, so the horizontal bar appears
// and takes 15 pixels; the 185 left are less than the content's height of 200, so the vertical bar
// appears as well.
TEST_F(GUIControlTest, AScrollViewTooWideForItsBarsShowsBothAndAddsTheTopMargin)
{
    struct Case
    {
        int32_t marginTop;
        float visibleHeight;
        float screenHeight;
    };
    // With a top margin of 2 the clip loses bar and margin, 200 - 15 - 2 = 183, while the height
    // kept in the view's state gains it, 200 - 15 + 2 = 187. Without a margin both are 185.
    for (const Case& c : {Case{0, 185.0f, 185.0f}, Case{2, 187.0f, 183.0f}})
    {
        Ref<GUIStyle> horizontal = NewStyle("hbar", 0.0f, 15.0f);
        Ref<GUIStyle> vertical = NewStyle("vbar", 15.0f, 0.0f);
        Record(horizontal).m_Margin.m_Top = c.marginTop;
        InstallSkinFor("hbar", "vbar");
        Rect clip;
        Pass(OrvexEngine::kEventRepaint, Vector2(0, 0),
             [&]
             {
                 GUI::BeginScrollView(Rect(0, 0, 200, 200), Vector2(0, 0), Rect(0, 0, 300, 200), false, false,
                                      horizontal, vertical, GUIStyle::get_none());
                 // Has to be read between begin and end, while the view's clip is still the top
                 // one.
                 clip = Rect(State().m_ClipState.GetTopClip()->screenRect.x,
                             State().m_ClipState.GetTopClip()->screenRect.y,
                             State().m_ClipState.GetTopClip()->screenRect.width,
                             State().m_ClipState.GetTopClip()->screenRect.height);
                 GUI::EndScrollView(true);
             });
        ExpectRect(Rect(0, 0, 185, c.screenHeight), clip);
        const DrawCall* hbar = FirstDrawOf(horizontal);
        const DrawCall* vbar = FirstDrawOf(vertical);
        ASSERT_NE(nullptr, hbar);
        ASSERT_NE(nullptr, vbar);
        // The bar keeps its place at 200 - 15 = 185 in both cases: the margin shortens the view
        // above it and does not move the bar.
        ExpectRect(Rect(0, 185, 185, 15), hbar->position);
        ExpectRect(Rect(185, 0, 15, c.screenHeight), vbar->position);
        // The view takes its ID before its bars do, so the first entry of the list leads to its
        // state object.
        auto state = Ref<GUIScrollViewState>::FromObject(
            GUIUtility::GetStateObject(Ref<zembla::SystemType>(OrvexEngine::TypeOf<GUIScrollViewState>()),
                                       m_ObjectState.m_IDList.m_IDs[0].id)
                .AsObject());
        EXPECT_EQ(c.visibleHeight, state->visibleRect.height);
        EXPECT_EQ(185.0f, state->visibleRect.width);
        OrvexEngine::testing::ReleaseSkinStyles(*m_Skin);
        OrvexEngine::Object::DestroyImmediate(m_Skin.Get());
        // The skin is already destroyed here. Clearing the reference keeps InstallSkinFor in the
        // next round, and TearDown in the end, from releasing it a second time.
        m_Skin = nullptr;
        Draws().clear();
    }
}

TEST_F(GUIControlTest, ASkinRegistersItsTwentySlotsAndLetsCustomStylesTakeTheirNames)
{
    InstallSkinFor("hbar", "vbar");
    // A skin made at run time gets a fresh style in every slot, named after it.
    for (int32_t i = 0; i < GUISkin::kBuiltinStyleCount; ++i)
    {
        Ref<GUIStyle> slot = m_Skin->GetSlot(i);
        ASSERT_FALSE(slot.IsNull()) << i;
        EXPECT_EQ(GUISkin::SlotName(i), slot->get_name()->ToUtf8());
        EXPECT_EQ(slot.Get(), m_Skin->FindStyle(zembla::String::FromUtf8(GUISkin::SlotName(i))).Get());
        // Each slot must have a style of its own; one shared between slots would change several
        // controls at once when edited.
        for (int32_t j = 0; j < i; ++j)
            EXPECT_NE(slot.Get(), m_Skin->GetSlot(j).Get());
    }
    EXPECT_EQ("window", m_Skin->get_windowStyle()->get_name()->ToUtf8());
    // A style stored in a slot under another name carries the slot's name.
    Ref<GUIStyle> button = NewStyle("Fancy");
    // The setter below replaces this style, and the skin no longer leads to it then, so it is
    // added to the list that TearDown cleans up.
    m_Styles.push_back(m_Skin->get_buttonStyle().Get());
    m_Skin->set_buttonStyle(button);
    EXPECT_EQ(button.Get(), m_Skin->FindStyle(zembla::String::FromUtf8("BUTTON")).Get());
    // Storing the style renamed it from "Fancy" to the slot's name, which is why looking for
    // "Fancy" finds nothing.
    EXPECT_EQ("button", button->get_name()->ToUtf8());
    EXPECT_TRUE(m_Skin->FindStyle(zembla::String::FromUtf8("Fancy")).IsNull());

    // Custom styles: a null entry is skipped, a built-in name in another case
    // is taken over, and of two with one name the later wins.
    Ref<GUIStyle> label = NewStyle("LaBeL");
    Ref<GUIStyle> first = NewStyle("knob");
    Ref<GUIStyle> second = NewStyle("KNOB");
    // Four entries with the first left null, to put a gap in front of the real styles.
    auto styles = GUISkin::StyleArray::New(4);
    styles->Data()[1] = label;
    styles->Data()[2] = first;
    styles->Data()[3] = second;
    m_Skin->set_customStyles(styles);
    for (const char* name : {"label", "LABEL", "LaBeL"})
        EXPECT_EQ(label.Get(), m_Skin->FindStyle(zembla::String::FromUtf8(name)).Get()) << name;
    // "knob" and "KNOB" are one name to the look-up, and the later entry has replaced the earlier.
    EXPECT_EQ(second.Get(), m_Skin->FindStyle(zembla::String::FromUtf8("knob")).Get());
    EXPECT_EQ("label", m_Skin->get_labelStyle()->get_name()->ToUtf8());

    // The walk meets every registered name's style once: 20 names and "knob".
    Ref<zembla::IEnumerator> walk = m_Skin->GetEnumerator();
    std::vector<zembla::Object*> seen;
    while (walk->MoveNext())
        seen.push_back(walk->get_Current().Get());
    // 20 slot names plus one for the two knobs make 21. The custom label adds none, since it took
    // over an entry that was already there.
    EXPECT_EQ(21u, seen.size());
    EXPECT_EQ(1, std::count(seen.begin(), seen.end(), static_cast<zembla::Object*>(label.Get())));
    EXPECT_EQ(0, std::count(seen.begin(), seen.end(), static_cast<zembla::Object*>(first.Get())));

    // Without custom styles the skin says so and still finds its slots.
    {
        LogCapture log;
        log.Expect("The GUISkin has no custom styles.");
        m_Skin->set_customStyles(nullptr);
    }
    // Setting null custom styles rebuilds the table from the slots, so the button stored above is
    // still found.
    EXPECT_EQ(button.Get(), m_Skin->FindStyle(zembla::String::FromUtf8("button")).Get());
}

TEST_F(GUIControlTest, AStyleNamedByAStringComesFromTheCurrentSkinOrIsTheErrorStyle)
{
    GUISkin::current = nullptr;
    {
        LogCapture log;
        log.Expect("There is no current GUISkin to find a GUIStyle by name in.");
        // Without a current skin the conversion gives the shared error style and not null, so a
        // caller can still draw with the result.
        EXPECT_EQ(GUISkin::get_error().Get(),
                  GUIStyle::op_Implicit(zembla::String::FromUtf8("button")).Get());
    }
    InstallSkinFor("hbar", "vbar");
    m_Skin->MakeCurrent();
    EXPECT_EQ(m_Skin->get_buttonStyle().Get(),
              GUIStyle::op_Implicit(zembla::String::FromUtf8("Button")).Get());
    // No pass is running here, so the event type is set by hand; the missing style is to be
    // reported during a repaint.
    Current().m_Type = OrvexEngine::kEventRepaint;
    {
        LogCapture log;
        log.Expect("Unable to find style 'dial' in skin");
        Ref<GUIStyle> error = GUIStyle::op_Implicit(zembla::String::FromUtf8("dial"));
        ASSERT_EQ(GUISkin::get_error().Get(), error.Get());
        // The error style stretches vertically and writes in opaque red.
        EXPECT_TRUE(error->get_stretchHeight());
        const OrvexEngine::Color red = error->get_normal()->get_textColor();
        EXPECT_EQ(1.0f, red.r);
        EXPECT_EQ(0.0f, red.g);
        EXPECT_EQ(0.0f, red.b);
        EXPECT_EQ(1.0f, red.a);
    }
    // The error style is a static made on demand. Cleaning it up and clearing it lets the next
    // user make a new one.
    GUISkin::ms_Error->Cleanup();
    GUISkin::ms_Error = nullptr;
}

namespace cursor
{
// These statics take the fixture's place, as the replaced bindings are plain functions and cannot
// reach it.
float s_Now = 0.0f;
std::vector<OrvexEngine::Color> s_Drawn;
float Now()
{
    return s_Now;
}
float FlashOffset()
{
    // A zero offset makes the blink phase depend on s_Now alone.
    return 0.0f;
}
void RecordCursor(void*, Rect*, OrvexEngine::GUIContent*, int32_t, OrvexEngine::Color* color)
{
    s_Drawn.push_back(*color);
}
} // namespace cursor

TEST_F(GUIControlTest, TheCursorDrawsOnlyInARepaintAndBlinksUnlessItsFlashSpeedIsZero)
{
    using OrvexEngine::testing::ReplacedBinding;
    // Time, flash offset and cursor drawing are replaced together, so the blink is worked out from
    // chosen numbers and its outcome is recorded instead of drawn.
    ReplacedBinding<OrvexEngine::Time_get_realtimeSinceStartup> now(
        "OrvexEngine.Time::get_realtimeSinceStartup", &cursor::Now);
    ReplacedBinding<OrvexEngine::GUIStyle_CursorFlashOffset> offset(
        "OrvexEngine.GUIStyle::Internal_GetCursorFlashOffset()", &cursor::FlashOffset);
    ReplacedBinding<OrvexEngine::GUIStyle_DrawCursor> draw(
        "OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor(System.IntPtr,OrvexEngine.Rect&,OrvexEngine.GUIContent,"
        "System.Int32,OrvexEngine.Color&)",
        &cursor::RecordCursor);
    InstallSkinFor("hbar", "vbar");
    Ref<GUIStyle> style = NewStyle("field");
    Ref<OrvexEngine::GUIContent> content =
        zembla::New<OrvexEngine::GUIContent>(zembla::String::FromUtf8("abc"));
    const OrvexEngine::Color cursorColour = m_Skin->get_settings()->get_cursorColor();
    struct Case
    {
        int32_t type;
        float speed;
        float now;
        bool drawn;
        bool visible;
    };
    // With a flash speed of 1 the fraction of the time decides: 2.25 lies in the first half of its
    // period and shows the cursor, 2.75 in the second and hides it. A speed of 0 turns blinking
    // off, so 0.75 shows it too.
    const Case cases[] = {
        {OrvexEngine::kEventLayout, 0.0f, 0.0f, false, false},
        {OrvexEngine::kEventMouseDown, 0.0f, 0.0f, false, false},
        {OrvexEngine::kEventRepaint, 0.0f, 0.75f, true, true},
        {OrvexEngine::kEventRepaint, 1.0f, 2.25f, true, true},
        {OrvexEngine::kEventRepaint, 1.0f, 2.75f, true, false},
    };
    for (const Case& c : cases)
    {
        cursor::s_Drawn.clear();
        cursor::s_Now = c.now;
        // Written straight to the settings field; the skin is the one Pass makes current, so
        // DrawCursor reads this value.
        m_Skin->get_settings()->m_CursorFlashSpeed = c.speed;
        Pass(c.type, Vector2(0, 0), [&] { style->DrawCursor(Rect(0, 0, 50, 20), content, 7, 1); });
        ASSERT_EQ(c.drawn ? 1u : 0u, cursor::s_Drawn.size()) << c.type << " " << c.now;
        if (!c.drawn)
            continue;
        // A hidden cursor is still drawn, but in a fully transparent colour. The number of draws
        // therefore tells repaints from other events, not visible from hidden.
        const OrvexEngine::Color expected =
            c.visible ? cursorColour : OrvexEngine::Color(0.0f, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(expected.a, cursor::s_Drawn[0].a) << c.now;
        EXPECT_EQ(expected.r, cursor::s_Drawn[0].r) << c.now;
    }
}

TEST_F(GUIControlTest, AFittingScrollViewResetsItsPositionExceptOnLayoutAndUsed)
{
    Ref<GUIStyle> horizontal = NewStyle("hbar", 0.0f, 15.0f);
    Ref<GUIStyle> vertical = NewStyle("vbar", 15.0f, 0.0f);
    // The content of 100 by 100 fits the view of 200 by 200, so there is nothing to scroll. The
    // pointer at 500, 500 is outside, which keeps the mouse events from reaching the view. Layout
    // comes first, so that its ID count starts from an empty list.
    for (int32_t type : {OrvexEngine::kEventLayout, OrvexEngine::kEventUsed, OrvexEngine::kEventRepaint,
                         OrvexEngine::kEventMouseMove, OrvexEngine::kEventMouseDown})
    {
        Vector2 result;
        Pass(type, Vector2(500, 500),
             [&]
             {
                 result = GUI::BeginScrollView(Rect(0, 0, 200, 200), Vector2(5, 7), Rect(0, 0, 100, 100),
                                               false, false, horizontal, vertical, GUIStyle::get_none());
                 GUI::EndScrollView(true);
             });
        const bool keeps = type == OrvexEngine::kEventLayout || type == OrvexEngine::kEventUsed;
        EXPECT_EQ(keeps ? 5.0f : 0.0f, result.x) << type;
        EXPECT_EQ(keeps ? 7.0f : 0.0f, result.y) << type;
        // Layout takes the six IDs of the two bars after the view's own.
        if (type == OrvexEngine::kEventLayout)
        {
            // One ID for the view plus three for each bar, which makes 7.
            EXPECT_EQ(7, static_cast<int32_t>(m_ObjectState.m_IDList.m_IDs.size()));
        }
    }
}

TEST_F(GUIControlTest, TheWheelMovesTheNextBeginAndClipOffsetsRoundToEven)
{
    const auto view = [&](Vector2 scroll)
    {
        // The same view in both passes with the scroll position passed in, so the second pass can
        // show that the returned position differs from the argument.
        return GUI::BeginScrollView(Rect(0, 0, 200, 200), scroll, Rect(0, 0, 200, 300), false, false,
                                    GUIStyle::get_none(), GUIStyle::get_none(), GUIStyle::get_none());
    };
    Pass(
        OrvexEngine::kEventScrollWheel, Vector2(50, 50),
        [&]
        {
            view(Vector2(0, 10));
            GUI::EndScrollView(true);
        },
        Vector2(0, 3));
    // The view took the wheel event, so controls after it would not scroll as well.
    EXPECT_EQ(OrvexEngine::kEventUsed, Current().m_Type);
    Vector2 next;
    Pass(OrvexEngine::kEventLayout, Vector2(50, 50),
         [&]
         {
             next = view(Vector2(0, 10));
             GUI::EndScrollView(true);
         });
    // The wheel's 3 steps count 20 units each, so 10 + 60 = 70, which is below the limit of 300 -
    // 200 = 100. The view returns it at its next begin although the caller still passes 10.
    EXPECT_EQ(70.0f, next.y);

    Vector2f offset;
    Pass(OrvexEngine::kEventLayout, Vector2(50, 50),
         [&]
         {
             GUI::BeginScrollView(Rect(0, 0, 200, 200), Vector2(2.5f, 3.5f), Rect(0, 0, 400, 400), false,
                                  false, GUIStyle::get_none(), GUIStyle::get_none(), GUIStyle::get_none());
             offset = State().m_ClipState.GetTopClip()->scrollOffset;
             GUI::EndScrollView(false);
         });
    // The clip's offset is the negated position rounded to whole pixels. 2.5 becomes 2 and 3.5
    // becomes 4, since halves go to the even neighbour; rounding halves away from zero would give
    // -3 here.
    EXPECT_EQ(-2.0f, offset.x);
    EXPECT_EQ(-4.0f, offset.y);
}

TEST_F(GUIControlTest, ControlsRefuseToRunOutsideAPass)
{
    Ref<GUIStyle> style = NewStyle("box");
    // The calls below depend on being outside a pass, so a depth left over from elsewhere stops
    // the test at once.
    ASSERT_EQ(0, State().m_OnGUIDepth);
    const std::function<void()> calls[] = {
        [&] { GUI::Box(Rect(0, 0, 1, 1), GUIContent::get_none(), style); },
        [&] { GUI::BeginGroup(Rect(0, 0, 1, 1), GUIContent::get_none(), style); },
        [&] { GUI::Slider(Rect(0, 0, 1, 1), 0, 0, 0, 1, style, style, true, 1); },
        [&] { GUI::get_skin(); },
    };
    for (const auto& call : calls)
        EXPECT_EQ("System.ArgumentException", OrvexEngine::testing::RaisedException(call).first);
    // BeginGroup raises before it pushes its clip, so a refused call leaves no entry behind that
    // would never be popped.
    EXPECT_EQ(0, State().m_ClipState.GetCount());
}

TEST_F(GUIControlTest, ASkinFindsStylesIgnoringCaseAndWarnsOfMissingOnes)
{
    InstallSkinFor("HBar", "vbar");
    // The skin was installed with "HBar", so entry 0 is named "HBarthumb" and differs from the
    // name asked for in case alone.
    EXPECT_EQ(m_Skin->get_customStyles()->Data()[0].Get(),
              m_Skin->FindStyle(zembla::String::FromUtf8("hbarTHUMB")).Get());
    // One letter more than an existing name: the look-up needs the whole name and does not accept
    // a prefix.
    EXPECT_TRUE(m_Skin->FindStyle(zembla::String::FromUtf8("hbarthumbs")).IsNull());
    Current().m_Type = OrvexEngine::kEventRepaint;
    {
        LogCapture log;
        log.Expect("Unable to find style 'knob' in skin");
        // Unlike FindStyle, which gives null for a missing name, GetStyle logs a warning and gives
        // the error style.
        EXPECT_EQ(GUISkin::get_error().Get(), m_Skin->GetStyle(zembla::String::FromUtf8("knob")).Get());
    }
    // A destroyed skin finds nothing and says so.
    OrvexEngine::Object::DestroyImmediate(m_Skin.Get());
    {
        LogCapture log;
        log.Expect("You are using a GUISkin that has been destroyed.");
        EXPECT_TRUE(m_Skin->FindStyle(zembla::String::FromUtf8("hbarthumb")).IsNull());
    }
    // The script object outlives its native side, so its styles can still be reached and released.
    // The reference is then cleared so that TearDown does not destroy the skin again.
    OrvexEngine::testing::ReleaseSkinStyles(*m_Skin);
    m_Skin = nullptr;
    if (!GUISkin::ms_Error.IsNull())
    {
        GUISkin::ms_Error->Cleanup();
        GUISkin::ms_Error = nullptr;
    }
}

// ---- sliders ---------------------------------------------------------------

TEST_F(GUIControlTest, TheThumbCoversItsSizeInPixelsPerUnit)
{
    Ref<GUIStyle> track = NewStyle("track");
    Ref<GUIStyle> thumb = NewStyle("thumb", 10.0f, 0.0f);
    // In order: rectangle, value 50, size 10, the range 0 to 100, the two styles, horizontal, and
    // the control ID. The value is where the thumb starts and the size is how much of the range it
    // covers.
    SliderInteraction slider{Rect(0, 0, 100, 20), 50.0f, 10.0f, 0.0f, 100.0f, track, thumb, true, 1};
    // The fixed thumb width comes off the track first: (100 - 10) / 100 = 0.9 pixels per unit.
    EXPECT_FLOAT_EQ(0.9f, slider.PixelsPerUnit());
    const Rect thumbRect = slider.ThumbRect();
    // The thumb starts at 50 * 0.9 = 45. It is 10 * 0.9 = 9 pixels wide for its size plus its
    // fixed 10, which makes 19.
    EXPECT_FLOAT_EQ(45.0f, thumbRect.x);
    EXPECT_FLOAT_EQ(19.0f, thumbRect.width);
    // The upper limit is the range's end less the size, 100 - 10 = 90, so that the thumb stays
    // inside the track.
    EXPECT_EQ(90.0f, slider.ClampValue(95.0f));
    EXPECT_EQ(0.0f, slider.ClampValue(-5.0f));

    // Reversed: a horizontal thumb drops the track's vertical padding, a vertical one keeps it.
    Record(track).m_Padding = {2, 2, 3, 3};
    // The horizontal padding of 2 + 2 leaves 100 of the 104 pixels, so the scale is 0.9 again,
    // negative because the range runs from 100 down to 0.
    SliderInteraction reversed{Rect(0, 0, 104, 26), 50.0f, 10.0f, 100.0f, 0.0f, track, thumb, true, 1};
    Rect rect = reversed.ThumbRect();
    EXPECT_EQ(0.0f, rect.y);
    EXPECT_EQ(26.0f, rect.height);
    // The thumb's left edge belongs to the far end of its size, value 60: 2 + (60 - 100) * -0.9 =
    // 38.
    EXPECT_FLOAT_EQ(2.0f + (50.0f + 10.0f - 100.0f) * -0.9f, rect.x);
    EXPECT_FLOAT_EQ(19.0f, rect.width);
    Record(thumb).m_FixedHeight = 10.0f;
    // The height of 106 less the padding of 6 gives 100 once more. Across its direction the
    // vertical thumb stays within the padding: it starts at 2 and is 26 - 4 = 22 wide.
    SliderInteraction vertical{Rect(0, 0, 26, 106), 50.0f, 10.0f, 100.0f, 0.0f, track, thumb, false, 1};
    rect = vertical.ThumbRect();
    EXPECT_EQ(2.0f, rect.x);
    EXPECT_EQ(22.0f, rect.width);
}

TEST_F(GUIControlTest, ANarrowThumbIsHitAcrossTwelvePixels)
{
    Ref<GUIStyle> track = NewStyle("track");
    Ref<GUIStyle> thumb = NewStyle("thumb", 4.0f, 0.0f);
    SliderInteraction slider{Rect(0, 0, 100, 6), 50.0f, 0.0f, 0.0f, 100.0f, track, thumb, true, 1};
    const Rect thumbRect = slider.ThumbRect();
    // The scale is (100 - 4) / 100 = 0.96, so the thumb starts at 50 * 0.96 = 48. With a size of 0
    // it is just its fixed 4 pixels wide.
    EXPECT_FLOAT_EQ(48.0f, thumbRect.x);
    const Rect hit = slider.ThumbHitRect();
    // The hit area keeps the thumb's centre and grows to 12 pixels: 48 + 2 - 6 = 44 across, and 3
    // - 6 = -3 down for the track of 6 pixels. It may therefore reach outside the slider's
    // rectangle.
    EXPECT_FLOAT_EQ(44.0f, hit.x);
    EXPECT_EQ(12.0f, hit.width);
    EXPECT_EQ(-3.0f, hit.y);
    EXPECT_EQ(12.0f, hit.height);
}

TEST_F(GUIControlTest, DraggingTheThumbFollowsThePointer)
{
    Ref<GUIStyle> track = NewStyle("track");
    Ref<GUIStyle> thumb = NewStyle("thumb", 10.0f, 0.0f);
    constexpr int32_t kID = 4242;
    float value = 50.0f;
    // The value returned goes into the next pass, as a script does from one OnGUI to the next. The
    // fixed control ID lets the hot control be checked by number.
    const auto slide = [&]
    { value = GUI::Slider(Rect(0, 0, 100, 20), value, 10, 0, 100, track, thumb, true, kID); };
    // At value 50 the thumb covers 45 to 64, so the press at 50 grabs it. Grabbing alone does not
    // change the value.
    Pass(OrvexEngine::kEventMouseDown, Vector2(50, 10), slide);
    EXPECT_EQ(kID, State().GetHotControl());
    EXPECT_EQ(50.0f, value);
    // The pointer moved 9 pixels from the press, and 9 / 0.9 = 10 units take the value from 50 to
    // 60.
    Pass(OrvexEngine::kEventMouseDrag, Vector2(59, 10), slide);
    EXPECT_FLOAT_EQ(60.0f, value);
    EXPECT_TRUE(State().m_Changed);
    Pass(OrvexEngine::kEventMouseDrag, Vector2(200, 10), slide);
    // The pointer is far past the track's end, and the value stops at 100 - 10 = 90.
    EXPECT_EQ(90.0f, value);
    Pass(OrvexEngine::kEventMouseUp, Vector2(200, 10), slide);
    EXPECT_EQ(0, State().GetHotControl());
    // Null styles make the slider inert.
    Pass(OrvexEngine::kEventMouseDown, Vector2(50, 10),
         [&]
         { EXPECT_EQ(33.0f, GUI::Slider(Rect(0, 0, 100, 20), 33, 10, 0, 100, nullptr, thumb, true, kID)); });
    EXPECT_EQ(0, State().GetHotControl());
}

TEST_F(GUIControlTest, PagingStepsAtThePressThenAfter250MsThenEvery30Ms)
{
    Ref<GUIStyle> track = NewStyle("track");
    Ref<GUIStyle> thumb = NewStyle("thumb", 10.0f, 0.0f);
    constexpr int32_t kID = 4243;
    float value = 0.0f;
    // At value 0 the thumb covers 0 to 19, so a press at 80 falls on the trough beyond it and
    // pages towards the pointer.
    const Vector2 pointer(80, 10);
    const auto slide = [&]
    { value = GUI::Slider(Rect(0, 0, 100, 20), value, 10, 0, 100, track, thumb, true, kID); };
    Pass(OrvexEngine::kEventMouseDown, pointer, slide);
    // A page is nine tenths of the size, 10 * 0.9 = 9, and the first one comes with the press
    // itself.
    EXPECT_FLOAT_EQ(9.0f, value);
    EXPECT_EQ(1, GUI::s_ScrollTroughSide);

    // (milliseconds since the press, value after the repaint)
    const std::pair<int64_t, float> repaints[] = {
        {100, 9.0f}, {250, 18.0f}, {270, 18.0f}, {280, 27.0f}, {310, 36.0f}};
    int64_t elapsed = 0;
    for (const auto& [at, expected] : repaints)
    {
        // AdvanceClock takes a distance, so the time already elapsed is taken off the time since
        // the press.
        zembla::DateTime::AdvanceClock((at - elapsed) * kMillisecond);
        elapsed = at;
        Pass(OrvexEngine::kEventRepaint, pointer, slide);
        EXPECT_FLOAT_EQ(expected, value) << at;
    }
    EXPECT_EQ(kID, State().GetHotControl());
    // Once the thumb covers the pointer the paging lets go.
    value = 72.0f;
    // At value 72 the thumb covers 64.8 to 83.8, so it has reached the pointer at 80 and the
    // slider gives up the hot control.
    Pass(OrvexEngine::kEventRepaint, pointer, slide);
    EXPECT_EQ(0, State().GetHotControl());
}

TEST_F(GUIControlTest, TheRepeatTimingIgnoresLocalTimeChanges)
{
    // The clock the timing reads is UTC ticks: one hour of local daylight
    // saving never shows, and a set clock moves only when stepped.
    const zembla::DateTime before = OrvexEngine::WallClock::get_now();
    EXPECT_EQ(zembla::DateTimeKind::Utc, before.get_Kind());
    zembla::DateTime::AdvanceClock(250 * kMillisecond);
    EXPECT_EQ(250 * kMillisecond, OrvexEngine::WallClock::get_now().get_Ticks() - before.get_Ticks());
    // On the real clock it never goes back.
    zembla::DateTime::UseRealClock();
    const int64_t first = OrvexEngine::WallClock::get_now().get_Ticks();
    // Equality is allowed, as two reads close together can fall on the same tick.
    EXPECT_LE(first, OrvexEngine::WallClock::get_now().get_Ticks());
}

TEST_F(GUIControlTest, AReversedScrollerStepsBackwardsAndAReleaseResetsTheRepeat)
{
    Ref<GUIStyle> track = NewStyle("track");
    Ref<GUIStyle> thumb = NewStyle("thumb", 10.0f, 0.0f);
    Ref<GUIStyle> left = NewStyle("left", 10.0f, 0.0f);
    Ref<GUIStyle> right = NewStyle("right", 10.0f, 0.0f);
    float value = 50.0f;
    // The range is given as 100 to 0, so the left arrow steps towards 100. The arrows are 10
    // pixels wide each, which leaves the slider 100 of the 120.
    const auto scroll = [&]
    { value = GUI::Scroller(Rect(0, 0, 120, 20), value, 10, 100, 0, track, thumb, left, right, true); };
    const Vector2 onLeftArrow(5, 10);
    Pass(OrvexEngine::kEventMouseDown, onLeftArrow, scroll);
    // The arrow is a repeat button, which reports nothing on the press itself. The first step
    // comes with the repaint.
    EXPECT_EQ(50.0f, value);
    Pass(OrvexEngine::kEventRepaint, onLeftArrow, scroll);
    EXPECT_EQ(60.0f, value);
    zembla::DateTime::AdvanceClock(100 * kMillisecond);
    Pass(OrvexEngine::kEventRepaint, onLeftArrow, scroll);
    EXPECT_EQ(60.0f, value);
    zembla::DateTime::AdvanceClock(150 * kMillisecond);
    Pass(OrvexEngine::kEventRepaint, onLeftArrow, scroll);
    // 100 + 150 = 250 ms after the first step the second is due. The repaint at 100 ms was too
    // early.
    EXPECT_EQ(70.0f, value);
    // The static names the arrow being held. It must be set here for the check after the release
    // to mean something.
    ASSERT_NE(0, GUI::s_ScrollControlId);

    // Released over the arrow: the repeat starts over at the next press.
    Pass(OrvexEngine::kEventMouseUp, onLeftArrow, scroll);
    // With the ID back at 0, the next press counts as a first one and gets its immediate step and
    // the long delay again, even on the same arrow.
    EXPECT_EQ(0, GUI::s_ScrollControlId);
    const float released = value;
    Pass(OrvexEngine::kEventMouseDown, onLeftArrow, scroll);
    Pass(OrvexEngine::kEventRepaint, onLeftArrow, scroll);
    EXPECT_EQ(released + 10.0f, value);
    // One millisecond short of the delay. Had the timing of the earlier hold survived, the value
    // would step here already.
    zembla::DateTime::AdvanceClock(249 * kMillisecond);
    Pass(OrvexEngine::kEventRepaint, onLeftArrow, scroll);
    EXPECT_EQ(released + 10.0f, value);
    zembla::DateTime::AdvanceClock(1 * kMillisecond);
    Pass(OrvexEngine::kEventRepaint, onLeftArrow, scroll);
    EXPECT_EQ(released + 20.0f, value);

    // The right arrow steps down, and the value stays within [right, left - size].
    float high = 95.0f;
    // The pointer is away from the scroller, so the change from 95 to 100 - 10 = 90 comes from the
    // limits and not from input.
    Pass(OrvexEngine::kEventRepaint, Vector2(500, 500),
         [&]
         { high = GUI::Scroller(Rect(0, 0, 120, 20), high, 10, 100, 0, track, thumb, left, right, true); });
    EXPECT_EQ(90.0f, high);
}

// The controls drawn on the software rasteriser through the GUI's clip
// materials: a 64 x 64 screen cleared to black, solid-colour backgrounds.
class GUIPixelTest : public GUIControlTest
{
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        SetScreenManager(new FixedScreen(kSize, kSize));
        m_Screen = PixelScreenGLES::Create(kSize);
        // A failed assertion leaves SetUp before the base fixture's SetUp has run. TearDown
        // recognises this by m_Screen being null.
        ASSERT_NE(nullptr, m_Screen) << "no OpenGL ES device on the test context";
        m_Screen->Clear();
        // The module's GUI states and its clip hooks on the device.
        InitializeIMGUIModuleForPlayer();
        // The shaders before the default skin fills the built-in table, which
        // holds no error shader for them.
        for (bool text : {false, true})
        {
            ::Shader* shader =
                ProduceShaderFromRecord(WriteShaderRecord(MakeGUITextureClipShaderFixture(1, text)));
            ASSERT_NE(nullptr, shader);
            m_Shaders.push_back(shader);
            // The materials keep the loop's order, so index 0 is the plain clip material and index
            // 1 the one for text.
            m_Materials.push_back(::Material::CreateMaterial(*shader, 0));
        }
        // The module has already started the GUI states, so the base fixture finds them running
        // and will not clean them up.
        GUIControlTest::SetUp();
        // The base SetUp put the recorders in place. This fixture wants real pixels, so the real
        // draw functions go back in.
        zembla_add_internal_call(kDraw2Name, m_RealDraw2);
        zembla_add_internal_call(kDrawName, m_RealDraw);
        SetGUIClipMaterials(m_Materials[0], m_Materials[1]);
        InstallGUIStyleDeviceDrawing();
    }
    void TearDown() override
    {
        // Without a screen the module, the base fixture and the drawing hooks were not set up, so
        // none of them is taken down.
        if (m_Screen != nullptr)
        {
            // The drawing hooks and the clip materials are detached first, so nothing in the GUI
            // refers to the materials destroyed below.
            RemoveGUIStyleDeviceDrawing();
            SetGUIClipMaterials(nullptr, nullptr);
            GUIControlTest::TearDown();
            CleanupIMGUIModuleForPlayer();
            // The base TearDown leaves the master event alone when it did not start the states, so
            // it is cleaned up here.
            if (!Event::s_MasterEvent.IsNull())
                Event::s_MasterEvent->Cleanup();
            Event::s_MasterEvent = nullptr;
            Event::s_Current = nullptr;
        }
        // Materials go before the shaders they were created from, and the device in m_Screen goes
        // after the objects that used it.
        for (::Material* material : m_Materials)
            DestroyObjectImmediate(material, 0);
        for (::Shader* shader : m_Shaders)
            DestroyObjectImmediate(shader, 0);
        for (Texture2D* texture : m_Textures)
            DestroyObjectImmediate(texture, 0);
        m_Screen.reset();
        SetScreenManager(nullptr);
    }

    // A style of the name drawn as a solid colour.
    Ref<GUIStyle> SolidStyle(const char* name, ColorRGBA32 color, float fixedWidth = 0.0f,
                             float fixedHeight = 0.0f)
    {
        Texture2D* texture = static_cast<Texture2D*>(
            ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        // The style refers to the texture by instance ID and does not own it, so the fixture keeps
        // it for TearDown.
        m_Textures.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 1, nullptr));
        // With four equal texels, sampling gives the same colour wherever the background is
        // stretched to, which allows exact pixel values in the tests.
        const ColorRGBA32 texels[4] = {color, color, color, color};
        texture->SetPixels32(0, texels, 4);
        texture->SetFilterMode(0);
        texture->Apply(false, false);
        Ref<GUIStyle> style = NewStyle(name, fixedWidth, fixedHeight);
        Record(style).m_States[::GUIStyle::kNormal].m_Background = PPtr<::Object>(texture->GetInstanceID());
        return style;
    }

    // The screen as text, a row per line (top first), "rrggbb" per pixel.
    GoldenImage ScreenImage() { return ::ScreenImage(m_Screen->Pixels(), kSize); }

    std::unique_ptr<PixelScreenGLES> m_Screen;
    std::vector<::Shader*> m_Shaders;
    std::vector<::Material*> m_Materials;
    std::vector<Texture2D*> m_Textures;
};

TEST_F(GUIPixelTest, AScrollViewWithBothBarsAndASliderAtFiftyMatchTheGolden)
{
    // 6-pixel bars (grey, light thumbs) around a view twice the visible size;
    // a 56 x 8 slider track (blue) with an 8-wide thumb (yellow) at 50 of 0..100.
    Ref<GUIStyle> horizontal = SolidStyle("hbar", ColorRGBA32(80, 80, 80, 255), 0.0f, 6.0f);
    Ref<GUIStyle> vertical = SolidStyle("vbar", ColorRGBA32(80, 80, 80, 255), 6.0f, 0.0f);
    InstallSkinFor("hbar", "vbar");
    Ref<GUIStyle> thumbs[2] = {SolidStyle("hbarthumb", ColorRGBA32(220, 220, 220, 255)),
                               SolidStyle("vbarthumb", ColorRGBA32(220, 220, 220, 255))};
    for (int i = 0; i < 2; ++i)
        m_Skin->get_customStyles()->Data()[i == 0 ? 0 : 3] = thumbs[i];
    // The skin looks its styles up in a table built by its setters.
    m_Skin->set_customStyles(m_Skin->get_customStyles());
    Ref<GUIStyle> track = SolidStyle("track", ColorRGBA32(40, 60, 200, 255));
    Ref<GUIStyle> thumb = SolidStyle("thumb", ColorRGBA32(250, 220, 0, 255), 8.0f, 0.0f);
    // The pointer is off the screen, so no control is drawn as hovered.
    Pass(OrvexEngine::kEventRepaint, Vector2(-100, -100),
         [&]
         {
             // The bars take 6 pixels each, leaving 34 by 34 of the view. They lie from 38 to 44
             // on the screen, which is why 41 is a pixel inside either.
             GUI::BeginScrollView(Rect(4, 4, 40, 40), Vector2(0, 0), Rect(0, 0, 80, 80), false, false,
                                  horizontal, vertical, GUIStyle::get_none());
             GUI::EndScrollView(true);
             // With a size of 0 the scale is (56 - 8) / 100 = 0.48, and value 50 puts the thumb at
             // 4 + 24 = 28. It covers 28 to 36, with pixel 32 in its middle.
             GUI::Slider(Rect(4, 50, 56, 8), 50.0f, 0.0f, 0.0f, 100.0f, track, thumb, true,
                         GUIUtility::GetControlID(1, OrvexEngine::FocusType::NoKeyboardFocus));
         });
    const GoldenImage image = ScreenImage();
    const std::vector<uint8_t> pixels = m_Screen->Pixels();
    // The pixel rows are stored bottom first with four bytes per pixel, so y is flipped to count
    // from the top as GUI coordinates do. Index 0 of the result is red and index 2 is blue.
    const auto at = [&](int x, int y)
    { return &pixels[(static_cast<size_t>(kSize - 1 - y) * kSize + x) * 4]; };
    // The bars: the horizontal one along the view's bottom, the vertical one at its right.
    EXPECT_GT(at(10, 41)[0], 60);
    EXPECT_GT(at(41, 10)[0], 60);
    // The corner between the bars and everything right of them stay black.
    EXPECT_EQ(0, at(42, 42)[0]);
    EXPECT_EQ(0, at(50, 20)[0]);
    // The slider's thumb in the middle of the track, the track either side.
    EXPECT_EQ(250, at(32, 54)[0]);
    EXPECT_EQ(200, at(8, 54)[2]);
    EXPECT_EQ(200, at(56, 54)[2]);

    // The single pixels above give a readable failure for the main parts; the golden image then
    // covers the whole screen, chosen by the renderer's name.
    EXPECT_MATCHES_GOLDEN(
        image, ScreenGolden(ORVEX_MANAGED_GOLDEN_DIR, "GUIScrollViewAndSlider", m_Screen->Renderer()));
}
} // namespace
