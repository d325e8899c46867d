/*
 * Drives the two reminder checks and the hint rotation by direct calls while time is pinned to a
 * fixed instant. A test places entry 0 relative to that instant with SetEntry, moves the clocks
 * with At, calls a check and then reads texts, shortcut indices and the counters of the recording
 * objects. State carries over between calls within a test, so the order of the At calls and checks
 * is part of what is being tested.
 */
#include "Platform/Zembla/tests/ScopedClock.h"
#include "Testing/LogCapture.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/tests/ClockTestScene.h"

#include <string>

using namespace sky_test;
using zembla::Ref;
using zembla::String;
using zembla::testing::ScopedClock;

namespace
{
// Common origin for SetEntry and At, so an entry starting at 15 and a clock at 14.5 are half a
// second apart.
constexpr int64_t kNow = 1477224030;

std::string Utf8(std::u16string_view text)
{
    return String::FromUtf16(text)->ToUtf8();
}

std::string Shown(const Ref<text_kit::TextKitBase>& text)
{
    const Ref<String> value = text->get_text();
    // A null text reads as empty here, so an expected "" does not tell null from an empty string.
    return value.IsNull() ? "" : value->ToUtf8();
}

// The clock's scene with the reminder banner's lines and faders, the hint
// items and 29 curves on the recording controller.
class HintsAndRemindersTest : public ClockWorldTest
{
protected:
    void SetUp() override
    {
        ClockWorldTest::SetUp();
        // The clock is pinned before the scene is built and refreshed, so both steps already run
        // at kNow.
        m_Clock = std::make_unique<ScopedClock>(kNow);
        scene = BuildClockScene(World());
        scene.clock->Refresh();
        RecordingController* c = scene.controller;
        c->curves = zembla::Array<Ref<OrvexEngine::AnimationCurve>>::New(29);
        for (int32_t i = 0; i < 29; ++i)
            (*c->curves)[i] = NewLinearCurve();
        c->reminderTitle1 = NewKitText(World(), "Title1");
        c->reminderCountdown1 = NewKitText(World(), "Countdown1");
        c->reminderLabel1 = NewKitText(World(), "Label1");
        c->reminderTitle2 = NewKitText(World(), "Title2");
        c->reminderCountdown2 = NewKitText(World(), "Countdown2");
        c->reminderLabel2 = NewKitText(World(), "Label2");
        back = World().AddScript<RecordingEffect>(World().NewObject("Back"));
        front = World().AddScript<RecordingEffect>(World().NewObject("Front"));
        c->reminderBack = back;
        c->reminderFront = front;
    }
    void TearDown() override
    {
        // The world goes down first, while the pinned clock is still in place.
        ClockWorldTest::TearDown();
        m_Clock.reset();
    }

    app_scripts::EntryRecord& Entry() { return *(*scene.presenter->entries)[0]; }
    // The entry from start to end seconds after now; flagged or not.
    void SetEntry(int64_t start, int64_t end, bool flagged)
    {
        // Offsets may be negative: SetEntry(-600, -60, true) is an entry that ended a minute ago.
        Entry().startTime = UtcAt(kNow + start);
        Entry().endTime = UtcAt(kNow + end);
        Entry().visibleFlag = flagged ? 1 : 0;
    }
    // Both the time keeper's and the class library's clock at now + seconds.
    void At(double seconds)
    {
        // Going back to kNow first makes the offset absolute: At(5) followed by At(14.5) lands on
        // 14.5, not 19.5.
        m_Clock->Set(kNow);
        m_Clock->AdvanceSeconds(seconds);
        // utcNow is a stored value, so it has to be taken after the advance; it then stands still
        // until the next At.
        scene.clock->utcNow = zembla::DateTime::get_UtcNow();
    }

    ClockScene scene;
    // The same objects as the controller's reminderBack and reminderFront, kept under their
    // recording type so that tests can read the tween counts.
    RecordingEffect* back = nullptr;
    RecordingEffect* front = nullptr;
    std::unique_ptr<ScopedClock> m_Clock;
};
} // namespace

TEST_F(HintsAndRemindersTest, WithNoCandidateTheLinesKeepTheirDefaultsAndTheIndicesAreMinusOne)
{
    // The entry is flagged, so its past end is what rules it out for the second line too.
    SetEntry(-600, -60, true);
    At(0);
    RecordingController* c = scene.controller;
    // Seeding the label makes the later check for "" show that CheckReminder2 cleared it.
    c->reminderLabel2->set_text(String::FromUtf8("old"));
    c->CheckReminder1();
    c->CheckReminder2();
    EXPECT_EQ(Shown(c->reminderTitle1), Utf8(app_scripts::kReminderText1));
    EXPECT_EQ(Shown(c->reminderCountdown1), Utf8(app_scripts::kReminderText2));
    EXPECT_EQ(Shown(c->reminderTitle2), Utf8(app_scripts::kNoReminderTitle));
    EXPECT_EQ(Shown(c->reminderCountdown2), Utf8(app_scripts::kNoReminderCountdown));
    EXPECT_EQ(Shown(c->reminderLabel2), "");
    EXPECT_EQ(scene.presenter->shortcutIndexA, -1);
    EXPECT_EQ(scene.presenter->shortcutIndexB, -1);
    EXPECT_FALSE(c->reminder1Active || c->reminder2Active);
}

TEST_F(HintsAndRemindersTest, AnEntryFifteenSecondsAheadCountsDownAndAlertsOnceNearAndOnceAtItsStart)
{
    // An unflagged entry is enough for the first line; the flag matters only to the second.
    SetEntry(15, 600, false);
    RecordingController* c = scene.controller;
    At(0);
    c->CheckReminder1();
    EXPECT_TRUE(c->reminder1Active);
    EXPECT_EQ(scene.presenter->shortcutIndexA, 0);
    EXPECT_EQ(Shown(c->reminderTitle1), Utf8(app_scripts::kReminderTitleNext));
    EXPECT_EQ(Shown(c->reminderLabel1), Utf8(app_scripts::kReminderLabel));
    EXPECT_FALSE(Shown(c->reminderCountdown1).empty());
    // Near the start: one flash, the two pulses, the entry active and the
    // path marker shown.
    EXPECT_EQ(c->flashes, 1);
    EXPECT_EQ(back->tweens, 1);
    EXPECT_EQ(front->tweens, 1);
    EXPECT_EQ(Entry().eventActive, 1);
    EXPECT_EQ(scene.pathView->markersShown, 1);
    // Ten seconds remain, still near the start, yet the flash count stays at 1 because the near
    // alert is given once per entry.
    At(5);
    c->CheckReminder1();
    EXPECT_EQ(c->flashes, 1);

    // Under a second before the start the line says now and alerts once more.
    At(14.5);
    c->CheckReminder1();
    EXPECT_EQ(Shown(c->reminderTitle1), Utf8(app_scripts::kReminderTitleNow));
    EXPECT_EQ(Shown(c->reminderCountdown1), Utf8(app_scripts::kReminderCountdownNow));
    EXPECT_EQ(c->flashes, 2);
    EXPECT_EQ(back->tweens, 2);
    // One second past the start the entry is still running (it ends at 600), and the start alert
    // is not repeated.
    At(16);
    c->CheckReminder1();
    EXPECT_EQ(c->flashes, 2);
    EXPECT_EQ(Entry().startAlerted, 1);

    // Once the entry has ended the line lets go and the next check searches.
    {
        LogCapture log;
        log.Expect(Utf8(app_scripts::kLogReminderEnded).c_str(), 1);
        // Two seconds after the end at 600.
        At(602);
        c->CheckReminder1();
    }
    EXPECT_FALSE(c->reminder1Active);
    // Letting go and searching take two calls: the previous one cleared reminder1Active, this one
    // finds no candidate and sets the index to -1.
    c->CheckReminder1();
    EXPECT_EQ(scene.presenter->shortcutIndexA, -1);
}

TEST_F(HintsAndRemindersTest, TheSecondLineTakesOnlyFlaggedEntries)
{
    SetEntry(300, 600, false);
    At(0);
    RecordingController* c = scene.controller;
    c->CheckReminder2();
    EXPECT_EQ(scene.presenter->shortcutIndexB, -1);
    // Only the flag changes between the two checks, so it alone accounts for the index going from
    // -1 to 0.
    Entry().visibleFlag = 1;
    c->CheckReminder2();
    EXPECT_EQ(scene.presenter->shortcutIndexB, 0);
    EXPECT_EQ(Shown(c->reminderTitle2), Utf8(app_scripts::kReminderTitleFlagged));
}

TEST_F(HintsAndRemindersTest, TheHintsSkipItemOneWhileTheSecondLineShowsAndTheTimersStartOnce)
{
    RecordingController* c = scene.controller;
    c->hintItems = zembla::Array<Ref<app_scripts::FadeTweenEffect>>::New(3);
    // Raw pointers to the objects held in the array, for reading their tween counts after the
    // array is replaced below.
    RecordingEffect* items[3];
    for (int32_t i = 0; i < 3; ++i)
        (*c->hintItems)[i] = items[i] = World().AddScript<RecordingEffect>(World().NewObject("Hint"));
    SetEntry(300, 600, true);
    At(0);
    c->ShowHints();
    EXPECT_TRUE(c->hintsRunning);
    EXPECT_EQ(c->hintIndex, 1);
    EXPECT_TRUE(c->IsInvoking(String::FromUtf16(app_scripts::kReminderCheckMethodA)));
    EXPECT_TRUE(c->IsInvoking(String::FromUtf16(app_scripts::kNextHintMethod)));
    // Moving from item 1 to item 2 leaves one tween counted on each.
    c->NextHint();
    EXPECT_EQ(c->hintIndex, 2);
    EXPECT_EQ(items[1]->tweens, 1);
    EXPECT_EQ(items[2]->tweens, 1);
    // With the second line active, the next two calls go from 2 to 0 and then from 0 past 1 to 2,
    // so item 1 keeps its single tween.
    c->reminder2Active = true;
    c->NextHint();
    c->NextHint();
    EXPECT_EQ(c->hintIndex, 2);
    EXPECT_EQ(items[1]->tweens, 1);

    // Two items with item 1 skipped: it stays on item 0 without a fade.
    c->hintItems = zembla::Array<Ref<app_scripts::FadeTweenEffect>>::New(2);
    (*c->hintItems)[0] = items[0];
    (*c->hintItems)[1] = items[1];
    // reminder2Active is still true, so from 0 the next item is 1, which is skipped, and the index
    // wraps round to 0 again.
    c->hintIndex = 0;
    // Item 0 was already used in the rotation above, so the count is compared with this value
    // rather than with zero.
    const int32_t before = items[0]->tweens;
    c->NextHint();
    EXPECT_EQ(c->hintIndex, 0);
    EXPECT_EQ(items[0]->tweens, before);

    // Hiding has to cancel both repeating calls as well as clear hintsRunning.
    c->HideReminderBanner();
    EXPECT_FALSE(c->hintsRunning);
    EXPECT_FALSE(c->IsInvoking(String::FromUtf16(app_scripts::kReminderCheckMethodA)));
    EXPECT_FALSE(c->IsInvoking(String::FromUtf16(app_scripts::kNextHintMethod)));
}
