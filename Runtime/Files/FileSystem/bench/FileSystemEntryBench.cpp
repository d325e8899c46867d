// Building an entry and finding its handler, against copying the path text alone.
#include <benchmark/benchmark.h>

#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Testing/BenchmarkMain.h"

#include <cstring>

namespace
{
const char* const kPath = "/var/mobile/Applications/Game.app/Data/sharedassets0.assets.resS";

void BM_PathCopyBaseline(benchmark::State& state)
{
    char buffer[kFilePathBufferSize];
    for (auto _ : state)
    {
        strncpy(buffer, kPath, sizeof(buffer) - 1);
        buffer[sizeof(buffer) - 1] = 0;
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PathCopyBaseline);

void BM_FileSystemEntryConstruction(benchmark::State& state)
{
    // Two mounted handlers that decline the path, as in a running player.
    GetFileSystem()->MountMemoryFileSystem();
    for (auto _ : state)
    {
        FileSystemEntry entry(kPath);
        benchmark::DoNotOptimize(entry.m_Handler);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FileSystemEntryConstruction);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    CreateFileSystem();
    return true;
}

void TearDownBenchmarks()
{
    DestroyFileSystem();
    MemoryManagerThreadCleanup();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
