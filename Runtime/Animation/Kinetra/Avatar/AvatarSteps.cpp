/*
 * Carries the root-motion record and the second human pose of an evaluation into the avatar's
 * transform, its feet and finally its skeleton pose. AvatarMemory keeps the accumulated root, the
 * pivot and both feet between evaluations, while AvatarWorkspace passes the body transform and
 * three skeleton poses from step to step. UpdateAvatarPivot sets the body transform that
 * StabilizeFoot reads, and EvaluateHumanPoseOutput fills the local and global poses that
 * SolveHumanGoals adjusts. WriteHumanToAvatarPose then reads the local pose and reuses the global
 * one as scratch, so it has to come last.
 */
#include "Runtime/Animation/Kinetra/Avatar/AvatarSteps.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Kinetra/Human/HumanIK.h"
#include "Runtime/Animation/Kinetra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinetra/Human/HumanSolve.h"

namespace kinetra
{
namespace
{
constexpr float kPi = 3.14159265f;
// Just under half pi: StabilizeFoot divides a sine by a cosine at this angle, and the cosine must
// stay away from zero.
constexpr float kHalfAngleLimit = 1.5707954f;
constexpr float kStillBodySpeed = 0.1f;
constexpr float kFastBodySpeed = 1.0f;
constexpr float kStillTurnSpeed = 0.17453292f; // 10 degrees per second
constexpr float kFastTurnSpeed = 1.7453293f;   // 100 degrees per second

// The w lane is ignored, so callers may pass vectors whose w holds leftovers.
float Length3(float4 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float4 Cross3(float4 a, float4 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

float Dot3(float4 a, float4 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// (atan(x / w), atan(y / w), atan(z / w)): the half angles of a rotation
// about each axis; a w of exactly 0 divides by 1e-6.
float4 HalfAngles(float4 q)
{
    // Dividing by w gives q and -q the same angles, so either sign of one rotation reads as the
    // same turn.
    const float w = q.w == 0.0f ? 1e-6f : q.w;
    return {std::atan(q.x / w), std::atan(q.y / w), std::atan(q.z / w), 0};
}

float WrapAngle(float angle)
{
    // Into (-pi, pi].
    float wrapped = std::fmod(angle + kPi, 2.0f * kPi);
    // fmod keeps the sign of its dividend, so a negative remainder is lifted by a full circle. For
    // -1.5 pi the remainder is -0.5 pi, lifted to 1.5 pi, and the result is 0.5 pi; exactly -pi
    // becomes pi.
    if (wrapped <= 0.0f)
        wrapped += 2.0f * kPi;
    return wrapped - kPi;
}

// The foot's speed: where the avatar's moved frame carries the current foot,
// seen from the previous foot, per second.
float FootSpeed(const xform& delta, float4 current, const xform& previous, float dt)
{
    // Scale, rotation and translation are applied in that order here and undone in reverse below.
    // The caller must rule out a dt of 0.
    const float4 moved = delta.t + RotateVector(delta.q, delta.s * current);
    const float4 local =
        RotateVector(ConjugateQuat(previous.q), moved - previous.t) * ReciprocalFloat4(previous.s);
    return Length3(local) / dt;
}

// Limits a step of size `size` (per dt) to `speed` per second.
float StepScale(float speed, float size, float dt)
{
    // Needs a size and dt above 0. A step of 0.2 in 0.1 s is 2 per second: a speed of 1 gives 0.5,
    // a speed of 3 gives 1, so a step is never lengthened.
    const float perSecond = size / dt;
    return std::min(speed, perSecond) / perSecond;
}
} // namespace

// Uses the pivot and weight kept by the last call and then replaces both, so it is meant to run
// once per evaluation. An early return leaves the body transform as it was.
void UpdateAvatarPivot(const AvatarConstant& constant, AvatarMemory& memory, AvatarWorkspace& workspace,
                       AvatarEvalOutput& output)
{
    if (!IsHumanoid(constant) || output.m_RootMotion == nullptr || output.m_HumanPoses[1] == nullptr)
        return;
    RootMotionRecord& record = *output.m_RootMotion;
    const HumanPose& pose = *output.m_HumanPoses[1];
    const Human& human = *constant.m_Human;
    xform delta = RecordDeltaTransform(record);
    const float4 left = pose.m_GoalArray[0].m_X.t;
    const float4 right = pose.m_GoalArray[1].m_X.t;
    const xform& previousLeft = record.m_PrevLeftFootX;
    const xform& previousRight = record.m_PrevRightFootX;
    const float dt = record.m_DeltaTime;

    float leftSpeed = 0.0f;
    float rightSpeed = 0.0f;
    // With a dt of 0 both speeds stay 0, which below puts the pivot midway between the feet.
    if (dt != 0.0f)
    {
        leftSpeed = FootSpeed(delta, left, previousLeft, dt);
        rightSpeed = FootSpeed(delta, right, previousRight, dt);
    }

    if (!memory.m_FirstEval)
    {
        // m_PivotWeight is still last frame's value here, so this is the old pivot as the record's
        // previous feet place it. It must be read before the weight is replaced below.
        const float4 previousPivot =
            previousLeft.t + (previousRight.t - previousLeft.t) * memory.m_PivotWeight;
        float4 correction = memory.m_Pivot - previousPivot;
        // The correction only slides the avatar horizontally; a height difference between the
        // pivots must not lift or sink it.
        correction.y = 0.0f;
        correction.w = 0.0f;
        delta.t = delta.t + RotateVector(delta.q, correction * delta.s);
        // The delta is a local copy. AccumulateAvatarX works from the record, so the correction
        // has to be written back there.
        SetRecordVelocity(record, delta.t);
    }

    float offset = 0.0f;
    const float speedSum = leftSpeed + rightSpeed;
    if (speedSum > 0.0f)
    {
        // The left foot's share of the speed is the weight toward the right foot. Speeds of 3 and
        // 1 give k = 0.75 and offset 0.25, so at a horizontal weight of 1 the pivot lies three
        // quarters of the way to the right foot, the slower one.
        const float k = std::max(leftSpeed / speedSum, 0.0f);
        offset = k > 1.0f ? 0.5f : k - 0.5f;
    }
    memory.m_PivotWeight = 0.5f + offset * record.m_HorizontalWeight;
    memory.m_Pivot = left + (right - left) * memory.m_PivotWeight;

    xform scaled = delta;
    scaled.t = delta.t * human.m_Scale;
    // m_AvatarX itself is left alone: StabilizeFoot takes the gap between it and m_BodyX as the
    // body's motion in this step.
    workspace.m_BodyX = ComposeXform(memory.m_AvatarX, scaled);
}

bool AccumulateAvatarX(const AvatarConstant& constant, AvatarMemory& memory, const AvatarEvalOutput& output,
                       bool rootMotionCurves)
{
    const bool humanoid = IsHumanoid(constant);
    if (!humanoid && constant.m_RootMotionBoneIndex == -1 && !rootMotionCurves)
        return false;
    if (output.m_RootMotion == nullptr)
        return false;
    xform delta = RecordDeltaTransform(*output.m_RootMotion);
    if (humanoid)
        delta.t = delta.t * constant.m_Human->m_Scale;
    // Builds on the stored transform, so a second call with the same record would add the same
    // motion again.
    memory.m_AvatarX = ComposeXform(memory.m_AvatarX, delta);
    return true;
}

void StabilizeFoot(int goal, const AvatarConstant& constant, const AvatarEvalInput& input,
                   AvatarMemory& memory, const AvatarWorkspace& workspace, AvatarEvalOutput& output)
{
    if (goal < 0 || goal > 1 || !IsHumanoid(constant) || output.m_RootMotion == nullptr ||
        output.m_HumanPoses[1] == nullptr)
        return;
    const Human& human = *constant.m_Human;
    const RootMotionRecord& record = *output.m_RootMotion;
    // A reference into the memory: what is written to the foot below is where the next evaluation
    // starts from.
    xform& foot = goal == 0 ? memory.m_LeftFootX : memory.m_RightFootX;
    HumanGoal& target = output.m_HumanPoses[1]->m_GoalArray[goal];
    const xform& avatar = memory.m_AvatarX;
    const xform& body = workspace.m_BodyX;
    // Each foot has two entries, its travel speed and then its turn speed: the left foot uses 0
    // and 1, the right foot 2 and 3.
    const float footSpeed = record.m_FootSpeeds[2 * goal];
    const float footTurnSpeed = record.m_FootSpeeds[2 * goal + 1];
    const float dt = input.m_DeltaTime;

    const float4 bodyHalfAngles = HalfAngles(NormalizeQuat(MultiplyQuat(ConjugateQuat(avatar.q), body.q)));
    // Full weights make SolveHumanGoals see this goal as active and run the IK for it.
    target.m_WeightT = 1.0f;
    target.m_WeightR = 1.0f;

    if (input.m_LimitFootFollow && !memory.m_FirstEval)
    {
        // No time passes at a delta of 0 (or less): the foot keeps its place
        // instead of dividing by the delta.
        const bool timePasses = dt > 0.0f;
        // The step is expressed in the kept foot's rotation and is turned back with that same
        // rotation when it is applied.
        float4 step = RotateVector(ConjugateQuat(foot.q), target.m_X.t - foot.t);
        step.w = 0.0f;
        const float distance = Length3(step);
        if (distance > 0.0f)
        {
            float speed = 0.0f;
            if (timePasses)
            {
                // Body travel and the foot's own speed add up. A sum of 0.1 or less pins the foot,
                // and one above 1 is doubled so that the foot can catch up: 1.0 + 0.5 gives 3,
                // which at a dt of 0.02 allows a step of 0.06.
                speed = Length3(body.t - avatar.t) / dt + footSpeed;
                speed = speed > kStillBodySpeed ? speed : 0.0f;
                if (speed > kFastBodySpeed)
                    speed *= 2.0f;
            }
            step = step * (timePasses ? StepScale(speed, distance, dt) : 0.0f);
        }

        // The rotation still missing from the kept foot to the goal; multiplied onto foot.q in
        // full it lands on the goal's rotation.
        float4 turn = NormalizeQuat(MultiplyQuat(ConjugateQuat(foot.q), target.m_X.q));
        float4 angles = HalfAngles(turn) * 2.0f;
        const float size = Length3(angles);
        if (size > 0.0f)
        {
            float turnSpeed = 0.0f;
            if (timePasses)
            {
                // The same rule as for the step, in radians per second: pinned up to 10 degrees
                // per second, doubled above 100.
                turnSpeed = Length3(bodyHalfAngles * 2.0f) / dt + footTurnSpeed;
                turnSpeed = turnSpeed > kStillTurnSpeed ? turnSpeed : 0.0f;
                if (turnSpeed > kFastTurnSpeed)
                    turnSpeed *= 2.0f;
            }
            angles = angles * (timePasses ? StepScale(turnSpeed, size, dt) : 0.0f);
            const float4 half = {std::clamp(WrapAngle(angles.x) * 0.5f, -kHalfAngleLimit, kHalfAngleLimit),
                                 std::clamp(WrapAngle(angles.y) * 0.5f, -kHalfAngleLimit, kHalfAngleLimit),
                                 std::clamp(WrapAngle(angles.z) * 0.5f, -kHalfAngleLimit, kHalfAngleLimit),
                                 0};
            float4 sine, cosine;
            FastSinCos(half * kRadiansToTurns, sine, cosine);
            // The inverse of HalfAngles: tangents of the half angles over a w of 1, then
            // normalized. A turn of 0.4 about x scaled by 0.5 has a half angle of 0.1, so x is
            // tan(0.1) and the result turns by 0.2.
            turn = NormalizeQuat({sine.x / cosine.x, sine.y / cosine.y, sine.z / cosine.z, 1.0f});
        }

        // The position moves before the rotation changes, because the step was measured in the old
        // rotation.
        foot.t = foot.t + RotateVector(foot.q, step * foot.s);
        foot.q = NormalizeQuat(MultiplyQuat(foot.q, turn));
        target.m_X = foot;
    }

    const float spacing = (goal == 0 ? -1.0f : 1.0f) * human.m_Scale * human.m_FeetSpacing;
    float4 offset = RotateVector(target.m_X.q, {0, 0, spacing, 0});
    // A tilted foot would turn part of the sideways offset into height, so only the horizontal
    // part is kept.
    offset.y = 0.0f;
    offset.w = 0.0f;
    target.m_X.t = target.m_X.t + offset * avatar.s;
}

namespace
{
// Only weights are zeroed; goal transforms and hint positions stay readable for later steps.
void ClearGoalWeights(HumanPose& pose)
{
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0.0f;
        goal.m_WeightR = 0.0f;
        goal.m_HintWeightT = 0.0f;
    }
    pose.m_LookAtWeight = {0, 0, 0, 0};
}

// Callers dereference these poses without further checks, so each one they use is tested here.
bool HasHumanWorkspace(const AvatarConstant& constant, const AvatarWorkspace& workspace,
                       const AvatarEvalOutput& output)
{
    return IsHumanoid(constant) && workspace.m_HumanPoses[0] != nullptr &&
           workspace.m_HumanPoses[1] != nullptr && workspace.m_HumanPoses[2] != nullptr &&
           output.m_HumanPoses[0] != nullptr && output.m_HumanPoses[1] != nullptr;
}
} // namespace

void EvaluateHumanPoseOutput(const AvatarConstant& constant, const AvatarEvalInput& input,
                             AvatarMemory& memory, AvatarWorkspace& workspace, AvatarEvalOutput& output,
                             bool fromSecondPose)
{
    if (!HasHumanWorkspace(constant, workspace, output))
        return;
    const xform avatar = memory.m_AvatarX;
    HumanPose& first = *output.m_HumanPoses[0];
    HumanPose& second = *output.m_HumanPoses[1];
    HumanPose base;
    ResetHumanPose(base);
    if (fromSecondPose)
        CopyHumanPose(first, second);
    else
        CopyHumanPose(base, second);
    HumanPoseToSkeleton(*constant.m_Human, first, fromSecondPose ? nullptr : &base, avatar, second,
                        *workspace.m_HumanPoses[0], *workspace.m_HumanPoses[1]);
    // Has to come before the feet are stabilised: StabilizeFoot sets its goals' weights to 1, and
    // clearing afterwards would wipe them out.
    ClearGoalWeights(second);
    if (input.m_StabilizeFeet)
    {
        StabilizeFoot(0, constant, input, memory, workspace, output);
        StabilizeFoot(1, constant, input, memory, workspace, output);
    }
}

void SolveHumanGoals(const AvatarConstant& constant, AvatarMemory& memory, AvatarWorkspace& workspace,
                     AvatarEvalOutput& output)
{
    if (!workspace.m_SolveGoals || !HasHumanWorkspace(constant, workspace, output))
        return;
    const Human& human = *constant.m_Human;
    HumanPose& pose = *output.m_HumanPoses[1];
    bool active = pose.m_LookAtWeight.x > 0.0f || pose.m_LookAtWeight.y > 0.0f ||
                  pose.m_LookAtWeight.z > 0.0f || pose.m_LookAtWeight.w > 0.0f;
    for (const HumanGoal& goal : pose.m_GoalArray)
        active = active || goal.m_WeightT > 0.0f || goal.m_WeightR > 0.0f || goal.m_HintWeightT > 0.0f;
    SkeletonPose& local = *workspace.m_HumanPoses[0];
    SkeletonPose& global = *workspace.m_HumanPoses[1];
    // Set before the global pose is computed, so that hints and IK start from the pose's root.
    local.m_X[0] = pose.m_RootX;
    if (active || workspace.m_RecomputeHints)
    {
        ComputeGlobalPose(*human.m_Skeleton, local, global);
        // Hints are taken from the global pose before the IK receives it, so they follow the
        // animated limbs and not the solved ones.
        if (workspace.m_RecomputeHints)
            for (int k = 0; k < static_cast<int>(kGoalCount); ++k)
                pose.m_GoalArray[k].m_HintT = DefaultGoalHint(human, global, k);
        if (active)
            SolveHumanIK(human, pose, local, global, *workspace.m_HumanPoses[2]);
    }
    // Stored even when no IK ran, so that StabilizeFoot has a current foot to start from next
    // time.
    memory.m_LeftFootX = pose.m_GoalArray[0].m_X;
    memory.m_RightFootX = pose.m_GoalArray[1].m_X;
    ClearGoalWeights(pose);
}

void WriteHumanToAvatarPose(const AvatarConstant& constant, const AvatarMemory& memory,
                            AvatarWorkspace& workspace, AvatarEvalOutput& output)
{
    if (!workspace.m_SolveGoals || !HasHumanWorkspace(constant, workspace, output) ||
        constant.m_AvatarSkeleton.IsNull() || constant.m_AvatarSkeletonPose.IsNull())
        return;
    const Human& human = *constant.m_Human;
    const Skeleton& humanSkeleton = *human.m_Skeleton;
    const Skeleton& avatarSkeleton = *constant.m_AvatarSkeleton;
    SkeletonPose& twisted = *workspace.m_HumanPoses[1];
    // The twist is spread on a copy, which overwrites the global pose; the solved local pose in
    // the first slot stays untwisted.
    CopySkeletonPose(*workspace.m_HumanPoses[0], twisted);
    DistributeTwist(human, twisted, *workspace.m_HumanPoses[2]);

    // The avatar node that plays the human root, and the human node below it.
    const int32_t rootNode =
        constant.m_HumanSkeletonIndexCount != 0 ? constant.m_HumanSkeletonIndexArray[0] : -1;
    // Human node 1 is re-parented below, so the human skeleton needs at least two nodes.
    if (rootNode < 0 || static_cast<uint32_t>(rootNode) >= avatarSkeleton.m_Count ||
        humanSkeleton.m_Count < 2)
        return;
    // Bounded by both the nodes and the index entries: 25 nodes with 20 entries copy only 20.
    const uint32_t humanNodes = std::min(humanSkeleton.m_Count, constant.m_HumanSkeletonIndexCount);
    if (output.m_LocalPose != nullptr)
    {
        SkeletonPose& avatarPose = *output.m_LocalPose;
        CopySkeletonPose(*constant.m_AvatarSkeletonPose, avatarPose);
        // The root is placed before the chain is computed, so that the global transform of
        // rootNode includes the avatar's motion.
        avatarPose.m_X[0] = memory.m_AvatarX;
        ComputeGlobalChain(humanSkeleton, twisted, twisted, 1, 1);
        ComputeGlobalChain(avatarSkeleton, avatarPose, avatarPose, rootNode, 0);
        // Human node 1 is global at this point. Swapping its parent for the avatar's node before
        // going back to local keeps node 1 in place under the new parent.
        twisted.m_X[0] = avatarPose.m_X[rootNode];
        ComputeLocalChain(avatarSkeleton, avatarPose, avatarPose, rootNode, 0);
        ComputeLocalChain(humanSkeleton, twisted, twisted, 1, 1);
        // The copy below also writes human node 0 to rootNode, so node 0 must now hold that node's
        // local transform; the global one would apply its parents twice.
        twisted.m_X[0] = avatarPose.m_X[rootNode];
        CopySkeletonPoseToIndices(twisted, avatarPose, humanNodes, constant.m_HumanSkeletonIndexArray.Get());
    }
    else if (output.m_MatrixPose != nullptr)
    {
        // The same order of steps as for the local pose, with conversions because the human pose
        // holds xforms and this one matrices.
        MatrixSkeletonPose& avatarPose = *output.m_MatrixPose;
        SkeletonPoseToMatrix(*constant.m_AvatarSkeletonPose, avatarPose);
        avatarPose.m_X[0] = XformToAffine(memory.m_AvatarX);
        ComputeGlobalChain(humanSkeleton, twisted, twisted, 1, 1);
        ComputeGlobalChain(avatarSkeleton, avatarPose, avatarPose, rootNode, 0);
        twisted.m_X[0] = AffineToXform(avatarPose.m_X[rootNode]);
        ComputeLocalChain(avatarSkeleton, avatarPose, avatarPose, rootNode, 0);
        ComputeLocalChain(humanSkeleton, twisted, twisted, 1, 1);
        twisted.m_X[0] = AffineToXform(avatarPose.m_X[rootNode]);
        SkeletonPoseToMatrixAtIndices(twisted, avatarPose, humanNodes,
                                      constant.m_HumanSkeletonIndexArray.Get());
    }
}

xform AffineToXform(const affine& matrix)
{
    const float4 c0 = matrix.c[0];
    const float4 c1 = matrix.c[1];
    const float4 c2 = matrix.c[2];
    // The x axis along column 0, the y axis column 1 without its part along
    // x (projected on the unit x axis, so that scale on x does not leak into
    // y), the z axis their cross product.
    float4 x{1, 0, 0, 0};
    float4 y{0, 1, 0, 0};
    const float lengthX = Length3(c0);
    if (lengthX > 1e-6f)
    {
        const float4 unitX = c0 * (1.0f / lengthX);
        // With columns (2, 0, 0) and (1, 3, 0) this leaves (0, 3, 0), so y is (0, 1, 0) and its
        // scale is 3.
        float4 e1 = c1 - unitX * Dot3(unitX, c1);
        const float lengthY = Length3(e1);
        if (lengthY > 1e-6f)
        {
            // Both axes are replaced together or not at all: one measured axis beside a default
            // one might not be perpendicular.
            x = unitX;
            y = e1 * (1.0f / lengthY);
        }
    }
    x.w = 0.0f;
    y.w = 0.0f;
    const float4 z = Cross3(x, y);

    xform result;
    result.q = QuaternionFromBasis(x, y, z);
    // The basis is right-handed whatever the matrix, so mirroring shows up as a negative z scale:
    // axes x and y with a third column of (0, 0, -2) give -2.
    result.s = {Dot3(x, c0), Dot3(y, c1), Dot3(z, c2), 1.0f};
    result.t = matrix.c[3];
    result.t.w = 0.0f;
    return result;
}
} // namespace kinetra
