/*
 * Keeps the derived bounds of canvas elements in step with their inputs and takes apart what a
 * canvas gathered and what was batched from it. Both teardown paths begin by waiting for the jobs,
 * because those reach the elements and the batch data through raw pointers. Resetting keeps the
 * array storage for the next gather, while freeing swaps it into temporaries that die with the
 * call.
 */
#include "Runtime/UI/Canvas/CanvasBatchTypes.h"

#include <cmath>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/UI/Canvas/CanvasBatching.h"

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
    // Upper bounds are negated so that an overlap test is four less-than comparisons. A box from
    // (0, 0) to (10, 5) gives A = (0, 0, -10, -5) and B = (10, 5, 0, 0).
    rectA = Vector4f(lo.x, lo.y, -hi.x, -hi.y);
    rectB = Vector4f(hi.x, hi.y, -lo.x, -lo.y);
    flat = std::fabs(lo.z) <= kFlatTolerance && std::fabs(hi.z) <= kFlatTolerance ? 1 : 0;
}

void CanvasBatchSource::WaitForReaders()
{
    if (batchData != nullptr)
        WaitForCanvasBatches(*batchData);
}

void CanvasBatchSource::Reset()
{
    WaitForReaders();
    for (CanvasRenderElementHandle* handle : handles)
    {
        // A handle may already name another source, and that attachment must survive.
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
void CanvasBatchData::ResetBatches()
{
    batches.clear();
    batchCount = 0;
    subBatchesInUse = 0;
    bounds.Init();
}

void CanvasBatchData::Release()
{
    WaitForCanvasBatches(*this);
    ResetBatches();
    for (CanvasSubBatch& sub : subBatches)
    {
        if (sub.properties != nullptr)
            sub.properties->Release(kMemShader);
    }
    dynamic_array<CanvasSubBatch> noSubBatches(kMemRenderer);
    subBatches.swap(noSubBatches);
    dynamic_array<CanvasBatch> noBatches(kMemRenderer);
    batches.swap(noBatches);
    DeleteCanvasBuffers(*this);
    if (scratch != nullptr)
    {
        // Records own mesh references, so these are given back before the storage goes.
        ReleaseCanvasDrawRecords(scratch->records);
        ORVEX_DELETE(scratch, kMemRenderer);
        scratch = nullptr;
    }
}
} // namespace UI
