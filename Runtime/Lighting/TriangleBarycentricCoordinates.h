#pragma once

#include "Runtime/Foundation/Math/Vector3f.h"

// The weights (u, v, w) of corners A, B and C for a point in the triangle's
// plane, computed in the coordinate plane where the triangle's projection is
// largest (ties drop x, then y). Points outside the triangle get negative
// weights; a degenerate triangle divides by zero.
Vector3f TriangleBarycentricCoordinates(const Vector3f triangle[3], const Vector3f& point);
