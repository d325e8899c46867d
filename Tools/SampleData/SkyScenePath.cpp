#include "Tools/SampleData/SkySceneParts.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "managed/OrvexEngine/Animator.h"
#include "managed/OrvexEngine/Math/AnimationCurve.h"
#include "managed/OrvexEngine/Material.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SceneController.h"

#include <iterator>

namespace
{
// The seconds between the path view's points and the points each side of
// the present it draws (its sphere is the sky's, of the component's own
// radius, where the stars and the entries' paths lie too).
constexpr int32_t kSkyPathStepSeconds = 120;
constexpr int32_t kSkyPathHalfWindow = 30;
// The markers' size and colours, and the palette positions of the path's
// future part (plain and flagged: below and above the horizon).
constexpr float kSkyMarkerSize = 0.3f;
constexpr float kSkyMarkerColour[4] = {1.0f, 0.85f, 0.4f, 1.0f};
constexpr float kSkyNearestColour[4] = {0.6f, 0.85f, 1.0f, 1.0f};
constexpr int32_t kSkyFuturePalettePlain = 12;
constexpr int32_t kSkyFuturePaletteFlagged = 18;
// The path's past part (below and above the horizon) and the near line's
// faint glow under the path line.
constexpr float kSkyPastColourPlain[4] = {0.5f, 0.3f, 0.15f, 1.0f};
constexpr float kSkyPastColourFlagged[4] = {0.95f, 0.55f, 0.2f, 1.0f};
constexpr float kSkyNearColourPlain[4] = {0.3f, 0.4f, 0.6f, 0.25f};
constexpr float kSkyNearColourFlagged[4] = {0.4f, 0.6f, 1.0f, 0.35f};
// The lines' width along the window, in units of the component's share of
// the screen's width (three pixels on a 512-pixel screen).
constexpr float kSkyPathWidth = 2.0f;
// The path view's lines draw over the rest of the sky (the selected entry's
// path among it, which may run along the same track), and its markers over
// its lines.
constexpr int kSkyPathLinesQueue = 3001;
constexpr int kSkyMarkersQueue = 3002;

OrvexEngine::Color ColourOf(const float colour[4])
{
    return OrvexEngine::Color(colour[0], colour[1], colour[2], colour[3]);
}
constexpr float kSkyShowSlideDistance = 0.5f;
constexpr float kSkyShowSeconds = 0.5f;
// The envelope of an entry's path at its start and a tenth before its end:
// the marker that waits at the start shows at this share of its colour.
constexpr float kSkyPathEndsShare = 0.8f;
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
    Shader& lineShader = SkyShader(context, kSkyPathShaderPathID,
                                   MakeSkyTintShader(kSkyPathShaderPathID, "Sky/PathLine", "_FadeTint"));
    Material& lineA = SkyMaterial(context, "Path Line A", lineShader);
    Material& lineB = SkyMaterial(context, "Path Line B", lineShader);
    lineA.SetCustomRenderQueue(kSkyPathLinesQueue);
    lineB.SetCustomRenderQueue(kSkyPathLinesQueue);
    path.lineAMaterial = scene.Managed<OrvexEngine::Material>(lineA);
    path.lineBMaterial = scene.Managed<OrvexEngine::Material>(lineB);
    zembla::Ref<zembla::Array<OrvexEngine::Keyframe>> widths = zembla::Array<OrvexEngine::Keyframe>::New(2);
    (*widths)[0] = OrvexEngine::Keyframe(0.0f, kSkyPathWidth, 0.0f, 0.0f);
    (*widths)[1] = OrvexEngine::Keyframe(1.0f, kSkyPathWidth, 0.0f, 0.0f);
    path.widthCurve = zembla::New<OrvexEngine::AnimationCurve>(widths);
    context.ownCurves.push_back(path.widthCurve.Get());
    path.sweepWidthCurve = (*controller.curves)[0];
    path.sweepColourCurve = (*controller.curves)[1];
    // Each marker's drawn mark is its icon, facing the camera (the view
    // turns the marker itself towards the sky's centre).
    GameObject& pathMarker = scene.Object("Path Marker", &pathObject);
    SkyArtMark(context, "Path Marker Mark", pathMarker, Vector3f(0, 0, 0), "path-marker", kSkyMarkerSize,
               kSkyMarkerColour, kSkyMarkersQueue, true);
    path.markerTransform = scene.TransformOf(pathMarker);
    GameObject& nearestMarker = scene.Object("Nearest Marker", &pathObject);
    GameObject& nearestMark =
        SkyArtMark(context, "Nearest Marker Mark", nearestMarker, Vector3f(0, 0, 0), "nearest-marker",
                   kSkyMarkerSize, kSkyNearestColour, kSkyMarkersQueue, true);
    path.nearestMarker = scene.TransformOf(nearestMarker);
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
    // The nearest marker shows with the nearest point's label: it stands
    // where nothing put it (the sky's middle) until the first drag tracks
    // the nearest point, which fades the label in, and goes with the label
    // when the view closes.
    nearestEffect.rendererObjects =
        RefArray<OrvexEngine::GameObject>({scene.Managed<OrvexEngine::GameObject>(nearestMark)});
    path.nearestLabelEffect = &nearestEffect;
    path.showEffect = &scene.Script<app_scripts::FadeTweenEffect>(scene.Object("Path Lines", &pathObject));
    // The show animation ("PathShow") plays on an animator of the path view's
    // own: the lines' object slides into place; "PathIdle", the entry
    // state, holds it.
    AddComponentsByName(pathObject, "Animator", nullptr);
    auto& animator = static_cast<::Animator&>(*pathObject.FindComponentDerivedFrom(::Animator::kClassID));
    AnimationClip& clip = MakeSlideXClip(context.owned, "Path Show", "Path Lines", -kSkyShowSlideDistance,
                                         0.0f, kSkyShowSeconds);
    AnimatorController& states = MakeStatesController(context.owned, clip, "Path View", kSkyShowSeconds,
                                                      {{"PathIdle", 0.0f}, {"PathShow", 1.0f}});
    animator.SetRuntimeAnimatorController(&states);
    context.writer.Add(states);
    context.writer.Add(clip);
    path.showAnimator = scene.Managed<OrvexEngine::Animator>(animator);
    path.stepSeconds = kSkyPathStepSeconds;
    path.halfWindowCount = kSkyPathHalfWindow;
    path.futurePaletteIndexPlain = kSkyFuturePalettePlain;
    path.futurePaletteIndexFlagged = kSkyFuturePaletteFlagged;
    path.pastColourPlain = ColourOf(kSkyPastColourPlain);
    path.pastColourFlagged = ColourOf(kSkyPastColourFlagged);
    path.nearColourPlain = ColourOf(kSkyNearColourPlain);
    path.nearColourFlagged = ColourOf(kSkyNearColourFlagged);
}

zembla::Ref<OrvexEngine::AnimationCurve> SkyPathEnvelope(SkySceneContext& context)
{
    // The marker waits at the path's start until its entry begins (the
    // countdowns hold it there), so the envelope shows the start as it shows
    // the path's ends; its last tenth, past where the marker turns back, is
    // not drawn.
    const float points[][2] = {{0.0f, kSkyPathEndsShare}, {0.3f, 1.0f},  {0.7f, 1.0f},
                               {0.9f, kSkyPathEndsShare}, {0.91f, 0.0f}, {1.0f, 0.0f}};
    const int32_t count = static_cast<int32_t>(std::size(points));
    zembla::Ref<zembla::Array<OrvexEngine::Keyframe>> keys = zembla::Array<OrvexEngine::Keyframe>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // Straight between the points: each key's slopes are those of its sides.
        const float in =
            i == 0 ? 0.0f : (points[i][1] - points[i - 1][1]) / (points[i][0] - points[i - 1][0]);
        const float out =
            i == count - 1 ? 0.0f : (points[i + 1][1] - points[i][1]) / (points[i + 1][0] - points[i][0]);
        (*keys)[i] = OrvexEngine::Keyframe(points[i][0], points[i][1], in, out);
    }
    zembla::Ref<OrvexEngine::AnimationCurve> curve = zembla::New<OrvexEngine::AnimationCurve>(keys);
    context.ownCurves.push_back(curve.Get());
    return curve;
}
