#include "Tools/SampleData/SkySceneParts.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/LoadingController.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/TouchTarget.h"

namespace
{
constexpr float kSkyLoadingZ = -2.0f;
constexpr float kSkyAlertZ = -3.0f;
// The marks of the loading panel (its progress ring) and of the alert.
constexpr float kSkyLoadingMarkColour[4] = {0.75f, 0.85f, 1.0f, 1.0f};
constexpr float kSkyAlertMarkColour[4] = {1.0f, 0.8f, 0.35f, 1.0f};
} // namespace

void BuildSkyLoadingScreen(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    app_scripts::SceneController& controller = *context.controller;
    // The interface: its own camera over the sky's, drawing the interface
    // layer alone; the loading screen (its panel, title and step), then the
    // alert panel (a backdrop over the screen and the box with the message).
    context.tintShader =
        &SkyShader(context, kSkyTintShaderPathID, MakeSkyTintShader(kSkyTintShaderPathID, "Sky/Tint"));
    GameObject& interface = scene.Object("Interface");
    context.interface = &interface;
    GameObject& interfaceCameraObject = scene.Object("Interface Camera", &interface, Vector3f(0, 0, -10));
    AddComponentsByName(interfaceCameraObject, "Camera", nullptr);
    Camera& interfaceCamera = static_cast<Camera&>(interfaceCameraObject.GetComponentAtIndex(1));
    interfaceCamera.SetClearFlags(Camera::kClearDepthOnly);
    interfaceCamera.SetOrthographic(true);
    interfaceCamera.SetOrthographicSize(kSkyInterfaceHalfHeight);
    interfaceCamera.SetDepth(1.0f);
    interfaceCamera.SetNear(0.3f);
    interfaceCamera.SetFar(100.0f);
    interfaceCamera.SetCullingMask(1u << kSkyInterfaceLayer);
    context.skyCamera->SetCullingMask(~(1u << kSkyInterfaceLayer));
    context.interfaceCamera = &interfaceCamera;

    // Both stand in front of the rest of the interface.
    GameObject& loading = scene.Object("Loading Panel", &interface, Vector3f(0, 0, kSkyLoadingZ));
    auto& loadingFaderB = scene.Script<app_scripts::FadeTweenEffect>(loading);
    GameObject& loadingBack =
        SkyPanel(context, "Loading Back", loading, Vector3f(0, 0, 1), kSkyLoadingPanelSize[0],
                 kSkyLoadingPanelSize[1], kSkyLoadingPanelColour);
    loadingFaderB.rendererObjects =
        RefArray<OrvexEngine::GameObject>({scene.Managed<OrvexEngine::GameObject>(loadingBack)});
    auto& loadingTitle = SkyLabel(scene, "Loading Title", loading, Vector3f(0, 0.6f, 0));
    auto& stepText = SkyLabel(scene, "Step Text", loading, Vector3f(0, -0.6f, 0));
    // The title and the step name fade with the panel they are written on,
    // and so does its mark between them.
    loadingFaderB.texts = RefArray<text_kit::TextKitBase>({&loadingTitle, &stepText});
    AppendFaderSprite(loadingFaderB, SkyMarkSprite(context, "Loading Mark", loading, Vector3f(0, 0, 0.5f),
                                                   "loading", 0.6f, kSkyLoadingMarkColour)
                                         .sprite);
    GameObject& errorPanel = scene.Object("Alert Panel", &interface, Vector3f(0, 0, kSkyAlertZ));
    auto& errorFaderC = scene.Script<app_scripts::FadeTweenEffect>(errorPanel);
    GameObject& alertBackdrop = SkyPanel(context, "Alert Backdrop", errorPanel, Vector3f(0, 0, 2),
                                         kSkyBackdropSize, kSkyBackdropSize, kSkyAlertBackdropColour);
    errorFaderC.rendererObjects =
        RefArray<OrvexEngine::GameObject>({scene.Managed<OrvexEngine::GameObject>(alertBackdrop)});
    GameObject& errorBox = scene.Object("Alert Box", &errorPanel);
    auto& errorFaderD = scene.Script<app_scripts::FadeTweenEffect>(errorBox);
    GameObject& alertBack = SkyPanel(context, "Alert Back", errorBox, Vector3f(0, 0, 0.5f),
                                     kSkyAlertBoxSize[0], kSkyAlertBoxSize[1], kSkyAlertBoxColour);
    errorFaderD.rendererObjects =
        RefArray<OrvexEngine::GameObject>({scene.Managed<OrvexEngine::GameObject>(alertBack)});
    auto& errorText = SkyLabel(scene, "Alert Text", errorBox, Vector3f(0, 0, 0));
    AppendFaderSprite(errorFaderD, SkyMarkSprite(context, "Alert Mark", errorBox, Vector3f(0, 0.9f, 0.2f),
                                                 "error", 0.6f, kSkyAlertMarkColour)
                                       .sprite);
    // A press on the alert's box retries from the first scene.
    SkyTouchTarget(scene, errorBox, kSkyAlertBoxSize[0], kSkyAlertBoxSize[1]).pressRestarts = true;
    controller.loadingRefs = RefArray<OrvexEngine::Component>(
        {&errorFaderC, &loadingFaderB, &errorFaderD, &loadingTitle, &stepText, &errorText});
    // The reveal's fader: what the sky view shows from the reveal on (its
    // bars, their texts and the reminder banner) fades in with it, hidden
    // while the scene loads.
    controller.loadingPanel = &scene.Script<app_scripts::FadeTweenEffect>(scene.Object("Sky Panel"));

    // The status labels of the steps.
    GameObject& status = scene.Object("Status Labels");
    context.status = &status;
    auto& texts = scene.Script<app_scripts::UiTextRefs>(status);
    context.texts = &texts;
    // Its labels stand on the settings' panel (the controller's panels).
}

void BuildSkyLoadingController(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    auto& loadingController =
        scene.Script<app_scripts::LoadingController>(scene.Object("Loading Controller"));
    loadingController.contentVersion = 1.0f;
    // Loading from the first frame on: the pages wait for it before they enter.
    loadingController.isLoading = true;
    loadingController.lookTarget = scene.TransformOf(*context.aimHelper);
    loadingController.progressMaterial = scene.Managed<OrvexEngine::Material>(context.progressMaterial);
}
