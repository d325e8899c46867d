#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Gradient.h"
#include "Runtime/Particles/ParticleReadContext.h"
#include "Runtime/Serialize/MathTransfers.h"

class PPtrRemap;

enum MinMaxGradientState
{
    kMinMaxGradientColor = 0,
    kMinMaxGradientGradient = 1,
    kMinMaxGradientTwoColors = 2,
    kMinMaxGradientTwoGradients = 3,
};

// A normalized time as a 16-bit gradient time: 0 at or below 0 (and for
// NaN), 65535 above 1.
inline uint32_t GradientTimeFromNormalized(float t)
{
    if (!(t > 0.0f))
        return 0;
    if (t > 1.0f)
        return 65535;
    return static_cast<uint32_t>(t * 65535.0f + 0.5f);
}

// c0 + ((c1 - c0) * weight) / 256 per channel, two channels per 32-bit step
// (red with blue, green with alpha); weight 0 to 256.
inline ColorRGBA32 LerpColorRGBA32(ColorRGBA32 from, ColorRGBA32 to, uint32_t weight)
{
    uint32_t c0 = from.GetUInt32();
    uint32_t c1 = to.GetUInt32();
    uint32_t rb0 = c0 & 0x00FF00FFu;
    uint32_t rb1 = c1 & 0x00FF00FFu;
    uint32_t ga0 = (c0 >> 8) & 0x00FF00FFu;
    uint32_t ga1 = (c1 >> 8) & 0x00FF00FFu;
    uint32_t redBlue = (rb0 + (((rb1 - rb0) * weight) >> 8)) & 0x00FF00FFu;
    uint32_t greenAlpha = ((c0 & 0xFF00FF00u) + (ga1 - ga0) * weight) & 0xFF00FF00u;
    return ColorRGBA32(redBlue | greenAlpha);
}

// The gradient's colour at a 16-bit time straight from its keys.
ColorRGBA32 EvaluateGradient(const Gradient& gradient, uint32_t time);

// The colour at a 16-bit time from a baked table; fewer than two entries
// give opaque white.
inline ColorRGBA32 EvaluateBakedGradient(const GradientTable& table, uint32_t time)
{
    uint32_t count = table.count < 16u ? table.count : 16u;
    if (count < 2)
        return ColorRGBA32(0xFFFFFFFFu);
    if (time < table.times[0])
        time = table.times[0];
    if (time > table.times[count - 1])
        time = table.times[count - 1];
    // The segment is the number of inner entry times below the time. The
    // times ascend, so this is where a search from the start would stop; a
    // count of comparisons takes no branch on the time, which for particles
    // of random ages the processor could not foresee.
    uint32_t k = 0;
    for (uint32_t entry = 1; entry + 1 < count; ++entry)
        k += table.times[entry] < time ? 1u : 0u;
    uint32_t weight = (table.reciprocals[k + 1] * (time - table.times[k])) >> 16;
    return LerpColorRGBA32(ColorRGBA32(table.colors[k]), ColorRGBA32(table.colors[k + 1]), weight);
}

// A particle colour: one colour, a gradient over normalized time, or a
// random blend of two of either. Reading builds nothing; modules bake the
// gradients into scratch tables at the start of an update.
struct MinMaxGradient
{
    Gradient maxGradient;
    Gradient minGradient;
    ColorRGBA32 minColor;
    ColorRGBA32 maxColor;
    int16_t minMaxState;

    MinMaxGradient();

    static const char* GetTypeString() { return "MinMaxGradient"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // "maxGradient" into tables[0]; in mode 3 also "minGradient" into tables[1].
    void BakeGradients(GradientTable tables[2]) const;

    // The colour at normalized time t with the random byte b, from the keys.
    ColorRGBA32 Evaluate(float t, uint8_t b) const
    {
        switch (minMaxState)
        {
        case kMinMaxGradientTwoColors:
            return LerpColorRGBA32(minColor, maxColor, b);
        case kMinMaxGradientGradient:
            return EvaluateGradient(maxGradient, GradientTimeFromNormalized(t));
        case kMinMaxGradientTwoGradients:
        {
            uint32_t time = GradientTimeFromNormalized(t);
            return LerpColorRGBA32(EvaluateGradient(minGradient, time), EvaluateGradient(maxGradient, time),
                                   b);
        }
        default:
            return maxColor;
        }
    }

    // The same from the tables BakeGradients filled.
    ColorRGBA32 EvaluateBaked(const GradientTable tables[2], float t, uint8_t b) const
    {
        switch (minMaxState)
        {
        case kMinMaxGradientTwoColors:
            return LerpColorRGBA32(minColor, maxColor, b);
        case kMinMaxGradientGradient:
            return EvaluateBakedGradient(tables[0], GradientTimeFromNormalized(t));
        case kMinMaxGradientTwoGradients:
        {
            uint32_t time = GradientTimeFromNormalized(t);
            return LerpColorRGBA32(EvaluateBakedGradient(tables[1], time),
                                   EvaluateBakedGradient(tables[0], time), b);
        }
        default:
            return maxColor;
        }
    }
};

template <class TransferFunction> void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
        return;
    else
    {
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
            minMaxState = ValidatedMinMaxState(minMaxState, "A particle gradient");
    }
}
