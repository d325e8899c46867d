#include "Tools/SampleData/SkySceneParts.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "managed/OrvexEngine/Math/AnimationCurve.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/NotificationScheduler.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/TimeKeeper.h"
#include "scripts/sky/WebInfoUpdater.h"

#include <vector>

namespace
{
using zembla::Ref;

// The curves the camera's returns and the hints' pops take, and where a
// return reaches 0.
constexpr int32_t kSkyRevealCurve = 6;
constexpr int32_t kSkyPulseEndCurve = 8;
constexpr int32_t kSkyHintOutCurve = 27;
constexpr int32_t kSkyHintInCurve = 28;
// The place panel's pop, which the scripts take at a quarter: it rises to
// four, so the panel settles at its own size on its page.
constexpr int32_t kSkyPlacePopCurve = 21;
constexpr float kSkyPlacePopEnd = 4.0f;
constexpr float kSkyReturnTime = 0.9f;
// The palette's size.
constexpr int32_t kSkyPaletteCount = 22;
// The settings record's field count, the reminders' lead time and the labels
// of the four automatic-reminder modes.
constexpr int32_t kSkySettingsFieldCount = 22;
constexpr int32_t kSkyReminderLeadSeconds = 600;
// The star list is asked for once, this long after the scene starts: past
// the reveal (within the fourth second), when the loading steps are done
// with the lookup key that the star request clears, and well before a
// detail view can open the star field. The clip runs a little past its event.
constexpr float kSkyStarRequestSeconds = 6.0f;
constexpr float kSkyStarClipSeconds = 6.5f;
// Mode 0 sets the reminders of the morning passes, 1 of the evening ones, 2 of
// all, 3 none.
constexpr const char* kSkyAutoReminderLabels[4] = {"Reminders: mornings", "Reminders: evenings",
                                                   "Reminders: all", "Reminders: off"};
} // namespace

void BuildSkyHub(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    // The scene's hub and its services.
    GameObject& hub = scene.Object("Scene Controller");
    auto& controller = scene.Script<app_scripts::SceneController>(hub);
    context.hub = &hub;
    context.controller = &controller;
    // The scene's easing curves: most rise from (0, 0) to (1, 1) in a
    // straight line; the camera's returns (the reveal's and the busy
    // pulse's) fall from 1 to 0 and rest there for the last tenth, so the
    // camera is back at its zoom's place however the last frame falls; the
    // hints' pops rise and come back, so a hint settles at its own size;
    // the place panel's rises to the size its quarter scales back to one.
    controller.curves = zembla::Array<Ref<OrvexEngine::AnimationCurve>>::New(kSkyCurveCount);
    for (int32_t i = 0; i < kSkyCurveCount; ++i)
    {
        std::vector<OrvexEngine::Keyframe> frames = {OrvexEngine::Keyframe(0.0f, 0.0f, 1.0f, 1.0f),
                                                     OrvexEngine::Keyframe(1.0f, 1.0f, 1.0f, 1.0f)};
        if (i == kSkyRevealCurve || i == kSkyPulseEndCurve)
            frames = {OrvexEngine::Keyframe(0.0f, 1.0f, -1.0f / kSkyReturnTime, -1.0f / kSkyReturnTime),
                      OrvexEngine::Keyframe(kSkyReturnTime, 0.0f, 0.0f, 0.0f),
                      OrvexEngine::Keyframe(1.0f, 0.0f, 0.0f, 0.0f)};
        else if (i == kSkyPlacePopCurve)
            frames = {OrvexEngine::Keyframe(0.0f, 0.0f, kSkyPlacePopEnd, kSkyPlacePopEnd),
                      OrvexEngine::Keyframe(1.0f, kSkyPlacePopEnd, kSkyPlacePopEnd, kSkyPlacePopEnd)};
        else if (i == kSkyHintOutCurve || i == kSkyHintInCurve)
            frames = {OrvexEngine::Keyframe(0.0f, 0.0f, 2.0f, 2.0f),
                      OrvexEngine::Keyframe(0.5f, 1.0f, 0.0f, 0.0f),
                      OrvexEngine::Keyframe(1.0f, 0.0f, -2.0f, -2.0f)};
        Ref<zembla::Array<OrvexEngine::Keyframe>> keys =
            zembla::Array<OrvexEngine::Keyframe>::New(static_cast<int32_t>(frames.size()));
        for (size_t k = 0; k < frames.size(); ++k)
            (*keys)[static_cast<int32_t>(k)] = frames[k];
        (*controller.curves)[i] = zembla::New<OrvexEngine::AnimationCurve>(keys);
    }
    controller.overlayFader = &scene.Script<app_scripts::FadeTweenEffect>(hub);
}

void BuildSkyServices(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    scene.Script<app_scripts::TimeKeeper>(scene.Object("Time Keeper"));
    // The sky's angle conversions and the palette (from a pale blue to white
    // in even steps) the paths, rows and countdowns are tinted from: every
    // colour of it reads as text on the night's dark blue.
    scene.Script<app_scripts::SkyAngleMath>(scene.Object("Sky Angles"));
    auto& colours = scene.Script<app_scripts::ColourHelper>(scene.Object("Colours"));
    colours.palette = zembla::Array<OrvexEngine::Color>::New(kSkyPaletteCount);
    for (int32_t k = 0; k < kSkyPaletteCount; ++k)
    {
        const float t = static_cast<float>(k) / static_cast<float>(kSkyPaletteCount - 1);
        (*colours.palette)[k] =
            OrvexEngine::Color(0.55f + 0.45f * t, 0.65f + 0.35f * t, 0.9f + 0.1f * t, 1.0f);
    }
    auto& settings = scene.Script<app_scripts::SettingsScreen>(scene.Object("Settings"));
    settings.expectedFieldCount = kSkySettingsFieldCount;
    settings.reminderLeadSeconds = kSkyReminderLeadSeconds;
    settings.locationSource = zembla::New<app_scripts::LocationSourceInfo>();
    settings.autoReminderLabels = zembla::Array<Ref<zembla::String>>::New(4);
    for (int32_t i = 0; i < 4; ++i)
        (*settings.autoReminderLabels)[i] = zembla::String::FromUtf8(kSkyAutoReminderLabels[i]);
}

void BuildSkyLocation(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    // The sky sphere: the location service reads the look direction in its frame.
    GameObject& sky = scene.Object("Sky Sphere");
    context.sky = &sky;
    GameObject& lookProbe = scene.Object("Look Probe", &sky);
    GameObject& lookPoint = scene.Object("Look Point", context.zoomPivot);
    GameObject& service = scene.Object("Location Service");
    auto& location = scene.Script<app_scripts::OnlineLocationService>(service);
    context.location = &location;
    location.lookSource = scene.TransformOf(lookPoint);
    location.lookProbe = scene.TransformOf(lookProbe);
    context.locationMarker = &scene.Object("Location Marker", &sky);
    location.focusMarker = scene.TransformOf(*context.locationMarker);
    // No star is known until the list comes in: a star field opened before
    // then shows none.
    location.starPositions = zembla::Array<OrvexEngine::Vector3>::New(0);
    // The star list's request: an event of a clip that plays once on an
    // animator of the service's own object (its entry state), calling the
    // service's star download by name. The clip moves an empty child.
    scene.Object("Star Request Timer", &service);
    AddComponentsByName(service, "Animator", nullptr);
    auto& animator = static_cast<::Animator&>(*service.FindComponentDerivedFrom(::Animator::kClassID));
    AnimationClip& clip =
        MakeSlideXClip(context.owned, "Star Request", "Star Request Timer", 0.0f, 0.0f, kSkyStarClipSeconds);
    AnimationEvent request;
    request.time = kSkyStarRequestSeconds;
    request.functionName = "LoadStarPositions";
    clip.m_Events.push_back(request);
    // One state, the entry state; its leaf of length 1 plays the clip a
    // second of clip time for each second that passes.
    AnimatorController& states =
        MakeStatesController(context.owned, clip, "Star Request", 1.0f, {{"StarRequest", 1.0f}});
    animator.SetRuntimeAnimatorController(&states);
    context.writer.Add(states);
    context.writer.Add(clip);
}
