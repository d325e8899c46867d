/*
 * Steers a camera by easing current values toward targets. Drags, coasts, the auto-turn, pinches
 * and aiming change the targets; Update then smooths the values once a frame and writes them to
 * the pivots. The depth and height tweens bypass this and write the tweened object's local
 * position directly. Coasts and tweens each own a stop and an idle flag, through which a new run
 * ends the previous one before it starts. Touch state, curves and the busy flag come from the
 * scene controller's static instance, which must exist before they are used.
 */
#include "scripts/sky/CameraRig.h"

#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Random.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/sky/PageCarousel.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SkyConstants.h"

namespace app_scripts
{
using OrvexEngine::AnimationCurve;
using OrvexEngine::Mathf;
using OrvexEngine::Transform;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using zembla::IEnumerator;
using zembla::Ref;

namespace
{
// One step of 0.25 degrees every 0.2 seconds makes 1.25 degrees a second.
constexpr float kAutoTurnInterval = 0.2f;
constexpr float kAutoTurnStepDegrees = 0.25f;
constexpr float kFrameYawDegrees = 180.0f;
constexpr float kParallaxGain = 10.0f;
constexpr float kHiddenZoom = 35.0f;
constexpr float kTweenAmplitude = 60.0f;
constexpr float kPulseDepthAmplitude = 30.0f;
constexpr float kPulseHeightAmplitude = -5.0f;
constexpr float kRevealWaitSeconds = 0.5f;
constexpr int32_t kRandomPitchMin = -45;
constexpr int32_t kRandomPitchMax = 45;

// Curves of the scene controller's library that the moves play.
constexpr int32_t kOpeningCurve = 5;
constexpr int32_t kRevealCurve = 6;
constexpr int32_t kPulseStartCurve = 7;
constexpr int32_t kPulseEndCurve = 8;
constexpr int32_t kHideCurve = 23;

// The touch gestures: the look smooth time while a finger drags, the share
// of a step an anchored view takes, the coasts' start shares, thresholds,
// decays and heading cap, the largest twist taken as a turn in one frame,
// the pinch's distance-to-zoom share and its finishing and spin waits.
constexpr float kDragSmoothTime = 0.15f;
constexpr float kAnchoredDragShare = 0.05f;
constexpr float kZoomReference = 20.0f;
constexpr float kCoastStartShare = 0.5f;
constexpr float kPitchCoastThreshold = 5.0f;
constexpr float kHeadingCoastThreshold = 2.0f;
constexpr float kHeadingCoastCap = 30.0f;
constexpr float kPitchFastSpeed = 10.0f;
constexpr float kPitchFastDecay = 4.0f;
constexpr float kPitchSlowDecay = 0.5f;
constexpr float kHeadingDecay = 0.1f;
constexpr float kLargestTwist = 170.0f;
constexpr float kPinchZoomShare = 0.05f;
// This is 180 divided by pi, for the angle that Atan2 gives in radians.
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kPinchFinishSeconds = 0.25f;
constexpr float kSpinResetSeconds = 0.2f;

// Looked up at the moment of the call, so the scene controller and its curve array must be set by
// then.
Ref<AnimationCurve> SharedCurve(int32_t index)
{
    return (*SceneController::instance->curves)[index];
}
} // namespace

// Reads all three angles, replaces the one that axis points to and writes them back, so the other
// two keep their values. Update relies on this when it sets y and x of the same pivot in turn.
void SetLocalEulerComponent(const Ref<Transform>& pivot, float Vector3::*axis, float value)
{
    Vector3 angles = pivot->get_localEulerAngles();
    angles.*axis = value;
    pivot->set_localEulerAngles(angles);
}

Ref<CameraRig> CameraRig::instance;

// The idle flags must start true: a first coast or tween waits for idle, and with false it would
// wait for a run that never existed.
void CameraRig::Ctor()
{
    randomHeadingRange = 360.0f;
    pitchCoastIdle = true;
    headingCoastIdle = true;
    depthTweenIdle = true;
    heightTweenIdle = true;
}

void CameraRig::Awake()
{
    instance = this;
}

void CameraRig::Start()
{
    // Only the target is random, so the view turns toward it through Update's smoothing and
    // doesn't jump there.
    headingTarget = OrvexEngine::Random::Range(-randomHeadingRange, randomHeadingRange);
    StartAutoTurn();
}

// The velocity fields carry the smoothing state from one frame to the next, so each belongs to one
// value alone. Angles that may wrap use the angle form, which takes the short way round; heading
// and zoom use the plain one.
void CameraRig::Update()
{
    framePitch =
        Mathf::SmoothDampAngle(framePitch, framePitchTarget, framePitchVelocity, framePitchSmoothTime);
    SetLocalEulerComponent(framePivot, &Vector3::x, framePitch);
    SetLocalEulerComponent(framePivot, &Vector3::y, kFrameYawDegrees);

    frameYaw = Mathf::SmoothDampAngle(frameYaw, frameYawTarget, frameYawVelocity, frameYawSmoothTime);
    SetLocalEulerComponent(yawPivot, &Vector3::y, frameYaw);

    // The heading follows its target numerically: the target grows without
    // bound under drags and the auto-turn.
    heading = Mathf::SmoothDamp(heading, headingTarget, headingVelocity, lookSmoothTime);
    SetLocalEulerComponent(lookPivot, &Vector3::y, heading);

    pitch = Mathf::SmoothDampAngle(pitch, pitchTarget, pitchVelocity, lookSmoothTime);
    SetLocalEulerComponent(lookPivot, &Vector3::x, pitch);

    spin = Mathf::SmoothDampAngle(spin, spinTarget, spinVelocity, lookSmoothTime);
    SetLocalEulerComponent(spinPivot, &Vector3::z, spin);

    tilt = Mathf::SmoothDampAngle(tilt, tiltTarget, tiltVelocity, tiltSmoothTime);
    SetLocalEulerComponent(tiltPivot, &Vector3::x, tilt);

    zoom = Mathf::SmoothDamp(zoom, zoomTarget, zoomVelocity, zoomSmoothTime);
    // Only z is replaced; x and y of the zoom pivot stay as they are.
    Vector3 position = zoomPivot->get_localPosition();
    position.z = zoom;
    zoomPivot->set_localPosition(position);
}

// The gain is set before Begin, so the parallax starts with it.
void CameraRig::StartGyroParallax()
{
    gyroParallax->gain = kParallaxGain;
    gyroParallax->Begin();
}

void CameraRig::StopGyroParallax()
{
    StartCoroutine(gyroParallax->End());
}

void CameraRig::DragHook() {}

// Has no yield, so it ends in the step that starts it; the tween it launched goes on by itself for
// one second.
Ref<IEnumerator> CameraRig::PlayOpening()
{
    framePitchTarget = 0.0f;
    StartCoroutine(DepthTween(SharedCurve(kOpeningCurve), 0.0f, 1.0f, kTweenAmplitude));
    co_return;
}

// The zoom lock is released after half a second, while the 1.5 second tween is still running. From
// then on SetZoomTarget takes effect.
Ref<IEnumerator> CameraRig::Reveal()
{
    StartCoroutine(DepthTween(SharedCurve(kRevealCurve), 0.0f, 1.5f, kTweenAmplitude));
    viewCamera->set_enabled(true);
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(kRevealWaitSeconds);
    zoomLocked = false;
}

// The camera is switched off first, so the 0.3 second tween moves the object unseen by this
// camera.
void CameraRig::HideWithDepthTween()
{
    viewCamera->set_enabled(false);
    StartCoroutine(DepthTween(SharedCurve(kHideCurve), 0.0f, 0.3f, kTweenAmplitude));
}

Ref<IEnumerator> CameraRig::PrepareHidden()
{
    framePitchTarget = 0.0f;
    viewCamera->set_enabled(false);
    // Directly, also while the zoom is locked.
    zoomTarget = kHiddenZoom;
    co_return;
}

// Moves the object out with the start curve, holds while the scene controller is busy and returns
// with the end curve. If busy is already false, the loop is skipped and the end tweens cut the
// start tweens short through CurveTween's stop flags.
Ref<IEnumerator> CameraRig::BusyPulse()
{
    StartCoroutine(DepthTween(SharedCurve(kPulseStartCurve), 0.0f, 1.0f, kPulseDepthAmplitude));
    StartCoroutine(HeightTween(SharedCurve(kPulseStartCurve), 0.0f, 1.0f, kPulseHeightAmplitude));
    SceneController::instance->overlayFader->FadeIn(0.5f);
    while (SceneController::instance->busy)
        co_yield nullptr;
    SceneController::instance->overlayFader->FadeOut(0.2f);
    StartCoroutine(HeightTween(SharedCurve(kPulseEndCurve), 0.0f, 1.0f, kPulseHeightAmplitude));
    StartCoroutine(DepthTween(SharedCurve(kPulseEndCurve), 0.0f, 1.0f, kPulseDepthAmplitude));
}

// A value that arrives while the zoom is locked is dropped, not kept for later. PinchZoom and
// PrepareHidden write the target without asking this lock.
void CameraRig::SetZoomTarget(float value)
{
    if (!zoomLocked)
        zoomTarget = value;
}

// The heading changes relative to its present target, the pitch is replaced. With a heading target
// of 100 and a range of 30 the new one lies between 70 and 130. The return value is the new pitch
// target.
float CameraRig::RandomLook(float range)
{
    headingTarget += OrvexEngine::Random::Range(-range, range);
    pitchTarget = static_cast<float>(OrvexEngine::Random::RandomRangeInt(kRandomPitchMin, kRandomPitchMax));
    return pitchTarget;
}

// Follows two fingers until one lifts, EndPinch is called or pinching is cleared. Each frame it
// feeds the change in finger distance to the zoom and the change in the angle of their connecting
// line to the spin.
Ref<IEnumerator> CameraRig::PinchTwist()
{
    if (pinching)
        co_return;
    pinching = true;
    // Cleared here because an EndPinch from an earlier gesture leaves it set, which would end this
    // loop at once.
    pinchAbort = false;
    // Slots 0 and 1 of the touch loop's positions, read afresh each time.
    const auto first = [] { return (*SceneController::instance->touchPositions)[0]; };
    const auto second = [] { return (*SceneController::instance->touchPositions)[1]; };
    const auto distance = [&] { return Vector2::Distance(first(), second()); };
    const auto angle = [&]
    {
        const Vector2 a = first();
        const Vector2 b = second();
        return Mathf::Atan2(a.y - b.y, a.x - b.x) * kRadiansToDegrees;
    };
    const auto twoFingers = [] { return SceneController::instance->touchCount >= 2; };

    // A second position of exactly zero counts as not yet filled. Starting from it would make the
    // first real position look like a huge pinch and twist.
    while (second() == Vector2(0.0f, 0.0f) && twoFingers())
        co_yield nullptr;
    pinchLastDistance = distance();
    pinchDistance = pinchLastDistance;
    twistDelta = 0.0f;
    twistAngle = angle();
    twistLastAngle = twistAngle;
    pinchDistance = distance();
    pinchLastDistance = pinchDistance;
    pinchDelta = 0.0f;
    while (pinching && twoFingers() && !pinchAbort)
    {
        pinchDistance = distance();
        pinchDelta = pinchDistance - pinchLastDistance;
        twistAngle = angle();
        // From 179 to -179 degrees the difference is -358, though the fingers moved by only 2; its
        // size is beyond 170, so the frame adds no twist.
        const float turn = twistAngle - twistLastAngle;
        // A line that crosses the half turn reads as a jump: no twist.
        twistDelta = Mathf::Abs(turn) > kLargestTwist ? 0.0f : turn;
        // Fingers that move 100 units apart give 5, which PinchZoom subtracts from the zoom
        // target.
        PinchZoom(pinchDelta * kPinchZoomShare);
        TwistSpin(twistDelta);
        pinchLastDistance = pinchDistance;
        // Updated after a discarded jump too, so the next frame measures from the new side of the
        // half turn.
        twistLastAngle = twistAngle;
        co_yield nullptr;
    }
    StartCoroutine(ResetSpin());
    // Still pinching while it finishes: a second press now starts no pinch.
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(kPinchFinishSeconds);
    pinching = false;
}

// Only raises the flag; the loop notices it when it next resumes. Pinching stays true until the
// finishing wait has passed, so a new pinch can't begin before that.
void CameraRig::EndPinch()
{
    pinchAbort = true;
    StartCoroutine(ResetSpin());
}

// Clearing dragging also makes a waiting DragBegin finish without DragEnd, so that drag neither
// returns to the saved targets nor coasts.
void CameraRig::ForgetSavedTargets()
{
    targetsSaved = false;
    dragging = false;
}

Ref<IEnumerator> CameraRig::DragBegin()
{
    DragHook();
    dragging = true;
    // The targets are saved once and then kept over further drags, until an anchored DragEnd or
    // ForgetSavedTargets clears the flag.
    if (!targetsSaved)
    {
        savedTargets = Vector2(headingTarget, pitchTarget);
        targetsSaved = true;
    }
    lookSmoothTime = kDragSmoothTime;
    // With a zero delta, a press that never moves stays below the coast thresholds when it ends.
    dragDelta = Vector2(0.0f, 0.0f);
    // Running coasts must stop here, or they would go on adding to the targets the finger now
    // controls.
    headingCoastStop = true;
    pitchCoastStop = true;
    while (SceneController::instance->touchCount != 0)
        co_yield nullptr;
    // The flag may have been cleared during the wait, and then the drag's end is skipped.
    if (dragging)
        DragEnd();
}

// The step scales with the current zoom, so a closer view turns more slowly. With dragSpeed 1,
// zoom 10 and dx 10 the step is 0.5 and the heading target grows by 5; an anchored view takes a
// twentieth of that, 0.25.
Ref<IEnumerator> CameraRig::DragStep(float dx, float dy)
{
    float share = anchored ? dragSpeed * kAnchoredDragShare : dragSpeed;
    // On this page the share is zero, so the targets stay put and the recorded delta is zero as
    // well, which leaves nothing to coast on.
    if (zembla::String::op_Equality(PageCarousel::instance->pageTag, zembla::String::FromUtf16(kPageTag3)))
        share = 0.0f;
    const float step = share * (zoom / kZoomReference);
    headingTarget += dx * step;
    pitchTarget += dy * step;
    ClampPitchTarget();
    // Holds the last step only, before any pitch clamping; the coasts take their direction and
    // starting speed from it.
    dragDelta = Vector2(dx * step, dy * step);
    co_yield nullptr;
}

// An anchored view eases back to the targets saved by DragBegin and doesn't coast. A free view
// keeps its targets and lets both axes run out separately.
void CameraRig::DragEnd()
{
    dragging = false;
    lookSmoothTime = kDragSmoothTime;
    if (anchored)
    {
        headingTarget = savedTargets.x;
        pitchTarget = savedTargets.y;
        targetsSaved = false;
        return;
    }
    StartCoroutine(PitchCoast());
    StartCoroutine(HeadingCoast());
}

void CameraRig::ClampPitchTarget()
{
    if (pitchTarget > pitchLimit)
        pitchTarget = pitchLimit;
    if (pitchTarget < -pitchLimit)
        pitchTarget = -pitchLimit;
}

// Asks a previous coast to stop, waits until it is idle and only then claims the flags. The speed
// drops once per frame, not by elapsed time: a delta of 24 starts at 12, the first step takes it
// to 8, and later ones subtract 0.5 each until it reaches zero.
Ref<IEnumerator> CameraRig::PitchCoast()
{
    pitchCoastStop = true;
    while (!pitchCoastIdle)
        co_yield nullptr;
    pitchCoastIdle = false;
    pitchCoastStop = false;
    // The sign is kept apart because the speed is a magnitude that counts down to zero.
    const float sign = Mathf::Sign(dragDelta.y);
    pitchCoastSpeed = Mathf::Abs(dragDelta.y) * kCoastStartShare;
    if (pitchCoastSpeed > kPitchCoastThreshold)
    {
        while (!(pitchCoastSpeed <= 0.0f) && !pitchCoastStop)
        {
            const float speed = pitchCoastSpeed;
            pitchCoastSpeed =
                Mathf::Max(speed > kPitchFastSpeed ? speed - kPitchFastDecay : speed - kPitchSlowDecay, 0.0f);
            pitchTarget += dragSpeed * pitchCoastSpeed * sign;
            ClampPitchTarget();
            co_yield nullptr;
        }
    }
    // Reached also when the speed was below the threshold; without it the next coast would wait
    // forever.
    pitchCoastIdle = true;
}

// Uses the same handover as PitchCoast with its own flags, so the two axes don't stop each other.
// The heading has no limit, so the target isn't clamped, but the starting speed is: a delta of 100
// gives 50, capped to 30, and falls by 0.1 a frame for about 300 frames.
Ref<IEnumerator> CameraRig::HeadingCoast()
{
    headingCoastStop = true;
    while (!headingCoastIdle)
        co_yield nullptr;
    headingCoastIdle = false;
    headingCoastStop = false;
    const float sign = Mathf::Sign(dragDelta.x);
    headingCoastSpeed = Mathf::Clamp(Mathf::Abs(dragDelta.x) * kCoastStartShare, 0.0f, kHeadingCoastCap);
    if (headingCoastSpeed > kHeadingCoastThreshold)
    {
        while (!(headingCoastSpeed <= 0.0f) && !headingCoastStop)
        {
            headingCoastSpeed = Mathf::Max(headingCoastSpeed - kHeadingDecay, 0.0f);
            headingTarget += dragSpeed * headingCoastSpeed * sign;
            co_yield nullptr;
        }
    }
    headingCoastIdle = true;
}

void CameraRig::StartAutoTurn()
{
    // A second repeating call would double the turning speed.
    if (autoTurning)
        return;
    autoTurning = true;
    InvokeRepeating(zembla::String::FromUtf16(kAutoTurnMethod), 0.0f, kAutoTurnInterval);
}

// Cancels by the same name constant that StartAutoTurn used, then clears the flag so that it can
// be started again.
void CameraRig::StopAutoTurn()
{
    CancelInvoke(zembla::String::FromUtf16(kAutoTurnMethod));
    autoTurning = false;
}

void CameraRig::AutoTurnStep()
{
    headingTarget += kAutoTurnStepDegrees;
}

// Turns the view toward the given local angles. They pass through the proxy transform, so target
// and current values are both read back in the form a transform reports.
void CameraRig::AimAt(Vector3 angles)
{
    aimProxy->set_localEulerAngles(angles);
    // The heading may have grown over many turns. Taking it from the pivot drops the full turns:
    // 725 becomes 5, and a target of 20 is then 15 degrees away, not 705 back.
    heading = lookPivot->get_localEulerAngles().y;
    headingTarget = aimProxy->get_localEulerAngles().y;
    pitch = lookPivot->get_localEulerAngles().x;
    float aimPitch = aimProxy->get_localEulerAngles().x;
    // A reported 350 becomes -10, which fits the symmetric range that ClampPitchTarget works with.
    if (aimPitch > 180.0f)
        aimPitch -= 360.0f;
    pitchTarget = aimPitch;
}

// Aims at the marker again each frame until tracking is cleared. A drag suspends the aiming but
// not the loop, so it resumes when dragging turns false.
Ref<IEnumerator> CameraRig::Track()
{
    tracking = true;
    while (tracking)
    {
        if (!dragging)
            LookAtTransform(PathLineView::instance->markerTransform);
        co_yield nullptr;
    }
}

void CameraRig::TrackHook() {}

// The helper is turned at the target outright and only its resulting angles are used, so the view
// itself still eases there.
void CameraRig::LookAtTransform(Ref<Transform> target)
{
    aimHelper->LookAt(target->get_position());
    AimAt(aimHelper->get_localEulerAngles());
}

// The delta is subtracted: fingers moving apart lower the zoom target, and the result stays
// between zoomMin and zoomMax.
void CameraRig::PinchZoom(float delta)
{
    zoomTarget = Mathf::Clamp(zoomTarget - delta, zoomMin, zoomMax);
}

void CameraRig::TwistSpin(float delta)
{
    spinTarget = Mathf::Clamp(spinTarget + delta, spinMin, spinMax);
}

// The second zero discards any twist added to the target during the wait.
Ref<IEnumerator> CameraRig::ResetSpin()
{
    spinTarget = 0.0f;
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(kSpinResetSeconds);
    spinTarget = 0.0f;
}

// Serves both tweens: the member pointers select the flags and the axis, so depth and height can
// run at once while a new run on one axis replaces the old. Each step writes curve(t) * amplitude
// + offset; a curve value of 0.5 with amplitude 60 and offset 0 gives 30.
Ref<IEnumerator> CameraRig::CurveTween(bool CameraRig::*stop, bool CameraRig::*idle, float Vector3::*axis,
                                       Ref<AnimationCurve> curve, float offset, float duration,
                                       float amplitude)
{
    // A run in progress sees the stop flag at its next step and goes idle.
    this->*stop = true;
    while (!(this->*idle))
        co_yield nullptr;
    this->*idle = false;
    // Lowered only after the previous run is idle; any earlier, that run could miss the request
    // and play on.
    this->*stop = false;
    float elapsed = 0.0f;
    // No end value: the last step's value stays, and t never reaches 1.
    while (!(elapsed >= duration) && !(this->*stop))
    {
        // A duration of zero never gets here, since the loop condition already fails, so there is
        // no division by zero.
        const float t = elapsed / duration;
        elapsed = elapsed + OrvexEngine::Time::get_deltaTime();
        const float value = curve->Evaluate(t) * amplitude + offset;
        Ref<Transform> moved = tweenedObject->get_transform();
        // Read afresh in each step, so the value the other tween wrote on its axis is kept.
        Vector3 position = moved->get_localPosition();
        position.*axis = value;
        moved->set_localPosition(position);
        co_yield nullptr;
    }
    this->*idle = true;
}

// Not a coroutine itself: it hands back CurveTween's enumerator, which the caller has to start.
Ref<IEnumerator> CameraRig::DepthTween(Ref<AnimationCurve> curve, float offset, float duration,
                                       float amplitude)
{
    return CurveTween(&CameraRig::depthTweenStop, &CameraRig::depthTweenIdle, &Vector3::z, curve, offset,
                      duration, amplitude);
}

Ref<IEnumerator> CameraRig::HeightTween(Ref<AnimationCurve> curve, float offset, float duration,
                                        float amplitude)
{
    return CurveTween(&CameraRig::heightTweenStop, &CameraRig::heightTweenIdle, &Vector3::y, curve, offset,
                      duration, amplitude);
}

// Takes effect at once and leaves running tweens alone, unlike HideWithDepthTween, which starts
// one.
void CameraRig::HideCamera()
{
    viewCamera->set_enabled(false);
}

void CameraRig::ShowCamera()
{
    viewCamera->set_enabled(true);
}

void CameraRig::Idle() {}

#define RIG_FIELD(name) ZEMBLA_FIELD(c, CameraRig, name, zembla::kFieldAttrPublic)
// The registered name is the C++ identifier itself, so renaming a method changes what lookups by
// name find.
#define RIG_METHOD(name)                                                                                     \
    c.Method<&CameraRig::name>(#name, zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual)

// Tells the managed runtime the class's name, image, fields and methods. CurveTween,
// SetLocalEulerComponent and ClampPitchTarget are not registered, so they can be reached only from
// C++.
void ZemblaDescribe(zembla::ClassBuilder<CameraRig>& c)
{
    c.Name("", "CameraRig").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &CameraRig::instance, zembla::kFieldAttrPublic);
    RIG_FIELD(viewCamera);
    RIG_FIELD(tweenedObject);
    RIG_FIELD(dragSpeed);
    RIG_FIELD(lookPivot);
    RIG_FIELD(framePivot);
    RIG_FIELD(yawPivot);
    RIG_FIELD(aimProxy);
    RIG_FIELD(zoomPivot);
    RIG_FIELD(lookSmoothTime);
    RIG_FIELD(headingTarget);
    RIG_FIELD(heading);
    RIG_FIELD(headingVelocity);
    RIG_FIELD(pitchLimit);
    RIG_FIELD(pitchTarget);
    RIG_FIELD(pitch);
    RIG_FIELD(pitchVelocity);
    RIG_FIELD(spinTarget);
    RIG_FIELD(spin);
    RIG_FIELD(spinVelocity);
    RIG_FIELD(tiltTarget);
    RIG_FIELD(tilt);
    RIG_FIELD(tiltSmoothTime);
    RIG_FIELD(tiltVelocity);
    RIG_FIELD(framePitchTarget);
    RIG_FIELD(framePitch);
    RIG_FIELD(framePitchSmoothTime);
    RIG_FIELD(framePitchVelocity);
    RIG_FIELD(frameYawTarget);
    RIG_FIELD(frameYaw);
    RIG_FIELD(frameYawSmoothTime);
    RIG_FIELD(frameYawVelocity);
    RIG_FIELD(gyroParallax);
    RIG_FIELD(randomHeadingRange);
    RIG_FIELD(spinPivot);
    RIG_FIELD(tiltPivot);
    RIG_FIELD(zoom);
    RIG_FIELD(zoomTarget);
    RIG_FIELD(zoomSmoothTime);
    RIG_FIELD(zoomMin);
    RIG_FIELD(zoomMax);
    RIG_FIELD(spinMin);
    RIG_FIELD(spinMax);
    RIG_FIELD(anchored);
    RIG_FIELD(zoomVelocity);
    RIG_FIELD(aimHelper);
    RIG_FIELD(autoTurning);
    RIG_FIELD(tracking);
    RIG_FIELD(zoomLocked);
    RIG_FIELD(dragDelta);
    RIG_FIELD(headingCoastSpeed);
    RIG_FIELD(pitchCoastSpeed);
    RIG_FIELD(pinching);
    RIG_FIELD(pinchDistance);
    RIG_FIELD(pinchLastDistance);
    RIG_FIELD(twistAngle);
    RIG_FIELD(twistDelta);
    RIG_FIELD(twistLastAngle);
    RIG_FIELD(pinchDelta);
    RIG_FIELD(pinchAbort);
    RIG_FIELD(targetsSaved);
    RIG_FIELD(savedTargets);
    RIG_FIELD(dragging);
    RIG_FIELD(pitchCoastStop);
    RIG_FIELD(pitchCoastIdle);
    RIG_FIELD(headingCoastStop);
    RIG_FIELD(headingCoastIdle);
    RIG_FIELD(depthTweenStop);
    RIG_FIELD(depthTweenIdle);
    RIG_FIELD(heightTweenStop);
    RIG_FIELD(heightTweenIdle);
    RIG_METHOD(Awake);
    RIG_METHOD(Start);
    RIG_METHOD(Update);
    RIG_METHOD(StartGyroParallax);
    RIG_METHOD(StopGyroParallax);
    RIG_METHOD(DragHook);
    RIG_METHOD(PlayOpening);
    RIG_METHOD(Reveal);
    RIG_METHOD(HideWithDepthTween);
    RIG_METHOD(PrepareHidden);
    RIG_METHOD(BusyPulse);
    RIG_METHOD(SetZoomTarget);
    RIG_METHOD(RandomLook);
    RIG_METHOD(PinchTwist);
    RIG_METHOD(EndPinch);
    RIG_METHOD(ForgetSavedTargets);
    RIG_METHOD(DragBegin);
    RIG_METHOD(DragStep);
    RIG_METHOD(DragEnd);
    RIG_METHOD(PitchCoast);
    RIG_METHOD(HeadingCoast);
    RIG_METHOD(StartAutoTurn);
    RIG_METHOD(StopAutoTurn);
    RIG_METHOD(AutoTurnStep);
    RIG_METHOD(AimAt);
    RIG_METHOD(Track);
    RIG_METHOD(TrackHook);
    RIG_METHOD(LookAtTransform);
    RIG_METHOD(PinchZoom);
    RIG_METHOD(TwistSpin);
    RIG_METHOD(ResetSpin);
    RIG_METHOD(DepthTween);
    RIG_METHOD(HeightTween);
    RIG_METHOD(HideCamera);
    RIG_METHOD(ShowCamera);
    RIG_METHOD(Idle);
}
ZEMBLA_REGISTER(CameraRig);
} // namespace app_scripts
