#pragma once

#include <cstdint>

#include "Runtime/Camera/DrawItem.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

struct RenderNodeQueue;
struct VertexChannelBindings;

// The mesh renderer component (class 23, renderer type 1): draws the mesh its
// mesh filter hands it, one sub-mesh per material slot. It keeps a cached
// pointer to the mesh and sits in the mesh's user list to hear of its edits
// ("OnDidModifyMesh", "OnDidModifyMeshBounds") and its deletion
// ("OnDidModifyMeshDelete"). Render nodes hold their own references on the
// mesh's shared data. Main thread.
class MeshRenderer : public Renderer, public DrawItemRenderer
{
public:
    static constexpr int kClassID = 23;
    // The class name references to it carry in type trees.
    static const char* GetTypeString() { return "MeshRenderer"; }
    static constexpr uint8_t kRendererType = kRendererMesh;

    MeshRenderer(MemoryLabel label, CreationMode mode);
    ~MeshRenderer() override;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    static void InitializeClass();

    // "m_AdditionalVertexStreams" after the renderer's fields.
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;

    // The mesh by instance ID (0 = none): stored, then UpdateCachedMesh.
    virtual void SetSharedMesh(int32_t meshInstanceID);
    int32_t GetSharedMesh() const { return m_SharedMesh.GetInstanceID(); }
    Mesh* GetCachedMesh() const override { return m_CachedMesh; }
    // Resolves the shared mesh; on a change drops the subset indices written
    // for the old mesh, marks transform and bounds dirty and moves the user
    // link to the new mesh.
    void UpdateCachedMesh();

    void SetAdditionalVertexStreams(int32_t meshInstanceID)
    {
        m_AdditionalVertexStreams = PPtr<Mesh>(meshInstanceID);
    }
    Mesh* GetAdditionalVertexStreamsMesh() const;

    // Local bounds: all zero without a mesh; the mesh's bounds without subset
    // indices; else the union of the bounds of the sub-meshes the slots draw.
    void UpdateLocalAABB() override;
    bool SupportsBatching() const override { return true; }
    // The mesh's instance ID while static-batch subset indices are in use, else 0.
    uint32_t GetStaticBatchMeshID() const;
    uint32_t GetMeshUniqueID() const { return m_CachedMesh != nullptr ? m_CachedMesh->GetMeshID() : 0; }

    // Appends a render node that draws the cached mesh (pending uploads done
    // first) and returns its index; -1 without a mesh.
    int AddAsRenderNode(RenderNodeQueue& queue, int32_t sourceListIndex, int32_t sourceIndex,
                        int32_t replacementTagID) override;
    // Draws one sub-mesh now with the applied pass (custom properties set first).
    using Renderer::Render;
    void Render(int subMeshIndex, const VertexChannelBindings& pass) override;
    // Batched submission of a run of mesh renderers' draws.
    bool RenderMultiple(const DrawRun& run, const VertexChannelBindings& pass) override;

    // Batched submission's questions (DrawItemRenderer).
    Mesh* GetAdditionalVertexStreams() const override { return GetAdditionalVertexStreamsMesh(); }
    int32_t GetStaticBatchRoot() const override { return static_cast<int32_t>(GetStaticBatchMeshID()); }
    const ShaderPropertySheet* GetCustomProperties() const override { return GetCustomPropertiesSheet(); }

    // Message handlers.
    void OnMeshChanged();
    void OnMeshDeleted() { m_CachedMesh = nullptr; }

private:
    ListNode<Object> m_MeshUserLink;
    Mesh* m_CachedMesh = nullptr;
    PPtr<Mesh> m_SharedMesh;
    PPtr<Mesh> m_AdditionalVertexStreams;
};

// The callbacks a mesh renderer puts into its render nodes: the single-node
// draw, the batched draw of a run of mesh nodes and the release of the
// node's four references.
namespace MeshRenderNode
{
void Draw(RenderNodeQueue& queue, uint32_t nodeIndex, const VertexChannelBindings& pass, int subMeshIndex);
void DrawMultiple(RenderNodeQueue& queue, const DrawRun& run, const VertexChannelBindings& pass);
void Cleanup(RenderNodeQueue& queue, uint32_t nodeIndex);
// The node's mesh data; false when the node has none.
bool GetData(const RenderNodeQueue& queue, int nodeIndex, MeshRenderNodeData& out);
} // namespace MeshRenderNode
