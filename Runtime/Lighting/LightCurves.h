#pragma once

#include <cstdint>

#include "Runtime/Textures/Builtin/LightAttenuation.h"

// 1 / (1 + 25 d^2 / range^2): the attenuation the per-object light scores
// use (without the fade near the range that LightAttenuationCurve adds).
inline float LightAttenuationAtDistance(float squaredDistance, float range)
{
    return 1.0f / (1.0f + 25.0f * squaredDistance / (range * range));
}

// The score offset of a render mode: 0 automatic, +1000 important, -1000 not
// important. The per-object choice relies on the gap to keep lights of
// different modes apart; an unknown mode counts as automatic.
inline float LightRenderModeBias(int32_t renderMode)
{
    constexpr float kBias[3] = {0.0f, 1000.0f, -1000.0f};
    return renderMode >= 0 && renderMode < 3 ? kBias[renderMode] : 0.0f;
}
