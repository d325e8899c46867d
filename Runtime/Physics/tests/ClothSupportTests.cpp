// Cloth settings reaching the kit cloth, with their range checks, and the
// cloth's collision spheres and capsules.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/ClothSupport.h"
#include "Runtime/Physics/Colliders/CapsuleCollider.h"
#include "Runtime/Physics/Colliders/SphereCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/tests/PhysicsTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// The kit cloth is created and released by the fixture, while m_Cloth only receives the pointer.
// No root or collider is set, so the tests see just what ApplySettings writes to the kit cloth.
class ClothSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, GetPhysicsObject()) << "the class start-up brings the kit up";
        // The third particle has inverse mass 0, which makes it immovable in the kit. The Cloth
        // isn't told: whether it has fixed particles is set separately with SetHasFixedParticles.
        const physicskit::ClothParticle particles[3] = {{physicskit::Vec3{0, 0, 0}, 1.0f},
                                                        {physicskit::Vec3{1, 0, 0}, 1.0f},
                                                        {physicskit::Vec3{0, 1, 0}, 0.0f}};
        m_KitCloth = physicskit::CreateCloth(physicskit::Transform(), particles, 3);
        ASSERT_NE(nullptr, m_KitCloth);
        m_Cloth.SetKitCloth(m_KitCloth);
        dynamic_array<uint16_t> triangles(kMemTempAlloc);
        triangles.assign({0, 1, 2});
        // This single triangle is what the virtual particle counts further down are derived from.
        m_Cloth.SetTriangles(triangles);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp fails, so the pointer can still be null
        // here. m_Cloth is destroyed after this release, so its destructor must not use the kit
        // cloth.
        if (m_KitCloth != nullptr)
            m_KitCloth->release();
    }
    physicskit::Cloth* m_KitCloth = nullptr;
    Cloth m_Cloth;
};

// Each case breaks one setting, applies them all and reads the result back from the kit cloth. An
// out-of-range value is therefore neither passed on as it is nor a reason to skip the setting.
TEST_F(ClothSettingsTest, ValuesOutOfRangeLogAndUseTheNearestAllowedOne)
{
    struct Case
    {
        const char* name;
        std::function<void(ClothSettings&)> set;
        // Has to match the wording of the range check's log message, so rewording a check means
        // changing its case here too.
        const char* message;
        std::function<float(const physicskit::Cloth&)> read;
        // Compared exactly, without a tolerance: a clamped value has to be the limit itself.
        float used;
    };
    using physicskit::ClothPhase;
    // The stretching case differs from the others. Its lower limit is exclusive, so 0 itself logs,
    // yet 0 is also the nearest value and is what the kit cloth ends up with. Damping goes in as
    // one number and comes back as a vector, of which only y is read.
    const Case cases[] = {
        {"damping above 1", [](ClothSettings& s) { s.damping = 1.5f; },
         "value must be smaller than or equal to 1",
         [](const physicskit::Cloth& c) { return c.getDampingCoefficient().y; }, 1.0f},
        {"solver frequency 0", [](ClothSettings& s) { s.solverFrequency = 0.0f; },
         "value must be greater than or equal to 1",
         [](const physicskit::Cloth& c) { return c.getSolverFrequency(); }, 1.0f},
        {"bending below 0", [](ClothSettings& s) { s.bendingStiffness = -0.5f; },
         "value must be greater than or equal to 0",
         [](const physicskit::Cloth& c) { return c.getStretchConfig(ClothPhase::kBending).stiffness; }, 0.0f},
        {"stretching 0", [](ClothSettings& s) { s.stretchingStiffness = 0.0f; },
         "value must be greater than 0",
         [](const physicskit::Cloth& c) { return c.getStretchConfig(ClothPhase::kHorizontal).stiffness; },
         0.0f},
        {"friction above 1", [](ClothSettings& s) { s.friction = 2.0f; },
         "value must be smaller than or equal to 1",
         [](const physicskit::Cloth& c) { return c.getFrictionCoefficient(); }, 1.0f},
        {"negative collision mass scale", [](ClothSettings& s) { s.collisionMassScale = -1.0f; },
         "value must be greater than or equal to 0",
         [](const physicskit::Cloth& c) { return c.getCollisionMassScale(); }, 0.0f},
        {"negative sleep threshold", [](ClothSettings& s) { s.sleepThreshold = -1.0f; },
         "value must be greater than or equal to 0",
         [](const physicskit::Cloth& c) { return c.getSleepLinearVelocity(); }, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without fresh defaults the bad value of the previous case would log again, and the count
        // of one message would fail from the second case on.
        m_Cloth.GetSettings() = ClothSettings();
        c.set(m_Cloth.GetSettings());
        LogCapture capture;
        capture.Expect(c.message);
        m_Cloth.ApplySettings();
        // Exactly one message also shows that the default settings are all within their ranges.
        EXPECT_EQ(1u, capture.Messages().size());
        EXPECT_EQ(c.used, c.read(*m_KitCloth));
    }
}

// Sets values inside their ranges and looks for each in the kit cloth's own form: a stiffness, a
// vector component, a flag or a particle count.
TEST_F(ClothSettingsTest, TheKitClothGetsEverySetting)
{
    ClothSettings& settings = m_Cloth.GetSettings();
    settings.bendingStiffness = 0.25f;
    settings.stretchingStiffness = 0.75f;
    settings.useGravity = false;
    settings.inertiaScale = 0.5f;
    settings.useContinuousCollision = true;
    settings.useVirtualParticles = true;
    // Put on the kit cloth directly, before the settings are applied. ApplySettings has to read
    // the bending configuration, change its stiffness and write it back; a newly made
    // configuration would lose the limit of 3.
    physicskit::ClothStretchConfig bending;
    bending.stretchLimit = 3.0f;
    m_KitCloth->setStretchConfig(physicskit::ClothPhase::kBending, bending);
    LogCapture capture;
    m_Cloth.ApplySettings();
    EXPECT_TRUE(capture.Messages().empty());

    EXPECT_EQ(0.25f, m_KitCloth->getStretchConfig(physicskit::ClothPhase::kBending).stiffness);
    EXPECT_EQ(3.0f, m_KitCloth->getStretchConfig(physicskit::ClothPhase::kBending).stretchLimit)
        << "the rest of the bending configuration is kept";
    EXPECT_EQ(0.75f, m_KitCloth->getStretchConfig(physicskit::ClothPhase::kVertical).stiffness);
    // The sense is reversed between the two sides: useGravity false has to set the flag that
    // disables gravity.
    EXPECT_NE(0u, m_KitCloth->getActorFlags() & physicskit::kActorDisableGravity);
    EXPECT_EQ(0.5f, m_KitCloth->getAngularInertiaScale().z);
    EXPECT_NE(0u, m_KitCloth->getClothFlags() & physicskit::kClothSweptContact);
    EXPECT_EQ(1u, m_KitCloth->getNbVirtualParticles()) << "one per triangle";
    EXPECT_EQ(1u, m_KitCloth->getNbVirtualParticleWeights());

    // Applying again has to undo what the first call set up, so ApplySettings must clear the
    // virtual particles when the option is off, not just skip them.
    settings.useVirtualParticles = false;
    m_Cloth.ApplySettings();
    EXPECT_EQ(0u, m_KitCloth->getNbVirtualParticles());
}

// Tethers act only with both the option on and a fixed particle present. The loop varies the
// particle with the option on, and the end turns the option off while the particle flag is still
// true.
TEST_F(ClothSettingsTest, TethersNeedAFixedParticle)
{
    m_Cloth.GetSettings().useTethers = true;
    for (const bool fixed : {false, true})
    {
        m_Cloth.SetHasFixedParticles(fixed);
        m_Cloth.ApplySettings();
        // The flag set on the Cloth decides this, not the particles: the kit cloth contains one
        // with inverse mass 0 in both passes.
        EXPECT_EQ(fixed ? 1.0f : 0.0f, m_KitCloth->getTetherConfig().stiffness) << fixed;
        EXPECT_EQ(1.0f, m_KitCloth->getTetherConfig().stretchLimit);
    }
    m_Cloth.GetSettings().useTethers = false;
    m_Cloth.ApplySettings();
    EXPECT_EQ(0.0f, m_KitCloth->getTetherConfig().stiffness);
}

// The cloth's root stands at (10, 0, 0), turned a quarter about y (its x
// axis onto world -z) and scaled by 2, which the cloth's frame leaves out.
class ClothCollisionTest : public physics_test::PhysicsWorldTest
{
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        GameObject& root = MakeObject("root", Vector3f(10, 0, 0));
        // 1.5707964 is a quarter turn in radians.
        root.GetTransform().SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
        root.GetTransform().SetLocalScale(Vector3f(2, 2, 2));
        // The kit cloth made below is deliberately not handed to m_Cloth here. Tests call
        // SetKitCloth themselves, and one of them depends on the Cloth having none at first.
        m_Cloth.SetRoot(&root.GetTransform());
        const physicskit::ClothParticle particle{physicskit::Vec3{0, 0, 0}, 1.0f};
        m_KitCloth = physicskit::CreateCloth(physicskit::Transform(), &particle, 1);
        ASSERT_NE(nullptr, m_KitCloth);
    }
    void TearDown() override
    {
        if (m_KitCloth != nullptr)
            m_KitCloth->release();
        PhysicsWorldTest::TearDown();
    }
    // The collider's radius is local, so the sphere expected in the kit cloth has radius times
    // scale: 0.5 at scale 3 gives 1.5.
    SphereCollider& AddSphere(const char* name, const Vector3f& position, float radius, float scale)
    {
        GameObject& gameObject = MakeObject(name, position);
        gameObject.GetTransform().SetLocalScale(Vector3f(scale, scale, scale));
        SphereCollider* sphere =
            static_cast<SphereCollider*>(AddComponent(gameObject, SphereCollider::kClassID, nullptr));
        // The ASSERT macros return without a value, so they can't be used in a function that
        // returns a reference.
        EXPECT_NE(nullptr, sphere);
        sphere->SetRadius(radius);
        return *sphere;
    }
    // The kit fills a buffer supplied by the caller, so the count is asked for first and the
    // vector sized to it. The null argument leaves out the capsules.
    std::vector<physicskit::ClothCollisionSphere> Spheres() const
    {
        std::vector<physicskit::ClothCollisionSphere> spheres(m_KitCloth->getNbCollisionSpheres());
        m_KitCloth->getCollisionData(spheres.data(), nullptr);
        return spheres;
    }
    // A capsule is two consecutive indices into the sphere list, hence twice the count. {0, 1, 2,
    // 3} means one capsule between spheres 0 and 1 and another between 2 and 3.
    std::vector<uint32_t> Capsules() const
    {
        std::vector<uint32_t> capsules(2 * m_KitCloth->getNbCollisionCapsules());
        m_KitCloth->getCollisionData(nullptr, capsules.data());
        return capsules;
    }
    // The expected position is in the cloth's frame, not the world's. The tolerances absorb the
    // rounding of the root's quarter turn.
    static void ExpectSphere(const physicskit::ClothCollisionSphere& sphere, const Vector3f& position,
                             float radius)
    {
        EXPECT_NEAR(position.x, sphere.pos.x, 1e-5f);
        EXPECT_NEAR(position.y, sphere.pos.y, 1e-5f);
        EXPECT_NEAR(position.z, sphere.pos.z, 1e-5f);
        EXPECT_NEAR(radius, sphere.radius, 1e-6f);
    }

    // Owned by the fixture. A derived fixture may release it and store another, as TearDown
    // releases whatever is here at the end.
    physicskit::Cloth* m_KitCloth = nullptr;
    Cloth m_Cloth;
};

// Covers the ways a pair can be listed: two different colliders, the same one twice, one with an
// empty slot, and one whose collider has been destroyed. Only the first may yield a capsule, and a
// collider shared by several pairs must yield one sphere.
TEST_F(ClothCollisionTest, PairsGiveDistinctSpheresAndCapsulesBetweenThem)
{
    // Relative to the root at (10, 0, 0) this is (0, 1, 0). It lies on the turning axis, so the
    // rotation leaves it alone, and a height of 0.5 would mean the root's scale of 2 had wrongly
    // been applied.
    SphereCollider& a = AddSphere("a", Vector3f(10, 1, 0), 0.5f, 3.0f);
    SphereCollider& b = AddSphere("b", Vector3f(10, 3, 0), 1.0f, 1.0f);
    SphereCollider& gone = AddSphere("gone", Vector3f(0, 0, 0), 1.0f, 1.0f);
    GameObject& capsuleObject = MakeObject("capsule", Vector3f(10, 0, 5));
    CapsuleCollider* capsule =
        static_cast<CapsuleCollider*>(AddComponent(capsuleObject, CapsuleCollider::kClassID, nullptr));
    ASSERT_NE(nullptr, capsule);
    capsule->SetRadius(0.5f);
    capsule->SetHeight(4.0f);
    // Direction 1 is the y axis, so the two end spheres are expected above and below the
    // collider's centre.
    capsule->SetDirection(1);
    dynamic_array<ClothSphereColliderPair>& pairs = m_Cloth.GetSphereColliders();
    pairs.push_back(ClothSphereColliderPair{&a, &b});
    // A collider paired with itself would make a capsule of no length; it adds neither a capsule
    // nor a second sphere.
    pairs.push_back(ClothSphereColliderPair{&a, &a});
    pairs.push_back(ClothSphereColliderPair{&b, nullptr});
    pairs.push_back(ClothSphereColliderPair{&gone, &a});
    m_Cloth.GetCapsuleColliders().push_back(PPtr<CapsuleCollider>(capsule));
    // Destroyed only after it was put into a pair, so the list holds an entry whose collider no
    // longer exists when the shapes are built. That entry has to count as empty.
    DestroyObjectImmediate(&gone, 0);

    m_Cloth.SetKitCloth(m_KitCloth);
    m_Cloth.UpdateCollisionShapes();
    const std::vector<physicskit::ClothCollisionSphere> spheres = Spheres();
    ASSERT_EQ(4u, spheres.size()) << "a and b once each, two for the capsule collider";
    ExpectSphere(spheres[0], Vector3f(0, 1, 0), 1.5f);
    ExpectSphere(spheres[1], Vector3f(0, 3, 0), 1.0f);
    // The capsule's cylinder is 4 - 2 x 0.5 long; world +z is the root's -x.
    ExpectSphere(spheres[2], Vector3f(-5, 1.5f, 0), 0.5f);
    // The cylinder is 3 long, so its ends are 1.5 to either side of the centre.
    ExpectSphere(spheres[3], Vector3f(-5, -1.5f, 0), 0.5f);
    // The capsule collider's own two spheres follow those of the pairs, so its indices start at 2.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3}), Capsules());

    // Moving a collider moves its sphere; the capsules stay.
    a.GetGameObject().GetTransform().SetPosition(Vector3f(10, 2, 0));
    // Refreshes the spheres from the colliders' present transforms without rebuilding the list, so
    // the indices held by the capsules stay valid.
    m_Cloth.UpdateSphereBuffer();
    ExpectSphere(Spheres()[0], Vector3f(0, 2, 0), 1.5f);
    EXPECT_EQ(2u, m_KitCloth->getNbCollisionCapsules());
    // Built again, nothing is listed twice.
    m_Cloth.UpdateCollisionShapes();
    EXPECT_EQ(4u, m_KitCloth->getNbCollisionSpheres());
    EXPECT_EQ(2u, m_KitCloth->getNbCollisionCapsules());
}

// The fixture's kit cloth exists but m_Cloth doesn't know it yet. UpdateCollisionShapes must still
// remember the colliders it gathered, because UpdateSphereBuffer later sends that list without
// gathering again.
TEST_F(ClothCollisionTest, WithoutAKitClothNothingIsSet)
{
    SphereCollider& a = AddSphere("a", Vector3f(10, 1, 0), 0.5f, 1.0f);
    m_Cloth.GetSphereColliders().push_back(ClothSphereColliderPair{&a, nullptr});
    m_Cloth.UpdateCollisionShapes();
    EXPECT_EQ(0u, m_KitCloth->getNbCollisionSpheres());
    m_Cloth.SetKitCloth(m_KitCloth);
    m_Cloth.UpdateSphereBuffer();
    ASSERT_EQ(1u, m_KitCloth->getNbCollisionSpheres()) << "the list made without the kit cloth is used";
    ExpectSphere(Spheres()[0], Vector3f(0, 1, 0), 0.5f);
}

// Three particles from four mesh vertices (the fourth welded onto the
// first), skinned into position-and-normal records of 24 bytes.
class ClothSkinTest : public ClothCollisionTest
{
protected:
    // Positions and normals are interleaved, so both are passed as a pointer to the first element
    // with the size of this struct as their common stride.
    struct SkinnedVertex
    {
        Vector3f position;
        Vector3f normal;
    };
    void SetUp() override
    {
        ClothCollisionTest::SetUp();
        // The base fixture made a cloth of one particle. It is released before the pointer is
        // overwritten, which leaves TearDown with just the new one to release.
        m_KitCloth->release();
        const physicskit::ClothParticle particles[3] = {{physicskit::Vec3{0, 0, 0}, 1.0f},
                                                        {physicskit::Vec3{1, 0, 0}, 0.0f},
                                                        {physicskit::Vec3{0, 0, 1}, 1.0f}};
        m_KitCloth = physicskit::CreateCloth(physicskit::Transform(), particles, 3);
        ASSERT_NE(nullptr, m_KitCloth);
        m_Cloth.SetKitCloth(m_KitCloth);
        dynamic_array<physicskit::ClothParticle> copy(kMemTempAlloc);
        copy.assign(particles, particles + 3);
        m_Cloth.SetParticles(copy);
        dynamic_array<uint16_t> map(kMemTempAlloc);
        // Indexed by mesh vertex and holding particle indices: vertices 0 and 3 both map to
        // particle 0.
        map.assign({0, 1, 2, 0});
        m_Cloth.SetVertexMap(map);
        dynamic_array<uint16_t> triangles(kMemTempAlloc);
        // These are particle indices. In the order 0, 2, 1 the edges (0, 0, 1) and (1, 0, 0) have
        // the cross product (0, 1, 0), so the triangle faces up.
        triangles.assign({0, 2, 1});
        m_Cloth.SetTriangles(triangles);
        m_Cloth.SetMeshExtents(Vector3f(3, 4, 0));
        // The skinned positions lie 5 above the particles and twice as far apart, so a test can
        // tell from a coordinate which of the two it is looking at.
        m_Skin[0] = {Vector3f(0, 5, 0), Vector3f(0, 1, 0)};
        m_Skin[1] = {Vector3f(2, 5, 0), Vector3f(0, 1, 0)};
        m_Skin[2] = {Vector3f(0, 5, 2), Vector3f(0, 1, 0)};
        m_Skin[3] = m_Skin[0];
        // The playing state is global to the application and tests in this fixture switch it off,
        // so the value found here is put back in TearDown.
        m_WasPlaying = IsApplicationPlaying();
        SetApplicationPlaying(true);
    }
    void TearDown() override
    {
        SetApplicationPlaying(m_WasPlaying);
        ClothCollisionTest::TearDown();
    }
    void Update(bool withNormals = true)
    {
        // Null normals stand for a skin without them, which leaves the separation constraints
        // without a direction to be placed along.
        m_Cloth.UpdateFromSkin(&m_Skin[0].position, withNormals ? &m_Skin[0].normal : nullptr,
                               sizeof(SkinnedVertex));
    }
    std::vector<physicskit::ClothParticleConstraint> Motion() const
    {
        std::vector<physicskit::ClothParticleConstraint> list(m_KitCloth->getNbMotionConstraints());
        m_KitCloth->getMotionConstraints(list.data());
        return list;
    }
    std::vector<physicskit::ClothParticleConstraint> Separation() const
    {
        std::vector<physicskit::ClothParticleConstraint> list(m_KitCloth->getNbSeparationConstraints());
        m_KitCloth->getSeparationConstraints(list.data());
        return list;
    }
    SkinnedVertex m_Skin[4];
    bool m_WasPlaying = true;
};

// The target pose follows the root on an ordinary update, while the particles and the current pose
// are overwritten only by a teleport or when not playing.
TEST_F(ClothSkinTest, SkinnedPositionsReachTheParticlesOnlyAfterATeleportOrWhileNotPlaying)
{
    Update();
    EXPECT_EQ(0.0f, m_KitCloth->lockParticleData()[1].pos.y)
        << "playing without a teleport the particles are the solver's";
    // Pairs with the lock taken inside the expectation above.
    m_KitCloth->unlockParticleData();
    const physicskit::Transform target = m_KitCloth->getTargetPose();
    EXPECT_EQ(10.0f, target.p.x);
    // A quaternion holds the sine of half the angle: for a quarter turn about y that is sin 45
    // degrees, the square root of 0.5.
    EXPECT_NEAR(std::sqrt(0.5f), target.q.y, 1e-6f) << "the root's world rotation";

    // The teleport pass comes first because the other one switches playing off and leaves it off.
    // Vertex 1 rises by 1 in each pass, to 6 and then 7, so a stale particle can't pass for an
    // updated one.
    for (const bool teleport : {true, false})
    {
        SCOPED_TRACE(teleport);
        m_Skin[1].position.y += 1.0f;
        if (teleport)
            m_Cloth.Teleport();
        else
            SetApplicationPlaying(false);
        Update();
        const physicskit::ClothParticle* particles = m_KitCloth->lockParticleData();
        EXPECT_EQ(m_Skin[1].position.y, particles[1].pos.y);
        EXPECT_EQ(0.0f, particles[1].invWeight) << "the inverse mass is kept";
        EXPECT_EQ(5.0f, particles[0].pos.y);
        m_KitCloth->unlockParticleData();
        // The current pose has jumped to the root as well, not just the target pose.
        EXPECT_EQ(10.0f, m_KitCloth->getGlobalPose().p.x);
    }
    SetApplicationPlaying(true);
    // The skinned height is now 8. The particle staying at 7 shows that the earlier teleport
    // request was used up and that playing again protects the solver's particles.
    m_Skin[1].position.y += 1.0f;
    Update();
    EXPECT_EQ(7.0f, m_KitCloth->lockParticleData()[1].pos.y) << "a teleport is used once";
}

// Constraint lists are all or nothing: one bounded distance makes an entry for every particle, and
// with none bounded the list is emptied.
TEST_F(ClothSkinTest, MaxDistancesAndSphereDistancesBecomeConstraints)
{
    Update();
    EXPECT_EQ(0u, m_KitCloth->getNbMotionConstraints()) << "all unbounded with the blend factor 1";
    EXPECT_EQ(0u, m_KitCloth->getNbSeparationConstraints());

    // The root's lossy scale averages 2; the mesh extents are 5 long.
    dynamic_array<Cloth::Coefficients>& coefficients = m_Cloth.GetCoefficients();
    // One entry per particle, not per mesh vertex. The reference leads into the Cloth, so the
    // changes below take effect at the next Update.
    ASSERT_EQ(3u, coefficients.size());
    coefficients[1].maxDistance = 0.5f;
    coefficients[0].maxDistance = 0.5f;
    coefficients[0].collisionSphereDistance = 0.1f;
    Update();
    std::vector<physicskit::ClothParticleConstraint> motion = Motion();
    ASSERT_EQ(3u, motion.size());
    // The distance is scaled by the root: 0.5 x 2 = 1.
    EXPECT_EQ(1.0f, motion[1].radius);
    // The constraint is centred on the skinned position, x = 2, and not on the particle, which is
    // still at x = 1.
    EXPECT_EQ(2.0f, motion[1].pos.x);
    EXPECT_EQ(3.4028235e38f, motion[2].radius) << "an unbounded distance stays unbounded";
    std::vector<physicskit::ClothParticleConstraint> separation = Separation();
    ASSERT_EQ(3u, separation.size());
    // Behind the skinned position by the sphere distance plus min(5, 2 x 0.5).
    EXPECT_NEAR(5.0f - 1.1f, separation[0].pos.y, 1e-5f);
    EXPECT_EQ(2.0f, separation[0].radius);
    EXPECT_EQ(0.0f, separation[2].radius) << "an unbounded sphere distance constrains nothing";

    Update(false);
    EXPECT_EQ(3u, m_KitCloth->getNbSeparationConstraints()) << "without normals they are left as they are";
    // Particle 2 was never changed, so resetting these two makes every distance unbounded again.
    coefficients[0] = coefficients[1] = Cloth::Coefficients();
    Update();
    EXPECT_EQ(0u, m_KitCloth->getNbMotionConstraints());
    EXPECT_EQ(0u, m_KitCloth->getNbSeparationConstraints());
    // Below 1 the skinned positions are needed for blending, so motion constraints are set even
    // though no distance is bounded.
    m_Cloth.SetBlendFactor(0.5f);
    Update();
    EXPECT_EQ(3u, m_KitCloth->getNbMotionConstraints()) << "the read-back blends toward them";
}

// Follows a frame through the module: the skin goes in, the particles move, and the result is
// written over the same vertex buffer.
TEST_F(ClothSkinTest, ReadBackWritesTheParticlesThroughTheVertexMapThroughTheModule)
{
    Vector3f center, extents;
    EXPECT_FALSE(GetClothBoundsForRenderer(&m_Cloth, center, extents)) << "nothing read back yet";
    // Makes the next update place the particles on the skinned positions, at height 5.
    m_Cloth.Teleport();
    PhysicsModule module;
    module.UpdateClothFromSkin(&m_Cloth, &m_Skin[0].position, &m_Skin[0].normal, nullptr,
                               sizeof(SkinnedVertex), false);
    // The solver's particles: the first one lifted by 1.
    m_KitCloth->lockParticleData()[0].pos.y += 1.0f;
    m_KitCloth->unlockParticleData();
    // The teleport has been used and the application is playing, so this update leaves the lifted
    // particle alone. The last argument, true, asks for the read-back.
    module.UpdateClothFromSkin(&m_Cloth, &m_Skin[0].position, &m_Skin[0].normal, nullptr,
                               sizeof(SkinnedVertex), true);
    EXPECT_EQ(6.0f, m_Skin[0].position.y);
    EXPECT_EQ(6.0f, m_Skin[3].position.y) << "the welded vertex follows its particle";
    EXPECT_EQ(5.0f, m_Skin[1].position.y);
    // The Cloth's own copy of the particles is refreshed as well, not just the vertex buffer.
    EXPECT_EQ(6.0f, m_Cloth.GetParticles()[0].pos.y);
    // Triangle (0, 2, 1) winds up: its normal leans away from the lifted corner.
    const Vector3f expected = Normalize(Cross(Vector3f(0, -1, 2), Vector3f(2, -1, 0)));
    // With a single triangle all four vertices share its normal, the welded one through its
    // particle. The cross product is (2, 4, 2), so y is about 0.816 after normalizing.
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_NEAR(expected.x, m_Skin[v].normal.x, 1e-5f) << v;
        EXPECT_NEAR(expected.y, m_Skin[v].normal.y, 1e-5f) << v;
    }
    ASSERT_TRUE(GetClothBoundsForRenderer(&m_Cloth, center, extents));
    // The particles at the cloth's pose: (10, 0, 0) turned a quarter about y.
    EXPECT_NEAR(5.5f, center.y, 1e-5f);
    // Heights run from 5 to 6, which gives the centre 5.5 and half the range, 0.5.
    EXPECT_NEAR(0.5f, extents.y, 1e-5f);
    // The quarter turn takes the cloth's z axis onto world x. Local z runs from 0 to 2, so world x
    // runs from 10 to 12: centre 11, extent 1.
    EXPECT_NEAR(1.0f, extents.x, 1e-5f);
    EXPECT_NEAR(11.0f, center.x, 1e-5f);

    // Half blended toward the skinned positions the motion constraints hold.
    m_Cloth.SetBlendFactor(0.5f);
    // The read-back has overwritten the skinned heights with 6, so they are put back to 5 first;
    // otherwise the blend would mix 6 with 6.
    m_Skin[0].position.y = m_Skin[3].position.y = 5.0f;
    m_Cloth.UpdateFromSkin(&m_Skin[0].position, &m_Skin[0].normal, sizeof(SkinnedVertex));
    // Takes no arguments: it writes to the buffer given to the preceding UpdateFromSkin, which has
    // to stay alive until then.
    m_Cloth.ReadBack();
    // Halfway between the particle at 6 and the skinned position at 5.
    EXPECT_EQ(5.5f, m_Skin[0].position.y);
}
} // namespace
