// Native side of the scripts' 2D physics: the ray and point queries, the
// colliders' settings, and the managed form of the 2D collision messages.
// Colliders reach scripts as their managed components.

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Physics/Physics2D/Body2D.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics/Physics2D/PolygonCollider2D.h"
#include "managed/OrvexEngine/Physics2D/Physics2DTypes.h"

namespace OrvexEngine
{
using RaycastHit2DArray = zembla::Array<RaycastHit2D>;

// Within this namespace the plain name is the managed record and the one with the leading :: is
// the native record. Checking the layout at build time catches a field added to just one of them
// before it shows up as shifted values in scripts.
static_assert(sizeof(RaycastHit2D) == sizeof(::RaycastHit2D) &&
                  offsetof(RaycastHit2D, m_Distance) == offsetof(::RaycastHit2D, distance) &&
                  offsetof(RaycastHit2D, m_Collider) == offsetof(::RaycastHit2D, collider),
              "a managed 2D hit is the native record with the collider's managed object");
using Vector2Array = zembla::Array<Vector2>;

// Vectors cross the boundary by pointer, and the result is the number of hits, with the hit itself
// written through the last argument.
ORVEX_NATIVE_BINDING(Physics2D_Raycast,
                     int32_t (*)(Vector2*, Vector2*, float, int32_t, float, float, RaycastHit2D*));
ORVEX_NATIVE_BINDING(Physics2D_RaycastAll,
                     RaycastHit2DArray* (*)(Vector2*, Vector2*, float, int32_t, float, float));
ORVEX_NATIVE_BINDING(Physics2D_OverlapPoint, Component* (*)(Vector2*, int32_t, float, float));
// Shared by the setters that take one vector, the collider's offset and the box's size.
ORVEX_NATIVE_BINDING(Collider2D_Vector2ByRef, void (*)(Component*, Vector2*));
ORVEX_NATIVE_BINDING(Collider2D_GetObject, Component* (*)(Component*));
ORVEX_NATIVE_BINDING(Collider2D_SetObject, void (*)(Component*, Object*));
ORVEX_NATIVE_BINDING(Collider2D_GetMaterial, Object* (*)(Component*));
// Shared by the edge and polygon colliders.
ORVEX_NATIVE_BINDING(Collider2D_SetPoints, void (*)(Component*, Vector2Array*));

namespace
{
// The managed 2D value classes, looked up once the scripting manager has
// loaded the engine assembly; dropped when it unloads.
struct Physics2DClassCache
{
    ScriptingClassPtr collision2D;
    ScriptingClassPtr contactPoint2D;
    ScriptingClassPtr raycastHit2D;
};
// Null means not filled. GetPhysics2DClassCache fills it on demand, so other code should go
// through that function.
Physics2DClassCache* s_ClassCache = nullptr;

// Does nothing on an empty cache, which lets the fill function call it unconditionally. The memory
// label must be the one used for the allocation.
void ClearPhysics2DClassCache()
{
    if (s_ClassCache == nullptr)
        return;
    ORVEX_DELETE(s_ClassCache, kMemScriptManager);
    s_ClassCache = nullptr;
}

void FillPhysics2DClassCache()
{
    // Drops an earlier cache first, so filling again neither leaks it nor keeps its class
    // pointers.
    ClearPhysics2DClassCache();
    s_ClassCache = ORVEX_NEW(Physics2DClassCache, kMemScriptManager)();
    // Only this class is fetched with the Require call; the other two use the plain lookup. It is
    // also the one ConvertCollision2DToManaged tests for null.
    s_ClassCache->collision2D = RequireScriptingClass("OrvexEngine.dll", "OrvexEngine", "Collision2D");
    s_ClassCache->contactPoint2D = LookupScriptingClass("OrvexEngine.dll", "OrvexEngine", "ContactPoint2D");
    s_ClassCache->raycastHit2D = LookupScriptingClass("OrvexEngine.dll", "OrvexEngine", "RaycastHit2D");
}

// Returns the cache, filling it at first use and again after it has been cleared. The reference is
// valid only until the next clear or fill, so it should not be kept.
const Physics2DClassCache& GetPhysics2DClassCache()
{
    if (s_ClassCache == nullptr)
    {
        // The flag outlives the cache: after a clear the pointer is null and this branch runs
        // again, but the callbacks must not be registered a second time.
        static bool s_Registered = false;
        if (!s_Registered)
            RegisterScriptingClassCacheCallbacks(&FillPhysics2DClassCache, &ClearPhysics2DClassCache);
        s_Registered = true;
        FillPhysics2DClassCache();
    }
    return *s_ClassCache;
}

// The handle is declared as a managed component but is passed on as a plain scripting object, from
// which the native one is unwrapped. The result is dereferenced at once, so callers get no null to
// test. T must be the native type, hence the leading :: at the calls.
template <class T> T& Self(Component* handle)
{
    return *ScriptingSelfUnwrap<T>(reinterpret_cast<ScriptingObjectPtr>(handle));
}

// A null native object becomes a null managed one, which is how scripts see a missing body or
// collider.
Component* WrapperOf(::Object* native)
{
    return native != nullptr ? reinterpret_cast<Component*>(ScriptingWrapperFor(native)) : nullptr;
}

Vector2f ToNative(const Vector2& v)
{
    return Vector2f(v.x, v.y);
}
Vector2 ToManaged(const Vector2f& v)
{
    return Vector2(v.x, v.y);
}

// Fills every field of the managed hit. The collider is the one that is not a plain copy, as the
// native pointer is replaced by its managed component.
void ToManaged(const ::RaycastHit2D& native, RaycastHit2D& hit)
{
    hit.m_Centroid = ToManaged(native.centroid);
    hit.m_Point = ToManaged(native.point);
    hit.m_Normal = ToManaged(native.normal);
    hit.m_Distance = native.distance;
    hit.m_Fraction = native.fraction;
    hit.m_Collider = zembla::Ref<Component>(WrapperOf(native.collider));
}

int32_t Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast(Vector2* origin, Vector2* direction, float distance,
                                                        int32_t layerMask, float minimumDepth,
                                                        float maximumDepth, RaycastHit2D* hit)
{
    ::RaycastHit2D native;
    // Room for a single hit makes the count 0 or 1. The native query takes the mask and the output
    // buffer before the distance and depths, unlike the managed signature.
    const int count = Raycast2D(ToNative(*origin), ToNative(*direction), layerMask, false, &native, 1,
                                distance, minimumDepth, maximumDepth);
    // A miss leaves the caller's record as it was.
    if (count == 1)
        ToManaged(native, *hit);
    return count;
}

RaycastHit2DArray* Physics2D_CUSTOM_INTERNAL_CALL_RaycastAll(Vector2* origin, Vector2* direction,
                                                             float distance, int32_t layerMask,
                                                             float minimumDepth, float maximumDepth)
{
    (void)GetPhysics2DClassCache();
    // Hits are gathered natively first, because the managed array needs its length when it is
    // created.
    RaycastHit2DList found(kMemTempAlloc);
    RaycastAll2D(ToNative(*origin), ToNative(*direction), layerMask, false, found, distance, minimumDepth,
                 maximumDepth);
    // No hits gives an array of length 0, not null. The local reference holds the array while the
    // loop looks up a managed component for each hit.
    zembla::Ref<RaycastHit2DArray> hits = RaycastHit2DArray::New(static_cast<int32_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        ToManaged(found[i], hits->Data()[i]);
    return hits.Get();
}

Component* Physics2D_CUSTOM_INTERNAL_CALL_OverlapPoint(Vector2* point, int32_t layerMask, float minimumDepth,
                                                       float maximumDepth)
{
    // When the query finds no collider and returns null, the script receives null as well.
    return WrapperOf(OverlapPoint2D(ToNative(*point), layerMask, minimumDepth, maximumDepth));
}

void Collider2D_CUSTOM_INTERNAL_set_offset(Component* self, Vector2* offset)
{
    Self<::Collider2D>(self).SetOffset(ToNative(*offset));
}

Component* Collider2D_CUSTOM_get_attachedRigidbody(Component* self)
{
    return WrapperOf(Self<::Collider2D>(self).GetAttachedRigidbody(true));
}

void Collider2D_CUSTOM_set_sharedMaterial(Component* self, Object* material)
{
    ::Collider2D& collider = Self<::Collider2D>(self);
    // The collider stores an instance ID, not a pointer, with 0 for no material. The getter
    // therefore has to look the object up again and may find it gone.
    collider.SetMaterial(material != nullptr
                             ? ScriptingObjectGetInstanceID(reinterpret_cast<ScriptingObjectPtr>(material))
                             : 0);
}

// The material the collider refers to; null for none, a destroyed one or an
// object of another kind.
Object* Collider2D_CUSTOM_get_sharedMaterial(Component* self)
{
    ::Object* material = DereferenceInstanceID(Self<::Collider2D>(self).GetMaterial().GetInstanceID());
    // The null test must come first, as the class ID is read from the object. Classes derived from
    // the 2D material are accepted too.
    if (material == nullptr || !IsDerivedFrom(material->GetClassID(), ::PhysicsMaterial2D::kClassID))
        return nullptr;
    return reinterpret_cast<Object*>(ScriptingWrapperFor(material));
}

void BoxCollider2D_CUSTOM_INTERNAL_set_size(Component* self, Vector2* size)
{
    Self<::BoxCollider2D>(self).SetSize(ToNative(*size));
}

// The array's points as native vectors (none for a null array).
dynamic_array<Vector2f> NativePoints(Vector2Array* points)
{
    dynamic_array<Vector2f> native(kMemTempAlloc);
    // Treating null as length 0 gives the setters one path for a null and an empty array.
    const int32_t count = points != nullptr ? points->Length() : 0;
    // The new elements hold no defined values until the loop below has written each of them.
    native.resize_uninitialized(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        native[static_cast<size_t>(i)] = ToNative(points->Data()[i]);
    return native;
}

void EdgeCollider2D_CUSTOM_set_points(Component* self, Vector2Array* points)
{
    ::EdgeCollider2D& collider = Self<::EdgeCollider2D>(self);
    const dynamic_array<Vector2f> native = NativePoints(points);
    // The native collider can refuse the points, for which the script gets a logged error and no
    // exception. A null array arrives here as zero points.
    if (!collider.SetPoints(native.data(), native.size()))
        ErrorString("Invalid points assigned to 2D edge collider.");
}

void PolygonCollider2D_CUSTOM_set_points(Component* self, Vector2Array* points)
{
    ::PolygonCollider2D& collider = Self<::PolygonCollider2D>(self);
    // This copy lives only until the function returns, so the collider is handed a temporary
    // buffer.
    const dynamic_array<Vector2f> native = NativePoints(points);
    collider.SetPoints(native.data(), native.size());
}
} // namespace

// The managed Collision2D of a record as its receiving side sees it.
void* ConvertCollision2DToManaged(const Collision2DRecord& record)
{
    // The call also makes sure the class cache is filled. Without the managed class there is
    // nothing to build, and the caller gets null.
    if (GetPhysics2DClassCache().collision2D == nullptr)
        return nullptr;
    // The view settles which collider, body, normal and velocity belong to the receiving side, so
    // nothing below reads the record directly.
    const Collision2DView view = ViewCollision2D(record);
    zembla::Ref<Collision2D> collision = zembla::New<Collision2D>();
    collision->m_Rigidbody = zembla::Ref<Component>(WrapperOf(view.rigidbody));
    // Both components are looked up once and shared by the collision and all its contacts.
    Component* collider = WrapperOf(view.collider);
    Component* other = WrapperOf(view.otherCollider);
    collision->m_Collider = zembla::Ref<Component>(collider);
    // A collision without points gets an empty array, not null, so scripts can loop over the
    // contacts without a test.
    zembla::Ref<zembla::Array<ContactPoint2D>> contacts = zembla::Array<ContactPoint2D>::New(view.pointCount);
    for (int32_t i = 0; i < view.pointCount; ++i)
    {
        ContactPoint2D& contact = contacts->Data()[i];
        contact.m_Point = ToManaged(view.points[i]);
        // The view has one normal for the whole collision, so two contact points give two contacts
        // with different points and the same normal.
        contact.m_Normal = ToManaged(view.normal);
        contact.m_Collider = zembla::Ref<Component>(collider);
        contact.m_OtherCollider = zembla::Ref<Component>(other);
    }
    collision->m_Contacts = contacts;
    collision->m_RelativeVelocity = ToManaged(view.relativeVelocity);
    // The managed field is a number, so the flag is written as 1 or 0.
    collision->m_Enabled = view.enabled ? 1 : 0;
    return collision.Get();
}

// Installs the collision converter and ties each managed method to its native function. The
// strings must match the managed class and method names exactly, and a renamed script method has
// to be changed here too. The template argument fixes the expected signature.
void RegisterPhysics2DBindings()
{
    SetCollision2DConverter(&ConvertCollision2DToManaged);
    RegisterNativeBinding<Physics2D_Raycast>("OrvexEngine.Physics2D::INTERNAL_CALL_Internal_Raycast",
                                             &Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast);
    RegisterNativeBinding<Physics2D_RaycastAll>("OrvexEngine.Physics2D::INTERNAL_CALL_RaycastAll",
                                                &Physics2D_CUSTOM_INTERNAL_CALL_RaycastAll);
    RegisterNativeBinding<Physics2D_OverlapPoint>("OrvexEngine.Physics2D::INTERNAL_CALL_OverlapPoint",
                                                  &Physics2D_CUSTOM_INTERNAL_CALL_OverlapPoint);
    // The same binding type serves BoxCollider2D::INTERNAL_set_size below; only the name and the
    // function differ.
    RegisterNativeBinding<Collider2D_Vector2ByRef>("OrvexEngine.Collider2D::INTERNAL_set_offset",
                                                   &Collider2D_CUSTOM_INTERNAL_set_offset);
    RegisterNativeBinding<Collider2D_GetObject>("OrvexEngine.Collider2D::get_attachedRigidbody",
                                                &Collider2D_CUSTOM_get_attachedRigidbody);
    RegisterNativeBinding<Collider2D_SetObject>("OrvexEngine.Collider2D::set_sharedMaterial",
                                                &Collider2D_CUSTOM_set_sharedMaterial);
    RegisterNativeBinding<Collider2D_GetMaterial>("OrvexEngine.Collider2D::get_sharedMaterial",
                                                  &Collider2D_CUSTOM_get_sharedMaterial);
    RegisterNativeBinding<Collider2D_Vector2ByRef>("OrvexEngine.BoxCollider2D::INTERNAL_set_size",
                                                   &BoxCollider2D_CUSTOM_INTERNAL_set_size);
    RegisterNativeBinding<Collider2D_SetPoints>("OrvexEngine.EdgeCollider2D::set_points",
                                                &EdgeCollider2D_CUSTOM_set_points);
    RegisterNativeBinding<Collider2D_SetPoints>("OrvexEngine.PolygonCollider2D::set_points",
                                                &PolygonCollider2D_CUSTOM_set_points);
}

ORVEX_NATIVE_BINDING_UNIT(Physics2DBindings);
} // namespace OrvexEngine
