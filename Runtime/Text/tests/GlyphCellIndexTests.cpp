// The indexed cells of a glyph page (a bitmap for small pages, buckets for
// large ones) answer as a pass over every placed cell does: dense random
// pages with cells across grid lines and words, empty cells, cells beyond the
// page, and pages of odd sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Runtime/Text/Font/GlyphCellIndex.h"

namespace
{
using TextRenderingPrivate::GlyphCellIndex;
using TextRenderingPrivate::GlyphCellRect;

bool FullPassOverlaps(const std::vector<GlyphCellRect>& placed, const GlyphCellRect& r)
{
    for (const GlyphCellRect& p : placed)
        if (r.x < p.x + p.width && p.x < r.x + r.width && r.y < p.y + p.height && p.y < r.y + r.height)
            return true;
    return false;
}

// The slide's stop along x (left) or y (down).
int32_t FullPassStop(const std::vector<GlyphCellRect>& placed, const GlyphCellRect& r, bool alongX)
{
    int32_t stop = 1;
    for (const GlyphCellRect& p : placed)
    {
        const bool blocks = alongX ? p.y < r.y + r.height && r.y < p.y + p.height && p.x + p.width <= r.x
                                   : p.x < r.x + r.width && r.x < p.x + p.width && p.y + p.height <= r.y;
        if (blocks)
            stop = std::max(stop, alongX ? p.x + p.width : p.y + p.height);
    }
    return stop;
}

struct PageCase
{
    int32_t pageSize;
    int32_t cells;
    int32_t largestCell;
};

TEST(GlyphCellIndex, AnswersAsAPassOverEveryPlacedCell)
{
    const PageCase cases[] = {{1, 4, 1}, {37, 40, 9}, {256, 300, 24}, {512, 600, 40}, {4096, 400, 300}};
    std::mt19937 random(20261229);
    for (const PageCase& page : cases)
    {
        SCOPED_TRACE(page.pageSize);
        GlyphCellIndex index(kMemDefault);
        index.Reset(static_cast<uint32_t>(page.pageSize));
        std::vector<GlyphCellRect> placed;
        std::uniform_int_distribution<int32_t> position(0, page.pageSize - 1);
        std::uniform_int_distribution<int32_t> size(0, page.largestCell);
        for (int32_t i = 0; i < page.cells; ++i)
        {
            // Every eighth cell is empty in one axis, every ninth reaches
            // beyond the page's edge.
            GlyphCellRect cell{position(random), position(random), size(random), size(random)};
            if (i % 8 == 0)
                cell.width = 0;
            if (i % 9 == 0)
                cell.x = page.pageSize - 1;
            placed.push_back(cell);
            index.Add(cell);
        }
        ASSERT_EQ(index.GetCellCount(), placed.size());
        int32_t slides = 0;
        for (int32_t q = 0; q < 2000; ++q)
        {
            GlyphCellRect r{position(random), position(random), std::max(1, size(random)),
                            std::max(1, size(random))};
            r.width = std::min(r.width, page.pageSize - r.x);
            r.height = std::min(r.height, page.pageSize - r.y);
            ASSERT_EQ(index.Overlaps(r), FullPassOverlaps(placed, r)) << r.x << "," << r.y;
            // The slides are asked of free cells only; on a dense page a
            // random cell seldom is, its corner pixel more often.
            if (FullPassOverlaps(placed, r))
                r = GlyphCellRect{r.x, r.y, 1, 1};
            if (FullPassOverlaps(placed, r))
                continue;
            ++slides;
            if (r.x > 1)
            {
                ASSERT_EQ(index.LeftStop(r), FullPassStop(placed, r, true)) << r.x << "," << r.y;
            }
            if (r.y > 1)
            {
                ASSERT_EQ(index.LowerStop(r), FullPassStop(placed, r, false)) << r.x << "," << r.y;
            }
        }
        // A page of one or two pixels has no cell that could slide.
        EXPECT_TRUE(page.pageSize <= 2 || slides > 200) << "too few free cells to check the slides";
    }
}

TEST(GlyphCellIndex, AResetForgetsTheCellsAndTakesTheNewPageSize)
{
    GlyphCellIndex index(kMemDefault);
    index.Reset(64);
    index.Add(GlyphCellRect{10, 10, 20, 20});
    index.Add(GlyphCellRect{0, 0, 0, 5});
    ASSERT_TRUE(index.Overlaps(GlyphCellRect{15, 15, 1, 1}));
    index.Reset(512);
    EXPECT_EQ(index.GetPageSize(), 512u);
    EXPECT_EQ(index.GetCellCount(), 0u);
    EXPECT_FALSE(index.Overlaps(GlyphCellRect{15, 15, 1, 1}));
    EXPECT_EQ(index.LeftStop(GlyphCellRect{400, 15, 4, 4}), 1);
    index.Add(GlyphCellRect{300, 0, 50, 50});
    EXPECT_EQ(index.LeftStop(GlyphCellRect{400, 15, 4, 4}), 350);
    EXPECT_EQ(index.LowerStop(GlyphCellRect{320, 400, 4, 4}), 50);
}
} // namespace
