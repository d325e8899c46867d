/*
 * Copies a renderer's state into a node of the render queue and gives the node's references back
 * when the queue is cleared. AddAsRenderNode refreshes the cached transform info when a dirty flag
 * is set, fills the node, then writes material records and sub-mesh indices into the queue's
 * shared byte buffer, where the node finds them by offset. Each node holds one reference on its
 * property sheet and on each shared material it records, and RenderNodeQueue::Clear drops them.
 * ComputeTransformType stands apart and classifies a matrix by its axis lengths and determinant.
 */
#include "Runtime/Camera/BaseRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/DrawItem.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"

BaseRenderer::BaseRenderer(uint8_t rendererType) : m_RendererType(rendererType) {}

BaseRenderer::~BaseRenderer()
{
    // Passing null takes no new reference, so this only drops the one still held.
    SetCustomPropertiesSheet(nullptr);
}

void BaseRenderer::SetCustomPropertiesSheet(ShaderPropertySheet* sheet)
{
    // The new reference comes before the release: setting the sheet already held goes from 1 to 2
    // and back to 1, where the other order would reach 0 first.
    if (sheet != nullptr)
        sheet->AddRef();
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release(kMemShader);
    m_CustomProperties = sheet;
}

const AABB& BaseRenderer::GetWorldAABB()
{
    // The result refers to the cached member, so a later refresh changes what the caller sees
    // through it.
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        // The flags are cleared after the update, so UpdateTransformInfo can still read which of
        // them was set.
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_TransformInfo.worldAABB;
}

int BaseRenderer::AddAsRenderNode(RenderNodeQueue& queue, int32_t sourceListIndex, int32_t sourceIndex,
                                  int32_t replacementTagID)
{
    const uint32_t index = queue.AddNode();
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    // A negative count becomes 0 here; cast to unsigned below, -1 would ask for 4294967295
    // entries.
    const int materialCount = std::max(GetMaterialCount(), 0);
    {
        RenderNode& node = queue.nodes[index];
        node.renderer = this;
        node.rendererType = m_RendererType;
        node.isRenderable = 0;
        node.materialCount = materialCount;
        node.sourceListIndex = sourceListIndex;
        node.sourceIndex = sourceIndex;
        node.worldMatrix = m_TransformInfo.worldMatrix;
        node.transformType = m_TransformInfo.transformType;
        node.worldBounds = m_TransformInfo.worldAABB;
        node.reflectionProbeUsage = m_ReflectionProbeUsage;
        node.lightmapST = m_LightmapST;
        node.dynamicLightmapST = m_DynamicLightmapST;
        node.lightmapIndex[0] = m_LightmapIndex;
        node.lightmapIndex[1] = m_DynamicLightmapIndex;
        node.meshUniqueID = 0;
        node.staticBatchMeshID = 0;
        // No probe component exists here: an anchor only moves the bounds centre.
        if (Transform* anchor = m_ProbeAnchor)
            node.worldBounds.m_Center = anchor->GetPosition();
        node.anchorProbeKey = -1;
        node.anchorProbeIndex = -1;
        node.flags = (SupportsBatching() ? kRenderNodeBatchable : 0) |
                     (m_CastShadows == kShadowCastingTwoSided ? kRenderNodeTwoSidedShadows : 0) |
                     (m_ReceiveShadows ? kRenderNodeReceivesShadows : 0);
    }
    const uint32_t count = static_cast<uint32_t>(materialCount);
    // Both blocks are allocated before a pointer into either is taken, because the second
    // AllocateData may move the buffer. Offsets survive such a move.
    const uint32_t materialsOffset = queue.AllocateData(count * sizeof(RenderNodeMaterial));
    const uint32_t subsetsOffset = queue.AllocateData(count * sizeof(int32_t));
    RenderNode& node = queue.nodes[index];
    node.materialsOffset = materialsOffset;
    node.subsetIndicesOffset = subsetsOffset;
    RenderNodeMaterial* materials = queue.GetMaterials(node);
    int32_t* subsets = queue.GetSubsetIndices(node);
    for (int i = 0; i < materialCount; ++i)
    {
        Material* material = GetMaterial(i);
        // An empty slot keeps this entry, so materials and subsets stay parallel and Clear can
        // skip the null.
        RenderNodeMaterial entry{nullptr, -1};
        if (material != nullptr)
        {
            entry.sharedMaterial = material->AcquireSharedMaterialData();
            // A negative tag ID means no lookup is wanted. The default material below is never
            // asked for the tag and keeps -1.
            entry.replacementTagValue = replacementTagID >= 0 ? material->GetTag(replacementTagID) : -1;
        }
        else if (Material* fallback = Material::GetDefaultMaterial())
        {
            entry.sharedMaterial = fallback->AcquireSharedMaterialData();
        }
        materials[i] = entry;
        subsets[i] = GetSubsetIndex(i);
    }
    // Zero cannot stand for "no data", since it is the first offset AllocateData returns.
    node.customDataOffset = 0xFFFFFFFFu;
    node.renderCallback = nullptr;
    node.renderMultipleCallback = nullptr;
    node.cleanupCallback = nullptr;
    if (m_CustomProperties != nullptr)
    {
        node.customPropertiesHash = m_CustomProperties->GetHash();
        node.customProperties = m_CustomProperties;
        // The node's own reference keeps the sheet alive if the renderer changes its sheet or is
        // destroyed before Clear.
        m_CustomProperties->AddRef();
    }
    else
    {
        node.customPropertiesHash = 0;
        node.customProperties = nullptr;
    }
    return static_cast<int>(index);
}

// RenderNodeQueue

uint32_t RenderNodeQueue::AddNode()
{
    // Capacity doubles (1, 2, 4, 8), and growth can move the nodes, so callers keep the index and
    // not a reference across calls.
    const size_t index = nodes.size();
    if (index == nodes.capacity())
        nodes.reserve(index == 0 ? 1 : index * 2);
    nodes.emplace_back();
    return static_cast<uint32_t>(index);
}

uint32_t RenderNodeQueue::AllocateData(uint32_t bytes)
{
    // Every part starts 8-byte aligned: material records hold pointers.
    const size_t offset = (dataBuffer.size() + 7) & ~size_t(7);
    // With 12 bytes used, the offset rounds up to 16; a request for 20 gives a new size of 36. The
    // bytes are left uninitialized for the caller to write.
    const size_t newSize = offset + bytes;
    if (newSize > dataBuffer.capacity())
        dataBuffer.reserve(std::max(dataBuffer.capacity() * 2, newSize));
    dataBuffer.resize_uninitialized(newSize);
    return static_cast<uint32_t>(offset);
}

void RenderNodeQueue::Clear()
{
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        RenderNode& node = nodes[i];
        // The callback runs first, while the node's properties and materials are still held.
        if (node.cleanupCallback != nullptr)
            node.cleanupCallback(*this, static_cast<uint32_t>(i));
        if (node.customProperties != nullptr)
        {
            const_cast<ShaderPropertySheet*>(node.customProperties)->Release(kMemShader);
            node.customProperties = nullptr;
        }
        RenderNodeMaterial* materials = GetMaterials(node);
        for (int m = 0; m < node.materialCount; ++m)
            if (materials[m].sharedMaterial != nullptr)
                materials[m].sharedMaterial->Release(kMemShader);
        node.materialCount = 0;
    }
    // Swapping with empty temporaries of the same label frees the storage at once, so the next
    // fill starts from no capacity.
    dynamic_array<RenderNode>(nodes.label()).swap(nodes);
    dynamic_array<uint8_t>(dataBuffer.label()).swap(dataBuffer);
}

int32_t ComputeTransformType(const Matrix4x4f& m, float epsilon)
{
    auto axisLengthSq = [&](int column)
    {
        const float x = m.Get(0, column), y = m.Get(1, column), z = m.Get(2, column);
        return x * x + y * y + z * z;
    };
    const float sx = std::sqrt(axisLengthSq(0));
    const float sy = std::sqrt(axisLengthSq(1));
    const float sz = std::sqrt(axisLengthSq(2));
    int32_t type = kTransformNoScale;
    // The comparisons are strict: with an epsilon of 0 even the identity matrix fails both tests
    // and counts as non-uniform.
    const bool unit =
        std::fabs(sx - 1.0f) < epsilon && std::fabs(sy - 1.0f) < epsilon && std::fabs(sz - 1.0f) < epsilon;
    if (!unit)
    {
        const bool uniform = std::fabs(sx - sy) < epsilon && std::fabs(sx - sz) < epsilon;
        type = uniform ? kTransformUniformScale : kTransformNonUniformScale;
    }
    // Lengths lose the sign, so mirroring needs the determinant: scale (-1, 1, 1) has unit lengths
    // but a determinant of -1. Two mirrored axes cancel out and set no bit.
    const float det = m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
                      m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
                      m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
    if (det < 0.0f)
        type |= kTransformOddNegativeScale;
    return type;
}
