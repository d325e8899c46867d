/*
 * Script-side setters and getters for 2D colliders, each a thin call into the physics core through
 * its own binding slot. No shape data is kept on these objects: a value set here goes straight to
 * the core, and a getter asks the core again each time. The descriptions further down register the
 * material first, then the base collider, then the three shapes derived from it.
 */
#include "managed/OrvexEngine/Physics2D/Colliders2D.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;

void Collider2D::set_offset(Vector2 value)
{
    // The slot type gives only the signature, which set_size shares; the string is what selects
    // the native function. Being constinit, the slot is set up before any code runs, so calls pay
    // for no initialisation guard.
    static constinit BindingSlot<Collider2DShape_Vector2ByRef::Function> s_Binding{
        "OrvexEngine.Collider2D::INTERNAL_set_offset(OrvexEngine.Vector2&)"};
    // The binding takes the vector by address. It points at this call's own parameter, so the
    // pointer is good only until the call returns.
    s_Binding(this, &value);
}

void Collider2D::set_sharedMaterial(Ref<PhysicsMaterial2D> value)
{
    static constinit BindingSlot<Collider2D_set_sharedMaterial::Function> s_Binding{
        "OrvexEngine.Collider2D::set_sharedMaterial(OrvexEngine.PhysicsMaterial2D)"};
    // A null reference goes through as a null pointer, which is how a script asks for the default
    // material.
    s_Binding(this, value.Get());
}

Ref<PhysicsMaterial2D> Collider2D::get_sharedMaterial()
{
    static constinit BindingSlot<Collider2D_get_sharedMaterial::Function> s_Binding{
        "OrvexEngine.Collider2D::get_sharedMaterial()"};
    return Ref<PhysicsMaterial2D>(s_Binding(this));
}

Ref<Component> Collider2D::get_attachedRigidbody()
{
    static constinit BindingSlot<Collider2D_get_attachedRigidbody::Function> s_Binding{
        "OrvexEngine.Collider2D::get_attachedRigidbody()"};
    return Ref<Component>(s_Binding(this));
}

void BoxCollider2D::set_size(Vector2 value)
{
    static constinit BindingSlot<Collider2DShape_Vector2ByRef::Function> s_Binding{
        "OrvexEngine.BoxCollider2D::INTERNAL_set_size(OrvexEngine.Vector2&)"};
    s_Binding(this, &value);
}

void PolygonCollider2D::set_points(Ref<zembla::Array<Vector2>> value)
{
    // Polygon and edge share one signature type but bind to different names, so a mix-up between
    // the two strings would still compile.
    static constinit BindingSlot<Collider2DShape_SetPoints::Function> s_Binding{
        "OrvexEngine.PolygonCollider2D::set_points(OrvexEngine.Vector2[])"};
    s_Binding(this, value.Get());
}

void EdgeCollider2D::set_points(Ref<zembla::Array<Vector2>> value)
{
    static constinit BindingSlot<Collider2DShape_SetPoints::Function> s_Binding{
        "OrvexEngine.EdgeCollider2D::set_points(OrvexEngine.Vector2[])"};
    s_Binding(this, value.Get());
}

namespace
{
// SpecialName marks the methods as property accessors, so the runtime's metadata treats "set_size"
// and its kin as parts of a property and not as plain methods.
constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
}

void ZemblaDescribe(zembla::ClassBuilder<PhysicsMaterial2D>& c)
{
    // The material registers no methods: here it is only a handle that colliders take and return.
    c.Name("OrvexEngine", "PhysicsMaterial2D")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}
ZEMBLA_REGISTER(PhysicsMaterial2D);

void ZemblaDescribe(zembla::ClassBuilder<Collider2D>& c)
{
    // Left unsealed, unlike the other types here, because the box, polygon and edge colliders
    // derive from it.
    c.Name("OrvexEngine", "Collider2D").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.Method<&Collider2D::set_offset>("set_offset", kAccessor);
    c.Method<&Collider2D::get_attachedRigidbody>("get_attachedRigidbody", kAccessor);
    c.Method<&Collider2D::set_sharedMaterial>("set_sharedMaterial", kAccessor);
    c.Method<&Collider2D::get_sharedMaterial>("get_sharedMaterial", kAccessor);
}
ZEMBLA_REGISTER(Collider2D);

void ZemblaDescribe(zembla::ClassBuilder<BoxCollider2D>& c)
{
    c.Name("OrvexEngine", "BoxCollider2D")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&BoxCollider2D::set_size>("set_size", kAccessor);
}
ZEMBLA_REGISTER(BoxCollider2D);

void ZemblaDescribe(zembla::ClassBuilder<PolygonCollider2D>& c)
{
    c.Name("OrvexEngine", "PolygonCollider2D")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&PolygonCollider2D::set_points>("set_points", kAccessor);
}
ZEMBLA_REGISTER(PolygonCollider2D);

void ZemblaDescribe(zembla::ClassBuilder<EdgeCollider2D>& c)
{
    c.Name("OrvexEngine", "EdgeCollider2D")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&EdgeCollider2D::set_points>("set_points", kAccessor);
}
ZEMBLA_REGISTER(EdgeCollider2D);
} // namespace OrvexEngine
