// Reads through a memory file against a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include "Runtime/Files/FileSystem/FileSystemEntry.h"
#include "Runtime/Files/FileSystem/MemoryFile.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Testing/BenchmarkMain.h"

#include <cstring>
#include <vector>

namespace
{
const uint64_t kFileSize = 4 << 20;

void BM_MemcpyBaseline(benchmark::State& state)
{
    const uint64_t chunk = static_cast<uint64_t>(state.range(0));
    std::vector<char> source(kFileSize, 's');
    std::vector<char> buffer(chunk);
    uint64_t offset = 0;
    for (auto _ : state)
    {
        memcpy(buffer.data(), source.data() + offset, chunk);
        benchmark::DoNotOptimize(buffer.data());
        // The remainder keeps offset below kFileSize - chunk, so offset + chunk never passes the
        // end of source. With chunk 65536 the divisor is 4128768, which is 63 chunks, so the
        // offset returns to 0 after 63 copies.
        offset = (offset + chunk) % (kFileSize - chunk);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * chunk));
}
// Each argument has to stay below kFileSize, since a chunk of exactly kFileSize would make the
// divisor in the loop zero.
BENCHMARK(BM_MemcpyBaseline)->Arg(64)->Arg(7168)->Arg(65536);

void BM_MemoryFileReadAt(benchmark::State& state)
{
    const uint64_t chunk = static_cast<uint64_t>(state.range(0));
    MemoryFile file(kMemFile, nullptr, kFileOpenReadWrite);
    std::vector<char> source(kFileSize, 's');
    uint64_t count = 0;
    // The file is filled before the timed loop, so each read finds all its bytes and the growth of
    // the file is not measured.
    file.Write(source.size(), source.data(), &count);
    std::vector<char> buffer(chunk);
    uint64_t offset = 0;
    for (auto _ : state)
    {
        file.ReadAt(offset, chunk, buffer.data(), &count);
        benchmark::DoNotOptimize(buffer.data());
        // The offsets follow the same sequence as in the baseline, so both loops touch the same
        // ranges and differ only in how the bytes are fetched.
        offset = (offset + chunk) % (kFileSize - chunk);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * chunk));
}
BENCHMARK(BM_MemoryFileReadAt)->Arg(64)->Arg(7168)->Arg(65536);
} // namespace

namespace
{
void TearDownBenchmarks()
{
    MemoryManagerThreadCleanup();
}
} // namespace

ORVEX_BENCHMARK_SETUP(nullptr, &TearDownBenchmarks);
