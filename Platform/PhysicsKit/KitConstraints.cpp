// Fixed joints over the solver's constraints, with the force feedback the
// solver writes during a step.
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
namespace
{
struct ConstraintImpl : Constraint
{
    ActorImpl* actors[2] = {nullptr, nullptr};
    btFixedConstraint* joint = nullptr;
    btJointFeedback feedback;
    // The still body a joint with one actor holds it to; the joint's own, so
    // nothing the solver keeps for it outlives the joint.
    btRigidBody* anchor = nullptr;
    // The world the joint is in, null while it is not solved.
    btDiscreteDynamicsWorld* world = nullptr;
    // Every joint is in one list, for the actors' scene changes (main thread
    // only); the links are the joints' own, so the list allocates nothing.
    ConstraintImpl* previous = nullptr;
    ConstraintImpl* next = nullptr;
};
ConstraintImpl* s_First = nullptr;

ConstraintImpl* Impl(Constraint* constraint)
{
    return static_cast<ConstraintImpl*>(constraint);
}
const ConstraintImpl* Impl(const Constraint* constraint)
{
    return static_cast<const ConstraintImpl*>(constraint);
}
ActorImpl* Impl(RigidActor* actor)
{
    return static_cast<ActorImpl*>(static_cast<RigidDynamic*>(actor));
}

void Detach(ConstraintImpl& constraint)
{
    if (constraint.world != nullptr)
        constraint.world->removeConstraint(constraint.joint);
    constraint.world = nullptr;
}

// In the world when both actors (or the one, against the world) are in one scene.
void AttachIfTogether(ConstraintImpl& constraint)
{
    if (constraint.world != nullptr || constraint.actors[0] == nullptr)
        return;
    SceneImpl* scene = constraint.actors[0]->scene;
    if (scene == nullptr)
        return;
    if (constraint.actors[1] != nullptr && constraint.actors[1]->scene != scene)
        return;
    constraint.world = &WorldOf(*scene);
    constraint.world->addConstraint(constraint.joint, true);
}

bool Touches(const ConstraintImpl& constraint, const ActorImpl& actor)
{
    return constraint.actors[0] == &actor || constraint.actors[1] == &actor;
}
} // namespace

void ConstraintsBeforeActorLeaves(ActorImpl& actor, bool released)
{
    for (ConstraintImpl* constraint = s_First; constraint != nullptr; constraint = constraint->next)
    {
        if (!Touches(*constraint, actor))
            continue;
        Detach(*constraint);
        if (released)
        {
            for (ActorImpl*& joined : constraint->actors)
                if (joined == &actor)
                    joined = nullptr;
        }
    }
}

void ConstraintsAfterActorJoins(ActorImpl& actor)
{
    for (ConstraintImpl* constraint = s_First; constraint != nullptr; constraint = constraint->next)
        if (Touches(*constraint, actor))
            AttachIfTogether(*constraint);
}

Constraint* CreateFixedConstraint(RigidActor& actor0, RigidActor* actor1)
{
    ActorImpl* a = Impl(&actor0);
    ActorImpl* b = actor1 != nullptr ? Impl(actor1) : nullptr;
    if (a == b ||
        (a->type != ActorType::kRigidDynamic && (b == nullptr || b->type != ActorType::kRigidDynamic)))
    {
        ReportError(kInvalidParameter,
                    "CreateFixedConstraint: two different actors, one of them dynamic, are needed", __FILE__,
                    __LINE__);
        return nullptr;
    }
    ConstraintImpl* constraint = KitNew<ConstraintImpl>("Constraint");
    if (constraint == nullptr)
        return nullptr;
    constraint->actors[0] = a;
    constraint->actors[1] = b;
    const btTransform& poseA = a->body->getWorldTransform();
    btTransform frameA;
    frameA.setIdentity();
    if (b != nullptr)
        constraint->joint =
            new btFixedConstraint(*a->body, *b->body, frameA, b->body->getWorldTransform().inverse() * poseA);
    else
    {
        constraint->anchor = new btRigidBody(0.0f, nullptr, nullptr);
        constraint->joint = new btFixedConstraint(*a->body, *constraint->anchor, frameA, poseA);
    }
    constraint->joint->setJointFeedback(&constraint->feedback);
    constraint->joint->enableFeedback(true);
    constraint->next = s_First;
    if (s_First != nullptr)
        s_First->previous = constraint;
    s_First = constraint;
    AttachIfTogether(*constraint);
    return constraint;
}

void Constraint::getForce(Vec3& linear, Vec3& angular) const
{
    const ConstraintImpl* impl = Impl(this);
    linear = FromBullet(impl->feedback.m_appliedForceBodyA);
    angular = FromBullet(impl->feedback.m_appliedTorqueBodyA);
}

void Constraint::getActors(RigidActor*& actor0, RigidActor*& actor1) const
{
    actor0 = Impl(this)->actors[0];
    actor1 = Impl(this)->actors[1];
}

void Constraint::release()
{
    ConstraintImpl* impl = Impl(this);
    Detach(*impl);
    if (impl->previous != nullptr)
        impl->previous->next = impl->next;
    else
        s_First = impl->next;
    if (impl->next != nullptr)
        impl->next->previous = impl->previous;
    delete impl->joint;
    delete impl->anchor;
    KitDelete(impl);
}
} // namespace physicskit
