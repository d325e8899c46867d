// The eight-wide frustum test. Everything this file includes comes before the
// target options, so no shared inline code is compiled with them, except the
// lane header, whose functions are the unit's own.
#include "Runtime/Camera/Culling/FrustumCullLanes.h"

#include <cmath>
#include <cstddef>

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

// LoadFour reads a box through a float pointer, so the centre has to fill floats 0 to 2 and the
// extent floats 3 to 5; a member added to AABB stops the build here instead of shifting the lanes.
static_assert(sizeof(AABB) == 24, "a box is its centre and extent, six floats");

// The planes are spread once per call, before the box loops, so a group of eight boxes costs no
// further plane shuffling.
struct Planes
{
    PlaneLanes lanes[kWideFrustumMaxLanes];
    int count;

    // The caller keeps laneCount within kWideFrustumMaxLanes, the fixed size of the array.
    Planes(const PlaneBlockSoA* blocks, int laneCount) : count(laneCount)
    {
        for (int i = 0; i < count; ++i)
        {
            // A block packs four planes: lane 6 is element 2 of block 1.
            const PlaneBlockSoA& block = blocks[i / 4];
            const int lane = i % 4;
            lanes[i] =
                SpreadPlane(block.x[lane], block.y[lane], block.z[lane], block.d[lane],
                            std::fabs(block.x[lane]), std::fabs(block.y[lane]), std::fabs(block.z[lane]));
        }
    }
};

// The load is unaligned because boxes lie 24 bytes apart, so two neighbours cannot both start on a
// 16-byte boundary.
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
        // Floats 2 to 5 are centre z and the three extents. Starting at float 3 would read a
        // seventh float, past the end of the last box in the array.
        b[j] = Join(LoadFour(*boxes[j], 2), LoadFour(*boxes[j + 4], 2));
    }
    __m256 cx, cy, cz, ex, ey, ez, unused;
    Transpose(a[0], a[1], a[2], a[3], cx, cy, cz, unused);
    Transpose(b[0], b[1], b[2], b[3], unused, ex, ey, ez);

    const __m256 outside = OutsideLanes(cx, cy, cz, ex, ey, ez, planes.lanes, planes.count);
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
            // kept never exceeds g * 8 + j, so the writes below stay inside this copied group or
            // before it.
            group[j] = indices[g * 8 + j];
            boxes[j] = bounds + group[j];
        }
        const int outside = OutsideMask(boxes, planes);
        for (int j = 0; j < 8; ++j)
        {
            // Writes without a branch and advances only for a kept box. With outside = 0b101,
            // entry 0 is overwritten by entry 1, entry 2 by entry 3, and kept grows by 6.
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
        // With first = 100, group 2 covers boxes 116 to 123.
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

// Compiled after the target options are popped, so it can run on a processor without the wide
// lanes. The static asks the processor once; later calls read the stored answer.
bool HasWideBoxPlaneTest()
{
    static const bool supported = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return supported;
}

#else

bool HasWideBoxPlaneTest()
{
    return false;
}

// Callers ask HasWideBoxPlaneTest first, which is false in this build, so this stub just satisfies
// the linker.
int32_t CullIndexGroupsByPlanesWide(const AABB*, int32_t*, int32_t, const PlaneBlockSoA*, int)
{
    return 0;
}

int32_t CullBoxGroupsByPlanesWide(const AABB*, int32_t, int32_t, int32_t*, const PlaneBlockSoA*, int)
{
    return 0;
}

#endif
