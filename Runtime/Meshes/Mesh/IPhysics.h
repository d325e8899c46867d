#pragma once

#include <cstddef>
#include <cstdint>

class Mesh;

// What the engine core asks of a physics module: collision meshes built from
// meshes. A module registers itself when it starts; without one (as here,
// where no physics module is part of the build) GetIPhysics is null and
// meshes keep no collision meshes.
class IPhysics
{
public:
    virtual ~IPhysics() = default;
    // Flag 1 builds a convex mesh, 0 a triangle mesh.
    virtual void* CreateMeshFromBakedData(int convex, const void* data, size_t size) = 0;
    // A collision mesh of the mesh (1 convex, 0 triangle mesh), or null.
    virtual void* CreateCollisionMeshFromMesh(Mesh& mesh, int convex) = 0;
    virtual void ReleaseTriangleCollisionMesh(void* mesh) = 0;
    virtual void ReleaseConvexCollisionMesh(void* mesh) = 0;
    // The cloth takes the skinned vertices as its mesh (normals and tangents
    // may be null); positions, normals and tangents advance by the stride.
    virtual void UpdateClothMesh(void* cloth, const void* positions, const void* normals, const void* tangents,
                                 uint32_t stride, uint32_t vertexCount)
    {
        (void)cloth, (void)positions, (void)normals, (void)tangents, (void)stride, (void)vertexCount;
    }
    // The cloth's world bounds; false when it has none.
    virtual bool GetClothBounds(void* cloth, float center[3], float extents[3])
    {
        (void)cloth, (void)center, (void)extents;
        return false;
    }
};

namespace physics_detail
{
inline IPhysics*& RegisteredPhysics()
{
    static IPhysics* s_Physics = nullptr;
    return s_Physics;
}
} // namespace physics_detail

// The registered physics module, or null. Main thread.
inline IPhysics* GetIPhysics() { return physics_detail::RegisteredPhysics(); }
inline void SetIPhysics(IPhysics* physics) { physics_detail::RegisteredPhysics() = physics; }
