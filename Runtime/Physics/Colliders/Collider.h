#pragma once

#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/Physics/PhysicsManager.h"

class Rigidbody;
class Transform;
struct RaycastHit;

// The base of the 3D colliders (class 56, abstract). A collider owns at most
// one kit shape and decides where it lives: on the actor of the nearest
// active Rigidbody up its hierarchy, or on a static actor of its own. It
// writes the shape's filter words (word 0: layer and contact-report pair
// flags, words 1 and 3: this collider's address, word 2 of the simulation
// data: actor kind and collision detection bits) and keeps the shape in step
// with enable state, trigger flag, layer, material and transform. Subclasses
// supply the geometry.
//
// A collider has a shape exactly while its game object is active in the
// hierarchy, it is enabled and the kit accepted the actor.
//
// Main thread only, never while the kit simulates.
class Collider : public Component
{
public:
    static constexpr int kClassID = 56;

    // Kit shape flags.
    static constexpr uint32_t kSimulationShape = physicskit::kShapeSimulation;
    static constexpr uint32_t kSceneQueryShape = physicskit::kShapeSceneQuery;
    static constexpr uint32_t kTriggerShape = physicskit::kShapeTrigger;
    static constexpr uint32_t kVisualization = physicskit::kShapeVisualization;

    // Transform change bits and the internal bit that asks for a mass update.
    static constexpr uint32_t kPositionChanged = 0x1;
    static constexpr uint32_t kRotationChanged = 0x2;
    static constexpr uint32_t kScaleChanged = 0x8;
    static constexpr uint32_t kParentChanged = 0x20;
    static constexpr uint32_t kForceMassUpdate = 0x80000000u;

    Collider(MemoryLabel label, CreationMode mode);
    ~Collider() override;
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;
    void Deactivate(int deactivateMode) override;
    // Supported-message bits of the game object changed.
    void SetSupportedMessages(int messageMask) override { SupportedMessagesDidChange(messageMask); }

    // The collider operations, in slot order.
    virtual void SetEnabled(bool enabled);
    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsIsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    virtual bool GetIsTrigger() const { return m_IsTrigger; }
    virtual Rigidbody* GetAttachedRigidbody() const;
    virtual AABB GetBounds() const;
    virtual void Create(const Rigidbody* excluded) = 0;
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    virtual void Recreate();
    virtual void CreateIfNeeded();
    virtual void GetWorldMatrix(const Transform& transform, Matrix4x4f& matrix) const;
    virtual void TransformChanged(uint32_t changeBits);
    virtual void UpdateStaticActorPose();

    bool GetEnabled() const { return m_Enabled; }
    physicskit::Shape* GetShape() const { return m_Shape; }
    int32_t GetMaterialInstanceID() const { return m_Material.GetInstanceID(); }
    float GetContactOffset() const { return m_ContactOffset; }

    // The one place where a shape enters the scene.
    void CreateShape(const physicskit::GeometryHolder& geometry, const Rigidbody* excluded);
    void CreateShapeOnActor(const physicskit::GeometryHolder& geometry, physicskit::RigidActor& actor,
                            int collisionDetectionMode, bool collisionsOff);
    const Rigidbody* FindAttachedRigidbody(const Rigidbody* excluded) const;
    // The collider's pose relative to the body's transform (scale left out);
    // false, with an error, when it is not finite.
    bool CalculateLocalPoseMatrix(const Transform& bodyTransform, Matrix4x4f& matrix) const;
    static void SetShapeLocalPose(physicskit::Shape& shape, physicskit::RigidActor& actor,
                                  const Matrix4x4f& matrix);
    void SetMaterial(int32_t materialInstanceID);
    // False without a shape; layers, triggers and enable state play no part.
    bool Raycast(const Vector3f& origin, const Vector3f& direction, RaycastHit& hit, float maxDistance) const;
    void RecreateExcluding(const Rigidbody* body);
    void UpdateAttachedRigidbodyMass();
    void SupportedMessagesDidChange(int supportedMessages);
    void UpdateLayer();

    // The ignore set: symmetric, kept sorted by address.
    bool IgnoresCollider(const Collider* other) const;
    void SetIgnoreCollision(Collider& other, bool ignore);
    static Collider* FromFilterWords(uint32_t word1, uint32_t word3);

    // Contact-report pair flags of supported-message bits.
    static uint32_t PairFlagsFromMessages(int supportedMessages);
    // The shape flags for the trigger state, geometry and actor.
    static uint32_t ComputeShapeFlags(uint32_t current, bool trigger, physicskit::GeometryType geometry,
                                      const physicskit::RigidActor& actor);

    static void RegisterClass();
    static void InitializeClass();

protected:
    // The body the shape's actor belongs to; null without a shape or on a static actor.
    Rigidbody* GetShapeRigidbody() const { return GetAttachedRigidbody(); }
    // The transform-changed part every collider shares (a new parent may mean a new body).
    void BaseTransformChanged(uint32_t changeBits);
    // The part of TransformChanged after the base part: refit on scale, then
    // the actor's or the shape's pose, then the body's mass.
    void UpdateShapePoseAfterChange(uint32_t changeBits);
    void SetStaticActorPose(const Vector3f& position, const Quaternionf& rotation);
    // The pose of a collider whose shape sits at a centre offset in its transform's space.
    static void GetCentredWorldMatrix(const Transform& transform, const Vector3f& center, Matrix4x4f& matrix);
    void UpdateCentredStaticActorPose(const Vector3f& center);
    bool IsActiveAndEnabled() const;

    PhysicMaterialReference m_Material;
    physicskit::Shape* m_Shape;
    bool m_IsTrigger;
    bool m_Enabled;
    dynamic_array<Collider*> m_IgnoredColliders;
    float m_ContactOffset;
};

// The mesh triangle a kit hit on the shape is on (through the kit mesh's
// remap table); -1 for every geometry but a triangle mesh.
int32_t SourceTriangleIndex(const physicskit::Shape* shape, uint32_t faceIndex);

// The transfer kinds of a collider subclass whose reference walk is the
// collider's (the material reference) rather than its whole serialized form.
#define ORVEX_IMPLEMENT_COLLIDER_TRANSFERS(Class)                                                            \
    ORVEX_INSTANTIATE_TRANSFER(Class);                                                                       \
    void Class::TransferWrite(StreamWrite& transfer)                                                         \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void Class::TransferRead(StreamRead& transfer)                                                           \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void Class::TransferRemap(PPtrRemap& transfer)                                                           \
    {                                                                                                        \
        Collider::TransferRemap(transfer);                                                                   \
    }                                                                                                        \
    void Class::TransferTypeTree(TypeTreeBuild& transfer)                                                    \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void Class::TransferSwappedRead(SwappedStreamRead& transfer)                                             \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void Class::TransferConvertingRead(ConvertingRead& transfer)                                             \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }
