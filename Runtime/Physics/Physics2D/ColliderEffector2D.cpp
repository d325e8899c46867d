/*
 * Lets a collider's effector decide, by ignore rule, layer mask and body type, which colliders it
 * may touch, and drops ended contacts from the effector's list.
 */
#include "Runtime/Physics/Physics2D/ColliderEffector2D.h"

#include <algorithm>

#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"

namespace
{
bool Admits(const Collider2D& self, const Collider2D& other)
{
    if (!self.GetUsedByEffector())
        return true;
    const ColliderEffector2D* effector = self.GetEffector();
    if (effector == nullptr || effector->IgnoresCollider(other))
        return false;
    const GameObject* gameObject = other.GetGameObjectPtr();
    // Layers of 32 and up are refused before the shift, which would be undefined for them. Layer 8
    // tests mask bit 0x100.
    if (gameObject == nullptr || gameObject->GetLayer() >= 32 ||
        (effector->GetColliderMask() & (1u << gameObject->GetLayer())) == 0)
        return false;
    const b2Body* body = other.GetBody();
    return body != nullptr && body->GetType() != b2_staticBody;
}
} // namespace

ColliderEffector2D::ColliderEffector2D(MemoryLabel label, CreationMode mode)
    : Behaviour(label, mode), m_Contacts(kMemPhysics)
{
}

ColliderEffector2D::~ColliderEffector2D() = default;

void ColliderEffector2D::RemoveContact(const b2Contact* contact)
{
    // One contact can be listed twice, once per side, when the same effector drives both
    // colliders, so each matching record goes.
    m_Contacts.erase(std::remove_if(m_Contacts.begin(), m_Contacts.end(),
                                    [contact](const EffectorContact2D& record)
                                    { return record.contact == contact; }),
                     m_Contacts.end());
}

bool ColliderEffector2D::ShouldCollide(const Collider2D& a, const Collider2D& b)
{
    return a.GetEnabled() && b.GetEnabled() && Admits(a, b) && Admits(b, a);
}
