#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Animation/Kinetra/Blob/OffsetPtrTransfer.h"
#include "Runtime/Animation/Kinetra/Human/Human.h"
#include "Runtime/Animation/Kinetra/Math/Float4.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Runtime/Animation/Kinetra/Skeleton/Skeleton.h"

namespace kinetra
{
// The immutable description of a rig: the avatar's skeleton with its
// reference poses and bone name IDs, an optional human with the maps between
// the human and the avatar skeleton, and the chain that carries generic root
// motion.
struct alignas(16) AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> m_DefaultPose;
    uint32_t m_SkeletonNameIDCount = 0;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<Human> m_Human;
    uint32_t m_HumanSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray;
    uint32_t m_HumanSkeletonReverseIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionBoneIndex = -1;
    xform m_RootMotionBoneX;
    OffsetPtr<Skeleton> m_RootMotionSkeleton;
    OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
    uint32_t m_RootMotionSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray;

    static const char* GetTypeString() { return "AvatarConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TransferOffsetPtr(transfer, "m_AvatarSkeleton", m_AvatarSkeleton);
        TransferOffsetPtr(transfer, "m_AvatarSkeletonPose", m_AvatarSkeletonPose);
        TransferOffsetPtr(transfer, "m_DefaultPose", m_DefaultPose);
        TransferOffsetPtrArray(transfer, "m_SkeletonNameIDArray", m_SkeletonNameIDArray,
                               m_SkeletonNameIDCount);
        TransferOffsetPtr(transfer, "m_Human", m_Human);
        TransferOffsetPtrArray(transfer, "m_HumanSkeletonIndexArray", m_HumanSkeletonIndexArray,
                               m_HumanSkeletonIndexCount);
        TransferOffsetPtrArray(transfer, "m_HumanSkeletonReverseIndexArray", m_HumanSkeletonReverseIndexArray,
                               m_HumanSkeletonReverseIndexCount);
        transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
        transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
        TransferOffsetPtr(transfer, "m_RootMotionSkeleton", m_RootMotionSkeleton);
        TransferOffsetPtr(transfer, "m_RootMotionSkeletonPose", m_RootMotionSkeletonPose);
        TransferOffsetPtrArray(transfer, "m_RootMotionSkeletonIndexArray", m_RootMotionSkeletonIndexArray,
                               m_RootMotionSkeletonIndexCount);
        transfer.Align();
        if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
            UpgradeStoredVersion(transfer);
    }

    // Version 1 kept no root-motion chain (the whole skeleton served as one);
    // version 2 kept no reverse map.
    void UpgradeStoredVersion(ConvertingRead& transfer);
};

// Builds a constant over the given parts (null stays null; the parts remain
// the caller's) with the index maps between its skeletons.
AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose,
                                     SkeletonPose* defaultPose, Human* human, Skeleton* rootMotionSkeleton,
                                     int32_t rootMotionBoneIndex, const xform& rootMotionBoneX,
                                     memory::Allocator& allocator);
// The constant of an animator without avatar: no parts, no root-motion bone.
AvatarConstant* CreateDefaultAvatarConstant(memory::Allocator& allocator);
// Gives back the index maps and the record; null is ignored.
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);

// True when the constant has a human whose skeleton has nodes.
bool IsHumanoid(const AvatarConstant& constant);
// Node count of a skeleton pointer, 0 for null.
uint32_t SkeletonNodeCount(const OffsetPtr<Skeleton>& skeleton);

// The evaluation indexes every skeleton, pose and map of a constant by the
// indices the constant itself stores. True when each of them lies in range
// of the skeleton it names (or is -1) and every array has its skeleton's
// node count; otherwise a message naming the first fault goes to `problem`.
// A human index map whose count differs from the human skeleton's is
// accepted when `allowHumanMapRepair` is set (the owner rebuilds that map).
bool IsAvatarConstantConsistent(const AvatarConstant& constant, bool allowHumanMapRepair, char* problem,
                                size_t problemSize);
} // namespace kinetra
