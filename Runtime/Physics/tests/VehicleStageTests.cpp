// The physics manager's vehicles: the wheel rays' pre-filter, the filter
// refresh of a vehicle's shapes and wheels, the wheel-raycast block, and the
// wheel hits of the vehicle stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Physics/Colliders/BoxCollider.h"
#include "Runtime/Physics/tests/PhysicsSettingsFixture.h"
#include "Runtime/Physics/tests/PhysicsTestSupport.h"
#include "Testing/LogCapture.h"

using namespace physics_test;

namespace
{
using physicskit::FilterData;
using physicskit::QueryHitType;

// Query filter data naming the collider as the colliders write it.
FilterData Naming(const Collider* collider, uint32_t layer, uint32_t word2)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(collider);
    FilterData data;
    data.word0 = layer;
    data.word1 = static_cast<uint32_t>(address);
    // The address is widened to 64 bits before the shift, because shifting a 32-bit value by 32 is
    // undefined. Where pointers have 32 bits, this word is then simply 0.
    data.word3 = static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32);
    // The upper 16 bits carry the vehicle's index plus one, so 0 there means no vehicle. The lower
    // 16 bits hold the shape's own flags.
    data.word2 = word2;
    return data;
}

// Builds floors, bodies and wheels with simple sizes, so that the hits of the wheel rays can be
// worked out by hand. The bodies that Body makes are kinematic and hold their height while frames
// run.
class VehicleStageTest : public PhysicsWorldTest
{
protected:
    BoxCollider& AddBox(GameObject& gameObject, const Vector3f& size)
    {
        BoxCollider* box =
            static_cast<BoxCollider*>(AddComponent(gameObject, BoxCollider::kClassID, nullptr));
        EXPECT_NE(nullptr, box);
        box->SetSize(size);
        return *box;
    }
    // A floor whose top is at y = 0 around x.
    BoxCollider& Floor(float x)
    {
        // The box is 1 high and centred at -0.5, which puts its top at 0. It reaches 2 units from
        // x to either side, and 2 along z.
        return AddBox(MakeObject("Floor", Vector3f(x, -0.5f, 0)), Vector3f(4, 1, 4));
    }
    // A kinematic body at the position with a unit box.
    Rigidbody& Body(const char* name, const Vector3f& position)
    {
        GameObject& gameObject = MakeObject(name, position);
        Rigidbody& body = AddBody(gameObject);
        // A dynamic body would fall during the frame and change the distance from the wheel to the
        // ground.
        body.SetIsKinematic(true);
        AddBox(gameObject, Vector3f(1, 1, 1));
        return body;
    }
    // A wheel below the body's centre whose ray names the collider.
    static physicskit::VehicleWheelDesc Wheel(const Vector3f& origin, const Collider& collider, float length)
    {
        physicskit::VehicleWheelDesc wheel;
        wheel.suspensionOrigin = physicskit::Vec3{origin.x, origin.y, origin.z};
        wheel.suspensionLength = length;
        wheel.springStrength = 100.0f;
        // The ray names a collider because the pre-filter needs one for its layer and ignore
        // checks. The vehicle's number is left out here and written by the filter refresh.
        wheel.sceneQueryFilterData = Naming(&collider, 0, 0);
        return wheel;
    }
    static Collider& BoxOf(Rigidbody& body)
    {
        return *static_cast<Collider*>(
            body.GetGameObject().FindComponentByExactClassID(BoxCollider::kClassID));
    }
    static std::vector<uint32_t> ShapeWords2(Rigidbody& body)
    {
        std::vector<uint32_t> words;
        physicskit::RigidDynamic& actor = *body.GetActor();
        // The kit fills a buffer supplied by the caller, so the vector gets its full size before
        // getShapes writes into it.
        std::vector<physicskit::Shape*> shapes(actor.getNbShapes());
        actor.getShapes(shapes.data(), static_cast<uint32_t>(shapes.size()));
        for (physicskit::Shape* shape : shapes)
            words.push_back(shape->getQueryFilterData().word2);
        return words;
    }
};

TEST_F(VehicleStageTest, TheWheelPreFilterPassesOverOwnShapesTriggersIgnoredPairsAndCollisionsOff)
{
    GameObject& wheelObject = MakeObject("Wheel", Vector3f(0, 0, 0));
    BoxCollider& wheel = AddBox(wheelObject, Vector3f(1, 1, 1));
    BoxCollider& ground = AddBox(MakeObject("Ground", Vector3f(5, 0, 0)), Vector3f(1, 1, 1));
    BoxCollider& ignored = AddBox(MakeObject("Ignored", Vector3f(10, 0, 0)), Vector3f(1, 1, 1));
    BoxCollider& trigger = AddBox(MakeObject("Trigger", Vector3f(15, 0, 0)), Vector3f(1, 1, 1));
    trigger.SetIsTrigger(true);
    // The pair is ignored between these two colliders alone, so the wheel's ray still stops at the
    // ground box on the same layer.
    wheel.SetIgnoreCollision(ignored, true);
    SettingsRecord settings;
    // Clears bit 4 in row 3 and leaves row 4 as it is. The matrix is lopsided on purpose: a ray on
    // layer 3 passes over layer 4, while a ray on layer 4 still stops at layer 3.
    settings.matrix[3] = ~(1u << 4);
    ReadRecord(*m_Manager, settings, false, StoredTree::kCurrent);
    ASSERT_TRUE(m_Manager->GetIgnoreLayerCollision(3, 4));

    struct Case
    {
        const char* name;
        FilterData query;
        FilterData object;
        QueryHitType expected;
    };
    // Shapes count as the vehicle's own when the upper halves of word2 are equal and not zero. So
    // 0x10000 against 0x10003 is passed over, 0x10000 against 0x20000 blocks, and 0x5 on both
    // sides blocks because no vehicle is named. Bit 0x10 on either side means collisions off.
    const Case cases[] = {
        {"a shape of another body", Naming(&wheel, 0, 0x10000), Naming(&ground, 0, 0), QueryHitType::kBlock},
        {"a shape of another vehicle", Naming(&wheel, 0, 0x10000), Naming(&ground, 0, 0x20000),
         QueryHitType::kBlock},
        {"no vehicle on either side", Naming(&wheel, 0, 0x5), Naming(&ground, 0, 0x5), QueryHitType::kBlock},
        {"the vehicle's own shape", Naming(&wheel, 0, 0x10000), Naming(&ground, 0, 0x10003),
         QueryHitType::kNone},
        {"a ray of no collider", Naming(nullptr, 0, 0x10000), Naming(&ground, 0, 0), QueryHitType::kNone},
        {"a trigger", Naming(&wheel, 0, 0), Naming(&trigger, 0, 0), QueryHitType::kNone},
        {"layers that do not collide", Naming(&wheel, 3, 0), Naming(&ground, 4, 0), QueryHitType::kNone},
        {"layers the other way round", Naming(&wheel, 4, 0), Naming(&ground, 3, 0), QueryHitType::kBlock},
        {"colliders that ignore each other", Naming(&wheel, 0, 0), Naming(&ignored, 0, 0),
         QueryHitType::kNone},
        {"the ray's collisions off", Naming(&wheel, 0, 0x10), Naming(&ground, 0, 0), QueryHitType::kNone},
        {"the shape's collisions off", Naming(&wheel, 0, 0), Naming(&ground, 0, 0x10), QueryHitType::kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, PhysicsManager::WheelRaycastPreFilter(c.query, c.object)) << c.name;
}

TEST_F(VehicleStageTest, AStepWritesEachVehiclesIndexIntoItsShapesAndWheelsOnce)
{
    Rigidbody& first = Body("First", Vector3f(0, 5, 0));
    Rigidbody& second = Body("Second", Vector3f(10, 5, 0));
    // Ten shapes on the second body: more than one batch of eight.
    for (int i = 0; i < 9; ++i)
        AddBox(MakeObject("Part", Vector3f(10, 5 + i, 0), &second.GetGameObject().GetTransform()),
               Vector3f(1, 1, 1));
    physicskit::Shape* shape = BoxOf(second).GetShape();
    FilterData kept = shape->getQueryFilterData();
    // Puts known flags into the lower half of one shape, to see whether the refresh overwrites
    // them.
    kept.word2 = 0x5;
    shape->setQueryFilterData(kept);

    physicskit::VehicleWheelDesc wheels[2] = {Wheel(Vector3f(0, 0, 0), BoxOf(first), 1.0f),
                                              Wheel(Vector3f(0, 0, 0), BoxOf(first), 1.0f)};
    // The second wheel gets lower bits of its own, so that the wheels' filter data is checked for
    // the same rule as the shapes'.
    wheels[1].sceneQueryFilterData.word2 = 0x3;
    EXPECT_EQ(0, PhysicsManager::AddVehicle(first, wheels, 2));
    EXPECT_EQ(1, PhysicsManager::AddVehicle(second, wheels, 2));
    EXPECT_EQ(0, first.GetVehicleIndex());
    EXPECT_EQ(1, second.GetVehicleIndex());
    // The count runs over both vehicles: 2 + 2 wheels.
    EXPECT_EQ(4u, PhysicsManager::GetWheelCount());
    {
        Rigidbody& wheelless = Body("Wheelless", Vector3f(20, 5, 0));
        LogCapture capture;
        capture.Expect("A vehicle needs a body with an actor that is not a vehicle yet");
        capture.Expect("CreateVehicle: no wheels");
        // Both refusals return -1 and log an error, and the count of 2 below shows that neither
        // leaves a half-made vehicle in the list.
        EXPECT_EQ(-1, PhysicsManager::AddVehicle(first, wheels, 2)) << "a body is one vehicle";
        EXPECT_EQ(-1, PhysicsManager::AddVehicle(wheelless, wheels, 0));
        EXPECT_EQ(-1, wheelless.GetVehicleIndex());
        EXPECT_EQ(2u, PhysicsManager::GetVehicleCount());
    }
    // Vehicle 1 is asked for by hand, and the collider added on the next line asks for vehicle 0,
    // yet the queue stays at one entry for each vehicle.
    PhysicsManager::QueueVehicleFilterRefresh(1);
    AddBox(MakeObject("Late", Vector3f(0, 6, 0), &first.GetGameObject().GetTransform()), Vector3f(1, 1, 1));
    EXPECT_EQ(2u, PhysicsManager::GetQueuedVehicleFilterRefreshCount())
        << "a vehicle is queued once, however often it is asked for";

    // The step works through the queue and empties it.
    Frame(0.02);
    EXPECT_EQ(0u, PhysicsManager::GetQueuedVehicleFilterRefreshCount());
    // The body's own box and the late one make two shapes, both with index 0 written as 0 + 1 in
    // the upper half.
    EXPECT_EQ(std::vector<uint32_t>(2, 0x10000u), ShapeWords2(first)) << "the late collider's shape too";
    const std::vector<uint32_t> words = ShapeWords2(second);
    ASSERT_EQ(10u, words.size());
    // Index 1 is written as 2 << 16, and together with the 0x5 set above that makes 0x20005.
    EXPECT_EQ(0x20005u, shape->getQueryFilterData().word2) << "the lower 16 bits are kept";
    // Ten shapes less the one marked with 0x5. A refresh that stopped after its first batch of
    // eight would leave some of them without the number.
    EXPECT_EQ(9, std::count(words.begin(), words.end(), 0x20000u));
    for (int index = 0; index < 2; ++index)
    {
        const physicskit::Vehicle* vehicle = PhysicsManager::GetVehicle(index);
        ASSERT_NE(nullptr, vehicle);
        const uint32_t upper = static_cast<uint32_t>(index + 1) << 16;
        EXPECT_EQ(upper, vehicle->getSceneQueryFilterData(0).word2) << index;
        EXPECT_EQ(upper | 0x3u, vehicle->getSceneQueryFilterData(1).word2) << index;
    }

    // A vehicle whose actor goes leaves the list; the last vehicle takes its index.
    DestroyObjectImmediate(&first, 0);
    EXPECT_EQ(1u, PhysicsManager::GetVehicleCount());
    EXPECT_EQ(2u, PhysicsManager::GetWheelCount());
    EXPECT_EQ(0, second.GetVehicleIndex());
    Frame(0.02);
    // The move to index 0 needs another refresh, and the upper half must be replaced. Merely
    // combining the old 0x20000 with 0x10000 would give 0x30005.
    EXPECT_EQ(0x10005u, shape->getQueryFilterData().word2);
}

TEST_F(VehicleStageTest, WheelsFindTheGroundButNeverTheirOwnBodyAndTheBlockGrowsToTheWheels)
{
    BoxCollider& floor = Floor(0.0f);
    Rigidbody& body = Body("Car", Vector3f(0, 1, 0));
    const Collider& own = BoxOf(body);
    // On the ground from inside the body; in the air beyond the floor; up
    // through nothing but the body itself; then enough wheels to grow the block.
    std::vector<physicskit::VehicleWheelDesc> wheels = {Wheel(Vector3f(0, 0, 0), own, 1.5f),
                                                        Wheel(Vector3f(20, 0, 0), own, 1.5f),
                                                        Wheel(Vector3f(0, 0, 0), own, 0.4f)};
    // The ray starts at the body's centre at y = 1 and ends at 1.4, still inside the unit box that
    // reaches up to 1.5. The body's own shape is all it could hit.
    wheels[2].suspensionDirection = physicskit::Vec3{0.0f, 1.0f, 0.0f};
    // The block is the scene's: 128 rays when it was made, more once grown.
    const uint32_t capacity = PhysicsManager::GetWheelRaycastCapacity();
    EXPECT_LE(128u, capacity);
    // Two wheels more than the block has room for, so the step has to enlarge it before casting
    // the rays.
    const uint32_t count = capacity + 2;
    // The first three wheels stay as they are and the rest are copies over the floor, whose top
    // reaches 2 units out along x and z.
    wheels.resize(count, Wheel(Vector3f(1, 0, 1), own, 1.5f));
    ASSERT_EQ(0, PhysicsManager::AddVehicle(body, wheels.data(), count));

    Frame(0.02);
    EXPECT_EQ(count + 32, PhysicsManager::GetWheelRaycastCapacity()) << "the wheel count + 32";
    const physicskit::VehicleWheelQueryResult* results = PhysicsManager::GetWheelQueryResults(0);
    ASSERT_NE(nullptr, results);
    ASSERT_EQ(count, results->nbWheelQueryResults);
    const physicskit::WheelQueryResult* wheel = results->wheelQueryResults;
    EXPECT_FALSE(wheel[0].isInAir);
    EXPECT_EQ(floor.GetShape(), wheel[0].tireContactShape);
    // The wheel hangs 1 unit above the floor with a suspension length of 1.5, so the spring is
    // pressed in by 1.5 - 1 = 0.5.
    EXPECT_NEAR(0.5f, wheel[0].suspJounce, 1e-4f);
    // Spring strength times compression: 100 * 0.5 = 50.
    EXPECT_NEAR(50.0f, wheel[0].suspSpringForce, 1e-2f);
    EXPECT_FLOAT_EQ(1.0f, wheel[0].tireFriction) << "the table's one pair";
    // This wheel starts at x = 20, while the floor ends at x = 2.
    EXPECT_TRUE(wheel[1].isInAir);
    EXPECT_EQ(nullptr, wheel[1].tireContactShape);
    EXPECT_TRUE(wheel[2].isInAir) << "the body's own shape is passed over";
    // The last wheel lies beyond the old capacity, so its hit shows that the enlarged block is
    // really used for the rays.
    EXPECT_EQ(floor.GetShape(), wheel[count - 1].tireContactShape) << "every wheel has its ray";
}

TEST_F(VehicleStageTest, AColliderDestroyedUnderAWheelLeavesNoHitReferringToIt)
{
    BoxCollider& floor = Floor(0.0f);
    Rigidbody& body = Body("Car", Vector3f(0, 1, 0));
    const physicskit::VehicleWheelDesc wheels[2] = {Wheel(Vector3f(0, 0, 0), BoxOf(body), 1.5f),
                                                    Wheel(Vector3f(0.5f, 0, 0), BoxOf(body), 1.5f)};
    ASSERT_EQ(0, PhysicsManager::AddVehicle(body, wheels, 2));
    Frame(0.02);
    // Points into the stored results and is kept across the destruction below, so the checks read
    // the same entries the step filled.
    const physicskit::WheelQueryResult* wheel = PhysicsManager::GetWheelQueryResults(0)->wheelQueryResults;
    // Taken while the collider still exists. After that the address serves for comparison and is
    // not followed.
    const physicskit::Shape* gone = floor.GetShape();
    ASSERT_EQ(gone, wheel[0].tireContactShape);
    ASSERT_EQ(gone, wheel[1].tireContactShape);

    DestroyObjectImmediate(&floor, 0);
    for (int i = 0; i < 2; ++i)
    {
        // No step has run since the collider went, so the results must have been cleared by the
        // destruction itself. Otherwise a reader between two steps would find a pointer to a shape
        // that is gone.
        EXPECT_NE(gone, wheel[i].tireContactShape) << i;
        EXPECT_TRUE(wheel[i].isInAir) << i;
    }
    Frame(0.02);
    EXPECT_TRUE(wheel[0].isInAir) << "nothing is under the wheel any more";
}

TEST_F(VehicleStageTest, AVehicleGoesWithItsActorAndARebuiltSceneReleasesTheRestWithAFreshBlock)
{
    Rigidbody& body = Body("Car", Vector3f(0, 1, 0));
    // One wheel more than the block holds, so that it grows and its return to 128 can be seen at
    // the end.
    std::vector<physicskit::VehicleWheelDesc> wheels(PhysicsManager::GetWheelRaycastCapacity() + 1,
                                                     Wheel(Vector3f(0, 0, 0), BoxOf(body), 1.0f));
    ASSERT_EQ(0, PhysicsManager::AddVehicle(body, wheels.data(), static_cast<uint32_t>(wheels.size())));
    Frame(0.02);
    EXPECT_LT(128u, PhysicsManager::GetWheelRaycastCapacity());

    // Leaving the scene gives the body another actor.
    body.GetGameObject().SetActive(false);
    EXPECT_EQ(0u, PhysicsManager::GetVehicleCount());
    EXPECT_EQ(0u, PhysicsManager::GetWheelCount());
    EXPECT_EQ(-1, body.GetVehicleIndex());
    ASSERT_NE(nullptr, body.GetActor());
    // Adds the body again, now with its actor outside the scene. The scene itself stays empty, and
    // there is one vehicle left for the rebuild to release.
    ASSERT_EQ(0, PhysicsManager::AddVehicle(body, wheels.data(), 1));

    m_Manager->RecreateSceneIfEmpty();
    EXPECT_EQ(0u, PhysicsManager::GetVehicleCount());
    EXPECT_EQ(0u, PhysicsManager::GetWheelCount());
    // A refresh still queued for a released vehicle would name an index that no longer exists, so
    // the queue has to be emptied along with the list.
    EXPECT_EQ(0u, PhysicsManager::GetQueuedVehicleFilterRefreshCount());
    EXPECT_EQ(-1, body.GetVehicleIndex());
    EXPECT_EQ(128u, PhysicsManager::GetWheelRaycastCapacity()) << "the new scene's block";
}

TEST_F(VehicleStageTest, WithoutVehiclesTheStageChangesNothing)
{
    Floor(0.0f);
    // This body is dynamic and moving, so a stray write to its velocity or pose would show in the
    // comparisons below.
    GameObject& falling = MakeObject("Falling", Vector3f(0, 3, 0));
    Rigidbody& body = AddBody(falling);
    AddBox(falling, Vector3f(1, 1, 1));
    body.SetVelocity(Vector3f(1, 2, 3));
    physicskit::RigidDynamic& actor = *body.GetActor();
    const physicskit::Transform pose = actor.getGlobalPose();
    const std::vector<uint32_t> words = ShapeWords2(body);
    // Read after the setup, so that the kit's allocations for the floor and the body are already
    // counted.
    const uint64_t allocations = physicskit::GetAllocationCount();
    const uint32_t capacity = PhysicsManager::GetWheelRaycastCapacity();

    // Calls the vehicle stage alone. A whole frame would also simulate the falling body and change
    // the values that are meant to stay.
    for (int i = 0; i < 3; ++i)
        PhysicsManager::UpdateVehicles(0.02f);
    EXPECT_EQ(Vector3f(1, 2, 3), body.GetVelocity());
    EXPECT_EQ(pose.p.y, actor.getGlobalPose().p.y);
    EXPECT_EQ(words, ShapeWords2(body));
    EXPECT_EQ(capacity, PhysicsManager::GetWheelRaycastCapacity());
    EXPECT_EQ(allocations, physicskit::GetAllocationCount()) << "the kit is not called";
}
} // namespace
