#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"

namespace UI
{
// The attachment of one canvas renderer element to a canvas's batch source;
// it comes with the canvas renderer.
struct CanvasRenderElementHandle;

// Bits of CanvasBatchSource::flags.
enum CanvasBatchFlags : uint16_t
{
    // The batches are built again at the next per-frame update.
    kCanvasBatchRebuild = 2,
    // The canvas walks its hierarchy again for its elements first.
    kCanvasBatchRegather = 4,
    kCanvasBatchRebuildAndRegather = kCanvasBatchRebuild | kCanvasBatchRegather,
};

// What one canvas gathers for batching, filled on the main thread: the
// canvas matrix (world to the root canvas's local space), the element handles
// in gather order, the vertex and index totals of its renderers and the flags
// that say what the next update must redo.
struct CanvasBatchSource
{
    Matrix4x4f canvasMatrix;
    dynamic_array<CanvasRenderElementHandle*> handles{kMemRenderer};
    int32_t elementCount = 0;
    int32_t vertexTotal = 0;
    int32_t indexTotal = 0;
    uint16_t flags = 0;

    void Raise(uint16_t bits) { flags = static_cast<uint16_t>(flags | bits); }
    void Clear(uint16_t bits) { flags = static_cast<uint16_t>(flags & ~bits); }
    bool IsRaised(uint16_t bits) const { return (flags & bits) == bits; }

    // Nothing gathered: the handle list and the counts are emptied, the
    // storage is kept for the next gather.
    void Reset()
    {
        handles.clear();
        elementCount = 0;
        vertexTotal = 0;
        indexTotal = 0;
    }
    // As Reset, and the storage is freed.
    void Free()
    {
        Reset();
        dynamic_array<CanvasRenderElementHandle*> none(kMemRenderer);
        handles.swap(none);
    }
};

// What the batching writes for one canvas and the drawing reads: the number
// of batches built and the union of the canvas-space bounds of everything
// batched (empty when nothing is).
struct CanvasBatchData
{
    int32_t batchCount = 0;
    int32_t subBatchesInUse = 0;
    MinMaxAABB bounds;

    void Release()
    {
        batchCount = 0;
        subBatchesInUse = 0;
        bounds.Init();
    }
};
} // namespace UI
