// ScriptEvent<float>.Invoke with 10 runtime listeners and with 10 stored
// calls (after the first invocation built them), against invoking the same
// 10 delegates directly. The counter "heapBytesPerInvoke" is the growth of the
// collected heap over 1000 invocations made outside the timing, per invocation.

#include "Platform/Zembla/Heap.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Testing/BenchmarkMain.h"
#include "managed/OrvexEngine/Events/StoredCall.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unistd.h>

namespace
{
using OrvexEngine::ScriptAction;
using OrvexEngine::ScriptEvent;
using zembla::Ref;

bool StartRuntime()
{
    return StartTestScriptingRuntime("script-event-bench", {"mscorlib.dll", "OrvexEngine.dll"},
                                     "ScriptEventBench");
}

// A listening engine object: alive as far as the handle tells (the listeners
// read nothing native).
class Listening final : public OrvexEngine::Object
{
    ZEMBLA_CLASS(Listening, OrvexEngine::Object)
public:
    // Adding to a field gives each call a visible effect; the benchmarks pass the sum to a barrier
    // after their loops.
    void OnValue(float value) { sum += value; }
    float sum;
};

void ZemblaDescribe(zembla::ClassBuilder<Listening>& c)
{
    c.Name("OrvexEngine.Bench", "Listening").Image("OrvexEngine");
    ZEMBLA_FIELD(c, Listening, sum, zembla::kFieldAttrPublic);
    // The text "OnValue" is the key for two lookups: FindMethod in GetFixture and the method name
    // in the stored calls. Renaming it here means renaming it there.
    c.Method<&Listening::OnValue>("OnValue", zembla::kMethodAttrPublic);
}

class FloatEvent final : public ScriptEvent<float>
{
    ZEMBLA_CLASS(FloatEvent, ScriptEvent<float>)
};

void ZemblaDescribe(zembla::ClassBuilder<FloatEvent>& c)
{
    c.Name("OrvexEngine.Bench", "FloatEvent").Image("OrvexEngine").Flags(zembla::kTypeAttrSerializable);
}

constexpr int kListeners = 10;

// A static: the collector scans static data, not the C++ heap.
struct Fixture
{
    Ref<Listening> target;
    Ref<zembla::Array<Ref<ScriptAction<float>>>> actions;
};
Fixture s_Fixture;

// Builds the shared fixture on the first call and returns the same one afterwards, so the three
// benchmarks run the same delegates on the same target. It allocates managed objects, so the
// scripting runtime must already be started.
Fixture& GetFixture()
{
    static Fixture* s_Made = []
    {
        Fixture* fixture = &s_Fixture;
        // The object is allocated directly, and the fields that mark it as a live engine object
        // are then filled in by hand.
        fixture->target =
            Ref<Listening>::FromObjectUnchecked(zembla::AllocateObject(zembla::ClassOf<Listening>()));
        static int s_Native = 0;
        fixture->target->m_InstanceID = -1;
        // Any non-null address will do here because the listener never follows it. The int is
        // static, so the address stays valid as long as the program runs.
        fixture->target->m_CachedPtr = &s_Native;
        fixture->actions = zembla::Array<Ref<ScriptAction<float>>>::New(kListeners);
        zembla::Method* method = zembla::FindMethod(zembla::ClassOf<Listening>(), "OnValue", 1, 1);
        // Ten separate delegates, all bound to the same target and method, so one round with 0.5
        // adds 5.0 to the sum.
        for (int i = 0; i < kListeners; ++i)
            fixture->actions->Data()[i] = zembla::NewDelegate<ScriptAction<float>>(fixture->target, method);
        return fixture;
    }();
    return *s_Made;
}

// Runs invoke 1000 times and stores the average heap growth as a counter. Collecting first keeps
// the garbage left by the timed loop out of the starting size.
template <class F> void ReportHeapGrowth(benchmark::State& state, F&& invoke)
{
    zembla::CollectGarbage();
    const size_t before = zembla::GetHeapUsedSize();
    for (int i = 0; i < 1000; ++i)
        invoke();
    const size_t after = zembla::GetHeapUsedSize();
    // The sizes are unsigned, so a heap that shrank because a collection ran in between is
    // reported as 0 instead of wrapping round. Growth of 48000 bytes gives 48.0.
    state.counters["heapBytesPerInvoke"] =
        after > before ? static_cast<double>(after - before) / 1000.0 : 0.0;
}

void BM_DirectDelegates(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    auto invoke = [&]
    {
        for (int i = 0; i < kListeners; ++i)
            fixture.actions->Data()[i]->Invoke(0.5f);
    };
    for (auto _ : state)
        invoke();
    ReportHeapGrowth(state, invoke);
    benchmark::DoNotOptimize(fixture.target->sum);
}
BENCHMARK(BM_DirectDelegates);

void BM_ScriptEventRuntimeListeners(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    Ref<FloatEvent> event = zembla::New<FloatEvent>();
    for (int i = 0; i < kListeners; ++i)
        event->AddListener(fixture.actions->Data()[i]);
    // One untimed call first, so that work the event does only on its first invocation stays out
    // of the loop.
    event->Invoke(0.5f);
    for (auto _ : state)
        event->Invoke(0.5f);
    ReportHeapGrowth(state, [&] { event->Invoke(0.5f); });
    benchmark::DoNotOptimize(fixture.target->sum);
}
BENCHMARK(BM_ScriptEventRuntimeListeners);

void BM_ScriptEventStoredCalls(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    Ref<FloatEvent> event = zembla::New<FloatEvent>();
    for (int i = 0; i < kListeners; ++i)
    {
        // A stored call holds its target and the method's name as text, not a delegate; the mode
        // makes it pass on the event's own argument, here 0.5.
        Ref<OrvexEngine::StoredCall> call = zembla::New<OrvexEngine::StoredCall>();
        call->m_Target = fixture.target;
        call->m_MethodName = zembla::String::FromUtf8("OnValue");
        call->m_Mode = OrvexEngine::StoredCallMode::UseEventArguments;
        event->GetStoredCalls()->m_Calls->Add(call);
    }
    event->Invoke(0.5f);
    for (auto _ : state)
        event->Invoke(0.5f);
    ReportHeapGrowth(state, [&] { event->Invoke(0.5f); });
    benchmark::DoNotOptimize(fixture.target->sum);
}
BENCHMARK(BM_ScriptEventStoredCalls);
} // namespace

namespace
{
// Only the runtime is started here. The fixture is made later, by whichever benchmark first asks
// for it.
bool SetUpBenchmarks()
{
    if (!StartRuntime())
        return false;
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
