#pragma once

#include <box2d/box2d.h>

#include <cstdint>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Objects/BaseClasses/Behaviour.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

class Body2D;

// A pose as the transform holds it: world position and rotation.
struct Body2DPose
{
    Vector3f position;
    Quaternionf rotation;
};

// The interpolation state of a body, embedded in it: the pose of the step
// before the last (previous), the pose of the last step (current) and the
// pose last written to the transform (latest), and the velocities a script
// set that the next step hands to the library.
class Body2DPoseNode
{
public:
    explicit Body2DPoseNode(Body2D* owner);

    // previous := current; the node then has a previous pose.
    void StorePrevious();
    // The node loses its previous pose; with copyLatest the latest pose
    // becomes the previous and the current one.
    void Reset(bool copyLatest);

    ListNode<Body2DPoseNode> m_ListNode;
    Body2D* m_Owner;
    Body2DPose m_Previous;
    Body2DPose m_Latest;
    Body2DPose m_Current;
    Vector2f m_PendingVelocity;
    float m_PendingAngularVelocity;
    uint8_t m_WritingTransform;
    uint8_t m_HasPrevious;
    uint8_t m_PendingLinearVelocity;
    uint8_t m_PendingAngularVelocitySet;
};

// The manager's side of the 2D rigid body (class 50): what the fixed step,
// the interpolation, the contact listener, the queries and the colliders ask
// of a body. The component that owns the library body, and how it joins the
// manager's lists, belong to the class that registers as 50; this engine
// registers none.
//
// Main thread only.
class Body2D : public Behaviour
{
public:
    static constexpr int kClassID = 50;

    enum Interpolation : uint8_t
    {
        kInterpolateNone = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };

    enum Constraints : uint32_t
    {
        kFreezePositionX = 1u << 0,
        kFreezePositionY = 1u << 1,
        kFreezeRotation = 1u << 2,
    };

    Body2D(MemoryLabel label, CreationMode mode);
    ~Body2D() override;
    int GetClassID() const override { return kClassID; }

    b2Body* GetBody() const { return m_Body; }
    bool IsSimulated() const { return m_Body != nullptr && m_Body->IsEnabled(); }
    bool IsSleeping() const { return m_Body != nullptr && !m_Body->IsAwake(); }
    void SetSleeping(bool sleep);

    // The pending value while one is pending, else the library body's; the
    // angular velocity in degrees per second.
    Vector2f GetVelocity() const;
    float GetAngularVelocity() const;
    // Held until the next fixed step hands them to the library body.
    void SetVelocity(const Vector2f& velocity);
    // Degrees per second.
    void SetAngularVelocity(float degreesPerSecond);
    void SetLinearDamping(float damping);
    void SetAngularDamping(float damping);

    uint8_t GetInterpolation() const { return m_Interpolation; }
    void SetInterpolation(uint8_t mode) { m_Interpolation = mode; }
    uint32_t GetConstraints() const { return m_Constraints; }
    // Stores the bits and applies them to the library body.
    void SetConstraints(uint32_t constraints);
    b2Joint* GetConstraintJoint(int index) const { return m_ConstraintJoints[index]; }

    // Fixed rotation from bit 2; the hidden prismatic joints to the ground
    // body rebuilt for bits 0 and 1 (only removed with removeOnly).
    void ApplyConstraints(bool removeOnly);
    // A pose that is not finite: back to the origin, stopped, joints rebuilt.
    void ResetInvalidPose();
    void RecreateJoints();
    void ApplyPendingVelocity();
    void ApplyPendingAngularVelocity();

    Body2DPoseNode& GetPoseNode() { return m_PoseNode; }
    ListNode<Body2D>& GetListNode() { return m_ListNode; }

protected:
    float m_LinearDamping;
    float m_AngularDamping;
    uint8_t m_Interpolation;
    b2Body* m_Body;
    b2Joint* m_ConstraintJoints[2];
    uint32_t m_Constraints;
    Body2DPoseNode m_PoseNode;
    ListNode<Body2D> m_ListNode;
};

// The 2D joint component (class 230) as the manager sees it: the library
// joint it owns, its break limits and how it is rebuilt.
class JointComponent2D : public Behaviour
{
public:
    static constexpr int kClassID = 230;

    JointComponent2D(MemoryLabel label, CreationMode mode);
    ~JointComponent2D() override;
    int GetClassID() const override { return kClassID; }

    b2Joint* GetJoint() const { return m_Joint; }
    float GetBreakForce() const { return m_BreakForce; }
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakForce(float force) { m_BreakForce = force; }
    void SetBreakTorque(float torque) { m_BreakTorque = torque; }

    // The library joint's reaction at the inverse step 1/dt; zero below a dt
    // of 0.0001 or without a joint.
    Vector2f GetReactionForce(float dt) const;
    float GetReactionTorque(float dt) const;
    // Destroys the library joint and builds it again when the joint is
    // enabled and its game object active.
    void RecreateIfActive();

    // Builds the library joint (the subclass's kind of joint).
    virtual void CreateJoint() = 0;
    // Removes the library joint through the world.
    virtual void DestroyJoint(bool notPlaying);

    ListNode<JointComponent2D>& GetListNode() { return m_ListNode; }

protected:
    b2Joint* m_Joint;
    float m_BreakForce;
    float m_BreakTorque;
    ListNode<JointComponent2D> m_ListNode;
};

// A behaviour that acts on a body once per fixed step, before the world step.
class FixedStepBehaviour2D
{
public:
    FixedStepBehaviour2D() : m_Body(nullptr), m_ListNode(this) {}
    virtual ~FixedStepBehaviour2D() = default;

    virtual void FixedStep(float dt) = 0;

    Body2D* m_Body;
    ListNode<FixedStepBehaviour2D> m_ListNode;
};

// Writes the library body's pose to the game object's transform: x and y
// from the body, the transform's own z, the body's angle about the world Z
// axis with any X and Y tilt of the transform kept. The written pose becomes
// the node's current and latest pose.
void WriteBody2DPoseToTransform(Body2D& body);
