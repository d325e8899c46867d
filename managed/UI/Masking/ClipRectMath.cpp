/*
 * Folds the canvas-space rects of a chain of rect masks into one clip rect, and maps a rect
 * transform into such a canvas-space rect. ComputeClipRect asks each RectMask2D for its rect
 * through get_rectInCanvas and narrows a running result with IntersectRects. CanvasRectCalculator
 * keeps two corner arrays between calls, so Ctor has to run before ComputeCanvasRect.
 */
#include "managed/UI/Masking/ClipRectMath.h"

#include "managed/UI/Masking/RectMask2D.h"

#include <algorithm>

namespace OrvexEngine
{
using zembla::Ref;

Rect ClipRectMath::IntersectRects(Rect a, Rect b)
{
    const float xMin = std::max(a.x, b.x);
    const float xMax = std::min(a.x + a.width, b.x + b.width);
    const float yMin = std::max(a.y, b.y);
    const float yMax = std::min(a.y + a.height, b.y + b.height);
    // Equality passes, so touching rects keep their position with zero width or height. For
    // example (0, 0, 10, 10) and (6, 4, 10, 10) give x from 6 to 10 and y from 4 to 10, hence (6,
    // 4, 4, 6).
    if (xMax >= xMin && yMax >= yMin)
        return Rect(xMin, yMin, xMax - xMin, yMax - yMin);
    return Rect(0.0f, 0.0f, 0.0f, 0.0f);
}

Rect ClipRectMath::ComputeClipRect(ManagedList<RectMask2D>* rectMasks, bool* valid)
{
    *valid = false;
    const int32_t count = rectMasks->get_Count();
    if (count == 0)
        return Rect(0.0f, 0.0f, 0.0f, 0.0f);
    Rect compound = rectMasks->get_Item(0)->get_rectInCanvas();
    // An empty result never regains area in a later step, so one disjoint mask makes the whole
    // chain invalid.
    for (int32_t i = 0; i < count; ++i)
        compound = IntersectRects(compound, rectMasks->get_Item(i)->get_rectInCanvas());
    if (compound.width <= 0.0f || compound.height <= 0.0f)
        return Rect(0.0f, 0.0f, 0.0f, 0.0f);
    *valid = true;
    const float xMax = compound.x + compound.width;
    const float yMax = compound.y + compound.height;
    return Rect(compound.x, compound.y, xMax - compound.x, yMax - compound.y);
}

void CanvasRectCalculator::Ctor()
{
    worldCorners = zembla::Array<Vector3>::New(4);
    canvasCorners = zembla::Array<Vector3>::New(4);
}

Rect CanvasRectCalculator::ComputeCanvasRect(Ref<RectTransform> rectTransform, Ref<Canvas> canvas)
{
    rectTransform->GetWorldCorners(worldCorners);
    Transform* canvasTransform = canvas->get_transform();
    for (int32_t i = 0; i < 4; ++i)
        canvasCorners->Data()[i] = canvasTransform->InverseTransformPoint(worldCorners->Data()[i]);
    const Vector3 lower = canvasCorners->Data()[0];
    const Vector3 upper = canvasCorners->Data()[2];
    // Corners 0 and 2 are taken as opposite corners and z is dropped. If corner 2 lies left of or
    // below corner 0 the size comes out negative, which IntersectRects turns into the all-zero
    // rect.
    return Rect(lower.x, lower.y, upper.x - lower.x, upper.y - lower.y);
}

void ZemblaDescribe(zembla::ClassBuilder<ClipRectMath>& c)
{
    // Abstract together with sealed is how CLI metadata expresses a static class.
    c.Name("OrvexEngine.UI", "ClipRectMath")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract | zembla::kTypeAttrSealed);
    c.Method<&ClipRectMath::IntersectRects>("IntersectRects",
                                            zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(ClipRectMath);

void ZemblaDescribe(zembla::ClassBuilder<CanvasRectCalculator>& c)
{
    using C = CanvasRectCalculator;
    c.Name("OrvexEngine.UI", "CanvasRectCalculator").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, C, worldCorners, zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly);
    ZEMBLA_FIELD(c, C, canvasCorners, zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly);
    c.Method<&C::Ctor>(".ctor", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName |
                                    zembla::kMethodAttrRTSpecialName);
    c.Method<&C::ComputeCanvasRect>("ComputeCanvasRect", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(CanvasRectCalculator);
} // namespace OrvexEngine
