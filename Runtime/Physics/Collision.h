#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Objects/BaseClasses/Component.h"

class Collider;
class Rigidbody;
namespace physicskit
{
class Constraint;
}

// One reported trigger pair of a step: the kit status (4 touch found, 16
// touch lost), the trigger collider and the other one.
struct TriggerEvent
{
    int32_t status;
    Collider* trigger;
    Collider* other;
};

// One contact point as the collision record keeps it: the colliders of side
// 0 and side 1, the position and the normal as the kit gives them.
struct CollisionContact
{
    Collider* colliders[2];
    Vector3f point;
    Vector3f normal;
};

// The record one contact pair of a step gives, the data of
// "OnCollisionEnter", "OnCollisionStay" and "OnCollisionExit" (data kind
// 100004). `swapped` says which side the record is being delivered to: with 0
// the other body and collider are those of side 1, the relative velocity is
// to be negated and the normals kept; with 1 the other side is side 0, the
// relative velocity is used as stored and the normals are negated with the
// two colliders of each point exchanged. The impulse is used as stored.
struct Collision
{
    static constexpr uint32_t kMaxContacts = 16;

    // Kit pair events: 4 touch found, 8 touch persists, 16 touch lost.
    int32_t events = 0;
    uint8_t swapped = 0;
    // Null for a static collider.
    Rigidbody* bodies[2] = {nullptr, nullptr};
    Collider* colliders[2] = {nullptr, nullptr};
    // Sum over the points of normal x impulse when the kit gives impulses.
    Vector3f impulse = Vector3f(0.0f, 0.0f, 0.0f);
    float unused[3] = {0.0f, 0.0f, 0.0f};
    // Linear velocity of actor 0 minus that of actor 1 (static actors count as still).
    Vector3f relativeVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    uint32_t contactCount = 0;
    CollisionContact contacts[kMaxContacts];
};

// A jointed component whose kit constraint can break. The joint kinds are not
// classes of this build; they derive from this to have their breaks reported
// ("OnJointBreak" with the length of the linear constraint force, then the
// joint is destroyed). Their kit constraint's report names the joint object.
class Joint : public Component
{
public:
    using Component::Component;
    ~Joint() override;
    void CleanupBeforeDestroy() override;

    // The kit constraint's current force and torque; zero without one.
    virtual void GetConstraintForce(Vector3f& linearForce, Vector3f& angularForce) const;

    // The joint owns the constraint from here on (releasing one it had) and
    // is what the constraint's reports name.
    void SetConstraint(physicskit::Constraint* constraint);
    physicskit::Constraint* GetConstraint() const { return m_Constraint; }

private:
    void ReleaseConstraint();
    physicskit::Constraint* m_Constraint = nullptr;
};
