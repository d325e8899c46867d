/*
 * Holds the shared constant vectors and the vector routines that need more than a line or two.
 * NormalizeRobust scales by the largest component before squaring. SlerpVector3 rotates the
 * direction of a by a fraction of the angle to b and sets the length separately, with a plain
 * linear blend where no usable angle or axis exists.
 */
#include "Runtime/Foundation/Math/Vector3f.h"

#include "Runtime/Foundation/Math/Matrix3x3f.h"

const Vector3f Vector3f::zero(0.0f, 0.0f, 0.0f);
const Vector3f Vector3f::one(1.0f, 1.0f, 1.0f);
const Vector3f Vector3f::xAxis(1.0f, 0.0f, 0.0f);
const Vector3f Vector3f::yAxis(0.0f, 1.0f, 0.0f);
const Vector3f Vector3f::zAxis(0.0f, 0.0f, 1.0f);

Vector3f OrthogonalVector(const Vector3f& v)
{
    // For a unit v, |z| <= 0.7071 leaves x^2 + y^2 >= 0.5, so the divisor stays well away from 0
    // in both branches; (0, 0, 1) gives (0, -1, 0).
    if (std::fabs(v.z) > 0.70710677f)
    {
        float length = std::sqrt(v.y * v.y + v.z * v.z);
        return Vector3f(0.0f, -v.z / length, v.y / length);
    }
    float length = std::sqrt(v.x * v.x + v.y * v.y);
    return Vector3f(-v.y / length, v.x / length, 0.0f);
}

Vector3f NormalizeRobust(const Vector3f& v, float& outInverseLength)
{
    float c[3];
    // Components of 0.00001 or less count as 0, so a vector made only of these takes the
    // zero-vector path below.
    for (int i = 0; i < 3; ++i)
        c[i] = std::fabs(v[i]) <= 0.00001f ? 0.0f : v[i];

    float ax = std::fabs(c[0]), ay = std::fabs(c[1]), az = std::fabs(c[2]);
    int largest;
    if (ax >= ay && ax >= az)
        largest = 0;
    else if (ay >= az)
        largest = 1;
    else
        largest = 2;

    double L = std::fabs(static_cast<double>(c[largest]));
    if (L == 0.0)
    {
        outInverseLength = 0.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }
    int i1 = (largest + 1) % 3, i2 = (largest + 2) % 3;
    // Dividing by the largest magnitude keeps p and q within [-1, 1], so their squares cannot
    // overflow. For (3, 4, 0): L = 4, p = 0, q = 0.75, m = 0.8, giving (0.6, 0.8, 0) and an
    // inverse length of 0.2.
    double p = c[i1] / L;
    double q = c[i2] / L;
    double m = 1.0 / std::sqrt(p * p + q * q + 1.0);

    Vector3f result;
    // L is a magnitude, so p and q kept their signs, but the largest component needs its own put
    // back.
    result[largest] = static_cast<float>(c[largest] < 0.0f ? -m : m);
    result[i1] = static_cast<float>(p * m);
    result[i2] = static_cast<float>(q * m);
    outInverseLength = static_cast<float>(m / L);
    return result;
}

Vector3f NormalizeRobust(const Vector3f& v)
{
    float inverseLength;
    return NormalizeRobust(v, inverseLength);
}

Vector3f SlerpVector3(const Vector3f& a, const Vector3f& b, float t)
{
    float lengthA = Magnitude(a);
    float lengthB = Magnitude(b);
    if (lengthA < 0.00001f || lengthB < 0.00001f)
        return a * (1.0f - t) + b * t;

    float cosine = Dot(a, b) / (lengthA * lengthB);
    // Nearly parallel inputs have a cross product close to zero, too short to give a reliable
    // axis.
    if (cosine > 0.99999f)
        return a * (1.0f - t) + b * t;

    Vector3f unitA = a / lengthA;
    Matrix3x3f rotation;
    if (cosine < -0.99999f)
        rotation.SetAxisAngle(OrthogonalVector(a), t * kPI);
    else
        rotation.SetAxisAngle(Normalize(Cross(a, b)), std::acos(cosine) * t);

    // Lengths 2 and 4 at t = 0.5 give 3, whatever the angle.
    float length = (1.0f - t) * lengthA + t * lengthB;
    return rotation.MultiplyVector3(unitA) * length;
}
