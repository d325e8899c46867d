/*
 * Converts rotations between quaternions, matrices, axis-angle pairs and Euler angles, and
 * interpolates between them. Going to a matrix passes through one shared template; coming back
 * picks the numerically strongest component first. Euler extraction computes a common set of
 * products once, then selects one of six functions by rotation order and wraps the resulting
 * angles. The conversions to matrices and Euler angles assume unit quaternions, and q and -q stand
 * for the same rotation.
 */
#include "Runtime/Foundation/Math/Quaternionf.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"

// Builds a matrix on each call, so to rotate many vectors convert the quaternion once and reuse
// the matrix.
Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    return m.MultiplyVector3(v);
}

// The axis must be unit length for a unit result. A half turn about z gives s = 1 and a quaternion
// of about (0, 0, 1, 0).
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon)
{
    float d = Dot(a, b);
    // Flipping b onto the same side as a makes q and -q compare as equal.
    Quaternionf other = d < 0.0f ? -b : b;
    Quaternionf difference = a - other;
    return Dot(difference, difference) <= epsilon * epsilon;
}

// Writes just the nine rotation entries through Get, which lets it serve both matrix sizes. A
// quarter turn about z has z = w = 0.7071, giving 0 at (0, 0), 1 at (1, 0) and -1 at (0, 1).
template <class Matrix> static void WriteQuaternionRotation(const Quaternionf& q, Matrix& m)
{
    float x = q.x, y = q.y, z = q.z, w = q.w;
    m.Get(0, 0) = 1.0f - 2.0f * (y * y + z * z);
    m.Get(1, 0) = 2.0f * (x * y + w * z);
    m.Get(2, 0) = 2.0f * (x * z - w * y);
    m.Get(0, 1) = 2.0f * (x * y - w * z);
    m.Get(1, 1) = 1.0f - 2.0f * (x * x + z * z);
    m.Get(2, 1) = 2.0f * (y * z + w * x);
    m.Get(0, 2) = 2.0f * (x * z + w * y);
    m.Get(1, 2) = 2.0f * (y * z - w * x);
    m.Get(2, 2) = 1.0f - 2.0f * (x * x + y * y);
}

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out)
{
    WriteQuaternionRotation(q, out);
}

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out)
{
    // The template leaves the fourth row and column alone, so they have to be reset first.
    out.SetIdentity();
    WriteQuaternionRotation(q, out);
}

// The matrix must be a pure rotation: the final Normalize absorbs rounding drift but does not
// remove scale or skew.
Quaternionf MatrixToQuaternion(const Matrix3x3f& m)
{
    Quaternionf q;
    float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        // For a rotation, trace + 1 is 4 * w * w, so r is 2w and s is 1 / (4w). The off-diagonal
        // differences are 4w times x, y and z.
        float r = std::sqrt(trace + 1.0f);
        q.w = r * 0.5f;
        float s = 0.5f / r;
        q.x = s * (m.Get(2, 1) - m.Get(1, 2));
        q.y = s * (m.Get(0, 2) - m.Get(2, 0));
        q.z = s * (m.Get(1, 0) - m.Get(0, 1));
    }
    else
    {
        // With w small, dividing by it would magnify errors, so the largest diagonal entry decides
        // which component is solved first. A half turn about x has diagonal 1, -1, -1: i is 0, r
        // is 2 and q.x is 1. kNext gives the cyclic successor that keeps the signs right.
        static const int kNext[3] = {1, 2, 0};
        int i = 0;
        if (m.Get(0, 0) < m.Get(1, 1))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        int j = kNext[i];
        int k = kNext[j];
        float r = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = r * 0.5f;
        float s = 0.5f / r;
        q.w = s * (m.Get(k, j) - m.Get(j, k));
        q[j] = s * (m.Get(j, i) + m.Get(i, j));
        q[k] = s * (m.Get(k, i) + m.Get(i, k));
    }
    return Normalize(q);
}

Quaternionf Matrix4x4ToQuaternion(const Matrix4x4f& m)
{
    return MatrixToQuaternion(Matrix3x3f(m));
}

// On failure out is left untouched, because the fallback identity goes into the local matrix.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* out)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, &m))
        return false;
    *out = MatrixToQuaternion(m);
    return true;
}

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2In, float t)
{
    Quaternionf q2 = q2In;
    float d = Dot(q1, q2);
    // Negating one end takes the shorter of the two arcs.
    if (d < 0.0f)
    {
        q2 = -q2;
        d = -d;
    }
    // Near-parallel inputs would divide by a sine close to zero, so they use a normalized linear
    // blend instead. At d = 0.5 and t = 0.5 both weights are sin 30 / sin 60, about 0.577.
    if (d < 0.95f)
    {
        float angle = std::acos(d);
        float sine = std::sin(angle);
        return (q1 * std::sin((1.0f - t) * angle) + q2 * std::sin(t * angle)) / sine;
    }
    return Normalize(q1 + (q2 - q1) * t);
}

// Cheaper than Slerp, but the turning speed varies with t.
Quaternionf Lerp(const Quaternionf& q1, const Quaternionf& q2, float t)
{
    Quaternionf other = Dot(q1, q2) < 0.0f ? -q2 : q2;
    return Normalize(q1 + (other - q1) * t);
}

Quaternionf EulerToQuaternion(const Vector3f& angles, int order)
{
    Quaternionf qx(std::sin(angles.x * 0.5f), 0.0f, 0.0f, std::cos(angles.x * 0.5f));
    Quaternionf qy(0.0f, std::sin(angles.y * 0.5f), 0.0f, std::cos(angles.y * 0.5f));
    Quaternionf qz(0.0f, 0.0f, std::sin(angles.z * 0.5f), std::cos(angles.z * 0.5f));
    // The factors are listed in reverse of the order's name. An unknown order yields an all-zero
    // quaternion, which is not a rotation, and logs nothing.
    switch (order)
    {
    case kOrderXYZ:
        return MultiplyQuaternions3(qz, qy, qx);
    case kOrderXZY:
        return MultiplyQuaternions3(qy, qz, qx);
    case kOrderYZX:
        return MultiplyQuaternions3(qx, qz, qy);
    case kOrderYXZ:
        return MultiplyQuaternions3(qz, qx, qy);
    case kOrderZXY:
        return MultiplyQuaternions3(qy, qx, qz);
    case kOrderZYX:
        return MultiplyQuaternions3(qx, qy, qz);
    default:
        return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

namespace
{
// For a unit quaternion, twice u, v, vPrime, A, B and D are the matrix entries (2, 0), (1, 0), (0,
// 1), (2, 1), (1, 2) and (0, 2). F, K and o are the negatives of vPrime, B and u.
struct EulerTerms
{
    float X, Y, Z, W;
    float u, v, vPrime, A, B, D, F, K, o;
};

EulerTerms MakeEulerTerms(const Quaternionf& q)
{
    EulerTerms e;
    e.X = q.x * q.x;
    e.Y = q.y * q.y;
    e.Z = q.z * q.z;
    e.W = q.w * q.w;
    e.u = q.x * q.z - q.y * q.w;
    e.v = q.x * q.y + q.z * q.w;
    e.vPrime = q.x * q.y - q.z * q.w;
    e.A = q.y * q.z + q.x * q.w;
    e.B = q.y * q.z - q.x * q.w;
    e.D = q.x * q.z + q.y * q.w;
    e.F = q.z * q.w - q.x * q.y;
    e.K = q.x * q.w - q.y * q.z;
    e.o = q.y * q.w - q.x * q.z;
    return e;
}

// Compared with half the sine of the middle angle, so the special case starts about 0.11 degrees
// from a quarter turn.
const float kGimbalThreshold = 0.499999f;

Vector3f EulerXYZ(const EulerTerms& e)
{
    Vector3f r;
    r.y = ScaledAsin(-1.0f, 2.0f * e.u);
    if (std::fabs(e.u) < kGimbalThreshold)
    {
        r.x = std::atan2(2.0f * e.A, e.W + e.Z - e.Y - e.X);
        r.z = std::atan2(2.0f * e.v, e.W + e.X - e.Y - e.Z);
    }
    else
    {
        // At a quarter turn the first and last axes line up and only their combined angle is
        // defined. One is fixed at zero and the other takes the whole turn; the other five orders
        // do the same.
        r.x = 0.0f;
        r.z = std::atan2(e.u * e.K + e.A * e.D, e.K * e.A - e.D * e.u);
    }
    return r;
}

Vector3f EulerXZY(const EulerTerms& e)
{
    Vector3f r;
    r.z = ScaledAsin(1.0f, 2.0f * e.v);
    if (std::fabs(e.v) < kGimbalThreshold)
    {
        r.x = std::atan2(2.0f * e.K, e.W + e.Y - e.Z - e.X);
        r.y = std::atan2(2.0f * e.o, e.W + e.X - e.Y - e.Z);
    }
    else
    {
        r.x = 0.0f;
        r.y = std::atan2(e.v * e.A + e.K * e.vPrime, e.K * e.A - e.v * e.vPrime);
    }
    return r;
}

Vector3f EulerYZX(const EulerTerms& e)
{
    Vector3f r;
    r.z = ScaledAsin(-1.0f, 2.0f * e.vPrime);
    if (std::fabs(e.vPrime) < kGimbalThreshold)
    {
        r.x = std::atan2(2.0f * e.A, e.W + e.Y - e.X - e.Z);
        r.y = std::atan2(2.0f * e.D, e.W + e.X - e.Y - e.Z);
    }
    else
    {
        r.y = 0.0f;
        r.x = std::atan2(e.vPrime * e.o + e.D * e.v, e.D * e.o - e.v * e.vPrime);
    }
    return r;
}

Vector3f EulerYXZ(const EulerTerms& e)
{
    Vector3f r;
    r.x = ScaledAsin(1.0f, 2.0f * e.A);
    if (std::fabs(e.A) < kGimbalThreshold)
    {
        r.y = std::atan2(2.0f * e.o, e.W + e.Z - e.Y - e.X);
        r.z = std::atan2(2.0f * e.F, e.W + e.Y - e.Z - e.X);
    }
    else
    {
        r.y = 0.0f;
        r.z = std::atan2(e.A * e.D + e.o * e.B, e.D * e.o - e.A * e.B);
    }
    return r;
}

Vector3f EulerZXY(const EulerTerms& e)
{
    Vector3f r;
    r.x = ScaledAsin(-1.0f, 2.0f * e.B);
    if (std::fabs(e.B) < kGimbalThreshold)
    {
        r.y = std::atan2(2.0f * e.D, e.W + e.Z - e.X - e.Y);
        r.z = std::atan2(2.0f * e.v, e.W + e.Y - e.Z - e.X);
    }
    else
    {
        r.z = 0.0f;
        r.y = std::atan2(e.v * e.A + e.K * e.vPrime, e.K * e.A - e.v * e.vPrime);
    }
    return r;
}

Vector3f EulerZYX(const EulerTerms& e)
{
    Vector3f r;
    r.y = ScaledAsin(1.0f, 2.0f * e.D);
    if (std::fabs(e.D) < kGimbalThreshold)
    {
        r.x = std::atan2(2.0f * e.K, e.W + e.Z - e.Y - e.X);
        r.z = std::atan2(2.0f * e.F, e.W + e.X - e.Y - e.Z);
    }
    else
    {
        r.z = 0.0f;
        r.x = std::atan2(e.D * e.v + e.F * e.u, e.F * e.v - e.D * e.u);
    }
    return r;
}

typedef Vector3f (*EulerFromTerms)(const EulerTerms&);
// Indexed directly by the order value, so the sequence must match the rotation order constants.
const EulerFromTerms kEulerFromTerms[kRotationOrderCount] = {EulerXYZ, EulerXZY, EulerYZX,
                                                             EulerYXZ, EulerZXY, EulerZYX};

float WrapEulerAngle(float angle)
{
    // Small negative noise is kept, so -0.00005 does not jump to nearly a full turn, while -pi / 2
    // becomes 3 * pi / 2. One added turn is enough for angles from atan2.
    if (angle < -0.0001f)
        return angle + kTwoPI;
    if (angle > 6.2830853f)
        return angle - kTwoPI;
    return angle;
}
} // namespace

Vector3f QuaternionToEuler(const Quaternionf& q, int order)
{
    // The range check protects the table lookup below. The zero vector returned here is also a
    // valid result, so the logged error is what tells them apart.
    if (order < 0 || order >= kRotationOrderCount)
    {
        ErrorString("QuaternionToEuler: rotation order out of range");
        return Vector3f::zero;
    }
    Vector3f angles = kEulerFromTerms[order](MakeEulerTerms(q));
    return Vector3f(WrapEulerAngle(angles.x), WrapEulerAngle(angles.y), WrapEulerAngle(angles.z));
}
