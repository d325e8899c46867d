/*
 * Keeps a kit sphere shape matched to a radius and a centre held in local space. The radius
 * reaches the shape through its geometry, which ScaledGeometry computes afresh from the transform
 * at each use, while the centre reaches it through the pose. Create makes the shape, and the
 * setters and ScaleChanged then update it in place. Loading and Reset write the fields directly,
 * so AwakeAfterLoad runs them through the setters again.
 */
#include "Runtime/Physics/Colliders/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Objects/BaseClasses/RendererBounds.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr float kMinimumRadius = 1e-5f;
constexpr uint32_t kRadiusMetaFlags = kShowInInspectorFlag;

struct SphereColliderClassRegistration
{
    SphereColliderClassRegistration()
    {
        InstallPlayerClassCallbacks(SphereCollider::kClassID, &SphereCollider::RegisterClass, nullptr,
                                    nullptr, nullptr);
    }
} s_SphereColliderClassRegistration;
} // namespace

SphereCollider::SphereCollider(MemoryLabel label, CreationMode mode)
    : Collider(label, mode), m_Radius(0.5f), m_Center(0.0f, 0.0f, 0.0f)
{
}

SphereCollider::~SphereCollider() = default;

void SphereCollider::RegisterClass()
{
    RegisterBaseClassIfNeeded(Collider::kClassID);
    RegisterObjectClass(kClassID, Collider::kClassID, "SphereCollider", sizeof(SphereCollider),
                        &ProduceObjectOfClass<SphereCollider>, false);
}

template <class TransferFunction> void SphereCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Radius, "m_Radius", kRadiusMetaFlags);
    transfer.Transfer(m_Center, "m_Center", kVectorFieldFlag);
}

ORVEX_IMPLEMENT_COLLIDER_TRANSFERS(SphereCollider)

void SphereCollider::Reset()
{
    Collider::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

// The extent is half the box's size, so a 2 x 4 x 6 box gives a radius of 3; its corners, about
// 3.74 from the centre, stay outside the sphere. Going through the setters updates a living shape
// as well.
void SphereCollider::SmartReset()
{
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && GetRendererLocalAABB(*gameObject, bounds))
    {
        const Vector3f& extent = bounds.GetExtent();
        SetRadius(std::max({extent.x, extent.y, extent.z}));
        SetCenter(bounds.GetCenter());
        return;
    }
    SetRadius(0.5f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void SphereCollider::AwakeAfterLoad(int awakeMode)
{
    if (m_Shape != nullptr)
    {
        // Passing the fields to their own setters looks idle, but the setters push to the shape
        // even when the value is equal.
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Collider::AwakeAfterLoad(awakeMode);
}

// Signs are dropped on both inputs: a radius of 0.5 under (1, -3, 2) gives 0.5 x 3 = 1.5. A radius
// or scale of 0 gives the minimum, so the kit never gets an empty sphere.
float SphereCollider::ScaledRadius(float radius, const Vector3f& lossyScale)
{
    const float largest =
        std::max({std::fabs(lossyScale.x), std::fabs(lossyScale.y), std::fabs(lossyScale.z)});
    const float scaled = std::fabs(radius * largest);
    // NaN fails the comparison and becomes the minimum.
    return scaled > kMinimumRadius ? scaled : kMinimumRadius;
}

// Reads the transform through the game object, so the collider must be on one.
physicskit::GeometryHolder SphereCollider::ScaledGeometry() const
{
    physicskit::GeometryHolder geometry;
    geometry.type = physicskit::GeometryType::kSphere;
    geometry.sphere.radius = ScaledRadius(m_Radius, GetGameObject().GetTransform().GetLossyScale());
    return geometry;
}

void SphereCollider::Create(const Rigidbody* excluded)
{
    if (m_Shape != nullptr)
        Cleanup();
    CreateShape(ScaledGeometry(), excluded);
}

void SphereCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
        m_Shape->setGeometry(ScaledGeometry().sphere);
}

// An equal value skips only the assignment, not the update that AwakeAfterLoad relies on. The mass
// update comes after setGeometry so that it works from the new size.
void SphereCollider::SetRadius(float radius)
{
    if (radius != m_Radius)
        m_Radius = radius;
    // A shape exists only while the collider is on a game object.
    if (m_Shape == nullptr || GetGameObjectPtr() == nullptr)
        return;
    m_Shape->setGeometry(ScaledGeometry().sphere);
    UpdateAttachedRigidbodyMass();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    if (!(center == m_Center))
        m_Center = center;
    // The centre is part of the pose, not of the sphere geometry, so the change is sent as a move
    // of the transform.
    if (m_Shape != nullptr)
        TransformChanged(kPositionChanged | kRotationChanged | kForceMassUpdate);
}

Vector3f SphereCollider::GetWorldCenter() const
{
    return GetGameObject().GetTransform().TransformPoint(m_Center);
}

// Computed from the fields and the transform, not read from the shape: radius 0.5 under a scale of
// 2 gives extents of 1 on each axis.
AABB SphereCollider::GetBounds() const
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    const float radius = ScaledGeometry().sphere.radius;
    return AABB(GetWorldCenter(), Vector3f(radius, radius, radius));
}

// Uses the same m_Center as UpdateStaticActorPose; the two must agree on the offset.
void SphereCollider::GetWorldMatrix(const Transform& transform, Matrix4x4f& matrix) const
{
    GetCentredWorldMatrix(transform, m_Center, matrix);
}

void SphereCollider::UpdateStaticActorPose()
{
    UpdateCentredStaticActorPose(m_Center);
}
