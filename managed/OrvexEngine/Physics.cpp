/*
 * Carries ray casts and collider properties from typed C++ calls to the physics bindings. A public
 * cast passes through a thin internal step that turns the trigger enum into an integer, then
 * through an INTERNAL_CALL function that owns the binding slot and makes the call. Vectors, rays,
 * bounds and hit records cross as pointers, booleans as 32-bit integers and object references as
 * raw pointers, which are wrapped again on return. No cast state is kept between calls; only the
 * function-local slots persist. The describe functions at the end register the three types with
 * the runtime.
 */
#include "managed/OrvexEngine/Physics.h"

#include "Platform/Zembla/BindingSlot.h"
#include "managed/OrvexEngine/Physics/Colliders.h"

namespace OrvexEngine
{
// The overloads below take their ray, origin and direction by value: those are
// the call's own copies, so Internal_Raycast and Internal_RaycastTest take them
// by reference and hand them to the binding as they stand. A second copy costs
// more than its stores: the binding reads the direction back across the stores
// that made the copy, and such a read waits for them.
bool Physics::Raycast(Ray ray, float distance, int32_t layerMask, QueryTriggerInteraction triggers)
{
    // The named ray parameter makes its origin and direction lvalues, which the non-const
    // reference parameters require; a temporary would not bind.
    return Internal_RaycastTest(ray.origin, ray.direction, distance, layerMask, triggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float distance, int32_t layerMask,
                      QueryTriggerInteraction triggers)
{
    return Internal_RaycastTest(origin, direction, distance, layerMask, triggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance,
                      int32_t layerMask, QueryTriggerInteraction triggers)
{
    return Internal_Raycast(origin, direction, hitInfo, distance, layerMask, triggers);
}

bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float distance, int32_t layerMask,
                      QueryTriggerInteraction triggers)
{
    return Internal_Raycast(ray.origin, ray.direction, hitInfo, distance, layerMask, triggers);
}

bool Physics::Internal_Raycast(Vector3& origin, Vector3& direction, RaycastHit& hitInfo, float distance,
                               int32_t layerMask, QueryTriggerInteraction triggers)
{
    // The binding takes a plain int32_t, so the enum crosses as its underlying value: Collide
    // arrives as 2.
    return INTERNAL_CALL_Internal_Raycast(origin, direction, hitInfo, distance, layerMask,
                                          static_cast<int32_t>(triggers));
}

bool Physics::Internal_RaycastTest(Vector3& origin, Vector3& direction, float distance, int32_t layerMask,
                                   QueryTriggerInteraction triggers)
{
    return INTERNAL_CALL_Internal_RaycastTest(origin, direction, distance, layerMask,
                                              static_cast<int32_t>(triggers));
}

bool Physics::INTERNAL_CALL_Internal_RaycastTest(Vector3& origin, Vector3& direction, float distance,
                                                 int32_t layerMask, int32_t triggers)
{
    // The slot is static, so one instance serves all calls, and constinit guarantees constant
    // initialisation, with no run-time initialiser on the first call. The string spells the
    // managed signature, where the last parameter is the enum, while the native function type
    // takes it as int32_t. A change to the parameters has to be made in the string, the function
    // type and the call together.
    static constinit zembla::BindingSlot<Physics_INTERNAL_CALL_Internal_RaycastTest::Function> s_Binding{
        "OrvexEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(OrvexEngine.Vector3&,OrvexEngine.Vector3&,"
        "System.Single,System.Int32,OrvexEngine.QueryTriggerInteraction)"};
    // The binding reports a hit as an int32_t, and any nonzero value counts as true.
    return s_Binding(&origin, &direction, distance, layerMask, triggers) != 0;
}

bool Physics::INTERNAL_CALL_Internal_Raycast(Vector3& origin, Vector3& direction, RaycastHit& hitInfo,
                                             float distance, int32_t layerMask, int32_t triggers)
{
    // The function type is named without the INTERNAL_CALL prefix, but the string carries the full
    // method name. The two are separate names, so renaming one does not change the other.
    static constinit zembla::BindingSlot<Physics_Internal_Raycast::Function> s_Binding{
        "OrvexEngine.Physics::INTERNAL_CALL_Internal_Raycast(OrvexEngine.Vector3&,OrvexEngine.Vector3&,"
        "OrvexEngine.RaycastHit&,System.Single,System.Int32,OrvexEngine.QueryTriggerInteraction)"};
    // Clears the record before the call, so a caller that reuses one RaycastHit over several casts
    // does not find the previous hit in it when the binding reports a miss and writes nothing.
    hitInfo = RaycastHit{};
    return s_Binding(&origin, &direction, &hitInfo, distance, layerMask, triggers) != 0;
}

zembla::Ref<zembla::Array<RaycastHit>> Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask,
                                                           QueryTriggerInteraction triggers)
{
    // Unpacks the ray and hands over to the vector overload, so both forms share the one
    // conversion of the trigger enum below.
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

zembla::Ref<zembla::Array<RaycastHit>> Physics::RaycastAll(Vector3 origin, Vector3 direction,
                                                           float maxDistance, int32_t layerMask,
                                                           QueryTriggerInteraction triggers)
{
    return INTERNAL_CALL_RaycastAll(origin, direction, maxDistance, layerMask,
                                    static_cast<int32_t>(triggers));
}

zembla::Ref<zembla::Array<RaycastHit>> Physics::INTERNAL_CALL_RaycastAll(Vector3& origin, Vector3& direction,
                                                                         float maxDistance, int32_t layerMask,
                                                                         int32_t triggers)
{
    static constinit zembla::BindingSlot<Physics_INTERNAL_CALL_RaycastAll::Function> s_Binding{
        "OrvexEngine.Physics::INTERNAL_CALL_RaycastAll(OrvexEngine.Vector3&,OrvexEngine.Vector3&,System.Single,"
        "System.Int32,OrvexEngine.QueryTriggerInteraction)"};
    // The array comes back as a raw pointer and is wrapped without a check or a change of order,
    // so callers get exactly what the binding returned.
    return zembla::Ref<zembla::Array<RaycastHit>>(
        s_Binding(&origin, &direction, maxDistance, layerMask, triggers));
}

void Collider::set_enabled(bool value)
{
    static constinit zembla::BindingSlot<Collider_set_enabled::Function> s_Binding{
        "OrvexEngine.Collider::set_enabled(System.Boolean)"};
    // The binding declares an int32_t parameter, so the flag is sent as exactly 1 or 0.
    s_Binding(this, value ? 1 : 0);
}

void Collider::set_sharedMaterial(zembla::Ref<PhysicMaterial> value)
{
    static constinit zembla::BindingSlot<Collider_set_sharedMaterial::Function> s_Binding{
        "OrvexEngine.Collider::set_sharedMaterial(OrvexEngine.PhysicMaterial)"};
    // Passes the raw pointer for the length of the call; the by-value Ref parameter exists until
    // the method returns.
    s_Binding(this, value.Get());
}

zembla::Ref<PhysicMaterial> Collider::get_sharedMaterial()
{
    static constinit zembla::BindingSlot<Collider_get_sharedMaterial::Function> s_Binding{
        "OrvexEngine.Collider::get_sharedMaterial()"};
    return zembla::Ref<PhysicMaterial>(s_Binding(this));
}

zembla::Ref<Rigidbody> Collider::get_attachedRigidbody()
{
    static constinit zembla::BindingSlot<Collider_get_attachedRigidbody::Function> s_Binding{
        "OrvexEngine.Collider::get_attachedRigidbody()"};
    // The binding is declared as returning Component*, because Rigidbody is only forward-declared
    // where the bindings are listed. The downcast compiles here because Colliders.h supplies the
    // full class. It is a static_cast, so the type is not checked at run time: the binding has to
    // return a Rigidbody or null, and null stays null.
    return zembla::Ref<Rigidbody>(static_cast<Rigidbody*>(s_Binding(this)));
}

Bounds Collider::get_bounds()
{
    // Starts from a value-initialised struct, so the result is defined even if the binding leaves
    // the out parameter alone.
    Bounds bounds{};
    INTERNAL_get_bounds(bounds);
    return bounds;
}

void Collider::INTERNAL_get_bounds(Bounds& value)
{
    static constinit zembla::BindingSlot<Collider_INTERNAL_get_bounds::Function> s_Binding{
        "OrvexEngine.Collider::INTERNAL_get_bounds(OrvexEngine.Bounds&)"};
    // The binding fills the caller's struct in place through this pointer; there is no return
    // value to test.
    s_Binding(this, &value);
}

bool Collider::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance)
{
    // The ray is this call's own copy, so it can go on by reference without exposing the caller's
    // ray to the binding.
    return INTERNAL_CALL_Internal_Raycast(zembla::Ref<Collider>(this), ray, hitInfo, maxDistance);
}

// A static function that takes the collider as an explicit first argument, which is why the
// signature string below lists OrvexEngine.Collider first. Unlike the scene-wide casts it has no
// layer mask or trigger setting.
bool Collider::INTERNAL_CALL_Internal_Raycast(zembla::Ref<Collider> self, Ray& ray, RaycastHit& hitInfo,
                                              float maxDistance)
{
    static constinit zembla::BindingSlot<Collider_INTERNAL_CALL_Internal_Raycast::Function> s_Binding{
        "OrvexEngine.Collider::INTERNAL_CALL_Internal_Raycast(OrvexEngine.Collider,OrvexEngine.Ray&,"
        "OrvexEngine.RaycastHit&,System.Single)"};
    // Same rule as for the scene-wide cast: old contents of the record must not outlive a miss.
    hitInfo = RaycastHit{};
    return s_Binding(self.Get(), &ray, &hitInfo, maxDistance) != 0;
}

// Describes a sealed handle type with no fields or methods of its own; materials are only passed
// around by reference here.
void ZemblaDescribe(zembla::ClassBuilder<PhysicMaterial>& c)
{
    c.Name("OrvexEngine", "PhysicMaterial")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}
ZEMBLA_REGISTER(PhysicMaterial);

void ZemblaDescribe(zembla::ClassBuilder<Collider>& c)
{
    c.Name("OrvexEngine", "Collider").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    // SpecialName marks the get_ and set_ methods as accessors in the metadata, in contrast to
    // ordinary methods.
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&Collider::set_enabled>("set_enabled", kAccessor);
    c.Method<&Collider::get_attachedRigidbody>("get_attachedRigidbody", kAccessor);
    c.Method<&Collider::set_sharedMaterial>("set_sharedMaterial", kAccessor);
    c.Method<&Collider::get_sharedMaterial>("get_sharedMaterial", kAccessor);
    c.Method<&Collider::get_bounds>("get_bounds", kAccessor);
    // Public in C++ but described as private, so reflection reports it as an internal entry point.
    c.Method<&Collider::INTERNAL_CALL_Internal_Raycast>("INTERNAL_CALL_Internal_Raycast",
                                                        zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(Collider);

void ZemblaDescribe(zembla::ClassBuilder<Physics>& c)
{
    c.Name("OrvexEngine", "Physics")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // The method's address can be taken without a cast because its name has a single overload;
    // registering one of the four Raycast overloads would need a static_cast to select it, as with
    // overloaded constructors.
    c.Method<&Physics::INTERNAL_CALL_Internal_Raycast>("INTERNAL_CALL_Internal_Raycast",
                                                       zembla::kMethodAttrPrivate);
    c.Method<&Physics::INTERNAL_CALL_Internal_RaycastTest>("INTERNAL_CALL_Internal_RaycastTest",
                                                           zembla::kMethodAttrPrivate);
    c.Method<&Physics::INTERNAL_CALL_RaycastAll>("INTERNAL_CALL_RaycastAll", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(Physics);
} // namespace OrvexEngine
