/*
 * Checks quaternion maths: interpolation, conversion to and from Euler angles and matrices,
 * multiplication order and look rotations. A rotation has two quaternions, q and -q, and more than
 * one Euler triple, so the Euler round trips compare what the rotations do to vectors, not the
 * numbers. Angles are in radians. Bad input is answered in different ways: a zero quaternion, a
 * logged error with zero angles, or false with the output untouched.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Testing/LogCapture.h"

namespace
{
// Rotations that agree on the three axis vectors agree on all vectors, so q and -q count as the
// same here.
bool SameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance)
{
    const Vector3f probes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const Vector3f& p : probes)
        if (!CompareApproximately(RotateVectorByQuat(a, p), RotateVectorByQuat(b, p), tolerance))
            return false;
    return true;
}

// Order names list the axis applied first; the middle axis is the one that locks.
const int kMiddleAxis[kRotationOrderCount] = {1, 2, 2, 0, 0, 1};
} // namespace

TEST(QuaternionTests, SlerpUsesSineWeightsBelowThresholdAndLerpAbove)
{
    // Two unit quaternions about z whose dot product is d.
    auto pair = [](float d, Quaternionf& q1, Quaternionf& q2)
    {
        // For this pair the dot product is cos(halfAngle), which is d itself.
        float halfAngle = std::acos(d);
        q1 = Quaternionf(0, 0, 0, 1);
        q2 = Quaternionf(0, 0, std::sin(halfAngle), std::cos(halfAngle));
    };
    Quaternionf q1, q2;
    // The switch lies between dot products of 0.94 and 0.96. Close quaternions make the divisor
    // sin(angle) small, which is why lerp takes over there.
    pair(0.94f, q1, q2);
    float angle = std::acos(Dot(q1, q2));
    Quaternionf expected =
        (q1 * std::sin((1.0f - 0.3f) * angle) + q2 * std::sin(0.3f * angle)) / std::sin(angle);
    EXPECT_EQ(Slerp(q1, q2, 0.3f), expected);

    pair(0.96f, q1, q2);
    // The straight line between two unit quaternions passes inside the unit sphere, so the lerp
    // result has to be normalised.
    EXPECT_EQ(Slerp(q1, q2, 0.3f), Normalize(q1 + (q2 - q1) * 0.3f));
}

TEST(QuaternionTests, SlerpTakesTheShorterArc)
{
    Quaternionf q = EulerToQuaternion(Vector3f(0.3f, 0.2f, 0.1f));
    // These are the same rotation with a dot product of -1. Unless one of them is negated, the
    // midpoint is the zero quaternion.
    Quaternionf result = Slerp(q, -q, 0.5f);
    EXPECT_TRUE(CompareApproximately(result, q, 1e-6f));
    EXPECT_GT(Dot(result, q), 0.0f);
}

TEST(QuaternionTests, QuaternionToEulerKnownValues)
{
    EXPECT_EQ(QuaternionToEuler(Quaternionf::identity()), Vector3f(0, 0, 0));
    Vector3f angles = QuaternionToEuler(AxisAngleToQuaternion(Vector3f(0, 1, 0), -kPI / 2), kOrderZXY);
    // A turn of -pi / 2 comes back as 2 pi - pi / 2 = 4.712389, since negative angles are wrapped
    // into one positive turn.
    EXPECT_NEAR(angles.y, 4.712389f, 1e-4f);
    EXPECT_NEAR(angles.x, 0.0f, 1e-4f);
    EXPECT_NEAR(angles.z, 0.0f, 1e-4f);
}

TEST(QuaternionTests, EulerRoundTripInEveryOrder)
{
    const Vector3f samples[] = {{0.3f, 0.5f, 0.7f}, {-1.2f, 0.4f, 2.9f}, {2.0f, -1.0f, -0.5f}};
    for (int order = 0; order < kRotationOrderCount; ++order)
        for (const Vector3f& angles : samples)
        {
            Quaternionf q = EulerToQuaternion(angles, order);
            Vector3f back = QuaternionToEuler(q, order);
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_GE(back[i], -0.0001f);
                // The accepted range is 0 to 2 pi shifted down by 0.0001, so an angle a rounding
                // error below 0 need not jump to almost a full turn.
                EXPECT_LE(back[i], 6.2830853f);
            }
            // The angles themselves may differ: a middle angle of 2.0 is beyond the pi / 2 that
            // asin can return, so an equivalent triple comes back.
            EXPECT_TRUE(SameRotation(EulerToQuaternion(back, order), q, 1e-5f)) << "order " << order;
        }
}

TEST(QuaternionTests, EulerRoundTripAtGimbalLockInEveryOrder)
{
    for (int order = 0; order < kRotationOrderCount; ++order)
        for (float sign : {1.0f, -1.0f})
            for (float first : {0.0f, 0.7f})
                for (float last : {0.3f, 1.2f})
                {
                    int middle = kMiddleAxis[order];
                    Vector3f angles;
                    // With the middle angle at a quarter turn, the outer two turn about the same
                    // line. Only their sum or difference can be recovered, not first and last
                    // themselves.
                    angles[middle] = sign * kPI / 2;
                    angles[(middle + 1) % 3] = first;
                    angles[(middle + 2) % 3] = last;
                    Quaternionf q = EulerToQuaternion(angles, order);
                    Vector3f back = QuaternionToEuler(q, order);
                    // asin is flat at +-1, so the middle angle is only good to a few 1e-4.
                    EXPECT_TRUE(SameRotation(EulerToQuaternion(back, order), q, 2e-3f))
                        << "order " << order << " sign " << sign << " " << first << " " << last;
                }
}

TEST(QuaternionTests, EulerOrderOutOfRange)
{
    EXPECT_EQ(EulerToQuaternion(Vector3f(1, 2, 3), 6), Quaternionf(0, 0, 0, 0));
    // Order 6 above gives the all-zero quaternion, not the identity. The reverse conversion logs
    // an error, which must be expected before the call.
    LogCapture capture;
    capture.Expect("rotation order out of range");
    EXPECT_EQ(QuaternionToEuler(Quaternionf::identity(), 7), Vector3f(0, 0, 0));
}

TEST(QuaternionTests, MatrixToQuaternionCoversEveryBranch)
{
    // Rotations whose largest diagonal element is the trace, m00, m11 and m22.
    const Quaternionf rotations[] = {
        EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f)),
        AxisAngleToQuaternion(Vector3f(1, 0, 0), 3.0f),
        AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.0f),
        AxisAngleToQuaternion(Normalize(Vector3f(0.1f, 0.2f, 1)), 3.1f),
    };
    // A turn of 3 radians about x has the trace 1 + 2 cos 3, about -0.98, while m00 is 1, so the
    // conversion has to work from m00 there.
    for (const Quaternionf& q : rotations)
    {
        Matrix3x3f m;
        QuaternionToMatrix3x3(q, m);
        Quaternionf back = MatrixToQuaternion(m);
        EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);
        EXPECT_TRUE(CompareApproximately(back, q, 1e-5f));
    }
}

TEST(QuaternionTests, MultiplyQuaternions3AppliesRightmostFirst)
{
    Quaternionf a = AxisAngleToQuaternion(Vector3f(0, 0, 1), kPI / 2);
    Quaternionf b = AxisAngleToQuaternion(Vector3f(1, 0, 0), kPI / 2);
    Quaternionf c = Quaternionf::identity();
    // b first: y goes to z; then a about z leaves z alone.
    Vector3f v = RotateVectorByQuat(MultiplyQuaternions3(a, b, c), Vector3f(0, 1, 0));
    // The opposite order would give (-1, 0, 0): a takes y to -x, which b about x leaves alone.
    EXPECT_TRUE(CompareApproximately(v, Vector3f(0, 0, 1), 1e-6f));
}

TEST(QuaternionTests, LookRotationLeavesOutputOnFailure)
{
    // Recognisable values, so that a write on failure would show. A zero forward vector gives no
    // direction to look along.
    Quaternionf out(1, 2, 3, 4);
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 0, 0), Vector3f(0, 1, 0), &out));
    EXPECT_EQ(out, Quaternionf(1, 2, 3, 4));
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(0, 0, 1), Vector3f(0, 1, 0), &out));
    EXPECT_TRUE(CompareApproximately(out, Quaternionf::identity()));
}
