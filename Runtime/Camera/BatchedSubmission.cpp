// Batched draw submission: one walk over a run of draw items, for two kinds
// of input (renderers with their meshes, render-queue nodes with shared mesh
// copies), given by an input adapter.
#include "Runtime/Camera/BatchedSubmission.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/Batching/Batching.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Meshes/Mesh/Mesh.h"

namespace
{
// An item's mesh as the walk sees it.
struct BatchMesh
{
    // The pointers are borrowed: Fetch takes no reference, so the mesh or node must stay alive for
    // the whole walk. RendererInput sets `mesh` and RenderNodeInput sets `node`, and each adapter
    // reads back only its own.
    const SharedMeshData* data = nullptr;
    const SubMesh* subMesh = nullptr;
    MeshBuffers buffers;
    int32_t staticBatchRoot = 0;
    bool additionalStreams = false;
    Mesh* mesh = nullptr;
    const RenderNode* node = nullptr;

    // Needs a successful Fetch first, since `data` starts out null.
    uint32_t Channels() const { return data->GetVertexData().GetChannelMask(); }
};

// Out-of-range indices draw the nearest sub-mesh instead of failing: with three sub-meshes, 7
// gives the last and -1 the first.
const SubMesh* ClampedSubMesh(const SharedMeshData& data, int32_t index)
{
    // The empty case must leave before the clamp, whose upper bound would be -1, below its lower
    // bound of 0.
    const dynamic_array<SubMesh>& subMeshes = data.GetSubMeshes();
    if (subMeshes.empty())
        return nullptr;
    return &subMeshes[static_cast<size_t>(
        std::clamp<int32_t>(index, 0, static_cast<int32_t>(subMeshes.size()) - 1))];
}

// How many items ahead the walk requests what it reads of an item: an item's
// turn then comes several hundred nanoseconds after its request, past a miss
// to memory.
constexpr uint32_t kItemLookahead = 8;

// Renderers with their cached meshes. Neighbouring items mostly draw one
// mesh: the buffers of the last mesh (with its extra streams) are kept and
// handed to the next item of the same pair. Nothing a run draws changes a
// mesh or the device's default streams it points at (those only grow in
// place), so the kept buffers are what the mesh would answer again. A
// refusal is asked again each time, so that each item reports it.
struct RendererInput
{
    RendererInput(uint32_t channels, const DrawItemRendererFields* fieldOffsets)
        : requestedChannels(channels), fields(fieldOffsets)
    {
    }

    uint32_t requestedChannels;
    // Null turns prefetching off; otherwise it points at the caller's offsets, which must outlive
    // the submission.
    const DrawItemRendererFields* fields;
    // The pair that lastBuffers belongs to. A null lastMesh means nothing is kept, and it can
    // never match, because Fetch turns null meshes away first.
    Mesh* lastMesh = nullptr;
    Mesh* lastExtra = nullptr;
    MeshBuffers lastBuffers;

    void Prefetch(const DrawItem& item) const
    {
        if (fields == nullptr || item.renderer == nullptr)
            return;
        // The offsets are in bytes from the DrawItemRenderer pointer, hence the char pointer.
        const char* renderer = reinterpret_cast<const char*>(item.renderer);
        for (int k = 0; k < fields->count; ++k)
            __builtin_prefetch(renderer + fields->offsets[k]);
    }

    // On false the item is not drawable, and `out` may be untouched or half filled, so the walk
    // must not use it.
    bool Fetch(const DrawItem& item, BatchMesh& out)
    {
        if (item.renderer == nullptr)
            return false;
        Mesh* mesh = item.renderer->GetCachedMesh();
        if (mesh == nullptr)
            return false;
        Mesh* extra = item.renderer->GetAdditionalVertexStreams();
        out = BatchMesh();
        if (mesh == lastMesh && extra == lastExtra)
            out.buffers = lastBuffers;
        else
        {
            // Forgotten before the mesh is asked, so a refusal leaves no stale match behind.
            lastMesh = nullptr;
            if (!mesh->GetMeshBuffers(out.buffers, requestedChannels, extra, 0))
                return false;
            lastMesh = mesh;
            lastExtra = extra;
            lastBuffers = out.buffers;
        }
        out.data = mesh->GetSharedMeshDataPointer();
        out.subMesh = ClampedSubMesh(*out.data, item.subMeshIndex);
        if (out.subMesh == nullptr)
            return false;
        out.mesh = mesh;
        out.staticBatchRoot = item.renderer->GetStaticBatchRoot();
        out.additionalStreams = extra != nullptr;
        return true;
    }
    const ShaderPropertySheet* Properties(const DrawItem& item) const
    {
        return item.renderer != nullptr ? item.renderer->GetCustomProperties() : nullptr;
    }
    // The caller receives a reference that it must give back; SubmitRun passes it to the device.
    SharedMeshData* AcquireShared(const BatchMesh& mesh) const { return mesh.mesh->AcquireSharedMeshData(); }
    void DrawStatic(const BatchMesh& first, const DrawItem* items, uint32_t count,
                    const VertexChannelBindings& pass) const
    {
        DrawStaticBatch(*first.mesh, first.buffers, items, count, pass);
    }
};

// Nodes of the render queue with their shared mesh copies.
struct RenderNodeInput
{
    RenderNodeQueue& queue;

    // An index outside the queue gives null, which Fetch, Prefetch and Properties each treat as an
    // item without a node.
    const RenderNode* Node(const DrawItem& item) const
    {
        if (item.nodeIndex < 0 || static_cast<size_t>(item.nodeIndex) >= queue.nodes.size())
            return nullptr;
        return &queue.nodes[static_cast<size_t>(item.nodeIndex)];
    }
    // Everything comes from the copy stored in the node, so no renderer or Mesh is touched here.
    // The buffers were settled when the node was filled, so the pass's channels play no part.
    bool Fetch(const DrawItem& item, BatchMesh& out)
    {
        const RenderNode* node = Node(item);
        if (node == nullptr || node->sharedMesh == nullptr || !node->hasMeshBuffers)
            return false;
        out = BatchMesh();
        out.data = node->sharedMesh;
        out.subMesh = ClampedSubMesh(*out.data, item.subMeshIndex);
        if (out.subMesh == nullptr)
            return false;
        out.buffers = node->meshBuffers;
        out.node = node;
        out.staticBatchRoot = node->staticBatchRoot;
        out.additionalStreams = node->hasAdditionalVertexStreams;
        return true;
    }
    // What Fetch reads of the node: its mesh copy, buffers and batch fields.
    void Prefetch(const DrawItem& item) const
    {
        if (const RenderNode* node = Node(item))
        {
            __builtin_prefetch(&node->sharedMesh);
            __builtin_prefetch(&node->customProperties);
        }
    }
    const ShaderPropertySheet* Properties(const DrawItem& item) const
    {
        const RenderNode* node = Node(item);
        return node != nullptr ? node->customProperties : nullptr;
    }
    SharedMeshData* AcquireShared(const BatchMesh& mesh) const
    {
        // The added reference is for the caller to give back, which makes this match the renderer
        // adapter, where AcquireSharedMeshData returns one.
        mesh.node->sharedMesh->AddRef();
        return mesh.node->sharedMesh;
    }
    void DrawStatic(const BatchMesh& first, const DrawItem* items, uint32_t count,
                    const VertexChannelBindings& pass) const
    {
        DrawStaticBatch(*first.node, items, count, pass);
    }
};

// The bytes are copied as they are, so both structs must keep the same field order and layout, and
// SubMeshDrawRange must be at least as large as DrawBuffersRange.
DrawBuffersRange ToDrawRange(const SubMeshDrawRange& range)
{
    DrawBuffersRange draw;
    std::memcpy(&draw, &range, sizeof(draw));
    return draw;
}

// The vertex transform can read the mesh's layout for the mask.
bool HasTransformableChannels(const VertexData& vertices, uint32_t channelMask)
{
    // Only the answer matters; the filled source is dropped.
    BatchVertexSource source;
    return GetBatchVertexSource(vertices, channelMask, 0, source);
}

// A dynamic batch takes its one vertex layout from the first mesh, so a colour or texture
// coordinate channel in another format or dimension cannot join. Channels outside the mask are not
// compared.
bool SameVaryingFormats(const VertexData& a, const VertexData& b, uint32_t channelMask)
{
    for (int channel = kShaderChannelColor; channel <= kShaderChannelTexCoord3; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        const ChannelInfo& x = a.GetChannel(channel);
        const ChannelInfo& y = b.GetChannel(channel);
        if (x.format != y.format || x.dimension != y.dimension)
            return false;
    }
    return true;
}

// Applies the properties, then the matrix, then draws the one sub-mesh from the buffers Fetch
// found.
void DrawAlone(GfxDevice& device, const DrawItem& item, const BatchMesh& mesh,
               const VertexChannelBindings& pass, const ShaderPropertySheet* properties)
{
    if (properties != nullptr)
        device.SetShaderPropertiesCopied(*properties);
    // The item's own transform type: a mirrored object drawn alone keeps
    // its reversed winding.
    device.SetWorldMatrixAndType(item.worldMatrix, item.renderLoopData);
    const DrawBuffersRange range = ToDrawRange(GetSubMeshDrawRange(*mesh.subMesh, false));
    device.DrawBuffers(mesh.buffers.indexBuffer, mesh.buffers.vertexStreams, mesh.buffers.vertexStreamCount,
                       &range, 1, mesh.buffers.vertexDecl, pass);
}

// Walks the run once and tries a static batch, then a dynamic batch, then a single draw. `current`
// is the item at i. When an item fetched into `next` does not fit, haveCurrent carries it over, so
// it is not fetched twice. For items A, A, B with both A in one static batch, the two A are drawn,
// i becomes 2, and B is already at hand as `current`.
template <class Input>
void SubmitRun(Input& input, const DrawRun& run, const VertexChannelBindings& pass, bool sharedProperties)
{
    if (run.items == nullptr || run.count == 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // The first item's sheet is applied for the whole run, and DrawAlone gets the same one, so a
    // run must hold only items that share their properties.
    const ShaderPropertySheet* properties = input.Properties(run.items[0]);
    if (properties != nullptr)
    {
        if (sharedProperties)
            device.SetShaderPropertiesShared(*properties);
        else
            device.SetShaderPropertiesCopied(*properties);
    }
    const uint32_t channelMask = GetBatchChannelMask(pass.sourceMask);
    dynamic_array<BatchMesh> batch(kMemTempAlloc);

    BatchMesh current;
    BatchMesh next;
    bool haveCurrent = false;
    uint32_t i = 0;
    // Requests the first items up front; after that, each turn of the loop requests the item
    // kItemLookahead places ahead of i.
    for (uint32_t k = 0; k < kItemLookahead && k < run.count; ++k)
        input.Prefetch(run.items[k]);
    while (i < run.count)
    {
        if (i + kItemLookahead < run.count)
            input.Prefetch(run.items[i + kItemLookahead]);
        // An item that cannot be fetched is stepped over. While a batch is being extended, the
        // same failure ends the batch and leaves haveCurrent false, so the item comes back here
        // and is skipped.
        if (!haveCurrent && !input.Fetch(run.items[i], current))
        {
            ++i;
            continue;
        }
        haveCurrent = false;
        const DrawItem& item = run.items[i];
        const GfxPrimitiveType topology = current.subMesh->topology;
        // Strips reserve extra indices, one for the first item and three for each later one:
        // strips of 10 and 10 indices count as 11 + 13 = 24. Other topologies add none.
        const uint32_t strip = topology == kPrimitiveTriangleStrip ? 1 : 0;
        uint32_t end = i + 1;

        if (current.staticBatchRoot != 0)
        {
            // The first item's total is not checked against the limit, so a sub-mesh that is too
            // large by itself is still drawn, as a batch of one.
            uint32_t total = current.subMesh->indexCount + strip;
            while (end < run.count && input.Fetch(run.items[end], next))
            {
                const uint32_t added = next.subMesh->indexCount + 3 * strip;
                // One draw call binds one set of buffers, so a joining item must match in batch
                // root, topology and first vertex buffer. The XOR leaves the channels that only
                // one of the two meshes has, and these matter only if the pass reads them.
                if (next.staticBatchRoot != current.staticBatchRoot || next.subMesh->topology != topology ||
                    next.buffers.vertexStreams[0].buffer != current.buffers.vertexStreams[0].buffer ||
                    ((next.Channels() ^ current.Channels()) & pass.sourceMask) != 0 ||
                    total + added > BatchingLimits::kMaxStaticBatchIndices)
                {
                    haveCurrent = true;
                    break;
                }
                total += added;
                ++end;
            }
            // Even a lone static item is drawn this way and never reaches the dynamic or single
            // path.
            input.DrawStatic(current, run.items + i, end - i, pass);
            i = end;
            if (haveCurrent)
                current = next;
            continue;
        }

        const VertexData& firstVertices = current.data->GetVertexData();
        const uint32_t firstIndices = current.subMesh->indexCount;
        // These tests concern the first item alone; if one fails, the item is drawn alone. Line
        // strips never batch dynamically.
        if (run.dynamicBatching &&
            CanDynamicBatch(*current.data, channelMask, current.subMesh->vertexCount) &&
            !current.additionalStreams && topology != kPrimitiveLineStrip &&
            firstIndices + strip <= BatchingLimits::kMaxDynamicBatchFirstMeshIndices &&
            (item.flags & kDrawItemDontBatch) == 0 && HasTransformableChannels(firstVertices, channelMask))
        {
            batch.clear();
            // Items are added without gaps, so batch[k] always belongs to run.items[i + k]. The
            // loop that fills the batch relies on this.
            batch.push_back(current);
            uint32_t vertexTotal = current.subMesh->vertexCount;
            uint32_t indexTotal = firstIndices + strip;
            const uint32_t channels = current.Channels() & channelMask;
            // The flag is tested before the fetch, so an item that refuses batching ends the loop
            // with haveCurrent false and is fetched on its own turn.
            while (end < run.count && (run.items[end].flags & kDrawItemDontBatch) == 0 &&
                   input.Fetch(run.items[end], next))
            {
                const uint32_t vertices = next.subMesh->vertexCount;
                const uint32_t indices = next.subMesh->indexCount + 3 * strip;
                // Static items are left for the static path. The totals are tested with the new
                // item included, so the batch never passes either limit.
                if (next.staticBatchRoot != 0 || next.additionalStreams ||
                    next.subMesh->topology != topology ||
                    !CanDynamicBatch(*next.data, channelMask, vertices) ||
                    vertexTotal + vertices > BatchingLimits::kMaxDynamicBatchVertices ||
                    indexTotal + indices > BatchingLimits::kMaxDynamicBatchIndices ||
                    (next.Channels() & channelMask) != channels ||
                    !SameVaryingFormats(firstVertices, next.data->GetVertexData(), channelMask) ||
                    !HasTransformableChannels(next.data->GetVertexData(), channelMask))
                {
                    haveCurrent = true;
                    break;
                }
                vertexTotal += vertices;
                indexTotal += indices;
                batch.push_back(next);
                ++end;
            }
            // A batch of one gains nothing and falls through to DrawAlone.
            if (batch.size() >= 2)
            {
                ChannelInfo layout[kShaderChannelCount] = {};
                // The layout holds just the channels the meshes share within the pass's mask, in
                // the first mesh's formats, packed into a single stream.
                const uint32_t stride =
                    BuildSingleStreamChannelInfo(channels, firstVertices.GetChannelFormats(), layout);
                VertexDeclaration* declaration = GetMeshVertexFormatManager()
                                                     .GetMeshVertexFormat(VertexChannelsLayout(layout))
                                                     ->GetVertexDeclaration(device, channels, nullptr);
                bool begun = false;
                for (size_t k = 0; k < batch.size(); ++k)
                {
                    const BatchMesh& mesh = batch[k];
                    uint32_t indexCount = 0;
                    const uint16_t* indices = mesh.data->GetSubMeshIndices(*mesh.subMesh, indexCount);
                    // Empty sub-meshes are passed over but still count in the totals given to
                    // BeginDynamicBatching, which are therefore upper bounds.
                    if (indices == nullptr || indexCount == 0 || mesh.subMesh->vertexCount == 0)
                        continue;
                    // Begun at the first mesh with something to draw, so a batch of only empty
                    // meshes makes no device calls, yet its items still count as done.
                    if (!begun)
                    {
                        device.BeginDynamicBatching(pass, channelMask, stride, declaration, vertexTotal,
                                                    indexTotal, topology);
                        begun = true;
                    }
                    const DrawItem& batched = run.items[i + k];
                    device.DynamicBatchMesh(batched.worldMatrix, mesh.data->GetVertexData(),
                                            mesh.subMesh->firstVertex, mesh.subMesh->vertexCount, indices,
                                            indexCount, batched.flags);
                    // The vertex and index pointers just passed belong to the shared mesh data.
                    // The extra reference is handed to the device to release, not dropped here.
                    device.ReleaseSharedMeshData(input.AcquireShared(mesh));
                }
                if (begun)
                    device.EndDynamicBatching(0);
                i = end;
                if (haveCurrent)
                    current = next;
                continue;
            }
        }

        // Reached only when nothing joined this item, so a carried `next` can only be the item at
        // i + 1.
        DrawAlone(device, item, current, pass, properties);
        // A next item fetched while extending is the one after this one.
        i = i + 1;
        if (haveCurrent)
            current = next;
    }
}

// Collects one range per item and issues a single draw call; subMeshRange turns an item into its
// range.
template <class SubMeshRange>
void DrawStaticRanges(const MeshBuffers& buffers, const DrawItem* items, uint32_t count,
                      const VertexChannelBindings& pass, SubMeshRange subMeshRange)
{
    if (count == 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // One matrix serves every range, so the items must share the first item's placement.
    device.SetWorldMatrixAndType(items[0].worldMatrix, 0);
    // A tessellated pass would draw patches; meshes here have no patch ranges,
    // so the ranges are the same either way.
    (void)(device.IsShaderActive(4) || device.IsShaderActive(5));
    DrawBuffersRange stackRanges[BatchingLimits::kStaticBatchStackRanges];
    dynamic_array<DrawBuffersRange> heapRanges(kMemTempAlloc);
    DrawBuffersRange* ranges = stackRanges;
    // Larger batches need the heap array, because the stack array holds only
    // kStaticBatchStackRanges entries. `ranges` points at whichever is in use.
    if (count > BatchingLimits::kStaticBatchStackRanges)
    {
        heapRanges.resize_uninitialized(count);
        ranges = heapRanges.data();
    }
    int primitives = 0;
    int vertices = 0;
    for (uint32_t k = 0; k < count; ++k)
    {
        ranges[k] = ToDrawRange(subMeshRange(items[k]));
        // Primitives and vertices are summed over the ranges for the batching statistics, reported
        // once after the draw.
        primitives += static_cast<int>(GetPrimitiveCount(ranges[k].topology, ranges[k].indexCount));
        vertices += ranges[k].vertexCount;
    }
    device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, ranges,
                       static_cast<int>(count), buffers.vertexDecl, pass);
    device.AddBatchingStats(primitives, vertices, static_cast<int>(count));
}
} // namespace

void SubmitBatchedDraws(const DrawRun& run, const VertexChannelBindings& pass, bool sharedProperties)
{
    // A fresh input for each call means buffers kept for one submission are never reused in the
    // next. Without offsets, nothing is prefetched.
    RendererInput input{pass.sourceMask, nullptr};
    SubmitRun(input, run, pass, sharedProperties);
}

void SubmitBatchedDraws(const DrawRun& run, const VertexChannelBindings& pass, bool sharedProperties,
                        const DrawItemRendererFields& fields)
{
    RendererInput input{pass.sourceMask, &fields};
    SubmitRun(input, run, pass, sharedProperties);
}

void SubmitBatchedRenderNodes(RenderNodeQueue& queue, const DrawRun& run, const VertexChannelBindings& pass,
                              bool sharedProperties)
{
    RenderNodeInput input{queue};
    SubmitRun(input, run, pass, sharedProperties);
}

void DrawStaticBatch(Mesh& mesh, const MeshBuffers& buffers, const DrawItem* items, uint32_t count,
                     const VertexChannelBindings& pass)
{
    // Each item's sub-mesh index is looked up in this one mesh, the first item's, not in the
    // item's own renderer. A mesh without sub-meshes yields default ranges, so the range count
    // still equals `count`.
    const SharedMeshData& data = *mesh.GetSharedMeshDataPointer();
    DrawStaticRanges(buffers, items, count, pass,
                     [&](const DrawItem& item)
                     {
                         const SubMesh* subMesh = ClampedSubMesh(data, item.subMeshIndex);
                         return subMesh != nullptr ? GetSubMeshDrawRange(*subMesh, false)
                                                   : SubMeshDrawRange();
                     });
}

void DrawStaticBatch(const RenderNode& node, const DrawItem* items, uint32_t count,
                     const VertexChannelBindings& pass)
{
    // SubmitRun has already ruled this out through Fetch; the test serves direct callers. The
    // buffers are taken from the node without checking hasMeshBuffers, so such callers must know
    // they are present.
    if (node.sharedMesh == nullptr)
        return;
    DrawStaticRanges(node.meshBuffers, items, count, pass,
                     [&](const DrawItem& item)
                     {
                         const SubMesh* subMesh = ClampedSubMesh(*node.sharedMesh, item.subMeshIndex);
                         return subMesh != nullptr ? GetSubMeshDrawRange(*subMesh, false)
                                                   : SubMeshDrawRange();
                     });
}
