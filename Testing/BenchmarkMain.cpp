#include "Testing/BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"

namespace
{
// Announced during static initialisation, before main.
constinit BenchmarkSetUpFunction s_SetUp = nullptr;
constinit BenchmarkTearDownFunction s_TearDown = nullptr;
} // namespace

BenchmarkSetUp::BenchmarkSetUp(BenchmarkSetUpFunction setUp, BenchmarkTearDownFunction tearDown)
{
    s_SetUp = setUp;
    s_TearDown = tearDown;
}

int main(int argc, char** argv)
{
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    if (s_SetUp != nullptr && !s_SetUp())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (s_TearDown != nullptr)
        s_TearDown();
    return 0;
}
