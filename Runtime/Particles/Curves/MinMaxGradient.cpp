/*
 * Computes a gradient's colour at a 16-bit time from its keys, and bakes gradients into tables for
 * repeated lookups. Colour and alpha have separate key times, so each finds its own segment and
 * weight before blending. BakeGradients must run before EvaluateBaked, which expects the maximum
 * gradient in the first table and the minimum in the second.
 */
#include "Runtime/Particles/Curves/MinMaxGradient.h"

#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
// Key k and the 8-bit weight (0 to 256) of key k + 1 at the time, over
// `count` keys of at least two; times out of order weigh as 0 or 256.
void FindKeySegment(const uint16_t* times, int count, uint32_t time, int& k, int32_t& weight)
{
    uint32_t first = times[0];
    uint32_t last = times[count - 1];
    if (time > last)
        time = last;
    if (time < first)
        time = first;
    k = 0;
    // Stopping at count - 2 keeps key k + 1 inside the array. A time equal to a key's stays in the
    // segment ending there, with weight 256.
    while (k + 2 < count && times[k + 1] < time)
        ++k;
    int64_t span = static_cast<int64_t>(times[k + 1]) - times[k];
    if (span == 0)
        span = 1;
    // Needs 64 bits, as 65535 * 65536 overflows a signed 32-bit value. Time 32768 between 0 and
    // 65535 gives weight 128.
    int64_t f = ((static_cast<int64_t>(time) - times[k]) * 65536 / span) / 256;
    weight = static_cast<int32_t>(f < 0 ? 0 : (f > 256 ? 256 : f));
}

uint8_t Blend(uint8_t from, uint8_t to, int32_t weight)
{
    // The division truncates toward zero: 10 to 7 at weight 128 gives 9.
    return static_cast<uint8_t>(from + ((static_cast<int32_t>(to) - from) * weight) / 256);
}
} // namespace

ColorRGBA32 EvaluateGradient(const Gradient& gradient, uint32_t time)
{
    ColorRGBA32 result(255, 255, 255, 255);
    int colorKeys =
        gradient.m_NumColorKeys < Gradient::kMaxKeys ? gradient.m_NumColorKeys : Gradient::kMaxKeys;
    int alphaKeys =
        gradient.m_NumAlphaKeys < Gradient::kMaxKeys ? gradient.m_NumAlphaKeys : Gradient::kMaxKeys;
    // Fewer than two colour keys leave white; alpha is decided separately below and otherwise
    // stays 255.
    if (colorKeys >= 2)
    {
        int k;
        int32_t weight;
        FindKeySegment(gradient.m_ColorTimes, colorKeys, time, k, weight);
        const ColorRGBA32& c0 = gradient.m_Keys[k];
        const ColorRGBA32& c1 = gradient.m_Keys[k + 1];
        result.r = Blend(c0.r, c1.r, weight);
        result.g = Blend(c0.g, c1.g, weight);
        result.b = Blend(c0.b, c1.b, weight);
    }
    if (alphaKeys >= 2)
    {
        int k;
        int32_t weight;
        FindKeySegment(gradient.m_AlphaTimes, alphaKeys, time, k, weight);
        result.a = Blend(gradient.m_Keys[k].a, gradient.m_Keys[k + 1].a, weight);
    }
    return result;
}

MinMaxGradient::MinMaxGradient()
    : minColor(255, 255, 255, 255), maxColor(255, 255, 255, 255), minMaxState(kMinMaxGradientColor)
{
}

void MinMaxGradient::BakeGradients(GradientTable tables[2]) const
{
    maxGradient.BuildEvaluationTable(tables[0]);
    if (minMaxState == kMinMaxGradientTwoGradients)
        minGradient.BuildEvaluationTable(tables[1]);
}

ORVEX_INSTANTIATE_TRANSFER(MinMaxGradient);
