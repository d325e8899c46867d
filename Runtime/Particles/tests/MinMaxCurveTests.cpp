#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>

#include "Runtime/Particles/Curves/MinMaxCurve.h"

namespace
{
struct Key
{
    float time, value, inSlope, outSlope;
};

void SetKeys(AnimationCurve& curve, std::initializer_list<Key> keys)
{
    curve.GetKeys().clear();
    for (const Key& k : keys)
    {
        Keyframe key(k.time, k.value);
        key.inSlope = k.inSlope;
        key.outSlope = k.outSlope;
        curve.GetKeys().push_back(key);
    }
    curve.InvalidateCache();
}
} // namespace

TEST(MinMaxCurve, FreshCurveIsOneOrTheRandomNumber)
{
    const float r = 0.3f;
    for (int16_t mode = 0; mode < 4; ++mode)
    {
        MinMaxCurve curve;
        EXPECT_FALSE(curve.isOptimized);
        curve.minMaxState = mode;
        float expected = mode < 2 ? 1.0f : r;
        EXPECT_NEAR(curve.Evaluate(0.4f, r), expected, 1e-6f) << mode;
        curve.RebuildOptimizedCurves();
        EXPECT_TRUE(curve.isOptimized);
        EXPECT_NEAR(curve.Evaluate(0.4f, r), expected, 1e-6f) << mode << " optimized";
    }
    MinMaxCurve curve;
    EXPECT_EQ(curve.maxCurve.GetKeyCount(), 2);
    EXPECT_EQ(curve.maxCurve.m_PreInfinity, kWrapClamp);
    EXPECT_EQ(curve.maxCurve.m_RotationOrder, 4);
    EXPECT_EQ(curve.maxFast.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(curve.minFast.Evaluate(0.5f), 0.0f);
}

TEST(MinMaxCurve, TwoConstantsReadOnlyTheFirstKeysAndNeverTheFastForms)
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxCurveTwoScalars;
    curve.scalar = 2.0f;
    SetKeys(curve.maxCurve, {{0.0f, 5.0f, 0, 0}, {1.0f, 9.0f, 0, 0}});
    SetKeys(curve.minCurve, {{0.0f, 2.0f, 0, 0}, {1.0f, 7.0f, 0, 0}});
    curve.RebuildOptimizedCurves();
    curve.maxFast.segment1[3] = curve.maxFast.segment2[3] = 100.0f;
    EXPECT_FLOAT_EQ(curve.Evaluate(0.7f, 0.25f), 0.75f * 4.0f + 0.25f * 10.0f);

    // A curve that lost all its keys counts as 0, without reading past them.
    curve.minCurve.GetKeys().clear();
    EXPECT_FLOAT_EQ(curve.Evaluate(0.7f, 0.25f), 0.25f * 10.0f);
}

TEST(MinMaxCurve, CurvesThatAreNotOptimizableEvaluateThroughTheCurve)
{
    MinMaxCurve fourKeys;
    fourKeys.minMaxState = kMinMaxCurveCurve;
    SetKeys(fourKeys.maxCurve,
            {{0.0f, 0.0f, 0, 0}, {0.3f, 1.0f, 0, 0}, {0.6f, 2.0f, 0, 0}, {1.0f, 0.0f, 0, 0}});
    MinMaxCurve lateStart;
    lateStart.minMaxState = kMinMaxCurveCurve;
    SetKeys(lateStart.maxCurve, {{0.2f, 1.0f, 0, 0}, {1.0f, 3.0f, 0, 0}});
    for (MinMaxCurve* curve : {&fourKeys, &lateStart})
    {
        curve->scalar = 1.5f;
        curve->RebuildOptimizedCurves();
        EXPECT_FALSE(curve->isOptimized);
        AnimationCurve reference = curve->maxCurve;
        for (float t : {0.0f, 0.1f, 0.45f, 0.8f, 1.0f})
            EXPECT_FLOAT_EQ(curve->Evaluate(t, 0.5f), reference.Evaluate(t) * 1.5f) << t;
    }
}

TEST(MinMaxCurve, TwoCurvesBlendFromTheLowerToTheUpper)
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxCurveTwoCurves;
    SetKeys(curve.maxCurve, {{0.0f, 10.0f, 0, 0}, {1.0f, 20.0f, 0, 0}});
    SetKeys(curve.minCurve, {{0.0f, -1.0f, 0, 0}, {1.0f, -3.0f, 0, 0}});
    for (bool optimized : {false, true})
    {
        if (optimized)
            curve.RebuildOptimizedCurves();
        ASSERT_EQ(curve.isOptimized, optimized);
        EXPECT_FLOAT_EQ(curve.Evaluate(1.0f, 0.0f), -3.0f);
        EXPECT_FLOAT_EQ(curve.Evaluate(0.0f, 0.0f), -1.0f);
        EXPECT_FLOAT_EQ(curve.Evaluate(1.0f, 1.0f), 20.0f);
        EXPECT_NEAR(curve.Evaluate(0.0f, 0.9999999f), 10.0f, 1e-5f);
    }
}

TEST(MinMaxCurve, FastFormsAgreeWithTheCurveOverTheWholeRange)
{
    const std::initializer_list<Key> curves[] = {
        {{0.0f, 1.0f, 0, 0}, {1.0f, 1.0f, 0, 0}},
        {{0.0f, 0.0f, 0, 3.0f}, {1.0f, 1.0f, -1.0f, 0}},
        {{0.00005f, 2.0f, 0, 0}, {0.99995f, 2.0f, 0, 0}},
        {{0.0f, 0.0f, 0, 0}, {0.4f, 1.0f, 0.5f, 0.5f}, {1.0f, 0.2f, -3.0f, 0}},
        {{0.0f, 5.0f, 0, 0}},
    };
    for (const auto& keys : curves)
    {
        MinMaxCurve curve;
        curve.minMaxState = kMinMaxCurveCurve;
        curve.scalar = 0.75f;
        SetKeys(curve.maxCurve, keys);
        curve.RebuildOptimizedCurves();
        ASSERT_TRUE(curve.isOptimized);
        AnimationCurve reference = curve.maxCurve;
        for (int i = 0; i < 1000; ++i)
        {
            float t = static_cast<float>(i) / 999.0f;
            EXPECT_NEAR(curve.Evaluate(t, 0.3f), reference.Evaluate(t) * 0.75f, 1e-5f) << t;
        }
    }
}

TEST(MinMaxCurve, RangeReportsAHumpBetweenKeys)
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxCurveCurve;
    curve.scalar = 2.0f;
    // 4 s (1 - s): the peak 1 lies at 0.5, between keys of value 0.
    SetKeys(curve.maxCurve, {{0.0f, 0.0f, 0, 4.0f}, {1.0f, 0.0f, -4.0f, 0}});
    Vector2f range = curve.FindMinMax();
    EXPECT_FLOAT_EQ(range.x, 0.0f);
    EXPECT_FLOAT_EQ(range.y, 2.0f);

    // The lower curve widens the range in the random modes only.
    SetKeys(curve.minCurve, {{0.0f, -5.0f, 0, 0}, {1.0f, -5.0f, 0, 0}});
    EXPECT_FLOAT_EQ(curve.FindMinMax().x, 0.0f);
    curve.minMaxState = kMinMaxCurveTwoCurves;
    EXPECT_FLOAT_EQ(curve.FindMinMax().x, -10.0f);
    curve.scalar = -1.0f;
    range = curve.FindMinMax();
    EXPECT_FLOAT_EQ(range.x, -1.0f);
    EXPECT_FLOAT_EQ(range.y, 5.0f);

    AnimationCurve empty;
    range = CalculateCurveRange(empty);
    EXPECT_EQ(range.x, std::numeric_limits<float>::infinity());
    EXPECT_EQ(range.y, -std::numeric_limits<float>::infinity());
}

TEST(MinMaxCurve, IntegralRangesUseTheFastOrTheSegmentedForm)
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxCurveTwoScalars;
    curve.scalar = 2.0f;
    SetKeys(curve.maxCurve, {{0.0f, 1.0f, 0, 0}, {1.0f, 1.0f, 0, 0}});
    SetKeys(curve.minCurve, {{0.0f, -1.0f, 0, 0}, {1.0f, -1.0f, 0, 0}});
    curve.RebuildOptimizedCurves();
    ASSERT_TRUE(curve.isOptimized);
    Vector2f once = curve.FindMinMaxIntegrated();
    Vector2f twice = curve.FindMinMaxDoubleIntegrated();
    EXPECT_FLOAT_EQ(once.x, -2.0f);
    EXPECT_FLOAT_EQ(once.y, 2.0f);
    EXPECT_NEAR(twice.x, -1.0f, 1e-5f);
    EXPECT_NEAR(twice.y, 1.0f, 1e-5f);
    EXPECT_EQ(curve.maxFast.Evaluate(0.5f), 2.0f) << "the curve's own forms stay as they were";

    // Keys starting at 0.2 are not optimizable: the segmented form answers.
    SetKeys(curve.maxCurve, {{0.2f, 1.0f, 0, 0}, {1.0f, 1.0f, 0, 0}});
    curve.RebuildOptimizedCurves();
    ASSERT_FALSE(curve.isOptimized);
    ASSERT_TRUE(curve.FitsSegmentedCurves());
    once = curve.FindMinMaxIntegrated();
    EXPECT_NEAR(once.x, -2.02f, 1e-5f);
    EXPECT_NEAR(once.y, 2.02f, 1e-5f);
}

TEST(MinMaxCurve, SpeedRangeMapsItsEndsToZeroAndOne)
{
    Vector2f scaleOffset = CalculateSpeedRangeScaleOffset(Vector2f(2.0f, 6.0f));
    EXPECT_FLOAT_EQ(2.0f * scaleOffset.x + scaleOffset.y, 0.0f);
    EXPECT_FLOAT_EQ(6.0f * scaleOffset.x + scaleOffset.y, 1.0f);
    scaleOffset = CalculateSpeedRangeScaleOffset(Vector2f(3.0f, 3.0f));
    EXPECT_EQ(scaleOffset.x, 0.0f);
    EXPECT_EQ(scaleOffset.y, 0.0f);
}

TEST(MinMaxCurve, BatchEvaluationGivesThePerParticleValuesInEveryMode)
{
    const int kCount = 37;
    float t[kCount], r[kCount], out[kCount];
    for (int i = 0; i < kCount; ++i)
    {
        t[i] = static_cast<float>((i * 13) % kCount) / static_cast<float>(kCount - 1);
        r[i] = static_cast<float>((i * 7) % kCount) / static_cast<float>(kCount - 1);
    }
    for (int16_t mode = 0; mode < 4; ++mode)
        for (bool optimized : {false, true})
        {
            MinMaxCurve curve;
            curve.minMaxState = mode;
            curve.scalar = 1.5f;
            SetKeys(curve.maxCurve,
                    {{0.0f, 0.0f, 0, 3.0f}, {0.35f, 1.0f, 0.5f, 0.5f}, {1.0f, 0.25f, -2.0f, 0}});
            SetKeys(curve.minCurve, {{0.0f, -1.0f, 0, 0}, {1.0f, 2.0f, 1.0f, 0}});
            if (optimized)
                curve.RebuildOptimizedCurves();
            curve.Evaluate(t, r, out, kCount);
            for (int i = 0; i < kCount; ++i)
                EXPECT_EQ(out[i], curve.Evaluate(t[i], r[i])) << mode << " " << optimized << " " << i;
        }
}
