// The sky frame's hot paths against their baselines in the same program:
// SkyAngleMath.AnglesToDirection through the component's virtual slot against
// the same float arithmetic inlined, and one CameraRig.Update on the script
// world against its seven bare damping calls. The rig's frame also reports
// the managed bytes and the heap blocks it allocates per frame. A whole frame
// of the script world with the scene controller's hint carousel and reminder
// checks and the tip rotator running, against the same frame with them
// stopped. The idle sky scene's whole frame (the rig's auto-turn, the touch
// loop with no touches, the hints, reminders and tips) against the same
// scene with every script component disabled, and one step of the touch
// loop with no touches, with its managed bytes and heap blocks.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/MallocCounter.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/CanvasRenderer.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/TimeKeeper.h"
#include "scripts/sky/TipRotator.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <cmath>
#include <memory>

namespace
{
using app_scripts::CameraRig;
using app_scripts::SkyAngleMath;
using OrvexEngine::Vector3;

// The same arithmetic as the component, written inline.
inline Vector3 InlineAnglesToDirection(float elevation, float azimuth, float distance)
{
    const float a = elevation * 3.1415927f / 180.0f + -1.5707958f;
    const float b = azimuth * 3.1415927f / 180.0f + -1.5707958f;
    const float t = std::sin(a) * distance;
    return Vector3(t * std::cos(b), std::cos(a) * distance, t * std::sin(b));
}

SkyAngleMath* s_Math = nullptr;
script_world::ScriptWorld* s_World = nullptr;
CameraRig* s_Rig = nullptr;

void BM_AnglesToDirectionVirtualSlot(benchmark::State& state)
{
    SkyAngleMath* math = s_Math;
    float elevation = 12.5f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(elevation);
        Vector3 point = math->AnglesToDirection(elevation, 231.25f, 4.2f);
        benchmark::DoNotOptimize(point);
    }
}
BENCHMARK(BM_AnglesToDirectionVirtualSlot);

void BM_AnglesToDirectionInline(benchmark::State& state)
{
    float elevation = 12.5f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(elevation);
        Vector3 point = InlineAnglesToDirection(elevation, 231.25f, 4.2f);
        benchmark::DoNotOptimize(point);
    }
}
BENCHMARK(BM_AnglesToDirectionInline);

void BM_CameraRigUpdate(benchmark::State& state)
{
    CameraRig* rig = s_Rig;
    const size_t gcBefore = GC_get_total_bytes();
    const uint64_t mallocsBefore = CountedMallocs();
    float target = 0.0f;
    for (auto _ : state)
    {
        // Moving targets keep every channel working.
        target += 0.5f;
        rig->headingTarget = target;
        rig->pitchTarget = -target;
        rig->zoomTarget = target;
        rig->Update();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["gc_bytes_per_frame"] = static_cast<double>(GC_get_total_bytes() - gcBefore) / frames;
    state.counters["mallocs_per_frame"] = static_cast<double>(CountedMallocs() - mallocsBefore) / frames;
}
BENCHMARK(BM_CameraRigUpdate);

// The seven damping calls of a frame without the pivots.
void BM_SevenSmoothDamps(benchmark::State& state)
{
    float values[7] = {}, velocities[7] = {};
    float target = 0.0f;
    for (auto _ : state)
    {
        target += 0.5f;
        values[0] = OrvexEngine::Mathf::SmoothDampAngle(values[0], target, velocities[0], 0.3f);
        values[1] = OrvexEngine::Mathf::SmoothDampAngle(values[1], target, velocities[1], 0.3f);
        values[2] = OrvexEngine::Mathf::SmoothDamp(values[2], target, velocities[2], 0.15f);
        values[3] = OrvexEngine::Mathf::SmoothDampAngle(values[3], -target, velocities[3], 0.15f);
        values[4] = OrvexEngine::Mathf::SmoothDampAngle(values[4], target, velocities[4], 0.15f);
        values[5] = OrvexEngine::Mathf::SmoothDampAngle(values[5], target, velocities[5], 0.3f);
        values[6] = OrvexEngine::Mathf::SmoothDamp(values[6], target, velocities[6], 0.3f);
        benchmark::DoNotOptimize(values);
    }
}
BENCHMARK(BM_SevenSmoothDamps);

// A kit text with no layout behind it.
class BenchText final : public text_kit::TextKitBase
{
    ZEMBLA_CLASS(BenchText, text_kit::TextKitBase)
public:
    void Ctor() { TextKitBase::Ctor(); }
};

void ZemblaDescribe(zembla::ClassBuilder<BenchText>& c)
{
    c.Name("", "SkyFrameBenchText").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&BenchText::Ctor>(".ctor", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(BenchText);

app_scripts::SceneController* s_Controller = nullptr;
app_scripts::TipRotator* s_Tips = nullptr;

BenchText* NewText(script_world::ScriptWorld& world, OrvexEngine::GameObject* canvas)
{
    OrvexEngine::GameObject* object = world.NewObject("Text", canvas);
    object->AddComponent<OrvexEngine::RectTransform>();
    object->AddComponent<OrvexEngine::CanvasRenderer>();
    return world.AddScript<BenchText>(object);
}

template <class T> T* NewScript(script_world::ScriptWorld& world, const char* name)
{
    return world.AddScript<T>(world.NewObject(name));
}

// The controller's hints and reminder banner over one entry an hour ahead,
// and the tip rotator with three tips.
void BuildHintsScene(script_world::ScriptWorld& world)
{
    using Fader = zembla::Ref<app_scripts::FadeTweenEffect>;
    auto* clock = NewScript<app_scripts::TimeKeeper>(world, "Clock");
    clock->set_enabled(false);
    clock->utcNow = zembla::DateTime::get_UtcNow();
    auto* colours = NewScript<app_scripts::ColourHelper>(world, "Colours");
    colours->palette = zembla::Array<OrvexEngine::Color>::New(8);
    auto* presenter = NewScript<app_scripts::EntryListPresenter>(world, "Entries");
    presenter->set_enabled(false);
    presenter->entries = zembla::Array<zembla::Ref<app_scripts::EntryRecord>>::New(1);
    (*presenter->entries)[0] = zembla::New<app_scripts::EntryRecord>();
    (*presenter->entries)[0]->startTime = clock->utcNow.AddSeconds(3600.0);
    (*presenter->entries)[0]->endTime = clock->utcNow.AddSeconds(7200.0);
    (*presenter->entries)[0]->visibleFlag = 1;
    NewScript<app_scripts::PathLineView>(world, "PathView")->set_enabled(false);

    s_Controller = NewScript<app_scripts::SceneController>(world, "Controller");
    // Already on the tab its start selects: the bench scene has no tab bar.
    s_Controller->currentTab = 2;
    s_Controller->curves = zembla::Array<zembla::Ref<OrvexEngine::AnimationCurve>>::New(29);
    zembla::Ref<zembla::Array<OrvexEngine::Keyframe>> keys = zembla::Array<OrvexEngine::Keyframe>::New(2);
    (*keys)[0] = OrvexEngine::Keyframe(0.0f, 0.0f, 1.0f, 1.0f);
    (*keys)[1] = OrvexEngine::Keyframe(1.0f, 1.0f, 1.0f, 1.0f);
    for (auto& curve : *s_Controller->curves)
        curve = zembla::New<OrvexEngine::AnimationCurve>(keys);
    OrvexEngine::GameObject* canvas = world.NewObject("Canvas");
    canvas->AddComponent<OrvexEngine::RectTransform>();
    canvas->AddComponent<OrvexEngine::Canvas>();
    s_Controller->reminderTitle1 = NewText(world, canvas);
    s_Controller->reminderCountdown1 = NewText(world, canvas);
    s_Controller->reminderLabel1 = NewText(world, canvas);
    s_Controller->reminderTitle2 = NewText(world, canvas);
    s_Controller->reminderCountdown2 = NewText(world, canvas);
    s_Controller->reminderLabel2 = NewText(world, canvas);
    s_Controller->reminderBack = NewScript<app_scripts::FadeTweenEffect>(world, "Back");
    s_Controller->reminderFront = NewScript<app_scripts::FadeTweenEffect>(world, "Front");
    s_Controller->hintItems = zembla::Array<Fader>::New(3);
    for (Fader& item : *s_Controller->hintItems)
        item = NewScript<app_scripts::FadeTweenEffect>(world, "Hint");

    s_Tips = NewScript<app_scripts::TipRotator>(world, "Tips");
    s_Tips->tipTexts = zembla::Array<zembla::Ref<zembla::String>>::New(3);
    s_Tips->tipEffects = zembla::Array<Fader>::New(3);
    s_Tips->tipViews = zembla::Array<zembla::Ref<text_kit::TextKitBase>>::New(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        (*s_Tips->tipTexts)[i] = zembla::String::FromUtf8("Swipe along the bottom to change the page");
        (*s_Tips->tipEffects)[i] = NewScript<app_scripts::FadeTweenEffect>(world, "TipEffect");
        (*s_Tips->tipViews)[i] = NewText(world, canvas);
    }
    world.Step();
}

// Whole frames; the argument 1 runs the hints, reminders and tips.
void BM_SkyFrameWithHints(benchmark::State& state)
{
    const bool running = state.range(0) != 0;
    if (running)
    {
        s_Controller->ShowHints();
        s_Tips->StartTips();
    }
    for (auto _ : state)
        s_World->Step();
    s_Controller->StopHintTimers();
    s_Tips->StopTips();
}
BENCHMARK(BM_SkyFrameWithHints)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// root > yaw > frame > tilt > spin > look > zoom, as the scene holds them.
CameraRig* BuildRig(script_world::ScriptWorld& world)
{
    OrvexEngine::GameObject* root = world.NewObject("Rig");
    OrvexEngine::GameObject* yaw = world.NewObject("Yaw", root);
    OrvexEngine::GameObject* frame = world.NewObject("Frame", yaw);
    OrvexEngine::GameObject* tilt = world.NewObject("Tilt", frame);
    OrvexEngine::GameObject* spin = world.NewObject("Spin", tilt);
    OrvexEngine::GameObject* look = world.NewObject("Look", spin);
    OrvexEngine::GameObject* zoom = world.NewObject("Zoom", look);
    auto* rig = world.AddScript<CameraRig>(root);
    rig->yawPivot = yaw->get_transform();
    rig->framePivot = frame->get_transform();
    rig->tiltPivot = tilt->get_transform();
    rig->spinPivot = spin->get_transform();
    rig->lookPivot = look->get_transform();
    rig->zoomPivot = zoom->get_transform();
    rig->lookSmoothTime = 0.15f;
    rig->tiltSmoothTime = rig->framePitchSmoothTime = rig->frameYawSmoothTime = rig->zoomSmoothTime = 0.3f;
    // One frame sets the frame time the damping reads.
    world.Step();
    return rig;
}

// The touch loop as the loading controller starts it, once the controller's
// start-up has made the finger tables.
void StartTouchLoop()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    s_Controller->StartCoroutine(s_Controller->RunTouchLoop());
    s_World->StepSeconds(0.2);
}

// Whole player loops of the idle sky scene; the argument 0 disables every
// script component first (their coroutines and repeating invocations
// stopped), for good: it runs last.
void BM_IdleSkyFrame(benchmark::State& state)
{
    const bool scripts = state.range(0) != 0;
    StartTouchLoop();
    if (scripts)
    {
        s_Rig->StartAutoTurn();
        s_Controller->ShowHints();
        s_Tips->StartTips();
    }
    else
    {
        zembla::Array<zembla::Ref<OrvexEngine::Object>>* behaviours =
            OrvexEngine::Object::FindObjectsOfType(OrvexEngine::TypeOf<OrvexEngine::MonoBehaviour>());
        for (const zembla::Ref<OrvexEngine::Object>& object : *behaviours)
        {
            auto* behaviour = static_cast<OrvexEngine::MonoBehaviour*>(object.Get());
            behaviour->StopAllCoroutines();
            behaviour->CancelInvoke();
            behaviour->set_enabled(false);
        }
    }
    s_World->Step();
    const size_t gcBefore = GC_get_total_bytes();
    const uint64_t mallocsBefore = CountedMallocs();
    for (auto _ : state)
        s_World->Step();
    const double frames = static_cast<double>(state.iterations());
    state.counters["gc_bytes_per_frame"] = static_cast<double>(GC_get_total_bytes() - gcBefore) / frames;
    state.counters["mallocs_per_frame"] = static_cast<double>(CountedMallocs() - mallocsBefore) / frames;
    if (scripts)
    {
        s_Controller->StopHintTimers();
        s_Tips->StopTips();
        s_Rig->StopAutoTurn();
    }
}

// One frame's step of the touch loop with no touches on screen, by itself.
void BM_TouchLoopNoTouches(benchmark::State& state)
{
    StartTouchLoop();
    zembla::Ref<zembla::IEnumerator> loop = s_Controller->RunTouchLoop();
    const size_t gcBefore = GC_get_total_bytes();
    const uint64_t mallocsBefore = CountedMallocs();
    for (auto _ : state)
        benchmark::DoNotOptimize(loop->MoveNext());
    const double frames = static_cast<double>(state.iterations());
    state.counters["gc_bytes_per_frame"] = static_cast<double>(GC_get_total_bytes() - gcBefore) / frames;
    state.counters["mallocs_per_frame"] = static_cast<double>(CountedMallocs() - mallocsBefore) / frames;
}
BENCHMARK(BM_TouchLoopNoTouches);
BENCHMARK(BM_IdleSkyFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("sky-frame-bench"))
        return 1;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        s_World = world.get();
        zembla::Ref<SkyAngleMath> math = zembla::New<SkyAngleMath>();
        s_Math = math.Get();
        s_Rig = BuildRig(*world);
        s_Rig->StopAutoTurn();
        BuildHintsScene(*world);

        benchmark::RunSpecifiedBenchmarks();
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
