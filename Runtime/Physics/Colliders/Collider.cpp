/*
 * Ties a collider component to one kit shape, held in m_Shape, which is null while the collider
 * has none. A derived class builds its geometry in Create and hands it to CreateShape, which puts
 * the shape on the actor of the nearest active rigidbody up the hierarchy or, failing that, on a
 * static actor of the collider's own. Every later change depends on which of the two it is: a
 * shape on a body is moved by its local pose, a static one by moving its actor. Layer, message
 * flags and the collider's address travel in the shape's filter words, so they have to be
 * rewritten when they change. Cleanup undoes either arrangement and clears m_Shape, after which
 * CreateIfNeeded may build anew.
 */
#include "Runtime/Physics/Colliders/Collider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/MathUtilities.h"
#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr uint32_t kSettingMetaFlags = kShowInInspectorFlag;
constexpr uint32_t kEnabledMetaFlags = kBooleanFieldFlag | kHiddenFieldFlag;
constexpr int kCollisionStayMessageBit = 1 << 0;
constexpr int kCollisionEnterExitMessageBit = 1 << 1;
constexpr uint32_t kStaticActorBit = 1;
constexpr uint32_t kDynamicActorBit = 2;
constexpr uint32_t kContinuousBit = 4;
// This includes kContinuousBit (12 = 4 + 8), so a test for that bit finds both continuous modes.
constexpr uint32_t kContinuousDynamicBits = 12;
constexpr uint32_t kCollisionsOffBit = 16;
// The largest finite float, used by Raycast in place of infinity.
constexpr float kMaxQueryDistance = 3.4028235e38f;

struct ColliderClassRegistration
{
    ColliderClassRegistration()
    {
        InstallPlayerClassCallbacks(Collider::kClassID, &Collider::RegisterClass, &Collider::InitializeClass,
                                    nullptr, nullptr);
    }
} s_ColliderClassRegistration;

void HandleLayersChanged(Object* receiver, int32_t, MessageData&)
{
    // The cast relies on InitializeClass registering these handlers under Collider's class ID, so
    // that the receiver is a Collider.
    static_cast<Collider*>(receiver)->UpdateLayer();
}

void HandleForceRecreate(Object* receiver, int32_t, MessageData&)
{
    Collider& collider = *static_cast<Collider*>(receiver);
    GameObject* gameObject = collider.GetGameObjectPtr();
    // An inactive or disabled collider must stay without a shape, so the request is dropped for
    // it.
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && collider.GetEnabled())
        collider.Create(nullptr);
}

void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Collider*>(receiver)->TransformChanged(static_cast<uint32_t>(data.value));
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

void RemoveTriggerPairs(const Collider& collider)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RemoveTriggerPairsForCollider(collider);
}

bool IsDynamicAndSimulated(const physicskit::RigidActor& actor)
{
    if (actor.getType() != physicskit::ActorType::kRigidDynamic)
        return false;
    const physicskit::RigidDynamic& dynamic = static_cast<const physicskit::RigidDynamic&>(actor);
    // A kinematic body is dynamic by type but is not moved by forces, so it does not count here.
    return (dynamic.getRigidBodyFlags() & physicskit::kRigidBodyKinematic) == 0;
}

uint32_t AddressLow(const void* address)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
}
uint32_t AddressHigh(const void* address)
{
    // Widened to 64 bits before the shift, since shifting a 32-bit value by 32 is undefined.
    // Address 0x7F1234567890 splits into high 0x7F12 and low 0x34567890.
    return static_cast<uint32_t>(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address)) >> 32);
}
} // namespace

Collider::Collider(MemoryLabel label, CreationMode mode)
    : Component(label, mode), m_Shape(nullptr), m_IsTrigger(false), m_Enabled(true),
      m_IgnoredColliders(kMemPhysics), m_ContactOffset(0.0f)
{
    // The default is read once, at construction; without a manager the offset stays 0.
    if (const PhysicsManager* manager = GetPhysicsManagerPtr())
        m_ContactOffset = manager->GetDefaultContactOffset();
}

// The call is qualified because the derived part is already destroyed when this runs, so no
// override could be reached.
Collider::~Collider()
{
    // A collider destroyed without deactivation must not leave its shape behind.
    if (m_Shape != nullptr)
        Collider::Cleanup();
}

void Collider::RegisterClass()
{
    RegisterBaseClassIfNeeded(Component::kClassID);
    // No producer is given, unlike the derived classes, which pass ProduceObjectOfClass.
    RegisterObjectClass(kClassID, Component::kClassID, "Collider", sizeof(Collider), nullptr, true);
}

void Collider::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnLayersChanged, &HandleLayersChanged, kMessageParameterNone);
    RegisterMessageHandler(kClassID, kForceRecreateCollider, &HandleForceRecreate, kMessageParameterNone);
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
}

template <class TransferFunction> void Collider::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    // The order of these calls is the order of the stored data. A kind of collider that lacks a
    // material or a trigger setting has no such field at all, so changing what the Supports
    // functions answer changes its layout.
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material", kSettingMetaFlags);
    if (SupportsIsTrigger())
        transfer.Transfer(m_IsTrigger, "m_IsTrigger", kSettingMetaFlags);
    transfer.Transfer(m_Enabled, "m_Enabled", kEnabledMetaFlags);
    // The flags before this are single bytes, so the stream is brought back to its alignment for
    // whatever a derived class transfers next.
    transfer.Align();
}

ORVEX_INSTANTIATE_TRANSFER(Collider);
void Collider::TransferWrite(StreamWrite& transfer)
{
    Transfer(transfer);
}
void Collider::TransferRead(StreamRead& transfer)
{
    Transfer(transfer);
}
void Collider::TransferTypeTree(TypeTreeBuild& transfer)
{
    Transfer(transfer);
}
void Collider::TransferSwappedRead(SwappedStreamRead& transfer)
{
    Transfer(transfer);
}
void Collider::TransferConvertingRead(ConvertingRead& transfer)
{
    Transfer(transfer);
}
// The reference walk visits the material only (and the component's game object).
void Collider::TransferRemap(PPtrRemap& transfer)
{
    Component::TransferRemap(transfer);
    transfer.Transfer(m_Material, "m_Material");
}

bool Collider::IsActiveAndEnabled() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Enabled;
}

void Collider::AwakeAfterLoad(int awakeMode)
{
    Component::AwakeAfterLoad(awakeMode);
    // Loading may have switched the collider off, in which case its shape goes and nothing further
    // is applied.
    if (!IsActiveAndEnabled())
    {
        Cleanup();
        return;
    }
    // A shape that survived the load still has the old material and trigger state. A new one needs
    // neither call, as CreateShapeOnActor reads both fields. The check on SupportsMaterial avoids
    // the error SetMaterial would log.
    if (m_Shape != nullptr)
    {
        if (SupportsMaterial())
            SetMaterial(m_Material.GetInstanceID());
        SetIsTrigger(m_IsTrigger);
    }
    CreateIfNeeded();
    UpdateAttachedRigidbodyMass();
}

void Collider::CleanupBeforeDestroy()
{
    // What the manager holds about this collider is dropped before the shape and the component go,
    // so that it does not keep referring to a destroyed object.
    RemoveTriggerPairs(*this);
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->ForgetReportsOf(*this);
    Cleanup();
    Component::CleanupBeforeDestroy();
}

void Collider::Deactivate(int deactivateMode)
{
    Component::Deactivate(deactivateMode);
    RemoveTriggerPairs(*this);
    Cleanup();
    for (Collider* other : m_IgnoredColliders)
    {
        if (other != this)
            other->SetIgnoreCollision(*this, false);
    }
    m_IgnoredColliders.clear();
}

// ---------------------------------------------------------------------------
// Placement.

const Rigidbody* Collider::FindAttachedRigidbody(const Rigidbody* excluded) const
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !IsClassRegistered(Rigidbody::kClassID))
        return nullptr;
    for (Transform* transform = &gameObject->GetTransform(); transform != nullptr;
         transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObjectPtr();
        // This moves on to the parent; an inactive object does not end the search.
        if (owner == nullptr || !owner->IsActiveInHierarchy())
            continue;
        const Rigidbody* body =
            static_cast<const Rigidbody*>(owner->FindComponentByExactClassID(Rigidbody::kClassID));
        if (body != nullptr && body != excluded)
            return body;
    }
    return nullptr;
}

// Leaves m_Shape null when anything essential fails, and callers must allow for that. The shape
// goes either on a body's actor, which the body owns, or on a static actor made for this collider
// alone.
void Collider::CreateShape(const physicskit::GeometryHolder& geometry, const Rigidbody* excluded)
{
    physicskit::Physics* physics = GetPhysicsObject();
    physicskit::Scene* scene = GetPhysicsScene();
    if (physics == nullptr || scene == nullptr)
        return;
    static const char* const kNoActor =
        "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
    if (const Rigidbody* found = FindAttachedRigidbody(excluded))
    {
        Rigidbody& body = const_cast<Rigidbody&>(*found);
        body.CreateActor(true);
        physicskit::RigidDynamic* actor = body.GetActor();
        if (actor == nullptr)
        {
            ErrorStringObject(kNoActor, GetInstanceID());
            return;
        }
        const int mode = body.GetCollisionDetectionMode();
        // Modes 1 and 2 turn on continuous detection for the actor; the same mode also goes into
        // the shape's filter word, and the two have to agree.
        actor->setRigidBodyFlag(physicskit::kRigidBodyCcd, mode == 1 || mode == 2);
        CreateShapeOnActor(geometry, *actor, mode, !body.GetDetectCollisions());
        if (m_Shape == nullptr)
            return;
        Matrix4x4f matrix;
        // When the matrix is not finite the error is already logged, and the shape keeps the pose
        // it was created with.
        if (CalculateLocalPoseMatrix(body.GetGameObject().GetTransform(), matrix))
        {
            const Matrix3x3f rotation(matrix);
            m_Shape->setLocalPose(
                physicskit::Transform{ToKit(MatrixToQuaternion(rotation)), ToKit(matrix.GetPosition())});
        }
        // The mass is refitted only where the new shape can matter: a trigger has no simulation
        // flag, a kinematic body is not moved by forces, and an inertia set by hand must not be
        // overwritten.
        if (body.IsInertiaAutomatic() && (m_Shape->getFlags() & kSimulationShape) != 0 &&
            !body.GetIsKinematic())
        {
            // A centre of mass set by a script stays where it was put.
            const physicskit::Vec3 centre = actor->getCMassLocalPose().p;
            physicskit::RigidBodyExt::setMassAndUpdateInertia(
                *actor, body.GetMass(), body.IsCenterOfMassAutomatic() ? nullptr : &centre);
        }
        // The new shape needs the vehicle's index in its query filter data.
        if (body.GetVehicleIndex() >= 0)
            PhysicsManager::QueueVehicleFilterRefresh(body.GetVehicleIndex());
        return;
    }

    physicskit::RigidStatic* actor = physics->createRigidStatic(physicskit::Transform());
    if (actor == nullptr)
    {
        ErrorStringObject(kNoActor, GetInstanceID());
        return;
    }
    // CreateShapeOnActor reads userData as a Rigidbody, so null is what marks this actor as having
    // no body.
    actor->userData = nullptr;
    CreateShapeOnActor(geometry, *actor, 0, false);
    if (m_Shape == nullptr)
    {
        // Nothing else refers to this actor yet, so without the release it would be leaked.
        actor->release();
        return;
    }
    // Placed before it enters the scene, so that it is never in the scene at the origin by
    // mistake.
    UpdateStaticActorPose();
    scene->addActor(*actor);
    // Needs the finished static shape, and also lets the manager promote trigger pairs if the game
    // object now handles the message at bit 9.
    SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
}

// Stay wins over enter and exit when both are handled. The low byte of each result is zero, which
// leaves room for the layer: 0x21C00 with layer 5 makes 0x21C05.
uint32_t Collider::PairFlagsFromMessages(int supportedMessages)
{
    if ((supportedMessages & kCollisionStayMessageBit) != 0)
        return 0x21C00u;
    if ((supportedMessages & kCollisionEnterExitMessageBit) != 0)
        return 0x21400u;
    return 0;
}

// Trigger and simulation are kept exclusive, and scene queries are on in every case. Bits other
// than these three, such as visualization, pass through from the current flags.
uint32_t Collider::ComputeShapeFlags(uint32_t current, bool trigger, physicskit::GeometryType geometry,
                                     const physicskit::RigidActor& actor)
{
    if (trigger)
        return (current & ~(kSimulationShape | kSceneQueryShape | kTriggerShape)) | kSceneQueryShape |
               kTriggerShape;
    const bool meshLike = geometry == physicskit::GeometryType::kTriangleMesh ||
                          geometry == physicskit::GeometryType::kHeightField;
    uint32_t flags = current;
    // A triangle mesh or height field on a simulated body can still be found by queries but takes
    // no part in contacts. On a static or kinematic actor it keeps the simulation flag.
    if (IsDynamicAndSimulated(actor) && meshLike)
        flags &= ~kSimulationShape;
    else
        flags |= kSimulationShape;
    return (flags | kSceneQueryShape) & ~kTriggerShape;
}

// Makes the shape on the given actor and fills in everything the filters and callbacks read.
// Without a kit material it returns before touching m_Shape; a geometry type with no branch below
// leaves m_Shape null. The actor's userData must already be its Rigidbody or null.
void Collider::CreateShapeOnActor(const physicskit::GeometryHolder& geometry, physicskit::RigidActor& actor,
                                  int collisionDetectionMode, bool collisionsOff)
{
    physicskit::Material* material = ResolveKitMaterial(m_Material.GetInstanceID());
    if (material == nullptr)
        return;
    const uint32_t initialFlags = kSimulationShape | kSceneQueryShape | kVisualization;
    physicskit::Shape* shape = nullptr;
    if (geometry.type == physicskit::GeometryType::kBox)
        shape = actor.createShape(geometry.box, *material, initialFlags);
    else if (geometry.type == physicskit::GeometryType::kSphere)
        shape = actor.createShape(geometry.sphere, *material, initialFlags);
    else if (geometry.type == physicskit::GeometryType::kCapsule)
        shape = actor.createShape(geometry.capsule, *material, initialFlags);
    else if (geometry.type == physicskit::GeometryType::kConvexMesh)
        shape = actor.createShape(geometry.convexMesh, *material, initialFlags);
    else if (geometry.type == physicskit::GeometryType::kTriangleMesh)
        shape = actor.createShape(geometry.triangleMesh, *material, initialFlags);
    m_Shape = shape;
    if (shape == nullptr)
        return;
    shape->userData = this;
    const uint32_t flags = ComputeShapeFlags(shape->getFlags(), m_IsTrigger, geometry.type, actor);

    int messages = GetGameObject().GetSupportedMessages();
    const Rigidbody* body = static_cast<const Rigidbody*>(actor.userData);
    // A contact may be reported to the collider's game object or to the body's, so the flags cover
    // the messages handled by either.
    if (body != nullptr && body->GetGameObjectPtr() != nullptr)
        messages |= body->GetGameObject().GetSupportedMessages();
    physicskit::FilterData simulation;
    // Word 0 holds the pair flags above bit 7 and the layer in the low byte; words 1 and 3 hold
    // this collider's address, which FromFilterWords puts together again.
    simulation.word0 = PairFlagsFromMessages(messages) | (GetGameObject().GetLayer() & 0xFF);
    simulation.word1 = AddressLow(this);
    simulation.word3 = AddressHigh(this);
    // Word 2 describes the actor. A body in mode 2 with collisions off gets 2 + 12 + 16 = 30.
    simulation.word2 =
        actor.getType() == physicskit::ActorType::kRigidStatic ? kStaticActorBit : kDynamicActorBit;
    if (collisionDetectionMode == 1)
        simulation.word2 |= kContinuousBit;
    else if (collisionDetectionMode == 2)
        simulation.word2 |= kContinuousDynamicBits;
    if (collisionsOff)
        simulation.word2 |= kCollisionsOffBit;
    physicskit::FilterData query = simulation;
    // The query words share the layer, pair flags and address, but not the actor bits.
    query.word2 = 0;
    shape->setSimulationFilterData(simulation);
    shape->setQueryFilterData(query);
    shape->setFlags(flags);
    shape->setRestOffset(0.0f);
    shape->setContactOffset(m_ContactOffset);

    physicskit::FilterData reread = shape->getSimulationFilterData();
    reread.word2 = collisionsOff ? (reread.word2 | kCollisionsOffBit) : (reread.word2 & ~kCollisionsOffBit);
    shape->setSimulationFilterData(reread);
}

// Gives the collider's pose relative to the body: with no rotation, a body at x = 5 and a collider
// at x = 7 give x = 2. On false the matrix holds values that must not be used.
bool Collider::CalculateLocalPoseMatrix(const Transform& bodyTransform, Matrix4x4f& matrix) const
{
    Matrix4x4f world;
    GetWorldMatrix(GetGameObject().GetTransform(), world);
    // Scale is left out because it is already in the shape's geometry, and a shape's local pose
    // holds just a rotation and a position.
    matrix = bodyTransform.GetWorldToLocalMatrixNoScale();
    matrix *= world;
    for (int column = 0; column < 4; ++column)
    {
        // The fourth row of such a transform is constant, so three rows are enough to check.
        for (int row = 0; row < 3; ++row)
        {
            if (!IsFinite(matrix.Get(row, column)))
            {
                EngineString text(
                    "Infinity or NaN floating point numbers appear when calculating the transform "
                    "matrix for a Collider. ");
                text += FormatSceneHierarchyPath(this);
                ErrorStringObject(text.c_str(), GetInstanceID());
                return false;
            }
        }
    }
    return true;
}

void Collider::SetShapeLocalPose(physicskit::Shape& shape, physicskit::RigidActor& actor,
                                 const Matrix4x4f& matrix)
{
    const Matrix3x3f rotation(matrix);
    shape.setLocalPose(
        physicskit::Transform{ToKit(MatrixToQuaternion(rotation)), ToKit(matrix.GetPosition())});
    // A sleeping body would not respond to its shape having moved. Kinematic actors and those
    // outside a scene are left alone.
    if (actor.getType() == physicskit::ActorType::kRigidDynamic && actor.getScene() != nullptr &&
        IsDynamicAndSimulated(actor))
        static_cast<physicskit::RigidDynamic&>(actor).wakeUp();
}

// Moves the whole actor, so it is meant for the static actor a collider has to itself; on a body's
// actor it would move the body.
void Collider::SetStaticActorPose(const Vector3f& position, const Quaternionf& rotation)
{
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return;
    m_Shape->getActor()->setGlobalPose(physicskit::Transform{ToKit(rotation), ToKit(position)}, false);
}

void Collider::UpdateStaticActorPose()
{
    const Transform& transform = GetGameObject().GetTransform();
    SetStaticActorPose(transform.GetPosition(), transform.GetRotation());
}

void Collider::GetWorldMatrix(const Transform& transform, Matrix4x4f& matrix) const
{
    matrix.SetTR(transform.GetPosition(), transform.GetRotation());
}

void Collider::GetCentredWorldMatrix(const Transform& transform, const Vector3f& center, Matrix4x4f& matrix)
{
    // The centre goes through the full transform, while the rotation is taken as it is.
    matrix.SetTR(transform.TransformPoint(center), transform.GetRotation());
}

void Collider::UpdateCentredStaticActorPose(const Vector3f& center)
{
    const Transform& transform = GetGameObject().GetTransform();
    SetStaticActorPose(transform.TransformPoint(center), transform.GetRotation());
}

// ---------------------------------------------------------------------------
// State.

void Collider::SetMaterial(int32_t materialInstanceID)
{
    if (!SupportsMaterial())
        ErrorStringObject(
            FormatString("Setting the Material property is not supported for Colliders of type %s.",
                         GetObjectClassName(this))
                .c_str(),
            GetInstanceID());
    // Stored even without a shape, for the next Create to use. If the reference resolves to no kit
    // material, an existing shape keeps the one it has.
    m_Material = PhysicMaterialReference(materialInstanceID);
    if (m_Shape == nullptr)
        return;
    if (physicskit::Material* material = ResolveKitMaterial(materialInstanceID))
        m_Shape->setMaterials(&material, 1);
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Set before CreateIfNeeded, which reads it: disabling then ends at Cleanup, while enabling
    // goes on to build a shape if the game object is active.
    m_Enabled = enabled;
    if (!enabled)
        RemoveTriggerPairs(*this);
    Cleanup();
    CreateIfNeeded();
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    // The present flags are passed in so that unrelated bits survive. The mass is refitted
    // afterwards because the shape may have gained or lost its simulation flag.
    m_Shape->setFlags(
        ComputeShapeFlags(m_Shape->getFlags(), trigger, m_Shape->getGeometryType(), *m_Shape->getActor()));
    UpdateAttachedRigidbodyMass();
}

// Tells which body the shape is on now, going by its actor. FindAttachedRigidbody tells which it
// should be on, going by the hierarchy; BaseTransformChanged compares the two.
Rigidbody* Collider::GetAttachedRigidbody() const
{
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return nullptr;
    physicskit::RigidActor* actor = m_Shape->getActor();
    if (actor->getType() != physicskit::ActorType::kRigidDynamic)
        return nullptr;
    return static_cast<Rigidbody*>(actor->userData);
}

AABB Collider::GetBounds() const
{
    // Without a shape the result is a box of no size at the transform's position, not an empty or
    // invalid one.
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return AABB(GetGameObject().GetTransform().GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    const physicskit::Bounds3 bounds = physicskit::GeometryQuery::getWorldBounds(
        m_Shape->getGeometry(), physicskit::GetShapeGlobalPose(*m_Shape, *m_Shape->getActor()), 1.0f);
    const Vector3f minimum = ToEngine(bounds.minimum);
    const Vector3f maximum = ToEngine(bounds.maximum);
    return AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
}

// Does nothing when there is no shape, so it can be called repeatedly. A body's actor belongs to
// the body and just loses the shape, a static actor was made for this collider and is released,
// and a shape without an actor is released by itself.
void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    // Done while the shape is still valid, since wheel hits may refer to it.
    PhysicsManager::ClearWheelHitsOn(*m_Shape);
    physicskit::RigidActor* actor = m_Shape->getActor();
    m_Shape->userData = nullptr;
    if (actor != nullptr && actor->getType() == physicskit::ActorType::kRigidDynamic &&
        actor->userData != nullptr)
        actor->detachShape(*m_Shape);
    else if (actor != nullptr)
        actor->release();
    else
        m_Shape->release();
    m_Shape = nullptr;
}

// Rebuilds an existing shape and never gives one to a collider that has none.
void Collider::Recreate()
{
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

void Collider::CreateIfNeeded()
{
    if (m_Shape == nullptr && IsActiveAndEnabled())
        Create(nullptr);
}

// Unlike Recreate, this also acts on a collider without a shape. Create has to remove any old
// shape itself, as the box and capsule versions do.
void Collider::RecreateExcluding(const Rigidbody* body)
{
    if (IsActiveAndEnabled())
        Create(body);
}

void Collider::UpdateAttachedRigidbodyMass()
{
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassAndInertia();
}

void Collider::BaseTransformChanged(uint32_t changeBits)
{
    // A new parent matters here only if it changes the nearest body. Moving between two children
    // of the same body keeps the shape, and a new local pose is enough.
    if ((changeBits & kParentChanged) != 0 && m_Shape != nullptr &&
        GetAttachedRigidbody() != FindAttachedRigidbody(nullptr))
        Recreate();
}

void Collider::TransformChanged(uint32_t changeBits)
{
    // This goes first because it may replace m_Shape, and the pose update has to work on the shape
    // that remains.
    BaseTransformChanged(changeBits);
    UpdateShapePoseAfterChange(changeBits);
}

void Collider::UpdateShapePoseAfterChange(uint32_t changeBits)
{
    if (m_Shape == nullptr)
        return;
    // Resized before the mass update at the end, which must see the new geometry.
    if ((changeBits & kScaleChanged) != 0)
        ScaleChanged();
    Rigidbody* body = GetAttachedRigidbody();
    if (body == nullptr)
    {
        UpdateStaticActorPose();
        return;
    }
    Matrix4x4f matrix;
    if (CalculateLocalPoseMatrix(body->GetGameObject().GetTransform(), matrix))
        SetShapeLocalPose(*m_Shape, *m_Shape->getActor(), matrix);
    // A collider on the body's own game object moves along with it, so a plain move leaves the
    // mass distribution alone. One on a child object has moved relative to the body, so it is
    // refitted each time.
    if ((changeBits & (kScaleChanged | kForceMassUpdate)) != 0 ||
        body->GetGameObjectPtr() != GetGameObjectPtr())
        UpdateAttachedRigidbodyMass();
}

void Collider::SupportedMessagesDidChange(int supportedMessages)
{
    // Limited to static colliders; the flags of a shape on a body also depend on the body's
    // messages, which are not passed here.
    if (m_Shape == nullptr || GetAttachedRigidbody() != nullptr)
        return;
    if ((supportedMessages & (1 << 9)) != 0)
    {
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->PromoteTriggerPairsForCollider(*this);
    }
    physicskit::FilterData data = m_Shape->getSimulationFilterData();
    // Replaces the pair flags and keeps the layer: 0x21C05 becomes 0x21405 when only enter and
    // exit are still handled.
    data.word0 = PairFlagsFromMessages(supportedMessages) | (data.word0 & 0xFF);
    m_Shape->setSimulationFilterData(data);
}

void Collider::UpdateLayer()
{
    if (m_Shape == nullptr)
        return;
    physicskit::FilterData simulation = m_Shape->getSimulationFilterData();
    physicskit::FilterData query = m_Shape->getQueryFilterData();
    // Replaces the layer and keeps the pair flags: 0x21405 moved to layer 8 becomes 0x21408. Word
    // 2 is left as it is in both sets, since the two differ there.
    const uint32_t word0 = (simulation.word0 & ~0xFFu) | (GetGameObject().GetLayer() & 0xFF);
    simulation.word0 = query.word0 = word0;
    simulation.word1 = query.word1 = AddressLow(this);
    simulation.word3 = query.word3 = AddressHigh(this);
    m_Shape->setSimulationFilterData(simulation);
    m_Shape->setQueryFilterData(query);
}

// ---------------------------------------------------------------------------
// Ignore set.

bool Collider::IgnoresCollider(const Collider* other) const
{
    // Relies on the set being sorted by address, which SetIgnoreCollision maintains.
    return std::binary_search(m_IgnoredColliders.begin(), m_IgnoredColliders.end(),
                              const_cast<Collider*>(other));
}

void Collider::SetIgnoreCollision(Collider& other, bool ignore)
{
    auto update = [](dynamic_array<Collider*>& set, Collider* member, bool add)
    {
        // The lower bound is both where the member would be found and where it must be inserted,
        // so the set stays sorted and without duplicates. Adding twice or removing an absent
        // member changes nothing.
        Collider** position = std::lower_bound(set.begin(), set.end(), member);
        const bool present = position != set.end() && *position == member;
        if (add && !present)
            set.insert(position, member);
        else if (!add && present)
            set.erase(position);
    };
    update(m_IgnoredColliders, &other, ignore);
    // Both sets are kept in step, so either collider can be asked. A collider paired with itself
    // has one set, already updated.
    if (&other != this)
        update(other.m_IgnoredColliders, this, ignore);
}

// The reverse of AddressLow and AddressHigh. The result is a plain address, valid only while that
// collider lives; two zero words give null.
Collider* Collider::FromFilterWords(uint32_t word1, uint32_t word3)
{
    return reinterpret_cast<Collider*>(static_cast<uintptr_t>(word1) | (static_cast<uintptr_t>(word3) << 32));
}

// ---------------------------------------------------------------------------
// Queries.

bool Collider::Raycast(const Vector3f& origin, const Vector3f& direction, RaycastHit& hit,
                       float maxDistance) const
{
    // Tests this collider's shape alone, in its present pose, and leaves hit untouched on a miss.
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return false;
    const physicskit::Transform pose = physicskit::GetShapeGlobalPose(*m_Shape, *m_Shape->getActor());
    const float distance = std::isinf(maxDistance) ? kMaxQueryDistance : maxDistance;
    physicskit::RaycastHit kitHit;
    const uint32_t flags =
        physicskit::kHitPosition | physicskit::kHitNormal | physicskit::kHitDistance | physicskit::kHitUV;
    // A hit at distance 0, as from a ray that starts on or in the shape, counts as a miss; written
    // as a negation, the test rejects NaN too.
    if (physicskit::GeometryQuery::raycast(ToKit(origin), ToKit(direction), m_Shape->getGeometry(), pose,
                                           distance, flags, 1, &kitHit) == 0 ||
        !(kitHit.distance > 0.0f))
        return false;
    hit.point = ToEngine(kitHit.position);
    hit.normal = ToEngine(kitHit.normal);
    hit.triangleIndex = SourceTriangleIndex(m_Shape, kitHit.faceIndex);
    hit.distance = kitHit.distance;
    hit.barycentric = Vector2f(kitHit.u, kitHit.v);
    hit.collider = const_cast<Collider*>(this);
    return true;
}

// Translates a triangle number of the cooked mesh into that of the source mesh, as cooking may
// reorder triangles: if remap[3] is 7, face 3 gives 7. Without a remap table the number is
// returned unchanged. Shapes that are not triangle meshes, and indices past the end, give -1.
int32_t SourceTriangleIndex(const physicskit::Shape* shape, uint32_t faceIndex)
{
    physicskit::TriangleMeshGeometry geometry;
    if (shape == nullptr || !shape->getTriangleMeshGeometry(geometry) || geometry.triangleMesh == nullptr ||
        faceIndex >= geometry.triangleMesh->getNbTriangles())
        return -1;
    const uint32_t* remap = geometry.triangleMesh->getTrianglesRemap();
    return static_cast<int32_t>(remap != nullptr ? remap[faceIndex] : faceIndex);
}
