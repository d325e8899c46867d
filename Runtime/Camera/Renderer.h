#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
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

    // Settings scripts read and write directly.
    bool GetEnabled() const { return m_Enabled; }
    virtual void SetEnabled(bool enabled) { m_Enabled = enabled; }
    uint8_t GetShadowCastingMode() const { return m_CastShadows; }
    void SetShadowCastingMode(uint8_t mode) { m_CastShadows = mode; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive; }
    // The sorting layer's unique ID (not its index in the layer list).
    uint32_t GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerID(uint32_t id) { m_SortingLayerID = id; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order) { m_SortingOrder = order; }
    // Whether a camera saw the renderer in the last culling.
    bool IsVisibleInScene() const { return m_IsVisibleInScene; }
    void SetVisibleInScene(bool visible) { m_IsVisibleInScene = visible; }

private:
    dynamic_array<PPtr<Material>> m_Materials;
    dynamic_array<uint32_t> m_SubsetIndices;
    bool m_Enabled = true;
    uint8_t m_CastShadows = 1;
    bool m_ReceiveShadows = true;
    bool m_IsVisibleInScene = false;
    uint32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
};
