/*
 * Casts rays for other subsystems, singly through the physics manager or as a batch of segments.
 * The batch path makes one overlap query over the box around all segments, then tests segments
 * against the collected shapes itself, which spares a scene query per segment. A CandidateGrid
 * narrows each segment to the shapes in the cells it crosses, and cheap box tests run before the
 * exact geometry test. The nearest accepted hit of each segment is written out, in segment order.
 */
#include "Runtime/Physics/Queries/PhysicsRaycast.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// Gives flat or axis-aligned boxes a little thickness, so that rounding does not separate boxes
// that just touch.
constexpr float kBoundsPadding = 1e-5f;
constexpr float kMinimumSegmentLength = 1e-6f;

physicskit::Vec3 ToKit(const Vector3f& v)
{
    return physicskit::Vec3{v.x, v.y, v.z};
}
Vector3f ToEngine(const physicskit::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
Vector3f Start(const RaycastSegment& segment)
{
    return Vector3f(segment.start[0], segment.start[1], segment.start[2]);
}
Vector3f End(const RaycastSegment& segment)
{
    return Vector3f(segment.end[0], segment.end[1], segment.end[2]);
}

// The comparisons include equality, so boxes that only share a face overlap; a box of zero
// thickness can still meet another.
bool BoxesOverlap(const Vector3f& minimumA, const Vector3f& maximumA, const Vector3f& minimumB,
                  const Vector3f& maximumB)
{
    return minimumA.x <= maximumB.x && maximumA.x >= minimumB.x && minimumA.y <= maximumB.y &&
           maximumA.y >= minimumB.y && minimumA.z <= maximumB.z && maximumA.z >= minimumB.z;
}

// Buckets the candidates' boxes on a coarse grid over the batch, so that a
// segment is tested against the few candidates of the cells it covers.
class CandidateGrid
{
public:
    // Cells along the batch's longest axis; the others get as many as keeps the cells near cubes.
    static constexpr int kCells = 8;

    // For a batch of size (16, 4, 0) the longest axis gets 8 cells, y gets ceil(8 * 4 / 16) = 2
    // and z is raised from 0 to 1. The scales are 8 / 16 = 0.5, 2 / 4 = 0.5 and, for the flat
    // axis, 0, which avoids a division by zero and puts every finite value in cell 0.
    CandidateGrid(const Vector3f& minimum, const Vector3f& maximum)
        : m_Minimum(minimum), m_Starts(kMemTempAlloc), m_Entries(kMemTempAlloc)
    {
        const Vector3f size = maximum - minimum;
        const float longest = std::max({size.x, size.y, size.z});
        for (int axis = 0; axis < 3; ++axis)
        {
            const float cells =
                longest > 0.0f ? std::ceil(static_cast<float>(kCells) * size[axis] / longest) : 1.0f;
            m_Counts[axis] = cells >= 1.0f ? static_cast<int>(cells) : 1;
            m_Scale[axis] = size[axis] > 0.0f ? static_cast<float>(m_Counts[axis]) / size[axis] : 0.0f;
        }
    }
    // The cell range of a box, clamped to the grid.
    void Range(const Vector3f& minimum, const Vector3f& maximum, int lo[3], int hi[3]) const
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            // Clamping preserves order, so two boxes that overlap share at least one cell even
            // where they reach beyond the grid. That is why a candidate larger than the batch
            // cannot be missed.
            lo[axis] = Cell(minimum[axis], axis);
            hi[axis] = Cell(maximum[axis], axis);
        }
    }
    template <class Boxes> void Build(const Boxes& boxes)
    {
        // Lays all cell lists out in one array by counting first and filling second. The extra
        // element at the end lets CellEnd read the start of the following cell, even for the last
        // cell.
        m_Starts.resize_initialized(static_cast<size_t>(m_Counts[0] * m_Counts[1] * m_Counts[2]) + 1, 0);
        for (int pass = 0; pass < 2; ++pass)
        {
            for (size_t i = 0; i < boxes.size(); ++i)
            {
                int lo[3], hi[3];
                Range(boxes[i].minimum, boxes[i].maximum, lo, hi);
                for (int x = lo[0]; x <= hi[0]; ++x)
                    for (int y = lo[1]; y <= hi[1]; ++y)
                        for (int z = lo[2]; z <= hi[2]; ++z)
                        {
                            const int cell = Index(x, y, z);
                            // Counts are stored one place further on, so that the running sum
                            // below turns them directly into start offsets.
                            if (pass == 0)
                                ++m_Starts[static_cast<size_t>(cell) + 1];
                            else
                                m_Entries[m_Fill[static_cast<size_t>(cell)]++] = static_cast<int32_t>(i);
                        }
            }
            if (pass == 0)
            {
                // Cells with 2, 0 and 1 entries are counted as 0, 2, 0, 1 and summed to 0, 2, 2,
                // 3: the second cell begins and ends at 2 and is empty, and the last sum is the
                // number of entries.
                for (size_t c = 1; c < m_Starts.size(); ++c)
                    m_Starts[c] += m_Starts[c - 1];
                m_Entries.resize_uninitialized(m_Starts.back());
                // The second pass advances a copy of the offsets, because m_Starts must keep the
                // cell boundaries for CellBegin and CellEnd.
                m_Fill.resize_uninitialized(m_Starts.size() - 1);
                for (size_t c = 0; c + 1 < m_Starts.size(); ++c)
                    m_Fill[c] = m_Starts[c];
            }
        }
    }
    // Z varies fastest. With 8, 2 and 1 cells, cell (3, 1, 0) has index (3 * 2 + 1) * 1 + 0 = 7.
    int Index(int x, int y, int z) const { return (x * m_Counts[1] + y) * m_Counts[2] + z; }
    const int32_t* CellBegin(int cell) const
    {
        return m_Entries.data() + m_Starts[static_cast<size_t>(cell)];
    }
    const int32_t* CellEnd(int cell) const
    {
        return m_Entries.data() + m_Starts[static_cast<size_t>(cell) + 1];
    }

private:
    int Cell(float value, int axis) const
    {
        const float position = (value - m_Minimum[axis]) * m_Scale[axis];
        // Clamped without branches; NaN takes the first operand of the max and lands in cell 0.
        const float clamped = std::min(std::max(0.0f, position), static_cast<float>(m_Counts[axis] - 1));
        return static_cast<int>(clamped);
    }

    Vector3f m_Minimum;
    float m_Scale[3];
    int m_Counts[3];
    dynamic_array<uint32_t> m_Starts;
    dynamic_array<uint32_t> m_Fill{kMemTempAlloc};
    dynamic_array<int32_t> m_Entries;
};

// A candidate shape of a segment batch as the segments test it.
struct SegmentCandidate
{
    physicskit::Transform pose;
    physicskit::GeometryHolder geometry;
    Vector3f minimum;
    Vector3f maximum;
    Collider* collider;
    bool counts;
    // The last segment (index + 1) that tested it, so that a shape in several cells is tested once.
    uint32_t lastSegment;
};
} // namespace

// Writes at most one hit per segment and returns how many it wrote, so the output must have room
// for segmentCount records. Segments that hit nothing leave no gap; segmentIndex tells which
// segment a record belongs to.
int PhysicsRaycast::RaycastSegments(const RaycastSegment* segments, size_t segmentCount,
                                    RaycastSegmentHit* hits, int layerMask, bool includeDynamic,
                                    int maxCandidates, int triggerMode, bool acceptAny)
{
    physicskit::Scene* scene = GetPhysicsScene();
    // Comes before everything else because an empty batch has no bounds and maxCandidates is
    // converted to an unsigned size below.
    if (maxCandidates <= 0 || segmentCount == 0 || scene == nullptr)
        return 0;

    const MinMaxAABB batch = ComputeSegmentBatchBounds(segments, segmentCount);
    const Vector3f padding(kBoundsPadding, kBoundsPadding, kBoundsPadding);
    physicskit::BoxGeometry batchBox;
    // Segments spanning x from 2 to 6 give a half extent of 2 plus the padding around a centre at
    // 4.
    batchBox.halfExtents = ToKit((batch.m_Max - batch.m_Min) * 0.5f + padding);
    const physicskit::Transform batchPose{physicskit::Quat(), ToKit((batch.m_Min + batch.m_Max) * 0.5f)};

    const size_t maximum = static_cast<size_t>(maxCandidates);
    dynamic_array<BroadphaseCandidate> candidates(kMemTempAlloc);
    candidates.resize_uninitialized(maximum);
    CollectBroadphaseTerrain collector(layerMask, triggerMode, candidates.data(), maxCandidates);
    // Stays empty, since the collector rejects every shape after noting it; the results come out
    // of Finish.
    physicskit::OverlapBuffer nothing;
    const uint32_t queryFlags = physicskit::kQueryStatic | physicskit::kQueryPrefilter |
                                (includeDynamic ? physicskit::kQueryDynamic : 0u);
    scene->overlap(batchBox, batchPose, nothing,
                   physicskit::QueryFilterData(physicskit::FilterData(), queryFlags), &collector);
    const int candidateCount = collector.Finish();

    // Each candidate's pose, geometry and padded world box, taken once for the batch.
    dynamic_array<SegmentCandidate> shapes(kMemTempAlloc);
    shapes.resize_uninitialized(static_cast<size_t>(candidateCount));
    for (int i = 0; i < candidateCount; ++i)
    {
        const BroadphaseCandidate& candidate = candidates[static_cast<size_t>(i)];
        SegmentCandidate& shape = shapes[static_cast<size_t>(i)];
        shape.pose = physicskit::GetShapeGlobalPose(*candidate.shape, *candidate.actor);
        shape.geometry = candidate.shape->getGeometry();
        const physicskit::Bounds3 bounds =
            physicskit::GeometryQuery::getWorldBounds(shape.geometry, shape.pose, 1.0f);
        shape.minimum = ToEngine(bounds.minimum) - padding;
        shape.maximum = ToEngine(bounds.maximum) + padding;
        shape.collider = static_cast<Collider*>(candidate.shape->userData);
        // Triggers never count, whatever the trigger mode.
        shape.counts = shape.collider != nullptr &&
                       !(shape.collider->SupportsIsTrigger() && shape.collider->GetIsTrigger());
        shape.lastSegment = 0;
    }
    // The code below reads shapes[0] and needs at least one candidate.
    if (candidateCount == 0)
        return 0;
    // The box of every candidate's box: a segment outside it meets none, and
    // skips the grid.
    Vector3f candidatesMinimum = shapes[0].minimum;
    Vector3f candidatesMaximum = shapes[0].maximum;
    for (const SegmentCandidate& shape : shapes)
    {
        candidatesMinimum = min(candidatesMinimum, shape.minimum);
        candidatesMaximum = max(candidatesMaximum, shape.maximum);
    }
    CandidateGrid grid(batch.m_Min - padding, batch.m_Max + padding);
    grid.Build(shapes);

    const uint32_t hitFlags =
        acceptAny ? (physicskit::kHitPosition | physicskit::kHitNormal)
                  : (physicskit::kHitPosition | physicskit::kHitNormal | physicskit::kHitDistance);
    // With acceptAny a hit at distance 0, as from a start inside a shape, passes the test, since 0
    // is greater than -1. Otherwise the distance has to be above 0 and such hits are dropped.
    const float minimumDistance = acceptAny ? -1.0f : 0.0f;
    int written = 0;
    for (size_t s = 0; s < segmentCount; ++s)
    {
        const RaycastSegment& segment = segments[s];
        const Vector3f start = Start(segment);
        const Vector3f delta = End(segment) - start;
        // A segment no longer than 1e-6 has no usable direction, and skipping it keeps the
        // division by its length below away from zero. Comparing squares saves the root.
        if (SqrMagnitude(delta) <= kMinimumSegmentLength * kMinimumSegmentLength)
            continue;
        // The ray is made once a candidate needs it; most segments meet none.
        float length = 0.0f;
        Vector3f direction;
        // The segment's own box, and the ray's, which is the same box padded.
        const Vector3f segmentMinimum = min(start, start + delta);
        const Vector3f segmentMaximum = max(start, start + delta);
        const Vector3f rayMinimum = segmentMinimum - padding;
        const Vector3f rayMaximum = segmentMaximum + padding;
        if (!BoxesOverlap(rayMinimum, rayMaximum, candidatesMinimum, candidatesMaximum))
            continue;

        bool touchesAnyBox = false;
        physicskit::RaycastHit bestHit;
        const SegmentCandidate* best = nullptr;
        float bestDistanceSquared = 0.0f;
        int lo[3], hi[3];
        grid.Range(rayMinimum, rayMaximum, lo, hi);
        // Offset by one because 0 marks a shape that no segment has tested. A new segment brings a
        // new stamp, so nothing has to be cleared in between.
        const uint32_t stamp = static_cast<uint32_t>(s) + 1;
        for (int x = lo[0]; x <= hi[0]; ++x)
            for (int y = lo[1]; y <= hi[1]; ++y)
                for (int z = lo[2]; z <= hi[2]; ++z)
                {
                    const int cell = grid.Index(x, y, z);
                    const int32_t* const cellEnd = grid.CellEnd(cell);
                    for (const int32_t* entry = grid.CellBegin(cell); entry != cellEnd; ++entry)
                    {
                        SegmentCandidate& shape = shapes[static_cast<size_t>(*entry)];
                        if (shape.lastSegment == stamp)
                            continue;
                        shape.lastSegment = stamp;
                        if (!BoxesOverlap(rayMinimum, rayMaximum, shape.minimum, shape.maximum))
                            continue;
                        // Uses the unpadded segment box and runs before the check of counts, so a
                        // trigger's box can satisfy it too, although a trigger never becomes the
                        // hit.
                        touchesAnyBox = touchesAnyBox || BoxesOverlap(segmentMinimum, segmentMaximum,
                                                                      shape.minimum, shape.maximum);
                        if (!shape.counts)
                            continue;
                        // Zero means not yet computed; it cannot be a real length, because
                        // segments that short were skipped above.
                        if (length == 0.0f)
                        {
                            length = Magnitude(delta);
                            direction = delta / length;
                        }
                        physicskit::RaycastHit hit;
                        if (physicskit::GeometryQuery::raycast(ToKit(start), ToKit(direction), shape.geometry,
                                                               shape.pose, length, hitFlags, 1, &hit) == 0 ||
                            !(hit.distance > minimumDistance))
                            continue;
                        // Measured from the hit position, because the kit is not asked for a
                        // distance when acceptAny is set. On a tie the shape tested first stays.
                        const float distanceSquared = SqrMagnitude(ToEngine(hit.position) - start);
                        if (best == nullptr || distanceSquared < bestDistanceSquared)
                        {
                            bestHit = hit;
                            best = &shape;
                            bestDistanceSquared = distanceSquared;
                        }
                    }
                }
        // A hit found only thanks to the padding of the ray's box is dropped if the bare segment
        // box met no candidate's box.
        if (best == nullptr || !touchesAnyBox)
            continue;
        RaycastSegmentHit& out = hits[written++];
        out.segmentIndex = static_cast<int32_t>(s);
        out.point = ToEngine(bestHit.position);
        out.normal = ToEngine(bestHit.normal);
        out.colliderInstanceID = best->collider->GetInstanceID();
        // Shapes of one body share the body's ID; a collider without a body reports its own ID in
        // both fields.
        const Rigidbody* body = best->collider->GetAttachedRigidbody();
        out.rigidbodyOrColliderInstanceID =
            body != nullptr ? body->GetInstanceID() : best->collider->GetInstanceID();
    }
    return written;
}

bool PhysicsRaycast::Raycast(const Ray& ray, int layerMask, int triggerMode, RaycastHit& hit,
                             float maxDistance)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->Raycast(ray, hit, layerMask, triggerMode, maxDistance);
}

void PhysicsRaycast::RaycastAll(const Ray& ray, int layerMask, int triggerMode,
                                dynamic_array<RaycastHit>& hits, float maxDistance)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    // Found records are copied behind those already in the caller's list, which is not cleared.
    // The copies stay usable when the list behind this reference is filled again.
    const dynamic_array<RaycastHit>& found = manager->RaycastAll(ray, layerMask, triggerMode, maxDistance);
    hits.reserve(hits.size() + found.size());
    for (const RaycastHit& record : found)
        hits.push_back(record);
}

// A collider attached to a body resolves to the body's game object, which can differ from the
// collider's own. A record without a collider gives null.
Object* PhysicsRaycast::GetHitGameObject(const RaycastHit& hit)
{
    if (hit.collider == nullptr)
        return nullptr;
    if (const Rigidbody* body = hit.collider->GetAttachedRigidbody())
        return body->GetGameObjectPtr();
    return hit.collider->GetGameObjectPtr();
}
