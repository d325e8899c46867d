/*
 * Turns a radius, a height and an axis into a kit capsule, which lies along x and is measured by
 * its radius and half the cylinder between the caps. ScaledDimensions does the size arithmetic and
 * GetWorldPose the placing, with AxisRotation folded into the rotation. A change of axis therefore
 * affects both geometry and pose, while a change of centre affects the pose alone. The fields can
 * be set without a shape; Create reads them when one is made.
 */
#include "Runtime/Physics/Colliders/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr float kMinimumDimension = 1e-5f;
constexpr uint32_t kLengthMetaFlags = kShowInInspectorFlag;
constexpr float kHalfSqrt2 = 0.70710677f;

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

// NaN fails the comparison and becomes the minimum.
float AtLeastMinimum(float value)
{
    return value > kMinimumDimension ? value : kMinimumDimension;
}
} // namespace

CapsuleCollider::CapsuleCollider(MemoryLabel label, CreationMode mode)
    : Collider(label, mode), m_Radius(0.5f), m_Height(2.0f), m_Direction(1), m_Center(0.0f, 0.0f, 0.0f)
{
}

CapsuleCollider::~CapsuleCollider() = default;

void CapsuleCollider::RegisterClass()
{
    RegisterBaseClassIfNeeded(Collider::kClassID);
    RegisterObjectClass(kClassID, Collider::kClassID, "CapsuleCollider", sizeof(CapsuleCollider),
                        &ProduceObjectOfClass<CapsuleCollider>, false);
}

template <class TransferFunction> void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius", kLengthMetaFlags);
    transfer.Transfer(m_Height, "m_Height", kLengthMetaFlags);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center", kVectorFieldFlag);
}

ORVEX_IMPLEMENT_COLLIDER_TRANSFERS(CapsuleCollider)

void CapsuleCollider::Reset()
{
    Collider::Reset();
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_Direction = 1;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void CapsuleCollider::AwakeAfterLoad(int awakeMode)
{
    // A loaded axis outside 0..2 would index past the scale.
    if (m_Direction < 0 || m_Direction > 2)
        m_Direction = 1;
    // Loading wrote the fields without the setters, so the existing shape gets both its size and
    // its pose again. This comes after the axis check because both index or branch on m_Direction.
    if (m_Shape != nullptr)
    {
        RefitShape();
        TransformChanged(kPositionChanged | kRotationChanged | kForceMassUpdate);
    }
    Collider::AwakeAfterLoad(awakeMode);
}

// The radius follows the larger of the two scales across the axis and the height the scale along
// it. With radius 0.5, height 2, direction 1 and scale (2, 3, 1), the radius is 1, the full length
// 6 and the cylinder 6 - 2 = 4.
void CapsuleCollider::ScaledDimensions(float radius, float height, int direction, const Vector3f& lossyScale,
                                       float& scaledRadius, float& scaledHeight)
{
    const int axis = direction;
    // The modulo picks the two other axes: for axis 2 they are 0 and 1.
    const float across =
        std::max(std::fabs(lossyScale[(axis + 1) % 3]), std::fabs(lossyScale[(axis + 2) % 3]));
    scaledRadius = AtLeastMinimum(std::fabs(radius * across));
    const float length = std::max(std::fabs(height * lossyScale[axis]), kMinimumDimension);
    // A capsule no longer than its two caps leaves nothing for the cylinder: radius 0.5 and height
    // 1 at unit scale give 0, raised to 1e-5, so the shape is nearly a sphere.
    scaledHeight = AtLeastMinimum(length - 2.0f * scaledRadius);
}

void CapsuleCollider::GetScaledDimensions(float& radius, float& height) const
{
    ScaledDimensions(m_Radius, m_Height, m_Direction, GetGameObject().GetTransform().GetLossyScale(), radius,
                     height);
}

physicskit::CapsuleGeometry CapsuleCollider::ScaledGeometry() const
{
    float radius = 0.0f, height = 0.0f;
    GetScaledDimensions(radius, height);
    physicskit::CapsuleGeometry geometry;
    geometry.radius = radius;
    // The kit counts from the centre to the end of the cylinder, so a cylinder of 4 is passed as
    // 2.
    geometry.halfHeight = height * 0.5f;
    return geometry;
}

Quaternionf CapsuleCollider::AxisRotation(int direction)
{
    // A quarter turn about z takes x to -y, and the one below, about y, takes x to -z. The sign
    // does not matter because a capsule is the same from both ends.
    if (direction == 1)
        return Quaternionf(0.0f, 0.0f, -kHalfSqrt2, kHalfSqrt2);
    if (direction == 2)
        return Quaternionf(0.0f, kHalfSqrt2, 0.0f, kHalfSqrt2);
    return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

void CapsuleCollider::GetWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    const Transform& transform = GetGameObject().GetTransform();
    position = transform.TransformPoint(m_Center);
    // The axis turn stands on the right, so it acts first, in the collider's own space, and the
    // transform's rotation follows.
    rotation = transform.GetRotation() * AxisRotation(m_Direction);
}

void CapsuleCollider::Create(const Rigidbody* excluded)
{
    if (m_Shape != nullptr)
        Cleanup();
    physicskit::GeometryHolder geometry;
    // CreateShapeOnActor chooses the kind of shape by this tag, so it must agree with the member
    // filled in below.
    geometry.type = physicskit::GeometryType::kCapsule;
    geometry.capsule = ScaledGeometry();
    CreateShape(geometry, excluded);
}

void CapsuleCollider::RefitShape()
{
    if (m_Shape != nullptr)
        m_Shape->setGeometry(ScaledGeometry());
}

void CapsuleCollider::ScaleChanged()
{
    RefitShape();
}

void CapsuleCollider::SetHeight(float height)
{
    if (height != m_Height)
        m_Height = height;
    if (m_Shape == nullptr)
        return;
    physicskit::CapsuleGeometry geometry;
    // The shape's present geometry is the starting point, so its radius stays as it is and just
    // the half height is replaced. The radius computed below serves only to receive
    // GetScaledDimensions' other result.
    if (!m_Shape->getCapsuleGeometry(geometry))
        return;
    float radius = 0.0f, scaledHeight = 0.0f;
    GetScaledDimensions(radius, scaledHeight);
    geometry.halfHeight = scaledHeight * 0.5f;
    m_Shape->setGeometry(geometry);
    UpdateAttachedRigidbodyMass();
}

void CapsuleCollider::SetRadius(float radius)
{
    if (radius != m_Radius)
        m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    RefitShape();
    UpdateAttachedRigidbodyMass();
}

void CapsuleCollider::SetDirection(int direction)
{
    // An unchanged axis ends here, so AwakeAfterLoad, whose field is already set, cannot use this
    // setter to refit the shape.
    if (direction < 0 || direction > 2 || direction == m_Direction)
        return;
    m_Direction = direction;
    if (m_Shape == nullptr)
        return;
    // A new axis changes which scale applies to the radius and which to the height, as well as the
    // rotation, so geometry and pose are both renewed.
    RefitShape();
    TransformChanged(kPositionChanged | kRotationChanged | kForceMassUpdate);
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    if (!(center == m_Center))
        m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kPositionChanged | kRotationChanged | kForceMassUpdate);
}

AABB CapsuleCollider::GetBounds() const
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    Vector3f position;
    Quaternionf rotation;
    // The box is worked out from the transform as it is now and not from the pose held by the
    // shape's actor.
    GetWorldPose(position, rotation);
    physicskit::GeometryHolder geometry;
    geometry.type = physicskit::GeometryType::kCapsule;
    geometry.capsule = ScaledGeometry();
    const physicskit::Bounds3 bounds = physicskit::GeometryQuery::getWorldBounds(
        geometry, physicskit::Transform{ToKit(rotation), ToKit(position)}, 1.0f);
    AABB result;
    result.SetCenterAndExtent((ToEngine(bounds.minimum) + ToEngine(bounds.maximum)) * 0.5f,
                              (ToEngine(bounds.maximum) - ToEngine(bounds.minimum)) * 0.5f);
    return result;
}

// The transform argument is not used: GetWorldPose reads the collider's own game object, which is
// also the one CalculateLocalPoseMatrix passes. The axis turn is in the matrix, so it reaches the
// shape's local pose.
void CapsuleCollider::GetWorldMatrix(const Transform&, Matrix4x4f& matrix) const
{
    Vector3f position;
    Quaternionf rotation;
    GetWorldPose(position, rotation);
    matrix.SetTR(position, rotation);
}

void CapsuleCollider::UpdateStaticActorPose()
{
    Vector3f position;
    Quaternionf rotation;
    GetWorldPose(position, rotation);
    SetStaticActorPose(position, rotation);
}
