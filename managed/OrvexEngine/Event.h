#pragma once

// Event: the immediate-mode GUI event that GUI code is processing. Each Event
// owns one native event record (allocated by its Init binding, freed by its
// finaliser); the native dispatcher reuses one master event for every pass.

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/FieldOffset.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Math/Vector.h"

#include <cstddef>
#include <cstdint>

namespace OrvexEngine
{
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
    kEventDragUpdated = 9,
    kEventDragPerform = 10,
    kEventIgnore = 11,
    kEventUsed = 12,
    kEventValidateCommand = 13,
    kEventExecuteCommand = 14,
    kEventDragExited = 15,
    kEventContextClick = 16,
};
ZEMBLA_ENUM(EventType);

enum class FocusType : int32_t
{
    Native = 0,
    Keyboard = 1,
    NoKeyboardFocus = 2,
};
ZEMBLA_ENUM(FocusType);

// The name of an event type ("Repaint"), "Unknown" outside the numbering.
const char* EventTypeName(int32_t type);

// The bits of the record's 32-bit modifier set.
enum EventModifiers : int32_t
{
    kEventModifierShift = 1,
    kEventModifierControl = 2,
    kEventModifierAlt = 4,
    kEventModifierCommand = 8,
    // The one bit that event equality ignores.
    kEventModifierIgnoredInEquality = 32,
};

class Event;
ORVEX_NATIVE_BINDING(Event_Init, void (*)(Event*, int32_t));
ORVEX_NATIVE_BINDING(Event_Cleanup, void (*)(Event*));
ORVEX_NATIVE_BINDING(Event_GetInt, int32_t (*)(Event*));
ORVEX_NATIVE_BINDING(Event_SetInt, void (*)(Event*, int32_t));
ORVEX_NATIVE_BINDING(Event_GetVector2, void (*)(Event*, Vector2*));
ORVEX_NATIVE_BINDING(Event_GetString, zembla::String* (*)(Event*));
ORVEX_NATIVE_BINDING(Event_Use, void (*)(Event*));
ORVEX_NATIVE_BINDING(Event_GetTypeForControl, int32_t (*)(Event*, int32_t));
ORVEX_NATIVE_BINDING(Event_SetNativeEvent, void (*)(void*));
ORVEX_NATIVE_BINDING(Event_PopEvent, bool (*)(Event*));

class Event : public zembla::Object
{
    ZEMBLA_CLASS(Event, zembla::Object)
public:
    // Display 0.
    void Ctor() { Init(0); }
    void Ctor(int32_t displayIndex) { Init(displayIndex); }
    void Finalize() { Cleanup(); }

    // The type as the GUI state of the event's display reports it (Ignore for
    // input it is not taking).
    EventType get_type();
    // The record's type unchanged.
    EventType get_rawType();
    Vector2 get_mousePosition();
    Vector2 get_mouseDelta();
    int32_t get_modifiers();
    uint16_t get_character();
    int32_t get_keyCode();
    // Empty when the record has none.
    zembla::Ref<zembla::String> get_commandName();
    void set_displayIndex(int32_t value);
    EventType GetTypeForControl(int32_t controlID);
    // Marks the event Used.
    void Use();
    bool get_isKey();
    bool get_isMouse();

    bool Equals(zembla::Ref<zembla::Object> other) override;
    int32_t GetHashCode() override;
    zembla::Ref<zembla::String> ToString() override;

    static zembla::Ref<Event> get_current() { return s_Current; }
    // Moves the oldest queued GUI event into the given event's record; false
    // when the queue is empty.
    static bool PopEvent(zembla::Ref<Event> outEvent);
    // Called by the native dispatcher before every pass of a display.
    static void Internal_MakeMasterEventCurrent(int32_t displayIndex);

    // Binding wrappers.
    void Init(int32_t displayIndex);
    void Cleanup();
    static void Internal_SetNativeEvent(void* record);

    // The native record, null when there is none.
    void* m_NativeEvent;

    static zembla::Ref<Event> s_Current;
    static zembla::Ref<Event> s_MasterEvent;
};
static_assert(ZEMBLA_FIELD_OFFSET(Event, m_NativeEvent) == zembla::kObjectHeaderSize,
              "the native-handle field comes first");
} // namespace OrvexEngine
