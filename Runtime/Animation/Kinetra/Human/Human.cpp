#include "Runtime/Animation/Kinetra/Human/Human.h"

#include <cstring>
#include <new>

namespace kinetra
{
const char* const kHumanBoneNames[kHumanBoneCount] = {
    "Hips",          "LeftUpperLeg",  "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
    "RightFoot",     "Spine",         "Chest",         "Neck",         "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm",  "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
    "RightHand",     "LeftToes",      "RightToes",     "LeftEye",      "RightEye",      "Jaw"};

const char* const kFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalanxNames[kPhalanxCount] = {"Proximal", "Intermediate", "Distal"};
const char* const kFingerMuscleNames[kFingerMuscleCount] = {"1 Stretched", "Spread", "2 Stretched",
                                                            "3 Stretched"};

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

const float kHumanBoneDefaultMass[kHumanBoneCount] = {12,  10,  10, 4, 4, 0.8f, 0.8f, 2.5f, 24,   1,    4, 0.5f,
                                                      0.5f, 2, 2,  1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0, 0, 0};

Human::Human()
{
    for (uint32_t i = 0; i < kHumanBoneCount; ++i)
    {
        m_HumanBoneIndex[i] = -1;
        m_HumanBoneMass[i] = kHumanBoneDefaultMass[i] / kHumanBoneMassSum;
        m_ColliderIndex[i] = -1;
    }
}

Human* CreateHuman(memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(Human), 16);
    return storage != nullptr ? new (storage) Human() : nullptr;
}

void DestroyHuman(Human* human, memory::Allocator& allocator)
{
    if (human == nullptr)
        return;
    if (!human->m_Skeleton.IsNull())
        DestroySkeleton(human->m_Skeleton.Get(), allocator);
    if (!human->m_SkeletonPose.IsNull())
        DestroySkeletonPose(human->m_SkeletonPose.Get(), allocator);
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
    std::memset(pose.m_DoFArray, 0, sizeof(pose.m_DoFArray));
    pose.m_Override = 0;
    pose.m_CloseOpen = 0;
    pose.m_InOut = 0;
    pose.m_Grab = 0;
}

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

void CopyHandMuscles(const HandPose& source, HandPose& destination)
{
    std::memcpy(destination.m_DoFArray, source.m_DoFArray, sizeof(destination.m_DoFArray));
}
} // namespace kinetra
