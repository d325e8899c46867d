/*
 * Binds merged animation clips to the transforms, float fields and object references of an
 * animator's hierarchy, then writes evaluated values back through those bindings. Binding lists
 * the hierarchy's path hashes, looks up a target for each clip binding, can drop trailing constant
 * curves that the scene already matches, and builds a value record with defaults. Curves and
 * values are matched by position: the nth curve of a channel takes the nth element of that
 * channel's array, so curves without a target are counted too. The records hold raw object
 * pointers and subscribe to their targets' destruction, so they must be released through their
 * destroy functions.
 */
#include "Runtime/Animation/Bindings/AnimatorBindings.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "Runtime/Animation/Bindings/AnimationBinding.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

using namespace kinetra;

namespace
{
constexpr int kRectTransformClassID = 224;
// An absolute difference per component, in the channel's own unit: against a constant of 1.0 a
// current value of 1.000005 counts as equal, 1.0001 does not.
constexpr float kTrimTolerance = 0.00001f;
// Set through SetSkinnedMeshRootBoneFunction and read by BindExposedTransforms. While it is null,
// exposed transforms keep the node found from their own path.
SkinnedMeshRootBoneFunction s_SkinnedMeshRootBone = nullptr;

// Gives a value-initialised record, or null when the allocation fails. The destroy functions
// return records with Deallocate and run no destructor, so T must not have members that need one.
template <class T> T* NewRecord(memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(T), alignof(T));
    return storage != nullptr ? new (storage) T() : nullptr;
}

// A null result has two meanings: a count of 0 leaves `failed` as it was, a refused allocation
// sets it. The flag is not cleared here, so a caller can make several arrays in a row and test it
// once afterwards.
template <class T> T* NewArray(memory::Allocator& allocator, size_t count, bool& failed)
{
    if (count == 0)
        return nullptr;
    T* array = memory::AllocateArray<T>(allocator, count);
    if (array == nullptr)
    {
        failed = true;
        return nullptr;
    }
    // Value construction makes plain pointers null, numbers zero and bools false, so entries that
    // binding later leaves alone still have a defined state.
    std::uninitialized_value_construct_n(array, count);
    return array;
}

// The number of floats one constant binding takes in the packed constant values: four for a
// quaternion, three for a position, a scale or Euler angles. CountKept advances by it, so a wrong
// size would shift the constants of the bindings that follow.
uint32_t ValuesPerKind(int32_t kind)
{
    return kind == kBindTransformRotation ? 4 : 3;
}

float4 ToFloat4(const Vector3f& v, float w)
{
    return float4{v.x, v.y, v.z, w};
}

// Objects are told once each, whatever the number of curves they hold.
template <class Function> void ForEachTargetOnce(const AnimatorGenericBindings& b, Function function)
{
    // The pointers are gathered before the function is called on any of them, so the calls do not
    // depend on the curve arrays staying unchanged.
    std::vector<Object*> seen;
    auto visit = [&](const BoundCurve* curves, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            if (curves[i].targetObject != nullptr)
                seen.push_back(curves[i].targetObject);
    };
    visit(b.m_TransformCurves, b.m_TransformCurveCount);
    visit(b.m_FloatCurves, b.m_FloatCurveCount);
    visit(b.m_PPtrCurves, b.m_PPtrCurveCount);
    // Sorting puts equal pointers side by side, which std::unique needs. Targets A, B, A become A,
    // B, so A is subscribed once when binding and unsubscribed once when the record is destroyed.
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    for (Object* object : seen)
        function(*object);
}

// Object event callback; userData is the record that subscribed. Clearing the pointers here keeps
// later writes and DestroyAnimatorGenericBindings from reaching an object that is gone.
void UnbindDestroyedTarget(void* userData, Object* sender, int eventKind)
{
    if (eventKind != kObjectEventWillDestroy)
        return;
    AnimatorGenericBindings& b = *static_cast<AnimatorGenericBindings*>(userData);
    auto clear = [sender](BoundCurve* curves, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            if (curves[i].targetObject == sender)
            {
                // A transform curve keeps its channel in the attribute, so the indices stay.
                const uint32_t channel = curves[i].attribute;
                // The curve is reset in place and not removed from its array: removal would move
                // the following curves onto other curves' values.
                curves[i] = BoundCurve();
                curves[i].attribute = channel;
            }
    };
    clear(b.m_TransformCurves, b.m_TransformCurveCount);
    clear(b.m_FloatCurves, b.m_FloatCurveCount);
    clear(b.m_PPtrCurves, b.m_PPtrCurveCount);
}

// The counterpart of UnbindDestroyedTarget for node and exposed records. Entries become null and
// are not removed, because positions in m_NodeTransforms are skeleton node indices. HeldTransforms
// skips null entries, so destroying the record afterwards leaves the dead transform alone.
void ForgetDestroyedNode(void* userData, Object* sender, int eventKind)
{
    if (eventKind != kObjectEventWillDestroy)
        return;
    AvatarTransformBindings& b = *static_cast<AvatarTransformBindings*>(userData);
    for (int32_t i = 0; i < b.m_NodeCount; ++i)
        if (b.m_NodeTransforms[i] == sender)
            b.m_NodeTransforms[i] = nullptr;
    for (size_t i = 0; i < b.m_ExposedCount; ++i)
        if (b.m_Exposed[i].m_Transform == sender)
            b.m_Exposed[i].m_Transform = nullptr;
}

// Every transform the record holds, once each.
std::vector<Transform*> HeldTransforms(const AvatarTransformBindings& b)
{
    std::vector<Transform*> held;
    for (int32_t i = 0; i < b.m_NodeCount; ++i)
        if (b.m_NodeTransforms[i] != nullptr)
            held.push_back(b.m_NodeTransforms[i]);
    for (size_t i = 0; i < b.m_ExposedCount; ++i)
        if (b.m_Exposed[i].m_Transform != nullptr)
            held.push_back(b.m_Exposed[i].m_Transform);
    // Subscribing and unsubscribing both go through this list, so a transform with several entries
    // must appear once for the two to balance.
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    return held;
}

// Linear search in which the first match wins. CollectTransformPaths lists parents before children
// and siblings in order, so of two siblings with the same name the earlier one is found. When
// nothing matches, *node is left untouched, so callers set it to -1 beforehand.
Transform* FindPath(const dynamic_array<TransformPath>& paths, uint32_t hash, int32_t* node = nullptr)
{
    for (const TransformPath& path : paths)
        if (path.m_PathHash == hash)
        {
            if (node != nullptr)
                *node = path.m_NodeIndex;
            return path.m_Transform;
        }
    return nullptr;
}

// Rotations and scales write w 1, positions 0; the change is flagged every
// time, or (RectTransforms) only when it exceeds the setters' tolerance.
void WriteChannel(Transform& transform, int32_t kind, const float4& v, bool checked)
{
    switch (kind)
    {
    case kBindTransformPosition:
        transform.SetLocalPositionDeferred(Vector3f(v.x, v.y, v.z));
        if (!checked)
            transform.AddPendingChangeFlags(kPositionChanged);
        break;
    case kBindTransformRotation:
    case kBindTransformEuler:
    {
        // Euler curves arrive as quaternions too, because ChannelValues serves both kinds from the
        // quaternion array. Normalising keeps a value that is not of unit length from being set as
        // a rotation.
        const float4 q = NormalizeQuat(v);
        transform.SetLocalRotationDeferred(Quaternionf(q.x, q.y, q.z, q.w));
        if (!checked)
            transform.AddPendingChangeFlags(kRotationChanged);
        break;
    }
    case kBindTransformScale:
        transform.SetLocalScaleDeferred(Vector3f(v.x, v.y, v.z));
        if (!checked)
            transform.AddPendingChangeFlags(kScaleChanged);
        break;
    default:
        break;
    }
}

// Returns the array that holds the kind's values and sets count to its length. Callers must check
// their index against count before reading.
const float4* ChannelValues(const ValueArray& values, int32_t kind, uint32_t& count)
{
    switch (kind)
    {
    case kBindTransformPosition:
        count = values.m_PositionCount;
        return values.m_PositionValues.Get();
    case kBindTransformScale:
        count = values.m_ScaleCount;
        return values.m_ScaleValues.Get();
    default:
        // Rotation and Euler curves both land here; Slot has to group the kinds in the same way or
        // indices and arrays would no longer agree.
        count = values.m_QuaternionCount;
        return values.m_QuaternionValues.Get();
    }
}

// Per kind, the running index of the next value: 0 positions, 1 rotations, 2 scales.
int Slot(int32_t kind)
{
    // Euler curves are counted together with rotations. A rotation, an Euler and a position curve
    // in that order get the indices 0, 1 and 0.
    return kind == kBindTransformPosition ? 0 : kind == kBindTransformScale ? 2 : 1;
}

// Accepts null, which is what a generic record has when binding failed before its value record was
// made. The avatar, controller and set pointers are borrowed, so they are not released here.
void DestroyValueBindings(AnimatorValueBindings* values, memory::Allocator& allocator)
{
    if (values == nullptr)
        return;
    DestroyValueArray(values->m_DefaultValues, allocator);
    DestroyValueArrayConstant(values->m_Constant, allocator);
    allocator.Deallocate(values->m_SkeletonValueMap);
    allocator.Deallocate(values->m_LayerRootMotion);
    allocator.Deallocate(values);
}
} // namespace

// Appends the transform and then its descendants, depth first, with one path hash each. The start
// register is all ones, so the first transform gets the hash of the empty path, ~0xFFFFFFFF = 0.
// The avatar may be null; the node index is then -1 throughout.
void CollectTransformPaths(Transform& transform, uint32_t running, dynamic_array<TransformPath>& out,
                           const AvatarConstant* avatar, bool bySkeleton)
{
    const uint32_t hash = ~running;
    int32_t node = -1;
    if (avatar != nullptr)
    {
        const Skeleton* skeleton = avatar->m_AvatarSkeleton.Get();
        // The two searches give indices into different arrays: the avatar skeleton's nodes, or the
        // avatar's list of name IDs. The caller chooses the one that its later lookups expect.
        if (bySkeleton)
            node = skeleton != nullptr ? FindSkeletonNodeIndex(*skeleton, hash) : -1;
        else
            for (uint32_t i = 0; i < avatar->m_SkeletonNameIDCount && node == -1; ++i)
                if (avatar->m_SkeletonNameIDArray[i] == hash)
                    node = static_cast<int32_t>(i);
    }
    out.push_back(TransformPath{hash, &transform, node});
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        // The recursion continues from the running register and not from the inverted hash, since
        // AppendPathHash extends the uninverted form.
        CollectTransformPaths(child, AppendPathHash(running, child.GetGameObject().GetName()), out, avatar,
                              bySkeleton);
    }
}

// Ties the avatar skeleton's human bones, and the ancestors of the first one, to transforms of the
// hierarchy and takes their current position and rotation into a default pose. Without a skeleton
// the result is a record with no nodes, not null; null means that an allocation failed.
AvatarTransformBindings* BindAvatarTransforms(Transform& animatorTransform, const AvatarConstant* avatar,
                                              memory::Allocator& allocator)
{
    dynamic_array<TransformPath> paths(kMemTempAlloc);
    CollectTransformPaths(animatorTransform, 0xFFFFFFFFu, paths, avatar, true);
    AvatarTransformBindings* b = NewRecord<AvatarTransformBindings>(allocator);
    if (b == nullptr)
        return nullptr;
    b->m_Allocator = &allocator;
    b->m_GameObjectInstanceID = animatorTransform.GetGameObject().GetInstanceID();
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr || skeleton->m_Count == 0)
        return b;
    // The node count is set only after both allocations have succeeded, so the cleanup below does
    // not treat a missing node array as one with m_Count entries.
    bool failed = false;
    b->m_NodeTransforms = NewArray<Transform*>(allocator, skeleton->m_Count, failed);
    b->m_DefaultPose = CreateSkeletonPose(*skeleton, allocator);
    if (failed || b->m_DefaultPose == nullptr)
    {
        DestroyAvatarTransformBindings(b);
        return nullptr;
    }
    b->m_NodeCount = static_cast<int32_t>(skeleton->m_Count);

    // The human bones and the ancestors of the first of them.
    std::vector<bool> wanted(skeleton->m_Count, false);
    // Indices outside the skeleton are skipped: a human bone without a matching skeleton node is
    // simply not wanted.
    const int32_t* human = avatar->m_HumanSkeletonIndexArray.Get();
    for (uint32_t i = 0; i < avatar->m_HumanSkeletonIndexCount; ++i)
        if (human[i] >= 0 && static_cast<uint32_t>(human[i]) < skeleton->m_Count)
            wanted[human[i]] = true;
    // Walks up the parents until an index falls outside the skeleton. If the first human bone is
    // node 3 and the parents run 3, 1, 0, -1, nodes 1 and 0 are added. Ancestors of the other
    // human bones are not added on their own account.
    if (avatar->m_HumanSkeletonIndexCount != 0 && human[0] >= 0 &&
        static_cast<uint32_t>(human[0]) < skeleton->m_Count)
        for (int32_t n = skeleton->m_Node[human[0]].m_ParentId;
             n >= 0 && static_cast<uint32_t>(n) < skeleton->m_Count; n = skeleton->m_Node[n].m_ParentId)
            wanted[n] = true;

    for (const TransformPath& path : paths)
    {
        const int32_t node = path.m_NodeIndex;
        // Keeps the first transform found for a node when several paths give the same one. The
        // test for a negative node must come first, as it guards the two array reads after it.
        if (node < 0 || !wanted[node] || b->m_NodeTransforms[node] != nullptr)
            continue;
        b->m_NodeTransforms[node] = path.m_Transform;
        b->m_BindingFlags = 3;
        const Vector3f& p = path.m_Transform->GetLocalPosition();
        const Quaternionf& q = path.m_Transform->GetLocalRotation();
        // Only translation and rotation are taken from the scene; the scale stays as
        // CreateSkeletonPose made it. Nodes without a transform keep that pose entirely.
        b->m_DefaultPose->m_X[node].t = float4{p.x, p.y, p.z, 0};
        b->m_DefaultPose->m_X[node].q = float4{q.x, q.y, q.z, q.w};
    }
    // Subscribing comes last, after the failure returns, so no callback is left pointing at a
    // record that was given up.
    for (Transform* transform : HeldTransforms(*b))
        transform->AddEventCallback(&ForgetDestroyedNode, b);
    return b;
}

void SetSkinnedMeshRootBoneFunction(SkinnedMeshRootBoneFunction function)
{
    s_SkinnedMeshRootBone = function;
}

// Lists the animator's direct children that correspond to an avatar node, for use when the rest of
// the hierarchy is not bound. Both record kinds share one type, one destruction callback and one
// destroy function; this one leaves the node transforms and the default pose unset.
AvatarTransformBindings* BindExposedTransforms(Transform& animatorTransform, const AvatarConstant* avatar,
                                               memory::Allocator& allocator)
{
    dynamic_array<TransformPath> paths(kMemTempAlloc);
    CollectTransformPaths(animatorTransform, 0xFFFFFFFFu, paths, avatar, false);
    AvatarTransformBindings* b = NewRecord<AvatarTransformBindings>(allocator);
    if (b == nullptr)
        return nullptr;
    b->m_Allocator = &allocator;
    b->m_GameObjectInstanceID = animatorTransform.GetGameObject().GetInstanceID();
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    std::vector<ExposedTransform> exposed;
    for (const TransformPath& path : paths)
    {
        // The whole hierarchy was collected, but only direct children qualify. The animator's own
        // transform and deeper descendants drop out here.
        if (path.m_Transform->GetParent() != &animatorTransform)
            continue;
        int32_t node = path.m_NodeIndex;
        const uint32_t rootBone =
            s_SkinnedMeshRootBone != nullptr ? s_SkinnedMeshRootBone(path.m_Transform->GetGameObject()) : 0;
        // A root bone that the skeleton knows takes precedence over the node of the transform's
        // own path; a hash of 0 means there is none. A child with path node -1 and a root bone at
        // node 7 is therefore kept, with -1 and 7 stored side by side.
        if (rootBone != 0 && skeleton != nullptr)
        {
            const int32_t rootNode = FindSkeletonNodeIndex(*skeleton, rootBone);
            if (rootNode != -1)
                node = rootNode;
        }
        if (node != -1)
            exposed.push_back(ExposedTransform{path.m_Transform, path.m_NodeIndex, node});
    }
    bool failed = false;
    // With nothing exposed the array is null without counting as a failure, and the copy below
    // then copies nothing.
    b->m_Exposed = NewArray<ExposedTransform>(allocator, exposed.size(), failed);
    if (failed)
    {
        DestroyAvatarTransformBindings(b);
        return nullptr;
    }
    std::copy(exposed.begin(), exposed.end(), b->m_Exposed);
    b->m_ExposedCount = exposed.size();
    for (Transform* transform : HeldTransforms(*b))
        transform->AddEventCallback(&ForgetDestroyedNode, b);
    return b;
}

// Unsubscribing has to come before the arrays are freed, because HeldTransforms reads them. The
// allocator is taken out of the record first, since it is still needed to free the record itself.
void DestroyAvatarTransformBindings(AvatarTransformBindings* b)
{
    if (b == nullptr)
        return;
    memory::Allocator& allocator = *b->m_Allocator;
    for (Transform* transform : HeldTransforms(*b))
        transform->RemoveEventCallback(&ForgetDestroyedNode, b);
    allocator.Deallocate(b->m_Exposed);
    allocator.Deallocate(b->m_NodeTransforms);
    DestroySkeletonPose(b->m_DefaultPose, allocator);
    allocator.Deallocate(b);
}

namespace
{
// `current(i, values)` reads binding i's current channel values, false without a target.
template <class Current> size_t CountKept(const MergedClipBindings& merged, Current current)
{
    // The result is the length of a prefix: the animated bindings come first and are kept
    // unconditionally, the constant ones follow. With 5 animated of 9 bindings, no difference
    // gives 5. If only binding 7 differs the result is 8, which also keeps the matching bindings 5
    // and 6.
    size_t kept = merged.m_AnimatedTransformCount;
    size_t offset = 0;
    for (size_t i = merged.m_AnimatedTransformCount; i < merged.m_TransformBindingCount; ++i)
    {
        const uint32_t count = ValuesPerKind(merged.m_TransformBindings[i].m_Kind);
        const float* constant = merged.m_ConstantValues + offset;
        // The offset moves on before any skip, so a binding without a target still uses up its
        // constants and the next one reads its own. A rotation followed by a position starts at 0
        // and 4.
        offset += count;
        float values[4] = {0, 0, 0, 0};
        // The offset already points past this binding's values, so this also rejects a binding cut
        // short by the end of the array: with 6 constants, a position starting at 4 ends at 7 and
        // is skipped. A skipped binding does not extend the kept range.
        if (offset > merged.m_ConstantValueCount || !current(i, values))
            continue;
        for (uint32_t c = 0; c < count; ++c)
            if (std::fabs(values[c] - constant[c]) > kTrimTolerance)
                kept = i + 1;
    }
    return kept;
}

// Writes the one channel the kind names, in the component order of the packed constants, so
// CountKept can compare element by element. A rotation fills four floats, the others three.
void StoreChannel(int32_t kind, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale,
                  const Vector3f& euler, float* out)
{
    const Vector3f& v = kind == kBindTransformPosition ? position
                        : kind == kBindTransformScale  ? scale
                                                       : euler;
    if (kind == kBindTransformRotation)
    {
        out[0] = rotation.x, out[1] = rotation.y, out[2] = rotation.z, out[3] = rotation.w;
        return;
    }
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}
} // namespace

// Compares the constants with the scene's current transforms. `targets` is indexed by binding and
// must cover all of merged's transform bindings, not just the animated ones. A binding with a null
// target has nothing to be compared with and can be dropped.
size_t CountTransformBindingsToKeep(const MergedClipBindings& merged, Transform* const* targets)
{
    return CountKept(
        merged,
        [&](size_t i, float* out)
        {
            const Transform* t = targets[i];
            if (t == nullptr)
                return false;
            const int32_t kind = merged.m_TransformBindings[i].m_Kind;
            // The Euler angles are computed only for Euler bindings; for the other kinds
            // StoreChannel ignores that argument.
            StoreChannel(kind, t->GetLocalPosition(), t->GetLocalRotation(), t->GetLocalScale(),
                         kind == kBindTransformEuler ? t->GetLocalEulerAngles(kOrderZXY) : Vector3f(), out);
            return true;
        });
}

// The same comparison against a skeleton pose, used when there are no transforms to read. Paths
// the skeleton does not have, and nodes beyond the end of the pose, count as bindings without a
// target.
size_t CountTransformBindingsToKeep(const MergedClipBindings& merged, const Skeleton& skeleton,
                                    const SkeletonPose& pose)
{
    return CountKept(
        merged,
        [&](size_t i, float* out)
        {
            const int32_t node = FindSkeletonNodeIndex(skeleton, merged.m_TransformBindings[i].m_Path);
            if (node < 0 || static_cast<uint32_t>(node) >= pose.m_Count)
                return false;
            const xform& x = pose.m_X[node];
            const Quaternionf q(x.q.x, x.q.y, x.q.z, x.q.w);
            const int32_t kind = merged.m_TransformBindings[i].m_Kind;
            // The clip's Euler values are degrees.
            const float4 unit = NormalizeQuat(x.q);
            // The factor is 180 / pi, turning radians into degrees: 1.5708 becomes about 90. The
            // rotation order matches the one used for scene transforms in the other overload.
            const Vector3f euler =
                kind == kBindTransformEuler
                    ? QuaternionToEuler(Quaternionf(unit.x, unit.y, unit.z, unit.w), kOrderZXY) * 57.295776f
                    : Vector3f();
            StoreChannel(kind, Vector3f(x.t.x, x.t.y, x.t.z), q, Vector3f(x.s.x, x.s.y, x.s.z), euler, out);
            return true;
        });
}

namespace
{
// The transform curves on their targets; a curve on the animator's own
// transform is the root curve of its kind.
void BindTransformCurves(AnimatorGenericBindings* b, const MergedClipBindings& merged,
                         const std::vector<Transform*>& targets, Transform& animatorTransform)
{
    // Next value index for positions, rotations and scales. The index is taken before the test for
    // a target, so with two position curves of which the first has no transform, the second still
    // gets index 1.
    int32_t typed[3] = {0, 0, 0};
    for (size_t i = 0; i < b->m_TransformCurveCount; ++i)
    {
        const int32_t kind = merged.m_TransformBindings[i].m_Kind;
        BoundCurve& curve = b->m_TransformCurves[i];
        // The channel is stored even for a curve that stays unbound, because WriteTransformValues
        // needs it to count that curve in the right array.
        curve.attribute = static_cast<uint32_t>(kind);
        const int32_t index = typed[Slot(kind)]++;
        if (targets[i] == nullptr)
            continue;
        curve.kind = kind;
        curve.targetObject = targets[i];
        b->m_ChangeMask |= kind == kBindTransformScale ? 11u : 3u;
        // One RectTransform among the targets is enough to switch every write through this record
        // to the checked form of WriteChannel.
        b->m_HasRectTransform |= targets[i]->GetClassID() == kRectTransformClassID;
        if (targets[i] == &animatorTransform)
        {
            // Rotation and Euler curves share the root rotation index. If several curves of a
            // channel target the animator's transform, the last one is remembered.
            int32_t& root = kind == kBindTransformPosition ? b->m_RootPositionIndex
                            : kind == kBindTransformScale  ? b->m_RootScaleIndex
                                                           : b->m_RootRotationIndex;
            root = index;
        }
    }
}

// The value record: the set's values less the dropped constants, the
// skeleton's value map and the layers that take root motion.
AnimatorValueBindings* NewValueBindings(AnimatorGenericBindings* b, const AnimationSetBindings& set,
                                        uint32_t valueCount, const AvatarConstant* avatar,
                                        const ControllerConstant* controller, memory::Allocator& allocator,
                                        bool& failed)
{
    // After an earlier failure nothing more is allocated and null is returned; `failed` is then
    // already set, and the caller must test it before using the result.
    AnimatorValueBindings* values = failed ? nullptr : NewRecord<AnimatorValueBindings>(allocator);
    failed |= values == nullptr;
    if (values != nullptr)
    {
        // The record is attached to its owner before it is filled, so a failure further down is
        // cleaned up by DestroyAnimatorGenericBindings.
        b->m_ValueBindings = values;
        values->m_Avatar = avatar;
        values->m_Controller = controller;
        values->m_SetBindings = &set;
        ValueArrayConstant empty;
        values->m_Constant = CopyValueArrayConstant(set.m_Constant != nullptr ? *set.m_Constant : empty,
                                                    valueCount, allocator);
        values->m_DefaultValues =
            values->m_Constant != nullptr ? CreateValueArray(*values->m_Constant, allocator) : nullptr;
        failed |= values->m_Constant == nullptr || values->m_DefaultValues == nullptr;
        const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
        if (skeleton != nullptr && skeleton->m_Count != 0)
        {
            values->m_SkeletonValueMap = NewArray<SkeletonValueMap>(allocator, skeleton->m_Count, failed);
            values->m_SkeletonNodeCount = values->m_SkeletonValueMap != nullptr ? skeleton->m_Count : 0;
        }
        if (controller != nullptr && controller->m_LayerCount != 0)
        {
            values->m_LayerRootMotion = NewArray<bool>(allocator, controller->m_LayerCount, failed);
            values->m_LayerCount = values->m_LayerRootMotion != nullptr ? controller->m_LayerCount : 0;
            const int32_t bone = avatar != nullptr ? avatar->m_RootMotionBoneIndex : -1;
            const bool boneKnown =
                bone >= 0 && skeleton != nullptr && static_cast<uint32_t>(bone) < skeleton->m_Count;
            for (uint32_t l = 0; l < values->m_LayerCount; ++l)
            {
                const LayerConstant* layer = controller->m_LayerArray[l].Get();
                const SkeletonMask* mask = layer != nullptr ? layer->m_SkeletonMask.Get() : nullptr;
                // A layer without a mask, or with an empty one, takes root motion. Otherwise the
                // mask needs an entry for the root motion bone with a weight above 0; if that bone
                // is unknown, a layer with a non-empty mask does not take it.
                bool root = mask == nullptr || mask->m_Count == 0;
                for (uint32_t e = 0; !root && boneKnown && e < mask->m_Count; ++e)
                    root = mask->m_Data[e].m_PathHash == skeleton->m_ID[bone] && mask->m_Data[e].m_Weight > 0;
                values->m_LayerRootMotion[l] = root;
            }
        }
    }
    return values;
}

// Notes for each skeleton node which element of each channel array drives it. If two kept bindings
// reach the same node and channel, the later one wins.
void MapSkeletonValues(AnimatorValueBindings* values, const MergedClipBindings& merged, size_t kept,
                       const std::vector<int32_t>& nodes, const std::vector<Transform*>& targets,
                       bool hierarchy)
{
    int32_t running[3] = {0, 0, 0};
    for (size_t i = 0; i < kept; ++i)
    {
        const int32_t kind = merged.m_TransformBindings[i].m_Kind;
        // Counted before the skip below, in the same way as in BindTransformCurves, so both assign
        // the same index to a binding.
        const int32_t index = running[Slot(kind)]++;
        const int32_t node = nodes[i];
        // The target test applies only with a hierarchy, where a null target marks a path not
        // found or a human bone that was held back. Without a hierarchy all targets are null, so
        // the node alone decides.
        if (node < 0 || static_cast<uint32_t>(node) >= values->m_SkeletonNodeCount ||
            (hierarchy && targets[i] == nullptr))
            continue;
        SkeletonValueMap& map = values->m_SkeletonValueMap[node];
        (kind == kBindTransformPosition ? map.m_PositionIndex
         : kind == kBindTransformScale  ? map.m_ScaleIndex
                                        : map.m_RotationIndex) = index;
    }
}

// Without hierarchy: the exposed transforms under a node reached by scale curves.
void MarkScaledExposedTransforms(AnimatorGenericBindings* b, const AnimatorValueBindings* values,
                                 const MergedClipBindings& merged, size_t kept,
                                 const std::vector<int32_t>& nodes, const AvatarConstant* avatar,
                                 const Skeleton* avatarSkeleton, const AvatarTransformBindings* exposed,
                                 memory::Allocator& allocator, bool& failed)
{
    std::vector<uint8_t> marked(values->m_SkeletonNodeCount, 0);
    // First the nodes that have a scale curve of their own; the next loop passes the mark on to
    // their descendants.
    for (size_t i = 0; i < kept; ++i)
        if (merged.m_TransformBindings[i].m_Kind == kBindTransformScale && nodes[i] >= 0 &&
            static_cast<uint32_t>(nodes[i]) < marked.size())
            marked[nodes[i]] = 1;
    const int32_t* reverse = avatar != nullptr ? avatar->m_HumanSkeletonReverseIndexArray.Get() : nullptr;
    const bool human = avatar != nullptr && avatar->m_Human.Get() != nullptr && reverse != nullptr;
    // The value record maps a node per avatar skeleton node, none without a skeleton.
    for (size_t n = 1; avatarSkeleton != nullptr && n < marked.size(); ++n)
    {
        // A human node loses its mark and so does not pass one on. If node 2 is scaled and 3, 4
        // and 5 each hang below the one before, with 4 human, then 2 and 3 stay marked while 4 and
        // 5 do not.
        if (human && n < avatar->m_HumanSkeletonReverseIndexCount && reverse[n] != -1)
            marked[n] = 0;
        else
        {
            // A single pass is enough only if parents have lower indices than their children,
            // since the parent's mark must be final by now.
            const int32_t parent = avatarSkeleton->m_Node[n].m_ParentId;
            if (parent >= 0 && marked[parent])
                marked[n] = 1;
        }
    }
    b->m_ScaleFlags = NewArray<uint8_t>(allocator, exposed->m_ExposedCount, failed);
    if (b->m_ScaleFlags != nullptr)
    {
        b->m_ScaleFlagCount = exposed->m_ExposedCount;
        for (size_t e = 0; e < exposed->m_ExposedCount; ++e)
        {
            const int32_t node = exposed->m_Exposed[e].m_SkeletonNode;
            // The flags run parallel to the exposed array, entry e belonging to exposed transform
            // e. A node outside the marked range gives 0.
            b->m_ScaleFlags[e] = node >= 0 && static_cast<size_t>(node) < marked.size() ? marked[node] : 0;
        }
    }
}

// Defaults: the scene's current values, then the controller's parameters.
void WriteDefaultValues(AnimatorGenericBindings* b, AnimatorValueBindings* values,
                        const MergedClipBindings& merged, const std::vector<Transform*>& targets,
                        bool hierarchy, const Skeleton* avatarSkeleton, const SkeletonPose* avatarPose,
                        const ControllerConstant* controller, const AnimationSetBindings& set)
{
    ValueArray& defaults = *values->m_DefaultValues;
    // The avatar's pose supplies the transform defaults when no transforms are bound; in that mode
    // the record has no transform curves and the loop below does nothing.
    if (!hierarchy && avatarSkeleton != nullptr && avatarPose != nullptr &&
        values->m_SkeletonValueMap != nullptr)
        SkeletonPoseToValues(*avatarSkeleton, *avatarPose, values->m_SkeletonValueMap, defaults);
    int32_t next[3] = {0, 0, 0};
    for (size_t i = 0; i < b->m_TransformCurveCount; ++i)
    {
        const int32_t kind = merged.m_TransformBindings[i].m_Kind;
        const uint32_t index = static_cast<uint32_t>(next[Slot(kind)]++);
        const Transform* target = targets[i];
        if (target == nullptr)
            continue;
        uint32_t count = 0;
        // ChannelValues hands out const pointers, but `defaults` is a mutable array that belongs
        // to this record, so writing through the pointer is allowed.
        float4* slots = const_cast<float4*>(ChannelValues(defaults, kind, count));
        if (index >= count)
            continue;
        if (kind == kBindTransformPosition)
            slots[index] = ToFloat4(target->GetLocalPosition(), 0);
        else if (kind == kBindTransformScale)
            slots[index] = ToFloat4(target->GetLocalScale(), 1);
        else
        {
            // Euler curves get the quaternion as well, matching what WriteChannel later expects
            // from this array.
            const Quaternionf& q = target->GetLocalRotation();
            slots[index] = float4{q.x, q.y, q.z, q.w};
        }
    }
    // Float curve i owns float value i, and object reference i integer value i. Unbound curves
    // keep the value CreateValueArray gave them.
    for (size_t i = 0; i < b->m_FloatCurveCount && i < defaults.m_FloatCount; ++i)
        if (b->m_FloatCurves[i].kind != kUnbound)
            defaults.m_FloatValues[i] = GetBoundFloatValue(b->m_FloatCurves[i]);
    for (size_t i = 0; i < b->m_PPtrCurveCount && i < defaults.m_IntCount; ++i)
        if (b->m_PPtrCurves[i].kind != kUnbound)
            defaults.m_IntValues[i] = GetBoundPPtrValue(b->m_PPtrCurves[i]);
    // Comes last so that parameter defaults replace scene values where both fill the same element.
    // The map needs one entry per controller value; if the counts differ, the parameters are
    // skipped altogether.
    if (controller != nullptr && controller->m_Values.Get() != nullptr &&
        controller->m_DefaultValues.Get() != nullptr && set.m_ParameterMap != nullptr &&
        set.m_ParameterCount == controller->m_Values->m_Count)
        CopyValuesBySourceMap(*controller->m_Values, *controller->m_DefaultValues, *values->m_Constant,
                              defaults, set.m_ParameterMap);
}

// With a hierarchy (exposed null) transform curves bind on the transforms;
// without one the values go through the avatar skeleton and floats bind on
// the exposed transforms.
AnimatorGenericBindings* BindCurves(const MergedClipBindings& merged, Transform& animatorTransform,
                                    const AvatarConstant* avatar, const ControllerConstant* controller,
                                    const AvatarTransformBindings* exposed, bool trimConstants,
                                    memory::Allocator& allocator)
{
    const bool hierarchy = exposed == nullptr;
    const Skeleton* avatarSkeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    const SkeletonPose* avatarPose = avatar != nullptr ? avatar->m_AvatarSkeletonPose.Get() : nullptr;
    auto nodeOfPath = [&](uint32_t path)
    { return avatarSkeleton != nullptr ? FindSkeletonNodeIndex(*avatarSkeleton, path) : -1; };

    // 1. The hierarchy's paths.
    dynamic_array<TransformPath> paths(kMemTempAlloc);
    if (hierarchy)
        CollectTransformPaths(animatorTransform, 0xFFFFFFFFu, paths, avatar, true);

    // 2. A transform per transform binding; human bones are left to the human evaluation.
    const Human* human = avatar != nullptr ? avatar->m_Human.Get() : nullptr;
    const bool humanSkeleton =
        human != nullptr && human->m_Skeleton.Get() != nullptr && human->m_Skeleton->m_Count != 0;
    // Both vectors cover all bindings, including constants that may be dropped, because the count
    // of kept bindings is worked out from them. Only the first `kept` entries matter to the value
    // map.
    std::vector<Transform*> targets(merged.m_TransformBindingCount, nullptr);
    std::vector<int32_t> nodes(merged.m_TransformBindingCount, -1);
    for (size_t i = 0; i < merged.m_TransformBindingCount; ++i)
    {
        if (!hierarchy)
        {
            nodes[i] = nodeOfPath(merged.m_TransformBindings[i].m_Path);
            continue;
        }
        int32_t node = -1;
        Transform* target = FindPath(paths, merged.m_TransformBindings[i].m_Path, &node);
        // Only the target is withdrawn, the node index stays. With a null target the binding gets
        // no transform writes, no scene default and no entry in the skeleton value map, while
        // still holding its place in the count.
        if (target != nullptr && humanSkeleton && node >= 0 &&
            static_cast<uint32_t>(node) < avatar->m_HumanSkeletonReverseIndexCount &&
            avatar->m_HumanSkeletonReverseIndexArray[node] != -1)
            target = nullptr;
        targets[i] = target;
        nodes[i] = node;
    }

    // 3. The kept transform bindings.
    size_t kept = merged.m_TransformBindingCount;
    if (trimConstants && hierarchy)
        kept = CountTransformBindingsToKeep(merged, targets.data());
    else if (trimConstants && avatarSkeleton != nullptr && avatarPose != nullptr)
        kept = CountTransformBindingsToKeep(merged, *avatarSkeleton, *avatarPose);

    // 4. The record and its curves.
    AnimatorGenericBindings* b = NewRecord<AnimatorGenericBindings>(allocator);
    if (b == nullptr)
        return nullptr;
    b->m_Allocator = &allocator;
    bool failed = false;
    // Without a hierarchy there are no transform curves at all; their values are reached through
    // the skeleton value map instead.
    b->m_TransformCurves = NewArray<BoundCurve>(allocator, hierarchy ? kept : 0, failed);
    b->m_TransformCurveCount = b->m_TransformCurves != nullptr ? kept : 0;
    b->m_FloatCurves = NewArray<BoundCurve>(allocator, merged.m_GenericBindingCount, failed);
    b->m_FloatCurveCount = b->m_FloatCurves != nullptr ? merged.m_GenericBindingCount : 0;
    b->m_PPtrCurves = NewArray<BoundCurve>(allocator, merged.m_PPtrBindingCount, failed);
    b->m_PPtrCurveCount = b->m_PPtrCurves != nullptr ? merged.m_PPtrBindingCount : 0;
    // Also true when trimming was asked for and there were no constant bindings to begin with.
    b->m_AllConstantsTrimmed = trimConstants && kept == merged.m_AnimatedTransformCount;
    b->m_HasRectTransform = animatorTransform.GetClassID() == kRectTransformClassID;
    BindTransformCurves(b, merged, targets, animatorTransform);

    // 5. Floats and object references on the transform of their path.
    auto targetOf = [&](uint32_t path) -> Transform*
    {
        if (hierarchy)
            return FindPath(paths, path);
        // The path is turned into a skeleton node first, and the first exposed transform with that
        // node is taken. A path unknown to the skeleton has no target.
        const int32_t node = nodeOfPath(path);
        for (size_t e = 0; e < exposed->m_ExposedCount && node >= 0; ++e)
            if (exposed->m_Exposed[e].m_SkeletonNode == node)
                return exposed->m_Exposed[e].m_Transform;
        return nullptr;
    };
    // Without a cache the float and reference curves stay unbound but keep their number, so their
    // value indices do not change.
    if (AnimationBindingCache* cache = GetAnimationBindingCache())
    {
        for (size_t i = 0; i < b->m_FloatCurveCount; ++i)
            if (Transform* target = targetOf(merged.m_GenericBindings[i].path))
                BindCurve(*cache, merged.m_GenericBindings[i], *target, b->m_FloatCurves[i]);
        for (size_t i = 0; i < b->m_PPtrCurveCount; ++i)
            if (Transform* target = targetOf(merged.m_PPtrBindings[i].path))
                BindCurve(*cache, merged.m_PPtrBindings[i], *target, b->m_PPtrCurves[i]);
    }

    // 6. The value record: the set's values less the dropped constants.
    const AnimationSetBindings& set = *merged.m_SetBindings;
    const uint32_t setCount = set.m_Constant != nullptr ? set.m_Constant->m_Count : 0;
    // With 40 values in the set and 9 of 12 transform bindings kept, the record has 40 - 3 = 37
    // values.
    const uint32_t valueCount = setCount - static_cast<uint32_t>(merged.m_TransformBindingCount - kept);
    AnimatorValueBindings* values =
        NewValueBindings(b, set, valueCount, avatar, controller, allocator, failed);
    // Collects the failures of all allocations since step 4. It has to come before step 7, which
    // uses the value record without testing it.
    if (failed)
    {
        DestroyAnimatorGenericBindings(b);
        return nullptr;
    }

    // 7. The skeleton nodes' value indices.
    MapSkeletonValues(values, merged, kept, nodes, targets, hierarchy);

    if (!hierarchy && exposed->m_ExposedCount != 0)
    {
        MarkScaledExposedTransforms(b, values, merged, kept, nodes, avatar, avatarSkeleton, exposed,
                                    allocator, failed);
        if (failed)
        {
            DestroyAnimatorGenericBindings(b);
            return nullptr;
        }
    }

    // 8. Told when a target goes.
    ForEachTargetOnce(*b, [b](Object& object) { object.AddEventCallback(&UnbindDestroyedTarget, b); });

    // 9. Defaults: the scene's current values, then the controller's parameters.
    WriteDefaultValues(b, values, merged, targets, hierarchy, avatarSkeleton, avatarPose, controller, set);
    return b;
}
} // namespace

AnimatorGenericBindings* BindAnimatorCurves(const MergedClipBindings& merged, Transform& animatorTransform,
                                            const AvatarConstant* avatar,
                                            const ControllerConstant* controller, bool trimConstants,
                                            memory::Allocator& allocator)
{
    return BindCurves(merged, animatorTransform, avatar, controller, nullptr, trimConstants, allocator);
}

// The exposed record is read during binding and not stored. The scale flags follow the order of
// its array, though, so they fit only that same list of exposed transforms.
AnimatorGenericBindings* BindAnimatorCurvesWithoutHierarchy(const MergedClipBindings& merged,
                                                            Transform& animatorTransform,
                                                            const AvatarConstant* avatar,
                                                            const ControllerConstant* controller,
                                                            const AvatarTransformBindings& exposed,
                                                            bool trimConstants, memory::Allocator& allocator)
{
    return BindCurves(merged, animatorTransform, avatar, controller, &exposed, trimConstants, allocator);
}

void DestroyAnimatorGenericBindings(AnimatorGenericBindings* b)
{
    if (b == nullptr)
        return;
    memory::Allocator& allocator = *b->m_Allocator;
    // Finds its targets through the curve arrays, so it has to run before they are freed. Targets
    // destroyed earlier have already been cleared from the curves and are not visited.
    ForEachTargetOnce(*b, [b](Object& object) { object.RemoveEventCallback(&UnbindDestroyedTarget, b); });
    DestroyValueBindings(b->m_ValueBindings, allocator);
    allocator.Deallocate(b->m_ScaleFlags);
    allocator.Deallocate(b->m_PPtrCurves);
    allocator.Deallocate(b->m_FloatCurves);
    allocator.Deallocate(b->m_TransformCurves);
    allocator.Deallocate(b);
}

// Sets local values without flushing the pending changes, which is left to the caller. `excluded`
// lets a caller keep one transform out, such as the animator's own when WriteRootTransformValues
// handles it; null excludes nothing bound.
void WriteTransformValues(const AnimatorGenericBindings& b, const ValueArray& values,
                          const Transform* excluded)
{
    uint32_t running[3] = {0, 0, 0};
    for (size_t i = 0; i < b.m_TransformCurveCount; ++i)
    {
        const BoundCurve& curve = b.m_TransformCurves[i];
        // Unbound curves (kind 0) keep the index of their channel.
        const int32_t kind = static_cast<int32_t>(curve.attribute);
        // Advanced for every curve, skipped ones included, to stay in step with the indices
        // BindTransformCurves assigned.
        const uint32_t index = running[Slot(kind)]++;
        Transform* target = static_cast<Transform*>(curve.targetObject);
        uint32_t count = 0;
        const float4* source = ChannelValues(values, kind, count);
        if (curve.kind == kUnbound || target == nullptr || target == excluded || index >= count)
            continue;
        WriteChannel(*target, kind, source[index], b.m_HasRectTransform);
    }
}

// Uses the indices remembered while binding, so no curve is searched for. The scale is written
// even when position and rotation are skipped.
void WriteRootTransformValues(const AnimatorGenericBindings& b, const ValueArray& values,
                              Transform& animatorTransform, bool skipPositionRotation)
{
    auto write = [&](int32_t index, int32_t kind)
    {
        uint32_t count = 0;
        const float4* source = ChannelValues(values, kind, count);
        // An index of -1 means no curve of that channel targets the animator's transform; an index
        // past the end of the given values is ignored as well.
        if (index >= 0 && static_cast<uint32_t>(index) < count)
            WriteChannel(animatorTransform, kind, source[index], b.m_HasRectTransform);
    };
    if (!skipPositionRotation)
    {
        write(b.m_RootPositionIndex, kBindTransformPosition);
        write(b.m_RootRotationIndex, kBindTransformRotation);
    }
    write(b.m_RootScaleIndex, kBindTransformScale);
    // Runs even if nothing was written above, so changes already pending on this transform are
    // sent out too.
    animatorTransform.FlushPendingChanges();
}

// Tells whether WriteRootTransformValues has a curve to write for the same flag. The two
// conditions must be changed together.
bool HasRootTransformBinding(const AnimatorGenericBindings& b, bool skipPositionRotation)
{
    return b.m_RootScaleIndex != -1 ||
           (!skipPositionRotation && (b.m_RootPositionIndex != -1 || b.m_RootRotationIndex != -1));
}

void WriteSkeletonPoseToTransforms(const AvatarTransformBindings& b, const SkeletonPose& pose,
                                   int32_t firstNode)
{
    // A negative first node starts at 0, and the shorter of the node list and the pose ends the
    // loop. Index i means the same skeleton node in both.
    for (int32_t i = std::max(firstNode, 0); i < b.m_NodeCount && static_cast<uint32_t>(i) < pose.m_Count;
         ++i)
    {
        Transform* transform = b.m_NodeTransforms[i];
        // Nodes that were not wanted, had no matching transform or whose transform has been
        // destroyed are null here.
        if (transform == nullptr)
            continue;
        const xform& x = pose.m_X[i];
        transform->SetLocalPositionDeferred(Vector3f(x.t.x, x.t.y, x.t.z));
        const float4 q = NormalizeQuat(x.q);
        transform->SetLocalRotationDeferred(Quaternionf(q.x, q.y, q.z, q.w));
        // Both changes are flagged whether or not the values differ. The pose's scale is not
        // written, and flushing is left to the caller.
        transform->AddPendingChangeFlags(kPositionChanged | kRotationChanged);
    }
}
