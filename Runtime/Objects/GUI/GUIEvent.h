#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Math/Vector2f.h"

// One immediate-mode GUI event as the input code fills it, the event queue
// stores it and the scripting bindings read it. A record owns its command
// name: copies duplicate it and destruction frees it.
class GUIEvent
{
public:
    static constexpr int32_t kTypeIgnore = 11;

    explicit GUIEvent(int32_t displayIndex = 0);
    GUIEvent(const GUIEvent& source);
    GUIEvent& operator=(const GUIEvent& source);
    ~GUIEvent();

    // Replaces the command name with a private copy of `name` (none for null).
    void SetCommandName(const char* name);

    int32_t m_Type;
    // Filled by the GUI input code; only copied here.
    int32_t m_Reserved;
    Vector2f m_MousePosition;
    Vector2f m_Delta;
    int32_t m_Button;
    int32_t m_Modifiers;
    float m_Pressure;
    int32_t m_ClickCount;
    uint16_t m_Character;
    uint16_t m_KeyCode;
    int32_t m_DisplayIndex;
    char* m_CommandName;

private:
    void CopyConstruct(const GUIEvent& source);
    void CopyFieldsFrom(const GUIEvent& source);
};

// The bindings and the queue's storage rely on this layout.
static_assert(sizeof(GUIEvent) == 56, "GUIEvent record must stay 56 bytes");
static_assert(offsetof(GUIEvent, m_MousePosition) == 8, "GUIEvent mouse position offset");
static_assert(offsetof(GUIEvent, m_Modifiers) == 28, "GUIEvent modifiers offset");
static_assert(offsetof(GUIEvent, m_Character) == 40, "GUIEvent character offset");
static_assert(offsetof(GUIEvent, m_DisplayIndex) == 44, "GUIEvent display index offset");
static_assert(offsetof(GUIEvent, m_CommandName) == 48, "GUIEvent command name offset");
