#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"

#include <cstring>
#include <limits>
#include <map>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferList.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/Camera/RenderLoops/CameraRenderEvent.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/DrawState.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderObjectSorting.h"
#include "Runtime/Camera/RenderNodeHelpers.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Lighting/Light/ForwardLights.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Shader/Shader.h"

bool IsForwardPassUsable(uint32_t qualityOptions, uint32_t passRequiredOptions, int lightMode, bool lightmapped,
                         bool rgbmCapable, bool vertexLit, bool hasAdditionalLights)
{
    if ((passRequiredOptions & qualityOptions) != passRequiredOptions)
        return false;
    if (vertexLit)
    {
        switch (lightMode)
        {
        case Tintforge::kPassAlways: return true;
        case Tintforge::kPassVertex: return !lightmapped;
        case Tintforge::kPassVertexLM: return lightmapped && !rgbmCapable;
        case Tintforge::kPassVertexLMRGBM: return lightmapped && rgbmCapable;
        default: return false;
        }
    }
    switch (lightMode)
    {
    case Tintforge::kPassAlways:
    case Tintforge::kPassForwardBase: return true;
    case Tintforge::kPassForwardAdd: return hasAdditionalLights;
    default: return false;
    }
}

namespace
{
// A light whose shadows fall on objects of this run, with the bounds of the
// objects that receive them.
struct ForwardShadowLightRecord
{
    const CulledLight* light = nullptr;
    RenderTexture* shadowTexture = nullptr;
    Matrix4x4f worldToShadow;
    float receiverBounds[6] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    bool hasPrecomputedData = false;
    bool hasJob = false;
    bool releaseTexture = false;
};

// Two object light lists that name the same lights in the same order with
// the same scores (the fades of a block come from its scores).
bool SameObjectLightList(const LightImportance* a, int aCount, const LightImportance* b, int bCount)
{
    if (aCount != bCount)
        return false;
    for (int i = 0; i < aCount; ++i)
        if (a[i].index != b[i].index || std::memcmp(&a[i].importance, &b[i].importance, sizeof(float)) != 0)
            return false;
    return true;
}

void GrowBounds(float bounds[6], const AABB& box)
{
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    const float lo[3] = {c.x - e.x, c.y - e.y, c.z - e.z};
    const float hi[3] = {c.x + e.x, c.y + e.y, c.z + e.z};
    for (int i = 0; i < 3; ++i)
    {
        bounds[i] = lo[i] < bounds[i] ? lo[i] : bounds[i];
        bounds[3 + i] = hi[i] > bounds[3 + i] ? hi[i] : bounds[3 + i];
    }
}

bool LightCastsShadows(const CulledLight* light)
{
    return light != nullptr && light->lightData != nullptr && light->lightData->m_Shadows.m_Type != 0;
}

void AddShadowReceiverBounds(const AABB& bounds, const CulledLight& light,
                             dynamic_array<ForwardShadowLightRecord>& records, const Matrix4x4f& worldToCamera,
                             float shadowDistance)
{
    for (ForwardShadowLightRecord& record : records)
        if (record.light == &light)
        {
            GrowBounds(record.receiverBounds, bounds);
            return;
        }
    if (light.lightData->m_Type != kLightDirectional)
    {
        const Vector3f& p = light.lightData->m_WorldPosition;
        const float viewDepth = -(worldToCamera.Get(2, 0) * p.x + worldToCamera.Get(2, 1) * p.y +
                                  worldToCamera.Get(2, 2) * p.z + worldToCamera.Get(2, 3));
        if (viewDepth - light.lightData->m_Range > shadowDistance)
            return;
    }
    ForwardShadowLightRecord& record = records.emplace_back();
    record.light = &light;
    GrowBounds(record.receiverBounds, bounds);
}

// Shadow maps come from the lighting side's precomputed data or from a shadow
// job prepared over the receiver bounds; with no shadow-casting light
// components in the scene neither exists, so records are kept for their
// bookkeeping and draw without shadows.
void PrepareShadowLightRecord(ForwardShadowLightRecord& record)
{
    record.hasPrecomputedData = false;
    for (int i = 0; i < 3; ++i)
    {
        record.receiverBounds[i] -= 0.01f;
        record.receiverBounds[3 + i] += 0.01f;
    }
    record.hasJob = false;
}

void PrepareForwardShadowLights(ForwardShadowLightRecord& main, dynamic_array<ForwardShadowLightRecord>& additional)
{
    if (main.light != nullptr)
    {
        PrepareShadowLightRecord(main);
        if (!main.hasPrecomputedData && !main.hasJob)
            main.light = nullptr;
    }
    for (ForwardShadowLightRecord& record : additional)
        PrepareShadowLightRecord(record);
}

void ResetShadowKeywords(ShaderPassContext& context)
{
    static const int shadowKeywords[] = {
        GetShaderKeywordIndex("SHADOWS_DEPTH"),         GetShaderKeywordIndex("SHADOWS_SCREEN"),
        GetShaderKeywordIndex("SHADOWS_CUBE"),          GetShaderKeywordIndex("SHADOWS_SOFT"),
        GetShaderKeywordIndex("SHADOWS_SPLIT_SPHERES"), GetShaderKeywordIndex("SHADOWS_NATIVE"),
        GetShaderKeywordIndex("SHADOWS_SINGLE_CASCADE")};
    static const int shadowsOff = GetShaderKeywordIndex("SHADOWS_OFF");
    for (int keyword : shadowKeywords)
        context.keywords.bits[keyword / 64] &= ~(uint64_t(1) << (keyword % 64));
    context.keywords.Enable(shadowsOff);
}

void RunCameraEvent(Camera& camera, int event, ShaderPassContext& context)
{
    if (CommandBufferList* list = camera.GetCommandBuffers())
        ExecuteCommandBuffers(list, event, context);
}

using RenderableMap = std::multimap<int32_t, Renderable*>;

struct ForwardLoopRun
{
    RenderLoop* loop;
    RenderObjectDataQueue* queue;
    bool opaque;
    bool leftover;
    bool clear;
    int extraFlags;
    const RenderableMap* renderables;
    RenderableMap::const_iterator nextRenderable;
    int32_t queuePosition;
};

void DrawRenderablesUpTo(ForwardLoopRun& run, int32_t lastQueue, bool inclusive)
{
    if (run.renderables == nullptr || run.loop->callerFlag != 0)
        return;
    Camera& camera = *run.loop->camera;
    while (run.nextRenderable != run.renderables->end())
    {
        const int32_t queue = run.nextRenderable->first;
        if (inclusive ? queue > lastQueue : queue >= lastQueue)
            break;
        if (queue >= run.loop->queueStart)
            run.nextRenderable->second->Render(camera);
        ++run.nextRenderable;
    }
}

void RenderForwardPasses(ForwardLoopRun& run, const ForwardPassEntry* passes, size_t passCount,
                         dynamic_array<int32_t>& lightOffsets, dynamic_array<uint8_t>& lightData)
{
    RenderLoop& loop = *run.loop;
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GlobalPassContext();

    ResetShadowKeywords(context);
    const bool scissorWasOn = device.IsScissorEnabled();
    const RectInt savedScissor = device.GetScissorRect();

    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    SetLightmapDecodeValues(lightmaps, context);
    device.SetViewMatrix(loop.worldToCamera);
    if (run.clear)
        camera.Clear();
    RunCameraEvent(camera, run.opaque ? kCameraEventBeforeForwardOpaque : kCameraEventBeforeForwardAlpha, context);

    DrawBatcher batcher(device, 0);
    // Consecutive objects of one state batch: up to every pass may wait in
    // the batcher at once (capped: past it the list grows as it fills).
    constexpr size_t kMaxPendingReserve = 4096;
    batcher.ReservePending(passCount < kMaxPendingReserve ? passCount : kMaxPendingReserve);
    LightmapSTSetter lightmapST(batcher, 0);

    const CameraRenderRegistry* registry = GetCameraRenderRegistryPtr();
    run.renderables = registry != nullptr ? &registry->GetRenderables() : nullptr;
    if (run.renderables != nullptr)
        run.nextRenderable = run.renderables->lower_bound(loop.queueStart);
    run.queuePosition = loop.queueStart - 1;

    DrawState lastState;
    bool haveLastState = false;
    const Tintforge::Pass* lastAppliedPass = nullptr;
    AppliedPass applied;
    RenderObjectData* queue = run.queue->data();
    ReflectionProbeProperties lastProbes;
    bool haveProbes = false;
    SHProperties lastSH;
    bool haveSH = false;
    const Rectf cameraPixelRect = camera.GetPixelRect();

    // Objects are drawn in sorted order, not in memory order: the nodes,
    // renderers and light records of the objects a few passes ahead are
    // fetched early.
    constexpr size_t kNodeLookahead = 32;
    constexpr size_t kRendererLookahead = 16;
    for (size_t p = 0; p < passCount; ++p)
    {
        if (p + kNodeLookahead < passCount)
        {
            const int32_t ahead = passes[p + kNodeLookahead].objectIndex;
            // The whole node: its matrix and transform type are copied into
            // the draw, its renderer pointer leads to the renderer.
            const char* node = reinterpret_cast<const char*>(queue[ahead].visibleNode);
            __builtin_prefetch(node);
            __builtin_prefetch(node + 64);
            __builtin_prefetch(node + 128);
            __builtin_prefetch(node + sizeof(VisibleNode) - 1);
            __builtin_prefetch(lightData.data() + lightOffsets[ahead]);
        }
        if (p + kRendererLookahead < passCount)
        {
            const char* renderer =
                reinterpret_cast<const char*>(queue[passes[p + kRendererLookahead].objectIndex].visibleNode->renderer);
            __builtin_prefetch(renderer);
            __builtin_prefetch(renderer + 64);
            __builtin_prefetch(renderer + 128);
            __builtin_prefetch(renderer + 192);
        }
        const ForwardPassEntry& passEntry = passes[p];
        RenderObjectData& object = queue[passEntry.objectIndex];
        VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        Shader& shader = *object.shader;
        Tintforge::Pass& pass = *passEntry.pass;
        const int lightMode = ForwardPassLightMode(passEntry);
        const ObjectLightBlock& lights =
            *reinterpret_cast<const ObjectLightBlock*>(lightData.data() + lightOffsets[passEntry.objectIndex]);

        if (object.queueIndex > run.queuePosition)
        {
            batcher.Flush();
            DrawRenderablesUpTo(run, object.queueIndex, true);
            run.queuePosition = object.queueIndex;
        }

        DrawState state = MakeDrawState(object);
        state.lights = &lights;
        const bool sameState = haveLastState && ForwardDrawStateEqual(state, lastState);
        bool changed = !sameState;
        if (lightMode != Tintforge::kPassForwardAdd && sameState)
        {
            const bool multiPass = (passEntry.key & kForwardPassMultiple) != 0;
            if ((object.staticBatchKey == 0 && (multiPass || run.leftover)) || shader.IsBatchingDisabled(state.lodFade))
                batcher.Flush();
        }
        else
        {
            batcher.Flush();
            lastState = state;
            haveLastState = true;
            SetLODFade(device, context, state.lodFade);
            SetWorldTransformSign(device, object.HasOddNegativeScale());
            changed = true;
        }

        lightmapST.Apply(renderer, object.staticBatchKey);
        const bool allowsBatching =
            shader.GetRuntimeShader() == nullptr || shader.GetRuntimeShader()->GetBatchingMode() != Tintforge::kBatchingDisabled;
        const int subShaderIndex = object.GetSubShaderIndex();

        if (lightMode == Tintforge::kPassForwardAdd)
        {
            const int count = lights.pixelLightCount;
            for (int i = 0; i < count; ++i)
            {
                const CulledLight* light = lights.GetPixelLights()[i];
                if (light->lightData == nullptr)
                    continue;
                SetupAddLightConstants(device, *light->lightData, context,
                                       i == count - 1 ? lights.lastPixelLightFade : 1.0f);
                const bool local = light->type == kLightSpot || light->type == kLightPoint;
                if (local)
                    SetLightScissorRect(light->screenRect, cameraPixelRect, false, device);
                const VertexChannelBindings* channels =
                    object.material->SetPassWithShader(pass, context, shader, subShaderIndex);
                batcher.DrawRendererNow(renderer, node.transformInfo, object.subsetIndex,
                                        AppliedPass{channels, allowsBatching});
                if (local)
                    RestoreScissorRect(scissorWasOn, savedScissor, device);
            }
            ResetShadowKeywords(context);
            if (scissorWasOn)
                device.SetScissorRect(savedScissor);
            else
                device.DisableScissor();
            lastAppliedPass = nullptr;
            continue;
        }

        // The object's reflection probes, pushed when they differ from the
        // last applied ones.
        const ReflectionProbeProperties probes =
            ReflectionProbeProperties::ForRenderer(renderer, node.transformInfo.worldAABB);
        if (!haveProbes || !(probes == lastProbes))
        {
            if (batcher.HasPendingDraws())
                batcher.Flush();
            probes.Apply(device);
            lastProbes = probes;
            haveProbes = true;
        }

        if (changed || lastAppliedPass != &pass)
        {
            const uint16_t lightmapIndices[2] = {object.GetStaticLightmapIndex(), object.GetDynamicLightmapIndex()};
            switch (lightMode)
            {
            case Tintforge::kPassVertex:
            case Tintforge::kPassVertexLM:
            case Tintforge::kPassVertexLMRGBM:
            {
                SetupNodeLightmaps(lightmaps, lightmapIndices, context);
                VertexLightRecord packed[kMaxVertexLitLights];
                const int packedCount = PackVertexLitLights(lights.pixelLightCount + lights.vertexLightCount,
                                                            lights.GetLights(), packed);
                SetupVertexLitLights(device, packedCount, packed, context.keywords);
                break;
            }
            case Tintforge::kPassForwardBase:
                SetupForwardBaseLights(device, lights, context);
                SetupNodeLightmaps(lightmaps, lightmapIndices, context);
                break;
            default:
                SetupVertexLitLights(device, 0, nullptr, context.keywords);
                SetupNodeLightmaps(lightmaps, lightmapIndices, context);
                break;
            }
            // The object's ambient SH, sent when it differs from the last.
            if (lightMode != Tintforge::kPassAlways &&
                (!haveSH || std::memcmp(lastSH.coefficients, lights.sh.sh, sizeof(lastSH.coefficients)) != 0))
            {
                std::memcpy(lastSH.coefficients, lights.sh.sh, sizeof(lastSH.coefficients));
                lastSH.Apply(device);
                haveSH = true;
            }
            applied = AppliedPass{object.material->SetPassWithShader(pass, context, shader, subShaderIndex),
                                  allowsBatching};
            lastAppliedPass = &pass;
            if (lightMode == Tintforge::kPassForwardBase)
                ResetShadowKeywords(context);
        }
        batcher.AddRenderer(renderer, node.transformInfo, object.subsetIndex, applied);
    }

    batcher.Flush();
    ResetShadowKeywords(context);
    if (scissorWasOn)
        device.SetScissorRect(savedScissor);
    else
        device.DisableScissor();
    DrawRenderablesUpTo(run, loop.queueEnd, false);

    device.SetViewMatrix(loop.worldToCamera);
    RunCameraEvent(camera, run.opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha, context);
}
} // namespace

void DoForwardRenderLoop(RenderLoop& loop, RenderObjectDataQueue& queue, bool opaque, bool leftover,
                         const CulledLightSet& activeLights, bool clear, int extraCameraSetupFlags)
{
    if (!IsGfxDevice())
        return;
    Camera& camera = *loop.camera;
    CullResults* results = loop.cullResults;

    // Quality level and shadows.
    int pixelLightCount = 4;
    uint32_t qualityOptions = 0;
    float shadowDistance = 0.0f;
    if (QualitySettings* quality = GetQualitySettingsIfExists())
    {
        const QualitySetting& level = quality->GetCurrent();
        pixelLightCount = level.pixelLightCount;
        qualityOptions = level.softVegetation ? kForwardOptionSoftVegetation : 0u;
        shadowDistance = level.shadowDistance;
    }
    const bool collectReceivers = opaque && camera.CanUseScreenSpaceShadowDepth();
    const bool additionalShadows = collectReceivers;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool rgbmCapable = caps.shaderLevel >= 30;

    const int renderingPath = results != nullptr ? results->sceneCullParameters.renderingPath : camera.GetRenderingPath();
    const bool vertexLitPath = renderingPath == Camera::kRenderPathVertexLit;
    if (vertexLitPath)
        pixelLightCount = 0;

    if (results != nullptr)
        SyncFence(results->lightCullingFence);

    dynamic_array<int32_t>& lightOffsets = loop.forwardLightOffsets;
    dynamic_array<uint8_t>& lightData = loop.forwardLightData;
    dynamic_array<ForwardPassEntry>& passes = loop.forwardPasses;
    lightOffsets.resize_uninitialized(0);
    lightData.resize_uninitialized(0);
    passes.resize_uninitialized(0);

    ForwardShadowLightRecord mainShadow;
    dynamic_array<ForwardShadowLightRecord> additionalShadowRecords(kMemTempAlloc);

    const VisibleNode* nodesBase = results != nullptr ? results->visibleNodes.data() : nullptr;
    const size_t nodeCount = results != nullptr ? results->visibleNodes.size() : 0;
    const PerObjectLightCullingOutput* lightCulling = results != nullptr ? &results->lightCulling : nullptr;

    ForwardLightSettings lightSettings;
    lightSettings.pixelLightCount = pixelLightCount;
    if (const RenderSettings* renderSettings = GetRenderSettings())
        lightSettings.ambientSH = renderSettings->GetEffectiveAmbientProbe();
    uint32_t probeFlags = 0;
    if (const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr())
    {
        if (lightmapSettings->HasLightProbeTetrahedra())
            probeFlags |= kForwardLightsProbeTetrahedra;
        if (lightmapSettings->HasLightProbes())
            probeFlags |= kForwardLightsProbes;
    }

    int32_t previousLightOffset = -1;
    uint32_t previousLightFlags = 0;
    bool previousSHFromObject = false;
    const LightImportance* previousObjectLights = nullptr;
    int previousObjectLightCount = 0;
    for (size_t i = 0; i < queue.size(); ++i)
    {
        RenderObjectData& object = queue[i];
        const uint16_t staticLightmap = object.GetStaticLightmapIndex();
        const bool lightmapped = staticLightmap < kLightmapIndexNotLightmapped;
        const Tintforge::RuntimeShader* runtime =
            object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
        bool vertexLit = vertexLitPath;
        int subShader = object.GetSubShaderIndex();
        if (subShader == kSubShaderIndexUnset)
        {
            subShader = -1;
            if (runtime != nullptr)
            {
                if (!vertexLit)
                    subShader = runtime->renderPathSubShader[Tintforge::kPathForward];
                if (subShader < 0)
                {
                    subShader = runtime->renderPathSubShader[lightmapped ? Tintforge::kPathVertexLitLightmaps
                                                                         : Tintforge::kPathVertexLit];
                    vertexLit = true;
                }
            }
        }
        // Every object keeps a light record so the passes can index them by position.
        const Tintforge::SubShader* sub =
            runtime != nullptr && subShader >= 0 && subShader < static_cast<int>(runtime->subShaders.size())
                ? runtime->subShaders[static_cast<size_t>(subShader)]
                : nullptr;
        if (sub != nullptr)
            object.subShaderIndex = static_cast<uint16_t>((object.subShaderIndex & kSubShaderOddNegativeScaleBit) |
                                                          static_cast<uint16_t>(subShader));

        uint32_t flags = 0;
        if (lightmapped)
            flags |= kForwardLightsLightmapped;
        if (vertexLit)
            flags |= kForwardLightsVertexLit;
        else if (sub != nullptr && !sub->hasLitPass)
            flags |= kForwardLightsNoPixelLights;
        const LightImportance* objectLights = nullptr;
        int objectLightCount = 0;
        if (lightCulling != nullptr && nodesBase != nullptr && object.visibleNode >= nodesBase &&
            object.visibleNode < nodesBase + nodeCount)
        {
            const size_t nodeIndex = static_cast<size_t>(object.visibleNode - nodesBase);
            if (nodeIndex + 1 < lightCulling->offsets.size())
            {
                const int32_t begin = lightCulling->offsets[nodeIndex];
                objectLights = lightCulling->lights.data() + begin;
                objectLightCount = lightCulling->offsets[nodeIndex + 1] - begin;
            }
        }
        // Objects lit alike share one block: the draw loop then compares
        // blocks that stay in cache. Unless its SH comes from the object's
        // place (its probes, or local lights folded in), a block depends only
        // on the object's flags and scored light list, so an object with the
        // same ones as the one before takes its block without building it.
        const bool usesProbes = object.visibleNode->renderer != nullptr &&
                                ShouldUseLightProbes(*object.visibleNode->renderer,
                                                     (probeFlags & kForwardLightsProbeTetrahedra) != 0,
                                                     (probeFlags & kForwardLightsProbes) != 0);
        int32_t offset;
        if (previousLightOffset >= 0 && flags == previousLightFlags && !previousSHFromObject && !usesProbes &&
            SameObjectLightList(objectLights, objectLightCount, previousObjectLights, previousObjectLightCount))
            offset = previousLightOffset;
        else
        {
            lightSettings.flags = flags | probeFlags;
            offset = BuildObjectLightBlock(lightData, objectLights, objectLightCount, activeLights,
                                           *object.visibleNode, lightSettings, &previousSHFromObject);
            if (previousLightOffset >= 0 &&
                SameObjectLightBlocks(*reinterpret_cast<const ObjectLightBlock*>(lightData.data() + previousLightOffset),
                                      *reinterpret_cast<const ObjectLightBlock*>(lightData.data() + offset)))
            {
                lightData.resize_uninitialized(static_cast<size_t>(offset));
                offset = previousLightOffset;
            }
        }
        previousLightOffset = offset;
        previousLightFlags = flags;
        previousObjectLights = objectLights;
        previousObjectLightCount = objectLightCount;
        lightOffsets.push_back(offset);
        if (sub == nullptr)
            continue;
        const ObjectLightBlock& lights = *reinterpret_cast<const ObjectLightBlock*>(lightData.data() + offset);

        // Shadow receivers.
        BaseRenderer* renderer = object.visibleNode->renderer;
        if (collectReceivers && renderer->m_ReceiveShadows && loop.shadowCullData != nullptr &&
            IsAABBInShadowRange(*loop.shadowCullData, object.visibleNode->transformInfo.worldAABB))
        {
            const AABB& bounds = object.visibleNode->transformInfo.worldAABB;
            if (LightCastsShadows(lights.mainLight))
            {
                if (mainShadow.light == nullptr)
                    mainShadow.light = lights.mainLight;
                if (mainShadow.light == lights.mainLight)
                    GrowBounds(mainShadow.receiverBounds, bounds);
                else
                    AddShadowReceiverBounds(bounds, *lights.mainLight, additionalShadowRecords, loop.worldToCamera,
                                            shadowDistance);
            }
            if (additionalShadows && sub->forwardAddSupportsShadows)
                for (int k = 0; k < lights.pixelLightCount; ++k)
                {
                    const CulledLight* light = lights.GetPixelLights()[k];
                    if (LightCastsShadows(light) && light != mainShadow.light)
                        AddShadowReceiverBounds(bounds, *light, additionalShadowRecords, loop.worldToCamera,
                                                shadowDistance);
                }
        }

        // Passes.
        const bool hasAdditional = lights.pixelLightCount > 0;
        const int passCount = sub->GetPassCount();
        int accepted = 0;
        for (int k = 0; k < passCount && accepted < 2; ++k)
        {
            const Tintforge::Pass* pass = sub->GetPass(k);
            if (IsForwardPassUsable(qualityOptions, pass->RequiresSoftVegetation() ? kForwardOptionSoftVegetation : 0u,
                                    pass->GetLightMode(), lightmapped, rgbmCapable, vertexLit, hasAdditional))
                ++accepted;
        }
        bool first = true;
        for (int k = 0; k < passCount; ++k)
        {
            Tintforge::Pass* pass = sub->GetPass(k);
            const int lightMode = pass->GetLightMode();
            if (!IsForwardPassUsable(qualityOptions, pass->RequiresSoftVegetation() ? kForwardOptionSoftVegetation : 0u,
                                     lightMode, lightmapped, rgbmCapable, vertexLit, hasAdditional))
                continue;
            ForwardPassEntry entry;
            entry.pass = pass;
            entry.objectIndex = static_cast<int32_t>(i);
            entry.key = (k & 0xFF) | ((lightMode & 0xFF) << 8) | (first ? kForwardPassFirst : 0) |
                        (accepted > 1 ? kForwardPassMultiple : 0);
            passes.push_back(entry);
            first = false;
        }
    }

    PrepareForwardShadowLights(mainShadow, additionalShadowRecords);

    const int opaqueSortMode = camera.GetOpaqueSortMode();
    SortForwardPasses(queue.data(), passes.data(), passes.size(), opaque, opaqueSortMode == 0 || opaqueSortMode == 1,
                      loop.forwardSortBuffers);

    ForwardLoopRun run{&loop, &queue, opaque, leftover, clear, extraCameraSetupFlags, nullptr, {}, 0};
    RenderForwardPasses(run, passes.data(), passes.size(), lightOffsets, lightData);
}
