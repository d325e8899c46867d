#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Physics/Collision.h"

// A collision record as the side it is delivered to sees it: the other
// side's body (null for a static collider) and collider, the impulse, the
// velocity relative to the receiver and, per contact, the point, the normal
// facing the receiver's way and the receiving and other collider's instance
// IDs (0 for a missing collider).
struct CollisionContactView
{
    Vector3f point;
    Vector3f normal;
    int32_t thisColliderInstanceID;
    int32_t otherColliderInstanceID;
};

struct CollisionView
{
    Rigidbody* rigidbody = nullptr;
    Collider* collider = nullptr;
    Vector3f impulse = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f relativeVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    uint32_t contactCount = 0;
    CollisionContactView contacts[Collision::kMaxContacts];
};

// Reads the record for the side its swapped byte names.
CollisionView ViewCollision(const Collision& record);

// Makes the managed collision object of a record; the script bindings, which
// know the managed classes, install it. Without it no managed collision is
// made.
typedef void* (*CollisionConverter)(const Collision& record);
void SetCollisionConverter(CollisionConverter converter);
CollisionConverter GetCollisionConverter();

// The managed classes the module hands to scripts, looked up in the engine
// assembly on first use and again whenever the scripting runtime loads;
// "Collision" and "ControllerColliderHit" are required (a missing one is
// logged), the structs are looked up quietly. Null members when absent.
struct PhysicsScriptingClasses
{
    ScriptingClassPtr clothSphereColliderPair = nullptr;
    ScriptingClassPtr collision = nullptr;
    ScriptingClassPtr contactPoint = nullptr;
    ScriptingClassPtr controllerColliderHit = nullptr;
    ScriptingClassPtr raycastHit = nullptr;
};
const PhysicsScriptingClasses& GetPhysicsScriptingClasses();

// The 3D physics module behind IPhysics. Every operation that reaches the
// kit first checks that the kit started; without it the operation does
// nothing.
class PhysicsModule : public IPhysics
{
public:
    void SetRigidbodyState(Object& rigidbody, const RigidbodyState& state) override;
    void GetRigidbodyState(Object& rigidbody, RigidbodyState& state) override;
    Vector3f GetRigidbodyVelocity(Object& rigidbody) override;
    Vector3f GetGravity() override;
    // Only for a capsule collider; anything else is left alone.
    void SetCapsuleHeight(Collider* capsuleCollider, float height) override;
    void* CreateManagedCollision(void* collision) override;
    int32_t GetColliderMaterial(Collider& collider) override;
    void* CookMesh(Mesh* mesh, bool convex, const Matrix4x4f& transform, int transformType) override;
    bool BakeCollisionMesh(Mesh& mesh, bool convex, int targetPlatform,
                           dynamic_array<uint8_t>& output) override;
    void ReleaseTriangleMesh(void* triangleMesh) override;
    void ReleaseConvexMesh(void* convexMesh) override;
    void* CreateMeshFromBakedData(bool convex, const void* data, size_t size) override;
    // The cloth is a Cloth; read-back follows the update when asked.
    void UpdateClothFromSkin(void* cloth, void* positions, void* normals, const void* unread, uint32_t stride,
                             bool readBack) override;
    void Free(void* pointer) override;
};

// The cloth bounds hook the module installs with its interface: a Cloth's
// bounds from its last read-back.
bool GetClothBoundsForRenderer(void* cloth, Vector3f& center, Vector3f& extents);

// Puts the module's start-up and shut-down into the module callback lists;
// called once by the module list.
void RegisterPhysicsModule();
struct ModuleCallbacks;
void RegisterPhysicsModuleInto(ModuleCallbacks& callbacks);
