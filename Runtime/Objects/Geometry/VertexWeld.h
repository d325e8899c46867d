#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector3f.h"

// Per-vertex data that must also agree for two vertices to merge: the floats
// within 1e-6, the integers exactly.
struct VertexWeldAttributes
{
    float floats[4];
    int32_t ints[4];
};
static_assert(sizeof(VertexWeldAttributes) == 32, "one 32-byte record per vertex");

// Merges vertices at exactly the same position (and with matching
// attributes, when attributes is not empty: then it holds one record per
// vertex), compacts the arrays keeping first occurrences in order, and
// rewrites the 16-bit indices. remap receives the new index of every old
// vertex. Returns false, leaving everything but remap unchanged, when every
// vertex is unique.
//
// Positions are hashed by their bit patterns. 0.0 and -0.0 compare equal and
// differ only in the sign bit, which the hash shifts out of its kept bits, so
// they share a bucket and merge.
bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<VertexWeldAttributes>& attributes,
                  dynamic_array<uint16_t>& indices, dynamic_array<int32_t>& remap);
bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                  dynamic_array<int32_t>& remap);
