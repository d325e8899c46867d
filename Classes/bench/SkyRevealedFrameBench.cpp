// The sky view's frame as the tour shows it, on the virtual clock: the
// sample Data's first scene against the sample services (a process on
// loopback), launched as the tour launches (its start time and zone), one
// PlayerLoop of the headless player (no graphics device) per frame, the
// clocks moved on one display interval a frame. Two frames of the same
// binary:
// - BM_SkyLoadingFrame: the loading panel waiting for the services (the
//   services' process is stopped meanwhile, so the first step waits), the
//   baseline;
// - BM_SkyRevealedFrame: the revealed sky once the services answered and the
//   reveal's fades are over.
// Each reports the main thread's time per frame (the iteration time, manual),
// its median and 99th percentile, and the median of each player-loop stage
// (the engine's sums of the frame: fixed-step scripts, physics, scripts,
// delayed calls and coroutines, director stages, skinning, rendering); "other"
// is the rest of the frame (input, web requests, audio, the end of frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Classes/HeadlessPlayer.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/iOS/Foundation/RunLoopClock.h"
#include "Runtime/Foundation/Runtime/TicksToNanoseconds.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/SkyServicesProcess.h"
#include "scripts/sky/LoadingController.h"

namespace
{
namespace fs = std::filesystem;

constexpr double kFrameSeconds = 1.0 / 60.0;
// The tour's launch: 2026-03-20T18:00:00Z in the Helsinki zone.
constexpr long long kStartUnixSeconds = 1774029600;
constexpr const char* kZone = "Europe/Helsinki";

sky_services_test::ServicesProcess* s_Services = nullptr;
long long s_Frames = 0;
bool s_Revealed = false;

// One frame on the virtual clock: the run loop's clock and the class
// library's one interval on, the main queue's work (the replies) done, then
// the frame. The frame's main-thread time in seconds.
double Frame()
{
    ++s_Frames;
    ios::WaitUntil(static_cast<double>(s_Frames) * kFrameSeconds);
    zembla::DateTime::SetClock(zembla::DateTime::kUnixEpochTicks +
                               kStartUnixSeconds * zembla::DateTime::kTicksPerSecond +
                               s_Frames * zembla::DateTime::kTicksPerSecond / 60);
    ios::RunMainLoopOnce(0.0);
    const auto start = std::chrono::steady_clock::now();
    PlayerLoop();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Seconds(uint64_t ticks)
{
    return static_cast<double>(TicksToNanoseconds(ticks)) * 1e-9;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

double Percentile99(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * 99 / 100)];
}

// Runs the benchmark's frames and reports the frame and its stages in
// microseconds.
void MeasureFrames(benchmark::State& state)
{
    enum Stage
    {
        kFixedScripts,
        kPhysics,
        kScripts,
        kDelayedCalls,
        kDirector,
        kSkinning,
        kRender,
        kOther,
        kStageCount
    };
    static const char* const kStageNames[kStageCount] = {"fixed_scripts_us", "physics_us",  "scripts_us",
                                                         "delayed_us",       "director_us", "skinning_us",
                                                         "render_us",        "other_us"};
    std::vector<double> frames;
    std::vector<double> stages[kStageCount];
    for (auto _ : state)
    {
        const double frame = Frame();
        state.SetIterationTime(frame);
        const FrameTimingStats& sums = GetLastFrameTimingStats();
        const double parts[] = {Seconds(sums.fixedBehaviourTime), Seconds(sums.fixedPhysicsTime),
                                Seconds(sums.behaviourTime),      Seconds(sums.delayedCallTime),
                                Seconds(sums.directorStagesTime), Seconds(sums.skinningTime),
                                Seconds(sums.renderTime)};
        double accounted = 0.0;
        for (int i = 0; i < kOther; ++i)
        {
            stages[i].push_back(parts[i]);
            accounted += parts[i];
        }
        stages[kOther].push_back(std::max(0.0, frame - accounted));
        frames.push_back(frame);
    }
    // One item a frame: the time per item is the run's mean frame (on the
    // manual clock), which the absolute goal of 4.2 ms judges.
    state.SetItemsProcessed(static_cast<int64_t>(frames.size()));
    state.counters["median_us"] = Median(frames) * 1e6;
    state.counters["p99_us"] = Percentile99(frames) * 1e6;
    for (int i = 0; i < kStageCount; ++i)
        state.counters[kStageNames[i]] = Median(stages[i]) * 1e6;
}

void BM_SkyLoadingFrame(benchmark::State& state)
{
    const auto& loading = app_scripts::LoadingController::instance;
    if (loading.IsNull() || !loading->isLoading)
    {
        state.SkipWithError("the sky view is not loading");
        return;
    }
    MeasureFrames(state);
}
// Its five repetitions stay well within the first step's ten seconds.
BENCHMARK(BM_SkyLoadingFrame)->Iterations(90)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SkyRevealedFrame(benchmark::State& state)
{
    if (!s_Revealed)
    {
        // The services answer from now on: the steps run, then the reveal
        // (within fifteen seconds), then two seconds for its fades.
        kill(s_Services->Pid(), SIGCONT);
        for (long long limit = s_Frames + 15 * 60; s_Frames < limit && !s_Revealed;)
        {
            Frame();
            const auto& loading = app_scripts::LoadingController::instance;
            s_Revealed = !loading.IsNull() && !loading->isLoading && !loading->hasError;
        }
        for (int i = 0; s_Revealed && i < 120; ++i)
            Frame();
    }
    if (!s_Revealed)
    {
        state.SkipWithError("the sky view did not reach its revealed state");
        return;
    }
    MeasureFrames(state);
}
BENCHMARK(BM_SkyRevealedFrame)->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The services, stopped until the revealed frame's turn: the loading
    // steps' requests wait for them.
    sky_services_test::ServicesProcess services({"-data", ORVEX_SKY_SERVICES_DATA_DIR});
    if (services.Port() == 0)
        return 1;
    s_Services = &services;
    kill(services.Pid(), SIGSTOP);

    // A user data folder of its own, naming the services.
    std::string home = (fs::temp_directory_path() / "orvex-sky-frame-bench-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
        return 1;
    fs::create_directories(fs::path(home) / "orvex3d");
    std::ofstream(fs::path(home) / "orvex3d" / "UserDefaults")
        << "orvex-user-defaults 2\n@\tSkyServiceRoot=http://127.0.0.1:" << services.Port() << "\n";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("TZ", kZone, 1);
    tzset();

    // The virtual clock: the engine's real time is the run loop's clock.
    ios::UseVirtualClock(true);
    TimeManager::SetRealtimeSource(&ios::CurrentMediaTime);
    zembla::DateTime::SetClock(zembla::DateTime::kUnixEpochTicks +
                               kStartUnixSeconds * zembla::DateTime::kTicksPerSecond);
    static const char* playerArgv[] = {"orvex-player"};
    HeadlessPlayerStartRuntime(1, playerArgv);
    const std::string data = ORVEX_SAMPLE_DATA_DIR;
    HeadlessPlayerStartEngine(data.substr(0, data.rfind('/')));
    // Half a second into the loading: the panel stands, the first step waits.
    for (int i = 0; i < 30; ++i)
        Frame();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kill(services.Pid(), SIGCONT);
    HeadlessPlayerShutdown();
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}
