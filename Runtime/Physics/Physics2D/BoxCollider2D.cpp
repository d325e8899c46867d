/*
 * Turns a size and the offset kept by Collider2D into a four-cornered Box2D polygon on the body
 * the collider belongs to. The size is repaired after loading and clamped when set, and a real
 * change rebuilds the shapes. CreateShapes maps the corners through the matrix from the base
 * class, checks them and passes the polygon to the base class's CreateFixtures.
 */
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"

#include <type_traits>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/Math/MathUtilities.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Physics/Physics2D/ConvexPolygonCheck.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr float kMinimumSize = 1e-4f;
constexpr float kSizeTolerance = 1e-5f;

// The static instance installs the callback during static initialization; RegisterClass itself
// runs when that callback is called.
struct BoxCollider2DClassRegistration
{
    BoxCollider2DClassRegistration()
    {
        InstallPlayerClassCallbacks(BoxCollider2D::kClassID, &BoxCollider2D::RegisterClass, nullptr, nullptr,
                                    nullptr);
    }
} s_BoxCollider2DClassRegistration;

// NaN fails the comparison and becomes the minimum.
float AtLeastMinimumSize(float value)
{
    return value > kMinimumSize ? value : kMinimumSize;
}
} // namespace

BoxCollider2D::BoxCollider2D(MemoryLabel label, CreationMode mode)
    : Collider2D(label, mode), m_Size(1.0f, 1.0f)
{
}

BoxCollider2D::~BoxCollider2D() = default;

void BoxCollider2D::CheckConsistency()
{
    Collider2D::CheckConsistency();
    // One bad axis resets both: (NaN, 3) becomes (1, 1), while (-2, 3) only has its x raised to
    // 0.0001.
    if (!IsFinite(m_Size.x) || !IsFinite(m_Size.y))
    {
        m_Size = Vector2f(1.0f, 1.0f);
        return;
    }
    m_Size = Vector2f(AtLeastMinimumSize(m_Size.x), AtLeastMinimumSize(m_Size.y));
}

void BoxCollider2D::Reset()
{
    Collider2D::Reset();
    m_Size = Vector2f(1.0f, 1.0f);
}

void BoxCollider2D::SmartReset()
{
    GameObject* gameObject = GetGameObjectPtr();
    AABB bounds;
    if (gameObject == nullptr || !GameObjectBoundsOfFirstRenderer(*gameObject, bounds))
        return;
    // Extents are half sizes, so an extent of 0.5 gives a size of 1. Without a renderer, size and
    // offset stay as they were.
    m_Size = Vector2f(2.0f * bounds.m_Extent.x, 2.0f * bounds.m_Extent.y);
    SetOffset(Vector2f(bounds.m_Center.x, bounds.m_Center.y));
}

template <class TransferFunction> void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Collider2D::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size", kVectorFieldFlag);
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        // Data of version 1 keeps the offset under m_Center, so it is read from there; a centre
        // that is not finite becomes zero.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            Vector2f center = GetOffset();
            transfer.Transfer(center, "m_Center");
            if (!IsFinite(center.x) || !IsFinite(center.y))
                center = Vector2f(0.0f, 0.0f);
            SetOffsetSilently(center);
        }
    }
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(BoxCollider2D)

void BoxCollider2D::SetSize(const Vector2f& size)
{
    const Vector2f delta(size.x - m_Size.x, size.y - m_Size.y);
    // The negated comparison also catches NaN, which leaves the old size in place. Going from 1 to
    // 1.000005 is within the tolerance and costs no rebuild.
    if (!(SqrMagnitude(delta) > kSizeTolerance * kSizeTolerance))
        return;
    m_Size = Vector2f(AtLeastMinimumSize(size.x), AtLeastMinimumSize(size.y));
    RecreateShapes(true, nullptr);
}

void BoxCollider2D::CreateShapes(Body2D* ignoredBody)
{
    if (!IsActiveAndEnabledForShapes())
        return;
    Matrix4x4f matrix;
    b2Body* body = CalculateShapeMatrix(ignoredBody, matrix);
    if (body == nullptr)
        return;
    const float hx = 0.5f * m_Size.x;
    const float hy = 0.5f * m_Size.y;
    // Counter-clockwise from the lower left: a size of (2, 1) gives (-1, -0.5), (1, -0.5), (1,
    // 0.5), (-1, 0.5) before mapping.
    const Vector2f corners[4] = {MapPoint(matrix, Vector2f(-hx, -hy)), MapPoint(matrix, Vector2f(hx, -hy)),
                                 MapPoint(matrix, Vector2f(hx, hy)), MapPoint(matrix, Vector2f(-hx, hy))};
    // Has to come before shape.Set, because the library asserts on a degenerate polygon, such as
    // one whose corners a zero scale has collapsed.
    if (!IsValidConvexPolygon(corners, 4))
    {
        m_ShapeState = kShapeInvalid;
        return;
    }
    b2Vec2 vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i].Set(corners[i].x, corners[i].y);
    b2PolygonShape shape;
    shape.Set(vertices, 4);
    // Replaces the default polygon radius that the shape's constructor sets.
    shape.m_radius = GetShapeRadius();
    b2FixtureDef definition;
    definition.shape = &shape;
    CreateFixtures(matrix, definition, *body, nullptr, 0);
}

void BoxCollider2D::RegisterClass()
{
    // The base class is registered first, since the registration below names it as parent.
    RegisterBaseClassIfNeeded(Collider2D::kClassID);
    RegisterObjectClass(kClassID, Collider2D::kClassID, "BoxCollider2D", sizeof(BoxCollider2D),
                        &ProduceObjectOfClass<BoxCollider2D>, false);
}
