#include "Tools/SampleData/SkySceneParts.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Physics/Colliders/BoxCollider.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Tools/SampleData/SampleFonts.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/TextMesh.h"
#include "scripts/SpriteKit/FontData.h"
#include "managed/OrvexEngine/Camera.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/PagePanel.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/RemoteImages.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/SmallSceneComponents.h"
#include "scripts/sky/TouchButtonPair.h"
#include "scripts/sky/WebProbe.h"
#include "scripts/sky/TipRotator.h"
#include "scripts/sky/TransformUtilities.h"

#include <iterator>
#include <string>

namespace
{
// The tips tab 0 rotates through, in its three slots.
constexpr const char* kSkyTips[] = {"Hold to follow", "Pinch to zoom", "Tap a star", "Swipe for pages"};
constexpr int32_t kSkyTipSlots = 3;
constexpr float kSkyTipsY = 2.75f;
constexpr float kSkyTipsZ = 0.8f;
constexpr float kSkyTipSpacing = 0.4f;
// The day dome's follower eases at this factor of the running time.
constexpr float kSkyDaySlerpRate = 0.002f;
constexpr float kSkyDayDialColour[4] = {0.9f, 0.8f, 0.5f, 1.0f};
constexpr float kSkyPlacePanelColour[4] = {0.05f, 0.1f, 0.25f, 0.9f};
// The place panel: as wide as its page's title band, so that on the square
// it stays wholly off the screen while another page shows.
constexpr float kSkyPlacePanelSize[2] = {6.0f, 2.0f};
// Its middle: its top edge stays under the web information's band (from 2.4).
constexpr float kSkyPlacePanelY = 1.1f;
// The place's name (large) and its region on the panel.
constexpr float kSkyPlaceTitleY = 0.35f;
constexpr float kSkyPlaceSubtitleY = -0.4f;
constexpr float kSkyPlaceTitleSize = 4.0f;
constexpr float kSkyPlaceSlideDistance = 1.0f;
constexpr float kSkyPlaceSlideSeconds = 0.5f;
constexpr float kSkyHoldButtonSize = 0.8f;
// The message banner's text: the bitmap font's pixels at this many units.
constexpr float kSkyBannerTextScale = 0.03f;
constexpr float kSkyHoldButtonColour[4] = {0.15f, 0.25f, 0.5f, 0.9f};
// The settings' picture: its place on the panel, its size and tint.
constexpr float kSkyImageY = 0.4f;
constexpr float kSkyImageZ = 0.8f;
constexpr float kSkyImageSize[2] = {3.2f, 2.0f};
constexpr float kSkyImageColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// Its progress texts: the bitmap font's pixels at this many units, so that
// "Waiting for the image" fits across the picture.
constexpr float kSkyImageTextScale = 0.012f;
} // namespace

namespace
{
// A sprite-kit text mesh of the bitmap font under the parent.
sprite_kit::zorpTextMesh& BitmapText(SkySceneContext& context, const SampleBitmapFont& font, const char* name,
                                     GameObject& parent, const Vector3f& position)
{
    GameObject& textObject = context.scene.Object(name, &parent, position);
    AddComponentsByName(textObject, "MeshFilter", "MeshRenderer", nullptr);
    MeshRenderer& renderer = static_cast<MeshRenderer&>(textObject.GetComponentAtIndex(2));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(font.material->GetInstanceID(), 0);
    auto& text = context.scene.Script<sprite_kit::zorpTextMesh>(textObject);
    text.legacyFont = font.data;
    text.legacyText = zembla::String::FromUtf8("");
    text.legacyScale = OrvexEngine::Vector3(kSkyImageTextScale, kSkyImageTextScale, kSkyImageTextScale);
    return text;
}

// The settings' picture of the night (on tab 0): the remote image panel downloads it
// from the services at start, its overlay showing the progress on two text
// meshes, and blends it into the picture's material; a press fades the note
// under the picture out. Its anchors are placed only in the editing tool.
void BuildRemoteImagePanel(SkySceneContext& context, const SampleBitmapFont& font)
{
    SkySceneBuilder& scene = context.scene;
    // It hangs from the tab content as far below the screen as tab 0 moves
    // the content up: it comes into view on the settings' panel while tab 0
    // is selected, and stays out of view otherwise (the picture's material
    // is the panel's own, so no fader drives it).
    GameObject& root = scene.Object("Remote Image", context.tabContent,
                                    Vector3f(0, kSkyImageY - kSkyTabContentAway, kSkyImageZ));
    auto& panel = scene.Script<app_scripts::RemoteImagePanel>(root);
    context.remoteImage = &root;
    Shader& imageShader =
        SkyShader(context, kSkyImageShaderPathID, MakeSkyImageShader(kSkyImageShaderPathID));
    context.imageShader = &imageShader;
    GameObject& picture = SkyTexturedPanel(context, "Remote Image Picture", root, imageShader,
                                           kSkyImageSize[0], kSkyImageSize[1], kSkyImageColour);
    Material& material =
        *static_cast<MeshRenderer&>(*picture.FindComponentDerivedFrom(MeshRenderer::kClassID)).GetMaterial(0);
    panel.imageMaterial = scene.Managed<OrvexEngine::Material>(material);
    SkyFadingPart overlay = SkyFadingPanel(context, "Remote Image Overlay", root, Vector3f(0, 0, -0.1f),
                                           kSkyImageSize[0], kSkyImageSize[1], kSkyPlacePanelColour);
    sprite_kit::zorpTextMesh& status =
        BitmapText(context, font, "Remote Image Status", overlay.object, Vector3f(-1.4f, 0.2f, -0.1f));
    sprite_kit::zorpTextMesh& percent =
        BitmapText(context, font, "Remote Image Percent", overlay.object, Vector3f(-1.4f, -0.3f, -0.1f));
    overlay.fader.textMeshes = RefArray<sprite_kit::zorpTextMesh>({&status, &percent});
    panel.overlay = &overlay.fader;
    panel.statusText = &status;
    panel.percentText = &percent;
    panel.pressFade = &SkyFadingPanel(context, "Remote Image Note", root,
                                      Vector3f(0, -kSkyImageSize[1] * 0.5f - 0.2f, -0.1f), kSkyImageSize[0],
                                      0.2f, kSkyDayDialColour)
                           .fader;
    panel.layoutCamera = scene.Managed<OrvexEngine::Camera>(*context.interfaceCamera);
    panel.topLeftAnchor = scene.TransformOf(scene.Object("Remote Image Top Left", &root));
    panel.bottomRightAnchor = scene.TransformOf(scene.Object("Remote Image Bottom Right", &root));
}
} // namespace

void BuildSkyUtilities(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    // The day dome turns with the time of day under the sky sphere; its
    // follower eases after it, its dial shows the day's fraction.
    GameObject& dome = scene.Object("Day Dome", context.sky);
    context.dayDome = &dome;
    GameObject& follower = scene.Object("Day Follower", context.sky);
    auto& day = scene.Script<app_scripts::DayRotator>(dome);
    day.dayPivot = scene.TransformOf(dome);
    day.lookTarget = scene.TransformOf(scene.Object("Day Look Target", &dome, Vector3f(0, 0, 4.0f)));
    day.follower = scene.Managed<OrvexEngine::GameObject>(follower);
    day.slerpRate = kSkyDaySlerpRate;
    GameObject& dialObject = scene.Object("Day Dial", &follower);
    auto& dial = scene.Script<app_scripts::DayDial>(dialObject);
    dial.dial = scene.TransformOf(dialObject);
    // The compass indicator keeps the sky camera's rotation; a probe reports
    // the angles of the path marker; the follow switch copies the rig's look.
    GameObject& copier = scene.Object("Camera Heading", context.rigRoot);
    auto& copy = scene.Script<app_scripts::RotationCopier>(copier);
    copy.source = scene.TransformOf(*context.skyCameraObject);
    GameObject& look = scene.Object("Look Follower", context.rigRoot);
    auto& lookFollower = scene.Script<app_scripts::RotationFollower>(look);
    lookFollower.source = scene.TransformOf(*context.skyCameraObject);
    lookFollower.target = scene.TransformOf(look);
    GameObject& markerProbe = scene.Object("Marker Angles", context.sky);
    auto& markerFollower = scene.Script<app_scripts::MarkerFollower>(markerProbe);
    markerFollower.followed = context.pathView->markerTransform;
    scene.Script<app_scripts::DirectionHelper>(markerProbe);
    // Anchors of the interface that keep their place and size on any screen.
    GameObject& corner = scene.Object("Screen Corner", context.interface);
    auto& placer = scene.Script<app_scripts::ScreenEdgePlacer>(corner);
    placer.placeX = true;
    placer.placeY = true;
    placer.viewCamera = scene.Managed<OrvexEngine::Camera>(*context.interfaceCamera);
    placer.screenX = 1.0f;
    placer.screenY = 1.0f;
    placer.depth = 10.0f;
    auto& scaler = scene.Script<app_scripts::AspectScaler>(scene.Object("Screen Scale", context.interface));
    scaler.scaleFactor = 1.0f;
    auto& setter = scene.Script<app_scripts::ScaleSetter>(scene.Object("Unit Scale", context.interface));
    setter.scale = OrvexEngine::Vector3(1.0f, 1.0f, 1.0f);

    // The tips of tab 0: three slots, each a text with its fader, at the top
    // of the settings' panel (they hang from the tab content as far below
    // the screen as tab 0 moves the content up, so they show with the
    // settings alone, not over the hints of the sky view).
    GameObject& tips =
        scene.Object("Tips", context.tabContent, Vector3f(0, kSkyTipsY - kSkyTabContentAway, kSkyTipsZ));
    auto& rotator = scene.Script<app_scripts::TipRotator>(tips);
    rotator.tipTexts =
        zembla::Array<zembla::Ref<zembla::String>>::New(static_cast<int32_t>(std::size(kSkyTips)));
    for (size_t i = 0; i < std::size(kSkyTips); ++i)
        (*rotator.tipTexts)[static_cast<int32_t>(i)] = zembla::String::FromUtf8(kSkyTips[i]);
    rotator.tipEffects = zembla::Array<zembla::Ref<app_scripts::FadeTweenEffect>>::New(kSkyTipSlots);
    rotator.tipViews = zembla::Array<zembla::Ref<text_kit::TextKitBase>>::New(kSkyTipSlots);
    for (int32_t slot = 0; slot < kSkyTipSlots; ++slot)
    {
        const std::string name = "Tip " + std::to_string(slot + 1);
        SkyFadingPart part =
            SkyFadingPanel(context, name.c_str(), tips, Vector3f(0, -kSkyTipSpacing * slot, 0), 0.0f, 0.0f,
                           kSkyPlacePanelColour);
        auto& text = SkyLabel(scene, (name + " Text").c_str(), part.object, Vector3f(0, 0, 0));
        part.fader.texts = RefArray<text_kit::TextKitBase>({&text});
        (*rotator.tipEffects)[slot] = &part.fader;
        (*rotator.tipViews)[slot] = &text;
    }

    // The place panel the location page shows: its fade and its animator.
    // It stands on the page, shows and hides as the page's second main part
    // and moves with the page strip (a page's width to the side of every other
    // page and of the views the sky page leads to).
    // It shows the place found: its name over its region, which the scene
    // controller writes when the page is entered.
    SkyFadingPart place =
        SkyFadingPanel(context, "Place Panel", *context.placePage, Vector3f(0, kSkyPlacePanelY, 1.0f),
                       kSkyPlacePanelSize[0], kSkyPlacePanelSize[1], kSkyPlacePanelColour);
    text_kit::TextKit3D& placeName =
        SkyLabel(scene, "Location Title", place.object, Vector3f(0, kSkyPlaceTitleY, 0));
    placeName.m_textSize = kSkyPlaceTitleSize;
    text_kit::TextKit3D& placeRegion =
        SkyLabel(scene, "Location Subtitle", place.object, Vector3f(0, kSkyPlaceSubtitleY, 0));
    context.controller->locationTitle = &placeName;
    context.controller->locationSubtitle = &placeRegion;
    place.fader.texts = RefArray<text_kit::TextKitBase>({&placeName, &placeRegion});
    context.placePagePanel->revealFaderB = &place.fader;
    app_scripts::OnlineLocationService& location = *context.location;
    location.placePanelFade = &place.fader;
    // "PlaceFound" slides the panel's back in from the left, "PlaceSettle"
    // (the entry state) holds it.
    AddComponentsByName(place.object, "Animator", nullptr);
    auto& animator = static_cast<::Animator&>(*place.object.FindComponentDerivedFrom(::Animator::kClassID));
    AnimationClip& clip =
        MakeSlideXClip(context.owned, "Place Panel Slide", "Place Panel Back", -kSkyPlaceSlideDistance, 0.0f,
                       kSkyPlaceSlideSeconds, 0.0f, kSkyPanelBackZ);
    AnimatorController& states =
        MakeStatesController(context.owned, clip, "Place Panel", kSkyPlaceSlideSeconds,
                             {{"PlaceSettle", 0.0f}, {"PlaceFound", 1.0f}});
    animator.SetRuntimeAnimatorController(&states);
    context.writer.Add(states);
    context.writer.Add(clip);
    location.placePanelAnimator = scene.Managed<OrvexEngine::Behaviour>(animator);
}

void BuildSkyDeviceButtons(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    // The press-and-hold pair of the settings: two buttons under multi-touch,
    // each scaled while a finger holds it.
    GameObject& pairObject = scene.Object("Hold Buttons", context.tabPanel, Vector3f(0, 1.0f, -0.1f));
    auto& pair = scene.Script<app_scripts::TouchButtonPair>(pairObject);
    pair.touchCamera = scene.Managed<OrvexEngine::Camera>(*context.interfaceCamera);
    pair.inputEnabled = true;
    GameObject& objectA = SkyPanel(context, "Hold Button A", pairObject, Vector3f(-1.0f, 0, 0),
                                   kSkyHoldButtonSize, kSkyHoldButtonSize, kSkyHoldButtonColour);
    GameObject& objectB = SkyPanel(context, "Hold Button B", pairObject, Vector3f(1.0f, 0, 0),
                                   kSkyHoldButtonSize, kSkyHoldButtonSize, kSkyHoldButtonColour);
    for (GameObject* object : {&objectA, &objectB})
    {
        AddComponentsByName(*object, "BoxCollider", nullptr);
        static_cast<BoxCollider&>(*object->FindComponentDerivedFrom(BoxCollider::kClassID))
            .SetSize(Vector3f(kSkyHoldButtonSize, kSkyHoldButtonSize, 0.2f));
    }
    // They show and hide with the settings' panel they stand on.
    app_scripts::FadeTweenEffect& settingsFade = *context.controller->tabFade.Get();
    AppendFaderRenderer(settingsFade, objectA, scene);
    AppendFaderRenderer(settingsFade, objectB, scene);
    pair.buttonObjectA = scene.Managed<OrvexEngine::GameObject>(objectA);
    pair.buttonA = &scene.Script<app_scripts::TouchButton>(objectA);
    pair.buttonObjectB = scene.Managed<OrvexEngine::GameObject>(objectB);
    pair.buttonB = &scene.Script<app_scripts::TouchButton>(objectB);

    // The layout helper collapses the settings' optional parts and keeps its
    // marker at the bottom's centre; its sprite takes the tint of the holder.
    GameObject& layout = scene.Object("Screen Layout", context.interface);
    auto& helper = scene.Script<app_scripts::ScreenLayoutHelper>(layout);
    sprite_kit::zorpSprite& layoutTint =
        SkySprite(context, "Layout Tint", *context.tabPanel, Vector3f(-2.9f, -2.9f, -0.1f), "dot");
    AppendFaderSprite(settingsFade, layoutTint);
    helper.tintSprite = &layoutTint;
    helper.hiddenPartA = scene.TransformOf(scene.Object("Optional Part A", context.tabPanel));
    helper.hiddenPartB = scene.TransformOf(scene.Object("Optional Part B", context.tabPanel));
    helper.hiddenPartC = scene.TransformOf(scene.Object("Optional Part C", context.tabPanel));
    helper.bottomMarker = scene.TransformOf(scene.Object("Bottom Marker", &layout));
    auto& tint = scene.Script<app_scripts::TintColourHolder>(layout);
    tint.tintColour = OrvexEngine::Color(kSkyHoldButtonColour[0], kSkyHoldButtonColour[1],
                                         kSkyHoldButtonColour[2], kSkyHoldButtonColour[3]);

    // The web probe fetches its address once at start; the two plain
    // components mark the settings' panel and the layout.
    scene.Script<app_scripts::WebProbe>(scene.Object("Web Probe"));
    scene.Script<app_scripts::PlainComponentA>(*context.tabPanel);
    scene.Script<app_scripts::PlainComponentB>(layout);

    // The spawn probe times a copy of its prefab (a bare marker) at its point.
    GameObject& probeObject = scene.Object("Spawn Probe", context.sky);
    auto& probe = scene.Script<app_scripts::SpawnTimingProbe>(probeObject);
    probe.spawnPoint = scene.TransformOf(probeObject);
    probe.prefab =
        scene.Managed<OrvexEngine::GameObject>(scene.Object("Spawn Probe Prefab", context.prefabs));
}

bool BuildSkyMessageBanner(SkySceneContext& context, const std::vector<SampleScriptAsset>& scripts,
                           std::string& error)
{
    SkySceneBuilder& scene = context.scene;
    // The banner's text is a sprite-kit text mesh in the bitmap font; its
    // fader fades the text mesh and the banner's back.
    SampleBitmapFont font;
    if (!MakeSampleBitmapFont(context.owned, context.writer, scripts, kSkyBitmapFontShaderPathID, font,
                              error))
        return false;
    context.writer.AddHierarchy(*font.object);
    context.writer.Add(*font.atlas);
    context.writer.Add(*font.material);
    SkyFadingPart banner = SkyFadingPanel(context, "Message Banner", *context.interface,
                                          Vector3f(0, -1.0f, -0.2f), 8.0f, 0.8f, kSkyPlacePanelColour);
    GameObject& textObject = scene.Object("Message Text", &banner.object, Vector3f(-3.5f, 0, -0.1f));
    AddComponentsByName(textObject, "MeshFilter", "MeshRenderer", nullptr);
    MeshRenderer& renderer = static_cast<MeshRenderer&>(textObject.GetComponentAtIndex(2));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(font.material->GetInstanceID(), 0);
    auto& text = scene.Script<sprite_kit::zorpTextMesh>(textObject);
    text.legacyFont = font.data;
    text.legacyText = zembla::String::FromUtf8("");
    text.legacyScale = OrvexEngine::Vector3(kSkyBannerTextScale, kSkyBannerTextScale, kSkyBannerTextScale);
    banner.fader.textMeshes = RefArray<sprite_kit::zorpTextMesh>({&text});
    auto& messages = scene.Script<app_scripts::MessageBanner>(banner.object);
    messages.textMeshes = RefArray<sprite_kit::zorpTextMesh>({&text});
    messages.effects = RefArray<app_scripts::FadeTweenEffect>({&banner.fader});
    BuildRemoteImagePanel(context, font);
    return true;
}
