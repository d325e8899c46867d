#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Gfx/VertexData/SharedMeshData.h"

class GfxDevice;
class IndexBuffer;
class ShaderPropertySheet;
class VertexBuffer;
class VertexDeclaration;

namespace UI
{
struct CanvasBatchSource;
struct CanvasRebuildScratch;
struct CanvasBatchData;

// The most sub-meshes (and materials) one render element draws.
constexpr int kMaxCanvasSubMeshes = 8;

// The attachment of one canvas renderer element to a canvas's batch source:
// which source, the element's index in its element array, this handle's slot
// in its handle list and the element's depth in the hierarchy order of the
// sorting root (-1 until the canvas has gathered it).
struct CanvasRenderElementHandle
{
    CanvasBatchSource* source = nullptr;
    int32_t elementIndex = -1;
    int32_t slot = -1;
    int32_t absoluteDepth = -1;

    bool IsAssigned() const { return source != nullptr; }
    void Unassign()
    {
        source = nullptr;
        elementIndex = -1;
        slot = -1;
        absoluteDepth = -1;
    }
};

// What the batching reads of one attached canvas renderer element (or of a
// placeholder standing for a nested canvas).
struct CanvasRenderElement
{
    int32_t materials[kMaxCanvasSubMeshes] = {};
    SubMesh subMeshes[kMaxCanvasSubMeshes];
    int32_t materialCount = 0;
    int32_t textureID = 0;
    // One reference held while set.
    SharedMeshData* meshData = nullptr;
    Matrix4x4f matrix = Matrix4x4f::identity;
    MinMaxAABB localBounds;
    MinMaxAABB canvasBounds;
    // (min x, min y, -max x, -max y) and (max x, max y, -min x, -min y) of
    // the canvas bounds: two rects overlap when each A is below the other's B
    // in every lane.
    Vector4f rectA = Vector4f(0, 0, 0, 0);
    Vector4f rectB = Vector4f(0, 0, 0, 0);
    Vector4f color = Vector4f(1, 1, 1, 1);
    float inheritedAlpha = 1.0f;
    Vector4f clipRect = Vector4f(0, 0, 0, 0);
    uint8_t alphaOnlyTexture = 0;
    uint8_t rectClipping = 0;
    uint8_t placeholder = 0;
    uint8_t flat = 1;
    uint8_t cull = 0;

    // Takes a reference on the given data and drops the one held.
    void SetMeshData(SharedMeshData* data)
    {
        if (data != nullptr)
            data->AddRef();
        ReleaseMeshData();
        meshData = data;
    }
    void ReleaseMeshData()
    {
        if (meshData != nullptr)
            meshData->Release(kMemVertexData);
        meshData = nullptr;
    }
    // Canvas bounds, both rects and the flat byte from the local bounds and the matrix.
    void UpdateCanvasBounds();
};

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
// and the elements in gather order, the vertex and index totals of its
// renderers and the flags that say what the next update must redo.
struct CanvasBatchSource
{
    Matrix4x4f canvasMatrix;
    dynamic_array<CanvasRenderElementHandle*> handles{kMemRenderer};
    dynamic_array<CanvasRenderElement> elements{kMemRenderer};
    // The batch data whose jobs read the elements: waited for before the
    // elements change under them.
    CanvasBatchData* batchData = nullptr;
    int32_t vertexTotal = 0;
    int32_t indexTotal = 0;
    uint16_t flags = 0;

    void Raise(uint16_t bits) { flags = static_cast<uint16_t>(flags | bits); }
    void Clear(uint16_t bits) { flags = static_cast<uint16_t>(flags & ~bits); }
    bool IsRaised(uint16_t bits) const { return (flags & bits) == bits; }

    // Waits for the jobs reading the elements.
    void WaitForReaders();
    // Nothing gathered: every handle still naming this source is unassigned,
    // the elements' mesh data released, the lists and the counts emptied;
    // the storage is kept for the next gather.
    void Reset();
    // As Reset, and the storage is freed.
    void Free();
    CanvasRenderElement& ElementOf(const CanvasRenderElementHandle& handle)
    {
        return elements[static_cast<size_t>(handle.elementIndex)];
    }
};

// One batch: a nested canvas drawn here, or sub-batches of one material.
struct CanvasBatch
{
    int32_t nested = 0;
    int32_t materialID = 0;
    int32_t firstSubBatch = 0;
    int32_t subBatchCount = 0;
};

// One draw call: its per-draw properties and its range of the canvas's
// buffers. Entries and their property sheets are reused across rebuilds.
struct CanvasSubBatch
{
    ShaderPropertySheet* properties = nullptr;
    SubMeshDrawRange range;
};

// What the batching writes for one canvas and the drawing reads: the batches
// in drawing order, the sub-batches, the union of the canvas-space bounds of
// everything batched (empty when nothing is) and the fence of the jobs that
// write them. Every reader and writer waits for the fence first.
struct CanvasBatchData
{
    dynamic_array<CanvasBatch> batches{kMemRenderer};
    dynamic_array<CanvasSubBatch> subBatches{kMemRenderer};
    int32_t batchCount = 0;
    int32_t subBatchesInUse = 0;
    MinMaxAABB bounds;
    // The shared geometry of every sub-batch, made on the first rebuild that
    // draws anything, grown and never shrunk; null without a device.
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    int32_t vertexStride = 60;
    VertexDeclaration* vertexDeclaration = nullptr;
    // The device the buffers, the declaration and the geometry job belong to:
    // they are let go of only while it is the current device.
    GfxDevice* device = nullptr;
    JobWaitHandle fence;
    // The device's geometry job that fills the buffers (0 when none is pending).
    uint32_t geometryJob = 0;
    // The rebuild's working storage, made on the first rebuild.
    CanvasRebuildScratch* scratch = nullptr;

    CanvasBatchData() = default;
    CanvasBatchData(const CanvasBatchData&) = delete;
    CanvasBatchData& operator=(const CanvasBatchData&) = delete;
    ~CanvasBatchData() { Release(); }

    // No batches, no sub-batches in use, empty bounds; storage kept.
    void ResetBatches();
    // Waits for the jobs, then frees every sub-batch, property sheet, both
    // buffers and the scratch.
    void Release();
};
} // namespace UI
