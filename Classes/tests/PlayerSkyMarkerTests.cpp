// The sky itself in the player's screenshots (tests/scenarios/sky-marker.scenario
// against the sample services on loopback, on the virtual clock): the path
// body's marker stands where the body's ephemeris direction at the moment
// projects through the sky camera; the path view's line lies along the body's
// track, its past and its future in their colours; a compass step turns the
// sky by the step; the nearest marker is not drawn before a drag has placed
// it. The projections are this file's own: the services' ephemeris
// numbers (degrees, azimuths clockwise from north) put on the sky sphere of
// radius 4.2 (+y up, azimuth 0 along +z growing towards -x), seen through the
// camera the player reports (its place, its forward direction, its field of
// view) with the up direction its pivots leave it. The star field
// (tests/scenarios/sky-stars.scenario) shows the services' star list, each
// star at its place on the same sphere.
#include "Classes/tests/PlayerReportSupport.h"
#include "Classes/tests/PlayerRunsAhead.h"
#include "Classes/tests/PlayerShotSupport.h"
#include "Classes/tests/PlayerSkyCamera.h"
#include "Classes/tests/PlayerSkySupport.h"

#include "Testing/Sky/SkyServicesProcess.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

namespace
{
using namespace player_shot;
using player_report::Reports;
using namespace sky_camera;

constexpr long long kRunStart = 1774033200; // 2026-03-20T19:00:00Z
constexpr double kFramesPerSecond = 60.0;
constexpr double kSkyRadius = 4.2;
constexpr int kScreen = 512;
// The frames of the two shots (the shot is the frame after its step's).
constexpr int kDetailFrame = 1000;
constexpr int kTurnedFrame = 1140;
constexpr double kHeadingStep = 270.0;
// The path marker's colour (the sample Data's), lit in full by the show tint.
constexpr int kMarkerColour[3] = {255, 217, 102};
// The path view's line in the sample Data's colours, lit in full by the
// fade tint its opening sets: the past of a path above the horizon in its
// own colour, the future in the palette's (its colour 18 of 22, from a pale
// blue, 0.55 0.65 0.9, to white in even steps).
constexpr int kPastColour[3] = {242, 140, 51};
constexpr double kFutureShare = 18.0 / 21.0;
const int kFutureColour[3] = {Channel(0.55f + 0.45f * float(kFutureShare)),
                              Channel(0.65f + 0.35f * float(kFutureShare)),
                              Channel(0.9f + 0.1f * float(kFutureShare))};
// The path view's window: an hour each side of the present.
constexpr double kWindowMinutes = 58.0;

// A direction of the sky (degrees) on the sky sphere.
Vec SkyPoint(double altitude, double azimuth)
{
    const double e = altitude * kDegrees, a = azimuth * kDegrees;
    return kSkyRadius * Vec{-std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)};
}

// Where a point of the scene stands on this file's square screen.
std::optional<Pixel> Project(const Camera& c, Vec point)
{
    return sky_camera::Project(c, point, kScreen, kScreen);
}

struct Sample
{
    long long t = 0;
    double altitude = 0, azimuth = 0;
};

// The services' ephemeris of a body, by time.
std::vector<Sample> Ephemeris(const std::string& body)
{
    std::vector<Sample> samples;
    std::istringstream lines(ReadWhole(fs::path(ORVEX_SKY_SERVICES_DATA_DIR) / "ephemeris.tsv"));
    std::string line;
    std::getline(lines, line);
    for (std::string name; lines >> name;)
    {
        Sample s;
        lines >> s.t >> s.altitude >> s.azimuth;
        if (name == body)
            samples.push_back(s);
    }
    return samples;
}

// A body's place on the sky sphere at a time, between its samples.
Vec BodyAt(const std::vector<Sample>& samples, double t)
{
    for (size_t i = 0; i + 1 < samples.size(); ++i)
        if (samples[i].t <= t && t <= samples[i + 1].t)
        {
            const double k = (t - samples[i].t) / double(samples[i + 1].t - samples[i].t);
            const Vec a = SkyPoint(samples[i].altitude, samples[i].azimuth);
            const Vec b = SkyPoint(samples[i + 1].altitude, samples[i + 1].azimuth);
            return a - k * (a - b);
        }
    return {};
}

// A value of the services' place file by its key.
std::string PlaceValue(const std::string& key)
{
    std::istringstream lines(ReadWhole(fs::path(ORVEX_SKY_SERVICES_DATA_DIR) / "place.tsv"));
    for (std::string name, value; lines >> name >> value;)
        if (name == key)
            return value;
    return "";
}

struct MarkerRun
{
    int status = -1;
    std::string out;
    Image detail, turned;
};

MarkerRun RunMarkerScenario()
{
    MarkerRun run;
    run.status = RunSkyScenario(ReadWhole(ORVEX_SKY_MARKER_SCENARIO), 1200, run.out,
                                [&](const fs::path& documents, sky_services_test::ServicesProcess&)
                                {
                                    ReadPng(documents / "sky-detail.png", run.detail);
                                    ReadPng(documents / "sky-turned.png", run.turned);
                                });
    return run;
}

// Made once a process, when its tests are selected (about ten seconds in a
// ci build).
const player_runs::Plan<MarkerRun> kMarkerRun(
    "marker", [] { return std::make_unique<MarkerRun>(RunMarkerScenario()); },
    [] { return player_runs::Selected("PlayerSkyMarker"); }, 10);

const MarkerRun& MarkerScenario()
{
    return kMarkerRun.Get();
}

// The middle of the marker's pixels within `reach` of a point, and how many.
int MarkerNear(const Image& shot, Pixel around, int reach, Pixel& middle)
{
    int count = 0;
    double sx = 0, sy = 0;
    for (int y = int(around.y) - reach; y <= int(around.y) + reach; ++y)
        for (int x = int(around.x) - reach; x <= int(around.x) + reach; ++x)
        {
            if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
                continue;
            const uint8_t* p = At(shot, x, y);
            if (std::abs(p[0] - kMarkerColour[0]) <= 24 && std::abs(p[1] - kMarkerColour[1]) <= 24 &&
                std::abs(p[2] - kMarkerColour[2]) <= 24)
            {
                sx += x;
                sy += y;
                ++count;
            }
        }
    if (count > 0)
        middle = Pixel{sx / count, sy / count};
    return count;
}

// The shot's time: the frame after the screenshot step's, on the virtual clock.
double ShotTime(int frame)
{
    return double(kRunStart) + (frame + 1) / kFramesPerSecond;
}

TEST(PlayerSkyMarker, ThePathBodysMarkerStandsWhereItsEphemerisProjects)
{
    const MarkerRun& run = MarkerScenario();
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(std::vector<std::string>{}, player_report::ProblemLines(run.out)) << run.out;
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << run.out;
    ASSERT_EQ(run.detail.width, kScreen) << run.out;
    Camera camera;
    ASSERT_TRUE(ReportedCamera(run.out, 0, camera)) << run.out;
    const std::vector<Sample> body = Ephemeris(PlaceValue("path_body"));
    ASSERT_FALSE(body.empty());
    const std::optional<Pixel> expected = Project(camera, BodyAt(body, ShotTime(kDetailFrame)));
    ASSERT_TRUE(expected.has_value());
    ASSERT_TRUE(expected->x >= 0 && expected->x < kScreen && expected->y >= 0 && expected->y < kScreen)
        << expected->x << "," << expected->y;
    Pixel marker;
    ASSERT_GT(MarkerNear(run.detail, *expected, 16, marker), 4)
        << "no marker near " << expected->x << "," << expected->y;
    EXPECT_NEAR(marker.x, expected->x, 3.0);
    EXPECT_NEAR(marker.y, expected->y, 3.0);
}

// Whether a pixel within `reach` of a point has the colour.
bool ColourNear(const Image& shot, Pixel around, int reach, const int colour[3], int tolerance)
{
    for (int y = int(std::lround(around.y)) - reach; y <= int(std::lround(around.y)) + reach; ++y)
        for (int x = int(std::lround(around.x)) - reach; x <= int(std::lround(around.x)) + reach; ++x)
        {
            if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
                continue;
            const uint8_t* p = At(shot, x, y);
            if (std::abs(p[0] - colour[0]) <= tolerance && std::abs(p[1] - colour[1]) <= tolerance &&
                std::abs(p[2] - colour[2]) <= tolerance)
                return true;
        }
    return false;
}

TEST(PlayerSkyMarker, ThePathLineRunsAlongThePathInThePastAndFutureColours)
{
    const MarkerRun& run = MarkerScenario();
    ASSERT_EQ(run.status, 0) << run.out;
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << run.out;
    ASSERT_EQ(run.detail.width, kScreen) << run.out;
    Camera camera;
    ASSERT_TRUE(ReportedCamera(run.out, 0, camera)) << run.out;
    const std::vector<Sample> body = Ephemeris(PlaceValue("path_body"));
    const double now = ShotTime(kDetailFrame);
    // Probes along the body's track, minutes before and after the present,
    // each in its part's colour and not in the other's.
    for (const double minutes : {-50.0, -40.0, -30.0, -20.0, -10.0, 10.0, 20.0, 30.0, 40.0, 50.0})
    {
        ASSERT_LT(std::fabs(minutes), kWindowMinutes);
        const std::optional<Pixel> probe = Project(camera, BodyAt(body, now + minutes * 60.0));
        ASSERT_TRUE(probe.has_value());
        const bool past = minutes < 0.0;
        EXPECT_TRUE(ColourNear(run.detail, *probe, 1, past ? kPastColour : kFutureColour, 12))
            << (past ? "the past" : "the future") << " colour missing " << minutes << " minutes off, at "
            << probe->x << "," << probe->y;
        EXPECT_FALSE(ColourNear(run.detail, *probe, 1, past ? kFutureColour : kPastColour, 12))
            << minutes << " minutes off, at " << probe->x << "," << probe->y;
    }
    // Off the track, beside a probe, the sky's own colour.
    const std::optional<Pixel> probe = Project(camera, BodyAt(body, now - 30.0 * 60.0));
    ASSERT_TRUE(probe.has_value());
    EXPECT_FALSE(ColourNear(run.detail, Pixel{probe->x, probe->y + 12.0}, 2, kPastColour, 40));
}

TEST(PlayerSkyMarker, ACompassStepTurnsTheSkyByTheStep)
{
    const MarkerRun& run = MarkerScenario();
    ASSERT_EQ(run.status, 0) << run.out;
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << run.out;
    ASSERT_EQ(run.turned.width, kScreen) << run.out;
    Camera before, after;
    ASSERT_TRUE(ReportedCamera(run.out, 0, before)) << run.out;
    ASSERT_TRUE(ReportedCamera(run.out, 1, after)) << run.out;
    EXPECT_NEAR(std::remainder(after.spin - before.spin - kHeadingStep, 360.0), 0.0, 0.5) << run.out;
    // The sky seen after the step is the sky turned back by the step about
    // the spin's axis, seen from where the camera stood before it.
    const std::vector<Sample> body = Ephemeris(PlaceValue("path_body"));
    const Vec point = BodyAt(body, ShotTime(kTurnedFrame));
    const Vec turnedBack = Frame(before, TurnZ(Unframe(before, point), -kHeadingStep));
    const std::optional<Pixel> expected = Project(before, turnedBack);
    ASSERT_TRUE(expected.has_value());
    Pixel marker;
    ASSERT_GT(MarkerNear(run.turned, *expected, 16, marker), 4)
        << "no marker near " << expected->x << "," << expected->y;
    EXPECT_NEAR(marker.x, expected->x, 3.0);
    EXPECT_NEAR(marker.y, expected->y, 3.0);
    // Where it stood before the step, it is no more.
    const std::optional<Pixel> old = Project(before, point);
    ASSERT_TRUE(old.has_value());
    EXPECT_GT(std::hypot(old->x - marker.x, old->y - marker.y), 20.0);
}

// The path view's nearest marker in the sample Data's colour, lit in full by
// the show tint.
constexpr int kNearestColour[3] = {153, 217, 255};

// The pixels of a colour in the whole shot, and their middle.
int ColourCount(const Image& shot, const int colour[3], int tolerance, Pixel& middle)
{
    int count = 0;
    double sx = 0, sy = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
        {
            const uint8_t* p = At(shot, x, y);
            if (std::abs(p[0] - colour[0]) <= tolerance && std::abs(p[1] - colour[1]) <= tolerance &&
                std::abs(p[2] - colour[2]) <= tolerance)
            {
                sx += x;
                sy += y;
                ++count;
            }
        }
    if (count > 0)
        middle = Pixel{sx / count, sy / count};
    return count;
}

TEST(PlayerSkyMarker, TheNearestMarkerIsNotDrawnBeforeADragHasPlacedIt)
{
    const MarkerRun& run = MarkerScenario();
    ASSERT_EQ(run.status, 0) << run.out;
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << run.out;
    ASSERT_EQ(run.detail.width, kScreen) << run.out;
    // No drag has tracked the nearest point: nothing has placed the marker,
    // so it is not drawn (not at the sky's middle, where it stands, nor
    // anywhere else). The tolerance keeps out the interface's pale blue
    // texts and icons, whose edges blend to within 24 of its colour.
    Pixel middle;
    EXPECT_EQ(ColourCount(run.detail, kNearestColour, 16, middle), 0) << "at " << middle.x << "," << middle.y;
}

// The star field's run: its shot, the player's output and the services' log.
struct StarRun
{
    int status = -1;
    std::string out, requests;
    Image shot;
};

StarRun RunStarScenario()
{
    StarRun run;
    run.status = RunSkyScenario(ReadWhole(ORVEX_SKY_STARS_SCENARIO), 1000, run.out,
                                [&](const fs::path& documents, sky_services_test::ServicesProcess& services)
                                {
                                    ReadPng(documents / "sky-stars.png", run.shot);
                                    run.requests = services.Log();
                                });
    return run;
}

// Made once a process, when its tests are selected (about ten seconds in a
// ci build).
const player_runs::Plan<StarRun> kStarRun(
    "stars", [] { return std::make_unique<StarRun>(RunStarScenario()); },
    [] { return player_runs::Selected("PlayerSkyStars"); }, 10);

const StarRun& StarScenario()
{
    return kStarRun.Get();
}

// The stars of the services' data on the sky sphere.
std::vector<Vec> StarPoints()
{
    std::vector<Vec> points;
    std::istringstream lines(ReadWhole(fs::path(ORVEX_SKY_SERVICES_DATA_DIR) / "stars.tsv"));
    std::string line;
    std::getline(lines, line);
    for (std::string name; lines >> name;)
    {
        double altitude = 0, azimuth = 0, magnitude = 0;
        lines >> altitude >> azimuth >> magnitude;
        points.push_back(SkyPoint(altitude, azimuth));
    }
    return points;
}

// The star marker's colour (the sample Data's).
constexpr int kStarColour[3] = {204, 224, 255};

TEST(PlayerSkyStars, TheStarFieldShowsTheServicesStarsWhereTheyProject)
{
    const StarRun& run = StarScenario();
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(std::vector<std::string>{}, player_report::ProblemLines(run.out)) << run.out;
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << run.out;
    ASSERT_EQ(run.shot.width, kScreen) << run.out;
    Camera camera;
    ASSERT_TRUE(ReportedCamera(run.out, 0, camera)) << run.out;
    const std::vector<Vec> stars = StarPoints();
    ASSERT_GE(stars.size(), 2u);
    // The stars that project into the band of open sky (below the hint's
    // line, above the panels over the lower half), each shown in its colour
    // where it projects.
    int inView = 0, shown = 0;
    for (const Vec& star : stars)
    {
        const std::optional<Pixel> at = Project(camera, star);
        if (!at || at->x < 40 || at->x > kScreen - 40 || at->y < 200 || at->y > 270)
            continue;
        ++inView;
        if (ColourNear(run.shot, *at, 2, kStarColour, 40))
            ++shown;
        else
            ADD_FAILURE() << "no star at " << at->x << "," << at->y;
    }
    EXPECT_GE(inView, 2) << "the camera looks away from the stars";
    EXPECT_EQ(shown, inView);
}

TEST(PlayerSkyStars, TheStarListIsAskedForOnceAfterTheLocation)
{
    const StarRun& run = StarScenario();
    ASSERT_EQ(run.status, 0) << run.out;
    // The log's lines: method, target, status, bytes. The star request
    // clears the lookup key, so it comes after the network location.
    std::vector<std::string> stars;
    bool located = false, starsAfterLocation = true;
    std::istringstream requests(run.requests);
    for (std::string method, target, status, bytes; requests >> method >> target >> status >> bytes;)
    {
        if (target.rfind("/geo/locate", 0) == 0)
            located = true;
        if (target == "/sky/stars.txt")
        {
            stars.push_back(method + " " + status);
            starsAfterLocation = starsAfterLocation && located;
        }
    }
    EXPECT_EQ(stars, std::vector<std::string>{"GET 200"}) << run.requests;
    EXPECT_TRUE(starsAfterLocation) << run.requests;
}
} // namespace
