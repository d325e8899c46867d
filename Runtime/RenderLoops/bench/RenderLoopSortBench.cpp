// The render loops' sorts next to their baselines, each with the parallel
// introsort on a job system of 4 workers vs. std::sort with the same comparer
// on one thread (and, for reference, the introsort on the calling thread
// alone):
// - the forward loop's pass list: 20,000 forward pass entries;
// - the same list through the forward loop's packed keys;
// - SortRenderObjectsParallel over 20,000 opaque entries (indices into the
//   opaque queue, in the deferred loops' order).
// All copy the unsorted list into the sort buffer each iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Runtime/RenderLoops/RenderObjectSorting.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"

namespace
{
// Times sorts over lists shaped like a scene's render queues. SortInput and OpaqueInput build
// their pseudo-random lists once, on the first call of Input or Opaque, and the benchmarks share
// them read-only. Each iteration copies the list into a work buffer, since a second sort in place
// would meet sorted data. Variants with workers need CreateJobQueue before the loop and
// DestroyJobQueue after it; the one-thread variants pass a job limit of 0 and start no queue.
constexpr int kEntryCount = 20000;

// Objects of a scene: a few queues, lightmaps and static batches, distances
// spread over the view; one or two passes each.
struct SortInput
{
    // Passes refer to objects by index, not by pointer, so this vector may reallocate while it is
    // being filled.
    std::vector<RenderObjectData> objects;
    std::vector<ForwardPassEntry> passes;

    SortInput()
    {
        // A fixed seed gives the same list in each run, so timings of different runs stay
        // comparable.
        uint32_t seed = 2024;
        const auto next = [&seed]()
        {
            // A linear congruential step; the unsigned product wraps modulo 2^32 by definition.
            // The shift drops the low eight bits, which repeat after short cycles: the lowest two
            // recur every 4 steps at most, which would spoil the small remainders taken below.
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        // Counts passes, not objects: objects with two passes make the object list shorter than
        // 20,000.
        while (passes.size() < static_cast<size_t>(kEntryCount))
        {
            RenderObjectData object;
            // About one object in three gets 2450. The order of the next() calls is part of the
            // data: moving one changes the values that follow.
            object.queueIndex = static_cast<int16_t>(next() % 3 == 0 ? 2450 : 2000);
            object.lightmapIndex = 0xFFFF0000u | (next() % 4);
            // A second number is drawn just for the one in five that may get a key. That draw can
            // also give 0, the value the other objects keep.
            object.staticBatchKey = next() % 5 == 0 ? next() % 8 : 0;
            // Ranges from 0 down to -999.99 in steps of 0.01.
            object.distance = -static_cast<float>(next() % 100000) * 0.01f;
            object.extraSortKey = static_cast<uint16_t>(next() % 16);
            // Taken before the push, when the size equals the index the object is about to get.
            const int32_t index = static_cast<int32_t>(objects.size());
            objects.push_back(object);
            const bool twoPasses = next() % 4 == 0;
            passes.push_back(
                ForwardPassEntry{nullptr, index, kForwardPassFirst | (twoPasses ? kForwardPassMultiple : 0)});
            // Keeps the list at exactly kEntryCount. If the first pass was entry 20,000, the
            // second is left out, though the first still carries kForwardPassMultiple.
            if (twoPasses && passes.size() < static_cast<size_t>(kEntryCount))
                passes.push_back(ForwardPassEntry{nullptr, index, 1 | (5 << 8) | kForwardPassMultiple});
        }
    }
};

const SortInput& Input()
{
    // Built on the first call, which the benchmarks make before their loops, so building is not
    // timed.
    static const SortInput input;
    return input;
}

void BM_ForwardPassSortParallel4Workers(benchmark::State& state)
{
    const SortInput& input = Input();
    CreateJobQueue("Bench Jobs", "Bench Worker", 4);
    // The comparer holds a pointer to the objects; they live in the static input and outlast the
    // sort.
    const CompareForwardOpaquePasses less{input.objects.data(), true};
    // Allocated once, so that the loop times the copy and the sort but no allocation.
    std::vector<ForwardPassEntry> work(input.passes.size());
    for (auto _ : state)
    {
        std::copy(input.passes.begin(), input.passes.end(), work.begin());
        ParallelIntroSort(work.data(), work.data() + work.size(), less);
        benchmark::DoNotOptimize(work.data());
    }
    // The queue goes before the next benchmark creates its own.
    DestroyJobQueue();
    state.SetItemsProcessed(state.iterations() * kEntryCount);
}
// Wall-clock time, because the calling thread's CPU time would miss what the workers do. The
// single-threaded variants use it too, to stay comparable.
BENCHMARK(BM_ForwardPassSortParallel4Workers)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same introsort without jobs: what the splitting itself gains.
void BM_ForwardPassSortOneThread(benchmark::State& state)
{
    const SortInput& input = Input();
    const CompareForwardOpaquePasses less{input.objects.data(), true};
    std::vector<ForwardPassEntry> work(input.passes.size());
    for (auto _ : state)
    {
        std::copy(input.passes.begin(), input.passes.end(), work.begin());
        // The closing 0 allows no jobs, so all work stays on the calling thread.
        ParallelIntroSort(work.data(), work.data() + work.size(), less, 0);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * kEntryCount);
}
BENCHMARK(BM_ForwardPassSortOneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ForwardPassSortStdSort(benchmark::State& state)
{
    const SortInput& input = Input();
    const CompareForwardOpaquePasses less{input.objects.data(), true};
    std::vector<ForwardPassEntry> work(input.passes.size());
    for (auto _ : state)
    {
        std::copy(input.passes.begin(), input.passes.end(), work.begin());
        std::sort(work.begin(), work.end(), less);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * kEntryCount);
}
BENCHMARK(BM_ForwardPassSortStdSort)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The forward loop's own path: the same list sorted through packed keys
// (SortForwardPasses), on 4 workers and on the calling thread alone.
void ForwardPassKeySort(benchmark::State& state, int maxJobs)
{
    const SortInput& input = Input();
    // A limit of 0 needs no workers; the other caller passes -1 and gets four.
    if (maxJobs != 0)
        CreateJobQueue("Bench Jobs", "Bench Worker", 4);
    // Lives outside the loop, so the same buffers serve each iteration.
    ForwardPassSortBuffers buffers;
    std::vector<ForwardPassEntry> work(input.passes.size());
    for (auto _ : state)
    {
        std::copy(input.passes.begin(), input.passes.end(), work.begin());
        SortForwardPasses(input.objects.data(), work.data(), work.size(), true, true, buffers, maxJobs);
        benchmark::DoNotOptimize(work.data());
    }
    if (maxJobs != 0)
        DestroyJobQueue();
    state.SetItemsProcessed(state.iterations() * kEntryCount);
}
void BM_ForwardPassKeySortParallel4Workers(benchmark::State& state)
{
    ForwardPassKeySort(state, -1);
}
BENCHMARK(BM_ForwardPassKeySortParallel4Workers)->Unit(benchmark::kMicrosecond)->UseRealTime();
void BM_ForwardPassKeySortOneThread(benchmark::State& state)
{
    ForwardPassKeySort(state, 0);
}
BENCHMARK(BM_ForwardPassKeySortOneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

// An opaque queue of 20,000 entries and its identity index list.
struct OpaqueInput
{
    std::vector<RenderObjectData> objects;
    std::vector<int32_t> indices;

    // Unlike SortInput, each object gives exactly one entry, so the loop runs a fixed 20,000 times
    // and the index list starts as 0, 1, 2 and so on. One object in four, not three, gets 2450.
    OpaqueInput()
    {
        uint32_t seed = 4711;
        const auto next = [&seed]()
        {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        for (int i = 0; i < kEntryCount; ++i)
        {
            RenderObjectData object;
            object.queueIndex = static_cast<int16_t>(next() % 4 == 0 ? 2450 : 2000);
            object.lightmapIndex = 0xFFFF0000u | (next() % 4);
            object.staticBatchKey = next() % 5 == 0 ? next() % 8 : 0;
            object.distance = -static_cast<float>(next() % 100000) * 0.01f;
            object.extraSortKey = static_cast<uint16_t>(next() % 16);
            objects.push_back(object);
            indices.push_back(i);
        }
    }
};

const OpaqueInput& Opaque()
{
    static const OpaqueInput input;
    return input;
}

// Only the 4-byte indices are reordered; the objects stay in place and are read through them.
void BM_OpaqueSortParallel4Workers(benchmark::State& state)
{
    const OpaqueInput& input = Opaque();
    CreateJobQueue("Bench Jobs", "Bench Worker", 4);
    std::vector<int32_t> work(input.indices.size());
    for (auto _ : state)
    {
        std::copy(input.indices.begin(), input.indices.end(), work.begin());
        SortRenderObjectsParallel(input.objects.data(), work.data(), work.size(), true);
        benchmark::DoNotOptimize(work.data());
    }
    DestroyJobQueue();
    state.SetItemsProcessed(state.iterations() * kEntryCount);
}
BENCHMARK(BM_OpaqueSortParallel4Workers)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_OpaqueSortOneThread(benchmark::State& state)
{
    const OpaqueInput& input = Opaque();
    std::vector<int32_t> work(input.indices.size());
    for (auto _ : state)
    {
        std::copy(input.indices.begin(), input.indices.end(), work.begin());
        SortRenderObjectsParallel(input.objects.data(), work.data(), work.size(), true, 0);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * kEntryCount);
}
BENCHMARK(BM_OpaqueSortOneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_OpaqueSortStdSort(benchmark::State& state)
{
    const OpaqueInput& input = Opaque();
    // Receives two indices and orders them by the objects they refer to.
    const ComparePrePassObjects less{input.objects.data(), true};
    std::vector<int32_t> work(input.indices.size());
    for (auto _ : state)
    {
        std::copy(input.indices.begin(), input.indices.end(), work.begin());
        std::sort(work.begin(), work.end(), less);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * kEntryCount);
}
BENCHMARK(BM_OpaqueSortStdSort)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace
