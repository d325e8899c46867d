#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class Material;

// The least of the renderer component: its materials and the submesh each
// draws, with the base behaviour of the operations the render loops call
// through it. Main thread.
class Renderer : public Component
{
public:
    static constexpr int kClassID = 25;

    Renderer(MemoryLabel label, CreationMode mode)
        : Component(label, mode), m_Materials(label), m_SubsetIndices(label)
    {
    }
    int GetClassID() const override { return kClassID; }

    // Recomputes the local bounds; the base has none to compute.
    virtual void UpdateLocalAABB() {}
    virtual int GetMaterialCount() const { return static_cast<int>(m_Materials.size()); }
    // The material at an index; none outside the list.
    virtual PPtr<Material> GetMaterial(int index) const
    {
        return index >= 0 && index < GetMaterialCount() ? m_Materials[index] : PPtr<Material>();
    }
    // The submesh a material draws: the subset list's entry when the list is
    // present (and long enough), else the material index itself.
    virtual int GetSubsetIndex(int materialIndex) const
    {
        if (!m_SubsetIndices.empty() && materialIndex >= 0 && static_cast<size_t>(materialIndex) < m_SubsetIndices.size())
            return static_cast<int>(m_SubsetIndices[materialIndex]);
        return materialIndex;
    }

    dynamic_array<PPtr<Material>>& GetMaterials() { return m_Materials; }
    dynamic_array<uint32_t>& GetSubsetIndices() { return m_SubsetIndices; }
    const dynamic_array<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }

    // The least of the renderer's serialized form that derived classes run
    // as their base part: the component fields, the materials and the subset
    // indices.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Component::Transfer(transfer);
        transfer.Transfer(m_Materials, "m_Materials");
        transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
    }
    // The bounds (and, with the transform, the world matrix) are refreshed
    // before the renderer is next drawn or culled.
    void MarkBoundsDirty() { m_BoundsDirty = true; }
    void ClearSubsetIndices()
    {
        m_SubsetIndices = dynamic_array<uint32_t>(m_SubsetIndices.label());
        MarkBoundsDirty();
    }
    bool IsTransformDirty() const { return m_TransformDirty; }
    bool IsBoundsDirty() const { return m_BoundsDirty; }
    void SetTransformDirty() { m_TransformDirty = true; }
    void ClearDirtyFlags() { m_TransformDirty = m_BoundsDirty = false; }
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    uint8_t GetRendererType() const { return m_RendererType; }

protected:
    bool m_TransformDirty = true;
    bool m_BoundsDirty = true;
    AABB m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    uint8_t m_RendererType = 0;

private:
    dynamic_array<PPtr<Material>> m_Materials;
    dynamic_array<uint32_t> m_SubsetIndices;
};
