// Costs of calling into managed code: a runtime invocation against a direct
// call, a resolved binding call against a plain indirect call, raising and
// catching a managed exception against a C++ throw, and one coroutine step.

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/Iterator.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/bench/ZemblaBenchStart.h"
#include "Platform/Zembla/Zembla.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace
{
using namespace zembla;

class Ticker final : public Object
{
    ZEMBLA_CLASS(Ticker, Object)
public:
    void Tick() { ++ticks; }
    static void Fail() { RaiseArgumentException("failed"); }
    static Ref<IEnumerator> Forever()
    {
        for (;;)
            co_yield nullptr;
    }
    int64_t ticks;
};

int64_t g_NativeTicks = 0;
void NativeTick(int32_t amount)
{
    g_NativeTicks += amount;
}

__attribute__((noinline)) void DirectTick(Ticker* ticker)
{
    ticker->Tick();
}

void RuntimeInvokeNoArguments(benchmark::State& state)
{
    Ref<Ticker> ticker = New<Ticker>();
    Method* tick = zembla_class_find_method(ClassOf<Ticker>(), "Tick", 0, 0);
    Object* exception = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(zembla_runtime_invoke(tick, ticker.Get(), nullptr, &exception));
}
BENCHMARK(RuntimeInvokeNoArguments);

void DirectCallNoArguments(benchmark::State& state)
{
    Ref<Ticker> ticker = New<Ticker>();
    for (auto _ : state)
    {
        DirectTick(ticker.Get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DirectCallNoArguments);

void BindingCallThroughResolvedSlot(benchmark::State& state)
{
    static constinit BindingSlot<void (*)(int32_t)> s_Slot{"AppScripts.Ticker::NativeTick(System.Int32)"};
    s_Slot(0);
    for (auto _ : state)
    {
        s_Slot(1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BindingCallThroughResolvedSlot);

void PlainIndirectCall(benchmark::State& state)
{
    void (*volatile function)(int32_t) = &NativeTick;
    for (auto _ : state)
    {
        function(1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PlainIndirectCall);

void RaiseAndCatchManagedException(benchmark::State& state)
{
    Method* fail = zembla_class_find_method(ClassOf<Ticker>(), "Fail", 0, 0);
    for (auto _ : state)
    {
        Object* exception = nullptr;
        zembla_runtime_invoke(fail, nullptr, nullptr, &exception);
        benchmark::DoNotOptimize(exception);
    }
}
BENCHMARK(RaiseAndCatchManagedException);

__attribute__((noinline)) void ThrowNative()
{
    throw std::runtime_error("failed");
}

void ThrowAndCatchNativeException(benchmark::State& state)
{
    for (auto _ : state)
    {
        try
        {
            ThrowNative();
        }
        catch (const std::runtime_error& error)
        {
            benchmark::DoNotOptimize(&error);
        }
    }
}
BENCHMARK(ThrowAndCatchNativeException);

void CoroutineStepThroughRuntime(benchmark::State& state)
{
    Object* exception = nullptr;
    Object* iterator = zembla_runtime_invoke(zembla_class_find_method(ClassOf<Ticker>(), "Forever", 0, 0),
                                             nullptr, nullptr, &exception);
    Method* moveNext = zembla_object_get_virtual_method(
        iterator, zembla_class_find_method(ClassOf<IEnumerator>(), "MoveNext", 0, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(zembla_runtime_invoke(moveNext, iterator, nullptr, &exception));
}
BENCHMARK(CoroutineStepThroughRuntime);

void CoroutineStepDirect(benchmark::State& state)
{
    Ref<IEnumerator> iterator = Ticker::Forever();
    for (auto _ : state)
        benchmark::DoNotOptimize(iterator->MoveNext());
}
BENCHMARK(CoroutineStepDirect);
} // namespace

namespace
{
void ZemblaDescribe(ClassBuilder<Ticker>& c)
{
    c.Name("AppScripts", "Ticker").Image("AppScripts").Flags(kTypeAttrPublic);
    ZEMBLA_FIELD(c, Ticker, ticks, kFieldAttrPublic);
    c.Method<&Ticker::Tick>("Tick", kMethodAttrPublic);
    c.Method<&Ticker::Fail>("Fail", kMethodAttrPublic);
    c.Method<&Ticker::Forever>("Forever", kMethodAttrPublic);
}
} // namespace

int main(int argc, char** argv)
{
    zembla_add_internal_call("AppScripts.Ticker::NativeTick", reinterpret_cast<const void*>(&NativeTick));
    if (!StartZemblaForBenchmarks({"mscorlib.dll", "AppScripts.dll"}))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
