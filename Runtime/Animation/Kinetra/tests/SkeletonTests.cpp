/*
 * Tests skeleton creation and copying, the step between local and global poses, index maps, the
 * transfer between poses and value arrays, and reading skeletons back from bytes. A fixture
 * creates most skeletons and poses from one heap and frees them after each test, while the
 * serialisation tests use blob allocators instead. Local transforms are relative to the parent and
 * global ones are composed from the root down; chain functions do this along the path between a
 * node and a stop node. Eigen matrices serve as the reference where rounding is tolerated, and
 * ComposeXform where the bits must match.
 */
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Animation/Kinetra/Skeleton/Skeleton.h"
#include "Runtime/Animation/Kinetra/tests/KinetraBuilders.h"
#include "Runtime/Animation/Kinetra/tests/KinetraSkeletonBuilder.h"
#include "Testing/LogCapture.h"

using namespace kinetra;
using kinetra_testing::BuildSkeleton;
using kinetra_testing::FillRandomPose;

namespace
{
// Collects each object a test creates, so tests can work with plain references and leave the
// freeing to TearDown. The vectors hold pointers, so a reference handed out earlier stays valid
// when they grow.
class KinetraSkeleton : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too, and before the members are destroyed, so heap is still alive
    // when the objects go back to it.
    void TearDown() override
    {
        for (SkeletonPose* p : poses)
            DestroySkeletonPose(p, heap);
        for (MatrixSkeletonPose* p : matrixPoses)
            DestroyMatrixSkeletonPose(p, heap);
        for (Skeleton* s : skeletons)
            DestroySkeleton(s, heap);
    }
    // Parents are listed by node, with -1 for the root. When ids is empty, BuildSkeleton supplies
    // the IDs itself.
    Skeleton& Make(const std::vector<int32_t>& parents, const std::vector<uint32_t>& ids = {})
    {
        skeletons.push_back(BuildSkeleton(parents, heap, ids));
        return *skeletons.back();
    }
    SkeletonPose& Pose(const Skeleton& skeleton)
    {
        poses.push_back(CreateSkeletonPose(skeleton, heap));
        return *poses.back();
    }
    MatrixSkeletonPose& MatrixPose(const Skeleton& skeleton)
    {
        matrixPoses.push_back(CreateMatrixSkeletonPose(skeleton, heap));
        return *matrixPoses.back();
    }

    memory::KinetraAllocator heap{kMemAnimation};
    std::vector<Skeleton*> skeletons;
    std::vector<SkeletonPose*> poses;
    std::vector<MatrixSkeletonPose*> matrixPoses;
};

xform Translation(float x, float y, float z)
{
    // Just the translation is set. Rotation and scale keep the defaults of xform, which the tests
    // treat as identity.
    xform t;
    t.t = {x, y, z, 0};
    return t;
}

void ExpectXformNear(const xform& a, const xform& b, float tolerance)
{
    // Reads an xform as 12 consecutive floats: lanes 0 to 3 are t, 4 to 7 are q and 8 to 11 are s.
    const float* pa = &a.t.x;
    const float* pb = &b.t.x;
    // q and -q are the same rotation. A negative dot product means the two have opposite signs, so
    // b's quaternion lanes are negated before comparing.
    const float sign = Dot(a.q, b.q) < 0 ? -1.0f : 1.0f;
    for (int i = 0; i < 12; ++i)
    {
        const float expected = (i >= 4 && i < 8) ? sign * pb[i] : pb[i];
        if (i == 3 || i == 11)
            continue; // the w lanes of t and s carry no meaning
        // The tolerance grows with the value: 1e-5 allows an error of 1e-5 around 0 but about 1e-3
        // around 100.
        EXPECT_NEAR(pa[i], expected, tolerance * (1.0f + std::fabs(expected))) << "lane " << i;
    }
}

Eigen::Affine3f ToEigen(const xform& x)
{
    // Eigen appends each step on the right, giving translation * rotation * scale: a point is
    // scaled first, then rotated, then moved.
    Eigen::Affine3f a = Eigen::Affine3f::Identity();
    a.translate(Eigen::Vector3f(x.t.x, x.t.y, x.t.z));
    // Eigen's constructor takes w first, whereas the xform stores it last.
    a.rotate(Eigen::Quaternionf(x.q.w, x.q.x, x.q.y, x.q.z));
    a.scale(Eigen::Vector3f(x.s.x, x.s.y, x.s.z));
    return a;
}
} // namespace

TEST_F(KinetraSkeleton, CreationFillsTheNewRecordValues)
{
    Skeleton* skeleton = CreateSkeleton(3, 2, heap);
    skeletons.push_back(skeleton);
    // -1 stands for no parent and for no axes, so new nodes refer to nothing until they are filled
    // in.
    EXPECT_EQ(skeleton->m_Node[2].m_ParentId, -1);
    EXPECT_EQ(skeleton->m_Node[2].m_AxesId, -1);
    EXPECT_EQ(skeleton->m_ID[1], 0u);
    const Axes& axes = skeleton->m_AxesArray[1];
    // A new limit has its minimum of 1 above its maximum of -1, so no value lies between them.
    EXPECT_EQ(axes.m_Limit.m_Min.x, 1.0f);
    EXPECT_EQ(axes.m_Limit.m_Max.w, -1.0f);
    EXPECT_EQ(axes.m_PreQ.w, 1.0f);
    EXPECT_EQ(axes.m_Length, 1.0f);
    EXPECT_EQ(axes.m_Type, 3u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(skeleton->m_AxesArray.Get()) % 16, 0u);
    // With counts of zero there is nothing to point at, and both arrays must be null.
    Skeleton* empty = CreateSkeleton(0, 0, heap);
    skeletons.push_back(empty);
    EXPECT_TRUE(empty->m_Node.IsNull());
    EXPECT_TRUE(empty->m_AxesArray.IsNull());

    Skeleton* copy = CreateSkeleton(3, 2, heap);
    skeletons.push_back(copy);
    // These values are set after both skeletons exist, so they can reach the copy through
    // CopySkeleton alone.
    skeleton->m_ID[1] = 77;
    skeleton->m_AxesArray[0].m_Length = 4.0f;
    CopySkeleton(*skeleton, *copy);
    EXPECT_EQ(copy->m_ID[1], 77u);
    EXPECT_EQ(copy->m_AxesArray[0].m_Length, 4.0f);
}

TEST_F(KinetraSkeleton, OneNodeCopiesGlobalAndLocal)
{
    Skeleton& one = Make({-1});
    SkeletonPose& local = Pose(one);
    SkeletonPose& global = Pose(one);
    local.m_X[0] = Translation(1, 2, 3);
    ComputeGlobalPose(one, local, global);
    EXPECT_EQ(global.m_X[0].t.y, 2.0f);
    global.m_X[0] = Translation(4, 5, 6);
    // The root has no parent to be relative to, so its local transform is its global one.
    ComputeLocalChain(one, global, local, 0, 0);
    EXPECT_EQ(local.m_X[0].t.z, 6.0f);
}

TEST_F(KinetraSkeleton, GlobalChainWithNodeEqualToStopComposesFromTheStaleParent)
{
    Skeleton& chain = Make({-1, 0, 1});
    SkeletonPose& local = Pose(chain);
    SkeletonPose& global = Pose(chain);
    for (int i = 0; i < 3; ++i)
        local.m_X[i] = Translation(1, 0, 0);
    global.m_X[1] = Translation(10, 0, 0); // stale: local says 2
    // With node equal to stop, node 2 alone is recomputed, on top of whatever global transform its
    // parent holds: 10 + 1 = 11.
    ComputeGlobalChain(chain, local, global, 2, 2);
    EXPECT_EQ(global.m_X[2].t.x, 11.0f);
    EXPECT_EQ(global.m_X[1].t.x, 10.0f);
    // Stopping at the root recomputes the whole path, giving 1, 2 and 3, and so replaces the stale
    // entry of node 1.
    ComputeGlobalChain(chain, local, global, 2, 0);
    EXPECT_EQ(global.m_X[2].t.x, 3.0f);
    EXPECT_EQ(global.m_X[1].t.x, 2.0f);
}

TEST_F(KinetraSkeleton, IndexMapsTakeTheFirstMatchAndTheLaterNode)
{
    Skeleton& from = Make({-1, 0, 0}, {5, 6, 6});
    Skeleton& to = Make({-1, 0, 0, 0}, {9, 6, 6, 5});
    int32_t map[3];
    // map[i] is the index in the second skeleton of the node with the same ID as node i of the
    // first. ID 5 sits at index 3, and ID 6 at both 1 and 2.
    BuildSkeletonIndexMap(from, to, map);
    EXPECT_EQ(map[0], 3);
    EXPECT_EQ(map[1], 1); // first of two matches
    EXPECT_EQ(map[2], 1);
    // Sized by the target skeleton and left uninitialised, so the function has to write -1 itself
    // for nodes that nothing maps to.
    int32_t reverse[4];
    BuildReverseIndexMap(reverse, map, from, to);
    EXPECT_EQ(reverse[0], -1);
    EXPECT_EQ(reverse[1], 2); // two nodes map to 1: the later one stays
    EXPECT_EQ(reverse[2], -1);
    EXPECT_EQ(reverse[3], 0);
    EXPECT_EQ(FindSkeletonNodeIndex(to, 6), 1);
    EXPECT_EQ(FindSkeletonNodeIndex(to, 7), -1);
}

TEST_F(KinetraSkeleton, PoseCopiesTakeTheShorterCount)
{
    Skeleton& two = Make({-1, 0});
    Skeleton& three = Make({-1, 0, 0});
    SkeletonPose& small = Pose(two);
    SkeletonPose& large = Pose(three);
    small.m_X[1] = Translation(7, 0, 0);
    large.m_X[2] = Translation(9, 0, 0);
    // Two nodes are copied into a pose of three, so node 2 must keep its 9.
    CopySkeletonPose(small, large);
    EXPECT_EQ(large.m_X[1].t.x, 7.0f);
    EXPECT_EQ(large.m_X[2].t.x, 9.0f);
    large.m_X[0] = Translation(3, 0, 0);
    CopySkeletonPose(large, small);
    // From here small holds x = 3 in node 0 and x = 7 in node 1, the values the matrix and index
    // checks below look for.
    EXPECT_EQ(small.m_X[0].t.x, 3.0f);

    MatrixSkeletonPose& matrices = MatrixPose(three);
    SkeletonPoseToMatrix(small, matrices);
    // Column 3 of the matrix holds the translation.
    EXPECT_EQ(matrices.m_X[0].c[3].x, 3.0f);
    EXPECT_EQ(matrices.m_X[2].c[3].x, 0.0f); // identity, untouched
    // Entry i names the destination of node i: node 0 goes to 2 and node 1 goes to 0.
    const int32_t indices[] = {2, 0};
    SkeletonPoseToMatrixAtIndices(small, matrices, 2, indices);
    EXPECT_EQ(matrices.m_X[2].c[3].x, 3.0f);
    EXPECT_EQ(matrices.m_X[0].c[3].x, 7.0f);
    SkeletonPose& scattered = Pose(three);
    CopySkeletonPoseToIndices(small, scattered, 2, indices);
    EXPECT_EQ(scattered.m_X[2].t.x, 3.0f);
    EXPECT_EQ(scattered.m_X[0].t.x, 7.0f);
}

TEST_F(KinetraSkeleton, LocalChainOfGlobalPoseRestoresARandomPose)
{
    // Branches at nodes 0, 1 and 7, so siblings and chains both occur. The path from node 9 to the
    // root is 9, 7, 6, 0.
    Skeleton& skeleton = Make({-1, 0, 1, 2, 1, 4, 0, 6, 7, 7});
    SkeletonPose& local = Pose(skeleton);
    SkeletonPose& global = Pose(skeleton);
    SkeletonPose& back = Pose(skeleton);
    // Uniform scales: an xform chain equals the matrix chain only then.
    FillRandomPose(local, 21, true);
    ComputeGlobalPose(skeleton, local, global);
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        // Eigen's product of the matrices along the path.
        Eigen::Affine3f reference = ToEigen(local.m_X[i]);
        // Walks up from the node and multiplies each ancestor on the left, so the root's matrix
        // ends up outermost.
        for (int32_t p = skeleton.m_Node[i].m_ParentId; p != -1; p = skeleton.m_Node[p].m_ParentId)
            reference = ToEigen(local.m_X[p]) * reference;
        const Eigen::Matrix4f ours = ToEigen(global.m_X[i]).matrix();
        EXPECT_TRUE(ours.isApprox(reference.matrix(), 1e-4f)) << "node " << i;
        // Using the node as its own stop converts that one node, from its global transform and its
        // parent's.
        ComputeLocalChain(skeleton, global, back, static_cast<int32_t>(i), static_cast<int32_t>(i));
        ExpectXformNear(back.m_X[i], local.m_X[i], 1e-5f);
    }

    // The matrix twins agree with the xform forms.
    MatrixSkeletonPose& localMatrices = MatrixPose(skeleton);
    MatrixSkeletonPose& globalMatrices = MatrixPose(skeleton);
    MatrixSkeletonPose& backMatrices = MatrixPose(skeleton);
    SkeletonPoseToMatrix(local, localMatrices);
    ComputeGlobalPose(skeleton, localMatrices, globalMatrices);
    ComputeLocalChain(skeleton, globalMatrices, backMatrices, 9, 0);
    const affine expected = XformToAffine(global.m_X[9]);
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_NEAR(globalMatrices.m_X[9].c[c].x, expected.c[c].x, 1e-4f);
        EXPECT_NEAR(globalMatrices.m_X[9].c[c].z, expected.c[c].z, 1e-4f);
        EXPECT_NEAR(backMatrices.m_X[7].c[c].y, localMatrices.m_X[7].c[c].y, 1e-4f); // on the chain 9, 7, 6
    }
    MatrixSkeletonPose& chained = MatrixPose(skeleton);
    // Starts from the local matrices, so an ancestor that the chain failed to recompute would
    // still hold its local value and spoil node 9.
    CopySkeletonPose(localMatrices, chained);
    ComputeGlobalChain(skeleton, localMatrices, chained, 9, 0);
    EXPECT_NEAR(chained.m_X[9].c[3].x, expected.c[3].x, 1e-4f);
}

// The global pose is the node-by-node composition bit for bit, whatever the
// order of the parents (runs of siblings, chains, parents far back), with
// non-uniform scales, w lanes that are not 0 or 1, a zero rotation product, one
// too small to square and the local pose as its own output.
TEST_F(KinetraSkeleton, GlobalPoseHasTheBitsOfTheNodeByNodeComposition)
{
    // One root with ten direct children.
    std::vector<int32_t> fan(11, 0);
    fan[0] = -1;
    std::vector<int32_t> chain(9);
    for (int32_t i = 0; i < 9; ++i)
        chain[i] = i - 1;
    std::vector<int32_t> recent(64);
    std::mt19937 random(5);
    recent[0] = -1;
    // The parent lies 1 to 8 places back, or fewer near the start: node 10 gets a parent from 2 to
    // 9, node 3 one from 0 to 2. The fixed seed repeats the same tree on each run.
    for (int32_t i = 1; i < 64; ++i)
        recent[i] = i - 1 - static_cast<int32_t>(random() % std::min<uint32_t>(static_cast<uint32_t>(i), 8));
    const std::vector<int32_t> cases[] = {
        fan,     chain,      recent,          {-1, 0, 0, 1, 1, 2, 2, 3, 0, 8, 8, 8, 8, 8, 4},
        {-1, 0}, {-1, 0, 0}, {-1, 0, 1, 1, 1}};
    for (const std::vector<int32_t>& parents : cases)
    {
        Skeleton& skeleton = Make(parents);
        SkeletonPose& local = Pose(skeleton);
        SkeletonPose& global = Pose(skeleton);
        FillRandomPose(local, static_cast<uint32_t>(parents.size()));
        for (uint32_t i = 0; i < local.m_Count; ++i)
        {
            local.m_X[i].t.w = 0.25f * static_cast<float>(i);
            local.m_X[i].s.w = -1.5f;
        }
        // The size checks are for the short cases, which lack nodes 3 and 5. The value 1e-23 used
        // for node 5 squares to 1e-46, below the smallest float denormal of about 1.4e-45.
        if (local.m_Count > 3)
            local.m_X[3].q = {0, 0, 0, 0};
        // A product whose squares all underflow: its length is 0 though it is not.
        if (local.m_Count > 5)
            local.m_X[5].q = {1e-23f, 0, 0, 0};
        // Has to be filled before the in-place call below, which overwrites the local pose it is
        // built from.
        std::vector<xform> expected(local.m_Count);
        expected[0] = local.m_X[0];
        for (uint32_t i = 1; i < local.m_Count; ++i)
            expected[i] = ComposeXform(expected[static_cast<size_t>(parents[i])], local.m_X[i]);

        // The order of these two calls matters: the separate output needs the local pose intact,
        // and the second call destroys it.
        ComputeGlobalPose(skeleton, local, global);
        ComputeGlobalPose(skeleton, local, local);
        for (uint32_t i = 0; i < local.m_Count; ++i)
        {
            // A byte comparison also tells 0 from -0 and covers the w lanes, which a comparison
            // with a tolerance would miss.
            EXPECT_EQ(std::memcmp(&global.m_X[i], &expected[i], sizeof(xform)), 0)
                << parents.size() << " nodes, node " << i;
            EXPECT_EQ(std::memcmp(&local.m_X[i], &expected[i], sizeof(xform)), 0)
                << parents.size() << " nodes in place, node " << i;
        }
    }
}

TEST_F(KinetraSkeleton, ParentWithAZeroScaleLaneGivesAnIdentityInverse)
{
    // Starts from the defaults, so the zeroed y column is what leaves the parent's matrix without
    // an inverse.
    affine parent;
    parent.c[1] = {0, 0, 0, 0}; // scale y 0
    parent.c[3] = {1, 2, 3, 0};
    affine global;
    global.c[0] = {0, 2, 0, 0};
    global.c[3] = {4, 6, 8, 0};
    const affine local = RelativeAffine(parent, global);
    // The inverse's linear part falls back to identity, so this column passes through unchanged
    // and the translations are simply subtracted: 4 - 1 = 3, 6 - 2 = 4, 8 - 3 = 5.
    EXPECT_EQ(local.c[0].y, 2.0f);
    EXPECT_EQ(local.c[3].x, 3.0f);
    EXPECT_EQ(local.c[3].y, 4.0f);
    EXPECT_EQ(local.c[3].z, 5.0f);
}

TEST_F(KinetraSkeleton, ValuesFillTheChainChannelByChannel)
{
    // Chain root 0 <- 1 <- 2 standing for avatar nodes 3, 4, 5.
    Skeleton& chain = Make({-1, 0, 1});
    Skeleton& avatar = Make({-1, 0, 1, 2, 3, 4});
    SkeletonPose& defaults = Pose(avatar);
    for (uint32_t i = 0; i < 6; ++i)
    {
        // The x translation equals the avatar node's index, so a value taken from the defaults
        // shows which node it came from.
        defaults.m_X[i] = Translation(static_cast<float>(i), 0, 0);
        defaults.m_X[i].q = {0, 0, 0.6f, 0.8f};
    }
    memory::ChainedAllocator blob;
    // Values are stored by type: IDs 1 and 4 become position slots 0 and 1, while the quaternion
    // and the scale each take slot 0 of their own array.
    ValueArrayConstant* constant = kinetra_testing::BuildValueConstant(
        {{1, kPositionType}, {2, kQuaternionType}, {3, kScaleType}, {4, kPositionType}}, blob);
    ValueArray* values = CreateValueArray(*constant, blob);
    values->m_PositionValues[0] = {10, 0, 0, 0};
    values->m_PositionValues[1] = {20, 0, 0, 0};
    values->m_QuaternionValues[0] = {1, 0, 0, 0};
    values->m_ScaleValues[0] = {2, 2, 2, 1};
    std::vector<SkeletonValueMap> map(6);
    // The three entries are the position, quaternion and scale slots, with -1 meaning that the
    // channel has no value.
    map[4] = {0, -1, 0}; // position and scale from values, rotation from the default pose
    map[5] = {1, 0, -1};
    // Translates chain nodes to avatar nodes. The maps and default pose are indexed by avatar
    // node, so chain node 1 uses map[4].
    const int32_t chainIndices[] = {3, 4, 5};

    SkeletonPose& pose = Pose(chain);
    ValuesToSkeletonChain(chain, defaults, *values, map.data(), chainIndices, pose, 2, 0);
    // The default for avatar node 3 has x = 3, so a 0 here shows that nothing was written.
    EXPECT_EQ(pose.m_X[0].t.x, 0.0f); // the stop node is left alone
    EXPECT_EQ(pose.m_X[1].t.x, 10.0f);
    EXPECT_EQ(pose.m_X[1].q.z, 0.6f);
    EXPECT_EQ(pose.m_X[1].s.x, 2.0f);
    EXPECT_EQ(pose.m_X[2].t.x, 20.0f);
    EXPECT_EQ(pose.m_X[2].q.x, 1.0f);
    EXPECT_EQ(pose.m_X[2].s.x, 1.0f); // default pose's scale

    pose.m_X[2].t = {-5, 0, 0, 0};
    // The reverse direction uses the same map: chain node 2 is avatar node 5, whose position slot
    // is 1.
    SkeletonChainToValues(chain, pose, map.data(), chainIndices, *values, 2, 0);
    EXPECT_EQ(values->m_PositionValues[1].x, -5.0f);

    std::vector<SkeletonValueMap> avatarMap(6);
    avatarMap[1] = {1, -1, -1};
    SkeletonPoseToValues(avatar, defaults, avatarMap.data(), *values);
    // Avatar node 1 writes its default x of 1 into position slot 1, over the -5 stored above.
    EXPECT_EQ(values->m_PositionValues[1].x, 1.0f);
}

TEST_F(KinetraSkeleton, SkeletonAndPoseReadBack)
{
    memory::ChainedAllocator blob;
    Skeleton* skeleton = BuildSkeleton({-1, 0, 1}, blob);
    Skeleton* withAxes = CreateSkeleton(3, 1, blob);
    CopySkeleton(*skeleton, *withAxes);
    // Set after CopySkeleton so that it matches the one axes entry allocated for withAxes, and
    // that entry is written out.
    withAxes->m_AxesCount = 1;
    withAxes->m_Node[2].m_AxesId = 0;
    withAxes->m_AxesArray[0].m_Length = 2.5f;
    TypeTree tree;
    kinetra_testing::DescribeBlob(*withAxes, tree);
    const std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(*withAxes, &blob);
    for (int converting = 0; converting < 2; ++converting)
    {
        memory::ChainedAllocator target;
        Skeleton* read = new (target.Allocate(sizeof(Skeleton), 8)) Skeleton();
        EXPECT_TRUE(converting ? kinetra_testing::ConvertingReadBlob(bytes, tree, *read, &target)
                               : kinetra_testing::ReadBlob<StreamRead>(bytes, *read, &target));
        ASSERT_EQ(read->m_Count, 3u);
        // These IDs come from BuildSkeleton, which got none from the caller; node 2 has 1002.
        EXPECT_EQ(read->m_ID[2], 1002u);
        EXPECT_EQ(read->m_Node[2].m_ParentId, 1);
        EXPECT_EQ(read->m_Node[2].m_AxesId, 0);
        ASSERT_EQ(read->m_AxesCount, 1u);
        EXPECT_EQ(read->m_AxesArray[0].m_Length, 2.5f);
        EXPECT_EQ(read->m_AxesArray[0].m_Limit.m_Max.y, -1.0f);
    }

    SkeletonPose* pose = CreateSkeletonPose(*skeleton, blob);
    FillRandomPose(*pose, 4);
    const std::vector<uint8_t> poseBytes = kinetra_testing::WriteBlob(*pose, &blob);
    // 4 bytes of count and three xforms of 12 floats each: 4 + 3 * 48 = 148.
    EXPECT_EQ(poseBytes.size(), 4u + 3 * 48);
    memory::ChainedAllocator target;
    SkeletonPose* read = new (target.Allocate(sizeof(SkeletonPose), 8)) SkeletonPose();
    EXPECT_TRUE(kinetra_testing::ReadBlob<StreamRead>(poseBytes, *read, &target));
    ASSERT_EQ(read->m_Count, 3u);
    EXPECT_EQ(std::memcmp(&read->m_X[2], &pose->m_X[2], sizeof(xform)), 0);
}

TEST_F(KinetraSkeleton, ReadSkeletonWithBrokenIndicesIsRejected)
{
    // Each case breaks one rule. Parents apply to all nodes, the axes index to node 1, and
    // idCountChange is added to the ID count in the written bytes.
    struct Case
    {
        const char* name;
        std::vector<int32_t> parents;
        int32_t axesOfNode1;
        int idCountChange;
        const char* message;
    };
    // Node 0 must be the sole root, and any other parent must have a lower index, because global
    // poses are composed in index order. With one axes entry, the valid axes indices are 0 and -1.
    const Case cases[] = {
        {"root with a parent", {0, 0}, -1, 0, "node 0 has parent 0"},
        {"parent after the node", {-1, 2, 0}, -1, 0, "node 1 has parent 2"},
        {"parent is the node", {-1, 1}, -1, 0, "node 1 has parent 1"},
        {"second root", {-1, -1}, -1, 0, "node 1 has parent -1"},
        {"axes index past the axes", {-1, 0}, 1, 0, "node 1 has axes index 1 of 1"},
        {"negative axes index", {-1, 0}, -2, 0, "node 1 has axes index -2"},
        {"ID count differs", {-1, 0}, -1, 1, "2 nodes but 3 IDs"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        memory::ChainedAllocator blob;
        Skeleton* skeleton = CreateSkeleton(static_cast<uint32_t>(c.parents.size()), 1, blob);
        for (size_t i = 0; i < c.parents.size(); ++i)
            skeleton->m_Node[i].m_ParentId = c.parents[i];
        skeleton->m_Node[1].m_AxesId = c.axesOfNode1;
        std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(*skeleton, &blob);
        if (c.idCountChange != 0)
        {
            // The ID count follows the nodes (4 + 8 per node); add an ID.
            const size_t at = 4 + 8 * c.parents.size();
            uint32_t count;
            std::memcpy(&count, bytes.data() + at, 4);
            count += static_cast<uint32_t>(c.idCountChange);
            std::memcpy(bytes.data() + at, &count, 4);
            // Inserts one zero ID directly after the count. With two nodes the count is at byte 20
            // and the ID goes in at 24, so the stream stays well formed and differs just in having
            // 3 IDs for 2 nodes.
            bytes.insert(bytes.begin() + static_cast<long>(at + 4), 4, 0);
        }
        memory::ChainedAllocator target;
        Skeleton* read = new (target.Allocate(sizeof(Skeleton), 8)) Skeleton();
        LogCapture log;
        log.Expect(c.message, 1);
        // The result is judged by the logged message and the emptied record, not by the return
        // value.
        kinetra_testing::ReadBlob<StreamRead>(bytes, *read, &target);
        // A rejected skeleton loses its counts and its node and ID arrays, so code that loops over
        // m_Count never follows a broken parent index.
        EXPECT_EQ(read->m_Count, 0u);
        EXPECT_EQ(read->m_AxesCount, 0u);
        EXPECT_TRUE(read->m_Node.IsNull());
        EXPECT_TRUE(read->m_ID.IsNull());
    }
}
