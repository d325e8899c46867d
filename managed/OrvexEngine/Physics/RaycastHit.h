#pragma once

#include "Platform/Zembla/Zembla.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Vector.h"

namespace OrvexEngine
{
// A 3D ray hit as scripts see it: the native record's layout with the hit
// collider's managed object in the last field (null when none).
struct RaycastHit
{
    ZEMBLA_VALUE_TYPE(RaycastHit)

    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_FaceID;
    float m_Distance;
    Vector2 m_UV;
    zembla::Ref<Component> m_Collider;

    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    int32_t get_triangleIndex() const { return m_FaceID; }
    Vector2 get_barycentricCoordinate() const { return m_UV; }
    zembla::Ref<Component> get_collider() const { return m_Collider; }
};
} // namespace OrvexEngine
