// Capsule shapes, character controllers and the vehicle library's sprung masses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

using namespace physicskit;

namespace
{
struct MallocAllocator : AllocatorCallback
{
    void* allocate(size_t size, const char*, const char*, int) override
    {
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* pointer) override { std::free(pointer); }
};
struct CountingErrors : ErrorCallback
{
    void reportError(ErrorCode, const char* message, const char*, int) override { messages.push_back(message); }
    std::vector<std::string> messages;
};
struct InlineDispatcher : CpuDispatcher
{
    void submitTask(BaseTask& task) override
    {
        task.run();
        task.release();
    }
    uint32_t getWorkerCount() const override { return 0; }
};

class KitSupportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        foundation = CreateFoundation(kVersion, allocator, errors);
        ASSERT_NE(nullptr, foundation);
        physics = CreatePhysics(kVersion, *foundation, TolerancesScale());
        SceneDesc desc(physics->getTolerancesScale());
        desc.filterShader = &DefaultSimulationFilterShader;
        desc.cpuDispatcher = &dispatcher;
        scene = physics->createScene(desc);
        material = physics->createMaterial(0.5f, 0.5f, 0.0f);
    }
    void TearDown() override
    {
        scene->release();
        physics->release();
        foundation->release();
    }

    MallocAllocator allocator;
    CountingErrors errors;
    InlineDispatcher dispatcher;
    Foundation* foundation = nullptr;
    Physics* physics = nullptr;
    Scene* scene = nullptr;
    Material* material = nullptr;
};

const Vec3 kForward{0.0f, 0.0f, 1.0f};
} // namespace

TEST_F(KitSupportTest, CapsuleRaysHitTheSideAndTheCapsAlongItsAxis)
{
    GeometryHolder capsule;
    capsule.type = GeometryType::kCapsule;
    capsule.capsule = CapsuleGeometry{0.5f, 1.0f};
    const Transform at{Quat(), Vec3{0, 0, 5}};
    struct Case
    {
        Vec3 origin, direction;
        float distance;
        Vec3 normal;
    };
    const Case cases[] = {
        {Vec3{0, 0, 0}, kForward, 4.5f, Vec3{0, 0, -1}},          // the side
        {Vec3{1.25f, 0, 0}, kForward, 4.5669873f, Vec3{0.5f, 0, -0.8660254f}}, // past the side, on the cap
        {Vec3{-5, 0, 5}, Vec3{1, 0, 0}, 3.5f, Vec3{-1, 0, 0}},    // the cap along the axis
    };
    for (const Case& c : cases)
    {
        RaycastHit hit;
        ASSERT_EQ(1u, GeometryQuery::raycast(c.origin, c.direction, capsule, at, 100.0f, kHitDistance, 1, &hit));
        EXPECT_NEAR(c.distance, hit.distance, 1e-4f);
        EXPECT_NEAR(c.normal.x, hit.normal.x, 1e-4f);
        EXPECT_NEAR(c.normal.z, hit.normal.z, 1e-4f);
    }
    RaycastHit hit;
    EXPECT_EQ(0u, GeometryQuery::raycast(Vec3{1.6f, 0, 0}, kForward, capsule, at, 100.0f, kHitDistance, 1, &hit));
    // Turned a quarter about z the capsule stands along y.
    const float s = std::sqrt(0.5f);
    const Bounds3 bounds = GeometryQuery::getWorldBounds(capsule, Transform{Quat{0, 0, s, s}, Vec3{}}, 1.0f);
    EXPECT_NEAR(1.5f, bounds.maximum.y, 1e-5f);
    EXPECT_NEAR(0.5f, bounds.maximum.x, 1e-5f);
}

TEST_F(KitSupportTest, CapsuleShapesKeepTheirGeometryAndWeigh)
{
    RigidDynamic* body = physics->createRigidDynamic(Transform());
    Shape* shape = body->createShape(CapsuleGeometry{0.5f, 1.0f}, *material, kShapeSimulation);
    ASSERT_NE(nullptr, shape);
    shape->setGeometry(CapsuleGeometry{0.25f, 2.0f});
    CapsuleGeometry read;
    ASSERT_TRUE(shape->getCapsuleGeometry(read));
    EXPECT_EQ(0.25f, read.radius);
    EXPECT_EQ(2.0f, read.halfHeight);
    shape->setGeometry(CapsuleGeometry{0.0f, 1.0f});
    EXPECT_EQ(1u, errors.messages.size()) << "a zero radius is refused";
    ASSERT_TRUE(RigidBodyExt::setMassAndUpdateInertia(*body, 2.0f));
    const Vec3 inertia = body->getMassSpaceInertiaTensor();
    EXPECT_GT(inertia.y, inertia.x) << "a long capsule turns most easily about its axis";
    EXPECT_EQ(nullptr, body->createShape(CapsuleGeometry{-1.0f, 1.0f}, *material, kShapeSimulation));
    body->release();
}

TEST_F(KitSupportTest, ControllersAreUprightKinematicCapsulesReleasedWithTheirManager)
{
    ControllerManager* manager = CreateControllerManager(*scene);
    ASSERT_NE(nullptr, manager);
    int owner = 0;
    CapsuleControllerDesc desc;
    desc.position = ExtendedVec3{1.0, 2.0, 3.0};
    desc.userData = &owner;
    Controller* controller = manager->createController(desc);
    ASSERT_NE(nullptr, controller);
    EXPECT_EQ(&owner, controller->getUserData());
    EXPECT_DOUBLE_EQ(2.0, controller->getPosition().y);
    RigidDynamic* actor = controller->getActor();
    EXPECT_NE(0u, actor->getRigidBodyFlags() & kRigidBodyKinematic);
    EXPECT_EQ(scene, actor->getScene());
    Shape* shape = nullptr;
    ASSERT_EQ(1u, actor->getShapes(&shape, 1));
    const Bounds3 bounds = GeometryQuery::getWorldBounds(shape->getGeometry(), GetShapeGlobalPose(*shape, *actor), 1.0f);
    EXPECT_NEAR(3.0f, bounds.maximum.y, 1e-5f);

    desc.radius = 0.0f;
    EXPECT_EQ(nullptr, manager->createController(desc));
    desc.radius = 0.5f;
    Controller* second = manager->createController(desc);
    ASSERT_EQ(2u, manager->getNbControllers());
    second->release();
    EXPECT_EQ(1u, manager->getNbControllers());
    EXPECT_EQ(controller, manager->getController(0));
    manager->release();
    EXPECT_EQ(0u, scene->getNbActors(kSelectRigidDynamic));
}

TEST(KitVehicleTest, SprungMassesBalanceTheBody)
{
    struct Case
    {
        const char* name;
        std::vector<Vec3> offsets;
        Vec3 centre;
        std::vector<float> masses;
    };
    const Case cases[] = {
        {"one wheel", {Vec3{0, 0, 1}}, Vec3{}, {1000.0f}},
        {"two wheels, centre at a quarter", {Vec3{0, 0, -1}, Vec3{0, 0, 1}}, Vec3{0, 0, -0.5f}, {750.0f, 250.0f}},
        {"four in a square", {Vec3{-1, 0, -1}, Vec3{1, 0, -1}, Vec3{-1, 0, 1}, Vec3{1, 0, 1}}, Vec3{},
         {250.0f, 250.0f, 250.0f, 250.0f}},
        {"a centre beyond the front axle", {Vec3{-1, 0, -1}, Vec3{1, 0, -1}, Vec3{-1, 0, 1}, Vec3{1, 0, 1}},
         Vec3{0, 0, 2}, {-250.0f, -250.0f, 750.0f, 750.0f}},
        {"wheels on one line", {Vec3{0, 0, -1}, Vec3{0, 0, 0}, Vec3{0, 0, 1}}, Vec3{}, {333.33334f, 333.33334f, 333.33334f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> masses(c.offsets.size(), 0.0f);
        VehicleComputeSprungMasses(static_cast<uint32_t>(c.offsets.size()), c.offsets.data(), c.centre, 1000.0f, 1,
                                   masses.data());
        for (size_t i = 0; i < masses.size(); ++i)
            EXPECT_NEAR(c.masses[i], masses[i], 1e-2f) << i;
    }
}

TEST_F(KitSupportTest, AFixedConstraintIsSolvedOnlyWhileItsActorsShareTheScene)
{
    RigidStatic* anchor = physics->createRigidStatic(Transform{Quat(), Vec3{0, 5, 0}});
    RigidDynamic* body = physics->createRigidDynamic(Transform{Quat(), Vec3{0, 4, 0}});
    body->createShape(SphereGeometry{0.5f}, *material, kShapeSimulation);
    RigidBodyExt::setMassAndUpdateInertia(*body, 3.0f);
    scene->setGravity(Vec3{0, -10, 0});
    scene->addActor(*body);
    EXPECT_EQ(nullptr, CreateFixedConstraint(*anchor, nullptr)) << "a static actor alone cannot be held";
    Constraint* constraint = CreateFixedConstraint(*body, anchor);
    ASSERT_NE(nullptr, constraint);

    auto step = [&]
    {
        ASSERT_TRUE(scene->simulate(0.02f));
        ASSERT_TRUE(scene->fetchResults(true));
    };
    step();
    Vec3 linear, angular;
    constraint->getForce(linear, angular);
    EXPECT_EQ(0.0f, linear.y) << "the anchor is not in the scene: nothing is solved";
    EXPECT_LT(body->getGlobalPose().p.y, 4.0f);

    scene->addActor(*anchor);
    body->setGlobalPose(Transform{Quat(), Vec3{0, 4, 0}});
    body->setLinearVelocity(Vec3{0, 0, 0});
    for (int i = 0; i < 5; ++i)
        step();
    constraint->getForce(linear, angular);
    EXPECT_NEAR(30.0f, linear.y, 1.0f) << "it carries the body's weight";

    anchor->release();
    RigidActor* actor0 = nullptr;
    RigidActor* actor1 = nullptr;
    constraint->getActors(actor0, actor1);
    EXPECT_EQ(body, actor0);
    EXPECT_EQ(nullptr, actor1) << "a released actor reads null";
    step();
    constraint->release();
    body->release();
}
