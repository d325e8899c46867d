#include "Runtime/Physics/Rigidbody.h"

#include <algorithm>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr uint32_t kSettingMetaFlags = 0x800;
constexpr uint32_t kConstraintsMetaFlags = 0x400001;
constexpr int32_t kFreezeRotation = 16 | 32 | 64;

struct RigidbodyClassRegistration
{
    RigidbodyClassRegistration()
    {
        InstallPlayerClassCallbacks(Rigidbody::kClassID, &Rigidbody::RegisterClass, nullptr, nullptr, nullptr);
    }
} s_RigidbodyClassRegistration;

physicskit::Vec3 ToKit(const Vector3f& v) { return physicskit::Vec3{v.x, v.y, v.z}; }
physicskit::Quat ToKit(const Quaternionf& q) { return physicskit::Quat{q.x, q.y, q.z, q.w}; }
} // namespace

Rigidbody::Rigidbody(MemoryLabel label, CreationMode mode) : Component(label, mode), m_DepthListNode(this) {}

Rigidbody::~Rigidbody()
{
    DestroyActor();
}

void Rigidbody::RegisterClass()
{
    RegisterBaseClassIfNeeded(Component::kClassID);
    RegisterObjectClass(kClassID, Component::kClassID, "Rigidbody", sizeof(Rigidbody), &ProduceObjectOfClass<Rigidbody>,
                        false);
}

template <class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", kSettingMetaFlags);
    transfer.Transfer(m_Drag, "m_Drag", kSettingMetaFlags);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", kSettingMetaFlags);
    transfer.Transfer(m_UseGravity, "m_UseGravity", kSettingMetaFlags);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Align();
    bool converted = false;
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            bool freezeRotation = false;
            transfer.Transfer(freezeRotation, "m_FreezeRotation");
            m_Constraints = freezeRotation ? kFreezeRotation : 0;
            converted = true;
        }
    }
    if (!converted)
        transfer.Transfer(m_Constraints, "m_Constraints", kConstraintsMetaFlags);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Rigidbody)

void Rigidbody::CreateActor(bool inScene)
{
    physicskit::Physics* physics = GetPhysicsObject();
    physicskit::Scene* scene = GetPhysicsScene();
    if (physics == nullptr || scene == nullptr)
        return;
    if (m_Actor != nullptr && m_InScene == inScene)
        return;
    if (m_Actor == nullptr)
    {
        m_Actor = physics->createRigidDynamic(physicskit::Transform());
        if (m_Actor == nullptr)
            return;
        m_Actor->userData = this;
        m_Actor->setMassSpaceInertiaTensor(physicskit::Vec3{1.0f, 1.0f, 1.0f});
        m_Actor->setMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        m_Actor->setActorFlag(physicskit::kActorDisableGravity, !m_UseGravity);
        m_Actor->setRigidBodyFlag(physicskit::kRigidBodyKinematic, m_IsKinematic);
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
        {
            m_Actor->setSleepThreshold(manager->GetSleepThreshold());
            m_Actor->setSolverIterationCounts(static_cast<uint32_t>(manager->GetSolverIterationCount()), 1);
        }
    }
    if (inScene && !m_InScene)
        scene->addActor(*m_Actor);
    else if (!inScene && m_InScene)
        scene->removeActor(*m_Actor);
    m_InScene = inScene;
    UpdateInterpolationNode();
}

void Rigidbody::DestroyActor()
{
    if (m_Actor != nullptr)
    {
        // The colliders on the actor move to the next body up their
        // hierarchy or to static actors of their own.
        dynamic_array<Collider*> colliders(kMemTempAlloc);
        physicskit::Shape* shape = nullptr;
        while (m_Actor->getShapes(&shape, 1, 0) == 1)
        {
            Collider* collider = static_cast<Collider*>(shape->userData);
            if (collider != nullptr)
            {
                collider->Cleanup();
                colliders.push_back(collider);
            }
            else
            {
                m_Actor->detachShape(*shape);
            }
        }
        m_Actor->release();
        m_Actor = nullptr;
        m_InScene = false;
        for (Collider* collider : colliders)
            collider->RecreateExcluding(this);
    }
    m_InScene = false;
    UpdateInterpolationNode();
    m_DepthListNode.RemoveFromList();
}

void Rigidbody::AwakeAfterLoad(int awakeMode)
{
    Component::AwakeAfterLoad(awakeMode);
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    CreateActor(active);
    if (m_Actor == nullptr)
        return;
    if ((awakeMode & 1) == 0)
    {
        m_Actor->setRigidBodyFlag(physicskit::kRigidBodyKinematic, m_IsKinematic);
        SetMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        m_Actor->setActorFlag(physicskit::kActorDisableGravity, !m_UseGravity);
    }
    UpdateInterpolationNode();
    if (active)
        SetPoseFromTransform();
    if (!m_IsKinematic)
        m_Flags &= static_cast<uint8_t>(~kKinematicPoseFromTransform);
    m_DepthListNode.RemoveFromList();
    if (m_InScene && gameObject != nullptr)
    {
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->SetRigidbodyDepth(gameObject->GetTransform().GetDepth(), m_DepthListNode);
    }
}

void Rigidbody::CleanupBeforeDestroy()
{
    DestroyActor();
    Component::CleanupBeforeDestroy();
}

void Rigidbody::Deactivate(int deactivateMode)
{
    Component::Deactivate(deactivateMode);
    if (deactivateMode != 2)
        CreateActor(false);
    m_DepthListNode.RemoveFromList();
}

void Rigidbody::SetInterpolation(Interpolation mode)
{
    m_Interpolate = mode;
    UpdateInterpolationNode();
}

void Rigidbody::UpdateInterpolationNode()
{
    if (m_Interpolate != kNoInterpolation && m_InScene && m_Actor != nullptr)
    {
        PhysicsManager* manager = GetPhysicsManagerPtr();
        if (m_InterpolationInfo == nullptr && manager != nullptr)
        {
            m_InterpolationInfo = ORVEX_NEW(RigidbodyInterpolationInfo, kMemPhysics)(this);
            manager->AddInterpolatedBody(*m_InterpolationInfo);
        }
        return;
    }
    if (m_InterpolationInfo != nullptr)
    {
        ORVEX_DELETE(m_InterpolationInfo, kMemPhysics);
        m_InterpolationInfo = nullptr;
    }
}

void Rigidbody::SetMass(float mass)
{
    m_Mass = std::clamp(mass, 1e-7f, 1e9f);
    if (m_Actor != nullptr)
        m_Actor->setMass(m_Mass);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setLinearVelocity(ToKit(velocity));
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setAngularVelocity(ToKit(velocity));
}

Vector3f Rigidbody::GetVelocity() const
{
    if (m_Actor == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const physicskit::Vec3 v = m_Actor->getLinearVelocity();
    return Vector3f(v.x, v.y, v.z);
}

Vector3f Rigidbody::GetPosition() const
{
    if (m_Actor == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const physicskit::Vec3 p = m_Actor->getGlobalPose().p;
    return Vector3f(p.x, p.y, p.z);
}

Quaternionf Rigidbody::GetRotation() const
{
    if (m_Actor == nullptr)
        return Quaternionf::identity();
    const physicskit::Quat q = m_Actor->getGlobalPose().q;
    return Quaternionf(q.x, q.y, q.z, q.w);
}

bool Rigidbody::IsSleeping() const { return m_Actor == nullptr || m_Actor->isSleeping(); }

void Rigidbody::Sleep()
{
    if (m_Actor != nullptr)
        m_Actor->putToSleep();
}

void Rigidbody::WakeUp()
{
    if (m_Actor != nullptr && m_InScene && !m_IsKinematic)
        m_Actor->wakeUp();
}

void Rigidbody::SetPoseFromTransform()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (m_Actor == nullptr || gameObject == nullptr)
        return;
    const Transform& transform = gameObject->GetTransform();
    m_Actor->setGlobalPose(physicskit::Transform{ToKit(transform.GetRotation()), ToKit(transform.GetPosition())});
    if (m_InterpolationInfo != nullptr)
        m_InterpolationInfo->disabled = 1;
    if (m_IsKinematic && m_InScene)
        m_Flags |= kKinematicPoseFromTransform;
}
