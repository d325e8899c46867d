/*
 * Turns the touches of a frame into mouse state and then into GUI events. EmulateMouseFromTouches
 * first writes buttons, position and delta to the input manager; SendMouseMotionEvents reads them
 * back from there, so that order matters. Button changes are found by comparing with the states
 * kept from the previous call, and events are built by FillMouseEvent before they are queued.
 * Without an input manager no event is sent.
 */
#include "Runtime/iOS/Input/MouseEmulation.h"

#include "Runtime/Objects/GUI/GUIEventManager.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/iOS/Input/TouchInput.h"

#include <algorithm>

namespace
{
enum MouseEventType
{
    kMouseDown = 0,
    kMouseUp = 1,
    kMouseMove = 2,
    kMouseDrag = 3,
};

// Where a released pointer goes: off every control.
constexpr float kFarPosition = 3.4028235e38f;

int s_PreviousTouchCount = 0;
Vector2f s_LastMousePosition(0.0f, 0.0f);
// Only buttons 0 and 1 produce GUI events; button 2 reaches the input manager alone.
bool s_LastButtonDown[2] = {false, false};
} // namespace

void EmulateMouseFromTouches(int displayIndex)
{
    InputManager* input = GetInputManagerPtr();
    const int active = CountActiveDirectTouches();
    bool pressed[3];
    for (int i = 0; i < 3; ++i)
    {
        pressed[i] = i < active;
        // Keys are written only for buttons held now or in the previous frame. With 2 touches
        // before and 1 now, button 0 is set down, button 1 is released and button 2 is left as it
        // is.
        if (input != nullptr && input->GetSimulateMouseWithTouches() &&
            (i < active || i < s_PreviousTouchCount))
            input->SetKeyState(kMouseButtonKeyCode + i, pressed[i]);
    }
    s_PreviousTouchCount = active;
    if (input == nullptr)
        return;

    const int count = GetTouchCount();
    if (count != 0)
    {
        Vector2f sum(0.0f, 0.0f);
        int summed = 0;
        Touch touch;
        for (int i = 0; i < count; ++i)
        {
            // Type 1 is UIKit's indirect touch, which CountActiveDirectTouches leaves out as well.
            // If no other touch remains, position and delta are not written.
            if (!CopyTouch(i, &touch) || touch.type == 1)
                continue;
            sum.x += touch.position.x;
            sum.y += touch.position.y;
            ++summed;
        }
        if (summed != 0)
        {
            const Vector2f position(sum.x / static_cast<float>(summed), sum.y / static_cast<float>(summed));
            input->SetMousePosition(position);
            input->SetMouseDelta(
                Vector2f(position.x - s_LastMousePosition.x, position.y - s_LastMousePosition.y));
            input->SetScrollDelta(Vector2f(0.0f, 0.0f));
            s_LastMousePosition = position;
        }
    }
    SendMouseMotionEvents(displayIndex, pressed);
}

void SendMouseMotionEvents(int displayIndex, const bool pressed[3])
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    const Vector2f& delta = input->GetMouseDelta();
    const Vector2f& scroll = input->GetScrollDelta();
    const float lengthSquared =
        delta.x * delta.x + delta.y * delta.y + scroll.x * scroll.x + scroll.y * scroll.y;
    // Compared squared: movement and scroll together must exceed a length of 0.001.
    if (lengthSquared > 1e-6f)
    {
        GUIEvent event(displayIndex);
        FillMouseEvent(displayIndex, event);
        event.m_Type = kMouseMove;
        event.m_Button = 0;
        // A drag needs the button down in this frame and the last. In the frame of the press the
        // motion still goes out as a move, followed by the down event. With both buttons held,
        // button 1 wins.
        if (pressed[0] && s_LastButtonDown[0])
            event.m_Type = kMouseDrag;
        if (pressed[1] && s_LastButtonDown[1])
        {
            event.m_Type = kMouseDrag;
            event.m_Button = 1;
        }
        GetGUIEventManager().QueueEvent(event);
    }
    for (int button = 0; button < 2; ++button)
    {
        if (pressed[button] == s_LastButtonDown[button])
            continue;
        SendMouseButtonEvent(displayIndex, button, pressed[button]);
        s_LastButtonDown[button] = pressed[button];
    }
}

void SendMouseButtonEvent(int displayIndex, int button, bool pressed)
{
    GUIEvent event(displayIndex);
    FillMouseEvent(displayIndex, event);
    event.m_Button = button;
    event.m_Type = pressed ? kMouseDown : kMouseUp;
    GetGUIEventManager().QueueEvent(event);
    if (pressed)
        return;
    // A release queues two up events: the first at the real position, so the control under the
    // pointer gets it, the second far away.
    GUIEvent away(displayIndex);
    away.m_Type = kMouseUp;
    away.m_MousePosition = Vector2f(kFarPosition, kFarPosition);
    GetGUIEventManager().QueueEvent(away);
}

void FillMouseEvent(int displayIndex, GUIEvent& event)
{
    // Everything in the event is overwritten, so callers set type and button after this call.
    event = GUIEvent(displayIndex);
    const InputManager* input = GetInputManagerPtr();
    const float height = GetTouchScreenSize().y;
    if (input != nullptr)
    {
        const Vector2f& mouse = input->GetMousePosition();
        // Mouse y counts from the bottom and GUI y from the top: on a screen 960 high, y 720
        // becomes 240.
        event.m_MousePosition = Vector2f(mouse.x, height - mouse.y);
        event.m_Delta = input->GetMouseDelta();
    }
    event.m_Pressure = 1.0f;
    event.m_ClickCount = 1;
    Touch touch;
    const int count = GetTouchCount();
    for (int i = 0; i < count; ++i)
    {
        if (!CopyTouch(i, &touch) || touch.phase == kTouchPhaseEnded || touch.phase == kTouchPhaseCanceled ||
            touch.type == 1)
            continue;
        // The highest tap count among the touches still down, and at least 1.
        event.m_ClickCount = std::max(event.m_ClickCount, touch.tapCount);
    }
}

void ResetMouseEmulation()
{
    // No up event is queued for a button that was down.
    s_PreviousTouchCount = 0;
    s_LastMousePosition = Vector2f(0.0f, 0.0f);
    s_LastButtonDown[0] = s_LastButtonDown[1] = false;
}
