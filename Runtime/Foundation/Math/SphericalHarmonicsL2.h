#pragma once

#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"

// Second-order spherical harmonics, 27 floats channel-major: coefficients
// 0-8 of red, then green, then blue. Within a channel: 0 constant, 1 y, 2 z,
// 3 x, 4 xy, 5 yz, 6 the z^2 term, 7 xz, 8 x^2 - y^2.
struct SphericalHarmonicsL2
{
    enum
    {
        kCoeffCount = 9,
        kColorChannelCount = 3,
        kFloatCount = kCoeffCount * kColorChannelCount,
    };

    float sh[kFloatCount];

    SphericalHarmonicsL2() { SetZero(); }

    float& GetCoefficient(int channel, int coefficient) { return sh[channel * kCoeffCount + coefficient]; }
    float GetCoefficient(int channel, int coefficient) const
    {
        return sh[channel * kCoeffCount + coefficient];
    }

    void SetZero();
    void Add(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    void AddAmbientLight(const ColorRGBA& color);
    void AddDirectionalLight(const Vector3f& unitDirection, const ColorRGBA& color);
    // channels[c] holds (c0, c3, c1, c2) of channel c.
    void AddWeightedL1(const Vector4f channels[3], float weight);

    bool operator==(const SphericalHarmonicsL2& other) const;
    bool operator!=(const SphericalHarmonicsL2& other) const { return !(*this == other); }
};
static_assert(sizeof(SphericalHarmonicsL2) == 27 * sizeof(float), "27 packed floats");

// channels[c] holds (c0, c3, c1, c2); coefficients 4-8 become 0.
void ConvertL1ToSphericalHarmonicsL2(const Vector4f channels[3], SphericalHarmonicsL2& out);
