/*
 * Implements an on/off switch with a fading check mark, and a group that keeps at most one of its
 * members on. Clicks and submits go through Flip, while SetOn stores the state, applies the
 * group's rule, updates the check mark and tells the listeners. A toggle is listed in its group
 * only while it is active: JoinGroup adds it on enabling and takes it out on disabling. The group
 * in turn switches its other members off when one goes on, so calls run in both directions between
 * the two classes. A small enumerator walks the members that are on, and the last part describes
 * the types to the Zembla runtime.
 */
#include "managed/UI/Controls/Toggle.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/CanvasRenderer.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/UI/Graphics/Graphic.h"

#include <string>

namespace OrvexEngine
{
using zembla::Ref;

namespace
{
// Used for changes that are meant to be seen. An instant update passes a duration of zero instead.
constexpr float kCheckMarkFadeSeconds = 0.1f;

std::string NameOrNothing(OrvexEngine::Object* object)
{
    // CheckMember also builds its message for a null toggle, so the name must not be asked for
    // before this test.
    if (!OrvexEngine::Object::op_Implicit(object))
        return "Nothing";
    return object->get_name()->ToUtf8();
}
} // namespace

// ---- toggle ----

void Toggle::Ctor()
{
    m_CheckMarkEffect = kCheckMarkEffectFade;
    // Created ahead of the base constructor, so the event is there for whatever that constructor
    // calls.
    m_ValueChanged = zembla::New<ToggleEvent>();
    Selectable::Ctor();
}

void Toggle::set_group(Ref<ToggleGroup> value)
{
    // Leaves the old group before entering the new one. The check mark is then set without a fade,
    // as this is a change of setup and not a switch by the user.
    JoinGroup(value, true);
    ShowCheckMark(true);
}

// Stores the state under the group's rule. In a group that requires one member on, switching off
// the last one is turned back into on, so the value kept can differ from the one asked for.
void Toggle::SetOn(bool value, bool notify)
{
    // Also ends the chain of calls early for group members that are already off.
    if (value == m_IsOn)
        return;
    ToggleGroup* group = m_Group.Get();
    // An inactive toggle is not listed in its group, so it takes the value as given and leaves the
    // members alone.
    const bool inGroup = OrvexEngine::Object::op_Implicit(group) && IsActive();
    // A toggle its group does not list is refused before anything is stored.
    // Its own value is not among the members, so AnyOn is the same before and
    // after the store.
    if (inGroup && !group->IsMember(this) && (value || (!group->AnyOn() && !group->m_AllowNoneOn)))
        group->CheckMember(this);
    m_IsOn = value;
    // Read after the store on purpose: AnyOn now counts this toggle with its new value. If the
    // only member that was on goes off, AnyOn is false and, unless none may be on, the toggle is
    // switched back on.
    if (inGroup && (m_IsOn || (!group->AnyOn() && !group->m_AllowNoneOn)))
    {
        // Set before the group is called, so that other members going off through SetOn find one
        // member on and are allowed to.
        m_IsOn = true;
        group->OnMemberSwitchedOn(this);
    }
    // Without the fade effect the check mark changes at once.
    ShowCheckMark(m_CheckMarkEffect == kCheckMarkEffectNone);
    // Passes the value that was kept, which is true when the group turned a switch-off back.
    if (notify)
        m_ValueChanged->Invoke(m_IsOn);
}

// The one path for user input, from pointer or submit. The test stands here so that code can still
// set a toggle that the user may not operate.
void Toggle::Flip()
{
    if (!IsActive() || !IsInteractable())
        return;
    set_isOn(!m_IsOn);
}

void Toggle::OnPointerClick(Ref<PointerEventData> eventData)
{
    if (eventData->button != kPointerButtonLeft)
        return;
    Flip();
}

void Toggle::OnSubmit(Ref<EventData>)
{
    Flip();
}

// Only the alpha shows the state, 1 for on and 0 for off. OnDidApplyAnimationProperties depends on
// this when it reads the state back from the check mark.
void Toggle::ShowCheckMark(bool instant)
{
    if (!OrvexEngine::Object::op_Implicit(m_CheckMark.Get()))
        return;
    m_CheckMark->FadeAlphaTo(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : kCheckMarkFadeSeconds, true);
}

// Moves the toggle between groups. With storeGroup false only the membership changes and m_Group
// stays, which is how OnDisable leaves the group and OnEnable finds it again.
void Toggle::JoinGroup(Ref<ToggleGroup> newGroup, bool storeGroup)
{
    // Kept for the comparison at the end, as m_Group may be overwritten before it.
    Ref<ToggleGroup> old = m_Group;
    if (OrvexEngine::Object::op_Implicit(m_Group.Get()))
        m_Group->RemoveMember(this);
    if (storeGroup)
        m_Group = newGroup;
    // Looks at m_Group and not at newGroup. When OnDisable passes an empty group, m_Group is still
    // set, so it is IsActive() being false by then that keeps the toggle from being added straight
    // back.
    if (OrvexEngine::Object::op_Implicit(m_Group.Get()) && IsActive())
        m_Group->AddMember(this);
    // A toggle that is already on takes over when it enters a different group, and the others go
    // off. Rejoining the same group in OnEnable does not count as entering.
    if (OrvexEngine::Object::op_Implicit(newGroup.Get()) &&
        !OrvexEngine::Object::op_Equality(newGroup.Get(), old.Get()) && m_IsOn && IsActive())
        m_Group->OnMemberSwitchedOn(this);
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    // Adds the toggle to the group it already refers to, so there is nothing to store.
    JoinGroup(m_Group, false);
    ShowCheckMark(true);
}

void Toggle::Start()
{
    ShowCheckMark(true);
}

void Toggle::OnDisable()
{
    // Leaves the list so that the group no longer counts or switches a disabled toggle.
    JoinGroup(Ref<ToggleGroup>(), false);
    Selectable::OnDisable();
}

// Animation has written m_IsOn directly, while the check mark still shows the state from before.
// Comparing the two reveals the change.
void Toggle::OnDidApplyAnimationProperties()
{
    if (OrvexEngine::Object::op_Implicit(m_CheckMark.Get()))
    {
        const bool shown = !Mathf::Approximately(m_CheckMark->get_canvasRenderer()->GetColor().a, 0.0f);
        if (m_IsOn != shown)
        {
            // Puts the old state back so that SetOn sees a real change and runs in full. If
            // animation wrote true while the alpha is 0, shown is false: m_IsOn becomes false, and
            // SetOn(true) applies the group rule, the fade and the event. Without this step SetOn
            // would return at once.
            m_IsOn = shown;
            SetOn(!shown, true);
        }
    }
    Selectable::OnDidApplyAnimationProperties();
}

// ---- group ----

void ToggleGroup::Ctor()
{
    m_Members = zembla::New<ManagedList<Toggle>>();
}

// Compares by identity, not by engine equality, so the answer is about this very object.
bool ToggleGroup::IsMember(Toggle* toggle)
{
    const int32_t count = m_Members->get_Count();
    for (int32_t i = 0; i < count; ++i)
        if (m_Members->get_Item(i).Get() == toggle)
            return true;
    return false;
}

void ToggleGroup::AddMember(Ref<Toggle> toggle)
{
    // Keeps each toggle in the list at most once, which is why RemoveMember may stop at the first
    // match.
    if (!IsMember(toggle.Get()))
        m_Members->Add(toggle);
}

// A toggle that is not listed is ignored, so leaving twice does no harm.
void ToggleGroup::RemoveMember(Ref<Toggle> toggle)
{
    const int32_t count = m_Members->get_Count();
    for (int32_t i = 0; i < count; ++i)
        if (m_Members->get_Item(i).Get() == toggle.Get())
        {
            m_Members->RemoveAt(i);
            return;
        }
}

// Raises an argument exception for a null or unlisted toggle. SetOn triggers it before storing, so
// a refused toggle keeps its state.
void ToggleGroup::CheckMember(Ref<Toggle> toggle)
{
    if (toggle.IsNull() || !IsMember(toggle.Get()))
    {
        const std::string message = "Toggle " + NameOrNothing(toggle.Get()) +
                                    " is not a member of toggle group " + NameOrNothing(this) + ".";
        zembla::RaiseArgumentException(message.c_str());
    }
}

void ToggleGroup::OnMemberSwitchedOn(Ref<Toggle> toggle)
{
    CheckMember(toggle);
    // By index over the live list: a listener may change the membership.
    for (int32_t i = 0; i < m_Members->get_Count(); ++i)
    {
        // Held in a local reference, so the member stays valid here even if a listener removes it
        // from the list during the call.
        Ref<Toggle> member = m_Members->get_Item(i);
        if (member.Get() != toggle.Get())
            member->set_isOn(false);
    }
}

// Reads the members' current state each time and keeps no count that could fall behind. SetOn
// relies on this right after storing a new value.
bool ToggleGroup::AnyOn()
{
    const int32_t count = m_Members->get_Count();
    for (int32_t i = 0; i < count; ++i)
        if (m_Members->get_Item(i)->m_IsOn)
            return true;
    return false;
}

Ref<zembla::IEnumerator> ToggleGroup::OnMembers()
{
    Ref<ToggleGroupOnMembersWalker> walker = zembla::New<ToggleGroupOnMembersWalker>();
    walker->m_Group = this;
    // One before the first member, because MoveNext advances before it looks.
    walker->m_Index = -1;
    return Ref<zembla::IEnumerator>(walker.Get());
}

void ToggleGroup::SwitchAllOff()
{
    const bool allowNoneOn = m_AllowNoneOn;
    // Lifts the rule for the length of the loop. Otherwise the last member on would be switched
    // back on by SetOn. The setting is restored afterwards.
    m_AllowNoneOn = true;
    for (int32_t i = 0; i < m_Members->get_Count(); ++i)
        m_Members->get_Item(i)->set_isOn(false);
    m_AllowNoneOn = allowNoneOn;
}

// Walks the live list and skips members that are off. With the states off, on, off, on it stops at
// index 1, then at 3, and then returns false.
bool ToggleGroupOnMembersWalker::MoveNext()
{
    ManagedList<Toggle>* members = m_Group->m_Members.Get();
    while (++m_Index < members->get_Count())
    {
        Ref<Toggle> member = members->get_Item(m_Index);
        if (member->m_IsOn)
        {
            m_Current = Ref<zembla::Object>(member.Get());
            return true;
        }
    }
    // Parks the index at the end instead of letting it grow with each further call, and drops the
    // current member so that it is not kept alive.
    m_Index = members->get_Count();
    m_Current = Ref<zembla::Object>();
    return false;
}

// ---- descriptions ----

void ZemblaDescribe(zembla::ClassBuilder<CheckMarkEffect>& c)
{
    c.Name("OrvexEngine.UI", "CheckMarkEffect").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(CheckMarkEffect);

void ZemblaDescribe(zembla::ClassBuilder<ToggleEvent>& c)
{
    c.Name("OrvexEngine.UI", "ToggleEvent")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    // Makes the event a nested type of Toggle in the runtime's view, although it stands on its own
    // in C++.
    c.DeclaringClass<Toggle>();
}
ZEMBLA_REGISTER(ToggleEvent);

namespace
{
zembla::Object* RequiresRectTransform()
{
    return zembla::New<RequiresComponentsAttribute>(Ref<zembla::SystemType>(TypeOf<RectTransform>()))
        .AsObject();
}
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<Toggle>& c)
{
    using T = Toggle;
    c.Name("OrvexEngine.UI", "Toggle").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>(&OrderedComponentMenu<"UI/Toggle", 31>);
    c.Attribute<RequiresComponentsAttribute>(&RequiresRectTransform);
    c.Implements<IPointerClickHandler>();
    c.Implements<ISubmitHandler>();
    c.Implements<ICanvasElement>();
    ZEMBLA_FIELD(c, T, m_CheckMarkEffect, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, T, m_CheckMark, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, T, m_Group, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, T, m_ValueChanged, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    // Data saved under the name m_IsActive still loads into this field. Without the second
    // attribute such toggles would lose their saved state.
    ZEMBLA_FIELD(c, T, m_IsOn, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("m_IsActive");
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&T::get_checkMarkEffect>("get_checkMarkEffect", kAccessor);
    c.Method<&T::set_checkMarkEffect>("set_checkMarkEffect", kAccessor);
    c.Method<&T::get_checkMark>("get_checkMark", kAccessor);
    c.Method<&T::set_checkMark>("set_checkMark", kAccessor);
    c.Method<&T::get_valueChanged>("get_valueChanged", kAccessor);
    c.Method<&T::set_valueChanged>("set_valueChanged", kAccessor);
    c.Method<&T::get_group>("get_group", kAccessor);
    c.Method<&T::set_group>("set_group", kAccessor);
    c.Method<&T::get_isOn>("get_isOn", kAccessor);
    c.Method<&T::set_isOn>("set_isOn", kAccessor);
    c.Method<&T::SetOn>("SetOn", zembla::kMethodAttrPublic);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&T::OnPointerClick>("OnPointerClick", kVirtual);
    c.Method<&T::OnSubmit>("OnSubmit", kVirtual);
    c.Method<&T::RebuildForStage>("RebuildForStage", kVirtual);
    c.Method<&T::OnLayoutPassDone>("OnLayoutPassDone", kVirtual);
    c.Method<&T::OnGraphicPassDone>("OnGraphicPassDone", kVirtual);
    c.Method<&T::get_elementTransform>("get_elementTransform", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&T::IsElementDestroyed>("IsElementDestroyed", kVirtual);
    constexpr uint32_t kOverride = zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual;
    c.Method<&T::OnEnable>("OnEnable", kOverride);
    c.Method<&T::Start>("Start", kOverride);
    c.Method<&T::OnDisable>("OnDisable", kOverride);
    c.Method<&T::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", kOverride);
}
ZEMBLA_REGISTER(Toggle);

void ZemblaDescribe(zembla::ClassBuilder<ToggleGroup>& c)
{
    using G = ToggleGroup;
    c.Name("OrvexEngine.UI", "ToggleGroup").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>(&OrderedComponentMenu<"UI/Toggle Group", 32>);
    ZEMBLA_FIELD(c, G, m_AllowNoneOn, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    // The list is not saved: active toggles fill it again through OnEnable. InitOnly matches the
    // code, where only the constructor assigns it.
    ZEMBLA_FIELD(c, G, m_Members,
                 zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized | zembla::kFieldAttrInitOnly);
    c.Method<&G::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&G::get_allowNoneOn>("get_allowNoneOn", kAccessor);
    c.Method<&G::set_allowNoneOn>("set_allowNoneOn", kAccessor);
    c.Method<&G::AddMember>("AddMember", zembla::kMethodAttrPublic);
    c.Method<&G::RemoveMember>("RemoveMember", zembla::kMethodAttrPublic);
    c.Method<&G::OnMemberSwitchedOn>("OnMemberSwitchedOn", zembla::kMethodAttrPublic);
    c.Method<&G::AnyOn>("AnyOn", zembla::kMethodAttrPublic);
    c.Method<&G::OnMembers>("OnMembers", zembla::kMethodAttrPublic);
    c.Method<&G::SwitchAllOff>("SwitchAllOff", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(ToggleGroup);

void ZemblaDescribe(zembla::ClassBuilder<ToggleGroupOnMembersWalker>& c)
{
    using W = ToggleGroupOnMembersWalker;
    c.Name("OrvexEngine.UI", "ToggleGroupOnMembersWalker")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrSealed);
    c.DeclaringClass<ToggleGroup>();
    c.Implements<zembla::IEnumerator>();
    ZEMBLA_FIELD(c, W, m_Group, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, W, m_Current, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, W, m_Index, zembla::kFieldAttrPrivate);
    // Final fits the sealed class: the methods are virtual only to implement the enumerator
    // interface.
    constexpr uint32_t kVirtual =
        zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrFinal;
    c.Method<&W::MoveNext>("MoveNext", kVirtual);
    c.Method<&W::get_Current>("get_Current", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&W::Reset>("Reset", kVirtual);
}
ZEMBLA_REGISTER(ToggleGroupOnMembersWalker);
} // namespace OrvexEngine
