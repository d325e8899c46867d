#pragma once

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/ParticleRandom.h"

// The three ways a module's per-particle loop reads a MinMaxCurve, chosen
// once per call: WithCurveForm hands the loop one of the readers below, so
// the loop body is compiled once per form and never branches on the mode.
// The readers only read the curve (no segment caches are filled), so jobs
// of several cameras may read one module at once.

// Every reader says whether it reads its random number (kRandom): loops
// draw one only for readers that do.

// The constant mode.
struct ScalarCurveReader
{
    static constexpr bool kRandom = false;
    float value;
    float operator()(float, float) const { return value; }
};

// Constant and two-constant modes.
struct ConstantCurveReader
{
    static constexpr bool kRandom = true;
    float low;
    float high;
    float operator()(float, float r) const { return (1.0f - r) * low + r * high; }
};

// One curve with its fast form.
struct SingleOptimizedCurveReader
{
    static constexpr bool kRandom = false;
    CompactCubicCurve max;
    float operator()(float t, float) const { return max.Evaluate(t); }
};

// Curves with their fast forms.
struct OptimizedCurveReader
{
    static constexpr bool kRandom = true;
    CompactCubicCurve max;
    CompactCubicCurve min;
    float operator()(float t, float r) const { return (1.0f - r) * min.Evaluate(t) + r * max.Evaluate(t); }
};

// Any mode, curves read from their keys: the form of the mixed cases.
struct GeneralCurveReader
{
    static constexpr bool kRandom = true;
    const MinMaxCurve* curve;
    float operator()(float t, float r) const
    {
        const MinMaxCurve& c = *curve;
        switch (c.minMaxState)
        {
        case kMinMaxCurveScalar:
            return c.scalar;
        case kMinMaxCurveTwoScalars:
            return (1.0f - r) * (MinMaxCurve::FirstKeyValue(c.minCurve) * c.scalar) +
                   r * (c.scalar * MinMaxCurve::FirstKeyValue(c.maxCurve));
        case kMinMaxCurveTwoCurves:
            return r * (c.maxCurve.EvaluateUncached(t) * c.scalar) +
                   (1.0f - r) * (c.minCurve.EvaluateUncached(t) * c.scalar);
        default:
            return c.maxCurve.EvaluateUncached(t) * c.scalar;
        }
    }
};

// The reader's random number from a salted seed, drawn only when it reads one.
template <class Reader> float CurveRandom(const Reader&, uint32_t seed)
{
    if constexpr (Reader::kRandom)
        return Random01(seed);
    else
        return 0.0f;
}

inline ConstantCurveReader MakeConstantReader(const MinMaxCurve& curve)
{
    if (curve.minMaxState == kMinMaxCurveTwoScalars)
        return {MinMaxCurve::FirstKeyValue(curve.minCurve) * curve.scalar,
                curve.scalar * MinMaxCurve::FirstKeyValue(curve.maxCurve)};
    return {curve.scalar, curve.scalar};
}

inline bool IsConstantCurve(const MinMaxCurve& curve)
{
    return curve.minMaxState == kMinMaxCurveScalar || curve.minMaxState == kMinMaxCurveTwoScalars;
}

template <class Loop> void WithCurveForm(const MinMaxCurve& curve, Loop&& loop)
{
    if (curve.minMaxState == kMinMaxCurveScalar)
        loop(ScalarCurveReader{curve.scalar});
    else if (IsConstantCurve(curve))
        loop(MakeConstantReader(curve));
    else if (curve.isOptimized && curve.minMaxState == kMinMaxCurveCurve)
        loop(SingleOptimizedCurveReader{curve.maxFast});
    else if (curve.isOptimized)
        loop(OptimizedCurveReader{curve.maxFast, curve.minFast});
    else
        loop(GeneralCurveReader{&curve});
}

// Three curves read in one loop: all constant, all with fast forms, or the
// general reader for each.
template <class Loop>
void WithCurveForms(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, Loop&& loop)
{
    if (IsConstantCurve(x) && IsConstantCurve(y) && IsConstantCurve(z))
        loop(MakeConstantReader(x), MakeConstantReader(y), MakeConstantReader(z));
    else if (!IsConstantCurve(x) && !IsConstantCurve(y) && !IsConstantCurve(z) && x.isOptimized &&
             y.isOptimized && z.isOptimized)
        loop(OptimizedCurveReader{x.maxFast, x.minFast}, OptimizedCurveReader{y.maxFast, y.minFast},
             OptimizedCurveReader{z.maxFast, z.minFast});
    else
        loop(GeneralCurveReader{&x}, GeneralCurveReader{&y}, GeneralCurveReader{&z});
}
