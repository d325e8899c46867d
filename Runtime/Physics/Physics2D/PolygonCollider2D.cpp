#include "Runtime/Physics/Physics2D/PolygonCollider2D.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Polygon/Tessellator.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Physics/Physics2D/ConvexPolygonCheck.h"
#include "Runtime/Physics/Physics2D/ScratchPoints.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Textures/Sprite/Sprite.h"

namespace
{
constexpr float kWeldDistanceSquared = 6.25e-6f;
constexpr float kMaximumDistanceSquared = 1e12f;
constexpr uint32_t kArrayMetaFlags = kHideInSimplifiedViewFlag;
constexpr int kSpriteRendererClassID = 212;

struct PolygonCollider2DClassRegistration
{
    PolygonCollider2DClassRegistration()
    {
        InstallPlayerClassCallbacks(PolygonCollider2D::kClassID, &PolygonCollider2D::RegisterClass,
                                    &PolygonCollider2D::InitializeClass, nullptr, nullptr);
    }
} s_PolygonCollider2DClassRegistration;

void HandleUpdateCollider2D(Object* receiver, int32_t, MessageData& data)
{
    if (const Polygon2D* polygon = reinterpret_cast<const Polygon2D*>(data.value))
        static_cast<PolygonCollider2D*>(receiver)->OnUpdateCollider2D(*polygon);
}

// The serialized "Polygon2D": its list of paths.
struct Polygon2DTransfer
{
    Polygon2D* polygon;
    static const char* GetTypeString() { return "Polygon2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(polygon->m_Paths, "m_Paths");
    }
};

float DistanceSquared(const Vector2f& a, const Vector2f& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}
} // namespace

PolygonCollider2D::PolygonCollider2D(MemoryLabel label, CreationMode mode) : Collider2D(label, mode)
{
    SetDefaultShape(1.0f, Vector2f(0.0f, 0.0f));
}

PolygonCollider2D::~PolygonCollider2D() = default;

void PolygonCollider2D::SetDefaultShape(float radius, const Vector2f& centre)
{
    m_Points.MakeRegularPolygon(5, Vector2f(radius, radius), centre);
}

void PolygonCollider2D::Reset()
{
    Collider2D::Reset();
    SetDefaultShape(1.0f, Vector2f(0.0f, 0.0f));
}

void PolygonCollider2D::SmartReset()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (const SpriteRenderer* renderer =
            static_cast<const SpriteRenderer*>(gameObject->FindComponentDerivedFrom(kSpriteRendererClassID)))
    {
        if (Sprite* sprite = renderer->GetSprite())
        {
            Polygon2D outline;
            sprite->GenerateOutline(200, 1, outline.m_Paths, 0, 0.25f);
            if (outline.GetPathCount() != 0)
            {
                m_Points = outline;
                return;
            }
        }
    }
    AABB bounds;
    if (GameObjectBoundsOfFirstRenderer(*gameObject, bounds))
    {
        float radius = std::max(bounds.m_Extent.x, bounds.m_Extent.y);
        if (!(radius > 0.0f))
            radius = 1.0f;
        SetDefaultShape(radius, Vector2f(bounds.m_Center.x, bounds.m_Center.y));
        return;
    }
    SetDefaultShape(1.0f, Vector2f(0.0f, 0.0f));
}

template <class TransferFunction> void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Collider2D::Transfer(transfer);
    Polygon2DTransfer polygon{&m_Points};
    transfer.Transfer(polygon, "m_Points", kArrayMetaFlags);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(PolygonCollider2D)

void PolygonCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    m_Points.SetPoints(points, count);
    RecreateShapes(true, nullptr);
}

void PolygonCollider2D::SetPath(int index, const Polygon2D::TPath& path)
{
    m_Points.SetPath(index, path);
    RecreateShapes(true, nullptr);
}

void PolygonCollider2D::OnUpdateCollider2D(const Polygon2D& polygon)
{
    if (polygon.GetPathCount() == 0)
        return;
    SetPath(0, polygon.GetPath(0));
}

size_t PolygonCollider2D::TransformPath(const Matrix4x4f& matrix, const Polygon2D::TPath& path,
                                        Vector2f* out) const
{
    const Vector2f& offset = GetOffset();
    size_t count = 0;
    for (const Vector2f& point : path)
    {
        const Vector3f q = matrix.MultiplyPoint3(Vector3f(point.x + offset.x, point.y + offset.y, 0.0f));
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) ||
            q.x * q.x + q.y * q.y + q.z * q.z > kMaximumDistanceSquared)
            return 0;
        const Vector2f mapped(q.x, q.y);
        if (count != 0 && DistanceSquared(mapped, out[count - 1]) <= kWeldDistanceSquared)
            continue;
        out[count++] = mapped;
    }
    return count;
}

void PolygonCollider2D::DecomposePolygon(const Matrix4x4f& matrix, dynamic_array<b2Shape*>& pieces,
                                         void*& block)
{
    pieces.clear();
    block = nullptr;
    Tessellator tessellator;
    int contours = 0;
    for (size_t i = 0; i < m_Points.GetPathCount(); ++i)
    {
        const Polygon2D::TPath& path = m_Points.GetPath(i);
        if (path.size() < 3)
            continue;
        ScratchPoints scratch(path.size());
        const size_t count = TransformPath(matrix, path, scratch.Get());
        if (count >= 3)
        {
            tessellator.AddContour(scratch.Get(), sizeof(Vector2f), static_cast<int>(count));
            ++contours;
        }
    }
    if (contours == 0 || !tessellator.Tessellate(Tessellator::kWindingOdd, Tessellator::kMaxPolygonSize))
        return;
    const int polygonCount = tessellator.GetElementCount();
    if (polygonCount == 0)
        return;

    b2PolygonShape* shapes = static_cast<b2PolygonShape*>(
        MemoryManagerAllocate(sizeof(b2PolygonShape) * static_cast<size_t>(polygonCount), 16, kMemTempAlloc,
                              kAllocateOptionNone, __FILE__, __LINE__));
    pieces.reserve(static_cast<size_t>(polygonCount));
    const float* vertices = tessellator.GetVertices();
    const int* elements = tessellator.GetElements();
    const int polygonSize = tessellator.GetPolygonSize();
    const float radius = GetShapeRadius();
    int built = 0;
    for (int p = 0; p < polygonCount; ++p)
    {
        Vector2f kept[Tessellator::kMaxPolygonSize];
        int keptCount = 0;
        for (int k = 0; k < polygonSize && k < Tessellator::kMaxPolygonSize; ++k)
        {
            const int index = elements[p * polygonSize + k];
            if (index == Tessellator::kUndefinedIndex)
                break;
            const Vector2f v(vertices[2 * index], vertices[2 * index + 1]);
            if (keptCount != 0 && DistanceSquared(v, kept[keptCount - 1]) <= kWeldDistanceSquared)
                continue;
            kept[keptCount++] = v;
        }
        if (keptCount < 3 || !IsValidConvexPolygon(kept, keptCount))
        {
            m_ShapeState = kShapePiecesDropped;
            continue;
        }
        b2Vec2 points[Tessellator::kMaxPolygonSize];
        for (int k = 0; k < keptCount; ++k)
            points[k].Set(kept[k].x, kept[k].y);
        b2PolygonShape* shape = new (&shapes[built++]) b2PolygonShape();
        shape->Set(points, keptCount);
        shape->m_radius = radius;
        pieces.push_back(shape);
    }
    if (pieces.empty())
    {
        MemoryManagerFree(shapes, kMemTempAlloc);
        return;
    }
    block = shapes;
}

void PolygonCollider2D::FreePieces(dynamic_array<b2Shape*>& pieces, void* block)
{
    for (b2Shape* shape : pieces)
        static_cast<b2PolygonShape*>(shape)->~b2PolygonShape();
    pieces.clear();
    if (block != nullptr)
        MemoryManagerFree(block, kMemTempAlloc);
}

void PolygonCollider2D::CreateShapes(Body2D* ignoredBody)
{
    if (!IsActiveAndEnabledForShapes())
        return;
    if (m_Points.GetPathCount() == 0 || m_Points.GetPath(0).size() <= 2)
    {
        m_ShapeState = kShapeInvalid;
        return;
    }
    Matrix4x4f matrix;
    b2Body* body = CalculateShapeMatrix(ignoredBody, matrix);
    if (body == nullptr)
        return;
    dynamic_array<b2Shape*> pieces(kMemTempAlloc);
    void* block = nullptr;
    DecomposePolygon(matrix, pieces, block);
    if (pieces.empty())
    {
        m_ShapeState = kShapeInvalid;
        return;
    }
    b2FixtureDef definition;
    CreateFixtures(matrix, definition, *body, pieces.data(), static_cast<int>(pieces.size()));
    FreePieces(pieces, block);
}

void PolygonCollider2D::RegisterClass()
{
    RegisterBaseClassIfNeeded(Collider2D::kClassID);
    RegisterObjectClass(kClassID, Collider2D::kClassID, "PolygonCollider2D", sizeof(PolygonCollider2D),
                        &ProduceObjectOfClass<PolygonCollider2D>, false);
}

void PolygonCollider2D::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnUpdateCollider2D, &HandleUpdateCollider2D,
                           kOnUpdateCollider2D.parameterKind);
}
