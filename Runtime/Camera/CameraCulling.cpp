#include "Runtime/Camera/CameraCulling.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Foundation/Jobs/JobBatchDispatcher.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Lighting/Culling/OcclusionCullingInterface.h"
#include "Runtime/Lighting/Culling/OcclusionCullingJobs.h"
#include "Runtime/Lighting/Culling/SceneCullingJobs.h"
#include "Runtime/Lighting/Culling/ShadowCasterCulling.h"
#include "Runtime/Shaders/Parser/ShaderTags.h"

// The lists and the shadow culling record live for one camera's render: they
// take the thread's temporary memory, so a frame's culling allocates nothing
// on the heap.
CullResults::CullResults()
{
    for (dynamic_array<int32_t>& list : visibleIndices)
        list = dynamic_array<int32_t>(kMemTempAlloc);
    visibleNodes = dynamic_array<VisibleNode>(kMemTempAlloc);
    lodData = dynamic_array<LODDataEntry>(kMemTempAlloc);
}

CullResults::~CullResults()
{
    SyncCullResults(*this);
    if (IOcclusionCulling* occlusion = GetOcclusionCullingInterface())
    {
        if (occlusionOutput.query != nullptr)
            occlusion->DestroyQuery(occlusionOutput.query);
        if (occlusionContext != nullptr)
            occlusion->DestroyContext(occlusionContext);
    }
    occlusionOutput.query = nullptr;
    occlusionContext = nullptr;
    ORVEX_DELETE(shadowCullData, kMemTempAlloc);
    shadowCullData = nullptr;
}

void SyncCullResults(CullResults& results)
{
    SyncFence(results.occlusionCullingFence);
    SyncFence(results.sceneCullingFence);
    SyncFence(results.lightCullingFence);
    SyncFence(results.shadowCullingFence);
}

void FillCameraCullingData(const Camera& camera, CameraCullingData& data)
{
    data.orthographic = camera.GetOrthographic();
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    data.position = cameraToWorld.GetPosition();
    data.fieldOfView = camera.GetFov();
    data.orthographicSize = camera.GetOrthographicSize();
    data.viewportHeight = static_cast<int32_t>(camera.GetPixelRect().height);
    data.worldToClip = camera.GetWorldToClipMatrix();
    ExtractProjectionPlanes(data.worldToClip, data.planes);
    data.planeCount = 6;
    data.cullingMask = camera.GetCullingMask();

    const float farClip = camera.GetFar();
    float baseDistance;
    if (camera.IsImplicitWorldToCamera())
    {
        // The near and far planes follow the viewing direction exactly.
        Vector3f forward = -cameraToWorld.GetAxisZ();
        const float length = Magnitude(forward);
        forward = length > 0.00001f ? forward / length : Vector3f(0.0f, 0.0f, 0.0f);
        const Vector3f& c = data.position;
        const float fc = Dot(forward, c);
        data.planes[4] = Plane(forward, -fc - camera.GetNear());
        data.planes[5] = Plane(-forward, fc + farClip);
        baseDistance = fc;
    }
    else
        baseDistance = data.planes[5].distance - farClip;

    const float* layerDistances = camera.GetLayerCullDistances();
    if (camera.GetLayerCullSpherical())
    {
        data.layerCullMode = kLayerCullSpherical;
        std::memcpy(data.layerFarDistances, layerDistances, sizeof(data.layerFarDistances));
    }
    else
    {
        data.layerCullMode = kLayerCullPlanar;
        for (int i = 0; i < kCullingLayerCount; ++i)
            data.layerFarDistances[i] = baseDistance + (layerDistances[i] != 0.0f ? layerDistances[i] : farClip);
    }
    data.cameraPosition = data.position;
}

void ApplyCameraCullingData(const CameraCullingData& data, SceneCullingParameters& params)
{
    params.SetCullingPlanes(data.planes, data.planeCount);
    params.cullingMask = data.cullingMask;
    std::memcpy(params.layerCullDistances, data.layerFarDistances, sizeof(params.layerCullDistances));
    params.layerCullMode = data.layerCullMode;
    params.cameraPosition = data.cameraPosition;
    params.layerFarCullPlane = data.planes[5];
}

namespace
{
void FireCameraScriptCallback(ScriptingMethodPtr CommonScriptingClasses::*method, Camera& camera)
{
    if (GetMonoManagerPtr() == nullptr)
        return;
    ScriptingMethodPtr fire = GetCommonScriptingClasses().*method;
    if (fire != nullptr)
        CallScriptingMethodWithObject(fire, &camera);
}

// The renderer of a node, or null once its removal is pending: a renderer
// destroyed or disabled by "OnWillRenderObject" keeps its node (marked
// disabled) until the scene applies its removals, and is neither read nor
// drawn after that.
inline BaseRenderer* LiveRenderer(const SceneNode& node)
{
    return node.disabled != 0 ? nullptr : node.renderer;
}

// The visible nodes in list order, and "OnWillRenderObject" to the visible
// renderer components while the scene keeps its removals.
void CollectVisibleNodes(CullResults& results)
{
    size_t total = 0;
    for (int list = 0; list < kVisibleListCount; ++list)
        total += results.visibleIndices[list].size();
    results.visibleNodes.resize_uninitialized(0);
    results.visibleNodes.reserve(total);
    // The renderers are scattered in memory: the transform infos a few
    // entries ahead are fetched early, and each node is built in place from
    // its fields (default construction would clear it and set an identity
    // matrix first).
    constexpr size_t kLookahead = 16;
    const LODDataEntry* lodTable = results.lodData.empty() ? nullptr : results.lodData.data();
    for (int list = 0; list < kVisibleListCount; ++list)
    {
        const CullingSourceArrays& source = results.sources[list];
        const dynamic_array<int32_t>& indices = results.visibleIndices[list];
        const size_t count = indices.size();
        for (size_t i = 0; i < count; ++i)
        {
            if (i + kLookahead < count)
                if (const BaseRenderer* ahead = LiveRenderer(source.nodes[indices[i + kLookahead]]))
                {
                    const char* info = reinterpret_cast<const char*>(&ahead->GetTransformInfo());
                    __builtin_prefetch(info);
                    __builtin_prefetch(info + 64);
                    __builtin_prefetch(info + sizeof(TransformInfo) - 1);
                }
            const SceneNode& sceneNode = source.nodes[indices[i]];
            BaseRenderer* renderer = LiveRenderer(sceneNode);
            if (renderer == nullptr)
                continue;
            results.visibleNodes.emplace_back(renderer->GetTransformInfo(), renderer, uint8_t(0),
                                              GetNodeLODFade(sceneNode, lodTable));
        }
    }
}

void SendWillRenderObject(CullResults& results)
{
    RendererScene& scene = GetRendererScene();
    scene.SetPreventRemovals(true);
    const SceneNode* nodes = results.sources[kDynamicRenderers].nodes;
    const dynamic_array<int32_t>& indices = results.visibleIndices[kDynamicRenderers];
    const size_t count = indices.size();
    // Each message reads the renderer, then its game object, then the game
    // object's component list, all scattered in memory: the three are
    // fetched early in stages, each stage reading only what the one before
    // it fetched. The lookahead only reads what the dispatch of that entry
    // reads anyway, from the node list as it is now.
    constexpr size_t kRendererAhead = 24;
    constexpr size_t kGameObjectAhead = 16;
    constexpr size_t kComponentsAhead = 8;
    auto rendererAt = [&](size_t i) -> Renderer* {
        BaseRenderer* base = LiveRenderer(nodes[indices[i]]);
        if (base == nullptr || base->GetRendererType() == kRendererIntermediate)
            return nullptr;
        return static_cast<Renderer*>(base);
    };
    for (size_t i = 0; i < count; ++i)
    {
        if (i + kRendererAhead < count)
            if (const BaseRenderer* ahead = LiveRenderer(nodes[indices[i + kRendererAhead]]))
            {
                // The type byte (beside the shadow mode) and, just in front of
                // the render data, the end of the component part with the
                // game object.
                __builtin_prefetch(&ahead->m_CastShadows);
                __builtin_prefetch(reinterpret_cast<const char*>(ahead) - sizeof(void*));
            }
        if (i + kGameObjectAhead < count)
            if (const Renderer* ahead = rendererAt(i + kGameObjectAhead))
                if (const GameObject* object = ahead->GetGameObjectPtr())
                    __builtin_prefetch(&object->GetComponentContainer());
        if (i + kComponentsAhead < count)
            if (const Renderer* ahead = rendererAt(i + kComponentsAhead))
                if (const GameObject* object = ahead->GetGameObjectPtr())
                    __builtin_prefetch(object->GetComponentContainer().data());
        Renderer* renderer = rendererAt(i);
        if (renderer != nullptr && renderer->GetGameObjectPtr() != nullptr)
            renderer->DispatchMessage(kOnWillRenderObject);
    }
    scene.SetPreventRemovals(false);
}

void RunSceneCulling(CullResults& results)
{
    {
        // Occlusion culling first, when a service is registered: it decides
        // the static list as a whole, and the scene culling's combine step of
        // that list waits for it.
        JobBatchDispatcher dispatcher;
        JobWaitHandle dependency;
        if (results.useOcclusionCulling)
        {
            IOcclusionCulling* occlusion = GetOcclusionCullingInterface();
            if (occlusion != nullptr && results.occlusionContext == nullptr)
                results.occlusionContext = occlusion->CreateContext(results.sceneCullParameters);
            if (results.occlusionContext != nullptr)
            {
                results.occlusionCullingFence =
                    ScheduleOcclusionCullingJobs(GetJobQueue(), results, results.occlusionOutput);
                dependency = results.occlusionCullingFence;
            }
        }
        ScheduleSceneCullingJobs(dispatcher, dependency, results.sceneCullParameters, results);
    }
    SyncFence(results.sceneCullingFence);

    const GlobalCallbacks::CullingFinishedList& finished = GetGlobalCallbacks().cullingFinished;
    for (size_t i = 0; i < finished.size(); ++i)
        finished[i](results);

    SendWillRenderObject(results);
    CollectVisibleNodes(results);

    if (results.computeLightsAndShadows)
        CullPerObjectLights(results.lightCullingFence, results.sceneCullParameters.renderingPath,
                            results.visibleNodes, results.activeLights, results.lightCulling.lights,
                            results.lightCulling.offsets);
}
} // namespace

void CameraCull(Camera& camera, const CameraCullingParameters& parameters, CullResults& results)
{
    if (camera.IsCulling())
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", camera.GetInstanceID());
        return;
    }
    if (!camera.IsValidToRender())
        return;

    // Culling groups disposed of while the camera culls are freed at the end.
    CullingGroupCullScope cullScope;
    // Marked culling before the scripts run, so that a script culling the
    // same camera from its "OnPreCull" is refused instead of recursing.
    camera.SetIsCulling(true);
    camera.DispatchMessage(kOnPreCull);
    FireCameraScriptCallback(&CommonScriptingClasses::cameraFireOnPreCull, camera);
    const bool active = camera.GetGameObjectPtr() != nullptr && camera.IsActive() && camera.GetEnabled();
    if (!active && (parameters.cullFlags & kCullFlagExplicit) == 0)
    {
        camera.SetIsCulling(false);
        return;
    }

    SceneCullingParameters& params = results.sceneCullParameters;
    CameraCullingData data;
    FillCameraCullingData(camera, data);
    ApplyCameraCullingData(data, params);
    results.computeLightsAndShadows = (parameters.cullFlags & kCullFlagLightsAndShadows) != 0;
    results.useOcclusionCulling =
        (parameters.cullFlags & kCullFlagOcclusion) != 0 && GetOcclusionCullingInterface() != nullptr;
    params.cullLights = results.computeLightsAndShadows;
    params.renderingPath = camera.GetRenderingPath();
    results.forwardPath = params.renderingPath == Camera::kRenderPathForward;

    if (!GetCullingGroups().empty())
        CullCullingGroups(GetCullingGroups(), params, camera.GetInstanceID(), nullptr, JobWaitHandle());

    ProcessPendingSceneUpdates(false);
    RendererScene& scene = GetRendererScene();
    scene.UpdateDirtyBounds();

    results.sources[kStaticRenderers] = CullingSourceArrays();
    results.sources[kDynamicRenderers] = {scene.GetBounds(), scene.GetNodes(),
                                          static_cast<int32_t>(scene.GetNodeCount())};
    IntermediateRendererList& global = scene.GetIntermediateRenderers();
    results.sources[kGlobalIntermediateRenderers] = {global.bounds.data(), global.nodes.data(),
                                                     static_cast<int32_t>(global.size())};
    IntermediateRendererList& own = camera.GetIntermediateRenderers();
    results.sources[kCameraIntermediateRenderers] = {own.bounds.data(), own.nodes.data(),
                                                     static_cast<int32_t>(own.size())};
    results.sources[kCustomRenderers] = CullingSourceArrays();
    for (int list = 0; list < kVisibleListCount; ++list)
        results.visibleIndices[list].reserve(static_cast<size_t>(results.sources[list].count));

    // LOD data of this camera.
    results.lodData.resize_uninitialized(0);
    if (LODGroupManager* lod = GetLODGroupManagerPtr())
    {
        LODCameraInput input;
        input.orthographic = data.orthographic ? 1 : 0;
        input.position = data.position;
        input.fieldOfView = data.fieldOfView;
        input.orthoSize = data.orthographicSize;
        const TimeManager* time = GetTimeManagerPtr();
        const uint8_t* masks = nullptr;
        const float* fades = nullptr;
        uint32_t count = 0;
        lod->UpdateForCamera(input, &camera, time != nullptr ? time->GetDeltaTime() : 0.0f, masks, fades, count);
        LODDataEntry entry;
        entry.activeLODMasks = masks;
        entry.lodFades = fades;
        results.lodData.push_back(entry);
    }
    params.lodDataArray = results.lodData.empty() ? nullptr : results.lodData.data();

    if (parameters.replacementShader != nullptr)
    {
        results.shaderReplaceData.replacementShader = parameters.replacementShader;
        results.shaderReplaceData.replacementTagID = parameters.replacementTagID;
    }
    else
    {
        results.shaderReplaceData.replacementShader = camera.GetReplacementShader();
        const std::string& tag = camera.GetReplacementTag();
        results.shaderReplaceData.replacementTagID =
            results.shaderReplaceData.replacementShader != nullptr && !tag.empty() ? GetShaderTagID(tag.c_str())
                                                                                    : -1;
    }

    if (results.computeLightsAndShadows)
    {
        if (results.shadowCullData == nullptr)
            results.shadowCullData = ORVEX_NEW(ShadowCullData, kMemTempAlloc)();
        PrepareShadowCullData(camera, data.position, results.shaderReplaceData, results.sources,
                              *results.shadowCullData);
    }

    RunSceneCulling(results);

    results.isValid = true;
    camera.SetIsCulling(false);
}

void Camera::Cull(CullResults& results)
{
    const int flags = kCullFlagLightsAndShadows | (GetOcclusionCulling() ? kCullFlagOcclusion : 0);
    CameraCullingParameters parameters(*this, flags);
    CameraCull(*this, parameters, results);
}
