// The page row's hot paths against their baselines in the same program: the
// text colour sweep's colouring of 60 characters (the whole colour array
// handed to the mesh after each character) against one hand-over of the same
// array, and one step of the swipe tracker's touch loop over ten held
// touches, with the heap blocks and managed bytes it takes per step.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/MallocCounter.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Mesh.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/PageCarousel.h"
#include "scripts/sky/SwipeTracker.h"
#include "scripts/sky/TextColourSweep.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using script_world::Finger;
using script_world::ScriptWorld;
using zembla::Ref;

// The text built in RunBenchmarkBody has exactly this many characters, and BM_SweepApplyColours
// derives its window offset from the same constant.
constexpr int kCharacters = 60;
constexpr int kTouches = 10;

// Benchmarks take nothing but their state, so RunBenchmarkBody passes the prepared objects through
// these globals. The world owns the sweep and the text, while the touch loop is held by a counted
// or traced reference of its own.
app_scripts::TextColourSweep* s_Sweep = nullptr;
text_kit::TextKit3D* s_Text = nullptr;
Ref<zembla::IEnumerator> s_TouchLoop;

void BM_SweepApplyColours(benchmark::State& state)
{
    app_scripts::TextColourSweep* sweep = s_Sweep;
    for (auto _ : state)
    {
        // The remainder lies between 0 and 39, which keeps the offset between 1 and 40. With a
        // remainder of 0 it is 100 - 60 - 0 = 40.
        sweep->windowOffset = 100 - kCharacters - static_cast<int32_t>(state.iterations() % 40);
        sweep->ApplyColours();
    }
}
BENCHMARK(BM_SweepApplyColours)->Unit(benchmark::kMicrosecond);

void BM_OneColoursUpload(benchmark::State& state)
{
    const Ref<OrvexEngine::Mesh> mesh = s_Text->get_mesh();
    // Mesh and colour array are fetched once, outside the timing, so the loop measures the
    // hand-over alone. The entry at index 0 exists only because the text was laid out by the flush
    // in RunBenchmarkBody.
    const Ref<zembla::Array<OrvexEngine::Color32>> colours = (*s_Text->get_layoutInfo()->meshes)[0].colors;
    for (auto _ : state)
        mesh->set_colors32(colours);
}
BENCHMARK(BM_OneColoursUpload)->Unit(benchmark::kMicrosecond);

void BM_SwipeLoopStepTenTouches(benchmark::State& state)
{
    zembla::IEnumerator* loop = s_TouchLoop.Get();
    // Both totals run since the start of the program, so the cost of this benchmark is the
    // difference between the readings before and after the loop, divided by the number of steps.
    const size_t gcBefore = GC_get_total_bytes();
    const uint64_t mallocsBefore = CountedMallocs();
    // An enumerator's MoveNext runs the body up to its next yield, which makes each iteration one
    // pass of the touch loop.
    for (auto _ : state)
        benchmark::DoNotOptimize(loop->MoveNext());
    const double steps = static_cast<double>(state.iterations());
    // Reported so that a reader can see the steps really handled ten touches; with another number
    // the per-step figures describe a different load.
    state.counters["touches"] = app_scripts::SwipeTracker::instance->touchCount;
    state.counters["gc_bytes_per_step"] = static_cast<double>(GC_get_total_bytes() - gcBefore) / steps;
    state.counters["mallocs_per_step"] = static_cast<double>(CountedMallocs() - mallocsBefore) / steps;
}
BENCHMARK(BM_SwipeLoopStepTenTouches)->Unit(benchmark::kMicrosecond);

// Reports the same size that the finger positions below are computed from, so a finger at a
// quarter of the height is at a quarter of the screen for the scripts too.
class BenchScreen : public ScreenManager
{
public:
    int GetWidth() const override { return ScriptWorld::kScreenWidth; }
    int GetHeight() const override { return ScriptWorld::kScreenHeight; }
};
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("page-bench"))
        return 1;
    // Installed before the world is made, so that scripts asking for the screen size during setup
    // already get this one.
    SetScreenManager(new BenchScreen);
    {
        auto world = std::make_unique<ScriptWorld>();

        // The sweep over a 60-character 3D text on the grid font.
        app_scripts::ColourHelper* colours =
            world->AddScript<app_scripts::ColourHelper>(world->NewObject("Colours"));
        // Two entries are enough here because the sweep's paletteIndex is set to 1, the last valid
        // index.
        colours->palette = zembla::Array<OrvexEngine::Color>::New(2);
        (*colours->palette)[0] = OrvexEngine::Color(1.0f, 0.0f, 0.0f, 1.0f);
        (*colours->palette)[1] = OrvexEngine::Color(0.0f, 0.0f, 1.0f, 1.0f);
        s_Text = world->AddScript<text_kit::TextKit3D>(world->NewObject("Title"));
        std::vector<int32_t> codes = text_kit::testing::GridAlphanumerics();
        // The sample text has a space at every sixth place, so the font needs that character
        // besides the alphanumerics.
        codes.push_back(' ');
        Ref<text_kit::TextKitFontAsset> font =
            text_kit::testing::MakeGridFont(text_kit::testing::GridFontOptions(codes));
        s_Text->m_typeface = font;
        s_Text->m_orthographicScale = true;
        s_Text->m_textSize = 10.0f;
        s_Text->m_areaWidth = 10000.0f;
        s_Text->m_areaHeight = 1000.0f;
        std::string text;
        // Places 5, 11 and so on up to 59 become spaces, ten in all, and the other 50 are letters
        // picked by position. The text starts "abcde ghijk mnopq": the letter whose place a space
        // takes is left out.
        for (int i = 0; i < kCharacters; ++i)
            text += (i % 6 == 5) ? ' ' : static_cast<char>('a' + i % 26);
        s_Text->set_text(zembla::String::FromUtf8(text));
        // Lays the text out now instead of at the next frame. The benchmarks read its mesh, layout
        // and colour array, which must be there before the first of them runs.
        text_kit::TextKitRebuildQueue::FlushBeforeRender(nullptr);
        zembla::Ref<zembla::Array<OrvexEngine::Keyframe>> keys = zembla::Array<OrvexEngine::Keyframe>::New(2);
        (*keys)[0] = OrvexEngine::Keyframe(0.0f, 0.0f, 1.0f, 1.0f);
        (*keys)[1] = OrvexEngine::Keyframe(1.0f, 1.0f, 1.0f, 1.0f);
        // The keys go from 0 to 1 with slopes of 1 at both ends, so the curve is a straight ramp:
        // 0.25 gives 0.25.
        Ref<OrvexEngine::AnimationCurve> curve = zembla::New<OrvexEngine::AnimationCurve>(keys);
        s_Sweep = world->AddScript<app_scripts::TextColourSweep>(world->NewObject("Sweep"));
        s_Sweep->paletteIndex = 1;
        s_Sweep->gradientCurve = curve;
        s_Sweep->sweepText = s_Text;

        // The tracker's loop over ten held touches: the first low (tracked),
        // the others on the quarter line (looked at, neither claimed nor
        // locking).
        world->AddScript<app_scripts::PageCarousel>(world->NewObject("Carousel"))->set_enabled(false);
        app_scripts::SwipeTracker* swipe =
            world->AddScript<app_scripts::SwipeTracker>(world->NewObject("Swipe"));
        // The component stays disabled because the benchmark steps its loop by hand. The camera,
        // the slot arrays and the threshold it works with are therefore filled in here, before
        // TouchLoop is first stepped.
        swipe->set_enabled(false);
        swipe->touchCamera = world->NewObject("TouchCamera")->AddComponent<OrvexEngine::Camera>();
        swipe->activeTouch = zembla::Array<int32_t>::New(app_scripts::SwipeTracker::kTouchSlots);
        swipe->touchClaimed = zembla::Array<int32_t>::New(app_scripts::SwipeTracker::kTouchSlots);
        swipe->dragThreshold = 20.0f;
        std::vector<Finger> fingers;
        // Identifiers run from 1 to 10 and the fingers stand 25 apart, from x = 20 to x = 245. The
        // fourth, with i = 3, has identifier 4 and x = 20 + 75 = 95.
        for (int i = 0; i < kTouches; ++i)
            fingers.push_back(
                Finger{i + 1, 20.0f + 25.0f * i,
                       i == 0 ? ScriptWorld::kScreenHeight * 0.1f : ScriptWorld::kScreenHeight * 0.25f});
        world->TouchesBegan(fingers);
        // Two frames pass so that the touches count as held, not as just begun, when the loop
        // first looks at them.
        world->Step(2);
        s_TouchLoop = swipe->TouchLoop();
        // The first step runs whatever precedes the loop's first yield, which keeps that one-off
        // work out of the timing.
        s_TouchLoop->MoveNext();

        benchmark::RunSpecifiedBenchmarks();
        // Teardown starts once the benchmarks are done: the loop goes first, then the font and the
        // curve it no longer needs, all while the world still exists.
        s_TouchLoop = nullptr;
        text_kit::testing::DestroyGridFont(font);
        curve->Finalize();
        s_Sweep = nullptr;
        s_Text = nullptr;
    }
    // Taken away only after the world is gone, so scripts can still ask for the screen size while
    // they are being destroyed.
    SetScreenManager(nullptr);
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
