#pragma once

#include <cstdint>

#include "Runtime/Camera/IntermediateRenderer.h"

class Camera;
class Mesh;
struct IntermediateRendererList;

// One mesh drawn for a frame (or for one camera's render) by an immediate
// draw call: the mesh's sub-mesh, or all of them, at a world matrix with one
// material. It links into the mesh's list of the intermediate renderers that
// draw it, so that it follows the mesh's bounds and forgets a mesh that goes
// away. Blocks come from the "MeshIntermediateRenderer" pool. Main thread.
class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    // Adds the renderer to the camera's list, or to the scene's global list
    // without a camera; the list owns it. Null without a mesh. Sub-mesh -1
    // draws every sub-mesh.
    static MeshIntermediateRenderer* Create(const Matrix4x4f& worldMatrix, Mesh* mesh,
                                            PPtr<Material> material, int layer, uint8_t castShadows,
                                            bool receiveShadows, int subMeshIndex, Camera* camera);

    // Draws through the applied pass's channel bindings; without them no
    // channel is fed and nothing is drawn.
    void Render(int subsetIndex) override;
    void Render(int subsetIndex, const VertexChannelBindings& pass) override;
    // The mesh's bounds changed: the world bounds follow, in the list too.
    void OnGeometryChanged() override;
    // The mesh is going away: nothing is drawn from here on.
    void OnGeometryDeleted() override;

    Mesh* GetMesh() const { return m_Mesh; }
    int GetSubMeshIndex() const { return m_SubMeshIndex; }

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    MeshIntermediateRenderer() = default;
    ~MeshIntermediateRenderer() override = default;

private:
    void UpdateBoundsFromMesh();

    // First, so that it fills the end of the base's last word.
    int32_t m_SubMeshIndex = -1;
    Mesh* m_Mesh = nullptr;
    // The list that owns this renderer, so that a bounds change reaches the
    // bounds culling reads.
    IntermediateRendererList* m_List = nullptr;
};

// The block size of the pool the mesh renderers come from.
constexpr int kMeshIntermediateRendererBlockSize = 264;

// The pool the mesh renderers come from (start-up; made on first use
// otherwise). The process-wide pool list frees it at shutdown.
void InitializeMeshIntermediateRendererPool();
