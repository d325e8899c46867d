#include "Runtime/UI/Canvas/CanvasBatchTypes.h"

#include <cmath>

namespace UI
{
namespace
{
constexpr float kFlatTolerance = 0.001f;
}

void CanvasRenderElement::UpdateCanvasBounds()
{
    if (!localBounds.IsValid())
    {
        canvasBounds.Init();
        rectA = Vector4f(0, 0, 0, 0);
        rectB = Vector4f(0, 0, 0, 0);
        flat = 1;
        return;
    }
    TransformAABBCorners(localBounds, matrix, canvasBounds);
    const Vector3f& lo = canvasBounds.m_Min;
    const Vector3f& hi = canvasBounds.m_Max;
    rectA = Vector4f(lo.x, lo.y, -hi.x, -hi.y);
    rectB = Vector4f(hi.x, hi.y, -lo.x, -lo.y);
    flat = std::fabs(lo.z) <= kFlatTolerance && std::fabs(hi.z) <= kFlatTolerance ? 1 : 0;
}

void CanvasBatchSource::Reset()
{
    for (CanvasRenderElementHandle* handle : handles)
    {
        if (handle != nullptr && handle->source == this)
            handle->Unassign();
    }
    for (CanvasRenderElement& element : elements)
        element.ReleaseMeshData();
    handles.clear();
    elements.clear();
    vertexTotal = 0;
    indexTotal = 0;
}

void CanvasBatchSource::Free()
{
    Reset();
    dynamic_array<CanvasRenderElementHandle*> noHandles(kMemRenderer);
    handles.swap(noHandles);
    dynamic_array<CanvasRenderElement> noElements(kMemRenderer);
    elements.swap(noElements);
}
} // namespace UI
