#pragma once

// zorpUIBaseItemControl: the base of the sprite UI's controls. A control
// follows one UI item, subscribes to its events and answers them by showing
// and hiding state objects, moving things and sending named messages to the
// item's message target. zorpUIDragItem makes its object follow the touch
// while its item is pressed; zorpUIHoverItem shows an out or an over object as
// the pointer hovers. Main thread only.

#include "Platform/Zembla/corlib/Delegate.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "scripts/SpriteUI/UIItem.h"

namespace sprite_ui
{
// A delegate of type D over the named instance method of T, bound to the
// object. Two made over the same object and method are equal, so a handler
// made again removes the one added before.
template <class D, class T>
zembla::Ref<D> MethodHandler(T* self, const char* method, int32_t parameterCount = 0)
{
    return zembla::NewDelegate<D>(
        zembla::Ref<zembla::Object>::FromObjectUnchecked(zembla::Ref<T>(self).AsObject()),
        zembla::FindMethod(zembla::ClassOf<T>(), method, parameterCount, 1));
}

// Adds to or removes from an event field of delegates of type D.
template <class D> void AddHandler(zembla::Ref<D>& field, const zembla::Ref<D>& handler)
{
    field = zembla::Ref<D>::FromObject(zembla::Delegate::Combine(field, handler).AsObject());
}
template <class D> void RemoveHandler(zembla::Ref<D>& field, const zembla::Ref<D>& handler)
{
    field = zembla::Ref<D>::FromObject(zembla::Delegate::Remove(field, handler).AsObject());
}

// Raises an event whose handlers take the sender (a copy first: a handler
// may change the field).
template <class D, class T> void RaiseWithSender(const zembla::Ref<D>& field, T* sender)
{
    if (zembla::Ref<D> handlers = field; handlers != nullptr)
    {
        zembla::Ref<T> argument(sender);
        void* arguments[] = {zembla::DelegateArgument(argument)};
        handlers->InvokeWithArguments(arguments);
    }
}
inline void RaisePlain(const zembla::Ref<zembla::Action>& field)
{
    if (zembla::Ref<zembla::Action> handlers = field; handlers != nullptr)
        handlers->Invoke();
}

// Sends the named message to the target with the argument, requiring a
// receiver; nothing without a target or a name.
void SendNamedMessage(OrvexEngine::GameObject* target, const zembla::Ref<zembla::String>& methodName,
                      zembla::Object* argument);

class zorpUIBaseItemControl : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpUIBaseItemControl, OrvexEngine::MonoBehaviour)
public:
    // The item's message target; null without an item. Setting it without an
    // item does nothing.
    zembla::Ref<OrvexEngine::GameObject> get_MessageTarget();
    void set_MessageTarget(zembla::Ref<OrvexEngine::GameObject> value);

    // The object must exist.
    static void SetObjectActive(OrvexEngine::GameObject* object, bool active);
    // Nothing when the object is missing or destroyed.
    static void SetObjectActiveIfPresent(OrvexEngine::GameObject* object, bool active);
    // The message to the message target with the argument; nothing without a
    // target or with an empty name.
    void SendControlMessage(const zembla::Ref<zembla::String>& methodName, zembla::Object* argument);

    // The item when it is present (a destroyed item counts as absent).
    zorpUIItem* LiveItem();

    zembla::Ref<zorpUIItem> m_item;
};

class zorpUIDragItem : public zorpUIBaseItemControl
{
    ZEMBLA_CLASS(zorpUIDragItem, zorpUIBaseItemControl)
public:
    using Vector3 = OrvexEngine::Vector3;

    // The point under the item's touch at the object's depth, plus the offset.
    Vector3 DragPosition();
    void FollowTouch();
    void BeginDrag();
    void EndDrag();

    // ---- engine entry points ----
    void OnEnable();
    void OnDisable();

    // ---- serialized ----
    // Kept for the authoring tools; nothing reads it.
    zembla::Ref<OrvexEngine::Object> m_unusedReference;

    // ---- run-time state ----
    Vector3 dragOffset;
    bool isDragging;
};

class zorpUIHoverItem;

// Takes the hover item whose state changed.
class zorpUIHoverItemHandler final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(zorpUIHoverItemHandler, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<zorpUIHoverItem> item);
};

class zorpUIHoverItem : public zorpUIBaseItemControl
{
    ZEMBLA_CLASS(zorpUIHoverItem, zorpUIBaseItemControl)
public:
    void Ctor();

    bool get_IsOver() const { return isOver; }
    // A change applies the state, raises HoverChanged and then sends the
    // message; the same value does nothing.
    void set_IsOver(bool value);
    void ApplyState();
    void OnHoverEntered() { set_IsOver(true); }
    void OnHoverExited() { set_IsOver(false); }

    void add_HoverChanged(zembla::Ref<zorpUIHoverItemHandler> handler) { AddHandler(hoverChanged, handler); }
    void remove_HoverChanged(zembla::Ref<zorpUIHoverItemHandler> handler)
    {
        RemoveHandler(hoverChanged, handler);
    }

    // ---- engine entry points ----
    void Awake() { ApplyState(); }
    void OnEnable();
    void OnDisable();

    // ---- serialized ----
    zembla::Ref<OrvexEngine::GameObject> m_outStateObject;
    zembla::Ref<OrvexEngine::GameObject> m_overStateObject;
    bool isOver;
    zembla::Ref<zembla::String> m_hoverChangedMessage;

    zembla::Ref<zorpUIHoverItemHandler> hoverChanged;
};
} // namespace sprite_ui
