#pragma once

#include "Runtime/Animation/Kinetra/Math/Float4.h"
#include "Runtime/Animation/Kinetra/Skeleton/Skeleton.h"

// The limb solvers of the humanoid IK: a three-bone chain (top, middle and
// end node of a skeleton) moved on a local pose and its global pose, which
// the callers keep in step for the chain (ComputeGlobalChain) before each
// call; every solver leaves them in step again along the chain (the nodes
// below the end bone are the caller's to recompute).
namespace kinetra
{
struct Limb
{
    int32_t top;
    int32_t middle;
    int32_t end;
};

// Lengthens the middle and end bones by up to `allowance` of the limb's
// length when the target lies beyond its reach.
void StretchLimb(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, const Limb& limb,
                 float4 target, float allowance);
// Bends the middle joint so that the end can reach the goal and swings the
// top so that it points there, by `weight`.
void SolveLimb(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, const Limb& limb,
               float4 goal, float weight);
// Turns the limb about its top-to-end axis so that the middle joint points
// toward the hint, by `weight`, weaker for a nearly straight limb (below
// twice `threshold` of offset from the axis; nothing below `threshold`).
void SolveLimbHint(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, const Limb& limb,
                   float4 hint, float weight, float threshold);

// Recomposes the chain from the middle joint down after a change below the
// top, whose global transform (and that of the nodes above the middle) stays.
inline void RefreshLimbBelowTop(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                const Limb& limb)
{
    ComputeGlobalChain(skeleton, local, global, limb.end, limb.middle);
}

// The shortest-arc rotation turning direction `from` onto `to`.
float4 ShortestArc(float4 from, float4 to);
} // namespace kinetra
