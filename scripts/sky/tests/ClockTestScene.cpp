#include "scripts/sky/tests/ClockTestScene.h"

#include "Platform/Zembla/Zembla.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/NotificationScheduler.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/TransformUtilities.h"

namespace sky_test
{
using OrvexEngine::GameObject;

void RecordingController::UpdateClockText()
{
    ++clockUpdates;
    SceneController::UpdateClockText();
}

zembla::Ref<zembla::IEnumerator> RecordingController::FlashAlert()
{
    ++flashes;
    co_return;
}

void RecordingPathView::ShowPathMarker(bool ignored, bool turnCamera)
{
    ++markersShown;
    lastIgnored = ignored;
    lastTurnCamera = turnCamera;
}

zembla::Ref<zembla::IEnumerator>
RecordingEffect::SettleScaleTween(zembla::Ref<OrvexEngine::AnimationCurve> curve, float offset,
                                  float duration, float amplitude)
{
    ++tweens;
    lastCurve = curve;
    lastOffset = offset;
    lastDuration = duration;
    lastAmplitude = amplitude;
    co_return;
}

void ZemblaDescribe(zembla::ClassBuilder<RecordingController>& c)
{
    c.Name("", "RecordingController").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(RecordingController);

void ZemblaDescribe(zembla::ClassBuilder<RecordingPathView>& c)
{
    c.Name("", "RecordingPathView").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(RecordingPathView);

void ZemblaDescribe(zembla::ClassBuilder<RecordingEffect>& c)
{
    c.Name("", "RecordingEffect").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, RecordingEffect, lastCurve, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(RecordingEffect);

ClockScene BuildClockScene(script_world::ScriptWorld& world)
{
    ClockScene scene;
    scene.root = world.NewObject("Clock");
    scene.clock = world.AddScript<app_scripts::TimeKeeper>(scene.root);
    scene.settings = world.AddScript<app_scripts::SettingsScreen>(world.NewObject("Settings"));
    // No start of its own: its Start would load the preferences.
    scene.settings->set_enabled(false);

    GameObject* controllerObject = world.NewObject("SceneController");
    scene.controller = AddController<RecordingController>(world, controllerObject);
    scene.controller->curves = zembla::Array<zembla::Ref<OrvexEngine::AnimationCurve>>::New(5);
    for (zembla::Ref<OrvexEngine::AnimationCurve>& curve : *scene.controller->curves)
        curve = NewLinearCurve();
    scene.controller->clockText = NewKitText(world, "ClockText");
    scene.controller->reminderModeText = NewKitText(world, "ReminderMode");

    app_scripts::ColourHelper* colours =
        world.AddScript<app_scripts::ColourHelper>(world.NewObject("Colours"));
    colours->palette = zembla::Array<OrvexEngine::Color>::New(4);
    (*colours->palette)[0] = OrvexEngine::Color(1.0f, 0.0f, 0.0f);
    (*colours->palette)[1] = OrvexEngine::Color(0.0f, 1.0f, 0.0f);
    (*colours->palette)[2] = OrvexEngine::Color(0.0f, 0.0f, 1.0f);
    (*colours->palette)[3] = OrvexEngine::Color(1.0f, 1.0f, 1.0f);

    app_scripts::UiTextRefs* texts = world.AddScript<app_scripts::UiTextRefs>(world.NewObject("Texts"));
    texts->zoneOffsetText = NewKitText(world, "ZoneOffset");

    scene.presenter = world.AddScript<app_scripts::EntryListPresenter>(world.NewObject("Entries"));
    scene.presenter->entries = zembla::Array<zembla::Ref<app_scripts::EntryRecord>>::New(1);
    (*scene.presenter->entries)[0] = zembla::New<app_scripts::EntryRecord>();

    scene.pathView = world.AddScript<RecordingPathView>(world.NewObject("PathView"));
    scene.effect = world.AddScript<RecordingEffect>(world.NewObject("Effect"));
    return scene;
}

void ClockWorldTest::TearDown()
{
    app_scripts::TimeKeeper::instance = nullptr;
    app_scripts::SettingsScreen::instance = nullptr;
    app_scripts::EntryListPresenter::instance = nullptr;
    app_scripts::NotificationScheduler::instance = nullptr;
    app_scripts::DayRotator::instance = nullptr;
    SkyWorldTest::TearDown();
}

ScopedBinding::ScopedBinding(const char* name, const void* function)
    : m_Name(name), m_Previous(zembla_resolve_internal_call(name))
{
    zembla_add_internal_call(name, function);
}

ScopedBinding::~ScopedBinding()
{
    zembla_add_internal_call(m_Name, m_Previous);
}

int64_t UnixSeconds(int year, int month, int day, int hour, int minute, int second)
{
    zembla::DateTime value;
    value.Ctor(year, month, day, hour, minute, second, zembla::DateTimeKind::Utc);
    return (value.get_Ticks() - zembla::DateTime::kUnixEpochTicks) / zembla::DateTime::kTicksPerSecond;
}

zembla::DateTime UtcAt(int64_t unixSeconds)
{
    return zembla::DateTime::FromTicks(zembla::DateTime::kUnixEpochTicks +
                                           unixSeconds * zembla::DateTime::kTicksPerSecond,
                                       zembla::DateTimeKind::Utc);
}
} // namespace sky_test
