/*
 * Gives animation nodes their default behaviour, which is mostly to pass a call on to the
 * connected animation inputs, and provides the functions that allocate, connect, release and
 * finish a whole tree. SetInput raises m_TopologyDirty; PrepareEvaluation and the connection
 * helpers drop it. AllocateMemory raises m_MemoryAllocated and ReleaseScriptHandle drops it, after
 * which a node can allocate again. Around an evaluation, PrepareAnimationOutput must run first and
 * FinishAnimationOutput last, since the latter reads the mask to find what was left unwritten.
 */
#include "Runtime/Animation/Playables/AnimationPlayable.h"

#include "Runtime/Animation/Kinetra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinetra/RootMotion/RootMotionRecord.h"

using namespace kinetra;

AnimationPlayable::AnimationPlayable() : Playable()
{
    // While Playable's constructor runs, virtual calls do not yet reach this class's overrides, so
    // the question is asked here.
    AskCanPrepareInJob();
}

AnimationPlayable::AnimationPlayable(ScriptingObjectPtr twin) : Playable(twin)
{
    AskCanPrepareInJob();
}

void AnimationPlayable::ReleaseScriptHandle()
{
    m_MemoryAllocated = false;
    Playable::ReleaseScriptHandle();
}

bool AnimationPlayable::SetInput(Playable* playable, int32_t index)
{
    const bool connected = Playable::SetInput(playable, index);
    // Raised even when the connection fails.
    m_TopologyDirty = true;
    return connected;
}

AnimationPlayable* AnimationPlayable::GetAnimationInput(int32_t i) const
{
    Playable* input = GetInput(i).playable;
    return IsRealPlayable(input) ? input->AsAnimationPlayable() : nullptr;
}

void AnimationPlayable::AllocateMemory(const AnimationPlayableConstant&)
{
    m_MemoryAllocated = true;
}

void AnimationPlayable::CollectAnimationClips(dynamic_array<AnimationClip*>& clips)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->CollectAnimationClips(clips);
}

void AnimationPlayable::PrepareEvaluation(const AnimationPlayableConstant& constant,
                                          PlayableEvalOutput* output)
{
    // Clears the flags down the tree, so HasTopologyChanged has to be read before this runs. An
    // override must call this version to keep the recursion going.
    m_TopologyDirty = false;
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->PrepareEvaluation(constant, output);
}

void AnimationPlayable::CollectAnimationEvents(dynamic_array<ClipEventRecord>& events, float weight)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->CollectAnimationEvents(events, weight * GetInput(i).weight);
}

void AnimationPlayable::CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& playables)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->CollectControllerPlayables(playables);
}

void AnimationPlayable::CreateStateMachineBehaviours(Animator* animator)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->CreateStateMachineBehaviours(animator);
}

void AnimationPlayable::DestroyStateMachineBehaviours()
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->DestroyStateMachineBehaviours();
}

void AnimationPlayable::DeallocateMemory()
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->DeallocateMemory();
}

void AnimationPlayable::AddObjectLinks(ObjectLinkList& links)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->AddObjectLinks(links);
}

// Only reads the flags, so repeated calls give the same answer until something clears or raises
// one.
bool AnimationPlayable::HasTopologyChanged() const
{
    bool changed = m_TopologyDirty;
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = GetAnimationInput(i))
            changed |= input->HasTopologyChanged();
    return changed;
}

void AnimationPlayable::DestroyTree(memory::Allocator& allocator)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->DestroyTree(allocator);
    DestroySelf(allocator);
}

// Counterpart of NewAnimationPlayable, which builds the node in place on an allocator's block;
// pass that same allocator. It must not be the node's own m_Allocator, which is gone once the
// destructor has run.
void AnimationPlayable::DestroySelf(memory::Allocator& allocator)
{
    this->~AnimationPlayable();
    allocator.Deallocate(this);
}

// The input count is read after the node's own allocation, so inputs connected during
// AllocateMemory are visited too.
void AllocateAnimationPlayableTree(AnimationPlayable* playable, const AnimationPlayableConstant& constant)
{
    if (playable == nullptr)
        return;
    playable->AllocateMemory(constant);
    for (int32_t i = 0; i < playable->GetInputCount(); ++i)
        AllocateAnimationPlayableTree(playable->GetAnimationInput(i), constant);
}

void ReleaseAnimationPlayableTree(AnimationPlayable* playable)
{
    if (playable == nullptr)
        return;
    for (int32_t i = 0; i < playable->GetInputCount(); ++i)
        ReleaseAnimationPlayableTree(playable->GetAnimationInput(i));
    playable->ReleaseScriptHandle();
}

// Both flags are cleared whether or not the connection succeeded, which also drops a change
// flagged before the call.
bool ConnectAnimationPlayables(AnimationPlayable* source, AnimationPlayable* target, int32_t outputPort,
                               int32_t inputPort)
{
    const bool connected = ConnectPlayables(source, target, outputPort, inputPort);
    if (source != nullptr)
        source->ClearTopologyDirty();
    if (target != nullptr)
        target->ClearTopologyDirty();
    return connected;
}

// Clears only this node's flag; the playable that was connected keeps its own.
void DisconnectAnimationPlayableInput(AnimationPlayable* playable, int32_t inputIndex)
{
    if (playable == nullptr)
        return;
    Playable::DisconnectInput(playable, inputIndex);
    playable->ClearTopologyDirty();
}

// All inputs write into the same output and their weights are not applied, so blending is left to
// the mixer kinds. The playable must not be null.
void EvaluateAnimationPlayableInputs(AnimationPlayable* playable, const AnimationPlayableConstant& constant,
                                     const AnimationPlayableInput& input, PlayableEvalOutput& output)
{
    for (int32_t i = 0; i < playable->GetInputCount(); ++i)
        if (AnimationPlayable* node = playable->GetAnimationInput(i))
            node->Evaluate(constant, input, output);
}

// Needs at least one of the two pointers: the constant is dereferenced when there are no defaults.
ValueCounts AnimationValueCounts(const AnimationPlayableConstant& constant)
{
    return constant.m_DefaultValues != nullptr ? CountValues(*constant.m_DefaultValues)
                                               : CountValues(*constant.m_Values);
}

// The poses are reset independently of the record, so an output without a root motion record still
// gets them reset. For a constant that is not humanoid they are left alone.
void ResetAnimationOutputMotion(const AnimationPlayableConstant& constant, PlayableEvalOutput& output)
{
    if ((constant.m_RootMotion || constant.m_Humanoid) && output.m_RootMotion != nullptr)
        ResetRootMotionRecord(*output.m_RootMotion);
    if (constant.m_Humanoid)
    {
        if (output.m_HumanPose != nullptr)
            ResetHumanPoseValues(*output.m_HumanPose);
        if (output.m_SecondHumanPose != nullptr)
            ResetHumanPoseValues(*output.m_SecondHumanPose);
    }
}

void PrepareAnimationOutput(const AnimationPlayableConstant& constant, const AnimationPlayableInput&,
                            PlayableEvalOutput& output)
{
    FillValueArrayMask(*output.m_ValuesMask, false);
    ResetAnimationOutputMotion(constant, output);
}

void FinishAnimationOutput(const AnimationPlayableConstant& constant, const AnimationPlayableInput& input,
                           PlayableEvalOutput& output)
{
    // Turns written into unwritten so the mask can select what takes a default: true, false, true
    // becomes false, true, false, and only the second value is copied. The mask stays inverted for
    // the caller.
    InvertValueArrayMask(*output.m_ValuesMask);
    if (constant.m_DefaultValues != nullptr)
        CopyValueArrayMasked(*constant.m_DefaultValues, *output.m_Values, *output.m_ValuesMask);
    if ((constant.m_RootMotion || constant.m_Humanoid) && output.m_RootMotion != nullptr)
    {
        RootMotionRecord& record = *output.m_RootMotion;
        const float dt = input.m_EvalInput != nullptr ? input.m_EvalInput->m_DeltaTime : 0.0f;
        record.m_DeltaTime = dt;
        if (input.m_EvalInput == nullptr || !input.m_EvalInput->m_LinearVelocityBlending)
        {
            // Turns the motion of one step into a rate: with a delta time of 0.02 the scale is 50,
            // so a velocity of 0.1 becomes 5 per second. A zero delta time, or no evaluation
            // input, gives scale 0 and so zero velocities instead of a division by zero. With
            // linear velocity blending on, the velocities are left as they are.
            const float scale = dt != 0 ? 1.0f / dt : 0.0f;
            record.m_Velocity = record.m_Velocity * scale;
            record.m_AngularVelocity = record.m_AngularVelocity * scale;
        }
    }
}
