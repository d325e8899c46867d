#pragma once

#include <bit>
#include <cstdint>

#include "Runtime/Foundation/Math/Vector2f.h"

class AnimationCurve;

// The fast forms of a particle curve over normalized time [0, 1]. Each
// segment is a cubic (a, b, c, d) in its local time u = t - segment start:
// ((a u + b) u + c) u + d. Integration rewrites the coefficients in place, so
// the integral forms are built on copies.

// A curve of at most three keys with its first key at 0 and its last at 1
// (each within 1e-4), or of fewer than two keys.
bool IsOptimizableCurve(const AnimationCurve& curve);

// range = (min(range.min, x), max(range.max, x)), as (x, y).
inline void ExpandMinMax(Vector2f& range, float x)
{
    if (x < range.x)
        range.x = x;
    if (x > range.y)
        range.y = x;
}

// The real roots of a x^3 + b x^2 + c x + d (a quadratic or a line when the
// leading coefficients are near 0); answers how many went into roots.
int SolveCubic(float a, float b, float c, float d, float roots[3]);

// Two cubic segments meeting at `split`: the form per-particle evaluation
// uses.
struct CompactCubicCurve
{
    float segment1[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float segment2[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float split = 1.0f;
    // First integral of segment 1 at the split; only DoubleIntegrate sets it.
    float integralAtSplit = 0.0f;

    // False, with the form left as it was, for a curve that is not
    // optimizable; otherwise the curve's segments times scale.
    bool Build(const AnimationCurve& curve, float scale);
    // Makes the curve two keys of `value` at 0 and 1 and builds from it.
    void BuildConstant(AnimationCurve& curve, float value);

    // The segment is picked with bit masks, not a branch: particle ages come
    // in no order, so a branch on the split is mispredicted about as often
    // as it is taken.
    float Evaluate(float t) const
    {
        uint32_t mask = 0u - static_cast<uint32_t>(split < t);
        float u = Select(mask, t - split, t);
        float a = Select(mask, segment2[0], segment1[0]);
        float b = Select(mask, segment2[1], segment1[1]);
        float c = Select(mask, segment2[2], segment1[2]);
        float d = Select(mask, segment2[3], segment1[3]);
        return ((a * u + b) * u + c) * u + d;
    }

    void Integrate();
    float EvaluateIntegrated(float t) const;
    void DoubleIntegrate();
    float EvaluateDoubleIntegrated(float t) const;
    // Exact range of the integral over [0, 1], from (0, 0); call after Integrate.
    Vector2f FindMinMaxIntegrated() const;
    // Range of the double integral at 20 samples, from (0, 0); call after DoubleIntegrate.
    Vector2f FindMinMaxDoubleIntegrated() const;

private:
    // ifSet where mask is all ones, ifClear where it is 0.
    static float Select(uint32_t mask, float ifSet, float ifClear)
    {
        uint32_t set = std::bit_cast<uint32_t>(ifSet);
        uint32_t clear = std::bit_cast<uint32_t>(ifClear);
        return std::bit_cast<float>(clear ^ ((clear ^ set) & mask));
    }
};

// Up to eight cubic segments with the integrals up to each segment's start:
// the form integration of curves with more keys uses.
struct SegmentedCubicCurve
{
    static constexpr int kMaxSegments = 8;

    float segments[kMaxSegments][4];
    float integrationConstants[kMaxSegments];
    float doubleIntegrationConstants[kMaxSegments];
    float segmentEnds[kMaxSegments];
    int32_t segmentCount;

    SegmentedCubicCurve() { Reset(); }
    void Reset();

    // (keys - 1) segments, one more before a first key that is not at 0 and
    // one more after a last key that is not at 1, at most eight.
    static bool Fits(const AnimationCurve& curve);
    // The curve's segments times scale, the last ending at 1.01. A curve
    // that does not fit leaves the constant 0 and answers false.
    bool Build(const AnimationCurve& curve, float scale);

    float SegmentStart(int i) const { return i == 0 ? 0.0f : segmentEnds[i - 1]; }

    void Integrate();
    void DoubleIntegrate();
    // 1.0 past the last segment's end.
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;

private:
    void ComputeIntegrationConstants();
};
