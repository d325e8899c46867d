#pragma once

// A component that forwards each UI event it receives to the callbacks
// configured for that kind of event, so that scene content reacts to events
// without code. It is a handler of every kind: an upward send stops at its
// object even when it has no entries.

#include "managed/OrvexEngine/Events/ScriptEvent.h"
#include "managed/UI/Events/EventHandlers.h"

namespace OrvexEngine
{
// The stored values of the kinds; they follow the handler kinds' numbers and
// must not change once scenes store them.
enum EventTriggerKind : int32_t
{
    kEventTriggerPointerEnter = 0,
    kEventTriggerPointerExit = 1,
    kEventTriggerPointerDown = 2,
    kEventTriggerPointerUp = 3,
    kEventTriggerPointerClick = 4,
    kEventTriggerPotentialDrag = 5,
    kEventTriggerBeginDrag = 6,
    kEventTriggerDrag = 7,
    kEventTriggerEndDrag = 8,
    kEventTriggerDrop = 9,
    kEventTriggerScroll = 10,
    kEventTriggerUpdateSelected = 11,
    kEventTriggerSelect = 12,
    kEventTriggerDeselect = 13,
    kEventTriggerMove = 14,
    kEventTriggerSubmit = 15,
    kEventTriggerCancel = 16,
};
ZEMBLA_ENUM(EventTriggerKind);

// The callbacks of one entry, invoked with the event record.
class TriggerCallback final : public ScriptEvent<zembla::Ref<EventData>>
{
    ZEMBLA_CLASS(TriggerCallback, ScriptEvent<zembla::Ref<EventData>>)
};

class TriggerEntry final : public zembla::Object
{
    ZEMBLA_CLASS(TriggerEntry, zembla::Object)
public:
    void Ctor()
    {
        eventID = kEventTriggerPointerClick;
        callback = zembla::New<TriggerCallback>();
    }

    EventTriggerKind eventID;
    zembla::Ref<TriggerCallback> callback;
};

class EventTrigger : public MonoBehaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IPotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler
{
    ZEMBLA_CLASS(EventTrigger, MonoBehaviour)
public:
    using EntryList = zembla::List<zembla::Ref<TriggerEntry>>;

    // Made empty on first read.
    zembla::Ref<EntryList> get_triggers();
    void set_triggers(zembla::Ref<EntryList> value) { m_Delegates = value; }
    [[deprecated("Use triggers instead.")]] zembla::Ref<EntryList> get_delegates() { return get_triggers(); }
    [[deprecated("Use triggers instead.")]] void set_delegates(zembla::Ref<EntryList> value)
    {
        set_triggers(value);
    }

    // Every entry of the kind with a callback, in list order.
    void Trigger(EventTriggerKind id, zembla::Ref<EventData> eventData);

    void OnPointerEnter(zembla::Ref<PointerEventData> eventData) override;
    void OnPointerExit(zembla::Ref<PointerEventData> eventData) override;
    void OnPointerDown(zembla::Ref<PointerEventData> eventData) override;
    void OnPointerUp(zembla::Ref<PointerEventData> eventData) override;
    void OnPointerClick(zembla::Ref<PointerEventData> eventData) override;
    void OnPotentialDrag(zembla::Ref<PointerEventData> eventData) override;
    void OnBeginDrag(zembla::Ref<PointerEventData> eventData) override;
    void OnDrag(zembla::Ref<PointerEventData> eventData) override;
    void OnEndDrag(zembla::Ref<PointerEventData> eventData) override;
    void OnDrop(zembla::Ref<PointerEventData> eventData) override;
    void OnScroll(zembla::Ref<PointerEventData> eventData) override;
    void OnUpdateSelected(zembla::Ref<EventData> eventData) override;
    void OnSelect(zembla::Ref<EventData> eventData) override;
    void OnDeselect(zembla::Ref<EventData> eventData) override;
    void OnMove(zembla::Ref<AxisEventData> eventData) override;
    void OnSubmit(zembla::Ref<EventData> eventData) override;
    void OnCancel(zembla::Ref<EventData> eventData) override;

    zembla::Ref<EntryList> m_Delegates;
};
} // namespace OrvexEngine
