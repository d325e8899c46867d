/*
 * Shows the realtime GI data of one renderer at a time as an overlay drawn after a camera has
 * rendered. Start-up registration creates the single cycler and installs the camera hook, and each
 * hook call may step to the next renderer in the scene mapping, rebuild the cached debug texture
 * and draw it with a wire box and UV layout. The cycler record, the cached texture's instance ID
 * and three debug materials are shared static state, released together at clean-up. Device
 * matrices and the viewport changed for drawing are put back afterwards.
 */
#include "Runtime/Lighting/GI/GICycler.h"

#include <algorithm>
#include <vector>

#include "Runtime/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/ImmediateMeshDrawing.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"
#include "Runtime/Lighting/GI/GILightInputs.h"
#include "Runtime/Lighting/GI/GIRuntimeModule.h"
#include "Runtime/Lighting/Light/LightmapSettings.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
// Null before start-up and after clean-up; this pointer alone tells whether the cycler exists.
GICycler* s_Cycler = nullptr;
PPtr<Material> s_ColorMaterial;
PPtr<Material> s_TextureMaterial;
PPtr<Material> s_UVMaterial;
const ColorRGBAf kWireColour(0.4902f, 0.6902f, 0.9804f, 0.3725f);

// The record lives in static storage from start-up to clean-up (so the GI
// label's counted blocks stay the kit's and the data's).
GICycler s_CyclerStorage;
// The cached texture's instance ID: at process clean-up the objects may be
// gone already, and the texture is freed only while it still exists.
int32_t s_TextureID = 0;

void UpdateGICyclerAfterCameraRender(Camera&)
{
    if (GICyclerExists())
        UpdateGICycler(GetGICycler());
}

void CreateCycler(void*)
{
    // Starting again resets the selection, timing and texture key to their defaults, as the static
    // record would otherwise keep its old values.
    s_CyclerStorage = GICycler();
    s_Cycler = &s_CyclerStorage;
    SetCameraRenderedHook(&UpdateGICyclerAfterCameraRender);
}

void DestroyCycler(void*)
{
    // The hook is cleared only while it is still this one, so a hook installed later by other code
    // survives. The resources go before the pointer is nulled, because the release reaches the
    // cached texture through it.
    if (GetCameraRenderedHook() == &UpdateGICyclerAfterCameraRender)
        SetCameraRenderedHook(nullptr);
    ReleaseGICyclerResources();
    s_Cycler = nullptr;
}

InitAndCleanupRegistration s_CyclerRegistration(&CreateCycler, &DestroyCycler, 0);

// The debug materials, made once from their shaders; null without one.
Material* DebugMaterial(const char* shaderName, PPtr<Material>& kept)
{
    // A destroyed material reads as null through its PPtr and is made again. A missing shader is
    // not remembered, so the lookup is repeated on the next call.
    if (Material* material = kept)
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(*shader, 61);
    kept = PPtr<Material>(material->GetInstanceID());
    return material;
}

void DrawWireBox(const AABB& bounds)
{
    Material* material = DebugMaterial("Unlit/Color", s_ColorMaterial);
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f world = device.GetWorldMatrix();
    // The corners are computed in world space, so the world matrix must be identity while they are
    // drawn. The saved one is restored even when the pass could not be set.
    device.SetWorldMatrix(Matrix4x4f::identity);
    material->SetColor(FastPropertyName::LookupOrRegister("_Color"), kWireColour);
    if (const VertexChannelBindings* bindings = material->SetPass(0, GlobalPassContext(), 0))
    {
        // One percent larger than the bounds, so an extent of 2 becomes 2.02 and the lines stay
        // clear of faces that touch the bounds.
        const Vector3f e = bounds.GetExtent() * 1.01f;
        const Vector3f c = bounds.GetCenter();
        auto corner = [&](int i)
        {
            // Bits 0, 1 and 2 of the index choose the positive side in x, y and z; corner 5
            // (binary 101) is +x, -y, +z.
            return Vector3f(c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 2) ? e.y : -e.y),
                            c.z + ((i & 4) ? e.z : -e.z));
        };
        // The two ends of an edge differ in exactly one bit: the first four edges run along x, the
        // next four along y, the last four along z.
        const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        device.ImmediateBegin(kPrimitiveLines, bindings);
        for (const auto& edge : edges)
            for (int end : edge)
            {
                const Vector3f p = corner(end);
                device.ImmediateVertex(p.x, p.y, p.z);
            }
        device.ImmediateEnd();
    }
    device.SetWorldMatrix(world);
}

void DrawUnitQuad(Material& material)
{
    const VertexChannelBindings* bindings = material.SetPass(0, GlobalPassContext(), 0);
    if (bindings == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    device.ImmediateBegin(kPrimitiveQuads, bindings);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& p : corners)
    {
        // V runs against y: the projection set by DrawTextureView puts y = 0 at the top, and that
        // edge gets v = 1.
        device.ImmediateTexCoordAll(p[0], 1.0f - p[1], 0.0f);
        device.ImmediateVertex(p[0], p[1], 0.0f);
    }
    device.ImmediateEnd();
}

void DrawUVLayout(MeshRenderer& renderer, const Vector4f& scaleOffset)
{
    Material* material = DebugMaterial("Hidden/GIDebug/UV1sAsPositions", s_UVMaterial);
    Mesh* mesh = renderer.GetCachedMesh();
    if (material == nullptr || mesh == nullptr)
        return;
    material->SetColor(FastPropertyName::LookupOrRegister("_Color"), kWireColour);
    material->SetFloat(FastPropertyName::LookupOrRegister("_StaticUV1"), 0.0f);
    GfxDevice& device = GetGfxDevice();
    // Replaces the identity transform DrawTextureView set for its quad, so the UVs are placed by
    // the renderer's own scale and offset.
    device.GetBuiltinParamValues().GetVector(kShaderVecLightmapST) = scaleOffset;
    device.GetBuiltinParamValues().GetVector(kShaderVecDynamicLightmapST) = scaleOffset;
    device.SetWireframe(true);
    // Stops at the shorter of the two counts, so extra materials or extra submeshes are not drawn.
    for (int slot = 0; slot < renderer.GetMaterialCount() && slot < mesh->GetSubMeshCount(); ++slot)
    {
        if (const VertexChannelBindings* bindings = material->SetPass(0, GlobalPassContext(), 0))
            DrawMeshSubset(*bindings, *mesh, slot, nullptr);
    }
    device.SetWireframe(false);
}

// The texture in the lower corner (scale k fits it to the screen), its
// border, and with k above 0 the renderer's UV layout over it.
void DrawTextureView(Texture2D& texture, MeshRenderer* renderer, const Vector4f& scaleOffset, int viewMode,
                     float k)
{
    GfxDevice& device = GetGfxDevice();
    const RectInt viewport = device.GetViewport();
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    int width = texture.GetDataWidth();
    int height = texture.GetDataHeight();
    ScreenManager* screen = GetScreenManagerPtr();
    if (k > 0.0f && screen != nullptr && width > 0 && height > 0)
    {
        // Fits the image inside the screen less 10 pixels, keeping its aspect. With k = 1 on a
        // 1930 x 1090 screen the limits are 1920 x 1080: a 1024 x 256 texture has aspect 0.25 and
        // becomes 1920 x 480, while a square one is held by the height and becomes 1080 x 1080.
        const int fitWidth = int((float(screen->GetWidth() - 10) + 0.5f) * k);
        const int fitHeight = int((float(screen->GetHeight() - 10) + 0.5f) * k);
        const float aspect = float(height) / float(width);
        height = std::min(int(float(fitWidth) * aspect), fitHeight);
        width = int(float(height) / aspect);
    }
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    bool drawn = false;
    if (Material* border = DebugMaterial("Unlit/Color", s_ColorMaterial))
    {
        border->SetColor(FastPropertyName::LookupOrRegister("_Color"),
                         k > 0.0f ? ColorRGBAf(1, 1, 1, 1) : ColorRGBAf(0.949f, 0.7216f, 0.2667f, 1.0f));
        // Starts one pixel earlier and is two pixels larger than the image's viewport. Drawn
        // first, it is covered by the image except for a one pixel frame.
        device.SetViewport(RectInt{4, 4, width + 2, height + 2});
        DrawUnitQuad(*border);
    }
    // Inside this block view names the material; the saved view matrix of the same name is the one
    // restored at the end.
    if (Material* view = DebugMaterial("Hidden/GIDebug/TextureUV", s_TextureMaterial))
    {
        view->SetTexture(FastPropertyName::LookupOrRegister("_MainTex"), &texture);
        view->SetFloat(FastPropertyName::LookupOrRegister("_StaticUV1"),
                       viewMode == 5 || viewMode == 6 ? 1.0f : 0.0f);
        const float decode = viewMode == 2 ? 97.0f : (viewMode == 3 || viewMode == 5 ? 5.0f : -1.0f);
        // A vector property: its four floats as a colour.
        view->SetColor(FastPropertyName::LookupOrRegister("_Decode_HDR"),
                       ColorRGBAf(decode, 1.0f, 0.0f, 0.0f));
        view->SetFloat(FastPropertyName::LookupOrRegister("_ConvertToLinearSpace"),
                       (viewMode == 2 || viewMode == 3) && GetActiveColorSpace() != 1 ? 1.0f : 0.0f);
        const Vector4f unit(1.0f, 1.0f, 0.0f, 0.0f);
        device.GetBuiltinParamValues().GetVector(kShaderVecLightmapST) = unit;
        device.GetBuiltinParamValues().GetVector(kShaderVecDynamicLightmapST) = unit;
        device.SetViewport(RectInt{5, 5, width, height});
        DrawUnitQuad(*view);
        drawn = true;
    }
    // The layout relies on the viewport and projection the image was drawn with, so it is skipped
    // when the image was not.
    if (drawn && k > 0.0f && renderer != nullptr)
        DrawUVLayout(*renderer, scaleOffset);
    device.SetViewport(viewport);
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
}
} // namespace

void ReleaseGICyclerResources()
{
    for (PPtr<Material>* kept : {&s_ColorMaterial, &s_TextureMaterial, &s_UVMaterial})
    {
        if (Material* material = *kept)
            DestroyAndFreeObject(material);
        *kept = PPtr<Material>();
    }
    if (s_Cycler != nullptr)
    {
        // The stored pointer may outlive its object, so it is only compared with what the instance
        // ID resolves to before being used.
        if (s_Cycler->texture != nullptr && DereferenceInstanceID(s_TextureID) == s_Cycler->texture)
            DestroyAndFreeObject(s_Cycler->texture);
        s_Cycler->texture = nullptr;
        s_TextureID = 0;
        // Clearing the key makes the next update see a mismatch and build the texture again.
        s_Cycler->textureKey = Hash128();
    }
}

bool GICyclerExists()
{
    return s_Cycler != nullptr;
}

GICycler& GetGICycler()
{
    // Needs an existing cycler; callers test GICyclerExists first.
    return *s_Cycler;
}

void StepGICycler(GICycler& cycler, int step)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const int count = static_cast<int>(mapping.m_Renderers.size());
    if (count == 0)
        return;
    // Wraps in both directions. The remainder of a negative sum is negative, hence the added
    // count: with 5 renderers, index 1 and step -3 give -2, which becomes 3.
    int index = (cycler.currentIndex + step % count) % count;
    if (index < 0)
        index += count;
    cycler.currentIndex = std::clamp(index, 0, count - 1);
    const EnlightenRendererInformation& entry = mapping.m_Renderers[static_cast<size_t>(cycler.currentIndex)];
    Object* renderer = entry.renderer;
    // The index has already moved, but the previous renderer and system stay selected; the next
    // step goes on from the new index.
    if (renderer == nullptr || entry.systemId < 0 ||
        static_cast<size_t>(entry.systemId) >= mapping.m_Systems.size())
        return;
    cycler.rendererInstanceID = renderer->GetInstanceID();
    cycler.systemHash = mapping.m_Systems[static_cast<size_t>(entry.systemId)].inputSystemHash;
}

Texture2D* CreateGICyclerTexture(EnlightenRuntimeManager& manager, const Hash128& systemHash, int viewMode)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenSystemInformation* system = mapping.GetSystemInformation(systemHash);
    if (system == nullptr)
        return nullptr;
    // The mapping is searched by the input system hash, while the loaded data is stored under the
    // radiosity hash, so the two must not be swapped.
    const RadiosityData* data = manager.GetDataStore().FindSystem(system->radiositySystemHash);
    Texture2D* atlasTexture = nullptr;
    if (const EnlightenSystemAtlasInformation* atlas = mapping.GetSystemAtlas(system))
    {
        if (AtlasTextureSet* set = manager.GetAtlasTextures().FindSet(atlas->atlasHash))
            atlasTexture = set->m_Textures[viewMode == kGIDebugTextureAtlas1 ? 1 : 0];
    }
    // The input lighting view draws a pixel per input sample.
    std::vector<ColorRGBAf> samples;
    if (viewMode == kGIDebugTextureInputLighting)
        manager.CopyInputLighting(systemHash, samples);
    // A failed copy leaves the samples empty, which is passed on as a null pointer with a count of
    // 0.
    return CreateGIDebugTexture(viewMode, data, atlasTexture, system->atlasOffsetX, system->atlasOffsetY,
                                samples.empty() ? nullptr : samples.data(), static_cast<int>(samples.size()));
}

void UpdateGICycler(GICycler& cycler)
{
    EnlightenRuntimeManager* manager = GetGIRuntimeManager();
    if (!IsApplicationPlaying() || manager == nullptr)
        return;
    const double now = GetTimeSinceStartup();
    // The next step is timed from now, not from the missed due time. With an interval of 2, a step
    // due at 10 but reached at 13 happens once and the next is due at 15.
    if (cycler.enabled && !cycler.paused && now > cycler.nextStepTime)
    {
        cycler.nextStepTime = now + cycler.interval;
        StepGICycler(cycler, 1);
    }
    // Enabled and paused govern only the stepping above; a selected renderer is still drawn when
    // stepping is off.
    Object* object = PPtr<Object>(cycler.rendererInstanceID);
    if (object == nullptr || !IsGfxDevice())
        return;
    // The key covers the system, the view mode and both update counters, so new albedo or new
    // output textures also cause a rebuild.
    const Hash128 key =
        GetGIDebugTextureHash(cycler.systemHash, cycler.viewMode, manager->GetAlbedoUpdateCounter(),
                              manager->GetOutputTextureCounter());
    if (key != cycler.textureKey)
    {
        if (cycler.texture != nullptr && DereferenceInstanceID(s_TextureID) == cycler.texture)
            DestroyAndFreeObject(cycler.texture);
        cycler.texture = CreateGICyclerTexture(*manager, cycler.systemHash, cycler.viewMode);
        s_TextureID = cycler.texture != nullptr ? cycler.texture->GetInstanceID() : 0;
        // Stored even when no texture could be made, so a failure is not retried after every
        // camera but only once the key changes.
        cycler.textureKey = key;
    }
    if (cycler.texture == nullptr)
        return;
    const int filter = cycler.texture->GetFilterMode();
    cycler.texture->SetFilterMode(cycler.filterMode);
    MeshRenderer* renderer = FindGIMeshRendererByID(cycler.rendererInstanceID);
    // Identity scale and zero offset remain when there is no renderer or no settings. Without a
    // renderer the texture is still shown, but with neither box nor UV layout.
    Vector4f scaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
    if (renderer != nullptr)
    {
        DrawWireBox(renderer->GetWorldAABB());
        if (const LightmapSettings* settings = GetLightmapSettingsPtr())
            scaleOffset = GetDynamicLightmapST(
                renderer,
                settings->GetEnlightenSceneMapping().GetRendererInformation(cycler.rendererInstanceID));
    }
    DrawTextureView(*cycler.texture, renderer, scaleOffset, cycler.viewMode, 1.0f);
    cycler.texture->SetFilterMode(filter);
}
