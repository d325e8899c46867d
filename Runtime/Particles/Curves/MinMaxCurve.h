#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Foundation/Math/AnimationCurve.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Particles/Curves/PolynomialCurve.h"
#include "Runtime/Particles/ParticleReadContext.h"
#include "Runtime/Serialize/MathTransfers.h"

class PPtrRemap;

enum MinMaxCurveState
{
    kMinMaxCurveScalar = 0,
    kMinMaxCurveCurve = 1,
    kMinMaxCurveTwoCurves = 2,
    kMinMaxCurveTwoScalars = 3,
};

// The scratch fast forms of one MinMaxCurve for integration, maximum first.
struct OptimizedCurvePair
{
    CompactCubicCurve max;
    CompactCubicCurve min;

    void Integrate()
    {
        max.Integrate();
        min.Integrate();
    }
    void DoubleIntegrate()
    {
        max.DoubleIntegrate();
        min.DoubleIntegrate();
    }
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;
};

struct SegmentedCubicCurvePair
{
    SegmentedCubicCurve max;
    SegmentedCubicCurve min;

    void Integrate()
    {
        max.Integrate();
        min.Integrate();
    }
    void DoubleIntegrate()
    {
        max.DoubleIntegrate();
        min.DoubleIntegrate();
    }
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;
};

// A particle parameter: a constant, a curve over normalized time, or a
// random blend of two of either, always times "scalar". The fast forms hold
// the curves times "scalar" and are rebuilt by every read and validation;
// code that changes the mode, the scalar or the keys directly calls
// BuildOptimizedCurves again.
//
// Evaluation fills the curves' segment caches: one thread at a time.
struct MinMaxCurve
{
    CompactCubicCurve maxFast;
    CompactCubicCurve minFast;
    float scalar;
    int16_t minMaxState;
    bool isOptimized;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;

    MinMaxCurve();

    static const char* GetTypeString() { return "MinMaxCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Both fast forms with the given scale; false (leaving a refused form as
    // it was) when a curve is not optimizable. Callers store the answer in
    // isOptimized.
    bool BuildOptimizedCurves(float scale);
    // What every read and validation ends with.
    void RebuildOptimizedCurves() { isOptimized = BuildOptimizedCurves(scalar); }

    // The value at normalized time t with the random number r in [0, 1].
    float Evaluate(float t, float r)
    {
        if (minMaxState == kMinMaxCurveTwoScalars)
            return (1.0f - r) * (FirstKeyValue(minCurve) * scalar) + r * (scalar * FirstKeyValue(maxCurve));
        if (minMaxState == kMinMaxCurveScalar)
            return scalar;
        if (isOptimized)
            return (1.0f - r) * minFast.Evaluate(t) + r * maxFast.Evaluate(t);
        float value = maxCurve.Evaluate(t) * scalar;
        if (minMaxState == kMinMaxCurveTwoCurves)
            value = r * value + (1.0f - r) * (minCurve.Evaluate(t) * scalar);
        return value;
    }

    // The same for `count` particles at once (times t, random numbers r):
    // the form the modules' per-particle loops use.
    void Evaluate(const float* t, const float* r, float* out, size_t count);

    bool UsesMinCurve() const
    {
        return minMaxState == kMinMaxCurveTwoCurves || minMaxState == kMinMaxCurveTwoScalars;
    }

    // The value range (x min, y max) over the keys, widened by the lower
    // curve in modes 2 and 3, times "scalar".
    Vector2f FindMinMax() const;
    bool FitsSegmentedCurves() const;
    void BuildSegmentedCurves(SegmentedCubicCurvePair& pair) const;
    // Ranges of the first and second integral over [0, 1]; the curve itself
    // is not changed.
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;

    // The value of the first key, 0 for a curve without keys.
    static float FirstKeyValue(const AnimationCurve& curve)
    {
        return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
    }

private:
    void AfterRead();
};

// The exact value range of a curve over its keys, as (min, max); no keys
// give (+infinity, -infinity).
Vector2f CalculateCurveRange(const AnimationCurve& curve);

// (scale, offset) with speed * scale + offset mapping range.x to 0 and
// range.y to 1. An empty range maps every speed to 0.
Vector2f CalculateSpeedRangeScaleOffset(const Vector2f& range);

template <class TransferFunction> void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
        return;
    else
    {
        transfer.Transfer(scalar, "scalar");
        transfer.Transfer(maxCurve, "maxCurve");
        transfer.Transfer(minCurve, "minCurve");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
            AfterRead();
    }
}
