// Native side of the scripts' 3D physics: the scene's ray queries and the
// colliders' settings. Colliders reach scripts as their managed components.

#include <cmath>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Physics/Colliders/BoxCollider.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Physics/Collision.h"
#include "managed/OrvexEngine/Physics/RaycastHit.h"

namespace OrvexEngine
{
using RaycastHitArray = zembla::Array<RaycastHit>;

// Each line ties a tag to the exact signature of a bound function, and `RegisterNativeBinding`
// below takes the tag along with the function. Booleans travel as `int32_t`, and vectors and other
// structs by pointer.
ORVEX_NATIVE_BINDING(Physics_RaycastAll, RaycastHitArray* (*)(Vector3*, Vector3*, float, int32_t, int32_t));
ORVEX_NATIVE_BINDING(Physics_Raycast, int32_t (*)(Vector3*, Vector3*, RaycastHit*, float, int32_t, int32_t));
ORVEX_NATIVE_BINDING(Physics_RaycastTest, int32_t (*)(Vector3*, Vector3*, float, int32_t, int32_t));
ORVEX_NATIVE_BINDING(Collider_BoolSetter, void (*)(Component*, int32_t));
ORVEX_NATIVE_BINDING(Collider_GetObject, Component* (*)(Component*));
ORVEX_NATIVE_BINDING(Collider_SetObject, void (*)(Component*, Object*));
ORVEX_NATIVE_BINDING(Collider_GetMaterial, Object* (*)(Component*));
ORVEX_NATIVE_BINDING(Collider_BoundsByRef, void (*)(Component*, Bounds*));
ORVEX_NATIVE_BINDING(Collider_Raycast, int32_t (*)(Component*, Ray*, RaycastHit*, float));
// Shared by getters and setters, which differ only in whether the function writes or reads the
// vector.
ORVEX_NATIVE_BINDING(Collider_Vector3ByRef, void (*)(Component*, Vector3*));
ORVEX_NATIVE_BINDING(MeshCollider_GetMesh, Object* (*)(Component*));
ORVEX_NATIVE_BINDING(Rigidbody_Vector3ByRef, void (*)(Component*, Vector3*));
ORVEX_NATIVE_BINDING(RaycastHit_TexCoord,
                     void (*)(Vector2*, Component*, Vector2*, Vector3*, int32_t, int32_t));

namespace
{
constexpr float kMinimumDirectionLength = 1e-5f;

// In this namespace an unqualified `Object`, `Ray` or `RaycastHit` is the managed type, and the
// same name with a leading `::` is the native one. The result is a reference, so callers have no
// null to test for.
template <class T> T& Self(Component* handle)
{
    return *ScriptingSelfUnwrap<T>(reinterpret_cast<ScriptingObjectPtr>(handle));
}

// Null passes through as null, so a caller can hand over an optional object, such as the rigidbody
// of a collider that has none, without a check of its own.
Component* WrapperOf(::Object* native)
{
    return native != nullptr ? reinterpret_cast<Component*>(ScriptingWrapperFor(native)) : nullptr;
}

Vector3f ToNative(const Vector3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
Vector3 ToManaged(const Vector3f& v)
{
    return Vector3(v.x, v.y, v.z);
}

// The ray of the three scene queries; false when the direction is too short to have one.
bool PrepareRay(const Vector3& origin, const Vector3& direction, ::Ray& ray)
{
    const Vector3f native = ToNative(direction);
    const float length = Magnitude(native);
    // Written as a negated "greater than" so that a NaN length is refused too: every comparison
    // with NaN is false. Testing for "less or equal" would let it through to the division.
    if (!(length > kMinimumDirectionLength))
        return false;
    // The direction gets unit length, so distances along the ray are in world units whatever
    // length the script passed: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). On failure `ray`
    // is not written.
    ray = ::Ray(ToNative(origin), native / length);
    return true;
}

// Fills every field of the managed hit, so it is called only for a hit that was really found.
void ToManaged(const ::RaycastHit& native, RaycastHit& hit)
{
    hit.m_Point = ToManaged(native.point);
    hit.m_Normal = ToManaged(native.normal);
    hit.m_FaceID = native.triangleIndex;
    hit.m_Distance = native.distance;
    // These are the barycentric coordinates within the triangle, not a texture coordinate.
    // `RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord` takes such a pair together with
    // the triangle index and works out the texture coordinate when a script asks for it.
    hit.m_UV = Vector2(native.barycentric.x, native.barycentric.y);
    hit.m_Collider = zembla::Ref<Component>(WrapperOf(native.collider));
}

RaycastHitArray* Physics_CUSTOM_INTERNAL_CALL_RaycastAll(Vector3* origin, Vector3* direction,
                                                         float maxDistance, int32_t layerMask,
                                                         int32_t triggerMode)
{
    ::Ray ray;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // A direction too short or a missing physics manager gives an empty array and not null, the
    // same answer as a ray that hits nothing.
    if (!PrepareRay(*origin, *direction, ray) || manager == nullptr)
        return RaycastHitArray::New(0).Get();
    const dynamic_array<::RaycastHit>& found = manager->RaycastAll(ray, layerMask, triggerMode, maxDistance);
    // Allocated once at the exact number of hits, then filled in place. The array stays in a `Ref`
    // while the loop fetches the colliders' wrappers, and the raw pointer is taken only for the
    // return.
    zembla::Ref<RaycastHitArray> hits = RaycastHitArray::New(static_cast<int32_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        ToManaged(found[i], hits->Data()[i]);
    return hits.Get();
}

int32_t Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(Vector3* origin, Vector3* direction, RaycastHit* hit,
                                                      float maxDistance, int32_t layerMask,
                                                      int32_t triggerMode)
{
    // Cleared before anything can fail, so that after a miss the caller's record names no
    // collider, even if it was used for an earlier query. The other fields keep what they held.
    hit->m_Collider = zembla::Ref<Component>();
    ::Ray ray;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (!PrepareRay(*origin, *direction, ray) || manager == nullptr)
        return 0;
    ::RaycastHit native;
    // `native` is read only after this call has reported a hit.
    if (!manager->Raycast(ray, native, layerMask, triggerMode, maxDistance))
        return 0;
    ToManaged(native, *hit);
    return 1;
}

int32_t Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest(Vector3* origin, Vector3* direction,
                                                          float maxDistance, int32_t layerMask,
                                                          int32_t triggerMode)
{
    ::Ray ray;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (!PrepareRay(*origin, *direction, ray) || manager == nullptr)
        return 0;
    // Answers without a hit record, so no wrapper is looked up, unlike the two queries above.
    return manager->RaycastTest(ray, layerMask, triggerMode, maxDistance) ? 1 : 0;
}

void Collider_CUSTOM_set_enabled(Component* self, int32_t enabled)
{
    Self<::Collider>(self).SetEnabled(enabled != 0);
}

Component* Collider_CUSTOM_get_attachedRigidbody(Component* self)
{
    return WrapperOf(Self<::Collider>(self).GetAttachedRigidbody());
}

void Collider_CUSTOM_set_sharedMaterial(Component* self, Object* material)
{
    ::Collider& collider = Self<::Collider>(self);
    // The collider is given an instance ID and not a pointer, with 0 for "no material". The getter
    // below turns the ID back into an object on each call.
    collider.SetMaterial(material != nullptr
                             ? ScriptingObjectGetInstanceID(reinterpret_cast<ScriptingObjectPtr>(material))
                             : 0);
}

// The material the collider refers to; null for none, a destroyed one or an
// object of another kind.
Object* Collider_CUSTOM_get_sharedMaterial(Component* self)
{
    const int32_t materialID = Self<::Collider>(self).GetMaterialInstanceID();
    ::Object* material = materialID != 0 ? DereferenceInstanceID(materialID) : nullptr;
    // The setter passes on the ID without looking at the object's class, so the class is checked
    // here, before a script receives the object as a material.
    if (material == nullptr || !IsDerivedFrom(material->GetClassID(), ::PhysicMaterial::kClassID))
        return nullptr;
    return reinterpret_cast<Object*>(ScriptingWrapperFor(material));
}

void Collider_CUSTOM_INTERNAL_get_bounds(Component* self, Bounds* bounds)
{
    const AABB box = Self<::Collider>(self).GetBounds();
    bounds->m_Center = ToManaged(box.GetCenter());
    bounds->m_Extent = ToManaged(box.GetExtent());
}

int32_t Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(Component* self, Ray* ray, RaycastHit* hit,
                                                       float maxDistance)
{
    ::Collider& collider = Self<::Collider>(self);
    // Same rule as in the scene query: a miss leaves the record without a collider.
    hit->m_Collider = zembla::Ref<Component>();
    ::RaycastHit native;
    // The script's ray goes to the collider as it is. The length test and the normalising of
    // `PrepareRay` belong to the scene queries only.
    if (!collider.Raycast(ToNative(ray->origin), ToNative(ray->direction), native, maxDistance))
        return 0;
    ToManaged(native, *hit);
    // Must follow `ToManaged`, which fills this field from the native hit. The script gets back
    // the very object it made the call on.
    hit->m_Collider = zembla::Ref<Component>(self);
    return 1;
}

void BoxCollider_CUSTOM_INTERNAL_get_center(Component* self, Vector3* center)
{
    *center = ToManaged(Self<::BoxCollider>(self).GetCenter());
}
// The vector arrives by pointer but is only read; the setters share the getters' signature.
void BoxCollider_CUSTOM_INTERNAL_set_center(Component* self, Vector3* center)
{
    Self<::BoxCollider>(self).SetCenter(ToNative(*center));
}
void BoxCollider_CUSTOM_INTERNAL_get_size(Component* self, Vector3* size)
{
    *size = ToManaged(Self<::BoxCollider>(self).GetSize());
}
void BoxCollider_CUSTOM_INTERNAL_set_size(Component* self, Vector3* size)
{
    Self<::BoxCollider>(self).SetSize(ToNative(*size));
}

void MeshCollider_CUSTOM_set_convex(Component* self, int32_t convex)
{
    Self<::MeshCollider>(self).SetConvex(convex != 0);
}
void MeshCollider_CUSTOM_set_sharedMesh(Component* self, Object* mesh)
{
    // Works like the shared material: the collider is given the mesh's instance ID, and null
    // becomes 0.
    Self<::MeshCollider>(self).SetSharedMesh(
        mesh != nullptr ? ScriptingObjectGetInstanceID(reinterpret_cast<ScriptingObjectPtr>(mesh)) : 0);
}
Object* MeshCollider_CUSTOM_get_sharedMesh(Component* self)
{
    // ID 0 skips the lookup, and an ID that no longer leads to an object gives null as well.
    const int32_t meshID = Self<::MeshCollider>(self).GetSharedMeshInstanceID();
    ::Object* mesh = meshID != 0 ? DereferenceInstanceID(meshID) : nullptr;
    return mesh != nullptr ? reinterpret_cast<Object*>(ScriptingWrapperFor(mesh)) : nullptr;
}

void Rigidbody_CUSTOM_INTERNAL_set_centerOfMass(Component* self, Vector3* center)
{
    Self<::Rigidbody>(self).SetCenterOfMass(ToNative(*center));
}

// `result` is the out parameter and comes first. The collider may be null here, so it is unwrapped
// through the cached pointer behind a null test and not through `Self`; a null is then handed on
// to the manager as a null object.
void RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord(Vector2* result, Component* collider,
                                                              Vector2* barycentric, Vector3* point,
                                                              int32_t triangleIndex, int32_t textureChannel)
{
    ::Object* native = collider != nullptr
                           ? ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(collider))
                           : nullptr;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // The answer when there is no physics manager, so `result` is written on every path.
    Vector2f coordinate(0.0f, 0.0f);
    // The triangle index is signed on the script side and unsigned on the native one: -1 arrives
    // as 4294967295.
    if (manager != nullptr)
        coordinate = manager->CalculateRaycastTexCoord(native, Vector2f(barycentric->x, barycentric->y),
                                                       ToNative(*point), static_cast<uint32_t>(triangleIndex),
                                                       textureChannel);
    *result = Vector2(coordinate.x, coordinate.y);
}
} // namespace

// The managed Collision of a record as its receiving side sees it.
void* ConvertCollisionToManaged(const ::Collision& record)
{
    // Without the managed class there is nothing to build, so this comes before any allocation and
    // the caller receives null.
    if (GetPhysicsScriptingClasses().collision == nullptr)
        return nullptr;
    // The view has already picked the receiver's side, so impulse, velocity and the "this" and
    // "other" colliders are copied below without swapping or changing sign.
    const CollisionView view = ViewCollision(record);
    zembla::Ref<Collision> collision = zembla::New<Collision>();
    collision->m_Impulse = ToManaged(view.impulse);
    collision->m_RelativeVelocity = ToManaged(view.relativeVelocity);
    collision->m_Rigidbody = zembla::Ref<Component>(WrapperOf(view.rigidbody));
    collision->m_Collider = zembla::Ref<Component>(WrapperOf(view.collider));
    const int32_t count = static_cast<int32_t>(view.contactCount);
    // Sized to the contact count; a record without contacts gives an empty array and not null.
    zembla::Ref<zembla::Array<ContactPoint>> contacts = zembla::Array<ContactPoint>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const CollisionContactView& native = view.contacts[i];
        // A reference into the array's storage, so the assignments below fill the managed element
        // itself.
        ContactPoint& contact = contacts->Data()[i];
        contact.m_Point = ToManaged(native.point);
        contact.m_Normal = ToManaged(native.normal);
        // Contacts carry instance IDs instead of wrappers, so a collision with many contacts looks
        // up only the wrappers of its rigidbody and its collider.
        contact.m_ThisColliderInstanceID = native.thisColliderInstanceID;
        contact.m_OtherColliderInstanceID = native.otherColliderInstanceID;
    }
    collision->m_Contacts = contacts;
    // Returned as an untyped raw pointer, which lets the converter be installed by code that does
    // not know the managed types. The local `Ref` ends here, so the caller has to take the object
    // over at once.
    return collision.Get();
}

void RegisterPhysicsBindings()
{
    // Installed together with the bindings: from here on collision records can be turned into
    // managed objects through this function.
    SetCollisionConverter(&ConvertCollisionToManaged);
    // Each name is the managed namespace, class and method, and is plain text to the compiler. A
    // misspelt one still builds, so a method renamed on the managed side has to be renamed here
    // too.
    RegisterNativeBinding<Physics_RaycastAll>("OrvexEngine.Physics::INTERNAL_CALL_RaycastAll",
                                              &Physics_CUSTOM_INTERNAL_CALL_RaycastAll);
    RegisterNativeBinding<Physics_Raycast>("OrvexEngine.Physics::INTERNAL_CALL_Internal_Raycast",
                                           &Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast);
    RegisterNativeBinding<Physics_RaycastTest>("OrvexEngine.Physics::INTERNAL_CALL_Internal_RaycastTest",
                                               &Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest);
    RegisterNativeBinding<Collider_BoolSetter>("OrvexEngine.Collider::set_enabled",
                                               &Collider_CUSTOM_set_enabled);
    RegisterNativeBinding<Collider_GetObject>("OrvexEngine.Collider::get_attachedRigidbody",
                                              &Collider_CUSTOM_get_attachedRigidbody);
    RegisterNativeBinding<Collider_SetObject>("OrvexEngine.Collider::set_sharedMaterial",
                                              &Collider_CUSTOM_set_sharedMaterial);
    RegisterNativeBinding<Collider_GetMaterial>("OrvexEngine.Collider::get_sharedMaterial",
                                                &Collider_CUSTOM_get_sharedMaterial);
    RegisterNativeBinding<Collider_BoundsByRef>("OrvexEngine.Collider::INTERNAL_get_bounds",
                                                &Collider_CUSTOM_INTERNAL_get_bounds);
    RegisterNativeBinding<Collider_Raycast>("OrvexEngine.Collider::INTERNAL_CALL_Internal_Raycast",
                                            &Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast);
    // The four box bindings share one signature, so a getter registered under a setter's name
    // would compile. Check name and function as a pair when editing these lines.
    RegisterNativeBinding<Collider_Vector3ByRef>("OrvexEngine.BoxCollider::INTERNAL_get_center",
                                                 &BoxCollider_CUSTOM_INTERNAL_get_center);
    RegisterNativeBinding<Collider_Vector3ByRef>("OrvexEngine.BoxCollider::INTERNAL_set_center",
                                                 &BoxCollider_CUSTOM_INTERNAL_set_center);
    RegisterNativeBinding<Collider_Vector3ByRef>("OrvexEngine.BoxCollider::INTERNAL_get_size",
                                                 &BoxCollider_CUSTOM_INTERNAL_get_size);
    RegisterNativeBinding<Collider_Vector3ByRef>("OrvexEngine.BoxCollider::INTERNAL_set_size",
                                                 &BoxCollider_CUSTOM_INTERNAL_set_size);
    // The tags stand for signatures and not for classes, which is why the mesh collider reuses two
    // of the collider's.
    RegisterNativeBinding<Collider_BoolSetter>("OrvexEngine.MeshCollider::set_convex",
                                               &MeshCollider_CUSTOM_set_convex);
    RegisterNativeBinding<Collider_SetObject>("OrvexEngine.MeshCollider::set_sharedMesh",
                                              &MeshCollider_CUSTOM_set_sharedMesh);
    RegisterNativeBinding<MeshCollider_GetMesh>("OrvexEngine.MeshCollider::get_sharedMesh",
                                                &MeshCollider_CUSTOM_get_sharedMesh);
    RegisterNativeBinding<Rigidbody_Vector3ByRef>("OrvexEngine.Rigidbody::INTERNAL_set_centerOfMass",
                                                  &Rigidbody_CUSTOM_INTERNAL_set_centerOfMass);
    RegisterNativeBinding<RaycastHit_TexCoord>(
        "OrvexEngine.RaycastHit::INTERNAL_CALL_CalculateRaycastTexCoord",
        &RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord);
}

ORVEX_NATIVE_BINDING_UNIT(PhysicsBindings);
} // namespace OrvexEngine
