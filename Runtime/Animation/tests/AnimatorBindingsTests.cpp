/*
 * Checks how animated curves are bound to transforms, to an avatar's skeleton or to controller
 * parameters, and how values are then written through the bindings. The curve tests merge one
 * clip's bindings, bind the result, and read its curves, defaults and index maps. The merged set
 * has its own order, so curves are looked up by path hash and channel. The fixture holds the
 * hierarchy Root, A and A/B with the current merged and bound sets. A test that destroys one of
 * these early also resets its pointer, because TearDown destroys what is left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Runtime/Animation/Bindings/AnimationBinding.h"
#include "Runtime/Animation/Bindings/AnimatorBindings.h"
#include "Runtime/Animation/Kinetra/Human/Human.h"
#include "Runtime/Animation/Kinetra/Names/KnownNames.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Animation/tests/AnimationSetTestSupport.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"
#include "Runtime/Animation/Kinetra/tests/KinetraControllerBuilder.h"
#include "Runtime/Animation/Kinetra/tests/KinetraSkeletonBuilder.h"

using namespace animation_testing;
using kinetra_testing::ClipBuilder;

namespace
{
uint32_t PathOf(const char* path)
{
    // The hash covers the characters without the terminating zero. Paths start below the root, as
    // in "A/B"; the root itself has the empty path, whose CRC32 is 0.
    return CRC32End(CRC32Update(CRC32Begin(), path, std::strlen(path)));
}

struct AnimatorBindingsTest : testing::Test
{
    ClipOwner clips;
    kinetra::memory::KinetraAllocator allocator{kMemAnimation};
    GameObject* root = nullptr;
    Transform* a = nullptr;
    Transform* b = nullptr;
    MergedClipBindings* merged = nullptr;
    AnimatorGenericBindings* bound = nullptr;

    bool hadCache = false;

    void SetUp() override
    {
        // Noted before the initialisation, which would make the cache look as if it had been
        // there.
        hadCache = GetAnimationBindingCache() != nullptr;
        InitializeAnimationBindingCache();
        root = MakeGameObject("Root");
        a = MakeTransform("A", root->GetTransformPtr());
        b = MakeTransform("B", a);
    }
    void TearDown() override
    {
        // The bound curves refer to the transforms, so they go before the hierarchy. Destroying
        // the root takes along what a test has added below it.
        DestroyAnimatorGenericBindings(bound);
        DestroyMergedClipBindings(merged, allocator);
        DestroyGameObjectHierarchy(*root);
        // The program's cache stays for the tests after this one.
        if (!hadCache)
            CleanupAnimationBindingCache();
    }
    // One clip of dense curves for the bindings, constants after them.
    void Merge(const std::vector<GenericBinding>& bindings, uint32_t dense, std::vector<float> constants = {})
    {
        ClipBuilder builder;
        // `dense` counts curves, not bindings: a position or scale takes 3 and a rotation 4. The
        // bindings use up the dense curves first and then the constants, so animated bindings must
        // come before constant ones.
        builder.Dense(dense, 1, 1, 0, std::vector<float>(dense, 0.0f)).Constants(std::move(constants));
        AnimationClip* clip = clips.Keep(BuildAnimationClip(builder, bindings));
        merged = CreateMergedClipBindingsForClips(&clip, 1, allocator);
    }
    // The transform binding of a path and channel, and its index among the values of its type.
    size_t Curve(uint32_t path, int32_t kind, int32_t* valueIndex = nullptr) const
    {
        // Counts the earlier bindings whose values share an array with the wanted one. Positions
        // (1) and scales (3) have arrays of their own and the other kinds share one. In the order
        // position, rotation, position, the last is binding 2 but position value 1.
        int32_t typed = 0;
        for (size_t i = 0; i < merged->m_TransformBindingCount; ++i)
        {
            const TransformBinding& t = merged->m_TransformBindings[i];
            const bool sameType =
                (t.m_Kind == kind) || (t.m_Kind != 1 && t.m_Kind != 3 && kind != 1 && kind != 3);
            if (t.m_Path == path && t.m_Kind == kind)
            {
                if (valueIndex != nullptr)
                    *valueIndex = typed;
                return i;
            }
            typed += sameType ? 1 : 0;
        }
        // No match. `valueIndex` is left as it was, so callers start it at -1.
        return SIZE_MAX;
    }
};
} // namespace

TEST_F(AnimatorBindingsTest, TransformCurvesBindTheirPathsAndWriteTheirValues)
{
    // Three channels of 3 curves and one rotation of 4 make the 13 dense curves.
    Merge({TransformChannel(PathOf("A"), kBindTransformPosition), TransformChannel(0, kBindTransformPosition),
           TransformChannel(PathOf("A/B"), kBindTransformScale), TransformChannel(PathOf("A/Missing"), 2)},
          13);
    // Set before binding, because the defaults are read from the scene at that moment.
    a->SetLocalPosition(Vector3f(1, 2, 3));
    bound = BindAnimatorCurves(*merged, *root->GetTransformPtr(), nullptr, nullptr, false, allocator);
    ASSERT_NE(bound, nullptr);
    ASSERT_EQ(bound->m_TransformCurveCount, 4u);
    EXPECT_EQ(bound->m_ChangeMask, 11u);
    // A path without a transform keeps its place as an unbound curve, so the count stays at 4 and
    // the other curves keep their indices.
    EXPECT_EQ(bound->m_TransformCurves[Curve(PathOf("A/Missing"), 2)].kind, kUnbound);
    EXPECT_EQ(bound->m_TransformCurves[Curve(PathOf("A/B"), 3)].targetObject, b);
    int32_t rootPosition = -1, aPosition = -1;
    // Called for the value index alone; the curve's position is not needed here.
    Curve(0, 1, &rootPosition);
    Curve(PathOf("A"), 1, &aPosition);
    EXPECT_EQ(bound->m_RootPositionIndex, rootPosition);
    EXPECT_EQ(bound->m_RootRotationIndex, -1);
    const kinetra::ValueArray& defaults = *bound->m_ValueBindings->m_DefaultValues;
    EXPECT_EQ(defaults.m_PositionValues[aPosition].y, 2.0f);
    // There is one scale curve, so its slot is 0 without a lookup.
    EXPECT_EQ(defaults.m_ScaleValues[0].x, 1.0f);

    kinetra::ValueArray* values = kinetra::CreateValueArray(*bound->m_ValueBindings->m_Constant, allocator);
    values->m_PositionValues[rootPosition] = {7, 0, 0, 0};
    values->m_PositionValues[aPosition] = {4, 5, 6, 0};
    values->m_ScaleValues[0] = {2, 2, 2, 1};
    // The root is passed as the transform to leave out. Its 7 stays in the array until
    // WriteRootTransformValues applies it below.
    WriteTransformValues(*bound, *values, root->GetTransformPtr());
    EXPECT_EQ(a->GetLocalPosition().z, 6.0f);
    EXPECT_EQ(b->GetLocalScale().y, 2.0f);
    EXPECT_EQ(root->GetTransform().GetLocalPosition().x, 0.0f) << "the excluded transform";
    EXPECT_TRUE(HasRootTransformBinding(*bound, false));
    EXPECT_FALSE(HasRootTransformBinding(*bound, true));
    WriteRootTransformValues(*bound, *values, *root->GetTransformPtr(), false);
    EXPECT_EQ(root->GetTransform().GetLocalPosition().x, 7.0f);
    kinetra::DestroyValueArray(values, allocator);
}

TEST_F(AnimatorBindingsTest, DestroyingABoundTransformUnbindsExactlyItsCurves)
{
    Merge({TransformChannel(PathOf("A"), kBindTransformPosition), TransformChannel(PathOf("A/B"), 1),
           TransformChannel(PathOf("A/B"), kBindTransformRotation)},
          10);
    bound = BindAnimatorCurves(*merged, *root->GetTransformPtr(), nullptr, nullptr, false, allocator);
    ASSERT_NE(bound, nullptr);
    ASSERT_EQ(bound->m_TransformCurveCount, 3u);
    // Destroyed while bound: B's position and rotation curves must let go of it, and A's curve
    // must stay.
    DestroyGameObjectHierarchy(b->GetGameObject());
    b = nullptr;
    int32_t aPosition = -1, bPosition = -1;
    EXPECT_EQ(bound->m_TransformCurves[Curve(PathOf("A"), 1, &aPosition)].targetObject, a);
    // An unbound curve is not removed, so B's position still has a slot.
    EXPECT_EQ(bound->m_TransformCurves[Curve(PathOf("A/B"), 1, &bPosition)].kind, kUnbound);
    EXPECT_EQ(bound->m_TransformCurves[Curve(PathOf("A/B"), 2)].kind, kUnbound);
    // The remaining curve still writes its own value.
    kinetra::ValueArray* values = kinetra::CreateValueArray(*bound->m_ValueBindings->m_Constant, allocator);
    values->m_PositionValues[aPosition] = {3, 0, 0, 0};
    // Values for the destroyed transform, placed next to A's, so that a write which mixed up the
    // slots would show in A's position.
    values->m_PositionValues[bPosition] = {9, 9, 9, 0};
    WriteTransformValues(*bound, *values, nullptr);
    EXPECT_EQ(a->GetLocalPosition().x, 3.0f);
    kinetra::DestroyValueArray(values, allocator);
}

// A and C have constants equal to the scene, while B's is 4 against 5. Values are kept as one run
// from the start, so an equal constant before B's has to stay.
TEST_F(AnimatorBindingsTest, TrimmingDropsTheEqualConstantsAfterTheLastDifferingOne)
{
    Transform* c = MakeTransform("C", root->GetTransformPtr());
    a->SetLocalPosition(Vector3f(1, 1, 1));
    b->SetLocalPosition(Vector3f(5, 5, 5));
    c->SetLocalPosition(Vector3f(2, 2, 2));
    // Paths sort by hash; the constants follow the set's order, so build them in that order.
    std::vector<std::pair<uint32_t, Transform*>> order = {
        {PathOf("A"), a}, {PathOf("A/B"), b}, {PathOf("C"), c}};
    // The hashes decide the order, so B's place is computed below and not assumed.
    std::sort(order.begin(), order.end());
    std::vector<GenericBinding> bindings;
    std::vector<float> constants;
    size_t differing = 0;
    for (size_t i = 0; i < order.size(); ++i)
    {
        bindings.push_back(TransformChannel(order[i].first, kBindTransformPosition));
        const float v = order[i].second == b ? 4.0f : order[i].second->GetLocalPosition().x;
        // One position takes three constant curves, here all with the same value.
        constants.insert(constants.end(), {v, v, v});
        if (order[i].second == b)
            differing = i;
    }
    // With no dense curves every binding is constant, and none counts as animated.
    Merge(bindings, 0, constants);
    ASSERT_EQ(merged->m_AnimatedTransformCount, 0u);
    for (bool trim : {false, true})
    {
        bound = BindAnimatorCurves(*merged, *root->GetTransformPtr(), nullptr, nullptr, trim, allocator);
        ASSERT_NE(bound, nullptr);
        // If B sorts to index 1, trimming keeps two of the three curves; at index 2 it keeps them
        // all.
        const size_t expected = trim ? differing + 1 : 3;
        EXPECT_EQ(bound->m_TransformCurveCount, expected) << trim;
        EXPECT_EQ(bound->m_ValueBindings->m_Constant->m_Count, expected) << trim;
        EXPECT_EQ(bound->m_AllConstantsTrimmed, false);
        // Each pass binds anew, so the old bindings go first. The reset keeps TearDown from
        // destroying them again.
        DestroyAnimatorGenericBindings(bound);
        bound = nullptr;
    }
    // C is now off by 0.000001, within the tolerance, and B is moved to its constant 4. No
    // difference is left, so everything is trimmed.
    c->SetLocalPosition(Vector3f(2.000001f, 2, 2));
    b->SetLocalPosition(Vector3f(4, 4, 4));
    bound = BindAnimatorCurves(*merged, *root->GetTransformPtr(), nullptr, nullptr, true, allocator);
    EXPECT_EQ(bound->m_TransformCurveCount, 0u) << "every constant equals the scene within 0.00001";
    EXPECT_TRUE(bound->m_AllConstantsTrimmed);
}

TEST_F(AnimatorBindingsTest, AParameterCurveTakesTheControllersDefault)
{
    const uint32_t speed = kinetra::ComputeNameID("Speed");
    kinetra_testing::ControllerBuilder builder;
    builder.layers.resize(1);
    builder.machines.resize(1);
    // The order matters: Jump is parameter 0 and Speed is parameter 1 in the map read below.
    builder.parameters = {{kinetra::ComputeNameID("Jump"), kinetra::kFloatType, 1.0f},
                          {speed, kinetra::kFloatType, 3.5f}};
    kinetra::memory::ChainedAllocator blob;
    kinetra::ControllerConstant* controller = builder.Build(blob);
    // The second curve carries the name id of Speed as its attribute, which links it to the
    // parameter. The first is an ordinary float that no parameter claims.
    AnimationClip* clip = clips.Keep(BuildAnimationClip(ClipBuilder().Dense(2, 1, 1, 0, {0, 0}),
                                                        {FloatProperty(324, 7), FloatProperty(95, speed)}));
    dynamic_array<PPtr<AnimationClip>> list(kMemTempAlloc);
    list.push_back(PPtr<AnimationClip>(clip));
    // Merge has no controller to pass on, and the parameter map needs one.
    merged = CreateMergedClipBindingsForController(controller, list, allocator);
    ASSERT_NE(merged, nullptr);
    bound = BindAnimatorCurves(*merged, *root->GetTransformPtr(), nullptr, controller, false, allocator);
    ASSERT_NE(bound, nullptr);
    const int32_t slot = merged->m_SetBindings->m_ParameterMap[1];
    ASSERT_GE(slot, 0);
    // No curve animates Jump, so it has no slot.
    EXPECT_EQ(merged->m_SetBindings->m_ParameterMap[0], -1);
    EXPECT_EQ(bound->m_ValueBindings->m_DefaultValues->m_FloatValues[slot], 3.5f);
    ASSERT_EQ(bound->m_ValueBindings->m_LayerCount, 1u);
    EXPECT_TRUE(bound->m_ValueBindings->m_LayerRootMotion[0]) << "a layer without skeleton mask";
    // Destroyed here and not in TearDown, while the controller's memory still exists.
    DestroyAnimatorGenericBindings(bound);
    bound = nullptr;
    blob.Release();
}

TEST_F(AnimatorBindingsTest, ATransformCurveOnAHumanBoneBindsNothing)
{
    // Two rotations of 4 curves each.
    Merge({TransformChannel(PathOf("A"), kBindTransformRotation), TransformChannel(PathOf("A/B"), 2)}, 8);
    kinetra::memory::ChainedAllocator blob;
    kinetra::AvatarConstant avatar;
    avatar.m_AvatarSkeleton.Set(
        kinetra_testing::BuildSkeleton({-1, 0, 1}, blob, {0, PathOf("A"), PathOf("A/B")}));
    kinetra::Human* human = kinetra::CreateHuman(blob);
    human->m_Skeleton.Set(kinetra_testing::BuildSkeleton({-1, 0}, blob));
    avatar.m_Human.Set(human);
    int32_t* reverse = kinetra::memory::AllocateArray<int32_t>(blob, 3);
    // One entry per avatar node, giving its human node or -1. Only node 2, A/B, is a human bone,
    // so its curve must stay unbound although the transform exists.
    reverse[0] = -1;
    reverse[1] = -1;
    reverse[2] = 1;
    avatar.m_HumanSkeletonReverseIndexArray.Set(reverse);
    avatar.m_HumanSkeletonReverseIndexCount = 3;
    bound = BindAnimatorCurves(*merged, *root->GetTransformPtr(), &avatar, nullptr, false, allocator);
    ASSERT_NE(bound, nullptr);
    ASSERT_EQ(bound->m_TransformCurveCount, 2u);
    // Rotations in path order; find each by its target.
    int boundCount = 0;
    for (size_t i = 0; i < 2; ++i)
        if (bound->m_TransformCurves[i].kind != kUnbound)
        {
            ++boundCount;
            EXPECT_EQ(bound->m_TransformCurves[i].targetObject, a);
        }
    EXPECT_EQ(boundCount, 1);
    // The bound node's rotation slot is in the skeleton value map.
    ASSERT_EQ(bound->m_ValueBindings->m_SkeletonNodeCount, 3u);
    // Node 1 is A, with a rotation slot; node 2 is the human bone and has none.
    EXPECT_GE(bound->m_ValueBindings->m_SkeletonValueMap[1].m_RotationIndex, 0);
    EXPECT_EQ(bound->m_ValueBindings->m_SkeletonValueMap[2].m_RotationIndex, -1);
    DestroyAnimatorGenericBindings(bound);
    bound = nullptr;
    kinetra::DestroyHuman(human, blob);
    blob.Release();
}

TEST_F(AnimatorBindingsTest, WithoutAHierarchyValuesGoThroughTheAvatarSkeleton)
{
    kinetra::memory::ChainedAllocator blob;
    kinetra::AvatarConstant avatar;
    const std::vector<uint32_t> ids = {0, PathOf("A"), PathOf("A/B")};
    avatar.m_AvatarSkeleton.Set(kinetra_testing::BuildSkeleton({-1, 0, 1}, blob, ids));
    kinetra::SkeletonPose* pose = kinetra::CreateSkeletonPose(*avatar.m_AvatarSkeleton, blob);
    // The scene transforms are left at their defaults. A scale of 2 or a match with (1, 2, 3) can
    // therefore come from this pose alone.
    pose->m_X[1].s = {2, 2, 2, 1};
    pose->m_X[2].t = {1, 2, 3, 0};
    avatar.m_AvatarSkeletonPose.Set(pose);
    uint32_t* names = kinetra::memory::AllocateArray<uint32_t>(blob, 3);
    std::copy(ids.begin(), ids.end(), names);
    avatar.m_SkeletonNameIDArray.Set(names);
    avatar.m_SkeletonNameIDCount = 3;

    AvatarTransformBindings* exposed = BindExposedTransforms(*root->GetTransformPtr(), &avatar, allocator);
    ASSERT_NE(exposed, nullptr);
    // A/B is in the skeleton too, but it is a grandchild of the animator's root and so is not
    // exposed.
    ASSERT_EQ(exposed->m_ExposedCount, 1u) << "only the animator's children";
    EXPECT_EQ(exposed->m_Exposed[0].m_Transform, a);
    EXPECT_EQ(exposed->m_Exposed[0].m_SkeletonNode, 1);

    // A's scale animated; B's position constant at the avatar pose's value.
    Merge({TransformChannel(PathOf("A"), kBindTransformScale), TransformChannel(PathOf("A/B"), 1)}, 3,
          {1, 2, 3});
    // Trimming is on, and the constants are compared with the avatar pose in place of the scene.
    bound = BindAnimatorCurvesWithoutHierarchy(*merged, *root->GetTransformPtr(), &avatar, nullptr, *exposed,
                                               true, allocator);
    ASSERT_NE(bound, nullptr);
    // Values reach the skeleton through the value map, so there are no curves bound to transforms.
    EXPECT_EQ(bound->m_TransformCurveCount, 0u);
    EXPECT_TRUE(bound->m_AllConstantsTrimmed) << "B's constant equals the avatar pose";
    const AnimatorValueBindings& values = *bound->m_ValueBindings;
    ASSERT_EQ(values.m_SkeletonNodeCount, 3u);
    EXPECT_EQ(values.m_SkeletonValueMap[1].m_ScaleIndex, 0);
    // B's position was trimmed, so its node has no slot, while A's animated scale keeps slot 0.
    EXPECT_EQ(values.m_SkeletonValueMap[2].m_PositionIndex, -1);
    EXPECT_EQ(values.m_DefaultValues->m_ScaleValues[0].x, 2.0f);
    ASSERT_EQ(bound->m_ScaleFlagCount, 1u);
    EXPECT_EQ(bound->m_ScaleFlags[0], 1);

    // Destroying the exposed transform forgets it.
    DestroyAnimatorGenericBindings(bound);
    bound = nullptr;
    // B is a child of A and goes with it, so both pointers are reset.
    DestroyGameObjectHierarchy(a->GetGameObject());
    a = b = nullptr;
    // The entry stays in the list with its transform cleared.
    EXPECT_EQ(exposed->m_Exposed[0].m_Transform, nullptr);
    DestroyAvatarTransformBindings(exposed);
    blob.Release();
}

// Node 2 is the first human bone, so it is bound together with its ancestors 1 and 0. Node 3 has a
// matching transform but lies on another branch.
TEST_F(AnimatorBindingsTest, HumanBonesAndTheAncestorsOfTheFirstBindToTransforms)
{
    kinetra::memory::ChainedAllocator blob;
    kinetra::AvatarConstant avatar;
    avatar.m_AvatarSkeleton.Set(kinetra_testing::BuildSkeleton(
        {-1, 0, 1, 0}, blob, {0, PathOf("A"), PathOf("A/B"), PathOf("Other")}));
    MakeTransform("Other", root->GetTransformPtr());
    int32_t* human = kinetra::memory::AllocateArray<int32_t>(blob, 2);
    human[0] = 2;
    // The second human bone is absent from this skeleton.
    human[1] = -1;
    avatar.m_HumanSkeletonIndexArray.Set(human);
    avatar.m_HumanSkeletonIndexCount = 2;
    // Set before binding, since the default pose takes this position from the scene.
    b->SetLocalPosition(Vector3f(0, 4, 0));
    AvatarTransformBindings* nodes = BindAvatarTransforms(*root->GetTransformPtr(), &avatar, allocator);
    ASSERT_NE(nodes, nullptr);
    ASSERT_EQ(nodes->m_NodeCount, 4);
    EXPECT_EQ(nodes->m_BindingFlags, 3u);
    EXPECT_EQ(nodes->m_NodeTransforms[0], root->GetTransformPtr());
    EXPECT_EQ(nodes->m_NodeTransforms[1], a);
    EXPECT_EQ(nodes->m_NodeTransforms[2], b);
    EXPECT_EQ(nodes->m_NodeTransforms[3], nullptr) << "not a human bone nor an ancestor of the first";
    EXPECT_EQ(nodes->m_DefaultPose->m_X[2].t.y, 4.0f);

    kinetra::SkeletonPose* pose = kinetra::CreateSkeletonPose(*avatar.m_AvatarSkeleton, blob);
    pose->m_X[1].t = {5, 0, 0, 0};
    pose->m_X[2].t = {0, 0, 6, 0};
    // Writing starts at node 2. The pose also moves node 1 to x = 5, which must not reach A.
    WriteSkeletonPoseToTransforms(*nodes, *pose, 2);
    EXPECT_EQ(a->GetLocalPosition().x, 0.0f) << "before the first node";
    EXPECT_EQ(b->GetLocalPosition().z, 6.0f);
    // The write also has to mark the position as changed, not just store it.
    EXPECT_NE(b->GetPendingChangeFlags() & kPositionChanged, 0);
    DestroyAvatarTransformBindings(nodes);
    blob.Release();
}
