// dynamic_array appends against the standard vector, in one binary.
#include <benchmark/benchmark.h>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"

#include <string>
#include <vector>

namespace
{
// The array is built inside the timed loop with nothing reserved, so an iteration pays for
// construction, growth from empty, the appends and destruction.
template <class Array> void PushBackInts(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        Array a;
        for (int i = 0; i < count; ++i)
            a.push_back(i);
        // Handing the data pointer to DoNotOptimize makes the stored elements observable, so the
        // compiler can't drop the appends as dead work.
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// One array serves the whole run and is reserved before timing starts. The loop therefore shows
// the bare cost of an append, provided clear() keeps the capacity, as it does for std::vector.
template <class Array> void PushBackReservedInts(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Array a;
    a.reserve(count);
    for (auto _ : state)
    {
        a.clear();
        for (int i = 0; i < count; ++i)
            a.push_back(i);
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Each append copies the same string, built once before the loop, so element copies and their
// destruction are timed along with growth.
template <class Array> void PushBackStrings(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const EngineString text("name");
    for (auto _ : state)
    {
        Array a;
        for (int i = 0; i < count; ++i)
            a.push_back(text);
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
} // namespace

BENCHMARK_TEMPLATE(PushBackInts, dynamic_array<int>)->Arg(64)->Arg(100000);
BENCHMARK_TEMPLATE(PushBackInts, std::vector<int>)->Arg(64)->Arg(100000);
BENCHMARK_TEMPLATE(PushBackReservedInts, dynamic_array<int>)->Arg(4096);
BENCHMARK_TEMPLATE(PushBackReservedInts, std::vector<int>)->Arg(4096);
BENCHMARK_TEMPLATE(PushBackStrings, dynamic_array<EngineString>)->Arg(1000);
BENCHMARK_TEMPLATE(PushBackStrings, std::vector<EngineString>)->Arg(1000);

namespace
{
void TearDownBenchmarks()
{
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
}
} // namespace

ORVEX_BENCHMARK_SETUP(nullptr, &TearDownBenchmarks);
