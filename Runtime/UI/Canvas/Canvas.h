#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Objects/BaseClasses/Behaviour.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/UI/Canvas/CanvasBatchTypes.h"

class Camera;
class Material;
class RectTransform;
class Transform;

namespace UI
{
enum CanvasRenderMode : int32_t
{
    kScreenSpaceOverlay = 0,
    kScreenSpaceCamera = 1,
    kWorldSpace = 2,
};

// The component that turns the UI hierarchy below it into something drawn:
// its render mode, the size and place of its own rect transform, its place in
// the draw order (sorting layer and order, nesting, override sorting) and the
// per-canvas data the batching fills.
//
// A canvas whose nearest active-and-enabled ancestor canvas exists is nested:
// render mode, camera, scale factor, reference pixels per unit and target
// display are always those of the root canvas; sorting layer and order those
// of the sorting root (the nearest canvas upwards that is a root or overrides
// sorting). Every enabled root or overriding canvas is in the CanvasManager's
// sorting-root list; the others are in their parent's nested list.
//
// Main thread only; no locks.
class Canvas : public Behaviour
{
public:
    static constexpr int kClassID = 223;

    Canvas(MemoryLabel label, CreationMode mode);
    ~Canvas() override;

    int GetClassID() const override { return kClassID; }
    // Version 2: the Behaviour part, "m_RenderMode", "m_Camera",
    // "m_PlaneDistance", four bools and alignment, "m_SortingLayerID",
    // "m_SortingOrder" (SInt16), "m_TargetDisplay" (SInt8).
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void CleanupBeforeDestroy() override;
    // Waits for and releases the batch data; the next update rebuilds it.
    virtual void ReleaseBatchData();

    // --- The canvas chain
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    Canvas& GetRootCanvas();
    const Canvas& GetRootCanvas() const;
    Canvas& GetSortingRoot();
    const Canvas& GetSortingRoot() const;
    const dynamic_array<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }

    // --- Values in effect (read through the root or the sorting root)
    // The root's mode; a screen-space camera root without a live camera is an overlay.
    int GetRenderMode() const;
    // The root's camera when it resolves to a live camera, else null.
    Camera* GetCamera() const;
    float GetScaleFactor() const { return GetRootCanvas().m_ScaleFactor; }
    float GetReferencePixelsPerUnit() const { return GetRootCanvas().m_ReferencePixelsPerUnit; }
    int GetTargetDisplay() const { return GetRootCanvas().m_TargetDisplay; }
    bool GetPixelPerfect() const;
    int GetSortingOrder() const { return GetSortingRoot().m_SortingOrder; }
    int GetSortingLayerID() const { return GetSortingRoot().m_SortingLayerID; }
    int GetSortingLayerValue() const { return m_SortingLayerValue; }
    // The index in the sorting-root list; the list's length when not in it.
    int GetRenderOrder() const;

    // --- Stored values of this canvas
    int GetStoredRenderMode() const { return m_RenderMode; }
    int32_t GetStoredCameraID() const { return m_Camera.GetInstanceID(); }
    float GetPlaneDistance() const { return m_PlaneDistance; }
    bool GetStoredPixelPerfect() const { return m_PixelPerfect; }
    bool GetReceivesEvents() const { return m_ReceivesEvents; }
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    int GetStoredSortingOrder() const { return m_SortingOrder; }
    int GetStoredSortingLayerID() const { return m_SortingLayerID; }
    float GetStoredScaleFactor() const { return m_ScaleFactor; }
    float GetSortIndex() const { return m_SortIndex; }
    void SetSortIndex(float index) { m_SortIndex = index; }

    // --- Setters of the scripting API (each applies to the root or the
    // sorting root as the class comment says, and never fails)
    void SetRenderMode(int mode);
    void SetCamera(Camera* camera);
    void SetScaleFactor(float scaleFactor);
    void SetReferencePixelsPerUnit(float pixelsPerUnit);
    void SetOverrideSorting(bool overrideSorting);
    void SetSortingOrder(int order);
    void SetSortingLayerID(int uniqueID);
    // Plain stores for the serialized values the scripting API does not set.
    void SetPlaneDistance(float distance) { m_PlaneDistance = distance; }
    void SetStoredPixelPerfect(bool pixelPerfect) { m_PixelPerfect = pixelPerfect; }
    void SetOverridePixelPerfect(bool overridePixelPerfect) { m_OverridePixelPerfect = overridePixelPerfect; }
    void SetTargetDisplay(int display) { GetRootCanvas().m_TargetDisplay = static_cast<int8_t>(display); }

    // --- The rect transform
    // Sizes, scales and (with place) positions this canvas's rect transform
    // for its mode, sends one transform-changed notification for what moved,
    // then does the same for every nested canvas, placed.
    void UpdateCanvasRectTransform(bool place);
    // Puts a screen-space camera root in front of its camera; returns the
    // transform-changed bits (1 position, 2 rotation) for the caller to send.
    uint32_t PlaceCanvasInFrontOfCamera();

    // --- Batching support
    CanvasBatchSource& GetBatchSource() { return m_BatchSource; }
    CanvasBatchData& GetBatchData() { return m_BatchData; }
    const Matrix4x4f& GetCanvasMatrix() const { return m_BatchSource.canvasMatrix; }
    void UpdateCanvasMatrix();
    // This canvas's batch bounds grown by those of its nested canvases, cached.
    const MinMaxAABB& GetHierarchyBounds();
    void SetHierarchyBoundsDirty() { m_HierarchyBoundsDirty = 1; }
    bool IsHierarchyBoundsDirty() const { return m_HierarchyBoundsDirty != 0; }
    // Marks this canvas and every ancestor.
    void SetHierarchyBoundsDirtyUpwards();
    void RaiseBatchFlags(uint16_t bits) { m_BatchSource.Raise(bits); }
    // The order of nested canvases inside their parent: true when a draws before b.
    static bool DrawsBefore(const Canvas& a, const Canvas& b);
    void SortNestedCanvases();
    // The per-frame batch update (this canvas, then its nested canvases):
    // re-gathers when asked to, copies the pending changes of the canvas
    // renderers into the elements and rebuilds the batches when one changed.
    void UpdateBatches();
    // Walks the hierarchy for the canvas renderers of this canvas (a
    // placeholder element for each nested canvas), then numbers the elements
    // of the whole sorting root in hierarchy order.
    void Regather();
    // The absolute depths of every element under the canvas, from `next` on.
    void AssignAbsoluteDepths(int& next);
    // The product of the alphas of the canvas groups above this canvas, up to
    // its parent canvas, times the parent's value.
    float GetInheritedAlpha() const;

    // --- Messages
    void OnTransformChanged(uint32_t changeMask);
    void OnCanvasHierarchyChanged();

    // The shared material of UI elements without one of their own: made on the
    // first request from the shader "UI/Default" (the error shader when that
    // is missing), named "Default UI Material", hidden with flags 61; made
    // again when it was destroyed. Null when no shader is at hand.
    static Material* GetDefaultCanvasMaterial();

    static void RegisterClass();
    // Message handlers, the canvas manager and the per-frame hooks of the
    // rect transforms.
    static void InitializeClass();
    static void CleanupClass();

protected:
    // On enable and on disable.
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    friend class CanvasManager;

    void FindParentCanvas();
    void SendHierarchyMessage();
    void SendDimensionsChangeToHierarchy();
    void RemoveFromNestedOf(Canvas& parent);
    void RefreshSortingLayerValue();
    void GatherFrom(Transform& transform, int& placeholders);
    void AppendPlaceholder(Canvas& nested);
    RectTransform* GetRectTransform() const;

    // Serialized, in transfer order.
    int32_t m_RenderMode;
    PPtr<Camera> m_Camera;
    float m_PlaneDistance;
    bool m_PixelPerfect;
    bool m_ReceivesEvents;
    bool m_OverrideSorting;
    bool m_OverridePixelPerfect;
    int32_t m_SortingLayerID;
    int16_t m_SortingOrder;
    int8_t m_TargetDisplay;

    // Run time.
    float m_ScaleFactor;
    float m_ReferencePixelsPerUnit;
    Canvas* m_ParentCanvas;
    dynamic_array<Canvas*> m_NestedCanvases;
    float m_SortIndex;
    int16_t m_SortingLayerValue;
    uint8_t m_HierarchyBoundsDirty;
    MinMaxAABB m_HierarchyBounds;
    Matrix4x4f m_OverlayProjection;
    CanvasBatchSource m_BatchSource;
    CanvasBatchData m_BatchData;
};

// The object when it is exactly a canvas, else null.
Canvas* DynamicCastToCanvas(Object* object);
} // namespace UI
