/*
 * Holds the velocities, damping and constraints that scripts set on a 2D body, and carries them
 * and the resulting pose between the Box2D body and the game object's transform. Setters only
 * record a value and raise a pending flag in the pose node; the ApplyPending methods later hand
 * value and damping to the library together. Constraints act at once, as a fixed-rotation flag
 * plus hidden prismatic joints to the ground body. After a step, WriteBody2DPoseToTransform copies
 * the pose back and records it in the node. The joint component owns one library joint and
 * rebuilds it on request.
 */
#include "Runtime/Physics/Physics2D/Body2D.h"

#include <cmath>

#include "Runtime/Foundation/Math/MathUtilities.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Physics2D/Physics2DWorld.h"

namespace
{
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kMinimumJointStep = 0.0001f;

Body2DPose IdentityPose()
{
    return Body2DPose{Vector3f(0.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)};
}

// The axis is the direction left free, so freezing X passes (0, 1). The joint is anchored at the
// body's present centre of mass, so the body is held on the line it stands on at creation and a
// rebuild moves that line. User data stays zero, by which RecreateJoints tells these joints from
// component joints.
b2Joint* CreateAxisJoint(b2Body& body, const b2Vec2& axis)
{
    b2World* world = body.GetWorld();
    b2Body* ground = Physics2DWorld::GetGroundBody();
    if (world == nullptr || ground == nullptr || world->IsLocked())
        return nullptr;
    b2PrismaticJointDef definition;
    definition.Initialize(ground, &body, body.GetWorldCenter(), axis);
    return world->CreateJoint(&definition);
}
} // namespace

Body2DPoseNode::Body2DPoseNode(Body2D* owner)
    : m_ListNode(this), m_Owner(owner), m_Previous(IdentityPose()), m_Latest(IdentityPose()),
      m_Current(IdentityPose()), m_PendingVelocity(0.0f, 0.0f), m_PendingAngularVelocity(0.0f),
      m_WritingTransform(0), m_HasPrevious(0), m_PendingLinearVelocity(0), m_PendingAngularVelocitySet(0)
{
}

// Has to run before WriteBody2DPoseToTransform, which overwrites m_Current and leaves m_Previous
// alone.
void Body2DPoseNode::StorePrevious()
{
    m_Previous = m_Current;
    m_HasPrevious = 1;
}

void Body2DPoseNode::Reset(bool copyLatest)
{
    m_HasPrevious = 0;
    if (copyLatest)
    {
        m_Previous = m_Latest;
        m_Current = m_Latest;
    }
}

Body2D::Body2D(MemoryLabel label, CreationMode mode)
    : Behaviour(label, mode), m_LinearDamping(0.0f), m_AngularDamping(0.05f),
      m_Interpolation(kInterpolateNone), m_Body(nullptr), m_ConstraintJoints{nullptr, nullptr},
      m_Constraints(0), m_PoseNode(this), m_ListNode(this)
{
}

Body2D::~Body2D() = default;

void Body2D::SetSleeping(bool sleep)
{
    if (m_Body == nullptr)
        return;
    if (sleep)
    {
        // The library's own sleep: awake cleared, sleep time, velocities and
        // forces zeroed.
        m_Body->SetAwake(false);
    }
    else if (!m_Body->IsAwake())
    {
        // Waking restarts the library's sleep timer, so a body that is already awake is left alone
        // and can still fall asleep on time.
        m_Body->SetAwake(true);
    }
}

Vector2f Body2D::GetVelocity() const
{
    if (m_PoseNode.m_PendingLinearVelocity != 0)
        return m_PoseNode.m_PendingVelocity;
    if (m_Body == nullptr)
        return Vector2f(0.0f, 0.0f);
    const b2Vec2 velocity = m_Body->GetLinearVelocity();
    return Vector2f(velocity.x, velocity.y);
}

// Both sources are in radians per second; the conversion to degrees happens only on the way out.
float Body2D::GetAngularVelocity() const
{
    if (m_PoseNode.m_PendingAngularVelocitySet != 0)
        return m_PoseNode.m_PendingAngularVelocity * kRadiansToDegrees;
    return m_Body != nullptr ? m_Body->GetAngularVelocity() * kRadiansToDegrees : 0.0f;
}

void Body2D::SetVelocity(const Vector2f& velocity)
{
    m_PoseNode.m_PendingVelocity = velocity;
    m_PoseNode.m_PendingLinearVelocity = 1;
}

void Body2D::SetAngularVelocity(float degreesPerSecond)
{
    // 90 degrees per second is stored as about 1.5708 radians per second, the unit the library
    // body takes.
    m_PoseNode.m_PendingAngularVelocity = degreesPerSecond / kRadiansToDegrees;
    m_PoseNode.m_PendingAngularVelocitySet = 1;
}

// Damping travels with the pending velocity, so raising the flag also means a velocity will be
// written. The body's present velocity is captured first unless one is already pending: a body
// moving at (3, 0) gets (3, 0) back with the new damping, not a stale value.
void Body2D::SetLinearDamping(float damping)
{
    if (m_PoseNode.m_PendingLinearVelocity == 0 && m_Body != nullptr)
    {
        const b2Vec2 velocity = m_Body->GetLinearVelocity();
        m_PoseNode.m_PendingVelocity = Vector2f(velocity.x, velocity.y);
    }
    m_LinearDamping = damping;
    m_PoseNode.m_PendingLinearVelocity = 1;
}

void Body2D::SetAngularDamping(float damping)
{
    if (m_PoseNode.m_PendingAngularVelocitySet == 0 && m_Body != nullptr)
        m_PoseNode.m_PendingAngularVelocity = m_Body->GetAngularVelocity();
    m_AngularDamping = damping;
    m_PoseNode.m_PendingAngularVelocitySet = 1;
}

void Body2D::SetConstraints(uint32_t constraints)
{
    // Bits outside the three known ones are dropped: 0xF is stored as 7.
    m_Constraints = constraints & (kFreezePositionX | kFreezePositionY | kFreezeRotation);
    ApplyConstraints(false);
}

// Also called by Box2DGuard::ResetMassData, since the hidden joints are anchored at the centre of
// mass and have to follow it. Fixed rotation is brought up to date even with removeOnly.
void Body2D::ApplyConstraints(bool removeOnly)
{
    if (m_Body == nullptr)
        return;
    b2World* world = m_Body->GetWorld();
    const bool fixedRotation = (m_Constraints & kFreezeRotation) != 0;
    // A change makes the library zero the spin and recompute the mass, so it is made only when the
    // flag really differs.
    if (m_Body->IsFixedRotation() != fixedRotation && !world->IsLocked())
        m_Body->SetFixedRotation(fixedRotation);
    for (b2Joint*& joint : m_ConstraintJoints)
    {
        if (joint != nullptr && !world->IsLocked())
            world->DestroyJoint(joint);
        joint = nullptr;
    }
    if (removeOnly)
        return;
    if ((m_Constraints & kFreezePositionX) != 0)
        m_ConstraintJoints[0] = CreateAxisJoint(*m_Body, b2Vec2(0.0f, 1.0f));
    if ((m_Constraints & kFreezePositionY) != 0)
        m_ConstraintJoints[1] = CreateAxisJoint(*m_Body, b2Vec2(1.0f, 0.0f));
}

void Body2D::ResetInvalidPose()
{
    if (m_Body == nullptr || m_Body->GetWorld()->IsLocked())
        return;
    m_Body->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    if (m_Body->GetType() != b2_staticBody)
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        if (!m_Body->IsFixedRotation())
            m_Body->SetAngularVelocity(0.0f);
    }
    // Comes after the move, so that the joints are built against the pose at the origin.
    RecreateJoints();
}

void Body2D::RecreateJoints()
{
    if (m_Body == nullptr)
        return;
    // Rebuilding a joint changes the body's joint list: the components are
    // gathered first.
    JointComponent2D* joints[64];
    int count = 0;
    for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr && count < 64; edge = edge->next)
    {
        // The hidden constraint joints have zero user data and are skipped here; only joints that
        // belong to a component are rebuilt.
        if (JointComponent2D* joint = reinterpret_cast<JointComponent2D*>(edge->joint->GetUserData().pointer))
            joints[count++] = joint;
    }
    for (int i = 0; i < count; ++i)
        joints[i]->RecreateIfActive();
}

void Body2D::ApplyPendingVelocity()
{
    Body2DPoseNode& node = m_PoseNode;
    if (node.m_PendingLinearVelocity == 0)
        return;
    // Cleared before the body check, so a velocity set without a library body is dropped and not
    // kept for a later one.
    node.m_PendingLinearVelocity = 0;
    if (m_Body == nullptr)
        return;
    if (m_Body->GetType() != b2_staticBody)
    {
        const b2Vec2 velocity(node.m_PendingVelocity.x, node.m_PendingVelocity.y);
        // A zero velocity does not wake the body, so changing only the damping of a sleeping body
        // leaves it asleep.
        if (velocity.LengthSquared() > 0.0f)
            m_Body->SetAwake(true);
        m_Body->SetLinearVelocity(velocity);
    }
    m_Body->SetLinearDamping(m_LinearDamping);
}

void Body2D::ApplyPendingAngularVelocity()
{
    Body2DPoseNode& node = m_PoseNode;
    if (node.m_PendingAngularVelocitySet == 0)
        return;
    node.m_PendingAngularVelocitySet = 0;
    if (m_Body == nullptr)
        return;
    // With fixed rotation the pending spin is discarded, but the damping below is still handed
    // over.
    if (m_Body->GetType() != b2_staticBody && !m_Body->IsFixedRotation())
    {
        const float velocity = node.m_PendingAngularVelocity;
        if (velocity * velocity > 0.0f)
            m_Body->SetAwake(true);
        m_Body->SetAngularVelocity(velocity);
    }
    m_Body->SetAngularDamping(m_AngularDamping);
}

void WriteBody2DPoseToTransform(Body2D& body)
{
    b2Body* library = body.GetBody();
    GameObject* gameObject = body.GetGameObjectPtr();
    if (library == nullptr || gameObject == nullptr)
        return;
    Transform& transform = gameObject->GetTransform();
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    // q and -q are the same rotation. With w not negative, the doubled half-angle below stays
    // within -180 to 180 degrees. A quarter turn has z = w = 0.7071, giving 2 * 45 = 90 degrees; a
    // body at 120 degrees then needs a turn of 30.
    if (rotation.w < 0.0f)
        rotation = Quaternionf(-rotation.x, -rotation.y, -rotation.z, -rotation.w);
    // Turning about the world Z axis by the difference to the body's angle
    // keeps the tilt about X and Y.
    const float currentAngle = 2.0f * std::atan2(rotation.z, rotation.w);
    const Quaternionf turn =
        AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), library->GetAngle() - currentAngle);
    // The turn stands on the left because it is about the world axis; normalizing keeps rounding
    // errors from building up over repeated writes.
    const Quaternionf written = Normalize(turn * rotation);
    const b2Vec2 p = library->GetPosition();
    const Vector3f writtenPosition(p.x, p.y, position.z);
    Body2DPoseNode& node = body.GetPoseNode();
    // Raised only around this write, so code that runs during it can tell it from a move made
    // elsewhere.
    node.m_WritingTransform = 1;
    transform.SetPositionAndRotation(writtenPosition, written);
    node.m_WritingTransform = 0;
    node.m_Current = Body2DPose{writtenPosition, written};
    node.m_Latest = node.m_Current;
}

// Infinite limits mean that no finite reaction exceeds them until a limit is set.
JointComponent2D::JointComponent2D(MemoryLabel label, CreationMode mode)
    : Behaviour(label, mode), m_Joint(nullptr), m_BreakForce(INFINITY), m_BreakTorque(INFINITY),
      m_ListNode(this)
{
}

JointComponent2D::~JointComponent2D() = default;

Vector2f JointComponent2D::GetReactionForce(float dt) const
{
    if (dt < kMinimumJointStep || m_Joint == nullptr)
        return Vector2f(0.0f, 0.0f);
    // The library scales the last step's impulse by the inverse step: at dt 0.02 the factor is 50,
    // so an impulse of 2 reads as a force of 100. The lower bound on dt keeps the division away
    // from zero.
    const b2Vec2 force = m_Joint->GetReactionForce(1.0f / dt);
    return Vector2f(force.x, force.y);
}

float JointComponent2D::GetReactionTorque(float dt) const
{
    if (dt < kMinimumJointStep || m_Joint == nullptr)
        return 0.0f;
    return m_Joint->GetReactionTorque(1.0f / dt);
}

void JointComponent2D::RecreateIfActive()
{
    // Destruction comes first and is unconditional, so a disabled or inactive component is not
    // given a new joint.
    DestroyJoint(false);
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetEnabled())
        CreateJoint();
}

void JointComponent2D::DestroyJoint(bool)
{
    b2World* world = Physics2DWorld::GetWorld();
    if (m_Joint == nullptr || world == nullptr || world->IsLocked())
        return;
    world->DestroyJoint(m_Joint);
    // Clearing the pointer makes a second call do nothing.
    m_Joint = nullptr;
}
