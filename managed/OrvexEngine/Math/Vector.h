/*
 * Defines the three vector types with their arithmetic inline, so that everyday maths needs no
 * call into the core. The static op_ members hold the arithmetic, and the free operators at the
 * end forward to them, so behaviour is changed in one place. Equality is approximate, based on
 * squared distance, while Equals is exact for each component. The damped spring step comes last
 * because it is written with those free operators, and it carries its state between calls in the
 * caller's velocity.
 */
#pragma once

// Vector2, Vector3 and Vector4: the scripting API's float vectors. Plain value
// types whose layouts are binding contracts (a binding reads and writes the
// floats in place), twins of the core's Vector2f, Vector3f and Vector4f.
//
// Sums run left to right in single precision, in the order written; the
// build keeps the compiler from fusing them.

#include "managed/OrvexEngine/Math/ValueTypeSupport.h"

#include <cstddef>

namespace OrvexEngine
{
// Vector2's conversions mention Vector3 before it is complete, so they are only declared in the
// class and are defined after both types.
struct Vector3;

struct Vector2
{
    ZEMBLA_VALUE_TYPE(Vector2)

    float x;
    float y;

    // Default initialisation leaves the floats unset; get_zero gives a defined value. Being
    // trivial, it also lets the type pass the binding value check.
    Vector2() = default;
    Vector2(float inX, float inY) : x(inX), y(inY) {}

    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    void Set(float newX, float newY)
    {
        x = newX;
        y = newY;
    }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t);
    static Vector2 Scale(Vector2 a, Vector2 b) { return Vector2(a.x * b.x, a.y * b.y); }
    void Normalize();
    Vector2 get_normalized() const;
    Ref<String> ToString() const;
    int32_t GetHashCode() const;
    bool Equals(Ref<zembla::Object> other) const;
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    float get_magnitude() const;
    // Avoids the square root; enough for comparing lengths, provided the other side is squared
    // too.
    float get_sqrMagnitude() const { return x * x + y * y; }
    static float Distance(Vector2 a, Vector2 b) { return op_Subtraction(a, b).get_magnitude(); }
    static float SqrMagnitude(Vector2 a) { return a.x * a.x + a.y * a.y; }
    static Vector2 get_zero() { return Vector2(0.0f, 0.0f); }
    static Vector2 get_one() { return Vector2(1.0f, 1.0f); }
    static Vector2 get_up() { return Vector2(0.0f, 1.0f); }
    static Vector2 op_Addition(Vector2 a, Vector2 b) { return Vector2(a.x + b.x, a.y + b.y); }
    static Vector2 op_Subtraction(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y); }
    static Vector2 op_UnaryNegation(Vector2 a) { return Vector2(-a.x, -a.y); }
    static Vector2 op_Multiply(Vector2 a, float d) { return Vector2(a.x * d, a.y * d); }
    static Vector2 op_Division(Vector2 a, float d) { return Vector2(a.x / d, a.y / d); }
    // Compares the squared distance, so points closer than about 0.00001 are equal: a gap of
    // 0.000005 in x gives 2.5E-11 and passes, while 0.00002 gives 4E-10 and fails. The relation is
    // not transitive, and a vector holding NaN or an infinity is not even equal to itself.
    static bool op_Equality(Vector2 a, Vector2 b)
    {
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        return dx * dx + dy * dy < kVectorEqualityTolerance;
    }
    static bool op_Inequality(Vector2 a, Vector2 b) { return !op_Equality(a, b); }
    static Vector2 op_Implicit(const Vector3& v);
    static Vector3 op_Implicit(Vector2 v);
};

struct Vector3
{
    ZEMBLA_VALUE_TYPE(Vector3)

    float x;
    float y;
    float z;

    Vector3() = default;
    Vector3(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    // Places a 2D point in the z = 0 plane.
    Vector3(float inX, float inY) : x(inX), y(inY), z(0.0f) {}

    static Vector3 Lerp(Vector3 a, Vector3 b, float t);
    // Spherical interpolation, in the core.
    static Vector3 Slerp(Vector3 a, Vector3 b, float t);
    static void INTERNAL_CALL_Slerp(Vector3& a, Vector3& b, float t, Vector3& result);
    // Unlimited speed over the current frame's time; forwards to the full form below.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime);
    // currentVelocity is both input and output: keep one variable for each smoothed value, start
    // it at zero and hand it back unchanged on the next call.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    void Set(float newX, float newY, float newZ)
    {
        x = newX;
        y = newY;
        z = newZ;
    }
    static Vector3 Scale(Vector3 a, Vector3 b) { return Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }
    // The result is perpendicular to both inputs, and swapping them flips its sign:
    // Cross(get_right(), get_up()) is (0, 0, 1), which is get_forward().
    static Vector3 Cross(Vector3 l, Vector3 r)
    {
        return Vector3(l.y * r.z - l.z * r.y, l.z * r.x - l.x * r.z, l.x * r.y - l.y * r.x);
    }
    int32_t GetHashCode() const;
    bool Equals(Ref<zembla::Object> other) const;
    static Vector3 Normalize(Vector3 value)
    {
        const float m = Magnitude(value);
        // Very short vectors give zero instead of a division that would magnify noise or divide by
        // zero. Callers must therefore expect either a unit vector or zero. A NaN length also
        // fails the test and yields zero.
        if (m > kNormalizeThreshold)
            return op_Division(value, m);
        return get_zero();
    }
    // Overload of the static function above; this one overwrites the vector in place, while
    // get_normalized returns a new value.
    void Normalize() { *this = Normalize(*this); }
    Vector3 get_normalized() const { return Normalize(*this); }
    Ref<String> ToString() const;
    static float Dot(Vector3 a, Vector3 b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
    static float Angle(Vector3 from, Vector3 to);
    static float Distance(Vector3 a, Vector3 b);
    static Vector3 ClampMagnitude(Vector3 vector, float maxLength)
    {
        // Comparing squares saves the square root when the vector is already short enough, and
        // then it is returned bit for bit. With (3, 4, 0) and a limit of 2, 25 exceeds 4, so the
        // unit vector (0.6, 0.8, 0) is scaled to (1.2, 1.6, 0).
        if (vector.get_sqrMagnitude() > maxLength * maxLength)
            return op_Multiply(Normalize(vector), maxLength);
        return vector;
    }
    static float Magnitude(Vector3 a) { return std::sqrt((a.x * a.x + a.y * a.y) + a.z * a.z); }
    float get_magnitude() const { return Magnitude(*this); }
    static float SqrMagnitude(Vector3 a) { return (a.x * a.x + a.y * a.y) + a.z * a.z; }
    float get_sqrMagnitude() const { return SqrMagnitude(*this); }
    static Vector3 Min(Vector3 a, Vector3 b)
    {
        // Chosen for each component, so the result may equal neither input: (1, 5, 0) and (3, 2,
        // 0) give (1, 2, 0). A comparison with NaN is false, so b's component is then taken.
        return Vector3(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
    }
    static Vector3 Max(Vector3 a, Vector3 b)
    {
        // As in Min, a NaN on either side selects b's component.
        return Vector3(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
    }
    static Vector3 get_zero() { return Vector3(0.0f, 0.0f, 0.0f); }
    static Vector3 get_one() { return Vector3(1.0f, 1.0f, 1.0f); }
    static Vector3 get_forward() { return Vector3(0.0f, 0.0f, 1.0f); }
    static Vector3 get_back() { return Vector3(0.0f, 0.0f, -1.0f); }
    static Vector3 get_up() { return Vector3(0.0f, 1.0f, 0.0f); }
    static Vector3 get_down() { return Vector3(0.0f, -1.0f, 0.0f); }
    static Vector3 get_left() { return Vector3(-1.0f, 0.0f, 0.0f); }
    static Vector3 get_right() { return Vector3(1.0f, 0.0f, 0.0f); }
    static Vector3 op_Addition(Vector3 a, Vector3 b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
    static Vector3 op_Subtraction(Vector3 a, Vector3 b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
    static Vector3 op_UnaryNegation(Vector3 a) { return Vector3(-a.x, -a.y, -a.z); }
    static Vector3 op_Multiply(Vector3 a, float d) { return Vector3(a.x * d, a.y * d, a.z * d); }
    // Multiplies in the same order as the form above, so d * a and a * d give identical results.
    static Vector3 op_Multiply(float d, Vector3 a) { return Vector3(a.x * d, a.y * d, a.z * d); }
    static Vector3 op_Division(Vector3 a, float d) { return Vector3(a.x / d, a.y / d, a.z / d); }
    static bool op_Equality(Vector3 a, Vector3 b)
    {
        // The same squared tolerance as Vector2, now over three components.
        return SqrMagnitude(op_Subtraction(a, b)) < kVectorEqualityTolerance;
    }
    static bool op_Inequality(Vector3 a, Vector3 b) { return !op_Equality(a, b); }
};

struct Vector4
{
    ZEMBLA_VALUE_TYPE(Vector4)

    float x;
    float y;
    float z;
    float w;

    Vector4() = default;
    Vector4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    // The two remaining components are set to zero, w included.
    Vector4(float inX, float inY) : x(inX), y(inY), z(0.0f), w(0.0f) {}

    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    int32_t GetHashCode() const;
    bool Equals(Ref<zembla::Object> other) const;
    Ref<String> ToString() const;
    static float Dot(Vector4 a, Vector4 b) { return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w; }
    static float SqrMagnitude(Vector4 a) { return ((a.x * a.x + a.y * a.y) + a.z * a.z) + a.w * a.w; }
    float get_sqrMagnitude() const { return SqrMagnitude(*this); }
    static Vector4 get_zero() { return Vector4(0.0f, 0.0f, 0.0f, 0.0f); }
    static Vector4 get_one() { return Vector4(1.0f, 1.0f, 1.0f, 1.0f); }
    static Vector4 op_Addition(Vector4 a, Vector4 b)
    {
        return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
    }
    static Vector4 op_Subtraction(Vector4 a, Vector4 b)
    {
        return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
    }
    static Vector4 op_Multiply(Vector4 a, float d) { return Vector4(a.x * d, a.y * d, a.z * d, a.w * d); }
    static Vector4 op_Multiply(float d, Vector4 a) { return Vector4(a.x * d, a.y * d, a.z * d, a.w * d); }
    static Vector4 op_Division(Vector4 a, float d) { return Vector4(a.x / d, a.y / d, a.z / d, a.w / d); }
    static bool op_Equality(Vector4 a, Vector4 b)
    {
        // w counts like the other components, so two vectors that differ in w alone are unequal.
        return SqrMagnitude(op_Subtraction(a, b)) < kVectorEqualityTolerance;
    }
    static bool op_Inequality(Vector4 a, Vector4 b) { return !op_Equality(a, b); }
    // w becomes 0 and not 1; a caller that needs a homogeneous point must set it.
    static Vector4 op_Implicit(Vector3 v) { return Vector4(v.x, v.y, v.z, 0.0f); }
    // Drops w without dividing by it, so (2, 4, 6, 2) becomes (2, 4, 6).
    static Vector3 op_Implicit(Vector4 v) { return Vector3(v.x, v.y, v.z); }
    static Vector4 op_Implicit(Vector2 v) { return Vector4(v.x, v.y, 0.0f, 0.0f); }
};

// Discards z, so going to Vector2 and back does not restore a vector whose z was not 0.
inline Vector2 Vector2::op_Implicit(const Vector3& v)
{
    return Vector2(v.x, v.y);
}
inline Vector3 Vector2::op_Implicit(Vector2 v)
{
    return Vector3(v.x, v.y, 0.0f);
}

// The operators scripts write, over the members above.
inline Vector2 operator+(Vector2 a, Vector2 b)
{
    return Vector2::op_Addition(a, b);
}
inline Vector2 operator-(Vector2 a, Vector2 b)
{
    return Vector2::op_Subtraction(a, b);
}
inline Vector2 operator-(Vector2 a)
{
    return Vector2::op_UnaryNegation(a);
}
inline Vector2 operator*(Vector2 a, float d)
{
    return Vector2::op_Multiply(a, d);
}
inline Vector2 operator/(Vector2 a, float d)
{
    return Vector2::op_Division(a, d);
}
// No operator!= is written beside it: C++20 derives a != b from this one, which matches
// op_Inequality.
inline bool operator==(Vector2 a, Vector2 b)
{
    return Vector2::op_Equality(a, b);
}
inline Vector3 operator+(Vector3 a, Vector3 b)
{
    return Vector3::op_Addition(a, b);
}
inline Vector3 operator-(Vector3 a, Vector3 b)
{
    return Vector3::op_Subtraction(a, b);
}
inline Vector3 operator-(Vector3 a)
{
    return Vector3::op_UnaryNegation(a);
}
inline Vector3 operator*(Vector3 a, float d)
{
    return Vector3::op_Multiply(a, d);
}
inline Vector3 operator*(float d, Vector3 a)
{
    return Vector3::op_Multiply(d, a);
}
inline Vector3 operator/(Vector3 a, float d)
{
    return Vector3::op_Division(a, d);
}
inline bool operator==(Vector3 a, Vector3 b)
{
    return Vector3::op_Equality(a, b);
}
inline Vector4 operator+(Vector4 a, Vector4 b)
{
    return Vector4::op_Addition(a, b);
}
inline Vector4 operator-(Vector4 a, Vector4 b)
{
    return Vector4::op_Subtraction(a, b);
}
inline Vector4 operator*(Vector4 a, float d)
{
    return Vector4::op_Multiply(a, d);
}
inline Vector4 operator*(float d, Vector4 a)
{
    return Vector4::op_Multiply(d, a);
}
inline Vector4 operator/(Vector4 a, float d)
{
    return Vector4::op_Division(a, d);
}
inline bool operator==(Vector4 a, Vector4 b)
{
    return Vector4::op_Equality(a, b);
}

// A critically damped spring step; inline, as scripts call it every frame.
inline Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity,
                                   float smoothTime, float maxSpeed, float deltaTime)
{
    // The lower bound keeps the division below finite for a zero or negative smoothTime.
    smoothTime = 0.0001f > smoothTime ? 0.0001f : smoothTime; // Mathf.Max(0.0001, smoothTime)
    // The spring's stiffness: a shorter smoothTime pulls harder. A smoothTime of 0.5 gives an
    // omega of 4.
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates e to the power -x by the reciprocal of a cubic, without calling the exponential
    // function. For omega 4 and a deltaTime of 0.1, x is 0.4 and the result is 1 / 1.49184, about
    // 0.670. With a deltaTime of 0 it is exactly 1, so nothing decays.
    const float exp = 1.0f / (((x + 1.0f) + x * (x * 0.48f)) + x * (x * (x * 0.235f)));
    Vector3 change = current - target;
    // Keeps the real destination, since target is overwritten below and the overshoot test needs
    // the original.
    const Vector3 goal = target;
    // The speed limit works by shortening the distance the spring sees: a maxSpeed of 2 and a
    // smoothTime of 0.5 allow at most 1 unit.
    const float maxChange = maxSpeed * smoothTime;
    change = ClampMagnitude(change, maxChange);
    // Moves the target to match the clamped offset. If nothing was clamped, it is the old target
    // again, apart from rounding.
    target = current - change;
    // Must be computed from the old velocity, before the next line replaces it; both the new
    // velocity and the new position use it.
    const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    // Going from 0 to 10 on x, starting at rest with omega 4 and deltaTime 0.1: change is -10 and
    // temp is -4, so the output is 10 - 14 * 0.670, about 0.62, and the velocity becomes 16 *
    // 0.670, about 10.7.
    Vector3 output = target + (change + temp) * exp;
    // A positive dot product means the output lies beyond the goal as seen from current. It is
    // then put exactly on the goal, so the value does not swing past it.
    if (Dot(goal - current, output - goal) > 0.0f)
    {
        output = goal;
        // output already equals goal here, so the numerator is zero and the stored velocity is
        // cleared for the next call.
        currentVelocity = (output - goal) / deltaTime;
    }
    return output;
}

// Sizes and last offsets prove there is no padding; bindings that address the floats directly
// depend on this.
static_assert(kIsBindingValue<Vector2> && sizeof(Vector2) == 8 && offsetof(Vector2, y) == 4);
static_assert(kIsBindingValue<Vector3> && sizeof(Vector3) == 12 && offsetof(Vector3, z) == 8);
static_assert(kIsBindingValue<Vector4> && sizeof(Vector4) == 16 && offsetof(Vector4, w) == 12);
} // namespace OrvexEngine
