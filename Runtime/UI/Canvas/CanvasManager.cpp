/*
 * Keeps the canvases that start a draw order in one list, and per canvas a set of renderers
 * waiting to be synchronised. AddSortingRoot places overlays by order on arrival, and
 * SortSortingRoots repairs the order once the keys of listed canvases have changed. The per-frame
 * passes walk the same list, while AddDirtyRenderer fills the dirty sets and ConsumeDirtyRenderers
 * drains them. The manager exists between CreateCanvasManager and DestroyCanvasManager, and holds
 * plain pointers that it does not own.
 */
#include "Runtime/UI/Canvas/CanvasManager.h"

#include <algorithm>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/UI/Canvas/Canvas.h"

namespace UI
{
namespace
{
CanvasManager* s_CanvasManager = nullptr;

// Entries of one render mode, in list order, sorted stably by a key among the
// slots they hold.
template <class DrawsBefore>
void SortEntriesOfMode(dynamic_array<Canvas*>& list, int mode, dynamic_array<Canvas*>& entries,
                       dynamic_array<int>& slots, DrawsBefore drawsBefore)
{
    entries.clear();
    slots.clear();
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i]->GetRenderMode() == mode)
        {
            entries.push_back(list[i]);
            slots.push_back(static_cast<int>(i));
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Canvas* a, const Canvas* b) { return drawsBefore(*a, *b); });
    // Writes the sorted entries back into the slots their mode held, so the other modes keep their
    // places. With overlays of order 5 and 2 in slots 0 and 2 and a camera canvas in slot 1, the
    // overlays swap and slot 1 is untouched.
    for (size_t i = 0; i < entries.size(); ++i)
        list[static_cast<size_t>(slots[i])] = entries[i];
}
} // namespace

CanvasManager::CanvasManager()
    : m_SortingRoots(kMemRenderer), m_SortScratch(kMemRenderer), m_SlotScratch(kMemRenderer)
{
}

CanvasManager::~CanvasManager() = default;

void CanvasManager::AddSortingRoot(Canvas& canvas)
{
    if (IsSortingRoot(canvas))
        return;
    if (canvas.GetRenderMode() != kScreenSpaceOverlay)
    {
        m_SortingRoots.push_back(&canvas);
        return;
    }
    const int order = canvas.GetSortingOrder();
    for (size_t i = 0; i < m_SortingRoots.size(); ++i)
    {
        // The strict comparison lets a newcomer pass equal orders: among 0, 2, 2, 5 a new 2 lands
        // at index 3. Entries of every render mode are compared, not overlays alone.
        if (m_SortingRoots[i]->GetSortingOrder() > order)
        {
            m_SortingRoots.insert(m_SortingRoots.begin() + i, &canvas);
            return;
        }
    }
    m_SortingRoots.push_back(&canvas);
}

void CanvasManager::RemoveSortingRoot(Canvas& canvas)
{
    const int index = IndexOfSortingRoot(canvas);
    if (index >= 0)
        m_SortingRoots.erase(m_SortingRoots.begin() + index);
}

bool CanvasManager::IsSortingRoot(const Canvas& canvas) const
{
    return IndexOfSortingRoot(canvas) >= 0;
}

int CanvasManager::IndexOfSortingRoot(const Canvas& canvas) const
{
    for (size_t i = 0; i < m_SortingRoots.size(); ++i)
    {
        if (m_SortingRoots[i] == &canvas)
            return static_cast<int>(i);
    }
    return -1;
}

void CanvasManager::SortSortingRoots()
{
    SortEntriesOfMode(m_SortingRoots, kScreenSpaceOverlay, m_SortScratch, m_SlotScratch,
                      [](const Canvas& a, const Canvas& b)
                      { return a.GetSortingOrder() < b.GetSortingOrder(); });
    SortEntriesOfMode(m_SortingRoots, kScreenSpaceCamera, m_SortScratch, m_SlotScratch,
                      [](const Canvas& a, const Canvas& b) {
                          // The distance is read from the root canvas, so a nested canvas that
                          // overrides sorting sorts with its root.
                          return a.GetRootCanvas().GetPlaneDistance() > b.GetRootCanvas().GetPlaneDistance();
                      });
}

void CanvasManager::UpdateCanvasRectTransforms()
{
    // By index: an update may re-find a parent and so change the list.
    for (size_t i = 0; i < m_SortingRoots.size(); ++i)
        m_SortingRoots[i]->UpdateCanvasRectTransform(false);
}

void CanvasManager::UpdateCanvasBatches()
{
    for (size_t i = 0; i < m_SortingRoots.size(); ++i)
        m_SortingRoots[i]->UpdateBatches();
}

void CanvasManager::PlaceScreenSpaceCameraCanvases()
{
    for (size_t i = 0; i < m_SortingRoots.size(); ++i)
    {
        Canvas& canvas = *m_SortingRoots[i];
        if (canvas.GetRenderMode() != kScreenSpaceCamera)
            continue;
        const uint32_t mask = canvas.PlaceCanvasInFrontOfCamera();
        // Receivers get the returned bits as their change mask; a canvas that did not move sends
        // nothing.
        if (mask != 0)
            canvas.GetGameObject().GetTransform().SendTransformChanged(mask);
    }
}

void CanvasManager::AddDirtyRenderer(Canvas& canvas, CanvasRenderer& renderer)
{
    m_DirtySets[&canvas].insert(&renderer);
}

void CanvasManager::RemoveDirtyRenderer(Canvas& canvas, CanvasRenderer& renderer)
{
    DirtySets::iterator found = m_DirtySets.find(&canvas);
    if (found != m_DirtySets.end())
        found->second.erase(&renderer);
}

void CanvasManager::ConsumeDirtyRenderers(Canvas& canvas,
                                          const std::function<void(CanvasRenderer&)>& function)
{
    DirtySets::iterator found = m_DirtySets.find(&canvas);
    if (found == m_DirtySets.end())
        return;
    RendererSet renderers;
    // Swapped out before the first call, so a function that registers renderers again fills a
    // fresh set for the next run and does not disturb this loop. A removal made meanwhile does not
    // reach this local copy.
    renderers.swap(found->second);
    for (CanvasRenderer* renderer : renderers)
        function(*renderer);
}

size_t CanvasManager::GetDirtyRendererCount(const Canvas& canvas) const
{
    DirtySets::const_iterator found = m_DirtySets.find(&canvas);
    return found == m_DirtySets.end() ? 0 : found->second.size();
}

void CanvasManager::ForgetCanvas(const Canvas& canvas)
{
    // The map is keyed by address, so a set left behind would be taken for that of a later canvas
    // made at the same address.
    m_DirtySets.erase(&canvas);
}

CanvasManager* GetCanvasManagerPtr()
{
    return s_CanvasManager;
}
CanvasManager& GetCanvasManager()
{
    return *s_CanvasManager;
}

void CreateCanvasManager()
{
    if (s_CanvasManager == nullptr)
        s_CanvasManager = ORVEX_NEW(CanvasManager, kMemRenderer)();
}

void DestroyCanvasManager()
{
    ORVEX_DELETE(s_CanvasManager, kMemRenderer);
    // Lets GetCanvasManagerPtr report that the manager is gone, and a later CreateCanvasManager
    // make a new one.
    s_CanvasManager = nullptr;
}
} // namespace UI
