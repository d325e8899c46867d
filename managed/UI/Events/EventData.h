#pragma once

// The records that travel with UI events: the plain record of selection and
// button events, the long-lived record of one pointer, the record of a
// navigation move, and the value record of one raycast hit.

#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "managed/UI/Events/EventSystemTypes.h"

namespace OrvexEngine
{
enum MoveDirection : int32_t
{
    kMoveDirectionLeft = 0,
    kMoveDirectionUp = 1,
    kMoveDirectionRight = 2,
    kMoveDirectionDown = 3,
    kMoveDirectionNone = 4,
};
ZEMBLA_ENUM(MoveDirection);

enum PointerButton : int32_t
{
    kPointerButtonLeft = 0,
    kPointerButtonRight = 1,
    kPointerButtonMiddle = 2,
};
ZEMBLA_ENUM(PointerButton);

struct UIRaycastResult
{
    ZEMBLA_VALUE_TYPE(UIRaycastResult)

    zembla::Ref<GameObject> gameObject;
    zembla::Ref<RaycasterBase> module;
    float distance;
    float index;
    int32_t depth;
    int32_t sortingLayer;
    int32_t sortingOrder;
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPosition;

    // Both the object hit and the raycaster are alive.
    bool get_isValid() const;
    void Clear() { *this = UIRaycastResult(); }
    // Empty when not valid.
    zembla::Ref<zembla::String> ToString() const;
};

class EventData : public zembla::Object
{
    ZEMBLA_CLASS(EventData, zembla::Object)
public:
    void Ctor(zembla::Ref<EventSystem> eventSystem)
    {
        m_EventSystem = eventSystem;
        m_Used = false;
    }

    virtual void Reset() { m_Used = false; }
    virtual void Use() { m_Used = true; }
    virtual bool get_used() { return m_Used; }
    zembla::Ref<EventSystem> get_eventSystem() { return m_EventSystem; }
    // Write-only: selects the object through this record's event system,
    // which sends the deselect and select events with this record.
    void set_selectedObject(zembla::Ref<GameObject> value);

    bool m_Used;
    zembla::Ref<EventSystem> m_EventSystem;
};

class PointerEventData : public EventData
{
    ZEMBLA_CLASS(PointerEventData, EventData)
public:
    void Ctor(zembla::Ref<EventSystem> eventSystem);

    zembla::Ref<GameObject> get_pointerPress() { return m_PointerPress; }
    // A different object (engine-object equality) moves the current one to
    // lastPress; null is a different object from a live one.
    void set_pointerPress(zembla::Ref<GameObject> value);
    zembla::Ref<GameObject> get_lastPress() { return m_LastPress; }

    // Null while the pointer's current (or press) raycast has no raycaster.
    zembla::Ref<Camera> get_enterEventCamera();
    zembla::Ref<Camera> get_pressEventCamera();
    bool IsPointerMoving() { return delta.x * delta.x + delta.y * delta.y > 0.0f; }

    zembla::Ref<zembla::String> ToString() override;

    zembla::Ref<GameObject> m_PointerPress;
    zembla::Ref<zembla::List<zembla::Ref<GameObject>>> hovered;
    zembla::Ref<GameObject> pointerEnter;
    zembla::Ref<GameObject> m_LastPress;
    zembla::Ref<GameObject> rawPointerPress;
    zembla::Ref<GameObject> pointerDrag;
    UIRaycastResult pointerCurrentRaycast;
    UIRaycastResult pointerPressRaycast;
    bool eligibleForClick;
    int32_t pointerId;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    float clickTime;
    int32_t clickCount;
    Vector2 scrollDelta;
    bool useDragThreshold;
    bool dragging;
    PointerButton button;
};

class AxisEventData : public EventData
{
    ZEMBLA_CLASS(AxisEventData, EventData)
public:
    void Ctor(zembla::Ref<EventSystem> eventSystem)
    {
        EventData::Ctor(eventSystem);
        moveVector = Vector2(0.0f, 0.0f);
        moveDir = kMoveDirectionNone;
    }

    Vector2 moveVector;
    MoveDirection moveDir;
};
} // namespace OrvexEngine
