/*
 * Culls the scene for one camera, from the pre-cull script callbacks to the visible lists, light
 * lists and shadow data held in a CullResults. Camera::Cull picks the flags and calls CameraCull,
 * which turns the camera into planes and layer distances, refreshes the scene, gathers the
 * renderer sources and then hands over to the render hooks and the light culling. Part of that
 * work runs in jobs tracked by fences inside the results, so SyncCullResults has to run before the
 * results are reused or destroyed. Both CameraCull and the CullResults destructor do this
 * themselves.
 */
#include "Runtime/Camera/CameraCulling.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/Culling/ShadowedLightCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Camera/Culling/OcclusionCullingInterface.h"
#include "Runtime/Shaders/Parser/ShaderTags.h"

// The lists and the shadow culling record live for one camera's render: they
// take the thread's temporary memory, so a frame's culling allocates nothing
// on the heap.
CullResults::CullResults()
{
    for (dynamic_array<int32_t>& list : visibleIndices)
        list = dynamic_array<int32_t>(kMemTempAlloc);
    visibleNodes = dynamic_array<VisibleNode>(kMemTempAlloc);
    visibleSources = dynamic_array<VisibleNodeSource>(kMemTempAlloc);
    visibleCollected = dynamic_array<int32_t>(kMemTempAlloc);
    willRenderIndices = dynamic_array<int32_t>(kMemTempAlloc);
    rendererTypeRenderers = dynamic_array<BaseRenderer*>(kMemTempAlloc);
    lodData = dynamic_array<LODDataEntry>(kMemTempAlloc);
}

CullResults::~CullResults()
{
    // Jobs may still be using the lists and the occlusion objects, so the fences are waited for
    // before anything is freed.
    SyncCullResults(*this);
    if (IOcclusionCulling* occlusion = GetOcclusionCullingInterface())
    {
        // The query goes before the context, and both are skipped when no occlusion interface
        // exists to destroy them.
        if (occlusionOutput.query != nullptr)
            occlusion->DestroyQuery(occlusionOutput.query);
        if (occlusionContext != nullptr)
            occlusion->DestroyContext(occlusionContext);
    }
    occlusionOutput.query = nullptr;
    occlusionContext = nullptr;
    ReleaseCulledLights(activeLights);
    ORVEX_DELETE(shadowedLights, kMemTempAlloc);
    shadowedLights = nullptr;
    ORVEX_DELETE(shadowCullData, kMemTempAlloc);
    shadowCullData = nullptr;
}

// Waits for the jobs of a cull, the per-light shadow jobs included, and then gives up the hold on
// scene removals. The order matters: the reader fences are taken off the scene only once the jobs
// behind them have finished. A repeated call does no harm, because the hold flag is cleared the
// first time and the later calls return after the waits.
void SyncCullResults(CullResults& results)
{
    SyncFence(results.occlusionCullingFence);
    SyncFence(results.sceneCullingFence);
    SyncFence(results.lightCullingFence);
    SyncFence(results.shadowCullingFence);
    SyncFence(results.visibleListFence);
    if (results.shadowedLights != nullptr)
        for (ShadowedLightCulling& light : results.shadowedLights->lights)
            SyncFence(light.fence);
    if (!results.holdsSceneRemovals)
        return;
    results.holdsSceneRemovals = false;
    // Removals stay pending until the frame's visibility update; only new
    // ones are no longer held for this cull.
    if (RendererScene* scene = GetRendererScenePtr())
    {
        scene->RemoveNodeReaderFence(&results.lightCullingFence);
        if (results.shadowedLights != nullptr)
            for (ShadowedLightCulling& light : results.shadowedLights->lights)
                scene->RemoveNodeReaderFence(&light.fence);
        scene->SetPreventRemovals(false);
    }
}

// Reads the camera's current settings into plain data: six world-space planes, the position, the
// LOD inputs and one far distance per layer. Planes 4 and 5 are near and far.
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
    // With the matrix derived from the transform, near and far are rebuilt from the viewing
    // direction. For a camera whose position projects to 10 on its forward axis, with near 0.5 and
    // far 100, the near plane gets distance -10.5 and the far plane 110. A point at 50 on that
    // axis then gives 39.5 and 60, both positive and so inside.
    if (camera.IsImplicitWorldToCamera())
    {
        // The near and far planes follow the viewing direction exactly.
        Vector3f forward = -cameraToWorld.GetAxisZ();
        const float length = Magnitude(forward);
        // A degenerate matrix can leave an axis of almost no length; a zero vector is used then
        // instead of dividing by it.
        forward = length > 0.00001f ? forward / length : Vector3f(0.0f, 0.0f, 0.0f);
        const Vector3f& c = data.position;
        const float fc = Dot(forward, c);
        data.planes[4] = Plane(forward, -fc - camera.GetNear());
        data.planes[5] = Plane(-forward, fc + farClip);
        baseDistance = fc;
    }
    else
        baseDistance = data.planes[5].distance - farClip;

    // Spherical distances are plain radii around the camera and are copied unchanged, zeros
    // included. The copy takes the size of the destination, so kCullingLayerCount must not exceed
    // the camera's 32 entries.
    const float* layerDistances = camera.GetLayerCullDistances();
    if (camera.GetLayerCullSpherical())
    {
        data.layerCullMode = kLayerCullSpherical;
        std::memcpy(data.layerFarDistances, layerDistances, sizeof(data.layerFarDistances));
    }
    else
    {
        // Planar distances are stored as plane distances that share the far plane's normal, which
        // is why the base is added. With a base of 10 and far 100, a layer set to 30 gets 40,
        // while a layer left at 0 falls back to the far clip and gets 110.
        data.layerCullMode = kLayerCullPlanar;
        for (int i = 0; i < kCullingLayerCount; ++i)
            data.layerFarDistances[i] =
                baseDistance + (layerDistances[i] != 0.0f ? layerDistances[i] : farClip);
    }
    data.cameraPosition = data.position;
}

void ApplyCameraCullingData(const CameraCullingData& data, SceneCullingParameters& params)
{
    params.SetCullingPlanes(data.planes, data.planeCount);
    params.cullingMask = data.cullingMask;
    // The byte count comes from the destination, so both arrays need the same length.
    std::memcpy(params.layerCullDistances, data.layerFarDistances, sizeof(params.layerCullDistances));
    params.layerCullMode = data.layerCullMode;
    params.cameraPosition = data.cameraPosition;
    // The planar layer distances are offsets along this plane's normal, so the two must come from
    // the same camera data.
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
} // namespace

// Runs one whole cull. The early returns leave the results untouched, and every exit after the
// culling mark is set clears it again, since a mark left behind would make all later culls of this
// camera be refused.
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
    // Checked after the scripts because they may have just disabled the camera. An explicit cull
    // carries on regardless.
    const bool active = camera.GetGameObjectPtr() != nullptr && camera.IsActive() && camera.GetEnabled();
    if (!active && (parameters.cullFlags & kCullFlagExplicit) == 0)
    {
        camera.SetIsCulling(false);
        return;
    }

    // Reused results: the previous cull's lights go first, with their
    // references.
    SyncCullResults(results);
    // This has to follow the sync, as the previous cull's jobs may still be reading these lights.
    ReleaseCulledLights(results.activeLights);
    results.mainLightIndex = -1;
    if (results.shadowedLights != nullptr)
        results.shadowedLights->lights.resize_uninitialized(0);

    SceneCullingParameters& params = results.sceneCullParameters;
    CameraCullingData data;
    // Read only now, so that changes the pre-cull scripts made to the camera count for this cull.
    FillCameraCullingData(camera, data);
    ApplyCameraCullingData(data, params);
    results.computeLightsAndShadows = (parameters.cullFlags & kCullFlagLightsAndShadows) != 0;
    // Occlusion culling needs both the flag and an available interface; otherwise the cull goes on
    // without it.
    results.useOcclusionCulling =
        (parameters.cullFlags & kCullFlagOcclusion) != 0 && GetOcclusionCullingInterface() != nullptr;
    params.cullLights = results.computeLightsAndShadows;
    params.renderingPath = camera.GetRenderingPath();
    results.forwardPath = params.renderingPath == Camera::kRenderPathForward;

    if (!GetCullingGroups().empty())
        CullCullingGroups(GetCullingGroups(), params, camera.GetInstanceID(), nullptr, JobWaitHandle());

    // Pending changes and dirty bounds are settled before the sources below are filled, because
    // those hold raw pointers and counts into the scene's arrays and would not follow a later
    // change.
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
    // Gives each list room for the case where its whole source is visible. The static and custom
    // sources are empty here and reserve nothing.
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
        // Without a time manager the elapsed time is passed as 0.
        lod->UpdateForCamera(input, &camera, time != nullptr ? time->GetDeltaTime() : 0.0f, masks, fades,
                             count);
        LODDataEntry entry;
        entry.activeLODMasks = masks;
        entry.lodFades = fades;
        results.lodData.push_back(entry);
    }
    // Taken after the entry is added, since growing the array may move its storage. It stays null
    // when there is no LOD manager.
    params.lodDataArray = results.lodData.empty() ? nullptr : results.lodData.data();

    // A replacement shader passed with the parameters wins over the camera's own. For the camera's
    // own, the tag is looked up only if both a shader and a non-empty tag are set; otherwise the
    // ID is -1.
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
            results.shaderReplaceData.replacementShader != nullptr && !tag.empty()
                ? GetShaderTagID(tag.c_str())
                : -1;
    }

    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    if (results.computeLightsAndShadows)
    {
        // Created on the first cull that needs it and kept for later culls into the same results;
        // the destructor frees it with the same memory label.
        if (results.shadowCullData == nullptr)
            results.shadowCullData = ORVEX_NEW(ShadowCullData, kMemTempAlloc)();
        if (hooks.prepareShadowCullData != nullptr)
            hooks.prepareShadowCullData(camera, data.position, results.shaderReplaceData, results.sources,
                                        *results.shadowCullData);
        else
            ReportMissingCameraRenderHook("prepare the shadow-caster culling");
        // Shadow casters use the same LOD choice as the camera's visible renderers.
        results.shadowCullData->lodDataArray = params.lodDataArray;
    }

    // Without the scene's cull there are no visible renderers for the lights
    // to be culled against, and no cull that would let go of their readers.
    const bool sceneCulled = hooks.cullScene != nullptr;
    if (sceneCulled)
        hooks.cullScene(camera, results);
    else
        ReportMissingCameraRenderHook("cull the scene");
    if (results.computeLightsAndShadows && sceneCulled)
    {
        CullPerObjectLights(results.lightCullingFence, params.renderingPath, results.visibleNodes,
                            results.activeLights, results.lightCulling.lights, results.lightCulling.offsets);
        // Its jobs read the visible renderers until the results are waited for.
        GetRendererScene().AddNodeReaderFence(&results.lightCullingFence);
    }

    // Set only at the end, so a cull that was refused or abandoned never marks its results valid.
    results.isValid = true;
    camera.SetIsCulling(false);
}

void Camera::Cull(CullResults& results)
{
    // The explicit flag is left out, so the cull is dropped if the camera is inactive once its
    // pre-cull scripts have run.
    const int flags = kCullFlagLightsAndShadows | (GetOcclusionCulling() ? kCullFlagOcclusion : 0);
    CameraCullingParameters parameters(*this, flags);
    CameraCull(*this, parameters, results);
}
