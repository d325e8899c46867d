#pragma once

// A selectable with an on/off value: a primary click or a submit flips it,
// a check-mark graphic fades in when on and out when off, and listeners hear
// every change. A toggle group keeps its members mutually exclusive: at most
// one on and, unless the group allows none, exactly one.
//
// Main thread only.

#include "Platform/Zembla/corlib/Interfaces.h"
#include "managed/OrvexEngine/Events/ScriptEvent.h"
#include "managed/UI/Controls/Selectable.h"
#include "managed/UI/Graphics/CanvasElement.h"

namespace OrvexEngine
{
class ToggleGroup;

enum CheckMarkEffect : int32_t
{
    // The check mark switches at once.
    kCheckMarkEffectNone = 0,
    // It fades over 0.1 s of unscaled time.
    kCheckMarkEffectFade = 1,
};
ZEMBLA_ENUM(CheckMarkEffect);

class ToggleEvent final : public ScriptEvent<bool>
{
    ZEMBLA_CLASS(ToggleEvent, ScriptEvent<bool>)
};

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICanvasElement
{
    ZEMBLA_CLASS(Toggle, Selectable)
public:
    // Fade, the value event, then the selectable's construction.
    void Ctor();

    CheckMarkEffect get_checkMarkEffect() { return m_CheckMarkEffect; }
    void set_checkMarkEffect(CheckMarkEffect value) { m_CheckMarkEffect = value; }
    zembla::Ref<Graphic> get_checkMark() { return m_CheckMark; }
    void set_checkMark(zembla::Ref<Graphic> value) { m_CheckMark = value; }
    zembla::Ref<ToggleEvent> get_valueChanged() { return m_ValueChanged; }
    void set_valueChanged(zembla::Ref<ToggleEvent> value) { m_ValueChanged = value; }
    zembla::Ref<ToggleGroup> get_group() { return m_Group; }
    // Leaves the old group, joins the new one, shows the check mark at once.
    void set_group(zembla::Ref<ToggleGroup> value);
    bool get_isOn() { return m_IsOn; }
    void set_isOn(bool value) { SetOn(value, true); }

    // Stores the value (a group may refuse switching off its only member
    // that is on), shows the check mark and, when asked, tells the listeners
    // the final value. An equal value does nothing.
    void SetOn(bool value, bool notify);
    void OnPointerClick(zembla::Ref<PointerEventData> eventData) override;
    void OnSubmit(zembla::Ref<EventData> eventData) override;

    // A toggle has no rebuild work of its own.
    void RebuildForStage(CanvasUpdateStage) override {}
    void OnLayoutPassDone() override {}
    void OnGraphicPassDone() override {}
    zembla::Ref<Transform> get_elementTransform() override { return get_transform(); }
    bool IsElementDestroyed() override { return IsDestroyed(); }

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;

    CheckMarkEffect m_CheckMarkEffect;
    zembla::Ref<Graphic> m_CheckMark;
    zembla::Ref<ToggleGroup> m_Group;
    zembla::Ref<ToggleEvent> m_ValueChanged;
    bool m_IsOn;

private:
    void Flip();
    void ShowCheckMark(bool instant);
    void JoinGroup(zembla::Ref<ToggleGroup> newGroup, bool storeGroup);
};

class ToggleGroup : public UIBehaviour
{
    ZEMBLA_CLASS(ToggleGroup, UIBehaviour)
public:
    void Ctor();

    bool get_allowNoneOn() { return m_AllowNoneOn; }
    void set_allowNoneOn(bool value) { m_AllowNoneOn = value; }
    // The registered toggles, in registration order.
    zembla::Ref<ManagedList<Toggle>> get_members() { return m_Members; }

    void AddMember(zembla::Ref<Toggle> toggle);
    void RemoveMember(zembla::Ref<Toggle> toggle);
    bool IsMember(Toggle* toggle);
    // Raises the argument error unless the toggle is a member.
    void CheckMember(zembla::Ref<Toggle> toggle);
    // Switches every other member off (their listeners hear it).
    void OnMemberSwitchedOn(zembla::Ref<Toggle> toggle);
    bool AnyOn();
    // A walker over the members that are on, in list order; each step reads
    // the list and the values as they are then.
    zembla::Ref<zembla::IEnumerator> OnMembers();
    // Every member off, whether or not the group allows none on.
    void SwitchAllOff();

    bool m_AllowNoneOn;
    zembla::Ref<ManagedList<Toggle>> m_Members;
};

// The walker of OnMembers.
class ToggleGroupOnMembersWalker final : public zembla::Object, public zembla::IEnumerator
{
    ZEMBLA_CLASS(ToggleGroupOnMembersWalker, zembla::Object)
public:
    bool MoveNext() override;
    zembla::Ref<zembla::Object> get_Current() override { return m_Current; }
    void Reset() override
    {
        m_Index = -1;
        m_Current = zembla::Ref<zembla::Object>();
    }

    zembla::Ref<ToggleGroup> m_Group;
    zembla::Ref<zembla::Object> m_Current;
    int32_t m_Index;
};
} // namespace OrvexEngine
