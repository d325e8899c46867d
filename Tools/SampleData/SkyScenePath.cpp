#include "Tools/SampleData/SkySceneParts.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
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
// The markers' size and colours, and the palette positions of the path's
// future part (plain and flagged).
constexpr float kSkyMarkerSize = 0.12f;
constexpr float kSkyMarkerColour[4] = {1.0f, 0.85f, 0.4f, 1.0f};
constexpr float kSkyNearestColour[4] = {0.6f, 0.85f, 1.0f, 1.0f};
constexpr int32_t kSkyFuturePalettePlain = 12;
constexpr int32_t kSkyFuturePaletteFlagged = 18;
constexpr float kSkyShowSlideDistance = 0.5f;
constexpr float kSkyShowSeconds = 0.5f;
} // namespace

void BuildSkyPathView(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    app_scripts::SceneController& controller = *context.controller;
    // The path view: its lines' materials (faded by the global fade tint the
    // view sets), its curves, its two markers on the sky sphere (drawn in
    // the global show tint), its labels and faders.
    GameObject& pathObject = scene.Object("Path View", context.sky);
    auto& path = scene.Script<app_scripts::PathLineView>(pathObject);
    context.pathView = &path;
    path.markerSettings = zembla::New<app_scripts::PathMarkerSettings>();
    Shader& lineShader =
        SkyShader(context, kSkyPathShaderPathID, MakeSkyTintShader(kSkyPathShaderPathID, "Sky/PathLine", "_FadeTint"));
    path.lineAMaterial = scene.Managed<OrvexEngine::Material>(SkyMaterial(context, "Path Line A", lineShader));
    path.lineBMaterial = scene.Managed<OrvexEngine::Material>(SkyMaterial(context, "Path Line B", lineShader));
    path.widthCurve = (*controller.curves)[0];
    path.sweepWidthCurve = (*controller.curves)[0];
    path.sweepColourCurve = (*controller.curves)[1];
    Shader& showShader =
        SkyShader(context, kSkyShowShaderPathID, MakeSkyTintShader(kSkyShowShaderPathID, "Sky/PathShow", "_ShowTint"));
    path.markerTransform = scene.TransformOf(SkyPanel(context, "Path Marker", pathObject, Vector3f(0, 0, 0),
                                                      kSkyMarkerSize, kSkyMarkerSize, kSkyMarkerColour, &showShader));
    path.nearestMarker = scene.TransformOf(SkyPanel(context, "Nearest Marker", pathObject, Vector3f(0, 0, 0),
                                                    kSkyMarkerSize, kSkyMarkerSize, kSkyNearestColour, &showShader));
    // The labels: the pair of the marked point and the nearest point's time,
    // each faded by its effect on the interface.
    GameObject& labels = scene.Object("Path Labels", context.interface, Vector3f(0, -1.5f, 0));
    auto& labelA = SkyLabel(scene, "Path Label A", labels, Vector3f(0, 0.25f, 0));
    auto& labelB = SkyLabel(scene, "Path Label B", labels, Vector3f(0, -0.25f, 0));
    path.labelTextA = &labelA;
    path.labelTextB = &labelB;
    auto& labelEffect = scene.Script<app_scripts::FadeTweenEffect>(labels);
    labelEffect.texts = RefArray<text_kit::TextKitBase>({&labelA, &labelB});
    path.labelEffect = &labelEffect;
    GameObject& pulse = scene.Object("Path Label Pulse", &labels);
    auto& pulseEffect = scene.Script<app_scripts::FadeTweenEffect>(pulse);
    path.labelPulseEffect = &pulseEffect;
    GameObject& nearest = scene.Object("Path Nearest Label", context.interface, Vector3f(0, -2.3f, 0));
    auto& nearTime = SkyLabel(scene, "Path Near Time", nearest, Vector3f(0, 0, 0));
    path.nearTimeText = &nearTime;
    auto& nearestEffect = scene.Script<app_scripts::FadeTweenEffect>(nearest);
    nearestEffect.texts = RefArray<text_kit::TextKitBase>({&nearTime});
    path.nearestLabelEffect = &nearestEffect;
    path.showEffect = &scene.Script<app_scripts::FadeTweenEffect>(scene.Object("Path Lines", &pathObject));
    // The show animation ("PathShow") plays on an animator of the path view's
    // own: the lines' object slides into place; "PathIdle", the entry
    // state, holds it.
    AddComponentsByName(pathObject, "Animator", nullptr);
    auto& animator = static_cast<::Animator&>(*pathObject.FindComponentDerivedFrom(::Animator::kClassID));
    AnimationClip& clip =
        MakeSlideXClip(context.owned, "Path Show", "Path Lines", -kSkyShowSlideDistance, 0.0f, kSkyShowSeconds);
    AnimatorController& states = MakeStatesController(context.owned, clip, "Path View", kSkyShowSeconds,
                                                      {{"PathIdle", 0.0f}, {"PathShow", 1.0f}});
    animator.SetRuntimeAnimatorController(&states);
    context.writer.Add(states);
    context.writer.Add(clip);
    path.showAnimator = scene.Managed<OrvexEngine::Animator>(animator);
    path.pathRadius = kSkyPathRadius;
    path.stepSeconds = kSkyPathStepSeconds;
    path.halfWindowCount = kSkyPathHalfWindow;
    path.futurePaletteIndexPlain = kSkyFuturePalettePlain;
    path.futurePaletteIndexFlagged = kSkyFuturePaletteFlagged;
}
