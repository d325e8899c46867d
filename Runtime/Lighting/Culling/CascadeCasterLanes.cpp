// The eight-wide cascade caster test. Everything this file includes comes
// before the target options, so no shared inline code is compiled with them,
// except the lane header, whose functions are the unit's own.
#include "Runtime/Lighting/Culling/CascadeCasterLanes.h"

#include <cstring>
#include <new>

#include "Runtime/Camera/Culling/FrustumCullLanes.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif

#include "Runtime/Camera/Culling/BoxPlaneLanes.h"

namespace
{
using namespace box_plane_lanes;

__m128 LoadFour(const uint8_t* p)
{
    return _mm_loadu_ps(reinterpret_cast<const float*>(p));
}

static_assert(sizeof(PlaneLanes) == CascadeLanePlanes::kPlaneBytes && alignof(PlaneLanes) <= 32,
              "the spread planes fit their storage");

const PlaneLanes* CascadePlanes(const CascadeLanePlanes& planes, int cascade)
{
    return std::launder(reinterpret_cast<const PlaneLanes*>(planes.storage)) +
           static_cast<size_t>(cascade) * kCascadeLaneMaxPlanes;
}

// Kept in its caller's loop: called apart it reloaded the plane addresses
// for every group.
[[gnu::always_inline]] inline void CullGroup(uint8_t* first, size_t stride, const CascadeLaneInput& input,
                                             const CascadeLanePlanes& planes)
{
    // Record j sits in lane j: records 0-3 in the low half, 4-7 in the high.
    __m256 a[4];
    __m256 b[4];
    for (int j = 0; j < 4; ++j)
    {
        const uint8_t* low = first + static_cast<size_t>(j) * stride;
        const uint8_t* high = first + static_cast<size_t>(j + 4) * stride;
        // Centre and extent x; extent and the mask.
        a[j] = Join(LoadFour(low), LoadFour(high));
        b[j] = Join(LoadFour(low + 12), LoadFour(high + 12));
    }
    __m256 cx, cy, cz, ex, ey, ez, unused;
    Transpose(a[0], a[1], a[2], a[3], cx, cy, cz, unused);
    Transpose(b[0], b[1], b[2], b[3], ex, ey, ez, unused);

    uint32_t masks[8];
    uint32_t any = 0;
    for (int j = 0; j < 8; ++j)
    {
        std::memcpy(&masks[j], first + static_cast<size_t>(j) * stride + 24, sizeof(uint32_t));
        any |= masks[j];
    }
    for (int k = 0; k < input.cascadeCount; ++k)
    {
        const uint32_t bit = 1u << k;
        if (!input.used[k] || (any & bit) == 0)
            continue;
        const __m256 outside =
            OutsideLanes(cx, cy, cz, ex, ey, ez, CascadePlanes(planes, k), input.planeCounts[k]);
        const int out = _mm256_movemask_ps(outside);
        if (out == 0)
            continue;
        for (int j = 0; j < 8; ++j)
            if ((out >> j) & 1)
                masks[j] &= ~bit;
    }
    for (int j = 0; j < 8; ++j)
        std::memcpy(first + static_cast<size_t>(j) * stride + 24, &masks[j], sizeof(uint32_t));
}
} // namespace

void SpreadCascadeLanePlanes(const CascadeLaneInput& input, CascadeLanePlanes& out)
{
    for (int k = 0; k < input.cascadeCount; ++k)
    {
        if (!input.used[k])
            continue;
        for (int p = 0; p < input.planeCounts[k]; ++p)
        {
            const CascadePlaneValues& plane = input.planes[k][p];
            unsigned char* slot =
                out.storage + (static_cast<size_t>(k) * kCascadeLaneMaxPlanes + static_cast<size_t>(p)) *
                                  CascadeLanePlanes::kPlaneBytes;
            ::new (static_cast<void*>(slot)) PlaneLanes(
                SpreadPlane(plane.x, plane.y, plane.z, plane.distance, plane.absX, plane.absY, plane.absZ));
        }
    }
}

void CullCascadeCasterGroupsWide(uint8_t* records, size_t stride, size_t groupCount,
                                 const CascadeLaneInput& input, const CascadeLanePlanes& planes)
{
    for (size_t g = 0; g < groupCount; ++g)
        CullGroup(records + g * 8 * stride, stride, input, planes);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool HasWideCascadeCasterTest()
{
    return HasWideBoxPlaneTest();
}

#else

bool HasWideCascadeCasterTest()
{
    return false;
}

void SpreadCascadeLanePlanes(const CascadeLaneInput&, CascadeLanePlanes&) {}

void CullCascadeCasterGroupsWide(uint8_t*, size_t, size_t, const CascadeLaneInput&, const CascadeLanePlanes&)
{
}

#endif
