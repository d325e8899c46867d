#pragma once

#include <cstddef>

namespace kinetra
{
// The size pass of a packed record: the same fields and alignments as its
// writes, counted from the start of the record.
struct PackedLayout
{
    static constexpr size_t kOffsetAlignment = 8;

    size_t size = 0;
    size_t offsetWidth;

    explicit PackedLayout(size_t width = 8) : offsetWidth(width) {}
    PackedLayout& Field(size_t bytes, size_t alignment)
    {
        size = (size + alignment - 1) & ~(alignment - 1);
        size += bytes;
        return *this;
    }
    PackedLayout& Offset() { return Field(offsetWidth, kOffsetAlignment); }
};
} // namespace kinetra
