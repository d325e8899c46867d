#pragma once

// The scene controller, the hub of the sky-view scene: the shared library of
// animation curves, the busy flag of its sequences, the overlay fader, the
// clock label and the automatic-reminder label, its start-up (the finger and
// pending-id tables, the global tint colours), the pending ids and its small
// operations, the alert flash and the entry list's scrolling (the drag, the
// follower that smooths the list root towards the target position, the coast
// after a fling and the clamps at the ends), and the touch dispatch
// (SceneControllerTouch.cpp). The views and pages come with their own scripts.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Math/AnimationCurve.h"
#include "managed/OrvexEngine/Physics/RaycastHit.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/sky/FadeGroup.h"
#include "scripts/sky/FadeTweenEffect.h"

namespace sprite_kit
{
class zorpBaseSprite;
}

namespace app_scripts
{
class InfoPanel;
class TouchTarget;

// The fading object of the path view and its flag, held together for the
// path line view, which fades the object as the view opens and closes.
class PathViewRefs : public zembla::Object
{
    ZEMBLA_CLASS(PathViewRefs, zembla::Object)
public:
    zembla::Ref<FadeTweenEffect> fader;
    bool flag;
};

// Fields and virtual operations stand in the order of the component's slots.
class SceneController : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(SceneController, OrvexEngine::MonoBehaviour)
public:
    // The touch loop enabled, the first tab 1, the list's smooth time (0.1 s)
    // and edge margin (2 rows).
    void Ctor();
    virtual void Awake();
    // Waits 0.1 s, builds the ten-slot finger and pending-id tables, clears
    // the three global tint colours and selects tab 2.
    virtual zembla::Ref<zembla::IEnumerator> Start();

    // Touch dispatch (SceneControllerTouch.cpp): every frame while
    // touchLoopEnabled, a ray from touchCamera through each touch (100 units)
    // picks the object a finger holds; its TouchTarget is told when the
    // finger presses it, drags on it, slides off it (noTargetMarker then
    // stands in the finger's slot until it lifts) or lifts from it. The loop
    // also feeds the list's swipe delta, coast and clamp, locks input for
    // 0.5 s after a tap, and empties the slots once every finger has lifted.
    virtual zembla::Ref<zembla::IEnumerator> RunTouchLoop();
    // inputLocked for the given seconds (the touch targets ignore releases,
    // and presses unless marked otherwise, meanwhile).
    virtual zembla::Ref<zembla::IEnumerator> LockInput(float seconds);
    // Every finger slot, last first, takes noTargetMarker; a live handler
    // hears Release(false).
    virtual void ReleaseAllFingers();

    // Stores the id in the first free (-1) slot of pendingIds and logs the
    // slot; nothing when no slot is free (a fresh table holds zeros).
    virtual void AddPendingId(int32_t id);
    // Marks every slot of pendingIds free.
    virtual void ClearPendingIds();
    // The place page's location texts (the location service's place names,
    // kNoLocationTitle and kStepNameLocation when no place is known) with
    // the first state of the place panel's animator, and that animator's
    // second state, which the pages call as they are entered.
    virtual void ShowLocationTexts();
    virtual void PlayLocationAnimation();
    // Logs kLogVector2Prefix followed by the vector.
    virtual void LogVector2(float x, float y);
    // The clock label: the time keeper's local time of its last refresh as a
    // clock time.
    virtual void UpdateClockText();

    // The views (SceneControllerViews.cpp), viewMode: the sky (0), the
    // entry list (1), an entry's detail from the list (2), the path view (3)
    // and an entry's detail from the sky (4). Each choreography fades the
    // panels, gives the camera rig its targets and opens or closes the
    // list's rows.
    virtual zembla::Ref<zembla::IEnumerator> OpenPathView();
    virtual zembla::Ref<zembla::IEnumerator> OpenList();
    // Ends the list's scrolling and fades every row's body but the kept
    // one's, and every row's path.
    virtual void FadeOutOtherRows(int32_t keepIndex);

    // Scrolling of the open entry list, positions in rows. The drag moves
    // the target position by the vertical swipe delta every frame while the
    // list is active (unless paused) and runs the follower; a second after
    // the list closes the follower ends, unless a new drag began meanwhile.
    virtual zembla::Ref<zembla::IEnumerator> RunDragScroll();
    // Smooths the list root's local y towards listPosition every frame while
    // listFollowActive is set; ends at once when a follower already runs.
    virtual zembla::Ref<zembla::IEnumerator> RunListFollow();
    // The glide after a finger lifts from the list (view mode 1 only): one
    // second of the last vertical delta, fading with the time left, until a
    // finger comes down or the rows lock; the ends bounce it once.
    virtual zembla::Ref<zembla::IEnumerator> Coast(float dx, float dy);
    // While the list is active: listPosition into [margin, rows - margin],
    // the upper bound winning when the list is too short.
    virtual void ClampListPosition();
    // While the list is active, once per coast: past the lower end the coast
    // stops, past the upper end it turns back at a tenth of its speed.
    virtual void BounceListPosition();

    // The star field (SceneControllerFeatures.cpp): a marker at each of the
    // location service's star positions, made once under a container and
    // twinkling (a new random scale each every 0.05 s) until HideStarField
    // destroys the container, which the pages call as they are left;
    // closing also re-enters the current page.
    virtual void CloseStarField();
    virtual void HideStarField();
    virtual void OpenStarField();
    virtual void TwinkleStars();

    // SelectEntry(-1) only logs. GoBack leaves any view (the sky: nothing
    // happens) and does nothing while another GoBack runs.
    virtual void SelectEntry(int32_t index);
    virtual zembla::Ref<zembla::IEnumerator> OpenEntryDetail(int32_t index);
    // Back from the detail to the list at the position saved as it opened;
    // the list's smooth time returns to 0.1 s at its end.
    virtual zembla::Ref<zembla::IEnumerator> CloseEntryDetail();
    virtual zembla::Ref<zembla::IEnumerator> GoBack(bool skipHints, float delay);
    // The tab bar (SceneControllerFeatures.cpp): nothing for the current
    // tab; tab 1 shows the place's names; entering tab 0 starts the tips,
    // suspends the swipes, raises busy and moves the tab content up to
    // local y 100 behind tabFade; leaving it undoes that. Every button fades
    // and settles, the selected one pops in with its marker highlighted.
    virtual zembla::Ref<zembla::IEnumerator> SelectTab(int32_t tab);
    // The snapshot of the selected entry: the panels hide, the screenshot
    // saver captures (however long its request takes), the card shows the
    // capture tilted with a flash, the caption goes to its receiver and the
    // panels come back.
    virtual zembla::Ref<zembla::IEnumerator> TakeSnapshot();
    // Flashes of flashOverlay: palette colour 1 then 3 (strong), or colour 1
    // at alpha 0.2 (an event's alert) or at the given alpha (soft), fading.
    virtual zembla::Ref<zembla::IEnumerator> FlashStrong();
    virtual zembla::Ref<zembla::IEnumerator> FlashAlert();
    virtual zembla::Ref<zembla::IEnumerator> FlashSoft(float alpha);
    // resetSlider's local x back to 0 (y and z kept), resetMarker's local
    // scale to zero.
    virtual void ResetSliders();
    // The alternative view: the current panel's extras give way to
    // altViewPanel, and come back with the camera tracking the marker.
    virtual void ToggleAltView();
    // altToggle flips between 0 and 1.
    virtual void ToggleAltFlag();

    // The hint carousel (a new item every 6 s, item 1 skipped while the
    // second reminder line shows) and the reminder checks (every second).
    virtual void StartHintTimers();
    virtual void HideReminderBanner();
    virtual void StopHintTimers();
    virtual void ShowHints();
    virtual void FadeOutReminderBanner();
    // Not ended (its end no earlier than now) and, when flaggedOnly, flagged.
    virtual bool IsReminderCandidate(int32_t index, bool flaggedOnly);
    virtual void NextHint();
    virtual void AdvanceHintIndex();
    // Line 1: the first entry not ended; line 2: the first flagged one. A
    // line keeps its entry until that has ended.
    virtual void CheckReminder1();
    virtual void CheckReminder2();
    // The countdown to the entry's start, the alert 20 s before it and at it,
    // and the end of the line's binding once the entry has ended.
    virtual void ShowReminder(int32_t index, zembla::Ref<text_kit::TextKitBase> title,
                              zembla::Ref<text_kit::TextKitBase> countdown, int32_t kind,
                              zembla::Ref<text_kit::TextKitBase> label);
    // Once per entry each: the flash, the banner's pulses and a vibration
    // (near the start also the entry's activation and the path marker).
    virtual void AlertNearStart(int32_t index);
    virtual void AlertStart(int32_t index);

    // Compass mode on: the panels' second parts take palette colour 6, the
    // device compass is switched on and RunCompassMode starts; off: the
    // compass is switched off and the panels take palette colour 8.
    virtual void ToggleCompassMode();
    // While compassMode is 1, every frame: the camera rig's spin target
    // follows the compass's magnetic heading. When the mode leaves 1 the
    // panels take palette colour 8 and the spin target goes back to 0.
    virtual zembla::Ref<zembla::IEnumerator> RunCompassMode();

    static zembla::Ref<SceneController> instance;

    bool touchLoopEnabled;
    zembla::Ref<OrvexEngine::Camera> touchCamera;
    // The last touch delta the touch loop saw, in pixels.
    OrvexEngine::Vector2 swipeDelta;
    OrvexEngine::RaycastHit lastTouchHit;
    zembla::Ref<FadeTweenEffect> snapshotBackdrop;
    zembla::Ref<FadeTweenEffect> flashOverlay;
    zembla::Ref<FadeTweenEffect> detailPanel;
    zembla::Ref<FadeTweenEffect> listPanel;
    zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::AnimationCurve>>> curves;
    // The loading screen's reveal fader.
    zembla::Ref<FadeTweenEffect> loadingPanel;
    zembla::Ref<zembla::Array<zembla::Ref<FadeTweenEffect>>> hintItems;
    int32_t hintIndex;
    zembla::Ref<FadeTweenEffect> reminderBack;
    zembla::Ref<text_kit::TextKitBase> reminderTitle1;
    zembla::Ref<text_kit::TextKitBase> reminderCountdown1;
    zembla::Ref<text_kit::TextKitBase> reminderLabel1;
    zembla::Ref<FadeTweenEffect> reminderFront;
    zembla::Ref<text_kit::TextKitBase> reminderTitle2;
    zembla::Ref<text_kit::TextKitBase> reminderCountdown2;
    zembla::Ref<text_kit::TextKitBase> reminderLabel2;
    // The parent of the selected entry's row in view mode 4.
    zembla::Ref<OrvexEngine::GameObject> selectedRowParent;
    zembla::Ref<FadeGroup> topPanels;
    zembla::Ref<FadeGroup> bottomPanels;
    int32_t altToggle;
    zembla::Ref<FadeTweenEffect> overlayFader;
    // The loading screen's error fader C, loading fader B, error fader D,
    // title, step text and error text, in this order.
    zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::Component>>> loadingRefs;
    zembla::Ref<FadeTweenEffect> skyPanel;
    zembla::Ref<PathViewRefs> pathRefs;
    zembla::Ref<OrvexEngine::Component> resetMarker;
    zembla::Ref<OrvexEngine::Component> resetSlider;
    // The content that tab 0 moves away, and its fade.
    zembla::Ref<OrvexEngine::Transform> tabContentRoot;
    zembla::Ref<FadeTweenEffect> tabFade;
    bool listActive;
    zembla::Ref<FadeTweenEffect> listLoadingIndicator;
    // The detail view whose colliders are off while a detail shows.
    zembla::Ref<FadeTweenEffect> detailCollider;
    zembla::Ref<FadeTweenEffect> scrollIndicator;
    // Set by the entry list.
    zembla::Ref<OrvexEngine::Transform> listRoot;
    zembla::Ref<FadeTweenEffect> starOverlay;
    zembla::Ref<text_kit::TextKitBase> locationTitle;
    zembla::Ref<text_kit::TextKitBase> locationSubtitle;
    zembla::Ref<text_kit::TextKitBase> clockText;
    // The web information texts: the labelled value and two clock times.
    zembla::Ref<zembla::Array<zembla::Ref<text_kit::TextKitBase>>> webRefs;
    // Recoloured as the star field opens and closes.
    zembla::Ref<sprite_kit::zorpBaseSprite> starSpriteA;
    zembla::Ref<sprite_kit::zorpBaseSprite> starSpriteB;
    zembla::Ref<zembla::Array<int32_t>> pendingIds;
    bool touchesReleased;
    int32_t currentTab;
    // A button and a highlight per tab.
    zembla::Ref<zembla::Array<zembla::Ref<FadeTweenEffect>>> tabButtons;
    zembla::Ref<zembla::Array<zembla::Ref<FadeTweenEffect>>> tabMarkers;
    bool busy;
    zembla::Ref<text_kit::TextKitBase> reminderModeText;
    int32_t touchCount;
    zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::GameObject>>> fingerTargets;
    zembla::Ref<zembla::Array<zembla::Ref<TouchTarget>>> fingerHandlers;
    zembla::Ref<zembla::Array<OrvexEngine::Vector2>> touchPositions;
    zembla::Ref<OrvexEngine::GameObject> noTargetMarker;
    float listPosition;
    float listVelocity;
    bool inputLocked;
    // The path view's information panel.
    zembla::Ref<InfoPanel> infoPanel;
    int32_t viewMode;
    bool dragScrollActive;
    bool listFollowActive;
    float listSmoothTime;
    float coastTime;
    bool fingerDown;
    float coastVelocity;
    bool edgeHit;
    float listEdgeMargin;
    zembla::Ref<OrvexEngine::GameObject> starPrefab;
    zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::GameObject>>> starMarkers;
    zembla::Ref<OrvexEngine::GameObject> starContainer;
    zembla::Ref<FadeTweenEffect> starPanel;
    bool dragScrollPaused;
    // The list position saved as a detail opened.
    float savedListPosition;
    // Set while GoBack runs.
    bool backBusy;
    // The tab content's local y before tab 0 moved it.
    float savedTabContentY;
    zembla::Ref<FadeTweenEffect> snapshotCard;
    bool altViewOn;
    zembla::Ref<FadeTweenEffect> altViewPanel;
    bool hintsRunning;
    bool reminder1Active;
    bool reminder2Active;
    int32_t compassMode;
    // Degrees, the last heading the compass mode read.
    float compassHeading;
};
} // namespace app_scripts
