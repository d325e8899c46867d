/*
 * Builds, frees, upgrades and validates the record that ties an avatar skeleton to its poses, an
 * optional human and a root-motion chain. The pieces are joined by index maps, arrays whose
 * entries are nodes of another skeleton or -1. A constant made in code gets its maps from
 * CreateAvatarConstant, while one read from older stored data gets the maps it lacks from
 * UpgradeStoredVersion. IsAvatarConstantConsistent compares counts and entries, and shares
 * HumanMapFits with the upgrade to judge the human map.
 */
#include "Runtime/Animation/Kinetra/Avatar/AvatarConstant.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace kinetra
{
namespace
{
// -1 stands for no node and passes whatever the count. With a count of 5, the indices -1 to 4 pass
// while -2 and 5 fail.
bool IndexFits(int32_t index, uint32_t count)
{
    return index >= -1 && (index == -1 || static_cast<uint32_t>(index) < count);
}

// Every entry in range of `count` (or -1 when `allowNone`).
bool EntriesFit(const int32_t* entries, uint32_t entryCount, uint32_t count, bool allowNone)
{
    for (uint32_t i = 0; i < entryCount; ++i)
    {
        if (!IndexFits(entries[i], count) || (!allowNone && entries[i] == -1))
            return false;
    }
    return true;
}

// Zero is a valid node index, not the -1 that means none, so the cleared array is only a defined
// starting state and still has to be filled.
int32_t* AllocateIndexArray(uint32_t count, memory::Allocator& allocator)
{
    int32_t* entries = memory::AllocateArray<int32_t>(allocator, count, 4);
    if (entries != nullptr)
        std::memset(entries, 0, sizeof(int32_t) * count);
    return entries;
}

// Returns false in every case, so a check can report and fail in one return statement. snprintf
// cuts a long message to the buffer size; a null or empty buffer loses only the text.
bool Fail(char* problem, size_t problemSize, const char* format, uint32_t a, uint32_t b)
{
    if (problem != nullptr && problemSize != 0)
        std::snprintf(problem, problemSize, format, a, b);
    return false;
}

uint32_t PoseCount(const OffsetPtr<SkeletonPose>& pose)
{
    return pose.IsNull() ? 0 : pose->m_Count;
}

// The human index map holds the human skeleton's node count of entries, each
// an avatar node or -1.
bool HumanMapFits(const AvatarConstant& constant)
{
    // m_Human is read without a test, so call this only after IsHumanoid has returned true. The
    // count and the null array are tested before EntriesFit, which would otherwise read past the
    // array or through null.
    const uint32_t humanNodes = SkeletonNodeCount(constant.m_Human->m_Skeleton);
    return constant.m_HumanSkeletonIndexCount == humanNodes &&
           (humanNodes == 0 || !constant.m_HumanSkeletonIndexArray.IsNull()) &&
           EntriesFit(constant.m_HumanSkeletonIndexArray.Get(), humanNodes,
                      SkeletonNodeCount(constant.m_AvatarSkeleton), true);
}
} // namespace

uint32_t SkeletonNodeCount(const OffsetPtr<Skeleton>& skeleton)
{
    return skeleton.IsNull() ? 0 : skeleton->m_Count;
}

bool IsHumanoid(const AvatarConstant& constant)
{
    return !constant.m_Human.IsNull() && SkeletonNodeCount(constant.m_Human->m_Skeleton) != 0;
}

// Returns null only when the record itself cannot be allocated. Each map count is set together
// with its array, so a map that could not be allocated stays null with a count of 0.
AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose,
                                     SkeletonPose* defaultPose, Human* human, Skeleton* rootMotionSkeleton,
                                     int32_t rootMotionBoneIndex, const xform& rootMotionBoneX,
                                     memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(AvatarConstant), alignof(AvatarConstant));
    if (storage == nullptr)
        return nullptr;
    AvatarConstant* constant = new (storage) AvatarConstant();
    constant->m_AvatarSkeleton.Set(avatarSkeleton);
    constant->m_AvatarSkeletonPose.Set(avatarSkeletonPose);
    constant->m_DefaultPose.Set(defaultPose);
    constant->m_Human.Set(human);
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;
    constant->m_RootMotionSkeleton.Set(rootMotionSkeleton);

    if (human != nullptr)
    {
        const Skeleton* humanSkeleton = human->m_Skeleton.Get();
        if (humanSkeleton != nullptr && humanSkeleton->m_Count != 0 && avatarSkeleton != nullptr)
        {
            // Sized by the human skeleton, with avatar nodes as values; the reverse map below is
            // the other way round. For 20 human and 50 avatar nodes, this map has 20 entries below
            // 50 (or -1) and the reverse map 50 entries below 20 (or -1).
            int32_t* map = AllocateIndexArray(humanSkeleton->m_Count, allocator);
            if (map != nullptr)
            {
                BuildSkeletonIndexMap(*humanSkeleton, *avatarSkeleton, map);
                constant->m_HumanSkeletonIndexArray.Set(map);
                constant->m_HumanSkeletonIndexCount = humanSkeleton->m_Count;
            }
            int32_t* reverse = AllocateIndexArray(avatarSkeleton->m_Count, allocator);
            if (reverse != nullptr && map != nullptr)
            {
                BuildReverseIndexMap(reverse, map, *humanSkeleton, *avatarSkeleton);
                constant->m_HumanSkeletonReverseIndexArray.Set(reverse);
                constant->m_HumanSkeletonReverseIndexCount = avatarSkeleton->m_Count;
            }
            else
                allocator.Deallocate(reverse);
        }
    }
    else if (rootMotionBoneIndex != -1 && rootMotionSkeleton != nullptr && avatarSkeleton != nullptr)
    {
        // Reached only without a human: a constant with one gets no root-motion map here, even
        // when a bone index and a chain are passed.
        int32_t* map = AllocateIndexArray(rootMotionSkeleton->m_Count, allocator);
        if (map != nullptr)
        {
            BuildSkeletonIndexMap(*rootMotionSkeleton, *avatarSkeleton, map);
            constant->m_RootMotionSkeletonIndexArray.Set(map);
            constant->m_RootMotionSkeletonIndexCount = rootMotionSkeleton->m_Count;
        }
    }
    return constant;
}

// Null parts and bone -1 skip both map branches. The counts all stay 0, which passes
// IsAvatarConstantConsistent.
AvatarConstant* CreateDefaultAvatarConstant(memory::Allocator& allocator)
{
    return CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
}

// The map pointers are read from the record, so the record has to go last. Pass the allocator that
// CreateAvatarConstant used.
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    allocator.Deallocate(constant->m_HumanSkeletonIndexArray.Get());
    allocator.Deallocate(constant->m_HumanSkeletonReverseIndexArray.Get());
    allocator.Deallocate(constant->m_RootMotionSkeletonIndexArray.Get());
    allocator.Deallocate(constant);
}

// Transfer calls this after its last field, because both steps work from skeletons and maps
// already read. Version 1 data can go through both steps, version 2 only through the second,
// version 3 through neither. Without a blob allocator nothing is added.
void AvatarConstant::UpgradeStoredVersion(ConvertingRead& transfer)
{
    memory::Allocator* allocator = blob::GetBlobAllocator(transfer);
    if (allocator == nullptr)
        return;
    Skeleton* avatarSkeleton = m_AvatarSkeleton.Get();
    const uint32_t avatarNodes = SkeletonNodeCount(m_AvatarSkeleton);

    if (transfer.IsVersionSmallerOrEqual(1) && m_RootMotionBoneIndex != -1 && avatarSkeleton != nullptr)
    {
        // The whole avatar skeleton served as the root-motion chain.
        Skeleton* chain = CreateSkeleton(avatarNodes, avatarSkeleton->m_AxesCount, *allocator);
        // A failed chain gives a null pose, so the one test below covers all three allocations. A
        // null map is accepted only when there are no nodes to map.
        SkeletonPose* chainPose = chain != nullptr ? CreateSkeletonPose(*chain, *allocator) : nullptr;
        int32_t* chainMap = AllocateIndexArray(avatarNodes, *allocator);
        if (chain == nullptr || chainPose == nullptr || (avatarNodes != 0 && chainMap == nullptr))
        {
            // The return comes before the fields are assigned, so a failure here never leaves the
            // chain set without its pose or map.
            blob::ReportBlobAllocationFailure("m_RootMotionSkeleton");
            blob::MarkReadFailed(transfer);
            return;
        }
        CopySkeleton(*avatarSkeleton, *chain);
        if (!m_AvatarSkeletonPose.IsNull())
            CopySkeletonPose(*m_AvatarSkeletonPose, *chainPose);
        // The chain copies the avatar skeleton, so node i of one is node i of the other: three
        // nodes give 0, 1, 2.
        for (uint32_t i = 0; i < avatarNodes; ++i)
            chainMap[i] = static_cast<int32_t>(i);
        // The records read before stay in the blob allocator with the rest.
        m_RootMotionSkeleton.Set(chain);
        m_RootMotionSkeletonPose.Set(chainPose);
        m_RootMotionSkeletonIndexArray.Set(chainMap);
        m_RootMotionSkeletonIndexCount = avatarNodes;
    }

    if (transfer.IsVersionSmallerOrEqual(2) && IsHumanoid(*this) && avatarSkeleton != nullptr)
    {
        // The reverse map is built only from a human map that fits: entries
        // out of range would be stored outside it. A map that does not fit
        // leaves the stored reverse map, and the validation of the owner
        // reports it.
        if (!HumanMapFits(*this))
            return;
        int32_t* reverse = AllocateIndexArray(avatarNodes, *allocator);
        if (avatarNodes != 0 && reverse == nullptr)
        {
            blob::ReportBlobAllocationFailure("m_HumanSkeletonReverseIndexArray");
            blob::MarkReadFailed(transfer);
            return;
        }
        BuildReverseIndexMap(reverse, m_HumanSkeletonIndexArray.Get(), *m_Human->m_Skeleton, *avatarSkeleton);
        m_HumanSkeletonReverseIndexArray.Set(reverse);
        m_HumanSkeletonReverseIndexCount = avatarNodes;
    }
}

// The first fault ends the function, so the message describes just that one. The avatar skeleton
// comes first because the later checks measure against its node count.
bool IsAvatarConstantConsistent(const AvatarConstant& constant, bool allowHumanMapRepair, char* problem,
                                size_t problemSize)
{
    const uint32_t avatarNodes = SkeletonNodeCount(constant.m_AvatarSkeleton);
    // A missing skeleton is allowed and counts as 0 nodes; both poses must then be null or empty
    // too.
    if (!constant.m_AvatarSkeleton.IsNull() &&
        !IsSkeletonConsistent(*constant.m_AvatarSkeleton, problem, problemSize))
        return false;
    if (PoseCount(constant.m_AvatarSkeletonPose) != avatarNodes)
        return Fail(problem, problemSize, "its skeleton pose has %u transforms for %u nodes",
                    PoseCount(constant.m_AvatarSkeletonPose), avatarNodes);
    if (PoseCount(constant.m_DefaultPose) != avatarNodes)
        return Fail(problem, problemSize, "its default pose has %u transforms for %u nodes",
                    PoseCount(constant.m_DefaultPose), avatarNodes);
    // Name IDs are optional: a skeleton of 50 nodes may have 0 or 50 of them, while 49 is a fault.
    if (constant.m_SkeletonNameIDCount != 0 && constant.m_SkeletonNameIDCount != avatarNodes)
        return Fail(problem, problemSize, "it has %u bone name IDs for %u nodes",
                    constant.m_SkeletonNameIDCount, avatarNodes);
    if (!IndexFits(constant.m_RootMotionBoneIndex, avatarNodes))
        return Fail(problem, problemSize, "its root-motion bone %u is not one of its %u nodes",
                    static_cast<uint32_t>(constant.m_RootMotionBoneIndex), avatarNodes);

    if (IsHumanoid(constant))
    {
        const uint32_t humanNodes = constant.m_Human->m_Skeleton->m_Count;
        if (constant.m_HumanSkeletonIndexCount != humanNodes && !allowHumanMapRepair)
            return Fail(problem, problemSize, "its human map has %u entries for %u human nodes",
                        constant.m_HumanSkeletonIndexCount, humanNodes);
        // When repair is allowed and the count differs, the entries are not looked at, as the map
        // is to be replaced. A matching count is checked in full, repair or not.
        if (constant.m_HumanSkeletonIndexCount == humanNodes && !HumanMapFits(constant))
            return Fail(problem, problemSize,
                        "its human map names a node outside its %u nodes (%u human nodes)", avatarNodes,
                        humanNodes);
        if (constant.m_HumanSkeletonReverseIndexCount != avatarNodes ||
            (avatarNodes != 0 && constant.m_HumanSkeletonReverseIndexArray.IsNull()))
            return Fail(problem, problemSize, "its reverse human map has %u entries for %u nodes",
                        constant.m_HumanSkeletonReverseIndexCount, avatarNodes);
        if (!EntriesFit(constant.m_HumanSkeletonReverseIndexArray.Get(), avatarNodes, humanNodes, true))
            return Fail(problem, problemSize,
                        "its reverse human map names a node outside the %u human nodes (%u nodes)",
                        humanNodes, avatarNodes);
    }
    else if (constant.m_RootMotionBoneIndex != -1)
    {
        // The root-motion chain's nodes stand for avatar nodes; every one of
        // them must have one, since the chain reads that node's channels.
        const uint32_t chainNodes = SkeletonNodeCount(constant.m_RootMotionSkeleton);
        if (!constant.m_RootMotionSkeleton.IsNull() &&
            !IsSkeletonConsistent(*constant.m_RootMotionSkeleton, problem, problemSize))
            return false;
        if (constant.m_RootMotionSkeletonIndexCount != chainNodes ||
            (chainNodes != 0 && constant.m_RootMotionSkeletonIndexArray.IsNull()))
            return Fail(problem, problemSize, "its root-motion map has %u entries for %u chain nodes",
                        constant.m_RootMotionSkeletonIndexCount, chainNodes);
        if (!EntriesFit(constant.m_RootMotionSkeletonIndexArray.Get(), chainNodes, avatarNodes, false))
            return Fail(problem, problemSize,
                        "its root-motion map names a node outside its %u nodes (%u chain nodes)", avatarNodes,
                        chainNodes);
        // A chain without a pose is accepted, which constants from CreateAvatarConstant depend on
        // because it sets none.
        const uint32_t chainPose = PoseCount(constant.m_RootMotionSkeletonPose);
        if (chainPose != 0 && chainPose != chainNodes)
            return Fail(problem, problemSize, "its root-motion pose has %u transforms for %u chain nodes",
                        chainPose, chainNodes);
    }
    return true;
}
} // namespace kinetra
