// The star field and the alternative view on the scene controller.

#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Random.h"
#include "scripts/SpriteKit/BaseSprite.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/PageCarousel.h"
#include "scripts/sky/PagePanel.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SkyConstants.h"

namespace app_scripts
{
namespace
{
using zembla::Ref;
using OrvexEngine::Color;

constexpr float kStarFieldZoom = 16.0f;
constexpr float kRandomLookRange = 360.0f;
constexpr float kTwinkleFirstSeconds = 0.2f;
constexpr float kTwinkleSeconds = 0.05f;
constexpr float kTwinkleMinScale = 1.85f;
constexpr float kTwinkleMaxScale = 2.25f;
constexpr int32_t kStarColour = 2;
constexpr int32_t kPlainColour = 0;

template <class T> T* Need(const Ref<T>& part)
{
    if (part.IsNull())
        zembla::RaiseNullReferenceException();
    return part.Get();
}

PagePanel* CurrentPanel()
{
    return Need(Need(PageCarousel::instance)->currentPanel);
}

Color Palette(int32_t index)
{
    return (*Need(Need(ColourHelper::instance)->palette))[index];
}

void SetGlobalColourA(float value)
{
    OrvexEngine::Shader::SetGlobalColor(zembla::String::FromUtf16(kGlobalColourA), Color(value, value, value, value));
}

// The star sprites: the field's colours, or the plain sky's swapped back.
void ColourStarSprites(SceneController& controller, int32_t colourA, int32_t colourB)
{
    Need(controller.starSpriteA)->set_TintColor(Palette(colourA));
    Need(controller.starSpriteB)->set_TintColor(Palette(colourB));
}
} // namespace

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
    if (!OrvexEngine::Object::op_Implicit(starContainer.Get()))
    {
        const Ref<zembla::Array<OrvexEngine::Vector3>> positions =
            Need(Need(OnlineLocationService::instance)->starPositions);
        starContainer = zembla::New<OrvexEngine::GameObject>(zembla::String::FromUtf16(kStarContainerName).Get());
        starMarkers = zembla::Array<Ref<OrvexEngine::GameObject>>::New(positions->Length());
        for (int32_t i = 0; i < positions->Length(); ++i)
        {
            const Ref<OrvexEngine::GameObject> marker = Ref<OrvexEngine::GameObject>::FromObject(
                OrvexEngine::Object::Instantiate(Need(starPrefab), (*positions)[i],
                                                 OrvexEngine::Quaternion::get_identity()));
            (*starMarkers)[i] = marker;
            marker->get_transform()->set_parent(starContainer->get_transform());
        }
    }
    InvokeRepeating(zembla::String::FromUtf16(kTwinkleMethod), kTwinkleFirstSeconds, kTwinkleSeconds);
}

void SceneController::TwinkleStars()
{
    for (const Ref<OrvexEngine::GameObject>& marker : *Need(starMarkers))
    {
        const float scale = OrvexEngine::Random::Range(kTwinkleMinScale, kTwinkleMaxScale);
        Need(marker)->get_transform()->set_localScale(OrvexEngine::Vector3(scale, scale, scale));
    }
}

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
    CancelInvoke(zembla::String::FromUtf16(kTwinkleMethod));
    Need(CameraRig::instance)->StopAutoTurn();
    Need(starPanel)->FadeOut(0.2f);
    if (OrvexEngine::Object::op_Implicit(starContainer.Get()))
        OrvexEngine::Object::Destroy(starContainer.Get());
}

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
} // namespace app_scripts
