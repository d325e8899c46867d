#pragma once

// TextKitOrbitCamera: the demo scenes' camera controller. It keeps the camera
// at a distance, elevation and orbit angle around a target. With a shift key
// held (or while touching) the right mouse button or one finger turns it, the
// left button picks a new target on the demo layers, the middle button pans a
// free target and keys switch the mode and the movement smoothing; the wheel
// (ten times faster with shift) and a pinch zoom.
//
// Main thread only.

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Vector.h"

namespace text_kit
{
class TextKitOrbitCamera : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitOrbitCamera, OrvexEngine::MonoBehaviour)
public:
    // The layers a click picks targets on: 10, 11, 12 and 14.
    static constexpr int32_t kPickLayers = 0x5C00;
    static constexpr float kPickDistance = 300.0f;

    void Ctor();
    // The frame rate, mouse simulation on the device, the transform and the
    // saved smoothing.
    void Awake();
    // A free target when none is set.
    void Start();
    // The input, then the camera's place and look at the target.
    void LateUpdate();
    // Reads this frame's input into the distance, angles, mode and target.
    void ReadInput();

    zembla::Ref<OrvexEngine::Transform> m_cameraTransform;
    zembla::Ref<OrvexEngine::Transform> m_dummyTarget;
    zembla::Ref<OrvexEngine::Transform> m_target;
    float m_followDistance;
    float m_maxFollowDistance;
    float m_minFollowDistance;
    float m_elevation;
    float m_maxElevation;
    float m_minElevation;
    float m_orbit;
    int32_t m_mode;
    bool m_smoothMovement;
    bool m_smoothRotation;
    bool m_savedSmoothMovement;
    float m_movementSmoothTime;
    float m_rotationSmoothSpeed;
    float m_sensitivity;
    OrvexEngine::Vector3 m_velocity;
    OrvexEngine::Vector3 m_desiredPosition;
    float m_mouseX;
    float m_mouseY;
    OrvexEngine::Vector3 m_moveVector;
    float m_wheel;

private:
    // The orbit angle moved by the step and put back into [0, 360].
    void TurnOrbit(float step);
    void TurnElevation(float step);
    zembla::Ref<OrvexEngine::Transform> NewTarget();
};
} // namespace text_kit
