#pragma once

// The main() the benchmark programs share (OrvexBenchmarkMain): it starts the
// engine heap for the main thread and runs the static initialisers, then the
// program's set-up, the benchmarks selected on the command line and the
// program's tear-down. A program announces its set-up and tear-down once:
//
//   bool SetUpBenchmarks() { ...; return true; }
//   ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
//
// A set-up that answers false ends the program with status 1 before any
// benchmark runs; so does an argument the benchmark library does not know.
//
// A program whose state lives in locals across the run (a script world, a
// scoped device, the handles its benchmarks read) gives a body instead. The
// body builds that state, calls benchmark::RunSpecifiedBenchmarks() inside its
// scope, takes the state down and answers the program's exit status:
//
//   int RunInScene() { auto world = ...; benchmark::RunSpecifiedBenchmarks(); return 0; }
//   ORVEX_BENCHMARK_BODY(&RunInScene);

using BenchmarkSetUpFunction = bool (*)();
using BenchmarkTearDownFunction = void (*)();
using BenchmarkBodyFunction = int (*)();

struct BenchmarkSetUp
{
    BenchmarkSetUp(BenchmarkSetUpFunction setUp, BenchmarkTearDownFunction tearDown);
};

struct BenchmarkBody
{
    explicit BenchmarkBody(BenchmarkBodyFunction body);
};

#define ORVEX_BENCHMARK_SETUP(SetUp, TearDown) static BenchmarkSetUp s_BenchmarkSetUp(SetUp, TearDown)
#define ORVEX_BENCHMARK_BODY(Body) static BenchmarkBody s_BenchmarkBody(Body)
