/*
 * Downloads a list of timed entries, shows them as rows and draws the path of the selected one. A
 * repeating check starts the download, which parses the text into records and builds the list;
 * reveal, countdown and reminders then use records and row views by the same index. Opening and
 * closing work on selectedIndex, which has to be set first. The path is built, swept and faded by
 * coroutines that share the width arrays and the markerRunning flag. Reminder state is spread over
 * the records, the settings' key list and the scheduled notifications.
 */
#include "scripts/sky/EntryListPresenter.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/corlib/NumberText.h"
#include "managed/OrvexEngine/Handheld.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/WWW.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/sky/AudioPlayer.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/ClockTexts.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/EntryRow.h"
#include "scripts/sky/NotificationScheduler.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyServices.h"
#include "scripts/sky/SkyTextParsing.h"
#include "scripts/sky/TimeKeeper.h"

#include <cmath>

namespace app_scripts
{
using OrvexEngine::Color;
using OrvexEngine::GameObject;
using OrvexEngine::Vector3;
using OrvexEngine::WaitForSeconds;
using zembla::Ref;
using zembla::String;
using StringArray = Ref<zembla::Array<Ref<String>>>;

Ref<EntryListPresenter> EntryListPresenter::instance;

namespace
{
constexpr float kRefreshIntervalSeconds = 60.0f;
constexpr double kReloadAgeMinutes = 30.0;
// Cut off both ends of an entry's time window, except with the fixed source.
constexpr double kTimeMarginSeconds = 180.0;
constexpr float kCountdownIntervalSeconds = 1.0f;
// Each threshold exceeded adds one to the rating, so the rating runs from 0 to 5, one per star.
constexpr int32_t kRatingThresholds[] = {5, 30, 50, 65, 75};
// The largest difference in whole minutes, either way, at which a stored key counts as the same
// entry.
constexpr int32_t kReminderMatchMinutes = 9;
constexpr int32_t kActivePalette = 6;
constexpr int32_t kOtherPalette = 12;
constexpr int32_t kReminderOffPalette = 7;
constexpr int32_t kAccentCurve = 22;
constexpr int32_t kRevealCurve = 0;
constexpr int32_t kPlacePanelCurve = 21;
constexpr int32_t kListViewMode = 1;
constexpr float kGlowRadius = 4.01f;
constexpr float kLineWidth = 4.0f;
constexpr float kFollowRebuildSeconds = 5.0f;
// The marker runs from 0.1 to 0.9 of the path at 0.1 per second, so one pass takes about 8
// seconds.
constexpr float kMarkerStart = 0.1f;
constexpr float kMarkerEnd = 0.9f;
constexpr float kMarkerSpeed = 0.1f;
constexpr float kSweepWidthScale = 8.0f;

Ref<String> Text(std::u16string_view text)
{
    return String::FromUtf16(text);
}

Color PaletteColour(int32_t position)
{
    return (*ColourHelper::instance->palette)[position];
}

Ref<OrvexEngine::AnimationCurve> Curve(int32_t index)
{
    return (*SceneController::instance->curves)[index];
}

void SetScale(const Ref<OrvexEngine::Component>& part, float scale)
{
    part->get_transform()->set_localScale(Vector3(scale, scale, scale));
}

void SetScale(const Ref<GameObject>& object, float scale)
{
    object->get_transform()->set_localScale(Vector3(scale, scale, scale));
}

void SetColour(const Ref<FadeTweenEffect>& fader, Color colour)
{
    fader->SetColour(colour.r, colour.g, colour.b, colour.a);
}

// Uses the engine's own truth test for objects instead of a plain null check on the pointer.
bool Alive(const OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Implicit(const_cast<OrvexEngine::Object*>(object));
}

// Null does not count as empty: a null text gives false, so a caller that has to skip null must
// test for it separately.
bool IsEmptyText(const Ref<String>& text)
{
    return !text.IsNull() && text->get_Length() == 0;
}
} // namespace

void EntryListPresenter::Ctor()
{
    markerProgress = kMarkerStart;
}

void EntryListPresenter::Awake()
{
    instance = this;
}

// The bounds-checked way to a row view: a missing array and an index outside it both give null, so
// callers test the result instead of the range. Code that indexes rowViews directly, as
// OpenSelected and UpdateCountdown do, needs a valid index.
Ref<EntryRow> EntryListPresenter::RowView(int32_t index)
{
    if (rowViews.IsNull() || index < 0 || index >= rowViews->Length())
        return nullptr;
    return (*rowViews)[index];
}

// The first check comes without delay and, if nothing is loaded yet, downloads at once; later
// checks follow every 60 seconds. The method is passed by name, so the text has to match a name
// registered in ZemblaDescribe.
void EntryListPresenter::StartRefreshTimer()
{
    InvokeRepeating(Text(kCheckRefreshMethod), 0.0f, kRefreshIntervalSeconds);
}

void EntryListPresenter::CheckRefresh()
{
    if (!loadedOnce)
    {
        Reload();
        return;
    }
    // Both times come from zoneNow; comparing with utcNow would add the zone offset to the age.
    // The test is strict, so an age of exactly 30 minutes waits for the next check.
    if ((TimeKeeper::instance->zoneNow - lastLoadTime).get_TotalMinutes() > kReloadAgeMinutes)
        Reload();
}

// The load time is taken when the download starts, not when it ends, so after a failed download
// the timer does not try again until more than 30 minutes have passed.
void EntryListPresenter::Reload()
{
    StartCoroutine(DownloadEntries());
    lastLoadTime = TimeKeeper::instance->zoneNow;
    loadedOnce = true;
}

// An ended entry is inactive whatever the settings say; one that ends exactly now still counts as
// active. For the rest, showAll overrides the entry's own visibleFlag.
bool EntryListPresenter::IsEntryActive(int32_t index)
{
    const Ref<EntryRecord> entry = (*entries)[index];
    if (entry->endTime < TimeKeeper::instance->utcNow)
        return false;
    if (SettingsScreen::instance->showAll != 0)
        return true;
    return entry->visibleFlag != 0;
}

// Waits for the request across frames, then parses the answer and builds the list in one go. Each
// success starts from new records, so per-entry state such as reminderOn does not carry over and
// has to be found again from the stored reminder keys.
Ref<zembla::IEnumerator> EntryListPresenter::DownloadEntries()
{
    double margin = kTimeMarginSeconds;
    Ref<String> address;
    if (useFixedSource)
    {
        // The fixed source's times are used as they come, without the margin.
        margin = 0.0;
        isLoading = true;
        address =
            JoinTexts({SkyServiceAddress(kFixedSourceAddress), zembla::SingleToString(fixedSourceValue)});
    }
    else
    {
        isLoading = true;
        const Ref<OnlineLocationService> place = OnlineLocationService::instance;
        address = JoinTexts({SkyServiceAddress(kEntriesAddressStart), zembla::SingleToString(place->latitude),
                             Text(kEntriesAddressMiddle), zembla::SingleToString(place->longitude),
                             Text(kEntriesAddressEnd), zembla::Int32ToString(requestParameter)});
    }
    if (logRequests)
        print(address);
    Ref<OrvexEngine::WWW> request = zembla::New<OrvexEngine::WWW>(address);
    co_yield request;
    // A failed request ends the routine before entries is replaced, so the records of the last
    // good download stay in place.
    if (!request->get_error().IsNull())
    {
        print(String::Concat(Text(kDownloadErrorLogPrefix), request->get_error()));
        co_return;
    }
    const StringArray lines =
        SplitAtFirstChar(RemoveText(request->get_text(), kStrippedText), kFieldSeparator);
    // The piece after the last separator is not read as a record, so four pieces give three
    // records. A single piece gives an empty array, and BuildList then hides every row and logs
    // the no-entries message.
    const int32_t count = lines->Length() - 1;
    // No yield follows until the list is built, so other main-thread code does not see half-filled
    // records.
    entries = zembla::Array<Ref<EntryRecord>>::New(count);
    for (Ref<EntryRecord>& entry : *entries)
        entry = zembla::New<EntryRecord>();
    for (int32_t c = 0; c < count; ++c)
    {
        const Ref<EntryRecord> entry = (*entries)[c];
        // At least ten fields are needed, since index 9 is read below. The meaning of a field
        // depends on its position alone.
        const StringArray f = SplitAtFirstChar((*lines)[c], kPathFieldSeparator);
        entry->keyText = (*f)[0];
        entry->startText = (*f)[8];
        entry->endText = (*f)[9];
        entry->keyTime = ToDateTimeOrMin((*f)[0]);
        entry->visibleFlag = zembla::ParseInt32((*f)[1]);
        entry->bodyName = (*f)[2];
        entry->value = ParseSingleText((*f)[3]);
        entry->secondValue = ParseSingleText((*f)[4]);
        entry->directionA = ParseSingleText((*f)[5]);
        entry->directionB = ParseSingleText((*f)[6]);
        // A value of 52 is above 5, 30 and 50 and gets 3; exactly 50 is not above 50 and gets 2.
        entry->rating = 0;
        for (const int32_t threshold : kRatingThresholds)
            if (entry->value > static_cast<float>(threshold))
                entry->rating += 1;
        entry->pathText = (*f)[7];
        // With the margin of 180 seconds a window from 20:00 to 20:10 becomes 20:03 to 20:07.
        // startText and endText keep the times as they were sent.
        entry->startTime = ToDateTimeOrMin((*f)[8]).AddSeconds(margin);
        entry->endTime = ToDateTimeOrMin((*f)[9]).AddSeconds(-margin);
        entry->directionALabel = CompassLabel(entry->directionA);
        entry->directionBLabel = CompassLabel(entry->directionB);
    }
    isLoading = false;
    BuildList();
}

// Tests the lower bounds of the 45 degree sectors from the highest down and takes the first that
// fits. 100 degrees fails at 112.5 (k = 3) and passes at 67.5 (k = 2), so it gets the third label.
// Angles below 0 or from 360 up give null and are not wrapped.
Ref<String> EntryListPresenter::CompassLabel(float degrees)
{
    static constexpr std::u16string_view kLabels[] = {kDirectionLabel0, kDirectionLabel1, kDirectionLabel2,
                                                      kDirectionLabel3, kDirectionLabel4, kDirectionLabel5,
                                                      kDirectionLabel6, kDirectionLabel7};
    // Written as a negated range so that NaN, for which the comparisons are false, is rejected as
    // well.
    if (!(degrees >= 0.0f && degrees < 360.0f))
        return nullptr;
    // Sector 0 wraps around. Without this test its part from 337.5 to 360 would go to k = 7, whose
    // check has no upper bound.
    if (degrees >= 337.5f)
        return Text(kLabels[0]);
    // Sector k covers [k * 45 - 22.5, k * 45 + 22.5), its lower bound included.
    for (int32_t k = 7; k >= 1; --k)
        if (degrees >= static_cast<float>(k) * 45.0f - 22.5f)
            return Text(kLabels[k]);
    return Text(kLabels[0]);
}

// Lays the records out on the reused row objects. An entry takes the row of its own index, while
// shownCount counts the rows actually filled: if entry 0 is left out, entry 1 sits on row object 1
// with display position 0.
void EntryListPresenter::BuildList()
{
    listBuilt = false;
    shownCount = 0;
    // The root is kept from one build to the next and is created only when there is no live one.
    if (!Alive(listRootObject.Get()))
    {
        listRootObject = zembla::New<GameObject>(Text(kListRootName).Get());
        const Ref<OrvexEngine::Transform> root = listRootObject->get_transform();
        root->set_parent(listParent->get_transform());
        root->set_localPosition(Vector3(0.0f, -10.0f, 0.0f));
        root->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
    }
    listFrameFade->get_transform()->set_parent(listRootObject->get_transform());
    listFrameFade->get_transform()->set_localPosition(Vector3::get_zero());
    SceneController::instance->listRoot = listRootObject->get_transform();
    // Every row is scaled to nothing first, so a row that had an entry in the previous list and
    // has none now disappears. The rows filled below get scale 1 back.
    for (const Ref<GameObject>& row : *rowObjects)
        SetScale(row, 0.0f);
    for (int32_t j = 0; j < entries->Length(); ++j)
    {
        const Ref<EntryRecord> entry = (*entries)[j];
        if (shownCount >= rowObjects->Length())
            continue;
        entry->shown = 0;
        // A value equal to the minimum is left out too, and the entry's shown flag stays 0.
        if (entry->value <= minimumValue)
            continue;
        // An entry with no row object (or row component) of its own index
        // gets no row.
        if (j >= rowObjects->Length() || RowView(j).IsNull())
            continue;
        entry->shown = 1;
        const Ref<GameObject> row = (*rowObjects)[j];
        row->set_name(String::Concat(Text(kRowNamePrefix), zembla::Int32ToString(j)).Get());
        row->get_transform()->set_parent(listRootObject->get_transform());
        SetScale(row, 1.0f);
        entry->rowObject = row;
        const Ref<EntryRow> view = RowView(j);
        // Only the icon and matchedStoredReminder are set here. The animated path of RevealRow
        // repeats the match and sets reminderOn.
        if (MatchStoredReminder(entry->keyTime, entry->keyText))
        {
            entry->matchedStoredReminder = 1;
            SetScale(view->reminderIconFade, 1.0f);
        }
        FillRow(view, j);
        view->displayPosition = shownCount;
        shownCount += 1;
    }
    listBuilt = true;
    if (shownCount == 0)
        print(Text(kNoEntriesMessage));
}

// Writes the texts, stars and colours of one entry to its row. Rows are reused between downloads,
// so the stars and the dim mark are set in both states, not just switched on.
void EntryListPresenter::FillRow(Ref<EntryRow> row, int32_t index)
{
    const Ref<EntryRecord> entry = (*entries)[index];
    // BuildList has already filtered on the value, so for its calls visibleFlag alone decides
    // between the on and the dim palette colour.
    const bool highlighted = entry->value > minimumValue && entry->visibleFlag != 0;
    const Ref<TimeKeeper> clock = TimeKeeper::instance;
    row->mainText->set_text(clock->DayWordAndTime(entry->startTime));
    row->recordIndex = index;
    row->dayTimeText->set_text(clock->DayWordAndTime(entry->startTime));
    row->startClockText->set_text(clock->ClockTimeText(entry->startTime));
    row->keyClockText->set_text(clock->ClockTimeText(entry->keyTime));
    row->valueText->set_text(FormatSingleFixed(entry->value, kNumberFormat));
    row->directionText->set_text(entry->directionALabel);
    row->nameText->set_text(entry->bodyName);
    const Ref<sprite_kit::zorpBaseSprite> stars[] = {row->star1, row->star2, row->star3, row->star4,
                                                     row->star5};
    // All five stars are switched off before the rated ones go on, which clears the previous
    // entry's rating. A rating of 3 then lights star1 to star3; the bound of 5 keeps the index
    // inside the array.
    for (const auto& star : stars)
        star->set_TintColor(PaletteColour(paletteIndexOff));
    for (int32_t s = 0; s < entry->rating && s < 5; ++s)
        stars[s]->set_TintColor(PaletteColour(paletteIndexOn));
    for (const auto& mark : {row->mark1, row->mark2, row->mark3, row->mark4, row->mark5})
        SetScale(mark, 0.0f);
    const Color colour = PaletteColour(highlighted ? paletteIndexOn : paletteIndexDim);
    row->mainText->set_color(colour);
    row->nameText->set_color(colour);
    row->tintRenderer->get_gameObject()->GetComponent<OrvexEngine::Renderer>()->get_material()->set_color(
        colour);
    SetColour(row->tintFade, colour);
    SetScale(row->dimMark, highlighted ? 0.0f : 1.0f);
    // BuildList raises the count only after this call, so the first row filled gets position 0.
    row->displayPosition = shownCount;
}

// selectedIndex has to be a valid row before this call: it is used without a check here and then
// once a second by the countdown.
void EntryListPresenter::OpenSelected(bool flag)
{
    SceneController::instance->detailPanel->FadeIn(0.5f);
    StartCoroutine((*rowViews)[selectedIndex]->Open(selectedIndex, 6, flag));
    StartCountdown();
}

// Starts the panel fades, closes the detail 0.1 seconds later while the longer fades are still
// running, and leaves the path lines to their own coroutine, which also ends the marker.
Ref<zembla::IEnumerator> EntryListPresenter::CloseEntryRoutine()
{
    const Ref<SceneController> scene = SceneController::instance;
    scene->detailPanel->FadeOut(0.5f);
    scene->topPanels->panelC->FadeOut(0.2f);
    scene->bottomPanels->panelC->FadeOut(0.2f);
    scene->topPanels->panelD->FadeOut(0.2f);
    scene->bottomPanels->panelD->FadeOut(0.2f);
    scene->topPanels->panelA->FadeOut(0.1f);
    scene->topPanels->panelB->FadeOut(0.2f);
    scene->bottomPanels->panelB->FadeOut(0.2f);
    co_yield zembla::New<WaitForSeconds>(0.1f);
    (*rowViews)[selectedIndex]->CloseDetail();
    scene->bottomPanels->panelA->FadeOut(0.2f);
    StartCoroutine(FadePathLinesRoutine());
    scene->compassMode = 0;
    co_yield nullptr;
}

void EntryListPresenter::StartCountdown()
{
    InvokeRepeating(Text(kCountdownMethod), 0.0f, kCountdownIntervalSeconds);
}

void EntryListPresenter::StopCountdown()
{
    CancelInvoke(Text(kCountdownMethod));
}

// Recomputes the countdown text of the selected row on every call. Only a visibleFlag of exactly 1
// picks the active palette entry, while the other tests in this class accept any value but 0.
void EntryListPresenter::UpdateCountdown()
{
    const Ref<EntryRecord> entry = (*entries)[selectedIndex];
    const Ref<EntryRow> row = (*rowViews)[selectedIndex];
    const int32_t palette = entry->visibleFlag == 1 ? kActivePalette : kOtherPalette;
    row->countdownText->set_text(TimeKeeper::instance->CountdownWithAlerts(
        entry->startTime, entry->endTime, row->countdownText, 6, palette, selectedIndex, row->alertFade));
}

// Animated, it waits for each row's routine before it starts the next, so the rows come in one
// after another. Instant, it starts them all without waiting.
Ref<zembla::IEnumerator> EntryListPresenter::RevealRows(bool instant)
{
    rowsLocked = false;
    SceneController::instance->bottomPanels->panelA->FadeIn(0.2f);
    listFrameFade->FadeIn(0.3f);
    // Raised by RevealRow and read after the loop. In the instant case nothing is waited for, so
    // the total relies on StartCoroutine running each row to its first yield right away; the
    // increment comes before that yield.
    revealedRowCount = 0;
    for (int32_t row = 0; row <= shownCount - 1; ++row)
    {
        Ref<OrvexEngine::Coroutine> reveal = StartCoroutine(RevealRow(instant, row));
        if (!instant)
            co_yield reveal;
    }
    if (revealedRowCount == 0)
        emptyListFade->FadeIn(0.3f);
    co_yield nullptr;
}

Ref<zembla::IEnumerator> EntryListPresenter::RevealRow(bool instant, int32_t row)
{
    // LockRows can set this flag while RevealRows is still waiting between two rows; the remaining
    // rows then end here and stay unrevealed.
    if (rowsLocked)
        co_return;
    // A position beyond the entries or the rows has nothing to reveal.
    if (row < 0 || row >= entries->Length() || row >= rowObjects->Length() || RowView(row).IsNull())
        co_return;
    const Ref<EntryRecord> entry = (*entries)[row];
    const Ref<EntryRow> view = RowView(row);
    view->reminderIconFade->FadeIn(0.0f);
    view->rowCollider->set_enabled(true);
    if (entry->visibleFlag == 0)
        SetScale(view->dimMark, 1.0f);
    view->detailFade->FadeIn(0.0f);
    view->pathFade->FadeIn(0.0f);
    const zembla::DateTime now = TimeKeeper::instance->utcNow;
    // Replaces the day and time written by FillRow once the window has opened. For 20:03 to 20:07
    // the row reads as started at 20:05 and as ended at 20:08; at 20:02 the text is left alone.
    if (entry->startTime < now)
    {
        view->mainText->set_text(Text(kStartedLabel));
        if (entry->endTime < now)
            view->mainText->set_text(Text(kEndedLabel));
    }
    // Rows that leave here or at the view mode test below are not counted, so if all of them do,
    // RevealRows fades in emptyListFade.
    if (SettingsScreen::instance->showAll == 0 && entry->visibleFlag == 0)
        co_return;
    if (SceneController::instance->viewMode != kListViewMode)
    {
        view->bodyFade->FadeOut(0.0f);
        co_return;
    }
    if (!Alive(view.Get()))
    {
        co_yield nullptr;
        co_return;
    }
    revealedRowCount += 1;
    // The instant path shows the icon from reminderOn as it stands. Only the animated path further
    // down matches the stored keys again and positions the row.
    if (instant)
    {
        view->bodyFade->FadeIn(0.3f);
        SetScale(view->reminderIconFade, entry->reminderOn == 1 ? 1.0f : 0.0f);
        co_yield nullptr;
        co_return;
    }
    AudioPlayer::instance->PlayClip4OnSecond();
    if (MatchStoredReminder(entry->keyTime, entry->keyText))
    {
        entry->reminderOn = 1;
        SetScale(view->reminderIconFade, 1.0f);
    }
    else
    {
        entry->reminderOn = 0;
        SetScale(view->reminderIconFade, 0.0f);
    }
    entry->rowObject->get_transform()->set_parent(listRootObject->get_transform());
    // The position is relative to the root, so the parent is set first. Row 0 sits at -1 and row 3
    // at -4, one unit per row.
    entry->rowObject->get_transform()->set_localPosition(Vector3(0.0f, -static_cast<float>(row + 1), 0.0f));
    view->flashFade->FadeIn(0.0f);
    view->get_transform()->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
    view->bodyFade->FadeIn(0.1f);
    StartCoroutine(view->tintFade->SettleScaleTween(Curve(kRevealCurve), 0.0f, 0.15f, 1.0f));
    view->flashFade->FadeOut(0.4f);
    // Ends the row's turn after 0.05 seconds and a frame, well before its 0.4 second flash is
    // over, so the effects of neighbouring rows overlap. Ten animated rows take at least half a
    // second.
    co_yield zembla::New<WaitForSeconds>(0.05f);
    co_yield nullptr;
}

// Makes the rows untouchable and cuts short a reveal in progress. The flag stays set until the
// next RevealRows. The loop length comes from rowSlots; for a slot beyond the views RowView gives
// null, which Alive turns down.
void EntryListPresenter::LockRows()
{
    rowsLocked = true;
    for (int32_t i = 0; i < rowSlots->Length(); ++i)
    {
        const Ref<EntryRow> view = RowView(i);
        if (Alive(view.Get()))
            view->rowCollider->set_enabled(false);
    }
}

void EntryListPresenter::HideList(float duration)
{
    const Ref<SceneController> scene = SceneController::instance;
    scene->bottomPanels->panelA->FadeOut(0.2f);
    // The empty-list text goes in half the time given to the rows and the frame.
    emptyListFade->FadeOut(duration * 0.5f);
    listFrameFade->FadeOut(duration);
    for (int32_t i = 0; i < rowSlots->Length(); ++i)
    {
        const Ref<EntryRow> view = RowView(i);
        if (!Alive(view.Get()))
            continue;
        view->bodyFade->FadeOut(duration);
        view->pathFade->FadeOut(duration);
        // Switched off at once and not when the fade ends, so a row that is fading out can no
        // longer be hit.
        view->rowCollider->set_enabled(false);
    }
}

void EntryListPresenter::CyclePathSpan()
{
    const Ref<PathLineView> view = PathLineView::instance;
    // Steps by 30 up to 150 and wraps: from 30 the counts run 60, 90, 120, 150 and back to 30,
    // since 120 is still under 140 and 150 is not.
    view->halfWindowCount = view->halfWindowCount < 140 ? view->halfWindowCount + 30 : 30;
    view->BuildLines();
}

Ref<zembla::IEnumerator> EntryListPresenter::ToggleFollowRoutine()
{
    const Ref<PathLineView> view = PathLineView::instance;
    if (view->pathViewOpen)
    {
        view->ClosePathView();
        StartCoroutine(CameraRig::instance->Track());
        view->ClosePathView();
        view->pathViewOpen = false;
        co_return;
    }
    // Invoked on the view, so the name is looked up among the view's methods. The first rebuild
    // starts without delay, and the loop below holds OpenPathView back until the view reports its
    // lines as built.
    view->InvokeRepeating(Text(kMethodRebuildLines), 0.0f, kFollowRebuildSeconds);
    while (!view->linesBuilt)
        co_yield nullptr;
    view->pathViewOpen = true;
    StartCoroutine(view->OpenPathView());
}

// Brings the place panel in first and gives it a head start of 0.1 seconds before the path is
// built.
Ref<zembla::IEnumerator> EntryListPresenter::ShowPathRoutine()
{
    const Ref<FadeTweenEffect> panel = OnlineLocationService::instance->placePanelFade;
    panel->FadeIn(0.0f);
    StartCoroutine(panel->SettleScaleTween(Curve(kPlacePanelCurve), 0.0f, 0.65f, 0.25f));
    co_yield zembla::New<WaitForSeconds>(0.1f);
    StartCoroutine(BuildPathLinesRoutine());
}

// Turns the selected entry's pathText into two lines with the same directions at different radii,
// then starts the sweep and, 0.2 seconds later, the marker.
Ref<zembla::IEnumerator> EntryListPresenter::BuildPathLinesRoutine()
{
    pathLineMaterial->set_color(PaletteColour(6));
    const StringArray pieces = SplitAtFirstChar((*entries)[selectedIndex]->pathText, kValueSeparator);
    const int32_t n = pieces->Length();
    // n points make n - 1 segments, so the colour and width arrays are one shorter than the point
    // arrays. The last piece is not parsed, and the lines are shown only up to index n - 2.
    entryPathPoints = zembla::Array<Vector3>::New(n);
    entryGlowPoints = zembla::Array<Vector3>::New(n);
    glowBaseColours = zembla::Array<Color>::New(n - 1);
    glowColours = zembla::Array<Color>::New(n - 1);
    baseWidths = zembla::Array<float>::New(n - 1);
    lineWidths = zembla::Array<float>::New(n - 1);
    const Ref<SkyAngleMath> angles = SkyAngleMath::instance;
    const float radius = PathLineView::instance->pathRadius;
    for (int32_t i = 0; i <= n - 2; ++i)
    {
        // kColourTagEnd is the greater-than sign, which here separates the two angles of a point.
        // Both are in radians and are converted before AnglesToDirection gets them.
        const StringArray pair = SplitAtFirstChar((*pieces)[i], kColourTagEnd);
        (*entryPathPoints)[i] = angles->AnglesToDirection(angles->RadiansToDegrees((*pair)[0]),
                                                          angles->RadiansToDegrees((*pair)[1]), radius);
        (*entryGlowPoints)[i] = angles->AnglesToDirection(angles->RadiansToDegrees((*pair)[0]),
                                                          angles->RadiansToDegrees((*pair)[1]), kGlowRadius);
        // With n = 5 the four segments sample the curve at 0, 0.2, 0.4 and 0.6. The result is the
        // segment's base width and, at three quarters, the alpha of its glow colour.
        const float envelope = pathEnvelopeCurve->Evaluate(static_cast<float>(i) / static_cast<float>(n));
        (*baseWidths)[i] = envelope;
        (*glowBaseColours)[i] = Color(1.0f, 1.0f, 1.0f, envelope * 0.75f);
    }
    // The lines of an earlier path go before the fields are overwritten; afterwards there would be
    // no reference left here to remove them by.
    if (!entryPathLine.IsNull())
        line_kit::LineObject::DestroyLine(entryPathLine);
    if (!entryGlowLine.IsNull())
        line_kit::LineObject::DestroyLine(entryGlowLine);
    // A strip needs two points. Both lines take lineWidths, which the sweep fills frame by frame;
    // baseWidths only holds the envelope that the sweep scales with.
    if (entryPathPoints->Length() >= 2)
    {
        entryPathLine = zembla::New<line_kit::LineObject>(Text(kLineAName), entryPathPoints, pathLineMaterial,
                                                          kLineWidth, line_kit::LineKind::Strip);
        entryPathLine->ApplyWidths(lineWidths);
        entryPathLine->SetVisibleTo(n - 2);
        entryPathLine->DrawEveryFrame();
        entryGlowLine = zembla::New<line_kit::LineObject>(
            Text(kGlowLineName), entryGlowPoints, glowLineMaterial, kLineWidth, line_kit::LineKind::Strip);
        entryGlowLine->ApplyColors(glowBaseColours);
        entryGlowLine->ApplyWidths(lineWidths);
        entryGlowLine->SetVisibleTo(n - 2);
        entryGlowLine->DrawEveryFrame();
    }
    StartCoroutine(SweepPathLinesRoutine());
    co_yield zembla::New<WaitForSeconds>(0.2f);
    StartCoroutine(PathMarkerRoutine());
}

// Keeps the two lines at the same widths. Either may be null, for example before a path has been
// built.
void EntryListPresenter::ApplyLineWidths()
{
    if (!entryPathLine.IsNull())
        entryPathLine->ApplyWidths(lineWidths);
    if (!entryGlowLine.IsNull())
        entryGlowLine->ApplyWidths(lineWidths);
}

// Runs for about a second and recomputes the width and colour of every segment from two curves on
// each frame. Needs the arrays that BuildPathLinesRoutine fills, so it is started from there.
Ref<zembla::IEnumerator> EntryListPresenter::SweepPathLinesRoutine()
{
    if (useFixedSource)
        co_return;
    float elapsed = 0.0f;
    for (int32_t c = lineWidths->Length() - 1; c >= 0; --c)
        (*lineWidths)[c] = 0.0f;
    // A path of fewer than two points has no lines: the sweep still runs its
    // second, without the line calls.
    if (!entryPathLine.IsNull())
        entryPathLine->ApplyWidths(lineWidths);
    while (elapsed < 1.0f)
    {
        elapsed += OrvexEngine::Time::get_deltaTime();
        // The shift rises from -1 to 1 in one second, while g falls from 1 at the first segment to
        // 1 / count at the last. A given point of the curve therefore travels from the start of
        // the path to its end: with four segments the last one, at g = 0.25, trails the first by
        // 0.75, which is 0.375 seconds.
        const float shift = OrvexEngine::Mathf::Lerp(-1.0f, 1.0f, elapsed);
        const int32_t count = lineWidths->Length();
        for (int32_t c = 0; c < count; ++c)
        {
            const float g = static_cast<float>(count - c) / static_cast<float>(count);
            (*lineWidths)[c] = lineSweepWidthCurve->Evaluate(g + shift) * kSweepWidthScale * (*baseWidths)[c];
            (*glowColours)[c] = Color::Lerp((*glowBaseColours)[c], Color::get_white(),
                                            lineSweepColourCurve->Evaluate(g + shift));
        }
        if (!entryPathLine.IsNull())
            entryPathLine->ApplyColors(glowColours);
        ApplyLineWidths();
        co_yield nullptr;
    }
}

// Shrinks the widths for about a second and only then destroys the lines, so they do not vanish
// abruptly.
Ref<zembla::IEnumerator> EntryListPresenter::FadePathLinesRoutine()
{
    if (useFixedSource)
        co_return;
    float elapsed = 0.0f;
    // PathMarkerRoutine sees this the next time it runs, leaves its loop and fades the marker out.
    markerRunning = false;
    while (elapsed < 1.0f)
    {
        elapsed += OrvexEngine::Time::get_deltaTime();
        const float k = OrvexEngine::Mathf::Lerp(1.0f, 0.0f, elapsed);
        // Null until a path has been built; the routine then just lets its second pass.
        if (!lineWidths.IsNull())
        {
            // k multiplies widths that earlier frames have already shrunk, so they fall faster
            // than k itself: 0.9 followed by 0.8 leaves 0.72 of the width.
            for (int32_t c = lineWidths->Length() - 1; c >= 0; --c)
                (*lineWidths)[c] *= k;
            ApplyLineWidths();
        }
        co_yield nullptr;
    }
    if (!entryPathLine.IsNull())
        line_kit::LineObject::DestroyLine(entryPathLine);
    if (!entryGlowLine.IsNull())
        line_kit::LineObject::DestroyLine(entryGlowLine);
}

// Moves a single marker along the path, over and over, until markerRunning is cleared by
// FadePathLinesRoutine. Each start begins again at the low end of the range.
Ref<zembla::IEnumerator> EntryListPresenter::PathMarkerRoutine()
{
    markerRunning = true;
    markerProgress = kMarkerStart;
    // Created on first use and kept for later paths. markerFade belongs to the created object, so
    // the two are renewed together.
    if (!Alive(pathMarker.Get()))
    {
        pathMarker = Ref<GameObject>::FromObject(OrvexEngine::Object::Instantiate(
            markerPrefab.Get(), Vector3::get_zero(), OrvexEngine::Quaternion::get_identity()));
        markerFade = Ref<FadeTweenEffect>::FromObject(
            pathMarker->GetComponent(OrvexEngine::TypeOf<FadeTweenEffect>()));
    }
    markerFade->FadeIn(0.0f);
    while (markerRunning)
    {
        // Scaled by the frame time, so the marker covers the same share of the path per second at
        // any frame rate.
        markerProgress += OrvexEngine::Time::get_deltaTime() * kMarkerSpeed;
        if (markerProgress > kMarkerEnd)
            markerProgress = kMarkerStart;
        pathMarker->get_transform()->set_position(PointOnPath(markerProgress));
        // The envelope curve that shapes the line widths also sets the marker's alpha, so the
        // marker fades along with the path.
        markerFade->SetAlpha(pathEnvelopeCurve->Evaluate(markerProgress));
        co_yield nullptr;
    }
    markerFade->FadeOut(0.2f);
}

// Gives every segment an equal share of t, whatever its length. With n = 5, t = 0.6 and k = 2 the
// fraction inside the segment is 4 * 0.6 - 2 = 0.4, so the result lies 0.4 of the way from point 2
// to point 3. When no segment is found the zero vector comes back.
Vector3 EntryListPresenter::PointOnPath(float t)
{
    const int32_t n = entryPathPoints->Length();
    segmentStep = 1.0f / static_cast<float>(n - 1);
    if (n < 1)
        return Vector3::get_zero();
    const int32_t k = FindPathSegment(t, segmentStep, n);
    if (k < 0)
        return Vector3::get_zero();
    segmentStart = (*entryPathPoints)[k];
    // The last point has no successor, so it serves as its own end and nothing past the array is
    // read.
    segmentEnd = k == n - 1 ? (*entryPathPoints)[n - 1] : (*entryPathPoints)[k + 1];
    lastPathPoint =
        Vector3::Lerp(segmentStart, segmentEnd, static_cast<float>(n - 1) * t - static_cast<float>(k));
    return lastPathPoint;
}

// Returns whether a reminder is set afterwards. A silent call, as ApplyAutoReminders makes it,
// sets only autoReminder and leaves reminderOn, the sound and the colours alone; a normal call
// flips reminderOn and shows the change.
bool EntryListPresenter::ToggleReminder(int32_t index, bool silent)
{
    const Ref<EntryRecord> entry = (*entries)[index];
    const Ref<SettingsScreen> settings = SettingsScreen::instance;
    if (silent)
    {
        entry->autoReminder = 1;
        settings->AddReminderKey(entry->keyText);
        SaveReminders();
        return true;
    }
    // Once the start alert has been given the reminder is treated as on, so this call goes on to
    // turn it off.
    if (entry->startAlerted == 1)
        entry->reminderOn = 1;
    if (entry->reminderOn == 1)
    {
        StartCoroutine(settings->RemoveReminderKey(entry->keyText));
        // Cleared before the next two calls because both read it: ShowReminderColour to choose the
        // colour and SaveReminders to decide what to schedule.
        entry->reminderOn = 0;
        ShowReminderColour(index, true);
        SaveReminders();
        (*rowViews)[index]->reminderFade->FadeOut(0.15f);
        return false;
    }
    AudioPlayer::instance->PlayClip6();
    // Set before SaveReminders for the same reason; otherwise this entry would get no
    // notification.
    entry->reminderOn = 1;
    settings->AddReminderKey(entry->keyText);
    ShowReminderColour(index, true);
    SaveReminders();
    StartCoroutine((*rowViews)[index]->PopReminder());
    OrvexEngine::Handheld::Vibrate();
    const Ref<SceneController> scene = SceneController::instance;
    // Both accent panels flash: shown at once, then faded out over 0.4 seconds while their scale
    // is tweened.
    for (const Ref<FadeGroup>& group : {scene->bottomPanels, scene->topPanels})
    {
        group->accentPanel->FadeIn(0.0f);
        group->accentPanel->FadeOut(0.4f);
        StartCoroutine(group->accentPanel->SettleScaleTween(Curve(kAccentCurve), 0.0f, 0.4f, 1.0f));
    }
    return true;
}

// Colours the panels by the entry's reminderOn, so that has to be up to date. With visible false
// only the alpha goes to 0, and the colour itself is still passed on.
void EntryListPresenter::ShowReminderColour(int32_t index, bool visible)
{
    Color colour = PaletteColour((*entries)[index]->reminderOn != 0 ? kActivePalette : kReminderOffPalette);
    if (!visible)
        colour.a = 0.0f;
    const Ref<SceneController> scene = SceneController::instance;
    SetColour(scene->topPanels->panelC, colour);
    SetColour(scene->bottomPanels->panelC, colour);
}

// Looks for a stored key close to the given time, so an entry is still recognised when its time
// has moved a little. This is more than a test: each match also adds the given key to the
// settings, and the loop goes on through the remaining keys.
bool EntryListPresenter::MatchStoredReminder(zembla::DateTime time, Ref<String> key)
{
    bool matched = false;
    const Ref<SettingsScreen> settings = SettingsScreen::instance;
    for (const Ref<String>& stored : *settings->reminderKeys)
    {
        // SaveReminders blanks slots of this list with an empty text instead of shortening it, so
        // empty slots are normal here.
        if (IsEmptyText(stored))
            continue;
        const double minutes = (ToDateTimeOrMin(stored) - time).get_TotalMinutes();
        // Truncation goes toward zero, so 9.9 and -9.9 minutes become 9 and -9 and match, while
        // 10.0 does not.
        const int32_t whole = static_cast<int32_t>(std::trunc(minutes));
        if (whole <= kReminderMatchMinutes && whole >= -kReminderMatchMinutes)
        {
            settings->AddReminderKey(key);
            matched = true;
        }
    }
    return matched;
}

// Rebuilds the notifications from nothing: all are cancelled, then one is scheduled for each entry
// with a manual or an automatic reminder. One that was switched off is simply not scheduled again,
// so the flags have to be set before this call.
void EntryListPresenter::SaveReminders()
{
    print(Text(kSaveRemindersLog));
    const Ref<NotificationScheduler> scheduler = NotificationScheduler::instance;
    scheduler->CancelAllReminders();
    const Ref<SettingsScreen> settings = SettingsScreen::instance;
    for (int32_t i = 0; i < entries->Length(); ++i)
    {
        const Ref<EntryRecord> entry = (*entries)[i];
        if (entry.IsNull())
            continue;
        if (entry->reminderOn == 1 || entry->autoReminder == 1)
        {
            settings->AddReminderKey(entry->startText);
            // startTime includes the margin, so with the normal source the scheduler is given a
            // time 180 seconds later than the one in startText.
            scheduler->ScheduleReminder(Text(kReminderNotificationText), entry->startTime);
        }
        else if (i < settings->reminderKeys->Length())
        {
            (*settings->reminderKeys)[i] = String::Empty();
        }
    }
    settings->SaveReminderKeys();
}

// Sets the automatic reminders of the visible entries again from the mode in the settings. Before
// a list has been built there is nothing to work on and the call does nothing.
void EntryListPresenter::ApplyAutoReminders()
{
    if (!listBuilt)
        return;
    const Ref<SettingsScreen> settings = SettingsScreen::instance;
    for (int32_t i = 0; i < entries->Length(); ++i)
    {
        const Ref<EntryRecord> entry = (*entries)[i];
        if (entry->visibleFlag == 0)
            continue;
        // The earlier automatic reminder is taken back first, so an entry that the current mode no
        // longer covers does not keep its flag.
        if (entry->autoReminder == 1)
        {
            entry->autoReminder = 0;
            StartCoroutine(settings->RemoveReminderKey(entry->keyText));
        }
        const Ref<String> meridiem = entry->keyTime.ToLocalTime().ToString(Text(kMeridiemFormat));
        const bool equal = String::op_Equality(meridiem, Text(kAutoReminderDesignator));
        const int32_t mode = settings->autoReminderMode;
        // Mode 1 takes the entries whose local AM/PM text equals the designator, mode 0 the others
        // and mode 2 both; another value takes none. Each entry taken makes ToggleReminder save,
        // so the notifications are rebuilt once per entry.
        if ((equal && (mode == 1 || mode == 2)) || (!equal && (mode == 0 || mode == 2)))
            ToggleReminder(i, true);
    }
}

// The record is plain data: fields are registered, but no methods.
void ZemblaDescribe(zembla::ClassBuilder<EntryRecord>& c)
{
    using T = EntryRecord;
    constexpr uint32_t kField = zembla::kFieldAttrPublic;
    c.Name("", "EntryRecord").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, T, rowObject, kField);
    ZEMBLA_FIELD(c, T, reminderOn, kField);
    ZEMBLA_FIELD(c, T, autoReminder, kField);
    ZEMBLA_FIELD(c, T, matchedStoredReminder, kField);
    ZEMBLA_FIELD(c, T, rating, kField);
    ZEMBLA_FIELD(c, T, value, kField);
    ZEMBLA_FIELD(c, T, directionA, kField);
    ZEMBLA_FIELD(c, T, directionB, kField);
    ZEMBLA_FIELD(c, T, keyText, kField);
    ZEMBLA_FIELD(c, T, keyTime, kField);
    ZEMBLA_FIELD(c, T, startText, kField);
    ZEMBLA_FIELD(c, T, startTime, kField);
    ZEMBLA_FIELD(c, T, endText, kField);
    ZEMBLA_FIELD(c, T, endTime, kField);
    ZEMBLA_FIELD(c, T, secondValue, kField);
    ZEMBLA_FIELD(c, T, visibleFlag, kField);
    ZEMBLA_FIELD(c, T, pathText, kField);
    ZEMBLA_FIELD(c, T, shown, kField);
    ZEMBLA_FIELD(c, T, directionALabel, kField);
    ZEMBLA_FIELD(c, T, directionBLabel, kField);
    ZEMBLA_FIELD(c, T, nearStartAlerted, kField);
    ZEMBLA_FIELD(c, T, startAlerted, kField);
    ZEMBLA_FIELD(c, T, eventActive, kField);
    ZEMBLA_FIELD(c, T, bodyName, kField);
}
ZEMBLA_REGISTER(EntryRecord);

// The texts given here are the names under which the runtime knows the members, so renaming a
// method that is invoked by name means changing its text constant as well. RowView and
// ApplyLineWidths are plain C++ helpers without a registered name.
void ZemblaDescribe(zembla::ClassBuilder<EntryListPresenter>& c)
{
    using T = EntryListPresenter;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    constexpr uint32_t kField = zembla::kFieldAttrPublic;
    c.Name("", "EntryListPresenter").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &T::instance, kField);
    ZEMBLA_FIELD(c, T, logRequests, kField);
    ZEMBLA_FIELD(c, T, isLoading, kField);
    ZEMBLA_FIELD(c, T, listBuilt, kField);
    ZEMBLA_FIELD(c, T, selectedIndex, kField);
    ZEMBLA_FIELD(c, T, shortcutIndexA, kField);
    ZEMBLA_FIELD(c, T, shortcutIndexB, kField);
    ZEMBLA_FIELD(c, T, useFixedSource, kField);
    ZEMBLA_FIELD(c, T, fixedSourceValue, kField);
    ZEMBLA_FIELD(c, T, requestParameter, kField);
    ZEMBLA_FIELD(c, T, listParent, kField);
    ZEMBLA_FIELD(c, T, shownCount, kField);
    ZEMBLA_FIELD(c, T, entries, kField);
    ZEMBLA_FIELD(c, T, minimumValue, kField);
    ZEMBLA_FIELD(c, T, paletteIndexOn, kField);
    ZEMBLA_FIELD(c, T, paletteIndexOff, kField);
    ZEMBLA_FIELD(c, T, paletteIndexDim, kField);
    ZEMBLA_FIELD(c, T, loadedOnce, kField);
    ZEMBLA_FIELD(c, T, lastLoadTime, kField);
    ZEMBLA_FIELD(c, T, listRootObject, kField);
    ZEMBLA_FIELD(c, T, rowObjects, kField);
    ZEMBLA_FIELD(c, T, rowSlots, kField);
    ZEMBLA_FIELD(c, T, rowViews, kField);
    ZEMBLA_FIELD(c, T, listFrameFade, kField);
    ZEMBLA_FIELD(c, T, emptyListFade, kField);
    ZEMBLA_FIELD(c, T, revealedRowCount, kField);
    ZEMBLA_FIELD(c, T, rowsLocked, kField);
    ZEMBLA_FIELD(c, T, entryPathLine, kField);
    ZEMBLA_FIELD(c, T, entryGlowLine, kField);
    ZEMBLA_FIELD(c, T, entryPathPoints, kField);
    ZEMBLA_FIELD(c, T, glowBaseColours, kField);
    ZEMBLA_FIELD(c, T, glowColours, kField);
    ZEMBLA_FIELD(c, T, baseWidths, kField);
    ZEMBLA_FIELD(c, T, lineWidths, kField);
    ZEMBLA_FIELD(c, T, entryGlowPoints, kField);
    ZEMBLA_FIELD(c, T, pathLineMaterial, kField);
    ZEMBLA_FIELD(c, T, glowLineMaterial, kField);
    ZEMBLA_FIELD(c, T, pathEnvelopeCurve, kField);
    ZEMBLA_FIELD(c, T, lineSweepWidthCurve, kField);
    ZEMBLA_FIELD(c, T, lineSweepColourCurve, kField);
    ZEMBLA_FIELD(c, T, markerPrefab, kField);
    ZEMBLA_FIELD(c, T, markerRunning, kField);
    ZEMBLA_FIELD(c, T, markerProgress, kField);
    ZEMBLA_FIELD(c, T, pathMarker, kField);
    ZEMBLA_FIELD(c, T, markerFade, kField);
    ZEMBLA_FIELD(c, T, segmentStep, kField);
    ZEMBLA_FIELD(c, T, segmentStart, kField);
    ZEMBLA_FIELD(c, T, segmentEnd, kField);
    ZEMBLA_FIELD(c, T, lastPathPoint, kField);
    c.Method<&T::Awake>("Awake", kVirtual);
    c.Method<&T::StartRefreshTimer>("StartRefreshTimer", kVirtual);
    c.Method<&T::CheckRefresh>("CheckRefresh", kVirtual);
    c.Method<&T::Reload>("Reload", kVirtual);
    c.Method<&T::IsEntryActive>("IsEntryActive", kVirtual);
    c.Method<&T::DownloadEntries>("DownloadEntries", kVirtual);
    c.Method<&T::CompassLabel>("CompassLabel", kVirtual);
    c.Method<&T::BuildList>("BuildList", kVirtual);
    c.Method<&T::FillRow>("FillRow", kVirtual);
    c.Method<&T::OpenSelected>("OpenSelected", kVirtual);
    c.Method<&T::CloseEntryRoutine>("CloseEntryRoutine", kVirtual);
    c.Method<&T::StartCountdown>("StartCountdown", kVirtual);
    c.Method<&T::StopCountdown>("StopCountdown", kVirtual);
    c.Method<&T::UpdateCountdown>("UpdateCountdown", kVirtual);
    c.Method<&T::RevealRows>("RevealRows", kVirtual);
    c.Method<&T::RevealRow>("RevealRow", kVirtual);
    c.Method<&T::LockRows>("LockRows", kVirtual);
    c.Method<&T::HideList>("HideList", kVirtual);
    c.Method<&T::CyclePathSpan>("CyclePathSpan", kVirtual);
    c.Method<&T::ToggleFollowRoutine>("ToggleFollowRoutine", kVirtual);
    c.Method<&T::ShowPathRoutine>("ShowPathRoutine", kVirtual);
    c.Method<&T::BuildPathLinesRoutine>("BuildPathLinesRoutine", kVirtual);
    c.Method<&T::SweepPathLinesRoutine>("SweepPathLinesRoutine", kVirtual);
    c.Method<&T::FadePathLinesRoutine>("FadePathLinesRoutine", kVirtual);
    c.Method<&T::PathMarkerRoutine>("PathMarkerRoutine", kVirtual);
    c.Method<&T::PointOnPath>("PointOnPath", kVirtual);
    c.Method<&T::ToggleReminder>("ToggleReminder", kVirtual);
    c.Method<&T::ShowReminderColour>("ShowReminderColour", kVirtual);
    c.Method<&T::MatchStoredReminder>("MatchStoredReminder", kVirtual);
    c.Method<&T::SaveReminders>("SaveReminders", kVirtual);
    c.Method<&T::ApplyAutoReminders>("ApplyAutoReminders", kVirtual);
}
ZEMBLA_REGISTER(EntryListPresenter);
} // namespace app_scripts
