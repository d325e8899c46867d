#include "managed/OrvexEngine/Event.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/EngineApiString.h"

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;
using zembla::String;

Ref<Event> Event::s_Current;
Ref<Event> Event::s_MasterEvent;

const char* EventTypeName(int32_t type)
{
    static const char* const kNames[] = {
        "MouseDown",   "MouseUp",         "MouseMove",      "MouseDrag",   "KeyDown",     "KeyUp",
        "ScrollWheel", "Repaint",         "Layout",         "DragUpdated", "DragPerform", "Ignore",
        "Used",        "ValidateCommand", "ExecuteCommand", "DragExited",  "ContextClick"};
    return type >= 0 && type < static_cast<int32_t>(std::size(kNames)) ? kNames[type] : "Unknown";
}

namespace
{
Ref<zembla::Object> Boxed(int32_t value)
{
    return Ref<zembla::Object>::FromObjectUnchecked(zembla::BoxResult<int32_t>(value));
}

Ref<zembla::Object> Boxed(const char* text)
{
    return Ref<zembla::Object>(String::FromUtf8(text));
}

Ref<String> FormatWith(const char* format, std::initializer_list<Ref<zembla::Object>> values)
{
    Ref<zembla::Array<Ref<zembla::Object>>> array =
        zembla::Array<Ref<zembla::Object>>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (const Ref<zembla::Object>& value : values)
        array->Data()[i++] = value;
    return EngineApiString::Format(format, array);
}
} // namespace

void Event::Init(int32_t displayIndex)
{
    static constinit BindingSlot<Event_Init::Function> s_Binding{"OrvexEngine.Event::Init(System.Int32)"};
    s_Binding(this, displayIndex);
}

void Event::Cleanup()
{
    static constinit BindingSlot<Event_Cleanup::Function> s_Binding{"OrvexEngine.Event::Cleanup()"};
    s_Binding(this);
}

EventType Event::get_type()
{
    static constinit BindingSlot<Event_GetInt::Function> s_Binding{"OrvexEngine.Event::get_type()"};
    return static_cast<EventType>(s_Binding(this));
}

EventType Event::get_rawType()
{
    static constinit BindingSlot<Event_GetInt::Function> s_Binding{"OrvexEngine.Event::get_rawType()"};
    return static_cast<EventType>(s_Binding(this));
}

Vector2 Event::get_mousePosition()
{
    static constinit BindingSlot<Event_GetVector2::Function> s_Binding{
        "OrvexEngine.Event::Internal_GetMousePosition(OrvexEngine.Vector2&)"};
    Vector2 value;
    s_Binding(this, &value);
    return value;
}

Vector2 Event::get_mouseDelta()
{
    static constinit BindingSlot<Event_GetVector2::Function> s_Binding{
        "OrvexEngine.Event::Internal_GetMouseDelta(OrvexEngine.Vector2&)"};
    Vector2 value;
    s_Binding(this, &value);
    return value;
}

int32_t Event::get_modifiers()
{
    static constinit BindingSlot<Event_GetInt::Function> s_Binding{"OrvexEngine.Event::get_modifiers()"};
    return s_Binding(this);
}

uint16_t Event::get_character()
{
    static constinit BindingSlot<Event_GetInt::Function> s_Binding{"OrvexEngine.Event::get_character()"};
    return static_cast<uint16_t>(s_Binding(this));
}

int32_t Event::get_keyCode()
{
    static constinit BindingSlot<Event_GetInt::Function> s_Binding{"OrvexEngine.Event::get_keyCode()"};
    return s_Binding(this);
}

Ref<String> Event::get_commandName()
{
    static constinit BindingSlot<Event_GetString::Function> s_Binding{"OrvexEngine.Event::get_commandName()"};
    return Ref<String>(s_Binding(this));
}

void Event::set_displayIndex(int32_t value)
{
    static constinit BindingSlot<Event_SetInt::Function> s_Binding{
        "OrvexEngine.Event::set_displayIndex(System.Int32)"};
    s_Binding(this, value);
}

EventType Event::GetTypeForControl(int32_t controlID)
{
    static constinit BindingSlot<Event_GetTypeForControl::Function> s_Binding{
        "OrvexEngine.Event::GetTypeForControl(System.Int32)"};
    return static_cast<EventType>(s_Binding(this, controlID));
}

void Event::Use()
{
    static constinit BindingSlot<Event_Use::Function> s_Binding{"OrvexEngine.Event::Use()"};
    s_Binding(this);
}

bool Event::get_isKey()
{
    const EventType type = get_type();
    return type == kEventKeyDown || type == kEventKeyUp;
}

bool Event::get_isMouse()
{
    const EventType type = get_type();
    return type == kEventMouseDown || type == kEventMouseUp || type == kEventMouseMove ||
           type == kEventMouseDrag;
}

bool Event::Equals(Ref<zembla::Object> other)
{
    if (other.IsNull())
        return false;
    if (other.AsObject() == static_cast<zembla::Object*>(this))
        return true;
    if (other->GetManagedClass() != GetManagedClass())
        return false;
    Event* event = static_cast<Event*>(other.AsObject());
    if (get_type() != event->get_type())
        return false;
    if (((get_modifiers() ^ event->get_modifiers()) & ~kEventModifierIgnoredInEquality) != 0)
        return false;
    if (get_isKey())
        return get_keyCode() == event->get_keyCode();
    if (get_isMouse())
        return Vector2::op_Equality(get_mousePosition(), event->get_mousePosition());
    return false;
}

int32_t Event::GetHashCode()
{
    int32_t hash = 1;
    if (get_isKey())
        hash = get_keyCode();
    if (get_isMouse())
        hash = get_mousePosition().GetHashCode();
    return static_cast<int32_t>(static_cast<uint32_t>(hash) * 37u) | get_modifiers();
}

Ref<String> Event::ToString()
{
    const EventType type = get_type();
    const char* typeName = EventTypeName(type);
    switch (type)
    {
    case kEventKeyDown:
    case kEventKeyUp:
        if (get_character() != 0)
            return FormatWith("Event:{0}   Character:{1}   Modifiers:{2}   KeyCode:{3}",
                              {Boxed(typeName), Boxed(static_cast<int32_t>(get_character())),
                               Boxed(get_modifiers()), Boxed(get_keyCode())});
        return FormatWith("Event:{0}   Modifiers:{1}   KeyCode:{2}",
                          {Boxed(typeName), Boxed(get_modifiers()), Boxed(get_keyCode())});
    case kEventMouseDown:
    case kEventMouseUp:
    case kEventMouseMove:
    case kEventMouseDrag:
        return FormatWith(
            "Event:{0}   Position:{1}   Modifiers:{2}",
            {Boxed(typeName), Ref<zembla::Object>(get_mousePosition().ToString()), Boxed(get_modifiers())});
    case kEventValidateCommand:
    case kEventExecuteCommand:
        return FormatWith("Event:{0}   \"{1}\"", {Boxed(typeName), Ref<zembla::Object>(get_commandName())});
    default:
        return String::FromUtf8(typeName);
    }
}

bool Event::PopEvent(Ref<Event> outEvent)
{
    static constinit BindingSlot<Event_PopEvent::Function> s_Binding{
        "OrvexEngine.Event::PopEvent(OrvexEngine.Event)"};
    return s_Binding(outEvent.Get());
}

void Event::Internal_SetNativeEvent(void* record)
{
    static constinit BindingSlot<Event_SetNativeEvent::Function> s_Binding{
        "OrvexEngine.Event::Internal_SetNativeEvent(System.IntPtr)"};
    s_Binding(record);
}

void Event::Internal_MakeMasterEventCurrent(int32_t displayIndex)
{
    if (s_MasterEvent.IsNull())
        s_MasterEvent = zembla::New<Event>(displayIndex);
    s_MasterEvent->set_displayIndex(displayIndex);
    s_Current = s_MasterEvent;
    Internal_SetNativeEvent(s_MasterEvent->m_NativeEvent);
}

ZEMBLA_ENUM(EventType)
{
    c.Name("OrvexEngine", "EventType").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

ZEMBLA_ENUM(FocusType)
{
    c.Name("OrvexEngine", "FocusType").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<Event>& c)
{
    using E = Event;
    c.Name("OrvexEngine", "Event")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, Event, m_NativeEvent, zembla::kFieldAttrPrivate);
    c.StaticField("s_Current", &E::s_Current, zembla::kFieldAttrPrivate);
    c.StaticField("s_MasterEvent", &E::s_MasterEvent, zembla::kFieldAttrPrivate);
    constexpr auto kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&E::get_type>("get_type", kAccessor);
    c.Method<&E::get_rawType>("get_rawType", kAccessor);
    c.Method<&E::get_modifiers>("get_modifiers", kAccessor);
    c.Method<&E::get_keyCode>("get_keyCode", kAccessor);
    c.Method<&E::get_mousePosition>("get_mousePosition", kAccessor);
    c.Method<&E::Use>("Use", zembla::kMethodAttrPublic);
    c.Method<&E::get_current>("get_current", kAccessor | zembla::kMethodAttrStatic);
    c.Method<&E::PopEvent>("PopEvent", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
    c.Method<&E::Internal_MakeMasterEventCurrent>("Internal_MakeMasterEventCurrent",
                                                  zembla::kMethodAttrPrivate | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(Event);
} // namespace OrvexEngine
