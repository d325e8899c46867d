#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

struct SubMesh;

// For devices that draw triangle lists: appends to indices (16-bit values)
// the triangle list of every strip submesh with more than 2 indices and every
// quad submesh with more than 3, and records in each such submesh the byte
// offset and index count of its list. Strips lose the positions with two
// equal indices and keep the first triangle's winding; a quad (a, b, c, d)
// gives (a, b, c), (a, c, d). A submesh whose range lies outside the indices
// is read as empty.
void AppendTriangleListIndices(SubMesh* subMeshes, int subMeshCount, dynamic_array<uint16_t>& indices);
