#include "managed/OrvexEngine/Physics.h"

#include "Platform/Zembla/BindingSlot.h"

namespace OrvexEngine
{
bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float distance, int32_t layerMask,
                      QueryTriggerInteraction triggers)
{
    return INTERNAL_CALL_Internal_Raycast(ray.origin, ray.direction, hitInfo, distance, layerMask, triggers);
}

bool Physics::INTERNAL_CALL_Internal_Raycast(Vector3& origin, Vector3& direction, RaycastHit& hitInfo, float distance,
                                             int32_t layerMask, int32_t triggers)
{
    static constinit zembla::BindingSlot<Physics_Internal_Raycast::Function> s_Binding{
        "OrvexEngine.Physics::INTERNAL_CALL_Internal_Raycast(OrvexEngine.Vector3&,OrvexEngine.Vector3&,"
        "OrvexEngine.RaycastHit&,System.Single,System.Int32,OrvexEngine.QueryTriggerInteraction)"};
    hitInfo = RaycastHit{};
    return s_Binding(&origin, &direction, &hitInfo, distance, layerMask, triggers) != 0;
}

zembla::Ref<zembla::Array<RaycastHit>> Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask,
                                                           QueryTriggerInteraction triggers)
{
    return INTERNAL_CALL_RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

zembla::Ref<zembla::Array<RaycastHit>> Physics::INTERNAL_CALL_RaycastAll(Vector3& origin, Vector3& direction,
                                                                         float maxDistance, int32_t layerMask,
                                                                         int32_t triggers)
{
    static constinit zembla::BindingSlot<Physics_INTERNAL_CALL_RaycastAll::Function> s_Binding{
        "OrvexEngine.Physics::INTERNAL_CALL_RaycastAll(OrvexEngine.Vector3&,OrvexEngine.Vector3&,System.Single,"
        "System.Int32,OrvexEngine.QueryTriggerInteraction)"};
    return zembla::Ref<zembla::Array<RaycastHit>>(s_Binding(&origin, &direction, maxDistance, layerMask, triggers));
}

void Collider::set_enabled(bool value)
{
    static constinit zembla::BindingSlot<Collider_set_enabled::Function> s_Binding{
        "OrvexEngine.Collider::set_enabled(System.Boolean)"};
    s_Binding(this, value ? 1 : 0);
}

void Collider::set_sharedMaterial(zembla::Ref<Object> value)
{
    static constinit zembla::BindingSlot<Collider_set_sharedMaterial::Function> s_Binding{
        "OrvexEngine.Collider::set_sharedMaterial(OrvexEngine.PhysicMaterial)"};
    s_Binding(this, value.Get());
}

bool Collider::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance)
{
    return INTERNAL_CALL_Internal_Raycast(zembla::Ref<Collider>(this), ray, hitInfo, maxDistance);
}

bool Collider::INTERNAL_CALL_Internal_Raycast(zembla::Ref<Collider> self, Ray& ray, RaycastHit& hitInfo, float maxDistance)
{
    static constinit zembla::BindingSlot<Collider_INTERNAL_CALL_Internal_Raycast::Function> s_Binding{
        "OrvexEngine.Collider::INTERNAL_CALL_Internal_Raycast(OrvexEngine.Collider,OrvexEngine.Ray&,"
        "OrvexEngine.RaycastHit&,System.Single)"};
    hitInfo = RaycastHit{};
    return s_Binding(self.Get(), &ray, &hitInfo, maxDistance) != 0;
}

void ZemblaDescribe(zembla::ClassBuilder<Collider>& c)
{
    c.Name("OrvexEngine", "Collider").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.Method<&Collider::set_enabled>("set_enabled", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&Collider::INTERNAL_CALL_Internal_Raycast>("INTERNAL_CALL_Internal_Raycast", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(Collider);

void ZemblaDescribe(zembla::ClassBuilder<Physics>& c)
{
    c.Name("OrvexEngine", "Physics").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&Physics::INTERNAL_CALL_Internal_Raycast>("INTERNAL_CALL_Internal_Raycast", zembla::kMethodAttrPrivate);
    c.Method<&Physics::INTERNAL_CALL_RaycastAll>("INTERNAL_CALL_RaycastAll", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(Physics);
} // namespace OrvexEngine
