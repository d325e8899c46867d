#include "Runtime/Foundation/Geometry/AABB.h"

#include <limits>

#include "Runtime/Foundation/Math/Matrix3x3f.h"

const AABB ZeroAABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

void MinMaxAABB::Init()
{
    const float infinity = std::numeric_limits<float>::infinity();
    m_Min = Vector3f(infinity, infinity, infinity);
    m_Max = Vector3f(-infinity, -infinity, -infinity);
}

void GetAABBCorners(const AABB& box, Vector3f out[8])
{
    for (int i = 0; i < 8; ++i)
    {
        Vector3f sign((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
        out[i] = box.m_Center + Scale(sign, box.m_Extent);
    }
}

void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f out[8])
{
    const Vector3f& a = box.m_Min;
    const Vector3f& b = box.m_Max;
    out[0] = Vector3f(a.x, a.y, a.z);
    out[1] = Vector3f(b.x, a.y, a.z);
    out[2] = Vector3f(b.x, b.y, a.z);
    out[3] = Vector3f(a.x, b.y, a.z);
    out[4] = Vector3f(a.x, a.y, b.z);
    out[5] = Vector3f(b.x, a.y, b.z);
    out[6] = Vector3f(b.x, b.y, b.z);
    out[7] = Vector3f(a.x, b.y, b.z);
}

float SqrDistancePointAABB(const Vector3f& p, const AABB& box)
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        float d = p[axis] - box.m_Center[axis];
        float extent = box.m_Extent[axis];
        if (d < -extent)
            sum += (d + extent) * (d + extent);
        else if (d > extent)
            sum += (d - extent) * (d - extent);
    }
    return sum;
}

namespace
{
// extent'i = sum over j of |Mij * extent j|.
template <class Matrix> Vector3f RotateExtents(const Matrix& m, const Vector3f& extent)
{
    Vector3f result;
    for (int row = 0; row < 3; ++row)
        result[row] = std::fabs(m.Get(row, 0) * extent.x) + std::fabs(m.Get(row, 1) * extent.y) +
                      std::fabs(m.Get(row, 2) * extent.z);
    return result;
}
} // namespace

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f extent = RotateExtents(m, box.m_Extent);
    out.m_Center = m.MultiplyPoint3(box.m_Center);
    out.m_Extent = extent;
}

void TransformAABBByTR(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(rotation, m);
    Vector3f extent = RotateExtents(m, box.m_Extent);
    out.m_Center = m.MultiplyVector3(box.m_Center) + position;
    out.m_Extent = extent;
}

void InverseTransformAABBByTR(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                              AABB& out)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(Conjugate(rotation), m);
    Vector3f extent = RotateExtents(m, box.m_Extent);
    out.m_Center = m.MultiplyVector3(box.m_Center - position);
    out.m_Extent = extent;
}

void TransformAABBCornersToAABB(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(m.MultiplyPoint3(corner));
    out.m_Center = (bounds.m_Max + bounds.m_Min) / 2.0f;
    out.m_Extent = (bounds.m_Max - bounds.m_Min) / 2.0f;
}

void TransformAABBCorners(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& out)
{
    Vector3f corners[8];
    GetMinMaxAABBCorners(box, corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(m.MultiplyPoint3(corner));
    out = bounds;
}

bool IsAABBInsideAABB(const AABB& a, const AABB& b)
{
    Vector3f aMin = a.GetMin(), aMax = a.GetMax(), bMin = b.GetMin(), bMax = b.GetMax();
    for (int axis = 0; axis < 3; ++axis)
        if (!(aMin[axis] >= bMin[axis] && aMax[axis] <= bMax[axis]))
            return false;
    return true;
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs(a.m_Center[axis] - b.m_Center[axis]) < a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs(a.m_Center[axis] - b.m_Center[axis]) <= a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    return true;
}

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (a.m_Min[axis] > b.m_Max[axis] || a.m_Max[axis] < b.m_Min[axis])
            return false;
    return true;
}

bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    if (!IntersectMinMaxAABB(a, b))
        return false;
    out.m_Min = max(a.m_Min, b.m_Min);
    out.m_Max = min(a.m_Max, b.m_Max);
    return true;
}
