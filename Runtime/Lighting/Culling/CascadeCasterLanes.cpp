// The eight-wide cascade caster test. Everything this file includes comes
// before the target options, so no shared inline code is compiled with them,
// except the lane header, whose functions are the unit's own.
#include "Runtime/Lighting/Culling/CascadeCasterLanes.h"

#include "Runtime/Foundation/Logging/LogAssert.h"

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

// The used cascades' planes as the test reads them, in runs that share a
// normal and an absolute normal (the slices' near and far planes, the
// silhouette planes along the light): each run's normal and each distinct
// absolute normal once, in all eight lanes, and each plane as its distance
// and its cascade's bit in every lane. Run r's planes end at runEnds[r].
struct LaneProgram
{
    __m256 normals[kMaxLanePlanes][3];
    __m256 absNormals[kMaxLanePlanes][3];
    __m256 distances[kMaxLanePlanes];
    __m256 cascadeBits[kMaxLanePlanes];
    int runCount;
    int absNormalCount;
    uint8_t absNormalOfRun[kMaxLanePlanes];
    uint8_t runEnds[kMaxLanePlanes];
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

// Lane j of the result holds the bits of the cascades box j lies outside.
// Kept in its callers' loops: called apart it reloaded the program's
// addresses for every group.
[[gnu::always_inline]] inline __m256 ClearedLanes(__m256 cx, __m256 cy, __m256 cz, __m256 ex, __m256 ey,
                                                  __m256 ez, const LaneProgram& program)
{
    // The one-box test culls where ((n.c + d) + |n|.e) < 0, the sums from x
    // to z. With round-to-nearest and no flush to zero, a rounded sum a + b
    // is below zero exactly when a < -b, so comparing (n.c + d) with
    // -(|n|.e) gives the same answers, and each run's n.c and each absolute
    // normal's -(|n|.e) are formed once. Every plane is tested, which costs
    // less than the branches that would skip some.
    const __m256 sign = _mm256_set1_ps(-0.0f);
    __m256 negatedExtents[kMaxLanePlanes];
    for (int i = 0; i < program.absNormalCount; ++i)
        negatedExtents[i] = _mm256_xor_ps(LaneDot(program.absNormals[i], ex, ey, ez), sign);
    __m256 cleared = _mm256_setzero_ps();
    int p = 0;
    for (int r = 0; r < program.runCount; ++r)
    {
        const __m256 dot = LaneDot(program.normals[r], cx, cy, cz);
        const __m256 negatedExtent = negatedExtents[program.absNormalOfRun[r]];
        for (; p < program.runEnds[r]; ++p)
        {
            const __m256 outside =
                _mm256_cmp_ps(_mm256_add_ps(dot, program.distances[p]), negatedExtent, _CMP_LT_OS);
            cleared = _mm256_or_ps(cleared, _mm256_and_ps(outside, program.cascadeBits[p]));
        }
    }
    return cleared;
}

[[gnu::always_inline]] inline void CullGroup(uint8_t* first, size_t stride, const LaneProgram& program)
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

    const __m256 cleared = ClearedLanes(cx, cy, cz, ex, ey, ez, program);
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
    // Each plane's run (its normal and absolute normal), then the planes placed run by run.
    float normals[kMaxLanePlanes][3];
    float absNormals[kMaxLanePlanes][3];
    int normalCount = 0;
    int runNormal[kMaxLanePlanes];
    int runPlanes[kMaxLanePlanes] = {};
    const CascadePlaneValues* planes[kMaxLanePlanes];
    int planeCascade[kMaxLanePlanes];
    int planeRun[kMaxLanePlanes];
    int planeCount = 0;
    program.runCount = 0;
    program.absNormalCount = 0;
    for (int k = 0; k < input.cascadeCount; ++k)
    {
        if (!input.used[k])
            continue;
        for (int p = 0; p < input.planeCounts[k]; ++p)
        {
            const CascadePlaneValues& plane = input.planes[k][p];
            const float normal[3] = {plane.x, plane.y, plane.z};
            const float absNormal[3] = {plane.absX, plane.absY, plane.absZ};
            const int normalIndex = FindOrAdd(normals, normalCount, normal);
            const int absIndex = FindOrAdd(absNormals, program.absNormalCount, absNormal);
            int run = 0;
            while (run < program.runCount &&
                   (runNormal[run] != normalIndex || program.absNormalOfRun[run] != absIndex))
                ++run;
            if (run == program.runCount)
            {
                runNormal[run] = normalIndex;
                program.absNormalOfRun[run] = static_cast<uint8_t>(absIndex);
                ++program.runCount;
            }
            ++runPlanes[run];
            planes[planeCount] = &plane;
            planeCascade[planeCount] = k;
            planeRun[planeCount] = run;
            ++planeCount;
        }
    }
    int fill[kMaxLanePlanes];
    int end = 0;
    for (int r = 0; r < program.runCount; ++r)
    {
        fill[r] = end;
        end += runPlanes[r];
        program.runEnds[r] = static_cast<uint8_t>(end);
        for (int axis = 0; axis < 3; ++axis)
            program.normals[r][axis] = _mm256_set1_ps(normals[runNormal[r]][axis]);
    }
    for (int i = 0; i < planeCount; ++i)
    {
        const int slot = fill[planeRun[i]]++;
        program.distances[slot] = _mm256_set1_ps(planes[i]->distance);
        program.cascadeBits[slot] = _mm256_castsi256_ps(_mm256_set1_epi32(1 << planeCascade[i]));
    }
    for (int i = 0; i < program.absNormalCount; ++i)
        for (int axis = 0; axis < 3; ++axis)
            program.absNormals[i][axis] = _mm256_set1_ps(absNormals[i][axis]);
}

void CullCascadeCasterGroupsWide(uint8_t* records, size_t stride, size_t groupCount,
                                 const CascadeLanePlanes& planes)
{
    const LaneProgram& program = Program(planes);
    for (size_t g = 0; g < groupCount; ++g)
        CullGroup(records + g * 8 * stride, stride, program);
}

void CullCascadeCasterLaneGroupsWide(CascadeCasterLanes& lanes, size_t groupCount,
                                     const CascadeLanePlanes& planes)
{
    const LaneProgram& program = Program(planes);
    for (size_t first = 0; first < groupCount * 8; first += 8)
    {
        const __m256 cleared = ClearedLanes(
            _mm256_load_ps(lanes.centreX + first), _mm256_load_ps(lanes.centreY + first),
            _mm256_load_ps(lanes.centreZ + first), _mm256_load_ps(lanes.extentX + first),
            _mm256_load_ps(lanes.extentY + first), _mm256_load_ps(lanes.extentZ + first), program);
        float* masks = reinterpret_cast<float*>(lanes.masks + first);
        _mm256_store_ps(masks, _mm256_andnot_ps(cleared, _mm256_load_ps(masks)));
    }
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

// Without the wide lanes the callers take the one-caster test
// (HasWideCascadeCasterTest is false): a call here is the caller's fault,
// reported, and leaves every mask as it was (no caster culled).
namespace
{
void ReportWideTestMissing()
{
    ErrorString("the eight-wide cascade caster test was called on a machine without it");
}
} // namespace

void SpreadCascadeLanePlanes(const CascadeLaneInput&, CascadeLanePlanes&)
{
    ReportWideTestMissing();
}

void CullCascadeCasterGroupsWide(uint8_t*, size_t, size_t, const CascadeLanePlanes&)
{
    ReportWideTestMissing();
}

void CullCascadeCasterLaneGroupsWide(CascadeCasterLanes&, size_t, const CascadeLanePlanes&)
{
    ReportWideTestMissing();
}

#endif
