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

namespace
{
// The steps of the limb solvers: a solver of one limb brings its chain in step
// after each, one of a group takes each step for every limb of the group and
// then brings their chains in step side by side. Of independent limbs none
// moves what another reads, so each gets the bits it would get alone.

// Step 1 of SolveLimb: the middle joint keeps its twist, loses its side bend
// and opens a little, so that it bends in its own plane from near straight.
void StraightenMiddle(const Skeleton& skeleton, SkeletonPose& local, const Limb& limb)
{
    float4 muscles = RotationToMuscles(skeleton, local.m_X[limb.middle].q, limb.middle);
    muscles.y = 0.0f;
    muscles.z *= 0.9f;
    MusclesToRotation(skeleton, local, muscles, limb.middle);
}

// Step 2: bend the middle joint so that top to end spans top to goal.
void BendMiddle(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, const Limb& limb,
                float4 goal, float weight, float4 middleKept)
{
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
}

// Step 3: swing the top (at `top` when the middle joint was bent) so that
// the end points at the goal.
void SwingTop(const Skeleton& skeleton, SkeletonPose& local, const SkeletonPose& global, const Limb& limb,
              float4 goal, float weight, float4 top, float4 topKept)
{
    const float4 swing = ShortestArc(global.m_X[limb.end].t - top, goal - top);
    SetGlobalRotation(skeleton, local, global, limb.top, MultiplyQuat(swing, global.m_X[limb.top].q));
    const float back = std::pow(1.0f - std::clamp(weight, 0.0f, 1.0f), 4.0f);
    local.m_X[limb.top].q = Blend(local.m_X[limb.top].q, topKept, back);
}

// Whether the limb was turned toward its hint (and so needs a refresh).
bool TurnToHint(const Skeleton& skeleton, SkeletonPose& local, const SkeletonPose& global, const Limb& limb,
                float4 hint, float weight, float threshold)
{
    const float4 top = global.m_X[limb.top].t;
    const float4 axis = Unit3(global.m_X[limb.end].t - top);
    if (Length3(axis) == 0.0f)
        return false;
    const float4 toMiddle = global.m_X[limb.middle].t - top;
    const float4 toHint = hint - top;
    const float4 h = toMiddle - axis * Dot3(toMiddle, axis);
    const float4 o = toHint - axis * Dot3(toHint, axis);
    const float offset = Length3(h);
    if (offset == 0.0f || Length3(o) == 0.0f || offset <= threshold)
        return false;
    const float strength =
        offset > 2.0f * threshold ? weight : weight * (1.0f - (2.0f * threshold - offset) / threshold);
    const float angle = std::atan2(Dot3(axis, Cross3(h, o)), Dot3(h, o));
    const float4 turn = AxisAngle(axis, angle * strength);
    SetGlobalRotation(skeleton, local, global, limb.top, MultiplyQuat(turn, global.m_X[limb.top].q));
    return true;
}
} // namespace

bool GatherIndependentLimbs(const Skeleton& skeleton, const Limb* limbs, int count, LimbGroup& group)
{
    group.count = 0;
    if (count > kLimbGroupSize)
        return false;
    const Node* nodes = skeleton.m_Node.Get();
    for (int k = 0; k < count; ++k)
    {
        const Limb& limb = limbs[k];
        int32_t* chain = group.chain[k];
        int length = 0;
        int belowTop = 0;
        for (int32_t node = limb.end;; node = nodes[node].m_ParentId)
        {
            // A chain up to the root also composes the root, which is in
            // every other chain; one longer than the gathering space is
            // left to the solvers of one limb.
            if (nodes[node].m_ParentId == -1 || length == kLongestLimbChain)
                return false;
            chain[length++] = node;
            if (node == limb.middle && belowTop == 0)
                belowTop = length;
            if (node == limb.top)
                break;
        }
        // A limb whose middle joint is not below its top is recomposed from
        // the middle up past the top.
        if (belowTop == 0)
            return false;
        group.limb[k] = limb;
        group.length[k] = length;
        group.belowTopLength[k] = belowTop;
    }
    // Two chains that share a node share the top of one of them.
    auto holds = [&](int k, int32_t node)
    {
        for (int i = 0; i < group.length[k]; ++i)
            if (group.chain[k][i] == node)
                return true;
        return false;
    };
    for (int k = 0; k < count; ++k)
    {
        const int32_t top = limbs[k].top;
        const int32_t above = nodes[top].m_ParentId;
        for (int other = 0; other < count; ++other)
            if (other != k && (holds(other, top) || holds(other, above)))
                return false;
    }
    group.count = count;
    return true;
}

void RefreshLimbs(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                  const LimbGroup& group, const int* members, int count, bool belowTop)
{
    const int32_t* chains[kLimbGroupSize] = {};
    int lengths[kLimbGroupSize] = {};
    for (int k = 0; k < count; ++k)
    {
        chains[k] = group.chain[members[k]];
        lengths[k] = belowTop ? group.belowTopLength[members[k]] : group.length[members[k]];
    }
    ComposeGlobalChains(skeleton, local, global, chains, lengths, count);
}

void SolveLimbs(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, const LimbGroup& group,
                const int* members, const float4* goals, const float* weights, int count)
{
    float4 topKept[kLimbGroupSize];
    float4 middleKept[kLimbGroupSize];
    for (int k = 0; k < count; ++k)
    {
        const Limb& limb = group.limb[members[k]];
        topKept[k] = local.m_X[limb.top].q;
        middleKept[k] = local.m_X[limb.middle].q;
        StraightenMiddle(skeleton, local, limb);
    }
    RefreshLimbsBelowTop(skeleton, local, global, group, members, count);
    float4 tops[kLimbGroupSize];
    for (int k = 0; k < count; ++k)
    {
        const Limb& limb = group.limb[members[k]];
        tops[k] = global.m_X[limb.top].t;
        BendMiddle(skeleton, local, global, limb, goals[k], weights[k], middleKept[k]);
    }
    RefreshLimbsBelowTop(skeleton, local, global, group, members, count);
    for (int k = 0; k < count; ++k)
        SwingTop(skeleton, local, global, group.limb[members[k]], goals[k], weights[k], tops[k], topKept[k]);
    RefreshLimbs(skeleton, local, global, group, members, count);
}

void SolveLimbHints(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global,
                    const LimbGroup& group, const int* members, const float4* hints, const float* weights,
                    int count, float threshold)
{
    int turned[kLimbGroupSize];
    int turnedCount = 0;
    for (int k = 0; k < count; ++k)
        if (TurnToHint(skeleton, local, global, group.limb[members[k]], hints[k], weights[k], threshold))
            turned[turnedCount++] = members[k];
    RefreshLimbs(skeleton, local, global, group, turned, turnedCount);
}

void SolveLimb(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, const Limb& limb,
               float4 goal, float weight)
{
    const float4 topKept = local.m_X[limb.top].q;
    const float4 middleKept = local.m_X[limb.middle].q;
    StraightenMiddle(skeleton, local, limb);
    RefreshLimbBelowTop(skeleton, local, global, limb);
    // The top as the bend sees it: the recomposition below it moves the top
    // too when the middle joint is not below it.
    const float4 top = global.m_X[limb.top].t;
    BendMiddle(skeleton, local, global, limb, goal, weight, middleKept);
    RefreshLimbBelowTop(skeleton, local, global, limb);
    SwingTop(skeleton, local, global, limb, goal, weight, top, topKept);
    ComputeGlobalChain(skeleton, local, global, limb.end, limb.top);
}

void SolveLimbHint(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, const Limb& limb,
                   float4 hint, float weight, float threshold)
{
    if (TurnToHint(skeleton, local, global, limb, hint, weight, threshold))
        ComputeGlobalChain(skeleton, local, global, limb.end, limb.top);
}
} // namespace kinetra
