#pragma once

// OrvexEngine.Physics, Collider and RaycastHit: ray casts against the
// colliders of the scene. The native side of the cast belongs to the physics
// bindings; until they register it, a cast raises MissingMethodException
// naming the binding.

#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Math/Vector.h"

namespace OrvexEngine
{
class Collider : public Component
{
    ZEMBLA_CLASS(Collider, Component)
};

// The managed record a cast fills.
struct RaycastHit
{
    ZEMBLA_VALUE_TYPE(RaycastHit)

    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_FaceID;
    float m_Distance;
    Vector2 m_UV;
    zembla::Ref<Collider> m_Collider;

    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    zembla::Ref<Collider> get_collider() const { return m_Collider; }
};

ORVEX_NATIVE_BINDING(Physics_Internal_Raycast, bool (*)(Vector3*, Vector3*, RaycastHit*, float, int32_t));

class Physics final : public zembla::Object
{
    ZEMBLA_CLASS(Physics, zembla::Object)
public:
    // Every layer but "Ignore Raycast".
    static constexpr int32_t kDefaultRaycastLayers = ~(1 << 2);

    // True when the ray hits a collider within the distance on the layers;
    // the hit record is filled then.
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float distance, int32_t layerMask = kDefaultRaycastLayers);
    static bool INTERNAL_CALL_Internal_Raycast(Vector3& origin, Vector3& direction, RaycastHit& hitInfo,
                                               float distance, int32_t layerMask);
};
} // namespace OrvexEngine
