#include "Testing/BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"

namespace
{
// Announced during static initialisation, before main.
constinit BenchmarkSetUpFunction s_SetUp = nullptr;
constinit BenchmarkTearDownFunction s_TearDown = nullptr;
constinit BenchmarkBodyFunction s_Body = nullptr;
} // namespace

BenchmarkSetUp::BenchmarkSetUp(BenchmarkSetUpFunction setUp, BenchmarkTearDownFunction tearDown)
{
    s_SetUp = setUp;
    s_TearDown = tearDown;
}

BenchmarkBody::BenchmarkBody(BenchmarkBodyFunction body)
{
    s_Body = body;
}

int main(int argc, char** argv)
{
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    if (s_SetUp != nullptr && !s_SetUp())
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int status = 0;
    if (s_Body != nullptr)
        status = s_Body();
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (s_TearDown != nullptr)
        s_TearDown();
    return status;
}
