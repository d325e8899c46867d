// Per-frame passes over 10,000 entries, next to their baselines:
// - a behaviour-manager pass with an empty update vs. the same virtual calls
//   made from a plain array of pointers (the difference is the manager's own
//   cost per behaviour);
// - a delayed-call update over 10,000 queued calls, when none is due and when
//   all are due and repeat, vs. calling the same callbacks from an array.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/BehaviourManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"

namespace
{
constexpr int kCount = 10000;

// A behaviour that does next to nothing, so a pass over many of them measures the cost of reaching
// each one.
class EmptyBehaviour : public Behaviour
{
public:
    EmptyBehaviour(MemoryLabel label, CreationMode mode) : Behaviour(label, mode), m_Node(this) {}
    // The barrier makes the compiler assume memory has changed, so values read from memory before
    // the call must be read again after it, in the manager's pass and in the baseline alike.
    void Update() override { benchmark::ClobberMemory(); }
    void Join(BaseBehaviourManager& manager, int executionOrder)
    {
        manager.AddBehaviour(m_Node, executionOrder);
    }

protected:
    // Left empty because Join adds the node instead, with an execution order the benchmark picks.
    // RemoveFromManager still unlinks it.
    void AddToManager() override {}
    void RemoveFromManager() override { m_Node.RemoveFromList(); }

private:
    BehaviourListNode m_Node;
};

// The vector holds plain pointers and owns nothing, so each call needs a matching FreeBehaviours.
std::vector<Behaviour*> MakeBehaviours()
{
    std::vector<Behaviour*> behaviours;
    for (int i = 0; i < kCount; ++i)
        behaviours.push_back(static_cast<Behaviour*>(
            ProduceObjectOfClass<EmptyBehaviour>(kMemBaseObject, kCreationModeProduceOnly)));
    return behaviours;
}

void FreeBehaviours(std::vector<Behaviour*>& behaviours)
{
    for (Behaviour* behaviour : behaviours)
        DestructAndFreeObject(behaviour);
}

// The argument is the number of execution orders the behaviours are spread over. With 16,
// behaviour i gets order i % 16, so each of the orders 0 to 15 holds 625 behaviours; with 1, all
// 10,000 share order 0.
void BehaviourManagerPass(benchmark::State& state)
{
    const int queues = static_cast<int>(state.range(0));
    std::vector<Behaviour*> behaviours = MakeBehaviours();
    {
        // The inner scope destroys the manager before the behaviours that were joined to it are
        // freed.
        BehaviourManager manager;
        for (int i = 0; i < kCount; ++i)
            static_cast<EmptyBehaviour*>(behaviours[i])->Join(manager, i % queues);
        // One pass outside the timed loop, so that one-off work left over from the adds is not
        // counted.
        manager.Update();
        for (auto _ : state)
            manager.Update();
        state.SetItemsProcessed(state.iterations() * kCount);
    }
    FreeBehaviours(behaviours);
}
BENCHMARK(BehaviourManagerPass)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

void BaselineVirtualCallsFromArray(benchmark::State& state)
{
    std::vector<Behaviour*> behaviours = MakeBehaviours();
    for (auto _ : state)
    {
        // Calls the same Update on the same kind of objects in creation order, with no list to
        // follow and no manager in between.
        for (Behaviour* behaviour : behaviours)
            behaviour->Update();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    FreeBehaviours(behaviours);
}
BENCHMARK(BaselineVirtualCallsFromArray)->Unit(benchmark::kMicrosecond);

// The benchmark sets the time itself: ReadClocks hands out this value, so each update sees exactly
// the step made by the loop and not real elapsed time.
DelayedCallClocks s_Clocks;
void ReadClocks(DelayedCallClocks& clocks)
{
    clocks = s_Clocks;
}

// userData must point to an int64_t, as both users of this callback pass their local run counter.
void CountCall(Object*, void* userData)
{
    ++*static_cast<int64_t*>(userData);
}

// Calls that fall due never (arg 0) or all of them every update, repeating (arg 1).
void DelayedCallUpdate(benchmark::State& state)
{
    const bool allDue = state.range(0) != 0;
    SetDelayedCallClockReader(&ReadClocks);
    s_Clocks = DelayedCallClocks{0.0, 0.0, 0.0, 1};
    GameObject& owner = CreateGameObjectWithName("owner");
    DelayedCallManager* manager = static_cast<DelayedCallManager*>(
        ProduceObject(DelayedCallManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    int64_t runs = 0;
    // With arg 1 the first time is 0 and the repeat interval is 1.0. The loop moves the clocks on
    // by 1.0 per update, so each call falls due again at the next one.
    for (int i = 0; i < kCount; ++i)
        manager->Schedule(&CountCall, owner.GetInstanceID(), &runs, nullptr, kDelayedCallFrameClock,
                          allDue ? 0.0f : 1000.0f + i, allDue ? 1.0f : 0.0f);
    for (auto _ : state)
    {
        s_Clocks.frameTime = s_Clocks.activeTime = s_Clocks.activeTime + 1.0;
        ++s_Clocks.frameCount;
        manager->UpdateAfterScripts();
    }
    // Shows whether the intended load was really run: if each of the 10,000 calls runs once per
    // update, the counter reads 10,000.
    state.counters["runs per update"] = static_cast<double>(runs) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kCount);
    // Queued calls hold the address of the local counter, so the manager has to go before this
    // function returns. The clock reader is reset last, when nothing here needs the time any more.
    DestroyObjectImmediate(manager, 0);
    DestroyObjectImmediate(&owner, 0);
    SetDelayedCallClockReader(nullptr);
}
BENCHMARK(DelayedCallUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BaselineCallbacksFromArray(benchmark::State& state)
{
    int64_t runs = 0;
    std::vector<DelayedCall> calls(kCount);
    for (DelayedCall& call : calls)
    {
        call.callback = &CountCall;
        call.userData = &runs;
    }
    Object* object = nullptr;
    for (auto _ : state)
    {
        for (DelayedCall& call : calls)
        {
            // Hides the pointer's value from the compiler, so the null argument cannot be folded
            // into the call.
            benchmark::DoNotOptimize(object);
            // Adds one write per entry, comparable to moving a repeating call on to its next time.
            call.time += 1.0;
            call.callback(object, call.userData);
        }
    }
    benchmark::DoNotOptimize(runs);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BaselineCallbacksFromArray)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    // The object model comes up before anything that uses classes, and the message handler is
    // created well before its tables are built at the end.
    StartBenchmarkObjectModel();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
