#pragma once

#include "Runtime/Animation/Kinetra/Human/Human.h"
#include "Runtime/Animation/Kinetra/Math/Float4.h"
#include "Runtime/Animation/Kinetra/Skeleton/Skeleton.h"

// Muscles and rotations of the human skeleton's bones, the folding of the
// muscles of missing bones, and the body frame (centre of mass and body
// rotation) of a global pose.
namespace kinetra
{
// Per human bone the muscles of its twist (x), side (y) and front (z) axes,
// -1 where the axis has none.
extern const int32_t kBoneMuscles[kHumanBoneCount][3];

// The node's local rotation from three muscle values (x, y, z lanes).
void MusclesToRotation(const Skeleton& skeleton, SkeletonPose& pose, float4 muscles, int32_t node);
// The muscles of a rotation, the inverse of MusclesToRotation.
float4 RotationToMuscles(const Skeleton& skeleton, float4 rotation, int32_t node);
// The muscles of the bone's node as the local pose holds it (0 for a bone
// without node).
float4 RotationToMuscles(const Human& human, const SkeletonPose& local, int32_t bone);

// Moves the muscles of a missing Neck, Chest or shoulder onto the bone that
// takes its part.
void FoldMissingBoneMuscles(const Human& human, HumanPose& pose);
void FoldMissingBoneMuscles(const Human& human, float* muscles);
// Bones 1 to 23 from the body muscles; the finger bones of a hand from its
// muscles. Bones without node are skipped.
void ApplyBodyMuscles(const Human& human, const float* muscles, SkeletonPose& local);
void ApplyHandMuscles(const Hand& hand, const Skeleton& skeleton, const float* muscles, SkeletonPose& local);

// The centre of the bone's segment in the global pose.
float4 SegmentCentre(const Human& human, const SkeletonPose& global, int32_t bone);
// The mass-weighted centre of the segments of the bones present.
float4 CentreOfMass(const Human& human, const SkeletonPose& global);
// The body frame from the hips and shoulders, relative to the human's root.
float4 BodyRotation(const Human& human, const SkeletonPose& global);

// Bone and reference bone of the seven translation degrees of freedom;
// GetTDoFBone answers -1 past them.
int32_t GetTDoFBone(int32_t entry);
int32_t GetTDoFReferenceBone(int32_t entry);

// A rotation of the bone's node composed with the post-rotation of its axes
// (its muscle frame), and back.
float4 BoneAxisRotation(const Skeleton& skeleton, int32_t node, float4 rotation);
float4 AxisBoneRotation(const Skeleton& skeleton, int32_t node, float4 rotation);

// The human pose as the human skeleton's local pose: reference pose, muscles
// (from `second` when given, the body placement from `pose`), the hips in
// the body frame and the root in avatar space. `work` receives the pose in
// avatar space (its goals from `second` when given); `global` holds the
// global pose the body frame was measured on.
void HumanPoseToSkeleton(const Human& human, const HumanPose& pose, const HumanPose* second,
                         const xform& avatarX, HumanPose& work, SkeletonPose& local, SkeletonPose& global);

// The twist solver. Global rotations down a chain from `stop` to `node`
// (a node without parent copies its local rotation), and local rotations up
// from `node` to `stop`.
void ComputeGlobalRotationChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                int32_t node, int32_t stop);
void ComputeLocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                               int32_t node, int32_t stop);
// The new rotation corrected so that the node's bone axis points where it
// did under the remembered rotation: only the twist changes.
float4 ApplyAxisTwist(const Skeleton& skeleton, float4 remembered, float4 rotation, int32_t node);
// Moves `factor` of the child bone's twist onto the parent bone; the child
// keeps its orientation. `global` is scratch for the chain's rotations.
void SolveTwist(const Human& human, SkeletonPose& local, SkeletonPose& global, int32_t parentBone,
                int32_t childBone, float factor);
// The twist of the arms and legs, with the human's twist factors.
void DistributeTwist(const Human& human, SkeletonPose& local, SkeletonPose& global);

// The rotation of an orthonormal basis (x, y, z as its columns).
float4 QuaternionFromBasis(float4 x, float4 y, float4 z);
} // namespace kinetra
