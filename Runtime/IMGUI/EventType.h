#pragma once

#include <cstdint>

// The 32-bit type of a GUI event record (GUIEvent::m_Type). The record also
// carries the values 9, 10, 15 and 16, which only take part in the filtering.
enum EventType : int32_t
{
    kEventMouseDown = 0,
    kEventMouseUp = 1,
    kEventMouseMove = 2,
    kEventMouseDrag = 3,
    kEventKeyDown = 4,
    kEventKeyUp = 5,
    kEventScrollWheel = 6,
    kEventRepaint = 7,
    kEventLayout = 8,
    kEventIgnore = 11,
    kEventUsed = 12,
    kEventValidateCommand = 13,
    kEventExecuteCommand = 14,
};

// Control focus types; 2 never takes keyboard focus.
enum class FocusType : int32_t
{
    Native = 0,
    Keyboard = 1,
    NoKeyboardFocus = 2,
};

// Modifier bit of the Shift key.
constexpr int32_t kEventModifierShift = 1;
