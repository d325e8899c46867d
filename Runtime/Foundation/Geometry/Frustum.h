#pragma once

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"

// Frustum corner arrays hold 8 points: 0-3 on the near plane at normalised
// (x, y) = (-1, -1), (1, -1), (1, 1), (-1, 1), then 4-7 on the far plane in
// the same order.

// Corners of the clip-space cube taken through the inverse view-projection
// matrix; a corner whose w is (nearly) 0 comes out as (0, 0, 0).
void GetFrustumCorners(const Matrix4x4f& inverseViewProjection, Vector3f out[8]);
// The part of the frustum between the fractions a and b of each near-to-far edge.
void SliceFrustumCorners(const Vector3f corners[8], float a, float b, Vector3f out[8]);
void GetFrustumBoundingSphere(const Vector3f corners[8], Vector3f* outCenter, float* outRadius);
void CircumsphereOf4Points(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3,
                           Vector3f* outCenter, float* outRadius);
// Apex at m's translation, then the four base corners at the given distance
// along column 2, with half size distance / k along columns 0 and 1.
void GetPyramidCorners(const Matrix4x4f& m, Vector3f out[5], float distance, float k);
