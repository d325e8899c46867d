#pragma once

// The toggles: zorpUIToggleButton (on or off, one object shown per state),
// zorpUIToggleControl (the same under a type of its own), the radio-style
// zorpUIToggleButtonGroup, which keeps exactly one member on once the user
// has clicked, and zorpUIMultiStateToggleButton, which cycles through its
// state objects. Initial states are applied at start, and the group joins its
// members there, after every member has woken. Main thread only.

#include "Platform/Zembla/corlib/Array.h"
#include "scripts/SpriteUI/UIBaseItemControl.h"

namespace sprite_ui
{
class zorpUIToggleButton;
class zorpUIToggleButtonGroup;
class zorpUIMultiStateToggleButton;

// Takes the button whose state changed.
class zorpUIToggleButtonHandler final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(zorpUIToggleButtonHandler, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<zorpUIToggleButton> button);
};

// Takes the group whose selection changed.
class zorpUIToggleGroupHandler final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(zorpUIToggleGroupHandler, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<zorpUIToggleButtonGroup> group);
};

// Takes the multi-state button whose state changed.
class zorpUIMultiStateToggleHandler final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(zorpUIMultiStateToggleHandler, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<zorpUIMultiStateToggleButton> button);
};

class zorpUIToggleButton : public zorpUIBaseItemControl
{
    ZEMBLA_CLASS(zorpUIToggleButton, zorpUIBaseItemControl)
public:
    void Ctor();

    bool get_IsOn() const { return m_isOn; }
    // A change shows the state and raises Toggled; no message.
    void set_IsOn(bool value);
    bool get_IsGroupMember() const { return m_groupMember; }
    void set_IsGroupMember(bool value) { m_groupMember = value; }

    void OnItemClicked();
    void OnItemPressed();
    // The user's toggle: an on member of a group ignores it; else the state
    // flips, Toggled is raised and the switched message sent.
    void Flip();
    void SetState();

    void add_Toggled(zembla::Ref<zorpUIToggleButtonHandler> handler) { AddHandler(toggled, handler); }
    void remove_Toggled(zembla::Ref<zorpUIToggleButtonHandler> handler) { RemoveHandler(toggled, handler); }

    // ---- engine entry points ----
    void OnEnable();
    void OnDisable();
    void Start() { SetState(); }

    // ---- serialized ----
    zembla::Ref<OrvexEngine::GameObject> m_offVisual;
    zembla::Ref<OrvexEngine::GameObject> m_onVisual;
    bool m_actOnPress;
    bool m_isOn;
    bool m_groupMember;
    zembla::Ref<zembla::String> m_switchedMessage;

    zembla::Ref<zorpUIToggleButtonHandler> toggled;

private:
    void Subscribe(bool add);
};

class zorpUIToggleControl : public zorpUIToggleButton
{
    ZEMBLA_CLASS(zorpUIToggleControl, zorpUIToggleButton)
public:
    void Ctor() { zorpUIToggleButton::Ctor(); }

    // Kept for the authoring tools; nothing at run time reads it.
    zembla::Ref<OrvexEngine::Object> m_authoringReference;
};

class zorpUIToggleButtonGroup : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpUIToggleButtonGroup, OrvexEngine::MonoBehaviour)
public:
    using ButtonArray = zembla::Array<zembla::Ref<zorpUIToggleButton>>;

    void Ctor();

    zembla::Ref<ButtonArray> get_Members() const { return m_members; }
    int32_t get_ChosenIndex() const { return m_chosenIndex; }
    // A change turns that member on; an index outside the members clears
    // every member and stores -1.
    void set_ChosenIndex(int32_t value);
    zembla::Ref<zorpUIToggleButton> get_ChosenMember() const { return m_chosenMember; }
    void set_ChosenMember(zembla::Ref<zorpUIToggleButton> value) { Flip(value); }
    // Leaves the old members and joins the new ones; the chosen index stays.
    void ReplaceMembers(zembla::Ref<ButtonArray> members);

    void JoinMembers();
    void LeaveMembers();
    void ApplyChosenIndex();
    // A member turned on (or none): every other member goes off and the
    // selection follows. A member turned off changes nothing.
    void Flip(zembla::Ref<zorpUIToggleButton> button);

    void add_SelectionChanged(zembla::Ref<zorpUIToggleGroupHandler> handler)
    {
        AddHandler(selectionChanged, handler);
    }
    void remove_SelectionChanged(zembla::Ref<zorpUIToggleGroupHandler> handler)
    {
        RemoveHandler(selectionChanged, handler);
    }

    // ---- engine entry points ----
    void Start() { JoinMembers(); }

    // ---- serialized ----
    zembla::Ref<ButtonArray> m_members;
    zembla::Ref<OrvexEngine::GameObject> m_ownMessageTarget;
    int32_t m_chosenIndex;
    zembla::Ref<zorpUIToggleButton> m_chosenMember;
    zembla::Ref<zembla::String> m_selectionChangedMessage;

    zembla::Ref<zorpUIToggleGroupHandler> selectionChanged;

private:
    int32_t MemberCount() const { return m_members != nullptr ? m_members->Length() : 0; }
};

class zorpUIMultiStateToggleButton : public zorpUIBaseItemControl
{
    ZEMBLA_CLASS(zorpUIMultiStateToggleButton, zorpUIBaseItemControl)
public:
    void Ctor();

    int32_t get_Index() const { return m_stateIndex; }
    // Clamped to 0..the number of states (the number itself shows none); a
    // change shows it, raises StateChanged and sends the message.
    void set_Index(int32_t value);

    void OnItemClicked();
    void OnItemPressed();
    void SetState();

    void add_StateChanged(zembla::Ref<zorpUIMultiStateToggleHandler> handler)
    {
        AddHandler(stateChanged, handler);
    }
    void remove_StateChanged(zembla::Ref<zorpUIMultiStateToggleHandler> handler)
    {
        RemoveHandler(stateChanged, handler);
    }

    // ---- engine entry points ----
    void OnEnable();
    void OnDisable();
    void Start() { SetState(); }

    // ---- serialized ----
    zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::GameObject>>> m_stateVisuals;
    bool m_actOnPress;
    int32_t m_stateIndex;
    zembla::Ref<zembla::String> m_stateMessage;

    zembla::Ref<zorpUIMultiStateToggleHandler> stateChanged;

private:
    int32_t StateCount() const { return m_stateVisuals != nullptr ? m_stateVisuals->Length() : 0; }
    void Advance();
    void Subscribe(bool add);
};
} // namespace sprite_ui
