/*
 * Four-component float vector that treats w like the other components, in Dot and equality as well
 * as in arithmetic.
 */
#pragma once

#include "Runtime/Foundation/Math/Vector3f.h"

struct Vector4f
{
    float x, y, z, w;

    /* w starts at 0 too, unlike Quaternionf, whose default w is 1. */
    Vector4f() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    /* Extends a Vector3f; the caller has to choose w, as there is no default. */
    Vector4f(const Vector3f& v, float inW) : x(v.x), y(v.y), z(v.z), w(inW) {}

    /* Indexes 0 to 3 map to x, y, z, w by field order; i is not checked. */
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    bool operator==(const Vector4f& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4f& v) const { return !(*this == v); }
};

inline Vector4f operator+(const Vector4f& a, const Vector4f& b)
{
    return Vector4f(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Vector4f operator-(const Vector4f& a, const Vector4f& b)
{
    return Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Vector4f operator*(const Vector4f& a, float s)
{
    return Vector4f(a.x * s, a.y * s, a.z * s, a.w * s);
}
inline float Dot(const Vector4f& a, const Vector4f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
