#pragma once

#include "Runtime/Foundation/Math/Vector3f.h"

class Matrix3x3f;
class Matrix4x4f;

// x, y, z, w; the identity is (0, 0, 0, 1).
struct Quaternionf
{
    float x, y, z, w;

    Quaternionf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    static Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }
};

// Rotation orders, named by the axis applied first; ZXY is the engine's
// default and the convention of EulerToMatrix.
enum RotationOrder
{
    kOrderXYZ = 0,
    kOrderXZY = 1,
    kOrderYZX = 2,
    kOrderYXZ = 3,
    kOrderZXY = 4,
    kOrderZYX = 5,
    kRotationOrderCount = 6,
    kDefaultRotationOrder = kOrderZXY,
};

inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Quaternionf operator-(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, -q.w);
}
inline Quaternionf operator*(const Quaternionf& q, float s)
{
    return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s);
}
inline Quaternionf operator/(const Quaternionf& q, float s)
{
    return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s);
}

// Hamilton product: a * b rotates by b first, then by a.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

inline float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float Magnitude(const Quaternionf& q)
{
    return std::sqrt(Dot(q, q));
}
inline Quaternionf Normalize(const Quaternionf& q)
{
    return q / Magnitude(q);
}
inline Quaternionf Conjugate(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}
inline Quaternionf Inverse(const Quaternionf& q)
{
    return Conjugate(q) / Dot(q, q);
}

inline Quaternionf MultiplyQuaternions3(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c)
{
    return (a * b) * c;
}

Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v);
Quaternionf AxisAngleToQuaternion(const Vector3f& unitAxis, float angle);

// Same rotation (q and -q are the same rotation), within the tolerance.
bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon = kEpsilon);

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out);
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out);
Quaternionf MatrixToQuaternion(const Matrix3x3f& m);
Quaternionf Matrix4x4ToQuaternion(const Matrix4x4f& m);
// False, with the output untouched, when the look rotation cannot be built.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* out);

// Shorter-arc spherical interpolation; nearly parallel inputs blend linearly
// and renormalise.
Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t);
Quaternionf Lerp(const Quaternionf& q1, const Quaternionf& q2, float t);

// Angles in radians. Orders outside 0-5 give (0, 0, 0, 0).
Quaternionf EulerToQuaternion(const Vector3f& angles, int order = kDefaultRotationOrder);
// The inverse of EulerToQuaternion for the same order; angles come out in
// [-0.0001, 6.2830853]. An order outside 0-5 gives (0, 0, 0).
Vector3f QuaternionToEuler(const Quaternionf& q, int order = kDefaultRotationOrder);
