#include "managed/OrvexEngine/Physics/Collision.h"

namespace OrvexEngine
{
void ZemblaDescribe(zembla::ClassBuilder<ContactPoint>& c)
{
    c.Name("OrvexEngine", "ContactPoint").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, ContactPoint, m_Point, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ContactPoint, m_Normal, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ContactPoint, m_ThisColliderInstanceID, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ContactPoint, m_OtherColliderInstanceID, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(ContactPoint);

void ZemblaDescribe(zembla::ClassBuilder<Collision>& c)
{
    c.Name("OrvexEngine", "Collision").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, Collision, m_Impulse, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Collision, m_RelativeVelocity, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Collision, m_Rigidbody, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Collision, m_Collider, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Collision, m_Contacts, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(Collision);

void ZemblaDescribe(zembla::ClassBuilder<ControllerColliderHit>& c)
{
    c.Name("OrvexEngine", "ControllerColliderHit").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, ControllerColliderHit, m_Controller, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ControllerColliderHit, m_Collider, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ControllerColliderHit, m_Point, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ControllerColliderHit, m_Normal, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ControllerColliderHit, m_MoveDirection, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ControllerColliderHit, m_MoveLength, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ControllerColliderHit, m_Push, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(ControllerColliderHit);
} // namespace OrvexEngine
