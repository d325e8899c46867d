/*
 * Checks the arithmetic on human poses: weighted sums, scaling, mirroring, differences, blends and
 * masked copies. Two random poses are made once and handed as constants to tables of named cases,
 * each of which works on its own copies, so the cases don't depend on their order. Rotations are
 * mostly compared up to sign, and some expected results are worked out separately with Eigen.
 * Exact or byte comparisons are used where a value must be copied or left alone. The last tests
 * pin the goal axis rotations and the mask's bit layout.
 */
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <cstring>
#include <functional>

#include "Runtime/Animation/Kinetra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinetra/tests/KinetraHumanBuilder.h"
#include "Testing/LogCapture.h"

using namespace kinetra;
using kinetra_testing::FillRandomHumanPose;

namespace
{
Eigen::Quaternionf ToEigen(float4 q)
{
    // Eigen's constructor takes w first, while float4 keeps it last.
    return Eigen::Quaternionf(q.w, q.x, q.y, q.z);
}

// Rotations compared up to sign.
void ExpectRotationNear(float4 a, float4 b, float tolerance)
{
    const float sign = Dot(a, b) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(a.x, sign * b.x, tolerance);
    EXPECT_NEAR(a.y, sign * b.y, tolerance);
    EXPECT_NEAR(a.z, sign * b.z, tolerance);
    EXPECT_NEAR(a.w, sign * b.w, tolerance);
}

void ExpectFloat4Near(float4 a, float4 b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

// The rotation may also be (0, 0, 0, -1), which is the same turn. A tolerance of 0 asks for exact
// values.
void ExpectIdentity(const xform& x, float tolerance)
{
    ExpectFloat4Near(x.t, {0, 0, 0, 0}, tolerance);
    ExpectRotationNear(x.q, {0, 0, 0, 1}, tolerance);
    ExpectFloat4Near(x.s, {1, 1, 1, 1}, tolerance);
}

// Covers muscles, hands and translation offsets only. The root and goals are left to
// ExpectTransformsNear, and neither helper looks at goal weights, hints or the look-at.
void ExpectValuesNear(const HumanPose& a, const HumanPose& b, float tolerance)
{
    for (uint32_t i = 0; i < kBodyMuscleCount; ++i)
        EXPECT_NEAR(a.m_DoFArray[i], b.m_DoFArray[i], tolerance) << "muscle " << i;
    for (uint32_t i = 0; i < kHandMuscleCount; ++i)
    {
        EXPECT_NEAR(a.m_LeftHandPose.m_DoFArray[i], b.m_LeftHandPose.m_DoFArray[i], tolerance);
        EXPECT_NEAR(a.m_RightHandPose.m_DoFArray[i], b.m_RightHandPose.m_DoFArray[i], tolerance);
    }
    for (uint32_t i = 0; i < kTDoFCount; ++i)
        ExpectFloat4Near(a.m_TDoFArray[i], b.m_TDoFArray[i], tolerance);
}

void ExpectTransformsNear(const HumanPose& a, const HumanPose& b, float tolerance)
{
    auto near = [&](const xform& x, const xform& y)
    {
        ExpectFloat4Near(x.t, y.t, tolerance);
        ExpectRotationNear(x.q, y.q, tolerance);
        ExpectFloat4Near(x.s, y.s, tolerance);
    };
    near(a.m_RootX, b.m_RootX);
    for (uint32_t i = 0; i < kGoalCount; ++i)
        near(a.m_GoalArray[i].m_X, b.m_GoalArray[i].m_X);
}

void ExpectAllValues(const HumanPose& pose, float value)
{
    for (float muscle : pose.m_DoFArray)
        EXPECT_EQ(muscle, value);
    for (uint32_t i = 0; i < kHandMuscleCount; ++i)
    {
        EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[i], value);
        EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[i], value);
    }
    // The fourth component isn't checked, so it may hold anything.
    for (const float4& offset : pose.m_TDoFArray)
        EXPECT_TRUE(offset.x == value && offset.y == value && offset.z == value);
}

// The axis must have unit length for the result to be a unit quaternion. For 90 degrees about z it
// gives (0, 0, 0.7071, 0.7071).
float4 AxisAngle(float x, float y, float z, float degrees)
{
    const float half = 0.5f * degrees * kDegreesToRadians;
    return {x * std::sin(half), y * std::sin(half), z * std::sin(half), std::cos(half)};
}

float AngleDegrees(float4 q)
{
    // Dropping the sign of w treats q and -q alike, so the result lies between 0 and 180 degrees:
    // w = -0.5 gives 120. The clamp is there because rounding can push w just past 1, where acos
    // returns NaN.
    const float w = std::fabs(q.w) > 1.0f ? 1.0f : std::fabs(q.w);
    return 2.0f * std::acos(w) / kDegreesToRadians;
}

struct Case
{
    const char* name;
    std::function<void()> check;
};

template <size_t N> void RunCases(const Case (&cases)[N])
{
    for (const Case& c : cases)
    {
        // Puts the case's name into each failure message. A failed EXPECT doesn't stop the run, so
        // the later cases are still checked.
        SCOPED_TRACE(c.name);
        c.check();
    }
}

// Accumulation, scaling, mirroring, differences and plain copies.
void CheckArithmeticCases(const HumanPose& a, const HumanPose& b)
{
    const Case cases[] = {
        {"one pose accumulated at weight 1 keeps its rotations",
         [&]
         {
             HumanPose sum;
             // The order is fixed: clear, accumulate each pose with its weight, then normalize
             // with the sum of those weights.
             ClearHumanPoseAccumulator(sum);
             AccumulateHumanPose(sum, a, 1.0f);
             NormalizeHumanPoseAccumulator(sum, 1.0f);
             ExpectTransformsNear(sum, a, 1e-6f);
             ExpectValuesNear(sum, a, 0);
         }},
        {"nothing accumulated gives identities",
         [&]
         {
             HumanPose sum;
             // Filled with random values first, so the identities below can come only from
             // clearing and normalizing, not from a fresh pose.
             FillRandomHumanPose(sum, 5);
             ClearHumanPoseAccumulator(sum);
             NormalizeHumanPoseAccumulator(sum, 0.0f);
             ExpectIdentity(sum.m_RootX, 0);
             for (const HumanGoal& goal : sum.m_GoalArray)
                 ExpectIdentity(goal.m_X, 0);
             ExpectAllValues(sum, 0);
         }},
        {"two weighted poses fill the missing weight with the identity",
         [&]
         {
             HumanPose sum;
             ClearHumanPoseAccumulator(sum);
             HumanPose negated = a;
             negated.m_RootX.q = -a.m_RootX.q;
             AccumulateHumanPose(sum, a, 0.25f);
             AccumulateHumanPose(sum, negated, 0.25f);
             NormalizeHumanPoseAccumulator(sum, 0.5f);
             // q and -q add up as 2q; the other half is the identity.
             const Eigen::Quaternionf expected =
                 Eigen::Quaternionf(ToEigen(a.m_RootX.q).coeffs() * 0.5f + Eigen::Vector4f(0, 0, 0, 0.5f))
                     .normalized();
             ExpectRotationNear(sum.m_RootX.q, {expected.x(), expected.y(), expected.z(), expected.w()},
                                1e-6f);
             // Muscles are plain weighted sums: 0.25 + 0.25 gives half the value, and they aren't
             // divided by the total weight.
             EXPECT_NEAR(sum.m_DoFArray[7], 0.5f * a.m_DoFArray[7], 1e-6f);
         }},
        {"scale 0 gives identities and zero values",
         [&]
         {
             HumanPose scaled;
             ScaleHumanPose(scaled, a, 0.0f);
             ExpectIdentity(scaled.m_RootX, 1e-6f);
             for (const HumanGoal& goal : scaled.m_GoalArray)
                 ExpectIdentity(goal.m_X, 1e-6f);
             ExpectAllValues(scaled, 0);
         }},
        {"scale 0.5 halves the vector part",
         [&]
         {
             HumanPose scaled;
             ScaleHumanPose(scaled, a, 0.5f);
             const float4 q = a.m_GoalArray[1].m_X.q;
             // Only x, y and z are scaled before normalizing, which halves the tangent of the half
             // angle and not the angle itself. A turn of 90 degrees becomes 2 atan(0.5), about
             // 53.13 degrees.
             ExpectRotationNear(scaled.m_GoalArray[1].m_X.q,
                                NormalizeQuat({0.5f * q.x, 0.5f * q.y, 0.5f * q.z, q.w}), 1e-6f);
             ExpectFloat4Near(scaled.m_RootX.t, 0.5f * a.m_RootX.t, 0);
             EXPECT_EQ(scaled.m_DoFArray[3], 0.5f * a.m_DoFArray[3]);
         }},
        {"mirroring moves muscles, goals and hands and applies the half turns",
         [&]
         {
             HumanPose m = a;
             MirrorHumanPose(m);
             // Side muscles trade places, as 18 with 26 and 34 with 43, with their values
             // unchanged. Muscles in the middle stay where they are, and some of them, such as 1
             // and 15, change sign.
             EXPECT_EQ(m.m_DoFArray[26], a.m_DoFArray[18]);
             EXPECT_EQ(m.m_DoFArray[18], a.m_DoFArray[26]);
             EXPECT_EQ(m.m_DoFArray[1], -a.m_DoFArray[1]);
             EXPECT_EQ(m.m_DoFArray[0], a.m_DoFArray[0]);
             EXPECT_EQ(m.m_DoFArray[14], a.m_DoFArray[14]);
             EXPECT_EQ(m.m_DoFArray[15], -a.m_DoFArray[15]);
             EXPECT_EQ(m.m_DoFArray[43], a.m_DoFArray[34]);
             EXPECT_EQ(m.m_DoFArray[42], a.m_DoFArray[51]);
             EXPECT_EQ(m.m_LeftHandPose.m_DoFArray[4], a.m_RightHandPose.m_DoFArray[4]);
             EXPECT_EQ(m.m_RightHandPose.m_DoFArray[4], a.m_LeftHandPose.m_DoFArray[4]);
             // The mirror plane is x = 0: a position flips x, while a rotation keeps x and flips y
             // and z.
             EXPECT_EQ(m.m_RootX.t.x, -a.m_RootX.t.x);
             EXPECT_EQ(m.m_RootX.q.y, -a.m_RootX.q.y);
             EXPECT_EQ(m.m_RootX.q.x, a.m_RootX.q.x);
             EXPECT_EQ(m.m_GoalArray[0].m_X.t.x, -a.m_GoalArray[1].m_X.t.x);
             EXPECT_EQ(m.m_GoalArray[2].m_X.t.y, a.m_GoalArray[3].m_X.t.y);
             const float4 r1 = a.m_GoalArray[1].m_X.q;
             // The other foot's rotation is reflected and then given a half turn about y in its
             // own frame. The hands below get a half turn about x instead. Eigen takes w first, so
             // (0, 0, 1, 0) is the turn about y.
             const Eigen::Quaternionf foot =
                 (Eigen::Quaternionf(r1.w, r1.x, -r1.y, -r1.z) * Eigen::Quaternionf(0, 0, 1, 0)).normalized();
             ExpectRotationNear(m.m_GoalArray[0].m_X.q, {foot.x(), foot.y(), foot.z(), foot.w()}, 1e-6f);
             const float4 r2 = a.m_GoalArray[2].m_X.q;
             const Eigen::Quaternionf hand =
                 (Eigen::Quaternionf(r2.w, r2.x, -r2.y, -r2.z) * Eigen::Quaternionf(0, 1, 0, 0)).normalized();
             ExpectRotationNear(m.m_GoalArray[3].m_X.q, {hand.x(), hand.y(), hand.z(), hand.w()}, 1e-6f);
             EXPECT_EQ(m.m_TDoFArray[3].x, -a.m_TDoFArray[4].x);
             EXPECT_EQ(m.m_TDoFArray[6].y, a.m_TDoFArray[5].y);
             // Twice is the pose again.
             MirrorHumanPose(m);
             // Two half turns about x multiply to -1, so a hand's rotation may come back negated.
             // The comparison up to sign accepts that.
             ExpectTransformsNear(m, a, 1e-6f);
             ExpectValuesNear(m, a, 0);
         }},
        {"a pose minus itself gives identities and zeros",
         [&]
         {
             HumanPose difference;
             SubtractHumanPose(difference, a, a);
             ExpectIdentity(difference.m_RootX, 1e-6f);
             for (const HumanGoal& goal : difference.m_GoalArray)
                 ExpectIdentity(goal.m_X, 1e-6f);
             ExpectAllValues(difference, 0);
         }},
        {"adding a difference back gives the pose (transform products against Eigen)",
         [&]
         {
             HumanPose difference;
             SubtractHumanPose(difference, a, b);
             HumanPose sum;
             AddHumanPose(sum, b, difference);
             ExpectTransformsNear(sum, a, 1e-5f);
             ExpectValuesNear(sum, a, 1e-6f);
             // The difference is expressed in the frame of b, so it multiplies on the right, and
             // its translation is turned by b's rotation before being added. Swapping the factors
             // would give another pose.
             const Eigen::Quaternionf expected = ToEigen(b.m_RootX.q) * ToEigen(difference.m_RootX.q);
             const Eigen::Vector3f t =
                 Eigen::Vector3f(b.m_RootX.t.x, b.m_RootX.t.y, b.m_RootX.t.z) +
                 ToEigen(b.m_RootX.q) *
                     Eigen::Vector3f(difference.m_RootX.t.x, difference.m_RootX.t.y, difference.m_RootX.t.z);
             ExpectRotationNear(sum.m_RootX.q, {expected.x(), expected.y(), expected.z(), expected.w()},
                                1e-5f);
             ExpectFloat4Near(sum.m_RootX.t, {t.x(), t.y(), t.z(), 0}, 1e-5f);
         }},
        {"copy skipping root and goals copies only the values",
         [&]
         {
             // Starts as b, so any part of the root or goals taken from a would show in the byte
             // comparisons.
             HumanPose copy = b;
             CopyHumanPose(copy, a, true);
             ExpectValuesNear(copy, a, 0);
             EXPECT_EQ(std::memcmp(&copy.m_RootX, &b.m_RootX, sizeof(xform)), 0);
             EXPECT_EQ(std::memcmp(&copy.m_GoalArray[2].m_X, &b.m_GoalArray[2].m_X, sizeof(xform)), 0);
         }},
    };
    RunCases(cases);
}

// Override and additive blends and masked copies.
void CheckBlendAndMaskCases(const HumanPose& a, const HumanPose& b, const HumanPoseMask& full)
{
    const Case cases[] = {
        {"override 0.5 of 0.2 over 0.6 gives 0.4; masked-out muscles keep the destination",
         [&]
         {
             HumanPose d = a;
             HumanPose s = b;
             // At weight 0.5 the result is 0.5 * 0.6 + 0.5 * 0.2 = 0.4. Muscle 5 has its bit
             // cleared and must keep the destination's value exactly.
             d.m_DoFArray[4] = 0.6f;
             s.m_DoFArray[4] = 0.2f;
             HumanPoseMask mask = full;
             mask.Set(HumanPoseMask::kFirstMuscleBit + 5, false);
             BlendHumanPoseOverride(d, s, mask, 0.5f);
             EXPECT_NEAR(d.m_DoFArray[4], 0.4f, 1e-6f);
             EXPECT_EQ(d.m_DoFArray[5], a.m_DoFArray[5]);
         }},
        {"override of q against -q never passes through a zero quaternion",
         [&]
         {
             HumanPose d = a;
             HumanPose s = a;
             // Both quaternions are the same rotation, but their plain average is zero and can't
             // be normalized. The blend has to bring them to the same sign first.
             s.m_RootX.q = -a.m_RootX.q;
             BlendHumanPoseOverride(d, s, full, 0.5f);
             ExpectRotationNear(d.m_RootX.q, a.m_RootX.q, 1e-6f);
             EXPECT_NEAR(Dot(d.m_RootX.q, d.m_RootX.q), 1.0f, 1e-5f);
         }},
        {"override weights: 0 changes nothing, 1 copies the masked-in parts",
         [&]
         {
             HumanPose d = a;
             BlendHumanPoseOverride(d, b, full, 0.0f);
             ExpectTransformsNear(d, a, 0);
             ExpectValuesNear(d, a, 0);
             HumanPoseMask mask = full;
             mask.Set(HumanPoseMask::kFirstGoalBit + 2, false);
             BlendHumanPoseOverride(d, b, mask, 1.0f);
             // At weight 1 the masked-in goal must be a byte copy, without rounding from a blend,
             // while the goal with its bit cleared keeps the destination's bytes.
             EXPECT_EQ(std::memcmp(&d.m_GoalArray[1].m_X, &b.m_GoalArray[1].m_X, sizeof(xform)), 0);
             EXPECT_EQ(std::memcmp(&d.m_GoalArray[2].m_X, &a.m_GoalArray[2].m_X, sizeof(xform)), 0);
             ExpectValuesNear(d, b, 0);
         }},
        {"additive identity at weight 1 changes nothing",
         [&]
         {
             HumanPose d = a;
             // Relies on a newly constructed pose being the identity, with zero muscles and
             // offsets.
             HumanPose identity;
             BlendHumanPoseAdditive(d, identity, full, 1.0f);
             ExpectTransformsNear(d, a, 1e-6f);
             ExpectValuesNear(d, a, 0);
         }},
        {"additive 90 degrees at weight 0.5 adds 2 atan(0.5) = 53.13 degrees",
         [&]
         {
             HumanPose d;
             HumanPose s;
             s.m_RootX.q = AxisAngle(0, 0, 1, 90);
             s.m_RootX.t = {1, 0, 0, 0};
             d.m_RootX.q = AxisAngle(0, 0, 1, 90);
             d.m_RootX.s = {2, 2, 2, 1};
             BlendHumanPoseAdditive(d, s, full, 0.5f);
             // Half weight turns the source's 90 degrees into 53.13, so the sum is 143.13, still
             // below the 180 at which AngleDegrees would fold back.
             EXPECT_NEAR(AngleDegrees(d.m_RootX.q), 90.0f + 53.13f, 0.01f);
             // The source translation, weighted and scaled, turns with the destination.
             ExpectFloat4Near(d.m_RootX.t, {0, 1, 0, 0}, 1e-6f);
             ExpectFloat4Near(d.m_RootX.s, {2, 2, 2, 1}, 0);
         }},
        {"the full mask makes the masked copy the plain copy",
         [&]
         {
             // Both copies start from the same pose, so a field that copying leaves alone is equal
             // too, and the whole struct can be compared as bytes.
             HumanPose masked = b;
             HumanPose plain = b;
             CopyHumanPoseMasked(masked, a, full);
             CopyHumanPose(plain, a);
             EXPECT_EQ(std::memcmp(&masked, &plain, sizeof(HumanPose)), 0);
         }},
        {"a partial masked copy resets what is masked out and leaves weights and look-at",
         [&]
         {
             HumanPose d = b;
             HumanPoseMask mask = full;
             mask.Set(HumanPoseMask::kFirstMuscleBit + 51, false);
             mask.Set(HumanPoseMask::kFirstGoalBit + 3, false);
             mask.Set(HumanPoseMask::kLeftHandBit, false);
             mask.Set(HumanPoseMask::kFirstTDoFBit + 6, false);
             // Unlike the blends, which keep the destination where a bit is clear, this copy
             // writes zeros or the identity there. The goal's weight belongs to neither and stays
             // as it was in b.
             CopyHumanPoseMasked(d, a, mask);
             EXPECT_EQ(d.m_DoFArray[50], a.m_DoFArray[50]);
             EXPECT_EQ(d.m_DoFArray[51], 0.0f);
             ExpectIdentity(d.m_GoalArray[3].m_X, 0);
             EXPECT_EQ(d.m_GoalArray[3].m_WeightT, b.m_GoalArray[3].m_WeightT);
             EXPECT_EQ(d.m_LeftHandPose.m_DoFArray[0], 0.0f);
             EXPECT_EQ(d.m_RightHandPose.m_DoFArray[0], a.m_RightHandPose.m_DoFArray[0]);
             ExpectFloat4Near(d.m_TDoFArray[6], {0, 0, 0, 0}, 0);
             EXPECT_EQ(d.m_TDoFArray[5].x, a.m_TDoFArray[5].x);
         }},
        {"bit 0 clear keeps the root in both blends and resets it when applying the mask",
         [&]
         {
             HumanPoseMask mask = full;
             mask.Set(HumanPoseMask::kRootBit, false);
             HumanPose over = a;
             BlendHumanPoseOverride(over, b, mask, 0.5f);
             EXPECT_EQ(std::memcmp(&over.m_RootX, &a.m_RootX, sizeof(xform)), 0);
             // Shows that the blend did run, so the unchanged root is due to its mask bit and not
             // to a call that did nothing.
             EXPECT_NE(over.m_DoFArray[0], a.m_DoFArray[0]);
             HumanPose added = a;
             BlendHumanPoseAdditive(added, b, mask, 0.5f);
             EXPECT_EQ(std::memcmp(&added.m_RootX, &a.m_RootX, sizeof(xform)), 0);
             EXPECT_NE(added.m_DoFArray[0], a.m_DoFArray[0]);
             HumanPose cleared = a;
             ApplyHumanPoseMask(cleared, mask);
             ExpectIdentity(cleared.m_RootX, 0);
             EXPECT_EQ(cleared.m_DoFArray[0], a.m_DoFArray[0]);
             EXPECT_EQ(std::memcmp(&cleared.m_GoalArray[0].m_X, &a.m_GoalArray[0].m_X, sizeof(xform)), 0);
         }},
    };
    RunCases(cases);
}
} // namespace

TEST(KinetraHumanPoseOps, ArithmeticAndMasks)
{
    HumanPose a;
    HumanPose b;
    // Different seeds make the poses differ, without which the checks for copied against kept
    // values would prove nothing.
    FillRandomHumanPose(a, 1);
    FillRandomHumanPose(b, 2);
    const HumanPoseMask full = FullHumanPoseMask();
    CheckArithmeticCases(a, b);
    CheckBlendAndMaskCases(a, b, full);
}

TEST(KinetraHumanPoseOps, GoalAxisRotations)
{
    const float h = std::sqrt(0.5f);
    // Both feet share one rotation, a turn of 120 degrees since w is 0.5. The hands differ: goal 2
    // is a half turn and goal 3 a quarter turn about y. Signs are compared too, so a negated
    // quaternion fails here.
    const float4 expected[4] = {
        {0.5f, -0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f, 0.5f}, {h, 0, h, 0}, {0, h, 0, h}};
    for (int goal = 0; goal < 4; ++goal)
    {
        const float4 q = GoalAxisRotation(goal);
        ExpectFloat4Near(q, expected[goal], 1e-7f);
        EXPECT_NEAR(Dot(q, q), 1.0f, 1e-6f);
    }
    LogCapture log;
    // The expected message is registered before the call that logs it. An index past the last goal
    // must be reported once and give the identity.
    log.Expect("No IK goal 4", 1);
    ExpectFloat4Near(GoalAxisRotation(4), {0, 0, 0, 1}, 0);
}

TEST(KinetraHumanPoseOps, MaskFootGoalBits)
{
    HumanPoseMask mask;
    EXPECT_FALSE(MaskHasLeftFootGoal(mask) || MaskHasRightFootGoal(mask));
    // The raw bit number is used on purpose of the check: it ties the right foot's goal to bit 54,
    // so moving the mask's layout fails here. The new mask before it has neither foot set.
    mask.Set(54);
    EXPECT_FALSE(MaskHasLeftFootGoal(mask));
    EXPECT_TRUE(MaskHasRightFootGoal(mask));
    const HumanPoseMask full = FullHumanPoseMask();
    int bits = 0;
    for (int b = 0; b < 96; ++b)
        bits += full.Test(b) ? 1 : 0;
    EXPECT_EQ(bits, 66);
    // The total of 66 is 32 + 32 + 2. With just the two lowest bits set in the last word, the two
    // words before it must be full.
    EXPECT_EQ(full.word2, 3u);
}
