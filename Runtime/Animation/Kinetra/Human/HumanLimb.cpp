#include "Runtime/Animation/Kinetra/Human/HumanLimb.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Kinetra/Human/HumanSolve.h"

namespace kinetra
{
namespace
{
float Dot3(float4 a, float4 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float Length3(float4 v)
{
    return std::sqrt(Dot3(v, v));
}

float4 Cross3(float4 a, float4 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

float4 Unit3(float4 v)
{
    const float length = Length3(v);
    return length > 0.0f ? float4{v.x / length, v.y / length, v.z / length, 0} : float4{0, 0, 0, 0};
}

// A rotation of `angle` radians about the unit `axis`.
float4 AxisAngle(float4 axis, float angle)
{
    float sine, cosine;
    FastSinCos(angle * 0.5f * kRadiansToTurns, sine, cosine);
    return NormalizeQuat({axis.x * sine, axis.y * sine, axis.z * sine, cosine});
}

float4 Blend(float4 from, float4 to, float t)
{
    const float4 aligned = AlignHemisphere(to, from);
    return NormalizeQuat(from + (aligned - from) * t);
}

float4 ParentRotation(const Skeleton& skeleton, const SkeletonPose& global, int32_t node)
{
    const int32_t parent = skeleton.m_Node[node].m_ParentId;
    return parent == -1 ? float4{0, 0, 0, 1} : global.m_X[parent].q;
}

// Gives the node the global rotation `rotation` through its local one.
void SetGlobalRotation(const Skeleton& skeleton, SkeletonPose& local, const SkeletonPose& global,
                       int32_t node, float4 rotation)
{
    local.m_X[node].q =
        NormalizeQuat(MultiplyQuat(ConjugateQuat(ParentRotation(skeleton, global, node)), rotation));
}

void Refresh(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, const Limb& limb)
{
    ComputeGlobalChain(skeleton, local, global, limb.end, limb.top);
}
} // namespace

float4 ShortestArc(float4 from, float4 to)
{
    const float4 u = Unit3(from);
    const float4 v = Unit3(to);
    const float d = Dot3(u, v);
    if (d < -0.999999f)
    {
        // Opposite directions: a half turn about any axis square to them.
        float4 axis = Cross3(u, {1, 0, 0, 0});
        if (Length3(axis) < 1e-6f)
            axis = Cross3(u, {0, 1, 0, 0});
        axis = Unit3(axis);
        return {axis.x, axis.y, axis.z, 0};
    }
    const float4 c = Cross3(u, v);
    return NormalizeQuat({c.x, c.y, c.z, 1.0f + d});
}

void StretchLimb(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, const Limb& limb,
                 float4 target, float allowance)
{
    // Without allowance the limb keeps its length (the ramp below would
    // divide by it).
    if (!(allowance > 0.0f))
        return;
    const float4 top = global.m_X[limb.top].t;
    const float4 middle = global.m_X[limb.middle].t;
    const float4 end = global.m_X[limb.end].t;
    const float reach = Length3(middle - top) + Length3(end - middle);
    if (!(reach > 0.0f))
        return;
    const float t = Length3(target - top) / reach;
    if (t <= 1.0f - allowance)
        return;
    const float s = std::clamp((t - (1.0f - allowance)) / (2.0f * allowance), 0.0f, 1.0f);
    const float factor = 1.0f + allowance * s * s;
    local.m_X[limb.middle].t = local.m_X[limb.middle].t * factor;
    local.m_X[limb.end].t = local.m_X[limb.end].t * factor;
    RefreshLimbBelowTop(skeleton, local, global, limb);
}

void SolveLimb(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, const Limb& limb,
               float4 goal, float weight)
{
    const float4 topKept = local.m_X[limb.top].q;
    const float4 middleKept = local.m_X[limb.middle].q;

    // 1. The middle joint keeps its twist, loses its side bend and opens a
    // little, so that it bends in its own plane from near straight.
    float4 muscles = RotationToMuscles(skeleton, middleKept, limb.middle);
    muscles.y = 0.0f;
    muscles.z *= 0.9f;
    MusclesToRotation(skeleton, local, muscles, limb.middle);
    RefreshLimbBelowTop(skeleton, local, global, limb);

    // 2. Bend the middle joint so that top to end spans top to goal.
    const float4 top = global.m_X[limb.top].t;
    const float4 middle = global.m_X[limb.middle].t;
    const float4 end = global.m_X[limb.end].t;
    const float4 toTop = top - middle;
    const float4 toEnd = end - middle;
    const float upper = Length3(toTop);
    const float lower = Length3(toEnd);
    if (upper > 0.0f && lower > 0.0f)
    {
        const float span = std::clamp(Length3(goal - top), std::fabs(upper - lower), upper + lower);
        const float wanted = std::acos(
            std::clamp((upper * upper + lower * lower - span * span) / (2.0f * upper * lower), -1.0f, 1.0f));
        const float current = std::acos(std::clamp(Dot3(toTop, toEnd) / (upper * lower), -1.0f, 1.0f));
        float4 axis = Cross3(toEnd, toTop);
        if (Length3(axis) < 1e-6f * upper * lower)
        {
            // A straight limb: bend about the joint's own front-back axis.
            axis = RotateVector(BoneAxisRotation(skeleton, limb.middle, global.m_X[limb.middle].q),
                                {0, 0, 1, 0});
        }
        axis = Unit3(axis);
        const float4 bend = AxisAngle(axis, current - wanted);
        SetGlobalRotation(skeleton, local, global, limb.middle,
                          MultiplyQuat(bend, global.m_X[limb.middle].q));
    }
    local.m_X[limb.middle].q = Blend(middleKept, local.m_X[limb.middle].q, weight);
    RefreshLimbBelowTop(skeleton, local, global, limb);

    // 3. Swing the top so that the end points at the goal.
    const float4 swing = ShortestArc(global.m_X[limb.end].t - top, goal - top);
    SetGlobalRotation(skeleton, local, global, limb.top, MultiplyQuat(swing, global.m_X[limb.top].q));
    const float back = std::pow(1.0f - std::clamp(weight, 0.0f, 1.0f), 4.0f);
    local.m_X[limb.top].q = Blend(local.m_X[limb.top].q, topKept, back);
    Refresh(skeleton, local, global, limb);
}

void SolveLimbHint(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, const Limb& limb,
                   float4 hint, float weight, float threshold)
{
    const float4 top = global.m_X[limb.top].t;
    const float4 axis = Unit3(global.m_X[limb.end].t - top);
    if (Length3(axis) == 0.0f)
        return;
    const float4 toMiddle = global.m_X[limb.middle].t - top;
    const float4 toHint = hint - top;
    const float4 h = toMiddle - axis * Dot3(toMiddle, axis);
    const float4 o = toHint - axis * Dot3(toHint, axis);
    const float offset = Length3(h);
    if (offset == 0.0f || Length3(o) == 0.0f || offset <= threshold)
        return;
    const float strength =
        offset > 2.0f * threshold ? weight : weight * (1.0f - (2.0f * threshold - offset) / threshold);
    const float angle = std::atan2(Dot3(axis, Cross3(h, o)), Dot3(h, o));
    const float4 turn = AxisAngle(axis, angle * strength);
    SetGlobalRotation(skeleton, local, global, limb.top, MultiplyQuat(turn, global.m_X[limb.top].q));
    Refresh(skeleton, local, global, limb);
}
} // namespace kinetra
