#pragma once

#include <algorithm>
#include <cstdint>

#include "Runtime/Camera/MeshVertexFormat.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"

class Mesh;
class SharedMeshData;
class ShaderPropertySheet;
struct DrawRun;
struct RenderNodeQueue;
struct VertexChannelBindings;

// Render-node callbacks: draw one node with the applied pass's bindings and a
// sub-mesh index; draw a run of nodes of one renderer type in one batch;
// release what the node's custom data references.
typedef void (*RenderNodeDrawCallback)(RenderNodeQueue& queue, int nodeIndex, const VertexChannelBindings& pass,
                                       int subMeshIndex);
typedef void (*RenderNodeDrawMultipleCallback)(RenderNodeQueue& queue, const DrawRun& run,
                                               const VertexChannelBindings& pass);
typedef void (*RenderNodeCleanupCallback)(RenderNodeQueue& queue, int nodeIndex);

// What batched draw submission asks of the renderer behind a draw item. The
// renderer classes answer it; a renderer without a mesh answers null.
class DrawItemRenderer
{
public:
    virtual ~DrawItemRenderer() = default;
    // The mesh the renderer draws (MeshRenderer::GetCachedMesh), or null.
    virtual Mesh* GetCachedMesh() const = 0;
    // The static batch the renderer's mesh belongs to; 0 = none.
    virtual int32_t GetStaticBatchRoot() const { return 0; }
    // A second mesh that supplies extra vertex channels, or null.
    virtual Mesh* GetAdditionalVertexStreams() const { return nullptr; }
    // The renderer's own shader properties, or null.
    virtual const ShaderPropertySheet* GetCustomProperties() const { return nullptr; }
};

// A renderer's draw in the render-node queue: the shared copy of its mesh
// (the queue holds one reference), the buffers it draws with and what
// batching needs to know of the renderer.
struct RenderNode
{
    SharedMeshData* sharedMesh = nullptr;
    MeshBuffers meshBuffers;
    bool hasMeshBuffers = false;
    int32_t staticBatchRoot = 0;
    bool hasAdditionalVertexStreams = false;
    const ShaderPropertySheet* customProperties = nullptr;
    int32_t sourceListIndex = -1;
    int32_t sourceIndex = -1;
    Matrix4x4f worldMatrix = Matrix4x4f::identity;
    int32_t transformType = 0;
    int32_t materialCount = 0;
    uint32_t meshUniqueID = 0;
    uint32_t staticBatchMeshID = 0;
    // Byte offset of the renderer's own data in the queue's data buffer.
    uint32_t customDataOffset = 0xFFFFFFFFu;
    RenderNodeDrawCallback renderCallback = nullptr;
    RenderNodeDrawMultipleCallback renderMultipleCallback = nullptr;
    RenderNodeCleanupCallback cleanupCallback = nullptr;
    int32_t rendererType = 0;
};

struct RenderNodeQueue
{
    dynamic_array<RenderNode> nodes;
    // Renderer data addressed by offsets, so appending never moves what an
    // earlier offset names.
    dynamic_array<uint8_t> dataBuffer;

    // Room for n bytes at the end of the data buffer; returns its offset.
    uint32_t AllocateData(uint32_t n)
    {
        const uint32_t offset = static_cast<uint32_t>(dataBuffer.size());
        const size_t size = size_t(offset) + n;
        if (size > dataBuffer.capacity())
            dataBuffer.reserve(std::max(dataBuffer.capacity() * 2, size));
        dataBuffer.resize_uninitialized(size);
        return offset;
    }
};

// Draw item flags.
enum DrawItemFlags : uint32_t
{
    // Never batch this item dynamically.
    kDrawItemDontBatch = 4,
};

// One object of a run drawn with one material pass, filled by the render loop.
struct DrawItem
{
    Matrix4x4f worldMatrix;
    // The renderer (SubmitBatchedDraws) ...
    DrawItemRenderer* renderer = nullptr;
    // ... or the render-queue node (SubmitBatchedRenderNodes).
    int32_t nodeIndex = -1;
    int32_t subMeshIndex = 0;
    uint32_t flags = 0;
    int32_t renderLoopData = 0;
};

struct DrawRun
{
    const DrawItem* items = nullptr;
    uint32_t count = 0;
    bool dynamicBatching = false;
};
