// Contact and trigger reporting: real touches of the kit, and synthetic
// reports fed to the manager the way the kit's fetch delivers them.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Physics/Colliders/BoxCollider.h"
#include "Runtime/Physics/tests/PhysicsTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace physics_test;

// Bits a listener's object claims to handle. They influence the manager's bookkeeping: a trigger
// pair counts as quiet until an object in it claims kTriggerStay.
constexpr int kCollisionStay = 1 << 0;
constexpr int kCollisionEnterExit = 1 << 1;
constexpr int kTriggerStay = 1 << 9;

// Fixture with two ways to produce reports. Step runs the simulation and delivers what it found,
// while onContact, onTrigger and onConstraintBreak put hand-made reports into the manager, where
// they wait until ProcessEvents sends them to the listeners.
class ContactReportTest : public PhysicsWorldTest
{
protected:
    BoxCollider& AddBox(GameObject& gameObject, const Vector3f& size = Vector3f(1, 1, 1))
    {
        BoxCollider* box =
            static_cast<BoxCollider*>(AddComponent(gameObject, BoxCollider::kClassID, nullptr));
        EXPECT_NE(nullptr, box);
        box->SetSize(size);
        return *box;
    }
    BoxCollider& StaticBox(const char* name, const Vector3f& position,
                           const Vector3f& size = Vector3f(1, 1, 1))
    {
        return AddBox(MakeObject(name, position), size);
    }
    // A box on a body without gravity, so it stays where it is put.
    BoxCollider& FloatingBox(const char* name, const Vector3f& position)
    {
        GameObject& gameObject = MakeObject(name, position);
        // The body is added before the box, so the box finds it and joins its actor from the
        // start.
        AddBody(gameObject).SetUseGravity(false);
        return AddBox(gameObject);
    }
    // One fixed update both simulates and delivers, so tests can count messages right after it.
    void Step() { m_Manager->FixedUpdate(); }
};

TEST_F(ContactReportTest, ABoxDroppedOnAFloorEntersOnceThenStaysEveryStep)
{
    // The floor's top lies at -0.5 + 0.5 = 0. The box below starts with its underside at 0.52 -
    // 0.5 = 0.02, so it has to fall a little before it touches.
    StaticBox("Floor", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20));
    GameObject& falling = MakeObject("Box", Vector3f(0, 0.52f, 0));
    Rigidbody& body = AddBody(falling);
    AddBox(falling);
    MessageListener::AddTo(falling, kCollisionStay);
    int steps = 0;
    // The limit of 50 steps lets a missing contact end in the failed assertion below and not in an
    // endless loop.
    while (MessageListener::Count("OnCollisionEnter") == 0 && steps < 50)
    {
        Step();
        ++steps;
    }
    ASSERT_EQ(1, MessageListener::Count("OnCollisionEnter", "Box"));
    // Taken as a copy, because the received messages are cleared further down.
    const Collision enter = MessageListener::Of("OnCollisionEnter")[0].collision;
    // The kit decides which actor comes first in a pair, so the test finds the box's side and
    // derives the other expectations from it.
    const int boxSide = enter.bodies[0] == &body ? 0 : 1;
    EXPECT_EQ(nullptr, enter.bodies[1 - boxSide]) << "the floor is static";
    EXPECT_EQ(boxSide, enter.swapped) << "delivered to the box's side";
    EXPECT_GT(enter.contactCount, 0u);
    // Actor 0 minus actor 1, the floor counting as still.
    const Vector3f velocity = body.GetVelocity();
    // With the box as actor 0 the result is v - 0 = v, and as actor 1 it is 0 - v = -v.
    EXPECT_TRUE(CompareApproximately(boxSide == 0 ? velocity : -velocity, enter.relativeVelocity));

    // Drops the first enter, so that the zero below proves no second one came.
    MessageListener::Received().clear();
    for (int i = 0; i < 20; ++i)
        Step();
    EXPECT_EQ(20, MessageListener::Count("OnCollisionStay", "Box"));
    EXPECT_EQ(0, MessageListener::Count("OnCollisionEnter"));
    EXPECT_EQ(0, MessageListener::Count("OnCollisionExit"));
    // The total equals the box's own count, so no other object received a stay.
    EXPECT_EQ(20u, MessageListener::Of("OnCollisionStay").size()) << "the floor's object has no listener";
}

TEST_F(ContactReportTest, AReportedPairKeepsAtMostSixteenPointsAndSumsTheirImpulses)
{
    BoxCollider& a = StaticBox("A", Vector3f(0, 0, 0));
    BoxCollider& b = FloatingBox("B", Vector3f(5, 0, 0));
    // Twenty points are four more than a report keeps. Each carries an impulse of 1 along +y, and
    // its x is its index, which shows which points were kept.
    std::vector<physicskit::ContactPairPoint> points(20);
    for (size_t i = 0; i < points.size(); ++i)
    {
        points[i].position = physicskit::Vec3{float(i), 0, 0};
        points[i].normal = physicskit::Vec3{0, 1, 0};
        points[i].impulse = 1.0f;
    }
    physicskit::ContactPairHeader header{{a.GetShape()->getActor(), b.GetShape()->getActor()}};
    physicskit::ContactPair pair{{a.GetShape(), b.GetShape()},
                                 physicskit::kPairNotifyTouchFound,
                                 points.data(),
                                 20,
                                 physicskit::kContactPairHasImpulses};
    m_Manager->onContact(header, &pair, 1);
    ASSERT_EQ(1u, m_Manager->GetCollisions().size());
    const Collision& collision = m_Manager->GetCollisions()[0];
    EXPECT_EQ(16u, collision.contactCount);
    // The sum covers the kept points alone: 16 * 1 along y, not 20. The last kept point is number
    // 15, at x = 15.
    EXPECT_EQ(Vector3f(0, 16, 0), collision.impulse);
    EXPECT_EQ(Vector3f(15, 0, 0), collision.contacts[15].point);
    EXPECT_EQ(&a, collision.colliders[0]);
    // The first box is static and has no body, so its slot is null while the second names the
    // floating body.
    EXPECT_EQ(nullptr, collision.bodies[0]);
    EXPECT_EQ(b.GetAttachedRigidbody(), collision.bodies[1]);

    // Removed actors and shapes are dropped.
    header.flags = physicskit::kContactHeaderRemovedActor1;
    m_Manager->onContact(header, &pair, 1);
    // The header is reset, so the next report can be dropped for its removed shape alone.
    header.flags = 0;
    pair.flags = physicskit::kContactPairRemovedShape0;
    m_Manager->onContact(header, &pair, 1);
    // Still the first report, so neither of the two flagged ones was stored.
    EXPECT_EQ(1u, m_Manager->GetCollisions().size());
    m_Manager->ProcessEvents();
    EXPECT_EQ(0u, m_Manager->GetCollisions().size());
}

TEST_F(ContactReportTest, FoundAndLostInOneStepEnterBothSidesThenExitBothSides)
{
    BoxCollider& a = FloatingBox("A", Vector3f(0, 0, 0));
    BoxCollider& b = FloatingBox("B", Vector3f(5, 0, 0));
    MessageListener::AddTo(a.GetGameObject(), kCollisionEnterExit);
    MessageListener::AddTo(b.GetGameObject(), kCollisionEnterExit);
    physicskit::ContactPairHeader header{{a.GetShape()->getActor(), b.GetShape()->getActor()}};
    // One report carries both found and lost and has no contact points, so the manager has to
    // derive an enter and an exit from it.
    physicskit::ContactPair pair{{a.GetShape(), b.GetShape()},
                                 physicskit::kPairNotifyTouchFound | physicskit::kPairNotifyTouchLost,
                                 nullptr,
                                 0};
    m_Manager->onContact(header, &pair, 1);
    m_Manager->ProcessEvents();
    std::vector<std::string> order;
    // Simulation may also move the objects, so transform messages are left out of the order being
    // compared.
    for (const ReceivedMessage& received : MessageListener::Received())
        if (received.message != "OnTransformChanged")
            order.push_back(received.message + " " + received.receiver + " " +
                            std::to_string(received.collision.swapped));
    // Both sides hear the enter before either hears the exit. The number is the swapped flag, 0
    // for the first collider's side and 1 for the second's.
    const std::vector<std::string> expected = {"OnCollisionEnter A 0", "OnCollisionEnter B 1",
                                               "OnCollisionExit A 0", "OnCollisionExit B 1"};
    EXPECT_EQ(expected, order);
}

TEST_F(ContactReportTest, ATriggerTouchingAStaticColliderReachesTheStaticObjectOnce)
{
    BoxCollider& wall = StaticBox("Wall", Vector3f(0, 0, 0));
    // The wall spans -0.5 to 0.5 and this box 0 to 1, so they overlap from the first step.
    BoxCollider& trigger = FloatingBox("Trigger", Vector3f(0.5f, 0, 0));
    trigger.SetIsTrigger(true);
    MessageListener::AddTo(wall.GetGameObject());
    MessageListener::AddTo(trigger.GetGameObject());
    Step();
    ASSERT_EQ(1, MessageListener::Count("OnTriggerEnter", "Wall"));
    ASSERT_EQ(1, MessageListener::Count("OnTriggerEnter", "Trigger"));
    // Each side is handed the other's collider, never its own.
    for (const ReceivedMessage& received : MessageListener::Of("OnTriggerEnter"))
        EXPECT_EQ(received.receiver == "Wall" ? static_cast<Collider*>(&trigger) : &wall, received.collider);
    // Neither listener claims the stay message, so the pair is remembered in the quiet set and not
    // among those that get stays.
    EXPECT_EQ(0u, m_Manager->GetTriggerStayPairCount());
    EXPECT_EQ(1u, m_Manager->GetQuietTriggerPairCount()) << "nobody handles the stay message";
}

TEST_F(ContactReportTest, AChildTriggerOfABodyAlsoReachesTheBodysObject)
{
    GameObject& carrier = MakeObject("Carrier", Vector3f(0, 0, 0));
    AddBody(carrier).SetUseGravity(false);
    // The trigger sits on a child while the body is on the parent, so the message has two
    // different objects to reach on this side.
    GameObject& sensor = MakeObject("Sensor", Vector3f(0, 0, 0), &carrier.GetTransform());
    BoxCollider& trigger = AddBox(sensor);
    trigger.SetIsTrigger(true);
    StaticBox("Wall", Vector3f(0.5f, 0, 0));
    MessageListener::AddTo(carrier);
    MessageListener::AddTo(sensor);
    Step();
    EXPECT_EQ(1, MessageListener::Count("OnTriggerEnter", "Sensor"));
    EXPECT_EQ(1, MessageListener::Count("OnTriggerEnter", "Carrier"))
        << "step 4: the trigger's body elsewhere";
}

// The trigger child of a body with a solid collider of its own enters what
// it overlaps as a trigger: no collision, and the body is not pushed.
TEST_F(ContactReportTest, ATriggerChildOfASolidBodyPassesIntoAWall)
{
    GameObject& carrier = MakeObject("Carrier", Vector3f(0, 0, 0));
    AddBody(carrier).SetUseGravity(false);
    AddBox(carrier);
    // The carrier's box ends at x = 0.5, the sensor spans 1 to 2 and the wall starts at 1.7. Just
    // the sensor overlaps the wall, so any push on the body would have to come from the trigger.
    GameObject& sensor = MakeObject("Sensor", Vector3f(1.5f, 0, 0), &carrier.GetTransform());
    AddBox(sensor).SetIsTrigger(true);
    BoxCollider& wall = StaticBox("Wall", Vector3f(2.2f, 0, 0));
    MessageListener::AddTo(carrier);
    MessageListener::AddTo(sensor);
    MessageListener::AddTo(wall.GetGameObject());
    // Several steps give a wrong push time to show in the position, and the enter must still
    // arrive just once.
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_EQ(1, MessageListener::Count("OnTriggerEnter", "Sensor"));
    EXPECT_EQ(1, MessageListener::Count("OnTriggerEnter", "Wall"));
    EXPECT_EQ(0, MessageListener::Count("OnCollisionEnter"));
    EXPECT_NEAR(0.0f, carrier.GetTransform().GetPosition().x, 1e-4f) << "the trigger does not push the body";
}

TEST_F(ContactReportTest, AnObjectThatStartsToHandleTriggerStayGetsItFromTheNextStepOn)
{
    BoxCollider& zone = StaticBox("Zone", Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    zone.SetIsTrigger(true);
    BoxCollider& visitor = FloatingBox("Visitor", Vector3f(0, 0, 0));
    MessageListener& listener = MessageListener::AddTo(visitor.GetGameObject());
    // The first step enters, and the second would bring a stay if the visitor claimed the message.
    Step();
    Step();
    EXPECT_EQ(1, MessageListener::Count("OnTriggerEnter", "Visitor"));
    EXPECT_EQ(0, MessageListener::Count("OnTriggerStay"));
    EXPECT_EQ(1u, m_Manager->GetQuietTriggerPairCount());
    // Claiming the bit moves the remembered pair from the quiet set to the stay set at once, with
    // no step and no new enter in between.
    listener.SetSupportedBits(kTriggerStay);
    EXPECT_EQ(1u, m_Manager->GetTriggerStayPairCount()) << "promoted";
    EXPECT_EQ(0u, m_Manager->GetQuietTriggerPairCount());
    // Two steps after the promotion give exactly two stays.
    Step();
    Step();
    EXPECT_EQ(2, MessageListener::Count("OnTriggerStay", "Visitor"));
}

TEST_F(ContactReportTest, DisablingAColliderInsideATriggerForgetsItsPairsWithoutAnExit)
{
    BoxCollider& zone = StaticBox("Zone", Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    zone.SetIsTrigger(true);
    BoxCollider& visitor = FloatingBox("Visitor", Vector3f(0, 0, 0));
    MessageListener::AddTo(visitor.GetGameObject(), kTriggerStay);
    Step();
    ASSERT_EQ(1u, m_Manager->GetTriggerStayPairCount());
    // The pair is forgotten during this call and not at the next step. Because nothing remembers
    // it any more, the later steps have no exit to send.
    visitor.SetEnabled(false);
    EXPECT_EQ(0u, m_Manager->GetTriggerStayPairCount());
    Step();
    Step();
    EXPECT_EQ(0, MessageListener::Count("OnTriggerExit"));
}

TEST_F(ContactReportTest, AShapeDeletedWhileItsPairIsRememberedExitsWithTheRememberedColliders)
{
    BoxCollider& zone = StaticBox("Zone", Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    zone.SetIsTrigger(true);
    BoxCollider& visitor = FloatingBox("Visitor", Vector3f(0, 0, 0));
    MessageListener::AddTo(visitor.GetGameObject());
    Step();
    ASSERT_EQ(1u, m_Manager->GetQuietTriggerPairCount());
    // Removes the first enter, so the enter counted at the end belongs to the new shape.
    MessageListener::Received().clear();
    // Unlike disabling, this replaces the shape and leaves the pair remembered. The old shape no
    // longer exists when the loss is handled, so the exit has to use the colliders stored with the
    // pair.
    visitor.Recreate();
    Step();
    ASSERT_EQ(1, MessageListener::Count("OnTriggerExit", "Visitor"));
    EXPECT_EQ(&zone, MessageListener::Of("OnTriggerExit")[0].collider);
    Step();
    EXPECT_EQ(1, MessageListener::Count("OnTriggerEnter", "Visitor")) << "the new shape touches anew";

    // A deleted shape whose pair is in neither set is dropped.
    physicskit::TriggerPair stray{reinterpret_cast<physicskit::Shape*>(0x10), zone.GetShape(),
                                  physicskit::kPairNotifyTouchLost,
                                  physicskit::kTriggerPairRemovedShapeOther};
    // The address 0x10 belongs to no shape. A shape flagged as removed may be compared with the
    // remembered pairs but must not be read through, and as no pair matches, no event is stored.
    m_Manager->onTrigger(&stray, 1);
    EXPECT_EQ(0u, m_Manager->GetTriggerEvents().size());
}

TEST_F(ContactReportTest, ABrokenJointIsToldTheForceAndDestroyedAndScriptsCannotDestroyMeanwhile)
{
    GameObject& jointed = MakeObject("Jointed", Vector3f(0, 0, 0));
    TestJoint* joint = static_cast<TestJoint*>(AddComponent(jointed, TestJoint::kClassID, nullptr));
    ASSERT_NE(nullptr, joint);
    // The listener receives the length of this force: the square root of 9 + 16 is 5.
    joint->force = Vector3f(3, 4, 0);
    // Kept because the joint is gone after delivery. The ID can still be looked up then, while the
    // pointer must not be used.
    const int32_t jointID = joint->GetInstanceID();
    MessageListener& listener = MessageListener::AddTo(jointed);
    BoxCollider& box = StaticBox("Other", Vector3f(9, 0, 0));
    // Runs in the middle of delivery and tries to destroy a component unrelated to the joint,
    // which the manager must refuse.
    MessageListener::Hook() = [&](const ReceivedMessage&) { DestroyObjectImmediate(&box, 0); };
    physicskit::ConstraintInfo info{joint, 0};
    m_Manager->onConstraintBreak(&info, 1);
    ASSERT_EQ(1u, m_Manager->GetBrokenJoints().size());
    {
        LogCapture capture;
        // One message for one delivered joint break, so the hook tried its destruction once.
        capture.Expect("Destroying components immediately is not permitted during physics trigger/contact",
                       1);
        m_Manager->ProcessEvents();
    }
    // The hook refers to locals of this test, so it is cleared as soon as delivery is over.
    MessageListener::Hook() = nullptr;
    ASSERT_EQ(1, MessageListener::Count("OnJointBreak", "Jointed"));
    EXPECT_EQ(5.0f, MessageListener::Of("OnJointBreak")[0].value);
    EXPECT_EQ(nullptr, DereferenceInstanceID(jointID)) << "destroyed at once";
    EXPECT_NE(nullptr, box.GetShape()) << "the script's destruction was refused";
    // The ban lasts for the delivery and has to be lifted afterwards, or later immediate
    // destruction would be refused too.
    EXPECT_FALSE(IsImmediateDestroyForbidden());
    (void)listener;
}
// Reports refer to colliders by pointer, so destroying one between report and delivery has to
// remove it from everything still waiting. A trigger event is dropped whole, while a collision
// still goes to the side that is left.
TEST_F(ContactReportTest, ACollidersReportsGoWithItWhenItIsDestroyedBeforeDelivery)
{
    BoxCollider& zone = StaticBox("Zone", Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    zone.SetIsTrigger(true);
    BoxCollider& wall = StaticBox("Wall", Vector3f(9, 0, 0));
    BoxCollider& visitor = FloatingBox("Visitor", Vector3f(0, 0, 0));
    MessageListener::AddTo(zone.GetGameObject());
    MessageListener::AddTo(wall.GetGameObject(), kCollisionEnterExit);
    physicskit::TriggerPair pair{zone.GetShape(), visitor.GetShape(), physicskit::kPairNotifyTouchFound};
    m_Manager->onTrigger(&pair, 1);
    // The wall stands nine units away and never touches the visitor; the contact exists just as
    // this report. The wall comes first, so the visitor is side 1.
    physicskit::ContactPairHeader header{{wall.GetShape()->getActor(), visitor.GetShape()->getActor()}};
    physicskit::ContactPair contact{
        {wall.GetShape(), visitor.GetShape()}, physicskit::kPairNotifyTouchFound, nullptr, 0};
    m_Manager->onContact(header, &contact, 1);
    // The body goes before the collider, so both the body and the collider entry of the waiting
    // report have to be cleared.
    DestroyObjectImmediate(visitor.GetAttachedRigidbody(), 0);
    DestroyObjectImmediate(&visitor, 0);
    m_Manager->ProcessEvents();
    EXPECT_EQ(0, MessageListener::Count("OnTriggerEnter"));
    ASSERT_EQ(1, MessageListener::Count("OnCollisionEnter", "Wall"))
        << "the surviving side still hears of it";
    const Collision collision = MessageListener::Of("OnCollisionEnter")[0].collision;
    // The destroyed side arrives as null, so a receiver has to be ready for a collision without
    // the other collider or body.
    EXPECT_EQ(nullptr, collision.colliders[1]);
    EXPECT_EQ(nullptr, collision.bodies[1]);
}
TEST_F(ContactReportTest, AScriptThatDisablesAColliderDuringStayDeliveryStopsItsStays)
{
    BoxCollider& zone = StaticBox("Zone", Vector3f(0, 0, 0), Vector3f(6, 6, 6));
    zone.SetIsTrigger(true);
    // The visitors span -1.5 to -0.5 and 0.5 to 1.5, both inside the zone and apart from each
    // other, which gives two separate pairs.
    BoxCollider& first = FloatingBox("First", Vector3f(-1, 0, 0));
    BoxCollider& second = FloatingBox("Second", Vector3f(1, 0, 0));
    MessageListener::AddTo(first.GetGameObject(), kTriggerStay);
    MessageListener::AddTo(second.GetGameObject(), kTriggerStay);
    Step();
    ASSERT_EQ(2u, m_Manager->GetTriggerStayPairCount());
    MessageListener::Received().clear();
    // Whichever visitor hears first switches both off.
    MessageListener::Hook() = [&](const ReceivedMessage& received)
    {
        // The hook sees every message, so it acts on the stay alone. Disabling both removes pairs
        // from the set while the manager is delivering from it, including the pair being
        // delivered.
        if (received.message == "OnTriggerStay")
        {
            first.SetEnabled(false);
            second.SetEnabled(false);
        }
    };
    Step();
    // Cleared before the test ends, because it holds references to the local colliders.
    MessageListener::Hook() = nullptr;
    // Two pairs were due a stay, but the second was forgotten before its turn, so one message is
    // all that arrives.
    EXPECT_EQ(1, MessageListener::Count("OnTriggerStay"));
    EXPECT_EQ(0u, m_Manager->GetTriggerStayPairCount());
}
} // namespace
