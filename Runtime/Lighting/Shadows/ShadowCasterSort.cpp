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

// Hoare's partition around the pivot's value: [first, split) ends with keys
// not above it, [split, last) with keys not below it. The pivot is the median
// of keys of the range, so both scans stop inside it.
ShadowCasterSortItem* PartitionOneByOne(ShadowCasterSortItem* first, ShadowCasterSortItem* last,
                                        uint64_t pivot)
{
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
            return j + 1;
        std::swap(*i, *j);
    }
}

constexpr ptrdiff_t kPartitionBlock = 64;

// The same partition in blocks: each side's block is scanned first, noting
// without branches where the items that belong on the other side are, and
// those are then swapped in pairs, so that the scans cost no mispredicted
// branch per item. The few items left between the last blocks go one by one.
ShadowCasterSortItem* PartitionInBlocks(ShadowCasterSortItem* first, ShadowCasterSortItem* last,
                                        uint64_t pivot)
{
    ShadowCasterSortItem* left = first;
    ShadowCasterSortItem* right = last;
    uint8_t leftOffsets[kPartitionBlock];
    uint8_t rightOffsets[kPartitionBlock];
    int leftStart = 0, leftCount = 0, rightStart = 0, rightCount = 0;
    while (right - left > 2 * kPartitionBlock)
    {
        if (leftCount == 0)
        {
            leftStart = 0;
            for (int k = 0; k < kPartitionBlock; ++k)
            {
                leftOffsets[leftCount] = static_cast<uint8_t>(k);
                leftCount += left[k].key >= pivot ? 1 : 0;
            }
        }
        if (rightCount == 0)
        {
            rightStart = 0;
            for (int k = 0; k < kPartitionBlock; ++k)
            {
                rightOffsets[rightCount] = static_cast<uint8_t>(k);
                rightCount += (right - 1 - k)->key <= pivot ? 1 : 0;
            }
        }
        const int pairs = std::min(leftCount, rightCount);
        for (int k = 0; k < pairs; ++k)
            std::swap(left[leftOffsets[leftStart + k]], *(right - 1 - rightOffsets[rightStart + k]));
        leftCount -= pairs;
        rightCount -= pairs;
        leftStart += pairs;
        rightStart += pairs;
        if (leftCount == 0)
            left += kPartitionBlock;
        if (rightCount == 0)
            right -= kPartitionBlock;
    }
    // [first, left) holds keys not above the pivot and [right, last) keys
    // not below it; what is between goes one by one, within bounds.
    ShadowCasterSortItem* i = left;
    ShadowCasterSortItem* j = right;
    for (;;)
    {
        while (i < j && i->key < pivot)
            ++i;
        while (i < j && (j - 1)->key > pivot)
            --j;
        if (j - i <= 1)
            break;
        --j;
        std::swap(*i, *j);
        ++i;
    }
    // An empty side would leave the range as it was: the one-by-one
    // partition always splits it.
    if (i == first || i == last)
        return PartitionOneByOne(first, last, pivot);
    return i;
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

void SortShadowCasterKeys(ShadowCasterSortJobs& record, ShadowCasterSortItem* first,
                          ShadowCasterSortItem* last, int64_t depthBudget)
{
    while (last - first > kInsertionSortItems && depthBudget > 0)
    {
        ShadowCasterSortItem* split = PartitionInBlocks(first, last, ChoosePivot(first, last));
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
