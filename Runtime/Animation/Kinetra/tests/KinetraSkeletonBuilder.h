#pragma once

// Initialises float4 values with their lanes unbraced (see Float4.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-braces"

// Skeletons and poses for tests: a skeleton from a list of parent indices
// (IDs 1000 + node unless given), and random local poses.

#include <cstdint>
#include <random>
#include <vector>

#include "Runtime/Animation/Kinetra/Skeleton/Skeleton.h"

namespace kinetra_testing
{
inline kinetra::Skeleton* BuildSkeleton(const std::vector<int32_t>& parents,
                                        kinetra::memory::Allocator& allocator,
                                        const std::vector<uint32_t>& ids = {})
{
    kinetra::Skeleton* skeleton =
        kinetra::CreateSkeleton(static_cast<uint32_t>(parents.size()), 0, allocator);
    for (size_t i = 0; i < parents.size(); ++i)
    {
        skeleton->m_Node[i].m_ParentId = parents[i];
        skeleton->m_ID[i] = i < ids.size() ? ids[i] : 1000u + static_cast<uint32_t>(i);
    }
    return skeleton;
}

// Random translations, unit rotations and scales of magnitude 0.5 to 2.
inline void FillRandomPose(kinetra::SkeletonPose& pose, uint32_t seed, bool uniformScale = false)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> position(-2.0f, 2.0f);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::uniform_real_distribution<float> magnitude(0.5f, 2.0f);
    for (uint32_t i = 0; i < pose.m_Count; ++i)
    {
        kinetra::xform& x = pose.m_X[i];
        x.t = {position(random), position(random), position(random), 0};
        x.q = kinetra::NormalizeQuat({normal(random), normal(random), normal(random), normal(random)});
        const float s = magnitude(random);
        x.s = uniformScale ? kinetra::float4{s, s, s, 1}
                           : kinetra::float4{s, magnitude(random), magnitude(random), 1};
    }
}
} // namespace kinetra_testing

#pragma GCC diagnostic pop
