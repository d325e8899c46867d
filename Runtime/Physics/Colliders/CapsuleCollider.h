#pragma once

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Physics/Colliders/Collider.h"

// A capsule collider: a kit capsule of m_Radius and m_Height (end caps
// included) about m_Center, lying along the transform's x, y or z axis
// (m_Direction 0, 1, 2) and scaled by the transform's lossy scale. The class
// is not in the engine's class list; whoever provides capsule components
// registers it with RegisterClass.
class CapsuleCollider : public Collider
{
public:
    static constexpr int kClassID = 136;

    CapsuleCollider(MemoryLabel label, CreationMode mode);
    ~CapsuleCollider() override;
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;

    AABB GetBounds() const override;
    void Create(const Rigidbody* excluded) override;
    void ScaleChanged() override;
    void GetWorldMatrix(const Transform& transform, Matrix4x4f& matrix) const override;
    void UpdateStaticActorPose() override;

    // Replaces the shape's half height when the height changes, then refits
    // the body's mass.
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    // 0 x, 1 y, 2 z; other values are ignored.
    void SetDirection(int direction);
    int GetDirection() const { return m_Direction; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }

    // The radius and the cylinder's length (the caps left out) under the
    // lossy scale, each at least 1e-5.
    void GetScaledDimensions(float& radius, float& height) const;
    static void ScaledDimensions(float radius, float height, int direction, const Vector3f& lossyScale,
                                 float& scaledRadius, float& scaledHeight);
    // The world position of the centre and the rotation that turns the kit's
    // capsule (along x) onto the collider's axis.
    void GetWorldPose(Vector3f& position, Quaternionf& rotation) const;
    static Quaternionf AxisRotation(int direction);

    static void RegisterClass();

private:
    physicskit::CapsuleGeometry ScaledGeometry() const;
    void RefitShape();

    float m_Radius;
    float m_Height;
    int m_Direction;
    Vector3f m_Center;
};
