#include "Runtime/Animation/Kinetra/RootMotion/RootMotionRecord.h"

#include <algorithm>
#include <cmath>

namespace kinetra
{
namespace
{
const float4 kZero = {0, 0, 0, 0};
const float4 kOne = {1, 1, 1, 1};

// Which parts of the record an operation touches.
struct Selection
{
    bool motion;     // velocity, angular velocity, gravity weight
    bool transforms; // current, start and stop motion transforms
    bool human;      // horizontal weight and foot speeds
    bool root;       // previous root and target transforms
    bool leftFoot;
    bool rightFoot;
};

Selection Select(bool rootMotion, bool human, const HumanPoseMask& mask)
{
    Selection s{};
    s.motion = rootMotion || (human && mask.Test(HumanPoseMask::kRootBit));
    s.transforms = rootMotion;
    s.human = human;
    s.root = human && mask.Test(HumanPoseMask::kRootBit);
    s.leftFoot = human && mask.Test(HumanPoseMask::kFirstGoalBit);
    s.rightFoot = human && mask.Test(HumanPoseMask::kFirstGoalBit + 1);
    return s;
}

// Calls f on every (destination, source) xform pair the selection names.
template <class Record, class Source, class Function>
void ForSelectedXforms(const Selection& s, Record& a, Source& b, Function f)
{
    if (s.transforms)
    {
        f(a.m_MotionX, b.m_MotionX);
        f(a.m_MotionStartX, b.m_MotionStartX);
        f(a.m_MotionStopX, b.m_MotionStopX);
    }
    if (s.root)
    {
        f(a.m_PrevRootX, b.m_PrevRootX);
        f(a.m_TargetX, b.m_TargetX);
    }
    if (s.leftFoot)
        f(a.m_PrevLeftFootX, b.m_PrevLeftFootX);
    if (s.rightFoot)
        f(a.m_PrevRightFootX, b.m_PrevRightFootX);
}

void MaxFootSpeeds(RootMotionRecord& a, const RootMotionRecord& b)
{
    for (int i = 0; i < 4; ++i)
        a.m_FootSpeeds[i] = std::max(a.m_FootSpeeds[i], b.m_FootSpeeds[i]);
}

float4 Lerp(float4 a, float4 b, float x)
{
    return a + x * (b - a);
}

void SetTransforms(RootMotionRecord& record, const xform& value)
{
    record.m_MotionX = value;
    record.m_MotionStartX = value;
    record.m_MotionStopX = value;
    record.m_PrevRootX = value;
    record.m_PrevLeftFootX = value;
    record.m_PrevRightFootX = value;
    record.m_TargetX = value;
}
} // namespace

void ResetRootMotionRecord(RootMotionRecord& record)
{
    record.m_DeltaTime = 0;
    record.m_Velocity = kZero;
    record.m_AngularVelocity = kZero;
    SetTransforms(record, xform());
    record.m_GravityWeight = 0;
    record.m_HorizontalWeight = 0;
}

void ClearRootMotionRecord(RootMotionRecord& record)
{
    record.m_Velocity = kZero;
    record.m_AngularVelocity = kZero;
    xform accumulator;
    accumulator.t = kZero;
    accumulator.q = kZero;
    accumulator.s = kOne;
    SetTransforms(record, accumulator);
    record.m_GravityWeight = 0;
    record.m_HorizontalWeight = 0;
    for (float& speed : record.m_FootSpeeds)
        speed = 0;
}

void CopyRootMotionRecord(RootMotionRecord& destination, const RootMotionRecord& source, bool rootMotion,
                          bool human, const HumanPoseMask& mask)
{
    const Selection s = Select(rootMotion, human, mask);
    if (s.motion)
    {
        destination.m_Velocity = source.m_Velocity;
        destination.m_AngularVelocity = source.m_AngularVelocity;
        destination.m_GravityWeight = source.m_GravityWeight;
    }
    ForSelectedXforms(s, destination, source, [](xform& a, const xform& b) { a = b; });
    if (s.human)
    {
        destination.m_HorizontalWeight = source.m_HorizontalWeight;
        for (int i = 0; i < 4; ++i)
            destination.m_FootSpeeds[i] = source.m_FootSpeeds[i];
    }
}

void AccumulateRootMotionRecord(RootMotionRecord& accumulator, const RootMotionRecord& source,
                                bool rootMotion, bool human, const HumanPoseMask& mask, float w)
{
    const Selection s = Select(rootMotion, human, mask);
    if (s.motion)
    {
        accumulator.m_Velocity = accumulator.m_Velocity + w * source.m_Velocity;
        accumulator.m_AngularVelocity = accumulator.m_AngularVelocity + w * source.m_AngularVelocity;
        accumulator.m_GravityWeight += w * source.m_GravityWeight;
    }
    ForSelectedXforms(s, accumulator, source,
                      [w](xform& a, const xform& b)
                      {
                          a.t = a.t + w * b.t;
                          a.q = a.q + w * AlignHemisphere(b.q, a.q);
                      });
    if (s.human)
    {
        accumulator.m_HorizontalWeight += w * source.m_HorizontalWeight;
        MaxFootSpeeds(accumulator, source);
    }
}

void FinishAccumulatedRootMotion(RootMotionRecord& accumulator, bool rootMotion, bool human,
                                 const HumanPoseMask& mask, float weightSum)
{
    const Selection s = Select(rootMotion, human, mask);
    if (s.motion && weightSum > 0)
        accumulator.m_GravityWeight /= weightSum;
    const float r = std::clamp(1.0f - weightSum, 0.0f, 1.0f);
    const float4 missing = {0, 0, 0, r};
    ForSelectedXforms(s, accumulator, accumulator,
                      [missing](xform& a, const xform&) { a.q = NormalizeQuat(a.q + missing); });
    if (s.human && weightSum > 0)
        accumulator.m_HorizontalWeight /= weightSum;
}

void BlendRootMotionRecord(RootMotionRecord& destination, const RootMotionRecord& source, bool rootMotion,
                           bool human, const HumanPoseMask& mask, float x)
{
    if (!(x < 1.0f))
    {
        CopyRootMotionRecord(destination, source, rootMotion, human, mask);
        return;
    }
    const Selection s = Select(rootMotion, human, mask);
    if (s.motion)
    {
        destination.m_Velocity = Lerp(destination.m_Velocity, source.m_Velocity, x);
        destination.m_AngularVelocity = Lerp(destination.m_AngularVelocity, source.m_AngularVelocity, x);
        destination.m_GravityWeight += x * (source.m_GravityWeight - destination.m_GravityWeight);
    }
    ForSelectedXforms(s, destination, source,
                      [x](xform& a, const xform& b)
                      {
                          a.t = Lerp(a.t, b.t, x);
                          a.s = Lerp(a.s, b.s, x);
                          a.q = NormalizeQuat(Lerp(a.q, AlignHemisphere(b.q, a.q), x));
                      });
    if (s.human)
    {
        destination.m_HorizontalWeight += x * (source.m_HorizontalWeight - destination.m_HorizontalWeight);
        MaxFootSpeeds(destination, source);
    }
}

float4 RecordDisplacement(const RootMotionRecord& record)
{
    return record.m_Velocity * record.m_DeltaTime;
}

float4 RecordRotationDelta(const RootMotionRecord& record)
{
    float4 v = record.m_AngularVelocity * record.m_DeltaTime;
    v.w = 0;
    const float l = std::sqrt(Dot(v, v));
    if (l == 0.0f)
        return {0, 0, 0, 1};
    float sine, cosine;
    FastSinCos((l * 0.5f) * kRadiansToTurns, sine, cosine);
    const float4 axis = v * (1.0f / l);
    return {axis.x * sine, axis.y * sine, axis.z * sine, cosine};
}

xform RecordDeltaTransform(const RootMotionRecord& record)
{
    xform delta;
    delta.t = RecordDisplacement(record);
    delta.q = RecordRotationDelta(record);
    delta.s = kOne;
    return delta;
}

void SetRecordVelocity(RootMotionRecord& record, float4 displacement)
{
    record.m_Velocity = record.m_DeltaTime == 0.0f ? kZero : displacement * (1.0f / record.m_DeltaTime);
}

void SetRecordAngularVelocity(RootMotionRecord& record, float4 rotation)
{
    const float4 q = NormalizeQuat(rotation);
    const float a = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (a == 0.0f || record.m_DeltaTime == 0.0f || !std::isfinite(a))
    {
        record.m_AngularVelocity = kZero;
        return;
    }
    const float magnitude = std::min(std::fabs(a), 1.0f);
    const float asinA =
        std::copysign(1.57046f - std::sqrt(1.0f - magnitude) *
                                     (1.57046f - 0.202755f * magnitude + 0.0472596f * magnitude * magnitude),
                      a);
    const float angle = 2.0f * asinA;
    const float scale = angle / (a * record.m_DeltaTime);
    record.m_AngularVelocity = {q.x * scale, q.y * scale, q.z * scale, 0};
}

void SetRecordVelocities(RootMotionRecord& record, const xform& delta)
{
    SetRecordVelocity(record, delta.t);
    SetRecordAngularVelocity(record, delta.q);
}
} // namespace kinetra
