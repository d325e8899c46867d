/*
 * Checks the box functions against small cases worked out by hand, and against each other where
 * several compute the same thing. Boxes appear in two forms, centre with half-size extent and
 * minimum with maximum, and several tests convert from the first to the second to compare both.
 * Exact equality is used where the inputs are simple numbers, and a tolerance of 1e-5 where a
 * rotation brings in rounding.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Geometry/AABB.h"

TEST(AABBTests, CornerOrders)
{
    Vector3f corners[8];
    // This box runs from (0, 1, 2) to (2, 3, 4).
    GetAABBCorners(AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)), corners);
    EXPECT_EQ(corners[0], Vector3f(0, 1, 2));
    EXPECT_EQ(corners[1], Vector3f(2, 1, 2));
    EXPECT_EQ(corners[2], Vector3f(0, 3, 2));
    EXPECT_EQ(corners[7], Vector3f(2, 3, 4));

    // The order differs from the one above: here index 2 is high in x and y, and index 3 goes back
    // to low x. Code that indexes corners must not mix the two.
    GetMinMaxAABBCorners(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), corners);
    EXPECT_EQ(corners[2], Vector3f(1, 1, 0));
    EXPECT_EQ(corners[3], Vector3f(0, 1, 0));
    EXPECT_EQ(corners[6], Vector3f(1, 1, 1));
}

TEST(AABBTests, SqrDistancePointAABB)
{
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(0.5f, -1, 2), box), 0.0f);
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(3, 0, 0), box), 4.0f);
    // Only the part beyond each face counts: 2 - 1 = 1, 4 - 2 = 2 and 5 - 3 = 2, squared and
    // summed to 9. A point inside gives 0, as in the first case.
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(-2, -4, 5), box), 1.0f + 4.0f + 4.0f);
}

TEST(AABBTests, TransformsAgreeWithTransformedCorners)
{
    AABB box(Vector3f(1, -2, 0.5f), Vector3f(1, 2, 3));
    Quaternionf q = EulerToQuaternion(Vector3f(0.3f, 1.0f, -0.4f));
    Vector3f position(5, 6, -7);
    Matrix4x4f m;
    m.SetTR(position, q);

    // The same move by three routes: matrix, translation with rotation, and the eight corners
    // transformed and boxed again. The corner route serves as the reference for the matrix one.
    AABB byMatrix, byTR, byCorners;
    TransformAABB(box, m, byMatrix);
    TransformAABBByTR(box, position, q, byTR);
    TransformAABBCornersToAABB(box, m, byCorners);
    EXPECT_TRUE(CompareApproximately(byMatrix.m_Center, byCorners.m_Center, 1e-5f));
    EXPECT_TRUE(CompareApproximately(byMatrix.m_Extent, byCorners.m_Extent, 1e-5f));
    EXPECT_TRUE(CompareApproximately(byTR.m_Center, byMatrix.m_Center, 1e-5f));
    EXPECT_TRUE(CompareApproximately(byTR.m_Extent, byMatrix.m_Extent, 1e-5f));

    // The inverse maps the box's centre back.
    AABB back;
    // Only the centre is compared, because boxing a rotated box enlarges it and the way back does
    // not undo that.
    InverseTransformAABBByTR(byTR, position, q, back);
    EXPECT_TRUE(CompareApproximately(back.m_Center, box.m_Center, 1e-5f));

    MinMaxAABB minMax;
    TransformAABBCorners(MinMaxAABB(box), m, minMax);
    EXPECT_TRUE(CompareApproximately(minMax.m_Min, byCorners.GetMin(), 1e-5f));
    EXPECT_TRUE(CompareApproximately(minMax.m_Max, byCorners.GetMax(), 1e-5f));
}

TEST(AABBTests, IntersectionsStrictAndInclusive)
{
    struct Case
    {
        Vector3f offset;
        bool strict;
        bool inclusive;
    };
    // Both boxes have half-size 1, so their faces touch at an offset of exactly 2. That is the one
    // distance where the strict and inclusive tests disagree; 1.9 overlaps and 2.1 leaves a gap
    // for both.
    const Case cases[] = {{{2, 0, 0}, false, true},
                          {{1.9f, 0, 0}, true, true},
                          {{2.1f, 0, 0}, false, false},
                          {{0, 0, -2}, false, true},
                          {{0, 0, 0}, true, true}};
    AABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    for (const Case& c : cases)
    {
        AABB b(c.offset, Vector3f(1, 1, 1));
        EXPECT_EQ(IntersectAABBAABB(a, b), c.strict) << c.offset.x << " " << c.offset.z;
        EXPECT_EQ(IntersectAABBAABBInclusive(a, b), c.inclusive) << c.offset.x << " " << c.offset.z;
        // The minimum and maximum form counts touching as intersecting, like the inclusive test.
        EXPECT_EQ(IntersectMinMaxAABB(MinMaxAABB(a), MinMaxAABB(b)), c.inclusive);
    }
}

TEST(AABBTests, InsideAndIntersectionBoxes)
{
    AABB outer(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    // The inner box spans 0 to 2 and shares faces with the outer one, which still counts as
    // inside. The next one reaches x = 2.5 and does not.
    EXPECT_TRUE(IsAABBInsideAABB(AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)), outer));
    EXPECT_FALSE(IsAABBInsideAABB(AABB(Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1)), outer));

    MinMaxAABB out;
    // The result takes the larger minimum and the smaller maximum per axis; in y that is max(0,
    // -1) = 0 to min(2, 1) = 1.
    ASSERT_TRUE(IntersectionMinMaxAABB(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2)),
                                       MinMaxAABB(Vector3f(1, -1, 1), Vector3f(3, 1, 5)), out));
    EXPECT_EQ(out.m_Min, Vector3f(1, 0, 1));
    EXPECT_EQ(out.m_Max, Vector3f(2, 1, 2));
    EXPECT_FALSE(IntersectionMinMaxAABB(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
                                        MinMaxAABB(Vector3f(2, 2, 2), Vector3f(3, 3, 3)), out));
    EXPECT_EQ(ZeroAABB.m_Extent, Vector3f(0, 0, 0));
}
