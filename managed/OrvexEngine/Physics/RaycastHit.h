#pragma once

#include "Platform/Zembla/Zembla.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Vector.h"

namespace OrvexEngine
{
class Rigidbody;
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
    // The hit collider's body while the collider is alive, else null.
    zembla::Ref<Rigidbody> get_rigidbody() const;
    // The body's transform, else the collider's, else null.
    zembla::Ref<Transform> get_transform() const;
    // The hit's coordinate in the first and second texture-coordinate sets of
    // a mesh collider's mesh; (0, 0) for other colliders.
    Vector2 get_textureCoord() const
    {
        return CalculateRaycastTexCoord(m_Collider.Get(), m_UV, m_Point, m_FaceID, 0);
    }
    Vector2 get_textureCoord2() const
    {
        return CalculateRaycastTexCoord(m_Collider.Get(), m_UV, m_Point, m_FaceID, 1);
    }
    static Vector2 CalculateRaycastTexCoord(Component* collider, Vector2 barycentric, Vector3 point,
                                            int32_t face, int32_t textureChannel);
};
} // namespace OrvexEngine
