/*
 * Raises a click event from a left click or a submit, both of which go through PerformClick. A
 * submit additionally applies the pressed state and starts a ButtonFadeRoutine, which waits in
 * unscaled time and then applies the button's current state again. The descriptions at the end
 * register the classes, fields and methods with the runtime.
 */
#include "managed/UI/Controls/Button.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/OrvexEngine/Time.h"

namespace OrvexEngine
{
using zembla::Ref;

void Button::Ctor()
{
    m_OnClick = zembla::New<ButtonClickedEvent>();
    Selectable::Ctor();
}

void Button::PerformClick()
{
    if (!IsActive() || !IsInteractable())
        return;
    m_OnClick->Invoke();
}

void Button::OnPointerClick(Ref<PointerEventData> eventData)
{
    if (eventData->button != kPointerButtonLeft)
        return;
    PerformClick();
}

// The click comes first, so listeners run before the pressed look is applied.
void Button::OnSubmit(Ref<EventData>)
{
    PerformClick();
    // A listener may have deactivated or disabled the button during the click, so both conditions
    // are tested again before the flash starts.
    if (!IsActive() || !IsInteractable())
        return;
    ApplyState(kInteractionStatePressed, false);
    StartCoroutine(ReturnAfterFade());
}

// Sets only the button. The routine depends on m_Step being 0 in a new object, which makes its
// first MoveNext read the duration.
Ref<zembla::IEnumerator> Button::ReturnAfterFade()
{
    Ref<ButtonFadeRoutine> routine = zembla::New<ButtonFadeRoutine>();
    routine->m_Button = this;
    return Ref<zembla::IEnumerator>(routine.Get());
}

bool ButtonFadeRoutine::MoveNext()
{
    if (m_Step == 0)
    {
        m_Duration = m_Button->m_Colors.m_FadeDuration;
        m_Elapsed = 0.0f;
        m_Step = 1;
    }
    else if (m_Step == 1)
        m_Elapsed += Time::get_unscaledDeltaTime();
    else
        return false;
    if (m_Elapsed < m_Duration)
        return true;
    m_Step = 2;
    // The state is read now and not when the flash began, so a change made during the wait is what
    // gets shown.
    m_Button->ApplyState(m_Button->m_CurrentState, false);
    return false;
}

void ButtonFadeRoutine::Reset()
{
    zembla::RaiseNotSupportedException("A button's fade routine cannot be reset.");
}

void ZemblaDescribe(zembla::ClassBuilder<ButtonClickedEvent>& c)
{
    c.Name("OrvexEngine.UI", "ButtonClickedEvent")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    c.DeclaringClass<Button>();
}
ZEMBLA_REGISTER(ButtonClickedEvent);

void ZemblaDescribe(zembla::ClassBuilder<Button>& c)
{
    using B = Button;
    c.Name("OrvexEngine.UI", "Button").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>(&OrderedComponentMenu<"UI/Button", 30>);
    c.Implements<IPointerClickHandler>();
    c.Implements<ISubmitHandler>();
    // The second attribute lets data saved under the name onClick still load into this field.
    ZEMBLA_FIELD(c, B, m_OnClick, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("onClick");
    c.Method<&B::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&B::get_onClick>("get_onClick", kAccessor);
    c.Method<&B::set_onClick>("set_onClick", kAccessor);
    c.Method<&B::PerformClick>("PerformClick", zembla::kMethodAttrPrivate);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&B::OnPointerClick>("OnPointerClick", kVirtual);
    c.Method<&B::OnSubmit>("OnSubmit", kVirtual);
    c.Method<&B::ReturnAfterFade>("ReturnAfterFade", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(Button);

void ZemblaDescribe(zembla::ClassBuilder<ButtonFadeRoutine>& c)
{
    using R = ButtonFadeRoutine;
    c.Name("OrvexEngine.UI", "ButtonFadeRoutine").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrSealed);
    c.DeclaringClass<Button>();
    c.Implements<zembla::IEnumerator>();
    ZEMBLA_FIELD(c, R, m_Button, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, m_Duration, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, m_Elapsed, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, m_Step, zembla::kFieldAttrPrivate);
    constexpr uint32_t kVirtual =
        zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrFinal;
    c.Method<&R::MoveNext>("MoveNext", kVirtual);
    c.Method<&R::get_Current>("get_Current", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&R::Reset>("Reset", kVirtual);
}
ZEMBLA_REGISTER(ButtonFadeRoutine);
} // namespace OrvexEngine
