// One empty frame (no scene, no modules, no device) against the same number
// of null-tested calls through a table of function pointers. The empty frame
// also counts the heap blocks it takes after the first, which must be none;
// the count is process-wide, so the background workers the frame loop uses
// have set themselves up before any benchmark runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "Runtime/Foundation/Jobs/BackgroundWorkers.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/MallocCounter.h"

namespace
{
double s_Now = 0.0;
double FakeNow()
{
    return s_Now += 0.016;
}

// The frame loop's steps and hook slots as one flat table.
constexpr int kTableSize = (sizeof(PlayerLoopHooks) + sizeof(PlayerServiceHooks)) / sizeof(void*);
void (*volatile s_Table[kTableSize])() = {};

void BaselineNullTestedTable(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int i = 0; i < kTableSize; ++i)
        {
            if (s_Table[i] != nullptr)
                s_Table[i]();
        }
    }
}
BENCHMARK(BaselineNullTestedTable);

void EmptyPlayerLoopFrame(benchmark::State& state)
{
    // The first frame may set up what later frames reuse.
    PlayerLoop();
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
        PlayerLoop();
    const uint64_t blocks = CountedMallocs() - before;
    state.counters["heapBlocks"] =
        benchmark::Counter(static_cast<double>(blocks), benchmark::Counter::kAvgIterations);
    if (blocks != 0)
    {
        const std::string error = "empty frames took " + std::to_string(blocks) + " heap blocks in " +
                                  std::to_string(state.iterations()) + " frames";
        state.SkipWithError(error.c_str());
    }
}
BENCHMARK(EmptyPlayerLoopFrame);

void TimeManagerUpdate(benchmark::State& state)
{
    TimeManager& time = GetTimeManager();
    for (auto _ : state)
        time.Update();
}
BENCHMARK(TimeManagerUpdate);
} // namespace

namespace
{
// Each worker takes its thread's heap blocks when it starts, and sleeps once
// it has; false when they are not all asleep within ten seconds.
bool WaitForSleepingBackgroundWorkers()
{
    const JobQueue* queue = GetBackgroundWorkers().GetQueue();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (queue->GetSleepingWorkerCount() < queue->GetThreadCount())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    InitializeGameManagerClassIDs();
    TimeManager::SetRealtimeSource(&FakeNow);
    Object* time = ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    time->Reset();
    SetGameManagerInSlot(kTimeManagerSlot, static_cast<GameManager*>(time));
    return WaitForSleepingBackgroundWorkers();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
