/*
 * Does arithmetic on whole human poses: reset, copy, add, subtract, scale, mirror, weighted sum
 * and masked layer blend. Pose-wide operations hand a function to one walker for the root and goal
 * transforms and to another for the muscles and offsets, so transforms are composed while values
 * are computed number by number. Masked copies visit the pose part by part and reset what the mask
 * leaves out, whereas layer blends leave those parts as they were. The weighted sum keeps its
 * running state in the pose itself, which holds usable rotations only after the normalising step.
 */
#include "Runtime/Animation/Kinetra/Human/HumanPoseOps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Runtime/Foundation/Logging/LogAssert.h"

namespace kinetra
{
namespace
{
const float4 kIdentityQuat{0, 0, 0, 1};
const float4 kUnitScale{1, 1, 1, 1};
const float4 kZero{0, 0, 0, 0};

// Passes on the root and the transform of each goal; the other fields of a goal are not reached
// from here.
template <class Function> void ForEachTransform(HumanPose& pose, Function function)
{
    function(pose.m_RootX);
    for (HumanGoal& goal : pose.m_GoalArray)
        function(goal.m_X);
}

template <class Function> void ForEachTransform(HumanPose& result, const HumanPose& a, Function function)
{
    function(result.m_RootX, a.m_RootX);
    for (uint32_t i = 0; i < kGoalCount; ++i)
        function(result.m_GoalArray[i].m_X, a.m_GoalArray[i].m_X);
}

// The function gets references, so when result is also a or b it has to read what it still needs
// before it writes. The callers do this by building a local value first or by saving the inputs.
template <class Function>
void ForEachTransform(HumanPose& result, const HumanPose& a, const HumanPose& b, Function function)
{
    function(result.m_RootX, a.m_RootX, b.m_RootX);
    for (uint32_t i = 0; i < kGoalCount; ++i)
        function(result.m_GoalArray[i].m_X, a.m_GoalArray[i].m_X, b.m_GoalArray[i].m_X);
}

// The muscles and offsets, value by value: f(result, a, b).
template <class Function>
void ForEachValue(HumanPose& result, const HumanPose& a, const HumanPose& b, Function function)
{
    // An element is read before its own slot is written, so result may be the same pose as a or b;
    // AccumulateHumanPose relies on that. The function has to accept both float and float4,
    // because the offsets are vectors.
    for (uint32_t i = 0; i < kBodyMuscleCount; ++i)
        result.m_DoFArray[i] = function(a.m_DoFArray[i], b.m_DoFArray[i]);
    for (uint32_t i = 0; i < kHandMuscleCount; ++i)
    {
        result.m_LeftHandPose.m_DoFArray[i] =
            function(a.m_LeftHandPose.m_DoFArray[i], b.m_LeftHandPose.m_DoFArray[i]);
        result.m_RightHandPose.m_DoFArray[i] =
            function(a.m_RightHandPose.m_DoFArray[i], b.m_RightHandPose.m_DoFArray[i]);
    }
    for (uint32_t i = 0; i < kTDoFCount; ++i)
        result.m_TDoFArray[i] = function(a.m_TDoFArray[i], b.m_TDoFArray[i]);
}

void SetIdentity(xform& x)
{
    x.t = kZero;
    x.q = kIdentityQuat;
    x.s = kUnitScale;
}

// The rotation with its vector part scaled by w: a fraction of the turn that
// shrinks to the identity at w = 0.
float4 ScaleRotation(float4 q, float w)
{
    // This scales the tangent of the half angle, not the angle. A quarter turn about x, (0.707, 0,
    // 0, 0.707), at w = 0.5 becomes (0.354, 0, 0, 0.707) before normalising, a turn of about 53
    // degrees and not 45.
    return NormalizeQuat(float4{w * q.x, w * q.y, w * q.z, q.w});
}

// Applies b inside the frame of a: b's translation is scaled and turned by a before a's is added.
// The local r keeps the inputs intact when the caller writes the result over a or b.
xform Product(const xform& a, const xform& b)
{
    xform r;
    r.t = a.t + RotateVector(a.q, b.t * a.s);
    r.q = NormalizeQuat(MultiplyQuat(a.q, b.q));
    r.s = a.s * b.s;
    return r;
}

// Moves d towards s by w: translation and scale linearly, the rotation by a normalised linear
// step.
void OverrideTransform(xform& d, const xform& s, float w)
{
    d.t = d.t + w * (s.t - d.t);
    d.s = d.s + w * (s.s - d.s);
    // A quaternion and its negative are the same rotation, so the source is first brought to the
    // side of d; otherwise the two could cancel or blend the long way round.
    const float4 aligned = AlignHemisphere(s.q, d.q);
    d.q = NormalizeQuat(d.q + w * (aligned - d.q));
}

// Like Product with b weighted, except that the scale of s is ignored and that of d is kept. The
// translation has to come first, because it is turned by the rotation d had before the addition.
void AddTransform(xform& d, const xform& s, float w)
{
    d.t = d.t + RotateVector(d.q, (w * s.t) * d.s);
    d.q = NormalizeQuat(MultiplyQuat(d.q, ScaleRotation(s.q, w)));
}

// Masked parts: f(kind, index) for each masked-in part, g for each masked-out.
enum class Part
{
    kRoot,
    kMuscle,
    kGoal,
    kLeftHand,
    kRightHand,
    kTDoF
};

// Each bit of the mask leads to exactly one call, of in or of out. The order follows the bit
// layout of HumanPoseMask. A hand is one part however many muscles it has, and the index is a
// plain 0 for the root and the hands.
template <class In, class Out> void ForEachPart(const HumanPoseMask& mask, In in, Out out)
{
    auto visit = [&](bool selected, Part part, uint32_t index)
    {
        if (selected)
            in(part, index);
        else
            out(part, index);
    };
    visit(mask.Test(HumanPoseMask::kRootBit), Part::kRoot, 0);
    for (uint32_t i = 0; i < kBodyMuscleCount; ++i)
        visit(mask.Test(HumanPoseMask::kFirstMuscleBit + static_cast<int>(i)), Part::kMuscle, i);
    for (uint32_t i = 0; i < kGoalCount; ++i)
        visit(mask.Test(HumanPoseMask::kFirstGoalBit + static_cast<int>(i)), Part::kGoal, i);
    visit(mask.Test(HumanPoseMask::kLeftHandBit), Part::kLeftHand, 0);
    visit(mask.Test(HumanPoseMask::kRightHandBit), Part::kRightHand, 0);
    for (uint32_t i = 0; i < kTDoFCount; ++i)
        visit(mask.Test(HumanPoseMask::kFirstTDoFBit + static_cast<int>(i)), Part::kTDoF, i);
}

// Puts one part at its neutral value: identity for transforms, 0 for muscles and offsets. It has
// to cover the same kinds as CopyPart, since CopyHumanPoseMasked sends each part to one or the
// other.
void ResetPart(HumanPose& pose, Part part, uint32_t index)
{
    switch (part)
    {
    case Part::kRoot:
        SetIdentity(pose.m_RootX);
        break;
    case Part::kMuscle:
        pose.m_DoFArray[index] = 0;
        break;
    case Part::kGoal:
        SetIdentity(pose.m_GoalArray[index].m_X);
        break;
    case Part::kLeftHand:
        std::memset(pose.m_LeftHandPose.m_DoFArray, 0, sizeof(pose.m_LeftHandPose.m_DoFArray));
        break;
    case Part::kRightHand:
        std::memset(pose.m_RightHandPose.m_DoFArray, 0, sizeof(pose.m_RightHandPose.m_DoFArray));
        break;
    case Part::kTDoF:
        pose.m_TDoFArray[index] = kZero;
        break;
    }
}

void CopyPart(HumanPose& destination, const HumanPose& source, Part part, uint32_t index)
{
    switch (part)
    {
    case Part::kRoot:
        destination.m_RootX = source.m_RootX;
        break;
    case Part::kMuscle:
        destination.m_DoFArray[index] = source.m_DoFArray[index];
        break;
    case Part::kGoal:
        destination.m_GoalArray[index].m_X = source.m_GoalArray[index].m_X;
        break;
    case Part::kLeftHand:
        // CopyHandMuscles takes the source first, the reverse of this function's own order.
        CopyHandMuscles(source.m_LeftHandPose, destination.m_LeftHandPose);
        break;
    case Part::kRightHand:
        CopyHandMuscles(source.m_RightHandPose, destination.m_RightHandPose);
        break;
    case Part::kTDoF:
        destination.m_TDoFArray[index] = source.m_TDoFArray[index];
        break;
    }
}

// Compares whole words, so a mask with stray bits above bit 65 does not count as full.
// CopyHumanPoseMasked then takes its slower path and gives the same values.
bool IsFullMask(const HumanPoseMask& mask)
{
    const HumanPoseMask full = FullHumanPoseMask();
    return mask.word0 == full.word0 && mask.word1 == full.word1 && mask.word2 == full.word2;
}
} // namespace

void ResetHumanPoseValues(HumanPose& pose)
{
    ForEachTransform(pose, SetIdentity);
    std::memset(pose.m_DoFArray, 0, sizeof(pose.m_DoFArray));
    std::memset(pose.m_LeftHandPose.m_DoFArray, 0, sizeof(pose.m_LeftHandPose.m_DoFArray));
    std::memset(pose.m_RightHandPose.m_DoFArray, 0, sizeof(pose.m_RightHandPose.m_DoFArray));
    for (float4& offset : pose.m_TDoFArray)
        offset = kZero;
}

// The poses have to be two different objects, because memcpy does not allow its ranges to overlap.
// With skipRootAndGoals the destination keeps its own root and goal transforms.
void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool skipRootAndGoals)
{
    if (!skipRootAndGoals)
        ForEachTransform(destination, source, [](xform& d, const xform& s) { d = s; });
    std::memcpy(destination.m_DoFArray, source.m_DoFArray, sizeof(destination.m_DoFArray));
    CopyHandMuscles(source.m_LeftHandPose, destination.m_LeftHandPose);
    CopyHandMuscles(source.m_RightHandPose, destination.m_RightHandPose);
    std::memcpy(static_cast<void*>(destination.m_TDoFArray), source.m_TDoFArray,
                sizeof(destination.m_TDoFArray));
}

void AddHumanPose(HumanPose& result, const HumanPose& a, const HumanPose& b)
{
    ForEachTransform(result, a, b, [](xform& r, const xform& x, const xform& y) { r = Product(x, y); });
    ForEachValue(result, a, b, [](auto x, auto y) { return x + y; });
}

void SubtractHumanPose(HumanPose& result, const HumanPose& a, const HumanPose& b)
{
    ForEachTransform(result, a, b,
                     [](xform& r, const xform& x, const xform& y)
                     {
                         const float4 inverse = ConjugateQuat(y.q);
                         const float4 t = RotateVector(inverse, x.t - y.t);
                         r.q = NormalizeQuat(MultiplyQuat(inverse, x.q));
                         r.t = t;
                         r.s = kUnitScale;
                     });
    ForEachValue(result, a, b, [](auto x, auto y) { return x - y; });
}

void ScaleHumanPose(HumanPose& result, const HumanPose& source, float weight)
{
    ForEachTransform(result, source,
                     [weight](xform& r, const xform& s)
                     {
                         r.t = weight * s.t;
                         r.q = ScaleRotation(s.q, weight);
                         // The scale of the source is not weighted but set to 1, as in
                         // SubtractHumanPose, so that composing the result later leaves the other
                         // pose's scale unchanged.
                         r.s = kUnitScale;
                     });
    ForEachValue(result, source, source, [weight](auto x, auto) { return weight * x; });
}

void MirrorHumanPose(HumanPose& pose)
{
    // The first 18 muscles belong to the spine, chest, neck, head, eyes and jaw. By the table
    // kBoneMuscles, those on a bone's z axis keep their sign and those on its x and y axes change
    // it.
    static const float kCenterSigns[18] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    for (uint32_t i = 0; i < 18; ++i)
        pose.m_DoFArray[i] *= kCenterSigns[i];
    // Muscles 18 to 25 are the left leg and 26 to 33 the right; below, 34 to 42 are the left arm
    // and 43 to 51 the right. Limbs trade values without a change of sign.
    for (uint32_t i = 18; i < 26; ++i)
        std::swap(pose.m_DoFArray[i], pose.m_DoFArray[i + 8]);
    for (uint32_t i = 34; i < 43; ++i)
        std::swap(pose.m_DoFArray[i], pose.m_DoFArray[i + 9]);

    std::swap(pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    std::swap(pose.m_GoalArray[2].m_X, pose.m_GoalArray[3].m_X);
    const float4 flip{-1, 1, 1, 1};
    // Mirroring across the plane x = 0 keeps turns about x and reverses those about y and z: 30
    // degrees about y becomes -30.
    const float4 flipRotation{1, -1, -1, 1};
    ForEachTransform(pose,
                     [&](xform& x)
                     {
                         x.t = x.t * flip;
                         x.q = x.q * flipRotation;
                     });
    // The mirrored goal frame faces the other way round its limb.
    const float4 footHalfTurn{0, 1, 0, 0};
    const float4 handHalfTurn{1, 0, 0, 0};
    for (uint32_t i = 0; i < kGoalCount; ++i)
    {
        // The half turn is multiplied on the right, so it acts in the goal's own frame. It is a
        // separate loop because the root, mirrored above with the goals, must not get it.
        xform& x = pose.m_GoalArray[i].m_X;
        x.q = NormalizeQuat(MultiplyQuat(x.q, i < 2 ? footHalfTurn : handHalfTurn));
    }

    std::swap(pose.m_LeftHandPose.m_DoFArray, pose.m_RightHandPose.m_DoFArray);

    for (float4& offset : pose.m_TDoFArray)
        offset = offset * flip;
    // Entries 3 and 4 are the upper legs, 5 and 6 the shoulders, in the order GetTDoFBone gives.
    // The first three lie on the centre line and only have x negated.
    std::swap(pose.m_TDoFArray[3], pose.m_TDoFArray[4]);
    std::swap(pose.m_TDoFArray[5], pose.m_TDoFArray[6]);
}

void ClearHumanPoseAccumulator(HumanPose& pose)
{
    ForEachTransform(pose,
                     [](xform& x)
                     {
                         x.t = kZero;
                         // All zeros and not the identity: the sum has to start from nothing, or
                         // the identity would count as an extra input of weight 1.
                         x.q = kZero;
                         x.s = kUnitScale;
                     });
    std::memset(pose.m_DoFArray, 0, sizeof(pose.m_DoFArray));
    std::memset(pose.m_LeftHandPose.m_DoFArray, 0, sizeof(pose.m_LeftHandPose.m_DoFArray));
    std::memset(pose.m_RightHandPose.m_DoFArray, 0, sizeof(pose.m_RightHandPose.m_DoFArray));
    for (float4& offset : pose.m_TDoFArray)
        offset = kZero;
}

void AccumulateHumanPose(HumanPose& accumulator, const HumanPose& source, float weight)
{
    ForEachTransform(accumulator, source,
                     [weight](xform& a, const xform& s)
                     {
                         a.t = a.t + weight * s.t;
                         // Each input is aligned with the sum so far, so that equal rotations
                         // stored with opposite signs add up. The scale is not summed and stays at
                         // the 1 set by the clear.
                         a.q = a.q + weight * AlignHemisphere(s.q, a.q);
                     });
    ForEachValue(accumulator, accumulator, source, [weight](auto a, auto s) { return a + weight * s; });
}

void NormalizeHumanPoseAccumulator(HumanPose& accumulator, float weightSum)
{
    // With weights adding up to 0.7, 0.3 is added to w, which pulls the rotation towards the
    // identity; with no input at all the result is the identity. Translations and muscles are not
    // divided by the sum, so missing weight draws them towards 0.
    const float r = std::clamp(1.0f - weightSum, 0.0f, 1.0f);
    const float4 fill{0, 0, 0, r};
    ForEachTransform(accumulator, [&](xform& x) { x.q = NormalizeQuat(x.q + fill); });
}

float4 GoalAxisRotation(int goalIndex)
{
    constexpr float kHalfSqrt2 = 0.7071068f;
    switch (goalIndex)
    {
    case 0:
    case 1:
        return float4{0.5f, -0.5f, 0.5f, 0.5f};
    case 2:
        return float4{kHalfSqrt2, 0, kHalfSqrt2, 0};
    case 3:
        return float4{0, kHalfSqrt2, 0, kHalfSqrt2};
    default:
    {
        // An index out of range is reported and answered with the identity, so the caller still
        // gets a valid rotation. The longest possible text fits the buffer.
        char message[64];
        std::snprintf(message, sizeof(message), "No IK goal %d: goals are 0 to 3.", goalIndex);
        ErrorString(message);
        return kIdentityQuat;
    }
    }
}

// Parts outside the mask do not keep the destination's old values: they are reset. To leave them
// as they are, use BlendHumanPoseOverride with weight 1.
void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    if (IsFullMask(mask))
    {
        CopyHumanPose(destination, source);
        return;
    }
    ForEachPart(
        mask, [&](Part part, uint32_t index) { CopyPart(destination, source, part, index); },
        [&](Part part, uint32_t index) { ResetPart(destination, part, index); });
}

void ApplyHumanPoseMask(HumanPose& pose, const HumanPoseMask& mask)
{
    ForEachPart(
        mask, [](Part, uint32_t) {}, [&](Part part, uint32_t index) { ResetPart(pose, part, index); });
}

namespace
{
// Bit i of the result: body muscle i masked in.
uint64_t MuscleBits(const HumanPoseMask& mask)
{
    // Joins the first two words and drops the root bit. Muscle 31, for example, is mask bit 32,
    // the lowest bit of word1, and ends up as bit 31. The bits above 51 still hold goals, hands
    // and offsets, so callers must not read them as muscles.
    const uint64_t low = (static_cast<uint64_t>(mask.word1) << 32) | mask.word0;
    return low >> HumanPoseMask::kFirstMuscleBit;
}

// Copies through memcpy because a float array need not have the alignment of a float4. Four floats
// have to be readable at both pointers and writable at the destination.
template <class Value> void BlendFour(float* destination, const float* source, Value value)
{
    float4 d;
    float4 s;
    std::memcpy(&d, destination, sizeof(float4));
    std::memcpy(&s, source, sizeof(float4));
    d = value(d, s);
    std::memcpy(destination, &d, sizeof(float4));
}

// d = f(d, s) on the masked-in parts of a layer blend, in straight loops over
// the parts (blends run once per layer per frame).
template <class Value, class Transform>
void BlendMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, Value value,
                 Transform transform)
{
    if (mask.Test(HumanPoseMask::kRootBit))
        transform(destination.m_RootX, source.m_RootX);
    // Muscles four at a time: a group of four masked-in muscles in one
    // vector step, a partly masked group lane by lane.
    const uint64_t muscles = MuscleBits(mask);
    // The number of body muscles has to be a multiple of four, or the last group would run past
    // the array: 52 muscles make 13 groups. The same holds for the hand muscles below, which have
    // no lane-by-lane path.
    for (uint32_t i = 0; i < kBodyMuscleCount; i += 4)
    {
        // A group of 0101 in binary blends lanes 0 and 2 and leaves 1 and 3 alone.
        const uint32_t group = static_cast<uint32_t>(muscles >> i) & 0xFu;
        if (group == 0xFu)
            BlendFour(destination.m_DoFArray + i, source.m_DoFArray + i, value);
        else if (group != 0)
            for (uint32_t lane = 0; lane < 4; ++lane)
                if (((group >> lane) & 1u) != 0)
                    destination.m_DoFArray[i + lane] =
                        value(destination.m_DoFArray[i + lane], source.m_DoFArray[i + lane]);
    }
    for (uint32_t i = 0; i < kGoalCount; ++i)
        if (mask.Test(HumanPoseMask::kFirstGoalBit + static_cast<int>(i)))
            transform(destination.m_GoalArray[i].m_X, source.m_GoalArray[i].m_X);
    if (mask.Test(HumanPoseMask::kLeftHandBit))
        for (uint32_t i = 0; i < kHandMuscleCount; i += 4)
            BlendFour(destination.m_LeftHandPose.m_DoFArray + i, source.m_LeftHandPose.m_DoFArray + i, value);
    if (mask.Test(HumanPoseMask::kRightHandBit))
        for (uint32_t i = 0; i < kHandMuscleCount; i += 4)
            BlendFour(destination.m_RightHandPose.m_DoFArray + i, source.m_RightHandPose.m_DoFArray + i,
                      value);
    for (uint32_t i = 0; i < kTDoFCount; ++i)
        if (mask.Test(HumanPoseMask::kFirstTDoFBit + static_cast<int>(i)))
            destination.m_TDoFArray[i] = value(destination.m_TDoFArray[i], source.m_TDoFArray[i]);
}
} // namespace

void BlendHumanPoseOverride(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask,
                            float weight)
{
    // Written as a negation so that a NaN weight returns as well, instead of spreading through the
    // pose.
    if (!(weight > 0.0f))
        return;
    // A full weight copies the source bit for bit, with no rounding from the blend, and weights
    // above 1 act as 1.
    if (weight >= 1.0f)
    {
        BlendMasked(
            destination, source, mask, [](auto, auto s) { return s; },
            [](xform& d, const xform& s) { d = s; });
        return;
    }
    const float keep = 1.0f - weight;
    BlendMasked(
        destination, source, mask, [keep, weight](auto d, auto s) { return keep * d + weight * s; },
        [weight](xform& d, const xform& s) { OverrideTransform(d, s, weight); });
}

// The source is a difference, such as SubtractHumanPose makes, where the identity and 0 mean no
// change. The weight has no upper bound: a source muscle of 0.2 at weight 1.5 adds 0.3.
void BlendHumanPoseAdditive(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask,
                            float weight)
{
    if (!(weight > 0.0f))
        return;
    BlendMasked(
        destination, source, mask, [weight](auto d, auto s) { return d + weight * s; },
        [weight](xform& d, const xform& s) { AddTransform(d, s, weight); });
}

} // namespace kinetra
