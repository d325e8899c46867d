/*
 * Implements the shape and body properties of box colliders, mesh colliders and rigid bodies as
 * direct calls into the physics bindings. No value is cached in the handles: a getter asks the
 * binding each time and a setter passes its value straight on. Vectors cross by address, objects
 * as raw pointers and flags as integers. The describe functions then register the three sealed
 * types and their accessors.
 */
#include "managed/OrvexEngine/Physics/Colliders.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;

Vector3 BoxCollider::get_center()
{
    // Vector getters and setters share this one function type, so the compiler cannot tell them
    // apart. Only the name in the string decides whether the binding reads or writes the vector,
    // and a swapped get or set would still compile.
    static constinit BindingSlot<ColliderShape_Vector3ByRef::Function> s_Binding{
        "OrvexEngine.BoxCollider::INTERNAL_get_center(OrvexEngine.Vector3&)"};
    Vector3 center{};
    s_Binding(this, &center);
    return center;
}

void BoxCollider::set_center(Vector3 value)
{
    static constinit BindingSlot<ColliderShape_Vector3ByRef::Function> s_Binding{
        "OrvexEngine.BoxCollider::INTERNAL_set_center(OrvexEngine.Vector3&)"};
    // The address is that of the by-value parameter, so anything the binding writes there stays
    // out of the caller's vector.
    s_Binding(this, &value);
}

Vector3 BoxCollider::get_size()
{
    static constinit BindingSlot<ColliderShape_Vector3ByRef::Function> s_Binding{
        "OrvexEngine.BoxCollider::INTERNAL_get_size(OrvexEngine.Vector3&)"};
    Vector3 size{};
    s_Binding(this, &size);
    return size;
}

void BoxCollider::set_size(Vector3 value)
{
    static constinit BindingSlot<ColliderShape_Vector3ByRef::Function> s_Binding{
        "OrvexEngine.BoxCollider::INTERNAL_set_size(OrvexEngine.Vector3&)"};
    s_Binding(this, &value);
}

Ref<Mesh> MeshCollider::get_sharedMesh()
{
    static constinit BindingSlot<ColliderShape_GetObject::Function> s_Binding{
        "OrvexEngine.MeshCollider::get_sharedMesh()"};
    // The shared getter type returns a plain Object*, so the result has to be converted to a Mesh
    // reference here.
    return Ref<Mesh>::FromObject(s_Binding(this));
}

void MeshCollider::set_sharedMesh(Ref<Mesh> value)
{
    static constinit BindingSlot<ColliderShape_SetObject::Function> s_Binding{
        "OrvexEngine.MeshCollider::set_sharedMesh(OrvexEngine.Mesh)"};
    s_Binding(this, value.Get());
}

void MeshCollider::set_convex(bool value)
{
    static constinit BindingSlot<ColliderShape_BoolSetter::Function> s_Binding{
        "OrvexEngine.MeshCollider::set_convex(System.Boolean)"};
    s_Binding(this, value ? 1 : 0);
}

// Drops its argument and reaches no binding. It stays registered below, so lookups by name still
// find the method.
void MeshCollider::set_smoothSphereCollisions(bool) {}

void Rigidbody::set_centerOfMass(Vector3 value)
{
    static constinit BindingSlot<ColliderShape_Vector3ByRef::Function> s_Binding{
        "OrvexEngine.Rigidbody::INTERNAL_set_centerOfMass(OrvexEngine.Vector3&)"};
    s_Binding(this, &value);
}

void ZemblaDescribe(zembla::ClassBuilder<BoxCollider>& c)
{
    c.Name("OrvexEngine", "BoxCollider")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&BoxCollider::get_center>("get_center", kAccessor);
    c.Method<&BoxCollider::set_center>("set_center", kAccessor);
    c.Method<&BoxCollider::get_size>("get_size", kAccessor);
    c.Method<&BoxCollider::set_size>("set_size", kAccessor);
}
ZEMBLA_REGISTER(BoxCollider);

void ZemblaDescribe(zembla::ClassBuilder<MeshCollider>& c)
{
    c.Name("OrvexEngine", "MeshCollider")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&MeshCollider::get_sharedMesh>("get_sharedMesh", kAccessor);
    c.Method<&MeshCollider::set_sharedMesh>("set_sharedMesh", kAccessor);
    c.Method<&MeshCollider::set_convex>("set_convex", kAccessor);
    c.Method<&MeshCollider::set_smoothSphereCollisions>("set_smoothSphereCollisions", kAccessor);
}
ZEMBLA_REGISTER(MeshCollider);

void ZemblaDescribe(zembla::ClassBuilder<Rigidbody>& c)
{
    c.Name("OrvexEngine", "Rigidbody")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // With a single method to register, the accessor flags are written out in place.
    c.Method<&Rigidbody::set_centerOfMass>("set_centerOfMass",
                                           zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(Rigidbody);
} // namespace OrvexEngine
