#pragma once

// Delivery of one UI event of one handler kind to game objects. A kind's
// invoker checks the record where the kind needs a particular one and calls
// the kind's operation; Send calls every handler of the kind on an object,
// logging a failing handler's exception and going on with the next;
// SendUpwards stops at the first object, from the root up, that has a
// handler. Handler, component and chain lists come from pools, so nested
// sends (also upward ones from inside a handler) are safe and a warm
// dispatch allocates nothing.
//
// Main thread only.

#include "managed/UI/Events/EventHandlers.h"

namespace OrvexEngine
{
// One handler kind: its number, its interface and its invoker.
struct EventFunction
{
    int32_t kind;
    const char* interfaceName;
    // The handler as the kind's interface, or null when it is not of the kind.
    void* (*cast)(zembla::Object* handler);
    // Calls the operation on the handler's interface (a result of cast). A
    // record of the wrong type raises the argument error.
    void (*invoke)(void* handler, zembla::Ref<EventData> eventData);
};

class EventDispatch final : public zembla::Object
{
    ZEMBLA_CLASS(EventDispatch, zembla::Object)
public:
    using HandlerList = zembla::List<zembla::Ref<IEventHandler>>;
    using TransformList = zembla::List<zembla::Ref<Transform>>;

    // The seventeen kinds, in kind order.
    static const EventFunction pointerEnterHandler;
    static const EventFunction pointerExitHandler;
    static const EventFunction pointerDownHandler;
    static const EventFunction pointerUpHandler;
    static const EventFunction pointerClickHandler;
    static const EventFunction initializePotentialDrag;
    static const EventFunction beginDragHandler;
    static const EventFunction dragHandler;
    static const EventFunction endDragHandler;
    static const EventFunction dropHandler;
    static const EventFunction scrollHandler;
    static const EventFunction updateSelectedHandler;
    static const EventFunction selectHandler;
    static const EventFunction deselectHandler;
    static const EventFunction moveHandler;
    static const EventFunction submitHandler;
    static const EventFunction cancelHandler;
    static constexpr int32_t kKindCount = 17;
    // Kind 0 to 16; null outside.
    static const EventFunction* KindAt(int32_t kind);

    // True when the target had a handler of the kind (whatever the handlers did).
    static bool Send(zembla::Ref<GameObject> target, zembla::Ref<EventData> eventData,
                     const EventFunction& function);
    // The object that handled the event, or null.
    static zembla::Ref<GameObject> SendUpwards(zembla::Ref<GameObject> root, zembla::Ref<EventData> eventData,
                                               const EventFunction& function);
    static zembla::Ref<GameObject> FindHandlerObject(zembla::Ref<GameObject> root,
                                                     const EventFunction& function);
    static bool HasHandler(zembla::Ref<GameObject> gameObject, const EventFunction& function);
    // Appends the object's live handlers of the kind in component order;
    // nothing for a null or inactive object. A null list raises.
    static void CollectHandlers(zembla::Ref<GameObject> gameObject, const EventFunction& function,
                                zembla::Ref<HandlerList> results);
    static bool AcceptsEvents(zembla::Ref<Component> component, const EventFunction& function);
    // The root's transform, then its parent and so on (cleared first).
    static void CollectChain(zembla::Ref<GameObject> root, zembla::Ref<TransformList> chain);

    // The record as T, or the argument error naming both types.
    template <class T> static zembla::Ref<T> CheckEventData(zembla::Ref<EventData> eventData)
    {
        if (eventData.IsNull() ||
            !zembla::ClassIsSubclassOf(eventData->GetManagedClass(), zembla::ClassOf<T>(), false))
            RaiseWrongRecord(eventData.Get(), zembla::ClassOf<T>());
        return zembla::Ref<T>::FromObjectUnchecked(eventData.AsObject());
    }

private:
    [[noreturn]] static void RaiseWrongRecord(EventData* eventData, zembla::Class* required);
};
} // namespace OrvexEngine
