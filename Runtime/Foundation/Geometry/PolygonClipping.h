#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Plane.h"

// Keeps the part of the closed polygon in front of the plane. out needs room
// for 2 * inCount points; every intersection emitted is also appended to
// newPoints (newCount is advanced, so the caller can collect over several
// calls). Fewer than 3 input points give an empty result. True when at
// least one point was emitted.
bool ClipPolygonByPlane(const Vector3f* in, int inCount, const Plane& plane, Vector3f* out, int& outCount,
                        Vector3f* newPoints, int& newCount);

// Clips each polygon (counts[i] points each, taken in turn from points) by
// the plane, projects the remaining points through m (with the perspective
// divide) and grows bounds to hold them; x and y end up clamped to [-1, 1].
void ProjectClippedPolygonsBounds(const Vector3f* points, const uint8_t* counts, int polygonCount,
                                  const Plane& plane, const Matrix4x4f& m, MinMaxAABB& bounds);

// The points of the frustum inside the box, each followed by where it
// leaves the box when moved against direction (when it does); appended to out.
void ClipFrustumToBoxAlongDirection(const Vector3f corners[8], const Vector3f& direction,
                                    const MinMaxAABB& box, dynamic_array<Vector3f>& out);
