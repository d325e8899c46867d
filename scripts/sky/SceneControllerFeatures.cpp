// The star field, the alternative view and the tab bar on the scene
// controller.

#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "managed/OrvexEngine/Random.h"
#include "scripts/SpriteKit/BaseSprite.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/PageCarousel.h"
#include "scripts/sky/PagePanel.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SceneControllerParts.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/SwipeTracker.h"
#include "scripts/sky/TipRotator.h"
#include "scripts/sky/SkyConstants.h"

namespace app_scripts
{
namespace
{
using OrvexEngine::Color;
using zembla::Ref;

// Zoom given to the camera rig as its target when the star field opens. HideStarField does not set
// another one.
constexpr float kStarFieldZoom = 16.0f;
constexpr float kRandomLookRange = 360.0f;
constexpr float kTwinkleFirstSeconds = 0.2f;
constexpr float kTwinkleSeconds = 0.05f;
constexpr float kTwinkleMinScale = 1.85f;
constexpr float kTwinkleMaxScale = 2.25f;
// Palette indices for the two star sprites. Opening the field gives sprite A colour 2 and sprite B
// colour 0, and hiding it swaps the two.
constexpr int32_t kStarColour = 2;
constexpr int32_t kPlainColour = 0;
constexpr int32_t kSkyViewMode = 0;

using scene_parts::CurrentPageEffect;
using scene_parts::CurrentPanel;
using scene_parts::Need;

Color Palette(int32_t index)
{
    return (*Need(Need(ColourHelper::instance)->palette))[index];
}

// Writes one value to all four channels, alpha included. OpenStarField passes 0 and CloseStarField
// passes 1.
void SetGlobalColourA(float value)
{
    OrvexEngine::Shader::SetGlobalColor(zembla::String::FromUtf16(kGlobalColourA),
                                        Color(value, value, value, value));
}

// The star sprites: the field's colours, or the plain sky's swapped back.
void ColourStarSprites(SceneController& controller, int32_t colourA, int32_t colourB)
{
    Need(controller.starSpriteA)->set_TintColor(Palette(colourA));
    Need(controller.starSpriteB)->set_TintColor(Palette(colourB));
}
} // namespace

// Clears the current page's extras and frees the camera to turn by itself, then makes the markers
// if none exist and starts the twinkling. HideStarField undoes the sprite colours, the turning,
// the panel and the markers. CloseStarField also restores the global colour, the overlay and the
// page.
void SceneController::OpenStarField()
{
    SetGlobalColourA(0.0f);
    Need(starPanel)->FadeIn(0.4f);
    PagePanel* panel = CurrentPanel();
    Need(panel->extraFaderA)->FadeOut(0.25f);
    Need(panel->extraFaderB)->FadeOut(0.25f);
    CameraRig* rig = Need(CameraRig::instance);
    rig->RandomLook(kRandomLookRange);
    rig->StartAutoTurn();
    Need(starOverlay)->FadeOut(0.25f);
    rig->anchored = false;
    rig->tiltTarget = 0.0f;
    rig->framePitchTarget = 0.0f;
    rig->SetZoomTarget(kStarFieldZoom);
    ColourStarSprites(*this, kStarColour, kPlainColour);
    // HideStarField destroys the container but leaves this reference set, so the test goes through
    // the engine's object conversion and not a plain null check.
    if (!OrvexEngine::Object::op_Implicit(starContainer.Get()))
    {
        const Ref<zembla::Array<OrvexEngine::Vector3>> positions =
            Need(Need(OnlineLocationService::instance)->starPositions);
        starContainer =
            zembla::New<OrvexEngine::GameObject>(zembla::String::FromUtf16(kStarContainerName).Get());
        // One slot per star position, in the same order. With no positions both the container and
        // the array stay empty, and TwinkleStars has nothing to visit.
        starMarkers = zembla::Array<Ref<OrvexEngine::GameObject>>::New(positions->Length());
        for (int32_t i = 0; i < positions->Length(); ++i)
        {
            const Ref<OrvexEngine::GameObject> marker =
                Ref<OrvexEngine::GameObject>::FromObject(OrvexEngine::Object::Instantiate(
                    Need(starPrefab), (*positions)[i], OrvexEngine::Quaternion::get_identity()));
            (*starMarkers)[i] = marker;
            // Parenting each marker to the container lets HideStarField remove the whole field
            // with a single Destroy.
            marker->get_transform()->set_parent(starContainer->get_transform());
        }
    }
    // TwinkleStars is run by name, first after 0.2 s and then 20 times a second. HideStarField
    // must cancel it under the same name.
    InvokeRepeating(zembla::String::FromUtf16(kTwinkleMethod), kTwinkleFirstSeconds, kTwinkleSeconds);
}

void SceneController::TwinkleStars()
{
    for (const Ref<OrvexEngine::GameObject>& marker : *Need(starMarkers))
    {
        // One random number serves all three axes, so a marker grows and shrinks evenly, between
        // 1.85 and 2.25.
        const float scale = OrvexEngine::Random::Range(kTwinkleMinScale, kTwinkleMaxScale);
        Need(marker)->get_transform()->set_localScale(OrvexEngine::Vector3(scale, scale, scale));
    }
}

// Returns to the page the field was opened from: the global colour and the overlay come back, the
// current panel's Enter starts, and HideStarField does the rest.
void SceneController::CloseStarField()
{
    SetGlobalColourA(1.0f);
    Need(starOverlay)->FadeIn(0.25f);
    StartCoroutine(CurrentPanel()->Enter());
    HideStarField();
}

void SceneController::HideStarField()
{
    ColourStarSprites(*this, kPlainColour, kStarColour);
    // The repeating call has to end along with the markers, because TwinkleStars reads the
    // transform of every entry in starMarkers and that array is not cleared here.
    CancelInvoke(zembla::String::FromUtf16(kTwinkleMethod));
    Need(CameraRig::instance)->StopAutoTurn();
    Need(starPanel)->FadeOut(0.2f);
    if (OrvexEngine::Object::op_Implicit(starContainer.Get()))
        OrvexEngine::Object::Destroy(starContainer.Get());
}

// The panel is looked up at each call, so the extras hidden or shown belong to the page that is
// current at that moment.
void SceneController::ToggleAltView()
{
    CameraRig* rig = Need(CameraRig::instance);
    PagePanel* panel = CurrentPanel();
    if (altViewOn)
    {
        altViewOn = false;
        StartCoroutine(rig->Track());
        StartCoroutine(panel->ShowExtras());
        Need(altViewPanel)->FadeOut(0.0f);
        return;
    }
    altViewOn = true;
    rig->TrackHook();
    panel->HideExtras();
    Need(altViewPanel)->FadeIn(0.0f);
}
namespace
{
using Wait = OrvexEngine::WaitForSeconds;

constexpr int32_t kBusyTab = 0;
constexpr int32_t kPlaceTab = 1;
constexpr float kAwayContentY = 100.0f;
constexpr int32_t kSelectedMarkerColour = 20;
constexpr int32_t kPlainMarkerColour = 21;
constexpr int32_t kButtonSettleCurve = 0;
constexpr int32_t kBusyTabCurve = 9;
constexpr int32_t kOtherTabCurve = 1;

void SetLocalY(OrvexEngine::Transform* transform, float y)
{
    // The position is a value: it is read, changed and written back, which keeps x and z.
    OrvexEngine::Vector3 position = transform->get_localPosition();
    position.y = y;
    transform->set_localPosition(position);
}

// One of the scene's text references: a kit text; a missing one raises the
// null-reference error, another kind of component the invalid-cast one.
text_kit::TextKitBase* KitText(const Ref<OrvexEngine::Component>& text)
{
    return Need(Ref<text_kit::TextKitBase>::FromObject(text.AsObject()));
}
} // namespace

// Entering tab 0 and leaving it are separate branches, and both lead into the shared button pass.
// From tab 1 to tab 2 neither branch runs, so there is no wait at all. From tab 0 to tab 1 the
// waits add up to 0.45 s.
Ref<zembla::IEnumerator> SceneController::SelectTab(int32_t tab)
{
    const int32_t previous = currentTab;
    // Running on for the current tab would do harm: a second entry to tab 0 would save the moved
    // position, y 100, as the one to return to.
    if (previous == tab)
        co_return;
    if (tab == kPlaceTab)
    {
        UiTextRefs* texts = Need(UiTextRefs::instance);
        OnlineLocationService* location = Need(OnlineLocationService::instance);
        KitText(texts->placeText)->set_text(location->placeName);
        KitText(texts->regionText)->set_text(location->placeDetail);
    }
    if (tab == kBusyTab)
    {
        Need(TipRotator::instance)->StartTips();
        Need(SwipeTracker::instance)->suspended = true;
        busy = true;
        StartCoroutine(Need(CameraRig::instance)->BusyPulse());
        CurrentPageEffect()->FadeOut(0.2f);
        OrvexEngine::Transform* content = Need(tabContentRoot);
        // Saved before the move, since the last step of leaving tab 0 puts the content back at
        // this y.
        savedTabContentY = content->get_localPosition().y;
        SetLocalY(content, kAwayContentY);
        Need(listPanel)->FadeOut(0.2f);
        // Even a zero wait gives up the current frame, so tabFade starts to show only after the
        // content has moved.
        co_yield zembla::New<Wait>(0.0f);
        Need(tabFade)->FadeIn(0.2f);
        tabFade->SetCollidersEnabled(true);
    }
    if (previous == kBusyTab)
    {
        Need(TipRotator::instance)->StopTips();
        Need(tabFade)->FadeOut(0.2f);
        tabFade->SetCollidersEnabled(false);
        busy = false;
        Need(SwipeTracker::instance)->suspended = false;
        // The page comes back only to the plain sky view: the list, an
        // entry's detail and the path view hid it when they opened, and the
        // way back to the sky fades it in again.
        if (viewMode == kSkyViewMode)
            CurrentPageEffect()->FadeIn(0.5f);
        // Lets the 0.2 s fade of tabFade run out before the list panel starts to appear.
        co_yield zembla::New<Wait>(0.2f);
        Need(listPanel)->FadeIn(0.2f);
    }
    // During the waits above currentTab still held the old tab. The local previous keeps that
    // value for the test further down.
    currentTab = tab;
    const Ref<zembla::Array<Ref<FadeTweenEffect>>> buttons = tabButtons;
    const Ref<zembla::Array<Ref<FadeTweenEffect>>> markers = tabMarkers;
    const Ref<zembla::Array<Ref<OrvexEngine::AnimationCurve>>> shapes = curves;
    // The selected button is faded and settled like the others. Only its marker is left out, to be
    // coloured at the very end.
    for (int32_t i = Need(buttons)->Length() - 1; i >= 0; --i)
    {
        FadeTweenEffect* button = Need((*buttons)[i]);
        button->FadeOut(0.15f);
        button->SetCollidersEnabled(false);
        StartCoroutine(button->SettleScaleTween((*Need(shapes))[kButtonSettleCurve], 0.0f, 0.15f, 1.0f));
        if (i != tab)
            SetPaletteColour(*Need((*Need(markers))[i]), kPlainMarkerColour);
    }
    const Ref<FadeTweenEffect> selected = (*buttons)[tab];
    Need(selected)->get_transform()->set_localPosition(OrvexEngine::Vector3(0.0f, 0.0f, 0.0f));
    const bool busyTab = tab == kBusyTab;
    StartCoroutine(selected->SettleScaleTween((*Need(shapes))[busyTab ? kBusyTabCurve : kOtherTabCurve], 0.0f,
                                              busyTab ? 0.4f : 0.55f, 1.0f));
    // The content returns from y 100 to its saved y 0.45 s after tabFade began its 0.2 s fade-out,
    // so the fade is over by then.
    if (previous == kBusyTab)
    {
        co_yield zembla::New<Wait>(0.25f);
        SetLocalY(Need(tabContentRoot), savedTabContentY);
    }
    selected->FadeIn(0.3f);
    SetPaletteColour(*Need((*Need(markers))[tab]), kSelectedMarkerColour);
}
} // namespace app_scripts
