/*
 * Draws a camera's opaque queue by light pre-pass. DoPrePassRenderLoop drives the stages and
 * PrePassRun carries what they share: the sorted order, the receiver bounds, the layer table, the
 * light list and the buffers. The base pass writes a normals buffer and a stencil classification
 * per object, the lights then accumulate in a light buffer over chosen stencil values, and the
 * final pass draws the objects again with that buffer as a global texture. The order is fixed: the
 * light list needs the receiver bounds the base pass gathers, and the lights need its normals and
 * depth. Objects whose shader has no sub-shader for this path are handed back in the leftovers
 * queue.
 */
#include "Runtime/Camera/CameraShadowMapCache.h"
#include "Runtime/RenderLoops/PrePassRenderLoop.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferList.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/RenderLoops/CameraRenderEvent.h"
#include "Runtime/RenderLoops/DeferredLighting.h"
#include "Runtime/RenderLoops/DeferredReflections.h"
#include "Runtime/RenderLoops/DeferredShadingSupport.h"
#include "Runtime/Camera/DrawBatcher.h"
#include "Runtime/RenderLoops/DrawState.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/RenderLoops/RenderObjectSorting.h"
#include "Runtime/Lighting/Light/RenderNodeHelpers.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/GfxDevice/DeviceMatricesScope.h"
#include "Runtime/Lighting/Light/ForwardLights.h"
#include "Runtime/Lighting/Light/LightmapSettings.h"
#include "Runtime/Lighting/Light/ReflectionProbeManager.h"
#include "Runtime/Lighting/Light/ReflectionProbeSelection.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Lighting/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Lighting/Shadows/ShadowMapJob.h"
#include "Runtime/Lighting/Shadows/ShadowMapRendering.h"
#include "Runtime/Lighting/Shadows/ShadowShaderState.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
// Serves two ends: the untouched value of the receiver bounds, which HasReceivers tests for, and
// the unbounded box of the default reflection.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Slot numbers looked up by name once and then reused for each write. A negative slot is passed
// over by SetBuiltinVector, so a failed lookup needs no check at the callers.
struct BuiltinVectorSlots
{
    int ambient = FindBuiltinVectorParamSlot("orvex_Ambient");
    int lightmapFade = FindBuiltinVectorParamSlot("orvex_LightmapFade");
    int shadowFadeCenterAndType = FindBuiltinVectorParamSlot("orvex_ShadowFadeCenterAndType");
    int lightShadowData = FindBuiltinVectorParamSlot("_LightShadowData");
    // The index order matters: PrePassRenderLight writes the half-texel corners as (-,-), (+,-),
    // (-,+), (+,+) into slots 0 to 3.
    int shadowOffsets[4] = {
        FindBuiltinVectorParamSlot("_ShadowOffsets0"), FindBuiltinVectorParamSlot("_ShadowOffsets1"),
        FindBuiltinVectorParamSlot("_ShadowOffsets2"), FindBuiltinVectorParamSlot("_ShadowOffsets3")};
};

// The table is built on the first call rather than at program start, so the name lookups run when
// rendering first needs them and are not repeated.
const BuiltinVectorSlots& Slots()
{
    static const BuiltinVectorSlots s_Slots;
    return s_Slots;
}

// Writes straight into the device's parameter values and flushes nothing. Code that has draws
// waiting in a DrawBatcher must flush before it changes a value those draws read, as
// PushReflectionProbes does before Apply.
void SetBuiltinVector(GfxDevice& device, int slot, const Vector4f& value)
{
    if (slot >= 0)
        device.GetBuiltinParamValues().vectors[slot] = value;
}

// The names of the global properties the loop publishes.
struct PrePassPropertyNames
{
    int32_t lightBuffer = FastPropertyName::LookupOrRegister("_LightBuffer");
    int32_t cameraDepth = FastPropertyName::LookupOrRegister("_CameraDepthTexture");
    int32_t lastCameraDepth = FastPropertyName::LookupOrRegister("_LastCameraDepthTexture");
    int32_t cameraNormals = FastPropertyName::LookupOrRegister("_CameraNormalsTexture");
    int32_t lastCameraNormals = FastPropertyName::LookupOrRegister("_LastCameraNormalsTexture");
};

// Registers the names on first use and keeps the IDs for the life of the process, so publishing a
// texture costs no string lookup.
const PrePassPropertyNames& PropertyNames()
{
    static const PrePassPropertyNames s_Names;
    return s_Names;
}

// Publishes through the global pass context, with a neutral scale of 1 and offset of 0. The
// texture stays set there until something overwrites it; a negative ID is ignored.
void SetGlobalTexture(int32_t nameID, const Texture* texture)
{
    if (nameID < 0)
        return;
    const float scale[2] = {1.0f, 1.0f};
    const float offset[2] = {0.0f, 0.0f};
    GlobalPassContext().properties.SetTextureWithScaleAndOffset(nameID, texture, scale, offset);
}

// Runs the camera's command buffers for one event with the same pass context the loop uses, so
// what they change in it is seen by the stages that follow. Callers flush their batcher first
// where the event must come after the draws.
void RunCameraEvent(Camera& camera, int event)
{
    if (CommandBufferList* list = camera.GetCommandBuffers())
        ExecuteCommandBuffers(list, event, GlobalPassContext());
}

// Holds bare pointers into the queue and the order array. Both, and this record itself, must stay
// alive and unmoved until the fence of the job has been synced.
struct SortJobData
{
    const RenderObjectData* queue;
    int32_t* indices;
    size_t count;
    bool opaqueSort;
};

// Sorts the index array and leaves the queue entries where they are, so pointers to entries stay
// good and the later passes can all walk the same order.
void RunSortJob(void* userData)
{
    const SortJobData& job = *static_cast<const SortJobData*>(userData);
    SortRenderObjectsParallel(job.queue, job.indices, job.count, job.opaqueSort);
}

// The light pre-pass subshader of an entry (its chosen one when set), or -1.
int ResolvePrePassSubShader(RenderObjectData& entry)
{
    const Tintforge::RuntimeShader* runtime =
        entry.shader != nullptr ? entry.shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return -1;
    int subShader = entry.GetSubShaderIndex();
    // An entry without a chosen sub-shader gets one here and keeps it, so the final pass finds the
    // choice the base pass made. A shader lacking this path returns before the entry is written,
    // and the entry goes to the leftovers with its sub-shader still open.
    if (subShader == kSubShaderIndexUnset)
    {
        subShader = runtime->renderPathSubShader[Tintforge::kPathLegacyDeferred];
        if (subShader < 0)
            return -1;
        // The same 16 bits also carry the odd-negative-scale flag, so it is masked out of the old
        // value and joined to the new index. Plain assignment would lose the mirroring that
        // SetWorldTransformSign needs.
        entry.subShaderIndex = static_cast<uint16_t>((entry.subShaderIndex & kSubShaderOddNegativeScaleBit) |
                                                     static_cast<uint16_t>(subShader));
    }
    // The index may have been stored earlier by other code, so it is checked against this shader's
    // list. SubShaderOf indexes without a check and relies on this.
    if (subShader >= static_cast<int>(runtime->subShaders.size()))
        return -1;
    return subShader;
}

// Expects an index that ResolvePrePassSubShader returned as non-negative for this same entry; that
// call has already established that the shader and its runtime data exist.
const Tintforge::SubShader* SubShaderOf(const RenderObjectData& entry, int subShader)
{
    return entry.shader->GetRuntimeShader()->subShaders[static_cast<size_t>(subShader)];
}

// Answers true for a shader without runtime data; batching is refused only when the runtime
// shader's mode disables it.
bool AllowsBatching(const Shader& shader)
{
    const Tintforge::RuntimeShader* runtime = shader.GetRuntimeShader();
    return runtime == nullptr || runtime->GetBatchingMode() != Tintforge::kBatchingDisabled;
}

// Elements 0 to 2 are the minimum and 3 to 5 the maximum. Starting from the inverted infinite box
// needs no special first case: a box with centre x 5 and extent x 2 turns (+inf, -inf) into 3 and
// 7, and a second one from 1 to 4 widens that to 1 and 7.
void GrowBounds(float bounds[6], const AABB& box)
{
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    const float lo[3] = {c.x - e.x, c.y - e.y, c.z - e.z};
    const float hi[3] = {c.x + e.x, c.y + e.y, c.z + e.z};
    for (int i = 0; i < 3; ++i)
    {
        bounds[i] = std::min(bounds[i], lo[i]);
        bounds[3 + i] = std::max(bounds[3 + i], hi[i]);
    }
}

// Takes a texture from the shared pool, so it has to be returned there rather than deleted.
// Returns null when there is no pool or it yields nothing, which callers must handle.
RenderTexture* MakeTemporary(int width, int height, int colorFormat, const char* name)
{
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    if (manager == nullptr)
        return nullptr;
    RenderTexture* texture = manager->GetTempBuffer(width, height, 0, colorFormat, 0, 0, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    texture->SetFilterMode(0);
    // Created at once because the callers go on to ask for its surfaces and bind them.
    texture->Create();
    return texture;
}

// Colour and depth need not belong to the same texture: the base pass draws into the normals
// buffer's colour while testing against the camera target's depth. The owner is the texture
// entered for the one colour slot.
void ActivateSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth, RenderTexture* owner,
                      uint32_t flags)
{
    RenderTargetSetup setup;
    SetRenderTargetSurfaces(setup, 1, &color, depth, 0, -1, flags);
    RenderTexture* textures[1] = {owner};
    ApplyRenderTargetSetup(setup, textures);
}

// A camera without a created target falls back to the back buffer's depth.
RenderSurfaceBase* TargetDepthSurface(GfxDevice& device, RenderTexture* target)
{
    if (target != nullptr && target->IsCreated())
        return target->GetDepthSurface();
    return device.GetBackBufferDepthSurface();
}

// The slot of a named built-in texture (-1 when the table has no such name).
int BuiltinTextureIndex(const char* name)
{
    // A linear search with string compares, fit for setup only; the callers keep the result in
    // function-local statics so it runs once per name.
    for (int i = 0; i < kBuiltinTexParamCount; ++i)
    {
        const char* entry = GetBuiltinTexParamName(i);
        // A null entry in the name table is passed over before strcmp could read it.
        if (entry != nullptr && std::strcmp(entry, name) == 0)
            return i;
    }
    return -1;
}

// The slot of a named built-in matrix (-1 when the table has no such name).
int BuiltinMatrixIndex(const char* name)
{
    // Works as BuiltinTextureIndex does, over the matrix table; the caller here keeps the result
    // in a static too.
    for (int i = 0; i < kBuiltinMatrixParamCount; ++i)
    {
        const char* entry = GetBuiltinMatrixParamName(i);
        if (entry != nullptr && std::strcmp(entry, name) == 0)
            return i;
    }
    return -1;
}

// Used for light geometry. Depth writes stay off so that drawing a light volume leaves the
// objects' depth intact for the lights after it and for the final pass.
void SetDepthAndRaster(GfxDevice& device, int depthFunc, int cullMode)
{
    GfxDepthState depth{};
    depth.depthWrite = 0;
    depth.depthFunc = static_cast<uint8_t>(depthFunc);
    device.SetDepthState(device.CreateDepthState(depth));
    GfxRasterState raster{};
    raster.cullMode = cullMode;
    device.SetRasterState(device.CreateRasterState(raster));
}
} // namespace

Material* GetPrePassLightingMaterial()
{
    // The kept material is used again only while its instance ID still
    // names it.
    static Object* s_Material = nullptr;
    // The ID is kept beside the pointer so that a destroyed material can be noticed without
    // touching its memory.
    static int32_t s_MaterialID = 0;
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    BuiltinShaderSettings& builtin =
        settings->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting);
    // Without a shader set for legacy deferred lighting there is no material, and PrePassLighting
    // then skips the whole stage.
    if (static_cast<Object*>(builtin.shader) == nullptr)
        return nullptr;
    // Looking the ID up must lead back to the very same object. When it does not, the pointer is
    // stale and is dropped before GetMaterial sees it.
    if (s_Material != nullptr && InstanceIDToObject(s_MaterialID, 0) != s_Material)
        s_Material = nullptr;
    // Remembered so that the check further down can tell a material that was carried over from one
    // that was made in this call.
    Object* before = s_Material;
    // PrePassRenderLight picks pass 0 or pass 1 of this material, depending on HDR, so it needs
    // both.
    builtin.GetMaterial(s_Material, 2);
    Material* material = static_cast<Material*>(s_Material);
    s_MaterialID = material != nullptr ? material->GetInstanceID() : 0;
    if (material == nullptr)
        return nullptr;
    // A shader with too few passes leaves the kept material on its old one.
    if (before == s_Material && material->GetShaderInstanceID() != builtin.shader.GetInstanceID())
        return nullptr;
    return material;
}

// ---- Reflection-probe records

ReflectionProbeProperties::ReflectionProbeProperties()
{
    // Clears the whole object, not field by field, because operator== compares raw bytes: any byte
    // that no field covers must start out equal in two records. It also gives the second probe its
    // zero defaults.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

// Fills the first probe alone and leaves the second zeroed. With the centre at zero, the infinite
// extents make Apply write a box from -inf to +inf, so no position falls outside it.
ReflectionProbeProperties ReflectionProbeProperties::ForDefaultReflection()
{
    ReflectionProbeProperties record;
    const DefaultReflectionData& reflection = GetReflectionProbes().defaultReflection;
    Probe& probe = record.probes[0];
    probe.texture = reflection.texture;
    probe.hdrDecode = reflection.hdrDecode;
    probe.boxExtents = Vector3f(kInfinity, kInfinity, kInfinity);
    // The one probe takes the whole weight.
    probe.blend = 1.0f;
    return record;
}

// Packs the selected pair into the layout Apply pushes. The box projection value travels as the
// fourth component of the probe position.
ReflectionProbeProperties ReflectionProbeProperties::FromProbes(const RendererReflectionProbes& probes)
{
    ReflectionProbeProperties record;
    for (int i = 0; i < 2; ++i)
    {
        const ReflectionProbeSample& sample = probes.samples[i];
        Probe& probe = record.probes[i];
        probe.texture = sample.textureID;
        probe.hdrDecode = sample.hdrDecode;
        probe.boxCenter = sample.boxCenter;
        probe.boxExtents = sample.boxExtents;
        probe.probePosition =
            Vector4f(sample.position.x, sample.position.y, sample.position.z, sample.boxProjection);
    }
    // One weight describes the mix of the two probes, so it is stored with the first; Apply writes
    // a constant 1 in the same place for the second.
    record.probes[0].blend = probes.blendWeight;
    return record;
}

// Three cases: no manager gives the scene's default reflection; probes switched off or no cube
// probes gives the manager's default data; otherwise the renderer's bounds, anchor and usage
// choose up to two probes.
ReflectionProbeProperties ReflectionProbeProperties::GetNodeReflectionProbes(const BaseRenderer& renderer,
                                                                             const AABB& worldBounds)
{
    const ReflectionProbeManager* manager = GetReflectionProbeManager();
    if (manager == nullptr)
        return ForDefaultReflection();
    // Without cube probes the selection ends in the default data whatever
    // the renderer's anchor and usage.
    if (renderer.m_ReflectionProbeUsage == kReflectionProbesOff || manager->GetCubeBounds().empty())
        return FromProbes(manager->GetDefaultProbeData());
    RendererReflectionProbes probes;
    const Transform* anchor = renderer.m_ProbeAnchor;
    GetRendererReflectionProbes(*manager, worldBounds, anchor, renderer.m_ReflectionProbeUsage, probes);
    return FromProbes(probes);
}

// False means that GetNodeReflectionProbes gives the same record for every renderer, since it then
// takes one of its two default branches.
bool ReflectionProbeProperties::VaryByObject()
{
    const ReflectionProbeManager* manager = GetReflectionProbeManager();
    return manager != nullptr && !manager->GetCubeBounds().empty();
}

// Skips the push when the coefficients are byte for byte those applied last, which keeps runs of
// objects with equal ambient in one batch. The haveSH flag covers the first call, when lastSH
// holds nothing that was applied.
void PushedProbeRecords::PushSH(const SHProperties& sh, DrawBatcher& batcher, GfxDevice& device)
{
    if (haveSH && std::memcmp(sh.coefficients, lastSH.coefficients, sizeof(sh.coefficients)) == 0)
        return;
    // Queued draws were added under the old coefficients and must go out before the device values
    // change.
    batcher.Flush();
    sh.Apply(device);
    lastSH = sh;
    haveSH = true;
}

// Same scheme as PushSH for the probe record. Changing the probes under waiting draws would light
// them with the next object's reflections, hence the flush before Apply.
void PushedProbeRecords::PushReflectionProbes(const ReflectionProbeProperties& probes, DrawBatcher& batcher,
                                              GfxDevice& device)
{
    if (haveProbes && probes == lastProbes)
        return;
    if (batcher.HasPendingDraws())
        batcher.Flush();
    probes.Apply(device);
    lastProbes = probes;
    haveProbes = true;
}

// Bytewise comparison, which depends on the constructor having cleared the whole object. Values
// that are equal but differ in bits, such as 0.0 and -0.0, count as different and merely cost an
// extra flush and push.
bool ReflectionProbeProperties::operator==(const ReflectionProbeProperties& other) const
{
    return std::memcmp(this, &other, sizeof(*this)) == 0;
}

void ReflectionProbeProperties::Apply(GfxDevice& device) const
{
    // One row per probe; the columns are texture, HDR decode, box maximum, box minimum and
    // position. The slot tables below follow this order, so a changed column has to be changed
    // there as well.
    static const char* const kNames[2][5] = {
        {"orvex_SpecCube0", "orvex_SpecCube0_HDR", "orvex_SpecCube0_BoxMax", "orvex_SpecCube0_BoxMin",
         "orvex_SpecCube0_ProbePosition"},
        {"orvex_SpecCube1", "orvex_SpecCube1_HDR", "orvex_SpecCube1_BoxMax", "orvex_SpecCube1_BoxMin",
         "orvex_SpecCube1_ProbePosition"}};
    // Resolved on the first call and kept, since Apply can run for many objects in a frame.
    static const int textureSlots[2] = {BuiltinTextureIndex(kNames[0][0]), BuiltinTextureIndex(kNames[1][0])};
    static const int vectorSlots[2][4] = {
        {FindBuiltinVectorParamSlot(kNames[0][1]), FindBuiltinVectorParamSlot(kNames[0][2]),
         FindBuiltinVectorParamSlot(kNames[0][3]), FindBuiltinVectorParamSlot(kNames[0][4])},
        {FindBuiltinVectorParamSlot(kNames[1][1]), FindBuiltinVectorParamSlot(kNames[1][2]),
         FindBuiltinVectorParamSlot(kNames[1][3]), FindBuiltinVectorParamSlot(kNames[1][4])}};
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < 2; ++i)
    {
        const Probe& probe = probes[i];
        if (textureSlots[i] >= 0)
        {
            values.textures[textureSlots[i]].textureID = static_cast<int32_t>(probe.texture);
            values.textures[textureSlots[i]].dimension = 4;
        }
        const Vector3f& c = probe.boxCenter;
        const Vector3f& e = probe.boxExtents;
        SetBuiltinVector(device, vectorSlots[i][0], probe.hdrDecode);
        // The record holds centre and extents while the shader values are corners. Centre (10, 0,
        // 0) with extents (4, 2, 3) gives the maximum (14, 2, 3) here and the minimum (6, -2, -3)
        // in the next write.
        SetBuiltinVector(device, vectorSlots[i][1], Vector4f(c.x + e.x, c.y + e.y, c.z + e.z, 1.0f));
        // The free fourth component of the first probe's minimum carries the blend weight, so 1
        // means the first probe alone, as ForDefaultReflection sets it.
        SetBuiltinVector(device, vectorSlots[i][2],
                         Vector4f(c.x - e.x, c.y - e.y, c.z - e.z, i == 0 ? probe.blend : 1.0f));
        SetBuiltinVector(device, vectorSlots[i][3], probe.probePosition);
    }
}

// ---- The run

PrePassRun::PrePassRun(RenderLoop& inLoop, RenderObjectDataQueue& inQueue)
    : loop(&inLoop), camera(inLoop.camera), queue(&inQueue), order(kMemTempAlloc)
{
    // An inverted box: the first GrowBounds replaces both ends, and if none happens the infinities
    // remain as the sign that there are no receivers.
    receiverBounds[0] = receiverBounds[1] = receiverBounds[2] = kInfinity;
    receiverBounds[3] = receiverBounds[4] = receiverBounds[5] = -kInfinity;
}

// Releases the light list on any exit that did not reach the explicit release. DoPrePassRenderLoop
// clears the flag when it releases the list itself, so the list is not released twice.
PrePassRun::~PrePassRun()
{
    if (lightsPrepared)
        ReleaseVisibleLightList(lights);
}

// Looking at the x axis is enough because GrowBounds updates all three axes together.
bool PrePassRun::HasReceivers() const
{
    return receiverBounds[0] != kInfinity && receiverBounds[3] != -kInfinity;
}

// Builds the value the base pass writes to the stencil for one object, from which the lights later
// choose their pixels. The object bit is always present; the others mark objects without baked
// light, objects beyond the shadow distance, and a layer that some light leaves out.
uint32_t PrePassStencilReference(const RenderObjectData& entry, const LayerStencilTable& table,
                                 const Matrix4x4f& worldToCamera, float shadowDistance,
                                 bool* outBeyondShadowDistance)
{
    const VisibleNode& node = *entry.visibleNode;
    const BaseRenderer& renderer = *node.renderer;
    uint32_t reference = kPrePassStencilObject;
    if (ReceivesNoBakedLight(renderer, entry.GetStaticLightmapIndex()))
        reference |= kPrePassStencilRealtimeLit;
    // The camera's forward axis in world space is the third row of the view
    // matrix (negated, which the absolute values below do not see).
    const Vector3f& extent = node.transformInfo.worldAABB.GetExtent();
    // Half the length of the box along the view axis. For an axis of (0, 0, -1) and extents (1, 2,
    // 3) it is 3.
    const float projectedExtent = std::fabs(worldToCamera.Get(2, 0)) * extent.x +
                                  std::fabs(worldToCamera.Get(2, 1)) * extent.y +
                                  std::fabs(worldToCamera.Get(2, 2)) * extent.z;
    // Counts as beyond only when the near side of the box is past the limit too. With a half
    // length of 3 and a shadow distance of 40, a distance of 42 leaves 39 and stays inside, while
    // 45 leaves 42 and is beyond.
    const bool beyond = entry.distanceAlongView - projectedExtent > shadowDistance;
    if (beyond)
        reference |= kPrePassStencilBeyondShadows;
    const uint32_t layer = renderer.GetLayer();
    // A negative table entry means the layer has no bit of its own and adds nothing. An entry of 5
    // would add 1 << 5, that is 32. The test of layer against 32 keeps the table index in range.
    if (layer < 32 && table.stencilBits[layer] >= 0)
        reference |= 1u << table.stencilBits[layer];
    // Optional result: a caller that wants just the reference may pass null.
    if (outBeyondShadowDistance != nullptr)
        *outBeyondShadowDistance = beyond;
    return reference;
}

// One description serves all objects, because the part that varies, the reference, is handed over
// separately with SetStencilState. Front and back get the same settings, so mirrored objects are
// classified like the others, and the write mask keeps bits outside the classification untouched.
GfxStencilState PrePassBaseStencilState()
{
    GfxStencilState state{};
    state.stencilEnable = 1;
    state.readMask = 0xFF;
    state.writeMask = kPrePassStencilWriteMask;
    state.stencilFuncFront = state.stencilFuncBack = 8;
    state.stencilPassOpFront = state.stencilPassOpBack = 2;
    state.stencilFailOpFront = state.stencilFailOpBack = 0;
    state.stencilZFailOpFront = state.stencilZFailOpBack = 0;
    return state;
}

// Draws the normals and stencil classification, gathers the receiver bounds in the run, and moves
// entries without a pre-pass sub-shader to the leftovers. Expects the order to be sorted and the
// layer table and shadow distance to be set. Returns the normals buffer, or null when the pool
// gave none.
RenderTexture* PrePassBasePass(PrePassRun& run, RenderObjectDataQueue& leftovers)
{
    RenderLoop& loop = *run.loop;
    Camera& camera = *run.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GlobalPassContext();
    RenderTexture* cameraTarget = camera.GetCurrentRenderTarget();

    // The normals buffer with the camera target's depth.
    RenderTexture* normals = MakeTemporary(-1, -1, 0, "Deferred NormalsSpec");
    run.normalsBuffer = normals;
    loop.SetRenderTextureSlot(kPrePassNormalsSlot, normals);
    // A camera that clears nothing wants the existing depth kept: it is then loaded and left out
    // of the clear. Otherwise loading it would be wasted, as the clear overwrites it. The load
    // flags and the clear flags must follow the same condition, or the pass would test against
    // undefined depth.
    const bool keepDepth = camera.GetClearFlags() == Camera::kClearNothing;
    if (normals != nullptr)
        ActivateSurfaces(normals->GetColorSurface(), TargetDepthSurface(device, cameraTarget), normals,
                         keepDepth ? kRTActivateDontLoadColor
                                   : (kRTActivateDontLoadColor | kRTActivateDontLoadDepth));
    device.Clear(keepDepth ? kGfxClearColor : kGfxClearAll, ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    device.SetViewMatrix(loop.worldToCamera);
    RunCameraEvent(camera, kCameraEventBeforeGBuffer);

    DeviceStencilState* stencilState = device.CreateStencilState(PrePassBaseStencilState());
    DrawBatcher batcher(device, 0);
    RenderObjectData* queue = run.queue->data();
    DrawState lastState;
    bool haveLastState = false;
    int lastPass = -1;
    uint32_t lastReference = 0xFFFFFFFFu;
    const RenderObjectData* lastObject = nullptr;
    AppliedPass applied;
    PushedProbeRecords pushed;
    // Reserves for one leftover in sixteen objects, so 1600 objects make room for 100 more. This
    // is capacity alone; a larger number still fits by growing.
    leftovers.reserve(leftovers.size() + run.order.size() / 16);

    for (int32_t index : run.order)
    {
        RenderObjectData& entry = queue[index];
        // An entry without a node or renderer is dropped entirely and does not go to the leftovers
        // either.
        if (entry.visibleNode == nullptr || entry.visibleNode->renderer == nullptr)
            continue;
        VisibleNode& node = *entry.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        bool beyond = false;
        const uint32_t baseReference =
            PrePassStencilReference(entry, run.layerTable, loop.worldToCamera, run.shadowDistance, &beyond);
        // Objects past the shadow distance are left out, which keeps the receiver box, and so the
        // shadow work that depends on it, from growing for nothing.
        const bool receiver = !beyond && renderer.m_ReceiveShadows;
        const int subShader = ResolvePrePassSubShader(entry);
        if (subShader < 0)
        {
            // A leftover is drawn by another loop but still receives shadows, so it has to widen
            // the bounds before it leaves this one.
            if (receiver)
                GrowBounds(run.receiverBounds, node.transformInfo.worldAABB);
            leftovers.push_back(entry);
            continue;
        }

        const DrawState state = MakeDrawState(entry);
        if (!haveLastState || DrawStateChanged(state, lastState))
        {
            // LOD fade and the transform sign are device-wide values, so the draws queued under
            // the old ones are sent before they change.
            batcher.Flush();
            lastState = state;
            haveLastState = true;
            SetLODFade(device, context, state.lodFade);
            SetWorldTransformSign(device, entry.HasOddNegativeScale());
        }
        else if (entry.shader->IsBatchingDisabled(state.lodFade))
            batcher.Flush();

        // The object's reflection probes, pushed when they differ from the
        // last applied ones.
        pushed.PushReflectionProbes(
            ReflectionProbeProperties::GetNodeReflectionProbes(renderer, node.transformInfo.worldAABB),
            batcher, device);

        if (receiver)
            GrowBounds(run.receiverBounds, node.transformInfo.worldAABB);

        const Tintforge::SubShader& sub = *SubShaderOf(entry, subShader);
        const bool allowsBatching = AllowsBatching(*entry.shader);
        const int passCount = sub.GetPassCount();
        for (int k = 0; k < passCount; ++k)
        {
            Tintforge::Pass& pass = *sub.GetPass(k);
            // A sub-shader can hold several base passes; each one is drawn, and passes of other
            // light modes are left to other stages.
            if (pass.GetLightMode() != Tintforge::kPassPrePassBase)
                continue;
            // A pass hands its own reference to the device when it is set; it
            // is added to the classification.
            const uint32_t reference = baseReference | static_cast<uint32_t>(device.GetStencilRefBits());
            if (k != lastPass || reference != lastReference || lastObject == nullptr ||
                lastObject->material != entry.material || lastObject->shader != entry.shader)
            {
                // Waiting draws belong to the pass that is set now and must be issued before
                // SetPassWithShader replaces it.
                batcher.Flush();
                applied =
                    AppliedPass{entry.material->SetPassWithShader(pass, context, *entry.shader, subShader),
                                allowsBatching};
                // Read again because setting the pass may have changed the device's reference
                // bits; the value computed above still reflected the pass before it.
                const uint32_t finalReference =
                    baseReference | static_cast<uint32_t>(device.GetStencilRefBits());
                // Comes after the pass has been set, so that the classification state is the one
                // in force for the draws.
                device.SetStencilState(stencilState, static_cast<int>(finalReference));
                lastPass = k;
                // The combined value is stored so that the next comparison is like with like. If
                // an object's own value is 0x80 and the pass brings 0x02, 0x82 is kept; the next
                // object with 0x80 also computes 0x82 while the device reports the same bits, and
                // joins the batch.
                lastReference = finalReference;
                lastObject = &entry;
            }
            batcher.AddRenderer(renderer, node.transformInfo, entry.subsetIndex, applied);
        }
    }
    // Sends the last batch before the event, so that the camera's commands run after all base
    // draws.
    batcher.Flush();
    RunCameraEvent(camera, kCameraEventAfterGBuffer);
    return normals;
}

// Makes depth and normals readable under both the current and the last-camera names. When no depth
// texture is available here, the depth names keep whatever they held before.
static void PrePassPublishCameraTextures(PrePassRun& run)
{
    const PrePassPropertyNames& names = PropertyNames();
    if (GetGraphicsCaps().nativeDepthTextures && run.depthTexture != nullptr)
    {
        SetGlobalTexture(names.cameraDepth, run.depthTexture);
        SetGlobalTexture(names.lastCameraDepth, run.depthTexture);
    }
    SetGlobalTexture(names.cameraNormals, run.normalsBuffer);
    SetGlobalTexture(names.lastCameraNormals, run.normalsBuffer);
}

// Made on the first light that needs it and reused by the rest, so a camera without lights does
// not pay for a full buffer. Binding and clearing happen at creation alone; a second clear would
// wipe the lights already added.
static RenderTexture* PrePassMakeLightBuffer(PrePassRun& run)
{
    if (run.lightBuffer != nullptr)
        return run.lightBuffer;
    GfxDevice& device = GetGfxDevice();
    const int format = run.hdr ? device.GetDefaultHDRRTFormat() : 0;
    run.lightBuffer = MakeTemporary(-1, -1, format, "Light Buffer");
    if (run.lightBuffer == nullptr)
        return nullptr;
    run.loop->SetRenderTextureSlot(kPrePassLightBufferSlot, run.lightBuffer);
    ActivateSurfaces(run.lightBuffer->GetColorSurface(),
                     run.normalsBuffer != nullptr ? run.normalsBuffer->GetDepthSurface() : nullptr,
                     run.lightBuffer, 0);
    // The value that stands for no light depends on the encoding: 0 with HDR and 1 without. It
    // must agree with the black and white textures PrePassFinalPass falls back to and with the
    // clear in PrePassFinishLighting.
    const float clear = run.hdr ? 0.0f : 1.0f;
    device.Clear(kGfxClearColor, ColorRGBA(clear, clear, clear, clear), 1.0f, 0);
    return run.lightBuffer;
}

// Leaves the state the rest of the frame expects after the last light: lightmap fade reset,
// stencil off and the light buffer slot filled. The lighting event runs last so that its commands
// find all of this in place.
static void PrePassFinishLighting(PrePassRun& run)
{
    GfxDevice& device = GetGfxDevice();
    SetBuiltinVector(device, Slots().lightmapFade, Vector4f(run.fade.fade.x, run.fade.fade.y, 1.0f, 1.0f));
    // The enable field stays zero from the initialiser, which turns the stencil off; without this
    // the last light's stencil selection would apply to later draws.
    GfxStencilState disabled{};
    disabled.readMask = disabled.writeMask = 0xFF;
    disabled.stencilFuncFront = disabled.stencilFuncBack = 8;
    device.SetStencilState(device.CreateStencilState(disabled), 0);

    if (run.lightBuffer != nullptr)
        run.loop->SetRenderTextureSlot(kPrePassLightBufferSlot, run.lightBuffer);
    else
    {
        // No light made a buffer, so a small one cleared to the no-light value takes the slot. It
        // also becomes run.lightBuffer, and the final pass samples it like a real one.
        RenderBufferManager* manager = GetRenderBufferManagerPtr();
        RenderTexture* fake = manager != nullptr ? manager->GetTempBuffer(16, 16, 0, 0, 0, 0, 1) : nullptr;
        if (fake != nullptr)
        {
            fake->SetName("Fake Light Buffer");
            fake->Create();
            RenderTexture::SetActive(fake);
            const float clear = run.hdr ? 0.0f : 1.0f;
            device.Clear(kGfxClearColor, ColorRGBA(clear, clear, clear, clear), 1.0f, 0);
            run.lightBuffer = fake;
            run.loop->SetRenderTextureSlot(kPrePassLightBufferSlot, fake);
        }
    }
    RunCameraEvent(*run.camera, kCameraEventAfterLighting);
}

// A directional light's cascades, from its map into a screen-space shadow
// texture (the pass context ends with its keywords); the map goes back to the
// pool. Null without the collect pass: the light then draws unshadowed.
RenderTexture* PrePassCollectCascades(PrePassRun& run, ShadowMapJobHeader& job, const SharedLightData& light,
                                      LightShadowData& shadowData, int shadowType)
{
    ShaderPassContext& context = GlobalPassContext();
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    // The matrix and the cascade values must be in place before the collect pass, which turns the
    // cascade map into a screen-space texture with them.
    values.GetMatrix(static_cast<BuiltinShaderMatrixParam>(kShadowMatWorldToShadow0)) =
        shadowData.worldToShadow;
    SetCascadeShaderParams(values, job.worldToShadow, job.splits.count, job.splits.distances,
                           job.splitSpheres, context.keywords);
    RenderTexture* screen =
        CollectScreenSpaceShadows(*run.camera, light, shadowData.shadowMap, shadowType, context);
    // On failure the map is returned to the pool here, because the assignment below replaces the
    // pointer to it in shadowData.
    if (screen == nullptr)
        if (RenderBufferManager* buffers = GetRenderBufferManagerPtr())
            buffers->ReleaseTempBuffer(shadowData.shadowMap);
    // From here on shadowData describes the screen-space texture, so that is what
    // PrePassRenderLight samples and may store for later stages.
    shadowData.shadowMap = screen;
    return screen;
}

// A shadowed light's shadow texture: the map stored for the light earlier in
// this render, else one rendered through the light's shadow job; a
// directional light's cascades are collected into a screen-space texture.
// Sets the shadow keywords and the light type's shadow matrix or position;
// null when there is none.
RenderTexture* PrePassLightShadowTexture(PrePassRun& run, VisibleLightEntry& entry, int qualityShadows,
                                         LightShadowData& shadowData, bool& precomputed)
{
    const SharedLightData& light = *entry.light->lightData;
    GfxDevice& device = GetGfxDevice();
    ShaderKeywordSet& keywords = GlobalPassContext().keywords;
    // Quality level 1 forces hard shadows whatever the light asks for; at other levels the light's
    // own type is used.
    const int shadowType = qualityShadows == 1 ? static_cast<int>(kShadowsHard) : light.m_Shadows.m_Type;
    SetShadowKeywords(keywords, light.m_Type, shadowType, false, AreSoftShadowsEnabled());
    RenderTexture* shadowTexture = nullptr;
    if (entry.precomputedShadowData != nullptr)
    {
        shadowData = *entry.precomputedShadowData;
        shadowTexture = shadowData.shadowMap;
        // Tells PrePassRenderLight that the texture belongs to an earlier step, so it neither
        // stores it again nor returns it to the pool.
        precomputed = true;
        // A directional light's kept texture is its screen-space one.
        if (light.m_Type == kLightDirectional)
            SetShadowKeywords(keywords, light.m_Type, shadowType, true, true);
    }
    else if (entry.shadowJob != nullptr)
    {
        shadowTexture = RenderShadowMapFromJob(*entry.shadowJob, shadowData);
        if (light.m_Type == kLightDirectional && shadowTexture != nullptr)
            shadowTexture = PrePassCollectCascades(run, *entry.shadowJob, light, shadowData, shadowType);
    }
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // The spot light needs the matrix into its map; the point light instead needs its position and
    // the inverse of its range. A range of 8 gives 0.125, and a range of 0 gives 0 instead of a
    // division by zero.
    if (light.m_Type == kLightSpot)
        values.GetMatrix(static_cast<BuiltinShaderMatrixParam>(kShadowMatWorldToShadow0)) =
            shadowData.worldToShadow;
    // The point light's pass compares against the distances in its cube.
    else if (light.m_Type == kLightPoint)
        values.GetVector(static_cast<BuiltinShaderVectorParam>(kShadowVecLightPositionRange)) =
            Vector4f(light.m_WorldPosition.x, light.m_WorldPosition.y, light.m_WorldPosition.z,
                     light.m_Range != 0.0f ? 1.0f / light.m_Range : 0.0f);
    // Rendering a shadow map uses the light's own matrices, so the camera's are put back before
    // any light geometry is drawn.
    device.SetProjectionMatrix(run.camera->GetProjectionMatrix());
    device.SetViewMatrix(run.camera->GetWorldToCameraMatrix());
    return shadowTexture;
}

// Adds one light to the light buffer: sets its values, gets its shadow texture, optionally marks
// its volume in the stencil, draws it once or twice, and finally stores or returns the shadow
// texture. An entry without light data is skipped. Expects the light meshes and property IDs to be
// loaded, as PrePassLighting does first.
void PrePassRenderLight(PrePassRun& run, Material& lightMaterial, VisibleLightEntry& entry)
{
    if (entry.light == nullptr || entry.light->lightData == nullptr)
        return;
    const CulledLight& active = *entry.light;
    const SharedLightData& light = *active.lightData;
    RenderLoop& loop = *run.loop;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GlobalPassContext();
    const DeferredLightPropertyIDs& ids = GetLightPropertyIDs();
    const BuiltinVectorSlots& slots = Slots();

    // 1. Lighting mode and shadows.
    const int mode = GetLightLightingMode(light);
    // Stays 0, meaning no shadows, when there are no quality settings.
    int qualityShadows = 0;
    if (QualitySettings* quality = GetQualitySettingsIfExists())
        qualityShadows = quality->GetCurrent().shadows;
    const bool drawShadows = light.m_Shadows.m_Type != 0 && qualityShadows != 0;

    // 2. The light buffer with the normals buffer's depth.
    RenderTexture* lightBuffer = PrePassMakeLightBuffer(run);
    if (lightBuffer == nullptr)
        return;

    // 3. The light's values.
    static const int lightMatrixSlot = BuiltinMatrixIndex("_LightMatrix0");
    Matrix4x4f lightMatrix;
    // The slot is written only if a matrix was computed for this light; otherwise it keeps its
    // former content.
    if (lightMatrixSlot >= 0 && ComputeDeferredLightMatrix(light, lightMatrix))
        device.GetBuiltinParamValues().matrices[lightMatrixSlot] = lightMatrix;
    SetLightKeywords(light, context.keywords);
    SetLightCookieTexture(light, lightMaterial);
    const bool isVolume = light.m_Type == kLightPoint || light.m_Type == kLightSpot;
    const bool inside = active.intersectsNear != 0;
    const bool fullScreen = active.intersectsFar != 0;
    // A directional light has no volume and covers the screen. A point or spot light does the same
    // when its volume crosses both the near and the far plane, since then neither side of the
    // volume can be drawn whole. In the other cases the volume mesh limits the pixels touched.
    const bool asQuad = !isVolume || (inside && fullScreen);
    ShaderPropertySheet& globals = context.properties;
    if (ids.lightAsQuad >= 0)
        globals.SetFloat(ids.lightAsQuad, false, asQuad ? 1.0f : 0.0f);
    const Vector3f& position = light.m_WorldPosition;
    const float range = light.m_Range;
    // The fourth component is the inverse of the squared range: a range of 10 gives 0.01, and 0 is
    // passed for a zero range. This differs from the point shadow vector, which holds the plain
    // inverse.
    if (ids.lightPos >= 0)
        globals.SetVector(ids.lightPos, position.x, position.y, position.z,
                          range != 0.0f ? 1.0f / (range * range) : 0.0f);
    if (ids.lightDir >= 0)
        globals.SetVector(ids.lightDir, light.m_Direction.x, light.m_Direction.y, light.m_Direction.z, 0.0f);
    if (ids.lightColor >= 0)
        globals.SetVector(ids.lightColor, light.m_FinalColor.x, light.m_FinalColor.y, light.m_FinalColor.z,
                          light.m_FinalColor.w, true);
    static const int32_t attenuationID = FastPropertyName::LookupOrRegister("_LightTextureB0");
    if (attenuationID >= 0)
        lightMaterial.SetTexture(attenuationID, GetBuiltinAttenuationTexture());

    // 4. Shadows.
    LightShadowData shadowData;
    bool precomputed = false;
    RenderTexture* shadowTexture =
        drawShadows ? PrePassLightShadowTexture(run, entry, qualityShadows, shadowData, precomputed)
                    : nullptr;
    // Covers both a light without shadows and a shadow texture that could not be made. Without it,
    // keywords set for this light or left by the one before would select a shadowed variant with
    // no texture.
    if (shadowTexture == nullptr)
        SetShadowsOffKeywords(context.keywords);
    const float strength = light.m_Shadows.m_Strength;
    if (shadowTexture != nullptr)
    {
        // Half a texel in texture coordinates, used for the four sample offsets below. A map 1024
        // wide gives about 0.000488. The lower limit of 1 avoids dividing by zero.
        const float a = 0.5f / static_cast<float>(std::max(1, shadowTexture->GetWidth()));
        const float b = 0.5f / static_cast<float>(std::max(1, shadowTexture->GetHeight()));
        // Stored as what is left in full shadow: a strength of 0.8 gives 0.2. The draw loop below
        // writes this vector again with the fade terms added.
        SetBuiltinVector(device, slots.lightShadowData, Vector4f(1.0f - strength, 0.0f, 0.0f, 0.0f));
        SetBuiltinVector(device, slots.shadowOffsets[0], Vector4f(-a, -b, 0.0f, 0.0f));
        SetBuiltinVector(device, slots.shadowOffsets[1], Vector4f(a, -b, 0.0f, 0.0f));
        SetBuiltinVector(device, slots.shadowOffsets[2], Vector4f(-a, b, 0.0f, 0.0f));
        SetBuiltinVector(device, slots.shadowOffsets[3], Vector4f(a, b, 0.0f, 0.0f));
        if (ids.shadowMapTexture >= 0)
            lightMaterial.SetTexture(ids.shadowMapTexture, shadowTexture);
    }
    // The shadow step may have bound its own targets, so the light buffer is bound again. This
    // depends on the attempt, not its result, because a failed attempt can have changed the target
    // as well.
    if (drawShadows)
        ActivateSurfaces(lightBuffer->GetColorSurface(),
                         run.normalsBuffer != nullptr ? run.normalsBuffer->GetDepthSurface() : nullptr,
                         lightBuffer, 0);

    // 5. The stencil bits of the layers this light leaves out.
    const uint32_t excludedBits = GetLightExcludedStencilBits(active.cullingMask, run.layerTable);

    // 6. Volume marking.
    const bool marked = mode == 0 && isVolume && !inside && !fullScreen;
    // Marking is worthwhile for a volume that lies wholly between the near and far planes, so that
    // both its sides are there to be drawn. It is limited to mode 0, which has a single draw.
    if (marked)
    {
        const VertexChannelBindings* markPass = MarkVolumeInStencil(
            device, context, excludedBits, kPrePassStencilObject | kPrePassStencilRealtimeLit);
        // Draws the volume once to put the mark in the stencil; the lighting draw below then
        // requires that mark.
        DrawLightGeometry(loop, active, position, light.m_WorldToLight, asQuad, markPass);
    }

    // 7. The light's draws, each over its stencil selection.
    uint32_t references[2] = {kPrePassStencilObject, 0};
    int drawCount = 1;
    // Mode 1 also asks for the realtime-lit bit, so objects with baked light do not match. Mode 2
    // draws the light twice, with different fade and shadow values for each draw.
    if (mode == 1)
        references[0] = kPrePassStencilObject | kPrePassStencilRealtimeLit;
    else if (mode == 2)
    {
        references[0] = kPrePassStencilObject | kPrePassStencilRealtimeLit;
        references[1] = kPrePassStencilObject;
        drawCount = 2;
    }
    // The excluded layer bits are read but are not part of the reference. A pixel of a layer this
    // light leaves out therefore differs from the reference under the mask.
    uint32_t readMask =
        (mode == 1 ? (kPrePassStencilObject | kPrePassStencilRealtimeLit) : kPrePassStencilObject) |
        excludedBits;
    GfxStencilState stencil{};
    stencil.stencilEnable = 1;
    stencil.writeMask = 0xFF;
    stencil.stencilFuncFront = stencil.stencilFuncBack = 3;
    if (marked)
    {
        // The mark becomes part of the test, and the write mask is narrowed to it, so the stencil
        // operations of this draw cannot disturb the object classification that later lights read.
        readMask |= kPrePassStencilVolumeMark;
        stencil.writeMask = kPrePassStencilVolumeMark;
        stencil.stencilPassOpFront = stencil.stencilPassOpBack = 1;
        stencil.stencilFailOpFront = stencil.stencilFailOpBack = 1;
        stencil.stencilZFailOpFront = stencil.stencilZFailOpBack = 1;
    }
    stencil.readMask = static_cast<uint8_t>(readMask);
    DeviceStencilState* stencilState = device.CreateStencilState(stencil);
    // When the volume crosses the near plane its front side is cut away, so the draw below
    // switches to the other depth test and cull mode. Crossing the far plane as well is handled by
    // the full-screen quad instead.
    const bool reversedDepth = isVolume && inside && !fullScreen;
    const Vector4f& fade = run.fade.fade;
    const int passIndex = run.hdr ? 1 : 0;
    const int subShader =
        lightMaterial.GetShader() != nullptr ? lightMaterial.GetShader()->GetActiveSubShaderIndex() : 0;
    for (int i = 0; i < drawCount; ++i)
    {
        const bool second = i == 1;
        // The two vectors trade places: the first draw gets zeros in the last two lightmap fade
        // components and puts the real ones in the shadow data, while the second draw does the
        // reverse.
        SetBuiltinVector(device, slots.lightmapFade,
                         second ? Vector4f(fade.x, fade.y, fade.z, fade.w)
                                : Vector4f(fade.x, fade.y, 0.0f, 0.0f));
        SetBuiltinVector(device, slots.lightShadowData,
                         second ? Vector4f(1.0f - strength, fade.y, 0.0f, 0.0f)
                                : Vector4f(1.0f - strength, fade.y, fade.z, fade.w));
        // The built-in vectors above are written before the pass is set, and the stencil, depth
        // and raster states after it, so that the states chosen here hold for the draw whatever
        // the pass brings.
        const VertexChannelBindings* channels = lightMaterial.SetPass(passIndex, context, subShader);
        // A marked volume needs its mark in the reference as well, to match the read mask that was
        // widened for it.
        const uint32_t reference = references[i] | (marked ? kPrePassStencilVolumeMark : 0u);
        device.SetStencilState(stencilState, static_cast<int>(reference));
        SetDepthAndRaster(device, reversedDepth ? 5 : 4, reversedDepth ? 1 : 2);
        DrawLightGeometry(loop, active, position, light.m_WorldToLight, asQuad, channels);
    }

    // 8. A shadow map rendered here stays for the camera's later stages when
    // receivers need it; otherwise it goes back to the pool.
    if (shadowTexture != nullptr && !precomputed)
    {
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        const bool screenSpaceShadows = settings != nullptr && settings->GetUseScreenSpaceShadows();
        // The texture is kept when something receives shadows, the camera has a cache to hold it,
        // and it is not a directional light's texture with screen-space shadows turned off. Any
        // other texture made here must be returned now, since shadowData goes out of scope.
        const bool keep = run.HasReceivers() && !(light.m_Type == kLightDirectional && !screenSpaceShadows) &&
                          loop.shadowMapCache != nullptr;
        if (keep)
            StoreShadowData(loop.shadowMapCache, shadowData);
        else if (RenderBufferManager* manager = GetRenderBufferManagerPtr())
            manager->ReleaseTempBuffer(shadowTexture);
    }
}

// Draws the lights from the prepared list between the camera's before and after lighting events.
void PrePassLighting(PrePassRun& run)
{
    Material* material = GetPrePassLightingMaterial();
    // Leaves before a light buffer exists. The final pass then uses the built-in black or white
    // texture, so objects are drawn without these lights.
    if (material == nullptr)
        return;
    LoadLightVolumeMeshes();
    InitializeLightPropertyIDs();
    GfxDevice& device = GetGfxDevice();
    // Must precede the lights, whose shading reads the normals and depth through these global
    // names.
    PrePassPublishCameraTextures(run);
    // Light volumes and quads have to be filled to reach their pixels, so wireframe is switched
    // off for the stage and given back at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    {
        // Light geometry changes the matrices; the scope puts them back at its closing brace,
        // before PrePassFinishLighting runs.
        DeviceMatricesScope matrices(device);
        device.SetWorldMatrix(Matrix4x4f());
        RunCameraEvent(*run.camera, kCameraEventBeforeLighting);
        if (run.lightsPrepared)
        {
            for (int32_t i = 0; i < run.lights.count; ++i)
                PrePassRenderLight(run, *material, run.lights.entries[i]);
            // The main light is held apart from the array and drawn after it, so a loop over the
            // entries alone would miss it.
            if (run.lights.hasMainLight)
                PrePassRenderLight(run, *material, run.lights.mainLight);
        }
    }
    PrePassFinishLighting(run);
    device.SetWireframe(wireframe);
}

// Draws the same objects in the same order once more, now into the camera target with their full
// materials and the light buffer as input. Depends on the depth left by the base pass. A null
// light buffer is allowed.
void PrePassFinalPass(PrePassRun& run, RenderTexture* lightBuffer)
{
    Camera& camera = *run.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GlobalPassContext();

    RenderTexture::SetActive(camera.GetCurrentRenderTarget());
    // The base pass filled the depth buffer the final pass tests against: the
    // camera's clear touches colour only here.
    camera.Clear(true);
    const Texture* lightTexture = lightBuffer;
    // Black with HDR and white without are the values the light buffer is cleared to, so the
    // materials read this as no light.
    if (lightTexture == nullptr)
        lightTexture = run.hdr ? GetBuiltinBlackTexture() : GetBuiltinWhiteTexture();
    SetGlobalTexture(PropertyNames().lightBuffer, lightTexture);

    RunCameraEvent(camera, kCameraEventBeforeFinalPass);
    device.SetViewMatrix(run.loop->worldToCamera);
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();

    DrawBatcher batcher(device, 0);
    LightmapSTSetter lightmapST(batcher, 0);
    RenderObjectData* queue = run.queue->data();
    DrawState lastState;
    bool haveLastState = false;
    PushedProbeRecords pushed;
    const SHProperties noProbeLight;
    const bool probeTetrahedra = lightmaps != nullptr && lightmaps->HasLightProbeTetrahedra();
    const bool probesExist = lightmaps != nullptr && lightmaps->HasLightProbes();
    int lastPass = -1;
    const RenderObjectData* lastObject = nullptr;
    AppliedPass applied;

    for (int32_t index : run.order)
    {
        RenderObjectData& entry = queue[index];
        if (entry.visibleNode == nullptr || entry.visibleNode->renderer == nullptr)
            continue;
        const int subShader = ResolvePrePassSubShader(entry);
        // Entries that the base pass sent to the leftovers fail here again and are skipped, so
        // they are not drawn twice.
        if (subShader < 0)
            continue;
        VisibleNode& node = *entry.visibleNode;
        BaseRenderer& renderer = *node.renderer;

        const DrawState state = MakeDrawState(entry);
        // Kept as a flag because a changed draw state must also force the pass block below, even
        // when the material, shader and pass are those of the previous object.
        bool changed = !haveLastState || DrawStateChanged(state, lastState);
        if (changed)
        {
            batcher.Flush();
            lastState = state;
            haveLastState = true;
            SetLODFade(device, context, state.lodFade);
            SetWorldTransformSign(device, entry.HasOddNegativeScale());
        }
        else if (entry.shader->IsBatchingDisabled(state.lodFade))
            batcher.Flush();

        // Given the batcher at construction, it handles the per-object lightmap placement before
        // the object is queued.
        lightmapST.Apply(renderer, entry.staticBatchKey);
        // Light-probe coefficients of the objects that use probes (the
        // others take their ambient from the light buffer); the record is
        // pushed when it changes.
        SHProperties sh;
        const bool useProbes = ShouldUseLightProbes(renderer, probeTetrahedra, probesExist);
        GetNodeLightProbeSH(node, noProbeLight.coefficients, useProbes, sh.coefficients);
        // Must come before AddRenderer: it flushes the earlier draws when the coefficients differ,
        // so that this object is queued under its own.
        pushed.PushSH(sh, batcher, device);

        const Tintforge::SubShader& sub = *SubShaderOf(entry, subShader);
        const bool allowsBatching = AllowsBatching(*entry.shader);
        const int passCount = sub.GetPassCount();
        for (int k = 0; k < passCount; ++k)
        {
            Tintforge::Pass& pass = *sub.GetPass(k);
            if (pass.GetLightMode() != Tintforge::kPassPrePassFinal)
                continue;
            if (changed || k != lastPass || lastObject == nullptr || lastObject->material != entry.material ||
                lastObject->shader != entry.shader)
            {
                batcher.Flush();
                const uint16_t lightmapIndices[2] = {entry.GetStaticLightmapIndex(),
                                                     entry.GetDynamicLightmapIndex()};
                // The lightmaps go into the context before SetPassWithShader, which takes that
                // context; set afterwards, they would miss this pass.
                SetupNodeLightmaps(lightmaps, lightmapIndices, context);
                applied =
                    AppliedPass{entry.material->SetPassWithShader(pass, context, *entry.shader, subShader),
                                allowsBatching};
                lastPass = k;
                lastObject = &entry;
                // Cleared once a pass has been set under the new state. Further passes of this
                // object are still set, through the pass index comparison.
                changed = false;
            }
            batcher.AddRenderer(renderer, node.transformInfo, entry.subsetIndex, applied);
        }
    }
    batcher.Flush();
    RunCameraEvent(camera, kCameraEventAfterFinalPass);
}

// Runs the whole path for one camera. The depth and depth-normals textures and the flag for where
// the depth came from are results for the caller, and objects this path cannot draw are appended
// to the leftovers.
void DoPrePassRenderLoop(RenderLoop& loop, RenderObjectDataQueue& opaqueQueue,
                         RenderObjectDataQueue& leftovers, RenderTexture*& depthTexture,
                         RenderTexture*& depthNormalsTexture, const ShadowCullData* shadowCullData,
                         bool& depthFromLoop)
{
    // Reset before the early return, so the caller reads null and false when nothing was drawn.
    depthTexture = nullptr;
    depthNormalsTexture = nullptr;
    depthFromLoop = false;
    if (!IsGfxDevice() || loop.camera == nullptr)
        return;
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    ShaderPassContext& context = GlobalPassContext();

    // Lives on this stack frame; its destructor covers the light list.
    PrePassRun run(loop, opaqueQueue);
    run.shadowCullData = shadowCullData;
    run.hdr = camera.IsHDRActive();

    // 1. The sort runs on jobs while the fades and ambient are written.
    const size_t count = opaqueQueue.size();
    // The elements are left unset by the resize and filled with 0 to count - 1 right below, before
    // the job can read them.
    run.order.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        run.order[i] = static_cast<int32_t>(i);
    const int sortMode = camera.GetOpaqueSortMode();
    // This record is on the stack and the job works on it directly, so the function must not
    // return, and must not touch the queue or the order, before SyncFence.
    SortJobData sortJob{opaqueQueue.data(), run.order.data(), count, sortMode == 0 || sortMode == 1};
    JobWaitHandle sortFence;
    ScheduleJob(sortFence, &RunSortJob, &sortJob);

    // 2. Fades and ambient.
    run.fade = ComputeDeferredFadeValues(camera);
    run.shadowDistance = camera.GetShadowDistance();
    const BuiltinVectorSlots& slots = Slots();
    SetBuiltinVector(device, slots.lightmapFade, run.fade.fade);
    SetBuiltinVector(device, slots.shadowFadeCenterAndType, run.fade.centerAndType);
    SetBuiltinVector(device, slots.ambient, GetDeferredAmbientColor());

    // 3. Target, layer bits and the stencil hand-over of shader passes.
    if (RenderTexture* target = camera.GetCurrentRenderTarget())
        if (!target->IsCreated())
            target->Create();
    // Needed before the base pass, which turns each object's layer into a stencil bit with this
    // table.
    BuildLayerStencilTable(run.layerTable, GetLayersExcludedByLights());
    // Off through the base pass and the lighting, where the loop sets its own stencil states, and
    // on again after the lighting.
    context.stencil = false;
    // The base pass walks the order, so the sort has to be finished from here on.
    SyncFence(sortFence);

    // 4. Base pass.
    PrePassBasePass(run, leftovers);
    if (run.HasReceivers())
        for (int i = 0; i < 3; ++i)
        {
            // A flat receiver would give a box without thickness: a floor at y 0 becomes -0.01 to
            // 0.01. The untouched infinite bounds are excluded by the test above.
            run.receiverBounds[i] -= 0.01f;
            run.receiverBounds[3 + i] += 0.01f;
        }

    // 5.-6. Lights and depth.
    const AABB receivers = run.HasReceivers()
                               ? AABB(Vector3f((run.receiverBounds[0] + run.receiverBounds[3]) * 0.5f,
                                               (run.receiverBounds[1] + run.receiverBounds[4]) * 0.5f,
                                               (run.receiverBounds[2] + run.receiverBounds[5]) * 0.5f),
                                      Vector3f((run.receiverBounds[3] - run.receiverBounds[0]) * 0.5f,
                                               (run.receiverBounds[4] - run.receiverBounds[1]) * 0.5f,
                                               (run.receiverBounds[5] - run.receiverBounds[2]) * 0.5f))
                               : AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    // Comes after the base pass because the receiver box is gathered there; with no receivers a
    // zero box at the origin is passed. Without cull results the flag stays false and no light is
    // drawn.
    if (loop.cullResults != nullptr)
    {
        PrepareVisibleLightList(run.lights, loop.cullResults->activeLights, *loop.cullResults, shadowCullData,
                                receivers);
        run.lightsPrepared = true;
    }
    // Taken right after the base pass, while its targets are still the active ones; the leftover
    // depth below goes into these surfaces unless a separate depth texture replaces them.
    RenderSurfaceBase* depthColorSurface = device.GetActiveRenderColorSurface(0);
    RenderSurfaceBase* depthSurface = device.GetActiveRenderDepthSurface();
    // On OpenGL ES 2.0 the depth texture is drawn from the objects in a pass of its own; the other
    // renderers resolve the depth already in the buffer further down.
    if (device.GetRenderer() == kGfxRendererOpenGLES20)
    {
        run.depthTexture =
            RenderBasePassDepth(loop, opaqueQueue, run.order.data(), run.order.size(), context);
        if (run.depthTexture != nullptr)
        {
            // Points the leftover step at the new texture, so that those objects end up in the
            // same depth as the rest.
            depthColorSurface = run.depthTexture->GetColorSurface();
            depthSurface = run.depthTexture->GetDepthSurface();
            depthFromLoop = true;
        }
    }
    const bool mainLightShadows =
        loop.cullResults != nullptr &&
        MainLightIsDirectionalWithShadows(loop.cullResults->activeLights, loop.cullResults);
    // Leftover objects were not in the base pass and would be absent from the depth. They are
    // added when the main light's shadows or the camera's depth texture need them.
    if (caps.nativeDepthTextures && (mainLightShadows || (camera.GetDepthTextureMode() & 1) != 0))
        RenderLeftoverShadowDepth(loop, camera.GetCurrentRenderTarget(), &leftovers, depthColorSurface,
                                  depthSurface, (camera.GetDepthTextureMode() & 1) != 0);
    // Has to follow the leftover step, so that the resolved texture includes those objects.
    if (device.GetRenderer() != kGfxRendererOpenGLES20)
    {
        TextureID depthID = 0;
        RenderTexture* target = camera.GetCurrentRenderTarget();
        ResolveDeferredDepth(device, loop, target != nullptr ? target->GetDepthFormat() : 2, run.depthTexture,
                             depthID, depthFromLoop);
    }
    depthTexture = run.depthTexture;

    // 7. Lighting.
    PrePassLighting(run);
    context.stencil = true;

    // 8. Stencil clear after lighting.
    if (camera.GetClearStencilAfterLighting())
        device.Clear(kGfxClearStencil, ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);

    // 9. Final pass.
    PrePassFinalPass(run, run.lightBuffer);
    if (run.lightBuffer != nullptr)
    {
        // The final pass was the last stage here to sample the light buffer, so the hints are
        // given after it.
        device.SetRenderSurfaceHint(run.lightBuffer->GetColorSurface(), 0, -4);
        device.SetRenderSurfaceHint(run.lightBuffer->GetDepthSurface(), 0, -4);
    }

    // 10. Depth-normals.
    if ((camera.GetDepthTextureMode() & 2) != 0)
        depthNormalsTexture = RenderCameraDepthNormals(loop);
    // The depth-normals step can leave another target bound, so the camera's is made active again
    // for whatever is drawn next.
    RenderTexture::SetActive(camera.GetCurrentRenderTarget());

    // 11. Restore.
    device.SetViewMatrix(loop.worldToCamera);
    // The last object drawn may have been mirrored; its sign must not carry over to later draws.
    device.SetOddNegativeScale(false);
    if (run.lightsPrepared)
    {
        ReleaseVisibleLightList(run.lights);
        // Cleared so that the destructor of the run does not release the list a second time.
        run.lightsPrepared = false;
    }
}
