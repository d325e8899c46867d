#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/Bindings/MergedClipBindings.h"
#include "Runtime/Animation/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Runtime/Animation/Kinetra/Skeleton/Skeleton.h"
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"

class GameObject;
class Transform;

// An animation set tied to one animator's hierarchy: avatar skeleton nodes
// to transforms, the set's transform, float and object-reference bindings to
// their targets, and a value record with the scene's values as defaults.
// Bound objects that are destroyed unbind themselves. Main thread only.

// A transform under the animator with its path hash and avatar node (-1 none).
struct TransformPath
{
    uint32_t m_PathHash = 0;
    Transform* m_Transform = nullptr;
    int32_t m_NodeIndex = -1;
};

// Appends the transform and, depth first in child order, its descendants.
// `running` is the path register of the transform's parent path (all ones:
// the transform is the animator's own, ID 0). The node is found by the
// skeleton's node IDs (bySkeleton) or by the avatar's name IDs.
void CollectTransformPaths(Transform& transform, uint32_t running, dynamic_array<TransformPath>& out,
                           const kinetra::AvatarConstant* avatar, bool bySkeleton);

// A child of the animator that stands for an avatar node, without a transform hierarchy.
struct ExposedTransform
{
    Transform* m_Transform = nullptr;
    // The avatar node whose name ID is the transform's path hash (-1 none).
    int32_t m_NameNode = -1;
    // The avatar node the transform stands for.
    int32_t m_SkeletonNode = -1;
};

struct AvatarTransformBindings
{
    int32_t m_NodeCount = 0;
    Transform** m_NodeTransforms = nullptr;
    // 3 once any node has a transform.
    uint32_t m_BindingFlags = 0;
    int32_t m_GameObjectInstanceID = 0;
    size_t m_ExposedCount = 0;
    ExposedTransform* m_Exposed = nullptr;
    kinetra::SkeletonPose* m_DefaultPose = nullptr;
    kinetra::memory::Allocator* m_Allocator = nullptr;
};

// The human bones of the avatar (and the ancestors of its first) bound to
// the first transform of their path; the default pose from their local
// transforms. Null when the allocator refuses.
AvatarTransformBindings* BindAvatarTransforms(Transform& animatorTransform,
                                              const kinetra::AvatarConstant* avatar,
                                              kinetra::memory::Allocator& allocator);
// Without a transform hierarchy: the animator's children that name an
// avatar node or whose skinned mesh's root bone names one (that node wins),
// in collection order.
AvatarTransformBindings* BindExposedTransforms(Transform& animatorTransform,
                                               const kinetra::AvatarConstant* avatar,
                                               kinetra::memory::Allocator& allocator);
void DestroyAvatarTransformBindings(AvatarTransformBindings* bindings);

// The root-bone path ID of the mesh of a game object's skinned mesh renderer,
// 0 without one. The renderer stands above this library: the animation
// module installs the lookup at start-up (null: no object has one).
typedef uint32_t (*SkinnedMeshRootBoneFunction)(GameObject& gameObject);
void SetSkinnedMeshRootBoneFunction(SkinnedMeshRootBoneFunction function);

struct AnimatorValueBindings
{
    kinetra::ValueArrayConstant* m_Constant = nullptr;
    kinetra::ValueArray* m_DefaultValues = nullptr;
    uint32_t m_SkeletonNodeCount = 0;
    kinetra::SkeletonValueMap* m_SkeletonValueMap = nullptr;
    // Per controller layer: its skeleton mask weighs the root-motion bone, or it has none.
    uint32_t m_LayerCount = 0;
    bool* m_LayerRootMotion = nullptr;
    const kinetra::AvatarConstant* m_Avatar = nullptr;
    const kinetra::ControllerConstant* m_Controller = nullptr;
    const AnimationSetBindings* m_SetBindings = nullptr;
};

struct AnimatorGenericBindings
{
    // Attribute: the channel (1 position, 2 rotation, 3 scale, 4 Euler); kind: the
    // channel while bound, 0 unbound; target: the transform.
    size_t m_TransformCurveCount = 0;
    BoundCurve* m_TransformCurves = nullptr;
    size_t m_FloatCurveCount = 0;
    BoundCurve* m_FloatCurves = nullptr;
    size_t m_PPtrCurveCount = 0;
    BoundCurve* m_PPtrCurves = nullptr;
    // Without hierarchy: per exposed transform, 1 when scale curves reach its node.
    size_t m_ScaleFlagCount = 0;
    uint8_t* m_ScaleFlags = nullptr;
    // 3 when a transform curve is bound, 11 when a bound one is a scale.
    uint32_t m_ChangeMask = 0;
    bool m_HasRectTransform = false;
    AnimatorValueBindings* m_ValueBindings = nullptr;
    // Trimming was on and no constant transform binding had to be kept.
    bool m_AllConstantsTrimmed = false;
    int32_t m_RootPositionIndex = -1;
    int32_t m_RootRotationIndex = -1;
    int32_t m_RootScaleIndex = -1;
    kinetra::memory::Allocator* m_Allocator = nullptr;
};

// Binds the set on the animator's hierarchy. With `trimConstants`, constant
// transform bindings after the last one whose value differs from the
// scene's are dropped. Null when the allocator refuses.
AnimatorGenericBindings* BindAnimatorCurves(const MergedClipBindings& merged, Transform& animatorTransform,
                                            const kinetra::AvatarConstant* avatar,
                                            const kinetra::ControllerConstant* controller, bool trimConstants,
                                            kinetra::memory::Allocator& allocator);
// Without a transform hierarchy: no transform curves; values go through the
// avatar skeleton, and floats bind on the exposed transforms.
AnimatorGenericBindings* BindAnimatorCurvesWithoutHierarchy(
    const MergedClipBindings& merged, Transform& animatorTransform, const kinetra::AvatarConstant* avatar,
    const kinetra::ControllerConstant* controller, const AvatarTransformBindings& exposed, bool trimConstants,
    kinetra::memory::Allocator& allocator);
void DestroyAnimatorGenericBindings(AnimatorGenericBindings* bindings);

// The animated count plus the constant bindings up to the last one whose
// target's current value differs from the constant by more than 0.00001.
// `targets` holds a transform (or null) per transform binding.
size_t CountTransformBindingsToKeep(const MergedClipBindings& merged, Transform* const* targets);
// The same against the avatar's skeleton pose, at the node of each binding's path.
size_t CountTransformBindingsToKeep(const MergedClipBindings& merged, const kinetra::Skeleton& skeleton,
                                    const kinetra::SkeletonPose& pose);

// Writes the values of the transform curves (all but `excluded`'s). Change
// flags are only recorded; the transforms flush them later.
void WriteTransformValues(const AnimatorGenericBindings& bindings, const kinetra::ValueArray& values,
                          const Transform* excluded);
// The animator's own transform from the root indices, then its changes flushed.
void WriteRootTransformValues(const AnimatorGenericBindings& bindings, const kinetra::ValueArray& values,
                              Transform& animatorTransform, bool skipPositionRotation);
bool HasRootTransformBinding(const AnimatorGenericBindings& bindings, bool skipPositionRotation);
// The pose's translations and rotations into the bound node transforms from `firstNode` on.
void WriteSkeletonPoseToTransforms(const AvatarTransformBindings& bindings, const kinetra::SkeletonPose& pose,
                                   int32_t firstNode);
