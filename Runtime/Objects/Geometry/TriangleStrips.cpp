/*
 * Expands triangle strips into separate triangles through one shared writer, for a caller's 16-bit
 * buffer or a growing 32-bit array.
 */
#include "Runtime/Objects/Geometry/TriangleStrips.h"

namespace
{
bool IsDegenerate(uint16_t a, uint16_t b, uint16_t c)
{
    return a == b || b == c || a == c;
}

template <class Index> Index* WriteStripTriangles(const uint16_t* strip, int count, Index* out)
{
    for (int t = 0; t + 2 < count; ++t)
    {
        uint16_t a = strip[t], b = strip[t + 1], c = strip[t + 2];
        if (IsDegenerate(a, b, c))
            continue;
        // The flip follows the strip position, not the number of triangles written, so skipped
        // positions still count. Strip 0 1 2 3 gives 0 1 2 and then 2 1 3.
        if (t & 1)
        {
            *out++ = b;
            *out++ = a;
        }
        else
        {
            *out++ = a;
            *out++ = b;
        }
        *out++ = c;
    }
    return out;
}
} // namespace

int CountStripTriangles(const uint16_t* strip, int count)
{
    int triangles = 0;
    for (int t = 0; t + 2 < count; ++t)
    {
        if (!IsDegenerate(strip[t], strip[t + 1], strip[t + 2]))
            ++triangles;
    }
    return triangles;
}

void ConvertStripToTriangleList(const uint16_t* strip, int count, uint16_t* out)
{
    WriteStripTriangles(strip, count, out);
}

void ConvertStripToTriangleList(const uint16_t* strip, int count, dynamic_array<uint32_t>& out)
{
    if (count <= 2)
        return;
    const size_t first = out.size();
    // The writer does no bounds check, so the array is grown first, using the same degenerate test
    // that decides what gets written.
    out.resize_uninitialized(first + 3 * static_cast<size_t>(CountStripTriangles(strip, count)));
    WriteStripTriangles(strip, count, out.data() + first);
}
