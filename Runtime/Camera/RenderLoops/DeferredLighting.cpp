/*
 * Supplies the data that deferred lighting works from: cached shader property IDs, a mapping of
 * layers to stencil bits, a light's lighting mode and the list of visible lights. Layers that some
 * light leaves out can be given one of four stencil bits, and a light's culling mask is then
 * turned into the bits of the layers it must not touch. The light list borrows its lights from
 * ActiveLights but owns its array and shadow jobs, so each PrepareVisibleLightList needs a
 * matching ReleaseVisibleLightList.
 */
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

namespace
{
DeferredLightPropertyIDs s_LightPropertyIDs;
bool s_LightPropertyIDsReady = false;
} // namespace

// The reference names the same static table on every call. Until the first ID registers, each call
// repeats all the lookups, and callers may see negative IDs.
const DeferredLightPropertyIDs& InitializeLightPropertyIDs()
{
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

// A layer is reported when at least one light skips it. Masks 0xFFFFFFFF and 0xFFFFFEFF combine to
// 0xFFFFFEFF, whose complement 0x100 names layer 8. Without lights the result is 0.
uint32_t GetLayersExcludedByLights()
{
    uint32_t lit = 0xFFFFFFFFu;
    bool any = false;
    for (const SharedLightData* light : GetLightManager().GetAllLights())
    {
        // A light with an empty mask lights nothing; counting it would clear every bit and report
        // all 32 layers as excluded.
        if (light == nullptr || light->m_CullingMask == 0)
            continue;
        lit &= light->m_CullingMask;
        any = true;
    }
    return any ? ~lit : 0u;
}

// The first four layers of the mask, lowest first, get stencil bits 3 down to 0. For mask 0x500,
// layer 8 gets bit 3 and layer 10 gets bit 2.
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
        // Counts layers past the fourth too, although they keep -1, so a layerCount above 4 tells
        // that some layers in the mask have no bit.
        ++table.layerCount;
    }
}

// Continuing with layer 8 on bit 3 and layer 10 on bit 2, a light that leaves out only layer 8
// yields 8, and one that leaves out both yields 12. Layers without a stencil bit add nothing.
uint32_t GetLightExcludedStencilBits(uint32_t cullingMask, const LayerStencilTable& table)
{
    if (cullingMask == 0xFFFFFFFFu)
        return 0;
    uint32_t bits = 0;
    for (int layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && table.stencilBits[layer] >= 0)
            bits |= 1u << table.stencilBits[layer];
    return bits;
}

// The type is tested first, so an area light gives 2 whatever its lightmapping fields hold. Other
// lights give 0 unless they are actually lightmapped.
int GetLightLightingMode(const SharedLightData& light)
{
    if (light.m_Type == kLightArea)
        return 2;
    if (light.m_ActuallyLightmapped)
        return light.m_Lightmapping == 1 ? 1 : 2;
    return 0;
}

// When there is a main light it is expected at index 0 of the active lights; it goes into
// mainLight and stays out of the entries. Three lights with a main one give two entries. The
// entries point into activeLights, which must outlive the list and not be resized meanwhile.
void PrepareVisibleLightList(VisibleLightList& list, const ActiveLights& activeLights, const CullResults& cullResults,
                             const ShadowCullData*, const AABB&)
{
    // Overwrites the list without freeing its array, so a list filled earlier must be released
    // first.
    list = VisibleLightList();
    const int32_t total = static_cast<int32_t>(activeLights.lights.size());
    const bool hasMain = cullResults.mainLightIndex >= 0 && total > 0;
    // Sized for every active light; lights without data are skipped, so count can end up smaller
    // than the array and is the only valid bound for reading it.
    list.entries = total > 0 ? new VisibleLightEntry[static_cast<size_t>(total)] : nullptr;
    for (int32_t i = hasMain ? 1 : 0; i < total; ++i)
    {
        const ActiveLight& light = activeLights.lights[static_cast<size_t>(i)];
        if (light.lightData == nullptr)
            continue;
        list.entries[list.count++].light = &light;
    }
    if (hasMain && activeLights.lights[0].lightData != nullptr)
    {
        list.mainLight.light = &activeLights.lights[0];
        list.hasMainLight = true;
    }
}

// The shadow jobs are released while their entries still exist, then the array is deleted. The
// final reset keeps the list from holding on to freed memory.
void ReleaseVisibleLightList(VisibleLightList& list)
{
    for (int32_t i = 0; i < list.count; ++i)
        ReleaseShadowMapJob(list.entries[i].shadowJob);
    ReleaseShadowMapJob(list.mainLight.shadowJob);
    delete[] list.entries;
    list = VisibleLightList();
}

void RenderDeferredLights(RenderLoop&, Material*, VisibleLightList&, RenderTexture*, RenderTexture* const[4],
                          const Vector4f&, const LayerStencilTable&, bool)
{
}

void RenderDeferredLight(RenderLoop&, Material&, VisibleLightEntry&, int, RenderTexture*, RenderTexture*,
                         const DeviceStencilState*, const SavedDeviceMatrices&, const Vector4f&,
                         const LayerStencilTable&, bool, ShaderPassContext&)
{
}

void DrawLightGeometry(RenderLoop&, const ActiveLight&, const Vector3f&, const Matrix4x4f&, bool,
                       const VertexChannelBindings*)
{
}

void DrawViewportQuad(RenderLoop&, const VertexChannelBindings*, float, float, float, float, float)
{
}

const VertexChannelBindings* MarkVolumeInStencil(GfxDevice&, ShaderPassContext&, uint32_t, uint32_t)
{
    return nullptr;
}

Texture* SetLightCookieTexture(const SharedLightData&, Material&)
{
    return nullptr;
}

void LoadLightVolumeMeshes()
{
}

Mesh* GetLightVolumeIcosahedron()
{
    return nullptr;
}
Mesh* GetLightVolumeIcosphere()
{
    return nullptr;
}
Mesh* GetLightVolumePyramid()
{
    return nullptr;
}
