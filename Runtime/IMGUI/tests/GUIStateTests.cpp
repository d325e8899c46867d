#include <gtest/gtest.h>

#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIState.h"

namespace
{
class GUIStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_State.m_EternalState = &m_Eternal;
        m_State.GetEvent().m_Type = kEventMouseDown;
    }

    // One pass asking for the given hints; returns the IDs.
    std::vector<int32_t> Pass(std::initializer_list<int32_t> hints, FocusType focusType = FocusType::Keyboard)
    {
        m_State.BeginOnGUI(m_Object);
        std::vector<int32_t> ids;
        for (int32_t hint : hints)
            ids.push_back(m_State.GetControlID(hint, focusType));
        m_State.EndOnGUI();
        return ids;
    }

    EternalGUIState m_Eternal;
    GUIState m_State{0};
    ObjectGUIState m_Object;
};

TEST_F(GUIStateTest, ControlIDsOutsideOnGUIAreFreshEachTime)
{
    const int32_t first = m_State.GetControlID(7, FocusType::NoKeyboardFocus);
    EXPECT_EQ(first + 1, m_State.GetControlID(7, FocusType::NoKeyboardFocus));
}

TEST_F(GUIStateTest, TheSameRequestsGetTheSameIDsInEveryPass)
{
    const std::vector<int32_t> first = Pass({1, 2, 1});
    EXPECT_EQ(first, Pass({1, 2, 1}));
    // A skipped hint keeps the later ones in place.
    EXPECT_EQ((std::vector<int32_t>{first[0], first[2]}), Pass({1, 1}));
    EXPECT_EQ(0, m_State.m_OnGUIDepth);
}

TEST_F(GUIStateTest, AUsedEventGetsMinusOne)
{
    m_State.GetEvent().m_Type = kEventUsed;
    EXPECT_EQ((std::vector<int32_t>{-1}), Pass({3}));
}

TEST_F(GUIStateTest, KeyDownTracksTheFocusableNeighbours)
{
    const std::vector<int32_t> ids = Pass({1, 1, 1});
    m_State.m_KeyboardControl = ids[1];
    m_State.GetEvent().m_Type = kEventKeyDown;
    Pass({1, 1, 1});
    const IDList& list = m_Object.m_IDList;
    EXPECT_TRUE(list.m_HasKeyboardControl);
    EXPECT_EQ(ids[0], list.m_FirstKeyboardControl);
    EXPECT_EQ(ids[0], list.m_PreviousKeyboardControl);
    EXPECT_EQ(ids[2], list.m_NextKeyboardControl);
    EXPECT_EQ(ids[2], list.m_LastKeyboardControl);
}

TEST_F(GUIStateTest, OnlyFocusableControlsRecordTheirRectangleOutsideLayout)
{
    m_State.BeginOnGUI(m_Object);
    m_State.GetControlID(1, FocusType::Keyboard, Rectf(1, 2, 3, 4));
    m_State.GetControlID(2, FocusType::NoKeyboardFocus, Rectf(1, 2, 3, 4));
    m_State.EndOnGUI();
    EXPECT_EQ(Rectf(1, 2, 3, 4), m_Object.m_IDList.m_IDs[0].rect);
    EXPECT_EQ(Rectf(-1, -1, -1, -1), m_Object.m_IDList.m_IDs[1].rect);
}

TEST_F(GUIStateTest, EventFiltering)
{
    struct Case
    {
        int32_t type;
        bool enabled;
        bool mouseInClip;
        int32_t hot;
        int32_t control;
        int32_t expected;
    };
    const Case cases[] = {
        {kEventMouseDown, true, true, 0, 5, kEventMouseDown},
        {kEventMouseDown, true, false, 0, 5, kEventIgnore},
        {kEventKeyDown, true, false, 0, 5, kEventKeyDown},
        {kEventKeyDown, false, true, 0, 5, kEventIgnore},
        {kEventRepaint, false, false, 0, 5, kEventRepaint},
        {kEventMouseDrag, true, false, 5, 5, kEventMouseDrag},
        {kEventMouseDrag, true, false, 5, 6, kEventIgnore},
        {kEventKeyDown, true, false, 5, 9, kEventKeyDown},
        {kEventMouseDown, false, true, 5, 5, kEventIgnore},
        {kEventLayout, false, false, 5, 6, kEventLayout},
    };
    m_State.m_KeyboardControl = 9;
    for (const Case& c : cases)
    {
        GUIEvent& event = m_State.GetEvent();
        event.m_Type = kEventMouseMove;
        event.m_MousePosition = c.mouseInClip ? Vector2f(5, 5) : Vector2f(50, 50);
        m_State.m_ClipState.BeginOnGUI(event);
        m_State.m_ClipState.Push(event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
        event.m_Type = c.type;
        m_State.m_Enabled = c.enabled;
        m_State.SetHotControl(c.hot);
        EXPECT_EQ(c.expected, m_State.GetTypeForControl(event, c.control))
            << "type " << c.type << " enabled " << c.enabled << " in clip " << c.mouseInClip << " hot "
            << c.hot;
        m_State.m_ClipState.Clear();
    }
}

TEST(GUIStateEvent, TheStateTakesTheMasterRecordAndFreesItsOwn)
{
    EternalGUIState eternal;
    GUIState state(3);
    state.m_EternalState = &eternal;
    EXPECT_EQ(kEventIgnore, state.GetEvent().m_Type);
    EXPECT_EQ(3, state.GetEvent().m_DisplayIndex);
    GUIEvent master(3);
    master.m_Type = kEventKeyDown;
    state.SetNativeEvent(&master);
    EXPECT_EQ(&master, &state.GetEvent());
    // The state no longer owns its event: a second record replaces it without freeing.
    GUIEvent other(3);
    state.SetNativeEvent(&other);
    EXPECT_EQ(&other, &state.GetEvent());
}

TEST(CycleKeyboardFocus, MovesAcrossListsAndWraps)
{
    IDList a, b, c;
    a.m_FirstKeyboardControl = 1;
    a.m_LastKeyboardControl = 2;
    b.m_FirstKeyboardControl = 3;
    b.m_LastKeyboardControl = 4;
    // c has no focusable control.
    dynamic_array<IDList*> lists(kMemDefault);
    lists.push_back(&a);
    lists.push_back(&b);
    lists.push_back(&c);

    // Focus on the last control of a: Tab goes to b's first, Shift+Tab to a's previous.
    a.m_HasKeyboardControl = true;
    a.m_PreviousKeyboardControl = 1;
    EXPECT_EQ(3, CycleKeyboardFocus(lists, true));
    EXPECT_EQ(1, CycleKeyboardFocus(lists, false));
    // Focus on b's last: Tab wraps past c to a.
    a.m_HasKeyboardControl = false;
    b.m_HasKeyboardControl = true;
    b.m_PreviousKeyboardControl = -1;
    EXPECT_EQ(1, CycleKeyboardFocus(lists, true));
    // Shift+Tab from b's first goes to a's last.
    EXPECT_EQ(2, CycleKeyboardFocus(lists, false));
    // Nothing focused: the first and the last.
    b.m_HasKeyboardControl = false;
    EXPECT_EQ(1, CycleKeyboardFocus(lists, true));
    EXPECT_EQ(4, CycleKeyboardFocus(lists, false));
    // Nothing focusable at all.
    dynamic_array<IDList*> empty(kMemDefault);
    empty.push_back(&c);
    EXPECT_EQ(0, CycleKeyboardFocus(empty, true));
}
} // namespace
