#include "Runtime/Animation/Kinetra/Human/HumanIK.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Kinetra/Human/HumanSolve.h"

namespace kinetra
{
namespace
{
constexpr float kHintThreshold = 0.05f;
constexpr float kTwistThresholdDegrees = 0.05f;
constexpr float kRadiansToDegrees = 57.29578f;
// The look axis of a bone's muscle frame: the head looks along its z axis.
const float4 kForward{0, 0, 1, 0};

float Clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

float4 Unit3(float4 v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? float4{v.x / length, v.y / length, v.z / length, 0} : float4{0, 0, 0, 0};
}

float4 ParentRotation(const Skeleton& skeleton, const SkeletonPose& global, int32_t node)
{
    const int32_t parent = skeleton.m_Node[node].m_ParentId;
    return parent == -1 ? float4{0, 0, 0, 1} : global.m_X[parent].q;
}

void SetGlobalRotation(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, int32_t node,
                       float4 rotation)
{
    global.m_X[node].q = NormalizeQuat(rotation);
    local.m_X[node].q = NormalizeQuat(
        MultiplyQuat(ConjugateQuat(ParentRotation(skeleton, global, node)), global.m_X[node].q));
}

bool LimbPresent(const Limb& limb)
{
    return limb.top != -1 && limb.middle != -1 && limb.end != -1;
}

void RefreshLimb(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, const Limb& limb)
{
    ComputeGlobalChain(skeleton, local, global, limb.end, limb.top);
}

// The twist tangent of a rotation about the x axis.
float TwistAngle(float4 q)
{
    const float w = q.w == 0.0f ? 1e-6f : q.w;
    return 2.0f * std::atan(q.x / w);
}

// Turns the look-at bone `bone` toward the target with the head as the
// reference, then brings its chain (down to the head and eyes) up to date.
void TurnTowards(const Human& human, SkeletonPose& local, SkeletonPose& global, int32_t bone, float4 target,
                 float weight)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t node = human.m_HumanBoneIndex[bone];
    const int32_t head = human.m_HumanBoneIndex[kHead];
    if (node == -1 || head == -1 || !(weight > 0.0f))
        return;
    // The eyes aim from themselves, every other bone aims the head.
    const int32_t reference = (bone == kLeftEye || bone == kRightEye) ? node : head;
    const float4 frame = BoneAxisRotation(skeleton, reference, global.m_X[reference].q);
    const float4 turn =
        LookAtBone(global.m_X[node].t, global.m_X[reference].t, frame, -kForward, target, weight);
    SetGlobalRotation(skeleton, local, global, node, MultiplyQuat(turn, global.m_X[node].q));
    if (reference == head)
        ComputeGlobalChain(skeleton, local, global, head, node);
    for (int32_t eye : {kLeftEye, kRightEye})
    {
        const int32_t eyeNode = human.m_HumanBoneIndex[eye];
        if (eyeNode != -1 && skeleton.m_Node[eyeNode].m_ParentId != -1)
            ComputeGlobalChain(skeleton, local, global, eyeNode, eyeNode);
    }
}

void SolveLookAt(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global)
{
    const float all = Clamp01(pose.m_LookAtWeight.x);
    if (!(all > 0.0f))
        return;
    const float body = Clamp01(pose.m_LookAtWeight.y) * all;
    const float head = Clamp01(pose.m_LookAtWeight.z) * all;
    const float eyes = Clamp01(pose.m_LookAtWeight.w) * all;
    // The target seen from the head: a target closer than the head's own
    // offset from the spine would turn the body round, so it is kept at
    // least that far in front of the head.
    float4 target = pose.m_LookAtPosition;
    target.w = 0.0f;
    const int32_t headNode = human.m_HumanBoneIndex[kHead];
    const int32_t spineNode = human.m_HumanBoneIndex[kSpine];
    if (headNode != -1 && spineNode != -1)
    {
        const float4 fromHead = target - global.m_X[headNode].t;
        const float4 reach = global.m_X[headNode].t - global.m_X[spineNode].t;
        const float minimum = std::sqrt(Dot(reach, reach));
        const float distance = std::sqrt(Dot(fromHead, fromHead));
        if (distance > 0.0f && distance < minimum)
            target = global.m_X[headNode].t + fromHead * (minimum / distance);
    }
    const bool chest = human.m_HumanBoneIndex[kChest] != -1;
    TurnTowards(human, local, global, kSpine, target, chest ? body * 0.5f : body);
    if (chest)
        TurnTowards(human, local, global, kChest, target, body * 0.5f);
    const bool neck = human.m_HumanBoneIndex[kNeck] != -1;
    if (neck)
        TurnTowards(human, local, global, kNeck, target, head * 0.5f);
    TurnTowards(human, local, global, kHead, target, neck ? head * 0.5f : head);
    TurnTowards(human, local, global, kLeftEye, target, eyes);
    TurnTowards(human, local, global, kRightEye, target, eyes);
}

// The position and hint goals of the limbs, one limb after another; marks the
// limbs left in step.
void SolveLimbGoalsInTurn(const Human& human, const HumanPose& pose, SkeletonPose& local,
                          SkeletonPose& global, bool (&inStep)[kGoalCount])
{
    const Skeleton& skeleton = *human.m_Skeleton;
    for (int k = 0; k < static_cast<int>(kGoalCount); ++k)
    {
        const HumanGoal& goal = pose.m_GoalArray[k];
        const Limb limb = GoalLimb(human, k);
        if (!LimbPresent(limb))
            continue;
        if (goal.m_WeightT > 0.0f)
        {
            const float w = Clamp01(goal.m_WeightT);
            RefreshLimb(skeleton, local, global, limb);
            inStep[k] = true;
            const float4 end = global.m_X[limb.end].t;
            const float4 target = end + (goal.m_X.t - end) * w;
            const float stretch = w * (k >= 2 ? human.m_ArmStretch : human.m_LegStretch);
            StretchLimb(skeleton, local, global, limb, target, stretch);
            SolveLimb(skeleton, local, global, limb, goal.m_X.t, w);
        }
        if (goal.m_HintWeightT > 0.0f)
        {
            if (!inStep[k])
                RefreshLimb(skeleton, local, global, limb);
            inStep[k] = true;
            SolveLimbHint(skeleton, local, global, limb, goal.m_HintT, Clamp01(goal.m_HintWeightT),
                          kHintThreshold);
        }
    }
}

// The same for the limbs of a group, goal k's limb being the group's limb
// `member[k]` (-1 for none), which take each step together: as none moves
// what another reads, each gets the bits it gets in turn.
void SolveLimbGoalsTogether(const Human& human, const HumanPose& pose, SkeletonPose& local,
                            SkeletonPose& global, const LimbGroup& group, const int (&member)[kGoalCount],
                            bool (&inStep)[kGoalCount])
{
    const Skeleton& skeleton = *human.m_Skeleton;
    int members[kGoalCount];
    float4 goals[kGoalCount];
    float weights[kGoalCount];
    int count = 0;
    for (int k = 0; k < static_cast<int>(kGoalCount); ++k)
    {
        const HumanGoal& goal = pose.m_GoalArray[k];
        if (member[k] == -1 || !(goal.m_WeightT > 0.0f))
            continue;
        inStep[k] = true;
        members[count] = member[k];
        goals[count] = goal.m_X.t;
        weights[count] = Clamp01(goal.m_WeightT);
        ++count;
    }
    RefreshLimbs(skeleton, local, global, group, members, count);
    for (int k = 0, i = 0; k < static_cast<int>(kGoalCount); ++k)
    {
        if (!inStep[k])
            continue;
        const Limb& limb = group.limb[members[i]];
        const float w = weights[i++];
        const float4 end = global.m_X[limb.end].t;
        const float4 target = end + (pose.m_GoalArray[k].m_X.t - end) * w;
        const float stretch = w * (k >= 2 ? human.m_ArmStretch : human.m_LegStretch);
        StretchLimb(skeleton, local, global, limb, target, stretch);
    }
    SolveLimbs(skeleton, local, global, group, members, goals, weights, count);

    // The hints; a limb without a position goal is brought in step first.
    int stale[kGoalCount];
    int staleCount = 0;
    count = 0;
    for (int k = 0; k < static_cast<int>(kGoalCount); ++k)
    {
        const HumanGoal& goal = pose.m_GoalArray[k];
        if (member[k] == -1 || !(goal.m_HintWeightT > 0.0f))
            continue;
        if (!inStep[k])
            stale[staleCount++] = member[k];
        inStep[k] = true;
        members[count] = member[k];
        goals[count] = goal.m_HintT;
        weights[count] = Clamp01(goal.m_HintWeightT);
        ++count;
    }
    RefreshLimbs(skeleton, local, global, group, stale, staleCount);
    SolveLimbHints(skeleton, local, global, group, members, goals, weights, count, kHintThreshold);
}
} // namespace

Limb GoalLimb(const Human& human, int goal)
{
    static const int32_t kChains[kGoalCount][3] = {{kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
                                                   {kRightUpperLeg, kRightLowerLeg, kRightFoot},
                                                   {kLeftUpperArm, kLeftLowerArm, kLeftHand},
                                                   {kRightUpperArm, kRightLowerArm, kRightHand}};
    if (goal < 0 || goal >= static_cast<int>(kGoalCount))
        return {-1, -1, -1};
    return {human.m_HumanBoneIndex[kChains[goal][0]], human.m_HumanBoneIndex[kChains[goal][1]],
            human.m_HumanBoneIndex[kChains[goal][2]]};
}

float4 DefaultGoalHint(const Human& human, const SkeletonPose& global, int goal)
{
    const Limb limb = GoalLimb(human, goal);
    if (!LimbPresent(limb))
        return {0, 0, 0, 0};
    if (goal >= 2)
        return global.m_X[limb.middle].t;
    const float4 frame = BoneAxisRotation(*human.m_Skeleton, limb.end, global.m_X[limb.end].q);
    return global.m_X[limb.middle].t - RotateVector(frame, kForward) * (0.25f * human.m_Scale);
}

float4 LookAtBone(float4 bone, float4 reference, float4 referenceRotation, float4 lookAxis, float4 target,
                  float weight)
{
    const float4 toTarget = target - reference;
    const float distance =
        std::sqrt(toTarget.x * toTarget.x + toTarget.y * toTarget.y + toTarget.z * toTarget.z);
    const float4 aim = reference - RotateVector(referenceRotation, lookAxis * distance);
    float4 turn = ShortestArc(aim - bone, target - bone);
    turn.x *= weight;
    turn.y *= weight;
    turn.z *= weight;
    return NormalizeQuat(turn);
}

void FitLimbRotation(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, const Limb& limb,
                     int iterations, float threshold)
{
    float previous = 0.0f;
    for (int i = 0; i < iterations; ++i)
    {
        // The end's twist in its muscle frame (about its x, the bone axis).
        const float4 endLocal = BoneAxisRotation(skeleton, limb.end, local.m_X[limb.end].q);
        const int32_t axesIndex = skeleton.m_Node[limb.end].m_AxesId;
        const float4 pre = axesIndex >= 0 ? skeleton.m_AxesArray[axesIndex].m_PreQ : float4{0, 0, 0, 1};
        const float4 inFrame = NormalizeQuat(MultiplyQuat(ConjugateQuat(pre), endLocal));
        const float twist = TwistAngle(inFrame);
        const float degrees = std::fabs(twist) * kRadiansToDegrees;
        if (degrees < threshold || (i >= 2 && degrees >= previous))
            break;
        previous = degrees;
        // The twist taken onto the middle bone as a turn about the segment
        // from the middle to the end joint (so the end joint stays where it
        // is); the end keeps its global rotation.
        const float4 axis = Unit3(global.m_X[limb.end].t - global.m_X[limb.middle].t);
        if (axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f)
            break;
        float sine, cosine;
        FastSinCos(twist * 0.5f * kRadiansToTurns, sine, cosine);
        const float4 turn = NormalizeQuat({axis.x * sine, axis.y * sine, axis.z * sine, cosine});
        const float4 endGlobal = global.m_X[limb.end].q;
        SetGlobalRotation(skeleton, local, global, limb.middle,
                          MultiplyQuat(turn, global.m_X[limb.middle].q));
        SetGlobalRotation(skeleton, local, global, limb.end, endGlobal);
        RefreshLimbBelowTop(skeleton, local, global, limb);
    }
}

void SetEndRotation(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, const Limb& limb,
                    float4 rotation)
{
    SetGlobalRotation(skeleton, local, global, limb.end, AxisBoneRotation(skeleton, limb.end, rotation));
    FitLimbRotation(skeleton, local, global, limb, 1, kTwistThresholdDegrees);
}

void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                  SkeletonPose&)
{
    if (human.m_Skeleton.IsNull() || human.m_Skeleton->m_Count == 0)
        return;
    const Skeleton& skeleton = *human.m_Skeleton;
    SolveLookAt(human, pose, local, global);

    // The limb solvers leave their chain in step, and of independent limbs
    // (a humanoid's are) none moves another's chain or the node above its
    // top, so a limb refreshed once stays in step (the same bits as a fresh
    // composition) until its rotation goal, and the limbs can take each step
    // together.
    bool inStep[kGoalCount] = {};
    static_assert(kGoalCount <= kLimbGroupSize, "the limbs with goals make one group");
    Limb moving[kGoalCount];
    int member[kGoalCount];
    int movingCount = 0;
    for (int k = 0; k < static_cast<int>(kGoalCount); ++k)
    {
        const HumanGoal& goal = pose.m_GoalArray[k];
        const Limb limb = GoalLimb(human, k);
        member[k] = -1;
        if (LimbPresent(limb) && (goal.m_WeightT > 0.0f || goal.m_HintWeightT > 0.0f))
        {
            member[k] = movingCount;
            moving[movingCount++] = limb;
        }
    }
    LimbGroup group;
    if (GatherIndependentLimbs(skeleton, moving, movingCount, group))
        SolveLimbGoalsTogether(human, pose, local, global, group, member, inStep);
    else
        SolveLimbGoalsInTurn(human, pose, local, global, inStep);

    for (int k = 0; k < static_cast<int>(kGoalCount); ++k)
    {
        const HumanGoal& goal = pose.m_GoalArray[k];
        const Limb limb = GoalLimb(human, k);
        if (!LimbPresent(limb) || !(goal.m_WeightR > 0.0f))
            continue;
        const float w = Clamp01(goal.m_WeightR);
        if (!inStep[k])
            RefreshLimb(skeleton, local, global, limb);
        const float4 current = BoneAxisRotation(skeleton, limb.end, global.m_X[limb.end].q);
        const float4 wanted = AlignHemisphere(goal.m_X.q, current);
        SetEndRotation(skeleton, local, global, limb, NormalizeQuat(current + (wanted - current) * w));
    }
}
} // namespace kinetra
