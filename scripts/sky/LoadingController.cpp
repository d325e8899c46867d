/*
 * Runs the start of the scene as a chain of nested coroutines. The load sequence waits for one
 * step at a time; a step starts work in another component, opens a time window and polls a field
 * of that component frame by frame until the field is set or the window closes. The steps share
 * isWaiting as the state of the open window and report failure through hasError and errorMessage,
 * which are checked between steps. The connection step must come before the location step, because
 * the network location is looked up by the key that the connection step fetches.
 */
#include "scripts/sky/LoadingController.h"

#include "scripts/sky/PageCarousel.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/PageCarousel.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyServices.h"
#include "scripts/sky/SkyTextParsing.h"
#include "scripts/sky/SwipeTracker.h"
#include "scripts/sky/TimeKeeper.h"
#include "scripts/sky/WebInfoUpdater.h"

namespace app_scripts
{
using OrvexEngine::Component;
using OrvexEngine::WaitForSeconds;
using zembla::IEnumerator;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr int32_t kAntiAliasing = 4;
constexpr float kInputDelaySeconds = 1.0f;
constexpr float kOpeningZoom = 15.0f;
// With each wait running to the end of its window, a load that still succeeds spends about 10 + 10
// + 10 + 2 + 10 = 42 s in the four steps and the list wait.
constexpr float kStepWindowSeconds = 10.0f;
constexpr float kWebInfoWindowSeconds = 2.0f;
// The entry list has as long as a step to be built.
constexpr float kListWindowSeconds = 10.0f;
// Longer than the 0.25 that Restart passes to its fades.
constexpr float kRestartWaitSeconds = 0.3f;
constexpr int32_t kFirstSceneBuildIndex = 0;
// An index into the scene controller's curves, which therefore needs at least three entries.
constexpr int32_t kRevealSettleCurve = 2;

// The scene controller's loading references, in their order.
enum LoadingRef : int32_t
{
    // The values are positions in the scene's array, so reordering them means reordering that
    // array too. It needs at least six entries, and those at 0, 1 and 2 must be fade effects,
    // since LoadingFader treats them as such.
    kErrorFaderC = 0,
    kLoadingFaderB = 1,
    kErrorFaderD = 2,
    kLoadingTitle = 3,
    kStepText = 4,
    kErrorText = 5,
};

Ref<String> Text(std::u16string_view text)
{
    return String::FromUtf16(text);
}

void WriteText(const Ref<Component>& label, const Ref<String>& text)
{
    SetComponentText(label, text);
}

void WriteText(const Ref<Component>& label, std::u16string_view text)
{
    SetComponentText(label, Text(text));
}

Ref<Component> LoadingRefAt(LoadingRef index)
{
    return (*SceneController::instance->loadingRefs)[index];
}

Ref<FadeTweenEffect> LoadingFader(LoadingRef index)
{
    return Ref<FadeTweenEffect>::FromObject(LoadingRefAt(index).AsObject());
}

// The loading fader A is the scene controller's overlay fader.
Ref<FadeTweenEffect> LoadingFaderA()
{
    return SceneController::instance->overlayFader;
}

// The empty text, not a missing one.
bool IsEmptyText(const Ref<String>& text)
{
    // A null text counts as not empty, so a wait on this test would end for null just as it does
    // for a real value.
    return !text.IsNull() && text->Length() == 0;
}

// The page carousel runs the introduction pages and holds the page effects
// the reveal fades in; a scene without one raises the null-reference error.
Ref<IEnumerator> CarouselIntro()
{
    return PageCarousel::instance->Intro();
}

Ref<FadeTweenEffect> FirstPageEffect()
{
    // Needs at least one page effect in the carousel.
    return (*PageCarousel::instance->pageEffects)[0];
}
} // namespace

// Set in Awake. Other components reach this one through it, as OnlineLocationService does for
// lookTarget.
Ref<LoadingController> LoadingController::instance;

void LoadingController::Awake()
{
    instance = this;
    // Before any step asks a service: the application's setting may move them.
    ApplySkyServiceRootSetting();
}

// The delayed input runs beside the load sequence, not before it: only the sequence is waited for
// here.
Ref<IEnumerator> LoadingController::Start()
{
    isLoading = true;
    OrvexEngine::QualitySettings::set_antiAliasing(kAntiAliasing);
    StartCoroutine(EnableInputLater());
    co_yield StartCoroutine(RunLoadSequence());
}

Ref<IEnumerator> LoadingController::EnableInputLater()
{
    co_yield zembla::New<WaitForSeconds>(kInputDelaySeconds);
    ResetProgressEffect();
    // Started on this component, so the touch loop belongs to this object's coroutines although
    // its code is the scene controller's. It begins while the steps may still be loading.
    StartCoroutine(SceneController::instance->RunTouchLoop());
}

// Runs the steps in order and stops at the first one that leaves hasError set. The texts and the
// error state are reset first, because CheckError after the first step would otherwise act on an
// old failure.
Ref<IEnumerator> LoadingController::RunLoadSequence()
{
    WriteText(LoadingRefAt(kLoadingTitle), kLoadingTitleText);
    hasError = false;
    errorMessage = String::Empty();

    CameraRig::instance->zoomTarget = kOpeningZoom;
    StartCoroutine(CameraRig::instance->PlayOpening());
    LoadingFaderA()->FadeIn(0.1f);
    LoadingFader(kLoadingFaderB)->FadeIn(0.5f);

    StartTimeKeeper();
    co_yield StartCoroutine(ConnectionStep());
    if (CheckError())
        co_return;
    co_yield StartCoroutine(LocationStep());
    if (CheckError())
        co_return;
    // Started once the location is known and two steps ahead of the wait for listBuilt below, so
    // the list can be built while those steps run. If it is ready by then, the wait takes no
    // frame.
    EntryListPresenter::instance->StartRefreshTimer();
    co_yield StartCoroutine(PathDataStep());
    if (CheckError())
        co_return;
    // This step never sets hasError, so a timeout in it lets the sequence go on.
    co_yield StartCoroutine(WebInfoStep());
    if (CheckError())
        co_return;

    // The entry list, within its window: a list that is not built by then
    // (its request failed) fails the sequence as a lost connection does.
    StartCoroutine(StepTimeout(kListWindowSeconds));
    // StepTimeout has already set isWaiting when StartCoroutine returns, so the loop starts with
    // an open window. It ends on whichever comes first, the list or the end of the window.
    while (!EntryListPresenter::instance->listBuilt && isWaiting)
        co_yield nullptr;
    isWaiting = false;
    // Tests the list itself and not isWaiting, so a list finished in the very frame the window
    // closes still counts.
    if (!EntryListPresenter::instance->listBuilt)
    {
        errorMessage = Text(kErrorConnectionText);
        hasError = true;
        // Called for its effect of showing the error panel; the result is known to be true.
        CheckError();
        co_return;
    }

    SceneController::instance->CheckReminder2();
    SceneController::instance->CheckReminder1();
    CameraRig::instance->ShowCamera();
    co_yield zembla::New<WaitForSeconds>(0.5f);
    LoadingFader(kLoadingFaderB)->FadeOut(0.35f);
    LoadingFaderA()->FadeOut(0.35f);

    const Ref<SettingsScreen> settings = SettingsScreen::instance;
    // With a stored version of 1.0 and a contentVersion of 1.1 the pages are shown; with 1.1
    // stored they are skipped. They are also skipped while noSavedSettings is set.
    if (!settings->noSavedSettings && settings->lastSeenContentVersion != contentVersion)
    {
        // Must be cleared before the introduction starts, since the loop below waits for it to
        // become nonzero and an old value would end the wait at once.
        settings->introPagesDone = 0;
        co_yield zembla::New<WaitForSeconds>(0.2f);
        StartCoroutine(CarouselIntro());
        while (settings->introPagesDone == 0)
            co_yield nullptr;
    }
    // Stored even when the pages were skipped for lack of saved settings, so the next start with
    // the same version finds a match.
    settings->lastSeenContentVersion = contentVersion;
    settings->SaveSettings();

    // Not waited for: isLoading is cleared while the reveal is still running.
    StartCoroutine(RevealScene());
    isLoading = false;
    if (settings->hintShown0 != 0)
    {
        co_yield zembla::New<WaitForSeconds>(0.25f);
        StartCoroutine(SceneController::instance->FlashSoft(0.1f));
    }
}

// Shows the error panel as a side effect, so it should be called once per finished step. It leaves
// hasError set; RunLoadSequence clears it when it starts.
bool LoadingController::CheckError()
{
    if (!hasError)
        return false;
    ShowError();
    return true;
}

// Overlaps its effects: the panel fade starts at once, the first page follows after 0.1 s, and
// swipes are released after 0.1 + 0.1 = 0.2 s.
Ref<IEnumerator> LoadingController::RevealScene()
{
    StartCoroutine(CameraRig::instance->Reveal());
    SceneController::instance->loadingPanel->FadeIn(0.5f);
    co_yield zembla::New<WaitForSeconds>(0.1f);
    const Ref<FadeTweenEffect> firstPage = FirstPageEffect();
    firstPage->FadeIn(0.2f);
    StartCoroutine(firstPage->SettleScaleTween((*SceneController::instance->curves)[kRevealSettleCurve], 0.0f,
                                               0.65f, 1.0f));
    co_yield zembla::New<WaitForSeconds>(0.1f);
    SwipeTracker::instance->suspended = false;
}

// Expects errorMessage to have been set by the failed step, which is why the steps write it along
// with hasError.
void LoadingController::ShowError()
{
    WriteText(LoadingRefAt(kErrorText), errorMessage);
    StartCoroutine(CameraRig::instance->PrepareHidden());
    LoadingFader(kLoadingFaderB)->FadeOut(0.25f);
    LoadingFaderA()->FadeOut(0.2f);
    LoadingFader(kErrorFaderC)->FadeIn(0.2f);
    LoadingFader(kErrorFaderD)->FadeIn(0.25f);
}

// The old load by build index, which the engine keeps for such scripts.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
Ref<IEnumerator> LoadingController::Restart()
{
    print(Text(kLogRestart));
    LoadingFader(kErrorFaderC)->FadeOut(0.25f);
    const Ref<FadeTweenEffect> faderD = LoadingFader(kErrorFaderD);
    faderD->FadeOut(0.25f);
    // Done at once, while the panel is still fading, so nothing that works through its colliders
    // can reach it during the wait before the load.
    faderD->SetCollidersEnabled(false);
    CameraRig::instance->HideWithDepthTween();
    co_yield zembla::New<WaitForSeconds>(kRestartWaitSeconds);
    OrvexEngine::Application::LoadLevel(kFirstSceneBuildIndex);
}
#pragma GCC diagnostic pop

void LoadingController::StartTimeKeeper()
{
    TimeKeeper::instance->StartClock();
}

// Succeeds when the lookup key becomes non-empty. The longitude text serves as the status label
// here, and LocationStep later overwrites it with the coordinate.
Ref<IEnumerator> LoadingController::ConnectionStep()
{
    const Ref<Component> label = UiTextRefs::instance->longitudeText;
    WriteText(label, kStepBusyText);
    const Ref<OnlineLocationService> location = OnlineLocationService::instance;
    // FetchLookupKey empties the key before its first yield, so the loop below really waits. A
    // failed request leaves the key empty and is noticed only when the window closes.
    StartCoroutine(location->FetchLookupKey());
    StartCoroutine(StepTimeout(kStepWindowSeconds));
    WriteText(LoadingRefAt(kLoadingTitle), kLoadingTitleText);
    WriteText(LoadingRefAt(kStepText), kStepNameConnection);
    while (IsEmptyText(location->lookupKey) && isWaiting)
        co_yield nullptr;
    if (!IsEmptyText(location->lookupKey))
    {
        WriteText(label, kStepDoneText);
    }
    else
    {
        WriteText(label, kStepFailedText);
        errorMessage = Text(kErrorConnectionText);
        hasError = true;
    }
    // Closing the window tells the running StepTimeout to stop, and the yield gives it a frame to
    // do so. A countdown still alive when the next step sets isWaiting would run on into that
    // step's window and close it early.
    isWaiting = false;
    co_yield nullptr;
}

// Waits for hasLocation, which LocateDevice clears before its first yield and which can turn true
// before that coroutine has finished.
Ref<IEnumerator> LoadingController::LocationStep()
{
    const Ref<UiTextRefs> texts = UiTextRefs::instance;
    WriteText(texts->locationStatusText, kStepBusyText);
    const Ref<OnlineLocationService> location = OnlineLocationService::instance;
    StartCoroutine(location->LocateDevice());
    StartCoroutine(StepTimeout(kStepWindowSeconds));
    WriteText(LoadingRefAt(kStepText), kStepNameLocation);
    WriteText(LoadingRefAt(kLoadingTitle), kLoadingTitleText);
    while (!location->hasLocation && isWaiting)
        co_yield nullptr;
    // Shows the source text that OnlineLocationService last set; on a timeout the failure text
    // below replaces it.
    WriteText(texts->locationStatusText,
              JoinTexts({String::Empty(), SettingsScreen::instance->locationSource->text, String::Empty()}));
    isWaiting = false;
    if (location->hasLocation)
    {
        WriteText(texts->latitudeText, FormatSingleFixed(location->latitude, kCoordinateFormat));
        WriteText(texts->longitudeText, FormatSingleFixed(location->longitude, kCoordinateFormat));
        // The names may still be empty here if their lookup is under way; ShowPlace fills both
        // texts when the reply arrives. Names restored from the saved record are shown by these
        // two lines.
        WriteText(texts->placeText, location->placeName);
        WriteText(texts->regionText, location->placeDetail);
    }
    else
    {
        print(Text(kLogLocationTimeout));
        WriteText(texts->locationStatusText, kLocationFailedText);
        errorMessage = Text(kErrorLocationText);
        hasError = true;
    }
    co_yield nullptr;
}

Ref<IEnumerator> LoadingController::PathDataStep()
{
    StartCoroutine(StepTimeout(kStepWindowSeconds));
    const Ref<Component> label = UiTextRefs::instance->pathDataStatusText;
    WriteText(label, kStepBusyText);
    const Ref<PathLineView> path = PathLineView::instance;
    path->StartAutoRefresh();
    WriteText(LoadingRefAt(kStepText), kStepNamePathData);
    // Written before the wait and replaced only on success, so the timeout branch has no label to
    // write.
    WriteText(label, kStepFailedText);
    while (!path->pathDataReady && isWaiting)
        co_yield nullptr;
    if (path->pathDataReady)
    {
        WriteText(label, kPathDataReadyText);
    }
    else
    {
        errorMessage = Text(kErrorPathDataText);
        hasError = true;
    }
    isWaiting = false;
    co_yield nullptr;
}

// Optional step: on a timeout it marks the label and empties the first web text, but leaves
// hasError alone.
Ref<IEnumerator> LoadingController::WebInfoStep()
{
    const Ref<Component> label = UiTextRefs::instance->webInfoStatusText;
    WriteText(label, kStepBusyText);
    const Ref<WebInfoUpdater> updater = WebInfoUpdater::instance;
    updater->StartUpdates();
    StartCoroutine(StepTimeout(kWebInfoWindowSeconds));
    WriteText(LoadingRefAt(kStepText), kStepNameWebInfo);
    while (!updater->updateDone && isWaiting)
        co_yield nullptr;
    if (updater->updateDone)
    {
        WriteText(label, kWebInfoDoneText);
    }
    else
    {
        WriteText(label, kWebInfoFailedText);
        (*SceneController::instance->webRefs)[0]->set_text(String::Empty());
    }
    isWaiting = false;
    co_yield nullptr;
}

// Sets isWaiting before its first yield, which the callers rely on when they poll right after
// starting it. With 0.5 s frames, a 2 s window goes 1.5, 1.0, 0.5, 0.0 over four yields and closes
// when next resumed. There is one flag for all windows, so only one may be open at a time.
Ref<IEnumerator> LoadingController::StepTimeout(float seconds)
{
    isWaiting = true;
    float remaining = seconds;
    while (remaining > 0.0f && isWaiting)
    {
        remaining -= OrvexEngine::Time::get_deltaTime();
        co_yield nullptr;
    }
    isWaiting = false;
}

void LoadingController::ResetProgressEffect()
{
    progressMaterial->SetFloat(Text(kProgressShaderProperty), 0.0f);
}

// Describes the class to the runtime by name. A field or method added to the class needs its own
// entry here.
void ZemblaDescribe(zembla::ClassBuilder<LoadingController>& c)
{
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "LoadingController").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &LoadingController::instance, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, LoadingController, contentVersion, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, LoadingController, errorMessage, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, LoadingController, isLoading, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, LoadingController, hasError, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, LoadingController, lookTarget, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, LoadingController, progressMaterial, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, LoadingController, isWaiting, zembla::kFieldAttrPublic);
    c.Method<&LoadingController::Awake>("Awake", kVirtual);
    c.Method<&LoadingController::Start>("Start", kVirtual);
    c.Method<&LoadingController::EnableInputLater>("EnableInputLater", kVirtual);
    c.Method<&LoadingController::RunLoadSequence>("RunLoadSequence", kVirtual);
    c.Method<&LoadingController::CheckError>("CheckError", kVirtual);
    c.Method<&LoadingController::RevealScene>("RevealScene", kVirtual);
    c.Method<&LoadingController::ShowError>("ShowError", kVirtual);
    c.Method<&LoadingController::Restart>("Restart", kVirtual);
    c.Method<&LoadingController::StartTimeKeeper>("StartTimeKeeper", kVirtual);
    c.Method<&LoadingController::ConnectionStep>("ConnectionStep", kVirtual);
    c.Method<&LoadingController::LocationStep>("LocationStep", kVirtual);
    c.Method<&LoadingController::PathDataStep>("PathDataStep", kVirtual);
    c.Method<&LoadingController::WebInfoStep>("WebInfoStep", kVirtual);
    c.Method<&LoadingController::StepTimeout>("StepTimeout", kVirtual);
    c.Method<&LoadingController::ResetProgressEffect>("ResetProgressEffect", kVirtual);
}
ZEMBLA_REGISTER(LoadingController);
} // namespace app_scripts
