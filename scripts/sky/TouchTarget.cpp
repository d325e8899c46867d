/*
 * Turns the press, drag and release of one touchable object into actions chosen by its boolean
 * switches. Press and Drag act directly, while Release passes a tap to Tap and then calls
 * AfterRelease, both only when no swipe is in progress. The actions go to shared components
 * reached through their static instances, many as coroutines started on this object. Switches are
 * independent: several may be set, and their actions start in the order of the code.
 */
#include "scripts/sky/TouchTarget.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "scripts/sky/AudioPlayer.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/GaugeDataView.h"
#include "scripts/sky/LoadingController.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/PageCarousel.h"
#include "scripts/sky/PagePanel.h"
#include "scripts/sky/PluginBindings.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SwipeTracker.h"

namespace app_scripts
{
namespace
{
using zembla::String;

constexpr int32_t kBounceCurve = 4;
constexpr float kBounceDuration = 0.75f;
constexpr float kHighlightFadeOut = 0.5f;

// The shared component of a switch; a missing one stops the operation.
template <class T> T* Shared(const zembla::Ref<T>& instance)
{
    // Raising here ends the calling method midway: actions already started stay started, and later
    // switches are not reached. A component is looked up only where its switch is set, so a scene
    // can do without those that none of its targets use.
    if (instance.IsNull())
        zembla::RaiseNullReferenceException();
    return instance.Get();
}
} // namespace

bool TouchTarget::HighlightAlive() const
{
    // The reference is tested before the engine's own check, which tells whether the object behind
    // a non-null reference still exists.
    return !highlight.IsNull() && OrvexEngine::Object::op_Implicit(highlight.Get());
}

bool TouchTarget::SwipeInProgress() const
{
    return Shared(SwipeTracker::instance)->dragging;
}

void TouchTarget::Press(zembla::Ref<OrvexEngine::GameObject>, int32_t touchCount)
{
    SceneController* controller = Shared(SceneController::instance);
    // The lock comes before everything else, so a locked press neither logs nor sets pressed
    // unless worksWhileLocked is set. The disabled check follows the log, so a disabled target
    // still reports its touches.
    if (controller->inputLocked && !worksWhileLocked)
        return;
    if (logTouches)
        print(String::Concat(get_name(), String::FromUtf16(kTouchPressLogSuffix)));
    if (disabled)
        return;
    pressed = true;
    if (pressRestarts)
        StartCoroutine(Shared(LoadingController::instance)->Restart());
    if (drivesCamera)
    {
        CameraRig* rig = Shared(CameraRig::instance);
        StartCoroutine(rig->DragBegin());
        rig->StopAutoTurn();
        // A single finger ends a pinch left over from before, so that the camera follows the drag
        // alone; any other count starts the pinch step instead.
        if (touchCount == 1)
        {
            if (rig->pinching)
                rig->EndPinch();
        }
        else
        {
            StartCoroutine(rig->PinchTwist());
        }
    }
    if (pressPlaysSound)
        Shared(AudioPlayer::instance)->PlayClip2();
    if (pressCyclesReminderMode)
        Shared(SettingsScreen::instance)->CycleAutoReminderMode();
    // HighlightAlive comes first so that a target without a highlight does not need the swipe
    // tracker, whose absence would raise.
    if (HighlightAlive() && !SwipeInProgress())
    {
        // The zero-length fade shows the highlight without a ramp, and it is moved onto this
        // target in the same call.
        highlight->FadeIn(0.0f);
        highlight->get_transform()->set_position(get_transform()->get_position());
    }
    if (marksCarouselTouched)
        Shared(PageCarousel::instance)->introTouched = true;
    if (pressBounces)
    {
        // The local reference keeps the curve array alive while the tween call is set up.
        const zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::AnimationCurve>>> curves =
            controller->curves;
        if (curves.IsNull())
            zembla::RaiseNullReferenceException();
        StartCoroutine(bounceTarget->SettleScaleTween((*curves)[kBounceCurve], 0.0f, kBounceDuration, 1.0f));
    }
}

void TouchTarget::Drag(int32_t touchCount, OrvexEngine::Vector2 delta, OrvexEngine::Vector2)
{
    // Neither inputLocked nor disabled is read in this method, so a drag passed in reaches the
    // camera and the gauge in both states.
    if (drivesCamera)
    {
        CameraRig* rig = Shared(CameraRig::instance);
        if (touchCount == 1)
            StartCoroutine(rig->DragStep(delta.x, delta.y));
        else
            StartCoroutine(rig->PinchTwist());
        // Looked up on every camera drag, so a camera target needs the location service present
        // even when no place panel is open.
        OnlineLocationService* location = Shared(OnlineLocationService::instance);
        if (location->panelOpen)
            StartCoroutine(location->ClosePlacePanel());
    }
    if (dragTurnsGauge)
        Shared(GaugeDataView::instance)->AddDrag(delta.x);
    // Once the touch has become a swipe the highlight leaves, matching Release, which then skips
    // the tap.
    if (HighlightAlive() && SwipeInProgress())
        highlight->FadeOut(kHighlightFadeOut);
}

void TouchTarget::Release(bool tapped)
{
    // Returns with pressed unchanged, and worksWhileLocked is not consulted here. ClearPressed
    // resets the flag without asking about the lock.
    if (Shared(SceneController::instance)->inputLocked)
        return;
    if (logTouches)
        print(String::Concat(get_name(), String::FromUtf16(kTouchReleaseLogSuffix)));
    if (!disabled)
    {
        pressed = false;
        // A release that ends a swipe only clears pressed and fades the highlight: neither the tap
        // actions nor the follow-up work runs, camera drag end included.
        if (!SwipeInProgress())
        {
            if (tapped)
                Tap();
            AfterRelease();
        }
    }
    // Outside the disabled check, so the highlight fades out for a disabled target too.
    if (HighlightAlive())
        highlight->FadeOut(kHighlightFadeOut);
}

void TouchTarget::Tap()
{
    // Needs no null check of its own, because Release, which calls this, has already raised if the
    // controller is missing.
    SceneController* controller = SceneController::instance.Get();
    if (tapPlaysSound)
        Shared(AudioPlayer::instance)->PlayClip3();
    // The record index is read from the row at the moment of the tap, so a row that has been given
    // another record opens that one. rowView must be set when this switch is on.
    if (tapOpensDetail)
        StartCoroutine(controller->OpenEntryDetail(Shared(rowView)->recordIndex));
    if (tapOpensWebPage)
        WebReviewPlugin::ShowWebPage(String::FromUtf16(kTouchWebPageUrl), false);
    if (tapOpensList)
        StartCoroutine(controller->OpenList());
    // The position in this array is the tab number passed on: with only tapSelectsTab2 set, the
    // loop starts SelectTab(2) alone.
    const bool tabs[] = {tapSelectsTab0, tapSelectsTab1, tapSelectsTab2};
    for (int32_t tab = 0; tab < 3; ++tab)
    {
        if (tabs[tab])
            StartCoroutine(controller->SelectTab(tab));
    }
    if (tapTogglesFollow)
        StartCoroutine(Shared(EntryListPresenter::instance)->ToggleFollowRoutine());
    if (tapOpensPathView)
        StartCoroutine(controller->OpenPathView());
    if (tapSelectsShortcutA)
        controller->SelectEntry(Shared(EntryListPresenter::instance)->shortcutIndexA);
    if (tapSelectsShortcutB)
        controller->SelectEntry(Shared(EntryListPresenter::instance)->shortcutIndexB);
    // Both the carousel and its current panel are checked, since either may be missing when the
    // tap arrives.
    if (tapShowsHint)
        StartCoroutine(Shared(Shared(PageCarousel::instance)->currentPanel)->ShowHint(false));
    if (tapAsksReview)
        WebReviewPlugin::AskForReview(String::FromUtf16(kReviewPromptTitle),
                                      String::FromUtf16(kReviewPromptMessage),
                                      String::FromUtf16(kStoreAppId));
    if (tapTogglesCompass)
        controller->ToggleCompassMode();
    if (tapGoesBack)
        StartCoroutine(controller->GoBack(false, 0.0f));
    if (tapClosesStarField)
        controller->CloseStarField();
    if (tapOpensStarField)
        controller->OpenStarField();
    if (tapTogglesAltView)
        controller->ToggleAltView();
    if (tapTogglesAltFlag)
        controller->ToggleAltFlag();
}

void TouchTarget::AfterRelease()
{
    if (drivesCamera)
    {
        CameraRig* rig = Shared(CameraRig::instance);
        // Called without looking at pinching, unlike in Press, so the pinch is ended before the
        // drag whichever of the two the touch was.
        rig->EndPinch();
        rig->DragEnd();
    }
    if (releaseTogglesReminder)
    {
        EntryListPresenter* presenter = Shared(EntryListPresenter::instance);
        // Acts on the entry selected at release time, not on one remembered from the press.
        presenter->ToggleReminder(presenter->selectedIndex, false);
    }
    if (releaseTakesSnapshot)
        StartCoroutine(SceneController::instance->TakeSnapshot());
    // The introduction card's two ways out: its link, or its close.
    if (releaseStopsCarousel)
        Shared(PageCarousel::instance)->RequestLink();
    // The counterpart of the press, which set introTouched through the same switch; a release
    // during a swipe does not get here and leaves the introduction open.
    if (marksCarouselTouched)
        Shared(PageCarousel::instance)->introOpen = false;
}

void TouchTarget::ClearPressed()
{
    // Resets the flag without running any release action; a disabled target keeps its value.
    if (!disabled)
        pressed = false;
}

void ZemblaDescribe(zembla::ClassBuilder<TouchTarget>& c)
{
    using T = TouchTarget;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "TouchTarget").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, T, disabled, kPublic);
    // The one field here that this class writes itself; the switches and references around it are
    // only read.
    ZEMBLA_FIELD(c, T, pressed, kPublic);
    ZEMBLA_FIELD(c, T, logTouches, kPublic);
    ZEMBLA_FIELD(c, T, worksWhileLocked, kPublic);
    ZEMBLA_FIELD(c, T, pressPlaysSound, kPublic);
    ZEMBLA_FIELD(c, T, tapPlaysSound, kPublic);
    ZEMBLA_FIELD(c, T, pressBounces, kPublic);
    ZEMBLA_FIELD(c, T, drivesCamera, kPublic);
    ZEMBLA_FIELD(c, T, tapShowsHint, kPublic);
    ZEMBLA_FIELD(c, T, releaseStopsCarousel, kPublic);
    ZEMBLA_FIELD(c, T, tapSelectsShortcutA, kPublic);
    ZEMBLA_FIELD(c, T, tapSelectsShortcutB, kPublic);
    ZEMBLA_FIELD(c, T, tapTogglesAltFlag, kPublic);
    ZEMBLA_FIELD(c, T, tapClosesStarField, kPublic);
    ZEMBLA_FIELD(c, T, tapOpensStarField, kPublic);
    ZEMBLA_FIELD(c, T, tapSelectsTab1, kPublic);
    ZEMBLA_FIELD(c, T, tapSelectsTab0, kPublic);
    ZEMBLA_FIELD(c, T, tapSelectsTab2, kPublic);
    ZEMBLA_FIELD(c, T, pressRestarts, kPublic);
    ZEMBLA_FIELD(c, T, tapAsksReview, kPublic);
    ZEMBLA_FIELD(c, T, pressCyclesReminderMode, kPublic);
    ZEMBLA_FIELD(c, T, releaseTogglesReminder, kPublic);
    ZEMBLA_FIELD(c, T, tapTogglesCompass, kPublic);
    ZEMBLA_FIELD(c, T, releaseTakesSnapshot, kPublic);
    ZEMBLA_FIELD(c, T, tapOpensWebPage, kPublic);
    ZEMBLA_FIELD(c, T, tapTogglesFollow, kPublic);
    ZEMBLA_FIELD(c, T, tapOpensPathView, kPublic);
    ZEMBLA_FIELD(c, T, tapOpensList, kPublic);
    ZEMBLA_FIELD(c, T, tapTogglesAltView, kPublic);
    ZEMBLA_FIELD(c, T, marksCarouselTouched, kPublic);
    ZEMBLA_FIELD(c, T, dragTurnsGauge, kPublic);
    ZEMBLA_FIELD(c, T, tapGoesBack, kPublic);
    ZEMBLA_FIELD(c, T, tapOpensDetail, kPublic);
    ZEMBLA_FIELD(c, T, highlight, kPublic);
    ZEMBLA_FIELD(c, T, rowView, kPublic);
    ZEMBLA_FIELD(c, T, bounceTarget, kPublic);
    // Tap, AfterRelease and the two checks are not registered, as they are steps of these entry
    // points.
    c.Method<&T::Press>("Press", kVirtual);
    c.Method<&T::Drag>("Drag", kVirtual);
    c.Method<&T::Release>("Release", kVirtual);
    c.Method<&T::ClearPressed>("ClearPressed", kVirtual);
}
ZEMBLA_REGISTER(TouchTarget);
} // namespace app_scripts
