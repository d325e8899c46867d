#include "managed/OrvexEngine/Physics/RaycastHit.h"

namespace OrvexEngine
{
void ZemblaDescribe(zembla::ClassBuilder<RaycastHit>& c)
{
    c.Name("OrvexEngine", "RaycastHit").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, RaycastHit, m_Point, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit, m_Normal, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit, m_FaceID, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit, m_Distance, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit, m_UV, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit, m_Collider, zembla::kFieldAttrPrivate);
    c.Method<&RaycastHit::get_point>("get_point", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit::get_normal>("get_normal", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit::get_distance>("get_distance", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit::get_triangleIndex>("get_triangleIndex", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit::get_barycentricCoordinate>("get_barycentricCoordinate", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit::get_collider>("get_collider", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(RaycastHit);
} // namespace OrvexEngine
