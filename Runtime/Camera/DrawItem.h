#pragma once

#include <cstdint>

#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector4f.h"

class Mesh;
class SharedMeshData;
class ShaderPropertySheet;
class SharedMaterialData;
class BaseRenderer;
struct DrawRun;
struct RenderNodeQueue;
struct VertexChannelBindings;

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

// Callbacks a renderer may give its nodes: draw one node with the applied
// pass's bindings and a subset (sub-mesh) index; draw a run of nodes of one
// renderer type in one batch; release what the node's custom data references.
typedef void (*RenderNodeCallback)(RenderNodeQueue& queue, uint32_t nodeIndex,
                                   const VertexChannelBindings& pass, int subset);
typedef void (*RenderNodeMultipleCallback)(RenderNodeQueue& queue, const DrawRun& run,
                                           const VertexChannelBindings& pass);
typedef void (*RenderNodeCleanupCallback)(RenderNodeQueue& queue, uint32_t nodeIndex);

// Bits of RenderNode::flags.
enum RenderNodeFlags : uint8_t
{
    kRenderNodeBatchable = 1,
    kRenderNodeTwoSidedShadows = 2,
    kRenderNodeReceivesShadows = 4,
};

// One material entry of a node in the queue's data buffer.
struct RenderNodeMaterial
{
    SharedMaterialData* sharedMaterial; // one reference held
    int32_t replacementTagValue;        // -1 none
};

// A renderer's draw in the render-node queue: the renderer's placement,
// lightmaps and materials (variable parts in the queue's data buffer), and
// for mesh draws the shared copy of its mesh (the queue holds one reference),
// the buffers it draws with and what batching needs to know of the renderer.
struct RenderNode
{
    int32_t sourceListIndex = -1;
    int32_t sourceIndex = -1;
    Matrix4x4f worldMatrix;
    int32_t transformType = 0;
    int32_t materialCount = 0;
    uint32_t customPropertiesHash = 0;
    uint32_t meshUniqueID = 0;
    uint32_t staticBatchMeshID = 0;
    Vector4f lightmapST{1.0f, 1.0f, 0.0f, 0.0f};
    Vector4f dynamicLightmapST{1.0f, 1.0f, 0.0f, 0.0f};
    uint16_t lightmapIndex[2] = {0xFFFF, 0xFFFF};
    int32_t reflectionProbeUsage = 0;
    int64_t anchorProbeKey = -1;
    int32_t anchorProbeIndex = -1;
    AABB worldBounds;
    uint32_t materialsOffset = 0;
    uint32_t subsetIndicesOffset = 0;
    uint32_t customDataOffset = 0xFFFFFFFFu;
    RenderNodeCallback renderCallback = nullptr;
    RenderNodeMultipleCallback renderMultipleCallback = nullptr;
    RenderNodeCleanupCallback cleanupCallback = nullptr;
    uint8_t flags = 0;
    int32_t rendererType = 0;
    int32_t isRenderable = 0;
    void* renderer = nullptr;

    SharedMeshData* sharedMesh = nullptr;
    MeshBuffers meshBuffers;
    bool hasMeshBuffers = false;
    int32_t staticBatchRoot = 0;
    bool hasAdditionalVertexStreams = false;
    const ShaderPropertySheet* customProperties = nullptr;
};

// The nodes of one render-loop pass of one camera and the byte buffer their
// variable-length parts live in (addressed by offsets, so growing never
// invalidates an earlier offset). The owner empties it with Clear.
struct RenderNodeQueue
{
    dynamic_array<RenderNode> nodes;
    dynamic_array<uint8_t> dataBuffer;

    RenderNodeQueue() = default;
    explicit RenderNodeQueue(MemoryLabel label) : nodes(label), dataBuffer(label) {}

    // Appends a default node; returns its index.
    uint32_t AddNode();
    // Room for `bytes` more bytes; returns their offset.
    uint32_t AllocateData(uint32_t bytes);
    // Runs the cleanup callbacks, drops every reference the nodes hold and
    // frees both arrays.
    void Clear();

    RenderNodeMaterial* GetMaterials(const RenderNode& node)
    {
        return reinterpret_cast<RenderNodeMaterial*>(dataBuffer.data() + node.materialsOffset);
    }
    int32_t* GetSubsetIndices(const RenderNode& node)
    {
        return reinterpret_cast<int32_t*>(dataBuffer.data() + node.subsetIndicesOffset);
    }
};

// Draw item flags.
enum DrawItemFlags : uint32_t
{
    // Never batch this item dynamically.
    kDrawItemDontBatch = 4,
};

// The flags of an item of that transform type: a mirrored object (an odd
// number of negative scale axes) is not batched, since its vertices in world
// space would wind the other way.
inline uint32_t DrawItemFlagsOf(int32_t transformType)
{
    return (transformType & kOddNegativeScaleTransform) != 0 ? kDrawItemDontBatch : 0u;
}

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
