#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"

// The casters of one shadow view, sorted by a 64-bit key before drawing:
// bits 0-13 the depth (front to back), 16-31 a field of the render node, 32-62
// the low 31 bits of the material state hash, bit 63 set for two-sided
// casters. Casters that share a material state draw one after another.
struct ShadowCasterSortItem
{
    uint64_t key;
    // The caster's cascade record and the caster part drawn.
    int32_t recordIndex;
    int64_t partIndex;
};

constexpr uint32_t kShadowCasterMaxDepth = 16383;

// The 14-bit depth of a point seen through worldToClip: z / w clamped to
// [0, 1], scaled to 16383.
uint32_t ComputeShadowCasterDepth(const Matrix4x4f& worldToClip, const Vector3f& point);
uint64_t MakeShadowCasterSortKey(uint32_t depth, uint16_t nodeField, uint32_t stateHash, bool twoSided);

// The pass part of a key (bits 32-63): equal for casters drawn with the same
// material state.
inline uint32_t GetShadowCasterPassKey(uint64_t key)
{
    return static_cast<uint32_t>(key >> 32);
}

// The shared record of one parallel sort: up to four helper jobs, each with
// its fence and the range it sorts, claimed through an atomic counter.
struct ShadowCasterSortJobs
{
    static constexpr int kMaxHelpers = 4;

    struct Helper
    {
        JobWaitHandle fence;
        ShadowCasterSortItem* first = nullptr;
        ShadowCasterSortItem* last = nullptr;
        ShadowCasterSortJobs* owner = nullptr;
    };

    Helper helpers[kMaxHelpers];
    int helpersAllowed = 0;
    std::atomic<int> helpersTaken{-1};
};

// The quicksort of [first, last) (ascending keys, not stable). Ranges of more
// than 31 items are partitioned around a median of three (a median of three
// medians above 64 items) while the depth budget lasts; the smaller side goes
// to a free helper job when it holds 32 items or more. A range left over when
// the budget is spent is heap-sorted, small ranges end with insertion sort.
void SortShadowCasterKeys(ShadowCasterSortJobs& record, ShadowCasterSortItem* first,
                          ShadowCasterSortItem* last, int64_t depthBudget);

// Sorts count items with up to clamp(floor(log2(count)) - 5, 0, 4) helper
// jobs and waits for all of them; returns how many helpers ran.
int SortShadowCasterItems(ShadowCasterSortItem* items, size_t count);
