/*
 * Turns the input polled each frame into events, leaving presses, moves, drags and hover to
 * helpers shared through the pointer module base. Both modules keep two mouse positions:
 * TickModule shifts the current one into the last one, and ShouldActivate compares them, so it
 * sees fresh movement only after a tick. In the standalone module, Process first offers the
 * selected object its update event, then navigation, and only then handles pointers. The describe
 * functions at the end give the runtime each class's name, fields and methods.
 */
#include "managed/UI/Events/StandaloneInputModules.h"

#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/UI/Events/EventDispatch.h"

#include <string>

namespace OrvexEngine
{
using zembla::Ref;

namespace
{
// Uses the engine's own comparison with null rather than a plain pointer test, so the engine
// decides what counts as a missing object.
bool IsLive(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Inequality(object, nullptr);
}

Vector2 MousePosition()
{
    const Vector3 mouse = Input::get_mousePosition();
    return Vector2(mouse.x, mouse.y);
}

// Callers only compare the result with zero, so no square root is needed.
float SquaredLength(Vector2 v)
{
    return v.x * v.x + v.y * v.y;
}

// Some touch of the frame is down (began, moved or stationary).
bool AnyTouchDown()
{
    const int32_t count = Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // A touch in another phase, such as one that has just ended, does not count, so a lifting
        // finger alone does not make a module want activation.
        const TouchPhase phase = Input::GetTouch(i).get_phase();
        if (phase == TouchPhase::Began || phase == TouchPhase::Moved || phase == TouchPhase::Stationary)
            return true;
    }
    return false;
}
} // namespace

// ---- StandaloneInputModule ----

void StandaloneInputModule::Ctor()
{
    m_HorizontalAxis = zembla::String::FromUtf8("Horizontal");
    m_VerticalAxis = zembla::String::FromUtf8("Vertical");
    m_SubmitButton = zembla::String::FromUtf8("Submit");
    m_CancelButton = zembla::String::FromUtf8("Cancel");
    // Ten actions per second puts 0.1 s between repeated moves; the delay below makes the first
    // repeat wait 0.5 s instead.
    m_InputActionsPerSecond = 10.0f;
    m_RepeatDelay = 0.5f;
    PointerInputModule::Ctor();
}

void StandaloneInputModule::TickModule()
{
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = MousePosition();
}

// Forcing the module skips the device checks here, but not the base class's say in ShouldActivate.
bool StandaloneInputModule::IsSupported()
{
    return m_ForceModuleActive || Input::get_mousePresent() || Input::get_touchInputSupported();
}

bool StandaloneInputModule::ShouldActivate()
{
    if (!PointerInputModule::ShouldActivate())
        return false;
    // One sign of use is enough: a submit or cancel press, a navigation axis off zero, mouse
    // movement since the last tick, a left click or a touch that is down.
    return m_ForceModuleActive || Input::GetButtonDown(m_SubmitButton) ||
           Input::GetButtonDown(m_CancelButton) ||
           !Mathf::Approximately(Input::GetAxisRaw(m_HorizontalAxis), 0.0f) ||
           !Mathf::Approximately(Input::GetAxisRaw(m_VerticalAxis), 0.0f) ||
           SquaredLength(m_MousePosition - m_LastMousePosition) > 0.0f || Input::GetMouseButtonDown(0) ||
           AnyTouchDown();
}

void StandaloneInputModule::Activate()
{
    PointerInputModule::Activate();
    // Both positions start equal, so movement made while the module was inactive does not count as
    // movement now.
    m_MousePosition = MousePosition();
    m_LastMousePosition = m_MousePosition;
    // A live selection is kept; the event system's first selected object is only the fallback.
    Ref<GameObject> toSelect = m_EventSystem->get_currentSelected();
    if (!IsLive(toSelect.Get()))
        toSelect = m_EventSystem->get_firstSelected();
    m_EventSystem->SetSelected(toSelect, PrepareEventData());
}

void StandaloneInputModule::Deactivate()
{
    PointerInputModule::Deactivate();
    ClearSelection();
}

void StandaloneInputModule::Process()
{
    // The update event goes out even when navigation events are off. If a handler uses it, neither
    // move nor submit is sent this frame, and a used move likewise holds back submit and cancel.
    bool usedEvent = SendUpdateToSelected();
    if (m_EventSystem->get_navigationEventsEnabled())
    {
        if (!usedEvent)
            usedEvent = SendMoveToSelected();
        if (!usedEvent)
            SendSubmitToSelected();
    }
    // The mouse is read only in a frame without touches, so one contact is not handled both as a
    // touch and as a mouse.
    if (!ProcessTouches())
        ProcessMouse(0);
}

bool StandaloneInputModule::SendUpdateToSelected()
{
    // With nothing selected the result is false, which lets Process go on to navigation.
    if (!IsLive(m_EventSystem->get_currentSelected().Get()))
        return false;
    Ref<EventData> data = PrepareEventData();
    EventDispatch::Send(m_EventSystem->get_currentSelected(), data, EventDispatch::updateSelectedHandler);
    return data->get_used();
}

bool StandaloneInputModule::SendSubmitToSelected()
{
    if (!IsLive(m_EventSystem->get_currentSelected().Get()))
        return false;
    // Submit and cancel share one event object and can both be sent in the same frame, so the
    // returned flag does not tell which of them was used.
    Ref<EventData> data = PrepareEventData();
    if (Input::GetButtonDown(m_SubmitButton))
        EventDispatch::Send(m_EventSystem->get_currentSelected(), data, EventDispatch::submitHandler);
    if (Input::GetButtonDown(m_CancelButton))
        EventDispatch::Send(m_EventSystem->get_currentSelected(), data, EventDispatch::cancelHandler);
    return data->get_used();
}

Vector2 StandaloneInputModule::RawMoveVector()
{
    Vector2 move(Input::GetAxisRaw(m_HorizontalAxis), Input::GetAxisRaw(m_VerticalAxis));
    if (Input::GetButtonDown(m_HorizontalAxis))
    {
        if (move.x < 0.0f)
            move.x = -1.0f;
        if (move.x > 0.0f)
            move.x = 1.0f;
    }
    if (Input::GetButtonDown(m_VerticalAxis))
    {
        if (move.y < 0.0f)
            move.y = -1.0f;
        if (move.y > 0.0f)
            move.y = 1.0f;
    }
    return move;
}

bool StandaloneInputModule::SendMoveToSelected()
{
    // Unscaled time keeps the repeat rate independent of the game's time scale.
    const float now = Time::get_unscaledTime();
    const Vector2 move = RawMoveVector();
    if (Mathf::Approximately(move.x, 0.0f) && Mathf::Approximately(move.y, 0.0f))
    {
        // Releasing the axes ends the run of repeats. The last direction is kept, but since the
        // count restarts from 0, a new press in that direction makes it 1 and gets the long delay
        // again.
        m_ConsecutiveMoveCount = 0;
        return false;
    }
    // A fresh press is sent at once, whatever the timers below say.
    bool allow = Input::GetButtonDown(m_HorizontalAxis) || Input::GetButtonDown(m_VerticalAxis);
    // Positive when the directions are less than 90 degrees apart: right (1, 0) and up-right (1,
    // 1) give 1 and are similar, right and up (0, 1) give 0 and are not.
    const bool similarDir = Vector2::Dot(move, m_LastMoveVector) > 0.0f;
    if (!allow)
    {
        // The long delay applies only between the first move of a run and its second. With the
        // defaults, holding right from time 0 sends a move at 0, the next once 0.5 s have passed,
        // and later ones after more than 0.1 s each. A change of direction waits only the short
        // interval.
        if (similarDir && m_ConsecutiveMoveCount == 1)
            allow = now > m_PrevActionTime + m_RepeatDelay;
        else
            allow = now > m_PrevActionTime + 1.0f / m_InputActionsPerSecond;
    }
    // A move held back by the timer counts as unused, so Process still checks submit and cancel in
    // this frame.
    if (!allow)
        return false;
    Ref<AxisEventData> axisEventData = PrepareAxisEventData(move.x, move.y, 0.6f);
    if (axisEventData->moveDir != kMoveDirectionNone)
    {
        EventDispatch::Send(m_EventSystem->get_currentSelected(), axisEventData, EventDispatch::moveHandler);
        // A turn to a new direction starts a new run at 1, so its first repeat waits the long
        // delay. Time and direction are recorded only for moves that were sent.
        m_ConsecutiveMoveCount = similarDir ? m_ConsecutiveMoveCount + 1 : 1;
        m_PrevActionTime = now;
        m_LastMoveVector = move;
    }
    else
    {
        // The input gave no direction, so nothing was sent and the time and direction of the last
        // sent move stay as they were.
        m_ConsecutiveMoveCount = 0;
    }
    return axisEventData->get_used();
}

bool StandaloneInputModule::ProcessTouches()
{
    return ProcessTouchList();
}

void StandaloneInputModule::ProcessMousePress(Ref<MouseButtonFrameData> data)
{
    Ref<PointerEventData> pointerEvent = data->buttonData;
    ProcessPress(pointerEvent, data->PressedThisFrame(), data->ReleasedThisFrame(), false);
    if (data->ReleasedThisFrame())
    {
        Ref<GameObject> currentOverGo = pointerEvent->pointerCurrentRaycast.gameObject;
        // If the release happens over another object than the one recorded as entered, hover is
        // cleared completely and then built anew for the object now under the pointer.
        if (!OrvexEngine::Object::op_Equality(currentOverGo.Get(), pointerEvent->pointerEnter.Get()))
        {
            UpdateHover(pointerEvent, nullptr);
            UpdateHover(pointerEvent, currentOverGo);
        }
    }
}

void StandaloneInputModule::ProcessMouse(int32_t id)
{
    Ref<MouseButtonStates> states = GatherMouseState(id);
    Ref<MouseButtonFrameData> left = states->GetButtonState(kPointerButtonLeft)->eventData;
    // The left button's data alone drives ProcessMove; the right and middle buttons below get only
    // press and drag handling.
    ProcessMousePress(left);
    ProcessMove(left->buttonData);
    ProcessDrag(left->buttonData);
    for (PointerButton button : {kPointerButtonRight, kPointerButtonMiddle})
    {
        Ref<MouseButtonFrameData> other = states->GetButtonState(button)->eventData;
        ProcessMousePress(other);
        ProcessDrag(other->buttonData);
    }
    Ref<PointerEventData> leftData = left->buttonData;
    // The wheel is read from the left button's data. The event starts at the scroll handler found
    // for the object under the pointer, not at the selected object.
    if (!Mathf::Approximately(SquaredLength(leftData->scrollDelta), 0.0f))
    {
        Ref<GameObject> scrollHandler = EventDispatch::FindHandlerObject(
            leftData->pointerCurrentRaycast.gameObject, EventDispatch::scrollHandler);
        EventDispatch::SendUpwards(scrollHandler, leftData, EventDispatch::scrollHandler);
    }
}

// ---- TouchInputModule ----

void TouchInputModule::TickModule()
{
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = MousePosition();
}

bool TouchInputModule::UsesSimulatedTouches()
{
    return !Input::get_touchInputSupported();
}

bool TouchInputModule::IsSupported()
{
    return m_ForceModuleActive || Input::get_touchInputSupported();
}

bool TouchInputModule::ShouldActivate()
{
    if (!PointerInputModule::ShouldActivate())
        return false;
    if (m_ForceModuleActive)
        return true;
    // Simulated touches have no touch phases to look at, so a left click or mouse movement stands
    // for activity.
    if (UsesSimulatedTouches())
        return Input::GetMouseButtonDown(0) || SquaredLength(m_MousePosition - m_LastMousePosition) > 0.0f;
    return AnyTouchDown();
}

void TouchInputModule::Deactivate()
{
    PointerInputModule::Deactivate();
    ClearSelection();
}

void TouchInputModule::Process()
{
    if (UsesSimulatedTouches())
        SimulateTouchesWithMouse();
    else
        ProcessTouches();
}

// The result is dropped because, unlike the standalone module, this one has no mouse handling to
// fall back on.
void TouchInputModule::ProcessTouches()
{
    ProcessTouchList();
}

void TouchInputModule::SimulateTouchesWithMouse()
{
    Ref<MouseButtonStates> states = GatherMouseState(0);
    Ref<MouseButtonFrameData> left = states->GetButtonState(kPointerButtonLeft)->eventData;
    Ref<PointerEventData> pointer = left->buttonData;
    // A touch begins without movement, so the distance the mouse covered before the press must not
    // count as part of it.
    if (left->PressedThisFrame())
        pointer->delta = Vector2(0.0f, 0.0f);
    ProcessTouchPress(pointer, left->PressedThisFrame(), left->ReleasedThisFrame());
    // Moves and drags are passed on only while the button is held, as a finger exists only while
    // it touches; moving the mouse with the button up does not reach ProcessMove.
    if (Input::GetMouseButton(0))
    {
        ProcessMove(pointer);
        ProcessDrag(pointer);
    }
}

Ref<zembla::String> TouchInputModule::ToString()
{
    std::string text = UsesSimulatedTouches() ? "Input: Mouse\n" : "Input: Touch\n";
    if (UsesSimulatedTouches())
    {
        // The record may not exist yet, in which case only the heading is returned.
        Ref<PointerEventData> mouse = LastPointerRecord(kMouseLeftId);
        if (mouse.Get() != nullptr)
            text += mouse->ToString()->ToUtf8();
    }
    else
    {
        for (int32_t i = 0; i < m_PointerData->get_Count(); ++i)
            text += std::to_string(m_PointerData->KeyAt(i)) + "\n" +
                    m_PointerData->ValueAt(i)->ToString()->ToUtf8() + "\n";
    }
    return zembla::String::FromUtf8(text.c_str());
}

void ZemblaDescribe(zembla::ClassBuilder<StandaloneInputModule>& c)
{
    using S = StandaloneInputModule;
    c.Name("OrvexEngine.EventSystems", "StandaloneInputModule")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>("Event/Standalone Input Module");
    // Per-frame and repeat state is kept out of serialized data; the settings further down are
    // private too, but are marked for serialization.
    constexpr uint32_t kRuntime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    ZEMBLA_FIELD(c, S, m_PrevActionTime, kRuntime);
    ZEMBLA_FIELD(c, S, m_LastMoveVector, kRuntime);
    ZEMBLA_FIELD(c, S, m_ConsecutiveMoveCount, kRuntime);
    ZEMBLA_FIELD(c, S, m_LastMousePosition, kRuntime);
    ZEMBLA_FIELD(c, S, m_MousePosition, kRuntime);
    ZEMBLA_FIELD(c, S, m_HorizontalAxis, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_VerticalAxis, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_SubmitButton, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_CancelButton, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_InputActionsPerSecond, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_RepeatDelay, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    // The former name lets data saved under it still load into this field.
    ZEMBLA_FIELD(c, S, m_ForceModuleActive, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("m_AllowActivationOnMobileDevice");
    c.Method<&S::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&S::TickModule>("TickModule", kVirtual);
    c.Method<&S::IsSupported>("IsSupported", kVirtual);
    c.Method<&S::ShouldActivate>("ShouldActivate", kVirtual);
    c.Method<&S::Activate>("Activate", kVirtual);
    c.Method<&S::Deactivate>("Deactivate", kVirtual);
    c.Method<&S::Process>("Process", kVirtual);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&S::get_forceModuleActive>("get_forceModuleActive", kAccessor);
    c.Method<&S::set_forceModuleActive>("set_forceModuleActive", kAccessor);
}
ZEMBLA_REGISTER(StandaloneInputModule);

void ZemblaDescribe(zembla::ClassBuilder<TouchInputModule>& c)
{
    using T = TouchInputModule;
    c.Name("OrvexEngine.EventSystems", "TouchInputModule")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>("Event/Touch Input Module");
    constexpr uint32_t kRuntime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    ZEMBLA_FIELD(c, T, m_LastMousePosition, kRuntime);
    ZEMBLA_FIELD(c, T, m_MousePosition, kRuntime);
    ZEMBLA_FIELD(c, T, m_ForceModuleActive, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("m_AllowActivationOnStandalone");
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&T::TickModule>("TickModule", kVirtual);
    c.Method<&T::IsSupported>("IsSupported", kVirtual);
    c.Method<&T::ShouldActivate>("ShouldActivate", kVirtual);
    c.Method<&T::Deactivate>("Deactivate", kVirtual);
    c.Method<&T::Process>("Process", kVirtual);
    // Described to the runtime as private, although the C++ declaration is public.
    c.Method<&T::UsesSimulatedTouches>("UsesSimulatedTouches",
                                       zembla::kMethodAttrPrivate | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(TouchInputModule);
} // namespace OrvexEngine
