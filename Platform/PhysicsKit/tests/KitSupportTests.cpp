// Capsule shapes, character controllers and the vehicle library's sprung masses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/tests/KitTestCallbacks.h"

using namespace physicskit;
using namespace kittest;

namespace
{

using KitSupportTest = KitWorldTest<>;

// The fixture runs on the kit's default world, so each test starts with a fresh foundation,
// physics, scene, material and an empty error list. This direction is unit length, which lets the
// ray distances below be read as plain z offsets.
const Vec3 kForward{0.0f, 0.0f, 1.0f};
} // namespace

// Casts rays at a capsule without any scene. Its axis is local x, so with radius 0.5 and half
// height 1 it reaches 1.5 each way along x and 0.5 in y and z.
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
    // The middle case is the one that tells a cap from a cylinder. The cap's centre is at x 1, so
    // a ray at x 1.25 is 0.25 off it and meets the sphere sqrt(0.25 - 0.0625) = 0.4330127 before z
    // 5, at 4.5669873. The normal is that offset divided by the radius: 0.25 / 0.5 = 0.5 in x and
    // -0.8660254 in z.
    const Case cases[] = {
        {Vec3{0, 0, 0}, kForward, 4.5f, Vec3{0, 0, -1}},                       // the side
        {Vec3{1.25f, 0, 0}, kForward, 4.5669873f, Vec3{0.5f, 0, -0.8660254f}}, // past the side, on the cap
        {Vec3{-5, 0, 5}, Vec3{1, 0, 0}, 3.5f, Vec3{-1, 0, 0}},                 // the cap along the axis
    };
    for (const Case& c : cases)
    {
        RaycastHit hit;
        // The return value is the number of hits written, so it is asserted before hit is read.
        ASSERT_EQ(1u,
                  GeometryQuery::raycast(c.origin, c.direction, capsule, at, 100.0f, kHitDistance, 1, &hit));
        EXPECT_NEAR(c.distance, hit.distance, 1e-4f);
        EXPECT_NEAR(c.normal.x, hit.normal.x, 1e-4f);
        EXPECT_NEAR(c.normal.z, hit.normal.z, 1e-4f);
    }
    RaycastHit hit;
    // The tip of the cap is at x 1.5, so a parallel ray at 1.6 passes it and reports no hit.
    EXPECT_EQ(0u,
              GeometryQuery::raycast(Vec3{1.6f, 0, 0}, kForward, capsule, at, 100.0f, kHitDistance, 1, &hit));
    // Turned a quarter about z the capsule stands along y.
    const float s = std::sqrt(0.5f);
    // The quaternion's z and w are both sqrt(0.5), the half-angle sine and cosine of 90 degrees.
    // The long reach of 1 + 0.5 = 1.5 moves to y and x keeps only the radius. The last argument of
    // 1 leaves the bounds uninflated.
    const Bounds3 bounds = GeometryQuery::getWorldBounds(capsule, Transform{Quat{0, 0, s, s}, Vec3{}}, 1.0f);
    EXPECT_NEAR(1.5f, bounds.maximum.y, 1e-5f);
    EXPECT_NEAR(0.5f, bounds.maximum.x, 1e-5f);
}

// Follows one capsule shape through a change of geometry, a refused change and the mass
// computation, which reads whatever geometry the shape holds at that moment.
TEST_F(KitSupportTest, CapsuleShapesKeepTheirGeometryAndWeigh)
{
    RigidDynamic* body = physics->createRigidDynamic(Transform());
    Shape* shape = body->createShape(CapsuleGeometry{0.5f, 1.0f}, *material, kShapeSimulation);
    ASSERT_NE(nullptr, shape);
    // Both numbers differ from those given at creation, so reading them back shows that the shape
    // took the new geometry and not just the old one.
    shape->setGeometry(CapsuleGeometry{0.25f, 2.0f});
    CapsuleGeometry read;
    ASSERT_TRUE(shape->getCapsuleGeometry(read));
    EXPECT_EQ(0.25f, read.radius);
    EXPECT_EQ(2.0f, read.halfHeight);
    // Bad geometry is reported through the error callback rather than returned, since setGeometry
    // gives nothing to test. The count of exactly one also shows that the calls before it reported
    // nothing.
    shape->setGeometry(CapsuleGeometry{0.0f, 1.0f});
    EXPECT_EQ(1u, errors.messages.size()) << "a zero radius is refused";
    ASSERT_TRUE(RigidBodyExt::setMassAndUpdateInertia(*body, 2.0f));
    const Vec3 inertia = body->getMassSpaceInertiaTensor();
    // The capsule lies along x, so most of its mass is close to that axis and far from y. With
    // radius 0.25 and half height 2 the inertia about y must be the larger.
    EXPECT_GT(inertia.y, inertia.x) << "a long capsule turns most easily about its axis";
    // Creation has a result to check, so a negative radius comes back as null, unlike the refused
    // setGeometry above.
    EXPECT_EQ(nullptr, body->createShape(CapsuleGeometry{-1.0f, 1.0f}, *material, kShapeSimulation));
    body->release();
}

// A controller is backed by a real actor in the scene, and the manager owns both. The test looks
// at that actor, then releases one controller by itself and the other through the manager.
TEST_F(KitSupportTest, ControllersAreUprightKinematicCapsulesReleasedWithTheirManager)
{
    CharacterControllerManager* manager = CreateControllerManager(*scene);
    ASSERT_NE(nullptr, manager);
    // Only the address of this variable matters: it comes back unchanged from getUserData.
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
    // The array has room for one shape and the count must be one, so shape is filled before it is
    // dereferenced below.
    ASSERT_EQ(1u, actor->getShapes(&shape, 1));
    const Bounds3 bounds =
        GeometryQuery::getWorldBounds(shape->getGeometry(), GetShapeGlobalPose(*shape, *actor), 1.0f);
    // The controller stands upright although capsules lie along x: its top is the centre's y of 2
    // plus a reach of 1. Lying down it would end at 2.5.
    EXPECT_NEAR(3.0f, bounds.maximum.y, 1e-5f);

    // The same descriptor is reused with one field spoiled. The radius has to be put back before
    // the next creation, or that would be refused too.
    desc.radius = 0.0f;
    EXPECT_EQ(nullptr, manager->createController(desc));
    desc.radius = 0.5f;
    Controller* second = manager->createController(desc);
    ASSERT_EQ(2u, manager->getNbControllers());
    // Releasing a controller takes it out of the manager's list at once, and the first keeps index
    // 0.
    second->release();
    EXPECT_EQ(1u, manager->getNbControllers());
    EXPECT_EQ(controller, manager->getController(0));
    // This also releases the controller that is left and its actor, so controller and actor must
    // not be used afterwards. The empty count of dynamic actors proves it.
    manager->release();
    EXPECT_EQ(0u, scene->getNbActors(kSelectRigidDynamic));
}

namespace
{
// Keeps a copy of each shape and controller hit in the order reported, so a test can check both
// how many came and what the first one said. Obstacle hits are dropped.
struct RecordingHits : UserControllerHitReport
{
    void onShapeHit(const ControllerShapeHit& hit) override { shapes.push_back(hit); }
    void onControllerHit(const ControllersHit& hit) override { controllers.push_back(hit); }
    void onObstacleHit(const ControllerObstacleHit&) override {}
    std::vector<ControllerShapeHit> shapes;
    std::vector<ControllersHit> controllers;
};
// Returning false for each pair tells the move to ignore the other controller instead of stopping
// at it.
struct PassThrough : ControllerFilterCallback
{
    bool filter(const Controller&, const Controller&) override { return false; }
};
} // namespace

// A controller of radius 0.5 and height 1 reaches 1 below and above its
// centre; the ground's top is at y 0 and a wall's face at x 2.
TEST_F(KitSupportTest, AControllerMoveStopsShortOfWhatItMeetsAndSlidesAlongIt)
{
    // A box's pose is its centre, so a half height of 1 at y -1 puts the top at 0. Likewise the
    // wall's centre at x 3 with half width 1 puts its face at 2.
    RigidStatic* ground = physics->createRigidStatic(Transform{Quat(), Vec3{0, -1, 0}});
    Shape* groundShape = ground->createShape(BoxGeometry{Vec3{50, 1, 50}}, *material, kShapeSimulation);
    RigidStatic* wall = physics->createRigidStatic(Transform{Quat(), Vec3{3, 2, 0}});
    wall->createShape(BoxGeometry{Vec3{1, 2, 50}}, *material, kShapeSimulation);
    RigidStatic* trigger = physics->createRigidStatic(Transform{Quat(), Vec3{0, 2, -3}});
    // The trigger fills z -4 to -2 and y 1 to 3, right across the third move, which ends inside
    // it. Only its trigger flag keeps it from blocking.
    trigger->createShape(BoxGeometry{Vec3{1, 1, 1}}, *material, kShapeTrigger);
    scene->addActor(*ground);
    scene->addActor(*wall);
    scene->addActor(*trigger);
    CharacterControllerManager* manager = CreateControllerManager(*scene);
    RecordingHits hits;
    CapsuleControllerDesc desc;
    desc.position = ExtendedVec3{0.0, 3.0, 0.0};
    // The report object is held by address, so hits has to outlive the controller; it is a local
    // declared before the controller is made.
    desc.reportCallback = &hits;
    Controller* controller = manager->createController(desc);
    ASSERT_NE(nullptr, controller);

    struct Case
    {
        const char* what;
        Vec3 displacement;
        Vec3 end;
        uint32_t flags;
        size_t shapeHits;
    };
    // The cases are one walk, not separate set-ups: each begins where the one before ended, and
    // shapeHits is a running total. Moves stop 0.01 short of a surface, hence y 1 + 0.01 = 1.01 on
    // the ground and x 2 - 0.5 - 0.01 = 1.49 at the wall. In the fourth, x is cut from 3.5 to 1.49
    // while z still goes the full 2, from -3 to -1. Reordering them changes the expected ends.
    const Case cases[] = {
        {"falls onto the ground", Vec3{0, -5, 0}, Vec3{0, 1.01f, 0}, kControllerCollisionDown, 1},
        {"walks off the ground it stands on", Vec3{0.5f, 0, 0}, Vec3{0.5f, 1.01f, 0}, 0, 1},
        {"passes through a trigger", Vec3{0, 0, -3}, Vec3{0.5f, 1.01f, -3}, 0, 1},
        {"slides along the wall", Vec3{3, 0, 2}, Vec3{1.49f, 1.01f, -1}, kControllerCollisionSides, 2},
        {"slides down into the ground", Vec3{0, -1, 1}, Vec3{1.49f, 1.01f, 0}, kControllerCollisionDown, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The flags describe this move alone. Walking level over the ground therefore gives 0,
        // because the gap of 0.01 keeps the capsule from touching it.
        EXPECT_EQ(c.flags, controller->move(c.displacement, 0.001f));
        const ExtendedVec3 at = controller->getPosition();
        EXPECT_NEAR(c.end.x, at.x, 2e-3);
        EXPECT_NEAR(c.end.y, at.y, 2e-3);
        EXPECT_NEAR(c.end.z, at.z, 2e-3);
        EXPECT_EQ(c.shapeHits, hits.shapes.size());
    }
    // Asserted before indexing, as the elements are read below. Index 0 is the landing, 1 the wall
    // and 2 the last slide into the ground.
    ASSERT_EQ(3u, hits.shapes.size());
    const ControllerShapeHit& landing = hits.shapes[0];
    EXPECT_EQ(controller, landing.controller);
    EXPECT_EQ(groundShape, landing.shape);
    EXPECT_EQ(ground, landing.actor);
    EXPECT_NEAR(1.0f, landing.worldNormal.y, 1e-3f);
    EXPECT_NEAR(0.0, landing.worldPos.y, 2e-2);
    EXPECT_NEAR(-1.0f, landing.dir.y, 1e-6f);
    // The length is that of the displacement asked for, not of the way travelled: the fall from y
    // 3 to 1.01 covers only 1.99 of the 5.
    EXPECT_NEAR(5.0f, landing.length, 1e-5f);
    EXPECT_NEAR(-1.0f, hits.shapes[1].worldNormal.x, 1e-3f) << "the wall faces the controller";
    EXPECT_TRUE(hits.controllers.empty());
    // The manager goes first, while the actors its controller has touched still exist. These
    // actors were not put in the fixture's list, so the test releases them itself.
    manager->release();
    ground->release();
    wall->release();
    trigger->release();
}

// Two controllers stand on the x axis with nothing else in the scene, so whatever stops the mover
// is the other one. Both report to the same object.
TEST_F(KitSupportTest, AnotherControllerBlocksAMoveUnlessTheFilterLetsThemPass)
{
    CharacterControllerManager* manager = CreateControllerManager(*scene);
    RecordingHits hits;
    CapsuleControllerDesc desc;
    desc.reportCallback = &hits;
    Controller* mover = manager->createController(desc);
    desc.position = ExtendedVec3{3.0, 0.0, 0.0};
    Controller* other = manager->createController(desc);
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(uint32_t(kControllerCollisionSides), mover->move(Vec3{5, 0, 0}, 0.0f));
    // Two radii of 0.5 and the gap of 0.01 keep the centres 1.01 apart, so the mover stops at 3 -
    // 1.01 = 1.99 instead of 5.
    EXPECT_NEAR(1.99, mover->getPosition().x, 2e-3);
    ASSERT_EQ(1u, hits.controllers.size());
    // The report names the moving controller as controller and the one it ran into as other.
    EXPECT_EQ(other, hits.controllers[0].other);
    EXPECT_EQ(mover, hits.controllers[0].controller);

    PassThrough passThrough;
    // The filter is passed to this move only. With it the mover goes the full 3, from 1.99 to
    // 4.99, straight through the controller at x 3, and no new hit is recorded.
    EXPECT_EQ(0u, mover->move(Vec3{3, 0, 0}, 0.0f, &passThrough));
    EXPECT_NEAR(4.99, mover->getPosition().x, 2e-3);
    EXPECT_EQ(1u, hits.controllers.size());
    EXPECT_TRUE(hits.shapes.empty());
    // A move shorter than the least distance is not made.
    EXPECT_EQ(0u, mover->move(Vec3{0.001f, 0, 0}, 0.01f));
    EXPECT_NEAR(4.99, mover->getPosition().x, 2e-3);
    manager->release();
}

// This uses plain TEST because the computation needs no foundation, physics or scene. It splits a
// total mass of 1000 over the wheels so that the shares add up to it and their weighted mean
// position is the given centre.
TEST(KitVehicleTest, SprungMassesBalanceTheBody)
{
    struct Case
    {
        const char* name;
        std::vector<Vec3> offsets;
        Vec3 centre;
        std::vector<float> masses;
    };
    // For two wheels, 750 * -1 + 250 * 1 = -500, which is 1000 * -0.5. With the centre at z 2,
    // outside the wheels, the split still balances but needs negative shares: -500 * -1 + 1500 * 1
    // = 2000. Wheels on one line give no lever across it, and with the centre in their middle they
    // share equally.
    const Case cases[] = {
        {"one wheel", {Vec3{0, 0, 1}}, Vec3{}, {1000.0f}},
        {"two wheels, centre at a quarter",
         {Vec3{0, 0, -1}, Vec3{0, 0, 1}},
         Vec3{0, 0, -0.5f},
         {750.0f, 250.0f}},
        {"four in a square",
         {Vec3{-1, 0, -1}, Vec3{1, 0, -1}, Vec3{-1, 0, 1}, Vec3{1, 0, 1}},
         Vec3{},
         {250.0f, 250.0f, 250.0f, 250.0f}},
        {"a centre beyond the front axle",
         {Vec3{-1, 0, -1}, Vec3{1, 0, -1}, Vec3{-1, 0, 1}, Vec3{1, 0, 1}},
         Vec3{0, 0, 2},
         {-250.0f, -250.0f, 750.0f, 750.0f}},
        {"wheels on one line",
         {Vec3{0, 0, -1}, Vec3{0, 0, 0}, Vec3{0, 0, 1}},
         Vec3{},
         {333.33334f, 333.33334f, 333.33334f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The caller supplies one output entry per wheel; the function fills them in the order of
        // the offsets.
        std::vector<float> masses(c.offsets.size(), 0.0f);
        VehicleComputeSprungMasses(static_cast<uint32_t>(c.offsets.size()), c.offsets.data(), c.centre,
                                   1000.0f, 1, masses.data());
        for (size_t i = 0; i < masses.size(); ++i)
            EXPECT_NEAR(c.masses[i], masses[i], 1e-2f) << i;
    }
}

// Holds a body of mass 3 under a static anchor, first with the anchor outside the scene, then
// inside it, and finally after the anchor is released. The force read from the constraint tells
// whether it was solved.
TEST_F(KitSupportTest, AFixedConstraintIsSolvedOnlyWhileItsActorsShareTheScene)
{
    RigidStatic* anchor = physics->createRigidStatic(Transform{Quat(), Vec3{0, 5, 0}});
    RigidDynamic* body = physics->createRigidDynamic(Transform{Quat(), Vec3{0, 4, 0}});
    body->createShape(SphereGeometry{0.5f}, *material, kShapeSimulation);
    RigidBodyExt::setMassAndUpdateInertia(*body, 3.0f);
    scene->setGravity(Vec3{0, -10, 0});
    scene->addActor(*body);
    EXPECT_EQ(nullptr, CreateFixedConstraint(*anchor, nullptr)) << "a static actor alone cannot be held";
    // The constraint is made while the body is 1 below the anchor. The later reset puts the body
    // back at just that pose, so the constraint has no offset to correct.
    Constraint* constraint = CreateFixedConstraint(*body, anchor);
    ASSERT_NE(nullptr, constraint);

    // ASSERT returns from the lambda alone, not from the test, so a failed step does not end the
    // test by itself.
    auto step = [&]
    {
        ASSERT_TRUE(scene->simulate(0.02f));
        ASSERT_TRUE(scene->fetchResults(true));
    };
    step();
    Vec3 linear, angular;
    constraint->getForce(linear, angular);
    EXPECT_EQ(0.0f, linear.y) << "the anchor is not in the scene: nothing is solved";
    // The body falls as if free, which shows that the constraint has no effect, not merely that it
    // reports no force.
    EXPECT_LT(body->getGlobalPose().p.y, 4.0f);

    scene->addActor(*anchor);
    // Undoes the free fall of the first step, in both pose and velocity; otherwise the force would
    // include pulling the body back and stopping it.
    body->setGlobalPose(Transform{Quat(), Vec3{0, 4, 0}});
    body->setLinearVelocity(Vec3{0, 0, 0});
    for (int i = 0; i < 5; ++i)
        step();
    constraint->getForce(linear, angular);
    // Holding mass 3 against gravity 10 takes 30 upwards. The tolerance of 1 leaves room for the
    // solver to settle over the five steps.
    EXPECT_NEAR(30.0f, linear.y, 1.0f) << "it carries the body's weight";

    // The anchor goes before the constraint on purpose. The constraint stays a valid object with
    // one side empty, must survive another step and still has to be released on its own.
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

// Capsules of a cloth are pairs of indices into its sphere list, so they depend on how long that
// list is. The test checks the indices when a capsule is added and again when the list shrinks.
TEST_F(KitSupportTest, ClothCollisionCapsulesNameSpheresThatExist)
{
    const ClothParticle particle{Vec3{0, 0, 0}, 1.0f};
    Cloth* cloth = CreateCloth(Transform(), &particle, 1);
    ASSERT_NE(nullptr, cloth);
    // One entry more than the limit, so the oversized call further down still reads from real
    // elements.
    ClothCollisionSphere spheres[kMaxClothCollisionSpheres + 1];
    for (uint32_t i = 0; i <= kMaxClothCollisionSpheres; ++i)
        spheres[i] = ClothCollisionSphere{Vec3{float(i), 0, 0}, 0.5f};
    cloth->setCollisionSpheres(spheres, 3);
    EXPECT_TRUE(cloth->addCollisionCapsule(0, 2));
    // Three spheres have indices 0 to 2, so 3 is the first one out of range. The next call is
    // refused because a capsule needs two different spheres.
    EXPECT_FALSE(cloth->addCollisionCapsule(1, 3)) << "there is no fourth sphere";
    EXPECT_FALSE(cloth->addCollisionCapsule(1, 1));
    EXPECT_EQ(2u, errors.messages.size());
    cloth->setCollisionSpheres(spheres, kMaxClothCollisionSpheres + 1);
    EXPECT_EQ(3u, errors.messages.size()) << "too many spheres are refused";
    // The refused list changed nothing: the three spheres and the capsule between 0 and 2 are
    // still there.
    EXPECT_EQ(3u, cloth->getNbCollisionSpheres());
    EXPECT_EQ(1u, cloth->getNbCollisionCapsules());
    cloth->setCollisionSpheres(spheres, 2);
    EXPECT_EQ(0u, cloth->getNbCollisionCapsules()) << "the capsule's second sphere is gone";
    ClothCollisionSphere read[2];
    // Null for the second array asks for the spheres only. The buffer must have room for the two
    // that are set.
    cloth->getCollisionData(read, nullptr);
    EXPECT_EQ(1.0f, read[1].pos.x);
    cloth->release();
}

// Checks each kind of cloth data by writing it and reading it back, without a scene or a step.
// Current and target pose are kept apart, as are motion and separation constraints.
TEST_F(KitSupportTest, ClothParticlesConstraintsAndBoundsAreKeptAsGiven)
{
    const ClothParticle particles[2] = {{Vec3{0, 0, 0}, 1.0f}, {Vec3{2, 1, 0}, 0.0f}};
    Cloth* cloth = CreateCloth(Transform(), particles, 2);
    ASSERT_NE(nullptr, cloth);
    const ClothParticle moved[2] = {{Vec3{1, 0, 0}, 1.0f}, {Vec3{2, 3, 0}, 0.0f}};
    // No count is passed: the array must hold as many particles as the cloth was created with,
    // here 2. The constraint setters below follow the same rule.
    cloth->setParticles(moved);
    ClothParticle* data = cloth->lockParticleData();
    EXPECT_EQ(3.0f, data[1].pos.y);
    // The lock gives access to the cloth's own particles, so this write stays after the unlock and
    // shows up as the lowest z of the bounds. The pointer is not used past the unlock.
    data[0].pos.z = -1.0f;
    cloth->unlockParticleData();
    cloth->setGlobalPose(Transform{Quat(), Vec3{10, 0, 0}});
    EXPECT_EQ(10.0f, cloth->getTargetPose().p.x) << "a new global pose is also the target";
    cloth->setTargetPose(Transform{Quat(), Vec3{11, 0, 0}});
    EXPECT_EQ(10.0f, cloth->getGlobalPose().p.x);
    const Bounds3 bounds = cloth->getWorldBounds();
    // Bounds follow the current pose, not the target: particles at local x 1 and 2 under a pose at
    // 10 give 11 to 12. The target of 11 would give 12 to 13.
    EXPECT_EQ(11.0f, bounds.minimum.x);
    EXPECT_EQ(12.0f, bounds.maximum.x);
    EXPECT_EQ(-1.0f, bounds.minimum.z);
    EXPECT_EQ(3.0f, bounds.maximum.y);

    const ClothParticleConstraint constraints[2] = {{Vec3{0, 1, 0}, 0.5f}, {Vec3{0, 2, 0}, 1.5f}};
    cloth->setMotionConstraints(constraints);
    cloth->setSeparationConstraints(constraints);
    ClothParticleConstraint read[2];
    cloth->getMotionConstraints(read);
    EXPECT_EQ(1.5f, read[1].radius);
    // Null clears the motion constraints alone; the separation constraints set from the same array
    // remain.
    cloth->setMotionConstraints(nullptr);
    EXPECT_EQ(0u, cloth->getNbMotionConstraints());
    EXPECT_EQ(2u, cloth->getNbSeparationConstraints());
    cloth->release();
}

namespace
{
// A rectangle 2 wide and 1 high standing in the x-y plane (corners 0 and 1
// at the top, 2 and 3 at the bottom) of two triangles sharing the 1-2
// diagonal.
struct SquareCloth
{
    ClothParticle particles[4] = {
        {Vec3{0, 1, 0}, 1.0f}, {Vec3{2, 1, 0}, 1.0f}, {Vec3{0, 0, 0}, 1.0f}, {Vec3{2, 0, 0}, 1.0f}};
    // The second triangle lists the shared edge as 2-1 where the first has 1-2, so both wind the
    // same way. The shared edge must be recognised whichever way round it is named.
    uint16_t triangles[6] = {0, 1, 2, 2, 1, 3};
    // The descriptor only points at this object's arrays. The square must outlive it, and a change
    // to the arrays is seen through a descriptor made earlier.
    ClothMeshDesc Desc() const
    {
        ClothMeshDesc desc;
        desc.points = BoundedData{4, sizeof(ClothParticle), particles};
        desc.triangles = BoundedData{2, 3 * sizeof(uint16_t), triangles};
        return desc;
    }
};
} // namespace

// The five edges of the square are split by their direction against gravity, and the one edge that
// two triangles share adds a bending constraint between the corners opposite it.
TEST_F(KitSupportTest, AFabricSortsTheEdgesByGravityAndBendsAcrossSharedEdges)
{
    SquareCloth square;
    ClothFabric* fabric = CreateClothFabric(*physics, square.Desc(), Vec3{0, -9.81f, 0});
    ASSERT_NE(nullptr, fabric);
    EXPECT_EQ(4u, fabric->getNbParticles());
    EXPECT_EQ(2u, fabric->getNbConstraints(ClothPhase::kVertical)) << "the two sides along gravity";
    // The diagonal drops 1 over a run of 2, so it lies nearer to horizontal than to vertical and
    // is counted here.
    EXPECT_EQ(3u, fabric->getNbConstraints(ClothPhase::kHorizontal)) << "top, bottom and the diagonal";
    ASSERT_EQ(1u, fabric->getNbConstraints(ClothPhase::kBending));
    uint32_t pair[2];
    float rest = 0.0f;
    fabric->getConstraints(ClothPhase::kBending, pair, &rest);
    EXPECT_EQ(0u, pair[0]) << "the corners facing the shared diagonal";
    EXPECT_EQ(3u, pair[1]);
    // Corners 0 at (0, 1) and 3 at (2, 0) are sqrt(4 + 1) = sqrt(5) apart.
    EXPECT_NEAR(std::sqrt(5.0f), rest, 1e-6f);
    EXPECT_EQ(0u, fabric->getNbTethers()) << "no particle is fixed";
    fabric->release();

    // Without gravity every edge is horizontal; a fixed particle tethers all.
    square.particles[0].invWeight = 0.0f;
    // An inverse weight of 0 means the particle cannot move. Desc is called again and points at
    // the changed particles. Each of the four gets a tether, the fixed one included.
    fabric = CreateClothFabric(*physics, square.Desc(), Vec3{0, 0, 0});
    ASSERT_NE(nullptr, fabric);
    EXPECT_EQ(0u, fabric->getNbConstraints(ClothPhase::kVertical));
    EXPECT_EQ(5u, fabric->getNbConstraints(ClothPhase::kHorizontal));
    EXPECT_EQ(4u, fabric->getNbTethers());
    fabric->release();
    EXPECT_TRUE(errors.messages.empty());
}

// Each case spoils one thing in an otherwise good mesh and expects null with exactly one message,
// so a check that reports twice or lets the mesh through shows up.
TEST_F(KitSupportTest, AFabricIsRefusedForAnUnusableMesh)
{
    struct Case
    {
        const char* name;
        // The change gets both objects since a fault may lie in the arrays or in their
        // description. The lambdas capture nothing, which is what lets them convert to this plain
        // function pointer.
        void (*change)(SquareCloth& square, ClothMeshDesc& desc);
    };
    // Indices 0 to 3 exist, so 4 is the first bad one. 0x10001 is 65537, one above the 65536
    // particles that 16-bit indices can name; as the array holds only 4, the count must be refused
    // before the particles are read.
    const Case cases[] = {
        {"no particles", [](SquareCloth&, ClothMeshDesc& d) { d.points.count = 0; }},
        {"no triangles", [](SquareCloth&, ClothMeshDesc& d) { d.triangles.count = 0; }},
        {"a particle stride without the inverse mass",
         [](SquareCloth&, ClothMeshDesc& d) { d.points.stride = 12; }},
        {"an index past the particles", [](SquareCloth& s, ClothMeshDesc&) { s.triangles[5] = 4; }},
        {"more particles than 16-bit indices reach",
         [](SquareCloth&, ClothMeshDesc& d) { d.points.count = 0x10001; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SquareCloth square;
        ClothMeshDesc desc = square.Desc();
        c.change(square, desc);
        // The list is shared by the whole test, so it is emptied for each case to keep the
        // expected count at one.
        errors.messages.clear();
        EXPECT_EQ(nullptr, CreateClothFabric(*physics, desc, Vec3{0, -1, 0}));
        EXPECT_EQ(1u, errors.messages.size());
    }
    SquareCloth square;
    // Makes creation fail for a mesh that is fine in itself. The switch is not part of the
    // fixture, so the test has to turn it off again.
    SetCreationFails(Creation::kClothFabric, true);
    EXPECT_EQ(nullptr, CreateClothFabric(*physics, square.Desc(), Vec3{0, -1, 0}));
    SetCreationFails(Creation::kClothFabric, false);
}

// Takes one cloth through two scenes and checks who holds what: the cloth holds its fabric by
// reference count, while a scene only lists the cloth and does not own it.
TEST_F(KitSupportTest, AClothHoldsItsFabricAndStepsToItsTargetPoseInItsScene)
{
    SquareCloth square;
    ClothFabric* fabric = CreateClothFabric(*physics, square.Desc(), Vec3{0, -1, 0});
    ASSERT_NE(nullptr, fabric);
    Cloth* cloth = CreateCloth(Transform(), *fabric, square.particles);
    ASSERT_NE(nullptr, cloth);
    EXPECT_EQ(fabric, cloth->getFabric());
    EXPECT_EQ(4u, cloth->getNbParticles());
    // One reference belongs to the creator of the fabric and one to the cloth.
    EXPECT_EQ(2u, fabric->getReferenceCount());

    scene->addActor(*cloth);
    EXPECT_EQ(scene, cloth->getScene());
    EXPECT_EQ(1u, scene->getNbActors(kSelectCloth));
    EXPECT_EQ(0u, scene->getNbActors(kSelectRigidDynamic | kSelectRigidStatic))
        << "a cloth is no rigid actor";
    Cloth* listed[2] = {nullptr, nullptr};
    EXPECT_EQ(1u, scene->getClothActors(listed, 2));
    EXPECT_EQ(cloth, listed[0]);
    // The last argument is the index to start from. With a single cloth, starting at 1 leaves
    // nothing to list.
    EXPECT_EQ(0u, scene->getClothActors(listed, 2, 1));

    // Another scene may not take it while it is in this one.
    SceneDesc desc(physics->getTolerancesScale());
    desc.filterShader = &DefaultSimulationFilterShader;
    desc.cpuDispatcher = &dispatcher;
    Scene* other = physics->createScene(desc);
    ASSERT_NE(nullptr, other);
    errors.messages.clear();
    other->addActor(*cloth);
    // The refusal is reported through the error callback, and the cloth stays in the first scene,
    // where it is stepped next.
    EXPECT_EQ(1u, errors.messages.size());
    EXPECT_EQ(0u, other->getNbActors(kSelectCloth));

    cloth->setTargetPose(Transform{Quat(), Vec3{0, 2, 0}});
    // The inline dispatcher has run the step's tasks by the time simulate returns, yet the pose
    // still reads the old value; fetchResults is what publishes it.
    ASSERT_TRUE(scene->simulate(0.02f));
    EXPECT_EQ(0.0f, cloth->getGlobalPose().p.y) << "not before the step's results are fetched";
    ASSERT_TRUE(scene->fetchResults(true));
    EXPECT_EQ(2.0f, cloth->getGlobalPose().p.y);

    // Once removed, the cloth may join the other scene, which refused it before.
    scene->removeActor(*cloth);
    EXPECT_EQ(nullptr, cloth->getScene());
    EXPECT_EQ(0u, scene->getNbActors(kSelectCloth));
    other->addActor(*cloth);
    EXPECT_EQ(other, cloth->getScene());
    other->release();
    EXPECT_EQ(nullptr, cloth->getScene()) << "a released scene lets its cloths go";

    // A released cloth leaves its scene and drops its fabric reference.
    scene->addActor(*cloth);
    // Gives up the creator's reference while the cloth still uses the fabric. The count is then
    // read through the cloth, whose reference is the only one left, and releasing the cloth drops
    // that too.
    fabric->release();
    EXPECT_EQ(1u, cloth->getFabric()->getReferenceCount());
    cloth->release();
    EXPECT_EQ(0u, scene->getNbActors(kSelectCloth));
}
