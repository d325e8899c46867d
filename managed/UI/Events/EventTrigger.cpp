/*
 * Routes each incoming UI event to the configured entries whose kind matches. The handler methods
 * are generated by one macro and do nothing but call Trigger with their own kind constant; Trigger
 * then walks the entry list and invokes the callbacks. The rest describes the types to the managed
 * runtime: names, flags, handler interfaces, stored fields and callable methods. A new kind needs
 * a constant, a handler override, a macro line, an Implements call and a Method call that all
 * agree.
 */
#include "managed/UI/Events/EventTrigger.h"

#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Serialization.h"

namespace OrvexEngine
{
using zembla::Ref;

// A list that was never set, or was set to null through set_triggers, is replaced by an empty one
// that is also stored, so entries added to the result stay on the component.
Ref<EventTrigger::EntryList> EventTrigger::get_triggers()
{
    if (m_Delegates.IsNull())
        m_Delegates = zembla::New<EntryList>();
    return m_Delegates;
}

// The scan does not stop at the first match, so several entries may share one kind. With entries
// of kinds 4, 7 and 4 and id 4 (pointer click), the first and third callbacks run.
void EventTrigger::Trigger(EventTriggerKind id, Ref<EventData> eventData)
{
    // The local reference keeps the loop on this list even if a callback swaps the component's
    // list through set_triggers.
    Ref<EntryList> entries = get_triggers();
    // The count is read again on each pass, so the index stays within the list when a callback
    // removes entries, and an entry appended by a callback is reached too.
    for (int32_t i = 0; i < entries->get_Count(); ++i)
    {
        Ref<TriggerEntry> entry = entries->get_Item(i);
        if (entry.IsNull() || entry->eventID != id || entry->callback.IsNull())
            continue;
        entry->callback->Invoke(eventData);
    }
}

// The record is passed on as its EventData base, so a callback for a pointer or move event has to
// cast it to read fields such as the position.
#define ORVEX_TRIGGER(Operation, Record, Kind)                                                               \
    void EventTrigger::Operation(Ref<Record> eventData)                                                      \
    {                                                                                                        \
        Trigger(Kind, eventData);                                                                            \
    }

ORVEX_TRIGGER(OnPointerEnter, PointerEventData, kEventTriggerPointerEnter)
ORVEX_TRIGGER(OnPointerExit, PointerEventData, kEventTriggerPointerExit)
ORVEX_TRIGGER(OnPointerDown, PointerEventData, kEventTriggerPointerDown)
ORVEX_TRIGGER(OnPointerUp, PointerEventData, kEventTriggerPointerUp)
ORVEX_TRIGGER(OnPointerClick, PointerEventData, kEventTriggerPointerClick)
ORVEX_TRIGGER(OnPotentialDrag, PointerEventData, kEventTriggerPotentialDrag)
ORVEX_TRIGGER(OnBeginDrag, PointerEventData, kEventTriggerBeginDrag)
ORVEX_TRIGGER(OnDrag, PointerEventData, kEventTriggerDrag)
ORVEX_TRIGGER(OnEndDrag, PointerEventData, kEventTriggerEndDrag)
ORVEX_TRIGGER(OnDrop, PointerEventData, kEventTriggerDrop)
ORVEX_TRIGGER(OnScroll, PointerEventData, kEventTriggerScroll)
ORVEX_TRIGGER(OnUpdateSelected, EventData, kEventTriggerUpdateSelected)
ORVEX_TRIGGER(OnSelect, EventData, kEventTriggerSelect)
ORVEX_TRIGGER(OnDeselect, EventData, kEventTriggerDeselect)
ORVEX_TRIGGER(OnMove, AxisEventData, kEventTriggerMove)
ORVEX_TRIGGER(OnSubmit, EventData, kEventTriggerSubmit)
ORVEX_TRIGGER(OnCancel, EventData, kEventTriggerCancel)
#undef ORVEX_TRIGGER

void ZemblaDescribe(zembla::ClassBuilder<EventTriggerKind>& c)
{
    c.Name("OrvexEngine.EventSystems", "EventTriggerKind")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(EventTriggerKind);

void ZemblaDescribe(zembla::ClassBuilder<TriggerCallback>& c)
{
    c.Name("OrvexEngine.EventSystems", "TriggerCallback")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
}
ZEMBLA_REGISTER(TriggerCallback);

void ZemblaDescribe(zembla::ClassBuilder<TriggerEntry>& c)
{
    c.Name("OrvexEngine.EventSystems", "TriggerEntry")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, TriggerEntry, eventID, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, TriggerEntry, callback, zembla::kFieldAttrPublic);
    // With Ctor registered, an entry created from managed code starts like one created here: kind
    // PointerClick with an empty callback.
    c.Method<&TriggerEntry::Ctor>(".ctor", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(TriggerEntry);

void ZemblaDescribe(zembla::ClassBuilder<EventTrigger>& c)
{
    using T = EventTrigger;
    c.Name("OrvexEngine.EventSystems", "EventTrigger").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>("Event/Event Trigger");
    // These calls repeat the C++ base list of EventTrigger in the managed metadata, so the two
    // lists must change together.
    c.Implements<IPointerEnterHandler>();
    c.Implements<IPointerExitHandler>();
    c.Implements<IPointerDownHandler>();
    c.Implements<IPointerUpHandler>();
    c.Implements<IPointerClickHandler>();
    c.Implements<IPotentialDragHandler>();
    c.Implements<IBeginDragHandler>();
    c.Implements<IDragHandler>();
    c.Implements<IEndDragHandler>();
    c.Implements<IDropHandler>();
    c.Implements<IScrollHandler>();
    c.Implements<IUpdateSelectedHandler>();
    c.Implements<ISelectHandler>();
    c.Implements<IDeselectHandler>();
    c.Implements<IMoveHandler>();
    c.Implements<ISubmitHandler>();
    c.Implements<ICancelHandler>();
    // Private, yet marked for serialization. Entries saved under the former name delegates still
    // load into this field; renaming it again needs another such attribute to keep saved entries.
    ZEMBLA_FIELD(c, T, m_Delegates, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("delegates");
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&T::get_triggers>("get_triggers", kAccessor);
    c.Method<&T::set_triggers>("set_triggers", kAccessor);
    c.Method<&T::Trigger>("Trigger", zembla::kMethodAttrPrivate);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    // The handlers are registered as virtual, so a subclass can override a single one; an override
    // that does not call the base skips the configured entries of that kind.
    c.Method<&T::OnPointerEnter>("OnPointerEnter", kVirtual);
    c.Method<&T::OnPointerExit>("OnPointerExit", kVirtual);
    c.Method<&T::OnPointerDown>("OnPointerDown", kVirtual);
    c.Method<&T::OnPointerUp>("OnPointerUp", kVirtual);
    c.Method<&T::OnPointerClick>("OnPointerClick", kVirtual);
    c.Method<&T::OnPotentialDrag>("OnPotentialDrag", kVirtual);
    c.Method<&T::OnBeginDrag>("OnBeginDrag", kVirtual);
    c.Method<&T::OnDrag>("OnDrag", kVirtual);
    c.Method<&T::OnEndDrag>("OnEndDrag", kVirtual);
    c.Method<&T::OnDrop>("OnDrop", kVirtual);
    c.Method<&T::OnScroll>("OnScroll", kVirtual);
    c.Method<&T::OnUpdateSelected>("OnUpdateSelected", kVirtual);
    c.Method<&T::OnSelect>("OnSelect", kVirtual);
    c.Method<&T::OnDeselect>("OnDeselect", kVirtual);
    c.Method<&T::OnMove>("OnMove", kVirtual);
    c.Method<&T::OnSubmit>("OnSubmit", kVirtual);
    c.Method<&T::OnCancel>("OnCancel", kVirtual);
}
ZEMBLA_REGISTER(EventTrigger);
} // namespace OrvexEngine
