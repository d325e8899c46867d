// An idle state machine update against the conditions it tests: ten states,
// the current one with twenty transitions each on a float that holds and a
// trigger that is clear, updated through its playables; against evaluating
// the same forty conditions in a loop, the least an update has to do. And
// packing the memory of a four-layer controller playable in place, against
// copying the packed block.
#include <benchmark/benchmark.h>

#include <vector>

#include <cstring>

#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Animation/tests/ControllerTestSupport.h"
#include "Runtime/Animation/tests/StateMachineTestSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/MallocCounter.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"

using namespace animation_testing;

namespace
{
// The state machine benchmarks share one machine and one set of parameters, chosen so that no
// transition can ever fire and each update does the same work. The controller benchmarks reuse
// that machine, cut down, on four layers, and share a fixture whose memory has been packed once
// before timing starts. These two values are the parameter IDs by which conditions and parameters
// find each other.
constexpr uint32_t kSpeed = 0x51;
constexpr uint32_t kJump = 0x52;

// State 0 is the one that stays current and the only one with transitions; the other nine exist as
// destinations.
kinetra_testing::MachineSpec IdleMachine()
{
    kinetra_testing::MachineSpec spec;
    for (uint32_t s = 0; s < 10; ++s)
    {
        kinetra_testing::StateSpec state;
        state.nameID = 100 + s;
        state.trees = {{kinetra_testing::Leaf(0)}};
        spec.states.push_back(state);
    }
    for (uint32_t t = 0; t < 20; ++t)
    {
        kinetra_testing::TransitionSpec transition;
        // Runs through states 1 to 9 and round again, so t = 8 gives 9 and t = 9 gives 1. State 0
        // is never its own destination.
        transition.destination = 1 + t % 9;
        // The first condition holds and the second does not, so a transition is turned down only
        // at its last condition and neither test can be skipped.
        transition.conditions = {{kinetra::GreaterThan, kSpeed, 0.5f}, {kinetra::IfTrue, kJump, 0}};
        spec.states[0].transitions.push_back(transition);
    }
    return spec;
}

std::vector<kinetra_testing::ParameterSpec> IdleParameters()
{
    // A speed of 1.0 passes the threshold of 0.5, while the trigger at 0 keeps every transition
    // from firing.
    return {{kSpeed, kinetra::kFloatType, 1.0f}, {kJump, kinetra::kTriggerType, 0}};
}

void StateMachineIdleUpdate(benchmark::State& state)
{
    StateMachineRun run(IdleMachine(), IdleParameters());
    // The first update is made outside the loop, so that entering the initial state is not timed.
    run.Update(1.0f / 60.0f);
    for (auto _ : state)
    {
        run.Update(1.0f / 60.0f);
        benchmark::DoNotOptimize(run.memory->m_CurrentStatePreviousTime);
    }
    // Had the machine moved on, the loop would have timed something other than an idle update, so
    // the result is thrown away with an error.
    if (run.memory->m_InTransition || run.memory->m_CurrentStateIndex != 0)
        state.SkipWithError("the machine left its idle state");
}
BENCHMARK(StateMachineIdleUpdate);

// Uses the same machine and parameters but never updates them; it only reads the constants of
// state 0.
void ConditionLoopBaseline(benchmark::State& state)
{
    StateMachineRun run(IdleMachine(), IdleParameters());
    const kinetra::StateConstant& idle = *run.machine->m_StateConstantArray[0].Get();
    const kinetra::ValueArrayConstant& parameters = *run.workspace->m_Parameters;
    for (auto _ : state)
    {
        bool any = false;
        for (uint32_t t = 0; t < idle.m_TransitionCount; ++t)
        {
            const kinetra::TransitionConstant& transition = *idle.m_TransitionConstantArray[t].Get();
            // The |= evaluates every condition, with no early exit, for 20 * 2 = 40 calls. The
            // result only keeps the calls alive: it is true whenever one condition holds, which is
            // not the test for a transition.
            for (uint32_t c = 0; c < transition.m_ConditionCount; ++c)
                any |= kinetra::EvaluateCondition(*transition.m_ConditionConstantArray[c].Get(), parameters,
                                                  *run.values);
        }
        benchmark::DoNotOptimize(any);
    }
}
BENCHMARK(ConditionLoopBaseline);

// Four layers, each on its own state machine of two states.
kinetra_testing::ControllerBuilder FourLayers()
{
    kinetra_testing::ControllerBuilder builder;
    builder.parameters = IdleParameters();
    for (uint32_t l = 0; l < 4; ++l)
    {
        kinetra_testing::LayerSpec layer;
        // Layer l and machine l are appended in the same pass, so the index matches the machine's
        // place in the list.
        layer.machine = l;
        builder.layers.push_back(layer);
        kinetra_testing::MachineSpec machine = IdleMachine();
        machine.states.resize(2);
        machine.states[0].transitions.resize(2);
        // With two states left, only 0 and 1 are valid destinations. The second transition still
        // points at state 2 and has to be redirected.
        for (auto& transition : machine.states[0].transitions)
            transition.destination = 1;
        builder.machines.push_back(machine);
    }
    return builder;
}

// Holds a controller and a playable running it, updated once so that the memory is that of started
// machines, then packed. The packing in a benchmark's loop therefore meets a block that is already
// packed.
struct PackedController
{
    kinetra::memory::KinetraAllocator heap{kMemAnimation};
    AnimatorController* controller = nullptr;
    AnimatorControllerPlayable* playable = nullptr;

    PackedController()
    {
        controller = static_cast<AnimatorController*>(
            ProduceObject(AnimatorController::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        ReadObjectTransfer(*controller, StoredController(0, {}, {}, {}, FourLayers()));
        controller->AwakeAfterLoad(0);
        playable = NewAnimationPlayable<AnimatorControllerPlayable>(heap);
        playable->SetAnimatorController(controller);
        playable->UpdateStateMachines(1.0f / 60.0f);
        playable->PackMemory(heap);
    }
    ~PackedController()
    {
        // The playable lets go of the controller first, then is destroyed with the allocator that
        // made it; the controller goes last.
        playable->SetAnimatorController(nullptr);
        playable->DestroyTree(heap);
        DestroyAndFreeObject(controller);
    }
};

void PackControllerMemoryInPlace(benchmark::State& state)
{
    PackedController packed;
    // Read after the fixture's own first packing, so that its allocations are left out of the
    // count.
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
    {
        packed.playable->PackMemory(packed.heap);
        benchmark::DoNotOptimize(packed.playable->GetMemory().m_ControllerMemory);
    }
    state.counters["allocations"] =
        benchmark::Counter(double(CountedMallocs() - before), benchmark::Counter::kAvgIterations);
    // The block's size as a plain value, not averaged over iterations, to set the time against the
    // number of bytes.
    state.counters["bytes"] = double(packed.playable->GetMemory().m_PackedSize);
}
BENCHMARK(PackControllerMemoryInPlace);

void MemcpyPackedBlockBaseline(benchmark::State& state)
{
    PackedController packed;
    const size_t size = static_cast<size_t>(packed.playable->GetMemory().m_PackedSize);
    // Allocated once at the packed size, so the loop times the copy alone.
    std::vector<uint8_t> copy(size);
    for (auto _ : state)
    {
        std::memcpy(copy.data(), packed.playable->GetMemory().m_ControllerMemory, size);
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy as a
        // dead store.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MemcpyPackedBlockBaseline);

bool SetUpStateMachineBenchmarks()
{
    StartBenchmarkObjectModel();
    return true;
}
ORVEX_BENCHMARK_SETUP(&SetUpStateMachineBenchmarks, nullptr);
} // namespace
