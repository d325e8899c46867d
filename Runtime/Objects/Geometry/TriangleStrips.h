#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

// Triangle strips of 16-bit indices to plain triangle lists. Positions whose
// three indices are not pairwise different join runs and give no triangle;
// every odd position is flipped so that all triangles keep the winding of
// the first.

// The number of real triangles in the strip.
int CountStripTriangles(const uint16_t* strip, int count);

// Writes 3 x CountStripTriangles indices to out.
void ConvertStripToTriangleList(const uint16_t* strip, int count, uint16_t* out);

// Appends the triangles to out as 32-bit indices.
void ConvertStripToTriangleList(const uint16_t* strip, int count, dynamic_array<uint32_t>& out);
