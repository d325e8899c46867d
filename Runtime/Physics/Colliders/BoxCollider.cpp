/*
 * Keeps a box's size and centre and carries them to its kit shape by two separate routes. The
 * size, under the lossy scale, becomes the shape's geometry; the centre becomes part of the pose,
 * through GetWorldMatrix when a rigidbody carries the shape and through UpdateStaticActorPose when
 * it has a static actor. The setters store their value before they look at the shape, so values
 * given while there is no shape are picked up by the next Create.
 */
#include "Runtime/Physics/Colliders/BoxCollider.h"

#include <cmath>
#include <type_traits>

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
constexpr float kMinimumHalfExtent = 1.1920929e-7f;
constexpr uint32_t kSizeMetaFlags = kShowInInspectorFlag | kVectorFieldFlag;

struct BoxColliderClassRegistration
{
    BoxColliderClassRegistration()
    {
        // Runs during static initialization and only installs the callback; RegisterClass itself
        // runs when that callback is called.
        InstallPlayerClassCallbacks(BoxCollider::kClassID, &BoxCollider::RegisterClass, nullptr, nullptr,
                                    nullptr);
    }
} s_BoxColliderClassRegistration;

physicskit::Vec3 ToKit(const Vector3f& v)
{
    return physicskit::Vec3{v.x, v.y, v.z};
}

// NaN fails the comparison and becomes the minimum.
float HalfExtent(float size, float scale)
{
    // The absolute value lets a mirrored scale work: size 2 under scale -3 gives a half extent of
    // 3.
    const float half = std::fabs(size * scale * 0.5f);
    return half > kMinimumHalfExtent ? half : kMinimumHalfExtent;
}
} // namespace

BoxCollider::BoxCollider(MemoryLabel label, CreationMode mode)
    : Collider(label, mode), m_Center(0.0f, 0.0f, 0.0f), m_Size(1.0f, 1.0f, 1.0f)
{
}

BoxCollider::~BoxCollider() = default;

void BoxCollider::RegisterClass()
{
    RegisterBaseClassIfNeeded(Collider::kClassID);
    RegisterObjectClass(kClassID, Collider::kClassID, "BoxCollider", sizeof(BoxCollider),
                        &ProduceObjectOfClass<BoxCollider>, false);
}

template <class TransferFunction> void BoxCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(2);
    bool converted = false;
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        // Version 1 data holds half extents under another name, so stored extents of 0.5 load as a
        // size of 1. The branch is compiled only for the converting read.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            Vector3f extents = m_Size * 0.5f;
            transfer.Transfer(extents, "m_Extents");
            m_Size = extents * 2.0f;
            converted = true;
        }
    }
    if (!converted)
        transfer.Transfer(m_Size, "m_Size", kSizeMetaFlags);
    transfer.Transfer(m_Center, "m_Center", kVectorFieldFlag);
}

ORVEX_IMPLEMENT_COLLIDER_TRANSFERS(BoxCollider)

void BoxCollider::Reset()
{
    Collider::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
}

void BoxCollider::SmartReset()
{
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && GetRendererLocalAABB(*gameObject, bounds))
    {
        SetSize(bounds.GetExtent() * 2.0f);
        SetCenter(bounds.GetCenter());
        return;
    }
    SetSize(Vector3f(1.0f, 1.0f, 1.0f));
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void BoxCollider::AwakeAfterLoad(int awakeMode)
{
    // Loading writes the fields directly, so a shape that already exists still has the old box.
    // The setters refit the shape even when the value is unchanged, which makes passing the
    // members to themselves work.
    if (m_Shape != nullptr)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Collider::AwakeAfterLoad(awakeMode);
}

Vector3f BoxCollider::ScaledHalfExtents(const Vector3f& size, const Vector3f& lossyScale)
{
    return Vector3f(HalfExtent(size.x, lossyScale.x), HalfExtent(size.y, lossyScale.y),
                    HalfExtent(size.z, lossyScale.z));
}

physicskit::GeometryHolder BoxCollider::ScaledGeometry() const
{
    physicskit::GeometryHolder geometry;
    geometry.type = physicskit::GeometryType::kBox;
    geometry.box.halfExtents =
        ToKit(ScaledHalfExtents(m_Size, GetGameObject().GetTransform().GetLossyScale()));
    return geometry;
}

void BoxCollider::Create(const Rigidbody* excluded)
{
    // CreateShapeOnActor overwrites m_Shape, so an old shape has to be taken off its actor first.
    if (m_Shape != nullptr)
        Cleanup();
    CreateShape(ScaledGeometry(), excluded);
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
        m_Shape->setGeometry(ScaledGeometry().box);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    if (!(size == m_Size))
        m_Size = size;
    // A shape exists only while the collider is on a game object.
    if (m_Shape == nullptr || GetGameObjectPtr() == nullptr)
        return;
    m_Shape->setGeometry(ScaledGeometry().box);
    UpdateAttachedRigidbodyMass();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    if (!(center == m_Center))
        m_Center = center;
    // The centre is not in the geometry, so moving it means placing the shape again.
    // kForceMassUpdate is needed because a shape on the body's own game object would otherwise not
    // refit the mass.
    if (m_Shape != nullptr)
        TransformChanged(kPositionChanged | kRotationChanged | kForceMassUpdate);
}

void BoxCollider::GetWorldMatrix(const Transform& transform, Matrix4x4f& matrix) const
{
    GetCentredWorldMatrix(transform, m_Center, matrix);
}

void BoxCollider::UpdateStaticActorPose()
{
    UpdateCentredStaticActorPose(m_Center);
}
