// The contact listener and filter: one record per collider pair, the
// enter/stay/exit messages and their targets, sleeping pairs, handlers that
// change colliders during the pass, the layer matrix and ignored pairs.
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Physics/Physics2D/Box2DGuard.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics/Physics2D/tests/Physics2DTestSupport.h"

namespace
{
// Objects made through Place carry a recorder, which logs each message as its name, a space and
// the receiver's name. Tests that need an object without a receiver use MakeNamed directly.
class Contact2DTest : public Physics2DTest
{
protected:
    GameObject& Place(const char* name, const Vector2f& position, int layer = 0)
    {
        GameObject& object = MakeNamed(name);
        object.SetLayer(static_cast<uint32_t>(layer));
        object.GetTransform().SetPosition(Vector3f(position.x, position.y, 0.0f));
        Add<ContactRecorder2D>(object);
        return object;
    }
    BoxCollider2D& StaticBox(const char* name, const Vector2f& position, const Vector2f& size,
                             bool trigger = false, int layer = 0)
    {
        BoxCollider2D& box = Add<BoxCollider2D>(Place(name, position, layer));
        box.SetIsTrigger(trigger);
        box.SetSize(size);
        // The trigger flag and the size are set first, so that the fixtures built here reflect
        // both.
        box.RecreateShapes(false, nullptr);
        return box;
    }
    // A dynamic body with a box collider on the same game object.
    TestBody2D& Body(const char* name, const Vector2f& position, const Vector2f& size, int layer = 0)
    {
        GameObject& object = Place(name, position, layer);
        TestBody2D& body = Add<TestBody2D>(object);
        Add<BoxCollider2D>(object).SetSize(size);
        return body;
    }
    static BoxCollider2D& BoxOf(Body2D& body)
    {
        // The lookup asks for exactly BoxCollider2D, which makes the cast valid. The result is
        // dereferenced unchecked, so the body's game object must carry such a collider, as those
        // made by Body do.
        return *static_cast<BoxCollider2D*>(
            body.GetGameObject().FindComponentByExactClassID(BoxCollider2D::kClassID));
    }
    static void Teleport(Body2D& body, float x, float y) { body.GetBody()->SetTransform(b2Vec2(x, y), 0.0f); }
    static std::vector<std::string> Sorted(std::vector<std::string> lines)
    {
        // The order in which the two sides of a pair are told is not under test, so both expected
        // and recorded lines are sorted before they are compared.
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    static CollisionListener2D& Listener() { return *Physics2DWorld::GetCollisionListener(); }
};

TEST_F(Contact2DTest, ThreeFixtureContactsMakeOnePairAndOneEnterAndTheExitWaitsForTheLast)
{
    GameObject& groundObject = Place("ground", Vector2f(0.0f, 0.0f));
    EdgeCollider2D& ground = Add<EdgeCollider2D>(groundObject);
    // Right to left: the chain's edges collide from above.
    const Vector2f points[] = {Vector2f(3.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(-1.0f, 0.0f),
                               Vector2f(-3.0f, 0.0f)};
    ASSERT_TRUE(ground.SetPoints(points, 4));
    // Four units wide around x = 0, the box spans -2 to 2 and so lies over all three segments: 3
    // to 1, 1 to -1 and -1 to -3. Its bottom is at 0.52 - 0.5 = 0.02, just above the line.
    TestBody2D& body = Body("box", Vector2f(0.0f, 0.52f), Vector2f(4.0f, 1.0f));
    for (int i = 0; i < 3; ++i)
        Step();
    const Collision2DRecord* pair = Listener().FindPair(&ground, &BoxOf(body));
    ASSERT_NE(nullptr, pair);
    // The record counts the library's fixture contacts. Three of them share one record because
    // they belong to the same two colliders.
    EXPECT_EQ(3, pair->touchCount);
    EXPECT_EQ(1u, Listener().GetPairCount());
    // The body and its collider share a game object: it hears once per message.
    EXPECT_EQ(Sorted({"OnCollisionEnter2D box", "OnCollisionEnter2D ground"}),
              Sorted(ContactRecorder2D::Lines("OnCollisionEnter2D")));
    // Of the three steps the first sends the enter and the other two a stay, each to two
    // receivers: 2 x 2 = 4.
    EXPECT_EQ(4u, ContactRecorder2D::Lines("OnCollisionStay2D").size());

    // Over the last segment only: one contact left, no exit.
    Teleport(body, 4.5f, 0.52f);
    // At x = 4.5 the box spans 2.5 to 6.5 and has only the segment from 3 to 1 beneath it. Two of
    // the three contacts end, and the record must survive on the last one.
    Step();
    ASSERT_NE(nullptr, Listener().FindPair(&ground, &BoxOf(body)));
    EXPECT_EQ(1, Listener().FindPair(&ground, &BoxOf(body))->touchCount);
    EXPECT_TRUE(ContactRecorder2D::Lines("OnCollisionExit2D").empty());

    Teleport(body, 20.0f, 0.52f);
    Step();
    EXPECT_EQ(Sorted({"OnCollisionExit2D box", "OnCollisionExit2D ground"}),
              Sorted(ContactRecorder2D::Lines("OnCollisionExit2D")));
    EXPECT_EQ(0u, Listener().GetPairCount());
    // One more step shows that the exit is sent once: the log is not cleared, so a repeat would
    // raise the total above two.
    Step();
    EXPECT_EQ(2u, ContactRecorder2D::Lines("OnCollisionExit2D").size());
}

TEST_F(Contact2DTest, AContactThatBeginsAndEndsBeforeAMessagePassSendsNothing)
{
    BoxCollider2D& ground = StaticBox("ground", Vector2f(0.0f, 0.0f), Vector2f(4.0f, 1.0f));
    // The bottom of the box is at 0.49, already 0.01 inside the ground's top at 0.5, so the very
    // first world step finds the contact.
    TestBody2D& body = Body("box", Vector2f(0.0f, 0.99f), Vector2f(1.0f, 1.0f));
    // Two world steps with no message pass between: the contact begins in
    // the first and ends in the second.
    Box2DGuard::Step(*Physics2DWorld::GetWorld(), 0.02f, 8, 3);
    // The record is made while the world steps, before a message pass has run.
    ASSERT_NE(nullptr, Listener().FindPair(&ground, &BoxOf(body)));
    Teleport(body, 20.0f, 0.0f);
    Box2DGuard::Step(*Physics2DWorld::GetWorld(), 0.02f, 8, 3);
    // No enter was sent, so no exit is owed, and the record goes as soon as the contact ends
    // instead of waiting for a pass.
    EXPECT_EQ(nullptr, Listener().FindPair(&ground, &BoxOf(body)));
    Step();
    EXPECT_TRUE(ContactRecorder2D::Log().empty());
}

TEST_F(Contact2DTest, SleepingBodiesAgainstAStaticColliderStayButTwoSleepingBodiesAreSilent)
{
    StaticBox("ground", Vector2f(0.0f, 0.0f), Vector2f(6.0f, 1.0f));
    // The boxes are stacked without gaps: the ground ends at 0.5, the lower box at 1.5, and the
    // upper one begins there.
    TestBody2D& lower = Body("lower", Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f));
    TestBody2D& upper = Body("upper", Vector2f(0.0f, 2.0f), Vector2f(1.0f, 1.0f));
    for (int i = 0; i < 5; ++i)
        Step();
    ASSERT_NE(nullptr, Listener().FindPair(&BoxOf(lower), &BoxOf(upper)));
    lower.SetSleeping(true);
    upper.SetSleeping(true);
    ASSERT_TRUE(lower.IsSleeping());
    // Drops the messages of the settling steps, so that the lines read below come from a single
    // pass with both bodies asleep.
    ContactRecorder2D::Log().clear();
    Step();
    // The lower box and the static ground still get their stay. The pair of the two sleeping boxes
    // would have added a line for the upper one and a second for the lower.
    EXPECT_EQ(Sorted({"OnCollisionStay2D ground", "OnCollisionStay2D lower"}),
              Sorted(ContactRecorder2D::Lines("OnCollisionStay2D")));
    // The body still sleeps after the pass, so the missing messages come from its sleep and the
    // step did not wake it.
    EXPECT_TRUE(upper.IsSleeping());
    // The silent pair is kept.
    EXPECT_NE(nullptr, Listener().FindPair(&BoxOf(lower), &BoxOf(upper)));
}

TEST_F(Contact2DTest, ATriggerHandlerDisablingTheOtherColliderStopsTheRestOnlyWhenChangesStopCallbacks)
{
    struct Case
    {
        bool changeStops;
        size_t messages;
    };
    // Whichever side is told first disables the other collider from its handler. With the setting
    // on, the second side is no longer told, which leaves one enter; with it off, both are.
    const Case cases[] = {{true, 1u}, {false, 2u}};
    float x = 0.0f;
    for (const Case& c : cases)
    {
        settings.SetChangeStopsCallbacks(c.changeStops);
        ContactRecorder2D::Log().clear();
        StaticBox("zone", Vector2f(x, 0.0f), Vector2f(2.0f, 2.0f), true);
        Body("box", Vector2f(x, 0.5f), Vector2f(1.0f, 1.0f));
        // The handler is shared by both recorders, so the test does not depend on which side the
        // listener calls first.
        ContactRecorder2D::OnMessage() = [](const Received2D& received)
        {
            if (received.message == "OnTriggerEnter2D" && received.other != nullptr)
                received.other->SetEnabled(false);
        };
        Step();
        // Cleared before the next step, so that nothing reacts to the messages of that step or
        // disables colliders of the next case before it sets its own handler.
        ContactRecorder2D::OnMessage() = nullptr;
        EXPECT_EQ(c.messages, ContactRecorder2D::Lines("OnTriggerEnter2D").size()) << c.changeStops;
        // A disabled collider leaves without an exit.
        Step();
        EXPECT_TRUE(ContactRecorder2D::Lines("OnTriggerExit2D").empty()) << c.changeStops;
        // The next zone is 2 wide and 20 units away, out of reach of the objects this case leaves
        // behind.
        x += 20.0f;
    }
}

// A message no component would hear is left out of the pass; a handler
// earlier in the pass that gives a later pair's object a receiver makes that
// pair heard in the same pass.
TEST_F(Contact2DTest, AReceiverAddedByAnEarlierHandlerHearsItsPairInTheSamePass)
{
    StaticBox("ground", Vector2f(0.0f, 0.0f), Vector2f(4.0f, 1.0f));
    Body("first", Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f));
    // This step uses up the first pair's enter. In the later pass that pair sends a stay, which is
    // the message the handler waits for.
    Step();
    ASSERT_EQ(2u, ContactRecorder2D::Lines("OnCollisionEnter2D").size());
    // A second pair whose objects have no receiver.
    GameObject& silentGround = MakeNamed("silent ground");
    // Made with MakeNamed and not with Place, so this object and the one above it start without a
    // recorder.
    silentGround.GetTransform().SetPosition(Vector3f(20.0f, 0.0f, 0.0f));
    BoxCollider2D& floor = Add<BoxCollider2D>(silentGround);
    floor.SetSize(Vector2f(4.0f, 1.0f));
    floor.RecreateShapes(false, nullptr);
    GameObject& second = MakeNamed("second");
    second.GetTransform().SetPosition(Vector3f(20.0f, 1.0f, 0.0f));
    Add<TestBody2D>(second);
    Add<BoxCollider2D>(second).SetSize(Vector2f(1.0f, 1.0f));
    ContactRecorder2D::Log().clear();
    // Runs during the pass, when the first pair gets its stay, and gives the second pair's body a
    // recorder. The lookup keeps it to one recorder, since the stay arrives twice, once for each
    // side of the first pair.
    ContactRecorder2D::OnMessage() = [&](const Received2D& received)
    {
        if (received.message == "OnCollisionStay2D" &&
            second.FindComponentByExactClassID(ContactRecorder2D::kClassID) == nullptr)
            Add<ContactRecorder2D>(second);
    };
    Step();
    ContactRecorder2D::OnMessage() = nullptr;
    // The new receiver hears the enter of its own pair although it did not exist when the pass
    // began. The silent ground still has none, so there is one line and not two.
    EXPECT_EQ(std::vector<std::string>{"OnCollisionEnter2D second"},
              ContactRecorder2D::Lines("OnCollisionEnter2D"));
    // Both stays belong to the first pair; the second pair is new in this pass and sends its enter
    // instead.
    EXPECT_EQ(2u, ContactRecorder2D::Lines("OnCollisionStay2D").size());
}

TEST_F(Contact2DTest, IgnoredLayersAndIgnoredPairsNeverMakeAContact)
{
    struct Case
    {
        int groundLayer;
        int bodyLayer;
        bool ignorePair;
    };
    settings.SetIgnoreLayerCollision(3, 5, true);
    // The matrix is set once for layers 3 and 5 but tried with either layer on the ground, because
    // the order of the two must not matter. The third case has colliding layers and depends on the
    // ignored pair alone.
    const Case cases[] = {{3, 5, false}, {5, 3, false}, {0, 0, true}};
    float x = 0.0f;
    for (const Case& c : cases)
    {
        BoxCollider2D& ground =
            StaticBox("ground", Vector2f(x, 0.0f), Vector2f(4.0f, 1.0f), false, c.groundLayer);
        TestBody2D& body = Body("box", Vector2f(x, 1.2f), Vector2f(1.0f, 1.0f), c.bodyLayer);
        // Registered before the first step, so the library never gets to make the contact. The
        // body comes first here and the ground first in the lookup below.
        if (c.ignorePair)
            Physics2DWorld::GetManager()->AddIgnoredPair(&BoxOf(body), &ground);
        for (int i = 0; i < 30; ++i)
            Step();
        EXPECT_TRUE(ContactRecorder2D::Log().empty()) << c.groundLayer << c.bodyLayer << c.ignorePair;
        EXPECT_EQ(nullptr, Listener().FindPair(&ground, &BoxOf(body)));
        // The ground fills y from -0.5 to 0.5, so a centre below 0 cannot belong to a body resting
        // on top, where it would be near 1.0.
        EXPECT_LT(body.GetBody()->GetPosition().y, 0.0f) << "the body falls through";
        x += 20.0f;
    }
    // Layers 3 and 3 still collide.
    StaticBox("ground", Vector2f(x, 0.0f), Vector2f(4.0f, 1.0f), false, 3);
    Body("box", Vector2f(x, 1.0f), Vector2f(1.0f, 1.0f), 3);
    Step();
    // One enter for each side. The log needs no clearing first, since the cases above were
    // required to leave it empty.
    EXPECT_EQ(2u, ContactRecorder2D::Lines("OnCollisionEnter2D").size());
}

TEST_F(Contact2DTest, EachSideSeesTheOtherSideWithTheNormalTowardsItself)
{
    BoxCollider2D& ground = StaticBox("ground", Vector2f(0.0f, 0.0f), Vector2f(4.0f, 1.0f));
    // Starts with a gap of 0.1 above the ground and moves down at 2, so the enter comes from a
    // real landing within the ten steps allowed.
    TestBody2D& body = Body("box", Vector2f(0.0f, 1.1f), Vector2f(1.0f, 1.0f));
    body.SetVelocity(Vector2f(0.0f, -2.0f));
    const Received2D* seenByGround = nullptr;
    const Received2D* seenByBox = nullptr;
    // Stops at the first step that logged the enter. The two pointers refer to entries of the log,
    // so they must be used before it grows or is cleared.
    for (int i = 0; i < 10 && seenByGround == nullptr; ++i)
    {
        Step();
        for (const Received2D& received : ContactRecorder2D::Log())
        {
            if (received.message == "OnCollisionEnter2D")
                (received.receiver == "ground" ? seenByGround : seenByBox) = &received;
        }
    }
    ASSERT_NE(nullptr, seenByGround);
    ASSERT_NE(nullptr, seenByBox);
    // A view describes the other side: the ground finds the body and its box under rigidbody and
    // collider, and itself under otherCollider.
    EXPECT_EQ(&body, seenByGround->view.rigidbody);
    EXPECT_EQ(&BoxOf(body), seenByGround->view.collider);
    EXPECT_EQ(&ground, seenByGround->view.otherCollider);
    // The ground has no body of its own, so the box sees a collider without a rigidbody.
    EXPECT_EQ(nullptr, seenByBox->view.rigidbody);
    EXPECT_EQ(&ground, seenByBox->view.collider);
    EXPECT_GE(seenByBox->view.pointCount, 1);
    EXPECT_NEAR(1.0f, std::fabs(seenByBox->view.normal.y), 1e-4f);
    // Both views come from one contact, so the normals must be exact opposites and not merely
    // close.
    EXPECT_EQ(-seenByBox->view.normal.y, seenByGround->view.normal.y);
    // Each side's normal points from the other side towards it.
    EXPECT_LT(seenByGround->view.normal.y, 0.0f);

    // Sliding along the ground: each side's relative velocity is its own
    // minus the other's.
    body.SetVelocity(Vector2f(3.0f, 0.0f));
    Step();
    // The step before this lets the new velocity reach the contact. Clearing its messages leaves
    // the log with one pass, so the loop below reads matching values for both sides.
    ContactRecorder2D::Log().clear();
    Step();
    float groundSees = 0.0f;
    float boxSees = 0.0f;
    for (const Received2D& received : ContactRecorder2D::Log())
        (received.receiver == "ground" ? groundSees : boxSees) = received.view.relativeVelocity.x;
    // The body starts at 3 against a ground that stands still, so the box sees a positive value
    // and the ground its exact negative. Friction slows the slide, hence a bound of 1 and not an
    // exact speed.
    EXPECT_GT(boxSees, 1.0f);
    EXPECT_EQ(-boxSees, groundSees);
}

TEST_F(Contact2DTest, ADisabledOrDestroyedColliderLeavesWithoutAnExit)
{
    BoxCollider2D& ground = StaticBox("ground", Vector2f(0.0f, 0.0f), Vector2f(4.0f, 1.0f));
    TestBody2D& body = Body("box", Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f));
    Step();
    ASSERT_EQ(2u, ContactRecorder2D::Lines("OnCollisionEnter2D").size());
    ground.SetEnabled(false);
    ASSERT_NE(nullptr, Listener().FindPair(&ground, &BoxOf(body)));
    // Disabling marks the record dead at once but does not remove it. The next pass takes it out,
    // and the dead state is what keeps the exit from being sent.
    EXPECT_EQ(Collision2DRecord::kDead, Listener().FindPair(&ground, &BoxOf(body))->state);
    Step();
    EXPECT_EQ(nullptr, Listener().FindPair(&ground, &BoxOf(body)));
    EXPECT_TRUE(ContactRecorder2D::Lines("OnCollisionExit2D").empty());
    // Back on: a new enter.
    ground.SetEnabled(true);
    // With the ground off the body had a step in which to sink, so it is put back to y = 1 and
    // woken to make a fresh contact certain.
    body.GetBody()->SetTransform(b2Vec2(0.0f, 1.0f), 0.0f);
    body.SetSleeping(false);
    Step();
    // The log was not cleared: two enters from the first contact and two from the new one.
    EXPECT_EQ(4u, ContactRecorder2D::Lines("OnCollisionEnter2D").size());
}

} // namespace

// The library pairs fixtures only when a body is dynamic; a sensor touching
// a fixture of a kinematic or static body still makes a trigger pair.
TEST_F(Contact2DTest, ASensorTouchingAKinematicBodyEntersStaysAndExits)
{
    settings.SetIgnoreLayerCollision(3, 5, true);
    struct Case
    {
        int zoneLayer;
        int bodyLayer;
        bool heard;
    };
    // The second case puts the zone and the mover on layers that ignore each other, showing that
    // the layer matrix holds for these pairs too, although the library does not pair them itself.
    const Case cases[] = {{0, 0, true}, {3, 5, false}};
    float x = 0.0f;
    for (const Case& c : cases)
    {
        ContactRecorder2D::Log().clear();
        BoxCollider2D& zone = StaticBox("zone", Vector2f(x, 0.0f), Vector2f(2.0f, 2.0f), true, c.zoneLayer);
        TestBody2D& mover = Body("mover", Vector2f(x, 0.5f), Vector2f(1.0f, 1.0f), c.bodyLayer);
        // Body makes a dynamic body; switching it to kinematic before the first step leaves no
        // dynamic side in the pair.
        mover.SetBodyType(b2_kinematicBody);
        // The first step brings the enter, the second the stay.
        Step();
        Step();
        // Listed alphabetically because heardBy sorts the receivers. Comparing whole lists also
        // catches a message sent twice to the same side.
        const std::vector<std::string> both =
            c.heard ? std::vector<std::string>{"mover", "zone"} : std::vector<std::string>{};
        auto heardBy = [](const char* message)
        {
            std::vector<std::string> receivers;
            for (const std::string& line : ContactRecorder2D::Lines(message))
                receivers.push_back(line.substr(line.find(' ') + 1));
            return Sorted(receivers);
        };
        EXPECT_EQ(both, heardBy("OnTriggerEnter2D")) << c.zoneLayer;
        EXPECT_EQ(both, heardBy("OnTriggerStay2D")) << c.zoneLayer;
        EXPECT_EQ(c.heard, Listener().FindPair(&zone, &BoxOf(mover)) != nullptr);
        Teleport(mover, x + 10.0f, 0.5f);
        // The second step proves that the exit is not repeated, since the lists below must still
        // hold each receiver once.
        Step();
        Step();
        EXPECT_EQ(both, heardBy("OnTriggerExit2D")) << c.zoneLayer;
        EXPECT_EQ(nullptr, Listener().FindPair(&zone, &BoxOf(mover)));
        x += 20.0f;
    }
}

// The pass looks around the world's sensor fixtures only: a trigger's
// fixtures join them when built and leave when destroyed or no longer a
// sensor, and the pair follows.
TEST_F(Contact2DTest, AStaticSensorIsFollowedThroughRebuildsAndRemoval)
{
    BoxCollider2D& zone = StaticBox("zone", Vector2f(0.0f, 0.0f), Vector2f(2.0f, 2.0f), true);
    TestBody2D& mover = Body("mover", Vector2f(0.0f, 0.5f), Vector2f(1.0f, 1.0f));
    mover.SetBodyType(b2_kinematicBody);
    // The cases run in order on one zone, each starting from what the one before left: "trigger
    // again" undoes "no trigger", and "disabled" comes last because nothing enables the zone
    // again.
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*change)(BoxCollider2D& zone);
        bool paired;
        size_t sensors;
    };
    const Case cases[] = {
        {"built", [](BoxCollider2D&) {}, true, 1},
        {"resized",
         [](BoxCollider2D& z)
         {
             z.SetSize(Vector2f(3.0f, 3.0f));
             z.RecreateShapes(true, nullptr);
         },
         true, 1},
        {"no trigger",
         [](BoxCollider2D& z)
         {
             z.SetIsTrigger(false);
             z.RecreateShapes(false, nullptr);
         },
         false, 0},
        {"trigger again",
         [](BoxCollider2D& z)
         {
             z.SetIsTrigger(true);
             z.RecreateShapes(false, nullptr);
         },
         true, 1},
        {"disabled", [](BoxCollider2D& z) { z.SetEnabled(false); }, false, 0},
    };
    for (const Case& c : cases)
    {
        c.change(zone);
        // Two steps give a pair that is ending time to pass through its exit and be removed before
        // it is looked up.
        Step();
        Step();
        // A resize destroys one sensor fixture and builds another, so the count must stay at 1. A
        // stale entry left behind would make it 2.
        EXPECT_EQ(c.sensors, Listener().GetSensorFixtures().size()) << c.name;
        // Once the zone is an ordinary collider, a static shape faces a kinematic one. The library
        // makes no contact without a dynamic body, so the pair has to disappear.
        EXPECT_EQ(c.paired, Listener().FindPair(&zone, &BoxOf(mover)) != nullptr) << c.name;
    }
}
