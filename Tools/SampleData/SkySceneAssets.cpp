/*
 * Builds the live objects and shader sources that the sky scene is put together from.
 * SkySceneBuilder makes game objects and script components and gathers the root objects; the free
 * functions add meshes, materials, faders, labels and sounds to them. The functions that make
 * assets reach the builder, the owner and the writer through SkySceneContext, and hand each mesh,
 * material and clip to the writer as they go. A shader starts as a ShaderFixture holding its
 * source, which SkyShader pairs with a live Shader for materials to use. The context's tint shader
 * has to be set before a panel or mark is made without a shader of its own.
 */
#include "Tools/SampleData/SkySceneParts.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Physics/Colliders/BoxCollider.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Tools/SampleData/SampleFonts.h"
#include "Tools/SampleData/SampleSounds.h"
#include "managed/OrvexEngine/Audio.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/sky/AudioPlayer.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/TouchTarget.h"

#include <functional>
#include <string>

SkySceneBuilder::SkySceneBuilder(OwnedObjects& owned, const std::vector<SampleScriptAsset>& scripts)
    : m_Owned(owned)
{
    // Keyed by the runtime's class, so that AttachScript can find the asset from the class alone.
    // An asset whose class does not resolve is left out, and of two assets with the same class the
    // later one is kept.
    for (const SampleScriptAsset& asset : scripts)
        if (ScriptingClassPtr klass = asset.script->GetScriptClass())
            m_Scripts[klass] = asset.script;
}

// Makes an object with a Transform as its first component, so components added next start at index
// 1. A null parent makes it a root of the scene.
GameObject& SkySceneBuilder::Object(const char* name, GameObject* parent, const Vector3f& position)
{
    GameObject& object = CreateGameObject(name, "Transform", nullptr);
    if (parent != nullptr)
        object.GetTransform().SetParent(&parent->GetTransform());
    else
    {
        // Ownership is taken at the root and covers its hierarchy, so a child is not adopted by
        // itself.
        m_Owned.AdoptHierarchy(object);
        m_Roots.push_back(&object);
    }
    // Set after the parent, because a child keeps its world place when it takes one. With a parent
    // at z = 5, a position of z = 1 set beforehand would end as a local z of -4.
    object.GetTransform().SetLocalPosition(position);
    return object;
}

// Makes a script component of the class on the object and returns its managed instance, whose
// fields the builders then set.
zembla::Object* SkySceneBuilder::AttachScript(GameObject& object, ScriptingClassPtr klass)
{
    // Counted first because the map's operator[] would add a null entry for a class it does not
    // hold.
    MonoScript* script = m_Scripts.count(klass) != 0 ? m_Scripts[klass] : nullptr;
    auto& behaviour = static_cast<MonoBehaviour&>(
        *ProduceObject(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    behaviour.Reset();
    object.AttachComponent(behaviour);
    // A class without an asset is noted by name in m_Missing, as in "A, B", and is still bound
    // straight from the class. The caller therefore gets an instance to fill in, and the scene's
    // making can go on to gather further missing names.
    if (script == nullptr)
    {
        m_Missing += std::string(m_Missing.empty() ? "" : ", ") + klass->name;
        behaviour.SetScriptFromClass(klass, nullptr);
    }
    else
        behaviour.SetupScript(script->GetInstanceID(), klass, script);
    return ToManagedObject(behaviour.GetInstance());
}

namespace
{
// A program drawing the vertex colours times "_Color" and the given factor,
// its fragment stage declaring the uniforms the factor reads.
std::function<std::string(bool es3)> VertexColourProgram(const std::string& uniforms,
                                                         const std::string& factor)
{
    // The strings are captured by value: the returned function outlives the temporaries that its
    // callers pass in.
    return [uniforms, factor](bool es3)
    {
        const std::string in = es3 ? "in" : "attribute";
        const std::string out = es3 ? "out" : "varying";
        const std::string varyingIn = es3 ? "in" : "varying";
        // GLSL ES 3 wants its version directive ahead of the other code, so it comes before the
        // stage blocks. Both stages share one text and are told apart by the VERTEX and FRAGMENT
        // defines.
        return std::string(es3 ? "#version 300 es\n" : "") + "#ifdef VERTEX\n" + in + " vec4 _glesVertex;\n" +
               in + " vec4 _glesColor;\nuniform highp mat4 glstate_matrix_mvp;\n" + out +
               " lowp vec4 xlv_COLOR;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; "
               "xlv_COLOR = _glesColor; }\n#endif\n#ifdef FRAGMENT\nprecision mediump float;\n"
               "uniform lowp vec4 _Color;\n" +
               uniforms + varyingIn + " lowp vec4 xlv_COLOR;\n" + (es3 ? "out vec4 color;\n" : "") +
               "void main() { " + (es3 ? "color" : "gl_FragColor") + " = xlv_COLOR * _Color" + factor +
               "; }\n#endif\n";
    };
}
} // namespace

// With a global named, the vertex colour times "_Color" is also multiplied by that uniform; with
// null the factor is left out. The global is not among the shader's properties, which list
// "_Color" alone.
ShaderFixture MakeSkyTintShader(int64_t pathID, const char* name, const char* global)
{
    // The declaration and the factor depend on the same test: a factor without its uniform would
    // not compile.
    const std::string uniforms =
        global != nullptr ? std::string("uniform lowp vec4 ") + global + ";\n" : std::string();
    const std::string factor = global != nullptr ? std::string(" * ") + global : std::string();
    return MakeBlendedShader(pathID, name, "_Color (\"Color\", Color) = (1,1,1,1)",
                             VertexColourProgram(uniforms, factor), false);
}

ShaderFixture MakeSkyProgressShader(int64_t pathID)
{
    return MakeBlendedShader(
        pathID, "Sky/Progress",
        "_Color (\"Color\", Color) = (1,1,1,1)\n_Progress (\"Progress\", Range(0,1)) = 0",
        VertexColourProgram("uniform mediump float _Progress;\n", " * vec4(1.0, 1.0, 1.0, _Progress)"),
        false);
}

Shader& SkyShader(SkySceneContext& context, int64_t pathID, const ShaderFixture& fixture)
{
    Shader& shader = static_cast<Shader&>(*context.owned.Produce(Shader::kClassID));
    // The live shader stands for the record under pathID: mapping its instance makes the
    // materials' references to it come out as that identifier. Its content goes to the writer's
    // description as the fixture's record.
    context.writer.MapExternalReference(shader.GetInstanceID(), 0, pathID);
    AddShaderRecord(context.writer.GetDescription(), fixture);
    return shader;
}

namespace
{
// The panel's own material of the shader, its tint white: the fader drives
// its "_Color".
Material& PanelMaterial(OwnedObjects& owned, const char* name, Shader& shader)
{
    // A new material for each call, so that fading one panel's "_Color" leaves the others alone.
    Material& material = static_cast<Material&>(*owned.Produce(Material::kClassID));
    material.SetName(name);
    material.SetShader(&shader);
    FastPropertyName tintProperty;
    tintProperty.index = FastPropertyName::LookupOrRegister("_Color");
    material.GetSavedProperties().m_Colors[tintProperty] = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    material.SetCustomRenderQueue(3000);
    return material;
}

// Puts the mesh and material on a new child object and adds both to the writer, so callers must
// not add them again.
GameObject& MeshObject(SkySceneContext& context, const char* name, GameObject& parent,
                       const Vector3f& position, Mesh& mesh, Material& material)
{
    GameObject& object = context.scene.Object(name, &parent, position);
    // The order of the names fixes the indices used below: the Transform is 0, the filter 1 and
    // the renderer 2.
    AddComponentsByName(object, "MeshFilter", "MeshRenderer", nullptr);
    static_cast<MeshFilter&>(object.GetComponentAtIndex(1)).SetSharedMesh(&mesh);
    MeshRenderer& renderer = static_cast<MeshRenderer&>(object.GetComponentAtIndex(2));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(material.GetInstanceID(), 0);
    context.writer.Add(mesh);
    context.writer.Add(material);
    return object;
}
} // namespace

// Width and height are full sizes, halved for the quad: a 6 x 3 panel reaches 3 units to each side
// and 1.5 up and down. A null shader means the context's tint shader.
GameObject& SkyPanel(SkySceneContext& context, const char* name, GameObject& parent, const Vector3f& position,
                     float width, float height, const float colour[4], Shader* shader)
{
    // The colour is the vertices'; the material's white tint carries the
    // fader's alpha.
    Mesh& mesh = MakeColouredQuad(context.owned, name, width * 0.5f, height * 0.5f, colour);
    return MeshObject(context, name, parent, position, mesh,
                      PanelMaterial(context.owned, name, shader != nullptr ? *shader : *context.tintShader));
}

GameObject& SkyMark(SkySceneContext& context, const char* name, GameObject& parent, const Vector3f& position,
                    float size, const float colour[4], Shader* shader, int renderQueue)
{
    // Three squares across each other, one in each plane through the mark's
    // middle: whichever way the camera sees it from, one faces it.
    Mesh& mesh = static_cast<Mesh&>(*context.owned.Produce(Mesh::kClassID));
    const float h = size * 0.5f;
    // Four corners for each square: 0 to 3 lie in the plane z = 0, 4 to 7 in x = 0 and 8 to 11 in
    // y = 0. A size of 0.3 puts them 0.15 from the middle along their axes.
    const Vector3f positions[12] = {Vector3f(-h, -h, 0), Vector3f(h, -h, 0),  Vector3f(h, h, 0),
                                    Vector3f(-h, h, 0),  Vector3f(0, -h, -h), Vector3f(0, h, -h),
                                    Vector3f(0, h, h),   Vector3f(0, -h, h),  Vector3f(-h, 0, -h),
                                    Vector3f(h, 0, -h),  Vector3f(h, 0, h),   Vector3f(-h, 0, h)};
    const ColorRGBA color(colour[0], colour[1], colour[2], colour[3]);
    const ColorRGBA colors[12] = {color, color, color, color, color, color,
                                  color, color, color, color, color, color};
    mesh.SetVertices(positions, 12);
    mesh.SetColors(colors, 12);
    // Two triangles for each square, the same pattern moved on by four: 0 2 1, 0 3 2 becomes 4 6
    // 5, 4 7 6.
    const uint16_t indices[18] = {0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6, 8, 10, 9, 8, 11, 10};
    mesh.SetIndices(indices, 18, 0, kPrimitiveTriangles, Mesh::kIndices16Bit);
    mesh.RecalculateBounds();
    mesh.SetName(name);
    Material& material =
        PanelMaterial(context.owned, name, shader != nullptr ? *shader : *context.tintShader);
    // Replaces the queue that PanelMaterial has just set, so it must follow that call.
    material.SetCustomRenderQueue(renderQueue);
    return MeshObject(context, name, parent, position, mesh, material);
}

// A material without an object of its own. It is added to the writer here since MeshObject, which
// does so for the panels, is not involved.
Material& SkyMaterial(SkySceneContext& context, const char* name, Shader& shader)
{
    Material& material = PanelMaterial(context.owned, name, shader);
    context.writer.Add(material);
    return material;
}

// Stands at the parent's origin; to place the picture, move the parent.
GameObject& SkyTexturedPanel(SkySceneContext& context, const char* name, GameObject& parent, Shader& shader,
                             float width, float height, const float colour[4])
{
    Mesh& mesh = MakeColouredQuad(context.owned, name, width * 0.5f, height * 0.5f, colour);
    // One coordinate for each corner, spreading the whole texture over the quad. The order has to
    // match the order in which MakeColouredQuad lays its vertices.
    const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    mesh.SetUv(0, uvs, 4);
    return MeshObject(context, name, parent, Vector3f(0, 0, 0), mesh,
                      PanelMaterial(context.owned, name, shader));
}

namespace
{
// A shader drawing the texture times the vertex colours and "_Color", its
// alpha times "_Progress" when the shader blends by progress.
ShaderFixture MakeSkyTextureShader(int64_t pathID, const char* name, const std::string& texture,
                                   const std::string& properties, bool progress, const char* global = nullptr)
{
    const std::string globalUniform =
        global != nullptr ? std::string("uniform lowp vec4 ") + global + ";\n" : "";
    const std::string globalFactor = global != nullptr ? std::string(" * ") + global : "";
    const auto program = [texture, progress, globalUniform, globalFactor](bool es3)
    {
        const std::string in = es3 ? "in" : "attribute";
        const std::string out = es3 ? "out" : "varying";
        const std::string varyingIn = es3 ? "in" : "varying";
        // The sampling function is named texture in GLSL ES 3 and texture2D before it. The
        // sampler's name comes from the caller and must be the one declared in its properties.
        const std::string texel = std::string(es3 ? "texture(" : "texture2D(") + texture + ", xlv_TEXCOORD0)";
        return std::string(es3 ? "#version 300 es\n" : "") + "#ifdef VERTEX\n" + in + " vec4 _glesVertex;\n" +
               in + " vec4 _glesColor;\n" + in +
               " vec4 _glesMultiTexCoord0;\nuniform highp mat4 glstate_matrix_mvp;\n" + out +
               " lowp vec4 xlv_COLOR;\n" + out +
               " highp vec2 xlv_TEXCOORD0;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; "
               "xlv_COLOR = _glesColor; xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }\n#endif\n"
               "#ifdef FRAGMENT\nprecision mediump float;\nuniform sampler2D " +
               texture + ";\nuniform lowp vec4 _Color;\n" +
               (progress ? "uniform mediump float _Progress;\n" : "") + globalUniform + varyingIn +
               " lowp vec4 xlv_COLOR;\n" + varyingIn + " highp vec2 xlv_TEXCOORD0;\n" +
               (es3 ? "out vec4 color;\n" : "") + "void main() { " + (es3 ? "color" : "gl_FragColor") +
               " = xlv_COLOR * _Color * " + texel + (progress ? " * vec4(1.0, 1.0, 1.0, _Progress)" : "") +
               globalFactor + "; }\n#endif\n";
    };
    return MakeBlendedShader(pathID, name, properties, program, true);
}
} // namespace

ShaderFixture MakeSkyCardShader(int64_t pathID)
{
    return MakeSkyTextureShader(
        pathID, "Sky/Card", "_MainTex",
        "_MainTex (\"Snapshot\", 2D) = \"white\" {}\n_Color (\"Color\", Color) = (1,1,1,1)", false);
}

ShaderFixture MakeSkyArtShader(int64_t pathID, const char* name, const char* global)
{
    return MakeSkyTextureShader(
        pathID, name, "_MainTex",
        "_MainTex (\"Atlas\", 2D) = \"white\" {}\n_Color (\"Color\", Color) = (1,1,1,1)", false, global);
}

// Samples "_BlendTex" in place of "_MainTex", and its alpha follows "_Progress". The picture is
// unseen at the default of 0 and full at 1.
ShaderFixture MakeSkyImageShader(int64_t pathID)
{
    return MakeSkyTextureShader(
        pathID, "Sky/Image", "_BlendTex",
        "_BlendTex (\"Image\", 2D) = \"white\" {}\n_Color (\"Color\", Color) = (1,1,1,1)\n"
        "_Progress (\"Progress\", Range(0,1)) = 0",
        true);
}

// Sets the object and then its descendants, depth first. It reaches the children present at the
// call, so it belongs after the hierarchy is built.
void SetLayerOfHierarchy(GameObject& object, uint32_t layer)
{
    object.SetLayer(layer);
    Transform& transform = object.GetTransform();
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        SetLayerOfHierarchy(transform.GetChild(i).GetGameObject(), layer);
}

SkyFadingPart SkyFadingPanel(SkySceneContext& context, const char* name, GameObject& parent,
                             const Vector3f& position, float width, float height, const float colour[4],
                             std::initializer_list<text_kit::TextKitBase*> texts)
{
    SkySceneBuilder& scene = context.scene;
    GameObject& object = scene.Object(name, &parent, position);
    auto& fader = scene.Script<app_scripts::FadeTweenEffect>(object);
    // A width of 0 or less makes a fader without a back, for texts alone; its renderer list is
    // then left as the script made it.
    if (width > 0.0f)
    {
        GameObject& back = SkyPanel(context, (std::string(name) + " Back").c_str(), object,
                                    Vector3f(0, 0, kSkyPanelBackZ), width, height, colour);
        fader.rendererObjects =
            RefArray<OrvexEngine::GameObject>({scene.Managed<OrvexEngine::GameObject>(back)});
    }
    fader.texts = RefArray<text_kit::TextKitBase>(texts);
    return {object, fader};
}

namespace
{
// Managed arrays have a fixed length, so joining makes a new one and points `items` at it: 2 items
// and 3 more give 5, the added ones at 2 to 4. Both arrays must exist, even if empty. Duplicates
// are kept.
template <class T>
void AppendItems(zembla::Ref<zembla::Array<zembla::Ref<T>>>& items,
                 const zembla::Ref<zembla::Array<zembla::Ref<T>>>& more)
{
    const int32_t count = items->Length();
    zembla::Ref<zembla::Array<zembla::Ref<T>>> joined =
        zembla::Array<zembla::Ref<T>>::New(count + more->Length());
    for (int32_t i = 0; i < count; ++i)
        (*joined)[i] = (*items)[i];
    for (int32_t i = 0; i < more->Length(); ++i)
        (*joined)[count + i] = (*more)[i];
    items = joined;
}
} // namespace

// Lets one fader drive what another one holds as well as its own items. The other keeps its lists,
// so both then refer to the same items; its remaining settings are not copied.
void AdoptFaderItems(app_scripts::FadeTweenEffect& fader, const app_scripts::FadeTweenEffect& other)
{
    AppendItems(fader.sprites, other.sprites);
    AppendItems(fader.textMeshes, other.textMeshes);
    AppendItems(fader.rendererObjects, other.rendererObjects);
    AppendItems(fader.texts, other.texts);
}

// Adds to the renderer list, where SkyFadingPanel assigns it: call this after such an assignment,
// or the entry is lost.
void AppendFaderRenderer(app_scripts::FadeTweenEffect& fader, GameObject& object, SkySceneBuilder& scene)
{
    AppendItems(fader.rendererObjects,
                RefArray<OrvexEngine::GameObject>({scene.Managed<OrvexEngine::GameObject>(object)}));
}

app_scripts::TouchTarget& SkyTouchTarget(SkySceneBuilder& scene, GameObject& object, float width,
                                         float height)
{
    AddComponentsByName(object, "BoxCollider", nullptr);
    // Found by class and not by index, since the object may already carry other components, as the
    // gauge does with its script.
    auto& collider = static_cast<BoxCollider&>(*object.FindComponentDerivedFrom(BoxCollider::kClassID));
    collider.SetSize(Vector3f(width, height, 0.2f));
    return scene.Script<app_scripts::TouchTarget>(object);
}

namespace
{
// The labels' text size and alignment (middle, centre): a line of about 30
// characters fits across a 320 x 480 screen (6.67 of the interface's units).
constexpr float kSkyLabelTextSize = 3.2f;
constexpr int32_t kSkyLabelAlignment = 5;
} // namespace

// Makes the label's object and returns its text component for the caller to link or fill in; no
// text is set here. Without a current sample font the typeface stays as the component made it.
text_kit::TextKit3D& SkyLabel(SkySceneBuilder& scene, const char* name, GameObject& parent,
                              const Vector3f& position)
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

void BuildSkySounds(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    // The short sounds of the entry rows, the list and the snapshot: a pool
    // of sources under the player's object, and the six clips it plays.
    GameObject& sounds = scene.Object("Audio Player");
    auto& audioPlayer = scene.Script<app_scripts::AudioPlayer>(sounds);
    audioPlayer.sourceParent = scene.TransformOf(sounds);
    const std::vector<AudioClip*> clips = MakeSkySoundClips(context.owned);
    // Pairs each clip with a field by position: clip 0 goes to clip1 and clip 5 to clip6. The
    // order of MakeSkySoundClips thus decides which sound is which. If kSkySoundCount grows, this
    // list must grow with it, as further entries would be null pointers.
    zembla::Ref<OrvexEngine::AudioClip>* const playerClips[kSkySoundCount] = {
        &audioPlayer.clip1, &audioPlayer.clip2, &audioPlayer.clip3,
        &audioPlayer.clip4, &audioPlayer.clip5, &audioPlayer.clip6};
    // The clips are indexed without a check, so MakeSkySoundClips has to return at least
    // kSkySoundCount of them.
    for (int i = 0; i < kSkySoundCount; ++i)
    {
        *playerClips[i] = scene.Managed<OrvexEngine::AudioClip>(*clips[static_cast<size_t>(i)]);
        context.writer.Add(*clips[static_cast<size_t>(i)]);
    }
}
