/*
 * Handles one event at a time for a button and a label, drawing on repaint and reporting clicks.
 * The button takes a control ID from the GUIState, asks which type the event has for that ID, and
 * uses the hot control to tie a release to its earlier press. Events it acts on become kEventUsed.
 */
#include "Runtime/IMGUI/GUIControls.h"

#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/Style/GUIStyleDrawing.h"

namespace
{
constexpr int32_t kButtonHint = 2001146706;
constexpr uint16_t kSpace = 32;

// The left and top edges count, the right and bottom do not: with x 10 and width 20, 10 is inside
// and 30 is not.
bool Contains(const Rectf& rect, const Vector2f& point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y &&
           point.y < rect.y + rect.height;
}
} // namespace

namespace GUI
{
bool DoButton(GUIState& state, const Rectf& rect, const GUIContentData& content, const GUIStyle& style)
{
    // Requested before the switch for every event type, because the ID list matches requests by
    // their order.
    const int32_t id = state.GetControlID(kButtonHint, FocusType::Native, rect);
    GUIEvent& event = state.GetEvent();
    switch (state.GetTypeForControl(event, id))
    {
    case kEventMouseDown:
        if (Contains(rect, event.m_MousePosition))
        {
            state.SetHotControl(id);
            event.m_Type = kEventUsed;
        }
        return false;
    case kEventMouseUp:
        if (state.GetHotControl() == id)
        {
            // Freed before the position test, so a release outside ends the press without a click.
            state.SetHotControl(0);
            event.m_Type = kEventUsed;
            if (Contains(rect, event.m_MousePosition))
            {
                state.m_Changed = true;
                return true;
            }
        }
        return false;
    case kEventMouseDrag:
        if (state.GetHotControl() == id)
            event.m_Type = kEventUsed;
        return false;
    case kEventKeyDown:
        if (event.m_Character == kSpace && state.m_KeyboardControl == id)
        {
            event.m_Type = kEventUsed;
            state.m_Changed = true;
            return true;
        }
        return false;
    case kEventRepaint:
        style.Draw(state, rect, content, id, false);
        return false;
    default:
        return false;
    }
}

void DoLabel(GUIState& state, const Rectf& rect, const GUIContentData& content, const GUIStyle& style)
{
    GUIEvent& event = state.GetEvent();
    if (event.m_Type != kEventRepaint)
        return;
    style.Draw(state, rect, content, false, false, false, false);
    // The visible-rect test keeps a clipped-away part of the label from setting the tooltip.
    if (content.m_Tooltip.GetLength() > 0 && Contains(rect, event.m_MousePosition) &&
        Contains(state.m_ClipState.GetVisibleRect(), event.m_MousePosition))
        state.m_MouseTooltip = content.m_Tooltip;
}
} // namespace GUI
