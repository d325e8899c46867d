/*
 * Checks that keyed animation curves turned into cubic polynomials keep their values, that single
 * and double integrals of those polynomials are right, and that the cubic solver finds the real
 * roots. The tests convert curves with Build and a scale, then compare coefficients or evaluated
 * values with results worked out by hand. Build comes first, then one of Integrate or
 * DoubleIntegrate, and then the matching evaluation. CompactCubicCurve holds two segments around a
 * split, while SegmentedCubicCurve takes more keys and keys inside the range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "Runtime/Foundation/Math/AnimationCurve.h"
#include "Runtime/Particles/Curves/PolynomialCurve.h"

namespace
{
struct Key
{
    float time, value, inSlope, outSlope;
};

AnimationCurve MakeCurve(std::initializer_list<Key> keys)
{
    AnimationCurve curve;
    for (const Key& k : keys)
    {
        Keyframe key(k.time, k.value);
        key.inSlope = k.inSlope;
        key.outSlope = k.outSlope;
        curve.AddKey(key);
    }
    return curve;
}

// Coefficients run from the cube down to the constant, so a segment stands for a*t^3 + b*t^2 + c*t
// + d.
void ExpectSegment(const float* segment, float a, float b, float c, float d)
{
    EXPECT_FLOAT_EQ(segment[0], a);
    EXPECT_FLOAT_EQ(segment[1], b);
    EXPECT_FLOAT_EQ(segment[2], c);
    EXPECT_FLOAT_EQ(segment[3], d);
}

std::vector<float> Roots(float a, float b, float c, float d)
{
    float roots[3];
    int count = SolveCubic(a, b, c, d, roots);
    std::vector<float> sorted(roots, roots + count);
    // Sorting lets callers compare by index, whatever order the solver returned the roots in.
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}
} // namespace

TEST(PolynomialCurves, OptimizableCurvesSpanZeroToOneWithAtMostThreeKeys)
{
    struct Case
    {
        AnimationCurve curve;
        bool optimizable;
    };
    // Curves with no key or one key pass wherever the key is. With two or three keys the ends must
    // lie at 0 and 1 within a small tolerance: 0.00005 and 0.99995 pass, 0.5 and 0.9 do not. A
    // fourth key is refused even with the ends in place.
    const Case cases[] = {
        {MakeCurve({}), true},
        {MakeCurve({{0.5f, 3.0f, 0, 0}}), true},
        {MakeCurve({{0.0f, 1.0f, 0, 0}, {1.0f, 2.0f, 0, 0}}), true},
        {MakeCurve({{0.00005f, 1.0f, 0, 0}, {0.99995f, 2.0f, 0, 0}}), true},
        {MakeCurve({{0.5f, 1.0f, 0, 0}, {1.0f, 2.0f, 0, 0}}), false},
        {MakeCurve({{0.0f, 1.0f, 0, 0}, {0.9f, 2.0f, 0, 0}}), false},
        {MakeCurve({{0.0f, 1.0f, 0, 0}, {0.3f, 2.0f, 0, 0}, {1.0f, 0.0f, 0, 0}}), true},
        {MakeCurve({{0.0f, 1.0f, 0, 0}, {0.3f, 2.0f, 0, 0}, {0.6f, 2.0f, 0, 0}, {1.0f, 0.0f, 0, 0}}), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(IsOptimizableCurve(cases[i].curve), cases[i].optimizable) << i;
}

TEST(PolynomialCurves, TwoKeysAtZeroAndOneGiveTwoEqualSegmentsSplitAtOne)
{
    AnimationCurve curve = MakeCurve({{0.0f, 1.0f, 0.0f, 2.0f}, {1.0f, 3.0f, 0.5f, 0.0f}});
    CompactCubicCurve form;
    ASSERT_TRUE(form.Build(curve, 2.0f));
    EXPECT_EQ(form.split, 1.0f);
    // With no middle key the split goes to the end, and equal segments make the result at t = 1
    // the same whichever side of the split is used.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form.segment1[i], form.segment2[i]);
    // Hermite with m0 = 2, m1 = 0.5, dy = 2 over length 1, times 2.
    ExpectSegment(form.segment1, 2.0f * (2.0f + 0.5f - 4.0f), 2.0f * (6.0f - 4.0f - 0.5f), 4.0f, 2.0f);
    EXPECT_FLOAT_EQ(form.Evaluate(1.0f), 6.0f);
}

TEST(PolynomialCurves, ThreeKeysSplitAtTheMiddleKey)
{
    AnimationCurve curve = MakeCurve({{0.0f, 0.0f, 0, 0}, {0.25f, 1.0f, 0, 0}, {1.0f, 0.0f, 0, 0}});
    CompactCubicCurve form;
    ASSERT_TRUE(form.Build(curve, 1.0f));
    EXPECT_EQ(form.split, 0.25f);
    EXPECT_FLOAT_EQ(form.Evaluate(0.25f), 1.0f);
    // 0.625 is halfway from 0.25 to 1, where a cubic with flat ends falling from 1 to 0 has
    // reached 0.5.
    EXPECT_NEAR(form.Evaluate(0.625f), 0.5f, 1e-6f);
    EXPECT_NEAR(form.Evaluate(1.0f), 0.0f, 1e-6f);
}

TEST(PolynomialCurves, RefusedBuildKeepsThePreviousFormButTheSegmentedFormFits)
{
    CompactCubicCurve form;
    AnimationCurve previous = MakeCurve({{0.0f, 7.0f, 0, 0}, {1.0f, 7.0f, 0, 0}});
    ASSERT_TRUE(form.Build(previous, 1.0f));
    AnimationCurve fourKeys =
        MakeCurve({{0.0f, 1.0f, 0, 0}, {0.3f, 2.0f, 0, 0}, {0.6f, 2.0f, 0, 0}, {1.0f, 0.0f, 0, 0}});
    EXPECT_FALSE(form.Build(fourKeys, 1.0f));
    EXPECT_EQ(form.Evaluate(0.5f), 7.0f);

    ASSERT_TRUE(SegmentedCubicCurve::Fits(fourKeys));
    SegmentedCubicCurve segmented;
    ASSERT_TRUE(segmented.Build(fourKeys, 1.0f));
    EXPECT_EQ(segmented.segmentCount, 3);
    EXPECT_FLOAT_EQ(segmented.segmentEnds[0], 0.3f);
    EXPECT_FLOAT_EQ(segmented.segmentEnds[1], 0.6f);
    // The last key is at 1, but its segment ends at 1.01, so that t = 1 falls inside the last
    // segment.
    EXPECT_FLOAT_EQ(segmented.segmentEnds[2], 1.01f);
}

TEST(PolynomialCurves, KeysInsideTheRangeGetConstantSegmentsAround)
{
    AnimationCurve curve = MakeCurve({{0.2f, 1.0f, 0, 0}, {0.8f, 3.0f, 0, 0}});
    SegmentedCubicCurve segmented;
    ASSERT_TRUE(segmented.Build(curve, 2.0f));
    ASSERT_EQ(segmented.segmentCount, 3);
    ExpectSegment(segmented.segments[0], 0, 0, 0, 2.0f);
    EXPECT_FLOAT_EQ(segmented.segmentEnds[0], 0.2f);
    // The constant term is the first key's value times the scale, 1 * 2, because time in a segment
    // counts from its start, not from 0.
    EXPECT_FLOAT_EQ(segmented.segments[1][3], 2.0f);
    EXPECT_FLOAT_EQ(segmented.segmentEnds[1], 0.8f);
    ExpectSegment(segmented.segments[2], 0, 0, 0, 6.0f);
    EXPECT_FLOAT_EQ(segmented.segmentEnds[2], 1.01f);
}

TEST(PolynomialCurves, TooManySegmentsDoNotFit)
{
    AnimationCurve curve;
    for (int i = 0; i < 8; ++i)
        curve.AddKey(Keyframe(0.1f + 0.1f * static_cast<float>(i), 1.0f));
    // 7 key segments and the two constant ends.
    EXPECT_FALSE(SegmentedCubicCurve::Fits(curve));
    SegmentedCubicCurve segmented;
    EXPECT_FALSE(segmented.Build(curve, 1.0f));
    EXPECT_EQ(segmented.segmentCount, 1);
    // Without the first key, seven keys give 6 segments between them and two constant ends, 8 in
    // all, which is the most that fits.
    curve.RemoveKeys(0, 1);
    EXPECT_TRUE(SegmentedCubicCurve::Fits(curve));
}

TEST(PolynomialCurves, IntegralsOfAConstantTwo)
{
    AnimationCurve curve = MakeCurve({{0.0f, 2.0f, 0, 0}, {1.0f, 2.0f, 0, 0}});
    CompactCubicCurve integrated;
    ASSERT_TRUE(integrated.Build(curve, 1.0f));
    // Integration rewrites the coefficients in place, so each kind starts from its own copy of the
    // plain form. For the constant 2 the integrals are I(t) = 2t and J(t) = t^2, hence 0.5 at 0.25
    // and 0.25 at 0.5.
    CompactCubicCurve doubleIntegrated = integrated;
    integrated.Integrate();
    doubleIntegrated.DoubleIntegrate();
    EXPECT_FLOAT_EQ(integrated.EvaluateIntegrated(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(integrated.EvaluateIntegrated(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(doubleIntegrated.EvaluateDoubleIntegrated(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(doubleIntegrated.EvaluateDoubleIntegrated(0.5f), 0.25f);
    Vector2f range = doubleIntegrated.FindMinMaxDoubleIntegrated();
    EXPECT_EQ(range.x, 0.0f);
    EXPECT_NEAR(range.y, 1.0f, 1e-5f);

    SegmentedCubicCurve segmented;
    ASSERT_TRUE(segmented.Build(curve, 1.0f));
    SegmentedCubicCurve segmentedTwice = segmented;
    segmented.Integrate();
    segmentedTwice.DoubleIntegrate();
    EXPECT_FLOAT_EQ(segmented.EvaluateIntegrated(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(segmentedTwice.EvaluateDoubleIntegrated(1.0f), 1.0f);
    EXPECT_EQ(segmented.EvaluateIntegrated(2.0f), 1.0f) << "past the last segment";
}

TEST(PolynomialCurves, IntegralsCarryAcrossSegmentsAndTheSplit)
{
    // Constant 1 with a key in the middle: I(t) = t, J(t) = t^2 / 2 in both forms.
    AnimationCurve split = MakeCurve({{0.0f, 1.0f, 0, 0}, {0.5f, 1.0f, 0, 0}, {1.0f, 1.0f, 0, 0}});
    CompactCubicCurve compact;
    ASSERT_TRUE(compact.Build(split, 1.0f));
    compact.DoubleIntegrate();
    // The second half needs the first integral at the split to go on from: J(1) = J(0.5) + I(0.5)
    // * 0.5 + 0.5^2 / 2 = 0.125 + 0.25 + 0.125 = 0.5.
    EXPECT_FLOAT_EQ(compact.integralAtSplit, 0.5f);
    for (float t : {0.25f, 0.5f, 0.75f, 1.0f})
        EXPECT_NEAR(compact.EvaluateDoubleIntegrated(t), t * t / 2.0f, 1e-6f) << t;

    AnimationCurve inner = MakeCurve({{0.2f, 1.0f, 0, 0}, {0.8f, 1.0f, 0, 0}});
    SegmentedCubicCurve once, twice;
    ASSERT_TRUE(once.Build(inner, 1.0f));
    twice = once;
    once.Integrate();
    twice.DoubleIntegrate();
    // The times touch the constant lead-in, its border at 0.2, the middle segment and the constant
    // tail, so a sum not carried over a border would show.
    for (float t : {0.1f, 0.2f, 0.5f, 0.9f, 1.0f})
    {
        EXPECT_NEAR(once.EvaluateIntegrated(t), t, 1e-6f) << t;
        EXPECT_NEAR(twice.EvaluateDoubleIntegrated(t), t * t / 2.0f, 1e-6f) << t;
    }
}

TEST(PolynomialCurves, IntegralRangeFindsTheTurningPoint)
{
    // Linear from 1 to -1: I(t) = t - t^2, largest at t = 0.5.
    AnimationCurve curve = MakeCurve({{0.0f, 1.0f, -2.0f, -2.0f}, {1.0f, -1.0f, -2.0f, -2.0f}});
    CompactCubicCurve compact;
    ASSERT_TRUE(compact.Build(curve, 1.0f));
    compact.Integrate();
    Vector2f range = compact.FindMinMaxIntegrated();
    EXPECT_NEAR(range.x, 0.0f, 1e-6f);
    EXPECT_NEAR(range.y, 0.25f, 1e-6f);

    SegmentedCubicCurve segmented;
    ASSERT_TRUE(segmented.Build(curve, -1.0f));
    segmented.Integrate();
    range = segmented.FindMinMaxIntegrated();
    EXPECT_NEAR(range.x, -0.25f, 1e-6f);
    // With scale -1 the integral is t^2 - t. The range runs to the segment's end, where 1.01^2 -
    // 1.01 = 0.0101 exceeds the 0 at t = 0 and t = 1.
    EXPECT_NEAR(range.y, 0.0101f, 1e-5f) << "the end at 1.01";
}

TEST(PolynomialCurves, SolveCubicRoots)
{
    struct Case
    {
        float a, b, c, d;
        std::vector<float> roots;
    };
    // Zero leading coefficients lower the degree to a quadratic, linear or constant equation. The
    // row 1, -6, 11, -6 is (x - 1)(x - 2)(x - 3).
    const Case cases[] = {
        {0, 0, 0, 5, {}},
        {0, 0, 2, -4, {2.0f}},
        {0, 1, 0, -4, {-2.0f, 2.0f}},
        {0, 1, 0, 4, {}},
        {1, -6, 11, -6, {1.0f, 2.0f, 3.0f}},
        {2, 0, 0, -16, {2.0f}},
        // A triple root: both cube roots of the formula are 0.
        {1, -3, 3, -1, {1.0f}},
    };
    for (const Case& c : cases)
    {
        std::vector<float> roots = Roots(c.a, c.b, c.c, c.d);
        ASSERT_GE(roots.size(), c.roots.size()) << c.a << " " << c.b << " " << c.c << " " << c.d;
        if (c.a != 0.0f && c.roots.size() == 1 && roots.size() == 3)
        {
            // A repeated root may come back as three equal ones.
            for (float root : roots)
                EXPECT_NEAR(root, c.roots[0], 1e-3f);
            continue;
        }
        ASSERT_EQ(roots.size(), c.roots.size()) << c.a << " " << c.b << " " << c.c << " " << c.d;
        for (size_t i = 0; i < roots.size(); ++i)
            EXPECT_NEAR(roots[i], c.roots[i], 1e-4f);
    }
}
