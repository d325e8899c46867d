#include "Tools/SampleData/SkyScene.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Testing/SerializedFileWriter.h"
#include "Tools/SampleData/SampleFonts.h"
#include "Tools/SampleData/SampleSounds.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "managed/OrvexEngine/Animator.h"
#include "managed/OrvexEngine/Audio.h"
#include "managed/OrvexEngine/Math/AnimationCurve.h"
#include "managed/OrvexEngine/Material.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/sky/AudioPlayer.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/EntryRow.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/LoadingController.h"
#include "scripts/sky/NotificationScheduler.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/PageCarousel.h"
#include "scripts/sky/PagePanel.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SetupTools.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/SwipeTracker.h"
#include "scripts/sky/TimeKeeper.h"
#include "scripts/sky/WebInfoUpdater.h"

#include <map>

namespace
{
using zembla::Ref;

// The script classes the scene binds, in the order of their assets.
zembla::Class* const* SkyScriptClasses(size_t& count)
{
    static zembla::Class* const classes[] = {
        zembla::ClassOf<app_scripts::LoadingController>(),   zembla::ClassOf<app_scripts::SceneController>(),
        zembla::ClassOf<app_scripts::CameraRig>(),           zembla::ClassOf<app_scripts::FadeTweenEffect>(),
        zembla::ClassOf<app_scripts::TimeKeeper>(),          zembla::ClassOf<app_scripts::OnlineLocationService>(),
        zembla::ClassOf<app_scripts::UiTextRefs>(),          zembla::ClassOf<text_kit::TextKit3D>(),
        zembla::ClassOf<app_scripts::SettingsScreen>(),      zembla::ClassOf<app_scripts::EntryListPresenter>(),
        zembla::ClassOf<app_scripts::PageCarousel>(),        zembla::ClassOf<app_scripts::PagePanel>(),
        zembla::ClassOf<app_scripts::SwipeTracker>(),        zembla::ClassOf<app_scripts::PrefsResetKey>(),
        zembla::ClassOf<app_scripts::PathLineView>(),        zembla::ClassOf<app_scripts::NotificationScheduler>(),
        zembla::ClassOf<app_scripts::WebInfoUpdater>(),       zembla::ClassOf<app_scripts::SkyAngleMath>(),
        zembla::ClassOf<app_scripts::ColourHelper>(),        zembla::ClassOf<app_scripts::AudioPlayer>(),
    };
    count = sizeof(classes) / sizeof(classes[0]);
    return classes;
}

// The scene controller's easing curves: every index a script reads (up to
// the hints' 28) has one.
constexpr int32_t kSkyCurveCount = 29;
// The palette's size.
constexpr int32_t kSkyPaletteCount = 22;
// The settings record's field count, the reminders' lead time and the labels
// of the four automatic-reminder modes.
constexpr int32_t kSkySettingsFieldCount = 22;
constexpr int32_t kSkyReminderLeadSeconds = 600;
constexpr const char* kSkyAutoReminderLabels[4] = {"Reminders: off", "Reminders: evenings", "Reminders: all",
                                                   "Reminders: mornings"};
// The pages: their strip's spacing and follow time, each kind's name, zoom and
// tilt, the zoom factor of a large screen (their backs in SkyScene.h) and the
// swipe tracker's band and threshold.
constexpr int32_t kSkyPageCount = 4;
constexpr float kSkyPageWidth = 10.0f;
constexpr float kSkyPageSmoothTime = 0.2f;
struct SkyPage
{
    const char* name;
    float zoom;
    float tilt;
};
constexpr SkyPage kSkyPages[kSkyPageCount] = {
    {"Sky Page", 20.0f, 0.0f}, {"Location Page", 15.0f, 10.0f}, {"Path Page", 25.0f, -10.0f}, {"Day Page", 30.0f, 0.0f}};
constexpr float kSkyLargeScreenZoomFactor = 0.8f;
constexpr float kSkySwipeHeightFraction = 0.25f;
constexpr float kSkySwipeDragThreshold = 10.0f;
// The path view's sphere radius, the seconds between its points and the
// points each side of the present it draws.
constexpr float kSkyPathRadius = 50.0f;
constexpr int32_t kSkyPathStepSeconds = 60;
constexpr int32_t kSkyPathHalfWindow = 30;
// The scene's shaders, kept in the scene file: the unlit one and the
// panels' tinted one.
constexpr int64_t kSkyShaderPathID = 1000;
constexpr int64_t kSkyTintShaderPathID = 1001;
// The panels are drawn by the interface camera alone, on the interface layer.
constexpr uint32_t kSkyInterfaceLayer = 5;

// Live objects of the scene, their script components made from the assets
// of their classes with the classes' own defaults, and the managed side of
// every object a field refers to.
class SkySceneBuilder
{
public:
    SkySceneBuilder(OwnedObjects& owned, const std::vector<SampleScriptAsset>& scripts) : m_Owned(owned)
    {
        for (const SampleScriptAsset& asset : scripts)
            if (ScriptingClassPtr klass = asset.script->GetScriptClass())
                m_Scripts[klass] = asset.script;
    }

    // A root (given no parent) or a child at a local position.
    GameObject& Object(const char* name, GameObject* parent = nullptr, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject& object = CreateGameObject(name, "Transform", nullptr);
        if (parent != nullptr)
            object.GetTransform().SetParent(&parent->GetTransform());
        else
        {
            m_Owned.AdoptHierarchy(object);
            m_Roots.push_back(&object);
        }
        object.GetTransform().SetLocalPosition(position);
        return object;
    }

    template <class T>
    T& Script(GameObject& object)
    {
        ScriptingClassPtr klass = zembla::ClassOf<T>();
        MonoScript* script = m_Scripts.count(klass) != 0 ? m_Scripts[klass] : nullptr;
        auto& behaviour = static_cast<MonoBehaviour&>(
            *ProduceObject(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        behaviour.Reset();
        object.AttachComponent(behaviour);
        if (script == nullptr)
        {
            m_Missing += std::string(m_Missing.empty() ? "" : ", ") + zembla::ClassOf<T>()->name;
            behaviour.SetScriptFromClass(klass, nullptr);
        }
        else
            behaviour.SetupScript(script->GetInstanceID(), klass, script);
        return *static_cast<T*>(ToManagedObject(behaviour.GetInstance()));
    }

    template <class T>
    T* Managed(::Object& native)
    {
        return static_cast<T*>(ToManagedObject(ScriptingWrapperFor(&native)));
    }
    OrvexEngine::Transform* TransformOf(GameObject& object)
    {
        return Managed<OrvexEngine::Transform>(object.GetTransform());
    }

    const std::vector<GameObject*>& Roots() const { return m_Roots; }
    const std::string& Missing() const { return m_Missing; }
    OwnedObjects& Owned() { return m_Owned; }

private:
    OwnedObjects& m_Owned;
    std::map<ScriptingClassPtr, MonoScript*> m_Scripts;
    std::vector<GameObject*> m_Roots;
    std::string m_Missing;
};

// The panels' shader: the vertex colours times "_Color", blended by source
// alpha over what is drawn, in GLSL ES 3 and GLSL ES 1.00.
ShaderFixture MakeTintShader()
{
    const auto program = [](bool es3) {
        const std::string in = es3 ? "in" : "attribute";
        const std::string out = es3 ? "out" : "varying";
        const std::string varyingIn = es3 ? "in" : "varying";
        return std::string(es3 ? "#version 300 es\n" : "") + "#ifdef VERTEX\n" + in + " vec4 _glesVertex;\n" + in +
               " vec4 _glesColor;\nuniform highp mat4 glstate_matrix_mvp;\n" + out +
               " lowp vec4 xlv_COLOR;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; "
               "xlv_COLOR = _glesColor; }\n#endif\n#ifdef FRAGMENT\nprecision mediump float;\n"
               "uniform lowp vec4 _Color;\n" +
               varyingIn + " lowp vec4 xlv_COLOR;\n" + (es3 ? "out vec4 color;\n" : "") + "void main() { " +
               (es3 ? "color" : "gl_FragColor") + " = xlv_COLOR * _Color; }\n#endif\n";
    };
    return MakeBlendedShader(kSkyTintShaderPathID, "Sky/Tint", "_Color (\"Color\", Color) = (1,1,1,1)", program, false);
}

template <class T>
Ref<zembla::Array<Ref<T>>> RefArray(std::initializer_list<T*> items)
{
    Ref<zembla::Array<Ref<T>>> array = zembla::Array<Ref<T>>::New(static_cast<int32_t>(items.size()));
    int32_t i = 0;
    for (T* item : items)
        (*array)[i++] = item;
    return array;
}

// A flat panel of the interface: a width x height quad of one colour facing
// the interface camera, drawn in its own material (whose tint its fader drives).
GameObject& Panel(SkySceneBuilder& scene, LiveObjectFileWriter& writer, Shader& tint, const char* name,
                  GameObject& parent, const Vector3f& position, float width, float height, const float colour[4])
{
    OwnedObjects& owned = scene.Owned();
    Mesh& mesh = MakeColouredQuad(owned, name, width * 0.5f, height * 0.5f, colour);
    Material& material = static_cast<Material&>(*owned.Produce(Material::kClassID));
    material.SetName(name);
    material.SetShader(&tint);
    // The colour is the vertices'; the material's white tint carries the
    // fader's alpha. Saved as the material's own entry.
    FastPropertyName tintProperty;
    tintProperty.index = FastPropertyName::LookupOrRegister("_Color");
    material.GetSavedProperties().m_Colors[tintProperty] = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    material.SetCustomRenderQueue(3000);
    GameObject& object = scene.Object(name, &parent, position);
    AddComponentsByName(object, "MeshFilter", "MeshRenderer", nullptr);
    static_cast<MeshFilter&>(object.GetComponentAtIndex(1)).SetSharedMesh(&mesh);
    MeshRenderer& renderer = static_cast<MeshRenderer&>(object.GetComponentAtIndex(2));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(material.GetInstanceID(), 0);
    writer.Add(mesh);
    writer.Add(material);
    return object;
}

// The object and its descendants on a layer.
void SetLayerOfHierarchy(GameObject& object, uint32_t layer)
{
    object.SetLayer(layer);
    Transform& transform = object.GetTransform();
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        SetLayerOfHierarchy(transform.GetChild(i).GetGameObject(), layer);
}

// The labels' text size and alignment (middle, centre).
constexpr float kSkyLabelTextSize = 7.0f;
constexpr int32_t kSkyLabelAlignment = 5;

// A kit text of the 3D kind at a local position.
text_kit::TextKit3D& Label(SkySceneBuilder& scene, const char* name, GameObject& parent, const Vector3f& position)
{
    GameObject& object = scene.Object(name, &parent, position);
    AddComponentsByName(object, "MeshRenderer", "MeshFilter", nullptr);
    auto& label = scene.Script<text_kit::TextKit3D>(object);
    // In the sample Data's kit font, centred on the label's position, at a
    // size the interface's 10 units of height read well at.
    if (const SampleKitFont* font = CurrentSampleKitFont())
        label.m_typeface = font->Asset();
    label.m_textSize = kSkyLabelTextSize;
    label.m_alignment = kSkyLabelAlignment;
    return label;
}
} // namespace

bool MakeSkyScripts(OwnedObjects& owned, std::vector<SampleScriptAsset>& scripts, std::string& error)
{
    size_t count = 0;
    zembla::Class* const* classes = SkyScriptClasses(count);
    return MakeScriptAssets(owned, std::vector<zembla::Class*>(classes, classes + count), kSkyScriptFirstPathID,
                            scripts, error);
}

std::vector<uint8_t> MakeSkyScene(const std::vector<SampleScriptAsset>& scripts, const char* scriptsFile,
                                  std::string& error)
{
    OwnedObjects owned;
    SkySceneBuilder scene(owned, scripts);
    LiveObjectFileWriter writer;
    const int32_t scriptsFileID = writer.AddExternal(scriptsFile);
    for (const SampleScriptAsset& asset : scripts)
        writer.MapExternalReference(asset.script->GetInstanceID(), scriptsFileID, asset.pathID);
    // The labels' kit font.
    if (const SampleKitFont* font = CurrentSampleKitFont())
        font->MapInto(writer);

    // The shader of the scene's materials, a record of its own.
    Shader& shaderReference = static_cast<Shader&>(*owned.Produce(Shader::kClassID));
    writer.MapExternalReference(shaderReference.GetInstanceID(), 0, kSkyShaderPathID);
    ShaderFixture shader = MakeSampleShader();
    shader.pathID = kSkyShaderPathID;
    AddShaderRecord(writer.GetDescription(), shader);
    Material& progressMaterial = static_cast<Material&>(*owned.Produce(Material::kClassID));
    progressMaterial.SetName("Progress");
    progressMaterial.SetShader(&shaderReference);
    writer.Add(progressMaterial);

    // The camera rig: root > yaw > frame > tilt > spin > look > zoom, the
    // camera at the zoom pivot, the aim proxy and helper at the root.
    GameObject& rigRoot = scene.Object("Camera Rig");
    GameObject& yaw = scene.Object("Yaw", &rigRoot);
    GameObject& frame = scene.Object("Frame", &yaw);
    GameObject& tilt = scene.Object("Tilt", &frame);
    GameObject& spin = scene.Object("Spin", &tilt);
    GameObject& look = scene.Object("Look", &spin);
    GameObject& zoom = scene.Object("Zoom", &look);
    GameObject& aimProxy = scene.Object("Aim Proxy", &rigRoot);
    GameObject& aimHelper = scene.Object("Aim Helper", &rigRoot);
    GameObject& cameraObject = scene.Object(kSkyCameraName, &zoom);
    AddComponentsByName(cameraObject, "Camera", nullptr);
    Camera& camera = static_cast<Camera&>(cameraObject.GetComponentAtIndex(1));
    camera.SetClearFlags(Camera::kClearSolidColor);
    camera.SetBackgroundColor(ColorRGBA(kSkyBackground[0], kSkyBackground[1], kSkyBackground[2], kSkyBackground[3]));
    camera.SetFov(60.0f);
    camera.SetNear(0.3f);
    camera.SetFar(1000.0f);

    auto& rig = scene.Script<app_scripts::CameraRig>(rigRoot);
    rig.viewCamera = scene.Managed<OrvexEngine::Behaviour>(camera);
    rig.tweenedObject = scene.TransformOf(cameraObject);
    rig.lookPivot = scene.TransformOf(look);
    rig.framePivot = scene.TransformOf(frame);
    rig.yawPivot = scene.TransformOf(yaw);
    rig.aimProxy = scene.TransformOf(aimProxy);
    rig.zoomPivot = scene.TransformOf(zoom);
    rig.spinPivot = scene.TransformOf(spin);
    rig.tiltPivot = scene.TransformOf(tilt);
    rig.aimHelper = scene.TransformOf(aimHelper);
    rig.dragSpeed = 1.0f;
    rig.pitchLimit = 80.0f;
    rig.lookSmoothTime = 0.15f;
    rig.tiltSmoothTime = 0.3f;
    rig.framePitchSmoothTime = 0.3f;
    rig.frameYawSmoothTime = 0.3f;
    rig.zoomSmoothTime = 0.3f;
    rig.zoom = 20.0f;
    rig.zoomTarget = 20.0f;
    rig.zoomMin = 5.0f;
    rig.zoomMax = 40.0f;
    rig.randomHeadingRange = 0.0f;

    // The scene's hub and its services.
    GameObject& hub = scene.Object("Scene Controller");
    auto& controller = scene.Script<app_scripts::SceneController>(hub);
    // The scene's easing curves, each from (0, 0) to (1, 1) in a straight line.
    controller.curves = zembla::Array<Ref<OrvexEngine::AnimationCurve>>::New(kSkyCurveCount);
    for (Ref<OrvexEngine::AnimationCurve>& curve : *controller.curves)
    {
        Ref<zembla::Array<OrvexEngine::Keyframe>> keys = zembla::Array<OrvexEngine::Keyframe>::New(2);
        (*keys)[0] = OrvexEngine::Keyframe(0.0f, 0.0f, 1.0f, 1.0f);
        (*keys)[1] = OrvexEngine::Keyframe(1.0f, 1.0f, 1.0f, 1.0f);
        curve = zembla::New<OrvexEngine::AnimationCurve>(keys);
    }
    // The scene has no tab bar yet: it is stored on the tab Start selects, so
    // that the selection finds nothing to change.
    controller.currentTab = 2;
    auto& overlayFader = scene.Script<app_scripts::FadeTweenEffect>(hub);
    controller.overlayFader = &overlayFader;
    controller.clockText = &Label(scene, "Clock", hub, Vector3f(0, 0, 0));
    controller.reminderModeText = &Label(scene, "Reminder Mode", hub, Vector3f(0, 0, 0));
    // The two reminder shortcuts' texts and the three web information texts.
    controller.reminderTitle1 = &Label(scene, "Reminder Title 1", hub, Vector3f(0, 0, 0));
    controller.reminderCountdown1 = &Label(scene, "Reminder Countdown 1", hub, Vector3f(0, 0, 0));
    controller.reminderLabel1 = &Label(scene, "Reminder Label 1", hub, Vector3f(0, 0, 0));
    controller.reminderTitle2 = &Label(scene, "Reminder Title 2", hub, Vector3f(0, 0, 0));
    controller.reminderCountdown2 = &Label(scene, "Reminder Countdown 2", hub, Vector3f(0, 0, 0));
    controller.reminderLabel2 = &Label(scene, "Reminder Label 2", hub, Vector3f(0, 0, 0));
    controller.webRefs = RefArray<text_kit::TextKitBase>({&Label(scene, "Web Info", hub, Vector3f(0, 0, 0)),
                                                           &Label(scene, "Web Time 1", hub, Vector3f(0, 0, 0)),
                                                           &Label(scene, "Web Time 2", hub, Vector3f(0, 0, 0))});
    scene.Script<app_scripts::TimeKeeper>(scene.Object("Time Keeper"));
    // The sky's angle conversions and the palette (from the night sky's dark
    // blue to white in even steps) the paths and rows are tinted from.
    scene.Script<app_scripts::SkyAngleMath>(scene.Object("Sky Angles"));
    auto& colours = scene.Script<app_scripts::ColourHelper>(scene.Object("Colours"));
    colours.palette = zembla::Array<OrvexEngine::Color>::New(kSkyPaletteCount);
    for (int32_t k = 0; k < kSkyPaletteCount; ++k)
    {
        const float t = static_cast<float>(k) / static_cast<float>(kSkyPaletteCount - 1);
        (*colours.palette)[k] = OrvexEngine::Color(0.1f + 0.9f * t, 0.15f + 0.85f * t, 0.35f + 0.65f * t, 1.0f);
    }
    auto& settings = scene.Script<app_scripts::SettingsScreen>(scene.Object("Settings"));
    settings.expectedFieldCount = kSkySettingsFieldCount;
    settings.reminderLeadSeconds = kSkyReminderLeadSeconds;
    settings.locationSource = zembla::New<app_scripts::LocationSourceInfo>();
    settings.autoReminderLabels = zembla::Array<Ref<zembla::String>>::New(4);
    for (int32_t i = 0; i < 4; ++i)
        (*settings.autoReminderLabels)[i] = zembla::String::FromUtf8(kSkyAutoReminderLabels[i]);
    // The entry list: its root hangs under the list object, its frame fader
    // moves under the root; no row objects yet, so a built list shows none.
    GameObject& listObject = scene.Object("Entry List");
    auto& entries = scene.Script<app_scripts::EntryListPresenter>(listObject);
    entries.listParent = scene.TransformOf(listObject);
    entries.listFrameFade = &scene.Script<app_scripts::FadeTweenEffect>(scene.Object("List Frame", &listObject));
    entries.rowObjects = zembla::Array<Ref<OrvexEngine::GameObject>>::New(0);
    entries.rowViews = zembla::Array<Ref<app_scripts::EntryRow>>::New(0);
    scene.Script<app_scripts::NotificationScheduler>(listObject);
    scene.Script<app_scripts::WebInfoUpdater>(scene.Object("Web Info Updater"));
    // The sky sphere: the location service reads the look direction in its frame.
    GameObject& sky = scene.Object("Sky Sphere");
    GameObject& lookProbe = scene.Object("Look Probe", &sky);
    GameObject& lookPoint = scene.Object("Look Point", &cameraObject, Vector3f(0, 0, 10));
    auto& location = scene.Script<app_scripts::OnlineLocationService>(scene.Object("Location Service"));
    location.lookSource = scene.TransformOf(lookPoint);
    location.lookProbe = scene.TransformOf(lookProbe);
    location.focusMarker = scene.TransformOf(scene.Object("Location Marker", &sky));

    // The interface: its own camera over the sky's, drawing the interface
    // layer alone; the loading screen (its panel, title and step), then the
    // alert panel (a backdrop over the screen and the box with the message).
    Shader& tintShader = static_cast<Shader&>(*owned.Produce(Shader::kClassID));
    writer.MapExternalReference(tintShader.GetInstanceID(), 0, kSkyTintShaderPathID);
    AddShaderRecord(writer.GetDescription(), MakeTintShader());
    GameObject& interface = scene.Object("Interface");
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
    camera.SetCullingMask(~(1u << kSkyInterfaceLayer));

    GameObject& loading = scene.Object("Loading Panel", &interface);
    auto& loadingFaderB = scene.Script<app_scripts::FadeTweenEffect>(loading);
    GameObject& loadingBack = Panel(scene, writer, tintShader, "Loading Back", loading, Vector3f(0, 0, 1),
                                    kSkyLoadingPanelSize[0], kSkyLoadingPanelSize[1], kSkyLoadingPanelColour);
    loadingFaderB.rendererObjects = RefArray<OrvexEngine::GameObject>({scene.Managed<OrvexEngine::GameObject>(loadingBack)});
    auto& loadingTitle = Label(scene, "Loading Title", loading, Vector3f(0, 0.6f, 0));
    auto& stepText = Label(scene, "Step Text", loading, Vector3f(0, -0.6f, 0));
    GameObject& errorPanel = scene.Object("Alert Panel", &interface);
    auto& errorFaderC = scene.Script<app_scripts::FadeTweenEffect>(errorPanel);
    GameObject& alertBackdrop = Panel(scene, writer, tintShader, "Alert Backdrop", errorPanel, Vector3f(0, 0, 2),
                                      kSkyBackdropSize, kSkyBackdropSize, kSkyAlertBackdropColour);
    errorFaderC.rendererObjects = RefArray<OrvexEngine::GameObject>({scene.Managed<OrvexEngine::GameObject>(alertBackdrop)});
    GameObject& errorBox = scene.Object("Alert Box", &errorPanel);
    auto& errorFaderD = scene.Script<app_scripts::FadeTweenEffect>(errorBox);
    GameObject& alertBack = Panel(scene, writer, tintShader, "Alert Back", errorBox, Vector3f(0, 0, 0.5f),
                                  kSkyAlertBoxSize[0], kSkyAlertBoxSize[1], kSkyAlertBoxColour);
    errorFaderD.rendererObjects = RefArray<OrvexEngine::GameObject>({scene.Managed<OrvexEngine::GameObject>(alertBack)});
    auto& errorText = Label(scene, "Alert Text", errorBox, Vector3f(0, 0, 0));
    controller.loadingRefs = RefArray<OrvexEngine::Component>(
        {&errorFaderC, &loadingFaderB, &errorFaderD, &loadingTitle, &stepText, &errorText});
    controller.loadingPanel = &scene.Script<app_scripts::FadeTweenEffect>(scene.Object("Sky Panel"));

    // The status labels of the steps.
    GameObject& status = scene.Object("Status Labels");
    auto& texts = scene.Script<app_scripts::UiTextRefs>(status);
    texts.placeText = &Label(scene, "Place", status, Vector3f(0, 0, 0));
    texts.regionText = &Label(scene, "Region", status, Vector3f(0, 0, 0));
    texts.latitudeText = &Label(scene, "Latitude", status, Vector3f(0, 0, 0));
    texts.longitudeText = &Label(scene, "Longitude", status, Vector3f(0, 0, 0));
    texts.locationStatusText = &Label(scene, "Location Status", status, Vector3f(0, 0, 0));
    texts.zoneOffsetText = &Label(scene, "Zone Offset", status, Vector3f(0, 0, 0));
    texts.webInfoStatusText = &Label(scene, "Web Info Status", status, Vector3f(0, 0, 0));
    texts.pathDataStatusText = &Label(scene, "Path Data Status", status, Vector3f(0, 0, 0));

    // The pages: a strip of the four page kinds (sky, location, path, day)
    // side by side, each with its panel, its fader and its hint; the
    // carousel moves the strip, the swipe tracker turns it (from the reveal on).
    GameObject& strip = scene.Object("Page Strip", &interface);
    auto& carousel = scene.Script<app_scripts::PageCarousel>(strip);
    carousel.strip = scene.TransformOf(strip);
    carousel.pageWidth = kSkyPageWidth;
    carousel.smoothTime = kSkyPageSmoothTime;
    carousel.pages = zembla::Array<Ref<OrvexEngine::Transform>>::New(kSkyPageCount);
    carousel.pageEffects = zembla::Array<Ref<app_scripts::FadeTweenEffect>>::New(kSkyPageCount);
    for (int32_t kind = 0; kind < kSkyPageCount; ++kind)
    {
        const SkyPage& description = kSkyPages[kind];
        GameObject& page = scene.Object(description.name, &strip, Vector3f(kSkyPageWidth * kind, 0, 0));
        auto& pageFader = scene.Script<app_scripts::FadeTweenEffect>(page);
        GameObject& back = Panel(scene, writer, tintShader, (std::string(description.name) + " Back").c_str(), page,
                                 Vector3f(0, kSkyPageBackY, 1), kSkyPageBackSize[0], kSkyPageBackSize[1],
                                 kSkyPageColour);
        pageFader.rendererObjects = RefArray<OrvexEngine::GameObject>({scene.Managed<OrvexEngine::GameObject>(back)});
        GameObject& hintObject = scene.Object((std::string(description.name) + " Hint").c_str(), &page);
        auto& hint = scene.Script<app_scripts::FadeTweenEffect>(hintObject);
        auto& panel = scene.Script<app_scripts::PagePanel>(page);
        panel.pageKind = kind;
        panel.pageZoom = description.zoom;
        panel.largeScreenZoom = description.zoom * kSkyLargeScreenZoomFactor;
        panel.pageTilt = description.tilt;
        panel.fadeListPanel = kind == 2;
        panel.fadeSkyPanel = kind == 0;
        panel.hint = &hint;
        panel.revealFaderA = &pageFader;
        panel.revealFaderB = &hint;
        (*carousel.pages)[kind] = scene.TransformOf(page);
        (*carousel.pageEffects)[kind] = &pageFader;
    }
    GameObject& intro = scene.Object("Introduction", &interface);
    carousel.introPivot = scene.TransformOf(intro);
    carousel.introBackdrop = &scene.Script<app_scripts::FadeTweenEffect>(scene.Object("Introduction Backdrop", &intro));
    carousel.introCard = &scene.Script<app_scripts::FadeTweenEffect>(scene.Object("Introduction Card", &intro));
    carousel.linkNotice = &scene.Script<app_scripts::FadeTweenEffect>(scene.Object("Link Notice", &intro));
    controller.listPanel = &scene.Script<app_scripts::FadeTweenEffect>(scene.Object("List Panel", &interface));
    controller.skyPanel = &scene.Script<app_scripts::FadeTweenEffect>(scene.Object("Sky Labels", &interface));
    // The hints the controller cycles through once a page is entered.
    GameObject& hints = scene.Object("Hints", &interface);
    controller.hintItems = RefArray<app_scripts::FadeTweenEffect>(
        {&scene.Script<app_scripts::FadeTweenEffect>(scene.Object("Hint 1", &hints)),
         &scene.Script<app_scripts::FadeTweenEffect>(scene.Object("Hint 2", &hints)),
         &scene.Script<app_scripts::FadeTweenEffect>(scene.Object("Hint 3", &hints))});
    auto& swipes = scene.Script<app_scripts::SwipeTracker>(scene.Object("Swipe Tracker"));
    swipes.touchCamera = scene.Managed<OrvexEngine::Camera>(interfaceCamera);
    swipes.touchHeightFraction = kSkySwipeHeightFraction;
    swipes.dragThreshold = kSkySwipeDragThreshold;
    swipes.suspended = true;
    // The short sounds of the entry rows, the list and the snapshot: a pool
    // of sources under the player's object, and the six clips it plays.
    GameObject& sounds = scene.Object("Audio Player");
    auto& audioPlayer = scene.Script<app_scripts::AudioPlayer>(sounds);
    audioPlayer.sourceParent = scene.TransformOf(sounds);
    const std::vector<AudioClip*> clips = MakeSkySoundClips(owned);
    Ref<OrvexEngine::AudioClip>* const playerClips[kSkySoundCount] = {
        &audioPlayer.clip1, &audioPlayer.clip2, &audioPlayer.clip3,
        &audioPlayer.clip4, &audioPlayer.clip5, &audioPlayer.clip6};
    for (int i = 0; i < kSkySoundCount; ++i)
    {
        *playerClips[i] = scene.Managed<OrvexEngine::AudioClip>(*clips[static_cast<size_t>(i)]);
        writer.Add(*clips[static_cast<size_t>(i)]);
    }

    // The path view: its lines' materials, its curves (the controller's
    // first two), its marker on the sky sphere, its labels and faders.
    GameObject& pathObject = scene.Object("Path View", &sky);
    auto& path = scene.Script<app_scripts::PathLineView>(pathObject);
    path.markerSettings = zembla::New<app_scripts::PathMarkerSettings>();
    path.lineAMaterial = scene.Managed<OrvexEngine::Material>(progressMaterial);
    path.lineBMaterial = scene.Managed<OrvexEngine::Material>(progressMaterial);
    path.widthCurve = (*controller.curves)[0];
    path.sweepWidthCurve = (*controller.curves)[0];
    path.sweepColourCurve = (*controller.curves)[1];
    path.markerTransform = scene.TransformOf(scene.Object("Path Marker", &pathObject));
    path.nearestMarker = scene.TransformOf(scene.Object("Nearest Marker", &pathObject));
    path.labelTextA = &Label(scene, "Path Label A", status, Vector3f(0, 0, 0));
    path.labelTextB = &Label(scene, "Path Label B", status, Vector3f(0, 0, 0));
    path.nearTimeText = &Label(scene, "Path Near Time", status, Vector3f(0, 0, 0));
    path.labelEffect = &scene.Script<app_scripts::FadeTweenEffect>(scene.Object("Path Labels", &pathObject));
    path.showEffect = &scene.Script<app_scripts::FadeTweenEffect>(scene.Object("Path Lines", &pathObject));
    path.labelPulseEffect = path.labelEffect;
    path.nearestLabelEffect = path.labelEffect;
    // The marker's show animation plays on an animator of the path view's own
    // (without a controller, so playing it changes nothing yet).
    AddComponentsByName(pathObject, "Animator", nullptr);
    path.showAnimator = scene.Managed<OrvexEngine::Animator>(*pathObject.FindComponentDerivedFrom(::Animator::kClassID));
    path.pathRadius = kSkyPathRadius;
    path.stepSeconds = kSkyPathStepSeconds;
    path.halfWindowCount = kSkyPathHalfWindow;

    // Holding the key of the reset clears the preferences.
    scene.Script<app_scripts::PrefsResetKey>(scene.Object("Preferences Reset"));

    auto& loadingController = scene.Script<app_scripts::LoadingController>(scene.Object("Loading Controller"));
    loadingController.contentVersion = 1.0f;
    // Loading from the first frame on: the pages wait for it before they enter.
    loadingController.isLoading = true;
    loadingController.lookTarget = scene.TransformOf(aimHelper);
    loadingController.progressMaterial = scene.Managed<OrvexEngine::Material>(progressMaterial);

    if (!scene.Missing().empty())
    {
        error = "the sky scene's scripts lack an asset: " + scene.Missing();
        return {};
    }
    SetLayerOfHierarchy(interface, kSkyInterfaceLayer);
    for (GameObject* root : scene.Roots())
        writer.AddHierarchy(*root);
    LightmapSettings& lightmaps = static_cast<LightmapSettings&>(*owned.Produce(LightmapSettings::kClassID));
    lightmaps.Reset();
    writer.Add(lightmaps);
    std::vector<uint8_t> bytes = writer.Write();
    // The curves' native records go with them, as a collection would free them.
    for (Ref<OrvexEngine::AnimationCurve>& curve : *controller.curves)
        curve->Finalize();
    return bytes;
}
