// The scene controller's hints, reminder banner, alert flashes and snapshot
// card.

#include "managed/OrvexEngine/Handheld.h"
#include "managed/OrvexEngine/Random.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/sky/AudioPlayer.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/EntryRow.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/ScreenshotSaver.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/TimeKeeper.h"

namespace app_scripts
{
namespace
{
using zembla::Ref;
using zembla::String;

constexpr float kReminderCheckSeconds = 1.0f;
constexpr float kFirstHintSeconds = 0.35f;
constexpr float kHintSeconds = 6.0f;
constexpr int32_t kHintOutCurve = 27;
constexpr int32_t kHintInCurve = 28;
constexpr int32_t kPulseCurve = 4;
constexpr int32_t kCardCurve = 19;
// Compared with the time keeper's SecondsUntil for the entry's start. At 20 or less the early
// alert goes off.
constexpr int32_t kNearStartSeconds = 20;
constexpr int32_t kCountdownPalette = 1;
constexpr int32_t kFlashColour = 1;
constexpr int32_t kFlashEndColour = 3;
constexpr float kAlertAlpha = 0.2f;
constexpr float kCardTiltDegrees = 2.5f;
constexpr float kSnapshotMarkerProgress = 0.1f;

Ref<String> Text(std::u16string_view text)
{
    return String::FromUtf16(text);
}

// Hands out a reference to the list's own record, so the alert flags written through it persist
// between checks. The index must be a real one: the -1 of an unbound reminder line must not get
// here.
Ref<EntryRecord> Entry(int32_t index)
{
    return (*EntryListPresenter::instance->entries)[index];
}

// Needs a selected entry, since selectedIndex is used as an array index without a check.
Ref<EntryRow> SelectedRow()
{
    const Ref<EntryListPresenter> presenter = EntryListPresenter::instance;
    return (*presenter->rowViews)[presenter->selectedIndex];
}
} // namespace

// The overlay appears at once in colour 1, holds for 0.1 s, then turns to colour 3 as it fades
// over 0.5 s.
Ref<zembla::IEnumerator> SceneController::FlashStrong()
{
    flashOverlay->FadeIn(0.0f);
    SetPaletteColour(*flashOverlay, kFlashColour);
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(0.1f);
    SetPaletteColour(*flashOverlay, kFlashEndColour);
    flashOverlay->FadeOut(0.5f);
}

// Has no wait of its own: it hands back FlashSoft's enumerator with alpha 0.2, which the caller
// must start as a coroutine.
Ref<zembla::IEnumerator> SceneController::FlashAlert()
{
    return FlashSoft(kAlertAlpha);
}

Ref<zembla::IEnumerator> SceneController::FlashSoft(float alpha)
{
    flashOverlay->FadeIn(0.0f);
    SetPaletteColour(*flashOverlay, kFlashColour);
    // Set after the fade-in and the colour change, so the requested alpha is the last word on the
    // overlay before the wait.
    flashOverlay->SetAlpha(alpha);
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(0.1f);
    flashOverlay->FadeOut(0.75f);
}

void SceneController::StartHintTimers()
{
    // A second start would add another pair of repeating calls, and each check would then run
    // twice a second.
    if (hintsRunning)
        return;
    hintsRunning = true;
    InvokeRepeating(Text(kReminderCheckMethodA), 0.0f, kReminderCheckSeconds);
    InvokeRepeating(Text(kReminderCheckMethodB), 0.0f, kReminderCheckSeconds);
}

// Starts the carousel at item 1, put back to local y 0 and full scale. The first change comes
// after 0.35 s and the following ones every 6 s. The table needs at least two items.
void SceneController::ShowHints()
{
    StartHintTimers();
    hintIndex = 1;
    const Ref<OrvexEngine::Transform> item = (*hintItems)[1]->get_transform();
    OrvexEngine::Vector3 position = item->get_localPosition();
    position.y = 0.0f;
    item->set_localPosition(position);
    item->set_localScale(OrvexEngine::Vector3(1.0f, 1.0f, 1.0f));
    InvokeRepeating(Text(kNextHintMethod), kFirstHintSeconds, kHintSeconds);
}

// Only the timers stop. reminder1Active and reminder2Active stay as they are, so after a restart
// each line goes on with the entry it was bound to.
void SceneController::StopHintTimers()
{
    CancelInvoke(Text(kReminderCheckMethodB));
    CancelInvoke(Text(kNextHintMethod));
    CancelInvoke(Text(kReminderCheckMethodA));
    hintsRunning = false;
}

// Moves one item on, and one further if that lands on item 1 while the second reminder line is
// bound. With three items, 0 goes to 2. With two items, 0 goes to 1 and back to 0, which equals
// the previous index, so nothing is animated.
void SceneController::NextHint()
{
    const int32_t previous = hintIndex;
    AdvanceHintIndex();
    if (reminder2Active && hintIndex == 1)
        AdvanceHintIndex();
    if (hintIndex == previous)
        return;
    const Ref<FadeTweenEffect> leaving = (*hintItems)[previous];
    leaving->FadeOut(0.3f);
    StartCoroutine(leaving->SettleScaleTween((*curves)[kHintOutCurve], 1.0f, 0.5f, 0.4f));
    const Ref<FadeTweenEffect> coming = (*hintItems)[hintIndex];
    coming->FadeIn(0.7f);
    StartCoroutine(coming->SettleScaleTween((*curves)[kHintInCurve], 1.0f, 0.6f, 0.4f));
}

void SceneController::AdvanceHintIndex()
{
    hintIndex = hintIndex == hintItems->Length() - 1 ? 0 : hintIndex + 1;
}

// Unlike FadeOutReminderBanner, which leaves the checks running behind the faded banner, this also
// stops the timers.
void SceneController::HideReminderBanner()
{
    reminderFront->FadeOut(0.3f);
    reminderBack->FadeOut(0.3f);
    StopHintTimers();
}

void SceneController::FadeOutReminderBanner()
{
    reminderBack->FadeOut(0.25f);
    reminderFront->FadeOut(0.25f);
}

bool SceneController::IsReminderCandidate(int32_t index, bool flaggedOnly)
{
    const Ref<EntryRecord> entry = Entry(index);
    // Only the end is compared, so an entry already under way still qualifies, and so does one
    // that ends exactly now.
    const bool ended = entry->endTime < TimeKeeper::instance->utcNow;
    return !ended && (!flaggedOnly || entry->visibleFlag != 0);
}

// Runs every second. An unbound line first looks for an entry, and a bound one goes straight to
// ShowReminder with the index it kept.
void SceneController::CheckReminder1()
{
    const Ref<EntryListPresenter> presenter = EntryListPresenter::instance;
    if (!reminder1Active)
    {
        presenter->shortcutIndexA = -1;
        reminderTitle1->set_text(Text(kReminderText1));
        reminderCountdown1->set_text(Text(kReminderText2));
        const int32_t count = presenter->entries->Length();
        for (int32_t i = 0; i < count; ++i)
        {
            // The flag set by the first match blocks later ones. If entry 0 has ended and entries
            // 1 and 2 have not, the line binds to 1.
            if (!reminder1Active && IsReminderCandidate(i, false))
            {
                reminder1Active = true;
                presenter->shortcutIndexA = i;
            }
        }
        // With no match the index is still -1, so the check has to end before ShowReminder uses it
        // to read an entry.
        if (!reminder1Active)
            return;
    }
    ShowReminder(presenter->shortcutIndexA, reminderTitle1, reminderCountdown1, 1, reminderLabel1);
}

void SceneController::CheckReminder2()
{
    const Ref<EntryListPresenter> presenter = EntryListPresenter::instance;
    if (!reminder2Active)
    {
        presenter->shortcutIndexB = -1;
        reminderTitle2->set_text(Text(kReminderText2));
        reminderCountdown2->set_text(Text(kReminderText3));
        const int32_t count = presenter->entries->Length();
        for (int32_t i = 0; i < count; ++i)
        {
            if (!reminder2Active && IsReminderCandidate(i, true))
            {
                reminder2Active = true;
                presenter->shortcutIndexB = i;
            }
        }
        // Replaces the texts set a few lines above when no flagged entry is left, and empties the
        // label. While this line is unbound, NextHint may show item 1 again.
        if (!reminder2Active)
        {
            reminderTitle2->set_text(Text(kNoReminderTitle));
            reminderCountdown2->set_text(Text(kNoReminderCountdown));
            reminderLabel2->set_text(String::Empty());
            return;
        }
    }
    ShowReminder(presenter->shortcutIndexB, reminderTitle2, reminderCountdown2, 2, reminderLabel2);
}

// The three time tests are not exclusive, and a later one overwrites the texts of an earlier one.
// For a start at 12:00:00, the early alert is due from 11:59:40. At 11:59:59.5 the first test
// writes the countdown, then the second replaces it with the texts for an entry in progress,
// because one second later is past the start.
void SceneController::ShowReminder(int32_t index, Ref<text_kit::TextKitBase> title,
                                   Ref<text_kit::TextKitBase> countdown, int32_t kind,
                                   Ref<text_kit::TextKitBase> label)
{
    const Ref<EntryRecord> entry = Entry(index);
    const Ref<TimeKeeper> clock = TimeKeeper::instance;
    const zembla::DateTime start = entry->startTime;
    const zembla::DateTime end = entry->endTime;
    label->set_text(Text(kReminderLabel));
    if (clock->utcNow < start)
    {
        if (clock->SecondsUntil(start) <= kNearStartSeconds)
            AlertNearStart(index);
        title->set_text(Text(kind == 1 ? kReminderTitleNext : kReminderTitleFlagged));
        countdown->set_text(clock->CountdownText(countdown, start, kCountdownPalette));
        EntryListPresenter::instance->markerProgress = 0.0f;
    }
    if (clock->utcNow.AddSeconds(1.0) > start)
    {
        title->set_text(Text(kReminderTitleNow));
        countdown->set_text(Text(kReminderCountdownNow));
        if (clock->SecondsUntil(start) <= 1)
            AlertStart(index);
    }
    // The line is released more than a second after the end. By then IsReminderCandidate turns the
    // entry down, so the next check cannot bind it again and moves on to another.
    if (clock->utcNow.AddSeconds(-1.0) > end)
    {
        print(Text(kLogReminderEnded));
        if (kind == 2)
            reminder2Active = false;
        if (kind == 1)
            reminder1Active = false;
    }
}

void SceneController::AlertNearStart(int32_t index)
{
    const Ref<EntryRecord> entry = Entry(index);
    if (entry->nearStartAlerted != 0)
        return;
    // Kept in the record, not per line: when both reminder lines show the same entry, the first
    // call raises the flag and the second returns without a new flash or vibration.
    entry->nearStartAlerted = 1;
    StartCoroutine(FlashAlert());
    StartCoroutine(reminderBack->SettleScaleTween((*curves)[kPulseCurve], 0.0f, 0.75f, 1.0f));
    StartCoroutine(reminderFront->SettleScaleTween((*curves)[kPulseCurve], 0.0f, 0.75f, 1.0f));
    entry->eventActive = 1;
    PathLineView::instance->ShowPathMarker(true, false);
    OrvexEngine::Handheld::Vibrate();
}

// Uses a flag separate from the early alert's, so an entry can flash once in the last 20 s before
// its start and once more around the start itself.
void SceneController::AlertStart(int32_t index)
{
    const Ref<EntryRecord> entry = Entry(index);
    if (entry->startAlerted == 0)
    {
        entry->startAlerted = 1;
        StartCoroutine(FlashAlert());
        StartCoroutine(reminderBack->SettleScaleTween((*curves)[kPulseCurve], 0.0f, 0.75f, 1.0f));
        StartCoroutine(reminderFront->SettleScaleTween((*curves)[kPulseCurve], 0.0f, 0.75f, 1.0f));
        OrvexEngine::Handheld::Vibrate();
    }
    // Outside the flag test, so every call resets the progress, even when the alert has already
    // been given.
    EntryListPresenter::instance->markerProgress = 0.0f;
}

Ref<zembla::IEnumerator> SceneController::TakeSnapshot()
{
    snapshotBackdrop->FadeIn(0.0f);
    // Waits until the row has finished lowering before the panels are hidden and the capture is
    // requested.
    co_yield StartCoroutine(SelectedRow()->LowerForSnapshot());
    // Both panel groups must be hidden before the request, or they could appear in the captured
    // picture.
    topPanels->HideAll();
    bottomPanels->HideAll();
    EntryListPresenter::instance->markerProgress = kSnapshotMarkerProgress;
    // The saver clears the flag once it has captured, or once a capture has
    // failed, so the wait ends either way.
    const Ref<ScreenshotSaver> saver = ScreenshotSaver::instance;
    saver->captureBehaviour->set_enabled(true);
    saver->captureRequested = true;
    while (saver->captureRequested)
        co_yield nullptr;
    OrvexEngine::Renderer* card = snapshotCard->get_gameObject()->GetComponent<OrvexEngine::Renderer>();
    if (card == nullptr)
        zembla::RaiseNullReferenceException();
    card->get_material()->SetTexture(Text(kSnapshotTextureProperty), saver->shotTexture);
    const Ref<OrvexEngine::Transform> cardTransform = snapshotCard->get_transform();
    OrvexEngine::Vector3 angles = cardTransform->get_localEulerAngles();
    // Turns the card by up to 2.5 degrees either way about z, keeping its other two angles.
    angles.z = OrvexEngine::Random::Range(-kCardTiltDegrees, kCardTiltDegrees);
    cardTransform->set_localEulerAngles(angles);
    AudioPlayer::instance->PlayClip5();
    // The same two-colour flash as FlashStrong, written out here with a 0.75 s fade so that the
    // card can start to appear as the overlay begins to fade.
    flashOverlay->FadeIn(0.0f);
    SetPaletteColour(*flashOverlay, kFlashColour);
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(0.1f);
    SetPaletteColour(*flashOverlay, kFlashEndColour);
    flashOverlay->FadeOut(0.75f);
    snapshotCard->FadeIn(0.2f);
    StartCoroutine(snapshotCard->MoveYTween((*curves)[kCardCurve], -0.5f, 0.75f, 1.0f));
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(1.0f);
    const Ref<SnapshotCaption> caption = SnapshotCaption::instance;
    const Ref<EntryRecord> entry = Entry(EntryListPresenter::instance->selectedIndex);
    // Joins prefix, day and time of the entry's start, and suffix. The text is stored on the
    // caption before its message is sent.
    const Ref<String> captionText = String::Concat(
        String::Concat(Text(kSnapshotCaptionPrefix), TimeKeeper::instance->DayWordAndTime(entry->startTime)),
        Text(kSnapshotCaptionSuffix));
    caption->captionText->set_text(captionText.Get());
    caption->SendCaptionMessage();
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(0.2f);
    snapshotCard->FadeOut(0.2f);
    snapshotBackdrop->FadeOut(1.2f);
    // The row's return is not waited for, so the panels and the settings banner come back in the
    // same step.
    SelectedRow()->RaiseAfterSnapshot();
    topPanels->ShowAll();
    bottomPanels->ShowAll();
    SettingsScreen::instance->ShowBanner();
}
} // namespace app_scripts
