/*
 * Draws one light's shadow map from a planned job header. The calling side takes a temporary
 * texture, waits for the set-up job and queues a device callback, which writes the light's
 * built-in shader values and draws the cube faces, the used cascades or the single spot view. For
 * each view the casters become sort items, are sorted by key and pass through a draw batcher that
 * is flushed whenever the applied state changes. Callback and caster loop share the device's
 * matrices and built-in values, so each puts back what it changed. The header carries the data
 * between both sides and must outlive the callback.
 */
#include "Runtime/Lighting/Shadows/ShadowMapRendering.h"

#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/BillboardParams.h"
#include "Runtime/Camera/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Camera/PassCommon.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/DrawBatcher.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Lighting/Shadows/ShadowCasterSort.h"
#include "Runtime/Lighting/Shadows/ShadowShaderState.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
// Casters of up to this many bytes of sort items sort on the stack.
constexpr size_t kStackSortBytes = 2000;
// Renderer kinds drawn without the normal bias.
constexpr int kFirstUnbiasedRendererKind = 5;
// Both ends belong to the range: kinds 5, 6, 7 and 8 get a normal bias of 0 while their pass is
// applied.
constexpr int kLastUnbiasedRendererKind = 8;

BuiltinShaderVectorParam Vec(int index)
{
    return static_cast<BuiltinShaderVectorParam>(index);
}

// White and depth 1 both stand for the farthest distance, so a texel no caster touches reads as
// lit in colour formats as well as in depth formats.
void ClearTarget(GfxDevice& device)
{
    device.Clear(kGfxClearAll, ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
}

// Used for spot and point lights; cascades derive their bias from the projection instead. A light
// bias of 0.05 becomes 0.1 on devices with the shadowCasterDepthBias capability and stays 0.05 on
// others.
float CasterBias(float bias)
{
    return GetGraphicsCaps().shadowCasterDepthBias ? bias * 2.0f : bias;
}
} // namespace

// Runs the buffers in list order and skips null entries. The buffers write through the context
// they are given, so later draws with that context can see their changes.
void RunLightCommandBuffers(const SharedLightData& light, int lightEvent, ShaderPassContext& context)
{
    for (ThreadSharedObject* buffer : light.GetCommandBuffers(lightEvent))
        if (buffer != nullptr)
            static_cast<RenderingCommandBuffer*>(buffer)->Execute(context);
}

// Writes without a bounds check: out must have room for every part of the records that match. The
// caller provides one slot per entry of parts, which is enough as long as the records' part ranges
// do not overlap.
size_t BuildShadowCasterSortItems(int slice, const Matrix4x4f& worldToClip,
                                  const dynamic_array<ShadowCasterNodeRecord>& casters,
                                  const dynamic_array<ShadowCasterPart>& parts, const RenderNodeQueue& nodes,
                                  ShadowCasterSortItem* out)
{
    size_t count = 0;
    for (size_t r = 0; r < casters.size(); ++r)
    {
        const ShadowCasterNodeRecord& record = casters[r];
        // A record with mask 5 (binary 101) yields items for slices 0 and 2 and none for slices 1
        // and 3.
        if ((record.cascadeMask & (1u << slice)) == 0)
            continue;
        const RenderNode& node = nodes.nodes[static_cast<size_t>(record.nodeIndex)];
        // The depth comes from the centre of the node's bounds and is computed once per record, so
        // all parts of a node share it and differ in their keys only by material.
        const uint32_t depth = ComputeShadowCasterDepth(worldToClip, node.worldBounds.GetCenter());
        const bool twoSided = (node.flags & kRenderNodeTwoSidedShadows) != 0;
        for (int32_t p = record.partsBegin; p < record.partsEnd; ++p)
        {
            const SharedMaterialData* material = parts[static_cast<size_t>(p)].material;
            // A part without a material still gets an item, with hash 0. RenderShadowCasters later
            // finds no pass for it and draws nothing.
            const uint32_t hash = material != nullptr ? material->stateKey : 0u;
            out[count++] = ShadowCasterSortItem{MakeShadowCasterSortKey(depth, 0, hash, twoSided),
                                                static_cast<int32_t>(r), static_cast<int64_t>(p)};
        }
    }
    return count;
}

// Needs the view and projection of the slice to be set on the device beforehand. Consecutive items
// with equal state form a run that shares one applied pass; the batcher collects the run's nodes
// and draws them at the next flush.
int RenderShadowCasters(int slice, ShaderPassContext& passContext,
                        dynamic_array<ShadowCasterNodeRecord>& casters,
                        const dynamic_array<ShadowCasterPart>& parts, RenderNodeQueue& nodes)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    // The product is projection x view, built from the device's form of the projection, and it
    // serves only to compute the sort depths.
    Matrix4x4f worldToClip = device.GetDeviceProjectionMatrix();
    worldToClip *= savedView;

    ShadowCasterSortItem stackItems[kStackSortBytes / sizeof(ShadowCasterSortItem)];
    dynamic_array<ShadowCasterSortItem> heapItems(kMemTempAlloc);
    ShadowCasterSortItem* items = stackItems;
    // The size check counts all parts, not just those of this slice, because the slice's share is
    // known only after the items are built. With items of 24 bytes, for example, 83 parts take
    // 1992 bytes and stay on the stack, while 84 take 2016 and move to the temporary heap array.
    if (parts.size() * sizeof(ShadowCasterSortItem) >= kStackSortBytes)
    {
        heapItems.resize_uninitialized(parts.size());
        items = heapItems.data();
    }
    const size_t count = BuildShadowCasterSortItems(slice, worldToClip, casters, parts, nodes, items);
    SortShadowCasterItems(items, count);
    device.GetFrameStats().m_ShadowCasters += static_cast<int32_t>(count);
    // Leaves before any device state is changed, so there is nothing to restore on this path.
    if (count == 0)
        return 0;

    // Stays in force for every draw of this view and is set back to 0 after the last flush.
    device.SetGlobalDepthBias(1.0f, 1.0f);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    DrawBatcher batcher(device, 0);
    batcher.SetNodeQueue(&nodes);
    device.SetLODFade(0.0f);

    // These variables describe the run being collected. Without havePrevious, a first item whose
    // key and hash happen to be 0 would match the initial values and be added with no pass
    // applied.
    bool havePrevious = false;
    uint32_t previousPassKey = 0;
    uint32_t previousBlockKey = 0;
    float previousFade = 0.0f;
    int forcedCull = -1;
    const VertexChannelBindings* bindings = nullptr;
    bool allowsBatching = true;
    for (size_t i = 0; i < count; ++i)
    {
        const ShadowCasterSortItem& item = items[i];
        ShadowCasterNodeRecord& record = casters[static_cast<size_t>(item.recordIndex)];
        const ShadowCasterPart& part = parts[static_cast<size_t>(item.partIndex)];
        RenderNode& node = nodes.nodes[static_cast<size_t>(record.nodeIndex)];
        const uint32_t passKey = GetShadowCasterPassKey(item.key);
        // A run goes on only while the pass part of the key, the custom properties and the LOD
        // fade all agree; a change in any one needs a new ApplyPass.
        const bool same = havePrevious && passKey == previousPassKey &&
                          node.customPropertiesHash == previousBlockKey &&
                          LODFadesDrawAlike(record.lodFade, previousFade);
        if (same)
        {
            // The state can be reused, but this shader forbids merging at this fade, so the nodes
            // collected so far are drawn before this one is added.
            if (part.shader != nullptr && part.shader->IsBatchingDisabled(record.lodFade))
                batcher.Flush();
        }
        else
        {
            // Collected nodes belong to the old state and must be drawn before the fade, cull mode
            // or pass changes, or they would be drawn with the next run's state.
            batcher.Flush();
            havePrevious = true;
            previousPassKey = passKey;
            previousBlockKey = node.customPropertiesHash;
            previousFade = record.lodFade;
            device.SetLODFade(record.lodFade);
            // Bit 63 of the key marks two-sided casters, which force cull mode 0. The others use
            // -1, the same value that is set when the view ends.
            const int wantedCull = (item.key >> 63) != 0 ? 0 : -1;
            if (wantedCull != forcedCull)
            {
                device.SetForceCullMode(wantedCull);
                forcedCull = wantedCull;
            }
            // This is a reference into the device's shared values. The z component, the normal
            // bias, is zeroed just for ApplyPass and restored below, so that the next run starts
            // from the light's own bias.
            Vector4f& bias = values.GetVector(Vec(kShadowVecLightShadowBias));
            const Vector4f savedBias = bias;
            if (node.rendererType >= kFirstUnbiasedRendererKind &&
                node.rendererType <= kLastUnbiasedRendererKind)
                bias.z = 0.0f;
            // Cleared first so that a run without a usable pass cannot draw with the bindings of
            // the run before it. Later items of such a run find it still null and are skipped too.
            bindings = nullptr;
            int passIndex = -1;
            Tintforge::Pass* pass =
                part.shader != nullptr && part.material != nullptr
                    ? part.shader->GetShadowCasterPassToUse(part.subShaderIndex, passIndex)
                    : nullptr;
            if (pass != nullptr)
            {
                // The material's keywords are added on top of the light's for this one ApplyPass.
                // Without the restore they would pile up and select wrong variants for the
                // materials that follow.
                const ShaderKeywordSet savedKeywords = passContext.keywords;
                passContext.keywords.bits[0] |= part.material->keywords.bits[0];
                passContext.keywords.bits[1] |= part.material->keywords.bits[1];
                bindings = pass->ApplyPass(part.material->stateKey, &part.material->properties, passContext,
                                           part.shader, part.subShaderIndex);
                passContext.keywords = savedKeywords;
                allowsBatching = !part.shader->IsBatchingDisabled(record.lodFade);
            }
            bias = savedBias;
        }
        if (bindings == nullptr)
            continue;
        batcher.AddNode(record.nodeIndex, part.subsetIndex, AppliedPass{bindings, allowsBatching});
    }
    // The last run is still waiting in the batcher. It has to be drawn before the matrices, depth
    // bias and cull mode are reset.
    batcher.Flush();
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
    device.SetGlobalDepthBias(0.0f, 0.0f);
    device.SetForceCullMode(-1);
    return static_cast<int>(count);
}

// The header must have a light with light data, since both are dereferenced unchecked;
// RenderShadowMapFromJob tests for them. The built-in vectors, wireframe and backface mode are
// saved here and restored at the end, so that later rendering does not see the shadow pass's
// values.
void RenderShadowMapOnDevice(void* userData)
{
    ShadowMapJobHeader& header = *static_cast<ShadowMapJobHeader*>(userData);
    GfxDevice& device = GetGfxDevice();
    const SharedLightData& lightData = *header.activeLight->lightData;
    const ShadowLightSnapshot& light = header.light;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const bool savedWireframe = device.GetWireframe();
    device.SetWireframe(false);
    const Vector4f savedLightPos = values.GetVector(Vec(kShadowVecWorldSpaceLightPos0));
    const Vector4f savedPositionRange = values.GetVector(Vec(kShadowVecLightPositionRange));
    const Vector4f savedBias = values.GetVector(Vec(kShadowVecLightShadowBias));
    const bool savedBackface = device.GetUserBackfaceMode();
    device.SetUserBackfaceMode(light.type == kLightPoint);
    ShaderPassContext& context = header.passContext;
    BillboardParamsScope billboard(context.keywords, values);

    if (header.parts.empty())
    {
        // Nothing casts: the map is cleared so that it reads as unshadowed.
        RenderTexture::SetActive(header.shadowMap, 0, header.cube ? 0 : -1, 12);
        ClearTarget(device);
    }
    else if (light.type == kLightPoint)
    {
        // w holds the reciprocal of the range, so a range of 20 gives 0.05. A range of 0 gives 0
        // instead of a division by zero.
        values.GetVector(Vec(kShadowVecLightPositionRange)) =
            Vector4f(light.position.x, light.position.y, light.position.z,
                     light.range != 0.0f ? 1.0f / light.range : 0.0f);
        values.GetVector(Vec(kShadowVecWorldSpaceLightPos0)) =
            Vector4f(light.position.x, light.position.y, light.position.z, 1.0f);
        values.GetVector(Vec(kShadowVecLightShadowBias)) = Vector4f(CasterBias(light.bias), 0.0f, 0.0f, 0.0f);
        for (int face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(header.shadowMap, 0, face, 12);
            ClearTarget(device);
            // The buffers of event 0 run once per map, after the first face is bound and cleared
            // and before its matrices are set.
            if (face == 0)
                RunLightCommandBuffers(lightData, 0, context);
            device.SetProjectionMatrix(header.faceProjection);
            device.SetViewMatrix(header.faceViews[face]);
            Matrix4x4f clip = header.faceProjection;
            clip *= header.faceViews[face];
            Plane planes[6];
            ExtractProjectionPlanes(clip, planes);
            // Point lights have no cascades, so the mask is reused: for each face it is rewritten
            // to 1 or 0 by testing the node's bounds against that face's planes, and the face is
            // then drawn as slice 0. Masks set earlier are lost.
            for (ShadowCasterNodeRecord& record : header.casters)
                record.cascadeMask =
                    TestAABBAgainstPlanes(
                        header.nodes.nodes[static_cast<size_t>(record.nodeIndex)].worldBounds, planes, 4)
                        ? 1u
                        : 0u;
            RenderShadowCasters(0, context, header.casters, header.parts, header.nodes);
        }
    }
    else if (light.type == kLightDirectional)
    {
        // w is 0 because xyz is a direction here; point and spot lights store a position with w 1.
        values.GetVector(Vec(kShadowVecWorldSpaceLightPos0)) =
            Vector4f(light.forward.x, light.forward.y, light.forward.z, 0.0f);
        RenderTexture::SetActive(header.shadowMap, 0, -1, 12);
        // The whole atlas is cleared once, before the loop. A clear per cascade could wipe cells
        // that are already drawn.
        ClearTarget(device);
        RunLightCommandBuffers(lightData, 0, context);
        const bool softBias = light.shadowType == 2 && GetGraphicsCaps().shaderLevel >= 30 &&
                              AreCascadedShadowMapsOn() && AreSoftShadowsEnabled();
        for (int row = 0; row < header.rows; ++row)
            for (int column = 0; column < header.columns; ++column)
            {
                // Cells are numbered row by row: in an atlas of 2 columns, column 1 of row 1 is
                // cascade 3. Cells past the count or without casters in use keep the cleared
                // value.
                const int k = row * header.columns + column;
                if (k >= header.splits.count || !header.cascades[k].used)
                    continue;
                const ShadowCascadeSetup& cascade = header.cascades[k];
                device.SetProjectionMatrix(cascade.projection);
                device.SetViewMatrix(cascade.view);
                // Must be read after SetProjectionMatrix, since it is the depth scale of this
                // cascade's device projection. It turns the light's bias into that cascade's depth
                // units.
                const float m22 = device.GetDeviceProjectionMatrix().Get(2, 2);
                const float normalBias = light.normalBias * (softBias ? 2.5f : 1.0f);
                // The normal bias grows with the larger texel side, so coarser cascades get more.
                // With a normal bias of 0.4, texels of 0.02 by 0.03 and the soft factor 2.5, z is
                // 0.4 x 2.5 x 0.03 = 0.03.
                values.GetVector(Vec(kShadowVecLightShadowBias)) =
                    Vector4f(-light.bias * m22, 1.0f,
                             normalBias * std::max(cascade.texelWidth, cascade.texelHeight), 0.0f);
                int viewport[4];
                GetShadowCascadeViewport(column, row, header.cascadeWidth, header.cascadeHeight,
                                         header.splits.count, viewport);
                RectInt rect;
                rect.x = viewport[0];
                rect.y = viewport[1];
                rect.width = viewport[2];
                rect.height = viewport[3];
                device.SetViewport(rect);
                // The cascade index doubles as the mask bit, so k must match the numbering used
                // when the cascade masks were made.
                RenderShadowCasters(k, context, header.casters, header.parts, header.nodes);
            }
    }
    else
    {
        values.GetVector(Vec(kShadowVecWorldSpaceLightPos0)) =
            Vector4f(light.position.x, light.position.y, light.position.z, 1.0f);
        RenderTexture::SetActive(header.shadowMap, 0, -1, 12);
        ClearTarget(device);
        RunLightCommandBuffers(lightData, 0, context);
        device.SetProjectionMatrix(header.spotProjection);
        device.SetViewMatrix(header.spotView);
        values.GetVector(Vec(kShadowVecLightShadowBias)) = Vector4f(CasterBias(light.bias), 0.0f, 0.0f, 0.0f);
        RenderShadowCasters(0, context, header.casters, header.parts, header.nodes);
    }
    RunLightCommandBuffers(lightData, 1, context);
    // The queue is read again for every face and cascade, so it can be emptied only after the last
    // view.
    header.nodes.Clear();

    values.GetVector(Vec(kShadowVecWorldSpaceLightPos0)) = savedLightPos;
    values.GetVector(Vec(kShadowVecLightPositionRange)) = savedPositionRange;
    values.GetVector(Vec(kShadowVecLightShadowBias)) = savedBias;
    device.SetUserBackfaceMode(savedBackface);
    device.SetWireframe(savedWireframe);
}

// Returns null without a buffer manager or device, or when the texture cannot be had. On success
// the temporary texture stays taken; it is given back here only if Create fails.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, ShaderPassContext& passContext)
{
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    if (buffers == nullptr || !IsGfxDevice())
        return nullptr;
    RenderTexture* texture =
        buffers->GetTempBuffer(header.width, header.height, kDepthFormat16, header.format,
                               header.cube ? static_cast<uint32_t>(kRBCubemap) : 0u, 1, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName("Shadowmap");
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Only the native shadow-map format is ever filtered. It then needs either the
    // skipShadowFilterChecks capability, or cascades or a soft light on a device that does not
    // rule filtering out.
    const bool bilinear =
        header.format == kShadowFormatShadowMap &&
        (caps.skipShadowFilterChecks ||
         ((AreCascadedShadowMapsOn() || header.activeLight->lightData->m_Shadows.m_Type == 2) &&
          !caps.noFilteredShadowMaps));
    texture->SetFilterMode(bilinear ? 1 : 0);
    texture->ApplySettings();
    if (!texture->IsCreated() && !texture->Create())
    {
        buffers->ReleaseTempBuffer(texture);
        return nullptr;
    }
    header.shadowMap = texture;
    header.passContext.CopyFrom(passContext);
    // The set-up job must be finished before the device reads the casters and matrices from the
    // header.
    SyncFence(header.setupFence);
    GfxDevice& device = GetGfxDevice();
    // The callback may run after this function has returned, so it needs a reference of its own to
    // keep the header alive.
    header.AddRef();
    device.ExecuteAsync(&RenderShadowMapOnDevice, &header, &header.setupFence);
    device.ReleaseAsyncCommandArg(&header);
    passContext.properties.CopyFrom(header.passContext.properties);
    return texture;
}

// out.light is filled in even when no map is drawn, and out.shadowMap is null in that case, so
// callers can tell an unshadowed light by the null map.
RenderTexture* RenderShadowMapFromJob(ShadowMapJobHeader& job, LightShadowData& out)
{
    out.light = job.activeLight != nullptr ? job.activeLight->lightData : nullptr;
    out.shadowMap = nullptr;
    // A header that was never planned has no map to draw.
    if (job.width <= 0 || job.height <= 0 || out.light == nullptr)
        return nullptr;
    out.shadowMap = RenderShadowMap(job, GlobalPassContext());
    // Read after RenderShadowMap, which on success has already waited for the set-up job. Only the
    // first matrix is passed on here.
    out.worldToShadow = job.worldToShadow[0];
    return out.shadowMap;
}
