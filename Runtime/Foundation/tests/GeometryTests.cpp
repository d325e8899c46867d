/*
 * Checks frustum corners, slices and spheres, polygon clipping and the clipping of a frustum to a
 * box, using shapes whose results can be worked out by hand. BoxFrustumCorners supplies a
 * box-shaped frustum to several tests, so its corner order and its negative z range are assumed by
 * them. Comparisons allow a small tolerance where rounding enters and are exact where the inputs
 * give exact floats.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Geometry/Frustum.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Geometry/PolygonClipping.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <cstring>

namespace
{
// Corners of the axis-aligned box [-1, 1] x [-2, 2] x [3, 5] in frustum order.
void BoxFrustumCorners(Vector3f corners[8])
{
    Matrix4x4f ortho, inverse;
    ortho.SetOrtho(-1, 1, -2, 2, 3, 5);
    InvertMatrix4x4General(ortho, inverse);
    GetFrustumCorners(inverse, corners);
}
} // namespace

TEST(GeometryTests, FrustumCornersOfAnOrthographicProjectionAreTheBoxCorners)
{
    Vector3f corners[8];
    BoxFrustumCorners(corners);
    EXPECT_TRUE(CompareApproximately(corners[0], Vector3f(-1, -2, -3), 1e-5f));
    EXPECT_TRUE(CompareApproximately(corners[2], Vector3f(1, 2, -3), 1e-5f));
    EXPECT_TRUE(CompareApproximately(corners[7], Vector3f(-1, 2, -5), 1e-5f));

    Matrix4x4f zeroW = Matrix4x4f::identity;
    // A division by w is impossible here; the corners must come out as zero and not as infinities
    // or NaN.
    zeroW.Get(3, 3) = 0; // w = 0 for every corner
    GetFrustumCorners(zeroW, corners);
    for (const Vector3f& corner : corners)
        EXPECT_EQ(corner, Vector3f(0, 0, 0));
}

TEST(GeometryTests, SliceFrustumCornersInterpolatesEachEdge)
{
    Vector3f corners[8], sliced[8];
    BoxFrustumCorners(corners);
    // The fractions run from the near to the far corner of an edge: 0.5 between -3 and -5 gives z
    // = -4, and 1.0 gives the far corner itself.
    SliceFrustumCorners(corners, 0.5f, 1.0f, sliced);
    EXPECT_TRUE(CompareApproximately(sliced[0], Vector3f(-1, -2, -4), 1e-5f));
    EXPECT_TRUE(CompareApproximately(sliced[4], corners[4], 1e-5f));
}

TEST(GeometryTests, FrustumBoundingSphereContainsEveryCorner)
{
    Matrix4x4f perspective, inverse;
    perspective.SetPerspective(60, 1.5f, 0.3f, 20);
    InvertMatrix4x4General(perspective, inverse);
    Vector3f corners[8];
    GetFrustumCorners(inverse, corners);
    Vector3f center;
    float radius;
    GetFrustumBoundingSphere(corners, &center, &radius);
    // The factor leaves room for rounding, since a corner may lie on the sphere itself.
    for (const Vector3f& corner : corners)
        EXPECT_LE(Magnitude(corner - center), radius * 1.0001f);
}

TEST(GeometryTests, CircumsphereOf4Points)
{
    Vector3f center;
    float radius;
    // Each of the four points lies 2 away from (1, 0, 0), and they do not share a plane, so the
    // sphere is unique.
    CircumsphereOf4Points(Vector3f(3, 0, 0), Vector3f(1, 2, 0), Vector3f(1, 0, 2), Vector3f(-1, 0, 0),
                          &center, &radius);
    EXPECT_TRUE(CompareApproximately(center, Vector3f(1, 0, 0), 1e-5f));
    EXPECT_NEAR(radius, 2.0f, 1e-5f);
}

TEST(GeometryTests, PyramidCorners)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 1, 1));
    Vector3f out[5];
    // The apex lands on the translation. The base lies 4 further along z, with corners 2 away in x
    // and y: 1 - 2 = -1 and 1 + 4 = 5.
    GetPyramidCorners(m, out, 4, 2);
    EXPECT_EQ(out[0], Vector3f(1, 1, 1));
    EXPECT_EQ(out[1], Vector3f(-1, -1, 5));
    EXPECT_EQ(out[3], Vector3f(3, 3, 5));
}

TEST(GeometryTests, ClipPolygonByPlane)
{
    Plane plane(Vector3f(0, 1, 0), 0); // keeps y >= 0
    Vector3f out[6], created[6];
    // The -1 shows that outCount is written even when nothing remains.
    int outCount = -1, createdCount = 0;

    const Vector3f behind[3] = {{0, -1, 0}, {1, -1, 0}, {0, -2, 0}};
    EXPECT_FALSE(ClipPolygonByPlane(behind, 3, plane, out, outCount, created, createdCount));
    EXPECT_EQ(outCount, 0);

    const Vector3f twoInFront[3] = {{0, 1, 0}, {2, 1, 0}, {1, -1, 0}};
    ASSERT_TRUE(ClipPolygonByPlane(twoInFront, 3, plane, out, outCount, created, createdCount));
    // Two points are kept and two are made where edges cross y = 0. From (2, 1) to (1, -1) the
    // crossing is halfway, at x = 1.5; from (1, -1) to (0, 1) it is at 0.5.
    EXPECT_EQ(outCount, 4);
    EXPECT_EQ(createdCount, 2);
    for (int i = 0; i < outCount; ++i)
        EXPECT_GE(out[i].y, 0.0f);
    EXPECT_EQ(created[0], Vector3f(1.5f, 0, 0));
    EXPECT_EQ(created[1], Vector3f(0.5f, 0, 0));

    // Two points are no polygon: the call fails and leaves createdCount at its earlier value.
    EXPECT_FALSE(ClipPolygonByPlane(twoInFront, 2, plane, out, outCount, created, createdCount));
    EXPECT_EQ(createdCount, 2);
}

TEST(GeometryTests, ProjectClippedPolygonsBoundsClampsXAndY)
{
    const Vector3f points[] = {{-5, -5, 1}, {5, -5, 1},    {5, 5, 1},    {-5, 5, 1},
                               {0, 0, -1},  {0.5f, 0, -1}, {0, 0.5f, -1}};
    // The points lie in one array, so the counts alone divide it: the first 4 are the quad, the
    // next 3 the triangle.
    const uint8_t counts[] = {4, 3};
    MinMaxAABB bounds;
    ProjectClippedPolygonsBounds(points, counts, 2, Plane(Vector3f(0, 0, 1), 0), Matrix4x4f::identity,
                                 bounds);
    // The second triangle is behind the plane and does not count.
    EXPECT_EQ(bounds.m_Min, Vector3f(-1, -1, 1));
    // The quad reaches 5 in x and y, but the bounds stop at 1, the edge of clip space.
    EXPECT_EQ(bounds.m_Max, Vector3f(1, 1, 1));
}

TEST(GeometryTests, ClipFrustumToBoxAlongDirection)
{
    Vector3f corners[8];
    BoxFrustumCorners(corners); // x in [-1, 1], y in [-2, 2], z in [-5, -3]
    dynamic_array<Vector3f> out(kMemTempAlloc);

    // A box holding the whole frustum: every frustum point stays, and the
    // second point of each leaves the box moving against +y.
    MinMaxAABB big(Vector3f(-10, -10, -10), Vector3f(10, 10, 10));
    ClipFrustumToBoxAlongDirection(corners, Vector3f(0, 1, 0), big, out);
    ASSERT_EQ(out.size(), 48u); // 6 quads of 4 points, each with its exit point
    // Points come in pairs, a frustum point followed by its exit point, hence the step of 2. The
    // exit keeps x and has y = -10, the box side opposite to the direction.
    for (size_t i = 0; i < out.size(); i += 2)
    {
        EXPECT_EQ(out[i + 1].x, out[i].x);
        EXPECT_FLOAT_EQ(out[i + 1].y, -10.0f);
    }

    // A box that only cuts the frustum at y >= 1: nothing below y = 1 remains.
    out.clear();
    // The frustum spans y from -2 to 2, so only the part from 1 to 2 lies in this box.
    MinMaxAABB top(Vector3f(-10, 1, -10), Vector3f(10, 10, 10));
    ClipFrustumToBoxAlongDirection(corners, Vector3f(0, 0, 1), top, out);
    ASSERT_FALSE(out.empty());
    for (const Vector3f& p : out)
        EXPECT_GE(p.y, 1.0f - 1e-5f);

    // A box apart from the frustum adds nothing.
    out.clear();
    // x starts at 5 here, while the frustum ends at 1.
    ClipFrustumToBoxAlongDirection(corners, Vector3f(0, 1, 0),
                                   MinMaxAABB(Vector3f(5, 5, 5), Vector3f(6, 6, 6)), out);
    EXPECT_TRUE(out.empty());
}

// The clipping works in temporary memory: what earlier users left there must
// not reach the result.
TEST(GeometryTests, ClipFrustumToBoxAlongDirectionIgnoresStaleTemporaryMemory)
{
    for (unsigned char stale : {0x00, 0x72, 0xff})
    {
        void* scratch = ORVEX_MALLOC(kMemTempAlloc, 64 * 1024);
        memset(scratch, stale, 64 * 1024);
        // The block is freed before the clipping starts, so that its filled bytes can be handed
        // out again to the temporary arrays used there.
        ORVEX_FREE(kMemTempAlloc, scratch);

        Vector3f corners[8];
        BoxFrustumCorners(corners);
        dynamic_array<Vector3f> out(kMemTempAlloc);
        ClipFrustumToBoxAlongDirection(corners, Vector3f(0, 1, 0),
                                       MinMaxAABB(Vector3f(-10, -10, -10), Vector3f(10, 10, 10)), out);
        // The same box and direction gave 48 points above, and the fill byte must not change that.
        EXPECT_EQ(out.size(), 48u) << "stale byte " << int(stale);
    }
}
