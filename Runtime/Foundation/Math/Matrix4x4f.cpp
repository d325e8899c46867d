/*
 * Builds, multiplies, inverts and compares 4x4 transforms, and applies them to arrays of vectors.
 * The Set methods reset the matrix before filling in their entries, whereas Scale, Translate and
 * operator*= extend the transform already there by multiplying on the right. Rotations arrive as
 * quaternions and are expanded by QuaternionToMatrix4x4, which rewrites the whole matrix, so scale
 * and position are applied after it. The two inverses work on raw column-major arrays of 16 floats
 * and differ in what they assume about the bottom row and in how they detect a singular matrix.
 */
#include "Runtime/Foundation/Math/Matrix4x4f.h"

#include <cstring>

#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"

const Matrix4x4f Matrix4x4f::identity;

// The array bound in the parameter is not enforced by the language: values must point to at least
// 16 readable floats, in column-major order.
Matrix4x4f::Matrix4x4f(const float values[16])
{
    std::memcpy(m_Data, values, sizeof(m_Data));
}

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    SetIdentity();
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    SetZero();
    m_Data[0] = m_Data[5] = m_Data[10] = m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (float& value : m_Data)
        value = 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    SetIdentity();
    for (int row = 0; row < 3; ++row)
    {
        Get(row, 0) = x[row];
        Get(row, 1) = y[row];
        Get(row, 2) = z[row];
    }
    return *this;
}

// Writes the axes as rows, so multiplying a vector yields its dot product with each axis. For
// orthonormal axes this is the inverse of SetBasis.
Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    SetIdentity();
    for (int column = 0; column < 3; ++column)
    {
        Get(0, column) = x[column];
        Get(1, column) = y[column];
        Get(2, column) = z[column];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y,
                                            const Vector3f& z)
{
    // SetBasis resets the translation column, so the position has to be written after it.
    SetBasis(x, y, z);
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& scale)
{
    SetIdentity();
    m_Data[0] = scale.x;
    m_Data[5] = scale.y;
    m_Data[10] = scale.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& translation)
{
    SetIdentity();
    SetPosition(translation);
    return *this;
}

// Equals M * S: the scale acts before the existing transform. Column 3 is left alone, so the
// position does not move.
Matrix4x4f& Matrix4x4f::Scale(const Vector3f& scale)
{
    for (int row = 0; row < 4; ++row)
    {
        Get(row, 0) *= scale.x;
        Get(row, 1) *= scale.y;
        Get(row, 2) *= scale.z;
    }
    return *this;
}

// Equals M * T: t is measured along the matrix's own axes. If M scales by 2, translating by (1, 0,
// 0) moves its position by (2, 0, 0). Only column 3 is written and only columns 0 to 2 feed the
// sum, so no temporary is needed.
Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    for (int row = 0; row < 4; ++row)
        Get(row, 3) += Get(row, 0) * t.x + Get(row, 1) * t.y + Get(row, 2) * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& b)
{
    // Keeps the left operand intact while the receiver is being overwritten column by column.
    Matrix4x4f a = *this;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            Get(row, column) = a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) +
                               a.Get(row, 2) * b.Get(2, column) + a.Get(row, 3) * b.Get(3, column);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix4x4(rotation, *this);
    SetPosition(position);
    return *this;
}

// Scaling the columns of the rotation gives T * R * S, so a point is scaled first, then rotated,
// then moved.
Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    QuaternionToMatrix4x4(rotation, *this);
    for (int row = 0; row < 3; ++row)
    {
        Get(row, 0) *= scale.x;
        Get(row, 1) *= scale.y;
        Get(row, 2) *= scale.z;
    }
    SetPosition(position);
    return *this;
}

// The inverse of T * R is the inverse rotation times the opposite translation, and Translate
// multiplies on the right as that order requires. The conjugate equals the inverse only for a unit
// quaternion. With no rotation and position (5, 0, 0), the translation becomes (-5, 0, 0).
Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix4x4(Conjugate(rotation), *this);
    Translate(-position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar)
{
    // Half the field of view, in radians. For 90 degrees it is pi / 4 and the cotangent is 1. The
    // angle must not be zero, since its sine is a divisor.
    float angle = fieldOfViewDegrees * 0.5f / 360.0f * kTwoPI;
    float cotangent = std::cos(angle) / std::sin(angle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // SetPerspectiveCotan fills in a square view, so the x scale is corrected for the aspect ratio
    // after it. A cotangent of 1 with aspect 2 gives 0.5.
    m_Data[0] = cotangent / aspect;
    return *this;
}

// The camera looks down negative z, and row 3 makes w equal to -z. With zNear = 1 and zFar = 3 the
// depth entries are -2 and -3, so z = -1 maps to -1 and z = -3 maps to 1 after the division by w.
// The two planes must differ.
Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    SetZero();
    float depth = zNear - zFar;
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / depth;
    Get(2, 3) = 2.0f * zNear * zFar / depth;
    Get(3, 2) = -1.0f;
    return *this;
}

// The four side values are measured on the near plane and may be off centre. With left = 0, right
// = 2 and zNear = 1, x = 0 lands on -1 and x = 2 on 1. When left = -right the column 2 term for x
// is zero.
Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    Get(0, 0) = 2.0f * zNear / (right - left);
    Get(0, 2) = (right + left) / (right - left);
    Get(1, 1) = 2.0f * zNear / (top - bottom);
    Get(1, 2) = (top + bottom) / (top - bottom);
    Get(2, 2) = -(zFar + zNear) / (zFar - zNear);
    Get(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    Get(3, 2) = -1.0f;
    return *this;
}

// Maps the box to -1..1 on each axis and leaves w at 1, so no perspective division is needed. With
// left = 0 and right = 4 the x entries are 0.5 and -1, sending 0 to -1 and 4 to 1. Opposite sides
// must differ, as their distances are divisors.
Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    Get(0, 0) = 2.0f / (right - left);
    Get(0, 3) = -(right + left) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(top + bottom) / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(2, 3) = -(zFar + zNear) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

float Matrix4x4f::GetDeterminant() const
{
    // Doubles limit the precision lost when large products of nearly equal size cancel.
    double m[4][4];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m[row][column] = Get(row, column);

    // Cofactor expansion along the first row, with the 2x2 minors of the
    // bottom two rows shared between the 3x3 minors.
    double s0 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
    double s1 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
    double s2 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
    double s3 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
    double s4 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
    double s5 = m[2][2] * m[3][3] - m[2][3] * m[3][2];

    // Each c value is the 3x3 minor left after removing row 0 and the column of the same number;
    // the signs alternate in the final sum.
    double c0 = m[1][1] * s5 - m[1][2] * s4 + m[1][3] * s3;
    double c1 = m[1][0] * s5 - m[1][2] * s2 + m[1][3] * s1;
    double c2 = m[1][0] * s4 - m[1][1] * s2 + m[1][3] * s0;
    double c3 = m[1][0] * s3 - m[1][1] * s1 + m[1][2] * s0;

    return static_cast<float>(m[0][0] * c0 - m[0][1] * c1 + m[0][2] * c2 - m[0][3] * c3);
}

// Exact comparison: 0 and -0 count as equal, and a matrix containing NaN is unequal even to
// itself. Use CompareMatricesApproximately for computed values.
bool Matrix4x4f::operator==(const Matrix4x4f& other) const
{
    for (int i = 0; i < 16; ++i)
        if (m_Data[i] != other.m_Data[i])
            return false;
    return true;
}

// The input is copied into work before out is written, so both pointers may refer to the same
// matrix.
bool InvertMatrix4x4General(const float* in, float* out)
{
    // Augmented [M | I], one row per line.
    float work[4][8];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            work[row][column] = in[row + column * 4];
            work[row][column + 4] = row == column ? 1.0f : 0.0f;
        }

    for (int column = 0; column < 4; ++column)
    {
        // Takes the entry of largest magnitude as pivot to limit rounding error. Rows above column
        // are excluded because their pivots are already settled. For 0.5, -4, 1, 2 in the first
        // column, row 1 is chosen.
        int pivotRow = column;
        for (int row = column + 1; row < 4; ++row)
            if (std::fabs(work[row][column]) > std::fabs(work[pivotRow][column]))
                pivotRow = row;
        // Only an exactly zero pivot counts as singular, so a nearly singular matrix still
        // succeeds and may give very large entries.
        if (work[pivotRow][column] == 0.0f)
        {
            for (int i = 0; i < 16; ++i)
                out[i] = 0.0f;
            return false;
        }
        if (pivotRow != column)
            for (int k = 0; k < 8; ++k)
            {
                float value = work[column][k];
                work[column][k] = work[pivotRow][k];
                work[pivotRow][k] = value;
            }

        float inversePivot = 1.0f / work[column][column];
        for (int k = 0; k < 8; ++k)
            work[column][k] *= inversePivot;

        // Clears the column above the pivot as well as below it, so the left half ends as the
        // identity and no back substitution is needed.
        for (int row = 0; row < 4; ++row)
        {
            if (row == column)
                continue;
            float factor = work[row][column];
            if (factor == 0.0f)
                continue;
            for (int k = 0; k < 8; ++k)
                work[row][k] -= factor * work[column][k];
        }
    }

    // Once the left half is the identity, the right half holds the inverse.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out[row + column * 4] = work[row][column + 4];
    return true;
}

// The bottom row of the input is not read, so a projection matrix must go through the general
// inverse instead.
bool InvertMatrix4x4Affine(const float* in, float* out)
{
    auto m = [in](int row, int column) { return in[row + column * 4]; };

    // Positive and negative products are summed apart, so cancellation happens in one final
    // addition.
    float positive = 0.0f;
    float negative = 0.0f;
    float term = m(0, 0) * m(1, 1) * m(2, 2);
    (term >= 0.0f ? positive : negative) += term;
    term = m(1, 0) * m(2, 1) * m(0, 2);
    (term >= 0.0f ? positive : negative) += term;
    term = m(2, 0) * m(0, 1) * m(1, 2);
    (term >= 0.0f ? positive : negative) += term;
    term = -m(2, 0) * m(1, 1) * m(0, 2);
    (term >= 0.0f ? positive : negative) += term;
    term = -m(1, 0) * m(0, 1) * m(2, 2);
    (term >= 0.0f ? positive : negative) += term;
    term = -m(0, 0) * m(2, 1) * m(1, 2);
    (term >= 0.0f ? positive : negative) += term;
    float det = positive + negative;

    // Squaring makes the test independent of sign; the limit is a determinant of about 3.2e-13 in
    // magnitude. A uniform scale of 0.0001 gives 1e-12 and passes, while 0.00005 gives 1.25e-13
    // and is rejected.
    if (det * det < 1e-25f)
    {
        for (int i = 0; i < 16; ++i)
            out[i] = 0.0f;
        return false;
    }

    float inverseDet = 1.0f / det;
    float r[3][3];
    // Each entry is a cofactor of the transposed 3x3 part divided by the determinant.
    r[0][0] = (m(1, 1) * m(2, 2) - m(2, 1) * m(1, 2)) * inverseDet;
    r[0][1] = -(m(0, 1) * m(2, 2) - m(2, 1) * m(0, 2)) * inverseDet;
    r[0][2] = (m(0, 1) * m(1, 2) - m(1, 1) * m(0, 2)) * inverseDet;
    r[1][0] = -(m(1, 0) * m(2, 2) - m(2, 0) * m(1, 2)) * inverseDet;
    r[1][1] = (m(0, 0) * m(2, 2) - m(2, 0) * m(0, 2)) * inverseDet;
    r[1][2] = -(m(0, 0) * m(1, 2) - m(1, 0) * m(0, 2)) * inverseDet;
    r[2][0] = (m(1, 0) * m(2, 1) - m(2, 0) * m(1, 1)) * inverseDet;
    r[2][1] = -(m(0, 0) * m(2, 1) - m(2, 0) * m(0, 1)) * inverseDet;
    r[2][2] = (m(0, 0) * m(1, 1) - m(1, 0) * m(0, 1)) * inverseDet;

    // The translation is copied first because out may be the same array as in. The inverse
    // translation is the old one, negated and passed through the inverted 3x3 part.
    float t[3] = {m(0, 3), m(1, 3), m(2, 3)};
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            out[row + column * 4] = r[row][column];
        out[row + 12] = -(r[row][0] * t[0] + r[row][1] * t[1] + r[row][2] * t[2]);
        out[3 + row * 4] = 0.0f;
    }
    out[15] = 1.0f;
    return true;
}

// The bottom row of a is not read, but that of b is and contributes through a's translation
// column. The local result lets out be the same object as a or b.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    Matrix4x4f result;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
            result.Get(row, column) = a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) +
                                      a.Get(row, 2) * b.Get(2, column) + a.Get(row, 3) * b.Get(3, column);
    result.Get(3, 0) = 0.0f;
    result.Get(3, 1) = 0.0f;
    result.Get(3, 2) = 0.0f;
    result.Get(3, 3) = 1.0f;
    out = result;
}

void TransposeMatrix4x4(Matrix4x4f* matrix)
{
    for (int row = 0; row < 4; ++row)
        for (int column = row + 1; column < 4; ++column)
        {
            float value = matrix->Get(row, column);
            matrix->Get(row, column) = matrix->Get(column, row);
            matrix->Get(column, row) = value;
        }
}

bool CompareMatricesApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
{
    // Written as a negated <= so that a NaN difference fails the test. The tolerance is absolute
    // and applies to each element separately.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return false;
    return true;
}

// Compares the lengths of the three basis columns, so mirroring goes unnoticed. With tolerance
// 0.01, lengths 2, 2 and 2.01 have a ratio of 1.005 and are uniform, while 2, 2 and 2.1 are
// non-uniform.
int ClassifyMatrixScale(const Matrix4x4f& m, float tolerance)
{
    double lengths[3];
    for (int column = 0; column < 3; ++column)
    {
        double x = m.Get(0, column), y = m.Get(1, column), z = m.Get(2, column);
        lengths[column] = std::sqrt(x * x + y * y + z * z);
    }
    double minimum = std::fmin(lengths[0], std::fmin(lengths[1], lengths[2]));
    double maximum = std::fmax(lengths[0], std::fmax(lengths[1], lengths[2]));
    if (minimum >= 1.0 - tolerance && maximum <= 1.0 + tolerance)
        return kNoScaleTransform;
    // The zero test protects the division; a matrix with a zero-length column falls through to
    // non-uniform.
    if (minimum != 0.0 && maximum / minimum < 1.0 + tolerance)
        return kUniformScaleTransform;
    return kNonUniformScaleTransform;
}

// Translation is ignored and lengths are not restored, so a scaled matrix yields scaled
// directions. Passing the same array as in and out works, since each result is complete before it
// is stored.
void TransformDirections(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = m.MultiplyVector3(in[i]);
}

void TransformDirectionsStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out,
                                size_t outStride, int count)
{
    const unsigned char* source = static_cast<const unsigned char*>(in);
    unsigned char* destination = static_cast<unsigned char*>(out);
    for (int i = 0; i < count; ++i, source += inStride, destination += outStride)
    {
        Vector3f v;
        // Copying through a local vector avoids any alignment demand on the buffers. Strides are
        // in bytes, so a stride of 24 visits offsets 0, 24 and 48 and leaves the bytes between
        // vectors untouched.
        std::memcpy(&v, source, sizeof(v));
        v = m.MultiplyVector3(v);
        std::memcpy(destination, &v, sizeof(v));
    }
}

void TransformPointsStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                            int count)
{
    const unsigned char* source = static_cast<const unsigned char*>(in);
    unsigned char* destination = static_cast<unsigned char*>(out);
    for (int i = 0; i < count; ++i, source += inStride, destination += outStride)
    {
        Vector3f v;
        std::memcpy(&v, source, sizeof(v));
        // Unlike the direction variant this adds the translation. There is no division by w, so it
        // does not suit projection matrices.
        v = m.MultiplyPoint3(v);
        std::memcpy(destination, &v, sizeof(v));
    }
}
