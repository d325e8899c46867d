/*
 * Exercises the animation service with real engine objects: module start and stop, the lookup of
 * bone IDs in an avatar's skeleton, the matrices computed from a pose, and the pass that places
 * exposed transforms when the animator has no transform hierarchy. Avatars are built as a
 * StoredAvatar, written to bytes and read back into an Avatar object, so they go through the same
 * reading and awake steps as a loaded asset. Tests give an Animator its avatar and controller
 * before readying it, then step its graph and run director stages by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Bindings/AnimationBinding.h"
#include "Runtime/Animation/Bindings/AnimatorBindings.h"
#include "Runtime/Animation/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/Avatar/AvatarMemory.h"
#include "Runtime/Animation/Module/KinetraAnimation.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Director/DirectorGraph.h"
#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/tests/AnimationSetTestSupport.h"
#include "Runtime/Animation/tests/ControllerTestSupport.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Camera/SkinningJobData.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Animation/Kinetra/tests/KinetraBuilders.h"
#include "Runtime/Animation/Kinetra/tests/KinetraSkeletonBuilder.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"

namespace
{
// Runs during static initialisation, because gtest must know its environments before the tests
// start. gtest takes ownership of the pointer, so nothing here deletes it, and the variable exists
// only to give the call a place to run.
[[maybe_unused]] testing::Environment* const s_Environment =
    testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);

// The hash an avatar gives a node path or name.
uint32_t path(const char* text)
{
    // The hash covers the characters without the terminating zero, so "A/B" feeds exactly three
    // bytes.
    return CRC32End(CRC32Update(CRC32Begin(), text, std::strlen(text)));
}

// The stream form of an avatar asset.
struct StoredAvatar
{
    // The log test expects this name in its message, as "Avatar(rig)", so changing it here breaks
    // that expectation.
    EngineString name{"rig"};
    uint32_t size = 0;
    // Borrowed: Transfer dereferences it, so it must be set before writing, and whoever created
    // the constant destroys it after the bytes are made.
    kinetra::AvatarConstant* constant = nullptr;
    std::vector<std::pair<uint32_t, EngineString>> texts;

    static const char* GetTypeString() { return "Avatar"; }
    // The order and types of these calls define the byte layout that Avatar reads. The fixture
    // compares the number of bytes read with the number written, so a field added on one side only
    // shows up as a failed expectation.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(size, "m_AvatarSize");
        transfer.Transfer(*constant, "m_Avatar");
        transfer.Transfer(texts, "m_TOS");
    }
};

// The position in this array is the node's index in the skeleton, so 501 belongs to node 1. The
// IDs are far from the indices, so code that mixed up the two could not pass by luck.
constexpr uint32_t kBoneIDs[3] = {500, 501, 502};

// Moves each of the pose's nodes past the first one unit along x. The
// transforms lie behind the pose's offset pointer, in its blob; GCC 12's
// optimiser takes the pointer's own member for the array and reports the
// writes out of its bounds.
#pragma GCC diagnostic push
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wunknown-warning-option"
#endif
#pragma GCC diagnostic ignored "-Warray-bounds"
void StepAlongX(kinetra::SkeletonPose& pose)
{
    // Starts at 1 so that the root stays where the pose was created; with three nodes, nodes 1 and
    // 2 each get the offset (1, 0, 0) from their parent.
    for (uint32_t i = 1; i < pose.m_Count; ++i)
        pose.m_X[i].t = kinetra::float4{1, 0, 0, 0};
}
#pragma GCC diagnostic pop

// Owns what the tests create. Tests that build a hierarchy list only its root GameObject in
// m_Objects, while avatars, clips, controllers and meshes go into m_Assets.
class KinetraAnimationTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // Scene objects go first, since their animators and renderers still refer to the assets
        // destroyed by the second loop.
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        for (Object* object : m_Assets)
            DestroyAndFreeObject(object);
    }
    // A three-node chain (IDs 500, 501, 502) whose default pose moves each
    // node one unit along x from its parent.
    Avatar* ChainAvatar()
    {
        // Everything up to the byte vector is built from this temporary allocator; the finished
        // avatar is filled from the bytes alone.
        kinetra::memory::KinetraAllocator blob(kMemTempAlloc);
        kinetra::Skeleton* skeleton =
            kinetra_testing::BuildSkeleton({-1, 0, 1}, blob, {kBoneIDs[0], kBoneIDs[1], kBoneIDs[2]});
        kinetra::SkeletonPose* pose = kinetra::CreateSkeletonPose(*skeleton, blob);
        kinetra::SkeletonPose* defaults = kinetra::CreateSkeletonPose(*skeleton, blob);
        // Only the default pose is stepped, so a test that finds node 2 at x = 2 knows which of
        // the two poses was read.
        StepAlongX(*defaults);
        StoredAvatar stored;
        stored.constant = kinetra::CreateAvatarConstant(skeleton, pose, defaults, nullptr, nullptr, -1,
                                                        kinetra::xform(), blob);
        const std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(stored, &blob);
        auto* avatar =
            static_cast<Avatar*>(ProduceObject(Avatar::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Assets.push_back(avatar);
        // Equal sizes show that the reader consumed the whole stream, with no field left over or
        // skipped.
        EXPECT_EQ(ReadObjectTransfer(*avatar, bytes), bytes.size());
        avatar->AwakeAfterLoad(0);
        // The constant can go once the bytes have been read. It must be destroyed before the
        // allocator leaves scope.
        kinetra::DestroyAvatarConstant(stored.constant, blob);
        return avatar;
    }
    Animator& MakeAnimator(Avatar* avatar, bool hierarchy)
    {
        GameObject& object = CreateGameObject("Animated", "Transform", "Animator", nullptr);
        m_Objects.push_back(&object);
        auto& animator = *static_cast<Animator*>(object.FindComponentDerivedFrom(Animator::kClassID));
        // The hierarchy flag and the avatar are set before BuildBindings, which needs both to
        // decide what to bind. A null avatar is allowed, and some tests use it to get an animator
        // without a skeleton.
        animator.SetHasTransformHierarchy(hierarchy);
        animator.SetAvatar(avatar);
        animator.BuildBindings();
        return animator;
    }
    // A chain of two nodes under the root, one unit along x from their
    // parents, with the given path IDs and name IDs.
    Avatar* TwoNodeAvatar(uint32_t firstPath, uint32_t secondPath, uint32_t firstName, uint32_t secondName)
    {
        kinetra::memory::KinetraAllocator blob(kMemTempAlloc);
        // The root has path ID 0, and each later node is the child of the one before it, as the
        // parent list -1, 0, 1 says.
        kinetra::Skeleton* skeleton =
            kinetra_testing::BuildSkeleton({-1, 0, 1}, blob, {0, firstPath, secondPath});
        kinetra::SkeletonPose* pose = kinetra::CreateSkeletonPose(*skeleton, blob);
        kinetra::SkeletonPose* defaults = kinetra::CreateSkeletonPose(*skeleton, blob);
        for (uint32_t i = 1; i < 3; ++i)
            pose->m_X[i].t = defaults->m_X[i].t = kinetra::float4{1, 0, 0, 0};
        StoredAvatar stored;
        stored.constant = kinetra::CreateAvatarConstant(skeleton, pose, defaults, nullptr, nullptr, -1,
                                                        kinetra::xform(), blob);
        // Names are kept apart from paths, so a test can give the node at path "A/B" the name
        // "Hand". The array comes from the same allocator as the constant it is attached to, and
        // has one entry per node, with 0 for the root.
        uint32_t* names = kinetra::memory::AllocateArray<uint32_t>(blob, 3);
        names[0] = 0;
        names[1] = firstName;
        names[2] = secondName;
        stored.constant->m_SkeletonNameIDArray.Set(names);
        stored.constant->m_SkeletonNameIDCount = 3;
        const std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(stored, &blob);
        auto* avatar =
            static_cast<Avatar*>(ProduceObject(Avatar::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Assets.push_back(avatar);
        EXPECT_EQ(ReadObjectTransfer(*avatar, bytes), bytes.size());
        avatar->AwakeAfterLoad(0);
        kinetra::DestroyAvatarConstant(stored.constant, blob);
        return avatar;
    }
    // One state whose clip moves the node at `path` from x = 0 to 2 over 1 s.
    AnimatorController* ControllerMoving(uint32_t path)
    {
        kinetra_testing::ClipBuilder builder;
        // The six samples are two rows of three curves, x, y and z: (0, 0, 0) and then (2, 0, 0).
        // The deltas repeat this as a start and stop value per curve, so x goes from 0 to 2 and
        // the others stay at 0.
        builder.Dense(3, 2, 1, 0, {0, 0, 0, 2, 0, 0}).Deltas({{0, 2}, {0, 0}, {0, 0}}).Times(0, 1);
        AnimationClip* clip = animation_testing::BuildAnimationClip(
            builder, {animation_testing::TransformChannel(path, kBindTransformPosition)});
        m_Assets.push_back(clip);
        auto* controller = static_cast<AnimatorController*>(
            ProduceObject(AnimatorController::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        // Put at the front so that TearDown, which walks the list in order, destroys the
        // controller before the clip it refers to.
        m_Assets.insert(m_Assets.begin(), controller);
        const std::vector<uint8_t> controllerBytes = animation_testing::StoredController(0, {}, {}, {});
        EXPECT_EQ(ReadObjectTransfer(*controller, controllerBytes), controllerBytes.size());
        // The stored controller is read without clips, so the clip is added after the read, which
        // could overwrite the list, and before AwakeAfterLoad, which prepares the controller from
        // it.
        controller->m_AnimationClips.push_back(PPtr<AnimationClip>(clip));
        controller->AwakeAfterLoad(0);
        return controller;
    }
    // Dereferences the published service, so it must not be called between CleanupAnimationModule
    // and InitializeAnimationModule, when the pointer is null.
    IAnimation& Service() { return *GetIAnimation(); }

    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
};

Matrix4x4f Translation(float x, float y, float z)
{
    // Get takes the row first and then the column, so the offset lands in the last column.
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 3) = x;
    m.Get(1, 3) = y;
    m.Get(2, 3) = z;
    return m;
}

void ExpectMatrix(const Matrix4x4f& actual, const Matrix4x4f& expected, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " element " << i;
}

// The first three arguments are the images of the x, y and z axes, scale included, and the last is
// the position. An x column of (0, 2, 0) thus means that x is turned onto y and doubled.
kinetra::affine Affine(kinetra::float4 x, kinetra::float4 y, kinetra::float4 z, kinetra::float4 t)
{
    kinetra::affine a;
    a.c[0] = x;
    a.c[1] = y;
    a.c[2] = z;
    a.c[3] = t;
    return a;
}
} // namespace

TEST_F(KinetraAnimationTest, ThePlayersModuleStartPublishesTheServiceTheJobAndTheRendererBindings)
{
    ASSERT_NE(dynamic_cast<KinetraAnimation*>(GetIAnimation()), nullptr);
    EXPECT_EQ(GetAnimationPoseJob(), &ComputeAnimatorBoneMatrices);
    AnimationBindingCache* cache = GetAnimationBindingCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_NE(cache->customBindings[21], nullptr)
        << "the renderer's bindings registered at class initialisation";
    EXPECT_NE(cache->customBindings[22], nullptr);

    // Stopping the module must clear both published pointers. It is then started again because the
    // other tests share this process and need the service.
    CleanupAnimationModule();
    EXPECT_EQ(GetIAnimation(), nullptr);
    EXPECT_EQ(GetAnimationPoseJob(), nullptr);
    InitializeAnimationModule();
    EXPECT_NE(GetIAnimation(), nullptr);
}

TEST_F(KinetraAnimationTest, BoneIndicesMapUpToTheFirstMissingBone)
{
    Avatar* avatar = ChainAvatar();
    Animator& animator = MakeAnimator(avatar, false);
    // 7 is a marker that no lookup here can produce, as the skeleton has only nodes 0 to 2, so a
    // slot still holding 7 was not written.
    int16_t out[4] = {7, 7, 7, 7};
    EXPECT_TRUE(Service().GetSkeletonBoneIndices(animator, kBoneIDs, 0, out));
    EXPECT_EQ(out[0], 7) << "nothing written for no bones";

    // The IDs are asked for out of skeleton order, so the expected 2, 0, 1 proves a lookup by ID
    // and not a plain count.
    const uint32_t all[3] = {kBoneIDs[2], kBoneIDs[0], kBoneIDs[1]};
    EXPECT_TRUE(Service().GetSkeletonBoneIndices(animator, all, 3, out));
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 1);

    std::fill(std::begin(out), std::end(out), int16_t(7));
    // 501 maps to 1, 999 is unknown and gives -1, and the search stops there, so 502 keeps its
    // marker although it exists in the skeleton.
    const uint32_t secondMissing[3] = {kBoneIDs[1], 999, kBoneIDs[2]};
    {
        LogCapture capture;
        EXPECT_FALSE(Service().GetSkeletonBoneIndices(animator, secondMissing, 3, out));
        capture.Expect(
            "The input bones do not match the skeleton of the Avatar(rig).\nPlease check if the Avatar is "
            "generated in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.");
    }
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], -1);
    EXPECT_EQ(out[2], 7) << "later slots are left";

    // Without an avatar even a valid bone ID fails, and the message prints NULL in place of the
    // name.
    Animator& withoutAvatar = MakeAnimator(nullptr, false);
    {
        LogCapture capture;
        EXPECT_FALSE(Service().GetSkeletonBoneIndices(withoutAvatar, kBoneIDs, 1, out));
        capture.Expect("skeleton of the Avatar(NULL)");
    }

    Animator& withHierarchy = MakeAnimator(avatar, true);
    // Here the false result is not an error, so the capture checks that nothing was logged.
    LogCapture quiet;
    EXPECT_FALSE(Service().GetSkeletonBoneIndices(withHierarchy, kBoneIDs, 1, out));
    EXPECT_TRUE(quiet.Messages().empty()) << "bone transforms need no mapping";
    EXPECT_EQ(Service().GetAnimatorJobWaitHandle(withHierarchy), &withHierarchy.GetJobFence());
}

TEST_F(KinetraAnimationTest, BoneMatricesAreRelativeToTheRootsRigidFrame)
{
    // Root: rotated a quarter turn about z, scaled by 2, at (1, 2, 3).
    const kinetra::affine pose[2] = {
        Affine({0, 2, 0, 0}, {-2, 0, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 0}),
        Affine({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 5, 3, 0}),
    };
    // The output follows this list and not the pose: out[0] belongs to node 1 and out[1] to the
    // root.
    const uint16_t bones[2] = {1, 0};
    Matrix4x4f out[2];
    ComputeBoneMatricesFromPose(pose, bones, 2, 0, false, nullptr, out);
    // The bone sits 3 up from the root, which is the root's +x after its turn; scale is discarded.
    Matrix4x4f expected = Matrix4x4f::identity;
    // The offset between the two positions is (0, 3, 0). Undoing the root's quarter turn maps (x,
    // y) to (y, -x), which gives (3, 0, 0), and the same inverse turn fills the upper 2 by 2
    // block.
    expected.Get(0, 0) = 0;
    expected.Get(1, 0) = -1;
    expected.Get(0, 1) = 1;
    expected.Get(1, 1) = 0;
    expected.Get(0, 3) = 3;
    ExpectMatrix(out[0], expected, "bone relative to the root");
    // The root's own turn and position cancel against its rigid frame, but its scale of 2 is not
    // part of that frame and stays on the diagonal.
    Matrix4x4f scaledRoot = Matrix4x4f::identity;
    scaledRoot.Get(0, 0) = 2;
    scaledRoot.Get(1, 1) = 2;
    scaledRoot.Get(2, 2) = 2;
    ExpectMatrix(out[1], scaledRoot, "the root keeps its own scale");

    const Matrix4x4f bind[2] = {Translation(0, 0, 4), Matrix4x4f::identity};
    ComputeBoneMatricesFromPose(pose, bones, 2, 0, false, bind, out);
    Matrix4x4f withBind = expected;
    // The inverse turn is about z, so the bind pose's offset of 4 along z passes through unchanged
    // and joins the 3 along x.
    withBind.Get(2, 3) = 4;
    ExpectMatrix(out[0], withBind, "times the bind pose");

    ComputeBoneMatricesFromPose(pose, bones, 2, 0, true, bind, out);
    ExpectMatrix(out[0], Translation(1, 5, 3), "keep-world ignores the root and bind poses");

    // The root's x axis has zero length and cannot be normalised, so no turn is undone, and the
    // plain difference of positions (0, 3, 0) remains.
    const kinetra::affine degenerate[2] = {
        Affine({0, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 0}),
        Affine({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 5, 3, 0}),
    };
    ComputeBoneMatricesFromPose(degenerate, bones, 1, 0, false, nullptr, out);
    ExpectMatrix(out[0], Translation(0, 3, 0), "a degenerate axis gives the identity rotation");
}

TEST_F(KinetraAnimationTest, WithoutTheHierarchyTheWritePassBuildsTheMatrixPoseAndPlacesTheExposedTransforms)
{
    // Nodes "A" and "A/B"; "A/B" is exposed as the animator's child "Hand".
    Avatar* avatar = TwoNodeAvatar(path("A"), path("A/B"), path("A"), path("Hand"));
    AnimatorController* controller = ControllerMoving(path("A"));

    GameObject& object = CreateGameObject("Animated", "Transform", nullptr);
    m_Objects.push_back(&object);
    // Moves the animator off the origin so that local and world positions differ by 10 and cannot
    // be confused in the checks below.
    object.GetTransform().SetPosition(Vector3f(10, 0, 0));
    Transform& a = CreateGameObject("A", "Transform", nullptr).GetTransform();
    a.SetParent(object.GetTransformPtr());
    Transform& hand = CreateGameObject("Hand", "Transform", nullptr).GetTransform();
    // "Hand" hangs directly under the animator and not under "A", so its local position has to
    // include the movement of the animated parent node.
    hand.SetParent(object.GetTransformPtr());
    // The animator is added after its children, so they are already in place when EnsureReady
    // builds the bindings.
    auto& animator = *static_cast<Animator*>(AddComponentByName(object, "Animator", nullptr));
    animator.SetHasTransformHierarchy(false);
    animator.SetAvatar(avatar);
    animator.SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator.EnsureReady());
    ASSERT_NE(animator.PeekAvatarSet().m_SkeletonBindings, nullptr);
    ASSERT_EQ(animator.PeekAvatarSet().m_SkeletonBindings->m_ExposedCount, 2u);

    auto frame = [&]
    {
        animator.GetGraph()->AdvanceTime(0.25f);
        GetDirectorManager().ExecuteStage(3);
        GetDirectorManager().ExecuteStage(4);
    };
    frame();
    // The first frame serves only as a baseline. The check compares two successive frames, so it
    // holds whatever time the first one sampled.
    const float first = a.GetLocalPosition().x;
    frame();
    EXPECT_NEAR(a.GetLocalPosition().x - first, 0.5f, 1e-4f) << "a quarter second at 2 units a second";
    EXPECT_NEAR(hand.GetLocalPosition().x, a.GetLocalPosition().x + 1.0f, 1e-4f)
        << "the exposed node one unit past its animated parent, relative to the animator";
    EXPECT_NEAR(hand.GetPosition().x, 10.0f + a.GetLocalPosition().x + 1.0f, 1e-4f);
    EXPECT_EQ(hand.GetPendingChangeFlags(), 0) << "the hierarchy has heard of the writes";
    EXPECT_TRUE(animator.PeekAvatarSet().m_Memory->m_SkeletonPoseOutputReady);

    // The bone-matrix job now reads the animated pose (in world space).
    const uint16_t bones[1] = {2};
    Matrix4x4f out[1];
    // Asks for node 2 alone, without bind poses and in world space. The result therefore includes
    // the animator's offset of 10.
    BoneMatricesJobData job{&animator, bones, 0, 1, nullptr, true, out};
    ComputeAnimatorBoneMatrices(&job);
    ExpectMatrix(out[0], Translation(hand.GetPosition().x, 0, 0), "the exposed node's world matrix");
}

TEST_F(KinetraAnimationTest, TheJobReadsTheDefaultPoseBeforeTheFirstWriteAndIdentitiesWithoutAPose)
{
    Animator& animator = MakeAnimator(ChainAvatar(), false);
    ASSERT_NE(animator.PeekAvatarSet().m_EvalOutput->m_MatrixPose, nullptr);
    // No stage has run yet, so the matrices can come only from the avatar's default pose. Its
    // nodes lie at 0, 1 and 1 + 1 = 2 along x.
    const uint16_t bones[3] = {0, 1, 2};
    Matrix4x4f out[3];
    BoneMatricesJobData job{&animator, bones, 0, 3, nullptr, true, out};
    ComputeAnimatorBoneMatrices(&job);
    ExpectMatrix(out[1], Translation(1, 0, 0), "node 1 of the default pose");
    ExpectMatrix(out[2], Translation(2, 0, 0), "node 2, made global");

    Animator& poseless = MakeAnimator(nullptr, true);
    // Filled with a value other than the identity, so the check fails if the job logs its message
    // but leaves the output alone.
    out[0] = Translation(9, 9, 9);
    BoneMatricesJobData none{&poseless, bones, 0, 1, nullptr, false, out};
    LogCapture capture;
    ComputeAnimatorBoneMatrices(&none);
    capture.Expect("no animated pose. thread failure.");
    ExpectMatrix(out[0], Matrix4x4f::identity, "identities without a pose");
}

TEST_F(KinetraAnimationTest, WithoutTheHierarchyAChildsSkinnedMeshRootBoneChoosesTheNodeItStandsFor)
{
    // Nodes "Hips" and "Hips/Spine" (named "Spine"); the clip moves "Hips".
    Avatar* avatar = TwoNodeAvatar(path("Hips"), path("Hips/Spine"), path("Hips"), path("Spine"));
    AnimatorController* controller = ControllerMoving(path("Hips"));

    GameObject& object = CreateGameObject("Animated", "Transform", nullptr);
    m_Objects.push_back(&object);
    Transform& hips = CreateGameObject("Hips", "Transform", nullptr).GetTransform();
    hips.SetParent(object.GetTransformPtr());
    struct Case
    {
        const char* child;
        uint32_t rootBone; // 0: a skinned mesh without a root bone
        int32_t node;      // -1: dropped
    };
    // "Spine" carries the name of node 2 but a root bone of node 1, so its expected node shows
    // that the mesh's root bone wins over the name. "Cloak" has neither a root bone nor a matching
    // name.
    const Case cases[] = {
        {"Body", path("Hips"), 1},
        {"Spine", path("Hips"), 1},
        {"Cloak", 0, -1},
    };
    std::vector<Transform*> children;
    for (const Case& c : cases)
    {
        GameObject& child = CreateGameObject(c.child, "Transform", nullptr);
        child.GetTransform().SetParent(object.GetTransformPtr());
        children.push_back(child.GetTransformPtr());
        auto* mesh =
            static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Assets.push_back(mesh);
        mesh->SetRootBoneNameHash(c.rootBone);
        auto* renderer = static_cast<SkinnedMeshRenderer*>(AllocateInstanceID(
            ProduceObjectOfClass<SkinnedMeshRenderer>(kMemBaseObject, kCreationModeRegister)));
        // The renderer is attached without being awakened and gets its mesh, with the root bone
        // hash, before the animator is added, so the hash is there when the bindings are built.
        child.AttachComponentNoAwake(*renderer);
        renderer->SetMesh(mesh);
    }
    auto& animator = *static_cast<Animator*>(AddComponentByName(object, "Animator", nullptr));
    animator.SetHasTransformHierarchy(false);
    animator.SetAvatar(avatar);
    animator.SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator.EnsureReady());
    const AvatarTransformBindings* bindings = animator.PeekAvatarSet().m_SkeletonBindings;
    ASSERT_NE(bindings, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].child);
        const ExposedTransform* found = nullptr;
        for (size_t e = 0; e < bindings->m_ExposedCount; ++e)
            if (bindings->m_Exposed[e].m_Transform == children[i])
                found = &bindings->m_Exposed[e];
        // A dropped child has no entry among the exposed transforms, which this turns into -1 to
        // compare with the table.
        EXPECT_EQ(found != nullptr ? found->m_SkeletonNode : -1, cases[i].node);
    }

    // Two steps of 0.25 s at 2 units a second move node 1 to x = 1.
    for (int frame = 0; frame < 2; ++frame)
    {
        animator.GetGraph()->AdvanceTime(0.25f);
        GetDirectorManager().ExecuteStage(3);
        GetDirectorManager().ExecuteStage(4);
    }
    EXPECT_NEAR(hips.GetLocalPosition().x, 1.0f, 1e-4f) << "half a second at 2 units a second";
    // "Hips" sits directly under the animator, so its local position equals the position of node 1
    // relative to the animator, which is what the exposed children receive.
    EXPECT_NEAR(children[0]->GetLocalPosition().x, hips.GetLocalPosition().x, 1e-4f)
        << "the body follows the hips";
    EXPECT_NEAR(children[1]->GetLocalPosition().x, hips.GetLocalPosition().x, 1e-4f)
        << "so does the spine's mesh";
}
