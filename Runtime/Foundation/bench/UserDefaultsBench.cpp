// Synchronising 1,000 string keys of the user defaults against writing the
// same bytes with one write, fsync and rename.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Platform/PlatformUserDefaults.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Testing/BenchmarkMain.h"

namespace
{
constexpr int kKeyCount = 1000;

// Set by SetUpBenchmarks and read again by TearDownBenchmarks, which deletes this directory with
// everything in it.
std::string s_Root;

// Both benchmarks call this, so they start from the same keys, setting.0000 to setting.0999.
void FillStore()
{
    for (int i = 0; i < kKeyCount; ++i)
        PlatformSetUserDefaultString(FormatString("setting.%04d", i),
                                     FormatString("value number %d of the store", i));
}

void BM_UserDefaultsSynchronize1000Keys(benchmark::State& state)
{
    FillStore();
    // The parity of round flips the value between "b" and "a", so each iteration stores something
    // different from the one before.
    int round = 0;
    for (auto _ : state)
    {
        // One change marks the store for writing, as a script's write would.
        PlatformSetUserDefaultString("setting.0000", (round++ & 1) != 0 ? "a" : "b");
        benchmark::DoNotOptimize(PlatformSynchronizeUserDefaults());
    }
}
BENCHMARK(BM_UserDefaultsSynchronize1000Keys)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainWriteFsyncRenameOfTheSameBytes(benchmark::State& state)
{
    FillStore();
    // The store must reach the disk first, because the bytes to be written below are read back
    // from its file.
    PlatformSynchronizeUserDefaults();
    const std::string path = GetUserDefaultsFilePath().c_str();
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The temporary sits beside its target, since rename cannot move a file across file systems.
    const std::string temporary = path + ".plain";
    for (auto _ : state)
    {
        // The rename at the end of each iteration takes the temporary away, so O_CREAT makes a new
        // file every time.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        ::fsync(fd);
        ::close(fd);
        std::rename(temporary.c_str(), path.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
// Waiting for fsync uses little processor time, so wall-clock time is what counts here.
BENCHMARK(BM_PlainWriteFsyncRenameOfTheSameBytes)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/orvex-defaults-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return false;
    s_Root = pattern;
    setenv("XDG_DATA_HOME", s_Root.c_str(), 1);
    return true;
}

void TearDownBenchmarks()
{
    PlatformReloadUserDefaults();
    // With an error code, remove_all reports a failure here instead of throwing during tear-down.
    std::error_code ignored;
    std::filesystem::remove_all(s_Root, ignored);
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
