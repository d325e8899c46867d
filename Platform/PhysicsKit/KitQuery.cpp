// Shape geometry, single-geometry queries and the scene's ray and overlap
// queries. The scene queries walk the solver's broad-phase trees read-only
// with a stack of their own, so several may run at once while nothing
// changes the scene.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
namespace
{
// Starting value for nearest-hit searches and, negated, for the slab entry, so the first real
// distance replaces it in either case.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Nodes that fit in a tree walk's fixed stack. A walk that needs more spills into a growing
// vector, so this sets a cost and not a limit on tree depth.
constexpr int kStackSize = 256;

// The downcast is unchecked: it relies on the shape passed in being the Shape base of a ShapeImpl.
ShapeImpl* Impl(Shape* shape)
{
    return static_cast<ShapeImpl*>(shape);
}
const ShapeImpl* Impl(const Shape* shape)
{
    return static_cast<const ShapeImpl*>(shape);
}

Vec3 Add(const Vec3& a, const Vec3& b)
{
    return Vec3{a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 Sub(const Vec3& a, const Vec3& b)
{
    return Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 Scale(const Vec3& a, float s)
{
    return Vec3{a.x * s, a.y * s, a.z * s};
}
float Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// An axis other than 0 or 1 reads z, so callers must keep the index within 0 to 2.
float Component(const Vec3& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Rotates without building a matrix, as v + 2w(u x v) + 2u x (u x v), which holds only for a unit
// quaternion. For a quarter turn about z, q = (0, 0, 0.707, 0.707), the vector (1, 0, 0) gives t =
// (0, 1.414, 0), and the sum (1, 0, 0) + (0, 1, 0) + (-1, 0, 0) is (0, 1, 0).
Vec3 Rotate(const Quat& q, const Vec3& v)
{
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = Scale(Cross(u, v), 2.0f);
    return Add(Add(v, Scale(t, q.w)), Cross(u, t));
}
// Negating the vector part gives the conjugate, which is the inverse only while q has unit length.
// The queries use it to bring world vectors into a shape's own frame.
Vec3 RotateInverse(const Quat& q, const Vec3& v)
{
    return Rotate(Quat{-q.x, -q.y, -q.z, q.w}, v);
}
// The product turns by b first and then by a, so a parent's rotation goes on the left and the
// child's on the right.
Quat Multiply(const Quat& a, const Quat& b)
{
    return Quat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The columns of the rotation matrix of q.
void Axes(const Quat& q, Vec3 axes[3])
{
    axes[0] = Rotate(q, Vec3{1.0f, 0.0f, 0.0f});
    axes[1] = Rotate(q, Vec3{0.0f, 1.0f, 0.0f});
    axes[2] = Rotate(q, Vec3{0.0f, 0.0f, 1.0f});
}

// The comparisons are false for NaN and the sum is infinite when a component is, so one finite
// check covers all three extents. A flat box with a zero extent is refused.
bool UsableGeometry(const BoxGeometry& geometry)
{
    const Vec3& h = geometry.halfExtents;
    return h.x > 0.0f && h.y > 0.0f && h.z > 0.0f && std::isfinite(h.x + h.y + h.z);
}
bool UsableGeometry(const SphereGeometry& geometry)
{
    return geometry.radius > 0.0f && std::isfinite(geometry.radius);
}
// A half height of zero is accepted and makes the capsule a sphere, while the radius must be above
// zero.
bool UsableGeometry(const CapsuleGeometry& geometry)
{
    return geometry.radius > 0.0f && geometry.halfHeight >= 0.0f &&
           std::isfinite(geometry.radius + geometry.halfHeight);
}

// Clips the ray against the three pairs of faces in the box's frame. The latest entry is the hit
// if it comes before the earliest exit. With half extents of 1, an origin at (-3, 0, 0) and
// direction +x, the x slab gives t0 = 2 and t1 = 4, so the distance is 2 and the normal is -x.
bool RaycastBox(const Vec3& origin, const Vec3& direction, const Vec3& half, const Transform& pose,
                float maxDistance, RaycastHit& hit)
{
    const Vec3 o = RotateInverse(pose.q, Sub(origin, pose.p));
    const Vec3 d = RotateInverse(pose.q, direction);
    // A ray that starts inside or on the box hits at distance zero. There is no entry face to take
    // a normal from, so the normal is the reversed direction; the sphere and capsule tests do the
    // same.
    if (std::fabs(o.x) <= half.x && std::fabs(o.y) <= half.y && std::fabs(o.z) <= half.z)
    {
        hit.distance = 0.0f;
        hit.position = origin;
        hit.normal = Scale(direction, -1.0f);
        return true;
    }
    float entry = -kInfinity;
    // Starting the exit at the maximum distance lets the loop drop a box beyond the ray's reach as
    // soon as an entry passes it.
    float exit = maxDistance;
    int entryAxis = -1;
    float entrySign = 1.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float oa = Component(o, axis);
        const float da = Component(d, axis);
        const float ha = Component(half, axis);
        // A ray parallel to a slab never crosses its faces, so it either lies between them for its
        // whole length or misses. Handling this here also avoids dividing by zero.
        if (da == 0.0f)
        {
            if (std::fabs(oa) > ha)
                return false;
            continue;
        }
        const float inverse = 1.0f / da;
        float t0 = (-ha - oa) * inverse;
        float t1 = (ha - oa) * inverse;
        // A negative direction component meets the far face first, so the two crossings are put in
        // order.
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > entry)
        {
            entry = t0;
            entryAxis = axis;
            // The face that is entered looks back along the ray: moving towards +x enters through
            // the -x face.
            entrySign = da > 0.0f ? -1.0f : 1.0f;
        }
        exit = std::min(exit, t1);
        if (entry > exit)
            return false;
    }
    // The origin is outside here, so a negative entry means the box lies behind. From (3, 0, 0)
    // towards +x with half extents of 1, the slab gives -4 and -2, which passes the loop but must
    // not count as a hit.
    if (entryAxis < 0 || entry < 0.0f || entry > maxDistance)
        return false;
    Vec3 localNormal{0.0f, 0.0f, 0.0f};
    (entryAxis == 0 ? localNormal.x : (entryAxis == 1 ? localNormal.y : localNormal.z)) = entrySign;
    hit.distance = entry;
    hit.position = Add(origin, Scale(direction, entry));
    hit.normal = Rotate(pose.q, localNormal);
    return true;
}

// Solves t^2 + 2bt + c = 0 for the smaller root, which assumes a unit direction. With radius 1 at
// the centre and a ray from (-3, 0, 0) along +x, b = -3, c = 8 and the discriminant is 1, so t = 3
// - 1 = 2.
bool RaycastSphere(const Vec3& origin, const Vec3& direction, float radius, const Transform& pose,
                   float maxDistance, RaycastHit& hit)
{
    const Vec3 m = Sub(origin, pose.p);
    const float c = Dot(m, m) - radius * radius;
    if (c <= 0.0f)
    {
        hit.distance = 0.0f;
        hit.position = origin;
        hit.normal = Scale(direction, -1.0f);
        return true;
    }
    const float b = Dot(m, direction);
    // The origin is outside and moving away from the centre, so both roots would be negative.
    if (b > 0.0f)
        return false;
    const float discriminant = b * b - c;
    if (discriminant < 0.0f)
        return false;
    // The root cannot be negative in exact arithmetic because c is positive; the clamp removes a
    // tiny negative left by rounding when the origin is almost on the surface.
    const float t = std::max(0.0f, -b - std::sqrt(discriminant));
    if (t > maxDistance)
        return false;
    hit.distance = t;
    hit.position = Add(origin, Scale(direction, t));
    hit.normal = Scale(Sub(hit.position, pose.p), 1.0f / radius);
    return true;
}

// Separating-axis test of two oriented boxes.
bool OverlapBoxes(const Vec3& halfA, const Transform& poseA, const Vec3& halfB, const Transform& poseB)
{
    // The axes to try are three from each box and nine cross products of their edges. One axis on
    // which the projections are apart proves separation, and if none of the fifteen does, the
    // boxes overlap. The comparisons are strict, so boxes that just touch count as overlapping.
    Vec3 a[3], b[3];
    Axes(poseA.q, a);
    Axes(poseB.q, b);
    const float ea[3] = {halfA.x, halfA.y, halfA.z};
    const float eb[3] = {halfB.x, halfB.y, halfB.z};
    const Vec3 delta = Sub(poseB.p, poseA.p);
    // The centre offset and the matrix r are expressed in A's frame, which makes A's own axes
    // plain coordinate axes and turns the later tests into a few products.
    const float t[3] = {Dot(delta, a[0]), Dot(delta, a[1]), Dot(delta, a[2])};
    float r[3][3], absR[3][3];
    // When two edges are nearly parallel their cross product is close to zero, and rounding alone
    // could then report a separation. The small addition widens the projected radii so such an
    // axis cannot decide.
    constexpr float kEpsilon = 1e-6f;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            r[i][j] = Dot(a[i], b[j]);
            absR[i][j] = std::fabs(r[i][j]) + kEpsilon;
        }
    }
    // A's face axes: half the box width along the axis plus B's extents projected on it. Two boxes
    // of half extent 1, aligned and 2.5 apart in x, give 2.5 against about 2, so they are
    // separate.
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(t[i]) > ea[i] + eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2])
            return false;
    }
    // B's face axes, with the centre offset carried from A's frame into B's through r.
    for (int j = 0; j < 3; ++j)
    {
        const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(tj) > eb[j] + ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j])
            return false;
    }
    // Edge axes a[i] x b[j]. The index pairs i1, i2 and j1, j2 are the two remaining axes of each
    // box, since an edge has no extent along a cross product it takes part in.
    for (int i = 0; i < 3; ++i)
    {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j)
        {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb)
                return false;
        }
    }
    return true;
}

// A capsule is the set of points within the radius of its axis segment:
// the nearest entry is the cylinder's side or one of the two end spheres.
bool RaycastCapsule(const Vec3& origin, const Vec3& direction, const CapsuleGeometry& capsule,
                    const Transform& pose, float maxDistance, RaycastHit& hit)
{
    // In local space the axis segment runs along x from -h to h, which matches the X capsule built
    // for the solver.
    const Vec3 o = RotateInverse(pose.q, Sub(origin, pose.p));
    const Vec3 d = RotateInverse(pose.q, direction);
    const float r = capsule.radius;
    const float h = capsule.halfHeight;
    // Clamping x to the segment gives the nearest axis point, so one distance test covers the
    // starts inside the cylinder and inside either end.
    const float clamped = std::clamp(o.x, -h, h);
    const Vec3 fromAxis{o.x - clamped, o.y, o.z};
    if (Dot(fromAxis, fromAxis) <= r * r)
    {
        hit.distance = 0.0f;
        hit.position = origin;
        hit.normal = Scale(direction, -1.0f);
        return true;
    }
    // The side and both ends compete for the smallest distance, and the normal stays in local
    // space until the winner is known.
    float best = kInfinity;
    Vec3 bestNormal;
    // The side: |(o + t d) in y, z| = r with the x part inside the segment.
    const float a = d.y * d.y + d.z * d.z;
    // A ray almost along the axis has no usable quadratic for the side, and from outside it can
    // enter only through an end, which the spheres below handle.
    if (a > 1e-12f)
    {
        const float b = o.y * d.y + o.z * d.z;
        const float c = o.y * o.y + o.z * o.z - r * r;
        const float discriminant = b * b - a * c;
        if (discriminant >= 0.0f)
        {
            // The quadratic keeps its factor a because the direction's y and z part is not of unit
            // length. With r = 1, h = 2, an origin at (0, -5, 0) and direction +y, a = 1, b = -5
            // and c = 24, so t = 4.
            const float t = (-b - std::sqrt(discriminant)) / a;
            const float x = o.x + t * d.x;
            // The equation describes an endless cylinder, so a crossing beyond the segment is not
            // on the capsule and is left to the end spheres.
            if (t >= 0.0f && x >= -h && x <= h)
            {
                best = t;
                bestNormal = Scale(Vec3{0.0f, o.y + t * d.y, o.z + t * d.z}, 1.0f / r);
            }
        }
    }
    for (const float end : {-h, h})
    {
        RaycastHit cap;
        const Transform local{Quat{}, Vec3{end, 0.0f, 0.0f}};
        // Passing the best distance as the limit rejects an end that the ray would reach after the
        // side or the other end. Only the position of the local pose matters to the sphere test.
        if (RaycastSphere(o, d, r, local, best, cap) && cap.distance < best)
        {
            best = cap.distance;
            bestNormal = cap.normal;
        }
    }
    if (!(best <= maxDistance))
        return false;
    hit.distance = best;
    hit.position = Add(origin, Scale(direction, best));
    hit.normal = Rotate(pose.q, bestNormal);
    return true;
}

// Finds the box point nearest to the sphere's centre by clamping in the box's frame. With half
// extents of 1, a centre at (3, 0, 0) and radius 2, the nearest point is (1, 0, 0) and 4 <= 4
// counts as touching. A centre inside the box gives a zero offset and so overlaps.
bool OverlapBoxSphere(const Vec3& half, const Transform& boxPose, float radius, const Vec3& centre)
{
    const Vec3 local = RotateInverse(boxPose.q, Sub(centre, boxPose.p));
    const Vec3 closest{std::clamp(local.x, -half.x, half.x), std::clamp(local.y, -half.y, half.y),
                       std::clamp(local.z, -half.z, half.z)};
    const Vec3 offset = Sub(local, closest);
    return Dot(offset, offset) <= radius * radius;
}

// A ray prepared once for many volume tests, with the reciprocals worked out up front. An axis
// marked parallel has a reciprocal of zero that must not be used.
struct TreeRay
{
    Vec3 origin;
    float inverse[3];
    bool parallel[3];
};

// The slab test again, but on world-aligned tree volumes and for a yes or no only. It must accept
// a volume that the ray touches anywhere up to the limit, as a rejected node hides all the shapes
// below it.
bool RayHitsVolume(const TreeRay& ray, const btDbvtVolume& volume, float limit)
{
    const btVector3& minimum = volume.Mins();
    const btVector3& maximum = volume.Maxs();
    const float origin[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    // Starting at zero accepts a volume around the origin and rejects one behind it, whose exit is
    // negative.
    float entry = 0.0f;
    float exit = limit;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (ray.parallel[axis])
        {
            if (origin[axis] < minimum[axis] || origin[axis] > maximum[axis])
                return false;
            continue;
        }
        float t0 = (minimum[axis] - origin[axis]) * ray.inverse[axis];
        float t1 = (maximum[axis] - origin[axis]) * ray.inverse[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        entry = std::max(entry, t0);
        exit = std::min(exit, t1);
        if (entry > exit)
            return false;
    }
    return true;
}

// An actor is either static or counts as dynamic; a query that sets neither flag therefore selects
// nothing.
bool ActorSelected(const ActorImpl& actor, uint32_t queryFlags)
{
    return (queryFlags & (actor.type == ActorType::kRigidStatic ? kQueryStatic : kQueryDynamic)) != 0;
}

// Walks both trees of the broad phase, visiting the leaves whose volumes the
// test accepts; the visitor answers false to stop.
template <class VolumeTest, class LeafVisit>
void WalkBroadphase(const btDbvtBroadphase& broadphase, VolumeTest&& accepts, LeafVisit&& visit)
{
    const btDbvtNode* stack[kStackSize];
    // Stays empty while a walk fits in the fixed array, so ordinary queries need no spill storage.
    // Both containers are local, which keeps walks that run at the same time apart.
    KitVector<const btDbvtNode*> overflow;
    for (const btDbvt& tree : broadphase.m_sets)
    {
        if (tree.m_root == nullptr)
            continue;
        int depth = 0;
        stack[depth++] = tree.m_root;
        for (;;)
        {
            const btDbvtNode* node;
            // The spilled nodes were pushed last and are taken first, so the order stays depth
            // first and room in the fixed stack is used again only after they run out.
            if (!overflow.empty())
            {
                node = overflow.back();
                overflow.pop_back();
            }
            else if (depth > 0)
            {
                node = stack[--depth];
            }
            else
            {
                break;
            }
            // A parent's volume encloses its children, so a rejected inner node drops its whole
            // subtree. The test runs when a node is taken off the stack and not when it is pushed,
            // so a limit shortened in the meantime already applies.
            if (!accepts(node->volume))
                continue;
            if (node->isleaf())
            {
                // A leaf leads to its actor through the broad-phase proxy, the solver's collision
                // object and that object's user pointer. The last step is an unchecked cast, so a
                // collision object in these trees has to carry its ActorImpl there.
                const btBroadphaseProxy* proxy = static_cast<const btBroadphaseProxy*>(node->data);
                const btCollisionObject* object =
                    static_cast<const btCollisionObject*>(proxy->m_clientObject);
                // Leaves the function and not just the loop, so a stop in the first tree also
                // skips the second.
                if (!visit(*static_cast<const ActorImpl*>(object->getUserPointer())))
                    return;
                continue;
            }
            for (const btDbvtNode* child : node->childs)
            {
                if (depth < kStackSize)
                    stack[depth++] = child;
                else
                    overflow.push_back(child);
            }
        }
    }
}

// Runs before the exact geometry test, so a callback can spare its cost. Without a callback or its
// flag a shape blocks, and the callback may change the hit flags for this shape alone.
QueryHitType PreFilter(const QueryFilterData& filterData, QueryFilterCallback* filterCall,
                       const ShapeImpl& shape, const ActorImpl& actor, uint32_t& hitFlags)
{
    QueryHitType type = QueryHitType::kBlock;
    if (filterCall != nullptr && (filterData.flags & kQueryPrefilter) != 0)
        type = filterCall->preFilter(filterData.data, &shape, &actor, hitFlags);
    return type;
}

// Runs after the exact test and can overrule the type from the first filter, since it sees the
// actual hit.
QueryHitType PostFilter(const QueryFilterData& filterData, QueryFilterCallback* filterCall, QueryHitType type,
                        const QueryHit& hit)
{
    if (filterCall != nullptr && (filterData.flags & kQueryPostfilter) != 0)
        type = filterCall->postFilter(filterData.data, hit);
    // Applied last, so a block chosen by either filter also turns into a touch and never shortens
    // the query.
    if (type == QueryHitType::kBlock && (filterData.flags & kQueryNoBlock) != 0)
        type = QueryHitType::kTouch;
    return type;
}

// Adds a touch, handing a full buffer to the callback first; false when the
// callback stops the query.
template <class HitType> bool AddTouch(HitCallback<HitType>& hits, const HitType& hit, bool& delivered)
{
    // A caller without a touch buffer gets no touches, but the query goes on because a block may
    // still be found.
    if (hits.maxNbTouches == 0)
        return true;
    if (hits.nbTouches == hits.maxNbTouches)
    {
        delivered = true;
        const bool goOn = hits.processTouches(hits.touches, hits.nbTouches);
        // The buffer is emptied whatever the answer. When the callback stops the query, the new
        // hit is not stored, and the final step has no leftover touches to deliver twice.
        hits.nbTouches = 0;
        if (!goOn)
            return false;
    }
    hits.touches[hits.nbTouches++] = hit;
    return true;
}

// Delivers the touches still in the buffer and closes the query; it also runs after an early stop.
// The count is not reset, so the caller can still read the last batch. The result is true for a
// block or for touches delivered at any time.
template <class HitType> bool FinishQuery(HitCallback<HitType>& hits, bool delivered)
{
    if (hits.nbTouches > 0)
    {
        delivered = true;
        hits.processTouches(hits.touches, hits.nbTouches);
    }
    hits.finalizeQuery();
    return hits.hasBlock || delivered;
}
} // namespace

// ---------------------------------------------------------------------------
// Shapes.

btCollisionShape* CreateSolverGeometry(const GeometryHolder& geometry)
{
    if (geometry.type == GeometryType::kBox)
        return new btBoxShape(ToBullet(geometry.box.halfExtents));
    if (geometry.type == GeometryType::kSphere)
        return new btSphereShape(geometry.sphere.radius);
    // Bullet takes the full distance between the centres of the end spheres, so a half height of
    // 1.5 is passed as 3.
    if (geometry.type == GeometryType::kCapsule)
        return new btCapsuleShapeX(geometry.capsule.radius, 2.0f * geometry.capsule.halfHeight);
    return CreateMeshSolverGeometry(geometry);
}

// Only the first material of the array is used; a missing one is reported and leaves the shape
// unchanged.
void Shape::setMaterials(Material* const* materials, uint32_t count)
{
    if (materials == nullptr || count == 0 || materials[0] == nullptr)
    {
        ReportError(kInvalidParameter, "Shape::setMaterials: at least one material is needed", __FILE__,
                    __LINE__);
        return;
    }
    ShapeImpl* impl = Impl(this);
    MaterialImpl* previous = impl->material;
    impl->material = static_cast<MaterialImpl*>(materials[0]);
    // The new material is retained before the old one is released, so setting the same material
    // again cannot drop its last reference in between.
    RetainMaterial(impl->material);
    ReleaseMaterialReference(previous);
    // An attached shape makes its actor rebuild, while a detached one only records the change.
    if (impl->actor != nullptr)
        impl->actor->RebuildCollisionShape();
}

GeometryType Shape::getGeometryType() const
{
    return Impl(this)->geometryRecord.type;
}
GeometryHolder Shape::getGeometry() const
{
    return Impl(this)->geometryRecord;
}

// Copies the record only if the type matches; otherwise the caller's geometry is left untouched.
// The other typed getters follow the same rule.
bool Shape::getBoxGeometry(BoxGeometry& geometry) const
{
    if (Impl(this)->geometryRecord.type != GeometryType::kBox)
        return false;
    geometry = Impl(this)->geometryRecord.box;
    return true;
}

bool Shape::getSphereGeometry(SphereGeometry& geometry) const
{
    if (Impl(this)->geometryRecord.type != GeometryType::kSphere)
        return false;
    geometry = Impl(this)->geometryRecord.sphere;
    return true;
}

bool Shape::getCapsuleGeometry(CapsuleGeometry& geometry) const
{
    if (Impl(this)->geometryRecord.type != GeometryType::kCapsule)
        return false;
    geometry = Impl(this)->geometryRecord.capsule;
    return true;
}

bool Shape::getConvexMeshGeometry(ConvexMeshGeometry& geometry) const
{
    if (Impl(this)->geometryRecord.type != GeometryType::kConvexMesh)
        return false;
    geometry = Impl(this)->geometryRecord.convexMesh;
    return true;
}

bool Shape::getTriangleMeshGeometry(TriangleMeshGeometry& geometry) const
{
    if (Impl(this)->geometryRecord.type != GeometryType::kTriangleMesh)
        return false;
    geometry = Impl(this)->geometryRecord.triangleMesh;
    return true;
}

namespace
{
// Swaps in new geometry in an order that keeps everything alive while it is in use: new meshes are
// retained first, then the solver shape is built, the record changed and the actor rebuilt. Only
// then do the old shape and its meshes go. Retaining first also covers replacing a mesh geometry
// with one that uses the same mesh.
void ReplaceGeometry(ShapeImpl& shape, const GeometryHolder& geometry)
{
    btCollisionShape* previous = shape.geometry;
    // A copy, because the record is overwritten below and the old meshes still have to be released
    // at the end.
    const GeometryHolder previousRecord = shape.geometryRecord;
    RetainGeometryMeshes(geometry);
    shape.geometry = CreateSolverGeometry(geometry);
    // The back pointer leads from a solver shape to its ShapeImpl. The null check allows for
    // geometry that yields no solver shape, which the capsule sweep skips too.
    if (shape.geometry != nullptr)
        shape.geometry->setUserPointer(&shape);
    shape.geometryRecord = geometry;
    // The old solver shape goes only once nothing refers to it.
    if (shape.actor != nullptr)
        shape.actor->RebuildCollisionShape();
    delete previous;
    ReleaseGeometryMeshes(previousRecord);
}
} // namespace

// A shape keeps its geometry type for life: only the dimensions can change, and a different type
// or unusable size is reported without altering anything. The overloads below hold to the same
// rule.
void Shape::setGeometry(const BoxGeometry& geometry)
{
    if (Impl(this)->geometryRecord.type != GeometryType::kBox || !UsableGeometry(geometry))
    {
        ReportError(kInvalidParameter, "Shape::setGeometry: the box does not fit this shape", __FILE__,
                    __LINE__);
        return;
    }
    GeometryHolder holder;
    holder.type = GeometryType::kBox;
    holder.box = geometry;
    ReplaceGeometry(*Impl(this), holder);
}

void Shape::setGeometry(const SphereGeometry& geometry)
{
    if (Impl(this)->geometryRecord.type != GeometryType::kSphere || !UsableGeometry(geometry))
    {
        ReportError(kInvalidParameter, "Shape::setGeometry: the sphere does not fit this shape", __FILE__,
                    __LINE__);
        return;
    }
    GeometryHolder holder;
    holder.type = GeometryType::kSphere;
    holder.sphere = geometry;
    ReplaceGeometry(*Impl(this), holder);
}

void Shape::setGeometry(const CapsuleGeometry& geometry)
{
    if (Impl(this)->geometryRecord.type != GeometryType::kCapsule || !UsableGeometry(geometry))
    {
        ReportError(kInvalidParameter, "Shape::setGeometry: the capsule does not fit this shape", __FILE__,
                    __LINE__);
        return;
    }
    GeometryHolder holder;
    holder.type = GeometryType::kCapsule;
    holder.capsule = geometry;
    ReplaceGeometry(*Impl(this), holder);
}

// Besides the type, the mesh pointer and scale are checked before anything is retained or built.
void Shape::setGeometry(const ConvexMeshGeometry& geometry)
{
    if (Impl(this)->geometryRecord.type != GeometryType::kConvexMesh || geometry.convexMesh == nullptr ||
        !UsableMeshScale(geometry.scale))
    {
        ReportError(kInvalidParameter, "Shape::setGeometry: the convex mesh does not fit this shape",
                    __FILE__, __LINE__);
        return;
    }
    GeometryHolder holder;
    holder.type = GeometryType::kConvexMesh;
    holder.convexMesh = geometry;
    ReplaceGeometry(*Impl(this), holder);
}

void Shape::setGeometry(const TriangleMeshGeometry& geometry)
{
    if (Impl(this)->geometryRecord.type != GeometryType::kTriangleMesh || geometry.triangleMesh == nullptr ||
        !UsableMeshScale(geometry.scale))
    {
        ReportError(kInvalidParameter, "Shape::setGeometry: the triangle mesh does not fit this shape",
                    __FILE__, __LINE__);
        return;
    }
    GeometryHolder holder;
    holder.type = GeometryType::kTriangleMesh;
    holder.triangleMesh = geometry;
    ReplaceGeometry(*Impl(this), holder);
}

// Places the shape's local pose in the actor's frame: its offset is turned by the actor's rotation
// before the actor's position is added. An actor turned a quarter about z at (5, 0, 0) with a
// local offset of (1, 0, 0) puts the shape at (5, 1, 0).
Transform GetShapeGlobalPose(const Shape& shape, const RigidActor& actor)
{
    const Transform actorPose = actor.getGlobalPose();
    const Transform& local = Impl(&shape)->localPose;
    return Transform{Multiply(actorPose.q, local.q), Add(actorPose.p, Rotate(actorPose.q, local.p))};
}

// ---------------------------------------------------------------------------
// Single geometries.

uint32_t GeometryQuery::raycast(const Vec3& origin, const Vec3& unitDirection, const GeometryHolder& geometry,
                                const Transform& pose, float maxDistance, uint32_t hitFlags, uint32_t maxHits,
                                RaycastHit* hits)
{
    // The negated comparison refuses NaN as well as negative distances. Zero is allowed and can
    // still report a ray that starts inside.
    if (maxHits == 0 || hits == nullptr || !(maxDistance >= 0.0f))
        return 0;
    RaycastHit hit;
    bool found = false;
    if (geometry.type == GeometryType::kBox)
        found = RaycastBox(origin, unitDirection, geometry.box.halfExtents, pose, maxDistance, hit);
    else if (geometry.type == GeometryType::kSphere)
        found = RaycastSphere(origin, unitDirection, geometry.sphere.radius, pose, maxDistance, hit);
    else if (geometry.type == GeometryType::kCapsule)
        found = RaycastCapsule(origin, unitDirection, geometry.capsule, pose, maxDistance, hit);
    else if (geometry.type == GeometryType::kConvexMesh && geometry.convexMesh.convexMesh != nullptr)
        found = RaycastConvexMesh(origin, unitDirection, geometry.convexMesh, pose, maxDistance, hit);
    else if (geometry.type == GeometryType::kTriangleMesh && geometry.triangleMesh.triangleMesh != nullptr)
        found = RaycastTriangleMesh(origin, unitDirection, geometry.triangleMesh, pose, maxDistance, hit);
    if (!found)
        return 0;
    // Records which of these four kinds of data were asked for and drops other bits. At most one
    // hit is written, however large the caller's array is.
    hit.flags = hitFlags & (kHitPosition | kHitNormal | kHitDistance | kHitUV);
    hits[0] = hit;
    return 1;
}

// Works out a centre and half extents and turns them into corners at the end. A geometry without
// its mesh keeps zero extents, so its bounds shrink to the pose's position.
Bounds3 GeometryQuery::getWorldBounds(const GeometryHolder& geometry, const Transform& pose, float inflation)
{
    Vec3 extents{0.0f, 0.0f, 0.0f};
    if (geometry.type == GeometryType::kBox)
    {
        Vec3 axes[3];
        Axes(pose.q, axes);
        const Vec3& h = geometry.box.halfExtents;
        // Each world extent sums the absolute projections of the three box axes. Half extents (2,
        // 1, 1) turned 45 degrees about z give 0.707 * 2 + 0.707 * 1, about 2.12, in both x and y.
        extents = Vec3{std::fabs(axes[0].x) * h.x + std::fabs(axes[1].x) * h.y + std::fabs(axes[2].x) * h.z,
                       std::fabs(axes[0].y) * h.x + std::fabs(axes[1].y) * h.y + std::fabs(axes[2].y) * h.z,
                       std::fabs(axes[0].z) * h.x + std::fabs(axes[1].z) * h.y + std::fabs(axes[2].z) * h.z};
    }
    else if (geometry.type == GeometryType::kSphere)
    {
        const float r = geometry.sphere.radius;
        extents = Vec3{r, r, r};
    }
    else if (geometry.type == GeometryType::kCapsule)
    {
        // The bounds of a capsule are those of its turned half segment, widened by the radius on
        // each axis.
        const Vec3 axis = Rotate(pose.q, Vec3{geometry.capsule.halfHeight, 0.0f, 0.0f});
        const float r = geometry.capsule.radius;
        extents = Vec3{std::fabs(axis.x) + r, std::fabs(axis.y) + r, std::fabs(axis.z) + r};
    }
    Vec3 centre = pose.p;
    if ((geometry.type == GeometryType::kConvexMesh && geometry.convexMesh.convexMesh != nullptr) ||
        (geometry.type == GeometryType::kTriangleMesh && geometry.triangleMesh.triangleMesh != nullptr))
    {
        Vec3 offset, h;
        MeshGeometryBox(geometry, offset, h);
        Vec3 axes[3];
        Axes(pose.q, axes);
        // A mesh's box need not be centred on the mesh's origin, so its offset is turned with the
        // pose before it is added.
        centre = Add(pose.p, Rotate(pose.q, offset));
        extents = Vec3{std::fabs(axes[0].x) * h.x + std::fabs(axes[1].x) * h.y + std::fabs(axes[2].x) * h.z,
                       std::fabs(axes[0].y) * h.x + std::fabs(axes[1].y) * h.y + std::fabs(axes[2].y) * h.z,
                       std::fabs(axes[0].z) * h.x + std::fabs(axes[1].z) * h.y + std::fabs(axes[2].z) * h.z};
    }
    // Inflation is a factor about the centre and not a margin: 1 keeps the exact bounds, and 1.01
    // turns an extent of 2 into 2.02.
    extents = Scale(extents, inflation);
    return Bounds3{Sub(centre, extents), Add(centre, extents)};
}

bool GeometryQuery::overlap(const GeometryHolder& geometry0, const Transform& pose0,
                            const GeometryHolder& geometry1, const Transform& pose1)
{
    const GeometryType type0 = geometry0.type;
    const GeometryType type1 = geometry1.type;
    if (type0 == GeometryType::kBox && type1 == GeometryType::kBox)
        return OverlapBoxes(geometry0.box.halfExtents, pose0, geometry1.box.halfExtents, pose1);
    if (type0 == GeometryType::kBox && type1 == GeometryType::kSphere)
        return OverlapBoxSphere(geometry0.box.halfExtents, pose0, geometry1.sphere.radius, pose1.p);
    // Overlap is symmetric, so the arguments are swapped to reuse the box against sphere test.
    if (type0 == GeometryType::kSphere && type1 == GeometryType::kBox)
        return OverlapBoxSphere(geometry1.box.halfExtents, pose1, geometry0.sphere.radius, pose0.p);
    if (type0 == GeometryType::kSphere && type1 == GeometryType::kSphere)
    {
        const Vec3 d = Sub(pose1.p, pose0.p);
        const float r = geometry0.sphere.radius + geometry1.sphere.radius;
        // Comparing squares avoids a root, and spheres that just touch count as overlapping.
        return Dot(d, d) <= r * r;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Scene queries.

bool Scene::raycast(const Vec3& origin, const Vec3& unitDirection, float distance, RaycastCallbackBase& hits,
                    uint32_t hitFlags, const QueryFilterData& filterData,
                    QueryFilterCallback* filterCall) const
{
    // Results of an earlier query are cleared first, so a reused callback object reports nothing
    // old even when the distance is refused.
    hits.hasBlock = false;
    hits.nbTouches = 0;
    if (!(distance >= 0.0f))
        return false;
    TreeRay ray;
    ray.origin = origin;
    const float direction[3] = {unitDirection.x, unitDirection.y, unitDirection.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        ray.parallel[axis] = direction[axis] == 0.0f;
        ray.inverse[axis] = ray.parallel[axis] ? 0.0f : 1.0f / direction[axis];
    }
    // The distance of the nearest block so far. The volume test and the visitor share it by
    // reference, so a block found early prunes the rest of the walk.
    float limit = distance;
    bool delivered = false;
    const bool anyHit = (filterData.flags & kQueryAnyHit) != 0;

    auto visit = [&](const ActorImpl& actor)
    {
        if (!ActorSelected(actor, filterData.flags))
            return true;
        for (ShapeImpl* shape : actor.shapes)
        {
            if ((shape->flags & kShapeSceneQuery) == 0)
                continue;
            // A fresh copy for each shape, because the filter may change it and that must not
            // carry over to the next one.
            uint32_t flags = hitFlags;
            const QueryHitType preType = PreFilter(filterData, filterCall, *shape, actor, flags);
            if (preType == QueryHitType::kNone)
                continue;
            RaycastHit hit;
            if (GeometryQuery::raycast(origin, unitDirection, shape->geometryRecord,
                                       GetShapeGlobalPose(*shape, actor), limit, flags, 1, &hit) == 0)
                continue;
            hit.shape = shape;
            hit.actor = const_cast<ActorImpl*>(&actor);
            const QueryHitType type = PostFilter(filterData, filterCall, preType, hit);
            if (type == QueryHitType::kBlock)
            {
                // The shape test already stops at the limit, so this mainly settles ties: at equal
                // distance the block found first stays.
                if (hits.hasBlock && hit.distance >= hits.block.distance)
                    continue;
                hits.block = hit;
                hits.hasBlock = true;
                limit = hit.distance;
                uint32_t kept = 0;
                // A nearer block hides the touches behind it, so the buffer is compacted in place,
                // keeping the order. With touches at 2, 5 and 3 and a block at 4, those at 2 and 3
                // remain and the count becomes 2.
                for (uint32_t i = 0; i < hits.nbTouches; ++i)
                {
                    if (hits.touches[i].distance <= limit)
                        hits.touches[kept++] = hits.touches[i];
                }
                hits.nbTouches = kept;
                // Any block will do for this kind of query, so the first one ends the walk even if
                // a nearer one exists.
                if (anyHit)
                    return false;
            }
            else if (type == QueryHitType::kTouch && !AddTouch(hits, hit, delivered))
            {
                return false;
            }
        }
        return true;
    };
    WalkBroadphase(
        BroadphaseOf(*this), [&](const btDbvtVolume& volume) { return RayHitsVolume(ray, volume, limit); },
        visit);
    return FinishQuery(hits, delivered);
}

bool Scene::overlap(const BoxGeometry& geometry, const Transform& pose, OverlapCallback& hits,
                    const QueryFilterData& filterData, QueryFilterCallback* filterCall) const
{
    hits.hasBlock = false;
    hits.nbTouches = 0;
    if (!UsableGeometry(geometry))
    {
        ReportError(kInvalidParameter, "Scene::overlap: box half extents must be positive", __FILE__,
                    __LINE__);
        return false;
    }
    GeometryHolder query;
    query.type = GeometryType::kBox;
    query.box = geometry;
    // The broad phase is searched with the world-aligned bounds of the turned box, which can only
    // admit too many shapes; the exact test in the visitor sorts them out.
    const Bounds3 bounds = GeometryQuery::getWorldBounds(query, pose, 1.0f);
    const btVector3 minimum = ToBullet(bounds.minimum);
    const btVector3 maximum = ToBullet(bounds.maximum);
    bool delivered = false;
    const bool anyHit = (filterData.flags & kQueryAnyHit) != 0;

    auto visit = [&](const ActorImpl& actor)
    {
        if (!ActorSelected(actor, filterData.flags))
            return true;
        for (ShapeImpl* shape : actor.shapes)
        {
            if ((shape->flags & kShapeSceneQuery) == 0)
                continue;
            uint32_t flags = 0;
            const QueryHitType preType = PreFilter(filterData, filterCall, *shape, actor, flags);
            if (preType == QueryHitType::kNone || !GeometryQuery::overlap(query, pose, shape->geometryRecord,
                                                                          GetShapeGlobalPose(*shape, actor)))
                continue;
            OverlapHit hit;
            hit.shape = shape;
            hit.actor = const_cast<ActorImpl*>(&actor);
            const QueryHitType type = PostFilter(filterData, filterCall, preType, hit);
            if (type == QueryHitType::kBlock)
            {
                // Overlaps have no distance to compare, so a later block simply replaces an
                // earlier one and no touches are discarded.
                hits.block = hit;
                hits.hasBlock = true;
                if (anyHit)
                    return false;
            }
            else if (type == QueryHitType::kTouch && !AddTouch(hits, hit, delivered))
            {
                return false;
            }
        }
        return true;
    };
    WalkBroadphase(
        BroadphaseOf(*this),
        [&](const btDbvtVolume& volume)
        {
            const btVector3& lo = volume.Mins();
            const btVector3& hi = volume.Maxs();
            return lo.x() <= maximum.x() && hi.x() >= minimum.x() && lo.y() <= maximum.y() &&
                   hi.y() >= minimum.y() && lo.z() <= maximum.z() && hi.z() >= minimum.z();
        },
        visit);
    return FinishQuery(hits, delivered);
}
} // namespace physicskit

// ---------------------------------------------------------------------------
// Capsule sweeps, for the controllers.

namespace physicskit
{
namespace
{
// The first contact of a sweep against one shape, with the shape's surface
// normal turned against the motion; contacts the motion leaves or slides
// along are passed over, so a capsule resting on a surface can move off it.
struct SweepResult : btCollisionWorld::ConvexResultCallback
{
    explicit SweepResult(const btVector3& motionDirection) : direction(motionDirection) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                              : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                    result.m_hitNormalLocal;
        // A normal of almost no length cannot be normalized, so the contact is ignored. Returning
        // the unchanged fraction keeps farther contacts in play.
        if (normal.length2() < 1e-12f)
            return m_closestHitFraction;
        normal.normalize();
        if (normal.dot(direction) > 0.0f)
            normal = -normal;
        // A normal nearly square to the motion means sliding along the surface. Leaving the
        // closest fraction alone lets the sweep still find an obstacle farther on.
        if (normal.dot(direction) > -1e-4f)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        hitNormal = normal;
        hitPoint = result.m_hitPointLocal;
        // The index is set only for a contact that names a triangle; all other contacts carry the
        // marker 0xFFFFFFFF.
        triangleIndex = result.m_localShapeInfo != nullptr && result.m_localShapeInfo->m_triangleIndex >= 0
                            ? static_cast<uint32_t>(result.m_localShapeInfo->m_triangleIndex)
                            : 0xFFFFFFFFu;
        found = true;
        return result.m_hitFraction;
    }
    btVector3 direction;
    btVector3 hitNormal{0, 0, 0};
    btVector3 hitPoint{0, 0, 0};
    uint32_t triangleIndex = 0xFFFFFFFFu;
    bool found = false;
};
} // namespace

// Moves a capsule in a straight line without turning it and reports the first accepted contact.
// The hit is written only when the result is true. An unusable size, or a distance that is zero,
// negative or NaN, ends the sweep with no contact.
bool SweepCapsule(const Scene& scene, const CapsuleGeometry& capsule, const Transform& pose,
                  const Vec3& unitDirection, float distance, const SweepShapeFilter& accept,
                  CapsuleSweepHit& hit)
{
    if (!(capsule.radius > 0.0f) || !(capsule.halfHeight >= 0.0f) || !(distance > 0.0f))
        return false;
    btCapsuleShapeX cast(capsule.radius, 2.0f * capsule.halfHeight);
    const btTransform from = ToBullet(pose);
    btTransform to = from;
    const btVector3 direction = ToBullet(unitDirection);
    to.setOrigin(from.getOrigin() + direction * distance);
    btVector3 startMinimum, startMaximum, endMinimum, endMaximum;
    cast.getAabb(from, startMinimum, startMaximum);
    cast.getAabb(to, endMinimum, endMaximum);
    btVector3 minimum = startMinimum, maximum = startMaximum;
    // The rotation is the same at both ends, so the box around the start and end bounds encloses
    // the whole path.
    minimum.setMin(endMinimum);
    maximum.setMax(endMaximum);

    // Fraction of the path up to the nearest contact, shared by all shapes; 1 is the full
    // distance.
    float closest = 1.0f;
    bool any = false;
    auto visit = [&](const ActorImpl& actor)
    {
        for (ShapeImpl* shape : actor.shapes)
        {
            // A sweep looks for what can physically stop a body: simulated shapes that are not
            // triggers and have a solver shape. The scene query flag plays no part here, and the
            // caller's filter is asked last.
            if ((shape->flags & kShapeSimulation) == 0 || (shape->flags & kShapeTrigger) != 0 ||
                shape->geometry == nullptr || !accept.accept(*shape, actor))
                continue;
            const btTransform shapePose = ToBullet(GetShapeGlobalPose(*shape, actor));
            SweepResult result(direction);
            // Starting from the nearest fraction so far makes Bullet pass over contacts farther
            // along than one already found on another shape.
            result.m_closestHitFraction = closest;
            btCollisionWorld::objectQuerySingle(&cast, from, to, actor.body, shape->geometry, shapePose,
                                                result, 0.0f);
            // The fraction alone cannot tell a hit from a miss, since it starts at the shared
            // value, so the found flag decides.
            if (!result.found || result.m_closestHitFraction > closest)
                continue;
            closest = result.m_closestHitFraction;
            // Turns the fraction into a length: a contact at 0.25 of a sweep of 8 lies at distance
            // 2.
            hit.distance = closest * distance;
            hit.normal = FromBullet(result.hitNormal);
            hit.point = FromBullet(result.hitPoint);
            hit.shape = shape;
            hit.actor = const_cast<ActorImpl*>(&actor);
            hit.triangleIndex = result.triangleIndex;
            any = true;
        }
        // The walk goes on after a hit, because leaves come in tree order and a later one may be
        // nearer.
        return true;
    };
    WalkBroadphase(
        BroadphaseOf(scene),
        [&](const btDbvtVolume& volume)
        {
            const btVector3& lo = volume.Mins();
            const btVector3& hi = volume.Maxs();
            return lo.x() <= maximum.x() && hi.x() >= minimum.x() && lo.y() <= maximum.y() &&
                   hi.y() >= minimum.y() && lo.z() <= maximum.z() && hi.z() >= minimum.z();
        },
        visit);
    return any;
}
} // namespace physicskit
