#pragma once

#include <cstdint>

// The chart map of a GI system: one chart identifier per texel of the
// system's double-resolution albedo image, texels of one chart sharing a
// value. The record and its pixels live under the memory label GI and are
// released together.
struct GIChartMap
{
    int32_t* m_Pixels;
    int32_t m_Width;
    int32_t m_Height;
};
static_assert(sizeof(GIChartMap) == 16, "a chart map record is pixel pointer, width and height");

// An empty (0 x 0) chart map; null when the allocator refuses.
GIChartMap* CreateGIChartMap();
// Frees the pixels and the record; null is ignored.
void ReleaseGIChartMap(GIChartMap* chartMap);
// Frees the pixels only; the record becomes 0 x 0.
void ClearGIChartMap(GIChartMap& chartMap);
