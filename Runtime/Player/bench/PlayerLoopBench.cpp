// One empty frame (no scene, no modules, no device) against the same number
// of null-tested calls through a table of function pointers.
#include <benchmark/benchmark.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/BenchmarkMain.h"

namespace
{
double s_Now = 0.0;
double FakeNow() { return s_Now += 0.016; }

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
    for (auto _ : state)
        PlayerLoop();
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
