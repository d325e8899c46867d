#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Curves/MinMaxGradient.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ConvertingRead;
class ParticleArrays;
struct ParticlePlaybackSettings;
struct ParticlePlaybackState;
struct ParticleSystemEmitRequest;

// A particle's start values, the gravity modifier and the particle limit.
// The system runs it whatever its enabled flag says (and every transfer
// turns the flag on). The generator belongs to the module, so one system's
// start values do not depend on any other system.
class InitialModule : public ParticleSystemModule
{
public:
    InitialModule();

    static const char* GetTypeString() { return "InitialModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // "startLifetime"'s constant to [0.05, 100000], "startSize"'s at least 0
    // (both fast forms rebuilt), "maxNumParticles" at least 0,
    // "randomizeRotationDirection" to [0, 1].
    void Validate();
    // Seeds the generator from the system's seed, or from the process-wide
    // counter when that is 0.
    void InitRandom(uint32_t randomSeed);

    // Start values for the particles from `first` to the end of the storage:
    // at the emission matrix's translation, moving along its unit z axis
    // (the emission step applies the start speed later).
    void Start(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
               ParticleArrays& particles, const Matrix4x4f& matrix, size_t first, float cycleTime);
    // Appends the particles of a fast-forward batch that are still alive,
    // already aged; the candidates whose life has run out are dropped.
    void StartAged(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
                   ParticleArrays& particles, const ParticleSystemEmitRequest& request);
    // The first step of the per-particle chain: gravity, then the animated
    // velocity (and, with a rotation module enabled, the rotational speeds)
    // cleared for the other modules to rebuild.
    void Update(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
                ParticleArrays& particles, size_t first, size_t end, bool rotationModulesEnabled,
                float deltaTime) const;
    // Gravity times "gravityModifier" in simulation space. Without a physics
    // module (0, -9.81, 0), with a warning the first time in the process.
    Vector3f GetGravity(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state) const;

    Rand& GetRandom() { return m_Random; }

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotationX;
    MinMaxCurve startRotationY;
    MinMaxCurve startRotation;
    // Probability that a particle's start rotations change sign.
    float randomizeRotationDirection;
    float gravityModifier;
    // Read only from version-1 data; the system moves it to the inherit module.
    float inheritVelocity;
    int32_t maxNumParticles;
    bool rotation3D;
    Rand m_Random;
};

// Whether the missing-physics gravity warning has been shown in this
// process; Set answers the previous value (tests restore it).
bool GetParticleGravityWarningShown();
bool SetParticleGravityWarningShown(bool shown);

template <class TransferFunction> void InitialModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    bool legacy = false;
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
        legacy = transfer.IsVersionSmallerOrEqual(1);
    m_Enabled = true;
    ParticleSystemModule::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        transfer.Transfer(startLifetime, "startLifetime");
        transfer.Transfer(startSpeed, "startSpeed");
        transfer.Transfer(startColor, "startColor");
        transfer.Transfer(startSize, "startSize");
        transfer.Transfer(startRotationX, "startRotationX");
        transfer.Transfer(startRotationY, "startRotationY");
        transfer.Transfer(startRotation, "startRotation");
        transfer.Transfer(randomizeRotationDirection, "randomizeRotationDirection");
        transfer.Transfer(gravityModifier, "gravityModifier");
        transfer.Transfer(maxNumParticles, "maxNumParticles");
        transfer.Transfer(rotation3D, "rotation3D");
        transfer.Align();
        if (legacy)
            transfer.Transfer(inheritVelocity, "inheritVelocity");
        if constexpr (TransferFunction::kIsReading)
            Validate();
    }
}
