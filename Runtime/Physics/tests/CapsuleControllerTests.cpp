// Capsule colliders and the character-controller support: scaled dimensions,
// the pose along the chosen axis, height changes through the module, the
// controller filter and the hit report.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Physics/Colliders/CapsuleCollider.h"
#include "Runtime/Physics/ControllerSupport.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/tests/PhysicsSettingsFixture.h"
#include "Runtime/Physics/tests/PhysicsTestSupport.h"

namespace
{
using namespace physics_test;

class CapsuleTest : public PhysicsWorldTest
{
protected:
    // The checks in this helper and in Geometry are EXPECT because gtest's ASSERT macros work only
    // in functions that return void.
    CapsuleCollider& AddCapsule(GameObject& gameObject)
    {
        CapsuleCollider* capsule =
            static_cast<CapsuleCollider*>(AddComponent(gameObject, CapsuleCollider::kClassID, nullptr));
        EXPECT_NE(nullptr, capsule);
        return *capsule;
    }
    // Reads the dimensions from the kit's shape and not from the collider's fields, so a test sees
    // what was really passed down. The result is a copy: after a change to the collider it has to
    // be fetched again.
    static physicskit::CapsuleGeometry Geometry(const CapsuleCollider& capsule)
    {
        physicskit::CapsuleGeometry geometry;
        EXPECT_TRUE(capsule.GetShape()->getCapsuleGeometry(geometry));
        return geometry;
    }
};

TEST(CapsuleDimensionsTest, TheCapsAreLeftOutOfTheScaledHeight)
{
    struct Case
    {
        float radius, height;
        int direction;
        Vector3f scale;
        float scaledRadius, scaledHeight;
    };
    // The radius is scaled by the larger absolute cross-axis scale, the height by its own axis,
    // and then two radii come off. Second case: 0.5 * 3 = 1.5 and 4 * 1 - 3 = 1. Third: 0.5 * 1 =
    // 0.5 and 4 * 2 - 1 = 7. Fourth: 0.25 * 1 = 0.25 and 2 * 3 - 0.5 = 5.5. Negative scales count
    // by their size.
    const Case cases[] = {
        {0.5f, 1.0f, 1, Vector3f(1, 1, 1), 0.5f, 1e-5f}, // the cylinder vanishes
        {0.5f, 4.0f, 1, Vector3f(2, 1, -3), 1.5f, 1.0f}, // radius by the larger cross axis
        {0.5f, 4.0f, 0, Vector3f(-2, 1, 1), 0.5f, 7.0f}, // height along x, mirrored
        {0.25f, 2.0f, 2, Vector3f(1, 1, 3), 0.25f, 5.5f},
        {0.0f, 0.0f, 2, Vector3f(1, 1, 1), 1e-5f, 1e-5f}, // both at least the minimum
    };
    for (const Case& c : cases)
    {
        float radius = 0.0f, height = 0.0f;
        CapsuleCollider::ScaledDimensions(c.radius, c.height, c.direction, c.scale, radius, height);
        EXPECT_FLOAT_EQ(c.scaledRadius, radius) << c.direction << " " << c.height;
        EXPECT_FLOAT_EQ(c.scaledHeight, height) << c.direction << " " << c.height;
    }
}

TEST_F(CapsuleTest, AUnitCapsuleAlongYGetsTheMinimumHalfHeight)
{
    GameObject& gameObject = MakeObject("capsule", Vector3f(0, 0, 0));
    CapsuleCollider& capsule = AddCapsule(gameObject);
    capsule.SetRadius(0.5f);
    capsule.SetHeight(1.0f);
    const physicskit::CapsuleGeometry geometry = Geometry(capsule);
    // Height 1 less two radii of 0.5 leaves nothing, so the cylinder is raised to the minimum of
    // 1e-5. The kit stores half of it, hence the division.
    EXPECT_FLOAT_EQ(1e-5f / 2.0f, geometry.halfHeight);
    EXPECT_FLOAT_EQ(0.5f, geometry.radius);
}

TEST_F(CapsuleTest, TheKitCapsuleIsTurnedOntoTheColliderAxis)
{
    GameObject& gameObject = MakeObject("capsule", Vector3f(1, 2, 3));
    CapsuleCollider& capsule = AddCapsule(gameObject);
    capsule.SetCenter(Vector3f(0, 1, 0));
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    // Every pass after the first changes the axis of a live collider, so the pose and bounds must
    // follow SetDirection. The pass for 2 has to stay last, since the final check expects that
    // value to remain.
    for (int direction : {1, 0, 2})
    {
        capsule.SetDirection(direction);
        Vector3f position;
        Quaternionf rotation;
        capsule.GetWorldPose(position, rotation);
        // The object's position plus the centre: (1, 2, 3) + (0, 1, 0). It is the same for all
        // three directions, because the turn is about the capsule's own centre.
        EXPECT_EQ(Vector3f(1, 3, 3), position);
        // The kit's capsule lies along its local x axis, so the rotation must carry x onto the
        // chosen axis. The absolute value accepts either sign, since both ends of a capsule are
        // alike.
        const Vector3f along = RotateVectorByQuat(rotation, Vector3f(1, 0, 0));
        EXPECT_NEAR(1.0f, std::fabs(Dot(along, axes[direction])), 1e-6f) << direction;
        // Height 2 with radius 0.5: the bounds reach 1 along the axis, 0.5 across.
        const AABB bounds = capsule.GetBounds();
        EXPECT_NEAR(1.0f, bounds.GetExtent()[direction], 1e-5f) << direction;
        // The remainder picks one of the two cross axes, wrapping from z back to x. Neither radius
        // nor height is set in this test, so the figures rest on the defaults of a new collider.
        EXPECT_NEAR(0.5f, bounds.GetExtent()[(direction + 1) % 3], 1e-5f) << direction;
    }
    capsule.SetDirection(3);
    EXPECT_EQ(2, capsule.GetDirection()) << "an axis outside 0..2 is ignored";
}

TEST_F(CapsuleTest, TheModuleSetsTheHeightAndTheBodysMassFollows)
{
    GameObject& gameObject = MakeObject("capsule", Vector3f(0, 0, 0));
    Rigidbody& body = AddBody(gameObject);
    CapsuleCollider& capsule = AddCapsule(gameObject);
    ASSERT_NE(nullptr, capsule.GetAttachedRigidbody());
    // The cast to a dynamic actor is valid because the assertion above has shown that the collider
    // belongs to a rigidbody. The same reference is read again after the height change, so the
    // test expects the actor to be kept.
    physicskit::RigidDynamic& actor = *static_cast<physicskit::RigidDynamic*>(capsule.GetShape()->getActor());
    const physicskit::Vec3 before = actor.getMassSpaceInertiaTensor();

    PhysicsModule module;
    module.SetCapsuleHeight(&capsule, 5.0f);
    EXPECT_EQ(5.0f, capsule.GetHeight());
    // 5 less two radii of 0.5 is a cylinder of 4, and half of that is 2.
    EXPECT_FLOAT_EQ(2.0f, Geometry(capsule).halfHeight);
    const physicskit::Vec3 after = actor.getMassSpaceInertiaTensor();
    // The largest components are compared because the moments are given in mass space, whose axes
    // need not match those of the object.
    EXPECT_GT(std::max({after.x, after.y, after.z}), std::max({before.x, before.y, before.z}))
        << "a longer capsule of the same mass turns harder end over end";
    // The longer shape changes how the mass is spread but not its amount, so the actor must still
    // carry the value held by the Rigidbody.
    EXPECT_EQ(body.GetMass(), actor.getMass());
    // A null collider has to be ignored; the test passes here by returning at all.
    module.SetCapsuleHeight(nullptr, 1.0f);
}

TEST_F(CapsuleTest, ACloneKeepsTheStoredFields)
{
    GameObject& gameObject = MakeObject("capsule", Vector3f(0, 0, 0));
    CapsuleCollider& capsule = AddCapsule(gameObject);
    // Radius and height differ from the 0.5 and 2 of a new capsule, so a clone that merely got
    // defaults would be caught.
    capsule.SetRadius(0.75f);
    capsule.SetHeight(3.0f);
    capsule.SetDirection(2);
    capsule.SetCenter(Vector3f(1, 2, 3));
    GameObject* clone = static_cast<GameObject*>(CloneObject(gameObject));
    ASSERT_NE(nullptr, clone);
    // CloneObject makes this object without the fixture's MakeObject, so it is added by hand to
    // the roots the fixture keeps.
    m_Roots.push_back(clone);
    const CapsuleCollider* copy =
        static_cast<const CapsuleCollider*>(clone->FindComponentByExactClassID(CapsuleCollider::kClassID));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(0.75f, copy->GetRadius());
    EXPECT_EQ(3.0f, copy->GetHeight());
    EXPECT_EQ(2, copy->GetDirection());
    EXPECT_EQ(Vector3f(1, 2, 3), copy->GetCenter());
}

// Two capsule components on layers of their own, each with a kit controller
// whose actor's shape carries the component's query filter words.
class ControllerTest : public CapsuleTest
{
protected:
    void SetUp() override
    {
        CapsuleTest::SetUp();
        ASSERT_NE(nullptr, GetControllerManager()) << "the physics start-up makes the manager";
        // The report is shared by all tests of the process. It is emptied here and again in
        // TearDown, so the hit counts below start from zero whatever ran before.
        GetControllerHitReport().ClearHits();
    }
    void TearDown() override
    {
        // Each controller holds a pointer to its component in userData, so the controllers are
        // released before the base TearDown, while the objects still exist.
        for (physicskit::Controller* controller : m_Controllers)
            controller->release();
        m_Controllers.clear();
        GetControllerHitReport().ClearHits();
        CapsuleTest::TearDown();
    }
    physicskit::Controller& MakeController(const char* name, int layer, CapsuleCollider*& component)
    {
        GameObject& gameObject = MakeObject(name, Vector3f(0, 0, 0));
        // The layer is set before the collider is added and before its filter words are copied
        // below, so the controller's shape gets words that go with this layer.
        gameObject.SetLayer(layer);
        component = &AddCapsule(gameObject);
        physicskit::CapsuleControllerDesc desc;
        // This ties the kit controller back to its component. It must be set before
        // createController, which takes the descriptor as it stands, and the component must
        // outlive the controller.
        desc.userData = component;
        desc.reportCallback = &GetControllerHitReport();
        physicskit::Controller* controller = GetControllerManager()->createController(desc);
        EXPECT_NE(nullptr, controller);
        m_Controllers.push_back(controller);
        physicskit::Shape* shape = nullptr;
        // Asks for at most one shape, the capsule of the controller's actor. A fresh controller
        // does not carry the component's filter words, so they are copied over once, here.
        controller->getActor()->getShapes(&shape, 1);
        shape->setQueryFilterData(component->GetShape()->getQueryFilterData());
        return *controller;
    }
    std::vector<physicskit::Controller*> m_Controllers;
};

TEST_F(ControllerTest, ControllersCollideUnlessTheLayersOrTheIgnoreSetsSayOtherwise)
{
    CapsuleCollider* first = nullptr;
    CapsuleCollider* second = nullptr;
    physicskit::Controller& a = MakeController("a", 5, first);
    physicskit::Controller& b = MakeController("b", 8, second);
    ControllerFilterCallback& filter = GetControllerFilterCallback();
    EXPECT_TRUE(filter.filter(a, b));

    first->SetIgnoreCollision(*second, true);
    // Asked as (a, b) while ignored and as (b, a) once restored: the answer must not depend on
    // which controller moves.
    EXPECT_FALSE(filter.filter(a, b)) << "the ignore sets of the filter words";
    first->SetIgnoreCollision(*second, false);
    EXPECT_TRUE(filter.filter(b, a));

    SettingsRecord record;
    // Bit 8 is cleared in the row of layer 5 and bit 5 in the row of layer 8, so the matrix stays
    // symmetric and both orders of the pair agree. All other layers still collide.
    record.matrix[5] = ~(1u << 8);
    record.matrix[8] = ~(1u << 5);
    ReadRecord(*m_Manager, record, false, StoredTree::kCurrent);
    EXPECT_FALSE(filter.filter(a, b)) << "the layer matrix";
}

TEST_F(ControllerTest, HitsAreRecordedOnlyForAMoverThatHandlesTheMessage)
{
    CapsuleCollider* mover = nullptr;
    CapsuleCollider* other = nullptr;
    physicskit::Controller& moving = MakeController("mover", 0, mover);
    physicskit::Controller& standing = MakeController("other", 0, other);
    GameObject& wall = MakeObject("wall", Vector3f(0, 0, 5));
    CapsuleCollider& wallCollider = AddCapsule(wall);

    // The hits are filled in by hand and passed straight to the callbacks, so this test covers the
    // recording alone, without a move.
    physicskit::ControllerShapeHit shapeHit;
    shapeHit.controller = &moving;
    shapeHit.shape = wallCollider.GetShape();
    shapeHit.worldPos = physicskit::ExtendedVec3{1.0, 2.0, 4.5};
    shapeHit.worldNormal = physicskit::Vec3{0, 0, -1};
    shapeHit.dir = physicskit::Vec3{0, 0, 1};
    shapeHit.length = 0.25f;
    physicskit::ControllersHit controllerHit;
    controllerHit.controller = &moving;
    controllerHit.other = &standing;
    physicskit::ControllerObstacleHit obstacleHit;
    obstacleHit.controller = &moving;

    ControllerHitReport& report = GetControllerHitReport();
    report.onShapeHit(shapeHit);
    EXPECT_EQ(0u, report.GetHits().size()) << "nothing on the mover handles the message";

    MessageListener::AddTo(mover->GetGameObject());
    report.onShapeHit(shapeHit);
    report.onControllerHit(controllerHit);
    report.onObstacleHit(obstacleHit);
    // Three calls leave two records, because an obstacle has no collider to name and is not
    // recorded. The check is fatal since the lines below index into the list.
    ASSERT_EQ(2u, report.GetHits().size());
    const ControllerHitRecord& hit = report.GetHits()[0];
    EXPECT_EQ(&wallCollider, hit.collider);
    EXPECT_EQ(Vector3f(1, 2, 4.5f), hit.point);
    EXPECT_EQ(Vector3f(0, 0, -1), hit.normal);
    EXPECT_EQ(Vector3f(0, 0, 1), hit.moveDirection);
    EXPECT_EQ(0.25f, hit.moveLength);
    EXPECT_EQ(other, report.GetHits()[1].collider)
        << "a controller hit names the other controller's component";
}

TEST_F(ControllerTest, AMoveIsBlockedAsTheFilterSaysAndItsHitsAreRecorded)
{
    CapsuleCollider* mover = nullptr;
    CapsuleCollider* other = nullptr;
    physicskit::Controller& moving = MakeController("mover", 5, mover);
    physicskit::Controller& standing = MakeController("other", 8, other);
    // The controllers are the components' shapes; their own static ones go.
    mover->SetEnabled(false);
    other->SetEnabled(false);
    standing.getActor()->setGlobalPose(physicskit::Transform{physicskit::Quat(), physicskit::Vec3{0, 0, 3}});
    GameObject& wall = MakeObject("wall", Vector3f(0, 0, 6));
    CapsuleCollider& wallCollider = AddCapsule(wall);
    MessageListener::AddTo(mover->GetGameObject());
    ControllerHitReport& report = GetControllerHitReport();

    moving.move(physicskit::Vec3{0, 0, 10}, 0.0f, &GetControllerFilterCallback());
    // The mover stops 1.01 short of the obstacle's centre: 3 - 1.01 = 1.99 here, and 6 - 1.01 =
    // 4.99 at the wall further down.
    EXPECT_NEAR(1.99, moving.getPosition().z, 2e-3) << "stopped by the other controller";
    ASSERT_EQ(1u, report.GetHits().size());
    EXPECT_EQ(other, report.GetHits()[0].collider);
    EXPECT_NEAR(-1.0f, report.GetHits()[0].normal.z, 1e-3f);
    // The recorded length is the 10 that was asked for, not the 1.99 actually travelled.
    EXPECT_EQ(10.0f, report.GetHits()[0].moveLength);

    SettingsRecord record;
    record.matrix[5] = ~(1u << 8);
    record.matrix[8] = ~(1u << 5);
    ReadRecord(*m_Manager, record, false, StoredTree::kCurrent);
    // The second move goes on from z = 1.99 with the other controller still at 3 in its way. The
    // report is not cleared in between, so the wall's hit is the second record.
    moving.move(physicskit::Vec3{0, 0, 10}, 0.0f, &GetControllerFilterCallback());
    EXPECT_NEAR(4.99, moving.getPosition().z, 2e-3) << "through the other controller, up to the wall";
    ASSERT_EQ(2u, report.GetHits().size());
    EXPECT_EQ(&wallCollider, report.GetHits()[1].collider);
}
} // namespace
