/*
 * Plays a single clip as a node of an animation graph. AllocateMemory finds the clip's bindings in
 * the playable constant and creates the sampling state, PrepareFrame or SetTime moves the clock
 * while keeping the previous time, and Evaluate samples the curves into the output's values, mask,
 * human pose and root motion. CollectAnimationEvents wraps the same two times to report the
 * interval just played. Evaluate depends on what AllocateMemory stored: without it, the node falls
 * back to the base values or writes nothing.
 */
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Director/DirectorGraph.h"
#include "Runtime/Animation/Kinetra/Clip/ClipEvaluation.h"
#include "Runtime/Animation/Kinetra/Clip/ClipOutput.h"
#include "Runtime/Animation/Kinetra/Human/HumanPoseOps.h"

using namespace kinetra;

namespace
{
// The event sweep's previous time just outside the clip, so that an event
// exactly at its start (or at 1) fires on entry.
constexpr float kBeforeStart = -0.000001f;
constexpr float kPastOne = 1.000001f;

// Owns the three arrays that Evaluate may need, so they are destroyed on every way out of the
// scope. The allocator is held by reference and must outlive this object, which is why Evaluate
// declares it first.
struct TemporaryValues
{
    memory::Allocator& allocator;
    ValueArray* start = nullptr;
    ValueArray* stop = nullptr;
    ValueArray* reference = nullptr;
    ~TemporaryValues()
    {
        DestroyValueArray(reference, allocator);
        DestroyValueArray(stop, allocator);
        DestroyValueArray(start, allocator);
    }
};
// Expresses the avatar's root-motion bone relative to the extracted motion:
// the chain from the values, its root moved to the motion transform, the
// bone kept where it was and made local to its re-placed parent, the root
// back to identity, the chain written back.
void RebaseRootMotionBone(const AnimationPlayableConstant& constant, const xform& motion, ValueArray& values,
                          memory::Allocator& temp)
{
    const AvatarConstant& avatar = *constant.m_Avatar;
    const Skeleton* chain = avatar.m_RootMotionSkeleton.Get();
    const int32_t* chainIndices = avatar.m_RootMotionSkeletonIndexArray.Get();
    // The avatar's default pose is preferred, and its skeleton pose stands in when there is none.
    const SkeletonPose* defaults =
        !avatar.m_DefaultPose.IsNull() ? avatar.m_DefaultPose.Get() : avatar.m_AvatarSkeletonPose.Get();
    // If anything the chain needs is absent, the values stay as they were sampled.
    if (chain == nullptr || chain->m_Count == 0 || chainIndices == nullptr || defaults == nullptr ||
        constant.m_SkeletonValueMap == nullptr)
        return;
    // The bone index in the avatar counts skeleton nodes, while the poses here are indexed by
    // place in the chain. With chain indices {0, 3, 7} and bone 7 the loop gives 2; without a
    // match the last node of the chain is used.
    int32_t bone = static_cast<int32_t>(chain->m_Count) - 1;
    for (uint32_t i = 0; i < avatar.m_RootMotionSkeletonIndexCount; ++i)
        if (chainIndices[i] == avatar.m_RootMotionBoneIndex)
            bone = static_cast<int32_t>(i);
    SkeletonPose* local = CreateSkeletonPose(*chain, temp);
    SkeletonPose* global = CreateSkeletonPose(*chain, temp);
    if (local != nullptr && global != nullptr)
    {
        ValuesToSkeletonChain(*chain, *defaults, values, constant.m_SkeletonValueMap, chainIndices, *local,
                              bone, -1);
        ComputeGlobalChain(*chain, *local, *global, bone, -1);
        // Replaces only the root's global transform. The bone's own global transform still holds
        // its old place, which is what keeps it there.
        global->m_X[0] = motion;
        const int32_t parent = chain->m_Node[bone].m_ParentId;
        // Nodes between the root and the bone follow the moved root. The range ends at node 1 so
        // that the motion just stored in node 0 survives, and a parent that is the root itself
        // needs no update.
        if (bone > 0 && parent > 0)
            ComputeGlobalChain(*chain, *local, *global, parent, 1);
        // Yields the bone relative to its moved parent. Without rotation, a bone at x = 5 directly
        // under a root moved to x = 3 gets the local x = 2.
        ComputeLocalChain(*chain, *global, *local, bone, bone);
        // The motion travels in the root-motion record, so leaving it in the root's values as well
        // would count it twice.
        local->m_X[0] = xform{};
        SkeletonChainToValues(*chain, *local, constant.m_SkeletonValueMap, chainIndices, values, bone, -1);
    }
    DestroySkeletonPose(global, temp);
    DestroySkeletonPose(local, temp);
}
} // namespace

AnimationClipPlayable::~AnimationClipPlayable()
{
    FreeSamplingState();
}

void AnimationClipPlayable::FreeSamplingState()
{
    FreeClipSamplingState(m_Memory.m_State, m_Allocator);
    // Clears the muscle and binding pointers together with the freed state, so a later Evaluate
    // takes the branch for nothing to sample and a second call finds no state to free.
    m_Memory = Memory();
}

void AnimationClipPlayable::PrepareFrame(const FrameData& frameData)
{
    // The update ID makes the step happen once per update, even if the node is reached more than
    // once.
    if (GetPlayState() == kPlayStatePaused || frameData.updateId == m_LastFrameCounter)
        return;
    m_PreviousTime = m_Time;
    // With m_Time at 1, a speed of 2 and a frame of 0.25 s, the previous time becomes 1 and the
    // new time 1.5. The two frame times are subtracted before the cast to float, so the cast
    // rounds only the small difference.
    m_Time = m_Time + m_Speed * static_cast<float>(frameData.time - frameData.lastTime);
    m_LastFrameCounter = frameData.updateId;
}

void AnimationClipPlayable::SetTime(double time)
{
    // The old time is kept, so a jump also leaves an interval between the two times. Setting the
    // same time twice makes them equal and the interval empty.
    m_PreviousTime = m_Time;
    m_Time = static_cast<float>(time);
}

void AnimationClipPlayable::ReleaseScriptHandle()
{
    if (m_MemoryAllocated)
        FreeSamplingState();
    AnimationPlayable::ReleaseScriptHandle();
}

void AnimationClipPlayable::DeallocateMemory()
{
    if (m_MemoryAllocated)
        FreeSamplingState();
    // Clearing the flag lets the next AllocateMemory search again, for instance with another
    // constant.
    m_MemoryAllocated = false;
}

void AnimationClipPlayable::AllocateMemory(const AnimationPlayableConstant& constant)
{
    if (m_MemoryAllocated)
        return;
    for (uint32_t i = 0; i < constant.m_ClipCount && m_Clip != nullptr; ++i)
    {
        // The entry's address is stored below, so the constant must outlive this memory or
        // DeallocateMemory must come first.
        const AnimationSetClip& entry = constant.m_ClipBindings[i];
        if (entry.m_Clip != m_Clip)
            continue;
        const ClipMuscleConstant* muscle = m_Clip->GetMuscleClipConstant();
        // An entry that matches but has no clip data or no value map is passed over, and a later
        // entry for the same clip may still be taken.
        if (muscle == nullptr || muscle->m_Clip.IsNull() || entry.m_ValueMap == nullptr)
            continue;
        // A negative curve count is raised to 0 before the conversion, as -1 would otherwise
        // become 4294967295.
        const uint32_t count = constant.m_UseEntryCurveCount
                                   ? static_cast<uint32_t>(std::max(entry.m_CurveCount, 0))
                                   : CountClipCurves(*muscle);
        m_Memory.m_State = NewClipSamplingState(*muscle->m_Clip, count, m_Allocator);
        if (m_Memory.m_State != nullptr)
        {
            // Set only together with the state, so a non-null m_Muscle tells Evaluate that the
            // binding is there too.
            m_Memory.m_Muscle = muscle;
            m_Memory.m_Binding = &entry;
        }
        break;
    }
    // Set even when no entry was usable, so the search is not repeated on each call.
    m_MemoryAllocated = true;
}

// An additive clip's pose is relative to its reference pose, with no goals
// and no root motion.
static void MakePoseRelativeToReference(const ClipMuscleConstant* muscle, RootMotionRecord* record,
                                        HumanPose& pose)
{
    HumanPose reference;
    ResetHumanPose(reference);
    // The reference comes from the clip's stored reference values if it has any, and from its
    // curve deltas otherwise.
    if (muscle->m_ValueArrayReferencePoseCount != 0)
        ReferencePoseFromValues(*muscle, reference);
    else
        ReferencePoseFromDeltas(*muscle, reference);
    if (muscle->m_Mirror)
        MirrorHumanPose(reference);
    // Puts the extracted motion back into the root before the subtraction. This has to happen
    // before the record is reset at the end, or the motion would be lost.
    pose.m_RootX = ComposeXform(record->m_MotionX, pose.m_RootX);
    SubtractHumanPose(pose, pose, reference);
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = xform{};
    ResetRootMotionRecord(*record);
}

// Must run after the curves are sampled, since it reads the gravity weight from the output values,
// and before additive values are made relative, so that it sees the weight as sampled.
static void FinishRootMotionRecord(const AnimationPlayableConstant& constant,
                                   const AnimationPlayableInput& input, PlayableEvalOutput& output,
                                   const ClipValueIndexMap& map, const ClipMuscleConstant* muscle,
                                   bool rootMotionBone, RootMotionRecord* record)
{
    // 11. The gravity weight: the clip's curve, else what its settings imply.
    const int32_t gravity = constant.m_GravityWeightIndex;
    // The map entry must be 0 or more, meaning that the clip has this curve. Without that test the
    // value read could be a default and not the clip's own.
    if (gravity >= 0 && static_cast<uint32_t>(gravity) < map.m_FloatCount && map.m_FloatIndex[gravity] >= 0 &&
        static_cast<uint32_t>(gravity) < output.m_Values->m_FloatCount)
        record->m_GravityWeight = output.m_Values->m_FloatValues[gravity];
    else if (constant.m_Humanoid || rootMotionBone)
        record->m_GravityWeight = muscle->m_LoopBlendPositionY ? 1.0f : 0.0f;
    else
        record->m_GravityWeight = 1.0f;

    // 12. Mixers average displacements, not velocities.
    if (input.m_EvalInput == nullptr || !input.m_EvalInput->m_LinearVelocityBlending)
    {
        // A velocity of 2 units a second over 0.02 s is stored as a displacement of 0.04.
        record->m_Velocity = record->m_Velocity * record->m_DeltaTime;
        record->m_AngularVelocity = record->m_AngularVelocity * record->m_DeltaTime;
    }
}

void AnimationClipPlayable::Evaluate(const AnimationPlayableConstant& constant,
                                     const AnimationPlayableInput& input, PlayableEvalOutput& output)
{
    const bool motion = constant.m_RootMotion || constant.m_Humanoid;
    // Null when the constant asks for no motion or the output has no record; the motion steps
    // below test this pointer.
    RootMotionRecord* record = motion ? output.m_RootMotion : nullptr;
    const ClipMuscleConstant* muscle = m_Memory.m_Muscle;

    // 1. Nothing to sample: keep the base values, or write nothing. Without
    // base values the clip writes nothing either.
    if (muscle == nullptr || m_Memory.m_State == nullptr || m_Clip == nullptr)
    {
        // An all-false mask marks nothing as written. Otherwise the base values are copied under
        // an all-true mask, so they count as this node's result.
        if (m_WriteDefaults || input.m_BaseValues == nullptr)
            FillValueArrayMask(*output.m_ValuesMask, false);
        else
        {
            FillValueArrayMask(*output.m_ValuesMask, true);
            CopyValueArrayMasked(*input.m_BaseValues, *output.m_Values, *output.m_ValuesMask);
        }
        ResetAnimationOutputMotion(constant, output);
        return;
    }

    // 2-4. Normalised times and the clip time to sample.
    const float length = m_Clip->GetLength();
    ClipEvaluationInput clipInput;
    // A clip 2 s long at time 3 gives 1.5; a clip of zero length stays at 0, which avoids the
    // division.
    clipInput.m_NormalizedTime = length != 0 ? m_Time / length : 0.0f;
    clipInput.m_PreviousNormalizedTime = length != 0 ? m_PreviousTime / length : 0.0f;
    // Clamped to 0 to 5, so a request for 9 becomes 5.
    clipInput.m_TargetIndex =
        input.m_EvalInput != nullptr ? std::clamp(input.m_EvalInput->m_TargetIndex, 0, 5) : 0;
    clipInput.m_TargetNormalizedTime = input.m_EvalInput != nullptr ? input.m_EvalInput->m_TargetTime : 1.0f;
    clipInput.m_Direction = m_TimeScale;
    clipInput.m_Mirror = m_Mirror;
    clipInput.m_CycleOffset = m_CycleOffset;
    float position = 0, cycles = 0;
    const float clipTime = WrapClipTime(muscle->m_LoopTime, clipInput.m_NormalizedTime < 0,
                                        clipInput.m_NormalizedTime, muscle->m_StartTime, muscle->m_StopTime,
                                        muscle->m_CycleOffset + m_CycleOffset, m_TimeScale, position, cycles);

    // 5. Reads at the previous time come first.
    ClipSamplingState& state = *m_Memory.m_State;
    // A humanoid constant without a human pose in the output is handled as not humanoid from here
    // on.
    const bool humanoid = constant.m_Humanoid && output.m_HumanPose != nullptr;
    if (record != nullptr)
    {
        // The humanoid branch only captures the previous transforms here and computes its motion
        // in step 9, after sampling. The generic branch does its root motion at once.
        if (humanoid)
            CapturePreviousTransforms(*muscle, clipInput, *record, state);
        else if (constant.m_RootMotion)
            GenericRootMotion(*muscle, clipInput, *record, state);
    }

    // 6-7. Sample every curve and copy the samples into the values.
    memory::KinetraAllocator temp(kMemTempAlloc);
    const Clip& clip = *muscle->m_Clip;
    ClipSampleBuffer* samples = NewClipSampleBuffer(clip, temp);
    if (samples == nullptr)
    {
        // Without a buffer nothing counts as written, and the motion gathered above is reset.
        FillValueArrayMask(*output.m_ValuesMask, false);
        ResetAnimationOutputMotion(constant, output);
        return;
    }
    EvaluateClipCurves(clip, clipTime, state, *samples);
    const bool keepBase = !m_WriteDefaults && input.m_BaseValues != nullptr;
    // With default writing turned off, curves the clip lacks take the base values and not the
    // constant's defaults.
    const ValueArray& defaults = keepBase ? *input.m_BaseValues : *constant.m_DefaultValues;
    const ClipValueIndexMap& map = *m_Memory.m_Binding->m_ValueMap;
    ValuesFromClipOutput(defaults, *muscle, *samples, map, constant.m_IntegerCurveStride, *output.m_Values,
                         *output.m_ValuesMask, keepBase ? 1 : 0);

    // 8. The clip's start, stop and reference values when they are needed.
    const bool loopBlend = muscle->m_LoopTime && muscle->m_LoopBlend;
    TemporaryValues deltas{temp};
    if (input.m_Additive || loopBlend)
    {
        const ValueCounts counts = AnimationValueCounts(constant);
        deltas.start = CreateValueArray(counts, temp);
        deltas.stop = CreateValueArray(counts, temp);
        deltas.reference = CreateValueArray(counts, temp);
        if (deltas.start != nullptr && deltas.stop != nullptr && deltas.reference != nullptr)
            ValuesFromClipDeltas(*muscle, map, *output.m_ValuesMask, *deltas.start, *deltas.stop,
                                 *deltas.reference);
    }
    // All three arrays or none: if one allocation fails, the steps that use them are skipped, and
    // the arrays that were created are still destroyed.
    const bool haveDeltas = deltas.start != nullptr && deltas.stop != nullptr && deltas.reference != nullptr;

    // 9. The human pose and its root motion; an additive clip is relative to its reference pose.
    if (humanoid && record != nullptr)
    {
        HumanPose& pose = *output.m_HumanPose;
        HumanRootMotion(*muscle, clipInput, samples->m_Values, samples->m_Count, *record, pose, state);
        if (input.m_Additive)
            MakePoseRelativeToReference(muscle, record, pose);
        // Copied after the additive step, so both poses hold the relative form.
        if (output.m_SecondHumanPose != nullptr)
            CopyHumanPose(*output.m_SecondHumanPose, pose);
    }

    // 10. The root-motion bone relative to the extracted motion; a generic additive clip moves nothing.
    const bool rootMotionBone =
        constant.m_Avatar != nullptr && constant.m_Avatar->m_RootMotionBoneIndex != -1;
    if (!humanoid && record != nullptr && constant.m_RootMotion && rootMotionBone)
    {
        if (input.m_Additive)
            ResetRootMotionRecord(*record);
        else
        {
            RebaseRootMotionBone(constant, record->m_MotionX, *output.m_Values, temp);
            if (loopBlend && haveDeltas)
            {
                // The start and stop values are rebased with their own motion transforms, so their
                // difference in step 13 describes the bone in the same terms as the sampled
                // values.
                RebaseRootMotionBone(constant, record->m_MotionStartX, *deltas.start, temp);
                RebaseRootMotionBone(constant, record->m_MotionStopX, *deltas.stop, temp);
            }
        }
    }

    if (record != nullptr)
        FinishRootMotionRecord(constant, input, output, map, muscle, rootMotionBone, record);

    // 13. Additive values relative to the reference; loop blending across whole cycles.
    if (haveDeltas)
    {
        if (input.m_Additive)
            SubtractValueArray(*deltas.reference, *output.m_Values, *output.m_ValuesMask);
        if (loopBlend)
            AddValueArrayDifference(*deltas.stop, *deltas.start, *output.m_Values, *output.m_ValuesMask,
                                    cycles);
    }
    // Freed by hand, unlike the delta arrays, so any new return after its creation has to free it
    // as well.
    FreeClipSampleBuffer(samples, temp);
}

void AnimationClipPlayable::CollectAnimationClips(dynamic_array<AnimationClip*>& clips)
{
    if (m_Clip != nullptr)
        clips.push_back(m_Clip);
    AnimationPlayable::CollectAnimationClips(clips);
}

void AnimationClipPlayable::CollectAnimationEvents(dynamic_array<ClipEventRecord>& events, float weight)
{
    constexpr uint32_t kEnterMessage = 1;
    constexpr uint32_t kExitMessage = 2;
    // A clip with no weight still reports while an enter or exit message is pending, so a mask of
    // 2 passes even at weight 0.
    if (m_Clip != nullptr && !m_Clip->m_Events.empty() &&
        (weight > 0 || (m_MessageMask & (kEnterMessage | kExitMessage)) != 0))
    {
        ClipEventRecord record;
        record.m_Clip = m_Clip;
        std::memcpy(&record.m_StateInfo, &m_StateInfo, sizeof(record.m_StateInfo));
        record.m_ClipInstanceID = m_Clip->GetInstanceID();
        record.m_Weight = weight;
        record.m_Speed = m_TimeScale * m_StateInfo.m_SpeedMultiplier;

        const ClipMuscleConstant* muscle = m_Clip->GetMuscleClipConstant();
        float length = m_Clip->GetLength();
        // Avoids dividing by zero below; the times then count as already normalised.
        if (length == 0)
            length = 1;
        const bool loop = muscle != nullptr && muscle->m_LoopTime;
        const float start = muscle != nullptr ? muscle->m_StartTime : 0.0f;
        const float stop = muscle != nullptr ? muscle->m_StopTime : length;
        const float offset = (muscle != nullptr ? muscle->m_CycleOffset : 0.0f) + m_CycleOffset;
        // Taken from the current time and used for both wraps, so the two ends of the interval are
        // treated alike.
        const bool negative = m_Time / length < 0;
        float position = 0, cycles = 0;
        float previous = WrapClipTime(loop, negative, m_PreviousTime / length, start, stop, offset,
                                      m_TimeScale, position, cycles);
        float current =
            WrapClipTime(loop, negative, m_Time / length, start, stop, offset, m_TimeScale, position, cycles);

        bool entered = false;
        if ((m_MessageMask & kEnterMessage) != 0)
        {
            // The comparison is exact and looks at either time, so a start that lands on 0 pulls
            // the previous time just below it, and an event at 0 falls inside the interval.
            if (current == 0 || previous == 0)
            {
                previous = kBeforeStart;
                entered = true;
            }
            else if (current == 1 || previous == 1)
            {
                previous = kPastOne;
                entered = true;
            }
        }
        // Leaving a looping state ends the interval at the wrapped end of the transition. With
        // times 0.9 and 0.95 and an end at 0.92, the interval becomes 0.9 to 0.92; with an end at
        // 0.8, both times become 0.8 and it is empty.
        if (!entered && (m_MessageMask & kExitMessage) != 0 && loop && m_StateMemory != nullptr)
        {
            const float t = WrapClipTime(
                true, false, m_StateMemory->m_TransitionStartTime + m_StateMemory->m_TransitionDuration,
                start, stop, offset, m_TimeScale, position, cycles);
            if (t <= stop)
            {
                current = t;
                previous = std::min(previous, t);
            }
        }
        record.m_Time = current;
        record.m_PreviousTime = previous;
        events.push_back(record);
    }
    AnimationPlayable::CollectAnimationEvents(events, weight);
}

Object* AnimationClipPlayable::GetAsset() const
{
    return m_Clip;
}
