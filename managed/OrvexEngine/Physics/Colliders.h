#pragma once

// The scripts' handles on the core's 3D collider shapes and bodies: a box's
// centre and size, a mesh collider's mesh and convex switch, a body's centre
// of mass. Everything goes through the physics bindings.

#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/Physics.h"

namespace OrvexEngine
{
ORVEX_NATIVE_BINDING(ColliderShape_BoolSetter, void (*)(Component*, int32_t));
ORVEX_NATIVE_BINDING(ColliderShape_Vector3ByRef, void (*)(Component*, Vector3*));
ORVEX_NATIVE_BINDING(ColliderShape_SetObject, void (*)(Component*, Object*));
ORVEX_NATIVE_BINDING(ColliderShape_GetObject, Object* (*)(Component*));

class BoxCollider final : public Collider
{
    ZEMBLA_CLASS(BoxCollider, Collider)
public:
    Vector3 get_center();
    void set_center(Vector3 value);
    Vector3 get_size();
    void set_size(Vector3 value);
};

class MeshCollider final : public Collider
{
    ZEMBLA_CLASS(MeshCollider, Collider)
public:
    zembla::Ref<Mesh> get_sharedMesh();
    void set_sharedMesh(zembla::Ref<Mesh> value);
    void set_convex(bool value);
    // Obsolete: the setting has no effect.
    void set_smoothSphereCollisions(bool value);
};

class Rigidbody final : public Component
{
    ZEMBLA_CLASS(Rigidbody, Component)
public:
    void set_centerOfMass(Vector3 value);
};
} // namespace OrvexEngine
