/*
 * Checks how many particles an emission step yields from a rate over time, a rate over distance
 * and timed bursts. Most tests set up a module, then call Emit over consecutive stretches of a 5 s
 * cycle with one ParticleEmissionState, which carries the leftover fraction and the spacing from
 * step to step. Validation, random burst counts and seeding are tested apart from that path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Particles/Modules/EmissionModule.h"

namespace
{
struct Step
{
    int32_t total = 0;
    int32_t rate = 0;
};

// The state is passed in because the leftover fraction has to live from one step to the next. A
// from greater than to means that the step ran past the end of the cycle.
Step Emit(EmissionModule& module, ParticleEmissionState& state, float from, float to, float dt,
          float cycle = 5.0f, const Vector3f& velocity = Vector3f(0.0f, 0.0f, 0.0f))
{
    Step step;
    module.Emit(state, step.total, step.rate, module.GetRandom(), velocity, from, to, dt, cycle);
    return step;
}

void SetConstantRate(EmissionModule& module, float rate)
{
    module.rate.minMaxState = kMinMaxCurveScalar;
    module.rate.scalar = rate;
    // Clamps the rate and refreshes its fast form after the change; tests that need a negative or
    // NaN rate to reach Emit write the scalar directly.
    module.Validate();
}

void SetBurst(EmissionModule& module, int index, float time, uint16_t minCount, uint16_t maxCount)
{
    module.m_BurstTimes[index] = time;
    module.m_BurstMinCounts[index] = minCount;
    module.m_BurstMaxCounts[index] = maxCount;
}
} // namespace

TEST(EmissionModule, DefaultsEmitOnePerSecondWithTheSeedZeroGenerator)
{
    EmissionModule module;
    EXPECT_TRUE(module.GetEnabled());
    EXPECT_EQ(module.m_Type, EmissionModule::kEmitByTime);
    EXPECT_EQ(module.rate.minMaxState, kMinMaxCurveScalar);
    EXPECT_EQ(module.rate.scalar, 1.0f);
    EXPECT_EQ(module.m_BurstCount, 0);
    for (int i = 0; i < EmissionModule::kMaxNumBursts; ++i)
    {
        EXPECT_EQ(module.m_BurstTimes[i], 0.0f);
        EXPECT_EQ(module.m_BurstMinCounts[i], 30);
        EXPECT_EQ(module.m_BurstMaxCounts[i], 30);
    }
    // Seed 0 fills the four words as a chain, each the word before times 0x6C078965 plus 1, modulo
    // 2^32: 0, then 1, then 0x6C078966.
    const Rand& random = module.m_Random;
    EXPECT_EQ(random.x, 0u);
    EXPECT_EQ(random.y, 1u);
    EXPECT_EQ(random.z, 0x6C078966u);
    EXPECT_EQ(random.w, 0x714ACB3Fu);
}

TEST(EmissionModule, RateByTimeCarriesTheFraction)
{
    EmissionModule module;
    SetConstantRate(module, 10.0f);
    ParticleEmissionState state;
    // Each step adds 10 * 0.016 = 0.16. Six steps reach 0.96 and emit nothing; the seventh reaches
    // 1.12, emits one and carries 0.12.
    const int32_t expected[] = {0, 0, 0, 0, 0, 0, 1};
    float time = 0.0f;
    for (int32_t count : expected)
    {
        Step step = Emit(module, state, time, time + 0.016f, 0.016f);
        EXPECT_EQ(step.total, count) << time;
        EXPECT_EQ(step.rate, count);
        time += 0.016f;
    }
    int32_t emitted = 1;
    for (int i = 0; i < 293; ++i, time += 0.016f)
    {
        emitted += Emit(module, state, time, time + 0.016f, 0.016f).total;
        EXPECT_GE(state.m_ToEmitFraction, 0.0f);
        EXPECT_LT(state.m_ToEmitFraction, 1.0f);
    }
    EXPECT_NEAR(emitted, 300 * 0.16f, 1.0f);
}

TEST(EmissionModule, SpacingIsTheReciprocalOfTheAmount)
{
    EmissionModule module;
    SetConstantRate(module, 50.0f);
    ParticleEmissionState state;
    Emit(module, state, 0.0f, 0.1f, 0.1f);
    EXPECT_FLOAT_EQ(state.m_EmitSpacing, 0.2f);
    SetConstantRate(module, 0.0001f);
    Emit(module, state, 0.1f, 0.2f, 0.1f);
    // An amount of 0.00001 would give a spacing of 100,000, so it is capped at 1.
    EXPECT_EQ(state.m_EmitSpacing, 1.0f);
}

TEST(EmissionModule, AWrappedStepCountsBothPiecesAndTheBurstsOfEach)
{
    EmissionModule module;
    // A linear rate of 100 at the cycle's start to 300 at its end.
    module.rate.minMaxState = kMinMaxCurveCurve;
    dynamic_array<Keyframe>& keys = module.rate.maxCurve.GetKeys();
    keys.clear();
    Keyframe start(0.0f, 100.0f), end(1.0f, 300.0f);
    start.outSlope = start.inSlope = end.outSlope = end.inSlope = 200.0f;
    keys.push_back(start);
    keys.push_back(end);
    module.rate.maxCurve.InvalidateCache();
    module.m_BurstCount = 4;
    // The step covers 4.9 to 5 and 0 to 0.1. The bursts at 0.05 and 5 fall inside; the one at 0.1
    // sits on the open end and is left out, and 4.89 is already past.
    SetBurst(module, 0, 0.05f, 5, 5);
    SetBurst(module, 1, 5.0f, 7, 7);
    SetBurst(module, 2, 0.1f, 11, 11);
    SetBurst(module, 3, 4.89f, 13, 13);
    module.Validate();

    ParticleEmissionState state;
    // Each piece takes the rate at its own end: 0.1 s is 0.02 of the cycle, where the curve gives
    // 104, and the cycle's end gives 300.
    Step step = Emit(module, state, 4.9f, 0.1f, 0.2f);
    // 0.1 * rate(0.02) + 0.1 * rate(1) = 10.4 + 30.
    EXPECT_EQ(step.rate, 40);
    EXPECT_NEAR(state.m_ToEmitFraction, 0.4f, 1e-3f);
    EXPECT_EQ(step.total, 40 + 5 + 7);
}

TEST(EmissionModule, ABurstAtZeroFiresOnTheFirstStep)
{
    EmissionModule module;
    SetConstantRate(module, 0.0f);
    module.m_BurstCount = 1;
    SetBurst(module, 0, 0.0f, 12, 12);
    ParticleEmissionState state;
    EXPECT_EQ(Emit(module, state, 0.0f, 0.02f, 0.02f).total, 12);
    // A step owns its start but not its end, so neighbouring steps don't fire the same burst
    // twice.
    EXPECT_EQ(Emit(module, state, 0.02f, 0.04f, 0.02f).total, 0);
    // And again at the start of the next cycle.
    EXPECT_EQ(Emit(module, state, 4.99f, 0.01f, 0.02f).total, 12);
}

TEST(EmissionModule, RandomBurstCountsStayInsideTheirRange)
{
    struct Case
    {
        uint16_t minCount, maxCount;
        // The upper count is left out of the draw: 10 to 20 gives 10 to 19. Swapped counts run
        // down from the first instead, 20 to 11, and equal ones give that number.
        int32_t lowest, highest;
    };
    // The second case is data changed after validation.
    const Case cases[] = {{10, 20, 10, 19}, {20, 10, 11, 20}, {7, 7, 7, 7}};
    for (const Case& c : cases)
    {
        EmissionModule module;
        module.InitRandom(1234);
        module.m_BurstCount = 1;
        SetBurst(module, 0, 0.0f, c.minCount, c.maxCount);
        int32_t lowest = 1000, highest = -1;
        for (int i = 0; i < 2000; ++i)
        {
            int32_t count = module.CountBursts(module.GetRandom(), 0.0f, 1.0f);
            lowest = std::min(lowest, count);
            highest = std::max(highest, count);
        }
        EXPECT_EQ(lowest, c.lowest) << c.minCount << " " << c.maxCount;
        EXPECT_EQ(highest, c.highest) << c.minCount << " " << c.maxCount;
    }
}

TEST(EmissionModule, ValidationClampsRateTimesAndCounts)
{
    EmissionModule module;
    module.rate.scalar = -4.0f;
    module.m_BurstCount = 200;
    // A maximum below its minimum is raised to it, so 10 becomes 20.
    SetBurst(module, 0, -1.0f, 20, 10);
    SetBurst(module, 3, std::numeric_limits<float>::quiet_NaN(), 5, 6);
    module.Validate();
    EXPECT_EQ(module.rate.scalar, 0.0f);
    EXPECT_TRUE(module.rate.isOptimized);
    EXPECT_EQ(module.GetBurstCount(), 4);
    EXPECT_EQ(module.m_BurstTimes[0], 0.0f);
    EXPECT_EQ(module.m_BurstMaxCounts[0], 20);
    EXPECT_EQ(module.m_BurstTimes[3], 0.0f);
    EXPECT_EQ(module.m_BurstMaxCounts[3], 6);
}

TEST(EmissionModule, ByDistanceFollowsTheEmitterAndEmitsNothingAtRest)
{
    EmissionModule module;
    module.m_Type = EmissionModule::kEmitByDistance;
    SetConstantRate(module, 4.0f);
    module.m_BurstCount = 1;
    SetBurst(module, 0, 0.0f, 9, 9);
    ParticleEmissionState state;
    state.m_EmitSpacing = 0.5f;
    Step step = Emit(module, state, 0.0f, 0.5f, 0.5f);
    EXPECT_EQ(step.total, 0) << "no bursts by distance";
    EXPECT_EQ(state.m_EmitSpacing, 1.0f);

    // Speed is the length of (3, 0, 4), which is 5; over 0.5 s that is 2.5 units, and 4 per unit
    // gives 10.
    step = Emit(module, state, 0.5f, 1.0f, 0.5f, 5.0f, Vector3f(3.0f, 0.0f, 4.0f));
    EXPECT_EQ(step.total, 10);
    EXPECT_FLOAT_EQ(state.m_EmitSpacing, 0.1f);
}

TEST(EmissionModule, RatesThatAreNotNumbersEmitNothingAndHugeRatesStayCountable)
{
    EmissionModule module;
    ParticleEmissionState state;
    module.rate.scalar = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Emit(module, state, 0.0f, 1.0f, 1.0f).total, 0);
    module.rate.scalar = -5.0f;
    EXPECT_EQ(Emit(module, state, 1.0f, 2.0f, 1.0f).total, 0);
    module.rate.scalar = std::numeric_limits<float>::infinity();
    Step step = Emit(module, state, 2.0f, 3.0f, 1.0f);
    EXPECT_GT(step.rate, 0);
    // An infinite or NaN carry would spoil later steps, so the fraction has to stay finite even
    // when the rate isn't.
    EXPECT_TRUE(std::isfinite(state.m_ToEmitFraction));
}

TEST(EmissionModule, InitRandomSeedsFromTheSystemSeedOrTheCounter)
{
    EmissionModule module;
    module.InitRandom(77);
    Rand expected(77);
    EXPECT_EQ(module.m_Random.w, expected.w);
    // Seed 0 asks for the next value of a counter, so two resets in a row get seeds one apart; x
    // holds the seed itself.
    module.InitRandom(0);
    uint32_t first = module.m_Random.x;
    module.InitRandom(0);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(module.m_Random.x, first + 1);
}
