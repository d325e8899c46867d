#pragma once

#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

// The query filter of every 3D scene query: it drops the excluded actor,
// triggers unless the query hits them, shapes of bodies that detect no
// collisions, pairs the ignore sets exclude and layers outside the mask;
// post-filtered hits at distance 0 or less (a ray starting inside a
// collider) are dropped too.
class CastFilter : public physicskit::QueryFilterCallback
{
public:
    // Trigger mode 2 hits triggers, 1 does not, every other mode takes the
    // physics settings' "m_QueriesHitTriggers" (true without settings).
    CastFilter(physicskit::QueryHitType hitType, int layerMask, int triggerMode);
    physicskit::QueryHitType preFilter(const physicskit::FilterData& filterData,
                                       const physicskit::Shape* shape, const physicskit::RigidActor* actor,
                                       uint32_t& hitFlags) override;
    physicskit::QueryHitType postFilter(const physicskit::FilterData& filterData,
                                        const physicskit::QueryHit& hit) override;
    ~CastFilter() override = default;

    static bool HitsTriggers(int triggerMode);
    bool GetHitTriggers() const { return m_HitTriggers; }

protected:
    physicskit::QueryHitType m_HitType;
    const physicskit::RigidActor* m_ExcludedActor;
    int32_t m_LayerMask;
    bool m_HitTriggers;
};

// One candidate shape of a broad-phase collection.
struct BroadphaseCandidate
{
    physicskit::RigidActor* actor;
    physicskit::Shape* shape;
    int32_t faceIndex;
};

// Collects the candidates of an overlap without letting the kit record any:
// height fields go to a list of their own untested, every other accepted
// shape into the caller's array while it has room.
class CollectBroadphaseTerrain : public CastFilter
{
public:
    CollectBroadphaseTerrain(int layerMask, int triggerMode, BroadphaseCandidate* output, int maximum);
    physicskit::QueryHitType preFilter(const physicskit::FilterData& filterData,
                                       const physicskit::Shape* shape, const physicskit::RigidActor* actor,
                                       uint32_t& hitFlags) override;
    // Copies the height fields into the output from the last used position
    // down; returns min(main + height-field count, maximum).
    int Finish();

private:
    dynamic_array<BroadphaseCandidate> m_HeightFields;
    BroadphaseCandidate* m_Output;
    int m_Count;
    int m_Maximum;
};

// Turns the kit's touches into engine hit records, appended to a list.
class RaycastCallback : public physicskit::RaycastCallbackBase
{
public:
    static constexpr uint32_t kTouchBufferSize = 128;
    RaycastCallback(physicskit::RaycastHit* touchBuffer, dynamic_array<RaycastHit>& output);
    bool processTouches(const physicskit::RaycastHit* buffer, uint32_t count) override;

private:
    dynamic_array<RaycastHit>& m_Output;
};

// The kit's hit as an engine record.
void ConvertRaycastHit(const physicskit::RaycastHit& kitHit, RaycastHit& hit);

// The scene-query object of the physics manager: rays against the scene's
// colliders. Its touch buffer and result list are reused by every RaycastAll
// and grow only past 128 hits.
//
// Raycast and RaycastTest keep no state and may run on job threads while
// the scene does not change; RaycastAll is main thread only.
class PhysicsQuery
{
public:
    PhysicsQuery();
    bool RaycastTest(const Ray& ray, int layerMask, int triggerMode, float maxDistance) const;
    bool Raycast(const Ray& ray, RaycastHit& hit, int layerMask, int triggerMode, float maxDistance) const;
    // Valid until the next call.
    const dynamic_array<RaycastHit>& RaycastAll(const Ray& ray, int layerMask, int triggerMode,
                                                float maxDistance);

private:
    dynamic_array<physicskit::RaycastHit> m_TouchBuffer;
    dynamic_array<RaycastHit> m_Results;
};
