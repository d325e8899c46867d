/*
 * Carries queued input events and repaints to the listed behaviours and the GUI windows of one
 * display. DoGUIEvent copies the event into the display's GUIState, calls behaviours without
 * layout at once, and queues the others for a layout pass that builds a call list sorted by depth.
 * Input then walks that list from the lowest depth up and stops once used, while a repaint walks
 * it from the highest depth down. Keyboard focus and window state are loaded from the display's
 * GUIKeyboardState first and saved back at the end. The final event type returns to the caller,
 * which is how ProcessInputEvents knows what to remove from the queue.
 */
#include "Runtime/IMGUI/GUIManager.h"

#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIWindows/GUIWindows.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/GUI/GUIEventManager.h"

namespace
{
GUIManager* s_Manager = nullptr;

constexpr uint16_t kCharacterTab = 9;
constexpr uint16_t kCharacterBackTab = 25;

bool IsValidDisplay(int32_t display)
{
    return display >= 0 && display < kGUIDisplayCount;
}

// Runs the windows' input or layout side inside a fresh root clip.
void EndWindowsInRootClip(GUIState& state)
{
    GUIEvent& event = state.GetEvent();
    state.m_ClipState.BeginOnGUI(event);
    GUIWindows::EndWindows(state);
    state.m_ClipState.EndOnGUI(event);
}
} // namespace

GUIManager::GUIManager()
    : m_CallNodePool(true, "mempoolalloc", 48, 32 * 1024), m_CallList(kMemDefault),
      m_LayoutQueue(kMemDefault), m_FocusLists(kMemDefault), m_UsedEvents(kMemDefault)
{
    static_assert(sizeof(CallNode) <= 48, "call-list nodes live in 48-byte pool blocks");
    for (int i = 0; i < kGUIDisplayCount; ++i)
    {
        // Repaint copies this record even if the display has had no event yet, so it starts out
        // valid and ignorable.
        m_LastEvents[i].m_DisplayIndex = i;
        m_LastEvents[i].m_Type = kEventIgnore;
    }
}

GUIManager::~GUIManager()
{
    ClearCallList();
    m_Behaviours.clear();
}

// The list holds only pointers to pool blocks, so each node must go back to the pool before the
// list is emptied.
void GUIManager::ClearCallList()
{
    for (CallNode* node : m_CallList)
        m_CallNodePool.Deallocate(node);
    m_CallList.clear();
}

// The stored pointer may dangle, so it is only compared with the result of the ID lookup and is
// returned only when both agree.
Behaviour* GUIManager::ResolveBehaviour(const CallNode& node)
{
    Object* object = InstanceIDToObject(node.instanceID, kInstanceIDToObjectThreadSafe);
    return object == node.behaviour ? node.behaviour : nullptr;
}

void GUIManager::SortCallList()
{
    // Stable and allocation-free: equal depths keep the behaviour order.
    for (size_t i = 1; i < m_CallList.size(); ++i)
    {
        CallNode* node = m_CallList[i];
        size_t j = i;
        // The strict comparison is what makes the sort stable: depths 3, 1a, 1b become 1a, 1b, 3.
        while (j > 0 && m_CallList[j - 1]->depth > node->depth)
        {
            m_CallList[j] = m_CallList[j - 1];
            --j;
        }
        m_CallList[j] = node;
    }
}

// Gives 0 for a display out of range, the same as for one that has had no such input.
double GUIManager::GetLastInputTime(int displayIndex) const
{
    return IsValidDisplay(displayIndex) ? m_LastInputTimes[displayIndex] : 0.0;
}

void GUIManager::ProcessInputEvents()
{
    GUIEventManager& queue = GetGUIEventManager();
    for (int display = 0; display < kGUIDisplayCount; ++display)
    {
        // Kept for Repaint, which has no event of its own and builds one from this record.
        if (GUIEvent* last = queue.FindLastEventForDisplay(display))
            m_LastEvents[display] = *last;
    }

    m_UsedEvents.clear();
    // GUI code may pop events while it runs, so the queue is read afresh each time.
    for (int i = 0; i < queue.GetCount(); ++i)
    {
        const GUIEvent& queued = queue.GetEvent(i);
        if (queued.m_Type == kEventMouseMove)
            continue;
        // Marked for removal without being dispatched, since no display state exists for it and it
        // would otherwise stay queued.
        if (!IsValidDisplay(queued.m_DisplayIndex))
        {
            m_UsedEvents.push_back(i);
            continue;
        }
        if (queued.m_Type == kEventMouseDown || queued.m_Type == kEventMouseUp ||
            queued.m_Type == kEventKeyDown)
            m_LastInputTimes[queued.m_DisplayIndex] = GetTimeSinceStartup();
        // GUI code works on a copy, because popping the queue while it runs could invalidate the
        // reference.
        GUIEvent event(queued);
        DoGUIEvent(event, true);
        // The queue may have shrunk during the call, so the index is checked again before it is
        // recorded.
        if (event.m_Type == kEventUsed && i < queue.GetCount())
            m_UsedEvents.push_back(i);
    }
    // Indices were recorded in ascending order and are removed from the back, so the remaining
    // ones stay right: with 1 and 3 recorded, removing 1 first would shift the other event to 2.
    for (size_t i = m_UsedEvents.size(); i-- > 0;)
        queue.RemoveEvent(m_UsedEvents[i]);
    m_UsedEvents.clear();
}

void GUIManager::Repaint(int displayIndex)
{
    if (m_Callbacks.ResetInputFlag != nullptr)
        m_Callbacks.ResetInputFlag();
    if (!IsValidDisplay(displayIndex))
        return;
    // A copy, so the remembered event keeps its own type and the type left by the repaint is
    // dropped.
    GUIEvent event(m_LastEvents[displayIndex]);
    event.m_Type = kEventRepaint;
    event.m_DisplayIndex = displayIndex;
    DoGUIEvent(event, false);
}

// Walk the behaviours; one removed (or added) while its GUI runs leaves
// the walk intact because visited nodes move to a list of their own.
bool GUIManager::CallBehaviours(const GUIBehaviourCalls& calls, int32_t display)
{
    bool used = false;
    List<Behaviour> visited;
    while (ListNode<Behaviour>* node = m_Behaviours.front())
    {
        // Moving the node before any test guarantees progress, even when the behaviour is skipped.
        // One added meanwhile joins the end of m_Behaviours and is still reached in this walk.
        visited.push_back(*node);
        Behaviour& behaviour = *node->GetData();
        const int32_t mask =
            calls.GetTargetDisplayMask != nullptr ? calls.GetTargetDisplayMask(behaviour) : 1;
        // Display 2 tests bit value 4, so a mask of 5 takes displays 0 and 2. Without a mask
        // callback, the mask 1 means display 0 only.
        if ((mask & (1 << display)) == 0)
            continue;
        // Layout behaviours are queued even after the event is used, because the layout pass runs
        // regardless; the others are no longer called then.
        if (calls.UsesLayout != nullptr && calls.UsesLayout(behaviour))
            m_LayoutQueue.push_back(behaviour.GetInstanceID());
        else if (!used && calls.DoGUI != nullptr)
            used = calls.DoGUI(behaviour, kGUINoLayout, display);
    }
    // The local list must hand its nodes back before it goes out of scope; their order is kept.
    visited.splice_back(m_Behaviours);
    m_Behaviours.splice_back(visited);
    return used;
}

// The queued behaviours' layout pass, each recorded in the call list in
// drawing order.
void GUIManager::RunLayoutQueue(GUIState& state, GUIEvent& event, const GUIBehaviourCalls& calls,
                                int32_t display)
{
    // The shared event is turned into a layout event for this pass and restored after it, so a
    // type of kEventUsed set earlier survives too.
    const int32_t savedType = event.m_Type;
    event.m_Type = kEventLayout;
    GUIWindows::BeginWindows(state, true);
    for (int32_t instanceID : m_LayoutQueue)
    {
        Behaviour* behaviour =
            static_cast<Behaviour*>(InstanceIDToObject(instanceID, kInstanceIDToObjectThreadSafe));
        // An earlier behaviour's GUI code may have destroyed this one, which is why the queue
        // holds IDs and not pointers.
        if (behaviour == nullptr)
            continue;
        // The ordering depth is read after this call, so the node records the depth as the
        // behaviour's pass left it.
        calls.DoGUI(*behaviour, kGUIGameLayout, display);
        CallNode* node = static_cast<CallNode*>(m_CallNodePool.Allocate());
        *node = CallNode{state.m_OrderingDepth, instanceID, behaviour, calls.DoGUI, calls.GetObjectGUIState};
        m_CallList.push_back(node);
    }
    EndWindowsInRootClip(state);
    SortCallList();
    event.m_Type = savedType;
}

// An input event through the call list, front to back; true when used.
bool GUIManager::DispatchThroughCallList(GUIState& state, GUIEvent& event, int32_t display, int count)
{
    bool used = false;
    // Windows take the event just before the first node in front of
    // depth 1, or before the last node.
    int windowsAt = count - 1;
    for (int i = 0; i < count; ++i)
    {
        if (m_CallList[i]->depth >= 1)
        {
            windowsAt = i;
            break;
        }
    }
    for (int i = 0; i < count && !used; ++i)
    {
        if (i == windowsAt)
        {
            GUIWindows::BeginWindows(state, true);
            used = event.m_Type == kEventUsed;
        }
        if (!used)
        {
            if (Behaviour* behaviour = ResolveBehaviour(*m_CallList[i]))
                used = m_CallList[i]->call(*behaviour, kGUIGameLayout, display);
        }
        // Runs in the same iteration as BeginWindows even if the event was used in between, so the
        // two calls stay paired.
        if (i == windowsAt)
            GUIWindows::EndWindows(state);
    }
    return used;
}

// Tab moves the keyboard focus through the focused window's controls, else
// through every behaviour's.
void GUIManager::CycleFocus(GUIState& state, const GUIBehaviourCalls& calls, bool forward)
{
    // The pointers lead into behaviours' and windows' own ID lists, so they are kept for this call
    // only and cleared at both ends.
    m_FocusLists.clear();
    if (GUIWindow* focused = GUIWindows::FocusedWindow(state))
        m_FocusLists.push_back(&focused->m_ObjectGUIState.m_IDList);
    else if (calls.GetObjectGUIState != nullptr)
        for (CallNode* node : m_CallList)
            if (Behaviour* behaviour = ResolveBehaviour(*node))
                m_FocusLists.push_back(&node->getObjectGUIState(*behaviour).m_IDList);
    // With no lists at all the focus stays as it is; with lists but no focusable control it
    // becomes 0.
    if (!m_FocusLists.empty())
        state.m_KeyboardControl = CycleKeyboardFocus(m_FocusLists, forward);
    m_FocusLists.clear();
}

void GUIManager::DoGUIEvent(GUIEvent& inEvent, bool isInputEvent)
{
    const int32_t display = inEvent.m_DisplayIndex;
    if (!IsValidDisplay(display))
        return;
    GUIState& state = GetGUIState(display);
    if (m_Callbacks.MakeMasterEventCurrent != nullptr)
        m_Callbacks.MakeMasterEventCurrent(display);
    // Fetched after the callback, so an event record installed by it is the one filled here.
    GUIEvent& event = state.GetEvent();
    event = inEvent;
    PushDisplay(display);
    GUIKeyboardState& keyboard = m_KeyboardStates[display];
    state.LoadFromKeyboardState(keyboard);
    state.m_PixelsPerPoint = 1.0f;
    state.m_ClipState.m_PixelsPerPoint = 1.0f;

    // Even with nothing to call, the keyboard state, window handles and display stack must be
    // settled as on the normal exit.
    if (m_Behaviours.empty())
    {
        state.SaveToKeyboardState(keyboard);
        GUIWindows::ReleaseHandles(state.m_WindowState);
        m_MouseUsed = false;
        inEvent.m_Type = event.m_Type;
        PopDisplay();
        return;
    }

    // Moves the mouse far outside ordinary control rectangles, so a locked cursor neither hits nor
    // hovers over them.
    if (m_Callbacks.GetCursorLockState != nullptr && m_Callbacks.GetCursorLockState() == 1)
        event.m_MousePosition = Vector2f(-10000.0f, -10000.0f);

    // Remembered now because GUI code may turn the type into kEventUsed, and the focus rules below
    // need the original.
    const int32_t originalType = event.m_Type;
    const bool cycleFocus = originalType == kEventKeyDown &&
                            (event.m_Character == kCharacterTab || event.m_Character == kCharacterBackTab);
    const bool forward = (event.m_Modifiers & kEventModifierShift) == 0;

    const GUIBehaviourCalls& calls = m_BehaviourCalls;
    ClearCallList();
    m_LayoutQueue.clear();
    bool used = CallBehaviours(calls, display);

    if (!m_LayoutQueue.empty() && calls.DoGUI != nullptr)
        RunLayoutQueue(state, event, calls, display);
    m_LayoutQueue.clear();

    const int count = static_cast<int>(m_CallList.size());
    if (isInputEvent)
    {
        // Carries over the result of earlier events; only a used press or release sets it here,
        // and a repaint clears it.
        state.m_MouseUsed = m_MouseUsed;
        if (!used && event.m_Type != kEventUsed)
            used = DispatchThroughCallList(state, event, display, count);
        // A press that nothing took drops the keyboard focus.
        if (originalType == kEventMouseDown && !used)
            state.m_KeyboardControl = 0;
        if ((originalType == kEventMouseDown || originalType == kEventMouseUp) && used)
            state.m_MouseUsed = true;
    }
    else
    {
        state.m_MouseUsed = false;
        m_MouseUsed = false;
        GUIWindows::BeginWindows(state, true);
        bool windowsDrawn = false;
        for (int i = count - 1; i >= 0; --i)
        {
            if (Behaviour* behaviour = ResolveBehaviour(*m_CallList[i]))
                m_CallList[i]->call(*behaviour, kGUIGameLayout, display);
            // Draws the windows at the place that mirrors input order. With depths 0, 1, 2 the
            // nodes 2 and 1 are drawn, then the windows, then node 0 on top.
            if (!windowsDrawn && (i == 0 || m_CallList[i - 1]->depth < 1))
            {
                EndWindowsInRootClip(state);
                windowsDrawn = true;
            }
        }
    }

    // Tab moves the focus only if no GUI code used the key, so a control can keep it for itself.
    if (cycleFocus && !used && count > 0)
        CycleFocus(state, calls, forward);

    state.SaveToKeyboardState(keyboard);
    GUIWindows::ReleaseHandles(state.m_WindowState);
    m_MouseUsed = state.m_MouseUsed;
    if (m_MouseUsed && m_Callbacks.SetMouseMoved != nullptr)
        m_Callbacks.SetMouseMoved();
    inEvent.m_Type = event.m_Type;
    PopDisplay();
}

GUIManager* GetGUIManagerPtr()
{
    return s_Manager;
}

// Only stores the pointer; a manager set before is not deleted.
void SetGUIManager(GUIManager* manager)
{
    s_Manager = manager;
}
