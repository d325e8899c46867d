/*
 * Tests welding, which merges equal vertices, keeps the first of each group in order and reports
 * in `remap` the new place of every old vertex. Indices are rewritten through the same mapping,
 * and attribute records, when given, can prevent a merge. The return value tells whether anything
 * was merged.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/Geometry/VertexWeld.h"
#include "Testing/LogCapture.h"

#include <cmath>
#include <vector>

namespace
{
template <class T> std::vector<T> ToVector(const dynamic_array<T>& a)
{
    return std::vector<T>(a.begin(), a.end());
}

template <class T> dynamic_array<T> FromList(std::initializer_list<T> items)
{
    dynamic_array<T> a;
    a.assign(items);
    return a;
}

// Only the first float and the first integer vary, so two records can differ in no other field.
VertexWeldAttributes Attributes(float f, int32_t i)
{
    return VertexWeldAttributes{{f, 0.25f, -1.0f, 2.0f}, {i, 0, 7, -3}};
}
} // namespace

TEST(VertexWeld, MergesExactlyEqualPositionsAndRewritesIndices)
{
    // The nearest float above 3 must stay a separate position, which shows that positions are
    // compared without tolerance.
    const float justAbove3 = std::nextafter(3.0f, 4.0f);
    auto vertices =
        FromList<Vector3f>({{1, 2, 3}, {1, 2, 3}, {1, 2, justAbove3}, {4, 5, 6}, {1, 2, justAbove3}});
    auto indices = FromList<uint16_t>({0, 1, 2, 1, 3, 4});
    dynamic_array<int32_t> remap;
    ASSERT_TRUE(WeldVertices(vertices, indices, remap));
    EXPECT_EQ((std::vector<Vector3f>{{1, 2, 3}, {1, 2, justAbove3}, {4, 5, 6}}), ToVector(vertices));
    EXPECT_EQ((std::vector<int32_t>{0, 0, 1, 2, 1}), ToVector(remap));
    // Each index goes through the remap: old index 3 pointed at (4, 5, 6), which has moved to
    // place 2.
    EXPECT_EQ((std::vector<uint16_t>{0, 0, 1, 0, 2, 1}), ToVector(indices));
}

TEST(VertexWeld, PositiveAndNegativeZeroShareABucketAndMerge)
{
    // The two zeros compare equal but differ in their bits, so a hash over the raw bits would
    // separate them. Vertices 0 and 1 merge, as do 2, 3 and 4.
    auto vertices =
        FromList<Vector3f>({{0.0f, 1, 2}, {-0.0f, 1, 2}, {0, -0.0f, -0.0f}, {0, 0, 0}, {-0.0f, -0.0f, 0}});
    auto indices = FromList<uint16_t>({1, 4});
    dynamic_array<int32_t> remap;
    ASSERT_TRUE(WeldVertices(vertices, indices, remap));
    EXPECT_EQ(2u, vertices.size());
    EXPECT_EQ((std::vector<int32_t>{0, 0, 1, 1, 1}), ToVector(remap));
    EXPECT_EQ((std::vector<uint16_t>{0, 1}), ToVector(indices));
}

TEST(VertexWeld, AttributesMustAgreeWithinOneMillionth)
{
    struct Case
    {
        float difference;
        int32_t otherInt;
        bool merged;
    };
    // A float difference of 0.000002 blocks the merge and 0.0000005 does not, while integers must
    // match exactly.
    for (Case c : {Case{2e-6f, 5, false}, Case{5e-7f, 5, true}, Case{0.0f, 6, false}})
    {
        SCOPED_TRACE(c.difference);
        auto vertices = FromList<Vector3f>({{1, 1, 1}, {1, 1, 1}});
        auto attributes = FromList<VertexWeldAttributes>(
            {Attributes(0.5f, 5), Attributes(0.5f + c.difference, c.otherInt)});
        auto indices = FromList<uint16_t>({0, 1});
        dynamic_array<int32_t> remap;
        EXPECT_EQ(c.merged, WeldVertices(vertices, attributes, indices, remap));
        EXPECT_EQ(c.merged ? 1u : 2u, vertices.size());
        // Attributes must shrink together with the vertices to stay paired by index.
        EXPECT_EQ(vertices.size(), attributes.size());
        EXPECT_EQ(c.merged ? 0 : 1, remap[1]);
        EXPECT_EQ(c.merged ? 0 : 1, indices[1]);
    }
}

TEST(VertexWeld, UniqueOrEmptyInputIsLeftAloneWithAnIdentityRemap)
{
    auto vertices = FromList<Vector3f>({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    auto indices = FromList<uint16_t>({2, 1, 0});
    dynamic_array<int32_t> remap;
    EXPECT_FALSE(WeldVertices(vertices, indices, remap));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), ToVector(remap));
    EXPECT_EQ((std::vector<uint16_t>{2, 1, 0}), ToVector(indices));
    EXPECT_EQ(3u, vertices.size());

    dynamic_array<Vector3f> none;
    dynamic_array<uint16_t> noIndices;
    // The remap still holds three entries from the call above, so finding it empty shows that it
    // is reset.
    EXPECT_FALSE(WeldVertices(none, noIndices, remap));
    EXPECT_TRUE(remap.empty());
}

TEST(VertexWeld, MismatchedAttributeCountIsReportedAndNothingWelded)
{
    auto vertices = FromList<Vector3f>({{1, 1, 1}, {1, 1, 1}});
    // One record for two equal positions: they would merge if the count were not checked first.
    auto attributes = FromList<VertexWeldAttributes>({Attributes(0, 0)});
    auto indices = FromList<uint16_t>({1});
    dynamic_array<int32_t> remap;
    LogCapture log;
    log.Expect("one attribute record per vertex");
    EXPECT_FALSE(WeldVertices(vertices, attributes, indices, remap));
    EXPECT_EQ(2u, vertices.size());
    EXPECT_EQ(1, indices[0]);
    EXPECT_EQ((std::vector<int32_t>{0, 1}), ToVector(remap));
}

TEST(VertexWeld, ManyDuplicatesCollapseToTheDistinctPositionsInFirstOrder)
{
    // 3000 vertices cycling through 700 positions on a grid: position p has
    // its decimal digits as whole-number coordinates.
    const auto gridPoint = [](int p)
    {
        const int x = p % 10;
        const int y = p / 10 % 10;
        const int z = p / 100;
        return Vector3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    };
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> indices;
    for (int i = 0; i < 3000; ++i)
    {
        // 3 and 700 share no factor, so the first 700 steps visit every position once and later
        // ones repeat them: step 700 gives 2100 % 700 = 0 again.
        int p = (i * 3) % 700;
        vertices.push_back(gridPoint(p));
        indices.push_back(static_cast<uint16_t>(i));
    }
    dynamic_array<int32_t> remap;
    ASSERT_TRUE(WeldVertices(vertices, indices, remap));
    ASSERT_EQ(700u, vertices.size());
    for (int i = 0; i < 3000; ++i)
    {
        int p = (i * 3) % 700;
        ASSERT_EQ(gridPoint(p), vertices[remap[i]]) << i;
        // Index i started out as i, so after welding it must equal the remap entry.
        ASSERT_EQ(remap[i], indices[i]);
    }
    for (int i = 0; i < 700; ++i)
        EXPECT_EQ(i, remap[i]); // the first 700 are all distinct and keep their places
}
