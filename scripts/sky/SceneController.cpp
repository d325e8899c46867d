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
        print(zembla::String::Concat(zembla::Int32ToString(slot), zembla::String::FromUtf16(kLogPendingSlot)));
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
    print(zembla::String::Concat(zembla::String::FromUtf16(kLogVector2Prefix), OrvexEngine::Vector2(x, y).ToString()));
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
    const zembla::Ref<zembla::String> text = clock->FormatClockTime(clock->localNow, false);
    if (clockText.IsNull())
        zembla::RaiseNullReferenceException();
    (void)text;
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

void ZemblaDescribe(zembla::ClassBuilder<SceneController>& c)
{
    c.Name("", "SceneController").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &SceneController::instance, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, curves, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, altToggle, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, resetMarker, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, resetSlider, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, pendingIds, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, busy, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, overlayFader, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, loadingPanel, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, loadingRefs, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, pathRefs, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, clockText, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, webRefs, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, reminderModeText, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, fingerTargets, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, touchPositions, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, fingerHandlers, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, noTargetMarker, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, touchCamera, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, touchLoopEnabled, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, touchCount, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, touchesReleased, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, lastTouchHit, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, detailPanel, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, topPanels, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, bottomPanels, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, listRoot, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, viewMode, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, compassMode, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, compassHeading, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, hintItems, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, hintIndex, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, hintsRunning, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, reminderBack, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, reminderFront, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, reminderTitle1, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, reminderCountdown1, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, reminderLabel1, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, reminderTitle2, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, reminderCountdown2, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, reminderLabel2, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, reminder1Active, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, reminder2Active, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, flashOverlay, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, snapshotBackdrop, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, snapshotCard, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, inputLocked, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, listActive, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, listPosition, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, listVelocity, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, listSmoothTime, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, listEdgeMargin, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, dragScrollActive, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, listFollowActive, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, dragScrollPaused, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, coastTime, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, fingerDown, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, coastVelocity, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, edgeHit, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, scrollIndicator, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, swipeDelta, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, listPanel, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, skyPanel, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, backBusy, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, savedListPosition, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, listLoadingIndicator, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, detailCollider, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, selectedRowParent, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, starPrefab, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, starMarkers, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, starContainer, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, starPanel, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, starOverlay, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, starSpriteA, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, starSpriteB, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, altViewOn, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, altViewPanel, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, tabContentRoot, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, tabFade, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, locationTitle, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, locationSubtitle, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, currentTab, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, tabButtons, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, tabMarkers, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, infoPanel, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, savedTabContentY, zembla::kFieldAttrPublic);
    c.Method<&SceneController::Awake>("Awake", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SceneController::Start>("Start", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SceneController::AddPendingId>("AddPendingId", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SceneController::ClearPendingIds>("ClearPendingIds", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SceneController::LogVector2>("LogVector2", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SceneController::UpdateClockText>("UpdateClockText", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SceneController::FlashAlert>("FlashAlert", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SceneController::ResetSliders>("ResetSliders", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SceneController::ToggleAltFlag>("ToggleAltFlag", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SceneController::LockInput>("LockInput", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SceneController::RunTouchLoop>("RunTouchLoop", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SceneController::ReleaseAllFingers>("ReleaseAllFingers",
                                                  zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SceneController::RunDragScroll>("RunDragScroll", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SceneController::RunListFollow>("RunListFollow", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SceneController::Coast>("Coast", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SceneController::ClampListPosition>("ClampListPosition",
                                                  zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SceneController::BounceListPosition>("BounceListPosition",
                                                   zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&SceneController::OpenPathView>("OpenPathView", kVirtual);
    c.Method<&SceneController::OpenList>("OpenList", kVirtual);
    c.Method<&SceneController::SelectEntry>("SelectEntry", kVirtual);
    c.Method<&SceneController::OpenEntryDetail>("OpenEntryDetail", kVirtual);
    c.Method<&SceneController::GoBack>("GoBack", kVirtual);
    c.Method<&SceneController::CloseEntryDetail>("CloseEntryDetail", kVirtual);
    c.Method<&SceneController::FadeOutOtherRows>("FadeOutOtherRows", kVirtual);
    c.Method<&SceneController::SelectTab>("SelectTab", kVirtual);
    c.Method<&SceneController::TakeSnapshot>("TakeSnapshot", kVirtual);
    c.Method<&SceneController::OpenStarField>("OpenStarField", kVirtual);
    c.Method<&SceneController::CloseStarField>("CloseStarField", kVirtual);
    c.Method<&SceneController::ToggleAltView>("ToggleAltView", kVirtual);
    c.Method<&SceneController::TwinkleStars>("TwinkleStars", kVirtual);
    c.Method<&SceneController::ShowLocationTexts>("ShowLocationTexts", kVirtual);
    c.Method<&SceneController::PlayLocationAnimation>("PlayLocationAnimation", kVirtual);
    c.Method<&SceneController::HideStarField>("HideStarField", kVirtual);
    c.Method<&SceneController::ToggleCompassMode>("ToggleCompassMode", kVirtual);
    c.Method<&SceneController::RunCompassMode>("RunCompassMode", kVirtual);
    c.Method<&SceneController::FlashStrong>("FlashStrong", kVirtual);
    c.Method<&SceneController::FlashSoft>("FlashSoft", kVirtual);
    c.Method<&SceneController::StartHintTimers>("StartHintTimers", kVirtual);
    c.Method<&SceneController::ShowHints>("ShowHints", kVirtual);
    c.Method<&SceneController::StopHintTimers>("StopHintTimers", kVirtual);
    c.Method<&SceneController::NextHint>("NextHint", kVirtual);
    c.Method<&SceneController::AdvanceHintIndex>("AdvanceHintIndex", kVirtual);
    c.Method<&SceneController::HideReminderBanner>("HideReminderBanner", kVirtual);
    c.Method<&SceneController::FadeOutReminderBanner>("FadeOutReminderBanner", kVirtual);
    c.Method<&SceneController::IsReminderCandidate>("IsReminderCandidate", kVirtual);
    c.Method<&SceneController::CheckReminder1>("CheckReminder1", kVirtual);
    c.Method<&SceneController::CheckReminder2>("CheckReminder2", kVirtual);
    c.Method<&SceneController::ShowReminder>("ShowReminder", kVirtual);
    c.Method<&SceneController::AlertNearStart>("AlertNearStart", kVirtual);
    c.Method<&SceneController::AlertStart>("AlertStart", kVirtual);
}
ZEMBLA_REGISTER(SceneController);
} // namespace app_scripts
