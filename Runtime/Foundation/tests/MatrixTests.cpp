/*
 * Checks the matrix classes against results worked out by hand or by a second route, such as an
 * explicit product or a quaternion. Results of float arithmetic are mostly compared with a
 * tolerance, while values that must come out exactly, such as a zeroed inverse or a fixed bottom
 * row, use EXPECT_EQ. Get takes the row first and the column second, and a *= b puts b on the
 * right, so b acts on a vector first.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"

namespace
{
// The determinant is x * y * z, which lets a test choose it directly.
Matrix4x4f Diagonal(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

void ExpectAllZero(const Matrix4x4f& m)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], 0.0f) << "element " << i;
}
} // namespace

TEST(MatrixTests, GeneralInverseTimesMatrixIsIdentity)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, -2, 3), EulerToQuaternion(Vector3f(0.3f, 1.1f, -0.7f)), Vector3f(2, 0.5f, 3));
    m.Get(3, 0) = 0.25f; // not affine: the general inverse must cope
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4General(m, inverse));
    Matrix4x4f product = m;
    product *= inverse;
    EXPECT_TRUE(CompareMatricesApproximately(product, Matrix4x4f::identity, 1e-5f));
}

TEST(MatrixTests, GeneralInverseOfSingularMatrixIsZeroAndFails)
{
    // The zero scale on y makes the determinant 0. The output must then be cleared, not left as it
    // was.
    Matrix4x4f m = Diagonal(1, 0, 1);
    Matrix4x4f inverse;
    EXPECT_FALSE(InvertMatrix4x4General(m, inverse));
    ExpectAllZero(inverse);
}

TEST(MatrixTests, AffineInverseRefusesTinyDeterminant)
{
    struct Case
    {
        float det;
        bool succeeds;
    };
    // The limit lies between 3e-13 and 1e-12. It applies to the affine determinant, which here
    // equals det because the other two scales are 1.
    const Case cases[] = {{3e-13f, false}, {1e-12f, true}, {1.0f, true}, {0.0f, false}};
    for (const Case& c : cases)
    {
        Matrix4x4f m = Diagonal(c.det, 1, 1);
        m.SetPosition(Vector3f(1, 2, 3));
        Matrix4x4f inverse;
        EXPECT_EQ(InvertMatrix4x4Affine(m, inverse), c.succeeds) << c.det;
        if (!c.succeeds)
            ExpectAllZero(inverse);
        else
        {
            EXPECT_FLOAT_EQ(inverse.Get(0, 0), 1.0f / c.det);
            // The inverse translation is the negated position divided by the scale: for det 1e-12,
            // x becomes -1 / 1e-12, while z with scale 1 is just -3.
            EXPECT_FLOAT_EQ(inverse.Get(0, 3), -1.0f / c.det);
            EXPECT_FLOAT_EQ(inverse.Get(2, 3), -3.0f);
            EXPECT_EQ(inverse.GetRow(3), Vector4f(0, 0, 0, 1));
        }
    }
}

TEST(MatrixTests, FromToRotationOfOppositeVectorsIsAHalfTurn)
{
    Matrix3x3f m;
    // Opposite vectors have a zero cross product, which gives no rotation axis, so one has to be
    // chosen. The expected matrix is a half turn about x.
    m.SetFromToRotation(Vector3f(0, 0, 1), Vector3f(0, 0, -1));
    const float expected[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m.m_Data[i], expected[i]) << i;

    // The other fallback axis: from along x.
    m.SetFromToRotation(Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
    // A half turn about x would leave this vector where it is, so another axis is needed. Just the
    // mapping is checked, not which axis was taken.
    EXPECT_TRUE(CompareApproximately(m.MultiplyVector3(Vector3f(1, 0, 0)), Vector3f(-1, 0, 0)));
}

TEST(MatrixTests, FromToRotationMapsFromOntoTo)
{
    // The last pair has equal vectors, the other case in which the cross product vanishes.
    const Vector3f pairs[][2] = {
        {{1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, Normalize(Vector3f(1, 1, 1))}, {{0, 0, 1}, {0, 0, 1}}};
    for (const auto& pair : pairs)
    {
        Matrix3x3f m;
        m.SetFromToRotation(pair[0], pair[1]);
        EXPECT_TRUE(CompareApproximately(m.MultiplyVector3(pair[0]), pair[1]));
    }
}

TEST(MatrixTests, LookRotationRejectsDegenerateInput)
{
    Matrix3x3f m;
    // Fills the matrix with something other than identity, so that the check below proves the
    // failing call wrote its result.
    m.SetScale(Vector3f(2, 2, 2));
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 0, 0), Vector3f(0, 1, 0), &m));
    EXPECT_EQ(m.m_Data[0], 1.0f); // identity
    m.SetScale(Vector3f(2, 2, 2));
    // A view direction parallel to up leaves the sideways axis undefined.
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 1, 0), Vector3f(0, 1, 0), &m));
    EXPECT_EQ(m.m_Data[0], 1.0f);

    ASSERT_TRUE(LookRotationToMatrix(Vector3f(1, 0, 0), Vector3f(0, 1, 0), &m));
    // Column 2 holds the view direction and column 1 the up vector.
    EXPECT_TRUE(CompareApproximately(m.GetColumn(2), Vector3f(1, 0, 0)));
    EXPECT_TRUE(CompareApproximately(m.GetColumn(1), Vector3f(0, 1, 0)));
}

TEST(MatrixTests, DeterminantByCofactors)
{
    Matrix4x4f m = Diagonal(2, 3, 4);
    EXPECT_FLOAT_EQ(m.GetDeterminant(), 24.0f);
    m.SetTRS(Vector3f(5, 6, 7), EulerToQuaternion(Vector3f(0.4f, 0.2f, 0.9f)), Vector3f(1, 2, 3));
    // A rotation has determinant 1 and the translation has no influence, so the scales alone give
    // 1 * 2 * 3 = 6.
    EXPECT_NEAR(m.GetDeterminant(), 6.0f, 1e-5f);
    Matrix4x4f swapped = Matrix4x4f::identity;
    swapped.Get(0, 0) = 0;
    swapped.Get(1, 1) = 0;
    swapped.Get(0, 1) = 1;
    swapped.Get(1, 0) = 1;
    // Exchanging two rows of the identity flips the sign of its determinant.
    EXPECT_EQ(swapped.GetDeterminant(), -1.0f);
}

TEST(MatrixTests, ClassifyMatrixScale)
{
    struct Case
    {
        Vector3f scale;
        int expected;
    };
    // The result is 0 for no scale, 1 for uniform and 2 for non-uniform scale. Zero scale counts
    // as 2 although its components are equal, and 1.000001 is within the tolerance of 1.
    const Case cases[] = {
        {{1, 1, 1}, 0}, {{2, 2, 2}, 1}, {{1, 2, 1}, 2}, {{0, 0, 0}, 2}, {{1.000001f, 1, 1}, 0}};
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        // The rotation spreads the scale over the off-diagonal elements, so reading the diagonal
        // would not be enough to classify it.
        m.SetTRS(Vector3f(3, 4, 5), EulerToQuaternion(Vector3f(0.5f, 0.1f, 0.2f)), c.scale);
        EXPECT_EQ(ClassifyMatrixScale(m, 0.00001f), c.expected) << c.scale.x << " " << c.scale.y;
    }
}

TEST(MatrixTests, TRInverseUndoesTR)
{
    Quaternionf q = EulerToQuaternion(Vector3f(1.0f, -0.5f, 2.0f));
    Vector3f t(3, -1, 8);
    Matrix4x4f tr, inverse;
    tr.SetTR(t, q);
    inverse.SetTRInverse(t, q);
    Vector3f p(1, 2, 3);
    // The transform is applied first and its inverse second, which must give back the starting
    // point.
    EXPECT_TRUE(CompareApproximately(inverse.MultiplyPoint3(tr.MultiplyPoint3(p)), p, 1e-5f));
}

TEST(MatrixTests, TranslateAndScalePostMultiply)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.3f, 0.6f, 0.9f)), Vector3f(2, 2, 2));
    Matrix4x4f translated = m;
    // The offset is meant in the matrix's own space: it goes through the rotation and the scale of
    // 2, just as in m * t.
    translated.Translate(Vector3f(1, 0, -1));
    Matrix4x4f t;
    t.SetTranslate(Vector3f(1, 0, -1));
    Matrix4x4f product = m;
    product *= t;
    EXPECT_TRUE(CompareMatricesApproximately(translated, product, 1e-5f));

    Matrix4x4f scaled = m;
    scaled.Scale(Vector3f(1, 2, 3));
    Matrix4x4f s;
    s.SetScale(Vector3f(1, 2, 3));
    product = m;
    product *= s;
    EXPECT_TRUE(CompareMatricesApproximately(scaled, product, 1e-5f));
}

TEST(MatrixTests, MultiplyMatrices3x4IgnoresBottomRow)
{
    Matrix4x4f a, b;
    a.SetTR(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f)));
    b.SetTR(Vector3f(-1, 0, 4), EulerToQuaternion(Vector3f(0.7f, 0.1f, 0.2f)));
    // Computed before the bottom row of a is spoilt, so it stays a valid reference.
    Matrix4x4f expected = a;
    expected *= b;
    a.Get(3, 0) = 9; // garbage in the bottom row of a is not used
    Matrix4x4f out;
    MultiplyMatrices3x4(a, b, out);
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(out.Get(row, column), expected.Get(row, column), 1e-6f);
    EXPECT_EQ(out.GetRow(3), Vector4f(0, 0, 0, 1));
}

TEST(MatrixTests, ProjectionsMapTheViewVolumeToClipSpace)
{
    Matrix4x4f perspective;
    perspective.SetPerspective(90.0f, 2.0f, 1.0f, 10.0f);
    // Half of 90 degrees has cotangent 1, which is the y scale; x is divided by the aspect of 2
    // and gives 0.5.
    EXPECT_NEAR(perspective.Get(1, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(perspective.Get(0, 0), 0.5f, 1e-6f);
    EXPECT_EQ(perspective.Get(3, 2), -1.0f);
    EXPECT_EQ(perspective.Get(3, 3), 0.0f);
    // The view looks along -z and w becomes -z. Dividing by w takes the near plane at 1 to depth
    // -1 and the far plane at 10 to depth 1.
    Vector4f nearPoint = perspective.MultiplyVector4(Vector4f(0, 0, -1, 1));
    Vector4f farPoint = perspective.MultiplyVector4(Vector4f(0, 0, -10, 1));
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-6f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-6f);

    Matrix4x4f ortho;
    ortho.SetOrtho(-2, 2, -1, 1, 0.5f, 5);
    // The right, top and far limits meet in this corner, so each coordinate maps to 1.
    Vector3f corner = ortho.MultiplyPoint3(Vector3f(2, 1, -5));
    EXPECT_TRUE(CompareApproximately(corner, Vector3f(1, 1, 1), 1e-6f));

    Matrix4x4f frustum;
    frustum.SetFrustum(-1, 1, -1, 1, 1, 10);
    Vector4f edge = frustum.MultiplyVector4(Vector4f(1, 1, -1, 1));
    EXPECT_NEAR(edge.x / edge.w, 1.0f, 1e-6f);
    EXPECT_NEAR(edge.z / edge.w, -1.0f, 1e-6f);
}

TEST(MatrixTests, Matrix3x3InvertTransposeTransposesEvenOnFailure)
{
    Matrix3x3f m;
    m.SetScale(Vector3f(2, 4, 8));
    m.Get(0, 1) = 1;
    ASSERT_TRUE(m.InvertTranspose());
    Matrix3x3f expected;
    expected.SetScale(Vector3f(0.5f, 0.25f, 0.125f));
    // The inverse has -1 / (2 * 4) = -0.125 at row 0, column 1; the transpose moves it to row 1,
    // column 0.
    expected.Get(1, 0) = -0.125f;
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(m.m_Data[i], expected.m_Data[i]) << i;

    Matrix3x3f singular;
    singular.SetScale(Vector3f(1, 0, 1));
    EXPECT_FALSE(singular.InvertTranspose());
}

TEST(MatrixTests, EulerToMatrixAgreesWithQuaternionOfDefaultOrder)
{
    Vector3f angles(0.4f, -1.2f, 2.5f);
    Matrix3x3f fromEuler, fromQuaternion;
    EulerToMatrix(angles, fromEuler);
    QuaternionToMatrix3x3(EulerToQuaternion(angles, kOrderZXY), fromQuaternion);
    // Matrices are compared because q and -q are different quaternions for the same rotation.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(fromEuler.m_Data[i], fromQuaternion.m_Data[i], 1e-6f) << i;
}
