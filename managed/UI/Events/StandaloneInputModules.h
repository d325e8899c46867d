#pragma once

// The two concrete input modules. StandaloneInputModule handles touches when
// there are any, otherwise the mouse's three buttons and its wheel, plus
// navigation (move with auto-repeat, submit, cancel) for the selected
// object. TouchInputModule handles touches only, or lets the mouse stand in
// for them where touch input is not supported; it is kept for scenes that
// have it, the standalone module handling touches itself.

#include "managed/UI/Events/InputModules.h"

namespace OrvexEngine
{
class StandaloneInputModule : public PointerInputModule
{
    ZEMBLA_CLASS(StandaloneInputModule, PointerInputModule)
public:
    void Ctor();

    void TickModule() override;
    bool IsSupported() override;
    bool ShouldActivate() override;
    void Activate() override;
    void Deactivate() override;
    void Process() override;

    // True when a handler used the update-selected event.
    bool SendUpdateToSelected();
    bool SendSubmitToSelected();
    bool SendMoveToSelected();
    Vector2 RawMoveVector();
    // Whether there were touches this frame.
    bool ProcessTouches();
    void ProcessMouse(int32_t id);
    void ProcessMousePress(zembla::Ref<MouseButtonFrameData> data);

    zembla::Ref<zembla::String> get_horizontalAxis() { return m_HorizontalAxis; }
    void set_horizontalAxis(zembla::Ref<zembla::String> value) { m_HorizontalAxis = value; }
    zembla::Ref<zembla::String> get_verticalAxis() { return m_VerticalAxis; }
    void set_verticalAxis(zembla::Ref<zembla::String> value) { m_VerticalAxis = value; }
    zembla::Ref<zembla::String> get_submitButton() { return m_SubmitButton; }
    void set_submitButton(zembla::Ref<zembla::String> value) { m_SubmitButton = value; }
    zembla::Ref<zembla::String> get_cancelButton() { return m_CancelButton; }
    void set_cancelButton(zembla::Ref<zembla::String> value) { m_CancelButton = value; }
    float get_inputActionsPerSecond() { return m_InputActionsPerSecond; }
    void set_inputActionsPerSecond(float value) { m_InputActionsPerSecond = value; }
    float get_repeatDelay() { return m_RepeatDelay; }
    void set_repeatDelay(float value) { m_RepeatDelay = value; }
    bool get_forceModuleActive() { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
    [[deprecated("Use forceModuleActive instead.")]] bool get_allowActivationOnMobileDevice()
    {
        return m_ForceModuleActive;
    }
    [[deprecated("Use forceModuleActive instead.")]] void set_allowActivationOnMobileDevice(bool value)
    {
        m_ForceModuleActive = value;
    }
    [[deprecated("Mouse and touch are handled alike.")]] int32_t get_inputMode() { return 0; }

    float m_PrevActionTime;
    Vector2 m_LastMoveVector;
    int32_t m_ConsecutiveMoveCount;
    Vector2 m_LastMousePosition;
    Vector2 m_MousePosition;
    zembla::Ref<zembla::String> m_HorizontalAxis;
    zembla::Ref<zembla::String> m_VerticalAxis;
    zembla::Ref<zembla::String> m_SubmitButton;
    zembla::Ref<zembla::String> m_CancelButton;
    float m_InputActionsPerSecond;
    float m_RepeatDelay;
    bool m_ForceModuleActive;
};

class TouchInputModule : public PointerInputModule
{
    ZEMBLA_CLASS(TouchInputModule, PointerInputModule)
public:
    void Ctor() { PointerInputModule::Ctor(); }

    void TickModule() override;
    bool IsSupported() override;
    bool ShouldActivate() override;
    void Deactivate() override;
    void Process() override;
    zembla::Ref<zembla::String> ToString() override;

    // Touch input is not supported here, so the mouse stands in.
    static bool UsesSimulatedTouches();
    void SimulateTouchesWithMouse();
    void ProcessTouches();

    bool get_forceModuleActive() { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
    [[deprecated("Use forceModuleActive instead.")]] bool get_allowActivationOnStandalone()
    {
        return m_ForceModuleActive;
    }
    [[deprecated("Use forceModuleActive instead.")]] void set_allowActivationOnStandalone(bool value)
    {
        m_ForceModuleActive = value;
    }

    Vector2 m_LastMousePosition;
    Vector2 m_MousePosition;
    bool m_ForceModuleActive;
};
} // namespace OrvexEngine
