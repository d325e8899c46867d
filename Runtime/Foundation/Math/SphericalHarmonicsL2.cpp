/*
 * Accumulates lighting into the 27 coefficients. Ambient light, directional lights and other
 * coefficient sets are added on top of what is there, so a fresh sum starts from SetZero or a new
 * object. First-order data is widened by ConvertL1ToSphericalHarmonicsL2 and then takes the same
 * AddWeighted path as full data.
 */
#include "Runtime/Foundation/Math/SphericalHarmonicsL2.h"

void SphericalHarmonicsL2::SetZero()
{
    for (float& value : sh)
        value = 0.0f;
}

void SphericalHarmonicsL2::Add(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i];
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i] * weight;
}

// Ambient light is equal in all directions, so only coefficient 0 changes; the colour goes in
// unscaled and its alpha is not read.
void SphericalHarmonicsL2::AddAmbientLight(const ColorRGBA& color)
{
    for (int channel = 0; channel < kColorChannelCount; ++channel)
        GetCoefficient(channel, 0) += color[channel];
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& d, const ColorRGBA& color)
{
    // The z^2 term subtracts a plain 1/3, which is right only when d has length 1.
    const float basis[kCoeffCount] = {
        0.2820948f,
        -0.9772050f * d.y,
        0.9772050f * d.z,
        -0.9772050f * d.x,
        1.0925485f * d.x * d.y,
        -1.0925485f * d.y * d.z,
        0.9461747f * (d.z * d.z - 1.0f / 3.0f),
        -1.0925485f * d.x * d.z,
        0.5462742f * (d.x * d.x - d.y * d.y),
    };
    // Convolution with the clamped-cosine lobe, per band.
    const float weights[kCoeffCount] = {0.28209478f,  -0.32573497f, 0.32573497f,  -0.32573497f, 0.27313709f,
                                        -0.27313709f, 0.078847893f, -0.27313709f, 0.13656855f};
    // 16 pi / 17 normalises the lobe so that the brightest direction gets the colour.
    const float kNormalization = 2.956793f;
    for (int channel = 0; channel < kColorChannelCount; ++channel)
    {
        // For a channel value of 1, coefficient 0 gains 2.956793 * 0.2820948 * 0.28209478, about
        // 0.235, whatever the direction.
        float value = color[channel] * kNormalization;
        for (int k = 0; k < kCoeffCount; ++k)
            GetCoefficient(channel, k) += value * basis[k] * weights[k];
    }
}

void SphericalHarmonicsL2::AddWeightedL1(const Vector4f channels[3], float weight)
{
    SphericalHarmonicsL2 converted;
    ConvertL1ToSphericalHarmonicsL2(channels, converted);
    AddWeighted(converted, weight);
}

// Exact comparison: a rounding difference in one float, or a NaN, makes the sets unequal.
bool SphericalHarmonicsL2::operator==(const SphericalHarmonicsL2& other) const
{
    for (int i = 0; i < kFloatCount; ++i)
        if (sh[i] != other.sh[i])
            return false;
    return true;
}

void ConvertL1ToSphericalHarmonicsL2(const Vector4f channels[3], SphericalHarmonicsL2& out)
{
    out.SetZero();
    for (int channel = 0; channel < SphericalHarmonicsL2::kColorChannelCount; ++channel)
    {
        // The vector's y, z and w carry the x, y and z terms, which sit at 3, 1 and 2 in the
        // target.
        out.GetCoefficient(channel, 0) = channels[channel].x;
        out.GetCoefficient(channel, 3) = channels[channel].y;
        out.GetCoefficient(channel, 1) = channels[channel].z;
        out.GetCoefficient(channel, 2) = channels[channel].w;
    }
}
