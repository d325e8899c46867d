/*
 * Checks the managed Quaternion and Matrix4x4 against the native maths, against formulas written
 * out step by step and against results worked by hand. Values go through ToNative and FromNative
 * where both sides are compared. Comparisons come in two strengths: ExpectNear allows rounding,
 * while SameBytes demands the same bits and so also fixes the order of the arithmetic.
 */
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "managed/OrvexEngine/Math/NativeTwins.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace OrvexEngine;
using OrvexEngine::testing::RaisedException;

namespace
{
// The tolerance is absolute and applies to each part; callers widen it for larger values and for
// angles that go through a quaternion and back.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-6f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The first four values fill column 0, the next four column 1, and so on. The copy takes the size
// of the matrix, so a list of fewer than 16 values would be read past its end.
Matrix4x4 FromValues(std::initializer_list<float> storageOrder)
{
    Matrix4x4 m;
    std::memcpy(m.Data(), storageOrder.begin(), sizeof(m));
    return m;
}

// Stricter than ==: 0.0 and -0.0 differ, while a not-a-number equals its own bits. The size comes
// from a, so b must be at least as large.
bool SameBytes(const auto& a, const auto& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}
} // namespace

TEST(Quaternion, EulerTurnsTheForwardAxis)
{
    // A quarter turn about y takes z onto x; about x it takes z onto -y, which fixes the sense of
    // both turns.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3(0, 0, 1), Vector3(1, 0, 0));
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3(0, 0, 1), Vector3(0, -1, 0));
    ExpectNear(Quaternion::Euler(Vector3(30, 0, 0)).get_eulerAngles(), Vector3(30, 0, 0), 1e-4f);
    // A zero quaternion reads as the identity's angles.
    ExpectNear(Quaternion(0, 0, 0, 0).get_eulerAngles(), Quaternion::get_identity().get_eulerAngles());
}

TEST(Quaternion, ProductsMatchTheCoreMaths)
{
    const Quaternion a = Quaternion::Euler(10, 20, 30);
    const Quaternion b = Quaternion::Euler(-40, 5, 60);
    const Quaternion product = a * b;
    const Quaternionf nativeProduct = ToNative(a) * ToNative(b);
    EXPECT_NEAR(product.x, nativeProduct.x, 1e-7f);
    EXPECT_NEAR(product.w, nativeProduct.w, 1e-7f);
    ExpectNear(a * Vector3(1, 2, 3), FromNative<Vector3>(RotateVectorByQuat(ToNative(a), Vector3f(1, 2, 3))),
               1e-5f);
    // No normalisation: a quaternion of length 2 scales the point by 4.
    ExpectNear(Quaternion(0, 0, 0, 2) * Vector3(1, 0, 0), Vector3(1, 0, 0));
    // With y = 2, y + y is 4 and the yy product 8, so x becomes 1 - 8 = -7. A unit quaternion with
    // y = 1 gives 1 - 2 = -1, the plain half turn.
    ExpectNear(Quaternion(0, 2, 0, 0) * Vector3(1, 0, 0), Vector3(-7, 0, 0));
}

TEST(Quaternion, RotationOfAPointMatchesItsScalarStepsBitForBit)
{
    // A unit quaternion, one far from unit length and the zero one, whose products vanish so that
    // the point comes back unchanged.
    const Quaternion rotations[] = {Quaternion::Euler(10, 20, 30), Quaternion(0.3f, -0.5f, 0.1f, 2.0f),
                                    Quaternion(0, 0, 0, 0)};
    const Vector3 points[] = {Vector3(1, 2, 3), Vector3(-0.1f, 1e6f, 7.5f)};
    for (const Quaternion& q : rotations)
    {
        for (const Vector3& p : points)
        {
            const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
            const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2, xy = q.x * y2, xz = q.x * z2,
                        yz = q.y * z2;
            const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
            // The brackets matter: float addition is not associative, so another grouping of the
            // three terms can change the last bit and fail the comparison.
            const Vector3 expected(((1 - (yy + zz)) * p.x + (xy - wz) * p.y) + (xz + wy) * p.z,
                                   ((xy + wz) * p.x + (1 - (xx + zz)) * p.y) + (yz - wx) * p.z,
                                   ((xz - wy) * p.x + (yz + wx) * p.y) + (1 - (xx + yy)) * p.z);
            EXPECT_TRUE(SameBytes(q * p, expected));
        }
    }
}

TEST(Quaternion, InequalityComparesTheDotProduct)
{
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    const Quaternion negated(-q.x, -q.y, -q.z, -q.w);
    // Both stand for the same rotation, but their dot product is about -1, so they count as
    // different.
    EXPECT_TRUE(q != negated);
    EXPECT_FALSE(q != q);
    // The dot product is the cosine of half the angle between them: about 0.9999996 for 0.1
    // degrees, which passes as equal, and about 0.99996 for the full degree below, which does not.
    EXPECT_FALSE(q != Quaternion::Euler(10, 20, 30.1f));
    EXPECT_TRUE(q != Quaternion::Euler(10, 20, 31));
}

TEST(Quaternion, InverseIsTheConjugate)
{
    const Quaternion inverse = Quaternion::Inverse(Quaternion(1, 2, 3, 4));
    // The squared length here is 30, yet the parts come back undivided: the result undoes a
    // rotation only for unit quaternions.
    EXPECT_TRUE(SameBytes(inverse, Quaternion(-1, -2, -3, 4)));
}

TEST(Quaternion, LerpClampsTAndNormalises)
{
    const Quaternion a = Quaternion::get_identity();
    const Quaternion b(0, 0, 0, -2); // negated for the shorter arc, then normalised
    // A t of 2 is clamped to 1, so the result stops at b and does not run past it.
    EXPECT_TRUE(SameBytes(Quaternion::Lerp(a, b, 2.0f), Quaternion::Lerp(a, b, 1.0f)));
    const Quaternion end = Quaternion::Lerp(a, b, 1.0f);
    EXPECT_EQ(end.w, 1.0f);
    const Quaternion half = Quaternion::Slerp(a, Quaternion::Euler(0, 90, 0), 0.5f);
    ExpectNear(half.get_eulerAngles(), Vector3(0, 45, 0), 1e-3f);
    // A negative t is clamped to 0 and gives the start bit for bit, with no rounding from the
    // interpolation.
    EXPECT_TRUE(SameBytes(Quaternion::Slerp(a, Quaternion::Euler(0, 90, 0), -3.0f), a));
}

TEST(Quaternion, LookRotationOfZeroLogsAndGivesTheIdentity)
{
    LogCapture capture;
    // The expected message has to be announced before the call that logs it.
    capture.Expect("Look rotation viewing vector is zero");
    EXPECT_TRUE(SameBytes(Quaternion::LookRotation(Vector3(0, 0, 0)), Quaternion::get_identity()));
    ExpectNear(Quaternion::LookRotation(Vector3(1, 0, 0)) * Vector3(0, 0, 1), Vector3(1, 0, 0));
    // Along the up vector the basis degenerates: the shortest turn onto the view is used.
    ExpectNear(Quaternion::LookRotation(Vector3(0, 3, 0)) * Vector3(0, 0, 1), Vector3(0, 1, 0));
}

TEST(Matrix4x4, StorageIsColumnByColumn)
{
    Matrix4x4 m = Matrix4x4::get_identity();
    // The row comes first, then the column: row 1 of column 0 is the second float in storage.
    // Row-by-row storage would put it at index 4.
    m.set_Item(1, 0, 7.0f);
    EXPECT_EQ(m.e10, 7.0f);
    EXPECT_EQ(m.Data()[1], 7.0f);
    m.SetRow(3, Vector4(1, 2, 3, 4));
    EXPECT_EQ(m.e31, 2.0f);
    EXPECT_EQ(m.GetColumn(1).w, 2.0f);
    // Flat indices run from 0 to 15 and columns from 0 to 3; one step outside raises instead of
    // touching neighbouring memory.
    EXPECT_EQ(RaisedException([&] { m.get_Item(16); }).first, "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedException([&] { m.GetColumn(4); }).first, "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedException([&] { m.set_Item(-1, 0.0f); }).first, "System.IndexOutOfRangeException");
}

TEST(Matrix4x4, InverseOfASingularMatrixIsZero)
{
    Matrix4x4 zero;
    std::memset(&zero, 0, sizeof(zero));
    EXPECT_TRUE(SameBytes(Matrix4x4::Inverse(zero), zero));
    // The second column is twice the first, so the determinant is 0 although most of the matrix is
    // filled.
    const Matrix4x4 singular = FromValues({1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1});
    EXPECT_TRUE(SameBytes(Matrix4x4::Inverse(singular), zero));
    const Matrix4x4 trs = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(0, 90, 0), Vector3(2, 2, 2));
    // The product with the inverse carries rounding, which the tolerance of == absorbs; a byte
    // comparison would be too strict here.
    EXPECT_TRUE((trs * trs.get_inverse()) == Matrix4x4::get_identity());
}

TEST(Matrix4x4, TRSMatchesTheCore)
{
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    Matrix4x4 m;
    m.SetTRS(Vector3(1, 2, 3), q, Vector3(2, 3, 4));
    Matrix4x4f native;
    native.SetTRS(Vector3f(1, 2, 3), ToNative(q), Vector3f(2, 3, 4));
    EXPECT_TRUE(SameBytes(ToNative(m), native));
    EXPECT_EQ(m.e03, 1.0f);
    EXPECT_EQ(m.e33, 1.0f);
    // A vector ignores the translation (1, 2, 3): the x scale of 2 applies first, then the
    // rotation.
    ExpectNear(m.MultiplyVector(Vector3(1, 0, 0)), q * Vector3(2, 0, 0), 1e-5f);
}

TEST(Matrix4x4, PointTransforms)
{
    Matrix4x4 m = Matrix4x4::get_identity();
    m.e03 = 5.0f;
    // The bottom row makes w = 2. MultiplyPoint3x4 ignores it and gives 1 + 5 = 6 for x,
    // MultiplyPoint divides and gives 6 / 2 = 3, and MultiplyVector leaves out both the
    // translation and the division.
    m.SetRow(3, Vector4(0, 0, 0, 2));
    ExpectNear(m.MultiplyPoint3x4(Vector3(1, 1, 1)), Vector3(6, 1, 1));
    ExpectNear(m.MultiplyPoint(Vector3(1, 1, 1)), Vector3(3, 0.5f, 0.5f));
    ExpectNear(m.MultiplyVector(Vector3(1, 1, 1)), Vector3(1, 1, 1));
    // Now w is 0 and the division is not guarded: 6 / 0 gives infinity, not an exception.
    m.e33 = 0.0f;
    EXPECT_TRUE(std::isinf(m.MultiplyPoint(Vector3(1, 1, 1)).x));
}

TEST(Matrix4x4, EqualityAndEqualsWorkColumnByColumn)
{
    Matrix4x4 a = Matrix4x4::get_identity();
    Matrix4x4 b = a;
    // A difference of 1e-6 lies within the tolerance of ==, but Equals compares exactly and sees
    // it.
    b.e12 = 1E-06f;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.Equals(zembla::Ref<zembla::Object>::FromObjectUnchecked(zembla::BoxResult(b))));
    EXPECT_TRUE(a.Equals(zembla::Ref<zembla::Object>::FromObjectUnchecked(zembla::BoxResult(a))));
    // The boxed vector matches the first column of the matrix, but its type is another, so Equals
    // says no.
    EXPECT_FALSE(
        a.Equals(zembla::Ref<zembla::Object>::FromObjectUnchecked(zembla::BoxResult(Vector4(1, 0, 0, 0)))));
    b.e12 = 1.0f;
    EXPECT_TRUE(Matrix4x4::op_Inequality(a, b));
    EXPECT_EQ(a.ToString()->ToUtf8(), "1\t0\t0\t0\n0\t1\t0\t0\n0\t0\t1\t0\n0\t0\t0\t1\n");
}
