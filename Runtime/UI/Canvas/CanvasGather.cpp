// The canvas's side of batching: the per-frame update, the re-gather of its
// canvas renderers into render elements and the absolute depths.
#include <algorithm>

#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasBatching.h"
#include "Runtime/UI/Canvas/CanvasManager.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"

namespace UI
{
// The wait must precede any change to the elements, which the running jobs read. Regather raises
// the rebuild flag, so its result is built in this same call, and dirty renderers synchronize
// before that flag is tested. Nested canvases update last, each with its own data.
void Canvas::UpdateBatches()
{
    const float alpha = GetInheritedAlpha();
    WaitForCanvasBatches(m_BatchData);
    if (m_BatchSource.IsRaised(kCanvasBatchRegather))
        Regather();
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->ConsumeDirtyRenderers(*this, [](CanvasRenderer& renderer) { renderer.Synchronize(); });
    if (m_BatchSource.IsRaised(kCanvasBatchRebuild))
    {
        // A fully transparent canvas passes zero elements, which only resets its batch data, so
        // nothing of it is drawn.
        const int elementCount = alpha > 0.0f ? static_cast<int>(m_BatchSource.elements.size()) : 0;
        ScheduleCanvasRebuild(m_BatchSource, m_BatchData, elementCount, GetRenderMode() != kWorldSpace,
                              alpha);
        m_BatchSource.Clear(kCanvasBatchRebuild);
        SetHierarchyBoundsDirtyUpwards();
    }
    for (size_t i = 0; i < m_NestedCanvases.size(); ++i)
        m_NestedCanvases[i]->UpdateBatches();
}

void Canvas::AppendPlaceholder(Canvas& nested)
{
    // The element is added before the game object is looked up, so the placeholder holds its
    // position in the drawing order even if it stays without bounds.
    CanvasRenderElement& element = m_BatchSource.elements.emplace_back();
    element.placeholder = 1;
    GameObject* gameObject = nested.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    MultiplyMatrices3x4(m_BatchSource.canvasMatrix, gameObject->GetTransform().GetLocalToWorldMatrix(),
                        element.matrix);
    if (RectTransform* rect = nested.GetRectTransform())
    {
        // A rect may have negative width or height, and the bounds must not be inverted: x 10 with
        // width -4 gives 6 to 10.
        const Rectf& r = rect->GetRect();
        element.localBounds.m_Min =
            Vector3f(std::min(r.x, r.x + r.width), std::min(r.y, r.y + r.height), 0.0f);
        element.localBounds.m_Max =
            Vector3f(std::max(r.x, r.x + r.width), std::max(r.y, r.y + r.height), 0.0f);
    }
    element.UpdateCanvasBounds();
}

// Walks depth first, attaching a renderer before its children, which gives the elements their
// back-to-front order.
void Canvas::GatherFrom(Transform& transform, int& placeholders)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    CanvasRenderer* renderer =
        DynamicCastToCanvasRenderer(gameObject->FindComponentByExactClassID(CanvasRenderer::kClassID));
    if (renderer != nullptr)
    {
        Canvas* nearest =
            static_cast<Canvas*>(FindComponentInParentsByExactClassID(*gameObject, Canvas::kClassID));
        if (nearest != this)
        {
            // The nested canvas that owns the renderer stands here once.
            Canvas* owner = nearest;
            // Climbs to the canvas directly below this one. If this canvas holds B and B holds C,
            // a renderer under C leads to B.
            while (owner != nullptr && owner->m_ParentCanvas != this)
                owner = owner->m_ParentCanvas;
            // A sort index of -1 means not placed yet, so several renderers of one nested canvas
            // make a single placeholder. Canvases outside the nested list get none.
            if (owner != nullptr && owner->m_SortIndex == -1.0f &&
                std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), owner) != m_NestedCanvases.end())
            {
                AppendPlaceholder(*owner);
                owner->m_SortIndex = static_cast<float>(placeholders++);
            }
            return;
        }
        renderer->Attach(*this, false);
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        GatherFrom(transform.GetChild(i), placeholders);
    // The second attachment must come after all the children, so that they lie between the
    // renderer's own element and its pop element.
    if (renderer != nullptr && renderer->GetHasPopInstruction())
        renderer->Attach(*this, true);
}

void Canvas::Regather()
{
    m_BatchSource.Reset();
    for (Canvas* nested : m_NestedCanvases)
        nested->m_SortIndex = -1.0f;
    int placeholders = 0;
    if (GameObject* gameObject = GetGameObjectPtr())
        GatherFrom(gameObject->GetTransform(), placeholders);
    // Has to follow the walk, which hands out the sort indices 0, 1, 2 in the order of the
    // placeholders.
    SortNestedCanvases();
    int depth = 0;
    // Numbering restarts from the sorting root because a changed element count here shifts the
    // depths of everything drawn later under that root.
    GetSortingRoot().AssignAbsoluteDepths(depth);
    m_BatchSource.Clear(kCanvasBatchRegather);
    m_BatchSource.Raise(kCanvasBatchRebuild);
}

void Canvas::AssignAbsoluteDepths(int& next)
{
    size_t nested = 0;
    int position = 0;
    for (CanvasRenderElementHandle* handle : m_BatchSource.handles)
    {
        if (handle == nullptr)
        {
            ++position;
            continue;
        }
        // A handle whose element lies beyond the current position means placeholders come in
        // between, and their canvases are numbered first. With elements R0, placeholder, R1 and
        // two renderers in the nested canvas, R0 gets 0, the nested ones 1 and 2, and R1 gets 3.
        while (handle->elementIndex > position && nested < m_NestedCanvases.size())
        {
            m_NestedCanvases[nested++]->AssignAbsoluteDepths(next);
            ++position;
        }
        handle->absoluteDepth = next++;
        ++position;
    }
    while (nested < m_NestedCanvases.size())
        m_NestedCanvases[nested++]->AssignAbsoluteDepths(next);
}
} // namespace UI
