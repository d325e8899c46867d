#include "Runtime/Lighting/Shadows/ShadowCasterSort.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "Runtime/Foundation/Jobs/JobSystem.h"

namespace
{
constexpr ptrdiff_t kInsertionSortItems = 31;

bool KeyLess(const ShadowCasterSortItem& a, const ShadowCasterSortItem& b)
{
    return a.key < b.key;
}

uint64_t Median(uint64_t a, uint64_t b, uint64_t c)
{
    if (a > b)
        std::swap(a, b);
    if (b > c)
        b = c;
    return std::max(a, b);
}

uint64_t ChoosePivot(const ShadowCasterSortItem* first, const ShadowCasterSortItem* last)
{
    const ptrdiff_t n = last - first;
    const ptrdiff_t mid = n / 2;
    if (n <= 64)
        return Median(first[0].key, first[mid].key, first[n - 1].key);
    const ptrdiff_t s = n / 8;
    return Median(Median(first[0].key, first[s].key, first[2 * s].key),
                  Median(first[mid - s].key, first[mid].key, first[mid + s].key),
                  Median(first[n - 1 - 2 * s].key, first[n - 1 - s].key, first[n - 1].key));
}

void InsertionSort(ShadowCasterSortItem* first, ShadowCasterSortItem* last)
{
    for (ShadowCasterSortItem* i = first + 1; i < last; ++i)
    {
        const ShadowCasterSortItem item = *i;
        ShadowCasterSortItem* j = i;
        for (; j > first && item.key < (j - 1)->key; --j)
            *j = *(j - 1);
        *j = item;
    }
}

void HelperJob(void* userData)
{
    ShadowCasterSortJobs::Helper& helper = *static_cast<ShadowCasterSortJobs::Helper*>(userData);
    SortShadowCasterKeys(*helper.owner, helper.first, helper.last, helper.last - helper.first);
}

// Sorts the range here or on a free helper job.
void HandOff(ShadowCasterSortJobs& record, ShadowCasterSortItem* first, ShadowCasterSortItem* last)
{
    const ptrdiff_t n = last - first;
    if (n < 2)
        return;
    if (n > kInsertionSortItems)
    {
        const int slot = record.helpersTaken.fetch_add(1) + 1;
        if (slot < record.helpersAllowed)
        {
            ShadowCasterSortJobs::Helper& helper = record.helpers[slot];
            helper.first = first;
            helper.last = last;
            helper.owner = &record;
            ScheduleJob(helper.fence, &HelperJob, &helper);
            return;
        }
        record.helpersTaken.store(record.helpersAllowed);
    }
    SortShadowCasterKeys(record, first, last, n);
}
} // namespace

uint32_t ComputeShadowCasterDepth(const Matrix4x4f& worldToClip, const Vector3f& point)
{
    const Vector4f clip = worldToClip.MultiplyVector4(Vector4f(point.x, point.y, point.z, 1.0f));
    const float depth = clip.w != 0.0f ? clip.z / clip.w : 0.0f;
    return static_cast<uint32_t>(std::clamp(depth, 0.0f, 1.0f) * static_cast<float>(kShadowCasterMaxDepth));
}

uint64_t MakeShadowCasterSortKey(uint32_t depth, uint16_t nodeField, uint32_t stateHash, bool twoSided)
{
    return (static_cast<uint64_t>(twoSided ? 1u : 0u) << 63) |
           (static_cast<uint64_t>(stateHash & 0x7FFFFFFFu) << 32) | (static_cast<uint64_t>(nodeField) << 16) |
           static_cast<uint64_t>(depth & kShadowCasterMaxDepth);
}

void SortShadowCasterKeys(ShadowCasterSortJobs& record, ShadowCasterSortItem* first, ShadowCasterSortItem* last,
                          int64_t depthBudget)
{
    while (last - first > kInsertionSortItems && depthBudget > 0)
    {
        // Hoare's partition around the pivot's value: [first, split) holds
        // keys not above it, [split, last) keys not below it.
        const uint64_t pivot = ChoosePivot(first, last);
        ShadowCasterSortItem* i = first - 1;
        ShadowCasterSortItem* j = last;
        for (;;)
        {
            do
                ++i;
            while (i->key < pivot);
            do
                --j;
            while (j->key > pivot);
            if (i >= j)
                break;
            std::swap(*i, *j);
        }
        ShadowCasterSortItem* split = j + 1;
        depthBudget = depthBudget / 4 + depthBudget / 2;
        if (split - first < last - split)
        {
            HandOff(record, first, split);
            first = split;
        }
        else
        {
            HandOff(record, split, last);
            last = split;
        }
    }
    if (last - first > kInsertionSortItems)
    {
        std::make_heap(first, last, KeyLess);
        std::sort_heap(first, last, KeyLess);
    }
    else if (last - first > 1)
    {
        InsertionSort(first, last);
    }
}

int SortShadowCasterItems(ShadowCasterSortItem* items, size_t count)
{
    ShadowCasterSortJobs record;
    const int log2 = count > 0 ? static_cast<int>(std::bit_width(count)) - 1 : 0;
    record.helpersAllowed = std::clamp(log2 - 5, 0, ShadowCasterSortJobs::kMaxHelpers);
    SortShadowCasterKeys(record, items, items + count, static_cast<int64_t>(count));
    // A helper claims only slots above its own, so waiting in slot order
    // sees every slot filled before it is read.
    int waited = 0;
    while (waited < std::min(record.helpersTaken.load() + 1, record.helpersAllowed))
        SyncFence(record.helpers[waited++].fence);
    return waited;
}
