#pragma once

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Physics/Colliders/Collider.h"

// A sphere collider (class 135): a kit sphere of m_Radius about m_Center,
// scaled by the largest axis of the transform's lossy scale.
class SphereCollider : public Collider
{
public:
    static constexpr int kClassID = 135;

    SphereCollider(MemoryLabel label, CreationMode mode);
    ~SphereCollider() override;
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void Reset() override;
    // From the bounds of the game object's renderer, else the values of Reset.
    void SmartReset() override;
    void AwakeAfterLoad(int awakeMode) override;

    AABB GetBounds() const override;
    void Create(const Rigidbody* excluded) override;
    void ScaleChanged() override;
    void GetWorldMatrix(const Transform& transform, Matrix4x4f& matrix) const override;
    void UpdateStaticActorPose() override;

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    Vector3f GetWorldCenter() const;
    // The radius under the lossy scale, at least 1e-5.
    static float ScaledRadius(float radius, const Vector3f& lossyScale);

    static void RegisterClass();

private:
    physicskit::GeometryHolder ScaledGeometry() const;

    float m_Radius;
    Vector3f m_Center;
};
