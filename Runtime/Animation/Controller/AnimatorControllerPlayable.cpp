/*
 * Plays one animator controller: it keeps that controller's evaluation memory, advances its state
 * machines each frame and feeds the results to a layer mixer whose inputs are one mixer per layer.
 * Rebuild makes the memory and the mixer tree together, and it runs again when the controller or
 * its constant changes. PrepareFrame evaluates the machines, which may happen on a worker, and
 * records there which messages are due. DeliverStateMachineMessages later calls the script
 * behaviours on the main thread, and such a callback may release the controller, so validity is
 * tested again after each call. Parameter access, state queries and goto requests work on the same
 * memory between updates.
 */
#include "Runtime/Animation/Controller/AnimatorControllerPlayable.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Avatar/AvatarPlayback.h"
#include "Runtime/Animation/Bindings/MergedClipBindings.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animation/Controller/StateMachineEvaluation.h"
#include "Runtime/Animation/Director/DirectorGraph.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayables.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/MonoScriptCache.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Serialize/PackedBlobWriter.h"

using namespace kinetra;

namespace
{
// The constant's parameter table; a constant read without one (a damaged
// file) has no parameters, as its memory was made with none.
const ValueArrayConstant& ParametersOf(const ControllerConstant& constant)
{
    // Callers keep a reference to the table, so the empty one has to outlive the call.
    static const ValueArrayConstant kNoParameters;
    return constant.m_Values.IsNull() ? kNoParameters : *constant.m_Values;
}
} // namespace

AnimatorControllerPlayable::AnimatorControllerPlayable()
{
    // The context is handed to the state machine evaluation with every input, so both constructors
    // fill in the sender before any update can run.
    m_BehaviourContext.m_Sender = this;
}

AnimatorControllerPlayable::AnimatorControllerPlayable(ScriptingObjectPtr twin) : AnimationPlayable(twin)
{
    m_BehaviourContext.m_Sender = this;
}

AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    // The qualified name makes the call non-virtual, which is what a destructor gets in any case.
    // The instances go before the memory is released.
    AnimatorControllerPlayable::DestroyStateMachineBehaviours();
    ReleaseMemory();
}

AnimationLayerMixerPlayable* AnimatorControllerPlayable::GetLayerMixer() const
{
    // Input 0 is the one slot BuildGraph fills. The result is null while there is no graph, or
    // when something other than a layer mixer is connected there, so callers test it.
    if (GetInputCount() == 0)
        return nullptr;
    return dynamic_cast<AnimationLayerMixerPlayable*>(GetAnimationInput(0));
}

// Setting the same controller again is a no-op and keeps parameters and state. A different one, or
// null, starts over: the old behaviour instances are destroyed while m_Controller still names
// their owner, then memory and mixers are made anew. New behaviour instances are not made here but
// by CreateStateMachineBehaviours.
void AnimatorControllerPlayable::SetAnimatorController(RuntimeAnimatorController* controller)
{
    if (controller == m_Controller)
        return;
    // The instances belong to the controller they were made for.
    DestroyStateMachineBehaviours();
    m_Controller = controller;
    Rebuild();
}

// Leaves every pointer null and the packed size 0, so a second call or a following Rebuild starts
// from a known state. The mixer tree is not touched here; BuildGraph takes it down.
void AnimatorControllerPlayable::ReleaseMemory()
{
    DestroyControllerEvalInput(m_Memory.m_EvalInput, m_Allocator);
    // A packed memory is one block holding all its parts and is freed in one go. An unpacked
    // memory consists of separate allocations that have to be freed piece by piece. m_PackedSize
    // is what tells the two forms apart, so it must be updated together with the pointer.
    if (m_Memory.m_PackedSize != 0)
        m_Allocator.Deallocate(m_Memory.m_ControllerMemory);
    else
        DestroyControllerMemory(m_Memory.m_ControllerMemory, m_Allocator);
    DestroyControllerWorkspace(m_Memory.m_Workspace, m_Allocator);
    m_Memory.m_Constant = nullptr;
    m_Memory.m_EvalInput = nullptr;
    m_Memory.m_ControllerMemory = nullptr;
    m_Memory.m_Workspace = nullptr;
    m_Memory.m_PackedSize = 0;
    m_Clips.clear();
    m_ClipMuscles.clear();
}

// Parameter values, current states and goto requests do not survive this, because all of them live
// in the memory that is released first. With no controller, or one without a constant, the result
// is an empty playable: no memory, no clips and no inputs.
void AnimatorControllerPlayable::Rebuild()
{
    ReleaseMemory();
    const ControllerConstant* constant =
        m_Controller != nullptr ? m_Controller->GetControllerConstant() : nullptr;
    if (constant != nullptr)
    {
        m_Memory.m_Constant = constant;
        m_Memory.m_EvalInput = CreateControllerEvalInput(*constant, m_Allocator);
        m_Memory.m_ControllerMemory = CreateControllerMemory(*constant, m_Allocator);
        m_Memory.m_Workspace = CreateControllerWorkspace(*constant, m_Allocator);
        // All or nothing: if one of the three allocations fails, the others are given back, and
        // m_Constant becomes null too, so that BuildGraph leaves the playable without a graph.
        if (m_Memory.m_EvalInput == nullptr || m_Memory.m_ControllerMemory == nullptr ||
            m_Memory.m_Workspace == nullptr)
            ReleaseMemory();
        else if (const MergedClipBindings* set = m_Controller->GetAnimationSet();
                 set != nullptr && set->m_SetBindings != nullptr)
        {
            const AnimationSetBindings& bindings = *set->m_SetBindings;
            for (uint32_t i = 0; i < bindings.m_ClipCount; ++i)
            {
                AnimationClip* clip = bindings.m_Clips[i].m_Clip;
                // Null clips are entered as well. Both lists are built in step, so that index i
                // names the same clip in m_Clips and in m_ClipMuscles.
                m_Clips.push_back(clip);
                m_ClipMuscles.push_back(clip != nullptr ? clip->GetMuscleClipConstant() : nullptr);
            }
        }
    }
    BuildGraph();
}

// The constant is owned by the controller, which may replace it while staying the same object.
// Comparing the pointers notices this, and the rebuild then drops everything that was sized for,
// or pointed into, the old one. Callers must read the m_Memory pointers again afterwards.
void AnimatorControllerPlayable::CheckControllerConstant()
{
    if (m_Controller != nullptr && m_Controller->GetControllerConstant() != m_Memory.m_Constant)
        Rebuild();
}

// Does nothing for an index past the inputs or for an empty slot, so callers need not check first.
void AnimatorControllerPlayable::DestroyInputTree(AnimationPlayable* mixer, int32_t index)
{
    AnimationPlayable* tree = index < mixer->GetInputCount() ? mixer->GetAnimationInput(index) : nullptr;
    if (tree == nullptr)
        return;
    // The pointer was fetched above because the slot no longer gives it after this. Disconnecting
    // comes before destruction so that the mixer never holds an input that has been destroyed.
    DisconnectAnimationPlayableInput(mixer, index);
    ReleaseAnimationPlayableTree(tree);
    tree->DestroyTree(m_Allocator);
}

// Makes the tree this playable -> layer mixer -> one mixer per layer -> motion inputs. The old
// tree is always removed first, even when there is nothing to build, and that is how clearing the
// controller also clears the graph.
void AnimatorControllerPlayable::BuildGraph()
{
    // Runs from the last input down to the first, for example 2, 1, 0 for three inputs, so the
    // indices still to come stay right even if a removal shortens the list.
    for (int32_t i = GetInputCount(); i-- > 0;)
        DestroyInputTree(this, i);
    const ControllerConstant* constant = m_Memory.m_Constant;
    if (m_Controller == nullptr || constant == nullptr || m_Memory.m_Workspace == nullptr)
        return;
    AnimationLayerMixerPlayable* layers = NewAnimationPlayable<AnimationLayerMixerPlayable>(m_Allocator);
    if (layers == nullptr)
        return;
    // Port -1 asks for a new input. When a slot is already there from an earlier graph, slot 0 is
    // used again, because GetLayerMixer looks for the layer mixer there and nowhere else.
    ConnectAnimationPlayables(layers, this, 0, GetInputCount() == 0 ? -1 : 0);
    // The state machines' outputs hold the motion-set mixers.
    for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
    {
        const LayerConstant& layer = *constant->m_LayerArray[l].Get();
        const uint32_t machine = layer.m_StateMachineIndex;
        if (machine >= m_Memory.m_Workspace->m_StateMachineCount)
            continue;
        StateMachineOutput* output = m_Memory.m_Workspace->m_StateMachineOutputs[machine];
        AnimationMixerPlayable* mixer = NewAnimationPlayable<AnimationMixerPlayable>(m_Allocator);
        if (output == nullptr || mixer == nullptr)
            continue;
        ConnectAnimationPlayables(mixer, layers, 0, -1);
        // Two empty inputs are made in advance, and RestoreMemory clears the same two, 1 and 0.
        // The state machine evaluation finds the mixer through its output and can fill them when
        // it needs to.
        ConnectAnimationPlayables(nullptr, mixer, 0, -1);
        ConnectAnimationPlayables(nullptr, mixer, 0, -1);
        mixer->ClearTopologyDirty();
        // Layers that share a state machine each own one motion set of it. For example, layer 0
        // with set 0 and a synced layer with set 1 put their mixers into entries 0 and 1 of the
        // same output.
        if (layer.m_StateMachineMotionSetIndex < output->m_MotionSetCount)
            output->m_MotionSetMixers[layer.m_StateMachineMotionSetIndex] = mixer;
    }
}

// Advances the state machines by the time passed since the last frame. Without a controller, a
// graph or memory it does nothing, but the frame still counts as handled.
void AnimatorControllerPlayable::PrepareFrame(const FrameData& frameData)
{
    // A playable reached twice by the graph's walk advances once per frame.
    if (frameData.updateId == m_LastFrameCounter)
        return;
    m_LastFrameCounter = frameData.updateId;
    if (m_Controller == nullptr || GetInputCount() == 0 || GetAnimationInput(0) == nullptr ||
        m_Memory.m_ControllerMemory == nullptr)
        return;
    CheckControllerConstant();
    // Memory is tested again because the check above may have rebuilt it and failed. In playback
    // the memory shows a recorded frame, put there by RestoreMemory, and advancing it would
    // overwrite that frame.
    if (m_Memory.m_ControllerMemory == nullptr || m_Memory.m_ControllerMemory->m_InPlayback)
        return;
    const float deltaTime = static_cast<float>(frameData.time - frameData.lastTime);
    // m_FirstEval stays 0 through updates with no time step, turns 1 on the first update that
    // moves time, and turns 2 in AdvanceFirstEval. Steps of 0, 0 and 0.02 thus give 0, 0 and 1. It
    // is set before the update so that the machines already see the 1.
    if (m_Memory.m_ControllerMemory->m_FirstEval == 0 && deltaTime != 0)
        m_Memory.m_ControllerMemory->m_FirstEval = 1;
    UpdateStateMachines(deltaTime);
}

// Notes which states the message masks of this update refer to, since the memory alone no longer
// tells a just finished transition from a plain state when the messages are delivered.
void AnimatorControllerPlayable::RecordMessageStates(uint32_t machine, const StateMachineOutput& output,
                                                     const StateMachineMemory& memory)
{
    // Sized on the main thread when the instances were made.
    if (machine >= m_MessageStates.size())
        return;
    // A finished transition moved its destination into the current slot:
    // the exited state is the exit state, the entered one the current.
    MessageStates& states = m_MessageStates[machine];
    // An exit message on the current side, without the no-message bit, marks a transition that
    // finished in this update.
    const bool finished =
        (output.m_CurrentStateMessageMask & (kStateExitMessage | kNoStateMessage)) == kStateExitMessage;
    // Suppose a transition from state 2 to state 5 has just finished: the exit index is 2 and the
    // current index 5, so current is recorded as 2 and next as 5. While it is still running, the
    // memory has 2 as current and 5 as next, which gives the same pair. With no transition, next
    // is -1 and delivery skips that side.
    states.current = static_cast<int32_t>(finished ? memory.m_ExitStateIndex : memory.m_CurrentStateIndex);
    if (finished)
        states.next = static_cast<int32_t>(memory.m_CurrentStateIndex);
    else
        states.next = memory.m_InTransition ? static_cast<int32_t>(memory.m_NextStateIndex) : -1;
}

// Evaluates each state machine once, however many layers share it, then resets the triggers that
// were used and finally writes the layer weights to the mixer. The weights come last because they
// depend on the automatic weights the evaluation has just left in the machine memory.
void AnimatorControllerPlayable::UpdateStateMachines(float deltaTime)
{
    const ControllerConstant* constant = m_Memory.m_Constant;
    ControllerMemory* memory = m_Memory.m_ControllerMemory;
    ControllerWorkspace* workspace = m_Memory.m_Workspace;
    if (constant == nullptr || memory == nullptr || workspace == nullptr || m_Controller == nullptr)
        return;
    ValueArray& values = *memory->m_Values;
    // The marks gather over all machines of one update, so they start from zero here and not
    // inside the loop.
    if (workspace->m_ConsumedTriggers != nullptr)
        std::memset(workspace->m_ConsumedTriggers, 0, workspace->m_ConsumedTriggerCount);
    workspace->m_IKOnFeet = false;
    // As the message masks, the queue holds the last update's messages (an
    // animator that was not updated in between delivers none of the older).
    m_PendingMachineMessages.clear();
    const dynamic_array<ClipOverridePair>* overrides = m_Controller->GetClipOverrides();
    for (uint32_t i = 0; i < constant->m_StateMachineCount; ++i)
    {
        // A fresh input per machine, so that one without a layer on motion set 0 does not inherit
        // the goto request or layer index of the machine before it.
        StateMachineInput input;
        input.m_DeltaTime = deltaTime;
        input.m_Speed = m_Memory.m_EvalInput->m_Speed;
        input.m_Values = &values;
        input.m_MotionSetTimingWeights = workspace->m_MotionSetTimingWeights;
        input.m_FirstEval = memory->m_FirstEval;
        input.m_BehaviourContext = &m_BehaviourContext;
        input.m_Clips = m_Clips.data();
        input.m_ClipCount = static_cast<uint32_t>(m_Clips.size());
        input.m_ClipMuscles.m_Clips = m_ClipMuscles.data();
        input.m_ClipMuscles.m_Count = static_cast<uint32_t>(m_ClipMuscles.size());
        if (overrides != nullptr)
        {
            input.m_ClipOverrides = overrides->data();
            input.m_ClipOverrideCount = static_cast<uint32_t>(overrides->size());
        }
        input.m_PlayableAllocator = &m_Allocator;
        for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
        {
            const LayerConstant& layer = *constant->m_LayerArray[l].Get();
            if (layer.m_StateMachineIndex != i)
                continue;
            const uint32_t set = layer.m_StateMachineMotionSetIndex;
            // Motion set 0 belongs to the layer that controls the machine: it supplies the goto
            // request and counts fully for timing. A synced layer adds its own weight if it
            // affects timing, and 0 otherwise. With layer 0 on set 0 and a synced layer of weight
            // 0.5 on set 1, the timing weights are 1 and 0.5.
            if (set == 0)
            {
                input.m_GotoStateRequest = &m_Memory.m_EvalInput->m_GotoStateRequests[l];
                input.m_LayerIndex = static_cast<int32_t>(l);
                if (workspace->m_MotionSetTimingWeights != nullptr)
                    workspace->m_MotionSetTimingWeights[0] = 1.0f;
            }
            else if (workspace->m_MotionSetTimingWeights != nullptr && set < workspace->m_MotionSetCount)
                workspace->m_MotionSetTimingWeights[set] =
                    layer.m_SyncedLayerAffectsTiming ? memory->m_LayerWeights[l] : 0.0f;
        }
        StateMachineWorkspace& machineWorkspace = *workspace->m_StateMachineWorkspaces[i];
        machineWorkspace.m_Parameters = &ParametersOf(*constant);
        machineWorkspace.m_ConsumedTriggers = workspace->m_ConsumedTriggers;
        StateMachineOutput& output = *workspace->m_StateMachineOutputs[i];
        StateMachineMemory& machineMemory = *memory->m_StateMachineMemory[i].Get();
        EvaluateStateMachine(*constant->m_StateMachineArray[i].Get(), input, output, machineMemory,
                             machineWorkspace);
        // The pointers taken at the top refer to data that goes away with the controller. Once the
        // context is no longer valid nothing may be read through them, not even to finish the
        // loop.
        if (!m_BehaviourContext.IsValid())
            return;
        if (!m_BehaviourInstances.empty())
            RecordMessageStates(i, output, machineMemory);
        // One machine asking for foot IK is enough for the whole controller; the flag was cleared
        // before the loop.
        workspace->m_IKOnFeet = workspace->m_IKOnFeet || output.m_IKOnFeet != 0;
    }
    // Used triggers are reset after the loop, so that using one in the first machine does not
    // clear it here before the second machine has been evaluated.
    const ValueArrayConstant& parameters = ParametersOf(*constant);
    for (uint32_t p = 0; p < parameters.m_Count && workspace->m_ConsumedTriggers != nullptr; ++p)
    {
        const ValueConstant& entry = parameters.m_ValueArray[p];
        // Bools and triggers share one value array, and m_Index counts within it. The marks use
        // the same index, so one number addresses both arrays. Both bounds are tested because the
        // two sizes are kept separately.
        if ((entry.m_Type == kBoolType || entry.m_Type == kTriggerType) &&
            entry.m_Index < workspace->m_ConsumedTriggerCount &&
            workspace->m_ConsumedTriggers[entry.m_Index] != 0 && entry.m_Index < values.m_BoolCount)
            values.m_BoolValues[entry.m_Index] = false;
    }
    AnimationLayerMixerPlayable* layers = GetLayerMixer();
    if (layers == nullptr)
        return;
    // Layer l drives input l of the mixer. The loop stops at the smaller of the two counts.
    for (uint32_t l = 0; l < constant->m_LayerCount && static_cast<int32_t>(l) < layers->GetInputCount(); ++l)
    {
        const LayerConstant& layer = *constant->m_LayerArray[l].Get();
        // The base layer always has full weight; a weight stored for layer 0 is not used here.
        float weight = 1.0f;
        if (l != 0)
        {
            const StateMachineMemory* machine =
                layer.m_StateMachineIndex < memory->m_StateMachineCount
                    ? memory->m_StateMachineMemory[layer.m_StateMachineIndex].Get()
                    : nullptr;
            // The automatic weight is left by the evaluation, one per motion set. A layer without
            // a usable machine or motion set gets 0 and adds nothing.
            const float automatic =
                machine != nullptr && layer.m_StateMachineMotionSetIndex < machine->m_MotionSetCount
                    ? machine->m_MotionSetAutoWeightArray[layer.m_StateMachineMotionSetIndex]
                    : 0.0f;
            // The weight set for the layer scales the automatic one: 0.5 set and 0.8 automatic
            // give 0.4, and either of them at 0 silences the layer.
            weight = memory->m_LayerWeights[l] * automatic;
        }
        Playable::SetInputWeight(layers, static_cast<int32_t>(l), weight);
        if (LayerMixerLayer* mixerLayer = layers->GetLayer(static_cast<int32_t>(l)))
            mixerLayer->m_Additive = layer.m_LayerBlendingMode == kLayerAdditive;
    }
}

// Lets go of the controller before the handle is released. The steps are those of setting a null
// controller: instances first, then the pointer, then a rebuild that ends up freeing memory and
// inputs.
void AnimatorControllerPlayable::ReleaseScriptHandle()
{
    if (m_MemoryAllocated && m_Controller != nullptr)
    {
        DestroyStateMachineBehaviours();
        m_Controller = nullptr;
        Rebuild();
    }
    AnimationPlayable::ReleaseScriptHandle();
}

void AnimatorControllerPlayable::AllocateMemory(const AnimationPlayableConstant&)
{
    m_MemoryAllocated = true;
}

// The inputs have to be evaluated first, because the copy at the end works on the values they
// leave in the output. It gives the parameters that are driven by animation curves their new
// values, which are the same ones FindParameter refuses to let a setter change.
void AnimatorControllerPlayable::Evaluate(const AnimationPlayableConstant& constant,
                                          const AnimationPlayableInput& input, PlayableEvalOutput& output)
{
    EvaluateAnimationPlayableInputs(this, constant, input, output);
    if (m_Controller == nullptr || m_Memory.m_ControllerMemory == nullptr || constant.m_Values == nullptr ||
        output.m_Values == nullptr)
        return;
    const MergedClipBindings* set = m_Controller->GetAnimationSet();
    if (set == nullptr || set->m_SetBindings == nullptr || set->m_SetBindings->m_ParameterMap == nullptr)
        return;
    CopyValuesByTargetMap(*constant.m_Values, *output.m_Values, *m_Memory.m_Constant->m_Values,
                          *m_Memory.m_ControllerMemory->m_Values, set->m_SetBindings->m_ParameterMap);
}

void AnimatorControllerPlayable::CollectAnimationClips(dynamic_array<AnimationClip*>& clips)
{
    if (m_Controller == nullptr || m_Memory.m_ControllerMemory == nullptr)
        return;
    for (const PPtr<AnimationClip>& clip : m_Controller->GetAnimationClips())
        clips.push_back(clip);
}

// Readies the mixer tree for evaluation and gives each mixer layer its mask and root motion
// setting. The dirty flags of this playable and the layer mixer are cleared first, as this pass
// takes in their current topology.
void AnimatorControllerPlayable::PrepareEvaluation(const AnimationPlayableConstant& constant,
                                                   PlayableEvalOutput*)
{
    if (m_Controller == nullptr || GetInputCount() == 0)
        return;
    ClearTopologyDirty();
    AnimationLayerMixerPlayable* layers = GetLayerMixer();
    if (layers == nullptr)
        return;
    layers->ClearTopologyDirty();
    const ControllerConstant* controller = m_Memory.m_Constant;
    for (int32_t i = 0; i < layers->GetInputCount(); ++i)
    {
        AnimationPlayable* input = layers->GetAnimationInput(i);
        if (input == nullptr)
            continue;
        // Each layer is prepared with its own output from the layer mixer, not with the one passed
        // to this method.
        input->PrepareEvaluation(constant, layers->GetLayerOutput(i));
        LayerMixerLayer* layer = layers->GetLayer(i);
        if (layer == nullptr)
            continue;
        // The mask is pointed to, not copied, and lives in the controller's constant. When the
        // constant changes, the mixer has to be replaced with it, and Rebuild does both.
        if (controller != nullptr && static_cast<uint32_t>(i) < controller->m_LayerCount)
            layer->m_HumanPoseMask = &controller->m_LayerArray[static_cast<uint32_t>(i)]->m_BodyMask;
        // Without a root motion table, or for a layer beyond its end, the layer has no root
        // motion.
        layer->m_RootMotion = constant.m_LayerRootMotion != nullptr &&
                              static_cast<uint32_t>(i) < constant.m_LayerCount &&
                              constant.m_LayerRootMotion[i];
    }
}

void AnimatorControllerPlayable::CollectControllerPlayables(
    dynamic_array<AnimatorControllerPlayable*>& playables)
{
    playables.push_back(this);
    AnimationPlayable::CollectControllerPlayables(playables);
}

void AnimatorControllerPlayable::DeallocateMemory()
{
    // Another point where a replaced constant is noticed, so that the base class works on a graph
    // that fits the current one.
    CheckControllerConstant();
    AnimationPlayable::DeallocateMemory();
}

void AnimatorControllerPlayable::AddObjectLinks(ObjectLinkList& links)
{
    if (m_Controller != nullptr)
        m_Controller->AddObjectUser(links);
    AnimationPlayable::AddObjectLinks(links);
}

Object* AnimatorControllerPlayable::GetAsset() const
{
    return m_Controller;
}

namespace
{
// The state machines' pending mixer swaps are not part of the packed form;
// they are carried over so that a finished transition still gets its swap.
constexpr uint32_t kMaxCarriedSwaps = 64;

uint32_t SavePendingSwaps(const ControllerMemory& memory, bool* swaps)
{
    // The callers keep the flags in a stack array of this many entries, so the count is capped to
    // it. The returned count tells RestorePendingSwaps how many entries were filled; the rest of
    // the array is uninitialized.
    const uint32_t count =
        memory.m_StateMachineCount < kMaxCarriedSwaps ? memory.m_StateMachineCount : kMaxCarriedSwaps;
    for (uint32_t i = 0; i < count; ++i)
        swaps[i] = memory.m_StateMachineMemory[i]->m_PendingInputSwap;
    return count;
}

void RestorePendingSwaps(ControllerMemory& memory, const bool* swaps, uint32_t count)
{
    for (uint32_t i = 0; i < count && i < memory.m_StateMachineCount; ++i)
        memory.m_StateMachineMemory[i]->m_PendingInputSwap = swaps[i];
}
} // namespace

// Turns the controller memory into a single block and makes it the live memory, so that it goes on
// being evaluated in that form. Returns false when there is no memory or no block could be had.
bool AnimatorControllerPlayable::PackMemory(memory::Allocator& allocator)
{
    ControllerMemory* memory = m_Memory.m_ControllerMemory;
    if (memory == nullptr)
        return false;
    // Swap flags and playback flag are read before packing, because the source is then either
    // overwritten in place or destroyed. They are written to the packed form afterwards.
    bool swaps[kMaxCarriedSwaps];
    const uint32_t swapCount = SavePendingSwaps(*memory, swaps);
    const bool playback = memory->m_InPlayback;
    size_t size = 0;
    ControllerMemory* packed = nullptr;
    if (m_Memory.m_PackedSize != 0)
    {
        // Repacking in place: the packed form of a packed memory is its block.
        size = static_cast<size_t>(m_Memory.m_PackedSize);
        packed = PackControllerMemoryInto(memory, size, *memory);
    }
    else
    {
        // The old memory is destroyed only once its packed copy exists, so a failure costs
        // nothing. Size is filled in by the call and becomes m_PackedSize, which makes later
        // packing and freeing treat the memory as one block.
        packed = PackControllerMemory(*memory, allocator, size);
        if (packed != nullptr)
            DestroyControllerMemory(memory, m_Allocator);
    }
    // Only a first packing can fail (no block), and the memory stays as it was.
    if (packed == nullptr)
        return false;
    packed->m_InPlayback = playback;
    RestorePendingSwaps(*packed, swaps, swapCount);
    m_Memory.m_ControllerMemory = packed;
    m_Memory.m_PackedSize = size;
    return true;
}

// Replaces the live memory with a recorded one and switches to playback. An existing packed block
// is handed on for reuse; an unpacked memory is freed first. If restoring fails, the playable is
// left without memory, and the methods that need it return early.
bool AnimatorControllerPlayable::RestoreMemory(const ControllerMemory& recorded, memory::Allocator& allocator)
{
    if (m_Memory.m_ControllerMemory == nullptr)
        return false;
    ControllerMemory* block = m_Memory.m_PackedSize != 0 ? m_Memory.m_ControllerMemory : nullptr;
    if (block == nullptr)
        DestroyControllerMemory(m_Memory.m_ControllerMemory, m_Allocator);
    size_t size = static_cast<size_t>(m_Memory.m_PackedSize);
    // Size goes in as the size of the block on hand, or 0 without one, and comes back as the size
    // of the restored block.
    ControllerMemory* restored = RestoreControllerMemory(block, size, recorded, allocator);
    m_Memory.m_ControllerMemory = restored;
    m_Memory.m_PackedSize = restored != nullptr ? size : 0;
    if (restored == nullptr)
        return false;
    // From here on PrepareFrame leaves the memory alone.
    restored->m_InPlayback = true;
    ControllerWorkspace* workspace = m_Memory.m_Workspace;
    for (uint32_t i = 0; workspace != nullptr && i < workspace->m_StateMachineCount; ++i)
    {
        StateMachineOutput* output = workspace->m_StateMachineOutputs[i];
        for (uint32_t k = 0; output != nullptr && k < output->m_MotionSetCount; ++k)
            if (AnimationMixerPlayable* mixer = output->m_MotionSetMixers[k])
            {
                // The motion trees belong to the states that were active before the restore, so
                // both inputs of each mixer are emptied. The mixers themselves stay connected.
                DestroyInputTree(mixer, 1);
                DestroyInputTree(mixer, 0);
            }
    }
    return true;
}

// Moves 1 on to 2 and leaves other values alone, so it has no effect until an update with a time
// step has run.
void AnimatorControllerPlayable::AdvanceFirstEval()
{
    if (m_Controller != nullptr && m_Memory.m_ControllerMemory != nullptr &&
        m_Memory.m_ControllerMemory->m_FirstEval == 1)
        m_Memory.m_ControllerMemory->m_FirstEval = 2;
}

// Looks up a parameter by id and returns a result code. The entry is set for kParameterDone and is
// null in every other case. The checks run in a fixed order, so a setter on a curve-driven
// parameter is told that, even if the type would not match either.
int32_t AnimatorControllerPlayable::FindParameter(uint32_t id, uint32_t type, bool setter,
                                                  const ValueConstant*& entry) const
{
    entry = nullptr;
    if (!IsValid() || m_Memory.m_Constant == nullptr)
        return kParameterNotValid;
    const ValueArrayConstant* parameters = m_Memory.m_Constant->m_Values.Get();
    const int32_t index = FindValueIndex(parameters, id);
    if (index < 0)
        return kParameterMissing;
    if (setter && m_Controller != nullptr)
    {
        const MergedClipBindings* set = m_Controller->GetAnimationSet();
        if (set != nullptr && set->m_SetBindings != nullptr &&
            set->m_SetBindings->m_ParameterMap != nullptr &&
            static_cast<uint32_t>(index) < set->m_SetBindings->m_ParameterCount &&
            set->m_SetBindings->m_ParameterMap[index] != -1)
            return kParameterCurveDriven;
    }
    const ValueConstant& found = parameters->m_ValueArray[static_cast<uint32_t>(index)];
    // A trigger is stored as a bool, so the bool methods accept both types. Other types have to
    // match exactly.
    const bool matches = type == kBoolType ? (found.m_Type == kBoolType || found.m_Type == kTriggerType)
                                           : found.m_Type == type;
    if (!matches)
        return kParameterOtherType;
    // The entry's m_Index is the place in the value array of its type, not in the parameter table.
    // If the third parameter is the second float, it is at 2 in the table and at 1 in
    // m_FloatValues.
    entry = &found;
    return kParameterDone;
}

// On any failure the value is set to 0, so the caller never reads an uninitialized result; the
// code tells a real 0 from a failed lookup. The integer and bool getters do the same with 0 and
// false.
int32_t AnimatorControllerPlayable::GetFloat(uint32_t id, float& value) const
{
    const ValueConstant* entry = nullptr;
    const int32_t result = FindParameter(id, kFloatType, false, entry);
    value = result == kParameterDone ? m_Memory.m_ControllerMemory->m_Values->m_FloatValues[entry->m_Index]
                                     : 0.0f;
    return result;
}

// Writes straight to the controller memory, so the next update sees the new value. On failure
// nothing is written. The pointer is read just for kParameterDone.
int32_t AnimatorControllerPlayable::SetFloat(uint32_t id, const float* value)
{
    const ValueConstant* entry = nullptr;
    const int32_t result = FindParameter(id, kFloatType, true, entry);
    if (result == kParameterDone)
        m_Memory.m_ControllerMemory->m_Values->m_FloatValues[entry->m_Index] = *value;
    return result;
}

int32_t AnimatorControllerPlayable::GetInteger(uint32_t id, int32_t& value) const
{
    const ValueConstant* entry = nullptr;
    const int32_t result = FindParameter(id, kIntType, false, entry);
    value = result == kParameterDone ? m_Memory.m_ControllerMemory->m_Values->m_IntValues[entry->m_Index] : 0;
    return result;
}

int32_t AnimatorControllerPlayable::SetInteger(uint32_t id, const int32_t* value)
{
    const ValueConstant* entry = nullptr;
    const int32_t result = FindParameter(id, kIntType, true, entry);
    if (result == kParameterDone)
        m_Memory.m_ControllerMemory->m_Values->m_IntValues[entry->m_Index] = *value;
    return result;
}

int32_t AnimatorControllerPlayable::GetBool(uint32_t id, bool& value) const
{
    const ValueConstant* entry = nullptr;
    const int32_t result = FindParameter(id, kBoolType, false, entry);
    value = result == kParameterDone ? m_Memory.m_ControllerMemory->m_Values->m_BoolValues[entry->m_Index]
                                     : false;
    return result;
}

int32_t AnimatorControllerPlayable::SetBool(uint32_t id, const bool* value)
{
    const ValueConstant* entry = nullptr;
    const int32_t result = FindParameter(id, kBoolType, true, entry);
    if (result == kParameterDone)
        m_Memory.m_ControllerMemory->m_Values->m_BoolValues[entry->m_Index] = *value;
    return result;
}

int32_t AnimatorControllerPlayable::ResetTrigger(uint32_t id)
{
    const bool value = false;
    return SetBool(id, &value);
}

// A trigger is a bool that stays true until ResetTrigger or until an update in which a state
// machine uses it. Several calls before that update count as one.
int32_t AnimatorControllerPlayable::SetTrigger(uint32_t id)
{
    const bool value = true;
    return SetBool(id, &value);
}

void AnimatorControllerPlayable::SendStateMachineMessage(uint32_t message, uint32_t fullPathID,
                                                         int32_t layerIndex)
{
    // The update may run on a worker; scripts run on the main thread.
    m_PendingMachineMessages.push_back(PendingMachineMessage{message, fullPathID, layerIndex});
}

namespace
{
bool IsSharedBetweenAnimators(ScriptingClassPtr klass)
{
    const ScriptingClassPtr shared = GetCommonScriptingClasses().sharedBetweenAnimatorsAttribute;
    return shared != nullptr && ScriptingClassHasAttribute(klass, shared);
}

// Gives null both for an object that is gone or is no MonoBehaviour and for one whose script class
// is not available, so callers may use the class without a further check.
MonoBehaviour* ScriptedBehaviour(int32_t instanceID)
{
    Object* object = InstanceIDToObject(instanceID, 0);
    MonoBehaviour* behaviour = DynamicCastToMonoBehaviour(object);
    return behaviour != nullptr && behaviour->GetScriptClass() != nullptr ? behaviour : nullptr;
}

ScriptingClassPtr StateMachineBehaviourClass()
{
    const MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->FindClass("OrvexEngine.dll", "OrvexEngine", "StateMachineBehaviour")
                              : nullptr;
}

// The method cache entry of a message bit; -1 for any other value.
int32_t MessageMethod(uint32_t message)
{
    switch (message)
    {
    case kStateEnterMessage:
        return kStateEnter;
    case kStateExitMessage:
        return kStateExit;
    case kStateUpdateMessage:
        return kStateUpdate;
    case kStateMoveMessage:
        return kStateMove;
    case kStateIKMessage:
        return kStateIK;
    case kStateMachineEnterMessage:
        return kStateMachineEnter;
    case kStateMachineExitMessage:
        return kStateMachineExit;
    default:
        return -1;
    }
}
} // namespace

// Makes the instances the messages are delivered to: behaviours marked as shared are used
// directly, the others are cloned for this playable. A second call does nothing while instances
// exist; DestroyStateMachineBehaviours has to come first.
void AnimatorControllerPlayable::CreateStateMachineBehaviours(Animator* animator)
{
    if (m_Controller == nullptr || !m_BehaviourInstances.empty() ||
        m_Controller->GetControllerConstant() == nullptr)
        return;
    const dynamic_array<PPtr<MonoBehaviour>>& listed = m_Controller->GetStateMachineBehaviours();
    m_BehaviourInstances.reserve(listed.size());
    m_BehaviourContext.m_Animator = animator;
    m_BehaviourContext.m_Playable = this;
    // One entry per state machine, made before any update records into it. RecordMessageStates
    // ignores machines beyond this size, so it never has to allocate on a worker.
    m_MessageStates.resize_fill(m_Controller->GetControllerConstant()->m_StateMachineCount, MessageStates{});
    for (const PPtr<MonoBehaviour>& entry : listed)
    {
        MonoBehaviour* behaviour = ScriptedBehaviour(entry.GetInstanceID());
        if (behaviour == nullptr)
            continue;
        if (IsSharedBetweenAnimators(behaviour->GetScriptClass()))
        {
            m_BehaviourInstances.push_back(entry.GetInstanceID());
            continue;
        }
        Object* clone = CloneObject(*behaviour);
        if (clone != nullptr)
            clone->SetHideFlags(61);
        // A clone that could not be made is entered as 0, so that it still takes up a place and
        // the entries after it are not moved forward. Delivery finds instances by position.
        m_BehaviourInstances.push_back(clone != nullptr &&
                                               IsDerivedFrom(clone->GetClassID(), MonoBehaviour::kClassID)
                                           ? clone->GetInstanceID()
                                           : 0);
    }
    AnimationPlayable::CreateStateMachineBehaviours(animator);
}

void AnimatorControllerPlayable::DestroyStateMachineBehaviours()
{
    for (int32_t instanceID : m_BehaviourInstances)
    {
        MonoBehaviour* behaviour = ScriptedBehaviour(instanceID);
        // Shared behaviours are the controller's own objects and may serve other animators, so
        // just the clones are destroyed.
        if (behaviour == nullptr || IsSharedBetweenAnimators(behaviour->GetScriptClass()))
            continue;
        // A clone whose callback is running (it released the controller)
        // lives until the delivery is through.
        if (m_Delivering > 0)
            m_DoomedBehaviours.push_back(instanceID);
        else
            DestroyObjectImmediate(behaviour, 0);
    }
    // Swapping with an empty array also gives back the storage, which clearing alone need not do.
    // A delivery in progress holds a reference to this list and now sees size 0, so its index
    // check stops further calls.
    dynamic_array<int32_t>(kMemDynamicArray).swap(m_BehaviourInstances);
    // With the animator and playable cleared, the context no longer leads to this controller, and
    // messages for its states are dropped along with it.
    m_BehaviourContext.m_Animator = nullptr;
    m_BehaviourContext.m_Playable = nullptr;
    m_PendingMachineMessages.clear();
    m_MessageStates.clear();
}

void AnimatorControllerPlayable::DestroyDoomedBehaviours()
{
    dynamic_array<int32_t> doomed(kMemTempAlloc);
    // The list is taken over before anything is destroyed, so entries added meanwhile go to the
    // member and do not disturb this loop.
    doomed.swap(m_DoomedBehaviours);
    for (int32_t instanceID : doomed)
        if (Object* object = InstanceIDToObject(instanceID, 0))
            DestroyObjectImmediate(object, 0);
}

// Calls one message on all behaviours of a state or state machine and returns true if at least one
// script callback ran without an exception. State messages come with info; state machine messages
// have none and pass the argument instead. The playable is taken from the context.
bool AnimatorControllerPlayable::SendStateMachineBehaviourMessage(const StateMachineBehaviourContext& context,
                                                                  uint32_t stateID, int32_t layer,
                                                                  const ClipStateInformation* info,
                                                                  int32_t argument, uint32_t message)
{
    AnimatorControllerPlayable* playable = context.m_Playable;
    if (playable == nullptr || playable->m_Controller == nullptr || !context.IsValid())
        return false;
    const StateMachineBehaviourVectorDescription& description =
        playable->m_Controller->GetStateMachineBehaviourVectorDescription();
    // Behaviours are listed by state and layer together, so the same state can have different
    // behaviours on a synced layer.
    const auto found = description.m_StateMachineBehaviourRanges.find(StateKey{stateID, layer});
    if (found == description.m_StateMachineBehaviourRanges.end())
        return false;
    const StateRange range = found->second;
    const int32_t method = MessageMethod(message);
    // The animator, then the state information and the layer index, or the
    // state machine's path.
    const int32_t suppliedArguments = info != nullptr ? 3 : 2;
    Object* animatorObject = static_cast<Object*>(context.m_Animator);
    const int32_t animatorID = animatorObject != nullptr ? animatorObject->GetInstanceID() : 0;
    const ScriptingObjectPtr animator =
        animatorObject != nullptr ? ScriptingWrapperFor(animatorObject) : nullptr;
    bool called = false;
    const dynamic_array<int32_t>& instances = playable->m_BehaviourInstances;
    // A count and not a flag, because a callback may set off another delivery. The clones put
    // aside meanwhile are destroyed when the outermost delivery ends.
    ++playable->m_Delivering;
    for (uint32_t p = range.m_StartIndex; p < range.m_StartIndex + range.m_Count; ++p)
    {
        // A behaviour may have released the controller: its data is gone.
        if (!context.IsValid() || p >= description.m_StateMachineBehaviourIndices.size())
            break;
        // The range covers a stretch of the index list, and each index there names an instance. A
        // range starting at 4 with a count of 2 visits list places 4 and 5.
        const uint32_t index = description.m_StateMachineBehaviourIndices[p];
        if (index >= instances.size())
            continue;
        Object* object = InstanceIDToObject(instances[index], 0);
        MonoBehaviour* behaviour = DynamicCastToMonoBehaviour(object);
        // Objects destroyed since the last message, behaviours without a managed instance and
        // disabled ones are passed over.
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr || !behaviour->GetEnabled())
            continue;
        if (method < 0)
        {
            char text[48];
            std::snprintf(text, sizeof(text), "Unknow Message ID: %x", message);
            WarningStringObject(text, animatorID);
            continue;
        }
        ScriptingMethodPtr callback = behaviour->GetMethod(method);
        // The base class's empty callbacks do not count as the script's.
        if (callback == nullptr || ScriptingMethodGetClass(callback) == StateMachineBehaviourClass())
            continue;
        ScriptingInvocation invocation(callback);
        invocation.object = behaviour->GetInstance();
        invocation.contextInstanceID = behaviour->GetInstanceID();
        invocation.logException = true;
        invocation.AddObject(animator);
        // Each call gets its own copy: the script receives the record by value.
        ClipStateInformation state = info != nullptr ? *info : ClipStateInformation{};
        if (info != nullptr)
        {
            invocation.AddStruct(&state);
            invocation.AddInt(layer);
        }
        else
        {
            invocation.AddInt(argument);
        }
        // The long form also takes the playable's managed twin.
        if (ScriptingMethodGetParamCount(callback) == suppliedArguments + 1)
        {
            const ScriptingGCHandle twin = playable->GetScriptHandle();
            invocation.AddObject(twin != 0 ? ScriptingGCHandleGetTarget(twin) : nullptr);
        }
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception, true);
        // A throwing callback does not stop the ones after it and does not undo an earlier
        // success.
        called = called || exception == nullptr;
    }
    if (--playable->m_Delivering == 0 && !playable->m_DoomedBehaviours.empty())
        playable->DestroyDoomedBehaviours();
    return called;
}

bool AnimatorControllerPlayable::SendStateMessage(const StateMachineBehaviourContext& context,
                                                  const ClipStateInformation& info, int32_t layer,
                                                  uint32_t message)
{
    // The full path id is the lookup key. The layer passed as argument has no effect here, since
    // info is given.
    return SendStateMachineBehaviourMessage(context, info.m_FullPathID, layer, &info, layer, message);
}

bool AnimatorControllerPlayable::SendStateMachineMessageNow(const StateMachineBehaviourContext& context,
                                                            uint32_t pathID, int32_t layer, uint32_t message)
{
    // The path id serves twice: as the lookup key and as the argument the script receives.
    return SendStateMachineBehaviourMessage(context, pathID, layer, nullptr, static_cast<int32_t>(pathID),
                                            message);
}

// Sends the messages recorded by the last update, limited to the kinds in the mask. It can thus be
// called at several points of a frame, for instance for enter, exit and update first and for move
// or IK later. Returns true if any callback ran.
bool AnimatorControllerPlayable::DeliverStateMachineMessages(uint32_t mask)
{
    if (m_BehaviourInstances.empty() || !m_BehaviourContext.IsValid())
    {
        // There is no one to receive the queued messages, so they are dropped and not kept for
        // instances made later.
        m_PendingMachineMessages.clear();
        return false;
    }
    bool called = false;
    constexpr uint32_t kFrameKinds = kStateEnterMessage | kStateExitMessage | kStateUpdateMessage;
    // State machine enter and exit messages go out with the frame kinds, ahead of the state
    // messages. A call for just move or IK leaves the queue as it is.
    if ((mask & kFrameKinds) != 0)
    {
        dynamic_array<PendingMachineMessage> pending(kMemTempAlloc);
        // Working on a local list matters because a callback may release the controller, which
        // clears the member list in the middle of the loop.
        pending.swap(m_PendingMachineMessages);
        for (const PendingMachineMessage& entry : pending)
        {
            if (!m_BehaviourContext.IsValid())
                return called;
            // The call stands to the left of the or on purpose: the other way round, the first
            // success would short-circuit all the calls after it.
            called =
                SendStateMachineMessageNow(m_BehaviourContext, entry.pathID, entry.layer, entry.message) ||
                called;
        }
    }
    for (int32_t layer = 0; layer < GetLayerCount(); ++layer)
    {
        const LayerConstant& constant = *m_Memory.m_Constant->m_LayerArray[static_cast<uint32_t>(layer)];
        if (constant.m_StateMachineIndex >= m_MessageStates.size())
            continue;
        const StateMachineOutput& output =
            *m_Memory.m_Workspace->m_StateMachineOutputs[constant.m_StateMachineIndex];
        // States, masks and indices are copied before the first callback, as a callback may clear
        // the arrays they come from.
        const MessageStates states = m_MessageStates[constant.m_StateMachineIndex];
        const uint32_t masks[2] = {output.m_CurrentStateMessageMask, output.m_NextStateMessageMask};
        const int32_t indices[2] = {states.current, states.next};
        for (int side = 0; side < 2; ++side)
        {
            // The no-message bit silences the whole side. Otherwise the due kinds are those both
            // recorded and asked for: enter and update recorded with a mask of update and exit
            // leaves update.
            const uint32_t due = (masks[side] & kNoStateMessage) != 0 ? 0 : masks[side] & mask;
            ClipStateInformation info;
            if (due == 0 || indices[side] < 0 ||
                !GetStateInfo(layer, static_cast<uint32_t>(indices[side]), info))
                continue;
            // Sends one bit at a time in ascending order, from enter to IK. All callbacks of one
            // side get the info read before the first of them.
            for (uint32_t bit = kStateEnterMessage; bit <= kStateIKMessage; bit <<= 1)
            {
                if ((due & bit) == 0)
                    continue;
                called = SendStateMessage(m_BehaviourContext, info, layer, bit) || called;
                if (!m_BehaviourContext.IsValid())
                    return called;
            }
        }
    }
    return called;
}

int32_t AnimatorControllerPlayable::GetLayerCount() const
{
    return IsValid() && m_Memory.m_Constant != nullptr
               ? static_cast<int32_t>(m_Memory.m_Constant->m_LayerCount)
               : 0;
}

bool AnimatorControllerPlayable::GetIKOnFeet() const
{
    return m_Memory.m_Workspace != nullptr && m_Memory.m_Workspace->m_IKOnFeet;
}

// An index out of range, negative ones included, gives false without a warning, in contrast to the
// methods that go through ValidateLayerIndex.
bool AnimatorControllerPlayable::HasIKPass(int32_t layer) const
{
    return layer >= 0 && layer < GetLayerCount() &&
           m_Memory.m_Constant->m_LayerArray[static_cast<uint32_t>(layer)]->m_IKPass;
}

// Warns about a bad index, with the controller as the object concerned. On a playable that is not
// valid it returns false silently, since there are no layers to compare with.
bool AnimatorControllerPlayable::ValidateLayerIndex(int32_t layer) const
{
    if (!IsValid())
        return false;
    if (layer >= 0 && layer < GetLayerCount())
        return true;
    char message[64];
    std::snprintf(message, sizeof(message), "Invalid Layer Index '%d'", layer);
    WarningStringObject(message, m_Controller != nullptr ? m_Controller->GetInstanceID() : 0);
    return false;
}

// Synced layers lead to the memory of the machine they share, so the result is per machine and not
// per layer. It is null for a bad layer or machine index.
StateMachineMemory* AnimatorControllerPlayable::GetLayerStateMachineMemory(int32_t layer) const
{
    if (!IsValid() || layer < 0 || layer >= GetLayerCount())
        return nullptr;
    const uint32_t machine =
        m_Memory.m_Constant->m_LayerArray[static_cast<uint32_t>(layer)]->m_StateMachineIndex;
    return machine < m_Memory.m_ControllerMemory->m_StateMachineCount
               ? m_Memory.m_ControllerMemory->m_StateMachineMemory[machine].Get()
               : nullptr;
}

bool AnimatorControllerPlayable::IsInTransition(int32_t layer) const
{
    const StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    return memory != nullptr && memory->m_InTransition;
}

// Selector 0 asks for the current state, 1 for the next and 2 for the one last exited. Asking for
// the next state outside a transition, or with another selector, leaves kNoIndex, which names no
// state.
bool AnimatorControllerPlayable::GetAnimatorStateInfo(int32_t layer, int32_t which,
                                                      ClipStateInformation& info) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    if (memory == nullptr)
        return false;
    uint32_t state = kNoIndex;
    if (which == 0)
        state = memory->m_CurrentStateIndex;
    else if (which == 1 && memory->m_InTransition)
        state = memory->m_NextStateIndex;
    else if (which == 2)
        state = memory->m_ExitStateIndex;
    return GetStateInfo(layer, state, info);
}

// Combines the fixed data of a state with the running values of the slot it occupies. The index is
// checked against the state count, so stale or unset indices give false and leave info untouched.
bool AnimatorControllerPlayable::GetStateInfo(int32_t layer, uint32_t stateIndex,
                                              ClipStateInformation& info) const
{
    const StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    if (memory == nullptr)
        return false;
    const uint32_t machineIndex =
        m_Memory.m_Constant->m_LayerArray[static_cast<uint32_t>(layer)]->m_StateMachineIndex;
    const StateMachineConstant& machine = *m_Memory.m_Constant->m_StateMachineArray[machineIndex];
    if (stateIndex >= machine.m_StateCount)
        return false;
    const StateConstant& state = *machine.m_StateConstantArray[stateIndex];
    // The current slot is compared first, so a state that is both current and next is described by
    // its current values. Anything that is neither is treated as the exited state, whose
    // normalized time is reported as 1.
    const int slot =
        stateIndex == memory->m_CurrentStateIndex ? 0 : (stateIndex == memory->m_NextStateIndex ? 1 : 2);
    info.m_NameID = state.m_NameID;
    info.m_PathID = state.m_PathID;
    info.m_FullPathID = state.m_FullPathID;
    info.m_NormalizedTime =
        slot == 0 ? memory->m_CurrentStatePreviousTime : (slot == 1 ? memory->m_NextStatePreviousTime : 1.0f);
    info.m_Length = slot == 0 ? memory->m_CurrentStateDuration
                              : (slot == 1 ? memory->m_NextStateDuration : memory->m_ExitStateDuration);
    info.m_Speed = state.m_Speed;
    info.m_SpeedMultiplier =
        slot == 0 ? memory->m_CurrentStateSpeedModifier
                  : (slot == 1 ? memory->m_NextStateSpeedModifier : memory->m_ExitStateSpeedModifier);
    info.m_TagID = state.m_TagID;
    info.m_Loop = state.m_Loop ? 1 : 0;
    return true;
}

// Returns the first layer, counting from the base, whose own state machine has the state. Synced
// layers are skipped, as they have no states of their own and cannot take a goto request. Layer
// and index are left unchanged when nothing is found.
bool AnimatorControllerPlayable::FindStateInLayers(uint32_t stateID, int32_t& layer,
                                                   int32_t& stateIndex) const
{
    if (!IsValid())
        return false;
    const ControllerConstant& constant = *m_Memory.m_Constant;
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        const LayerConstant& entry = *constant.m_LayerArray[l];
        if (entry.m_StateMachineMotionSetIndex != 0 ||
            entry.m_StateMachineIndex >= constant.m_StateMachineCount)
            continue;
        const int32_t found =
            FindStateIndexByID(*constant.m_StateMachineArray[entry.m_StateMachineIndex], stateID);
        if (found >= 0)
        {
            layer = static_cast<int32_t>(l);
            stateIndex = found;
            return true;
        }
    }
    return false;
}

bool AnimatorControllerPlayable::ValidateGotoState(int32_t& layer, uint32_t stateID) const
{
    if (!IsValid())
        return false;
    // Layer -1 means any layer, and the one chosen is handed back through the reference. If the
    // state is not found, the layer stays -1 and the index check below refuses the request.
    if (layer == -1)
    {
        int32_t stateIndex = -1;
        if (stateID == 0)
            layer = 0;
        else if (!FindStateInLayers(stateID, layer, stateIndex))
            WarningStringObject("Animator.GotoState: State could not be found",
                                m_Controller != nullptr ? m_Controller->GetInstanceID() : 0);
    }
    if (!ValidateLayerIndex(layer))
        return false;
    const LayerConstant& entry = *m_Memory.m_Constant->m_LayerArray[static_cast<uint32_t>(layer)];
    if (entry.m_StateMachineIndex == kNoIndex)
        return false;
    if (entry.m_StateMachineIndex >= m_Memory.m_Constant->m_StateMachineCount)
    {
        WarningStringObject("Animator.GotoState: Cannot find statemachine",
                            m_Controller != nullptr ? m_Controller->GetInstanceID() : 0);
        return false;
    }
    // UpdateStateMachines passes on goto requests from layers with motion set 0 alone, so a
    // request made on a synced layer would never be taken up.
    if (entry.m_StateMachineMotionSetIndex != 0)
    {
        WarningStringObject("Calling Animator.GotoState on Synchronize layer",
                            m_Controller != nullptr ? m_Controller->GetInstanceID() : 0);
        return false;
    }
    return true;
}

// Stores a request that the next update passes to the layer's state machine; nothing changes state
// at once. A second call for the same layer before that update replaces the first. True means the
// request was accepted or there was nothing to do.
bool AnimatorControllerPlayable::GotoState(int32_t layer, uint32_t stateID, float normalizedTime,
                                           float transitionDuration, float transitionTime)
{
    if (!ValidateGotoState(layer, stateID))
        return false;
    // Negative infinity stands for no start time given. If the state is already the current one,
    // it plays on undisturbed and no request is made; otherwise it starts at 0. An explicit 0
    // differs in that it also makes a request for the current state.
    if (std::isinf(normalizedTime) && normalizedTime < 0)
    {
        ClipStateInformation current;
        if (GetAnimatorStateInfo(layer, 0, current) &&
            (stateID == current.m_FullPathID || stateID == current.m_PathID || stateID == current.m_NameID))
            return true;
        normalizedTime = 0;
    }
    StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    if (memory == nullptr)
        return false;
    memory->m_ActiveGotoState = true;
    // The layer is a valid index by now, even if the caller passed -1, because ValidateGotoState
    // has replaced it.
    GotoStateRequest& request = m_Memory.m_EvalInput->m_GotoStateRequests[layer];
    request.m_StateID = stateID;
    request.m_NormalizedTime = normalizedTime;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = transitionTime;
    return true;
}
