#pragma once

class Mesh;
class Matrix4x4f;
class Collider;

// The physics module's interface as the core reaches it. Kit meshes are the
// module's own objects; the core only keeps and hands back their addresses.
class IPhysics
{
public:
    virtual ~IPhysics() = default;

    virtual void SetCapsuleHeight(Collider* capsuleCollider, float height) = 0;
    // Cooks a convex (flag set) or triangle kit mesh from the mesh's collision
    // data; null when the mesh has none to give.
    virtual void* CookMesh(Mesh* mesh, bool convex, const Matrix4x4f& transform, int transformType) = 0;
    virtual void ReleaseTriangleMesh(void* triangleMesh) = 0;
    virtual void ReleaseConvexMesh(void* convexMesh) = 0;
};

// The registry of optional-module interfaces: modules publish their interface
// object when they initialise and withdraw it when they are cleaned up; the
// registry does not own it. A null getter result means the module is absent.
//
// Written on the main thread during start-up and shutdown only, read from any
// thread in between. The slots are inline so that every library reaches the
// same registry without linking the player's.
namespace ModuleInterfaceSlots
{
inline IPhysics* s_Physics = nullptr;
}

inline IPhysics* GetIPhysics()
{
    return ModuleInterfaceSlots::s_Physics;
}

inline void SetIPhysics(IPhysics* physics)
{
    ModuleInterfaceSlots::s_Physics = physics;
}
