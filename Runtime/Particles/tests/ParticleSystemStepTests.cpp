/*
 * Checks how a particle system advances in time: step size, start delay, cycle end and looping,
 * emission, fast forward and bounds. Most tests take a system from MakePlaying, which sets rate
 * and lifetime, zeroes the clocks and calls Play, and then drive it with SimulateNow. Others start
 * from MakeSystem because their settings must be in place before Play or Simulate. Results are
 * read from the playback state and the particle arrays. The expected numbers follow from the step
 * length, so a change to the stepping rule affects several tests at once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Particles/tests/ParticleSystemTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
class ParticleSystemStep : public ParticleSystemFixture
{
protected:
    // A playing system with emission by rate only, at cycle start.
    ParticleSystem& MakePlaying(float rate, float lifetime = 5.0f)
    {
        ParticleSystem& system = MakeSystem();
        SetConstant(system.GetEmissionModule().rate, rate);
        SetConstant(system.GetInitialModule().startLifetime, lifetime);
        // Clear comes before the clocks are zeroed and Play comes last, so playback starts from
        // exactly these values. With no fraction carried over, a rate of 500 over 0.02 s gives
        // exactly 10 particles.
        system.Clear();
        system.GetState().m_CycleTime = 0.0f;
        system.GetState().m_AccumulatedTime = 0.0f;
        system.GetState().m_ToEmitFraction = 0.0f;
        system.Play();
        return system;
    }
};
} // namespace

TEST_F(ParticleSystemStep, FrameStepsAreAtMostThirtyMilliseconds)
{
    struct Case
    {
        float dt;
        float step;
        int steps;
    };
    // A frame is split into the fewest equal steps that are no longer than 0.03 s. 0.1 / 0.03 is
    // 3.3, so it takes 4 steps of 0.025; 0.061 is just over two steps and takes 3; 0.03 itself
    // stays whole.
    const Case cases[] = {
        {0.1f, 0.025f, 4}, {0.02f, 0.02f, 1}, {0.03f, 0.03f, 1}, {0.061f, 0.061f / 3.0f, 3}};
    for (const Case& c : cases)
    {
        const float step = ParticleSystem::GetStepSize(false, c.dt);
        EXPECT_FLOAT_EQ(c.step, step) << c.dt;
        // Rounded because the float quotient can fall just below a whole number, which a plain
        // cast would cut down by one.
        EXPECT_EQ(c.steps, static_cast<int>(std::lround(c.dt / step))) << c.dt;
    }
    EXPECT_EQ(0.02f, ParticleSystem::GetStepSize(true, 0.1f)) << "the fixed step without a time manager";
}

TEST_F(ParticleSystemStep, AStartDelayEatsTheFirstSecond)
{
    // Not built with MakePlaying, which has already called Play by the time it returns; the delay
    // has to be set before that.
    ParticleSystem& system = MakeSystem();
    SetConstant(system.GetSettings().startDelay, 1.0f);
    system.Clear();
    system.Play();
    system.SimulateNow(false, false, 0, 0.6f);
    EXPECT_EQ(0.0f, system.GetState().m_CycleTime);
    EXPECT_EQ(0u, system.GetParticleCount());
    EXPECT_NEAR(0.4f, system.GetState().m_StartDelayRemaining, 1e-5f);
    // The remaining 0.4 s of delay is used up first. The step comes from the whole 0.5 s frame, 17
    // steps of about 0.0294 s, and not from the 0.1 s left over. Three of them fit into 0.1 s, and
    // about 0.012 s stays in m_AccumulatedTime.
    system.SimulateNow(false, false, 0, 0.5f);
    // 0.1 s is left after the delay: whole steps of 0.5 / 17 s, the rest pending.
    EXPECT_NEAR(3.0f * 0.5f / 17.0f, system.GetState().m_CycleTime, 1e-5f);
    EXPECT_NEAR(0.1f, system.GetState().m_CycleTime + system.GetState().m_AccumulatedTime, 1e-5f);
    EXPECT_EQ(0.0f, system.GetState().m_StartDelayRemaining);
}

TEST_F(ParticleSystemStep, ANonLoopingCycleEndsAtItsLengthAndLivesUntilItsLastParticleDies)
{
    ParticleSystem& system = MakePlaying(20.0f, 1.0f);
    system.GetSettings().looping = false;
    // 260 frames of 0.02 s make 5.2 s, just past the 5 s cycle. The cycle time stops at exactly 5
    // and does not wrap.
    for (int frame = 0; frame < 260; ++frame)
        system.SimulateNow(false, false, 0, 0.02f);
    EXPECT_EQ(5.0f, system.GetState().m_CycleTime);
    EXPECT_TRUE(system.GetState().m_StopEmitting);
    // Both hold at once: stopped means that emission has ended, while the system goes on playing
    // as long as particles are alive.
    EXPECT_TRUE(system.IsStopped());
    EXPECT_TRUE(system.IsPlaying());
    const size_t alive = system.GetParticleCount();
    EXPECT_GT(alive, 0u);
    for (int frame = 0; frame < 20; ++frame)
        system.SimulateNow(false, false, 0, 0.02f);
    EXPECT_LT(system.GetParticleCount(), alive) << "no new particles replace the dying ones";
    // This reaches 6.4 s. The last particle was emitted by 5 s and lives for 1 s, so none can be
    // left.
    for (int frame = 0; frame < 40; ++frame)
        system.SimulateNow(false, false, 0, 0.02f);
    EXPECT_EQ(0u, system.GetParticleCount());
    EXPECT_EQ(5.0f, system.GetState().m_CycleTime);
}

TEST_F(ParticleSystemStep, ALoopingCycleWrapsAndCountsTheLoop)
{
    ParticleSystem& system = MakePlaying(0.0f);
    system.GetState().m_CycleTime = 4.99f;
    system.GetState().m_LoopCount = 3;
    // 4.99 + 0.02 is 5.01, which wraps at the 5 s cycle length to 0.01 and adds one to the loop
    // count.
    system.SimulateNow(false, false, 0, 0.02f);
    EXPECT_NEAR(0.01f, system.GetState().m_CycleTime, 1e-5f);
    EXPECT_EQ(4, system.GetState().m_LoopCount);
}

TEST_F(ParticleSystemStep, BurstsAreNotPresimulatedAndRateParticlesAreSpreadOverTheStep)
{
    ParticleSystem& burst = MakePlaying(0.0f);
    EmissionModule& emission = burst.GetEmissionModule();
    emission.m_BurstCount = 1;
    emission.m_BurstTimes[0] = 0.0f;
    // Equal minimum and maximum counts take the chance out of the burst size.
    emission.m_BurstMinCounts[0] = 10;
    emission.m_BurstMaxCounts[0] = 10;
    // The burst time of 0 falls within this first step. Its particles must start at age 0, unlike
    // those emitted by rate below.
    burst.SimulateNow(false, false, 0, 0.02f);
    ASSERT_EQ(10u, burst.GetParticleCount());
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(0.0f, burst.GetParticles().m_LifetimePercent[i]) << i;

    ParticleSystem& rate = MakePlaying(500.0f);
    rate.SimulateNow(false, false, 0, 0.02f);
    ASSERT_EQ(10u, rate.GetParticleCount());
    // Ages are percentages from 0 to 100, so starting at the opposite ends lets the first particle
    // replace both values.
    float youngest = 100.0f;
    float oldest = 0.0f;
    for (size_t i = 0; i < 10; ++i)
    {
        youngest = std::fmin(youngest, rate.GetParticles().m_LifetimePercent[i]);
        oldest = std::fmax(oldest, rate.GetParticles().m_LifetimePercent[i]);
    }
    // Ages spread over up to one step (0.02 s of a 5 s life: 0.4 percent).
    EXPECT_GT(oldest, youngest);
    EXPECT_LE(oldest, 0.4f + 1e-4f);
}

TEST_F(ParticleSystemStep, TheParticleLimitHoldsAndALowerLimitTruncatesAtTheNextEmission)
{
    ParticleSystem& system = MakePlaying(10000.0f);
    system.GetInitialModule().maxNumParticles = 100;
    // The rate asks for 200 particles in this step, but only 100 fit under the limit.
    system.SimulateNow(false, false, 0, 0.02f);
    EXPECT_EQ(100u, system.GetParticleCount());
    system.SimulateNow(false, false, 0, 0.02f);
    EXPECT_EQ(100u, system.GetParticleCount());
    system.GetInitialModule().maxNumParticles = 50;
    // Particles live for 5 s, so none has died of age by now; the drop to 50 comes from the lower
    // limit alone.
    system.SimulateNow(false, false, 0, 0.02f);
    EXPECT_EQ(50u, system.GetParticleCount());
}

TEST_F(ParticleSystemStep, FastForwardSimulatesOnlyTheLastLifetime)
{
    ParticleSystem& system = MakePlaying(20.0f, 1.0f);
    system.GetSettings().lengthInSec = 2.0f;
    float span = 0.0f;
    ASSERT_TRUE(system.CalculateFastForwardTime(10.0f, span));
    // 0.02f is slightly less than 0.02, so 500 steps fall just short of 10 s and the remainder is
    // about 2e-7, not zero.
    const float remainder = std::fmod(10.0f, 0.02f);
    EXPECT_FLOAT_EQ(1.0f + remainder, span);
    // The call also moves the cycle time to where the simulated span begins: 9 s into playback,
    // which is 1 s into a 2 s cycle.
    EXPECT_NEAR(std::fmod(10.0f - 1.0f - remainder, 2.0f), system.GetState().m_CycleTime, 1e-4f);

    // A non-looping system that ended long ago has nothing alive.
    system.GetSettings().looping = false;
    // Emission ends at 2 s and the last particle dies by 3 s, long before the 10 s asked for.
    EXPECT_FALSE(system.CalculateFastForwardTime(10.0f, span));
}

TEST_F(ParticleSystemStep, RestartSimulateBuildsTheParticlesInClosedFormWhenCullable)
{
    ParticleSystem& system = MakeSystem();
    SetConstant(system.GetInitialModule().startLifetime, 1.0f);
    system.GetSettings().lengthInSec = 2.0f;
    // The flag in the state is refreshed by hand, after the lifetime and length have been changed.
    system.GetState().m_SupportsProcedural = system.SupportsProcedural();
    ASSERT_TRUE(system.SupportsProcedural());
    system.Simulate(true, 10.0f);
    const size_t count = system.GetParticleCount();
    // About one lifetime of a 20 per second rate.
    EXPECT_GE(count, 18u);
    EXPECT_LE(count, 22u);
    for (size_t i = 0; i < count; ++i)
    {
        // A particle built outside its lifetime would show up here as an age below 0 or above 100
        // percent.
        EXPECT_LE(system.GetParticles().m_LifetimePercent[i], 100.0f);
        EXPECT_GE(system.GetParticles().m_LifetimePercent[i], 0.0f);
    }
    EXPECT_TRUE(system.GetState().m_EmitRequests.empty());
}

TEST_F(ParticleSystemStep, AHugeDurationLogsThePrecisionIssueAndLeavesTheSystemStoppedAndEmpty)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().lengthInSec = 100000.0f;
    SetConstant(system.GetInitialModule().startLifetime, 100000.0f);
    system.GetSettings().prewarm = true;
    LogCapture capture;
    // The expected message is registered before the call that logs it.
    capture.Expect(
        "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a "
        "too large value.");
    // Near 3.0e7 neighbouring floats are 2 apart, so adding a step of a few hundredths of a second
    // would not change the time at all.
    system.Simulate(true, 3.0e7f);
    EXPECT_TRUE(system.IsStopped());
    EXPECT_EQ(0u, system.GetParticleCount());
    EXPECT_FALSE(system.IsInManager());
}

TEST_F(ParticleSystemStep, BoundsHoldEveryParticleAndArePublishedToTheRenderer)
{
    ParticleSystem& system = MakePlaying(50.0f);
    system.GetState().m_ProceduralInvalid = true;
    // Half a second at 50 per second gives about 25 particles to test against the box.
    system.SimulateNow(false, false, 0, 0.5f);
    ASSERT_GT(system.GetParticleCount(), 0u);
    const ParticlePlaybackState& state = system.GetState();
    for (size_t i = 0; i < system.GetParticleCount(); ++i)
    {
        const Vector3f& p = system.GetParticles().m_Position[i];
        EXPECT_LE(state.m_BoundsMin.x, p.x);
        EXPECT_GE(state.m_BoundsMax.x, p.x);
        EXPECT_LE(state.m_BoundsMin.z, p.z);
        EXPECT_GE(state.m_BoundsMax.z, p.z);
    }
    const AABB& published = system.GetRenderer()->GetLocalBounds();
    EXPECT_FLOAT_EQ((state.m_BoundsMin.z + state.m_BoundsMax.z) * 0.5f, published.GetCenter().z);
    system.Clear();
    // Clearing must reach the renderer too; otherwise it would keep the box of particles that no
    // longer exist.
    EXPECT_EQ(0.0f, system.GetRenderer()->GetLocalBounds().GetExtent().x);
}

TEST_F(ParticleSystemStep, StretchedBillboardBoundsReachBackAlongTheVelocity)
{
    ParticleSystem& system = MakePlaying(0.0f);
    system.GetShapeModule().SetEnabled(false);
    // The start size and the particle's own size are both zero, so the box holds only the position
    // and the end of the tail, with no billboard width added.
    SetConstant(system.GetInitialModule().startSize, 0.0f);
    ParticleSystemRenderer& renderer = *system.GetRenderer();
    renderer.SetRenderMode(ParticleSystemRenderer::RenderModeStretched);
    renderer.m_VelocityScale = 0.5f;
    ParticleArrays& particles = system.GetParticles();
    // The particle is written by hand and UpdateBounds is called directly, so no step moves it
    // away from z = 10.
    particles.Resize(1);
    particles.m_Position[0] = Vector3f(0.0f, 0.0f, 10.0f);
    particles.m_Velocity[0] = Vector3f(0.0f, 0.0f, 4.0f);
    particles.m_AnimatedVelocity[0] = Vector3f(0.0f, 0.0f, 0.0f);
    particles.m_Size[0] = 0.0f;
    system.UpdateBounds();
    // The tail point: 10 - 4 x 0.5.
    EXPECT_FLOAT_EQ(8.0f, system.GetState().m_BoundsMin.z);
    EXPECT_FLOAT_EQ(10.0f, system.GetState().m_BoundsMax.z);
}
