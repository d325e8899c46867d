#pragma once

// The orientation camera rig: seven damped channels (a target, a current
// value and a velocity each) that every frame follow their targets and are
// written into one local Euler angle, or the local z position, of one pivot
// of the view's pivot hierarchy; aiming, tracking, the idle auto-turn, the
// depth and height curve tweens and the opening and closing camera moves.
// Other components write only the targets and call the operations.
//
// Main thread only: engine messages, invoked methods and coroutines
// interleave at frame boundaries; the stop and idle flags of the tween
// channels coordinate coroutines, not threads.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/AnimationCurve.h"
#include "scripts/sky/GyroParallax.h"

namespace app_scripts
{
// Replaces one component of the transform's local Euler angles; the other two
// stay as the engine gives them back (each in 0 to 360).
void SetLocalEulerComponent(const zembla::Ref<OrvexEngine::Transform>& pivot,
                            float OrvexEngine::Vector3::*axis, float value);

class CameraRig : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(CameraRig, OrvexEngine::MonoBehaviour)
public:
    void Ctor();

    // In the order of their slots.
    virtual void Awake();
    virtual void Start();
    virtual void Update();
    virtual void StartGyroParallax();
    virtual void StopGyroParallax();
    virtual void DragHook();
    virtual zembla::Ref<zembla::IEnumerator> PlayOpening();
    virtual zembla::Ref<zembla::IEnumerator> Reveal();
    virtual void HideWithDepthTween();
    virtual zembla::Ref<zembla::IEnumerator> PrepareHidden();
    virtual zembla::Ref<zembla::IEnumerator> BusyPulse();
    virtual void SetZoomTarget(float value);
    virtual float RandomLook(float range);
    // The touch gestures (slots 14 to 21 and 29 to 31): a one-finger drag
    // turns the heading and pitch targets, a release coasts them to a stop
    // (or, anchored, springs them back to where the drag began), two fingers
    // pinch the zoom and twist the spin. The rig reads no touches itself: a
    // touch target reports presses, moves and releases, and the scene
    // controller's touch loop the finger count and positions.
    virtual zembla::Ref<zembla::IEnumerator> PinchTwist();
    virtual void EndPinch();
    virtual void ForgetSavedTargets();
    virtual zembla::Ref<zembla::IEnumerator> DragBegin();
    virtual zembla::Ref<zembla::IEnumerator> DragStep(float dx, float dy);
    virtual void DragEnd();
    virtual zembla::Ref<zembla::IEnumerator> PitchCoast();
    virtual zembla::Ref<zembla::IEnumerator> HeadingCoast();
    virtual void StartAutoTurn();
    virtual void StopAutoTurn();
    virtual void AutoTurnStep();
    virtual void AimAt(OrvexEngine::Vector3 angles);
    virtual zembla::Ref<zembla::IEnumerator> Track();
    virtual void TrackHook();
    virtual void LookAtTransform(zembla::Ref<OrvexEngine::Transform> target);
    virtual void PinchZoom(float delta);
    virtual void TwistSpin(float delta);
    virtual zembla::Ref<zembla::IEnumerator> ResetSpin();
    virtual zembla::Ref<zembla::IEnumerator> DepthTween(zembla::Ref<OrvexEngine::AnimationCurve> curve,
                                                        float offset, float duration, float amplitude);
    virtual zembla::Ref<zembla::IEnumerator> HeightTween(zembla::Ref<OrvexEngine::AnimationCurve> curve,
                                                         float offset, float duration, float amplitude);
    virtual void HideCamera();
    virtual void ShowCamera();
    virtual void Idle();

    static zembla::Ref<CameraRig> instance;

    zembla::Ref<OrvexEngine::Behaviour> viewCamera;
    zembla::Ref<OrvexEngine::Component> tweenedObject;
    float dragSpeed;
    zembla::Ref<OrvexEngine::Transform> lookPivot;
    zembla::Ref<OrvexEngine::Transform> framePivot;
    zembla::Ref<OrvexEngine::Transform> yawPivot;
    zembla::Ref<OrvexEngine::Transform> aimProxy;
    zembla::Ref<OrvexEngine::Transform> zoomPivot;
    float lookSmoothTime;
    float headingTarget;
    float heading;
    float headingVelocity;
    float pitchLimit;
    float pitchTarget;
    float pitch;
    float pitchVelocity;
    float spinTarget;
    float spin;
    float spinVelocity;
    float tiltTarget;
    float tilt;
    float tiltSmoothTime;
    float tiltVelocity;
    float framePitchTarget;
    float framePitch;
    float framePitchSmoothTime;
    float framePitchVelocity;
    float frameYawTarget;
    float frameYaw;
    float frameYawSmoothTime;
    float frameYawVelocity;
    zembla::Ref<GyroParallax> gyroParallax;
    float randomHeadingRange;
    zembla::Ref<OrvexEngine::Transform> spinPivot;
    zembla::Ref<OrvexEngine::Transform> tiltPivot;
    float zoom;
    float zoomTarget;
    float zoomSmoothTime;
    float zoomMin;
    float zoomMax;
    float spinMin;
    float spinMax;
    bool anchored;
    float zoomVelocity;
    zembla::Ref<OrvexEngine::Transform> aimHelper;
    bool autoTurning;
    bool tracking;
    bool zoomLocked;
    OrvexEngine::Vector2 dragDelta;
    float headingCoastSpeed;
    float pitchCoastSpeed;
    bool pinching;
    float pinchDistance;
    float pinchLastDistance;
    float twistAngle;
    float twistDelta;
    float twistLastAngle;
    float pinchDelta;
    bool pinchAbort;
    bool targetsSaved;
    OrvexEngine::Vector2 savedTargets;
    bool dragging;
    bool pitchCoastStop;
    bool pitchCoastIdle;
    bool headingCoastStop;
    bool headingCoastIdle;
    bool depthTweenStop;
    bool depthTweenIdle;
    bool heightTweenStop;
    bool heightTweenIdle;

private:
    // The pitch target held within plus and minus pitchLimit.
    void ClampPitchTarget();
    // One channel of the curve tweens: its stop and idle flags and the
    // local-position axis it writes.
    zembla::Ref<zembla::IEnumerator> CurveTween(bool CameraRig::*stop, bool CameraRig::*idle,
                                                float OrvexEngine::Vector3::*axis,
                                                zembla::Ref<OrvexEngine::AnimationCurve> curve, float offset,
                                                float duration, float amplitude);
};
} // namespace app_scripts
