// orvex-player as a process on copies of the sample Data folder with one file
// damaged: cut short at several lengths, or with bytes changed at drawn
// positions (fixed seeds). Every run ends by itself within its time, with
// exit status 0, or 1 and the line that says why the player quits; never a
// crash, a sanitizer report, a hang or an allocation past the run's memory
// limit. And the damage is noticed: each run's log holds an error of the
// file's readers, unless the file's table entry says why changed bytes may
// read as any other (a cut file is always noticed).
#include <gtest/gtest.h>

#include "Classes/tests/PlayerRunSupport.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using player_run::ReadWhole;
using player_run::TemporaryFolder;

constexpr std::chrono::seconds kRunTimeLimit(90);
// One allocation past this fails the run (the sanitizer reports it), and so
// does a resident set past the second figure.
constexpr const char* kRunMemoryLimits = "max_allocation_size_mb=256:hard_rss_limit_mb=2048";

struct RunResult
{
    bool finished = false;
    int status = -1; // exit status, or 128 + the signal
    std::string output;
};

RunResult RunPlayerOn(const fs::path& bundle, bool otherScene)
{
    TemporaryFolder outputs("orvex-damaged-run-");
    const fs::path outputPath = outputs.Path() / "output";
    std::vector<std::string> arguments = {ORVEX_PLAYER_PATH, "-bundlePath", bundle.string(), "-frames", "3"};
    if (otherScene)
        arguments.insert(arguments.end(), {"-scene", "1"});
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const char* inherited = std::getenv("ASAN_OPTIONS");
    const std::string sanitizerOptions = std::string("ASAN_OPTIONS=") +
                                         (inherited != nullptr ? std::string(inherited) + ":" : "") +
                                         kRunMemoryLimits;

    const pid_t child = fork();
    if (child == 0)
    {
        const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (output < 0 || dup2(output, 1) < 0 || dup2(output, 2) < 0)
            _exit(127);
        putenv(const_cast<char*>(sanitizerOptions.c_str()));
        execv(argv[0], argv.data());
        _exit(127);
    }
    RunResult result;
    if (child < 0)
        return result;
    const auto deadline = std::chrono::steady_clock::now() + kRunTimeLimit;
    int status = 0;
    for (;;)
    {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
        {
            result.finished = true;
            break;
        }
        if (done < 0 || std::chrono::steady_clock::now() > deadline)
        {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.output = ReadWhole(outputPath);
    return result;
}

// What a damaged copy of the file holds: cut to `length`, or the whole file
// with bytes changed at `flips` drawn positions.
struct Damage
{
    std::string name;
    size_t length = 0;
    unsigned flips = 0;
    unsigned seed = 0;
};

std::vector<Damage> DamagesOf(size_t size)
{
    std::vector<Damage> damages;
    for (const size_t length : {size_t(0), std::min<size_t>(16, size / 2), size / 2, size - 1})
        damages.push_back({"cut to " + std::to_string(length) + " bytes", length, 0, 0});
    for (unsigned seed = 1; seed <= 4; ++seed)
        damages.push_back({"32 bytes changed (seed " + std::to_string(seed) + ")", size, 32, seed});
    return damages;
}

void WriteDamaged(const fs::path& original, const fs::path& copy, const Damage& damage)
{
    std::string bytes = ReadWhole(original);
    bytes.resize(damage.length);
    std::mt19937 random(damage.seed);
    for (unsigned i = 0; i < damage.flips && !bytes.empty(); ++i)
    {
        const size_t at = std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(random);
        bytes[at] = static_cast<char>(bytes[at] ^ std::uniform_int_distribution<int>(1, 255)(random));
    }
    std::ofstream(copy, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The lines by which the player says why it quits at start-up.
bool SaysWhyItQuits(const std::string& output)
{
    for (const char* reason : {"intialization failed", "quitting player!"})
        if (output.find(reason) != std::string::npos)
            return true;
    return false;
}

bool HasSanitizerReport(const std::string& output)
{
    for (const char* mark : {"Sanitizer", "runtime error:", "==ERROR"})
        if (output.find(mark) != std::string::npos)
            return true;
    return false;
}

// Every file of the sample Data (the second scene's files are read only when
// that scene loads), with the errors its readers give for a damaged copy, one
// of which each run's log must hold; and, for a file whose bytes may change
// into other valid bytes that nothing can tell from the original, why that is
// so (a cut copy must still be noticed).
struct DataFile
{
    const char* path;
    bool otherScene;
    std::vector<const char*> errors;
    const char* changedBytesMayPass = nullptr;
};

// What a serialized file's reader says of a copy it cannot read whole.
const char* const kCorrupted = "is corrupted! Remove it and launch orvex again!";
const char* const kMismatched = "Mismatched serialization in the builtin class";
// No checksum covers a serialized file's object data: changed bytes inside a
// value read as another value.
const char* const kNoObjectChecksum = "a serialized file has no checksum over its objects' values";
// The streamed resource file is raw sample data read by range.
const char* const kRawSamples = "the streamed resource file is raw sample data, read by range";

const std::vector<DataFile>& DataFiles()
{
    static const std::vector<DataFile> files = {
        {"globalgamemanagers", false, {"intialization failed", kCorrupted, kMismatched}, kNoObjectChecksum},
        {"globalgamemanagers.assets",
         false,
         {"PreloadData is missing", kCorrupted, kMismatched, "does not decode to its stated size",
          "Failed to find expected binary shader data", "Shader compilation failed"}},
        {"orvex default resources",
         false,
         {"could not be loaded from the resource file!", kCorrupted, kMismatched},
         kNoObjectChecksum},
        {"level0",
         false,
         {"Unknown error occurred while loading 'level0'.", kCorrupted, kMismatched},
         kNoObjectChecksum},
        {"level0.resS", false, {"Cannot create FMOD::Sound instance for resource level0.resS"}, kRawSamples},
        {"sharedassets0.assets",
         false,
         {"Unknown error occurred while loading 'sharedassets0.assets'.", kCorrupted, kMismatched},
         kNoObjectChecksum},
        {"level1",
         true,
         {"Unknown error occurred while loading 'level1'.", kCorrupted, kMismatched,
          "Shader compilation failed"},
         kNoObjectChecksum},
        {"level1.resS", true, {"Cannot create FMOD::Sound instance for resource level1.resS"}, kRawSamples},
        {"sharedassets1.assets",
         true,
         {"Unknown error occurred while loading 'sharedassets1.assets'.", kCorrupted, kMismatched},
         kNoObjectChecksum},
        {"Managed/Metadata/global-metadata.dat", false, {"is corrupt:"}},
    };
    return files;
}

bool SaysAnyOf(const std::string& output, const std::vector<const char*>& errors)
{
    for (const char* error : errors)
        if (output.find(error) != std::string::npos)
            return true;
    return false;
}

// The runs go four at a time: each is a process of its own.
constexpr unsigned kParallelRuns = 4;

struct SweepRun
{
    const DataFile* file;
    Damage damage;
    RunResult result;
};

TEST(PlayerDamagedData, EveryDamagedCopyEndsTheRunCleanlyAndIsNoticed)
{
    std::vector<SweepRun> runs;
    for (const DataFile& file : DataFiles())
    {
        const fs::path original = fs::path(ORVEX_SAMPLE_DATA_DIR) / file.path;
        ASSERT_TRUE(fs::exists(original)) << original;
        for (const Damage& damage : DamagesOf(fs::file_size(original)))
            runs.push_back({&file, damage, {}});
    }
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < kParallelRuns; ++w)
        workers.emplace_back(
            [&]
            {
                for (size_t i = next++; i < runs.size(); i = next++)
                {
                    SweepRun& run = runs[i];
                    TemporaryFolder bundle("orvex-damaged-data-");
                    fs::copy(ORVEX_SAMPLE_DATA_DIR, bundle.Path() / "Data", fs::copy_options::recursive);
                    WriteDamaged(fs::path(ORVEX_SAMPLE_DATA_DIR) / run.file->path,
                                 bundle.Path() / "Data" / run.file->path, run.damage);
                    run.result = RunPlayerOn(bundle.Path(), run.file->otherScene);
                }
            });
    for (std::thread& worker : workers)
        worker.join();

    for (const DataFile& file : DataFiles())
    {
        unsigned exits[2] = {0, 0};
        unsigned unnoticed = 0;
        for (const SweepRun& run : runs)
        {
            if (run.file != &file)
                continue;
            SCOPED_TRACE(std::string(file.path) + ", " + run.damage.name);
            const RunResult& result = run.result;
            EXPECT_TRUE(result.finished) << "no end within " << kRunTimeLimit.count() << " s\n"
                                         << result.output;
            EXPECT_FALSE(HasSanitizerReport(result.output)) << result.output;
            if (result.status != 0 && result.status != 1)
            {
                ADD_FAILURE() << "status " << result.status << "\n" << result.output;
                continue;
            }
            if (result.status == 1)
            {
                EXPECT_TRUE(SaysWhyItQuits(result.output)) << result.output;
            }
            ++exits[result.status];
            if (!SaysAnyOf(result.output, file.errors))
            {
                ++unnoticed;
                const bool cut = run.damage.flips == 0;
                EXPECT_TRUE(!cut && file.changedBytesMayPass != nullptr)
                    << "the damage went unnoticed: none of the file's errors is in the log\n"
                    << result.output;
            }
        }
        std::printf("damaged %s: %u runs, %u exits 0, %u exits 1, %u unnoticed%s%s\n", file.path,
                    exits[0] + exits[1], exits[0], exits[1], unnoticed, unnoticed > 0 ? ": " : "",
                    unnoticed > 0 ? file.changedBytesMayPass : "");
    }
}

// The limits themselves let the undamaged Data run.
TEST(PlayerDamagedDataLimits, TheUndamagedDataRunsWithinTheRunLimits)
{
    TemporaryFolder bundle("orvex-damaged-data-");
    fs::copy(ORVEX_SAMPLE_DATA_DIR, bundle.Path() / "Data", fs::copy_options::recursive);
    const RunResult result = RunPlayerOn(bundle.Path(), false);
    ASSERT_TRUE(result.finished) << result.output;
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_FALSE(HasSanitizerReport(result.output)) << result.output;
}
} // namespace
