/*
 * Checks the two-bone limb solvers and the whole human IK solve on a built test human. A fixture
 * keeps a local pose and the global pose composed from it; the solvers change both, and the tests
 * then recompose the global pose from the local one to see that they still agree. Early tests
 * check geometry within tolerances, such as reach, stretch and knee direction. Later ones compare
 * raw bits, against a freshly composed chain and against a plain solve that takes one limb after
 * another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "Runtime/Animation/Kinetra/Human/HumanIK.h"
#include "Runtime/Animation/Kinetra/Human/HumanLimb.h"
#include "Runtime/Animation/Kinetra/Human/HumanSolve.h"
#include "Runtime/Animation/Kinetra/tests/KinetraHumanBuilder.h"

using namespace kinetra;

namespace
{
float Distance(float4 a, float4 b)
{
    const float4 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Gives each test a human in its reference pose. The poses are allocated from blob, which the
// fixture owns, so the raw pointers stay good for the length of the test. The leg is named by
// human bone numbers used directly as node indices, which needs a skeleton whose nodes are
// numbered like the bones.
class HumanLimb : public testing::Test
{
protected:
    void SetUp() override
    {
        human = kinetra_testing::BuildHuman(blob);
        skeleton = human->m_Skeleton.Get();
        local = CreateSkeletonPose(*skeleton, blob);
        global = CreateSkeletonPose(*skeleton, blob);
        CopySkeletonPose(*human->m_SkeletonPose, *local);
        ComputeGlobalPose(*skeleton, *local, *global);
        // Measured after the global pose is computed, because At reads positions from there. It is
        // the length before any stretch, so tests can use it as the baseline.
        legLength = Distance(At(leg.top), At(leg.middle)) + Distance(At(leg.middle), At(leg.end));
    }
    float4 At(int32_t node) const { return global->m_X[node].t; }
    // The global pose recomputed whole from the local pose: the solvers
    // must have left the two in step along the chain.
    void ExpectInStep()
    {
        SkeletonPose* fresh = CreateSkeletonPose(*skeleton, blob);
        ComputeGlobalPose(*skeleton, *local, *fresh);
        // Only the three limb nodes are compared. The absolute value of the dot product is used
        // because q and -q are the same rotation.
        for (int32_t node : {leg.top, leg.middle, leg.end})
        {
            EXPECT_LT(Distance(fresh->m_X[node].t, global->m_X[node].t), 1e-5f) << node;
            EXPECT_NEAR(std::fabs(Dot(fresh->m_X[node].q, global->m_X[node].q)), 1.0f, 1e-5f) << node;
        }
    }

    memory::ChainedAllocator blob;
    Human* human = nullptr;
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
    const Limb leg{kLeftUpperLeg, kLeftLowerLeg, kLeftFoot};
    float legLength = 0;
};
} // namespace

TEST_F(HumanLimb, AReachableGoalAtFullWeightIsReached)
{
    // The goals lie about 0.73, 0.59 and 0.42 from the hip, all within the leg's reach. They are
    // fixed before the first solve, and each solve starts from the pose the one before it left.
    const float4 goals[] = {At(leg.top) + float4{0, -0.7f, 0.2f, 0},
                            At(leg.top) + float4{0.3f, -0.5f, -0.1f, 0},
                            At(leg.top) + float4{0, -0.3f, 0.3f, 0}};
    for (const float4& goal : goals)
    {
        SolveLimb(*skeleton, *local, *global, leg, goal, 1.0f);
        EXPECT_LT(Distance(At(leg.end), goal), 1e-3f * legLength);
        ExpectInStep();
    }
}

TEST_F(HumanLimb, AnUnreachableGoalStretchesTheLimbByAtMostItsAllowance)
{
    // About 3.05 from the hip, since the square root of 0.04 + 9 + 0.25 is 3.05, which is far
    // beyond the leg even with its allowance.
    const float4 goal = At(leg.top) + float4{0.2f, -3.0f, 0.5f, 0};
    const float allowance = human->m_LegStretch;
    // Stretching comes first: it lengthens the bones, and the solve then turns the longer limb
    // toward the goal.
    StretchLimb(*skeleton, *local, *global, leg, goal, allowance);
    SolveLimb(*skeleton, *local, *global, leg, goal, 1.0f);
    const float length = Distance(At(leg.top), At(leg.middle)) + Distance(At(leg.middle), At(leg.end));
    EXPECT_GT(length, legLength);
    EXPECT_LE(length, legLength * (1.0f + allowance) + 1e-5f);
    // The limb points at the goal.
    const float4 reach = At(leg.end) - At(leg.top);
    const float4 wanted = goal - At(leg.top);
    // The dot product over both lengths is the cosine of the angle between the two directions, so
    // 1 means that the straightened leg points at the goal it can't touch.
    EXPECT_NEAR(Dot(reach, wanted) / (std::sqrt(Dot(reach, reach)) * std::sqrt(Dot(wanted, wanted))), 1.0f,
                1e-4f);
    ExpectInStep();

    // A target within reach or no allowance: nothing stretches.
    const float4 before = local->m_X[leg.middle].t;
    // The first call has a goal only 0.2 away, the second a distant goal with allowance 0. The leg
    // is still stretched from above, so this also shows that a near goal doesn't shrink it back.
    StretchLimb(*skeleton, *local, *global, leg, At(leg.top) + float4{0, -0.2f, 0, 0}, allowance);
    StretchLimb(*skeleton, *local, *global, leg, goal, 0.0f);
    EXPECT_EQ(local->m_X[leg.middle].t.y, before.y);
}

TEST_F(HumanLimb, ZeroWeightLeavesTheLimbAlone)
{
    // Only local rotations are compared, up to sign. Both the goal and the hint would turn the leg
    // if their weights counted.
    const float4 top = local->m_X[leg.top].q;
    const float4 middle = local->m_X[leg.middle].q;
    SolveLimb(*skeleton, *local, *global, leg, At(leg.top) + float4{0, -0.5f, 0.3f, 0}, 0.0f);
    SolveLimbHint(*skeleton, *local, *global, leg, At(leg.top) + float4{0, 0, 1, 0}, 0.0f, 0.05f);
    EXPECT_NEAR(std::fabs(Dot(local->m_X[leg.top].q, top)), 1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(Dot(local->m_X[leg.middle].q, middle)), 1.0f, 1e-6f);
}

TEST_F(HumanLimb, AHintAtFullWeightTurnsTheKneeTowardIt)
{
    // The goal is nearer than the leg is long, which keeps the knee bent. With a straight leg the
    // knee would have no offset from the axis, and the cosine below would divide by zero.
    const float4 goal = At(leg.top) + float4{0, -0.6f, 0, 0};
    SolveLimb(*skeleton, *local, *global, leg, goal, 1.0f);
    for (const float4& direction : {float4{0, 0, 1, 0}, float4{0, 0, -1, 0}, float4{1, 0, 0, 0}})
    {
        // Taken from the knee's present place, so each hint starts from where the last one turned
        // the knee: to the front, then behind, then to the side.
        const float4 hint = At(leg.middle) + direction;
        SolveLimbHint(*skeleton, *local, *global, leg, hint, 1.0f, 0.05f);
        // The knee's offset from the hip-to-foot axis points at the hint.
        const float4 axis = At(leg.end) - At(leg.top);
        const float4 unit = axis * (1.0f / std::sqrt(Dot(axis, axis)));
        const float4 knee = At(leg.middle) - At(leg.top);
        const float4 toHint = hint - At(leg.top);
        // Removing the part along the axis leaves the sideways offset. With unit (0, -1, 0) and a
        // knee at (0, -0.3, 0.1) the dot product is 0.3, and h becomes (0, 0, 0.1). The hint is
        // treated the same way, so only the turn about the axis is compared.
        const float4 h = knee - unit * Dot(knee, unit);
        const float4 o = toHint - unit * Dot(toHint, unit);
        EXPECT_NEAR(Dot(h, o) / (std::sqrt(Dot(h, h)) * std::sqrt(Dot(o, o))), 1.0f, 1e-3f);
        EXPECT_LT(Distance(At(leg.end), goal), 1e-3f) << "the foot stays on its goal";
        ExpectInStep();
    }
}

namespace
{
// Adds what the whole solve needs to the limb fixture: a reset human pose for the goals and a
// scratch pose of the same skeleton.
class HumanIK : public HumanLimb
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the scratch pose is made from the skeleton and
        // allocator it fills.
        HumanLimb::SetUp();
        scratch = CreateSkeletonPose(*skeleton, blob);
        ResetHumanPose(pose);
    }
    void Solve() { SolveHumanIK(*human, pose, *local, *global, *scratch); }
    SkeletonPose* scratch = nullptr;
    HumanPose pose;
};
} // namespace

TEST_F(HumanIK, ZeroWeightsLeaveTheSkeletonUnchanged)
{
    // Positions and hints are set while their weights stay as the reset left them, so a solve that
    // ignored the weights would move the limbs.
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_X.t = {1, 2, 3, 0};
        goal.m_HintT = {0, 0, 5, 0};
    }
    pose.m_LookAtPosition = {0, 2, 4, 0};
    std::vector<xform> before(local->m_X.Get(), local->m_X.Get() + local->m_Count);
    Solve();
    // With x at zero the look-at must do nothing, even though the other three components are 1.
    // The pose is compared after both solves, and exactly, so renormalizing an untouched rotation
    // would already fail.
    pose.m_LookAtWeight = {0, 1, 1, 1};
    Solve();
    for (uint32_t node = 0; node < local->m_Count; ++node)
    {
        EXPECT_EQ(local->m_X[node].t.x, before[node].t.x);
        EXPECT_EQ(local->m_X[node].q.x, before[node].q.x);
        EXPECT_EQ(local->m_X[node].q.w, before[node].q.w);
    }
}

TEST_F(HumanIK, FootGoalsAreReachedOrStretchedToward)
{
    const Limb right{kRightUpperLeg, kRightLowerLeg, kRightFoot};
    // The left goal is about 0.68 from the hip and can be reached. The right one is 4 below its
    // hip, so that leg can only stretch toward it.
    pose.m_GoalArray[0].m_X.t = At(leg.top) + float4{0.1f, -0.6f, 0.3f, 0};
    pose.m_GoalArray[0].m_WeightT = 1.0f;
    pose.m_GoalArray[1].m_X.t = At(right.top) + float4{0, -4.0f, 0, 0};
    pose.m_GoalArray[1].m_WeightT = 1.5f; // clamped to 1
    Solve();
    EXPECT_LT(Distance(At(leg.end), pose.m_GoalArray[0].m_X.t), 1e-3f * legLength);
    const float stretched =
        Distance(At(right.top), At(right.middle)) + Distance(At(right.middle), At(right.end));
    // The baseline was measured on the left leg, so these bounds need a human whose legs are
    // equally long. The upper bound also shows the weight of 1.5 doesn't enlarge the allowance.
    EXPECT_GT(stretched, legLength);
    EXPECT_LE(stretched, legLength * (1.0f + human->m_LegStretch) + 1e-5f);
}

TEST_F(HumanIK, AHintTurnsTheKneeAndARotationGoalTurnsTheFoot)
{
    pose.m_GoalArray[0].m_X.t = At(leg.top) + float4{0, -0.6f, 0, 0};
    pose.m_GoalArray[0].m_X.q = NormalizeQuat({0.1f, 0.4f, 0.05f, 1});
    pose.m_GoalArray[0].m_WeightT = 1.0f;
    pose.m_GoalArray[0].m_WeightR = 1.0f;
    pose.m_GoalArray[0].m_HintT = At(leg.middle) + float4{0, 0, 1, 0};
    pose.m_GoalArray[0].m_HintWeightT = 1.0f;
    Solve();
    EXPECT_GT(local->m_X[leg.middle].q.w * local->m_X[leg.middle].q.w, 0.0f);
    // The goal is straight below the hip, so hip and foot share the same z, and a positive z here
    // can come only from the knee bending forward.
    const float4 knee = At(leg.middle) - (At(leg.top) + At(leg.end)) * 0.5f;
    EXPECT_GT(knee.z, 0.0f) << "the knee bends toward the hint in front";
    // A rotation goal is given in the frame of the bone's axes. The node's global rotation must be
    // converted before it can be compared with the goal.
    const float4 foot = BoneAxisRotation(*skeleton, leg.end, global->m_X[leg.end].q);
    EXPECT_NEAR(std::fabs(Dot(foot, pose.m_GoalArray[0].m_X.q)), 1.0f, 1e-3f);
    EXPECT_LT(Distance(At(leg.end), pose.m_GoalArray[0].m_X.t), 1e-3f);
}

TEST_F(HumanIK, LookAtTurnsTheHeadTowardTheTarget)
{
    const int32_t head = kHead;
    // Returns the cosine between the head's forward axis and the direction to the target, 1 when
    // it looks straight at it. A head facing along z would score 1 / sqrt(6), about 0.41, for the
    // offset used below. It reads the global pose at each call, so the second call sees the solved
    // head.
    auto facing = [&](float4 target)
    {
        const float4 forward =
            RotateVector(BoneAxisRotation(*skeleton, head, global->m_X[head].q), {0, 0, 1, 0});
        const float4 to = target - At(head);
        return Dot(forward, to) / std::sqrt(Dot(to, to));
    };
    pose.m_LookAtPosition = At(head) + float4{2, 1, 1, 0};
    const float before = facing(pose.m_LookAtPosition);
    pose.m_LookAtWeight = {1, 0.5f, 1, 1};
    Solve();
    const float after = facing(pose.m_LookAtPosition);
    EXPECT_GT(after, before + 0.1f);
    // A degenerate turn would show up as NaN, which the comparison above would catch only if it
    // reached the head.
    for (uint32_t node = 0; node < local->m_Count; ++node)
        EXPECT_TRUE(std::isfinite(local->m_X[node].q.w));
}

TEST_F(HumanIK, DefaultHintsSitAtTheElbowsAndInFrontOfTheKnees)
{
    human->m_Scale = 2.0f;
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        const Limb limb = GoalLimb(*human, k);
        const float4 hint = DefaultGoalHint(*human, *global, k);
        float4 expected = At(limb.middle);
        // Goals 0 and 1 are the legs, and their hint is moved off the knee by 0.5 at this scale,
        // along the negative z of the foot's bone axes. The arms, goals 2 and 3, have their hint
        // on the elbow itself.
        if (k < 2)
            expected = expected - RotateVector(BoneAxisRotation(*skeleton, limb.end, global->m_X[limb.end].q),
                                               {0, 0, 1, 0}) *
                                      0.5f;
        EXPECT_LT(Distance(hint, expected), 1e-6f);
    }
}

TEST_F(HumanIK, FittingALimbMovesTheEndTwistOntoTheMiddleBone)
{
    const Limb arm = GoalLimb(*human, 2);
    for (uint32_t i = 0; i < skeleton->m_AxesCount; ++i)
        skeleton->m_AxesArray[i].m_Type = 0;
    // The arm lies along x; twist the hand about it.
    local->m_X[arm.end].q = NormalizeQuat({0.3f, 0, 0, 1});
    ComputeGlobalPose(*skeleton, *local, *global);
    const float4 hand = global->m_X[arm.end].q;
    const float4 wrist = At(arm.end);
    FitLimbRotation(*skeleton, *local, *global, arm, 1, 0.05f);
    EXPECT_NEAR(std::fabs(Dot(global->m_X[arm.end].q, hand)), 1.0f, 1e-5f)
        << "the hand keeps its orientation";
    EXPECT_LT(Distance(At(arm.end), wrist), 1e-5f);
    // The x of a pure twist is the sine of half its angle, so 0.05 degrees corresponds to about
    // 4.4e-4. The forearm's bound of 0.1 stands for about 11.5 degrees, well under the twist put
    // in.
    EXPECT_LT(std::fabs(local->m_X[arm.end].q.x), 4e-4f) << "no twist left in the hand (0.05 degrees)";
    EXPECT_GT(std::fabs(local->m_X[arm.middle].q.x), 0.1f) << "the forearm took it";
    ExpectInStep();

    // Below the threshold nothing moves.
    const float4 forearm = local->m_X[arm.middle].q;
    // The first fit left less twist than the 0.05 threshold, so a second fit must keep the forearm
    // bit for bit and not creep a little on every call.
    FitLimbRotation(*skeleton, *local, *global, arm, 1, 0.05f);
    EXPECT_EQ(local->m_X[arm.middle].q.x, forearm.x);
}

namespace
{
// The chain from the limb's top composed afresh from the local pose gives the
// bits the solvers left in the global pose: a solver that recomposes only
// part of the chain leaves nothing stale.
void ExpectBitsOfAFreshChain(const Skeleton& skeleton, const SkeletonPose& local, const SkeletonPose& global,
                             const Limb& limb, bool withEnd, const char* what)
{
    memory::ChainedAllocator heap;
    SkeletonPose* fresh = CreateSkeletonPose(skeleton, heap);
    // Starting from a copy keeps the nodes above the limb as the solver saw them, so only the
    // chain from top to end is composed again.
    CopySkeletonPose(global, *fresh);
    ComputeGlobalChain(skeleton, local, *fresh, limb.end, limb.top);
    for (int32_t node : {limb.top, limb.middle, limb.end})
    {
        if (node == limb.end && !withEnd)
            continue;
        // Comparing bytes covers position, rotation and scale at once, and even tells 0 from -0.
        EXPECT_EQ(std::memcmp(&fresh->m_X[node], &global.m_X[node], sizeof(xform)), 0)
            << what << ", node " << node;
    }
}
} // namespace

TEST_F(HumanIK, SolversLeaveTheChainWithTheBitsOfAFreshComposition)
{
    const Limb arm = GoalLimb(*human, 2);
    // The four solvers run one by one with a check after each, so a failure names the one that
    // left the chain stale. The leg solvers work on the pose left by those before them.
    StretchLimb(*skeleton, *local, *global, leg, At(leg.top) + float4{0.2f, -3.0f, 0.5f, 0}, 0.1f);
    ExpectBitsOfAFreshChain(*skeleton, *local, *global, leg, true, "stretch");
    SolveLimb(*skeleton, *local, *global, leg, At(leg.top) + float4{0.1f, -0.6f, 0.3f, 0}, 0.8f);
    ExpectBitsOfAFreshChain(*skeleton, *local, *global, leg, true, "solve");
    SolveLimbHint(*skeleton, *local, *global, leg, At(leg.middle) + float4{1, 0, 1, 0}, 1.0f, 0.05f);
    ExpectBitsOfAFreshChain(*skeleton, *local, *global, leg, true, "hint");
    local->m_X[arm.end].q = NormalizeQuat({0.3f, 0, 0, 1});
    ComputeGlobalPose(*skeleton, *local, *global);
    FitLimbRotation(*skeleton, *local, *global, arm, 1, 0.05f);
    ExpectBitsOfAFreshChain(*skeleton, *local, *global, arm, true, "fit");

    // The whole solve, with the look-at, goals at every limb and hints; a
    // rotation goal sets the end's global rotation itself.
    const float4 offsets[kGoalCount] = {
        {0.1f, -0.6f, 0.3f, 0}, {-0.1f, -0.7f, 0.1f, 0}, {0.3f, -0.2f, 0.2f, 0}, {-0.3f, -0.1f, 0.3f, 0}};
    for (const float rotationWeight : {0.0f, 1.0f})
    {
        // Both poses go back to the reference, so the second pass doesn't start from the limbs
        // solved in the first and its goals are placed from the same tops.
        CopySkeletonPose(*human->m_SkeletonPose, *local);
        ComputeGlobalPose(*skeleton, *local, *global);
        for (int k = 0; k < static_cast<int>(kGoalCount); ++k)
        {
            const Limb limb = GoalLimb(*human, k);
            HumanGoal& goal = pose.m_GoalArray[k];
            goal.m_X.t = At(limb.top) + offsets[k];
            goal.m_X.q = NormalizeQuat({0.1f * float(k), 0.2f, -0.1f, 1});
            goal.m_WeightT = goal.m_HintWeightT = 1.0f;
            goal.m_WeightR = rotationWeight;
            goal.m_HintT = At(limb.middle) + float4{0, 0, 1, 0};
        }
        pose.m_LookAtPosition = {1, 2, 3, 0};
        pose.m_LookAtWeight = {1, 0.5f, 1, 1};
        Solve();
        for (int k = 0; k < static_cast<int>(kGoalCount); ++k)
            ExpectBitsOfAFreshChain(*skeleton, *local, *global, GoalLimb(*human, k), rotationWeight == 0.0f,
                                    rotationWeight == 0.0f ? "solve" : "solve with rotation goals");
    }
}

namespace
{
// The limb goals of SolveHumanIK one limb after another through the limb
// solvers: position goal and hint of each limb in turn, then the rotation
// goals. The solve must give these bits whatever order it takes the limbs in.
void SolveGoalsInTurn(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    auto clamp01 = [](float w) { return std::clamp(w, 0.0f, 1.0f); };
    // Records which limbs already had their chain recomposed. Each solver leaves its own chain in
    // step, so a limb needs this only once, before its first solver.
    bool inStep[kGoalCount] = {};
    for (int k = 0; k < static_cast<int>(kGoalCount); ++k)
    {
        const HumanGoal& goal = pose.m_GoalArray[k];
        const Limb limb = GoalLimb(human, k);
        if (goal.m_WeightT > 0.0f)
        {
            const float w = clamp01(goal.m_WeightT);
            // Earlier steps may have changed local rotations above this limb, so its global chain
            // can lag behind and has to be composed before the end's position is read.
            ComputeGlobalChain(skeleton, local, global, limb.end, limb.top);
            inStep[k] = true;
            const float4 end = global.m_X[limb.end].t;
            const float stretch = w * (k >= 2 ? human.m_ArmStretch : human.m_LegStretch);
            // The stretch aims only part of the way and gets only part of the allowance. With
            // weight 0.5 and a goal 2 away from the end, it aims at a point 1 away with half the
            // allowance. SolveLimb then takes the full goal and applies the weight itself.
            StretchLimb(skeleton, local, global, limb, end + (goal.m_X.t - end) * w, stretch);
            SolveLimb(skeleton, local, global, limb, goal.m_X.t, w);
        }
        if (goal.m_HintWeightT > 0.0f)
        {
            if (!inStep[k])
                ComputeGlobalChain(skeleton, local, global, limb.end, limb.top);
            inStep[k] = true;
            SolveLimbHint(skeleton, local, global, limb, goal.m_HintT, clamp01(goal.m_HintWeightT), 0.05f);
        }
    }
    // Rotation goals wait until every position goal and hint is done, since those turn the bones
    // above the end and would carry its rotation along.
    for (int k = 0; k < static_cast<int>(kGoalCount); ++k)
    {
        const HumanGoal& goal = pose.m_GoalArray[k];
        const Limb limb = GoalLimb(human, k);
        if (!(goal.m_WeightR > 0.0f))
            continue;
        if (!inStep[k])
            ComputeGlobalChain(skeleton, local, global, limb.end, limb.top);
        const float4 current = BoneAxisRotation(skeleton, limb.end, global.m_X[limb.end].q);
        // Picks the sign of the goal nearer to the current rotation. Otherwise the blend below
        // could take the long way round, or come close to zero when the two are almost opposite.
        const float4 wanted = AlignHemisphere(goal.m_X.q, current);
        SetEndRotation(skeleton, local, global, limb,
                       NormalizeQuat(current + (wanted - current) * clamp01(goal.m_WeightR)));
    }
}
} // namespace

TEST_F(HumanIK, TheLimbsGetTheBitsOfSolvingThemInTurn)
{
    struct Case
    {
        const char* name;
        float weightT[kGoalCount];
        float hintWeight[kGoalCount];
        float weightR[kGoalCount];
        bool lookAt;
        // Human bones put on other nodes, so that the limbs are not
        // independent and the solve must keep to their order.
        std::vector<std::pair<int, int32_t>> remap;
    };
    // The first four cases use separate limbs with full, partial, over-large or missing weights.
    // The last three remap bones so that limbs share nodes or hang from one another; there,
    // solving a limb early or from stale parents would change the bits.
    const Case cases[] = {
        {"every goal and hint", {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, true, {}},
        {"partial weights", {0.3f, 0.7f, 1.5f, 0.5f}, {0.5f, 0, 0.25f, 1}, {0, 0.5f, 0, 0.2f}, false, {}},
        {"hints without position goals", {0, 1, 0, 0}, {1, 1, 0.6f, 0}, {0.5f, 0, 0, 1}, true, {}},
        {"one arm", {0, 0, 0.8f, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, false, {}},
        {"both arms on the same nodes",
         {0, 0, 1, 0.6f},
         {0, 0, 0.5f, 1},
         {0, 0, 0, 0},
         false,
         {{kRightUpperArm, kLeftUpperArm}, {kRightLowerArm, kLeftLowerArm}, {kRightHand, kLeftHand}}},
        {"a limb holding the node above another's top",
         {0, 0, 1, 1},
         {0, 0, 1, 1},
         {0, 0, 1, 1},
         false,
         {{kLeftUpperArm, kChest}, {kLeftLowerArm, kRightShoulder}, {kLeftHand, kRightShoulder}}},
        {"a leg from the root", {1, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, true, {{kLeftUpperLeg, kHips}}},
    };
    // The second offset puts the right leg's goal 4 below its hip, out of reach, so the cases that
    // weight it also run the stretch.
    const float4 offsets[kGoalCount] = {
        {0.1f, -0.6f, 0.3f, 0}, {-0.1f, -4.0f, 0.1f, 0}, {0.3f, -0.2f, 0.2f, 0}, {-0.3f, -0.1f, 0.3f, 0}};
    SkeletonPose* expectedLocal = CreateSkeletonPose(*skeleton, blob);
    SkeletonPose* expectedGlobal = CreateSkeletonPose(*skeleton, blob);
    const size_t bytes = local->m_Count * sizeof(xform);
    for (const Case& c : cases)
    {
        // Undoes the remapping left by the case before, then applies this one's.
        for (int32_t bone = 0; bone < static_cast<int32_t>(kHumanBoneCount); ++bone)
            human->m_HumanBoneIndex[bone] = bone;
        for (const auto& [bone, node] : c.remap)
            human->m_HumanBoneIndex[bone] = node;
        for (uint32_t seed = 0; seed < 3; ++seed)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", pose " << seed);
            // The reference pose, then bent at every human bone; the last
            // global pose lags the bends, so that each limb must be brought
            // in step before its first solver.
            std::mt19937 random(seed);
            std::uniform_real_distribution<float> unit(-0.3f, 0.3f);
            CopySkeletonPose(*human->m_SkeletonPose, *local);
            ComputeGlobalPose(*skeleton, *local, *global);
            // Seed 0 keeps the reference pose, seed 1 bends the bones and recomputes the global
            // pose, and seed 2 bends them but leaves the global pose behind. The fixed seeds make
            // each run repeat the same numbers.
            for (uint32_t node = 0; seed > 0 && node < kHumanBoneCount; ++node)
                local->m_X[node].q = NormalizeQuat({unit(random), unit(random), unit(random), 1});
            if (seed == 1)
                ComputeGlobalPose(*skeleton, *local, *global);
            // Needed because the look-at is written only in cases that ask for it; without the
            // reset it would carry over from the case before.
            ResetHumanPose(pose);
            for (int k = 0; k < static_cast<int>(kGoalCount); ++k)
            {
                const Limb limb = GoalLimb(*human, k);
                HumanGoal& goal = pose.m_GoalArray[k];
                goal.m_X.t = At(limb.top) + offsets[k] + float4{unit(random), unit(random), unit(random), 0};
                goal.m_X.q = NormalizeQuat({0.1f * float(k), 0.2f, unit(random), 1});
                goal.m_HintT = At(limb.middle) + float4{unit(random), 0, 1, 0};
                goal.m_WeightT = c.weightT[k];
                goal.m_HintWeightT = c.hintWeight[k];
                goal.m_WeightR = c.weightR[k];
            }
            if (c.lookAt)
            {
                pose.m_LookAtPosition = {1, 2, 3, 0};
                pose.m_LookAtWeight = {1, 0.5f, 1, 1};
            }
            // The look-at alone (it comes before the limbs), then the limbs
            // in turn.
            CopySkeletonPose(*local, *expectedLocal);
            CopySkeletonPose(*global, *expectedGlobal);
            // Clearing the goal weights makes the real solve do only its look-at, so the reference
            // needs no look-at code of its own. Where the case has none, this step leaves the
            // goals to do all the work.
            HumanPose lookAtOnly = pose;
            for (HumanGoal& goal : lookAtOnly.m_GoalArray)
                goal.m_WeightT = goal.m_HintWeightT = goal.m_WeightR = 0.0f;
            SolveHumanIK(*human, lookAtOnly, *expectedLocal, *expectedGlobal, *scratch);
            SolveGoalsInTurn(*human, pose, *expectedLocal, *expectedGlobal);

            const std::vector<xform> before(local->m_X.Get(), local->m_X.Get() + local->m_Count);
            Solve();
            EXPECT_EQ(std::memcmp(local->m_X.Get(), expectedLocal->m_X.Get(), bytes), 0);
            EXPECT_EQ(std::memcmp(global->m_X.Get(), expectedGlobal->m_X.Get(), bytes), 0);
            // Guards against an empty success, in which both ways agree because neither moved
            // anything.
            EXPECT_NE(std::memcmp(local->m_X.Get(), before.data(), bytes), 0) << "the goals moved the limbs";
        }
    }
}
