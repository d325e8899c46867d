/*
 * Checks a clock script's time fields, texts and alerts under a clock and a time zone that each
 * test sets. With both held still, the expected numbers and strings are plain constants. A test
 * builds the clock scene, calls the clock directly or steps the world to let its scheduled refresh
 * run, and then reads the clock's fields and the counters of the scene's other objects. Where zone
 * values matter the zone comes first, then StartClock, which takes the offset, then Refresh, which
 * uses it.
 */
#include "Platform/Zembla/corlib/DateTimeText.h"
#include "Platform/Zembla/tests/ZemblaTestSupport.h"
#include "Platform/iOS/UIKit/Device.h"
#include "Testing/LogCapture.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/ClockTexts.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/tests/ClockTestScene.h"

#include <optional>
#include <string>

using namespace sky_test;
using app_scripts::TimeKeeper;
using zembla::DateTime;
using zembla::String;
using zembla::testing::ScopedClock;
using zembla::testing::ScopedTimeZone;

namespace
{
using TimeKeeperTest = ClockWorldTest;

// Keeps a null text apart from an empty one, since both occur as results: MinutesUntilText can
// give null, and a countdown that has run out gives "".
std::optional<std::string> Utf8(const zembla::Ref<String>& text)
{
    if (text.IsNull())
        return std::nullopt;
    return text->ToUtf8();
}

// The opening tag alone; Part adds the closing tag where the text has one.
std::string Colour(const char* hex)
{
    return std::string("<color=#") + hex + ">";
}

// One countdown part: number in the first colour, unit word in the second.
std::string Part(const char* number, const char* unit, const char* numberHex = "FF0000",
                 const char* unitHex = "00FF00")
{
    // Each part begins with its own space, so parts can simply be joined. The number's colour is
    // closed but the unit's is not, and the unit argument brings the space before its word.
    return " " + Colour(numberHex) + number + "</color>" + Colour(unitHex) + unit;
}
} // namespace

TEST_F(TimeKeeperTest, RefreshAgreesWithTheZoneDatabaseAcrossBothSummerTimeChanges)
{
    ScopedTimeZone berlin("Europe/Berlin");
    // Expected values from Python's zoneinfo for Europe/Berlin.
    struct Case
    {
        int64_t unix;
        int utcHour, utcMinute, utcSecond;
        int localHour, localMinute, localSecond;
        int offsetHours;
        int64_t textUnix; // the UTC reading taken as Berlin wall time
    };
    // The pairs around a change are one second apart. In textUnix the UTC reading is taken as wall
    // time, so its shift follows the offset valid at that reading: the first second of summer time
    // reads 1:00:00, still winter time in Berlin, and is 3600 behind although the offset is
    // already 2. The first second of winter time is likewise still 7200 behind.
    const Case cases[] = {
        {1452865507, 13, 45, 7, 14, 45, 7, 1, 1452861907}, // winter day
        {1477224030, 12, 0, 30, 14, 0, 30, 2, 1477216830}, // summer day, 2016-10-23
        {1459040399, 0, 59, 59, 1, 59, 59, 1, 1459036799}, // the last second of winter time
        {1459040400, 1, 0, 0, 3, 0, 0, 2, 1459036800},     // the first of summer time
        {1477789199, 0, 59, 59, 2, 59, 59, 2, 1477781999}, // the last second of summer time
        {1477789200, 1, 0, 0, 2, 0, 0, 1, 1477782000},     // winter time again
    };
    ClockScene scene = BuildClockScene(World());
    TimeKeeper* clock = scene.clock;
    for (const Case& c : cases)
    {
        // Lives for one pass, so each case starts from its own instant.
        ScopedClock now(c.unix);
        now.AdvanceSeconds(0.25); // the parts and seconds are whole
        // Called for each case because the offset is taken at the start, not at a refresh; without
        // it the summer cases would keep the winter offset.
        clock->StartClock();
        clock->Refresh();
        EXPECT_EQ(clock->unixSeconds, c.unix);
        EXPECT_EQ(clock->utcHour, c.utcHour);
        EXPECT_EQ(clock->utcMinute, c.utcMinute);
        EXPECT_EQ(clock->utcSecond, c.utcSecond);
        // For the first case 13 x 3600 + 45 x 60 + 7 = 49507.
        EXPECT_EQ(clock->utcSecondOfDay, c.utcHour * 3600 + c.utcMinute * 60 + c.utcSecond);
        // Divided as double and narrowed afterwards, so the expected value is rounded once.
        EXPECT_FLOAT_EQ(clock->utcDayFraction, static_cast<float>(clock->utcSecondOfDay / 86400.0));
        EXPECT_EQ(clock->localHour, c.localHour) << c.unix;
        EXPECT_EQ(clock->localMinute, c.localMinute);
        EXPECT_EQ(clock->localSecond, c.localSecond);
        EXPECT_EQ(clock->localNow.get_Kind(), zembla::DateTimeKind::Local);
        EXPECT_EQ(clock->utcOffsetHours, c.offsetHours) << c.unix;
        EXPECT_EQ(clock->zoneNow.get_Hour(), c.localHour) << c.unix;
        // zoneNow shows the zone's wall time but is marked Utc, unlike localNow above. Converting
        // it once more would shift it a second time.
        EXPECT_EQ(clock->zoneNow.get_Kind(), zembla::DateTimeKind::Utc);
        EXPECT_EQ(clock->textUnixSeconds, c.textUnix) << Utf8(clock->utcNowText).value_or("null");
        // The default text parses back to the same second.
        EXPECT_EQ(DateTime::Parse(clock->utcNowText), UtcAt(c.unix));
    }
    // One update for each Refresh. The world is not stepped here, so the ticks that StartClock
    // schedules add none.
    EXPECT_EQ(scene.controller->clockUpdates, static_cast<int32_t>(std::size(cases)));
    // 2016-10-23 at UTC+2: the text's seconds are 7200 behind.
    ScopedClock now(1477224030);
    clock->StartClock();
    clock->Refresh();
    EXPECT_EQ(clock->textUnixSeconds, clock->unixSeconds - 7200);
}

TEST_F(TimeKeeperTest, StartingTwiceSchedulesOneTickButTakesTheOffsetAgain)
{
    ScopedClock now(1477224030);
    ClockScene scene = BuildClockScene(World());
    TimeKeeper* clock = scene.clock;
    // Looks the label up at each call, so it reads the text as it is after the latest start.
    const auto offsetLabel = []
    {
        return Utf8(zembla::Ref<text_kit::TextKitBase>::FromObject(
                        app_scripts::UiTextRefs::instance->zoneOffsetText.AsObject())
                        ->get_text());
    };
    {
        // The block ends this zone before the next one is set, so the two do not overlap.
        ScopedTimeZone berlin("Europe/Berlin");
        clock->StartClock();
        EXPECT_EQ(clock->utcOffsetHours, 2);
        EXPECT_EQ(offsetLabel(), "2 hours");
    }
    ScopedTimeZone newYork("America/New_York");
    // The clock already runs and is not stopped in between, which is the case that could schedule
    // a second tick.
    clock->StartClock();
    EXPECT_EQ(clock->utcOffsetHours, -4);
    EXPECT_EQ(offsetLabel(), "-4 hours");
    EXPECT_EQ(clock->utcOffset.get_TotalSeconds(), -4 * 3600.0);
    EXPECT_TRUE(clock->clockRunning);
    World().StepSeconds(3.5);
    // First at the next invocation pass, then once a second: one schedule.
    EXPECT_GE(scene.controller->clockUpdates, 3);
    // Ticks at about 0, 1, 2 and 3 seconds make four, or three if the first falls late. Two
    // schedules would give about twice as many.
    EXPECT_LE(scene.controller->clockUpdates, 4);

    clock->StopClock();
    EXPECT_FALSE(clock->clockRunning);
    // Taken after the stop, so any tick that still came in the next two seconds would show as a
    // difference.
    const int32_t stopped = scene.controller->clockUpdates;
    World().StepSeconds(2.0);
    EXPECT_EQ(scene.controller->clockUpdates, stopped);
}

TEST_F(TimeKeeperTest, EachRefreshShowsTheLocalClockTimeOnTheControllersLabel)
{
    ScopedTimeZone berlin("Europe/Berlin");
    ScopedClock now(1477224030); // 14:00:30 in Berlin
    ClockScene scene = BuildClockScene(World());
    const struct
    {
        int32_t use24;
        const char* text;
    } cases[] = {{0, "2:00 (PM)"}, {1, "14:00"}};
    for (const auto& c : cases)
    {
        // Changed between two refreshes of the same clock, so the setting must be read at each
        // refresh and not kept from the start.
        scene.settings->use24HourClock = c.use24;
        scene.clock->Refresh();
        EXPECT_EQ(Utf8(scene.controller->clockText->get_text()), c.text);
    }
    // The controller does not test the label for null. A scene that refreshes its clock therefore
    // needs one.
    scene.controller->clockText = nullptr;
    EXPECT_EQ(zembla::testing::RaisedClassName([&] { scene.controller->UpdateClockText(); }),
              "System.NullReferenceException");
}

TEST_F(TimeKeeperTest, WithoutTheOffsetLabelTheClockDoesNotStart)
{
    ScopedClock now(1477224030);
    ClockScene scene = BuildClockScene(World());
    app_scripts::UiTextRefs::instance->zoneOffsetText = nullptr;
    EXPECT_EQ(zembla::testing::RaisedClassName([&] { scene.clock->StartClock(); }),
              "System.NullReferenceException");
    // The offset label is written before the clock counts as running, so a failed start leaves it
    // stopped.
    EXPECT_FALSE(scene.clock->clockRunning);
}

TEST_F(TimeKeeperTest, CountdownTextsShowEachUnitInThePaletteColours)
{
    const int64_t start = 1477224030;
    ScopedClock now(start);
    ClockScene scene = BuildClockScene(World());
    struct Case
    {
        int64_t secondsAhead;
        std::string text;
    };
    // Units that are zero are left out: 86700 seconds is one day and 5 minutes, with no hours or
    // seconds shown. A value of 1 takes the singular word, as in the second case, where 61 seconds
    // become 1 minute and 1 second. At zero and below the text is empty, not null.
    const Case cases[] = {
        {86400 + 300, Part("1", " day") + Part("5", " minutes")},
        {2 * 86400 + 3600 + 61,
         Part("2", " days") + Part("1", " hour") + Part("1", " minute") + Part("1", " second")},
        {12 * 3600 + 30, Part("12", " hours") + Part("30", " seconds")},
        {59, Part("59", " seconds")},
        {9, Part("9", " seconds")},
        {0, ""},
        {-5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(scene.clock->CountdownText(scene.clock, UtcAt(start + c.secondsAhead), 0)), c.text)
            << c.secondsAhead;
    // A tagged owner takes its palette position, one lower than the tag's.
    app_scripts::PaletteIndexTag* tag =
        World().AddScript<app_scripts::PaletteIndexTag>(scene.effect->get_gameObject());
    // Tag 2 means position 1, so the number takes palette entry 1 and the unit entry 2. Without a
    // tag, position 0 gives entries 0 and 1, the colours Part uses by default.
    tag->paletteIndex = 2;
    EXPECT_EQ(Utf8(scene.clock->CountdownText(scene.effect, UtcAt(start + 5), 0)),
              Part("5", " seconds", "00FF00", "0000FF"));
}

TEST_F(TimeKeeperTest, DayWordsFollowTheZoneDateAndTheThresholdHours)
{
    ScopedTimeZone berlin("Europe/Berlin");
    const int64_t noonLocal = UnixSeconds(2016, 10, 23, 10, 0, 0); // 12:00 in Berlin
    ScopedClock now(noonLocal);
    ClockScene scene = BuildClockScene(World());
    TimeKeeper* clock = scene.clock;
    clock->StartClock();
    // Start and refresh come first because the day words compare with the clock's own zone time,
    // which these two calls fill in.
    clock->Refresh();
    struct Case
    {
        int64_t utc;
        const char* evening;
        const char* afternoon;
    };
    // The date decides first, and by the local day: 22:00 UTC is already midnight of the next day
    // at UTC+2 and reads "Tomorrow". Within today the hour decides, 18 for the evening word and 12
    // for the afternoon word, each counting from the full hour. Hours already past still read
    // "Today", but the day before gets its date.
    const Case cases[] = {
        {UnixSeconds(2016, 10, 23, 16, 0, 0), "Tonight", "Tonight"},   // 18:00 local
        {UnixSeconds(2016, 10, 23, 15, 59, 0), "Today", "Tonight"},    // 17:59
        {UnixSeconds(2016, 10, 23, 10, 0, 0), "Today", "Tonight"},     // 12:00
        {UnixSeconds(2016, 10, 23, 9, 59, 0), "Today", "Today"},       // 11:59
        {UnixSeconds(2016, 10, 22, 22, 0, 0), "Today", "Today"},       // 00:00
        {UnixSeconds(2016, 10, 23, 22, 0, 0), "Tomorrow", "Tomorrow"}, // 00:00 the next day
        {UnixSeconds(2016, 10, 24, 21, 59, 0), "Tomorrow", "Tomorrow"},
        {UnixSeconds(2016, 10, 24, 22, 0, 0), "Tue Oct 25", "Tue Oct 25"},
        {UnixSeconds(2016, 10, 22, 21, 59, 0), "Sat Oct 22", "Sat Oct 22"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Utf8(clock->DayWordEvening(UtcAt(c.utc))), c.evening) << c.utc;
        EXPECT_EQ(Utf8(clock->DayWordAfternoon(UtcAt(c.utc))), c.afternoon) << c.utc;
    }
    // The separators belong to these texts: the first two end in a space, and the third also
    // begins with one.
    EXPECT_EQ(Utf8(clock->DayWordAndTime(UtcAt(UnixSeconds(2016, 10, 23, 16, 0, 0)))), "Tonight 6:00PM ");
    EXPECT_EQ(Utf8(clock->ClockTimeText(UtcAt(UnixSeconds(2016, 10, 23, 7, 5, 0)))), "9:05 (AM) ");
    EXPECT_EQ(Utf8(clock->SeparatedClockTime(UtcAt(UnixSeconds(2016, 10, 23, 7, 5, 0)))), " 9:05 (AM) ");
}

TEST_F(TimeKeeperTest, ClockTimesShrinkThePaddedHourAndKeepTheDesignatorOffTheDayClock)
{
    ClockScene scene = BuildClockScene(World());
    struct Case
    {
        int hour, minute;
        bool use24;
        bool compact;
        const char* text;
    };
    // The 12-hour clock drops the padding zero, 02 to 2, but keeps 10 whole and shows hour 0 as
    // 12. The compact form takes away the space and the brackets. The 24-hour clock keeps its zero
    // and is the same in both forms.
    const Case cases[] = {
        {14, 5, false, false, "2:05 (PM)"},   {14, 5, false, true, "2:05PM"},
        {10, 30, false, false, "10:30 (AM)"}, {0, 7, false, true, "12:07AM"},
        {14, 5, true, false, "14:05"},        {14, 5, true, true, "14:05"},
        {0, 7, true, false, "00:07"},         {9, 0, true, true, "09:00"},
    };
    for (const Case& c : cases)
    {
        scene.settings->use24HourClock = c.use24 ? 1 : 0;
        DateTime d;
        d.Ctor(2016, 10, 23, c.hour, c.minute, 0, zembla::DateTimeKind::Utc);
        EXPECT_EQ(Utf8(scene.clock->FormatClockTime(d, c.compact)), c.text);
        // Asked under both settings: the designator is still given when the 24-hour clock leaves
        // it out of the time.
        EXPECT_EQ(Utf8(scene.clock->MeridiemText(d)), c.hour < 12 ? "AM" : "PM");
    }
    // The format reads the setting through this instance even for the compact form, so without it
    // the call raises.
    app_scripts::SettingsScreen::instance = nullptr;
    EXPECT_EQ(zembla::testing::RaisedClassName(
                  [&] { scene.clock->FormatClockTime(DateTime::get_MinValue(), true); }),
              "System.NullReferenceException");
}

TEST_F(TimeKeeperTest, MinutesUntilIsNullFromAnHourAndCountsSignedMinutesBelow)
{
    const int64_t start = 1477224030;
    ScopedClock now(start);
    ClockScene scene = BuildClockScene(World());
    struct Case
    {
        int64_t secondsAhead;
        std::optional<std::string> text;
        int minutes;
    };
    // Minutes are cut towards zero, so 59 seconds on either side of the moment are "now", and -150
    // seconds are -2 minutes where rounding down would give -3. From 3600 seconds on the text is
    // null.
    const Case cases[] = {
        {3600, std::nullopt, 0},
        {7200 + 59, std::nullopt, 0},
        {3599, "in 59 minutes", 59},
        {60, "in 1 minute", 1},
        {59, "now", 0},
        {-59, "now", 0},
        {-60, "-1 minute", -1},
        {-150, "-2 minutes", -2},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Utf8(scene.clock->MinutesUntilText(UtcAt(start + c.secondsAhead))), c.text)
            << c.secondsAhead;
        // MinutesUntil gives the minutes within the hour: 3600 seconds are 60 minutes and 7259 are
        // 120, and both give 0, as the table says.
        EXPECT_EQ(scene.clock->MinutesUntil(UtcAt(start + c.secondsAhead)), c.minutes % 60);
    }
    EXPECT_EQ(scene.clock->SecondsUntil(UtcAt(start - 61)), -61);
    // The whole distance in seconds, 3600 + 2 x 60 + 5, and not just the seconds part.
    EXPECT_EQ(scene.clock->SecondsUntil(UtcAt(start + 3725)), 3725);
}

TEST_F(TimeKeeperTest, UnixConversionsAndTexts)
{
    ScopedTimeZone berlin("Europe/Berlin");
    const int64_t start = 1477224030; // 2016-10-23 12:00:30 UTC
    ScopedClock now(start);
    ClockScene scene = BuildClockScene(World());
    TimeKeeper* clock = scene.clock;
    const DateTime utc = clock->UtcFromUnix(1477224030);
    EXPECT_EQ(utc, UtcAt(start));
    EXPECT_EQ(utc.get_Kind(), zembla::DateTimeKind::Utc);
    const DateTime local = clock->LocalTimeFromUnix(1477224030);
    EXPECT_EQ(local.get_Kind(), zembla::DateTimeKind::Local);
    EXPECT_EQ(local.get_Hour(), 14);
    EXPECT_EQ(clock->UnixSecondsOf(utc), 1477224030);
    // The local value shows 14 hours and the UTC one 12, yet both give the same second: the kind
    // is taken into account when converting back.
    EXPECT_EQ(clock->UnixSecondsOf(local), 1477224030);
    EXPECT_EQ(Utf8(clock->FormatUnixTime(1477224030)), "Sun Oct 23 2016 14:00:30 ");
    EXPECT_EQ(Utf8(clock->TimeUntilText(1477224030 + 125)), "2 min 5 s");
    // 10925 seconds in all. The hours appear here but are left out above, where there are none.
    EXPECT_EQ(Utf8(clock->TimeUntilText(1477224030 + 3 * 3600 + 125)), "3 h 2 min 5 s");
    EXPECT_EQ(clock->ToSecondOfDay(20, 1, 2), 72062);
    // Takes minute and second from the argument but sets the hour to 20: 20 x 3600 + 0 x 60 + 30 =
    // 72030, although the argument's hour is 12.
    EXPECT_EQ(clock->SecondOfDayAt20h(utc), 72030);
    EXPECT_FLOAT_EQ(clock->HoursToSeconds(1.5f), 5400.0f);
    // 12 x 3600 + 30 = 43230 seconds of the day.
    EXPECT_FLOAT_EQ(clock->DayFractionOf(utc), static_cast<float>(43230 / 86400.0));
    // Made just before the call, so that the count below covers this one comparison.
    LogCapture capture;
    EXPECT_EQ(Utf8(clock->LogTimeComparison(utc)), "compared");
    EXPECT_EQ(capture.Count("10/23/2016 12:00:30 PM against 10/23/2016 12:00:30 PM"), 1);
}

// A reply may carry any date the parser takes: whole seconds beyond the int32
// range give the runtime's integer-indefinite value, as its conversion does.
TEST_F(TimeKeeperTest, UnixSecondsOutsideTheInt32RangeGiveTheIndefiniteValue)
{
    // The texts carry no zone, so a local zone other than UTC could move the first two cases away
    // from the int32 limit they stand on.
    ScopedTimeZone utcZone("UTC");
    ClockScene scene = BuildClockScene(World());
    struct Case
    {
        const char* text;
        int32_t seconds;
    };
    // The first two cases are one second apart, on either side of the largest int32. The fifth is
    // exactly -2147483648 seconds, which still fits but equals the indefinite value. It is written
    // as -2147483647 - 1 because 2147483648 alone does not fit an int.
    const Case cases[] = {
        {"2038-01-19 03:14:07", 2147483647},      {"2038-01-19 03:14:08", -2147483647 - 1},
        {"2100-01-01 00:00:00", -2147483647 - 1}, {"9999-12-31 23:59:59", -2147483647 - 1},
        {"1901-12-13 20:45:52", -2147483647 - 1}, {"0001-01-01 00:00:00", -2147483647 - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene.clock->UnixSecondsOf(DateTime::Parse(String::FromUtf8(c.text))), c.seconds) << c.text;
}

TEST_F(TimeKeeperTest, EachAlertFiresOnceAndTheEventEndClearsItsActiveFlag)
{
    const int64_t target = 1477224030;
    // 25 seconds ahead is still too early for the first alert, so the first call must give the
    // plain countdown.
    ScopedClock now(target - 25);
    ClockScene scene = BuildClockScene(World());
    TimeKeeper* clock = scene.clock;
    app_scripts::EntryRecord* entry = (*scene.presenter->entries)[0].Get();
    // A value the clock does not write by itself, so a later 0 shows that an alert stage has
    // touched it.
    scene.presenter->markerProgress = 0.5f;
    // The counter runs on across tests, so just the difference to this start value is compared.
    const int vibrationsBefore = ios::GetSystemSoundCount();
    const DateTime start = UtcAt(target);
    const DateTime end = UtcAt(target + 60);

    EXPECT_EQ(Utf8(clock->CountdownWithAlerts(start, end, nullptr, 0, 0, 0, scene.effect)),
              Part("25", " seconds"));
    EXPECT_EQ(entry->nearStartAlerted, 0);
    EXPECT_EQ(scene.presenter->markerProgress, 0.5f);

    now.Set(target - 20);
    // The quarter second keeps the asks off whole seconds. They run from 19.75 to 0.25 seconds
    // before the start, two to each second.
    now.AdvanceSeconds(0.25);
    int nowTexts = 0;
    for (int ask = 0; ask < 40; ++ask)
    {
        // Set again before each ask, to show that the value is cleared on each call in the last 20
        // seconds and not just when an alert fires.
        scene.presenter->markerProgress = 0.5f;
        const std::optional<std::string> text =
            Utf8(clock->CountdownWithAlerts(start, end, nullptr, 0, 0, 0, scene.effect));
        EXPECT_EQ(scene.presenter->markerProgress, 0.0f);
        if (text == "Now!")
            ++nowTexts;
        now.AdvanceSeconds(0.5);
    }
    // The last second holds asks 38 and 39.
    EXPECT_EQ(nowTexts, 2);
    EXPECT_EQ(entry->nearStartAlerted, 1);
    EXPECT_EQ(entry->startAlerted, 1);
    EXPECT_EQ(entry->eventActive, 1);
    // One flash near the start and one at it. The entry's two flags keep the other 38 asks from
    // repeating them; the tweens and the vibrations count the same way.
    EXPECT_EQ(scene.controller->flashes, 2);
    EXPECT_EQ(scene.effect->tweens, 2);
    EXPECT_EQ(scene.effect->lastCurve, (*scene.controller->curves)[4]);
    EXPECT_EQ(scene.effect->lastOffset, 0.0f);
    EXPECT_EQ(scene.effect->lastDuration, 0.75f);
    EXPECT_EQ(scene.effect->lastAmplitude, 1.0f);
    EXPECT_EQ(ios::GetSystemSoundCount() - vibrationsBefore, 2);
    // Of the two alerts only one shows the marker.
    EXPECT_EQ(scene.pathView->markersShown, 1);
    EXPECT_TRUE(scene.pathView->lastIgnored);
    EXPECT_FALSE(scene.pathView->lastTurnCamera);

    now.Set(target + 30);
    // Halfway through the event of 60 seconds the text stays at "Now!" instead of counting on.
    EXPECT_EQ(Utf8(clock->CountdownWithAlerts(start, end, nullptr, 0, 0, 0, scene.effect)), "Now!");
    // One second past the end: the text is empty, the entry is no longer active, and the unchanged
    // counters below show that the end raises no alert of its own.
    now.Set(target + 61);
    EXPECT_EQ(Utf8(clock->CountdownWithAlerts(start, end, nullptr, 0, 0, 0, scene.effect)), "");
    EXPECT_EQ(entry->eventActive, 0);
    EXPECT_EQ(scene.controller->flashes, 2);
    EXPECT_EQ(scene.pathView->markersShown, 1);
}

TEST_F(TimeKeeperTest, APauseOfMoreThanFifteenMinutesHidesTheCameraAndReloadsTheFirstScene)
{
    ScopedClock now(1477224030);
    ClockScene scene = BuildClockScene(World());
    RigScene rig = BuildRigScene(World());
    // Refreshing writes to the controller's label and raises without one, so the rig scene's
    // controller needs its own.
    rig.controller->clockText = sky_test::NewKitText(World(), "ClockText");
    TimeKeeper* clock = scene.clock;
    World().Step();

    // A resume with no pause before only starts the clock.
    clock->OnApplicationPause(false);
    EXPECT_TRUE(clock->clockRunning);
    EXPECT_FALSE(clock->paused);

    struct Case
    {
        double seconds;
        bool reloads;
    };
    // The limit of 900 seconds is exclusive. The shorter pause must come first: a reload leaves
    // the camera off and a scene load on record, which would spoil the checks for the other case.
    for (const Case c : {Case{900.0, false}, Case{900.5, true}})
    {
        clock->OnApplicationPause(true);
        EXPECT_TRUE(clock->paused);
        EXPECT_FALSE(clock->clockRunning);
        now.AdvanceSeconds(c.seconds);
        // Made after the pause, so it counts what the resume logs.
        LogCapture capture;
        clock->OnApplicationPause(false);
        // The seconds are logged with a fraction only where there is one: 900.5, but 900.
        const std::string line =
            std::string("Resumed after a pause of ") + (c.reloads ? "900.5" : "900") + " seconds";
        EXPECT_EQ(capture.Count(line.c_str()), 1) << c.seconds;
        // -1 says that no scene load was asked for; 0 is the build index of the first scene.
        EXPECT_EQ(World().LatestSceneLoadBuildIndex(), c.reloads ? 0 : -1) << c.seconds;
        EXPECT_EQ(rig.rig->viewCamera->get_enabled(), !c.reloads) << c.seconds;
        // The clock runs again in both cases, also when the scene is about to be loaded anew.
        EXPECT_TRUE(clock->clockRunning);
    }
}
