#pragma once

#include <cstdint>

#include "Runtime/Particles/Curves/MinMaxGradient.h"

// A gradient of five colour keys and four alpha keys at different times: its
// evaluation table merges them into seven entries. Shared by the gradient
// tests and the curve and module benchmarks.
inline MinMaxGradient FiveKeyGradient()
{
    MinMaxGradient gradient;
    gradient.minMaxState = kMinMaxGradientGradient;
    Gradient& g = gradient.maxGradient;
    g.m_NumColorKeys = 5;
    g.m_NumAlphaKeys = 4;
    const ColorRGBA32 colors[5] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 200, 0, 230),
                                   ColorRGBA32(20, 255, 40, 128), ColorRGBA32(0, 40, 255, 60),
                                   ColorRGBA32(90, 0, 90, 0)};
    const uint16_t colorTimes[5] = {0, 9000, 30000, 52000, 65535};
    const uint16_t alphaTimes[4] = {0, 20000, 45000, 65535};
    for (int i = 0; i < 5; ++i)
    {
        g.m_Keys[i] = colors[i];
        g.m_ColorTimes[i] = colorTimes[i];
    }
    for (int i = 0; i < 4; ++i)
        g.m_AlphaTimes[i] = alphaTimes[i];
    return gradient;
}
