#pragma once

// What the event system talks to (InputModuleBase: activation, the per-frame
// tick, processing) and the shared pointer machinery of the concrete input
// modules (PointerInputModule): one long-lived record per pointer id, filled
// each frame from a touch or the mouse and the event system's raycasts; the
// hovered objects kept up to date with enter and exit events; begin-drag and
// drag events once the drag threshold is passed; the selection cleared when
// the module is switched off.
//
// Mouse pointer ids: -1 left, -2 right, -3 middle; touches use their finger
// id. Main thread only, inside the event system's frame.

#include "Platform/Zembla/corlib/Dictionary.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/UI/Events/EventData.h"

namespace OrvexEngine
{
enum class ButtonFrameState : int32_t
{
    Pressed = 0,
    Released = 1,
    PressedAndReleased = 2,
    NotChanged = 3,
};
ZEMBLA_ENUM(ButtonFrameState);

class InputModuleBase : public UIBehaviour
{
    ZEMBLA_CLASS(InputModuleBase, UIBehaviour)
public:
    void Ctor();

    zembla::Ref<EventSystem> get_eventSystem() { return m_EventSystem; }

    virtual void Process() = 0;
    // The module's axis record, reset, with the move and its direction.
    virtual zembla::Ref<AxisEventData> PrepareAxisEventData(float x, float y, float moveDeadZone);
    // The module's plain record, reset.
    virtual zembla::Ref<EventData> PrepareEventData();
    virtual bool IsPointerOverObject(int32_t) { return false; }
    virtual bool ShouldActivate();
    virtual void Deactivate() {}
    virtual void Activate() {}
    virtual void TickModule() {}
    virtual bool IsSupported() { return true; }

    void OnEnable() override;
    void OnDisable() override;

    // The first result with an object, else the all-zero result.
    static UIRaycastResult FirstValidResult(zembla::Ref<zembla::List<UIRaycastResult>> candidates);
    static MoveDirection MoveDirectionOf(float x, float y, float deadZone = 0.6f);
    // The deepest object that is or is above both; null for none.
    static zembla::Ref<GameObject> CommonAncestor(zembla::Ref<GameObject> a, zembla::Ref<GameObject> b);
    // Exit to what the pointer left, enter to what it newly entered; the
    // objects both chains share get neither.
    void UpdateHover(zembla::Ref<PointerEventData> pointerEvent, zembla::Ref<GameObject> newEnterTarget);

    zembla::Ref<zembla::List<UIRaycastResult>> m_RaycastResultCache;
    // Held as its base type: the event system's fields lead here while the
    // base record is being described, before its subclasses can be.
    zembla::Ref<EventData> m_AxisEventData;
    zembla::Ref<EventSystem> m_EventSystem;
    zembla::Ref<EventData> m_BaseEventData;
};

class MouseButtonFrameData final : public zembla::Object
{
    ZEMBLA_CLASS(MouseButtonFrameData, zembla::Object)
public:
    bool PressedThisFrame()
    {
        return buttonState == ButtonFrameState::Pressed ||
               buttonState == ButtonFrameState::PressedAndReleased;
    }
    bool ReleasedThisFrame()
    {
        return buttonState == ButtonFrameState::Released ||
               buttonState == ButtonFrameState::PressedAndReleased;
    }

    ButtonFrameState buttonState;
    zembla::Ref<PointerEventData> buttonData;
};

class ButtonStateEntry final : public zembla::Object
{
    ZEMBLA_CLASS(ButtonStateEntry, zembla::Object)
public:
    PointerButton button;
    zembla::Ref<MouseButtonFrameData> eventData;
};

class MouseButtonStates final : public zembla::Object
{
    ZEMBLA_CLASS(MouseButtonStates, zembla::Object)
public:
    void Ctor() { m_TrackedButtons = zembla::New<zembla::List<zembla::Ref<ButtonStateEntry>>>(); }

    // The entry of the button, appended when missing.
    zembla::Ref<ButtonStateEntry> GetButtonState(PointerButton button);
    void SetButtonState(PointerButton button, ButtonFrameState stateForMouseButton,
                        zembla::Ref<PointerEventData> data);

    zembla::Ref<zembla::List<zembla::Ref<ButtonStateEntry>>> m_TrackedButtons;
};

class PointerInputModule : public InputModuleBase
{
    ZEMBLA_CLASS(PointerInputModule, InputModuleBase)
public:
    static constexpr int32_t kMouseLeftId = -1;
    static constexpr int32_t kMouseRightId = -2;
    static constexpr int32_t kMouseMiddleId = -3;
    using RecordMap = zembla::Dictionary<int32_t, zembla::Ref<PointerEventData>>;

    void Ctor();

    // True only when the record was made now (create set and none known).
    bool GetPointerRecord(int32_t id, zembla::Ref<PointerEventData>& data, bool create);
    zembla::Ref<PointerEventData> LastPointerRecord(int32_t id);
    void RemovePointerRecord(zembla::Ref<PointerEventData> data);
    zembla::Ref<PointerEventData> TouchPointerRecord(const Touch& input, bool& pressed, bool& released);
    static void CopyPointerState(zembla::Ref<PointerEventData> from, zembla::Ref<PointerEventData> to);
    static ButtonFrameState MouseButtonFrameState(int32_t buttonId);
    static bool PassesDragThreshold(Vector2 pressPos, Vector2 currentPos, float threshold,
                                    bool useDragThreshold);

    virtual zembla::Ref<MouseButtonStates> GatherMouseState() { return GatherMouseState(0); }
    virtual zembla::Ref<MouseButtonStates> GatherMouseState(int32_t id);
    virtual void ProcessMove(zembla::Ref<PointerEventData> pointerEvent);
    virtual void ProcessDrag(zembla::Ref<PointerEventData> pointerEvent);
    bool IsPointerOverObject(int32_t pointerId) override;

    void ClearSelection();
    void DeselectIfOther(zembla::Ref<GameObject> currentOverGo, zembla::Ref<EventData> pointerEvent);
    zembla::Ref<zembla::String> ToString() override;

    // The press and release steps both concrete modules share; the hover
    // step of a press only with hoverOnPress (touches).
    void ProcessPress(zembla::Ref<PointerEventData> pointerEvent, bool pressed, bool released,
                      bool hoverOnPress);
    // A touch's press and release; a release also sends exit up from the
    // hovered object.
    void ProcessTouchPress(zembla::Ref<PointerEventData> pointerEvent, bool pressed, bool released);
    // Every direct touch of the frame: press and release, then move and
    // drag, or the record dropped when released. Whether there were any.
    bool ProcessTouchList();

    zembla::Ref<RecordMap> m_PointerData;
    zembla::Ref<MouseButtonStates> m_MouseState;
};
} // namespace OrvexEngine
