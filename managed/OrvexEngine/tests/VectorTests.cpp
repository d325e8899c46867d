/*
 * Checks the vector types' arithmetic, equality, hashing, indexing and text output, often down to
 * the exact float bits. SmoothDamp is compared with a separate reference implementation here,
 * which takes a velocity by reference and updates it just as the tested method does. Boxed values
 * exercise the calls that go through a plain object reference. The test that relies on the default
 * time step keeps a TestFrameClock alive, because Time reads its step from there.
 */
#include "managed/OrvexEngine/Math/Vector.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/tests/TestFrameClock.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using namespace OrvexEngine;
using OrvexEngine::testing::RaisedException;

namespace
{
// Gives a value the object form that Equals takes, and lets a test call Equals, GetHashCode and
// ToString through the base object type.
zembla::Ref<zembla::Object> Box(const auto& value)
{
    return zembla::Ref<zembla::Object>::FromObjectUnchecked(zembla::BoxResult(value));
}

// Stricter than ==: 0.0 and -0.0 count as different, while two NaNs with the same bits count as
// equal. Expected values must therefore have the right sign of zero and be rounded the same way as
// the result.
void ExpectSameBits(Vector3 actual, Vector3 expected)
{
    EXPECT_EQ(std::bit_cast<uint32_t>(actual.x), std::bit_cast<uint32_t>(expected.x));
    EXPECT_EQ(std::bit_cast<uint32_t>(actual.y), std::bit_cast<uint32_t>(expected.y));
    EXPECT_EQ(std::bit_cast<uint32_t>(actual.z), std::bit_cast<uint32_t>(expected.z));
}

// The damped spring step, written out per component from its definition.
Vector3 ReferenceSmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime)
{
    // Written as a comparison so that a NaN smoothTime also becomes 0.0001. The floor keeps the
    // division below finite.
    smoothTime = smoothTime > 0.0001f ? smoothTime : 0.0001f;
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // The grouping of this polynomial is part of the reference: float addition and multiplication
    // round at each step, so regrouping the terms can change the last bit and fail the exact
    // comparison. With x = 10 it gives 1 / (1 + 10 + 48 + 235) = 1 / 294.
    float exp = 1.0f / (((x + 1.0f) + x * (x * 0.48f)) + x * (x * (x * 0.235f)));
    float cx = current.x - target.x, cy = current.y - target.y, cz = current.z - target.z;
    float gx = target.x, gy = target.y, gz = target.z;
    float maxLength = maxSpeed * smoothTime;
    float sqr = (cx * cx + cy * cy) + cz * cz;
    // Limits the distance covered by the spring, not the resulting speed. For a distance of 100,
    // maxSpeed 5 and smoothTime 1, maxLength is 5 and cx goes from -100 to -5. An infinite
    // maxSpeed makes the right side infinite, so the branch is skipped.
    if (sqr > maxLength * maxLength)
    {
        float m = std::sqrt(sqr);
        if (m > 1E-05f)
        {
            cx = cx / m * maxLength;
            cy = cy / m * maxLength;
            cz = cz / m * maxLength;
        }
        else
            cx = cy = cz = 0.0f;
    }
    // The spring's temporary goal, which equals the target (up to rounding) unless the change was
    // clamped. In the clamped example it is 0 - (-5) = 5, not 100.
    float tx = current.x - cx, ty = current.y - cy, tz = current.z - cz;
    float px = (velocity.x + omega * cx) * deltaTime;
    float py = (velocity.y + omega * cy) * deltaTime;
    float pz = (velocity.z + omega * cz) * deltaTime;
    // velocity is overwritten only after px, py and pz have been taken from its old value, and
    // both it and the position below use those same products.
    velocity = Vector3((velocity.x - omega * px) * exp, (velocity.y - omega * py) * exp,
                       (velocity.z - omega * pz) * exp);
    Vector3 out(tx + (cx + px) * exp, ty + (cy + py) * exp, tz + (cz + pz) * exp);
    // Dot product of the way from start to target with the way from target to result. It is
    // positive when the result lies beyond the real target, which is why gx, gy and gz are used
    // here and not the clamped goal.
    float overshoot =
        ((gx - current.x) * (out.x - gx) + (gy - current.y) * (out.y - gy)) + (gz - current.z) * (out.z - gz);
    if (overshoot > 0.0f)
    {
        out = Vector3(gx, gy, gz);
        // out already equals the target, so this yields a velocity of zero and the next step
        // starts from rest.
        velocity = Vector3((out.x - gx) / deltaTime, (out.y - gy) / deltaTime, (out.z - gz) / deltaTime);
    }
    return out;
}
} // namespace

TEST(Vector, NormalizeGivesZeroAtOrBelowTheThreshold)
{
    struct Case
    {
        Vector3 in;
        Vector3 expected;
    };
    // The threshold itself still gives zero: a length of 1E-05 is rejected and 1.1E-05 is scaled
    // to one. The last row has length 5, so it becomes 3/5 and 4/5.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{1E-05f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, 1.1E-05f}, {0.0f, 0.0f, 1.0f}},
        {{3.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.8f}},
    };
    for (const Case& c : cases)
    {
        ExpectSameBits(Vector3::Normalize(c.in), c.expected);
        Vector3 inPlace = c.in;
        inPlace.Normalize();
        ExpectSameBits(inPlace, c.expected);
    }
    Vector2 small(1E-05f, 0.0f);
    small.Normalize();
    EXPECT_EQ(small.x, 0.0f);
    EXPECT_EQ(Vector2(0.0f, 2.0f).get_normalized().y, 1.0f);
}

TEST(Vector, EqualityComparesTheSquaredDifferenceWithTheTolerance)
{
    // The squared difference is about 1E-12 here, well under the tolerance. At 1E-05 the square
    // reaches it, and equality needs a strictly smaller value.
    EXPECT_TRUE(Vector3(0, 0, 0) == Vector3(1E-06f, 0, 0));
    EXPECT_FALSE(Vector3(0, 0, 0) == Vector3(1E-05f, 0, 0)); // rounds to exactly the tolerance
    EXPECT_TRUE(Vector3::op_Inequality(Vector3(0, 0, 0), Vector3(1E-05f, 0, 0)));
    EXPECT_TRUE(Vector2(0, 0) == Vector2(0, 1E-06f));
    EXPECT_FALSE(Vector4(0, 0, 0, 0) == Vector4(0, 0, 0, 1E-05f));
}

TEST(Vector, EqualsNeedsABoxOfTheSameTypeAndTreatsNaNAsEqual)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Vector2(1, 2).Equals(Box(Vector3(1, 2, 0))));
    EXPECT_FALSE(Vector2(1, 2).Equals(nullptr));
    EXPECT_TRUE(Vector2(1, 2).Equals(Box(Vector2(1, 2))));
    EXPECT_TRUE(Vector2(nan, 0).Equals(Box(Vector2(nan, 0))));
    // Unlike Equals, the operator works on the difference, and a NaN difference is never below the
    // tolerance.
    EXPECT_FALSE(Vector2(nan, 0) == Vector2(nan, 0));
    EXPECT_TRUE(Vector3(0.0f, 0, 0).Equals(Box(Vector3(-0.0f, 0, 0))));
    EXPECT_TRUE(Vector4(nan, 1, 2, 3).Equals(Box(Vector4(nan, 1, 2, 3))));
    // The boxed value answers through the value type's own members.
    EXPECT_TRUE(Box(Vector3(1, 2, 3))->Equals(Box(Vector3(1, 2, 3))));
}

TEST(Vector, HashCombinesTheFloatBitPatterns)
{
    const int32_t one = std::bit_cast<int32_t>(1.0f);
    const int32_t minus = std::bit_cast<int32_t>(-2.0f);
    // The bits of -2.0f are 0xC0000000, so shifting left by 2 pushes both set bits out and the
    // expected hash is just the bits of 1.0f. The right shifts below give 0xF0000000 and
    // 0xE0000000.
    EXPECT_EQ(Vector2(1, -2).GetHashCode(), one ^ static_cast<int32_t>(static_cast<uint32_t>(minus) << 2));
    EXPECT_EQ(Vector3(0, 0, -2).GetHashCode(), minus >> 2); // arithmetic shift keeps the sign
    EXPECT_EQ(Vector4(0, 0, 0, -2).GetHashCode(), minus >> 1);
    EXPECT_EQ(Box(Vector3(0, 0, -2))->GetHashCode(), minus >> 2);
}

TEST(Vector, IndexersRaiseOutsideTheirComponents)
{
    Vector3 v(1, 2, 3);
    EXPECT_EQ(v.get_Item(2), 3.0f);
    // The first index past the end and a negative index are both tried across the types, so a
    // check of the upper bound alone would not pass.
    EXPECT_EQ(RaisedException([&] { v.get_Item(3); }).first, "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedException([&] { v.set_Item(-1, 0); }).first, "System.IndexOutOfRangeException");
    Vector4 w(1, 2, 3, 4);
    EXPECT_EQ(w.get_Item(3), 4.0f);
    EXPECT_EQ(RaisedException([&] { w.get_Item(-1); }).first, "System.IndexOutOfRangeException");
    Vector2 u(1, 2);
    u.set_Item(1, 5);
    EXPECT_EQ(u.y, 5.0f);
    EXPECT_EQ(RaisedException([&] { u.get_Item(2); }).first, "System.IndexOutOfRangeException");
}

TEST(Vector, AngleAndClampMagnitude)
{
    // A zero vector has no direction, and the expected angle is that of a cosine of 0, or 90
    // degrees. It is spelled as the same product so that exact equality can hold.
    EXPECT_EQ(Vector3::Angle(Vector3(0, 0, 0), Vector3(1, 2, 3)), std::acos(0.0f) * 57.29578f);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3(1, 0, 0), Vector3(-1, 0, 0)), 180.0f);
    ExpectSameBits(Vector3::ClampMagnitude(Vector3(3, 4, 0), 0.0f), Vector3(0, 0, 0));
    ExpectSameBits(Vector3::ClampMagnitude(Vector3(3, 4, 0), 10.0f), Vector3(3, 4, 0));
    // Length 5 is cut to 2.5 by normalizing first and scaling afterwards, giving 1.5 and 2. The
    // products are written in that order because the bits are compared.
    ExpectSameBits(Vector3::ClampMagnitude(Vector3(3, 4, 0), 2.5f), Vector3(0.6f * 2.5f, 0.8f * 2.5f, 0.0f));
}

TEST(Vector, LerpClampsAndMinMaxPreferTheSecondForNaN)
{
    ExpectSameBits(Vector3::Lerp(Vector3(0, 0, 0), Vector3(2, 4, 6), 2.0f), Vector3(2, 4, 6));
    ExpectSameBits(Vector3::Lerp(Vector3(0, 0, 0), Vector3(2, 4, 6), -1.0f), Vector3(0, 0, 0));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A comparison with NaN is false, so the choice falls to the second argument, 2. A NaN in the
    // second argument is not covered.
    EXPECT_EQ(Vector3::Min(Vector3(nan, 1, 5), Vector3(2, 2, 2)).x, 2.0f);
    EXPECT_EQ(Vector3::Max(Vector3(nan, 1, 5), Vector3(2, 2, 2)).x, 2.0f);
    EXPECT_EQ(Vector3::Max(Vector3(nan, 1, 5), Vector3(2, 2, 2)).z, 5.0f);
}

TEST(Vector, SmoothDampMatchesTheSpringStepBitForBit)
{
    struct Case
    {
        Vector3 current, target, velocity;
        float smoothTime, maxSpeed, deltaTime;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {{0, 0, 0}, {10, -4, 2}, {0, 0, 0}, 0.3f, inf, 0.02f},
        {{0, 0, 0}, {10, -4, 2}, {1, 1, 1}, 0.0f, inf, 0.02f},    // smoothTime 0 acts as 0.0001
        {{0, 0, 0}, {100, 0, 0}, {0, 0, 0}, 1.0f, 5.0f, 0.1f},    // the change is clamped
        {{9.99f, 0, 0}, {10, 0, 0}, {50, 0, 0}, 0.1f, inf, 0.5f}, // overshoots and lands on the target
        {{1, 2, 3}, {1, 2, 3}, {0, 0, 0}, 0.2f, inf, 0.016f},
    };
    for (const Case& c : cases)
    {
        // Both functions change the velocity they are given, so each needs its own copy of the
        // starting value.
        Vector3 velocity = c.velocity;
        Vector3 referenceVelocity = c.velocity;
        const Vector3 out =
            Vector3::SmoothDamp(c.current, c.target, velocity, c.smoothTime, c.maxSpeed, c.deltaTime);
        const Vector3 expected = ReferenceSmoothDamp(c.current, c.target, referenceVelocity, c.smoothTime,
                                                     c.maxSpeed, c.deltaTime);
        ExpectSameBits(out, expected);
        ExpectSameBits(velocity, referenceVelocity);
    }
    // The overshoot case again with literal results, so that this outcome does not rest on the
    // reference alone.
    Vector3 velocity(50, 0, 0);
    const Vector3 landed =
        Vector3::SmoothDamp(Vector3(9.99f, 0, 0), Vector3(10, 0, 0), velocity, 0.1f, inf, 0.5f);
    ExpectSameBits(landed, Vector3(10, 0, 0));
    ExpectSameBits(velocity, Vector3(0, 0, 0));
}

TEST(Vector, SmoothDampDefaultsReadTheFrameTimeStep)
{
    OrvexEngine::testing::TestFrameClock clock;
    clock.Frame(0.0);
    clock.Frame(0.0);
    clock.Frame(0.05);
    // Read from the same frame that the call below uses; no frame may run in between, or the two
    // steps could differ. The reference receives this step and an infinite maxSpeed explicitly,
    // which pins both defaults.
    const float step = OrvexEngine::Time::get_deltaTime();
    ASSERT_NEAR(0.05f, step, 1e-6f);
    Vector3 velocity(0, 0, 0);
    Vector3 referenceVelocity(0, 0, 0);
    const Vector3 out = Vector3::SmoothDamp(Vector3(0, 0, 0), Vector3(1, 0, 0), velocity, 0.3f);
    ExpectSameBits(out, ReferenceSmoothDamp(Vector3(0, 0, 0), Vector3(1, 0, 0), referenceVelocity, 0.3f,
                                            std::numeric_limits<float>::infinity(), step));
}

TEST(Vector, SlerpCrossesIntoTheCoreWithTClamped)
{
    const Vector3 halfway = Vector3::Slerp(Vector3(1, 0, 0), Vector3(0, 0, 2), 0.5f);
    // The lengths 1 and 2 are interpolated to 1.5 while the direction turns halfway, so x and z
    // are both about 1.06. A plain lerp would give (0.5, 0, 1) instead.
    EXPECT_NEAR(halfway.get_magnitude(), 1.5f, 1e-6f);
    EXPECT_NEAR(halfway.x, halfway.z, 1e-6f);
    // Compared with the result for t = 1 rather than with (0, 0, 2), so rounding in the end point
    // does not matter.
    ExpectSameBits(Vector3::Slerp(Vector3(1, 0, 0), Vector3(0, 0, 2), 3.0f),
                   Vector3::Slerp(Vector3(1, 0, 0), Vector3(0, 0, 2), 1.0f));
}

TEST(Vector, ConversionsAndToString)
{
    // Widening fills the missing components with zero, and narrowing drops the extra ones.
    const Vector3 widened = Vector2::op_Implicit(Vector2(1, 2));
    EXPECT_EQ(widened.z, 0.0f);
    EXPECT_EQ(Vector2::op_Implicit(Vector3(1, 2, 3)).y, 2.0f);
    EXPECT_EQ(Vector4::op_Implicit(Vector2(1, 2)).w, 0.0f);
    // Components print without trailing zeros, so -2 has no decimal point. The boxed call below
    // must reach the vector's own ToString.
    EXPECT_EQ(Vector3(1.5f, -2, 0.25f).ToString()->ToUtf8(), "(1.5, -2, 0.25)");
    EXPECT_EQ(Vector2(1, 2).ToString()->ToUtf8(), "(1, 2)");
    EXPECT_EQ(Box(Vector4(1, 2, 3, 4))->ToString()->ToUtf8(), "(1, 2, 3, 4)");
}
