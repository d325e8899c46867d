#pragma once

#include <cstdint>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Intersection.h"

// The frustum test of the node culling eight boxes at a time, built for
// 256-bit lanes and used only when the processor has them. Each plane value
// is formed in the order of TestAABBAgainstPlanesSoA, so the same boxes are
// kept. Plain arrays cross this boundary so that no shared inline code is
// compiled for those lanes.

// The most plane lanes the wide test takes.
constexpr int kWideFrustumMaxLanes = 12;

// True when the wide box tests (these and the shadow cascades') can run here.
bool HasWideBoxPlaneTest();

// Keeps, in order, the first groupCount * 8 entries of indices whose boxes
// (bounds[index]) are not completely behind one of the planes (lanes as
// PreparePlanesSoA returned them, at most kWideFrustumMaxLanes); answers how many were kept, written from
// indices[0] on. Only call when HasWideBoxPlaneTest().
int32_t CullIndexGroupsByPlanesWide(const AABB* bounds, int32_t* indices, int32_t groupCount,
                                    const PlaneBlockSoA* blocks, int lanes);

// The same over boxes first .. first + groupCount * 8 - 1, appending the
// indices of those kept at out; answers how many were appended.
int32_t CullBoxGroupsByPlanesWide(const AABB* bounds, int32_t first, int32_t groupCount, int32_t* out,
                                  const PlaneBlockSoA* blocks, int lanes);
