/*
 * Runs a page's entry, hint, reveal and exit as coroutines that poll shared flags. Enter makes the
 * panel current, sets the camera targets, starts ShowHint when the stored flag for its kind is
 * still 0, and holds the reveal until the first page's flag is set. ShowHint sets the flag once
 * its hint is closed, so closing the first hint lets the parts appear. Leave takes back what Enter
 * set up for the kind, so a change to one switch may need its counterpart in the other.
 */
#include "scripts/sky/PagePanel.h"

#include "Platform/Zembla/Class.h"
#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/LoadingController.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/PageCarousel.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SwipeTracker.h"
#include "scripts/sky/TextColourSweep.h"
#include "scripts/sky/TransformUtilities.h"

namespace app_scripts
{
using OrvexEngine::Color;
using OrvexEngine::Vector3;
using zembla::IEnumerator;
using zembla::Ref;

namespace
{
constexpr int32_t kCloseCurve = 15;
constexpr int32_t kPopCurve = 16;
constexpr int32_t kOpenCurve = 17;
constexpr float kHintHeight = -0.12f;
constexpr float kDimAlpha = 0.4f;

// The indices above pick from the scene controller's shared list, which must hold at least 18
// curves by the time a hint opens.
Ref<OrvexEngine::AnimationCurve> SharedCurve(int32_t index)
{
    return (*SceneController::instance->curves)[index];
}

// Compares through the engine object instead of testing the Ref itself; used for the parts a page
// may do without.
bool Alive(const Ref<FadeTweenEffect>& part)
{
    return OrvexEngine::Object::op_Inequality(part.Get(), nullptr);
}

Ref<zembla::String> Text(std::u16string_view text)
{
    return zembla::String::FromUtf16(text);
}

Ref<OrvexEngine::WaitForSeconds> Seconds(float seconds)
{
    return zembla::New<OrvexEngine::WaitForSeconds>(seconds);
}

// True while the loading controller reports its start-up as running.
bool LoadingInProgress()
{
    return LoadingController::instance->isLoading;
}

// Returns a reference so that ShowHint can write the stored flag in place. A kind outside 1 to 3
// lands on the first page's flag.
int32_t& HintFlag(SettingsScreen& settings, int32_t kind)
{
    switch (kind)
    {
    case 1:
        return settings.hintShown1;
    case 2:
        return settings.hintShown2;
    case 3:
        return settings.hintShown3;
    default:
        return settings.hintShown0;
    }
}
} // namespace

// FadeOutParts waits for `ready`, which is otherwise raised at the end of FadeInStaged. Without
// this start value a fade-out before the first staged fade-in would wait for ever.
void PagePanel::Ctor()
{
    ready = true;
}

Ref<IEnumerator> PagePanel::Start()
{
    while (OrvexEngine::Object::op_Equality(SettingsScreen::instance.Get(), nullptr))
        co_yield nullptr;
    while (!SettingsScreen::instance->settingsLoaded)
        co_yield nullptr;
    // Overwrites the page's own zoom once, so Enter needs no case for large screens.
    if (SettingsScreen::instance->isLargeScreen)
        pageZoom = largeScreenZoom;
    if (pageKind == 0)
        PageCarousel::instance->currentPanel = this;
}

Ref<IEnumerator> PagePanel::Enter()
{
    while (LoadingInProgress())
        co_yield nullptr;
    const Ref<PageCarousel> carousel = PageCarousel::instance;
    carousel->currentPanel = this;
    const Ref<CameraRig> rig = CameraRig::instance;
    rig->SetZoomTarget(pageZoom);
    rig->tiltTarget = pageTilt;
    rig->framePitchTarget = pageFramePitch;
    rig->frameYawTarget = pageFrameYaw;
    if (fadeListPanel)
        SceneController::instance->listPanel->FadeIn(0.2f);
    if (fadeSkyPanel)
        SceneController::instance->skyPanel->FadeIn(0.2f);

    const Ref<SettingsScreen> settings = SettingsScreen::instance;
    switch (pageKind)
    {
    case 0:
        // Taken at entry and not updated when the hint closes: ShowExtras later uses it to tell a
        // hint seen before from one shown during this entry.
        hintShown = settings->hintShown0;
        carousel->pageTag = Text(kPageTag0);
        rig->RandomLook(360.0f);
        rig->StartAutoTurn();
        SceneController::instance->ShowHints();
        break;
    case 1:
        hintShown = settings->hintShown1;
        carousel->pageTag = Text(kPageTag1);
        OrvexEngine::Shader::SetGlobalColor(Text(kGlobalColourA), Color(1.0f, 1.0f, 1.0f, 1.0f));
        rig->LookAtTransform(OnlineLocationService::instance->focusMarker);
        rig->anchored = true;
        SceneController::instance->ShowLocationTexts();
        break;
    case 2:
        hintShown = settings->hintShown2;
        carousel->pageTag = Text(kPageTag2);
        StartCoroutine(rig->Track());
        rig->anchored = true;
        PathLineView::instance->ShowPathMarker(false, true);
        break;
    case 3:
        hintShown = settings->hintShown3;
        carousel->pageTag = Text(kPageTag3);
        rig->anchored = true;
        rig->LookAtTransform(DayRotator::instance->lookTarget);
        break;
    default:
        break;
    }
    if (hintShown == 0)
        StartCoroutine(ShowHint(true));
    // Every page waits for the first page's hint.
    while (SettingsScreen::instance->hintShown0 == 0)
        co_yield nullptr;
    // Adds one second before the first reveal; the flag is cleared after the wait, so later
    // entries skip it.
    if (revealDelayOnce)
    {
        co_yield Seconds(1.0f);
        revealDelayOnce = false;
    }
    if (pageKind == 0)
        SceneController::instance->StartHintTimers();
    if (hasExtras)
        StartCoroutine(ShowExtras());
    ShowMain();
    if (OrvexEngine::Object::op_Inequality(titleSweep.Get(), nullptr))
        StartCoroutine(titleSweep->SweepRoutine());
}

// Stays open until introOpen is cleared from outside this routine. With `delayed` it waits half a
// second before opening and again before it looks at introOpen.
Ref<IEnumerator> PagePanel::ShowHint(bool delayed)
{
    // Set before the first wait and cleared on the last line, so the swipe tracker is suspended
    // for the hint's whole life, delays included.
    SwipeTracker::instance->suspended = true;
    if (delayed)
        co_yield Seconds(0.5f);
    hintVisible = true;
    PageCarousel::instance->introTouched = false;

    const Ref<OrvexEngine::Transform> hinted = hint->get_transform();
    hinted->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
    hint->FadeIn(0.3f);
    Vector3 position = hinted->get_localPosition();
    position.y = kHintHeight;
    hinted->set_localPosition(position);
    StartCoroutine(hint->SettleScaleTween(SharedCurve(kOpenCurve), 0.0f, 0.5f, 1.0f));
    DimParts();
    PageCarousel::instance->introOpen = true;

    // A finger still down when the hint opens must be lifted first. Whatever that touch did to
    // introOpen is undone by raising the flag again, so the hint stays for a new touch.
    bool waited = false;
    while (SwipeTracker::instance->touchCount >= 1)
    {
        waited = true;
        co_yield nullptr;
    }
    if (waited)
        PageCarousel::instance->introOpen = true;
    if (delayed)
        co_yield Seconds(0.5f);

    while (PageCarousel::instance->introOpen)
    {
        // hintVisible makes the pop play once: the first touch clears it and later passes skip the
        // branch.
        if (PageCarousel::instance->introTouched && hintVisible)
        {
            hintVisible = false;
            StartCoroutine(hint->SettleScaleTween(SharedCurve(kPopCurve), 0.0f, 0.05f, 1.0f));
        }
        co_yield nullptr;
    }

    FadeInParts();
    StartCoroutine(hint->SettleScaleTween(SharedCurve(kCloseCurve), 0.0f, 0.35f, 1.0f));
    hint->FadeOut(0.2f);
    hint->SetCollidersEnabled(false);
    SwipeTracker::instance->dragGain = 1.0f;

    const Ref<SettingsScreen> settings = SettingsScreen::instance;
    // Without the range check a page of kind 4 would fall into HintFlag's default and mark the
    // first page's hint as shown.
    if (pageKind >= 0 && pageKind <= 3)
        HintFlag(*settings.operator->(), pageKind) = 1;
    settings->SaveSettings();
    // Swipes stay off through the 0.2 second fade and most of the 0.35 second closing tween.
    co_yield Seconds(0.3f);
    SwipeTracker::instance->suspended = false;
}

void PagePanel::Leave()
{
    if (fadeListPanel)
        SceneController::instance->listPanel->FadeOut(0.2f);
    if (fadeSkyPanel)
        SceneController::instance->skyPanel->FadeOut(0.2f);
    switch (pageKind)
    {
    case 0:
        CameraRig::instance->StopAutoTurn();
        SceneController::instance->StopHintTimers();
        SceneController::instance->FadeOutReminderBanner();
        break;
    case 1:
        OrvexEngine::Shader::SetGlobalColor(Text(kGlobalColourA), Color(0.0f, 0.0f, 0.0f, 0.0f));
        SceneController::instance->PlayLocationAnimation();
        CameraRig::instance->anchored = false;
        SceneController::instance->HideStarField();
        CameraRig::instance->StopAutoTurn();
        break;
    case 2:
        CameraRig::instance->tracking = false;
        PathLineView::instance->HidePathMarker();
        // Does nothing when the path view is not open. When it is, the call may set anchored to
        // true, so anchored has to be cleared after it and not before.
        PathLineView::instance->ClosePathView();
        CameraRig::instance->anchored = false;
        break;
    case 3:
        CameraRig::instance->anchored = false;
        break;
    default:
        break;
    }
    if (hasExtras)
        HideExtras();
    HideMain();
}

void PagePanel::HideMain()
{
    if (Alive(revealFaderA))
        revealFaderA->FadeOut(0.3f);
    if (Alive(revealFaderB))
        revealFaderB->FadeOut(0.3f);
}

void PagePanel::ShowMain()
{
    if (Alive(revealFaderA))
        revealFaderA->FadeIn(0.25f);
    if (Alive(revealFaderB))
        revealFaderB->FadeIn(0.2f);
}

// Waits for a running staged fade-in to finish; otherwise its later steps would fade parts in
// again after this has faded them out. It takes revealFaderA as present, while the other four may
// be missing.
Ref<IEnumerator> PagePanel::FadeOutParts()
{
    while (!ready)
        co_yield nullptr;
    revealFaderA->FadeOut(0.2f);
    for (const Ref<FadeTweenEffect>* part : {&extraFaderB, &extraFaderA, &stagedFader, &revealFaderB})
        if (Alive(*part))
            (*part)->FadeOut(0.2f);
}

// Sets the alpha directly, without a tween. FadeInParts brings back the same five parts when the
// hint closes, so the two lists must match.
void PagePanel::DimParts()
{
    for (const Ref<FadeTweenEffect>* part :
         {&revealFaderA, &extraFaderB, &extraFaderA, &stagedFader, &revealFaderB})
        if (Alive(*part))
            (*part)->SetAlpha(kDimAlpha);
}

void PagePanel::FadeInParts()
{
    for (const Ref<FadeTweenEffect>* part :
         {&revealFaderA, &extraFaderB, &extraFaderA, &stagedFader, &revealFaderB})
        if (Alive(*part))
            (*part)->FadeIn(0.2f);
}

// The first three parts start at once, the staged one after 0.25 seconds and revealFaderB after
// 0.5. `ready` is false until then, which holds back FadeOutParts.
Ref<IEnumerator> PagePanel::FadeInStaged()
{
    ready = false;
    for (const Ref<FadeTweenEffect>* part : {&revealFaderA, &extraFaderB, &extraFaderA})
        if (Alive(*part))
            (*part)->FadeIn(0.2f);
    co_yield Seconds(0.25f);
    if (Alive(stagedFader))
        stagedFader->FadeIn(0.2f);
    co_yield Seconds(0.25f);
    if (Alive(revealFaderB))
        revealFaderB->FadeIn(0.2f);
    ready = true;
}

Ref<IEnumerator> PagePanel::ShowExtras()
{
    // A hint seen before entry leaves time for the reveal; a fresh one has
    // already held the page back.
    const bool staged = hintShown != 0;
    if (staged)
        co_yield Seconds(0.1f);
    extraFaderA->FadeIn(0.0f);
    if (staged)
        co_yield Seconds(0.1f);
    extraFaderB->FadeIn(0.6f);
    if (staged)
        co_yield Seconds(0.2f);
    if (Alive(extraFaderC))
        extraFaderC->FadeIn(0.0f);
}

void PagePanel::HideExtras()
{
    extraFaderA->FadeOut(0.2f);
    extraFaderB->FadeOut(0.2f);
    if (Alive(extraFaderC))
        extraFaderC->FadeOut(0.0f);
}

#define PANEL_FIELD(name) ZEMBLA_FIELD(c, PagePanel, name, zembla::kFieldAttrPublic)
// The C++ name becomes the runtime's name, so renaming a method also renames it for callers that
// look it up by text.
#define PANEL_METHOD(name)                                                                                   \
    c.Method<&PagePanel::name>(#name, zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual)

void ZemblaDescribe(zembla::ClassBuilder<PagePanel>& c)
{
    c.Name("", "PagePanel").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    PANEL_FIELD(pageKind);
    PANEL_FIELD(pageZoom);
    PANEL_FIELD(largeScreenZoom);
    PANEL_FIELD(pageTilt);
    PANEL_FIELD(pageFramePitch);
    PANEL_FIELD(pageFrameYaw);
    PANEL_FIELD(fadeListPanel);
    PANEL_FIELD(fadeSkyPanel);
    PANEL_FIELD(hintShown);
    PANEL_FIELD(hint);
    PANEL_FIELD(revealFaderA);
    PANEL_FIELD(extraFaderA);
    PANEL_FIELD(extraFaderB);
    PANEL_FIELD(hintVisible);
    PANEL_FIELD(revealDelayOnce);
    PANEL_FIELD(revealFaderB);
    PANEL_FIELD(hasExtras);
    PANEL_FIELD(extraFaderC);
    PANEL_FIELD(stagedFader);
    PANEL_FIELD(titleSweep);
    PANEL_FIELD(ready);
    PANEL_METHOD(Start);
    PANEL_METHOD(Enter);
    PANEL_METHOD(ShowHint);
    PANEL_METHOD(Leave);
    PANEL_METHOD(HideMain);
    PANEL_METHOD(ShowMain);
    PANEL_METHOD(FadeOutParts);
    PANEL_METHOD(DimParts);
    PANEL_METHOD(FadeInParts);
    PANEL_METHOD(FadeInStaged);
    PANEL_METHOD(ShowExtras);
    PANEL_METHOD(HideExtras);
}
ZEMBLA_REGISTER(PagePanel);
} // namespace app_scripts
