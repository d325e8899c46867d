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

constexpr int kMaxLanePlanes = kCascadeLaneMaxCascades * kCascadeLaneMaxPlanes;

// The used cascades' planes as the test reads them: each distinct normal and
// absolute normal once, in all eight lanes, and each plane as its distance
// and the indices of its two; cascade k's planes end at planeEnds[k] (an
// unused cascade has none).
struct LaneProgram
{
    __m256 normals[kMaxLanePlanes][3];
    __m256 absNormals[kMaxLanePlanes][3];
    __m256 distances[kMaxLanePlanes];
    int normalCount;
    int absNormalCount;
    int planeCount;
    uint8_t normalOf[kMaxLanePlanes];
    uint8_t absNormalOf[kMaxLanePlanes];
    int planeEnds[kCascadeLaneMaxCascades];
};
static_assert(sizeof(LaneProgram) <= CascadeLanePlanes::kBytes && alignof(LaneProgram) <= 32,
              "the lane program fits its storage");

__m128 LoadFour(const uint8_t* p)
{
    return _mm_loadu_ps(reinterpret_cast<const float*>(p));
}

const LaneProgram& Program(const CascadeLanePlanes& planes)
{
    return *std::launder(reinterpret_cast<const LaneProgram*>(planes.storage));
}

// The index of the vector `v` among the first `count` of `seen`, appended
// when new. Bitwise equal only: a shared value must be the very one each
// plane would form.
int FindOrAdd(float seen[][3], int& count, const float v[3])
{
    for (int i = 0; i < count; ++i)
        if (std::memcmp(seen[i], v, sizeof(float) * 3) == 0)
            return i;
    std::memcpy(seen[count], v, sizeof(float) * 3);
    return count++;
}

__m256 LaneDot(const __m256 n[3], __m256 x, __m256 y, __m256 z)
{
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(n[0], x), _mm256_mul_ps(n[1], y)),
                         _mm256_mul_ps(n[2], z));
}

// Kept in its caller's loop: called apart it reloaded the program's
// addresses for every group.
[[gnu::always_inline]] inline void CullGroup(uint8_t* first, size_t stride, int cascadeCount,
                                             const LaneProgram& program)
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

    // Each plane's value is formed as the one-box test forms it,
    // ((n.c + d) + |n|.e) with the sums from x to z, so the masks are the
    // same; every plane is tested, which costs less than the branches that
    // would skip some.
    __m256 dots[kMaxLanePlanes];
    __m256 extents[kMaxLanePlanes];
    for (int i = 0; i < program.normalCount; ++i)
        dots[i] = LaneDot(program.normals[i], cx, cy, cz);
    for (int i = 0; i < program.absNormalCount; ++i)
        extents[i] = LaneDot(program.absNormals[i], ex, ey, ez);
    // Lane j of `cleared` holds the bits of the cascades caster j lies outside.
    const __m256 zero = _mm256_setzero_ps();
    __m256 cleared = zero;
    int p = 0;
    for (int k = 0; k < cascadeCount; ++k)
    {
        __m256 outside = zero;
        for (; p < program.planeEnds[k]; ++p)
        {
            const __m256 value = _mm256_add_ps(_mm256_add_ps(dots[program.normalOf[p]], program.distances[p]),
                                               extents[program.absNormalOf[p]]);
            outside = _mm256_or_ps(outside, _mm256_cmp_ps(value, zero, _CMP_LT_OS));
        }
        cleared =
            _mm256_or_ps(cleared, _mm256_and_ps(outside, _mm256_castsi256_ps(_mm256_set1_epi32(1 << k))));
    }
    alignas(32) float clearedLanes[8];
    _mm256_store_ps(clearedLanes, cleared);
    for (int j = 0; j < 8; ++j)
    {
        uint8_t* maskAt = first + static_cast<size_t>(j) * stride + 24;
        uint32_t mask;
        uint32_t bits;
        std::memcpy(&mask, maskAt, sizeof(uint32_t));
        std::memcpy(&bits, &clearedLanes[j], sizeof(uint32_t));
        mask &= ~bits;
        std::memcpy(maskAt, &mask, sizeof(uint32_t));
    }
}
} // namespace

void SpreadCascadeLanePlanes(const CascadeLaneInput& input, CascadeLanePlanes& out)
{
    LaneProgram& program = *::new (static_cast<void*>(out.storage)) LaneProgram;
    float normals[kMaxLanePlanes][3];
    float absNormals[kMaxLanePlanes][3];
    program.normalCount = 0;
    program.absNormalCount = 0;
    program.planeCount = 0;
    for (int k = 0; k < input.cascadeCount; ++k)
    {
        program.planeEnds[k] = program.planeCount;
        if (!input.used[k])
            continue;
        program.planeEnds[k] += input.planeCounts[k];
        for (int p = 0; p < input.planeCounts[k]; ++p)
        {
            const CascadePlaneValues& plane = input.planes[k][p];
            const float normal[3] = {plane.x, plane.y, plane.z};
            const float absNormal[3] = {plane.absX, plane.absY, plane.absZ};
            const int i = program.planeCount++;
            program.normalOf[i] = static_cast<uint8_t>(FindOrAdd(normals, program.normalCount, normal));
            program.absNormalOf[i] =
                static_cast<uint8_t>(FindOrAdd(absNormals, program.absNormalCount, absNormal));
            program.distances[i] = _mm256_set1_ps(plane.distance);
        }
    }
    for (int i = 0; i < program.normalCount; ++i)
        for (int axis = 0; axis < 3; ++axis)
            program.normals[i][axis] = _mm256_set1_ps(normals[i][axis]);
    for (int i = 0; i < program.absNormalCount; ++i)
        for (int axis = 0; axis < 3; ++axis)
            program.absNormals[i][axis] = _mm256_set1_ps(absNormals[i][axis]);
}

void CullCascadeCasterGroupsWide(uint8_t* records, size_t stride, size_t groupCount,
                                 const CascadeLaneInput& input, const CascadeLanePlanes& planes)
{
    const LaneProgram& program = Program(planes);
    for (size_t g = 0; g < groupCount; ++g)
        CullGroup(records + g * 8 * stride, stride, input.cascadeCount, program);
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
