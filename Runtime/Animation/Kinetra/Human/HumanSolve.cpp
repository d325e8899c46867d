#include "Runtime/Animation/Kinetra/Human/HumanSolve.h"

#include <algorithm>
#include <cmath>

namespace kinetra
{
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
    // Written as selects of factors: the axes of one bone take different
    // sides, which branches would mispredict.
    const float positive = maximum > 0.0f ? maximum : static_cast<float>(maximum < 0.0f);
    const float negative = minimum < 0.0f ? -minimum : static_cast<float>(minimum > 0.0f);
    return muscle * (muscle >= 0.0f ? positive : negative);
}

float AngleToMuscle(float angle, float minimum, float maximum)
{
    if (angle >= 0.0f)
        return maximum > 0.0f ? angle / maximum : (maximum < 0.0f ? angle : 0.0f);
    return minimum < 0.0f ? angle / -minimum : (minimum > 0.0f ? angle : 0.0f);
}

float WrapKeepingSign(float angle)
{
    if (angle <= kPi && angle >= -kPi)
        return angle;
    float wrapped = std::fmod(angle, 2.0f * kPi);
    if (wrapped > kPi)
        wrapped -= 2.0f * kPi;
    else if (wrapped < -kPi)
        wrapped += 2.0f * kPi;
    return wrapped;
}

float4 ComposeByType(uint32_t type, float4 t)
{
    switch (type)
    {
    case 1:
        return {t.x, t.y + t.x * t.z, t.z - t.x * t.y, 1};
    case 2:
        return {t.x, t.y - t.x * t.z, t.z + t.x * t.y, 1};
    default:
        return {t.x, t.y, t.z, 1};
    }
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
        return {x, (y - x * z) / det, (z + x * y) / det, 0};
    case 2:
        return {x, (y + x * z) / det, (z - x * y) / det, 0};
    default:
        return {x, y, z, 0};
    }
}

int32_t BoneNode(const Human& human, int32_t bone)
{
    return bone >= 0 && bone < kHumanBoneCount ? human.m_HumanBoneIndex[bone] : -1;
}

bool Has(const Human& human, int32_t bone)
{
    return BoneNode(human, bone) != -1;
}

float4 Position(const Human& human, const SkeletonPose& global, int32_t bone)
{
    return global.m_X[BoneNode(human, bone)].t;
}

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

void MusclesToRotation(const Skeleton& skeleton, SkeletonPose& pose, float4 muscles, int32_t node)
{
    const int32_t axesIndex = skeleton.m_Node[node].m_AxesId;
    if (axesIndex < 0)
    {
        pose.m_X[node].q = NormalizeQuat({muscles.x, muscles.y, muscles.z, 1});
        return;
    }
    const Axes& axes = skeleton.m_AxesArray[axesIndex];
    const float m[3] = {muscles.x, muscles.y, muscles.z};
    const float minimum[3] = {axes.m_Limit.m_Min.x, axes.m_Limit.m_Min.y, axes.m_Limit.m_Min.z};
    const float maximum[3] = {axes.m_Limit.m_Max.x, axes.m_Limit.m_Max.y, axes.m_Limit.m_Max.z};
    const float sign[3] = {axes.m_Sgn.x, axes.m_Sgn.y, axes.m_Sgn.z};
    float half[3];
    for (int i = 0; i < 3; ++i)
        half[i] = std::clamp(WrapKeepingSign(LimitedAngle(m[i], minimum[i], maximum[i])) * 0.5f, -kHalfAngleLimit,
                             kHalfAngleLimit);
    float4 q;
    if (axes.m_Type == 3)
    {
        // A type-3 axis turns about its y axis alone: the y angle as a
        // rotation about (0, 1, 0), from the constant vectors of that axis
        // and of the identity. Its other two muscles carry no meaning.
        float sine, cosine;
        FastSinCos((sign[1] < 0.0f ? -half[1] : half[1]) * kRadiansToTurns, sine, cosine);
        q = float4{0, 1, 0, 0} * sine + float4{0, 0, 0, 1} * cosine;
    }
    else
    {
        float4 sine, cosine;
        FastSinCos(float4{half[0], half[1], half[2], 0} * kRadiansToTurns, sine, cosine);
        const float4 t{sign[0] < 0.0f ? -sine.x / cosine.x : sine.x / cosine.x,
                       sign[1] < 0.0f ? -sine.y / cosine.y : sine.y / cosine.y,
                       sign[2] < 0.0f ? -sine.z / cosine.z : sine.z / cosine.z, 0};
        // Normalised once, with the frames below.
        q = ComposeByType(axes.m_Type, t);
    }
    pose.m_X[node].q = NormalizeQuat(MultiplyQuat(MultiplyQuat(axes.m_PreQ, q), ConjugateQuat(axes.m_PostQ)));
}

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
    if (q.w < 0.0f)
        q = -q;
    float4 angles{0, 0, 0, 0};
    if (axes.m_Type == 3)
        angles.y = 2.0f * std::atan2(q.y, q.w) * (axes.m_Sgn.y < 0.0f ? -1.0f : 1.0f);
    else
    {
        const float4 t = TangentsByType(axes.m_Type, q);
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
    const int32_t node = BoneNode(human, bone);
    if (node == -1 || human.m_Skeleton.IsNull())
        return {0, 0, 0, 0};
    return RotationToMuscles(*human.m_Skeleton, local.m_X[node].q, node);
}

void FoldMissingBoneMuscles(const Human& human, HumanPose& pose)
{
    FoldMissingBoneMuscles(human, pose.m_DoFArray);
}

void FoldMissingBoneMuscles(const Human& human, float* m)
{
    auto fold = [m](int target, int source, float share)
    {
        m[target] += share * m[source];
        m[source] = 0.0f;
    };
    if (!Has(human, kNeck))
        for (int i = 0; i < 3; ++i)
            fold(9 + i, 6 + i, 1.0f);
    if (!Has(human, kChest))
        for (int i = 0; i < 3; ++i)
            fold(0 + i, 3 + i, 1.0f);
    if (!Has(human, kLeftShoulder))
    {
        fold(36, 34, 0.15f);
        fold(37, 35, 0.28125f);
    }
    if (!Has(human, kRightShoulder))
    {
        fold(45, 43, 0.15f);
        fold(46, 44, 0.28125f);
    }
}

void ApplyBodyMuscles(const Human& human, const float* muscles, SkeletonPose& local)
{
    if (human.m_Skeleton.IsNull())
        return;
    for (int32_t bone = 1; bone < kHumanBoneCount; ++bone)
    {
        const int32_t node = human.m_HumanBoneIndex[bone];
        if (node == -1)
            continue;
        float4 values{0, 0, 0, 0};
        for (int i = 0; i < 3; ++i)
        {
            const int32_t muscle = kBoneMuscles[bone][i];
            SetLane(values, i, muscle != -1 ? muscles[muscle] : 0.0f);
        }
        MusclesToRotation(*human.m_Skeleton, local, values, node);
    }
}

void ApplyHandMuscles(const Hand& hand, const Skeleton& skeleton, const float* muscles, SkeletonPose& local)
{
    for (uint32_t finger = 0; finger < kFingerCount; ++finger)
    {
        const float* m = muscles + finger * kFingerMuscleCount;
        const float4 phalanges[kPhalanxCount] = {{0, m[1], m[0], 0}, {0, 0, m[2], 0}, {0, 0, m[3], 0}};
        for (uint32_t phalanx = 0; phalanx < kPhalanxCount; ++phalanx)
        {
            const int32_t node = hand.m_HandBoneIndex[finger * kPhalanxCount + phalanx];
            if (node != -1)
                MusclesToRotation(skeleton, local, phalanges[phalanx], node);
        }
    }
}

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
        return at(kSpine) * 0.1f + (at(kLeftUpperArm) + at(kRightUpperArm)) * 0.45f;
    case kChest:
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
        if (!Has(human, bone))
            continue;
        sum = sum + SegmentCentre(human, global, bone) * human.m_HumanBoneMass[bone];
        mass += human.m_HumanBoneMass[bone];
    }
    return mass > 0.0f ? sum * (1.0f / mass) : sum;
}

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

int32_t GetTDoFBone(int32_t entry)
{
    static const int32_t kBones[kTDoFCount] = {kSpine,        kChest,         kNeck,         kLeftUpperLeg,
                                               kRightUpperLeg, kLeftShoulder, kRightShoulder};
    return entry >= 0 && entry < static_cast<int32_t>(kTDoFCount) ? kBones[entry] : -1;
}

int32_t GetTDoFReferenceBone(int32_t entry)
{
    static const int32_t kReferences[kTDoFCount] = {kHips, kSpine, kChest, kHips, kHips, kChest, kChest};
    return entry >= 0 && entry < static_cast<int32_t>(kTDoFCount) ? kReferences[entry] : -1;
}

float4 BoneAxisRotation(const Skeleton& skeleton, int32_t node, float4 rotation)
{
    const int32_t axes = skeleton.m_Node[node].m_AxesId;
    return axes < 0 ? rotation : NormalizeQuat(MultiplyQuat(rotation, skeleton.m_AxesArray[axes].m_PostQ));
}

float4 AxisBoneRotation(const Skeleton& skeleton, int32_t node, float4 rotation)
{
    const int32_t axes = skeleton.m_Node[node].m_AxesId;
    return axes < 0 ? rotation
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

void HumanPoseToSkeleton(const Human& human, const HumanPose& pose, const HumanPose* second, const xform& avatarX,
                         HumanPose& work, SkeletonPose& local, SkeletonPose& global)
{
    if (human.m_Skeleton.IsNull() || human.m_SkeletonPose.IsNull() || human.m_Skeleton->m_Count == 0)
        return;
    const Skeleton& skeleton = *human.m_Skeleton;

    // 1. The pose in avatar space, the goals from the second pose.
    work = pose;
    if (second != nullptr)
        for (uint32_t k = 0; k < kGoalCount; ++k)
            work.m_GoalArray[k] = second->m_GoalArray[k];
    work.m_RootX.t = work.m_RootX.t * human.m_Scale;
    work.m_RootX = ToAvatarSpace(avatarX, work.m_RootX);
    for (uint32_t k = 0; k < kGoalCount; ++k)
        work.m_GoalArray[k].m_X = ToAvatarSpace(avatarX, work.m_GoalArray[k].m_X);
    // A foot goal stands on the sole; the foot bone is its axes' length
    // above it, along the goal's up (y) axis.
    for (uint32_t k = 0; k < 2; ++k)
    {
        const int32_t node = human.m_HumanBoneIndex[k == 0 ? kLeftFoot : kRightFoot];
        const int32_t axes = node != -1 ? skeleton.m_Node[node].m_AxesId : -1;
        if (axes < 0)
            continue;
        xform& goal = work.m_GoalArray[k].m_X;
        const float lift = skeleton.m_AxesArray[axes].m_Length * avatarX.s.y * goal.s.y;
        goal.t = goal.t + RotateVector(goal.q, {0, lift, 0, 0});
    }

    // 2 to 4. Reference pose, muscles, global pose.
    CopySkeletonPose(*human.m_SkeletonPose, local);
    ApplyPoseMuscles(human, pose, local);
    ComputeGlobalPose(skeleton, local, global);

    // 5. The hips in the body frame.
    const int32_t hips = human.m_HumanBoneIndex[kHips];
    if (hips != -1)
    {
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
            ComputeGlobalChain(skeleton, local, global, node, reference);
            const float4 offset = source.m_TDoFArray[k] * human.m_Scale;
            const float4 frame = BoneAxisRotation(skeleton, reference, global.m_X[reference].q);
            float4 moved = RotateVector(frame, {offset.x, offset.y, offset.z, 0});
            moved.w = 0.0f;
            global.m_X[node].t = global.m_X[node].t + moved;
            ComputeLocalChain(skeleton, global, local, node, reference);
        }
    }

    // 8. The root carries the body.
    local.m_X[0] = work.m_RootX;
}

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
    while (node != -1)
    {
        const int32_t parent = skeleton.m_Node[node].m_ParentId;
        local.m_X[node].q = parent == -1 ? global.m_X[node].q
                                         : NormalizeQuat(MultiplyQuat(ConjugateQuat(global.m_X[parent].q),
                                                                      global.m_X[node].q));
        if (node == stop)
            return;
        node = parent;
    }
}

float4 ApplyAxisTwist(const Skeleton& skeleton, float4 remembered, float4 rotation, int32_t node)
{
    const float4 x{1, 0, 0, 0};
    const float4 was = RotateVector(BoneAxisRotation(skeleton, node, remembered), x);
    const float4 now = RotateVector(BoneAxisRotation(skeleton, node, rotation), x);
    const float4 u = Normalize3(now);
    const float4 v = Normalize3(was);
    const float d = u.x * v.x + u.y * v.y + u.z * v.z;
    if (d < -0.999999f)
        return rotation;
    const float4 c = Cross3(u, v);
    return NormalizeQuat(MultiplyQuat(NormalizeQuat({c.x, c.y, c.z, 1.0f + d}), rotation));
}

void SolveTwist(const Human& human, SkeletonPose& local, SkeletonPose& global, int32_t parentBone, int32_t childBone,
                float factor)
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
    const float childTwist = Lane(TangentsByType(childAxes.m_Type == 3 ? 0 : childAxes.m_Type, childFrame), 0);
    float4 muscles = RotationToMuscles(skeleton, parentKept, parent);
    const int32_t parentAxes = skeleton.m_Node[parent].m_AxesId;
    if (parentAxes >= 0 && skeleton.m_AxesArray[parentAxes].m_Type != 3)
    {
        const Axes& axes = skeleton.m_AxesArray[parentAxes];
        const float moved = 2.0f * std::atan(childTwist) * factor * (childAxes.m_Sgn.x < 0.0f ? -1.0f : 1.0f);
        const float parentAngle = LimitedAngle(muscles.x, axes.m_Limit.m_Min.x, axes.m_Limit.m_Max.x) + moved;
        muscles.x = AngleToMuscle(parentAngle, axes.m_Limit.m_Min.x, axes.m_Limit.m_Max.x);
    }
    MusclesToRotation(skeleton, local, muscles, parent);
    local.m_X[parent].q = ApplyAxisTwist(skeleton, parentKept, local.m_X[parent].q, parent);

    // 3. The child keeps its orientation.
    ComputeGlobalRotationChain(skeleton, local, global, child, parent);
    global.m_X[child].q = childKept;
    ComputeLocalRotationChain(skeleton, global, local, child, child);
}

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

float4 BodyRotation(const Human& human, const SkeletonPose& global)
{
    auto at = [&](int32_t b) { return Position(human, global, b); };
    const float4 up = Normalize3((at(kLeftUpperArm) + at(kRightUpperArm)) * 0.5f -
                                 (at(kLeftUpperLeg) + at(kRightUpperLeg)) * 0.5f);
    const float4 right = Normalize3((at(kRightUpperLeg) - at(kLeftUpperLeg)) + (at(kRightUpperArm) - at(kLeftUpperArm)));
    // The frame: x to the right, y up, z forward, with x made square to y.
    const float4 forward = Normalize3(Cross3(right, up));
    const float4 side = Cross3(up, forward);
    const float4 q = QuaternionFromBasis(side, up, forward);
    return NormalizeQuat(MultiplyQuat(q, ConjugateQuat(human.m_RootX.q)));
}
} // namespace kinetra
