#include "Tools/SampleData/SkySceneParts.h"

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

namespace
{
using zembla::Ref;

// The palette's size.
constexpr int32_t kSkyPaletteCount = 22;
// The settings record's field count, the reminders' lead time and the labels
// of the four automatic-reminder modes.
constexpr int32_t kSkySettingsFieldCount = 22;
constexpr int32_t kSkyReminderLeadSeconds = 600;
constexpr const char* kSkyAutoReminderLabels[4] = {"Reminders: off", "Reminders: evenings", "Reminders: all",
                                                   "Reminders: mornings"};
} // namespace

void BuildSkyHub(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    // The scene's hub and its services.
    GameObject& hub = scene.Object("Scene Controller");
    auto& controller = scene.Script<app_scripts::SceneController>(hub);
    context.hub = &hub;
    context.controller = &controller;
    // The scene's easing curves, each from (0, 0) to (1, 1) in a straight line.
    controller.curves = zembla::Array<Ref<OrvexEngine::AnimationCurve>>::New(kSkyCurveCount);
    for (Ref<OrvexEngine::AnimationCurve>& curve : *controller.curves)
    {
        Ref<zembla::Array<OrvexEngine::Keyframe>> keys = zembla::Array<OrvexEngine::Keyframe>::New(2);
        (*keys)[0] = OrvexEngine::Keyframe(0.0f, 0.0f, 1.0f, 1.0f);
        (*keys)[1] = OrvexEngine::Keyframe(1.0f, 1.0f, 1.0f, 1.0f);
        curve = zembla::New<OrvexEngine::AnimationCurve>(keys);
    }
    controller.overlayFader = &scene.Script<app_scripts::FadeTweenEffect>(hub);
}

void BuildSkyServices(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    scene.Script<app_scripts::TimeKeeper>(scene.Object("Time Keeper"));
    // The sky's angle conversions and the palette (from the night sky's dark
    // blue to white in even steps) the paths and rows are tinted from.
    scene.Script<app_scripts::SkyAngleMath>(scene.Object("Sky Angles"));
    auto& colours = scene.Script<app_scripts::ColourHelper>(scene.Object("Colours"));
    colours.palette = zembla::Array<OrvexEngine::Color>::New(kSkyPaletteCount);
    for (int32_t k = 0; k < kSkyPaletteCount; ++k)
    {
        const float t = static_cast<float>(k) / static_cast<float>(kSkyPaletteCount - 1);
        (*colours.palette)[k] = OrvexEngine::Color(0.1f + 0.9f * t, 0.15f + 0.85f * t, 0.35f + 0.65f * t, 1.0f);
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
    GameObject& lookPoint = scene.Object("Look Point", context.skyCameraObject, Vector3f(0, 0, 10));
    auto& location = scene.Script<app_scripts::OnlineLocationService>(scene.Object("Location Service"));
    context.location = &location;
    location.lookSource = scene.TransformOf(lookPoint);
    location.lookProbe = scene.TransformOf(lookProbe);
    location.focusMarker = scene.TransformOf(scene.Object("Location Marker", &sky));
}
