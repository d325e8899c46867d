#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Curves/MinMaxGradient.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Serialize/MathTransfers.h"

// The settings of the modules that act on particles over their lives. Each
// module keeps its whole stored form, so a system reads and writes back
// equal; the per-particle work of each lives with the module's update.
// Every module here is disabled at construction.

// Type-tree meta flag of the vector-valued "range" nodes.
constexpr uint32_t kParticleVectorMetaFlag = 0x200000;

// The speed limit, per axis or on the speed, and how much of the excess is
// removed per 1/30 s.
class ClampVelocityModule : public ParticleSystemModule
{
public:
    ClampVelocityModule();
    static const char* GetTypeString() { return "ClampVelocityModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // "dampen" to [0, 1]; the four limits at least 0 with their fast forms rebuilt.
    void Validate();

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
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t m_Mode;
    MinMaxCurve m_Curve;
};

// Velocity added over a particle's life, per axis.
class VelocityModule : public ParticleSystemModule
{
public:
    VelocityModule();
    static const char* GetTypeString() { return "VelocityModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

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
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace;
    bool randomizePerFrame;
    // Used only with randomizePerFrame; never reseeded.
    Rand m_Random;
};

// The scene's force zones, scaled by one factor.
class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule();
    static const char* GetTypeString() { return "ExternalForcesModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float multiplier;
};

// Colour over a particle's normalized age.
class ColorModule : public ParticleSystemModule
{
public:
    ColorModule();
    static const char* GetTypeString() { return "ColorModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    MinMaxGradient gradient;
};

// Colour over the speed, mapped from "range".
class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule();
    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // range.x at most range.y - 0.001.
    void Validate();

    MinMaxGradient gradient;
    Vector2f range;
};

// Size over a particle's normalized age.
class SizeModule : public ParticleSystemModule
{
public:
    SizeModule();
    static const char* GetTypeString() { return "SizeModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    MinMaxCurve curve;
};

// Size over the speed, mapped from "range".
class SizeBySpeedModule : public ParticleSystemModule
{
public:
    SizeBySpeedModule();
    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // range.x lowered to range.y - 0.001 when larger.
    void CheckConsistency();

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
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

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
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // range.y raised to range.x + 0.001 when not larger.
    void CheckConsistency();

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
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // The frame scalar to [0, 1]; tiles and cycles below 2 become 1 (cycles
    // truncated); the animation type to [0, 1]; the row to the sheet.
    void CheckConsistency();

    MinMaxCurve frameOverTime;
    int32_t tilesX;
    int32_t tilesY;
    int32_t animationType;
    int32_t rowIndex;
    float cycles;
    bool randomRow;
};

template <class TransferFunction>
void ClampVelocityModule::Transfer(TransferFunction& transfer)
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

template <class TransferFunction>
void InheritVelocityModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_Curve, "m_Curve");
    }
}

template <class TransferFunction>
void VelocityModule::Transfer(TransferFunction& transfer)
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

template <class TransferFunction>
void ForceModule::Transfer(TransferFunction& transfer)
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

template <class TransferFunction>
void ExternalForcesModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
        transfer.Transfer(multiplier, "multiplier");
}

template <class TransferFunction>
void ColorModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
        transfer.Transfer(gradient, "gradient");
}

template <class TransferFunction>
void ColorBySpeedModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range", kParticleVectorMetaFlag);
        if constexpr (TransferFunction::kIsReading)
            Validate();
    }
}

template <class TransferFunction>
void SizeModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
        transfer.Transfer(curve, "curve");
}

template <class TransferFunction>
void SizeBySpeedModule::Transfer(TransferFunction& transfer)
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

template <class TransferFunction>
void RotationModule::Transfer(TransferFunction& transfer)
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

template <class TransferFunction>
void RotationBySpeedModule::Transfer(TransferFunction& transfer)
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

template <class TransferFunction>
void UVModule::Transfer(TransferFunction& transfer)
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
