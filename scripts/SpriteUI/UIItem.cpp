/*
 * Turns press, move, release and hover calls into events and messages, first on the item that was
 * hit and then up its chain of parents through parentItem. A press climbs until the chain ends or
 * an item is already pressed, and the items it newly reaches store the touch even when they do not
 * take the press. Release and TouchMovedOnto later walk the same links and act on isPressed.
 * Notifications go out through Notify in a fixed order: plain event, event with the item, message.
 */
#include "scripts/SpriteUI/UIItem.h"

#include "managed/OrvexEngine/Debug.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteUI/UIConstants.h"
#include "scripts/SpriteUI/UIManager.h"

namespace sprite_ui
{
using sprite_kit::IsLive;
using zembla::Ref;
using zembla::String;

namespace
{
// The item's parent item, or null when it has none or it was destroyed.
zorpUIItem* LiveParent(zorpUIItem* item)
{
    // parentItem can still refer to an item that has been destroyed, so each step of a climb tests
    // it again and the chain ends there.
    zorpUIItem* parent = item->parentItem.Get();
    return IsLive(parent) ? parent : nullptr;
}
} // namespace

void zorpUIItemHandler::Invoke(Ref<zorpUIItem> item)
{
    void* arguments[] = {zembla::DelegateArgument(item)};
    InvokeWithArguments(arguments);
}

void zorpUIItem::Ctor()
{
    m_pressBeganMessage = String::Empty();
    m_pressEndedMessage = String::Empty();
    m_clickedMessage = String::Empty();
    m_touchReleasedMessage = String::Empty();
    m_authoringListA = zembla::Array<Ref<OrvexEngine::GameObject>>::New(0);
    m_authoringListB = zembla::Array<Ref<OrvexEngine::GameObject>>::New(0);
}

void zorpUIItem::Awake()
{
    if (m_attachToParentItem)
        parentItem = FindParentItem();
}

void zorpUIItem::Start()
{
    if (!IsLive(zorpUIManager::get_Instance().Get()))
        OrvexEngine::Debug::LogError(
            String::FromUtf8(std::string(kItemWithoutManager) + sprite_kit::NameOf(this)),
            Ref<OrvexEngine::Object>(this));
    // A second search, for a parent that was not there yet when Awake ran; a live parent found or
    // set earlier is kept.
    if (m_attachToParentItem && !IsLive(parentItem.Get()))
        RefreshParent();
}

Ref<zorpUIItem> zorpUIItem::FindParentItem()
{
    for (OrvexEngine::Transform* t = get_transform()->get_parent(); t != nullptr; t = t->get_parent())
    {
        Ref<zorpUIItem> item(t->GetComponent<zorpUIItem>());
        if (IsLive(item.Get()))
            return item;
    }
    return nullptr;
}

bool zorpUIItem::Press(zorpUITouchRecord touch, Ref<zorpUIItem> child)
{
    // This also stops the climb at an ancestor that is already pressed: it keeps its earlier touch
    // and does not announce a second press.
    if (isPressed)
        return false;
    currentTouch = touch;
    // A press passed up by a child marks this item only with m_acceptChildPresses; a direct hit
    // has a null child and does not need the flag. A disabled item is not marked, yet the press
    // still goes on to its parent.
    if ((m_acceptChildPresses || child == nullptr) && get_enabled())
    {
        isPressed = true;
        NotifyPressBegan();
    }
    if (zorpUIItem* parent = LiveParent(this))
        parent->Press(touch, Ref<zorpUIItem>(this));
    return true;
}

void zorpUIItem::UpdateTouch(zorpUITouchRecord touch)
{
    for (zorpUIItem* item = this; item != nullptr; item = LiveParent(item))
        item->currentTouch = touch;
}

void zorpUIItem::Release()
{
    // Each item's handlers may change the chain; the next link is read after
    // them, as the chain stands then.
    for (Ref<zorpUIItem> item(this); item != nullptr; item = LiveParent(item.Get()))
    {
        // Press end and click are for items that took the press; the touch release below goes to
        // the whole chain, pressed or not.
        if (item->isPressed)
        {
            item->isPressed = false;
            item->NotifyPressEnded();
            item->NotifyClicked();
        }
        item->NotifyTouchReleased();
    }
}

void zorpUIItem::CancelPress()
{
    if (!isPressed)
        return;
    // The press ends without Clicked, which sets a cancel apart from Release, and the parents are
    // left alone.
    isPressed = false;
    NotifyPressEnded();
}

void zorpUIItem::TouchMovedOnto(Ref<zorpUIItem> other)
{
    if (other.Get() == this)
        return;
    // Cancels the presses the touch has left. Moving from a pressed button to another button of
    // the same pressed list cancels the first button, then finds the list to be an ancestor of the
    // target and stops, so the list stays pressed. A null target cancels the whole chain.
    for (Ref<zorpUIItem> p(this); p != nullptr;)
    {
        if (p->isPressed)
        {
            if (p->IsAncestorOf(other))
                return;
            p->CancelPress();
        }
        p = LiveParent(p.Get());
        if (p == other)
            return;
    }
}

bool zorpUIItem::IsAncestorOf(Ref<zorpUIItem> item)
{
    if (!IsLive(item.Get()))
        return false;
    for (zorpUIItem* p = LiveParent(item.Get()); p != nullptr; p = LiveParent(p))
        if (p == this)
            return true;
    return false;
}

bool zorpUIItem::HoverEnter(Ref<zorpUIItem> previous)
{
    if (!isHovered)
    {
        // The flag changes after the handlers here and in HoverExit, so a handler still sees the
        // earlier hover state.
        Notify(hoverEntered, hoverEnteredWithItem, nullptr);
        isHovered = true;
    }
    bool result = previous.Get() == this;
    // The result is true when previous is this item or a hover-enabled parent reached by the
    // climb. The call stands left of the || so that the parent is entered even when result is
    // already true.
    if (zorpUIItem* parent = LiveParent(this); parent != nullptr && parent->m_hoverEnabled)
        result = parent->HoverEnter(previous) || result;
    return result;
}

void zorpUIItem::HoverExit(Ref<zorpUIItem> current)
{
    for (Ref<zorpUIItem> item(this);;)
    {
        if (item->isHovered)
        {
            item->Notify(item->hoverExited, item->hoverExitedWithItem, nullptr);
            item->isHovered = false;
        }
        Ref<zorpUIItem> parent(LiveParent(item.Get()));
        if (parent == nullptr || !parent->m_hoverEnabled)
            return;
        // A parent that contains the newly hovered item, or is that item, stays hovered, and so do
        // the parents above it. The item the call starts on exits without this test.
        if (IsLive(current.Get()) && (parent->IsAncestorOf(current) || parent == current))
            return;
        item = parent;
    }
}

void zorpUIItem::SimulateClick()
{
    // Sends events only: neither isPressed nor the parents are touched.
    NotifyPressBegan();
    NotifyPressEnded();
    NotifyClicked();
    NotifyTouchReleased();
}

void zorpUIItem::Notify(const Ref<zembla::Action>& plain, const Ref<zorpUIItemHandler>& withItem,
                        const Ref<String>& methodName)
{
    // Copies: a handler may add or remove handlers of the same event.
    if (Ref<zembla::Action> handlers = plain; handlers != nullptr)
        handlers->Invoke();
    if (Ref<zorpUIItemHandler> handlers = withItem; handlers != nullptr)
        handlers->Invoke(Ref<zorpUIItem>(this));
    SendItemMessage(methodName);
}

void zorpUIItem::SendItemMessage(const Ref<String>& methodName)
{
    if (!IsLive(m_messageTarget.Get()) || String::IsNullOrEmpty(methodName))
        return;
    m_messageTarget->SendMessage(methodName.Get(), this, OrvexEngine::SendMessageOptions::RequireReceiver);
}

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
// Run-time state and handlers are public but marked as not serialized, which keeps them apart from
// the authored fields.
constexpr uint32_t kRuntime = zembla::kFieldAttrPublic | zembla::kFieldAttrNotSerialized;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<zorpUIItemHandler>& c)
{
    c.Name("", "zorpUIItemHandler")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&zorpUIItemHandler::Invoke>("Invoke", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIItem>& c)
{
    using K = zorpUIItem;
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpUIItem").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_messageTarget, kPublic);
    ZEMBLA_FIELD(c, K, m_pressBeganMessage, kPublic);
    ZEMBLA_FIELD(c, K, m_pressEndedMessage, kPublic);
    ZEMBLA_FIELD(c, K, m_clickedMessage, kPublic);
    ZEMBLA_FIELD(c, K, m_touchReleasedMessage, kPublic);
    ZEMBLA_FIELD(c, K, m_attachToParentItem, kPublic);
    ZEMBLA_FIELD(c, K, m_acceptChildPresses, kPublic);
    ZEMBLA_FIELD(c, K, m_hoverEnabled, kPublic);
    ZEMBLA_FIELD(c, K, m_authoringListA, kPublic);
    ZEMBLA_FIELD(c, K, m_authoringListB, kPublic);
    ZEMBLA_FIELD(c, K, isPressed, kRuntime);
    ZEMBLA_FIELD(c, K, isHovered, kRuntime);
    ZEMBLA_FIELD(c, K, currentTouch, kRuntime);
    ZEMBLA_FIELD(c, K, parentItem, kRuntime);
    ZEMBLA_FIELD(c, K, pressBegan, kRuntime);
    ZEMBLA_FIELD(c, K, pressEnded, kRuntime);
    ZEMBLA_FIELD(c, K, clicked, kRuntime);
    ZEMBLA_FIELD(c, K, touchReleased, kRuntime);
    ZEMBLA_FIELD(c, K, hoverEntered, kRuntime);
    ZEMBLA_FIELD(c, K, hoverExited, kRuntime);
    ZEMBLA_FIELD(c, K, pressBeganWithItem, kRuntime);
    ZEMBLA_FIELD(c, K, pressEndedWithItem, kRuntime);
    ZEMBLA_FIELD(c, K, clickedWithItem, kRuntime);
    ZEMBLA_FIELD(c, K, touchReleasedWithItem, kRuntime);
    ZEMBLA_FIELD(c, K, hoverEnteredWithItem, kRuntime);
    ZEMBLA_FIELD(c, K, hoverExitedWithItem, kRuntime);
    c.Method<&K::Awake>("Awake", kMessage);
    c.Method<&K::Start>("Start", kMessage);
}

ZEMBLA_REGISTER(zorpUIItemHandler);
ZEMBLA_REGISTER(zorpUIItem);
} // namespace sprite_ui
