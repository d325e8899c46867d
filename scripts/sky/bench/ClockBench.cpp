// The clock's hot paths against their baseline in the same program: one
// TimeKeeper.Refresh on the script world (the general date text of UTC now,
// its parse back, the zone conversions and the clock label's text) against
// the C library's reading of the clock and the local zone (clock_gettime and
// localtime_r), and one CountdownText of a listed event with the managed
// bytes and the heap blocks it takes.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/MallocCounter.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/TimeKeeper.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace
{
using app_scripts::TimeKeeper;

TimeKeeper* s_Clock = nullptr;

void BM_TimeKeeperRefresh(benchmark::State& state)
{
    TimeKeeper* clock = s_Clock;
    for (auto _ : state)
    {
        clock->Refresh();
        benchmark::DoNotOptimize(clock->textUnixSeconds);
    }
}
BENCHMARK(BM_TimeKeeperRefresh);

void BM_ClockGettimeLocaltime(benchmark::State& state)
{
    for (auto _ : state)
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::tm local{};
        const time_t seconds = now.tv_sec;
        localtime_r(&seconds, &local);
        benchmark::DoNotOptimize(local);
    }
}
BENCHMARK(BM_ClockGettimeLocaltime);

void BM_CountdownText(benchmark::State& state)
{
    TimeKeeper* clock = s_Clock;
    // An event a day, 3 hours, 25 minutes and 12 seconds ahead: all four parts.
    const zembla::DateTime target =
        zembla::DateTime::get_UtcNow().AddSeconds(86400 + 3 * 3600 + 25 * 60 + 12);
    const size_t gcBefore = GC_get_total_bytes();
    const uint64_t mallocsBefore = CountedMallocs();
    for (auto _ : state)
    {
        zembla::Ref<zembla::String> text = clock->CountdownText(clock, target, 0);
        benchmark::DoNotOptimize(text.Get());
    }
    const double calls = static_cast<double>(state.iterations());
    state.counters["gc_bytes_per_call"] = static_cast<double>(GC_get_total_bytes() - gcBefore) / calls;
    state.counters["mallocs_per_call"] = static_cast<double>(CountedMallocs() - mallocsBefore) / calls;
}
BENCHMARK(BM_CountdownText);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    // The zone the product's figures are quoted in.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    if (!StartEngineScriptingRuntime("clock-bench"))
        return 1;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::GameObject* root = world->NewObject("Clock");
        s_Clock = world->AddScript<TimeKeeper>(root);
        auto* settings = world->AddScript<app_scripts::SettingsScreen>(world->NewObject("Settings"));
        settings->set_enabled(false);
        auto* controller = world->AddScript<app_scripts::SceneController>(world->NewObject("Controller"));
        // Already on the tab its start selects: the bench scene has no tab bar.
        controller->currentTab = 2;
        controller->clockText = world->AddScript<text_kit::TextKit3D>(world->NewObject("ClockText"));
        auto* colours = world->AddScript<app_scripts::ColourHelper>(world->NewObject("Colours"));
        colours->palette = zembla::Array<OrvexEngine::Color>::New(2);
        (*colours->palette)[0] = OrvexEngine::Color(1.0f, 0.5f, 0.0f);
        (*colours->palette)[1] = OrvexEngine::Color(0.2f, 0.4f, 0.6f);
        world->Step();

        benchmark::RunSpecifiedBenchmarks();
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
