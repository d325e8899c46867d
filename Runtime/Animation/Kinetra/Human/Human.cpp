/*
 * Holds the human bone, finger and muscle name tables and the code that builds, checks, frees and
 * resets humanoid data. A Human starts with its bones absent and default masses; when one is read,
 * its Transfer ends in RejectInconsistentIndices, which turns indices that don't fit into -1, so
 * later code need only test for -1. The name tables also feed the error messages of that check.
 * Creation and destruction go through a caller's allocator, while the pose functions work in place
 * and allocate nothing.
 */
#include "Runtime/Animation/Kinetra/Human/Human.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Logging/LogAssert.h"

namespace kinetra
{
// Indexed by HumanBone, so the order must follow the enum. The array has a fixed bound: a
// forgotten entry would still compile and leave a null name at the end.
const char* const kHumanBoneNames[kHumanBoneCount] = {
    "Hips",          "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
    "RightFoot",     "Spine",        "Chest",         "Neck",         "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
    "RightHand",     "LeftToes",     "RightToes",     "LeftEye",      "RightEye",      "Jaw"};

const char* const kFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalanxNames[kPhalanxCount] = {"Proximal", "Intermediate", "Distal"};
const char* const kFingerMuscleNames[kFingerMuscleCount] = {"1 Stretched", "Spread", "2 Stretched",
                                                            "3 Stretched"};

// Position is the index into HumanPose::m_DoFArray: 18 entries for trunk, head, eyes and jaw, then
// 8 per leg and 9 per arm, left before right (18 + 16 + 18 = 52).
const char* const kBodyMuscleNames[kBodyMuscleCount] = {
    "Spine Front-Back",
    "Spine Left-Right",
    "Spine Twist Left-Right",
    "Chest Front-Back",
    "Chest Left-Right",
    "Chest Twist Left-Right",
    "Neck Nod Down-Up",
    "Neck Tilt Left-Right",
    "Neck Turn Left-Right",
    "Head Nod Down-Up",
    "Head Tilt Left-Right",
    "Head Turn Left-Right",
    "Left Eye Down-Up",
    "Left Eye In-Out",
    "Right Eye Down-Up",
    "Right Eye In-Out",
    "Jaw Close",
    "Jaw Left-Right",
    "Left Upper Leg Front-Back",
    "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out",
    "Left Lower Leg Stretch",
    "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down",
    "Left Foot Twist In-Out",
    "Left Toes Up-Down",
    "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out",
    "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out",
    "Right Foot Up-Down",
    "Right Foot Twist In-Out",
    "Right Toes Up-Down",
    "Left Shoulder Down-Up",
    "Left Shoulder Front-Back",
    "Left Arm Down-Up",
    "Left Arm Front-Back",
    "Left Arm Twist In-Out",
    "Left Forearm Stretch",
    "Left Forearm Twist In-Out",
    "Left Hand Down-Up",
    "Left Hand In-Out",
    "Right Shoulder Down-Up",
    "Right Shoulder Front-Back",
    "Right Arm Down-Up",
    "Right Arm Front-Back",
    "Right Arm Twist In-Out",
    "Right Forearm Stretch",
    "Right Forearm Twist In-Out",
    "Right Hand Down-Up",
    "Right Hand In-Out",
};

// In HumanBone order. The entries add up to kHumanBoneMassSum, so changing one means changing that
// constant too.
const float kHumanBoneDefaultMass[kHumanBoneCount] = {12,   10,   10,   4,    4,    0.8f, 0.8f, 2.5f,
                                                      24,   1,    4,    0.5f, 0.5f, 2,    2,    1.5f,
                                                      1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0,    0,    0};

// Fills the three per-bone arrays, which have no initialisers in the class.
Human::Human()
{
    for (uint32_t i = 0; i < kHumanBoneCount; ++i)
    {
        m_HumanBoneIndex[i] = -1;
        // Stored as a share of the whole body: the hips get 12 / 82.5, about 0.145, and the 24
        // shares add up to about 1.
        m_HumanBoneMass[i] = kHumanBoneDefaultMass[i] / kHumanBoneMassSum;
        m_ColliderIndex[i] = -1;
    }
}

namespace
{
// Only reports; the caller sets the index to -1 afterwards, so it must call this while the old
// value is still there to print. The count is printed as an exclusive end.
void ReportDroppedIndex(const char* what, const char* name, int32_t index, uint32_t count)
{
    char message[160];
    std::snprintf(message, sizeof(message),
                  "Human: %s %s has index %d outside 0 to %u; it is treated as absent.", what, name, index,
                  count);
    ErrorString(message);
}

// True for -1, the mark for absent, and for 0 up to count - 1. The sign is tested before the cast,
// as a negative value would turn into a huge unsigned one. With a count of 24, 23 fits while 24
// and -2 do not; with 0, only -1 fits.
bool IndexFits(int32_t index, uint32_t count)
{
    return index == -1 || (index >= 0 && static_cast<uint32_t>(index) < count);
}
} // namespace

// Runs in two stages: the skeleton and its reference pose are compared first, since that result
// decides whether the bone and finger indices are checked one by one or all cleared.
void Human::RejectInconsistentIndices()
{
    Skeleton* skeleton = m_Skeleton.Get();
    SkeletonPose* pose = m_SkeletonPose.Get();
    uint32_t nodeCount = skeleton != nullptr ? skeleton->m_Count : 0;
    const uint32_t poseCount = pose != nullptr ? pose->m_Count : 0;
    // A missing skeleton or pose counts as 0 entries, so having neither is consistent, while 30
    // nodes with 29 transforms, or with no pose at all, is rejected.
    const bool rejected = poseCount != nodeCount;
    if (rejected)
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "Human rejected: its reference pose has %u transforms for %u skeleton nodes.",
                      poseCount, nodeCount);
        ErrorString(message);
        // The arrays belong to the blob being read; they are only cut off.
        if (skeleton != nullptr)
        {
            // Counts and pointers are cleared together, so no loop over a count can reach a null
            // array.
            skeleton->m_Count = 0;
            skeleton->m_Node.Set(nullptr);
            skeleton->m_ID.Set(nullptr);
            skeleton->m_AxesCount = 0;
            skeleton->m_AxesArray.Set(nullptr);
        }
        if (pose != nullptr)
        {
            pose->m_Count = 0;
            pose->m_X.Set(nullptr);
        }
        nodeCount = 0;
    }
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        // After a rejection the bones are cleared without a message each, as the one error above
        // covers them.
        if (rejected)
            m_HumanBoneIndex[bone] = -1;
        else if (!IndexFits(m_HumanBoneIndex[bone], nodeCount))
        {
            ReportDroppedIndex("bone", kHumanBoneNames[bone], m_HumanBoneIndex[bone], nodeCount);
            m_HumanBoneIndex[bone] = -1;
        }
        // Colliders don't depend on the skeleton, so their indices are checked, and may be kept,
        // even after a rejection.
        if (!IndexFits(m_ColliderIndex[bone], m_ColliderCount))
        {
            ReportDroppedIndex("collider of", kHumanBoneNames[bone], m_ColliderIndex[bone], m_ColliderCount);
            m_ColliderIndex[bone] = -1;
        }
    }
    Hand* hands[2] = {m_LeftHand.Get(), m_RightHand.Get()};
    for (int side = 0; side < 2; ++side)
    {
        // A hand is optional; without one there are no finger indices to check.
        if (hands[side] == nullptr)
            continue;
        for (uint32_t i = 0; i < kHandBoneCount; ++i)
        {
            int32_t& index = hands[side]->m_HandBoneIndex[i];
            if (rejected)
                index = -1;
            else if (!IndexFits(index, nodeCount))
            {
                char name[64];
                // Undoes finger * 3 + phalanx: index 7 gives finger 2 and phalanx 1, "Middle
                // Intermediate".
                std::snprintf(name, sizeof(name), "%s %s %s", side == 0 ? "left" : "right",
                              kFingerNames[i / kPhalanxCount], kPhalanxNames[i % kPhalanxCount]);
                ReportDroppedIndex("finger bone", name, index, nodeCount);
                index = -1;
            }
        }
    }
}

// The 16 matches the alignas of Human. A failed allocation gives null, and no constructor runs.
Human* CreateHuman(memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(Human), 16);
    return storage != nullptr ? new (storage) Human() : nullptr;
}

// The parts go first, because the pointers to them live inside the Human. Null is accepted and
// does nothing.
void DestroyHuman(Human* human, memory::Allocator& allocator)
{
    if (human == nullptr)
        return;
    if (!human->m_Skeleton.IsNull())
        DestroySkeleton(human->m_Skeleton.Get(), allocator);
    if (!human->m_SkeletonPose.IsNull())
        DestroySkeletonPose(human->m_SkeletonPose.Get(), allocator);
    // Hands, handles and colliders are given back as plain memory, with no destructor call.
    allocator.Deallocate(human->m_LeftHand.Get());
    allocator.Deallocate(human->m_RightHand.Get());
    allocator.Deallocate(human->m_Handles.Get());
    allocator.Deallocate(human->m_ColliderArray.Get());
    human->~Human();
    allocator.Deallocate(human);
}

void ResetHandPose(HandPose& pose)
{
    pose.m_GrabX = xform();
    // All bits zero is 0.0f, so this clears the 20 finger muscles.
    std::memset(pose.m_DoFArray, 0, sizeof(pose.m_DoFArray));
    pose.m_Override = 0;
    pose.m_CloseOpen = 0;
    pose.m_InOut = 0;
    pose.m_Grab = 0;
}

// Clears the whole pose, both hands included, so a reused pose keeps no goal or look-at weight
// from its last use.
void ResetHumanPose(HumanPose& pose)
{
    pose.m_RootX = xform();
    pose.m_LookAtPosition = float4{0, 0, 0, 0};
    pose.m_LookAtWeight = float4{0, 0, 0, 0};
    for (HumanGoal& goal : pose.m_GoalArray)
        goal = HumanGoal();
    ResetHandPose(pose.m_LeftHandPose);
    ResetHandPose(pose.m_RightHandPose);
    std::memset(pose.m_DoFArray, 0, sizeof(pose.m_DoFArray));
    for (float4& offset : pose.m_TDoFArray)
        offset = float4{0, 0, 0, 0};
}

// Copies the 20 finger muscles only; the destination keeps its grab transform, override and other
// hand values. The two must be different poses, as memcpy does not allow overlap.
void CopyHandMuscles(const HandPose& source, HandPose& destination)
{
    std::memcpy(destination.m_DoFArray, source.m_DoFArray, sizeof(destination.m_DoFArray));
}
} // namespace kinetra
