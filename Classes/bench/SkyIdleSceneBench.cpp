// The sky view (the sample Data's first scene) idle in its revealed state:
// one PlayerLoop of the headless player (no rendering) with every script
// component running (the clock, the rig's auto-turn, the touch loop with no
// touches, the hints and reminders), against the same frame with every
// script component disabled (/0), in the same process. The scene loads from
// the loopback services its setting names and is run to its reveal first.
// The "heapBlocks" and "gc_bytes_per_frame" counters (heap blocks, managed
// bytes) are per frame.
#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "Classes/HeadlessPlayer.h"
#include "Platform/iOS/Foundation/MainQueue.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Testing/Sky/LoopbackHttpServer.h"
#include "Testing/MallocCounter.h"
#include "Testing/Sky/SkyServiceReplies.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Object.h"
#include "scripts/sky/LoadingController.h"

namespace
{
namespace fs = std::filesystem;
namespace replies = sky_replies;

bool s_Revealed = false;

void BM_IdleSkySceneFrame(benchmark::State& state)
{
    if (!s_Revealed)
    {
        state.SkipWithError("the sky view did not reach its revealed state");
        return;
    }
    if (state.range(0) == 0)
    {
        zembla::Array<zembla::Ref<OrvexEngine::MonoBehaviour>>* behaviours =
            OrvexEngine::Object::FindObjectsOfType<OrvexEngine::MonoBehaviour>();
        for (const zembla::Ref<OrvexEngine::MonoBehaviour>& behaviour : *behaviours)
            behaviour->set_enabled(false);
    }
    const uint64_t before = CountedMallocs();
    const size_t gcBefore = GC_get_total_bytes();
    for (auto _ : state)
        PlayerLoop();
    state.counters["heapBlocks"] = benchmark::Counter(static_cast<double>(CountedMallocs() - before),
                                                      benchmark::Counter::kAvgIterations);
    state.counters["gc_bytes_per_frame"] = benchmark::Counter(
        static_cast<double>(GC_get_total_bytes() - gcBefore), benchmark::Counter::kAvgIterations);
}
// Scripts running first: the disabled frame switches them off for good.
BENCHMARK(BM_IdleSkySceneFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The services' replies around the time of the run.
void Serve(LoopbackHttpServer& server)
{
    const long long now = static_cast<long long>(std::time(nullptr));
    server.Serve(replies::kAddressKeyPath, replies::Ok(replies::AddressKeyReply("K42")));
    server.ServePrefix(replies::kNetworkLocatePath,
                       replies::Ok(replies::NetworkLocationReply("Berlin", "Berlin", "52.52", "13.40")));
    server.ServePrefix(replies::kEntriesPath,
                       replies::Ok(replies::EntriesReply({{now + 3000, now + 3600, now + 4200}})));
    server.Serve(replies::kPathDataPath, replies::Ok(replies::PathDataReply(now - 3600, 121, 60)));
    server.Serve(replies::kLabelDataPath, replies::Ok(replies::LabelDataReply(now - 3600, 121, 60)));
    server.ServePrefix(replies::kWebInfoPath,
                       replies::Ok(replies::WebInfoReply({"1478070000", "1478100000", "clear", "calm"})));
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // A user data folder of its own, naming the loopback services.
    LoopbackHttpServer server;
    if (!server.Start())
        return 1;
    Serve(server);
    std::string root = server.Url("");
    if (!root.empty() && root.back() == '/')
        root.pop_back();
    std::string home = (fs::temp_directory_path() / "orvex-sky-bench-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
        return 1;
    fs::create_directories(fs::path(home) / "orvex3d");
    std::ofstream(fs::path(home) / "orvex3d" / "UserDefaults")
        << "orvex-user-defaults 2\n@\tSkyServiceRoot=" << root << "\n";
    setenv("XDG_DATA_HOME", home.c_str(), 1);

    static const char* playerArgv[] = {"orvex-player"};
    HeadlessPlayerStartRuntime(1, playerArgv);
    const std::string data = ORVEX_SAMPLE_DATA_DIR;
    HeadlessPlayerStartEngine(data.substr(0, data.rfind('/')));
    // Frames 1/60 s apart, the replies delivered between them, until the
    // reveal (at most fifteen seconds), then two more seconds for its fades.
    const auto interval = std::chrono::microseconds(16667);
    auto next = std::chrono::steady_clock::now();
    const auto deadline = next + std::chrono::seconds(15);
    auto end = deadline;
    while (std::chrono::steady_clock::now() < end)
    {
        HeadlessPlayerRunFrames(1, false);
        ios::RunMainLoopOnce(0.0);
        const auto& loading = app_scripts::LoadingController::instance;
        if (!s_Revealed && !loading.IsNull() && !loading->isLoading && !loading->hasError)
        {
            s_Revealed = true;
            end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        }
        next += interval;
        std::this_thread::sleep_until(next);
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    HeadlessPlayerShutdown();
    server.Stop();
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}
