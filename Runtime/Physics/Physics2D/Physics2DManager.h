#pragma once

#include <sparsehash/dense_hash_map>

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

class Collider2D;

// An ordered pair of colliders, the one with the lower instance ID first.
struct Collider2DPair
{
    Collider2D* first;
    Collider2D* second;
    bool operator==(const Collider2DPair& other) const { return first == other.first && second == other.second; }
};

struct Collider2DPairHash
{
    size_t operator()(const Collider2DPair& pair) const;
};

// The 2D physics module behind IPhysics2D: the fixed step, the registries of
// the component kinds the step walks, the pairs of colliders that must not
// collide, and the switch of the colliders' transform messages while the
// step itself moves transforms.
//
// Main thread only. Scripts run inside the step's message pass and may
// destroy objects; immediate destruction is forbidden there.
class Physics2DManager : public IPhysics2D
{
public:
    Physics2DManager();
    ~Physics2DManager() override;

    void FixedUpdate() override;
    void InterpolatePoses() override;
    void* CreateManagedCollision2D(const Collision2DRecord& record) override;
    bool GetRayIntersection(const Ray& ray, int layerMask, RaycastHit2D& hit, float distance) override;
    Object* GetHitGameObject(const RaycastHit2D& hit) override;
    void RaycastSegments(const RaycastSegment* segments, RaycastSegmentResult2D* results, int layerMask,
                         size_t count) override;

    // Sets or clears the "OnTransformChanged" bit of every collider class.
    void SetTransformMessagesEnabled(bool enabled);
    bool GetTransformMessagesEnabled() const { return m_TransformMessagesEnabled != 0; }

    bool IsIgnoredPair(Collider2D* a, Collider2D* b) const;
    void RemoveIgnoredPairsOf(Collider2D* collider);
    size_t GetIgnoredPairCount() const { return m_IgnoredPairs.size(); }

    const dynamic_array<int32_t>& GetColliderClassIDs() const { return m_ColliderClassIDs; }

private:
    google::dense_hash_map<Collider2DPair, uint8_t, Collider2DPairHash> m_IgnoredPairs;
    dynamic_array<int32_t> m_ColliderClassIDs;
    uint8_t m_TransformMessagesEnabled;
    uint8_t m_RebuildInterpolationList;
};

// The module list's entry: the module's start-up and clean-up callbacks.
void RegisterPhysics2DModule();
