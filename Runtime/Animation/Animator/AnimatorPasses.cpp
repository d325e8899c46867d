// The animator's controller bindings and its two director passes: the update
// pass evaluates each selected animator's graph on a job and then, on the
// main thread, fires its clip events and runs its move step; the write pass
// writes the evaluated values to the scene.

#include "Runtime/Animation/Animator/Animator.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>

#include "Runtime/Animation/Bindings/AnimationBinding.h"
#include "Runtime/Animation/Bindings/AnimatorBindings.h"
#include "Runtime/Animation/Bindings/MergedClipBindings.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animation/Kinetra/Avatar/AvatarMemory.h"
#include "Runtime/Animation/Kinetra/Avatar/AvatarSteps.h"
#include "Runtime/Animation/Kinetra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinetra/Human/HumanSolve.h"
#include "Runtime/Animation/Kinetra/Skeleton/Skeleton.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/RootMotionData.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/TimeManager.h"

namespace
{
// Job arguments of up to this many animators stay on the stack.
constexpr size_t kStackAnimators = 124;

// The scratch lists of a pass, two entries per animator (the write pass
// keeps its human list beside the write list): on the stack for a usual
// count, else from TempAlloc.
class AnimatorScratch
{
public:
    explicit AnimatorScratch(size_t count)
        : m_Heap(count > kStackAnimators ? static_cast<JobFunctionAndData*>(ORVEX_MALLOC_ALIGNED(
                                               kMemTempAlloc, sizeof(JobFunctionAndData) * 2 * count, 16))
                                         : nullptr)
    {
    }
    ~AnimatorScratch()
    {
        if (m_Heap != nullptr)
            ORVEX_FREE(kMemTempAlloc, m_Heap);
    }
    AnimatorScratch(const AnimatorScratch&) = delete;
    AnimatorScratch& operator=(const AnimatorScratch&) = delete;
    JobFunctionAndData* Data() { return m_Heap != nullptr ? m_Heap : m_Stack; }

private:
    JobFunctionAndData m_Stack[2 * kStackAnimators];
    JobFunctionAndData* m_Heap;
};

// A job wave over the selected animators: the wave cuts its entries into
// contiguous ranges, one for each thread of the job queue (the calling
// thread too, which runs jobs while it waits), and each job claims ranges
// one at a time until none is left.
//
// A job first claims the ranges its thread ran in the last wave over the
// same entries, while they are free; only then any free one, the range of a
// thread that has not come. An animator's records then stay in the cache of
// the processor that wrote them last frame instead of moving to another
// one, and the wave changes its one shared word once a range.
constexpr int kWaveRanges = 64;
static_assert(kWaveRanges <= 64, "a wave's claimed ranges are the bits of one word");
// Animators per range at the least: below this a claim's cost (one shared
// word changed) dominates.
constexpr int kAnimatorsPerRange = 4;
struct AnimatorWave
{
    const JobFunctionAndData* jobs;
    uint32_t rangeCount;
    // Tells one wave from the next over the same entries.
    uint32_t serial;
    BlockRange ranges[kWaveRanges];
    // The one word every claim changes, on a line of its own: the entries
    // and ranges the threads read do not move with it.
    alignas(64) std::atomic<uint64_t> claimed{0};
};
std::atomic<uint32_t> s_WaveSerial{0};

// The ranges a thread ran in the last wave over the same entries (cut into
// the same number of ranges), and those it runs in the current one.
struct LastWaveRanges
{
    const void* firstEntry = nullptr;
    uint32_t rangeCount = 0;
    uint32_t serial = 0;
    uint64_t previous = 0;
    uint64_t current = 0;
};
thread_local LastWaveRanges t_LastWave;

int ClaimRange(AnimatorWave& wave)
{
    LastWaveRanges& last = t_LastWave;
    const void* firstEntry = wave.jobs[0].userData;
    if (last.serial != wave.serial || last.firstEntry != firstEntry)
    {
        const bool sameEntries = last.firstEntry == firstEntry && last.rangeCount == wave.rangeCount;
        last.previous = sameEntries ? last.current : 0;
        last.current = 0;
        last.firstEntry = firstEntry;
        last.rangeCount = wave.rangeCount;
        last.serial = wave.serial;
    }
    const uint64_t all = wave.rangeCount == 64 ? ~uint64_t(0) : (uint64_t(1) << wave.rangeCount) - 1u;
    uint64_t claimed = wave.claimed.load(std::memory_order_relaxed);
    for (;;)
    {
        const uint64_t free = all & ~claimed;
        if (free == 0)
            return -1;
        const uint64_t preferred = free & last.previous;
        const uint64_t candidates = preferred != 0 ? preferred : free;
        const uint64_t pick = candidates & (uint64_t(0) - candidates); // the lowest
        if (wave.claimed.compare_exchange_weak(claimed, claimed | pick, std::memory_order_relaxed))
        {
            last.current |= pick;
            return std::countr_zero(pick);
        }
    }
}

// Transform curves a write pass writes before it hands them to the workers.
constexpr size_t kTransformWritesPerWave = 4096;

void RunAnimatorRange(void* userData, unsigned)
{
    AnimatorWave& wave = *static_cast<AnimatorWave*>(userData);
    for (int claimed = ClaimRange(wave); claimed >= 0; claimed = ClaimRange(wave))
    {
        const BlockRange& range = wave.ranges[claimed];
        for (int64_t i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
            wave.jobs[i].function(wave.jobs[i].userData);
    }
}

// Runs the wave and waits for it.
void RunAnimatorWave(const JobFunctionAndData* jobs, uint32_t count)
{
    if (count == 0)
        return;
    AnimatorWave wave;
    wave.jobs = jobs;
    wave.serial = s_WaveSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    const int byCount = static_cast<int>((count + kAnimatorsPerRange - 1) / kAnimatorsPerRange);
    const int threads = std::max(GetJobQueueThreadCount(), 0) + 1;
    const int ranges =
        BuildJobRanges(wave.ranges, static_cast<int>(count), std::min({byCount, threads, kWaveRanges}));
    wave.rangeCount = static_cast<uint32_t>(ranges);
    const int jobCount = std::min(CalculateJobCount(static_cast<int>(count), kAnimatorsPerRange), ranges);
    JobWaitHandle fence;
    ScheduleJobForEach(fence, &RunAnimatorRange, &wave, static_cast<uint32_t>(jobCount), nullptr);
    SyncFence(fence);
}

Animator* AnimatorOf(const PrepareEntry& record)
{
    return record.player != nullptr && record.player->GetClassID() == Animator::kClassID
               ? static_cast<Animator*>(record.player)
               : nullptr;
}
} // namespace

void Animator::SetupControllerBindings()
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    AnimationPlayable* bound = m_BoundPlayable != nullptr ? m_BoundPlayable->AsAnimationPlayable() : nullptr;
    if ((controller == nullptr && bound == nullptr) || !m_AvatarSet.m_Ready || GetGameObjectPtr() == nullptr)
        return;
    ReleaseControllerBindings();
    const MergedClipBindings* merged = nullptr;
    if (controller != nullptr)
        merged = controller->GetAnimationSet();
    else
    {
        // A graph of the animator's own: the set of the clips it plays, which
        // the animator links to so that their changes reach it.
        dynamic_array<AnimationClip*> clips(kMemTempAlloc);
        bound->CollectAnimationClips(clips);
        bound->AddObjectLinks(m_AssetLinks);
        for (AnimationClip* clip : clips)
            if (clip != nullptr)
                clip->AddObjectUser(m_AssetLinks);
        m_OwnedAnimationSet =
            CreateMergedClipBindingsForClips(clips.data(), static_cast<uint32_t>(clips.size()), m_Allocator);
        merged = m_OwnedAnimationSet;
    }
    if (merged == nullptr || merged->m_SetBindings == nullptr)
    {
        ReleaseControllerBindings();
        return;
    }
    Transform& transform = GetGameObject().GetTransform();
    const kinetra::AvatarConstant* avatar = GetAvatarConstant();
    const kinetra::ControllerConstant* constant =
        controller != nullptr ? controller->GetControllerConstant() : nullptr;
    if (m_HasTransformHierarchy)
        m_Bindings = BindAnimatorCurves(*merged, transform, avatar, constant,
                                        m_AllowConstantClipSamplingOptimization, m_Allocator);
    else if (m_AvatarSet.m_SkeletonBindings != nullptr)
        m_Bindings = BindAnimatorCurvesWithoutHierarchy(*merged, transform, avatar, constant,
                                                        *m_AvatarSet.m_SkeletonBindings,
                                                        m_AllowConstantClipSamplingOptimization, m_Allocator);
    if (m_Bindings == nullptr || m_Bindings->m_ValueBindings == nullptr ||
        m_Bindings->m_ValueBindings->m_Constant == nullptr)
    {
        ReleaseControllerBindings();
        return;
    }
    // The evaluation carries root motion when the avatar has a root-motion
    // bone or a clip of the set has motion curves.
    const kinetra::AvatarConstant* motionAvatar = m_AvatarSet.m_Constant;
    m_RootMotionCurves = merged->m_SetBindings->m_HasMotionCurves;
    const bool humanoid = motionAvatar != nullptr && kinetra::IsHumanoid(*motionAvatar);
    const bool rootMotion =
        m_RootMotionCurves || (motionAvatar != nullptr && motionAvatar->m_RootMotionBoneIndex != -1);
    // A humanoid's graph produces a human pose (and its root motion).
    m_PlayableOutput = kinetra::CreatePlayableEvalOutput(*m_Bindings->m_ValueBindings->m_Constant, rootMotion,
                                                         humanoid, true, m_Allocator);
    if (m_PlayableOutput == nullptr)
    {
        ErrorStringObject("The animator could not allocate its evaluation output.", GetInstanceID());
        ReleaseControllerBindings();
        return;
    }
    kinetra::CopyValueArray(*m_Bindings->m_ValueBindings->m_DefaultValues, *m_PlayableOutput->m_Values);
    FillEvaluationContext();
}

void Animator::ReleaseControllerBindings()
{
    SyncFence(m_JobFence.fence);
    kinetra::DestroyPlayableEvalOutput(m_PlayableOutput, m_Allocator);
    m_PlayableOutput = nullptr;
    DestroyAnimatorGenericBindings(m_Bindings);
    m_Bindings = nullptr;
    DestroyMergedClipBindings(m_OwnedAnimationSet, m_Allocator);
    m_OwnedAnimationSet = nullptr;
    m_ClipEvents.clear();
    m_Context = AnimationPlayableConstant{};
    m_RootMotionCurves = false;
}

void Animator::FillEvaluationContext()
{
    m_Context = AnimationPlayableConstant{};
    if (m_Bindings == nullptr)
        return;
    const AnimatorValueBindings& values = *m_Bindings->m_ValueBindings;
    m_Context.m_Values = values.m_Constant;
    m_Context.m_DefaultValues = values.m_DefaultValues;
    m_Context.m_Avatar = m_AvatarSet.m_Constant;
    m_Context.m_SkeletonValueMap = values.m_SkeletonValueMap;
    m_Context.m_LayerRootMotion = values.m_LayerRootMotion;
    m_Context.m_LayerCount = values.m_LayerCount;
    if (const AnimationSetBindings* set = values.m_SetBindings)
    {
        m_Context.m_ClipBindings = set->m_Clips;
        m_Context.m_ClipCount = set->m_ClipCount;
        m_Context.m_GravityWeightIndex = set->m_GravityWeightIndex;
        m_Context.m_IntegerCurveStride = set->m_IntTableStride;
    }
    m_Context.m_NoSecondPose = true;
    m_Context.m_Humanoid = m_PlayableOutput != nullptr && m_PlayableOutput->m_HumanPose != nullptr;
    m_Context.m_RootMotion = m_PlayableOutput != nullptr && m_PlayableOutput->m_RootMotion != nullptr;
}

void Animator::HandContextTo(AnimationPlayable* playable)
{
    AllocateAnimationPlayableTree(playable, m_Context);
}

bool Animator::EnsureReady()
{
    // Switched off during value writes: its records wait for their release.
    if (m_ReleaseDeferred)
        return false;
    if (!m_AvatarSet.m_Ready || m_Bindings == nullptr)
        BuildBindings();
    return m_AvatarSet.m_Ready && m_Bindings != nullptr;
}

void Animator::RunWave(const JobFunctionAndData* jobs, uint32_t count)
{
    RunAnimatorWave(jobs, count);
}

void Animator::EvaluateJob(void* animator)
{
    static_cast<Animator*>(animator)->Evaluate();
}

void Animator::Evaluate()
{
    AnimationPlayable* root = m_OwnedControllerPlayable != nullptr ? m_OwnedControllerPlayable
                              : m_BoundPlayable != nullptr         ? m_BoundPlayable->AsAnimationPlayable()
                                                                   : nullptr;
    m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_DeltaRotation = Quaternionf::identity();
    m_BodyPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_BodyRotation = Quaternionf::identity();
    if (root == nullptr || m_PlayableOutput == nullptr)
        return;
    // The controller's states ask for the feet to be stabilised.
    m_AvatarSet.m_EvalInput->m_StabilizeFeet =
        m_OwnedControllerPlayable != nullptr && m_OwnedControllerPlayable->GetIKOnFeet();
    AnimationPlayableInput input;
    input.m_EvalInput = m_AvatarSet.m_EvalInput;
    root->PrepareEvaluation(m_Context, m_PlayableOutput);
    PrepareAnimationOutput(m_Context, input, *m_PlayableOutput);
    root->Evaluate(m_Context, input, *m_PlayableOutput);
    FinishAnimationOutput(m_Context, input, *m_PlayableOutput);
    // The avatar steps take the graph's human pose as the output's second pose.
    if (IsHumanAvatar())
        kinetra::CopyHumanPose(*m_AvatarSet.m_EvalOutput->m_HumanPoses[1], *m_PlayableOutput->m_HumanPose);
    ApplyRootMotion();
    if (AnimationPlayable* bound =
            m_BoundPlayable != nullptr ? m_BoundPlayable->AsAnimationPlayable() : nullptr)
    {
        m_ClipEvents.clear();
        bound->CollectAnimationEvents(m_ClipEvents, 1.0f);
        m_ControllerPlayables.clear();
        bound->CollectControllerPlayables(m_ControllerPlayables);
    }
}

void Animator::ApplyRootMotion()
{
    kinetra::RootMotionRecord* record = m_PlayableOutput->m_RootMotion;
    const kinetra::AvatarConstant* avatar = m_AvatarSet.m_Constant;
    kinetra::AvatarMemory* memory = m_AvatarSet.m_Memory;
    if (record == nullptr || avatar == nullptr || memory == nullptr)
        return;
    // The avatar steps read the graph's record through a view of the output.
    kinetra::AvatarEvalOutput view = AvatarOutputView();
    if (m_AvatarSet.m_Workspace != nullptr)
        kinetra::UpdateAvatarPivot(*avatar, *memory, *m_AvatarSet.m_Workspace, view);
    // The frame's motion in world space: the record's displacement scaled (by
    // the human's scale on a humanoid, whose clips move a unit-sized body)
    // and turned by the avatar's accumulated root.
    const bool human = IsHumanAvatar();
    const float humanScale = human ? avatar->m_Human->m_Scale : 1.0f;
    const kinetra::xform& root = memory->m_AvatarX;
    const kinetra::float4 rootRotation = kinetra::NormalizeQuat(root.q);
    const kinetra::float4 displacement =
        kinetra::RotateVector(rootRotation, kinetra::RecordDisplacement(*record) * root.s * humanScale);
    m_DeltaPosition = Vector3f(displacement.x, displacement.y, displacement.z);
    const kinetra::float4 turn = kinetra::NormalizeQuat(kinetra::RecordRotationDelta(*record));
    m_DeltaRotation = Quaternionf(turn.x, turn.y, turn.z, turn.w);
    kinetra::AccumulateAvatarX(*avatar, *memory, view, m_RootMotionCurves);
    if (!human)
        return;
    // The body: the human pose's root in the moved avatar frame.
    const kinetra::xform& moved = memory->m_AvatarX;
    const kinetra::xform& body = view.m_HumanPoses[1]->m_RootX;
    const kinetra::float4 movedRotation = kinetra::NormalizeQuat(moved.q);
    const kinetra::float4 bodyPosition =
        moved.t + kinetra::RotateVector(movedRotation, body.t * moved.s * humanScale);
    m_BodyPosition = Vector3f(bodyPosition.x, bodyPosition.y, bodyPosition.z);
    const kinetra::float4 bodyRotation = kinetra::NormalizeQuat(kinetra::MultiplyQuat(movedRotation, body.q));
    m_BodyRotation = Quaternionf(bodyRotation.x, bodyRotation.y, bodyRotation.z, bodyRotation.w);
}

void Animator::FireClipEvents()
{
    if (!m_FireEvents || m_BoundPlayable == nullptr)
    {
        m_ClipEvents.clear();
        return;
    }
    for (size_t i = 0; i < m_ClipEvents.size() && m_AvatarSet.m_Ready && m_Bindings != nullptr; ++i)
    {
        const ClipEventRecord& entry = m_ClipEvents[i];
        if (entry.m_Clip == nullptr)
            continue;
        AnimatorClipInfo clipInfo{entry.m_ClipInstanceID, entry.m_Weight};
        entry.m_Clip->FireAnimationEvents(*this, &entry.m_StateInfo, &clipInfo, entry.m_Speed < 0,
                                          entry.m_PreviousTime, entry.m_Time);
    }
    m_ClipEvents.clear();
}

void Animator::WriteSkeletonJob(void* animator)
{
    static_cast<Animator*>(animator)->WriteSkeleton();
}

void Animator::WriteSkeleton()
{
    kinetra::AvatarWorkspace* workspace = m_AvatarSet.m_Workspace;
    if (workspace == nullptr || !workspace->m_SkeletonWritePending)
        return;
    workspace->m_SkeletonWritePending = false;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive() || m_Bindings == nullptr ||
        m_PlayableOutput == nullptr)
        return;
    // Deferred writes touch only the transforms bound to this animator (its
    // own is the move step's); the main thread tells their hierarchy afterwards.
    if (m_HasTransformHierarchy)
    {
        // The human bones from the avatar pose (the root is the move step's),
        // then the generic transform curves.
        const kinetra::SkeletonPose* pose = m_AvatarSet.m_EvalOutput->m_LocalPose;
        if (IsHumanAvatar() && pose != nullptr && m_AvatarSet.m_SkeletonBindings != nullptr)
            WriteSkeletonPoseToTransforms(*m_AvatarSet.m_SkeletonBindings, *pose, 1);
        WriteTransformValues(*m_Bindings, *m_PlayableOutput->m_Values, &gameObject->GetTransform());
        m_AvatarSet.m_Memory->m_SkeletonPoseOutputReady = true;
    }
    else if (BuildSkeletonMatrixPose())
    {
        WriteSkeletonToTransforms();
        m_AvatarSet.m_Memory->m_SkeletonPoseOutputReady = true;
    }
}

bool Animator::BuildSkeletonMatrixPose()
{
    const kinetra::AvatarConstant* avatar = m_AvatarSet.m_Constant;
    const kinetra::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    kinetra::MatrixSkeletonPose* pose =
        m_AvatarSet.m_EvalOutput != nullptr ? m_AvatarSet.m_EvalOutput->m_MatrixPose : nullptr;
    if (skeleton == nullptr || skeleton->m_Count == 0 || pose == nullptr || pose->m_Count < skeleton->m_Count)
        return false;
    const kinetra::SkeletonPose* defaults = avatar->m_DefaultPose.Get();
    const kinetra::SkeletonValueMap* map = m_Context.m_SkeletonValueMap;
    const kinetra::ValueArray& values = *m_PlayableOutput->m_Values;
    // Nodes the human drives are the human pose's to write.
    const bool human = kinetra::IsHumanoid(*avatar);
    const int32_t* reverse = human ? avatar->m_HumanSkeletonReverseIndexArray.Get() : nullptr;
    auto inRange = [](int32_t index, uint32_t count)
    { return index >= 0 && static_cast<uint32_t>(index) < count; };
    for (uint32_t n = 1; n < skeleton->m_Count; ++n)
    {
        if (reverse != nullptr && n < avatar->m_HumanSkeletonReverseIndexCount && reverse[n] != -1)
            continue;
        kinetra::xform local =
            defaults != nullptr && n < defaults->m_Count ? defaults->m_X[n] : kinetra::xform{};
        if (map != nullptr)
        {
            const kinetra::SkeletonValueMap& entry = map[n];
            if (inRange(entry.m_PositionIndex, values.m_PositionCount))
                local.t = values.m_PositionValues[entry.m_PositionIndex];
            if (inRange(entry.m_RotationIndex, values.m_QuaternionCount))
                local.q = values.m_QuaternionValues[entry.m_RotationIndex];
            if (inRange(entry.m_ScaleIndex, values.m_ScaleCount))
                local.s = values.m_ScaleValues[entry.m_ScaleIndex];
        }
        pose->m_X[n] = kinetra::XformToAffine(local);
    }
    if (!human)
        pose->m_X[0] = kinetra::XformToAffine(m_AvatarSet.m_Memory->m_AvatarX);
    kinetra::ComputeGlobalPose(*skeleton, *pose, *pose);
    return true;
}

void Animator::WriteSkeletonToTransforms()
{
    const AvatarTransformBindings* bindings = m_AvatarSet.m_SkeletonBindings;
    const kinetra::MatrixSkeletonPose* pose = m_AvatarSet.m_EvalOutput->m_MatrixPose;
    if (bindings == nullptr)
        return;
    // The exposed transforms are the animator's children: each is placed
    // relative to the root node, which stands for the animator's transform.
    const kinetra::affine& parent = pose->m_X[0];
    for (size_t e = 0; e < bindings->m_ExposedCount; ++e)
    {
        const ExposedTransform& exposed = bindings->m_Exposed[e];
        if (exposed.m_Transform == nullptr || exposed.m_SkeletonNode < 0 ||
            static_cast<uint32_t>(exposed.m_SkeletonNode) >= pose->m_Count)
            continue;
        const kinetra::affine local = kinetra::RelativeAffine(parent, pose->m_X[exposed.m_SkeletonNode]);
        kinetra::float4 axes[3];
        float lengths[3];
        for (int c = 0; c < 3; ++c)
        {
            const kinetra::float4 column = local.c[c];
            lengths[c] = std::sqrt(column.x * column.x + column.y * column.y + column.z * column.z);
            // An axis of no length counts as the unit axis.
            axes[c] = lengths[c] < 1e-6f ? kinetra::float4{c == 0 ? 1.0f : 0.0f, c == 1 ? 1.0f : 0.0f,
                                                           c == 2 ? 1.0f : 0.0f, 0.0f}
                                         : column * (1.0f / lengths[c]);
        }
        const kinetra::float4 q = kinetra::QuaternionFromBasis(axes[0], axes[1], axes[2]);
        Transform& transform = *exposed.m_Transform;
        transform.SetLocalPositionDeferred(Vector3f(local.c[3].x, local.c[3].y, local.c[3].z));
        transform.SetLocalRotationDeferred(Quaternionf(q.x, q.y, q.z, q.w));
        transform.AddPendingChangeFlags(kPositionChanged | kRotationChanged);
        if (e < m_Bindings->m_ScaleFlagCount && m_Bindings->m_ScaleFlags[e] != 0)
        {
            // The deferred scale setter recomputes the scale type.
            transform.SetLocalScaleDeferred(Vector3f(lengths[0], lengths[1], lengths[2]));
            transform.AddPendingChangeFlags(kScaleChanged);
        }
    }
}

void Animator::WriteValues(float passDelta)
{
    if (m_ReleaseDeferred || GetGameObjectPtr() == nullptr || !GetGameObject().IsActive() ||
        m_PlayableOutput == nullptr || m_Bindings == nullptr)
        return;
    const kinetra::ValueArray& values = *m_PlayableOutput->m_Values;
    ApplyFloatValues(m_Bindings->m_FloatCurves, m_Bindings->m_FloatCurveCount, values);
    // A receiver of the change notification may have switched this
    // animator off: what is left of its writes goes with its release.
    if (m_ReleaseDeferred || !m_AvatarSet.m_Ready)
        return;
    ApplyPPtrValues(m_Bindings->m_PPtrCurves, m_Bindings->m_PPtrCurveCount, values);
    if (m_ReleaseDeferred)
        return;
    Transform& transform = GetGameObject().GetTransform();
    // The hierarchy hears of the deferred writes at once.
    if (m_HasTransformHierarchy || GetAvatarConstant() != nullptr)
        transform.FlushPendingChanges();
    if (passDelta != 0)
        m_AvatarSet.m_Memory->m_FirstEval = false;
}

bool Animator::SendStateMachineMessages(uint32_t mask)
{
    // Most controllers carry no behaviours: nothing is called, so the list
    // is not copied (twice a frame for every animator, on the main thread).
    if (std::none_of(m_ControllerPlayables.begin(), m_ControllerPlayables.end(),
                     [](const AnimatorControllerPlayable* playable)
                     { return playable->HasStateMachineBehaviours(); }))
        return false;
    // A callback may change the controller, which empties the list.
    dynamic_array<AnimatorControllerPlayable*> playables(kMemTempAlloc);
    playables.assign(m_ControllerPlayables.begin(), m_ControllerPlayables.end());
    bool called = false;
    for (AnimatorControllerPlayable* playable : playables)
    {
        if (m_ControllerPlayables.empty())
            break;
        if (playable->HasStateMachineBehaviours())
            called = playable->DeliverStateMachineMessages(mask) || called;
    }
    return called;
}

void Animator::MoveStep()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    GameObject& gameObject = GetGameObject();
    m_Moving = true;
    bool handled = false;
    if (gameObject.WillHandleMessage(kOnAnimatorMove))
    {
        gameObject.DispatchMessage(kOnAnimatorMove);
        handled = true;
    }
    const bool wasForbidden = IsImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    handled = SendStateMachineMessages(kinetra::kStateMoveMessage) || handled;
    SetImmediateDestroyForbidden(wasForbidden);
    // A receiver may have released the bindings (a changed controller).
    if (!handled && m_AvatarSet.m_Ready && m_Bindings != nullptr && m_PlayableOutput != nullptr)
    {
        if (m_ApplyRootMotion)
            BuiltinMove();
        if (HasRootTransformBinding(*m_Bindings, m_ApplyRootMotion))
            WriteRootTransformValues(*m_Bindings, *m_PlayableOutput->m_Values, gameObject.GetTransform(),
                                     m_ApplyRootMotion);
    }
    OnTransformChanged(1 | 2);
    m_Moving = false;
}

void Animator::BuiltinMove()
{
    if (!m_Moving || !m_AvatarSet.m_Ready)
        return;
    const kinetra::xform& avatar = m_AvatarSet.m_Memory->m_AvatarX;
    const Quaternionf rotation = Normalize(Quaternionf(avatar.q.x, avatar.q.y, avatar.q.z, avatar.q.w));
    RootMotionData motion;
    motion.deltaPosition = m_DeltaPosition;
    motion.targetRotation = rotation;
    const kinetra::RootMotionRecord* record =
        m_PlayableOutput != nullptr ? m_PlayableOutput->m_RootMotion : nullptr;
    motion.gravityWeight = record != nullptr ? record->m_GravityWeight : 0.0f;
    MessageData data;
    data.kind = kMessageParameterAnimatorMove;
    data.value = reinterpret_cast<intptr_t>(&motion);
    GetGameObject().DispatchMessage(kOnAnimatorMoveBuiltin, data);
    if (motion.didApply)
        return;
    // Curves of the root move it themselves (a generic avatar has no body motion).
    if (m_Bindings != nullptr &&
        (m_Bindings->m_RootPositionIndex != -1 || m_Bindings->m_RootRotationIndex != -1))
        return;
    Transform& transform = GetGameObject().GetTransform();
    const Vector3f position(avatar.t.x, avatar.t.y, avatar.t.z);
    const Quaternionf current = transform.GetRotation();
    // Setting what the transform already holds would only notify its hierarchy.
    if (position == transform.GetPosition() && rotation.x == current.x && rotation.y == current.y &&
        rotation.z == current.z && rotation.w == current.w)
        return;
    transform.SetPositionAndRotation(position, rotation);
}

void Animator::ForcedControllerStep(float dt)
{
    AnimatorControllerPlayable* playable = m_OwnedControllerPlayable;
    if (playable == nullptr)
        return;
    // Marked as the director's frame update marks it.
    if (kinetra::ControllerMemory* memory = playable->GetMemory().m_ControllerMemory)
        if (memory->m_FirstEval == 0 && (dt != 0 || !GetEnabled()))
            memory->m_FirstEval = 1;
    playable->UpdateStateMachines(dt);
    HandContextTo(playable);
}

void Animator::UpdateAnimators(DirectorRecordList& records, bool runUpdate, bool runWrite, bool forced)
{
    const float passDelta = records.empty() ? 0.0f
                                            : static_cast<float>(records[0].graph->GetFrameData().time -
                                                                 records[0].graph->GetFrameData().lastTime);
    const TimeManager* time = GetTimeManagerPtr();
    const float unscaledDelta = time != nullptr ? static_cast<float>(time->GetUnscaledDeltaTime()) : 0.0f;
    AnimatorScratch scratch(records.size());
    JobFunctionAndData* jobs = scratch.Data();
    if (runUpdate)
    {
        uint32_t count = 0;
        for (PrepareEntry& record : records)
        {
            Animator* animator = AnimatorOf(record);
            if (animator == nullptr)
                continue;
            animator->SyncBoundPlayable(record.root);
            if (!(animator->GetEnabled() || forced) || !animator->EnsureReady())
                continue;
            if (animator->m_CullingMode == kCullingCompletely &&
                !animator->m_AvatarSet.m_Memory->m_FirstEval && !animator->IsVisible())
                continue;
            const float delta = animator->m_UpdateMode == kUpdateUnscaledTime && IsApplicationPlaying()
                                    ? unscaledDelta
                                    : passDelta;
            animator->m_AvatarSet.m_EvalInput->m_DeltaTime = delta;
            animator->m_AvatarSet.m_EvalInput->m_LinearVelocityBlending = animator->m_LinearVelocityBlending;
            SyncFence(animator->m_JobFence.fence);
            animator->m_AvatarSet.m_Memory->m_SkeletonPoseOutputReady = false;
            if (forced)
                animator->ForcedControllerStep(delta);
            jobs[count++] = EvaluationJob(*animator);
        }
        RunWave(jobs, count);
        // Scripts called from here (clip events, move receivers) destroy
        // objects only at the end of the frame.
        const bool wasForbidden = IsImmediateDestroyForbidden();
        SetImmediateDestroyForbidden(true);
        for (uint32_t i = 0; i < count; ++i)
        {
            Animator* animator = static_cast<Animator*>(jobs[i].userData);
            animator->FireClipEvents();
            if (animator->m_AvatarSet.m_Ready)
                animator->SendStateMachineMessages(kinetra::kStateEnterMessage | kinetra::kStateExitMessage |
                                                   kinetra::kStateUpdateMessage);
            // Unseen in culling mode 2, the first evaluation is the only one.
            if (animator->m_CullingMode == kCullingCompletely && !animator->IsVisible() && passDelta != 0 &&
                animator->m_AvatarSet.m_Ready)
                animator->m_AvatarSet.m_Memory->m_FirstEval = false;
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            Animator* animator = static_cast<Animator*>(jobs[i].userData);
            animator->MoveStep();
            // The frame is applied: its controllers' first evaluation is over.
            for (AnimatorControllerPlayable* playable : animator->m_ControllerPlayables)
                playable->AdvanceFirstEval();
        }
        SetImmediateDestroyForbidden(wasForbidden);
    }
    if (runWrite)
    {
        // The write list, then the human list (its humanoid members).
        JobFunctionAndData* humanJobs = jobs + records.size();
        uint32_t count = 0;
        uint32_t humans = 0;
        int32_t ikPasses = 0;
        size_t transformWrites = 0;
        for (PrepareEntry& record : records)
        {
            Animator* animator = AnimatorOf(record);
            if (animator == nullptr || !(animator->GetEnabled() || forced) || !animator->EnsureReady() ||
                !animator->IsVisible())
                continue;
            animator->CollectControllerPlayables();
            for (const AnimatorControllerPlayable* playable : animator->m_ControllerPlayables)
                ikPasses = std::max(ikPasses, playable->GetLayerCount());
            kinetra::AvatarWorkspace& workspace = *animator->m_AvatarSet.m_Workspace;
            if (animator->IsHumanAvatar())
            {
                workspace.m_RecomputeHints = true;
                workspace.m_SolveGoals = true;
                humanJobs[humans++] = JobFunctionAndData{&Animator::HumanPoseJob, animator};
            }
            workspace.m_SkeletonWritePending = true;
            jobs[count++] = JobFunctionAndData{&Animator::WriteSkeletonJob, animator};
            if (animator->m_Bindings != nullptr)
                transformWrites += animator->m_Bindings->m_TransformCurveCount;
        }
        auto humanWave = [&](void (*function)(void*))
        {
            for (uint32_t i = 0; i < humans; ++i)
                humanJobs[i].function = function;
            RunAnimatorWave(humanJobs, humans);
        };
        if (humans != 0)
        {
            humanWave(&Animator::HumanPoseJob);
            humanWave(&Animator::HumanGoalJob);
            humanWave(&Animator::WriteSkeletonJob);
            // One IK pass per layer of the largest controller: the receivers
            // set goals on the layers that ask for it, and the goal pass and
            // the skeleton write run again for those animators.
            for (int32_t pass = 0; pass < ikPasses; ++pass)
            {
                for (uint32_t i = 0; i < humans; ++i)
                {
                    Animator* animator = static_cast<Animator*>(humanJobs[i].userData);
                    const bool ik = animator->HasIKPass(pass);
                    if (ik)
                        animator->IKStep(pass);
                    // A receiver may have released the animator's records.
                    kinetra::AvatarWorkspace* workspace = animator->m_AvatarSet.m_Workspace;
                    if (workspace == nullptr)
                        continue;
                    workspace->m_SolveGoals = ik;
                    workspace->m_SkeletonWritePending = ik;
                    workspace->m_RecomputeHints = false;
                }
                humanWave(&Animator::HumanGoalJob);
                humanWave(&Animator::WriteSkeletonJob);
            }
        }
        // Handing a few deferred writes per animator to the workers costs
        // more than it saves; a wave pays from a few thousand writes on.
        // Otherwise each animator's skeleton write runs right before its
        // values are written, while its records are at hand.
        const bool wave = transformWrites >= kTransformWritesPerWave;
        if (wave)
            RunAnimatorWave(jobs, count);
        const bool wasForbidden = IsImmediateDestroyForbidden();
        SetImmediateDestroyForbidden(true);
        BeginValueWrites();
        for (uint32_t i = 0; i < count; ++i)
        {
            Animator* animator = static_cast<Animator*>(jobs[i].userData);
            if (!wave && !animator->m_ReleaseDeferred)
                animator->WriteSkeleton();
            animator->WriteValues(passDelta);
        }
        EndValueWrites();
        SetImmediateDestroyForbidden(wasForbidden);
    }
}

void Animator::UpdatePass(DirectorRecordList* records)
{
    UpdateAnimators(*records, true, false);
}

void Animator::WritePass(DirectorRecordList* records)
{
    UpdateAnimators(*records, false, true);
}
