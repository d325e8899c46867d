#include "Tools/SampleData/SkySceneParts.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Shaders/Material/Material.h"
#include "managed/OrvexEngine/Animator.h"
#include "managed/OrvexEngine/Material.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SceneController.h"

namespace
{
// The path view's sphere radius, the seconds between its points and the
// points each side of the present it draws.
constexpr float kSkyPathRadius = 50.0f;
constexpr int32_t kSkyPathStepSeconds = 60;
constexpr int32_t kSkyPathHalfWindow = 30;
} // namespace

void BuildSkyPathView(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    app_scripts::SceneController& controller = *context.controller;
    // The path view: its lines' materials, its curves (the controller's
    // first two), its marker on the sky sphere, its labels and faders.
    GameObject& pathObject = scene.Object("Path View", context.sky);
    auto& path = scene.Script<app_scripts::PathLineView>(pathObject);
    path.markerSettings = zembla::New<app_scripts::PathMarkerSettings>();
    path.lineAMaterial = scene.Managed<OrvexEngine::Material>(context.progressMaterial);
    path.lineBMaterial = scene.Managed<OrvexEngine::Material>(context.progressMaterial);
    path.widthCurve = (*controller.curves)[0];
    path.sweepWidthCurve = (*controller.curves)[0];
    path.sweepColourCurve = (*controller.curves)[1];
    path.markerTransform = scene.TransformOf(scene.Object("Path Marker", &pathObject));
    path.nearestMarker = scene.TransformOf(scene.Object("Nearest Marker", &pathObject));
    path.labelTextA = &SkyLabel(scene, "Path Label A", *context.status, Vector3f(0, 0, 0));
    path.labelTextB = &SkyLabel(scene, "Path Label B", *context.status, Vector3f(0, 0, 0));
    path.nearTimeText = &SkyLabel(scene, "Path Near Time", *context.status, Vector3f(0, 0, 0));
    path.labelEffect = &scene.Script<app_scripts::FadeTweenEffect>(scene.Object("Path Labels", &pathObject));
    path.showEffect = &scene.Script<app_scripts::FadeTweenEffect>(scene.Object("Path Lines", &pathObject));
    path.labelPulseEffect = path.labelEffect;
    path.nearestLabelEffect = path.labelEffect;
    // The marker's show animation plays on an animator of the path view's own
    // (without a controller, so playing it changes nothing yet).
    AddComponentsByName(pathObject, "Animator", nullptr);
    path.showAnimator = scene.Managed<OrvexEngine::Animator>(*pathObject.FindComponentDerivedFrom(::Animator::kClassID));
    path.pathRadius = kSkyPathRadius;
    path.stepSeconds = kSkyPathStepSeconds;
    path.halfWindowCount = kSkyPathHalfWindow;
}
