// The eight-wide cascade caster test. Everything this file includes comes
// before the target options, so no shared inline code is compiled with them.
#include "Runtime/Lighting/Culling/CascadeCasterLanes.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif

namespace
{
__m256 Join(__m128 low, __m128 high)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

// Rows r0..r3 (each two records' four floats, one record per 128-bit half)
// into columns c0..c3 (float k of the eight records).
void Transpose(__m256 r0, __m256 r1, __m256 r2, __m256 r3, __m256& c0, __m256& c1, __m256& c2, __m256& c3)
{
    const __m256 t0 = _mm256_unpacklo_ps(r0, r1);
    const __m256 t1 = _mm256_unpacklo_ps(r2, r3);
    const __m256 t2 = _mm256_unpackhi_ps(r0, r1);
    const __m256 t3 = _mm256_unpackhi_ps(r2, r3);
    c0 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
    c1 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
    c2 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
    c3 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

__m128 LoadFour(const uint8_t* p)
{
    return _mm_loadu_ps(reinterpret_cast<const float*>(p));
}

// A plane's seven values, each in all eight lanes.
struct PlaneLanes
{
    __m256 x, y, z, distance, absX, absY, absZ;
};

void CullGroup(uint8_t* first, size_t stride, const CascadeLaneInput& input,
               const PlaneLanes (&lanes)[kCascadeLaneMaxCascades][kCascadeLaneMaxPlanes])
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
    const __m256 zero = _mm256_setzero_ps();
    for (int k = 0; k < input.cascadeCount; ++k)
    {
        const uint32_t bit = 1u << k;
        if (!input.used[k] || (any & bit) == 0)
            continue;
        __m256 outside = zero;
        const PlaneLanes* planes = lanes[k];
        for (int p = 0; p < input.planeCounts[k]; ++p)
        {
            const PlaneLanes& plane = planes[p];
            const __m256 dot = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(plane.x, cx), _mm256_mul_ps(plane.y, cy)),
                                             _mm256_mul_ps(plane.z, cz));
            const __m256 extent =
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(plane.absX, ex), _mm256_mul_ps(plane.absY, ey)),
                              _mm256_mul_ps(plane.absZ, ez));
            const __m256 value = _mm256_add_ps(_mm256_add_ps(dot, plane.distance), extent);
            outside = _mm256_or_ps(outside, _mm256_cmp_ps(value, zero, _CMP_LT_OS));
            if (_mm256_movemask_ps(outside) == 0xFF)
                break;
        }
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

void CullCascadeCasterGroupsWide(uint8_t* records, size_t stride, size_t groupCount, const CascadeLaneInput& input)
{
    // The planes spread into lanes once for all groups.
    PlaneLanes lanes[kCascadeLaneMaxCascades][kCascadeLaneMaxPlanes];
    for (int k = 0; k < input.cascadeCount; ++k)
        for (int p = 0; p < input.planeCounts[k]; ++p)
        {
            const CascadePlaneValues& plane = input.planes[k][p];
            lanes[k][p] = PlaneLanes{_mm256_set1_ps(plane.x),    _mm256_set1_ps(plane.y),
                                     _mm256_set1_ps(plane.z),    _mm256_set1_ps(plane.distance),
                                     _mm256_set1_ps(plane.absX), _mm256_set1_ps(plane.absY),
                                     _mm256_set1_ps(plane.absZ)};
        }
    for (size_t g = 0; g < groupCount; ++g)
        CullGroup(records + g * 8 * stride, stride, input, lanes);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool HasWideCascadeCasterTest()
{
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return supported;
}

#else

bool HasWideCascadeCasterTest()
{
    return false;
}

void CullCascadeCasterGroupsWide(uint8_t*, size_t, size_t, const CascadeLaneInput&) {}

#endif
