// The fixed-depth matrix stack and the triangle barycentric weights.
#include <gtest/gtest.h>

#include "Runtime/Lighting/MatrixStack.h"
#include "Runtime/Lighting/TriangleBarycentricCoordinates.h"
#include "Testing/LogCapture.h"

namespace
{
// A uniform scale puts s in element (0, 0), so that one element tells which pushed matrix came
// back.
Matrix4x4f Scale(float s)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(s, s, s));
    return m;
}

// The depth is 1 after Reset and grows by one per push, so two pushes reach 3. Each pop makes the
// matrix given to the matching push current: 3 at depth 2, then 2 at depth 1.
TEST(MatrixStackTest, PopsGiveThePushesBackInReverse)
{
    MatrixStack stack;
    stack.Reset();
    stack.Push(Scale(2.0f));
    stack.Push(Scale(3.0f));
    stack.Pop();
    EXPECT_EQ(3.0f, stack.GetMatrix().Get(0, 0));
    stack.Pop();
    EXPECT_EQ(2.0f, stack.GetMatrix().Get(0, 0));
    EXPECT_EQ(1, stack.GetDepth());
}

TEST(MatrixStackTest, FifteenPushesFitAndTheSixteenthIsRefused)
{
    MatrixStack stack;
    stack.Reset();
    // Scales run from 2 to 16, so no two saved entries are alike. From the starting depth of 1,
    // fifteen pushes reach 16.
    for (int i = 0; i < 15; ++i)
        stack.Push(Scale(float(i + 2)));
    EXPECT_EQ(16, stack.GetDepth());
    {
        LogCapture capture;
        capture.Expect("Matrix stack full depth reached", 1);
        stack.Push(Scale(99.0f));
    }
    EXPECT_EQ(16, stack.GetDepth());
    // The last accepted push had i = 14, a scale of 16; 99 here would mean the refused push had
    // overwritten an entry.
    stack.Pop();
    EXPECT_EQ(16.0f, stack.GetMatrix().Get(0, 0)) << "the refused push saved nothing";
}

TEST(MatrixStackTest, PopOnAResetStackLogsAndKeepsTheIdentity)
{
    MatrixStack stack;
    // Pushed before the reset, so that a leftover entry would show as 4 on the diagonal if the pop
    // read it.
    stack.Push(Scale(4.0f));
    stack.Reset();
    {
        LogCapture capture;
        capture.Expect("Matrix stack empty", 1);
        stack.Pop();
    }
    EXPECT_EQ(1, stack.GetDepth());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(r == c ? 1.0f : 0.0f, stack.GetMatrix().Get(r, c));
}

TEST(TriangleBarycentricTest, WeightsByCase)
{
    // The expected weights belong to A, B and C in that order and sum to 1; outside the triangle
    // one can turn negative. For the point (2, 0, 0), -1 * A + 2 * B gives x = 2.
    const struct
    {
        const char* name;
        Vector3f triangle[3];
        Vector3f point;
        Vector3f expected;
    } cases[] = {
        {"corner A", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 0}, {1, 0, 0}},
        {"corner B", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {1, 0, 0}, {0, 1, 0}},
        {"corner C", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 0}, {0, 0, 1}},
        {"centroid", {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, {1, 1, 0}, {1 / 3.0f, 1 / 3.0f, 1 / 3.0f}},
        {"plane z = 5", {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, {0.25f, 0.25f, 5}, {0.5f, 0.25f, 0.25f}},
        // Normal (1, 1, 0): x is dropped, the weights come from (y, z).
        {"equal x and y normal",
         {{0, 0, 0}, {0, 0, 1}, {1, -1, 0}},
         {0.5f, -0.5f, 0.25f},
         {0.25f, 0.25f, 0.5f}},
        {"outside", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {2, 0, 0}, {-1, 2, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Vector3f w = TriangleBarycentricCoordinates(c.triangle, c.point);
        EXPECT_NEAR(c.expected.x, w.x, 1e-6f);
        EXPECT_NEAR(c.expected.y, w.y, 1e-6f);
        EXPECT_NEAR(c.expected.z, w.z, 1e-6f);
    }
}

TEST(TriangleBarycentricTest, EqualXAndYNormalDropsX)
{
    // Normal (1, 1, 0) with z-extent: in (y, z) the point's weights differ
    // from those of the (x, z) projection once the point leaves the plane.
    const Vector3f triangle[3] = {{0, 0, 0}, {0, 0, 1}, {1, -1, 0}};
    // Projected to (x, z) this point is (5, 0) and would get the weights (-4, 0, 5), so the result
    // shows which axis was dropped.
    const Vector3f offPlane(5.0f, -1.0f, 0.0f);
    const Vector3f w = TriangleBarycentricCoordinates(triangle, offPlane);
    // (y, z) = (-1, 0) is corner C's projection in the y-z plane.
    EXPECT_NEAR(0.0f, w.x, 1e-6f);
    EXPECT_NEAR(0.0f, w.y, 1e-6f);
    EXPECT_NEAR(1.0f, w.z, 1e-6f);
}
} // namespace
