#include "Runtime/Physics/Queries/PhysicsRaycast.h"

#include <cmath>

#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
constexpr float kBoundsPadding = 1e-5f;
constexpr float kMinimumSegmentLength = 1e-6f;

physicskit::Vec3 ToKit(const Vector3f& v) { return physicskit::Vec3{v.x, v.y, v.z}; }
Vector3f ToEngine(const physicskit::Vec3& v) { return Vector3f(v.x, v.y, v.z); }
Vector3f Start(const RaycastSegment& segment) { return Vector3f(segment.start[0], segment.start[1], segment.start[2]); }
Vector3f End(const RaycastSegment& segment) { return Vector3f(segment.end[0], segment.end[1], segment.end[2]); }
} // namespace

int PhysicsRaycast::RaycastSegments(const RaycastSegment* segments, size_t segmentCount, RaycastSegmentHit* hits,
                                    int layerMask, bool includeDynamic, int maxCandidates, int triggerMode,
                                    bool acceptAny)
{
    physicskit::Scene* scene = GetPhysicsScene();
    if (maxCandidates <= 0 || segmentCount == 0 || scene == nullptr)
        return 0;

    const MinMaxAABB batch = ComputeSegmentBatchBounds(segments, segmentCount);
    const Vector3f padding(kBoundsPadding, kBoundsPadding, kBoundsPadding);
    physicskit::BoxGeometry batchBox;
    batchBox.halfExtents = ToKit((batch.m_Max - batch.m_Min) * 0.5f + padding);
    const physicskit::Transform batchPose{physicskit::Quat(), ToKit((batch.m_Min + batch.m_Max) * 0.5f)};

    const size_t maximum = static_cast<size_t>(maxCandidates);
    dynamic_array<BroadphaseCandidate> candidates(kMemTempAlloc);
    candidates.resize_uninitialized(maximum);
    dynamic_array<AABB> boxes(kMemTempAlloc);
    boxes.resize_uninitialized(maximum);

    CollectBroadphaseTerrain collector(layerMask, triggerMode, candidates.data(), maxCandidates);
    physicskit::OverlapBuffer nothing;
    const uint32_t queryFlags = physicskit::kQueryStatic | physicskit::kQueryPrefilter |
                                (includeDynamic ? physicskit::kQueryDynamic : 0u);
    scene->overlap(batchBox, batchPose, nothing, physicskit::QueryFilterData(physicskit::FilterData(), queryFlags),
                   &collector);
    const int candidateCount = collector.Finish();

    for (int i = 0; i < candidateCount; ++i)
    {
        const BroadphaseCandidate& candidate = candidates[static_cast<size_t>(i)];
        const physicskit::Bounds3 bounds = physicskit::GeometryQuery::getWorldBounds(
            candidate.shape->getGeometry(), physicskit::GetShapeGlobalPose(*candidate.shape, *candidate.actor), 1.0f);
        const Vector3f minimum = ToEngine(bounds.minimum);
        const Vector3f maximumCorner = ToEngine(bounds.maximum);
        boxes[static_cast<size_t>(i)] =
            AABB((minimum + maximumCorner) * 0.5f, (maximumCorner - minimum) * 0.5f + padding);
    }

    const uint32_t hitFlags = acceptAny ? (physicskit::kHitPosition | physicskit::kHitNormal)
                                        : (physicskit::kHitPosition | physicskit::kHitNormal | physicskit::kHitDistance);
    const float minimumDistance = acceptAny ? -1.0f : 0.0f;
    int written = 0;
    for (size_t s = 0; s < segmentCount; ++s)
    {
        const RaycastSegment& segment = segments[s];
        if (!SegmentOverlapsAnyBox(segment, boxes.data(), static_cast<size_t>(candidateCount)))
            continue;
        const Vector3f start = Start(segment);
        const Vector3f delta = End(segment) - start;
        const float length = Magnitude(delta);
        if (length <= kMinimumSegmentLength)
            continue;
        const Vector3f direction = delta / length;
        const AABB rayBox(start + direction * (length * 0.5f), Abs(direction * (length * 0.5f)) + padding);

        const physicskit::RaycastHit* best = nullptr;
        physicskit::RaycastHit bestHit;
        Collider* bestCollider = nullptr;
        float bestDistanceSquared = 0.0f;
        for (int i = 0; i < candidateCount; ++i)
        {
            if (!IntersectAABBAABB(rayBox, boxes[static_cast<size_t>(i)]))
                continue;
            const BroadphaseCandidate& candidate = candidates[static_cast<size_t>(i)];
            physicskit::RaycastHit hit;
            if (physicskit::GeometryQuery::raycast(
                    ToKit(start), ToKit(direction), candidate.shape->getGeometry(),
                    physicskit::GetShapeGlobalPose(*candidate.shape, *candidate.actor), length, hitFlags, 1, &hit) == 0 ||
                !(hit.distance > minimumDistance))
                continue;
            Collider* collider = static_cast<Collider*>(candidate.shape->userData);
            if (collider == nullptr || (collider->SupportsIsTrigger() && collider->GetIsTrigger()))
                continue;
            const float distanceSquared = SqrMagnitude(ToEngine(hit.position) - start);
            if (best == nullptr || distanceSquared < bestDistanceSquared)
            {
                bestHit = hit;
                best = &bestHit;
                bestCollider = collider;
                bestDistanceSquared = distanceSquared;
            }
        }
        if (best == nullptr)
            continue;
        RaycastSegmentHit& out = hits[written++];
        out.segmentIndex = static_cast<int32_t>(s);
        out.point = ToEngine(best->position);
        out.normal = ToEngine(best->normal);
        out.colliderInstanceID = bestCollider->GetInstanceID();
        const Rigidbody* body = bestCollider->GetAttachedRigidbody();
        out.rigidbodyOrColliderInstanceID = body != nullptr ? body->GetInstanceID() : bestCollider->GetInstanceID();
    }
    return written;
}

bool PhysicsRaycast::Raycast(const Ray& ray, int layerMask, int triggerMode, RaycastHit& hit, float maxDistance)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->Raycast(ray, hit, layerMask, triggerMode, maxDistance);
}

void PhysicsRaycast::RaycastAll(const Ray& ray, int layerMask, int triggerMode, dynamic_array<RaycastHit>& hits,
                                float maxDistance)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    const dynamic_array<RaycastHit>& found = manager->RaycastAll(ray, layerMask, triggerMode, maxDistance);
    hits.reserve(hits.size() + found.size());
    for (const RaycastHit& record : found)
        hits.push_back(record);
}

Object* PhysicsRaycast::GetHitGameObject(const RaycastHit& hit)
{
    if (hit.collider == nullptr)
        return nullptr;
    if (const Rigidbody* body = hit.collider->GetAttachedRigidbody())
        return body->GetGameObjectPtr();
    return hit.collider->GetGameObjectPtr();
}
