// One display-link frame through the shell (the link's firing, the repaint
// with its pause, input and quit checks around PlayerLoop) against calling
// PlayerLoop directly; both on an empty engine (no scene, no modules, no
// device). The "allocations" counter is per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>

#include "Classes/OrvexAppController.h"
#include "Platform/iOS/Foundation/RunLoopClock.h"
#include "Platform/iOS/QuartzCore/DisplayLink.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/MallocCounter.h"

namespace
{
// PlayerLoop runs here on a time manager that SetUpBenchmarks creates and puts in its slot, with
// FakeNow as its realtime source. One benchmark calls PlayerLoop in a bare loop; the other moves
// the virtual clock to the display link's next time and fires the link, so the gap between the two
// is the shell's share.
double s_Now = 0.0;
// Each call moves the time on by 16 ms, so the first returns 0.016 and the second 0.032: time
// advances with the number of reads, not with the time that passes.
double FakeNow()
{
    return s_Now += 0.016;
}

void PlayerLoopDirectly(benchmark::State& state)
{
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
        PlayerLoop();
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(CountedMallocs() - before),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(PlayerLoopDirectly);

void DisplayLinkFrameThroughTheShell(benchmark::State& state)
{
    ios::UseVirtualClock(true);
    SetTargetFrameRate(60);
    OrvexAppController controller;
    controller.createDisplayLink();
    // Read after the controller and its link exist, so that their own allocations stay out of the
    // per-frame figure.
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
    {
        // The clock has to reach the link's next time first, or the firing below would find no
        // link due.
        ios::WaitUntil(ios::NextDisplayLinkTime());
        ios::FireDueDisplayLinks(ios::CurrentMediaTime());
    }
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(CountedMallocs() - before),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(DisplayLinkFrameThroughTheShell);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    InitializeGameManagerClassIDs();
    TimeManager::SetRealtimeSource(&FakeNow);
    Object* time = ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    time->Reset();
    SetGameManagerInSlot(kTimeManagerSlot, static_cast<GameManager*>(time));
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
