/*
 * Samples small hand-made clips and checks time wrapping, transforms, poses and root motion
 * against values worked out by hand or with Eigen. EvaluatedClip builds a clip from pairs of start
 * and stop values and owns the sampling state and sample buffer that evaluation needs. Generic
 * tests pass the clip, a Times input and the state to GenericRootMotion, while human tests go
 * through EvaluatedClip::Human, which runs the steps in their required order. Clips last one
 * second with a straight line between two frames, so a normalised time is also a time in seconds
 * and expected values can be worked out in the head.
 */
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/Animation/Kinetra/Clip/ClipEvaluation.h"
#include "Runtime/Animation/Kinetra/tests/KinetraClipBuilder.h"

using namespace kinetra;
using kinetra_testing::ClipBuilder;

namespace
{
// A transform takes seven index rows: three for the translation, then x, y, z and w of the
// rotation. The motion transform has rows 0 to 6 and the root follows at 7.
constexpr int kRootRow = 7;
// The four goals follow each other in steps of seven: left foot 14, right foot 21, left hand 28,
// right hand 35. Muscles start at 42.
constexpr int kLeftFootRow = 14;

// One call of WrapClipTime: u is the normalised time and position the expected place within the
// cycle.
struct TimeCase
{
    bool loop;
    float u;
    float offset;
    float direction;
    float position;
};

// Dense curves of two frames (time 0 and 1) from rows of (start, stop)
// values; index rows point at them in order.
struct EvaluatedClip
{
    // Holds the clip itself. The state and the buffer come from the heap below and are freed by
    // the destructor, which runs before either allocator goes away.
    memory::ChainedAllocator blob;
    memory::KinetraAllocator heap{kMemTempAlloc};
    ClipMuscleConstant* muscle = nullptr;
    ClipSamplingState* state = nullptr;
    ClipSampleBuffer* buffer = nullptr;

    // Row rows[r] is animated by curve r. There may be more rows than curves, as in the pose test,
    // which passes its values in directly and does not sample the clip.
    EvaluatedClip(const std::vector<int>& rows, const std::vector<std::pair<float, float>>& curves)
    {
        // Samples are stored frame by frame: first the start values of all curves, then the stop
        // values. The curves {1, 3} and {0, 1} give 1, 0, 3, 1.
        std::vector<float> samples(curves.size() * 2);
        std::vector<ValueDelta> deltas;
        for (size_t c = 0; c < curves.size(); ++c)
        {
            samples[c] = curves[c].first;
            samples[curves.size() + c] = curves[c].second;
            // The deltas repeat the first and last sample, so start and stop transforms read from
            // them agree with the sampled curves.
            deltas.push_back(ValueDelta{curves[c].first, curves[c].second});
        }
        ClipBuilder builder;
        // Two frames at one sample per second from time 0 put the frames at 0 and 1, the same
        // range as Times gives the clip.
        builder.Dense(static_cast<uint32_t>(curves.size()), 2, 1.0f, 0.0f, samples)
            .Deltas(deltas)
            .Times(0, 1);
        for (size_t r = 0; r < rows.size(); ++r)
            builder.Index(static_cast<uint32_t>(rows[r]), static_cast<int32_t>(r));
        muscle = builder.Build(blob);
        // Both are sized from the finished clip, so they can only be made after Build.
        state = NewClipSamplingState(*muscle->m_Clip, CountClipCurves(*muscle), heap);
        buffer = NewClipSampleBuffer(*muscle->m_Clip, heap);
    }
    ~EvaluatedClip()
    {
        FreeClipSamplingState(state, heap);
        FreeClipSampleBuffer(buffer, heap);
    }

    // A full human evaluation: previous transforms, the current samples, root motion.
    void Human(const ClipEvaluationInput& input, RootMotionRecord& record, HumanPose& pose)
    {
        // Comes first because the record it receives is the one from which HumanRootMotion later
        // works out the motion since the previous time.
        CapturePreviousTransforms(*muscle, input, record, *state);
        float position = 0, cycles = 0;
        // The cycle offsets of the clip and the input are added before wrapping. The clip time
        // that comes back has to be the one the curves are sampled at, since HumanRootMotion takes
        // its current values from the buffer.
        const float time =
            WrapClipTime(muscle->m_LoopTime, input.m_NormalizedTime < 0, input.m_NormalizedTime,
                         muscle->m_StartTime, muscle->m_StopTime, muscle->m_CycleOffset + input.m_CycleOffset,
                         input.m_Direction, position, cycles);
        EvaluateClipCurves(*muscle->m_Clip, time, *state, *buffer);
        HumanRootMotion(*muscle, input, buffer->m_Values, buffer->m_Count, record, pose, *state);
    }
};

// Motion translation x from 0 to 1 over the clip.
std::vector<std::pair<float, float>> MotionAlongX()
{
    return {{0, 1}};
}

// The other fields of the input keep their defaults: the tests that need a mirror flag or a target
// set it afterwards.
ClipEvaluationInput Times(float previous, float current, float direction = 1)
{
    ClipEvaluationInput input;
    input.m_PreviousNormalizedTime = previous;
    input.m_NormalizedTime = current;
    input.m_Direction = direction;
    return input;
}

// Eigen applies the rotation first and then the translation, and its quaternion constructor takes
// w first, unlike the x, y, z, w order used here. Scale is not carried over.
Eigen::Isometry3f ToEigen(const xform& x)
{
    Eigen::Isometry3f r = Eigen::Isometry3f::Identity();
    r.translate(Eigen::Vector3f(x.t.x, x.t.y, x.t.z));
    r.rotate(Eigen::Quaternionf(x.q.w, x.q.x, x.q.y, x.q.z));
    return r;
}

// The axis may have any length but 0, as it is normalised here; the angle is in radians.
xform MakeXform(float tx, float ty, float tz, float ax, float ay, float az, float angle)
{
    const Eigen::Quaternionf q(Eigen::AngleAxisf(angle, Eigen::Vector3f(ax, ay, az).normalized()));
    xform x;
    x.t = {tx, ty, tz, 0};
    x.q = {q.x(), q.y(), q.z(), q.w()};
    return x;
}

// Compares matrices, because a quaternion and its negative are the same rotation and would differ
// component by component.
void ExpectSameTransform(const Eigen::Isometry3f& expected, const xform& actual)
{
    const Eigen::Isometry3f got = ToEigen(actual);
    EXPECT_TRUE(got.matrix().isApprox(expected.matrix(), 1e-4f)) << got.matrix() << "\nexpected\n"
                                                                 << expected.matrix();
}

// Walks eight floats from t.x on, so it depends on the translation and the rotation lying next to
// each other in xform. Here the sign of a quaternion does matter, and scale is not compared.
void ExpectNear(const xform& a, const xform& b, float tolerance = 1e-4f)
{
    const float* x = &a.t.x;
    const float* y = &b.t.x;
    for (int i = 0; i < 8; ++i)
    {
        // Index 3 is the fourth component of the translation, which carries no position.
        if (i != 3)
        {
            EXPECT_NEAR(x[i], y[i], tolerance) << "component " << i;
        }
    }
}
} // namespace

TEST(KinetraClipEvaluation, WrapClipTimeTurnsNormalisedTimeIntoCyclePositionAndClipTime)
{
    // The clip runs from 2 to 4. The looping case with an offset gives 0.9 + 0.25 = 1.15, which
    // wraps to 0.15 and the time 2.3. For the negative time, -0.1 + 0.5 = 0.4 becomes 1.4 and the
    // time 4.8, beyond the stop time. Backwards, 2.25 leaves 0.25 in its cycle and is turned into
    // 1 - 0.25 = 0.75.
    const TimeCase cases[] = {
        {false, 1.3f, 0.0f, 1.0f, 1.0f},   // past the end: the stop time
        {false, -0.2f, 0.0f, 1.0f, 0.0f},  // before the start: the start time
        {false, 0.4f, 0.7f, 1.0f, 0.4f},   // a non-looping clip ignores the cycle offset
        {true, 0.9f, 0.25f, 1.0f, 0.15f},  // looping with an offset wraps
        {false, 0.0f, 0.0f, -1.0f, 1.0f},  // backwards: position 0 samples the stop time
        {true, -0.1f, 0.5f, 1.0f, 1.4f},   // a negative time shifts the position by one
        {true, 2.25f, 0.0f, -1.0f, 0.75f}, // backwards within a later cycle
    };
    for (const TimeCase& c : cases)
    {
        // No case expects -1, so a position that was not written would fail.
        float position = -1, cycles = -1;
        const float time =
            WrapClipTime(c.loop, c.u < 0, c.u, 2.0f, 4.0f, c.offset, c.direction, position, cycles);
        EXPECT_NEAR(position, c.position, 1e-5f) << c.u;
        EXPECT_NEAR(time, 2.0f + 2.0f * c.position, 1e-5f) << c.u;
    }
    float position = 0, cycles = 0;
    // The offset counts towards the cycles: 3.6 + 0.5 = 4.1 gives four whole cycles, where the
    // time alone would give three.
    WrapClipTime(true, false, 3.6f, 0, 1, 0.5f, 1, position, cycles);
    EXPECT_EQ(cycles, 4.0f);
}

TEST(KinetraClipEvaluation, TransformsReadFromCurvesAndDeltasWithDefaultsForMissingCurves)
{
    // Root T.y and Q.y only: the rest read 0, Q.w reads 1.
    EvaluatedClip clip({kRootRow + 1, kRootRow + 4}, {{1, 3}, {0, 1}});
    // Halfway between 1 and 3, T.y reads 2.
    const xform root = ReadRootTransform(*clip.muscle, *clip.state, 0.5f);
    EXPECT_NEAR(root.t.y, 2.0f, 1e-5f);
    // Q.y reads 0.5 and the missing Q.w reads 1, so the length is the root of 0.25 + 1. Both parts
    // are divided by it, since the rotation comes back normalised.
    EXPECT_NEAR(root.q.y, 0.5f / std::sqrt(1.25f), 1e-4f);
    EXPECT_NEAR(root.q.w, 1.0f / std::sqrt(1.25f), 1e-4f);
    const xform motion = ReadMotionTransform(*clip.muscle, *clip.state, 0.5f);
    // Without any motion curve the transform is the identity, not zeros: a rotation of four zeros
    // would be unusable.
    ExpectNear(motion, xform{});
    // Start and stop come from the stored deltas, without sampling a curve.
    EXPECT_NEAR(RootStopFromDeltas(*clip.muscle).t.y, 3.0f, 1e-6f);
    EXPECT_NEAR(RootStartFromDeltas(*clip.muscle).t.y, 1.0f, 1e-6f);
    EXPECT_TRUE(HasRootCurves(*clip.muscle));
    EXPECT_FALSE(HasMotionCurves(*clip.muscle));

    // A pose from values: root, goals, muscles, fingers and translation offsets.
    EvaluatedClip human({kRootRow, kLeftFootRow + 2, 42 + 51, 94, 114 + 19, 134 + 20}, {});
    // Row r of the clip points at values[r], so each number shows up in the field its row stands
    // for.
    const float values[] = {1, 2, 3, 4, 5, 6};
    HumanPose pose;
    PoseFromCurveValues(*human.muscle, values, 6, pose);
    EXPECT_EQ(pose.m_RootX.t.x, 1.0f);
    EXPECT_EQ(pose.m_GoalArray[0].m_X.t.z, 2.0f);
    EXPECT_EQ(pose.m_DoFArray[51], 3.0f);
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[0], 4.0f);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[19], 5.0f);
    // Translation offsets take three rows each from 134 on, so 20 = 6 * 3 + 2 is z of offset 6.
    EXPECT_EQ(pose.m_TDoFArray[6].z, 6.0f);
    // Values past the count read as missing.
    PoseFromCurveValues(*human.muscle, values, 2, pose);
    // Muscle 51 points at value 2, which is past a count of 2. The 3 from the call before must be
    // replaced by 0, although the array still holds it.
    EXPECT_EQ(pose.m_DoFArray[51], 0.0f);
}

// With no time passed, the velocity must come out as 0 and not as 0 / 0.
TEST(KinetraClipEvaluation, EqualTimesGiveAnIdentityDeltaAndZeroVelocity)
{
    for (bool loop : {false, true})
    {
        EvaluatedClip clip({0, 4}, {{0, 1}, {0, 1}});
        clip.muscle->m_LoopTime = loop;
        RootMotionRecord record;
        GenericRootMotion(*clip.muscle, Times(0.4f, 0.4f), record, *clip.state);
        EXPECT_EQ(record.m_DeltaTime, 0.0f);
        EXPECT_EQ(record.m_Velocity.x, 0.0f);
        EXPECT_EQ(record.m_AngularVelocity.y, 0.0f);
        // The current transform is still filled in, even though nothing has moved.
        EXPECT_NEAR(record.m_MotionX.t.x, 0.4f, 1e-5f);
        ExpectNear(RecordDeltaTransform(record), xform{});
    }
}

TEST(KinetraClipEvaluation, DeltaAcrossWrapsComposesTheCycles)
{
    // The rotations turn about different axes, so they do not commute, and transforms multiplied
    // in the wrong order would be noticed.
    const xform start = MakeXform(0.5f, 0, 0, 0, 1, 0, 0.2f);
    const xform stop = MakeXform(2, 0.5f, 1, 0, 1, 0.3f, 1.1f);
    const xform previous = MakeXform(1.5f, 0.2f, 0.7f, 0, 1, 0, 0.9f);
    const xform current = MakeXform(0.8f, 0.1f, 0.2f, 1, 1, 0, 0.4f);
    const Eigen::Isometry3f s = ToEigen(start), e = ToEigen(stop), p = ToEigen(previous),
                            c = ToEigen(current);
    // The last argument is the number of cycle ends between the two times. With none, the delta is
    // just the current transform seen from the previous one.
    ExpectSameTransform(p.inverse() * c, DeltaAcrossWraps(current, previous, start, stop, 0));
    // With one wrap the path runs from previous to stop, then from start to current.
    ExpectSameTransform(p.inverse() * e * s.inverse() * c,
                        DeltaAcrossWraps(current, previous, start, stop, 1));
    const Eigen::Isometry3f cycle = s.inverse() * e;
    // Three wraps leave two whole cycles between the partial ones at the two ends, hence the
    // factor used twice.
    ExpectSameTransform(p.inverse() * e * cycle * cycle * s.inverse() * c,
                        DeltaAcrossWraps(current, previous, start, stop, 3));
    // The delta from start to stop without a wrap is one cycle, and repeating it three times must
    // equal the product of three. Repeating zero times gives the identity.
    ExpectSameTransform(cycle * cycle * cycle,
                        RepeatTransform(DeltaAcrossWraps(stop, start, start, stop, 0), 3));
    ExpectNear(RepeatTransform(stop, 0), xform{});
}

TEST(KinetraClipEvaluation, LoopWrapsComposeTheRestOfTheCycleWithTheNextOne)
{
    struct WrapCase
    {
        float previous, current, direction, deltaX;
    };
    // Motion x equals the position in the clip, so the distance is the normalised time covered.
    // From 0.9 to 3.1 that is 0.1 to the end, two whole cycles and 0.1 into the next, 2.2 in all.
    const WrapCase cases[] = {
        {0.9f, 1.1f, 1, 0.2f},   // one boundary forward: previous to stop, start to current
        {0.9f, 3.1f, 1, 2.2f},   // three boundaries: two whole cycles between
        {1.1f, 0.9f, 1, -0.2f},  // backwards across the boundary: stop and start the other way
        {0.9f, 1.1f, -1, -0.2f}, // direction -1 with the time rising: backwards through the clip
        {0.4f, 0.6f, 1, 0.2f},   // within one cycle
    };
    for (const WrapCase& c : cases)
    {
        EvaluatedClip clip({0}, MotionAlongX());
        clip.muscle->m_LoopTime = true;
        RootMotionRecord record;
        GenericRootMotion(*clip.muscle, Times(c.previous, c.current, c.direction), record, *clip.state);
        // The sign comes from the two times alone and not from the direction: going from 1.1 to
        // 0.9 gives -0.2, while direction -1 with rising time keeps +0.2 and moves backwards.
        const float dt = (c.current - c.previous) / std::fabs(c.direction);
        EXPECT_NEAR(record.m_DeltaTime, dt, 1e-5f) << c.previous << " -> " << c.current;
        EXPECT_NEAR(RecordDisplacement(record).x, c.deltaX, 1e-4f) << c.previous << " -> " << c.current;
        EXPECT_NEAR(record.m_MotionStopX.t.x, 1.0f, 1e-6f);
    }
}

TEST(KinetraClipEvaluation, RootCurvesWithLoopBlendOrientationTurnNothing)
{
    // Root rotation from identity to a quarter turn about y, root moving in x.
    const std::vector<std::pair<float, float>> curves = {
        {0, 1}, {0, std::sin(0.785398f)}, {1, std::cos(0.785398f)}};
    for (bool blend : {false, true})
    {
        // The rows are root T.x, Q.y and Q.w. A quaternion holds half the angle, so sine and
        // cosine of 0.785398, an eighth of a turn, make a quarter turn.
        EvaluatedClip clip({kRootRow, kRootRow + 4, kRootRow + 6}, curves);
        clip.muscle->m_KeepOriginalPositionY = false;
        clip.muscle->m_LoopBlendOrientation = blend;
        RootMotionRecord record;
        GenericRootMotion(*clip.muscle, Times(0.2f, 0.6f), record, *clip.state);
        if (blend)
        {
            EXPECT_EQ(record.m_AngularVelocity.y, 0.0f);
        }
        else
        {
            // A quarter turn in one second is about 1.57 radians per second, so 0.5 is a wide
            // lower limit that only has to tell turning from standing still.
            EXPECT_GT(record.m_AngularVelocity.y, 0.5f);
        }
        EXPECT_EQ(record.m_AngularVelocity.x, 0.0f);
        EXPECT_EQ(record.m_AngularVelocity.z, 0.0f);
    }
}

TEST(KinetraClipEvaluation, GenericRootMotionWithoutCurvesOnlyClearsTheMotion)
{
    // A foot curve alone: there is neither a motion nor a root curve to take the motion from.
    EvaluatedClip clip({kLeftFootRow}, MotionAlongX());
    RootMotionRecord record;
    // Filled with values other than 0, so that clearing a field can be told from leaving it alone.
    record.m_Velocity = {1, 2, 3, 0};
    record.m_DeltaTime = 5;
    record.m_MotionX.t = {4, 4, 4, 0};
    GenericRootMotion(*clip.muscle, Times(0.1f, 0.5f), record, *clip.state);
    EXPECT_EQ(record.m_Velocity.y, 0.0f);
    EXPECT_EQ(record.m_MotionX.t.x, 0.0f);
    // The time step is not part of what is cleared and keeps the value set above.
    EXPECT_EQ(record.m_DeltaTime, 5.0f);
}

namespace
{
// A walking human: the body moves in x and z and turns about y, the left foot
// keeps a lifted, turned transform, the right hand moves.
EvaluatedClip* MakeWalk()
{
    // The caller owns the clip and puts it in a unique_ptr. Rows and curves pair up in order, so a
    // row added to one list needs a curve at the same place in the other. The root rotation ends
    // at 0.3 and 0.95, which is not quite unit length and relies on being normalised when read.
    return new EvaluatedClip({kRootRow, kRootRow + 1, kRootRow + 2, kRootRow + 4, kRootRow + 6, kLeftFootRow,
                              kLeftFootRow + 1, kLeftFootRow + 3, kLeftFootRow + 6, 14 + 21, 14 + 21 + 2, 42},
                             {{0, 2},
                              {1, 1},
                              {0, 0.5f},
                              {0, 0.3f},
                              {1, 0.95f},
                              {0.2f, 1.2f},
                              {0.1f, 0.1f},
                              {0, 0.2f},
                              {1, 1},
                              {0.5f, 0.1f},
                              {1, 2},
                              {0.25f, 0.75f}});
}
} // namespace

TEST(KinetraClipEvaluation, BothMirrorFlagsCancel)
{
    // Each run makes a new clip, so no sampling state passes from one combination of flags to the
    // next.
    auto evaluate = [](bool clipMirror, bool inputMirror, RootMotionRecord& record, HumanPose& pose)
    {
        std::unique_ptr<EvaluatedClip> clip(MakeWalk());
        clip->muscle->m_Mirror = clipMirror;
        ClipEvaluationInput input = Times(0.2f, 0.5f);
        input.m_Mirror = inputMirror;
        clip->Human(input, record, pose);
    };
    RootMotionRecord plain, both, one;
    HumanPose plainPose, bothPose, onePose;
    evaluate(false, false, plain, plainPose);
    evaluate(true, true, both, bothPose);
    evaluate(true, false, one, onePose);
    // Guards the comparisons below: with a velocity of 0, equal and opposite values would be the
    // same and prove nothing.
    EXPECT_NE(plain.m_Velocity.x, 0.0f);
    // Compared exactly, because two flags must cancel to no mirroring at all and not to mirroring
    // twice, which could leave rounding differences. The tolerance of 0 for the goal has the same
    // reason.
    EXPECT_EQ(both.m_Velocity.x, plain.m_Velocity.x);
    EXPECT_EQ(both.m_AngularVelocity.y, plain.m_AngularVelocity.y);
    ExpectNear(bothPose.m_GoalArray[0].m_X, plainPose.m_GoalArray[0].m_X, 0);
    EXPECT_EQ(bothPose.m_DoFArray[0], plainPose.m_DoFArray[0]);
    // One flag alone mirrors the motion: x and the turn about y change sign.
    EXPECT_NEAR(one.m_Velocity.x, -plain.m_Velocity.x, 1e-5f);
    EXPECT_NEAR(one.m_Velocity.z, plain.m_Velocity.z, 1e-5f);
    EXPECT_NEAR(one.m_AngularVelocity.y, -plain.m_AngularVelocity.y, 1e-5f);
    // Mirroring also swaps the sides: the left foot, goal 0, appears as the right foot, goal 1,
    // with x negated.
    EXPECT_NEAR(onePose.m_GoalArray[1].m_X.t.x, -plainPose.m_GoalArray[0].m_X.t.x, 1e-5f);
}

TEST(KinetraClipEvaluation, ATargetAtTheCurrentTimeIsTheGoalRelativeToTheCurrentMotion)
{
    // The goal index is the target index minus 2. Target 2 is the left foot, which has curves.
    // Target 4 is goal 2, for which the walk has none, so its place relative to the motion comes
    // from the motion alone.
    for (bool loop : {false, true})
        for (int target : {2, 4})
        {
            std::unique_ptr<EvaluatedClip> clip(MakeWalk());
            clip->muscle->m_LoopTime = loop;
            // An orientation offset and a level that are not 0 make the test fail if the target
            // and the pose do not apply them alike.
            clip->muscle->m_OrientationOffsetY = 30;
            clip->muscle->m_Level = 0.25f;
            ClipEvaluationInput input = Times(0.3f, 0.6f);
            input.m_TargetIndex = target;
            // The same as the current time, so target and pose describe one moment and can be
            // compared.
            input.m_TargetNormalizedTime = 0.6f;
            RootMotionRecord record;
            HumanPose pose;
            clip->Human(input, record, pose);
            // The pose's goals are relative to the current motion transform.
            ExpectNear(record.m_TargetX, pose.m_GoalArray[target - 2].m_X, 2e-4f);
            // Without this, the comparison would also pass if both transforms were the identity.
            EXPECT_GT(std::fabs(pose.m_GoalArray[target - 2].m_X.t.x), 0.01f);

            // With no goal the target is the motion there, here the identity.
            input.m_TargetIndex = 0;
            clip->Human(input, record, pose);
            ExpectNear(record.m_TargetX, xform{}, 2e-4f);
        }
}

TEST(KinetraClipEvaluation, HumanRootMotionFromTheBodyKeepsTheVerticalTurnAndMeasuresTheFeet)
{
    std::unique_ptr<EvaluatedClip> clip(MakeWalk());
    clip->muscle->m_KeepOriginalPositionY = false;
    RootMotionRecord record;
    HumanPose pose;
    ClipEvaluationInput input = Times(0.2f, 0.5f);
    clip->Human(input, record, pose);
    // The expected velocity is worked out from the root transforms read separately at both times.
    const xform previousRoot = ReadRootTransform(*clip->muscle, *clip->state, 0.2f);
    const xform currentRoot = ReadRootTransform(*clip->muscle, *clip->state, 0.5f);
    const float dt = 0.3f;
    // The delta is the body's move seen from its previous heading, in velocity form.
    const float4 previousTurn = NormalizeQuat({0, previousRoot.q.y, 0, previousRoot.q.w});
    // Between 0.2 and 0.5 the root goes from x 0.4 to 1.0 and from z 0.1 to 0.25, a move of 0.6
    // and 0.15. The conjugate of the earlier turn about y brings it into the earlier heading
    // before it is divided by the time.
    const float4 moved = RotateVector(ConjugateQuat(previousTurn), currentRoot.t - previousRoot.t);
    EXPECT_NEAR(record.m_Velocity.x, moved.x / dt, 1e-4f);
    EXPECT_NEAR(record.m_Velocity.z, moved.z / dt, 1e-4f);
    EXPECT_EQ(record.m_AngularVelocity.x, 0.0f);
    EXPECT_GT(record.m_AngularVelocity.y, 0.0f);
    EXPECT_EQ(record.m_HorizontalWeight, 1.0f);
    // The left foot is still in the clip's space while the body moves: it
    // slides backwards under the body by what the body moved.
    EXPECT_GT(record.m_FootSpeeds[0], 0.0f);
    EXPECT_EQ(record.m_DeltaTime, dt);

    // Run again with both times equal on the same record: the speeds from the first run must be
    // replaced by 0, with no division by the time step of 0.
    input.m_PreviousNormalizedTime = input.m_NormalizedTime;
    clip->Human(input, record, pose);
    for (float speed : record.m_FootSpeeds)
        EXPECT_EQ(speed, 0.0f);
    EXPECT_EQ(record.m_Velocity.x, 0.0f);
}

TEST(KinetraClipEvaluation, FootSpeedsMeasureTheFeetNotTheBody)
{
    // The body moves along x and turns about y; the left foot stays put in
    // the clip's space, the right foot moves 0.6 along z over the clip.
    const float turn = 0.4f;
    // The last row is z of the right foot's translation. The value turn is half the angle, so the
    // body turns by 0.8 radians over the clip.
    EvaluatedClip clip(
        {kRootRow, kRootRow + 4, kRootRow + 6, kLeftFootRow, kLeftFootRow + 2, 21 + 2},
        {{0, 2}, {0, std::sin(turn)}, {1, std::cos(turn)}, {0.3f, 0.3f}, {0.1f, 0.1f}, {0, 0.6f}});
    clip.muscle->m_KeepOriginalPositionY = false;
    RootMotionRecord record;
    HumanPose pose;
    clip.Human(Times(0.2f, 0.5f), record, pose);
    // The body covers 0.6 along x in this step and turns as well, so a speed of 0 shows that its
    // movement is taken out of the foot's.
    EXPECT_NEAR(record.m_FootSpeeds[0], 0.0f, 1e-3f);
    EXPECT_NEAR(record.m_FootSpeeds[1], 0.0f, 1e-3f);
    EXPECT_NEAR(record.m_FootSpeeds[2], 0.6f, 1e-3f) << "0.18 along z in 0.3 s";
    EXPECT_NEAR(record.m_FootSpeeds[3], 0.0f, 1e-3f);
}
