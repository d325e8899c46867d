/*
 * Builds piecewise cubic forms of animation curves, integrates them once or twice and finds the
 * ranges of those integrals. Build takes the cubics from the curve's keys and multiplies them by
 * the scale; Integrate or DoubleIntegrate then divides the coefficients in place, after which only
 * the matching integral evaluator and range search give meaningful results. Each Build therefore
 * allows one integration, and a form has to be rebuilt before another. The compact form joins two
 * segments at a split, while the segmented form stores the integrals accumulated up to each
 * segment's start.
 */
#include "Runtime/Particles/Curves/PolynomialCurve.h"

#include <cmath>

#include "Runtime/Foundation/Math/AnimationCurve.h"

namespace
{
const float kOptimizableKeyTolerance = 1e-4f;
// Lies past 1 so that a time rounded slightly above 1, as summed steps can be, still finds the
// last segment instead of the evaluators' fallback of 1.0.
const float kLastSegmentEnd = 1.01f;

float EvaluateCubic(const float* c, float u)
{
    return ((c[0] * u + c[1]) * u + c[2]) * u + c[3];
}

// The cubic of the curve's own segment between two keys, in time relative
// to the left key.
void KeySegmentCubic(const AnimationCurve& curve, int left, float out[4])
{
    AnimationCurve::Cache cache;
    curve.GetSegmentCubic(cache, left, left + 1, 0.0f);
    for (int i = 0; i < 4; ++i)
        out[i] = cache.coeff[i];
}

void SetConstant(float out[4], float value)
{
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = value;
}

// Integral of a cubic over [0, length].
float IntegrateCubic(const float* c, float length)
{
    // Expects coefficients that have not been divided yet. For 2u + 1, stored as (0, 0, 2, 1), a
    // length of 2 gives 2 * (1 + 2 * 1) = 6.
    return length * (c[3] + length * (c[2] / 2.0f + length * (c[1] / 3.0f + length * c[0] / 4.0f)));
}

// One factor u is left out so the result still fits four coefficients: the integral is u times the
// rewritten cubic, and d stays as it is.
void IntegrateCoefficients(float* c)
{
    c[0] /= 4.0f;
    c[1] /= 3.0f;
    c[2] /= 2.0f;
}

// Here u * u is left out: a u^5 / 20 + b u^4 / 12 + c u^3 / 6 + d u^2 / 2 is u * u times the
// rewritten cubic.
void DoubleIntegrateCoefficients(float* c)
{
    c[0] /= 20.0f;
    c[1] /= 12.0f;
    c[2] /= 6.0f;
    c[3] /= 2.0f;
}

// Widens range by the integrated segment (coefficients already divided) at
// the roots of its derivative 4a u^3 + 3b u^2 + 2c u + d inside [start, end),
// and at its end; `integral` gives I(t).
template <class Integral>
void ExpandBySegmentExtrema(Vector2f& range, const float* c, float start, float end, const Integral& integral)
{
    float roots[3];
    // Multiplying by 4, 3 and 2 undoes IntegrateCoefficients, so this finds where the original
    // curve crosses 0, which is where its integral can turn.
    int count = SolveCubic(4.0f * c[0], 3.0f * c[1], 2.0f * c[2], c[3], roots);
    for (int i = 0; i < count; ++i)
    {
        float t = roots[i] + start;
        if (start <= t && t < end)
            ExpandMinMax(range, integral(t));
    }
    // The segment's start needs no sample of its own: it is the previous segment's end, or time 0,
    // which the callers' (0, 0) covers.
    ExpandMinMax(range, integral(end));
}

template <class DoubleIntegral> Vector2f SampleDoubleIntegral(const DoubleIntegral& doubleIntegral)
{
    // The derivative of a double integral is the first integral, of degree four and beyond
    // SolveCubic, so the range is sampled at steps of 0.05. The value at time 0 is 0 and is
    // covered by the seed.
    Vector2f range(0.0f, 0.0f);
    float t = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        t += 0.05f;
        ExpandMinMax(range, doubleIntegral(t));
    }
    return range;
}
} // namespace

bool IsOptimizableCurve(const AnimationCurve& curve)
{
    int keyCount = curve.GetKeyCount();
    if (keyCount > 3)
        return false;
    // Without keys or with a single key the curve is a constant, so the key's time does not
    // matter.
    if (keyCount <= 1)
        return true;
    return std::fabs(curve.GetKey(0).time) <= kOptimizableKeyTolerance &&
           std::fabs(curve.GetKey(keyCount - 1).time - 1.0f) <= kOptimizableKeyTolerance;
}

int SolveCubic(float a, float b, float c, float d, float roots[3])
{
    if (std::fabs(a) >= 0.0001f)
    {
        double A = a, B = b, C = c, D = d;
        // Substituting x = y - f removes the square term and leaves y^3 + 3g y + 2q = 0. The sign
        // of g^3 + q^2 then tells one real root from three. For x^3 - 6x^2 + 11x - 6, f = -2, g =
        // -1/3 and q = 0, so the discriminant is negative and the cosine branch gives first = 3.
        double f = B / (3.0 * A);
        double g = C / (3.0 * A) - f * f;
        double h = g * g * g;
        double q = D / (2.0 * A) + f * f * f - f * C / (2.0 * A);
        double discriminant = h + q * q;
        double first;
        if (discriminant >= 0.0)
        {
            double root = std::sqrt(discriminant);
            double w = std::cbrt(root - q);
            // A triple root makes both cube roots 0: take the other one
            // instead of dividing by it.
            first = (w != 0.0 ? w - g / w : std::cbrt(-q - root)) - f;
        }
        else
        {
            // A negative discriminant implies that h is negative and that q is smaller than m in
            // size, so the square root and the arc cosine are both defined.
            double m = std::sqrt(-h);
            double theta = std::acos(-q / m);
            double cubeRootM = std::cbrt(m);
            first = (cubeRootM - g / cubeRootM) * std::cos(theta / 3.0) - f;
        }
        float root = static_cast<float>(first);
        roots[0] = root;
        // Dividing out the first root leaves a x^2 + quadB x + quadC. In the example above that is
        // x^2 - 3x + 2, which yields 2 and 1.
        float quadB = a * root + b;
        float quadC = b * root + c + a * root * root;
        float discriminant2 = quadB * quadB - 4.0f * a * quadC;
        if (discriminant2 < 0.0f)
            return 1;
        // A discriminant of exactly 0 reports the same root twice, so the three roots need not be
        // distinct.
        float s = std::sqrt(discriminant2);
        roots[1] = (s - quadB) / (2.0f * a);
        roots[2] = (-s - quadB) / (2.0f * a);
        return 3;
    }

    if (std::fabs(b) < 0.00001f)
    {
        if (std::fabs(c) > 0.00001f)
        {
            roots[0] = -d / c;
            return 1;
        }
        // A constant reports no roots, even when d is 0 and every x would be one.
        return 0;
    }
    float discriminant = c * c - 4.0f * b * d;
    if (discriminant < 0.0f)
        return 0;
    float s = std::sqrt(discriminant);
    roots[0] = (s - c) / (2.0f * b);
    roots[1] = (-s - c) / (2.0f * b);
    return 2;
}

bool CompactCubicCurve::Build(const AnimationCurve& curve, float scale)
{
    if (!IsOptimizableCurve(curve))
        return false;
    // Nothing is written before the curve has been accepted, which is what keeps a refused form
    // intact.
    SetConstant(segment1, 0.0f);
    SetConstant(segment2, 0.0f);
    split = 1.0f;
    integralAtSplit = 0.0f;

    int keyCount = curve.GetKeyCount();
    if (keyCount == 0)
        return true;
    if (keyCount == 1)
    {
        // Both segments get the value, so the constant holds on either side of the split.
        segment1[3] = segment2[3] = curve.GetKey(0).value * scale;
        return true;
    }
    KeySegmentCubic(curve, 0, segment1);
    if (keyCount == 3)
    {
        KeySegmentCubic(curve, 1, segment2);
        split = curve.GetKey(1).time;
    }
    else
    {
        // The split stays at 1 with two keys, so segment2 is selected only for times above 1.
        for (int i = 0; i < 4; ++i)
            segment2[i] = segment1[i];
    }
    for (int i = 0; i < 4; ++i)
    {
        // Scaling all four coefficients scales the value at every time, so Evaluate needs no
        // multiplication by the scale.
        segment1[i] *= scale;
        segment2[i] *= scale;
    }
    return true;
}

void CompactCubicCurve::BuildConstant(AnimationCurve& curve, float value)
{
    dynamic_array<Keyframe>& keys = curve.GetKeys();
    keys.clear();
    keys.push_back(Keyframe(0.0f, value));
    keys.push_back(Keyframe(1.0f, value));
    // The keys were replaced directly, so segments cached from the old keys must be dropped before
    // the curve is evaluated again.
    curve.InvalidateCache();
    Build(curve, 1.0f);
}

void CompactCubicCurve::Integrate()
{
    IntegrateCoefficients(segment1);
    IntegrateCoefficients(segment2);
}

float CompactCubicCurve::EvaluateIntegrated(float t) const
{
    // m is the part of t inside segment 1 and n the part beyond the split. Up to the split n is 0
    // and the second term vanishes; after it m stays at the split and contributes the whole
    // integral of segment 1.
    float m = t < split ? t : split;
    float n = t - split > 0.0f ? t - split : 0.0f;
    return m * EvaluateCubic(segment1, m) + n * EvaluateCubic(segment2, n);
}

void CompactCubicCurve::DoubleIntegrate()
{
    // Must come before the divisions below, since IntegrateCubic needs the original coefficients.
    integralAtSplit = IntegrateCubic(segment1, split);
    DoubleIntegrateCoefficients(segment1);
    DoubleIntegrateCoefficients(segment2);
}

float CompactCubicCurve::EvaluateDoubleIntegrated(float t) const
{
    float m = t < split ? t : split;
    float n = t - split > 0.0f ? t - split : 0.0f;
    // Past the split, the area already gathered keeps adding at a constant rate, hence n *
    // integralAtSplit. For a constant 2 split at 0.5, t = 1 gives 0.5 * 1 + 0.25 * 1 + 0.25 * 1 =
    // 1.
    return n * integralAtSplit + m * m * EvaluateCubic(segment1, m) + n * n * EvaluateCubic(segment2, n);
}

Vector2f CompactCubicCurve::FindMinMaxIntegrated() const
{
    Vector2f range(0.0f, 0.0f);
    auto integral = [this](float t) { return EvaluateIntegrated(t); };
    ExpandBySegmentExtrema(range, segment1, 0.0f, split, integral);
    ExpandBySegmentExtrema(range, segment2, split, 1.0f, integral);
    return range;
}

Vector2f CompactCubicCurve::FindMinMaxDoubleIntegrated() const
{
    return SampleDoubleIntegral([this](float t) { return EvaluateDoubleIntegrated(t); });
}

void SegmentedCubicCurve::Reset()
{
    for (int i = 0; i < kMaxSegments; ++i)
    {
        SetConstant(segments[i], 0.0f);
        integrationConstants[i] = 0.0f;
        doubleIntegrationConstants[i] = 0.0f;
        segmentEnds[i] = 0.0f;
    }
    // One zero segment covering the whole range keeps the form usable when Build refuses a curve
    // or finds no keys.
    segmentCount = 1;
    segmentEnds[0] = kLastSegmentEnd;
}

bool SegmentedCubicCurve::Fits(const AnimationCurve& curve)
{
    int keyCount = curve.GetKeyCount();
    if (keyCount == 0)
        return true;
    int count = keyCount - 1;
    // These exact comparisons must match those in Build, because this count is what keeps Build
    // inside its arrays. Eight keys from 0.1 to 0.9 need 7 + 2 = 9 segments and do not fit; nine
    // keys from 0 to 1 do.
    if (curve.GetKey(0).time != 0.0f)
        ++count;
    if (curve.GetKey(keyCount - 1).time != 1.0f)
        ++count;
    return count <= kMaxSegments;
}

bool SegmentedCubicCurve::Build(const AnimationCurve& curve, float scale)
{
    Reset();
    if (!Fits(curve))
        return false;
    int keyCount = curve.GetKeyCount();
    if (keyCount == 0)
        return true;
    if (keyCount == 1)
    {
        segments[0][3] = curve.GetKey(0).value * scale;
        return true;
    }

    int count = 0;
    const Keyframe& first = curve.GetKey(0);
    const Keyframe& last = curve.GetKey(keyCount - 1);
    // The curve holds its first value before the first key and its last value after the last. Keys
    // at 0.2 and 0.6 give a constant up to 0.2, a cubic up to 0.6 and a constant to the end.
    if (first.time != 0.0f)
    {
        SetConstant(segments[count], first.value);
        segmentEnds[count++] = first.time;
    }
    for (int key = 0; key + 1 < keyCount; ++key)
    {
        KeySegmentCubic(curve, key, segments[count]);
        segmentEnds[count++] = curve.GetKey(key + 1).time;
    }
    if (last.time != 1.0f)
    {
        SetConstant(segments[count], last.value);
        segmentEnds[count++] = 1.0f;
    }
    segmentEnds[count - 1] = kLastSegmentEnd;
    segmentCount = count;
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k)
            segments[i][k] *= scale;
    return true;
}

void SegmentedCubicCurve::ComputeIntegrationConstants()
{
    integrationConstants[0] = 0.0f;
    for (int i = 1; i < segmentCount; ++i)
    {
        float length = segmentEnds[i - 1] - SegmentStart(i - 1);
        // Ends that do not ascend would give a negative length; such a segment adds nothing.
        if (length < 0.0f)
            length = 0.0f;
        integrationConstants[i] = integrationConstants[i - 1] + IntegrateCubic(segments[i - 1], length);
    }
}

void SegmentedCubicCurve::Integrate()
{
    // The constants are areas under the original cubics, so they must be computed before the
    // coefficients are divided.
    ComputeIntegrationConstants();
    for (int i = 0; i < segmentCount; ++i)
        IntegrateCoefficients(segments[i]);
}

void SegmentedCubicCurve::DoubleIntegrate()
{
    ComputeIntegrationConstants();
    for (int i = 0; i < segmentCount; ++i)
        DoubleIntegrateCoefficients(segments[i]);
    doubleIntegrationConstants[0] = 0.0f;
    for (int i = 1; i < segmentCount; ++i)
    {
        float length = segmentEnds[i - 1] - SegmentStart(i - 1);
        if (length < 0.0f)
            length = 0.0f;
        // Unlike the first constants, these use the divided coefficients, so this loop has to
        // follow the division. With a constant 2 and a first segment ending at 0.5, the second
        // segment starts from 0.5 * 0.5 * 1 = 0.25.
        doubleIntegrationConstants[i] = doubleIntegrationConstants[i - 1] +
                                        length * integrationConstants[i - 1] +
                                        length * length * EvaluateCubic(segments[i - 1], length);
    }
}

float SegmentedCubicCurve::EvaluateIntegrated(float t) const
{
    for (int i = 0; i < segmentCount; ++i)
        if (t <= segmentEnds[i])
        {
            float u = t - SegmentStart(i);
            return integrationConstants[i] + u * EvaluateCubic(segments[i], u);
        }
    return 1.0f;
}

float SegmentedCubicCurve::EvaluateDoubleIntegrated(float t) const
{
    for (int i = 0; i < segmentCount; ++i)
        if (t <= segmentEnds[i])
        {
            float u = t - SegmentStart(i);
            // The value at the segment's start, plus the earlier area growing linearly with u,
            // plus the segment's own double integral.
            return doubleIntegrationConstants[i] + u * integrationConstants[i] +
                   u * u * EvaluateCubic(segments[i], u);
        }
    return 1.0f;
}

Vector2f SegmentedCubicCurve::FindMinMaxIntegrated() const
{
    Vector2f range(0.0f, 0.0f);
    auto integral = [this](float t) { return EvaluateIntegrated(t); };
    for (int i = 0; i < segmentCount; ++i)
        ExpandBySegmentExtrema(range, segments[i], SegmentStart(i), segmentEnds[i], integral);
    return range;
}

Vector2f SegmentedCubicCurve::FindMinMaxDoubleIntegrated() const
{
    return SampleDoubleIntegral([this](float t) { return EvaluateDoubleIntegrated(t); });
}
