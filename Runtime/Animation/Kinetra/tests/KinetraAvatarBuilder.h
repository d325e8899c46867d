#pragma once

// Avatar constants for tests, built through a blob allocator: a generic
// avatar of 10 nodes (optionally with a root-motion bone and its chain), and
// a humanoid whose avatar skeleton is a root node above the test human's
// skeleton (avatar node i + 1 plays human node i).

#include <cstdint>
#include <vector>

#include "Runtime/Animation/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/tests/KinetraHumanBuilder.h"
#include "Runtime/Animation/Kinetra/tests/KinetraSkeletonBuilder.h"

namespace kinetra_testing
{
constexpr uint32_t kGenericAvatarNodeCount = 10;
// Node 0 the root; 1 hips with 2, 3, 4 a spine chain and 5, 6 and 7, 8 two
// legs; 9 a prop under the root.
inline const std::vector<int32_t>& GenericAvatarParents()
{
    static const std::vector<int32_t> kParents = {-1, 0, 1, 2, 3, 1, 5, 1, 7, 0};
    return kParents;
}

inline kinetra::SkeletonPose* BuildReferencePose(const kinetra::Skeleton& skeleton,
                                                 kinetra::memory::Allocator& allocator, uint32_t seed)
{
    kinetra::SkeletonPose* pose = kinetra::CreateSkeletonPose(skeleton, allocator);
    FillRandomPose(*pose, seed, true);
    return pose;
}

// The chain from the root to `bone` of `skeleton` as its own skeleton, with
// the IDs of the nodes it stands for.
inline kinetra::Skeleton* BuildChainSkeleton(const kinetra::Skeleton& skeleton, int32_t bone,
                                             kinetra::memory::Allocator& allocator)
{
    std::vector<int32_t> path;
    for (int32_t node = bone; node != -1; node = skeleton.m_Node[node].m_ParentId)
        path.insert(path.begin(), node);
    std::vector<int32_t> parents;
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < path.size(); ++i)
    {
        parents.push_back(static_cast<int32_t>(i) - 1);
        ids.push_back(skeleton.m_ID[path[i]]);
    }
    return BuildSkeleton(parents, allocator, ids);
}

// With rootMotionBone -1 the avatar has no root-motion chain.
inline kinetra::AvatarConstant* BuildGenericAvatar(kinetra::memory::Allocator& allocator,
                                                   int32_t rootMotionBone = -1)
{
    kinetra::Skeleton* skeleton = BuildSkeleton(GenericAvatarParents(), allocator);
    kinetra::SkeletonPose* pose = BuildReferencePose(*skeleton, allocator, 11);
    kinetra::SkeletonPose* defaults = BuildReferencePose(*skeleton, allocator, 12);
    kinetra::Skeleton* chain =
        rootMotionBone != -1 ? BuildChainSkeleton(*skeleton, rootMotionBone, allocator) : nullptr;
    const kinetra::xform boneX = rootMotionBone != -1 ? pose->m_X[rootMotionBone] : kinetra::xform();
    return kinetra::CreateAvatarConstant(skeleton, pose, defaults, nullptr, chain, rootMotionBone, boneX,
                                         allocator);
}

constexpr uint32_t kHumanoidAvatarNodeCount = kHumanNodeCount + 1;

// The test human under an avatar root node (ID 1); `dropNode`, when not -1,
// is a human node whose avatar node gets an ID of its own, so that it is
// missing from the human map.
inline kinetra::AvatarConstant* BuildHumanoidAvatar(kinetra::memory::Allocator& allocator,
                                                    int32_t dropNode = -1)
{
    kinetra::Human* human = BuildHuman(allocator);
    const kinetra::Skeleton& humanSkeleton = *human->m_Skeleton;
    std::vector<int32_t> parents = {-1};
    std::vector<uint32_t> ids = {1};
    for (uint32_t node = 0; node < humanSkeleton.m_Count; ++node)
    {
        parents.push_back(humanSkeleton.m_Node[node].m_ParentId + 1);
        ids.push_back(static_cast<int32_t>(node) == dropNode ? 5000u + node : humanSkeleton.m_ID[node]);
    }
    kinetra::Skeleton* skeleton = BuildSkeleton(parents, allocator, ids);
    kinetra::SkeletonPose* pose = kinetra::CreateSkeletonPose(*skeleton, allocator);
    for (uint32_t node = 0; node < humanSkeleton.m_Count; ++node)
        pose->m_X[node + 1] = human->m_SkeletonPose->m_X[node];
    kinetra::SkeletonPose* defaults = kinetra::CreateSkeletonPose(*skeleton, allocator);
    kinetra::CopySkeletonPose(*pose, *defaults);
    return kinetra::CreateAvatarConstant(skeleton, pose, defaults, human, nullptr, -1, kinetra::xform(),
                                         allocator);
}
} // namespace kinetra_testing

namespace kinetra_testing
{
// The test human under a root node of its own skeleton (ID 1, no axes):
// human node i becomes node i + 1, so that the hips are not the root.
inline kinetra::Human* BuildRootedHuman(kinetra::memory::Allocator& allocator)
{
    using namespace kinetra;
    Human* human = BuildHuman(allocator);
    const Skeleton& inner = *human->m_Skeleton;
    Skeleton* skeleton = CreateSkeleton(inner.m_Count + 1, inner.m_AxesCount, allocator);
    skeleton->m_ID[0] = 1;
    for (uint32_t node = 0; node < inner.m_Count; ++node)
    {
        skeleton->m_Node[node + 1].m_ParentId = inner.m_Node[node].m_ParentId + 1;
        skeleton->m_Node[node + 1].m_AxesId = inner.m_Node[node].m_AxesId;
        skeleton->m_ID[node + 1] = inner.m_ID[node];
    }
    for (uint32_t axes = 0; axes < inner.m_AxesCount; ++axes)
        skeleton->m_AxesArray[axes] = inner.m_AxesArray[axes];
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    for (uint32_t node = 0; node < inner.m_Count; ++node)
        pose->m_X[node + 1] = human->m_SkeletonPose->m_X[node];
    human->m_Skeleton.Set(skeleton);
    human->m_SkeletonPose.Set(pose);
    for (int32_t& index : human->m_HumanBoneIndex)
        index += 1;
    for (Hand* hand : {human->m_LeftHand.Get(), human->m_RightHand.Get()})
        for (int32_t& index : hand->m_HandBoneIndex)
            index += 1;
    return human;
}
} // namespace kinetra_testing

namespace kinetra_testing
{
// A humanoid whose avatar skeleton is the rooted test human's own hierarchy
// (avatar node i plays human node i).
inline kinetra::AvatarConstant* BuildRootedHumanoidAvatar(kinetra::memory::Allocator& allocator)
{
    using namespace kinetra;
    Human* human = BuildRootedHuman(allocator);
    const Skeleton& humanSkeleton = *human->m_Skeleton;
    std::vector<int32_t> parents;
    std::vector<uint32_t> ids;
    for (uint32_t node = 0; node < humanSkeleton.m_Count; ++node)
    {
        parents.push_back(humanSkeleton.m_Node[node].m_ParentId);
        ids.push_back(humanSkeleton.m_ID[node]);
    }
    Skeleton* skeleton = BuildSkeleton(parents, allocator, ids);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    CopySkeletonPose(*human->m_SkeletonPose, *pose);
    SkeletonPose* defaults = CreateSkeletonPose(*skeleton, allocator);
    CopySkeletonPose(*pose, *defaults);
    return CreateAvatarConstant(skeleton, pose, defaults, human, nullptr, -1, xform(), allocator);
}
} // namespace kinetra_testing
