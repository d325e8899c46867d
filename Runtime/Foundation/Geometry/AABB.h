#pragma once

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class MinMaxAABB;

// Centre and extents (half sizes).
class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() {}
    AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    explicit AABB(const MinMaxAABB& box);

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    void SetCenterAndExtent(const Vector3f& center, const Vector3f& extent)
    {
        m_Center = center;
        m_Extent = extent;
    }

    bool operator==(const AABB& other) const
    {
        return m_Center == other.m_Center && m_Extent == other.m_Extent;
    }
};

// Minimum and maximum corners. The default box is inverted (+infinity
// minimum, -infinity maximum) so that the first Encapsulate sets it.
class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    MinMaxAABB() { Init(); }
    MinMaxAABB(const Vector3f& minimum, const Vector3f& maximum) : m_Min(minimum), m_Max(maximum) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    void Init();
    void Encapsulate(const Vector3f& p)
    {
        m_Min = min(m_Min, p);
        m_Max = max(m_Max, p);
    }
    bool IsValid() const { return m_Min.x <= m_Max.x && m_Min.y <= m_Max.y && m_Min.z <= m_Max.z; }
    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }
};

inline AABB::AABB(const MinMaxAABB& box) : m_Center(box.GetCenter()), m_Extent(box.GetExtent()) {}

// Centre and extents 0.
extern const AABB ZeroAABB;

// (-,-,-), (+,-,-), (-,+,-), (+,+,-), (-,-,+), (+,-,+), (-,+,+), (+,+,+).
void GetAABBCorners(const AABB& box, Vector3f out[8]);
// The min-z face counter-clockwise from the minimum, then the same with max z.
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f out[8]);

float SqrDistancePointAABB(const Vector3f& p, const AABB& box);

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out);
void TransformAABBByTR(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
void InverseTransformAABBByTR(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                              AABB& out);
void TransformAABBCornersToAABB(const AABB& box, const Matrix4x4f& m, AABB& out);
void TransformAABBCorners(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& out);

bool IsAABBInsideAABB(const AABB& a, const AABB& b);
// Touching boxes do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Touching boxes intersect.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);
