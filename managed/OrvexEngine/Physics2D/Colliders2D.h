#pragma once

// The scripts' handles on the core's 2D collider shapes and their material:
// the offset every shape shares, a box's size, a polygon's outline and an
// edge chain's points. Enabling is the behaviour's. Everything goes through
// the 2D physics bindings.

#include "Platform/Zembla/corlib/Array.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Vector.h"

namespace OrvexEngine
{
// The scripts' handle of the core's 2D physics material asset (friction and
// bounciness of 2D colliders).
class PhysicsMaterial2D final : public Object
{
    ZEMBLA_CLASS(PhysicsMaterial2D, Object)
};

ORVEX_NATIVE_BINDING(Collider2DShape_Vector2ByRef, void (*)(Component*, Vector2*));
ORVEX_NATIVE_BINDING(Collider2D_set_sharedMaterial, void (*)(Component*, PhysicsMaterial2D*));
ORVEX_NATIVE_BINDING(Collider2D_get_sharedMaterial, PhysicsMaterial2D* (*)(Component*));
ORVEX_NATIVE_BINDING(Collider2D_get_attachedRigidbody, Component* (*)(Component*));
ORVEX_NATIVE_BINDING(Collider2DShape_SetPoints, void (*)(Component*, zembla::Array<Vector2>*));

class Collider2D : public Behaviour
{
    ZEMBLA_CLASS(Collider2D, Behaviour)
public:
    void set_offset(Vector2 value);
    // The collider's 2D physics material (null for the default one).
    void set_sharedMaterial(zembla::Ref<PhysicsMaterial2D> value);
    zembla::Ref<PhysicsMaterial2D> get_sharedMaterial();
    // The 2D body the collider belongs to (null for a static collider).
    zembla::Ref<Component> get_attachedRigidbody();
};

class BoxCollider2D final : public Collider2D
{
    ZEMBLA_CLASS(BoxCollider2D, Collider2D)
public:
    void set_size(Vector2 value);
};

// A closed outline; fewer than three points are refused by the core.
class PolygonCollider2D final : public Collider2D
{
    ZEMBLA_CLASS(PolygonCollider2D, Collider2D)
public:
    void set_points(zembla::Ref<zembla::Array<Vector2>> value);
};

// An open chain; fewer than two points log an error and keep the old ones.
class EdgeCollider2D final : public Collider2D
{
    ZEMBLA_CLASS(EdgeCollider2D, Collider2D)
public:
    void set_points(zembla::Ref<zembla::Array<Vector2>> value);
};
} // namespace OrvexEngine
