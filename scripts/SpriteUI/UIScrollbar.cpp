/*
 * Turns presses on a track, drags of a thumb, held step buttons and the wheel into one fraction
 * from 0 to 1, shown by the thumb's position and an optional fill bar. User input reaches
 * set_Value through JumpToWorldPoint or StepBy; set_Value also raises scrolled and sends the
 * message, while SetFractionSilently only stores and redraws. Item events are hooked in OnEnable
 * and unhooked in OnDisable. Dragging and step repeating join the manager's InputUpdated only
 * during a hold, and m_isThumbHeld and m_stepDirection record that subscription, so each must
 * change together with it.
 */
#include "scripts/SpriteUI/UIScrollbar.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Time.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteUI/UIManager.h"

namespace sprite_ui
{
using OrvexEngine::GameObject;
using OrvexEngine::Vector3;
using sprite_kit::IsLive;
using zembla::Action;
using zembla::Ref;

// Projects the item's current touch onto the plane of constant z through the item. The item must
// be live, as it is dereferenced at once. Without a live camera the item's own position is
// returned, so a press then counts as landing on the item's origin.
Vector3 TouchWorldPoint(GameObject* seenObject, zorpUIItem* item)
{
    const Vector3 itemPosition = item->get_transform()->get_position();
    Ref<OrvexEngine::Camera> camera = zorpUIManager::get_Instance()->CameraForObject(seenObject);
    if (!IsLive(camera.Get()))
        return itemPosition;
    const OrvexEngine::Vector2 p = item->get_CurrentTouch().position;
    // ScreenToWorldPoint takes the distance in front of the camera as z: a camera at z = -10 and
    // an item at z = 0 give a depth of 10.
    const float depth = itemPosition.z - camera->get_transform()->get_position().z;
    const Vector3 world = camera->ScreenToWorldPoint(Vector3(p.x, p.y, depth));
    return Vector3(world.x, world.y, itemPosition.z);
}

void zorpUIScrollbarHandler::Invoke(Ref<zorpUIScrollbar> scrollbar)
{
    void* arguments[] = {zembla::DelegateArgument(scrollbar)};
    InvokeWithArguments(arguments);
}

namespace
{
zorpUIItem* Live(const Ref<zorpUIItem>& item)
{
    return IsLive(item.Get()) ? item.Get() : nullptr;
}

// Used while disabling, when the manager may already be gone; the removal is then skipped.
void RemoveInputUpdatedIfManager(zembla::Ref<Action> handler)
{
    if (Ref<zorpUIManager> manager = zorpUIManager::get_ExistingInstance(); IsLive(manager.Get()))
        manager->remove_InputUpdated(handler);
}
} // namespace

// With a step distance of 1, one step moves the fraction by 0.1, so ten steps cross the whole
// range.
void zorpUIScrollbar::Ctor()
{
    m_stepDistance = 1.0f;
    m_wheelScrollEnabled = true;
    m_scrollAxis = zorpUIScrollAxis::Vertical;
    m_scrollMessage = zembla::String::Empty();
}

// The target is stored on the track item, not here: without a live track the getter gives null and
// the setter drops the value.
Ref<GameObject> zorpUIScrollbar::get_MessageTarget()
{
    zorpUIItem* track = Live(m_trackItem);
    return track != nullptr ? track->m_messageTarget : nullptr;
}

void zorpUIScrollbar::set_MessageTarget(Ref<GameObject> value)
{
    if (zorpUIItem* track = Live(m_trackItem); track != nullptr && track->m_messageTarget != value)
        track->m_messageTarget = value;
}

// The old layout must be unsubscribed before the field is overwritten, because afterwards nothing
// here refers to it. Setting the same layout again returns early and leaves its subscription
// alone. A null layout is stored and simply gets no handler.
void zorpUIScrollbar::set_TrackLayout(Ref<zorpUILayout> value)
{
    if (value == m_trackLayout)
        return;
    Ref<zorpUILayoutReshapedHandler> handler =
        MethodHandler<zorpUILayoutReshapedHandler>(this, "OnLayoutReshaped", 2);
    if (IsLive(m_trackLayout.Get()))
        m_trackLayout->remove_Reshaped(handler);
    m_trackLayout = value;
    if (IsLive(m_trackLayout.Get()))
        m_trackLayout->add_Reshaped(handler);
}

// Raises scrolled and sends the message on each call, even if the clamped value is the same as
// before. The fraction is stored first so that handlers read the new value, and the thumb is
// placed after them, so it shows whatever fraction they leave behind. A handler that writes a
// value back should use SetFractionSilently, as calling this again would raise scrolled again.
void zorpUIScrollbar::set_Value(float value)
{
    m_fraction = OrvexEngine::Mathf::Clamp01(value);
    RaiseWithSender(scrolled, this);
    PlaceThumb();
    Ref<GameObject> target = get_MessageTarget();
    SendNamedMessage(target.Get(), m_scrollMessage, this);
}

void zorpUIScrollbar::SetFractionSilently(float value)
{
    m_fraction = OrvexEngine::Mathf::Clamp01(value);
    PlaceThumb();
}

// The thumb's local position runs from 0 to the free travel, which is the track span less the
// thumb span. With a track of 10, a thumb of 2 and a fraction of 0.25 it sits at 2: x = 2 when
// horizontal, y = -2 when vertical, since vertical bars run downwards. The other two coordinates
// are kept. The fill bar is updated even if there is no thumb.
void zorpUIScrollbar::PlaceThumb()
{
    if (IsLive(m_thumbNode.Get()))
    {
        const float a = (m_trackSpan - m_thumbSpan) * m_fraction;
        const Vector3 p = m_thumbNode->get_localPosition();
        const bool horizontal = m_scrollAxis == zorpUIScrollAxis::Horizontal;
        m_thumbNode->set_localPosition(Vector3(horizontal ? a : p.x, horizontal ? p.y : -a, p.z));
    }
    if (IsLive(m_fillBar.Get()))
        m_fillBar->set_Value(m_fraction);
}

// Inverse of PlaceThumb: the point is taken into the thumb parent's space, where the thumb's local
// position is measured, and divided by the travel. With a travel of 8, a local y of -2 on a
// vertical bar gives 0.25. Points beyond either end are clamped by set_Value. Without a live thumb
// nothing happens, not even an event.
void zorpUIScrollbar::JumpToWorldPoint(Vector3 worldPoint)
{
    if (!IsLive(m_thumbNode.Get()))
        return;
    OrvexEngine::Transform* parent = m_thumbNode->get_parent();
    const Vector3 local = IsLive(parent) ? parent->InverseTransformPoint(worldPoint) : worldPoint;
    const float travel = m_trackSpan - m_thumbSpan;
    // No travel left: every point is the start.
    if (travel == 0.0f)
    {
        set_Value(0.0f);
        return;
    }
    set_Value((m_scrollAxis == zorpUIScrollAxis::Horizontal ? local.x : -local.y) / travel);
}

// The sign of a direction depends on the axis: from 0.5 with a step distance of 1, direction 1
// gives 0.6 on a vertical bar and 0.4 on a horizontal one.
void zorpUIScrollbar::StepBy(int32_t direction)
{
    const float step = static_cast<float>(direction) * 0.1f * m_stepDistance;
    set_Value(m_scrollAxis == zorpUIScrollAxis::Vertical ? m_fraction + step : m_fraction - step);
}

// ---- track ----

void zorpUIScrollbar::OnTrackPressed()
{
    if (zorpUIItem* track = Live(m_trackItem))
        JumpToWorldPoint(TouchWorldPoint(get_gameObject(), track));
}

// The flag keeps a repeated enter event from adding the wheel handler twice.
void zorpUIScrollbar::OnTrackHoverEnter()
{
    if (!m_wheelScrollEnabled || m_isTrackHovered)
        return;
    zorpUIManager::get_Instance()->add_ScrollWheelMoved(
        MethodHandler<zorpUIScrollHandler>(this, "OnTrackWheel", 1));
    m_isTrackHovered = true;
}

// Tests the flag and not m_wheelScrollEnabled, so the handler is still removed if wheel scrolling
// was turned off during the hover.
void zorpUIScrollbar::OnTrackHoverExit()
{
    if (!m_isTrackHovered)
        return;
    zorpUIManager::get_Instance()->remove_ScrollWheelMoved(
        MethodHandler<zorpUIScrollHandler>(this, "OnTrackWheel", 1));
    m_isTrackHovered = false;
}

// Only the sign of delta counts: one event is one step however large it is, and zero does nothing.
void zorpUIScrollbar::OnTrackWheel(float delta)
{
    if (delta > 0.0f)
        StepBy(-1);
    else if (delta < 0.0f)
        StepBy(1);
}

// ---- thumb ----

void zorpUIScrollbar::SetStepHoversOver(bool over)
{
    if (IsLive(m_stepBackHover.Get()))
        m_stepBackHover->set_IsOver(over);
    if (IsLive(m_stepForwardHover.Get()))
        m_stepForwardHover->set_IsOver(over);
}

void zorpUIScrollbar::OnThumbPressed()
{
    zorpUIItem* thumb = Live(m_thumbItem);
    if (thumb == nullptr)
        return;
    // Must be tested before the flag is set below; a second press during a hold then only takes a
    // new grab offset.
    if (!m_isThumbHeld)
        zorpUIManager::get_Instance()->add_InputUpdated(MethodHandler<Action>(this, "DragThumb"));
    m_isThumbHeld = true;
    // Keeps the thumb from jumping to the finger. With the thumb at x = 3 and the touch at 3.5 the
    // offset is -0.5, so dragging to 5.5 asks for 5.
    m_thumbGrabOffset = thumb->get_transform()->get_position() - TouchWorldPoint(get_gameObject(), thumb);
    m_thumbGrabOffset.z = 0.0f;
    SetStepHoversOver(true);
}

void zorpUIScrollbar::DragThumb()
{
    if (zorpUIItem* thumb = Live(m_thumbItem))
        JumpToWorldPoint(TouchWorldPoint(get_gameObject(), thumb) + m_thumbGrabOffset);
}

void zorpUIScrollbar::OnThumbReleased()
{
    if (!m_isThumbHeld)
        return;
    zorpUIManager::get_Instance()->remove_InputUpdated(MethodHandler<Action>(this, "DragThumb"));
    m_isThumbHeld = false;
    SetStepHoversOver(false);
}

// ---- step buttons ----

void zorpUIScrollbar::BeginHeldStep(int32_t direction)
{
    m_stepPressTime = OrvexEngine::Time::get_realtimeSinceStartup();
    m_stepRepeatTimer = 0.0f;
    // A nonzero direction means the repeat handler is already subscribed, so pressing the other
    // button during a hold only switches direction and restarts the delay.
    if (m_stepDirection == 0)
        zorpUIManager::get_Instance()->add_InputUpdated(MethodHandler<Action>(this, "RepeatHeldStep"));
    m_stepDirection = direction;
    StepBy(direction);
}

void zorpUIScrollbar::EndHeldStep()
{
    if (m_stepDirection == 0)
        return;
    zorpUIManager::get_Instance()->remove_InputUpdated(MethodHandler<Action>(this, "RepeatHeldStep"));
    m_stepDirection = 0;
}

// m_stepRepeatTimer counts repeats, not seconds: 0 selects the first delay, and each repeat adds
// 1, which selects the later one.
void zorpUIScrollbar::RepeatHeldStep()
{
    if (m_stepDirection == 0)
        return;
    const float elapsed = OrvexEngine::Time::get_realtimeSinceStartup() - m_stepPressTime;
    // The press time stays put: once past the first delay every pass steps.
    if ((m_stepRepeatTimer == 0.0f && elapsed > kFirstRepeatDelay) ||
        (m_stepRepeatTimer > 0.0f && elapsed > kLaterRepeatDelay))
    {
        m_stepRepeatTimer += 1.0f;
        StepBy(m_stepDirection);
    }
}

// Adds the change in length along the axis: if the lower edge moves by -1 and the upper by 2, the
// span grows by 3.
void zorpUIScrollbar::OnLayoutReshaped(Vector3 dMin, Vector3 dMax)
{
    m_trackSpan += m_scrollAxis == zorpUIScrollAxis::Horizontal ? dMax.x - dMin.x : dMax.y - dMin.y;
}

// ---- life cycle ----

void zorpUIScrollbar::Awake()
{
    if (zorpUIItem* back = Live(m_stepBackButton))
        m_stepBackHover = back->get_gameObject()->GetComponent<zorpUIHoverItem>();
    if (zorpUIItem* forward = Live(m_stepForwardButton))
        m_stepForwardHover = forward->get_gameObject()->GetComponent<zorpUIHoverItem>();
}

// One list serves both adding and removing, so the two stay paired. Removal goes through the items
// held at that moment, so replacing an item field while enabled would leave the handlers on the
// old item.
void zorpUIScrollbar::Subscribe(bool add)
{
    const auto hook = [add, this](zorpUIItem* item, void (zorpUIItem::*adder)(Ref<Action>),
                                  void (zorpUIItem::*remover)(Ref<Action>), const char* method)
    {
        if (item != nullptr)
            (item->*(add ? adder : remover))(MethodHandler<Action>(this, method));
    };
    if (zorpUIItem* track = Live(m_trackItem))
    {
        hook(track, &zorpUIItem::add_PressBegan, &zorpUIItem::remove_PressBegan, "OnTrackPressed");
        hook(track, &zorpUIItem::add_HoverEntered, &zorpUIItem::remove_HoverEntered, "OnTrackHoverEnter");
        hook(track, &zorpUIItem::add_HoverExited, &zorpUIItem::remove_HoverExited, "OnTrackHoverExit");
    }
    if (zorpUIItem* thumb = Live(m_thumbItem))
    {
        hook(thumb, &zorpUIItem::add_PressBegan, &zorpUIItem::remove_PressBegan, "OnThumbPressed");
        hook(thumb, &zorpUIItem::add_TouchReleased, &zorpUIItem::remove_TouchReleased, "OnThumbReleased");
    }
    if (zorpUIItem* back = Live(m_stepBackButton))
    {
        hook(back, &zorpUIItem::add_PressBegan, &zorpUIItem::remove_PressBegan, "OnStepBackPressed");
        hook(back, &zorpUIItem::add_PressEnded, &zorpUIItem::remove_PressEnded, "OnStepBackLifted");
    }
    if (zorpUIItem* forward = Live(m_stepForwardButton))
    {
        hook(forward, &zorpUIItem::add_PressBegan, &zorpUIItem::remove_PressBegan, "OnStepForwardPressed");
        hook(forward, &zorpUIItem::add_PressEnded, &zorpUIItem::remove_PressEnded, "OnStepForwardLifted");
    }
}

void zorpUIScrollbar::OnEnable()
{
    Subscribe(true);
    if (IsLive(m_trackLayout.Get()))
        m_trackLayout->add_Reshaped(MethodHandler<zorpUILayoutReshapedHandler>(this, "OnLayoutReshaped", 2));
}

// Once the items are unhooked, no release or hover exit arrives to end a running hold, so each one
// is ended here and its flag cleared. A flag left set would make the next press or hover skip its
// subscription after enabling again.
void zorpUIScrollbar::OnDisable()
{
    Subscribe(false);
    if (m_isThumbHeld)
    {
        RemoveInputUpdatedIfManager(MethodHandler<Action>(this, "DragThumb"));
        m_isThumbHeld = false;
    }
    if (m_isTrackHovered)
    {
        if (Ref<zorpUIManager> manager = zorpUIManager::get_ExistingInstance(); IsLive(manager.Get()))
            manager->remove_ScrollWheelMoved(MethodHandler<zorpUIScrollHandler>(this, "OnTrackWheel", 1));
        m_isTrackHovered = false;
    }
    if (m_stepDirection != 0)
    {
        zorpUIManager::get_Instance()->remove_InputUpdated(MethodHandler<Action>(this, "RepeatHeldStep"));
        m_stepDirection = 0;
    }
    if (IsLive(m_trackLayout.Get()))
        m_trackLayout->remove_Reshaped(
            MethodHandler<zorpUILayoutReshapedHandler>(this, "OnLayoutReshaped", 2));
}

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
// For the scrolled delegate, which is not serialized, so listeners have to subscribe at run time.
constexpr uint32_t kRuntime = zembla::kFieldAttrPublic | zembla::kFieldAttrNotSerialized;
constexpr uint32_t kMethod = zembla::kMethodAttrPublic;
constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
} // namespace

ZEMBLA_ENUM(zorpUIScrollAxis)
{
    c.Name("", "zorpUIScrollAxis").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIScrollbarHandler>& c)
{
    c.Name("", "zorpUIScrollbarHandler")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&zorpUIScrollbarHandler::Invoke>("Invoke", kMessage);
}

// The MethodHandler calls above name their methods by these same strings, so renaming a handler
// means changing both places.
void ZemblaDescribe(zembla::ClassBuilder<zorpUIScrollbar>& c)
{
    using K = zorpUIScrollbar;
    c.Name("", "zorpUIScrollbar").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_trackItem, kPublic);
    ZEMBLA_FIELD(c, K, m_trackSpan, kPublic);
    ZEMBLA_FIELD(c, K, m_thumbItem, kPublic);
    ZEMBLA_FIELD(c, K, m_thumbNode, kPublic);
    ZEMBLA_FIELD(c, K, m_thumbSpan, kPublic);
    ZEMBLA_FIELD(c, K, m_stepBackButton, kPublic);
    ZEMBLA_FIELD(c, K, m_stepBackHover, kPublic);
    ZEMBLA_FIELD(c, K, m_stepForwardButton, kPublic);
    ZEMBLA_FIELD(c, K, m_stepForwardHover, kPublic);
    ZEMBLA_FIELD(c, K, m_stepDistance, kPublic);
    ZEMBLA_FIELD(c, K, m_wheelScrollEnabled, kPublic);
    ZEMBLA_FIELD(c, K, m_scrollAxis, kPublic);
    ZEMBLA_FIELD(c, K, m_fillBar, kPublic);
    ZEMBLA_FIELD(c, K, m_trackLayout, kPublic);
    ZEMBLA_FIELD(c, K, m_isThumbHeld, kPublic);
    ZEMBLA_FIELD(c, K, m_isTrackHovered, kPublic);
    ZEMBLA_FIELD(c, K, m_fraction, kPublic);
    ZEMBLA_FIELD(c, K, m_thumbGrabOffset, kPublic);
    ZEMBLA_FIELD(c, K, m_stepDirection, kPublic);
    ZEMBLA_FIELD(c, K, m_stepPressTime, kPublic);
    ZEMBLA_FIELD(c, K, m_stepRepeatTimer, kPublic);
    ZEMBLA_FIELD(c, K, m_scrollMessage, kPublic);
    ZEMBLA_FIELD(c, K, scrolled, kRuntime);
    c.Method<&K::OnTrackPressed>("OnTrackPressed", kMethod);
    c.Method<&K::OnTrackHoverEnter>("OnTrackHoverEnter", kMethod);
    c.Method<&K::OnTrackHoverExit>("OnTrackHoverExit", kMethod);
    c.Method<&K::OnTrackWheel>("OnTrackWheel", kMethod);
    c.Method<&K::OnThumbPressed>("OnThumbPressed", kMethod);
    c.Method<&K::OnThumbReleased>("OnThumbReleased", kMethod);
    c.Method<&K::DragThumb>("DragThumb", kMethod);
    c.Method<&K::OnStepBackPressed>("OnStepBackPressed", kMethod);
    c.Method<&K::OnStepBackLifted>("OnStepBackLifted", kMethod);
    c.Method<&K::OnStepForwardPressed>("OnStepForwardPressed", kMethod);
    c.Method<&K::OnStepForwardLifted>("OnStepForwardLifted", kMethod);
    c.Method<&K::RepeatHeldStep>("RepeatHeldStep", kMethod);
    c.Method<&K::OnLayoutReshaped>("OnLayoutReshaped", kMethod);
    c.Method<&K::Awake>("Awake", kMessage);
    c.Method<&K::Start>("Start", kMessage);
    c.Method<&K::OnEnable>("OnEnable", kMessage);
    c.Method<&K::OnDisable>("OnDisable", kMessage);
}

ZEMBLA_REGISTER(zorpUIScrollbarHandler);
ZEMBLA_REGISTER(zorpUIScrollbar);
} // namespace sprite_ui
