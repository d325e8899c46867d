/*
 * Checks culling tests of boxes and spheres against planes, and intersections of rays, segments,
 * triangles and transformed boxes. Planes face inward: a volume fails only when it lies wholly on
 * the negative side of some plane. The versions that take planes in blocks of four are compared
 * with scalar results on random input, while the other cases use small shapes whose distances can
 * be worked out by hand. Several cases sit exactly on a boundary, to fix whether touching counts.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Math/Random.h"

TEST(IntersectionTests, BoxTouchingAPlanePassesAndBoxBehindFails)
{
    Plane plane(Vector3f(0, 1, 0), 0);
    // The box top is at -1 + 1 = 0, exactly on the plane, which counts as inside; lowering it by
    // 0.001 puts the whole box behind.
    EXPECT_TRUE(TestAABBAgainstPlanes(AABB(Vector3f(0, -1, 0), Vector3f(1, 1, 1)), &plane, 1));
    EXPECT_FALSE(TestAABBAgainstPlanes(AABB(Vector3f(0, -1.001f, 0), Vector3f(1, 1, 1)), &plane, 1));
    // With no planes there is nothing to reject the box, however far down it is.
    EXPECT_TRUE(TestAABBAgainstPlanes(AABB(Vector3f(0, -9, 0), Vector3f(1, 1, 1)), &plane, 0));
}

TEST(IntersectionTests, MaskedTestUsesOnlyTheSetBits)
{
    // Plane 1 rejects the box; planes 0 and 2 accept it.
    const Plane planes[3] = {Plane(1, 0, 0, 5), Plane(1, 0, 0, -5), Plane(0, 1, 0, 5)};
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(TestAABBAgainstPlanesMasked(box, planes, 0b101));
    // Against plane 1 the centre is at -5 and the box reaches 1 towards it, so its best distance
    // is -4 and it fails.
    EXPECT_FALSE(TestAABBAgainstPlanesMasked(box, planes, 0b111));
    EXPECT_TRUE(TestAABBAgainstPlanesMasked(box, planes, 0));
}

TEST(IntersectionTests, PreparePlanesSoAPadsWithTheLastPlane)
{
    Plane planes[6];
    for (int i = 0; i < 6; ++i)
        planes[i] = Plane(float(i), float(i) + 0.25f, float(i) + 0.5f, float(i) + 0.75f);
    PlaneBlockSoA blocks[2];
    // Six planes fill two blocks of four, and the two spare lanes repeat plane 5. A repeated plane
    // cannot change the outcome, whereas stale lanes could reject a visible box.
    EXPECT_EQ(PreparePlanesSoA(planes, 6, blocks), 8);
    EXPECT_EQ(blocks[0].x[3], 3.0f);
    EXPECT_EQ(blocks[1].x[1], 5.0f);
    EXPECT_EQ(blocks[1].x[2], 5.0f);
    EXPECT_EQ(blocks[1].d[3], 5.75f);
    EXPECT_EQ(PreparePlanesSoA(planes, 4, blocks), 4);
    EXPECT_EQ(PreparePlanesSoA(planes, 0, blocks), 0);
}

TEST(IntersectionTests, SoATestsAgreeWithScalarTests)
{
    Rand random(42);
    for (int trial = 0; trial < 500; ++trial)
    {
        Plane planes[6];
        for (Plane& plane : planes)
            plane = Plane(
                Normalize(Vector3f(random.Range(-1, 1), random.Range(-1, 1), random.Range(-1, 1) + 0.01f)),
                random.Range(-3, 3));
        PlaneBlockSoA blocks[2];
        int lanes = PreparePlanesSoA(planes, 6, blocks);
        AABB box(Vector3f(random.Range(-4, 4), random.Range(-4, 4), random.Range(-4, 4)),
                 Vector3f(random.Range(0, 1), random.Range(0, 1), random.Range(0, 1)));
        EXPECT_EQ(TestAABBAgainstPlanesSoA(box, blocks, lanes), TestAABBAgainstPlanes(box, planes, 6));

        Vector4f sphere(box.m_Center.x, box.m_Center.y, box.m_Center.z, box.m_Extent.x);
        // The scalar reference rejects a sphere only when its centre is more than one radius
        // behind a plane, so touching passes.
        bool scalar = true;
        for (const Plane& plane : planes)
            scalar = scalar && !(plane.GetDistanceToPoint(box.m_Center) < -sphere.w);
        EXPECT_EQ(TestSphereAgainstPlanesSoA(sphere, blocks, lanes), scalar);
    }
}

TEST(IntersectionTests, SmallestPlaneViolation)
{
    const Plane planes[3] = {Plane(1, 0, 0, 0), Plane(0, 1, 0, 0), Plane(0, 0, 1, 0)};
    EXPECT_EQ(GetSmallestPlaneViolation(Vector3f(1, 1, 1), planes, 3), 0.0f);
    // The distances are -3, -1 and 2: two planes are violated, by 3 and 1, and the smaller
    // violation is returned. A point in front of all planes gives 0.
    EXPECT_EQ(GetSmallestPlaneViolation(Vector3f(-3, -1, 2), planes, 3), 1.0f);
    EXPECT_EQ(GetSmallestPlaneViolation(Vector3f(-3, -1, 2), planes, 0), 0.0f);
}

TEST(IntersectionTests, RayAndSegmentAgainstPlane)
{
    Plane plane(Vector3f(0, 1, 0), -2); // y = 2
    float t = 0;
    // The result is in units of the direction's length: a direction of length 2 reaches y = 2 at t
    // = 1.
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(0, 2, 0)), plane, &t));
    EXPECT_EQ(t, 1.0f);
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(0, -1, 0)), plane, &t));
    EXPECT_EQ(t, -2.0f); // written even when behind
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), plane, &t));

    Vector3f point;
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(5, 0, 0), plane, &point));
    // The segment's end lies exactly on the plane and still counts as a hit, while the one ending
    // at y = 1.5 below stops short.
    ASSERT_TRUE(IntersectSegmentPlane(Vector3f(1, 0, 0), Vector3f(1, 2, 3), plane, &point));
    EXPECT_EQ(point, Vector3f(1, 2, 3));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 1.5f, 0), plane, &point));
}

TEST(IntersectionTests, RayTriangle)
{
    Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    struct Case
    {
        Ray ray;
        bool hits;
    };
    const Case cases[] = {
        {Ray(Vector3f(0.25f, 0.25f, 1), Vector3f(0, 0, -1)), true},
        {Ray(Vector3f(0.5f, 0.5f, 1), Vector3f(0, 0, -1)), true},     // on the edge u + v = 1
        {Ray(Vector3f(0.25f, 0.25f, -1), Vector3f(0, 0, -1)), false}, // triangle behind the origin
        {Ray(Vector3f(0.8f, 0.8f, 1), Vector3f(0, 0, -1)), false},
        {Ray(Vector3f(0.25f, 0.25f, 1), Vector3f(1, 0, 0)), false}, // parallel
    };
    for (const Case& c2 : cases)
    {
        // Starts at a value no hit may leave behind; t is compared only for hits, so nothing is
        // asked of it on a miss.
        float t = -1;
        EXPECT_EQ(IntersectRayTriangle(c2.ray, a, b, c, &t), c2.hits) << c2.ray.origin.x;
        if (c2.hits)
        {
            EXPECT_FLOAT_EQ(t, 1.0f);
        }
    }
    EXPECT_EQ(TriangleArea(a, b, c), 0.5f);
}

TEST(IntersectionTests, AABBSphereTransformed)
{
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    Matrix4x4f m;
    // A corner reaches 2 * sqrt(2), about 2.83, along x. A sphere centred 3.3 away leaves a gap of
    // about 0.47, so radius 0.6 hits and 0.4 misses. Along z the box ends at 2, a gap of 0.5.
    m.SetTRS(Vector3f(10, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), kPI / 4), Vector3f(2, 2, 2));
    // The box spans about +-2.83 along world x around 10.
    struct Case
    {
        Vector4f sphere;
        bool hits;
    };
    const Case cases[] = {{{13.3f, 0, 0, 0.6f}, true},
                          {{13.3f, 0, 0, 0.4f}, false},
                          {{10, 0, 2.5f, 0.6f}, true},
                          {{10, 0, 2.5f, 0.4f}, false}};
    // The scale is uniform, so claiming a non-uniform one as well must not alter any answer.
    for (int flags : {int(kTransformHasScale), kTransformHasScale | kTransformHasNonUniformScale})
        for (const Case& c : cases)
            EXPECT_EQ(IntersectAABBSphereTransformed(box, m, flags, c.sphere), c.hits)
                << "flags " << flags << " x " << c.sphere.x << " r " << c.sphere.w;

    // Sheared basis: columns not orthogonal.
    Matrix4x4f sheared;
    sheared.SetBasis(Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 0, 1));
    const int flags = kTransformHasScale | kTransformHasNonUniformScale;
    // Shearing leaves the top of the box at y = 1, and the point (0, 1, 0) is still inside it, so
    // the gap is 0.5. Measuring in the box's own space would distort that distance.
    EXPECT_TRUE(IntersectAABBSphereTransformed(box, sheared, flags, Vector4f(0, 1.5f, 0, 0.6f)));
    EXPECT_FALSE(IntersectAABBSphereTransformed(box, sheared, flags, Vector4f(0, 1.5f, 0, 0.4f)));
    EXPECT_TRUE(TestAABBAgainstSphere(box, Vector4f(2, 0, 0, 1.01f)));
    // The nearest face is at x = 1, a distance of exactly 1. Touching does not count here, unlike
    // in the plane tests.
    EXPECT_FALSE(TestAABBAgainstSphere(box, Vector4f(2, 0, 0, 1.0f)));
}
