/*
 * Builds a controller with one layer and one machine from a spec, then lets a test step that
 * machine by hand. The constructor creates the constants, values, memory, workspace, output and
 * mixers and wires them together; Update passes them to EvaluateStateMachine with a new delta.
 * Between updates a test writes parameters or the goto request, and afterwards reads the public
 * pointers.
 */
#pragma once

// One state machine of a built controller driven over real mixers, for the
// tests and benchmarks of the state machine update.

#include <vector>

#include "Runtime/Animation/Controller/StateMachineEvaluation.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayables.h"
#include "Runtime/Animation/Kinetra/tests/KinetraControllerBuilder.h"

namespace animation_testing
{
using namespace kinetra;

// Parameter IDs shared by conditions, blend nodes and the default parameter list. A custom list
// passed to StateMachineRun must hold each ID that the test's spec or setters use.
constexpr uint32_t kGo = 0x10;
constexpr uint32_t kAny = 0x20;
constexpr uint32_t kBlend = 0x30;
constexpr uint32_t kSpeedParam = 0x40;

// One state machine of one motion set driven over real mixers; the states'
// clip nodes name clips the table does not hold, so each node gets a clip
// playable without clip.
class StateMachineRun
{
public:
    // Parameters start at the values given in their specs; kSpeedParam starts at 1, which leaves a
    // state that uses it at its own speed.
    explicit StateMachineRun(
        const kinetra_testing::MachineSpec& spec,
        std::vector<kinetra_testing::ParameterSpec> parameters = {
            {kGo, kBoolType, 0}, {kAny, kBoolType, 0}, {kBlend, kFloatType, 0}, {kSpeedParam, kFloatType, 1}})
    {
        kinetra_testing::ControllerBuilder builder;
        builder.parameters = std::move(parameters);
        builder.layers = {kinetra_testing::LayerSpec()};
        builder.machines = {spec};
        m_Controller = builder.Build(m_Blob);
        machine = m_Controller->m_StateMachineArray[0].Get();
        values = CreateValueArray(*m_Controller->m_Values, m_Blob);
        CopyValueArray(*m_Controller->m_DefaultValues, *values);
        memory = CreateStateMachineMemory(*machine, m_Heap);
        workspace = CreateStateMachineWorkspace(GetMaxBlendTreeNodeCount(*machine), machine->m_MotionSetCount,
                                                m_Heap);
        workspace->m_Parameters = m_Controller->m_Values.Get();
        // The workspace and the input keep pointers to members of this object, such as m_Consumed,
        // request and m_Heap, so a run has to stay where it was constructed.
        workspace->m_ConsumedTriggers = m_Consumed;
        output = CreateStateMachineOutput(machine->m_MotionSetCount, m_Heap);
        for (uint32_t i = 0; i < machine->m_MotionSetCount; ++i)
        {
            AnimationMixerPlayable* mixer = NewAnimationPlayable<AnimationMixerPlayable>(m_Heap);
            // Two empty connections give each mixer inputs 0 and 1, one for the current state and
            // one for the next.
            ConnectAnimationPlayables(nullptr, mixer, 0, -1);
            ConnectAnimationPlayables(nullptr, mixer, 0, -1);
            output->m_MotionSetMixers[i] = mixer;
        }
        input.m_Values = values;
        input.m_GotoStateRequest = &request;
        // The value 1 holds for the first Update only, which changes it to 2 once the evaluation
        // is done.
        input.m_FirstEval = 1;
        input.m_PlayableAllocator = &m_Heap;
    }

    ~StateMachineRun()
    {
        // The mixers go first because they are reached through the output, which must still exist
        // during this loop.
        for (uint32_t i = 0; i < output->m_MotionSetCount; ++i)
        {
            ReleaseAnimationPlayableTree(output->m_MotionSetMixers[i]);
            output->m_MotionSetMixers[i]->DestroyTree(m_Heap);
        }
        DestroyStateMachineOutput(output, m_Heap);
        DestroyStateMachineWorkspace(workspace, m_Heap);
        DestroyStateMachineMemory(memory, m_Heap);
    }

    void Update(float deltaTime)
    {
        input.m_DeltaTime = deltaTime;
        EvaluateStateMachine(*machine, input, *output, *memory, *workspace);
        input.m_FirstEval = 2;
    }

    void SetBool(uint32_t id, bool value)
    {
        // The lookup takes two steps: the ID gives a position in the parameter list, and that
        // entry's m_Index gives the slot in the array for its type. The ID must belong to a bool
        // parameter of this controller.
        const int32_t index = FindValueIndex(m_Controller->m_Values.Get(), id);
        values->m_BoolValues[m_Controller->m_Values->m_ValueArray[static_cast<uint32_t>(index)].m_Index] =
            value;
    }
    void SetFloat(uint32_t id, float value)
    {
        // The same lookup for the float array, so the ID must name a float parameter.
        const int32_t index = FindValueIndex(m_Controller->m_Values.Get(), id);
        values->m_FloatValues[m_Controller->m_Values->m_ValueArray[static_cast<uint32_t>(index)].m_Index] =
            value;
    }

    AnimationMixerPlayable& Mixer() const { return *output->m_MotionSetMixers[0]; }
    // Passing true gives the current state's playable, false the next state's; the latter is null
    // when no state occupies that side. Like Mixer, it looks at motion set 0.
    AnimationPlayable* Blend(bool current) const { return GetStateBlendPlayable(*output, 0, current); }
    float MixerWeight(int32_t index) const { return Playable::GetInputWeight(&Mixer(), index); }

    const StateMachineConstant* machine = nullptr;
    ValueArray* values = nullptr;
    StateMachineMemory* memory = nullptr;
    StateMachineWorkspace* workspace = nullptr;
    StateMachineOutput* output = nullptr;
    GotoStateRequest request;
    StateMachineInput input;

private:
    // Holds the controller and its value array, which the destructor does not release one by one;
    // memory, workspace, output and playables come from m_Heap and are destroyed there.
    memory::ChainedAllocator m_Blob;
    memory::KinetraAllocator m_Heap{kMemAnimation};
    ControllerConstant* m_Controller = nullptr;
    uint8_t m_Consumed[8] = {};
};

} // namespace animation_testing
