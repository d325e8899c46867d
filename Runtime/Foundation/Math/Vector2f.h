/*
 * Two-component float vector with componentwise arithmetic, all inline. Lengths are built on Dot,
 * and Lerp on the free operators. Equality comes in two forms: the exact operators, and
 * CompareApproximately for values that went through rounding.
 */
#pragma once

#include <cmath>

struct Vector2f
{
    float x, y;

    Vector2f() : x(0.0f), y(0.0f) {}
    Vector2f(float inX, float inY) : x(inX), y(inY) {}

    // Index 0 is x and 1 is y; this relies on the fields' order, and i is not checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Vector2f& operator+=(const Vector2f& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2f& operator-=(const Vector2f& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vector2f& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2f& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    Vector2f operator-() const { return Vector2f(-x, -y); }

    bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2f& v) const { return !(*this == v); }
};

inline Vector2f operator+(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x + b.x, a.y + b.y);
}
inline Vector2f operator-(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x - b.x, a.y - b.y);
}
inline Vector2f operator*(const Vector2f& a, float s)
{
    return Vector2f(a.x * s, a.y * s);
}
inline Vector2f operator*(float s, const Vector2f& a)
{
    return Vector2f(a.x * s, a.y * s);
}
// No check for s == 0: the components then become infinite or NaN.
inline Vector2f operator/(const Vector2f& a, float s)
{
    return Vector2f(a.x / s, a.y / s);
}

inline float Dot(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.x + a.y * b.y;
}
inline float SqrMagnitude(const Vector2f& v)
{
    return Dot(v, v);
}
inline float Magnitude(const Vector2f& v)
{
    return std::sqrt(Dot(v, v));
}
inline Vector2f Scale(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x * b.x, a.y * b.y);
}
// t is not clamped: from 0 to 10, t = 1.5 gives 15.
inline Vector2f Lerp(const Vector2f& a, const Vector2f& b, float t)
{
    return a + (b - a) * t;
}

// True when, for x and for y, |b - a| < max(1e-6 * max(|a|, |b|), 8e-5).
inline bool CompareApproximately(const Vector2f& a, const Vector2f& b)
{
    for (int i = 0; i < 2; ++i)
    {
        // The relative part takes over only above a magnitude of 80, where 1e-6 * 80 = 8e-5; below
        // that the fixed 8e-5 decides.
        float largest = std::fmax(std::fabs(a[i]), std::fabs(b[i]));
        // Written as a negated less-than so that a NaN difference counts as not equal.
        if (!(std::fabs(b[i] - a[i]) < std::fmax(1e-6f * largest, 8e-5f)))
            return false;
    }
    return true;
}
