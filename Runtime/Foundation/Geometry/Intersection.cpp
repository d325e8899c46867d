#include "Runtime/Foundation/Geometry/Intersection.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

bool TestAABBAgainstPlanes(const AABB& box, const Plane* planes, int count)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& n = planes[i].normal;
        float projectedExtent = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
        if (Dot(n, c) + planes[i].distance + projectedExtent < 0.0f)
            return false;
    }
    return true;
}

bool TestAABBAgainstPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask)
{
    for (uint32_t plane = 0, bit = 1; plane < 32 && bit <= mask; ++plane, bit <<= 1)
        if ((mask & bit) != 0 && !TestAABBAgainstPlanes(box, planes + plane, 1))
            return false;
    return true;
}

int PreparePlanesSoA(const Plane* planes, int count, PlaneBlockSoA* out)
{
    if (count < 1)
        return 0;
    int lanes = (count + 3) & ~3;
    for (int i = 0; i < lanes; ++i)
    {
        const Plane& plane = planes[i < count ? i : count - 1];
        PlaneBlockSoA& block = out[i / 4];
        block.x[i % 4] = plane.normal.x;
        block.y[i % 4] = plane.normal.y;
        block.z[i % 4] = plane.normal.z;
        block.d[i % 4] = plane.distance;
    }
    return lanes;
}

bool TestAABBAgainstPlanesSoA(const AABB& box, const PlaneBlockSoA* blocks, int count)
{
    int blockCount = (count + 3) / 4;
#if defined(__SSE2__)
    const __m128 signMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 cx = _mm_set1_ps(box.m_Center.x), cy = _mm_set1_ps(box.m_Center.y),
                 cz = _mm_set1_ps(box.m_Center.z);
    const __m128 ex = _mm_set1_ps(box.m_Extent.x), ey = _mm_set1_ps(box.m_Extent.y),
                 ez = _mm_set1_ps(box.m_Extent.z);
    __m128 anyBehind = _mm_setzero_ps();
    for (int i = 0; i < blockCount; ++i)
    {
        __m128 nx = _mm_load_ps(blocks[i].x), ny = _mm_load_ps(blocks[i].y), nz = _mm_load_ps(blocks[i].z);
        __m128 distance = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, cx), _mm_mul_ps(ny, cy)), _mm_mul_ps(nz, cz));
        distance = _mm_add_ps(distance, _mm_load_ps(blocks[i].d));
        __m128 extent = _mm_add_ps(
            _mm_add_ps(_mm_mul_ps(_mm_and_ps(nx, signMask), ex), _mm_mul_ps(_mm_and_ps(ny, signMask), ey)),
            _mm_mul_ps(_mm_and_ps(nz, signMask), ez));
        anyBehind = _mm_or_ps(anyBehind, _mm_cmplt_ps(_mm_add_ps(distance, extent), _mm_setzero_ps()));
    }
    return _mm_movemask_ps(anyBehind) == 0;
#else
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (int i = 0; i < blockCount; ++i)
        for (int lane = 0; lane < 4; ++lane)
        {
            const PlaneBlockSoA& b = blocks[i];
            float distance = b.x[lane] * c.x + b.y[lane] * c.y + b.z[lane] * c.z + b.d[lane];
            float extent =
                std::fabs(b.x[lane]) * e.x + std::fabs(b.y[lane]) * e.y + std::fabs(b.z[lane]) * e.z;
            if (distance + extent < 0.0f)
                return false;
        }
    return true;
#endif
}

bool TestSphereAgainstPlanesSoA(const Vector4f& sphere, const PlaneBlockSoA* blocks, int count)
{
    int blockCount = (count + 3) / 4;
#if defined(__SSE2__)
    const __m128 cx = _mm_set1_ps(sphere.x), cy = _mm_set1_ps(sphere.y), cz = _mm_set1_ps(sphere.z);
    const __m128 negativeRadius = _mm_set1_ps(-sphere.w);
    __m128 anyOutside = _mm_setzero_ps();
    for (int i = 0; i < blockCount; ++i)
    {
        __m128 distance = _mm_add_ps(
            _mm_add_ps(_mm_mul_ps(_mm_load_ps(blocks[i].x), cx), _mm_mul_ps(_mm_load_ps(blocks[i].y), cy)),
            _mm_mul_ps(_mm_load_ps(blocks[i].z), cz));
        distance = _mm_add_ps(distance, _mm_load_ps(blocks[i].d));
        anyOutside = _mm_or_ps(anyOutside, _mm_cmplt_ps(distance, negativeRadius));
    }
    return _mm_movemask_ps(anyOutside) == 0;
#else
    for (int i = 0; i < blockCount; ++i)
        for (int lane = 0; lane < 4; ++lane)
        {
            const PlaneBlockSoA& b = blocks[i];
            float distance = b.x[lane] * sphere.x + b.y[lane] * sphere.y + b.z[lane] * sphere.z + b.d[lane];
            if (distance < -sphere.w)
                return false;
        }
    return true;
#endif
}

float GetSmallestPlaneViolation(const Vector3f& p, const Plane* planes, int count)
{
    float smallest = 0.0f;
    bool found = false;
    for (int i = 0; i < count; ++i)
    {
        float distance = planes[i].GetDistanceToPoint(p);
        if (distance < 0.0f && (!found || distance > smallest))
        {
            smallest = distance;
            found = true;
        }
    }
    return found ? -smallest : 0.0f;
}

bool TestAABBAgainstSphere(const AABB& box, const Vector4f& sphere)
{
    return SqrDistancePointAABB(Vector3f(sphere.x, sphere.y, sphere.z), box) < sphere.w * sphere.w;
}

bool IntersectAABBSphereTransformed(const AABB& box, const Matrix4x4f& m, int flags, const Vector4f& sphere)
{
    const Vector3f center(sphere.x, sphere.y, sphere.z);
    const float radius = sphere.w;

    if ((flags & kTransformHasNonUniformScale) == 0)
    {
        float s = flags != 0 ? 1.0f / Magnitude(m.GetAxisX()) : 1.0f;
        Vector3f delta = center - m.GetPosition();
        // Columns of m times delta is the inverse rotation up to s^2.
        Vector3f local(Dot(m.GetAxisX(), delta), Dot(m.GetAxisY(), delta), Dot(m.GetAxisZ(), delta));
        local *= s * s;
        float localRadius = s * radius;
        return SqrDistancePointAABB(local, box) < localRadius * localRadius;
    }

    Vector3f delta = center - m.MultiplyPoint3(box.m_Center);
    if (SqrMagnitude(delta) < radius * radius)
        return true;

    Vector3f columns[3] = {m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()};
    Vector3f normalized[3];
    float lengths[3];
    for (int i = 0; i < 3; ++i)
    {
        lengths[i] = Magnitude(columns[i]);
        normalized[i] = lengths[i] > 0.0f ? columns[i] / lengths[i] : Vector3f::zero;
    }
    float shear = 0.0f;
    for (int i = 0; i < 3; ++i)
        shear = std::fmax(shear, std::fabs(Dot(normalized[i], normalized[(i + 1) % 3])));

    Vector3f normals[3];
    float halfSizes[3];
    bool sheared = shear > 0.0001f;
    if (sheared)
    {
        Matrix4x4f basis;
        basis.SetBasis(normalized[0], normalized[1], normalized[2]);
        Matrix4x4f inverse;
        InvertMatrix4x4Affine(basis, inverse);
        TransposeMatrix4x4(&inverse);
        for (int i = 0; i < 3; ++i)
        {
            Vector3f normal(&inverse.m_Data[i * 4]);
            float length = Magnitude(normal);
            normals[i] = length < 0.00001f ? Vector3f::zero : normal / length;
            halfSizes[i] = box.m_Extent[i] * Dot(columns[i], normals[i]);
        }
    }
    else
    {
        for (int i = 0; i < 3; ++i)
        {
            normals[i] = normalized[i];
            halfSizes[i] = box.m_Extent[i] * lengths[i];
        }
    }

    float separations[3];
    for (int i = 0; i < 3; ++i)
        separations[i] = std::fmax(0.0f, std::fabs(Dot(delta, normals[i])) - std::fabs(halfSizes[i]));

    if (sheared)
        return std::fmax(separations[0], std::fmax(separations[1], separations[2])) < radius;
    float sum =
        separations[0] * separations[0] + separations[1] * separations[1] + separations[2] * separations[2];
    return sum < radius * radius;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* outT)
{
    float denominator = Dot(plane.normal, ray.direction);
    if (std::fabs(denominator) <= 0.000001f)
        return false;
    float t = (-Dot(plane.normal, ray.origin) - plane.distance) / denominator;
    *outT = t;
    return t > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f* outPoint)
{
    Vector3f ab = b - a;
    float denominator = Dot(plane.normal, ab);
    if (std::fabs(denominator) <= 0.000001f)
        return false;
    float t = (-Dot(plane.normal, a) - plane.distance) / denominator;
    if (t < 0.0f || t > 1.0f)
        return false;
    *outPoint = a + ab * t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c,
                          float* outT)
{
    Vector3f edge1 = b - a;
    Vector3f edge2 = c - a;
    Vector3f p = Cross(ray.direction, edge2);
    float det = Dot(edge1, p);
    if (std::fabs(det) < 0.000001f)
        return false;
    float inverseDet = 1.0f / det;
    Vector3f s = ray.origin - a;
    float u = Dot(s, p) * inverseDet;
    if (u < 0.0f || u > 1.0f)
        return false;
    Vector3f q = Cross(s, edge1);
    float v = Dot(ray.direction, q) * inverseDet;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    float t = Dot(edge2, q) * inverseDet;
    if (t < 0.0f)
        return false;
    *outT = t;
    return true;
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return Magnitude(Cross(b - a, c - a)) * 0.5f;
}
