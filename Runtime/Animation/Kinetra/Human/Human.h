/*
 * Defines the humanoid as stored data (Human with its hands, handles and colliders) and the pose
 * that is solved onto it (HumanPose with its goals and hand poses). Human maps the fixed human
 * bones to skeleton nodes by index, with -1 for an absent one. Each struct lists its fields in a
 * Transfer template that takes the transfer as a parameter, so one list serves every direction,
 * and its names and order are the serialized layout. When reading, Human::Transfer finishes by
 * checking the indices against the arrays just read. The pose structs refer to bones, muscles and
 * goals by position alone, so the enum, the counts and the name tables must change together.
 */
#pragma once

// Initialises float4 values with their lanes unbraced (see Float4.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-braces"

#include <cstdint>

#include "Runtime/Animation/Kinetra/Blob/OffsetPtrTransfer.h"
#include "Runtime/Animation/Kinetra/Blob/StaticArrayTransfer.h"
#include "Runtime/Animation/Kinetra/Math/Float4.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Runtime/Animation/Kinetra/Skeleton/Skeleton.h"

namespace kinetra
{
// The values index the name, mass, node and collider arrays, and those arrays are serialized in
// this order. Inserting or moving a bone would therefore shift the meaning of stored data as well
// as of the tables.
enum HumanBone
{
    kHips = 0,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
    // Stays last, so that it equals the number of bones, 24.
    kHumanBoneCount
};

constexpr uint32_t kHandBoneCount = 15;   // finger * 3 + phalanx
constexpr uint32_t kHandMuscleCount = 20; // finger * 4 + muscle of the finger
constexpr uint32_t kBodyMuscleCount = 52;
constexpr uint32_t kGoalCount = 4;
constexpr uint32_t kTDoFCount = 7;
// The hand totals above are written out, not computed from these: 5 * 3 = 15 bones and 5 * 4 = 20
// muscles. Change them together.
constexpr uint32_t kFingerCount = 5;
constexpr uint32_t kPhalanxCount = 3;
constexpr uint32_t kFingerMuscleCount = 4;

// Display names, in index order.
extern const char* const kHumanBoneNames[kHumanBoneCount];
extern const char* const kFingerNames[kFingerCount];
extern const char* const kPhalanxNames[kPhalanxCount];
extern const char* const kFingerMuscleNames[kFingerMuscleCount];
extern const char* const kBodyMuscleNames[kBodyMuscleCount];
// Default relative masses; stored divided by their sum.
extern const float kHumanBoneDefaultMass[kHumanBoneCount];
// Must equal the sum of kHumanBoneDefaultMass, or the default masses no longer add up to 1.
constexpr float kHumanBoneMassSum = 82.5f;

// The skeleton nodes of one hand's finger bones, by finger * 3 + phalanx: the ring finger's distal
// bone is 3 * 3 + 2 = 11.
struct Hand
{
    int32_t m_HandBoneIndex[kHandBoneCount];

    Hand()
    {
        // Absent has to be set explicitly, because 0 is a valid node index.
        for (int32_t& index : m_HandBoneIndex)
            index = -1;
    }

    static const char* GetTypeString() { return "Hand"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferStaticArray(transfer, "m_HandBoneIndex", m_HandBoneIndex, kHandBoneCount);
    }
};

struct Handle
{
    xform m_X;
    // This and the ID start with all bits set, so a default handle does not pass for one that
    // refers to index 0.
    uint32_t m_ParentHumanIndex = 0xFFFFFFFFu;
    uint32_t m_ID = 0xFFFFFFFFu;

    static const char* GetTypeString() { return "Handle"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_ParentHumanIndex, "m_ParentHumanIndex");
        transfer.Transfer(m_ID, "m_ID");
    }
};

template <> struct BlobElementTraits<Handle>
{
    static constexpr size_t kAlignment = 16;
    static constexpr bool kRawBytes = false;
    // The 48 bytes of the transform plus two 4-byte fields. A field added to Transfer must be
    // counted here too.
    static constexpr size_t kSerializedSize = 56;
    // Constructs in place on storage the caller provides, so the defaults hold before any field is
    // read.
    static void Construct(Handle* element) { new (element) Handle(); }
};

struct Collider
{
    xform m_X;
    uint32_t m_Type = 1;
    uint32_t m_XMotionType = 0;
    uint32_t m_YMotionType = 0;
    uint32_t m_ZMotionType = 0;
    // X has a lower and an upper limit of its own; Y and Z store a maximum only.
    float m_MinLimitX = 0;
    float m_MaxLimitX = 0;
    float m_MaxLimitY = 0;
    float m_MaxLimitZ = 0;

    static const char* GetTypeString() { return "Collider"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_XMotionType, "m_XMotionType");
        transfer.Transfer(m_YMotionType, "m_YMotionType");
        transfer.Transfer(m_ZMotionType, "m_ZMotionType");
        transfer.Transfer(m_MinLimitX, "m_MinLimitX");
        transfer.Transfer(m_MaxLimitX, "m_MaxLimitX");
        transfer.Transfer(m_MaxLimitY, "m_MaxLimitY");
        transfer.Transfer(m_MaxLimitZ, "m_MaxLimitZ");
    }
};

template <> struct BlobElementTraits<Collider>
{
    static constexpr size_t kAlignment = 16;
    static constexpr bool kRawBytes = false;
    // The 48 bytes of the transform plus eight 4-byte fields.
    static constexpr size_t kSerializedSize = 80;
    static void Construct(Collider* element) { new (element) Collider(); }
};

// A humanoid's own skeleton, the nodes that play the human bones, masses,
// hands, handles, colliders and the solver's tuning.
struct alignas(16) Human
{
    xform m_RootX;
    // The skeleton and its reference pose are used by the same node index, so their counts must
    // agree; a read that finds them different empties both.
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    uint32_t m_HandlesCount = 0;
    OffsetPtr<Handle> m_Handles;
    uint32_t m_ColliderCount = 0;
    OffsetPtr<Collider> m_ColliderArray;
    // Skeleton node per HumanBone, -1 when the humanoid lacks that bone. Code using it must test
    // for -1 before indexing the skeleton.
    int32_t m_HumanBoneIndex[kHumanBoneCount];
    // Fractions of the body's mass, not kilograms.
    float m_HumanBoneMass[kHumanBoneCount];
    // Index into m_ColliderArray per HumanBone, -1 for a bone without a collider.
    int32_t m_ColliderIndex[kHumanBoneCount];
    float m_Scale = 1.0f;
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    // The IK scales the two stretch values by the clamped weight of the limb's position goal: at
    // weight 0.5 the default 0.05 allows 0.025.
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0.0f;
    // Stored apart from the hand pointers; the index check after a read goes by the pointers, not
    // by these flags.
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;
    bool m_HasTDoF = false;

    Human();

    static const char* GetTypeString() { return "Human"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RootX, "m_RootX");
        TransferOffsetPtr(transfer, "m_Skeleton", m_Skeleton);
        TransferOffsetPtr(transfer, "m_SkeletonPose", m_SkeletonPose);
        TransferOffsetPtr(transfer, "m_LeftHand", m_LeftHand);
        TransferOffsetPtr(transfer, "m_RightHand", m_RightHand);
        TransferOffsetPtrArray(transfer, "m_Handles", m_Handles, m_HandlesCount);
        TransferOffsetPtrArray(transfer, "m_ColliderArray", m_ColliderArray, m_ColliderCount);
        TransferStaticArray(transfer, "m_HumanBoneIndex", m_HumanBoneIndex, kHumanBoneCount);
        TransferStaticArray(transfer, "m_HumanBoneMass", m_HumanBoneMass, kHumanBoneCount);
        TransferStaticArray(transfer, "m_ColliderIndex", m_ColliderIndex, kHumanBoneCount);
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_ArmTwist, "m_ArmTwist");
        transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
        transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
        transfer.Transfer(m_LegTwist, "m_LegTwist");
        transfer.Transfer(m_ArmStretch, "m_ArmStretch");
        transfer.Transfer(m_LegStretch, "m_LegStretch");
        transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
        transfer.Transfer(m_HasLeftHand, "m_HasLeftHand");
        transfer.Transfer(m_HasRightHand, "m_HasRightHand");
        transfer.Transfer(m_HasTDoF, "m_HasTDoF");
        // The three bools before this take less than a full word, so the stream is aligned again
        // before whatever follows.
        transfer.Align();
        // Has to come last, as it needs the skeleton, the pose, both hands and the collider count
        // already read. With if constexpr, a transfer that only writes never changes the Human.
        if constexpr (TransferFunction::kIsReading)
            RejectInconsistentIndices();
    }

    // The solver indexes the skeleton, its reference pose and the colliders by
    // the stored indices. After a read, a reference pose whose count differs
    // from the node count empties both (and every bone goes absent), and a
    // bone, finger or collider index outside its array becomes -1; each with
    // an error naming what was dropped.
    void RejectInconsistentIndices();
};

// A target for one limb end, with separate weights for position, rotation and hint. The IK ignores
// a part whose weight is not above 0 and clamps larger weights to 1, so a default goal has no
// effect.
struct alignas(16) HumanGoal
{
    xform m_X;
    float m_WeightT = 0;
    float m_WeightR = 0;
    // Where the middle joint (knee or elbow) is drawn to; it works even when the position weight
    // is 0.
    float4 m_HintT{0, 0, 0, 0};
    float m_HintWeightT = 0;

    static const char* GetTypeString() { return "HumanGoal"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_WeightT, "m_WeightT");
        transfer.Transfer(m_WeightR, "m_WeightR");
        transfer.Transfer(m_HintT, "m_HintT");
        transfer.Transfer(m_HintWeightT, "m_HintWeightT");
    }
};

template <> struct BlobElementTraits<HumanGoal>
{
    static constexpr size_t kAlignment = 16;
    static constexpr bool kRawBytes = false;
    // 48 for the transform, 4 + 4 for the weights, 16 for the hint and 4 for its weight. The size
    // in memory is larger, since alignas(16) rounds it up to a multiple of 16, so the two can't
    // stand in for each other.
    static constexpr size_t kSerializedSize = 76;
    static void Construct(HumanGoal* element) { new (element) HumanGoal(); }
};

struct alignas(16) HandPose
{
    xform m_GrabX;
    // By finger * 4 + muscle: the index finger's "Spread" is 1 * 4 + 1 = 5.
    float m_DoFArray[kHandMuscleCount] = {};
    float m_Override = 0;
    float m_CloseOpen = 0;
    float m_InOut = 0;
    float m_Grab = 0;

    static const char* GetTypeString() { return "HandPose"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GrabX, "m_GrabX");
        TransferStaticArray(transfer, "m_DoFArray", m_DoFArray, kHandMuscleCount);
        transfer.Transfer(m_Override, "m_Override");
        transfer.Transfer(m_CloseOpen, "m_CloseOpen");
        transfer.Transfer(m_InOut, "m_InOut");
        transfer.Transfer(m_Grab, "m_Grab");
    }
};

// Goal 0 the left foot, 1 the right foot, 2 the left hand, 3 the right hand.
struct alignas(16) HumanPose
{
    xform m_RootX;
    float4 m_LookAtPosition{0, 0, 0, 0};
    // x is the overall weight, y the body's, z the head's and w the eyes'. The IK clamps each to
    // 0..1 and multiplies the last three by x: x = 0.5 and z = 0.8 give the head 0.4, split into
    // 0.2 each for neck and head when there is a neck. With x at 0 nothing turns.
    float4 m_LookAtWeight{0, 0, 0, 0};
    HumanGoal m_GoalArray[kGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    // In the order of kBodyMuscleNames; the finger muscles are in the hand poses instead.
    float m_DoFArray[kBodyMuscleCount] = {};
    float4 m_TDoFArray[kTDoFCount] = {};

    static const char* GetTypeString() { return "HumanPose"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RootX, "m_RootX");
        transfer.Transfer(m_LookAtPosition, "m_LookAtPosition");
        transfer.Transfer(m_LookAtWeight, "m_LookAtWeight");
        TransferStaticArray(transfer, "m_GoalArray", m_GoalArray, kGoalCount);
        transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
        transfer.Transfer(m_RightHandPose, "m_RightHandPose");
        TransferStaticArray(transfer, "m_DoFArray", m_DoFArray, kBodyMuscleCount);
        TransferStaticArray(transfer, "m_TDoFArray", m_TDoFArray, kTDoFCount);
    }
};

// A Human with the defaults on allocator memory (16-byte aligned), or null.
Human* CreateHuman(memory::Allocator& allocator);
// Gives back a Human made by CreateHuman; its skeleton, pose, hands, handles
// and colliders go back to the same allocator.
void DestroyHuman(Human* human, memory::Allocator& allocator);

void ResetHumanPose(HumanPose& pose);
// ResetHumanPose already does this for both of its hands; call it alone for a single hand.
void ResetHandPose(HandPose& pose);
void CopyHandMuscles(const HandPose& source, HandPose& destination);
} // namespace kinetra

#pragma GCC diagnostic pop
