#pragma once

#include <functional>
#include <map>
#include <set>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Memory/LabelledAllocator.h"

namespace UI
{
class Canvas;
class CanvasRenderer;

// The canvases in draw order and the canvas renderers with pending changes.
//
// The sorting-root list holds every enabled canvas that is a root or
// overrides sorting. An overlay canvas is inserted before the first entry
// whose sorting root has a greater sorting order (equal orders keep their
// arrival order); the others are appended. The list order is the draw order
// of the overlay canvases and the canvases' render order.
//
// One instance, made by the canvas class's initialisation. Main thread only.
class CanvasManager
{
public:
    CanvasManager();
    ~CanvasManager();
    CanvasManager(const CanvasManager&) = delete;
    CanvasManager& operator=(const CanvasManager&) = delete;

    const dynamic_array<Canvas*>& GetSortingRoots() const { return m_SortingRoots; }
    // Nothing when the canvas is listed already.
    void AddSortingRoot(Canvas& canvas);
    void RemoveSortingRoot(Canvas& canvas);
    bool IsSortingRoot(const Canvas& canvas) const;
    // -1 when the canvas is not listed.
    int IndexOfSortingRoot(const Canvas& canvas) const;
    // Every overlay entry keeps an overlay slot and every screen-space camera
    // entry a camera slot; within each kind the entries are sorted stably
    // (overlays by their sorting root's order, camera canvases by plane
    // distance, the larger first). World-space entries stay where they are.
    void SortSortingRoots();

    // The per-frame rect-transform update of every sorting root, without placement.
    void UpdateCanvasRectTransforms();
    // The per-frame batch update of every sorting root, in list order (each
    // runs on into its nested canvases).
    void UpdateCanvasBatches();
    // Puts every screen-space camera root in front of its camera.
    void PlaceScreenSpaceCameraCanvases();

    // A renderer is in a canvas's set at most once.
    void AddDirtyRenderer(Canvas& canvas, CanvasRenderer& renderer);
    void RemoveDirtyRenderer(Canvas& canvas, CanvasRenderer& renderer);
    // Runs the function for every renderer of the canvas's set, then empties it.
    void ConsumeDirtyRenderers(Canvas& canvas, const std::function<void(CanvasRenderer&)>& function);
    size_t GetDirtyRendererCount(const Canvas& canvas) const;
    // Drops the canvas's set (the canvas is going away).
    void ForgetCanvas(const Canvas& canvas);

private:
    typedef std::set<CanvasRenderer*, std::less<CanvasRenderer*>,
                     LabelledAllocator<CanvasRenderer*, kMemRenderer>>
        RendererSet;
    typedef std::map<const Canvas*, RendererSet, std::less<const Canvas*>,
                     LabelledAllocator<std::pair<const Canvas* const, RendererSet>, kMemRenderer>>
        DirtySets;

    dynamic_array<Canvas*> m_SortingRoots;
    // Scratch of the re-sort, kept so that re-sorting does not allocate each time.
    dynamic_array<Canvas*> m_SortScratch;
    dynamic_array<int> m_SlotScratch;
    DirtySets m_DirtySets;
};

// Null outside the canvas class's initialisation and clean-up.
CanvasManager* GetCanvasManagerPtr();
CanvasManager& GetCanvasManager();
// The canvas class's initialisation and clean-up.
void CreateCanvasManager();
void DestroyCanvasManager();
} // namespace UI
