/*
 * Pins exact results of the float and integer math functions at the edges where a plausible
 * implementation would differ: ties, signed zeros, NaN, overflow, half turns and empty ranges. The
 * broader tests walk a table of cases and stream the input, so a failure names its row. Damping is
 * checked by comparing one call with another that must give the same answer. Only the angle
 * damping test needs outside state: it runs frames on a test clock first.
 */
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/tests/TestFrameClock.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using OrvexEngine::Mathf;

namespace
{
// Compares bit patterns, because operator== treats -0.0f and 0.0f as equal and would miss the sign
// of a zero.
bool SameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}
} // namespace

TEST(Mathf, RoundsHalfToEven)
{
    struct Case
    {
        float in;
        float expected;
        int32_t expectedInt;
    };
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 2.4999 is no tie. -0.5
    // gives a zero that keeps its minus sign.
    const Case cases[] = {
        {2.5f, 2.0f, 2},   {3.5f, 4.0f, 4}, {-2.5f, -2.0f, -2}, {-3.5f, -4.0f, -4}, {2.4999f, 2.0f, 2},
        {-0.5f, -0.0f, 0}, {0.5f, 0.0f, 0}, {1.5f, 2.0f, 2},    {-1.2f, -1.0f, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(SameBits(Mathf::Round(c.in), c.expected)) << c.in;
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.expectedInt) << c.in;
    }
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    // 3e9 is above the int32 maximum of 2147483647; the result is the minimum, not a saturated
    // maximum.
    EXPECT_EQ(Mathf::RoundToInt(3e9f), std::numeric_limits<int32_t>::min());
}

TEST(Mathf, ApproximatelyUsesARelativeToleranceAndEightEpsilons)
{
    // This is the smallest normal float, not the machine epsilon of about 1.19E-7.
    EXPECT_EQ(Mathf::Epsilon, 1.17549435E-38f);
    struct Case
    {
        float a, b;
        bool expected;
    };
    // Near zero the limit is 8 * 1.175E-38, about 9.4E-38, so 1E-38 passes and 1E-37 fails. At a
    // million a gap of nearly 0.9 passes.
    const Case cases[] = {
        {0.0f, 1E-38f, true},    {0.0f, 1E-37f, false}, {1000000.0f, 1000000.9f, true},
        {1.0f, 1.00001f, false}, {5.0f, 5.0f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(Mathf, AngleArithmetic)
{
    struct Case
    {
        float current, target, expected;
    };
    // 350 - 10 = 340 wraps to -20, the shorter turn. A half turn is reported as +180 from either
    // side, so -180 never comes out.
    const Case cases[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, 540, 180}, {0, -180, 180}};
    for (const Case& c : cases)
        EXPECT_EQ(Mathf::DeltaAngle(c.current, c.target), c.expected) << c.current << " " << c.target;
    // Unlike std::fmod, the result doesn't take the sign of a negative input.
    EXPECT_EQ(Mathf::Repeat(-10, 360), 350.0f);
    EXPECT_EQ(Mathf::Repeat(720, 360), 0.0f);
}

TEST(Mathf, SignClampAndInterpolation)
{
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(std::numeric_limits<float>::quiet_NaN()), -1.0f);
    EXPECT_EQ(Mathf::Lerp(0, 10, 2), 10.0f);
    EXPECT_EQ(Mathf::Lerp(0, 10, -1), 0.0f);
    // Equal ends would divide by zero, so the answer is 0 whatever the value.
    EXPECT_EQ(Mathf::InverseLerp(5, 5, 123), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(0, 10, 2.5f), 0.25f);
    EXPECT_TRUE(std::isnan(Mathf::Clamp01(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(Mathf::Min(std::numeric_limits<float>::quiet_NaN(), 3.0f), 3.0f);
    EXPECT_EQ(Mathf::Clamp(7, 0, 5), 5);
}

TEST(Mathf, IntegerAbsAndWideningFunctions)
{
    EXPECT_EQ(Mathf::Abs(std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Mathf::Abs(-7), 7);
    // Expected values are computed in double and narrowed once; float overloads could differ in
    // the last bit, which EXPECT_EQ would reject.
    EXPECT_EQ(Mathf::Sin(1.0f), static_cast<float>(std::sin(1.0)));
    EXPECT_EQ(Mathf::Atan2(1.0f, -2.0f), static_cast<float>(std::atan2(1.0, -2.0)));
    EXPECT_EQ(Mathf::Pow(2.0f, 0.5f), static_cast<float>(std::pow(2.0, 0.5)));
    EXPECT_TRUE(SameBits(Mathf::Log(1.0f, 0.5f), 0.0f)); // log(1) / log(0.5) is -0, given as +0
    EXPECT_EQ(Mathf::Log(8.0f, 2.0f), 3.0f);
}

TEST(Mathf, NextPowerOfTwoCrossesIntoTheCore)
{
    // The unsigned algorithm gives -2^31 back for -2^31; other negatives give 0.
    struct Case
    {
        int32_t in, expected;
    };
    // (1 << 30) + 1 needs 2^31, whose bits read as an int32 are the minimum.
    const Case cases[] = {
        {0, 0},
        {1, 1},
        {2, 2},
        {3, 4},
        {5, 8},
        {64, 64},
        {1025, 2048},
        {(1 << 30) + 1, std::numeric_limits<int32_t>::min()},
        {-7, 0},
        {-1, 0},
        {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mathf::NextPowerOfTwo(c.in), c.expected) << c.in;
}

TEST(Mathf, SmoothDampStopsAtTheGoal)
{
    float velocity = 0.0f;
    EXPECT_EQ(Mathf::SmoothDamp(5.0f, 5.0f, velocity, 0.3f, INFINITY, 0.02f), 5.0f);
    EXPECT_EQ(velocity, 0.0f);
    // A positive velocity at the goal carries the value past it for one step:
    // the overshoot test only catches a step that crosses the goal.
    velocity = 10.0f;
    EXPECT_GT(Mathf::SmoothDamp(5.0f, 5.0f, velocity, 0.3f, INFINITY, 0.02f), 5.0f);
    // Crossing the goal lands exactly on it with zero velocity.
    velocity = 100.0f;
    EXPECT_EQ(Mathf::SmoothDamp(4.99f, 5.0f, velocity, 0.1f, INFINITY, 0.5f), 5.0f);
    EXPECT_EQ(velocity, 0.0f);
    // The change is clamped to maxSpeed * smoothTime.
    velocity = 0.0f;
    // The limit is 2 * 1 = 2, so aiming at 100 must match aiming at 2 without a speed limit.
    const float clamped = Mathf::SmoothDamp(0.0f, 100.0f, velocity, 1.0f, 2.0f, 0.1f);
    float expectedVelocity = 0.0f;
    EXPECT_EQ(clamped, Mathf::SmoothDamp(0.0f, 2.0f, expectedVelocity, 1.0f, INFINITY, 0.1f));
}

TEST(Mathf, SmoothDampAngleTakesTheShortWayRound)
{
    OrvexEngine::testing::TestFrameClock clock;
    clock.Frame(0.0);
    clock.Frame(0.0);
    clock.Frame(0.1);
    // Read back instead of written as 0.1f, because the final comparison is exact.
    const float deltaTime = OrvexEngine::Time::get_deltaTime();
    ASSERT_NEAR(0.1f, deltaTime, 1e-6f);
    float velocity = 0.0f;
    const float step = Mathf::SmoothDampAngle(10.0f, 350.0f, velocity, 0.5f);
    EXPECT_LT(step, 10.0f);
    float expectedVelocity = 0.0f;
    // The short way from 10 to 350 is -20 degrees, so the equivalent goal is 10 - 20 = -10.
    EXPECT_EQ(step, Mathf::SmoothDamp(10.0f, -10.0f, expectedVelocity, 0.5f, INFINITY, deltaTime));
}
