#pragma once

// The cells already placed on a glyph page, bucketed by a coarse grid over the
// page, so that the packer's questions (is this rectangle free? where is the
// nearest placed edge to its left, or below it?) look only at the cells near
// the rectangle instead of at every cell of the page. The answers are exactly
// those of a pass over every placed cell.
//
// Pages up to kMostBitmapSide pixels a side keep a bit a pixel of the cells
// in the grid instead of the buckets: the questions read a word or two a row
// and stay in a few kilobytes instead of following the buckets' lists.
//
// Only cells of positive width and height that reach into the page are kept
// in the grid; the others (empty glyphs, cells left beyond a page that shrank)
// are kept aside and always looked at. A question about a rectangle that is
// not of positive size, or that leaves the page, is the caller's to answer
// with a full pass.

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
    bool Overlaps(const GlyphCellRect& rect) const;
    // The largest right edge, at least 1, of the cells that share rows with
    // `rect` and end at or left of its x. `rect` as above, and it overlaps no
    // cell (the packer slides only free cells): then a set bit left of it in
    // its rows belongs to a cell that ends left of it.
    int32_t LeftStop(const GlyphCellRect& rect) const { return SlideStop(rect, true); }
    // The largest top edge (y + height), at least 1, of the cells that share
    // columns with `rect` and end at or below its y. `rect` as for LeftStop.
    int32_t LowerStop(const GlyphCellRect& rect) const { return SlideStop(rect, false); }

private:
    int32_t SlideStop(const GlyphCellRect& rect, bool alongX) const;
    bool BitmapOverlaps(const GlyphCellRect& rect) const;
    // The right edge of the last set bit left of `rect` in its rows, 0 for none.
    int32_t BitmapLeftEdge(const GlyphCellRect& rect) const;
    // One above the highest row under `rect` with a set bit in its columns, 0 for none.
    int32_t BitmapLowerEdge(const GlyphCellRect& rect) const;
    void MarkBitmap(const GlyphCellRect& rect);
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
    // Row after row of the page, m_BitmapWords 64-bit words a row, bit b of
    // word w standing for pixel 64 w + b; empty for larger pages, which
    // bucket their cells.
    dynamic_array<uint64_t> m_Bitmap;
    size_t m_BitmapWords = 0;
};
} // namespace TextRenderingPrivate
