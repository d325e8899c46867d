#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "Runtime/Camera/RenderLoops/RenderObjectData.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"

namespace Tintforge
{
class Pass;
}

// The render loops' sorts: an introsort whose left partitions are handed to
// job-system workers while job records are free. Which thread sorts a range
// never changes how it is partitioned, so the order of entries with equal
// keys is the same for any number of workers (and without a job system).

constexpr size_t kSortInsertionMax = 31;
constexpr int kSortMaxJobs = 4;

// Job records usable for a sort of `count` entries: bit length minus 5,
// clamped to 0..4 (fewer than 32 entries sort on one thread).
inline int SortJobCountForSize(size_t count)
{
    return std::clamp(static_cast<int>(std::bit_width(count)) - 5, 0, kSortMaxJobs);
}

template <class T, class Less>
class ParallelIntroSorter
{
public:
    ParallelIntroSorter(const Less& less, int usableJobs) : m_Less(less), m_Usable(usableJobs) {}

    void Sort(T* first, T* last) { SortRange(first, last, static_cast<size_t>(last - first)); }

private:
    struct Slot
    {
        JobWaitHandle fence;
        ParallelIntroSorter* sorter;
        T* first;
        T* last;
        size_t budget;
    };

    static void RunSlot(void* userData)
    {
        Slot& slot = *static_cast<Slot*>(userData);
        slot.sorter->SortRange(slot.first, slot.last, slot.budget);
    }

    int TakeSlot()
    {
        const int index = m_Counter.fetch_add(1, std::memory_order_relaxed) + 1;
        return index < m_Usable ? index : -1;
    }

    T* Median(T* a, T* b, T* c) const
    {
        if (m_Less(*a, *b))
        {
            if (m_Less(*b, *c))
                return b;
            return m_Less(*a, *c) ? c : a;
        }
        if (m_Less(*a, *c))
            return a;
        return m_Less(*b, *c) ? c : b;
    }

    T* Partition(T* first, T* last) const
    {
        const size_t count = static_cast<size_t>(last - first);
        T* middle = first + count / 2;
        T* pivot;
        if (count <= 64)
            pivot = Median(first + 1, middle, last - 1);
        else
        {
            const size_t eighth = count / 8;
            pivot = Median(Median(first, first + eighth, first + 2 * eighth),
                           Median(middle - eighth, middle, middle + eighth),
                           Median(last - 1 - 2 * eighth, last - 1 - eighth, last - 1));
        }
        std::swap(*first, *pivot);
        T* low = first + 1;
        T* high = last;
        for (;;)
        {
            while (m_Less(*low, *first))
                ++low;
            --high;
            while (m_Less(*first, *high))
                --high;
            if (!(low < high))
                return low;
            std::swap(*low, *high);
            ++low;
        }
    }

    void InsertionSort(T* first, T* last) const
    {
        for (T* i = first + 1; i < last; ++i)
        {
            T value = std::move(*i);
            T* j = i;
            while (j > first && m_Less(value, *(j - 1)))
            {
                *j = std::move(*(j - 1));
                --j;
            }
            *j = std::move(value);
        }
    }

    void SortRange(T* first, T* last, size_t budget)
    {
        int spawned[kSortMaxJobs];
        int spawnedCount = 0;
        while (static_cast<size_t>(last - first) > kSortInsertionMax)
        {
            if (budget == 0)
            {
                std::make_heap(first, last, m_Less);
                std::sort_heap(first, last, m_Less);
                first = last;
                break;
            }
            budget = budget / 4 + budget / 2;
            T* cut = Partition(first, last);
            const int slotIndex = cut - first > static_cast<ptrdiff_t>(kSortInsertionMax) ? TakeSlot() : -1;
            if (slotIndex >= 0)
            {
                Slot& slot = m_Slots[slotIndex];
                slot.sorter = this;
                slot.first = first;
                slot.last = cut;
                slot.budget = budget;
                ScheduleJob(slot.fence, &RunSlot, &slot, kScheduleJobImmediate);
                spawned[spawnedCount++] = slotIndex;
            }
            else
                SortRange(first, cut, budget);
            first = cut;
        }
        if (last - first > 1)
            InsertionSort(first, last);
        for (int i = 0; i < spawnedCount; ++i)
            SyncFence(m_Slots[spawned[i]].fence);
    }

    Less m_Less;
    int m_Usable;
    std::atomic<int> m_Counter{-1};
    Slot m_Slots[kSortMaxJobs] = {};
};

// Sorts [first, last) with the job scheme above; maxJobs -1 takes the count
// rule of SortJobCountForSize, 0 sorts on the calling thread.
template <class T, class Less>
void ParallelIntroSort(T* first, T* last, const Less& less, int maxJobs = -1)
{
    const size_t count = static_cast<size_t>(last - first);
    if (count < 2)
        return;
    const int usable = maxJobs < 0 ? SortJobCountForSize(count) : std::min(maxJobs, kSortMaxJobs);
    ParallelIntroSorter<T, Less> sorter(less, usable);
    sorter.Sort(first, last);
}

// The top 8 bits of a sort distance: a coarse front-to-back bucket.
inline uint32_t SortDistanceBucket(float distance)
{
    uint32_t bits;
    std::memcpy(&bits, &distance, sizeof(bits));
    return bits >> 24;
}

// Orders indices into a queue of RenderObjectData for the deferred loop.
struct CompareDeferredObjects
{
    const RenderObjectData* queue;
    bool opaqueSort;
    bool operator()(int32_t a, int32_t b) const;
};

// The light pre-pass order (SortRenderObjectsParallel).
struct ComparePrePassObjects
{
    const RenderObjectData* queue;
    bool opaqueSort;
    bool operator()(int32_t a, int32_t b) const;
};

// Sorts the index array over the queue in the light pre-pass order.
void SortRenderObjectsParallel(const RenderObjectData* queue, int32_t* indices, size_t count, bool opaqueSort,
                               int maxJobs = -1);

// One pass of one object in the forward loop.
struct ForwardPassEntry
{
    Tintforge::Pass* pass;
    int32_t objectIndex;
    // Bits 0-7 the pass index, 8-15 the light mode, 24 the object's first
    // accepted pass, 25 an object with more than one accepted pass.
    int32_t key;
};

enum ForwardPassKeyBits : int32_t
{
    kForwardPassFirst = 1 << 24,
    kForwardPassMultiple = 1 << 25,
};

inline int ForwardPassIndex(const ForwardPassEntry& entry)
{
    return entry.key & 0xFF;
}
inline int ForwardPassLightMode(const ForwardPassEntry& entry)
{
    return (entry.key >> 8) & 0xFF;
}

struct CompareForwardOpaquePasses
{
    const RenderObjectData* queue;
    bool opaqueSort;
    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const;
};

struct CompareForwardTransparentPasses
{
    const RenderObjectData* queue;
    bool opaqueSort;
    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const;
};
