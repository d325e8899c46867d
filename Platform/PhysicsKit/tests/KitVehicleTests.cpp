// Batch queries, the tire-friction table and vehicles' suspension rays and forces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/tests/KitTestCallbacks.h"

using namespace physicskit;
using namespace kittest;

namespace
{

// What the pre-filter shader was asked, and the word 0 it lets through.
std::vector<std::pair<FilterData, FilterData>> s_Asked;
// Blocks the ray at objects whose word 0 is 1 and lets it pass all others. The shader is a plain
// function with no object of its own, so what it was asked goes into a file-level list.
QueryHitType BlockWordZeroOne(const FilterData& query, const FilterData& object)
{
    s_Asked.emplace_back(query, object);
    return object.word0 == 1 ? QueryHitType::kBlock : QueryHitType::kNone;
}

// Adds the vehicle library and a batch of four rays to the kit's world. The library opens after
// physics and before the scene, and the batch comes last because the scene creates it; TearDown
// undoes this in reverse.
class KitVehicleLibraryTest : public KitWorldTest<>
{
protected:
    void SetUp() override
    {
        // The list outlives each fixture, so entries from an earlier test would otherwise be
        // checked as this test's.
        s_Asked.clear();
        KitWorldTest::SetUp();
        BatchQueryDesc batchDesc;
        // The batch writes its answers into the fixture's own arrays, so the limits below must not
        // exceed their size of 4.
        batchDesc.raycastResults = results;
        batchDesc.raycastHits = hits;
        batchDesc.maxRaycasts = 4;
        batchDesc.maxRaycastHits = 4;
        batchDesc.preFilterShader = &BlockWordZeroOne;
        batch = scene->createBatchQuery(batchDesc);
        ASSERT_NE(nullptr, batch);
    }
    void TearDown() override
    {
        // The batch goes before the base class releases the scene it came from. It is null when
        // SetUp stopped before creating it.
        if (batch != nullptr)
            batch->release();
        KitWorldTest::TearDown();
    }
    void BeforeScene() override { ASSERT_TRUE(InitVehicleSDK(*physics)); }
    // Runs after the scene is gone but before physics is released, as the library was opened with
    // that physics.
    void AfterScene() override { CloseVehicleSDK(); }
    // A static box of half extents 1 whose top is at `top`, its query word 0 given.
    Shape& Floor(float x, float top, uint32_t word0)
    {
        // The centre lies 1 below the wanted top, so a top of -2 gives a box from -4 to -2.
        RigidStatic* actor = physics->createRigidStatic(Transform{Quat(), Vec3{x, top - 1.0f, 0.0f}});
        Shape* shape = actor->createShape(BoxGeometry{Vec3{1.0f, 1.0f, 1.0f}}, *material,
                                          kShapeSimulation | kShapeSceneQuery);
        FilterData data;
        data.word0 = word0;
        shape->setQueryFilterData(data);
        scene->addActor(*actor);
        // The fixture releases the actor in TearDown, so the returned shape is valid for the whole
        // test and callers release nothing.
        actors.push_back(actor);
        return *shape;
    }

    RaycastQueryResult results[4];
    RaycastHit hits[4];
    BatchQuery* batch = nullptr;
};

const Vec3 kDown{0.0f, -1.0f, 0.0f};
} // namespace

// Queues three rays from y 3: one that hits, one whose first box is passed over and one beside all
// boxes. Nothing is cast until execute, and result i belongs to the ray queued as number i.
TEST_F(KitVehicleLibraryTest, ABatchCastsItsRaysInOrderThroughThePreFilterShader)
{
    Shape& blocking = Floor(0.0f, 0.0f, 1);
    Floor(5.0f, 1.0f, 2); // passed over by the shader
    Floor(5.0f, -2.0f, 1);
    FilterData rayData;
    // The shader ignores this word; it is a mark to recognise the ray's data by when the shader
    // hands it over.
    rayData.word2 = 0x30000;
    int tag = 0;
    batch->raycast(Vec3{0.0f, 3.0f, 0.0f}, kDown, 10.0f, rayData, &tag);
    batch->raycast(Vec3{5.0f, 3.0f, 0.0f}, kDown, 10.0f, rayData);
    batch->raycast(Vec3{20.0f, 3.0f, 0.0f}, kDown, 10.0f, rayData);
    EXPECT_EQ(3u, batch->getNbQueuedRaycasts());
    batch->execute();
    EXPECT_EQ(0u, batch->getNbQueuedRaycasts());

    ASSERT_NE(nullptr, results[0].block);
    EXPECT_EQ(&blocking, results[0].block->shape);
    EXPECT_NEAR(3.0f, results[0].block->distance, 1e-4f);
    EXPECT_EQ(&tag, results[0].userData);
    ASSERT_NE(nullptr, results[1].block) << "the nearer shape the shader passes over lets the ray on";
    // The box with its top at 1 would stop the ray after 2. Being passed over, it lets the ray on
    // to the top at -2, which is 5 down.
    EXPECT_NEAR(5.0f, results[1].block->distance, 1e-4f);
    EXPECT_EQ(hits + 1, results[1].block) << "each hit takes the next entry of the hit block";
    EXPECT_EQ(nullptr, results[2].block);
    ASSERT_FALSE(s_Asked.empty());
    for (const auto& asked : s_Asked)
        EXPECT_EQ(0x30000u, asked.first.word2) << "the shader gets the ray's filter data";

    for (int i = 0; i < 5; ++i)
        batch->raycast(Vec3{0.0f, 3.0f, 0.0f}, kDown, 10.0f, rayData);
    // The first execute emptied the queue, so four of the five rays fit again and the fifth adds
    // the single error.
    EXPECT_EQ(4u, batch->getNbQueuedRaycasts()) << "a full batch refuses the ray";
    EXPECT_EQ(1u, errors.messages.size());
    batch->execute();
}

// A pair is named by surface type first and tire type second, the reverse of the order in which
// CreateTireFrictionTable takes the counts. With 2 tire types and 1 surface type, (0, 1) is valid
// and (1, 0) is not. Pairs start at a friction of 1.
TEST_F(KitVehicleLibraryTest, ATireFrictionTableHoldsAFrictionPerTypePair)
{
    TireFrictionTable* table = CreateTireFrictionTable(2, 1, nullptr, 0);
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(2u, table->getNbTireTypes());
    EXPECT_EQ(1u, table->getNbSurfaceTypes());
    EXPECT_FLOAT_EQ(1.0f, table->getTypePairFriction(0, 1));
    table->setTypePairFriction(0, 1, 0.25f);
    EXPECT_FLOAT_EQ(0.25f, table->getTypePairFriction(0, 1));
    EXPECT_FLOAT_EQ(1.0f, table->getTypePairFriction(0, 0));
    table->setTypePairFriction(1, 0, 3.0f);
    EXPECT_EQ(1u, errors.messages.size()) << "no surface type 1";
    table->release();
    const Material* listed[2] = {material, material};
    EXPECT_EQ(nullptr, CreateTireFrictionTable(0, 1, nullptr, 0));
    EXPECT_EQ(nullptr, CreateTireFrictionTable(1, 1, listed, 2)) << "more materials than surface types";
}

// One wheel stands over the floor and the other beside it. The rays must be cast before the
// update, which turns their hits into forces on the actor.
TEST_F(KitVehicleLibraryTest, AWheelOnGroundPushesItsActorUpAndOneInTheAirDoesNot)
{
    Shape& ground = Floor(0.0f, 0.0f, 1);
    RigidDynamic* actor = physics->createRigidDynamic(Transform{Quat(), Vec3{0.0f, 1.0f, 0.0f}});
    // No query filter data is set on this box, so the pre-filter shader passes it over and the
    // wheel rays reach the floor instead of the vehicle's own body.
    actor->createShape(BoxGeometry{Vec3{0.5f, 0.2f, 0.5f}}, *material, kShapeSimulation | kShapeSceneQuery);
    actor->setMass(2.0f);
    scene->addActor(*actor);
    VehicleWheelDesc wheels[2];
    wheels[0].suspensionLength = 1.5f;
    wheels[0].springStrength = 100.0f;
    wheels[1] = wheels[0];
    // The floor ends at x 1, so the ray from x 3 finds nothing.
    wheels[1].suspensionOrigin = Vec3{3.0f, 0.0f, 0.0f}; // beyond the floor's edge
    Vehicle* vehicle = CreateVehicle(*actor, wheels, 2);
    ASSERT_NE(nullptr, vehicle);
    EXPECT_EQ(actor, vehicle->getRigidDynamicActor());
    TireFrictionTable* table = CreateTireFrictionTable(1, 1, nullptr, 0);
    table->setTypePairFriction(0, 0, 0.8f);

    // Casts the rays as well as queueing them; the test never calls execute itself.
    VehicleSuspensionRaycasts(*batch, 1, &vehicle);
    WheelQueryResult wheelResults[2];
    // The results are written to the caller's array, which needs one entry per wheel.
    VehicleWheelQueryResult vehicleResults{wheelResults, 2};
    VehicleUpdates(0.5f, Vec3{0.0f, -9.81f, 0.0f}, *table, 1, &vehicle, &vehicleResults);

    EXPECT_FALSE(wheelResults[0].isInAir);
    EXPECT_EQ(&ground, wheelResults[0].tireContactShape);
    // The ray of 1.5 meets the floor after 1, so the spring is pressed in by 0.5 and pushes with
    // 100 * 0.5 = 50.
    EXPECT_NEAR(0.5f, wheelResults[0].suspJounce, 1e-4f);
    EXPECT_NEAR(50.0f, wheelResults[0].suspSpringForce, 1e-3f);
    EXPECT_FLOAT_EQ(0.8f, wheelResults[0].tireFriction);
    EXPECT_NEAR(1.0f, wheelResults[0].tireContactNormal.y, 1e-4f);
    EXPECT_TRUE(wheelResults[1].isInAir);
    EXPECT_EQ(nullptr, wheelResults[1].tireContactShape);
    // 50 N for half a second on 2 kg.
    EXPECT_NEAR(12.5f, actor->getLinearVelocity().y, 1e-3f);

    table->release();
    vehicle->release();
    actor->release();
}

// Covers bad wheel lists, more wheels than the batch has rays, and a closed library.
TEST_F(KitVehicleLibraryTest, VehiclesAreRefusedWithoutTheLibraryOrWheelsAndRaysBeyondTheBatch)
{
    RigidDynamic* actor = physics->createRigidDynamic(Transform());
    VehicleWheelDesc wheels[5];
    EXPECT_EQ(nullptr, CreateVehicle(*actor, wheels, 0));
    wheels[0].suspensionLength = 0.0f;
    EXPECT_EQ(nullptr, CreateVehicle(*actor, wheels, 1)) << "a ray of no length";
    wheels[0].suspensionLength = 1.0f;
    // Five wheels are fine for the vehicle itself; the limit of four belongs to the batch and
    // counts only when the rays are cast.
    Vehicle* vehicle = CreateVehicle(*actor, wheels, 5);
    ASSERT_NE(nullptr, vehicle);
    errors.messages.clear();
    VehicleSuspensionRaycasts(*batch, 1, &vehicle);
    EXPECT_EQ(1u, errors.messages.size()) << "five wheels, four rays";
    // It is all or nothing: not even the first four rays are queued.
    EXPECT_EQ(0u, batch->getNbQueuedRaycasts());
    vehicle->release();
    CloseVehicleSDK();
    EXPECT_EQ(nullptr, CreateVehicle(*actor, wheels, 1));
    // Opens the library again so that AfterScene has one to close in TearDown.
    ASSERT_TRUE(InitVehicleSDK(*physics));
    actor->release();
}
