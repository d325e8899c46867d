/*
 * Checks the coefficients that SphericalHarmonicsL2 accumulates from directional, ambient and L1
 * input. GetCoefficient takes the color channel first and the coefficient second, and the expected
 * values are products of intensity, basis value and band weight written out by hand.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/SphericalHarmonicsL2.h"

TEST(SphericalHarmonicsTests, DirectionalLightAlongZ)
{
    SphericalHarmonicsL2 sh;
    sh.AddDirectionalLight(Vector3f(0, 0, 1), ColorRGBA(1, 0.5f, 0, 1));
    const float v = 2.956793f;
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 0), v * 0.2820948f * 0.28209478f);
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 2), v * 0.9772050f * 0.32573497f);
    // With z = 1 the factor z * z - 1/3 is 2/3.
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 6), v * 0.9461747f * (1.0f - 1.0f / 3.0f) * 0.078847893f);
    // These basis functions contain x or y as a factor, so they vanish along z.
    for (int k : {1, 3, 4, 5, 7})
        EXPECT_EQ(sh.GetCoefficient(0, k), 0.0f) << k;
    EXPECT_FLOAT_EQ(sh.GetCoefficient(1, 0), 0.5f * sh.GetCoefficient(0, 0));
    EXPECT_EQ(sh.GetCoefficient(2, 0), 0.0f);
}

TEST(SphericalHarmonicsTests, DirectionalLightSignsFollowTheBasis)
{
    SphericalHarmonicsL2 sh;
    Vector3f d = Normalize(Vector3f(1, 1, 0));
    sh.AddDirectionalLight(d, ColorRGBA(1, 1, 1, 1));
    // Both the basis and the band weight of coefficient 1 are negative.
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 1), 2.956793f * (-0.9772050f * d.y) * -0.32573497f);
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 4), 2.956793f * (1.0925485f * d.x * d.y) * 0.27313709f);
    // Equal x and y make coefficients 1 and 3 match and cancel x * x - y * y in coefficient 8, up
    // to rounding.
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 1), sh.GetCoefficient(0, 3));
    EXPECT_NEAR(sh.GetCoefficient(0, 8), 0.0f, 1e-7f);
}

TEST(SphericalHarmonicsTests, L1ConversionAndWeightedSums)
{
    const Vector4f channels[3] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    SphericalHarmonicsL2 converted;
    ConvertL1ToSphericalHarmonicsL2(channels, converted);
    // The vector holds the constant term, then x, y and z, which go to coefficients 0, 3, 1 and 2.
    EXPECT_EQ(converted.GetCoefficient(1, 0), 5.0f);
    EXPECT_EQ(converted.GetCoefficient(1, 3), 6.0f);
    EXPECT_EQ(converted.GetCoefficient(1, 1), 7.0f);
    EXPECT_EQ(converted.GetCoefficient(1, 2), 8.0f);
    EXPECT_EQ(converted.GetCoefficient(1, 4), 0.0f);

    SphericalHarmonicsL2 sum;
    sum.AddAmbientLight(ColorRGBA(1, 2, 3, 4));
    sum.AddWeightedL1(channels, 0.5f);
    // Ambient light adds 3 unscaled, and the weighted vector adds 9 * 0.5 = 4.5.
    EXPECT_EQ(sum.GetCoefficient(2, 0), 3.0f + 4.5f);
    EXPECT_EQ(sum.GetCoefficient(2, 2), 6.0f);

    SphericalHarmonicsL2 doubled;
    doubled.Add(converted);
    doubled.AddWeighted(converted, 1.0f);
    EXPECT_EQ(doubled.GetCoefficient(0, 3), 4.0f);
}
