// The sky view's frame as the tour shows it, through the shell on the virtual
// clock: the sample Data's first scene against the sample services (a process
// on loopback), launched with the tour's launch settings, each frame one
// display-link firing (the repaint, PlayerLoop, the present) after the run
// loop's turn has done its main-queue work (the replies) and its timers. Two
// frames of the same binary:
// - BM_SkyLoadingFrame: the loading panel waiting for the services (the
//   services' process is stopped meanwhile, so the first step waits), the
//   baseline;
// - BM_SkyRevealedFrame: the revealed sky once the services answered and the
//   reveal's fades are over.
// Built twice from this file:
// - SkyRevealedFrameBench: with the OpenGL ES device on the software
//   rasteriser (two rasteriser threads, as the GL tests run it, unless
//   LP_NUM_THREADS says otherwise). A frame ends with glFinish, so its drawing
//   is done within it. Each iteration's time (manual) is the engine's share
//   of the frame: the frame less the driver's time, the time spent inside the
//   GL entries the device calls, in the shell's present (its GL calls on the
//   screen's surface, the flush among them) and in the closing glFinish. The counters
//   give the engine's and the driver's median and 99th percentile, the whole
//   frame's median, and the median of each player-loop stage (the render
//   stage's culling, batching and command submission, the driver's calls
//   inside it included).
// - SkyRevealedFrameNoDeviceBench: without a graphics device (the engine's
//   graphics stage runs without one); the iteration time is the whole frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Classes/HeadlessPlayer.h"
#include "Classes/OrvexAppController.h"
#include "Classes/PlayerScenario.h"
#include "Classes/PlayerScenarioRunner.h"
#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/iOS/Foundation/RunLoopClock.h"
#include "Platform/iOS/QuartzCore/DisplayLink.h"
#include "Platform/iOS/UIKit/Application.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Runtime/TicksToNanoseconds.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/iOS/Input/SensorServices.h"
#include "Runtime/iOS/Input/TouchInput.h"
#include "Testing/Sky/SkyServicesProcess.h"
#include "scripts/sky/LoadingController.h"

#ifndef ORVEX_SKY_BENCH_DEVICE
#error "ORVEX_SKY_BENCH_DEVICE: 1 with the OpenGL ES device, 0 without a device"
#endif

namespace
{
namespace fs = std::filesystem;

constexpr bool kWithDevice = ORVEX_SKY_BENCH_DEVICE != 0;
// The frames of the loading before the loading frame is measured: half a
// second, the panel standing, the first step waiting.
constexpr int kLoadingFrames = 30;

sky_services_test::ServicesProcess* s_Services = nullptr;
// The scenario's update of the class library's clock, run at the start of
// each turn of the run loop.
std::function<void()> s_EachTurn;
bool s_Revealed = false;
bool s_Failed = false;

// The shell's present of the OpenGL ES device's frame, and the time spent in
// it since the last frame began: the shell's own GL calls on the screen's
// surface (its resolve and flush, made outside the device's call layer),
// counted with the driver's.
void (*s_ShellPresentFrame)(const GfxDeviceStats&) = nullptr;
double s_PresentSeconds = 0.0;

void TimedPresentFrame(const GfxDeviceStats& stats)
{
    const auto start = std::chrono::steady_clock::now();
    s_ShellPresentFrame(stats);
    s_PresentSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct FrameTime
{
    double frame = 0.0;
    // The time inside the driver; 0 without a device.
    double driver = 0.0;
};

// The call layer of the OpenGL ES device the shell made, or null.
CallLayerGLES* DeviceCallLayer()
{
    if (!kWithDevice || !IsGfxDevice())
        return nullptr;
    const int renderer = GetGfxDevice().GetRenderer();
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ? GetCallLayerGLES()
                                                                                    : nullptr;
}

// One turn of the run loop as the application's loop runs it, up to the
// display link's next firing: the clock, the main queue's work, the timers,
// then the firing (the frame) and, with a device, glFinish.
FrameTime Frame()
{
    ios::WaitUntil(ios::NextDisplayLinkTime());
    if (s_EachTurn)
        s_EachTurn();
    ios::RunMainLoopOnce(0.0);
    ios::RunDueMainTimers();
    CallLayerGLES* gl = DeviceCallLayer();
    if (gl != nullptr)
        gl->ClearDriverTime();
    s_PresentSeconds = 0.0;
    const auto start = std::chrono::steady_clock::now();
    ios::FireDueDisplayLinks(ios::CurrentMediaTime());
    if (gl != nullptr)
        gl->Submit(1);
    FrameTime time;
    time.frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    time.driver =
        gl != nullptr ? static_cast<double>(gl->driverNanoseconds()) * 1e-9 + s_PresentSeconds : 0.0;
    return time;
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

// Runs the benchmark's frames and reports them in microseconds.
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
        kStageCount
    };
    static const char* const kStageNames[kStageCount] = {"fixed_scripts_us", "physics_us",  "scripts_us",
                                                         "delayed_us",       "director_us", "skinning_us",
                                                         "render_us"};
    if (kWithDevice && DeviceCallLayer() == nullptr)
    {
        state.SkipWithError("the shell made no OpenGL ES device");
        return;
    }
    if (DeviceCallLayer() != nullptr)
        DeviceCallLayer()->SetDriverTiming(true);
    std::vector<double> frames, engine, driver, other;
    std::vector<double> stages[kStageCount];
    for (auto _ : state)
    {
        const FrameTime time = Frame();
        state.SetIterationTime(time.frame - time.driver);
        const FrameTimingStats& sums = GetLastFrameTimingStats();
        const double parts[kStageCount] = {Seconds(sums.fixedBehaviourTime), Seconds(sums.fixedPhysicsTime),
                                           Seconds(sums.behaviourTime),      Seconds(sums.delayedCallTime),
                                           Seconds(sums.directorStagesTime), Seconds(sums.skinningTime),
                                           Seconds(sums.renderTime)};
        double accounted = 0.0;
        for (int i = 0; i < kStageCount; ++i)
        {
            stages[i].push_back(parts[i]);
            accounted += parts[i];
        }
        other.push_back(std::max(0.0, time.frame - accounted));
        frames.push_back(time.frame);
        engine.push_back(time.frame - time.driver);
        driver.push_back(time.driver);
    }
    if (DeviceCallLayer() != nullptr)
        DeviceCallLayer()->SetDriverTiming(false);
    // One item a frame: the time per item is the run's mean engine share (on
    // the manual clock), which the absolute goal of 4.2 ms judges.
    state.SetItemsProcessed(static_cast<int64_t>(frames.size()));
    state.counters["engine_median_us"] = Median(engine) * 1e6;
    state.counters["engine_p99_us"] = Percentile99(engine) * 1e6;
    if (kWithDevice)
    {
        state.counters["driver_median_us"] = Median(driver) * 1e6;
        state.counters["driver_p99_us"] = Percentile99(driver) * 1e6;
    }
    state.counters["frame_median_us"] = Median(frames) * 1e6;
    state.counters["frame_p99_us"] = Percentile99(frames) * 1e6;
    for (int i = 0; i < kStageCount; ++i)
        state.counters[kStageNames[i]] = Median(stages[i]) * 1e6;
    // The rest of the frame: input, web requests, audio, the present and the
    // end of frame (with a device, the closing glFinish too).
    state.counters["other_us"] = Median(other) * 1e6;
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
        for (int frame = 0; frame < 15 * 60 && !s_Revealed; ++frame)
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

// The shell of the run: with a device, the application's own start of
// graphics (the OpenGL ES device on the main display's context); without,
// the engine's graphics stage without a device.
class BenchController : public OrvexAppController
{
protected:
    void initGraphics() override
    {
        if (kWithDevice)
        {
            OrvexAppController::initGraphics();
            DisplayHooksGLES& hooks = GetDisplayHooksGLES();
            if (hooks.presentFrame != nullptr)
            {
                s_ShellPresentFrame = hooks.presentFrame;
                hooks.presentFrame = &TimedPresentFrame;
            }
            return;
        }
        if (!PlayerInitEngineGraphics())
        {
            s_Failed = true;
            ios::StopApplicationLoop();
            return;
        }
        GetSensorServices().startMotionSensors();
        ResetInput();
    }
};

// The tour's launch settings (its lines before the timeline), after the
// services' root.
std::string BenchScenario(int port)
{
    std::string text = "preference SkyServiceRoot http://127.0.0.1:" + std::to_string(port) + "\n";
    std::ifstream tour(ORVEX_TOUR_SCENARIO);
    for (std::string line; std::getline(tour, line);)
    {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#')
            continue;
        if (first == "frame" || first == "at")
            break;
        text += line + "\n";
    }
    return text;
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (kWithDevice)
        setenv("LP_NUM_THREADS", "2", 0);
    // The services, stopped until the revealed frame's turn: the loading
    // steps' requests wait for them.
    sky_services_test::ServicesProcess services({"-data", ORVEX_SKY_SERVICES_DATA_DIR});
    if (services.Port() == 0)
        return 1;
    s_Services = &services;
    kill(services.Pid(), SIGSTOP);

    // A user data folder of its own; the scenario's launch settings.
    std::string home = (fs::temp_directory_path() / "orvex-sky-frame-bench-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
        return 1;
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    const std::string scenarioPath = (fs::path(home) / "bench.scenario").string();
    std::ofstream(scenarioPath) << BenchScenario(services.Port());
    PlayerScenario file;
    std::string error;
    if (!ParsePlayerScenario(scenarioPath, file, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    // As the player starts on the virtual clock.
    InitPlatformShell();
    ios::UseVirtualClock(true);
    TimeManager::SetRealtimeSource(&ios::CurrentMediaTime);
    ApplyScenarioLaunchSettings(file, true);
    static const char* playerArgv[] = {"orvex-player"};
    HeadlessPlayerStartRuntime(1, playerArgv);
    SetFeatureSwitches();
    std::signal(SIGPIPE, SIG_IGN);
    const std::string data = ORVEX_SAMPLE_DATA_DIR;
    SetBundlePath(data.substr(0, data.rfind('/')).c_str());
    SetPlayerFirstSceneIndex(0);

    ios::Scenario platform;
    if (file.screenWidth > 0)
    {
        platform.mainScreenWidth = file.screenWidth / file.screenScale;
        platform.mainScreenHeight = file.screenHeight / file.screenScale;
        platform.mainScreenScale = file.screenScale;
    }
    AddScenarioSteps(file, ios::CurrentMediaTime(), platform);
    s_EachTurn = platform.eachTurn;
    // The benchmarks run in the loading, each iteration a turn of the run
    // loop of its own; then the application terminates.
    ios::ScenarioStep measure;
    measure.event = ios::ApplicationEvent::kPerform;
    measure.afterFrames = kLoadingFrames;
    measure.perform = []
    {
        benchmark::RunSpecifiedBenchmarks();
        ios::TerminateApplication();
    };
    platform.steps.push_back(measure);
    platform.frameCount = &ScenarioFrameCount;
    BenchController controller;
    ios::UIApplicationMain(controller, platform);

    benchmark::Shutdown();
    kill(services.Pid(), SIGCONT);
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return s_Failed ? 1 : 0;
}
