/*
 * Checks the human data itself: its defaults, its resets and how it survives being written to
 * bytes and read back. The round trips describe an object as a type tree, write it to a blob and
 * read it into a new object, either straight from the stream or by a converting read that uses the
 * tree. Further tests feed the readers data that does not fit: too many finger bones, an older
 * layout without one field, and indices outside their arrays. The comparison helpers mostly work
 * on raw bytes, so values must come back exactly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "Runtime/Animation/Kinetra/Human/Human.h"
#include "Runtime/Animation/Kinetra/tests/KinetraBuilders.h"
#include "Runtime/Animation/Kinetra/tests/KinetraHumanBuilder.h"
#include "Testing/LogCapture.h"

using namespace kinetra;

namespace
{
// Compares bytes, so it is stricter than comparing floats: 0 and -0 count as different, and the
// unused fourth components must match too.
void ExpectXformEq(const xform& a, const xform& b)
{
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(xform)), 0);
}

void ExpectHandPoseEq(const HandPose& a, const HandPose& b)
{
    ExpectXformEq(a.m_GrabX, b.m_GrabX);
    EXPECT_EQ(std::memcmp(a.m_DoFArray, b.m_DoFArray, sizeof(a.m_DoFArray)), 0);
    EXPECT_EQ(a.m_Override, b.m_Override);
    EXPECT_EQ(a.m_CloseOpen, b.m_CloseOpen);
    EXPECT_EQ(a.m_InOut, b.m_InOut);
    EXPECT_EQ(a.m_Grab, b.m_Grab);
}

// Goes member by member instead of comparing the whole struct as bytes, so any padding between
// members has no influence. A failure also points to the member that differs.
void ExpectHumanPoseEq(const HumanPose& a, const HumanPose& b)
{
    ExpectXformEq(a.m_RootX, b.m_RootX);
    EXPECT_EQ(std::memcmp(&a.m_LookAtPosition, &b.m_LookAtPosition, sizeof(float4)), 0);
    EXPECT_EQ(std::memcmp(&a.m_LookAtWeight, &b.m_LookAtWeight, sizeof(float4)), 0);
    for (uint32_t i = 0; i < kGoalCount; ++i)
    {
        const HumanGoal& x = a.m_GoalArray[i];
        const HumanGoal& y = b.m_GoalArray[i];
        ExpectXformEq(x.m_X, y.m_X);
        EXPECT_EQ(x.m_WeightT, y.m_WeightT);
        EXPECT_EQ(x.m_WeightR, y.m_WeightR);
        EXPECT_EQ(std::memcmp(&x.m_HintT, &y.m_HintT, sizeof(float4)), 0);
        EXPECT_EQ(x.m_HintWeightT, y.m_HintWeightT);
    }
    ExpectHandPoseEq(a.m_LeftHandPose, b.m_LeftHandPose);
    ExpectHandPoseEq(a.m_RightHandPose, b.m_RightHandPose);
    EXPECT_EQ(std::memcmp(a.m_DoFArray, b.m_DoFArray, sizeof(a.m_DoFArray)), 0);
    EXPECT_EQ(std::memcmp(a.m_TDoFArray, b.m_TDoFArray, sizeof(a.m_TDoFArray)), 0);
}

// A hand followed by a marker, to see where a read of the hand leaves the stream.
struct HandThenMarker
{
    // The hand has a variable stored length, so the marker after it comes out right only if the
    // reader consumed exactly the bytes of the hand.
    Hand hand;
    int32_t marker = 0;

    static const char* GetTypeString() { return "HandThenMarker"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The order of these calls is the order in the stream, and the bytes written by hand in
        // the test below rely on it: count, bones, marker.
        transfer.Transfer(hand, "hand");
        transfer.Transfer(marker, "marker");
    }
};

// A "Human" of older data, stored before "m_HasTDoF" existed.
struct OldHuman
{
    // Wraps a current Human, so the test can set its members directly; only the transfer below
    // leaves the newer member out.
    Human h;

    // Returns the name of the current type, so the described tree presents this data as a Human.
    static const char* GetTypeString() { return "Human"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The names and their order make up the stored layout. m_HasTDoF is left out on purpose,
        // and adding it here would make the test for older data meaningless.
        transfer.Transfer(h.m_RootX, "m_RootX");
        TransferOffsetPtr(transfer, "m_Skeleton", h.m_Skeleton);
        TransferOffsetPtr(transfer, "m_SkeletonPose", h.m_SkeletonPose);
        TransferOffsetPtr(transfer, "m_LeftHand", h.m_LeftHand);
        TransferOffsetPtr(transfer, "m_RightHand", h.m_RightHand);
        TransferOffsetPtrArray(transfer, "m_Handles", h.m_Handles, h.m_HandlesCount);
        TransferOffsetPtrArray(transfer, "m_ColliderArray", h.m_ColliderArray, h.m_ColliderCount);
        TransferStaticArray(transfer, "m_HumanBoneIndex", h.m_HumanBoneIndex, kHumanBoneCount);
        TransferStaticArray(transfer, "m_HumanBoneMass", h.m_HumanBoneMass, kHumanBoneCount);
        TransferStaticArray(transfer, "m_ColliderIndex", h.m_ColliderIndex, kHumanBoneCount);
        transfer.Transfer(h.m_Scale, "m_Scale");
        transfer.Transfer(h.m_ArmTwist, "m_ArmTwist");
        transfer.Transfer(h.m_ForeArmTwist, "m_ForeArmTwist");
        transfer.Transfer(h.m_UpperLegTwist, "m_UpperLegTwist");
        transfer.Transfer(h.m_LegTwist, "m_LegTwist");
        transfer.Transfer(h.m_ArmStretch, "m_ArmStretch");
        transfer.Transfer(h.m_LegStretch, "m_LegStretch");
        transfer.Transfer(h.m_FeetSpacing, "m_FeetSpacing");
        transfer.Transfer(h.m_HasLeftHand, "m_HasLeftHand");
        transfer.Transfer(h.m_HasRightHand, "m_HasRightHand");
        // Pads the stream after the flags, so what follows starts on an aligned offset.
        transfer.Align();
    }
};
} // namespace

// A new human must be usable before it is filled: every index is -1 for no bone or collider, the
// pointers are null with counts of zero, and the masses are already fractions of the whole body.
TEST(KinetraHuman, NewHumanHasNormalisedMassesAndNoBones)
{
    memory::ChainedAllocator blob;
    Human* human = CreateHuman(blob);
    ASSERT_NE(human, nullptr);
    // The allocation has to keep 16-byte alignment, the same value the tests below pass when they
    // allocate pointees from a blob.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(human) % 16, 0u);
    float sum = 0;
    for (uint32_t i = 0; i < kHumanBoneCount; ++i)
    {
        sum += human->m_HumanBoneMass[i];
        EXPECT_EQ(human->m_HumanBoneIndex[i], -1);
        EXPECT_EQ(human->m_ColliderIndex[i], -1);
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    // Masses are stored divided by their total of 82.5, so the hips hold 12 / 82.5 = 0.145 and the
    // chest 24 / 82.5 = 0.291. That is why the sum above is 1.
    EXPECT_FLOAT_EQ(human->m_HumanBoneMass[kHips], 12.0f / 82.5f);
    EXPECT_FLOAT_EQ(human->m_HumanBoneMass[kChest], 24.0f / 82.5f);
    EXPECT_EQ(human->m_HumanBoneMass[kJaw], 0.0f);
    EXPECT_TRUE(human->m_LeftHand.IsNull());
    EXPECT_TRUE(human->m_RightHand.IsNull());
    EXPECT_TRUE(human->m_Skeleton.IsNull());
    EXPECT_FALSE(human->m_HasLeftHand || human->m_HasRightHand || human->m_HasTDoF);
    EXPECT_EQ(human->m_HandlesCount, 0u);
    EXPECT_EQ(human->m_ColliderCount, 0u);
    EXPECT_EQ(human->m_Scale, 1.0f);
    EXPECT_EQ(human->m_ArmTwist, 0.5f);
    EXPECT_EQ(human->m_LegStretch, 0.05f);
    EXPECT_EQ(human->m_FeetSpacing, 0.0f);

    const Handle handle;
    EXPECT_EQ(handle.m_ParentHumanIndex, 0xFFFFFFFFu);
    EXPECT_EQ(handle.m_ID, 0xFFFFFFFFu);
    const Collider collider;
    EXPECT_EQ(collider.m_Type, 1u);
    const Hand hand;
    EXPECT_EQ(hand.m_HandBoneIndex[14], -1);
}

// Names are looked up by position, so an entry inserted in a table without its index would shift
// all later names. The sampled muscles pin the start of each limb: legs at 18 and 26, eight apart,
// and arms at 34 and 43, nine apart. The right arm then ends at 43 + 8 = 51.
TEST(KinetraHuman, NameTablesFollowTheIndices)
{
    EXPECT_STREQ(kHumanBoneNames[kHips], "Hips");
    EXPECT_STREQ(kHumanBoneNames[kLeftToes], "LeftToes");
    EXPECT_STREQ(kHumanBoneNames[kJaw], "Jaw");
    EXPECT_STREQ(kBodyMuscleNames[0], "Spine Front-Back");
    EXPECT_STREQ(kBodyMuscleNames[18], "Left Upper Leg Front-Back");
    EXPECT_STREQ(kBodyMuscleNames[26], "Right Upper Leg Front-Back");
    EXPECT_STREQ(kBodyMuscleNames[34], "Left Shoulder Down-Up");
    EXPECT_STREQ(kBodyMuscleNames[43], "Right Shoulder Down-Up");
    EXPECT_STREQ(kBodyMuscleNames[51], "Right Hand In-Out");
    EXPECT_STREQ(kFingerNames[4], "Little");
    EXPECT_STREQ(kPhalanxNames[1], "Intermediate");
    EXPECT_STREQ(kFingerMuscleNames[3], "3 Stretched");
}

// A reset pose must equal a newly constructed one in every member compared. Copying hand muscles,
// in contrast, must touch nothing but the muscle array.
TEST(KinetraHuman, ResetsAndHandMuscleCopy)
{
    HumanPose pose;
    kinetra_testing::FillRandomHumanPose(pose, 3);
    // Gives these members known values other than their defaults, so the reset is tested on them
    // whatever the random fill covers.
    pose.m_LookAtWeight = {1, 1, 1, 1};
    pose.m_LeftHandPose.m_Grab = 0.5f;
    pose.m_GoalArray[2].m_HintWeightT = 1;
    ResetHumanPose(pose);
    ExpectHumanPoseEq(pose, HumanPose());
    for (const HumanGoal& goal : pose.m_GoalArray)
    {
        EXPECT_EQ(goal.m_WeightT, 0.0f);
        EXPECT_EQ(goal.m_WeightR, 0.0f);
    }

    HandPose source;
    source.m_GrabX.t = {1, 2, 3, 0};
    source.m_Override = 1;
    for (uint32_t i = 0; i < kHandMuscleCount; ++i)
        source.m_DoFArray[i] = float(i);
    HandPose destination;
    CopyHandMuscles(source, destination);
    EXPECT_EQ(destination.m_DoFArray[19], 19.0f);
    // The grab transform and the override were set in the source but must keep their defaults in
    // the destination.
    EXPECT_EQ(destination.m_GrabX.t.x, 0.0f);
    EXPECT_EQ(destination.m_Override, 0.0f);
    ResetHandPose(source);
    ExpectHandPoseEq(source, HandPose());
}

// Writes one human and one pose, reads each back by both kinds of read and compares the results
// with the source.
TEST(KinetraHuman, BuiltHumanAndPoseReadBackInEveryKind)
{
    memory::ChainedAllocator blob;
    Human* human = kinetra_testing::BuildHuman(blob);
    ASSERT_NE(human, nullptr);
    char problem[128];
    EXPECT_TRUE(IsSkeletonConsistent(*human->m_Skeleton, problem, sizeof(problem))) << problem;
    human->m_HandlesCount = 1;
    // The built human gets one handle and one collider, so the pointer arrays are not empty in the
    // stream. The count and the pointer have to be set together, because the count says how many
    // elements are written from the pointer.
    human->m_Handles.Set(new (blob.Allocate(sizeof(Handle), 16)) Handle());
    human->m_Handles[0].m_ID = 7;
    human->m_ColliderCount = 1;
    human->m_ColliderArray.Set(new (blob.Allocate(sizeof(Collider), 16)) Collider());
    human->m_ColliderArray[0].m_MaxLimitZ = 0.25f;
    human->m_ColliderIndex[kHead] = 0;
    human->m_HasTDoF = true;
    human->m_FeetSpacing = 0.125f;

    TypeTree tree;
    // The tree records the layout of the bytes. The converting read matches members through it,
    // while the stream read takes the bytes in the current transfer order.
    kinetra_testing::DescribeBlob(*human, tree);
    const std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(*human, &blob);
    for (int kind = 0; kind < 2; ++kind)
    {
        SCOPED_TRACE(kind == 0 ? "stream" : "converting");
        // A separate allocator for each kind keeps the objects read apart from the source, so a
        // pointee cannot match just by being shared.
        memory::ChainedAllocator target;
        // The reader allocates every pointee the human points at.
        Human* read = CreateHuman(target);
        EXPECT_TRUE(kind == 0 ? kinetra_testing::ReadBlob<StreamRead>(bytes, *read, &target)
                              : kinetra_testing::ConvertingReadBlob(bytes, tree, *read, &target));
        // The null checks are asserts, so the test stops here instead of following a null pointer
        // in the lines after.
        ASSERT_FALSE(read->m_Skeleton.IsNull());
        EXPECT_EQ(read->m_Skeleton->m_Count, kinetra_testing::kHumanNodeCount);
        EXPECT_EQ(read->m_Skeleton->m_Node[kinetra_testing::kRightFingerNode].m_ParentId,
                  int32_t(kRightHand));
        ASSERT_FALSE(read->m_SkeletonPose.IsNull());
        ASSERT_EQ(read->m_SkeletonPose->m_Count, kinetra_testing::kHumanNodeCount);
        ExpectXformEq(read->m_SkeletonPose->m_X[kHead], human->m_SkeletonPose->m_X[kHead]);
        ASSERT_FALSE(read->m_RightHand.IsNull());
        // Slot 14 is the last of the 15 finger bones, so a hand read short would still hold -1
        // here.
        EXPECT_EQ(read->m_RightHand->m_HandBoneIndex[14], int32_t(kinetra_testing::kRightFingerNode + 14));
        ASSERT_EQ(read->m_HandlesCount, 1u);
        EXPECT_EQ(read->m_Handles[0].m_ID, 7u);
        ASSERT_EQ(read->m_ColliderCount, 1u);
        EXPECT_EQ(read->m_ColliderArray[0].m_MaxLimitZ, 0.25f);
        EXPECT_EQ(read->m_ColliderIndex[kHead], 0);
        EXPECT_EQ(
            std::memcmp(read->m_HumanBoneIndex, human->m_HumanBoneIndex, sizeof(read->m_HumanBoneIndex)), 0);
        EXPECT_EQ(std::memcmp(read->m_HumanBoneMass, human->m_HumanBoneMass, sizeof(read->m_HumanBoneMass)),
                  0);
        EXPECT_EQ(read->m_FeetSpacing, 0.125f);
        EXPECT_TRUE(read->m_HasLeftHand && read->m_HasRightHand && read->m_HasTDoF);
    }

    HumanPose pose;
    kinetra_testing::FillRandomHumanPose(pose, 11);
    // One look-at, one goal hint and one hand value get known values, so these members take part
    // in the comparison with something other than their defaults.
    pose.m_LookAtPosition = {1, 2, 3, 0};
    pose.m_GoalArray[3].m_HintT = {4, 5, 6, 0};
    pose.m_RightHandPose.m_InOut = 0.75f;
    TypeTree poseTree;
    kinetra_testing::DescribeBlob(pose, poseTree);
    const std::vector<uint8_t> poseBytes = kinetra_testing::WriteBlob(pose, &blob);
    for (int kind = 0; kind < 2; ++kind)
    {
        SCOPED_TRACE(kind == 0 ? "stream" : "converting");
        HumanPose read;
        EXPECT_TRUE(kind == 0 ? kinetra_testing::ReadBlob<StreamRead>(poseBytes, read, &blob)
                              : kinetra_testing::ConvertingReadBlob(poseBytes, poseTree, read, &blob));
        ExpectHumanPoseEq(read, pose);
    }
}

// A hand has room for 15 bones, but the stored count may be larger. The reader must fill the 15
// slots and still consume the extra values, or everything after the hand would be read from the
// wrong place.
TEST(KinetraHuman, StoredHandBonesPastTheCapacityAreSteppedOver)
{
    // 16 stored finger bones, then the marker.
    std::vector<uint8_t> bytes;
    // Appends the raw four bytes of the value. It captures bytes by reference, so it keeps working
    // on that vector after the swap further down.
    auto put = [&](int32_t value)
    {
        uint8_t raw[4];
        std::memcpy(raw, &value, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    };
    // The stored count comes first, followed by 16 values from 100 to 115 and then the marker 77.
    put(16);
    for (int32_t i = 0; i < 16; ++i)
        put(100 + i);
    put(77);

    HandThenMarker layout;
    TypeTree tree;
    kinetra_testing::DescribeBlob(layout, tree);
    memory::ChainedAllocator blob;
    for (int kind = 0; kind < 2; ++kind)
    {
        SCOPED_TRACE(kind == 0 ? "stream" : "converting");
        HandThenMarker read;
        EXPECT_TRUE(kind == 0 ? kinetra_testing::ReadBlob<StreamRead>(bytes, read, &blob)
                              : kinetra_testing::ConvertingReadBlob(bytes, tree, read, &blob));
        for (int32_t i = 0; i < 15; ++i)
            EXPECT_EQ(read.hand.m_HandBoneIndex[i], 100 + i);
        // If the sixteenth bone were not stepped over, the marker would read 115 instead of 77.
        EXPECT_EQ(read.marker, 77);
    }

    // A shorter stored count leaves the remaining slots as they were.
    std::vector<uint8_t> shorter;
    // Swapping with an empty vector clears bytes for the second stream: a count of 2, the bones 5
    // and 6, and the marker 78.
    bytes.swap(shorter);
    put(2);
    put(5);
    put(6);
    put(78);
    HandThenMarker read;
    // A value other than the default -1 shows the difference between a slot left alone and a slot
    // reset by the reader.
    read.hand.m_HandBoneIndex[2] = 9;
    EXPECT_TRUE(kinetra_testing::ReadBlob<StreamRead>(bytes, read, &blob));
    EXPECT_EQ(read.hand.m_HandBoneIndex[1], 6);
    EXPECT_EQ(read.hand.m_HandBoneIndex[2], 9);
    EXPECT_EQ(read.hand.m_HandBoneIndex[14], -1);
    EXPECT_EQ(read.marker, 78);
}

// The tree has no entry for m_HasTDoF, so the converting read leaves that member at the false that
// CreateHuman gave it.
TEST(KinetraHuman, OldHumanWithoutTranslationDoFKeepsItFalse)
{
    memory::ChainedAllocator blob;
    OldHuman old;
    // Only the right hand is flagged. A left flag read as true, or a right one read as false,
    // would show that the members had been matched wrongly.
    old.h.m_HasRightHand = true;
    old.h.m_FeetSpacing = 0.3f;
    old.h.m_HumanBoneMass[kJaw] = 0.5f;
    TypeTree tree;
    kinetra_testing::DescribeBlob(old, tree);
    const std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(old, &blob);

    memory::ChainedAllocator target;
    Human* read = CreateHuman(target);
    EXPECT_TRUE(kinetra_testing::ConvertingReadBlob(bytes, tree, *read, &target));
    EXPECT_FALSE(read->m_HasTDoF);
    EXPECT_TRUE(read->m_HasRightHand);
    EXPECT_FALSE(read->m_HasLeftHand);
    EXPECT_EQ(read->m_FeetSpacing, 0.3f);
    EXPECT_EQ(read->m_HumanBoneMass[kJaw], 0.5f);
}

// Each case damages one thing in a valid human, writes it and expects the read to log the problem
// once and repair the result. An index without a target becomes -1, while its neighbours stay as
// they were.
TEST(KinetraHuman, ReadHumanWithIndicesOutsideItsArraysDropsThem)
{
    struct Case
    {
        const char* name;
        // Runs on the source human before it is written, so the bad value reaches the reader
        // through the stream like any other data.
        std::function<void(Human&)> breakIt;
        const char* message;
        std::function<void(const Human&)> check;
    };
    // The upper end in the messages is exclusive: with 54 nodes the last valid index is 53, and 54
    // is already outside. With no colliders the range 0 to 0 is empty, so even index 0 is dropped.
    // Only -1 means no bone; -2 is reported as an error.
    const Case cases[] = {
        {"bone past the nodes", [](Human& h) { h.m_HumanBoneIndex[kHead] = 54; },
         "bone Head has index 54 outside 0 to 54",
         [](const Human& h)
         {
             EXPECT_EQ(h.m_HumanBoneIndex[kHead], -1);
             EXPECT_EQ(h.m_HumanBoneIndex[kNeck], int32_t(kNeck));
         }},
        {"negative bone", [](Human& h) { h.m_HumanBoneIndex[kHips] = -2; }, "bone Hips has index -2",
         [](const Human& h) { EXPECT_EQ(h.m_HumanBoneIndex[kHips], -1); }},
        {"collider without colliders", [](Human& h) { h.m_ColliderIndex[kChest] = 0; },
         "collider of Chest has index 0 outside 0 to 0",
         [](const Human& h) { EXPECT_EQ(h.m_ColliderIndex[kChest], -1); }},
        {"finger past the nodes", [](Human& h) { h.m_RightHand->m_HandBoneIndex[4] = 1000; },
         "finger bone right Index Intermediate has index 1000",
         [](const Human& h)
         {
             // Three bones per finger put slot 4 at finger 1, bone 1, which gives the Index
             // Intermediate of the message. Slot 5 belongs to the same finger and must survive.
             EXPECT_EQ(h.m_RightHand->m_HandBoneIndex[4], -1);
             EXPECT_EQ(h.m_RightHand->m_HandBoneIndex[5], int32_t(kinetra_testing::kRightFingerNode + 5));
         }},
        {"reference pose of another count", [](Human& h) { h.m_SkeletonPose->m_Count = 3; },
         "reference pose has 3 transforms for 54 skeleton nodes",
         [](const Human& h)
         {
             // A pose that does not match its skeleton cannot be repaired bone by bone, so both
             // are emptied. With no nodes left, every bone and finger index is out of range and
             // becomes -1 as well.
             EXPECT_EQ(h.m_Skeleton->m_Count, 0u);
             EXPECT_EQ(h.m_SkeletonPose->m_Count, 0u);
             EXPECT_EQ(h.m_HumanBoneIndex[kHips], -1);
             EXPECT_EQ(h.m_LeftHand->m_HandBoneIndex[0], -1);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        memory::ChainedAllocator blob;
        Human* human = kinetra_testing::BuildHuman(blob);
        c.breakIt(*human);
        const std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(*human, &blob);
        memory::ChainedAllocator target;
        Human* read = CreateHuman(target);
        LogCapture log;
        // The expectation must be in place before the read, since the message is logged during it.
        log.Expect(c.message, 1);
        kinetra_testing::ReadBlob<StreamRead>(bytes, *read, &target);
        c.check(*read);
    }
}
