/*
 * Tests the settings screen's record in the player preferences, its reminder keys and the local
 * notifications scheduled with its lead time. AddSettings builds the objects the screen reaches.
 * Apart from the first-launch test, the tests that use it disable the screen and start one
 * coroutine by hand, so that a single load, save or measurement can be checked alone. The record
 * is one string of fields divided by '|', and its order matters: several tests address a field by
 * its index. Bindings for the platform and the screen are replaced within a scope and return when
 * it ends.
 */
#include "Platform/Plugins/AdBanner.h"
#include "Platform/Zembla/tests/ZemblaTestSupport.h"
#include "Platform/iOS/UIKit/LocalNotification.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/PlayerPrefs.h"
#include "scripts/sky/NotificationScheduler.h"
#include "scripts/sky/tests/ClockTestScene.h"

#include <chrono>
#include <optional>
#include <string>

using namespace sky_test;
using app_scripts::SettingsScreen;
using OrvexEngine::PlayerPrefs;
using zembla::Ref;
using zembla::String;
using zembla::testing::ScopedClock;

namespace sky_test
{
// Counts the reminder-key saves.
class CountingSettings : public app_scripts::SettingsScreen
{
    ZEMBLA_CLASS(CountingSettings, app_scripts::SettingsScreen)
public:
    // Counts first and then calls the base class, so the keys are really stored and the test can
    // check both the count and the text.
    void SaveReminderKeys() override
    {
        ++keySaves;
        app_scripts::SettingsScreen::SaveReminderKeys();
    }
    int32_t keySaves;
};

void ZemblaDescribe(zembla::ClassBuilder<CountingSettings>& c)
{
    // Registers the subclass under its own name, so that AddSettings can add it to a world as it
    // adds other scripts.
    c.Name("", "CountingSettings").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(CountingSettings);
} // namespace sky_test

namespace
{
// Both keys repeat the ones the settings screen stores under. Changing them there means changing
// them here, or Stored reads an entry nobody writes.
constexpr const char* kSettingsKey = "SkySettings";
constexpr const char* kRemindersKey = "SkyReminderKeys";

std::string Stored(const char* key)
{
    return PlayerPrefs::GetString(String::FromUtf8(key))->ToUtf8();
}

// Puts a record in place as if an earlier run had saved it. It has to be called before the load
// that is to find it.
void Store(const char* key, const char* text)
{
    PlayerPrefs::SetString(String::FromUtf8(key), String::FromUtf8(text));
}

// The settings screen with what its start reaches: the reminder-mode label,
// four mode labels, the entry list and a record of 22 fields.
CountingSettings* AddSettings(script_world::ScriptWorld& world)
{
    OrvexEngine::GameObject* controllerObject = world.NewObject("SceneController");
    app_scripts::SceneController* controller = sky_test::AddController(world, controllerObject);
    controller->reminderModeText = sky_test::NewKitText(world, "ReminderMode");
    world.AddScript<app_scripts::EntryListPresenter>(world.NewObject("Entries"));
    CountingSettings* settings = world.AddScript<CountingSettings>(world.NewObject("Settings"));
    settings->expectedFieldCount = 22;
    // Label i reads "mode i", so the text on the screen tells which index was used.
    settings->autoReminderLabels = zembla::Array<Ref<String>>::New(4);
    for (int32_t i = 0; i < 4; ++i)
        (*settings->autoReminderLabels)[i] = String::FromUtf8("mode " + std::to_string(i));
    return settings;
}

class SettingsTest : public ClockWorldTest
{
protected:
    void TearDown() override
    {
        // Banners and notifications are kept outside the world, in lists reached by static calls.
        // Without this, one test's entries would be counted by the next.
        plugins::RemoveAllBanners();
        ios::CancelAllLocalNotifications();
        ClockWorldTest::TearDown();
    }
};

// Seconds since 2001-01-01 UTC, the platform's reference date.
double NowSinceReferenceDate()
{
    // The system clock counts from 1970. The 31 years up to 2001 have 11323 days, 8 of them leap
    // days, and 11323 * 86400 is 978307200.
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() -
           978307200.0;
}

// Takes the place of Application::get_platform in a ScopedBinding. The tests that use it expect
// the banner and reminder calls to change nothing.
int32_t OtherPlatform()
{
    return 7;
}
} // namespace

TEST_F(SettingsTest, AFirstLaunchStoresTheDefaultsCountsTheLaunchAndKeepsTheBannerAwayForFiveMinutes)
{
    // The defaults are stored only when no record exists, so a leftover record would make this
    // test check something else.
    ASSERT_FALSE(PlayerPrefs::HasKey(String::FromUtf8(kSettingsKey)));
    LogCapture capture;
    SettingsScreen* settings = AddSettings(World());
    // Set before the first frame, so the value is part of the defaults when they are saved. It
    // comes back as the field at index 12.
    settings->savedLatitude = 52.520008f;
    World().Step(3);
    EXPECT_EQ(capture.Count("No saved settings"), 1);
    EXPECT_EQ(capture.Count("Default settings saved"), 1);
    EXPECT_EQ(capture.Count("First launch"), 1);
    EXPECT_TRUE(settings->noSavedSettings);
    EXPECT_EQ(settings->firstLaunchDone, 1);
    EXPECT_TRUE(settings->suppressBanner);
    EXPECT_EQ(settings->hintShown3, 1);
    EXPECT_EQ(settings->showAll, 1);
    // The defaults, saved again with the first launch done.
    EXPECT_EQ(Stored(kSettingsKey), "0|0|0|0|0|0|0|1|0|0|0|0|52.52001|0|1|0|0|0|0|0|0|0");
    // Twenty separators with nothing between them: no reminder key has been set.
    EXPECT_EQ(Stored(kRemindersKey), std::string(20, '|'));
    EXPECT_FALSE(settings->settingsLoaded);

    // The wait is five minutes, or 300 seconds. The first step stops just short of it at 299, the
    // second passes it at 301. The launch count was still 0 in the record above, at index 21, and
    // reads 1 after the wait.
    World().StepSeconds(299.0);
    EXPECT_FALSE(settings->settingsLoaded);
    World().StepSeconds(2.0);
    EXPECT_TRUE(settings->settingsLoaded);
    EXPECT_EQ(settings->launchCount, 1);
    EXPECT_FALSE(settings->suppressBanner);
    // The banner was asked for while still suppressed: none.
    EXPECT_TRUE(plugins::CreatedBanners().empty());
    // With the suppression lifted, the same call now creates a banner, at the top.
    settings->ShowBanner();
    ASSERT_EQ(plugins::CreatedBanners().size(), 1u);
    EXPECT_FALSE(plugins::CreatedBanners()[0].atBottom);
    EXPECT_EQ(plugins::CreatedBanners()[0].view->AdType(), 0);
    {
        ScopedBinding offDevice("OrvexEngine.Application::get_platform",
                                reinterpret_cast<const void*>(&OtherPlatform));
        // On another platform the call adds no second banner, so the count stays at 1.
        settings->ShowBanner();
    }
    EXPECT_EQ(plugins::CreatedBanners().size(), 1u);
}

TEST_F(SettingsTest, RecordsLoadTheFieldsTheyHoldInOrder)
{
    struct Case
    {
        const char* record;
        int missing; // fields below 22, or 0 for none
        int use24HourClock;
        int firstLaunchDone;
        int launchCount;
    };
    // The first record has 4 fields, so 22 - 4 = 18 are missing and launchCount keeps its 0. The
    // other two are complete. Their field at index 14 holds a fraction and is cut towards zero:
    // 2.7 becomes 2 and -3.9 becomes -3, where rounding down would give -4.
    const Case cases[] = {
        {"1|0|0|1", 18, 1, 0, 0},
        {"0|0|0|0|0|0|0|0|0|0|0|0|0|0|2.7|0|0|0|0|0|0|41", 0, 0, 2, 41},
        {"0|0|0|0|0|0|0|0|0|0|0|0|0|0|-3.9|0|0|0|0|0|0|5", 0, 0, -3, 5},
    };
    for (const Case& c : cases)
    {
        Store(kSettingsKey, c.record);
        SettingsScreen* settings = AddSettings(World());
        settings->set_enabled(false);
        // Starting from 0 shows that the 1 found afterwards was set by the load.
        settings->showAll = 0;
        settings->launchCount = 0;
        LogCapture capture;
        settings->StartCoroutine(settings->LoadSettings());
        World().Step();
        EXPECT_EQ(settings->showAll, 1) << c.record;
        EXPECT_EQ(settings->use24HourClock, c.use24HourClock) << c.record;
        EXPECT_EQ(settings->firstLaunchDone, c.firstLaunchDone) << c.record;
        EXPECT_EQ(settings->launchCount, c.launchCount) << c.record;
        EXPECT_FALSE(settings->noSavedSettings);
        if (c.missing > 0)
        {
            // For the first record this builds "18 settings fields missing: the record has 4
            // fields", which must be logged once.
            const std::string line = std::to_string(c.missing) + " settings fields missing: the record has " +
                                     std::to_string(22 - c.missing) + " fields";
            EXPECT_EQ(capture.Count(line.c_str()), 1) << line;
        }
        else
        {
            EXPECT_EQ(capture.Count("settings fields missing"), 0);
        }
    }
}

TEST_F(SettingsTest, FloatsRoundTripAndAMalformedFieldEndsTheLoadThere)
{
    SettingsScreen* settings = AddSettings(World());
    settings->set_enabled(false);
    settings->savedLatitude = 52.520008f;
    settings->savedLongitude = -0.1f / 3.0f;
    settings->lastSeenContentVersion = 1.0e-7f;
    settings->requestCount3 = -7;
    settings->showAll = 1;
    settings->SaveSettings();
    // The fields are cleared so that the values checked below can only come from the stored
    // record.
    settings->savedLatitude = settings->savedLongitude = settings->lastSeenContentVersion = 0.0f;
    settings->requestCount3 = 0;
    const std::string saved = Stored(kSettingsKey);
    settings->StartCoroutine(settings->LoadSettings());
    World().Step();
    // Floats are stored in their seven-digit general form.
    EXPECT_EQ(settings->savedLatitude, 52.52001f);
    EXPECT_EQ(settings->savedLongitude, -0.03333334f);
    EXPECT_EQ(settings->lastSeenContentVersion, 1.0e-7f);
    EXPECT_EQ(settings->requestCount3, -7);
    // The first save rounds 52.520008 to 52.52001. Saving the loaded value again must give the
    // same text, so a value does not drift from one launch to the next.
    settings->SaveSettings();
    EXPECT_EQ(Stored(kSettingsKey), saved);
    EXPECT_NE(saved.find("|52.52001|-0.03333334|"), std::string::npos) << saved;

    // The "x" stands at index 3, the field of use24HourClock. The fields before it are already
    // assigned, so storedInt2 holds 6, while the 7 and 8 behind it are never reached.
    Store(kSettingsKey, "4|5|6|x|7|8");
    LogCapture capture;
    // The exception is raised inside the coroutine and ends up in the log, not in the test, so it
    // is expected there.
    capture.Expect("FormatException");
    settings->StartCoroutine(settings->LoadSettings());
    World().Step();
    EXPECT_EQ(settings->storedInt2, 6);
    EXPECT_EQ(settings->use24HourClock, 0);
    EXPECT_EQ(settings->hintShown0, 0);
}

TEST_F(SettingsTest, TheReminderModeCyclesThroughFourAndIsSavedAndShown)
{
    SettingsScreen* settings = AddSettings(World());
    settings->set_enabled(false);
    const auto modeLabel = []
    { return app_scripts::SceneController::instance->reminderModeText->get_text()->ToUtf8(); };
    // The last pair covers the wrap from 3 back to 0.
    for (const auto& [from, to] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 3}, std::pair{3, 0}})
    {
        settings->autoReminderMode = from;
        settings->CycleAutoReminderMode();
        EXPECT_EQ(settings->autoReminderMode, to);
        EXPECT_EQ(modeLabel(), "mode " + std::to_string(to));
        // The mode is the field at index 19. Reading it from the preferences after each change
        // shows that cycling saves at once.
        const Ref<zembla::Array<Ref<String>>> fields =
            PlayerPrefs::GetString(String::FromUtf8(kSettingsKey))->Split(u'|');
        EXPECT_EQ((*fields)[19]->ToUtf8(), std::to_string(to));
    }
    // Showing the mode labels it at once, before the entry list is built.
    settings->autoReminderMode = 2;
    // No frame is stepped here: StartCoroutine runs the coroutine up to its first yield, and the
    // label is set before that.
    settings->StartCoroutine(settings->ShowAutoReminderMode());
    EXPECT_EQ(modeLabel(), "mode 2");
    // The coroutine is still waiting to go on to the entry list, so it is stopped before the
    // labels are replaced.
    settings->StopAllCoroutines();

    // A mode beyond the labels raises after the change, before the save.
    settings->autoReminderLabels = zembla::Array<Ref<String>>::New(2);
    // Moving from 1 to 2 asks for the third of two labels. The field already holds 2 when this
    // raises, but the record keeps the 0 saved by the last turn of the loop above.
    settings->autoReminderMode = 1;
    EXPECT_EQ(zembla::testing::RaisedClassName([&] { settings->CycleAutoReminderMode(); }),
              "System.IndexOutOfRangeException");
    EXPECT_EQ(settings->autoReminderMode, 2);
    const Ref<zembla::Array<Ref<String>>> fields =
        PlayerPrefs::GetString(String::FromUtf8(kSettingsKey))->Split(u'|');
    EXPECT_EQ((*fields)[19]->ToUtf8(), "0");
}

namespace
{
// The replaced binding is a plain function and cannot capture, so the test passes each resolution
// through this variable.
float s_Dpi = 0.0f;
float TestDpi()
{
    return s_Dpi;
}
int32_t TestWidth()
{
    return 1136;
}
int32_t TestHeight()
{
    return 640;
}
} // namespace

TEST_F(SettingsTest, ALargeScreenHasADiagonalOfSixInchesAndADpiOfZeroNeverIs)
{
    SettingsScreen* settings = AddSettings(World());
    settings->set_enabled(false);
    ScopedBinding dpi("OrvexEngine.Screen::get_dpi()", reinterpret_cast<const void*>(&TestDpi));
    ScopedBinding width("OrvexEngine.Screen::get_width()", reinterpret_cast<const void*>(&TestWidth));
    ScopedBinding height("OrvexEngine.Screen::get_height()", reinterpret_cast<const void*>(&TestHeight));
    // 1136 x 640 pixels: a diagonal of 1303.9 pixels.
    for (const auto& [value, large] : {std::pair{0.0f, false}, std::pair{217.0f, true},
                                       std::pair{218.0f, false}, std::pair{326.0f, false}})
    {
        s_Dpi = value;
        // Starting from the opposite value proves that the coroutine writes the result for small
        // screens as well as large ones.
        settings->isLargeScreen = !large;
        settings->StartCoroutine(settings->MeasureScreenSize());
        World().Step();
        EXPECT_EQ(settings->isLargeScreen, large) << value;
    }
}

TEST_F(SettingsTest, ReminderKeysFillOnlyEmptyEntriesAndAreRemovedWithASaveEach)
{
    Store(kRemindersKey, "a||b|");
    CountingSettings* settings = AddSettings(World());
    settings->set_enabled(false);
    settings->reminderKeys = zembla::Array<Ref<String>>::New(SettingsScreen::kReminderKeyCount);
    settings->StartCoroutine(settings->LoadReminderKeys());
    World().Step();
    // Keeps an entry that was never set (nullopt) apart from an empty one (""), because adding a
    // key treats them differently.
    auto key = [&](int32_t i) -> std::optional<std::string>
    {
        const Ref<String> entry = (*settings->reminderKeys)[i];
        return entry.IsNull() ? std::nullopt : std::optional<std::string>(entry->ToUtf8());
    };
    EXPECT_EQ(key(0), "a");
    // The empty field between "a" and "b" is skipped by the load, so the entry stays null and does
    // not become an empty string.
    EXPECT_EQ(key(1), std::nullopt);
    EXPECT_EQ(key(2), "b");
    EXPECT_EQ(key(3), std::nullopt);

    // Entries never set are not empty: nothing is added.
    settings->AddReminderKey(String::FromUtf8("c"));
    for (int32_t i = 0; i < SettingsScreen::kReminderKeyCount; ++i)
        EXPECT_NE(key(i), "c");
    (*settings->reminderKeys)[1] = String::Empty();
    (*settings->reminderKeys)[4] = String::Empty();
    // "a" is already in entry 0, so it is not added again and the empty entry 1 stays empty.
    settings->AddReminderKey(String::FromUtf8("a"));
    EXPECT_EQ(key(1), "");
    // A new key takes the first empty entry and leaves the one at index 4 alone.
    settings->AddReminderKey(String::FromUtf8("c"));
    EXPECT_EQ(key(1), "c");
    EXPECT_EQ(key(4), "");
    (*settings->reminderKeys)[4] = String::FromUtf8("c");
    // Adding keys does not save them. The second "c" was put in by hand, because adding would
    // refuse a duplicate.
    EXPECT_EQ(settings->keySaves, 0);

    // Both copies of "c" are emptied, with one save for each, which gives the count of 2.
    settings->StartCoroutine(settings->RemoveReminderKey(String::FromUtf8("c")));
    World().Step();
    EXPECT_EQ(key(1), "");
    EXPECT_EQ(key(4), "");
    EXPECT_EQ(settings->keySaves, 2);
    // Three separators in the first part and 17 after it make the same twenty as on a first
    // launch. Null and empty entries are stored alike, as nothing.
    EXPECT_EQ(Stored(kRemindersKey), "a||b|" + std::string(17, '|'));
}

TEST_F(SettingsTest, RemindersAreScheduledTheLeadTimeBeforeTheEventOnTheDeviceOnly)
{
    const int64_t start = 1477224030;
    ScopedClock now(start);
    ClockScene scene = BuildClockScene(World());
    scene.settings->reminderLeadSeconds = 300;
    // The refresh fixes the time the delay is measured from. If the scheduler read the clock
    // itself, the 50 seconds added below would turn the first delay from 300 into 250.
    scene.clock->Refresh();
    app_scripts::NotificationScheduler* scheduler =
        World().AddScript<app_scripts::NotificationScheduler>(World().NewObject("Scheduler"));
    // Later readings of the clock play no part: the time keeper's last refresh does.
    now.AdvanceSeconds(50.0);
    struct Case
    {
        int64_t eventAhead;
        double delay;
    };
    // A delay beyond 32 bits takes the integer-indefinite value, as the
    // scripts' conversion does.
    for (const Case c : {Case{600, 300.0}, Case{100, -200.0}, Case{4000000000, -2147483648.0}})
    {
        // The delay is the time to the event minus the lead of 300: 600 gives 300, and 100 gives
        // -200, which is still scheduled. 4000000000 - 300 does not fit in 32 bits and becomes
        // -2147483648.
        ios::CancelAllLocalNotifications();
        // The fire date counts from the real clock at the moment of the call, so it is checked
        // against readings taken just before and just after.
        const double before = NowSinceReferenceDate();
        scheduler->ScheduleReminder(String::FromUtf8("Event soon"), UtcAt(start + c.eventAhead));
        const double after = NowSinceReferenceDate();
        ASSERT_EQ(ios::GetScheduledLocalNotifications().size(), 1u);
        const ios::UILocalNotification& note = *ios::GetScheduledLocalNotifications()[0];
        ASSERT_TRUE(note.fireDate.has_value());
        EXPECT_GE(*note.fireDate, before + c.delay);
        EXPECT_LE(*note.fireDate, after + c.delay);
        EXPECT_EQ(note.alertBody, "Event soon");
        EXPECT_EQ(note.alertAction, "View");
        EXPECT_EQ(note.applicationIconBadgeNumber, 0);
        EXPECT_EQ(note.soundName, "reminder.caf");
        EXPECT_FALSE(note.alertLaunchImage.has_value());
        EXPECT_EQ(note.repeatInterval, 0u);
    }
    // A null text is accepted and gives an empty body.
    scheduler->ScheduleReminder(nullptr, UtcAt(start + 600));
    EXPECT_EQ(ios::GetScheduledLocalNotifications().back()->alertBody, "");
    scheduler->CancelAllReminders();
    EXPECT_TRUE(ios::GetScheduledLocalNotifications().empty());

    // Scheduled on the device first, so that the block below can show two things: no reminder is
    // added off the device, and cancelling there does not remove this one.
    scheduler->ScheduleReminder(String::FromUtf8("kept"), UtcAt(start + 600));
    {
        ScopedBinding offDevice("OrvexEngine.Application::get_platform",
                                reinterpret_cast<const void*>(&OtherPlatform));
        scheduler->ScheduleReminder(String::FromUtf8("Event soon"), UtcAt(start + 600));
        scheduler->CancelAllReminders();
    }
    ASSERT_EQ(ios::GetScheduledLocalNotifications().size(), 1u);
    EXPECT_EQ(ios::GetScheduledLocalNotifications()[0]->alertBody, "kept");

    // The lead time is read from the settings instance. Without one the call raises before it
    // schedules, so the count stays at 1.
    app_scripts::SettingsScreen::instance = nullptr;
    EXPECT_EQ(zembla::testing::RaisedClassName(
                  [&] { scheduler->ScheduleReminder(String::FromUtf8("x"), UtcAt(start + 600)); }),
              "System.NullReferenceException");
    EXPECT_EQ(ios::GetScheduledLocalNotifications().size(), 1u);
}
