/*
 * Lights a deferred camera's G-buffer, one light after another. PrepareVisibleLightList turns the
 * culled lights into entries and asks for their shadow jobs, RenderDeferredLights draws the
 * entries, and ReleaseVisibleLightList frees them, in that order. For each light,
 * RenderDeferredLight sets keywords and values, renders or fetches the shadow map, binds the light
 * buffer, marks closed volumes in the stencil and draws a mesh or a screen quad. Stencil bits
 * carry the layers that some lights leave out, using the layer table built beforehand. Property
 * IDs, volume meshes and the default cookie are kept between passes, while device state objects
 * are cached for a single pass.
 */
#include "Runtime/Camera/CameraShadowMapCache.h"
#include "Runtime/RenderLoops/DeferredLighting.h"

#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferList.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ImmediateMeshDrawing.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/RenderLoops/CameraRenderEvent.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/GfxDevice/DeviceMatricesScope.h"
#include "Runtime/Lighting/Light/ForwardLights.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Lighting/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Lighting/Shadows/ShadowMapJob.h"
#include "Runtime/Lighting/Shadows/ShadowShaderState.h"
#include "Runtime/Meshes/Mesh/BuiltinMeshes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Shaders/GraphicsHelper/GraphicsHelper.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
DeferredLightPropertyIDs s_LightPropertyIDs;
bool s_LightPropertyIDsReady = false;

// Builtin parameter slots the light pass writes.
constexpr BuiltinShaderMatrixParam kMatLightMatrix0 = static_cast<BuiltinShaderMatrixParam>(14);
constexpr BuiltinShaderMatrixParam kMatWorldToShadow = static_cast<BuiltinShaderMatrixParam>(5);
constexpr BuiltinShaderVectorParam kVecLightPositionRange = static_cast<BuiltinShaderVectorParam>(42);
constexpr BuiltinShaderVectorParam kVecLightmapFade = static_cast<BuiltinShaderVectorParam>(44);
// First of four consecutive slots, 45 to 48, one per shadow offset; the next constant starts right
// after them at 49.
constexpr BuiltinShaderVectorParam kVecShadowOffsets0 = static_cast<BuiltinShaderVectorParam>(45);
constexpr BuiltinShaderVectorParam kVecLightShadowData = static_cast<BuiltinShaderVectorParam>(49);

// Device state values.
enum
{
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
    kCompareLessEqual = 4,
    kCompareGreater = 5,
    kCompareEqual = 3,
    kCompareNotEqual = 6,
    kCompareAlways = 8,
    kStencilKeep = 0,
    kStencilZero = 1,
    kStencilInvert = 5,
    kBlendZero = 0,
    kBlendOne = 1,
};

// Kept for the program's lifetime: the light-volume meshes and the default
// spot cookie, by instance ID so that a destroyed object is looked up anew.
PPtr<Mesh> s_Icosahedron;
PPtr<Mesh> s_Icosphere;
PPtr<Mesh> s_Pyramid;
// 0 while no default cookie has been found.
int32_t s_SpotCookieID = 0;

// Goes through the instance ID on every call, so a destroyed mesh yields null and not a stale
// pointer. The class check guards the cast in case the ID names an object of another class.
Mesh* ResolveMesh(const PPtr<Mesh>& mesh)
{
    const int32_t id = mesh.GetInstanceID();
    Object* object = id != 0 ? InstanceIDToObject(id, 0) : nullptr;
    return object != nullptr && object->GetClassID() == Mesh::kClassID ? static_cast<Mesh*>(object) : nullptr;
}

void RunCameraEvent(Camera& camera, int event)
{
    if (CommandBufferList* list = camera.GetCommandBuffers())
        ExecuteCommandBuffers(list, event, GlobalPassContext());
}

const VertexChannelBindings& LightVolumeBindings()
{
    // Both tables are built on the first call and kept; the capability flag decides which one a
    // device uses.
    static VertexChannelBindings bindings[2];
    static bool built = false;
    if (!built)
    {
        bindings[0].Bind(0, 0);
        bindings[0].Bind(1, 2);
        bindings[1].Bind(0, 12);
        bindings[1].Bind(1, 13);
        built = true;
    }
    return bindings[GetGraphicsCaps().alternateVertexAttributeNumbers ? 1 : 0];
}

// The state objects of one light pass: the same few states repeat for every
// light, so each is asked of the device once per pass. Only used while
// RenderDeferredLights runs (the device cannot change meanwhile).
template <class Desc, class Handle> struct StateSlots
{
    // A full table is no error: further states are then created on request without being
    // remembered.
    static constexpr int kCount = 16;
    Desc descs[kCount];
    Handle* handles[kCount];
    int count = 0;
};

struct LightPassStates
{
    // Null outside a light pass, which turns the caching off in CachedState.
    GfxDevice* device = nullptr;
    StateSlots<GfxBlendState, DeviceBlendState> blends;
    StateSlots<GfxDepthState, DeviceDepthState> depths;
    StateSlots<GfxStencilState, DeviceStencilState> stencils;
    StateSlots<GfxRasterState, DeviceRasterState> rasters;
};
// Reset at both ends of RenderDeferredLights, so that no cached handle is used beyond the pass
// that asked for it.
LightPassStates s_PassStates;

// These overloads compare field by field, so padding bytes cannot make equal states differ. A
// field added to one of the descriptions must be added here too, or two different states would
// share one handle.
bool SameState(const GfxBlendState& a, const GfxBlendState& b)
{
    return a.renderTargetWriteMask == b.renderTargetWriteMask && a.srcBlend == b.srcBlend &&
           a.dstBlend == b.dstBlend && a.srcBlendAlpha == b.srcBlendAlpha &&
           a.dstBlendAlpha == b.dstBlendAlpha && a.blendOp == b.blendOp && a.blendOpAlpha == b.blendOpAlpha &&
           a.alphaToMask == b.alphaToMask;
}
bool SameState(const GfxDepthState& a, const GfxDepthState& b)
{
    return a.depthWrite == b.depthWrite && a.depthFunc == b.depthFunc;
}
bool SameState(const GfxStencilState& a, const GfxStencilState& b)
{
    return a.stencilEnable == b.stencilEnable && a.readMask == b.readMask && a.writeMask == b.writeMask &&
           a.stencilFuncFront == b.stencilFuncFront && a.stencilPassOpFront == b.stencilPassOpFront &&
           a.stencilFailOpFront == b.stencilFailOpFront && a.stencilZFailOpFront == b.stencilZFailOpFront &&
           a.stencilFuncBack == b.stencilFuncBack && a.stencilPassOpBack == b.stencilPassOpBack &&
           a.stencilFailOpBack == b.stencilFailOpBack && a.stencilZFailOpBack == b.stencilZFailOpBack;
}
bool SameState(const GfxRasterState& a, const GfxRasterState& b)
{
    return a.cullMode == b.cullMode && a.depthBias == b.depthBias &&
           a.slopeScaledDepthBias == b.slopeScaledDepthBias;
}

template <class Desc, class Handle, class Create>
Handle* CachedState(GfxDevice& device, StateSlots<Desc, Handle>& slots, const Desc& desc, Create create)
{
    // Outside a pass the cached device is null, so the state is created directly and the table
    // stays untouched. This lets helpers such as MarkVolumeInStencil be called on their own.
    if (s_PassStates.device != &device)
        return create(desc);
    // A linear search is enough for at most 16 entries. Only the first count slots hold valid
    // descriptions and handles.
    for (int i = 0; i < slots.count; ++i)
        if (SameState(slots.descs[i], desc))
            return slots.handles[i];
    Handle* handle = create(desc);
    if (slots.count < StateSlots<Desc, Handle>::kCount)
    {
        slots.descs[slots.count] = desc;
        slots.handles[slots.count++] = handle;
    }
    return handle;
}

const DeviceBlendState* GetBlendState(GfxDevice& device, const GfxBlendState& desc)
{
    return CachedState(device, s_PassStates.blends, desc,
                       [&device](const GfxBlendState& d) { return device.CreateBlendState(d); });
}
const DeviceDepthState* GetDepthState(GfxDevice& device, const GfxDepthState& desc)
{
    return CachedState(device, s_PassStates.depths, desc,
                       [&device](const GfxDepthState& d) { return device.CreateDepthState(d); });
}
const DeviceStencilState* GetStencilState(GfxDevice& device, const GfxStencilState& desc)
{
    return CachedState(device, s_PassStates.stencils, desc,
                       [&device](const GfxStencilState& d) { return device.CreateStencilState(d); });
}
const DeviceRasterState* GetRasterState(GfxDevice& device, const GfxRasterState& desc)
{
    return CachedState(device, s_PassStates.rasters, desc,
                       [&device](const GfxRasterState& d) { return device.CreateRasterState(d); });
}

// Material setters copy shared data and invalidate the material's hashes:
// the light pass sets a value only when it differs from the material's.
void SetMaterialFloat(Material& material, int32_t nameID, float value)
{
    const ShaderPropertySheet& sheet = material.GetProperties();
    // A negative index means the material does not have the property yet, and the value is then
    // set in any case.
    const int index = sheet.FindIndex(kShaderPropFloat, nameID);
    if (index >= 0 && sheet.GetFloatAt(index) == value)
        return;
    material.SetFloat(nameID, value);
}

void SetMaterialTexture(Material& material, int32_t nameID, Texture* texture)
{
    const ShaderPropertySheet& sheet = material.GetProperties();
    const int index = sheet.FindIndex(kShaderPropTexture, nameID);
    if (index >= 0)
    {
        TexEnv entry;
        // The sheet hands out its values as raw storage, so the entry is copied out and not read
        // through a cast pointer.
        std::memcpy(&entry, sheet.GetValue(sheet.GetOffsetAt(index)), sizeof(entry));
        // Textures are the same when both the underlying ID and the dimension match. A null
        // texture matches an entry holding 0 for both, so clearing an empty slot again costs
        // nothing.
        const bool same = texture != nullptr ? entry.textureID == texture->GetUnderlyingTextureID() &&
                                                   entry.dimension == texture->GetDimension()
                                             : entry.textureID == 0 && entry.dimension == 0;
        if (same)
            return;
    }
    material.SetTexture(nameID, texture);
}

GfxStencilState MakeStencilState(bool enabled, uint8_t readMask, uint8_t writeMask, uint8_t func,
                                 uint8_t pass, uint8_t fail, uint8_t depthFail)
{
    GfxStencilState state{};
    state.stencilEnable = enabled ? 1 : 0;
    state.readMask = readMask;
    state.writeMask = writeMask;
    // Front and back faces get the same function and operations. MarkVolumeInStencil depends on
    // this, as it draws both faces in one go and needs each to invert the mark.
    state.stencilFuncFront = state.stencilFuncBack = func;
    state.stencilPassOpFront = state.stencilPassOpBack = pass;
    state.stencilFailOpFront = state.stencilFailOpBack = fail;
    state.stencilZFailOpFront = state.stencilZFailOpBack = depthFail;
    return state;
}

GfxBlendState MakeBlendState(uint32_t writeMask)
{
    GfxBlendState state{};
    state.renderTargetWriteMask = writeMask;
    // Factors one and zero replace the target's colour. A write mask of 0 makes a pass that
    // touches depth and stencil only, as the volume marking needs.
    state.srcBlend = state.srcBlendAlpha = kBlendOne;
    state.dstBlend = state.dstBlendAlpha = kBlendZero;
    return state;
}
} // namespace

// Builds the matrix that takes a world position into the light's cookie or attenuation space. For
// types without one it returns false and leaves the output untouched.
bool ComputeDeferredLightMatrix(const SharedLightData& light, Matrix4x4f& out)
{
    switch (light.m_Type)
    {
    case kLightPoint:
        out = light.m_WorldToLight;
        return true;
    case kLightDirectional:
    {
        // Example: with a cookie size of 10, light-space x from -5 to 5 maps to 0 to 1, since 5 *
        // 0.1 + 0.5 = 1. A size of 0 falls back to a scale of 1 and avoids the division. The zero
        // z scale drops the distance along the light.
        const float scale = light.m_CookieSize != 0.0f ? 1.0f / light.m_CookieSize : 1.0f;
        out.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        out.Scale(Vector3f(scale, scale, 0.0f));
        out *= light.m_WorldToLight;
        return true;
    }
    case kLightSpot:
    {
        // Applied after the projection below: once divided by w, x and y from -1 to 1 become 1 to
        // 0, so the range is moved to texture coordinates and mirrored.
        out.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        out.Scale(Vector3f(-0.5f, -0.5f, 1.0f));
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.m_CotanHalfSpotAngle, 0.0f, light.m_Range);
        out *= projection;
        out *= light.m_WorldToLight;
        return true;
    }
    default:
        return false;
    }
}

const DeferredLightPropertyIDs& InitializeLightPropertyIDs()
{
    // Called for every light, so after the first successful run it has to cost no more than this
    // test.
    if (s_LightPropertyIDsReady)
        return s_LightPropertyIDs;
    DeferredLightPropertyIDs& ids = s_LightPropertyIDs;
    ids.lightPos = FastPropertyName::LookupOrRegister("_LightPos");
    ids.lightDir = FastPropertyName::LookupOrRegister("_LightDir");
    ids.lightColor = FastPropertyName::LookupOrRegister("_LightColor");
    ids.lightTexture0 = FastPropertyName::LookupOrRegister("_LightTexture0");
    ids.lightBuffer = FastPropertyName::LookupOrRegister("_LightBuffer");
    ids.lightAsQuad = FastPropertyName::LookupOrRegister("_LightAsQuad");
    ids.stencilNonBackground = FastPropertyName::LookupOrRegister("_StencilNonBackground");
    ids.shadowMapTexture = FastPropertyName::LookupOrRegister("_ShadowMapTexture");
    ids.cameraDepthTexture = FastPropertyName::LookupOrRegister("_CameraDepthTexture");
    ids.cameraNormalsTexture = FastPropertyName::LookupOrRegister("_CameraNormalsTexture");
    ids.lastCameraDepthTexture = FastPropertyName::LookupOrRegister("_LastCameraDepthTexture");
    ids.lastCameraNormalsTexture = FastPropertyName::LookupOrRegister("_LastCameraNormalsTexture");
    ids.cameraReflectionsTexture = FastPropertyName::LookupOrRegister("_CameraReflectionsTexture");
    ids.cameraGBufferTexture[0] = FastPropertyName::LookupOrRegister("_CameraGBufferTexture0");
    ids.cameraGBufferTexture[1] = FastPropertyName::LookupOrRegister("_CameraGBufferTexture1");
    ids.cameraGBufferTexture[2] = FastPropertyName::LookupOrRegister("_CameraGBufferTexture2");
    ids.cameraGBufferTexture[3] = FastPropertyName::LookupOrRegister("_CameraGBufferTexture3");
    ids.srcBlend = FastPropertyName::LookupOrRegister("_SrcBlend");
    ids.dstBlend = FastPropertyName::LookupOrRegister("_DstBlend");
    // Before the name table exists nothing is registered: try again later.
    s_LightPropertyIDsReady = ids.lightPos >= 0;
    return ids;
}

const DeferredLightPropertyIDs& GetLightPropertyIDs()
{
    return InitializeLightPropertyIDs();
}

// Returns the layers that at least one light leaves out. Example: masks 0xFFFFFFFF and 0xFFFFFEFF
// combine to 0xFFFFFEFF, and the result is 0x100, layer 8.
uint32_t GetLayersExcludedByLights()
{
    uint32_t lit = 0xFFFFFFFFu;
    bool any = false;
    const LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return 0u;
    for (const ListElement& node : *manager)
    {
        const SharedLightData* light = node.lightData;
        // A light with an empty mask lights nothing; counting it would report all 32 layers as
        // excluded.
        if (light == nullptr || light->m_CullingMask == 0)
            continue;
        lit &= light->m_CullingMask;
        any = true;
    }
    // With no usable light the answer is no layers, where the plain complement could not tell that
    // case from lights that cover everything.
    return any ? ~lit : 0u;
}

// Hands stencil bits 3 down to 0 to the first four layers of the mask, lowest layer first.
// Example: mask 0x120 gives layer 5 bit 3 and layer 8 bit 2, with a count of 2.
void BuildLayerStencilTable(LayerStencilTable& table, uint32_t layerMask)
{
    table.layerMask = layerMask;
    table.layerCount = 0;
    for (int layer = 0; layer < 32; ++layer)
    {
        table.stencilBits[layer] = -1;
        if ((layerMask & (1u << layer)) == 0)
            continue;
        if (table.layerCount < 4)
            table.stencilBits[layer] = 3 - table.layerCount;
        // Counts every layer in the mask, also those past the fourth that stay at -1, so a count
        // above 4 tells that the bits did not suffice.
        ++table.layerCount;
    }
}

uint32_t GetLightExcludedStencilBits(uint32_t cullingMask, const LayerStencilTable& table)
{
    // The usual light reaches every layer and needs no stencil bits.
    if (cullingMask == 0xFFFFFFFFu)
        return 0;
    uint32_t bits = 0;
    // Example: with layer 8 on bit 2, a light that leaves out layer 8 gets the value 4. Layers
    // without a bit add nothing.
    for (int layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && table.stencilBits[layer] >= 0)
            bits |= 1u << table.stencilBits[layer];
    return bits;
}

// The mode drives the stencil test and the number of passes in RenderDeferredLight: 0 for a light
// that is not lightmapped, 1 or 2 for lightmapped ones by their lightmapping setting, and 2 for
// area lights. Mode 2 draws twice.
int GetLightLightingMode(const SharedLightData& light)
{
    if (light.m_Type == kLightArea)
        return 2;
    if (light.m_ActuallyLightmapped)
        return light.m_Lightmapping == 1 ? 1 : 2;
    return 0;
}

namespace
{
void FillVisibleLightEntry(VisibleLightEntry& entry, const CulledLight& light, int qualityShadows,
                           const AABB& receiverBounds)
{
    // The entry points into the culled light set, which must therefore stay alive and unresized
    // until the list is released.
    entry.light = &light;
    // The shadow culling of this system precomputes no shadow data, so every
    // shadowed light whose caster culling found casters asks for a shadow
    // job.
    entry.precomputedShadowData = nullptr;
    entry.shadowJob = nullptr;
    // Three conditions must hold: shadows are on in the quality settings, the light asks for them,
    // and some caster was found. Otherwise the job stays null, which later means drawing
    // unshadowed.
    if (qualityShadows != 0 && light.lightData->m_Shadows.m_Type != 0 && LightHasVisibleShadowCasters(light))
        entry.shadowJob = PrepareShadowMapJob(light, receiverBounds);
}
} // namespace

void PrepareVisibleLightList(VisibleLightList& list, const CulledLightSet& activeLights,
                             const CullResults& cullResults, const ShadowCullData*,
                             const AABB& receiverBounds)
{
    // Overwrites the list without freeing it, so a list that was filled before must go through
    // ReleaseVisibleLightList first.
    list = VisibleLightList();
    const QualitySettings* quality = GetQualitySettingsIfExists();
    const int qualityShadows = quality != nullptr ? quality->GetCurrent().shadows : 0;
    const int32_t total = static_cast<int32_t>(activeLights.lights.size());
    // The main light is entry 0 of the culled set. It is left out of the array and kept apart, so
    // that it can be drawn after the others.
    const bool hasMain = cullResults.mainLightIndex >= 0 && total > 0;
    // Sized for every light, though fewer may be used: 4 lights with a main one give an array of 4
    // and a count of at most 3.
    list.entries = total > 0 ? new VisibleLightEntry[static_cast<size_t>(total)] : nullptr;
    for (int32_t i = hasMain ? 1 : 0; i < total; ++i)
    {
        const CulledLight& light = activeLights.lights[static_cast<size_t>(i)];
        // The count advances only for lights that have data, so the entries below it have no gaps.
        if (light.lightData != nullptr)
            FillVisibleLightEntry(list.entries[list.count++], light, qualityShadows, receiverBounds);
    }
    if (hasMain && activeLights.lights[0].lightData != nullptr)
    {
        FillVisibleLightEntry(list.mainLight, activeLights.lights[0], qualityShadows, receiverBounds);
        list.hasMainLight = true;
    }
}

void ReleaseVisibleLightList(VisibleLightList& list)
{
    // Jobs are released before the array that holds their pointers is deleted.
    for (int32_t i = 0; i < list.count; ++i)
        ReleaseShadowMapJob(list.entries[i].shadowJob);
    ReleaseShadowMapJob(list.mainLight.shadowJob);
    delete[] list.entries;
    // Leaves an empty list behind, so the deleted array cannot be reached through it.
    list = VisibleLightList();
}

void RenderDeferredLights(RenderLoop& loop, Material* deferredShadingMaterial, VisibleLightList& lights,
                          RenderTexture* cameraTarget, RenderTexture* const gbuffer[4],
                          const Vector4f& fadeValues, const LayerStencilTable& stencilTable,
                          bool leftoverReceivesShadows)
{
    if (deferredShadingMaterial == nullptr || !IsGfxDevice() || loop.camera == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const DeferredLightPropertyIDs& ids = InitializeLightPropertyIDs();
    // Done before the first light, because DrawLightGeometry only looks the meshes up and draws
    // nothing when one is missing.
    LoadLightVolumeMeshes();
    const QualitySettings* quality = GetQualitySettingsIfExists();
    const int qualityShadows = quality != nullptr ? quality->GetCurrent().shadows : 0;

    ShaderPassContext& globals = GlobalPassContext();
    // Of the four G-buffer textures, index 2 holds the normals and index 3 receives the light. The
    // array itself may be null; the lights then draw into the target already bound.
    RenderTexture* normals = gbuffer != nullptr ? gbuffer[2] : nullptr;
    if (normals != nullptr)
    {
        globals.properties.SetTexture(ids.cameraNormalsTexture, normals);
        globals.properties.SetTexture(ids.lastCameraNormalsTexture, normals);
    }
    RenderTexture* lightBuffer = gbuffer != nullptr ? gbuffer[3] : nullptr;

    // States are asked of the device once per pass from here on.
    s_PassStates = LightPassStates();
    // From this assignment on CachedState remembers states, so it has to follow the reset above.
    s_PassStates.device = &device;
    // Volumes and quads must be filled to reach every pixel they cover. The former setting comes
    // back at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetOddNegativeScale(false);
    // Created outside the cache; it serves the shadow map rendering of each light and the end of
    // the pass.
    const DeviceStencilState* disabledStencil = device.CreateStencilState(
        MakeStencilState(false, 0xFF, 0xFF, kCompareAlways, kStencilKeep, kStencilKeep, kStencilKeep));
    // Saved before the first event, so that changes made by command buffers and by the lights are
    // both undone at the end.
    const SavedDeviceMatrices saved{device.GetWorldMatrix(), device.GetViewMatrix(),
                                    device.GetProjectionMatrix()};
    device.SetWorldMatrix(Matrix4x4f::identity);

    RunCameraEvent(*loop.camera, kCameraEventBeforeLighting);
    for (int32_t i = 0; i < lights.count; ++i)
        RenderDeferredLight(loop, *deferredShadingMaterial, lights.entries[i], qualityShadows, lightBuffer,
                            cameraTarget, disabledStencil, saved, fadeValues, stencilTable,
                            leftoverReceivesShadows, globals);
    // The main light comes last, after every entry of the array.
    if (lights.hasMainLight)
        RenderDeferredLight(loop, *deferredShadingMaterial, lights.mainLight, qualityShadows, lightBuffer,
                            cameraTarget, disabledStencil, saved, fadeValues, stencilTable,
                            leftoverReceivesShadows, globals);

    // Keywords and stencil test still belong to the last light here. Both are reset before the
    // event, so that its command buffers and the passes after it do not inherit them.
    SetShadowsOffKeywords(globals.keywords);
    device.SetStencilState(disabledStencil, 0);
    RunCameraEvent(*loop.camera, kCameraEventAfterLighting);
    device.SetWorldMatrix(saved.world);
    device.SetViewMatrix(saved.view);
    device.SetProjectionMatrix(saved.projection);
    device.SetWireframe(wireframe);
    // Drops the cached handles and turns the caching off again.
    s_PassStates = LightPassStates();
}

// A shadowed light's map (rendered from its job, collected into screen space
// for a directional light) and its shadow values; returns the map to release
// after the light, or null when it is kept or there is none.
static RenderTexture* SetupDeferredLightShadows(RenderLoop& loop, Material& material,
                                                VisibleLightEntry& entry, int qualityShadows,
                                                const DeviceStencilState* disabledStencil,
                                                bool leftoverReceivesShadows, ShaderPassContext& globals,
                                                const DeferredLightPropertyIDs& ids)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *loop.camera;
    const SharedLightData& data = *entry.light->lightData;
    const float range = data.m_Range;
    RenderTexture* releaseAfter = nullptr;
    // A quality level of 1 caps the shadow type at 1: a light of type 2 is drawn as type 1, while
    // a light of type 0 stays at 0.
    const int shadowType = qualityShadows == 1 && data.m_Shadows.m_Type != 0 ? 1 : data.m_Shadows.m_Type;
    SetShadowKeywords(globals.keywords, data.m_Type, shadowType, false, AreSoftShadowsEnabled());
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    // The light drawn before has left its stencil test active, which would cut holes into the
    // shadow map.
    device.SetStencilState(disabledStencil, 0);
    LightShadowData shadowData;
    if (entry.precomputedShadowData != nullptr)
    {
        // A precomputed map is only borrowed: the test further down neither stores nor releases
        // it.
        shadowData = *entry.precomputedShadowData;
        // A directional light's kept texture is its screen-space one.
        if (data.m_Type == kLightDirectional)
            SetShadowKeywords(globals.keywords, data.m_Type, shadowType, true, true);
    }
    else
    {
        // The job cannot be null here. The caller comes in with a job or with precomputed data,
        // and the latter was handled above.
        RenderShadowMapFromJob(*entry.shadowJob, shadowData);
        if (data.m_Type == kLightDirectional && shadowData.shadowMap != nullptr)
        {
            ShadowMapJobHeader& job = *entry.shadowJob;
            BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
            // The matrix and the cascade values must be in place before the collect pass, which
            // turns the map into a screen-space texture with their help.
            values.GetMatrix(kMatWorldToShadow) = shadowData.worldToShadow;
            SetCascadeShaderParams(values, job.worldToShadow, job.splits.count, job.splits.distances,
                                   job.splitSpheres, globals.keywords);
            RenderTexture* screen =
                CollectScreenSpaceShadows(camera, data, shadowData.shadowMap, shadowType, globals);
            if (screen == nullptr)
            {
                // Without the collect pass the light draws unshadowed.
                if (RenderBufferManager* buffers = GetRenderBufferManagerPtr())
                    buffers->ReleaseTempBuffer(shadowData.shadowMap);
                SetShadowsOffKeywords(globals.keywords);
            }
            // From here on the screen-space texture stands for the light's map. If collecting
            // failed it is null, and the block that binds a map below is skipped.
            shadowData.shadowMap = screen;
        }
    }
    // The point light's pass compares against the distances in its cube.
    if (data.m_Type == kLightPoint)
        device.GetBuiltinParamValues().GetVector(kVecLightPositionRange) =
            Vector4f(data.m_WorldPosition.x, data.m_WorldPosition.y, data.m_WorldPosition.z,
                     range != 0.0f ? 1.0f / range : 0.0f);
    RenderTexture* shadowMap = shadowData.shadowMap;
    if (shadowMap != nullptr)
    {
        BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        // Holds the share of light that remains in full shadow: a strength of 0.8 gives 0.2.
        // RenderDeferredLight writes this slot again with the fade values for each pass.
        values.GetVector(kVecLightShadowData) = Vector4f(1.0f - data.m_Shadows.m_Strength, 0.0f, 0.0f, 0.0f);
        // A directional light's matrix was already set for the collect pass, and a point light
        // compares distances in its cube, so only the spot light is left.
        if (data.m_Type == kLightSpot)
            values.GetMatrix(kMatWorldToShadow) = shadowData.worldToShadow;
        if (entry.precomputedShadowData == nullptr)
        {
            // When objects drawn later still receive shadows, the map goes into the loop's cache
            // and is not released after this light. A directional light's map is kept only with
            // cascades on.
            const bool keep =
                leftoverReceivesShadows && !(data.m_Type == kLightDirectional && !AreCascadedShadowMapsOn());
            if (keep)
                StoreShadowData(loop.shadowMapCache, shadowData);
            else
                releaseAfter = shadowMap;
        }
        // Half a texel in texture coordinates: a map 1024 wide gives 0.5 / 1024, about 0.00049.
        // The four vectors below are the corners of a one-texel square around the sample point.
        const float a = shadowMap->GetWidth() > 0 ? 0.5f / static_cast<float>(shadowMap->GetWidth()) : 0.0f;
        const float b = shadowMap->GetHeight() > 0 ? 0.5f / static_cast<float>(shadowMap->GetHeight()) : 0.0f;
        values.GetVector(static_cast<BuiltinShaderVectorParam>(kVecShadowOffsets0 + 0)) =
            Vector4f(-a, -b, 0, 0);
        values.GetVector(static_cast<BuiltinShaderVectorParam>(kVecShadowOffsets0 + 1)) =
            Vector4f(a, -b, 0, 0);
        values.GetVector(static_cast<BuiltinShaderVectorParam>(kVecShadowOffsets0 + 2)) =
            Vector4f(-a, b, 0, 0);
        values.GetVector(static_cast<BuiltinShaderVectorParam>(kVecShadowOffsets0 + 3)) =
            Vector4f(a, b, 0, 0);
        material.SetTexture(ids.shadowMapTexture, shadowMap);
    }
    // Rendering and collecting the map changed the matrices, and the light's geometry needs the
    // camera's own.
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    return releaseAfter;
}

void RenderDeferredLight(RenderLoop& loop, Material& material, VisibleLightEntry& entry, int qualityShadows,
                         RenderTexture* lightBuffer, RenderTexture* cameraTarget,
                         const DeviceStencilState* disabledStencil, const SavedDeviceMatrices& savedMatrices,
                         const Vector4f& fadeValues, const LayerStencilTable& stencilTable,
                         bool leftoverReceivesShadows, ShaderPassContext& globals)
{
    if (entry.light == nullptr || entry.light->lightData == nullptr || loop.camera == nullptr ||
        !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *loop.camera;
    const CulledLight& light = *entry.light;
    const SharedLightData& data = *light.lightData;
    const DeferredLightPropertyIDs& ids = InitializeLightPropertyIDs();
    // Only these two types have a closed mesh that can be marked in the stencil.
    const bool volumeLight = data.m_Type == kLightSpot || data.m_Type == kLightPoint;

    // 1-3. Mode, keywords, light matrix and cookie.
    const int mode = GetLightLightingMode(data);
    SetLightKeywords(data, globals.keywords);
    Matrix4x4f lightMatrix;
    // Types without a light matrix leave the slot as the light before set it.
    if (ComputeDeferredLightMatrix(data, lightMatrix))
        device.GetBuiltinParamValues().GetMatrix(kMatLightMatrix0) = lightMatrix;
    SetLightCookieTexture(data, material);

    // 4. The light's values.
    const bool asQuad = data.m_Type == kLightDirectional || (light.intersectsNear && light.intersectsFar);
    const float range = data.m_Range;
    // The quad is used for directional lights and for volumes that cross both the near and the far
    // plane, where neither the front nor the back faces would cover the light's whole area on
    // screen.
    globals.properties.SetFloat(ids.lightAsQuad, false, asQuad ? 1.0f : 0.0f);
    // The fourth value is the inverse of the squared range, 0.01 for a range of 10. The point
    // light's shadow slot holds the plain inverse, 0.1 for the same light. A range of 0 gives 0 in
    // both.
    globals.properties.SetVector(ids.lightPos, data.m_WorldPosition.x, data.m_WorldPosition.y,
                                 data.m_WorldPosition.z, range != 0.0f ? 1.0f / (range * range) : 0.0f);
    globals.properties.SetVector(ids.lightDir, data.m_Direction.x, data.m_Direction.y, data.m_Direction.z,
                                 0.0f);
    globals.properties.SetVector(ids.lightColor, data.m_FinalColor.x, data.m_FinalColor.y,
                                 data.m_FinalColor.z, data.m_FinalColor.w);
    SetMaterialTexture(material, FastPropertyName::LookupOrRegister("_LightTextureB0"),
                       GetBuiltinAttenuationTexture());

    // 5. Shadows.
    RenderTexture* releaseAfter = nullptr;
    // Either a job may be rendered under the current quality, or there is no job but a precomputed
    // map. Every other combination draws unshadowed.
    const bool drawShadows = (qualityShadows != 0 && entry.shadowJob != nullptr) ||
                             (entry.shadowJob == nullptr && entry.precomputedShadowData != nullptr);
    if (drawShadows)
        releaseAfter = SetupDeferredLightShadows(loop, material, entry, qualityShadows, disabledStencil,
                                                 leftoverReceivesShadows, globals, ids);
    else
        SetShadowsOffKeywords(globals.keywords);
    (void)savedMatrices;

    // 6. The light buffer with the camera target's depth.
    if (lightBuffer != nullptr)
    {
        // Bound after the shadows, since rendering a map changes the target. The depth surface
        // comes from the camera's target, as the depth and stencil tests below need what the
        // G-buffer pass left there.
        RenderSurfaceBase* color = lightBuffer->GetColorSurface();
        RenderSurfaceBase* depth =
            cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : device.GetBackBufferDepthSurface();
        // Switched only when something differs: consecutive lights without shadows keep the same
        // target.
        if (color != nullptr &&
            (device.GetActiveRenderColorSurface(0) != color || device.GetActiveRenderDepthSurface() != depth))
            GraphicsHelper::SetRenderTargets(device, 1, &color, depth, 0, -1, 0);
    }

    // 7. Stencil marking of closed volumes.
    const uint32_t excludedBits = GetLightExcludedStencilBits(light.cullingMask, stencilTable);
    // Marking counts faces behind the scene, so the volume must not be cut open by the near or far
    // plane. It is also limited to mode 0, which has a single pass.
    const bool marked = mode == 0 && volumeLight && !light.intersectsNear && !light.intersectsFar;
    if (marked)
    {
        // Must run before the light's own pass, which tests the mark made here. The volume is
        // drawn once to set it.
        const VertexChannelBindings* markPass = MarkVolumeInStencil(device, globals, excludedBits, 192);
        DrawLightGeometry(loop, light, data.m_WorldPosition, data.m_WorldToLight, false, markPass);
        // Marking switched colour writes off, so they are turned back on here.
        device.SetBlendState(GetBlendState(device, MakeBlendState(0xF)));
    }

    // 8. One pass, two in mode 2.
    const bool hdr = camera.GetIsHDRActiveForRender();
    // When the near plane cuts the volume its front faces are partly missing. The back faces are
    // drawn then, with a "greater" test that keeps pixels whose surface lies in front of them.
    // Otherwise the front faces are drawn with "less or equal".
    const bool inside = volumeLight && light.intersectsNear && !light.intersectsFar;
    GfxRasterState raster{};
    raster.cullMode = inside ? kCullFront : kCullBack;
    GfxDepthState depthState{};
    depthState.depthWrite = 0;
    depthState.depthFunc = inside ? kCompareGreater : kCompareLessEqual;
    // In mode 2 the fade values are split between the passes: the first gets the last two in the
    // shadow data, the second in the lightmap fade.
    const int passCount = mode == 2 ? 2 : 1;
    for (int i = 0; i < passCount; ++i)
    {
        const bool second = i == 1;
        BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        values.GetVector(kVecLightmapFade) =
            second ? Vector4f(fadeValues.x, fadeValues.y, fadeValues.z, fadeValues.w)
                   : Vector4f(fadeValues.x, fadeValues.y, 0.0f, 0.0f);
        values.GetVector(kVecLightShadowData) =
            second ? Vector4f(1.0f - data.m_Shadows.m_Strength, fadeValues.y, 0.0f, 0.0f)
                   : Vector4f(1.0f - data.m_Shadows.m_Strength, fadeValues.y, fadeValues.z, fadeValues.w);
        // Both factors must be set before SetPass, which applies the material's values. In HDR
        // both are 1 and the light adds up; otherwise the destination factor is 0.
        SetMaterialFloat(material, ids.srcBlend, hdr ? 1.0f : 2.0f);
        SetMaterialFloat(material, ids.dstBlend, hdr ? 1.0f : 0.0f);
        const VertexChannelBindings* pass = material.SetPass(0, globals, 0);

        uint32_t readMask = mode == 1 ? 192 : 128;
        uint32_t reference = mode == 1 || (mode == 2 && i == 0) ? 64 : 0;
        // Excluded bits are read but not put into the reference, so they must be 0 in the pixel.
        // Example: mode 1 with excluded bits 4 has read mask 196 and final reference 128 + 64 =
        // 192; a pixel on the excluded layer holds 196 and fails.
        readMask |= excludedBits;
        uint8_t writeMask = 0xFF;
        uint8_t op = kStencilKeep;
        if (marked)
        {
            // Only marked pixels are lit: mask and final reference both become 128 + 16 = 144 when
            // no layer is excluded. The zero operation on pass and on both kinds of failure wipes
            // the mark as the light is drawn, leaving bit 16 free for the next light.
            readMask |= 16;
            reference |= 16;
            writeMask = 16;
            op = kStencilZero;
        }
        const DeviceStencilState* stencil =
            GetStencilState(device, MakeStencilState(true, static_cast<uint8_t>(readMask), writeMask,
                                                     kCompareEqual, op, op, op));
        // These states follow SetPass, so the light's own stencil, cull and depth settings are in
        // force when the geometry is drawn.
        device.SetStencilState(stencil, static_cast<int>(128 + reference));
        device.SetRasterState(GetRasterState(device, raster));
        device.SetDepthState(GetDepthState(device, depthState));
        DrawLightGeometry(loop, light, data.m_WorldPosition, data.m_WorldToLight, asQuad, pass);
    }

    // 9.
    if (releaseAfter != nullptr)
        GetRenderBufferManager().ReleaseTempBuffer(releaseAfter);
}

void DrawLightGeometry(RenderLoop& loop, const CulledLight& light, const Vector3f& position,
                       const Matrix4x4f& worldToLight, bool forceQuad, const VertexChannelBindings* pass)
{
    if (light.lightData == nullptr || loop.camera == nullptr || !IsGfxDevice())
        return;
    const SharedLightData& data = *light.lightData;
    const int type = data.m_Type;
    if (type == kLightDirectional || forceQuad || (type != kLightSpot && type != kLightPoint))
    {
        // The rectangle holds x, y, width and height in viewport units: (0.25, 0.5, 0.5, 0.25)
        // spans x 0.25 to 0.75 and y 0.5 to 0.75. The corner rays are taken just past the near
        // plane.
        const Vector4f& r = light.screenRect;
        DrawViewportQuad(loop, pass, r.x, r.x + r.z, r.y, r.y + r.w,
                         loop.camera->GetProjectionNear() * 1.001f);
        return;
    }
    Mesh* mesh = nullptr;
    Matrix4x4f matrix;
    if (type == kLightSpot)
    {
        mesh = ResolveMesh(s_Pyramid);
        // A matrix without an inverse, from a zero scale for instance, gives no volume, and the
        // light is skipped.
        if (!InvertMatrix4x4General(worldToLight, matrix))
            return;
        // Range divided by the cotangent is range times the tangent of half the angle: range 10
        // and cotangent 2 give a side scale of 5. A cotangent of 0 is taken as 1 to avoid the
        // division.
        const float cotangent = data.m_CotanHalfSpotAngle != 0.0f ? data.m_CotanHalfSpotAngle : 1.0f;
        const float side = data.m_Range / cotangent;
        matrix.Scale(Vector3f(side, side, data.m_Range));
    }
    else
    {
        // The mesh is chosen by the light's height on screen: above a quarter of the viewport the
        // icosphere is used, up to and including a quarter the icosahedron.
        mesh = ResolveMesh(light.screenRect.w > 0.25f ? s_Icosphere : s_Icosahedron);
        matrix.SetTranslate(position);
        matrix.Scale(Vector3f(data.m_Range, data.m_Range, data.m_Range));
    }
    if (mesh == nullptr)
        return;
    // The mesh is uploaded on its first draw, and again whenever its rendering data is gone.
    if (mesh->GetSharedMeshRenderingDataPointer() == nullptr)
        mesh->UploadToGfxDevice();
    // Volumes use their own channel bindings; the caller's pass bindings serve only the quad.
    DrawMeshWithMatrix(LightVolumeBindings(), *mesh, matrix, -1, 1);
}

void DrawViewportQuad(RenderLoop& loop, const VertexChannelBindings* pass, float x0, float x1, float y0,
                      float y1, float distance)
{
    if (loop.camera == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const Camera& camera = *loop.camera;
    // The quad replaces the device's matrices with a unit orthographic projection, so it saves
    // them itself and puts them back for the geometry that follows.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    SetUnitOrthoProjection(false, device, 0.0f, camera.GetProjectionFar());
    device.ImmediateBegin(kPrimitiveQuads, pass);
    // The corners go once around the rectangle. Their order fixes which side is the front, and the
    // light pass culls back faces.
    const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    for (const auto& corner : corners)
    {
        const Vector3f ray = camera.ViewportToCameraPoint(Vector3f(corner[0], corner[1], distance));
        // The camera-space point travels as a texture coordinate, so that interpolation gives each
        // pixel its own view ray. It has to be sent before the vertex it belongs to.
        device.ImmediateTexCoordAll(ray.x, ray.y, ray.z);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
}

const VertexChannelBindings* MarkVolumeInStencil(GfxDevice& device, ShaderPassContext& properties,
                                                 uint32_t excludedBits, uint32_t referenceBits)
{
    Material* material = Material::GetDefaultMaterial();
    const VertexChannelBindings* pass = material != nullptr ? material->SetPass(0, properties, 0) : nullptr;
    // No colour is written; this pass is only for the stencil.
    device.SetBlendState(GetBlendState(device, MakeBlendState(0)));
    GfxRasterState raster{};
    raster.cullMode = kCullOff;
    device.SetRasterState(GetRasterState(device, raster));
    GfxDepthState depth{};
    depth.depthWrite = 0;
    depth.depthFunc = kCompareLessEqual;
    device.SetDepthState(GetDepthState(device, depth));
    // Each face that fails the depth test inverts bit 16. A surface inside the volume lies behind
    // the front face and before the back face, so it is inverted once and marked. In front of the
    // volume both faces fail and the bit returns to 0; behind it both pass and nothing changes.
    // With layers excluded, pixels whose stencil byte equals the full reference, such as 196 for
    // excluded bits 4, are left out.
    const DeviceStencilState* stencil = GetStencilState(
        device, MakeStencilState(true, 0xFF, 0x10, excludedBits != 0 ? kCompareNotEqual : kCompareAlways,
                                 kStencilKeep, kStencilKeep, kStencilInvert));
    device.SetStencilState(stencil, static_cast<int>(excludedBits | referenceBits));
    // Returned for the draw that must follow while these states are active.
    return pass;
}

Texture* SetLightCookieTexture(const SharedLightData& light, Material& material)
{
    Texture* cookie = light.m_HasCookie ? light.GetCookie() : nullptr;
    if (cookie == nullptr)
    {
        // The default cookie is remembered by ID and looked up each time, so a destroyed one is
        // fetched again from the render settings.
        Object* cached = s_SpotCookieID != 0 ? InstanceIDToObject(s_SpotCookieID, 0) : nullptr;
        cookie = cached != nullptr ? static_cast<Texture*>(cached) : nullptr;
        if (cookie == nullptr)
        {
            // Any light without a cookie of its own gets this default, whatever its type. If the
            // settings have none, the material's slot is cleared and null is returned.
            const RenderSettings* settings = GetRenderSettings();
            cookie = settings != nullptr ? settings->GetDefaultSpotCookie() : nullptr;
            s_SpotCookieID = cookie != nullptr ? cookie->GetInstanceID() : 0;
        }
    }
    SetMaterialTexture(material, InitializeLightPropertyIDs().lightTexture0, cookie);
    return cookie;
}

void LoadLightVolumeMeshes()
{
    struct Slot
    {
        PPtr<Mesh>* mesh;
        const char* name;
    } slots[3] = {
        {&s_Icosahedron, "icosahedron.fbx"}, {&s_Icosphere, "icosphere.fbx"}, {&s_Pyramid, "pyramid.fbx"}};
    for (const Slot& slot : slots)
    {
        // Only a missing or destroyed mesh is fetched, so calling this at the start of every light
        // pass costs three lookups.
        if (ResolveMesh(*slot.mesh) != nullptr)
            continue;
        *slot.mesh = PPtr<Mesh>(GetBuiltinMesh(slot.name));
    }
}

// Like the two getters below, returns null until LoadLightVolumeMeshes has run, and again once the
// mesh has been destroyed.
Mesh* GetLightVolumeIcosahedron()
{
    return ResolveMesh(s_Icosahedron);
}

Mesh* GetLightVolumeIcosphere()
{
    return ResolveMesh(s_Icosphere);
}

Mesh* GetLightVolumePyramid()
{
    return ResolveMesh(s_Pyramid);
}
