/*
 * Checks curve evaluation, wrapping outside the keys, and key editing. Expected values come from
 * an independent Hermite formula, from a clamped reference curve sampled inside its keys, or from
 * hand calculation. Evaluate keeps a segment cache between calls while EvaluateUncached does not,
 * so several tests run both on the same times to expose a stale or wrongly chosen segment. Tests
 * that need keys AddKey would refuse, or that must reach the curve unfiltered, push them straight
 * into the key array.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Foundation/Math/AnimationCurve.h"

namespace
{
// Takes the two slopes separately, so a test can give a key different tangents on its left and
// right.
Keyframe Key(float time, float value, float inSlope, float outSlope)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// A curve over [0, 1] that is not symmetric, so wrapped times are told apart.
AnimationCurve MakeCurve(int pre, int post)
{
    AnimationCurve curve;
    curve.AddKey(Key(0.0f, 0.0f, 0.0f, 0.0f));
    curve.AddKey(Key(0.4f, 2.0f, 1.0f, 1.0f));
    curve.AddKey(Key(1.0f, 1.0f, -2.0f, -2.0f));
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

// Hermite segment written out from its definition.
float Hermite(const Keyframe& a, const Keyframe& b, float t)
{
    // Slopes are per unit of time while s runs from 0 to 1, so each tangent term is scaled by dx.
    // At s = 0 only a.value remains, and at s = 1 only b.value.
    float dx = b.time - a.time;
    float s = (t - a.time) / dx;
    float h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
    float h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
    return h00 * a.value + h10 * dx * a.outSlope + h01 * b.value + h11 * dx * b.inSlope;
}
} // namespace

TEST(AnimationCurveTests, EmptyAndSingleKeyCurves)
{
    AnimationCurve curve;
    // Without keys the curve evaluates to 0. With one key it is constant at every time, on either
    // side of the key.
    EXPECT_EQ(curve.Evaluate(3.0f), 0.0f);
    curve.AddKey(Keyframe(2.0f, 7.5f));
    for (float t : {-100.0f, 2.0f, 2.5f, 1e9f})
        EXPECT_EQ(curve.Evaluate(t), 7.5f) << t;
}

TEST(AnimationCurveTests, EvaluateInsideFollowsTheHermiteSegments)
{
    AnimationCurve curve = MakeCurve(kWrapClamp, kWrapClamp);
    for (float t : {0.0f, 0.1f, 0.39f, 0.4f, 0.7f, 0.99f})
    {
        // The time 0.4 lies on the middle key and is assigned to the second segment; both segments
        // give 2 there. The samples 0.39 and 0.4 straddle that change.
        int segment = t < 0.4f ? 0 : 1;
        float expected = Hermite(curve.GetKey(segment), curve.GetKey(segment + 1), t);
        EXPECT_NEAR(curve.Evaluate(t), expected, 1e-5f) << t;
        EXPECT_NEAR(curve.EvaluateUncached(t), expected, 1e-5f) << t;
    }
}

TEST(AnimationCurveTests, WrapModesOutsideTheKeys)
{
    struct Case
    {
        int pre, post;
        float t;
        float equivalent; // the time inside the keys that t behaves like
    };
    // The keys span a period of 1. Repeat drops whole periods, so 3.7 becomes 0.7 and -0.75
    // becomes 0.25. Ping-pong mirrors every other period, so 1.25 becomes 0.75 while 2.25 runs
    // forwards again at 0.25.
    const Case cases[] = {
        {kWrapClamp, kWrapClamp, 5.0f, 1.0f},      {kWrapClamp, kWrapClamp, -3.0f, 0.0f},
        {kWrapClamp, kWrapRepeat, 1.25f, 0.25f},   {kWrapClamp, kWrapRepeat, 3.7f, 0.7f},
        {kWrapClamp, kWrapPingPong, 1.25f, 0.75f}, {kWrapClamp, kWrapPingPong, 2.25f, 0.25f},
        {kWrapRepeat, kWrapClamp, -0.75f, 0.25f},  {kWrapPingPong, kWrapClamp, -0.25f, 0.25f},
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve = MakeCurve(c.pre, c.post);
        // The reference is sampled only at times within its keys, so its own wrap modes do not
        // affect the expected value.
        AnimationCurve reference = MakeCurve(kWrapClamp, kWrapClamp);
        float expected = reference.Evaluate(c.equivalent);
        EXPECT_NEAR(curve.Evaluate(c.t), expected, 1e-4f) << c.t;
        EXPECT_NEAR(curve.EvaluateUncached(c.t), expected, 1e-4f) << c.t;
    }
}

TEST(AnimationCurveTests, CachedEvaluationMatchesUncachedAcrossSegments)
{
    AnimationCurve curve;
    // Twelve keys from 0 to 5.5, with different in and out slopes so that using the wrong one
    // would show. The sweeps below begin before the first key and go past the last.
    for (int i = 0; i < 12; ++i)
        curve.AddKey(Key(i * 0.5f, std::sin(i * 0.7f), std::cos(i * 0.3f), std::cos(i * 0.9f)));
    // Forwards, backwards and jumping, so that every cache look-up path runs.
    for (float t = -0.2f; t < 6.0f; t += 0.07f)
        EXPECT_NEAR(curve.Evaluate(t), curve.EvaluateUncached(t), 1e-4f) << t;
    // The same curve object is reused, so each loop starts with the cache its predecessor left
    // behind.
    for (float t = 5.9f; t > -0.2f; t -= 0.13f)
        EXPECT_NEAR(curve.Evaluate(t), curve.EvaluateUncached(t), 1e-4f) << t;
    for (float t : {0.1f, 5.2f, 2.6f, 0.3f, 4.4f})
        EXPECT_NEAR(curve.Evaluate(t), curve.EvaluateUncached(t), 1e-4f) << t;
}

TEST(AnimationCurveTests, VeryCloseKeysUseTheMinimumSegmentLength)
{
    AnimationCurve curve;
    curve.AddKey(Key(0.0f, 0.0f, 0.0f, 0.0f));
    curve.AddKey(Key(0.00001f, 1.0f, 0.0f, 0.0f));
    AnimationCurve::Cache cache;
    curve.GetSegmentCubic(cache, 0, 1, 0.0f);
    // The keys are 0.00001 apart, but the coefficients are expected for a length of 0.0001. The
    // true distance would make the cubic coefficient a thousand times larger.
    const float dx = 0.0001f;
    EXPECT_FLOAT_EQ(cache.coeff[0], (-2.0f * 1.0f) / (dx * dx * dx));
    EXPECT_FLOAT_EQ(cache.coeff[1], (3.0f * 1.0f) / (dx * dx));
    // The last coefficient is the value at the segment's start, here 0.
    EXPECT_EQ(cache.coeff[3], 0.0f);
}

TEST(AnimationCurveTests, InfiniteSlopeMakesAStep)
{
    const float infinity = std::numeric_limits<float>::infinity();
    AnimationCurve curve;
    curve.AddKey(Key(0.0f, 1.0f, 0.0f, infinity));
    curve.AddKey(Key(1.0f, 5.0f, 0.0f, 0.0f));
    // An infinite slope holds the left key's value across the segment, even at 0.99. Put into the
    // Hermite terms it would give infinities or NaN.
    EXPECT_EQ(curve.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(curve.EvaluateUncached(0.99f), 1.0f);
}

TEST(AnimationCurveTests, AddKeyKeepsTimeOrderAndRefusesDuplicates)
{
    AnimationCurve curve;
    // AddKey returns the index where the key landed: time 0 goes in front of time 1, and 0.5
    // between them. A second key at 0.5 returns -1 and leaves the stored value at 0.
    EXPECT_EQ(curve.AddKey(Keyframe(1.0f, 0.0f)), 0);
    EXPECT_EQ(curve.AddKey(Keyframe(0.0f, 0.0f)), 0);
    EXPECT_EQ(curve.AddKey(Keyframe(0.5f, 0.0f)), 1);
    EXPECT_EQ(curve.AddKey(Keyframe(0.5f, 9.0f)), -1);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(1).value, 0.0f);
}

TEST(AnimationCurveTests, EditsInvalidateTheCache)
{
    AnimationCurve curve = MakeCurve(kWrapClamp, kWrapClamp);
    // This call fills the cache, so the checks after each edit would fail if old coefficients
    // survived it.
    float before = curve.Evaluate(0.2f);
    curve.ScaleTime(2.0f);
    EXPECT_EQ(curve.GetKey(2).time, 2.0f);
    // Doubling the time halves the slope from 1 to 0.5, which keeps the shape: 0.4 now gives what
    // 0.2 gave before.
    EXPECT_EQ(curve.GetKey(1).outSlope, 0.5f);
    EXPECT_NEAR(curve.Evaluate(0.4f), before, 1e-5f);

    // The end index is exclusive, so keys 1 and 2 go and only the first key, with value 0,
    // remains.
    curve.RemoveKeys(1, 3);
    EXPECT_EQ(curve.GetKeyCount(), 1);
    EXPECT_EQ(curve.Evaluate(0.4f), 0.0f);
}

TEST(AnimationCurveTests, StripInvalidKeysRemovesInfiniteAndNaN)
{
    AnimationCurve curve;
    // Written directly into the array, so the bad keys are present when stripping starts. A NaN
    // value and an infinite time each disqualify a key, and the survivors keep their order.
    curve.GetKeys().push_back(Keyframe(0.0f, 1.0f));
    curve.GetKeys().push_back(Keyframe(1.0f, std::numeric_limits<float>::quiet_NaN()));
    curve.GetKeys().push_back(Keyframe(std::numeric_limits<float>::infinity(), 1.0f));
    curve.GetKeys().push_back(Keyframe(2.0f, 3.0f));
    curve.StripInvalidKeys();
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(1).time, 2.0f);
}

TEST(AnimationCurveTests, KeysAtOneTimeWrapWithoutDividingByZero)
{
    AnimationCurve curve;
    // AddKey refuses a second key at the same time, hence the direct writes. The curve then spans
    // no time, and wrapping by its length would divide by zero. The two samples take the repeat
    // path before the keys and the ping-pong path after them.
    curve.GetKeys().push_back(Keyframe(1.0f, 2.0f));
    curve.GetKeys().push_back(Keyframe(1.0f, 4.0f));
    curve.SetPreInfinity(kWrapRepeat);
    curve.SetPostInfinity(kWrapPingPong);
    EXPECT_FALSE(std::isnan(curve.Evaluate(0.5f)));
    EXPECT_FALSE(std::isnan(curve.Evaluate(3.0f)));
}
