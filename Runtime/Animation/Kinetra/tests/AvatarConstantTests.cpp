/*
 * Checks how avatar constants, and the memory, workspace, input and output records made from them,
 * are built, stored, read back and validated. The avatar tests build a generic or humanoid avatar
 * in a chained allocator and pass it through a blob round trip, the consistency check or a record
 * factory. Older layouts are imitated by a wrapper that writes a current constant under the old
 * field names, so the converting reader has to supply what those versions lacked. Records made on
 * the heap allocator are destroyed explicitly by the test that made them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/Avatar/AvatarMemory.h"
#include "Runtime/Serialize/PackedBlobWriter.h"
#include "Runtime/Animation/Kinetra/tests/KinetraAvatarBuilder.h"
#include "Runtime/Animation/Kinetra/tests/KinetraBuilders.h"

using namespace kinetra;
using kinetra_testing::kGenericAvatarNodeCount;
using kinetra_testing::kHumanNodeCount;
using kinetra_testing::kHumanoidAvatarNodeCount;

namespace
{
// An avatar constant as older files stored it: version 1 with the old names
// of the skeleton and its pose and no root-motion chain, or version 2
// without the reverse human map.
struct OldAvatarConstant
{
    int version = 1;
    // Borrowed, and dereferenced by Transfer without a null check, so it must be set before the
    // wrapper is written or described.
    AvatarConstant* current = nullptr;

    static const char* GetTypeString() { return "AvatarConstant"; }
    // Goes straight to the fields of the borrowed constant, so the data are those of a newly built
    // avatar and only the layout is old. Neither version writes the reverse human map or the
    // skeleton name IDs, and version 1 ends after m_RootMotionBoneX.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        AvatarConstant& c = *current;
        transfer.SetVersion(version);
        TransferOffsetPtr(transfer, version == 1 ? "m_Skeleton" : "m_AvatarSkeleton", c.m_AvatarSkeleton);
        TransferOffsetPtr(transfer, version == 1 ? "m_SkeletonPose" : "m_AvatarSkeletonPose",
                          c.m_AvatarSkeletonPose);
        TransferOffsetPtr(transfer, "m_DefaultPose", c.m_DefaultPose);
        TransferOffsetPtr(transfer, "m_Human", c.m_Human);
        TransferOffsetPtrArray(transfer, "m_HumanSkeletonIndexArray", c.m_HumanSkeletonIndexArray,
                               c.m_HumanSkeletonIndexCount);
        transfer.Transfer(c.m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
        transfer.Transfer(c.m_RootMotionBoneX, "m_RootMotionBoneX");
        if (version >= 2)
        {
            TransferOffsetPtr(transfer, "m_RootMotionSkeleton", c.m_RootMotionSkeleton);
            TransferOffsetPtr(transfer, "m_RootMotionSkeletonPose", c.m_RootMotionSkeletonPose);
            TransferOffsetPtrArray(transfer, "m_RootMotionSkeletonIndexArray",
                                   c.m_RootMotionSkeletonIndexArray, c.m_RootMotionSkeletonIndexCount);
        }
    }
};

// Bytes and type tree must come from the same wrapper at the same version, or the tree would
// describe fields the bytes do not hold. The result tells only whether the read went through;
// callers check consistency separately.
bool ReadStored(OldAvatarConstant& stored, AvatarConstant& target, memory::Allocator& blob)
{
    const std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(stored, &blob);
    TypeTree tree;
    kinetra_testing::DescribeBlob(stored, tree);
    return kinetra_testing::ConvertingReadBlob(bytes, tree, target, &blob);
}

// Also holds the checker to its message: the text must be empty exactly when the constant is
// consistent. A mismatch is a non-fatal failure and the verdict is still returned, so a test can
// expect either answer.
bool Consistent(const AvatarConstant& constant, bool allowRepair = false)
{
    char problem[160] = {};
    const bool consistent = IsAvatarConstantConsistent(constant, allowRepair, problem, sizeof(problem));
    EXPECT_EQ(consistent, problem[0] == '\0') << problem;
    return consistent;
}

std::vector<uint8_t> Pack(const AvatarMemory& memory, uint32_t flags = 0)
{
    dynamic_array<uint8_t> buffer;
    PackedBlobWriter writer(buffer, flags, -2);
    WriteAvatarMemory(memory, writer);
    // Back at zero only if each block opened during the write was closed again.
    EXPECT_EQ(writer.GetBlockDepth(), 0u);
    return std::vector<uint8_t>(buffer.begin(), buffer.end());
}

// Uses memcpy because a packed field may start at an offset that does not suit the alignment of T.
// The range is not checked, so tests assert the size of the bytes first.
template <class T> T At(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Exchanges bytes from both ends towards the middle: for a 4-byte float, bytes 0 and 3, then 1 and
// 2.
template <class T> T Swapped(T value)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i)
        std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}
} // namespace

TEST(KinetraAvatarConstant, AGenericAvatarWithoutRootMotionBoneHasNoIndexArrays)
{
    memory::ChainedAllocator blob;
    const AvatarConstant* constant = kinetra_testing::BuildGenericAvatar(blob);
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->m_HumanSkeletonIndexCount, 0u);
    EXPECT_TRUE(constant->m_HumanSkeletonIndexArray.IsNull());
    EXPECT_TRUE(constant->m_HumanSkeletonReverseIndexArray.IsNull());
    EXPECT_TRUE(constant->m_RootMotionSkeletonIndexArray.IsNull());
    EXPECT_EQ(constant->m_SkeletonNameIDCount, 0u);
    EXPECT_TRUE(constant->m_RootMotionSkeletonPose.IsNull());
    EXPECT_FALSE(IsHumanoid(*constant));
    EXPECT_TRUE(Consistent(*constant));

    // The default constant has no skeleton at all and must still count as consistent, with -1
    // standing for no root-motion bone.
    const AvatarConstant* fallback = CreateDefaultAvatarConstant(blob);
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(fallback->m_AvatarSkeleton.IsNull());
    EXPECT_EQ(fallback->m_RootMotionBoneIndex, -1);
    EXPECT_TRUE(Consistent(*fallback));
}

TEST(KinetraAvatarConstant, ARootMotionBoneMapsItsChainToTheAvatarNodes)
{
    memory::KinetraAllocator heap(kMemAnimation);
    memory::ChainedAllocator blob;
    AvatarConstant* constant = kinetra_testing::BuildGenericAvatar(blob, 4);
    // For bone 4 the chain holds avatar nodes 0 to 4, so it has five nodes and entry i of its map
    // is i.
    ASSERT_EQ(constant->m_RootMotionSkeletonIndexCount, 5u);
    const std::vector<int32_t> expected = {0, 1, 2, 3, 4};
    EXPECT_EQ(std::vector<int32_t>(constant->m_RootMotionSkeletonIndexArray.Get(),
                                   constant->m_RootMotionSkeletonIndexArray.Get() + 5),
              expected);
    EXPECT_TRUE(constant->m_HumanSkeletonIndexArray.IsNull());
    EXPECT_TRUE(Consistent(*constant));

    // The heap-built constant gives its maps back on destruction.
    AvatarConstant* owned = CreateAvatarConstant(constant->m_AvatarSkeleton.Get(), nullptr, nullptr, nullptr,
                                                 constant->m_RootMotionSkeleton.Get(), 4, xform(), heap);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->m_RootMotionSkeletonIndexCount, 5u);
    DestroyAvatarConstant(owned, heap);
    // Destroying null has to be a no-op.
    DestroyAvatarConstant(nullptr, heap);
}

TEST(KinetraAvatarConstant, AHumanNodeMissingFromTheAvatarMapsToNone)
{
    memory::ChainedAllocator blob;
    // The builder puts human node n at avatar node n + 1, because avatar node 0 is an extra root.
    // Dropping human node 7 keeps the avatar node count: node 8 still exists but stands for no
    // human node.
    const int32_t dropped = 7;
    const AvatarConstant* constant = kinetra_testing::BuildHumanoidAvatar(blob, dropped);
    ASSERT_TRUE(IsHumanoid(*constant));
    ASSERT_EQ(constant->m_HumanSkeletonIndexCount, kHumanNodeCount);
    ASSERT_EQ(constant->m_HumanSkeletonReverseIndexCount, kHumanoidAvatarNodeCount);
    for (uint32_t node = 0; node < kHumanNodeCount; ++node)
        EXPECT_EQ(constant->m_HumanSkeletonIndexArray[node],
                  static_cast<int32_t>(node) == dropped ? -1 : static_cast<int32_t>(node + 1));
    // The reverse map mirrors the forward one. Forward entry 7 and reverse entry 8 are both -1,
    // while reverse entry 9 leads back to human node 8, so the gap does not shift later nodes.
    EXPECT_EQ(constant->m_HumanSkeletonReverseIndexArray[0], -1) << "the avatar root plays no human node";
    EXPECT_EQ(constant->m_HumanSkeletonReverseIndexArray[dropped + 1], -1);
    EXPECT_EQ(constant->m_HumanSkeletonReverseIndexArray[dropped + 2], dropped + 1);
    EXPECT_TRUE(Consistent(*constant));
}

TEST(KinetraAvatarConstant, AHumanoidConstantSurvivesEveryStreamForm)
{
    memory::ChainedAllocator blob;
    AvatarConstant* constant = kinetra_testing::BuildHumanoidAvatar(blob, 3);
    constant->m_RootMotionBoneX.t = {1, 2, 3, 0};
    const std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(*constant, &blob);
    TypeTree tree;
    kinetra_testing::DescribeBlob(*constant, tree);
    EXPECT_EQ(tree.Root().Version(), 3);

    // Form 0 reads the bytes directly in the current layout, form 1 goes through the type tree.
    // Both must give the same constant, each in its own allocator so that the first read cannot
    // help the second.
    for (int form = 0; form < 2; ++form)
    {
        SCOPED_TRACE(form);
        memory::ChainedAllocator readBlob;
        AvatarConstant read;
        ASSERT_TRUE(form == 0 ? kinetra_testing::ReadBlob<StreamRead>(bytes, read, &readBlob)
                              : kinetra_testing::ConvertingReadBlob(bytes, tree, read, &readBlob));
        ASSERT_TRUE(IsHumanoid(read));
        EXPECT_EQ(read.m_AvatarSkeleton->m_Count, kHumanoidAvatarNodeCount);
        // Fatal checks, because the memcmp calls below would run past a shorter array.
        ASSERT_EQ(read.m_HumanSkeletonIndexCount, kHumanNodeCount);
        ASSERT_EQ(read.m_HumanSkeletonReverseIndexCount, kHumanoidAvatarNodeCount);
        EXPECT_EQ(0,
                  std::memcmp(read.m_HumanSkeletonIndexArray.Get(), constant->m_HumanSkeletonIndexArray.Get(),
                              sizeof(int32_t) * kHumanNodeCount));
        EXPECT_EQ(0, std::memcmp(read.m_HumanSkeletonReverseIndexArray.Get(),
                                 constant->m_HumanSkeletonReverseIndexArray.Get(),
                                 sizeof(int32_t) * kHumanoidAvatarNodeCount));
        EXPECT_EQ(read.m_RootMotionBoneX.t.z, 3.0f);
        EXPECT_TRUE(Consistent(read));
    }
}

TEST(KinetraAvatarConstant, AVersionOneRootMotionBoneReadsTheWholeSkeletonAsItsChain)
{
    memory::ChainedAllocator blob;
    AvatarConstant* built = kinetra_testing::BuildGenericAvatar(blob);
    // Set after the build, so the constant names a bone but has no chain, which is all that a
    // version 1 stream can express.
    built->m_RootMotionBoneIndex = 6;
    OldAvatarConstant stored;
    stored.current = built;

    AvatarConstant read;
    ASSERT_TRUE(ReadStored(stored, read, blob));
    ASSERT_EQ(read.m_AvatarSkeleton->m_Count, kGenericAvatarNodeCount) << "read under its old name";
    ASSERT_EQ(read.m_AvatarSkeletonPose->m_Count, kGenericAvatarNodeCount);
    // Version 1 does not store which nodes lead to the bone, so the reader takes the complete
    // avatar skeleton as the chain. It is not cut down to what bone 6 needs, and its map is the
    // identity.
    const Skeleton& chain = *read.m_RootMotionSkeleton;
    ASSERT_EQ(chain.m_Count, kGenericAvatarNodeCount);
    ASSERT_EQ(read.m_RootMotionSkeletonIndexCount, kGenericAvatarNodeCount);
    ASSERT_EQ(read.m_RootMotionSkeletonPose->m_Count, kGenericAvatarNodeCount);
    for (uint32_t i = 0; i < kGenericAvatarNodeCount; ++i)
    {
        EXPECT_EQ(read.m_RootMotionSkeletonIndexArray[i], static_cast<int32_t>(i));
        EXPECT_EQ(chain.m_Node[i].m_ParentId, read.m_AvatarSkeleton->m_Node[i].m_ParentId);
        EXPECT_EQ(chain.m_ID[i], read.m_AvatarSkeleton->m_ID[i]);
        EXPECT_EQ(read.m_RootMotionSkeletonPose->m_X[i].t.x, read.m_AvatarSkeletonPose->m_X[i].t.x);
    }
    EXPECT_TRUE(Consistent(read));

    // Without a root-motion bone nothing is built.
    built->m_RootMotionBoneIndex = -1;
    AvatarConstant plain;
    ASSERT_TRUE(ReadStored(stored, plain, blob));
    EXPECT_EQ(plain.m_RootMotionSkeletonIndexCount, 0u);
    EXPECT_EQ(SkeletonNodeCount(plain.m_RootMotionSkeleton), 0u);
}

TEST(KinetraAvatarConstant, AVersionTwoHumanoidRebuildsItsReverseMap)
{
    memory::ChainedAllocator blob;
    // The dropped node gives the stored human map a -1 entry, which the rebuild must skip and not
    // use as an index.
    AvatarConstant* built = kinetra_testing::BuildHumanoidAvatar(blob, 2);
    OldAvatarConstant stored;
    stored.version = 2;
    stored.current = built;

    AvatarConstant read;
    ASSERT_TRUE(ReadStored(stored, read, blob));
    ASSERT_EQ(read.m_HumanSkeletonReverseIndexCount, kHumanoidAvatarNodeCount);
    // The version 2 stream does not carry this map, so equal bytes mean that the reader inverted
    // the human map just as the builder did.
    EXPECT_EQ(0, std::memcmp(read.m_HumanSkeletonReverseIndexArray.Get(),
                             built->m_HumanSkeletonReverseIndexArray.Get(),
                             sizeof(int32_t) * kHumanoidAvatarNodeCount));
    EXPECT_TRUE(Consistent(read));

    // A stored map that names a node outside the avatar is not followed.
    built->m_HumanSkeletonIndexArray[5] = 900;
    AvatarConstant bad;
    // The read itself still succeeds and leaves the reverse map empty. Only the consistency check
    // reports the bad index, so a successful read is not enough to accept a constant.
    ASSERT_TRUE(ReadStored(stored, bad, blob));
    EXPECT_EQ(bad.m_HumanSkeletonReverseIndexCount, 0u);
    EXPECT_FALSE(Consistent(bad));
}

TEST(KinetraAvatarConstant, IndicesOutsideTheirSkeletonsAreFound)
{
    struct Case
    {
        const char* name;
        bool human;
        void (*spoil)(AvatarConstant&);
        // Passed on as allowRepair: the rows with true must be rejected even when repair is
        // allowed.
        bool repairAllowed;
    };
    // Each row breaks one rule. Bones and map entries must name existing nodes, and -1 is the only
    // value for no bone; the chain map may not hold -1; parents come before their children; counts
    // must fit their skeletons. The short chain map, for example, has 2 entries for a chain of 5
    // nodes.
    const Case cases[] = {
        {"root-motion bone past the nodes", false, [](AvatarConstant& c) { c.m_RootMotionBoneIndex = 10; },
         false},
        {"root-motion bone below -1", false, [](AvatarConstant& c) { c.m_RootMotionBoneIndex = -2; }, false},
        {"chain node without avatar node", false,
         [](AvatarConstant& c) { c.m_RootMotionSkeletonIndexArray[1] = -1; }, false},
        {"chain map too short", false, [](AvatarConstant& c) { c.m_RootMotionSkeletonIndexCount = 2; },
         false},
        {"pose count", false, [](AvatarConstant& c) { c.m_AvatarSkeletonPose->m_Count = 3; }, false},
        {"default pose count", false, [](AvatarConstant& c) { c.m_DefaultPose->m_Count = 11; }, false},
        {"name IDs", false, [](AvatarConstant& c) { c.m_SkeletonNameIDCount = 4; }, false},
        {"parent after child", false, [](AvatarConstant& c) { c.m_AvatarSkeleton->m_Node[2].m_ParentId = 5; },
         false},
        {"human map entry", true, [](AvatarConstant& c) { c.m_HumanSkeletonIndexArray[4] = 100; }, true},
        {"human map count", true, [](AvatarConstant& c) { c.m_HumanSkeletonIndexCount = 18; }, false},
        {"reverse map entry", true, [](AvatarConstant& c) { c.m_HumanSkeletonReverseIndexArray[4] = 60; },
         true},
        {"reverse map count", true, [](AvatarConstant& c) { c.m_HumanSkeletonReverseIndexCount = 3; }, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        memory::ChainedAllocator blob;
        AvatarConstant* constant = test.human ? kinetra_testing::BuildHumanoidAvatar(blob)
                                              : kinetra_testing::BuildGenericAvatar(blob, 4);
        // Checked before the damage, so a later rejection can only come from the spoiled field.
        ASSERT_TRUE(Consistent(*constant));
        test.spoil(*constant);
        EXPECT_FALSE(Consistent(*constant, test.repairAllowed));
    }

    // A human map of another length waits for its owner's repair.
    memory::ChainedAllocator blob;
    AvatarConstant* constant = kinetra_testing::BuildHumanoidAvatar(blob);
    // The table rejects this same count with repair off. With repair on it is tolerated, unlike a
    // map entry that is out of range.
    constant->m_HumanSkeletonIndexCount = 18;
    EXPECT_TRUE(Consistent(*constant, true));
}

TEST(KinetraAvatarMemory, AFreshMemoryPacksToItsFieldsInOrder)
{
    memory::KinetraAllocator heap(kMemAnimation);
    memory::ChainedAllocator blob;
    const AvatarConstant* constant = kinetra_testing::BuildGenericAvatar(blob);
    AvatarMemory* memory = CreateAvatarMemory(*constant, heap);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % 16, 0u);
    EXPECT_TRUE(memory->m_FirstEval);
    EXPECT_FALSE(memory->m_SkeletonPoseOutputReady);
    EXPECT_EQ(memory->m_PivotWeight, 0.5f);
    // The fields are packed without padding: three transforms of 48 bytes make 144, the pivot adds
    // 16, its weight 4 and the two flags one byte each, 166 in total.
    EXPECT_EQ(GetPackedAvatarMemorySize(), 166u);

    memory->m_LeftFootX.t.y = 2.5f;
    memory->m_Pivot = {0, 0, 7, 0};
    const std::vector<uint8_t> bytes = Pack(*memory);
    ASSERT_EQ(bytes.size(), 166u);
    EXPECT_EQ(At<float>(bytes, 12 * 4 + 28), 1.0f) << "the avatar rotation's w";
    // The left foot follows the avatar transform and so starts at 48; y is the second float of its
    // translation.
    EXPECT_EQ(At<float>(bytes, 48 + 4), 2.5f);
    EXPECT_EQ(At<float>(bytes, 144 + 8), 7.0f);
    EXPECT_EQ(At<float>(bytes, 160), 0.5f);
    EXPECT_EQ(bytes[164], 1);
    EXPECT_EQ(bytes[165], 0);

    // Bytes are swapped within each value, so size and offsets stay the same and a one-byte flag
    // looks alike in both forms.
    const std::vector<uint8_t> swapped = Pack(*memory, PackedBlobWriter::kSwapBytesFlag);
    ASSERT_EQ(swapped.size(), 166u);
    EXPECT_EQ(Swapped(At<float>(swapped, 48 + 4)), 2.5f);
    EXPECT_EQ(Swapped(At<float>(swapped, 160)), 0.5f);
    EXPECT_EQ(swapped[164], 1);
    DestroyAvatarMemory(memory, heap);
}

TEST(KinetraAvatarMemory, TheOutputHoldsWhatTheAvatarAndObjectNeed)
{
    struct Case
    {
        bool human;
        int32_t rootMotionBone;
        bool hierarchy;
        bool applyRootMotion;
        bool local, matrix, record;
    };
    // Each row expects either the local or the matrix pose, not both: local for a humanoid with
    // hierarchy, matrix otherwise, even for a generic avatar with hierarchy. The record needs at
    // least one of a human, a root-motion bone or applied root motion. So {false, 4, false, false}
    // gets a matrix pose and, because of bone 4, a record.
    const Case cases[] = {
        {true, -1, true, false, true, false, true},    {true, -1, false, false, false, true, true},
        {false, -1, false, false, false, true, false}, {false, -1, true, false, false, true, false},
        {false, 4, false, false, false, true, true},   {false, -1, false, true, false, true, true},
    };
    memory::KinetraAllocator heap(kMemAnimation);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << test.human << test.rootMotionBone << test.hierarchy << test.applyRootMotion);
        memory::ChainedAllocator blob;
        const AvatarConstant* constant = test.human
                                             ? kinetra_testing::BuildHumanoidAvatar(blob)
                                             : kinetra_testing::BuildGenericAvatar(blob, test.rootMotionBone);
        AvatarEvalOutput* output =
            CreateAvatarEvalOutput(*constant, test.hierarchy, test.applyRootMotion, heap);
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(output->m_LocalPose != nullptr, test.local);
        EXPECT_EQ(output->m_MatrixPose != nullptr, test.matrix);
        EXPECT_EQ(output->m_RootMotion != nullptr, test.record);
        EXPECT_EQ(output->m_HumanPoses[0] != nullptr && output->m_HumanPoses[1] != nullptr, test.human);
        const uint32_t nodes = constant->m_AvatarSkeleton->m_Count;
        if (output->m_LocalPose != nullptr)
        {
            EXPECT_EQ(output->m_LocalPose->m_Count, nodes);
        }
        if (output->m_MatrixPose != nullptr)
        {
            EXPECT_EQ(output->m_MatrixPose->m_Count, nodes);
        }
        if (test.human)
        {
            EXPECT_EQ(output->m_HumanPoses[1]->m_GoalArray[0].m_WeightT, 0.0f);
        }

        AvatarWorkspace* workspace = CreateAvatarWorkspace(*constant, heap);
        ASSERT_NE(workspace, nullptr);
        for (const SkeletonPose* pose : workspace->m_HumanPoses)
        {
            ASSERT_EQ(pose != nullptr, test.human);
            if (pose != nullptr)
            {
                // Workspace poses follow the human skeleton, so their length differs in meaning
                // from the avatar node count compared above.
                EXPECT_EQ(pose->m_Count, kHumanNodeCount);
            }
        }
        EXPECT_FALSE(workspace->m_SolveGoals);
        AvatarEvalInput* input = CreateAvatarEvalInput(*constant, heap);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->m_TargetIndex, -1);
        EXPECT_EQ(input->m_TargetTime, 1.0f);

        DestroyAvatarEvalInput(input, heap);
        DestroyAvatarWorkspace(workspace, heap);
        DestroyAvatarEvalOutput(output, heap);
    }
    // The default constant has nothing to pose.
    memory::ChainedAllocator blob;
    // Without a skeleton there are no nodes to pose, so even the hierarchy flag brings no local
    // pose.
    AvatarEvalOutput* output = CreateAvatarEvalOutput(*CreateDefaultAvatarConstant(blob), true, false, heap);
    EXPECT_EQ(output->m_LocalPose, nullptr);
    EXPECT_EQ(output->m_MatrixPose, nullptr);
    EXPECT_EQ(output->m_RootMotion, nullptr);
    DestroyAvatarEvalOutput(output, heap);
}

TEST(KinetraAvatarMemory, APlayableOutputCopiesItsValuesRecordAndPoses)
{
    memory::KinetraAllocator heap(kMemAnimation);
    memory::ChainedAllocator blob;
    const ValueArrayConstant* values =
        kinetra_testing::BuildValueConstant({{1, kFloatType}, {2, kPositionType}}, blob);
    // Both ends of the copy are made from the same values and flags, so their arrays and poses
    // match. The third output takes the opposite flags and has a root-motion record but no human
    // poses.
    PlayableEvalOutput* source = CreatePlayableEvalOutput(*values, false, true, false, heap);
    PlayableEvalOutput* destination = CreatePlayableEvalOutput(*values, false, true, false, heap);
    PlayableEvalOutput* single = CreatePlayableEvalOutput(*values, true, false, true, heap);
    ASSERT_NE(source->m_SecondHumanPose, nullptr);
    EXPECT_EQ(single->m_HumanPose, nullptr);
    EXPECT_EQ(single->m_SecondHumanPose, nullptr);
    EXPECT_NE(single->m_RootMotion, nullptr);

    source->m_Values->m_FloatValues[0] = 3.0f;
    source->m_ValuesMask->m_FloatValues[0] = 1;
    source->m_RootMotion->m_DeltaTime = 0.25f;
    // The two poses are marked in different slots and with different signs, so a copy that mixed
    // them up would fail.
    source->m_HumanPose->m_DoFArray[10] = 0.5f;
    source->m_SecondHumanPose->m_DoFArray[11] = -0.5f;
    const HumanPoseMask all = FullHumanPoseMask();
    CopyPlayableEvalOutput(*source, *destination, false, true, all);
    EXPECT_EQ(destination->m_Values->m_FloatValues[0], 3.0f);
    EXPECT_EQ(destination->m_ValuesMask->m_FloatValues[0], 1);
    EXPECT_EQ(destination->m_HumanPose->m_DoFArray[10], 0.5f);
    EXPECT_EQ(destination->m_SecondHumanPose->m_DoFArray[11], -0.5f);
    DestroyPlayableEvalOutput(single, heap);
    DestroyPlayableEvalOutput(destination, heap);
    DestroyPlayableEvalOutput(source, heap);
}
