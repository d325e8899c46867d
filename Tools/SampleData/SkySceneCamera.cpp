#include "Tools/SampleData/SkySceneParts.h"

#include "Runtime/Camera/Camera.h"
#include "scripts/sky/CameraRig.h"

void BuildSkyCameraRig(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    // The camera rig: root > yaw > frame > tilt > spin > look > zoom, the
    // camera at the zoom pivot, the aim proxy and helper at the root.
    GameObject& rigRoot = scene.Object("Camera Rig");
    GameObject& yaw = scene.Object("Yaw", &rigRoot);
    GameObject& frame = scene.Object("Frame", &yaw);
    GameObject& tilt = scene.Object("Tilt", &frame);
    GameObject& spin = scene.Object("Spin", &tilt);
    GameObject& look = scene.Object("Look", &spin);
    GameObject& zoom = scene.Object("Zoom", &look);
    GameObject& aimProxy = scene.Object("Aim Proxy", &rigRoot);
    GameObject& aimHelper = scene.Object("Aim Helper", &rigRoot);
    GameObject& cameraObject = scene.Object(kSkyCameraName, &zoom);
    AddComponentsByName(cameraObject, "Camera", nullptr);
    Camera& camera = static_cast<Camera&>(cameraObject.GetComponentAtIndex(1));
    camera.SetClearFlags(Camera::kClearSolidColor);
    camera.SetBackgroundColor(ColorRGBA(kSkyBackground[0], kSkyBackground[1], kSkyBackground[2], kSkyBackground[3]));
    camera.SetFov(60.0f);
    camera.SetNear(0.3f);
    camera.SetFar(1000.0f);
    context.skyCameraObject = &cameraObject;
    context.skyCamera = &camera;
    context.aimHelper = &aimHelper;

    auto& rig = scene.Script<app_scripts::CameraRig>(rigRoot);
    rig.viewCamera = scene.Managed<OrvexEngine::Behaviour>(camera);
    rig.tweenedObject = scene.TransformOf(cameraObject);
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
    rig.zoom = 20.0f;
    rig.zoomTarget = 20.0f;
    rig.zoomMin = 5.0f;
    rig.zoomMax = 40.0f;
    rig.randomHeadingRange = 0.0f;
}
