// The rigid body: its setters and their limits, forces, constraints, the
// transform it follows, and what becomes of its colliders when it changes or goes.
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/RootMotionData.h"
#include "Runtime/Physics/Colliders/BoxCollider.h"
#include "Runtime/Physics/tests/PhysicsSettingsFixture.h"
#include "Runtime/Physics/tests/PhysicsTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace physics_test;

// Drives a rigid body through its setters, forces, messages and hierarchy changes, then compares
// what the engine object reports with what the kit actor behind it holds. Many tests start from
// FloatingBody, so gravity does not disturb the expected numbers, and call Step where an effect
// needs simulating. The ID below is state shared between tests: RecordInstanceID writes it while
// installed as the log callback, and TearDown takes the callback out again.
int32_t s_LoggedInstanceID = 0;
// Overwrites the ID with every message it sees, so after several errors the ID of the last one
// stands.
void RecordInstanceID(const char*, EngineString&, EngineString&, int, EngineString&, int*, uint32_t,
                      int32_t instanceID)
{
    s_LoggedInstanceID = instanceID;
}

class RigidbodyTest : public PhysicsWorldTest
{
protected:
    void TearDown() override
    {
        // The callback is set through a free function and would outlive the fixture, so a later
        // test's messages would still reach RecordInstanceID unless it is cleared here.
        SetLogPreprocessCallback(nullptr);
        PhysicsWorldTest::TearDown();
    }
    BoxCollider& AddBox(GameObject& gameObject)
    {
        BoxCollider* box =
            static_cast<BoxCollider*>(AddComponent(gameObject, BoxCollider::kClassID, nullptr));
        EXPECT_NE(nullptr, box);
        return *box;
    }
    // A body with gravity off and no collider, at rest at the origin.
    Rigidbody& FloatingBody(const char* name = "Body")
    {
        Rigidbody& body = AddBody(MakeObject(name, Vector3f(0, 0, 0)));
        // With gravity on, a step would add to the vertical velocity that the force tests compare
        // with exact figures.
        body.SetUseGravity(false);
        body.SetAngularDrag(0.0f);
        return body;
    }
    // Runs the manager's fixed update directly, so a test decides how many steps pass between two
    // readings.
    void Step() { m_Manager->FixedUpdate(); }
};

// The range is 1e-7 to 1e9. Zero and -5 both end at the lower limit, 1e12 ends at the upper one,
// and 2.5 lies inside and passes unchanged.
TEST_F(RigidbodyTest, MassIsClampedToItsRange)
{
    Rigidbody& body = FloatingBody();
    const struct
    {
        float given, stored;
    } cases[] = {{0.0f, 1e-7f}, {-5.0f, 1e-7f}, {1e12f, 1e9f}, {2.5f, 2.5f}};
    for (const auto& c : cases)
    {
        body.SetMass(c.given);
        EXPECT_EQ(c.stored, body.GetMass()) << c.given;
        // The actor must hold the clamped mass as well, since the simulation works with the
        // actor's value and not with the one the component reports.
        EXPECT_EQ(c.stored, body.GetActor()->getMass()) << c.given;
    }
}

TEST_F(RigidbodyTest, AnInertiaTensorWithAZeroIsRefusedYetMarksInertiaAsSet)
{
    Rigidbody& body = FloatingBody();
    // A valid tensor goes in first, so that the refused call below has a recognisable value to
    // leave in place.
    body.SetInertiaTensor(Vector3f(2, 3, 4));
    EXPECT_EQ(Vector3f(2, 3, 4), body.GetInertiaTensor());
    SetLogPreprocessCallback(&RecordInstanceID);
    {
        LogCapture capture;
        capture.Expect("Inertia tensor must be larger then zero in all coordinates.", 1);
        // One zero component is enough for the whole vector to be refused: x and z are valid here,
        // yet neither may be taken over.
        body.SetInertiaTensor(Vector3f(1, 0, 1));
    }
    // The error carries the ID of the body whose setter refused, which lets the log lead back to
    // the object.
    EXPECT_EQ(body.GetInstanceID(), s_LoggedInstanceID);
    EXPECT_EQ(Vector3f(2, 3, 4), body.GetInertiaTensor());
    EXPECT_FALSE(body.IsInertiaAutomatic());
    body.SetMass(3.0f);
    EXPECT_EQ(Vector3f(2, 3, 4), body.GetInertiaTensor()) << "a set tensor survives mass changes";
}

TEST_F(RigidbodyTest, ForceModesBecomeKitForcesAndImpulses)
{
    // Mass 4, a vector of 8 up: impulses change the velocity at once, forces
    // over the next step of 0.02 s.
    const struct
    {
        // Passed to AddForce as a plain number. Modes 3 and 4, and 9 as well, give the same result
        // as mode 0.
        int mode;
        float immediate, afterStep;
    } cases[] = {
        {1, 2.0f, 2.0f},  // impulse as given
        {2, 8.0f, 8.0f},  // impulse x mass
        {5, 0.0f, 0.16f}, // force x mass
        {0, 0.0f, 0.04f}, // force as given
        {3, 0.0f, 0.04f}, {4, 0.0f, 0.04f}, {9, 0.0f, 0.04f},
    };
    // The velocities follow from vector 8 and mass 4. Mode 1 gives 8 / 4 = 2 at once, and mode 2
    // gives 8 * 4 / 4 = 8. Mode 5 is a force of 32, so one step adds 32 / 4 * 0.02 = 0.16, and
    // mode 0 adds 8 / 4 * 0.02 = 0.04.
    for (const auto& c : cases)
    {
        // A new body for each case starts at rest, so the velocity of one mode does not add to
        // that of the next.
        Rigidbody& body = FloatingBody();
        body.SetMass(4.0f);
        body.AddForce(Vector3f(0, 8, 0), c.mode);
        EXPECT_NEAR(c.immediate, body.GetVelocity().y, 1e-5f) << c.mode;
        Step();
        EXPECT_NEAR(c.afterStep, body.GetVelocity().y, 1e-4f) << c.mode;
        DestroyGameObjectHierarchy(body.GetGameObject());
        // The object just destroyed is the last root this pass made. It has to leave the fixture's
        // list too, or the list would still name an object that is gone.
        m_Roots.pop_back();
    }
}

TEST_F(RigidbodyTest, ForcesAreIgnoredForZeroVectorsKinematicBodiesAndBodiesOutsideTheScene)
{
    Rigidbody& still = FloatingBody("Still");
    still.AddForce(Vector3f(0, 0, 0), 1);
    Rigidbody& kinematic = FloatingBody("Kinematic");
    kinematic.SetIsKinematic(true);
    // Mode 1 would change the velocity at once on a body that accepts it, so a velocity still at
    // zero shows that the impulse was dropped.
    kinematic.AddForce(Vector3f(0, 8, 0), 1);
    Rigidbody& outside = FloatingBody("Outside");
    outside.GetGameObject().SetActive(false);
    // An inactive body still has an actor. The impulse is therefore ignored because the body is
    // outside the scene, not because there is nothing to apply it to.
    ASSERT_NE(nullptr, outside.GetActor());
    EXPECT_FALSE(outside.IsInScene());
    outside.AddForce(Vector3f(0, 8, 0), 1);
    // The step brings out a force that was merely stored for later instead of being dropped.
    Step();
    for (Rigidbody* body : {&still, &kinematic, &outside})
        EXPECT_EQ(Vector3f(0, 0, 0), body->GetVelocity()) << body->GetGameObject().GetName();
}

TEST_F(RigidbodyTest, MoveRotationRefusesARotationThatIsNotOfUnitLength)
{
    Rigidbody& body = FloatingBody();
    const Quaternionf before = body.GetRotation();
    SetLogPreprocessCallback(&RecordInstanceID);
    {
        LogCapture capture;
        capture.Expect("Rotation quaternions must be unit length.", 2);
        // The squared length is 1.02 * 1.02 = 1.0404, which is already too far from 1 to be
        // accepted.
        body.MoveRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.02f));
        // A NaN component makes the length NaN, and ordered comparisons with NaN are false. The
        // check must therefore refuse whatever is not shown to be near 1, rather than accept
        // whatever is not shown to be far from it.
        body.MoveRotation(Quaternionf(0.0f, std::nanf(""), 0.0f, 1.0f));
    }
    EXPECT_EQ(body.GetInstanceID(), s_LoggedInstanceID);
    EXPECT_TRUE(CompareApproximately(before, body.GetRotation()));
    // A quarter turn about y is of unit length. It is accepted after the two refusals and can be
    // read back without a step.
    const Quaternionf quarter = AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f);
    body.MoveRotation(quarter);
    EXPECT_TRUE(CompareApproximately(quarter, body.GetRotation()));
}

TEST_F(RigidbodyTest, AFrozenHeightKeepsTheCentreOfMassLevelWithNoVerticalVelocity)
{
    GameObject& gameObject = MakeObject("Frozen", Vector3f(0, 5, 0));
    Rigidbody& body = AddBody(gameObject);
    // The box is centred half a unit above the object's origin, so the centre of mass starts at a
    // height of 5 + 0.5 = 5.5, which is the height the freeze has to hold.
    AddBox(gameObject).SetCenter(Vector3f(0, 0.5f, 0));
    EXPECT_NEAR(0.5f, body.GetCenterOfMass().y, 1e-5f) << "the centre of mass follows the shapes";
    // The constraint comes before the velocity, so SetVelocity itself has to drop the vertical 5
    // while it keeps the 1 along x.
    body.SetConstraints(Rigidbody::kFreezePositionY);
    body.SetVelocity(Vector3f(1, 5, 0));
    EXPECT_EQ(0.0f, body.GetVelocity().y) << "frozen axes are zeroed";
    // Gravity is not turned off for this body as it is in FloatingBody, so the freeze has to hold
    // against it in each of the 50 steps.
    for (int i = 0; i < 50; ++i)
    {
        Step();
        ASSERT_EQ(0.0f, body.GetVelocity().y) << i;
    }
    EXPECT_NEAR(5.5f, body.GetPosition().y + body.GetCenterOfMass().y, 1e-4f);
    EXPECT_NEAR(5.0f, gameObject.GetTransform().GetPosition().y, 1e-4f);
    // A velocity of 1 over 50 steps of 0.02 s makes 1 unit along x.
    EXPECT_NEAR(1.0f, gameObject.GetTransform().GetPosition().x, 0.05f) << "the free axes move on";
}

TEST_F(RigidbodyTest, FrozenRotationsTakeTheirAxisOutOfInertiaAndSpin)
{
    Rigidbody& body = FloatingBody();
    AddBox(body.GetGameObject());
    // The spin is set before the constraints, so freezing has to remove the x and z parts of a
    // rotation already under way and leave the 2 about y.
    body.SetAngularVelocity(Vector3f(1, 2, 3));
    body.SetConstraints(Rigidbody::kFreezeRotationX | Rigidbody::kFreezeRotationZ);
    const Vector3f inertia = body.GetInertiaTensor();
    EXPECT_EQ(0.0f, inertia.x);
    // For a box of mass m the inertia about y is m / 12 * (width² + depth²), here 1 / 12 * (1 + 1)
    // = 1 / 6.
    EXPECT_NEAR(1.0f / 6.0f, inertia.y, 1e-5f) << "a unit box of mass 1";
    EXPECT_EQ(0.0f, inertia.z);
    EXPECT_NEAR(0.0f, body.GetAngularVelocity().x, 1e-5f);
    EXPECT_NEAR(2.0f, body.GetAngularVelocity().y, 1e-5f);
    EXPECT_NEAR(0.0f, body.GetAngularVelocity().z, 1e-5f);
    // The zeros read above belong to the constraint and not to the body, so lifting it must bring
    // back the value worked out from the box.
    body.SetConstraints(0);
    EXPECT_NEAR(1.0f / 6.0f, body.GetInertiaTensor().x, 1e-5f) << "releasing the axis restores the inertia";
}

TEST_F(RigidbodyTest, ASetCentreOfMassStaysWhileTheShapesChange)
{
    GameObject& gameObject = MakeObject("Body", Vector3f(0, 0, 0));
    Rigidbody& body = AddBody(gameObject);
    body.SetUseGravity(false);
    // The child has no body of its own, so its box belongs to the parent's body. As the one shape
    // there, it pulls the centre of mass to its own x of 2.
    GameObject& side = MakeObject("Side", Vector3f(2, 0, 0), &gameObject.GetTransform());
    AddBox(side);
    EXPECT_NEAR(2.0f, body.GetCenterOfMass().x, 1e-5f);
    body.SetCenterOfMass(Vector3f(0, 1, 0));
    EXPECT_FALSE(body.IsCenterOfMassAutomatic());
    // A new shape and a new mass are both occasions to work the centre out again. In automatic
    // mode, equal boxes at x = 0 and x = 2 would give x = 1 instead of the point that was set.
    AddBox(gameObject);
    body.SetMass(2.0f);
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 1, 0), body.GetCenterOfMass()));
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 0, 0), body.GetPosition())) << "the actor keeps its pose";
}

// Two kinematic bodies are moved from opposite ends, one through its transform and one through the
// body. The flag kKinematicPoseFromTransform tells the write-back after the step which transform
// already has the right pose.
TEST_F(RigidbodyTest, AKinematicBodyMovedThroughItsTransformIsSkippedByTheNextWriteBack)
{
    GameObject& moved = MakeObject("Moved", Vector3f(0, 0, 0));
    Rigidbody& movedBody = AddBody(moved);
    movedBody.SetIsKinematic(true);
    MessageListener::AddTo(moved);
    GameObject& driven = MakeObject("Driven", Vector3f(0, 0, 0));
    Rigidbody& drivenBody = AddBody(driven);
    drivenBody.SetIsKinematic(true);
    MessageListener::AddTo(driven);
    Step();

    moved.GetTransform().SetPosition(Vector3f(1, 2, 3));
    EXPECT_NE(0, movedBody.GetFlags() & Rigidbody::kKinematicPoseFromTransform);
    EXPECT_TRUE(CompareApproximately(Vector3f(1, 2, 3), movedBody.GetPosition())) << "teleported";
    // The kinematic target must match the new pose as well, so that the next step does not drive
    // the body towards some other place.
    physicskit::Transform target;
    ASSERT_TRUE(movedBody.GetActor()->getKinematicTarget(target));
    EXPECT_EQ(3.0f, target.p.z);
    // This move starts at the body, so the transform is the side that is out of date. The flag
    // stays clear and the step has to write the pose back.
    drivenBody.MovePosition(Vector3f(0, 4, 0));
    EXPECT_EQ(0, drivenBody.GetFlags() & Rigidbody::kKinematicPoseFromTransform);
    // Drops what the setup and the moves above have sent, so that the counts below belong to the
    // step alone.
    MessageListener::Received().clear();
    Step();
    EXPECT_EQ(0, MessageListener::Count("OnTransformChanged", "Moved")) << "the write-back left it alone";
    EXPECT_EQ(1, MessageListener::Count("OnTransformChanged", "Driven"));
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 4, 0), driven.GetTransform().GetPosition()));
    EXPECT_TRUE(CompareApproximately(Vector3f(1, 2, 3), moved.GetTransform().GetPosition()));
}

TEST_F(RigidbodyTest, ATeleportedDynamicBodyIsLeftAloneByInterpolationUntilTheNextStep)
{
    GameObject& gameObject = MakeObject("Body", Vector3f(0, 10, 0));
    Rigidbody& body = AddBody(gameObject);
    body.SetInterpolation(Rigidbody::kInterpolate);
    Frame(0.02);
    // Writing the transform moves the actor at once and marks the interpolation data as disabled.
    gameObject.GetTransform().SetPosition(Vector3f(5, 5, 5));
    EXPECT_TRUE(CompareApproximately(Vector3f(5, 5, 5), body.GetPosition()));
    EXPECT_EQ(1, body.GetInterpolationInfo()->disabled);
    // Without that mark, interpolation would blend the poses recorded around the old place near y
    // = 10 and overwrite the position just set.
    m_Manager->Interpolate();
    EXPECT_EQ(Vector3f(5, 5, 5), gameObject.GetTransform().GetPosition());
}

TEST_F(RigidbodyTest, DestroyingABodyMovesItsCollidersUpTheHierarchyOrOntoStaticActors)
{
    GameObject& root = MakeObject("Root", Vector3f(0, 0, 0));
    Rigidbody& rootBody = AddBody(root);
    GameObject& middle = MakeObject("Middle", Vector3f(0, 1, 0), &root.GetTransform());
    Rigidbody& middleBody = AddBody(middle);
    GameObject& leaf = MakeObject("Leaf", Vector3f(0, 2, 0), &middle.GetTransform());
    BoxCollider& box = AddBox(leaf);
    // With a body on both ancestors, the nearest one up the hierarchy takes the collider.
    EXPECT_EQ(&middleBody, box.GetAttachedRigidbody());

    DestroyObjectImmediate(&middleBody, 0);
    EXPECT_EQ(&rootBody, box.GetAttachedRigidbody());
    ASSERT_NE(nullptr, box.GetShape());
    // The shape must hang on the same actor as the body the collider reports, otherwise contacts
    // would move a different body.
    EXPECT_EQ(rootBody.GetActor(), box.GetShape()->getActor());

    // No body is left above the leaf now, so its box has to become static geometry rather than
    // lose its shape.
    DestroyObjectImmediate(&rootBody, 0);
    ASSERT_NE(nullptr, box.GetShape());
    EXPECT_EQ(nullptr, box.GetAttachedRigidbody());
    EXPECT_EQ(physicskit::ActorType::kRigidStatic, box.GetShape()->getActor()->getType());
    // A static actor takes part in the simulation only inside a scene, so creating it is not
    // enough.
    EXPECT_NE(nullptr, box.GetShape()->getActor()->getScene());
}

TEST_F(RigidbodyTest, ChangingTheCollisionDetectionModeRebuildsEveryColliderOnce)
{
    GameObject& gameObject = MakeObject("Body", Vector3f(0, 0, 0));
    Rigidbody& body = AddBody(gameObject);
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < 12; ++i)
        boxes.push_back(&AddBox(MakeObject("Part", Vector3f(float(i), 0, 0), &gameObject.GetTransform())));
    // The kit's counter runs on over all shapes made so far, so the test compares differences and
    // not totals.
    const uint64_t before = physicskit::GetCreationCount(physicskit::Creation::kShape);
    body.SetCollisionDetectionMode(Rigidbody::kContinuous);
    // Twelve colliders give twelve new shapes. A higher number would mean that some collider was
    // rebuilt more than once for a single change.
    EXPECT_EQ(12u, physicskit::GetCreationCount(physicskit::Creation::kShape) - before);
    for (BoxCollider* box : boxes)
    {
        EXPECT_EQ(body.GetActor(), box->GetShape()->getActor());
        // The mask 12 covers the bits 4 and 8, so the comparison asks for bit 4 to be set and bit
        // 8 to be clear.
        EXPECT_EQ(4u, box->GetShape()->getSimulationFilterData().word2 & 12u) << "continuous against static";
    }
    EXPECT_NE(0u, body.GetActor()->getRigidBodyFlags() & physicskit::kRigidBodyCcd);
    body.SetCollisionDetectionMode(Rigidbody::kContinuous);
    EXPECT_EQ(12u, physicskit::GetCreationCount(physicskit::Creation::kShape) - before)
        << "the same mode again";
    // Turning collisions off is written into the filter data and rebuilds the shapes once more: 12
    // + 12 = 24.
    body.SetDetectCollisions(false);
    EXPECT_EQ(24u, physicskit::GetCreationCount(physicskit::Creation::kShape) - before);
    EXPECT_NE(0u, boxes[0]->GetShape()->getSimulationFilterData().word2 & 16u) << "collisions off";
}

TEST_F(RigidbodyTest, DeactivationKeepsTheBodysStateOnAnActorOutsideTheScene)
{
    Rigidbody& body = FloatingBody();
    body.SetMass(7.0f);
    body.SetVelocity(Vector3f(1, 2, 3));
    body.GetGameObject().SetActive(false);
    EXPECT_FALSE(body.IsInScene());
    body.GetGameObject().SetActive(true);
    EXPECT_TRUE(body.IsInScene());
    // Leaving the scene gives the body another actor, so mass, velocity and the gravity flag hold
    // only if they are carried across.
    EXPECT_EQ(7.0f, body.GetMass());
    EXPECT_TRUE(CompareApproximately(Vector3f(1, 2, 3), body.GetVelocity()));
    EXPECT_NE(0u, body.GetActor()->getActorFlags() & physicskit::kActorDisableGravity);
}

TEST_F(RigidbodyTest, RootMotionMovesKinematicBodiesAndSetsTheVelocityOfDynamicOnes)
{
    Rigidbody& kinematic = FloatingBody("Kinematic");
    kinematic.SetIsKinematic(true);
    RootMotionData motion;
    motion.deltaPosition = Vector3f(1, 0, 0);
    motion.targetRotation = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f);
    MessageData data;
    data.kind = kMessageParameterAnimatorMove;
    // The message carries the address of the motion as an integer. The handler writes didApply
    // through it, so the motion has to stay alive until the dispatch returns.
    data.value = reinterpret_cast<intptr_t>(&motion);
    kinematic.GetGameObject().DispatchMessage(kOnAnimatorMoveBuiltin, data);
    EXPECT_TRUE(motion.didApply);
    physicskit::Transform target;
    ASSERT_TRUE(kinematic.GetActor()->getKinematicTarget(target));
    // The body starts at the origin, so a delta of 1 along x puts the kinematic target at x = 1.
    EXPECT_EQ(1.0f, target.p.x);

    Rigidbody& dynamic = FloatingBody("Dynamic");
    dynamic.SetVelocity(Vector3f(0, -3, 0));
    // The same motion is used again. With didApply still true, the dynamic body would take it as
    // handled and ignore it.
    motion.didApply = false;
    motion.gravityWeight = 0.5f;
    // The clock has to advance first, because the velocity is the delta position divided by the
    // frame time.
    Now() += 0.02;
    m_Time->Update();
    const float inverseDelta = m_Time->GetInvDeltaTime();
    dynamic.ApplyRootMotion(motion);
    EXPECT_TRUE(motion.didApply);
    EXPECT_NEAR(-1.5f, dynamic.GetVelocity().y, 1e-4f) << "half the body's own vertical velocity";
    EXPECT_NEAR(inverseDelta, dynamic.GetVelocity().x, 1e-3f);
    EXPECT_TRUE(CompareApproximately(motion.targetRotation, dynamic.GetRotation()));
    // didApply is now true, so this call must do nothing. Applied again, the weight of 0.5 would
    // halve the vertical velocity from -1.5 to -0.75.
    dynamic.ApplyRootMotion(motion);
    EXPECT_NEAR(-1.5f, dynamic.GetVelocity().y, 1e-4f) << "handled once";
}
TEST_F(RigidbodyTest, OldDataWithFreezeRotationGivesTheThreeRotationAxes)
{
    for (bool freeze : {true, false})
    {
        Rigidbody& loaded = *static_cast<Rigidbody*>(
            ProduceObject(Rigidbody::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        TypeTree tree;
        GenerateTypeTree(loaded, tree, 0);
        // Turns the current type tree into the older layout by replacing the m_Constraints node
        // with a one-byte bool, aligned afterwards, under the name m_FreezeRotation.
        for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        {
            const TypeTreeCursor node(&tree, i);
            if (std::strcmp(node.Name(), "m_Constraints") != 0)
                continue;
            tree.SetFieldName(node, "m_FreezeRotation");
            tree.SetTypeName(node, "bool");
            tree.GetNode(i).m_ByteSize = 1;
            tree.GetNode(i).m_MetaFlag |= kAlignBytesFlag;
        }
        // Version 1 on the root node goes with the changed field, so the loader sees data of the
        // older form and has to convert it.
        tree.GetNode(0).m_Version = 1;
        std::vector<uint8_t> bytes;
        // The values must follow in the order and sizes the tree describes, since the bytes carry
        // no names of their own.
        AppendValue(bytes, int32_t(0), false); // the game object
        AppendValue(bytes, int64_t(0), false);
        for (float value : {2.0f, 0.5f, 0.25f})
            AppendValue(bytes, value, false);
        bytes.insert(bytes.end(), {1, 0, 0, 0}); // gravity, kinematic, interpolation, alignment
        // One byte for the bool and three of padding, as the align flag set on its node demands.
        bytes.insert(bytes.end(), {uint8_t(freeze ? 1 : 0), 0, 0, 0});
        AppendValue(bytes, int32_t(2), false);

        SerializedFileDescription description;
        SerializedFileDescription::Type type;
        type.typeID = Rigidbody::kClassID;
        type.tree = &tree;
        description.types.push_back(type);
        SerializedFileDescription::Object object;
        object.pathID = 1;
        object.typeID = Rigidbody::kClassID;
        object.classID = Rigidbody::kClassID;
        object.bytes = bytes;
        description.objects.push_back(object);
        InMemorySerializedFile memory(WriteSerializedFile(description));
        int result = -1;
        SerializedFile* file = memory.Open(&result);
        ASSERT_EQ(SerializedFile::kInitRead, result);
        bool converted = false;
        file->ReadObject(1, 0, true, nullptr, &converted, loaded);
        file->Release();
        EXPECT_TRUE(converted);
        // The single bool becomes 112 = 16 + 32 + 64, one bit for each rotation axis, while false
        // leaves no constraint.
        EXPECT_EQ(freeze ? 112 : 0, loaded.GetConstraints());
        EXPECT_EQ(2.0f, loaded.GetMass());
        // This value is stored after the bool, so it comes out right only if the bool's size and
        // padding were read correctly.
        EXPECT_EQ(2, loaded.GetCollisionDetectionMode());
        DestroyObjectImmediate(&loaded, 0);
    }
}
TEST_F(RigidbodyTest, TheBodysObjectsMessagesSetThePairFlagsOfEveryShapeOnIt)
{
    GameObject& gameObject = MakeObject("Body", Vector3f(0, 0, 0));
    // The layer takes the low byte of word0, which is why 5 is combined with the expected flags
    // for the body's own shape.
    gameObject.SetLayer(5);
    AddBody(gameObject);
    BoxCollider& own = AddBox(gameObject);
    BoxCollider& child = AddBox(MakeObject("Child", Vector3f(0, 1, 0), &gameObject.GetTransform()));
    MessageListener& listener = MessageListener::AddTo(gameObject, 1 << 1);
    const struct
    {
        int bits;
        uint32_t flags;
    } cases[] = {{1 << 1, 0x21400u}, {1 << 0, 0x21C00u}, {1 << 0 | 1 << 1, 0x21C00u}, {0, 0u}};
    // Bit 1 alone gives 0x21400, and bit 0 adds 0x800 to that, so both together equal bit 0 alone.
    // The last case clears everything, which shows that flags are replaced and not piled up.
    for (const auto& c : cases)
    {
        listener.SetSupportedBits(c.bits);
        EXPECT_EQ(c.flags | 5u, own.GetShape()->getSimulationFilterData().word0) << c.bits;
        // The child has no listener of its own and takes the flags from the body's object. Its
        // layer is masked out, as only the flags are compared.
        EXPECT_EQ(c.flags, child.GetShape()->getSimulationFilterData().word0 & ~0xFFu) << c.bits;
    }
}
} // namespace
