/*
 * Connects the engine to physics through a module object that is created and destroyed by
 * registered callbacks. Initialization constructs the module and publishes it with SetIPhysics,
 * and cleanup undoes both. Its methods take engine objects or untyped pointers, check for null or
 * the class where they can, and forward to bodies, cloth, colliders or the physics kit. Mesh data
 * passes through a MemoryStream, either cooked into it or wrapped from baked bytes, before a kit
 * mesh is made. For scripts, collision records are turned to the receiver's point of view, and
 * script class handles are kept in a cache that can be dropped and refilled.
 */
#include "Runtime/Physics/PhysicsModule.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Physics/ClothSupport.h"
#include "Runtime/Physics/Colliders/CapsuleCollider.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/Colliders/CollisionMeshData.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// Null until SetCollisionConverter is called; CreateManagedCollision returns null until then.
CollisionConverter s_Converter = nullptr;

int32_t InstanceIDOf(const Collider* collider)
{
    return collider != nullptr ? collider->GetInstanceID() : 0;
}

// The class check is what makes the downcast valid. Objects of other classes give null, which the
// callers treat as nothing to do.
Rigidbody* AsRigidbody(Object& object)
{
    return IsDerivedFrom(object.GetClassID(), Rigidbody::kClassID) ? static_cast<Rigidbody*>(&object)
                                                                   : nullptr;
}

// Owned here. Filled on the first GetPhysicsScriptingClasses call or by the registered callback,
// and null again after a clear.
PhysicsScriptingClasses* s_ScriptingClasses = nullptr;

void ClearPhysicsScriptingClasses()
{
    if (s_ScriptingClasses == nullptr)
        return;
    ORVEX_DELETE(s_ScriptingClasses, kMemScriptManager);
    s_ScriptingClasses = nullptr;
}

void FillPhysicsScriptingClasses()
{
    // Drops the previous set first, so a repeated fill does not leak it.
    ClearPhysicsScriptingClasses();
    s_ScriptingClasses = ORVEX_NEW(PhysicsScriptingClasses, kMemScriptManager)();
    PhysicsScriptingClasses& classes = *s_ScriptingClasses;
    classes.clothSphereColliderPair =
        LookupScriptingClass("OrvexEngine.dll", "OrvexEngine", "ClothSphereColliderPair");
    classes.collision = RequireScriptingClass("OrvexEngine.dll", "OrvexEngine", "Collision");
    classes.contactPoint = LookupScriptingClass("OrvexEngine.dll", "OrvexEngine", "ContactPoint");
    classes.controllerColliderHit =
        RequireScriptingClass("OrvexEngine.dll", "OrvexEngine", "ControllerColliderHit");
    classes.raycastHit = LookupScriptingClass("OrvexEngine.dll", "OrvexEngine", "RaycastHit");
}

void UnusedPhysicsCallback() {}

void CreatePhysicsModule()
{
    // The module is built by placement new in memory from the memory manager. Teardown therefore
    // has to call the destructor itself and free with the same label, not use delete.
    void* memory = MemoryManagerAllocate(sizeof(PhysicsModule), 16, kMemPhysics, kAllocateOptionNone,
                                         __FILE__, __LINE__);
    SetIPhysics(new (memory) PhysicsModule());
    SetClothBoundsFunction(&GetClothBoundsForRenderer);
}

void DestroyPhysicsModule()
{
    IPhysics* module = GetIPhysics();
    // Makes a second cleanup, or one without an initialize, do nothing.
    if (module == nullptr)
        return;
    module->~IPhysics();
    // Frees through the interface pointer, so IPhysics has to stay at the start of PhysicsModule
    // for the address to match the allocation.
    MemoryManagerFree(module, kMemPhysics);
    SetIPhysics(nullptr);
    SetClothBoundsFunction(nullptr);
}
} // namespace

// Builds the collision as one receiver sees it. Unswapped, the receiver is side 0: the other body
// is bodies[1], a relative velocity of (0, -5, 0) becomes (0, 5, 0), and normals are kept.
// Swapped, the receiver is side 1: the other body is bodies[0], the velocity is kept, and normals
// are negated. The impulse is copied unchanged in both cases.
CollisionView ViewCollision(const Collision& record)
{
    CollisionView view;
    const bool toSide1 = record.swapped != 0;
    const int other = toSide1 ? 0 : 1;
    view.rigidbody = record.bodies[other];
    view.collider = record.colliders[other];
    view.impulse = record.impulse;
    view.relativeVelocity = toSide1 ? record.relativeVelocity : -record.relativeVelocity;
    // Caps the count at kMaxContacts, so a record that counted more contacts does not send the
    // loop past its array.
    view.contactCount =
        record.contactCount < Collision::kMaxContacts ? record.contactCount : Collision::kMaxContacts;
    for (uint32_t i = 0; i < view.contactCount; ++i)
    {
        const CollisionContact& contact = record.contacts[i];
        CollisionContactView& out = view.contacts[i];
        out.point = contact.point;
        out.normal = toSide1 ? -contact.normal : contact.normal;
        out.thisColliderInstanceID = InstanceIDOf(contact.colliders[toSide1 ? 1 : 0]);
        out.otherColliderInstanceID = InstanceIDOf(contact.colliders[toSide1 ? 0 : 1]);
    }
    return view;
}

// The reference is valid until the cache is next cleared or refilled, so fetch it again instead of
// storing it.
const PhysicsScriptingClasses& GetPhysicsScriptingClasses()
{
    if (s_ScriptingClasses == nullptr)
    {
        // Registration happens once, while the fill can recur: after a clear the pointer is null
        // again, and the next call refills without adding the callbacks twice.
        static bool s_Registered = false;
        if (!s_Registered)
            RegisterScriptingClassCacheCallbacks(&FillPhysicsScriptingClasses, &ClearPhysicsScriptingClasses);
        s_Registered = true;
        FillPhysicsScriptingClasses();
    }
    return *s_ScriptingClasses;
}

void SetCollisionConverter(CollisionConverter converter)
{
    s_Converter = converter;
}
CollisionConverter GetCollisionConverter()
{
    return s_Converter;
}

// An object that is not a rigidbody is ignored. The pose goes through MovePosition and
// MoveRotation, and the velocities are set after it.
void PhysicsModule::SetRigidbodyState(Object& object, const RigidbodyState& state)
{
    Rigidbody* body = AsRigidbody(object);
    if (body == nullptr)
        return;
    body->MovePosition(state.position);
    body->MoveRotation(state.rotation);
    body->SetVelocity(state.velocity);
    body->SetAngularVelocity(state.angularVelocity);
}

void PhysicsModule::GetRigidbodyState(Object& object, RigidbodyState& state)
{
    const Rigidbody* body = AsRigidbody(object);
    // For other objects the caller's state is left as it was, so it should be initialized
    // beforehand.
    if (body == nullptr)
        return;
    state.position = body->GetPosition();
    state.rotation = body->GetRotation();
    state.velocity = body->GetVelocity();
    state.angularVelocity = body->GetAngularVelocity();
}

Vector3f PhysicsModule::GetRigidbodyVelocity(Object& object)
{
    const Rigidbody* body = AsRigidbody(object);
    return body != nullptr ? body->GetVelocity() : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f PhysicsModule::GetGravity()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Zero gravity stands for having no manager.
    return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, 0.0f, 0.0f);
}

void PhysicsModule::UpdateClothFromSkin(void* cloth, void* positions, void* normals, const void*,
                                        uint32_t stride, bool readBack)
{
    if (cloth == nullptr)
        return;
    Cloth& component = *static_cast<Cloth*>(cloth);
    component.UpdateFromSkin(positions, normals, stride);
    // Reading back is optional and follows the update, so it runs on the cloth after the new skin
    // data was passed in.
    if (readBack)
        component.ReadBack();
}

// Installed as the cloth bounds function while the module exists. A null cloth returns false and
// leaves center and extents unwritten.
bool GetClothBoundsForRenderer(void* cloth, Vector3f& center, Vector3f& extents)
{
    return cloth != nullptr && static_cast<const Cloth*>(cloth)->GetBounds(center, extents);
}

void PhysicsModule::SetCapsuleHeight(Collider* capsuleCollider, float height)
{
    // Colliders of other classes are ignored, as the cast below is only valid for capsules.
    if (capsuleCollider != nullptr && IsDerivedFrom(capsuleCollider->GetClassID(), CapsuleCollider::kClassID))
        static_cast<CapsuleCollider*>(capsuleCollider)->SetHeight(height);
}

// The untyped pointer must lead to a Collision, because nothing here can check it.
void* PhysicsModule::CreateManagedCollision(void* collision)
{
    if (collision == nullptr || s_Converter == nullptr)
        return nullptr;
    return s_Converter(*static_cast<const Collision*>(collision));
}

int32_t PhysicsModule::GetColliderMaterial(Collider& collider)
{
    return collider.GetMaterialInstanceID();
}

namespace
{
// A convex or triangle kit mesh made from the stream's bytes, or null.
void* CreateKitMesh(bool convex, MemoryStream& stream)
{
    physicskit::Physics* physics = GetPhysicsObject();
    if (physics == nullptr)
        return nullptr;
    // The casts give both branches one type, and the kind of mesh is lost with them. The caller
    // has to remember it and pick ReleaseConvexMesh or ReleaseTriangleMesh to match.
    return convex ? static_cast<void*>(physics->createConvexMesh(stream))
                  : static_cast<void*>(physics->createTriangleMesh(stream));
}
} // namespace

// Cooks into a temporary stream and builds the kit mesh from that stream. Null means there was no
// mesh, cooking failed or no kit mesh was made.
void* PhysicsModule::CookMesh(Mesh* mesh, bool convex, const Matrix4x4f& transform, int transformType)
{
    if (mesh == nullptr)
        return nullptr;
    MemoryStream stream(nullptr, 0);
    if (!CookCollisionMeshToStream(*mesh, convex, transform, transformType, stream))
        return nullptr;
    return CreateKitMesh(convex, stream);
}

bool PhysicsModule::BakeCollisionMesh(Mesh& mesh, bool convex, int targetPlatform,
                                      dynamic_array<uint8_t>& output)
{
    physicskit::Cooking* cooking = GetPhysicsCooking();
    if (cooking == nullptr)
        return false;
    // The cooking object is shared, so its parameters are saved, changed only for this platform,
    // and put back below. Both outcomes reach that restore; an early return added in between would
    // leave the bake's platform in force for later cooking.
    const physicskit::CookingParams previous = cooking->getParams();
    physicskit::CookingParams params = previous;
    params.targetPlatform = targetPlatform;
    cooking->setParams(params);
    MemoryStream stream(nullptr, 0);
    const bool cooked = CookCollisionMeshToStream(mesh, convex, Matrix4x4f::identity, 0, stream);
    if (cooked)
    {
        output.resize_uninitialized(stream.GetSize());
        std::copy(stream.GetData(), stream.GetData() + stream.GetSize(), output.begin());
    }
    else
    {
        // On failure, swapping with an empty array of the same label discards the caller's old
        // bytes, so stale data cannot pass for a result.
        dynamic_array<uint8_t> empty(output.label());
        output.swap(empty);
    }
    cooking->setParams(previous);
    return cooked;
}

void PhysicsModule::ReleaseTriangleMesh(void* triangleMesh)
{
    // The cast is unchecked, so this must be a mesh made with convex set to false.
    if (triangleMesh != nullptr)
        static_cast<physicskit::TriangleMesh*>(triangleMesh)->release();
}

void PhysicsModule::ReleaseConvexMesh(void* convexMesh)
{
    if (convexMesh != nullptr)
        static_cast<physicskit::ConvexMesh*>(convexMesh)->release();
}

void* PhysicsModule::CreateMeshFromBakedData(bool convex, const void* data, size_t size)
{
    // The stream takes a 32-bit size. Without the upper bound, a size of 2^32 would be cut to 0 by
    // the cast below.
    if (data == nullptr || size == 0 || size > UINT32_MAX)
        return nullptr;
    MemoryStream stream(static_cast<const uint8_t*>(data), static_cast<uint32_t>(size));
    return CreateKitMesh(convex, stream);
}

void PhysicsModule::Free(void* pointer)
{
    // What the module hands out to be freed here comes from the global new.
    ::operator delete(pointer);
}

void RegisterPhysicsModule()
{
    RegisterPhysicsModuleInto(GetModuleCallbacks());
}

// Initialize and cleanup are registered as a pair, since DestroyPhysicsModule undoes what
// CreatePhysicsModule set up.
void RegisterPhysicsModuleInto(ModuleCallbacks& callbacks)
{
    callbacks.unused.Register(&UnusedPhysicsCallback);
    callbacks.initialize.Register(&CreatePhysicsModule);
    callbacks.cleanup.Register(&DestroyPhysicsModule);
}
