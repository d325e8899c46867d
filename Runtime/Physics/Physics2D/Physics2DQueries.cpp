/*
 * Answers ray, circle-cast and point queries against the Box2D world, with at most one result per
 * collider. Each query object is a Box2D callback: the world reports fixtures to it,
 * QueryAcceptsFixture filters them by trigger setting, layer and depth, and Run sorts the results
 * by fraction or depth. An infinite distance is cast as a long finite one, and CopyHits scales the
 * fractions of such queries. The free functions share static scratch lists and one collider index,
 * so a query must not start another that needs the same ones.
 */
#include "Runtime/Physics/Physics2D/Physics2DQueries.h"

#include <sparsehash/dense_hash_map>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics/Physics2D/Physics2DWorld.h"

namespace
{
// Stands in for an infinite distance, so that Box2D gets a finite end point. CopyHits multiplies
// by the same number, so both uses must stay in step.
constexpr float kInfiniteQueryDistance = 100000.0f;
// 2^-46: a ray no longer than this has no direction to cast along.
constexpr float kMinimumRaySquaredLength = 1.4210855e-14f;
constexpr float kMinimumCastRadius = 0.0001f;
constexpr float kStartOverlapDistance = 0.000025f;
constexpr float kMinimumDepthTravel = 0.000001f;

// Scratch storage of the queries, reused from call to call so that a query
// allocates only while its lists grow past their largest size so far. The
// queries run on the main thread and never call out while they fill these.
RaycastHit2DList& ScratchHits()
{
    static RaycastHit2DList hits(kMemTempAlloc);
    // Each call empties the one shared list, so a reference obtained earlier loses its hits.
    hits.resize_uninitialized(0);
    return hits;
}

Collider2DList& ScratchColliders()
{
    static Collider2DList colliders(kMemTempAlloc);
    colliders.resize_uninitialized(0);
    return colliders;
}

// Colliders are aligned blocks: their addresses are mixed before bucketing.
struct ColliderAddressHash
{
    // The low bits of aligned addresses are all zero, and a multiplication carries bits upward
    // only. The high half is therefore folded down before and after it, so that the low bits,
    // which pick the bucket, depend on the whole address.
    size_t operator()(const Collider2D* collider) const
    {
        uint64_t x = reinterpret_cast<uintptr_t>(collider);
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        return static_cast<size_t>(x);
    }
};
typedef google::dense_hash_map<const Collider2D*, uint32_t, ColliderAddressHash> HitIndexMap;

// The hit index of the ray query running now, by collider.
HitIndexMap& HitIndex()
{
    // The lambda runs once, so both reserved keys are set before the first insert, as
    // dense_hash_map requires. Neither null nor the all-ones address can be that of a collider.
    static HitIndexMap* index = []()
    {
        static HitIndexMap map;
        map.set_empty_key(nullptr);
        map.set_deleted_key(reinterpret_cast<const Collider2D*>(~uintptr_t(0)));
        return &map;
    }();
    return *index;
}

// Needs a collider with a game object. QueryAcceptsFixture tests for one first, so the colliders
// it lets through can be sorted by depth.
float ColliderDepth(const Collider2D& collider)
{
    return collider.GetGameObject().GetTransform().GetPosition().z;
}

// A zero vector stays zero instead of dividing by zero; a ray with such a direction ends where it
// starts.
Vector2f NormalizedOrZero(const Vector2f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? Vector2f(v.x / length, v.y / length) : Vector2f(0.0f, 0.0f);
}

bool IsInfiniteDistance(float distance)
{
    return distance == INFINITY;
}

// The far end of a ray along the unit direction.
Vector2f RayEnd(const Vector2f& origin, const Vector2f& direction, float distance)
{
    const float reach = IsInfiniteDistance(distance) ? kInfiniteQueryDistance : distance;
    Vector2f end(origin.x + direction.x * reach, origin.y + direction.y * reach);
    const float dx = end.x - origin.x;
    const float dy = end.y - origin.y;
    // A finite distance can be too large as well: 1e30 along x squares past the range of a float,
    // the length comes out infinite, and the end falls back to 100000 units away.
    if (!std::isfinite(std::sqrt(dx * dx + dy * dy)))
        end = Vector2f(origin.x + direction.x * kInfiniteQueryDistance,
                       origin.y + direction.y * kInfiniteQueryDistance);
    return end;
}

// Copies what fits and returns that number. For an infinite query the fraction becomes a distance:
// a hit 5 units away has fraction 0.00005 of the 100000 unit ray and is returned as 5.
int CopyHits(const RaycastHit2DList& found, RaycastHit2D* hits, int count, bool infiniteDistance)
{
    const int written = std::min(count, static_cast<int>(found.size()));
    for (int i = 0; i < written; ++i)
    {
        hits[i] = found[static_cast<size_t>(i)];
        if (infiniteDistance)
            hits[i].fraction *= kInfiniteQueryDistance;
    }
    return written;
}

bool ByFraction(const RaycastHit2D& a, const RaycastHit2D& b)
{
    return a.fraction < b.fraction;
}

// The manifold of the cast shape (B) placed at xfCast against a child of the
// target (A) placed at xfTarget: the normal points from the target towards
// the cast shape.
bool CollideWithCircle(b2Manifold& manifold, const b2Shape& target, int32 child, const b2Transform& xfTarget,
                       const b2CircleShape& circle, const b2Transform& xfCast)
{
    // The child index matters only for chains, as the other shapes have a single child. False
    // means a shape kind without a circle test here, and ComputeHit then drops the hit.
    switch (target.GetType())
    {
    case b2Shape::e_circle:
        b2CollideCircles(&manifold, static_cast<const b2CircleShape*>(&target), xfTarget, &circle, xfCast);
        return true;
    case b2Shape::e_polygon:
        b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(&target), xfTarget, &circle,
                                  xfCast);
        return true;
    case b2Shape::e_edge:
        b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(&target), xfTarget, &circle,
                               xfCast);
        return true;
    case b2Shape::e_chain:
    {
        // Box2D has no chain against circle test, so the child segment is copied into a temporary
        // edge.
        b2EdgeShape edge;
        static_cast<const b2ChainShape&>(target).GetChildEdge(&edge, child);
        b2CollideEdgeAndCircle(&manifold, &edge, xfTarget, &circle, xfCast);
        return true;
    }
    default:
        return false;
    }
}
} // namespace

// Gives QueryAcceptsFixture an ordered range: (5, -5) becomes (-5, 5). Infinite ends become the
// exact FLT_MAX values that its shortcut compares with. GetRayIntersection2D relies on the swap
// when its ray runs towards lower z.
void NormalizeDepthRange(float& minimumDepth, float& maximumDepth)
{
    if (minimumDepth == -INFINITY)
        minimumDepth = -FLT_MAX;
    if (maximumDepth == INFINITY)
        maximumDepth = FLT_MAX;
    if (!(minimumDepth < maximumDepth))
        std::swap(minimumDepth, maximumDepth);
}

// The filter of the ray, cast and point queries. Triggers pass unless settings exist and turn them
// off. A fixture without a collider or game object is refused, so callers may use both afterwards.
// The mask is a set of bits, so -1 lets every layer through, and the depth range includes both
// ends.
bool QueryAcceptsFixture(const b2Fixture& fixture, int32_t layerMask, float minimumDepth, float maximumDepth)
{
    if (fixture.IsSensor())
    {
        const Physics2DSettings* settings = GetPhysics2DSettings();
        if (settings != nullptr && !settings->GetQueriesHitTriggers())
            return false;
    }
    const Collider2D* collider = GetFixtureCollider(&fixture);
    if (collider == nullptr)
        return false;
    const GameObject* gameObject = collider->GetGameObjectPtr();
    if (gameObject == nullptr || (gameObject->GetLayerMask() & static_cast<uint32_t>(layerMask)) == 0)
        return false;
    // The whole range passes every finite depth: the transform is not asked.
    if (minimumDepth == -FLT_MAX && maximumDepth == FLT_MAX)
        return true;
    const float depth = ColliderDepth(*collider);
    return depth >= minimumDepth && depth <= maximumDepth;
}

// ---- Rays ---------------------------------------------------------------------------------

Raycast2DQuery::Raycast2DQuery(const Vector2f& start, const Vector2f& end, int32_t layerMask,
                               float minimumDepth, float maximumDepth, RaycastHit2DList& hits)
    : m_LayerMask(layerMask), m_MinimumDepth(minimumDepth), m_MaximumDepth(maximumDepth), m_Start(start),
      m_End(end), m_Hits(hits), m_Indexed(false)
{
    NormalizeDepthRange(m_MinimumDepth, m_MaximumDepth);
}

// Keeps the nearest hit per collider. Box2D reports fixtures in no order of distance, so a
// collider of several pieces may come back closer: 0.6 first and 0.4 later leaves 0.4. Hits from
// starting overlaps have fraction 0 and are never replaced.
float Raycast2DQuery::ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                                    float fraction)
{
    if (!QueryAcceptsFixture(*fixture, m_LayerMask, m_MinimumDepth, m_MaximumDepth))
        return 1.0f;
    Collider2D* collider = GetFixtureCollider(fixture);
    // A collider of one single-piece fixture reports once at most (a ray
    // that starts inside a shape does not hit it): only the others, and
    // every collider once starting overlaps were added, go through the index.
    const bool single =
        !m_Indexed && collider->GetFixtures().size() == 1 && fixture->GetShape()->GetChildCount() == 1;
    HitIndexMap& index = HitIndex();
    auto found = single ? index.end() : index.find(collider);
    if (found != index.end())
    {
        RaycastHit2D& hit = m_Hits[found->second];
        if (fraction < hit.fraction)
        {
            hit.point = Vector2f(point.x, point.y);
            hit.normal = Vector2f(normal.x, normal.y);
            hit.fraction = fraction;
        }
        return 1.0f;
    }
    // Stores the place the hit is about to take, so this must come before emplace_back. The places
    // go stale once Run sorts the list.
    if (!single)
        index.insert(std::make_pair(collider, static_cast<uint32_t>(m_Hits.size())));
    RaycastHit2D& hit = m_Hits.emplace_back();
    // Ray hits have no centroid of their own: the point stands for it.
    hit.centroid = Vector2f(point.x, point.y);
    hit.point = hit.centroid;
    hit.normal = Vector2f(normal.x, normal.y);
    hit.distance = 0.0f;
    hit.fraction = fraction;
    hit.collider = collider;
    // Never clipped: every collider along the ray is reported.
    return 1.0f;
}

// Adds to m_Hits without emptying it, so callers pass an empty list. The return value counts all
// hits, even when only the first orderedCount are sorted, so a caller must not read past those.
size_t Raycast2DQuery::Run(bool startInColliders, size_t orderedCount)
{
    b2World* world = Physics2DWorld::GetWorld();
    if (world == nullptr)
        return m_Hits.size();
    HitIndexMap& index = HitIndex();
    // The index is shared with earlier queries, whose entries would point into another hit list.
    index.clear_no_resize();
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const float dx = m_End.x - m_Start.x;
    const float dy = m_End.y - m_Start.y;
    const float squaredLength = dx * dx + dy * dy;
    if (startInColliders || (settings != nullptr && settings->GetQueriesStartInColliders()))
    {
        Collider2DList& inside = ScratchColliders();
        // The ray cast won't report shapes around its start, so they are looked up by point. They
        // get fraction 0 and a normal against the ray, or a zero normal if the ray has no length.
        OverlapPointAll2D(m_Start, m_LayerMask, inside, m_MinimumDepth, m_MaximumDepth);
        const Vector2f normal = squaredLength > kMinimumRaySquaredLength
                                    ? NormalizedOrZero(Vector2f(m_Start.x - m_End.x, m_Start.y - m_End.y))
                                    : Vector2f(0.0f, 0.0f);
        // Turns off the single-piece shortcut in ReportFixture, so that a collider added here is
        // found in the index and not added twice.
        m_Indexed = !inside.empty();
        for (Collider2D* collider : inside)
        {
            index.insert(std::make_pair(collider, static_cast<uint32_t>(m_Hits.size())));
            RaycastHit2D& hit = m_Hits.emplace_back();
            hit.centroid = m_Start;
            hit.point = m_Start;
            hit.normal = normal;
            hit.distance = 0.0f;
            hit.fraction = 0.0f;
            hit.collider = collider;
        }
    }
    // A shorter ray isn't cast: its only hits are the starting overlaps, with fraction and
    // distance 0.
    if (squaredLength > kMinimumRaySquaredLength)
    {
        world->RayCast(this, b2Vec2(m_Start.x, m_Start.y), b2Vec2(m_End.x, m_End.y));
        // Only the first orderedCount places need their final hits, and only
        // they get their distances, from their final points.
        size_t kept = m_Hits.size();
        // With room for 1 of 40 hits, only the nearest is put in place; the other 39 stay unsorted
        // and keep a distance of 0.
        if (orderedCount < kept)
        {
            std::partial_sort(m_Hits.begin(), m_Hits.begin() + orderedCount, m_Hits.end(), &ByFraction);
            kept = orderedCount;
        }
        else
            std::sort(m_Hits.begin(), m_Hits.end(), &ByFraction);
        for (size_t i = 0; i < kept; ++i)
        {
            RaycastHit2D& hit = m_Hits[i];
            const float dx = hit.point.x - m_Start.x;
            const float dy = hit.point.y - m_Start.y;
            hit.distance = hit.fraction > 0.0f ? std::sqrt(dx * dx + dy * dy) : 0.0f;
        }
    }
    return m_Hits.size();
}

int Raycast2D(const Vector2f& origin, const Vector2f& direction, int32_t layerMask, bool startInColliders,
              RaycastHit2D* hits, int count, float distance, float minimumDepth, float maximumDepth)
{
    if (count <= 0 || hits == nullptr)
        return 0;
    RaycastHit2DList& found = ScratchHits();
    const Vector2f unit = NormalizedOrZero(direction);
    Raycast2DQuery query(origin, RayEnd(origin, unit, distance), layerMask, minimumDepth, maximumDepth,
                         found);
    query.Run(startInColliders, static_cast<size_t>(count));
    return CopyHits(found, hits, count, IsInfiniteDistance(distance));
}

// Works straight in the caller's list. Hits don't pass through CopyHits, so with an infinite
// distance their fractions stay shares of the 100000 unit ray.
int RaycastAll2D(const Vector2f& origin, const Vector2f& direction, int32_t layerMask, bool startInColliders,
                 RaycastHit2DList& hits, float distance, float minimumDepth, float maximumDepth)
{
    hits.resize_uninitialized(0);
    const Vector2f unit = NormalizedOrZero(direction);
    Raycast2DQuery query(origin, RayEnd(origin, unit, distance), layerMask, minimumDepth, maximumDepth, hits);
    return static_cast<int>(query.Run(startInColliders));
}

// ---- Casts --------------------------------------------------------------------------------

Cast2DQueryBase::Cast2DQueryBase(const Vector2f& start, const Vector2f& end, float angle, int32_t layerMask,
                                 float minimumDepth, float maximumDepth, RaycastHit2DList& hits)
    : m_Start(start), m_End(end), m_Angle(angle), m_LayerMask(layerMask), m_MinimumDepth(minimumDepth),
      m_MaximumDepth(maximumDepth), m_Shape(nullptr), m_StartTransform(), m_SweptBox(), m_Sweep(),
      m_ImpactInput(), m_Hits(hits), m_Candidates(kMemDynamicArray), m_OnlyColliders(nullptr),
      m_Prepared(false)
{
}

Cast2DQueryBase::~Cast2DQueryBase() = default;

// Called from Run and not from the constructor: the shape comes from the derived class, whose
// members don't exist yet while the base is built. Later runs reuse the same sweep.
void Cast2DQueryBase::Prepare()
{
    m_Shape = &GetCastShape();
    NormalizeDepthRange(m_MinimumDepth, m_MaximumDepth);
    m_StartTransform.Set(b2Vec2(m_Start.x, m_Start.y), m_Angle);
    b2Transform endTransform;
    endTransform.Set(b2Vec2(m_End.x, m_End.y), m_Angle);
    b2AABB atStart;
    b2AABB atEnd;
    m_Shape->ComputeAABB(&atStart, m_StartTransform, 0);
    m_Shape->ComputeAABB(&atEnd, endTransform, 0);
    // The shape moves without turning, so the box around its start and end boxes covers the whole
    // path: radius 1 from (0, 0) to (10, 0) gives (-1, -1) to (11, 1).
    m_SweptBox.Combine(atStart, atEnd);
    m_Sweep.localCenter.SetZero();
    m_Sweep.c0 = b2Vec2(m_Start.x, m_Start.y);
    m_Sweep.c = b2Vec2(m_End.x, m_End.y);
    m_Sweep.a0 = m_Angle;
    m_Sweep.a = m_Angle;
    m_Sweep.alpha0 = 0.0f;
    m_ImpactInput.proxyA.Set(m_Shape, 0);
    m_ImpactInput.sweepA = m_Sweep;
    m_Prepared = true;
}

// Only gathers fixtures; the exact tests wait until the Box2D query is done. The allowed colliders
// must be sorted by address for the binary search. A child index of -1 marks a candidate with no
// hit so far.
bool Cast2DQueryBase::ReportFixture(b2Fixture* fixture)
{
    if (!QueryAcceptsFixture(*fixture, m_LayerMask, m_MinimumDepth, m_MaximumDepth))
        return true;
    if (m_OnlyColliders != nullptr &&
        !std::binary_search(m_OnlyColliders->begin(), m_OnlyColliders->end(), GetFixtureCollider(fixture)))
        return true;
    Candidate& candidate = m_Candidates.emplace_back();
    candidate.fixture = fixture;
    candidate.childIndex = -1;
    candidate.fraction = 0.0f;
    candidate.distance = 0.0f;
    candidate.centroid = Vector2f(0.0f, 0.0f);
    candidate.sine = 0.0f;
    candidate.cosine = 1.0f;
    candidate.targetPosition = fixture->GetBody()->GetPosition();
    candidate.targetRotation = fixture->GetBody()->GetTransform().q;
    candidate.limit = FLT_MAX;
    return true;
}

// Finds the earliest touch among the target's children. Each hit lowers the limit for the next
// child: if child 0 touches at 0.6, child 1 is searched only up to 0.6 and wins at 0.4.
void Cast2DQueryBase::TestCandidate(Candidate& candidate, bool startInColliders)
{
    const b2Body& body = *candidate.fixture->GetBody();
    const b2Shape& target = *candidate.fixture->GetShape();
    // The target held still over the cast.
    b2Sweep held;
    // Start and end are the same, so only the cast shape moves. A Box2D sweep describes the path
    // of the centre of mass, hence the local and world centres.
    held.localCenter = body.GetLocalCenter();
    held.c0 = body.GetWorldCenter();
    held.c = held.c0;
    held.a0 = body.GetAngle();
    held.a = held.a0;
    held.alpha0 = 0.0f;
    const int32 children = target.GetChildCount();
    for (int32 i = 0; i < children; ++i)
    {
        bool hit = false;
        float t = 0.0f;
        b2DistanceProxy targetProxy;
        targetProxy.Set(&target, i);
        bool cast = true;
        // Shapes that touch or overlap at the start hit at fraction 0 and need no cast. The
        // distance takes the radii into account, and the zero count tells Box2D that the cache
        // holds nothing to start from.
        if (startInColliders)
        {
            b2DistanceInput input;
            input.proxyA = m_ImpactInput.proxyA;
            input.proxyB = targetProxy;
            input.transformA = m_StartTransform;
            input.transformB = body.GetTransform();
            input.useRadii = true;
            b2SimplexCache cache;
            cache.count = 0;
            b2DistanceOutput output;
            b2Distance(&output, &cache, &input);
            if (output.distance <= kStartOverlapDistance)
            {
                hit = true;
                t = 0.0f;
                cast = false;
            }
        }
        if (cast)
        {
            b2TOIInput input = m_ImpactInput;
            input.proxyB = targetProxy;
            input.sweepB = held;
            input.tMax = std::min(1.0f, candidate.limit);
            b2TOIOutput output;
            b2TimeOfImpact(&output, &input);
            if (output.state == b2TOIOutput::e_touching ||
                (startInColliders && output.state == b2TOIOutput::e_overlapped))
            {
                hit = true;
                t = output.t;
            }
        }
        if (!hit || !(t < candidate.limit))
            continue;
        candidate.childIndex = i;
        candidate.fraction = t;
        // The centre of the cast shape at impact: from (0, 0) to (10, 0), t = 0.4 gives (4, 0) and
        // a distance of 4.
        candidate.centroid =
            Vector2f(m_Start.x + (m_End.x - m_Start.x) * t, m_Start.y + (m_End.y - m_Start.y) * t);
        candidate.sine = std::sin(m_Angle);
        candidate.cosine = std::cos(m_Angle);
        const float dx = candidate.centroid.x - m_Start.x;
        const float dy = candidate.centroid.y - m_Start.y;
        candidate.distance = std::sqrt(dx * dx + dy * dy);
        candidate.limit = t;
    }
}

// Rebuilds the contact at the moment of impact to get the point and normal, which b2TimeOfImpact
// doesn't supply. For a cast shape other than a circle, or a manifold without points, it returns
// false and leaves hit alone.
bool Cast2DQueryBase::ComputeHit(const Candidate& candidate, RaycastHit2D& hit)
{
    if (m_Shape->GetType() != b2Shape::e_circle)
        return false;
    const b2CircleShape& circle = *static_cast<const b2CircleShape*>(m_Shape);
    b2Transform castTransform;
    castTransform.p = b2Vec2(candidate.centroid.x, candidate.centroid.y);
    castTransform.q.s = candidate.sine;
    castTransform.q.c = candidate.cosine;
    const b2Transform& targetTransform = candidate.fixture->GetBody()->GetTransform();
    const b2Shape& target = *candidate.fixture->GetShape();
    b2Manifold manifold;
    manifold.pointCount = 0;
    if (!CollideWithCircle(manifold, target, candidate.childIndex, targetTransform, circle, castTransform) ||
        manifold.pointCount < 1)
        return false;
    b2WorldManifold world;
    world.Initialize(&manifold, targetTransform, target.m_radius, castTransform, circle.m_radius);
    hit.centroid = candidate.centroid;
    hit.point = Vector2f(world.points[0].x, world.points[0].y);
    hit.normal = Vector2f(world.normal.x, world.normal.y);
    hit.distance = candidate.distance;
    hit.fraction = candidate.fraction;
    hit.collider = GetFixtureCollider(candidate.fixture);
    return true;
}

// Run passes candidates nearest first, so the first one that yields a contact stays. If ComputeHit
// fails for it, the next fixture of the same collider still gets its turn.
void Cast2DQueryBase::ResolveCandidate(const Candidate& candidate)
{
    const Collider2D* collider = GetFixtureCollider(candidate.fixture);
    for (RaycastHit2D& existing : m_Hits)
    {
        if (existing.collider != collider)
            continue;
        RaycastHit2D hit;
        if (candidate.fraction < existing.fraction && ComputeHit(candidate, hit))
            existing = hit;
        return;
    }
    RaycastHit2D hit;
    if (ComputeHit(candidate, hit))
        m_Hits.push_back(hit);
}

// Gathers candidates by box, times each one, then resolves them in order of fraction, which leaves
// m_Hits sorted as well.
size_t Cast2DQueryBase::Run(bool startInColliders)
{
    if (!m_Prepared)
        Prepare();
    m_Hits.resize_uninitialized(0);
    m_Candidates.resize_uninitialized(0);
    b2World* world = Physics2DWorld::GetWorld();
    if (world == nullptr)
        return 0;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const bool startIn = startInColliders || (settings != nullptr && settings->GetQueriesStartInColliders());
    world->QueryAABB(this, m_SweptBox);
    size_t kept = 0;
    for (size_t i = 0; i < m_Candidates.size(); ++i)
    {
        Candidate& candidate = m_Candidates[i];
        TestCandidate(candidate, startIn);
        // Packs the hit candidates to the front in place; kept never runs ahead of i, so no
        // untested one is overwritten.
        if (candidate.childIndex >= 0)
            m_Candidates[kept++] = candidate;
    }
    m_Candidates.resize_uninitialized(kept);
    std::sort(m_Candidates.begin(), m_Candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.fraction < b.fraction; });
    for (const Candidate& candidate : m_Candidates)
        ResolveCandidate(candidate);
    return m_Hits.size();
}

CircleCast2DQuery::CircleCast2DQuery(const Vector2f& start, const Vector2f& end, float radius,
                                     int32_t layerMask, float minimumDepth, float maximumDepth,
                                     RaycastHit2DList& hits)
    : Cast2DQueryBase(start, end, 0.0f, layerMask, minimumDepth, maximumDepth, hits), m_Radius(radius)
{
}

// Centred on the origin, as the sweep carries the position. m_Shape keeps the address of this
// member, which lives as long as the query.
b2Shape& CircleCast2DQuery::GetCastShape()
{
    m_Circle.m_p.SetZero();
    m_Circle.m_radius = m_Radius;
    return m_Circle;
}

int CircleCast2D(const Vector2f& origin, const Vector2f& direction, int32_t layerMask, RaycastHit2D* hits,
                 int count, float radius, float distance, float minimumDepth, float maximumDepth,
                 const Collider2DList* onlyColliders)
{
    // The negated comparison refuses a NaN radius along with those of 0.0001 or less.
    if (!(radius > kMinimumCastRadius) || count <= 0 || hits == nullptr)
        return 0;
    const Vector2f unit = NormalizedOrZero(direction);
    RaycastHit2DList& found = ScratchHits();
    CircleCast2DQuery query(origin, RayEnd(origin, unit, distance), radius, layerMask, minimumDepth,
                            maximumDepth, found);
    query.LimitToColliders(onlyColliders);
    // Starting overlaps are left to the settings here: they are still reported if
    // GetQueriesStartInColliders is on.
    query.Run(false);
    return CopyHits(found, hits, count, IsInfiniteDistance(distance));
}

// ---- Points -------------------------------------------------------------------------------

OverlapPointQuery2D::OverlapPointQuery2D(const Vector2f& point, int32_t layerMask, float minimumDepth,
                                         float maximumDepth, Collider2DList& colliders)
    : m_Point(point), m_LayerMask(layerMask), m_MinimumDepth(minimumDepth), m_MaximumDepth(maximumDepth),
      m_Colliders(colliders)
{
    NormalizeDepthRange(m_MinimumDepth, m_MaximumDepth);
}

// Box2D compares boxes only, so the exact point test follows. Edges and chains have no inside, so
// they never contain the point.
bool OverlapPointQuery2D::ReportFixture(b2Fixture* fixture)
{
    if (!QueryAcceptsFixture(*fixture, m_LayerMask, m_MinimumDepth, m_MaximumDepth))
        return true;
    Collider2D* collider = GetFixtureCollider(fixture);
    if (std::find(m_Colliders.begin(), m_Colliders.end(), collider) != m_Colliders.end())
        return true;
    if (fixture->TestPoint(b2Vec2(m_Point.x, m_Point.y)))
        m_Colliders.push_back(collider);
    return true;
}

// Sorted by rising z, so the entry OverlapPoint2D returns has the lowest z. Colliders of equal
// depth come in no set order.
size_t OverlapPointQuery2D::Run()
{
    m_Colliders.resize_uninitialized(0);
    b2World* world = Physics2DWorld::GetWorld();
    if (world == nullptr)
        return 0;
    b2AABB box;
    box.lowerBound = b2Vec2(m_Point.x, m_Point.y);
    box.upperBound = box.lowerBound;
    world->QueryAABB(this, box);
    std::sort(m_Colliders.begin(), m_Colliders.end(),
              [](const Collider2D* a, const Collider2D* b) { return ColliderDepth(*a) < ColliderDepth(*b); });
    return m_Colliders.size();
}

Collider2D* OverlapPoint2D(const Vector2f& point, int32_t layerMask, float minimumDepth, float maximumDepth)
{
    Collider2DList& found = ScratchColliders();
    OverlapPointQuery2D query(point, layerMask, minimumDepth, maximumDepth, found);
    return query.Run() > 0 ? found[0] : nullptr;
}

int OverlapPointAll2D(const Vector2f& point, int32_t layerMask, Collider2DList& colliders, float minimumDepth,
                      float maximumDepth)
{
    OverlapPointQuery2D query(point, layerMask, minimumDepth, maximumDepth, colliders);
    return static_cast<int>(query.Run());
}

// ---- 3D rays ------------------------------------------------------------------------------

int GetRayIntersection2D(const Ray& ray, int32_t layerMask, RaycastHit2DList& hits, float distance)
{
    hits.resize_uninitialized(0);
    const float length = Magnitude(ray.direction);
    if (!(length > 0.0f))
        return 0;
    const Vector3f direction = ray.direction / length;
    const bool infinite = IsInfiniteDistance(distance);
    const float reach = infinite ? kInfiniteQueryDistance : distance;
    const float z0 = ray.origin.z;
    const float z1 = z0 + reach * direction.z;
    // A ray that hardly moves in z is taken to meet no collider's depth plane.
    if (std::fabs(z0 - z1) <= kMinimumDepthTravel)
        return 0;

    RaycastHit2DList& found = ScratchHits();
    const Vector2f start(ray.origin.x, ray.origin.y);
    const Vector2f end(ray.origin.x + direction.x * reach, ray.origin.y + direction.y * reach);
    // The ray is flattened onto the xy plane and its z span becomes the depth range. Starting
    // overlaps are asked for because a ray straight along z shrinks to a point, which isn't cast.
    Raycast2DQuery query(start, end, layerMask, z0, z1, found);
    query.Run(true);
    const bool forward = z1 > z0;
    // Replaces the order by 2D fraction with the order in which the ray meets the depths: rising z
    // if it runs forward, falling if not.
    std::sort(found.begin(), found.end(),
              [forward](const RaycastHit2D& a, const RaycastHit2D& b)
              {
                  const float za = ColliderDepth(*a.collider);
                  const float zb = ColliderDepth(*b.collider);
                  return forward ? za < zb : za > zb;
              });
    const Ray unitRay(ray.origin, direction);
    for (const RaycastHit2D& candidate : found)
    {
        const float planeZ = ColliderDepth(*candidate.collider);
        Plane plane;
        plane.SetNormalAndPosition(Vector3f(0.0f, 0.0f, forward ? 1.0f : -1.0f),
                                   Vector3f(0.0f, 0.0f, planeZ));
        float t = 0.0f;
        if (!IntersectRayPlane(unitRay, plane, &t))
            continue;
        const Vector3f point = unitRay.GetPoint(t);
        // The flat ray may cross a collider far from where the real ray meets its depth, so the
        // point on the plane has to lie inside the collider.
        if (!candidate.collider->OverlapPoint(Vector2f(point.x, point.y)))
            continue;
        RaycastHit2D& hit = hits.emplace_back(candidate);
        hit.point = Vector2f(point.x, point.y);
        // From z -10 straight towards 10 with distance 20, a collider at z 0 gives t = 10 and
        // fraction 0.5. With an infinite distance the fraction is t itself.
        hit.fraction = infinite ? t : t / reach;
        hit.distance = t;
    }
    return static_cast<int>(hits.size());
}

int GetRayIntersectionNonAlloc2D(const Ray& ray, int32_t layerMask, RaycastHit2D* hits, int count,
                                 float distance)
{
    if (count <= 0 || hits == nullptr)
        return 0;
    // A list of its own, because GetRayIntersection2D uses ScratchHits while it fills this one.
    static RaycastHit2DList found(kMemTempAlloc);
    GetRayIntersection2D(ray, layerMask, found, distance);
    // False, because the fractions of an infinite ray are distances already.
    return CopyHits(found, hits, count, false);
}
