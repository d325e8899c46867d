#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

#include "Runtime/Objects/Utility/IntrusiveList.h"
#include "Runtime/Physics/Physics2D/Body2D.h"
#include "Runtime/Physics/Physics2D/CollisionListener2D.h"

class Collider2D;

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
    size_t RaycastSegments(const RaycastSegment* segments, size_t segmentCount,
                           RaycastSegmentResult2D* results, int layerMask, int shapeLimit,
                           size_t count) override;

    // Sets or clears the "OnTransformChanged" bit of every collider class.
    void SetTransformMessagesEnabled(bool enabled);
    bool GetTransformMessagesEnabled() const { return m_TransformMessagesEnabled != 0; }

    bool IsIgnoredPair(Collider2D* a, Collider2D* b) const;
    void RemoveIgnoredPairsOf(Collider2D* collider);
    size_t GetIgnoredPairCount() const { return m_IgnoredPairs.size(); }

    // Not used by this engine's own classes: pairs a caller wants kept apart.
    void AddIgnoredPair(Collider2D* a, Collider2D* b);

    const dynamic_array<int32_t>& GetColliderClassIDs() const { return m_ColliderClassIDs; }

    // The registries the step walks. A body joins one of the 64 lists, which
    // the step visits in order; the interpolation list is rebuilt from them.
    static constexpr int kBodyListCount = 64;
    void AddBody(Body2D& body, int list);
    void RemoveBody(Body2D& body);
    void AddJoint(JointComponent2D& joint) { m_Joints.push_back(joint.GetListNode()); }
    void AddFixedStepBehaviour(FixedStepBehaviour2D& behaviour)
    {
        m_Behaviours.push_back(behaviour.m_ListNode);
    }
    void RebuildInterpolationList() { m_RebuildInterpolationList = 1; }
    size_t GetInterpolatedBodyCount() const { return m_Interpolated.size_slow(); }

private:
    void WriteBackBodies();
    void BreakJoints(float dt);

    Collider2DPairMap<uint8_t> m_IgnoredPairs;
    List<Body2D> m_Bodies[kBodyListCount];
    // A bit per list that may hold bodies: set when one joins, cleared when
    // the step finds the list empty (bodies leave by unlinking themselves).
    uint64_t m_BodyListsInUse = 0;
    List<FixedStepBehaviour2D> m_Behaviours;
    List<JointComponent2D> m_Joints;
    List<Body2DPoseNode> m_Interpolated;
    dynamic_array<int32_t> m_ColliderClassIDs;
    uint8_t m_TransformMessagesEnabled;
    uint8_t m_RebuildInterpolationList;
};

// The module list's entry: the module's start-up and clean-up callbacks.
void RegisterPhysics2DModule();
