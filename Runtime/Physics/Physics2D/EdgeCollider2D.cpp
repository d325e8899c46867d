/*
 * Keeps an open line of points and turns it into one chain shape on a physics body. New points,
 * whether from renderer bounds or a polygon message, go through SetPoints, which stores them and
 * asks for a rebuild; CreateShapes then maps, thins and checks the stored points before the
 * library sees them. A static object hands the class callbacks to the player at load time.
 */
#include "Runtime/Physics/Physics2D/EdgeCollider2D.h"

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/Math/MathUtilities.h"
#include "Runtime/Foundation/Polygon/Polygon2D.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Physics/Physics2D/ScratchPoints.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr float kMinimumPointDistanceSquared = 5.025e-5f;
constexpr uint32_t kArrayMetaFlags = kHideInSimplifiedViewFlag;

struct EdgeCollider2DClassRegistration
{
    EdgeCollider2DClassRegistration()
    {
        InstallPlayerClassCallbacks(EdgeCollider2D::kClassID, &EdgeCollider2D::RegisterClass,
                                    &EdgeCollider2D::InitializeClass, nullptr, nullptr);
    }
} s_EdgeCollider2DClassRegistration;

// The message value carries a polygon pointer, and null is ignored. The receiver cast relies on
// InitializeClass registering this handler under this class's ID.
void HandleUpdateCollider2D(Object* receiver, int32_t, MessageData& data)
{
    if (const Polygon2D* polygon = reinterpret_cast<const Polygon2D*>(data.value))
        static_cast<EdgeCollider2D*>(receiver)->OnUpdateCollider2D(*polygon);
}
} // namespace

EdgeCollider2D::EdgeCollider2D(MemoryLabel label, CreationMode mode)
    : Collider2D(label, mode), m_Points(kMemDynamicArray)
{
    SetDefaultPoints();
}

EdgeCollider2D::~EdgeCollider2D() = default;

// Stores two points, the fewest CreateShapes accepts, and unlike SetPoints requests no rebuild.
void EdgeCollider2D::SetDefaultPoints()
{
    m_Points.assign({Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f)});
}

void EdgeCollider2D::Reset()
{
    Collider2D::Reset();
    SetDefaultPoints();
}

void EdgeCollider2D::SmartReset()
{
    GameObject* gameObject = GetGameObjectPtr();
    AABB bounds;
    // Without a game object or renderer bounds the current points stay.
    if (gameObject == nullptr || !GameObjectBoundsOfFirstRenderer(*gameObject, bounds))
        return;
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    if (e.x >= kMinimumPointDistanceSquared)
    {
        // A level line through the centre of the bounds: centre (2,1) with extent 3 in x gives
        // (-1,1) to (5,1).
        const Vector2f points[2] = {Vector2f(c.x - e.x, c.y), Vector2f(c.x + e.x, c.y)};
        SetPoints(points, 2);
    }
    else
    {
        SetDefaultPoints();
    }
}

template <class TransferFunction> void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Collider2D::Transfer(transfer);
    // Transferred points bypass the count check in SetPoints, so CreateShapes has to test the size
    // itself.
    transfer.Transfer(m_Points, "m_Points", kArrayMetaFlags);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(EdgeCollider2D)

bool EdgeCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    // Refuses before anything is changed, so a failed call leaves the old points and shapes in
    // place.
    if (points == nullptr || count < 2)
        return false;
    m_Points.assign(points, points + count);
    RecreateShapes(true, nullptr);
    return true;
}

void EdgeCollider2D::OnUpdateCollider2D(const Polygon2D& polygon)
{
    if (polygon.GetPathCount() == 0)
        return;
    // Only the first path is used; one with fewer than two points is refused by SetPoints.
    const Polygon2D::TPath& path = polygon.GetPath(0);
    SetPoints(path.data(), path.size());
}

void EdgeCollider2D::CreateShapes(Body2D* ignoredBody)
{
    if (!IsActiveAndEnabledForShapes())
        return;
    if (m_Points.size() < 2)
    {
        m_ShapeState = kShapeInvalid;
        return;
    }
    Matrix4x4f matrix;
    b2Body* body = CalculateShapeMatrix(ignoredBody, matrix);
    if (body == nullptr)
        return;
    // Room for every point is enough, since the loop below only drops points.
    ScratchPoints scratch(m_Points.size());
    Vector2f* kept = scratch.Get();
    size_t keptCount = 0;
    for (const Vector2f& point : m_Points)
    {
        // Mapped before the distance test, because the matrix can bring points closer together or
        // move them apart.
        const Vector2f mapped = MapPoint(matrix, point);
        // A non-finite point passes every distance test (comparisons with NaN
        // are false) and the library's chain set-up aborts on it.
        if (!IsFinite(mapped.x) || !IsFinite(mapped.y))
        {
            m_ShapeState = kShapeInvalid;
            return;
        }
        if (keptCount != 0)
        {
            // Measured from the last kept point, not the last one read, so short steps add up: for
            // x at 0, 0.005 and 0.01 the second is dropped (2.5e-5) and the third kept (1e-4).
            const Vector2f delta(mapped.x - kept[keptCount - 1].x, mapped.y - kept[keptCount - 1].y);
            if (SqrMagnitude(delta) <= kMinimumPointDistanceSquared)
                continue;
        }
        kept[keptCount++] = mapped;
    }
    // Points that were distinct in storage can still merge into one here, and the ghost vertices
    // below need two.
    if (keptCount < 2)
    {
        m_ShapeState = kShapeInvalid;
        return;
    }
    // The packaged chain takes ghost vertices; the straight continuations of
    // the end segments leave its one-sided ends as an open chain's.
    const b2Vec2* vertices = reinterpret_cast<const b2Vec2*>(kept);
    static_assert(sizeof(b2Vec2) == sizeof(Vector2f), "mapped points are handed over as library vectors");
    // Each end segment is mirrored outward: (0,0), (1,0), (1,2) gives (-1,0) before the first
    // point and (1,4) after the last.
    const b2Vec2 previous = vertices[0] + (vertices[0] - vertices[1]);
    const b2Vec2 next = vertices[keptCount - 1] + (vertices[keptCount - 1] - vertices[keptCount - 2]);
    b2ChainShape chain;
    chain.CreateChain(vertices, static_cast<int32>(keptCount), previous, next);
    chain.m_radius = GetShapeRadius();
    b2FixtureDef definition;
    b2Shape* shapes[1] = {&chain};
    CreateFixtures(matrix, definition, *body, shapes, 1);
    chain.Clear();
}

void EdgeCollider2D::RegisterClass()
{
    // The base class goes first, as the registration below names it as parent.
    RegisterBaseClassIfNeeded(Collider2D::kClassID);
    RegisterObjectClass(kClassID, Collider2D::kClassID, "EdgeCollider2D", sizeof(EdgeCollider2D),
                        &ProduceObjectOfClass<EdgeCollider2D>, false);
}

void EdgeCollider2D::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnUpdateCollider2D, &HandleUpdateCollider2D,
                           kOnUpdateCollider2D.parameterKind);
}
