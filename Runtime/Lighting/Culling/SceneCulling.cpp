#include "Runtime/Lighting/Culling/SceneCulling.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Lighting/Culling/LightCulling.h"
#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Jobs/JobBatchDispatcher.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Camera/Culling/OcclusionCullingInterface.h"
#include "Runtime/Camera/Culling/OcclusionCullingJobs.h"
#include "Runtime/Camera/Culling/SceneCullingJobs.h"
#include "Runtime/Lighting/Culling/ShadowCasterCulling.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"

namespace
{
constexpr int kMaxRangesPerList = 16;
constexpr int kRendererTypeCount = GlobalCallbacks::kRendererTypeCount;

// The renderer of a node, or null once its removal is pending: a renderer
// destroyed or disabled by "OnBecameVisible" or "OnWillRenderObject" keeps its
// node (marked disabled) until the scene applies its removals, and is neither
// read nor drawn after that.
inline BaseRenderer* LiveRenderer(const SceneNode& node)
{
    return node.disabled != 0 ? nullptr : node.renderer;
}

// "OnWillRenderObject" goes to the renderers of the scene's node list whose
// game object has a receiver for it (the flag each renderer keeps in its
// node); intermediate renderers have no game object to hear it.
inline bool WantsWillRenderObject(int list, const SceneNode& node, int rendererType)
{
    return list == kDynamicRenderers && node.gameObjectFlag != 0 && rendererType != kRendererIntermediate;
}

// The visible-list jobs of one cull. Each range writes its own slice of the
// flat array and of the collected array (at the flat offset of its first
// node); the combine step sizes both, sorts the collected nodes into the
// "OnWillRenderObject" list and the per-type lists and frees this record.
struct VisibleListJobData
{
    CullResults* results = nullptr;
    int32_t rangeCollected[kVisibleListCount][kMaxRangesPerList] = {};
    bool typeHasCallbacks[kRendererTypeCount] = {};
};

// A list's place in the flat array and its ranges. Every job of the group
// works them out from the culled lists (complete before the group starts), so
// the ranges start without waiting for a job to lay them out.
struct VisibleListLayout
{
    int32_t listStart = 0;
    int rangeCount = 0;
    BlockRange ranges[kMaxRangesPerList];
};

VisibleListLayout LayOutVisibleList(const CullResults& results, int list)
{
    VisibleListLayout layout;
    for (int before = 0; before < list; ++before)
        layout.listStart += static_cast<int32_t>(results.visibleIndices[before].size());
    const int32_t count = static_cast<int32_t>(results.visibleIndices[list].size());
    layout.rangeCount =
        count > 0 ? BuildJobBlockRanges(layout.ranges, count, kMinimumNodesPerVisibleListJob) : 0;
    return layout;
}

void VisibleListRangeJob(void* userData, unsigned index)
{
    VisibleListJobData& data = *static_cast<VisibleListJobData*>(userData);
    const int list = static_cast<int>(index) / kMaxRangesPerList;
    const int range = static_cast<int>(index) % kMaxRangesPerList;
    CullResults& results = *data.results;
    const VisibleListLayout layout = LayOutVisibleList(results, list);
    if (range >= layout.rangeCount)
        return;
    const BlockRange& block = layout.ranges[range];
    const int32_t first = static_cast<int32_t>(block.startIndex);
    const int32_t end = first + static_cast<int32_t>(block.rangeSize);
    const SceneNode* nodes = results.sources[list].nodes;
    const int32_t* indices = results.visibleIndices[list].data();
    const LODDataEntry* lodTable = results.lodData.empty() ? nullptr : results.lodData.data();
    const int32_t flatFirst = layout.listStart + first;
    VisibleNodeSource* out = results.visibleSources.data() + flatFirst;
    int32_t* collected = results.visibleCollected.data() + flatFirst;
    int32_t collectedCount = 0;
    for (int32_t i = first; i < end; ++i)
    {
        const SceneNode& node = nodes[indices[i]];
        VisibleNodeSource& record = *out++;
        record.node = &node;
        record.renderer = LiveRenderer(node);
        record.list = list;
        record.sourceIndex = indices[i];
        record.lodFade = GetNodeLODFade(node, lodTable);
        if (record.renderer == nullptr)
            continue;
        const int type = record.renderer->GetRendererType();
        const bool wantsMessage = WantsWillRenderObject(list, node, type);
        const bool hasCallbacks = type < kRendererTypeCount && data.typeHasCallbacks[type];
        if (wantsMessage || hasCallbacks)
            collected[collectedCount++] = layout.listStart + i;
    }
    data.rangeCollected[list][range] = collectedCount;
}

void VisibleListCombineJob(void* userData)
{
    VisibleListJobData* data = static_cast<VisibleListJobData*>(userData);
    CullResults& results = *data->results;
    VisibleListLayout layouts[kVisibleListCount];
    for (int list = 0; list < kVisibleListCount; ++list)
        layouts[list] = LayOutVisibleList(results, list);
    const VisibleListLayout& last = layouts[kVisibleListCount - 1];
    const size_t total =
        static_cast<size_t>(last.listStart) + results.visibleIndices[kVisibleListCount - 1].size();
    // Reserved for every source node on the main thread: no allocation here.
    results.visibleSources.resize_uninitialized(total);
    results.visibleCollected.resize_uninitialized(total);
    const VisibleNodeSource* sources = results.visibleSources.data();
    uint32_t typeCounts[kRendererTypeCount] = {};
    // Every list is capped at the flat count on the main thread: pushes stay
    // within capacity.
    for (int list = 0; list < kVisibleListCount; ++list)
        for (int range = 0; range < layouts[list].rangeCount; ++range)
        {
            const int32_t* collected = results.visibleCollected.data() + layouts[list].listStart +
                                       static_cast<int32_t>(layouts[list].ranges[range].startIndex);
            for (int32_t k = 0; k < data->rangeCollected[list][range]; ++k)
            {
                const VisibleNodeSource& source = sources[collected[k]];
                const int type = source.renderer->GetRendererType();
                if (WantsWillRenderObject(source.list, *source.node, type))
                    results.willRenderIndices.push_back(source.sourceIndex);
                if (type < kRendererTypeCount && data->typeHasCallbacks[type])
                    ++typeCounts[type];
            }
        }
    uint32_t offset = 0;
    for (int type = 0; type < kRendererTypeCount; ++type)
    {
        results.rendererTypeOffsets[type] = offset;
        offset += typeCounts[type];
        typeCounts[type] = results.rendererTypeOffsets[type];
    }
    results.rendererTypeOffsets[kRendererTypeCount] = offset;
    results.rendererTypeRenderers.resize_uninitialized(offset);
    for (int list = 0; list < kVisibleListCount; ++list)
        for (int range = 0; range < layouts[list].rangeCount; ++range)
        {
            const int32_t* collected = results.visibleCollected.data() + layouts[list].listStart +
                                       static_cast<int32_t>(layouts[list].ranges[range].startIndex);
            for (int32_t k = 0; k < data->rangeCollected[list][range]; ++k)
            {
                BaseRenderer* renderer = sources[collected[k]].renderer;
                const int type = renderer->GetRendererType();
                if (type < kRendererTypeCount && data->typeHasCallbacks[type])
                    results.rendererTypeRenderers[typeCounts[type]++] = renderer;
            }
        }
    ORVEX_DELETE(data, kMemTempJobAlloc);
}

void ScheduleRendererCulling(CullResults& results)
{
    // Occlusion culling first, when a service is registered: it decides the
    // static list as a whole, and the scene culling's combine step of that
    // list waits for it.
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

void ScheduleVisibleListJobs(CullResults& results)
{
    size_t capacity = 0;
    for (int list = 0; list < kVisibleListCount; ++list)
        capacity += static_cast<size_t>(results.sources[list].count);
    results.visibleSources.resize_uninitialized(0);
    results.visibleSources.reserve(capacity);
    results.visibleCollected.resize_uninitialized(0);
    results.visibleCollected.reserve(capacity);
    results.willRenderIndices.resize_uninitialized(0);
    results.willRenderIndices.reserve(capacity);
    results.rendererTypeRenderers.resize_uninitialized(0);
    results.rendererTypeRenderers.reserve(capacity);
    for (uint32_t& offset : results.rendererTypeOffsets)
        offset = 0;

    VisibleListJobData* data = ORVEX_NEW(VisibleListJobData, kMemTempJobAlloc)();
    data->results = &results;
    const GlobalCallbacks& callbacks = GetGlobalCallbacks();
    for (int type = 0; type < kRendererTypeCount; ++type)
        data->typeHasCallbacks[type] = callbacks.rendererType[type].size() > 0;
    ScheduleJobForEachDepends(results.visibleListFence, &VisibleListRangeJob, data,
                              static_cast<uint32_t>(kVisibleListCount * kMaxRangesPerList),
                              results.sceneCullingFence, &VisibleListCombineJob);
}

// Renderers removed by the after-culling callbacks (pending from index
// `firstRemoval` on) leave the per-type lists the jobs built before they were
// removed; the other lists read each node again. Only pointer values are
// compared: a destroyed renderer is not read, and no renderer joined the scene
// since the cull started, so no live renderer can share a removed one's address.
void DropRemovedRenderers(CullResults& results, const RendererScene& scene, size_t firstRemoval)
{
    const dynamic_array<int32_t>& pending = scene.GetPendingRemovals();
    const SceneNode* nodes = scene.GetNodes();
    auto removed = [&](const BaseRenderer* renderer)
    {
        for (size_t i = firstRemoval; i < pending.size(); ++i)
            if (nodes[pending[i]].renderer == renderer)
                return true;
        return false;
    };
    BaseRenderer** renderers = results.rendererTypeRenderers.data();
    uint32_t kept = 0;
    for (int type = 0; type < kRendererTypeCount; ++type)
    {
        const uint32_t first = results.rendererTypeOffsets[type];
        const uint32_t end = results.rendererTypeOffsets[type + 1];
        results.rendererTypeOffsets[type] = kept;
        for (uint32_t i = first; i < end; ++i)
            if (!removed(renderers[i]))
                renderers[kept++] = renderers[i];
    }
    results.rendererTypeOffsets[kRendererTypeCount] = kept;
    results.rendererTypeRenderers.resize_uninitialized(kept);
}

// The visible-node build on job ranges of the flat array. Each range builds
// the records of its live renderers whose render data is current, in place in
// its own slice of the visible nodes, and lists the rest (renderers removed
// since the visible-list jobs, and renderers with a dirty flag) in its slice of
// the collected scratch array; the calling thread finishes those.
struct VisibleNodeBuildData
{
    const VisibleNodeSource* sources = nullptr;
    VisibleNode* nodes = nullptr;
    int32_t* deferred = nullptr;
    BlockRange ranges[kMaxRangesPerList];
    int32_t deferredCount[kMaxRangesPerList] = {};
};

void VisibleNodeRangeJob(void* userData, unsigned index)
{
    VisibleNodeBuildData& data = *static_cast<VisibleNodeBuildData*>(userData);
    const BlockRange& block = data.ranges[index];
    const size_t first = static_cast<size_t>(block.startIndex);
    const size_t end = first + static_cast<size_t>(block.rangeSize);
    const VisibleNodeSource* sources = data.sources;
    int32_t* deferred = data.deferred + first;
    int32_t deferredCount = 0;
    // The renderers are scattered in memory: the transform infos a few
    // entries ahead are fetched early.
    constexpr size_t kLookahead = 16;
    for (size_t i = first; i < end; ++i)
    {
        if (i + kLookahead < end)
            if (const BaseRenderer* ahead = LiveRenderer(*sources[i + kLookahead].node))
            {
                const char* info = reinterpret_cast<const char*>(&ahead->GetTransformInfo());
                __builtin_prefetch(info);
                __builtin_prefetch(info + 64);
                __builtin_prefetch(info + sizeof(TransformInfo) - 1);
            }
        // Read through the node again: "OnWillRenderObject" may have removed
        // the renderer since the visible-list jobs saw it.
        BaseRenderer* renderer = LiveRenderer(*sources[i].node);
        if (renderer == nullptr || renderer->m_TransformDirty || renderer->m_BoundsDirty)
        {
            deferred[deferredCount++] = static_cast<int32_t>(i);
            continue;
        }
        // Built from its fields into raw storage (default construction would
        // clear it and set an identity matrix first).
        ::new (static_cast<void*>(data.nodes + i))
            VisibleNode{renderer->GetTransformInfo(), renderer, uint8_t(0), sources[i].lodFade};
    }
    data.deferredCount[index] = deferredCount;
}

// The flat array of visible nodes, in list order, with each renderer's
// current render data; renderers whose transform or bounds changed since
// they were last read are refreshed first, on the calling thread, and
// renderers removed since the visible-list jobs are left out.
void BuildVisibleNodes(CullResults& results)
{
    const size_t count = results.visibleSources.size();
    results.visibleNodes.resize_uninitialized(0);
    if (count == 0)
        return;
    // Every record is written below before it is read.
    results.visibleNodes.resize_for_overwrite(count);
    // The visible-list jobs are done with the collected scratch array, which
    // holds a slot per flat record.
    VisibleNodeBuildData data;
    data.sources = results.visibleSources.data();
    data.nodes = results.visibleNodes.data();
    data.deferred = results.visibleCollected.data();
    const int rangeCount =
        BuildJobBlockRanges(data.ranges, static_cast<int>(count), kMinimumNodesPerVisibleListJob);
    JobWaitHandle fence;
    ScheduleJobForEach(fence, &VisibleNodeRangeJob, &data, static_cast<uint32_t>(rangeCount), nullptr);
    SyncFence(fence);

    size_t removed = 0;
    for (int range = 0; range < rangeCount; ++range)
    {
        const int32_t* deferred = data.deferred + data.ranges[range].startIndex;
        for (int32_t k = 0; k < data.deferredCount[range]; ++k)
        {
            const size_t i = static_cast<size_t>(deferred[k]);
            BaseRenderer* renderer = LiveRenderer(*data.sources[i].node);
            if (renderer == nullptr)
            {
                // Marked by its null renderer; dropped below.
                ::new (static_cast<void*>(data.nodes + i)) VisibleNode();
                ++removed;
                continue;
            }
            renderer->UpdateTransformInfo();
            renderer->m_TransformDirty = false;
            renderer->m_BoundsDirty = false;
            ::new (static_cast<void*>(data.nodes + i))
                VisibleNode{renderer->GetTransformInfo(), renderer, uint8_t(0), data.sources[i].lodFade};
        }
    }
    if (removed == 0)
        return;
    VisibleNode* nodes = data.nodes;
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
        if (nodes[i].renderer != nullptr)
        {
            if (kept != i)
                nodes[kept] = nodes[i];
            ++kept;
        }
    results.visibleNodes.resize_uninitialized(kept);
}

void ScheduleShadowCasterCulling(CullResults& results)
{
    if (results.shadowedLights == nullptr || results.shadowedLights->lights.empty() ||
        results.shadowCullData == nullptr)
        return;
    ShadowCasterCullingInput input;
    input.sources = results.sources;
    input.cameraCullingMask = results.sceneCullParameters.cullingMask;
    input.shadowsRequested = true;
    input.blockCallback = results.sceneCullingBlockCallback;
    input.blockCallbackUserData = results.sceneCullingBlockCallbackUserData;
    input.occlusionContext = results.useOcclusionCulling ? results.occlusionContext : nullptr;
    CullShadowCastersForLights(static_cast<int>(results.shadowedLights->lights.size()), input,
                               *results.shadowCullData, results.shadowedLights->lights.data());
}
} // namespace

void SendWillRenderObject(const SceneNode* nodes, const int32_t* indices, size_t count)
{
    RendererScene& scene = GetRendererScene();
    scene.SetPreventRemovals(true);
    // Each message reads the renderer, then its game object, then the game
    // object's component list, all scattered in memory: the three are
    // fetched early in stages, each stage reading only what the one before
    // it fetched. The lookahead only reads what the dispatch of that entry
    // reads anyway, from the node list as it is now.
    constexpr size_t kRendererAhead = 24;
    constexpr size_t kGameObjectAhead = 16;
    constexpr size_t kComponentsAhead = 8;
    auto rendererAt = [&](size_t i) -> Renderer*
    {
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

void CullScene(Camera& camera, CullResults& results)
{
    // The scene is not changed from here until the results are waited for
    // (SyncCullResults): the jobs read the nodes and the records point into
    // them. Scripts that run meanwhile ("OnBecameVisible" in the after-culling
    // callbacks, "OnWillRenderObject", then the camera's render messages) find
    // removals pending until the frame's visibility update, and a removal made
    // while jobs run waits for them first.
    RendererScene& scene = GetRendererScene();
    scene.SetPreventRemovals(true);
    results.holdsSceneRemovals = true;
    const size_t removalsBefore = scene.GetPendingRemovals().size();
    ScheduleRendererCulling(results);
    ScheduleVisibleListJobs(results);
    if (results.computeLightsAndShadows)
        CullLights(results);

    SyncFence(results.sceneCullingFence);
    scene.AddNodeReaderFence(&results.visibleListFence);
    const GlobalCallbacks& callbacks = GetGlobalCallbacks();
    const GlobalCallbacks::CullingFinishedList& finished = callbacks.cullingFinished;
    for (size_t i = 0; i < finished.size(); ++i)
        finished[i](results);

    SyncFence(results.visibleListFence);
    scene.RemoveNodeReaderFence(&results.visibleListFence);
    if (scene.GetPendingRemovals().size() > removalsBefore)
        DropRemovedRenderers(results, scene, removalsBefore);
    for (int type = 0; type < kRendererTypeCount; ++type)
    {
        const uint32_t first = results.rendererTypeOffsets[type];
        const uint32_t count = results.rendererTypeOffsets[type + 1] - first;
        if (count == 0)
            continue;
        const GlobalCallbacks::RendererTypeList& list = callbacks.rendererType[type];
        for (size_t i = 0; i < list.size(); ++i)
            list[i](results.rendererTypeRenderers.data() + first, count, camera);
    }

    SendWillRenderObject(results.sources[kDynamicRenderers].nodes, results.willRenderIndices.data(),
                         results.willRenderIndices.size());
    BuildVisibleNodes(results);
    results.removalsSeen = scene.GetPendingRemovals().size();

    if (results.computeLightsAndShadows)
    {
        ScheduleShadowCasterCulling(results);
        if (results.shadowedLights != nullptr)
            for (ShadowedLightCulling& light : results.shadowedLights->lights)
                scene.AddNodeReaderFence(&light.fence);
    }
}

void DropRenderersRemovedSinceCull(CullResults& results)
{
    const RendererScene* scene = GetRendererScenePtr();
    if (!results.holdsSceneRemovals || scene == nullptr)
        return;
    const dynamic_array<int32_t>& pending = scene->GetPendingRemovals();
    if (pending.size() <= results.removalsSeen)
        return;
    // The per-object light jobs index their output by visible node.
    SyncFence(results.lightCullingFence);
    const SceneNode* nodes = scene->GetNodes();
    const size_t first = results.removalsSeen;
    results.removalsSeen = pending.size();
    // Only pointer values are compared: every visible renderer was live when
    // the nodes were built, so a removed renderer's address names it alone.
    auto removed = [&](const BaseRenderer* renderer)
    {
        for (size_t i = first; i < pending.size(); ++i)
            if (nodes[pending[i]].renderer == renderer)
                return true;
        return false;
    };
    dynamic_array<VisibleNode>& visible = results.visibleNodes;
    dynamic_array<int32_t>& offsets = results.lightCulling.offsets;
    dynamic_array<LightImportance>& lights = results.lightCulling.lights;
    const bool hasLightLists = offsets.size() == visible.size() + 1;
    size_t kept = 0;
    int32_t lightsKept = 0;
    for (size_t i = 0; i < visible.size(); ++i)
    {
        if (removed(visible[i].renderer))
            continue;
        if (hasLightLists)
        {
            // Kept lists move down in place: nothing is written past what was read.
            const int32_t begin = offsets[i];
            const int32_t end = offsets[i + 1];
            offsets[kept] = lightsKept;
            for (int32_t l = begin; l < end; ++l)
                lights[static_cast<size_t>(lightsKept++)] = lights[static_cast<size_t>(l)];
        }
        visible[kept++] = visible[i];
    }
    visible.resize_uninitialized(kept);
    if (hasLightLists)
    {
        offsets[kept] = lightsKept;
        offsets.resize_uninitialized(kept + 1);
        lights.resize_uninitialized(static_cast<size_t>(lightsKept));
    }
}
