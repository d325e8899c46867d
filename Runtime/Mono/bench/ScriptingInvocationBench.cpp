// A two-argument ScriptingInvocation against the runtime's invoke called
// directly, and the log sink's stack-trace hook for a message logged off the
// main thread against a call that does nothing.
//
// The runtime is started on the main thread (the collector starts nowhere
// else); the benchmarks run on a worker thread attached to the runtime.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"

namespace
{
// The target has to be cheap and visible to managed lookup: it adds two ints to a static sum, so
// both benchmarks mostly pay for the call itself and can pass a null instance.
class BenchCalls : public zembla::Object
{
    ZEMBLA_CLASS(BenchCalls, zembla::Object)
public:
    static void Accumulate(int32_t a, int32_t b) { s_Sum += a + b; }
    static int64_t s_Sum;
};
int64_t BenchCalls::s_Sum = 0;

// AccumulateMethod finds the method by the name given here and by its two parameters, so a change
// to either must be made in both places. The static flag matches the null instance passed to the
// direct invoke.
void ZemblaDescribe(zembla::ClassBuilder<BenchCalls>& c)
{
    c.Name("AppScripts", "BenchCalls").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&BenchCalls::Accumulate>("Accumulate", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(BenchCalls);

ScriptingMethodPtr AccumulateMethod()
{
    return ScriptingClassGetMethod(zembla::ClassOf<BenchCalls>(), "Accumulate", 2);
}

void BM_RuntimeInvokeDirect(benchmark::State& state)
{
    ScriptingMethodPtr method = AccumulateMethod();
    int32_t a = 1;
    int32_t b = 2;
    for (auto _ : state)
    {
        // The runtime takes the address of each int, not its value. The array is filled inside the
        // loop, so its cost counts here just as the AddInt calls count in the other benchmark.
        void* arguments[2] = {&a, &b};
        zembla::Object* exception = nullptr;
        benchmark::DoNotOptimize(zembla_runtime_invoke(method, nullptr, arguments, &exception));
    }
}
BENCHMARK(BM_RuntimeInvokeDirect);

void BM_ScriptingInvocationTwoArguments(benchmark::State& state)
{
    ScriptingMethodPtr method = AccumulateMethod();
    for (auto _ : state)
    {
        // A new invocation is built in each iteration, so construction, the two AddInt calls and
        // the invoke are timed together.
        ScriptingInvocation invocation(method);
        invocation.AddInt(1);
        invocation.AddInt(2);
        ScriptingExceptionPtr exception = nullptr;
        benchmark::DoNotOptimize(invocation.Invoke(&exception));
    }
}
BENCHMARK(BM_ScriptingInvocationTwoArguments);

// Without noinline the empty call could vanish and the baseline would measure a bare loop. The
// parameters must match the real hook's, since both are passed to the same template.
[[gnu::noinline]] void NoHook(const char*, EngineString& processed, EngineString& trace, int,
                              EngineString& file, int* line, uint32_t, int32_t)
{
    benchmark::DoNotOptimize(&processed);
    benchmark::DoNotOptimize(&trace);
    benchmark::DoNotOptimize(&file);
    benchmark::DoNotOptimize(line);
}

template <void (*Hook)(const char*, EngineString&, EngineString&, int, EngineString&, int*, uint32_t,
                       int32_t)>
void BM_LogHookOffMainThread(benchmark::State& state)
{
    EngineString processed;
    EngineString trace;
    EngineString file("Source.cpp");
    int line = 10;
    for (auto _ : state)
        Hook("message", processed, trace, 0, file, &line, 1, 0);
}
BENCHMARK(BM_LogHookOffMainThread<&NoHook>)->Name("BM_LogHookOffMainThread/Baseline");
BENCHMARK(BM_LogHookOffMainThread<&ScriptingStackTraceLogCallback>)
    ->Name("BM_LogHookOffMainThread/StackTraceHook");
} // namespace

namespace
{
int RunBenchmarkBody()
{
    const bool started = StartTestScriptingRuntime("mono-bench", {"mscorlib.dll", "AppScripts.dll"});
    if (!started)
    {
        std::fprintf(stderr, "the managed runtime did not start\n");
        return 1;
    }
    SetScriptExceptionsFatal(false);

    std::thread worker(
        []
        {
            // Attaching comes before the benchmarks run, and the detach is made on the same thread
            // afterwards.
            zembla::ManagedThread* thread = zembla_thread_attach(zembla_get_domain());
            benchmark::RunSpecifiedBenchmarks();
            zembla_thread_detach(thread);
        });
    // The worker must be joined before it goes out of scope: destroying a joinable std::thread
    // ends the process.
    worker.join();
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
