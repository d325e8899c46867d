#pragma once

#include <cstdint>

// Area-weighted vertex normals: every normal is set to zero, each triangle adds
// the unnormalised cross product (p1 - p0) x (p2 - p0) to its three corners,
// then every normal is normalised (a zero normal stays zero). Positions and
// normals are three floats at their strides; triangles hold 3 x triangleCount
// indices below vertexCount (others are skipped).
void CalculateNormals(const uint8_t* positions, uint32_t positionStride, const uint32_t* triangles,
                      uint32_t vertexCount, uint32_t triangleCount, uint8_t* normals, uint32_t normalStride);
