#include "Runtime/Physics/Physics2D/CollisionListener2D.h"

void CollisionListener2D::SetColliderContactState(Collider2D* collider, int state)
{
    m_LastCollider = collider;
    m_LastState = state;
}

void CollisionListener2D::RemoveColliderContacts(Collider2D* collider)
{
    if (m_LastCollider == collider)
    {
        m_LastCollider = nullptr;
        m_LastState = -1;
    }
}

void CollisionListener2D::SendQueuedMessages() {}

int CollisionListener2D::GetColliderContactState(const Collider2D* collider) const
{
    return collider == m_LastCollider ? m_LastState : -1;
}
