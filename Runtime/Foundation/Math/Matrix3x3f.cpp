/*
 * Builds and combines 3x3 matrices that hold rotations, scales and axis sets. The Set methods
 * overwrite the receiver and return it so that calls can be chained, while Invert and
 * InvertTranspose change it in place and return a success flag. Inversion goes through the 4x4
 * general inverse, so both matrix classes follow one singularity rule. The free functions turn
 * Euler angles or a view direction into a basis, and angles are in radians throughout.
 */
#include "Runtime/Foundation/Math/Matrix3x3f.h"

#include "Runtime/Foundation/Math/Matrix4x4f.h"

const Matrix3x3f Matrix3x3f::identity;

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    SetZero();
    m_Data[0] = m_Data[4] = m_Data[8] = 1.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    for (float& value : m_Data)
        value = 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetAxes(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    for (int row = 0; row < 3; ++row)
    {
        Get(row, 0) = x[row];
        Get(row, 1) = y[row];
        Get(row, 2) = z[row];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& scale)
{
    SetZero();
    m_Data[0] = scale.x;
    m_Data[4] = scale.y;
    m_Data[8] = scale.z;
    return *this;
}

// Widening to 4x4 adds an identity border, so the upper-left block of the 4x4 inverse is the
// inverse of this matrix. The receiver is overwritten even on failure, so keep a copy if the old
// value is still needed.
bool Matrix3x3f::Invert()
{
    Matrix4x4f extended(*this);
    Matrix4x4f inverse;
    bool success = InvertMatrix4x4General(extended.GetPtr(), inverse.GetPtr());
    *this = Matrix3x3f(inverse);
    return success;
}

// The inverse transpose keeps normals perpendicular to their surface under non-uniform scale.
bool Matrix3x3f::InvertTranspose()
{
    bool success = Invert();
    Transpose();
    return success;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    // Starting at row + 1 swaps each off-diagonal pair once; a full loop would swap it twice and
    // restore the original.
    for (int row = 0; row < 3; ++row)
        for (int column = row + 1; column < 3; ++column)
        {
            float value = Get(row, column);
            Get(row, column) = Get(column, row);
            Get(column, row) = value;
        }
    return *this;
}

// The axis must have unit length, or the result also scales and skews. For axis (0, 0, 1) and a
// quarter turn, s = 1, c = 0 and t = 1, so x is sent to y.
Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    float s = std::sin(angle);
    float c = std::cos(angle);
    float t = 1.0f - c;
    float x = axis.x, y = axis.y, z = axis.z;
    Get(0, 0) = c + t * x * x;
    Get(0, 1) = t * x * y - s * z;
    Get(0, 2) = t * x * z + s * y;
    Get(1, 0) = t * x * y + s * z;
    Get(1, 1) = c + t * y * y;
    Get(1, 2) = t * y * z - s * x;
    Get(2, 0) = t * x * z - s * y;
    Get(2, 1) = t * y * z + s * x;
    Get(2, 2) = c + t * z * z;
    return *this;
}

// Both vectors must be unit length, because e is used directly as the cosine of the angle between
// them.
Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    double e = static_cast<double>(from.x) * to.x + static_cast<double>(from.y) * to.y +
               static_cast<double>(from.z) * to.z;
    if (e > 0.999999)
        return SetIdentity();

    if (e < -0.999999)
    {
        Vector3f u(0.0f, from.z, -from.y);
        // With from close to the x axis the first choice of u nearly vanishes and cannot be
        // normalized. For from = (1, 0, 0), u becomes (0, 0, 1).
        if (from.y * from.y + from.z * from.z < 0.000001f)
            u = Vector3f(-from.z, 0.0f, from.x);
        u = Normalize(u);
        Vector3f a = Cross(from, u);
        // A half turn about the unit axis a is 2 a a^T - I; built directly so
        // that no sin(pi) rounding noise leaks into the result.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                Get(row, column) = 2.0f * a[row] * a[column] - (row == column ? 1.0f : 0.0f);
        return *this;
    }

    Vector3f v = Cross(from, to);
    float ef = static_cast<float>(e);
    // For unit vectors Dot(v, v) is 1 - e * e, so h equals 1 / (1 + e). The early returns keep
    // this division away from zero.
    float h = (1.0f - ef) / Dot(v, v);
    Get(0, 0) = ef + h * v.x * v.x;
    Get(0, 1) = h * v.x * v.y - v.z;
    Get(0, 2) = h * v.x * v.z + v.y;
    Get(1, 0) = h * v.x * v.y + v.z;
    Get(1, 1) = ef + h * v.y * v.y;
    Get(1, 2) = h * v.y * v.z - v.x;
    Get(2, 0) = h * v.x * v.z - v.y;
    Get(2, 1) = h * v.y * v.z + v.x;
    Get(2, 2) = ef + h * v.z * v.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& other)
{
    // The product is gathered separately because each row of the receiver is read for three
    // columns; this also allows m *= m.
    Matrix3x3f result;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            result.Get(row, column) = Get(row, 0) * other.Get(0, column) +
                                      Get(row, 1) * other.Get(1, column) + Get(row, 2) * other.Get(2, column);
    *this = result;
    return *this;
}

void EulerToMatrix(const Vector3f& angles, Matrix3x3f& m)
{
    float cx = std::cos(angles.x), sx = std::sin(angles.x);
    float cy = std::cos(angles.y), sy = std::sin(angles.y);
    float cz = std::cos(angles.z), sz = std::sin(angles.z);
    m.Get(0, 0) = cy * cz + sx * sy * sz;
    m.Get(0, 1) = sx * sy * cz - cy * sz;
    m.Get(0, 2) = cx * sy;
    m.Get(1, 0) = cx * sz;
    m.Get(1, 1) = cx * cz;
    m.Get(1, 2) = -sx;
    m.Get(2, 0) = sx * cy * sz - sy * cz;
    m.Get(2, 1) = sx * cy * cz + sy * sz;
    m.Get(2, 2) = cx * cy;
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out)
{
    float viewLength = Magnitude(view);
    if (viewLength < 0.00001f)
    {
        out->SetIdentity();
        return false;
    }
    Vector3f z = view / viewLength;
    // Only the direction of up matters beyond the length test: y is rebuilt from z and x, so up
    // need not be perpendicular to view.
    Vector3f x = Cross(up, z);
    float xLength = Magnitude(x);
    if (xLength < 0.00001f)
    {
        out->SetIdentity();
        return false;
    }
    x /= xLength;
    Vector3f y = Cross(z, x);
    if (std::fabs(SqrMagnitude(y) - 1.0f) > 0.000001f)
        return false;
    out->SetAxes(x, y, z);
    return true;
}
