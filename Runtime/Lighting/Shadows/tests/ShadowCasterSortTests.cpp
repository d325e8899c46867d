// The shadow casters' sort keys and the parallel key sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Runtime/Lighting/Shadows/ShadowCasterSort.h"

namespace
{
// Builds reproducible random items for the sort tests: each item carries its own starting index as
// payload, so a test can tell afterwards whether items and keys stayed together. The tests cover
// the bit layout of the key, the depth field, the parallel sort with its heap sort fallback, and
// the making of items from caster records. Sorted results are compared by key only, since items
// with equal keys may come out in either order. keyRange is a divisor and must not be 0.
std::vector<ShadowCasterSortItem> MakeItems(size_t count, uint32_t seed, uint64_t keyRange)
{
    std::mt19937_64 random(seed);
    std::vector<ShadowCasterSortItem> items(count);
    for (size_t i = 0; i < count; ++i)
        items[i] =
            ShadowCasterSortItem{random() % keyRange, static_cast<int32_t>(i), static_cast<int64_t>(i)};
    return items;
}
} // namespace

TEST(ShadowCasterSort, KeyFieldsAndTwoSidedLast)
{
    // Widest values in depth and pass key, so that a field spilling into its neighbour would show.
    // Depth takes bits 0 to 13 (16383 = 0x3FFF), bits 14 and 15 stay 0, the next 16 bits hold
    // 0xABCD. The pass key keeps 31 of its 32 bits, so 0xFFFFFFFF comes back as 0x7FFFFFFF, which
    // leaves bit 63 free for the two-sided mark.
    const uint64_t key = MakeShadowCasterSortKey(16383, 0xABCD, 0xFFFFFFFFu, false);
    EXPECT_EQ(16383u, key & 0x3FFF);
    EXPECT_EQ(0u, (key >> 14) & 3);
    EXPECT_EQ(0xABCDu, (key >> 16) & 0xFFFF);
    EXPECT_EQ(0x7FFFFFFFu, GetShadowCasterPassKey(key));
    // Any two-sided caster sorts after every one-sided one.
    EXPECT_LT(MakeShadowCasterSortKey(16383, 0xFFFF, 0xFFFFFFFFu, false),
              MakeShadowCasterSortKey(0, 0, 0, true));
}

TEST(ShadowCasterSort, DepthClampsToTheViewRange)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
    struct Case
    {
        float z;
        uint32_t expected;
    };
    // Behind the far plane 16383, in front of the near plane 0.
    const Case cases[] = {{-500.0f, 16383u}, {-0.5f, 0u}, {-100.0f, 16383u}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ComputeShadowCasterDepth(projection, Vector3f(0.0f, 0.0f, c.z))) << c.z;
    const uint32_t middle = ComputeShadowCasterDepth(projection, Vector3f(0.0f, 0.0f, -10.0f));
    EXPECT_GT(middle, 0u);
    EXPECT_LT(middle, 16383u);
}

TEST(ShadowCasterSort, HelpersByItemCountAndTheOrderOfStdSort)
{
    struct Case
    {
        size_t count;
        uint64_t keyRange;
        int minHelpers, maxHelpers;
    };
    // 0, 1 and 40 items must be sorted without helpers, while 600 items with widely spread keys
    // must start at least one. With 3 distinct keys or a single one, duplicates may end the
    // partitioning early, so no minimum is asked. More than 4 helpers is never right.
    const Case cases[] = {
        {0, 10, 0, 0},  {1, 10, 0, 0},        {40, 1000, 0, 0}, {600, 1u << 20, 1, 4},
        {600, 3, 0, 4}, {20000, ~0ull, 1, 4}, {5000, 1, 0, 4},
    };
    for (const Case& c : cases)
    {
        std::vector<ShadowCasterSortItem> items = MakeItems(c.count, 7, c.keyRange);
        std::vector<uint64_t> expected;
        for (const ShadowCasterSortItem& item : items)
            expected.push_back(item.key);
        std::sort(expected.begin(), expected.end());
        // For a count of 0 the data pointer may be null, so the sort has to accept an empty range.
        const int helpers = SortShadowCasterItems(items.data(), items.size());
        EXPECT_GE(helpers, c.minHelpers) << c.count;
        EXPECT_LE(helpers, c.maxHelpers) << c.count;
        ASSERT_EQ(expected.size(), items.size());
        for (size_t i = 0; i < items.size(); ++i)
            ASSERT_EQ(expected[i], items[i].key) << c.count << " at " << i;
        // The items travel with their keys.
        std::vector<bool> seen(c.count, false);
        // Record indices were 0 to count - 1 at the start. With as many items as indices, each
        // index seen means that no item was lost or doubled.
        for (const ShadowCasterSortItem& item : items)
            seen[static_cast<size_t>(item.recordIndex)] = true;
        EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; }));
    }
}

TEST(ShadowCasterSort, ExhaustedBudgetFallsBackToHeapSort)
{
    std::vector<ShadowCasterSortItem> items = MakeItems(1000, 3, 1u << 16);
    std::vector<ShadowCasterSortItem> expected = items;
    std::sort(expected.begin(), expected.end(),
              [](const ShadowCasterSortItem& a, const ShadowCasterSortItem& b) { return a.key < b.key; });
    ShadowCasterSortJobs record;
    // The budget of 0 is used up from the start, which forces the fallback on 1000 items that
    // would otherwise be partitioned.
    SortShadowCasterKeys(record, items.data(), items.data() + items.size(), 0);
    for (size_t i = 0; i < items.size(); ++i)
        ASSERT_EQ(expected[i].key, items[i].key);
}

#include "Runtime/Camera/DrawItem.h"
#include "Runtime/Lighting/Shadows/ShadowMapRendering.h"

TEST(ShadowCasterSort, ItemsComeFromRecordsWithTheSliceBitOnly)
{
    RenderNodeQueue nodes(kMemTempAlloc);
    for (int i = 0; i < 3; ++i)
    {
        const uint32_t index = nodes.AddNode();
        nodes.nodes[index].worldBounds = AABB(Vector3f(0.0f, 0.0f, -10.0f), Vector3f(1.0f, 1.0f, 1.0f));
    }
    // Two-sidedness sits on the render node, not on the caster record, so it reaches the key
    // through nodeIndex.
    nodes.nodes[2].flags = kRenderNodeTwoSidedShadows;
    dynamic_array<ShadowCasterPart> parts(kMemTempAlloc);
    parts.resize_initialized(5);
    dynamic_array<ShadowCasterNodeRecord> casters(kMemTempAlloc);
    // Record 0: two parts in cascade 0; record 1: one part in cascade 1;
    // record 2: two two-sided parts in cascades 0 and 1.
    const int32_t ranges[3][2] = {{0, 2}, {2, 3}, {3, 5}};
    const uint32_t masks[3] = {1u, 2u, 3u};
    for (int r = 0; r < 3; ++r)
    {
        ShadowCasterNodeRecord record;
        record.nodeIndex = r;
        record.partsBegin = ranges[r][0];
        record.partsEnd = ranges[r][1];
        record.cascadeMask = masks[r];
        casters.push_back(record);
    }
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
    // Room for each part once, the most that one cascade can produce.
    ShadowCasterSortItem items[5];
    // Bit 0 is set in masks 1 and 3, so records 0 and 2 give 2 + 2 = 4 items, in record order and
    // still unsorted.
    ASSERT_EQ(4u, BuildShadowCasterSortItems(0, projection, casters, parts, nodes, items));
    EXPECT_EQ(0, items[0].recordIndex);
    EXPECT_EQ(1, items[1].partIndex);
    EXPECT_EQ(2, items[2].recordIndex);
    EXPECT_NE(0u, items[3].key >> 63);
    EXPECT_EQ(0u, items[0].key >> 63);
    // Bit 1 is set in masks 2 and 3: one part of record 1 and two of record 2. The array is filled
    // again from its start.
    ASSERT_EQ(3u, BuildShadowCasterSortItems(1, projection, casters, parts, nodes, items));
    EXPECT_EQ(1, items[0].recordIndex);
    // Cascade 2 is in none of the masks, so there is nothing to write.
    EXPECT_EQ(0u, BuildShadowCasterSortItems(2, projection, casters, parts, nodes, items));
    nodes.Clear();
}
