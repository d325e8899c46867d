#pragma once

#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

class GameObject;
class Material;
class ShaderPropertySheet;
class Transform;
struct LODGroup;

// The abstract renderer component (class 25): the serialized rendering
// settings (materials, lightmaps, shadows, probes, sorting), the renderer's
// node in the renderer scene kept in step with its enabled and active state,
// its layer, bounds and LOD group, and the visibility messages to scripts.
//
// Scene membership changes are lazy: state changes queue the renderer on the
// process-wide pending list and ProcessPendingSceneUpdates applies them.
// Main thread only; culling and render jobs read the members but never write
// them.
class Renderer : public Component, public BaseRenderer
{
public:
    static constexpr int kClassID = 25;

    Renderer(MemoryLabel label, CreationMode mode, uint8_t rendererType = kRendererUnknown);
    ~Renderer() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetTypeString() { return "Renderer"; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int deactivateMode) override;
    // The game object's notice that its supported messages changed: the
    // renderer's node learns whether anything on the game object hears
    // "OnWillRenderObject".
    void SetSupportedMessages(int messageMask) override;

    static void RegisterClass();
    // Message handlers, the renderer scene and the animation bindings.
    static void InitializeClass();
    static void CleanupClass();
    // The two material animation bindings, registered with the animation
    // module when it is present (and released at clean-up).
    static void RegisterAnimationBindings();
    static void CleanupAnimationBindings();

    // --- BaseRenderer
    // Renderers without geometry of their own draw nothing.
    void Render(int /*subsetIndex*/) override {}
    void OnBecameVisible() override;
    void OnBecameInvisible() override;
    uint32_t GetLayer() const override;
    void UpdateTransformInfo() override;
    // Recomputes the local bounds; the base has none to compute.
    virtual void UpdateLocalAABB() {}
    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    // The material at an index; none outside the list.
    PPtr<Material> GetMaterial(int index) const override
    {
        return index >= 0 && index < GetMaterialCount() ? m_Materials[static_cast<size_t>(index)]
                                                        : PPtr<Material>();
    }
    // The submesh a material draws: the subset list's entry when the list is
    // present (and long enough), else the material index itself.
    int GetSubsetIndex(int materialIndex) const override
    {
        if (!m_SubsetIndices.empty() && materialIndex >= 0 &&
            static_cast<size_t>(materialIndex) < m_SubsetIndices.size())
            return static_cast<int>(m_SubsetIndices[static_cast<size_t>(materialIndex)]);
        return materialIndex;
    }
    void SetSceneHandle(int handle) override { m_SceneHandle = handle; }

    // --- Scene membership
    virtual void SetSubsetIndex(int materialIndex, int subset);
    virtual void UpdateSceneMembership();
    virtual void AddToScene();
    virtual void RemoveFromScene();

    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    bool ShouldBeInScene() const;
    void RefreshSceneMembership(bool allow);
    void SetPendingSceneUpdate(bool queued);
    bool IsSceneUpdatePending() const { return m_PendingLink.IsInList(); }
    void MarkBoundsDirty();
    // true: as MarkBoundsDirty; false: the bounds are taken as they are.
    void SetBoundsDirty(bool dirty);
    // Flags the scene node for its refresh (bounds, layer) once this frame.
    void MarkSceneNodeDirty();
    void OnTransformChanged();
    void UpdateSceneNode();
    void UpdateLODData();
    int GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != -1; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }
    LODGroup* GetLODGroup() const { return m_LODGroup; }

    // The transform the renderer draws with: a statically batched renderer
    // (subset indices in use) draws with its batch root, or the default render
    // transform (identity) when the root is missing.
    Transform& GetTransformForRendering() const;
    // The transform the renderer's probes and bounds are reckoned from: the
    // probe anchor when it resolves, else the game object's transform.
    Transform& GetProbeAnchorTransform() const;

    // --- Materials
    void SetMaterialCount(int count);
    void SetMaterial(int32_t materialInstanceID, int index);
    Material* GetInstantiatedMaterial(int index);
    void SyncSubsetIndexCount();
    void ClearSubsetIndices();
    ShaderPropertySheet& GetOrCreateCustomProperties();
    // The material properties animation wrote into the custom properties.
    void NoteAnimatedMaterialProperty(int32_t propertyID);
    const dynamic_array<int32_t>& GetAnimatedMaterialProperties() const { return m_AnimatedProperties; }
    // Takes only those out of the custom properties again; what scripts set
    // there stays (the sheet goes when nothing else is left in it).
    void ClearAnimatedMaterialProperties();
    const ShaderPropertySheet* GetCustomProperties() const { return GetCustomPropertiesSheet(); }
    dynamic_array<PPtr<Material>>& GetMaterials() { return m_Materials; }
    const dynamic_array<PPtr<Material>>& GetMaterials() const { return m_Materials; }
    dynamic_array<uint32_t>& GetSubsetIndices() { return m_SubsetIndices; }
    const dynamic_array<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }

    // --- Sorting
    void SetSortingLayerID(int32_t id);
    void SetSortingLayerName(const char* name);
    void SetSortingOrder(int16_t order);
    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    int16_t GetSortingLayerValue() const { return m_SortingLayerValue; }
    // Sets the looked-up position value of the sorting layer directly.
    void SetSortingLayerValue(int16_t value)
    {
        m_SortingLayerValue = value;
        UpdateSortingKey();
    }
    uint32_t GetSortingKey() const { return m_SortingKey; }
    static uint32_t ComputeSortingKey(int16_t layerValue, int16_t order);

    bool IsVisible() const { return m_IsVisible; }
    void SetCastShadows(uint8_t mode) { m_CastShadows = mode; }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive; }
    bool GetCanBeInScene() const { return m_CanBeInScene; }

private:
    void UpdateSortingKey() { m_SortingKey = ComputeSortingKey(m_SortingLayerValue, m_SortingOrder); }

    int32_t m_SceneHandle = -1;
    dynamic_array<PPtr<Material>> m_Materials;
    dynamic_array<uint32_t> m_SubsetIndices;
    dynamic_array<int32_t> m_AnimatedProperties;
    PPtr<Transform> m_StaticBatchRoot;
    LODGroup* m_LODGroup = nullptr;
    ListNode<Renderer> m_PendingLink;
    bool m_Enabled = true;
    bool m_CanBeInScene = true;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayerValue = 0;
};

// Applies the queued scene-membership changes. includeDeferred first moves
// the renderers queued during the last walk back onto the pending list.
void ProcessPendingSceneUpdates(bool includeDeferred);
// The game object (hide flags 61) whose transform statically batched
// renderers without a batch root draw with; made on first use.
Transform& GetDefaultRenderTransform();
// The world bounds of the game object's first renderer (class 25 or derived).
// Returns whether any extent is non-zero; otherwise (or without a renderer)
// the bounds are all zero.
bool GameObjectBoundsOfFirstRenderer(const GameObject& gameObject, AABB& bounds);
// The first renderer's bounds in its game object's own space; false with a
// zeroed box when it has none or no extent.
bool LocalBoundsOfFirstRenderer(const GameObject& gameObject, AABB& bounds);
