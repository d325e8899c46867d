#pragma once

#include "Runtime/Foundation/Math/Vector3f.h"

class Matrix4x4f;

// Column-major: element (row r, column c) lives at m_Data[r + 3 * c].
class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() { SetIdentity(); }
    explicit Matrix3x3f(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetColumn(int column) const { return Vector3f(&m_Data[column * 3]); }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    Matrix3x3f& SetAxes(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix3x3f& SetScale(const Vector3f& scale);
    // Returns false (and the output of the general inverse, all zeros) for a singular matrix.
    bool Invert();
    bool InvertTranspose();
    Matrix3x3f& Transpose();
    Matrix3x3f& SetAxisAngle(const Vector3f& unitAxis, float angle);
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f MultiplyVector3Transpose(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[1] * v.y + m_Data[2] * v.z,
                        m_Data[3] * v.x + m_Data[4] * v.y + m_Data[5] * v.z,
                        m_Data[6] * v.x + m_Data[7] * v.y + m_Data[8] * v.z);
    }

    Matrix3x3f& operator*=(const Matrix3x3f& other);

    static const Matrix3x3f identity;
};

// R = Ry(y) * Rx(x) * Rz(z): Z is applied first, then X, then Y.
void EulerToMatrix(const Vector3f& angles, Matrix3x3f& out);

// Basis with z along view; false (output identity) for a degenerate view or up,
// false with the output untouched when the basis comes out non-orthonormal.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out);
