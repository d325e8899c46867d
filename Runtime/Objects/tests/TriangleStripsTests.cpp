/*
 * Checks that a triangle strip becomes a plain triangle list, through an overload that fills a
 * caller's buffer and one that appends to an array.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/Geometry/TriangleStrips.h"

#include <vector>

TEST(TriangleStrips, ConvertsSkippingDegenerateTrianglesAndKeepingTheWinding)
{
    struct Case
    {
        std::vector<uint16_t> strip;
        std::vector<uint16_t> triangles;
    };
    // Odd positions swap their first two indices to keep the winding: 1, 2, 3 becomes 2, 1, 3. In
    // the second strip, positions 1 to 4 repeat an index and are dropped.
    const Case cases[] = {
        {{0, 1, 2, 3, 4}, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {{0, 1, 2, 2, 3, 3, 4, 5, 6}, {0, 1, 2, 4, 3, 5, 4, 5, 6}},
        {{7, 8, 9}, {7, 8, 9}},
        {{1, 1, 1, 1}, {}},
        {{0, 1}, {}},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        const int count = static_cast<int>(c.strip.size());
        SCOPED_TRACE(testing::Message() << "strip of " << count);
        ASSERT_EQ(static_cast<int>(c.triangles.size() / 3), CountStripTriangles(c.strip.data(), count));

        // The extra last element is a marker that must survive, which shows that nothing is
        // written past the end.
        std::vector<uint16_t> list(c.triangles.size() + 1, 0xBEEF);
        ConvertStripToTriangleList(c.strip.data(), count, list.data());
        EXPECT_EQ(c.triangles, std::vector<uint16_t>(list.begin(), list.end() - 1));
        EXPECT_EQ(0xBEEF, list.back());

        dynamic_array<uint32_t> appended;
        // The existing 99 must stay in front.
        appended.push_back(99);
        ConvertStripToTriangleList(c.strip.data(), count, appended);
        std::vector<uint32_t> expected = {99};
        expected.insert(expected.end(), c.triangles.begin(), c.triangles.end());
        EXPECT_EQ(expected, std::vector<uint32_t>(appended.begin(), appended.end()));
    }
}
