/*
 * Sends events through a GUIManager and checks which behaviours and windows see them, in what
 * order, and what happens to focus, queue and window rectangles. Send builds an event and hands it
 * to the manager, which calls RunTestGUI for a behaviour. That opens a pass on the display's
 * GUIState and runs the test's own function, while windows come back through CallTestWindow. Both
 * callbacks write to one shared journal, which the tests compare with the expected order. GUI
 * states, window callbacks and the event queue are global, so the fixture sets them up before each
 * test and cleans up after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIWindows/GUIWindows.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/GUI/GUIEventManager.h"
#include "Testing/LogCapture.h"

namespace
{
// Entries read "name:type", such as "A:down". Layout passes are left out, so the expected lists
// name just the passes for the event itself.
std::vector<std::string> s_Journal;

const char* TypeName(int32_t type)
{
    switch (type)
    {
    case kEventMouseDown:
        return "down";
    case kEventMouseUp:
        return "up";
    case kEventMouseMove:
        return "move";
    case kEventKeyDown:
        return "key";
    case kEventRepaint:
        return "repaint";
    case kEventLayout:
        return "layout";
    case kEventUsed:
        return "used";
    default:
        return "other";
    }
}

// A behaviour whose GUI method is a test function.
class GUITestBehaviour : public Behaviour
{
public:
    GUITestBehaviour(MemoryLabel label, CreationMode mode) : Behaviour(label, mode), m_GUINode(this) {}

    // Links the behaviour into the manager's list. It must be unlinked before the behaviour is
    // freed.
    ListNode<Behaviour> m_GUINode;
    ObjectGUIState m_GUIState;
    std::string m_Name;
    // One bit per display: 1 means display 0, 2 means display 1.
    int32_t m_DisplayMask = 1;
    bool m_UsesLayout = true;
    std::function<void(GUIState&)> m_OnGUI;

protected:
    // Both overrides are empty, so the behaviour does not register itself anywhere. Add puts it
    // into the list of the test's own manager.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// The pass a behaviour's GUI entry point runs: root clip, state, method, balance check.
bool RunTestGUI(Behaviour& behaviour, int32_t, int32_t display)
{
    GUITestBehaviour& test = static_cast<GUITestBehaviour&>(behaviour);
    GUIState& state = GetGUIState(display);
    GUIEvent& event = state.GetEvent();
    state.m_ClipState.BeginOnGUI(event);
    state.BeginOnGUI(test.m_GUIState);
    // Written before the method runs, because the method may change the type to kEventUsed and the
    // journal would then show "used".
    if (event.m_Type != kEventLayout)
        s_Journal.push_back(test.m_Name + ":" + TypeName(event.m_Type));
    if (test.m_OnGUI)
        test.m_OnGUI(state);
    state.EndOnGUI();
    state.m_ClipState.EndOnGUI(event);
    // True tells the manager that the event is taken, which ends the dispatch to the behaviours
    // after this one.
    return event.m_Type == kEventUsed;
}

typedef std::function<void(GUIState&)> WindowFunction;

bool CallTestWindow(GUIState& state, GUIWindow& window)
{
    // The state's event is read here, and the function is called afterwards, for the same reason
    // as in RunTestGUI.
    if (state.GetEvent().m_Type != kEventLayout)
        s_Journal.push_back("window" + std::to_string(window.m_ID) + ":" + TypeName(state.GetEvent().m_Type));
    (*static_cast<WindowFunction*>(window.m_Function))(state);
    return true;
}

// A focusable control that takes clicks inside its rectangle.
int32_t Button(GUIState& state, const Rectf& rect)
{
    // The hint 42 is the same for each button. Two buttons in one behaviour still get different
    // IDs, which the Tab test relies on.
    const int32_t id = state.GetControlID(42, FocusType::Keyboard, rect);
    GUIEvent& event = state.GetEvent();
    const Vector2f& mouse = event.m_MousePosition;
    const bool inside = mouse.x >= rect.x && mouse.x < rect.x + rect.width && mouse.y >= rect.y &&
                        mouse.y < rect.y + rect.height;
    // The edges are half open: a width of 10 at x 0 takes 0 up to, but not including, 10. The type
    // is asked for this control rather than read from the event.
    if (state.GetTypeForControl(event, id) == kEventMouseDown && inside)
    {
        // Focus is set in the same step that uses the event, so a click that was used here also
        // leaves a nonzero keyboard control.
        state.m_KeyboardControl = id;
        event.m_Type = kEventUsed;
    }
    return id;
}

class GUIManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Journal.clear();
        GetGUIEventManager().Clear();
        // The states must exist before a test calls GetGUIState or sends an event.
        InitGUIStates();
        m_SavedWindowCallbacks = GetGUIWindowCallbacks();
        // Starts from default callbacks so that none installed elsewhere runs, then sets the one
        // the tests need.
        GetGUIWindowCallbacks() = GUIWindowCallbacks();
        GetGUIWindowCallbacks().CallWindowDelegate = CallTestWindow;
        m_Manager.m_BehaviourCalls.GetTargetDisplayMask = [](Behaviour& b)
        { return static_cast<GUITestBehaviour&>(b).m_DisplayMask; };
        m_Manager.m_BehaviourCalls.UsesLayout = [](Behaviour& b)
        { return static_cast<GUITestBehaviour&>(b).m_UsesLayout; };
        m_Manager.m_BehaviourCalls.DoGUI = RunTestGUI;
        m_Manager.m_BehaviourCalls.GetObjectGUIState = [](Behaviour& b) -> ObjectGUIState&
        { return static_cast<GUITestBehaviour&>(b).m_GUIState; };
    }
    void TearDown() override
    {
        // Goes by instance ID, not by pointer, since a test may already have destroyed a
        // behaviour. Destroy does nothing for an ID that no longer resolves.
        for (int32_t instanceID : m_Behaviours)
            Destroy(instanceID);
        CleanupGUIStates();
        GetGUIWindowCallbacks() = m_SavedWindowCallbacks;
        GetGUIEventManager().Clear();
    }

    // Behaviours get input in the order they were added. The reference returned is good until the
    // behaviour is destroyed.
    GUITestBehaviour& Add(const char* name, std::function<void(GUIState&)> onGUI = {})
    {
        GUITestBehaviour* behaviour = static_cast<GUITestBehaviour*>(AllocateInstanceID(
            ProduceObjectOfClass<GUITestBehaviour>(kMemBaseObject, kCreationModeRegister)));
        behaviour->m_Name = name;
        behaviour->m_OnGUI = std::move(onGUI);
        m_Manager.AddToGUIList(behaviour->m_GUINode);
        m_Behaviours.push_back(behaviour->GetInstanceID());
        return *behaviour;
    }

    static void Destroy(int32_t instanceID)
    {
        if (Object* object = InstanceIDToObject(instanceID, kInstanceIDToObjectThreadSafe))
        {
            // Unlinked first: a node left in the list would point into freed memory at the next
            // dispatch.
            static_cast<GUITestBehaviour*>(object)->m_GUINode.RemoveFromList();
            DestroyAndFreeObject(object);
        }
    }

    // Returns the event's type after the dispatch: kEventUsed if something took it, otherwise the
    // type that was sent.
    int32_t Send(int32_t type, Vector2f mouse = Vector2f(0, 0), int display = 0, uint16_t character = 0,
                 int32_t modifiers = 0)
    {
        GUIEvent event(display);
        event.m_Type = type;
        event.m_MousePosition = mouse;
        event.m_Character = character;
        event.m_Modifiers = modifiers;
        // Repaint passes false and the other types pass true, the same split the benchmark uses
        // for its input and repaint calls.
        if (type == kEventRepaint)
            m_Manager.DoGUIEvent(event, false);
        else
            m_Manager.DoGUIEvent(event, true);
        return event.m_Type;
    }

    int32_t KeyboardControl(int display = 0) { return m_Manager.GetKeyboardState(display).m_KeyboardControl; }

    GUIManager m_Manager;
    std::vector<int32_t> m_Behaviours;
    GUIWindowCallbacks m_SavedWindowCallbacks;
};

TEST_F(GUIManagerTest, WindowsTakeInputFirstAndAreDrawnLast)
{
    // The window keeps a pointer to this function, so it is a named local that outlives both Send
    // calls.
    WindowFunction window = [](GUIState&) {};
    Add("A",
        [&](GUIState& state)
        {
            GUIWindows::DoWindow(state, 1, Rectf(0, 0, 50, 50), &window, UTF16String(), UTF16String(), 0,
                                 nullptr, nullptr, false);
        });
    Add("B");

    Send(kEventMouseDown, Vector2f(10, 10));
    // The mouse is inside the window, but its function does not use the event, so the event goes
    // on to A and then B.
    EXPECT_EQ((std::vector<std::string>{"window1:down", "A:down", "B:down"}), s_Journal);

    s_Journal.clear();
    Send(kEventRepaint, Vector2f(10, 10));
    // Repaint runs the order backwards: whoever gets input first is painted last and so ends up on
    // top.
    EXPECT_EQ((std::vector<std::string>{"B:repaint", "A:repaint", "window1:repaint"}), s_Journal);
}

TEST_F(GUIManagerTest, UsingTheEventStopsTheDispatch)
{
    Add("A", [](GUIState& state) { Button(state, Rectf(0, 0, 10, 10)); });
    Add("B");
    EXPECT_EQ(kEventUsed, Send(kEventMouseDown, Vector2f(5, 5)));
    EXPECT_EQ((std::vector<std::string>{"A:down"}), s_Journal);
    EXPECT_NE(0, KeyboardControl());
    EXPECT_TRUE(m_Manager.GetMouseUsed());
}

TEST_F(GUIManagerTest, AClickOutsideEveryControlClearsTheKeyboardFocus)
{
    Add("A", [](GUIState& state) { Button(state, Rectf(0, 0, 10, 10)); });
    Send(kEventMouseDown, Vector2f(5, 5));
    ASSERT_NE(0, KeyboardControl());
    // The click at 50, 50 misses the button, so the event comes back unused. Even so it resets the
    // focus to 0.
    EXPECT_EQ(kEventMouseDown, Send(kEventMouseDown, Vector2f(50, 50)));
    EXPECT_EQ(0, KeyboardControl());
}

TEST_F(GUIManagerTest, TabMovesTheFocusAcrossBehaviours)
{
    std::vector<int32_t> idsA, idsB;
    // Builds a GUI method that stores the IDs of its two buttons in the given vector on each pass.
    // A braced list is evaluated from left to right, so the upper button asks for its ID first.
    auto twoButtons = [](std::vector<int32_t>& ids)
    {
        return [&ids](GUIState& state) {
            ids = {Button(state, Rectf(0, 0, 10, 10)), Button(state, Rectf(0, 20, 10, 10))};
        };
    };
    Add("A", twoButtons(idsA));
    Add("B", twoButtons(idsB));
    // y 25 falls into the second button, which covers 20 to 30.
    Send(kEventMouseDown, Vector2f(5, 25));
    ASSERT_EQ(idsA[1], KeyboardControl());

    // Character 9 is Tab and moves the focus forward, past A's last button to B's first. Character
    // 25 with Shift moves it back, to A's second button and then to A's first.
    Send(kEventKeyDown, Vector2f(0, 0), 0, 9);
    EXPECT_EQ(idsB[0], KeyboardControl());
    Send(kEventKeyDown, Vector2f(0, 0), 0, 25, kEventModifierShift);
    EXPECT_EQ(idsA[1], KeyboardControl());
    Send(kEventKeyDown, Vector2f(0, 0), 0, 25, kEventModifierShift);
    EXPECT_EQ(idsA[0], KeyboardControl());
}

TEST_F(GUIManagerTest, ASingleFocusableControlKeepsTheFocusOnTab)
{
    int32_t id = 0;
    Add("A", [&](GUIState& state) { id = Button(state, Rectf(0, 0, 10, 10)); });
    Send(kEventMouseDown, Vector2f(5, 5));
    // With nothing else to move to, Tab comes round to the same control.
    Send(kEventKeyDown, Vector2f(0, 0), 0, 9);
    EXPECT_EQ(id, KeyboardControl());
}

TEST_F(GUIManagerTest, MouseMovesStayQueuedAndUsedEventsLeaveTheQueue)
{
    Add("A", [](GUIState& state) { Button(state, Rectf(0, 0, 10, 10)); });
    GUIEventManager& queue = GetGUIEventManager();
    // Three cases in one queue: a mouse move, a click on the button, and a click for display 9.
    GUIEvent move(0), down(0), farAway(9);
    move.m_Type = kEventMouseMove;
    down.m_Type = kEventMouseDown;
    down.m_MousePosition = Vector2f(5, 5);
    farAway.m_Type = kEventMouseDown;
    queue.QueueEvent(move);
    queue.QueueEvent(farAway);
    queue.QueueEvent(down);

    m_Manager.ProcessInputEvents();
    EXPECT_EQ((std::vector<std::string>{"A:down"}), s_Journal);
    // The move is still queued. The used click has gone, and so has the one for display 9, which
    // left no journal entry.
    ASSERT_EQ(1, queue.GetCount());
    EXPECT_EQ(kEventMouseMove, queue.GetEvent(0).m_Type);
    EXPECT_GT(m_Manager.GetLastInputTime(0), 0.0);

    s_Journal.clear();
    m_Manager.Repaint(0);
    EXPECT_EQ((std::vector<std::string>{"A:repaint"}), s_Journal);
    // Nothing is checked after this call for display 12; it just has to return.
    m_Manager.Repaint(12);
}

TEST_F(GUIManagerTest, ATargetMaskOfTwoGetsOnlyDisplayOnesEvents)
{
    GUITestBehaviour& behaviour = Add("A");
    behaviour.m_DisplayMask = 2;
    behaviour.m_UsesLayout = false;
    // Display 0 has bit 1, and 1 & 2 is 0, so A is not called. Display 1 has bit 2, which matches
    // the mask.
    Send(kEventMouseDown, Vector2f(0, 0), 0);
    EXPECT_TRUE(s_Journal.empty());
    Send(kEventMouseDown, Vector2f(0, 0), 1);
    EXPECT_EQ((std::vector<std::string>{"A:down"}), s_Journal);
}

TEST_F(GUIManagerTest, ALockedCursorReadsFarAway)
{
    Vector2f seen;
    Add("A", [&](GUIState& state) { seen = state.GetEvent().m_MousePosition; });
    // A lock state of 1 makes the GUI see the mouse at -10000, -10000 instead of the 5, 5 that was
    // sent, so it lies over no ordinary control.
    m_Manager.m_Callbacks.GetCursorLockState = [] { return 1; };
    Send(kEventMouseDown, Vector2f(5, 5));
    EXPECT_FLOAT_EQ(-10000.0f, seen.x);
    EXPECT_FLOAT_EQ(-10000.0f, seen.y);
}

TEST_F(GUIManagerTest, ABehaviourDestroyedByAnotherOnesGUIIsSkipped)
{
    int32_t victim = 0;
    Add("A",
        [&](GUIState& state)
        {
            // Destroys B in the pass for the click, not in the layout pass, while the manager is
            // still in the middle of its dispatch.
            if (state.GetEvent().m_Type == kEventMouseDown)
                Destroy(victim);
        });
    // B's ID is known only now. The lambda holds victim by reference, so it sees the value when
    // the event arrives.
    victim = Add("B").GetInstanceID();
    Send(kEventMouseDown);
    EXPECT_EQ((std::vector<std::string>{"A:down"}), s_Journal);
    s_Journal.clear();
    Send(kEventRepaint);
    EXPECT_EQ((std::vector<std::string>{"A:repaint"}), s_Journal);
}

TEST_F(GUIManagerTest, AControlIDInsideOnGUIIsStableAndOutsideFresh)
{
    int32_t id = 0;
    Add("A", [&](GUIState& state) { id = state.GetControlID(1, FocusType::NoKeyboardFocus); });
    Send(kEventMouseDown);
    const int32_t first = id;
    Send(kEventMouseDown);
    EXPECT_EQ(first, id);
    const int32_t outside = GetGUIState(0).GetControlID(1, FocusType::NoKeyboardFocus);
    // Outside a GUI pass no ID is matched to an earlier one: two equal requests in a row give
    // consecutive numbers.
    EXPECT_EQ(outside + 1, GetGUIState(0).GetControlID(1, FocusType::NoKeyboardFocus));
}

// Adds one behaviour, A, whose GUI method declares the windows listed in m_Declared. Changing the
// list between two Send calls makes windows appear or vanish.
class GUIWindowsTest : public GUIManagerTest
{
protected:
    void Declare(int32_t id, const Rectf& rect, WindowFunction* function)
    {
        m_Declared.push_back({id, rect, function});
    }
    void SetUp() override
    {
        GUIManagerTest::SetUp();
        Add("A",
            [this](GUIState& state)
            {
                // Runs in layout and event passes alike, so one Send adds several answers per
                // window. After a clear, m_Returned[0] comes from the first pass of the next Send.
                for (const Declaration& d : m_Declared)
                    m_Returned.push_back(GUIWindows::DoWindow(state, d.id, d.rect, d.function, UTF16String(),
                                                              UTF16String(), 0, nullptr, nullptr, false));
            });
    }

    struct Declaration
    {
        int32_t id;
        Rectf rect;
        WindowFunction* function;
    };
    std::vector<Declaration> m_Declared;
    // Every declaration's answer, in order.
    std::vector<Rectf> m_Returned;
    // A member rather than a local, so windows can point at it for the whole test.
    WindowFunction m_Empty = [](GUIState&) {};
};

TEST_F(GUIWindowsTest, AWindowNotDeclaredInALayoutPassIsDestroyedAndComesBackFresh)
{
    int32_t id = 0;
    WindowFunction asking = [&](GUIState& state) { id = state.GetControlID(1, FocusType::NoKeyboardFocus); };
    Declare(1, Rectf(0, 0, 50, 50), &asking);
    Send(kEventRepaint);
    const int32_t firstID = id;
    EXPECT_EQ(Rectf(0, 0, 50, 50), GUIWindows::GetWindowRect(GetGUIState(0), 1));

    // The next layout pass finds no declaration for window 1. The window is destroyed, and asking
    // for its rectangle gives an empty one.
    m_Declared.clear();
    Send(kEventRepaint);
    EXPECT_EQ(Rectf(0, 0, 0, 0), GUIWindows::GetWindowRect(GetGUIState(0), 1));

    Declare(1, Rectf(0, 0, 50, 50), &asking);
    Send(kEventRepaint);
    // The window number is 1 again but its state is new, so the same request inside it gets
    // another control ID.
    EXPECT_NE(firstID, id);
    EXPECT_EQ(Rectf(0, 0, 50, 50), GUIWindows::GetWindowRect(GetGUIState(0), 1));
}

TEST_F(GUIWindowsTest, AClickBehindBringsTheWindowToTheFrontWithFocus)
{
    Declare(1, Rectf(0, 0, 50, 50), &m_Empty);
    Declare(2, Rectf(20, 20, 50, 50), &m_Empty);
    Send(kEventRepaint);
    GUIWindowState& windows = *m_Manager.GetKeyboardState(0).m_Windows;
    // Index 0 is the front window. Before any click that is the one declared first.
    ASSERT_EQ(1, windows.m_Windows[0]->m_ID);

    // The windows overlap between 20 and 50. The point 60, 60 lies in window 2 alone, which
    // reaches to 70, so the click must move it from the back to index 0.
    Send(kEventMouseDown, Vector2f(60, 60));
    EXPECT_EQ(2, windows.m_FocusedWindow);
    EXPECT_EQ(2, windows.m_Windows[0]->m_ID);

    // Keys reach only the focused window, before the behaviour.
    s_Journal.clear();
    Send(kEventKeyDown);
    EXPECT_EQ((std::vector<std::string>{"window2:key", "A:key"}), s_Journal);

    // A point outside both windows takes the focus away, and -1 stands for no focused window.
    Send(kEventMouseDown, Vector2f(200, 200));
    EXPECT_EQ(-1, windows.m_FocusedWindow);
}

TEST_F(GUIWindowsTest, ANestedDeclarationIsReportedAndGetsAnEmptyRect)
{
    // Starts out not empty, so the check below proves that DoWindow really returned an empty
    // rectangle.
    Rectf nested(1, 1, 1, 1);
    WindowFunction declaring = [&](GUIState& state)
    {
        nested = GUIWindows::DoWindow(state, 7, Rectf(0, 0, 5, 5), &m_Empty, UTF16String(), UTF16String(), 0,
                                      nullptr, nullptr, false);
    };
    Declare(1, Rectf(0, 0, 50, 50), &declaring);
    LogCapture log;
    // Expected twice, because the outer window's function runs once in the layout pass and once
    // for the repaint.
    log.Expect(
        "GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a OnGUI "
        "code path.",
        2);
    Send(kEventRepaint);
    EXPECT_EQ(Rectf(0, 0, 0, 0), nested);
    // The refused call must not leave a window 7 behind either.
    EXPECT_EQ(Rectf(0, 0, 0, 0), GUIWindows::GetWindowRect(GetGUIState(0), 7));
}

TEST_F(GUIWindowsTest, AMovedRectIsKeptAgainstTheDeclaredOne)
{
    Declare(1, Rectf(0, 0, 50, 50), &m_Empty);
    Send(kEventRepaint);
    GUIWindows::MoveWindow(GetGUIState(0), 1, Rectf(100, 100, 50, 50));
    EXPECT_EQ(Rectf(100, 100, 50, 50), GUIWindows::GetWindowRect(GetGUIState(0), 1));
    m_Returned.clear();
    Send(kEventMouseUp);
    ASSERT_FALSE(m_Returned.empty());
    // A still declares 0, 0, 50, 50, yet DoWindow answers with the moved rectangle: a move wins
    // over an unchanged declaration.
    EXPECT_EQ(Rectf(100, 100, 50, 50), m_Returned[0]);
    // Moving to the same rect again changes nothing.
    GUIWindows::MoveWindow(GetGUIState(0), 1, Rectf(0, 0, 50, 50));
    // Without this clear, m_Returned[0] would still hold the 100, 100 answer of the earlier Send.
    m_Returned.clear();
    Send(kEventMouseUp);
    EXPECT_EQ(Rectf(0, 0, 50, 50), m_Returned[0]);
}
} // namespace
