/*
 * Builds the canvas demo's Data folder by making live script assets and a live scene, serializing
 * them and writing the results as files. WriteCanvasDemoData drives the work, and the list of
 * scripts with their path IDs ties it together: components are attached from it, the scene's
 * script references are mapped through it, and the managers and the scripts' file are made from
 * it. The scripts must therefore exist before the scene. The scene is written while the scripting
 * manager has the player's images open, and the former images are loaded again afterwards.
 * Failures come back as false, or as empty scene bytes, with the reason in `error`.
 */
#include "Tools/SampleData/CanvasDemoData.h"

#include "Runtime/Player/ClassList/PlayerClassList.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "Tools/SampleData/DefaultSkin.h"
#include "Tools/SampleData/SampleData.h"
#include "Tools/SampleData/SampleDataParts.h"
#include "managed/OrvexEngine/Events/StoredCall.h"
#include "managed/UI/Controls/Button.h"
#include "managed/UI/Events/EventSystemTypes.h"
#include "managed/UI/Events/Raycasters.h"
#include "managed/UI/Events/StandaloneInputModules.h"
#include "managed/UI/Graphics/Image.h"
#include "managed/UI/Layout/CanvasScaler.h"
#include "scripts/Sample/SampleCanvasButton.h"
#include "scripts/Sample/SampleScreenLine.h"
#include "Tools/SampleData/LineShaderData.h"

#include <iterator>
#include <vector>

namespace
{
// Carries the ".dll" ending, while the image name asked of the runtime does not; the check in
// MakeCanvasUIScripts adds it before comparing.
constexpr const char* kCanvasUIImage = "OrvexEngine.UI.dll";

// A script asset for each canvas-UI class, from the canvas UI's image.
bool MakeCanvasUIScripts(OwnedObjects& owned, const std::vector<zembla::Class*>& classes, int64_t firstPathID,
                         std::vector<SampleScriptAsset>& scripts, std::string& error)
{
    // Identifiers run on in the order of the classes: six classes from 100 take 100 to 105.
    // Entries are appended to `scripts`, so a failure leaves the earlier ones in the list.
    int64_t pathID = firstPathID;
    for (zembla::Class* klass : classes)
    {
        MonoScript& script = static_cast<MonoScript&>(*owned.Produce(MonoScript::kClassID));
        script.Init(EngineString(), klass->name.c_str(), klass->namespaze.c_str(), kCanvasUIImage, false);
        script.SetName(klass->name.c_str());
        // The writer's runtime opens only the engine's API and the
        // application's image: the class is bound directly, once it is
        // known to live in the image the player opens.
        if (std::string(ScriptingClassGetImageName(klass)) + ".dll" != kCanvasUIImage)
        {
            error = klass->name + " is not a class of " + kCanvasUIImage;
            return false;
        }
        // Binds the script to the class by hand; the test after it makes sure that the script
        // ended up with exactly this class.
        script.RebuildCache(klass);
        if (script.GetScriptClass() != klass)
        {
            error = "no script class " + klass->name + " in " + kCanvasUIImage;
            return false;
        }
        scripts.push_back({&script, pathID++});
    }
    return true;
}

// The order fixes the path IDs: CanvasScaler gets the first and StandaloneInputModule the sixth.
// Adding a class here moves the demo's own scripts up, as their first identifier is counted from
// this list's size.
std::vector<zembla::Class*> CanvasUIClasses()
{
    return {
        zembla::ClassOf<OrvexEngine::CanvasScaler>(), zembla::ClassOf<OrvexEngine::GraphicRaycaster>(),
        zembla::ClassOf<OrvexEngine::Image>(),        zembla::ClassOf<OrvexEngine::Button>(),
        zembla::ClassOf<OrvexEngine::EventSystem>(),  zembla::ClassOf<OrvexEngine::StandaloneInputModule>()};
}

GameObject& MakeDemoCamera(OwnedObjects& owned)
{
    GameObject& cameraObject = CreateGameObject(kCanvasDemoCameraName, "Transform", "Camera", nullptr);
    owned.AdoptHierarchy(cameraObject);
    // The main camera's tag.
    cameraObject.SetTag(5);
    // Components stand in the order of the names given above, so the Transform is 0 and the Camera
    // 1. The cast is unchecked: a change to that list must change the index too.
    Camera& camera = static_cast<Camera&>(cameraObject.GetComponentAtIndex(1));
    camera.SetClearFlags(Camera::kClearSolidColor);
    const float* background = kCanvasDemoBackground;
    camera.SetBackgroundColor(ColorRGBA(background[0], background[1], background[2], background[3]));
    return cameraObject;
}

// A script component of the class on the object, or the error naming it.
template <class T>
T* Attach(GameObject& object, const std::vector<SampleScriptAsset>& scripts, std::string& error)
{
    // `error` is written only on failure, so callers may chain several attachments and keep the
    // message of the one that failed, provided they stop there.
    T* component = AttachLiveScript<T>(object, scripts);
    if (component == nullptr)
        error =
            std::string("the canvas demo's ") + object.GetName() + " lacks its " + zembla::ClassOf<T>()->name;
    return component;
}

// The canvas, its button and the responder the button's click calls.
bool AddDemoCanvas(OwnedObjects& owned, LiveObjectFileWriter& writer,
                   const std::vector<SampleScriptAsset>& scripts, std::string& error)
{
    // Made before the button, because the button's click stores a reference to the script attached
    // here.
    GameObject& responder = CreateGameObject(kCanvasDemoResponderName, "Transform", nullptr);
    owned.AdoptHierarchy(responder);
    auto* script = Attach<app_scripts::SampleCanvasButton>(responder, scripts, error);

    GameObject& canvas = CreateGameObject(kCanvasDemoCanvasName, "RectTransform", "Canvas", nullptr);
    owned.AdoptHierarchy(canvas);
    static_cast<UI::Canvas&>(canvas.GetComponentAtIndex(1)).SetRenderMode(UI::kScreenSpaceOverlay);
    // The responder's script is tested first: when it is missing, nothing more is attached and its
    // message is not overwritten.
    if (script == nullptr || Attach<OrvexEngine::CanvasScaler>(canvas, scripts, error) == nullptr ||
        Attach<OrvexEngine::GraphicRaycaster>(canvas, scripts, error) == nullptr)
        return false;

    GameObject& button = CreateGameObject(kCanvasDemoButtonName, "RectTransform", "CanvasRenderer", nullptr);
    RectTransform& rect = static_cast<RectTransform&>(button.GetTransform());
    // Makes the button part of the canvas's hierarchy, which is why it is not added to the writer
    // on its own below.
    rect.SetParent(&canvas.GetTransform());
    // With both anchors on one point the size delta is the whole size, so the button is 128 by 64
    // units, and the centred pivot at offset 0 puts its middle on the canvas's middle.
    rect.SetAnchors(Vector2f(0.5f, 0.5f), Vector2f(0.5f, 0.5f));
    rect.SetPivot(Vector2f(0.5f, 0.5f));
    rect.SetAnchoredPosition(Vector2f(0.0f, 0.0f));
    rect.SetSizeDelta(Vector2f(kCanvasDemoButtonSize[0], kCanvasDemoButtonSize[1]));
    auto* image = Attach<OrvexEngine::Image>(button, scripts, error);
    // Tried only when the image was attached, so that one test covers both and the image's message
    // survives.
    auto* control = image != nullptr ? Attach<OrvexEngine::Button>(button, scripts, error) : nullptr;
    if (control == nullptr)
        return false;
    const float* colour = kCanvasDemoButtonColour;
    image->m_Color = OrvexEngine::Color(colour[0], colour[1], colour[2], colour[3]);
    // The button's highlight acts on the image attached to the same object.
    control->m_HighlightGraphic = zembla::Ref<OrvexEngine::Graphic>(image);
    // The click calls the responder's script, without arguments.
    zembla::Ref<OrvexEngine::StoredCall> call = zembla::New<OrvexEngine::StoredCall>();
    // The call is stored as a target and a method's name, so kSampleCanvasButtonMethod has to name
    // a method of the responder's script.
    call->m_Target = zembla::Ref<OrvexEngine::Object>(script);
    call->m_MethodName = zembla::String::FromUtf8(kSampleCanvasButtonMethod);
    call->m_Mode = OrvexEngine::StoredCallMode::NoArguments;
    control->m_OnClick->GetStoredCalls()->m_Calls->Add(call);

    GameObject& line = CreateGameObject(kCanvasDemoLineName, "Transform", nullptr);
    owned.AdoptHierarchy(line);
    if (Attach<app_scripts::SampleScreenLine>(line, scripts, error) == nullptr)
        return false;

    GameObject& events = CreateGameObject(kCanvasDemoEventSystemName, "Transform", nullptr);
    owned.AdoptHierarchy(events);
    if (Attach<OrvexEngine::EventSystem>(events, scripts, error) == nullptr ||
        Attach<OrvexEngine::StandaloneInputModule>(events, scripts, error) == nullptr)
        return false;

    // Handed to the writer only when all components are attached; a failure above returns before
    // any of these objects is added.
    writer.AddHierarchy(responder);
    writer.AddHierarchy(canvas);
    writer.AddHierarchy(events);
    writer.AddHierarchy(line);
    return true;
}

// The scene's serialized bytes; an empty result means failure, which the caller tests for. The
// objects are owned here, live through the writing and are destroyed on return.
std::vector<uint8_t> MakeDemoScene(const std::vector<SampleScriptAsset>& scripts, std::string& error)
{
    OwnedObjects owned;
    LiveObjectFileWriter writer;
    // The script assets live in a file of their own. Each script's instance ID is mapped to that
    // file and its path ID, so that the components' script references point there and the scripts
    // are not stored in the scene.
    const int32_t scriptsFileID = writer.AddExternal(kSampleScriptsFile);
    for (const SampleScriptAsset& asset : scripts)
        writer.MapExternalReference(asset.script->GetInstanceID(), scriptsFileID, asset.pathID);
    writer.AddHierarchy(MakeDemoCamera(owned));
    if (!AddDemoCanvas(owned, writer, scripts, error))
        return {};
    AddSceneLightmapSettings(owned, writer);
    return writer.Write();
}
} // namespace

// Makes everything from one list of scripts and writes the files one by one. A failure part-way
// leaves the files already written in the folder.
bool WriteCanvasDemoData(const std::string& dataFolder, std::string& error)
{
    // The Data holds the managers of the player's classes.
    LinkPlayerClasses();
    if (!WriteMetadataManifestFile(dataFolder, error))
        return false;
    // Has to outlive every use of `scripts`, whose entries are plain pointers to the objects owned
    // here.
    OwnedObjects scriptAssets;
    std::vector<SampleScriptAsset> scripts;
    // The calls append to `scripts` from left to right. The canvas UI's six classes take 100 to
    // 105, so the list's size is 6 by the time the second call is reached and the demo's two
    // scripts start at 106.
    if (!MakeCanvasUIScripts(scriptAssets, CanvasUIClasses(), kCanvasDemoScriptFirstPathID, scripts, error) ||
        !MakeScriptAssets(scriptAssets,
                          {zembla::ClassOf<app_scripts::SampleCanvasButton>(),
                           zembla::ClassOf<app_scripts::SampleScreenLine>()},
                          kCanvasDemoScriptFirstPathID + static_cast<int64_t>(scripts.size()), scripts,
                          error) ||
        !MakeDefaultSkinScript(scriptAssets, scripts, error))
        return false;
    // The skin's script is the last one appended; a call that adds scripts after it would make
    // this pick the wrong entry.
    const SampleScriptAsset skinScript = scripts.back();
    // The button's click event is a record of the canvas UI's image, stored
    // only for images the scripting manager opened: the scene is written with
    // the player's images open.
    MonoManager& monoManager = GetMonoManager();
    // A copy and not a reference, since the next line overwrites the manager's own list.
    const std::vector<EngineString> opened = monoManager.GetAssemblyNames();
    monoManager.GetAssemblyNames().assign(std::begin(kSampleAssemblyNames), std::end(kSampleAssemblyNames));
    monoManager.LoadAssemblies();
    const std::vector<uint8_t> scene = MakeDemoScene(scripts, error);
    // Put back before the scene is tested, so that a failed scene also leaves the manager with the
    // images it had. The names alone are not enough: LoadAssemblies has to run again.
    monoManager.GetAssemblyNames() = opened;
    monoManager.LoadAssemblies();
    if (scene.empty())
        return false;

    // The line kit's shader, as the sample Data carries it.
    std::vector<ShaderFixture> shaders;
    if (!AddLineShaderFixture(shaders, error))
        return false;
    // The scripts and shaders given to the managers are the same lists that go into the preload
    // file below, so the two files describe the same assets.
    DataManagersDescription managers;
    managers.scenes = {kCanvasDemoScenePath};
    managers.scripts = scripts;
    managers.effectShaders = shaders;
    std::vector<uint8_t> builtinResources;
    // Evaluated from left to right and stopped at the first failure. MakeBuiltinResources
    // therefore fills `builtinResources` before the last call writes it.
    return WriteDataFile(dataFolder + "/globalgamemanagers", MakeGlobalGameManagers(managers), error) &&
           WriteDataFile(dataFolder + "/" + kSampleScriptsFile, MakePreloadDataFile(scripts, shaders),
                         error) &&
           WriteDataFile(dataFolder + "/level0", scene, error) &&
           MakeBuiltinResources(skinScript, builtinResources, error) &&
           WriteDataFile(dataFolder + "/" + kBuiltinResourcesFile, builtinResources, error);
}
