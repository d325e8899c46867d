// Time.get_deltaTime and Random.Range through their bindings, each against
// its native baseline: reading the time manager's field, and the xorshift
// step called directly.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Foundation/Math/ScriptRandom.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "managed/OrvexEngine/Random.h"
#include "managed/OrvexEngine/Time.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unistd.h>

namespace
{
bool StartRuntime()
{
    return StartTestScriptingRuntime("time-random-bench", {"mscorlib.dll", "OrvexEngine.dll"},
                                     "TimeRandomBench");
}

// The clock the time manager reads. Only InstallTimeManager advances it, so time stands still
// while the benchmarks run.
double s_Now = 0.0;
double FakeNow()
{
    return s_Now;
}

// Installs the fake clock before the manager is produced and reset, so the manager's times start
// from s_Now and not from the real clock.
void InstallTimeManager()
{
    TimeManager::SetRealtimeSource(&FakeNow);
    // The object model is started only if the class is not registered yet, which avoids starting
    // it a second time.
    if (!IsClassRegistered(TimeManager::kClassID))
        StartBenchmarkObjectModel();
    auto* time = static_cast<TimeManager*>(
        ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    time->Reset();
    time->ResetTime();
    SetGameManagerInSlot(kTimeManagerSlot, time);
    // Three frames of 16 ms bring the clock to 0.048, so the delta time read later comes from
    // ordinary updates and not from the reset state.
    for (int i = 0; i < 3; ++i)
    {
        s_Now += 0.016;
        time->Update();
    }
}

void BM_TimeDeltaTimeThroughBinding(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(OrvexEngine::Time::get_deltaTime());
}
BENCHMARK(BM_TimeDeltaTimeThroughBinding);

void BM_TimeManagerDeltaTimeFieldDirect(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Fetching the pointer inside the loop and passing it through the barrier makes each pass
        // load the field again instead of reusing one early read.
        TimeManager* time = GetTimeManagerPtr();
        benchmark::DoNotOptimize(time);
        benchmark::DoNotOptimize(time->GetDeltaTime());
    }
}
BENCHMARK(BM_TimeManagerDeltaTimeFieldDirect);

void BM_RandomRangeThroughBinding(benchmark::State& state)
{
    // The same seed as the direct benchmark's generator, so each run starts from a known state.
    GetScriptRandomState().SetSeed(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(OrvexEngine::Random::Range(-1.0f, 1.0f));
}
BENCHMARK(BM_RandomRangeThroughBinding);

void BM_RandRangeDirect(benchmark::State& state)
{
    Rand random(7);
    float minimum = -1.0f;
    float maximum = 1.0f;
    for (auto _ : state)
    {
        // Passing the bounds through the barrier keeps the compiler from folding the range width,
        // 1 - (-1) = 2, into a constant.
        benchmark::DoNotOptimize(minimum);
        benchmark::DoNotOptimize(maximum);
        benchmark::DoNotOptimize(random.Range(minimum, maximum));
    }
}
BENCHMARK(BM_RandRangeDirect);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    if (!StartRuntime())
        return false;
    // Follows the runtime start, which may already have registered the classes that
    // InstallTimeManager checks for.
    InstallTimeManager();
    return true;
}

void TearDownBenchmarks()
{
    ShutdownScriptingRuntime();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
