/*
 * Turns one step of a system's cycle into a whole number of particles. Emit multiplies the rate by
 * elapsed time or travelled distance, adds the fraction carried in the emission state, takes the
 * whole part and keeps the rest for the next step. In time mode CountBursts then adds the bursts
 * the step passed. Validate establishes the ranges of the rate and the bursts in use.
 */
#include "Runtime/Particles/Modules/EmissionModule.h"

#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
// max(x, 0), with NaN as 0.
float NonNegative(float x)
{
    return x > 0.0f ? x : 0.0f;
}

// Far beyond any particle budget, and well inside int32.
const float kMaxParticlesPerStep = 1.0e9f;
} // namespace

EmissionModule::EmissionModule()
    : ParticleSystemModule(true), m_Type(kEmitByTime), m_BurstCount(0), m_Random(0)
{
    for (int i = 0; i < kMaxNumBursts; ++i)
    {
        m_BurstTimes[i] = 0.0f;
        m_BurstMinCounts[i] = 30;
        m_BurstMaxCounts[i] = 30;
    }
    rate.scalar = 1.0f;
}

void EmissionModule::Validate()
{
    rate.scalar = NonNegative(rate.scalar);
    // Must follow the clamp: the readers of the fast forms do not multiply by the scalar, so it
    // has to be built into them.
    rate.RebuildOptimizedCurves();
    for (int i = 0; i < GetBurstCount(); ++i)
    {
        m_BurstTimes[i] = NonNegative(m_BurstTimes[i]);
        if (m_BurstMaxCounts[i] < m_BurstMinCounts[i])
            m_BurstMaxCounts[i] = m_BurstMinCounts[i];
    }
}

void EmissionModule::InitRandom(uint32_t randomSeed)
{
    m_Random.SetSeed(randomSeed != 0 ? randomSeed : NextAutoRandomSeed());
}

void EmissionModule::Emit(ParticleEmissionState& state, int32_t& total, int32_t& rateCount, Rand& random,
                          const Vector3f& emitterVelocity, float fromTime, float toTime, float deltaTime,
                          float cycleDuration)
{
    float r = random.GetFloat();
    float amount;
    float lo = NonNegative(fromTime);
    float hi = NonNegative(toTime);
    bool wrapped = false;
    if (m_Type != kEmitByTime)
        amount =
            NonNegative(rate.Evaluate(toTime / cycleDuration, r)) * deltaTime * Magnitude(emitterVelocity);
    else
    {
        // A wrapped step is two pieces. With a cycle of 5, a step from 4.8 to 0.1 and a constant
        // rate of 10, the start gives 0.1 × 10 and the tail 0.2 × 10, 3 particles together.
        float end = hi;
        amount = 0.0f;
        if (hi < lo)
        {
            wrapped = true;
            amount = hi * NonNegative(rate.Evaluate(hi / cycleDuration, r));
            end = cycleDuration;
        }
        amount += (end - lo) * NonNegative(rate.Evaluate(end / cycleDuration, r));
    }

    state.m_EmitSpacing = amount >= 1e-4f ? 1.0f / amount : 1.0f;
    // An infinite rate or a damaged carry must not turn into an undefined count.
    float sum = NonNegative(amount + state.m_ToEmitFraction);
    if (sum > kMaxParticlesPerStep)
        sum = kMaxParticlesPerStep;
    int32_t count = static_cast<int32_t>(sum);
    // A sum of 2.7 emits 2 and carries 0.7, so low rates still emit over several steps.
    state.m_ToEmitFraction = sum - static_cast<float>(count);
    total = rateCount = count;

    // Bursts are tied to cycle times, so emission by distance has none.
    if (m_Type != kEmitByTime)
        return;
    float upper = hi;
    if (wrapped)
    {
        total += CountBursts(random, 0.0f, hi);
        // The range excludes its upper end; the small margin lets a burst placed exactly at the
        // cycle's end fire.
        upper = cycleDuration + 1e-4f;
    }
    total += CountBursts(random, lo, upper);
}

int32_t EmissionModule::CountBursts(Rand& random, float lo, float hi) const
{
    int32_t count = 0;
    for (int i = 0; i < GetBurstCount(); ++i)
    {
        float time = m_BurstTimes[i];
        // Half-open, so a burst on the boundary of two adjoining steps counts once. A NaN time
        // fails the test.
        if (!(lo <= time && time < hi))
            continue;
        count += random.RangeInt(m_BurstMinCounts[i], m_BurstMaxCounts[i]);
    }
    return count;
}

ORVEX_INSTANTIATE_TRANSFER(EmissionModule);
