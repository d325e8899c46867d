#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

namespace physicskit
{
class RigidDynamic;
}
class Rigidbody;

// A body's entry in the physics manager's interpolation list: the pose of the
// previous fixed step and whether interpolation must leave the body alone
// until the next step (set when the body is teleported).
struct RigidbodyInterpolationInfo
{
    explicit RigidbodyInterpolationInfo(Rigidbody* owner) : node(this), body(owner) {}

    ListNode<RigidbodyInterpolationInfo> node;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::identity();
    Rigidbody* body;
    uint8_t disabled = 1;
};

// The component (class 54) that makes its game object a dynamic body of the
// physics world: one kit dynamic actor, placed in the manager's depth list of
// its transform's hierarchy depth so that poses are written parents first,
// and in the interpolation list while interpolation is on.
//
// Main thread only, never while the kit simulates.
class Rigidbody : public Component
{
public:
    static constexpr int kClassID = 54;

    enum Interpolation : uint8_t
    {
        kNoInterpolation = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };
    // Flags byte, bit 0: the kinematic pose comes from the transform, so the
    // pose write-back leaves the body alone.
    static constexpr uint8_t kKinematicPoseFromTransform = 1;

    Rigidbody(MemoryLabel label, CreationMode mode);
    ~Rigidbody() override;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();

    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;
    void Deactivate(int deactivateMode) override;

    // Creates the actor (in the scene or kept outside it); nothing while the
    // kit is down or when an actor in that state exists.
    void CreateActor(bool inScene);
    void DestroyActor();
    physicskit::RigidDynamic* GetActor() const { return m_Actor; }
    bool IsInScene() const { return m_InScene; }

    void SetInterpolation(Interpolation mode);
    Interpolation GetInterpolation() const { return static_cast<Interpolation>(m_Interpolate); }
    // Creates or drops the interpolation entry for the current mode and scene state.
    void UpdateInterpolationNode();
    RigidbodyInterpolationInfo* GetInterpolationInfo() const { return m_InterpolationInfo; }

    void SetVelocity(const Vector3f& velocity);
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetVelocity() const;
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();
    // Moves the actor to the transform's pose, teleporting it.
    void SetPoseFromTransform();

    uint8_t GetFlags() const { return m_Flags; }
    void SetFlags(uint8_t flags) { m_Flags = flags; }
    bool HasConstraints() const { return m_Constraints != 0; }
    // Constraints belong with the full body; until then a constrained body
    // only keeps its setting.
    void ApplyConstraints() {}

    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    bool GetIsKinematic() const { return m_IsKinematic; }
    // 0 discrete, 1 continuous, 2 continuous dynamic.
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    // A body that detects no collisions is left out of contacts and queries.
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetDetectCollisions(bool detect) { m_DetectCollisions = detect; }

    ListNode<Rigidbody>& GetDepthListNode() { return m_DepthListNode; }

private:
    ListNode<Rigidbody> m_DepthListNode;
    physicskit::RigidDynamic* m_Actor = nullptr;
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_InScene = false;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = kNoInterpolation;
    int32_t m_Constraints = 0;
    int32_t m_CollisionDetection = 0;
    uint8_t m_Flags = 0;
    bool m_DetectCollisions = true;
    RigidbodyInterpolationInfo* m_InterpolationInfo = nullptr;
};
