/*
 * Builds short-lived renderers for immediate draws, among them one that draws ranges out of a
 * single vertex stream and index buffer. Create takes a block from a shared pool, sets the
 * placement through Initialize and hands the renderer to a camera's list or the scene's.
 * AddDrawRange then appends ranges, and Render issues one device call for each.
 * NotifyGeometryUsers walks the renderers linked to a mesh, and a canvas batch answers a deletion
 * by dropping its ranges.
 */
#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RendererScene.h"
#include <new>

#include "Runtime/Foundation/Containers/MemoryPool.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"

namespace
{
constexpr float kTransformTypeTolerance = 0.00001f;
MemoryPool* s_CanvasBatchPool = nullptr;
} // namespace

// IntermediateRenderer

IntermediateRenderer::IntermediateRenderer()
    : BaseRenderer(kRendererIntermediate), m_GeometryNode(this),
      m_Properties(new ShaderPropertySheet(kMemRenderer))
{
}

IntermediateRenderer::~IntermediateRenderer()
{
    // The mesh's list links to a node inside this object, so it has to be unlinked before the
    // memory goes; otherwise NotifyGeometryUsers would walk into a dead renderer.
    m_GeometryNode.RemoveFromList();
    m_Properties->Release(kMemRenderer);
}

void IntermediateRenderer::Initialize(const Matrix4x4f& worldMatrix, const AABB& localAABB,
                                      PPtr<Material> material, int layer, uint8_t castShadows,
                                      bool receiveShadows)
{
    m_Material = material;
    // GetLayerMask shifts 1u by this value, which is undefined from 32 on, so anything outside 0
    // to 31 falls back to layer 0. Layer 5 gives mask 32; layer 40 is stored as 0 and gives mask
    // 1.
    m_Layer = layer >= 0 && layer < 32 ? static_cast<uint32_t>(layer) : 0u;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    m_TransformInfo.worldMatrix = worldMatrix;
    m_TransformInfo.transformType = ComputeTransformType(worldMatrix, kTransformTypeTolerance);
    m_TransformInfo.localAABB = localAABB;
    TransformAABB(localAABB, worldMatrix, m_TransformInfo.worldAABB);
    OnBecameVisible();
    // The world matrix and both boxes were filled in above and UpdateTransformInfo does nothing
    // for this class, so no update may stay pending.
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

void NotifyGeometryUsers(List<IntermediateRenderer>& users, bool changed)
{
    for (ListNode<IntermediateRenderer>* node = users.begin(); node != users.end();)
    {
        // Read before the callback, which may unlink or destroy the renderer that holds this node.
        ListNode<IntermediateRenderer>* next = node->GetNext();
        if (changed)
            node->GetData()->OnGeometryChanged();
        else
            node->GetData()->OnGeometryDeleted();
        node = next;
    }
    if (!changed)
        users.clear();
}

// CanvasBatchIntermediateRenderer

void InitializeCanvasBatchRendererPool()
{
    if (s_CanvasBatchPool != nullptr)
        return;
    void* memory = MemoryManagerAllocate(sizeof(MemoryPool), alignof(MemoryPool), kMemPoolAlloc,
                                         kAllocateOptionNone, __FILE__, __LINE__);
    s_CanvasBatchPool = new (memory)
        MemoryPool(false, "CanvasBatchIntermediateRenderer", sizeof(CanvasBatchIntermediateRenderer),
                   static_cast<int>(sizeof(CanvasBatchIntermediateRenderer)) * 64, kMemRenderer);
    // The process-wide pool list frees it at shutdown, after every list that
    // could still hold one of its renderers.
    RegisterMemoryPool(s_CanvasBatchPool);
}

// Being noexcept, it may return null: the new expression then skips the constructor and yields
// null, which Create tests for.
void* CanvasBatchIntermediateRenderer::operator new(size_t size) noexcept
{
    InitializeCanvasBatchRendererPool();
    return s_CanvasBatchPool->Allocate(size);
}

void CanvasBatchIntermediateRenderer::operator delete(void* block)
{
    if (s_CanvasBatchPool != nullptr)
        s_CanvasBatchPool->Deallocate(block);
}

CanvasBatchIntermediateRenderer::CanvasBatchIntermediateRenderer() : m_DrawRanges(kMemRenderer) {}

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
{
    FreeDrawRanges();
}

CanvasBatchIntermediateRenderer* CanvasBatchIntermediateRenderer::Create(
    const VertexStreamSource& stream, VertexDeclaration* declaration, int32_t streamOffset,
    IndexBuffer* indexBuffer, const Matrix4x4f& worldMatrix, int32_t sortValue, const AABB& localAABB,
    PPtr<Material> material, int layer, uint8_t castShadows, bool receiveShadows, Camera* camera)
{
    CanvasBatchIntermediateRenderer* renderer = new CanvasBatchIntermediateRenderer();
    if (renderer == nullptr)
        return nullptr;
    renderer->m_Stream = stream;
    renderer->m_Declaration = declaration;
    renderer->m_StreamOffset = streamOffset;
    renderer->m_IndexBuffer = indexBuffer;
    renderer->m_SortValue = sortValue;
    // Done before the renderer joins a list, so the list never holds one without bounds, layer and
    // material.
    renderer->Initialize(worldMatrix, localAABB, material, layer, castShadows, receiveShadows);
    // From here the list owns the renderer. The returned pointer serves to add draw ranges and
    // must not be deleted by the caller.
    if (camera != nullptr)
        camera->GetIntermediateRenderers().Add(renderer);
    else
        GetRendererScene().GetIntermediateRenderers().Add(renderer);
    return renderer;
}

void CanvasBatchIntermediateRenderer::AddDrawRange(const DrawBuffersRange& range,
                                                   ShaderPropertySheet* properties)
{
    // The entry keeps its own reference, so the caller may drop its own right after the call.
    // FreeDrawRanges gives it back.
    if (properties != nullptr)
        properties->AddRef();
    m_DrawRanges.push_back(DrawRangeEntry{range, properties});
}

void CanvasBatchIntermediateRenderer::Render(int /*subsetIndex*/)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    static const VertexChannelBindings kNoChannels{};
    for (const DrawRangeEntry& entry : m_DrawRanges)
    {
        if (entry.properties != nullptr)
            device.SetShaderPropertiesShared(*entry.properties);
        // Ranges go out one at a time because each may bring its own properties, which must be set
        // before its draw.
        device.DrawBuffers(m_IndexBuffer, &m_Stream, 1, &entry.range, 1, m_Declaration, kNoChannels);
    }
}

// The renderer stays in its owner's list; with no ranges left, a later Render makes no draw call.
void CanvasBatchIntermediateRenderer::OnGeometryDeleted()
{
    FreeDrawRanges();
}

void CanvasBatchIntermediateRenderer::FreeDrawRanges()
{
    for (DrawRangeEntry& entry : m_DrawRanges)
        if (entry.properties != nullptr)
            entry.properties->Release(kMemShader);
    // Swapping with an empty temporary also gives back the storage. It leaves no entries behind,
    // so the destructor can run this again after OnGeometryDeleted without releasing a sheet
    // twice.
    dynamic_array<DrawRangeEntry>(kMemRenderer).swap(m_DrawRanges);
}
