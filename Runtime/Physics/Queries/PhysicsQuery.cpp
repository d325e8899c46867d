/*
 * Answers ray queries against the physics scene and decides which shapes they may hit. A query
 * builds a CastFilter, which the kit calls back during the search, and turns the surviving kit
 * hits into engine records through ConvertRaycastHit. Single rays ask for blocking hits and read
 * one from a buffer; RaycastAll asks for touching hits, which reach RaycastCallback in batches and
 * land in a reused list. CollectBroadphaseTerrain uses the same hook differently: it gathers
 * shapes in preFilter and rejects them all, so Finish has to run after the query to complete the
 * array. Without a scene the rays report no hit.
 */
#include "Runtime/Physics/Queries/PhysicsQuery.h"

#include <cmath>

#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
constexpr float kMaxQueryDistance = 3.4028235e38f;
constexpr uint32_t kRayHitFlags =
    physicskit::kHitPosition | physicskit::kHitNormal | physicskit::kHitDistance | physicskit::kHitUV;
// The two filter flags make the kit call preFilter and postFilter; without them the CastFilter
// passed along would have no effect.
constexpr uint32_t kRayQueryFlags = physicskit::kQueryStatic | physicskit::kQueryDynamic |
                                    physicskit::kQueryPrefilter | physicskit::kQueryPostfilter;

physicskit::Vec3 ToKit(const Vector3f& v)
{
    return physicskit::Vec3{v.x, v.y, v.z};
}
// An infinite distance becomes the largest finite float; finite distances pass through unchanged.
float KitDistance(float distance)
{
    return std::isinf(distance) ? kMaxQueryDistance : distance;
}
} // namespace

CastFilter::CastFilter(physicskit::QueryHitType hitType, int layerMask, int triggerMode)
    : m_HitType(hitType), m_ExcludedActor(nullptr), m_LayerMask(layerMask),
      m_HitTriggers(HitsTriggers(triggerMode))
{
}

// Runs once, while the filter is constructed, so a change of the physics setting does not affect a
// query already under way.
bool CastFilter::HitsTriggers(int triggerMode)
{
    if (triggerMode == 2)
        return true;
    if (triggerMode == 1)
        return false;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager == nullptr || manager->GetQueriesHitTriggers();
}

physicskit::QueryHitType CastFilter::preFilter(const physicskit::FilterData& filterData,
                                               const physicskit::Shape* shape,
                                               const physicskit::RigidActor* actor, uint32_t&)
{
    // The constructor leaves the excluded actor null, so this drops nothing unless a derived class
    // sets one.
    if (actor == m_ExcludedActor)
        return physicskit::QueryHitType::kNone;
    if ((shape->getFlags() & physicskit::kShapeTrigger) != 0 && !m_HitTriggers)
        return physicskit::QueryHitType::kNone;
    // For dynamic actors userData is read as a Rigidbody, which is what Rigidbody::CreateActor
    // stores there. Static actors skip the test, because their userData must not be cast this way.
    if (actor->getType() == physicskit::ActorType::kRigidDynamic && actor->userData != nullptr &&
        !static_cast<const Rigidbody*>(actor->userData)->GetDetectCollisions())
        return physicskit::QueryHitType::kNone;
    const physicskit::FilterData shapeData = shape->getQueryFilterData();
    if (const PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        if (manager->GetIgnoreCollision(filterData, shapeData))
            return physicskit::QueryHitType::kNone;
    }
    // The low five bits of word0 are the layer, which keeps the shift within 0 to 31. A word0 of
    // 37 gives 37 & 31 = 5, so the shape passes only if the mask contains 1 << 5 = 32.
    if ((static_cast<uint32_t>(m_LayerMask) & (1u << (shapeData.word0 & 31))) == 0)
        return physicskit::QueryHitType::kNone;
    return m_HitType;
}

physicskit::QueryHitType CastFilter::postFilter(const physicskit::FilterData&,
                                                const physicskit::QueryHit& hit)
{
    // The hit is read as a LocationHit, so a query that asks for post-filtering has to produce
    // hits of that kind. A distance that is not a number fails the comparison and is dropped as
    // well.
    return static_cast<const physicskit::LocationHit&>(hit).distance > 0.0f ? m_HitType
                                                                            : physicskit::QueryHitType::kNone;
}

CollectBroadphaseTerrain::CollectBroadphaseTerrain(int layerMask, int triggerMode,
                                                   BroadphaseCandidate* output, int maximum)
    : CastFilter(physicskit::QueryHitType::kTouch, layerMask, triggerMode), m_HeightFields(kMemTempAlloc),
      m_Output(output), m_Count(0), m_Maximum(maximum)
{
    // The maximum is converted to an unsigned size here and must not be negative; RaycastSegments
    // turns such values away before it builds a collector.
    m_HeightFields.reserve(static_cast<size_t>(maximum));
}

physicskit::QueryHitType CollectBroadphaseTerrain::preFilter(const physicskit::FilterData& filterData,
                                                             const physicskit::Shape* shape,
                                                             const physicskit::RigidActor* actor,
                                                             uint32_t& hitFlags)
{
    BroadphaseCandidate candidate{const_cast<physicskit::RigidActor*>(actor),
                                  const_cast<physicskit::Shape*>(shape), -1};
    // Height fields are stored even when the output is full, because Finish lets them replace
    // other shapes. For the rest the room check comes first, so the filter no longer runs once the
    // array is full.
    if (shape->getGeometryType() == physicskit::GeometryType::kHeightField)
        m_HeightFields.push_back(candidate);
    else if (m_Count < m_Maximum &&
             CastFilter::preFilter(filterData, shape, actor, hitFlags) != physicskit::QueryHitType::kNone)
        m_Output[m_Count++] = candidate;
    // Rejecting every shape keeps the kit's own result empty and the search going, so no candidate
    // is cut off by an earlier one.
    return physicskit::QueryHitType::kNone;
}

int CollectBroadphaseTerrain::Finish()
{
    // With a maximum of 4, three main entries and two height fields, the total of 5 is cut to 4:
    // the first height field goes to position 3 and the second to 2, replacing the third main
    // entry. With two main entries nothing is replaced.
    const int total = m_Count + static_cast<int>(m_HeightFields.size());
    const int count = total < m_Maximum ? total : m_Maximum;
    // From the last used position downward: the first height field ends up
    // last, and height fields win over main entries when room runs out.
    int position = count - 1;
    for (size_t i = 0; i < m_HeightFields.size() && position >= 0; ++i, --position)
        m_Output[position] = m_HeightFields[i];
    return count;
}

void ConvertRaycastHit(const physicskit::RaycastHit& kitHit, RaycastHit& hit)
{
    hit.point = Vector3f(kitHit.position.x, kitHit.position.y, kitHit.position.z);
    hit.normal = Vector3f(kitHit.normal.x, kitHit.normal.y, kitHit.normal.z);
    hit.distance = kitHit.distance;
    hit.barycentric = Vector2f(kitHit.u, kitHit.v);
    // Only mesh colliders map faces back to source triangles.
    hit.triangleIndex = SourceTriangleIndex(kitHit.shape, kitHit.faceIndex);
    hit.collider = kitHit.shape != nullptr ? static_cast<Collider*>(kitHit.shape->userData) : nullptr;
}

RaycastCallback::RaycastCallback(physicskit::RaycastHit* touchBuffer, dynamic_array<RaycastHit>& output)
    : physicskit::RaycastCallbackBase(touchBuffer, kTouchBufferSize), m_Output(output)
{
}

bool RaycastCallback::processTouches(const physicskit::RaycastHit* buffer, uint32_t count)
{
    const size_t start = m_Output.size();
    // Appends behind earlier batches instead of starting over: if 128 touches arrive first and 72
    // next, the second batch starts at index 128. The new elements are uninitialized until the
    // loop below fills each of them.
    m_Output.resize_uninitialized(start + count);
    for (uint32_t i = 0; i < count; ++i)
        ConvertRaycastHit(buffer[i], m_Output[start + i]);
    // True lets the query go on to further batches; stopping here would cut the result short.
    return true;
}

PhysicsQuery::PhysicsQuery() : m_TouchBuffer(kMemPhysics), m_Results(kMemPhysics)
{
    // The callback tells the kit the buffer holds kTouchBufferSize entries, so it must really have
    // that size before the first RaycastAll.
    m_TouchBuffer.resize_uninitialized(RaycastCallback::kTouchBufferSize);
    m_Results.reserve(RaycastCallback::kTouchBufferSize);
}

bool PhysicsQuery::RaycastTest(const Ray& ray, int layerMask, int triggerMode, float maxDistance) const
{
    physicskit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    CastFilter filter(physicskit::QueryHitType::kBlock, layerMask, triggerMode);
    physicskit::RaycastBuffer buffer;
    // Any hit answers a yes-or-no question, so the kit may stop at the first one and needs to
    // return no hit details.
    const physicskit::QueryFilterData filterData(physicskit::FilterData(),
                                                 kRayQueryFlags | physicskit::kQueryAnyHit);
    scene->raycast(ToKit(ray.origin), ToKit(ray.direction), KitDistance(maxDistance), buffer, 0, filterData,
                   &filter);
    return buffer.hasBlock;
}

bool PhysicsQuery::Raycast(const Ray& ray, RaycastHit& hit, int layerMask, int triggerMode,
                           float maxDistance) const
{
    physicskit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    CastFilter filter(physicskit::QueryHitType::kBlock, layerMask, triggerMode);
    physicskit::RaycastBuffer buffer;
    const physicskit::QueryFilterData filterData(physicskit::FilterData(), kRayQueryFlags);
    scene->raycast(ToKit(ray.origin), ToKit(ray.direction), KitDistance(maxDistance), buffer, kRayHitFlags,
                   filterData, &filter);
    // The caller's record is written only on success; after a miss it still holds what it held
    // before.
    if (!buffer.hasBlock)
        return false;
    ConvertRaycastHit(buffer.block, hit);
    return true;
}

const dynamic_array<RaycastHit>& PhysicsQuery::RaycastAll(const Ray& ray, int layerMask, int triggerMode,
                                                          float maxDistance)
{
    // Emptied before the scene check, so that a call without a scene returns an empty list and not
    // the previous ray's hits.
    m_Results.resize_uninitialized(0);
    physicskit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return m_Results;
    // Touching hits do not end the ray, so colliders behind the first one are reported too. With
    // kBlock the callback would receive no touches to collect.
    CastFilter filter(physicskit::QueryHitType::kTouch, layerMask, triggerMode);
    RaycastCallback callback(m_TouchBuffer.data(), m_Results);
    const physicskit::QueryFilterData filterData(physicskit::FilterData(), kRayQueryFlags);
    scene->raycast(ToKit(ray.origin), ToKit(ray.direction), KitDistance(maxDistance), callback, kRayHitFlags,
                   filterData, &filter);
    return m_Results;
}
