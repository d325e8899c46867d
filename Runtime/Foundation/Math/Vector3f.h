/*
 * Three-component float vector used by the other math types, with small operations inline and the
 * longer ones declared at the end. Normalising comes in three strengths: Normalize divides without
 * a check, NormalizeSafe returns a fallback for short input, and NormalizeRobust also copes with
 * huge components. The choice between them decides what a zero vector turns into.
 */
#pragma once

#include <cmath>

#include "Runtime/Foundation/Math/MathUtilities.h"

struct Vector3f
{
    float x, y, z;

    Vector3f() : x(0.0f), y(0.0f), z(0.0f) {}
    Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    // Reads three consecutive floats, so values must point to at least that many.
    explicit Vector3f(const float* values) : x(values[0]), y(values[1]), z(values[2]) {}

    // Exposes the fields as an array in the order x, y, z; the pointer is valid only as long as
    // the vector.
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    void Set(float inX, float inY, float inZ)
    {
        x = inX;
        y = inY;
        z = inZ;
    }

    Vector3f& operator+=(const Vector3f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3f& operator-=(const Vector3f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3f& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }

    // Exact comparison: 0 equals -0, and a vector holding a NaN is not equal even to itself.
    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return !(*this == v); }

    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
};

inline Vector3f operator+(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector3f operator-(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector3f operator*(const Vector3f& a, float s)
{
    return Vector3f(a.x * s, a.y * s, a.z * s);
}
inline Vector3f operator*(float s, const Vector3f& a)
{
    return Vector3f(a.x * s, a.y * s, a.z * s);
}
inline Vector3f operator/(const Vector3f& a, float s)
{
    return Vector3f(a.x / s, a.y / s, a.z / s);
}

inline float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order of the arguments sets the sign: xAxis with yAxis gives zAxis, and swapped gives
// -zAxis. Parallel inputs give zero.
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float SqrMagnitude(const Vector3f& v)
{
    return Dot(v, v);
}
inline float Magnitude(const Vector3f& v)
{
    return std::sqrt(Dot(v, v));
}
// The caller must know that v is not zero: 0 / 0 would make each component NaN.
inline Vector3f Normalize(const Vector3f& v)
{
    return v / Magnitude(v);
}
// A vector too short to have a direction becomes zero instead of NaN.
inline Vector3f NormalizeSafe(const Vector3f& v, const Vector3f& fallback = Vector3f::zero)
{
    // A length of exactly kEpsilon still takes the fallback, and so does a NaN length, since the
    // comparison is then false.
    float length = Magnitude(v);
    return length > kEpsilon ? v / length : fallback;
}
inline Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}
inline Vector3f Abs(const Vector3f& v)
{
    return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}
// Works per component, so the result may be neither input: (1, 5, 0) and (2, 3, 0) give (1, 3, 0).
// Where either value is NaN, b's is taken.
inline Vector3f min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
inline Vector3f max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}
// t is not clamped, so values outside 0 to 1 extrapolate along the line.
inline Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t)
{
    return a + (b - a) * t;
}

// Tests the distance between the points, not each component as the Vector2f overload does, and
// against a fixed tolerance that does not grow with the values. Squaring both sides saves the
// root.
inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float epsilon = kEpsilon)
{
    return SqrMagnitude(b - a) <= epsilon * epsilon;
}

// A unit vector perpendicular to v.
Vector3f OrthogonalVector(const Vector3f& v);

// Normalises without overflow for huge components; writes 1 / |v| (0 for a
// zero vector, which gives (0, 1, 0)).
Vector3f NormalizeRobust(const Vector3f& v, float& outInverseLength);
// The same result without the inverse length, so a caller cannot tell a zero vector's (0, 1, 0)
// from a real direction.
Vector3f NormalizeRobust(const Vector3f& v);

// Spherical interpolation of directions, with the lengths interpolated linearly.
Vector3f SlerpVector3(const Vector3f& a, const Vector3f& b, float t);
