/*
 * Keeps the GUI state of each display, hands out control IDs and decides which events a control
 * gets to see. A pass starts with BeginOnGUI, which rewinds the object's ID list; each
 * GetControlID then advances through that list, and on key-down events also notes the neighbours
 * of the focused control. CycleKeyboardFocus reads those notes afterwards to move the focus. The
 * states share one EternalGUIState, so the ID counter and hot control span all displays, and
 * InitGUIStates must run before any state is fetched.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIWindows/GUIWindows.h"

namespace
{
GUIState* s_States[kGUIDisplayCount] = {};
EternalGUIState* s_EternalState = nullptr;
constexpr int kMaxDisplayStack = 64;
int s_DisplayStack[kMaxDisplayStack];
int s_DisplayStackSize = 0;

bool IsFocusable(FocusType focusType)
{
    return focusType == FocusType::Keyboard || focusType > FocusType::NoKeyboardFocus;
}
} // namespace

// Window state is freed here and not in GUIState, which only borrows the pointer between load and
// save.
GUIKeyboardState::~GUIKeyboardState()
{
    delete m_Windows;
}

// The entries in m_IDs stay and only the cursor rewinds, which lets the next pass find the same
// IDs. In the keyboard fields -1 means none.
void IDList::BeginOnGUI()
{
    m_TabState = kLooking;
    m_FirstKeyboardControl = -1;
    m_LastKeyboardControl = -1;
    m_PreviousKeyboardControl = -1;
    m_NextKeyboardControl = -1;
    m_HasKeyboardControl = false;
    m_Cursor = 0;
}

int32_t IDList::GetNext(GUIState& state, int32_t hint, FocusType focusType, const Rectf* rect)
{
    const GUIEvent& event = state.GetEvent();
    // Leaves the cursor and the entries untouched.
    if (event.m_Type == kEventUsed)
        return -1;
    const bool focusable = IsFocusable(focusType);

    int32_t id = 0;
    Entry* entry = nullptr;
    // Looks only forward from the cursor. With hints A, B, C stored, asking for C first moves the
    // cursor past B, so a later request for B in this pass gets a new entry.
    for (int32_t i = m_Cursor; i < static_cast<int32_t>(m_IDs.size()); ++i)
    {
        if (m_IDs[i].hint != hint)
            continue;
        m_Cursor = i + 1;
        if (m_IDs[i].id != 0)
        {
            id = m_IDs[i].id;
            entry = &m_IDs[i];
        }
        break;
    }
    if (entry == nullptr)
    {
        id = state.m_EternalState->GetNextUniqueID();
        m_IDs.push_back(Entry{hint, id, focusable, Rectf(-1.0f, -1.0f, -1.0f, -1.0f)});
        // The cursor is now at the end, so further requests in this pass append as well.
        m_Cursor = static_cast<int32_t>(m_IDs.size());
        // Taken after push_back, which may move the array's storage.
        entry = &m_IDs.back();
    }

    // Collects what tab needs. For IDs 5, 6, 7 with 6 focused: 5 becomes first and previous, 6
    // sets kFound, and 7 becomes next and last. If 5 is focused, previous stays -1, which sends
    // the search to another list.
    if (event.m_Type == kEventKeyDown && state.m_Enabled && focusable)
    {
        if (m_TabState == kFound)
        {
            m_NextKeyboardControl = id;
            m_TabState = kDone;
        }
        else if (m_TabState == kLooking)
        {
            if (m_FirstKeyboardControl == -1)
                m_FirstKeyboardControl = id;
            if (id == state.m_KeyboardControl)
            {
                m_TabState = kFound;
                m_HasKeyboardControl = true;
            }
            else
            {
                m_PreviousKeyboardControl = id;
            }
        }
        m_LastKeyboardControl = id;
    }

    if (rect != nullptr && focusable && event.m_Type != kEventLayout && event.m_Type != kEventUsed)
        entry->rect = *rect;
    return id;
}

GUIState::GUIState(int displayIndex) : m_CurrentEvent(new GUIEvent(displayIndex))
{
    m_CurrentEvent->m_Type = kEventIgnore;
}

GUIState::~GUIState()
{
    // A record set through SetNativeEvent belongs to its supplier and must not be deleted here.
    if (m_OwnsEvent)
        delete m_CurrentEvent;
}

int32_t GUIState::GetControlID(int32_t hint, FocusType focusType)
{
    // Outside a pass there is no list to remember the ID, so each request gets a different one.
    if (m_ObjectGUIState == nullptr)
        return m_EternalState->GetNextUniqueID();
    return m_ObjectGUIState->m_IDList.GetNext(*this, hint, focusType, nullptr);
}

int32_t GUIState::GetControlID(int32_t hint, FocusType focusType, const Rectf& rect)
{
    if (m_ObjectGUIState == nullptr)
        return m_EternalState->GetNextUniqueID();
    return m_ObjectGUIState->m_IDList.GetNext(*this, hint, focusType, &rect);
}

int32_t GUIState::GetEffectiveEventType(const GUIEvent& event) const
{
    const int32_t type = event.m_Type;
    if (m_Enabled)
    {
        const bool mouseKind =
            type == kEventMouseDown || type == kEventMouseUp || type == 9 || type == 10 || type == 16;
        // An inactive clip hides these mouse types from controls; other types still pass.
        if (mouseKind && !m_ClipState.GetEnabled())
            return kEventIgnore;
        return type;
    }
    // A disabled GUI must still be laid out and drawn, so only these types come through.
    if (type == kEventRepaint || type == kEventLayout || type == kEventUsed)
        return type;
    return kEventIgnore;
}

// While a control is hot, it keeps getting mouse and key events outside the clip, so a drag can
// leave its area. Other controls inside the clip receive them too and must compare their own ID
// with the hot one, as DoButton does.
int32_t GUIState::GetTypeForControl(const GUIEvent& event, int32_t controlID) const
{
    const int32_t hot = GetHotControl();
    if (hot == 0)
        return GetEffectiveEventType(event);
    const int32_t type = event.m_Type;
    const bool inClip = m_ClipState.GetEnabled();
    if (type == kEventKeyDown || type == kEventKeyUp || type == kEventScrollWheel)
        return m_Enabled && (inClip || controlID == hot || controlID == m_KeyboardControl) ? type
                                                                                           : kEventIgnore;
    // This range and the one below depend on the numeric order of the event types, so a new type
    // has to fit that order.
    if (type >= kEventMouseDown && type <= kEventMouseDrag)
        return m_Enabled && (inClip || controlID == hot) ? type : kEventIgnore;
    if (type > kEventScrollWheel)
        return type;
    return kEventIgnore;
}

void GUIState::SetNativeEvent(GUIEvent* record)
{
    // Setting the current record again must do nothing, or an owned one would be deleted and then
    // used. Ignoring null keeps GetEvent valid.
    if (record == nullptr || record == m_CurrentEvent)
        return;
    if (m_OwnsEvent)
        delete m_CurrentEvent;
    m_CurrentEvent = record;
    m_OwnsEvent = false;
}

void GUIState::BeginOnGUI(ObjectGUIState& objectState)
{
    m_ObjectGUIState = &objectState;
    // Colours, enabled flag and depth start afresh, so what one object's GUI code changed does not
    // leak into the next pass.
    m_Color = m_BackgroundColor = m_ContentColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Enabled = true;
    m_Changed = false;
    m_OrderingDepth = 1;
    objectState.m_IDList.BeginOnGUI();
    ++m_OnGUIDepth;
}

void GUIState::EndOnGUI()
{
    m_MouseTooltip = UTF16String();
    m_KeyboardTooltip = UTF16String();
    // From here on GetControlID no longer has a list and falls back to fresh IDs.
    m_ObjectGUIState = nullptr;
    --m_OnGUIDepth;
}

void GUIState::LoadFromKeyboardState(GUIKeyboardState& keyboard)
{
    m_KeyboardControl = keyboard.m_KeyboardControl;
    m_ShowKeyboardControl = keyboard.m_ShowKeyboardControl;
    m_WindowState = keyboard.m_Windows;
}

// The window pointer is written back as well, because the window state may first be created during
// the event.
void GUIState::SaveToKeyboardState(GUIKeyboardState& keyboard) const
{
    keyboard.m_KeyboardControl = m_KeyboardControl;
    keyboard.m_ShowKeyboardControl = m_ShowKeyboardControl;
    keyboard.m_Windows = m_WindowState;
}

void InitGUIStates()
{
    // The eternal state doubles as the initialised flag, so a repeated call keeps the existing
    // states.
    if (s_EternalState != nullptr)
        return;
    s_EternalState = new EternalGUIState();
    for (int i = 0; i < kGUIDisplayCount; ++i)
    {
        s_States[i] = new GUIState(i);
        s_States[i]->m_EternalState = s_EternalState;
    }
    s_DisplayStackSize = 0;
}

void CleanupGUIStates()
{
    for (GUIState*& state : s_States)
    {
        delete state;
        // Nulled so that InitGUIStates can run again later; the ID counter then starts over at 1.
        state = nullptr;
    }
    delete s_EternalState;
    s_EternalState = nullptr;
    s_DisplayStackSize = 0;
}

bool AreGUIStatesInitialized()
{
    return s_EternalState != nullptr;
}

GUIState& GetGUIState(int display)
{
    return *s_States[display];
}

int GetCurrentDisplay()
{
    return s_DisplayStackSize == 0 ? 0 : s_DisplayStack[s_DisplayStackSize - 1];
}

GUIState& GetCurrentGUIState()
{
    return *s_States[GetCurrentDisplay()];
}

void PushDisplay(int display)
{
    if (s_DisplayStackSize == kMaxDisplayStack)
    {
        ErrorString("GUI display stack overflow");
        return;
    }
    s_DisplayStack[s_DisplayStackSize++] = display;
}

void PopDisplay()
{
    if (s_DisplayStackSize > 0)
        --s_DisplayStackSize;
}

EternalGUIState& GetEternalGUIState()
{
    return *s_EternalState;
}

int32_t CycleKeyboardFocus(const dynamic_array<IDList*>& lists, bool forward)
{
    const int count = static_cast<int>(lists.size());
    if (count == 0)
        return 0;
    // Only the first list that holds the focused control counts.
    int focused = -1;
    for (int i = 0; i < count; ++i)
    {
        if (lists[i]->m_HasKeyboardControl)
        {
            focused = i;
            break;
        }
    }
    if (forward)
    {
        if (focused != -1 && lists[focused]->m_NextKeyboardControl != -1)
            return lists[focused]->m_NextKeyboardControl;
        // Starts with the list after the focused one and wraps: with 3 lists and index 2 focused
        // it starts at 0. The focused list comes last, so a single list wraps to its own first
        // control.
        const int start = focused == -1 ? 0 : (focused + 1) % count;
        for (int step = 0; step < count; ++step)
        {
            const IDList& list = *lists[(start + step) % count];
            if (list.m_FirstKeyboardControl != -1)
                return list.m_FirstKeyboardControl;
        }
        return 0;
    }
    if (focused != -1 && lists[focused]->m_PreviousKeyboardControl != -1)
        return lists[focused]->m_PreviousKeyboardControl;
    // Adding count keeps the value from going negative: with 3 lists and index 0 focused, (0 - 1 +
    // 3) % 3 starts at 2.
    const int start = focused == -1 ? count - 1 : (focused - 1 + count) % count;
    for (int step = 0; step < count; ++step)
    {
        const IDList& list = *lists[(start - step + count) % count];
        if (list.m_LastKeyboardControl != -1)
            return list.m_LastKeyboardControl;
    }
    return 0;
}
