/*
 * Takes one event through a state's windows in three stages: BeginWindows hands input to a single
 * window, DoWindow records the windows GUI code declares, and EndWindows lays out or repaints
 * them. On Layout the order matters, as the first stage clears the used flags, the second sets
 * them and the third destroys windows left unset. Both outer stages go through CallWindowFunction,
 * which overwrites the state's tint, enabled flag and matrix, so they wrap it in a SavedGUIState.
 */
#include "Runtime/IMGUI/GUIWindows/GUIWindows.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/IMGUI/EventType.h"

namespace
{
GUIWindowCallbacks s_Callbacks;

// The callback runs first, while the pointers are still set; clearing them afterwards makes a
// repeated call free nothing.
void ReleaseWindowHandles(GUIWindow& window)
{
    if (s_Callbacks.ReleaseHandles != nullptr && (window.m_Function || window.m_Skin || window.m_Style))
        s_Callbacks.ReleaseHandles(window);
    window.m_Function = window.m_Skin = window.m_Style = nullptr;
}

bool Contains(const Rectf& rect, const Vector2f& point)
{
    // Left and top edges count, right and bottom do not: x 10 with width 20 holds 10 but not 30,
    // so two windows that share an edge are never both hit.
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y &&
           point.y < rect.y + rect.height;
}

// The window whose rectangle holds the mouse as seen through its own matrix.
GUIWindow* FindWindowUnderMouse(GUIState& state)
{
    GUIWindowState* windows = state.m_WindowState;
    if (windows == nullptr)
        return nullptr;
    GUIClipState& clip = state.m_ClipState;
    GUIEvent& event = state.GetEvent();
    const Matrix4x4f saved = clip.GetMatrix();
    const Vector2f savedMouse = event.m_MousePosition;
    const Vector2f savedDelta = event.m_Delta;
    GUIWindow* found = nullptr;
    // The list runs frontmost first, so the first hit is the topmost of overlapping windows.
    for (GUIWindow* window : windows->m_Windows)
    {
        clip.SetMatrix(event, window->m_Matrix);
        if (Contains(window->m_Position, event.m_MousePosition))
        {
            found = window;
            break;
        }
    }
    clip.SetMatrix(event, saved);
    event.m_MousePosition = savedMouse;
    event.m_Delta = savedDelta;
    return found;
}

// The state's matrix, colours and enabled flag, kept around window passes.
struct SavedGUIState
{
    // Restoring is not tied to destruction: whoever builds one must call Restore itself.
    explicit SavedGUIState(GUIState& state)
        : m_State(state), m_Matrix(state.m_ClipState.GetMatrix()), m_Color(state.m_Color),
          m_BackgroundColor(state.m_BackgroundColor), m_ContentColor(state.m_ContentColor),
          m_Enabled(state.m_Enabled)
    {
    }
    void Restore()
    {
        if (m_State.m_ClipState.GetCount() > 0)
            m_State.m_ClipState.SetMatrix(m_State.GetEvent(), m_Matrix);
        m_State.m_Color = m_Color;
        m_State.m_BackgroundColor = m_BackgroundColor;
        m_State.m_ContentColor = m_ContentColor;
        m_State.m_Enabled = m_Enabled;
    }

    GUIState& m_State;
    Matrix4x4f m_Matrix;
    ColorRGBAf m_Color, m_BackgroundColor, m_ContentColor;
    bool m_Enabled;
};
} // namespace

GUIWindowCallbacks& GetGUIWindowCallbacks()
{
    return s_Callbacks;
}

GUIWindowState::~GUIWindowState()
{
    for (GUIWindow* window : m_Windows)
    {
        ReleaseWindowHandles(*window);
        delete window;
    }
}

GUIWindow* GUIWindowState::FindWindow(int32_t id)
{
    for (GUIWindow* window : m_Windows)
        if (window->m_ID == id)
            return window;
    return nullptr;
}

void GUIWindowState::SortWindows()
{
    // Insertion sort: stable and allocation-free; the list is short.
    for (size_t i = 1; i < m_Windows.size(); ++i)
    {
        GUIWindow* window = m_Windows[i];
        size_t j = i;
        // Strictly greater keeps equal orders in place. Orders 0, 1, -1, -1 for A, B, C, D give C,
        // D, A, B, so of two new windows the one declared first ends up in front.
        while (j > 0 && m_Windows[j - 1]->m_Order > window->m_Order)
        {
            m_Windows[j] = m_Windows[j - 1];
            --j;
        }
        m_Windows[j] = window;
    }
    for (size_t i = 0; i < m_Windows.size(); ++i)
        m_Windows[i]->m_Order = static_cast<int32_t>(i);
    m_NeedsSort = false;
}

namespace GUIWindows
{
Rectf DoWindow(GUIState& state, int32_t id, const Rectf& clientRect, void* function, const UTF16String& title,
               const UTF16String& tooltip, int32_t image, void* style, void* skin, bool forceRect)
{
    if (state.m_WindowState == nullptr)
        state.m_WindowState = new GUIWindowState();
    GUIWindowState& windows = *state.m_WindowState;
    // Set only while CallWindowFunction runs, so the list cannot grow while EndWindows walks it.
    if (windows.m_CurrentWindow != nullptr)
    {
        ErrorString(
            "GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a "
            "OnGUI code path.");
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // A repeated ID in one pass lands on the same window, and the later declaration replaces the
    // earlier one.
    GUIWindow* window = windows.FindWindow(id);
    if (window == nullptr)
    {
        window = new GUIWindow();
        window->m_ID = id;
        window->m_Order = -1;
        windows.m_Windows.push_back(window);
        windows.m_NeedsSort = true;
    }
    // A rectangle set by MoveWindow outlasts one declaration: moved to x 50 and declared at x 10,
    // the window returns 50 this time and 10 on the next call, unless the caller passes the
    // returned rectangle back.
    if (window->m_Moved)
        window->m_Moved = false;
    else
        window->m_Position = clientRect;
    window->m_Title = title;
    window->m_Tooltip = tooltip;
    window->m_Image = image;
    // Handles from an earlier declaration may still be held here, and must be freed before the
    // pointers are overwritten.
    ReleaseWindowHandles(*window);
    window->m_Function = function;
    window->m_Skin = skin;
    window->m_Style = style;
    window->m_Used = true;
    window->m_Enabled = state.m_Enabled;
    window->m_Color = state.m_Color;
    window->m_BackgroundColor = state.m_BackgroundColor;
    window->m_ContentColor = state.m_ContentColor;
    window->m_Matrix = state.m_ClipState.GetMatrix();
    window->m_ForceRect = forceRect;
    return window->m_Position;
}

void CallWindowFunction(GUIState& state, GUIWindow& window)
{
    GUIWindowState& windows = *state.m_WindowState;
    GUIEvent& event = state.GetEvent();
    state.m_Color = window.m_Color;
    state.m_BackgroundColor = window.m_BackgroundColor;
    state.m_ContentColor = window.m_ContentColor;
    state.m_Enabled = window.m_Enabled;
    state.m_ClipState.SetMatrix(event, window.m_Matrix);
    windows.m_CurrentWindow = &window;

    // Tested after SetMatrix and before Push, so mouse and rectangle are in the same space.
    const bool mouseInside = Contains(window.m_Position, event.m_MousePosition);
    if (event.m_Type == kEventRepaint && mouseInside)
        state.m_MouseUsed = true;

    // EndOnGUI below closes the window's own pass; the surrounding object's state is then put back
    // from this pointer.
    ObjectGUIState* previousObject = state.m_ObjectGUIState;
    const ColorRGBAf color = state.m_Color, background = state.m_BackgroundColor,
                     content = state.m_ContentColor;
    const bool enabled = state.m_Enabled;
    state.BeginOnGUI(window.m_ObjectGUIState);
    // A pass resets the tint; a window keeps the one it was declared with.
    state.m_Color = color;
    state.m_BackgroundColor = background;
    state.m_ContentColor = content;
    state.m_Enabled = enabled;

    const bool focused = windows.m_FocusedWindow == window.m_ID;
    if (window.m_Style != nullptr && event.m_Type == kEventRepaint && s_Callbacks.DrawWindowFrame != nullptr)
        s_Callbacks.DrawWindowFrame(state, window, mouseInside, focused);

    state.m_ClipState.Push(event, window.m_Position, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    const bool showKeyboard = state.m_ShowKeyboardControl;
    state.m_ShowKeyboardControl = focused;
    if (s_Callbacks.CallWindowDelegate != nullptr)
        s_Callbacks.CallWindowDelegate(state, window);

    state.EndOnGUI();
    state.m_ObjectGUIState = previousObject;
    // Pops only while more than one clip is left, so the root clip stays even if the delegate left
    // the stack shorter.
    if (state.m_ClipState.GetCount() > 1)
        state.m_ClipState.Pop(event);
    windows.m_CurrentWindow = nullptr;
    state.m_ShowKeyboardControl = showKeyboard;
}

void BeginWindows(GUIState& state, bool pushRootClip)
{
    GUIWindowState* windows = state.m_WindowState;
    if (windows == nullptr)
        return;
    GUIEvent& event = state.GetEvent();
    SavedGUIState saved(state);
    if (pushRootClip)
        state.m_ClipState.BeginOnGUI(event);
    if (windows->m_NeedsSort)
        windows->SortWindows();

    GUIWindow* target = nullptr;
    const int32_t type = event.m_Type;
    bool run = true;
    switch (type)
    {
    case kEventMouseDown:
        // Cleared first, so a click outside every window drops the focus.
        windows->m_FocusedWindow = -1;
        target = FindWindowUnderMouse(state);
        if (target != nullptr)
        {
            // Order -1 puts the clicked window in front: of orders 0, 1, 2 a click on the last
            // sorts it first and renumbers it 0, with the other two at 1 and 2.
            target->m_Order = -1;
            windows->m_FocusedWindow = target->m_ID;
            windows->SortWindows();
        }
        break;
    case kEventMouseUp:
    case kEventMouseMove:
    case kEventMouseDrag:
        // While a control is hot the events stay with the focused window, even with the mouse
        // outside it; with no focused window, no window runs.
        target = state.GetHotControl() != 0 ? FocusedWindow(state) : FindWindowUnderMouse(state);
        break;
    case kEventScrollWheel:
    case 9:
    case 10:
    case 15:
        target = FindWindowUnderMouse(state);
        break;
    case kEventRepaint:
        // Controls outside windows may show hover only when no window covers the mouse; EndWindows
        // then grants it window by window.
        state.m_EternalState->m_AllowHover = FindWindowUnderMouse(state) == nullptr;
        run = false;
        break;
    case kEventLayout:
        for (GUIWindow* window : windows->m_Windows)
            window->m_Used = false;
        break;
    default:
        target = FocusedWindow(state);
        break;
    }
    // m_Function is null once the handles have been released, and such a window is skipped.
    if (run && target != nullptr && target->m_Function != nullptr)
        CallWindowFunction(state, *target);
    saved.Restore();
    if (pushRootClip)
        state.m_ClipState.EndOnGUI(event);
}

void EndWindows(GUIState& state)
{
    GUIWindowState* windows = state.m_WindowState;
    if (windows == nullptr)
        return;
    GUIEvent& event = state.GetEvent();
    SavedGUIState saved(state);
    if (event.m_Type == kEventRepaint)
    {
        GUIWindow* hovered = FindWindowUnderMouse(state);
        // Index 0 is frontmost and so is painted last, over the others; only the hovered window
        // may show hover while it draws.
        for (size_t i = windows->m_Windows.size(); i-- > 0;)
        {
            GUIWindow* window = windows->m_Windows[i];
            state.m_EternalState->m_AllowHover = hovered != nullptr && window == hovered;
            CallWindowFunction(state, *window);
        }
        state.m_EternalState->m_AllowHover = true;
    }
    else if (event.m_Type == kEventLayout)
    {
        // Compacts in place: with A used, B unused and C used, B is deleted, C moves to slot 1 and
        // the list shrinks to 2.
        size_t kept = 0;
        for (size_t i = 0; i < windows->m_Windows.size(); ++i)
        {
            GUIWindow* window = windows->m_Windows[i];
            if (window->m_Used)
            {
                windows->m_Windows[kept++] = window;
                continue;
            }
            // Otherwise a later window with the same ID would start out focused.
            if (windows->m_FocusedWindow == window->m_ID)
                windows->m_FocusedWindow = -1;
            ReleaseWindowHandles(*window);
            delete window;
        }
        windows->m_Windows.resize_uninitialized(kept);
        if (windows->m_NeedsSort)
            windows->SortWindows();
        for (size_t i = 0; i < windows->m_Windows.size(); ++i)
            CallWindowFunction(state, *windows->m_Windows[i]);
    }
    saved.Restore();
    // Layout keeps the handles, because BeginWindows of the following event runs a window only
    // while m_Function is set.
    if (event.m_Type != kEventLayout)
        ReleaseHandles(windows);
}

Rectf GetWindowRect(GUIState& state, int32_t id)
{
    GUIWindow* window = state.m_WindowState != nullptr ? state.m_WindowState->FindWindow(id) : nullptr;
    return window != nullptr ? window->m_Position : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void MoveWindow(GUIState& state, int32_t id, const Rectf& rect)
{
    GUIWindow* window = state.m_WindowState != nullptr ? state.m_WindowState->FindWindow(id) : nullptr;
    // An unchanged rectangle must not set m_Moved, or the next declaration's rectangle would be
    // ignored for one call.
    if (window != nullptr && window->m_Position != rect)
    {
        window->m_Position = rect;
        window->m_Moved = true;
    }
}

GUIWindow* FocusedWindow(GUIState& state)
{
    if (state.m_WindowState == nullptr || state.m_WindowState->m_FocusedWindow == -1)
        return nullptr;
    return state.m_WindowState->FindWindow(state.m_WindowState->m_FocusedWindow);
}

void ReleaseHandles(GUIWindowState* windowState)
{
    if (windowState == nullptr)
        return;
    for (GUIWindow* window : windowState->m_Windows)
        ReleaseWindowHandles(*window);
}
} // namespace GUIWindows
