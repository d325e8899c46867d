/*
 * Builds the text kit's demo scene from live engine objects and writes it out together with the
 * managers, script assets, kit font and built-in resources. WriteTextKitDemoData makes the script
 * assets first, because MakeDemoScene attaches its components through that list and maps their
 * script references to its path identifiers. The same list then goes into the managers and the
 * scripts' file, so all three agree on the identifiers. A failing step stops the run and leaves
 * its reason in the error string.
 */
#include "Tools/SampleData/TextKitDemoData.h"

#include "Runtime/Player/ClassList/PlayerClassList.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "Tools/SampleData/DefaultSkin.h"
#include "Tools/SampleData/SampleData.h"
#include "Tools/SampleData/SampleDataParts.h"
#include "Tools/SampleData/SampleFonts.h"
#include "scripts/TextKit/Demos/TextKitDemoTexts.h"
#include "scripts/TextKit/Demos/TextKitViewCounters.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitContainer.h"
#include "scripts/TextKit/TextKitUI.h"

#include <vector>

namespace
{
// The demo scripts on the scene's objects, then the kit components they add
// at run time.
std::vector<zembla::Class*> DemoScriptClasses()
{
    // AttachLiveScript is handed just the assets made from this list and the skin script, so a
    // script newly attached in MakeDemoScene has to be listed here too.
    return {
        zembla::ClassOf<text_kit::TextKitCornerLabel>(), zembla::ClassOf<text_kit::TextKitFrameRateCounter>(),
        zembla::ClassOf<text_kit::TextKitUIRateMeter>(), zembla::ClassOf<text_kit::TextKit3D>(),
        zembla::ClassOf<text_kit::TextKitUI>(),          zembla::ClassOf<text_kit::TextKitContainer>()};
}

GameObject& MakeDemoCamera(OwnedObjects& owned)
{
    // The name list ends with nullptr, and its order fixes the component indices: Transform is 0
    // and Camera is 1, which the cast below relies on.
    GameObject& cameraObject = CreateGameObject(kTextKitDemoCameraName, "Transform", "Camera", nullptr);
    owned.AdoptHierarchy(cameraObject);
    cameraObject.SetTag(kTextKitDemoMainCameraTag);
    Transform& transform = cameraObject.GetTransform();
    const float* at = kTextKitDemoCameraPosition;
    transform.SetLocalPosition(Vector3f(at[0], at[1], at[2]));
    // A positive pitch looks down. From height 10 at z = -50, 15 degrees meets the ground about
    // 37.3 units ahead, near z = -12.7, well inside the ground's -60 to 60.
    transform.SetLocalEulerAngles(Vector3f(kTextKitDemoCameraPitch, 0.0f, 0.0f));
    Camera& camera = static_cast<Camera&>(cameraObject.GetComponentAtIndex(1));
    camera.SetClearFlags(Camera::kClearSolidColor);
    const float* background = kTextKitDemoBackground;
    camera.SetBackgroundColor(ColorRGBA(background[0], background[1], background[2], background[3]));
    camera.SetFov(kTextKitDemoCameraFov);
    camera.SetNear(kTextKitDemoCameraNear);
    // The ground's farthest corners, at (±60, 0, 60), are about 126 units from the camera, so the
    // far plane at 300 does not cut them.
    camera.SetFar(kTextKitDemoCameraFar);
    return cameraObject;
}

// The ground's quad, turned from facing -z to facing up, with its opaque
// material in the unlit vertex-colour shader, whose record the scene keeps.
void AddDemoGround(OwnedObjects& owned, LiveObjectFileWriter& writer)
{
    // This shader object is never added to the writer. It gives the material something to refer
    // to, and the mapping turns that reference into kSampleShaderPathID when the scene is written.
    Shader& shaderReference = static_cast<Shader&>(*owned.Produce(Shader::kClassID));
    writer.MapExternalReference(shaderReference.GetInstanceID(), 0, kSampleShaderPathID);
    AddShaderRecord(writer.GetDescription(), MakeSampleShader());
    Mesh& mesh = MakeColouredQuad(owned, kTextKitDemoGroundName, kTextKitDemoGroundHalfSize,
                                  kTextKitDemoGroundHalfSize, kTextKitDemoGroundColour);
    Material& material = static_cast<Material&>(*owned.Produce(Material::kClassID));
    material.SetName(kTextKitDemoGroundName);
    material.SetShader(&shaderReference);
    material.SetCustomRenderQueue(2000);

    GameObject& ground =
        CreateGameObject(kTextKitDemoGroundName, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    owned.AdoptHierarchy(ground);
    // The quad's x and y extents become x and z here, so it covers 120 by 120 units on y = 0.
    ground.GetTransform().SetLocalEulerAngles(Vector3f(90.0f, 0.0f, 0.0f));
    static_cast<MeshFilter&>(ground.GetComponentAtIndex(1)).SetSharedMesh(&mesh);
    MeshRenderer& renderer = static_cast<MeshRenderer&>(ground.GetComponentAtIndex(2));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(material.GetInstanceID(), 0);
    writer.Add(mesh);
    writer.Add(material);
    writer.AddHierarchy(ground);
}

// A root object carrying one script component.
template <class T>
bool AddScriptObject(OwnedObjects& owned, LiveObjectFileWriter& writer, const char* name,
                     const std::vector<SampleScriptAsset>& scripts, std::string& error)
{
    // The object is adopted before the script is attached, so the early return below leaves it
    // with its owner.
    GameObject& object = CreateGameObject(name, "Transform", nullptr);
    owned.AdoptHierarchy(object);
    if (AttachLiveScript<T>(object, scripts) == nullptr)
    {
        error = std::string("the demo scene's ") + name + " lacks its script";
        return false;
    }
    writer.AddHierarchy(object);
    return true;
}

// Returns the bytes of the scene file. An empty vector means failure, with the reason in the error
// string, and the caller tests for exactly that.
std::vector<uint8_t> MakeDemoScene(const std::vector<SampleScriptAsset>& scripts, std::string& error)
{
    // The objects must live until Write has run. Declared before the writer, their owner is also
    // destroyed after it.
    OwnedObjects owned;
    LiveObjectFileWriter writer;
    const int32_t scriptsFileID = writer.AddExternal(kSampleScriptsFile);
    // The script assets are stored in another file, so each is mapped to that file's index and its
    // own path identifier. Without this the components could not name their scripts across files.
    for (const SampleScriptAsset& asset : scripts)
        writer.MapExternalReference(asset.script->GetInstanceID(), scriptsFileID, asset.pathID);

    writer.AddHierarchy(MakeDemoCamera(owned));
    AddDemoGround(owned, writer);
    // The corner texts find the main camera when they wake, after it is loaded.
    if (!AddScriptObject<text_kit::TextKitCornerLabel>(owned, writer, kTextKitDemoCornerLabelName, scripts,
                                                       error) ||
        !AddScriptObject<text_kit::TextKitFrameRateCounter>(owned, writer, kTextKitDemoFrameRateName, scripts,
                                                            error))
        return {};

    GameObject& canvas = CreateGameObject(kTextKitDemoCanvasName, "RectTransform", "Canvas", nullptr);
    owned.AdoptHierarchy(canvas);
    GameObject& meter = CreateGameObject(kTextKitDemoRateMeterName, "RectTransform", nullptr);
    meter.GetTransform().SetParent(&canvas.GetTransform());
    if (AttachLiveScript<text_kit::TextKitUIRateMeter>(meter, scripts) == nullptr)
    {
        error = "the demo scene's rate meter lacks its script";
        return {};
    }
    // The meter is parented and has its script by now; it gets no call of its own and goes in as
    // the canvas's child.
    writer.AddHierarchy(canvas);

    AddSceneLightmapSettings(owned, writer);
    return writer.Write();
}
} // namespace

bool WriteTextKitDemoData(const std::string& dataFolder, std::string& error)
{
    // The Data holds the managers of the player's classes.
    LinkPlayerClasses();
    if (!WriteMetadataManifestFile(dataFolder, error))
        return false;
    // Owns the script assets that the list below points to, so it has to outlive every use of the
    // list, down to the last write.
    OwnedObjects scriptAssets;
    std::vector<SampleScriptAsset> scripts;
    if (!MakeScriptAssets(scriptAssets, DemoScriptClasses(), kTextKitDemoScriptFirstPathID, scripts, error) ||
        !MakeDefaultSkinScript(scriptAssets, scripts, error))
        return false;
    // The skin script is the last one appended, which is why back() finds it; appending another
    // script after it would hand the wrong one to MakeBuiltinResources.
    const SampleScriptAsset skinScript = scripts.back();
    SampleKitFont kitFont;
    if (!kitFont.Make(error))
        return false;
    // Built ahead of the writes below, so a missing script ends the run before any of them starts.
    const std::vector<uint8_t> scene = MakeDemoScene(scripts, error);
    if (scene.empty())
        return false;

    DataManagersDescription managers;
    managers.scenes = {kTextKitDemoScenePath};
    managers.scripts = scripts;
    // Only the address is kept, so kitFont must stay alive until the managers' bytes are made.
    managers.resourceFont = &kitFont;
    managers.resourceFontFile = kSampleKitFontFile;
    managers.fontResourcePath = text_kit::kDemoFontResource;
    managers.materialResourcePath = text_kit::kDemoMaterialResource;
    std::vector<uint8_t> builtinResources;
    // The chain runs left to right and stops at the first failure; files written by then stay in
    // the folder. MakeBuiltinResources has to come before the last write, since it fills the
    // buffer which that write stores.
    return WriteDataFile(dataFolder + "/globalgamemanagers", MakeGlobalGameManagers(managers), error) &&
           WriteDataFile(dataFolder + "/" + kSampleScriptsFile, MakePreloadDataFile(scripts), error) &&
           WriteDataFile(dataFolder + "/level0", scene, error) &&
           WriteDataFile(dataFolder + "/" + kSampleKitFontFile, MakePreloadDataFile({}, {}, &kitFont),
                         error) &&
           MakeBuiltinResources(skinScript, builtinResources, error) &&
           WriteDataFile(dataFolder + "/" + kBuiltinResourcesFile, builtinResources, error);
}
