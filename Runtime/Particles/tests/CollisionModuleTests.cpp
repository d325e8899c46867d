#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include <algorithm>

#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Modules/SubModule.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticlePlayback.h"
#include "Runtime/Particles/tests/ParticleSystemTestSupport.h"

namespace
{
// One particle of size 1 (radius 0.5) against the plane y = 0.
struct PlaneCase
{
    const char* name;
    Vector3f position;
    Vector3f velocity;
    float bounce;
    float dampen;
    float energyLoss;
    float minKillSpeed;
    bool survives;
    Vector3f expectedPosition;
    Vector3f expectedVelocity;
};

void RunPlaneCase(const PlaneCase& c, bool messages)
{
    CollisionModule module;
    module.SetEnabled(true);
    module.SetRandomSeed(5);
    SetConstant(module.m_Bounce, c.bounce);
    SetConstant(module.m_Dampen, c.dampen);
    SetConstant(module.m_EnergyLossOnCollision, c.energyLoss);
    module.minKillSpeed = c.minKillSpeed;
    module.collisionMessages = messages;
    ParticlePlaybackSettings settings;
    ParticlePlaybackState state;
    state.m_CollisionPlanes.push_back(Vector4f(0.0f, 1.0f, 0.0f, 0.0f));
    ParticleArrays particles;
    particles.Resize(1);
    particles.m_Position[0] = c.position;
    particles.m_Velocity[0] = c.velocity;
    particles.m_AnimatedVelocity[0] = Vector3f(0.0f, 0.0f, 0.0f);
    particles.m_Size[0] = 1.0f;
    particles.m_LifetimePercent[0] = 10.0f;
    module.Update(settings, state, particles, 0, 0.02f);
    ASSERT_EQ(particles.array_size(), c.survives ? 1u : 0u) << c.name;
    EXPECT_EQ(particles.GetUsesCollisionEvents(), messages);
    EXPECT_TRUE(particles.m_CollisionEvents[0].empty() && particles.m_CollisionEvents[1].empty()) << c.name;
    if (!c.survives)
        return;
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(particles.m_Position[0][k], c.expectedPosition[k], 1e-5f) << c.name;
        EXPECT_NEAR(particles.m_Velocity[0][k], c.expectedVelocity[k], 1e-5f) << c.name;
    }
}
} // namespace

TEST(CollisionPlanes, ParticlesBounceSlideRestAndDie)
{
    const Vector3f zero(0.0f, 0.0f, 0.0f);
    const PlaneCase cases[] = {
        {"resting", Vector3f(0, 0.5f, 0), zero, 1, 0, 0, 0, true, Vector3f(0, 0.5f, 0), zero},
        {"above", Vector3f(0, 2, 0), Vector3f(0, -1, 0), 1, 0, 0, 0, true, Vector3f(0, 2, 0), Vector3f(0, -1, 0)},
        {"bounce", Vector3f(0, 0.3f, 0), Vector3f(0, -2, 0), 1, 0, 0, 0, true, Vector3f(0, 0.7f, 0),
         Vector3f(0, 2, 0)},
        {"slide", Vector3f(0, 0.3f, 0), Vector3f(1, -2, 0), 0, 0, 0, 0, true, Vector3f(0, 0.5f, 0),
         Vector3f(1, 0, 0)},
        {"dampen", Vector3f(0, 0.3f, 0), Vector3f(0, -2, 0), 1, 0.5f, 0, 0, true, Vector3f(0, 0.6f, 0),
         Vector3f(0, 1, 0)},
        {"no kill speed", Vector3f(0, 0.3f, 0), Vector3f(0, -2, 0), 0, 0, 0, 0, true, Vector3f(0, 0.5f, 0), zero},
        {"too slow", Vector3f(0, 0.3f, 0), Vector3f(0, -2, 0), 0, 0, 0, 1, false, zero, zero},
        {"energy loss", Vector3f(0, 0.3f, 0), Vector3f(0, -2, 0), 1, 0, 1, 0, false, zero, zero},
    };
    for (const PlaneCase& c : cases)
        for (bool messages : {false, true})
            RunPlaneCase(c, messages);
}

namespace
{
class CollisionPlaneSystems : public ParticleSystemFixture
{
};
} // namespace

TEST_F(CollisionPlaneSystems, PlanesComeFromTransformsAndFollowALocalSystem)
{
    GameObject& plane = CreateGameObject("Plane", "Transform", nullptr);
    m_Objects.push_back(&plane);
    plane.GetTransform().SetPosition(Vector3f(0.0f, -2.0f, 0.0f));
    // Turned a quarter about z: the plane's normal (its y axis) points along -x.
    plane.GetTransform().SetRotation(EulerToQuaternion(Vector3f(0.0f, 0.0f, 1.5707964f)));
    CollisionModule module;
    module.m_Planes[3] = PPtr<Transform>(plane.GetTransform().GetInstanceID());
    ParticlePlaybackState state;
    module.BuildPlanes(state);
    ASSERT_EQ(state.m_CollisionPlanes.size(), 1u);
    const Vector4f world = state.m_CollisionPlanes[0];
    EXPECT_NEAR(world.x, -1.0f, 1e-5f);
    EXPECT_NEAR(world.y, 0.0f, 1e-5f);
    EXPECT_NEAR(world.w, 0.0f, 1e-5f);

    // A system 3 along x sees the plane x = 0 at x = -3, once however often it steps.
    state.m_WorldToLocal.SetTranslate(Vector3f(-3.0f, 0.0f, 0.0f));
    CollisionModule::PlanesToLocal(state);
    CollisionModule::PlanesToLocal(state);
    const Vector4f local = state.m_CollisionPlanes[0];
    EXPECT_NEAR(local.x, -1.0f, 1e-5f);
    EXPECT_NEAR(local.w, -3.0f, 1e-5f);
    CollisionModule::FreePlanes(state);
    EXPECT_TRUE(state.m_CollisionPlanes.empty());

    // A system falling onto a floor stays above it.
    GameObject& floor = CreateGameObject("Floor", "Transform", nullptr);
    m_Objects.push_back(&floor);
    floor.GetTransform().SetPosition(Vector3f(0.0f, -1.0f, 0.0f));
    ParticleSystem& system = MakeSystem();
    system.GetInitialModule().gravityModifier = 0.0f;
    CollisionModule& collision = system.GetCollisionModule();
    collision.SetEnabled(true);
    collision.m_Planes[0] = PPtr<Transform>(floor.GetTransform().GetInstanceID());
    ShapeModule& shape = system.GetShapeModule();
    shape.type = ShapeModule::kCone;
    shape.angle = 0.0f;
    TransformOf(system).SetRotation(EulerToQuaternion(Vector3f(1.5707964f, 0.0f, 0.0f)));
    system.Simulate(true, 1.0f);
    ASSERT_GT(system.GetParticleCount(), 0u);
    const ParticleArrays& particles = system.GetParticles();
    for (size_t i = 0; i < particles.array_size(); ++i)
        EXPECT_GT(particles.m_Position[i].y, -1.0f) << i;
}

TEST_F(CollisionPlaneSystems, SubEmitterSlotsCountOnlyTheConfiguredSystems)
{
    ParticleSystem& parent = MakeSystem("Parent");
    ParticleSystem& first = MakeSystem("First");
    ParticleSystem& second = MakeSystem("Second");
    SubModule& sub = parent.GetSubModule();
    // Only the second birth field set: it is birth slot 0.
    sub.m_SubEmitters[1] = PPtr<ParticleSystem>(first.GetInstanceID());
    sub.m_SubEmitters[2] = PPtr<ParticleSystem>(first.GetInstanceID());
    sub.m_SubEmitters[4] = PPtr<ParticleSystem>(second.GetInstanceID());
    sub.m_SubEmitters[5] = PPtr<ParticleSystem>(first.GetInstanceID());
    ParticleSystem* systems[2] = {nullptr, nullptr};
    ASSERT_EQ(sub.GetSubEmitters(SubModule::kBirth, systems), 1);
    EXPECT_EQ(systems[0], &first);
    EXPECT_EQ(sub.CountSubEmitters(SubModule::kCollision), 1);
    ASSERT_EQ(sub.GetSubEmitters(SubModule::kDeath, systems), 2);
    EXPECT_EQ(systems[0], &second);
    EXPECT_EQ(systems[1], &first);
    EXPECT_EQ(sub.CountSubEmitters(3), 0);
    ParticleSystem* all[SubModule::kSlotCount];
    EXPECT_EQ(sub.GetAllSubEmitters(all), 4);
    // A destroyed child stops being listed.
    GameObject* secondObject = &second.GetGameObject();
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), secondObject));
    DestroyObjectImmediate(secondObject, 0);
    EXPECT_EQ(sub.CountSubEmitters(SubModule::kDeath), 1);
}
