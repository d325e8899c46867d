/*
 * Checks the vector helpers where simple formulas fail: huge, tiny, zero and opposite inputs, and
 * tolerances at different sizes.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"

TEST(VectorTests, NormalizeRobustHandlesHugeAndZeroVectors)
{
    float inverseLength = -1;
    // The square of 1e30 is beyond the float range, so a plain sum of squares would give infinity.
    Vector3f n = NormalizeRobust(Vector3f(1e30f, 1e30f, 0), inverseLength);
    EXPECT_FLOAT_EQ(n.x, 0.70710677f);
    EXPECT_FLOAT_EQ(n.y, 0.70710677f);
    EXPECT_EQ(n.z, 0.0f);
    EXPECT_FLOAT_EQ(inverseLength, 0.70710677f / 1e30f);

    n = NormalizeRobust(Vector3f(0, 0, 0), inverseLength);
    // A zero vector has no direction, so the result is the unit y axis, and the inverse length 0
    // tells the caller so.
    EXPECT_EQ(n, Vector3f(0, 1, 0));
    EXPECT_EQ(inverseLength, 0.0f);

    // Components at or below 0.00001 count as 0.
    n = NormalizeRobust(Vector3f(0.00001f, -3, 0), inverseLength);
    EXPECT_EQ(n, Vector3f(0, -1, 0));
    EXPECT_FLOAT_EQ(inverseLength, 1.0f / 3.0f);
}

TEST(VectorTests, OrthogonalVectorIsUnitAndPerpendicular)
{
    const Vector3f inputs[] = {{0, 0, 1}, {1, 0, 0}, {0.3f, -0.8f, 0.2f}, {0.1f, 0.1f, -0.99f}};
    for (const Vector3f& v : inputs)
    {
        Vector3f o = OrthogonalVector(v);
        EXPECT_NEAR(Magnitude(o), 1.0f, 1e-6f);
        EXPECT_NEAR(Dot(o, v), 0.0f, 1e-6f);
    }
}

TEST(VectorTests, SlerpVector3RotatesDirectionAndBlendsLength)
{
    Vector3f half = SlerpVector3(Vector3f(2, 0, 0), Vector3f(0, 4, 0), 0.5f);
    // The lengths 2 and 4 blend to 3 while the direction turns 45 degrees, giving about (2.12,
    // 2.12, 0).
    EXPECT_TRUE(CompareApproximately(half, Vector3f(1, 1, 0) * (3.0f / std::sqrt(2.0f)), 1e-5f));

    // Opposite vectors turn about a perpendicular axis.
    Vector3f opposite = SlerpVector3(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), 0.5f);
    EXPECT_NEAR(Magnitude(opposite), 1.0f, 1e-5f);
    EXPECT_NEAR(opposite.x, 0.0f, 1e-5f);

    // A zero-length end falls back to linear interpolation.
    EXPECT_EQ(SlerpVector3(Vector3f(0, 0, 0), Vector3f(0, 2, 0), 0.25f), Vector3f(0, 0.5f, 0));
}

TEST(VectorTests, Vector2CompareApproximatelyUsesRelativeAndAbsoluteBounds)
{
    EXPECT_TRUE(CompareApproximately(Vector2f(0, 0), Vector2f(7e-5f, 0)));
    EXPECT_FALSE(CompareApproximately(Vector2f(0, 0), Vector2f(9e-5f, 0)));
    // The difference of about 0.0005 passes here, though 0.00009 fails at zero: the tolerance
    // grows with the size of the values.
    EXPECT_TRUE(CompareApproximately(Vector2f(1000, 0), Vector2f(1000.0005f, 0)));
    EXPECT_FALSE(CompareApproximately(Vector2f(1000, 0), Vector2f(1000.01f, 0)));
}
