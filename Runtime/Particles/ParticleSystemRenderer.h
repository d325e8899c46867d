#pragma once

#include <cstdint>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"
#include "Runtime/Particles/ParticleMeshGeometry.h"

class ParticleSystem;

// The renderer of the particle system on the same game object (class 199):
// its render settings, the meshes of mesh particles with their triangle
// lists, and the local bounds the system publishes after each update
// (joined by the boxes of child systems without a renderer of their own).
// Becoming visible or invisible resumes or culls the system.
class ParticleSystemRenderer : public Renderer
{
public:
    static constexpr int kClassID = 199;
    static constexpr uint8_t kRendererType = kRendererParticleSystem;
    static constexpr int kMaxMeshes = 4;

    enum RenderMode
    {
        RenderModeFacing = 0,
        RenderModeStretched = 1,
        RenderModeHorizontal = 2,
        RenderModeVertical = 3,
        RenderModeMesh = 4,
    };

    ParticleSystemRenderer(MemoryLabel label, CreationMode mode);
    ~ParticleSystemRenderer() override;

    int GetClassID() const override { return kClassID; }
    static const char* GetTypeString() { return "ParticleSystemRenderer"; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    static void RegisterClass();

    static void InitializeClass();

    // The Renderer step, then the meshes are cached.
    void AwakeAfterLoad(int awakeMode) override;
    // The Renderer check, then the particle size limits and the normal
    // direction to their ranges.
    void CheckConsistency() override;
    void Reset() override;
    void OnBecameVisible() override;
    void OnBecameInvisible() override;
    float GetSortingFudge() const override { return m_SortingFudge; }
    bool IsParticleRenderer() const override { return true; }
    // In the renderer scene only while the game object has a particle system.
    void UpdateSceneMembership() override;

    // Drawn alone (outside the render loops): the camera-render callbacks of
    // particle renderers build this renderer's geometry for the current
    // camera, then its node is drawn with the pass's channels.
    using Renderer::Render;
    void Render(int subsetIndex, const VertexChannelBindings& pass) override;
    void RenderImmediate(const VertexChannelBindings& pass);
    // A node drawn by the particle module's node drawing (its quads).
    int AddAsRenderNode(RenderNodeQueue& queue, int32_t sourceListIndex, int32_t sourceIndex,
                        int32_t replacementTagID) override;

    // The box the system computed, in its simulation space.
    void SetLocalBounds(const AABB& bounds);
    const AABB& GetLocalBounds() const { return m_LocalBounds; }
    // Keeps the published box; the renderer has none of its own to compute.
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = m_LocalBounds; }
    // The Renderer step, with the world box from GetWorldBounds.
    void UpdateTransformInfo() override;
    // The local box moved by the position and rotation of the reference
    // transform (particle boxes carry no scale).
    AABB GetWorldBounds() const;

    // The usable meshes of "m_Mesh" to "m_Mesh3" (present, one submesh),
    // packed from slot 0, with the triangle lists of their submesh; this
    // renderer hears when one of them is deleted.
    void CacheMeshes();
    // Empties every slot that holds `mesh`.
    void OnMeshDeleted(const Mesh* mesh);
    Mesh* GetCachedMesh(int slot) const { return m_CachedMeshes[slot]; }
    const dynamic_array<uint16_t>& GetMeshTriangles(int slot) const { return m_MeshTriangles[slot]; }

    // The box of `system` (and of its child systems without a renderer of
    // their own) in this renderer's space, written to or merged into
    // boxMin / boxMax.
    void ComputeBounds(const ParticleSystem& system, Vector3f& boxMin, Vector3f& boxMax, bool first) const;
    // Mesh particles turn about their rotation axes: makes the main and side
    // storages of `system` hold them (unless top is false and the system has
    // a renderer of its own), then those of its child systems without a
    // renderer. Main thread (it walks the hierarchy).
    static void EnsureRotationAxes(ParticleSystem& system, bool top);

    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = static_cast<uint16_t>(mode); }
    float GetMaxMeshExtent() const { return m_MaxMeshExtent; }
    const Vector3f& GetPivot() const { return m_Pivot; }

    uint16_t m_RenderMode;
    uint16_t m_SortMode;
    float m_MinParticleSize;
    float m_MaxParticleSize;
    float m_CameraVelocityScale;
    float m_VelocityScale;
    float m_LengthScale;
    float m_SortingFudge;
    float m_NormalDirection;
    int32_t m_RenderAlignment;
    Vector3f m_Pivot;
    PPtr<Mesh> m_Meshes[kMaxMeshes];

    // The geometry of the last build for a camera (PrepareParticleGeometry):
    // the chunk of this frame, where this renderer's vertices start in it,
    // how many particles it holds, the matrix it was built with and the
    // camera it was built for.
    DynamicVBOChunkHandle m_GeometryChunk;
    int32_t m_VertexByteOffset = 0;
    int32_t m_IndexByteOffset = 0;
    uint32_t m_DrawParticleCount = 0;
    Matrix4x4f m_DrawMatrix;
    int32_t m_LastCameraID = 0;
    // Mesh particles: the layout and the batch ends the geometry job wrote.
    MeshParticleBatchTable m_MeshBatches;

private:
    void SetDefaults();

    float m_MaxMeshExtent;
    Mesh* m_CachedMeshes[kMaxMeshes];
    ListNode<Object> m_MeshUserNodes[kMaxMeshes];
    dynamic_array<uint16_t> m_MeshTriangles[kMaxMeshes];
    AABB m_LocalBounds;
};
