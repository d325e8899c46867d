#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "Runtime/RenderLoops/RenderObjectData.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"

namespace Tintforge
{
class Pass;
}

// The render loops' sorts: an introsort whose partition tree is fixed by the
// entries alone. Ranges above a grain size that partitions split off go to a
// shared pool; the calling thread and up to kSortMaxJobs jobs take the
// largest pending range, partition it further or sort it when small, until
// every entry sits in a sorted leaf. Which thread handles a range never
// changes how it is partitioned, so the order of entries with equal keys is
// the same for any number of workers (and without a job system).

constexpr size_t kSortInsertionMax = 31;
constexpr int kSortMaxJobs = 4;
// Ranges of at least this many entries (and at least 1/64 of the list) are
// handed to the pool when a partition splits them off.
constexpr size_t kSortParallelGrain = 256;

// Job records usable for a sort of `count` entries: bit length minus 5,
// clamped to 0..4 (fewer than 32 entries sort on one thread).
inline int SortJobCountForSize(size_t count)
{
    return std::clamp(static_cast<int>(std::bit_width(count)) - 5, 0, kSortMaxJobs);
}

template <class T, class Less> class ParallelIntroSorter
{
public:
    ParallelIntroSorter(const Less& less, int usableJobs) : m_Less(less), m_Usable(usableJobs) {}

    void Sort(T* first, T* last)
    {
        const size_t count = static_cast<size_t>(last - first);
        if (m_Usable <= 0)
        {
            SortRange(first, last, count);
            return;
        }
        m_Total = count;
        m_Grain = std::max(kSortParallelGrain, count / 64);
        m_Pool[0] = Range{first, last, count};
        m_PoolCount = 1;
        // The pool holds work before any job starts: without a job system a
        // job runs at once and sorts everything itself.
        for (int i = 0; i < m_Usable; ++i)
            ScheduleJob(m_Fences[i], &RunWorker, this, kScheduleJobImmediate);
        Work();
        for (int i = 0; i < m_Usable; ++i)
            SyncFence(m_Fences[i]);
    }

private:
    struct Range
    {
        T* first;
        T* last;
        size_t budget;
    };
    // Pending ranges are each larger than the grain, so no more than
    // count / grain <= 64 of them exist at once.
    static constexpr int kPoolCapacity = 128;

    static void RunWorker(void* userData) { static_cast<ParallelIntroSorter*>(userData)->Work(); }

    // Takes pending ranges until every entry is in a sorted leaf. Threads
    // wait here only while another thread holds a range, so every wait ends.
    void Work()
    {
        int idle = 0;
        for (;;)
        {
            Range range;
            if (Pop(range))
            {
                idle = 0;
                SortRange(range.first, range.last, range.budget);
                continue;
            }
            if (m_Done.load(std::memory_order_acquire) == m_Total)
                return;
            if (++idle > 64)
                std::this_thread::yield();
        }
    }

    bool Push(T* first, T* last, size_t budget)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_PoolCount == kPoolCapacity)
            return false;
        m_Pool[m_PoolCount++] = Range{first, last, budget};
        return true;
    }

    // The largest pending range: big ranges first keeps the threads' shares
    // even.
    bool Pop(Range& range)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_PoolCount == 0)
            return false;
        int best = 0;
        for (int i = 1; i < m_PoolCount; ++i)
            if (m_Pool[i].last - m_Pool[i].first > m_Pool[best].last - m_Pool[best].first)
                best = i;
        range = m_Pool[best];
        m_Pool[best] = m_Pool[--m_PoolCount];
        return true;
    }

    void LeafDone(size_t count)
    {
        if (m_Usable > 0)
            m_Done.fetch_add(count, std::memory_order_acq_rel);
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
        while (static_cast<size_t>(last - first) > kSortInsertionMax)
        {
            if (budget == 0)
            {
                std::make_heap(first, last, m_Less);
                std::sort_heap(first, last, m_Less);
                LeafDone(static_cast<size_t>(last - first));
                return;
            }
            budget = budget / 4 + budget / 2;
            T* cut = Partition(first, last);
            const bool share = m_Usable > 0 && static_cast<size_t>(cut - first) >= m_Grain;
            if (!share || !Push(first, cut, budget))
                SortRange(first, cut, budget);
            first = cut;
        }
        if (last - first > 1)
            InsertionSort(first, last);
        LeafDone(static_cast<size_t>(last - first));
    }

    Less m_Less;
    int m_Usable;
    size_t m_Total = 0;
    size_t m_Grain = 0;
    std::atomic<size_t> m_Done{0};
    std::mutex m_Mutex;
    int m_PoolCount = 0;
    Range m_Pool[kPoolCapacity];
    JobWaitHandle m_Fences[kSortMaxJobs] = {};
};

// Sorts [first, last) with the job scheme above; maxJobs -1 takes the count
// rule of SortJobCountForSize, 0 sorts on the calling thread.
template <class T, class Less> void ParallelIntroSort(T* first, T* last, const Less& less, int maxJobs = -1)
{
    const size_t count = static_cast<size_t>(last - first);
    if (count < 2)
        return;
    // Without a job system every job would run at once on this thread.
    const int usable = !JobQueueExists() ? 0
                       : maxJobs < 0     ? SortJobCountForSize(count)
                                         : std::min(maxJobs, kSortMaxJobs);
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

// A forward pass entry's order packed into one bit string, most significant
// key first: comparing the words in turn orders entries as
// CompareForwardOpaquePasses / CompareForwardTransparentPasses do, without
// reading the queue again.
struct ForwardPassSortKey
{
    uint64_t words[5];
};

// Orders indices into an array of keys.
struct CompareForwardPassSortKeys
{
    const ForwardPassSortKey* keys;
    bool operator()(uint32_t ia, uint32_t ib) const
    {
        const uint64_t* a = keys[ia].words;
        const uint64_t* b = keys[ib].words;
        for (int i = 0; i < 4; ++i)
            if (a[i] != b[i])
                return a[i] < b[i];
        return a[4] < b[4];
    }
};

// The key of one entry in the opaque (or transparent) forward order.
ForwardPassSortKey MakeForwardPassSortKey(const RenderObjectData* queue, const ForwardPassEntry& entry,
                                          bool opaque, bool opaqueSort);

// Per-loop storage of the forward pass sort, reused across frames.
struct ForwardPassSortBuffers
{
    dynamic_array<ForwardPassSortKey> keys;
    dynamic_array<uint32_t> order;
    dynamic_array<ForwardPassEntry> entries;
    dynamic_array<uint64_t> packed;
    dynamic_array<uint64_t> scratch;
};

// Sorts the forward loop's pass list in the opaque or transparent order
// through keys. Every entry's key is unique (it ends in the object index and
// the pass index), so any correct sort gives the same list. Bits that no
// entry changes are left out: when the rest and the entry's position fit in
// 64 bits, the packed keys are radix sorted (or, for long lists, sorted in
// parallel); otherwise the parallel sort orders indices by the full keys.
void SortForwardPasses(const RenderObjectData* queue, ForwardPassEntry* passes, size_t count, bool opaque,
                       bool opaqueSort, ForwardPassSortBuffers& buffers, int maxJobs = -1);
