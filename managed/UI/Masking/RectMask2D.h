#pragma once

// Clips the graphics below it to its own rectangle without the stencil
// buffer: each target gets the canvas-space intersection of this rect mask's
// rect and those of every active rect mask above it up to the first canvas,
// and is culled when it lies wholly outside (the target decides). The clip
// rect is pushed only when it changes; culling is asked every pass.
//
// A rect mask with no canvas on its object or above it clips nothing and
// culls nothing until a canvas appears above it.
//
// Main thread only.

#include "managed/UI/Graphics/RaycastLocationFilter.h"
#include "managed/UI/Masking/ClipRectMath.h"
#include "managed/UI/Masking/MaskInterfaces.h"
#include "managed/UI/UIBehaviour.h"

namespace OrvexEngine
{
class RectMask2D : public UIBehaviour, public IClipper, public IRaycastLocationFilter
{
    ZEMBLA_CLASS(RectMask2D, UIBehaviour)
public:
    using ClippableList = ManagedList<IClippable>;
    using RectMaskList = ManagedList<RectMask2D>;

    zembla::Ref<RectTransform> get_rectTransform();
    // In the space of the nearest canvas on the object or above it (inactive
    // objects skipped); all zero without one.
    Rect get_rectInCanvas();

    // A null target is ignored; a target already there is kept once but
    // still gets the clip rect and its cull.
    void AddClipTarget(zembla::Ref<IClippable> clippable);
    void RemoveClipTarget(zembla::Ref<IClippable> clippable);

    void UpdateClipping() override;
    bool AcceptsRaycastAt(Vector2 screenPoint, zembla::Ref<Camera> eventCamera) override;

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

    zembla::Ref<CanvasRectCalculator> canvasRectCalculator;
    zembla::Ref<RectTransform> m_RectTransform;
    zembla::Ref<ClippableList> clipTargets;
    bool maskChainStale;
    zembla::Ref<RectMaskList> maskChain;
    Rect lastClipRect;
    bool lastClipRectValid;

private:
    // The nearest canvas, or none.
    zembla::Ref<Canvas> FindCanvas();
    void EnsureMade();
};
} // namespace OrvexEngine
