#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Scalar helpers shared by the maths types. Everything is single precision
// unless a function name or comment says otherwise.

constexpr float kPI = 3.14159265358979323846f;
constexpr float kTwoPI = 6.2831855f;
constexpr float kDeg2Rad = kPI / 180.0f;
constexpr float kRad2Deg = 180.0f / kPI;
constexpr float kEpsilon = 0.00001f;

inline float Deg2Rad(float degrees)
{
    return degrees * kDeg2Rad;
}
inline float Rad2Deg(float radians)
{
    return radians * kRad2Deg;
}

template <class T> inline T clamp(T value, T minimum, T maximum)
{
    return value < minimum ? minimum : (value > maximum ? maximum : value);
}

inline float clamp01(float value)
{
    return clamp(value, 0.0f, 1.0f);
}

inline float Lerp(float from, float to, float t)
{
    return from + (to - from) * t;
}

inline float Sqr(float value)
{
    return value * value;
}

inline bool CompareApproximately(float a, float b, float epsilon = kEpsilon)
{
    return std::fabs(a - b) <= epsilon;
}

inline uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline float FloatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Infinity and NaN both have every exponent bit set.
inline bool IsFinite(float value)
{
    return (FloatBits(value) & 0x7F800000u) != 0x7F800000u;
}

inline int FloorfToInt(float value)
{
    return static_cast<int>(std::floor(value));
}
inline int RoundfToInt(float value)
{
    return static_cast<int>(std::floor(value + 0.5f));
}

// k * asin(v) with v clamped to [-1, 1], evaluated in double precision.
inline float ScaledAsin(float k, float v)
{
    double clamped = v < -1.0f ? -1.0 : (v > 1.0f ? 1.0 : static_cast<double>(v));
    return static_cast<float>(static_cast<double>(k) * std::asin(clamped));
}
