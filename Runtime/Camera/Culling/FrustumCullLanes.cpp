// The eight-wide frustum test. Everything this file includes comes before the
// target options, so no shared inline code is compiled with them.
#include "Runtime/Camera/Culling/FrustumCullLanes.h"

#include <cstddef>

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
static_assert(sizeof(AABB) == 24, "a box is its centre and extent, six floats");

__m256 Join(__m128 low, __m128 high)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

// Rows r0..r3 (each two boxes' four floats, one box per 128-bit half) into
// columns c0..c3 (float k of the eight boxes).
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

// One plane lane broadcast: normal, distance and the normal's absolute values.
struct PlaneLanes
{
    __m256 x, y, z, distance, absX, absY, absZ;
};

struct Planes
{
    PlaneLanes lanes[kWideFrustumMaxLanes];
    int count;

    Planes(const PlaneBlockSoA* blocks, int laneCount) : count(laneCount)
    {
        const __m256 signMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
        for (int i = 0; i < count; ++i)
        {
            const PlaneBlockSoA& block = blocks[i / 4];
            const int lane = i % 4;
            const __m256 x = _mm256_set1_ps(block.x[lane]);
            const __m256 y = _mm256_set1_ps(block.y[lane]);
            const __m256 z = _mm256_set1_ps(block.z[lane]);
            lanes[i] = {x, y, z, _mm256_set1_ps(block.d[lane]), _mm256_and_ps(x, signMask), _mm256_and_ps(y, signMask),
                        _mm256_and_ps(z, signMask)};
        }
    }
};

__m128 LoadFour(const AABB& box, size_t floatOffset)
{
    return _mm_loadu_ps(reinterpret_cast<const float*>(&box) + floatOffset);
}

// Bit j set: box j lies completely behind one plane.
int OutsideMask(const AABB* const boxes[8], const Planes& planes)
{
    __m256 a[4];
    __m256 b[4];
    for (int j = 0; j < 4; ++j)
    {
        // Centre and extent x; centre z and the extent (the second load
        // stays inside the box).
        a[j] = Join(LoadFour(*boxes[j], 0), LoadFour(*boxes[j + 4], 0));
        b[j] = Join(LoadFour(*boxes[j], 2), LoadFour(*boxes[j + 4], 2));
    }
    __m256 cx, cy, cz, ex, ey, ez, unused;
    Transpose(a[0], a[1], a[2], a[3], cx, cy, cz, unused);
    Transpose(b[0], b[1], b[2], b[3], unused, ex, ey, ez);

    const __m256 zero = _mm256_setzero_ps();
    __m256 outside = zero;
    for (int p = 0; p < planes.count; ++p)
    {
        const PlaneLanes& plane = planes.lanes[p];
        __m256 distance =
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(plane.x, cx), _mm256_mul_ps(plane.y, cy)), _mm256_mul_ps(plane.z, cz));
        distance = _mm256_add_ps(distance, plane.distance);
        const __m256 extent = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(plane.absX, ex), _mm256_mul_ps(plane.absY, ey)),
                                            _mm256_mul_ps(plane.absZ, ez));
        outside = _mm256_or_ps(outside, _mm256_cmp_ps(_mm256_add_ps(distance, extent), zero, _CMP_LT_OS));
    }
    return _mm256_movemask_ps(outside);
}
} // namespace

int32_t CullIndexGroupsByPlanesWide(const AABB* bounds, int32_t* indices, int32_t groupCount,
                                    const PlaneBlockSoA* blocks, int lanes)
{
    const Planes planes(blocks, lanes);
    int32_t kept = 0;
    for (int32_t g = 0; g < groupCount; ++g)
    {
        // Read before writing: the kept entries go to the front of the same list.
        int32_t group[8];
        const AABB* boxes[8];
        for (int j = 0; j < 8; ++j)
        {
            group[j] = indices[g * 8 + j];
            boxes[j] = bounds + group[j];
        }
        const int outside = OutsideMask(boxes, planes);
        for (int j = 0; j < 8; ++j)
        {
            indices[kept] = group[j];
            kept += ((outside >> j) & 1) ^ 1;
        }
    }
    return kept;
}

int32_t CullBoxGroupsByPlanesWide(const AABB* bounds, int32_t first, int32_t groupCount, int32_t* out,
                                  const PlaneBlockSoA* blocks, int lanes)
{
    const Planes planes(blocks, lanes);
    int32_t kept = 0;
    for (int32_t g = 0; g < groupCount; ++g)
    {
        const int32_t start = first + g * 8;
        const AABB* boxes[8];
        for (int j = 0; j < 8; ++j)
            boxes[j] = bounds + start + j;
        const int outside = OutsideMask(boxes, planes);
        for (int j = 0; j < 8; ++j)
            if (((outside >> j) & 1) == 0)
                out[kept++] = start + j;
    }
    return kept;
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool HasWideFrustumTest()
{
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return supported;
}

#else

bool HasWideFrustumTest()
{
    return false;
}

int32_t CullIndexGroupsByPlanesWide(const AABB*, int32_t*, int32_t, const PlaneBlockSoA*, int)
{
    return 0;
}

int32_t CullBoxGroupsByPlanesWide(const AABB*, int32_t, int32_t, int32_t*, const PlaneBlockSoA*, int)
{
    return 0;
}

#endif
