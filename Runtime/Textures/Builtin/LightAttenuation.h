#pragma once

// The attenuation of point and spot lights over the normalised squared
// distance d (0 at the light, 1 at its range): 1 / (1 + 25 d), faded
// linearly to 0 over the last part of the range, 0 beyond it.
inline float LightAttenuationCurve(float d)
{
    if (d > 1.0f)
        return 0.0f;
    const float value = 1.0f / (1.0f + 25.0f * d);
    if (d < 0.64f)
        return value;
    return value * (1.0f - (d - 0.64f) / 0.36f);
}
