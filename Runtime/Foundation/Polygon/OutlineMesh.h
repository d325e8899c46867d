#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Polygon/OutlineVertex.h"

class Tessellator;

// Distance from p to the segment a-b, or to the nearer end point beyond its ends.
float OutlinePointSegmentDistance(const Vector2f& p, const Vector2f& a, const Vector2f& b);

// Erases every point that lies within 1e-4 of the segment joining its
// neighbours, including across the wrap from the last point to the first.
void RemoveCollinearPoints(dynamic_array<OutlineVertex>& vertices);

// Adds a contour of outline vertices to the tessellator; the positions are
// read in place from the records.
void AddOutlineContour(Tessellator& tessellator, const dynamic_array<OutlineVertex>& vertices);

// Builds a 16-bit indexed triangle mesh from a tessellator that produced
// triangles: corners within 1e-5 of an earlier vertex (in x and in y) reuse
// it; with snap every vertex is rounded to whole units. The arrays are
// appended to. False, with nothing appended, when the mesh would need more
// vertices than 16-bit indices can name.
bool AppendOutlineMesh(const Tessellator& tessellator, dynamic_array<Vector2f>& vertices,
                       dynamic_array<uint16_t>& indices, bool snap);
