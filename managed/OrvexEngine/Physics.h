#pragma once

// OrvexEngine.Physics, Collider and PhysicMaterial: ray casts against the
// colliders of the scene and the colliders' materials, through the physics
// bindings. The hit record is managed/OrvexEngine/Physics/RaycastHit.h.

#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "managed/OrvexEngine/Physics/RaycastHit.h"

namespace OrvexEngine
{
// The scripts' handle of the core's physics material asset (friction and
// bounciness of 3D colliders).
class PhysicMaterial final : public Object
{
    ZEMBLA_CLASS(PhysicMaterial, Object)
};

ORVEX_NATIVE_BINDING(Collider_set_enabled, void (*)(Component*, int32_t));
ORVEX_NATIVE_BINDING(Collider_set_sharedMaterial, void (*)(Component*, PhysicMaterial*));
ORVEX_NATIVE_BINDING(Collider_get_sharedMaterial, PhysicMaterial* (*)(Component*));
ORVEX_NATIVE_BINDING(Collider_INTERNAL_CALL_Internal_Raycast,
                     int32_t (*)(Component*, Ray*, RaycastHit*, float));
ORVEX_NATIVE_BINDING(Collider_get_attachedRigidbody, Component* (*)(Component*));
ORVEX_NATIVE_BINDING(Collider_INTERNAL_get_bounds, void (*)(Component*, Bounds*));

class Rigidbody;

class Collider : public Component
{
    ZEMBLA_CLASS(Collider, Component)
public:
    // Switches the collider on or off.
    void set_enabled(bool value);
    // The collider's physics material (null for the default one).
    void set_sharedMaterial(zembla::Ref<PhysicMaterial> value);
    zembla::Ref<PhysicMaterial> get_sharedMaterial();
    // The body the collider belongs to (null for a static collider).
    zembla::Ref<Rigidbody> get_attachedRigidbody();
    // The collider's world-space bounds.
    Bounds get_bounds();
    void INTERNAL_get_bounds(Bounds& value);
    // True when the ray hits this collider (and no other) within the
    // distance; the hit record is filled then.
    bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance);
    static bool INTERNAL_CALL_Internal_Raycast(zembla::Ref<Collider> self, Ray& ray, RaycastHit& hitInfo,
                                               float maxDistance);
};

ORVEX_NATIVE_BINDING(Physics_Internal_Raycast,
                     int32_t (*)(Vector3*, Vector3*, RaycastHit*, float, int32_t, int32_t));
ORVEX_NATIVE_BINDING(Physics_INTERNAL_CALL_Internal_RaycastTest,
                     int32_t (*)(Vector3*, Vector3*, float, int32_t, int32_t));
ORVEX_NATIVE_BINDING(Physics_INTERNAL_CALL_RaycastAll,
                     zembla::Array<RaycastHit>* (*)(Vector3*, Vector3*, float, int32_t, int32_t));

// How a cast treats trigger colliders: the global setting, never or always.
enum class QueryTriggerInteraction : int32_t
{
    UseGlobal = 0,
    Ignore = 1,
    Collide = 2,
};

class Physics final : public zembla::Object
{
    ZEMBLA_CLASS(Physics, zembla::Object)
public:
    // Every layer but "Ignore Raycast".
    static constexpr int32_t DefaultRaycastLayers = ~(1 << 2);

    // True when the ray hits a collider within the distance on the layers.
    static bool Raycast(Ray ray, float distance, int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, float distance,
                        int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // True when the ray hits a collider within the distance on the layers;
    // the hit record is filled then.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance,
                        int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float distance,
                        int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray within the distance on the layers, in no
    // particular order.
    static zembla::Ref<zembla::Array<RaycastHit>>
    RaycastAll(Ray ray, float maxDistance, int32_t layerMask = DefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static zembla::Ref<zembla::Array<RaycastHit>>
    RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask = DefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The ray's origin and direction are the caller's own copies (the
    // overloads take them by value): they reach the binding as they stand.
    static bool Internal_Raycast(Vector3& origin, Vector3& direction, RaycastHit& hitInfo, float distance,
                                 int32_t layerMask, QueryTriggerInteraction triggers);
    static bool Internal_RaycastTest(Vector3& origin, Vector3& direction, float distance, int32_t layerMask,
                                     QueryTriggerInteraction triggers);
    static bool INTERNAL_CALL_Internal_RaycastTest(Vector3& origin, Vector3& direction, float distance,
                                                   int32_t layerMask, int32_t triggers);
    static zembla::Ref<zembla::Array<RaycastHit>>
    INTERNAL_CALL_RaycastAll(Vector3& origin, Vector3& direction, float maxDistance, int32_t layerMask,
                             int32_t triggers);
    static bool INTERNAL_CALL_Internal_Raycast(Vector3& origin, Vector3& direction, RaycastHit& hitInfo,
                                               float distance, int32_t layerMask, int32_t triggers);
};
} // namespace OrvexEngine
