#pragma once

#include "Runtime/Animation/Kinetra/Human/Human.h"
#include "Runtime/Animation/Kinetra/Human/HumanLimb.h"
#include "Runtime/Animation/Kinetra/Math/Float4.h"
#include "Runtime/Animation/Kinetra/Skeleton/Skeleton.h"

// The humanoid IK pass on the human skeleton's local and global poses (in
// avatar space, as the pose conversion leaves them): look-at, then the four
// limb goals by position and hint, then by rotation.
namespace kinetra
{
// Top, middle and end node of goal 0 (left foot) to 3 (right hand).
Limb GoalLimb(const Human& human, int goal);

// The default hint of a goal: the elbow for a hand; for a foot, the knee
// moved a quarter of the human's scale back along the foot's muscle-frame z
// axis.
float4 DefaultGoalHint(const Human& human, const SkeletonPose& global, int goal);

// The shortest-arc rotation turning the aim point (the reference point moved
// by the reference rotation along the look axis, as far as the target) onto
// the target, seen from the bone, by `weight`.
float4 LookAtBone(float4 bone, float4 reference, float4 referenceRotation, float4 lookAxis, float4 target,
                  float weight);

// Gives the end bone of a limb the rotation (in its muscle frame) and moves
// its twist onto the middle bone.
void SetEndRotation(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, const Limb& limb,
                    float4 rotation);
// Moves the end bone's twist (about its bone axis) onto the middle bone,
// keeping the end's global rotation, for at most `iterations` passes and
// until the twist left is below `threshold` degrees.
void FitLimbRotation(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, const Limb& limb,
                     int iterations, float threshold);

// Look-at and limb goals of the pose; `scratch` is a pose of the same
// skeleton the pass may use. Weights of 0 leave both poses unchanged.
void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                  SkeletonPose& scratch);
} // namespace kinetra
