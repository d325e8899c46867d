/*
 * Turns muscle values into bone rotations and back, and builds a skeleton pose from a human pose.
 * Muscles reach the skeleton through a batch that converts up to four nodes at once;
 * RotationToMuscles is the inverse, one node at a time. HumanPoseToSkeleton runs the whole path:
 * fold the muscles of absent bones, apply the rest to the reference pose, find the body frame from
 * the mass centre and the limbs, place the hips in it, add the translation offsets and put the
 * root on node 0. The twist functions work on a finished local pose and use the global one as
 * working space.
 */
#include "Runtime/Animation/Kinetra/Human/HumanSolve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kinetra
{
// One row per bone, in the order of the bone indices, with the muscles of its x, y and z axes; -1
// marks an axis without one. LeftLowerLeg, for instance, turns about x by muscle 22 and about z by
// muscle 21. Each of the muscles 0 to 51 occurs once, so no two bones share one.
const int32_t kBoneMuscles[kHumanBoneCount][3] = {
    {-1, -1, -1}, // Hips
    {20, 19, 18}, // LeftUpperLeg
    {28, 27, 26}, // RightUpperLeg
    {22, -1, 21}, // LeftLowerLeg
    {30, -1, 29}, // RightLowerLeg
    {-1, 24, 23}, // LeftFoot
    {-1, 32, 31}, // RightFoot
    {2, 1, 0},    // Spine
    {5, 4, 3},    // Chest
    {8, 7, 6},    // Neck
    {11, 10, 9},  // Head
    {-1, 35, 34}, // LeftShoulder
    {-1, 44, 43}, // RightShoulder
    {38, 37, 36}, // LeftUpperArm
    {47, 46, 45}, // RightUpperArm
    {40, -1, 39}, // LeftLowerArm
    {49, -1, 48}, // RightLowerArm
    {-1, 42, 41}, // LeftHand
    {-1, 51, 50}, // RightHand
    {-1, -1, 25}, // LeftToes
    {-1, -1, 33}, // RightToes
    {-1, 13, 12}, // LeftEye
    {-1, 15, 14}, // RightEye
    {-1, 17, 16}, // Jaw
};

namespace
{
constexpr float kPi = 3.14159265f;
// Just below a quarter turn: the tangent of the half angle stays finite.
constexpr float kHalfAngleLimit = 1.5707954f;

// An index other than 0 or 1 means z; w cannot be reached here or through SetLane.
float Lane(const float4& v, int i)
{
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

void SetLane(float4& v, int i, float value)
{
    (i == 0 ? v.x : (i == 1 ? v.y : v.z)) = value;
}

// The angle of a muscle value on one axis: the muscle scales the limit on
// its side; a limit of the other sign passes the muscle through as an angle.
float LimitedAngle(float muscle, float minimum, float maximum)
{
    // The bool cast yields 1 for a limit below zero and 0 for a limit of zero, so a zero limit
    // holds the axis still. With limits of -40 and 80 degrees, muscle 0.5 gives 40 degrees and
    // -0.5 gives -20. Muscles beyond 1 go past the limit; nothing is clamped.
    const float positive = maximum > 0.0f ? maximum : static_cast<float>(maximum < 0.0f);
    const float negative = minimum < 0.0f ? -minimum : static_cast<float>(minimum > 0.0f);
    return muscle * (muscle >= 0.0f ? positive : negative);
}

// The inverse of LimitedAngle: 40 degrees against a maximum of 80 is muscle 0.5. A zero limit
// returns 0, which avoids a division by zero and means an angle on that side is lost.
float AngleToMuscle(float angle, float minimum, float maximum)
{
    if (angle >= 0.0f)
        return maximum > 0.0f ? angle / maximum : (maximum < 0.0f ? angle : 0.0f);
    return minimum < 0.0f ? angle / -minimum : (minimum > 0.0f ? angle : 0.0f);
}

// Angles of exactly plus or minus half a turn stay as they are, so a limit of 180 degrees keeps
// its side.
float WrapKeepingSign(float angle)
{
    if (angle <= kPi && angle >= -kPi)
        return angle;
    // fmod keeps the sign of the angle and leaves less than one full turn, so a single correction
    // is enough: 3.5 becomes about -2.78.
    float wrapped = std::fmod(angle, 2.0f * kPi);
    if (wrapped > kPi)
        wrapped -= 2.0f * kPi;
    else if (wrapped < -kPi)
        wrapped += 2.0f * kPi;
    return wrapped;
}

// The half-angle tangents of a rotation with w scaled to 1.
float4 TangentsByType(uint32_t type, float4 q)
{
    const float w = q.w == 0.0f ? 1e-6f : q.w;
    const float x = q.x / w;
    const float y = q.y / w;
    const float z = q.z / w;
    const float det = 1.0f + x * x;
    switch (type)
    {
    case 1:
        // Undoes the composition in RotationBatch::Run, where type 1 gives y = ty + tx tz and z =
        // tz - tx ty. Tangents (1, 0.5, 0) become y 0.5 and z -0.5, and here (0.5 + 0.5) / 2
        // returns 0.5 and (-0.5 + 0.5) / 2 returns 0. The divisor is at least 1.
        return {x, (y - x * z) / det, (z + x * y) / det, 0};
    case 2:
        return {x, (y + x * z) / det, (z - x * y) / det, 0};
    default:
        return {x, y, z, 0};
    }
}

// Answers -1 both for an index out of range and for a bone this human lacks, so callers need one
// test.
int32_t BoneNode(const Human& human, int32_t bone)
{
    return bone >= 0 && bone < kHumanBoneCount ? human.m_HumanBoneIndex[bone] : -1;
}

bool Has(const Human& human, int32_t bone)
{
    return BoneNode(human, bone) != -1;
}

// Does not test for an absent bone: the caller has to know that it exists, or the array is read at
// -1.
float4 Position(const Human& human, const SkeletonPose& global, int32_t bone)
{
    return global.m_X[BoneNode(human, bone)].t;
}

// Works on x, y and z and clears w. A zero vector comes back as zero and not as NaN.
float4 Normalize3(float4 v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? float4{v.x / length, v.y / length, v.z / length, 0} : float4{0, 0, 0, 0};
}

float4 Cross3(float4 a, float4 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
} // namespace

namespace
{
using Ops = math::DefaultOps;

// Up to four nodes' rotations from their muscles at once, one node a lane of
// each register (structure of arrays): the node's three axes are three
// registers, its quaternion four. Every lane runs the steps of the mapping
// in the order and with the operations one node alone would, so that a
// node's rotation does not depend on the nodes beside it. Selects, not
// branches, choose each lane's limit, sign and composition: the muscles of a
// pose take either side at random, and a mispredicted side cost more than
// the whole step.
class RotationBatch
{
public:
    static constexpr int kLanes = 4;

    RotationBatch(const Skeleton& skeleton, SkeletonPose& pose) : m_Skeleton(skeleton), m_Pose(pose) {}
    // A copy would hold the same queue and write it a second time when destroyed.
    RotationBatch(const RotationBatch&) = delete;
    RotationBatch& operator=(const RotationBatch&) = delete;
    // Writes out a queue of fewer than four nodes. The pose is therefore complete only once the
    // batch has gone out of scope or been flushed.
    ~RotationBatch() { Flush(); }

    // The rotation may not be in the pose when this returns, since it waits until four nodes have
    // gathered. The node has to be a valid index; callers filter out -1.
    void Add(int32_t node, float4 muscles)
    {
        m_Nodes[m_Count] = node;
        m_Muscles[m_Count] = muscles;
        if (++m_Count == kLanes)
            Flush();
    }

    void Flush()
    {
        if (m_Count == 0)
            return;
        Run();
        m_Count = 0;
    }

private:
    // One lane's record: the node's axes, or an identity frame with the
    // muscles read as a rotation's vector part for a node without axes.
    struct Lane
    {
        // These defaults also fill the lanes of a batch that is not full. Zero limits and identity
        // frames keep such lanes finite, and their results are not written.
        float4 minimum{0, 0, 0, 0}, maximum{0, 0, 0, 0}, sign{1, 1, 1, 1};
        float4 pre{0, 0, 0, 1}, post{0, 0, 0, 1};
        float compose = 0.0f;
        bool type3 = false;
        bool axes = false;
    };

    // Lane k of each of four registers, as one register.
    static float4 Gather(const float4 (&v)[kLanes], int k)
    {
        // Reads the four registers as 16 floats in a row and picks every fourth one. Used before
        // the arithmetic to go from nodes to components, and after it to go back.
        float f[4 * kLanes];
        std::memcpy(f, v, sizeof(f));
        return float4{f[k], f[4 + k], f[8 + k], f[12 + k]};
    }

    void Run();

    const Skeleton& m_Skeleton;
    SkeletonPose& m_Pose;
    int32_t m_Nodes[kLanes] = {};
    float4 m_Muscles[kLanes] = {};
    int m_Count = 0;
};

// Steps 1 and 2 for one axis of every lane: the limited angle, wrapped past
// a half turn (rare: only limits beyond it reach there), halved and clamped
// (the limit first, so that a NaN stays NaN).
float4 HalfAngle(float4 muscle, float4 minimum, float4 maximum)
{
    const float4 zero = Ops::Splat(0.0f);
    const float4 one = Ops::Splat(1.0f);
    // The limit on each side; a limit of the other sign passes the muscle
    // through as an angle, a zero limit holds the axis.
    const float4 positive =
        Ops::Select(Ops::Less(zero, maximum), maximum, Ops::Select(Ops::Less(maximum, zero), one, zero));
    // The minimum is negated to a positive factor, because the muscle below already carries the
    // minus sign.
    const float4 negative = Ops::Select(Ops::Less(minimum, zero), Ops::Mul(minimum, Ops::Splat(-1.0f)),
                                        Ops::Select(Ops::Less(zero, minimum), one, zero));
    float4 angle = Ops::Mul(muscle, Ops::Select(Ops::Less(muscle, zero), negative, positive));
    // One lane over the limit sends all four through the scalar function, which returns the others
    // unchanged. Muscle 2 on a limit of 170 degrees gives 340, which wraps to -20 and is halved to
    // -10.
    if (Ops::Any(Ops::Less(Ops::Splat(kPi), Ops::Abs(angle))))
        angle = float4{WrapKeepingSign(angle.x), WrapKeepingSign(angle.y), WrapKeepingSign(angle.z),
                       WrapKeepingSign(angle.w)};
    const float4 half = Ops::Mul(angle, Ops::Splat(0.5f));
    return Ops::Max(Ops::Splat(-kHalfAngleLimit), Ops::Min(Ops::Splat(kHalfAngleLimit), half));
}

// The Hamilton product of lanes of quaternions, each component summed in
// the order of the one-register product.
struct QuatLanes
{
    // Each register holds one component of four different quaternions, not one quaternion.
    float4 x, y, z, w;
};

QuatLanes MultiplyLanes(const QuatLanes& a, const QuatLanes& b)
{
    using O = Ops;
    // Floating-point sums depend on their order, so regrouping these terms would change the last
    // bits of the result.
    return {O::Sub(O::Add(O::Mul(a.w, b.x), O::Add(O::Mul(a.x, b.w), O::Mul(a.y, b.z))), O::Mul(a.z, b.y)),
            O::Sub(O::Add(O::Mul(a.w, b.y), O::Add(O::Mul(a.y, b.w), O::Mul(a.z, b.x))), O::Mul(a.x, b.z)),
            O::Sub(O::Add(O::Mul(a.w, b.z), O::Add(O::Mul(a.z, b.w), O::Mul(a.x, b.y))), O::Mul(a.y, b.x)),
            O::Sub(O::Sub(O::Mul(a.w, b.w), O::Add(O::Mul(a.x, b.x), O::Mul(a.y, b.y))), O::Mul(a.z, b.z))};
}

void RotationBatch::Run()
{
    Lane lanes[kLanes];
    bool anyType3 = false;
    for (int i = 0; i < m_Count; ++i)
    {
        const int32_t axesIndex = m_Skeleton.m_Node[m_Nodes[i]].m_AxesId;
        // A node without axes keeps the defaults, and withAxes later replaces its result by the
        // plain muscles.
        if (axesIndex < 0)
            continue;
        const Axes& axes = m_Skeleton.m_AxesArray[axesIndex];
        Lane& lane = lanes[i];
        lane.minimum = axes.m_Limit.m_Min;
        lane.maximum = axes.m_Limit.m_Max;
        lane.sign = axes.m_Sgn;
        lane.pre = axes.m_PreQ;
        lane.post = axes.m_PostQ;
        // Types 1 and 2 add and take away (0, tx tz, -tx ty); any other
        // type keeps the tangents.
        lane.compose = axes.m_Type == 1 ? 1.0f : (axes.m_Type == 2 ? -1.0f : 0.0f);
        lane.type3 = axes.m_Type == 3;
        lane.axes = true;
        anyType3 = anyType3 || lane.type3;
    }
    // Afterwards out[0] holds x of the chosen field for all four nodes, out[1] y, and so on.
    auto transposed = [&](auto field, float4(&out)[4])
    {
        float4 v[kLanes];
        for (int i = 0; i < kLanes; ++i)
            v[i] = field(lanes[i]);
        for (int k = 0; k < 4; ++k)
            out[k] = Gather(v, k);
    };
    float4 muscle[4], minimum[4], maximum[4], sign[4], pre[4], post[4];
    for (int k = 0; k < 4; ++k)
        muscle[k] = Gather(m_Muscles, k);
    transposed([](const Lane& l) { return l.minimum; }, minimum);
    transposed([](const Lane& l) { return l.maximum; }, maximum);
    transposed([](const Lane& l) { return l.sign; }, sign);
    transposed([](const Lane& l) { return l.pre; }, pre);
    transposed([](const Lane& l) { return l.post; }, post);
    const float4 compose{lanes[0].compose, lanes[1].compose, lanes[2].compose, lanes[3].compose};
    // Comparing 0 < flag turns the flags into the lane mask that Select expects.
    const float4 withAxes = Ops::Less(Ops::Splat(0.0f), float4{float(lanes[0].axes), float(lanes[1].axes),
                                                               float(lanes[2].axes), float(lanes[3].axes)});

    const float4 zero = Ops::Splat(0.0f);
    const float4 one = Ops::Splat(1.0f);
    const float4 minusOne = Ops::Splat(-1.0f);
    float4 t[3];
    float4 half[3];
    for (int k = 0; k < 3; ++k)
    {
        half[k] = HalfAngle(muscle[k], minimum[k], maximum[k]);
        float4 sine, cosine;
        // FastSinCos is given turns and not radians, hence the conversion.
        FastSinCos(Ops::Mul(half[k], Ops::Splat(kRadiansToTurns)), sine, cosine);
        const float4 tangent = Ops::Div(sine, cosine);
        // Only the sign of m_Sgn counts, not its size; a value of 0 leaves the tangent as it is.
        t[k] = Ops::Select(Ops::Less(sign[k], zero), Ops::Mul(tangent, minusOne), tangent);
    }
    // With w at 1, type 1 is the product of the swing (0, ty, tz, 1) and the twist (tx, 0, 0, 1),
    // in that order; type 2 is the reverse product. Tangents (1, 0.5, 0) give (1, 0.5, -0.5, 1)
    // for type 1 and (1, 0.5, 0.5, 1) for type 2. TangentsByType has to change together with this.
    QuatLanes q{Ops::Add(t[0], Ops::Mul(compose, Ops::Mul(Ops::Mul(t[0], t[0]), zero))),
                Ops::Add(t[1], Ops::Mul(compose, Ops::Mul(Ops::Mul(t[0], t[2]), one))),
                Ops::Add(t[2], Ops::Mul(compose, Ops::Mul(Ops::Mul(t[0], t[1]), minusOne))), one};
    if (anyType3)
    {
        // A type-3 axis turns about its y axis alone: the y angle as a
        // rotation about (0, 1, 0), from the constant vectors of that axis
        // and of the identity. Its other two muscles carry no meaning.
        const float4 mirrored = Ops::Select(Ops::Less(sign[1], zero), Ops::Mul(half[1], minusOne), half[1]);
        float4 sine, cosine;
        FastSinCos(Ops::Mul(mirrored, Ops::Splat(kRadiansToTurns)), sine, cosine);
        const float4 type3 = Ops::Less(zero, float4{float(lanes[0].type3), float(lanes[1].type3),
                                                    float(lanes[2].type3), float(lanes[3].type3)});
        const QuatLanes turn{Ops::Add(Ops::Mul(zero, sine), Ops::Mul(zero, cosine)),
                             Ops::Add(Ops::Mul(one, sine), Ops::Mul(zero, cosine)),
                             Ops::Add(Ops::Mul(zero, sine), Ops::Mul(zero, cosine)),
                             Ops::Add(Ops::Mul(zero, sine), Ops::Mul(one, cosine))};
        // Lanes of other types keep the q computed above, so mixed types can share a batch.
        q = {Ops::Select(type3, turn.x, q.x), Ops::Select(type3, turn.y, q.y),
             Ops::Select(type3, turn.z, q.z), Ops::Select(type3, turn.w, q.w)};
    }
    // A node without axes: its muscles as the vector part, w 1.
    q = {Ops::Select(withAxes, q.x, muscle[0]), Ops::Select(withAxes, q.y, muscle[1]),
         Ops::Select(withAxes, q.z, muscle[2]), Ops::Select(withAxes, q.w, one)};

    // Step 4: the frames, normalised once.
    const QuatLanes preQ{pre[0], pre[1], pre[2], pre[3]};
    // For a unit quaternion the conjugate is the inverse. The result is pre * q * inverse(post),
    // which RotationToMuscles undoes by multiplying with the opposite frames.
    const QuatLanes postConjugate{Ops::Mul(post[0], minusOne), Ops::Mul(post[1], minusOne),
                                  Ops::Mul(post[2], minusOne), post[3]};
    QuatLanes r = MultiplyLanes(MultiplyLanes(preQ, q), postConjugate);
    const float4 lengthSquared = Ops::Add(Ops::Add(Ops::Mul(r.x, r.x), Ops::Mul(r.z, r.z)),
                                          Ops::Add(Ops::Mul(r.y, r.y), Ops::Mul(r.w, r.w)));
    // The tangent form is not of unit length, so this step is what makes the product a rotation.
    const float4 inverseLength = math::RsqrtT<Ops>(lengthSquared);
    r = {Ops::Mul(r.x, inverseLength), Ops::Mul(r.y, inverseLength), Ops::Mul(r.z, inverseLength),
         Ops::Mul(r.w, inverseLength)};
    const float4 components[4] = {r.x, r.y, r.z, r.w};
    // Stops at the number of queued nodes: the lanes after it hold padding and have no node to go
    // to.
    for (int i = 0; i < m_Count; ++i)
        m_Pose.m_X[m_Nodes[i]].q = Gather(components, i);
}
} // namespace

// A batch of one. Its destructor writes the rotation at the closing brace, so the pose is up to
// date when the caller continues.
void MusclesToRotation(const Skeleton& skeleton, SkeletonPose& pose, float4 muscles, int32_t node)
{
    RotationBatch batch(skeleton, pose);
    batch.Add(node, muscles);
}

// Follows the steps of RotationBatch::Run backwards: strip the frames, split into tangents, take
// angles, divide by the limits. The muscles are not clamped, so a rotation past a limit gives a
// value beyond 1.
float4 RotationToMuscles(const Skeleton& skeleton, float4 rotation, int32_t node)
{
    const int32_t axesIndex = skeleton.m_Node[node].m_AxesId;
    if (axesIndex < 0)
    {
        const float w = rotation.w == 0.0f ? 1e-6f : rotation.w;
        return {rotation.x / w, rotation.y / w, rotation.z / w, 0};
    }
    const Axes& axes = skeleton.m_AxesArray[axesIndex];
    float4 q = NormalizeQuat(MultiplyQuat(MultiplyQuat(ConjugateQuat(axes.m_PreQ), rotation), axes.m_PostQ));
    // Choosing the form with w at or above 0 keeps the angle within half a turn. Type 3 needs it:
    // atan2 would otherwise report 270 degrees where -90 is meant. The other types divide by w and
    // get the same quotients for either sign.
    if (q.w < 0.0f)
        q = -q;
    float4 angles{0, 0, 0, 0};
    if (axes.m_Type == 3)
        angles.y = 2.0f * std::atan2(q.y, q.w) * (axes.m_Sgn.y < 0.0f ? -1.0f : 1.0f);
    else
    {
        const float4 t = TangentsByType(axes.m_Type, q);
        // The sign of an axis is its own inverse, so the factor applied on the way in is applied
        // again here.
        for (int i = 0; i < 3; ++i)
            SetLane(angles, i, 2.0f * std::atan(Lane(t, i)) * (Lane(axes.m_Sgn, i) < 0.0f ? -1.0f : 1.0f));
    }
    float4 muscles{0, 0, 0, 0};
    for (int i = 0; i < 3; ++i)
        SetLane(muscles, i,
                AngleToMuscle(Lane(angles, i), Lane(axes.m_Limit.m_Min, i), Lane(axes.m_Limit.m_Max, i)));
    return muscles;
}

float4 RotationToMuscles(const Human& human, const SkeletonPose& local, int32_t bone)
{
    // An absent bone or a missing skeleton gives zero muscles, with no error raised.
    const int32_t node = BoneNode(human, bone);
    if (node == -1 || human.m_Skeleton.IsNull())
        return {0, 0, 0, 0};
    return RotationToMuscles(*human.m_Skeleton, local.m_X[node].q, node);
}

void FoldMissingBoneMuscles(const Human& human, HumanPose& pose)
{
    FoldMissingBoneMuscles(human, pose.m_DoFArray);
}

// Works in place, so a caller that needs the original values has to pass a copy. A second call
// changes nothing more, because the source muscles are zero by then.
void FoldMissingBoneMuscles(const Human& human, float* m)
{
    // Zeroing the source after the transfer keeps its share from being counted twice.
    auto fold = [m](int target, int source, float share)
    {
        m[target] += share * m[source];
        m[source] = 0.0f;
    };
    // The head takes over the neck, axis by axis: neck 0.2 and head 0.3 leave head 0.5. The spine
    // does the same for the chest below.
    if (!Has(human, kNeck))
        for (int i = 0; i < 3; ++i)
            fold(9 + i, 6 + i, 1.0f);
    if (!Has(human, kChest))
        for (int i = 0; i < 3; ++i)
            fold(0 + i, 3 + i, 1.0f);
    if (!Has(human, kLeftShoulder))
    {
        // Only a part of the shoulder's movement goes to the upper arm, on the matching z and y
        // axes. A shoulder muscle 34 of 1 adds 0.15 to muscle 36, and the remainder is dropped.
        fold(36, 34, 0.15f);
        fold(37, 35, 0.28125f);
    }
    if (!Has(human, kRightShoulder))
    {
        fold(45, 43, 0.15f);
        fold(46, 44, 0.28125f);
    }
}

// Expects muscles that are already folded; those of an absent bone are skipped here without
// effect. Only rotations are written, and nodes without a human bone keep what the pose held
// before.
void ApplyBodyMuscles(const Human& human, const float* muscles, SkeletonPose& local)
{
    if (human.m_Skeleton.IsNull())
        return;
    // The muscles with a 0 after them, where the axes without muscle read.
    float padded[kBodyMuscleCount + 1];
    std::copy(muscles, muscles + kBodyMuscleCount, padded);
    padded[kBodyMuscleCount] = 0.0f;
    // Sends -1 to the extra slot at the end, so an axis without a muscle reads 0 and the table can
    // be used as it is.
    auto at = [&padded](int32_t muscle) { return padded[muscle != -1 ? muscle : int32_t(kBodyMuscleCount)]; };
    RotationBatch batch(*human.m_Skeleton, local);
    // Starts at 1 because the hips have no muscles; HumanPoseToSkeleton places them itself.
    for (int32_t bone = 1; bone < kHumanBoneCount; ++bone)
    {
        const int32_t node = human.m_HumanBoneIndex[bone];
        if (node == -1)
            continue;
        const int32_t* m = kBoneMuscles[bone];
        batch.Add(node, float4{at(m[0]), at(m[1]), at(m[2]), 0});
    }
}

void ApplyHandMuscles(const Hand& hand, const Skeleton& skeleton, const float* muscles, SkeletonPose& local)
{
    RotationBatch batch(skeleton, local);
    for (uint32_t finger = 0; finger < kFingerCount; ++finger)
    {
        const float* m = muscles + finger * kFingerMuscleCount;
        // The first phalanx bends about z by muscle 0 and spreads about y by muscle 1, and the
        // other two bend about z only, by muscles 2 and 3.
        const float4 phalanges[kPhalanxCount] = {{0, m[1], m[0], 0}, {0, 0, m[2], 0}, {0, 0, m[3], 0}};
        for (uint32_t phalanx = 0; phalanx < kPhalanxCount; ++phalanx)
        {
            const int32_t node = hand.m_HandBoneIndex[finger * kPhalanxCount + phalanx];
            if (node != -1)
                batch.Add(node, phalanges[phalanx]);
        }
    }
}

// Gives the point at which CentreOfMass puts the weight of a bone. The bone itself has to be
// present. The hips also need the spine and both upper legs, and the fallbacks of the spine and
// chest need both upper arms.
float4 SegmentCentre(const Human& human, const SkeletonPose& global, int32_t bone)
{
    auto at = [&](int32_t b) { return Position(human, global, b); };
    // The midpoint of the bone and the next one down; the bone's own
    // position when that one is absent.
    auto mid = [&](int32_t a, int32_t b) { return Has(human, b) ? (at(a) + at(b)) * 0.5f : at(a); };
    switch (bone)
    {
    case kHips:
        return (at(kLeftUpperLeg) + at(kRightUpperLeg) + at(kSpine)) * (1.0f / 3.0f);
    case kLeftUpperLeg:
        return mid(kLeftUpperLeg, kLeftLowerLeg);
    case kRightUpperLeg:
        return mid(kRightUpperLeg, kRightLowerLeg);
    case kLeftLowerLeg:
        return mid(kLeftLowerLeg, kLeftFoot);
    case kRightLowerLeg:
        return mid(kRightLowerLeg, kRightFoot);
    case kSpine:
        if (Has(human, kChest))
            return mid(kSpine, kChest);
        // Without a chest the spine segment stands for the whole trunk, so its point moves most of
        // the way to the shoulders. The weights 0.1 + 0.45 + 0.45 add up to 1.
        return at(kSpine) * 0.1f + (at(kLeftUpperArm) + at(kRightUpperArm)) * 0.45f;
    case kChest:
        // The four-point mean is used only when the neck and both shoulders exist; if one is
        // absent, all three are dropped, which keeps the two sides balanced.
        if (Has(human, kNeck) && Has(human, kLeftShoulder) && Has(human, kRightShoulder))
            return (at(kChest) + at(kNeck) + at(kLeftShoulder) + at(kRightShoulder)) * 0.25f;
        return (at(kChest) + at(kLeftUpperArm) + at(kRightUpperArm)) * (1.0f / 3.0f);
    case kNeck:
        return mid(kNeck, kHead);
    case kLeftShoulder:
        return mid(kLeftShoulder, kLeftUpperArm);
    case kRightShoulder:
        return mid(kRightShoulder, kRightUpperArm);
    case kLeftUpperArm:
        return mid(kLeftUpperArm, kLeftLowerArm);
    case kRightUpperArm:
        return mid(kRightUpperArm, kRightLowerArm);
    case kLeftLowerArm:
        return mid(kLeftLowerArm, kLeftHand);
    case kRightLowerArm:
        return mid(kRightLowerArm, kRightHand);
    default:
        return at(bone);
    }
}

float4 CentreOfMass(const Human& human, const SkeletonPose& global)
{
    float4 sum{0, 0, 0, 0};
    float mass = 0.0f;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        // An absent bone adds neither position nor mass, so the division below spreads its share
        // over the others.
        if (!Has(human, bone))
            continue;
        sum = sum + SegmentCentre(human, global, bone) * human.m_HumanBoneMass[bone];
        mass += human.m_HumanBoneMass[bone];
    }
    // Without any mass the zero sum is returned, not a division by zero.
    return mass > 0.0f ? sum * (1.0f / mass) : sum;
}

// The arguments are the images of the x, y and z axes and have to be square to each other and of
// unit length. Each branch divides by four times the component it picks, and the tests choose one
// that is not small, so precision holds near half turns.
float4 QuaternionFromBasis(float4 x, float4 y, float4 z)
{
    float4 q;
    const float trace = x.x + y.y + z.z;
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25f * s};
    }
    else if (x.x > y.y && x.x > z.z)
    {
        const float s = std::sqrt(1.0f + x.x - y.y - z.z) * 2.0f;
        q = {0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    }
    else if (y.y > z.z)
    {
        // A half turn about y has x = (-1, 0, 0), y = (0, 1, 0) and z = (0, 0, -1): the trace is
        // -1, this branch gives s = 4 and the result is (0, 1, 0, 0).
        const float s = std::sqrt(1.0f + y.y - x.x - z.z) * 2.0f;
        q = {(y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s, (z.x - x.z) / s};
    }
    else
    {
        const float s = std::sqrt(1.0f + z.z - x.x - y.y) * 2.0f;
        q = {(z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s, (x.y - y.x) / s};
    }
    return NormalizeQuat(q);
}

// The order of this table is the order of m_TDoFArray, and MirrorHumanPose swaps entries 3 with 4
// and 5 with 6 on the strength of it.
int32_t GetTDoFBone(int32_t entry)
{
    static const int32_t kBones[kTDoFCount] = {kSpine,         kChest,        kNeck,         kLeftUpperLeg,
                                               kRightUpperLeg, kLeftShoulder, kRightShoulder};
    return entry >= 0 && entry < static_cast<int32_t>(kTDoFCount) ? kBones[entry] : -1;
}

// Runs parallel to the table in GetTDoFBone, so an entry must be changed in both. Entry 5, the
// left shoulder, is moved in the frame of the chest.
int32_t GetTDoFReferenceBone(int32_t entry)
{
    static const int32_t kReferences[kTDoFCount] = {kHips, kSpine, kChest, kHips, kHips, kChest, kChest};
    return entry >= 0 && entry < static_cast<int32_t>(kTDoFCount) ? kReferences[entry] : -1;
}

// Goes from the rotation of the bone to that of its muscle axes; AxisBoneRotation goes back. A
// node without axes has the same frame for both, so its rotation is returned as given.
float4 BoneAxisRotation(const Skeleton& skeleton, int32_t node, float4 rotation)
{
    const int32_t axes = skeleton.m_Node[node].m_AxesId;
    return axes < 0 ? rotation : NormalizeQuat(MultiplyQuat(rotation, skeleton.m_AxesArray[axes].m_PostQ));
}

float4 AxisBoneRotation(const Skeleton& skeleton, int32_t node, float4 rotation)
{
    const int32_t axes = skeleton.m_Node[node].m_AxesId;
    return axes < 0
               ? rotation
               : NormalizeQuat(MultiplyQuat(rotation, ConjugateQuat(skeleton.m_AxesArray[axes].m_PostQ)));
}

namespace
{
xform ToAvatarSpace(const xform& avatar, const xform& x)
{
    xform result;
    result.t = avatar.t + RotateVector(avatar.q, avatar.s * x.t);
    result.q = NormalizeQuat(MultiplyQuat(avatar.q, x.q));
    result.s = avatar.s * x.s;
    return result;
}

// Folds a copy of the pose's muscles and applies them to the body and hands.
void ApplyPoseMuscles(const Human& human, const HumanPose& pose, SkeletonPose& local)
{
    // The pose is const and folding works in place, hence the copy. The skeleton is dereferenced
    // without a test, so the caller has to have checked it.
    float muscles[kBodyMuscleCount];
    for (uint32_t i = 0; i < kBodyMuscleCount; ++i)
        muscles[i] = pose.m_DoFArray[i];
    FoldMissingBoneMuscles(human, muscles);
    ApplyBodyMuscles(human, muscles, local);
    const Skeleton& skeleton = *human.m_Skeleton;
    if (human.m_HasLeftHand && !human.m_LeftHand.IsNull())
        ApplyHandMuscles(*human.m_LeftHand, skeleton, pose.m_LeftHandPose.m_DoFArray, local);
    if (human.m_HasRightHand && !human.m_RightHand.IsNull())
        ApplyHandMuscles(*human.m_RightHand, skeleton, pose.m_RightHandPose.m_DoFArray, local);
}
} // namespace

// The first pose decides where the hips sit in the body; the second, if given, supplies the goals,
// the final muscles and the offsets. Without a usable skeleton the function returns before writing
// anything. On return global does not match the finished local pose, because later steps change
// local without recomputing it in full.
void HumanPoseToSkeleton(const Human& human, const HumanPose& pose, const HumanPose* second,
                         const xform& avatarX, HumanPose& work, SkeletonPose& local, SkeletonPose& global)
{
    if (human.m_Skeleton.IsNull() || human.m_SkeletonPose.IsNull() || human.m_Skeleton->m_Count == 0)
        return;
    const Skeleton& skeleton = *human.m_Skeleton;

    // 1. The pose in avatar space, the goals from the second pose.
    work = pose;
    if (second != nullptr)
        for (uint32_t k = 0; k < kGoalCount; ++k)
            work.m_GoalArray[k] = second->m_GoalArray[k];
    // The human's scale has to come before the avatar transform; afterwards it would also stretch
    // the avatar's own position.
    work.m_RootX.t = work.m_RootX.t * human.m_Scale;
    work.m_RootX = ToAvatarSpace(avatarX, work.m_RootX);
    for (uint32_t k = 0; k < kGoalCount; ++k)
        work.m_GoalArray[k].m_X = ToAvatarSpace(avatarX, work.m_GoalArray[k].m_X);
    // A foot goal stands on the sole; the foot bone is its axes' length
    // above it, along the goal's up (y) axis.
    for (uint32_t k = 0; k < 2; ++k)
    {
        const int32_t node = human.m_HumanBoneIndex[k == 0 ? kLeftFoot : kRightFoot];
        // Without a foot bone or without axes there is no length to add, and the goal stays on the
        // sole.
        const int32_t axes = node != -1 ? skeleton.m_Node[node].m_AxesId : -1;
        if (axes < 0)
            continue;
        xform& goal = work.m_GoalArray[k].m_X;
        const float lift = skeleton.m_AxesArray[axes].m_Length * avatarX.s.y * goal.s.y;
        goal.t = goal.t + RotateVector(goal.q, {0, lift, 0, 0});
    }

    // 2 to 4. Reference pose, muscles, global pose.
    CopySkeletonPose(*human.m_SkeletonPose, local);
    // Uses the first pose even when a second is given, because the mass centre and body rotation
    // below are to be measured on it.
    ApplyPoseMuscles(human, pose, local);
    ComputeGlobalPose(skeleton, local, global);

    // 5. The hips in the body frame.
    const int32_t hips = human.m_HumanBoneIndex[kHips];
    if (hips != -1)
    {
        // The hips are stored relative to the body's mass centre and orientation, since step 8
        // puts the body transform on node 0. Step 6 does not disturb this, as ApplyBodyMuscles
        // leaves the hips out.
        const float4 centre = CentreOfMass(human, global);
        const float4 inverse = ConjugateQuat(BodyRotation(human, global));
        const xform& hipsX = global.m_X[hips];
        local.m_X[hips].t = RotateVector(inverse, hipsX.t - centre);
        local.m_X[hips].q = NormalizeQuat(MultiplyQuat(inverse, hipsX.q));
        local.m_X[hips].s = hipsX.s;
    }

    // 6. The muscles of the second pose.
    if (second != nullptr)
        ApplyPoseMuscles(human, *second, local);

    // 7. Translation degrees of freedom, in the reference bone's muscle frame.
    if (human.m_HasTDoF)
    {
        const HumanPose& source = second != nullptr ? *second : pose;
        for (int32_t k = 0; k < static_cast<int32_t>(kTDoFCount); ++k)
        {
            const int32_t node = human.m_HumanBoneIndex[GetTDoFBone(k)];
            const int32_t reference = human.m_HumanBoneIndex[GetTDoFReferenceBone(k)];
            if (node == -1 || reference == -1)
                continue;
            // The global pose is older than the latest muscles, so the stretch from the reference
            // bone to this node is brought up to date first.
            ComputeGlobalChain(skeleton, local, global, node, reference);
            const float4 offset = source.m_TDoFArray[k] * human.m_Scale;
            const float4 frame = BoneAxisRotation(skeleton, reference, global.m_X[reference].q);
            float4 moved = RotateVector(frame, {offset.x, offset.y, offset.z, 0});
            // Keeps the fourth lane of the position from changing in the sum.
            moved.w = 0.0f;
            global.m_X[node].t = global.m_X[node].t + moved;
            // Written back before the next entry, because a later one may build on this bone: the
            // neck and the shoulders are moved in the frame of the chest, which entry 1 has moved.
            ComputeLocalChain(skeleton, global, local, node, reference);
        }
    }

    // 8. The root carries the body.
    local.m_X[0] = work.m_RootX;
}

// Recurses upwards first, so parents are done before children. The stop node is recomputed too,
// from its parent's global rotation as it stands, which therefore has to be valid already.
// Positions are not touched.
void ComputeGlobalRotationChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                int32_t node, int32_t stop)
{
    if (node == -1)
        return;
    const int32_t parent = skeleton.m_Node[node].m_ParentId;
    if (parent == -1)
    {
        global.m_X[node].q = local.m_X[node].q;
        return;
    }
    if (node != stop)
        ComputeGlobalRotationChain(skeleton, local, global, parent, stop);
    global.m_X[node].q = NormalizeQuat(MultiplyQuat(global.m_X[parent].q, local.m_X[node].q));
}

void ComputeLocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                               int32_t node, int32_t stop)
{
    // Reads only global and writes only local, so walking from child to parent is fine. The stop
    // node is included; passing the same node twice updates just that one.
    while (node != -1)
    {
        const int32_t parent = skeleton.m_Node[node].m_ParentId;
        local.m_X[node].q =
            parent == -1
                ? global.m_X[node].q
                : NormalizeQuat(MultiplyQuat(ConjugateQuat(global.m_X[parent].q), global.m_X[node].q));
        if (node == stop)
            return;
        node = parent;
    }
}

// Returns the rotation turned by the shortest arc that brings its muscle-frame x axis back to
// where the remembered one pointed. The twist about that axis is kept while a change of direction
// is removed.
float4 ApplyAxisTwist(const Skeleton& skeleton, float4 remembered, float4 rotation, int32_t node)
{
    const float4 x{1, 0, 0, 0};
    const float4 was = RotateVector(BoneAxisRotation(skeleton, node, remembered), x);
    const float4 now = RotateVector(BoneAxisRotation(skeleton, node, rotation), x);
    const float4 u = Normalize3(now);
    const float4 v = Normalize3(was);
    const float d = u.x * v.x + u.y * v.y + u.z * v.z;
    // For opposite directions the cross product vanishes and leaves no axis to turn about, so the
    // rotation is returned unchanged.
    if (d < -0.999999f)
        return rotation;
    const float4 c = Cross3(u, v);
    // The cross product with 1 + cosine as w, once normalised, turns u onto v without
    // trigonometry. From x to y it is (0, 0, 1, 1), a quarter turn about z.
    return NormalizeQuat(MultiplyQuat(NormalizeQuat({c.x, c.y, c.z, 1.0f + d}), rotation));
}

// Moves part of the child's twist into its parent while the child keeps its orientation. It needs
// only the local pose as input; the global rotations of the two nodes and of the one above are
// overwritten with values that are not in world space.
void SolveTwist(const Human& human, SkeletonPose& local, SkeletonPose& global, int32_t parentBone,
                int32_t childBone, float factor)
{
    if (human.m_Skeleton.IsNull())
        return;
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t parent = BoneNode(human, parentBone);
    const int32_t child = BoneNode(human, childBone);
    if (parent == -1 || child == -1 || skeleton.m_Node[child].m_AxesId < 0)
        return;

    // 1. The chain in the frame of the parent bone's own parent.
    const int32_t above = skeleton.m_Node[parent].m_ParentId;
    // The result does not depend on what lies above the parent, so that frame is set to the
    // identity and need not be computed.
    if (above != -1)
        global.m_X[above].q = {0, 0, 0, 1};
    ComputeGlobalRotationChain(skeleton, local, global, child, parent);
    const float4 parentKept = local.m_X[parent].q;
    const float4 childKept = global.m_X[child].q;

    // 2. The parent takes `factor` of the child's twist (the child's x angle
    // in its muscle frame), through the parent's limits.
    const Axes& childAxes = skeleton.m_AxesArray[skeleton.m_Node[child].m_AxesId];
    const float4 childFrame = NormalizeQuat(
        MultiplyQuat(MultiplyQuat(ConjugateQuat(childAxes.m_PreQ), local.m_X[child].q), childAxes.m_PostQ));
    // A type-3 axis has no twist about x to split off, so its x tangent is read directly from the
    // quaternion.
    const float childTwist =
        Lane(TangentsByType(childAxes.m_Type == 3 ? 0 : childAxes.m_Type, childFrame), 0);
    float4 muscles = RotationToMuscles(skeleton, parentKept, parent);
    const int32_t parentAxes = skeleton.m_Node[parent].m_AxesId;
    if (parentAxes >= 0 && skeleton.m_AxesArray[parentAxes].m_Type != 3)
    {
        const Axes& axes = skeleton.m_AxesArray[parentAxes];
        const float moved = 2.0f * std::atan(childTwist) * factor * (childAxes.m_Sgn.x < 0.0f ? -1.0f : 1.0f);
        // The muscle is turned back into an angle to add the twist, then divided by the limits
        // again. With limits of 90 degrees, muscle 0.2 is 18 degrees; half of a 60 degree twist
        // makes it 48, or muscle 0.53. A zero limit on that side refuses the twist.
        const float parentAngle = LimitedAngle(muscles.x, axes.m_Limit.m_Min.x, axes.m_Limit.m_Max.x) + moved;
        muscles.x = AngleToMuscle(parentAngle, axes.m_Limit.m_Min.x, axes.m_Limit.m_Max.x);
    }
    MusclesToRotation(skeleton, local, muscles, parent);
    // Changing the x muscle can also swing the parent's x axis, so its former direction is
    // restored and only the twist remains.
    local.m_X[parent].q = ApplyAxisTwist(skeleton, parentKept, local.m_X[parent].q, parent);

    // 3. The child keeps its orientation.
    ComputeGlobalRotationChain(skeleton, local, global, child, parent);
    // The recomputed child has turned along with the parent. Putting the kept orientation back and
    // solving for its local rotation leaves the child with the twist the parent did not take.
    global.m_X[child].q = childKept;
    ComputeLocalRotationChain(skeleton, global, local, child, child);
}

// In each limb the outer joint comes first, so that twist handed to the forearm or lower leg can
// travel on to the segment above. With both factors at 0.5, a hand twist of 80 degrees gives the
// forearm about 40 and the upper arm about 20, if the limits allow it.
void DistributeTwist(const Human& human, SkeletonPose& local, SkeletonPose& global)
{
    SolveTwist(human, local, global, kLeftLowerArm, kLeftHand, human.m_ForeArmTwist);
    SolveTwist(human, local, global, kLeftUpperArm, kLeftLowerArm, human.m_ArmTwist);
    SolveTwist(human, local, global, kRightLowerArm, kRightHand, human.m_ForeArmTwist);
    SolveTwist(human, local, global, kRightUpperArm, kRightLowerArm, human.m_ArmTwist);
    SolveTwist(human, local, global, kLeftLowerLeg, kLeftFoot, human.m_LegTwist);
    SolveTwist(human, local, global, kLeftUpperLeg, kLeftLowerLeg, human.m_UpperLegTwist);
    SolveTwist(human, local, global, kRightLowerLeg, kRightFoot, human.m_LegTwist);
    SolveTwist(human, local, global, kRightUpperLeg, kRightLowerLeg, human.m_UpperLegTwist);
}

// Builds the body's orientation from joint positions alone, so both upper arms and both upper legs
// have to exist and have current global positions.
float4 BodyRotation(const Human& human, const SkeletonPose& global)
{
    auto at = [&](int32_t b) { return Position(human, global, b); };
    const float4 up = Normalize3((at(kLeftUpperArm) + at(kRightUpperArm)) * 0.5f -
                                 (at(kLeftUpperLeg) + at(kRightUpperLeg)) * 0.5f);
    const float4 right =
        Normalize3((at(kRightUpperLeg) - at(kLeftUpperLeg)) + (at(kRightUpperArm) - at(kLeftUpperArm)));
    // The frame: x to the right, y up, z forward, with x made square to y.
    const float4 forward = Normalize3(Cross3(right, up));
    // Up is kept exactly and the right direction gives way: forward is square to both, and
    // crossing up with forward yields a side axis that completes a right-handed frame.
    const float4 side = Cross3(up, forward);
    const float4 q = QuaternionFromBasis(side, up, forward);
    // Measured against the root rotation stored in the human, so a pose whose frame equals that
    // rotation gives the identity.
    return NormalizeQuat(MultiplyQuat(q, ConjugateQuat(human.m_RootX.q)));
}
} // namespace kinetra
