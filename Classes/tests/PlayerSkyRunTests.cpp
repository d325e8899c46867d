// The sky view (the first scene) run by the player to its revealed state
// against the loopback services its setting names: the address key, the
// network location (this machine has no positioning device, so the location
// step asks the network at once), the entries, the path and label data and
// the web information. The last frame: the loading panel gone (the sky's
// clear colour where it was), the sky view's bars and the first page's back
// faded in, and the golden image of the renderer. Nothing on the way reports an error.
#include "Classes/tests/PlayerRunsAhead.h"
#include "Classes/tests/PlayerShotSupport.h"

#include "Testing/Sky/LoopbackHttpServer.h"
#include "Testing/Sky/SkyServiceReplies.h"
#include "Tools/SampleData/SkyScene.h"

namespace
{
using namespace player_shot;

// The pixel of an interface point (the interface camera is orthographic,
// kSkyInterfaceHalfHeight units above and below the middle of a square screen).
int InterfacePixel(float units)
{
    return int(kScreenSize * 0.5f * (1.0f + units / kSkyInterfaceHalfHeight));
}
// The middle heights of the bar above the sky and of the tab bar.
constexpr float kSkyRevealedTopBarY = 4.4f;
constexpr float kSkyRevealedTabBarY = -4.4f;

std::string RequestLines(const LoopbackHttpServer& server)
{
    std::string lines;
    for (const LoopbackHttpRequest& request : server.Requests())
        lines += request.target + "\n";
    return lines;
}

// The services of a fixed past morning (2016-11-02 from 09:00 UTC), a path
// and an entry, so that nothing the scene shows depends on the time of the
// run: the entry has ended, so no reminder is offered for it.
constexpr long long kMorningStart = 1478077200;
void ServeTheMorning(LoopbackHttpServer& server, const std::string& webInfoReply)
{
    namespace replies = sky_replies;
    const long long start = kMorningStart;
    server.Serve(replies::kAddressKeyPath, replies::Ok(replies::AddressKeyReply("K42")));
    server.ServePrefix(replies::kNetworkLocatePath,
                       replies::Ok(replies::NetworkLocationReply("Berlin", "Berlin", "52.52", "13.40")));
    server.ServePrefix(replies::kEntriesPath,
                       replies::Ok(replies::EntriesReply({{start + 3000, start + 3600, start + 4200}})));
    server.Serve(replies::kPathDataPath, replies::Ok(replies::PathDataReply(start, 121, 60)));
    server.Serve(replies::kLabelDataPath, replies::Ok(replies::LabelDataReply(start, 121, 60)));
    server.Serve(replies::kInfoLinesPath, replies::Ok("Sky facts|one|two|three|four|five"));
    server.Serve(replies::kWebProbePath, replies::Ok("probe ok"));
    server.ServePrefix(replies::kWebInfoPath, replies::Ok(webInfoReply));
}

// Runs the sky view at 64 x 64 on the virtual clock, its clock at the
// morning's start in UTC, with a screenshot of the last frame.
int RunTheMorning(const fs::path& home, const char* frames, std::string& out)
{
    const fs::path scenario = home / "morning.scenario";
    std::ofstream(scenario) << "start 2016-11-02T09:00:00Z\nzone Etc/UTC\n";
    return RunPlayer({"-bundlePath", fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string(), "-scenario",
                      scenario.string(), "-frames", frames, "-screenSize", "64x64", "-screenshot", "sky.png",
                      "-virtualClock"},
                     home, out);
}

// A morning's run with the services it asked and the home it wrote, kept
// for the test that reads them; the player does not run when the services
// did not start.
struct MorningRun
{
    LoopbackHttpServer server;
    bool started = false;
    TemporaryFolder home;
    int status = -1;
    std::string out;
};

std::unique_ptr<MorningRun> RunTheMorningAgainst(const std::string& webInfoReply, const char* frames)
{
    auto run = std::make_unique<MorningRun>();
    run->started = run->server.Start();
    if (!run->started)
        return run;
    ServeTheMorning(run->server, webInfoReply);
    PrepareSkyHome(run->home.Path(), run->server.Url(""));
    run->status = RunTheMorning(run->home.Path(), frames, run->out);
    return run;
}

// Each made once a process when its test is selected, beside the others
// (about three seconds each in a ci build). Four seconds for the reveal:
// the steps end within the first, the reveal (the panel's fades, then the
// page's) within the third; the last second is a margin for replies that
// take a few frames longer on a loaded machine.
const player_runs::Plan<MorningRun> kRevealRun(
    "sky run reveal",
    []
    {
        return RunTheMorningAgainst(sky_replies::WebInfoReply({"1478070000", "1478100000", "clear", "calm"}),
                                    "120");
    },
    [] { return player_runs::Selected("PlayerSkyRun", "TheSkyViewLoadsFromItsServicesAndRevealsTheScene"); },
    3);
const player_runs::Plan<MorningRun> kNullReferenceRun(
    "sky run null reference", [] { return RunTheMorningAgainst("{\"times\": \"soon\"}", "90"); },
    [] {
        return player_runs::Selected("PlayerSkyRun",
                                     "ANullReferenceInACoroutineIsLoggedOnceAndThePlayerRunsOn");
    },
    3);

TEST(PlayerSkyRun, TheSkyViewLoadsFromItsServicesAndRevealsTheScene)
{
    namespace replies = sky_replies;
    const MorningRun& run = kRevealRun.Get();
    const LoopbackHttpServer& server = run.server;
    ASSERT_TRUE(run.started);
    const TemporaryFolder& home = run.home;
    const std::string& out = run.out;
    const int status = run.status;
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(std::vector<std::string>{}, ErrorLines(out)) << out;

    // Every service asked once, in the order of the steps: the key, the
    // network location with it (no wait for a device fix), then the entries
    // with the place it gave and the path and its labels (these three may
    // reach the server in any order), then the web information; the
    // information panel's text, the web probe and the settings' picture (not
    // served here: the panel shows what the failed download gives) at least
    // once each, beside them.
    std::vector<LoopbackHttpRequest> requests = server.Requests();
    for (const char* beside : {replies::kInfoLinesPath, replies::kWebProbePath, replies::kTonightImagePath})
    {
        const auto found =
            std::find_if(requests.begin(), requests.end(),
                         [beside](const LoopbackHttpRequest& request) { return request.target == beside; });
        ASSERT_NE(found, requests.end()) << beside << "\n" << RequestLines(server) << out;
        requests.erase(found);
    }
    // The components' own requests go beside the steps, in any order.
    const auto own = [](const LoopbackHttpRequest& request)
    { return replies::IsComponentRequest(request.target); };
    requests.erase(std::remove_if(requests.begin(), requests.end(), own), requests.end());
    ASSERT_EQ(requests.size(), 6u) << RequestLines(server) << out;
    EXPECT_EQ(requests[0].target, replies::kAddressKeyPath);
    EXPECT_EQ(requests[1].target.rfind(std::string(replies::kNetworkLocatePath) + "?key=K42", 0), 0u)
        << requests[1].target;
    std::vector<std::string> middle = {requests[2].target, requests[3].target, requests[4].target};
    std::sort(middle.begin(), middle.end());
    ASSERT_EQ(middle[0].rfind(std::string(replies::kEntriesPath) + "?lat=52.52&lon=13.4", 0), 0u)
        << middle[0];
    EXPECT_EQ(middle[1], replies::kLabelDataPath);
    EXPECT_EQ(middle[2], replies::kPathDataPath);
    EXPECT_EQ(requests[5].target.rfind(std::string(replies::kWebInfoPath) + "?lat=52.52&lon=13.4", 0), 0u)
        << requests[5].target;
    const size_t disabled = out.find("Location services are disabled\n");
    EXPECT_NE(disabled, std::string::npos) << out;
    EXPECT_LT(disabled, out.find("Locating through the network\n")) << out;
    EXPECT_EQ(out.find("No location within the time limit"), std::string::npos) << out;

    const std::string key = GoldenKey(out);
    if (key.empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << out;
    Image shot;
    ASSERT_TRUE(ReadPng(home.Path() / "orvex3d" / "Documents" / "sky.png", shot)) << out;
    ASSERT_EQ(kScreenSize, shot.width);
    ASSERT_EQ(kScreenSize, shot.height);
    const int sky[3] = {Channel(kSkyBackground[0]), Channel(kSkyBackground[1]), Channel(kSkyBackground[2])};
    // The clear colour where the loading panel was, away from the hint above
    // its middle and the sky view's buttons below it, and beside it at the
    // screen's edges, between the bars at the top and the bottom.
    const auto pixel = [](float x, float y) {
        return std::pair{InterfacePixel(x), kScreenSize - 1 - InterfacePixel(y)};
    };
    for (const auto& [x, y] : {pixel(-2.7f, 0.3f), pixel(2.7f, 0.3f), pixel(-1.5f, -1.25f),
                               pixel(1.5f, -1.25f), pixel(-4.6f, 0.3f), pixel(4.6f, 0.3f)})
        ExpectColor(shot, x, y, sky[0], sky[1], sky[2], 0, "the sky's clear colour");
    // The bars above and below the sky, faded in by the reveal: bluer than
    // the sky at the screen's edges.
    for (const float y : {kSkyRevealedTopBarY, kSkyRevealedTabBarY})
    {
        const auto [x, row] = pixel(-4.6f, y);
        EXPECT_GT(At(shot, x, row)[2], sky[2] + 4) << "the bar at " << y;
    }
    // The first page's back, faded in by the reveal: lighter than the sky at
    // its middle, below the screen's middle.
    const uint8_t* back = At(shot, kScreenSize / 2, kScreenSize - 1 - InterfacePixel(kSkyPageBackY));
    EXPECT_GT(back[2], sky[2]) << "the first page's back";
    CompareWithGolden(shot, out, "PlayerSkyRevealed");
}

// A script error inside a coroutine: a web information reply that is JSON but
// holds a text where the record of times stands makes the update's coroutine
// meet a null reference. The engine logs the error once, the coroutine step
// ends, and the player runs on to its last frame and exits as usual.
TEST(PlayerSkyRun, ANullReferenceInACoroutineIsLoggedOnceAndThePlayerRunsOn)
{
    const MorningRun& run = kNullReferenceRun.Get();
    const LoopbackHttpServer& server = run.server;
    ASSERT_TRUE(run.started);
    const TemporaryFolder& home = run.home;
    const std::string& out = run.out;
    const int status = run.status;
    EXPECT_EQ(status, 0) << out;
    ASSERT_EQ(server.RequestCount(sky_replies::kWebInfoPath), 1u) << out;
    size_t errors = 0;
    for (size_t at = out.find("NullReferenceException"); at != std::string::npos;
         at = out.find("NullReferenceException", at + 1))
        ++errors;
    EXPECT_EQ(errors, 1u) << out;
    // The frames after it ran: the last frame's screenshot, when there is a
    // device to take it.
    if (!GoldenKey(out).empty())
    {
        EXPECT_TRUE(fs::exists(home.Path() / "orvex3d" / "Documents" / "sky.png")) << out;
    }
}
} // namespace
