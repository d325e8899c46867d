#pragma once

#include <box2d/box2d.h>

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Objects/BaseClasses/Behaviour.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class Body2D;
class ColliderEffector2D;
class GameObject;
class PhysicsMaterial2D;

// The 2D rigid body of the game object or its nearest ancestor (exact class
// 50, active, not `ignored`), or null. No class registers as 50 in this
// engine's class list, so there every collider goes on the world's ground
// body.
Body2D* FindAttachedBody2D(GameObject& gameObject, Body2D* ignored);

// The base of the 2D colliders. It owns the fixtures its subclass's shapes
// become and keeps them in step with the game object: fixtures exist exactly
// while the collider is enabled, its game object active and its shape valid.
// Subclasses build shapes in body space (CreateShapes) and hand them to
// CreateFixtures; the base picks the body and the matrix and configures and
// tracks the fixtures.
//
// Main thread only.
class Collider2D : public Behaviour
{
public:
    static constexpr int kClassID = 53;

    enum ShapeState
    {
        kShapeBuilt = 0,
        kShapeInvalid = 1,
        kShapePiecesDropped = 2,
    };

    Collider2D(MemoryLabel label, CreationMode mode);
    ~Collider2D() override;

    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void Deactivate(int deactivateMode) override;

    // Destroys the fixtures and, while the collider is enabled and active,
    // builds them anew.
    void RecreateShapes(bool keepContacts, Body2D* ignoredBody);
    void DestroyShapes(bool keepContacts);
    // The body the fixtures go on and the collider-to-body matrix.
    b2Body* CalculateShapeMatrix(Body2D* ignoredBody, Matrix4x4f& matrix);
    // One fixture per shape of the array, or one from the definition's own
    // shape when there is no array.
    void CreateFixtures(const Matrix4x4f& matrix, b2FixtureDef& definition, b2Body& body,
                        b2Shape* const* shapes, int shapeCount);

    void SetOffset(const Vector2f& offset);
    const Vector2f& GetOffset() const { return m_Offset; }
    // For loading: the offset without a rebuild.
    void SetOffsetSilently(const Vector2f& offset) { m_Offset = offset; }
    void SetMaterial(int32_t materialInstanceID);
    PPtr<PhysicsMaterial2D> GetMaterial() const { return m_Material; }
    void GetMaterialProperties(float& friction, float& bounciness) const;
    float GetDensity() const { return m_Density; }
    void SetDensity(float density) { m_Density = density; }
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger) { m_IsTrigger = trigger; }
    bool GetUsedByEffector() const { return m_UsedByEffector; }
    // The game object's effector (class 248), or null.
    ColliderEffector2D* GetEffector() const { return m_Effector; }

    int GetShapeState() const { return m_ShapeState; }
    const dynamic_array<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    const Matrix4x4f& GetShapeMatrix() const { return m_ShapeMatrix; }
    b2Body* GetBody() const;
    Body2D* GetAttachedRigidbody(bool search) const;
    bool OverlapPoint(const Vector2f& point) const;

    void OnTransformChanged(uint32_t flags);
    void OnLayersChanged();
    void OnDidAddComponent(Object* component);
    void OnDidRemoveComponent(Object* component);

    static void RegisterClass();
    static void InitializeClass();

protected:
    virtual void CreateShapes(Body2D* ignoredBody) = 0;
    void AddToManager() override;
    void RemoveFromManager() override;
    bool IsActiveAndEnabledForShapes() const;
    // The 2D part of the matrix applied to point + offset.
    Vector2f MapPoint(const Matrix4x4f& matrix, const Vector2f& point) const;
    // The skin radius of every polygon and chain shape.
    static float GetShapeRadius();

    int32_t m_ShapeState;

private:
    PPtr<PhysicsMaterial2D> m_Material;
    Vector2f m_Offset;
    float m_Density;
    bool m_IsTrigger;
    bool m_UsedByEffector;
    dynamic_array<b2Fixture*> m_Fixtures;
    Matrix4x4f m_ShapeMatrix;
    Vector3f m_BodyScale;
    ColliderEffector2D* m_Effector;
    uint32_t m_WorldGeneration;
};
