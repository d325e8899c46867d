#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ConvertingRead;

// What a system carries from one emission step to the next.
struct ParticleEmissionState
{
    // 1 / the particles of the last step's rate (1 when there were almost none).
    float m_EmitSpacing = 0.0f;
    // The fraction of a particle carried to the next step, in [0, 1).
    float m_ToEmitFraction = 0.0f;
};

// How many particles a system emits per step: a rate per second of cycle
// time or per unit of emitter travel, plus up to four bursts at cycle times.
// A system's update uses its own module (one thread at a time).
class EmissionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxNumBursts = 4;
    enum Type
    {
        kEmitByTime = 0,
        kEmitByDistance = 1,
    };

    EmissionModule();

    static const char* GetTypeString() { return "EmissionModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Rate at or above 0 with its fast forms rebuilt; for the bursts in use,
    // times at or above 0 and maximum counts at or above the minimum.
    void Validate();
    // Seeds the generator from the system's seed, or from the process-wide
    // counter when that is 0.
    void InitRandom(uint32_t randomSeed);

    // The particles of the step from fromTime to toTime of the cycle (toTime
    // below fromTime when the cycle wrapped): total with the bursts, and
    // the part due to the rate. Updates the emission state.
    void Emit(ParticleEmissionState& state, int32_t& total, int32_t& rateCount, Rand& random,
              const Vector3f& emitterVelocity, float fromTime, float toTime, float deltaTime,
              float cycleDuration);
    // Particles of the bursts in use whose times lie in [lo, hi).
    int32_t CountBursts(Rand& random, float lo, float hi) const;

    int32_t GetBurstCount() const { return m_BurstCount < kMaxNumBursts ? m_BurstCount : kMaxNumBursts; }
    Rand& GetRandom() { return m_Random; }

    int32_t m_Type;
    MinMaxCurve rate;
    float m_BurstTimes[kMaxNumBursts];
    uint16_t m_BurstMinCounts[kMaxNumBursts];
    uint16_t m_BurstMaxCounts[kMaxNumBursts];
    uint8_t m_BurstCount;
    Rand m_Random;
};

template <class TransferFunction> void EmissionModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    bool fixedBurstCounts = false;
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
        fixedBurstCounts = transfer.IsVersionSmallerOrEqual(1);
    ParticleSystemModule::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        static const char* const kMinNames[kMaxNumBursts] = {"cnt0", "cnt1", "cnt2", "cnt3"};
        static const char* const kMaxNames[kMaxNumBursts] = {"cntmax0", "cntmax1", "cntmax2", "cntmax3"};
        static const char* const kTimeNames[kMaxNumBursts] = {"time0", "time1", "time2", "time3"};
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(rate, "rate");
        for (int i = 0; i < kMaxNumBursts; ++i)
            transfer.Transfer(m_BurstMinCounts[i], kMinNames[i]);
        for (int i = 0; i < kMaxNumBursts; ++i)
            transfer.Transfer(m_BurstMaxCounts[i], kMaxNames[i]);
        for (int i = 0; i < kMaxNumBursts; ++i)
            transfer.Transfer(m_BurstTimes[i], kTimeNames[i]);
        transfer.Transfer(m_BurstCount, "m_BurstCount");
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
        {
            // Older data have fixed burst counts.
            if (fixedBurstCounts)
                for (int i = 0; i < kMaxNumBursts; ++i)
                    m_BurstMaxCounts[i] = m_BurstMinCounts[i];
            Validate();
        }
    }
}
