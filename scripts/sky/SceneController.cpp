#include "scripts/sky/SceneController.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/corlib/NumberText.h"
#include "managed/OrvexEngine/Animator.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/SpriteKit/BaseSprite.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/InfoPanel.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/TimeKeeper.h"
#include "scripts/sky/TouchTarget.h"

#include <limits>

namespace app_scripts
{
zembla::Ref<SceneController> SceneController::instance;

void SceneController::Ctor()
{
    touchLoopEnabled = true;
    listSmoothTime = 0.1f;
    listEdgeMargin = 2.0f;
    currentTab = 1;
}

void SceneController::Awake()
{
    instance = this;
}

namespace
{
// Slots of the finger, touch-position and pending-id tables.
constexpr int32_t kTableSlots = 10;
constexpr float kStartDelaySeconds = 0.1f;
constexpr int32_t kFreeSlot = -1;
// The tab the scene opens on.
constexpr int32_t kStartTab = 2;
} // namespace

zembla::Ref<zembla::IEnumerator> SceneController::Start()
{
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(kStartDelaySeconds);
    fingerTargets = zembla::Array<zembla::Ref<OrvexEngine::GameObject>>::New(kTableSlots);
    touchPositions = zembla::Array<OrvexEngine::Vector2>::New(kTableSlots);
    fingerHandlers = zembla::Array<zembla::Ref<TouchTarget>>::New(kTableSlots);
    pendingIds = zembla::Array<int32_t>::New(kTableSlots);
    const OrvexEngine::Color clear(0.0f, 0.0f, 0.0f, 0.0f);
    OrvexEngine::Shader::SetGlobalColor(zembla::String::FromUtf16(kGlobalColourA), clear);
    OrvexEngine::Shader::SetGlobalColor(zembla::String::FromUtf16(kShowTintProperty), clear);
    OrvexEngine::Shader::SetGlobalColor(zembla::String::FromUtf16(kFadeTintProperty), clear);
    StartCoroutine(SelectTab(kStartTab));
}

void SceneController::AddPendingId(int32_t id)
{
    for (int32_t slot = 0; slot < pendingIds->Length(); ++slot)
    {
        if ((*pendingIds)[slot] != kFreeSlot)
            continue;
        print(
            zembla::String::Concat(zembla::Int32ToString(slot), zembla::String::FromUtf16(kLogPendingSlot)));
        (*pendingIds)[slot] = id;
        return;
    }
}

void SceneController::ClearPendingIds()
{
    for (int32_t& slot : *pendingIds)
        slot = kFreeSlot;
}

void SceneController::LogVector2(float x, float y)
{
    print(zembla::String::Concat(zembla::String::FromUtf16(kLogVector2Prefix),
                                 OrvexEngine::Vector2(x, y).ToString()));
}

void SceneController::ResetSliders()
{
    zembla::Ref<OrvexEngine::Transform> slider = resetSlider->get_transform();
    OrvexEngine::Vector3 position = slider->get_localPosition();
    position.x = 0.0f;
    slider->set_localPosition(position);
    resetMarker->get_transform()->set_localScale(OrvexEngine::Vector3(0.0f, 0.0f, 0.0f));
}

void SceneController::ToggleAltFlag()
{
    altToggle = altToggle == 0 ? 1 : 0;
}

void SceneController::UpdateClockText()
{
    const zembla::Ref<TimeKeeper> clock = TimeKeeper::instance;
    clockText->set_text(clock->FormatClockTime(clock->localNow, false));
}

zembla::Ref<zembla::IEnumerator> SceneController::LockInput(float seconds)
{
    inputLocked = true;
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(seconds);
    inputLocked = false;
}

namespace
{
// The place panel's animator of the location service: a missing one raises
// the null-reference error, another kind of component the invalid-cast one.
OrvexEngine::Animator* PlacePanelAnimator(OnlineLocationService& location)
{
    if (location.placePanelAnimator.IsNull())
        zembla::RaiseNullReferenceException();
    return zembla::Ref<OrvexEngine::Animator>::FromObject(location.placePanelAnimator.AsObject()).Get();
}

bool IsEmptyText(const zembla::Ref<zembla::String>& text)
{
    return zembla::String::op_Equality(text, zembla::String::Empty());
}
} // namespace

void SceneController::ShowLocationTexts()
{
    OnlineLocationService* location = OnlineLocationService::instance.Get();
    if (location == nullptr)
        zembla::RaiseNullReferenceException();
    PlacePanelAnimator(*location)->Play(zembla::String::FromUtf16(kLocationAnimStateA), -1,
                                        -std::numeric_limits<float>::infinity());
    locationTitle->set_text(location->placeName);
    locationSubtitle->set_text(location->placeDetail);
    if (IsEmptyText(location->placeName))
    {
        locationTitle->set_text(zembla::String::FromUtf16(kNoLocationTitle));
        locationSubtitle->set_text(zembla::String::FromUtf16(kStepNameLocation));
    }
    if (IsEmptyText(location->placeDetail))
        locationSubtitle->set_text(zembla::String::Empty());
}

void SceneController::PlayLocationAnimation()
{
    OnlineLocationService* location = OnlineLocationService::instance.Get();
    if (location == nullptr)
        zembla::RaiseNullReferenceException();
    PlacePanelAnimator(*location)->Play(zembla::String::FromUtf16(kLocationAnimStateB));
}

namespace
{
constexpr int32_t kCompassOnColour = 6;
constexpr int32_t kCompassOffColour = 8;

void ColourPanels(SceneController& controller, int32_t paletteIndex)
{
    SetPaletteColour(*controller.topPanels->panelB, paletteIndex);
    SetPaletteColour(*controller.bottomPanels->panelB, paletteIndex);
}
} // namespace

void SceneController::ToggleCompassMode()
{
    if (compassMode != 0)
    {
        compassMode = 0;
        OrvexEngine::Input::get_compass()->set_enabled(false);
        ColourPanels(*this, kCompassOffColour);
        return;
    }
    compassMode = 1;
    ColourPanels(*this, kCompassOnColour);
    OrvexEngine::Input::get_compass()->set_enabled(true);
    StartCoroutine(RunCompassMode());
}

zembla::Ref<zembla::IEnumerator> SceneController::RunCompassMode()
{
    while (compassMode == 1)
    {
        compassHeading = OrvexEngine::Input::get_compass()->get_magneticHeading();
        CameraRig::instance->spinTarget = compassHeading;
        co_yield nullptr;
    }
    ColourPanels(*this, kCompassOffColour);
    CameraRig::instance->spinTarget = 0.0f;
}

void ZemblaDescribe(zembla::ClassBuilder<PathViewRefs>& c)
{
    c.Name("", "PathViewRefs")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, PathViewRefs, fader, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, PathViewRefs, flag, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(PathViewRefs);

void ZemblaDescribe(zembla::ClassBuilder<SceneController>& c)
{
    using T = SceneController;
    constexpr uint32_t kField = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "SceneController").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &T::instance, kField);
    ZEMBLA_FIELD(c, T, touchLoopEnabled, kField);
    ZEMBLA_FIELD(c, T, touchCamera, kField);
    ZEMBLA_FIELD(c, T, swipeDelta, kField);
    ZEMBLA_FIELD(c, T, lastTouchHit, kField);
    ZEMBLA_FIELD(c, T, snapshotBackdrop, kField);
    ZEMBLA_FIELD(c, T, flashOverlay, kField);
    ZEMBLA_FIELD(c, T, detailPanel, kField);
    ZEMBLA_FIELD(c, T, listPanel, kField);
    ZEMBLA_FIELD(c, T, curves, kField);
    ZEMBLA_FIELD(c, T, loadingPanel, kField);
    ZEMBLA_FIELD(c, T, hintItems, kField);
    ZEMBLA_FIELD(c, T, hintIndex, kField);
    ZEMBLA_FIELD(c, T, reminderBack, kField);
    ZEMBLA_FIELD(c, T, reminderTitle1, kField);
    ZEMBLA_FIELD(c, T, reminderCountdown1, kField);
    ZEMBLA_FIELD(c, T, reminderLabel1, kField);
    ZEMBLA_FIELD(c, T, reminderFront, kField);
    ZEMBLA_FIELD(c, T, reminderTitle2, kField);
    ZEMBLA_FIELD(c, T, reminderCountdown2, kField);
    ZEMBLA_FIELD(c, T, reminderLabel2, kField);
    ZEMBLA_FIELD(c, T, selectedRowParent, kField);
    ZEMBLA_FIELD(c, T, topPanels, kField);
    ZEMBLA_FIELD(c, T, bottomPanels, kField);
    ZEMBLA_FIELD(c, T, altToggle, kField);
    ZEMBLA_FIELD(c, T, overlayFader, kField);
    ZEMBLA_FIELD(c, T, loadingRefs, kField);
    ZEMBLA_FIELD(c, T, skyPanel, kField);
    ZEMBLA_FIELD(c, T, pathRefs, kField);
    ZEMBLA_FIELD(c, T, resetMarker, kField);
    ZEMBLA_FIELD(c, T, resetSlider, kField);
    ZEMBLA_FIELD(c, T, tabContentRoot, kField);
    ZEMBLA_FIELD(c, T, tabFade, kField);
    ZEMBLA_FIELD(c, T, listActive, kField);
    ZEMBLA_FIELD(c, T, listLoadingIndicator, kField);
    ZEMBLA_FIELD(c, T, detailCollider, kField);
    ZEMBLA_FIELD(c, T, scrollIndicator, kField);
    ZEMBLA_FIELD(c, T, listRoot, kField);
    ZEMBLA_FIELD(c, T, starOverlay, kField);
    ZEMBLA_FIELD(c, T, locationTitle, kField);
    ZEMBLA_FIELD(c, T, locationSubtitle, kField);
    ZEMBLA_FIELD(c, T, clockText, kField);
    ZEMBLA_FIELD(c, T, webRefs, kField);
    ZEMBLA_FIELD(c, T, starSpriteA, kField);
    ZEMBLA_FIELD(c, T, starSpriteB, kField);
    ZEMBLA_FIELD(c, T, pendingIds, kField);
    ZEMBLA_FIELD(c, T, touchesReleased, kField);
    ZEMBLA_FIELD(c, T, currentTab, kField);
    ZEMBLA_FIELD(c, T, tabButtons, kField);
    ZEMBLA_FIELD(c, T, tabMarkers, kField);
    ZEMBLA_FIELD(c, T, busy, kField);
    ZEMBLA_FIELD(c, T, reminderModeText, kField);
    ZEMBLA_FIELD(c, T, touchCount, kField);
    ZEMBLA_FIELD(c, T, fingerTargets, kField);
    ZEMBLA_FIELD(c, T, fingerHandlers, kField);
    ZEMBLA_FIELD(c, T, touchPositions, kField);
    ZEMBLA_FIELD(c, T, noTargetMarker, kField);
    ZEMBLA_FIELD(c, T, listPosition, kField);
    ZEMBLA_FIELD(c, T, listVelocity, kField);
    ZEMBLA_FIELD(c, T, inputLocked, kField);
    ZEMBLA_FIELD(c, T, infoPanel, kField);
    ZEMBLA_FIELD(c, T, viewMode, kField);
    ZEMBLA_FIELD(c, T, dragScrollActive, kField);
    ZEMBLA_FIELD(c, T, listFollowActive, kField);
    ZEMBLA_FIELD(c, T, listSmoothTime, kField);
    ZEMBLA_FIELD(c, T, coastTime, kField);
    ZEMBLA_FIELD(c, T, fingerDown, kField);
    ZEMBLA_FIELD(c, T, coastVelocity, kField);
    ZEMBLA_FIELD(c, T, edgeHit, kField);
    ZEMBLA_FIELD(c, T, listEdgeMargin, kField);
    ZEMBLA_FIELD(c, T, starPrefab, kField);
    ZEMBLA_FIELD(c, T, starMarkers, kField);
    ZEMBLA_FIELD(c, T, starContainer, kField);
    ZEMBLA_FIELD(c, T, starPanel, kField);
    ZEMBLA_FIELD(c, T, dragScrollPaused, kField);
    ZEMBLA_FIELD(c, T, savedListPosition, kField);
    ZEMBLA_FIELD(c, T, backBusy, kField);
    ZEMBLA_FIELD(c, T, savedTabContentY, kField);
    ZEMBLA_FIELD(c, T, snapshotCard, kField);
    ZEMBLA_FIELD(c, T, altViewOn, kField);
    ZEMBLA_FIELD(c, T, altViewPanel, kField);
    ZEMBLA_FIELD(c, T, hintsRunning, kField);
    ZEMBLA_FIELD(c, T, reminder1Active, kField);
    ZEMBLA_FIELD(c, T, reminder2Active, kField);
    ZEMBLA_FIELD(c, T, compassMode, kField);
    ZEMBLA_FIELD(c, T, compassHeading, kField);
    c.Method<&T::Awake>("Awake", kVirtual);
    c.Method<&T::Start>("Start", kVirtual);
    c.Method<&T::RunTouchLoop>("RunTouchLoop", kVirtual);
    c.Method<&T::LockInput>("LockInput", kVirtual);
    c.Method<&T::ReleaseAllFingers>("ReleaseAllFingers", kVirtual);
    c.Method<&T::AddPendingId>("AddPendingId", kVirtual);
    c.Method<&T::ClearPendingIds>("ClearPendingIds", kVirtual);
    c.Method<&T::ShowLocationTexts>("ShowLocationTexts", kVirtual);
    c.Method<&T::PlayLocationAnimation>("PlayLocationAnimation", kVirtual);
    c.Method<&T::LogVector2>("LogVector2", kVirtual);
    c.Method<&T::UpdateClockText>("UpdateClockText", kVirtual);
    c.Method<&T::OpenPathView>("OpenPathView", kVirtual);
    c.Method<&T::OpenList>("OpenList", kVirtual);
    c.Method<&T::FadeOutOtherRows>("FadeOutOtherRows", kVirtual);
    c.Method<&T::RunDragScroll>("RunDragScroll", kVirtual);
    c.Method<&T::RunListFollow>("RunListFollow", kVirtual);
    c.Method<&T::Coast>("Coast", kVirtual);
    c.Method<&T::ClampListPosition>("ClampListPosition", kVirtual);
    c.Method<&T::BounceListPosition>("BounceListPosition", kVirtual);
    c.Method<&T::CloseStarField>("CloseStarField", kVirtual);
    c.Method<&T::HideStarField>("HideStarField", kVirtual);
    c.Method<&T::OpenStarField>("OpenStarField", kVirtual);
    c.Method<&T::TwinkleStars>("TwinkleStars", kVirtual);
    c.Method<&T::SelectEntry>("SelectEntry", kVirtual);
    c.Method<&T::OpenEntryDetail>("OpenEntryDetail", kVirtual);
    c.Method<&T::CloseEntryDetail>("CloseEntryDetail", kVirtual);
    c.Method<&T::GoBack>("GoBack", kVirtual);
    c.Method<&T::SelectTab>("SelectTab", kVirtual);
    c.Method<&T::TakeSnapshot>("TakeSnapshot", kVirtual);
    c.Method<&T::FlashStrong>("FlashStrong", kVirtual);
    c.Method<&T::FlashAlert>("FlashAlert", kVirtual);
    c.Method<&T::FlashSoft>("FlashSoft", kVirtual);
    c.Method<&T::ResetSliders>("ResetSliders", kVirtual);
    c.Method<&T::ToggleAltView>("ToggleAltView", kVirtual);
    c.Method<&T::ToggleAltFlag>("ToggleAltFlag", kVirtual);
    c.Method<&T::StartHintTimers>("StartHintTimers", kVirtual);
    c.Method<&T::HideReminderBanner>("HideReminderBanner", kVirtual);
    c.Method<&T::StopHintTimers>("StopHintTimers", kVirtual);
    c.Method<&T::ShowHints>("ShowHints", kVirtual);
    c.Method<&T::FadeOutReminderBanner>("FadeOutReminderBanner", kVirtual);
    c.Method<&T::IsReminderCandidate>("IsReminderCandidate", kVirtual);
    c.Method<&T::NextHint>("NextHint", kVirtual);
    c.Method<&T::AdvanceHintIndex>("AdvanceHintIndex", kVirtual);
    c.Method<&T::CheckReminder1>("CheckReminder1", kVirtual);
    c.Method<&T::CheckReminder2>("CheckReminder2", kVirtual);
    c.Method<&T::ShowReminder>("ShowReminder", kVirtual);
    c.Method<&T::AlertNearStart>("AlertNearStart", kVirtual);
    c.Method<&T::AlertStart>("AlertStart", kVirtual);
    c.Method<&T::ToggleCompassMode>("ToggleCompassMode", kVirtual);
    c.Method<&T::RunCompassMode>("RunCompassMode", kVirtual);
}
ZEMBLA_REGISTER(SceneController);
} // namespace app_scripts
