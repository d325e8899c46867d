/*
 * Tests how root motion records are copied, accumulated, blended and converted between velocities
 * and transforms. The selection test applies each operation to a record filled from one base with
 * a source filled from another, then compares the result with the untouched original to see which
 * groups of fields changed. The remaining tests check exact weights, quaternion signs, foot speeds
 * and the round trip from angular velocity to a rotation and back.
 */
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>

#include "Runtime/Animation/Kinetra/RootMotion/RootMotionRecord.h"

using namespace kinetra;

namespace
{
// A record whose every field holds a value derived from `base`.
RootMotionRecord Filled(float base)
{
    RootMotionRecord r;
    r.m_DeltaTime = base;
    r.m_Velocity = {base, 0, 0, 0};
    r.m_AngularVelocity = {0, base, 0, 0};
    xform* xforms[] = {&r.m_PrevMotionX, &r.m_MotionX,       &r.m_MotionStartX,   &r.m_MotionStopX,
                       &r.m_PrevRootX,   &r.m_PrevLeftFootX, &r.m_PrevRightFootX, &r.m_TargetX};
    for (xform* x : xforms)
    {
        x->t = {base, base, base, 0};
        // The base sets the x part before normalising, so records with different bases also differ
        // in rotation.
        x->q = NormalizeQuat({base, 0, 0, 1});
        x->s = {base, base, base, 1};
    }
    r.m_GravityWeight = base;
    r.m_HorizontalWeight = base;
    for (float& speed : r.m_FootSpeeds)
        speed = base;
    return r;
}

// Which fields differ from `original` after an operation.
struct Touched
{
    // The order matters: the expected values in the selection table are brace lists that fill
    // these members by position.
    bool motion, transforms, root, left, right, horizontal, deltaTime, prevMotion;
    bool operator==(const Touched& o) const
    {
        return motion == o.motion && transforms == o.transforms && root == o.root && left == o.left &&
               right == o.right && horizontal == o.horizontal && deltaTime == o.deltaTime &&
               prevMotion == o.prevMotion;
    }
};

Touched Compare(const RootMotionRecord& a, const RootMotionRecord& b)
{
    Touched t{};
    // Velocity or gravity weight alone is enough to count as touched, so a stray write to either
    // shows up.
    t.motion = a.m_Velocity.x != b.m_Velocity.x || a.m_GravityWeight != b.m_GravityWeight;
    // Needs both sampled transforms to change, so an operation that wrote just the first of the
    // group would not count as having touched it.
    t.transforms = a.m_MotionX.t.x != b.m_MotionX.t.x && a.m_MotionStopX.t.y != b.m_MotionStopX.t.y;
    t.root = a.m_PrevRootX.t.x != b.m_PrevRootX.t.x && a.m_TargetX.t.x != b.m_TargetX.t.x;
    t.left = a.m_PrevLeftFootX.t.x != b.m_PrevLeftFootX.t.x;
    t.right = a.m_PrevRightFootX.t.x != b.m_PrevRightFootX.t.x;
    t.horizontal = a.m_HorizontalWeight != b.m_HorizontalWeight;
    t.deltaTime = a.m_DeltaTime != b.m_DeltaTime;
    t.prevMotion = a.m_PrevMotionX.t.x != b.m_PrevMotionX.t.x;
    return t;
}

// Builds a mask from the three bits that matter here: 0 gates the root fields, 53 the left foot
// and 54 the right foot.
HumanPoseMask MaskOf(bool root, bool left, bool right)
{
    HumanPoseMask mask;
    mask.Set(0, root);
    mask.Set(53, left);
    mask.Set(54, right);
    return mask;
}
} // namespace

TEST(KinetraRootMotion, SelectionRuleDecidesTheFieldsEachOperationTouches)
{
    struct Case
    {
        bool rootMotion, human, bit0, bit53, bit54;
        Touched expected;
    };
    // Without either flag, set bits have no effect. Root motion alone touches the motion values
    // and transforms. The human flag alone touches the horizontal weight, and each bit then adds
    // its group; bit 0 also brings in the motion values but not the transforms. Delta time and the
    // previous motion transform stay untouched in each row.
    const Case cases[] = {
        {false, false, true, true, true, {false, false, false, false, false, false, false, false}},
        {true, false, true, true, true, {true, true, false, false, false, false, false, false}},
        {false, true, false, false, false, {false, false, false, false, false, true, false, false}},
        {false, true, true, false, false, {true, false, true, false, false, true, false, false}},
        {false, true, false, true, false, {false, false, false, true, false, true, false, false}},
        {false, true, false, false, true, {false, false, false, false, true, true, false, false}},
        {true, true, true, true, true, {true, true, true, true, true, true, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.rootMotion << c.human << c.bit0 << c.bit53 << c.bit54);
        const HumanPoseMask mask = MaskOf(c.bit0, c.bit53, c.bit54);
        // The bases 0.25 and 0.75 keep the result of each operation away from the original: a
        // blend at 0.5, for instance, moves a field from 0.25 to 0.5.
        const RootMotionRecord original = Filled(0.25f);
        const RootMotionRecord source = Filled(0.75f);
        RootMotionRecord copied = original;
        CopyRootMotionRecord(copied, source, c.rootMotion, c.human, mask);
        EXPECT_TRUE(Compare(copied, original) == c.expected) << "copy";
        RootMotionRecord accumulated = original;
        AccumulateRootMotionRecord(accumulated, source, c.rootMotion, c.human, mask, 0.5f);
        EXPECT_TRUE(Compare(accumulated, original) == c.expected) << "accumulate";
        RootMotionRecord blended = original;
        BlendRootMotionRecord(blended, source, c.rootMotion, c.human, mask, 0.5f);
        EXPECT_TRUE(Compare(blended, original) == c.expected) << "blend";
    }
}

TEST(KinetraRootMotion, AccumulateAndFinish)
{
    const HumanPoseMask none;
    RootMotionRecord source;
    ResetRootMotionRecord(source);
    source.m_MotionX.t = {2, 4, 6, 0};
    // 0.36 + 0.64 = 1, so this is a unit rotation about y, of about 73.7 degrees.
    const float4 q = NormalizeQuat({0, 0.6f, 0, 0.8f});
    source.m_MotionX.q = q;
    source.m_GravityWeight = 0.8f;

    RootMotionRecord accumulator;
    ClearRootMotionRecord(accumulator);
    AccumulateRootMotionRecord(accumulator, source, true, false, none, 0.5f);
    FinishAccumulatedRootMotion(accumulator, true, false, none, 0.5f);
    // The translation keeps its weight, 4 * 0.5 = 2, whereas the gravity weight below comes back
    // as the source's own 0.8: finishing cancels the total weight of 0.5.
    EXPECT_FLOAT_EQ(accumulator.m_MotionX.t.y, 2.0f);
    EXPECT_FLOAT_EQ(accumulator.m_GravityWeight, 0.8f);
    // Halfway between the identity and q.
    const Eigen::Quaternionf half =
        Eigen::Quaternionf::Identity().slerp(0.5f, Eigen::Quaternionf(q.w, q.x, q.y, q.z));
    // The expected y is about 0.316 and w about 0.949. At the midpoint a normalised average and a
    // slerp give the same rotation, so the reference does not depend on which is used.
    EXPECT_NEAR(accumulator.m_MotionX.q.y, half.y(), 1e-5f);
    EXPECT_NEAR(accumulator.m_MotionX.q.w, half.w(), 1e-5f);

    // q and -q sum to 2q.
    RootMotionRecord opposite = source;
    // Negating all four parts leaves the rotation the same, but a plain sum of the two would
    // cancel to zero. The accumulator must flip one of them first.
    opposite.m_MotionX.q = -q;
    ClearRootMotionRecord(accumulator);
    AccumulateRootMotionRecord(accumulator, source, true, false, none, 1.0f);
    AccumulateRootMotionRecord(accumulator, opposite, true, false, none, 1.0f);
    // No finish step has run, so this is the raw sum: 1.2 for y and 1.6 for w.
    EXPECT_NEAR(accumulator.m_MotionX.q.y, 2 * q.y, 1e-6f);
    EXPECT_NEAR(accumulator.m_MotionX.q.w, 2 * q.w, 1e-6f);
}

TEST(KinetraRootMotion, BlendCopiesAtOneAndKeepsTheFasterFeet)
{
    const HumanPoseMask full = FullHumanPoseMask();
    RootMotionRecord destination = Filled(0.25f);
    RootMotionRecord source = Filled(0.75f);
    // Slower than the destination's 0.25, so this speed must lose in a blend.
    source.m_FootSpeeds[2] = 0.1f;
    BlendRootMotionRecord(destination, source, true, true, full, 1.0f);
    // Exact equality is intended: at weight 1 the source value must arrive without rounding.
    EXPECT_EQ(destination.m_MotionX.s.x, 0.75f);
    EXPECT_EQ(destination.m_PrevRootX.s.y, 0.75f);
    EXPECT_EQ(destination.m_DeltaTime, 0.25f);

    RootMotionRecord blended = Filled(0.25f);
    blended.m_FootSpeeds[1] = 2.0f;
    BlendRootMotionRecord(blended, source, true, true, full, 0.1f);
    // Foot speeds ignore the weight of 0.1 and take the larger value: 0.75 over 0.25, then 2.0
    // over 0.75, then 0.25 over 0.1.
    EXPECT_EQ(blended.m_FootSpeeds[0], 0.75f);
    EXPECT_EQ(blended.m_FootSpeeds[1], 2.0f);
    EXPECT_EQ(blended.m_FootSpeeds[2], 0.25f);
    // Scale does follow the weight: 0.25 + 0.1 * (0.75 - 0.25) = 0.3.
    EXPECT_NEAR(blended.m_MotionX.s.x, 0.3f, 1e-6f);
}

TEST(KinetraRootMotion, VelocitiesAndDeltas)
{
    RootMotionRecord record;
    ResetRootMotionRecord(record);
    record.m_DeltaTime = 1.0f;
    // Pi radians per second for one second is a half turn about y, whose quaternion is (0, 1, 0,
    // 0).
    record.m_AngularVelocity = {0, static_cast<float>(M_PI), 0, 0};
    const float4 halfTurn = RecordRotationDelta(record);
    EXPECT_NEAR(halfTurn.y, 1.0f, 1e-3f);
    EXPECT_NEAR(halfTurn.w, 0.0f, 1e-3f);
    record.m_AngularVelocity = {0, 0, 0, 0};
    const float4 identity = RecordRotationDelta(record);
    EXPECT_EQ(identity.w, 1.0f);

    // With no time elapsed the velocity must become 0, not the infinity that dividing by zero
    // would give.
    record.m_DeltaTime = 0.0f;
    SetRecordVelocity(record, {3, 0, 0, 0});
    EXPECT_EQ(record.m_Velocity.x, 0.0f);
    record.m_DeltaTime = 0.5f;
    SetRecordVelocity(record, {3, 0, 0, 0});
    // 3 units in 0.5 seconds is 6 per second, and multiplying by the time again returns the 3
    // units.
    EXPECT_EQ(record.m_Velocity.x, 6.0f);
    EXPECT_EQ(RecordDisplacement(record).x, 3.0f);

    // Angular velocity round-trips through the rotation it describes, within
    // what the two polynomials allow: the sine polynomial and the asin
    // approximation together miss by up to 1.8e-3 rad (near 0.37 rad).
    const float tolerance = 2e-3f;
    // All three axes have unit length, for example 0.2304 + 0.36 + 0.4096 = 1, so the speed alone
    // sets the angle.
    const float4 axes[] = {{0, 1, 0, 0}, {0.6f, 0, 0.8f, 0}, {0.48f, 0.6f, 0.64f, 0}};
    for (const float4& axis : axes)
        for (float speed : {0.2f, 0.734f, 1.5f, 3.0f, 5.0f})
        {
            // Delta time is still 0.5, so the angles run from 0.1 to 2.5 rad. They stay below pi,
            // where a rotation still tells its angle apart, and 0.734 gives 0.367 rad, close to
            // the largest error.
            record.m_AngularVelocity = axis * speed;
            const xform delta = RecordDeltaTransform(record);
            RootMotionRecord back;
            // Must be set before the velocities, which are derived from the delta by dividing by
            // this time.
            back.m_DeltaTime = record.m_DeltaTime;
            SetRecordVelocities(back, delta);
            // Compares angles instead of speeds, because the tolerance is given in radians.
            EXPECT_NEAR(back.m_AngularVelocity.x * back.m_DeltaTime, axis.x * speed * record.m_DeltaTime,
                        tolerance);
            EXPECT_NEAR(back.m_AngularVelocity.y * back.m_DeltaTime, axis.y * speed * record.m_DeltaTime,
                        tolerance);
            EXPECT_NEAR(back.m_AngularVelocity.z * back.m_DeltaTime, axis.z * speed * record.m_DeltaTime,
                        tolerance);
            EXPECT_NEAR(back.m_Velocity.x, record.m_Velocity.x, 1e-5f);
        }
}
