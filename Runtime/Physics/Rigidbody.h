#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

namespace WheelSupport
{
struct WheelData;
}

namespace physicskit
{
class RigidDynamic;
}
class Rigidbody;
struct RootMotionData;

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
// physics world. It owns one kit dynamic actor, to which the colliders of its
// game object and its children attach their shapes; it keeps its settings in
// its own fields and pushes them into the actor, follows its transform
// (teleports, kinematic targets for kinematic bodies), applies animator root
// motion, and is moved by the physics manager after every step. While in the
// scene it is in the manager's depth list of its transform's hierarchy depth
// (so poses are written parents first) and, with interpolation, in the
// interpolation list.
//
// Every setter stores its field first; without an actor that is all it does.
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
    // "m_Constraints" bits.
    enum Constraints : int32_t
    {
        kFreezePositionX = 2,
        kFreezePositionY = 4,
        kFreezePositionZ = 8,
        kFreezeRotationX = 16,
        kFreezeRotationY = 32,
        kFreezeRotationZ = 64,
        kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
        kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    };
    // "m_CollisionDetection".
    enum CollisionDetectionMode : int32_t
    {
        kDiscrete = 0,
        kContinuous = 1,
        kContinuousDynamic = 2,
    };
    // Engine force modes; the kit knows a force and an impulse.
    enum ForceMode : int32_t
    {
        kForce = 0,
        kImpulse = 1,
        kVelocityChange = 2,
        kAcceleration = 5,
    };
    // Flags byte, bit 0: the kinematic pose comes from the transform, so the
    // pose write-back leaves the body alone.
    static constexpr uint8_t kKinematicPoseFromTransform = 1;
    // The "OnTransformChanged" bit asking a kinematic body to move only its target.
    static constexpr uint32_t kOnlyKinematicTarget = 0x10;

    Rigidbody(MemoryLabel label, CreationMode mode);
    ~Rigidbody() override;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    static void InitializeClass();

    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int deactivateMode) override;
    void SetSupportedMessages(int supportedMessages) override;

    // Creates the actor in the scene or kept outside it, moving the state of
    // an existing actor over; nothing while the kit is down or when an actor
    // in that state exists.
    void CreateActor(bool inScene);
    // Releases the actor; with re-attachment its colliders move to the next
    // active body up their hierarchy or to static actors of their own.
    void DestroyActor(bool reattachColliders);
    physicskit::RigidDynamic* GetActor() const { return m_Actor; }
    bool IsInScene() const { return m_InScene; }

    // The mass over the shapes (automatic inertia and centre), then the constraints.
    void UpdateMassAndInertia();
    // Holds the frozen position axes at the transform's centre of mass and
    // takes the frozen rotation axes out of the inertia and the spin.
    void ApplyConstraints();
    // The handlers of "OnTransformChanged" and "OnAnimatorMoveBuiltin".
    void TransformChanged(uint32_t changeBits);
    void ApplyRootMotion(RootMotionData& motion);

    void SetInterpolation(Interpolation mode);
    Interpolation GetInterpolation() const { return static_cast<Interpolation>(m_Interpolate); }
    // Creates or drops the interpolation entry for the current mode and scene state.
    void UpdateInterpolationNode();
    RigidbodyInterpolationInfo* GetInterpolationInfo() const { return m_InterpolationInfo; }

    // Clamped to 1e-7..1e9.
    void SetMass(float mass);
    // The body's wheels (not owned); their sprung masses follow the mass.
    void SetWheelData(WheelSupport::WheelData* wheels);
    WheelSupport::WheelData* GetWheelData() const { return m_Wheels; }
    // The body's index in the physics manager's vehicles, -1 when it is none.
    int GetVehicleIndex() const { return m_VehicleIndex; }
    void SetVehicleIndex(int index) { m_VehicleIndex = index; }
    float GetMass() const;
    void SetDrag(float drag);
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetUseGravity(bool use);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetConstraints(int constraints);
    int GetConstraints() const { return m_Constraints; }
    bool HasConstraints() const { return m_Constraints != 0; }
    // 0 discrete, 1 continuous, 2 continuous dynamic; a change rebuilds the colliders.
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    // A body that detects no collisions is left out of contacts; a change rebuilds the colliders.
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions; }

    // Frozen axes are zeroed first.
    void SetVelocity(const Vector3f& velocity);
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetVelocity() const;
    Vector3f GetAngularVelocity() const;
    void SetCenterOfMass(const Vector3f& center);
    Vector3f GetCenterOfMass() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    Quaternionf GetInertiaTensorRotation() const;
    // Refused, with an error, unless every component is above zero.
    void SetInertiaTensor(const Vector3f& tensor);
    Vector3f GetInertiaTensor() const;
    bool IsInertiaAutomatic() const { return m_InertiaAutomatic; }
    bool IsCenterOfMassAutomatic() const { return m_CenterOfMassAutomatic; }
    // Only in the scene, for a non-zero vector on a non-kinematic body.
    void AddForce(const Vector3f& force, int mode);
    void MovePosition(const Vector3f& position);
    // Refuses, with an error, a rotation that is not of unit length.
    void MoveRotation(const Quaternionf& rotation);

    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();
    // Moves the actor to the transform's pose, teleporting it (a kinematic
    // body in the scene also takes it as its target).
    void SetPoseFromTransform();

    uint8_t GetFlags() const { return m_Flags; }
    void SetFlags(uint8_t flags) { m_Flags = flags; }
    ListNode<Rigidbody>& GetDepthListNode() { return m_DepthListNode; }

private:
    void ApplyAllSettings();
    // Rebuilds the shape of every collider on the actor (new filter data).
    void RecreateAttachedColliders();
    void RefreshDepthListEntry();
    Vector3f ZeroFrozenAxes(const Vector3f& vector, int firstBit) const;

    ListNode<Rigidbody> m_DepthListNode;
    physicskit::RigidDynamic* m_Actor = nullptr;
    float m_Mass = 1.0f;
    WheelSupport::WheelData* m_Wheels = nullptr;
    int32_t m_VehicleIndex = -1;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_InScene = false;
    bool m_InertiaAutomatic = true;
    bool m_CenterOfMassAutomatic = true;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    int32_t m_Constraints = 0;
    int32_t m_CollisionDetection = kDiscrete;
    int32_t m_AppliedCollisionDetection = kDiscrete;
    bool m_DetectCollisions = true;
    bool m_AppliedDetectCollisions = true;
    uint8_t m_Interpolate = kNoInterpolation;
    uint8_t m_Flags = 0;
    RigidbodyInterpolationInfo* m_InterpolationInfo = nullptr;
};
