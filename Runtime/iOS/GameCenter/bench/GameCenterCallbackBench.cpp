// Draining one queued game-services callback, which looks its method up by
// name every time, against invoking the same method through a handle resolved
// once. Goal: a drained callback under 5 microseconds.

#define GAME_CENTER_BENCHMARK
#include "Runtime/iOS/GameCenter/tests/GameCenterTestSupport.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"

#include <benchmark/benchmark.h>

namespace
{
void DrainQueuedCallback(benchmark::State& state)
{
    game_center_test::StartRuntime();
    for (auto _ : state)
    {
        QueueGameCenterCallback("ProgressCallbackWrapper", 1);
        ProcessGameCenterCallbackQueue();
    }
    // An item is one drained callback.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DrainQueuedCallback);

void InvokeResolvedMethod(benchmark::State& state)
{
    game_center_test::StartRuntime();
    ScriptingMethodPtr method = GetCommonScriptingClasses().gameCenterPlatformProgressCallbackWrapper;
    if (method == nullptr)
    {
        state.SkipWithError("the method did not resolve");
        return;
    }
    for (auto _ : state)
    {
        ScriptingInvocation invocation(method);
        invocation.AddInt(1);
        ScriptingExceptionPtr exception = nullptr;
        benchmark::DoNotOptimize(invocation.Invoke(&exception));
    }
}
BENCHMARK(InvokeResolvedMethod);
} // namespace
