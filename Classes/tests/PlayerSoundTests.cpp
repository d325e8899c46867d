// orvex-player's sound as a process: the audio mix written to a WAV file
// (ORVEX_AUDIO_CAPTURE) and what the console says about the scenes' sources.
#include <gtest/gtest.h>

#include "Classes/tests/PlayerMixSupport.h"
#include "Classes/tests/PlayerRunSupport.h"
#include "Tools/SampleData/SampleData.h"
#include "Tools/SampleData/SampleSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// A run's folder: its Data copy, home and capture.
using SoundRunFolder = player_run::TemporaryFolder;

struct SoundRun
{
    int status = -1;
    // Standard output and error together.
    std::string console;
};

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The player on the sample Data with its user data in `folder` and its mix
// captured to `wav`.
SoundRun RunCapturing(const std::vector<std::string>& arguments, const fs::path& folder, const fs::path& wav)
{
    const fs::path consolePath = folder / "console";
    const std::string home = (folder / "home").string();
    fs::create_directories(folder / "home" / "orvex3d" / "Documents");
    std::vector<std::string> all = {ORVEX_PLAYER_PATH, "-bundlePath",
                                    fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    SoundRun result;
    const pid_t child = fork();
    if (child == 0)
    {
        const int file = open(consolePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file < 0 || dup2(file, 1) < 0 || dup2(file, 2) < 0 ||
            setenv("XDG_DATA_HOME", home.c_str(), 1) != 0 ||
            setenv("ORVEX_AUDIO_CAPTURE", wav.c_str(), 1) != 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.console = ReadText(consolePath);
    return result;
}

using player_mix::Mix;
using player_mix::ReadMix;

// The frequency over samples [begin, end) from the times of their upward
// zero crossings, each placed between its two samples.
double CrossingFrequency(const std::vector<int16_t>& samples, size_t begin, size_t end, int sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = begin + 1; i < end; ++i)
    {
        const double a = samples[i - 1], b = samples[i];
        if (a < 0.0 && b >= 0.0)
        {
            const double at = static_cast<double>(i - 1) + a / (a - b);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * sampleRate / (last - first);
}

// Anything beyond one step of a 16-bit sample counts as sound.
constexpr int kSilence = 1;

bool Mentions(const std::string& console, const char* text)
{
    return console.find(text) != std::string::npos;
}

constexpr const char* kFilterOnlyWarning = "Only custom filters can be played";

TEST(PlayerSound, TheSampleSceneMixesItsToneAt440HzFromItsFirstAudioUpdateOnAndSilenceBefore)
{
    SoundRunFolder folder;
    const fs::path wav = folder.Path() / "mix.wav";
    const SoundRun run =
        RunCapturing({"-scene", std::to_string(kSampleSceneBuildIndex), "-frames", "45"}, folder.Path(), wav);
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_FALSE(Mentions(run.console, kFilterOnlyWarning)) << run.console;

    const Mix mix = ReadMix(wav);
    ASSERT_GT(mix.sampleRate, 0) << "no 16-bit PCM WAV file at " << wav;
    const std::vector<int16_t>& samples = mix.first;
    const auto loud = [](int16_t s) { return std::abs(static_cast<int>(s)) > kSilence; };
    const size_t onset =
        static_cast<size_t>(std::find_if(samples.begin(), samples.end(), loud) - samples.begin());
    ASSERT_LT(onset, samples.size()) << "the mix is silent";
    // Before the first audio update the source's channel waits paused: the
    // kit's output ran a while (the scene loads), all of it silent.
    EXPECT_GT(onset, 0u);
    const size_t end =
        samples.size() -
        static_cast<size_t>(std::find_if(samples.rbegin(), samples.rend(), loud) - samples.rbegin());
    // From then on, every tenth of a second sounds at 440 Hz to the end of the
    // run (the output stops with the player, mid-tone).
    const size_t window = static_cast<size_t>(mix.sampleRate) / 10;
    ASSERT_GE(end - onset, 2 * window) << "the tone sounded for " << end - onset << " frames only";
    // It holds one level throughout, with no gap.
    const auto peakOf = [&samples](size_t at, size_t count)
    {
        return *std::max_element(samples.begin() + static_cast<ptrdiff_t>(at),
                                 samples.begin() + static_cast<ptrdiff_t>(at + count));
    };
    const int16_t level = peakOf(onset, window);
    EXPECT_GT(level, 1000);
    for (size_t at = onset; at + window <= end; at += window)
    {
        SCOPED_TRACE(testing::Message()
                     << "frames " << at << " to " << at + window << " at " << mix.sampleRate);
        EXPECT_NEAR(CrossingFrequency(samples, at, at + window, mix.sampleRate), kSampleToneFrequency, 2.0);
        // Two periods at a time, so that a dropout shows.
        const size_t span = static_cast<size_t>(2 * mix.sampleRate / kSampleToneFrequency) + 1;
        const int tolerance = level / 20;
        for (size_t part = at; part + span <= at + window; part += span)
            EXPECT_NEAR(peakOf(part, span), level, tolerance) << "at frame " << part;
    }
    // Counted over the whole tone, the crossings give the same.
    int upward = 0;
    for (size_t i = onset + 1; i < end; ++i)
        upward += samples[i - 1] < 0 && samples[i] >= 0;
    EXPECT_NEAR(upward * static_cast<double>(mix.sampleRate) / static_cast<double>(end - onset),
                kSampleToneFrequency,
                2.0 + static_cast<double>(mix.sampleRate) / static_cast<double>(end - onset));
}

TEST(PlayerSound, TheSkyViewsPooledSourcesWaitForTheirClipsWithoutAWarning)
{
    SoundRunFolder folder;
    const SoundRun run = RunCapturing({"-frames", "20"}, folder.Path(), folder.Path() / "mix.wav");
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_FALSE(Mentions(run.console, kFilterOnlyWarning)) << run.console;
    // Nothing the pool builds plays before a clip is set: the mix stays silent.
    const Mix mix = ReadMix(folder.Path() / "mix.wav");
    ASSERT_GT(mix.sampleRate, 0);
    EXPECT_TRUE(std::all_of(mix.first.begin(), mix.first.end(), [](int16_t s) { return s == 0; }));
}
} // namespace
