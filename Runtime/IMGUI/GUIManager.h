#pragma once

// Decides which behaviours' GUI methods run for an event, in which order and
// with which display's GUI state: the per-frame input dispatch and the
// per-display repaint.
//
// Behaviours destroyed by GUI code during an event are skipped for the rest
// of it.
//
// Main thread only (the call-list pool is the one thread-safe piece).

#include <cstdint>

#include "Runtime/Foundation/Containers/MemoryPool.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Objects/BaseClasses/Behaviour.h"
#include "Runtime/Objects/GUI/GUIEvent.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

enum GUILayoutType : int32_t
{
    kGUINoLayout = 0,
    kGUIGameLayout = 1,
};

// What a listed behaviour does for the GUI; the scripting side installs it.
struct GUIBehaviourCalls
{
    // Bit i: the behaviour takes display i's events.
    int32_t (*GetTargetDisplayMask)(Behaviour& behaviour) = nullptr;
    bool (*UsesLayout)(Behaviour& behaviour) = nullptr;
    // Runs the behaviour's GUI method for the state's event; true when the event ended as used.
    bool (*DoGUI)(Behaviour& behaviour, int32_t layoutType, int32_t displayIndex) = nullptr;
    ObjectGUIState& (*GetObjectGUIState)(Behaviour& behaviour) = nullptr;
};

// What the dispatch asks of the rest of the engine; null entries do nothing.
struct GUIManagerCallbacks
{
    // Makes the managed master event current for a display.
    void (*MakeMasterEventCurrent)(int32_t displayIndex) = nullptr;
    // Tells the mouse-event sender that the GUI took the mouse.
    void (*SetMouseMoved)() = nullptr;
    // 1 while the cursor is locked.
    int32_t (*GetCursorLockState)() = nullptr;
    // The input manager's flag reset before each repaint.
    void (*ResetInputFlag)() = nullptr;
};

class GUIManager
{
public:
    // One node of the depth-sorted call list of the current event.
    struct CallNode
    {
        int32_t depth;
        // Looked up again before each call: GUI code may destroy behaviours.
        int32_t instanceID;
        Behaviour* behaviour;
        bool (*call)(Behaviour&, int32_t, int32_t);
        ObjectGUIState& (*getObjectGUIState)(Behaviour&);
    };

    GUIManager();
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    // Once per frame: dispatches the queued events (but mouse moves) and
    // removes the used ones from the queue.
    void ProcessInputEvents();
    // Once per display and frame: a repaint from the display's last event.
    void Repaint(int displayIndex);
    // Dispatches one event; the record gets the final type. Events of a
    // display outside 0..7 are dropped.
    void DoGUIEvent(GUIEvent& event, bool isInputEvent);

    // Links the node at the end of the behaviour list.
    void AddToGUIList(ListNode<Behaviour>& node) { m_Behaviours.push_back(node); }
    // Seconds since start-up of the display's last mouse down, mouse up or key down.
    double GetLastInputTime(int displayIndex) const;
    GUIKeyboardState& GetKeyboardState(int displayIndex) { return m_KeyboardStates[displayIndex]; }
    bool GetMouseUsed() const { return m_MouseUsed; }

    GUIBehaviourCalls m_BehaviourCalls;
    GUIManagerCallbacks m_Callbacks;

private:
    List<Behaviour> m_Behaviours;
    bool m_MouseUsed = false;
    MemoryPool m_CallNodePool;
    dynamic_array<CallNode*> m_CallList;
    dynamic_array<int32_t> m_LayoutQueue;
    dynamic_array<IDList*> m_FocusLists;
    dynamic_array<int> m_UsedEvents;
    double m_LastInputTimes[kGUIDisplayCount] = {};
    GUIEvent m_LastEvents[kGUIDisplayCount];
    GUIKeyboardState m_KeyboardStates[kGUIDisplayCount];

    void ClearCallList();
    void SortCallList();
    // The steps of DoGUIEvent: the behaviours' calls (true when one used the
    // event), the layout pass of the queued ones, an input event through the
    // call list, and the keyboard focus cycled by tab.
    bool CallBehaviours(const GUIBehaviourCalls& calls, int32_t display);
    void RunLayoutQueue(GUIState& state, GUIEvent& event, const GUIBehaviourCalls& calls, int32_t display);
    bool DispatchThroughCallList(GUIState& state, GUIEvent& event, int32_t display, int count);
    void CycleFocus(GUIState& state, const GUIBehaviourCalls& calls, bool forward);
    // The node's behaviour while it is still alive, else null.
    static Behaviour* ResolveBehaviour(const CallNode& node);
};

// The module's manager; null outside the module's life.
GUIManager* GetGUIManagerPtr();
void SetGUIManager(GUIManager* manager);
