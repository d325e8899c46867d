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

// Up to kLimbGroupSize limbs that go through the solvers below together,
// with each limb's chain (from its end up to its top, at most
// kLongestLimbChain nodes) gathered once.
constexpr int kLimbGroupSize = 4;
constexpr int kLongestLimbChain = 32;
struct LimbGroup
{
    Limb limb[kLimbGroupSize];
    int32_t chain[kLimbGroupSize][kLongestLimbChain];
    int length[kLimbGroupSize];         // the nodes from the end up to the top
    int belowTopLength[kLimbGroupSize]; // from the end up to the middle joint
    int count = 0;
};
// Gathers the limbs into the group when they are independent: each limb's
// end reaches its middle joint and then its top going up, short of the root,
// and no limb's chain holds another's top or the node above that top (the one
// node outside its chain a solver reads). A humanoid's four limbs are; a
// skeleton mapped onto the human bones in another order may not be, and then
// the group is left empty.
bool GatherIndependentLimbs(const Skeleton& skeleton, const Limb* limbs, int count, LimbGroup& group);
// The chains of the group's limbs `members[0]` to `members[count - 1]`
// recomposed side by side: from the top down, or from the middle joint down
// (RefreshLimbBelowTop).
void RefreshLimbs(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                  const LimbGroup& group, const int* members, int count, bool belowTop = false);
inline void RefreshLimbsBelowTop(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                 const LimbGroup& group, const int* members, int count)
{
    RefreshLimbs(skeleton, local, global, group, members, count, true);
}
// SolveLimb and SolveLimbHint of the group's limbs `members[k]`, with goal or
// hint and weight k, which give each limb the bits its own call gives; the
// limbs take each step together, so that the waits of one limb's chain
// overlap with the others' work.
void SolveLimbs(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, const LimbGroup& group,
                const int* members, const float4* goals, const float* weights, int count);
void SolveLimbHints(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global,
                    const LimbGroup& group, const int* members, const float4* hints, const float* weights,
                    int count, float threshold);

// The shortest-arc rotation turning direction `from` onto `to`.
float4 ShortestArc(float4 from, float4 to);
} // namespace kinetra
