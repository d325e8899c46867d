// A 64 MiB file decoded as 4-byte values through a cursor over a
// FileCacherRead with 7,168-byte blocks and read-ahead, against pread of the
// same blocks followed by the same decoding. The cacher runs with 2 slots (one
// block in flight, the former design) up to 16 (15 in flight); the default is
// FileCacherRead::kDefaultSlotCount. The same cursor over the file's bytes
// already in memory gives the decoding's own share. Arrays read as one run
// each show the bulk path.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Serialize/Cache/CacheCursorReader.h"
#include "Runtime/Serialize/Cache/FileCacherRead.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Testing/BenchmarkMain.h"

namespace
{
const uint64_t kFileSize = 64ull << 20;
const uint64_t kBlockSize = 7168;
std::string gPath;

void BM_PreadBaseline(benchmark::State& state)
{
    int descriptor = open(gPath.c_str(), O_RDONLY);
    std::vector<uint8_t> buffer(kBlockSize);
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (uint64_t offset = 0; offset < kFileSize; offset += kBlockSize)
        {
            size_t size = static_cast<size_t>(std::min(kBlockSize, kFileSize - offset));
            if (pread(descriptor, buffer.data(), size, static_cast<off_t>(offset)) !=
                static_cast<ssize_t>(size))
                state.SkipWithError("short read");
            for (size_t i = 0; i + 4 <= size; i += 4)
            {
                uint32_t value;
                std::memcpy(&value, buffer.data() + i, 4);
                sum += value;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    close(descriptor);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_PreadBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sums the cursor's range as 4-byte values, read one at a time through the
// cursor itself or through a CacheCursorReadRun over it (the read position
// then stays in a register across the loop).
template <bool kRun> uint32_t SumValues(CacheCursorReader& cursor)
{
    uint32_t sum = 0;
    auto sumWith = [&sum](auto& reader)
    {
        for (uint64_t i = 0; i < kFileSize / 4; ++i)
        {
            uint32_t value;
            reader.ReadValue(value);
            sum += value;
        }
    };
    if constexpr (kRun)
    {
        CacheCursorReadRun run(cursor);
        sumWith(run);
    }
    else
    {
        sumWith(cursor);
    }
    return sum;
}

template <bool kRun> void BM_FileCacherReadValues(benchmark::State& state)
{
    for (auto _ : state)
    {
        FileCacherRead cacher(gPath.c_str(), kBlockSize, static_cast<int>(state.range(0)));
        CacheCursorReader cursor;
        cursor.InitRead(cacher, 0, kFileSize);
        const uint32_t sum = SumValues<kRun>(cursor);
        cursor.EndRead();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
void BM_FileCacherReadCursor(benchmark::State& state)
{
    BM_FileCacherReadValues<false>(state);
}
BENCHMARK(BM_FileCacherReadCursor)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
void BM_FileCacherReadCursorRun(benchmark::State& state)
{
    BM_FileCacherReadValues<true>(state);
}
BENCHMARK(BM_FileCacherReadCursorRun)->Arg(2)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
// The same file decoded as arrays of 4-byte values, each array's bytes taken
// with one ReadLarge (as the readers transfer arrays of plain values), the
// values then summed from the copy. The argument is the array's size in bytes.
void BM_FileCacherReadArrays(benchmark::State& state)
{
    const uint64_t arrayBytes = static_cast<uint64_t>(state.range(0));
    std::vector<uint32_t> values(arrayBytes / 4);
    for (auto _ : state)
    {
        FileCacherRead cacher(gPath.c_str(), kBlockSize);
        CacheCursorReader cursor;
        cursor.InitRead(cacher, 0, kFileSize);
        uint32_t sum = 0;
        for (uint64_t offset = 0; offset < kFileSize; offset += arrayBytes)
        {
            const size_t count = static_cast<size_t>(std::min(arrayBytes, kFileSize - offset) / 4);
            cursor.ReadLarge(values.data(), count * 4);
            for (size_t i = 0; i < count; ++i)
                sum += values[i];
        }
        cursor.EndRead();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_FileCacherReadArrays)
    ->Arg(4096)
    ->Arg(65536)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The floor: the same decoding with no file read at all, over the file's
// bytes already in memory.
template <bool kRun> void BM_ValuesOverMemoryBlocks(benchmark::State& state)
{
    std::vector<uint8_t> bytes(kFileSize);
    int descriptor = open(gPath.c_str(), O_RDONLY);
    if (pread(descriptor, bytes.data(), kFileSize, 0) != static_cast<ssize_t>(kFileSize))
        state.SkipWithError("short read");
    close(descriptor);
    std::vector<uint8_t*> blocks;
    for (uint64_t offset = 0; offset < kFileSize; offset += kBlockSize)
        blocks.push_back(bytes.data() + offset);
    for (auto _ : state)
    {
        MemoryCacherReadBlocks cacher(blocks.data(), static_cast<int32_t>(kFileSize), kBlockSize);
        CacheCursorReader cursor;
        cursor.InitRead(cacher, 0, kFileSize);
        const uint32_t sum = SumValues<kRun>(cursor);
        cursor.EndRead();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
void BM_CursorOverMemoryBlocks(benchmark::State& state)
{
    BM_ValuesOverMemoryBlocks<false>(state);
}
BENCHMARK(BM_CursorOverMemoryBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_CursorRunOverMemoryBlocks(benchmark::State& state)
{
    BM_ValuesOverMemoryBlocks<true>(state);
}
BENCHMARK(BM_CursorRunOverMemoryBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

namespace
{
int RunBenchmarkBody()
{
    CreateFileSystem();
    CreateAsyncReadManager();

    char folder[] = "/tmp/orvex-filecacher-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    gPath = std::string(folder) + "/data.bin";
    {
        FILE* file = fopen(gPath.c_str(), "wb");
        std::vector<char> chunk(1 << 20);
        for (size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<char>(i * 31);
        for (uint64_t written = 0; written < kFileSize; written += chunk.size())
            fwrite(chunk.data(), 1, chunk.size(), file);
        fclose(file);
        // Read once so every run finds the file in the page cache.
        file = fopen(gPath.c_str(), "rb");
        while (fread(chunk.data(), 1, chunk.size(), file) == chunk.size())
        {
        }
        fclose(file);
    }

    benchmark::RunSpecifiedBenchmarks();

    DestroyAsyncReadManager();
    unlink(gPath.c_str());
    rmdir(folder);
    DestroyFileSystem();
    MemoryManagerThreadCleanup();
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
