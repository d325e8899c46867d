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

// Counts every allocation of the process: the engine's allocators and the
// standard library both end in the C library's allocator.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* memory, size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);
extern "C" void* malloc(size_t size)
{
    s_Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size)
{
    s_Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* memory, size_t size)
{
    s_Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(memory, size);
}
extern "C" void* memalign(size_t alignment, size_t size)
{
    s_Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void** memory, size_t alignment, size_t size)
{
    s_Allocations.fetch_add(1, std::memory_order_relaxed);
    *memory = __libc_memalign(alignment, size);
    return *memory != nullptr ? 0 : 12;
}
extern "C" void* aligned_alloc(size_t alignment, size_t size)
{
    s_Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}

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
