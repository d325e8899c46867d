#pragma once

// Where the sky view's touchable parts stand on a 320 x 480 screen at scale 1
// (pixels from the top left; the interface camera shows 10 units of height,
// 48 pixels a unit, x = 160 + 48 u, y = 240 - 48 v):
//   tab 0 (the settings), tab 1, tab 2 (selected at start): (50, 451), (160, 451), (270, 451);
//   the entry's actions above the tab bar (in an entry's detail): snapshot
//   (50, 389), compass switch (160, 389), reminder (215, 389), back (270, 389);
//   the plain sky view's buttons: the entry list (50, 288), the path view
//   (270, 288), the compass switch where the detail shows it (160, 389);
//   the reminder banner's lines: (160, 137) and (160, 151);
//   once the list is open (its position clamped to 2 rows), the first entry's
//   row: (160, 192), each next row 48 pixels lower;
//   on the settings panel (tab 0): the reminder mode's button (it cycles on
//   a press) (278, 127), the follow button (88, 326), the review button
//   (232, 326).
// A touch anywhere else on the sky turns the camera.

// What the sky scene's writers share: the builder that makes the scene's
// live objects and script components, the helpers that make its panels and
// labels, and the objects one part of the scene hands to the next (the hub,
// the cameras, the interface, the sky sphere and the status labels).

#include "Tools/SampleData/SkyScene.h"

#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/AnimationCurve.h"

#include <initializer_list>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

class Camera;
class Material;
class Shader;
class Texture2D;

namespace sprite_kit
{
class zorpSprite;
class zorpSpriteCollectionData;
} // namespace sprite_kit
namespace text_kit
{
class TextKit3D;
class TextKitBase;
} // namespace text_kit
namespace app_scripts
{
class FadeTweenEffect;
class OnlineLocationService;
class PagePanel;
class PathLineView;
class SceneController;
class TouchTarget;
class UiTextRefs;
} // namespace app_scripts

// The scene's shaders, kept in the scene file: the progress material's,
// the panels' tinted one and the others', above the identifiers the writer
// gives the scene's objects.
constexpr int64_t kSkyShaderPathID = 100000;
constexpr int64_t kSkyTintShaderPathID = 100001;
constexpr int64_t kSkyCardShaderPathID = 100002;
constexpr int64_t kSkySpriteShaderPathID = 100003;
constexpr int64_t kSkyPathShaderPathID = 100004;
constexpr int64_t kSkyShowShaderPathID = 100005;
constexpr int64_t kSkyBitmapFontShaderPathID = 100007;
constexpr int64_t kSkyImageShaderPathID = 100008;
// The panels are drawn by the interface camera alone, on the interface layer.
constexpr uint32_t kSkyInterfaceLayer = 5;
// How far tab 0 moves the tab content up: what hangs this far below it shows
// on the settings' panel alone.
constexpr float kSkyTabContentAway = 100.0f;
// The scene controller's easing curves: every index a script reads (up to
// the hints' 28) has one.
constexpr int32_t kSkyCurveCount = 29;

// Live objects of the scene, their script components made from the assets
// of their classes with the classes' own defaults, and the managed side of
// every object a field refers to.
class SkySceneBuilder
{
public:
    SkySceneBuilder(OwnedObjects& owned, const std::vector<SampleScriptAsset>& scripts);

    // A root (given no parent) or a child at a local position.
    GameObject& Object(const char* name, GameObject* parent = nullptr,
                       const Vector3f& position = Vector3f(0, 0, 0));

    template <class T> T& Script(GameObject& object)
    {
        return *static_cast<T*>(AttachScript(object, zembla::ClassOf<T>()));
    }

    template <class T> T* Managed(::Object& native)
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
    zembla::Object* AttachScript(GameObject& object, ScriptingClassPtr klass);

    OwnedObjects& m_Owned;
    std::map<ScriptingClassPtr, MonoScript*> m_Scripts;
    std::vector<GameObject*> m_Roots;
    std::string m_Missing;
};

// What the parts of the scene hand on to each other as it is built.
struct SkySceneContext
{
    OwnedObjects& owned;
    LiveObjectFileWriter& writer;
    SkySceneBuilder& scene;
    Material& progressMaterial;
    Shader* tintShader = nullptr;
    app_scripts::SceneController* controller = nullptr;
    app_scripts::OnlineLocationService* location = nullptr;
    app_scripts::PathLineView* pathView = nullptr;
    GameObject* hub = nullptr;
    GameObject* skyCameraObject = nullptr;
    Camera* skyCamera = nullptr;
    GameObject* rigRoot = nullptr;
    GameObject* aimHelper = nullptr;
    GameObject* zoomPivot = nullptr;
    GameObject* sky = nullptr;
    // The location service's marker on the place globe.
    GameObject* locationMarker = nullptr;
    GameObject* interface = nullptr;
    Camera* interfaceCamera = nullptr;
    GameObject* status = nullptr;
    app_scripts::UiTextRefs* texts = nullptr;
    // Where the prefabs wait, at no scale, for the scripts to copy them.
    GameObject* prefabs = nullptr;
    // The content tab 0 moves away (the pages and the hints), and the
    // settings' panel that shows in its place.
    GameObject* tabContent = nullptr;
    GameObject* tabPanel = nullptr;
    // The location page ("Your place") and its panel, whose second part of
    // the reveal is the place panel.
    GameObject* placePage = nullptr;
    app_scripts::PagePanel* placePagePanel = nullptr;
    // The textured panels' shaders: the snapshot card's ("_MainTex") and the
    // settings' picture's ("_BlendTex" blended by "_Progress").
    Shader* cardShader = nullptr;
    // The dome the day turns and the settings' image panel.
    GameObject* dayDome = nullptr;
    GameObject* remoteImage = nullptr;
    Shader* imageShader = nullptr;
    // The sprite kit's collection and the material its sprites draw with.
    sprite_kit::zorpSpriteCollectionData* spriteCollection = nullptr;
    Material* spriteMaterial = nullptr;
    // The atlas, and the shaders of the sky's marks drawn from it (plain and
    // under the show tint), made at the first mark.
    Texture2D* spriteAtlas = nullptr;
    Shader* artShader = nullptr;
    Shader* shownArtShader = nullptr;
    // Set when a sprite or a button names an icon the art has not.
    bool missingArt = false;
    // The curves made outside the controller's library, whose native records
    // go with the scene's once it is written.
    std::vector<OrvexEngine::AnimationCurve*> ownCurves = {};
};

template <class T> zembla::Ref<zembla::Array<zembla::Ref<T>>> RefArray(std::initializer_list<T*> items)
{
    zembla::Ref<zembla::Array<zembla::Ref<T>>> array =
        zembla::Array<zembla::Ref<T>>::New(static_cast<int32_t>(items.size()));
    int32_t i = 0;
    for (T* item : items)
        (*array)[i++] = item;
    return array;
}

// A reference array field filled with the items, each taken as the field's
// element type.
template <class T>
void SetRefArray(zembla::Ref<zembla::Array<zembla::Ref<T>>>& field,
                 std::initializer_list<std::type_identity_t<T>*> items)
{
    field = RefArray<T>(items);
}

template <class T> struct RefTarget;
template <class T> struct RefTarget<zembla::Ref<T>>
{
    using type = T;
};

// A field that holds a scene object, as a game object or as its transform,
// whichever the field's type is.
template <class Field> void SetObjectRef(SkySceneBuilder& scene, Field& field, GameObject& object)
{
    using T = typename RefTarget<Field>::type;
    if constexpr (std::is_same_v<T, OrvexEngine::GameObject>)
        field = scene.Managed<OrvexEngine::GameObject>(object);
    else
        field = scene.TransformOf(object);
}

// The panels' shader: the vertex colours times "_Color" (and, given a
// global, times that global colour), blended by source alpha over what is
// drawn.
ShaderFixture MakeSkyTintShader(int64_t pathID, const char* name, const char* global = nullptr);
// A shader record of the scene file at the identifier, and the object the
// materials refer to it by.
Shader& SkyShader(SkySceneContext& context, int64_t pathID, const ShaderFixture& fixture);
// A mark of the sky: a size x size square of one colour in each of the three
// planes through its middle, seen from every side, in its own material drawn
// in the render queue given (the panels' by default).
GameObject& SkyMark(SkySceneContext& context, const char* name, GameObject& parent, const Vector3f& position,
                    float size, const float colour[4], Shader* shader = nullptr, int renderQueue = 3000);
// The shape along an entry's path: nothing over its first and last tenth,
// most of it from a tenth in (where the marker of an entry not yet begun
// waits, reset every second, and shows), full over its middle.
zembla::Ref<OrvexEngine::AnimationCurve> SkyPathEnvelope(SkySceneContext& context);
// A material of the shader, its "_Color" white, added to the scene file.
Material& SkyMaterial(SkySceneContext& context, const char* name, Shader& shader);
// A flat panel of the interface: a width x height quad of one colour facing
// the interface camera, drawn in its own material (whose tint its fader drives).
GameObject& SkyPanel(SkySceneContext& context, const char* name, GameObject& parent, const Vector3f& position,
                     float width, float height, const float colour[4], Shader* shader = nullptr);
// A quad of width x height with texture coordinates across it, in its own
// material of the shader (white "_Color").
GameObject& SkyTexturedPanel(SkySceneContext& context, const char* name, GameObject& parent, Shader& shader,
                             float width, float height, const float colour[4]);
// The vertex colours times "_Color", their alpha times "_Progress".
ShaderFixture MakeSkyProgressShader(int64_t pathID);
// A shader drawing "_MainTex" times the vertex colours and "_Color".
ShaderFixture MakeSkyCardShader(int64_t pathID);
// The same of "_BlendTex", its alpha times "_Progress".
ShaderFixture MakeSkyImageShader(int64_t pathID);
// A shader drawing the sprite atlas ("_MainTex") times the vertex colours,
// "_Color" and, given one, the global colour.
ShaderFixture MakeSkyArtShader(int64_t pathID, const char* name, const char* global = nullptr);
// A mark of the sky drawn from its icon in the sprite atlas: a quad of the
// entry's trimmed part, `size` units across its whole square, tinted by the
// colour, in its own material (whose "_Color" a fader drives) drawn in the
// render queue, turned every frame to face the sky camera. Shown under the
// global show tint when `shown` is set (the path view's markers).
GameObject& SkyArtMark(SkySceneContext& context, const char* name, GameObject& parent,
                       const Vector3f& position, const char* entry, float size, const float colour[4],
                       int renderQueue = 3000, bool shown = false);
// A sprite of the sprite kit showing the atlas entry of that name (an icon
// of Tools/SampleData/art/), `size` units across, drawn in the collection's
// material, tinted by its colour.
sprite_kit::zorpSprite& SkySprite(SkySceneContext& context, const char* name, GameObject& parent,
                                  const Vector3f& position, const char* entry, float size = 0.3f);
// The icon of the button (an object made by SkyFadingPanel, its back half a
// unit behind it) in front of its back, faded by the button's fader; the
// button's name picks the icon.
void SkyButtonIcon(SkySceneContext& context, GameObject& button, app_scripts::FadeTweenEffect& fader);
// A mark of the interface: an object showing the atlas entry, `size` units
// across, tinted by the colour.
struct SkySpritePart
{
    GameObject& object;
    sprite_kit::zorpSprite& sprite;
};
SkySpritePart SkyMarkSprite(SkySceneContext& context, const char* name, GameObject& parent,
                            const Vector3f& position, const char* entry, float size, const float colour[4]);
// A kit text of the 3D kind at a local position.
text_kit::TextKit3D& SkyLabel(SkySceneBuilder& scene, const char* name, GameObject& parent,
                              const Vector3f& position);
// A fading part of the interface: an object with its fader, a back of one
// colour as its renderer object (none when width is 0; it stands
// kSkyPanelBackZ behind the object, its texts in front) and the given texts.
constexpr float kSkyPanelBackZ = 0.5f;
struct SkyFadingPart
{
    GameObject& object;
    app_scripts::FadeTweenEffect& fader;
};
SkyFadingPart SkyFadingPanel(SkySceneContext& context, const char* name, GameObject& parent,
                             const Vector3f& position, float width, float height, const float colour[4],
                             std::initializer_list<text_kit::TextKitBase*> texts = {});
// A fading icon of the interface: an object with its fader, whose one item
// is the sprite of the atlas entry (`size` units across, tinted by the colour).
SkyFadingPart SkyFadingIcon(SkySceneContext& context, const char* name, GameObject& parent,
                            const Vector3f& position, const char* entry, float size, const float colour[4]);
// The fader also drives the items of the other (its sprites, text meshes,
// renderer objects and texts), after its own: a panel that fades its parts
// with it, or the reveal that fades in what the sky view shows.
void AdoptFaderItems(app_scripts::FadeTweenEffect& fader, const app_scripts::FadeTweenEffect& other);
// The fader also drives the sprite's tint.
void AppendFaderSprite(app_scripts::FadeTweenEffect& fader, sprite_kit::zorpSprite& sprite);
// The fader also drives the object's renderer material colour.
void AppendFaderRenderer(app_scripts::FadeTweenEffect& fader, GameObject& object, SkySceneBuilder& scene);
// A touchable object: a box collider of width x height (facing the interface
// camera) and its touch target.
app_scripts::TouchTarget& SkyTouchTarget(SkySceneBuilder& scene, GameObject& object, float width,
                                         float height);
// The object and its descendants on a layer.
void SetLayerOfHierarchy(GameObject& object, uint32_t layer);
// Keeps a part of the interface (an object whose parent stands at the
// interface's origin) where it stands on the screens the interface is laid
// out for, relative to one of the nine points of the screen's edges and
// middle (0 to 8, row x 3 + column from the bottom left, as the kit's
// anchors count them): `offset` in interface units from that point, so the
// top bar stays at the top of a taller screen.
void SkyScreenAnchor(SkySceneContext& context, GameObject& object, int32_t point, const Vector2f& offset);

// The parts of the scene, in the order they are made. The sprite kit's
// collection and atlas come first: false with the reason when the art
// cannot be made.
bool BuildSkySpriteKit(SkySceneContext& context, std::string& error);
void BuildSkyCameraRig(SkySceneContext& context);
void BuildSkyHub(SkySceneContext& context);
void BuildSkyServices(SkySceneContext& context);
void BuildSkyEntryList(SkySceneContext& context);
void BuildSkyLocation(SkySceneContext& context);
// The place globe under the sky, its horizon and direction marks, and the
// location marker's icon on it; after the controller's panels (the plain sky
// view's panel fades the direction marks).
void BuildSkyGlobe(SkySceneContext& context);
// The object turns every frame to the sky camera's rotation: a mark of the
// sky that faces the camera, upright on the screen.
void FaceSkyCamera(SkySceneContext& context, GameObject& object);
void BuildSkyLoadingScreen(SkySceneContext& context);
// The interface camera's view of any screen: the box the interface is laid
// out for, whole and centred.
void FitSkyInterfaceToScreen(SkySceneContext& context);
void BuildSkyDeviceControls(SkySceneContext& context);
void BuildSkyControllerPanels(SkySceneContext& context);
void BuildSkyPages(SkySceneContext& context);
void BuildSkySounds(SkySceneContext& context);
void BuildSkyPathView(SkySceneContext& context);
void BuildSkyUtilities(SkySceneContext& context);
void BuildSkyDeviceButtons(SkySceneContext& context);
// The gauge, the remote textures, the XML check, the weather lookup, the
// scene's utilities, probes and set-up tools; after the message banner (the
// image panel its message sequence speaks to).
void BuildSkyComponents(SkySceneContext& context);
// False with the reason when the bitmap font cannot be made.
bool BuildSkyMessageBanner(SkySceneContext& context, const std::vector<SampleScriptAsset>& scripts,
                           std::string& error);
void BuildSkyLoadingController(SkySceneContext& context);
