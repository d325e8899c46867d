/*
 * Checks how an Avatar loads, repairs, refuses and writes back its constant. Most tests build a
 * constant in m_Blob, put it in a StoredAvatar, turn that into bytes with StoredBytes and read
 * them into an avatar made through the class registry. GetAsset then tells whether the constant is
 * usable, and m_TOS holds the texts. The fixture destroys the objects in m_Objects at tear-down,
 * so a test that destroys an object itself must keep it out of that list.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/tests/AvatarTestSupport.h"
#include "Runtime/Animation/tests/ClipTestSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/CacheCursorWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Animation/Kinetra/tests/KinetraAvatarBuilder.h"
#include "Runtime/Animation/Kinetra/tests/KinetraBuilders.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

using animation_testing::StoredAvatar;
using animation_testing::StoredBytes;
using animation_testing::TextEntries;

namespace
{
// A human skeleton of 20 nodes (IDs 1000 + node) under an avatar of 21
// nodes whose nodes for human nodes 5 and 9 carry other IDs.
kinetra::AvatarConstant* BuildTwentyNodeHumanoid(kinetra::memory::Allocator& blob)
{
    // The human skeleton is a plain chain: node 0 has parent -1, node 1 has parent 0, and so on up
    // to node 19.
    std::vector<int32_t> humanParents;
    for (int32_t i = 0; i < 20; ++i)
        humanParents.push_back(i - 1);
    kinetra::Human* human = kinetra::CreateHuman(blob);
    kinetra::Skeleton* humanSkeleton = kinetra_testing::BuildSkeleton(humanParents, blob);
    human->m_Skeleton.Set(humanSkeleton);
    human->m_SkeletonPose.Set(kinetra::CreateSkeletonPose(*humanSkeleton, blob));
    // The avatar has one extra root with ID 1, which shifts the rest by one: human node 0 (ID
    // 1000) is avatar node 1, and human node 19 (ID 1019) is avatar node 20.
    std::vector<int32_t> parents = {-1};
    std::vector<uint32_t> ids = {1};
    for (uint32_t i = 0; i < 20; ++i)
    {
        parents.push_back(static_cast<int32_t>(i));
        // Human node 5 has ID 1005 but avatar node 6 gets 7005, so a look-up by ID finds no
        // partner for it. Node 9 is left without one in the same way.
        ids.push_back(i == 5 || i == 9 ? 7000u + i : 1000u + i);
    }
    kinetra::Skeleton* skeleton = kinetra_testing::BuildSkeleton(parents, blob, ids);
    return kinetra::CreateAvatarConstant(skeleton, kinetra::CreateSkeletonPose(*skeleton, blob),
                                         kinetra::CreateSkeletonPose(*skeleton, blob), human, nullptr, -1,
                                         kinetra::xform(), blob);
}

class AvatarTest : public testing::Test
{
protected:
    void SetUp() override { MotionUserLog().clear(); }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyAndFreeObject(object);
        // Cleared after the objects are gone, because destroying an avatar can itself send
        // messages to its users and so add to the shared log.
        MotionUserLog().clear();
    }
    Avatar* NewAvatar()
    {
        Avatar* avatar =
            static_cast<Avatar*>(ProduceObject(Avatar::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Objects.push_back(avatar);
        return avatar;
    }
    RecordingMotionUser* NewUser(const char* name)
    {
        RecordingMotionUser* user = static_cast<RecordingMotionUser*>(
            ProduceObject(RecordingMotionUser::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        user->SetName(name);
        m_Objects.push_back(user);
        return user;
    }
    Avatar* Read(const std::vector<uint8_t>& bytes)
    {
        Avatar* avatar = NewAvatar();
        // The read must end exactly at the last byte. A field that is skipped or read with the
        // wrong width shows here even when the fields a test looks at happen to be right.
        EXPECT_EQ(ReadObjectTransfer(*avatar, bytes), bytes.size());
        return avatar;
    }
    std::vector<Object*> m_Objects;
    // Holds the source constants for the whole test, so a test may change a constant after one
    // read and store it again.
    kinetra::memory::ChainedAllocator m_Blob;
};
} // namespace

TEST_F(AvatarTest, AHumanoidReadsWritesAndReadsAgain)
{
    StoredAvatar stored;
    stored.constant = kinetra_testing::BuildHumanoidAvatar(m_Blob, 4);
    // The keys are stored out of order, 7 before 3, and both must still be found by key.
    stored.texts = {{7, EngineString("Hips")}, {3, EngineString("Root")}};
    Avatar* avatar = Read(StoredBytes(stored, m_Blob));
    EXPECT_STREQ(avatar->GetName(), "rig");
    ASSERT_NE(avatar->GetAsset(), nullptr);
    EXPECT_TRUE(avatar->IsHuman());
    ASSERT_EQ(avatar->m_TOS.size(), 2u);
    EXPECT_STREQ(avatar->m_TOS[7].c_str(), "Hips");

    // The second avatar sees only what the first one wrote, so its values prove the write as well
    // as the read.
    Avatar* again = Read(WriteObjectTransfer(*avatar));
    const kinetra::AvatarConstant* constant = again->GetAsset();
    ASSERT_NE(constant, nullptr);
    ASSERT_EQ(constant->m_HumanSkeletonIndexCount, kinetra_testing::kHumanNodeCount);
    // The 4 given to the builder is the human node left without an avatar node, hence -1. Node 5
    // maps to 6 because of the extra avatar root.
    EXPECT_EQ(constant->m_HumanSkeletonIndexArray[4], -1);
    EXPECT_EQ(constant->m_HumanSkeletonIndexArray[5], 6);
    EXPECT_STREQ(again->m_TOS[3].c_str(), "Root");
}

TEST_F(AvatarTest, TheFirstTextOfAKeyIsKept)
{
    StoredAvatar stored;
    stored.constant = kinetra_testing::BuildGenericAvatar(m_Blob);
    // Three stored pairs give two entries: the second text for key 9 is dropped and does not
    // replace the first.
    stored.texts = {{9, EngineString("first")}, {9, EngineString("second")}, {2, EngineString("other")}};
    Avatar* avatar = Read(StoredBytes(stored, m_Blob));
    ASSERT_EQ(avatar->m_TOS.size(), 2u);
    EXPECT_STREQ(avatar->m_TOS[9].c_str(), "first");
}

TEST_F(AvatarTest, AShortHumanMapIsRebuiltAndAFullOneIsLeftAsStored)
{
    StoredAvatar stored;
    kinetra::AvatarConstant* constant = BuildTwentyNodeHumanoid(m_Blob);
    stored.constant = constant;
    // Only the count is cut, to 18 for a human skeleton of 20 nodes. The array behind it is
    // untouched, which the second half of the test relies on.
    constant->m_HumanSkeletonIndexCount = 18;
    Avatar* avatar = Read(StoredBytes(stored, m_Blob));
    EXPECT_EQ(avatar->GetAsset(), nullptr) << "not usable before the repair";
    avatar->CheckConsistency();
    const kinetra::AvatarConstant* repaired = avatar->GetAsset();
    ASSERT_NE(repaired, nullptr);
    ASSERT_EQ(repaired->m_HumanSkeletonIndexCount, 20u);
    // The rebuilt map pairs nodes by ID: human node 4 (1004) gives avatar node 5, while nodes 5
    // and 9 find no equal ID and give -1.
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(repaired->m_HumanSkeletonIndexArray[i], i == 5 || i == 9 ? -1 : i + 1) << i;

    // A full map of 3s is wrong for nearly every node but lies within the 21 avatar nodes, so the
    // avatar is usable. A rebuild would be seen at once, as entry 0 would turn from 3 to 1.
    constant->m_HumanSkeletonIndexCount = 20;
    for (int32_t i = 0; i < 20; ++i)
        constant->m_HumanSkeletonIndexArray[i] = 3;
    Avatar* full = Read(StoredBytes(stored, m_Blob));
    // The address is kept as well as the values, to show that the array is not replaced by an
    // equal copy.
    const int32_t* before = full->GetAsset()->m_HumanSkeletonIndexArray.Get();
    full->CheckConsistency();
    ASSERT_EQ(full->GetAsset()->m_HumanSkeletonIndexArray.Get(), before);
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(before[i], 3);
}

TEST_F(AvatarTest, AGenericAvatarIsNotHumanAndIsLeftAlone)
{
    StoredAvatar stored;
    stored.constant = kinetra_testing::BuildGenericAvatar(m_Blob, 4);
    Avatar* avatar = Read(StoredBytes(stored, m_Blob));
    ASSERT_NE(avatar->GetAsset(), nullptr);
    EXPECT_FALSE(avatar->IsHuman());
    const uint32_t count = avatar->GetAsset()->m_HumanSkeletonIndexCount;
    avatar->CheckConsistency();
    EXPECT_EQ(avatar->GetAsset()->m_HumanSkeletonIndexCount, count);
    EXPECT_EQ(avatar->GetAsset()->m_RootMotionSkeletonIndexCount, 5u);

    // An avatar that has read nothing has no constant at all, and CheckConsistency must accept
    // that and leave it so.
    Avatar* empty = NewAvatar();
    EXPECT_EQ(empty->GetAsset(), nullptr);
    EXPECT_FALSE(empty->IsHuman());
    empty->CheckConsistency();
    EXPECT_EQ(empty->GetAsset(), nullptr);
}

TEST_F(AvatarTest, AConstantWhoseIndicesLeaveTheirSkeletonsIsRefused)
{
    struct Case
    {
        const char* name;
        void (*spoil)(kinetra::AvatarConstant&);
    };
    // Each case spoils one field of a fresh humanoid. The -7 is negative yet differs from the -1
    // that marks a missing node in the human map, and a reverse count of 2 is too small for an
    // avatar skeleton with more nodes.
    const Case cases[] = {
        {"root-motion bone", [](kinetra::AvatarConstant& c) { c.m_RootMotionBoneIndex = 400; }},
        {"human map", [](kinetra::AvatarConstant& c) { c.m_HumanSkeletonIndexArray[2] = 99; }},
        {"reverse map", [](kinetra::AvatarConstant& c) { c.m_HumanSkeletonReverseIndexArray[2] = -7; }},
        {"reverse count", [](kinetra::AvatarConstant& c) { c.m_HumanSkeletonReverseIndexCount = 2; }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        StoredAvatar stored;
        stored.constant = kinetra_testing::BuildHumanoidAvatar(m_Blob);
        test.spoil(*stored.constant);
        const std::vector<uint8_t> bytes = StoredBytes(stored, m_Blob);
        Avatar* avatar = NewAvatar();
        LogCapture log;
        EXPECT_EQ(ReadObjectTransfer(*avatar, bytes), bytes.size());
        // The instance ID ties the expected message to this avatar, and the count of 1 rules out a
        // repeated report.
        const std::string id = "(instance ID " + std::to_string(avatar->GetInstanceID()) + ") is refused";
        log.Expect(id.c_str(), 1);
        // Refusal hides the constant from GetAsset but does not discard it: the stream is still
        // read to its end and GetStoredConstant still returns the data.
        EXPECT_EQ(avatar->GetAsset(), nullptr);
        EXPECT_NE(avatar->GetStoredConstant(), nullptr);
    }
}

TEST_F(AvatarTest, TheStoredSizeReservesOneBlockOnlyWhenTheStreamHoldsIt)
{
    StoredAvatar stored;
    stored.constant = kinetra_testing::BuildGenericAvatar(m_Blob);
    stored.size = 600;
    Avatar* avatar = Read(StoredBytes(stored, m_Blob));
    ASSERT_NE(avatar->GetAvatarAllocator().GetFirstBlock(), nullptr);
    EXPECT_EQ(avatar->GetAvatarAllocator().GetFirstBlock()->capacity, 600u);
    EXPECT_NE(avatar->GetAsset(), nullptr);

    // This size is 2147483647 bytes, far beyond what the stream holds. The first block must stay
    // under 1048576 bytes, and the constant must load all the same.
    stored.size = 0x7fffffff;
    Avatar* forged = Read(StoredBytes(stored, m_Blob));
    ASSERT_NE(forged->GetAvatarAllocator().GetFirstBlock(), nullptr);
    EXPECT_LT(forged->GetAvatarAllocator().GetFirstBlock()->capacity, size_t(1) << 20);
    EXPECT_NE(forged->GetAsset(), nullptr);
}

TEST_F(AvatarTest, DependentsHearOfChangesAfterLoadAndAtCleanUp)
{
    // Made without NewAvatar because the test destroys it below; in m_Objects it would be
    // destroyed a second time at tear-down.
    Avatar* avatar =
        static_cast<Avatar*>(ProduceObject(Avatar::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    RecordingMotionUser* first = NewUser("first");
    RecordingMotionUser* second = NewUser("second");
    avatar->AddObjectUser(first->links);
    avatar->AddObjectUser(second->links);
    avatar->AwakeAfterLoad(0);
    // Users are told in the reverse of the order in which they were added.
    EXPECT_EQ(MotionUserLog(),
              (std::vector<std::string>{"OnDidModifyAvatar second", "OnDidModifyAvatar first"}));
    MotionUserLog().clear();
    DestroyAndFreeObject(avatar);
    EXPECT_EQ(MotionUserLog(),
              (std::vector<std::string>{"OnDidModifyAvatar second", "OnDidModifyAvatar first"}));
    // Destroying the avatar also unlinks it from its users, which live on until tear-down and must
    // not keep links to it.
    EXPECT_EQ(first->links.GetSize(), 0u);
    EXPECT_EQ(second->links.GetSize(), 0u);
}

TEST_F(AvatarTest, SwappedAndConvertingReadsReadWhatTheWriterWrote)
{
    StoredAvatar stored;
    stored.constant = kinetra_testing::BuildHumanoidAvatar(m_Blob, 6);
    stored.texts = {{5, EngineString("Spine")}};
    Avatar* source = Read(StoredBytes(stored, m_Blob));
    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);
    const std::vector<uint8_t> native = WriteObjectTransfer(*source);
    std::vector<uint8_t> swapped = native;
    // The type tree supplies the field layout needed to swap each value by its own width. The swap
    // works on a copy, since native is compared again at the end.
    ASSERT_TRUE(SwapObjectBytes(tree, swapped));
    Avatar* fromSwapped = NewAvatar();
    EXPECT_EQ(ReadObjectTransferSwapped(*fromSwapped, swapped), swapped.size());

    Avatar* converted = NewAvatar();
    {
        BlockMemoryCacheWriter memory(kMemTempAlloc);
        CacheCursorWriter cursor;
        cursor.InitWrite(memory);
        cursor.WriteLarge(native.data(), native.size());
        // Writing must be completed before the blocks are handed to the reader.
        cursor.CompleteWriting();
        MemoryCacherReadBlocks reader(memory.GetCacheBlocks(), static_cast<int32_t>(native.size()), 256);
        ConvertingRead transfer(tree.Root(), 0, native.size(), 0, kMemBaseObject);
        transfer.GetCachedReader().InitRead(reader, 0, native.size());
        // The root has to be entered before the fields are read, and EndTransfer and EndRead then
        // close the two levels in reverse order.
        ASSERT_NE(0, transfer.BeginTransfer("Base", "Avatar", nullptr, true));
        converted->TransferConvertingRead(transfer);
        transfer.EndTransfer();
        transfer.GetCachedReader().EndRead();
    }
    for (Avatar* read : {fromSwapped, converted})
    {
        ASSERT_NE(read->GetAsset(), nullptr);
        EXPECT_TRUE(read->IsHuman());
        EXPECT_EQ(read->GetAsset()->m_HumanSkeletonIndexArray[6], -1);
        EXPECT_STREQ(read->m_TOS[5].c_str(), "Spine");
        // Writing back the same bytes covers every stored field, including those the checks above
        // do not name.
        EXPECT_EQ(WriteObjectTransfer(*read), native);
    }
}
