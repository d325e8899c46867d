#pragma once

#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/Interfaces.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Vector.h"

namespace OrvexEngine
{
// One contact of a 3D collision as the receiving side sees it: the point,
// the normal and the instance IDs of the receiving and the other collider
// (0 for a missing one).
struct ContactPoint
{
    ZEMBLA_VALUE_TYPE(ContactPoint)

    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_ThisColliderInstanceID;
    int32_t m_OtherColliderInstanceID;
};

// Walks a collision's contacts, each boxed.
class ContactPointEnumerator final : public zembla::Object, public zembla::IEnumerator
{
    ZEMBLA_CLASS(ContactPointEnumerator, zembla::Object)
public:
    bool MoveNext() override;
    zembla::Ref<zembla::Object> get_Current() override;
    void Reset() override { m_Index = -1; }

    zembla::Ref<zembla::Array<ContactPoint>> m_Contacts;
    int32_t m_Index;
};

// The data of "OnCollisionEnter", "OnCollisionStay" and "OnCollisionExit":
// the pair's impulse, the velocity of the other side relative to the
// receiver, the other side's body (null for a static collider) and collider,
// and the contacts. The physics module creates and fills it.
class Collision final : public zembla::Object
{
    ZEMBLA_CLASS(Collision, zembla::Object)
public:
    Vector3 m_Impulse;
    Vector3 m_RelativeVelocity;
    zembla::Ref<Component> m_Rigidbody;
    zembla::Ref<Component> m_Collider;
    zembla::Ref<zembla::Array<ContactPoint>> m_Contacts;

    Vector3 get_impulse() const { return m_Impulse; }
    Vector3 get_relativeVelocity() const { return m_RelativeVelocity; }
    zembla::Ref<Component> get_rigidbody() const { return m_Rigidbody; }
    zembla::Ref<Component> get_collider() const { return m_Collider; }
    zembla::Ref<zembla::Array<ContactPoint>> get_contacts() const { return m_Contacts; }
    // Of the body while it is alive, else of the collider.
    zembla::Ref<Transform> get_transform() const;
    zembla::Ref<GameObject> get_gameObject() const;
    // Walks the contacts; null contacts raise NullReferenceException.
    zembla::Ref<zembla::IEnumerator> GetEnumerator() const;
    // Obsolete forms: the relative velocity, the zero vector, and the body
    // while it is alive, else the collider.
    Vector3 get_impactForceSum() const { return m_RelativeVelocity; }
    Vector3 get_frictionForceSum() const { return Vector3(0.0f, 0.0f, 0.0f); }
    zembla::Ref<Component> get_other() const;
};

// What "OnControllerColliderHit" carries: the controller (filled by the
// core), the collider hit, the hit point, normal and move direction, the move
// length and the push flag (0 or 1). The physics module creates it.
class ControllerColliderHit final : public zembla::Object
{
    ZEMBLA_CLASS(ControllerColliderHit, zembla::Object)
public:
    zembla::Ref<Component> m_Controller;
    zembla::Ref<Component> m_Collider;
    Vector3 m_Point;
    Vector3 m_Normal;
    Vector3 m_MoveDirection;
    float m_MoveLength;
    int32_t m_Push;

    // Of the collider hit; a null collider raises NullReferenceException.
    zembla::Ref<Component> get_rigidbody() const;
    zembla::Ref<GameObject> get_gameObject() const;
    zembla::Ref<Transform> get_transform() const;
    zembla::Ref<Component> get_controller() const { return m_Controller; }
    zembla::Ref<Component> get_collider() const { return m_Collider; }
    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    Vector3 get_moveDirection() const { return m_MoveDirection; }
    float get_moveLength() const { return m_MoveLength; }
    bool get_push() const { return m_Push != 0; }
    void set_push(bool value) { m_Push = value ? 1 : 0; }
};
} // namespace OrvexEngine
