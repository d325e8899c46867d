/*
 * Advances one state machine by one update and keeps its playables in step with it. Each motion
 * set has a mixer whose input 0 carries the current state's blend and input 1 the destination's.
 * An update moves the current state's time, starts a requested switch or scans the transitions,
 * then advances the destination and sets the mixer weights. The machine's memory carries times,
 * indices and flags from one update to the next, while the output holds the mixers and message
 * masks. A finished transition changes the state indices at once but leaves the trees in place,
 * and the next update moves them before it touches any blend.
 */
#include "Runtime/Animation/Controller/StateMachineEvaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kinetra/Controller/BlendTree.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayables.h"

namespace kinetra
{
namespace
{
// The smallest of the three counts, so that an index below it is in range for the constant, the
// output and the workspace alike.
uint32_t MotionSetCount(const StateMachineConstant& machine, const StateMachineOutput& output,
                        const StateMachineWorkspace& workspace)
{
    return std::min({machine.m_MotionSetCount, output.m_MotionSetCount, workspace.m_MotionSetCount});
}

// Null for an empty input and for another kind of playable, such as a held pose; callers test for
// it.
AnimationClipPlayable* ClipAt(AnimationPlayable* blend, int32_t i)
{
    return dynamic_cast<AnimationClipPlayable*>(blend->GetAnimationInput(i));
}

const StateConstant* StateAt(const StateMachineConstant& machine, uint32_t index)
{
    return index < machine.m_StateCount ? machine.m_StateConstantArray[index].Get() : nullptr;
}

// Writes number or flag when the parameter exists, has the asked type and its value lies within
// the input's array; otherwise both stay as they were. Callers rely on that and preload the
// state's own constant as the default. ID 0 means no parameter is bound.
bool ReadParameter(const StateMachineInput& input, const StateMachineWorkspace& workspace, uint32_t id,
                   uint32_t type, float& number, bool& flag)
{
    if (id == 0 || input.m_Values == nullptr)
        return false;
    const int32_t index = FindValueIndex(workspace.m_Parameters, id);
    if (index < 0)
        return false;
    const ValueConstant& entry = workspace.m_Parameters->m_ValueArray[static_cast<uint32_t>(index)];
    if (entry.m_Type != type)
        return false;
    if (type == kFloatType && entry.m_Index < input.m_Values->m_FloatCount)
    {
        number = input.m_Values->m_FloatValues[entry.m_Index];
        return true;
    }
    if (type == kBoolType && entry.m_Index < input.m_Values->m_BoolCount)
    {
        flag = input.m_Values->m_BoolValues[entry.m_Index];
        return true;
    }
    return false;
}

// A missing clip counts as zero long, which turns each normalized time into clip time 0.
float ClipLength(const AnimationClipPlayable& clip)
{
    const AnimationClip* asset = clip.GetClip();
    const ClipMuscleConstant* muscle = asset != nullptr ? asset->GetMuscleClipConstant() : nullptr;
    return muscle != nullptr ? muscle->m_StopTime - muscle->m_StartTime : 0.0f;
}

// Disconnects a mixer's input and destroys the tree that hung there.
void DestroyInput(AnimationPlayable* mixer, int32_t index, memory::Allocator& allocator)
{
    if (index >= mixer->GetInputCount())
        return;
    AnimationPlayable* tree = mixer->GetAnimationInput(index);
    if (tree == nullptr)
        return;
    // Disconnected first, so the mixer holds no pointer to the tree while it is being destroyed.
    // The input slot itself stays.
    DisconnectAnimationPlayableInput(mixer, index);
    ReleaseAnimationPlayableTree(tree);
    tree->DestroyTree(allocator);
}

void Connect(AnimationPlayable* source, AnimationPlayable* mixer, int32_t index)
{
    // Grows the mixer with empty inputs until the index exists: connecting at 1 on a mixer without
    // inputs first appends two.
    while (mixer->GetInputCount() <= index)
        ConnectAnimationPlayables(nullptr, mixer, 0, -1);
    ConnectAnimationPlayables(source, mixer, 0, index);
}

void SetBlendClipMasks(AnimationPlayable* blend, uint32_t mask)
{
    if (blend == nullptr)
        return;
    for (int32_t i = 0; i < blend->GetInputCount(); ++i)
        if (AnimationClipPlayable* clip = ClipAt(blend, i))
            clip->m_MessageMask = mask;
}

float InputWeight(const AnimationPlayable* node, int32_t index)
{
    return index < node->GetInputCount() ? Playable::GetInputWeight(node, index) : 0.0f;
}

// A mixer that has no second input yet takes the first weight and drops the other.
void SetMixerWeights(AnimationMixerPlayable* mixer, float current, float destination)
{
    if (mixer == nullptr)
        return;
    if (mixer->GetInputCount() > 0)
        Playable::SetInputWeight(mixer, 0, current);
    if (mixer->GetInputCount() > 1)
        Playable::SetInputWeight(mixer, 1, destination);
}
} // namespace

// Null when the set is out of range, the mixer is missing or the input was not made yet, so
// callers can ask before anything is connected. The result follows the input position: between
// FinishTransition and SwapFinishedTransition the new current state still hangs at input 1.
AnimationPlayable* GetStateBlendPlayable(const StateMachineOutput& output, uint32_t motionSet, bool isCurrent)
{
    if (motionSet >= output.m_MotionSetCount)
        return nullptr;
    AnimationMixerPlayable* mixer = output.m_MotionSetMixers[motionSet];
    const int32_t index = isCurrent ? 0 : 1;
    if (mixer == nullptr || mixer->GetInputCount() <= index)
        return nullptr;
    return mixer->GetAnimationInput(index);
}

// Evaluates the state's blend tree in each motion set, writes weights and state data into the clip
// playables under it, and returns the blended duration in seconds at speed 1, or 0 when no tree
// contributes.
float ApplyStateBlendTree(const StateMachineConstant& machine, const StateConstant& state,
                          const StateMachineInput& input, StateMachineOutput& output,
                          StateMachineWorkspace& workspace, bool isCurrent)
{
    bool mirror = state.m_Mirror;
    float unused = 0;
    // A bound parameter replaces the state's own mirror flag; otherwise the flag read above
    // stands. The cycle offset below works the same way.
    ReadParameter(input, workspace, state.m_MirrorParamID, kBoolType, unused, mirror);
    float cycleOffset = state.m_CycleOffset;
    bool unusedFlag = false;
    ReadParameter(input, workspace, state.m_CycleOffsetParamID, kFloatType, cycleOffset, unusedFlag);
    cycleOffset = std::clamp(cycleOffset, 0.0f, 1.0f);

    // Higher motion sets with a tree take their timing weight's share first.
    float duration = 0;
    float remaining = 1;
    const uint32_t sets = MotionSetCount(machine, output, workspace);
    for (uint32_t i = sets; i-- > 0;)
    {
        const BlendTreeConstant* tree = GetStateBlendTree(state, i);
        if (tree == nullptr)
            continue;
        AnimationPlayable* blend = GetStateBlendPlayable(output, i, isCurrent);
        // The leaves evaluated below name the inputs that play now; without this reset an input
        // that dropped out would keep its last weight.
        if (blend != nullptr)
            for (int32_t k = 0; k < blend->GetInputCount(); ++k)
                Playable::SetInputWeight(blend, k, 0.0f);
        BlendTreeInput& treeInput = *workspace.m_BlendTreeInputs[i];
        treeInput.m_Parameters = workspace.m_Parameters;
        treeInput.m_Values = input.m_Values;
        BlendTreeOutput& treeOutput = *workspace.m_BlendTreeOutputs[i];
        EvaluateBlendTree(*tree, treeInput, treeOutput, *workspace.m_BlendTreeWorkspaces[i],
                          input.m_ClipMuscles);
        // The leaf list ends at the first entry without a clip ID, or at its capacity when full.
        for (uint32_t l = 0; l < treeOutput.m_Capacity && treeOutput.m_Leaves[l].m_ClipID != kNoIndex; ++l)
        {
            const BlendTreeLeaf& leaf = treeOutput.m_Leaves[l];
            const int32_t slot = static_cast<int32_t>(leaf.m_InputIndex);
            if (blend == nullptr || slot >= blend->GetInputCount())
                continue;
            Playable::SetInputWeight(blend, slot, leaf.m_Weight);
            AnimationClipPlayable* clip = ClipAt(blend, slot);
            if (clip == nullptr)
                continue;
            clip->m_TimeScale = state.m_Speed * leaf.m_TimeScale;
            // Mirroring on both the state and the leaf cancels out.
            clip->m_Mirror = mirror != (leaf.m_Mirror != 0);
            // The state's mirroring shifts the clip by half a cycle, the leaf's own does not. A
            // mirrored state with offset 0.25 and a leaf with 0.1 gives 0.85.
            clip->m_CycleOffset = (mirror ? 0.5f : 0.0f) + cycleOffset + leaf.m_CycleOffset;
            clip->m_StateInfo.m_NameID = state.m_NameID;
            clip->m_StateInfo.m_PathID = state.m_PathID;
            clip->m_StateInfo.m_FullPathID = state.m_FullPathID;
            clip->m_StateInfo.m_TagID = state.m_TagID;
            clip->m_StateInfo.m_Loop = state.m_Loop ? 1 : 0;
        }
        // Without timing weights, set 0 alone decides the duration. With weights 1 and 0.25 and
        // durations of 2 s and 4 s for sets 0 and 1, set 1 adds 4 * 0.25 = 1 and leaves 0.75, then
        // set 0 adds 2 * 0.75 = 1.5, in total 2.5 s.
        const float weight = input.m_MotionSetTimingWeights != nullptr ? input.m_MotionSetTimingWeights[i]
                                                                       : (i == 0 ? 1.0f : 0.0f);
        duration += treeOutput.m_Duration * weight * remaining;
        remaining *= 1 - weight;
    }
    return duration;
}

// Moves one state's normalized time and hands it to its clips. The blend tree must be evaluated
// first, since the duration scales the step and the input weights decide which clips get messages.
void UpdateStateTime(const StateMachineConstant& machine, const StateConstant& state,
                     const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                     StateMachineWorkspace& workspace, bool isCurrent, bool gotoStarted)
{
    float blended = ApplyStateBlendTree(machine, state, input, output, workspace, isCurrent);
    // A state without any timed motion runs as if it were one second long, which also keeps the
    // division for delta defined.
    if (blended == 0)
        blended = 1;
    float modifier = 1;
    bool unused = false;
    ReadParameter(input, workspace, state.m_SpeedParamID, kFloatType, modifier, unused);
    // The sign of the state's own speed is dropped here, so its normalized time still runs
    // forward; the clips receive the signed speed through their time scale.
    const float speed = modifier * std::fabs(state.m_Speed) * input.m_Speed;
    // For a 2 s blend, speed 1.5 and a step of 0.1 s, the duration is 1.33 s and delta 0.075. At
    // speed 0 the duration is infinite and delta 0, so the time offsets divided by it below vanish
    // too.
    const float duration = speed == 0 ? std::numeric_limits<float>::infinity() : blended / std::fabs(speed);
    const float delta = speed * input.m_DeltaTime / blended;
    (isCurrent ? memory.m_CurrentStateSpeedModifier : memory.m_NextStateSpeedModifier) = modifier;
    (isCurrent ? memory.m_CurrentStateDuration : memory.m_NextStateDuration) = duration;
    // On entry this holds the time the last update reached; the new time replaces it at the end.
    float& stored = isCurrent ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;

    GotoStateRequest* request = input.m_GotoStateRequest;
    float time = 0;
    float previous = 0;
    // A request with state ID 0 moves the time within the state instead of starting a transition.
    // Its offset is in seconds: normalized time 0.25 with an offset of 0.5 s in a 2 s state gives
    // 0.5. Flag and offset are cleared so that the jump applies once.
    if (memory.m_ActiveGotoState && request != nullptr && request->m_StateID == 0)
    {
        time = request->m_NormalizedTime + request->m_TimeOffset / duration;
        previous = time - delta;
        memory.m_ActiveGotoState = false;
        request->m_TimeOffset = 0;
    }
    else if (!isCurrent && gotoStarted && request != nullptr)
    {
        // StartRequestedState has already stored the starting time, so the offset is added but no
        // step. The previous time is set one step back to give the clips an interval.
        time = memory.m_NextStatePreviousTime + request->m_TimeOffset / duration;
        previous = time - delta;
        request->m_TimeOffset = 0;
    }
    else
    {
        previous = stored;
        time = previous + delta;
    }

    const uint32_t fresh = input.m_FirstEval == 1 ? kStateEnteredMask : kStateUpdatedMask;
    const uint32_t sets = MotionSetCount(machine, output, workspace);
    for (uint32_t i = 0; i < sets; ++i)
    {
        AnimationPlayable* blend = GetStateBlendPlayable(output, i, isCurrent);
        if (blend == nullptr)
            continue;
        for (int32_t k = 0; k < blend->GetInputCount(); ++k)
        {
            AnimationClipPlayable* clip = ClipAt(blend, k);
            if (clip == nullptr)
                continue;
            // The update begins by marking every clip as having no message, so a mask set since
            // then survives here. Inputs without weight stay silent.
            if ((clip->m_MessageMask & kNoStateMessage) != 0 && InputWeight(blend, k) > 0)
                clip->m_MessageMask = fresh;
            const float length = ClipLength(*clip);
            // The previous time goes in before the new one, and the clip must end on the new one.
            // Both are scaled by the clip's own length, which keeps clips of different lengths in
            // phase: time 0.5 is 1 s in a 2 s clip and 2 s in a 4 s clip.
            clip->SetTime(previous * length);
            clip->SetTime(time * length);
            // A pointer into the machine's memory, not a copy.
            clip->m_StateMemory = &memory;
            clip->m_WriteDefaults = state.m_WriteDefaultValues;
            clip->m_StateInfo.m_NormalizedTime = time;
            clip->m_StateInfo.m_Length = duration;
            clip->m_StateInfo.m_Speed = state.m_Speed;
            clip->m_StateInfo.m_SpeedMultiplier = modifier;
        }
        // A state that keeps the scene's values and has nothing to play
        // holds the last pose instead.
        if (blend->GetInputCount() == 0 && !state.m_WriteDefaultValues &&
            input.m_PlayableAllocator != nullptr)
            if (AnimationPosePlayable* pose =
                    NewAnimationPlayable<AnimationPosePlayable>(*input.m_PlayableAllocator))
            {
                // The pose becomes an input of the blend, so the count test above keeps later
                // updates from adding another.
                pose->m_CaptureRequested = true;
                ConnectAnimationPlayables(pose, blend, 0, -1);
            }
    }
    // A mask already set in this update wins; a state just entered by request keeps its enter
    // message instead of turning to an update.
    uint32_t& mask = isCurrent ? output.m_CurrentStateMessageMask : output.m_NextStateMessageMask;
    if ((mask & kNoStateMessage) != 0)
        mask = fresh;
    stored = time;
}

void SetStateMessageMask(uint32_t mask, const StateMachineMemory&, StateMachineOutput& output, bool isCurrent)
{
    const int32_t needed = isCurrent ? 1 : 2;
    for (uint32_t i = 0; i < output.m_MotionSetCount; ++i)
    {
        AnimationMixerPlayable* mixer = output.m_MotionSetMixers[i];
        if (mixer == nullptr || mixer->GetInputCount() < needed)
            return;
        AnimationPlayable* blend = mixer->GetAnimationInput(needed - 1);
        if (blend == nullptr)
            continue;
        // Inputs that do not contribute are silenced, so a blend of three clips with weights 0.6,
        // 0.4 and 0 sends messages from the first two. The weights must therefore be up to date
        // before this is called.
        for (int32_t k = 0; k < blend->GetInputCount(); ++k)
            if (AnimationClipPlayable* clip = ClipAt(blend, k))
                clip->m_MessageMask = InputWeight(blend, k) > 0 ? mask : kNoStateMessage;
    }
}

// Counts the blend's inputs with a weight other than zero; callers use it as a yes or no. In an
// interrupted transition the current side counts as active unseen, because its input may hold a
// captured pose, which is not a blend whose inputs could be counted.
uint32_t HasActiveMotion(const StateMachineOutput& output, const StateMachineMemory& memory,
                         uint32_t motionSet, bool isCurrent)
{
    if (isCurrent && memory.m_InInterruptedTransition)
        return 1;
    const AnimationPlayable* blend = GetStateBlendPlayable(output, motionSet, isCurrent);
    if (blend == nullptr)
        return 0;
    uint32_t active = 0;
    for (int32_t i = 0; i < blend->GetInputCount(); ++i)
        if (Playable::GetInputWeight(blend, i) != 0)
            ++active;
    return active;
}

// Builds a mixer with one clip playable per clip node, in node order. A motion set without a tree
// yields an empty mixer, and no allocator yields null. The result is unconnected, so the caller
// has to hang it somewhere.
AnimationMixerPlayable* CreateStateBlendPlayable(const StateConstant& state, uint32_t motionSet,
                                                 const StateMachineInput& input)
{
    if (input.m_PlayableAllocator == nullptr)
        return nullptr;
    memory::Allocator& allocator = *input.m_PlayableAllocator;
    AnimationMixerPlayable* mixer = NewAnimationPlayable<AnimationMixerPlayable>(allocator);
    const BlendTreeConstant* tree = GetStateBlendTree(state, motionSet);
    if (mixer == nullptr || tree == nullptr)
        return mixer;
    for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
    {
        const uint32_t clipID = tree->m_NodeArray[n].Get()->m_ClipID;
        if (clipID == kNoIndex)
            continue;
        AnimationClip* clip =
            clipID < input.m_ClipCount && input.m_Clips != nullptr ? input.m_Clips[clipID] : nullptr;
        if (clip != nullptr)
            for (uint32_t o = 0; o < input.m_ClipOverrideCount; ++o)
                if (input.m_ClipOverrides[o].m_InstanceID == clip->GetInstanceID() &&
                    input.m_ClipOverrides[o].m_Clip != nullptr)
                {
                    // The first matching override wins, and the replacement is not looked up
                    // again, so overrides do not chain.
                    clip = input.m_ClipOverrides[o].m_Clip;
                    break;
                }
        // Also for a node without its clip: the leaves' input indices count
        // every clip node, so each keeps its slot.
        AnimationClipPlayable* playable = NewAnimationPlayable<AnimationClipPlayable>(allocator);
        // The mixer is then shorter than the tree's clip count; ApplyStateBlendTree skips leaves
        // whose slot lies past its inputs.
        if (playable == nullptr)
            break;
        playable->SetClip(clip);
        // UpdateStateTime sets the clip's time explicitly on each update.
        playable->SetPlayState(kPlayStatePaused);
        ConnectAnimationPlayables(playable, mixer, 0, -1);
    }
    return mixer;
}

void ConnectStateBlendPlayables(const StateConstant& state, const StateMachineInput& input,
                                StateMachineOutput& output, bool isCurrent)
{
    if (input.m_PlayableAllocator == nullptr)
        return;
    const int32_t slot = isCurrent ? 0 : 1;
    for (uint32_t i = 0; i < output.m_MotionSetCount; ++i)
    {
        AnimationMixerPlayable* mixer = output.m_MotionSetMixers[i];
        if (mixer == nullptr)
            continue;
        // Made before the old input is removed, so a failed allocation leaves the mixer as it was.
        AnimationMixerPlayable* blend = CreateStateBlendPlayable(state, i, input);
        if (blend == nullptr)
            continue;
        // The destination of an interrupted transition may still hang here; its tree goes before
        // the new one takes the slot.
        if (!isCurrent)
            DestroyInput(mixer, slot, *input.m_PlayableAllocator);
        Connect(blend, mixer, slot);
    }
}

void SwapFinishedTransition(StateMachineOutput& output, StateMachineMemory& memory,
                            memory::Allocator& allocator)
{
    // Input 0 still holds the state that was left, or the pose that stood in for it. It is
    // destroyed and the destination's tree moves down from input 1, keeping its clips and their
    // times.
    for (uint32_t i = 0; i < output.m_MotionSetCount; ++i)
    {
        AnimationMixerPlayable* mixer = output.m_MotionSetMixers[i];
        if (mixer == nullptr || mixer->GetInputCount() < 2)
            continue;
        DestroyInput(mixer, 0, allocator);
        // Fetched before the disconnect, which empties the slot. Disconnecting first also keeps
        // the tree from hanging at two inputs at once.
        AnimationPlayable* destination = mixer->GetAnimationInput(1);
        DisconnectAnimationPlayableInput(mixer, 1);
        if (destination != nullptr)
            Connect(destination, mixer, 0);
    }
    memory.m_PendingInputSwap = false;
}

// A state switch asked for by script code: the transition to the state starts
// at once (an interruption when one runs); true when it started.
static bool StartRequestedState(const StateMachineConstant& machine, const StateMachineInput& input,
                                StateMachineOutput& output, StateMachineMemory& memory, bool wasRunning)
{
    bool started = false;
    GotoStateRequest* request = input.m_GotoStateRequest;
    // Requests with state ID 0 are left to UpdateStateTime.
    if (memory.m_ActiveGotoState && request != nullptr && request->m_StateID != 0)
    {
        // An ID this machine does not know changes nothing, and the request flag stays set.
        const int32_t found = FindStateIndexByID(machine, request->m_StateID);
        if (found >= 0)
        {
            memory.m_ActiveGotoState = false;
            // No transition constant stands behind a requested switch, so duration, offset and the
            // fixed flag are copied from the request into the memory.
            memory.m_TransitionSourceStateIndex = -1;
            memory.m_TransitionIndex = -1;
            memory.m_NextStateIndex = static_cast<uint32_t>(found);
            memory.m_InTransition = true;
            memory.m_InDynamicTransition = true;
            memory.m_TransitionDuration = request->m_TransitionDuration;
            memory.m_TransitionOffset = request->m_NormalizedTime;
            memory.m_TransitionStartTime = memory.m_CurrentStatePreviousTime;
            memory.m_TransitionTime = request->m_TransitionTime;
            memory.m_FixedTransition = request->m_FixedDuration != 0;
            // UpdateStateTime takes this as the destination's time when it runs later in the same
            // update.
            memory.m_NextStatePreviousTime = request->m_NormalizedTime + request->m_TransitionTime;
            memory.m_InInterruptedTransition = wasRunning;
            output.m_Interrupted = wasRunning ? 1 : 0;
            output.m_NextStateMessageMask = kStateEnteredMask;
            started = true;
        }
    }
    return started;
}

// The interrupted blend freezes where it was.
static void FreezeInterruptedBlend(const StateMachineInput& input, StateMachineOutput& output)
{
    for (uint32_t i = 0; i < output.m_MotionSetCount; ++i)
    {
        AnimationMixerPlayable* mixer = output.m_MotionSetMixers[i];
        if (mixer == nullptr)
            continue;
        // The caller has checked the allocator. The pose takes over input 0 and asks to capture,
        // while the old destination at input 1 is replaced when the new one is connected.
        DestroyInput(mixer, 0, *input.m_PlayableAllocator);
        if (AnimationPosePlayable* pose =
                NewAnimationPlayable<AnimationPosePlayable>(*input.m_PlayableAllocator))
        {
            pose->m_CaptureRequested = true;
            Connect(pose, mixer, 0);
        }
    }
}

// Each motion set's mix between the current and the destination state.
static void SetTransitionWeights(StateMachineOutput& output, const StateMachineMemory& memory,
                                 float* autoWeights, uint32_t autoCount, float weight)
{
    for (uint32_t i = 0; i < output.m_MotionSetCount; ++i)
    {
        // With weight 0.3, a set active on both sides mixes 0.7 to 0.3. A set that plays in one
        // state has nothing to mix with, so its mixer goes fully to that side and the fade moves
        // into the auto weight: 0.3 for the destination alone, 0.7 for the current state alone.
        // Otherwise the auto weight keeps the value EvaluateStateMachine gave it.
        const bool currentActive =
            memory.m_InInterruptedTransition || HasActiveMotion(output, memory, i, true) != 0;
        const bool destinationActive = HasActiveMotion(output, memory, i, false) != 0;
        if (!currentActive && destinationActive)
        {
            if (i < autoCount)
                autoWeights[i] = weight;
            SetMixerWeights(output.m_MotionSetMixers[i], 0, 1);
        }
        else if (currentActive && !destinationActive)
        {
            if (i < autoCount)
                autoWeights[i] = 1 - weight;
            SetMixerWeights(output.m_MotionSetMixers[i], 1, 0);
        }
        else
            SetMixerWeights(output.m_MotionSetMixers[i], 1 - weight, weight);
    }
}

// The destination becomes the current state.
static void FinishTransition(const StateMachineConstant& machine, StateMachineOutput& output,
                             StateMachineMemory& memory)
{
    // The exit fields are saved before the current ones are overwritten below; state queries can
    // then still describe the state that was left.
    memory.m_ExitStateIndex = memory.m_CurrentStateIndex;
    memory.m_ExitStateDuration = memory.m_CurrentStateDuration;
    memory.m_ExitStateSpeedModifier = memory.m_CurrentStateSpeedModifier;
    output.m_CurrentStateMessageMask = kStateExitedMask;
    // Input 0 still carries the state being left, so its weighted clips get the exit message.
    // After the swap the same call would reach the new state's clips.
    SetStateMessageMask(kStateExitedMask, memory, output, true);
    memory.m_InTransition = false;
    memory.m_InInterruptedTransition = false;
    memory.m_InDynamicTransition = false;
    memory.m_TransitionTime = 0;
    memory.m_TransitionOffset = 0;
    memory.m_TransitionIndex = -1;
    memory.m_TransitionSourceStateIndex = -1;
    // An index out of range falls back to state 0, the same choice EvaluateStateMachine makes for
    // the destination.
    memory.m_CurrentStateIndex = memory.m_NextStateIndex < machine.m_StateCount ? memory.m_NextStateIndex : 0;
    memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
    memory.m_CurrentStateDuration = memory.m_NextStateDuration;
    memory.m_CurrentStateSpeedModifier = memory.m_NextStateSpeedModifier;
    // The trees stay where they are, so this update's result can still be evaluated from input 1;
    // the next update moves them.
    memory.m_PendingInputSwap = true;
}

// The order of steps matters: the pending swap comes before any blend lookup, state times before
// the transitions that test them, and both states' blend weights before the mixer weights.
void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory,
                          StateMachineWorkspace& workspace)
{
    output.m_Interrupted = 0;
    const uint32_t sets = MotionSetCount(machine, output, workspace);
    float* autoWeights = memory.m_MotionSetAutoWeightArray.Get();
    const StateConstant* current = StateAt(machine, memory.m_CurrentStateIndex);
    if (machine.m_StateCount == 0 || current == nullptr)
    {
        // Without a usable current state no motion set contributes.
        for (uint32_t i = 0; autoWeights != nullptr && i < memory.m_MotionSetCount; ++i)
            autoWeights[i] = 0;
        return;
    }
    const uint32_t autoCount = std::min(sets, memory.m_MotionSetCount);

    // Clears the message marks at both inputs before the swap below, so a tree that moves from
    // input 1 to 0 starts clean as well. UpdateStateTime fills in what is still unset.
    output.m_CurrentStateMessageMask = kNoStateMessage;
    output.m_NextStateMessageMask = kNoStateMessage;
    for (uint32_t i = 0; i < output.m_MotionSetCount; ++i)
    {
        SetBlendClipMasks(GetStateBlendPlayable(output, i, true), kNoStateMessage);
        SetBlendClipMasks(GetStateBlendPlayable(output, i, false), kNoStateMessage);
    }
    const float delta = input.m_DeltaTime * input.m_Speed;

    // After a finished transition the current state's tree hangs at input 1. Without the swap, the
    // update below would drive the blend of the state that was left.
    if (memory.m_PendingInputSwap && input.m_PlayableAllocator != nullptr)
        SwapFinishedTransition(output, memory, *input.m_PlayableAllocator);
    AnimationMixerPlayable* first = output.m_MotionSetCount != 0 ? output.m_MotionSetMixers[0] : nullptr;
    // The first mixer speaks for all: when its input 0 is empty, as on a first update, the current
    // state's trees are built for each motion set.
    if (first != nullptr && (first->GetInputCount() == 0 || first->GetAnimationInput(0) == nullptr))
        ConnectStateBlendPlayables(*current, input, output, true);
    // The current state has full weight unless a transition further down sets another mix.
    for (uint32_t i = 0; i < output.m_MotionSetCount; ++i)
        if (output.m_MotionSetMixers[i] != nullptr && output.m_MotionSetMixers[i]->GetInputCount() > 0)
            Playable::SetInputWeight(output.m_MotionSetMixers[i], 0, 1.0f);

    // Kept before UpdateStateTime overwrites it, because the transition scan takes both ends of
    // the step, for example 0.9 and 1.05.
    const float previousTime = memory.m_CurrentStatePreviousTime;
    // Once a transition was interrupted, the current state's time stands still until the new
    // destination takes over.
    if (!memory.m_InInterruptedTransition)
        UpdateStateTime(machine, *current, input, output, memory, workspace, true, false);
    output.m_IKOnFeet = current->m_IKOnFeet;
    // Reads the input weights the blend tree has just written, so it has to follow
    // UpdateStateTime.
    for (uint32_t i = 0; i < autoCount; ++i)
        autoWeights[i] = HasActiveMotion(output, memory, i, true) != 0 ? 1.0f : 0.0f;

    // A state switch asked for by script code.
    const bool wasRunning = memory.m_InTransition;
    const bool started = StartRequestedState(machine, input, output, memory, wasRunning);
    // While m_FirstEval is 0 no transition is scanned; a running requested switch is the exception
    // and still advances below.
    if (input.m_FirstEval == 0 && !(memory.m_InTransition && memory.m_InDynamicTransition))
        return;

    // The transition passes.
    const TransitionConstant* running = GetActiveTransition(machine, memory);
    const uint32_t passes = GetTransitionPassCount(running);
    const uint32_t sourceKind = GetTransitionSourceKind(memory);
    bool fired = false;
    TransitionResult result;
    // The first pass that fires ends the scan. A requested switch, whether started now or still
    // running, shuts the passes out altogether.
    for (uint32_t pass = 0; pass < passes && !fired && !started && !memory.m_InDynamicTransition; ++pass)
    {
        const TransitionList which = GetTransitionPassList(running, pass);
        // The any-state list, with source -1, is the default; the two branches below replace it
        // for the other kinds of pass.
        const OffsetPtr<TransitionConstant>* list = machine.m_AnyStateTransitionConstantArray.Get();
        uint32_t length = machine.m_AnyStateTransitionCount;
        int32_t source = -1;
        TransitionTimes times{input.m_Values, memory.m_CurrentStatePreviousTime, previousTime};
        if (which == kDestinationStateList)
        {
            const StateConstant* destination = StateAt(machine, memory.m_NextStateIndex);
            if (destination == nullptr)
                continue;
            list = destination->m_TransitionConstantArray.Get();
            length = destination->m_TransitionCount;
            source = static_cast<int32_t>(memory.m_NextStateIndex);
            times.m_CurrentTime = memory.m_NextStatePreviousTime;
            // The destination's previous time is not stored, so it is worked back from its present
            // one: time 0.35 with a step of 0.1 s and a duration of 2 s gives 0.30.
            times.m_PreviousTime = times.m_CurrentTime - delta / memory.m_NextStateDuration;
        }
        else if (which == kCurrentStateList)
        {
            list = current->m_TransitionConstantArray.Get();
            length = current->m_TransitionCount;
            source = static_cast<int32_t>(memory.m_CurrentStateIndex);
        }
        const uint32_t count = GetPassEntryCount(running, wasRunning, sourceKind, memory, pass, length);
        // Taken before the scan, which can itself start a transition. A transition that fires
        // while another was running is an interruption; one that fires from rest is not.
        const bool runningBefore = memory.m_InTransition;
        bool stopped = false;
        fired = ScanTransitions(list, count, times, result, machine, input, output, memory, workspace, source,
                                stopped);
        // Ends the whole update; the transition's time and mixer weights are left as they are.
        if (stopped)
            return;
        output.m_Interrupted = runningBefore && fired ? 1 : 0;
        if (output.m_Interrupted && input.m_PlayableAllocator != nullptr)
            FreezeInterruptedBlend(input, output);
    }
    if (!memory.m_InTransition)
        return;

    const bool startedNow = started || fired;
    const StateConstant* destination = StateAt(machine, memory.m_NextStateIndex);
    // State 0 exists here, since a machine without states returned at the top.
    if (destination == nullptr)
        destination = StateAt(machine, 0);
    // A transition that starts now needs new trees even if input 1 is occupied. A running one gets
    // them again if they are missing.
    if (startedNow || first == nullptr || first->GetInputCount() < 2 ||
        first->GetAnimationInput(1) == nullptr)
        ConnectStateBlendPlayables(*destination, input, output, false);
    const TransitionConstant* active = GetActiveTransition(machine, memory);
    const bool fixed = memory.m_FixedTransition || (active != nullptr && active->m_HasFixedDuration);
    // A transition without duration completes in the update that starts it.
    float increment = 1;
    if (memory.m_TransitionDuration != 0)
    {
        const float currentDuration = memory.m_CurrentStateDuration;
        // m_TransitionTime counts the share of the transition done. For a step of 0.1 s, a current
        // state of 2 s and a transition duration of 0.25, a fixed duration advances 0.1 / 0.25 =
        // 0.4, a relative one 0.05 / 0.25 = 0.2. A transition that has just fired takes no step,
        // just the part by which its exit time was passed.
        const float advance =
            fired ? 0.0f : delta / (fixed ? 1.0f : (currentDuration == 0 ? 1.0f : currentDuration));
        const float overshoot = fired ? result.m_ExitTimeOvershoot : 0.0f;
        // The overshoot is in normalized time, so a fixed duration needs it in seconds: 0.05 of a
        // 2 s state is 0.1 s. An infinite duration is replaced by 1, because zero times infinity
        // is not a number.
        const float scale = fixed ? (std::isinf(currentDuration) ? 1.0f : currentDuration) : 1.0f;
        increment = (advance + overshoot * scale) / memory.m_TransitionDuration;
    }
    memory.m_TransitionTime += increment;
    const float weight = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);

    UpdateStateTime(machine, *destination, input, output, memory, workspace, false,
                    startedNow && memory.m_InDynamicTransition);
    output.m_IKOnFeet = output.m_IKOnFeet || destination->m_IKOnFeet;
    // Replaces the update masks UpdateStateTime has just given the clips, and relies on the input
    // weights set there.
    if (startedNow)
        SetStateMessageMask(kStateEnteredMask, memory, output, false);

    // Needs the blend weights of both states, which is why it follows the destination's update.
    SetTransitionWeights(output, memory, autoWeights, autoCount, weight);

    // Tested after the weights are set, so the final mix already stands fully on the destination
    // wherever it has motion.
    if (memory.m_TransitionTime >= 1)
        FinishTransition(machine, output, memory);
}
} // namespace kinetra
