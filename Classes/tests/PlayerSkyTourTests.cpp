// The sky view's tour (Tools/Scenarios/sky-tour.scenario), the run `make
// run` shows, against the sample services on loopback on the virtual clock:
// it ends cleanly and repeats itself frame for frame; the clock, the zone
// label and the web times follow the scenario's zone (two hours ahead of
// UTC); the sky turns by each compass step; the reminder banner's
// countdown runs with the clock; the reminders a first launch sets are
// recorded by the platform at their entries' starts less the lead time, the
// detail view's reminder too; the gyroscope wobbles the parallax pivot; each
// clip sounds in the captured mix in the frames where it plays (the mix
// follows the virtual clock) and nowhere else; the reminder-mode button
// steps the label through every mode; the snapshot button writes the screen's
// square, which the snapshot card then shows; the detail's back returns to
// the list; the list scrolled to its end opens a late entry, whose detail
// shows that entry's texts; the list's back returns to the sky; a swipe
// along the bottom turns the page strip by a page.
#include "Classes/tests/PlayerMixSupport.h"
#include "Classes/tests/PlayerReportSupport.h"
#include "Classes/tests/PlayerRunsAhead.h"
#include "Classes/tests/PlayerShotSupport.h"
#include "Classes/tests/PlayerSkyCamera.h"
#include "Classes/tests/PlayerSkySupport.h"

#include "Testing/Sky/SkyServicesProcess.h"
#include "Tools/SampleData/SampleSounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>

namespace
{
using namespace player_shot;
using player_report::ReportedTexts;
using player_report::Reports;

// The tour's launch time and the display rate of its virtual clock.
constexpr long long kTourStart = 1774029600; // 2026-03-20T18:00:00Z
constexpr double kFramesPerSecond = 60.0;
// The entry list's time margin: an entry's start as the list keeps it is
// the start the services send plus this.
constexpr long long kEntryStartMargin = 180;
// The reminder lead time of the sample Data's settings screen.
constexpr long long kReminderLeadSeconds = 600;

struct TourRun
{
    int status = -1;
    std::string out;
    // The entry list the services gave the run.
    std::string entries;
    // The screenshots by name, in the tour's order.
    std::vector<std::pair<std::string, Image>> shots;
    player_mix::Mix mix;
    // The snapshot the snapshot button wrote under the persistent data path
    // (the documents folder); no size when there is none.
    Image snapshot;
};

// A screenshot of the tour by name; an empty image when it has none.
const Image& Shot(const TourRun& run, const std::string& name)
{
    static const Image none;
    for (const auto& [shotName, shot] : run.shots)
        if (shotName == name)
            return shot;
    return none;
}

// The screenshot names of the tour, in its order.
std::vector<std::string> TourShotNames()
{
    std::vector<std::string> names;
    std::istringstream lines(ReadWhole(ORVEX_TOUR_SCENARIO));
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string when, at, step, name;
        if (words >> when >> at >> step >> name && when == "frame" && step == "screenshot")
            names.push_back(name);
    }
    return names;
}

// The tour, or another scenario of the sky view against the services; with
// `threadedRendering` through the render thread.
TourRun RunTour(const std::string& scenarioText = ReadWhole(ORVEX_TOUR_SCENARIO),
                bool threadedRendering = false)
{
    TourRun run;
    run.status = RunSkyScenario(
        scenarioText, 3600, run.out,
        [&](const fs::path& documents, sky_services_test::ServicesProcess& services)
        {
            // The entry list as the run asked for it.
            std::istringstream requests(services.Log());
            for (std::string method, target, status, bytes; requests >> method >> target >> status >> bytes;)
                if (target.rfind("/sky/events?", 0) == 0)
                    run.entries = sky_services_test::Get(services.Port(), target).body;
            for (const std::string& name : TourShotNames())
            {
                Image shot;
                if (ReadPng(documents / name, shot))
                    run.shots.emplace_back(name, shot);
            }
            run.mix = player_mix::ReadMix(documents / "mix.wav");
            if (!ReadPng(documents / "snapshot.png", run.snapshot))
                run.snapshot = Image{};
        },
        true, threadedRendering);
    return run;
}

// A finger on the compass switch: it slides off and lifts on the sky, then
// taps the switch off its middle.
std::string FingerScenario()
{
    return std::string(kTourLaunch) + R"(frame 1 compass 90 90
frame 244 touch 0 began 256 415
frame 246 touch 0 moved 256 300
frame 248 touch 0 ended 256 300
frame 300 report transform Camera Rig/Yaw/Tilt/Spin
frame 310 touch 0 began 262 421
frame 312 touch 0 moved 259 412
frame 314 touch 0 ended 259 412
frame 420 report transform Camera Rig/Yaw/Tilt/Spin
frame 430 quit
)";
}

// The tour's runs, each made once per test program (kept for the process:
// the tests read them in any order): the tour, its second run, its run
// through the render thread and the finger's run, each planned when the
// process's tests read it, with about the seconds it takes in a ci build
// beside the others.
std::unique_ptr<TourRun> MakeTour(bool threaded)
{
    return std::make_unique<TourRun>(RunTour(ReadWhole(ORVEX_TOUR_SCENARIO), threaded));
}

const player_runs::Plan<TourRun> kTourRuns[] = {
    {"tour", [] { return MakeTour(false); }, [] { return player_runs::Selected("PlayerSkyTour"); }, 24},
    {"tour again", [] { return MakeTour(false); },
     [] { return player_runs::Selected("PlayerSkyTour", "RunsCleanlyAndTheSameRunGivesTheSameScreenshots"); },
     22},
    {"tour threaded", [] { return MakeTour(true); },
     [] {
         return player_runs::Selected("PlayerSkyTour",
                                      "ThroughTheRenderThreadEveryScreenshotIsTheDirectDevices");
     },
     23},
    {"tour finger", [] { return std::make_unique<TourRun>(RunTour(FingerScenario())); },
     []
     {
         return player_runs::Selected(
             "PlayerSkyTour", "AFingerThatSlidesOffTheCompassSwitchDoesNotTapItAndOneThatStaysOnItDoes");
     },
     4},
};

class PlayerSkyTour : public testing::Test
{
protected:
    static const TourRun& Tour() { return Run("tour"); }
    static const TourRun& Run(const std::string& name)
    {
        static const TourRun none;
        const TourRun* run =
            player_runs::RunsAhead::Process().Get<TourRun>(name == "tour" ? name : "tour " + name);
        return run != nullptr ? *run : none;
    }
};

// Unix seconds of "YYYY-MM-DD?hh:mm:ss" (any separator between day and
// time) in UTC; -1 when the text is not one.
long long UnixOf(const std::string& text)
{
    std::tm parts{};
    char separator = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d%c%d:%d:%d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                    &separator, &parts.tm_hour, &parts.tm_min, &parts.tm_sec) != 7)
        return -1;
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    return static_cast<long long>(timegm(&parts));
}

// "h:mm (AM)" of a wall-clock time, as the sky view's clocks show it.
std::string ClockText(long long wallSeconds)
{
    const long long secondOfDay = ((wallSeconds % 86400) + 86400) % 86400;
    const int hour = static_cast<int>(secondOfDay / 3600), minute = static_cast<int>(secondOfDay / 60 % 60);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d (%s)", hour % 12 == 0 ? 12 : hour % 12, minute,
                  hour < 12 ? "AM" : "PM");
    return text;
}

// The local time's offset from UTC at the first clock report, in seconds.
long long ReportedZoneOffset(const std::string& out)
{
    const std::vector<std::string> clocks = Reports(out, "clock ");
    if (clocks.empty())
        return -1;
    const size_t utc = clocks[0].find("utc="), local = clocks[0].find(" local=");
    if (utc == std::string::npos || local == std::string::npos)
        return -1;
    return UnixOf(clocks[0].substr(local + 7)) - UnixOf(clocks[0].substr(utc + 4));
}

// A countdown text in seconds: its numbers and their units ("2 minutes 59
// seconds"), the colour tags taken out; -1 when it holds none.
long long CountdownSeconds(const std::string& text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '<')
            i = text.find('>', i);
        else
            plain += text[i];
        if (i == std::string::npos)
            break;
    }
    std::istringstream words(plain);
    long long total = 0;
    bool any = false;
    long long value = 0;
    for (std::string unit; words >> value >> unit;)
    {
        const long long scale = unit.rfind("hour", 0) == 0     ? 3600
                                : unit.rfind("minute", 0) == 0 ? 60
                                : unit.rfind("second", 0) == 0 ? 1
                                                               : 0;
        if (scale == 0)
            return -1;
        total += value * scale;
        any = true;
    }
    return any ? total : -1;
}

struct EntryLine
{
    long long key = 0;
    bool visible = false;
    // The entry's value as the services write it, and the direction it
    // rises in (degrees from north).
    std::string value;
    double riseAzimuth = 0.0;
    long long start = 0;
};

// The services' entry list: "key;visible;name;value;magnitude;rise
// azimuth;set azimuth;path;start;end|" a line.
std::vector<EntryLine> ParseEntries(const std::string& reply)
{
    std::vector<EntryLine> entries;
    std::istringstream lines(reply);
    for (std::string line; std::getline(lines, line, '|');)
    {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, ';');)
            fields.push_back(field);
        if (fields.size() >= 10)
            entries.push_back(
                {UnixOf(fields[0]), fields[1] == "1", fields[3], std::stod(fields[5]), UnixOf(fields[8])});
    }
    return entries;
}

struct Notification
{
    long long fire = 0;
    std::string text, action, sound;
    int badge = -1;
};

// The notifications of each notifications report.
std::vector<std::vector<Notification>> NotificationReports(const std::string& out)
{
    std::vector<std::vector<Notification>> reports;
    for (const std::string& line : Reports(out, "notification"))
    {
        if (line.rfind("notifications count=", 0) == 0)
        {
            reports.emplace_back();
            continue;
        }
        if (reports.empty())
            continue;
        Notification n;
        n.fire = UnixOf(line.substr(line.find("fire=") + 5));
        n.text = player_report::Unquoted(line, line.find(" text=") + 6);
        n.action = player_report::Unquoted(line, line.find(" action=") + 8);
        n.sound = player_report::Unquoted(line, line.find(" sound=") + 7);
        std::sscanf(line.c_str() + line.find(" badge="), " badge=%d", &n.badge);
        reports.back().push_back(n);
    }
    return reports;
}

// The fire times of a report's notifications, in order.
std::vector<long long> FireTimes(const std::vector<Notification>& notifications)
{
    std::vector<long long> times;
    for (const Notification& n : notifications)
        times.push_back(n.fire);
    return times;
}

TEST_F(PlayerSkyTour, RunsCleanlyAndTheSameRunGivesTheSameScreenshots)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(std::vector<std::string>{}, player_report::ProblemLines(run.out)) << run.out;
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << run.out;
    const std::vector<std::string> names = TourShotNames();
    ASSERT_EQ(run.shots.size(), names.size()) << run.out;
    for (const auto& [name, shot] : run.shots)
    {
        EXPECT_EQ(shot.width, 512) << name;
        EXPECT_EQ(shot.height, 512) << name;
    }

    const TourRun& again = Run("again");
    ASSERT_EQ(again.status, 0) << again.out;
    ASSERT_EQ(again.shots.size(), run.shots.size());
    for (size_t i = 0; i < run.shots.size(); ++i)
        EXPECT_EQ(ImageText(again.shots[i].second), ImageText(run.shots[i].second)) << run.shots[i].first;
}

// Through the device client and its render thread the tour draws what the
// direct device draws: every screenshot, and the snapshot the button writes,
// is the direct run's pixel for pixel.
TEST_F(PlayerSkyTour, ThroughTheRenderThreadEveryScreenshotIsTheDirectDevices)
{
    const TourRun& direct = Tour();
    ASSERT_EQ(direct.status, 0) << direct.out;
    if (GoldenKey(direct.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << direct.out;

    const TourRun& threaded = Run("threaded");
    ASSERT_EQ(threaded.status, 0) << threaded.out;
    EXPECT_NE(threaded.out.find("creating device client; threaded=1"), std::string::npos) << threaded.out;
    EXPECT_EQ(std::vector<std::string>{}, player_report::ProblemLines(threaded.out)) << threaded.out;
    ASSERT_EQ(threaded.shots.size(), direct.shots.size()) << threaded.out;
    for (size_t i = 0; i < direct.shots.size(); ++i)
        EXPECT_EQ(ImageText(threaded.shots[i].second), ImageText(direct.shots[i].second))
            << direct.shots[i].first;
    EXPECT_EQ(ImageText(threaded.snapshot), ImageText(direct.snapshot));
}

TEST_F(PlayerSkyTour, TheClockTheZoneLabelAndTheWebTimesFollowTheZone)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    // The Helsinki zone stands two hours ahead of UTC on the tour's date.
    const long long offset = ReportedZoneOffset(run.out);
    ASSERT_EQ(offset, 2 * 3600) << run.out;
    const auto dumps = ReportedTexts(run.out);
    ASSERT_GE(dumps.size(), 2u) << run.out;
    // The dump at the reveal, four seconds in.
    const std::map<std::string, std::string>& revealed = dumps[1];
    auto text = [&](const std::string& path)
    {
        const auto found = revealed.find(path);
        return found == revealed.end() ? std::string("(none)") : found->second;
    };
    const long long revealTime = kTourStart + 4;
    EXPECT_EQ(text("Interface/Top Panels/Top Bar/Clock"), ClockText(revealTime + offset));
    EXPECT_EQ(text("Interface/Top Panels/Top Bar/Zone Offset"), "2 hours");

    // The web information's times are the place's sunrise and sunset in the
    // scenario's local time (the services' data holds them in UTC).
    std::map<std::string, long long> place;
    std::istringstream lines(ReadWhole(fs::path(ORVEX_SKY_SERVICES_DATA_DIR) / "place.tsv"));
    for (std::string key, value; lines >> key >> value;)
        if (key == "sunrise" || key == "sunset")
            place[key] = std::stoll(value);
    ASSERT_EQ(place.size(), 2u);
    EXPECT_EQ(text("Interface/Tab Content/Web Info/Web Time 1"), ClockText(place["sunrise"] + offset));
    EXPECT_EQ(text("Interface/Tab Content/Web Info/Web Time 2"), ClockText(place["sunset"] + offset));
    EXPECT_NE(text("Interface/Tab Content/Web Info/Web Info Text"), "");
    EXPECT_NE(text("Interface/Tab Content/Web Info/Web Info Text"), "(none)");
}

TEST_F(PlayerSkyTour, EachCompassStepTurnsTheSkyByTheStep)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    // The headings the application read after each step (the first input
    // report is the loading's, before the compass switch).
    std::vector<double> headings;
    for (const std::string& line : Reports(run.out, "input "))
    {
        double magnetic = 0.0, trueHeading = 0.0;
        if (std::sscanf(line.c_str(), "input compass=(%lf,%lf)", &magnetic, &trueHeading) == 2)
            headings.push_back(trueHeading);
    }
    ASSERT_EQ(headings, (std::vector<double>{0, 90, 180, 270, 0})) << run.out;
    // The rig's spin pivot, which carries the camera round the sky's axis,
    // at the reveal and after each step: turned by each heading step.
    std::vector<double> spins;
    for (const std::string& line : Reports(run.out, "transform path=Camera Rig/Yaw/Tilt/Spin "))
    {
        float x = 0, y = 0, z = 0;
        const size_t euler = line.find(" localEuler=(");
        if (euler != std::string::npos &&
            std::sscanf(line.c_str() + euler, " localEuler=(%f,%f,%f)", &x, &y, &z) == 3)
            spins.push_back(z);
    }
    // (The detail view's report follows them.)
    ASSERT_GE(spins.size(), headings.size()) << run.out;
    for (size_t i = 1; i < headings.size(); ++i)
    {
        const double turn = std::remainder(spins[i] - spins[i - 1], 360.0);
        const double step = std::remainder(headings[i] - headings[i - 1], 360.0);
        EXPECT_NEAR(turn, step, 0.5) << "the step to " << headings[i] << "\n" << run.out;
    }
}

TEST_F(PlayerSkyTour, TheReminderCountdownRunsToTheFirstEntrysStart)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<EntryLine> entries = ParseEntries(run.entries);
    ASSERT_FALSE(entries.empty()) << run.entries;
    const long long start = entries[0].start + kEntryStartMargin;
    // The dumps at frames 240, 1130 and 1250 (the reveal and the two of the
    // countdown step), each against the time of its frame.
    const auto dumps = ReportedTexts(run.out);
    ASSERT_GE(dumps.size(), 4u) << run.out;
    const std::pair<size_t, int> reports[] = {{1, 240}, {2, 1130}, {3, 1250}};
    for (const auto& [index, frame] : reports)
    {
        const auto found =
            dumps[index].find("Interface/Tab Content/Reminder Front/Reminder Line 1/Reminder Countdown 1");
        ASSERT_NE(found, dumps[index].end()) << run.out;
        const long long now = kTourStart + static_cast<long long>(frame / kFramesPerSecond);
        // The time keeper refreshes its time once a second.
        EXPECT_NEAR(CountdownSeconds(found->second), start - now, 1)
            << "frame " << frame << ": " << found->second;
    }
}

TEST_F(PlayerSkyTour, RemindersAreRecordedAtTheirEntrysStartLessTheLeadTime)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    const long long offset = ReportedZoneOffset(run.out);
    ASSERT_EQ(offset, 2 * 3600) << run.out;
    const std::vector<EntryLine> entries = ParseEntries(run.entries);
    ASSERT_FALSE(entries.empty()) << run.entries;
    // A first launch sets the reminders of the visible entries whose key
    // time falls in the local morning; the detail view's reminder button
    // then adds the first entry's (its time long gone: a delay below zero
    // is kept). The platform keeps them in the order of the entry list.
    std::vector<long long> morning;
    for (const EntryLine& entry : entries)
        if (entry.visible && (entry.key + offset) % 86400 < 12 * 3600)
            morning.push_back(entry.start + kEntryStartMargin - kReminderLeadSeconds);
    ASSERT_FALSE(morning.empty()) << run.entries;
    std::vector<long long> withFirst = morning;
    withFirst.insert(withFirst.begin(), entries[0].start + kEntryStartMargin - kReminderLeadSeconds);

    const std::vector<std::vector<Notification>> reports = NotificationReports(run.out);
    ASSERT_EQ(reports.size(), 2u) << run.out;
    const std::vector<long long>* expected[] = {&morning, &withFirst};
    for (size_t r = 0; r < reports.size(); ++r)
    {
        ASSERT_EQ(reports[r].size(), expected[r]->size()) << run.out;
        const std::vector<long long> fires = FireTimes(reports[r]);
        for (size_t i = 0; i < fires.size(); ++i)
        {
            // The delay is counted from the time keeper's last refresh, at
            // most a second before the moment of scheduling.
            EXPECT_NEAR(fires[i], (*expected[r])[i], 1) << "report " << r << "\n" << run.out;
            const Notification& n = reports[r][i];
            EXPECT_EQ(n.text, "An event you asked to be reminded of is about to start");
            EXPECT_EQ(n.action, "View");
            EXPECT_EQ(n.sound, "reminder.caf");
            EXPECT_EQ(n.badge, 0);
        }
    }
}

TEST_F(PlayerSkyTour, TheGyroscopeWobblesTheParallaxPivotWithinItsBound)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    // The pivot's angles while the phone turns (0.6, -0.4, 0.3 rad/s). The
    // scene bounds each offset to 4 degrees before a frame's rate term is
    // added (20 times the rate, in degrees).
    std::vector<std::array<float, 3>> angles;
    for (const std::string& line :
         Reports(run.out, "transform path=Camera Rig/Yaw/Tilt/Spin/Look/Frame/Parallax "))
    {
        std::array<float, 3> a{};
        const size_t euler = line.find(" localEuler=(");
        if (euler != std::string::npos &&
            std::sscanf(line.c_str() + euler, " localEuler=(%f,%f,%f)", &a[0], &a[1], &a[2]) == 3)
            angles.push_back(a);
    }
    // While turning (frame 1120), a second after the phone stopped (1190)
    // and three seconds after (1310).
    ASSERT_EQ(angles.size(), 3u) << run.out;
    constexpr double kLimit = 4.0;
    const double rates[3] = {0.6, -0.4, 0.3};
    // The x angle rises with the x rate, the y and z angles fall with theirs.
    const double senses[3] = {1.0, -1.0, -1.0};
    for (int axis = 0; axis < 3; ++axis)
    {
        const double turning = std::remainder(angles[0][axis], 360.0);
        EXPECT_GT(turning * senses[axis] * rates[axis], 0.0) << "axis " << axis << "\n" << run.out;
        EXPECT_GT(std::fabs(turning), 1.0) << "axis " << axis << "\n" << run.out;
        EXPECT_LE(std::fabs(turning), kLimit + 20.0 * std::fabs(rates[axis])) << "axis " << axis;
        // At rest the offsets decay within the limit and the angles follow
        // them back towards the pivot's rest.
        const double settled = std::remainder(angles[2][axis], 360.0);
        EXPECT_LE(std::fabs(settled), kLimit) << "axis " << axis << "\n" << run.out;
        EXPECT_LT(std::fabs(settled), std::fabs(turning) / 2.0) << "axis " << axis << "\n" << run.out;
    }
    // The wobble is seen: in the detail view's shot while the phone turns,
    // what the sky shows (the path's lines and its marker) has moved, over
    // far more of the screen than the seconds' texts that change meanwhile.
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device";
    const Image& still = Shot(run, "tour-07-detail.png");
    const Image& turning = Shot(run, "tour-08-wobble.png");
    ASSERT_EQ(still.width, 512);
    ASSERT_EQ(turning.width, 512);
    size_t moved = 0;
    for (size_t i = 0; i < still.rgb.size(); i += 3)
        moved +=
            std::equal(still.rgb.begin() + i, still.rgb.begin() + i + 3, turning.rgb.begin() + i) ? 0 : 1;
    EXPECT_GT(moved, still.rgb.size() / 3 / 100) << "pixels that moved with the wobble";
}

TEST_F(PlayerSkyTour, TheCompassSwitchsTapSoundsInTheMixAfterASilentLoading)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    const player_mix::Mix& mix = run.mix;
    ASSERT_GT(mix.sampleRate, 0) << run.out;
    // Nothing plays while the sky loads (well over a second), then the
    // switch's tap clicks.
    constexpr int kAudible = 1000;
    const auto loud =
        std::find_if(mix.first.begin(), mix.first.end(),
                     [](int16_t sample) { return std::abs(static_cast<int>(sample)) > kAudible; });
    ASSERT_NE(loud, mix.first.end()) << "the mix is silent";
    const auto first =
        std::find_if(mix.first.begin(), mix.first.end(), [](int16_t sample) { return sample != 0; });
    EXPECT_GT(static_cast<double>(first - mix.first.begin()) / mix.sampleRate, 1.0);
}

// The first sample of the span the mix gives frame `frame` of the virtual
// clock: the mix follows it, frame F ending at F / 60 seconds.
size_t FrameSample(const player_mix::Mix& mix, int frame)
{
    return static_cast<size_t>(std::llround((frame - 1) * mix.sampleRate / kFramesPerSecond));
}

// The level of a tone in the four frames' span from frame `frame` on.
constexpr int kToneFrames = 4;
double ToneAt(const player_mix::Mix& mix, double frequency, int frame)
{
    return player_mix::ToneLevel(mix, frequency, FrameSample(mix, frame),
                                 FrameSample(mix, frame + kToneFrames) - FrameSample(mix, frame));
}

// Whether the span from frame `frame` on holds the tone: its level is above
// `heard` and a peak of the spectrum, well above the levels 80 Hz each side
// (a short click of another clip spreads into its neighbours' frequencies,
// but falls off towards them).
constexpr double kHeard = 100.0;
constexpr double kNeighbour = 80.0;
bool ToneHeard(const player_mix::Mix& mix, double frequency, int frame)
{
    const double level = ToneAt(mix, frequency, frame);
    return level > kHeard && level > 1.5 * std::max(ToneAt(mix, frequency - kNeighbour, frame),
                                                    ToneAt(mix, frequency + kNeighbour, frame));
}

// The frames from which a tone's span holds it, as runs of frames (first,
// last): one run a sounding of it.
std::vector<std::pair<int, int>> ToneRuns(const player_mix::Mix& mix, double frequency)
{
    std::vector<std::pair<int, int>> runs;
    const int frames =
        static_cast<int>(static_cast<double>(mix.first.size()) * kFramesPerSecond / mix.sampleRate);
    for (int frame = 1; frame + kToneFrames <= frames; ++frame)
    {
        if (!ToneHeard(mix, frequency, frame))
            continue;
        if (!runs.empty() && runs.back().second + 1 >= frame)
            runs.back().second = frame;
        else
            runs.emplace_back(frame, frame);
    }
    return runs;
}

TEST_F(PlayerSkyTour, EachClipSoundsInTheFramesWhereThePartsPlayItAndNowhereElse)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    const player_mix::Mix& mix = run.mix;
    ASSERT_GT(mix.sampleRate, 0) << run.out;
    // Each clip is a short tone of its own (the sample bank's frequency,
    // times the pitch the audio player plays it at). Where the tour plays it:
    // the frames from which its tone must be heard in a span of four, and
    // whether the tour plays it there only (a sounding more anywhere else in
    // the mix fails), or never (clip 1 has no caller).
    struct Play
    {
        const char* what;
        int clip;
        double pitch;
        int from, to;
        bool only;
    };
    const Play plays[] = {
        {"clip 1: no caller", 0, 1.0, 0, 0, true},
        {"clip 2: the compass switch's press", 1, 0.7, 241, 246, false},
        {"clip 3: the compass switch's tap", 2, 0.7, 243, 248, false},
        {"clip 4 on the second source: the list's rows coming in", 3, 1.0, 762, 900, false},
        {"clip 4: the detail view's parts popping in", 3, 1.0, 912, 990, false},
        {"clip 4: the late entry's detail popping in", 3, 1.0, 2212, 2300, false},
        {"clip 6: the detail's reminder set", 5, 1.0, 1269, 1276, true},
        {"clip 5: the snapshot", 4, 1.0, 1920, 1998, true},
    };
    for (const Play& play : plays)
    {
        SCOPED_TRACE(play.what);
        const double frequency = kSkySounds[play.clip].frequency * play.pitch;
        bool heard = false;
        for (int frame = play.from; frame <= play.to && play.to > 0; ++frame)
            heard = heard || ToneHeard(mix, frequency, frame);
        if (play.to > 0)
        {
            EXPECT_TRUE(heard) << "not heard in frames " << play.from << " to " << play.to;
        }
        if (!play.only)
            continue;
        const std::vector<std::pair<int, int>> runs = ToneRuns(mix, frequency);
        std::string where;
        for (const auto& [first, last] : runs)
            where += " " + std::to_string(first) + "-" + std::to_string(last);
        ASSERT_EQ(runs.size(), play.to > 0 ? 1u : 0u) << "heard from frames" << where;
        if (play.to > 0)
        {
            EXPECT_TRUE(runs[0].first >= play.from - kToneFrames && runs[0].first <= play.to) << where;
        }
    }
    // Where nothing plays the mix is silent: the loading, and the seconds
    // between the wobble and the countdown's records.
    const std::pair<int, int> quiet[] = {{30, 230}, {1100, 1125}};
    for (const auto& [from, to] : quiet)
        EXPECT_EQ(
            player_mix::Peak(mix, FrameSample(mix, from), FrameSample(mix, to) - FrameSample(mix, from)), 0)
            << "frames " << from << " to " << to;
}

TEST_F(PlayerSkyTour, EachPressOfTheReminderModeButtonShowsTheLabelOfTheModeItStepsTo)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    const auto dumps = ReportedTexts(run.out);
    // The reveal's dump (a first launch starts in mode 0), then one after
    // each of the four presses (modes 1, 2, 3 and round to 0).
    const std::pair<size_t, const char*> labels[] = {{1, "Reminders: mornings"},
                                                     {4, "Reminders: evenings"},
                                                     {5, "Reminders: all"},
                                                     {6, "Reminders: off"},
                                                     {7, "Reminders: mornings"}};
    ASSERT_GE(dumps.size(), 8u) << run.out;
    for (const auto& [index, label] : labels)
    {
        const auto found = dumps[index].find("Interface/Tab Fade/Reminder Mode/Reminder Mode Text");
        ASSERT_NE(found, dumps[index].end()) << "dump " << index;
        EXPECT_EQ(found->second, label) << "dump " << index;
    }
}

TEST_F(PlayerSkyTour, ASwipeAlongTheBottomTurnsThePageStripByAPage)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<float> xs;
    for (const std::string& line : Reports(run.out, "transform path=Interface/Tab Content/Page Strip "))
    {
        float x = 0, y = 0, z = 0;
        const size_t at = line.find(" localPosition=(");
        if (at != std::string::npos &&
            std::sscanf(line.c_str() + at, " localPosition=(%f,%f,%f)", &x, &y, &z) == 3)
            xs.push_back(x);
    }
    // Before the swipe and after it: the next page (ten units to the right)
    // has come to where the sky's page stood.
    ASSERT_EQ(xs.size(), 2u) << run.out;
    EXPECT_NEAR(xs[0], 0.0f, 0.01f);
    EXPECT_NEAR(xs[1], -10.0f, 0.05f);
}

// The mean difference per channel between the image's block of w x h pixels
// at (x, y) and the half-size copy of `full`'s block at (2 fx, 2 fy).
double HalfSizeDifference(const Image& image, int x, int y, const Image& full, int fx, int fy, int w, int h)
{
    double sum = 0.0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            const uint8_t* a = At(image, x + i, y + j);
            for (int c = 0; c < 3; ++c)
            {
                int b = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        b += At(full, 2 * (fx + i) + dx, 2 * (fy + j) + dy)[c];
                sum += std::abs(a[c] - b / 4.0);
            }
        }
    return sum / (3.0 * w * h);
}

TEST_F(PlayerSkyTour, TheSnapshotButtonWritesTheScreensSquareWhichTheCardShows)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    const Image& png = run.snapshot;
    ASSERT_EQ(png.width, 512) << "no snapshot PNG\n" << run.out;
    ASSERT_EQ(png.height, 512);
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device";
    // The card (half the screen's size, near its middle, below the reminder
    // banner) shows the capture: the middle of the capture at half size is
    // found on the card shot, and not on the shot before the snapshot.
    constexpr int kBlock = 48;
    const int fx = 128 - kBlock / 2, fy = 128 - kBlock / 2;
    auto best = [&](const Image& shot)
    {
        double least = 1e9;
        for (int y = 256 - kBlock / 2 - 96; y <= 256 - kBlock / 2 + 96; ++y)
            for (int x = 256 - kBlock / 2 - 16; x <= 256 - kBlock / 2 + 16; ++x)
                least = std::min(least, HalfSizeDifference(shot, x, y, png, fx, fy, kBlock, kBlock));
        return least;
    };
    const Image& card = Shot(run, "tour-12-snapshot.png");
    const Image& before = Shot(run, "tour-11-settings.png");
    ASSERT_EQ(card.width, 512);
    ASSERT_EQ(before.width, 512);
    const double onCard = best(card), without = best(before);
    EXPECT_LT(onCard, 6.0);
    EXPECT_GT(without, 3.0 * onCard);
}

TEST_F(PlayerSkyTour, TheDetailsBackReturnsToTheListAndTheListsBackToTheSky)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device";
    // The list's back button (top left, under the top bar) shows with the list
    // alone: in the list before the detail and after its back, not in the
    // details (the first entry's, the late entry's), nor in the sky after the
    // list's back.
    const std::pair<const char*, bool> shots[] = {{"tour-06-list.png", true},
                                                  {"tour-07-detail.png", false},
                                                  {"tour-13-list.png", true},
                                                  {"tour-13b-late-entry.png", false},
                                                  {"tour-14-swiped.png", false}};
    for (const auto& [name, shown] : shots)
    {
        const Image& shot = Shot(run, name);
        ASSERT_EQ(shot.width, 512) << name;
        const uint8_t* pixel = At(shot, 33, 85);
        EXPECT_EQ(pixel[2] > 100, shown)
            << name << ": " << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]);
    }
}

// The runs of rows (first, last) in [top, bottom] that hold text ink between
// columns left and right: a pixel whose brightest channel passes `ink` (the
// panels behind the texts stay well below it).
std::vector<std::pair<int, int>> InkRows(const Image& shot, int top, int bottom, int left, int right, int ink)
{
    std::vector<std::pair<int, int>> runs;
    for (int y = top; y <= bottom; ++y)
    {
        bool inked = false;
        for (int x = left; x <= right && !inked; ++x)
        {
            const uint8_t* p = At(shot, x, y);
            inked = std::max({p[0], p[1], p[2]}) > ink;
        }
        if (!inked)
            continue;
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.emplace_back(y, y);
    }
    return runs;
}

TEST_F(PlayerSkyTour, TheDetailViewsTextsStandInLinesOfTheirOwnUnderTheTopBar)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device";
    // Under the top bar, across the screen's right half (clear of the path
    // line over the left, of its start in the middle, where the entry's
    // marker waits, and of the row's marks at the right): the row's two
    // lines (its clocks; its value and direction), then the web
    // information's two (its text, the second time), each a run of inked
    // rows of one line's height with clear rows between them, above the
    // reminder banner's first line. Texts laid over each other merge into
    // fewer, taller runs.
    for (const char* name : {"tour-07-detail.png", "tour-10-reminder.png"})
    {
        SCOPED_TRACE(name);
        const Image& shot = Shot(run, name);
        ASSERT_EQ(shot.width, 512);
        const std::vector<std::pair<int, int>> runs = InkRows(shot, 58, 139, 305, 380, 90);
        std::string where;
        for (const auto& [first, last] : runs)
            where += " " + std::to_string(first) + "-" + std::to_string(last);
        ASSERT_EQ(runs.size(), 4u) << "inked rows:" << where;
        for (size_t i = 0; i < runs.size(); ++i)
        {
            EXPECT_LE(runs[i].second - runs[i].first, 18) << "inked rows:" << where;
            if (i > 0)
            {
                EXPECT_GE(runs[i].first - runs[i - 1].second, 3) << "inked rows:" << where;
            }
        }
    }
}

// The spin pivot's turn at each of its transform reports.
std::vector<float> SpinAngles(const std::string& out)
{
    std::vector<float> spins;
    for (const std::string& line : Reports(out, "transform path=Camera Rig/Yaw/Tilt/Spin "))
    {
        float x = 0, y = 0, z = 0;
        const size_t euler = line.find(" localEuler=(");
        if (euler != std::string::npos &&
            std::sscanf(line.c_str() + euler, " localEuler=(%f,%f,%f)", &x, &y, &z) == 3)
            spins.push_back(z);
    }
    return spins;
}

TEST_F(PlayerSkyTour, AFingerThatSlidesOffTheCompassSwitchDoesNotTapItAndOneThatStaysOnItDoes)
{
    // The compass points east throughout. A finger presses the compass
    // switch, slides up onto the sky and lifts there: its slot holds the
    // no-target stand-in from the slide on, so the switch is not tapped
    // and the sky keeps its turn. A tap then, off the switch's middle and
    // moving a little on it (the press pops the switch's picture, not the
    // part that takes the touch), puts the sky in compass mode.
    const TourRun& run = Run("finger");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(std::vector<std::string>{}, player_report::ProblemLines(run.out)) << run.out;
    const std::vector<float> spins = SpinAngles(run.out);
    ASSERT_EQ(spins.size(), 2u) << run.out;
    EXPECT_NEAR(std::remainder(spins[0], 360.0), 0.0, 0.5) << "the slid-off press tapped the switch";
    EXPECT_NEAR(std::remainder(spins[1], 360.0), 90.0, 0.5) << run.out;
}
} // namespace

namespace
{
// The pixels between columns left and right and rows top and bottom
// (inclusive) whose brightest channel passes `ink`.
int InkCount(const Image& shot, int left, int top, int right, int bottom, int ink)
{
    int count = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
        {
            const uint8_t* p = At(shot, x, y);
            count += std::max({p[0], p[1], p[2]}) > ink ? 1 : 0;
        }
    return count;
}

// The shot's rectangle as golden text, to compare two shots' rectangles.
std::string RegionText(const Image& shot, int left, int top, int width, int height)
{
    return GoldenImageText(
        GoldenImage::FromRgb(shot.rgb.data(), shot.width, shot.height).Region(left, top, width, height),
        GoldenForm::Runs);
}

bool HasColour(const Image& shot, int x, int y, const std::array<int, 3>& colour, int tolerance)
{
    const uint8_t* p = At(shot, x, y);
    return std::abs(p[0] - colour[0]) <= tolerance && std::abs(p[1] - colour[1]) <= tolerance &&
           std::abs(p[2] - colour[2]) <= tolerance;
}

// The sky's clear colour and the loading panel's, as the shots show them.
constexpr std::array<int, 3> kSkyColour = {8, 12, 40};
// The detail's band behind its row's texts, over that sky.
constexpr std::array<int, 3> kDetailBandColour = {14, 25, 73};
constexpr std::array<int, 3> kLoadingPanelColour = {20, 37, 88};

// The pixels within `reach` of a point that pass `match`.
template <class Match> int PixelsNear(const Image& shot, sky_camera::Pixel at, int reach, Match match)
{
    int count = 0;
    for (int y = static_cast<int>(at.y) - reach; y <= static_cast<int>(at.y) + reach; ++y)
        for (int x = static_cast<int>(at.x) - reach; x <= static_cast<int>(at.x) + reach; ++x)
            if (x >= 0 && y >= 0 && x < shot.width && y < shot.height && match(At(shot, x, y)))
                ++count;
    return count;
}

// The horizon's direction marks of the sample Data (on the sky's elevation-0
// circle of radius 4.01, azimuth 0 along +z growing towards -x) in their
// text colours: the north mark's own, the others' light blue.
struct DirectionMark
{
    const char* name;
    sky_camera::Vec point;
    std::array<int, 3> colour;
};
const DirectionMark kDirectionMarks[] = {{"N", {0, 0, 4.01}, {255, 246, 240}},
                                         {"E", {-4.01, 0, 0}, {236, 242, 255}},
                                         {"S", {0, 0, -4.01}, {236, 242, 255}},
                                         {"W", {4.01, 0, 0}, {236, 242, 255}}};
} // namespace

// Each quarter turn of the compass turns the sky in the picture: each of the
// horizon's marks is drawn where its direction projects through the camera
// of the step (its glyphs' colour around that point), and the east and west
// marks, off the turn's axis, have left where the step before showed them.
// Looked for in the open sky between the reminder banner and the panels
// above the tab bar, where nothing of the interface tints them.
TEST_F(PlayerSkyTour, EachCompassStepShowsTheHorizonsMarksWhereTheHeadingPutsThem)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device";
    // The camera reports of the reveal and of the four steps, in order.
    const char* const shots[] = {"tour-01-revealed.png", "tour-02-east.png", "tour-03-south.png",
                                 "tour-04-west.png", "tour-05-north.png"};
    std::vector<sky_camera::Camera> cameras(std::size(shots));
    for (size_t i = 0; i < cameras.size(); ++i)
        ASSERT_TRUE(sky_camera::ReportedCamera(run.out, i, cameras[i])) << i << "\n" << run.out;
    const auto open = [](const sky_camera::Pixel& p) { return p.y > 200 && p.y < 345; };
    for (size_t step = 1; step < cameras.size(); ++step)
    {
        SCOPED_TRACE(shots[step]);
        const Image& shot = Shot(run, shots[step]);
        ASSERT_EQ(shot.width, 512);
        int seen = 0;
        for (const DirectionMark& mark : kDirectionMarks)
        {
            SCOPED_TRACE(mark.name);
            const auto glyph = [&](const uint8_t* p)
            {
                return std::abs(p[0] - mark.colour[0]) <= 30 && std::abs(p[1] - mark.colour[1]) <= 30 &&
                       std::abs(p[2] - mark.colour[2]) <= 30;
            };
            const std::optional<sky_camera::Pixel> at =
                sky_camera::Project(cameras[step], mark.point, 512, 512);
            ASSERT_TRUE(at.has_value());
            const std::optional<sky_camera::Pixel> before =
                sky_camera::Project(cameras[step - 1], mark.point, 512, 512);
            ASSERT_TRUE(before.has_value());
            if (open(*at))
            {
                ++seen;
                EXPECT_GE(PixelsNear(shot, *at, 4, glyph), 3) << "no mark at " << at->x << "," << at->y;
            }
            if (mark.point.x == 0)
                continue;
            EXPECT_GT(std::hypot(before->x - at->x, before->y - at->y), 60.0);
            if (open(*before))
            {
                EXPECT_EQ(PixelsNear(shot, *before, 4, glyph), 0)
                    << "the mark still stands at " << before->x << "," << before->y;
            }
        }
        // North and south near the turn's axis, and east or west.
        EXPECT_GE(seen, 3);
    }
}

// The detail view's path marker runs along the entry's path: in the detail's
// shot, where the marker stands (its transform report) through the camera,
// its icon shows in its yellow.
TEST_F(PlayerSkyTour, TheDetailViewShowsTheEntrysMovingPathMarker)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device";
    const std::vector<std::string> markers = Reports(run.out, "transform path=Path Marker Prefab(Clone) ");
    ASSERT_EQ(markers.size(), 1u) << run.out;
    sky_camera::Vec position;
    const size_t at = markers[0].find(" position=(");
    ASSERT_NE(at, std::string::npos) << markers[0];
    ASSERT_EQ(std::sscanf(markers[0].c_str() + at, " position=(%lf,%lf,%lf)", &position.x, &position.y,
                          &position.z),
              3)
        << markers[0];
    // The detail's camera is the sixth camera report (after the reveal's and
    // the compass steps').
    sky_camera::Camera camera;
    ASSERT_TRUE(sky_camera::ReportedCamera(run.out, 5, camera)) << run.out;
    const std::optional<sky_camera::Pixel> marker = sky_camera::Project(camera, position, 512, 512);
    ASSERT_TRUE(marker.has_value());
    const Image& detail = Shot(run, "tour-07-detail.png");
    ASSERT_EQ(detail.width, 512);
    const auto yellow = [](const uint8_t* p) { return p[0] > 170 && p[1] > 140 && p[0] > p[2] + 70; };
    EXPECT_GE(PixelsNear(detail, *marker, 6, yellow), 6) << "no marker at " << marker->x << "," << marker->y;
}

// Every screenshot of the tour against its golden, recorded for the renderer
// and GL version the player names (golden/, "PlayerSkyTour-NN-*"). A change
// meant to change the tour's pictures remakes them all with one command (the
// golden helper's write mode; golden/README.md):
//   ORVEX_WRITE_GOLDEN=1 build/ci/Classes/PlayerScreenshotTests
//     --gtest_filter=PlayerSkyTour.EveryScreenshotMatchesItsGolden
TEST_F(PlayerSkyTour, EveryScreenshotMatchesItsGolden)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << run.out;
    ASSERT_EQ(run.shots.size(), TourShotNames().size()) << run.out;
    for (const auto& [name, shot] : run.shots)
    {
        SCOPED_TRACE(name);
        // "tour-07-detail.png" is golden "PlayerSkyTour-07-detail".
        const std::string stem = name.substr(std::string("tour-").size(), name.size() - 9);
        CompareWithGolden(shot, run.out, ("PlayerSkyTour-" + stem).c_str());
    }
}

// The loading panel names the step it waits for: its record, and its line
// drawn inside the panel, which stands over the middle of the screen until
// the reveal.
TEST_F(PlayerSkyTour, TheLoadingPanelShowsTheNameOfTheStepItWaitsFor)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    const auto dumps = ReportedTexts(run.out);
    ASSERT_FALSE(dumps.empty()) << run.out;
    // Frame 20: the loopback replies have come, the last step (the web
    // information) waits.
    const auto step = dumps[0].find("Interface/Loading Panel/Step Text");
    ASSERT_NE(step, dumps[0].end()) << run.out;
    EXPECT_EQ(step->second, "Loading tonight's information");
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device";
    const Image& loading = Shot(run, "tour-00-loading.png");
    const Image& revealed = Shot(run, "tour-01-revealed.png");
    ASSERT_EQ(loading.width, 512);
    ASSERT_EQ(revealed.width, 512);
    // The panel's corners inside it, in its colour while loading, the sky's
    // once revealed.
    for (const auto& [x, y] :
         {std::pair{110, 188}, std::pair{400, 188}, std::pair{110, 324}, std::pair{256, 256}})
    {
        EXPECT_TRUE(HasColour(loading, x, y, kLoadingPanelColour, 2)) << x << "," << y;
        EXPECT_FALSE(HasColour(revealed, x, y, kLoadingPanelColour, 2)) << x << "," << y;
    }
    // The step's line (under the title, the panel's lower half) is inked;
    // once revealed it is gone (the list button's icon stands just left of
    // and below where it began; the horizon's south mark stands in the
    // middle, where the line's middle was).
    EXPECT_GT(InkCount(loading, 165, 276, 392, 298, 120), 200);
    EXPECT_EQ(InkCount(revealed, 165, 276, 240, 298, 120), 0);
    EXPECT_EQ(InkCount(revealed, 290, 276, 392, 298, 120), 0);
}

// A device fix while the steps run reaches the application (the input
// record holds it), though with location services off it keeps the
// network's place.
TEST_F(PlayerSkyTour, TheDeviceFixIsRecordedInTheInput)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> inputs = Reports(run.out, "input ");
    ASSERT_FALSE(inputs.empty()) << run.out;
    EXPECT_NE(inputs[0].find(" location=(47.37690,8.54170,408.00,10.00,15.00) "), std::string::npos)
        << inputs[0];
    EXPECT_NE(run.out.find("Locating through the network"), std::string::npos) << run.out;
}

// The list opens over the sky: its rows one unit apart from the first, a
// unit above the middle, down, each with its body's name over its start's
// day and time; the entry shown is the first row's. The tab bar stands over
// the rows at the screen's bottom: its top edge (and the edge line along
// it) passes between the sixth row's two lines, its name above the bar, its
// day and time under it.
TEST_F(PlayerSkyTour, TheListShowsItsRowsOneUnitApartFromAUnitAboveTheMiddle)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device";
    const Image& list = Shot(run, "tour-06-list.png");
    ASSERT_EQ(list.width, 512);
    constexpr int kFirstRowMiddle = 256 - 51;
    constexpr int kRowsWhole = 5;
    for (int row = 0; row <= kRowsWhole; ++row)
    {
        SCOPED_TRACE("row " + std::to_string(row));
        const int middle = kFirstRowMiddle + row * 51;
        // The row's two lines on the row's panel: its body's name above its
        // middle, its start's day and time below it (right of the list
        // button's icon, which stands at the left edge).
        EXPECT_GT(InkCount(list, 145, middle - 24, 265, middle - 10, 150), 150);
        // (From 4 pixels under the middle: the bar's edge line runs along
        // its top edge, 1 to 3 pixels under the last row's middle.)
        const int dayTimeInk = InkCount(list, 145, middle + 4, 265, middle + 18, 150);
        if (row < kRowsWhole)
            EXPECT_GT(dayTimeInk, 300);
        else
            EXPECT_LT(dayTimeInk, 10) << "the last row's day and time show through the tab bar";
        EXPECT_FALSE(HasColour(list, 300, middle - 12, kSkyColour, 8));
    }
}

// The detail view draws its entry's path line: its sweep across the sky
// left of the middle, under the row's lines, where the list had bare sky.
TEST_F(PlayerSkyTour, TheDetailViewDrawsTheEntrysPathLine)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device";
    const Image& list = Shot(run, "tour-06-list.png");
    const Image& detail = Shot(run, "tour-07-detail.png");
    ASSERT_EQ(detail.width, 512);
    ASSERT_EQ(list.width, 512);
    // Between the row's second line and the web information's first.
    EXPECT_GT(InkCount(detail, 170, 98, 240, 109, 110), 40);
    EXPECT_EQ(InkCount(list, 170, 98, 240, 109, 110), 0);
}

// The countdown runs where it is shown: the row's countdown line is drawn
// anew between the detail's opening and the countdown's shot, the label
// beside the banner's countdown stays as it was.
TEST_F(PlayerSkyTour, TheCountdownsLineChangesWithTheSeconds)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device";
    const Image& opened = Shot(run, "tour-07-detail.png");
    const Image& later = Shot(run, "tour-09-countdown.png");
    ASSERT_EQ(opened.width, 512);
    ASSERT_EQ(later.width, 512);
    EXPECT_NE(RegionText(opened, 113, 84, 136, 14), RegionText(later, 113, 84, 136, 14));
    EXPECT_GT(InkCount(later, 113, 84, 248, 97, 80), 100);
    EXPECT_EQ(RegionText(opened, 95, 153, 76, 10), RegionText(later, 95, 153, 76, 10));
}

// The detail's reminder button sets the entry's reminder: the row's
// reminder mark pops in beside its clocks.
TEST_F(PlayerSkyTour, TheReminderButtonShowsTheRowsReminderMark)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device";
    const Image& before = Shot(run, "tour-09-countdown.png");
    const Image& after = Shot(run, "tour-10-reminder.png");
    ASSERT_EQ(after.width, 512);
    ASSERT_EQ(before.width, 512);
    // The bell stands where the row's band was bare: inked after, nothing
    // before.
    EXPECT_TRUE(HasColour(before, 385, 80, kDetailBandColour, 2));
    EXPECT_EQ(InkCount(before, 378, 70, 396, 88, 80), 0);
    EXPECT_GT(InkCount(after, 378, 70, 396, 88, 80), 40);
}

// The settings step shows the settings' screen, not the detail view it was
// reached from: its panel stands over most of the screen, and the reminder
// mode's label (back at mornings after the four presses) is inked under the
// tips.
TEST_F(PlayerSkyTour, TheSettingsStepShowsTheSettingsPanelWithTheModesLabel)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device";
    const Image& before = Shot(run, "tour-10-reminder.png");
    const Image& after = Shot(run, "tour-11-settings.png");
    ASSERT_EQ(after.width, 512);
    ASSERT_EQ(before.width, 512);
    size_t differing = 0;
    for (size_t i = 0; i < after.rgb.size(); i += 3)
        differing +=
            std::equal(after.rgb.begin() + i, after.rgb.begin() + i + 3, before.rgb.begin() + i) ? 0 : 1;
    EXPECT_GT(differing, after.rgb.size() / 3 / 5) << "pixels that changed from the detail view";
    // The label's line (1.5 units above the middle, centred).
    EXPECT_GT(InkCount(after, 180, 170, 332, 188, 150), 40);
}

// The swipe moves the page strip on by a page, as the picture shows: the
// sky page's buttons are gone, the location page's title stands where the
// sky page's was.
TEST_F(PlayerSkyTour, TheSwipeBringsTheNextPageWhereTheSkysPageWas)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device";
    const Image& sky = Shot(run, "tour-05-north.png");
    const Image& swiped = Shot(run, "tour-14-swiped.png");
    ASSERT_EQ(swiped.width, 512);
    ASSERT_EQ(sky.width, 512);
    // The sky page's list button (left, above the entry actions).
    EXPECT_FALSE(HasColour(sky, 123, 307, kSkyColour, 8));
    EXPECT_TRUE(HasColour(swiped, 123, 307, kSkyColour, 2));
    // The page's title line.
    EXPECT_NE(RegionText(sky, 153, 350, 206, 28), RegionText(swiped, 153, 350, 206, 28));
    EXPECT_GT(InkCount(swiped, 153, 350, 358, 377, 150), 100);
}

// Each view shows its own panels alone: the snapshot's card and caption stand
// over the dimmed screen, the detail's band behind the entry's actions gone
// with them (beside the card's lower edge, and from the capture on the
// card); the "Your place" page shows its place panel (6 units wide, 1.5
// above the middle) over the sky, before and after a pause.
TEST_F(PlayerSkyTour, EachViewShowsItsOwnPanelsWhereThePanelsStand)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device";
    constexpr std::array<int, 3> kDimmedSkyColour = {2, 2, 8};
    constexpr std::array<int, 3> kPlacePanelColour = {13, 24, 62};
    constexpr std::array<int, 3> kCardFrameColour = {217, 224, 242};
    struct Point
    {
        const char* shot;
        int x, y;
        std::array<int, 3> colour;
        const char* what;
    };
    const Point points[] = {
        {"tour-12-snapshot.png", 110, 415, kDimmedSkyColour, "left of the card's lower edge"},
        {"tour-12-snapshot.png", 396, 415, kDimmedSkyColour, "right of the card's lower edge"},
        {"tour-12-snapshot.png", 255, 400, kDimmedSkyColour, "the capture's actions' place on the card"},
        {"tour-12-snapshot.png", 125, 300, kCardFrameColour, "the card's frame at its left"},
        {"tour-12-snapshot.png", 386, 300, kCardFrameColour, "the card's frame at its right"},
        {"tour-14-swiped.png", 120, 180, kPlacePanelColour, "the place panel's left"},
        {"tour-14-swiped.png", 390, 200, kPlacePanelColour, "the place panel's right"},
        {"tour-15-resumed.png", 120, 180, kPlacePanelColour, "the place panel after the pause"},
        {"tour-14-swiped.png", 30, 180, kSkyColour, "the sky beside the place panel"}};
    for (const Point& point : points)
    {
        const Image& shot = Shot(run, point.shot);
        ASSERT_EQ(shot.width, 512) << point.shot;
        const uint8_t* pixel = At(shot, point.x, point.y);
        EXPECT_TRUE(HasColour(shot, point.x, point.y, point.colour, 2))
            << point.shot << ", " << point.what << ": " << int(pixel[0]) << " " << int(pixel[1]) << " "
            << int(pixel[2]);
    }
}

// Paused and resumed, the application draws again what it showed before the
// pause, and its clock has gone on with the frames.
TEST_F(PlayerSkyTour, AfterPauseAndResumeTheSameViewIsDrawnAndTheClockGoesOn)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> clocks = Reports(run.out, "clock ");
    ASSERT_EQ(clocks.size(), 2u) << run.out;
    EXPECT_EQ(UnixOf(clocks[1].substr(clocks[1].find("utc=") + 4)), kTourStart + 2780 / 60) << clocks[1];
    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device";
    const Image& before = Shot(run, "tour-14-swiped.png");
    const Image& after = Shot(run, "tour-15-resumed.png");
    ASSERT_EQ(after.width, 512);
    ASSERT_EQ(before.width, 512);
    size_t differing = 0;
    for (size_t i = 0; i < after.rgb.size(); i += 3)
        differing +=
            std::equal(after.rgb.begin() + i, after.rgb.begin() + i + 3, before.rgb.begin() + i) ? 0 : 1;
    EXPECT_LT(differing, after.rgb.size() / 3 / 50) << "pixels that changed over the pause";
    EXPECT_GT(InkCount(after, 153, 350, 358, 377, 150), 100);
}

namespace
{
// "h:mmPM", the clock as a day word's time gives it.
std::string DayClockText(long long wallSeconds)
{
    std::string text = ClockText(wallSeconds);
    text.erase(text.find(" ("), 2);
    text.pop_back();
    return text;
}

// The eight compass points' label of a direction, each covering 45 degrees
// centred on its point.
const char* CompassPoint(double degrees)
{
    static const char* const kPoints[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    return kPoints[static_cast<int>(std::floor(std::fmod(degrees + 22.5, 360.0) / 45.0)) % 8];
}
} // namespace

// Scrolled to its end, the list opens its thirteenth row: the detail shows
// that entry, the services' thirteenth (a pass of the next afternoon), not
// the first entry the detail showed before. Its texts as recorded, and
// their two lines drawn over and under the opened row's middle, where the
// first entry's stood with other texts and the list before the tap showed
// bare sky.
TEST_F(PlayerSkyTour, TheListsLateEntryOpensItsOwnDetail)
{
    const TourRun& run = Tour();
    ASSERT_EQ(run.status, 0) << run.out;
    const long long offset = ReportedZoneOffset(run.out);
    ASSERT_EQ(offset, 2 * 3600) << run.out;
    const std::vector<EntryLine> entries = ParseEntries(run.entries);
    ASSERT_EQ(entries.size(), 16u) << run.entries;
    const EntryLine& late = entries[12];
    const long long start = late.start + kEntryStartMargin;
    // The dump at frame 2300, after the reveal's, the countdown's and the
    // reminder mode's.
    const auto dumps = ReportedTexts(run.out);
    ASSERT_GE(dumps.size(), 9u) << run.out;
    auto text = [&](const std::string& part)
    {
        const std::string path = "Interface/Tab Content/List Panel/Entry List/EntryList/EntryRow12/Row 13 " +
                                 part + "/Row 13 " + part + " Text";
        const auto found = dumps[8].find(path);
        return found == dumps[8].end() ? std::string("(none)") : found->second;
    };
    EXPECT_EQ(text("Day Time"), "Tomorrow " + DayClockText(start + offset) + " ");
    EXPECT_EQ(text("Start Clock"), ClockText(start + offset) + " ");
    EXPECT_EQ(text("Key Clock"), ClockText(late.key + offset) + " ");
    EXPECT_EQ(text("Value"), late.value);
    EXPECT_EQ(text("Direction"), CompassPoint(late.riseAzimuth));
    const long long now = kTourStart + static_cast<long long>(2300 / kFramesPerSecond);
    EXPECT_NEAR(CountdownSeconds(text("Countdown")), start - now, 1) << text("Countdown");

    if (GoldenKey(run.out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device";
    const Image& list = Shot(run, "tour-13-list.png");
    const Image& first = Shot(run, "tour-07-detail.png");
    const Image& detail = Shot(run, "tour-13b-late-entry.png");
    ASSERT_EQ(list.width, 512);
    ASSERT_EQ(first.width, 512);
    ASSERT_EQ(detail.width, 512);
    // The opened row where the detail keeps it (its second record; the
    // first is the scrolled list's), in pixels from the top: the interface's
    // ten units each way over the 512 pixels.
    const std::vector<std::string> places =
        Reports(run.out, "transform path=Interface/Tab Content/List Panel/Entry List/EntryList/EntryRow12 ");
    ASSERT_EQ(places.size(), 2u) << run.out;
    float x = 0, y = 0, z = 0;
    const size_t at = places[1].find(" position=(");
    ASSERT_NE(at, std::string::npos) << places[1];
    ASSERT_EQ(std::sscanf(places[1].c_str() + at, " position=(%f,%f,%f)", &x, &y, &z), 3) << places[1];
    const int middle = static_cast<int>(std::lround(256.0 - 51.2 * y));
    ASSERT_GT(middle, 20) << places[1];
    // The row's lines over and under its middle: its day, time and clocks;
    // its countdown, value and direction.
    for (const auto& [top, bottom] : {std::pair{middle - 17, middle - 3}, std::pair{middle + 5, middle + 17}})
    {
        SCOPED_TRACE("rows " + std::to_string(top) + " to " + std::to_string(bottom));
        EXPECT_GT(InkCount(detail, 100, top, 372, bottom, 90), 300);
        EXPECT_EQ(InkCount(list, 100, top, 372, bottom, 90), 0);
        EXPECT_TRUE(RegionText(detail, 100, top, 273, bottom - top + 1) !=
                    RegionText(first, 100, top, 273, bottom - top + 1))
            << "the first entry's line is drawn there";
    }
}
