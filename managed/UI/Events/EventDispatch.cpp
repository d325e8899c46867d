#include "managed/UI/Events/EventDispatch.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/UI/UIObjectPool.h"

#include <string>
#include <unordered_map>

namespace OrvexEngine
{
using zembla::Ref;

namespace
{
template <class Handler> void* Cast(zembla::Object* handler)
{
    return dynamic_cast<Handler*>(handler);
}

// Record is the record type the operation takes; Checked when the kind needs
// exactly that type (the pointer and move kinds).
template <class Handler, class Record, void (Handler::*Operation)(Ref<Record>), bool Checked>
void Invoke(void* handler, Ref<EventData> eventData)
{
    Handler* typed = static_cast<Handler*>(handler);
    if constexpr (Checked)
        (typed->*Operation)(EventDispatch::CheckEventData<Record>(eventData));
    else
        (typed->*Operation)(eventData);
}

template <class Handler, class Record, void (Handler::*Operation)(Ref<Record>), bool Checked>
constexpr EventFunction MakeKind(int32_t kind, const char* name)
{
    return EventFunction{kind, name, &Cast<Handler>, &Invoke<Handler, Record, Operation, Checked>};
}

// Where a class's handler interfaces lie in its objects. A most-derived
// class has one layout, so each interface sits at one offset from the
// object's start: found once per class, the searches of the C++ type
// information stay off the dispatch path.
constexpr int32_t kNotOfKind = INT32_MIN;
struct HandlerLayout
{
    bool behaviour;
    int32_t offsets[EventDispatch::kKindCount];
};

const HandlerLayout& LayoutOf(zembla::Object* object)
{
    static std::unordered_map<const zembla::Class*, HandlerLayout> s_Layouts;
    // The layouts met last, by a hash of their class: an object's components
    // are of a few classes, met again and again.
    struct Recent
    {
        const zembla::Class* klass;
        const HandlerLayout* layout;
    };
    static Recent s_Recent[64];
    const zembla::Class* klass = object->GetManagedClass();
    Recent& recent = s_Recent[(reinterpret_cast<uintptr_t>(klass) >> 4) & 63];
    if (recent.klass == klass)
        return *recent.layout;
    auto found = s_Layouts.find(klass);
    if (found == s_Layouts.end())
    {
        HandlerLayout layout;
        layout.behaviour = dynamic_cast<Behaviour*>(object) != nullptr;
        for (int32_t kind = 0; kind < EventDispatch::kKindCount; ++kind)
        {
            void* typed = EventDispatch::KindAt(kind)->cast(object);
            layout.offsets[kind] =
                typed == nullptr
                    ? kNotOfKind
                    : static_cast<int32_t>(static_cast<char*>(typed) - reinterpret_cast<char*>(object));
        }
        found = s_Layouts.emplace(klass, layout).first;
    }
    recent = Recent{klass, &found->second};
    return found->second;
}

void* HandlerOf(zembla::Object* object, const EventFunction& function)
{
    const int32_t offset = LayoutOf(object).offsets[function.kind];
    return offset == kNotOfKind ? nullptr : reinterpret_cast<char*>(object) + offset;
}

// The handlers of one kind on one game object, kept between sends: an object
// is sent the same kinds again and again (every pointer move, every frame of
// a drag). A kept answer stands while no game object's component entries
// changed since it was found (GameObject::GetComponentEntriesEpoch), so it is
// the list a fresh search would collect; the enabled states are not part of
// it and are read at every send. Each slot holds its game object, so that
// the object cannot be collected while its answer is kept, and an object that
// meets another's slot only costs a fresh search. An object with more
// handlers of the kind than a slot holds is searched every time.
class KeptHandlers
{
public:
    static constexpr int32_t kMostHandlers = 4;
    struct Answer
    {
        int32_t count;
        Component* handlers[kMostHandlers];
        int32_t offsets[kMostHandlers];
        bool behaviours[kMostHandlers];
    };

    // The handlers of the kind, into `answer`; false when there are more
    // than a slot holds.
    static bool Find(GameObject* target, const EventFunction& function, Answer& answer)
    {
        const uint64_t epoch = GameObject::GetComponentEntriesEpoch();
        const uint64_t address = (reinterpret_cast<uintptr_t>(target) >> 4) * EventDispatch::kKindCount +
                                 static_cast<uint64_t>(function.kind);
        const auto slot = static_cast<int32_t>((address * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
        if (s_Owners.IsNull())
        {
            s_Owners = ManagedArray<GameObject>::New(kSlots);
            s_Handlers = ManagedArray<Component>::New(kSlots * kMostHandlers);
        }
        Entry& entry = s_Entries[slot];
        Ref<GameObject>& owner = s_Owners->Data()[slot];
        Ref<Component>* handlers = s_Handlers->Data() + static_cast<ptrdiff_t>(slot) * kMostHandlers;
        if (owner.Get() != target || entry.epoch != epoch || entry.kind != function.kind)
        {
            // Forgotten first: a search that raises leaves no answer behind.
            owner = Ref<GameObject>();
            entry.count = Search(target, function, handlers, entry);
            entry.kind = function.kind;
            entry.epoch = epoch;
            owner = Ref<GameObject>(target);
        }
        if (entry.count > kMostHandlers)
            return false;
        answer.count = entry.count;
        for (int32_t i = 0; i < entry.count; ++i)
        {
            answer.handlers[i] = handlers[i].Get();
            answer.offsets[i] = entry.offsets[i];
            answer.behaviours[i] = entry.behaviours[i];
        }
        return true;
    }

private:
    struct Entry
    {
        uint64_t epoch;
        int32_t kind;
        int32_t count;
        int32_t offsets[kMostHandlers];
        bool behaviours[kMostHandlers];
    };

    // The components of the kind in the engine's order, as many as a slot
    // holds; answers how many there are (one past the slot when more).
    static int32_t Search(GameObject* target, const EventFunction& function, Ref<Component>* handlers,
                          Entry& entry)
    {
        for (int32_t i = 0; i < kMostHandlers; ++i)
            handlers[i] = Ref<Component>();
        PooledListScope<Ref<Component>> components;
        target->GetComponents<Component>(components.Get());
        int32_t count = 0;
        for (int32_t i = 0; i < components->get_Count() && count <= kMostHandlers; ++i)
        {
            Ref<Component> component = components->get_Item(i);
            if (component.IsNull())
                continue;
            const HandlerLayout& layout = LayoutOf(component.AsObject());
            if (layout.offsets[function.kind] == kNotOfKind)
                continue;
            if (count < kMostHandlers)
            {
                handlers[count] = component;
                entry.offsets[count] = layout.offsets[function.kind];
                entry.behaviours[count] = layout.behaviour;
            }
            ++count;
        }
        return count;
    }

    static constexpr int kSlotBits = 10;
    static constexpr int32_t kSlots = 1 << kSlotBits;
    static inline Ref<ManagedArray<GameObject>> s_Owners;
    static inline Ref<ManagedArray<Component>> s_Handlers;
    static inline Entry s_Entries[kSlots] = {};
};

// The behaviour takes events now: a destroyed one still does, as in the
// search (its managed side stays callable).
bool TakesEventsNow(Component* component, bool behaviour)
{
    if (behaviour && OrvexEngine::Object::op_Inequality(component, nullptr))
        return static_cast<Behaviour*>(component)->get_isActiveAndEnabled();
    return true;
}

// The entry is not of the kind it was collected for: reported with the
// conversion failure as the inner cause.
void LogConversionFailure(const EventFunction& function, zembla::Object* handler)
{
    const std::string message = std::string("Type ") + zembla::ClassFullName(handler->GetManagedClass()) +
                                " received a " + function.interfaceName + " event it cannot take";
    Ref<zembla::Exception> inner = zembla::New<zembla::InvalidCastException>();
    Ref<zembla::Exception> outer =
        zembla::New<zembla::Exception>(zembla::String::FromUtf8(message.c_str()), inner);
    Debug::LogException(outer);
}
} // namespace

#define ORVEX_KIND(Field, Number, Interface, Record, Operation, Checked)                                     \
    const EventFunction EventDispatch::Field = MakeKind<Interface, Record, &Interface::Operation, Checked>(  \
        Number, "OrvexEngine.EventSystems." #Interface)

ORVEX_KIND(pointerEnterHandler, 0, IPointerEnterHandler, PointerEventData, OnPointerEnter, true);
ORVEX_KIND(pointerExitHandler, 1, IPointerExitHandler, PointerEventData, OnPointerExit, true);
ORVEX_KIND(pointerDownHandler, 2, IPointerDownHandler, PointerEventData, OnPointerDown, true);
ORVEX_KIND(pointerUpHandler, 3, IPointerUpHandler, PointerEventData, OnPointerUp, true);
ORVEX_KIND(pointerClickHandler, 4, IPointerClickHandler, PointerEventData, OnPointerClick, true);
ORVEX_KIND(initializePotentialDrag, 5, IPotentialDragHandler, PointerEventData, OnPotentialDrag, true);
ORVEX_KIND(beginDragHandler, 6, IBeginDragHandler, PointerEventData, OnBeginDrag, true);
ORVEX_KIND(dragHandler, 7, IDragHandler, PointerEventData, OnDrag, true);
ORVEX_KIND(endDragHandler, 8, IEndDragHandler, PointerEventData, OnEndDrag, true);
ORVEX_KIND(dropHandler, 9, IDropHandler, PointerEventData, OnDrop, true);
ORVEX_KIND(scrollHandler, 10, IScrollHandler, PointerEventData, OnScroll, true);
ORVEX_KIND(updateSelectedHandler, 11, IUpdateSelectedHandler, EventData, OnUpdateSelected, false);
ORVEX_KIND(selectHandler, 12, ISelectHandler, EventData, OnSelect, false);
ORVEX_KIND(deselectHandler, 13, IDeselectHandler, EventData, OnDeselect, false);
ORVEX_KIND(moveHandler, 14, IMoveHandler, AxisEventData, OnMove, true);
ORVEX_KIND(submitHandler, 15, ISubmitHandler, EventData, OnSubmit, false);
ORVEX_KIND(cancelHandler, 16, ICancelHandler, EventData, OnCancel, false);
#undef ORVEX_KIND

const EventFunction* EventDispatch::KindAt(int32_t kind)
{
    static const EventFunction* const kKinds[kKindCount] = {
        &pointerEnterHandler, &pointerExitHandler,  &pointerDownHandler,
        &pointerUpHandler,    &pointerClickHandler, &initializePotentialDrag,
        &beginDragHandler,    &dragHandler,         &endDragHandler,
        &dropHandler,         &scrollHandler,       &updateSelectedHandler,
        &selectHandler,       &deselectHandler,     &moveHandler,
        &submitHandler,       &cancelHandler};
    return kind >= 0 && kind < kKindCount ? kKinds[kind] : nullptr;
}

void EventDispatch::RaiseWrongRecord(EventData* eventData, zembla::Class* required)
{
    const std::string actual =
        eventData == nullptr ? std::string("null") : zembla::ClassFullName(eventData->GetManagedClass());
    const std::string message =
        "Invalid type: " + actual + " passed to event expecting " + zembla::ClassFullName(required);
    zembla::RaiseArgumentException(message.c_str());
}

bool EventDispatch::AcceptsEvents(Ref<Component> component, const EventFunction& function)
{
    if (component.IsNull() || HandlerOf(component.AsObject(), function) == nullptr)
        return false;
    return TakesEventsNow(component.Get(), LayoutOf(component.AsObject()).behaviour);
}

void EventDispatch::CollectHandlers(Ref<GameObject> gameObject, const EventFunction& function,
                                    Ref<HandlerList> results)
{
    if (results.IsNull())
        zembla::RaiseArgumentNullException("results");
    if (OrvexEngine::Object::op_Equality(gameObject.Get(), nullptr) || !gameObject->get_activeInHierarchy())
        return;
    PooledListScope<Ref<Component>> components;
    gameObject->GetComponents<Component>(components.Get());
    const int32_t count = components->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<Component> component = components->get_Item(i);
        if (AcceptsEvents(component, function))
            results->Add(Ref<IEventHandler>::FromObjectUnchecked(component.AsObject()));
    }
}

bool EventDispatch::Send(Ref<GameObject> target, Ref<EventData> eventData, const EventFunction& function)
{
    if (OrvexEngine::Object::op_Equality(target.Get(), nullptr) || !target->get_activeInHierarchy())
        return false;
    // The handlers are collected first, then called: copied out of the kept
    // answer (on the stack, which the collector scans), as a handler may
    // send again.
    KeptHandlers::Answer kept;
    if (KeptHandlers::Find(target.Get(), function, kept))
    {
        int32_t count = 0;
        for (int32_t i = 0; i < kept.count; ++i)
            if (TakesEventsNow(kept.handlers[i], kept.behaviours[i]))
            {
                kept.handlers[count] = kept.handlers[i];
                kept.offsets[count] = kept.offsets[i];
                ++count;
            }
        for (int32_t i = 0; i < count; ++i)
        {
            try
            {
                function.invoke(reinterpret_cast<char*>(static_cast<zembla::Object*>(kept.handlers[i])) +
                                    kept.offsets[i],
                                eventData);
            }
            catch (const zembla::ManagedThrow& thrown)
            {
                Debug::LogException(Ref<zembla::Exception>(thrown.GetException()));
            }
        }
        return count > 0;
    }
    // More handlers than an answer keeps: as CollectHandlers, kept at the
    // front of the pooled component list itself. The list goes back to the
    // pool also when a raise leaves (a log output of a script's may raise
    // while a handler's exception is logged).
    PooledListScope<Ref<Component>> components;
    target->GetComponents<Component>(components.Get());
    Ref<Component>* items = components->get_Count() > 0 ? components->_items->Data() : nullptr;
    int32_t count = 0;
    for (int32_t i = 0; i < components->get_Count(); ++i)
        if (AcceptsEvents(items[i], function))
            items[count++] = items[i];
    for (int32_t i = 0; i < count; ++i)
    {
        zembla::Object* handler = items[i].AsObject();
        if (handler == nullptr)
            continue; // AcceptsEvents let no empty entry through
        try
        {
            void* typed = HandlerOf(handler, function);
            if (typed == nullptr)
                LogConversionFailure(function, handler);
            else
                function.invoke(typed, eventData);
        }
        catch (const zembla::ManagedThrow& thrown)
        {
            Debug::LogException(Ref<zembla::Exception>(thrown.GetException()));
        }
    }
    return count > 0;
}

void EventDispatch::CollectChain(Ref<GameObject> root, Ref<TransformList> chain)
{
    chain->Clear();
    if (OrvexEngine::Object::op_Equality(root.Get(), nullptr))
        return;
    for (Transform* t = root->get_transform(); OrvexEngine::Object::op_Inequality(t, nullptr);
         t = t->get_parent())
        chain->Add(t);
}

Ref<GameObject> EventDispatch::SendUpwards(Ref<GameObject> root, Ref<EventData> eventData,
                                           const EventFunction& function)
{
    // Each walk has its own chain, so a handler may send upward again.
    PooledListScope<Ref<Transform>> chain;
    CollectChain(root, Ref<TransformList>(chain.Get()));
    Ref<GameObject> handled;
    const int32_t count = chain->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<GameObject> candidate = chain->get_Item(i)->get_gameObject();
        if (Send(candidate, eventData, function))
        {
            handled = candidate;
            break;
        }
    }
    return handled;
}

bool EventDispatch::HasHandler(Ref<GameObject> gameObject, const EventFunction& function)
{
    PooledListScope<Ref<IEventHandler>> handlers;
    CollectHandlers(gameObject, function, Ref<HandlerList>(handlers.Get()));
    return handlers->get_Count() != 0;
}

Ref<GameObject> EventDispatch::FindHandlerObject(Ref<GameObject> root, const EventFunction& function)
{
    if (OrvexEngine::Object::op_Equality(root.Get(), nullptr))
        return nullptr;
    for (Transform* t = root->get_transform(); OrvexEngine::Object::op_Inequality(t, nullptr);
         t = t->get_parent())
    {
        Ref<GameObject> candidate = t->get_gameObject();
        if (HasHandler(candidate, function))
            return candidate;
    }
    return nullptr;
}

void ZemblaDescribe(zembla::ClassBuilder<EventDispatch>& c)
{
    c.Name("OrvexEngine.EventSystems", "EventDispatch")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract | zembla::kTypeAttrSealed);
}
ZEMBLA_REGISTER(EventDispatch);
} // namespace OrvexEngine
