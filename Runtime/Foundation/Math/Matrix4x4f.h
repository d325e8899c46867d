/*
 * Declares the 4x4 transform type along with free functions that invert, compare, classify and
 * apply it. Element access, the vector products and the overloads that take matrix objects are
 * inline, while the longer operations are defined out of line. Get, the index operator and GetPtr
 * reach the same storage, so writes through one are seen by the others.
 */
#pragma once

#include <cstddef>

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"

// Forward declarations suffice because these types appear here only by reference.
class Matrix3x3f;
struct Quaternionf;

// Column-major: element (row r, column c) lives at m_Data[r + 4 * c]; the
// translation is elements 12, 13 and 14. Points are column vectors
// multiplied from the right (M * v).
class Matrix4x4f
{
public:
    // Get(1, 3) addresses element 1 + 3 * 4 = 13, the y part of the translation.
    float m_Data[16];

    // A default matrix is the identity, not zero, and the static identity constant is built this
    // way.
    Matrix4x4f() { SetIdentity(); }
    explicit Matrix4x4f(const float values[16]);
    explicit Matrix4x4f(const Matrix3x3f& m);

    // Neither the row nor the column is checked; each must be 0 to 3.
    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    // The index runs down the columns: index 4 is row 0 of column 1, not the start of row 1.
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    // The axes are the basis columns as stored, so their lengths include any scale.
    Vector3f GetAxisX() const { return Vector3f(&m_Data[0]); }
    Vector3f GetAxisY() const { return Vector3f(&m_Data[4]); }
    Vector3f GetAxisZ() const { return Vector3f(&m_Data[8]); }
    Vector3f GetPosition() const { return Vector3f(&m_Data[12]); }
    Vector4f GetRow(int row) const { return Vector4f(Get(row, 0), Get(row, 1), Get(row, 2), Get(row, 3)); }
    Vector4f GetColumn(int column) const
    {
        return Vector4f(Get(0, column), Get(1, column), Get(2, column), Get(3, column));
    }
    // Changes the translation alone, leaving the basis and bottom row as they were.
    void SetPosition(const Vector3f& position)
    {
        m_Data[12] = position.x;
        m_Data[13] = position.y;
        m_Data[14] = position.z;
    }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    Matrix4x4f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetPositionAndBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y,
                                    const Vector3f& z);
    Matrix4x4f& SetScale(const Vector3f& scale);
    Matrix4x4f& SetTranslate(const Vector3f& translation);
    // Scale and Translate build on the current contents, whereas SetScale and SetTranslate discard
    // them.
    Matrix4x4f& Scale(const Vector3f& scale);
    Matrix4x4f& Translate(const Vector3f& translation);
    Matrix4x4f& operator*=(const Matrix4x4f& other);

    // These three expect a unit quaternion; otherwise the basis is not a pure rotation.
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);

    Matrix4x4f& SetPerspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    // A negative value means the transform mirrors space, provided the bottom row is (0, 0, 0, 1).
    float GetDeterminant() const;

    // Treats v as having w = 1 and ignores the bottom row. Use MultiplyVector4 and divide by w for
    // a projection.
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    // Treats v as having w = 0, so moving the matrix does not affect the result. Normals need the
    // inverse transpose under non-uniform scale.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    Vector4f MultiplyVector4(const Vector4f& v) const
    {
        Vector4f result;
        for (int row = 0; row < 4; ++row)
            result[row] = Get(row, 0) * v.x + Get(row, 1) * v.y + Get(row, 2) * v.z + Get(row, 3) * v.w;
        return result;
    }

    bool operator==(const Matrix4x4f& other) const;
    bool operator!=(const Matrix4x4f& other) const { return !(*this == other); }

    static const Matrix4x4f identity;
};

// Gauss-Jordan elimination with partial pivoting; a singular matrix gives all
// zeros and false.
bool InvertMatrix4x4General(const float* in, float* out);
// For matrices whose bottom row is (0, 0, 0, 1); a (nearly) singular 3x3 part
// gives all zeros and false.
bool InvertMatrix4x4Affine(const float* in, float* out);
// Forwards to the pointer version; in and out may be the same matrix.
inline bool InvertMatrix4x4General(const Matrix4x4f& in, Matrix4x4f& out)
{
    return InvertMatrix4x4General(in.GetPtr(), out.GetPtr());
}
inline bool InvertMatrix4x4Affine(const Matrix4x4f& in, Matrix4x4f& out)
{
    return InvertMatrix4x4Affine(in.GetPtr(), out.GetPtr());
}

// out = a * b using only the top three rows; the bottom row becomes (0, 0, 0, 1).
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

// Works in place, so the pointer must refer to a valid matrix.
void TransposeMatrix4x4(Matrix4x4f* matrix);

bool CompareMatricesApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance = kEpsilon);

// ClassifyMatrixScale returns these values as a plain int.
enum TransformScaleKind
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
};
// 0 no scale, 1 uniform scale, 2 non-uniform (or degenerate) scale.
int ClassifyMatrixScale(const Matrix4x4f& m, float tolerance);

// A count of zero or less writes nothing.
void TransformDirections(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformDirectionsStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out,
                                size_t outStride, int count);
void TransformPointsStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                            int count);
