#pragma once

// The 2D physics values scripts receive: a query hit, a contact point and the
// collision handed to "OnCollisionEnter2D" and its kin. Native objects appear
// as their managed twins (null for none).

#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/Array.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Vector.h"

namespace OrvexEngine
{
// The native 2D hit record's layout with the collider's managed object in the
// last field.
struct RaycastHit2D
{
    ZEMBLA_VALUE_TYPE(RaycastHit2D)

    Vector2 m_Centroid;
    Vector2 m_Point;
    Vector2 m_Normal;
    float m_Distance;
    float m_Fraction;
    zembla::Ref<Component> m_Collider;

    Vector2 get_centroid() const { return m_Centroid; }
    Vector2 get_point() const { return m_Point; }
    Vector2 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    float get_fraction() const { return m_Fraction; }
    zembla::Ref<Component> get_collider() const { return m_Collider; }
    // The hit collider's 2D body while the collider is alive, else null.
    zembla::Ref<Component> get_rigidbody() const;
    // The body's transform, else the collider's, else null.
    zembla::Ref<Transform> get_transform() const;
};

struct ContactPoint2D
{
    ZEMBLA_VALUE_TYPE(ContactPoint2D)

    Vector2 m_Point;
    Vector2 m_Normal;
    zembla::Ref<Component> m_Collider;
    zembla::Ref<Component> m_OtherCollider;

    Vector2 get_point() const { return m_Point; }
    Vector2 get_normal() const { return m_Normal; }
    zembla::Ref<Component> get_collider() const { return m_Collider; }
    zembla::Ref<Component> get_otherCollider() const { return m_OtherCollider; }
};

// What a collision handler sees: the other side's body and collider, the
// contact points with the normal towards the receiver, the relative velocity.
class Collision2D final : public zembla::Object
{
    ZEMBLA_CLASS(Collision2D, zembla::Object)
public:
    zembla::Ref<Component> m_Rigidbody;
    zembla::Ref<Component> m_Collider;
    zembla::Ref<zembla::Array<ContactPoint2D>> m_Contacts;
    Vector2 m_RelativeVelocity;
    uint8_t m_Enabled;

    zembla::Ref<Component> get_rigidbody() const { return m_Rigidbody; }
    zembla::Ref<Component> get_collider() const { return m_Collider; }
    zembla::Ref<zembla::Array<ContactPoint2D>> get_contacts() const { return m_Contacts; }
    Vector2 get_relativeVelocity() const { return m_RelativeVelocity; }
    bool get_enabled() const { return m_Enabled != 0; }
    // Of the body while it is alive, else of the collider.
    zembla::Ref<Transform> get_transform() const;
    zembla::Ref<GameObject> get_gameObject() const;
};
} // namespace OrvexEngine
