#pragma once

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Physics/Colliders/Collider.h"

// A box collider (class 65): a kit box of m_Size about m_Center, scaled by
// the transform's lossy scale.
class BoxCollider : public Collider
{
public:
    static constexpr int kClassID = 65;

    BoxCollider(MemoryLabel label, CreationMode mode);
    ~BoxCollider() override;
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void Reset() override;
    // From the bounds of the game object's renderer, else the values of Reset.
    void SmartReset() override;
    void AwakeAfterLoad(int awakeMode) override;

    void Create(const Rigidbody* excluded) override;
    void ScaleChanged() override;
    void GetWorldMatrix(const Transform& transform, Matrix4x4f& matrix) const override;
    void UpdateStaticActorPose() override;

    void SetSize(const Vector3f& size);
    const Vector3f& GetSize() const { return m_Size; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    // Half extents under the lossy scale, each at least 1.1920929e-7.
    static Vector3f ScaledHalfExtents(const Vector3f& size, const Vector3f& lossyScale);

    static void RegisterClass();

private:
    physicskit::GeometryHolder ScaledGeometry() const;

    Vector3f m_Center;
    Vector3f m_Size;
};
