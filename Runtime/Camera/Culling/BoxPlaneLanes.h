#pragma once

// The eight-box plane test shared by the wide culling units (the frustum's
// and the shadow cascades'). Include it only after switching on 256-bit code
// generation for the including unit, and from no other place: its functions
// are local to each unit that includes it, so none is shared with code built
// without those lanes.
#include <immintrin.h>

namespace box_plane_lanes
{
static inline __m256 Join(__m128 low, __m128 high)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

// Rows r0..r3 (each two boxes' four floats, one box per 128-bit half) into
// columns c0..c3 (float k of the eight boxes).
static inline void Transpose(__m256 r0, __m256 r1, __m256 r2, __m256 r3, __m256& c0, __m256& c1, __m256& c2,
                             __m256& c3)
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

// A plane's seven values, each in all eight lanes.
struct PlaneLanes
{
    __m256 x, y, z, distance, absX, absY, absZ;
};

static inline PlaneLanes SpreadPlane(float x, float y, float z, float distance, float absX, float absY,
                                     float absZ)
{
    return PlaneLanes{_mm256_set1_ps(x),        _mm256_set1_ps(y),    _mm256_set1_ps(z),
                      _mm256_set1_ps(distance), _mm256_set1_ps(absX), _mm256_set1_ps(absY),
                      _mm256_set1_ps(absZ)};
}

// The eight boxes (centres and extents by axis) against `count` planes: a
// lane is set where its box lies completely behind one of them. Each value is
// formed as the one-box tests form it ((n.c + d) + |n|.e, sums from x to z),
// so the answers are the same.
static inline __m256 OutsideLanes(__m256 cx, __m256 cy, __m256 cz, __m256 ex, __m256 ey, __m256 ez,
                                  const PlaneLanes* planes, int count)
{
    const __m256 zero = _mm256_setzero_ps();
    __m256 outside = zero;
    for (int p = 0; p < count; ++p)
    {
        const PlaneLanes& plane = planes[p];
        const __m256 dot =
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(plane.x, cx), _mm256_mul_ps(plane.y, cy)),
                          _mm256_mul_ps(plane.z, cz));
        const __m256 extent =
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(plane.absX, ex), _mm256_mul_ps(plane.absY, ey)),
                          _mm256_mul_ps(plane.absZ, ez));
        const __m256 value = _mm256_add_ps(_mm256_add_ps(dot, plane.distance), extent);
        outside = _mm256_or_ps(outside, _mm256_cmp_ps(value, zero, _CMP_LT_OS));
        if (_mm256_movemask_ps(outside) == 0xFF)
            break;
    }
    return outside;
}
} // namespace box_plane_lanes
