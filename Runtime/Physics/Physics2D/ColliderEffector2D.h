#pragma once

#include <box2d/box2d.h>

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Objects/BaseClasses/Behaviour.h"

class Collider2D;

// One contact of a collider that an effector drives, seen from that collider:
// its side of the contact, then the other side.
struct EffectorContact2D
{
    b2Body* body;
    Collider2D* collider;
    b2Fixture* fixture;
    int32_t childIndex;
    b2Body* otherBody;
    Collider2D* otherCollider;
    b2Fixture* otherFixture;
    int32_t otherChildIndex;
    b2Contact* contact;
    // 1 when the collider is the contact's A side, 0 for B.
    uint8_t sideA;
};

// The base of the 2D effectors (class 248): components that act on the
// contacts of the colliders of their game object that are marked as used by
// an effector. A collider finds its game object's effector as it loads and as
// components come and go; the contact listener hands such a collider's
// contacts to it and the contact filter asks it which colliders may touch.
// This engine's class list registers no effector class.
//
// Main thread only (the 2D world's step).
class ColliderEffector2D : public Behaviour
{
public:
    static constexpr int kClassID = 248;

    ColliderEffector2D(MemoryLabel label, CreationMode mode);
    ~ColliderEffector2D() override;

    // A contact of a driven collider began; true keeps it in the contact list.
    virtual bool OnContactBegin(const EffectorContact2D& contact) = 0;
    // After a kept contact joined the list, while the effector is enabled.
    virtual void OnContactAdded(const EffectorContact2D& contact) = 0;
    // Before each solve of a driven collider's contact, while enabled.
    virtual void OnContactPreSolve(const EffectorContact2D& contact) = 0;
    virtual bool IgnoresCollider(const Collider2D& other) const = 0;
    // With a collider mask, the effector decides which layers its colliders
    // touch instead of the layer collision matrix.
    virtual bool GetUseColliderMask() const = 0;
    virtual uint32_t GetColliderMask() const = 0;

    const dynamic_array<EffectorContact2D>& GetContacts() const { return m_Contacts; }
    void AddContact(const EffectorContact2D& contact) { m_Contacts.push_back(contact); }
    // Drops every record of the contact.
    void RemoveContact(const b2Contact* contact);

    // Both colliders are enabled and each side admits the other: a side that
    // is not used by an effector admits everything; one that is admits a
    // collider its effector does not ignore, whose layer is in the effector's
    // collider mask and whose body is not static.
    static bool ShouldCollide(const Collider2D& a, const Collider2D& b);

private:
    dynamic_array<EffectorContact2D> m_Contacts;
};
