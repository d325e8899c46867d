/*
 * Holds a rigid body's settings and mirrors them into a kit actor, which may be absent. Setters of
 * serialized settings store the value and push it if an actor exists, so earlier settings reach
 * the actor once CreateActor builds it; velocity and pose live in the actor alone. Entering or
 * leaving the scene replaces the actor and carries its state over. Transform messages and root
 * motion feed the pose. Mass updates run through UpdateMassAndInertia, which finishes with
 * ApplyConstraints because freshly computed inertia would release frozen rotation axes.
 */
#include "Runtime/Physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/MathUtilities.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/BaseClasses/RootMotionData.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/WheelSupport.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr uint32_t kSettingMetaFlags = kShowInInspectorFlag;
constexpr uint32_t kConstraintsMetaFlags = kBitMaskFieldFlag | kHiddenFieldFlag;
constexpr float kMinimumMass = 1e-7f;
constexpr float kMaximumMass = 1e9f;
constexpr float kMinimumInertia = 1.1920929e-7f;
constexpr int kTriggerStayMessageBit = 1 << 9;
// Shapes are fetched in groups of this size into a stack array, so walking them needs no
// allocation: 20 shapes arrive as 8, 8 and 4.
constexpr uint32_t kShapeBatch = 8;

// The constructor of the static instance below hands the class callbacks over during static
// initialization, before any code asks for the class.
struct RigidbodyClassRegistration
{
    RigidbodyClassRegistration()
    {
        InstallPlayerClassCallbacks(Rigidbody::kClassID, &Rigidbody::RegisterClass,
                                    &Rigidbody::InitializeClass, nullptr, nullptr);
    }
} s_RigidbodyClassRegistration;

void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->TransformChanged(static_cast<uint32_t>(data.value));
}

void HandleAnimatorMove(Object* receiver, int32_t, MessageData& data)
{
    // The message carries the address of the motion data as an integer; zero means there is none
    // to apply.
    if (data.value != 0)
        static_cast<Rigidbody*>(receiver)->ApplyRootMotion(*reinterpret_cast<RootMotionData*>(data.value));
}

physicskit::Vec3 ToKit(const Vector3f& v)
{
    return physicskit::Vec3{v.x, v.y, v.z};
}
physicskit::Quat ToKit(const Quaternionf& q)
{
    return physicskit::Quat{q.x, q.y, q.z, q.w};
}
Vector3f ToEngine(const physicskit::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
Quaternionf ToEngine(const physicskit::Quat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// Returns a reference so that loops over the axes can write components too; any index other than 0
// and 1 means z.
float& Axis(Vector3f& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// The colliders whose shapes sit on the actor.
void CollectColliders(const physicskit::RigidDynamic& actor, dynamic_array<Collider*>& colliders)
{
    physicskit::Shape* shapes[kShapeBatch];
    const uint32_t count = actor.getNbShapes();
    for (uint32_t start = 0; start < count; start += kShapeBatch)
    {
        const uint32_t got = actor.getShapes(shapes, kShapeBatch, start);
        for (uint32_t i = 0; i < got; ++i)
        {
            // Shapes without a collider are skipped, and a collider with several shapes is listed
            // once per shape.
            if (shapes[i]->userData != nullptr)
                colliders.push_back(static_cast<Collider*>(shapes[i]->userData));
        }
    }
}

// Stops at the first shape that is not a trigger. An actor with triggers only, or with no shapes,
// has no solid volume to derive inertia from.
bool HasSolidShape(const physicskit::RigidDynamic& actor)
{
    physicskit::Shape* shapes[kShapeBatch];
    const uint32_t count = actor.getNbShapes();
    for (uint32_t start = 0; start < count; start += kShapeBatch)
    {
        const uint32_t got = actor.getShapes(shapes, kShapeBatch, start);
        for (uint32_t i = 0; i < got; ++i)
        {
            if ((shapes[i]->getFlags() & physicskit::kShapeTrigger) == 0)
                return true;
        }
    }
    return false;
}
} // namespace

// Starts without an actor; AwakeAfterLoad creates it once the settings are loaded.
Rigidbody::Rigidbody(MemoryLabel label, CreationMode mode) : Component(label, mode), m_DepthListNode(this) {}

Rigidbody::~Rigidbody()
{
    DestroyActor(false);
}

void Rigidbody::RegisterClass()
{
    RegisterBaseClassIfNeeded(Component::kClassID);
    RegisterObjectClass(kClassID, Component::kClassID, "Rigidbody", sizeof(Rigidbody),
                        &ProduceObjectOfClass<Rigidbody>, false);
}

void Rigidbody::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kOnAnimatorMoveBuiltin, &HandleAnimatorMove,
                           kMessageParameterAnimatorMove);
}

template <class TransferFunction> void Rigidbody::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    // Raised to 2 when the single freeze flag became a mask of constraints; the branch for version
    // 1 and below depends on it.
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", kSettingMetaFlags);
    transfer.Transfer(m_Drag, "m_Drag", kSettingMetaFlags);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", kSettingMetaFlags);
    transfer.Transfer(m_UseGravity, "m_UseGravity", kSettingMetaFlags);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // The order of the transfers and this alignment after the small fields are part of the stored
    // layout, so moving a line changes how existing data is read.
    transfer.Align();
    bool converted = false;
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        // Older data has only a flag that froze rotation as a whole: true becomes kFreezeRotation,
        // false becomes 0. The regular m_Constraints read is then skipped, as that data has no
        // such field to read.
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

// ---------------------------------------------------------------------------
// The actor.

void Rigidbody::CreateActor(bool inScene)
{
    physicskit::Physics* physics = GetPhysicsObject();
    physicskit::Scene* scene = GetPhysicsScene();
    if (physics == nullptr || scene == nullptr)
        return;
    // An actor already on the right side of the scene boundary is kept, which lets callers ask
    // repeatedly without losing state.
    if (m_Actor != nullptr && m_InScene == inScene)
        return;
    physicskit::RigidDynamic* actor = physics->createRigidDynamic(physicskit::Transform());
    if (actor == nullptr)
        return;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    actor->setSolverIterationCounts(
        manager != nullptr ? static_cast<uint32_t>(manager->GetSolverIterationCount()) : 6u, 1);
    actor->setSleepThreshold(manager != nullptr ? manager->GetSleepThreshold() : 0.005f);
    // Lets kit callbacks get back to the Rigidbody; CastFilter::preFilter relies on it.
    actor->userData = this;

    // Replaces an existing actor. All state that the actor alone holds has to be read before
    // DestroyActor releases it.
    if (physicskit::RigidDynamic* old = m_Actor)
    {
        const physicskit::Transform pose = old->getGlobalPose();
        const physicskit::Transform cmass = old->getCMassLocalPose();
        const physicskit::Vec3 inertia = old->getMassSpaceInertiaTensor();
        const Vector3f velocity = ToEngine(old->getLinearVelocity());
        const Vector3f angularVelocity = ToEngine(old->getAngularVelocity());
        uint32_t positionIterations = 0, velocityIterations = 0;
        old->getSolverIterationCounts(positionIterations, velocityIterations);
        const float sleepThreshold = old->getSleepThreshold();
        // Reattaching makes the colliders rebuild their shapes with this body excluded, at a
        // moment when m_Actor is null; the new actor is stored only afterwards.
        DestroyActor(true);
        m_Actor = actor;
        m_InScene = inScene;
        m_Actor->setGlobalPose(pose, false);
        // The mass pose combines two independent settings: its rotation belongs to the inertia
        // tensor and its position to the centre of mass. Each half is restored only if it was set
        // by hand, and the other half is taken from the new actor.
        if (!m_InertiaAutomatic)
        {
            m_Actor->setCMassLocalPose(physicskit::Transform{cmass.q, m_Actor->getCMassLocalPose().p});
            m_Actor->setMassSpaceInertiaTensor(inertia);
        }
        if (!m_CenterOfMassAutomatic)
            m_Actor->setCMassLocalPose(physicskit::Transform{m_Actor->getCMassLocalPose().q, cmass.p});
        // Goes through the setters, so components on frozen axes are zeroed and not carried over.
        SetVelocity(velocity);
        SetAngularVelocity(angularVelocity);
        m_Actor->setSolverIterationCounts(positionIterations, 1);
        m_Actor->setSleepThreshold(sleepThreshold);
        ApplyAllSettings();
    }
    else
    {
        m_Actor = actor;
        m_InScene = inScene;
        // Unit inertia is a starting value until UpdateMassAndInertia can derive one from solid
        // shapes.
        m_Actor->setMassSpaceInertiaTensor(physicskit::Vec3{1.0f, 1.0f, 1.0f});
        m_Actor->setMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        m_Actor->setActorFlag(physicskit::kActorDisableGravity, !m_UseGravity);
        m_Actor->setRigidBodyFlag(physicskit::kRigidBodyKinematic, m_IsKinematic);
    }
    // An actor outside the scene still exists and keeps pose, mass and velocity. Only an actor in
    // the scene gets the message flags, which decide what its shapes report.
    if (m_InScene)
    {
        scene->addActor(*m_Actor);
        if (GameObject* gameObject = GetGameObjectPtr())
            SetSupportedMessages(gameObject->GetSupportedMessages());
    }
    // Has to follow the assignments of m_Actor and m_InScene, since it decides from both.
    UpdateInterpolationNode();
}

// Releases the actor and resets what depends on it. Called again without an actor, as from the
// destructor after CleanupBeforeDestroy, it repeats only the bookkeeping at the end.
void Rigidbody::DestroyActor(bool reattachColliders)
{
    if (m_Actor != nullptr)
    {
        // A vehicle of the actor goes with it, so the kit keeps no released actor.
        if (m_VehicleIndex >= 0)
            PhysicsManager::RemoveVehicle(*this);
        // The shapes leave the actor first, so no collider keeps one the kit frees.
        dynamic_array<Collider*> colliders(kMemTempAlloc);
        // Collected before any cleanup, because Cleanup takes shapes off the actor and would upset
        // a walk over them. The same list then serves to reattach the colliders.
        CollectColliders(*m_Actor, colliders);
        for (Collider* collider : colliders)
            collider->Cleanup();
        // The actor leaves its scene before release, so the scene does not hold on to a freed one.
        // An actor kept outside the scene has none to leave.
        if (physicskit::Scene* scene = m_Actor->getScene())
            scene->removeActor(*m_Actor, true);
        m_Actor->release();
        m_Actor = nullptr;
        m_InScene = false;
        if (reattachColliders)
        {
            for (Collider* collider : colliders)
                collider->RecreateExcluding(this);
        }
    }
    m_InScene = false;
    UpdateInterpolationNode();
    // The shapes built with the old values are gone, so nothing is left to rebuild. Marking the
    // current values as applied keeps the next setter call from recreating colliders needlessly.
    m_AppliedCollisionDetection = m_CollisionDetection;
    m_AppliedDetectCollisions = m_DetectCollisions;
    m_DepthListNode.RemoveFromList();
}

void Rigidbody::ApplyAllSettings()
{
    // Kinematic first: the others depend on it.
    SetIsKinematic(m_IsKinematic);
    SetMass(m_Mass);
    SetDrag(m_Drag);
    SetAngularDrag(m_AngularDrag);
    SetUseGravity(m_UseGravity);
    SetCollisionDetectionMode(m_CollisionDetection);
    SetDetectCollisions(m_DetectCollisions);
    SetConstraints(m_Constraints);
}

void Rigidbody::AwakeAfterLoad(int awakeMode)
{
    Component::AwakeAfterLoad(awakeMode);
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    CreateActor(active);
    // With bit 0 of the awake mode set, the settings are not pushed again; a newly created actor
    // already has the basic ones from CreateActor.
    if (m_Actor != nullptr && (awakeMode & 1) == 0)
        ApplyAllSettings();
    UpdateInterpolationNode();
    // The pose comes after the settings because SetPoseFromTransform needs the final kinematic
    // state to decide whether to set a kinematic target.
    if (active)
        SetPoseFromTransform();
    if (!m_IsKinematic)
        m_Flags &= static_cast<uint8_t>(~kKinematicPoseFromTransform);
    // Bit 3 asks the colliders of the whole hierarchy to rebuild, which has to wait until the
    // actor they attach to exists.
    if ((awakeMode & 8) != 0 && gameObject != nullptr)
    {
        MessageData data;
        gameObject->GetTransform().DispatchMessageToHierarchy(kForceRecreateCollider, data);
    }
    RefreshDepthListEntry();
}

void Rigidbody::RefreshDepthListEntry()
{
    // Unlinked first, so a call after a change of depth moves the entry, and a body outside the
    // scene ends up in no list.
    m_DepthListNode.RemoveFromList();
    GameObject* gameObject = GetGameObjectPtr();
    if (!m_InScene || gameObject == nullptr)
        return;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetRigidbodyDepth(gameObject->GetTransform().GetDepth(), m_DepthListNode);
}

void Rigidbody::CleanupBeforeDestroy()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        // The manager must drop its trigger pairs and reports while this body and its actor still
        // exist; later they would refer to a dead object.
        manager->RemoveTriggerPairsForRigidbody(*this);
        manager->ForgetReportsOf(*this);
    }
    DestroyActor(false);
    Component::CleanupBeforeDestroy();
}

void Rigidbody::CheckConsistency()
{
    Component::CheckConsistency();
    if (m_Mass < kMinimumMass)
        m_Mass = kMinimumMass;
}

void Rigidbody::Reset()
{
    Component::Reset();
    // With an actor the defaults go through setters or direct actor calls, so fields and actor
    // change together. Without one, plain assignments do, and CreateActor picks them up later.
    if (m_Actor != nullptr)
    {
        SetMass(1.0f);
        m_AngularDrag = 0.05f;
        m_Drag = 0.0f;
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        SetConstraints(0);
        SetIsKinematic(false);
        WakeUp();
        SetUseGravity(true);
        SetCollisionDetectionMode(kDiscrete);
    }
    else
    {
        m_Drag = 0.0f;
        m_Constraints = 0;
        m_Mass = 1.0f;
        m_AngularDrag = 0.05f;
        m_IsKinematic = false;
        m_UseGravity = true;
        // Setting the applied value as well records that no shape needs rebuilding.
        m_CollisionDetection = m_AppliedCollisionDetection = kDiscrete;
        m_DetectCollisions = m_AppliedDetectCollisions = true;
    }
    m_Interpolate = kNoInterpolation;
    UpdateInterpolationNode();
}

void Rigidbody::Deactivate(int deactivateMode)
{
    Component::Deactivate(deactivateMode);
    // The body's trigger pairs are dropped while its actor is still in place, before CreateActor
    // replaces it.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RemoveTriggerPairsForRigidbody(*this);
    // In every mode but 2 the body continues with an actor outside the scene that takes over pose
    // and velocity, so a later activation can resume from them.
    if (deactivateMode != 2)
        CreateActor(false);
    m_DepthListNode.RemoveFromList();
}

void Rigidbody::SetSupportedMessages(int supportedMessages)
{
    if (m_Actor == nullptr)
        return;
    // Pairs that already exist have to be promoted here, because the new flags below only reach
    // the shapes.
    if ((supportedMessages & kTriggerStayMessageBit) != 0)
    {
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->PromoteTriggerPairsForRigidbody(*this);
    }
    const uint32_t pairFlags = Collider::PairFlagsFromMessages(supportedMessages);
    physicskit::Shape* shapes[kShapeBatch];
    const uint32_t count = m_Actor->getNbShapes();
    for (uint32_t start = 0; start < count; start += kShapeBatch)
    {
        const uint32_t got = m_Actor->getShapes(shapes, kShapeBatch, start);
        for (uint32_t i = 0; i < got; ++i)
        {
            physicskit::FilterData data = shapes[i]->getSimulationFilterData();
            // Keeps the low byte and replaces everything above it, so flags of messages no longer
            // wanted disappear. A word0 of 0x0305 combined with flags of 0x0400 becomes 0x0405.
            data.word0 = (data.word0 & 0xFFu) | pairFlags;
            shapes[i]->setSimulationFilterData(data);
        }
    }
}

void Rigidbody::RecreateAttachedColliders()
{
    if (m_Actor == nullptr)
        return;
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    // Recreating a collider changes the actor's shapes, so the list is completed before the first
    // call.
    CollectColliders(*m_Actor, colliders);
    for (Collider* collider : colliders)
        collider->Recreate();
}

// Brings the interpolation record in line with the current state and can be called at any time:
// the record exists only while interpolation is chosen and an actor is in the scene. If the
// manager is absent nothing is made, and a later call tries again.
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

void Rigidbody::SetInterpolation(Interpolation mode)
{
    m_Interpolate = mode;
    UpdateInterpolationNode();
}

// ---------------------------------------------------------------------------
// Mass, inertia and constraints.

void Rigidbody::UpdateMassAndInertia()
{
    if (m_Actor == nullptr)
        return;
    // For a kinematic body only the mass is set; its inertia is computed when SetIsKinematic makes
    // it dynamic and calls here again.
    if (m_IsKinematic)
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    if (HasSolidShape(*m_Actor))
    {
        // Read beforehand, because the computation below overwrites both the mass pose and the
        // inertia.
        const physicskit::Transform cmass = m_Actor->getCMassLocalPose();
        const physicskit::Vec3 inertia = m_Actor->getMassSpaceInertiaTensor();
        // Derives inertia from the solid shapes, around the given centre if one was set by hand.
        // If the kit cannot do it, at least the mass is applied.
        if (!physicskit::RigidBodyExt::setMassAndUpdateInertia(*m_Actor, m_Mass,
                                                               m_CenterOfMassAutomatic ? nullptr : &cmass.p))
            m_Actor->setMass(m_Mass);
        // Inertia set by hand wins over the computed one: tensor and rotation are put back, while
        // the position of the centre keeps its new value.
        if (!m_InertiaAutomatic)
        {
            m_Actor->setCMassLocalPose(physicskit::Transform{cmass.q, m_Actor->getCMassLocalPose().p});
            m_Actor->setMassSpaceInertiaTensor(inertia);
        }
    }
    else
    {
        // Without solid shapes there is no volume to compute from, so the centre goes to the
        // body's origin and the inertia to 1 on each axis.
        m_Actor->setMass(m_Mass);
        m_Actor->setCMassLocalPose(physicskit::Transform{m_Actor->getCMassLocalPose().q, physicskit::Vec3()});
        m_Actor->setMassSpaceInertiaTensor(physicskit::Vec3{1.0f, 1.0f, 1.0f});
    }
    // Must come last: the steps above may have given frozen rotation axes a nonzero inertia again.
    if (m_Constraints != 0)
        ApplyConstraints();
}

// Holds the body on its frozen axes. Position is pinned by moving the centre of mass back to where
// the Transform puts it, rotation by taking inertia and spin away on the axis.
void Rigidbody::ApplyConstraints()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (m_Actor == nullptr || gameObject == nullptr)
        return;
    const Transform& transform = gameObject->GetTransform();
    const physicskit::Transform pose = m_Actor->getGlobalPose();
    const physicskit::Transform cmass = m_Actor->getCMassLocalPose();
    const Vector3f localCentre = ToEngine(cmass.p);
    const Quaternionf actorRotation = ToEngine(pose.q);
    // The centre of mass is compared and not the origin, because the body turns about it. The
    // origin may swing around a pinned centre.
    const Vector3f fromTransform =
        transform.GetPosition() + RotateVectorByQuat(transform.GetRotation(), localCentre);
    const Vector3f fromActor = ToEngine(pose.p) + RotateVectorByQuat(actorRotation, localCentre);

    Vector3f centre = fromActor;
    Vector3f velocity = ToEngine(m_Actor->getLinearVelocity());
    for (int axis = 0; axis < 3; ++axis)
    {
        if ((m_Constraints & (kFreezePositionX << axis)) == 0)
            continue;
        // Frozen axes take the Transform's value, the others keep the actor's. With local centre
        // 0, the Transform at (0, 5, 0), the actor at (0, 4.9, 1) and Y frozen, the result is (0,
        // 5, 1). The cast is needed as Axis wants a mutable reference; the value is only read.
        Axis(centre, axis) = Axis(const_cast<Vector3f&>(fromTransform), axis);
        Axis(velocity, axis) = 0.0f;
    }
    if (!m_IsKinematic && (m_Constraints & kFreezePosition) != 0)
        m_Actor->setLinearVelocity(ToKit(velocity), false);

    if ((m_Constraints & kFreezeRotation) != 0)
    {
        // Inertia is given in the mass frame, so the angular velocity is turned into that frame,
        // cleared there and turned back. The rotation bits therefore select mass-frame axes here,
        // not world axes.
        const Quaternionf massFrame = actorRotation * ToEngine(cmass.q);
        Vector3f spin = RotateVectorByQuat(Inverse(massFrame), ToEngine(m_Actor->getAngularVelocity()));
        Vector3f inertia = ToEngine(m_Actor->getMassSpaceInertiaTensor());
        bool changed = false;
        for (int axis = 0; axis < 3; ++axis)
        {
            // An axis whose inertia is already zero is skipped, so repeated calls leave the
            // angular velocity alone.
            if ((m_Constraints & (kFreezeRotationX << axis)) == 0 || !(Axis(inertia, axis) > 0.0f))
                continue;
            Axis(inertia, axis) = 0.0f;
            Axis(spin, axis) = 0.0f;
            changed = true;
        }
        if (changed)
        {
            m_Actor->setMassSpaceInertiaTensor(ToKit(inertia));
            if (!m_IsKinematic)
                m_Actor->setAngularVelocity(ToKit(RotateVectorByQuat(massFrame, spin)), false);
        }
    }
    // Inverts the calculation of the centre with the same rotation and local centre, to get the
    // origin that puts the centre where it was pinned.
    const Vector3f origin = centre - RotateVectorByQuat(actorRotation, localCentre);
    m_Actor->setGlobalPose(physicskit::Transform{pose.q, ToKit(origin)}, false);
}

// ---------------------------------------------------------------------------
// Messages.

void Rigidbody::TransformChanged(uint32_t changeBits)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (m_Actor == nullptr || gameObject == nullptr)
        return;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // While the manager's GetColliderTransformMessages is false, an awake dynamic body ignores
    // Transform changes and keeps the simulated pose. Kinematic and sleeping bodies always accept
    // them.
    if (!m_IsKinematic && manager != nullptr && !manager->GetColliderTransformMessages() &&
        !m_Actor->isSleeping())
        return;
    const Transform& transform = gameObject->GetTransform();
    physicskit::Transform pose = m_Actor->getGlobalPose();
    const bool position = (changeBits & kPositionChanged) != 0;
    const bool rotation = (changeBits & kRotationChanged) != 0;
    const bool scale = (changeBits & kScaleChanged) != 0;
    // A scale change takes the whole pose. Otherwise only the changed part is copied, so a pure
    // rotation leaves the actor's simulated position as it is.
    if ((position && rotation) || scale)
    {
        pose.p = ToKit(transform.GetPosition());
        pose.q = ToKit(transform.GetRotation());
    }
    else if (rotation)
    {
        pose.q = ToKit(transform.GetRotation());
    }
    else if (position)
    {
        pose.p = ToKit(transform.GetPosition());
    }
    else
    {
        return;
    }

    if (m_IsKinematic)
    {
        // With kOnlyKinematicTarget set, the body is not placed at once and only receives the
        // target below.
        if ((changeBits & kOnlyKinematicTarget) == 0)
            m_Actor->setGlobalPose(pose);
        physicskit::Transform target;
        // Starting from the pending target keeps its other half: a change of position alone must
        // not discard a rotation that was already requested.
        if (!m_Actor->getKinematicTarget(target))
            target = m_Actor->getGlobalPose();
        if ((position && rotation) || scale)
            target = pose;
        else if (rotation)
            target.q = pose.q;
        else
            target.p = pose.p;
        m_Actor->setKinematicTarget(target);
        // Records that the target came from the Transform; MovePosition and MoveRotation clear the
        // bit when they set one.
        m_Flags |= kKinematicPoseFromTransform;
        return;
    }
    m_Actor->setGlobalPose(pose);
    if (m_InterpolationInfo != nullptr)
        m_InterpolationInfo->disabled = 1;
}

void Rigidbody::ApplyRootMotion(RootMotionData& motion)
{
    // The data is shared through the message, so didApply ensures that the same motion is not
    // applied twice.
    if (m_Actor == nullptr || motion.didApply)
        return;
    const physicskit::Transform pose = m_Actor->getGlobalPose();
    if (m_IsKinematic)
    {
        MovePosition(ToEngine(pose.p) + motion.deltaPosition);
        MoveRotation(motion.targetRotation);
    }
    else
    {
        const TimeManager* time = GetTimeManagerPtr();
        // Turns the frame's displacement into a velocity: 0.1 units at an inverse delta of 60 are
        // 6 units per second. Without a time manager the animation contributes none.
        const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
        const Quaternionf rotation = ToEngine(pose.q);
        const Quaternionf toLocal = Inverse(rotation);
        const Vector3f current = RotateVectorByQuat(toLocal, ToEngine(m_Actor->getLinearVelocity()));
        Vector3f desired = RotateVectorByQuat(toLocal, motion.deltaPosition * inverseDelta);
        // Blends the vertical velocity in the body's own frame. A weight of 1 keeps the simulated
        // value and 0 takes the animated one; with 0.25, a current -4 and a desired 2 it is 0.25 *
        // -4 + 0.75 * 2 = 0.5.
        desired.y = motion.gravityWeight * current.y + (1.0f - motion.gravityWeight) * desired.y;
        if ((m_Actor->getActorFlags() & physicskit::kActorDisableGravity) == 0)
        {
            if (const PhysicsManager* manager = GetPhysicsManagerPtr())
                AddForce(manager->GetGravity() * (motion.gravityWeight - 1.0f), kForce);
        }
        SetVelocity(RotateVectorByQuat(rotation, desired));
        const Quaternionf& target = motion.targetRotation;
        // A rotation that is not finite or not close to unit length is reported and left out; the
        // velocity set above stays.
        if (IsFinite(target.x) && IsFinite(target.y) && IsFinite(target.z) && IsFinite(target.w) &&
            std::fabs(Magnitude(target) - 1.0f) < 0.01f)
            m_Actor->setGlobalPose(physicskit::Transform{ToKit(target), m_Actor->getGlobalPose().p});
        else
            ErrorStringObject("Rotation quaternions must be unit length.", GetInstanceID());
    }
    // Set in both branches, even if the rotation was refused.
    motion.didApply = true;
}

// ---------------------------------------------------------------------------
// Settings.

void Rigidbody::SetMass(float mass)
{
    // Zero and negative masses become 1e-7, so the kit is not given a mass of zero. Wheels and
    // actor below both use the clamped value.
    m_Mass = std::clamp(mass, kMinimumMass, kMaximumMass);
    // Wheels depend on the mass independently of the actor, so this precedes the check for one.
    if (m_Wheels != nullptr)
        WheelSupport::UpdateSprungMasses(*m_Wheels, m_Mass);
    if (m_Actor == nullptr)
        return;
    // Automatic inertia scales with the mass and is recomputed; a tensor set by hand stays as it
    // is.
    if (m_InertiaAutomatic)
        UpdateMassAndInertia();
    else
        m_Actor->setMass(m_Mass);
}

void Rigidbody::SetWheelData(WheelSupport::WheelData* wheels)
{
    // Null detaches the wheels. New data gets its sprung masses at once, as the mass may have been
    // set long before.
    m_Wheels = wheels;
    if (m_Wheels != nullptr)
        WheelSupport::UpdateSprungMasses(*m_Wheels, m_Mass);
}

float Rigidbody::GetMass() const
{
    return m_Actor != nullptr ? m_Actor->getMass() : m_Mass;
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

void Rigidbody::SetUseGravity(bool use)
{
    m_UseGravity = use;
    if (m_Actor == nullptr)
        return;
    if (use)
        m_Actor->wakeUp();
    m_Actor->setActorFlag(physicskit::kActorDisableGravity, !use);
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Actor == nullptr)
        return;
    // Compares with the actor's flag and not the field, which was just overwritten. A new actor
    // that already has the right flag skips the costly rebuild.
    const bool current = (m_Actor->getRigidBodyFlags() & physicskit::kRigidBodyKinematic) != 0;
    if (current == kinematic)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    auto recreateColliders = [&]
    {
        if (m_InScene && gameObject != nullptr)
        {
            MessageData data;
            gameObject->GetTransform().DispatchMessageToHierarchy(kForceRecreateCollider, data);
        }
    };
    // In both directions the colliders are rebuilt while the actor is kinematic: after the flag is
    // set, but before it is cleared. The field already holds the new value, so collider code that
    // asks the body sees the coming state.
    if (kinematic)
    {
        m_Actor->setRigidBodyFlag(physicskit::kRigidBodyKinematic, true);
        recreateColliders();
    }
    else
    {
        recreateColliders();
        m_Actor->setRigidBodyFlag(physicskit::kRigidBodyKinematic, false);
    }
    UpdateInterpolationNode();
    // Called directly because UpdateMassAndInertia returns early for a kinematic body and would
    // not get to the constraints.
    if (m_Constraints != 0)
        ApplyConstraints();
    UpdateMassAndInertia();
    // Reads back what the kit accepted, so the field cannot disagree with the actor.
    m_IsKinematic = (m_Actor->getRigidBodyFlags() & physicskit::kRigidBodyKinematic) != 0;
    m_Flags &= static_cast<uint8_t>(~kKinematicPoseFromTransform);
    if (!m_IsKinematic)
        WakeUp();
}

void Rigidbody::SetConstraints(int constraints)
{
    if (constraints == m_Constraints)
        return;
    // True if a bit is lost: going from binary 110 to 010 leaves 100. A body that gains freedom is
    // woken so that it can move again; added constraints alone wake nothing.
    const bool removed = (m_Constraints & ~constraints) != 0;
    m_Constraints = constraints;
    if (m_Actor == nullptr)
        return;
    if (removed)
        WakeUp();
    // Runs with the new mask already stored, because the constraints are applied from the field.
    UpdateMassAndInertia();
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    m_CollisionDetection = mode;
    // The applied value is what the existing shapes were built with. Only a difference is worth
    // rebuilding all attached colliders.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_AppliedCollisionDetection = mode;
    RecreateAttachedColliders();
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    m_DetectCollisions = detect;
    if (detect == m_AppliedDetectCollisions)
        return;
    m_AppliedDetectCollisions = detect;
    RecreateAttachedColliders();
}

Vector3f Rigidbody::ZeroFrozenAxes(const Vector3f& vector, int firstBit) const
{
    Vector3f result = vector;
    for (int axis = 0; axis < 3; ++axis)
    {
        // The first bit is the one for X, with Y and Z in the next two. A vector (1, 2, 3) with X
        // and Z frozen becomes (0, 2, 0).
        if ((m_Constraints & (firstBit << axis)) != 0)
            Axis(result, axis) = 0.0f;
    }
    return result;
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setLinearVelocity(ToKit(ZeroFrozenAxes(velocity, kFreezePositionX)));
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setAngularVelocity(ToKit(ZeroFrozenAxes(velocity, kFreezeRotationX)));
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? ToEngine(m_Actor->getLinearVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? ToEngine(m_Actor->getAngularVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    if (m_Actor == nullptr)
        return;
    // Written to the actor first, since UpdateMassAndInertia reads the centre back from there once
    // the automatic flag is off.
    m_Actor->setCMassLocalPose(physicskit::Transform{m_Actor->getCMassLocalPose().q, ToKit(center)});
    m_CenterOfMassAutomatic = false;
    UpdateMassAndInertia();
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? ToEngine(m_Actor->getCMassLocalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    // The rotation of the mass pose belongs to the inertia, so only that half is replaced, and
    // automatic inertia ends to keep later mass changes from overwriting it.
    m_Actor->setCMassLocalPose(physicskit::Transform{ToKit(rotation), m_Actor->getCMassLocalPose().p});
    m_InertiaAutomatic = false;
}

Quaternionf Rigidbody::GetInertiaTensorRotation() const
{
    return m_Actor != nullptr ? ToEngine(m_Actor->getCMassLocalPose().q) : Quaternionf::identity();
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    m_InertiaAutomatic = false;
    if (m_Actor == nullptr)
        return;
    // Written so that a component that is not a number fails as well and is refused.
    if (tensor.x > kMinimumInertia && tensor.y > kMinimumInertia && tensor.z > kMinimumInertia)
        m_Actor->setMassSpaceInertiaTensor(ToKit(tensor));
    else
        ErrorStringObject("Inertia tensor must be larger then zero in all coordinates.", GetInstanceID());
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_Actor != nullptr ? ToEngine(m_Actor->getMassSpaceInertiaTensor()) : Vector3f(1.0f, 1.0f, 1.0f);
}

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    // Bodies outside the scene and kinematic ones take no forces, and a zero vector returns before
    // it reaches the kit.
    if (m_Actor == nullptr || !m_InScene || m_IsKinematic ||
        (force.x == 0.0f && force.y == 0.0f && force.z == 0.0f))
        return;
    switch (mode)
    {
    case kImpulse:
        m_Actor->addForce(ToKit(force), physicskit::kImpulse);
        break;
    case kVelocityChange:
        // Multiplying by the mass cancels the division the kit does: a change of 2 on a mass of 3
        // is an impulse of 6 and yields a velocity change of 2. Acceleration works the same way
        // with a continuous force.
        m_Actor->addForce(ToKit(force * m_Actor->getMass()), physicskit::kImpulse);
        break;
    case kAcceleration:
        m_Actor->addForce(ToKit(force * m_Actor->getMass()), physicskit::kForce);
        break;
    // An unknown mode is treated as a plain force.
    default:
        m_Actor->addForce(ToKit(force), physicskit::kForce);
        break;
    }
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    physicskit::Transform pose = m_Actor->getGlobalPose();
    if (m_IsKinematic)
    {
        physicskit::Transform target;
        // Begins with the pending target, or the current pose if there is none, so that a rotation
        // requested earlier is kept and only the position changes.
        if (!m_Actor->getKinematicTarget(target))
            target = pose;
        target.p = ToKit(position);
        m_Actor->setKinematicTarget(target);
        m_Flags &= static_cast<uint8_t>(~kKinematicPoseFromTransform);
    }
    else if (m_InterpolationInfo != nullptr)
    {
        m_InterpolationInfo->disabled = 1;
    }
    pose.p = ToKit(position);
    m_Actor->setGlobalPose(pose);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    // Lengths within 0.01 of 1 pass, so 0.995 is accepted and 1.02 refused. The check precedes
    // every change, so a refused rotation leaves the body untouched.
    if (!IsFinite(rotation.x) || !IsFinite(rotation.y) || !IsFinite(rotation.z) || !IsFinite(rotation.w) ||
        !(std::fabs(Magnitude(rotation) - 1.0f) < 0.01f))
    {
        ErrorStringObject("Rotation quaternions must be unit length.", GetInstanceID());
        return;
    }
    physicskit::Transform pose = m_Actor->getGlobalPose();
    if (m_IsKinematic)
    {
        physicskit::Transform target;
        if (!m_Actor->getKinematicTarget(target))
            target = pose;
        // Only the rotation is replaced; after MovePosition, as in ApplyRootMotion, the requested
        // position stays in place.
        target.q = ToKit(rotation);
        m_Actor->setKinematicTarget(target);
        m_Flags &= static_cast<uint8_t>(~kKinematicPoseFromTransform);
    }
    else if (m_InterpolationInfo != nullptr)
    {
        m_InterpolationInfo->disabled = 1;
    }
    pose.q = ToKit(rotation);
    m_Actor->setGlobalPose(pose);
}

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? ToEngine(m_Actor->getGlobalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? ToEngine(m_Actor->getGlobalPose().q) : Quaternionf::identity();
}

bool Rigidbody::IsSleeping() const
{
    // A body without an actor counts as asleep.
    return m_Actor == nullptr || m_Actor->isSleeping();
}

void Rigidbody::Sleep()
{
    if (m_Actor != nullptr)
        m_Actor->putToSleep();
}

void Rigidbody::WakeUp()
{
    // Kinematic bodies and those outside the scene are left alone, so callers need not check
    // first.
    if (m_Actor != nullptr && m_InScene && !m_IsKinematic)
        m_Actor->wakeUp();
}

void Rigidbody::SetPoseFromTransform()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (m_Actor == nullptr || gameObject == nullptr)
        return;
    const Transform& transform = gameObject->GetTransform();
    const physicskit::Transform pose{ToKit(transform.GetRotation()), ToKit(transform.GetPosition())};
    m_Actor->setGlobalPose(pose);
    if (m_InterpolationInfo != nullptr)
        m_InterpolationInfo->disabled = 1;
    if (m_IsKinematic && m_InScene)
    {
        // The target is set along with the pose, so that an older target cannot pull the body back
        // in the next step.
        m_Actor->setKinematicTarget(pose);
        m_Flags |= kKinematicPoseFromTransform;
    }
}
