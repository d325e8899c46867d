/*
 * Evaluates a particle parameter over normalized time and finds the ranges of its value and of its
 * first and second integrals. After a read, AfterRead strips the keys, validates the mode and
 * rebuilds the fast forms that later evaluation uses. The fast and segmented forms already contain
 * the scalar, whereas values taken from the key curves must still be multiplied by it. Integration
 * rewrites coefficients in place, so the integral queries work on a scratch pair: copies of the
 * fast forms when isOptimized is set, segmented forms built from the keys otherwise.
 */
#include "Runtime/Particles/Curves/MinMaxCurve.h"

#include <cmath>
#include <limits>

#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
// Keys at exactly 0 and 1 satisfy IsOptimizableCurve, so fast forms can be built from the result.
void SetFlatKeys(AnimationCurve& curve, float value)
{
    dynamic_array<Keyframe>& keys = curve.GetKeys();
    keys.clear();
    keys.reserve(2);
    keys.push_back(Keyframe(0.0f, value));
    keys.push_back(Keyframe(1.0f, value));
    curve.m_PreInfinity = kWrapClamp;
    curve.m_PostInfinity = kWrapClamp;
    curve.m_RotationOrder = 4;
    curve.StripInvalidKeys();
}

// Joins two (min, max) ranges: (0, 2) and (-1, 1) give (-1, 2). An empty range of (+infinity,
// -infinity) leaves the other one unchanged.
Vector2f Combine(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x < b.x ? a.x : b.x, a.y > b.y ? a.y : b.y);
}

float EvaluateSegment(const float* c, float x)
{
    return ((c[0] * x + c[1]) * x + c[2]) * x + c[3];
}
} // namespace

Vector2f OptimizedCurvePair::FindMinMaxIntegrated() const
{
    return Combine(max.FindMinMaxIntegrated(), min.FindMinMaxIntegrated());
}

Vector2f OptimizedCurvePair::FindMinMaxDoubleIntegrated() const
{
    return Combine(max.FindMinMaxDoubleIntegrated(), min.FindMinMaxDoubleIntegrated());
}

Vector2f SegmentedCubicCurvePair::FindMinMaxIntegrated() const
{
    return Combine(max.FindMinMaxIntegrated(), min.FindMinMaxIntegrated());
}

Vector2f SegmentedCubicCurvePair::FindMinMaxDoubleIntegrated() const
{
    return Combine(max.FindMinMaxDoubleIntegrated(), min.FindMinMaxDoubleIntegrated());
}

MinMaxCurve::MinMaxCurve() : scalar(1.0f), minMaxState(kMinMaxCurveScalar), isOptimized(false)
{
    SetFlatKeys(maxCurve, 1.0f);
    SetFlatKeys(minCurve, 0.0f);
    maxFast.Build(maxCurve, 1.0f);
    minFast.Build(minCurve, 1.0f);
}

void MinMaxCurve::Evaluate(const float* __restrict t, const float* __restrict r, float* __restrict out,
                           size_t count)
{
    // The two scalar modes do not read the fast forms, and without isOptimized the forms need not
    // match the curves, so these cases go through the single-value overload.
    if (minMaxState == kMinMaxCurveScalar || minMaxState == kMinMaxCurveTwoScalars || !isOptimized)
    {
        for (size_t i = 0; i < count; ++i)
            out[i] = Evaluate(t[i], r[i]);
        return;
    }
    // Local copies: the loop then cannot alias the output with the forms.
    const CompactCubicCurve max = maxFast;
    const CompactCubicCurve min = minFast;
    // No mode test is needed here: with a single curve both forms were built from maxCurve, so the
    // blend gives that curve's value for any r, up to rounding.
    for (size_t i = 0; i < count; ++i)
        out[i] = (1.0f - r[i]) * min.Evaluate(t[i]) + r[i] * max.Evaluate(t[i]);
}

bool MinMaxCurve::BuildOptimizedCurves(float scale)
{
    if (!maxFast.Build(maxCurve, scale))
        return false;
    return minFast.Build(UsesMinCurve() ? minCurve : maxCurve, scale);
}

void MinMaxCurve::AfterRead()
{
    maxCurve.StripInvalidKeys();
    minCurve.StripInvalidKeys();
    // The mode must be settled before the rebuild, because UsesMinCurve decides from it which
    // curve feeds minFast.
    minMaxState = ValidatedMinMaxState(minMaxState, "A particle curve");
    RebuildOptimizedCurves();
}

Vector2f MinMaxCurve::FindMinMax() const
{
    Vector2f range = CalculateCurveRange(maxCurve);
    if (UsesMinCurve())
        range = Combine(range, CalculateCurveRange(minCurve));
    // A negative scalar turns the range over; keep min below max.
    float a = range.x * scalar;
    float b = range.y * scalar;
    // A range of (1, 3) with scalar -2 gives a = -2 and b = -6, returned as (-6, -2).
    return a <= b ? Vector2f(a, b) : Vector2f(b, a);
}

// True is the precondition for BuildSegmentedCurves to represent the curves; one that does not fit
// becomes the constant 0 there.
bool MinMaxCurve::FitsSegmentedCurves() const
{
    if (!SegmentedCubicCurve::Fits(maxCurve))
        return false;
    return !UsesMinCurve() || SegmentedCubicCurve::Fits(minCurve);
}

void MinMaxCurve::BuildSegmentedCurves(SegmentedCubicCurvePair& pair) const
{
    pair.max.Build(maxCurve, scalar);
    pair.min.Build(UsesMinCurve() ? minCurve : maxCurve, scalar);
}

Vector2f MinMaxCurve::FindMinMaxIntegrated() const
{
    if (isOptimized)
    {
        OptimizedCurvePair pair{maxFast, minFast};
        pair.Integrate();
        return pair.FindMinMaxIntegrated();
    }
    SegmentedCubicCurvePair pair;
    BuildSegmentedCurves(pair);
    pair.Integrate();
    return pair.FindMinMaxIntegrated();
}

Vector2f MinMaxCurve::FindMinMaxDoubleIntegrated() const
{
    if (isOptimized)
    {
        OptimizedCurvePair pair{maxFast, minFast};
        pair.DoubleIntegrate();
        return pair.FindMinMaxDoubleIntegrated();
    }
    SegmentedCubicCurvePair pair;
    BuildSegmentedCurves(pair);
    pair.DoubleIntegrate();
    return pair.FindMinMaxDoubleIntegrated();
}

Vector2f CalculateCurveRange(const AnimationCurve& curve)
{
    const float infinity = std::numeric_limits<float>::infinity();
    Vector2f range(infinity, -infinity);
    int keyCount = curve.GetKeyCount();
    if (keyCount == 0)
        return range;
    // The first key seeds the range, so each segment below adds only its inner extrema and its
    // right end.
    ExpandMinMax(range, curve.GetKey(0).value);
    for (int left = 0; left + 1 < keyCount; ++left)
    {
        AnimationCurve::Cache cache;
        curve.GetSegmentCubic(cache, left, left + 1, 0.0f);
        const float* c = cache.coeff;
        float leftTime = curve.GetKey(left).time;
        float rightTime = curve.GetKey(left + 1).time;

        // Where the derivative 3a x^2 + 2b x + c is 0.
        float qa = 3.0f * c[0];
        float qb = 2.0f * c[1];
        float roots[2];
        int rootCount = 0;
        if (std::fabs(qa) < 1e-5f)
        {
            // Coefficients (0, -4, 4, 0) over a length of 1 give qb = -8 and a root at 0.5, where
            // the value is 1 although both ends are 0. If qb is near 0 too, the segment is close
            // to a line and its ends are enough.
            if (std::fabs(qb) > 1e-5f)
                roots[rootCount++] = -c[2] / qb;
        }
        else
        {
            float discriminant = qb * qb - 4.0f * qa * c[2];
            if (discriminant >= 0.0f)
            {
                float s = std::sqrt(discriminant);
                roots[rootCount++] = (0.5f / qa) * (s - qb);
                roots[rootCount++] = (0.5f / qa) * (-s - qb);
            }
        }
        // Roots are relative to the left key, hence the shift before comparing with the right
        // key's time.
        for (int i = 0; i < rootCount; ++i)
            if (roots[i] >= 0.0f && leftTime + roots[i] < rightTime)
                ExpandMinMax(range, EvaluateSegment(c, roots[i]));
        ExpandMinMax(range, EvaluateSegment(c, rightTime - leftTime));
    }
    return range;
}

Vector2f CalculateSpeedRangeScaleOffset(const Vector2f& range)
{
    float width = range.y - range.x;
    // Catches the division by zero of a constant range and the infinite width that a curve without
    // keys produces.
    if (width == 0.0f || !std::isfinite(width))
        return Vector2f(0.0f, 0.0f);
    float scale = 1.0f / width;
    // A range of (2, 6) gives scale 0.25 and offset -0.5, so speed 2 maps to 0 and speed 6 to 1.
    return Vector2f(scale, -range.x * scale);
}

ORVEX_INSTANTIATE_TRANSFER(MinMaxCurve);
