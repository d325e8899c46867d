/*
 * Keeps a camera at a set distance and angle round a target, steered by mouse, keys and touch.
 * Each LateUpdate reads the input first, which changes the angles, distance, mode or target, then
 * moves the camera and last turns it towards the target. Awake caches the camera's transform, and
 * Start makes a target when none is set. Panning replaces the target with a dummy object that can
 * be moved freely; picking an object under the mouse makes that object the target.
 */
#include "scripts/TextKit/Demos/TextKitOrbitCamera.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/Physics.h"
#include "managed/OrvexEngine/Time.h"
#include "scripts/TextKit/Demos/TextKitDemoTexts.h"

#include <cmath>

namespace text_kit
{
using OrvexEngine::Input;
using OrvexEngine::Mathf;
using OrvexEngine::Quaternion;
using OrvexEngine::Transform;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr int32_t kRightShiftKey = 303;
constexpr int32_t kLeftShiftKey = 304;
constexpr int32_t kFixedModeKey = 105;
constexpr int32_t kFollowModeKey = 102;
constexpr int32_t kSmoothingKey = 115;
// Mouse, touch, pinch and wheel readings of this size or less are ignored, so slight jitter does
// not move the camera.
constexpr float kReadingThreshold = 0.01f;

// A destroyed engine object counts as none.
bool Alive(const zembla::Ref<Transform>& transform)
{
    return OrvexEngine::Object::op_Implicit(transform.Get());
}

float ReadAxis(const char* name)
{
    return Input::GetAxis(String::FromUtf8(name));
}
} // namespace

void TextKitOrbitCamera::Ctor()
{
    m_followDistance = 30.0f;
    m_maxFollowDistance = 100.0f;
    m_minFollowDistance = 2.0f;
    m_elevation = 30.0f;
    m_maxElevation = 85.0f;
    m_minElevation = 0.0f;
    m_smoothMovement = true;
    m_movementSmoothTime = 25.0f;
    m_rotationSmoothSpeed = 5.0f;
    m_sensitivity = 2.0f;
}

void TextKitOrbitCamera::Awake()
{
    // With vertical sync on, -1 leaves the rate to the platform; otherwise 60 frames a second are
    // asked for.
    OrvexEngine::Application::set_targetFrameRate(OrvexEngine::QualitySettings::get_vSyncCount() > 0 ? -1
                                                                                                     : 60);
    const int32_t platform = OrvexEngine::Application::get_platform();
    // Touches are read directly in ReadInput. Simulated mouse buttons would make the same finger
    // pick or drag as well.
    if (platform == 8 || platform == 11)
        Input::set_simulateMouseWithTouches(false);
    m_cameraTransform = get_transform();
    // Gives a pick made before any panning the configured setting to restore.
    m_savedSmoothMovement = m_smoothMovement;
}

void TextKitOrbitCamera::Start()
{
    if (!Alive(m_target))
    {
        m_target = NewTarget();
        // The made target doubles as the dummy, so panning later moves this object instead of
        // making a second one.
        m_dummyTarget = m_target;
    }
}

Ref<Transform> TextKitOrbitCamera::NewTarget()
{
    return OrvexEngine::GameObject::New(kDemoCameraTargetName)->get_transform();
}

void TextKitOrbitCamera::LateUpdate()
{
    // Runs before the target test because a pick or a pan can supply a new target when the old one
    // has been destroyed.
    ReadInput();
    if (!Alive(m_target))
        return;
    // Starts straight behind the target and turns by elevation about x and orbit about y.
    // Elevation 30, orbit 0 and distance 30 give about (0, 15, -26): above and behind.
    const Vector3 offset =
        Quaternion::Euler(m_elevation, m_orbit, 0.0f) * Vector3(0.0f, 0.0f, -m_followDistance);
    // Mode 0 turns the offset with the target, so the camera swings round when the target rotates.
    // Mode 1 keeps it in world axes, and the target's rotation has no effect. Any other value
    // leaves the desired position as it was.
    if (m_mode == 0)
        m_desiredPosition = m_target->get_position() + m_target->TransformDirection(offset);
    else if (m_mode == 1)
        m_desiredPosition = m_target->get_position() + offset;
    // The smooth time is a multiple of the fixed time step: 25 steps of 0.02 seconds make 0.5
    // seconds. SmoothDamp keeps its speed in m_velocity between frames, so nothing else should
    // write to it.
    if (m_smoothMovement)
        m_cameraTransform->set_position(
            Vector3::SmoothDamp(m_cameraTransform->get_position(), m_desiredPosition, m_velocity,
                                m_movementSmoothTime * OrvexEngine::Time::get_fixedDeltaTime()));
    else
        m_cameraTransform->set_position(m_desiredPosition);
    // Uses the position set just above, so the move has to come first. The turn covers a share of
    // the remaining angle: speed 5 with a frame of 0.02 seconds gives a tenth.
    if (m_smoothRotation)
    {
        const Quaternion look =
            Quaternion::LookRotation(m_target->get_position() - m_cameraTransform->get_position());
        m_cameraTransform->set_rotation(
            Quaternion::Slerp(m_cameraTransform->get_rotation(), look,
                              m_rotationSmoothSpeed * OrvexEngine::Time::get_deltaTime()));
    }
    else
    {
        m_cameraTransform->LookAt(m_target.Get());
    }
}

// Brings the angle back into 0 to 360 with one correction, which is enough for steps of up to a
// full turn: 350 + 20 becomes 10, and 5 - 10 becomes 355.
void TextKitOrbitCamera::TurnOrbit(float step)
{
    m_orbit += step;
    if (m_orbit > 360.0f)
        m_orbit -= 360.0f;
    else if (m_orbit < 0.0f)
        m_orbit += 360.0f;
}

void TextKitOrbitCamera::TurnElevation(float step)
{
    // The step is subtracted, so a positive reading lowers the camera: 30 with a step of 4 gives
    // 26. The default limits of 0 and 85 keep it from going below the target's level or straight
    // overhead.
    m_elevation = Mathf::Clamp(m_elevation - step, m_minElevation, m_maxElevation);
}

void TextKitOrbitCamera::ReadInput()
{
    m_moveVector = Vector3(0.0f, 0.0f, 0.0f);
    m_wheel = ReadAxis(kDemoWheelAxis);
    const int32_t touches = Input::get_touchCount();
    // Mode keys, turning, picking and panning need a shift key or a touch; the wheel and the
    // two-finger pinch work without shift.
    if (Input::GetKey(kLeftShiftKey) || Input::GetKey(kRightShiftKey) || touches > 0)
    {
        // A wheel reading of 0.1 becomes 1 and takes the distance from 30 to 25; without shift it
        // goes to 29.5.
        m_wheel *= 10.0f;
        if (Input::GetKeyDown(kFixedModeKey))
            m_mode = 1;
        if (Input::GetKeyDown(kFollowModeKey))
            m_mode = 0;
        if (Input::GetKeyDown(kSmoothingKey))
            m_smoothMovement = !m_smoothMovement;
        if (Input::GetMouseButton(1))
        {
            m_mouseY = ReadAxis(kDemoVerticalAxis);
            m_mouseX = ReadAxis(kDemoHorizontalAxis);
            if (std::fabs(m_mouseY) > kReadingThreshold)
                TurnElevation(m_mouseY * m_sensitivity);
            if (std::fabs(m_mouseX) > kReadingThreshold)
                TurnOrbit(m_mouseX * m_sensitivity);
        }
        if (touches == 1)
        {
            const OrvexEngine::Touch touch = Input::GetTouch(0);
            // A finger that rests does not turn the camera. A moved one turns it by a tenth of its
            // delta, so 20 across is 2 degrees of orbit.
            if (touch.get_phase() == OrvexEngine::TouchPhase::Moved)
            {
                const Vector2 delta = touch.get_deltaPosition();
                if (std::fabs(delta.y) > kReadingThreshold)
                    TurnElevation(0.1f * delta.y);
                if (std::fabs(delta.x) > kReadingThreshold)
                    TurnOrbit(0.1f * delta.x);
            }
        }
        if (Input::GetMouseButton(0))
        {
            Ref<OrvexEngine::Camera> camera = OrvexEngine::Camera::get_main();
            OrvexEngine::RaycastHit hit{};
            if (camera != nullptr &&
                OrvexEngine::Physics::Raycast(camera->ScreenPointToRay(Input::get_mousePosition()), hit,
                                              kPickDistance, kPickLayers))
            {
                Ref<Transform> picked = hit.get_collider()->get_transform();
                // The button reads as pressed in each frame it is held. Acting just on a new
                // target keeps a held button from overwriting a smoothing change made since the
                // last pick.
                if (!OrvexEngine::Object::op_Equality(picked.Get(), m_target.Get()))
                {
                    m_target = picked;
                    m_smoothMovement = m_savedSmoothMovement;
                }
                // Picking the current target again also brings the orbit back to 0.
                m_orbit = 0.0f;
            }
        }
        if (Input::GetMouseButton(2))
        {
            bool made = false;
            if (!Alive(m_dummyTarget))
            {
                m_dummyTarget = NewTarget();
                made = true;
            }
            // Entered when panning takes over from another target. In later frames the dummy
            // already is the target, so the saved smoothing setting is not overwritten with the
            // false set below.
            if (made || !OrvexEngine::Object::op_Equality(m_dummyTarget.Get(), m_target.Get()))
            {
                // Taking over the position and rotation keeps the view from jumping; the rotation
                // matters in mode 0, where the offset turns with the target.
                if (Alive(m_target))
                {
                    m_dummyTarget->set_position(m_target->get_position());
                    m_dummyTarget->set_rotation(m_target->get_rotation());
                }
                m_target = m_dummyTarget;
                m_savedSmoothMovement = m_smoothMovement;
                // Without smoothing the camera follows the drag at once.
                m_smoothMovement = false;
            }
            m_mouseY = ReadAxis(kDemoVerticalAxis);
            m_mouseX = ReadAxis(kDemoHorizontalAxis);
            // The mouse movement is taken along the camera's own axes, so panning follows the
            // screen. The minus sign below moves the target left when the mouse goes right, as if
            // the scene were being dragged.
            m_moveVector = m_cameraTransform->TransformDirection(Vector3(m_mouseX, m_mouseY, 0.0f));
            m_dummyTarget->Translate(m_moveVector * -1.0f, OrvexEngine::kSpaceWorld);
        }
    }
    if (touches == 2)
    {
        const OrvexEngine::Touch first = Input::GetTouch(0);
        const OrvexEngine::Touch second = Input::GetTouch(1);
        // Position minus delta is where each finger was before. Fingers 100 apart before and 140
        // now give a change of -40, which takes the distance from 30 to 20: spreading moves
        // closer.
        const Vector2 before = (first.get_position() - first.get_deltaPosition()) -
                               (second.get_position() - second.get_deltaPosition());
        const Vector2 now = first.get_position() - second.get_position();
        const float change = before.get_magnitude() - now.get_magnitude();
        if (std::fabs(change) > kReadingThreshold)
            m_followDistance =
                Mathf::Clamp(m_followDistance + 0.25f * change, m_minFollowDistance, m_maxFollowDistance);
    }
    if (std::fabs(m_wheel) > kReadingThreshold)
        m_followDistance =
            Mathf::Clamp(m_followDistance - 5.0f * m_wheel, m_minFollowDistance, m_maxFollowDistance);
}

// Distances, angles, mode and speeds are stored settings; the dummy, the velocity, the readings
// and the saved smoothing flag are run-time state.
void ZemblaDescribe(zembla::ClassBuilder<TextKitOrbitCamera>& c)
{
    using T = TextKitOrbitCamera;
    c.Name("", "TextKitOrbitCamera").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    constexpr uint32_t kStored = zembla::kFieldAttrPublic;
    constexpr uint32_t kRunTime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    ZEMBLA_FIELD(c, T, m_cameraTransform, kRunTime);
    ZEMBLA_FIELD(c, T, m_dummyTarget, kRunTime);
    ZEMBLA_FIELD(c, T, m_target, kStored);
    ZEMBLA_FIELD(c, T, m_followDistance, kStored);
    ZEMBLA_FIELD(c, T, m_maxFollowDistance, kStored);
    ZEMBLA_FIELD(c, T, m_minFollowDistance, kStored);
    ZEMBLA_FIELD(c, T, m_elevation, kStored);
    ZEMBLA_FIELD(c, T, m_maxElevation, kStored);
    ZEMBLA_FIELD(c, T, m_minElevation, kStored);
    ZEMBLA_FIELD(c, T, m_orbit, kStored);
    ZEMBLA_FIELD(c, T, m_mode, kStored);
    ZEMBLA_FIELD(c, T, m_smoothMovement, kStored);
    ZEMBLA_FIELD(c, T, m_smoothRotation, kStored);
    ZEMBLA_FIELD(c, T, m_savedSmoothMovement, kRunTime);
    ZEMBLA_FIELD(c, T, m_movementSmoothTime, kStored);
    ZEMBLA_FIELD(c, T, m_rotationSmoothSpeed, kStored);
    ZEMBLA_FIELD(c, T, m_sensitivity, kStored);
    ZEMBLA_FIELD(c, T, m_velocity, kRunTime);
    ZEMBLA_FIELD(c, T, m_desiredPosition, kRunTime);
    ZEMBLA_FIELD(c, T, m_mouseX, kRunTime);
    ZEMBLA_FIELD(c, T, m_mouseY, kRunTime);
    ZEMBLA_FIELD(c, T, m_moveVector, kRunTime);
    ZEMBLA_FIELD(c, T, m_wheel, kRunTime);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    constexpr uint32_t kMessage = zembla::kMethodAttrPrivate;
    c.Method<&T::Awake>("Awake", kMessage);
    c.Method<&T::Start>("Start", kMessage);
    c.Method<&T::LateUpdate>("LateUpdate", kMessage);
}
ZEMBLA_REGISTER(TextKitOrbitCamera);
} // namespace text_kit
