#include "Tools/SampleData/SkySceneParts.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/DeviceSetup.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/GyroParallax.h"
#include "scripts/sky/OrientationCameraControl.h"

namespace
{
// The parallax wobble's bound on each axis, in degrees.
constexpr float kSkyParallaxLimit = 4.0f;
// The camera's height above the place globe at load, the globe's radius
// (where the arm stands), the camera's field of view (degrees, top to
// bottom) and the tag the engine finds the main camera by.
constexpr float kSkyRigZoom = 20.0f;
constexpr float kSkyGlobeRadius = 4.0f;
constexpr float kSkyCameraFov = 60.0f;
constexpr uint16_t kSkyMainCameraTag = 5;
// A half turn about the vertical.
const Quaternionf kHalfTurn(0.0f, 1.0f, 0.0f, 0.0f);
// The compass indicator: a small mark at the top of the screen, shown while
// the device compass turns the view.
constexpr float kSkyCompassIndicatorY = 3.6f;
constexpr float kSkyCompassIndicatorSize = 0.4f;
constexpr float kSkyCompassIndicatorColour[4] = {0.9f, 0.75f, 0.3f, 1.0f};
} // namespace

void BuildSkyCameraRig(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    // The camera rig: root > yaw > tilt > spin > look > frame > parallax >
    // arm > zoom > dolly > camera. The yaw, tilt, spin and look pivots turn
    // at the sky's centre: the look pivot's heading and pitch point along the
    // aim, the direction the aim helper (at the root) gives for a target. The
    // frame pivot's half turn (its local Y is held at 180) faces the sky's
    // centre; the arm turns back along the aim and stands on the place
    // globe's surface there, so the zoom pivot's distance is the camera's
    // height above the globe, out along the aim: the camera stands at the
    // aim point and, with its own half turn, looks back at the centre,
    // seeing the aim's side of the sky sphere from outside (its azimuths
    // grow the way a sky seen from inside runs). The tilt, spin and frame
    // pitch carry the camera round the centre from there; the gyroscope
    // wobbles the parallax pivot; the reveal's and the busy pulse's tweens
    // move the dolly out from and back to the zoom's place. The aim proxy
    // and the compass frame sit at the root.
    GameObject& rigRoot = scene.Object("Camera Rig");
    GameObject& yaw = scene.Object("Yaw", &rigRoot);
    GameObject& tilt = scene.Object("Tilt", &yaw);
    GameObject& spin = scene.Object("Spin", &tilt);
    GameObject& look = scene.Object("Look", &spin);
    GameObject& frame = scene.Object("Frame", &look);
    GameObject& aimProxy = scene.Object("Aim Proxy", &rigRoot);
    GameObject& aimHelper = scene.Object("Aim Helper", &rigRoot);
    GameObject& parallax = scene.Object("Parallax", &frame);
    GameObject& arm = scene.Object("Arm", &parallax, Vector3f(0, 0, -kSkyGlobeRadius));
    GameObject& zoom = scene.Object("Zoom", &arm, Vector3f(0, 0, kSkyRigZoom));
    GameObject& dolly = scene.Object("Dolly", &zoom);
    GameObject& cameraObject = scene.Object(kSkyCameraName, &dolly);
    // Turned once the chain stands: a child takes its parent keeping its
    // own place and rotation in the world.
    arm.GetTransform().SetLocalRotation(kHalfTurn);
    cameraObject.GetTransform().SetLocalRotation(kHalfTurn);
    // The line kit draws its world-space lines through the main camera.
    cameraObject.SetTag(kSkyMainCameraTag);
    AddComponentsByName(cameraObject, "Camera", nullptr);
    Camera& camera = static_cast<Camera&>(cameraObject.GetComponentAtIndex(1));
    camera.SetClearFlags(Camera::kClearSolidColor);
    camera.SetBackgroundColor(
        ColorRGBA(kSkyBackground[0], kSkyBackground[1], kSkyBackground[2], kSkyBackground[3]));
    camera.SetFov(kSkyCameraFov);
    camera.SetNear(0.3f);
    camera.SetFar(1000.0f);
    context.skyCameraObject = &cameraObject;
    context.skyCamera = &camera;
    context.aimHelper = &aimHelper;
    context.rigRoot = &rigRoot;
    context.zoomPivot = &zoom;

    auto& rig = scene.Script<app_scripts::CameraRig>(rigRoot);
    rig.viewCamera = scene.Managed<OrvexEngine::Behaviour>(camera);
    rig.tweenedObject = scene.TransformOf(dolly);
    rig.lookPivot = scene.TransformOf(look);
    rig.framePivot = scene.TransformOf(frame);
    rig.yawPivot = scene.TransformOf(yaw);
    rig.aimProxy = scene.TransformOf(aimProxy);
    rig.zoomPivot = scene.TransformOf(zoom);
    rig.spinPivot = scene.TransformOf(spin);
    rig.tiltPivot = scene.TransformOf(tilt);
    rig.aimHelper = scene.TransformOf(aimHelper);
    rig.dragSpeed = 1.0f;
    rig.pitchLimit = 80.0f;
    rig.lookSmoothTime = 0.15f;
    rig.tiltSmoothTime = 0.3f;
    rig.framePitchSmoothTime = 0.3f;
    rig.frameYawSmoothTime = 0.3f;
    rig.zoomSmoothTime = 0.3f;
    rig.zoom = kSkyRigZoom;
    rig.zoomTarget = kSkyRigZoom;
    rig.zoomMin = 5.0f;
    rig.zoomMax = 40.0f;
    rig.randomHeadingRange = 0.0f;
    rig.zoomLocked = false;
    rig.spinMin = -90.0f;
    rig.spinMax = 90.0f;
    auto& gyro = scene.Script<app_scripts::GyroParallax>(parallax);
    gyro.limit = OrvexEngine::Vector3(kSkyParallaxLimit, kSkyParallaxLimit, kSkyParallaxLimit);
    gyro.target = scene.TransformOf(parallax);
    rig.gyroParallax = &gyro;
}

void BuildSkyDeviceControls(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    // The compass turns the frame at the rig's root; its indicator is a mark
    // of the interface, hidden until the compass mode begins.
    GameObject& orientationObject = scene.Object("Orientation");
    auto& orientation = scene.Script<app_scripts::OrientationCameraControl>(orientationObject);
    orientation.compassFrame = scene.TransformOf(scene.Object("Compass Frame", context.rigRoot));
    GameObject& indicator =
        scene.Object("Compass Indicator", context.interface, Vector3f(0, kSkyCompassIndicatorY, 0));
    auto& indicatorFade = scene.Script<app_scripts::FadeTweenEffect>(indicator);
    const SkySpritePart mark =
        SkyMarkSprite(context, "Compass Mark", indicator, Vector3f(0, 0, 0.5f), "compass-indicator",
                      kSkyCompassIndicatorSize, kSkyCompassIndicatorColour);
    indicatorFade.sprites = RefArray<sprite_kit::zorpBaseSprite>({&mark.sprite});
    orientation.compassIndicator = &indicatorFade;
    scene.Script<app_scripts::DeviceSetup>(scene.Object("Device Setup"));
}
