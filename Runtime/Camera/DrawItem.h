#pragma once

#include <cstdint>

#include "Runtime/Camera/MeshVertexFormat.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"

class Mesh;
class SharedMeshData;
class ShaderPropertySheet;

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
};

struct RenderNodeQueue
{
    dynamic_array<RenderNode> nodes;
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
