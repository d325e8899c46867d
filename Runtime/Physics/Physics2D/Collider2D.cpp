/*
 * Turns a 2D collider into Box2D fixtures on the right body and rebuilds them when something they
 * depend on changes. A rebuild goes through RecreateShapes: DestroyShapes tells the contact
 * listener what becomes of the contacts and removes the fixtures, then the subclass's CreateShapes
 * works out its shapes and CreateFixtures attaches them. CreateFixtures also records the matrix
 * and world generation it built with; OnTransformChanged compares against that matrix to skip
 * needless rebuilds, and GetBody and DestroyShapes check the generation before touching a fixture
 * pointer. Messages about the transform, layers and components arrive through the handlers that
 * InitializeClass registers.
 */
#include "Runtime/Physics/Physics2D/Collider2D.h"

#include <cmath>

#include "Runtime/Foundation/Math/MathUtilities.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Physics2D/Body2D.h"
#include "Runtime/Physics/Physics2D/ColliderEffector2D.h"
#include "Runtime/Physics/Physics2D/Box2DGuard.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr int kBody2DClassID = 50;
constexpr float kMaximumDensity = 1000000.0f;
constexpr float kOffsetTolerance = 1e-5f;
constexpr float kMatrixTolerance = 1e-5f;
constexpr uint32_t kDensityMetaFlags = kHiddenFieldFlag;

constexpr uint32_t kTransformPositionChanged = 0x1;
constexpr uint32_t kTransformRotationChanged = 0x2;
constexpr uint32_t kTransformScaleChanged = 0x8;
constexpr uint32_t kTransformParentChanged = 0x20;

constexpr int kAwakeModeKeepContacts = 0x10;
constexpr int kAwakeModeRebuild = 0x4;

struct Collider2DClassRegistration
{
    Collider2DClassRegistration()
    {
        InstallPlayerClassCallbacks(Collider2D::kClassID, &Collider2D::RegisterClass,
                                    &Collider2D::InitializeClass, nullptr, nullptr);
    }
} s_Collider2DClassRegistration;

bool IsEffectorClass(int classID)
{
    return IsClassRegistered(ColliderEffector2D::kClassID) &&
           IsDerivedFrom(classID, ColliderEffector2D::kClassID);
}

void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->OnTransformChanged(static_cast<uint32_t>(data.value));
}

void HandleLayersChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Collider2D*>(receiver)->OnLayersChanged();
}

void HandleDidAddComponent(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->OnDidAddComponent(reinterpret_cast<Object*>(data.value));
}

void HandleDidRemoveComponent(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->OnDidRemoveComponent(reinterpret_cast<Object*>(data.value));
}

bool MatricesClose(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
    {
        // Written as a negated <= so that a NaN element counts as a difference. A difference of
        // 0.000005 passes, one of 0.00002 does not.
        if (!(std::fabs(a[i] - b[i]) <= kMatrixTolerance))
            return false;
    }
    return true;
}
} // namespace

Body2D* FindAttachedBody2D(GameObject& gameObject, Body2D* ignored)
{
    if (!IsClassRegistered(kBody2DClassID))
        return nullptr;
    for (Transform* transform = &gameObject.GetTransform(); transform != nullptr;
         transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObjectPtr();
        if (owner == nullptr || !owner->IsActiveInHierarchy())
            continue;
        Body2D* body = reinterpret_cast<Body2D*>(owner->FindComponentByExactClassID(kBody2DClassID));
        // Neither an inactive object nor an ignored body ends the walk: with the ignored body on
        // the child and another on the parent, the parent's is returned.
        if (body != nullptr && body != ignored)
            return body;
    }
    return nullptr;
}

// m_BodyScale starts at zero and becomes one in CreateFixtures, so until then OnTransformChanged
// sees a squared scale distance of 3 and cannot take its early return.
Collider2D::Collider2D(MemoryLabel label, CreationMode mode)
    : Behaviour(label, mode), m_ShapeState(kShapeBuilt), m_Offset(0.0f, 0.0f), m_Density(1.0f),
      m_IsTrigger(false), m_UsedByEffector(false), m_Fixtures(kMemDynamicArray),
      m_BodyScale(0.0f, 0.0f, 0.0f), m_Effector(nullptr), m_WorldGeneration(0)
{
}

Collider2D::~Collider2D()
{
    // Fixtures left by a collider destroyed without deactivation must not
    // keep pointing at it.
    if (!m_Fixtures.empty())
        DestroyShapes(false);
}

void Collider2D::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // Modes 0 and 0x4 rebuild with the contacts ended, 0x10 rebuilds with them kept, and 0x14 does
    // one rebuild with them kept. Other bits alone leave the fixtures as they are and only refresh
    // the effector below.
    if (awakeMode == 0 || (awakeMode & (kAwakeModeRebuild | kAwakeModeKeepContacts)) != 0)
        RecreateShapes((awakeMode & kAwakeModeKeepContacts) != 0, nullptr);
    // Cleared first, since the lookup is skipped when no effector class is registered.
    m_Effector = nullptr;
    if (IsClassRegistered(ColliderEffector2D::kClassID))
        m_Effector = static_cast<ColliderEffector2D*>(
            gameObject->FindComponentDerivedFrom(ColliderEffector2D::kClassID));
}

void Collider2D::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // A NaN density counts as below the range.
    m_Density = m_Density >= 0.0f ? std::fmin(m_Density, kMaximumDensity) : 0.0f;
    // One bad axis resets both: (NaN, 2) becomes (0, 0).
    if (!IsFinite(m_Offset.x) || !IsFinite(m_Offset.y))
        m_Offset = Vector2f(0.0f, 0.0f);
}

void Collider2D::Reset()
{
    Behaviour::Reset();
    m_Density = 1.0f;
    m_Material = PPtr<PhysicsMaterial2D>();
    m_Offset = Vector2f(0.0f, 0.0f);
    m_IsTrigger = false;
    m_UsedByEffector = false;
}

// The order of the calls is the order of the serialized fields, so moving one changes the data
// layout.
template <class TransferFunction> void Collider2D::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Density, "m_Density", kDensityMetaFlags);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_UsedByEffector, "m_UsedByEffector");
    transfer.Align();
    transfer.Transfer(m_Offset, "m_Offset", kVectorFieldFlag);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Collider2D)

void Collider2D::Deactivate(int deactivateMode)
{
    Behaviour::Deactivate(deactivateMode);
    // Destroying the fixtures first lets their end-of-contact work run while the pair records
    // still exist. RemoveColliderContacts then erases those records, so they produce no exit
    // message.
    DestroyShapes(false);
    if (CollisionListener2D* listener = Physics2DWorld::GetCollisionListener())
        listener->RemoveColliderContacts(this);
    if (Physics2DManager* manager = Physics2DWorld::GetManager())
        manager->RemoveIgnoredPairsOf(this);
}

void Collider2D::AddToManager()
{
    // AwakeAfterLoad may have built the fixtures already. CreateFixtures appends, so building
    // again would double them.
    if (m_Fixtures.empty())
        CreateShapes(nullptr);
}

void Collider2D::RemoveFromManager()
{
    DestroyShapes(false);
}

bool Collider2D::IsActiveAndEnabledForShapes() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetEnabled();
}

void Collider2D::RecreateShapes(bool keepContacts, Body2D* ignoredBody)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        DestroyShapes(false);
        return;
    }
    // Contacts are kept only for an enabled collider, since a disabled one gets no new fixtures to
    // take them over.
    DestroyShapes(GetEnabled() && keepContacts);
    if (GetEnabled())
        CreateShapes(ignoredBody);
}

void Collider2D::DestroyShapes(bool keepContacts)
{
    if (!m_Fixtures.empty())
    {
        // Has to come before the fixtures are destroyed. Box2D ends a destroyed fixture's
        // contacts, which leads to EndPair, and EndPair decides by the state set here: a pair
        // marked as rebuilt survives there and can continue as a stay, where an unmarked one would
        // turn into an exit or be erased.
        if (CollisionListener2D* listener = Physics2DWorld::GetCollisionListener())
            listener->SetColliderContactState(this, keepContacts ? CollisionListener2D::kContactKept
                                                                 : CollisionListener2D::kContactEnded);
        // Fixtures of an earlier world went with it.
        if (m_WorldGeneration == Physics2DWorld::GetGeneration())
        {
            // Read now because m_Fixtures[0] may be gone after the loop.
            b2Body* body = m_Fixtures[0]->GetBody();
            CollisionListener2D* listener = Physics2DWorld::GetCollisionListener();
            for (b2Fixture* fixture : m_Fixtures)
            {
                // The listener's sensor list holds raw fixture pointers, so the entry goes before
                // the fixture does.
                if (listener != nullptr && fixture->IsSensor())
                    listener->RemoveSensorFixture(fixture);
                // A fixture the locked world keeps must not name a collider
                // that may be gone when the world reports it.
                if (!Box2DGuard::DestroyFixture(*fixture->GetBody(), fixture))
                    fixture->GetUserData().pointer = 0;
            }
            if (body->GetType() != b2_staticBody)
                Box2DGuard::ResetMassData(*body);
        }
        m_Fixtures = dynamic_array<b2Fixture*>(kMemDynamicArray);
    }
    // Done even when there were no fixtures, so the state of an earlier build attempt does not
    // linger.
    m_ShapeState = kShapeBuilt;
    m_ShapeMatrix.SetIdentity();
}

// Example: a body at (10, 0) and a collider at (12, 0), neither rotated nor scaled, give a matrix
// that moves by (2, 0). If both move together the matrix stays the same, which is why
// OnTransformChanged needs no rebuild then.
b2Body* Collider2D::CalculateShapeMatrix(Body2D* ignoredBody, Matrix4x4f& matrix)
{
    GameObject& gameObject = GetGameObject();
    Matrix4x4f localToWorld;
    gameObject.GetTransform().GetLocalToWorldMatrix(localToWorld);
    // On a body the shapes are built in the body's space (its scale left
    // out); without one in world space on the ground body.
    Body2D* attached = FindAttachedBody2D(gameObject, ignoredBody);
    if (attached != nullptr && attached->GetBody() != nullptr && attached->GetGameObjectPtr() != nullptr)
    {
        const Matrix4x4f worldToBody =
            attached->GetGameObject().GetTransform().GetWorldToLocalMatrixNoScale();
        MultiplyMatrices3x4(worldToBody, localToWorld, matrix);
        return attached->GetBody();
    }
    matrix = localToWorld;
    return Physics2DWorld::GetGroundBody();
}

void Collider2D::CreateFixtures(const Matrix4x4f& matrix, b2FixtureDef& definition, b2Body& body,
                                b2Shape* const* shapes, int shapeCount)
{
    if (!IsActiveAndEnabledForShapes())
        return;
    // These fields are set here, over whatever the subclass put in the definition. The user data
    // is the way back from a fixture to its collider.
    GetMaterialProperties(definition.friction, definition.restitution);
    definition.density = 1.0f;
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    definition.isSensor = m_IsTrigger;
    if (shapes != nullptr)
    {
        if (m_Fixtures.capacity() < static_cast<size_t>(shapeCount))
            m_Fixtures.reserve(static_cast<size_t>(shapeCount));
        for (int i = 0; i < shapeCount; ++i)
        {
            // Box2D clones the shape into the fixture, so the caller's shapes need to live only
            // for this call.
            definition.shape = shapes[i];
            // A refused fixture is left out rather than stored as null, so three shapes with one
            // refused leave two entries.
            if (b2Fixture* fixture = Box2DGuard::CreateFixture(body, definition))
                m_Fixtures.push_back(fixture);
        }
    }
    else if (b2Fixture* fixture = Box2DGuard::CreateFixture(body, definition))
    {
        m_Fixtures.push_back(fixture);
    }
    if (m_IsTrigger)
    {
        if (CollisionListener2D* listener = Physics2DWorld::GetCollisionListener())
        {
            for (b2Fixture* fixture : m_Fixtures)
                listener->AddSensorFixture(fixture);
        }
    }
    Box2DGuard::ResetMassData(body);
    // Recorded even if no fixture could be made. OnTransformChanged compares later matrices with
    // this one, and the generation tells whether the stored pointers still belong to the current
    // world.
    m_ShapeMatrix = matrix;
    m_BodyScale = Vector3f(1.0f, 1.0f, 1.0f);
    m_WorldGeneration = Physics2DWorld::GetGeneration();
}

void Collider2D::SetOffset(const Vector2f& offset)
{
    const Vector2f delta(offset.x - m_Offset.x, offset.y - m_Offset.y);
    // The negated > also rejects a NaN offset. A step of 0.000005 is dropped and not stored, so
    // later steps are still measured against the last stored offset and take effect once they are
    // more than 0.00001 away from it.
    if (!(SqrMagnitude(delta) > kOffsetTolerance * kOffsetTolerance))
        return;
    m_Offset = offset;
    RecreateShapes(true, nullptr);
}

void Collider2D::SetMaterial(int32_t materialInstanceID)
{
    if (materialInstanceID == m_Material.GetInstanceID())
        return;
    m_Material = PPtr<PhysicsMaterial2D>(materialInstanceID);
    float friction = 0.0f;
    float bounciness = 0.0f;
    GetMaterialProperties(friction, bounciness);
    for (b2Fixture* fixture : m_Fixtures)
    {
        fixture->SetFriction(friction);
        fixture->SetRestitution(bounciness);
    }
}

namespace
{
const PhysicsMaterial2D* ResolveMaterial(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = DereferenceInstanceID(instanceID);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), PhysicsMaterial2D::kClassID))
        return nullptr;
    return static_cast<const PhysicsMaterial2D*>(object);
}
} // namespace

void Collider2D::GetMaterialProperties(float& friction, float& bounciness) const
{
    const PhysicsMaterial2D* material = ResolveMaterial(m_Material.GetInstanceID());
    if (material == nullptr)
    {
        // The fallback has two steps: the settings' default material, then the built-in constants
        // if that cannot be resolved either.
        if (const Physics2DSettings* settings = GetPhysics2DSettings())
            material = ResolveMaterial(settings->GetDefaultMaterial().GetInstanceID());
    }
    friction = material != nullptr ? material->GetFriction() : PhysicsMaterial2D::kDefaultFriction;
    bounciness = material != nullptr ? material->GetBounciness() : PhysicsMaterial2D::kDefaultBounciness;
}

b2Body* Collider2D::GetBody() const
{
    // Both tests come before m_Fixtures[0] is read: after the world was replaced the array still
    // holds pointers into the old one.
    if (m_Fixtures.empty() || m_WorldGeneration != Physics2DWorld::GetGeneration())
        return nullptr;
    return m_Fixtures[0]->GetBody();
}

Body2D* Collider2D::GetAttachedRigidbody(bool search) const
{
    b2Body* body = GetBody();
    if (body != nullptr && body->GetType() != b2_staticBody)
        return reinterpret_cast<Body2D*>(body->GetUserData().pointer);
    // With no moving body found through the fixtures, the hierarchy is searched only on request.
    // That search can return a body the fixtures are not on, for instance while the collider is
    // disabled.
    if (!search || GetGameObjectPtr() == nullptr)
        return nullptr;
    return FindAttachedBody2D(GetGameObject(), nullptr);
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || GetBody() == nullptr)
        return false;
    const b2Vec2 p(point.x, point.y);
    for (const b2Fixture* fixture : m_Fixtures)
    {
        // The point is in world space and TestPoint applies the body's transform. Edge and chain
        // shapes have no inside in Box2D, so they do not contain a point.
        if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), p))
            return true;
    }
    return false;
}

void Collider2D::OnTransformChanged(uint32_t flags)
{
    const Physics2DManager* manager = Physics2DWorld::GetManager();
    if (!IsAddedToManager() || manager == nullptr || !manager->GetTransformMessagesEnabled())
        return;
    if ((flags & kTransformParentChanged) != 0)
    {
        b2Body* body = GetBody();
        Body2D* current = body != nullptr && body->GetType() != b2_staticBody
                              ? reinterpret_cast<Body2D*>(body->GetUserData().pointer)
                              : nullptr;
        // A new parent may bring another body, and a fixture cannot move between bodies, so that
        // calls for a rebuild. With the same body the matrix check below decides.
        if (current != FindAttachedBody2D(GetGameObject(), nullptr))
        {
            RecreateShapes(true, nullptr);
            return;
        }
    }
    Matrix4x4f matrix;
    CalculateShapeMatrix(nullptr, matrix);
    const Vector3f scale(1.0f, 1.0f, 1.0f);
    const Vector3f scaleDelta(scale.x - m_BodyScale.x, scale.y - m_BodyScale.y, scale.z - m_BodyScale.z);
    const float scaleDistance =
        scaleDelta.x * scaleDelta.x + scaleDelta.y * scaleDelta.y + scaleDelta.z * scaleDelta.z;
    if (scaleDistance <= kMatrixTolerance * kMatrixTolerance && MatricesClose(matrix, m_ShapeMatrix))
        return;
    if ((flags & (kTransformScaleChanged | kTransformPositionChanged | kTransformRotationChanged)) != 0)
        RecreateShapes(true, nullptr);
}

void Collider2D::OnLayersChanged()
{
    if (GetBody() == nullptr)
        return;
    // Refilter makes Box2D ask the contact filter again about the existing contacts at the next
    // step.
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
    b2Body* body = m_Fixtures[0]->GetBody();
    if (body->GetType() == b2_dynamicBody && !body->IsAwake())
        body->SetAwake(true);
}

void Collider2D::OnDidAddComponent(Object* component)
{
    if (component != nullptr && IsEffectorClass(component->GetClassID()))
        m_Effector = static_cast<ColliderEffector2D*>(component);
}

void Collider2D::OnDidRemoveComponent(Object* component)
{
    if (m_Effector != nullptr && component != nullptr && IsEffectorClass(component->GetClassID()))
        m_Effector = nullptr;
}

Vector2f Collider2D::MapPoint(const Matrix4x4f& matrix, const Vector2f& point) const
{
    // The offset is added before the matrix, so it is rotated and scaled with the shape. With
    // scale 2, translation (3, 0) and offset (0.5, 0), the point (1, 0) becomes 2 * 1.5 + 3, that
    // is (6, 0).
    const float x = point.x + m_Offset.x;
    const float y = point.y + m_Offset.y;
    return Vector2f(matrix.Get(0, 0) * x + matrix.Get(0, 1) * y + matrix.Get(0, 3),
                    matrix.Get(1, 0) * x + matrix.Get(1, 1) * y + matrix.Get(1, 3));
}

float Collider2D::GetShapeRadius()
{
    if (const Physics2DSettings* settings = GetPhysics2DSettings())
        return settings->GetMinPenetrationForPenalty();
    return GetPhysics2DSolverTuning().linearSlop;
}

void Collider2D::RegisterClass()
{
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    RegisterObjectClass(kClassID, Behaviour::kClassID, "Collider2D", sizeof(Collider2D), nullptr, true);
}

void Collider2D::InitializeClass()
{
    // The parameter kinds must agree with how the handlers read data.value: an integer of flags
    // for the transform, nothing for layers, an object pointer for components.
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kOnLayersChanged, &HandleLayersChanged, kMessageParameterNone);
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &HandleDidAddComponent,
                           kOnDidAddComponent.parameterKind);
    RegisterMessageHandler(kClassID, kOnDidRemoveComponent, &HandleDidRemoveComponent,
                           kOnDidRemoveComponent.parameterKind);
}
