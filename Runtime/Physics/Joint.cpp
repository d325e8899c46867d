/*
 * Ties a physics constraint's lifetime to its joint: SetConstraint takes the constraint over, and
 * cleanup, replacement or destruction releases it through ReleaseConstraint.
 */
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Physics/Collision.h"

Joint::~Joint()
{
    ReleaseConstraint();
}

void Joint::CleanupBeforeDestroy()
{
    ReleaseConstraint();
    Component::CleanupBeforeDestroy();
}

void Joint::GetConstraintForce(Vector3f& linearForce, Vector3f& angularForce) const
{
    if (m_Constraint == nullptr)
    {
        linearForce = Vector3f(0.0f, 0.0f, 0.0f);
        angularForce = Vector3f(0.0f, 0.0f, 0.0f);
        return;
    }
    physicskit::Vec3 linear, angular;
    m_Constraint->getForce(linear, angular);
    linearForce = Vector3f(linear.x, linear.y, linear.z);
    angularForce = Vector3f(angular.x, angular.y, angular.z);
}

void Joint::SetConstraint(physicskit::Constraint* constraint)
{
    // Setting the held constraint again must do nothing, or it would be released and then stored.
    if (constraint == m_Constraint)
        return;
    ReleaseConstraint();
    m_Constraint = constraint;
    if (m_Constraint != nullptr)
        m_Constraint->externalReference = this;
}

void Joint::ReleaseConstraint()
{
    if (m_Constraint == nullptr)
        return;
    m_Constraint->release();
    // Cleared so that the destructor, running after CleanupBeforeDestroy, does not release it
    // twice.
    m_Constraint = nullptr;
}
