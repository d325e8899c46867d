#include "Runtime/Text/Font/GlyphCellIndex.h"

#include <algorithm>
#include <bit>

namespace TextRenderingPrivate
{
namespace
{
// At most this many grid columns (and rows) a page.
constexpr int32_t kMostSideBits = 5;
constexpr int32_t kLeastShift = 3;

int32_t BitLength(uint32_t value)
{
    int32_t bits = 0;
    for (; value != 0; value >>= 1)
        ++bits;
    return bits;
}

// The words of a bitmap row that a rectangle's columns fall in, and the bits
// of the first and the last of them that stand for its pixels.
struct BitSpan
{
    int32_t firstWord, lastWord;
    uint64_t firstMask, lastMask;
};

BitSpan BitSpanOf(const GlyphCellRect& rect)
{
    const int32_t last = rect.x + rect.width - 1;
    const int32_t lastBit = last % 64;
    return BitSpan{rect.x / 64, last / 64, ~0ull << (rect.x % 64),
                   lastBit == 63 ? ~0ull : (1ull << (lastBit + 1)) - 1};
}

bool RectsOverlap(const GlyphCellRect& a, const GlyphCellRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// A rectangle's position and extent along the axis it slides on (x for the
// slide left, y for the slide down), and across it.
struct Axes
{
    int32_t along, alongSize, across, acrossSize;
};

Axes AxesOf(const GlyphCellRect& r, bool alongX)
{
    return alongX ? Axes{r.x, r.width, r.y, r.height} : Axes{r.y, r.height, r.x, r.width};
}

// The placed cell stands in the way of the rectangle sliding towards 0.
bool Blocks(const Axes& other, const Axes& rect)
{
    return other.across < rect.across + rect.acrossSize && rect.across < other.across + other.acrossSize &&
           other.along + other.alongSize <= rect.along;
}
} // namespace

GlyphCellIndex::GlyphCellIndex(MemoryLabel label)
    : m_Label(label), m_Buckets(label), m_Aside(label), m_Bitmap(label)
{
}

void GlyphCellIndex::Reset(uint32_t pageSize)
{
    m_PageSize = pageSize;
    m_Shift = std::max(kLeastShift, BitLength(pageSize > 0 ? pageSize - 1 : 0) - kMostSideBits);
    const uint64_t side = (static_cast<uint64_t>(pageSize) + (1ull << m_Shift) - 1) >> m_Shift;
    m_Side = static_cast<int32_t>(std::max<uint64_t>(1, side));
    const size_t buckets = static_cast<size_t>(m_Side) * static_cast<size_t>(m_Side);
    if (m_Buckets.size() != buckets)
    {
        m_Buckets.clear();
        m_Buckets.reserve(buckets);
        for (size_t i = 0; i < buckets; ++i)
            m_Buckets.emplace_back(m_Label);
    }
    for (dynamic_array<GlyphCellRect>& bucket : m_Buckets)
        bucket.clear();
    m_Aside.clear();
    m_CellCount = 0;
    m_BitmapWords = pageSize <= kMostBitmapSide ? (static_cast<size_t>(pageSize) + 63) / 64 : 0;
    m_Bitmap.resize_uninitialized(m_BitmapWords * pageSize);
    std::fill(m_Bitmap.begin(), m_Bitmap.end(), 0ull);
}

void GlyphCellIndex::Add(const GlyphCellRect& rect)
{
    ++m_CellCount;
    const int64_t page = m_PageSize;
    if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
        static_cast<int64_t>(rect.x) + rect.width > page || static_cast<int64_t>(rect.y) + rect.height > page)
    {
        m_Aside.push_back(rect);
        return;
    }
    if (m_BitmapWords != 0)
    {
        MarkBitmap(rect);
        return;
    }
    const int32_t lastColumn = Column(rect.x + rect.width - 1);
    const int32_t lastRow = Column(rect.y + rect.height - 1);
    for (int32_t row = Column(rect.y); row <= lastRow; ++row)
        for (int32_t column = Column(rect.x); column <= lastColumn; ++column)
            m_Buckets[static_cast<size_t>(row) * static_cast<size_t>(m_Side) + static_cast<size_t>(column)]
                .push_back(rect);
}

void GlyphCellIndex::MarkBitmap(const GlyphCellRect& rect)
{
    const BitSpan span = BitSpanOf(rect);
    for (int32_t word = span.firstWord; word <= span.lastWord; ++word)
    {
        const uint64_t mask = (word == span.firstWord ? span.firstMask : ~0ull) &
                              (word == span.lastWord ? span.lastMask : ~0ull);
        uint64_t* strip = m_Bitmap.data() + static_cast<size_t>(word) * m_PageSize + rect.y;
        for (int32_t y = 0; y < rect.height; ++y)
            strip[y] |= mask;
    }
}

// The furthest edge over the rows is the highest bit left of `rect` in the
// union of its rows: the strips are read from the rectangle leftwards and the
// first holding a bit ends the search.
int32_t GlyphCellIndex::BitmapLeftEdge(const GlyphCellRect& rect) const
{
    const int32_t lastWord = (rect.x - 1) / 64;
    const uint64_t lastMask = (rect.x - 1) % 64 == 63 ? ~0ull : (1ull << ((rect.x - 1) % 64 + 1)) - 1;
    for (int32_t word = lastWord; word >= 0; --word)
    {
        uint64_t any = UnionOfRows(Strip(word), rect.y, rect.height);
        if (word == lastWord)
            any &= lastMask;
        if (any != 0)
            return word * 64 + 64 - std::countl_zero(any);
    }
    return 0;
}

int32_t GlyphCellIndex::BitmapLowerEdge(const GlyphCellRect& rect) const
{
    const BitSpan span = BitSpanOf(rect);
    if (span.firstWord == span.lastWord)
    {
        const uint64_t* strip = Strip(span.firstWord);
        const uint64_t mask = span.firstMask & span.lastMask;
        for (int32_t y = rect.y - 1; y >= 0; --y)
            if ((strip[y] & mask) != 0)
                return y + 1;
        return 0;
    }
    for (int32_t y = rect.y - 1; y >= 0; --y)
    {
        uint64_t any =
            (Strip(span.firstWord)[y] & span.firstMask) | (Strip(span.lastWord)[y] & span.lastMask);
        for (int32_t word = span.firstWord + 1; word < span.lastWord; ++word)
            any |= Strip(word)[y];
        if (any != 0)
            return y + 1;
    }
    return 0;
}

bool GlyphCellIndex::OverlapsAnyCell(const GlyphCellRect& rect) const
{
    for (const GlyphCellRect& other : m_Aside)
        if (RectsOverlap(rect, other))
            return true;
    if (m_BitmapWords != 0)
        return BitmapOverlaps(rect);
    const int32_t lastColumn = Column(rect.x + rect.width - 1);
    const int32_t lastRow = Column(rect.y + rect.height - 1);
    for (int32_t row = Column(rect.y); row <= lastRow; ++row)
        for (int32_t column = Column(rect.x); column <= lastColumn; ++column)
            for (const GlyphCellRect& other : Bucket(column, row))
                if (RectsOverlap(rect, other))
                    return true;
    return false;
}

// The grid is walked from the rectangle outwards, a column (row) at a time:
// a cell met in one column reaches into it, so its edge lies beyond every
// edge of the cells wholly in the columns further out, and the walk stops
// after the first column holding a blocking cell.
int32_t GlyphCellIndex::SlideStop(const GlyphCellRect& rect, bool alongX) const
{
    const Axes moving = AxesOf(rect, alongX);
    int32_t stop = 1;
    for (const GlyphCellRect& other : m_Aside)
    {
        const Axes placed = AxesOf(other, alongX);
        if (Blocks(placed, moving))
            stop = std::max(stop, placed.along + placed.alongSize);
    }
    if (m_BitmapWords != 0)
        return std::max(stop, alongX ? BitmapLeftEdge(rect) : BitmapLowerEdge(rect));
    const int32_t firstBand = Column(moving.across);
    const int32_t lastBand = Column(moving.across + moving.acrossSize - 1);
    for (int32_t line = Column(moving.along - 1); line >= 0; --line)
    {
        bool met = false;
        for (int32_t band = firstBand; band <= lastBand; ++band)
            for (const GlyphCellRect& other : alongX ? Bucket(line, band) : Bucket(band, line))
            {
                const Axes placed = AxesOf(other, alongX);
                if (Blocks(placed, moving))
                {
                    stop = std::max(stop, placed.along + placed.alongSize);
                    met = true;
                }
            }
        if (met)
            break;
    }
    return stop;
}
} // namespace TextRenderingPrivate
