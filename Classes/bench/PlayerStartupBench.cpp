// Start-up to the first frame on the sample Data folder: runtime start,
// managed runtime, engine without and with graphics, first scene and one
// PlayerLoop, each run in a fresh child process (the engine starts once per
// process) and timed inside it. Baseline: reading the same files' bytes with
// pread, in this process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Classes/HeadlessPlayer.h"

namespace
{
const std::string kDataFolder = ORVEX_SAMPLE_DATA_DIR;
const char* const kDataFiles[] = {"Managed/Metadata/global-metadata.dat", "globalgamemanagers",
                                  "globalgamemanagers.assets", "level0", "sharedassets0.assets"};

// In the child: start-up and the first frame, timed; the nanoseconds go to the pipe.
[[noreturn]] void StartUpAndReport(int pipeOut)
{
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    const auto start = std::chrono::steady_clock::now();
    static const char* argv[] = {"orvex-player"};
    HeadlessPlayerStartRuntime(1, argv);
    HeadlessPlayerStartEngine(kDataFolder.substr(0, kDataFolder.rfind('/')));
    HeadlessPlayerRunFrames(1, false);
    const int64_t nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
            .count();
    const bool written = write(pipeOut, &nanoseconds, sizeof(nanoseconds)) == sizeof(nanoseconds);
    _exit(written ? 0 : 1);
}

void BM_StartUpToFirstFrame(benchmark::State& state)
{
    for (auto _ : state)
    {
        int fds[2];
        if (pipe(fds) != 0)
        {
            state.SkipWithError("pipe failed");
            return;
        }
        const pid_t child = fork();
        if (child == 0)
        {
            close(fds[0]);
            StartUpAndReport(fds[1]);
        }
        close(fds[1]);
        int64_t nanoseconds = 0;
        const bool read = ::read(fds[0], &nanoseconds, sizeof(nanoseconds)) == sizeof(nanoseconds);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("the player did not start on the sample Data");
            return;
        }
        state.SetIterationTime(static_cast<double>(nanoseconds) * 1e-9);
    }
}
BENCHMARK(BM_StartUpToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PreadSampleDataFiles(benchmark::State& state)
{
    std::vector<uint8_t> buffer;
    for (auto _ : state)
    {
        size_t total = 0;
        for (const char* name : kDataFiles)
        {
            const int fd = open((kDataFolder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
            struct stat info;
            if (fd < 0 || fstat(fd, &info) != 0)
            {
                state.SkipWithError("missing sample Data file");
                return;
            }
            buffer.resize(static_cast<size_t>(info.st_size));
            total += static_cast<size_t>(pread(fd, buffer.data(), buffer.size(), 0));
            close(fd);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_PreadSampleDataFiles)->Unit(benchmark::kMillisecond);
} // namespace
