/*
 * Replaces the physics modules with doubles that answer segment casts from one horizontal floor,
 * so that tests can work out the hits by hand. Both doubles share the floor's crossing test,
 * register themselves on construction and keep the module they displaced. Each cast first logs its
 * arguments under a mutex, then fills the caller's result array without the lock. Scopes of the
 * same kind must end in reverse order of their creation, or a displaced module is put back too
 * early.
 */
#pragma once

// Stand-ins for the 3D and 2D physics worlds' batched segment casts: every
// segment that crosses the plane y = height from above hits it (normal +y)
// as the given collider and body. Calls are counted and their arguments kept;
// they may come from job workers at once. Registered for a scope, the
// previous modules restored afterwards.
#include <atomic>
#include <mutex>
#include <vector>

#include "Runtime/Objects/Modules/ModuleInterfaces.h"

struct SegmentFloor
{
    float height = 0.0f;
    int32_t colliderID = 0;
    int32_t bodyID = 0;

    // The crossing point of a segment going down through the floor.
    bool Cross(const RaycastSegment& segment, Vector3f& point) const
    {
        // With the floor at 1, a start at y 3 and an end at y 0, above is 2, below is -1 and t is
        // 2/3.
        const float above = segment.start[1] - height;
        const float below = segment.end[1] - height;
        // A start on the floor counts and an end on it does not, so two segments joined exactly at
        // the floor give one hit. The test also keeps the divisor below positive, and its negated
        // form rejects NaN heights.
        if (!(above >= 0.0f && below < 0.0f))
            return false;
        const float t = above / (above - below);
        // The y value is the height itself, not an interpolated one, so tests can compare it
        // exactly.
        point = Vector3f(segment.start[0] + (segment.end[0] - segment.start[0]) * t, height,
                         segment.start[2] + (segment.end[2] - segment.start[2]) * t);
        return true;
    }
};

// What a cast was asked for.
struct RecordedSegmentCall
{
    size_t segmentCount;
    int layerMask;
    bool includeDynamic;
    int maxCandidates;
    bool acceptAny;
};

class RecordingSegmentCasts3D : public IRaycast
{
public:
    // The previous module is read in the initializer list, before the body registers this one.
    explicit RecordingSegmentCasts3D(const SegmentFloor& floor) : m_Floor(floor), m_Previous(GetIRaycast())
    {
        SetIRaycast(this);
    }
    ~RecordingSegmentCasts3D() override { SetIRaycast(m_Previous); }

    int RaycastSegments(const RaycastSegment* segments, size_t segmentCount, RaycastSegmentHit* hits,
                        int layerMask, bool includeDynamic, int maxCandidates, int, bool acceptAny) override
    {
        {
            // The lock covers only the list. The floor does not change after construction, so
            // concurrent casts can read it freely.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Calls.push_back({segmentCount, layerMask, includeDynamic, maxCandidates, acceptAny});
        }
        // Relaxed order is enough for a plain total that publishes no other data.
        m_Segments.fetch_add(segmentCount, std::memory_order_relaxed);
        int written = 0;
        for (size_t i = 0; i < segmentCount; ++i)
        {
            Vector3f point;
            if (!m_Floor.Cross(segments[i], point))
                continue;
            // Hits are packed without gaps: if segments 0 and 2 cross, they fill hits[0] and
            // hits[1], and 2 is returned. No capacity is passed in, so the array needs room for
            // one hit per segment.
            RaycastSegmentHit& hit = hits[written++];
            hit.segmentIndex = static_cast<int32_t>(i);
            hit.point = point;
            hit.normal = Vector3f(0.0f, 1.0f, 0.0f);
            hit.colliderInstanceID = m_Floor.colliderID;
            hit.rigidbodyOrColliderInstanceID = m_Floor.bodyID;
        }
        return written;
    }
    bool Raycast(const Ray&, int, int, RaycastHit&, float) override { return false; }
    void RaycastAll(const Ray&, int, int, dynamic_array<RaycastHit>&, float) override {}
    Object* GetHitGameObject(const RaycastHit&) override { return nullptr; }

    // Returns a copy made under the lock, so the caller can read it while jobs go on casting.
    std::vector<RecordedSegmentCall> Calls()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Calls;
    }
    // The total of segments over all calls, not the number of calls.
    size_t SegmentsCast() const { return m_Segments.load(std::memory_order_relaxed); }

private:
    SegmentFloor m_Floor;
    IRaycast* m_Previous;
    std::mutex m_Mutex;
    std::vector<RecordedSegmentCall> m_Calls;
    std::atomic<size_t> m_Segments{0};
};

class RecordingSegmentCasts2D : public IPhysics2D
{
public:
    explicit RecordingSegmentCasts2D(const SegmentFloor& floor) : m_Floor(floor), m_Previous(GetIPhysics2D())
    {
        SetIPhysics2D(this);
    }
    ~RecordingSegmentCasts2D() override { SetIPhysics2D(m_Previous); }

    void FixedUpdate() override {}
    void InterpolatePoses() override {}
    void* CreateManagedCollision2D(const Collision2DRecord&) override { return nullptr; }
    bool GetRayIntersection(const Ray&, int, RaycastHit2D&, float) override { return false; }
    Object* GetHitGameObject(const RaycastHit2D&) override { return nullptr; }
    size_t RaycastSegments(const RaycastSegment* segments, size_t segmentCount,
                           RaycastSegmentResult2D* results, int layerMask, int shapeLimit,
                           size_t count) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // The 2D shape limit goes into the candidate field; the two flags have no 2D
            // counterpart here and stay false.
            m_Calls.push_back({segmentCount, layerMask, false, shapeLimit, false});
        }
        size_t written = 0;
        // The count is the capacity of the result array; segments after it is full are not looked
        // at.
        for (size_t i = 0; i < segmentCount && written < count; ++i)
        {
            Vector3f point;
            if (!m_Floor.Cross(segments[i], point))
                continue;
            RaycastSegmentResult2D& result = results[written++];
            // The index is the segment's own userData, not its place in the array as in the 3D
            // cast.
            result.index = static_cast<int32_t>(segments[i].userData);
            result.position[0] = point.x;
            result.position[1] = point.y;
            // Depth is the segment's end z, not interpolated: a segment from z 0 to z 4 that
            // crosses halfway reports 4.
            result.position[2] = segments[i].end[2];
            result.normal[0] = 0.0f;
            result.normal[1] = 1.0f;
            result.normal[2] = 0.0f;
            result.colliderInstanceID = m_Floor.colliderID;
            result.bodyOrColliderInstanceID = m_Floor.bodyID;
        }
        return written;
    }

    std::vector<RecordedSegmentCall> Calls()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Calls;
    }

private:
    SegmentFloor m_Floor;
    IPhysics2D* m_Previous;
    std::mutex m_Mutex;
    std::vector<RecordedSegmentCall> m_Calls;
};
