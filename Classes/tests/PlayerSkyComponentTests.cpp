// The sky view's smaller components in the player, against the sample
// services on loopback, on the virtual clock: the settings (tab 0) show the
// gauge of the services' table, the two pictures the services send and the
// value's back as wide as its text; the XML check, the weather lookup, the
// message sequence and the name logger leave their lines in the log; the
// next event's countdown takes its colours from its palette tag; the day's
// blend follows the dome; the set-up tools leave the scene as it is; the
// list scrolls to its later rows and opens one.
#include "Classes/tests/PlayerReportSupport.h"
#include "Classes/tests/PlayerRunsAhead.h"
#include "Classes/tests/PlayerShotSupport.h"
#include "Classes/tests/PlayerSkySupport.h"

#include "Testing/Sky/SkyServicesProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace player_shot;
using player_report::ReportedTexts;
using player_report::Reports;

// Tab 0 at frame 300, its screenshot and records at 420, a drag over the
// gauge, back to the sky (tab 2), the list opened, three upward drags that
// scroll it to its end, a tap on its thirteenth row (then a unit above the
// screen's middle, where the first row stood), the opened entry's records.
const std::string kScenario = std::string(kTourLaunch) + R"(frame 1 compass 0 0
frame 300 touch 0 began 128 481
frame 302 touch 0 ended 128 481
frame 420 report transform Interface/Tab Content/Gauge/Gauge Dial/Gauge Needle
frame 420 report transform Interface/Tab Content/Gauge/Gauge Tilt
frame 420 report transform Sky Sphere/Day Blend
frame 420 report transform Sky Sphere/Day Dome
frame 420 report texts
frame 420 screenshot settings.png
frame 430 touch 0 began 108 225
frame 432 touch 0 moved 128 225
frame 434 touch 0 moved 148 225
frame 436 touch 0 ended 148 225
frame 480 report transform Interface/Tab Content/Gauge/Gauge Dial/Gauge Needle
frame 500 touch 0 began 384 481
frame 502 touch 0 ended 384 481
frame 560 touch 0 began 123 307
frame 562 touch 0 ended 123 307
)"
                                                         R"(frame 710 touch 0 began 256 370
frame 711 touch 0 moved 256 290
frame 712 touch 0 moved 256 210
frame 713 touch 0 moved 256 130
frame 714 touch 0 moved 256 50
frame 715 touch 0 moved 256 49
frame 716 touch 0 ended 256 49
frame 730 touch 0 began 256 370
frame 731 touch 0 moved 256 290
frame 732 touch 0 moved 256 210
frame 733 touch 0 moved 256 130
frame 734 touch 0 moved 256 50
frame 735 touch 0 moved 256 49
frame 736 touch 0 ended 256 49
frame 750 touch 0 began 256 370
frame 751 touch 0 moved 256 290
frame 752 touch 0 moved 256 210
frame 753 touch 0 moved 256 130
frame 754 touch 0 moved 256 50
frame 755 touch 0 moved 256 49
frame 756 touch 0 ended 256 49
frame 820 report transform Interface/Tab Content/List Panel/Entry List/EntryList/EntryRow12
frame 830 touch 0 began 256 205
frame 832 touch 0 ended 256 205
frame 920 report texts
frame 930 quit
)";

// Where the settings show the parts (pixels of the 512 square, 51.2 a unit
// from the middle): the gauge's value (its back's colour left of the text),
// the chart's picture and the blended one below it (a unit lower).
constexpr int kValueBackX = 112, kValueBackY = 243;
constexpr int kValueBackColour[3] = {77, 31, 102};
constexpr int kChartX = 384, kChartY = 200, kBlendOffsetY = 51;
// A point of the chart's ring, blue where the sky's background is dark.
constexpr int kRingDx = -13, kRingDy = -10;
constexpr int kBackgroundBlue = 40;

struct ComponentRun
{
    int status = -1;
    std::string out;
    std::string servicesLog;
    std::string gauge;
    std::string weather;
    Image settings;
};

std::unique_ptr<ComponentRun> RunComponents()
{
    auto r = std::make_unique<ComponentRun>();
    r->status = RunSkyScenario(kScenario, 1000, r->out,
                               [&](const fs::path& documents, sky_services_test::ServicesProcess& services)
                               {
                                   r->servicesLog = services.Log();
                                   r->gauge = sky_services_test::Get(services.Port(), "/sky/gauge.txt").body;
                                   r->weather =
                                       sky_services_test::Get(services.Port(), "/sky/weather.json").body;
                                   if (!ReadPng(documents / "settings.png", r->settings))
                                       r->settings = Image{};
                               });
    return r;
}

// Made once a process, when its tests are selected (about ten seconds in a
// ci build).
const player_runs::Plan<ComponentRun> kComponentRun(
    "components", RunComponents, [] { return player_runs::Selected("PlayerSkyComponents"); }, 10);

const ComponentRun& ComponentsRun()
{
    return kComponentRun.Get();
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

bool HasLine(const std::string& out, const std::string& line)
{
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (l == line)
            return true;
    return false;
}

// The x, y and z of a "name=(x,y,z)" value of a transform record of `path`
// (the first record when `which` is 0, the second when 1); false when none.
bool TransformValue(const std::string& out, const std::string& path, const char* name, size_t which,
                    double v[3])
{
    const std::vector<std::string> records = Reports(out, "transform path=" + path + " active=");
    if (records.size() <= which)
        return false;
    const size_t at = records[which].find(std::string(" ") + name + "=(");
    return at != std::string::npos && std::sscanf(records[which].c_str() + at + std::strlen(name) + 3,
                                                  "%lf,%lf,%lf", &v[0], &v[1], &v[2]) == 3;
}

// Degrees a and b as the same turn.
double TurnDifference(double a, double b)
{
    return std::fabs(std::remainder(a - b, 360.0));
}

// A child text of a JSON object (the weather's flat reply), unquoted.
std::string JsonText(const std::string& json, const std::string& key)
{
    const size_t at = json.find("\"" + key + "\":\"");
    if (at == std::string::npos)
        return {};
    const size_t start = at + key.size() + 4;
    return json.substr(start, json.find('"', start) - start);
}

TEST(PlayerSkyComponents, TheRunEndsCleanlyAndEveryMessageFindsItsReceiver)
{
    const ComponentRun& run = ComponentsRun();
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(player_report::ProblemLines(run.out), std::vector<std::string>{}) << run.out;
    EXPECT_EQ(run.out.find("does not have receiver"), std::string::npos) << run.out;
}

TEST(PlayerSkyComponents, TheGaugeShowsTheMiddleEntryOfTheServicesTableAndKeepsItThroughADrag)
{
    const ComponentRun& run = ComponentsRun();
    ASSERT_EQ(run.status, 0) << run.out;
    std::string table = run.gauge;
    table.erase(std::remove(table.begin(), table.end(), '\r'), table.end());
    const std::vector<std::string> sections = Split(table, '=');
    ASSERT_EQ(sections.size(), 2u) << run.gauge;
    std::vector<std::string> records = Split(sections[0], '|');
    records.pop_back();
    ASSERT_FALSE(records.empty()) << run.gauge;
    const std::vector<std::string> f = Split(records[records.size() / 2], ';');
    ASSERT_EQ(f.size(), 5u);
    const double value = std::atof(f[1].c_str()), tiltX = std::atof(f[3].c_str()),
                 tiltY = std::atof(f[4].c_str());
    const bool rising = f[2] == "0" || f[2] == "1";
    // The needle's turn: 0 to 180 degrees over the percentage while rising,
    // 360 down to 180 otherwise.
    const double turn = std::clamp(value, 0.0, 100.0) / 100.0 * 180.0;
    const double needle = rising ? turn : 360.0 - turn;
    double euler[3];
    for (size_t which : {0u, 1u})
    {
        SCOPED_TRACE(which == 0 ? "after loading" : "after the drag");
        ASSERT_TRUE(TransformValue(run.out, "Interface/Tab Content/Gauge/Gauge Dial/Gauge Needle",
                                   "localEuler", which, euler))
            << run.out;
        EXPECT_LT(TurnDifference(euler[1], needle), 0.05) << euler[1];
    }
    ASSERT_TRUE(TransformValue(run.out, "Interface/Tab Content/Gauge/Gauge Tilt", "localEuler", 0, euler));
    EXPECT_LT(TurnDifference(euler[0], tiltX * 30.0), 0.05) << euler[0];
    EXPECT_LT(TurnDifference(euler[1], tiltY * 30.0), 0.05) << euler[1];
    const auto dumps = ReportedTexts(run.out);
    ASSERT_GE(dumps.size(), 1u) << run.out;
    char valueText[32];
    std::snprintf(valueText, sizeof valueText, "%g%%", value);
    EXPECT_EQ(dumps[0].at("Interface/Tab Content/Gauge/Gauge Value"), valueText);
    EXPECT_EQ(dumps[0].at("Interface/Tab Content/Gauge/Gauge Mode"), rising ? "Rising" : "Setting");
    // The value's back takes its width from the text: without it the back
    // has none, and the dial shows there.
    ASSERT_GT(run.settings.width, 0) << run.out;
    ExpectColor(run.settings, kValueBackX, kValueBackY, kValueBackColour[0], kValueBackColour[1],
                kValueBackColour[2], 12, "the value's back");
}

TEST(PlayerSkyComponents, TheRemotePicturesReachTheirMaterials)
{
    const ComponentRun& run = ComponentsRun();
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* asked : {"GET /sky/images/chart.png 200", "GET /sky/tonight.jpg 200"})
        EXPECT_NE(run.servicesLog.find(asked), std::string::npos) << run.servicesLog;
    ASSERT_GT(run.settings.width, 0) << run.out;
    // The chart is the main texture of its picture (white without it); the
    // other picture blends the same chart in (the sky's background without
    // it): the two agree across the chart's disc.
    for (int dy : {-10, 0, 10})
        for (int dx : {-13, 0, 13})
        {
            const uint8_t* chart = At(run.settings, kChartX + dx, kChartY + dy);
            const uint8_t* blend = At(run.settings, kChartX + dx, kChartY + kBlendOffsetY + dy);
            EXPECT_LT(chart[0], 200) << "the chart at " << dx << "," << dy;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(chart[c], blend[c], 24) << "channel " << c << " at " << dx << "," << dy;
        }
    EXPECT_GT(At(run.settings, kChartX + kRingDx, kChartY + kBlendOffsetY + kRingDy)[2],
              kBackgroundBlue + 30);
}

TEST(PlayerSkyComponents, TheXmlCheckAndTheWeatherLookupReadTheServicesReplies)
{
    const ComponentRun& run = ComponentsRun();
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* asked : {"GET /sky/check.xml 200", "GET /geo/ip/", "GET /sky/weather.json 200",
                              "GET /sky/images/tonight.png 200"})
        EXPECT_NE(run.servicesLog.find(asked), std::string::npos) << asked << "\n" << run.servicesLog;
    EXPECT_EQ(run.servicesLog.find(" 400 "), std::string::npos) << run.servicesLog;
    // The check read the reply as a document (a parse failure logs its
    // message, a failed request its own line).
    EXPECT_TRUE(HasLine(run.out, "System.Xml.XmlDocument")) << run.out;
    EXPECT_EQ(run.out.find("The XML check request failed"), std::string::npos);
    // The weather: the reply, the temperature in degrees Celsius (from
    // 273.0) to a tenth, the sunrise and the sunset.
    EXPECT_TRUE(HasLine(run.out, run.weather)) << run.weather;
    EXPECT_TRUE(HasLine(run.out, "Sunrise: " + JsonText(run.weather, "sunrise"))) << run.out;
    EXPECT_TRUE(HasLine(run.out, "Sunset: " + JsonText(run.weather, "sunset"))) << run.out;
    const double celsius = std::atof(JsonText(run.weather, "temp").c_str()) - 273.0;
    bool logged = false;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
    {
        char* end = nullptr;
        const double v = std::strtod(line.c_str(), &end);
        logged = logged || (end != line.c_str() && *end == '\0' && std::fabs(v - celsius) <= 0.051);
    }
    EXPECT_TRUE(logged) << "no temperature near " << celsius;
}

TEST(PlayerSkyComponents, TheSceneUtilitiesAndSmallComponentsAct)
{
    const ComponentRun& run = ComponentsRun();
    ASSERT_EQ(run.status, 0) << run.out;
    // The name logger, and the sequence's first message on the image panel.
    EXPECT_TRUE(HasLine(run.out, "Scene object: Sky Sphere")) << run.out;
    EXPECT_NE(run.out.find("Image panel on Remote Image"), std::string::npos) << run.out;
    // The day's blend has followed the dome's turn.
    double blend[3], dome[3];
    ASSERT_TRUE(TransformValue(run.out, "Sky Sphere/Day Blend", "localEuler", 0, blend)) << run.out;
    ASSERT_TRUE(TransformValue(run.out, "Sky Sphere/Day Dome", "localEuler", 0, dome)) << run.out;
    EXPECT_GT(TurnDifference(dome[1], 0.0), 10.0) << dome[1];
    EXPECT_LT(TurnDifference(blend[1], dome[1]), 0.5) << blend[1] << " against " << dome[1];
    // The next event's countdown carries its tag's colours (the palette's
    // last, white, for its units); the other line keeps the banner's own.
    const auto dumps = ReportedTexts(run.out);
    ASSERT_GE(dumps.size(), 1u) << run.out;
    const std::string next =
        dumps[0].at("Interface/Tab Content/Reminder Front/Reminder Line 1/Reminder Countdown 1");
    const std::string other =
        dumps[0].at("Interface/Tab Content/Reminder Front/Reminder Line 2/Reminder Countdown 2");
    EXPECT_NE(next.find("<color=#FFFFFF> minutes"), std::string::npos) << next;
    EXPECT_EQ(other.find("#FFFFFF"), std::string::npos) << other;
    // The set-up tools act only in the editing tool: the texts keep their
    // objects' names, and none of them reports its work.
    EXPECT_EQ(run.out.find("Editor helper finished"), std::string::npos);
    for (const auto& [path, text] : dumps[0])
        EXPECT_EQ(path.find("/Text_"), std::string::npos) << path;
}

TEST(PlayerSkyComponents, TheListScrollsToItsLaterRowsAndOpensOne)
{
    const ComponentRun& run = ComponentsRun();
    ASSERT_EQ(run.status, 0) << run.out;
    // Scrolled to its end (its position two rows short of its sixteen), the
    // thirteenth row stands where the first stood, a unit above the middle.
    double position[3];
    ASSERT_TRUE(TransformValue(run.out, "Interface/Tab Content/List Panel/Entry List/EntryList/EntryRow12",
                               "position", 0, position))
        << run.out;
    EXPECT_NEAR(position[1], 1.0, 0.1);
    // The tap opened that entry: its countdown runs.
    const auto dumps = ReportedTexts(run.out);
    ASSERT_GE(dumps.size(), 2u) << run.out;
    const auto countdown = dumps[1].find(
        "Interface/Tab Content/List Panel/Entry List/EntryList/EntryRow12/Row 13 Countdown/Row 13 Countdown Text");
    ASSERT_NE(countdown, dumps[1].end()) << run.out;
    EXPECT_NE(countdown->second.find(" hours "), std::string::npos) << countdown->second;
}
} // namespace
