#pragma once

class GfxDevice;

// The 27 spherical-harmonics coefficients of an object (9 per colour
// channel, k0 to k8) and their seven shader vectors.
struct SHProperties
{
    float coefficients[27] = {};

    // Writes orvex_SHAr/g/b = (k3, k1, k2, k0 - k6), orvex_SHBr/g/b =
    // (k4, k5, 3 k6, k7) and orvex_SHC = (k8 of red, green, blue, 1).
    void Apply(GfxDevice& device) const;
};
