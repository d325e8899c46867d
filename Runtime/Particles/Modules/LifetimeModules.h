#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Curves/MinMaxGradient.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

class Matrix4x4f;
class ParticleArrays;
struct ColorRGBA32;
struct ParticlePlaybackSettings;
struct ParticlePlaybackState;

// The settings of the modules that act on particles over their lives. Each
// module keeps its whole stored form, so a system reads and writes back
// equal; the per-particle work of each lives with the module's update.
// Every module here is disabled at construction.

// Type-tree meta flag of the vector-valued "range" nodes.

// The speed limit, per axis or on the speed, and how much of the excess is
// removed per 1/30 s.
class ClampVelocityModule : public ParticleSystemModule
{
public:
    ClampVelocityModule();
    static const char* GetTypeString() { return "ClampVelocityModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // "dampen" to [0, 1]; the four limits at least 0 with their fast forms rebuilt.
    void Validate();
    // Limits the total velocity of the particles in [first, end); the excess
    // left over is braked the same whatever the step size.
    void Update(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
                ParticleArrays& particles, size_t first, size_t end, float deltaTime) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve magnitude;
    bool inWorldSpace;
    bool separateAxis;
    float dampen;
};

// The share of the emitter's velocity a particle inherits over its life:
// 0 at birth only, 1 the emitter's current velocity.
class InheritVelocityModule : public ParticleSystemModule
{
public:
    InheritVelocityModule();
    static const char* GetTypeString() { return "InheritVelocityModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // Adds the inherited velocity of the step to the animated velocities;
    // nothing when the particles live in the emitter's space.
    void Update(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
                ParticleArrays& particles, size_t first, size_t end) const;

    int32_t m_Mode;
    MinMaxCurve m_Curve;
};

// Velocity added over a particle's life, per axis.
class VelocityModule : public ParticleSystemModule
{
public:
    VelocityModule();
    static const char* GetTypeString() { return "VelocityModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // Adds the curves' velocity at each particle's age to its animated velocity.
    void Update(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
                ParticleArrays& particles, size_t first, size_t end) const;
    // The closed form over every particle's age so far: the integrated
    // displacement onto the positions, the current value onto the animated
    // velocities.
    void Integrate(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
                   ParticleArrays& particles) const;
    // The box of displacements the curves can add over `time` seconds;
    // world-space curves carried by `matrix` without its translation.
    void ComputeBounds(Vector3f& boxMin, Vector3f& boxMax, const Matrix4x4f& matrix, float time) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace;
};

// Acceleration per axis over a particle's life.
class ForceModule : public ParticleSystemModule
{
public:
    ForceModule();
    static const char* GetTypeString() { return "ForceModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // Accelerates the particles in [first, end) over deltaTime.
    void Update(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
                ParticleArrays& particles, size_t first, size_t end, float deltaTime);
    // Adds to every particle the velocity and displacement the force caused
    // over its age so far (curves that fit the integrable forms, without
    // randomizePerFrame).
    void ApplyIntegrated(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
                         ParticleArrays& particles) const;
    // The box of displacements the force can cause over a life of `lifetime`
    // seconds; world-space forces carried by worldToLocal without translation.
    void GetPositionBounds(Vector3f& boxMin, Vector3f& boxMax, const Matrix4x4f& worldToLocal,
                           float lifetime) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace;
    bool randomizePerFrame;
    // Used only with randomizePerFrame; never reseeded.
    Rand m_Random;
};

// A zone's strength factor at a time since the scene was loaded:
// 1 + magnitude × (cos a + cos 0.375a + cos 0.05a) × 0.333, a = T × pi × frequency.
float ForceZonePulse(float magnitude, float frequency, float timeSinceSceneLoad);

// The scene's force zones, scaled by one factor.
class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule();
    static const char* GetTypeString() { return "ExternalForcesModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // Main thread, before the update job: sizes the state's zone records to
    // the scene's zones, then fills them from the zones' transforms and the
    // time since the scene was loaded.
    static void PrepareZones(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state);
    static void FillZones(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state);
    // Main thread, after the update job.
    static void ReleaseZones(ParticlePlaybackState& state);
    // Applies the prepared zones to the particles in [first, end); reads
    // only the state.
    void Update(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
                ParticleArrays& particles, size_t first, size_t end, float deltaTime) const;

    float multiplier;
};

// Colour over a particle's normalized age.
class ColorModule : public ParticleSystemModule
{
public:
    ColorModule();
    static const char* GetTypeString() { return "ColorModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // Multiplies the output colours of the particles in [first, end).
    void Update(const ParticleArrays& particles, ColorRGBA32* colors, size_t first, size_t end) const;

    MinMaxGradient gradient;
};

// Colour over the speed, mapped from "range".
class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule();
    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // range.x at most range.y - 0.001.
    void Validate();
    // Multiplies the output colours of the particles in [first, end).
    void Update(const ParticleArrays& particles, ColorRGBA32* colors, size_t first, size_t end) const;

    MinMaxGradient gradient;
    Vector2f range;
};

// Size over a particle's normalized age.
class SizeModule : public ParticleSystemModule
{
public:
    SizeModule();
    static const char* GetTypeString() { return "SizeModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // Multiplies the render sizes of the particles in [first, end); never below 0.
    void Apply(const ParticleArrays& particles, float* sizes, size_t first, size_t end) const;

    MinMaxCurve curve;
};

// Size over the speed, mapped from "range".
class SizeBySpeedModule : public ParticleSystemModule
{
public:
    SizeBySpeedModule();
    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // range.x lowered to range.y - 0.001 when larger.
    void CheckConsistency();
    void Apply(const ParticleArrays& particles, float* sizes, size_t first, size_t end) const;

    MinMaxCurve curve;
    Vector2f range;
};

// Angular speed over a particle's life (radians per second); "curve" is
// the z axis.
class RotationModule : public ParticleSystemModule
{
public:
    RotationModule();
    static const char* GetTypeString() { return "RotationModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // Adds to the rotational speeds of the particles in [first, end), turned
    // the way each particle started; nothing without rotational speeds.
    void Update(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
                ParticleArrays& particles, size_t first, size_t end, float randomizeRotationDirection) const;
    // Adds the rotation turned over every particle's age so far.
    void IntegrateRotation(const ParticlePlaybackState& state, ParticleArrays& particles,
                           float randomizeRotationDirection) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve;
    bool separateAxes;
};

// Angular speed over the speed, mapped from "range".
class RotationBySpeedModule : public ParticleSystemModule
{
public:
    RotationBySpeedModule();
    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // range.y raised to range.x + 0.001 when not larger.
    void CheckConsistency();
    void Update(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
                ParticleArrays& particles, size_t first, size_t end, float randomizeRotationDirection) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve;
    bool separateAxes;
    Vector2f range;
};

// Texture-sheet animation: which tile of the sheet a particle shows.
class UVModule : public ParticleSystemModule
{
public:
    UVModule();
    static const char* GetTypeString() { return "UVModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // The frame scalar to [0, 1]; tiles and cycles below 2 become 1 (cycles
    // truncated); the animation type to [0, 1]; the row to the sheet.
    void CheckConsistency();
    // Writes each particle's place in the sheet, a fraction in [0, 1).
    void Apply(const ParticleArrays& particles, float* frames, size_t first, size_t end) const;

    MinMaxCurve frameOverTime;
    int32_t tilesX;
    int32_t tilesY;
    int32_t animationType;
    int32_t rowIndex;
    float cycles;
    bool randomRow;
};

template <class TransferFunction> void ClampVelocityModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
        if constexpr (TransferFunction::kIsReading)
            Validate();
    }
}

template <class TransferFunction> void InheritVelocityModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_Curve, "m_Curve");
    }
}

template <class TransferFunction> void VelocityModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }
}

template <class TransferFunction> void ForceModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }
}

template <class TransferFunction> void ExternalForcesModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
        transfer.Transfer(multiplier, "multiplier");
}

template <class TransferFunction> void ColorModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
        transfer.Transfer(gradient, "gradient");
}

template <class TransferFunction> void ColorBySpeedModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range", kVectorFieldFlag);
        if constexpr (TransferFunction::kIsReading)
            Validate();
    }
}

template <class TransferFunction> void SizeModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
        transfer.Transfer(curve, "curve");
}

template <class TransferFunction> void SizeBySpeedModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range");
        if constexpr (TransferFunction::kIsReading)
            CheckConsistency();
    }
}

template <class TransferFunction> void RotationModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
    }
}

template <class TransferFunction> void RotationBySpeedModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
        transfer.Transfer(range, "range");
        if constexpr (TransferFunction::kIsReading)
            CheckConsistency();
    }
}

template <class TransferFunction> void UVModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.Transfer(tilesX, "tilesX");
        transfer.Transfer(tilesY, "tilesY");
        transfer.Transfer(animationType, "animationType");
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(randomRow, "randomRow");
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
            CheckConsistency();
    }
}
