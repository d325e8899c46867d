// One coroutine step (a resume through the delayed-call manager up to the
// next yield of null) against a plain delayed callback that steps the same
// enumerator and schedules itself again; and one frame's pass over 10,000
// pending repeating invocations against 10,000 plain repeating delayed calls
// that call the same script method.
//
// Counters: "per_call" (time per step or call) and "mallocs_per_step" or
// "mallocs_per_frame" (native heap allocations), "gc_bytes_per_step" (growth
// of the managed heap between collections).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/Iterator.h"
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/BehaviourManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/MallocCounter.h"
#include "managed/OrvexEngine/Component.h"
#include "Testing/Scripting/BenchmarkScriptedEngine.h"

namespace
{
constexpr int kInvocationCount = 10000;
constexpr int kBehavioursPerObject = 100;

int64_t s_Ticks = 0;

class Stepper : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(Stepper, OrvexEngine::MonoBehaviour)
public:
    void Tick() { ++s_Ticks; }
    zembla::Ref<zembla::IEnumerator> Forever()
    {
        for (;;)
        {
            ++s_Ticks;
            co_yield nullptr;
        }
    }
};
void ZemblaDescribe(zembla::ClassBuilder<Stepper>& c)
{
    c.Name("AppScripts", "Stepper").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&Stepper::Tick>("Tick", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(Stepper);

DelayedCallClocks s_Clocks;

void ReadClocks(DelayedCallClocks& clocks)
{
    clocks = s_Clocks;
}

// Every call is due again one frame (and one second) later.
void NextFrame()
{
    s_Clocks.frameCount += 1;
    s_Clocks.frameTime += 1.0;
    s_Clocks.fixedTime = s_Clocks.frameTime;
    s_Clocks.activeTime = s_Clocks.frameTime;
}

std::vector<::MonoBehaviour*>& Behaviours()
{
    static std::vector<::MonoBehaviour*> s_Behaviours;
    return s_Behaviours;
}

DelayedCallManager* s_Calls = nullptr;

void StartEngine()
{
    s_Calls = StartBenchmarkScriptedEngine("coroutine-bench");
    if (s_Calls == nullptr)
        std::abort();
    SetDelayedCallClockReader(&ReadClocks);

    for (int made = 0; made < kInvocationCount;)
    {
        GameObject& gameObject = CreateGameObjectWithName("Invoked");
        for (int i = 0; i < kBehavioursPerObject && made < kInvocationCount; ++i, ++made)
        {
            Component* added =
                AddComponent(gameObject, ::MonoBehaviour::kClassID, zembla::ClassOf<Stepper>(), nullptr);
            if (added == nullptr)
                std::abort();
            Behaviours().push_back(static_cast<::MonoBehaviour*>(added));
        }
    }
    NextFrame();
    s_Calls->Update(kDelayedCallFrameStart); // every Start
    s_Calls->Update(kDelayedCallFrameClock);
}

Stepper* ScriptOf(::MonoBehaviour* behaviour)
{
    return reinterpret_cast<Stepper*>(ToManagedObject(behaviour->GetInstance()));
}

template <class Body> void MeasureSteps(benchmark::State& state, Body&& body)
{
    uint64_t allocations = 0;
    int64_t gcBytes = 0;
    for (auto _ : state)
    {
        NextFrame();
        const uint64_t allocationsBefore = CountedMallocs();
        const size_t heapBefore = zembla::GetHeapUsedSize();
        body();
        const size_t heapAfter = zembla::GetHeapUsedSize();
        allocations += CountedMallocs() - allocationsBefore;
        if (heapAfter > heapBefore)
            gcBytes += static_cast<int64_t>(heapAfter - heapBefore);
    }
    state.counters["mallocs_per_iteration"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["gc_bytes_per_iteration"] =
        benchmark::Counter(static_cast<double>(gcBytes), benchmark::Counter::kAvgIterations);
}

// One coroutine that yields null forever: each iteration is one frame's pass,
// which resumes it once.
void BM_CoroutineStep(benchmark::State& state)
{
    ::MonoBehaviour* owner = Behaviours().front();
    Stepper* script = ScriptOf(owner);
    script->StartCoroutine(script->Forever());
    MeasureSteps(state, [] { s_Calls->Update(kDelayedCallFrameClock); });
    owner->StopAllCoroutines();
}
BENCHMARK(BM_CoroutineStep);

// The baseline: a delayed callback that steps the same kind of enumerator and
// schedules itself for the next frame.
zembla::Iterator* s_PlainEnumerator = nullptr;
void PlainStep(Object*, void*)
{
    s_PlainEnumerator->MoveNext();
    ScheduleDelayedCall(&PlainStep, Behaviours().front()->GetInstanceID(), nullptr, nullptr,
                        kDelayedCallFrameClock | kDelayedCallNextFrame, 0.0f, 0.0f);
}

void BM_PlainDelayedCallStep(benchmark::State& state)
{
    zembla::Ref<zembla::IEnumerator> enumerator = ScriptOf(Behaviours().front())->Forever();
    s_PlainEnumerator = static_cast<zembla::Iterator*>(enumerator.AsObject());
    const uint32_t handle = zembla_gchandle_new(enumerator.AsObject(), true);
    PlainStep(nullptr, nullptr);
    MeasureSteps(state, [] { s_Calls->Update(kDelayedCallFrameClock); });
    s_Calls->CancelDelayedCalls(Behaviours().front()->GetInstanceID(), &PlainStep);
    zembla_gchandle_free(handle);
}
BENCHMARK(BM_PlainDelayedCallStep);

benchmark::Counter PerCall()
{
    return benchmark::Counter(static_cast<double>(kInvocationCount),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 10,000 behaviours with InvokeRepeating("Tick", 0, 1): each frame's pass runs all of them.
void BM_InvokeRepeatingPass(benchmark::State& state)
{
    for (::MonoBehaviour* behaviour : Behaviours())
        behaviour->InvokeDelayed(ScriptingStringNew("Tick"), 0.0f, 1.0f);
    MeasureSteps(state, [] { s_Calls->Update(kDelayedCallFrameClock); });
    for (::MonoBehaviour* behaviour : Behaviours())
        behaviour->CancelAllInvokes();
    state.counters["per_call"] = PerCall();
}
BENCHMARK(BM_InvokeRepeatingPass)->Unit(benchmark::kMicrosecond);

// The baseline: 10,000 plain repeating delayed calls whose callback calls the
// same script method, found once beforehand.
ScriptingMethodPtr s_Tick = nullptr;
void PlainTick(Object* object, void*)
{
    static_cast<::MonoBehaviour*>(object)->InvokeMethodNoArgs(s_Tick);
}

void BM_PlainRepeatingCallsPass(benchmark::State& state)
{
    s_Tick = FindScriptingMethodInHierarchy(zembla::ClassOf<Stepper>(), "Tick", kScriptingSearchNoParameters);
    for (::MonoBehaviour* behaviour : Behaviours())
        ScheduleDelayedCall(&PlainTick, behaviour->GetInstanceID(), nullptr, nullptr, 3, 0.0f, 1.0f);
    MeasureSteps(state, [] { s_Calls->Update(kDelayedCallFrameClock); });
    for (::MonoBehaviour* behaviour : Behaviours())
        s_Calls->CancelDelayedCalls(behaviour->GetInstanceID(), &PlainTick);
    state.counters["per_call"] = PerCall();
}
BENCHMARK(BM_PlainRepeatingCallsPass)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    StartEngine();
    if (CountedMallocs() == 0)
    {
        std::fprintf(stderr, "native allocations are not being counted\n");
        return false;
    }
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
