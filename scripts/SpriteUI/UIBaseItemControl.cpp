/*
 * Connects controls to the events of the UI item they follow. Handlers are added in OnEnable and
 * removed in OnDisable, and are found by method name, so the descriptions at the end must list
 * each of them. A drag also subscribes to the manager's input updates from press to release and
 * moves its object on each one. A hover change runs from the item's event through set_IsOver to
 * the state objects, the delegate and the named message.
 */
#include "scripts/SpriteUI/UIBaseItemControl.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Camera.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteUI/UIManager.h"

namespace sprite_ui
{
using OrvexEngine::GameObject;
using OrvexEngine::Vector3;
using sprite_kit::IsLive;
using zembla::Ref;
using zembla::String;

// A missing or destroyed target and an empty name are ordinary cases and pass quietly.
// RequireReceiver matters just when there is a target to send to.
void SendNamedMessage(GameObject* target, const Ref<String>& methodName, zembla::Object* argument)
{
    if (!IsLive(target) || String::IsNullOrEmpty(methodName))
        return;
    target->SendMessage(methodName.Get(), argument, OrvexEngine::SendMessageOptions::RequireReceiver);
}

// ---- zorpUIBaseItemControl ----

zorpUIItem* zorpUIBaseItemControl::LiveItem()
{
    // The reference can be non-null while the engine object behind it is destroyed, so callers go
    // through here instead of testing m_item for null.
    zorpUIItem* item = m_item.Get();
    return IsLive(item) ? item : nullptr;
}

Ref<GameObject> zorpUIBaseItemControl::get_MessageTarget()
{
    zorpUIItem* item = LiveItem();
    return item != nullptr ? item->m_messageTarget : nullptr;
}

void zorpUIBaseItemControl::set_MessageTarget(Ref<GameObject> value)
{
    if (zorpUIItem* item = LiveItem())
        item->m_messageTarget = value;
}

void zorpUIBaseItemControl::SetObjectActive(GameObject* object, bool active)
{
    object->SetActive(active);
}

void zorpUIBaseItemControl::SetObjectActiveIfPresent(GameObject* object, bool active)
{
    if (IsLive(object))
        object->SetActive(active);
}

void zorpUIBaseItemControl::SendControlMessage(const Ref<String>& methodName, zembla::Object* argument)
{
    Ref<GameObject> target = get_MessageTarget();
    SendNamedMessage(target.Get(), methodName, argument);
}

// ---- zorpUIDragItem ----

void zorpUIDragItem::OnEnable()
{
    if (zorpUIItem* item = LiveItem())
    {
        item->add_PressBegan(MethodHandler<zembla::Action>(this, "BeginDrag"));
        item->add_TouchReleased(MethodHandler<zembla::Action>(this, "EndDrag"));
    }
}

void zorpUIDragItem::OnDisable()
{
    if (zorpUIItem* item = LiveItem())
    {
        item->remove_PressBegan(MethodHandler<zembla::Action>(this, "BeginDrag"));
        item->remove_TouchReleased(MethodHandler<zembla::Action>(this, "EndDrag"));
    }
    // When the control is disabled in mid-drag, EndDrag can no longer come from the item, as its
    // handler was just removed. The input subscription is therefore dropped here, or FollowTouch
    // would go on moving a disabled control's object.
    if (!isDragging)
        return;
    // The manager may be gone already (the scene is closing); none is made.
    if (Ref<zorpUIManager> manager = zorpUIManager::get_ExistingInstance(); IsLive(manager.Get()))
        manager->remove_InputUpdated(MethodHandler<zembla::Action>(this, "FollowTouch"));
    isDragging = false;
}

void zorpUIDragItem::BeginDrag()
{
    // The flag keeps FollowTouch subscribed once: a second press without a release measures the
    // offset again but adds no second handler.
    if (!isDragging)
    {
        zorpUIManager::get_Instance()->add_InputUpdated(MethodHandler<zembla::Action>(this, "FollowTouch"));
        isDragging = true;
    }
    // DragPosition adds dragOffset to its result, so the old offset must be cleared before
    // measuring. With the object at x 5 and the touch at x 3, the new offset is 2, and a touch
    // moved to 4 puts the object at 6. A leftover offset of 2 would give 5 - (3 + 2) = 0, and the
    // object would jump to the touch.
    dragOffset = Vector3(0.0f, 0.0f, 0.0f);
    dragOffset = get_transform()->get_position() - DragPosition();
}

void zorpUIDragItem::EndDrag()
{
    if (!isDragging)
        return;
    // As in OnDisable, just an existing manager is asked, so that ending a drag never creates one.
    if (Ref<zorpUIManager> manager = zorpUIManager::get_ExistingInstance(); IsLive(manager.Get()))
        manager->remove_InputUpdated(MethodHandler<zembla::Action>(this, "FollowTouch"));
    isDragging = false;
}

Vector3 zorpUIDragItem::DragPosition()
{
    OrvexEngine::Transform* transform = get_transform();
    zorpUIItem* item = LiveItem();
    // The camera is looked up only when there is an item, so the live camera test below also
    // guards the use of item after it.
    Ref<OrvexEngine::Camera> camera =
        item != nullptr ? zorpUIManager::get_Instance()->CameraForObject(get_gameObject()) : nullptr;
    // Without a camera (logged by the manager) the object stays where it is.
    if (!IsLive(camera.Get()))
        return transform->get_position();
    const OrvexEngine::Vector2 p = item->get_CurrentTouch().position;
    // ScreenToWorldPoint takes the depth from the camera as z. The difference in world z is that
    // depth for a camera facing along positive z: an object at z 2 and a camera at z -10 give 12.
    const float z = transform->get_position().z - camera->get_transform()->get_position().z;
    return camera->ScreenToWorldPoint(Vector3(p.x, p.y, z)) + dragOffset;
}

void zorpUIDragItem::FollowTouch()
{
    get_transform()->set_position(DragPosition());
}

// ---- zorpUIHoverItem ----

void zorpUIHoverItemHandler::Invoke(Ref<zorpUIHoverItem> item)
{
    // The array holds the arguments in the order of the parameters; here there is one, the sender.
    void* arguments[] = {zembla::DelegateArgument(item)};
    InvokeWithArguments(arguments);
}

void zorpUIHoverItem::Ctor()
{
    m_hoverChangedMessage = String::Empty();
}

void zorpUIHoverItem::OnEnable()
{
    if (zorpUIItem* item = LiveItem())
    {
        item->add_HoverEntered(MethodHandler<zembla::Action>(this, "OnHoverEntered"));
        item->add_HoverExited(MethodHandler<zembla::Action>(this, "OnHoverExited"));
    }
}

void zorpUIHoverItem::OnDisable()
{
    if (zorpUIItem* item = LiveItem())
    {
        item->remove_HoverEntered(MethodHandler<zembla::Action>(this, "OnHoverEntered"));
        item->remove_HoverExited(MethodHandler<zembla::Action>(this, "OnHoverExited"));
    }
}

void zorpUIHoverItem::set_IsOver(bool value)
{
    if (value == isOver)
        return;
    // The new state is stored and shown before anyone is told, so handlers and message receivers
    // already read the new value. A handler that sets the same value again stops at the test
    // above, while one that sets the opposite runs a whole nested change before this message goes
    // out.
    isOver = value;
    ApplyState();
    RaiseWithSender(hoverChanged, this);
    SendControlMessage(m_hoverChangedMessage, this);
}

void zorpUIHoverItem::ApplyState()
{
    // The two objects get opposite states, so at most one of them is shown. Either may be left
    // unset.
    SetObjectActiveIfPresent(m_overStateObject.Get(), isOver);
    SetObjectActiveIfPresent(m_outStateObject.Get(), !isOver);
}

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
// Public to scripts but left out of the stored data: drag state and event handlers belong to the
// running scene.
constexpr uint32_t kRuntime = zembla::kFieldAttrPublic | zembla::kFieldAttrNotSerialized;
constexpr uint32_t kMethod = zembla::kMethodAttrPublic;
constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<zorpUIBaseItemControl>& c)
{
    using K = zorpUIBaseItemControl;
    c.Name("", "zorpUIBaseItemControl").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_item, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIDragItem>& c)
{
    using K = zorpUIDragItem;
    c.Name("", "zorpUIDragItem").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_unusedReference, kPublic);
    ZEMBLA_FIELD(c, K, dragOffset, kRuntime);
    ZEMBLA_FIELD(c, K, isDragging, kRuntime);
    // FollowTouch, BeginDrag and EndDrag are looked up by these strings in MethodHandler, so
    // renaming one means changing its name here and at each place that adds or removes it.
    c.Method<&K::FollowTouch>("FollowTouch", kMethod);
    c.Method<&K::BeginDrag>("BeginDrag", kMethod);
    c.Method<&K::EndDrag>("EndDrag", kMethod);
    c.Method<&K::OnEnable>("OnEnable", kMessage);
    c.Method<&K::OnDisable>("OnDisable", kMessage);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIHoverItemHandler>& c)
{
    c.Name("", "zorpUIHoverItemHandler")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&zorpUIHoverItemHandler::Invoke>("Invoke", kMessage);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIHoverItem>& c)
{
    using K = zorpUIHoverItem;
    c.Name("", "zorpUIHoverItem").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_outStateObject, kPublic);
    ZEMBLA_FIELD(c, K, m_overStateObject, kPublic);
    // Stored, unlike isDragging, so a control can start in the over state; Awake then shows the
    // matching object without raising the event.
    ZEMBLA_FIELD(c, K, isOver, kPublic);
    ZEMBLA_FIELD(c, K, m_hoverChangedMessage, kPublic);
    ZEMBLA_FIELD(c, K, hoverChanged, kRuntime);
    // OnEnable and OnDisable find the two hover handlers by these names.
    c.Method<&K::OnHoverEntered>("OnHoverEntered", kMethod);
    c.Method<&K::OnHoverExited>("OnHoverExited", kMethod);
    c.Method<&K::Awake>("Awake", kMessage);
    c.Method<&K::OnEnable>("OnEnable", kMessage);
    c.Method<&K::OnDisable>("OnDisable", kMessage);
}

ZEMBLA_REGISTER(zorpUIBaseItemControl);
ZEMBLA_REGISTER(zorpUIDragItem);
ZEMBLA_REGISTER(zorpUIHoverItemHandler);
ZEMBLA_REGISTER(zorpUIHoverItem);
} // namespace sprite_ui
