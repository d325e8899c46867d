// One frame of the update behaviour manager over 10,000 script behaviours
// whose Update is empty, against 10,000 direct C++ calls of that Update; and
// a repeated request for an object's managed wrapper once it exists.
//
// Counters: "per_behaviour" (time per behaviour or call), and, for the
// frame, "mallocs_per_frame" (native heap allocations) and
// "gc_bytes_per_frame" (growth of the managed heap between collections).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/Zembla.h"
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
// At 100 behaviours per object, the 10,000 behaviours are spread over 100 game objects.
constexpr int kBehaviourCount = 10000;
constexpr int kBehavioursPerObject = 100;

class EmptyUpdate : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(EmptyUpdate, OrvexEngine::MonoBehaviour)
public:
    // Empty on purpose: the frame time is then the cost of reaching the method and not of work
    // done in it.
    void Update() {}
};
void ZemblaDescribe(zembla::ClassBuilder<EmptyUpdate>& c)
{
    c.Name("AppScripts", "EmptyUpdate").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // The metadata calls Update private, while the C++ method stays public because CallUpdate
    // calls it from outside the class.
    c.Method<&EmptyUpdate::Update>("Update", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(EmptyUpdate);

std::vector<::MonoBehaviour*>& Behaviours()
{
    // Filled once by StartEngine and shared by all benchmarks here, so the managed and the direct
    // calls run over the same scripts in the same order.
    static std::vector<::MonoBehaviour*> s_Behaviours;
    return s_Behaviours;
}

void StartEngine()
{
    if (StartBenchmarkScriptedEngine("script-bench") == nullptr)
        std::abort();

    // The outer loop has no step of its own; the inner one advances made. Both test the total, so
    // a count that is no multiple of 100 still ends exactly: 250 would give objects of 100, 100
    // and 50.
    for (int made = 0; made < kBehaviourCount;)
    {
        GameObject& gameObject = CreateGameObjectWithName("Updated");
        for (int i = 0; i < kBehavioursPerObject && made < kBehaviourCount; ++i, ++made)
        {
            Component* added =
                AddComponent(gameObject, ::MonoBehaviour::kClassID, zembla::ClassOf<EmptyUpdate>(), nullptr);
            // PerBehaviour divides by the fixed count, so a run with fewer behaviours would report
            // wrong times. Stopping here prevents that.
            if (added == nullptr)
                std::abort();
            Behaviours().push_back(static_cast<::MonoBehaviour*>(added));
        }
    }
    // The first frame runs every Start.
    GetBehaviourManager().Update();
}

// Seconds per behaviour (shown as "25n" for 25 ns).
benchmark::Counter PerBehaviour()
{
    // The count is taken per iteration, turned into a rate and then inverted, which gives time /
    // (iterations * 10,000). A frame of 250 microseconds thus shows as 25 ns.
    return benchmark::Counter(static_cast<double>(kBehaviourCount),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BehaviourManagerUpdate(benchmark::State& state)
{
    BaseBehaviourManager& manager = GetBehaviourManager();
    uint64_t allocations = 0;
    int64_t gcBytes = 0;
    for (auto _ : state)
    {
        // The counters are read around each frame and summed, so allocations outside Update stay
        // out of the sums. The readings themselves fall within the timed loop, a small cost set
        // against 10,000 behaviours.
        const uint64_t allocationsBefore = CountedMallocs();
        const size_t heapBefore = zembla::GetHeapUsedSize();
        manager.Update();
        const size_t heapAfter = zembla::GetHeapUsedSize();
        allocations += CountedMallocs() - allocationsBefore;
        // A collection in between shrinks the heap; only growth is allocation.
        if (heapAfter > heapBefore)
            gcBytes += static_cast<int64_t>(heapAfter - heapBefore);
    }
    state.counters["per_behaviour"] = PerBehaviour();
    // Divides the sum by the iterations: 600 allocations over 200 frames show as 3.
    state.counters["mallocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["gc_bytes_per_frame"] =
        benchmark::Counter(static_cast<double>(gcBytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BehaviourManagerUpdate)->Unit(benchmark::kMicrosecond);

// Kept out of line so that each script costs a real call. Without the memory clobber the compiler
// could see that the function does nothing and drop the calls altogether.
[[gnu::noinline]] void CallUpdate(EmptyUpdate* script)
{
    script->Update();
    benchmark::ClobberMemory();
}

// The same 10,000 empty Updates called directly on the scripts.
void BM_DirectUpdateCalls(benchmark::State& state)
{
    std::vector<::MonoBehaviour*>& behaviours = Behaviours();
    for (auto _ : state)
    {
        // GetInstance is called for each script within the timed loop, so the baseline includes
        // that lookup as well as the call.
        for (::MonoBehaviour* behaviour : behaviours)
            CallUpdate(reinterpret_cast<EmptyUpdate*>(behaviour->GetInstance()));
    }
    state.counters["per_behaviour"] = PerBehaviour();
}
BENCHMARK(BM_DirectUpdateCalls)->Unit(benchmark::kMicrosecond);

void BM_ScriptingWrapperForCached(benchmark::State& state)
{
    ::Object* native = &Behaviours().front()->GetGameObject();
    // Makes the wrapper before timing starts, so that the loop meets one that already exists.
    ScriptingWrapperFor(native);
    for (auto _ : state)
    {
        // Makes the compiler treat the pointer as possibly changed, so it cannot move the lookup
        // out of the loop and reuse one result.
        benchmark::DoNotOptimize(native);
        benchmark::DoNotOptimize(ScriptingWrapperFor(native));
    }
}
BENCHMARK(BM_ScriptingWrapperForCached);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    StartEngine();
    // Starting the engine has allocated by now, so a count of zero means that the counter is not
    // working. The benchmarks would then report zero allocations whatever the code did.
    if (CountedMallocs() == 0)
    {
        std::fprintf(stderr, "native allocations are not being counted\n");
        return false;
    }
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
