// orvex-player -scenario on the sample scene: bad files stop the player before
// launch with the file, line and key; the steps reach the application through
// the shell and the platform (seen in the state reports the scripts' API
// gives); a run under the virtual clock repeats byte for byte.
#include <chrono>

#include "Classes/tests/PlayerShotSupport.h"

#include "Testing/Sky/LoopbackHttpServer.h"
#include "Testing/Sky/SkyServiceReplies.h"
#include "Tools/SampleData/SampleData.h"
#include "scripts/Sample/SampleKitLabel.h"

namespace
{
using namespace player_shot;

const std::string kSampleScene = std::to_string(kSampleSceneBuildIndex);

std::string SampleBundle()
{
    return fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string();
}

// The lines of the output that begin with `prefix`, in order.
std::vector<std::string> LinesStarting(const std::string& out, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream text(out);
    for (std::string line; std::getline(text, line);)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

// The output without what the machine decides: the run's own folder, the
// engine's measured unload time and the GI worker threads' addresses.
std::string WithoutMachineLines(const std::string& out, const std::string& home)
{
    std::string kept;
    std::istringstream text(out);
    for (std::string line; std::getline(text, line);)
    {
        if (line.rfind("UnloadTime: ", 0) == 0 || line.rfind("  Thread -> id: ", 0) == 0)
            continue;
        for (size_t at; (at = line.find(home)) != std::string::npos;)
            line.replace(at, home.size(), "HOME");
        kept += line + "\n";
    }
    return kept;
}

// A run of the sample scene with the scenario `text`, its home in `home`.
int RunScenario(const TemporaryFolder& home, const std::string& text, std::string& out,
                std::vector<std::string> extra = {})
{
    const fs::path path = home.Path() / "run.scenario";
    std::ofstream(path) << text;
    std::vector<std::string> arguments = {"-bundlePath", SampleBundle(), "-scene",    kSampleScene,
                                          "-frames",     "30",           "-scenario", path.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return RunPlayer(arguments, home.Path(), out);
}

TEST(PlayerScenarioRun, ABadScenarioNamesFileLineAndKeyAndNothingRuns)
{
    struct BadCase
    {
        const char* text;
        const char* message; // after "<file>:"
    };
    const BadCase cases[] = {
        {"start 2016-11-02 09:00:00\n",
         "1: start: a UTC time must read YYYY-MM-DDThh:mm:ssZ, not '2016-11-02'"},
        {"start 2016-02-30T09:00:00Z\n", "1: start: no such day: '2016-02-30T09:00:00Z'"},
        {"# a comment\n\nweather sunny\n", "3: weather: unknown key"},
        {"zone Mars/Olympus\n", "1: zone: no time zone 'Mars/Olympus' in the zone database"},
        {"culture xx-XX\n", "1: culture: the class library has no culture 'xx-XX' (it has en-US)"},
        {"network fast\n", "1: network: the network must be wifi, cellular or none, not 'fast'"},
        {"zone UTC\nzone UTC\n", "2: zone: set twice"},
        {"frame 3 compass 361 0\n", "1: compass: the magnetic heading must be from 0 to 360, not '361'"},
        {"frame 3 location 91 0 0 5 5\n", "1: location: the latitude must be from -90 to 90, not '91'"},
        {"frame 3 touch 0 began 100 1000\n", "1: touch: (100, 1000) is outside the screen of 640x960 pixels"},
        {"frame 3 touch 0 moved 10 10\n", "1: touch: finger 0 is not down"},
        {"frame 3 touch 0 began 10 10\nframe 4 touch 0 began 10 10\n", "2: touch: finger 0 is down already"},
        {"frame 5 quit\nframe 4 quit\n", "2: quit: out of order: after the step of line 1"},
        {"frame 5 dance\n", "1: dance: unknown step"},
        {"frame x quit\n", "1: frame: a frame number must be a whole number from 0 to 1000000000, not 'x'"},
        {"frame 1 screenshot ../escape.png\n",
         "1: screenshot: the name must be a plain file name ending in .png, not '../escape.png'"},
        {"frame 1 report weather\n",
         "1: report: what to report must be camera, texts, input, clock, preference, notifications, transform or layout, "
         "not 'weather'"},
        {"frame 1 report transform\n", "1: report: needs an object path"},
        {"frame 1 gyroscope 1 2\n", "1: gyroscope: needs z"},
        {"frame 1 quit now\n", "1: quit: unexpected 'now'"},
    };
    for (const BadCase& test : cases)
    {
        SCOPED_TRACE(test.text);
        TemporaryFolder home;
        std::string out;
        EXPECT_EQ(RunScenario(home, test.text, out), 2) << out;
        const std::string path = (home.Path() / "run.scenario").string();
        EXPECT_EQ(out, "orvex-player: " + path + ":" + test.message + "\n");
    }

    TemporaryFolder home;
    std::string out;
    EXPECT_EQ(RunPlayer({"-bundlePath", SampleBundle(), "-scenario", (home.Path() / "missing").string()},
                        home.Path(), out),
              2);
    EXPECT_EQ(out, "orvex-player: " + (home.Path() / "missing").string() +
                       ": cannot read the scenario: No such file or directory\n");
}

TEST(PlayerScenarioRun, StepsReachTheApplicationThroughTheShell)
{
    TemporaryFolder home;
    std::string out;
    const int status = RunScenario(home,
                                   "start 2016-11-02T09:00:00Z\n"
                                   "zone Europe/Berlin\n"
                                   "preference Greeting hello, world\n"
                                   "frame 0 report clock\n"
                                   "frame 0 report preference Greeting\n"
                                   "frame 0 report preference Missing\n"
                                   "frame 2 touch 3 began 100 200 2\n"
                                   "frame 2 acceleration 0.5 -1 0.25\n"
                                   "frame 3 report input\n"
                                   "frame 4 touch 3 ended 100 200\n"
                                   "frame 6 report clock\n"
                                   "frame 6 report camera\n"
                                   "frame 6 report transform " +
                                       std::string(kSampleCameraName) +
                                       "\n"
                                       "frame 6 report transform Nowhere\n"
                                       "frame 6 report notifications\n"
                                       "frame 8 quit\n",
                                   out, {"-virtualClock"});
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(std::vector<std::string>{}, ErrorLines(out)) << out;

    // The zone and start time in the class library's clock.
    const std::vector<std::string> expected = {
        "scenario report: clock utc=2016-11-02T09:00:00.000Z local=2016-11-02T10:00:00.000 zone=Europe/Berlin",
        "scenario report: preference Greeting text=\"hello, world\"",
        "scenario report: preference Missing none",
        ("scenario report: input compass=(0.0000,0.0000) acceleration=(0.5000,-1.0000,0.2500) "
         "rotationRate=(0.0000,0.0000,0.0000) touches=1"),
        // Pixels from the top left of the 640 x 960 screen, as the scripts read
        // them: from the bottom left.
        // The engine numbers the touches itself: the scenario's finger 3 is its first.
        "scenario report: touch finger=0 phase=0 position=(100.00,760.00) taps=2",
        // Six frames on: six display intervals (frame 1 read the start time, frame 7 will read this).
        "scenario report: clock utc=2016-11-02T09:00:00.100Z local=2016-11-02T10:00:00.100 zone=Europe/Berlin",
    };
    std::vector<std::string> reports = LinesStarting(out, "scenario report: ");
    ASSERT_GE(reports.size(), expected.size() + 1) << out;
    EXPECT_EQ(std::vector<std::string>(reports.begin(), reports.begin() + expected.size()), expected) << out;
    // The sample camera at the origin looking along +z (the scene tags no main camera).
    EXPECT_EQ(reports[expected.size()],
              std::string("scenario report: camera path=") + kSampleCameraName +
                  " position=(0.0000,0.0000,0.0000) forward=(0.0000,0.0000,1.0000) fov=" +
                  std::to_string(kSampleCameraFov).substr(0, 7))
        << out;
    // The camera's object by its path, an object that is not there, and no
    // notification scheduled.
    ASSERT_GE(reports.size(), expected.size() + 4) << out;
    const std::string transform = reports[expected.size() + 1];
    EXPECT_EQ(transform.rfind(std::string("scenario report: transform path=") + kSampleCameraName +
                                  " active=1 localPosition=(0.0000,0.0000,0.0000) localEuler=",
                              0),
              0u)
        << out;
    EXPECT_NE(transform.find(" position=(0.0000,0.0000,0.0000) forward=(0.0000,0.0000,1.0000)"),
              std::string::npos)
        << out;
    EXPECT_EQ(reports[expected.size() + 2], "scenario report: transform path=Nowhere none") << out;
    EXPECT_EQ(reports[expected.size() + 3], "scenario report: notifications count=0") << out;

    // The quit step ends the run after eight frames (the limit is thirty).
    EXPECT_EQ(LinesStarting(out, "Sample: Update").size(), 8u) << out;
}

// The layout report of the sample scene: its camera, the transparent quad
// where the camera projects its corners (a root at its own place, 2 x 2
// units, half its vertex colour's alpha), the opaque one and the label with
// its text; a quad behind a camera or off the screen has no record.
TEST(PlayerScenarioRun, TheLayoutReportPlacesWhatEachCameraDrawsOnTheScreen)
{
    TemporaryFolder home;
    std::string out;
    const int status = RunScenario(home, "screen 640x960 2 326\nframe 6 report layout\nframe 8 quit\n", out,
                                   {"-virtualClock"});
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(std::vector<std::string>{}, ErrorLines(out)) << out;
    const std::vector<std::string> reports = LinesStarting(out, "scenario report: layout ");
    ASSERT_GE(reports.size(), 2u) << out;
    EXPECT_EQ(reports[0].rfind("scenario report: layout screen=640x960 cameras=1 records=", 0), 0u) << out;
    EXPECT_EQ(reports[1].rfind(
                  std::string("scenario report: layout camera path=") + kSampleCameraName + " depth=", 0),
              0u)
        << out;
    std::map<std::string, std::string> items;
    for (const std::string& line : reports)
    {
        const size_t path = line.find(" path="), camera = line.find(" camera=");
        if (line.find("layout item ") == std::string::npos || path == std::string::npos ||
            camera == std::string::npos)
            continue;
        // By the object's own name, the last of its path.
        const std::string objectPath = line.substr(path + 6, camera - path - 6);
        items[objectPath.substr(objectPath.rfind('/') + 1)] = line;
    }
    // 640 x 960 pixels under a 60 degree vertical field: a unit at depth d
    // spans 831.38 / d pixels.
    const double focal = 480.0 / std::tan(kSampleCameraFov * 0.5 * 3.14159265358979323846 / 180.0);
    const SampleQuad& quad = kSampleQuads[1];
    const double z = quad.position[2];
    // Its queue the transparent one, its depth its distance along the
    // camera's view (the camera at the origin looking along z).
    char rect[200];
    std::snprintf(rect, sizeof rect,
                  "rect=(%.2f,%.2f,%.2f,%.2f) alpha=0.50 colour=(0.00,0.00,1.00) queue=3000 depth=%.2f",
                  320.0 + focal * (quad.position[0] - kSampleQuadHalfSize) / z,
                  480.0 - focal * (quad.position[1] + kSampleQuadHalfSize) / z,
                  320.0 + focal * (quad.position[0] + kSampleQuadHalfSize) / z,
                  480.0 - focal * (quad.position[1] - kSampleQuadHalfSize) / z, z);
    ASSERT_TRUE(items.count(quad.name)) << out;
    EXPECT_EQ(items[quad.name], std::string("scenario report: layout item kind=quad path=") + quad.name +
                                    " camera=" + kSampleCameraName + " " + rect)
        << out;
    ASSERT_TRUE(items.count(kSampleQuads[0].name)) << out;
    EXPECT_NE(items[kSampleQuads[0].name].find(" alpha=1.00 colour=(1.00,0.00,0.00)"), std::string::npos)
        << items[kSampleQuads[0].name];
    ASSERT_TRUE(items.count(kSampleLabelName)) << out;
    EXPECT_NE(items[kSampleLabelName].find(std::string("kind=text ")), std::string::npos)
        << items[kSampleLabelName];
    EXPECT_NE(items[kSampleLabelName].find(std::string(" text=\"") + kSampleLabelText + "\""),
              std::string::npos)
        << items[kSampleLabelName];
}

TEST(PlayerScenarioRun, WithoutTheVirtualClockTheClassLibraryClockRunsOnFromTheStartTime)
{
    TemporaryFolder home;
    std::string out;
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(RunScenario(home,
                          "start 2016-11-02T09:00:00Z\n"
                          "zone UTC\n"
                          "frame 0 report clock\n"
                          "frame 30 report clock\n"
                          "frame 31 quit\n",
                          out),
              0)
        << out;
    // The clock runs at the wall clock's pace: it cannot have run on for
    // longer than the whole run took, however loaded the machine.
    const double ranFor = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const std::string prefix = "scenario report: clock utc=2016-11-02T09:";
    const std::vector<std::string> clocks = LinesStarting(out, prefix);
    ASSERT_EQ(clocks.size(), 2u) << out;
    auto seconds = [&prefix](const std::string& line)
    { return std::stoi(line.substr(prefix.size(), 2)) * 60 + std::stod(line.substr(prefix.size() + 3, 6)); };
    // The start-up's own time has run on it, then thirty frames at the
    // display link's pace: at least half a second less one interval.
    const double first = seconds(clocks[0]), second = seconds(clocks[1]);
    EXPECT_LE(first, ranFor) << clocks[0];
    EXPECT_GE(second - first, 29.0 / 60.0) << clocks[1];
    EXPECT_LE(second, ranFor) << clocks[1] << " after a run of " << ranFor << " s";
}

TEST(PlayerScenarioRun, LifeCycleStepsReachTheApplicationDelegateInTheirFrames)
{
    TemporaryFolder home;
    std::string out;
    ASSERT_EQ(RunScenario(home,
                          "frame 2 resign-active\n"
                          "frame 3 enter-background\n"
                          "frame 5 enter-foreground\n"
                          "frame 6 become-active\n"
                          "frame 8 keyboard hi\n"
                          "frame 10 quit\n",
                          out, {"-virtualClock"}),
              0)
        << out;
    std::vector<std::string> events;
    for (const std::string& line : LinesStarting(out, ""))
        if (line.rfind("-> ", 0) == 0 || line == "Sample: Update" || line.rfind("scenario line", 0) == 0)
            events.push_back(line);
    // The shell draws the frame it was in the middle of after resigning, then
    // none until the application is active again.
    const std::vector<std::string> expected = {
        "-> applicationDidFinishLaunching()",
        "-> applicationDidBecomeActive()",
        "Sample: Update",
        "Sample: Update",
        "-> applicationWillResignActive()",
        "Sample: Update",
        "-> applicationDidEnterBackground()",
        "-> applicationWillEnterForeground()",
        "-> applicationDidBecomeActive()",
        "Sample: Update",
        "Sample: Update",
        // No text field has the keyboard in the sample scene.
        "scenario line 5: keyboard: no text field has the keyboard",
        "Sample: Update",
        "Sample: Update",
        "-> applicationWillTerminate()",
    };
    EXPECT_EQ(events, expected) << out;
}

TEST(PlayerScenarioRun, TheSkyViewTakesTheDeviceFixOfTheScenario)
{
    namespace replies = sky_replies;
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Start());
    server.Serve(replies::kAddressKeyPath, replies::Ok(replies::AddressKeyReply("K42")));
    std::string root = server.Url("");
    if (!root.empty() && root.back() == '/')
        root.pop_back();
    // The device gives a fix every half second once the user allows location services.
    std::string scenario = "location-services on\npreference SkyServiceRoot " + root + "\n";
    for (int frame = 30; frame <= 150; frame += 30)
        scenario += "frame " + std::to_string(frame) + " location 48.8566 2.3522 35 10 15\n";
    scenario += "frame 180 quit\n";
    TemporaryFolder home;
    const fs::path path = home.Path() / "sky.scenario";
    std::ofstream(path) << scenario;
    std::string out;
    ASSERT_EQ(RunPlayer({"-bundlePath", SampleBundle(), "-frames", "300", "-screenSize", "64x64",
                         "-virtualClock", "-scenario", path.string()},
                        home.Path(), out),
              0)
        << out;
    EXPECT_NE(out.find("Location services are enabled\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Locating through the network"), std::string::npos) << out;
    // The entries are asked for the place of the fix.
    bool askedForThePlace = false;
    for (const LoopbackHttpRequest& request : server.Requests())
        askedForThePlace |=
            request.target.rfind(std::string(replies::kEntriesPath) + "?lat=48.8566&lon=2.3522", 0) == 0;
    EXPECT_TRUE(askedForThePlace) << out;
}

TEST(PlayerScenarioRun, AScreenshotStepSavesItsFileAndAVirtualClockRunRepeatsExactly)
{
    const std::string scenario = "start 2020-06-01T12:00:00Z\n"
                                 "zone America/New_York\n"
                                 "screen 64x96 2 326\n"
                                 "frame 3 touch 0 began 10 20\n"
                                 "frame 5 touch 0 moved 30 40\n"
                                 "frame 5 screenshot step.png\n"
                                 "frame 7 touch 0 ended 30 40\n"
                                 "frame 9 report clock\n"
                                 "frame 9 report texts\n"
                                 "frame 12 quit\n";
    std::string outs[2];
    std::string shots[2];
    for (int run = 0; run < 2; ++run)
    {
        TemporaryFolder home;
        fs::create_directories(home.Path() / "orvex3d" / "Documents");
        ASSERT_EQ(RunScenario(home, scenario, outs[run], {"-virtualClock"}), 0) << outs[run];
        if (GoldenKey(outs[run]).empty())
            GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << outs[run];
        Image shot;
        ASSERT_TRUE(ReadPng(home.Path() / "orvex3d" / "Documents" / "step.png", shot)) << outs[run];
        EXPECT_EQ(shot.width, 64);
        EXPECT_EQ(shot.height, 96);
        shots[run] = ReadWhole(home.Path() / "orvex3d" / "Documents" / "step.png");
        outs[run] = WithoutMachineLines(outs[run], home.Path().string());
    }
    EXPECT_EQ(outs[0], outs[1]);
    EXPECT_EQ(shots[0], shots[1]);
    EXPECT_NE(
        outs[0].find("scenario report: clock utc=2020-06-01T12:00:00.150Z local=2020-06-01T08:00:00.150 "
                     "zone=America/New_York\n"),
        std::string::npos)
        << outs[0];
    // The sample scene's engine text mesh and kit label, by object path.
    const std::vector<std::string> texts = {
        "scenario report: texts count=2",
        std::string("scenario report: text kind=TextMesh path=") + kSampleLabelName + " text=\"" +
            kSampleLabelText + "\"",
        std::string("scenario report: text kind=TextKit path=") + kSampleKitText3DName + " text=\"" +
            kSampleKitLabelPrefix + "0\"",
    };
    EXPECT_EQ(LinesStarting(outs[0], "scenario report: text"), texts) << outs[0];
}
} // namespace
