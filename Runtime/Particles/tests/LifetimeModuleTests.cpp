/*
 * Checks the modules that act on particles during their life, by running one module on a few
 * hand-set particles and comparing with values worked out by hand, or by stepping a whole
 * ParticleSystem where emission and zone preparation matter too. Velocity lasts from step to step,
 * while animated velocity is a separate part that modules rebuild; Total adds the two. Settings,
 * state and arrays belong to the fixture, so a matrix or a moveWithTransform value set for one
 * case stays in force for the next until it is set again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/LifetimeModules.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleBillboards.h"
#include "Runtime/Particles/ParticlePlayback.h"
#include "Runtime/Particles/tests/ParticleSystemTestSupport.h"
#include "Testing/TestForceZone.h"

namespace
{
// Hand-made particles: speeds, ages and seeds set per case.
class LifetimeModules : public ParticleSystemFixture
{
protected:
    // Puts the particles back to a known start: at rest at the origin, size 1, age 0 and a life of
    // one second. Seeds depend on the index alone (particle 2 gets 16838), so random picks repeat
    // after each call. Rotation and initial emitter velocity are not reset; a test that reads them
    // has to write them.
    void Make(size_t count)
    {
        m_Particles.Resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            m_Particles.m_Position[i] = Vector3f(0.0f, 0.0f, 0.0f);
            m_Particles.m_Velocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
            m_Particles.m_AnimatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
            m_Particles.m_Size[i] = 1.0f;
            m_Particles.m_Color[i] = ColorRGBA32(200, 100, 50, 255);
            m_Particles.m_RandomSeed[i] = 1000u + static_cast<uint32_t>(i) * 7919u;
            m_Particles.m_LifetimePercent[i] = 0.0f;
            m_Particles.m_InvStartLifetime[i] = 1.0f;
            // Rotational speeds are written only when that channel is enabled, and the x and y
            // parts only when 3D rotation is enabled as well. Enable the channels before calling
            // Make.
            if (m_Particles.m_UsesRotationalSpeed)
                m_Particles.m_RotationalSpeed[i] = 0.0f;
            if (m_Particles.m_UsesRotationalSpeed && m_Particles.m_Uses3DRotation)
                m_Particles.m_RotationalSpeedX[i] = m_Particles.m_RotationalSpeedY[i] = 0.0f;
        }
    }

    static void SetTwoConstants(MinMaxCurve& curve, float low, float high)
    {
        curve.minMaxState = kMinMaxCurveTwoScalars;
        // The scalar multiplies the keys, so 1 lets the two keys hold the limits themselves.
        curve.scalar = 1.0f;
        // The curves are replaced first, so that each ends up with the one key added here.
        curve.minCurve = AnimationCurve();
        curve.maxCurve = AnimationCurve();
        curve.minCurve.AddKey(Keyframe(0.0f, low));
        curve.maxCurve.AddKey(Keyframe(0.0f, high));
        curve.RebuildOptimizedCurves();
    }

    // A curve from 0 at t = 0 to `end` at t = 1, times `scale`.
    static void SetLinear(MinMaxCurve& curve, float start, float end, float scale = 1.0f)
    {
        curve.minMaxState = kMinMaxCurveCurve;
        curve.scalar = scale;
        curve.maxCurve = AnimationCurve();
        Keyframe a(0.0f, start);
        Keyframe b(1.0f, end);
        // Slopes equal to the rise over the unit interval turn the cubic segment into a straight
        // line: from -1 to 1 both are 2, and t = 0.5 gives 0.
        a.outSlope = b.inSlope = end - start;
        curve.maxCurve.AddKey(a);
        curve.maxCurve.AddKey(b);
        curve.RebuildOptimizedCurves();
    }

    ParticleArrays m_Particles;
    ParticlePlaybackSettings m_Settings;
    ParticlePlaybackState m_State;
};

// Two colour keys and two alpha keys at the same two times.
Gradient TwoKeys(ColorRGBA32 a, ColorRGBA32 b, uint16_t ta = 0, uint16_t tb = 65535)
{
    Gradient g;
    g.m_Keys[0] = a;
    g.m_Keys[1] = b;
    g.m_ColorTimes[0] = g.m_AlphaTimes[0] = ta;
    g.m_ColorTimes[1] = g.m_AlphaTimes[1] = tb;
    g.m_NumColorKeys = g.m_NumAlphaKeys = 2;
    return g;
}

// The speed a particle really moves at, which is also the speed the limit module measures.
Vector3f Total(const ParticleArrays& p, size_t i)
{
    return p.m_Velocity[i] + p.m_AnimatedVelocity[i];
}
} // namespace

TEST_F(LifetimeModules, TheSpeedLimitBrakesTheExcessTheSameAtAnyStepRate)
{
    struct Case
    {
        float dampen;
        int stepsPerSecond;
        int steps;
        float expected;
    };
    // Speed 10 against a limit of 4 leaves an excess of 6. Dampen 0.5 halves it per thirtieth of a
    // second: 4 + 3 = 7, then 5.5, then 4.75. At 60 steps a second each step keeps the square root
    // of 0.5, about 0.707, of the excess, so two steps give 10, about 8.24 and 7 again.
    const Case cases[] = {
        {1.0f, 30, 1, 4.0f},  {0.5f, 30, 1, 7.0f}, {0.5f, 30, 2, 5.5f},
        {0.5f, 30, 3, 4.75f}, {0.5f, 60, 2, 7.0f},
    };
    for (const Case& c : cases)
    {
        ClampVelocityModule module;
        SetConstant(module.magnitude, 4.0f);
        module.dampen = c.dampen;
        Make(1);
        m_Particles.m_Velocity[0] = Vector3f(6.0f, 0.0f, 0.0f);
        m_Particles.m_AnimatedVelocity[0] = Vector3f(0.0f, 0.0f, 0.0f);
        m_Particles.m_Velocity[0] = Vector3f(0.0f, 0.0f, 10.0f);
        for (int s = 0; s < c.steps; ++s)
            module.Update(m_Settings, m_State, m_Particles, 0, 1,
                          1.0f / static_cast<float>(c.stepsPerSecond));
        EXPECT_NEAR(c.expected, Magnitude(Total(m_Particles, 0)), 1e-5f)
            << c.dampen << " " << c.stepsPerSecond;
        EXPECT_NEAR(0.0f, m_Particles.m_Velocity[0].x, 1e-6f) << "the direction is kept";
    }
    // Dampen keeps its default here, which removes the whole excess in one step, also when the
    // step is not a thirtieth of a second.
    ClampVelocityModule module;
    SetConstant(module.magnitude, 4.0f);
    Make(1);
    m_Particles.m_Velocity[0] = Vector3f(10.0f, 0.0f, 0.0f);
    module.Update(m_Settings, m_State, m_Particles, 0, 1, 0.02f);
    EXPECT_EQ(4.0f, m_Particles.m_Velocity[0].x) << "a hard limit is exact";
}

TEST_F(LifetimeModules, PerAxisLimitsKeepSignsAndARestingParticleStaysAtRest)
{
    ClampVelocityModule module;
    module.separateAxis = true;
    for (MinMaxCurve* c : {&module.x, &module.y, &module.z})
        SetConstant(*c, 1.0f);
    Make(2);
    // The total is (3, -4, 0.5), and limits of 1 turn it into (1, -1, 0.5): each axis is cut on
    // its own and keeps its sign. The animated part already supplies 1 along x, so the stored x
    // velocity has to drop to 0.
    m_Particles.m_Velocity[0] = Vector3f(2.0f, -4.0f, 0.5f);
    m_Particles.m_AnimatedVelocity[0] = Vector3f(1.0f, 0.0f, 0.0f);
    module.Update(m_Settings, m_State, m_Particles, 0, 2, 0.02f);
    const Vector3f total = Total(m_Particles, 0);
    EXPECT_NEAR(1.0f, total.x, 1e-6f);
    EXPECT_NEAR(-1.0f, total.y, 1e-6f);
    EXPECT_NEAR(0.5f, total.z, 1e-6f);
    EXPECT_NEAR(1.0f, m_Particles.m_AnimatedVelocity[0].x, 1e-6f) << "only the velocity changes";

    // World-axis limits on a local simulation whose emitter is turned a
    // quarter about z: local x is world y.
    Matrix4x4f quarter;
    quarter.SetIdentity();
    quarter.Get(0, 0) = 0.0f;
    // Row 1 of column 0 is where local x ends up along world y.
    quarter.Get(1, 0) = 1.0f;
    quarter.Get(0, 1) = -1.0f;
    quarter.Get(1, 1) = 0.0f;
    m_State.m_LocalToWorld = quarter;
    // The module may need both directions, so the inverse has to match the matrix above.
    InvertMatrix4x4Affine(quarter, m_State.m_WorldToLocal);
    m_Settings.moveWithTransform = true;
    ClampVelocityModule world = module;
    world.inWorldSpace = true;
    // Only x gets the wider limit, so that the two spaces give different answers for the same
    // velocity of 3.
    SetConstant(world.x, 5.0f);
    for (bool inWorld : {true, false})
    {
        world.inWorldSpace = inWorld;
        Make(1);
        m_Particles.m_Velocity[0] = Vector3f(3.0f, 0.0f, 0.0f);
        world.Update(m_Settings, m_State, m_Particles, 0, 1, 0.02f);
        // In world space the speed runs along y (limit 1); locally along x (limit 5).
        EXPECT_NEAR(inWorld ? 1.0f : 3.0f, m_Particles.m_Velocity[0].x, 1e-5f) << inWorld;
        EXPECT_NEAR(0.0f, m_Particles.m_Velocity[0].y, 1e-5f) << inWorld;
    }
    // Back to world space, so that the turned matrix does not take part in the case below.
    m_Settings.moveWithTransform = false;

    ClampVelocityModule magnitude;
    SetConstant(magnitude.magnitude, 0.5f);
    Make(1);
    // Velocity and animated velocity cancel, so the total has no direction. Normalizing it would
    // divide by zero; the module has to leave the velocity of -1 as it is.
    m_Particles.m_Velocity[0] = Vector3f(0.0f, -1.0f, 0.0f);
    m_Particles.m_AnimatedVelocity[0] = Vector3f(0.0f, 1.0f, 0.0f);
    magnitude.Update(m_Settings, m_State, m_Particles, 0, 1, 0.02f);
    EXPECT_EQ(0.0f, Magnitude(Total(m_Particles, 0)));
    EXPECT_EQ(-1.0f, m_Particles.m_Velocity[0].y);
}

TEST_F(LifetimeModules, InheritedVelocityAtBirthOnceAndCurrentEveryStep)
{
    // Mode 0 takes the emitter velocity once at birth and stores it in the velocity; mode 1 writes
    // the current one into the animated velocity in each step.
    for (int mode : {1, 0})
    {
        ParticleSystem& system = MakeSystem();
        SetConstant(system.GetInitialModule().startSpeed, 0.0f);
        // One particle per step of 0.02 s, so that births are spread over the steps before and
        // during the movement.
        SetConstant(system.GetEmissionModule().rate, 50.0f);
        system.GetShapeModule().SetEnabled(false);
        InheritVelocityModule& inherit = system.GetInheritVelocityModule();
        inherit.SetEnabled(true);
        inherit.m_Mode = mode;
        SetConstant(inherit.m_Curve, 0.5f);
        system.GetSettings().moveWithTransform = false;
        system.Clear();
        system.Play();
        Transform& transform = TransformOf(system);
        // A step with the emitter at rest, which gives mode 0 a particle that inherits nothing.
        system.SimulateNow(false, false, 0, 0.02f);
        for (int frame = 1; frame <= 5; ++frame)
        {
            // 0.2 units per 0.02 s is 10 units a second, and the curve value 0.5 passes on 5.
            // Adding up over the five moving steps would bring the animated velocity to as much as
            // 25.
            transform.SetPosition(Vector3f(0.2f * static_cast<float>(frame), 0.0f, 0.0f));
            system.SimulateNow(false, false, 0, 0.02f);
        }
        const ParticleArrays& p = system.GetParticles();
        ASSERT_GT(p.array_size(), 0u);
        for (size_t i = 0; i < p.array_size(); ++i)
        {
            // The first particle was born before the emitter moved.
            const bool bornMoving = p.m_LifetimePercent[i] < 9.0f;
            if (mode == 0)
            {
                EXPECT_NEAR(bornMoving ? 5.0f : 0.0f, p.m_Velocity[i].x, 1e-3f) << i;
                EXPECT_EQ(0.0f, p.m_AnimatedVelocity[i].x) << i;
            }
            else
            {
                EXPECT_EQ(0.0f, p.m_Velocity[i].x) << i;
                EXPECT_NEAR(5.0f, p.m_AnimatedVelocity[i].x, 1e-3f) << "every step, without accumulating";
            }
        }
    }
    // Initial mode over a curve: the birth velocity of each particle, scaled
    // by the curve at its age, in every step.
    {
        InheritVelocityModule module;
        SetLinear(module.m_Curve, 0.0f, 1.0f);
        m_Settings.moveWithTransform = false;
        // The emitter's present velocity is far from the stored birth velocity of 4, so using it
        // by mistake would show: 50 instead of 4 * 0.5 = 2.
        m_State.m_EmitterVelocity = Vector3f(100.0f, 0.0f, 0.0f);
        // The channel has to exist before the birth velocity is written below.
        m_Particles.EnableInitialEmitterVelocity();
        Make(1);
        m_Particles.m_InitialEmitterVelocity[0] = Vector3f(4.0f, 0.0f, 0.0f);
        m_Particles.m_LifetimePercent[0] = 50.0f;
        module.Update(m_Settings, m_State, m_Particles, 0, 1);
        EXPECT_NEAR(2.0f, m_Particles.m_AnimatedVelocity[0].x, 1e-5f);
    }
    // Particles living in the emitter's space inherit nothing.
    InheritVelocityModule module;
    module.m_Mode = 1;
    SetConstant(module.m_Curve, 1.0f);
    // With the curve at 1, a world-space simulation would pass on the full 3 here.
    m_Settings.moveWithTransform = true;
    m_State.m_EmitterVelocity = Vector3f(3.0f, 0.0f, 0.0f);
    Make(1);
    module.Update(m_Settings, m_State, m_Particles, 0, 1);
    EXPECT_EQ(0.0f, m_Particles.m_AnimatedVelocity[0].x);
}

TEST_F(LifetimeModules, ForcesActInTheirSpace)
{
    // An emitter turned 180 degrees about z.
    Matrix4x4f turned;
    turned.SetIdentity();
    turned.Get(0, 0) = -1.0f;
    turned.Get(1, 1) = -1.0f;
    m_State.m_LocalToWorld = turned;
    // A half turn is its own inverse, so one matrix serves both directions.
    m_State.m_WorldToLocal = turned;
    m_Settings.moveWithTransform = true;
    for (bool world : {false, true})
    {
        ForceModule force;
        SetConstant(force.x, 0.0f);
        SetConstant(force.y, -2.0f);
        SetConstant(force.z, 0.0f);
        force.inWorldSpace = world;
        Make(3);
        // -2 over 0.5 s adds -1 in the emitter's space. A world-space force is first carried
        // through the world-to-local matrix, which flips y and gives +1.
        force.Update(m_Settings, m_State, m_Particles, 0, 3, 0.5f);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(world ? 1.0f : -1.0f, m_Particles.m_Velocity[i].y, 1e-6f) << world;
    }
}

TEST_F(LifetimeModules, RandomForcesDrawPerStepOnlyWhenAsked)
{
    for (bool perFrame : {false, true})
    {
        ForceModule force;
        // Each particle picks its force between the two constants. The step of one second makes
        // the velocity gained equal to the force picked.
        SetTwoConstants(force.x, -1.0f, 1.0f);
        SetConstant(force.y, 0.0f);
        SetConstant(force.z, 0.0f);
        force.randomizePerFrame = perFrame;
        Make(8);
        force.Update(m_Settings, m_State, m_Particles, 0, 8, 1.0f);
        std::vector<float> first(8);
        for (size_t i = 0; i < 8; ++i)
            first[i] = m_Particles.m_Velocity[i].x;
        // Velocity adds up, so subtracting the first result leaves what the second step
        // contributed. Without randomizePerFrame the pick depends on the particle and comes out
        // the same again, up to the rounding of the subtraction.
        force.Update(m_Settings, m_State, m_Particles, 0, 8, 1.0f);
        std::set<float> distinct(first.begin(), first.end());
        EXPECT_EQ(8u, distinct.size()) << "a value per particle";
        for (size_t i = 0; i < 8; ++i)
        {
            const float second = m_Particles.m_Velocity[i].x - first[i];
            if (perFrame)
                EXPECT_NE(first[i], second) << i;
            else
                EXPECT_NEAR(first[i], second, 1e-6f) << i;
            // A pick from the range -1 to 1 cannot add more than 1 in either direction.
            EXPECT_LE(std::fabs(second), 1.0f);
        }
    }
}

TEST_F(LifetimeModules, VelocityOverLifetimeFollowsItsSpaceAndDoesNotAccumulate)
{
    Matrix4x4f scaled;
    scaled.SetIdentity();
    scaled.Get(0, 0) = 0.0f;
    scaled.Get(1, 0) = 2.0f; // local x is world y, scaled by 2
    scaled.Get(0, 1) = -1.0f;
    scaled.Get(1, 1) = 0.0f;
    m_State.m_LocalToWorld = scaled;
    InvertMatrix4x4Affine(scaled, m_State.m_WorldToLocal);
    struct Case
    {
        bool local;
        bool world;
        Vector3f expected;
    };
    // A module velocity of (1, 0, 0) is left alone when module and simulation share a space. In
    // the middle case it goes from local to world, where x becomes y and the scale of 2 counts:
    // (0, 2, 0).
    const Case cases[] = {
        {true, false, Vector3f(1.0f, 0.0f, 0.0f)},
        {false, false, Vector3f(0.0f, 2.0f, 0.0f)},
        {false, true, Vector3f(1.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        VelocityModule module;
        SetConstant(module.x, 1.0f);
        SetConstant(module.y, 0.0f);
        SetConstant(module.z, 0.0f);
        module.inWorldSpace = c.world;
        m_Settings.moveWithTransform = c.local;
        Make(1);
        module.Update(m_Settings, m_State, m_Particles, 0, 1);
        const Vector3f v = m_Particles.m_AnimatedVelocity[0];
        EXPECT_NEAR(c.expected.x, v.x, 1e-6f) << c.local << c.world;
        EXPECT_NEAR(c.expected.y, v.y, 1e-6f) << c.local << c.world;
    }

    // Through the step: one unit per second, and the animated speed stays 1.
    ParticleSystem& system = MakeSystem();
    SetConstant(system.GetInitialModule().startSpeed, 0.0f);
    system.GetShapeModule().SetEnabled(false);
    system.GetSettings().moveWithTransform = true;
    VelocityModule& velocity = system.GetVelocityModule();
    velocity.SetEnabled(true);
    // The range gives particles different speeds, so the checks below also show that a particle
    // keeps its own.
    SetTwoConstants(velocity.x, -1.0f, 1.0f);
    SetConstant(velocity.y, 0.0f);
    SetConstant(velocity.z, 0.0f);
    system.Clear();
    system.Play();
    system.SimulateNow(false, false, 0, 0.3f);
    // With emission off the count stays the same, and index i means the same particle before and
    // after the ten steps.
    system.GetEmissionModule().SetEnabled(false);
    const ParticleArrays& p = system.GetParticles();
    ASSERT_GT(p.array_size(), 0u);
    const size_t count = p.array_size();
    // p refers to the live arrays, so speeds and positions have to be copied before the system
    // goes on.
    std::vector<float> speeds(count);
    for (size_t i = 0; i < count; ++i)
        speeds[i] = p.m_AnimatedVelocity[i].x;
    std::vector<float> before(count);
    for (size_t i = 0; i < count; ++i)
        before[i] = p.m_Position[i].x;
    // The time is read from the state because the time simulated need not be exactly ten times
    // 0.02 s; the distance check below needs the real amount.
    const float start = system.GetState().m_CycleTime;
    for (int frame = 0; frame < 10; ++frame)
        system.SimulateNow(false, false, 0, 0.02f);
    const float elapsed = system.GetState().m_CycleTime - start;
    EXPECT_NEAR(0.2f, elapsed, 0.031f);
    ASSERT_EQ(count, p.array_size());
    for (size_t i = 0; i < count; ++i)
    {
        EXPECT_NEAR(speeds[i], p.m_AnimatedVelocity[i].x, 1e-6f) << "one value per particle";
        // Distance equals speed times time only if the animated speed was applied once per step
        // and did not grow.
        EXPECT_NEAR(speeds[i] * elapsed, p.m_Position[i].x - before[i], 1e-5f);
    }
}

TEST_F(LifetimeModules, ParticlesTheInitialModuleReversedTurnReversedUnderBothRotationModules)
{
    InitialModule initial;
    initial.InitRandom(321);
    // A start rotation of 1 makes the sign of m_Rotation show which particles the initial module
    // reversed.
    SetConstant(initial.startRotation, 1.0f);
    initial.randomizeRotationDirection = 0.5f;
    m_Particles.EnableRotationalSpeed();
    // Resize and not Make, since the seeds have to be those the initial module draws. The rotation
    // modules repeat its decision for each particle, given the same probability of 0.5.
    m_Particles.Resize(200);
    initial.Start(m_Settings, m_State, m_Particles, Matrix4x4f(), 0, 0.0f);
    RotationModule rotation;
    SetConstant(rotation.curve, 2.0f);
    RotationBySpeedModule bySpeed;
    SetConstant(bySpeed.curve, 3.0f);
    const size_t count = m_Particles.array_size();
    struct Case
    {
        const char* name;
        std::function<void()> turn;
    };
    const Case cases[] = {
        {"rotation over lifetime",
         [&] { rotation.Update(m_Settings, m_State, m_Particles, 0, count, 0.5f); }},
        {"rotation by speed", [&] { bySpeed.Update(m_Settings, m_State, m_Particles, 0, count, 0.5f); }},
    };
    for (const Case& c : cases)
    {
        // Rotational speed adds up, so what the first module left would hide the sign given by the
        // second.
        for (size_t i = 0; i < count; ++i)
            m_Particles.m_RotationalSpeed[i] = 0.0f;
        c.turn();
        int reversed = 0;
        for (size_t i = 0; i < m_Particles.array_size(); ++i)
        {
            const bool startReversed = m_Particles.m_Rotation[i] < 0.0f;
            reversed += startReversed ? 1 : 0;
            EXPECT_EQ(startReversed, m_Particles.m_RotationalSpeed[i] < 0.0f) << c.name << " particle " << i;
        }
        // About 100 of the 200 are expected to be reversed. The wide band only rules out that none
        // or nearly all are, which would make the sign comparison empty.
        EXPECT_GT(reversed, 50) << c.name;
        EXPECT_LT(reversed, 150) << c.name;
    }
}

TEST_F(LifetimeModules, RotationModulesTurnTheWayEachParticleStarted)
{
    m_Particles.EnableRotationalSpeed();
    m_Particles.Enable3DRotation();
    Make(16);
    RotationModule rotation;
    // The x and y curves are given values that must stay unused until separateAxes is set at the
    // end.
    SetConstant(rotation.x, 3.0f);
    SetConstant(rotation.y, 3.0f);
    SetConstant(rotation.curve, 1.0f);
    rotation.Update(m_Settings, m_State, m_Particles, 0, 16, 0.5f);
    RotationBySpeedModule bySpeed;
    SetConstant(bySpeed.curve, 2.0f);
    bySpeed.Update(m_Settings, m_State, m_Particles, 0, 16, 0.5f);
    int negative = 0;
    for (size_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ(0.0f, m_Particles.m_RotationalSpeedX[i]) << "only z without separate axes";
        EXPECT_EQ(0.0f, m_Particles.m_RotationalSpeedY[i]);
        // 1 from the first module and 2 from the second add up to 3 only with equal signs;
        // opposite signs would give 1.
        EXPECT_EQ(3.0f, std::fabs(m_Particles.m_RotationalSpeed[i])) << "both modules turn the same way";
        negative += m_Particles.m_RotationalSpeed[i] < 0.0f ? 1 : 0;
    }
    EXPECT_GT(negative, 0);
    EXPECT_LT(negative, 16);
    // The ends of the probability: 0 reverses no particle and 1 reverses all sixteen.
    for (float direction : {0.0f, 1.0f})
    {
        Make(16);
        for (size_t i = 0; i < 16; ++i)
            m_Particles.m_RotationalSpeed[i] = 0.0f;
        rotation.Update(m_Settings, m_State, m_Particles, 0, 16, direction);
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ(direction == 0.0f ? 1.0f : -1.0f, m_Particles.m_RotationalSpeed[i]);
    }
    rotation.separateAxes = true;
    // No particle is reversed at probability 0, and x held 0 until now, so one update gives
    // exactly the curve's 3.
    rotation.Update(m_Settings, m_State, m_Particles, 0, 1, 0.0f);
    EXPECT_EQ(3.0f, m_Particles.m_RotationalSpeedX[0]);

    // Arrays without the rotational speed channel: both modules have to return without writing to
    // it and without enabling it.
    ParticleArrays still;
    still.Resize(1);
    still.m_RandomSeed[0] = 1;
    still.m_LifetimePercent[0] = 0.0f;
    rotation.Update(m_Settings, m_State, still, 0, 1, 0.0f);
    bySpeed.Update(m_Settings, m_State, still, 0, 1, 0.0f);
    EXPECT_FALSE(still.m_UsesRotationalSpeed) << "nothing without rotational speeds";
}

TEST_F(LifetimeModules, SizesScaleByAgeAndSpeedNeverBelowZero)
{
    Make(3);
    const float ages[] = {0.0f, 50.0f, 100.0f};
    for (size_t i = 0; i < 3; ++i)
        m_Particles.m_LifetimePercent[i] = ages[i];
    SizeModule size;
    // The line from -1 to 1 times 2 gives -2, 0 and 2 at the three ages, and the first is raised
    // to 0.
    SetLinear(size.curve, -1.0f, 1.0f, 2.0f);
    float sizes[3] = {1.0f, 1.0f, 1.0f};
    size.Apply(m_Particles, sizes, 0, 3);
    EXPECT_EQ(0.0f, sizes[0]) << "a curve below zero draws size 0";
    EXPECT_NEAR(0.0f, sizes[1], 1e-5f);
    EXPECT_NEAR(2.0f, sizes[2], 1e-5f);

    SizeBySpeedModule bySpeed;
    // Speeds map linearly from 1 to 3 onto the curve and are held at its ends: 0.5 gives 0, 2
    // gives 0.5 and 9 gives 1, so a size of 4 becomes 0, 2 and 4.
    bySpeed.range = Vector2f(1.0f, 3.0f);
    SetLinear(bySpeed.curve, 0.0f, 1.0f);
    const float speeds[] = {0.5f, 2.0f, 9.0f};
    for (size_t i = 0; i < 3; ++i)
        m_Particles.m_Velocity[i] = Vector3f(0.0f, speeds[i], 0.0f);
    // The modules multiply into an array the caller supplies, so the stored size remains the base
    // for the next evaluation.
    float bySpeedSizes[3] = {4.0f, 4.0f, 4.0f};
    bySpeed.Apply(m_Particles, bySpeedSizes, 0, 3);
    EXPECT_NEAR(0.0f, bySpeedSizes[0], 1e-5f);
    EXPECT_NEAR(2.0f, bySpeedSizes[1], 1e-5f);
    EXPECT_NEAR(4.0f, bySpeedSizes[2], 1e-5f);
    EXPECT_EQ(1.0f, m_Particles.m_Size[0]) << "the stored size is not changed";
}

TEST_F(LifetimeModules, ColoursMultiplyByAgeAndSpeedRoundingDown)
{
    Make(2);
    m_Particles.m_LifetimePercent[0] = 0.0f;
    m_Particles.m_LifetimePercent[1] = 100.0f;
    // The two speeds sit exactly on the ends of the range that Validate produces below.
    m_Particles.m_Velocity[0] = Vector3f(4.999f, 0.0f, 0.0f);
    m_Particles.m_Velocity[1] = Vector3f(5.0f, 0.0f, 0.0f);
    ColorRGBA32 colors[2] = {m_Particles.m_Color[0], m_Particles.m_Color[1]};

    ColorModule white;
    white.Update(m_Particles, colors, 0, 2);
    EXPECT_EQ(m_Particles.m_Color[0], colors[0]) << "the default white changes nothing";

    ColorModule lifetime;
    lifetime.gradient.minMaxState = kMinMaxGradientGradient;
    lifetime.gradient.maxGradient = TwoKeys(ColorRGBA32(255, 255, 255, 255), ColorRGBA32(0, 0, 0, 255));
    lifetime.Update(m_Particles, colors, 0, 2);
    EXPECT_EQ(m_Particles.m_Color[0], colors[0]);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), colors[1]) << "black just before it dies";

    ColorBySpeedModule bySpeed;
    // A range of no width would make the mapping from speed to gradient divide by zero. Validate
    // lowers the start to 4.999, so the two particles land on the first and the last key.
    bySpeed.range = Vector2f(5.0f, 5.0f);
    bySpeed.Validate();
    EXPECT_NEAR(4.999f, bySpeed.range.x, 1e-6f);
    bySpeed.gradient.minMaxState = kMinMaxGradientGradient;
    bySpeed.gradient.maxGradient = TwoKeys(ColorRGBA32(128, 128, 128, 255), ColorRGBA32(255, 255, 255, 255));
    ColorRGBA32 speedColors[2] = {ColorRGBA32(200, 100, 50, 255), ColorRGBA32(200, 100, 50, 255)};
    bySpeed.Update(m_Particles, speedColors, 0, 2);
    const ColorRGBA32 half(128, 128, 128, 255);
    EXPECT_EQ(ColorRGBA32(200, 100, 50, 255) * half, speedColors[0]) << "the first colour";
    EXPECT_EQ(ColorRGBA32(200, 100, 50, 255), speedColors[1]) << "the last colour";

    // Both: start x lifetime x speed, each rounding down.
    ColorModule tint;
    // The gradient's state is left at its default, in which maxColor alone tints the particles.
    tint.gradient.maxColor = ColorRGBA32(128, 64, 255, 255);
    ColorRGBA32 both[1] = {m_Particles.m_Color[0]};
    tint.Update(m_Particles, both, 0, 1);
    bySpeed.Update(m_Particles, both, 0, 1);
    // The expected value is also built from two products in this order, because rounding after
    // each step can differ from rounding once.
    EXPECT_EQ(m_Particles.m_Color[0] * ColorRGBA32(128, 64, 255, 255) * half, both[0]);
}

TEST_F(LifetimeModules, TwoColourModesKeepAColourPerParticleAndTheModulesPickDifferently)
{
    Make(32);
    for (size_t i = 0; i < 32; ++i)
        m_Particles.m_Color[i] = ColorRGBA32(255, 255, 255, 255);
    ColorModule lifetime;
    lifetime.gradient.minMaxState = kMinMaxGradientTwoColors;
    lifetime.gradient.minColor = ColorRGBA32(0, 0, 0, 255);
    lifetime.gradient.maxColor = ColorRGBA32(255, 255, 255, 255);
    ColorBySpeedModule bySpeed;
    // Both modules get the same two colours, so a difference between a and b comes from their
    // random picks alone.
    bySpeed.gradient = lifetime.gradient;
    ColorRGBA32 a[32];
    ColorRGBA32 b[32];
    ColorRGBA32 again[32];
    for (size_t i = 0; i < 32; ++i)
        a[i] = b[i] = again[i] = m_Particles.m_Color[i];
    lifetime.Update(m_Particles, a, 0, 32);
    bySpeed.Update(m_Particles, b, 0, 32);
    // Only the age changes; seeds stay, so the same colour has to come out at 80 % of the life.
    for (size_t i = 0; i < 32; ++i)
        m_Particles.m_LifetimePercent[i] = 80.0f;
    lifetime.Update(m_Particles, again, 0, 32);
    int differ = 0;
    for (size_t i = 0; i < 32; ++i)
    {
        EXPECT_EQ(a[i], again[i]) << "fixed for the particle's life";
        differ += a[i] != b[i] ? 1 : 0;
    }
    // If both modules took the same random value from a seed, no particle would differ. More than
    // 24 of 32 shows that the picks are separate.
    EXPECT_GT(differ, 24);

    ColorModule shared;
    shared.gradient.minMaxState = kMinMaxGradientGradient;
    // Both keys share the time 30000, so the merged table has a single entry. The tint is then
    // opaque white and not red or green at alpha 50, and the colour passes through unchanged.
    shared.gradient.maxGradient =
        TwoKeys(ColorRGBA32(255, 0, 0, 50), ColorRGBA32(0, 255, 0, 50), 30000, 30000);
    ColorRGBA32 c[1] = {ColorRGBA32(10, 20, 30, 40)};
    shared.Update(m_Particles, c, 0, 1);
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), c[0]) << "a one-entry table tints with opaque white";
}

TEST_F(LifetimeModules, SheetFramesWrapAndStayInTheirRow)
{
    struct Case
    {
        float value;
        float cycles;
        int tilesX, tilesY, type, row;
        float expected;
    };
    // In whole-sheet mode the result is the fractional part of value times cycles: 1.0 wraps to 0,
    // and 0.25 over 2 cycles gives 0.5.
    const Case cases[] = {
        {1.0f, 1.0f, 4, 4, 0, 0, 0.0f},
        {0.999f, 1.0f, 4, 4, 0, 0, 0.999f},
        {0.5f, 1.0f, 4, 4, 0, 0, 0.5f},
        {0.25f, 2.0f, 3, 3, 0, 0, 0.5f},
    };
    Make(4);
    for (const Case& c : cases)
    {
        UVModule uv;
        SetConstant(uv.frameOverTime, c.value);
        uv.cycles = c.cycles;
        uv.tilesX = c.tilesX;
        uv.tilesY = c.tilesY;
        uv.animationType = c.type;
        uv.rowIndex = c.row;
        float frames[4];
        uv.Apply(m_Particles, frames, 0, 4);
        for (float f : frames)
            EXPECT_NEAR(c.expected, f, 1e-5f) << c.value;
        if (c.value == 0.999f)
        {
            // 0.999 * 16 is 15.98, so the last of the 16 tiles is drawn just before the wrap.
            EXPECT_EQ(15, static_cast<int>(frames[0] * 16.0f)) << "the last tile";
        }
        if (c.value == 0.5f)
        {
            EXPECT_EQ(8, static_cast<int>(frames[0] * 16.0f)) << "the middle tile";
        }
    }

    UVModule row;
    row.tilesX = row.tilesY = 4;
    row.animationType = 1;
    // Row 2 of 4 covers the part of the sheet from 0.5 up to, but not including, 0.75.
    row.rowIndex = 2;
    row.randomRow = false;
    SetLinear(row.frameOverTime, 0.0f, 1.0f);
    Make(20);
    // Ages run from 0 to 95 %, so the largest frame is 0.5 + 0.95 / 4 = 0.7375, still inside the
    // row.
    for (size_t i = 0; i < 20; ++i)
        m_Particles.m_LifetimePercent[i] = static_cast<float>(i) * 5.0f;
    float frames[20];
    row.Apply(m_Particles, frames, 0, 20);
    for (float f : frames)
    {
        EXPECT_GE(f, 0.5f);
        EXPECT_LT(f, 0.75f);
    }
    row.randomRow = true;
    row.Apply(m_Particles, frames, 0, 20);
    std::set<int> rows;
    // Four rows split the range from 0 to 1, so the whole part of f * 4 is the row number.
    for (float f : frames)
        rows.insert(static_cast<int>(f * 4.0f));
    EXPECT_GT(rows.size(), 1u) << "a random row per particle";
}

TEST_F(LifetimeModules, RenderValuesOfADrawnSystemCarryTheModules)
{
    ParticleSystem& system = MakeSystem();
    system.GetShapeModule().SetEnabled(false);
    SetConstant(system.GetInitialModule().startSize, 2.0f);
    system.GetSizeModule().SetEnabled(true);
    SetConstant(system.GetSizeModule().curve, 1.5f);
    system.GetColorModule().SetEnabled(true);
    system.GetColorModule().gradient.maxColor = ColorRGBA32(0, 255, 255, 255);
    system.GetUVModule().SetEnabled(true);
    system.GetUVModule().tilesX = 2;
    system.GetUVModule().tilesY = 2;
    SetConstant(system.GetUVModule().frameOverTime, 0.6f);
    system.Clear();
    system.Play();
    system.SimulateNow(false, false, 0, 0.1f);
    ParticleArrays& particles = system.GetParticles();
    ASSERT_GT(particles.array_size(), 0u);
    // The arrays are owned by this test until Destroy. The checks after this line are therefore
    // EXPECTs: a failing ASSERT would return early and leak them.
    ParticleRenderArrays* arrays = ParticleRenderArrays::Create(particles.array_size(), true);
    ParticleRenderData data;
    ParticleRenderSettings settings;
    CompleteRenderData(ParticleRenderModules::From(system), *arrays, particles, data, settings);
    for (size_t i = 0; i < particles.array_size(); ++i)
    {
        // Start size 2 times the module's 1.5; the red of 0 below likewise comes from the module's
        // tint on the start colour.
        EXPECT_EQ(3.0f, arrays->m_Sizes[i]);
        EXPECT_EQ(0, arrays->m_Colors[i].r);
        EXPECT_NEAR(0.6f, arrays->m_SheetFrames[i], 1e-6f);
    }
    ParticleRenderArrays::Destroy(arrays);
}

TEST_F(LifetimeModules, SphericalZonesPullInsideTheirRadiusWhenTheyTouchTheBounds)
{
    struct Case
    {
        float multiplier;
        Vector3f zoneAt;
        float expectedNear; // velocity x of the particle 5 units from the zone
    };
    // Distance 5 in a radius of 10 gives 1 - (5 / 10)^2 = 0.75 over one second at strength 1. The
    // multiplier scales it, and -2 turns the pull into a push of -1.5. The zone at 100 reaches
    // down to x = 90 only, far from the bounds that end at 1.
    const Case cases[] = {
        {1.0f, Vector3f(5.0f, 0.0f, 0.0f), 0.75f},
        {0.0f, Vector3f(5.0f, 0.0f, 0.0f), 0.0f},
        {-2.0f, Vector3f(5.0f, 0.0f, 0.0f), -1.5f},
        {1.0f, Vector3f(100.0f, 0.0f, 0.0f), 0.0f}, // misses the bounds
    };
    for (const Case& c : cases)
    {
        ExternalForcesModule module;
        module.multiplier = c.multiplier;
        // The record starts with undefined contents, so the fields the module reads have to be
        // filled in below.
        m_State.m_ForceZones.resize_uninitialized(1);
        ForceZoneRecord& zone = m_State.m_ForceZones[0];
        zone.position = c.zoneAt;
        zone.direction = Vector3f(0.0f, 0.0f, 1.0f);
        zone.mode = 1;
        zone.radius = 10.0f;
        zone.strength = 1.0f;
        m_State.m_BoundsMin = Vector3f(-8.0f, -1.0f, -1.0f);
        m_State.m_BoundsMax = Vector3f(1.0f, 1.0f, 1.0f);
        Make(2);
        // Twelve units from the centre is beyond the radius of 10, so this particle has to stay at
        // rest even when the zone touches the bounds.
        m_Particles.m_Position[1] = Vector3f(c.zoneAt.x - 12.0f, 0.0f, 0.0f);
        module.Update(m_Settings, m_State, m_Particles, 0, 2, 1.0f);
        EXPECT_NEAR(c.expectedNear, m_Particles.m_Velocity[0].x, 1e-5f) << c.multiplier << " " << c.zoneAt.x;
        EXPECT_EQ(0.0f, m_Particles.m_Velocity[1].x) << "outside the radius";
    }

    // A directional zone pushes along its direction, carried into a local
    // simulation.
    ExternalForcesModule module;
    ForceZoneRecord& zone = m_State.m_ForceZones[0];
    zone.mode = 0;
    // The length of the direction counts: 2 * 0.5 strength * 0.5 s adds 0.5 along world y, and the
    // matrix below flips it to -0.5.
    zone.direction = Vector3f(0.0f, 2.0f, 0.0f);
    zone.strength = 0.5f;
    m_State.m_WorldToLocal.SetIdentity();
    m_State.m_WorldToLocal.Get(1, 1) = -1.0f;
    m_Settings.moveWithTransform = true;
    Make(1);
    module.Update(m_Settings, m_State, m_Particles, 0, 1, 0.5f);
    EXPECT_NEAR(-0.5f, m_Particles.m_Velocity[0].y, 1e-6f);
    // Velocity is not reset here, so an unknown mode that still pushed would move it on to -1.
    zone.mode = 7;
    module.Update(m_Settings, m_State, m_Particles, 0, 1, 0.5f);
    EXPECT_NEAR(-0.5f, m_Particles.m_Velocity[0].y, 1e-6f) << "other modes do nothing";
}

TEST_F(LifetimeModules, ZoneRecordsComeFromTheZonesWithTheirPulse)
{
    EXPECT_EQ(1.0f, ForceZonePulse(0.0f, 0.3f, 12.0f)) << "no pulse magnitude: the main strength";
    // At frequency 0 the three cosines are 1 each, and 3 * 0.333 gives the factor 0.999, so a
    // magnitude of 0.5 yields 1.4995.
    EXPECT_NEAR(1.0f + 0.999f * 0.5f, ForceZonePulse(0.5f, 0.0f, 12.0f), 1e-6f);
    // Here a is a quarter turn, so its cosine is 0, and the slower terms, about 0.83 and 1.0,
    // carry the pulse. The result is about 1.24.
    const float a = 2.0f * 3.1415927f * 0.25f;
    EXPECT_NEAR(1.0f + 0.4f * (std::cos(a) + std::cos(0.375f * a) + std::cos(0.05f * a)) * 0.333f,
                ForceZonePulse(0.4f, 0.25f, 2.0f), 1e-6f);

    TestForceZone spherical(1, 10.0f, 3.0f);
    spherical.GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // The scale along z is meant to show up in the length of the recorded direction.
    spherical.GetTransform().SetLocalScale(Vector3f(1.0f, 1.0f, 2.0f));
    spherical.Node().windPulseMagnitude = 0.5f;
    TestForceZone directional(0, 0.0f, 2.0f);
    // Zones are handled in the order prepare, fill, release. The records are read in between,
    // since the release empties the list.
    ExternalForcesModule::PrepareZones(m_Settings, m_State);
    ExternalForcesModule::FillZones(m_Settings, m_State);
    ASSERT_EQ(2u, m_State.m_ForceZones.size());
    const ForceZoneRecord& first = m_State.m_ForceZones[0];
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), first.position);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 2.0f), first.direction) << "the z axis with its scale";
    EXPECT_EQ(1, first.mode);
    EXPECT_EQ(10.0f, first.radius);
    // Strength 3 times the pulse factor 1.4995 is about 4.4985.
    EXPECT_NEAR(3.0f * (1.0f + 0.999f * 0.5f), first.strength, 1e-5f) << "pulse frequency 0";
    EXPECT_EQ(0, m_State.m_ForceZones[1].mode);
    EXPECT_EQ(2.0f, m_State.m_ForceZones[1].strength);
    ExternalForcesModule::ReleaseZones(m_State);
    EXPECT_EQ(0u, m_State.m_ForceZones.size());
}

TEST_F(LifetimeModules, ASystemStepTakesTheZonesOfItsPreparation)
{
    TestForceZone zone(0, 0.0f, 1.0f);
    zone.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    ParticleSystem& system = MakeSystem();
    SetConstant(system.GetInitialModule().startSpeed, 0.0f);
    system.GetShapeModule().SetEnabled(false);
    system.GetSettings().moveWithTransform = false;
    system.GetExternalForcesModule().SetEnabled(true);
    // Zone strength 1 times 2 accelerates particles by 2 units per second squared along z.
    system.GetExternalForcesModule().multiplier = 2.0f;
    system.Clear();
    system.Play();
    system.SimulateNow(false, false, 0, 0.3f);
    const ParticleArrays& p = system.GetParticles();
    ASSERT_GT(p.array_size(), 0u);
    for (size_t i = 0; i < p.array_size(); ++i)
    {
        EXPECT_GT(p.m_Velocity[i].z, 0.0f) << "pushed along the zone's z";
        // No particle is older than the 0.3 s simulated, so 2 * 0.3 = 0.6 is the highest speed
        // possible; the rest of the bound is for rounding.
        EXPECT_LE(p.m_Velocity[i].z, 2.0f * 0.3f + 1e-5f);
    }
    EXPECT_EQ(0u, system.GetState().m_ForceZones.size()) << "released after the update";
}

TEST_F(LifetimeModules, ClosedFormsAddWhatTheModulesDidOverEachAge)
{
    // Lifetime 2 at age 50 %: one second old.
    Make(2);
    for (size_t i = 0; i < 2; ++i)
    {
        m_Particles.m_InvStartLifetime[i] = 0.5f;
        m_Particles.m_LifetimePercent[i] = 50.0f;
    }
    ForceModule force;
    SetConstant(force.x, 3.0f);
    SetConstant(force.y, 0.0f);
    SetConstant(force.z, -1.0f);
    force.ApplyIntegrated(m_Settings, m_State, m_Particles);
    // One second at acceleration 3 gives a velocity of 3 and, as half of 3 times the age squared,
    // an offset of 1.5.
    EXPECT_NEAR(2.0f * 0.5f * 3.0f, m_Particles.m_Velocity[0].x, 1e-5f);
    EXPECT_NEAR(4.0f * 0.125f * 3.0f, m_Particles.m_Position[0].x, 1e-5f);
    EXPECT_NEAR(-0.5f, m_Particles.m_Position[1].z, 1e-5f);

    // A force rising over the life against small steps of the same force.
    ForceModule rising;
    SetLinear(rising.x, 0.0f, 4.0f);
    SetConstant(rising.y, 0.0f);
    SetConstant(rising.z, 0.0f);
    // Clears the position and velocity added by the first force, since the closed form adds to
    // what is there.
    Make(1);
    m_Particles.m_InvStartLifetime[0] = 0.5f;
    m_Particles.m_LifetimePercent[0] = 50.0f;
    rising.ApplyIntegrated(m_Settings, m_State, m_Particles);
    float v = 0.0f;
    float p = 0.0f;
    const int steps = 20000;
    const float h = 1.0f / static_cast<float>(steps);
    for (int k = 0; k < steps; ++k)
    {
        // The middle of the small step is used, which sums a linearly rising force without bias.
        // The force is 2 * age, so one second gives a velocity of 1 and an offset of one third.
        const float age = (static_cast<float>(k) + 0.5f) * h; // seconds
        // The curve runs over the life of 2 s, so the age in seconds is halved to get its position
        // on the curve.
        const float a = 4.0f * age * 0.5f;
        p += v * h + 0.5f * a * h * h;
        v += a * h;
    }
    EXPECT_NEAR(v, m_Particles.m_Velocity[0].x, 1e-3f);
    EXPECT_NEAR(p, m_Particles.m_Position[0].x, 1e-3f);

    VelocityModule velocity;
    SetConstant(velocity.x, 1.0f);
    SetConstant(velocity.y, 0.0f);
    SetConstant(velocity.z, 0.0f);
    Make(1);
    m_Particles.m_InvStartLifetime[0] = 0.5f;
    m_Particles.m_LifetimePercent[0] = 50.0f;
    // Moves the particle by speed times age, 1 * 1, and also leaves the animated velocity at the
    // value for the present age.
    velocity.Integrate(m_Settings, m_State, m_Particles);
    EXPECT_NEAR(1.0f, m_Particles.m_Position[0].x, 1e-5f);
    EXPECT_NEAR(1.0f, m_Particles.m_AnimatedVelocity[0].x, 1e-6f);

    m_Particles.EnableRotationalSpeed();
    RotationModule rotation;
    SetConstant(rotation.curve, 2.0f);
    m_Particles.m_Rotation[0] = 0.0f;
    // Probability 0 reverses nothing, so one second at 2 adds +2 to the rotation.
    rotation.IntegrateRotation(m_State, m_Particles, 0.0f);
    EXPECT_NEAR(2.0f, m_Particles.m_Rotation[0], 1e-5f);
}

TEST_F(LifetimeModules, ForceAndVelocityBoundsReachOverALife)
{
    ForceModule force;
    SetConstant(force.x, 0.0f);
    SetConstant(force.y, -2.0f);
    SetConstant(force.z, 1.0f);
    Vector3f lo;
    Vector3f hi;
    Matrix4x4f turned;
    turned.SetIdentity();
    turned.Get(1, 1) = -1.0f;
    // Force -2 over 2 s reaches half of 2 * 2^2, which is 4, so y spans -4 to 0. The start at 0 is
    // part of the range, as a young particle has hardly moved. The matrix plays no part while the
    // force is local.
    force.GetPositionBounds(lo, hi, turned, 2.0f);
    EXPECT_NEAR(-4.0f, lo.y, 1e-4f);
    EXPECT_NEAR(0.0f, hi.y, 1e-4f);
    EXPECT_NEAR(2.0f, hi.z, 1e-4f);
    force.inWorldSpace = true;
    force.GetPositionBounds(lo, hi, turned, 2.0f);
    EXPECT_NEAR(0.0f, lo.y, 1e-4f);
    EXPECT_NEAR(4.0f, hi.y, 1e-4f) << "carried by the world-to-local matrix";

    VelocityModule velocity;
    // With a range of speeds each end is stretched by the life of 3 s on its own: -1 gives -3 and
    // 2 gives 6.
    SetTwoConstants(velocity.x, -1.0f, 2.0f);
    SetConstant(velocity.y, 0.0f);
    SetConstant(velocity.z, 0.0f);
    velocity.ComputeBounds(lo, hi, turned, 3.0f);
    EXPECT_NEAR(-3.0f, lo.x, 1e-5f);
    EXPECT_NEAR(6.0f, hi.x, 1e-5f);
}

TEST_F(LifetimeModules, ReadChecksKeepRangesWideAndTheSheetInBounds)
{
    SizeBySpeedModule size;
    // Equal ends would leave a range of no width. This module moves the lower end down by 0.001,
    // while the rotation module below moves the upper end up.
    size.range = Vector2f(2.0f, 2.0f);
    size.CheckConsistency();
    EXPECT_NEAR(1.999f, size.range.x, 1e-6f);
    EXPECT_EQ(2.0f, size.range.y);
    RotationBySpeedModule rotation;
    rotation.range = Vector2f(2.0f, 2.0f);
    rotation.CheckConsistency();
    EXPECT_EQ(2.0f, rotation.range.x);
    EXPECT_NEAR(2.001f, rotation.range.y, 1e-6f);
    UVModule uv;
    uv.tilesY = 4;
    // With four rows the highest index is 3, so 7 is pulled back to it; the cycles are cut to a
    // whole number, 2.9 to 2.
    uv.rowIndex = 7;
    uv.cycles = 2.9f;
    uv.CheckConsistency();
    EXPECT_EQ(3, uv.rowIndex);
    EXPECT_EQ(2.0f, uv.cycles);
}

TEST_F(LifetimeModules, ARestartSimulateAppliesTheModulesInClosedForm)
{
    ParticleSystem& system = MakeSystem();
    SetConstant(system.GetInitialModule().startLifetime, 2.0f);
    SetConstant(system.GetInitialModule().startSpeed, 0.0f);
    system.GetShapeModule().SetEnabled(false);
    system.GetSettings().lengthInSec = 2.0f;
    VelocityModule& velocity = system.GetVelocityModule();
    velocity.SetEnabled(true);
    SetConstant(velocity.x, 1.0f);
    SetConstant(velocity.y, 0.0f);
    SetConstant(velocity.z, 0.0f);
    ForceModule& force = system.GetForceModule();
    force.SetEnabled(true);
    SetConstant(force.x, 0.0f);
    SetConstant(force.y, 2.0f);
    SetConstant(force.z, 0.0f);
    // The state's flag is set from the modules as configured above, and only after they are,
    // because enabling a module can change the answer.
    system.GetState().m_SupportsProcedural = system.SupportsProcedural();
    ASSERT_TRUE(system.SupportsProcedural());
    // Restarts and goes straight to ten seconds, five lengths of the system, where particles of
    // many ages are alive together.
    system.Simulate(true, 10.0f);
    const ParticleArrays& p = system.GetParticles();
    ASSERT_GT(p.array_size(), 10u);
    for (size_t i = 0; i < p.array_size(); ++i)
    {
        // The percentage becomes a fraction of the life of 2 s, so each particle is checked
        // against its own age.
        const float age = p.m_LifetimePercent[i] * 0.01f * 2.0f; // seconds
        EXPECT_NEAR(age, p.m_Position[i].x, 1e-4f) << "one unit per second";
        // Half of acceleration 2 times the age squared leaves the age squared: at 1.5 s the offset
        // is 2.25 and the velocity 3.
        EXPECT_NEAR(age * age, p.m_Position[i].y, 1e-4f) << "half of 2 per second squared";
        EXPECT_NEAR(2.0f * age, p.m_Velocity[i].y, 1e-4f);
        EXPECT_EQ(1.0f, p.m_AnimatedVelocity[i].x);
    }
}
