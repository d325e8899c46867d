#pragma once

#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Lighting/CulledLights.h"

class Camera;
class RenderTexture;
struct IndexList;
struct SceneNode;
struct ShadowedLightCullingList;
class Shader;

// One visible renderer of a camera's cull.
struct VisibleNode
{
    TransformInfo transformInfo;
    BaseRenderer* renderer = nullptr;
    uint8_t litByOffscreenLight = 0;
    // 0 fully shown; in (0, 1) cross-fading between two levels (which side
    // by the level the renderer belongs to); below 0 a percentage fade.
    float lodFade = 0.0f;
};

// Where one node of the flat visible array comes from, as the visible-list
// jobs record it: the node, its renderer when it was live, its list and
// index there, and its LOD fade.
struct VisibleNodeSource
{
    const SceneNode* node;
    BaseRenderer* renderer;
    int32_t list;
    int32_t sourceIndex;
    float lodFade;
};

// One light of a renderer's per-object light list.
struct LightImportance
{
    int32_t index;
    float importance;
};

// All pairs of all visible renderers, renderer after renderer; offsets has
// one entry per visible node plus the total.
struct PerObjectLightCullingOutput
{
    dynamic_array<LightImportance> lights = dynamic_array<LightImportance>(kMemCulling);
    dynamic_array<int32_t> offsets = dynamic_array<int32_t>(kMemCulling);
};

// Which list of the results a visible index refers to.
enum CullingOutputList
{
    kStaticRenderers = 0,
    kDynamicRenderers = 1,
    kGlobalIntermediateRenderers = 2,
    kCameraIntermediateRenderers = 3,
    // A source no module fills here; kept so the lists line up with the
    // renderer sources of the node tests.
    kCustomRenderers = 4,
    kVisibleListCount = 5,
};

// The replacement shader of a render (null: none) and the shader-tag ID of
// its tag (-1: none).
struct ShaderReplaceData
{
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = -1;
};

// What one source of renderers gives the scene culling: the bounds, the nodes
// and their count.
struct CullingSourceArrays
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    int32_t count = 0;
};

// Called by every scene culling block with the list's node data, the block's
// surviving indices (which it may shrink) and its user data.
typedef void (*SceneCullingBlockCallback)(const CullingSourceArrays& source, IndexList& visible,
                                          void* userData);

// What the occlusion jobs of one cull leave: the main query (owned by the
// results; destroyed with them) and whether its answer may be used.
struct OcclusionCullingOutput
{
    void* query = nullptr;
    bool usable = false;
};

// A per-render hook carried with the results (cube map renders pass one); no
// render loop invokes it.
typedef void (*CullResultsCustomHook)(Camera& camera, void* userData);

// What one camera's cull produced: the visible indices per source list, the
// visible nodes, the lights and the per-object light lists. Built by the
// caller, filled by CameraCull, waited for (SyncCullResults) and destroyed by
// the caller after CameraRender.
class CullResults
{
public:
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Job fences: scene culling, per-object light culling, shadow culling.
    JobWaitHandle sceneCullingFence;
    JobWaitHandle lightCullingFence;
    JobWaitHandle shadowCullingFence;

    // One list per renderer source (see CullingOutputList); capacity is the
    // source's count once culling starts.
    dynamic_array<int32_t> visibleIndices[kVisibleListCount];
    dynamic_array<VisibleNode> visibleNodes;

    // The visible-list jobs' output (complete with visibleListFence): the
    // flat array of visible nodes in list order, a scratch array of collected
    // flat indices (the visible-node build reuses it afterwards), the indices
    // into the scene's list of the renderers that hear "OnWillRenderObject",
    // and the visible renderers of every renderer type that has callbacks,
    // type after type (rendererTypeOffsets has one more entry than types).
    JobWaitHandle visibleListFence;
    dynamic_array<VisibleNodeSource> visibleSources;
    dynamic_array<int32_t> visibleCollected;
    dynamic_array<int32_t> willRenderIndices;
    dynamic_array<BaseRenderer*> rendererTypeRenderers;
    uint32_t rendererTypeOffsets[GlobalCallbacks::kRendererTypeCount + 1] = {};

    // The lights that affect the view and the main light (-1: none). Each
    // record holds a reference to its light's data, released when the
    // results are culled again or destroyed.
    CulledLightSet activeLights;
    int32_t mainLightIndex = -1;
    // The lights whose shadow casters are culled (each CulledLight's shadow
    // slot points into it); made by the first light cull.
    ShadowedLightCullingList* shadowedLights = nullptr;
    PerObjectLightCullingOutput lightCulling;
    // Shadow culling scratch record, prepared when lights and shadows are
    // computed.
    ShadowCullData* shadowCullData = nullptr;

    SceneCullingParameters sceneCullParameters;
    // The sources culling read (scene, global intermediate, camera
    // intermediate), indexed like visibleIndices.
    CullingSourceArrays sources[kVisibleListCount];
    // One entry per LOD-group set, for this camera.
    dynamic_array<LODDataEntry> lodData;
    // Occlusion culling of this cull: asked for by the caller, with the
    // service's context for it (null: none) and the occlusion jobs' output.
    // singleOcclusionJob runs the occlusion query as one job.
    bool useOcclusionCulling = false;
    bool singleOcclusionJob = false;
    void* occlusionContext = nullptr;
    OcclusionCullingOutput occlusionOutput;
    JobWaitHandle occlusionCullingFence;
    SceneCullingBlockCallback sceneCullingBlockCallback = nullptr;
    void* sceneCullingBlockCallbackUserData = nullptr;

    // Flags recorded at cull time.
    bool computeLightsAndShadows = false;
    bool forwardPath = false;

    ShaderReplaceData shaderReplaceData;

    CullResultsCustomHook customRenderHook = nullptr;
    void* customRenderHookData = nullptr;

    // False until CameraCull has completed.
    bool isValid = false;
    // Set from the start of the scene cull until SyncCullResults: the
    // renderer scene holds its removals for this cull, whose jobs (shadow
    // casters, per-object lights) are registered as node readers.
    // removalsSeen is the length of the scene's pending list that the visible
    // nodes already leave out.
    bool holdsSceneRemovals = false;
    size_t removalsSeen = 0;
};

// Waits for every fence of the results, then lets the renderer scene go on
// with the removals the cull held.
void SyncCullResults(CullResults& results);
