/*
 * Feeds muscle values through the conversion on a built test human and checks the rotations,
 * centres and goals that come out. The first fixture calls the single steps directly: muscles to a
 * rotation and back, folding of missing bones, the body frame and twist. The second runs the full
 * conversion from a human pose to a skeleton pose. Many checks derive the expected value in closed
 * form, while the last two tests hold the results to recorded numbers. Those numbers come from
 * seeded generators, so the count and order of random draws are part of the test data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Runtime/Animation/Kinetra/Human/HumanSolve.h"
#include "Runtime/Animation/Kinetra/tests/KinetraAvatarBuilder.h"
#include "Runtime/Animation/Kinetra/tests/KinetraHumanBuilder.h"

using namespace kinetra;

namespace
{
constexpr float kDegrees40 = 40.0f * kDegreesToRadians;

// A quaternion and its negation are the same rotation, so a is first brought to the sign of b; (0,
// 0, 0, -1) then matches (0, 0, 0, 1). The tolerance applies to each component, not to an angle.
void ExpectSameRotation(float4 a, float4 b, float tolerance)
{
    const float4 aligned = AlignHemisphere(a, b);
    EXPECT_NEAR(aligned.x, b.x, tolerance);
    EXPECT_NEAR(aligned.y, b.y, tolerance);
    EXPECT_NEAR(aligned.z, b.z, tolerance);
    EXPECT_NEAR(aligned.w, b.w, tolerance);
}

// Four independent normal samples, once normalised, are spread evenly over all rotations. Each
// call takes its samples from the caller's generator, so an added or reordered call changes every
// later rotation drawn from the same seed.
float4 RandomRotation(std::mt19937& random)
{
    std::normal_distribution<float> normal(0.0f, 1.0f);
    return NormalizeQuat({normal(random), normal(random), normal(random), normal(random)});
}

// Starts each test with local holding the reference pose and global computed from it. The human
// and the poses live in blob, so the raw pointers are never deleted and stay valid as long as the
// fixture does.
class HumanSolve : public testing::Test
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
    }
    // Uses the bone number directly as a node index, which holds while the built human keeps each
    // bone at the node of the same number. The reference lets a test edit the skeleton's axes in
    // place. The node must have axes, since an m_AxesId of -1 would index before the array.
    Axes& BoneAxes(int32_t bone) { return skeleton->m_AxesArray[skeleton->m_Node[bone].m_AxesId]; }

    memory::ChainedAllocator blob;
    Human* human = nullptr;
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
};
} // namespace

// With all muscles at zero every axis angle is zero, and only the two frames are left: m_PreQ
// times the conjugate of m_PostQ. Random frames make a swapped order or a forgotten conjugate
// show, which identity frames would hide.
TEST_F(HumanSolve, ZeroMusclesGiveTheReferenceFrames)
{
    std::mt19937 random(5);
    for (uint32_t node = 0; node < skeleton->m_AxesCount; ++node)
    {
        Axes& axes = skeleton->m_AxesArray[node];
        axes.m_PreQ = RandomRotation(random);
        axes.m_PostQ = RandomRotation(random);
        // Axes 0, 1, 2 and 3 get types 0 to 3 and axis 4 starts again at 0, so the rule is checked
        // for each of the four types.
        axes.m_Type = node % 4;
    }
    float muscles[kBodyMuscleCount] = {};
    ApplyBodyMuscles(*human, muscles, *local);
    float fingers[kHandMuscleCount] = {};
    ApplyHandMuscles(*human->m_LeftHand, *skeleton, fingers, *local);
    for (int32_t bone = 1; bone < kHumanBoneCount; ++bone)
    {
        SCOPED_TRACE(kHumanBoneNames[bone]);
        const Axes& axes = BoneAxes(bone);
        ExpectSameRotation(local->m_X[bone].q,
                           NormalizeQuat(MultiplyQuat(axes.m_PreQ, ConjugateQuat(axes.m_PostQ))), 1e-5f);
    }
    // One finger node stands for the path through ApplyHandMuscles; the loop above covers the body
    // bones only.
    const uint32_t finger = kinetra_testing::kLeftFingerNode + 4;
    const Axes& axes = skeleton->m_AxesArray[finger];
    ExpectSameRotation(local->m_X[finger].q,
                       NormalizeQuat(MultiplyQuat(axes.m_PreQ, ConjugateQuat(axes.m_PostQ))), 1e-5f);
}

// A muscle of -1 turns its axis to the minimum limit exactly, and a limit of zero leaves the axis
// unturned whatever the muscle is.
TEST_F(HumanSolve, AFullMuscleReachesItsLimitAndAZeroLimitHoldsTheAxis)
{
    Axes& axes = BoneAxes(kLeftLowerArm);
    axes.m_Type = 0;
    for (const float minimum : {-kDegrees40, 0.0f})
    {
        SCOPED_TRACE(minimum);
        axes.m_Limit.m_Min = {minimum, minimum, minimum, 0};
        MusclesToRotation(*skeleton, *local, {0, 0, -1, 0}, kLeftLowerArm);
        // A quaternion holds half the angle: for -40 degrees the half is -20, giving z = -0.342
        // and w = 0.940. For the zero limit the same formula gives the identity. No frame enters
        // the expected value, so it relies on the built axes having identity frames.
        const float half = minimum * 0.5f;
        ExpectSameRotation(local->m_X[kLeftLowerArm].q, {0, 0, std::sin(half), std::cos(half)}, 2e-4f);
    }
    // A node without axes takes the muscles as a rotation's vector part.
    skeleton->m_Node[kLeftLowerArm].m_AxesId = -1;
    MusclesToRotation(*skeleton, *local, {0.5f, 0, 0, 0}, kLeftLowerArm);
    // The vector part is completed with w = 1 and then normalised: (0.5, 0, 0, 1) has length
    // 1.118, which gives (0.447, 0, 0, 0.894).
    ExpectSameRotation(local->m_X[kLeftLowerArm].q, NormalizeQuat({0.5f, 0, 0, 1}), 1e-6f);
}

// MusclesToRotation writes the bone's rotation into local and RotationToMuscles reads it from
// there, so the two must undo each other for every type, frame and mirrored axis.
TEST_F(HumanSolve, MusclesComeBackFromTheirRotation)
{
    std::mt19937 random(9);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    Axes& axes = BoneAxes(kRightUpperArm);
    // The two sides differ on each axis, so a muscle scaled by the wrong side would not come back.
    // On x, 0.5 stands for 0.5 * 0.9 = 0.45 radians, while -0.5 stands for -0.5 * 0.6 = -0.3.
    axes.m_Limit.m_Min = {-0.6f, -1.0f, -0.4f, 0};
    axes.m_Limit.m_Max = {0.9f, 0.5f, 1.2f, 0};
    axes.m_Sgn = {1, -1, -1, 1};
    for (const uint32_t type : {0u, 1u, 2u, 3u})
    {
        axes.m_Type = type;
        for (int trial = 0; trial < 20; ++trial)
        {
            SCOPED_TRACE(testing::Message() << "type " << type << " trial " << trial);
            axes.m_PreQ = RandomRotation(random);
            axes.m_PostQ = RandomRotation(random);
            float4 muscles{unit(random), unit(random), unit(random), 0};
            // Type 3 turns about y alone, so x and z leave no trace in the rotation and could only
            // come back as zero.
            if (type == 3)
                muscles.x = muscles.z = 0.0f;
            MusclesToRotation(*skeleton, *local, muscles, kRightUpperArm);
            const float4 back = RotationToMuscles(*human, *local, kRightUpperArm);
            EXPECT_NEAR(back.x, muscles.x, 2e-3f);
            EXPECT_NEAR(back.y, muscles.y, 2e-3f);
            EXPECT_NEAR(back.z, muscles.z, 2e-3f);
        }
    }
}

// Clearing the bone index is enough to make the chest count as absent. Its node stays in the
// skeleton, so the global pose from SetUp is still valid for the centre.
TEST_F(HumanSolve, WithoutAChestTheSpineTakesItsMusclesAndTheArmsPlaceItsCentre)
{
    human->m_HumanBoneIndex[kChest] = -1;
    HumanPose pose;
    ResetHumanPose(pose);
    for (int i = 0; i < 6; ++i)
        pose.m_DoFArray[i] = 0.1f * static_cast<float>(i + 1);
    FoldMissingBoneMuscles(*human, pose);
    for (int i = 0; i < 3; ++i)
    {
        // Slots 0 to 2 belong to the spine and 3 to 5 to the chest. Each spine muscle takes the
        // chest muscle three slots on: 0.1 + 0.4, 0.2 + 0.5 and 0.3 + 0.6. The chest slots must
        // end at zero, or the same bend would count twice.
        EXPECT_FLOAT_EQ(pose.m_DoFArray[i],
                        0.1f * static_cast<float>(i + 1) + 0.1f * static_cast<float>(i + 4));
        EXPECT_EQ(pose.m_DoFArray[i + 3], 0.0f);
    }
    // The weights 0.1 + 0.45 + 0.45 sum to 1, so the centre is a weighted mean of three joints and
    // moves with the body.
    const float4 expected =
        global->m_X[kSpine].t * 0.1f + (global->m_X[kLeftUpperArm].t + global->m_X[kRightUpperArm].t) * 0.45f;
    const float4 centre = SegmentCentre(*human, *global, kSpine);
    EXPECT_NEAR(centre.x, expected.x, 1e-6f);
    EXPECT_NEAR(centre.y, expected.y, 1e-6f);
    EXPECT_NEAR(centre.z, expected.z, 1e-6f);
}

// The left arm's muscles start at slot 34 and the right arm's at 43, with the two shoulder muscles
// first. Both sides get the same input, so one set of expected values serves for both.
TEST_F(HumanSolve, WithoutShouldersTheUpperArmsTakeAShareOfTheirMuscles)
{
    human->m_HumanBoneIndex[kLeftShoulder] = -1;
    human->m_HumanBoneIndex[kRightShoulder] = -1;
    HumanPose pose;
    ResetHumanPose(pose);
    pose.m_DoFArray[34] = pose.m_DoFArray[43] = 1.0f;
    pose.m_DoFArray[35] = pose.m_DoFArray[44] = 0.8f;
    pose.m_DoFArray[36] = pose.m_DoFArray[45] = 0.5f;
    FoldMissingBoneMuscles(*human, pose);
    for (const int base : {34, 43})
    {
        SCOPED_TRACE(base);
        // The upper arm keeps its own 0.5 and adds 0.15 of the shoulder's 1.0, which gives 0.65.
        EXPECT_FLOAT_EQ(pose.m_DoFArray[base + 2], 0.5f + 0.15f);
        // This slot was zero after the reset, so it holds the shoulder's share alone: 0.28125 *
        // 0.8 = 0.225.
        EXPECT_FLOAT_EQ(pose.m_DoFArray[base + 3], 0.28125f * 0.8f);
        EXPECT_EQ(pose.m_DoFArray[base], 0.0f);
        EXPECT_EQ(pose.m_DoFArray[base + 1], 0.0f);
    }
    EXPECT_EQ(pose.m_DoFArray[9], 0.0f) << "the neck is present: nothing moves to the head";
}

// Moves the whole skeleton rigidly and expects the measured body rotation and centre of mass to
// move in exactly the same way.
TEST_F(HumanSolve, TheBodyFrameFollowsTheWholeBody)
{
    // Storing the measured frame makes the reference pose the zero of the measure. BodyRotation
    // then gives the identity here, and after the move it gives the mover's rotation with nothing
    // else mixed in.
    human->m_RootX.q = BodyRotation(*human, *global);
    ExpectSameRotation(BodyRotation(*human, *global), {0, 0, 0, 1}, 1e-5f);

    // Must be taken before the move, because global is overwritten with the moved pose below.
    const float4 centre = CentreOfMass(*human, *global);
    std::mt19937 random(3);
    const xform mover{{0.5f, 0.2f, -1, 0}, RandomRotation(random), {1, 1, 1, 1}};
    SkeletonPose* moved = CreateSkeletonPose(*skeleton, blob);
    CopySkeletonPose(*local, *moved);
    // Only node 0 changes. The other nodes hang below it, so ComputeGlobalPose carries the move to
    // all of them. The mover is applied after the node's own transform, in the outer space.
    moved->m_X[0] = ComposeXform(mover, local->m_X[0]);
    ComputeGlobalPose(*skeleton, *moved, *global);
    ExpectSameRotation(BodyRotation(*human, *global), mover.q, 1e-4f);
    const float4 movedCentre = CentreOfMass(*human, *global);
    // The mover has unit scale, so a point of the body moves by the rotation and then the
    // translation.
    const float4 expected = mover.t + RotateVector(mover.q, centre);
    EXPECT_NEAR(movedCentre.x, expected.x, 1e-5f);
    EXPECT_NEAR(movedCentre.y, expected.y, 1e-5f);
    EXPECT_NEAR(movedCentre.z, expected.z, 1e-5f);
}

namespace
{
// Unlike the first fixture, it leaves local and global unfilled, since the conversion writes them.
// The third pose, check, takes a separate global computation, so a test can measure the result
// without relying on what the conversion left in global.
class HumanPoseConversion : public testing::Test
{
protected:
    void SetUp() override
    {
        human = kinetra_testing::BuildRootedHuman(blob);
        skeleton = human->m_Skeleton.Get();
        // Types 0, 1 and 2 alternate over the axes; type 3 does not occur in these tests.
        for (uint32_t i = 0; i < skeleton->m_AxesCount; ++i)
            skeleton->m_AxesArray[i].m_Type = i % 3;
        local = CreateSkeletonPose(*skeleton, blob);
        global = CreateSkeletonPose(*skeleton, blob);
        check = CreateSkeletonPose(*skeleton, blob);
    }
    memory::ChainedAllocator blob;
    Human* human = nullptr;
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
    SkeletonPose* check = nullptr;
};
} // namespace

// The conversion must place the skeleton so that its centre of mass and measured body rotation
// land on the requested root, whatever the muscles do to the limbs.
TEST_F(HumanPoseConversion, TheRootCarriesTheBodyFrame)
{
    for (uint32_t seed : {1u, 2u, 3u})
    {
        SCOPED_TRACE(seed);
        HumanPose pose, work;
        kinetra_testing::FillRandomHumanPose(pose, seed);
        std::mt19937 random(seed);
        const xform avatar{{1, 0, -2, 0}, RandomRotation(random), {1, 1, 1, 1}};
        HumanPoseToSkeleton(*human, pose, nullptr, avatar, work, *local, *global);
        // The pose's root is relative to the avatar, so the avatar transform goes on the left and
        // is applied last.
        const xform root = ComposeXform(avatar, pose.m_RootX);
        ExpectSameRotation(local->m_X[0].q, root.q, 1e-5f);

        // Measured on the pose the conversion built, the body frame is the root.
        ComputeGlobalPose(*skeleton, *local, *check);
        const float4 centre = CentreOfMass(*human, *check);
        EXPECT_NEAR(centre.x, root.t.x, 1e-4f);
        EXPECT_NEAR(centre.y, root.t.y, 1e-4f);
        EXPECT_NEAR(centre.z, root.t.z, 1e-4f);
        // BodyRotation measures relative to the frame stored in m_RootX.q, so the conjugate of
        // that frame stands on the right of the expected value.
        ExpectSameRotation(BodyRotation(*human, *check),
                           NormalizeQuat(MultiplyQuat(root.q, ConjugateQuat(human->m_RootX.q))), 1e-4f);
        // The hand goal in avatar space.
        const xform hand = ComposeXform(avatar, pose.m_GoalArray[2].m_X);
        // Goals are composed with the avatar alone, not with the body root. A hand goal is used
        // because foot goals are also raised by the foot's length.
        EXPECT_NEAR(work.m_GoalArray[2].m_X.t.x, hand.t.x, 1e-5f);
    }
}

// Converts the same pose without and with one translation offset and compares the local
// translations bone by bone. Only the spine may differ.
TEST_F(HumanPoseConversion, ATranslationOffsetMovesItsBoneOnly)
{
    HumanPose pose, work;
    ResetHumanPose(pose);
    human->m_Scale = 2.0f;
    HumanPoseToSkeleton(*human, pose, nullptr, xform(), work, *local, *global);
    SkeletonPose* moved = CreateSkeletonPose(*skeleton, blob);
    // Turned on only for the second conversion, so the first gives the plain bone positions.
    human->m_HasTDoF = true;
    pose.m_TDoFArray[0] = {0.05f, 0, 0, 0};
    HumanPoseToSkeleton(*human, pose, nullptr, xform(), work, *moved, *global);
    for (int32_t bone = 1; bone < kHumanBoneCount; ++bone)
    {
        SCOPED_TRACE(kHumanBoneNames[bone]);
        const int32_t node = human->m_HumanBoneIndex[bone];
        const float4 delta = moved->m_X[node].t - local->m_X[node].t;
        // Offsets are multiplied by m_Scale: 0.05 * 2 = 0.1. Comparing the length of the shift
        // leaves open which local axis it ends up on.
        EXPECT_NEAR(std::sqrt(Dot(delta, delta)), bone == kSpine ? 0.1f : 0.0f, 1e-5f);
    }
}

// With a second pose given, the bone rotations and goals must equal a conversion of that second
// pose alone, while the root still comes from the first.
TEST_F(HumanPoseConversion, ASecondPoseGivesTheMusclesAndTheGoals)
{
    HumanPose pose, second, work, secondWork;
    kinetra_testing::FillRandomHumanPose(pose, 7);
    kinetra_testing::FillRandomHumanPose(second, 8);
    HumanPoseToSkeleton(*human, pose, &second, xform(), work, *local, *global);
    SkeletonPose* alone = CreateSkeletonPose(*skeleton, blob);
    HumanPoseToSkeleton(*human, second, nullptr, xform(), secondWork, *alone, *global);
    for (int32_t bone = 2; bone < kHumanBoneCount; ++bone)
    {
        SCOPED_TRACE(kHumanBoneNames[bone]);
        const int32_t node = human->m_HumanBoneIndex[bone];
        ExpectSameRotation(local->m_X[node].q, alone->m_X[node].q, 1e-6f);
    }
    for (uint32_t k = 0; k < kGoalCount; ++k)
        EXPECT_EQ(work.m_GoalArray[k].m_X.t.x, secondWork.m_GoalArray[k].m_X.t.x);
    // The placement of the first.
    ExpectSameRotation(local->m_X[0].q, pose.m_RootX.q, 1e-6f);
}

// A foot goal at height 0 comes out raised by the foot's length, while a hand goal at height 0
// stays there.
TEST_F(HumanPoseConversion, AFootGoalStandsItsFootLengthBelowTheFoot)
{
    HumanPose pose, work;
    ResetHumanPose(pose);
    pose.m_GoalArray[0].m_X.t = {0.1f, 0, 0.3f, 0};
    // Goes from bone to node to axes by the stored indices, so it does not need bone and node
    // numbers to agree.
    const float length =
        skeleton->m_AxesArray[skeleton->m_Node[human->m_HumanBoneIndex[kLeftFoot]].m_AxesId].m_Length;
    HumanPoseToSkeleton(*human, pose, nullptr, xform(), work, *local, *global);
    EXPECT_NEAR(work.m_GoalArray[0].m_X.t.y, length, 1e-6f);
    EXPECT_EQ(work.m_GoalArray[2].m_X.t.y, 0.0f);
}

// Twist moved onto the parent has to leave the child, so that the child's global rotation does not
// change. A factor of 0 must change nothing.
TEST_F(HumanSolve, TwistMovesFromTheChildOntoTheParentByItsFactor)
{
    for (uint32_t i = 0; i < skeleton->m_AxesCount; ++i)
        skeleton->m_AxesArray[i].m_Type = 0;
    const float twist = 30.0f * kDegreesToRadians;
    SkeletonPose* scratch = CreateSkeletonPose(*skeleton, blob);
    for (const float factor : {0.0f, 0.5f})
    {
        SCOPED_TRACE(factor);
        // SolveTwist rewrites local in place, so each factor starts again from the reference pose.
        CopySkeletonPose(*human->m_SkeletonPose, *local);
        local->m_X[kLeftHand].q = {std::sin(twist * 0.5f), 0, 0, std::cos(twist * 0.5f)};
        ComputeGlobalPose(*skeleton, *local, *global);
        // Kept by value, because global is computed again after the solve.
        const float4 handBefore = global->m_X[kLeftHand].q;
        SolveTwist(*human, *local, *scratch, kLeftLowerArm, kLeftHand, factor);
        ComputeGlobalPose(*skeleton, *local, *global);
        ExpectSameRotation(global->m_X[kLeftHand].q, handBefore, 2e-4f);
        // With factor 0.5 the lower arm takes 15 of the 30 degrees and the hand keeps the other
        // 15. Both turn about x, so together they still make 30.
        const float moved = twist * factor;
        ExpectSameRotation(local->m_X[kLeftLowerArm].q,
                           {std::sin(moved * 0.5f), 0, 0, std::cos(moved * 0.5f)}, 2e-4f);
        const float left = twist - moved;
        ExpectSameRotation(local->m_X[kLeftHand].q, {std::sin(left * 0.5f), 0, 0, std::cos(left * 0.5f)},
                           2e-4f);
    }
    // The whole pass leaves an untwisted pose as it is.
    CopySkeletonPose(*human->m_SkeletonPose, *local);
    DistributeTwist(*human, *local, *scratch);
    for (uint32_t node = 0; node < skeleton->m_Count; ++node)
        ExpectSameRotation(local->m_X[node].q, human->m_SkeletonPose->m_X[node].q, 1e-5f);
}

namespace
{
// One node's axes and muscles, with the rotation the conversion gave for them
// when it was written one axis at a time (kept to hold later forms of it to
// the same results).
struct RecordedRotation
{
    const char* name;
    uint32_t type;
    // The x, y and z parts belong to the three axes. Limits are in radians, and a muscle of 1 or
    // -1 stands for the full limit on its side.
    float4 sign, minimum, maximum, muscles;
    uint32_t frameSeed; // 0: identity pre- and post-rotations
    float4 expected;
};

// The sixth case has identity frames and can be followed by hand. On z the angle is 0.9 * 0.5 =
// 0.45. On y the zero limits hold the angle at 0. On x the limits have the other sign and the
// muscle passes unscaled as -0.6 radians. Then w = cos(0.3) * cos(0.225) = 0.931 and x = -sin(0.3)
// * cos(0.225) = -0.288. In the seventh case 0.9 * 5 = 4.5 radians exceeds pi and is the same turn
// as -1.78.
const RecordedRotation kRecordedRotations[] = {
    {"plain axes",
     0,
     {1, 1, 1, 1},
     {-kDegrees40, -kDegrees40, -kDegrees40, 0},
     {kDegrees40, kDegrees40, kDegrees40, 0},
     {0.3f, -0.7f, 0.9f, 0},
     1,
     {0.242112175f, -0.576992452f, 0.601931214f, 0.496125102f}},
    {"type 1, two axes mirrored",
     1,
     {1, -1, -1, 1},
     {-0.6f, -1.0f, -0.4f, 0},
     {0.9f, 0.5f, 1.2f, 0},
     {-0.8f, 0.4f, -0.2f, 0},
     2,
     {-0.365676969f, 0.420975775f, -0.812281787f, 0.171049654f}},
    {"type 2, two axes mirrored",
     2,
     {-1, 1, -1, 1},
     {-0.6f, -1.0f, -0.4f, 0},
     {0.9f, 0.5f, 1.2f, 0},
     {0.5f, -0.5f, 1.0f, 0},
     3,
     {0.480385482f, -0.244902551f, -0.38797912f, 0.747478902f}},
    {"type 3, y alone",
     3,
     {1, -1, 1, 1},
     {-0.6f, -1.0f, -0.4f, 0},
     {0.9f, 0.5f, 1.2f, 0},
     {0.2f, 0.7f, -0.3f, 0},
     4,
     {0.182506621f, -0.667239487f, 0.515383065f, -0.505829036f}},
    {"limits of the other sign and zero",
     0,
     {1, 1, 1, 1},
     {0.2f, 0, -0.5f, 0},
     {-0.3f, 0, 0.5f, 0},
     {0.6f, -0.4f, -0.9f, 0},
     5,
     {-0.515115499f, 0.0187160447f, -0.741842568f, -0.428923517f}},
    {"limits of the other sign, other muscle signs",
     1,
     {1, 1, 1, 1},
     {0.2f, 0, -0.5f, 0},
     {-0.3f, 0, 0.5f, 0},
     {-0.6f, 0.4f, 0.9f, 0},
     0,
     {-0.288169712f, -0.0659819469f, 0.213217169f, 0.931205153f}},
    {"angles past a half turn wrap",
     1,
     {1, 1, -1, 1},
     {-5, -5, -5, 0},
     {5, 5, 5, 0},
     {0.9f, -0.95f, 0.8f, 0},
     6,
     {-0.93580693f, -0.291335672f, 0.192500979f, 0.0482940562f}},
    {"a half turn clamps",
     2,
     {1, 1, 1, 1},
     {-3.1415926f, -3.1415926f, -3.1415926f, 0},
     {3.1415926f, 3.1415926f, 3.1415926f, 0},
     {1, -1, 0.5f, 0},
     0,
     {9.36267668e-07f, -1.87253534e-06f, -0.99999994f, 8.76597135e-13f}},
};
} // namespace

// Runs each recorded case on the same bone. The axes keep their values from one case to the next,
// so every field the conversion depends on is set again.
TEST_F(HumanSolve, MusclesGiveTheRecordedRotations)
{
    for (const RecordedRotation& c : kRecordedRotations)
    {
        SCOPED_TRACE(c.name);
        Axes& axes = BoneAxes(kRightUpperArm);
        axes.m_Type = c.type;
        axes.m_Sgn = c.sign;
        axes.m_Limit.m_Min = c.minimum;
        axes.m_Limit.m_Max = c.maximum;
        // Clears the random frames of the case before, so that a seed of 0 really means identity.
        axes.m_PreQ = {0, 0, 0, 1};
        axes.m_PostQ = {0, 0, 0, 1};
        if (c.frameSeed != 0)
        {
            // A new generator for each case keeps the cases independent of their order in the
            // table. The pre-rotation must be drawn before the post-rotation to match the recorded
            // numbers.
            std::mt19937 random(c.frameSeed);
            axes.m_PreQ = RandomRotation(random);
            axes.m_PostQ = RandomRotation(random);
        }
        MusclesToRotation(*skeleton, *local, c.muscles, kRightUpperArm);
        const float4 q = local->m_X[kRightUpperArm].q;
        ExpectSameRotation(q, c.expected, 1e-6f);
    }
}

// Holds the full conversion to one recorded pose, with random frames, mirrored axes and the mixed
// types from SetUp acting together.
TEST_F(HumanPoseConversion, TheConversionGivesTheRecordedPose)
{
    std::mt19937 random(11);
    for (uint32_t i = 0; i < skeleton->m_AxesCount; ++i)
    {
        Axes& axes = skeleton->m_AxesArray[i];
        axes.m_PreQ = RandomRotation(random);
        axes.m_PostQ = RandomRotation(random);
        // Gives the axes different mirrorings: axis 0 flips y and z, axis 1 neither, axis 2 only y
        // and axis 5 only z. The x sign stays 1.
        axes.m_Sgn = {1, i % 2 == 0 ? -1.0f : 1.0f, i % 5 == 0 ? -1.0f : 1.0f, 1};
    }
    HumanPose pose, work;
    kinetra_testing::FillRandomHumanPose(pose, 4);
    HumanPoseToSkeleton(*human, pose, nullptr, xform(), work, *local, *global);
    // Every fifth node, and the hips' place in the body frame.
    const float4 kRecorded[] = {{0.224755019f, 0.372074693f, 0.788623095f, 0.434878469f},
                                {-0.209279239f, 0.0827371255f, -0.552286685f, -0.802705526f},
                                {0.862879813f, -0.17823267f, -0.0610626899f, -0.46898064f},
                                {-0.0458457991f, 0.562122285f, 0.0894270688f, 0.82092613f},
                                {-0.544570863f, -0.237434521f, -0.739098668f, 0.317491025f},
                                {0.231979877f, 0.0290735438f, 0.928329766f, 0.289039642f},
                                {-0.919885278f, 0.113073088f, 0.283629209f, 0.24612999f},
                                {-0.200646773f, 0.523296654f, 0.23309803f, -0.794711769f},
                                {-0.823690593f, -0.166117638f, -0.153765261f, -0.519899011f},
                                {0.120362133f, 0.697859526f, -0.546305656f, 0.447275341f},
                                {-0.860887468f, 0.406697899f, -0.258842856f, 0.162695587f}};
    // The table length sets the range: 11 entries in steps of five cover nodes 0 to 50.
    for (uint32_t k = 0; k < sizeof(kRecorded) / sizeof(kRecorded[0]); ++k)
    {
        SCOPED_TRACE(k * 5);
        ExpectSameRotation(local->m_X[k * 5].q, kRecorded[k], 1e-5f);
    }
    // This translation depends on the whole pose, since it is what puts the body's centre on the
    // root. It can therefore show an error in a bone the table skips.
    const float4 t = local->m_X[human->m_HumanBoneIndex[kHips]].t;
    EXPECT_NEAR(t.x, 0.0121608153f, 1e-5f);
    EXPECT_NEAR(t.y, 0.00621220097f, 1e-5f);
    EXPECT_NEAR(t.z, 0.0702209026f, 1e-5f);
}
