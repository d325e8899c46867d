// Joint constraint forces from the kit's solver, and the wheels' sprung masses.
#include <gtest/gtest.h>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Physics/Colliders/SphereCollider.h"
#include "Runtime/Physics/WheelSupport.h"
#include "Runtime/Physics/tests/PhysicsTestSupport.h"

namespace
{
using namespace physics_test;

// The joint is asked for its force twice, first with no constraint and then with a kit constraint
// that carries the body, and a break reported by hand must pass on the second answer.
TEST_F(PhysicsWorldTest, AJointReportsTheForceItsConstraintHoldsTheBodyWith)
{
    GameObject& hanging = MakeObject("Hanging", Vector3f(0, 5, 0));
    Rigidbody& body = AddBody(hanging);
    AddComponent(hanging, SphereCollider::kClassID, nullptr);
    body.SetMass(2.0f);
    TestJoint* joint = static_cast<TestJoint*>(AddComponent(hanging, TestJoint::kClassID, nullptr));
    ASSERT_NE(nullptr, joint);
    // Both vectors start at one, so the zero expected below shows that the call writes its result
    // even without a constraint.
    Vector3f linear(1, 1, 1), angular(1, 1, 1);
    // The qualified name calls the base class version directly and bypasses any override in
    // TestJoint.
    joint->Joint::GetConstraintForce(linear, angular);
    EXPECT_EQ(Vector3f(0, 0, 0), linear) << "no constraint, no force";

    // With no second actor the constraint holds the body against the world, which is why its
    // height stays at 5 below.
    physicskit::Constraint* constraint = physicskit::CreateFixedConstraint(*body.GetActor(), nullptr);
    ASSERT_NE(nullptr, constraint);
    joint->SetConstraint(constraint);
    EXPECT_EQ(joint, constraint->externalReference);
    // Over these 0.1 s of frames a free body would fall about 5 cm, far more than the 1e-3 allowed
    // below.
    for (int i = 0; i < 5; ++i)
        Frame(0.02);
    joint->GetConstraintForce(linear, angular);
    EXPECT_NEAR(2.0f * 9.81f, linear.y, 0.5f) << "the joint carries the body's weight";
    EXPECT_NEAR(0.0f, linear.x, 0.05f);
    EXPECT_NEAR(5.0f, hanging.GetTransform().GetPosition().y, 1e-3f) << "and holds it in place";

    // A break reports the length of that force.
    physicskit::ConstraintInfo info{joint, 0};
    // The callback is invoked directly, so no real break is needed. The listener is added after it
    // and still gets the message, because delivery waits for ProcessEvents.
    m_Manager->onConstraintBreak(&info, 1);
    MessageListener::AddTo(hanging);
    m_Manager->ProcessEvents();
    ASSERT_EQ(1, MessageListener::Count("OnJointBreak", "Hanging"));
    EXPECT_NEAR(Magnitude(linear), MessageListener::Of("OnJointBreak")[0].value, 1e-3f);
}

// A wheel at a fixed offset.
struct FixedWheel : WheelSupport::WheelSource
{
    explicit FixedWheel(const Vector3f& at) : centre(at) {}
    Vector3f GetCenterOffset() const override { return centre; }
    // The three offsets differ in height, so mixing them up would show: a centre of (-1, 0, -1)
    // gives (-1, -0.5, -1) here and (-1, -1, -1) for the tire.
    Vector3f GetSuspensionForceOffset() const override { return centre - Vector3f(0, 0.5f, 0); }
    Vector3f GetTireForceOffset() const override { return centre - Vector3f(0, 1, 0); }
    Vector3f centre;
};

TEST(WheelSupportTest, SprungMassesShareTheBodyAndNegativeSharesBecomeEqual)
{
    const FixedWheel wheels[] = {FixedWheel(Vector3f(-1, 0, -1)), FixedWheel(Vector3f(1, 0, -1)),
                                 FixedWheel(Vector3f(0, 0, 1)), FixedWheel(Vector3f(1, 0, 3)),
                                 FixedWheel(Vector3f(0, 0, 9))};
    struct Case
    {
        const char* name;
        std::vector<int> wheels;
        std::vector<bool> disabled;
        std::vector<float> masses;
    };
    // In the first case the x moments make the two rear wheels equal and the z moments make the
    // front one their sum, so 1000 splits into 250, 250 and 500. In the second, a + b = 1000 and
    // 3a + 9b = 0 would give 1500 and -500, so both wheels get 500.
    const Case cases[] = {
        {"three around the centre", {0, 1, 2}, {false, false, false}, {250.0f, 250.0f, 500.0f}},
        // The centre of mass at the origin lies behind both: balancing would
        // need the front wheel to pull down.
        {"negative shares", {3, 4}, {false, false}, {500.0f, 500.0f}},
        {"a disabled wheel keeps its mass",
         {0, 1, 2, 3},
         {false, false, false, true},
         {250.0f, 250.0f, 500.0f, 7.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WheelSupport::WheelData data;
        for (size_t i = 0; i < c.wheels.size(); ++i)
        {
            WheelSupport::Wheel wheel;
            wheel.collider = &wheels[c.wheels[i]];
            wheel.disabled = c.disabled[i];
            // Seven is a marker: a wheel that the update skips still has it afterwards, as the
            // disabled one must.
            wheel.sprungMass = 7.0f;
            data.wheels.push_back(wheel);
        }
        WheelSupport::UpdateSprungMasses(data, 1000.0f);
        for (size_t i = 0; i < c.masses.size(); ++i)
            EXPECT_NEAR(c.masses[i], data.wheels[i].sprungMass, 0.05f) << i;
        // The same update also refreshes the wheel's force offsets from its source.
        EXPECT_EQ(wheels[c.wheels[0]].centre - Vector3f(0, 1, 0), data.wheels[0].tireForceOffset);
    }
}

TEST_F(PhysicsWorldTest, ABodysWheelsFollowItsMassWithAFloor)
{
    GameObject& car = MakeObject("Car", Vector3f(0, 0, 0));
    Rigidbody& body = AddBody(car);
    const FixedWheel left(Vector3f(-1, 0, 0)), right(Vector3f(1, 0, 0));
    WheelSupport::WheelData data;
    for (const FixedWheel* source : {&left, &right})
    {
        WheelSupport::Wheel wheel;
        wheel.collider = source;
        data.wheels.push_back(wheel);
    }
    // Attaching the data shares out the mass at once: the wheels at x = -1 and x = 1 each take
    // half of the body's 1.
    body.SetWheelData(&data);
    EXPECT_FLOAT_EQ(0.5f, data.wheels[0].sprungMass);
    body.SetMass(10.0f);
    EXPECT_FLOAT_EQ(5.0f, data.wheels[1].sprungMass);
    // Half of 1e-7 would be 5e-8, so the floor of 1e-5 decides the share.
    body.SetMass(1e-7f);
    EXPECT_FLOAT_EQ(1e-5f, data.wheels[0].sprungMass) << "a share is at least 1e-5";
    // The body keeps a pointer to this local data and outlives it, so it must let go before the
    // function returns.
    body.SetWheelData(nullptr);
}
} // namespace
