/*
 * Connects a mesh to the renderer component and to the render queue. Setting or loading the shared
 * mesh ends in UpdateCachedMesh, which joins the mesh's user list; messages from that mesh then
 * dirty the bounds or clear the cached pointer. Drawing takes one of two paths. Render and
 * RenderMultiple work from the live component, while AddAsRenderNode copies counted references
 * into the queue's data buffer, from which the MeshRenderNode callbacks draw. Cleanup has to run
 * for each such node, since it gives those references back.
 */
#include "Runtime/Camera/MeshRenderer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/ImmediateMeshDrawing.h"
#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Camera/BatchedSubmission.h"
#include "Runtime/Gfx/Batching/Batching.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
struct MeshRendererClassRegistration
{
    MeshRendererClassRegistration()
    {
        InstallPlayerClassCallbacks(MeshRenderer::kClassID, &MeshRenderer::RegisterClass,
                                    &MeshRenderer::InitializeClass, nullptr, nullptr);
    }
} s_MeshRendererClassRegistration;

// The handlers are registered under MeshRenderer's own class ID, which is what makes the downcast
// from Object valid.
void HandleMeshChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshChanged();
}
void HandleMeshDeleted(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshDeleted();
}

// The two additional-stream references are null for a node without extra streams, so Cleanup can
// pass all four through here.
void ReleaseIfPresent(ThreadSharedObject* object)
{
    if (object != nullptr)
        object->Release(kMemVertexData);
}
} // namespace

MeshRenderer::MeshRenderer(MemoryLabel label, CreationMode mode)
    : Renderer(label, mode, kRendererType), m_MeshUserLink(this)
{
}

// The link is a member that sits in the mesh's user list, so it has to leave before its storage
// goes, or the mesh would notify a dead object.
MeshRenderer::~MeshRenderer()
{
    m_MeshUserLink.RemoveFromList();
}

void MeshRenderer::RegisterClass()
{
    RegisterBaseClassIfNeeded(Renderer::kClassID);
    RegisterObjectClass(kClassID, Renderer::kClassID, "MeshRenderer", sizeof(MeshRenderer),
                        &ProduceObjectOfClass<MeshRenderer>, false);
}

void MeshRenderer::InitializeClass()
{
    // Changed bounds and changed contents share one handler, because both just mark transform and
    // bounds dirty; deletion has its own, which drops the pointer.
    RegisterMessageHandler(kClassID, kOnDidModifyMeshBounds, &HandleMeshChanged,
                           kOnDidModifyMeshBounds.parameterKind);
    RegisterMessageHandler(kClassID, kOnDidModifyMesh, &HandleMeshChanged, kOnDidModifyMesh.parameterKind);
    RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, &HandleMeshDeleted,
                           kOnDidModifyMeshDelete.parameterKind);
}

template <class TransferFunction> void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    // Comes after the base class's fields; the order is part of the serialized layout.
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", kHiddenFieldFlag);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(MeshRenderer)

void MeshRenderer::CleanupBeforeDestroy()
{
    // Unlinked before the base class tears down, so that no mesh message arrives at a
    // half-dismantled renderer.
    m_MeshUserLink.RemoveFromList();
    Renderer::CleanupBeforeDestroy();
}

void MeshRenderer::AwakeAfterLoad(int awakeMode)
{
    Renderer::AwakeAfterLoad(awakeMode);
    // m_SharedMesh is not among the transferred fields, so this resolves whatever ID SetSharedMesh
    // has stored; with ID 0 the cached mesh stays null.
    UpdateCachedMesh();
}

void MeshRenderer::SetSharedMesh(int32_t meshInstanceID)
{
    m_SharedMesh = PPtr<Mesh>(meshInstanceID);
    UpdateCachedMesh();
}

// Setting the same mesh again returns early: nothing is dirtied and the static batch's subset
// indices survive. Going from no cached mesh to a mesh keeps the indices too, as they are dropped
// just when a cached mesh is replaced. After OnMeshDeleted the cached pointer is null, so a later
// call with a live mesh links anew.
void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_SharedMesh.GetInstanceID() != 0 ? static_cast<Mesh*>(m_SharedMesh) : nullptr;
    if (mesh == m_CachedMesh)
        return;
    // Subset indices written by static batching belong to the old mesh.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    m_CachedMesh = mesh;
    m_TransformDirty = true;
    MarkBoundsDirty();
    // One link node can sit in one list at a time, so it leaves the old mesh's users before it
    // joins the new one's; with no new mesh it stays unlinked.
    m_MeshUserLink.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshUserLink);
}

void MeshRenderer::OnMeshChanged()
{
    m_TransformDirty = true;
    MarkBoundsDirty();
}

Mesh* MeshRenderer::GetAdditionalVertexStreamsMesh() const
{
    return m_AdditionalVertexStreams.GetInstanceID() != 0 ? static_cast<Mesh*>(m_AdditionalVertexStreams)
                                                          : nullptr;
}

// Three cases: no mesh gives a zero box, no subset indices give the whole mesh's bounds, and
// otherwise the box covers the sub-meshes the slots name. A batched renderer thus gets the box of
// its own part and not that of the whole combined mesh.
void MeshRenderer::UpdateLocalAABB()
{
    if (m_CachedMesh == nullptr)
    {
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    const dynamic_array<uint32_t>& subsets = GetSubsetIndices();
    if (subsets.empty())
    {
        m_TransformInfo.localAABB = m_CachedMesh->GetBounds();
        return;
    }
    // Sub-mesh indices past the mesh's sub-meshes (a batch written for
    // another mesh) are left out rather than read past the table.
    const int subMeshCount = m_CachedMesh->GetSubMeshCount();
    // A renderer without materials still measures slot 0.
    const int slots = std::max(GetMaterialCount(), 1);
    bool any = false;
    Vector3f minimum, maximum;
    for (int slot = 0; slot < slots; ++slot)
    {
        const int index = GetSubsetIndex(slot);
        if (index < 0 || index >= subMeshCount)
            continue;
        const AABB& bounds = m_CachedMesh->GetSubMesh(index).localAABB;
        // The first valid sub-mesh seeds the box. Starting from a zero box instead would pull the
        // origin into every union.
        if (!any)
        {
            minimum = bounds.GetMin();
            maximum = bounds.GetMax();
            any = true;
            continue;
        }
        const Vector3f low = bounds.GetMin(), high = bounds.GetMax();
        minimum =
            Vector3f(std::min(minimum.x, low.x), std::min(minimum.y, low.y), std::min(minimum.z, low.z));
        maximum =
            Vector3f(std::max(maximum.x, high.x), std::max(maximum.y, high.y), std::max(maximum.z, high.z));
    }
    // With every slot's index out of range there is nothing to unite, so the whole mesh's bounds
    // stand in. Otherwise the corners become centre and half size: sub-meshes spanning 0 to 2 and
    // 4 to 6 on x unite to 0 to 6, stored as centre 3 and extent 3.
    if (!any)
        m_TransformInfo.localAABB = m_CachedMesh->GetBounds();
    else
        m_TransformInfo.localAABB = AABB((maximum + minimum) * 0.5f, (maximum - minimum) * 0.5f);
}

// Non-empty subset indices are the sign of static batching, so two renderers with the same cached
// mesh return the same ID when both are batched, and an unbatched one returns 0.
uint32_t MeshRenderer::GetStaticBatchMeshID() const
{
    if (m_CachedMesh == nullptr || GetSubsetIndices().empty())
        return 0;
    return static_cast<uint32_t>(m_CachedMesh->GetInstanceID());
}

int MeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, int32_t sourceListIndex, int32_t sourceIndex,
                                  int32_t replacementTagID)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return -1;
    // Pending edits go to the device now, while the mesh itself is at hand: the node keeps just
    // shared data, and Draw uploads nothing.
    if (IsGfxDevice() && (mesh->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty)) != 0)
        mesh->UploadToGfxDevice();

    // The base class appends the node and fills the common fields; the mesh-specific ones are
    // written over it below.
    const int index = Renderer::AddAsRenderNode(queue, sourceListIndex, sourceIndex, replacementTagID);
    MeshRenderNodeData data;
    // Each Acquire call takes a reference that Cleanup later releases. They keep the shared data
    // alive for the node even if the mesh is destroyed before the draw.
    data.sharedMesh = mesh->AcquireSharedMeshData();
    data.renderingData = mesh->AcquireSharedMeshRenderingData();
    if (Mesh* extra = GetAdditionalVertexStreamsMesh())
    {
        if (IsGfxDevice() && (extra->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty)) != 0)
            extra->UploadToGfxDevice();
        data.additionalSharedMesh = extra->AcquireSharedMeshData();
        data.additionalRenderingData = extra->AcquireSharedMeshRenderingData();
    }
    data.rendererInstanceID = GetInstanceID();
    data.meshInstanceID = mesh->GetInstanceID();
    const uint32_t offset = queue.AllocateData(sizeof(MeshRenderNodeData));
    // The references move into the queue as plain bytes, and the local copy gives none of them up.
    // The node records an offset, not an address, so it stays right if the buffer moves.
    std::memcpy(queue.dataBuffer.data() + offset, &data, sizeof(data));

    RenderNode& node = queue.nodes[static_cast<size_t>(index)];
    node.rendererType = kRendererType;
    node.meshUniqueID = mesh->GetMeshID();
    node.staticBatchMeshID = GetStaticBatchMeshID();
    node.customDataOffset = offset;
    node.renderCallback = &MeshRenderNode::Draw;
    node.renderMultipleCallback = &MeshRenderNode::DrawMultiple;
    node.cleanupCallback = &MeshRenderNode::Cleanup;
    // What batched submission reads of the node (the node data holds the reference).
    node.sharedMesh = data.sharedMesh;
    // The batch root is the same mesh ID as staticBatchMeshID, only signed, matching what
    // GetStaticBatchRoot answers on the direct path.
    node.staticBatchRoot = static_cast<int32_t>(node.staticBatchMeshID);
    node.hasAdditionalVertexStreams = data.additionalRenderingData != nullptr;
    return index;
}

// Draws from the live cached mesh, so it must run while the component exists; the queue path goes
// through MeshRenderNode::Draw instead.
void MeshRenderer::Render(int subMeshIndex, const VertexChannelBindings& pass)
{
    if (m_CachedMesh == nullptr)
        return;
    DrawMeshSubset(pass, *m_CachedMesh, subMeshIndex, GetAdditionalVertexStreamsMesh());
}

bool MeshRenderer::RenderMultiple(const DrawRun& run, const VertexChannelBindings& pass)
{
    // The items of a run are mesh renderers like this one: the submission
    // reads their answers' table, mesh, subset indices (the static batch)
    // and properties at this one's offsets, a few items ahead.
    const char* self = reinterpret_cast<const char*>(static_cast<const DrawItemRenderer*>(this));
    DrawItemRendererFields fields;
    fields.offsets[0] = 0;
    fields.offsets[1] = reinterpret_cast<const char*>(&m_CachedMesh) - self;
    fields.offsets[2] = reinterpret_cast<const char*>(&GetSubsetIndices()) - self;
    fields.offsets[3] = reinterpret_cast<const char*>(&m_CustomProperties) - self;
    // Must equal the number of offsets filled in above.
    fields.count = 4;
    SubmitBatchedDraws(run, pass, false, fields);
    return true;
}

namespace MeshRenderNode
{
// Copies the record out, without taking references, so the result is valid just until Cleanup runs
// on the node. A bad index, the 0xFFFFFFFF marker or a record reaching past the buffer's end gives
// false and leaves the output untouched.
bool GetData(const RenderNodeQueue& queue, int nodeIndex, MeshRenderNodeData& out)
{
    if (nodeIndex < 0 || static_cast<size_t>(nodeIndex) >= queue.nodes.size())
        return false;
    const uint32_t offset = queue.nodes[static_cast<size_t>(nodeIndex)].customDataOffset;
    if (offset == 0xFFFFFFFFu || size_t(offset) + sizeof(MeshRenderNodeData) > queue.dataBuffer.size())
        return false;
    std::memcpy(&out, queue.dataBuffer.data() + offset, sizeof(out));
    return true;
}

void Draw(RenderNodeQueue& queue, uint32_t nodeIndex, const VertexChannelBindings& pass, int subMeshIndex)
{
    MeshRenderNodeData data;
    if (!GetData(queue, nodeIndex, data) || !IsGfxDevice())
        return;
    MeshBuffers buffers;
    if (!GetMeshBuffers(data, pass.sourceMask, buffers, false))
        return;
    const dynamic_array<SubMesh>& subMeshes = data.sharedMesh->GetSubMeshes();
    if (subMeshes.empty())
        return;
    // The index is forced into the table: with three sub-meshes, 5 draws sub-mesh 2 and -1 draws
    // sub-mesh 0. The empty table was ruled out above, since clamping to an upper limit of -1
    // would be undefined.
    const int index = std::clamp(subMeshIndex, 0, static_cast<int>(subMeshes.size()) - 1);
    const DrawBuffersRange range = GetSubMeshDrawBuffersRange(subMeshes[static_cast<size_t>(index)]);
    const RenderNode& node = queue.nodes[static_cast<size_t>(nodeIndex)];
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
    if (node.customProperties != nullptr)
        device.SetShaderPropertiesShared(*node.customProperties);
    // An empty sub-mesh issues no draw call, although the matrix and properties have been set by
    // now.
    if (range.indexCount == 0)
        return;
    device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &range, 1,
                       buffers.vertexDecl, pass);
}

void DrawMultiple(RenderNodeQueue& queue, const DrawRun& run, const VertexChannelBindings& pass)
{
    for (uint32_t i = 0; i < run.count; ++i)
    {
        const int nodeIndex = run.items[i].nodeIndex;
        MeshRenderNodeData data;
        if (!GetData(queue, nodeIndex, data))
            continue;
        RenderNode& node = queue.nodes[static_cast<size_t>(nodeIndex)];
        // Buffers depend on the pass's channels, so they are resolved again for each run and
        // stored in the node before the whole run is submitted. A failure is recorded in the flag
        // and the loop goes on.
        node.hasMeshBuffers = GetMeshBuffers(data, pass.sourceMask, node.meshBuffers, false);
    }
    SubmitBatchedRenderNodes(queue, run, pass, false);
}

void Cleanup(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    MeshRenderNodeData data;
    if (!GetData(queue, nodeIndex, data))
        return;
    ReleaseIfPresent(data.sharedMesh);
    ReleaseIfPresent(data.additionalSharedMesh);
    ReleaseIfPresent(data.renderingData);
    ReleaseIfPresent(data.additionalRenderingData);
    RenderNode& node = queue.nodes[static_cast<size_t>(nodeIndex)];
    // With the marker in place GetData fails for this node, so a second Cleanup releases nothing
    // twice and a late Draw returns early. The bare sharedMesh copy held no reference of its own
    // and is just cleared.
    node.customDataOffset = 0xFFFFFFFFu;
    node.sharedMesh = nullptr;
}
} // namespace MeshRenderNode
