// Allocation costs of the labelled memory against the system heap in the
// same binary: slot churn on the heap the engine allocates from (the default
// label through the memory manager, the path of every engine allocation) and
// on the dynamic heap with and without its thread caches, LIFO temporary
// memory and the job-wide linear allocator under many threads.
#include <benchmark/benchmark.h>

#include "Runtime/Foundation/Memory/DynamicHeapAllocator.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Testing/BenchmarkMain.h"

#include <cstdlib>
#include <random>
#include <vector>

namespace
{
typedef DynamicHeapAllocator<LowLevelAllocator> Heap;

struct ChurnStep
{
    uint32_t slot;
    uint32_t size;
};

// Prepares the whole sequence up front so that random numbers cost nothing in the timed loop. The
// fixed seed gives each allocator the same steps. Both size limits are included: 16 to 256 takes a
// remainder by 241, which is 0 to 240, plus 16.
std::vector<ChurnStep> MakeChurn(size_t slots, uint32_t minSize, uint32_t maxSize, size_t steps)
{
    std::mt19937 random(42);
    std::vector<ChurnStep> churn(steps);
    for (ChurnStep& step : churn)
    {
        step.slot = static_cast<uint32_t>(random() % slots);
        step.size = minSize + static_cast<uint32_t>(random() % (maxSize - minSize + 1));
    }
    return churn;
}

// The wrappers share the Allocate and Free signatures that BM_Churn calls, so one loop can drive
// them all.
struct SystemHeap
{
    void* Allocate(size_t size) { return malloc(size); }
    void Free(void* ptr) { free(ptr); }
};

struct DynamicHeap
{
    Heap heap{MemoryManager::kFallbackPoolSize, 0, true, nullptr, "bench heap"};
    void* Allocate(size_t size) { return heap.Allocate(size, 16); }
    void Free(void* ptr) { heap.Deallocate(ptr); }
};

// The same heap with the per-thread small-block caches in front of its pools.
struct CachedDynamicHeap
{
    Heap heap{MemoryManager::kFallbackPoolSize, 0, true, nullptr, "bench cached heap"};
    CachedDynamicHeap() { heap.EnableThreadCaches(); }
    // The destructor's body runs before the heap member is destroyed, so the flush still has a
    // live heap to work on.
    ~CachedDynamicHeap() { heap.FlushThreadCache(); }
    void* Allocate(size_t size) { return heap.Allocate(size, 16); }
    void Free(void* ptr) { heap.Deallocate(ptr); }
};

// What an engine allocation of the default label goes through.
struct EngineHeap
{
    void* Allocate(size_t size)
    {
        return MemoryManagerAllocate(size, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    }
    void Free(void* ptr) { MemoryManagerFree(ptr, kMemDefault); }
};

// Fills all slots first, then frees and refills one slot per iteration. The number of live blocks
// stays equal to the number of slots, and each free gets a block that is really allocated.
template <class Allocator> void BM_Churn(benchmark::State& state)
{
    const size_t slots = static_cast<size_t>(state.range(0));
    const uint32_t maxSize = static_cast<uint32_t>(state.range(1));
    const std::vector<ChurnStep> churn = MakeChurn(slots, 16, maxSize, 1 << 20);
    Allocator allocator;
    std::vector<void*> table(slots);
    std::mt19937 random(7);
    for (void*& entry : table)
        entry = allocator.Allocate(16 + random() % (maxSize - 15));
    size_t position = 0;
    for (auto _ : state)
    {
        const ChurnStep& step = churn[position];
        // The step count is 1 << 20, a power of two, so the mask restarts the sequence after step
        // 1048575.
        position = (position + 1) & (churn.size() - 1);
        allocator.Free(table[step.slot]);
        table[step.slot] = allocator.Allocate(step.size);
        benchmark::DoNotOptimize(table[step.slot]);
    }
    // The other two wrappers have no heap member, so this branch must be discarded at compile
    // time; a plain if would not compile for them.
    if constexpr (!std::is_same_v<Allocator, SystemHeap> && !std::is_same_v<Allocator, EngineHeap>)
    {
        // Read while the table is still full, since the ratio describes the heap under load: 150
        // MB reserved for 100 MB used gives 1.5.
        state.counters["reserved_per_used"] = static_cast<double>(allocator.heap.GetReservedBytes()) /
                                              static_cast<double>(allocator.heap.GetUsedBytes());
        state.counters["reserved_MB"] = static_cast<double>(allocator.heap.GetReservedBytes()) / 1048576.0;
    }
    for (void* entry : table)
        allocator.Free(entry);
    state.SetItemsProcessed(state.iterations());
}

void ChurnArguments(benchmark::internal::Benchmark* benchmark)
{
    // Each pair is the number of live slots and the largest block size in bytes.
    benchmark->Args({10000, 256})->Args({10000, 4096})->Args({100000, 1024});
}
BENCHMARK_TEMPLATE(BM_Churn, SystemHeap)->Apply(ChurnArguments);
BENCHMARK_TEMPLATE(BM_Churn, EngineHeap)->Apply(ChurnArguments);
BENCHMARK_TEMPLATE(BM_Churn, DynamicHeap)->Apply(ChurnArguments);
BENCHMARK_TEMPLATE(BM_Churn, CachedDynamicHeap)->Apply(ChurnArguments);

// Eight nested temporary buffers, freed in reverse order.
constexpr size_t kLifoSizes[8] = {64, 200, 32, 1000, 128, 48, 512, 16};

void BM_LifoSystemHeap(benchmark::State& state)
{
    void* held[8];
    for (auto _ : state)
    {
        for (int i = 0; i < 8; ++i)
            held[i] = malloc(kLifoSizes[i]);
        benchmark::DoNotOptimize(held);
        for (int i = 7; i >= 0; --i)
            free(held[i]);
    }
    // One iteration makes eight allocations, so the rate is per allocate-and-free pair, not per
    // iteration.
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_LifoSystemHeap);

void BM_LifoTempAlloc(benchmark::State& state)
{
    void* held[8];
    for (auto _ : state)
    {
        for (int i = 0; i < 8; ++i)
            held[i] = MemoryManagerAllocate(kLifoSizes[i], 16, kMemTempAlloc, 0, __FILE__, __LINE__);
        benchmark::DoNotOptimize(held);
        for (int i = 7; i >= 0; --i)
            MemoryManagerFree(held[i], kMemTempAlloc);
    }
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_LifoTempAlloc);

// Jobs hand buffers between threads: each thread keeps a few alive.
template <bool kLinear> void BM_JobBuffers(benchmark::State& state)
{
    // Starts out null, so the first four rounds pass null to the free call before storing their
    // first buffer.
    void* held[4] = {};
    size_t round = 0;
    for (auto _ : state)
    {
        // Cycles through 0 to 3, so a buffer lives for four rounds before its slot comes up again.
        // The sizes follow the slot: 64, 112, 160 and 208 bytes.
        const size_t index = round++ & 3;
        if (kLinear)
        {
            MemoryManagerFree(held[index], kMemTempJobAlloc);
            held[index] = MemoryManagerAllocate(64 + index * 48, 16, kMemTempJobAlloc, 0, __FILE__, __LINE__);
        }
        else
        {
            free(held[index]);
            held[index] = malloc(64 + index * 48);
        }
        benchmark::DoNotOptimize(held[index]);
    }
    // Releases what the last rounds left behind, through the same allocator that supplied it.
    for (void* ptr : held)
    {
        if (kLinear)
            MemoryManagerFree(ptr, kMemTempJobAlloc);
        else
            free(ptr);
    }
    state.SetItemsProcessed(state.iterations());
}
// Each of the 16 threads runs the function with its own held array, so threads contend only inside
// the allocator. Wall-clock time shows that contention, including time spent blocked.
BENCHMARK_TEMPLATE(BM_JobBuffers, false)->Threads(1)->Threads(16)->UseRealTime();
BENCHMARK_TEMPLATE(BM_JobBuffers, true)->Threads(1)->Threads(16)->UseRealTime();
} // namespace

namespace
{
void TearDownBenchmarks()
{
    MemoryManagerThreadCleanup();
}
} // namespace

ORVEX_BENCHMARK_SETUP(nullptr, &TearDownBenchmarks);
