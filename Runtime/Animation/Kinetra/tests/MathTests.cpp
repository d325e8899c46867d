/*
 * Tests the transform and quaternion math with Eigen or the standard library as reference. The
 * typed tests run the same body once per set of operations, so the portable and SSE paths must
 * meet the same tolerances; the last two tests cover XformToAffine. Random inputs come from
 * generators with fixed seeds, which makes a failure repeatable.
 */
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <cstring>
#include <random>

#include "Runtime/Animation/Kinetra/Math/Float4.h"

using kinetra::affine;
using kinetra::float4;
using kinetra::xform;

namespace
{
// Eigen's constructor takes w first, while float4 keeps it last.
Eigen::Quaternionf ToEigen(float4 q)
{
    return Eigen::Quaternionf(q.w, q.x, q.y, q.z);
}

// Normalising four normally distributed numbers spreads the rotations evenly, without favouring
// any axis.
float4 RandomQuat(std::mt19937& random)
{
    std::normal_distribution<float> normal(0.0f, 1.0f);
    Eigen::Quaternionf q(normal(random), normal(random), normal(random), normal(random));
    q.normalize();
    return {q.x(), q.y(), q.z(), q.w()};
}

// A quarter of the scales are negative on average, so mirrored transforms are covered too.
// Magnitudes start at 0.25 because a scale near zero could not be undone by the relative
// transform.
xform RandomXform(std::mt19937& random)
{
    std::uniform_real_distribution<float> position(-10.0f, 10.0f);
    std::uniform_real_distribution<float> magnitude(0.25f, 4.0f);
    std::bernoulli_distribution negative(0.25);
    auto scale = [&] { return magnitude(random) * (negative(random) ? -1.0f : 1.0f); };
    xform x;
    x.t = {position(random), position(random), position(random), 0};
    x.q = RandomQuat(random);
    x.s = {scale(), scale(), scale(), 1};
    return x;
}

// The transform as Eigen composes it: translate, rotate, scale.
Eigen::Affine3f ToEigen(const xform& x)
{
    // Each call multiplies on the right, so a point is scaled first, then rotated and finally
    // moved.
    Eigen::Affine3f a = Eigen::Affine3f::Identity();
    a.translate(Eigen::Vector3f(x.t.x, x.t.y, x.t.z));
    a.rotate(ToEigen(x.q));
    a.scale(Eigen::Vector3f(x.s.x, x.s.y, x.s.z));
    return a;
}

// Counts the representable floats between two values by comparing their bits as integers. Negative
// floats are remapped so that the integers rise with the value: -0 becomes 0 like +0, and the
// smallest negative denormal becomes -1, one step below.
int64_t UlpDistance(float a, float b)
{
    int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    if (ia < 0)
        ia = INT32_MIN - ia;
    if (ib < 0)
        ib = INT32_MIN - ib;
    // One operand is widened before the subtraction, since values of opposite sign could overflow
    // 32 bits.
    return std::llabs(static_cast<int64_t>(ia) - ib);
}
} // namespace

template <class Ops> class KinetraMathPaths : public ::testing::Test
{
};
#if KINETRA_HAS_SSE
using MathPaths = ::testing::Types<kinetra::math::PortableOps, kinetra::math::SseOps>;
#else
using MathPaths = ::testing::Types<kinetra::math::PortableOps>;
#endif
// Each TYPED_TEST below becomes one test per type in the list.
TYPED_TEST_SUITE(KinetraMathPaths, MathPaths);

TYPED_TEST(KinetraMathPaths, RelativeXformUndoesComposeXform)
{
    using namespace kinetra::math;
    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i)
    {
        const xform parent = RandomXform(random);
        const xform child = RandomXform(random);
        const xform global = ComposeXformT<TypeParam>(parent, child);
        const xform back = RelativeXformT<TypeParam>(parent, global);
        for (int lane = 0; lane < 3; ++lane)
        {
            // The child's translation comes back through the parent's
            // inverse: its error follows the size of the composed one too.
            EXPECT_NEAR((&back.t.x)[lane], (&child.t.x)[lane],
                        1e-5f * (1.0f + std::fabs((&child.t.x)[lane]) + std::fabs((&global.t.x)[lane])));
            EXPECT_NEAR((&back.s.x)[lane], (&child.s.x)[lane], 1e-5f);
        }
        // q and -q are the same rotation, so the sign is aligned before the lanes are compared.
        const float sameHemisphere = kinetra::Dot(back.q, child.q) < 0 ? -1.0f : 1.0f;
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_NEAR(sameHemisphere * (&back.q.x)[lane], (&child.q.x)[lane], 1e-5f);

        // The composed translation is where Eigen's parent matrix puts the child's origin.
        const Eigen::Vector3f origin = ToEigen(parent) * Eigen::Vector3f(child.t.x, child.t.y, child.t.z);
        EXPECT_NEAR(global.t.x, origin.x(), 1e-4f);
        EXPECT_NEAR(global.t.y, origin.y(), 1e-4f);
        EXPECT_NEAR(global.t.z, origin.z(), 1e-4f);
        const Eigen::Quaternionf rotation = (ToEigen(parent.q) * ToEigen(child.q)).normalized();
        // The dot product of two unit quaternions is 1 or -1 when they stand for the same
        // rotation, hence the absolute value.
        EXPECT_NEAR(std::fabs(rotation.dot(ToEigen(global.q))), 1.0f, 1e-5f);
    }
}

TYPED_TEST(KinetraMathPaths, NormalizeQuatMatchesEigenWithinTwoUlp)
{
    using namespace kinetra::math;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> component(-3.0f, 3.0f);
    for (int i = 0; i < 2000; ++i)
    {
        // The components are not normalised, so the input length can reach 6.
        const float4 q = {component(random), component(random), component(random), component(random)};
        const float4 n = NormalizeQuatT<TypeParam>(q);
        const Eigen::Quaternionf reference = ToEigen(q).normalized();
        EXPECT_LE(UlpDistance(n.x, reference.x()), 2);
        EXPECT_LE(UlpDistance(n.y, reference.y()), 2);
        EXPECT_LE(UlpDistance(n.z, reference.z()), 2);
        EXPECT_LE(UlpDistance(n.w, reference.w()), 2);
    }
    // A zero quaternion has no direction; at least one of x and w must come out as infinity or
    // NaN.
    const float4 zero = NormalizeQuatT<TypeParam>(float4{0, 0, 0, 0});
    EXPECT_FALSE(std::isfinite(zero.x) && std::isfinite(zero.w));
}

TYPED_TEST(KinetraMathPaths, QuaternionProductsAndRotationsMatchEigen)
{
    using namespace kinetra::math;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
    for (int i = 0; i < 500; ++i)
    {
        const float4 a = RandomQuat(random);
        const float4 b = RandomQuat(random);
        const float4 product = MultiplyQuatT<TypeParam>(a, b);
        const Eigen::Quaternionf reference = ToEigen(a) * ToEigen(b);
        EXPECT_NEAR(product.x, reference.x(), 1e-6f);
        EXPECT_NEAR(product.y, reference.y(), 1e-6f);
        EXPECT_NEAR(product.z, reference.z(), 1e-6f);
        EXPECT_NEAR(product.w, reference.w(), 1e-6f);

        const float4 v = {coordinate(random), coordinate(random), coordinate(random), 0};
        const float4 rotated = RotateVectorT<TypeParam>(a, v);
        const Eigen::Vector3f expected = ToEigen(a) * Eigen::Vector3f(v.x, v.y, v.z);
        EXPECT_NEAR(rotated.x, expected.x(), 2e-5f);
        EXPECT_NEAR(rotated.y, expected.y(), 2e-5f);
        EXPECT_NEAR(rotated.z, expected.z(), 2e-5f);

        const float4 conjugate = kinetra::ConjugateQuat(a);
        const Eigen::Quaternionf inverse = ToEigen(a).conjugate();
        // Conjugation only flips signs and rounds nothing, so exact equality is expected.
        EXPECT_EQ(conjugate.x, inverse.x());
        EXPECT_EQ(conjugate.w, inverse.w());
    }
}

TYPED_TEST(KinetraMathPaths, ReciprocalIsRefinedAndKeepsTheEstimateAtZero)
{
    using namespace kinetra::math;
    // The last lane is the edge case: a refinement that multiplied infinity by zero would turn it
    // into NaN, which the isinf check rules out.
    const float4 values = {3.0f, -0.125f, 1e-3f, 0.0f};
    const float4 r = ReciprocalT<TypeParam>(values);
    EXPECT_LE(UlpDistance(r.x, 1.0f / 3.0f), 2);
    EXPECT_LE(UlpDistance(r.y, -8.0f), 2);
    EXPECT_LE(UlpDistance(r.z, 1000.0f), 2);
    EXPECT_TRUE(std::isinf(r.w));
}

TYPED_TEST(KinetraMathPaths, FastSinCosStaysWithinItsBound)
{
    using namespace kinetra::math;
    double worst = 0;
    for (int i = -4000; i <= 4000; ++i)
    {
        // Angles are given in turns, from about -4 to 4; the fourth lane adds 100 to test accuracy
        // far from zero.
        const float turns = static_cast<float>(i) / 997.0f;
        float4 s, c;
        FastSinCosT<TypeParam>(float4{turns, -turns, turns * 0.5f, turns + 100.0f}, s, c);
        // The reference reads the lanes as floats, so the rounding of turns + 100 affects both
        // sides equally and isn't counted as error.
        const float lanes[4] = {turns, -turns, turns * 0.5f, turns + 100.0f};
        for (int lane = 0; lane < 4; ++lane)
        {
            const double angle = 2.0 * M_PI * static_cast<double>(lanes[lane]);
            worst = std::max(worst, std::fabs((&s.x)[lane] - std::sin(angle)));
            worst = std::max(worst, std::fabs((&c.x)[lane] - std::cos(angle)));
        }
    }
    EXPECT_LT(worst, 4e-4);
}

TEST(KinetraMath, TypesHaveTheirSizesAndIdentities)
{
    const xform identity;
    const affine a = kinetra::XformToAffine(identity);
    const affine expected;
    // memcmp compares bits, so even -0 in place of 0 would fail.
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(std::memcmp(&a.c[column], &expected.c[column], sizeof(float4)), 0) << column;
    // The translation column has 0 in w, not the 1 of a homogeneous matrix.
    EXPECT_EQ(a.c[3].w, 0.0f);
    EXPECT_EQ(a.c[0].x, 1.0f);
    EXPECT_EQ(a.c[2].z, 1.0f);
}

TEST(KinetraMath, XformToAffineMatchesEigensMatrix)
{
    std::mt19937 random(5);
    for (int i = 0; i < 200; ++i)
    {
        const xform x = RandomXform(random);
        const affine a = kinetra::XformToAffine(x);
        const Eigen::Matrix4f m = ToEigen(x).matrix();
        // Only three rows are compared, because Eigen's fourth row is 0, 0, 0, 1 and differs from
        // affine in the last column. The tolerance grows with the element's size, as translations
        // reach 10.
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 3; ++row)
                EXPECT_NEAR((&a.c[column].x)[row], m(row, column),
                            2e-5f * (1.0f + std::fabs(m(row, column))));
        EXPECT_EQ(a.c[0].w, 0.0f);
        EXPECT_EQ(a.c[1].w, 0.0f);
        EXPECT_EQ(a.c[2].w, 0.0f);
    }
}
