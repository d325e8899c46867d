/*
 * Samples a humanoid or generic clip at the frame's previous and current normalized times and
 * derives the root motion between them, along with the pose, target transform and foot speeds for
 * a human clip. Times go through WrapClipTime, and transforms are found through the clip's index
 * array, read from curves, value arrays or stored start and stop values. Body-derived motion is
 * reduced to a vertical turn and passed through BakeSettings before FrameDelta takes the
 * difference. HumanRootMotion takes its previous transforms from the record, so these must be in
 * place before it runs, which is what CapturePreviousTransforms does.
 */
#include "Runtime/Animation/Kinetra/Clip/ClipEvaluation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/Animation/Kinetra/Human/HumanPoseOps.h"

namespace kinetra
{
namespace
{
const float4 kIdentityQuat{0, 0, 0, 1};
const float4 kUnitScale{1, 1, 1, 1};
// Reflection across the plane x = 0 negates a translation's x. For a rotation it keeps the x and w
// components and negates y and z, so a turn about the vertical axis changes direction.
const float4 kMirrorTranslation{-1, 1, 1, 1};
const float4 kMirrorRotation{1, -1, -1, 1};

// Layout of m_IndexArray: a transform takes seven consecutive entries, three for translation and
// four for rotation. Goal g therefore begins at 14 + 7 * g, which puts goal 2 at entry 28.
// Shifting one of these offsets makes the reads bind to the wrong curves.
constexpr int kMotionEntry = 0;
constexpr int kRootEntry = 7;
constexpr int kFirstGoalEntry = 14;
constexpr int kTransformEntries = 7;
constexpr int kFirstMuscleEntry = 42;
constexpr int kFirstLeftFingerEntry = 94;
constexpr int kFirstRightFingerEntry = 114;
constexpr int kFirstTDoFEntry = 134;
// Takes the place of a w of exactly zero before a division, so a half turn gives a very large
// quotient and not an infinity or NaN.
constexpr float kSmallestW = 0.000001f;

xform Identity()
{
    return xform{};
}

// inv(a)·b: b seen from a, scale 1.
xform InverseTimes(const xform& a, const xform& b)
{
    const float4 inverse = ConjugateQuat(a.q);
    xform r;
    r.t = RotateVector(inverse, b.t - a.t);
    // The translation difference is turned into a's frame, so both transforms must be given in the
    // same space. The scales of a and b are not used.
    r.q = NormalizeQuat(MultiplyQuat(inverse, b.q));
    return r;
}

// a·b, scale 1.
xform Times(const xform& a, const xform& b)
{
    xform r;
    r.t = a.t + RotateVector(a.q, b.t);
    r.q = NormalizeQuat(MultiplyQuat(a.q, b.q));
    return r;
}

// a·inv(b) with scale 1.
xform TimesInverse(const xform& a, const xform& b)
{
    xform inverse;
    inverse.q = ConjugateQuat(b.q);
    // The inverse translation has to be rotated by the inverse rotation, so inverse.q is set
    // first.
    inverse.t = -RotateVector(inverse.q, b.t);
    return Times(a, inverse);
}

// The rotation about the vertical axis that is left once the swing carrying
// the rotated up axis back to up is removed.
float4 VerticalRotation(float4 q)
{
    // Keeping only y and w extracts the twist about the vertical axis. Both are zero after a half
    // turn about a horizontal axis, where no vertical turn can be determined, and the identity is
    // returned before normalizing would divide by zero.
    const float4 twist{0, q.y, 0, q.w};
    if (Dot(twist, twist) == 0)
        return kIdentityQuat;
    return NormalizeQuat(twist);
}

// Reads index entries first .. first+6 through `read`, which gets a curve index.
template <class Read> xform ReadTransform(const ClipMuscleConstant& muscle, int first, Read read)
{
    float v[kTransformEntries];
    for (int i = 0; i < kTransformEntries; ++i)
    {
        // A negative index marks an unbound component. It reads as 0, or as 1 for the seventh
        // entry, the rotation's w, so a transform with no bound curves comes out as the identity.
        // The same default goes to `read` for a curve it can't supply.
        const int32_t curve = muscle.m_IndexArray[first + i];
        v[i] = curve < 0 ? (i == 6 ? 1.0f : 0.0f) : read(static_cast<uint32_t>(curve), i == 6 ? 1.0f : 0.0f);
    }
    xform x;
    x.t = float4{v[0], v[1], v[2], 0};
    // The four rotation components are read as independent scalars, so together they need not have
    // unit length until normalized here.
    x.q = NormalizeQuat(float4{v[3], v[4], v[5], v[6]});
    return x;
}

xform ReadCurveTransform(const ClipMuscleConstant& muscle, ClipSamplingState& state, int first, float time)
{
    const Clip* clip = muscle.m_Clip.Get();
    return ReadTransform(muscle, first,
                         [&](uint32_t curve, float missing) {
                             return clip != nullptr ? EvaluateClipCurve(*clip, time, state, curve) : missing;
                         });
}

// Builds a transform from each curve's stored start or stop value without sampling the clip. A
// null delta array or an index past its count falls back to the identity's component.
xform ReadDeltaTransform(const ClipMuscleConstant& muscle, int first, bool stop)
{
    const ValueDelta* deltas = muscle.m_ValueArrayDelta.Get();
    return ReadTransform(muscle, first,
                         [&](uint32_t curve, float missing)
                         {
                             if (deltas == nullptr || curve >= muscle.m_ValueArrayDeltaCount)
                                 return missing;
                             return stop ? deltas[curve].m_Stop : deltas[curve].m_Start;
                         });
}

// Shared by the pose builders, which differ only in `read`: it gets a curve index and the value to
// return when that curve has none.
template <class Read> void FillPose(const ClipMuscleConstant& muscle, HumanPose& pose, Read read)
{
    auto value = [&](int entry, float missing)
    {
        const int32_t curve = muscle.m_IndexArray[entry];
        return curve < 0 ? missing : read(static_cast<uint32_t>(curve), missing);
    };
    const xform root = ReadTransform(muscle, kRootEntry, read);
    pose.m_RootX.t = root.t;
    pose.m_RootX.q = root.q;
    pose.m_RootX.s = kUnitScale;
    for (uint32_t g = 0; g < kGoalCount; ++g)
    {
        const xform goal =
            ReadTransform(muscle, kFirstGoalEntry + kTransformEntries * static_cast<int>(g), read);
        // Only the goal's translation and rotation are written. Whatever else the goal holds keeps
        // the value it had in the caller's pose.
        pose.m_GoalArray[g].m_X.t = goal.t;
        pose.m_GoalArray[g].m_X.q = goal.q;
    }
    for (uint32_t i = 0; i < kBodyMuscleCount; ++i)
        pose.m_DoFArray[i] = value(kFirstMuscleEntry + static_cast<int>(i), 0);
    for (uint32_t i = 0; i < kHandMuscleCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = value(kFirstLeftFingerEntry + static_cast<int>(i), 0);
        pose.m_RightHandPose.m_DoFArray[i] = value(kFirstRightFingerEntry + static_cast<int>(i), 0);
    }
    for (uint32_t i = 0; i < kTDoFCount; ++i)
    {
        // Each translation degree of freedom takes three consecutive entries, so element 2 reads
        // entries 140, 141 and 142.
        const int e = kFirstTDoFEntry + 3 * static_cast<int>(i);
        pose.m_TDoFArray[i] = float4{value(e, 0), value(e + 1, 0), value(e + 2, 0), 0};
    }
}

// One bound component is enough: a clip that animates only the root's height still counts as
// having root curves.
bool HasEntries(const ClipMuscleConstant& muscle, int first)
{
    for (int i = 0; i < kTransformEntries; ++i)
        if (muscle.m_IndexArray[first + i] != -1)
            return true;
    return false;
}

// The times are in clip time, the positions are fractions of the cycle after any reversal, and the
// cycles are the whole loops passed, kept as floats. FrameDelta uses the difference of the cycles
// to count wraps.
struct ClipTimes
{
    float previous;
    float current;
    float previousPosition;
    float currentPosition;
    float previousCycles;
    float currentCycles;
};

float TotalCycleOffset(const ClipMuscleConstant& muscle, const ClipEvaluationInput& input)
{
    return muscle.m_CycleOffset + input.m_CycleOffset;
}

// Both times shift together: the negative flag comes from the current time.
ClipTimes ComputeClipTimes(const ClipMuscleConstant& muscle, const ClipEvaluationInput& input)
{
    ClipTimes t{};
    // One flag serves both times so that they stay on the same stretch of the cycle. With no
    // offset, a current time of -0.1 and a previous one of 0.1 give 0.9 and 1.1, still 0.2 apart,
    // with zero whole cycles for both.
    const bool negative = input.m_NormalizedTime < 0;
    const float offset = TotalCycleOffset(muscle, input);
    t.previous =
        WrapClipTime(muscle.m_LoopTime, negative, input.m_PreviousNormalizedTime, muscle.m_StartTime,
                     muscle.m_StopTime, offset, input.m_Direction, t.previousPosition, t.previousCycles);
    t.current =
        WrapClipTime(muscle.m_LoopTime, negative, input.m_NormalizedTime, muscle.m_StartTime,
                     muscle.m_StopTime, offset, input.m_Direction, t.currentPosition, t.currentCycles);
    return t;
}

// Unlike the frame's two times, the target uses its own sign for the negative flag. Its whole
// cycle count is handed back so that the caller can tell how many loops lie between now and the
// target.
float TargetClipTime(const ClipMuscleConstant& muscle, const ClipEvaluationInput& input, float& wholeCycles)
{
    float position = 0;
    const float u = input.m_TargetNormalizedTime;
    return WrapClipTime(muscle.m_LoopTime, u < 0, u, muscle.m_StartTime, muscle.m_StopTime,
                        TotalCycleOffset(muscle, input), input.m_Direction, position, wholeCycles);
}

// The clip's bake and offset settings, worked out from its start transform
// and applied alike to every body-derived transform of the frame.
struct BakeSettings
{
    float4 positionOffset{0, 0, 0, 0};
    float4 rotationOffset{0, 0, 0, 1};
    xform start;
    bool loopOrientation = false;
    bool loopPositionY = false;
    bool loopPositionXZ = false;

    BakeSettings(const ClipMuscleConstant& muscle, const xform& unbakedStart)
    {
        float angle = muscle.m_OrientationOffsetY * kDegreesToRadians;
        constexpr float kPi = 3.14159265f;
        // Folds the angle into minus pi to pi, so the half angle fits the clamp just inside a
        // quarter turn. An offset of 270 degrees becomes -90, and the half angle is -45 degrees.
        angle = std::remainder(angle, 2 * kPi);
        const float half = std::clamp(angle * 0.5f, -1.5707954f, 1.5707954f);
        float sine = 0, cosine = 1;
        // A quaternion holds the sine and cosine of half its angle, hence the halving. The angle
        // is converted from radians to turns for this call.
        FastSinCos(half * kRadiansToTurns, sine, cosine);
        rotationOffset = NormalizeQuat(float4{0, sine, 0, cosine});

        positionOffset = float4{0, muscle.m_Level, 0, 0};
        if (muscle.m_KeepOriginalPositionY)
            positionOffset.y = muscle.m_Level - unbakedStart.t.y;
        if (muscle.m_KeepOriginalPositionXZ)
        {
            positionOffset.x = -unbakedStart.t.x;
            positionOffset.z = -unbakedStart.t.z;
        }
        if (muscle.m_KeepOriginalOrientation)
            rotationOffset = NormalizeQuat(MultiplyQuat(rotationOffset, ConjugateQuat(unbakedStart.q)));
        loopOrientation = muscle.m_LoopBlendOrientation;
        loopPositionY = muscle.m_LoopBlendPositionY;
        loopPositionXZ = muscle.m_LoopBlendPositionXZ;
        // Must stay last among the offset steps: Offset reads positionOffset and rotationOffset,
        // so both need their final values. Apply later copies the held components from this start.
        start = Offset(unbakedStart);
    }

    xform Offset(const xform& x) const
    {
        xform r = x;
        // The two offsets act independently: the translation is shifted but not turned by
        // rotationOffset. The rotation offset multiplies from the left, so it turns about the
        // outer axes and not the body's own.
        r.t = x.t + positionOffset;
        r.q = NormalizeQuat(MultiplyQuat(rotationOffset, x.q));
        return r;
    }

    // Offset, then the loop-blend settings hold what they cover at the start's values.
    xform Apply(const xform& x) const
    {
        xform r = Offset(x);
        if (loopOrientation)
            r.q = start.q;
        if (loopPositionY)
            r.t.y = start.t.y;
        if (loopPositionXZ)
        {
            r.t.x = start.t.x;
            r.t.z = start.t.z;
        }
        return r;
    }
};

// The frame's delta from previous to current (steps shared by both variants):
// across the wraps of a looping clip, then the rotation rewritten through its
// vector part over w, with the horizontal components dropped when `vertical`.
xform FrameDelta(const ClipMuscleConstant& muscle, const ClipEvaluationInput& input, const ClipTimes& times,
                 const xform& previous, const xform& current, const xform& start, const xform& stop,
                 bool vertical)
{
    xform d;
    if (muscle.m_LoopTime)
    {
        // The difference in whole cycles is the number of loop ends crossed. Going from 1.9 to 2.1
        // gives 2 - 1 = 1 wrap.
        const float difference = times.currentCycles - times.previousCycles;
        const int32_t wraps = static_cast<int32_t>(std::fabs(difference));
        // The clip is crossed from stop to start when exactly one of time and direction is
        // negative. If time falls from 1.1 to 0.9 with a negative direction, the cycle position
        // goes from 0.9 to 0.1 past the stop, so this is a forward wrap. For a backward one, start
        // and stop trade places.
        const bool backwards = (difference < 0) != (input.m_Direction < 0);
        d = backwards ? DeltaAcrossWraps(current, previous, stop, start, wraps)
                      : DeltaAcrossWraps(current, previous, start, stop, wraps);
    }
    else if (input.m_NormalizedTime == input.m_PreviousNormalizedTime)
        d = Identity();
    else
        d = InverseTimes(previous, current);

    // Dividing by w gives, for a turn about a single axis, the tangent of its half angle, and
    // makes q and -q the same. Clearing x and z here and rebuilding with a w of 1 leaves only the
    // vertical part of the turn.
    const float w = d.q.w == 0 ? kSmallestW : d.q.w;
    float4 v{d.q.x / w, d.q.y / w, d.q.z / w, 0};
    if (vertical)
    {
        v.x = 0;
        v.z = 0;
        if (muscle.m_LoopBlendPositionY)
            d.t.y = 0;
        if (muscle.m_LoopBlendPositionXZ)
        {
            d.t.x = 0;
            d.t.z = 0;
        }
        if (muscle.m_LoopBlendOrientation)
            v.y = 0;
    }
    d.q = NormalizeQuat(float4{v.x, v.y, v.z, 1});
    d.s = kUnitScale;
    return d;
}

// Converts the normalized step into seconds of playback. A step from 0.25 to 0.5 in a 2 second
// clip at direction 2 gives 0.25 * 2 / 2 = 0.25. A direction of zero returns 0 and avoids the
// division.
float ElapsedTime(const ClipMuscleConstant& muscle, const ClipEvaluationInput& input)
{
    if (input.m_Direction == 0)
        return 0;
    return (input.m_NormalizedTime - input.m_PreviousNormalizedTime) *
           (muscle.m_StopTime - muscle.m_StartTime) / std::fabs(input.m_Direction);
}

void StoreMotion(RootMotionRecord& record, float dt, const xform& delta)
{
    // Keep this first: the setters below are passed no duration apart from the one in the record.
    record.m_DeltaTime = dt;
    SetRecordVelocity(record, delta.t);
    SetRecordAngularVelocity(record, delta.q);
}

xform Mirrored(const xform& x)
{
    xform r = x;
    r.t = x.t * kMirrorTranslation;
    r.q = x.q * kMirrorRotation;
    return r;
}

// The smallest of a translation's height and the heights of two feet placed
// by the body transform.
float LowestHeight(float height, const xform& body, const xform& left, const xform& right)
{
    return std::min({height, Times(body, left).t.y, Times(body, right).t.y});
}

float4 ScaleRatio(const xform& a, const xform& b)
{
    return a.s * ReciprocalFloat4(b.s);
}

// Linear and angular speed of a foot between its stored previous transform
// and the current goal carried by the frame's delta.
void FootSpeed(const xform& previous, const xform& goal, const xform& delta, float dt, float* speeds)
{
    xform moved;
    // The delta carries the current goal into the previous motion's frame, where the stored foot
    // already is. Without it, the body's own travel would be missing from the foot's speed.
    moved.t = delta.t + RotateVector(delta.q, goal.t * delta.s);
    moved.q = NormalizeQuat(MultiplyQuat(delta.q, goal.q));
    xform r = InverseTimes(previous, moved);
    r.t = r.t * ReciprocalFloat4(previous.s);
    // The factor with a zero fourth component keeps w out of the squared length. dt is a divisor
    // here and below, so the caller has to deal with zero first.
    speeds[0] = std::sqrt(Dot(r.t * float4{1, 1, 1, 0}, r.t)) / dt;
    const float w = r.q.w == 0 ? kSmallestW : r.q.w;
    // Each axis angle is recovered from its component over w, and the three are combined as a
    // vector length. For a turn about one axis this is the exact angle: 0.7071 over 0.7071 gives 2
    // * atan(1), a quarter turn.
    const float ax = 2 * std::atan(r.q.x / w);
    const float ay = 2 * std::atan(r.q.y / w);
    const float az = 2 * std::atan(r.q.z / w);
    speeds[1] = std::sqrt(ax * ax + ay * ay + az * az) / dt;
}
} // namespace

// Maps normalized time to clip time and reports the cycle position and whole cycles. Looping with
// no offset, 2.25 gives 2 cycles and position 0.25, which in a clip from 1 to 3 is time 1.5.
float WrapClipTime(bool loop, bool negative, float u, float startTime, float stopTime, float cycleOffset,
                   float direction, float& cyclePosition, float& wholeCycles)
{
    float c;
    const float shifted = u + cycleOffset;
    // Truncation goes toward zero, so -0.25 gives zero whole cycles and a fraction of -0.25. The
    // negative flag then adds 1 and the position becomes 0.75. The count is also set for a clip
    // that doesn't loop, although its position ignores the offset.
    wholeCycles = std::trunc(shifted);
    if (loop)
    {
        c = shifted - wholeCycles;
        if (negative)
            c += 1;
    }
    else
        c = std::clamp(u, 0.0f, 1.0f);
    // Reversal comes after wrapping or clamping, so position 0.25 becomes 0.75. The test reads the
    // sign bit, so a direction of negative zero reverses too.
    if (std::signbit(direction))
        c = 1 - c;
    cyclePosition = c;
    return startTime + (stopTime - startTime) * c;
}

xform ReadMotionTransform(const ClipMuscleConstant& muscle, ClipSamplingState& state, float clipTime)
{
    return ReadCurveTransform(muscle, state, kMotionEntry, clipTime);
}

xform ReadRootTransform(const ClipMuscleConstant& muscle, ClipSamplingState& state, float clipTime)
{
    return ReadCurveTransform(muscle, state, kRootEntry, clipTime);
}

xform ReadGoalTransform(const ClipMuscleConstant& muscle, ClipSamplingState& state, int goalIndex,
                        float clipTime)
{
    // An index out of range is clamped to the nearest goal and so can't read index entries that
    // belong to the neighbouring groups.
    const int goal = std::clamp(goalIndex, 0, static_cast<int>(kGoalCount) - 1);
    return ReadCurveTransform(muscle, state, kFirstGoalEntry + kTransformEntries * goal, clipTime);
}

xform MotionStartFromDeltas(const ClipMuscleConstant& muscle)
{
    return ReadDeltaTransform(muscle, kMotionEntry, false);
}

xform MotionStopFromDeltas(const ClipMuscleConstant& muscle)
{
    return ReadDeltaTransform(muscle, kMotionEntry, true);
}

xform RootStartFromDeltas(const ClipMuscleConstant& muscle)
{
    return ReadDeltaTransform(muscle, kRootEntry, false);
}

xform RootStopFromDeltas(const ClipMuscleConstant& muscle)
{
    return ReadDeltaTransform(muscle, kRootEntry, true);
}

bool HasMotionCurves(const ClipMuscleConstant& muscle)
{
    return HasEntries(muscle, kMotionEntry);
}

bool HasRootCurves(const ClipMuscleConstant& muscle)
{
    return HasEntries(muscle, kRootEntry);
}

// `values` is indexed by curve, not by index array entry. A null array or a curve at or past
// `count` yields the default, so a short array gives a partly default pose and no read past its
// end.
void PoseFromCurveValues(const ClipMuscleConstant& muscle, const float* values, uint32_t count,
                         HumanPose& pose)
{
    FillPose(muscle, pose,
             [&](uint32_t curve, float missing)
             { return values != nullptr && curve < count ? values[curve] : missing; });
}

void PoseFromDeltaStarts(const ClipMuscleConstant& muscle, const ValueDelta* deltas, uint32_t count,
                         HumanPose& pose)
{
    FillPose(muscle, pose,
             [&](uint32_t curve, float missing)
             { return deltas != nullptr && curve < count ? deltas[curve].m_Start : missing; });
}

// A clip with no stored reference values uses the start values of its curves as the reference
// pose.
void ReferencePoseFromValues(const ClipMuscleConstant& muscle, HumanPose& pose)
{
    if (muscle.m_ValueArrayReferencePoseCount == 0)
    {
        ReferencePoseFromDeltas(muscle, pose);
        return;
    }
    PoseFromCurveValues(muscle, muscle.m_ValueArrayReferencePose.Get(), muscle.m_ValueArrayReferencePoseCount,
                        pose);
}

void ReferencePoseFromDeltas(const ClipMuscleConstant& muscle, HumanPose& pose)
{
    PoseFromDeltaStarts(muscle, muscle.m_ValueArrayDelta.Get(), muscle.m_ValueArrayDeltaCount, pose);
}

// Fills the record's previous transforms that HumanRootMotion reads. That call replaces the two
// feet with versions relative to the previous motion, and mirrored if needed, so they have to be
// supplied afresh before the next call.
void CapturePreviousTransforms(const ClipMuscleConstant& muscle, const ClipEvaluationInput& input,
                               RootMotionRecord& record, ClipSamplingState& state)
{
    float position = 0, cycles = 0;
    // The negative flag comes from the current time, as in ComputeClipTimes, so both arrive at the
    // same previous clip time.
    const float time = WrapClipTime(muscle.m_LoopTime, input.m_NormalizedTime < 0,
                                    input.m_PreviousNormalizedTime, muscle.m_StartTime, muscle.m_StopTime,
                                    TotalCycleOffset(muscle, input), input.m_Direction, position, cycles);
    record.m_PrevMotionX = ReadMotionTransform(muscle, state, time);
    record.m_PrevRootX = ReadRootTransform(muscle, state, time);
    record.m_PrevLeftFootX = ReadGoalTransform(muscle, state, 0, time);
    record.m_PrevRightFootX = ReadGoalTransform(muscle, state, 1, time);
}

void GenericRootMotion(const ClipMuscleConstant& muscle, const ClipEvaluationInput& input,
                       RootMotionRecord& record, ClipSamplingState& state)
{
    // These are cleared before the early return so that a clip with neither motion nor root curves
    // reports no movement, not the values of an earlier frame.
    record.m_Velocity = float4{0, 0, 0, 0};
    record.m_AngularVelocity = float4{0, 0, 0, 0};
    record.m_MotionX = Identity();
    const bool motion = HasMotionCurves(muscle);
    const bool root = HasRootCurves(muscle);
    if (!motion && !root)
        return;

    const ClipTimes times = ComputeClipTimes(muscle, input);
    xform start, stop, previous, current;
    if (motion)
    {
        start = MotionStartFromDeltas(muscle);
        stop = MotionStopFromDeltas(muscle);
        previous = ReadMotionTransform(muscle, state, times.previous);
        current = ReadMotionTransform(muscle, state, times.current);
    }
    else
    {
        start = RootStartFromDeltas(muscle);
        stop = RootStopFromDeltas(muscle);
        previous = ReadRootTransform(muscle, state, times.previous);
        current = ReadRootTransform(muscle, state, times.current);
        // The tilt is removed before BakeSettings is built, because its offsets and held start
        // values must come from the same vertical-only rotation as the transforms they're applied
        // to.
        for (xform* x : {&start, &stop, &previous, &current})
            x->q = VerticalRotation(x->q);
        const BakeSettings bake(muscle, start);
        stop = bake.Apply(stop);
        previous = bake.Apply(previous);
        current = bake.Apply(current);
        start = bake.start;
    }
    record.m_MotionX = current;
    record.m_MotionStartX = start;
    record.m_MotionStopX = stop;

    const xform delta = FrameDelta(muscle, input, times, previous, current, start, stop, root);
    StoreMotion(record, ElapsedTime(muscle, input), delta);
}

// Height from the feet: each motion transform at the lowest of the body and
// the two feet, placed by the full body rotations.
static void PlaceHeightFromFeet(const ClipMuscleConstant& muscle, const HumanPose& pose,
                                const xform& storedRoot, const xform& storedLeft, const xform& storedRight,
                                const float4& startScaleRatio, xform& start, xform& stop, xform& previous,
                                xform& current)
{
    const HumanPose& deltaPose = muscle.m_DeltaPose;
    // The delta pose's goal leads from the stop back to the start, so the start times its inverse
    // recovers the foot at the stop. The body's stop is obtained in the same way.
    xform stopLeft = TimesInverse(muscle.m_LeftFootStartX, deltaPose.m_GoalArray[0].m_X);
    xform stopRight = TimesInverse(muscle.m_RightFootStartX, deltaPose.m_GoalArray[1].m_X);
    stopLeft.t = stopLeft.t * startScaleRatio;
    stopRight.t = stopRight.t * startScaleRatio;
    const float startY = LowestHeight(start.t.y, start, muscle.m_LeftFootStartX, muscle.m_RightFootStartX);
    const float stopY = LowestHeight(stop.t.y, stop, stopLeft, stopRight);
    const float previousY = LowestHeight(previous.t.y, storedRoot, storedLeft, storedRight);
    const float currentY =
        LowestHeight(current.t.y, pose.m_RootX, pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    start.t.y = startY;
    stop.t.y = stopY;
    previous.t.y = previousY;
    current.t.y = currentY;
}

// The motion at the target time (the stop at a target time of 1) and, for a
// goal target, the goal at that time.
static void FindTargetMotion(const ClipMuscleConstant& muscle, const ClipEvaluationInput& input,
                             ClipSamplingState& state, const BakeSettings& bake, bool motion, int goalIndex,
                             float& targetCycles, xform& targetMotion, xform& targetGoal)
{
    // At a target time of 1 the caller's targetMotion, already the stop, and targetCycles, already
    // the current count, are left as they are. The caller then sees no whole cycles between now
    // and the target.
    if (input.m_TargetNormalizedTime == 1)
    {
        if (goalIndex >= 0)
            targetGoal = ReadDeltaTransform(muscle, kFirstGoalEntry + kTransformEntries * goalIndex, true);
    }
    else
    {
        const float time = TargetClipTime(muscle, input, targetCycles);
        const xform targetRoot = ReadRootTransform(muscle, state, time);
        if (motion)
            targetMotion = ReadMotionTransform(muscle, state, time);
        else
        {
            targetMotion = targetRoot;
            // The target body goes through the same reduction and bake as the current motion.
            // Otherwise the relative target would include the tilt and offsets that the current
            // transform has lost.
            targetMotion.q = VerticalRotation(targetMotion.q);
            targetMotion = bake.Apply(targetMotion);
        }
        if (goalIndex >= 0)
            targetGoal = ReadGoalTransform(muscle, state, goalIndex, time);
    }
}

void HumanRootMotion(const ClipMuscleConstant& muscle, const ClipEvaluationInput& input, const float* values,
                     uint32_t valueCount, RootMotionRecord& record, HumanPose& pose, ClipSamplingState& state)
{
    // 1. Times, the pose from the current values, the stored previous body.
    const ClipTimes times = ComputeClipTimes(muscle, input);
    PoseFromCurveValues(muscle, values, valueCount, pose);
    // Copies are taken because the feet are changed below and written back to the record only
    // after mirroring.
    const xform storedRoot = record.m_PrevRootX;
    xform storedLeft = record.m_PrevLeftFootX;
    xform storedRight = record.m_PrevRightFootX;

    // 2. The four motion transforms, from the motion curves or the body.
    const bool motion = HasMotionCurves(muscle);
    xform start, stop, previous, current;
    const HumanPose& deltaPose = muscle.m_DeltaPose;
    const float4 startScaleRatio = ScaleRatio(muscle.m_StartX, deltaPose.m_RootX);
    if (motion)
    {
        start = MotionStartFromDeltas(muscle);
        stop = MotionStopFromDeltas(muscle);
        // The previous motion comes from the record and isn't sampled again, while the current one
        // is read from the clip.
        previous = record.m_PrevMotionX;
        current = ReadMotionTransform(muscle, state, times.current);
    }
    else
    {
        start = muscle.m_StartX;
        stop = TimesInverse(muscle.m_StartX, deltaPose.m_RootX);
        stop.s = startScaleRatio;
        previous = storedRoot;
        current = pose.m_RootX;

        // 3. Height from the feet, placed by the full body rotations.
        if (muscle.m_HeightFromFeet)
            PlaceHeightFromFeet(muscle, pose, storedRoot, storedLeft, storedRight, startScaleRatio, start,
                                stop, previous, current);
        // This must follow the height step, which needs the full rotations: a tilted body places
        // its feet at different heights than an upright one.
        for (xform* x : {&start, &stop, &previous, &current})
            x->q = VerticalRotation(x->q);
    }

    // 4. The bake and offset settings, body-derived transforms only.
    const BakeSettings bake(muscle, start);
    if (!motion)
    {
        stop = bake.Apply(stop);
        previous = bake.Apply(previous);
        current = bake.Apply(current);
        start = bake.start;
        // Written only when the motion is derived from the body. With motion curves the field
        // keeps its earlier value.
        record.m_HorizontalWeight = muscle.m_LoopBlendPositionXZ ? 0.0f : 1.0f;
    }

    // 5. The target: the motion at the target time relative to the current
    // motion, and for a goal target that goal seen from the motion at the
    // target time placed on it, so that a target at the current time is the
    // goal's current transform relative to the current motion transform.
    const bool mirror = input.m_Mirror != muscle.m_Mirror;
    const int32_t target = std::clamp(input.m_TargetIndex, 0, 5);
    float targetCycles = times.currentCycles;
    xform targetMotion = stop;
    xform targetGoal;
    int goalIndex = -1;
    if (target >= 2)
    {
        // Targets 2 to 5 select goals 0 to 3, and 0 and 1 select none. Under mirroring the lowest
        // bit is flipped, so goals 0 and 1 trade places, as do 2 and 3, and the goal is read from
        // the side that ends up as the requested one.
        goalIndex = target - 2;
        if (mirror)
            goalIndex ^= 1;
    }
    FindTargetMotion(muscle, input, state, bake, motion, goalIndex, targetCycles, targetMotion, targetGoal);
    xform targetX = InverseTimes(current, targetMotion);

    // 6. Loop blend: the delta pose by the cycle position, and whole cycles
    // between the current time and the target time.
    if (muscle.m_LoopTime && muscle.m_LoopBlend)
    {
        HumanPose scaled = deltaPose;
        // The correction grows with the cycle position: nothing at 0, half the delta pose at 0.5
        // and all of it at 1, which brings the end of the cycle to meet its start.
        ScaleHumanPose(scaled, deltaPose, times.currentPosition);
        AddHumanPose(pose, pose, scaled);
        const int32_t cycles = static_cast<int32_t>(targetCycles - times.currentCycles);
        if (cycles >= 1)
        {
            // Places the target in a later cycle by inserting the clip's full travel once per
            // cycle. Along one axis, with start 0, stop 10, current 4, target 3 and one cycle, the
            // result is 10 + 3 - 4 = 9.
            const xform cycle = InverseTimes(start, stop);
            targetX = InverseTimes(current, Times(start, Times(RepeatTransform(cycle, cycles),
                                                               InverseTimes(start, targetMotion))));
        }
    }
    if (goalIndex >= 0)
    {
        // The goal is taken relative to the unrepeated target motion and then appended to targetX,
        // so any cycles inserted above carry over to it.
        const xform goal = InverseTimes(targetMotion, targetGoal);
        xform composed;
        composed.t = targetX.t + RotateVector(targetX.q, goal.t);
        composed.q = NormalizeQuat(MultiplyQuat(targetX.q, goal.q));
        composed.s = targetX.s * targetGoal.s;
        targetX = composed;
    }

    // 7. The pose relative to the current motion; the stored feet relative to
    // the previous motion, the frame the delta carries the current feet into.
    pose.m_RootX = InverseTimes(current, pose.m_RootX);
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        const xform relative = InverseTimes(current, goal.m_X);
        goal.m_X.t = relative.t;
        goal.m_X.q = relative.q;
    }
    storedLeft = InverseTimes(previous, storedLeft);
    storedRight = InverseTimes(previous, storedRight);

    // 8. The delta; the component rules hold for body-derived transforms.
    xform delta = FrameDelta(muscle, input, times, previous, current, start, stop, !motion);

    // 9. Mirroring.
    if (mirror)
    {
        MirrorHumanPose(pose);
        delta.t = delta.t * kMirrorTranslation;
        delta.q = delta.q * kMirrorRotation;
        // The feet change sides as well as being reflected, so that each stored foot is compared
        // with the matching goal of the mirrored pose when the speeds are worked out.
        std::swap(storedLeft, storedRight);
        storedLeft = Mirrored(storedLeft);
        storedRight = Mirrored(storedRight);
        targetX = Mirrored(targetX);
        if (goalIndex >= 0)
        {
            // A quaternion with w of zero is a half turn: about y for goals 0 and 1, about z for
            // goals 2 and 3. Multiplying from the right turns the target about its own axis after
            // the reflection.
            const float4 halfTurn = target < 4 ? float4{0, 1, 0, 0} : float4{0, 0, 1, 0};
            targetX.q = NormalizeQuat(MultiplyQuat(targetX.q, halfTurn));
        }
    }
    record.m_PrevLeftFootX = storedLeft;
    record.m_PrevRightFootX = storedRight;

    // 10. The record.
    record.m_MotionX = current;
    record.m_MotionStartX = start;
    record.m_MotionStopX = stop;
    record.m_TargetX = targetX;
    const float dt = ElapsedTime(muscle, input);
    StoreMotion(record, dt, delta);

    // 11. Foot speeds.
    if (dt == 0)
    {
        // No time has passed, or the direction is zero, so the speeds are set to zero rather than
        // divided by dt.
        std::fill(std::begin(record.m_FootSpeeds), std::end(record.m_FootSpeeds), 0.0f);
        return;
    }
    FootSpeed(storedLeft, pose.m_GoalArray[0].m_X, delta, dt, &record.m_FootSpeeds[0]);
    FootSpeed(storedRight, pose.m_GoalArray[1].m_X, delta, dt, &record.m_FootSpeeds[2]);
}

// Multiplies x by itself: a count of 3 gives x·x·x, and a count below 1 gives the identity. The
// work grows with the count, which here is the number of cycles skipped.
xform RepeatTransform(const xform& x, int32_t count)
{
    if (count < 1)
        return Identity();
    xform r = x;
    r.s = kUnitScale;
    for (int32_t i = 1; i < count; ++i)
        r = Times(r, x);
    return r;
}

xform DeltaAcrossWraps(const xform& current, const xform& previous, const xform& start, const xform& stop,
                       int32_t wraps)
{
    if (wraps <= 0)
        return InverseTimes(previous, current);
    // How far the current transform lies into its own cycle, measured from the start. Along one
    // axis, with start 0, stop 10, previous 9 and current 1, one wrap gives 10 + 1 - 9 = 2.
    const xform intoCycle = InverseTimes(start, current);
    if (wraps == 1)
        return InverseTimes(previous, Times(stop, intoCycle));
    const xform cycle = InverseTimes(start, stop);
    // The first wrap is covered by going to the stop, so only wraps - 1 full cycles are inserted.
    // Two wraps with the same numbers give 10 + 10 + 1 - 9 = 12. The order of the products
    // matters, since each cycle may also turn the body.
    return InverseTimes(previous, Times(stop, Times(RepeatTransform(cycle, wraps - 1), intoCycle)));
}
} // namespace kinetra
