#pragma once

#include <cstdint>

// Smooth vertex normals from triangles: every normal is set to zero, each
// triangle adds the unnormalised cross product (p1 - p0) x (p2 - p0) to its
// three corners (larger triangles weigh more), then every normal whose squared
// length is not zero is normalised. Positions and normals are three floats at
// their strides; triangles hold 3 x triangleCount indices, and a triangle with
// an index at or past vertexCount is skipped.
void RecalculateNormals(const uint8_t* positions, uint32_t positionStride, const uint32_t* triangles,
                        uint32_t vertexCount, uint32_t triangleCount, uint8_t* normals,
                        uint32_t normalStride);
