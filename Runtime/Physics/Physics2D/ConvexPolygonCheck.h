#pragma once

#include "Runtime/Foundation/Math/Vector2f.h"

// True only when the library's polygon set-up accepts the points: 3 to 8
// points, at least 3 left after welding points closer than 0.0025, a convex
// hull of 3 to 8 points with no degenerate edge and a finite area above
// single-precision epsilon. The packaged library aborts on anything else.
bool IsValidConvexPolygon(const Vector2f* points, int count);
