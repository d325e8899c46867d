/*
 * Checks how particles collide with planes taken from transforms and with a world answered by a
 * fake segment caster. The direct tests fill the storage with positions from after a step's move
 * and call CollisionModule::Update, which corrects position and velocity or removes the particle.
 * World tests put a recording caster in scope before the update, since the module asks whichever
 * one is registered at that moment, and then read its log. Tests on whole systems go through
 * Simulate, which moves the particles itself and also sends the collision messages. One further
 * test covers how SubModule lists its child systems.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include <algorithm>

#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Modules/SubModule.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticlePlayback.h"
#include "Runtime/Particles/tests/ParticleSystemTestSupport.h"
#include "Testing/RecordingSegmentCasts.h"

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
    // Has to be fatal: the checks below read element 0, which is gone when a particle that should
    // live was removed.
    ASSERT_EQ(particles.array_size(), c.survives ? 1u : 0u) << c.name;
    EXPECT_EQ(particles.GetUsesCollisionEvents(), messages);
    // Plane hits record no events even with messages on; casts against the world do, as the
    // CollisionWorld tests show.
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
    // A particle rests at y = 0.5, one radius above the plane, and the cases at 0.3 are 0.2 too
    // deep. Full bounce puts them 0.2 above the rest height, at 0.7, with speed 2 upward; dampen
    // 0.5 halves both, giving 0.6 and 1. With bounce 0 the particle stops at 0.5 and keeps only
    // its sideways speed. In "too slow" that leaves speed 0, below the kill speed of 1, so it
    // dies, while a kill speed of 0 spares it. An energy loss of 1 also kills.
    const PlaneCase cases[] = {
        {"resting", Vector3f(0, 0.5f, 0), zero, 1, 0, 0, 0, true, Vector3f(0, 0.5f, 0), zero},
        {"above", Vector3f(0, 2, 0), Vector3f(0, -1, 0), 1, 0, 0, 0, true, Vector3f(0, 2, 0),
         Vector3f(0, -1, 0)},
        {"bounce", Vector3f(0, 0.3f, 0), Vector3f(0, -2, 0), 1, 0, 0, 0, true, Vector3f(0, 0.7f, 0),
         Vector3f(0, 2, 0)},
        {"slide", Vector3f(0, 0.3f, 0), Vector3f(1, -2, 0), 0, 0, 0, 0, true, Vector3f(0, 0.5f, 0),
         Vector3f(1, 0, 0)},
        {"dampen", Vector3f(0, 0.3f, 0), Vector3f(0, -2, 0), 1, 0.5f, 0, 0, true, Vector3f(0, 0.6f, 0),
         Vector3f(0, 1, 0)},
        {"no kill speed", Vector3f(0, 0.3f, 0), Vector3f(0, -2, 0), 0, 0, 0, 0, true, Vector3f(0, 0.5f, 0),
         zero},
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
    // Only one slot is set, and not the first: BuildPlanes skips empty slots, so the list holds
    // one entry at index 0.
    module.m_Planes[3] = PPtr<Transform>(plane.GetTransform().GetInstanceID());
    ParticlePlaybackState state;
    module.BuildPlanes(state);
    ASSERT_EQ(state.m_CollisionPlanes.size(), 1u);
    const Vector4f world = state.m_CollisionPlanes[0];
    EXPECT_NEAR(world.x, -1.0f, 1e-5f);
    EXPECT_NEAR(world.y, 0.0f, 1e-5f);
    // The offset is minus the dot product of normal and position. The plane's y of -2 runs along
    // its surface, so w stays 0.
    EXPECT_NEAR(world.w, 0.0f, 1e-5f);

    // A system 3 along x sees the plane x = 0 at x = -3, once however often it steps.
    state.m_WorldToLocal.SetTranslate(Vector3f(-3.0f, 0.0f, 0.0f));
    CollisionModule::PlanesToLocal(state);
    // The second call must change nothing. Converting gives w = -3, as a local x of -3 is world x
    // 0; converting again would give -6.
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
    // Together with the quarter turn about x, which takes the z axis to -y, an angle of 0 sends
    // the particles straight down. Gravity is off, so start speed alone carries them to the floor.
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
    // Fields are grouped by kind: 1 is a birth field, 2 a collision field, 4 and 5 death fields.
    // Gaps are closed when a kind is listed, and the order of its fields is kept.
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
    // Counts filled fields rather than distinct systems: first stands in three of them and second
    // in one.
    EXPECT_EQ(sub.GetAllSubEmitters(all), 4);
    // A destroyed child stops being listed.
    GameObject* secondObject = &second.GetGameObject();
    // Leaves the fixture's list before it is destroyed, so the list holds no dangling pointer.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), secondObject));
    DestroyObjectImmediate(secondObject, 0);
    EXPECT_EQ(sub.CountSubEmitters(SubModule::kDeath), 1);
}

namespace
{
// Particles falling through the floor y = 0 during a step of 0.02 s.
void FillFalling(ParticleArrays& particles, size_t count)
{
    particles.Resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Update receives positions from after the move. At speed 10 down for 0.02 s each particle
        // came from y = 0.1 and crossed 0 halfway. The 0.01 spacing in x keeps eight of them
        // within 0.1 to 0.17, close enough to share one cache cell.
        particles.m_Position[i] = Vector3f(0.1f + 0.01f * static_cast<float>(i), -0.1f, 0.0f);
        particles.m_Velocity[i] = Vector3f(0.0f, -10.0f, 0.0f);
        particles.m_AnimatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        particles.m_Size[i] = 1.0f;
        particles.m_LifetimePercent[i] = 10.0f;
        particles.m_InvStartLifetime[i] = 1.0f;
    }
}

// Type 1 collides by casts against the world instead of the plane list. Mode 0 uses the 3D caster
// and 1 the 2D one. Quality 0 casts for each particle; quality 1 casts within a budget and gives
// the others cached planes.
void MakeWorldModule(CollisionModule& module, int32_t mode, int32_t quality)
{
    module.SetEnabled(true);
    module.SetRandomSeed(5);
    module.type = 1;
    module.collisionMode = mode;
    module.quality = quality;
    module.collisionMessages = true;
}
} // namespace

TEST(CollisionWorld, ASegmentHitBouncesTheParticleAndRecordsItsCollider)
{
    const SegmentFloor floor{0.0f, 77, 78};
    for (int32_t mode : {0, 1})
    {
        CollisionModule module;
        MakeWorldModule(module, mode, 0);
        module.collidesWith = 0x5u;
        module.collidesWithDynamic = false;
        module.maxCollisionShapes = 12;
        module.interiorCollisions = false;
        ParticlePlaybackSettings settings;
        ParticlePlaybackState state;
        ParticleArrays particles;
        FillFalling(particles, 1);
        std::vector<RecordedSegmentCall> calls;
        {
            // Both casters are registered in either mode, so the test also sees that the other one
            // stays idle. They stop being registered at the end of the block, so the calls are
            // copied out before that.
            RecordingSegmentCasts3D casts3D(floor);
            RecordingSegmentCasts2D casts2D(floor);
            module.Update(settings, state, particles, 0, 0.02f);
            calls = mode == 0 ? casts3D.Calls() : casts2D.Calls();
            EXPECT_EQ(mode == 0 ? casts2D.Calls().size() : casts3D.Calls().size(), 0u) << mode;
        }
        ASSERT_EQ(calls.size(), 1u) << mode;
        EXPECT_EQ(calls[0].segmentCount, 1u);
        EXPECT_EQ(calls[0].layerMask, 0x5);
        EXPECT_EQ(calls[0].maxCandidates, 12) << mode;
        if (mode == 0)
        {
            EXPECT_FALSE(calls[0].includeDynamic);
            EXPECT_FALSE(calls[0].acceptAny);
        }
        // Crossed at half the step: put back as far above the floor as it went below.
        ASSERT_EQ(particles.array_size(), 1u);
        // The mirror is the floor itself, not half a size above it as with plane collisions: -0.1
        // becomes 0.1.
        EXPECT_NEAR(particles.m_Position[0].y, 0.1f, 1e-4f) << mode;
        EXPECT_NEAR(particles.m_Velocity[0].y, 10.0f, 1e-4f) << mode;
        const dynamic_array<ParticleCollisionEvent>& events = particles.m_CollisionEvents[0];
        ASSERT_EQ(events.size(), 1u) << mode;
        EXPECT_EQ(events[0].colliderInstanceID, 77);
        EXPECT_EQ(events[0].rigidbodyInstanceID, 78);
        EXPECT_NEAR(events[0].intersection.y, 1e-5f, 1e-6f);
        EXPECT_EQ(events[0].normal.y, 1.0f);
        EXPECT_EQ(events[0].velocity.y, -10.0f);
    }

    // No physics world registered: the particle falls on.
    CollisionModule module;
    MakeWorldModule(module, 0, 0);
    ParticlePlaybackSettings settings;
    ParticlePlaybackState state;
    ParticleArrays particles;
    FillFalling(particles, 1);
    ASSERT_EQ(GetIRaycast(), nullptr);
    module.Update(settings, state, particles, 0, 0.02f);
    EXPECT_EQ(particles.m_Position[0].y, -0.1f);
    EXPECT_TRUE(particles.m_CollisionEvents[0].empty());
}

TEST(CollisionWorld, TheBudgetedWindowCastsAndTheOthersReuseCachedPlanes)
{
    CollisionModule module;
    MakeWorldModule(module, 0, 1);
    ParticlePlaybackSettings settings;
    ParticlePlaybackState state;
    // Particles 0 to 2 are cast, which moves the cursor to 3 and uses up the budget. The other
    // five find the plane those casts cached and bounce within the same update.
    state.m_RaycastBudget = 3;
    state.m_CollisionCounter = 0;
    ParticleArrays particles;
    FillFalling(particles, 8);
    RecordingSegmentCasts3D casts(SegmentFloor{0.0f, 5, 5});
    module.Update(settings, state, particles, 0, 0.02f);
    EXPECT_EQ(casts.SegmentsCast(), 3u);
    EXPECT_EQ(state.m_CollisionCounter, 3);
    EXPECT_EQ(state.m_RaycastBudget, 0);
    EXPECT_EQ(module.GetVoxelCache().size(), 1u) << "all start in one cell moving down";
    ASSERT_EQ(particles.array_size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(particles.m_Velocity[i].y, 10.0f, 1e-4f) << "cached planes collide too: " << i;

    // The budget is spent: nothing is cast, and rising particles find no plane.
    module.Update(settings, state, particles, 0, 0.02f);
    EXPECT_EQ(casts.SegmentsCast(), 3u);
    // Update adds events without clearing earlier ones: these are the first call's eight.
    EXPECT_EQ(particles.m_CollisionEvents[0].size(), 8u);

    // The cursor past the storage starts the window at the first particle again.
    state.m_RaycastBudget = 2;
    state.m_CollisionCounter = 40;
    FillFalling(particles, 8);
    module.Update(settings, state, particles, 4, 0.02f);
    EXPECT_EQ(casts.SegmentsCast(), 5u);
    // The window starts at 4, the first index passed to Update, since cursor 40 is past the end: 4
    // + 2 = 6.
    EXPECT_EQ(state.m_CollisionCounter, 6);
}

TEST_F(CollisionPlaneSystems, AWorldHitSendsOnParticleCollisionBothWays)
{
    GameObject& wall = CreateGameObject("Wall", "Transform", nullptr);
    m_Objects.push_back(&wall);
    const int32_t wallID = wall.GetTransform().GetInstanceID();
    ParticleSystem& system = MakeSystem();
    // No new particles are emitted, so the number of casts is exactly the two placed by hand.
    SetConstant(system.GetEmissionModule().rate, 0.0f);
    CollisionModule& collision = system.GetCollisionModule();
    MakeWorldModule(collision, 0, 0);
    ParticleArrays& particles = system.GetParticles();
    FillFalling(particles, 2);
    for (size_t i = 0; i < 2; ++i)
    {
        // Simulate moves the particles itself, so they start above the floor and reach -0.1 during
        // the step. FillFalling leaves seed, colour and rotation unset, so they are filled here
        // for the full system step.
        particles.m_Position[i].y = 0.1f;
        particles.m_RandomSeed[i] = 1;
        particles.m_Color[i] = ColorRGBA32(255, 255, 255, 255);
        particles.m_Rotation[i] = 0.0f;
    }
    RecordedParticleCollisionMessages().clear();
    RecordingSegmentCasts3D casts(SegmentFloor{0.0f, wallID, wallID});
    system.Simulate(false, 0.02f);
    EXPECT_EQ(casts.SegmentsCast(), 2u);
    // Two particles hit the same body: one message each way.
    const std::vector<ParticleCollisionMessage> messages = RecordedParticleCollisionMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].receiver, &system.GetGameObject());
    EXPECT_EQ(messages[0].other, &wall);
    EXPECT_EQ(messages[1].receiver, &wall);
    EXPECT_EQ(messages[1].other, &system.GetGameObject());
    EXPECT_EQ(messages[0].kind, GameObject::kClassID);

    // With messages off nothing is recorded or sent.
    RecordedParticleCollisionMessages().clear();
    collision.collisionMessages = false;
    FillFalling(particles, 2);
    for (size_t i = 0; i < 2; ++i)
        particles.m_Position[i].y = 0.1f;
    system.Simulate(false, 0.02f);
    // Two more casts: turning messages off stops the reports, not the collisions.
    EXPECT_EQ(casts.SegmentsCast(), 4u);
    EXPECT_TRUE(RecordedParticleCollisionMessages().empty());
    EXPECT_TRUE(particles.m_CollisionEvents[0].empty() && particles.m_CollisionEvents[1].empty());
}

TEST(CollisionWorld, ALocalSystemCastsInTheWorldAndRespondsInItsOwnSpace)
{
    for (int32_t quality : {0, 1})
    {
        CollisionModule module;
        MakeWorldModule(module, 0, quality);
        ParticlePlaybackSettings settings;
        settings.moveWithTransform = true;
        ParticlePlaybackState state;
        // Local y = -5.1 is world -0.1, so the cast crosses the floor at world 0. The mirrored
        // point, world 0.1, is local -4.9 again, while the recorded event stays in world space.
        state.m_LocalToWorld.SetTranslate(Vector3f(0.0f, 5.0f, 0.0f));
        state.m_RaycastBudget = 2;
        ParticleArrays particles;
        // Below the floor's world height of 0 by 0.1 after the step.
        FillFalling(particles, 2);
        for (size_t i = 0; i < 2; ++i)
            particles.m_Position[i].y = -5.1f;
        RecordingSegmentCasts3D casts(SegmentFloor{0.0f, 3, 4});
        module.Update(settings, state, particles, 0, 0.02f);
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_NEAR(particles.m_Position[i].y, -4.9f, 1e-4f) << quality;
            EXPECT_NEAR(particles.m_Velocity[i].y, 10.0f, 1e-4f) << quality;
        }
        const dynamic_array<ParticleCollisionEvent>& events = particles.m_CollisionEvents[0];
        ASSERT_EQ(events.size(), 2u);
        EXPECT_NEAR(events[0].intersection.y, 1e-5f, 1e-5f) << "events are in the world";
        EXPECT_EQ(events[0].rigidbodyInstanceID, 4);
    }
}
