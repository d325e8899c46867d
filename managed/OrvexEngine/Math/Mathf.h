/*
 * Declares the scalar helpers, with the short comparisons, clamps and interpolation inline and the
 * longer routines in Mathf.cpp. Clamp01 underlies both interpolation directions, and Approximately
 * takes its smallest tolerance from Epsilon. Geometry's ray test and the colour blend rely on
 * these same functions.
 */
#pragma once

// Mathf: the float maths of the scripting API. Members that widen to double
// call the C library's double-precision function and narrow the result.

#include "managed/OrvexEngine/Math/ValueTypeSupport.h"

#include <cmath>

namespace OrvexEngine
{
constexpr float kMinNormalFloat = 1.17549435E-38f;   // bit pattern 0x00800000
constexpr float kMinDenormalFloat = 1.40129846E-45f; // bit pattern 1
// Decides which of the two constants above Epsilon starts from: true selects the normal one.
constexpr bool kFlushToZero = true;

// Holds the constants as static fields so that the runtime can be given their addresses in
// ZemblaDescribe.
struct FloatLimits
{
    ZEMBLA_VALUE_TYPE(FloatLimits)

    static constinit inline float MinNormal = kMinNormalFloat;
    static constinit inline float MinDenormal = kMinDenormalFloat;
    static constinit inline bool FlushToZero = kFlushToZero;
};

struct Mathf
{
    ZEMBLA_VALUE_TYPE(Mathf)

    static constinit inline float Epsilon = kFlushToZero ? kMinNormalFloat : kMinDenormalFloat;

    static float Sin(float f);
    static float Cos(float f);
    static float Tan(float f);
    static float Acos(float f);
    static float Atan2(float y, float x);
    static float Sqrt(float f);
    static float Abs(float f) { return std::fabs(f); }
    static int32_t Abs(int32_t value);
    // If either argument is NaN the comparison is false and b is returned, so the order of
    // arguments matters; Max does the same.
    static float Min(float a, float b) { return a < b ? a : b; }
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
    static float Pow(float f, float p);
    static float Log(float f, float p);
    static float Ceil(float f);
    static float Floor(float f);
    static float Round(float f);
    static int32_t CeilToInt(float f);
    static int32_t FloorToInt(float f);
    static int32_t RoundToInt(float f);
    // Zero counts as positive and gives 1.
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    // The lower limit is tested first and wins if min is greater than max and value is below both.
    // NaN passes through unchanged.
    static float Clamp(float value, float min, float max)
    {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }
    static int32_t Clamp(int32_t value, int32_t min, int32_t max)
    {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }
    static float Clamp01(float value)
    {
        if (value < 0.0f)
            return 0.0f;
        if (value > 1.0f)
            return 1.0f;
        return value;
    }
    // t is limited, so the result does not run past the ends: Lerp(10, 20, 0.25) is 12.5 and t = 3
    // gives 20.
    static float Lerp(float a, float b, float t) { return (b - a) * Clamp01(t) + a; }
    static float InverseLerp(float a, float b, float value);
    static bool Approximately(float a, float b)
    {
        // The tolerance grows with the larger magnitude, about 0.001 for values near 1000, and
        // never drops below Epsilon * 8. Compared with 0 the relative part is a millionth of the
        // value itself, so only the Epsilon floor can make the answer true.
        return Abs(b - a) < Max(9.99999997E-07f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
    }
    // currentVelocity is both input and output: the caller keeps it between steps and should not
    // reset it while the motion is running.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime);
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime);
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                                 float maxSpeed, float deltaTime);
    // For a positive length the result wraps into 0..length: Repeat(370, 360) is 10.
    static float Repeat(float t, float length);
    // Signed shortest turn from current to target, above -180 and up to 180.
    static float DeltaAngle(float current, float target);
    // In the core (binding "OrvexEngine.Mathf::NextPowerOfTwo(System.Int32)").
    static int32_t NextPowerOfTwo(int32_t value);
};

// A double truncated toward zero to 32 bits; a value outside the range (or
// NaN) gives -2147483648, the processor's integer-indefinite answer.
int32_t TruncateToInt32(double value);
} // namespace OrvexEngine
