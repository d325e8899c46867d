// Engine string appends against the standard string, in one binary.
#include <benchmark/benchmark.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"

#include <string>

namespace
{
// An array rather than a pointer, so sizeof gives 8 with the terminator and the appended length is
// 7.
const char kPiece[] = "abcdefg";

// Each iteration starts from an empty string, so the cost of growing is part of the result. The
// arguments 16 and 1024 end at 112 and 7168 bytes.
template <class S> void AppendPieces(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        S s;
        for (int i = 0; i < count; ++i)
            s.append(kPiece, sizeof(kPiece) - 1);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(state.iterations() * count * int64_t(sizeof(kPiece) - 1));
}

template <class S> void PushBackChars(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        S s;
        // The mask cycles through 'a' to 'p', so every character is a plain letter whatever the
        // count.
        for (int i = 0; i < count; ++i)
            s.push_back(static_cast<char>('a' + (i & 15)));
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The finished text, "frame 42/ok", has 11 characters, short enough for the inline buffer of the
// common std::string implementations. The four steps cover construction, a literal, a single
// character and another literal.
template <class S> void ShortAppendInline(benchmark::State& state)
{
    for (auto _ : state)
    {
        S s("frame ");
        s += "42";
        s += '/';
        s += "ok";
        benchmark::DoNotOptimize(s.data());
    }
}
} // namespace

BENCHMARK_TEMPLATE(AppendPieces, EngineString)->Arg(16)->Arg(1024);
BENCHMARK_TEMPLATE(AppendPieces, std::string)->Arg(16)->Arg(1024);
BENCHMARK_TEMPLATE(PushBackChars, EngineString)->Arg(4096);
BENCHMARK_TEMPLATE(PushBackChars, std::string)->Arg(4096);
BENCHMARK_TEMPLATE(ShortAppendInline, EngineString);
BENCHMARK_TEMPLATE(ShortAppendInline, std::string);

namespace
{
void TearDownBenchmarks()
{
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
}
} // namespace

ORVEX_BENCHMARK_SETUP(nullptr, &TearDownBenchmarks);
