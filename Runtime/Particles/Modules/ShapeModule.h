#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Serialize/PPtrTransfer.h"

class ConvertingRead;
class ParticleArrays;
class ParticleSystem;
struct ParticlePlaybackSettings;
class SharedMeshData;
struct SkinningJobData;

// One triangle of a mesh shape's table: the colour its particles take (white,
// or the material colour of its submesh), its area and its corners.
struct MeshTriangle
{
    ColorRGBA32 color;
    float area;
    uint16_t indices[3];
};

// Where a new particle is born and which way it starts to move: one of
// fifteen emitter shapes in shape space (z is the emission axis). The
// generator belongs to the module, so a system with a fixed seed repeats
// its emission positions after a restart.
class ShapeModule : public ParticleSystemModule
{
public:
    enum Type
    {
        kSphere = 0,
        kSphereShell = 1,
        kHemiSphere = 2,
        kHemiSphereShell = 3,
        kCone = 4,
        kBox = 5,
        kMesh = 6,
        kConeShell = 7,
        kConeVolume = 8,
        kConeVolumeShell = 9,
        kCircle = 10,
        kCircleEdge = 11,
        kSingleSidedEdge = 12,
        kMeshRenderer = 13,
        kSkinnedMeshRenderer = 14,
        kMaxType = 14,
    };

    ShapeModule();

    static const char* GetTypeString() { return "ShapeModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // "type" to [0, 14], "placementMode" to [0, 2], "angle" to [0, 90],
    // "radius" at least 0.01, "length" and the box at least 0, "arc" to
    // [0, 360] (NaN to the lower bound).
    void CheckConsistency();
    // Remembers the owning system and seeds the generator.
    void Awake(ParticleSystem* system, const ParticlePlaybackSettings& settings);
    // From the system's seed, or from the process-wide counter when it is 0.
    void SetRandomSeed(const ParticlePlaybackSettings& settings);

    // Shapes the particles [first, count): moves each by the sampled offset
    // (scaled by shapeScale, then rotated and scaled by the matrix) and
    // turns its velocity into the sampled direction, keeping its length.
    // The mesh shapes leave the particles as they are until a mesh is
    // resolved for them.
    void Emit(const Matrix4x4f& matrix, const Vector3f& shapeScale, ParticleArrays& particles, size_t first,
              size_t count, bool setAxis);
    // The box the particles can reach from the shape, scaled by `scale`,
    // widened by the travel range (two lengths; made absolute with random
    // directions, in the caller's array too).
    void ComputeEmissionBounds(Vector3f& boxMin, Vector3f& boxMax, const Vector3f& scale,
                               float travel[2]) const;

    bool IsMeshShape() const
    {
        return type == kMesh || type == kMeshRenderer || type == kSkinnedMeshRenderer;
    }

    // The mesh shapes (main thread). The shape's mesh: "m_Mesh", the mesh a
    // MeshRenderer draws, or a SkinnedMeshRenderer's mesh; the module joins
    // the mesh's users (the system gets its messages) and rebuilds the table.
    void ResolveMesh();
    // The table of the selected submeshes' triangles, largest first. A
    // submesh that is neither a triangle list nor a strip, or whose indices
    // leave the vertices, drops the mesh.
    void RebuildTriangles();
    // The mesh went away: nothing is sampled until it resolves again.
    void ForgetMesh();
    void Unregister();
    // Around the system's update: hold the mesh's vertex data for the job.
    void BeginUpdate();
    void EndUpdate();

    const Mesh* GetResolvedMesh() const { return m_MeshState.mesh; }
    float GetTotalArea() const { return m_MeshState.totalArea; }
    const dynamic_array<MeshTriangle>& GetTriangles() const { return m_MeshState.triangles; }
    // The triangle the area target `a` falls in: the first whose running
    // sum of areas reaches it (triangle 0 when none does).
    size_t FindTriangleByArea(float a) const;
    Rand& GetRandom() { return m_Random; }
    ParticleSystem* GetSystem() const { return m_System; }

    int32_t type;
    float radius;
    // Cone opening angle in degrees.
    float angle;
    float length;
    float boxX;
    float boxY;
    float boxZ;
    // Angular range of the circle shapes in degrees.
    float arc;
    // Mesh placement: 0 vertex, 1 edge, 2 triangle.
    int32_t placementMode;
    PPtr<Mesh> m_Mesh;
    PPtr<MeshRenderer> m_MeshRenderer;
    PPtr<SkinnedMeshRenderer> m_SkinnedMeshRenderer;
    int32_t m_MeshMaterialIndex;
    float m_MeshNormalOffset;
    bool m_UseMeshMaterialIndex;
    bool m_UseMeshColors;
    bool randomDirection;

private:
    // The run-time mesh state. A copied module carries none of it: the copy
    // resolves its own mesh.
    struct MeshState
    {
        float totalArea = 0.0f;
        Mesh* mesh = nullptr;
        SharedMeshData* sharedData = nullptr;
        // The current pose of a skinned renderer's mesh, held for one update.
        SkinningJobData* skinning = nullptr;
        dynamic_array<MeshTriangle> triangles;
        // Running sums of the table's areas, for the area pick.
        dynamic_array<float> runningArea;
        ListNode<Object> user;

        MeshState() = default;
        MeshState(const MeshState&) {}
        MeshState& operator=(const MeshState& other)
        {
            if (this != &other)
                Clear();
            return *this;
        }
        ~MeshState() { Clear(); }
        void ClearTable();
        void ReleaseUpdateData();
        // The mesh is no longer sampled: unresolved, unlinked, no table.
        void Drop();
        void Clear();
    };

    // The skinned renderer is looked up where it is used, never kept: it may
    // be destroyed while its mesh lives on. True for type 14 when it is gone.
    bool LostSkinnedRenderer() const;

    // Samples the mesh for one particle: the position moved along the
    // normal, the normal, and the particle's colour multiplied by the mesh's.
    void SampleMesh(Vector3f& position, Vector3f& normal, ColorRGBA32& particleColor);
    void SampleMeshPoint(Vector3f& position, Vector3f& normal, ColorRGBA32& color);
    // A vertex's position and normal, posed by the skinning data when held.
    void ReadVertex(uint32_t index, Vector3f& position, Vector3f& normal) const;
    bool CanSampleMesh() const;

    MeshState m_MeshState;
    ParticleSystem* m_System;
    Rand m_Random;
};

template <class TransferFunction> void ShapeModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    bool legacy = false;
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
        legacy = transfer.IsVersionSmallerOrEqual(1);
    ParticleSystemModule::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
    {
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(m_MeshRenderer, "m_MeshRenderer");
        transfer.Transfer(m_SkinnedMeshRenderer, "m_SkinnedMeshRenderer");
    }
    else
    {
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(length, "length");
        transfer.Transfer(boxX, "boxX");
        transfer.Transfer(boxY, "boxY");
        transfer.Transfer(boxZ, "boxZ");
        transfer.Transfer(arc, "arc");
        transfer.Transfer(placementMode, "placementMode");
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(m_MeshRenderer, "m_MeshRenderer");
        transfer.Transfer(m_SkinnedMeshRenderer, "m_SkinnedMeshRenderer");
        transfer.Transfer(m_MeshMaterialIndex, "m_MeshMaterialIndex");
        transfer.Transfer(m_MeshNormalOffset, "m_MeshNormalOffset");
        transfer.Transfer(m_UseMeshMaterialIndex, "m_UseMeshMaterialIndex");
        transfer.Transfer(m_UseMeshColors, "m_UseMeshColors");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
        {
            // Older cones always threw their particles in random in-cone directions.
            if (legacy && type == kCone)
                randomDirection = true;
            CheckConsistency();
        }
    }
}
