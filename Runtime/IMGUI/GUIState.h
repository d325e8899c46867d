#pragma once

// The native immediate-mode GUI state: one GUIState per display (8) sharing an
// EternalGUIState, the per-behaviour and per-window control ID lists, control
// IDs, keyboard-focus cycling and the event filtering every control consults.
//
// Main thread only.

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Strings/UTF16String.h"
#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIClip/GUIClipState.h"
#include "Runtime/Objects/GUI/GUIEvent.h"

constexpr int kGUIDisplayCount = 8;

class GUIWindowState;

// Shared by all displays.
struct EternalGUIState
{
    // Never reset.
    int32_t m_UniqueID = 1;
    int32_t m_HotControl = 0;
    bool m_AllowHover = true;

    int32_t GetNextUniqueID() { return m_UniqueID++; }
};

// What one display remembers between events.
struct GUIKeyboardState
{
    GUIKeyboardState() = default;
    ~GUIKeyboardState();
    GUIKeyboardState(const GUIKeyboardState&) = delete;
    GUIKeyboardState& operator=(const GUIKeyboardState&) = delete;

    int32_t m_KeyboardControl = 0;
    bool m_ShowKeyboardControl = true;
    // Owned, created on the display's first window declaration.
    GUIWindowState* m_Windows = nullptr;
};

class GUIState;

// The control IDs of one behaviour or window, in the order its GUI code asks
// for them, so the same requests get the same IDs in every event.
class IDList
{
public:
    enum TabState : int32_t
    {
        kLooking = 1,
        kFound = 2,
        kDone = 3,
    };

    struct Entry
    {
        int32_t hint;
        int32_t id;
        bool focusable;
        Rectf rect;
    };

    IDList() : m_IDs(kMemDefault) {}

    // Resets the tab header and the cursor at the start of a pass.
    void BeginOnGUI();
    int32_t GetNext(GUIState& state, int32_t hint, FocusType focusType, const Rectf* rect);

    int32_t m_TabState = kLooking;
    int32_t m_FirstKeyboardControl = -1;
    int32_t m_LastKeyboardControl = -1;
    int32_t m_PreviousKeyboardControl = -1;
    int32_t m_NextKeyboardControl = -1;
    bool m_HasKeyboardControl = false;
    // Only grows.
    dynamic_array<Entry> m_IDs;
    int32_t m_Cursor = 0;
};

// One per behaviour with an OnGUI method and one per window.
struct ObjectGUIState
{
    IDList m_IDList;
};

class GUIState
{
public:
    explicit GUIState(int displayIndex);
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // A fresh eternal ID outside a pass, -1 for a used event, else the ID kept
    // in the running object's list. With a rectangle, focusable controls
    // record it.
    int32_t GetControlID(int32_t hint, FocusType focusType);
    int32_t GetControlID(int32_t hint, FocusType focusType, const Rectf& rect);

    // The type the event has for GUI code under this state's enabled flag and clip.
    int32_t GetEffectiveEventType(const GUIEvent& event) const;
    // The type the event has for one control, given the hot and keyboard controls.
    int32_t GetTypeForControl(const GUIEvent& event, int32_t controlID) const;

    // The state takes `record` (not owned) as its event; an owned one is freed.
    void SetNativeEvent(GUIEvent* record);
    GUIEvent& GetEvent() { return *m_CurrentEvent; }
    const GUIEvent& GetEvent() const { return *m_CurrentEvent; }

    // Starts and ends one OnGUI or window pass with its ID list.
    void BeginOnGUI(ObjectGUIState& objectState);
    void EndOnGUI();

    void LoadFromKeyboardState(GUIKeyboardState& keyboard);
    void SaveToKeyboardState(GUIKeyboardState& keyboard) const;

    int32_t GetHotControl() const { return m_EternalState->m_HotControl; }
    void SetHotControl(int32_t id) { m_EternalState->m_HotControl = id; }

    int32_t m_KeyboardControl = 0;
    GUIWindowState* m_WindowState = nullptr;
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBAf m_BackgroundColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBAf m_ContentColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    bool m_Enabled = true;
    bool m_Changed = false;
    int32_t m_OrderingDepth = 0;
    bool m_ShowKeyboardControl = true;
    UTF16String m_MouseTooltip;
    UTF16String m_KeyboardTooltip;
    ObjectGUIState* m_ObjectGUIState = nullptr;
    GUIClipState m_ClipState;
    bool m_MouseUsed = false;
    EternalGUIState* m_EternalState = nullptr;
    int32_t m_OnGUIDepth = 0;
    float m_PixelsPerPoint = 1.0f;

private:
    GUIEvent* m_CurrentEvent;
    bool m_OwnsEvent = true;
};

// The module's states; null-safe only between InitGUIStates and CleanupGUIStates.
void InitGUIStates();
void CleanupGUIStates();
bool AreGUIStatesInitialized();
// `display` must lie in 0..7.
GUIState& GetGUIState(int display);
// The state of the display on top of the display stack, or of display 0.
GUIState& GetCurrentGUIState();
void PushDisplay(int display);
void PopDisplay();
int GetCurrentDisplay();
EternalGUIState& GetEternalGUIState();

// Moves keyboard focus across the lists (one per behaviour or the focused
// window's alone) and returns the new keyboard control (0 for none).
int32_t CycleKeyboardFocus(const dynamic_array<IDList*>& lists, bool forward);
