#pragma once

// The hierarchy searches of masking and clipping. The searches for rect
// masks stop at the first canvas: a graphic under a nested canvas is not
// clipped by a rect mask above that canvas.
//
// Main thread only; component lists come from the pools.

#include "managed/UI/Masking/MaskInterfaces.h"

namespace OrvexEngine
{
class RectMask2D;

class MaskHierarchy final : public zembla::Object
{
    ZEMBLA_CLASS(MaskHierarchy, zembla::Object)
public:
    // Tells every mask target (respectively clippable) on the component's
    // game object's descendants that are active, its own object excepted,
    // to search again.
    static void BroadcastStencilChange(zembla::Ref<Component> component);
    static void BroadcastRectMaskChange(zembla::Ref<Component> component);
    // The nearest transform, the start included, whose canvas overrides
    // sorting, else the topmost one carrying a canvas; none without a canvas.
    static zembla::Ref<Transform> FindSortingRoot(zembla::Ref<Transform> start);
    // The number of stencil mask levels above the transform, up to and
    // including the stop transform: each transform above with an alive,
    // active mask beside an active graphic counts once. 0 at the stop itself.
    static int32_t ComputeStencilDepth(zembla::Ref<Transform> transform, zembla::Ref<Transform> stopAfter);
    // The nearest active rect mask above the clippable, up to the first canvas.
    static zembla::Ref<RectMask2D> FindParentRectMask(zembla::Ref<IClippable> clippable);
    // Every active rect mask from the rect mask's own transform up to and
    // including the first transform that carries a canvas, in walk order.
    static void CollectRectMasks(zembla::Ref<RectMask2D> rectMask,
                                 zembla::Ref<ManagedList<RectMask2D>> masks);
};
} // namespace OrvexEngine
