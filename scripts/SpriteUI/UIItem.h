#pragma once

// zorpUIItem: makes its object touchable for the sprite UI. The UI manager
// finds it by hit-testing the object's collider and drives it with press,
// touch update, release, cancel, moved-onto and hover calls; the item turns
// them into events without argument (for the controls), events that pass the
// item, and named messages sent to a target object. Items attached to the
// nearest item above them pass presses, touches, releases and hovers up the
// chain. Main thread only.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/Delegate.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/SpriteUI/UITouchRecord.h"

namespace sprite_ui
{
class zorpUIItem;

// Takes the item the notification is about.
class zorpUIItemHandler final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(zorpUIItemHandler, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<zorpUIItem> item);
};

class zorpUIItem : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpUIItem, OrvexEngine::MonoBehaviour)
public:
    void Ctor();

    // ---- driven by the UI manager ----
    // False (and nothing changes) when the item is already pressed.
    bool Press(zorpUITouchRecord touch, zembla::Ref<zorpUIItem> child);
    bool Press(zorpUITouchRecord touch) { return Press(touch, nullptr); }
    void UpdateTouch(zorpUITouchRecord touch);
    void Release();
    void TouchMovedOnto(zembla::Ref<zorpUIItem> other);
    bool HoverEnter(zembla::Ref<zorpUIItem> previous);
    void HoverExit(zembla::Ref<zorpUIItem> current);
    bool IsAncestorOf(zembla::Ref<zorpUIItem> item);

    // ---- for scripts and controls ----
    void SimulateClick();
    void CancelPress();
    bool get_IsPressed() const { return isPressed; }
    zorpUITouchRecord get_CurrentTouch() const { return currentTouch; }
    zembla::Ref<zorpUIItem> get_ParentItem() const { return parentItem; }
    bool get_AttachToParentItem() const { return m_attachToParentItem; }
    void set_AttachToParentItem(bool value) { m_attachToParentItem = value; }
    void RefreshParent() { parentItem = FindParentItem(); }
    void SetParentItem(zembla::Ref<zorpUIItem> item) { parentItem = item; }
    void ClearParentItem() { parentItem = nullptr; }
    // The first item on the transform's ancestors, from the parent up.
    zembla::Ref<zorpUIItem> FindParentItem();

    // ---- events ----
#define ZORP_UI_ITEM_EVENT(Name, Type, field)                                                                \
    void add_##Name(zembla::Ref<Type> handler)                                                               \
    {                                                                                                        \
        field = Combined(field, handler);                                                                    \
    }                                                                                                        \
    void remove_##Name(zembla::Ref<Type> handler)                                                            \
    {                                                                                                        \
        field = Removed(field, handler);                                                                     \
    }
    ZORP_UI_ITEM_EVENT(PressBegan, zembla::Action, pressBegan)
    ZORP_UI_ITEM_EVENT(PressEnded, zembla::Action, pressEnded)
    ZORP_UI_ITEM_EVENT(Clicked, zembla::Action, clicked)
    ZORP_UI_ITEM_EVENT(TouchReleased, zembla::Action, touchReleased)
    ZORP_UI_ITEM_EVENT(HoverEntered, zembla::Action, hoverEntered)
    ZORP_UI_ITEM_EVENT(HoverExited, zembla::Action, hoverExited)
    ZORP_UI_ITEM_EVENT(PressBeganWithItem, zorpUIItemHandler, pressBeganWithItem)
    ZORP_UI_ITEM_EVENT(PressEndedWithItem, zorpUIItemHandler, pressEndedWithItem)
    ZORP_UI_ITEM_EVENT(ClickedWithItem, zorpUIItemHandler, clickedWithItem)
    ZORP_UI_ITEM_EVENT(TouchReleasedWithItem, zorpUIItemHandler, touchReleasedWithItem)
    ZORP_UI_ITEM_EVENT(HoverEnteredWithItem, zorpUIItemHandler, hoverEnteredWithItem)
    ZORP_UI_ITEM_EVENT(HoverExitedWithItem, zorpUIItemHandler, hoverExitedWithItem)
#undef ZORP_UI_ITEM_EVENT

    // ---- engine entry points ----
    void Awake();
    void Start();

    // ---- serialized ----
    zembla::Ref<OrvexEngine::GameObject> m_messageTarget;
    zembla::Ref<zembla::String> m_pressBeganMessage;
    zembla::Ref<zembla::String> m_pressEndedMessage;
    zembla::Ref<zembla::String> m_clickedMessage;
    zembla::Ref<zembla::String> m_touchReleasedMessage;
    bool m_attachToParentItem;
    bool m_acceptChildPresses;
    bool m_hoverEnabled;
    // Kept for the authoring tools; nothing at run time reads them.
    zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::GameObject>>> m_authoringListA;
    zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::GameObject>>> m_authoringListB;

    // ---- run-time state ----
    bool isPressed;
    bool isHovered;
    zorpUITouchRecord currentTouch;
    zembla::Ref<zorpUIItem> parentItem;

    zembla::Ref<zembla::Action> pressBegan;
    zembla::Ref<zembla::Action> pressEnded;
    zembla::Ref<zembla::Action> clicked;
    zembla::Ref<zembla::Action> touchReleased;
    zembla::Ref<zembla::Action> hoverEntered;
    zembla::Ref<zembla::Action> hoverExited;
    zembla::Ref<zorpUIItemHandler> pressBeganWithItem;
    zembla::Ref<zorpUIItemHandler> pressEndedWithItem;
    zembla::Ref<zorpUIItemHandler> clickedWithItem;
    zembla::Ref<zorpUIItemHandler> touchReleasedWithItem;
    zembla::Ref<zorpUIItemHandler> hoverEnteredWithItem;
    zembla::Ref<zorpUIItemHandler> hoverExitedWithItem;

private:
    // Sends the named message to the target, the item as its argument; nothing
    // without a target or a name.
    void SendItemMessage(const zembla::Ref<zembla::String>& methodName);
    void Notify(const zembla::Ref<zembla::Action>& plain, const zembla::Ref<zorpUIItemHandler>& withItem,
                const zembla::Ref<zembla::String>& methodName);
    void NotifyPressBegan()
    {
        Notify(pressBegan, pressBeganWithItem, m_pressBeganMessage);
    }
    void NotifyPressEnded()
    {
        Notify(pressEnded, pressEndedWithItem, m_pressEndedMessage);
    }
    void NotifyClicked()
    {
        Notify(clicked, clickedWithItem, m_clickedMessage);
    }
    void NotifyTouchReleased()
    {
        Notify(touchReleased, touchReleasedWithItem, m_touchReleasedMessage);
    }

    template <class D> static zembla::Ref<D> Combined(const zembla::Ref<D>& a, const zembla::Ref<D>& b)
    {
        return zembla::Ref<D>::FromObject(zembla::Delegate::Combine(a, b).AsObject());
    }
    template <class D> static zembla::Ref<D> Removed(const zembla::Ref<D>& a, const zembla::Ref<D>& b)
    {
        return zembla::Ref<D>::FromObject(zembla::Delegate::Remove(a, b).AsObject());
    }
};
} // namespace sprite_ui
