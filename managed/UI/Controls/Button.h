#pragma once

// A selectable raising one event when it is clicked with the primary pointer
// button or submitted. A submit also flashes the pressed look for the fade
// duration of its colours, in unscaled time, then shows the derived state.
//
// Main thread only.

#include "Platform/Zembla/corlib/Interfaces.h"
#include "managed/OrvexEngine/Events/ScriptEvent.h"
#include "managed/UI/Controls/Selectable.h"

namespace OrvexEngine
{
class ButtonClickedEvent final : public ScriptEvent<>
{
    ZEMBLA_CLASS(ButtonClickedEvent, ScriptEvent<>)
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler
{
    ZEMBLA_CLASS(Button, Selectable)
public:
    // The click event, then the selectable's construction.
    void Ctor();

    zembla::Ref<ButtonClickedEvent> get_onClick() { return m_OnClick; }
    void set_onClick(zembla::Ref<ButtonClickedEvent> value) { m_OnClick = value; }

    // Invokes the click event while the button is active and interactable.
    void PerformClick();
    void OnPointerClick(zembla::Ref<PointerEventData> eventData) override;
    void OnSubmit(zembla::Ref<EventData> eventData) override;
    // The routine of the pressed flash: waits the fade duration, then shows
    // the stored derived state.
    zembla::Ref<zembla::IEnumerator> ReturnAfterFade();

    zembla::Ref<ButtonClickedEvent> m_OnClick;
};

// The steps of one pressed flash.
class ButtonFadeRoutine final : public zembla::Object, public zembla::IEnumerator
{
    ZEMBLA_CLASS(ButtonFadeRoutine, zembla::Object)
public:
    bool MoveNext() override;
    zembla::Ref<zembla::Object> get_Current() override { return zembla::Ref<zembla::Object>(); }
    void Reset() override;

    zembla::Ref<Button> m_Button;
    float m_Duration;
    float m_Elapsed;
    // 0 before the first step, 1 while waiting, 2 when ended.
    int32_t m_Step;
};
} // namespace OrvexEngine
