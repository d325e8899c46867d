#pragma once

// The clock's scene on the script world: the time keeper with the settings
// screen, the colour palette, the text references, the entry list and a
// scene controller, path view and effect that record what the clock asks of
// them; the zone and the class library's clock pinned per test.

#include "Platform/Zembla/tests/ScopedClock.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/TimeKeeper.h"
#include "scripts/sky/tests/SkyTestScene.h"

namespace sky_test
{
class RecordingController : public app_scripts::SceneController
{
    ZEMBLA_CLASS(RecordingController, app_scripts::SceneController)
public:
    void UpdateClockText() override;
    zembla::Ref<zembla::IEnumerator> FlashAlert() override;

    int32_t clockUpdates;
    int32_t flashes;
};

class RecordingPathView : public app_scripts::PathLineView
{
    ZEMBLA_CLASS(RecordingPathView, app_scripts::PathLineView)
public:
    void ShowPathMarker(bool ignored, bool turnCamera) override;

    int32_t markersShown;
    bool lastIgnored;
    bool lastTurnCamera;
};

class RecordingEffect : public app_scripts::FadeTweenEffect
{
    ZEMBLA_CLASS(RecordingEffect, app_scripts::FadeTweenEffect)
public:
    zembla::Ref<zembla::IEnumerator> SettleScaleTween(zembla::Ref<OrvexEngine::AnimationCurve> curve,
                                                      float offset, float duration, float amplitude) override;

    int32_t tweens;
    zembla::Ref<OrvexEngine::AnimationCurve> lastCurve;
    float lastOffset;
    float lastDuration;
    float lastAmplitude;
};

struct ClockScene
{
    app_scripts::TimeKeeper* clock = nullptr;
    app_scripts::SettingsScreen* settings = nullptr;
    RecordingController* controller = nullptr;
    RecordingPathView* pathView = nullptr;
    RecordingEffect* effect = nullptr;
    app_scripts::EntryListPresenter* presenter = nullptr;
    OrvexEngine::GameObject* root = nullptr;
};

// Palette colours 0, 1 and 2 are red, green and blue; the entry list holds
// one entry with its flags clear; the controller has five straight curves;
// the settings screen has not started (no Start runs: only the time keeper's
// object and the recorders are live scripts).
ClockScene BuildClockScene(script_world::ScriptWorld& world);

// Forgets the instances of the clock's scripts too.
class ClockWorldTest : public SkyWorldTest
{
protected:
    void TearDown() override;
};

// A native binding replaced for one scope under the name it was registered
// with (with or without the argument list), and put back after.
class ScopedBinding
{
public:
    ScopedBinding(const char* name, const void* function);
    ~ScopedBinding();
    ScopedBinding(const ScopedBinding&) = delete;
    ScopedBinding& operator=(const ScopedBinding&) = delete;

private:
    const char* m_Name;
    const void* m_Previous;
};

// Whole seconds since 1970 of a UTC date and time.
int64_t UnixSeconds(int year, int month, int day, int hour, int minute, int second);
zembla::DateTime UtcAt(int64_t unixSeconds);
} // namespace sky_test
