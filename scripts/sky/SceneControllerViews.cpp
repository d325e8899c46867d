// The choreographies of the sky view's five views on the scene controller:
// the sky (0), the entry list (1), an entry's detail opened from the list (2),
// the path view (3) and an entry's detail opened from the sky (4), and the
// back action that leaves each of them. A missing scene part ends the
// running choreography at that step with a null-reference error.

#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/EntryRow.h"
#include "scripts/sky/InfoPanel.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/PageCarousel.h"
#include "scripts/sky/PagePanel.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SceneControllerParts.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SwipeTracker.h"
#include "scripts/sky/TimeKeeper.h"
#include "scripts/sky/TransformUtilities.h"

namespace app_scripts
{
namespace
{
using OrvexEngine::Vector3;
using zembla::Ref;
using Wait = OrvexEngine::WaitForSeconds;

constexpr int32_t kSkyMode = 0;
constexpr int32_t kListMode = 1;
constexpr int32_t kListDetailMode = 2;
constexpr int32_t kPathMode = 3;
constexpr int32_t kSkyDetailMode = 4;
constexpr float kListZoom = 15.0f;
constexpr float kDetailZoom = 5.0f;
constexpr float kPathZoom = 10.0f;
constexpr float kDetailTilt = 35.0f;
constexpr float kPathTilt = 90.0f;
constexpr float kSkyDetailPitch = -10.0f;
constexpr float kListDetailPitch = -12.0f;
constexpr float kPathPitch = -15.0f;
constexpr float kDetailRowOffset = 4.45f;
constexpr float kDetailSmoothTime = 0.25f;
constexpr float kListSmoothTime = 0.1f;
constexpr float kClosedListPosition = -10.0f;

using scene_parts::CurrentPageEffect;
using scene_parts::CurrentPanel;
using scene_parts::Need;

// Raises the null-reference error for a missing table as well as for a missing row.
EntryRow* RowOf(EntryListPresenter* presenter, int32_t index)
{
    return Need((*Need(presenter->rowViews))[index]);
}

EntryRecord* EntryOf(EntryListPresenter* presenter, int32_t index)
{
    return Need((*Need(presenter->entries))[index]);
}

// Sets targets only and leaves the camera's movement to the rig. The closing steps pass 0 for tilt
// and pitch to undo a detail or path framing.
void FrameCamera(CameraRig* rig, float zoom, float tilt, float pitch)
{
    rig->SetZoomTarget(zoom);
    rig->tiltTarget = tilt;
    rig->framePitchTarget = pitch;
}

// The sky stops turning with the clock and shows the entry's moment.
void FixDayAt(EntryRecord* entry)
{
    DayRotator* rotator = Need(DayRotator::instance);
    // The fixed fraction is stored before the clock is let go, so the rotator has the entry's
    // moment by the time it stops following. CloseEntryDetail and GoBack set followClock again.
    rotator->fixedDayFraction = Need(TimeKeeper::instance)->DayFractionOf(entry->keyTime);
    rotator->followClock = false;
}
} // namespace

// Leaves the sky view in one step, then brings the list in over several waits. GoBack can run
// during those waits, which is why listActive is tested again before the rows appear.
Ref<zembla::IEnumerator> SceneController::OpenList()
{
    Need(skyPanel)->FadeOut(0.2f);
    viewMode = kListMode;
    // Must be set before RunDragScroll starts, because that loop runs only while listActive is
    // true.
    listActive = true;
    StartCoroutine(RunDragScroll());
    // Stays suspended through the list and its details until GoBack returns to the sky.
    Need(SwipeTracker::instance)->suspended = true;
    CurrentPageEffect()->FadeOut(0.2f);
    PathLineView* path = Need(PathLineView::instance);
    path->HidePathMarker();
    path->ClosePathView();
    CameraRig* rig = Need(CameraRig::instance);
    rig->tracking = false;
    StartCoroutine(CurrentPanel()->FadeOutParts());
    rig->anchored = true;
    co_yield zembla::New<Wait>(0.01f);
    rig->LookAtTransform(Need(DayRotator::instance)->lookTarget);
    rig->SetZoomTarget(kListZoom);
    Need(listPanel)->FadeIn(0.3f);
    EntryListPresenter* presenter = Need(EntryListPresenter::instance);
    // The indicator is shown only if the entries are still loading, and the flag is then polled
    // once per frame. The fade-out below runs in both cases.
    if (presenter->isLoading)
    {
        Need(listLoadingIndicator)->FadeIn(0.3f);
        while (presenter->isLoading)
            co_yield nullptr;
    }
    Need(listLoadingIndicator)->FadeOut(0.3f);
    co_yield zembla::New<Wait>(0.2f);
    // GoBack clears listActive when it leaves the list, so a list closed while it was still
    // loading does not reveal its rows over the sky.
    if (!listActive)
        co_return;
    co_yield zembla::New<Wait>(0.25f);
    co_yield StartCoroutine(presenter->RevealRows(false));
}

// Opens a detail straight from the sky, without waits, so all its steps happen in the same frame.
// An index of -1 stands for no entry: it is logged and the view stays as it is. Other indices must
// lie within the presenter's tables.
void SceneController::SelectEntry(int32_t index)
{
    if (index == -1)
    {
        print(zembla::String::FromUtf16(kLogNoEntry));
        return;
    }
    viewMode = kSkyDetailMode;
    EntryListPresenter* presenter = Need(EntryListPresenter::instance);
    presenter->selectedIndex = index;
    EntryRow* row = RowOf(presenter, index);
    // Zero-length fades hide these parts of the row at once, before the row is moved under its new
    // parent.
    Need(row->tintRenderer)->FadeOut(0.0f);
    Need(row->pathFade)->FadeOut(0.0f);
    Need(row->bodyFade)->FadeOut(0.0f);
    Need(Need(topPanels)->panelA)->FadeOut(0.2f);
    // The plain sky view's panel (its buttons, the place globe and its
    // marks) leaves with that view, as it does for the list and the path
    // view: the detail's camera stands close over the globe.
    Need(skyPanel)->FadeOut(0.2f);
    EntryRecord* entry = EntryOf(presenter, index);
    if (entry->eventActive == 1)
        Need(PathLineView::instance)->ShowPathMarker(true, false);
    Need(SwipeTracker::instance)->suspended = true;
    CurrentPageEffect()->FadeOut(0.2f);
    HideReminderBanner();
    Need(CurrentPanel()->extraFaderA)->FadeOut(0.2f);
    OrvexEngine::Transform* rowTransform = Need((*Need(presenter->rowObjects))[index])->get_transform();
    // Position and scale are set after the parenting because they are relative to the new parent.
    // The row's rotation is not reset.
    rowTransform->SetParent(Need(selectedRowParent)->get_transform(), true);
    rowTransform->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
    rowTransform->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
    presenter->OpenSelected(true);
    CameraRig* rig = Need(CameraRig::instance);
    rig->anchored = true;
    FrameCamera(rig, kDetailZoom, kDetailTilt, kSkyDetailPitch);
    rig->LookAtTransform(Need(OnlineLocationService::instance)->focusMarker);
    rig->StopAutoTurn();
    rig->StartGyroParallax();
    FixDayAt(entry);
}

Ref<zembla::IEnumerator> SceneController::OpenEntryDetail(int32_t index)
{
    listSmoothTime = kDetailSmoothTime;
    viewMode = kListDetailMode;
    EntryListPresenter* presenter = Need(EntryListPresenter::instance);
    // Locked rows also end a running Coast, which would otherwise go on pushing listPosition away
    // from the chosen row.
    presenter->rowsLocked = true;
    Need(Need(bottomPanels)->panelA)->FadeOut(0.2f);
    Need(detailCollider)->SetCollidersEnabled(false);
    presenter->selectedIndex = index;
    EntryRecord* entry = EntryOf(presenter, index);
    if (entry->eventActive == 1)
        Need(PathLineView::instance)->ShowPathMarker(true, false);
    OnlineLocationService* location = Need(OnlineLocationService::instance);
    Need(location->placePanelFade)->FadeIn(0.0f);
    // This clears listActive, so the drag loop ends and ClampListPosition no longer acts. The
    // follower lingers for another second, long enough to start the list towards the position set
    // below.
    FadeOutOtherRows(index);
    Need(presenter->listFrameFade)->FadeOut(0.2f);
    co_yield zembla::New<Wait>(0.1f);
    EntryRow* row = RowOf(presenter, index);
    // Saved before it is overwritten, so that CloseEntryDetail can bring the list back to where
    // the user left it.
    savedListPosition = listPosition;
    // A row with display position 7 gives a list position of 11.45.
    listPosition = static_cast<float>(row->displayPosition) + kDetailRowOffset;
    CameraRig* rig = Need(CameraRig::instance);
    FrameCamera(rig, kDetailZoom, kDetailTilt, kListDetailPitch);
    rig->LookAtTransform(location->focusMarker);
    rig->StartGyroParallax();
    FixDayAt(entry);
    Need(listPanel)->FadeOut(0.4f);
    // Shown at once and faded out after 0.2 seconds, so the chosen row flashes before its detail
    // opens.
    Need(row->flashFade)->FadeIn(0.0f);
    co_yield zembla::New<Wait>(0.2f);
    Need(row->flashFade)->FadeOut(0.25f);
    presenter->OpenSelected(true);
    Need(SettingsScreen::instance)->ShowBanner();
}

// Fades the bodies of all rows but the kept one, and the path part of the kept one too. The count
// comes from rowSlots, so a slot without a row view yields an empty reference: the body step
// passes over it, but the path step raises the error and the lower rows are not reached.
void SceneController::FadeOutOtherRows(int32_t keepIndex)
{
    listActive = false;
    EntryListPresenter* presenter = Need(EntryListPresenter::instance);
    const int32_t count = Need(presenter->rowSlots)->Length();
    const auto& rows = Need(presenter->rowViews);
    for (int32_t i = count - 1; i >= 0; --i)
    {
        const Ref<EntryRow> row = i < rows->Length() ? (*rows)[i] : Ref<EntryRow>();
        if (i != keepIndex && OrvexEngine::Object::op_Implicit(row.Get()))
            Need(row->bodyFade)->FadeOut(0.2f);
        Need(Need(row)->pathFade)->FadeOut(0.2f);
    }
}

// GoBack starts this without waiting for it, and has already set listActive and set the drag going
// again. The order matters: the list target and the camera return first, the entry closes next,
// and the other rows come back last.
Ref<zembla::IEnumerator> SceneController::CloseEntryDetail()
{
    listPosition = savedListPosition;
    Need(DayRotator::instance)->followClock = true;
    Need(listPanel)->FadeIn(0.2f);
    CameraRig* rig = Need(CameraRig::instance);
    FrameCamera(rig, kListZoom, 0.0f, 0.0f);
    co_yield zembla::New<Wait>(0.01f);
    rig->LookAtTransform(Need(DayRotator::instance)->lookTarget);
    rig->StopGyroParallax();
    Need(Need(OnlineLocationService::instance)->placePanelFade)->FadeOut(0.25f);
    EntryListPresenter* presenter = Need(EntryListPresenter::instance);
    // Yielding the started coroutine waits until the entry has closed. The row is looked up
    // through selectedIndex only afterwards, so the closing routine must leave that index usable.
    co_yield StartCoroutine(presenter->CloseEntryRoutine());
    EntryRow* row = RowOf(presenter, presenter->selectedIndex);
    Need(row->flashFade)->FadeIn(0.0f);
    row->flashFade->FadeOut(1.6f);
    co_yield zembla::New<Wait>(0.25f);
    // Not waited for: the half second below runs alongside the rows' return.
    StartCoroutine(presenter->RevealRows(true));
    co_yield zembla::New<Wait>(0.5f);
    // Restored last, so the way back to the saved position uses the slow smoothing as well.
    listSmoothTime = kListSmoothTime;
}

// Swaps the sky's parts for the path view in stages: the camera moves first, the info and detail
// panels follow after 0.25 seconds, and the bottom panel 1.5 seconds later.
Ref<zembla::IEnumerator> SceneController::OpenPathView()
{
    viewMode = kPathMode;
    Need(skyPanel)->FadeOut(0.2f);
    Need(PathLineView::instance)->ClosePathView();
    Need(SwipeTracker::instance)->suspended = true;
    CurrentPageEffect()->FadeOut(0.2f);
    CameraRig* rig = Need(CameraRig::instance);
    rig->anchored = true;
    FrameCamera(rig, kPathZoom, kPathTilt, kPathPitch);
    StartCoroutine(rig->Track());
    StartCoroutine(CurrentPanel()->FadeOutParts());
    OrvexEngine::Transform* info = Need(infoPanel)->get_transform();
    Vector3 infoPosition = info->get_localPosition();
    // Only the height is reset; x and z keep their values.
    infoPosition.y = 0.0f;
    info->set_localPosition(infoPosition);
    co_yield zembla::New<Wait>(0.25f);
    StartCoroutine(Need(infoPanel)->RevealRoutine());
    Need(detailPanel)->FadeIn(0.5f);
    co_yield zembla::New<Wait>(1.5f);
    Need(Need(bottomPanels)->panelA)->FadeIn(0.2f);
}

// Leaves the current view according to viewMode: a list detail returns to the list, while the sky
// detail, the list and the path view return to the sky. backBusy drops further calls while one is
// running, so each normal exit has to clear it.
Ref<zembla::IEnumerator> SceneController::GoBack(bool skipHints, float delay)
{
    if (backBusy)
        co_return;
    backBusy = true;
    co_yield zembla::New<Wait>(delay);
    if (viewMode == kListDetailMode)
    {
        // Set before both coroutines start, since RunDragScroll ends at once without it. backBusy
        // is cleared without waiting for CloseEntryDetail, so a further back action can begin
        // while the detail is still closing.
        listActive = true;
        StartCoroutine(CloseEntryDetail());
        StartCoroutine(RunDragScroll());
        viewMode = kListMode;
        Need(PathLineView::instance)->HidePathMarker();
        backBusy = false;
        co_return;
    }
    if (viewMode == kSkyDetailMode)
    {
        Need(PathLineView::instance)->HidePathMarker();
        EntryListPresenter* presenter = Need(EntryListPresenter::instance);
        // The entry must finish closing before the countdown stops and the camera pulls back.
        co_yield StartCoroutine(presenter->CloseEntryRoutine());
        presenter->StopCountdown();
        Need(Need(OnlineLocationService::instance)->placePanelFade)->FadeOut(0.25f);
        Need(DayRotator::instance)->followClock = true;
        Need(listPanel)->FadeOut(0.3f);
        CameraRig* rig = Need(CameraRig::instance);
        rig->StopAutoTurn();
        // The zoom comes from the current page's panel, so the camera returns to the distance that
        // belongs to that page.
        FrameCamera(rig, CurrentPanel()->pageZoom, 0.0f, 0.0f);
        rig->StartAutoTurn();
        rig->StopGyroParallax();
        co_yield zembla::New<Wait>(0.55f);
        // Swiping between pages is allowed again only after the camera has had 0.55 seconds to
        // move back.
        Need(SwipeTracker::instance)->suspended = false;
        Need(skyPanel)->FadeIn(0.6f);
        PagePanel* panel = CurrentPanel();
        StartCoroutine(panel->FadeInStaged());
        Need(panel->extraFaderA)->FadeIn(0.5f);
        co_yield zembla::New<Wait>(0.25f);
        if (!skipHints)
            ShowHints();
        rig->anchored = false;
        viewMode = kSkyMode;
        backBusy = false;
        co_return;
    }
    // In the sky view there is nothing to leave, so only the guard is cleared.
    if (viewMode != kListMode && viewMode != kPathMode)
    {
        backBusy = false;
        co_return;
    }
    EntryListPresenter* presenter = Need(EntryListPresenter::instance);
    presenter->LockRows();
    Need(listPanel)->FadeOut(0.3f);
    CameraRig* rig = Need(CameraRig::instance);
    StartCoroutine(rig->Track());
    FrameCamera(rig, CurrentPanel()->pageZoom, 0.0f, 0.0f);
    if (viewMode == kListMode)
    {
        // ClampListPosition does nothing once listActive is false, so the target stays at -10 and
        // the lingering follower carries the list there while it fades.
        listPosition = kClosedListPosition;
        Need(listLoadingIndicator)->FadeOut(0.2f);
        listActive = false;
        presenter->HideList(0.3f);
        co_yield zembla::New<Wait>(0.45f);
    }
    if (viewMode == kPathMode)
    {
        Need(PathLineView::instance)->HidePathMarker();
        Need(Need(bottomPanels)->panelA)->FadeOut(0.2f);
        Need(infoPanel)->HideParts();
        presenter->StopCountdown();
        Need(detailPanel)->FadeOut(0.5f);
        co_yield zembla::New<Wait>(0.3f);
    }
    Need(skyPanel)->FadeIn(0.6f);
    StartCoroutine(CurrentPanel()->FadeInStaged());
    Need(PathLineView::instance)->ShowPathMarker(false, true);
    Need(SwipeTracker::instance)->suspended = false;
    // Changed only at the end, because the two branches above still test which view is being left.
    viewMode = kSkyMode;
    backBusy = false;
}
} // namespace app_scripts
