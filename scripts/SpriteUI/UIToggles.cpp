/*
 * Runs a two-state button, a group that allows one of its buttons on at a time, and a button that
 * cycles through several states. A click or a press, chosen by m_actOnPress, reaches Flip or
 * Advance, which stores the new state, updates the visuals, raises the event and then sends the
 * named message. The group takes no input itself: it listens to its members' toggled events, and
 * its own Flip turns the others off and records and reports the choice. Choosing by index goes
 * through the same events.
 */
#include "scripts/SpriteUI/UIToggles.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "scripts/SpriteKit/KitObjects.h"

namespace sprite_ui
{
using sprite_kit::IsLive;
using zembla::Action;
using zembla::Ref;
using zembla::String;

namespace
{
// The click and press handlers of a toggle, added or removed.
template <class T> void HookClickAndPress(T* toggle, zorpUIItem* item, bool add)
{
    // Both handlers are made anew on each call, so removal relies on delegates being equal by
    // target and method rather than by identity.
    Ref<Action> clicked = MethodHandler<Action>(toggle, "OnItemClicked");
    Ref<Action> pressed = MethodHandler<Action>(toggle, "OnItemPressed");
    // Both events are hooked whatever m_actOnPress says; the handlers test it themselves, so it
    // can change while the button is enabled.
    if (add)
    {
        item->add_Clicked(clicked);
        item->add_PressBegan(pressed);
    }
    else
    {
        item->remove_Clicked(clicked);
        item->remove_PressBegan(pressed);
    }
}
} // namespace

void zorpUIToggleButtonHandler::Invoke(Ref<zorpUIToggleButton> button)
{
    void* arguments[] = {zembla::DelegateArgument(button)};
    InvokeWithArguments(arguments);
}

void zorpUIToggleGroupHandler::Invoke(Ref<zorpUIToggleButtonGroup> group)
{
    void* arguments[] = {zembla::DelegateArgument(group)};
    InvokeWithArguments(arguments);
}

void zorpUIMultiStateToggleHandler::Invoke(Ref<zorpUIMultiStateToggleButton> button)
{
    void* arguments[] = {zembla::DelegateArgument(button)};
    InvokeWithArguments(arguments);
}

// ---- zorpUIToggleButton ----

void zorpUIToggleButton::Ctor()
{
    m_isOn = true;
    m_switchedMessage = String::Empty();
}

void zorpUIToggleButton::OnEnable()
{
    if (zorpUIItem* item = LiveItem())
        HookClickAndPress(this, item, true);
}

void zorpUIToggleButton::OnDisable()
{
    if (zorpUIItem* item = LiveItem())
        HookClickAndPress(this, item, false);
}

// Unlike Flip, this raises toggled without sending the named message, and it can turn off a group
// member that is on.
void zorpUIToggleButton::set_IsOn(bool value)
{
    // Setting the same value raises nothing, which keeps the group's calls on members that are
    // already off from causing more events.
    if (value == m_isOn)
        return;
    // The state is stored before the event because the group's Flip reads it back through
    // get_IsOn.
    m_isOn = value;
    SetState();
    RaiseWithSender(toggled, this);
}

void zorpUIToggleButton::OnItemClicked()
{
    if (!m_actOnPress)
        Flip();
}

void zorpUIToggleButton::OnItemPressed()
{
    if (m_actOnPress)
        Flip();
}

void zorpUIToggleButton::Flip()
{
    // A group member that is on cannot be switched off by its own click or press; it goes off when
    // another member is chosen or the group clears the choice.
    if (m_isOn && m_groupMember)
        return;
    m_isOn = !m_isOn;
    SetState();
    // The event goes first, so a group has already turned the other members off when the message
    // is sent.
    RaiseWithSender(toggled, this);
    SendControlMessage(m_switchedMessage, this);
}

void zorpUIToggleButton::SetState()
{
    SetObjectActiveIfPresent(m_offVisual.Get(), !m_isOn);
    SetObjectActiveIfPresent(m_onVisual.Get(), m_isOn);
}

// ---- zorpUIToggleButtonGroup ----

void zorpUIToggleButtonGroup::Ctor()
{
    m_members = ButtonArray::New(0);
    m_selectionChangedMessage = String::Empty();
}

// Takes over the buttons in m_members, skipping slots without a live button, and then applies the
// stored index.
void zorpUIToggleButtonGroup::JoinMembers()
{
    Ref<ButtonArray> members = m_members;
    for (int32_t i = 0; i < MemberCount(); ++i)
    {
        zorpUIToggleButton* button = (*members)[i].Get();
        if (!IsLive(button))
            continue;
        button->set_IsGroupMember(true);
        // Turned off before the group listens, so this reset does not reach the group's Flip. It
        // also makes a later set_IsOn(true) a real change that raises toggled, which
        // ApplyChosenIndex depends on.
        button->set_IsOn(false);
        button->add_Toggled(MethodHandler<zorpUIToggleButtonHandler>(this, "Flip", 1));
    }
    ApplyChosenIndex();
}

void zorpUIToggleButtonGroup::LeaveMembers()
{
    Ref<ButtonArray> members = m_members;
    for (int32_t i = 0; i < MemberCount(); ++i)
    {
        zorpUIToggleButton* button = (*members)[i].Get();
        if (!IsLive(button))
            continue;
        button->set_IsGroupMember(false);
        // The group stops listening before the button is turned off, so letting members go does
        // not alter the recorded choice.
        button->remove_Toggled(MethodHandler<zorpUIToggleButtonHandler>(this, "Flip", 1));
        button->set_IsOn(false);
    }
}

void zorpUIToggleButtonGroup::ReplaceMembers(Ref<ButtonArray> members)
{
    // The old members have to be released while m_members still holds them, or they would go on
    // reporting to this group. m_chosenIndex outlives the swap: 1 selects the second button of the
    // new array, while 5 in an array of three ends up as -1.
    LeaveMembers();
    m_members = members;
    JoinMembers();
}

void zorpUIToggleButtonGroup::set_ChosenIndex(int32_t value)
{
    if (value == m_chosenIndex)
        return;
    m_chosenIndex = value;
    ApplyChosenIndex();
}

// Turning the button on is enough for a valid index: its toggled event calls Flip, which does the
// rest. Going from 0 to 1 turns button 1 on, Flip turns button 0 off, and the change is reported
// once.
void zorpUIToggleButtonGroup::ApplyChosenIndex()
{
    if (m_chosenIndex >= 0 && m_chosenIndex < MemberCount() && IsLive((*m_members)[m_chosenIndex].Get()))
    {
        (*m_members)[m_chosenIndex]->set_IsOn(true);
        return;
    }
    // An index out of range, or one whose button is not live, clears the choice: Flip with null
    // turns every live member off and reports only if a member had been chosen.
    m_chosenIndex = -1;
    Flip(nullptr);
}

void zorpUIToggleButtonGroup::Flip(Ref<zorpUIToggleButton> button)
{
    // Turning the others off below raises their events and calls this method again; those nested
    // calls end here because their button is off.
    if (button != nullptr && !button->get_IsOn())
        return;
    Ref<ButtonArray> members = m_members;
    for (int32_t i = 0; i < MemberCount(); ++i)
    {
        zorpUIToggleButton* other = (*members)[i].Get();
        if (IsLive(other) && other != button.Get())
            other->set_IsOn(false);
    }
    // Choosing the same member again still turns the others off but is not reported.
    if (button == m_chosenMember)
        return;
    m_chosenMember = button;
    // The index is looked up from the button, since a click on a member supplies no index; a
    // button that is not in the array gives -1.
    m_chosenIndex = -1;
    for (int32_t i = 0; i < MemberCount(); ++i)
        if ((*members)[i] == button)
        {
            m_chosenIndex = i;
            break;
        }
    // Both the member and the index are up to date before receivers are told.
    RaiseWithSender(selectionChanged, this);
    SendNamedMessage(m_ownMessageTarget.Get(), m_selectionChangedMessage, this);
}

// ---- zorpUIMultiStateToggleButton ----

void zorpUIMultiStateToggleButton::Ctor()
{
    m_stateVisuals = zembla::Array<Ref<OrvexEngine::GameObject>>::New(0);
    m_stateMessage = String::Empty();
}

void zorpUIMultiStateToggleButton::OnEnable()
{
    if (zorpUIItem* item = LiveItem())
        HookClickAndPress(this, item, true);
}

void zorpUIMultiStateToggleButton::OnDisable()
{
    if (zorpUIItem* item = LiveItem())
        HookClickAndPress(this, item, false);
}

void zorpUIMultiStateToggleButton::set_Index(int32_t value)
{
    const int32_t count = StateCount();
    value = value < 0 ? 0 : (value > count ? count : value);
    // An unchanged index reports nothing. A changed one sends the named message too, even when set
    // by code, unlike set_IsOn of the two-state button.
    if (value == m_stateIndex)
        return;
    m_stateIndex = value;
    SetState();
    RaiseWithSender(stateChanged, this);
    SendControlMessage(m_stateMessage, this);
}

// With three states the index runs 0, 1, 2 and back to 0. With a single state it stays at 0, so
// set_Index returns without an event.
void zorpUIMultiStateToggleButton::Advance()
{
    set_Index(m_stateIndex + 1 < StateCount() ? m_stateIndex + 1 : 0);
}

void zorpUIMultiStateToggleButton::OnItemClicked()
{
    if (!m_actOnPress)
        Advance();
}

void zorpUIMultiStateToggleButton::OnItemPressed()
{
    if (m_actOnPress)
        Advance();
}

void zorpUIMultiStateToggleButton::SetState()
{
    Ref<zembla::Array<Ref<OrvexEngine::GameObject>>> visuals = m_stateVisuals;
    for (int32_t i = 0; i < StateCount(); ++i)
    {
        OrvexEngine::GameObject* visual = (*visuals)[i].Get();
        // A slot without a live visual still counts as a state; it just has nothing to show.
        if (!IsLive(visual))
            continue;
        // SetActive is called only where the visual's activity in the hierarchy differs from what
        // the index asks for.
        const bool shown = visual->get_activeInHierarchy();
        if (i == m_stateIndex && !shown)
            visual->SetActive(true);
        else if (i != m_stateIndex && shown)
            visual->SetActive(false);
    }
}

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
// For the events, whose handlers are attached at run time and are not stored with the object.
constexpr uint32_t kRuntime = zembla::kFieldAttrPublic | zembla::kFieldAttrNotSerialized;
constexpr uint32_t kMethod = zembla::kMethodAttrPublic;
constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
constexpr uint32_t kHandlerType = zembla::kTypeAttrPublic | zembla::kTypeAttrSealed;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<zorpUIToggleButtonHandler>& c)
{
    c.Name("", "zorpUIToggleButtonHandler").Image("AppScripts").Flags(kHandlerType);
    c.Method<&zorpUIToggleButtonHandler::Invoke>("Invoke", kMessage);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIToggleGroupHandler>& c)
{
    c.Name("", "zorpUIToggleGroupHandler").Image("AppScripts").Flags(kHandlerType);
    c.Method<&zorpUIToggleGroupHandler::Invoke>("Invoke", kMessage);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIMultiStateToggleHandler>& c)
{
    c.Name("", "zorpUIMultiStateToggleHandler").Image("AppScripts").Flags(kHandlerType);
    c.Method<&zorpUIMultiStateToggleHandler::Invoke>("Invoke", kMessage);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIToggleButton>& c)
{
    using K = zorpUIToggleButton;
    c.Name("", "zorpUIToggleButton").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_offVisual, kPublic);
    ZEMBLA_FIELD(c, K, m_onVisual, kPublic);
    ZEMBLA_FIELD(c, K, m_actOnPress, kPublic);
    ZEMBLA_FIELD(c, K, m_isOn, kPublic);
    ZEMBLA_FIELD(c, K, m_groupMember, kPublic);
    ZEMBLA_FIELD(c, K, m_switchedMessage, kPublic);
    ZEMBLA_FIELD(c, K, toggled, kRuntime);
    c.Method<&K::OnItemClicked>("OnItemClicked", kMethod);
    c.Method<&K::OnItemPressed>("OnItemPressed", kMethod);
    c.Method<&K::OnEnable>("OnEnable", kMessage);
    c.Method<&K::OnDisable>("OnDisable", kMessage);
    c.Method<&K::Start>("Start", kMessage);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIToggleControl>& c)
{
    c.Name("", "zorpUIToggleControl").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, zorpUIToggleControl, m_authoringReference, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIToggleButtonGroup>& c)
{
    using K = zorpUIToggleButtonGroup;
    c.Name("", "zorpUIToggleButtonGroup").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_members, kPublic);
    ZEMBLA_FIELD(c, K, m_ownMessageTarget, kPublic);
    ZEMBLA_FIELD(c, K, m_chosenIndex, kPublic);
    ZEMBLA_FIELD(c, K, m_chosenMember, kPublic);
    ZEMBLA_FIELD(c, K, m_selectionChangedMessage, kPublic);
    ZEMBLA_FIELD(c, K, selectionChanged, kRuntime);
    // JoinMembers and LeaveMembers bind this method by the string "Flip", so the name has to
    // change in all three places together.
    c.Method<&K::Flip>("Flip", kMethod);
    c.Method<&K::Start>("Start", kMessage);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIMultiStateToggleButton>& c)
{
    using K = zorpUIMultiStateToggleButton;
    c.Name("", "zorpUIMultiStateToggleButton").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_stateVisuals, kPublic);
    ZEMBLA_FIELD(c, K, m_actOnPress, kPublic);
    ZEMBLA_FIELD(c, K, m_stateIndex, kPublic);
    ZEMBLA_FIELD(c, K, m_stateMessage, kPublic);
    ZEMBLA_FIELD(c, K, stateChanged, kRuntime);
    c.Method<&K::OnItemClicked>("OnItemClicked", kMethod);
    c.Method<&K::OnItemPressed>("OnItemPressed", kMethod);
    c.Method<&K::OnEnable>("OnEnable", kMessage);
    c.Method<&K::OnDisable>("OnDisable", kMessage);
    c.Method<&K::Start>("Start", kMessage);
}

ZEMBLA_REGISTER(zorpUIToggleButtonHandler);
ZEMBLA_REGISTER(zorpUIToggleGroupHandler);
ZEMBLA_REGISTER(zorpUIMultiStateToggleHandler);
ZEMBLA_REGISTER(zorpUIToggleButton);
ZEMBLA_REGISTER(zorpUIToggleControl);
ZEMBLA_REGISTER(zorpUIToggleButtonGroup);
ZEMBLA_REGISTER(zorpUIMultiStateToggleButton);
} // namespace sprite_ui
