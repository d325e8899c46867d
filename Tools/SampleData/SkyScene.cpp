/*
 * Assembles the sky view's scene in memory and serialises it to bytes. The script assets are made
 * first by MakeSkyScripts and handed to MakeSkyScene, which maps them as references into another
 * file and then runs a fixed series of builders over one shared context. The builders add objects
 * to the scene and leave behind what the final steps need, such as the interface root, the
 * controller and notes of anything missing. Nothing is written until the series has finished and
 * those notes are empty, so a failed build yields an error and no partial scene.
 */
#include "Tools/SampleData/SkyScene.h"

#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Tools/SampleData/SampleFonts.h"
#include "Tools/SampleData/SkySceneParts.h"
#include "managed/OrvexEngine/Math/AnimationCurve.h"
#include "scripts/SpriteKit/CameraAnchor.h"
#include "scripts/SpriteKit/KitCamera.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/sky/AudioPlayer.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/DeviceSetup.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/EntryRow.h"
#include "scripts/sky/FadeGroup.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/GaugeDataView.h"
#include "scripts/sky/IpLocationWeatherLookup.h"
#include "scripts/sky/GyroParallax.h"
#include "scripts/sky/InfoPanel.h"
#include "scripts/sky/LoadingController.h"
#include "scripts/sky/NotificationScheduler.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/OrientationCameraControl.h"
#include "scripts/sky/PageCarousel.h"
#include "scripts/sky/PagePanel.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/RemoteImages.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/ScreenshotSaver.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SetupTools.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/SwipeTracker.h"
#include "scripts/sky/TimeKeeper.h"
#include "scripts/sky/TextColourSweep.h"
#include "scripts/sky/SmallSceneComponents.h"
#include "scripts/sky/TipRotator.h"
#include "scripts/sky/TouchButtonPair.h"
#include "scripts/sky/WebProbe.h"
#include "scripts/sky/TouchTarget.h"
#include "scripts/sky/TransformUtilities.h"
#include "scripts/sky/WebInfoUpdater.h"

namespace
{
// The script classes the scene binds, in the order of their assets.
zembla::Class* const* SkyScriptClasses(size_t& count)
{
    // Filled on the first call and kept for the life of the program, so the returned pointer stays
    // valid. Position matters: a class inserted in the middle shifts every later one, while one
    // appended at the end leaves the others where they were.
    static zembla::Class* const classes[] = {
        zembla::ClassOf<app_scripts::LoadingController>(),
        zembla::ClassOf<app_scripts::SceneController>(),
        zembla::ClassOf<app_scripts::CameraRig>(),
        zembla::ClassOf<app_scripts::FadeTweenEffect>(),
        zembla::ClassOf<app_scripts::TimeKeeper>(),
        zembla::ClassOf<app_scripts::OnlineLocationService>(),
        zembla::ClassOf<app_scripts::UiTextRefs>(),
        zembla::ClassOf<text_kit::TextKit3D>(),
        zembla::ClassOf<app_scripts::SettingsScreen>(),
        zembla::ClassOf<app_scripts::EntryListPresenter>(),
        zembla::ClassOf<app_scripts::PageCarousel>(),
        zembla::ClassOf<app_scripts::PagePanel>(),
        zembla::ClassOf<app_scripts::SwipeTracker>(),
        zembla::ClassOf<app_scripts::PrefsResetKey>(),
        zembla::ClassOf<app_scripts::PathLineView>(),
        zembla::ClassOf<app_scripts::NotificationScheduler>(),
        zembla::ClassOf<app_scripts::WebInfoUpdater>(),
        zembla::ClassOf<app_scripts::SkyAngleMath>(),
        zembla::ClassOf<app_scripts::ColourHelper>(),
        zembla::ClassOf<app_scripts::AudioPlayer>(),
        zembla::ClassOf<app_scripts::OrientationCameraControl>(),
        zembla::ClassOf<app_scripts::GyroParallax>(),
        zembla::ClassOf<app_scripts::DeviceSetup>(),
        zembla::ClassOf<app_scripts::TouchTarget>(),
        zembla::ClassOf<app_scripts::FadeGroup>(),
        zembla::ClassOf<app_scripts::SnapshotCaption>(),
        zembla::ClassOf<app_scripts::ScreenshotSaver>(),
        zembla::ClassOf<app_scripts::EmptyComponent>(),
        zembla::ClassOf<app_scripts::EntryRow>(),
        zembla::ClassOf<sprite_kit::zorpSprite>(),
        zembla::ClassOf<sprite_kit::zorpSpriteCollectionData>(),
        zembla::ClassOf<app_scripts::DayRotator>(),
        zembla::ClassOf<app_scripts::DayDial>(),
        zembla::ClassOf<app_scripts::RotationCopier>(),
        zembla::ClassOf<app_scripts::RotationFollower>(),
        zembla::ClassOf<app_scripts::MarkerFollower>(),
        zembla::ClassOf<app_scripts::DirectionHelper>(),
        zembla::ClassOf<app_scripts::ScreenEdgePlacer>(),
        zembla::ClassOf<app_scripts::AspectScaler>(),
        zembla::ClassOf<app_scripts::ScaleSetter>(),
        zembla::ClassOf<app_scripts::TipRotator>(),
        zembla::ClassOf<app_scripts::InfoPanel>(),
        zembla::ClassOf<app_scripts::TextColourSweep>(),
        zembla::ClassOf<app_scripts::TouchButtonPair>(),
        zembla::ClassOf<app_scripts::TouchButton>(),
        zembla::ClassOf<app_scripts::ScreenLayoutHelper>(),
        zembla::ClassOf<app_scripts::TintColourHolder>(),
        zembla::ClassOf<app_scripts::SpawnTimingProbe>(),
        zembla::ClassOf<app_scripts::WebProbe>(),
        zembla::ClassOf<app_scripts::PlainComponentA>(),
        zembla::ClassOf<app_scripts::PlainComponentB>(),
        zembla::ClassOf<app_scripts::MessageBanner>(),
        zembla::ClassOf<app_scripts::RemoteImagePanel>(),
        zembla::ClassOf<app_scripts::IdleHandler>(),
        zembla::ClassOf<app_scripts::GaugeDataView>(),
        zembla::ClassOf<app_scripts::TextWidthScaler>(),
        zembla::ClassOf<app_scripts::RemoteTexture>(),
        zembla::ClassOf<app_scripts::RemoteBlendTexture>(),
        zembla::ClassOf<app_scripts::XmlCheck>(),
        zembla::ClassOf<app_scripts::IpLocationWeatherLookup>(),
        zembla::ClassOf<app_scripts::SceneLoader>(),
        zembla::ClassOf<app_scripts::MessageSequence>(),
        zembla::ClassOf<app_scripts::NameLogger>(),
        zembla::ClassOf<app_scripts::TagProbe>(),
        zembla::ClassOf<app_scripts::PaletteIndexTag>(),
        zembla::ClassOf<app_scripts::RotationBlender>(),
        zembla::ClassOf<app_scripts::TextLayoutFixer>(),
        zembla::ClassOf<app_scripts::EmptyMarker>(),
        zembla::ClassOf<app_scripts::TextObjectNamer>(),
        zembla::ClassOf<app_scripts::TextScanProbe>(),
        zembla::ClassOf<app_scripts::FadeListCollector>(),
        zembla::ClassOf<sprite_kit::zorpCamera>(),
        zembla::ClassOf<sprite_kit::zorpCameraAnchor>(),
    };
    // Derived from the array, so the count follows the list when a class is added or removed.
    count = sizeof(classes) / sizeof(classes[0]);
    return classes;
}
} // namespace

// Has to run before MakeSkyScene, which takes the filled `scripts`. The path IDs for the batch
// start from kSkyScriptFirstPathID, and a failure is passed on as false with the reason in
// `error`.
bool MakeSkyScripts(OwnedObjects& owned, std::vector<SampleScriptAsset>& scripts, std::string& error)
{
    size_t count = 0;
    zembla::Class* const* classes = SkyScriptClasses(count);
    return MakeScriptAssets(owned, std::vector<zembla::Class*>(classes, classes + count),
                            kSkyScriptFirstPathID, scripts, error);
}

// An empty result means failure, with the reason in `error`. The script objects behind `scripts`
// are dereferenced here, so they have to be alive for the whole call.
std::vector<uint8_t> MakeSkyScene(const std::vector<SampleScriptAsset>& scripts, const char* scriptsFile,
                                  std::string& error)
{
    // Declared before the builder and the writer, and so destroyed after both of them. The scene's
    // objects live only for this call; what leaves it is the byte vector.
    OwnedObjects owned;
    SkySceneBuilder scene(owned, scripts);
    LiveObjectFileWriter writer;
    // The scripts are stored in another file. Mapping each script's instance ID to that file and
    // its path ID lets the scene's components refer to a script without the script being written
    // here.
    const int32_t scriptsFileID = writer.AddExternal(scriptsFile);
    for (const SampleScriptAsset& asset : scripts)
        writer.MapExternalReference(asset.script->GetInstanceID(), scriptsFileID, asset.pathID);
    // The labels' kit font.
    if (const SampleKitFont* font = CurrentSampleKitFont())
        font->MapInto(writer);

    // The loading controller's progress material: its shader blends by
    // "_Progress", which the controller sets as the steps go.
    Shader& progressShader = static_cast<Shader&>(*owned.Produce(Shader::kClassID));
    // File index 0 is the scene file itself. The same path ID goes into the mapping and into the
    // shader record, which is what makes the material's reference land on that record.
    writer.MapExternalReference(progressShader.GetInstanceID(), 0, kSkyShaderPathID);
    AddShaderRecord(writer.GetDescription(), MakeSkyProgressShader(kSkyShaderPathID));
    Material& progressMaterial = static_cast<Material&>(*owned.Produce(Material::kClassID));
    progressMaterial.SetName("Progress");
    progressMaterial.SetShader(&progressShader);
    FastPropertyName progress;
    // Saved properties are keyed by a registered index, not by text, so the name has to be looked
    // up or registered before the value can be stored. The progress starts at 0.
    progress.index = FastPropertyName::LookupOrRegister("_Progress");
    progressMaterial.GetSavedProperties().m_Floats[progress] = 0.0f;
    writer.Add(progressMaterial);

    // Every builder below works on this one context. Its interface and controller are not set here
    // but are dereferenced near the end without a check, so the builders that fill them in cannot
    // be dropped.
    SkySceneContext context{owned, writer, scene, progressMaterial};
    // The sprite kit comes first, and its failure ends the build before any other builder runs.
    // Only this step and the message banner report failure through their result; the rest return
    // nothing, so their gaps have to be collected and tested after the last of them.
    if (!BuildSkySpriteKit(context, error))
        return {};
    BuildSkyCameraRig(context);
    BuildSkyHub(context);
    BuildSkyServices(context);
    BuildSkyLocation(context);
    BuildSkyLoadingScreen(context);
    FitSkyInterfaceToScreen(context);
    BuildSkyDeviceControls(context);
    BuildSkyControllerPanels(context);
    BuildSkyGlobe(context);
    BuildSkyEntryList(context);
    BuildSkyPages(context);
    BuildSkySounds(context);
    BuildSkyPathView(context);
    BuildSkyUtilities(context);
    BuildSkyDeviceButtons(context);
    if (!BuildSkyMessageBanner(context, scripts, error))
        return {};
    BuildSkyComponents(context);
    // Holding the key of the reset clears the preferences.
    scene.Script<app_scripts::PrefsResetKey>(scene.Object("Preferences Reset"));
    BuildSkyLoadingController(context);

    // Tested after the last builder, so the list covers the whole scene. A script class that a
    // builder binds but that has no entry in `scripts` is meant to surface here.
    if (!scene.Missing().empty())
    {
        error = "the sky scene's scripts lack an asset: " + scene.Missing();
        return {};
    }
    // The error gives only the summary; the names of the icons are in the messages printed
    // earlier.
    if (context.missingArt)
    {
        error = "the sky scene names icons its art has not (see the lines above)";
        return {};
    }
    // Done once the builders have finished, so that objects they added late under the interface
    // get the layer too, and before the hierarchies go to the writer.
    SetLayerOfHierarchy(*context.interface, kSkyInterfaceLayer);
    // Only roots are passed, since adding a hierarchy takes in the children beneath it.
    for (GameObject* root : scene.Roots())
        writer.AddHierarchy(*root);
    AddSceneLightmapSettings(owned, writer);
    // Serialising has to happen while the curves are still intact, because the loops below
    // finalise them. From here on the scene exists only as these bytes.
    std::vector<uint8_t> bytes = writer.Write();
    // The curves' native records go with them, as a collection would free them.
    for (zembla::Ref<OrvexEngine::AnimationCurve>& curve : *context.controller->curves)
        curve->Finalize();
    // These curves are listed apart from the controller's and are finalised in the same way, again
    // only after the write.
    for (OrvexEngine::AnimationCurve* curve : context.ownCurves)
        curve->Finalize();
    return bytes;
}
