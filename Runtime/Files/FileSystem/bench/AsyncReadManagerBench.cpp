// 7,168-byte reads of a cached 64 MiB file through the read manager, against
// plain pread on the same file.
#include <benchmark/benchmark.h>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Testing/BenchmarkMain.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const uint64_t kFileSize = 64ull << 20;
const uint64_t kBlockSize = 7168;
// Rounds down: 67,108,864 / 7,168 gives 9,362 whole blocks, and the last 2,048 bytes of the file
// are not read.
const size_t kBlockCount = static_cast<size_t>(kFileSize / kBlockSize);
// Set before the benchmarks run and left alone after that, because the commands keep its c_str()
// pointer.
std::string gPath;

void BM_PreadBaseline(benchmark::State& state)
{
    int descriptor = open(gPath.c_str(), O_RDONLY);
    std::vector<char> buffer(kBlockCount * kBlockSize);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kBlockCount; ++i)
            if (pread(descriptor, buffer.data() + i * kBlockSize, kBlockSize,
                      static_cast<off_t>(i * kBlockSize)) != static_cast<ssize_t>(kBlockSize))
                state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    close(descriptor);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlockCount * kBlockSize));
}
// Wall-clock time keeps the benchmarks comparable: the manager reads on its own thread, whose work
// the calling thread's CPU time would miss.
BENCHMARK(BM_PreadBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// All blocks queued at once, as the block cache reads ahead. Commands complete in
// queue order on the one reader thread, so the last one done means all are.
void BM_AsyncReadManagerQueued(benchmark::State& state)
{
    std::vector<char> buffer(kBlockCount * kBlockSize);
    std::unique_ptr<AsyncReadCommand[]> commands(new AsyncReadCommand[kBlockCount]);
    // Filled once, outside the timed loop. Each block has its own command and its own part of the
    // buffer, as all of them are pending together.
    for (size_t i = 0; i < kBlockCount; ++i)
    {
        commands[i].path = gPath.c_str();
        commands[i].offset = i * kBlockSize;
        commands[i].size = kBlockSize;
        commands[i].buffer = buffer.data() + i * kBlockSize;
    }
    for (auto _ : state)
    {
        for (size_t i = 0; i < kBlockCount; ++i)
            AsyncReadRequest(commands[i]);
        // Also what allows the next iteration to queue the same commands again.
        AsyncReadWaitDone(commands[kBlockCount - 1]);
        if (commands[kBlockCount - 1].status != kAsyncReadDone)
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlockCount * kBlockSize));
}
BENCHMARK(BM_AsyncReadManagerQueued)->Unit(benchmark::kMillisecond)->UseRealTime();

// One block at a time: queue, then wait before the next.
void BM_AsyncReadManagerOneByOne(benchmark::State& state)
{
    std::vector<char> buffer(kBlockCount * kBlockSize);
    AsyncReadCommand command;
    command.path = gPath.c_str();
    command.size = kBlockSize;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kBlockCount; ++i)
        {
            // The single command can be refilled only because the wait below has finished the
            // previous read.
            command.offset = i * kBlockSize;
            command.buffer = buffer.data() + i * kBlockSize;
            AsyncReadRequest(command);
            AsyncReadWaitDone(command);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlockCount * kBlockSize));
}
BENCHMARK(BM_AsyncReadManagerOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

namespace
{
int RunBenchmarkBody()
{
    CreateFileSystem();
    CreateAsyncReadManager();

    // A writable array, since mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/orvex-asyncread-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    gPath = std::string(folder) + "/data.bin";
    {
        FILE* file = fopen(gPath.c_str(), "wb");
        // A 1 MiB chunk goes into the file size exactly 64 times, so the loop below writes no
        // excess.
        std::vector<char> chunk(1 << 20);
        for (size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<char>(i * 31);
        for (uint64_t written = 0; written < kFileSize; written += chunk.size())
            fwrite(chunk.data(), 1, chunk.size(), file);
        fclose(file);
        // Read once so every run finds the file in the page cache.
        file = fopen(gPath.c_str(), "rb");
        // Full chunks keep the loop going; after the 64th, fread returns 0 and ends it.
        while (fread(chunk.data(), 1, chunk.size(), file) == chunk.size())
        {
        }
        fclose(file);
    }

    benchmark::RunSpecifiedBenchmarks();

    // The manager must still exist for this call, so it comes before the teardown, which runs in
    // reverse order of creation. The file is unlinked before rmdir, which removes only an empty
    // folder.
    AsyncReadCloseCachedFile(gPath.c_str());
    DestroyAsyncReadManager();
    unlink(gPath.c_str());
    rmdir(folder);
    DestroyFileSystem();
    MemoryManagerThreadCleanup();
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
