#include "managed/OrvexEngine/Physics.h"

#include "Platform/Zembla/BindingSlot.h"

namespace OrvexEngine
{
bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float distance, int32_t layerMask)
{
    return INTERNAL_CALL_Internal_Raycast(ray.origin, ray.direction, hitInfo, distance, layerMask);
}

bool Physics::INTERNAL_CALL_Internal_Raycast(Vector3& origin, Vector3& direction, RaycastHit& hitInfo, float distance,
                                             int32_t layerMask)
{
    static constinit zembla::BindingSlot<Physics_Internal_Raycast::Function> s_Binding{
        "OrvexEngine.Physics::INTERNAL_CALL_Internal_Raycast(OrvexEngine.Vector3&,OrvexEngine.Vector3&,"
        "OrvexEngine.RaycastHit&,System.Single,System.Int32)"};
    hitInfo = RaycastHit{};
    return s_Binding(&origin, &direction, &hitInfo, distance, layerMask);
}

void ZemblaDescribe(zembla::ClassBuilder<Collider>& c)
{
    c.Name("OrvexEngine", "Collider").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(Collider);

void ZemblaDescribe(zembla::ClassBuilder<RaycastHit>& c)
{
    c.Name("OrvexEngine", "RaycastHit").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, RaycastHit, m_Point, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit, m_Normal, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit, m_FaceID, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit, m_Distance, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit, m_UV, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit, m_Collider, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(RaycastHit);

void ZemblaDescribe(zembla::ClassBuilder<Physics>& c)
{
    c.Name("OrvexEngine", "Physics").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&Physics::INTERNAL_CALL_Internal_Raycast>("INTERNAL_CALL_Internal_Raycast", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(Physics);
} // namespace OrvexEngine
