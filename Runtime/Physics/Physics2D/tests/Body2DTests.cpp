// The manager's side of 2D bodies: the pose write-back, non-finite poses,
// joint breaks, interpolation, axis constraints and fixed-step behaviours.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics/Physics2D/tests/Physics2DTestSupport.h"
#include "Runtime/Player/Settings/TimeManager.h"

namespace
{
class Body2DTest : public Physics2DTest
{
protected:
    // Sets the pose before the body is added, so the body starts out on an object already in
    // place. The recorder on the same object logs the messages sent to it, which the joint test
    // reads back.
    TestBody2D& MakeBody(const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity())
    {
        GameObject& object = MakeNamed("body");
        object.GetTransform().SetPositionAndRotation(position, rotation);
        Add<ContactRecorder2D>(object);
        return Add<TestBody2D>(object);
    }
};

void ExpectNear(const Quaternionf& expected, const Quaternionf& actual)
{
    // q and -q are one rotation.
    const float sign =
        expected.x * actual.x + expected.y * actual.y + expected.z * actual.z + expected.w * actual.w < 0.0f
            ? -1.0f
            : 1.0f;
    EXPECT_NEAR(expected.x, sign * actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, sign * actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, sign * actual.z, 1e-5f);
    EXPECT_NEAR(expected.w, sign * actual.w, 1e-5f);
}

TEST_F(Body2DTest, ASpinningBodyKeepsTheTiltOfItsTransform)
{
    const Quaternionf tilt = AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), 0.5f);
    TestBody2D& body = MakeBody(Vector3f(1.0f, 2.0f, 7.0f), tilt);
    body.GetBody()->SetGravityScale(0.0f);
    // This side takes degrees per second, while the library's angle read below is in radians. With
    // steps of 0.02 s, two steps at 90 degrees per second make about 0.06 radians, well above the
    // 0.01 asked for.
    body.SetAngularVelocity(90.0f);
    Step();
    Step();
    const float angle = body.GetBody()->GetAngle();
    EXPECT_GT(angle, 0.01f);
    const Transform& transform = body.GetGameObject().GetTransform();
    // The turn about z stands on the left, so it applies after the tilt and about the world's
    // axis. The other order would spin the body about its own tilted axis.
    ExpectNear(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), angle) * tilt, transform.GetRotation());
    EXPECT_EQ(7.0f, transform.GetPosition().z) << "the transform keeps its own depth";
    EXPECT_NEAR(90.0f, body.GetAngularVelocity(), 0.5f);
}

// The step writes back the bodies of every list, also of one emptied and
// joined again since.
TEST_F(Body2DTest, BodiesOfAnyListAreWrittenBackAfterTheirListEmptied)
{
    TestBody2D& body = MakeBody(Vector3f(0.0f, 10.0f, 0.0f));
    body.GetBody()->SetGravityScale(0.0f);
    Physics2DManager& manager = *Physics2DWorld::GetManager();
    const Transform& transform = body.GetGameObject().GetTransform();
    // List 0 comes twice, with 63 in between, so it is joined again after it was emptied.
    for (int list : {0, 63, 0, 17})
    {
        body.GetBody()->SetLinearVelocity(b2Vec2(0.0f, -5.0f));
        manager.RemoveBody(body);
        // An empty step: the list is found empty.
        Step();
        manager.AddBody(body, list);
        // Read after the empty step, so the drop checked below belongs to the step taken with the
        // body back in a list.
        const float before = transform.GetPosition().y;
        Step();
        EXPECT_LT(transform.GetPosition().y, before) << list;
        EXPECT_FLOAT_EQ(body.GetBody()->GetPosition().y, transform.GetPosition().y) << list;
    }
}

TEST_F(Body2DTest, ABodyWithANonFinitePoseEndsTheStepAtTheOriginStopped)
{
    TestBody2D& body = MakeBody(Vector3f(3.0f, 4.0f, 2.0f));
    body.GetBody()->SetGravityScale(0.0f);
    // Just the angle is NaN; the position is finite. The step is still expected to reset the whole
    // pose and both velocities.
    body.GetBody()->SetTransform(b2Vec2(3.0f, 4.0f), NAN);
    body.GetBody()->SetLinearVelocity(b2Vec2(1.0f, 1.0f));
    body.GetBody()->SetAngularVelocity(2.0f);
    Step();
    EXPECT_EQ(0.0f, body.GetBody()->GetPosition().x);
    EXPECT_EQ(0.0f, body.GetBody()->GetPosition().y);
    EXPECT_EQ(0.0f, body.GetBody()->GetAngle());
    EXPECT_EQ(0.0f, body.GetVelocity().x);
    EXPECT_EQ(0.0f, body.GetAngularVelocity());
    const Vector3f position = body.GetGameObject().GetTransform().GetPosition();
    EXPECT_EQ(0.0f, position.x);
    EXPECT_EQ(0.0f, position.y);
    // Depth is no part of the 2D pose, so the transform's z survives the reset.
    EXPECT_EQ(2.0f, position.z);
}

TEST_F(Body2DTest, AJointBreaksOnlyWhenTheSignedTorqueExceedsItsLimit)
{
    struct Case
    {
        float motorSpeed;
        bool breaks;
    };
    // The motor's reaction is its full torque (50) with the sign of its speed.
    const Case cases[] = {{-1000.0f, false}, {1000.0f, true}};
    for (const Case& c : cases)
    {
        // The log is shared between the cases, so a break recorded by one would be counted in the
        // next.
        ContactRecorder2D::Log().clear();
        TestBody2D& body = MakeBody(Vector3f(0.0f, 0.0f, 0.0f));
        Add<BoxCollider2D>(body.GetGameObject());
        TestJoint2D& joint = Add<TestJoint2D>(body.GetGameObject());
        joint.motorSpeed = c.motorSpeed;
        // The motor speed is a plain field, so the joint is made anew to take it up.
        joint.RecreateIfActive();
        joint.SetBreakTorque(10.0f);
        // Taken while the joint surely exists. After a break the reference dangles, and the ID is
        // what can still be looked up; that is also why the torque is read just in the unbroken
        // case.
        const int32_t id = joint.GetInstanceID();
        Step();
        Step();
        EXPECT_EQ(c.breaks ? 1u : 0u, ContactRecorder2D::Lines("OnJointBreak2D").size()) << c.motorSpeed;
        EXPECT_EQ(c.breaks, DereferenceInstanceID(id) == nullptr) << c.motorSpeed;
        if (!c.breaks)
        {
            EXPECT_NEAR(-50.0f, joint.GetReactionTorque(0.02f), 0.01f);
            // For a time step this short the torque is reported as exactly zero, not as an impulse
            // divided by almost nothing.
            EXPECT_EQ(0.0f, joint.GetReactionTorque(0.00001f));
        }
    }
}

TEST_F(Body2DTest, InterpolationAtTheLastFixedStepTimeGivesThePreviousPose)
{
    TestBody2D& body = MakeBody(Vector3f(0.0f, 10.0f, 0.0f));
    // Its shape gives it the mass that gravity pulls.
    Add<BoxCollider2D>(body.GetGameObject());
    body.SetInterpolation(Body2D::kInterpolate);
    Physics2DWorld::GetManager()->RebuildInterpolationList();
    Step();
    const Vector3f first = body.GetGameObject().GetTransform().GetPosition();
    Step();
    const Vector3f second = body.GetGameObject().GetTransform().GetPosition();
    // If the body had not fallen, both poses would be equal and the check on the interpolated pose
    // would prove nothing.
    ASSERT_LT(second.y, first.y);
    EXPECT_EQ(1u, Physics2DWorld::GetManager()->GetInterpolatedBodyCount());
    // A fresh clock: current time and last fixed-step time are both 0.
    ASSERT_EQ(GetTimeManagerPtr()->GetCurTime(), GetTimeManagerPtr()->GetFixedTime());
    // No time has passed since the last fixed step, so the blend lies fully at its start: the pose
    // before the second step, which is `first`.
    GetIPhysics2D()->InterpolatePoses();
    EXPECT_FLOAT_EQ(first.y, body.GetGameObject().GetTransform().GetPosition().y);
    EXPECT_TRUE(Physics2DWorld::GetManager()->GetTransformMessagesEnabled());

    // Not interpolated any more: the next step drops its previous pose.
    body.SetInterpolation(Body2D::kInterpolateNone);
    Step();
    // The flag is checked after a step because the step, not the setter, drops the previous pose.
    EXPECT_EQ(0, body.GetPoseNode().m_HasPrevious);
}

TEST_F(Body2DTest, FrozenAxesAreHiddenPrismaticJointsToTheGround)
{
    TestBody2D& body = MakeBody(Vector3f(2.0f, 5.0f, 0.0f));
    Add<BoxCollider2D>(body.GetGameObject());
    b2World& world = *Physics2DWorld::GetWorld();
    const int32 joints = world.GetJointCount();
    body.SetConstraints(Body2D::kFreezePositionX | Body2D::kFreezePositionY | Body2D::kFreezeRotation);
    // Three flags but two joints: the frozen rotation is a property of the body and needs no
    // joint.
    ASSERT_EQ(joints + 2, world.GetJointCount());
    for (int i = 0; i < 2; ++i)
    {
        b2Joint* joint = body.GetConstraintJoint(i);
        ASSERT_NE(nullptr, joint);
        EXPECT_EQ(e_prismaticJoint, joint->GetType());
        EXPECT_EQ(Physics2DWorld::GetGroundBody(), joint->GetBodyA());
    }
    // A prismatic joint leaves one axis free. Joint 0 holds x by letting the body slide along y,
    // and joint 1 holds y by letting it slide along x; together they leave no movement.
    EXPECT_EQ(1.0f, static_cast<b2PrismaticJoint*>(body.GetConstraintJoint(0))->GetLocalAxisA().y);
    EXPECT_EQ(1.0f, static_cast<b2PrismaticJoint*>(body.GetConstraintJoint(1))->GetLocalAxisA().x);
    EXPECT_TRUE(body.GetBody()->IsFixedRotation());
    for (int i = 0; i < 10; ++i)
        Step();
    // For scale, a free fall at 9.81 over ten steps of 0.02 s would be about 0.2 units, far
    // outside the tolerance.
    EXPECT_NEAR(5.0f, body.GetBody()->GetPosition().y, 0.01f) << "held against gravity";

    body.SetConstraints(0);
    EXPECT_EQ(joints, world.GetJointCount());
    EXPECT_EQ(nullptr, body.GetConstraintJoint(0));
    EXPECT_EQ(nullptr, body.GetConstraintJoint(1));
    EXPECT_FALSE(body.GetBody()->IsFixedRotation());
}

TEST_F(Body2DTest, CollidersGoOnTheNearestBodyInItsSpaceAndBehavioursRunWithABody)
{
    TestBody2D& body = MakeBody(Vector3f(2.0f, 0.0f, 0.0f));
    GameObject& child = MakeNamed("child");
    child.GetTransform().SetParent(&body.GetGameObject().GetTransform());
    // World position (3, 1) under a body at (2, 0) gives (1, 1) in the body's space; the x
    // translation of the shape matrix below is that 1.
    child.GetTransform().SetPosition(Vector3f(3.0f, 1.0f, 0.0f));
    BoxCollider2D& box = Add<BoxCollider2D>(child);
    EXPECT_EQ(body.GetBody(), box.GetBody());
    EXPECT_EQ(&body, box.GetAttachedRigidbody(false));
    EXPECT_FLOAT_EQ(1.0f, box.GetShapeMatrix().Get(0, 3)) << "in the body's space";
    RaycastHit2D hit;
    hit.collider = &box;
    // A hit on the child's collider is answered with the object of the body that carries it, not
    // with the child.
    EXPECT_EQ(&body.GetGameObject(), GetIPhysics2D()->GetHitGameObject(hit));

    struct Counting : FixedStepBehaviour2D
    {
        int steps = 0;
        void FixedStep(float) override { ++steps; }
    } withBody, without;
    // The two behaviours differ in this pointer alone, so the differing step counts come from
    // having a body or not.
    withBody.m_Body = &body;
    Physics2DWorld::GetManager()->AddFixedStepBehaviour(withBody);
    Physics2DWorld::GetManager()->AddFixedStepBehaviour(without);
    Step();
    EXPECT_EQ(1, withBody.steps);
    EXPECT_EQ(0, without.steps);
}
} // namespace
