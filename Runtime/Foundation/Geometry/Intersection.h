#pragma once

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Math/Vector4f.h"

struct Ray
{
    Vector3f origin;
    Vector3f direction;

    Ray() {}
    Ray(const Vector3f& inOrigin, const Vector3f& inDirection) : origin(inOrigin), direction(inDirection) {}
    Vector3f GetPoint(float t) const { return origin + direction * t; }
};

// Four planes stored component-wise for four-wide tests.
struct alignas(16) PlaneBlockSoA
{
    float x[4];
    float y[4];
    float z[4];
    float d[4];
};

// False as soon as the box lies completely behind one plane; true for count <= 0.
bool TestAABBAgainstPlanes(const AABB& box, const Plane* planes, int count);
inline bool TestAABBAgainstFrustum(const AABB& box, const Plane planes[6])
{
    return TestAABBAgainstPlanes(box, planes, 6);
}
// Tests plane k for each set bit k of mask (bit 0 = plane 0).
bool TestAABBAgainstPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask);

// Groups the planes by four; the lanes past the last plane repeat it. out
// needs room for (count + 3) / 4 blocks. Returns the number of lanes
// written, a multiple of 4 (0 for count < 1).
int PreparePlanesSoA(const Plane* planes, int count, PlaneBlockSoA* out);
// count: the lane count PreparePlanesSoA returned.
bool TestAABBAgainstPlanesSoA(const AABB& box, const PlaneBlockSoA* blocks, int count);
// sphere: centre x, y, z and radius.
bool TestSphereAgainstPlanesSoA(const Vector4f& sphere, const PlaneBlockSoA* blocks, int count);

// The violated plane nearest to p: its distance negated (positive); 0 when
// p is in front of every plane.
float GetSmallestPlaneViolation(const Vector3f& p, const Plane* planes, int count);

bool TestAABBAgainstSphere(const AABB& box, const Vector4f& sphere);

enum AABBSphereTransformFlags
{
    kTransformHasScale = 1,
    kTransformHasNonUniformScale = 2,
};
// box in the local space of m, sphere (x, y, z, r) in world space. Without
// flag 2 the matrix is taken as a rotation with uniform scale (scale read
// from column 0 when flags != 0).
bool IntersectAABBSphereTransformed(const AABB& box, const Matrix4x4f& m, int flags, const Vector4f& sphere);

// Writes t whenever the ray is not parallel to the plane; true when t > 0.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* outT);
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f* outPoint);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c,
                          float* outT);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);
