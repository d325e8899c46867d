// Inline 4-byte reads and writes through the cursors over memory blocks,
// against a plain memcpy loop over one buffer of the same size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/CacheCursorReader.h"
#include "Runtime/Serialize/Cache/CacheCursorWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Testing/BenchmarkMain.h"

namespace
{
const size_t kValueCount = 1 << 16;
const size_t kBlockSize = 7168;
const size_t kByteCount = kValueCount * 4;

void BM_MemcpyReadBaseline(benchmark::State& state)
{
    std::vector<uint8_t> buffer(kByteCount, 1);
    for (auto _ : state)
    {
        uint32_t sum = 0;
        const uint8_t* p = buffer.data();
        for (size_t i = 0; i < kValueCount; ++i)
        {
            uint32_t value;
            std::memcpy(&value, p, 4);
            p += 4;
            sum += value;
            benchmark::DoNotOptimize(p);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kValueCount));
}
BENCHMARK(BM_MemcpyReadBaseline);

void BM_CursorReadValue(benchmark::State& state)
{
    std::vector<uint8_t> buffer(kByteCount + kBlockSize, 1);
    std::vector<uint8_t*> blocks;
    for (size_t offset = 0; offset < buffer.size(); offset += kBlockSize)
        blocks.push_back(buffer.data() + offset);
    MemoryCacherReadBlocks cacher(blocks.data(), static_cast<int32_t>(kByteCount), kBlockSize);
    for (auto _ : state)
    {
        CacheCursorReader cursor;
        cursor.InitRead(cacher, 0, kByteCount);
        uint32_t sum = 0;
        for (size_t i = 0; i < kValueCount; ++i)
        {
            uint32_t value;
            cursor.ReadValue(value);
            sum += value;
            benchmark::DoNotOptimize(cursor.m_Current);
        }
        cursor.EndRead();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kValueCount));
}
BENCHMARK(BM_CursorReadValue);

void BM_MemcpyWriteBaseline(benchmark::State& state)
{
    std::vector<uint8_t> buffer(kByteCount);
    for (auto _ : state)
    {
        uint8_t* p = buffer.data();
        for (uint32_t i = 0; i < kValueCount; ++i)
        {
            std::memcpy(p, &i, 4);
            p += 4;
            benchmark::DoNotOptimize(p);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kValueCount));
}
BENCHMARK(BM_MemcpyWriteBaseline);

// Into a writer whose blocks already exist, so that block allocation is not timed.
// The barrier after each value makes the cursor's stores happen in order, as
// the baseline's does for its pointer; a DoNotOptimize of the cursor's field
// would store that field a second time, which the product never does.
void BM_CursorWriteValue(benchmark::State& state)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    writer.ResizeBlocks(kByteCount / BlockMemoryCacheWriter::kBlockSize + 1);
    for (auto _ : state)
    {
        CacheCursorWriter cursor;
        cursor.InitWrite(writer);
        for (uint32_t i = 0; i < kValueCount; ++i)
        {
            cursor.WriteValue(i);
            benchmark::ClobberMemory();
        }
        cursor.m_Cacher->UnlockCacheBlock(cursor.m_Block);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kValueCount));
}
BENCHMARK(BM_CursorWriteValue);
} // namespace

namespace
{
void TearDownBenchmarks()
{
    MemoryManagerThreadCleanup();
}
} // namespace

ORVEX_BENCHMARK_SETUP(nullptr, &TearDownBenchmarks);
