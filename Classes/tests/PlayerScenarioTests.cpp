// The scenario format read into its records: a file with every key, and the
// touches checked against the screen.
#include <gtest/gtest.h>

#include "Classes/PlayerScenario.h"
#include "Classes/tests/PlayerRunSupport.h"

#include <fstream>

namespace
{
using player_run::TemporaryFolder;

// Checks the parsed scenario in two passes: the settings one by one, then every step against a
// table of when it runs and what it does. After that, chosen steps are read by index for their
// arguments, so a step inserted in every-key.scenario shifts both the table and those indices.
TEST(PlayerScenario, AFileWithEveryKeyReadsIntoItsSettingsAndSteps)
{
    PlayerScenario scenario;
    std::string error;
    // The path is joined by literal concatenation, so ORVEX_SCENARIO_DIR must expand to a string
    // literal.
    ASSERT_TRUE(ParsePlayerScenario(ORVEX_SCENARIO_DIR "/every-key.scenario", scenario, error)) << error;

    EXPECT_TRUE(scenario.hasStartTime);
    // 2016-11-02 09:00:00 UTC in class-library ticks.
    EXPECT_EQ(scenario.startTicks, 621355968000000000LL + 1478077200LL * 10000000LL);
    EXPECT_EQ(scenario.zone, "Europe/Berlin");
    EXPECT_EQ(scenario.deviceModel, "iPhone8,1");
    EXPECT_EQ(scenario.screenWidth, 750);
    EXPECT_EQ(scenario.screenHeight, 1334);
    EXPECT_EQ(scenario.screenScale, 2.0);
    EXPECT_EQ(scenario.screenDpi, 326.0);
    EXPECT_TRUE(scenario.hasReachability);
    EXPECT_EQ(scenario.reachability, ios::Reachability::kWiFi);
    EXPECT_TRUE(scenario.hasLocationServices && scenario.locationServicesOn);
    EXPECT_TRUE(scenario.hasAuthorization && scenario.asksWhenInUseAuthorization);
    EXPECT_TRUE(scenario.hasSensors && scenario.compass && scenario.gyroscope && scenario.accelerometer);
    // A vector of pairs makes the order of the preferences count too. The values show that a space
    // inside a value and a # in the middle of one are kept.
    const std::vector<std::pair<std::string, std::string>> preferences = {
        {"SkyServiceRoot", "http://127.0.0.1:8080/sky root"}, {"Greeting", "hello # not a comment"}};
    EXPECT_EQ(scenario.preferences, preferences);

    struct Expected
    {
        bool atFrame;
        // A frame number when atFrame is true, otherwise seconds: {true, 2} is frame 2, while
        // {false, 2} is two seconds.
        double when;
        ScenarioAction action;
    };
    // Order is part of the check: the three sensor steps of frame 7 must come out as compass,
    // gyroscope, acceleration.
    const Expected expected[] = {
        {true, 0, ScenarioAction::kReport},
        {true, 2, ScenarioAction::kTouch},
        {true, 3, ScenarioAction::kTouch},
        {true, 4, ScenarioAction::kTouch},
        {true, 5, ScenarioAction::kTouch},
        {true, 5, ScenarioAction::kTouch},
        {true, 6, ScenarioAction::kTouch},
        {true, 7, ScenarioAction::kCompass},
        {true, 7, ScenarioAction::kGyroscope},
        {true, 7, ScenarioAction::kAcceleration},
        {true, 8, ScenarioAction::kLocation},
        {true, 8, ScenarioAction::kLocationError},
        {true, 9, ScenarioAction::kReachability},
        {true, 10, ScenarioAction::kResignActive},
        {true, 11, ScenarioAction::kEnterBackground},
        {true, 12, ScenarioAction::kEnterForeground},
        {true, 13, ScenarioAction::kBecomeActive},
        {true, 14, ScenarioAction::kKeyboardText},
        {true, 14, ScenarioAction::kKeyboardReturn},
        {true, 15, ScenarioAction::kScreenshot},
        {true, 15, ScenarioAction::kReport},
        {true, 15, ScenarioAction::kReport},
        {true, 15, ScenarioAction::kReport},
        {true, 15, ScenarioAction::kReport},
        {true, 15, ScenarioAction::kReport},
        {true, 15, ScenarioAction::kReport},
        {true, 15, ScenarioAction::kReport},
        {false, 1.5, ScenarioAction::kReport},
        {false, 2, ScenarioAction::kQuit},
    };
    // Must stop the test on a mismatch, since the loop and the fixed indices below, up to 26,
    // would otherwise read past the end of the steps.
    ASSERT_EQ(scenario.steps.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        // Adds the step's line in the scenario file to any failure in this pass.
        SCOPED_TRACE(scenario.steps[i].line);
        EXPECT_EQ(scenario.steps[i].atFrame, expected[i].atFrame);
        // Compares the field that atFrame selects. The cast gives both branches one type, so frame
        // 15 is compared as 15.0 and the report at 1.5 seconds as 1.5.
        EXPECT_EQ(scenario.steps[i].atFrame ? double(scenario.steps[i].frame) : scenario.steps[i].seconds,
                  expected[i].when);
        EXPECT_EQ(scenario.steps[i].action, expected[i].action);
    }
    const PlayerScenarioStep& moved = scenario.steps[2];
    EXPECT_EQ(moved.line, 19);
    EXPECT_EQ(moved.finger, 0);
    EXPECT_EQ(moved.phase, 1);
    EXPECT_EQ(moved.values[0], 120.5);
    EXPECT_EQ(moved.values[1], 210.0);
    EXPECT_EQ(moved.tapCount, 2);
    EXPECT_EQ(scenario.steps[1].tapCount, 1);
    EXPECT_EQ(scenario.steps[6].phase, 4);
    EXPECT_EQ(scenario.steps[7].values[0], 90.0);
    EXPECT_EQ(scenario.steps[7].values[1], 92.5);
    // Neither -0.2 nor its float rounding is exact in binary, so equality holds only if the value
    // is kept in double precision.
    EXPECT_EQ(scenario.steps[8].values[1], -0.2);
    EXPECT_EQ(scenario.steps[9].values[1], -1.0);
    const double fix[5] = {52.52, 13.405, 34, 10, 15};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(scenario.steps[10].values[i], fix[i]);
    EXPECT_EQ(scenario.steps[11].errorCode, 1);
    EXPECT_EQ(scenario.steps[12].reachability, ios::Reachability::kNone);
    EXPECT_EQ(scenario.steps[17].text, "Hello, world");
    EXPECT_EQ(scenario.steps[19].text, "shot-15.png");
    // Steps 20 to 26 share frame 15 and the action kReport, so the table cannot tell them apart;
    // the report kind does, and the text where a report names its subject.
    EXPECT_EQ(scenario.steps[20].report, ScenarioReport::kCamera);
    EXPECT_EQ(scenario.steps[21].report, ScenarioReport::kTexts);
    EXPECT_EQ(scenario.steps[22].report, ScenarioReport::kInput);
    EXPECT_EQ(scenario.steps[23].report, ScenarioReport::kPreference);
    EXPECT_EQ(scenario.steps[23].text, "Greeting");
    EXPECT_EQ(scenario.steps[24].report, ScenarioReport::kNotifications);
    EXPECT_EQ(scenario.steps[25].report, ScenarioReport::kTransform);
    EXPECT_EQ(scenario.steps[25].text, "Camera Rig/Sky Camera");
    EXPECT_EQ(scenario.steps[26].report, ScenarioReport::kLayout);
    EXPECT_EQ(scenario.steps[0].report, ScenarioReport::kClock);
}

// Each case is written to a file and parsed. A refusal must begin with path, line, key and reason
// and also quote the whole time; an accepted time must give the exact ticks.
TEST(PlayerScenario, TheStartTimeIsRefusedForAnyFieldOutOfRangeWithFileLineAndKey)
{
    struct Case
    {
        const char* time;
        const char* message; // empty: read, at unixSeconds
        int64_t unixSeconds;
    };
    // The "no such day" rows pass the 01 to 31 check but not the calendar: 1900 divides by 100 and
    // not by 400, so it has no 29 February, while 2000 has one.
    const Case cases[] = {
        {"2026-03-20T18:-1:00Z", "the minute must be from 00 to 59, not '-1'", 0},
        {"2026-03-20T18:00:-1Z", "the second must be from 00 to 59, not '-1'", 0},
        {"2026-03-20T-1:00:00Z", "the hour must be from 00 to 23, not '-1'", 0},
        {"2026-03-20T24:00:00Z", "the hour must be from 00 to 23, not '24'", 0},
        {"2026-03-20T18:60:00Z", "the minute must be from 00 to 59, not '60'", 0},
        {"2026-03-20T18:00:60Z", "the second must be from 00 to 59, not '60'", 0},
        {"2026-03-20T1a:00:00Z", "the hour must be from 00 to 23, not '1a'", 0},
        {"2026-13-20T18:00:00Z", "the month must be from 01 to 12, not '13'", 0},
        {"2026-00-20T18:00:00Z", "the month must be from 01 to 12, not '00'", 0},
        {"2026-03-00T18:00:00Z", "the day must be from 01 to 31, not '00'", 0},
        {"2026-03-32T18:00:00Z", "the day must be from 01 to 31, not '32'", 0},
        {"0000-03-20T18:00:00Z", "the year must be from 0001 to 9999, not '0000'", 0},
        {"2026-02-30T18:00:00Z", "no such day", 0},
        {"2026-04-31T18:00:00Z", "no such day", 0},
        {"2026-02-29T18:00:00Z", "no such day", 0},
        {"1900-02-29T18:00:00Z", "no such day", 0},
        {"2026-03-20t18:00:00Z", "a UTC time must read YYYY-MM-DDThh:mm:ssZ", 0},
        {"2026-03-20T18:00:00", "a UTC time must read YYYY-MM-DDThh:mm:ssZ", 0},
        // The ends of each range, and the leap days that exist.
        {"2024-02-29T23:59:59Z", "", 1709251199},
        {"2000-02-29T00:00:00Z", "", 951782400},
        {"2026-12-31T00:00:00Z", "", 1798675200},
        {"1970-01-01T00:00:00Z", "", 0},
    };
    TemporaryFolder folder;
    const std::string path = (folder.Path() / "start.scenario").string();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        std::ofstream(path) << "# when the run starts\nstart " << c.time << "\n";
        // A new scenario for each case, so no start time carries over from an earlier one.
        PlayerScenario scenario;
        std::string error;
        const bool read = ParsePlayerScenario(path, scenario, error);
        // The empty message marks an accepted time, as unixSeconds cannot: 0 is also the right
        // answer for 1970-01-01T00:00:00Z.
        if (*c.message == '\0')
        {
            ASSERT_TRUE(read) << error;
            // Unix seconds become 100 ns ticks counted from year 1: 951782400 gives
            // 621355968000000000 + 9517824000000000 = 630873792000000000.
            EXPECT_EQ(scenario.startTicks, 621355968000000000LL + c.unixSeconds * 10000000LL);
            continue;
        }
        EXPECT_FALSE(read);
        const std::string head = path + ":2: start: " + c.message;
        // Only the beginning is compared, which leaves the wording after the reason free. A
        // shorter error is no problem, as substr clamps the length.
        EXPECT_EQ(error.substr(0, head.size()), head) << error;
        EXPECT_NE(error.find(std::string("'") + c.time + "'"), std::string::npos) << error;
    }
}

// Parsing accepts both touches; the bounds are applied by the separate check, which is given the
// screen size.
TEST(PlayerScenario, TouchesAreCheckedAgainstTheScreenInPixels)
{
    TemporaryFolder folder;
    const std::string path = (folder.Path() / "touch.scenario").string();
    // On a 640x960 screen, (639, 959) is the last pixel and x = 640 is one column past the edge.
    std::ofstream(path) << "frame 1 touch 0 began 639 959\nframe 2 touch 0 ended 640 100\n";
    PlayerScenario scenario;
    std::string error;
    ASSERT_TRUE(ParsePlayerScenario(path, scenario, error)) << error;
    EXPECT_FALSE(CheckScenarioTouchesOnScreen(scenario, 640, 960, error));
    EXPECT_EQ(error, path + ":2: touch: (640, 100) is outside the screen of 640x960 pixels");
    // One more column makes x = 640 the last valid one, so the same scenario now passes.
    EXPECT_TRUE(CheckScenarioTouchesOnScreen(scenario, 641, 960, error)) << error;
}
} // namespace
