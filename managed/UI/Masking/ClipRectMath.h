#pragma once

// The rectangle arithmetic of rect clipping, and the mapping of a rect
// transform into the space of its canvas.

#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Geometry.h"

namespace OrvexEngine
{
class RectMask2D;

class ClipRectMath final : public zembla::Object
{
    ZEMBLA_CLASS(ClipRectMath, zembla::Object)
public:
    // The intersection of every rect mask's canvas rect; invalid and all
    // zero for an empty list or an empty intersection.
    static Rect ComputeClipRect(ManagedList<RectMask2D>* rectMasks, bool* valid);
    // An edge-to-edge contact gives a zero-size rect, disjoint rects the all-zero rect.
    static Rect IntersectRects(Rect a, Rect b);
};

class CanvasRectCalculator final : public zembla::Object
{
    ZEMBLA_CLASS(CanvasRectCalculator, zembla::Object)
public:
    void Ctor();
    // The rect transform's rect in the canvas transform's space.
    Rect ComputeCanvasRect(zembla::Ref<RectTransform> rectTransform, zembla::Ref<Canvas> canvas);

    zembla::Ref<zembla::Array<Vector3>> worldCorners;
    zembla::Ref<zembla::Array<Vector3>> canvasCorners;
};
} // namespace OrvexEngine
