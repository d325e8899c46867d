/*
 * Implements the records handed along with UI events: validity and text dumps of a raycast hit,
 * selection through the event system, and the press history and cameras of a pointer. A pointer
 * record holds two raycast hits by value, the current one and the one of the press, and both its
 * cameras and its text are read from them. Object references are tested with the engine's own
 * operators, so a destroyed object counts as null throughout. The second half describes the types
 * to the runtime, where the raycast record has to be complete before the pointer record that
 * contains it.
 */
#include "managed/UI/Events/EventData.h"
#include "Platform/Zembla/FieldOffset.h"

#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Camera.h"

#include <string>

namespace OrvexEngine
{
using zembla::Ref;
using zembla::String;

namespace
{
// The Text overloads turn values into text for the dumps. Pass them exact types: a string literal
// would pick the bool overload and print "True", and an integer is ambiguous between float and
// bool, so integers go through std::to_string. A null string gives empty text.
std::string Text(Ref<String> text)
{
    return text.IsNull() ? std::string() : text->ToUtf8();
}

// A destroyed object reads as null, as it compares.
std::string Text(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Implicit(object) ? Text(object->ToString()) : std::string("null");
}

std::string Text(float value)
{
    // std::to_string writes six decimals, so 1.5 prints as "1.500000". Naming Ref<String>
    // explicitly selects the string overload.
    return Text(zembla::Ref<String>(String::FromUtf8(std::to_string(value))));
}

std::string Text(bool value)
{
    return value ? "True" : "False";
}

// The label brings its own colon and space. The closing newline lets the dumps be joined without
// separators.
std::string Line(const char* label, const std::string& value)
{
    return std::string(label) + value + "\n";
}
} // namespace

// A plain null check would not do: the record's references can still point to an object or
// raycaster that has since been destroyed.
bool UIRaycastResult::get_isValid() const
{
    return OrvexEngine::Object::op_Implicit(module.Get()) &&
           OrvexEngine::Object::op_Implicit(gameObject.Get());
}

Ref<String> UIRaycastResult::ToString() const
{
    // Must come first, because the raycaster is dereferenced below without a further check.
    if (!get_isValid())
        return String::Empty();
    RaycasterBase* raycaster = module.Get();
    // Looks for a camera on the raycaster's own object, which need not be the event camera the
    // raycaster reports. With none there, the line below prints "null".
    Camera* moduleCamera = raycaster->get_gameObject()->GetComponent<Camera>();
    std::string text;
    text += Line("gameObject: ", Text(gameObject.Get()));
    text += Line("module: ", Text(raycaster));
    text += Line("module camera: ", Text(moduleCamera));
    text += Line("distance: ", Text(distance));
    text += Line("index: ", Text(index));
    text += Line("depth: ", std::to_string(depth));
    text += Line("worldNormal: ", Text(worldNormal.ToString()));
    text += Line("worldPosition: ", Text(worldPosition.ToString()));
    text += Line("screenPosition: ", Text(screenPosition.ToString()));
    text += Line("module.sortOrderPriority: ", std::to_string(raycaster->get_sortOrderPriority()));
    text += Line("module.renderOrderPriority: ", std::to_string(raycaster->get_renderOrderPriority()));
    text += Line("sortingLayer: ", std::to_string(sortingLayer));
    text += Line("sortingOrder: ", std::to_string(sortingOrder));
    return String::FromUtf8(text);
}

void EventData::set_selectedObject(Ref<GameObject> value)
{
    // A record built without an event system raises the managed exception here instead of calling
    // through a null reference.
    if (m_EventSystem.IsNull())
        zembla::RaiseNullReferenceException();
    m_EventSystem->SetSelected(value, Ref<EventData>(this));
}

// Run once when the record is created. The inherited Reset clears only the used flag, so on a
// long-lived record every other field keeps its value until someone writes it.
void PointerEventData::Ctor(Ref<EventSystem> eventSystem)
{
    // Stores the event system and clears the used flag.
    EventData::Ctor(eventSystem);
    // Each record starts with its own empty list, so code may add to it without a null check.
    hovered = zembla::New<zembla::List<Ref<GameObject>>>();
    // Both hits start without a raycaster, so the two camera getters return null until a real hit
    // is stored.
    pointerCurrentRaycast = UIRaycastResult();
    pointerPressRaycast = UIRaycastResult();
    eligibleForClick = false;
    pointerId = -1;
    position = Vector2(0.0f, 0.0f);
    delta = Vector2(0.0f, 0.0f);
    pressPosition = Vector2(0.0f, 0.0f);
    clickTime = 0.0f;
    clickCount = 0;
    scrollDelta = Vector2(0.0f, 0.0f);
    useDragThreshold = true;
    dragging = false;
    button = kPointerButtonLeft;
}

void PointerEventData::set_pointerPress(Ref<GameObject> value)
{
    // Setting the same object again must not overwrite the history. Pressing A, then B, then null
    // leaves lastPress at B, and a second null changes nothing. If the current object has been
    // destroyed, null compares equal to it, so that call returns here too and lastPress stays as
    // it was.
    if (OrvexEngine::Object::op_Equality(m_PointerPress.Get(), value.Get()))
        return;
    // Has to run before the next line, which overwrites the object being saved.
    m_LastPress = m_PointerPress;
    m_PointerPress = value;
}

namespace
{
// Checks only the raycaster, not the object hit, so the camera is still available after the hit
// object has been destroyed.
Ref<Camera> EventCameraOf(const UIRaycastResult& result)
{
    return OrvexEngine::Object::op_Implicit(result.module.Get()) ? result.module->get_eventCamera()
                                                                 : Ref<Camera>();
}
} // namespace

Ref<Camera> PointerEventData::get_enterEventCamera()
{
    return EventCameraOf(pointerCurrentRaycast);
}

// Reads the hit stored for the press, so the answer does not change when pointerCurrentRaycast
// does.
Ref<Camera> PointerEventData::get_pressEventCamera()
{
    return EventCameraOf(pointerPressRaycast);
}

Ref<String> PointerEventData::ToString()
{
    std::string text;
    text += Line("position: ", Text(position.ToString()));
    text += Line("delta: ", Text(delta.ToString()));
    text += Line("eligibleForClick: ", Text(eligibleForClick));
    text += Line("pointerEnter: ", Text(pointerEnter.Get()));
    text += Line("pointerPress: ", Text(m_PointerPress.Get()));
    text += Line("lastPress: ", Text(m_LastPress.Get()));
    text += Line("pointerDrag: ", Text(pointerDrag.Get()));
    text += Line("useDragThreshold: ", Text(useDragThreshold));
    text += "current raycast:\n";
    // An invalid hit adds no text, so its heading is followed directly by whatever comes next. A
    // valid one ends in a newline, which keeps the next heading on its own line.
    text += Text(pointerCurrentRaycast.ToString());
    text += "press raycast:\n";
    text += Text(pointerPressRaycast.ToString());
    return String::FromUtf8(text);
}

void ZemblaDescribe(zembla::ClassBuilder<MoveDirection>& c)
{
    c.Name("OrvexEngine.EventSystems", "MoveDirection")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(MoveDirection);

void ZemblaDescribe(zembla::ClassBuilder<PointerButton>& c)
{
    c.Name("OrvexEngine.EventSystems", "PointerButton")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(PointerButton);

void ZemblaDescribe(zembla::ClassBuilder<UIRaycastResult>& c)
{
    using R = UIRaycastResult;
    c.Name("OrvexEngine.EventSystems", "UIRaycastResult")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic);
    // Private in the runtime description although the C++ member is public; the other fields of
    // this record are described as public.
    ZEMBLA_FIELD(c, R, gameObject, zembla::kFieldAttrPrivate);
    // Declared by its base class: the raycaster's description reaches the
    // pointer record, whose fields hold this record, so this record's fields
    // must be complete first. The member still names the raycaster.
    c.template Field<Ref<UIBehaviour>>("module", offsetof(R, module), zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, R, distance, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, R, index, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, R, depth, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, R, sortingLayer, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, R, sortingOrder, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, R, worldPosition, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, R, worldNormal, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, R, screenPosition, zembla::kFieldAttrPublic);
    c.Method<&R::get_isValid>("get_isValid", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&R::Clear>("Clear", zembla::kMethodAttrPublic);
    // Described as virtual because it stands in for the ToString of the root object type, though
    // the C++ method itself is not virtual.
    c.Method<&R::ToString>("ToString", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(UIRaycastResult);

void ZemblaDescribe(zembla::ClassBuilder<EventData>& c)
{
    using E = EventData;
    c.Name("OrvexEngine.EventSystems", "EventData").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, E, m_Used, zembla::kFieldAttrPrivate);
    // Declared by its base class: the event system's description reaches
    // the records derived from this one, which need this class's fields
    // complete first. The members below still name the event system.
    c.template Field<Ref<UIBehaviour>>("m_EventSystem", ZEMBLA_FIELD_OFFSET(E, m_EventSystem),
                                       zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<static_cast<void (E::*)(Ref<EventSystem>)>(&E::Ctor)>(".ctor", zembla::kMethodAttrPublic);
    // These three are virtual in C++ as well, so a derived record can replace them.
    c.Method<&E::Reset>("Reset", kVirtual);
    c.Method<&E::Use>("Use", kVirtual);
    c.Method<&E::get_used>("get_used", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&E::get_eventSystem>("get_eventSystem",
                                  zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    // Only a setter is registered, which makes the property write-only for managed code too.
    c.Method<&E::set_selectedObject>("set_selectedObject",
                                     zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(EventData);

void ZemblaDescribe(zembla::ClassBuilder<PointerEventData>& c)
{
    using P = PointerEventData;
    c.Name("OrvexEngine.EventSystems", "PointerEventData")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, P, m_PointerPress, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, P, hovered, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, pointerEnter, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, m_LastPress, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, P, rawPointerPress, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, pointerDrag, zembla::kFieldAttrPublic);
    // Both hits are embedded by value, so their layout must be known by the time this description
    // is built.
    ZEMBLA_FIELD(c, P, pointerCurrentRaycast, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, pointerPressRaycast, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, eligibleForClick, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, pointerId, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, position, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, delta, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, pressPosition, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, clickTime, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, clickCount, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, scrollDelta, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, useDragThreshold, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, dragging, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, button, zembla::kFieldAttrPublic);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&P::Ctor>(".ctor", zembla::kMethodAttrPublic);
    // The pressed object is reached through accessors because its setter also maintains lastPress.
    // That one has a getter only, so it changes solely as a result of a new press object.
    c.Method<&P::get_pointerPress>("get_pointerPress", kAccessor);
    c.Method<&P::set_pointerPress>("set_pointerPress", kAccessor);
    c.Method<&P::get_lastPress>("get_lastPress", kAccessor);
    c.Method<&P::get_enterEventCamera>("get_enterEventCamera", kAccessor);
    c.Method<&P::get_pressEventCamera>("get_pressEventCamera", kAccessor);
    // Registered without the special-name flag, so it is a plain method and not a property.
    c.Method<&P::IsPointerMoving>("IsPointerMoving", zembla::kMethodAttrPublic);
    c.Method<&P::ToString>("ToString", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(PointerEventData);

void ZemblaDescribe(zembla::ClassBuilder<AxisEventData>& c)
{
    using A = AxisEventData;
    c.Name("OrvexEngine.EventSystems", "AxisEventData")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, A, moveVector, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, A, moveDir, zembla::kFieldAttrPublic);
    // The constructor sets the direction to None explicitly, because a zeroed field would read as
    // Left, whose value is 0.
    c.Method<&A::Ctor>(".ctor", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(AxisEventData);

} // namespace OrvexEngine
