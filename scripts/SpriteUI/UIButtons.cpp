/*
 * Turns the press, hover and click events of a UI item into sounds and switched visuals. Each
 * control adds its handlers to the live item in OnEnable and takes them off in OnDisable, and does
 * nothing without a live item. The two buttons keep their state in flags: an event handler writes
 * a flag, then SetState derives the visible objects from the flags alone. The hover button raises
 * overChanged after that, which the drop-down menu uses to keep one entry lit. The descriptions at
 * the end register the handler methods under the names the subscriptions pass as strings.
 */
#include "scripts/SpriteUI/UIButtons.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteUI/UIAudioManager.h"

namespace sprite_ui
{
using sprite_kit::IsLive;
using zembla::Action;
using zembla::Ref;

namespace
{
// Adds the handler to the event of the item, or removes it.
void Hook(zorpUIItem* item, void (zorpUIItem::*add)(Ref<Action>), void (zorpUIItem::*remove)(Ref<Action>),
          bool adding, const Ref<Action>& handler)
{
    (item->*(adding ? add : remove))(handler);
}
} // namespace

// ---- zorpUISoundItem ----

void zorpUISoundItem::Play(const Ref<OrvexEngine::AudioClip>& clip)
{
    // The players pass their clip field at the time of the event, so replacing one live clip by
    // another while enabled changes the next sound without a new subscription.
    zorpUIAudioManager::get_Instance()->Play(clip);
}

// One body serves both directions, so that a removal names the same event and method as the add.
// On enable, a control with only a click clip adds one handler, not four.
void zorpUISoundItem::Subscribe(bool add)
{
    zorpUIItem* item = LiveItem();
    if (item == nullptr)
        return;
    if (IsLive(m_pressClip.Get()))
        Hook(item, &zorpUIItem::add_PressBegan, &zorpUIItem::remove_PressBegan, add,
             MethodHandler<Action>(this, "PlayPressClip"));
    if (IsLive(m_liftClip.Get()))
        Hook(item, &zorpUIItem::add_PressEnded, &zorpUIItem::remove_PressEnded, add,
             MethodHandler<Action>(this, "PlayLiftClip"));
    if (IsLive(m_clickClip.Get()))
        Hook(item, &zorpUIItem::add_Clicked, &zorpUIItem::remove_Clicked, add,
             MethodHandler<Action>(this, "PlayClickClip"));
    if (IsLive(m_releaseClip.Get()))
        Hook(item, &zorpUIItem::add_TouchReleased, &zorpUIItem::remove_TouchReleased, add,
             MethodHandler<Action>(this, "PlayReleaseClip"));
}

void zorpUISoundItem::OnEnable()
{
    Subscribe(true);
}

void zorpUISoundItem::OnDisable()
{
    Subscribe(false);
}

// ---- zorpUIUpDownButton ----

namespace
{
// The press and lift handlers of a button, the lift on the release or on the
// end of the press.
// A removal takes the lift off both events: the choice may have changed
// since the enable that made it.
template <class B> void HookPressAndLift(B* button, zorpUIItem* item, bool add)
{
    // B is either button class; it must have m_liftOnRelease and register OnItemPressed and
    // OnItemLifted under these names.
    Hook(item, &zorpUIItem::add_PressBegan, &zorpUIItem::remove_PressBegan, add,
         MethodHandler<Action>(button, "OnItemPressed"));
    if (!add)
    {
        // An enable puts the lift on one of the two events, so one of these removals finds no
        // handler; the code relies on such a removal doing nothing.
        item->remove_TouchReleased(MethodHandler<Action>(button, "OnItemLifted"));
        item->remove_PressEnded(MethodHandler<Action>(button, "OnItemLifted"));
    }
    else if (button->m_liftOnRelease)
        Hook(item, &zorpUIItem::add_TouchReleased, &zorpUIItem::remove_TouchReleased, add,
             MethodHandler<Action>(button, "OnItemLifted"));
    else
        Hook(item, &zorpUIItem::add_PressEnded, &zorpUIItem::remove_PressEnded, add,
             MethodHandler<Action>(button, "OnItemLifted"));
}
} // namespace

void zorpUIUpDownButton::OnEnable()
{
    if (zorpUIItem* item = LiveItem())
        HookPressAndLift(this, item, true);
}

void zorpUIUpDownButton::OnDisable()
{
    if (zorpUIItem* item = LiveItem())
        HookPressAndLift(this, item, false);
}

void zorpUIUpDownButton::OnItemPressed()
{
    // The flag is written first because SetState reads it. A second press in a row only sets the
    // same visuals again, so there is no guard here.
    m_isPressedNow = true;
    SetState();
}

void zorpUIUpDownButton::OnItemLifted()
{
    m_isPressedNow = false;
    SetState();
}

void zorpUIUpDownButton::SetState()
{
    // Both calls read one flag with opposite sense, so with two different objects set exactly one
    // is on.
    SetObjectActiveIfPresent(m_liftedVisual.Get(), !m_isPressedNow);
    SetObjectActiveIfPresent(m_pressedVisual.Get(), m_isPressedNow);
}

// ---- zorpUIUpDownHoverButton ----

void zorpUIUpDownHoverButtonHandler::Invoke(Ref<zorpUIUpDownHoverButton> button)
{
    void* arguments[] = {zembla::DelegateArgument(button)};
    InvokeWithArguments(arguments);
}

void zorpUIUpDownHoverButton::Ctor()
{
    m_hoverChangeMessage = zembla::String::Empty();
}

// The lift event follows m_liftOnRelease through the shared helper; the hover events do not depend
// on it.
void zorpUIUpDownHoverButton::Subscribe(bool add)
{
    zorpUIItem* item = LiveItem();
    if (item == nullptr)
        return;
    HookPressAndLift(this, item, add);
    Hook(item, &zorpUIItem::add_HoverEntered, &zorpUIItem::remove_HoverEntered, add,
         MethodHandler<Action>(this, "OnItemHoverEnter"));
    Hook(item, &zorpUIItem::add_HoverExited, &zorpUIItem::remove_HoverExited, add,
         MethodHandler<Action>(this, "OnItemHoverExit"));
}

void zorpUIUpDownHoverButton::OnEnable()
{
    Subscribe(true);
}

void zorpUIUpDownHoverButton::OnDisable()
{
    Subscribe(false);
}

// The event goes out only when the over state turns. Hover enter raises it, a press and lift
// during the hover raise nothing, and hover exit raises it again: two calls for four item events.
// The early return keeps a repeated press from raising it twice.
void zorpUIUpDownHoverButton::OnItemPressed()
{
    if (m_isPressedNow)
        return;
    m_isPressedNow = true;
    SetState();
    if (!m_isHoveredNow)
        RaiseWithSender(overChanged, this);
}

void zorpUIUpDownHoverButton::OnItemLifted()
{
    if (!m_isPressedNow)
        return;
    // Cleared before the event, so that a listener asking get_IsOver already gets the new answer.
    m_isPressedNow = false;
    SetState();
    if (!m_isHoveredNow)
        RaiseWithSender(overChanged, this);
}

void zorpUIUpDownHoverButton::OnItemHoverEnter()
{
    if (m_isHoveredNow)
        return;
    m_isHoveredNow = true;
    SetState();
    if (!m_isPressedNow)
        RaiseWithSender(overChanged, this);
}

void zorpUIUpDownHoverButton::OnItemHoverExit()
{
    if (!m_isHoveredNow)
        return;
    m_isHoveredNow = false;
    SetState();
    if (!m_isPressedNow)
        RaiseWithSender(overChanged, this);
}

void zorpUIUpDownHoverButton::set_IsOver(bool value)
{
    if (value == m_isPressedNow && !m_isHoveredNow)
        return;
    // True leaves the pressed flag alone. False has to clear both, since either flag by itself
    // keeps get_IsOver true.
    if (value)
        m_isHoveredNow = true;
    else
        m_isPressedNow = m_isHoveredNow = false;
    SetState();
    // Flags and visuals are settled before the event goes out, because a listener may set the over
    // state of other buttons from inside it, as the drop-down menu does.
    RaiseWithSender(overChanged, this);
    SendControlMessage(m_hoverChangeMessage, this);
}

void zorpUIUpDownHoverButton::SetState()
{
    SetObjectActiveIfPresent(m_liftedVisual.Get(), !m_isPressedNow && !m_isHoveredNow);
    // One object may serve both states. It then needs a single call with the flags joined: with
    // pressed true and hovered false, two separate calls would switch it on and straight off
    // again.
    if (m_pressedVisual == m_hoverVisual)
        SetObjectActiveIfPresent(m_pressedVisual.Get(), m_isPressedNow || m_isHoveredNow);
    else
    {
        SetObjectActiveIfPresent(m_pressedVisual.Get(), m_isPressedNow);
        SetObjectActiveIfPresent(m_hoverVisual.Get(), m_isHoveredNow);
    }
}

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
// For delegate fields: the listeners are links made at run time, so the field stays out of
// serialization.
constexpr uint32_t kRuntime = zembla::kFieldAttrPublic | zembla::kFieldAttrNotSerialized;
constexpr uint32_t kMethod = zembla::kMethodAttrPublic;
constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<zorpUISoundItem>& c)
{
    using K = zorpUISoundItem;
    c.Name("", "zorpUISoundItem").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_pressClip, kPublic);
    ZEMBLA_FIELD(c, K, m_liftClip, kPublic);
    ZEMBLA_FIELD(c, K, m_clickClip, kPublic);
    ZEMBLA_FIELD(c, K, m_releaseClip, kPublic);
    // These names are the strings that Subscribe hands to MethodHandler; a rename has to change
    // both places.
    c.Method<&K::PlayPressClip>("PlayPressClip", kMethod);
    c.Method<&K::PlayLiftClip>("PlayLiftClip", kMethod);
    c.Method<&K::PlayClickClip>("PlayClickClip", kMethod);
    c.Method<&K::PlayReleaseClip>("PlayReleaseClip", kMethod);
    c.Method<&K::OnEnable>("OnEnable", kMessage);
    c.Method<&K::OnDisable>("OnDisable", kMessage);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIUpDownButton>& c)
{
    using K = zorpUIUpDownButton;
    c.Name("", "zorpUIUpDownButton").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_liftedVisual, kPublic);
    ZEMBLA_FIELD(c, K, m_pressedVisual, kPublic);
    ZEMBLA_FIELD(c, K, m_liftOnRelease, kPublic);
    ZEMBLA_FIELD(c, K, m_isPressedNow, kPublic);
    c.Method<&K::OnItemPressed>("OnItemPressed", kMethod);
    c.Method<&K::OnItemLifted>("OnItemLifted", kMethod);
    c.Method<&K::OnEnable>("OnEnable", kMessage);
    c.Method<&K::OnDisable>("OnDisable", kMessage);
    c.Method<&K::Start>("Start", kMessage);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIUpDownHoverButtonHandler>& c)
{
    c.Name("", "zorpUIUpDownHoverButtonHandler")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&zorpUIUpDownHoverButtonHandler::Invoke>("Invoke", kMessage);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIUpDownHoverButton>& c)
{
    using K = zorpUIUpDownHoverButton;
    c.Name("", "zorpUIUpDownHoverButton").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_liftedVisual, kPublic);
    ZEMBLA_FIELD(c, K, m_pressedVisual, kPublic);
    ZEMBLA_FIELD(c, K, m_hoverVisual, kPublic);
    ZEMBLA_FIELD(c, K, m_liftOnRelease, kPublic);
    ZEMBLA_FIELD(c, K, m_isPressedNow, kPublic);
    ZEMBLA_FIELD(c, K, m_isHoveredNow, kPublic);
    ZEMBLA_FIELD(c, K, m_hoverChangeMessage, kPublic);
    ZEMBLA_FIELD(c, K, overChanged, kRuntime);
    c.Method<&K::OnItemPressed>("OnItemPressed", kMethod);
    c.Method<&K::OnItemLifted>("OnItemLifted", kMethod);
    c.Method<&K::OnItemHoverEnter>("OnItemHoverEnter", kMethod);
    c.Method<&K::OnItemHoverExit>("OnItemHoverExit", kMethod);
    c.Method<&K::OnEnable>("OnEnable", kMessage);
    c.Method<&K::OnDisable>("OnDisable", kMessage);
    c.Method<&K::Start>("Start", kMessage);
}

ZEMBLA_REGISTER(zorpUISoundItem);
ZEMBLA_REGISTER(zorpUIUpDownButton);
ZEMBLA_REGISTER(zorpUIUpDownHoverButtonHandler);
ZEMBLA_REGISTER(zorpUIUpDownHoverButton);
} // namespace sprite_ui
