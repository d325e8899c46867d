#pragma once

// Initialises float4 values with their lanes unbraced (see Float4.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-braces"

// A complete humanoid for tests: 24 human bones on nodes 0 to 23 (node i plays
// bone i), the fingers of the left hand on nodes 24 to 38 and of the right
// hand on nodes 39 to 53, one axes record per node with identity pre- and
// post-rotations and limits of +-40 degrees on every axis, a standing
// reference pose, and random human poses.

#include <cmath>
#include <cstdint>
#include <new>
#include <random>

#include "Runtime/Animation/Kinetra/Human/Human.h"

namespace kinetra_testing
{
constexpr uint32_t kHumanNodeCount = kinetra::kHumanBoneCount + 2 * kinetra::kHandBoneCount;
constexpr uint32_t kLeftFingerNode = kinetra::kHumanBoneCount;
constexpr uint32_t kRightFingerNode = kinetra::kHumanBoneCount + kinetra::kHandBoneCount;

// Parents of the human bones (every parent precedes its child).
inline int32_t HumanBoneParent(uint32_t bone)
{
    static const int32_t kParents[kinetra::kHumanBoneCount] = {-1, 0,  0,  1,  2,  3,  4,  0, 7, 8,  9,  8,
                                                               8,  11, 12, 13, 14, 15, 16, 5, 6, 10, 10, 10};
    return kParents[bone];
}

// Local offsets of the standing reference pose, in metres (x to the left).
inline kinetra::float4 HumanBoneOffset(uint32_t bone)
{
    static const float kOffsets[kinetra::kHumanBoneCount][3] = {
        {0, 1.0f, 0},       {0.1f, -0.05f, 0},     {-0.1f, -0.05f, 0},     {0, -0.42f, 0},
        {0, -0.42f, 0},     {0, -0.42f, 0},        {0, -0.42f, 0},         {0, 0.1f, 0},
        {0, 0.15f, 0},      {0, 0.25f, 0},         {0, 0.1f, 0},           {0.05f, 0.2f, 0},
        {-0.05f, 0.2f, 0},  {0.12f, 0, 0},         {-0.12f, 0, 0},         {0.28f, 0, 0},
        {-0.28f, 0, 0},     {0.25f, 0, 0},         {-0.25f, 0, 0},         {0, -0.08f, 0.12f},
        {0, -0.08f, 0.12f}, {0.03f, 0.06f, 0.08f}, {-0.03f, 0.06f, 0.08f}, {0, -0.02f, 0.05f}};
    return kinetra::float4{kOffsets[bone][0], kOffsets[bone][1], kOffsets[bone][2], 0};
}

// The human with its skeleton, reference pose and two hands, all on
// `allocator`; give it back with kinetra::DestroyHuman.
inline kinetra::Human* BuildHuman(kinetra::memory::Allocator& allocator)
{
    using namespace kinetra;
    Human* human = CreateHuman(allocator);
    if (human == nullptr)
        return nullptr;
    Skeleton* skeleton = CreateSkeleton(kHumanNodeCount, kHumanNodeCount, allocator);
    human->m_Skeleton.Set(skeleton);
    constexpr float kLimit = 40.0f * kDegreesToRadians;
    for (uint32_t node = 0; node < kHumanNodeCount; ++node)
    {
        int32_t parent;
        if (node < kHumanBoneCount)
            parent = HumanBoneParent(node);
        else
        {
            const uint32_t first = node < kRightFingerNode ? kLeftFingerNode : kRightFingerNode;
            const uint32_t finger = node - first;
            parent = finger % kPhalanxCount == 0
                         ? int32_t(first == kLeftFingerNode ? kinetra::kLeftHand : kinetra::kRightHand)
                         : int32_t(node - 1);
        }
        skeleton->m_Node[node].m_ParentId = parent;
        skeleton->m_Node[node].m_AxesId = static_cast<int32_t>(node);
        skeleton->m_ID[node] = 1000u + node;
        Axes& axes = skeleton->m_AxesArray[node];
        axes = Axes();
        axes.m_Limit.m_Min = {-kLimit, -kLimit, -kLimit, 0};
        axes.m_Limit.m_Max = {kLimit, kLimit, kLimit, 0};
    }

    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    human->m_SkeletonPose.Set(pose);
    for (uint32_t node = 0; node < kHumanNodeCount; ++node)
    {
        xform& x = pose->m_X[node];
        x = xform();
        if (node < kHumanBoneCount)
            x.t = HumanBoneOffset(node);
        else
        {
            // Fingers point away from the body, 3 cm a phalanx, side by side.
            const bool left = node < kRightFingerNode;
            const uint32_t finger = (node - (left ? kLeftFingerNode : kRightFingerNode)) / kPhalanxCount;
            const bool proximal = (node - (left ? kLeftFingerNode : kRightFingerNode)) % kPhalanxCount == 0;
            const float side = left ? 1.0f : -1.0f;
            x.t = proximal ? float4{side * 0.08f, 0, 0.04f - 0.02f * float(finger), 0}
                           : float4{side * 0.03f, 0, 0, 0};
        }
        skeleton->m_AxesArray[node].m_Length = std::sqrt(Dot(x.t, x.t)) + 0.01f;
    }

    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
        human->m_HumanBoneIndex[bone] = static_cast<int32_t>(bone);
    for (int side = 0; side < 2; ++side)
    {
        Hand* hand = new (allocator.Allocate(sizeof(Hand), alignof(Hand))) Hand();
        const uint32_t first = side == 0 ? kLeftFingerNode : kRightFingerNode;
        for (uint32_t i = 0; i < kHandBoneCount; ++i)
            hand->m_HandBoneIndex[i] = static_cast<int32_t>(first + i);
        (side == 0 ? human->m_LeftHand : human->m_RightHand).Set(hand);
    }
    human->m_HasLeftHand = true;
    human->m_HasRightHand = true;
    return human;
}

// A pose with every part set: random root and goal transforms (unit
// rotations, scale 1), muscles in [-1, 1] and offsets in [-0.1, 0.1].
inline void FillRandomHumanPose(kinetra::HumanPose& pose, uint32_t seed)
{
    using namespace kinetra;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    auto transform = [&](xform& x)
    {
        x.t = {unit(random), unit(random), unit(random), 0};
        x.q = NormalizeQuat({normal(random), normal(random), normal(random), normal(random)});
        x.s = {1, 1, 1, 1};
    };
    ResetHumanPose(pose);
    transform(pose.m_RootX);
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        transform(goal.m_X);
        goal.m_WeightT = 0.5f;
        goal.m_WeightR = 0.25f;
    }
    for (float& muscle : pose.m_DoFArray)
        muscle = unit(random);
    for (float& muscle : pose.m_LeftHandPose.m_DoFArray)
        muscle = unit(random);
    for (float& muscle : pose.m_RightHandPose.m_DoFArray)
        muscle = unit(random);
    for (float4& offset : pose.m_TDoFArray)
        offset = {0.1f * unit(random), 0.1f * unit(random), 0.1f * unit(random), 0};
}
} // namespace kinetra_testing

#pragma GCC diagnostic pop
