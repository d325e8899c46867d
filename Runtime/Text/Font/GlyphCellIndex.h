#pragma once

// The cells already placed on a glyph page, bucketed by a coarse grid over the
// page, so that the packer's questions (is this rectangle free? where is the
// nearest placed edge to its left, or below it?) look only at the cells near
// the rectangle instead of at every cell of the page. The answers are exactly
// those of a pass over every placed cell.
//
// Pages up to kMostBitmapSide pixels a side keep a bit a pixel of the cells
// in the grid instead of the buckets, in strips 64 pixels wide: a question
// reads a run of words from a strip or two and stays in a few kilobytes
// instead of following the buckets' lists.
//
// Only cells of positive width and height that reach into the page are kept
// in the grid; the others (empty glyphs, cells left beyond a page that shrank)
// are kept aside and always looked at. A question about a rectangle that is
// not of positive size, or that leaves the page, is the caller's to answer
// with a full pass.

#include <algorithm>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

namespace TextRenderingPrivate
{
struct GlyphCellRect
{
    int32_t x, y, width, height;
};

class GlyphCellIndex
{
public:
    // A 1,024 pixel page's bits take 128 KB, cleared at each reset; larger
    // pages use the buckets alone.
    static constexpr uint32_t kMostBitmapSide = 1024;

    explicit GlyphCellIndex(MemoryLabel label);

    // Forgets every cell; the grid is made for pages of `pageSize`.
    void Reset(uint32_t pageSize);
    uint32_t GetPageSize() const { return m_PageSize; }
    size_t GetCellCount() const { return m_CellCount; }
    void Add(const GlyphCellRect& rect);

    // `rect` has positive width and height and lies in the page.
    bool Overlaps(const GlyphCellRect& rect) const
    {
        // The packer's common case, inline: a bitmapped page with no cell aside.
        if (m_BitmapWords != 0 && m_Aside.empty())
            return BitmapOverlaps(rect);
        return OverlapsAnyCell(rect);
    }
    // The largest right edge, at least 1, of the cells that share rows with
    // `rect` and end at or left of its x. `rect` as above, and it overlaps no
    // cell (the packer slides only free cells): then a set bit left of it in
    // its rows belongs to a cell that ends left of it.
    int32_t LeftStop(const GlyphCellRect& rect) const
    {
        if (m_BitmapWords != 0 && m_Aside.empty())
            return std::max(1, BitmapLeftEdge(rect));
        return SlideStop(rect, true);
    }
    // The largest top edge (y + height), at least 1, of the cells that share
    // columns with `rect` and end at or below its y. `rect` as for LeftStop.
    int32_t LowerStop(const GlyphCellRect& rect) const
    {
        if (m_BitmapWords != 0 && m_Aside.empty())
            return std::max(1, BitmapLowerEdge(rect));
        return SlideStop(rect, false);
    }

private:
    int32_t SlideStop(const GlyphCellRect& rect, bool alongX) const;
    bool OverlapsAnyCell(const GlyphCellRect& rect) const;
    bool BitmapOverlaps(const GlyphCellRect& rect) const;
    // The right edge of the last set bit left of `rect` in its rows, 0 for none.
    int32_t BitmapLeftEdge(const GlyphCellRect& rect) const;
    // One above the highest row under `rect` with a set bit in its columns, 0 for none.
    int32_t BitmapLowerEdge(const GlyphCellRect& rect) const;
    void MarkBitmap(const GlyphCellRect& rect);
    const uint64_t* Strip(int32_t word) const
    {
        return m_Bitmap.data() + static_cast<size_t>(word) * m_PageSize;
    }
    // The bits of `count` rows of a strip from `row` on, or'ed together (0
    // for no row).
    static uint64_t UnionOfRows(const uint64_t* strip, int32_t row, int32_t count);
    int32_t Column(int32_t x) const { return x >> m_Shift; }
    const dynamic_array<GlyphCellRect>& Bucket(int32_t column, int32_t row) const
    {
        return m_Buckets[static_cast<size_t>(row) * static_cast<size_t>(m_Side) +
                         static_cast<size_t>(column)];
    }

    MemoryLabel m_Label;
    uint32_t m_PageSize = 0;
    int32_t m_Shift = 0;
    int32_t m_Side = 0;
    size_t m_CellCount = 0;
    dynamic_array<dynamic_array<GlyphCellRect>> m_Buckets;
    dynamic_array<GlyphCellRect> m_Aside;
    // The page in strips of 64 pixel columns, m_BitmapWords of them, each a
    // word a row for every row of the page: bit b of strip w's word y stands
    // for pixel (64 w + b, y). Empty for larger pages, which bucket their cells.
    dynamic_array<uint64_t> m_Bitmap;
    size_t m_BitmapWords = 0;
};

namespace GlyphCellBits
{
// The or of `Length` words from `words` on; the fixed length lets the compiler
// unroll the loop.
template <int32_t Length> inline uint64_t OrOfRun(const uint64_t* words)
{
    uint64_t any = 0;
    for (int32_t i = 0; i < Length; ++i)
        any |= words[i];
    return any;
}
} // namespace GlyphCellBits

// Two runs of a power-of-two length cover the rows, the second ending where
// they end (an or may read a row twice), so the loops have fixed lengths; which
// length is taken follows the count, the same for every question about one
// glyph's cell. Longer counts take 32-row runs.
inline uint64_t GlyphCellIndex::UnionOfRows(const uint64_t* strip, int32_t row, int32_t count)
{
    using GlyphCellBits::OrOfRun;
    const uint64_t* first = strip + row;
    const uint64_t* end = first + count;
    if (count > 32)
    {
        uint64_t any = OrOfRun<32>(end - 32);
        for (int32_t done = 0; done + 32 < count; done += 32)
            any |= OrOfRun<32>(first + done);
        return any;
    }
    if (count > 16)
        return OrOfRun<16>(first) | OrOfRun<16>(end - 16);
    if (count > 8)
        return OrOfRun<8>(first) | OrOfRun<8>(end - 8);
    if (count > 4)
        return OrOfRun<4>(first) | OrOfRun<4>(end - 4);
    if (count > 1)
        return OrOfRun<2>(first) | OrOfRun<2>(end - 2);
    return count == 1 ? first[0] : 0;
}

inline bool GlyphCellIndex::BitmapOverlaps(const GlyphCellRect& rect) const
{
    // The rectangle lies in the page: its columns are not negative. Its first
    // and last strips are both read, the same one twice for a rectangle within
    // one, rather than choosing between them by a branch that the rectangles'
    // positions would make hard to predict.
    const uint32_t first = static_cast<uint32_t>(rect.x);
    const uint32_t last = first + static_cast<uint32_t>(rect.width) - 1;
    const int32_t firstWord = static_cast<int32_t>(first / 64);
    const int32_t lastWord = static_cast<int32_t>(last / 64);
    const bool oneWord = firstWord == lastWord;
    const uint64_t lastMask = ~0ull >> (63 - last % 64);
    const uint64_t firstMask = (~0ull << (first % 64)) & (oneWord ? lastMask : ~0ull);
    uint64_t any = (UnionOfRows(Strip(firstWord), rect.y, rect.height) & firstMask) |
                   (UnionOfRows(Strip(lastWord), rect.y, rect.height) & (oneWord ? 0 : lastMask));
    for (int32_t word = firstWord + 1; word < lastWord; ++word)
        any |= UnionOfRows(Strip(word), rect.y, rect.height);
    return any != 0;
}
} // namespace TextRenderingPrivate
