// The sky view as `make run` runs it: the sample services on loopback and
// the default scenario (Tools/Scenarios/sky-default.scenario) on the virtual
// clock. The loading steps ask the services in their order, the loading
// panel goes, a tap on the compass switch makes the camera follow the
// compass round a whole circle, nothing reports an error or a warning, and a
// second run draws the same frames.
#include "Classes/tests/PlayerReportSupport.h"
#include "Classes/tests/PlayerRunsAhead.h"
#include "Classes/tests/PlayerShotSupport.h"
#include "Classes/tests/PlayerSkySupport.h"

#include "Tools/SampleData/SkyScene.h"
#include "Testing/Sky/SkyServicesProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
using namespace player_shot;
using player_report::CameraReport;
using player_report::ProblemLines;
using player_report::ReportedCameras;

// The sample Data's place globe (where the camera's zoom is measured from)
// and the sky page's zoom.
constexpr float kGlobeRadius = 4.0f;
constexpr float kSkyZoom = 20.0f;

constexpr const char* kShots[] = {"sky-01-loading.png", "sky-02-revealed.png", "sky-03-south.png",
                                  "sky-04-north-again.png"};

struct SkyRun
{
    int status = -1;
    std::string out;
    std::string requests;
    std::vector<Image> shots;
};

// Runs the default scenario at its own screen (its touches are in its pixels).
SkyRun RunDefaultScenario()
{
    SkyRun run;
    run.status = RunSkyScenario(ReadWhole(ORVEX_DEFAULT_SCENARIO), 3600, run.out,
                                [&](const fs::path& documents, sky_services_test::ServicesProcess& services)
                                {
                                    run.requests = services.Log();
                                    for (const char* name : kShots)
                                    {
                                        Image shot;
                                        if (ReadPng(documents / name, shot))
                                            run.shots.push_back(shot);
                                    }
                                });
    return run;
}

// The default scenario's run and a second one, each made once a process
// when the test is selected (about nine seconds each in a ci build).
bool DefaultScenarioSelected()
{
    return player_runs::Selected("PlayerSkyScenario",
                                 "TheDefaultScenarioLoadsFromTheServicesRevealsTheSkyAndTurnsWithTheCompass");
}
const player_runs::Plan<SkyRun> kDefaultRuns[] = {
    {"default", [] { return std::make_unique<SkyRun>(RunDefaultScenario()); }, DefaultScenarioSelected, 9},
    {"default again", [] { return std::make_unique<SkyRun>(RunDefaultScenario()); }, DefaultScenarioSelected,
     9},
};

// The paths the services were asked, in order.
std::vector<std::string> RequestedPaths(const std::string& log)
{
    std::vector<std::string> paths;
    std::istringstream lines(log);
    for (std::string method, target, status, bytes; lines >> method >> target >> status >> bytes;)
        paths.push_back(target.substr(0, target.find('?')) + " " + status);
    return paths;
}

// The magnetic and true headings the application read at each input report.
std::vector<std::pair<double, double>> ReportedCompass(const std::string& out)
{
    std::vector<std::pair<double, double>> headings;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
    {
        double magnetic = 0.0, trueHeading = 0.0;
        if (std::sscanf(line.c_str(), "scenario report: input compass=(%lf,%lf)", &magnetic, &trueHeading) ==
            2)
            headings.emplace_back(magnetic, trueHeading);
    }
    return headings;
}

TEST(PlayerSkyScenario, TheDefaultScenarioLoadsFromTheServicesRevealsTheSkyAndTurnsWithTheCompass)
{
    const SkyRun& run = kDefaultRuns[0].Get();
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(std::vector<std::string>{}, ProblemLines(run.out)) << run.out;

    // The loading steps' requests in their order: the key, the network
    // location (location services are off), then the entries, the path and
    // its labels in any order, then the web information; each answered.
    const std::vector<std::string> paths = RequestedPaths(run.requests);
    auto at = [&](const std::string& path)
    { return std::find(paths.begin(), paths.end(), path + " 200") - paths.begin(); };
    const long key = at("/geo/key"), locate = at("/geo/locate"), entries = at("/sky/events"),
               path = at("/sky/path.txt"), labels = at("/sky/labels.txt"), info = at("/sky/info");
    const long count = static_cast<long>(paths.size());
    for (long index : {key, locate, entries, path, labels, info})
        ASSERT_LT(index, count) << run.requests;
    EXPECT_LT(key, locate) << run.requests;
    EXPECT_LT(locate, std::min({entries, path, labels})) << run.requests;
    EXPECT_LT(std::max({entries, path, labels}), info) << run.requests;
    EXPECT_NE(run.out.find("Locating through the network"), std::string::npos) << run.out;

    // The compass steps reach the application, a quarter turn each, round
    // to north, through the shell's heading updates.
    const std::vector<std::pair<double, double>> compass = ReportedCompass(run.out);
    const std::vector<std::pair<double, double>> steps = {{90, 90}, {180, 180}, {270, 270}, {0, 0}};
    EXPECT_EQ(compass, steps) << run.out;

    // The camera turns with the compass: it stands out from the sky's
    // centre along its aim (the place globe's radius and the zoom's height
    // above it) and looks back at the centre, and the rig spins its view
    // about the spin axis, a
    // quarter turn for each step after the switch, all the same way round.
    // The axis is the one the views after the steps turn about (the normal of
    // the plane their forward directions' differences span); each step is
    // the angle between two forward directions seen along it (the scenario's
    // tap on the sky has stopped the idle turn, so nothing else turns it).
    const std::vector<CameraReport> cameras = ReportedCameras(run.out);
    ASSERT_EQ(cameras.size(), 5u) << run.out;
    for (const CameraReport& camera : cameras)
    {
        EXPECT_NEAR(Magnitude(camera.position), kGlobeRadius + kSkyZoom, 1e-3f) << run.out;
        EXPECT_NEAR(Dot(camera.forward, camera.position), -Magnitude(camera.position), 1e-3f)
            << "the camera does not look at the sky's centre\n"
            << run.out;
    }
    const Vector3f axis =
        Normalize(Cross(cameras[2].forward - cameras[1].forward, cameras[3].forward - cameras[2].forward));
    const auto across = [&axis](const Vector3f& v) { return v - axis * Dot(v, axis); };
    double turned = 0.0;
    for (int i = 1; i < 4; ++i)
    {
        const Vector3f a = across(cameras[i].forward);
        const Vector3f b = across(cameras[i + 1].forward);
        ASSERT_GT(Magnitude(a), 0.1f) << "the view looks along the spin axis\n" << run.out;
        const double step = std::atan2(Dot(Cross(a, b), axis), Dot(a, b)) * 180.0 / M_PI;
        EXPECT_NEAR(std::fabs(step), 90.0, 2.0) << "the turn after report " << i << "\n" << run.out;
        EXPECT_GE(step * (turned == 0.0 ? step : turned), 0.0) << "the turn after report " << i << "\n"
                                                               << run.out;
        turned += step;
    }

    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << run.out;
    ASSERT_EQ(run.shots.size(), std::size(kShots)) << run.out;
    // The loading panel stands across the middle of the screen while loading
    // (from 16 to 303 across, 168 to 311 down, on this screen of 320 x 480)
    // and is gone once the sky is revealed: pixels inside it, clear of its
    // texts, show the panel's one colour, then the sky (the place globe in
    // the middle).
    const Image& loading = run.shots[0];
    const Image& revealed = run.shots[1];
    const std::vector<int> sky = {Channel(kSkyBackground[0]), Channel(kSkyBackground[1]),
                                  Channel(kSkyBackground[2])};
    const auto colour = [](const Image& shot, int x, int y)
    {
        const uint8_t* p = At(shot, x, y);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> panel = colour(loading, 30, 230);
    EXPECT_NE(panel, sky);
    for (const auto& [x, y] :
         {std::pair{30, 230}, std::pair{160, 240}, std::pair{290, 200}, std::pair{100, 300}})
    {
        EXPECT_EQ(colour(loading, x, y), panel) << x << "," << y;
        EXPECT_NE(colour(revealed, x, y), panel) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{30, 230}, std::pair{290, 200}})
        EXPECT_EQ(colour(revealed, x, y), sky) << x << "," << y;
    // Outside it, at the left edge between the sky view's bars, the sky in both.
    EXPECT_EQ(colour(loading, 8, loading.height / 2), sky);
    EXPECT_EQ(colour(revealed, 8, revealed.height / 2), sky);

    // The same scenario against the same services is the same run.
    const SkyRun& again = kDefaultRuns[1].Get();
    ASSERT_EQ(again.status, 0) << again.out;
    ASSERT_EQ(again.shots.size(), run.shots.size());
    for (size_t i = 0; i < run.shots.size(); ++i)
        EXPECT_EQ(ImageText(again.shots[i]), ImageText(run.shots[i])) << kShots[i];
}
} // namespace
