/*
 * Resolves the body, transform and game object behind 2D hits and collisions, and registers the
 * three 2D value types with the runtime. A ray hit stores only its collider, so its body is
 * fetched from the core on demand; a collision stores both sides and reads them directly. Both
 * then use the shared rule that prefers a living body over the collider.
 */
#include "managed/OrvexEngine/Physics2D/Physics2DTypes.h"

#include "managed/OrvexEngine/Physics/ContactSides.h"
#include "managed/OrvexEngine/Physics2D/Colliders2D.h"

namespace OrvexEngine
{
zembla::Ref<Component> RaycastHit2D::get_rigidbody() const
{
    // A miss leaves the collider null and a destroyed one fails the same test, so both end here
    // without a call into the core.
    if (!Object::op_Implicit(m_Collider.Get()))
        return {};
    // The cast is unchecked: m_Collider is declared as Component but must hold a Collider2D.
    return static_cast<Collider2D*>(m_Collider.Get())->get_attachedRigidbody();
}

zembla::Ref<Transform> RaycastHit2D::get_transform() const
{
    // The body is reachable only through the collider, so once the collider is destroyed the
    // result is null even if the body lives on.
    zembla::Ref<Component> body = get_rigidbody();
    return TransformOfSide(body.Get(), m_Collider.Get());
}

zembla::Ref<Transform> Collision2D::get_transform() const
{
    // Both sides were stored with the collision, so a living body still answers after its collider
    // is destroyed. If the body is dead and the collider alive, the collider's transform is
    // returned.
    return TransformOfSide(m_Rigidbody.Get(), m_Collider.Get());
}

zembla::Ref<GameObject> Collision2D::get_gameObject() const
{
    // Follows the same choice as get_transform, so the two agree on the side as long as neither
    // object dies between the calls.
    return GameObjectOfSide(m_Rigidbody.Get(), m_Collider.Get());
}

void ZemblaDescribe(zembla::ClassBuilder<RaycastHit2D>& c)
{
    c.Name("OrvexEngine", "RaycastHit2D").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    // Fields are listed in declaration order, with the collider reference last as in the native
    // record. Keep this list and the struct in step when either changes.
    ZEMBLA_FIELD(c, RaycastHit2D, m_Centroid, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit2D, m_Point, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit2D, m_Normal, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit2D, m_Distance, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit2D, m_Fraction, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit2D, m_Collider, zembla::kFieldAttrPrivate);
    c.Method<&RaycastHit2D::get_centroid>("get_centroid", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit2D::get_point>("get_point", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit2D::get_normal>("get_normal", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit2D::get_distance>("get_distance", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit2D::get_fraction>("get_fraction", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit2D::get_collider>("get_collider", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit2D::get_rigidbody>("get_rigidbody", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit2D::get_transform>("get_transform", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(RaycastHit2D);

void ZemblaDescribe(zembla::ClassBuilder<ContactPoint2D>& c)
{
    c.Name("OrvexEngine", "ContactPoint2D").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, ContactPoint2D, m_Point, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ContactPoint2D, m_Normal, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ContactPoint2D, m_Collider, zembla::kFieldAttrPrivate);
    // A contact carries two collider references, and both are registered as fields like the plain
    // vectors before them.
    ZEMBLA_FIELD(c, ContactPoint2D, m_OtherCollider, zembla::kFieldAttrPrivate);
    c.Method<&ContactPoint2D::get_point>("get_point", zembla::kMethodAttrPublic);
    c.Method<&ContactPoint2D::get_normal>("get_normal", zembla::kMethodAttrPublic);
    c.Method<&ContactPoint2D::get_collider>("get_collider", zembla::kMethodAttrPublic);
    c.Method<&ContactPoint2D::get_otherCollider>("get_otherCollider", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(ContactPoint2D);

void ZemblaDescribe(zembla::ClassBuilder<Collision2D>& c)
{
    // Unlike the hit and the contact, this is a class, so scripts share one object by reference
    // instead of copying it.
    c.Name("OrvexEngine", "Collision2D").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, Collision2D, m_Rigidbody, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Collision2D, m_Collider, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Collision2D, m_Contacts, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Collision2D, m_RelativeVelocity, zembla::kFieldAttrPrivate);
    // Stored as a byte, not a bool; get_enabled turns any nonzero value into true.
    ZEMBLA_FIELD(c, Collision2D, m_Enabled, zembla::kFieldAttrPrivate);
    c.Method<&Collision2D::get_rigidbody>("get_rigidbody", zembla::kMethodAttrPublic);
    c.Method<&Collision2D::get_collider>("get_collider", zembla::kMethodAttrPublic);
    c.Method<&Collision2D::get_contacts>("get_contacts", zembla::kMethodAttrPublic);
    c.Method<&Collision2D::get_relativeVelocity>("get_relativeVelocity", zembla::kMethodAttrPublic);
    c.Method<&Collision2D::get_enabled>("get_enabled", zembla::kMethodAttrPublic);
    c.Method<&Collision2D::get_transform>("get_transform", zembla::kMethodAttrPublic);
    c.Method<&Collision2D::get_gameObject>("get_gameObject", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(Collision2D);
} // namespace OrvexEngine
