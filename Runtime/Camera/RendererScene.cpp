/*
 * Keeps the table of renderers that culling walks and turns cull results into became-visible and
 * became-invisible messages. Nodes, bounds and visibility bytes share one index, the renderer's
 * scene handle, so a change to the table's length or order must touch all three arrays. A camera's
 * results arrive through the culling-finished callback, which sets this-frame bits and sends
 * became-visible; the frame-update hook later sends became-invisible and shifts the bits to
 * last-frame. While the hold count is above zero, additions are refused and removals queued, so
 * indices stay valid during script handlers.
 */
#include "Runtime/Camera/RendererScene.h"

#include <algorithm>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"

namespace
{
// Null before start-up and after clean-up, so the callback and the hooks test it before use.
RendererScene* s_Scene = nullptr;

void OnCullingFinishedCallback(CullResults& results)
{
    if (s_Scene != nullptr)
        s_Scene->OnCullingFinished(results);
}
} // namespace

// IntermediateRendererList

IntermediateRendererList::IntermediateRendererList() : nodes(kMemDynamicArray), bounds(kMemDynamicArray) {}

IntermediateRendererList::~IntermediateRendererList()
{
    Clear(0);
}

// Layer and bounds are read once here, so later changes to the renderer do not reach the list. The
// renderer must not be null.
void IntermediateRendererList::Add(BaseRenderer* renderer)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = renderer->GetLayer();
    nodes.push_back(node);
    bounds.push_back(renderer->GetWorldAABB());
}

void IntermediateRendererList::Clear(size_t first)
{
    // With five renderers, Clear(2) deletes those at 2, 3 and 4 and keeps 0 and 1. A `first` at or
    // past the end changes nothing, so repeated clears in one frame do no harm.
    if (first >= nodes.size())
        return;
    for (size_t i = first; i < nodes.size(); ++i)
        delete nodes[i].renderer;
    nodes.resize_uninitialized(first);
    bounds.resize_uninitialized(first);
}

// RendererScene

RendererScene::RendererScene()
    : m_PendingRemovals(kMemDynamicArray), m_Nodes(kMemDynamicArray), m_Bounds(kMemDynamicArray),
      m_Visibility(kMemDynamicArray), m_DirtyNodes(kMemDynamicArray), m_NodeReaderFences(kMemDynamicArray)
{
}

RendererScene::~RendererScene()
{
    m_IntermediateRenderers.Clear(0);
}

int RendererScene::AddRenderer(BaseRenderer* renderer)
{
    // A push may reallocate the arrays under a walk or a job, so nothing is added during a hold;
    // on -1 the renderer is not in the scene.
    if (m_PreventRemovalsCount > 0 || renderer == nullptr)
        return -1;
    SceneNode node;
    node.renderer = renderer;
    node.layer = renderer->GetLayer();
    const int handle = static_cast<int>(m_Nodes.size());
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer->GetWorldAABB());
    m_Visibility.push_back(0);
    return handle;
}

BaseRenderer* RendererScene::RemoveRenderer(int handle)
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_Nodes.size())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    // Jobs still reading the nodes finish first: they saw this renderer live,
    // and the caller may free it once this returns.
    SyncNodeReaders();
    SceneNode& node = m_Nodes[static_cast<size_t>(handle)];
    BaseRenderer* removed = node.renderer;
    if (m_PreventRemovalsCount > 0)
    {
        // The node keeps its index and renderer pointer until the queue is applied; the disabled
        // byte makes the visibility walks pass over it without touching the renderer.
        m_PendingRemovals.push_back(handle);
        node.disabled = 1;
        return removed;
    }
    // A node removed while removals were held may still wait here (its
    // renderer possibly gone already): it leaves with this one if it is this
    // one, and its queued handle follows it if it moves.
    const int32_t last = static_cast<int32_t>(m_Nodes.size() - 1);
    bool lastIsPending = false;
    for (size_t i = 0; i < m_PendingRemovals.size();)
    {
        if (m_PendingRemovals[i] == handle)
        {
            // The next entry slides into slot i, so i must not advance.
            m_PendingRemovals.erase(m_PendingRemovals.begin() + i);
            continue;
        }
        // The last node is about to fill the gap. With nodes 0 to 4, handle 1 removed and 4
        // queued, node 4 moves to 1 and its queue entry becomes 1.
        if (m_PendingRemovals[i] == last)
        {
            m_PendingRemovals[i] = handle;
            lastIsPending = true;
        }
        ++i;
    }
    if (handle != last && m_Nodes[static_cast<size_t>(last)].renderer != nullptr)
    {
        m_Nodes[static_cast<size_t>(handle)] = m_Nodes[static_cast<size_t>(last)];
        m_Bounds[static_cast<size_t>(handle)] = m_Bounds[static_cast<size_t>(last)];
        m_Visibility[static_cast<size_t>(handle)] = m_Visibility[static_cast<size_t>(last)];
        // The dirty queue still names the old index, so the new one is queued too;
        // UpdateDirtyBounds skips the stale entry.
        if (m_Nodes[static_cast<size_t>(handle)].dirty)
            m_DirtyNodes.push_back(handle);
        // A pending node's renderer may already be freed, so only a live one is told its new
        // handle.
        if (!lastIsPending)
            m_Nodes[static_cast<size_t>(handle)].renderer->SetSceneHandle(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
    return removed;
}

void RendererScene::ApplyPendingRemovals()
{
    // Removal runs from the highest handle down, so the last node that fills a gap is never itself
    // waiting. Going up with 4 and 5 queued as the last two, 5 would move into 4 and its own
    // handle would be out of range.
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    dynamic_array<int32_t> pending(kMemDynamicArray);
    // The member queue is emptied first so that RemoveRenderer's queue fix-ups cannot alter the
    // list being walked. The hold count must be zero here, or each handle would just be queued
    // again.
    pending.swap(m_PendingRemovals);
    for (size_t i = pending.size(); i-- > 0;)
    {
        // A handle queued twice is removed once.
        if (i + 1 < pending.size() && pending[i] == pending[i + 1])
            continue;
        RemoveRenderer(pending[i]);
    }
}

// Holds are counted, so they nest: each call with true needs one with false. Releasing a hold does
// not apply the queue; the caller does that.
void RendererScene::SetPreventRemovals(bool prevent)
{
    if (prevent)
        ++m_PreventRemovalsCount;
    else
        --m_PreventRemovalsCount;
}

void RendererScene::AddNodeReaderFence(JobWaitHandle* fence)
{
    m_NodeReaderFences.push_back(fence);
}

void RendererScene::RemoveNodeReaderFence(JobWaitHandle* fence)
{
    // Drops one registration, the latest, so a fence added twice needs two removals.
    for (size_t i = m_NodeReaderFences.size(); i-- > 0;)
        if (m_NodeReaderFences[i] == fence)
        {
            m_NodeReaderFences.erase(m_NodeReaderFences.begin() + i);
            return;
        }
}

void RendererScene::SyncNodeReaders()
{
    // The fences stay registered after the wait; whoever added them removes them.
    for (JobWaitHandle* fence : m_NodeReaderFences)
        SyncFence(*fence);
}

void RendererScene::MarkNodeDirty(int handle)
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_Nodes.size())
        return;
    SceneNode& node = m_Nodes[static_cast<size_t>(handle)];
    // The flag keeps a handle from being queued again before its bounds are refreshed.
    if (node.dirty)
        return;
    node.dirty = 1;
    m_DirtyNodes.push_back(handle);
}

void RendererScene::UpdateDirtyBounds()
{
    for (int32_t handle : m_DirtyNodes)
    {
        if (handle < 0 || static_cast<size_t>(handle) >= m_Nodes.size())
            continue;
        SceneNode& node = m_Nodes[static_cast<size_t>(handle)];
        // An entry may be out of date: a handle that was moved, reused or already refreshed has a
        // clear dirty flag and costs nothing.
        if (!node.dirty || node.renderer == nullptr)
            continue;
        m_Bounds[static_cast<size_t>(handle)] = node.renderer->GetWorldAABB();
        node.dirty = 0;
    }
    m_DirtyNodes.clear();
}

void RendererScene::RebuildIfRequested()
{
    // Without an occlusion-culling module there is nothing to rebuild against:
    // the static partition stays empty and node order never changes.
    m_RebuildRequested = false;
}

void RendererScene::MarkVisible(const int32_t* indices, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t index = indices[i];
        if (index >= 0 && static_cast<size_t>(index) < m_Visibility.size())
            m_Visibility[static_cast<size_t>(index)] |= kVisibleThisFrame;
    }
    SetPreventRemovals(true);
    for (size_t i = 0; i < m_Visibility.size(); ++i)
    {
        // The whole byte is compared, not one bit: 1 is newly visible, 3 was also visible last
        // frame, and 5 has already been told this frame.
        if (m_Visibility[i] != kVisibleThisFrame || m_Nodes[i].renderer == nullptr || m_Nodes[i].disabled)
            continue;
        // Set before the handler runs, so another camera that sees the node in the same frame does
        // not send the message again.
        m_Visibility[i] |= kBecameVisibleSent;
        m_Nodes[i].renderer->OnBecameVisible();
    }
    SetPreventRemovals(false);
    // Renderers that scripts removed from the scene in their handlers leave
    // now, unless an outer hold (a cull whose jobs still read the nodes) keeps
    // them for later.
    if (m_PreventRemovalsCount == 0 && !m_PendingRemovals.empty())
        ApplyPendingRemovals();
}

void RendererScene::OnCullingFinished(const CullResults& results)
{
    for (int list = kStaticRenderers; list <= kDynamicRenderers; ++list)
    {
        const dynamic_array<int32_t>& indices = results.visibleIndices[list];
        // Dynamic indices count from the end of the static partition. That partition is empty
        // here, so the offset is 0.
        const int32_t offset = list == kDynamicRenderers ? static_cast<int32_t>(GetStaticNodeCount()) : 0;
        for (int32_t index : indices)
        {
            const int32_t node = index + offset;
            if (node >= 0 && static_cast<size_t>(node) < m_Visibility.size())
                m_Visibility[static_cast<size_t>(node)] |= kVisibleThisFrame;
        }
    }
    // The bits are already set, so this call passes no indices and only sends the messages, once
    // for both lists.
    MarkVisible(nullptr, 0);
}

void RendererScene::EndOfFrameVisibility()
{
    // Handlers may disable renderers: their removals wait until the walk is
    // done so that no node moves under it.
    SetPreventRemovals(true);
    for (size_t i = 0; i < m_Visibility.size(); ++i)
    {
        // Exactly 2 means visible last frame and not in this one; 3 or 5 means still visible.
        if (m_Visibility[i] == kVisibleLastFrame && m_Nodes[i].renderer != nullptr && !m_Nodes[i].disabled)
            m_Nodes[i].renderer->OnBecameInvisible();
    }
    // This-frame becomes last-frame and the other bits drop: 1, 3 and 5 turn into 2, while 2 turns
    // into 0. It runs after the handlers because the walk above needs the old bits.
    for (size_t i = 0; i < m_Visibility.size(); ++i)
        m_Visibility[i] = static_cast<uint8_t>((m_Visibility[i] & kVisibleThisFrame) << 1);
    SetPreventRemovals(false);
    if (m_PreventRemovalsCount == 0 && !m_PendingRemovals.empty())
        ApplyPendingRemovals();
}

// The process-wide scene

namespace
{
void EndOfFrameVisibilityHook()
{
    if (s_Scene != nullptr)
        s_Scene->EndOfFrameVisibility();
}

void ReleaseGlobalIntermediateRenderers()
{
    if (s_Scene != nullptr)
        s_Scene->GetIntermediateRenderers().Clear(0);
}
} // namespace

void InitializeRendererScene()
{
    if (s_Scene != nullptr)
        return;
    s_Scene = new RendererScene();
    GetGlobalCallbacks().cullingFinished.Register(&OnCullingFinishedCallback);
    PlayerServiceHooks& hooks = GetPlayerServiceHooks();
    hooks.rendererSceneFrameUpdate = &EndOfFrameVisibilityHook;
    hooks.rendererSceneEndFrame = &ReleaseGlobalIntermediateRenderers;
    hooks.releaseIntermediateRenderers = &ReleaseGlobalIntermediateRenderers;
}

void CleanupRendererScene()
{
    if (s_Scene == nullptr)
        return;
    GetGlobalCallbacks().cullingFinished.Unregister(&OnCullingFinishedCallback);
    PlayerServiceHooks& hooks = GetPlayerServiceHooks();
    // A hook is cleared only if it still points here, so a replacement set by someone else
    // survives.
    if (hooks.rendererSceneFrameUpdate == &EndOfFrameVisibilityHook)
        hooks.rendererSceneFrameUpdate = nullptr;
    if (hooks.rendererSceneEndFrame == &ReleaseGlobalIntermediateRenderers)
        hooks.rendererSceneEndFrame = nullptr;
    if (hooks.releaseIntermediateRenderers == &ReleaseGlobalIntermediateRenderers)
        hooks.releaseIntermediateRenderers = nullptr;
    delete s_Scene;
    s_Scene = nullptr;
}

RendererScene& GetRendererScene()
{
    // This also holds after clean-up: a late call builds a new scene and registers its callback
    // and hooks again. Use GetRendererScenePtr where that is unwanted.
    if (s_Scene == nullptr)
        InitializeRendererScene();
    return *s_Scene;
}

RendererScene* GetRendererScenePtr()
{
    return s_Scene;
}
