// Start-up to the first frame on the sample Data folder: runtime start,
// managed runtime, engine without and with graphics, first scene and one
// PlayerLoop, each run in a fresh child process (the engine starts once per
// process) and timed inside it by phase. Baseline: reading the same files'
// bytes with pread, in this process. And the native bindings' registration
// by unit against one flat table of the same entries.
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
#include "Platform/Zembla/Zembla.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"

namespace
{
const std::string kDataFolder = ORVEX_SAMPLE_DATA_DIR;
const char* const kDataFiles[] = {"Managed/Metadata/global-metadata.dat", "globalgamemanagers",
                                  "globalgamemanagers.assets", "level0", "sharedassets0.assets"};

// The phases of a start-up, in nanoseconds: the runtime, the engine (the
// managed runtime, graphics and the first scene), the first frame.
struct StartUpPhases
{
    int64_t runtime = 0;
    int64_t engine = 0;
    int64_t firstFrame = 0;
};

// In the child: start-up and the first frame, timed by phase; the phases go to the pipe.
[[noreturn]] void StartUpAndReport(int pipeOut)
{
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point from)
    { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - from).count(); };
    StartUpPhases phases;
    auto start = Clock::now();
    static const char* argv[] = {"orvex-player"};
    HeadlessPlayerStartRuntime(1, argv);
    phases.runtime = since(start);
    start = Clock::now();
    HeadlessPlayerStartEngine(kDataFolder.substr(0, kDataFolder.rfind('/')));
    phases.engine = since(start);
    start = Clock::now();
    HeadlessPlayerRunFrames(1, false);
    phases.firstFrame = since(start);
    const bool written = write(pipeOut, &phases, sizeof(phases)) == sizeof(phases);
    _exit(written ? 0 : 1);
}

void BM_StartUpToFirstFrame(benchmark::State& state)
{
    double runtime = 0.0, engine = 0.0, firstFrame = 0.0;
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
        StartUpPhases phases;
        const bool read = ::read(fds[0], &phases, sizeof(phases)) == sizeof(phases);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("the player did not start on the sample Data");
            return;
        }
        runtime += static_cast<double>(phases.runtime) * 1e-6;
        engine += static_cast<double>(phases.engine) * 1e-6;
        firstFrame += static_cast<double>(phases.firstFrame) * 1e-6;
        state.SetIterationTime(static_cast<double>(phases.runtime + phases.engine + phases.firstFrame) *
                               1e-9);
    }
    state.counters["runtime_ms"] = benchmark::Counter(runtime, benchmark::Counter::kAvgIterations);
    state.counters["engine_ms"] = benchmark::Counter(engine, benchmark::Counter::kAvgIterations);
    state.counters["first_frame_ms"] = benchmark::Counter(firstFrame, benchmark::Counter::kAvgIterations);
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

// The native bindings' registration of the start-up: every unit's registrar
// in the order of GetNativeBindingUnits.
void BM_RegisterBindingsByUnit(benchmark::State& state)
{
    for (auto _ : state)
        RegisterAllNativeBindings();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(GetRegisteredNativeBindings().size()));
}
BENCHMARK(BM_RegisterBindingsByUnit)->Unit(benchmark::kMicrosecond);

// The same entries from one flat table: each registered and listed with its
// unit, as the registry lists them.
void BM_RegisterBindingsFlatTable(benchmark::State& state)
{
    struct Entry
    {
        std::string name;
        std::string unit;
        const void* function;
    };
    RegisterAllNativeBindings();
    std::vector<Entry> table;
    for (const RegisteredNativeBinding& binding : GetRegisteredNativeBindings())
        table.push_back({binding.name, binding.unit, zembla_resolve_internal_call(binding.name.c_str())});
    std::vector<RegisteredNativeBinding> listed;
    for (auto _ : state)
    {
        listed.clear();
        for (const Entry& entry : table)
        {
            listed.push_back({entry.name.c_str(), entry.unit.c_str()});
            zembla_add_internal_call(entry.name.c_str(), entry.function);
        }
        benchmark::DoNotOptimize(listed.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(table.size()));
}
BENCHMARK(BM_RegisterBindingsFlatTable)->Unit(benchmark::kMicrosecond);
} // namespace
