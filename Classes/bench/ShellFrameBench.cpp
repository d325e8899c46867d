// One display-link frame through the shell (the link's firing, the repaint
// with its pause, input and quit checks around PlayerLoop) against calling
// PlayerLoop directly; both on an empty engine (no scene, no modules, no
// device). The "allocations" counter is per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "Classes/OrvexAppController.h"
#include "Platform/iOS/Foundation/RunLoopClock.h"
#include "Platform/iOS/QuartzCore/DisplayLink.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Settings/TimeManager.h"

namespace
{
std::atomic<int64_t> s_Allocations{0};

double s_Now = 0.0;
double FakeNow() { return s_Now += 0.016; }

void PlayerLoopDirectly(benchmark::State& state)
{
    const int64_t before = s_Allocations.load();
    for (auto _ : state)
        PlayerLoop();
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(s_Allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(PlayerLoopDirectly);

void DisplayLinkFrameThroughTheShell(benchmark::State& state)
{
    ios::UseVirtualClock(true);
    SetTargetFrameRate(60);
    OrvexAppController controller;
    controller.createDisplayLink();
    const int64_t before = s_Allocations.load();
    for (auto _ : state)
    {
        ios::WaitUntil(ios::NextDisplayLinkTime());
        ios::FireDueDisplayLinks(ios::CurrentMediaTime());
    }
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(s_Allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(DisplayLinkFrameThroughTheShell);
} // namespace

// Counts every allocation of the process.
void* operator new(size_t size)
{
    s_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }

int main(int argc, char** argv)
{
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    InitNativeClassRegistrations();
    InitializeClassRegistry();
    InitializeGameManagerClassIDs();
    TimeManager::SetRealtimeSource(&FakeNow);
    Object* time = ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    time->Reset();
    SetGameManagerInSlot(kTimeManagerSlot, static_cast<GameManager*>(time));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
