#include "Runtime/Text/Font/GlyphCellIndex.h"

#include <algorithm>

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

bool RectsOverlap(const GlyphCellRect& a, const GlyphCellRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The placed cell stands in the way of `rect` sliding left / down.
bool BlocksLeft(const GlyphCellRect& other, const GlyphCellRect& rect)
{
    return other.y < rect.y + rect.height && rect.y < other.y + other.height && other.x + other.width <= rect.x;
}

bool BlocksDown(const GlyphCellRect& other, const GlyphCellRect& rect)
{
    return other.x < rect.x + rect.width && rect.x < other.x + other.width && other.y + other.height <= rect.y;
}
} // namespace

GlyphCellIndex::GlyphCellIndex(MemoryLabel label) : m_Label(label), m_Buckets(label), m_Aside(label) {}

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
    const int32_t lastColumn = Column(rect.x + rect.width - 1);
    const int32_t lastRow = Column(rect.y + rect.height - 1);
    for (int32_t row = Column(rect.y); row <= lastRow; ++row)
        for (int32_t column = Column(rect.x); column <= lastColumn; ++column)
            m_Buckets[static_cast<size_t>(row) * static_cast<size_t>(m_Side) + static_cast<size_t>(column)]
                .push_back(rect);
}

bool GlyphCellIndex::Overlaps(const GlyphCellRect& rect) const
{
    for (const GlyphCellRect& other : m_Aside)
        if (RectsOverlap(rect, other))
            return true;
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
int32_t GlyphCellIndex::LeftStop(const GlyphCellRect& rect) const
{
    int32_t stop = 1;
    for (const GlyphCellRect& other : m_Aside)
        if (BlocksLeft(other, rect))
            stop = std::max(stop, other.x + other.width);
    const int32_t firstRow = Column(rect.y);
    const int32_t lastRow = Column(rect.y + rect.height - 1);
    for (int32_t column = Column(rect.x - 1); column >= 0; --column)
    {
        bool met = false;
        for (int32_t row = firstRow; row <= lastRow; ++row)
            for (const GlyphCellRect& other : Bucket(column, row))
                if (BlocksLeft(other, rect))
                {
                    stop = std::max(stop, other.x + other.width);
                    met = true;
                }
        if (met)
            break;
    }
    return stop;
}

int32_t GlyphCellIndex::LowerStop(const GlyphCellRect& rect) const
{
    int32_t stop = 1;
    for (const GlyphCellRect& other : m_Aside)
        if (BlocksDown(other, rect))
            stop = std::max(stop, other.y + other.height);
    const int32_t firstColumn = Column(rect.x);
    const int32_t lastColumn = Column(rect.x + rect.width - 1);
    for (int32_t row = Column(rect.y - 1); row >= 0; --row)
    {
        bool met = false;
        for (int32_t column = firstColumn; column <= lastColumn; ++column)
            for (const GlyphCellRect& other : Bucket(column, row))
                if (BlocksDown(other, rect))
                {
                    stop = std::max(stop, other.y + other.height);
                    met = true;
                }
        if (met)
            break;
    }
    return stop;
}
} // namespace TextRenderingPrivate
