#pragma once

// Immediate-mode windows: declared anew by GUI code in every pass, kept per
// display across frames with their rectangles, stacking order and focus. The
// dispatch routes input to the window under the mouse or the focused one, and
// draws the windows over the rest of the GUI.
//
// Main thread only.

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Strings/UTF16String.h"
#include "Runtime/IMGUI/GUIState.h"

struct GUIWindow
{
    int32_t m_ID = 0;
    ObjectGUIState m_ObjectGUIState;
    Rectf m_Position;
    // 0 is frontmost; -1 for a new or newly focused window until the next sort.
    int32_t m_Order = -1;
    UTF16String m_Title;
    UTF16String m_Tooltip;
    int32_t m_Image = 0;
    bool m_Used = false;
    bool m_Moved = false;
    bool m_ForceRect = false;
    // Strong handles of the scripting side (window function, skin, style),
    // held from the declaration to the end of the event.
    void* m_Function = nullptr;
    void* m_Skin = nullptr;
    void* m_Style = nullptr;
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBAf m_BackgroundColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBAf m_ContentColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    bool m_Enabled = true;
    Matrix4x4f m_Matrix;
};

class GUIWindowState
{
public:
    GUIWindowState() : m_Windows(kMemDefault) {}
    ~GUIWindowState();
    GUIWindowState(const GUIWindowState&) = delete;
    GUIWindowState& operator=(const GUIWindowState&) = delete;

    GUIWindow* FindWindow(int32_t id);
    // Stable sort by order, renumbered 0, 1, 2...
    void SortWindows();

    // Stacking order, frontmost first.
    dynamic_array<GUIWindow*> m_Windows;
    int32_t m_FocusedWindow = -1;
    bool m_NeedsSort = false;
    GUIWindow* m_CurrentWindow = nullptr;
};

// What the scripting side does for windows; null entries do nothing.
struct GUIWindowCallbacks
{
    // Runs the window function (GUI.CallWindowDelegate); false when it threw
    // and the exception was not claimed (the callee logs it).
    bool (*CallWindowDelegate)(GUIState& state, GUIWindow& window) = nullptr;
    // Draws the frame with the window's style on repaint.
    void (*DrawWindowFrame)(GUIState& state, GUIWindow& window, bool hover, bool on) = nullptr;
    // Frees the three strong handles.
    void (*ReleaseHandles)(GUIWindow& window) = nullptr;
};
GUIWindowCallbacks& GetGUIWindowCallbacks();

namespace GUIWindows
{
// Declares a window for this pass and returns the rectangle to use. The
// content's title, tooltip and image are given as parts.
Rectf DoWindow(GUIState& state, int32_t id, const Rectf& clientRect, void* function, const UTF16String& title,
               const UTF16String& tooltip, int32_t image, void* style, void* skin, bool forceRect);
// Routes the state's event to its window (input side); true when that window
// used it. Repaint only decides hover, Layout clears the used flags.
void BeginWindows(GUIState& state, bool pushRootClip);
// Repaint: draws every window back to front. Layout: destroys windows not
// declared since the last layout and runs the rest.
void EndWindows(GUIState& state);
Rectf GetWindowRect(GUIState& state, int32_t id);
void MoveWindow(GUIState& state, int32_t id, const Rectf& rect);
// The focused window, or null.
GUIWindow* FocusedWindow(GUIState& state);
void ReleaseHandles(GUIWindowState* windowState);
void CallWindowFunction(GUIState& state, GUIWindow& window);
} // namespace GUIWindows
