/*
 * Checks the steps that turn an evaluated human pose into an avatar pose: moving the pivot,
 * accumulating root motion, steadying the feet, solving the goals and writing the result. The
 * steps share the memory, workspace and output records and read what earlier steps left there, so
 * a test either sets those fields by hand for one step or runs several in order. One fixture lets
 * the test choose its avatar; the other prepares a rooted humanoid with a local and a matrix
 * output.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Kinetra/Avatar/AvatarSteps.h"
#include "Runtime/Animation/Kinetra/tests/KinetraAvatarBuilder.h"

using namespace kinetra;

namespace
{
bool Finite(const float4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// Compares w too, so the expected value must state it. A tolerance of 0 asks for equal values, for
// fields that a step must copy or leave alone.
void ExpectNear(const float4& a, const float4& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

// The records of one animated humanoid (or generic avatar) on the heap.
class AvatarSteps : public testing::Test
{
protected:
    // Called by the tests because the avatar differs between them. A second call must follow
    // TearDown, or the first set of heap records is lost. Root motion is not applied in the
    // output, so a generic avatar has a record only if a root-motion bone is given.
    void Bind(bool human, int32_t rootMotionBone = -1)
    {
        constant = human ? kinetra_testing::BuildHumanoidAvatar(blob)
                         : kinetra_testing::BuildGenericAvatar(blob, rootMotionBone);
        memory = CreateAvatarMemory(*constant, heap);
        workspace = CreateAvatarWorkspace(*constant, heap);
        input = CreateAvatarEvalInput(*constant, heap);
        output = CreateAvatarEvalOutput(*constant, true, false, heap);
    }
    void TearDown() override
    {
        DestroyAvatarEvalOutput(output, heap);
        DestroyAvatarEvalInput(input, heap);
        DestroyAvatarWorkspace(workspace, heap);
        DestroyAvatarMemory(memory, heap);
        // Cleared because tests also call TearDown between two avatars and the framework runs it
        // again at the end; that run must pass null and not a freed pointer.
        output = nullptr;
        input = nullptr;
        workspace = nullptr;
        memory = nullptr;
    }
    // Needs a humanoid avatar. Goal 0 is the left foot, goal 1 the right.
    HumanGoal& Goal(int k) { return output->m_HumanPoses[1]->m_GoalArray[k]; }

    memory::KinetraAllocator heap{kMemAnimation};
    memory::ChainedAllocator blob;
    AvatarConstant* constant = nullptr;
    AvatarMemory* memory = nullptr;
    AvatarWorkspace* workspace = nullptr;
    AvatarEvalInput* input = nullptr;
    AvatarEvalOutput* output = nullptr;
};
} // namespace

TEST_F(AvatarSteps, ThePivotMovesTowardTheSlowerFoot)
{
    struct Case
    {
        const char* name;
        float dt;
        float leftStep, rightStep;
        float horizontalWeight;
        float weight;
    };
    // The weight is the left foot's share of both speeds, blended from the neutral 0.5 by the
    // horizontal weight. In the last row the speeds are 1 / 0.5 = 2 and 3 / 0.5 = 6, the share is
    // 2 / 8 = 0.25, and half the way from 0.5 to it gives 0.375.
    const Case cases[] = {
        {"no time", 0.0f, 0.0f, 1.0f, 1.0f, 0.5f},
        {"equal speeds", 0.5f, 1.0f, 1.0f, 1.0f, 0.5f},
        {"left still", 0.5f, 0.0f, 1.0f, 1.0f, 0.0f},
        {"right still", 0.5f, 1.0f, 0.0f, 1.0f, 1.0f},
        {"left still, no horizontal weight", 0.5f, 0.0f, 1.0f, 0.0f, 0.5f},
        {"left slower by half", 0.5f, 1.0f, 3.0f, 0.5f, 0.375f},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Bind(true);
        RootMotionRecord& record = *output->m_RootMotion;
        record.m_DeltaTime = test.dt;
        record.m_HorizontalWeight = test.horizontalWeight;
        const float4 left{1, 0, 0, 0};
        const float4 right{-1, 0, 2, 0};
        Goal(0).m_X.t = left;
        Goal(1).m_X.t = right;
        record.m_PrevLeftFootX.t = left - float4{0, 0, test.leftStep, 0};
        record.m_PrevRightFootX.t = right - float4{0, 0, test.rightStep, 0};
        UpdateAvatarPivot(*constant, *memory, *workspace, *output);
        EXPECT_FLOAT_EQ(memory->m_PivotWeight, test.weight);
        // Weight 0 puts the pivot on the left foot and 1 on the right; 0.375 gives (0.25, 0,
        // 0.75).
        ExpectNear(memory->m_Pivot, left + (right - left) * test.weight, 1e-6f);
        // No correction on the first evaluation.
        ExpectNear(record.m_Velocity, {0, 0, 0, 0}, 0.0f);
        TearDown();
    }
}

TEST_F(AvatarSteps, TheRootMotionTurnsAboutTheKeptPivotAndMovesTheBody)
{
    Bind(true);
    constant->m_Human->m_Scale = 2.0f;
    RootMotionRecord& record = *output->m_RootMotion;
    // Velocity 2 over 0.5 is a displacement of 1. The kept pivot adds its x of 1, while its height
    // of 5 is ignored, so the displacement becomes 2 and the stored velocity 2 / 0.5 = 4. The
    // scale of 2 then moves the body by 4.
    record.m_DeltaTime = 0.5f;
    record.m_Velocity = {2, 0, 0, 0};
    // The first evaluation makes no correction, so the flag must be off for the kept pivot to
    // count.
    memory->m_FirstEval = false;
    memory->m_Pivot = {1, 5, 0, 0};
    UpdateAvatarPivot(*constant, *memory, *workspace, *output);
    // The previous pivot is the origin (both previous feet there): the
    // horizontal part of the kept pivot joins the displacement.
    ExpectNear(record.m_Velocity, {4, 0, 0, 0}, 1e-5f);
    // Displacement 2 by the human's scale.
    ExpectNear(workspace->m_BodyX.t, {4, 0, 0, 0}, 1e-5f);

    // Step 2 takes the corrected displacement, scaled likewise.
    EXPECT_TRUE(AccumulateAvatarX(*constant, *memory, *output, false));
    // Relies on UpdateAvatarPivot having run first: the corrected velocity gives 4 * 0.5 * 2 = 4.
    ExpectNear(memory->m_AvatarX.t, {4, 0, 0, 0}, 1e-5f);
}

TEST_F(AvatarSteps, AGenericAvatarOnlyAccumulatesItsRootMotion)
{
    Bind(false, 4);
    RootMotionRecord& record = *output->m_RootMotion;
    record.m_DeltaTime = 0.25f;
    record.m_Velocity = {4, 0, -8, 0};
    memory->m_AvatarX.t = {1, 1, 1, 0};
    // The pivot and foot steps must do nothing without a human, so their fields are compared with
    // this copy.
    const AvatarMemory before = *memory;
    UpdateAvatarPivot(*constant, *memory, *workspace, *output);
    StabilizeFoot(0, *constant, *input, *memory, *workspace, *output);
    EXPECT_EQ(memory->m_PivotWeight, before.m_PivotWeight);
    ExpectNear(memory->m_Pivot, before.m_Pivot, 0.0f);
    ExpectNear(memory->m_LeftFootX.t, before.m_LeftFootX.t, 0.0f);

    ASSERT_TRUE(AccumulateAvatarX(*constant, *memory, *output, false));
    // The velocity over 0.25 is (1, 0, -2), added to the start (1, 1, 1) with no human scale.
    ExpectNear(memory->m_AvatarX.t, {2, 1, -1, 0}, 1e-6f);
    TearDown();

    // Without a root-motion bone or curves nothing moves.
    Bind(false);
    EXPECT_EQ(output->m_RootMotion, nullptr);
    EXPECT_FALSE(AccumulateAvatarX(*constant, *memory, *output, false));
}

TEST_F(AvatarSteps, ASlowBodyFreezesAStillFootAndAFastOneLetsItFollow)
{
    for (const bool fast : {false, true})
    {
        SCOPED_TRACE(fast);
        Bind(true);
        input->m_LimitFootFollow = true;
        input->m_DeltaTime = 0.1f;
        memory->m_FirstEval = false;
        memory->m_LeftFootX.t = {0.1f, 0, 0, 0};
        memory->m_LeftFootX.q = NormalizeQuat({0, 0.2f, 0, 1});
        // 0.09 units per second is still; 2 is fast enough to cover 0.05 in 0.1 s.
        workspace->m_BodyX.t = {fast ? 0.2f : 0.009f, 0, 0, 0};
        // The goal lies 0.05 ahead of the remembered foot with the same rotation, so only the
        // position is in question: the slow body holds it at 0.1, the fast one lets it reach 0.15.
        Goal(0).m_X.t = {0.15f, 0, 0, 0};
        Goal(0).m_X.q = memory->m_LeftFootX.q;
        // Copied first, because StabilizeFoot overwrites the remembered foot.
        const xform kept = memory->m_LeftFootX;
        StabilizeFoot(0, *constant, *input, *memory, *workspace, *output);
        EXPECT_EQ(Goal(0).m_WeightT, 1.0f);
        EXPECT_EQ(Goal(0).m_WeightR, 1.0f);
        ExpectNear(Goal(0).m_X.t, fast ? float4{0.15f, 0, 0, 0} : kept.t, 1e-5f);
        // The kept foot moves with the goal.
        ExpectNear(memory->m_LeftFootX.t, Goal(0).m_X.t, 0.0f);
        TearDown();
    }
}

TEST_F(AvatarSteps, RotationsWithAZeroScalarPartStayFinite)
{
    Bind(true);
    input->m_LimitFootFollow = true;
    input->m_DeltaTime = 1.0f / 30.0f;
    memory->m_FirstEval = false;
    // Both rotations are half turns with w = 0, where a formula dividing by w would give infinity
    // or NaN.
    workspace->m_BodyX.q = {0, 1, 0, 0};
    Goal(1).m_X.q = {0, 0, 1, 0};
    Goal(1).m_X.t = {0.3f, 0, 0.2f, 0};
    StabilizeFoot(1, *constant, *input, *memory, *workspace, *output);
    EXPECT_TRUE(Finite(Goal(1).m_X.t));
    EXPECT_TRUE(Finite(Goal(1).m_X.q));
    EXPECT_NEAR(Dot(Goal(1).m_X.q, Goal(1).m_X.q), 1.0f, 1e-4f);
}

TEST_F(AvatarSteps, NoTimeKeepsTheFootWhereItWas)
{
    Bind(true);
    input->m_LimitFootFollow = true;
    // No speed can be formed by dividing by zero time. The foot keeps its remembered transform,
    // here the origin without rotation, although body and goal have moved.
    input->m_DeltaTime = 0.0f;
    memory->m_FirstEval = false;
    workspace->m_BodyX.t = {3, 0, 0, 0};
    Goal(0).m_X.t = {0.5f, 0, 0, 0};
    Goal(0).m_X.q = NormalizeQuat({0.3f, 0, 0, 1});
    StabilizeFoot(0, *constant, *input, *memory, *workspace, *output);
    ExpectNear(Goal(0).m_X.t, {0, 0, 0, 0}, 0.0f);
    ExpectNear(Goal(0).m_X.q, {0, 0, 0, 1}, 1e-6f);
}

TEST_F(AvatarSteps, FeetSpacingMovesTheGoalsSidewaysOnly)
{
    for (const float spacing : {0.0f, 0.1f})
    {
        SCOPED_TRACE(spacing);
        Bind(true);
        constant->m_Human->m_FeetSpacing = spacing;
        // The tilt about x gives the rotated sideways axis a vertical part. It is cleared below
        // because spacing must not raise or lower a foot.
        const float4 rotation = NormalizeQuat({0.2f, 0.3f, 0, 1});
        for (int k = 0; k < 2; ++k)
        {
            Goal(k).m_X.t = {0.5f, 0.25f, 0, 0};
            Goal(k).m_X.q = rotation;
            StabilizeFoot(k, *constant, *input, *memory, *workspace, *output);
            // The left foot moves along its own negative z, the right along positive z.
            float4 side = RotateVector(rotation, {0, 0, (k == 0 ? -1.0f : 1.0f) * spacing, 0});
            side.y = 0;
            side.w = 0;
            ExpectNear(Goal(k).m_X.t, float4{0.5f, 0.25f, 0, 0} + side, 1e-6f);
            EXPECT_EQ(Goal(k).m_X.t.y, 0.25f);
        }
        TearDown();
    }
}

TEST(KinetraAvatarSteps, AffineToXformInvertsXformToAffine)
{
    std::vector<xform> cases(6);
    for (size_t i = 1; i < cases.size(); ++i)
    {
        const float f = static_cast<float>(i);
        cases[i].t = {f, -2 * f, 0.5f, 0};
        cases[i].q = NormalizeQuat({0.3f * f, -0.2f, 0.1f * f - 0.4f, 1.0f - 0.3f * f});
        cases[i].s = {0.5f + 0.2f * f, 1.5f, 2.0f - 0.1f * f, 1};
    }
    for (const xform& x : cases)
    {
        const xform back = AffineToXform(XformToAffine(x));
        ExpectNear(back.t, x.t, 1e-5f);
        ExpectNear(back.s, x.s, 1e-4f);
        // A quaternion and its negative are the same rotation, and the matrix cannot tell them
        // apart. For i = 4, w before normalising is 1 - 1.2 = -0.2, so the result may come back
        // negated and is aligned first.
        ExpectNear(AlignHemisphere(back.q, x.q), x.q, 1e-4f);
    }

    // A matrix without axes keeps the identity rotation.
    affine flat;
    flat.c[0] = {0, 0, 0, 0};
    // The 9 must not reach the translation, whose fourth component is expected to be 0.
    flat.c[3] = {1, 2, 3, 9};
    const xform result = AffineToXform(flat);
    ExpectNear(result.q, {0, 0, 0, 1}, 1e-6f);
    ExpectNear(result.t, {1, 2, 3, 0}, 0.0f);
}

namespace
{
// The humanoid steps on an avatar that is the rooted test human.
class HumanoidSteps : public testing::Test
{
protected:
    void SetUp() override
    {
        constant = kinetra_testing::BuildRootedHumanoidAvatar(blob);
        memory = CreateAvatarMemory(*constant, heap);
        workspace = CreateAvatarWorkspace(*constant, heap);
        input = CreateAvatarEvalInput(*constant, heap);
        // The hierarchy flag gives this output a local pose; the next one, without it, gets a
        // matrix pose.
        localOutput = CreateAvatarEvalOutput(*constant, true, false, heap);
        matrixOutput = CreateAvatarEvalOutput(*constant, false, false, heap);
        kinetra_testing::FillRandomHumanPose(*localOutput->m_HumanPoses[1], 21);
        // Not the identity, so a step that left out the avatar's own transform would be noticed.
        memory->m_AvatarX.t = {0.5f, 0, 1, 0};
        memory->m_AvatarX.q = NormalizeQuat({0, 0.3f, 0, 1});
    }
    void TearDown() override
    {
        DestroyAvatarEvalOutput(matrixOutput, heap);
        DestroyAvatarEvalOutput(localOutput, heap);
        DestroyAvatarEvalInput(input, heap);
        DestroyAvatarWorkspace(workspace, heap);
        DestroyAvatarMemory(memory, heap);
    }
    memory::KinetraAllocator heap{kMemAnimation};
    memory::ChainedAllocator blob;
    AvatarConstant* constant = nullptr;
    AvatarMemory* memory = nullptr;
    AvatarWorkspace* workspace = nullptr;
    AvatarEvalInput* input = nullptr;
    AvatarEvalOutput* localOutput = nullptr;
    AvatarEvalOutput* matrixOutput = nullptr;
};
} // namespace

TEST_F(HumanoidSteps, ThePoseBecomesTheHumanSkeletonAndItsGoalsAreSolvedAndKept)
{
    HumanPose& pose = *localOutput->m_HumanPoses[1];
    // Worked out before the step, so the expected root does not depend on anything the step
    // changes.
    const xform root = ComposeXform(memory->m_AvatarX, pose.m_RootX);
    EvaluateHumanPoseOutput(*constant, *input, *memory, *workspace, *localOutput, true);
    ExpectNear(workspace->m_HumanPoses[0]->m_X[0].t, root.t, 1e-5f);
    for (const HumanGoal& goal : pose.m_GoalArray)
    {
        EXPECT_EQ(goal.m_WeightT, 0.0f);
        EXPECT_EQ(goal.m_HintWeightT, 0.0f);
    }

    // No goal is active: the pass keeps the feet and leaves the pose.
    workspace->m_SolveGoals = true;
    const xform before = workspace->m_HumanPoses[0]->m_X[5];
    SolveHumanGoals(*constant, *memory, *workspace, *localOutput);
    ExpectNear(memory->m_LeftFootX.t, pose.m_GoalArray[0].m_X.t, 0.0f);
    ExpectNear(memory->m_RightFootX.q, pose.m_GoalArray[1].m_X.q, 0.0f);
    ExpectNear(workspace->m_HumanPoses[0]->m_X[5].q, before.q, 0.0f);

    // A foot goal at full weight is reached in the human skeleton.
    const Human& human = *constant->m_Human;
    const int32_t foot = human.m_HumanBoneIndex[kLeftFoot];
    // Pose 0 holds the local transforms and pose 1 serves as scratch space for the global ones.
    // The target is the foot's present global position plus a small offset, which keeps it within
    // reach.
    ComputeGlobalPose(*human.m_Skeleton, *workspace->m_HumanPoses[0], *workspace->m_HumanPoses[1]);
    const float4 target = workspace->m_HumanPoses[1]->m_X[foot].t + float4{0.05f, 0.1f, 0.05f, 0};
    pose.m_GoalArray[0].m_X.t = target;
    pose.m_GoalArray[0].m_WeightT = 1.0f;
    SolveHumanGoals(*constant, *memory, *workspace, *localOutput);
    // The solve changes the local pose, so the global one is computed again.
    ComputeGlobalPose(*human.m_Skeleton, *workspace->m_HumanPoses[0], *workspace->m_HumanPoses[1]);
    ExpectNear(workspace->m_HumanPoses[1]->m_X[foot].t, target, 1e-3f);
    // Solving uses up the weight, so a goal must be given its weight again before the next solve.
    EXPECT_EQ(pose.m_GoalArray[0].m_WeightT, 0.0f);
}

TEST_F(HumanoidSteps, TheLocalAndTheMatrixAvatarPoseAgree)
{
    EvaluateHumanPoseOutput(*constant, *input, *memory, *workspace, *localOutput, true);
    workspace->m_SolveGoals = true;
    SolveHumanGoals(*constant, *memory, *workspace, *localOutput);
    // Saves the solved pose so that both writes start from the same input, whatever the first one
    // leaves in the workspace.
    SkeletonPose* kept = CreateSkeletonPose(*constant->m_Human->m_Skeleton, blob);
    CopySkeletonPose(*workspace->m_HumanPoses[0], *kept);
    WriteHumanToAvatarPose(*constant, *memory, *workspace, *localOutput);
    CopySkeletonPose(*kept, *workspace->m_HumanPoses[0]);
    WriteHumanToAvatarPose(*constant, *memory, *workspace, *matrixOutput);

    const Skeleton& skeleton = *constant->m_AvatarSkeleton;
    SkeletonPose* global = CreateSkeletonPose(skeleton, blob);
    ComputeGlobalPose(skeleton, *localOutput->m_LocalPose, *global);
    MatrixSkeletonPose* matrices = CreateMatrixSkeletonPose(skeleton, blob);
    // Both outputs hold transforms relative to the parent, so each is brought to global space in
    // its own form before the matrix columns are compared node by node.
    ComputeGlobalPose(skeleton, *matrixOutput->m_MatrixPose, *matrices);
    for (uint32_t node = 0; node < skeleton.m_Count; ++node)
    {
        SCOPED_TRACE(node);
        const affine expected = XformToAffine(global->m_X[node]);
        for (int c = 0; c < 4; ++c)
            ExpectNear(matrices->m_X[node].c[c], expected.c[c], 1e-4f);
    }
    // The avatar root is the accumulated transform.
    ExpectNear(localOutput->m_LocalPose->m_X[0].t, memory->m_AvatarX.t, 1e-6f);
}
