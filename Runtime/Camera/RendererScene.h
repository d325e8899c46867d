#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"

class BaseRenderer;
class CullResults;

constexpr uint16_t kSceneNodeNoLOD = 0xFFFF;

// One renderer that culling walks. The three bytes at the end: the flag
// copied from the game object (1 when one of its components hears
// "OnWillRenderObject", bit 4 of its supported messages; always 0 for
// intermediate renderers), the needs-bounds-update byte and the disabled byte
// (nonzero: never visible; also set while a removal is pending).
struct SceneNode
{
    BaseRenderer* renderer = nullptr;
    uint32_t layer = 0;
    uint32_t reserved = 0;
    uint16_t lodDataIndex = kSceneNodeNoLOD;
    uint16_t lodGroupIndex = kSceneNodeNoLOD;
    uint32_t lodMask = 0;
    uint8_t gameObjectFlag = 0;
    uint8_t dirty = 0;
    uint8_t disabled = 0;
};

// Renderers drawn for one frame (the scene's global list) or for one camera
// (each camera's list), with their world bounds at the same index. The list
// owns the renderers: Clear destroys them.
struct IntermediateRendererList
{
    dynamic_array<SceneNode> nodes;
    dynamic_array<AABB> bounds;

    IntermediateRendererList();
    ~IntermediateRendererList();
    IntermediateRendererList(const IntermediateRendererList&) = delete;
    IntermediateRendererList& operator=(const IntermediateRendererList&) = delete;

    void Add(BaseRenderer* renderer);
    // Destroys the renderers from index `first` on and shrinks to `first`.
    void Clear(size_t first = 0);
    size_t size() const { return nodes.size(); }
};

// Bits of RendererScene::visibility.
enum SceneVisibilityBits : uint8_t
{
    kVisibleThisFrame = 1,
    kVisibleLastFrame = 2,
    kBecameVisibleSent = 4,
};

// The scene-wide table of renderers that may be visible: one node per
// renderer (its index is the renderer's scene handle), the world bounds and
// the visibility bytes in parallel arrays, and the global intermediate
// renderers. Main thread; culling jobs only read nodes, bounds and the
// intermediate lists, and the scene is not changed while they run. A camera's
// cull holds removals from its start until its results are waited for, so
// scripts that run in between (the after-culling callbacks, the camera's
// render messages) find removals pending; the fences of the jobs reading the
// nodes are registered as node readers, and a removal waits for them before
// it marks the node, so no job reads a node being written or a renderer being
// freed.
class RendererScene
{
public:
    RendererScene();
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // The new node's handle, or -1 while removals are prevented.
    int AddRenderer(BaseRenderer* renderer);
    // The renderer that was at `handle` (null for a bad handle).
    BaseRenderer* RemoveRenderer(int handle);
    void ApplyPendingRemovals();
    void SetPreventRemovals(bool prevent);
    bool AreRemovalsPrevented() const { return m_PreventRemovalsCount > 0; }
    void UpdateDirtyBounds();
    void RebuildIfRequested();
    // Marks the visible lists of one camera's results and sends became-visible.
    void OnCullingFinished(const CullResults& results);
    // Marks the nodes at these indices visible this frame and sends
    // became-visible to those that were not visible last frame.
    void MarkVisible(const int32_t* indices, size_t count);
    void EndOfFrameVisibility();
    // Queues a handle whose bounds must be refreshed.
    void MarkNodeDirty(int handle);
    // Jobs in flight that read the nodes and their renderers. Registrations
    // nest; each is removed by the one that made it once its fence is waited.
    void AddNodeReaderFence(JobWaitHandle* fence);
    void RemoveNodeReaderFence(JobWaitHandle* fence);
    // Waits for every registered reader.
    void SyncNodeReaders();

    size_t GetNodeCount() const { return m_Nodes.size(); }
    SceneNode* GetNodes() { return m_Nodes.data(); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    SceneNode& GetNode(int handle) { return m_Nodes[static_cast<size_t>(handle)]; }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    AABB& GetBounds(int handle) { return m_Bounds[static_cast<size_t>(handle)]; }
    uint8_t GetVisibility(int handle) const { return m_Visibility[static_cast<size_t>(handle)]; }
    // Nodes of the static partition; 0 without occlusion data.
    size_t GetStaticNodeCount() const { return 0; }
    IntermediateRendererList& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    const dynamic_array<int32_t>& GetPendingRemovals() const { return m_PendingRemovals; }

private:
    IntermediateRendererList m_IntermediateRenderers;
    dynamic_array<int32_t> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Visibility;
    dynamic_array<int32_t> m_DirtyNodes;
    dynamic_array<JobWaitHandle*> m_NodeReaderFences;
    int32_t m_PreventRemovalsCount = 0;
    bool m_RebuildRequested = false;
};

// The process-wide scene; created on first use when no start-up made it.
RendererScene& GetRendererScene();
RendererScene* GetRendererScenePtr();
// Start-up and clean-up: the scene registers OnCullingFinished in the
// after-culling callback list and fills the player's frame hooks.
void InitializeRendererScene();
void CleanupRendererScene();
