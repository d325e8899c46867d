/*
 * Times an allocate and release pair on the staging ring against malloc and free. Both loops walk
 * the same repeating list of eight sizes, so the request pattern is equal.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Runtime/Textures/AsyncUpload/AsyncUploadStagingRing.h"

namespace
{
// Texture-sized requests of a few sizes, in a repeating order.
constexpr uint32_t kSizes[] = {4096, 65536, 262144, 1048576, 16384, 349528, 1024, 2796200};
constexpr size_t kSizeCount = sizeof(kSizes) / sizeof(kSizes[0]);

void BM_StagingRingAllocateRelease(benchmark::State& state)
{
    AsyncUploadStagingRing ring(8u * 1024u * 1024u, kMemGfxDevice);
    size_t i = 0;
    for (auto _ : state)
    {
        const uint32_t bytes = kSizes[i++ % kSizeCount];
        uint8_t* data = ring.Allocate(bytes);
        benchmark::DoNotOptimize(data);
        // Each request is released before the next, so the ring holds one at a time; the largest,
        // 2,796,200 bytes, is well under its 8,388,608.
        ring.Release(bytes);
    }
}
BENCHMARK(BM_StagingRingAllocateRelease)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MallocFreeSameSizes(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state)
    {
        const uint32_t bytes = kSizes[i++ % kSizeCount];
        void* data = std::malloc(bytes);
        benchmark::DoNotOptimize(data);
        std::free(data);
    }
}
BENCHMARK(BM_MallocFreeSameSizes)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
