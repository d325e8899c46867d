/*
 * Runs the 2D physics module: it steps the Box2D world, carries the results to transforms, breaks
 * overloaded joints and smooths poses between steps. FixedUpdate works in a set order: behaviours,
 * previous poses, the Box2D step, write-back, joints, then queued collision messages. Bodies,
 * joints and behaviours sit in intrusive lists that the step walks, and InterpolatePoses reads the
 * poses the step left behind. While either of the two moves transforms, the colliders' transform
 * messages are off. Ray and segment calls go on to the shared 2D queries.
 */
#include "Runtime/Physics/Physics2D/Physics2DManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Physics2D/Box2DGuard.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics/Physics2D/Physics2DWorld.h"
#include "Runtime/Player/Settings/TimeManager.h"

namespace
{
// Built by placement new in memory from the memory manager, so delete can't release it:
// DestroyPhysics2DManager runs the destructor and frees the block under the same label.
void CreatePhysics2DManager()
{
    void* memory = MemoryManagerAllocate(sizeof(Physics2DManager), 16, kMemPhysics2D, kAllocateOptionNone,
                                         __FILE__, __LINE__);
    SetIPhysics2D(new (memory) Physics2DManager());
}

void UnusedPhysics2DCallback() {}

// The pointer is null afterwards, so a second call returns early. The destructor is virtual: the
// call through the interface runs ~Physics2DManager.
void DestroyPhysics2DManager()
{
    IPhysics2D* module = GetIPhysics2D();
    if (module == nullptr)
        return;
    module->~IPhysics2D();
    MemoryManagerFree(module, kMemPhysics2D);
    SetIPhysics2D(nullptr);
}
} // namespace

void RegisterPhysics2DModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&CreatePhysics2DManager);
    callbacks.unused.Register(&UnusedPhysics2DCallback);
    callbacks.cleanup.Register(&DestroyPhysics2DManager);
}

// The collider class IDs are gathered once, here, so those classes must be registered before the
// manager is made; SetTransformMessagesEnabled would miss a later one. The rebuild flag starts at
// 1 so that the first step fills the interpolation list.
Physics2DManager::Physics2DManager()
    : m_ColliderClassIDs(kMemPhysics), m_TransformMessagesEnabled(1), m_RebuildInterpolationList(1)
{
    FindAllDerivedClassIDs(Collider2D::kClassID, m_ColliderClassIDs, true);
}

Physics2DManager::~Physics2DManager()
{
    // The linked objects outlive the lists: only the links go.
    for (List<Body2D>& list : m_Bodies)
        list.clear();
    m_Behaviours.clear();
    m_Joints.clear();
    m_Interpolated.clear();
}

// List numbers out of range are clamped: -3 joins list 0 and 70 joins list 63. The bit must be set
// along with the link, as WriteBackBodies skips lists whose bit is clear.
void Physics2DManager::AddBody(Body2D& body, int list)
{
    const int index = list < 0 ? 0 : (list >= kBodyListCount ? kBodyListCount - 1 : list);
    m_Bodies[index].push_back(body.GetListNode());
    m_BodyListsInUse |= uint64_t(1) << index;
    m_RebuildInterpolationList = 1;
}

// The list's bit stays set even if the list is now empty; WriteBackBodies clears it on its next
// visit.
void Physics2DManager::RemoveBody(Body2D& body)
{
    body.GetListNode().RemoveFromList();
    body.GetPoseNode().m_ListNode.RemoveFromList();
}

// The step is skipped whole without a world or time manager, and while the world is locked: a call
// from inside a Box2D step can't start a nested one.
void Physics2DManager::FixedUpdate()
{
    b2World* world = Physics2DWorld::GetWorld();
    const TimeManager* time = GetTimeManagerPtr();
    if (world == nullptr || time == nullptr || world->IsLocked())
        return;
    const float dt = time->GetFixedDeltaTime();

    // Behaviours may unlink themselves: the next node is taken first.
    for (ListNode<FixedStepBehaviour2D>*node = m_Behaviours.begin(), *next = nullptr;
         node != m_Behaviours.end(); node = next)
    {
        next = node->GetNext();
        FixedStepBehaviour2D& behaviour = *node->GetData();
        if (behaviour.m_Body != nullptr)
            behaviour.FixedStep(dt);
    }

    // Runs before the Box2D step, so that the stored pose is the one the step starts from;
    // InterpolatePoses blends from it.
    for (ListNode<Body2DPoseNode>* node = m_Interpolated.begin(); node != m_Interpolated.end();
         node = node->GetNext())
    {
        Body2DPoseNode& pose = *node->GetData();
        if (!pose.m_Owner->IsSimulated())
            continue;
        if (pose.m_Owner->GetInterpolation() != Body2D::kInterpolateNone)
            pose.StorePrevious();
        else
            pose.Reset(false);
    }

    const Physics2DSettings* settings = GetPhysics2DSettings();
    const int velocityIterations = settings != nullptr ? settings->GetVelocityIterations() : 8;
    const int positionIterations = settings != nullptr ? settings->GetPositionIterations() : 3;
    Box2DGuard::Step(*world, dt, velocityIterations, positionIterations);
    CollisionListener2D* listener = Physics2DWorld::GetCollisionListener();
    if (listener != nullptr && Physics2DWorld::GetContactFilter() != nullptr)
        listener->UpdateSensorOverlaps(*world, *Physics2DWorld::GetContactFilter());

    // Emptied before the write-back, which links interpolated bodies in again while the flag is
    // still set. Dropping the flag any earlier than after WriteBackBodies would leave the list
    // empty.
    if (m_RebuildInterpolationList != 0)
        m_Interpolated.clear();
    // Without a body there is nothing to write, and no transform message to
    // hold back.
    if (m_BodyListsInUse != 0)
    {
        SetTransformMessagesEnabled(false);
        WriteBackBodies();
        SetTransformMessagesEnabled(true);
    }
    m_RebuildInterpolationList = 0;

    BreakJoints(dt);

    if (listener != nullptr && listener->HasQueuedMessages())
    {
        // The earlier setting is put back, not a plain false, so that a caller who had already
        // forbidden immediate destruction keeps it forbidden.
        const bool forbidden = IsImmediateDestroyForbidden();
        SetImmediateDestroyForbidden(true);
        listener->SendQueuedMessages();
        // The packaged library refreshes every contact at the start of its
        // step, so fixtures made during the message pass meet their contacts
        // there.
        SetImmediateDestroyForbidden(forbidden);
    }
}

// Visits the lists whose bit is set, in rising order. With bits 0 and 5 set the mask is 0x21:
// index 0 gives list 0; at index 1 the shifted mask is 0x10, whose 4 trailing zeros lead to index
// 5; at index 6 nothing is left and the loop ends.
void Physics2DManager::WriteBackBodies()
{
    for (int index = 0; index < kBodyListCount; ++index)
    {
        const uint64_t ahead = m_BodyListsInUse >> index;
        if (ahead == 0)
            break;
        index += std::countr_zero(ahead);
        List<Body2D>& list = m_Bodies[index];
        if (list.empty())
        {
            // Bodies unlink without touching the mask, so a bit may outlive the last body of its
            // list. AddBody sets it again.
            m_BodyListsInUse &= ~(uint64_t(1) << index);
            continue;
        }
        for (ListNode<Body2D>* node = list.begin(); node != list.end(); node = node->GetNext())
        {
            Body2D& body = *node->GetData();
            if (!body.IsSimulated())
                continue;
            // Pending velocities and the interpolation list come before the awake test, so
            // sleeping bodies get them too and already have their place in the list when they
            // wake.
            body.ApplyPendingVelocity();
            body.ApplyPendingAngularVelocity();
            if (m_RebuildInterpolationList != 0 && body.GetInterpolation() != Body2D::kInterpolateNone)
                m_Interpolated.push_front(body.GetPoseNode().m_ListNode);
            b2Body* library = body.GetBody();
            if (library == nullptr || !library->IsAwake())
                continue;
            const b2Vec2 position = library->GetPosition();
            if (!std::isfinite(position.x) || !std::isfinite(position.y) ||
                !std::isfinite(library->GetAngle()))
                body.ResetInvalidPose();
            WriteBody2DPoseToTransform(body);
        }
    }
}

// A joint breaks when a finite limit is strictly below its reaction: with a break force of 10, a
// reaction of 10 holds and 12 breaks. The message goes out first and the joint is destroyed
// afterwards.
void Physics2DManager::BreakJoints(float dt)
{
    for (ListNode<JointComponent2D>*node = m_Joints.begin(), *next = nullptr; node != m_Joints.end();
         node = next)
    {
        next = node->GetNext();
        JointComponent2D& joint = *node->GetData();
        const float breakForce = joint.GetBreakForce();
        const float breakTorque = joint.GetBreakTorque();
        const bool forceBreaks =
            std::isfinite(breakForce) && breakForce < Magnitude(joint.GetReactionForce(dt));
        const bool torqueBreaks = std::isfinite(breakTorque) && breakTorque < joint.GetReactionTorque(dt);
        if (!forceBreaks && !torqueBreaks)
            continue;
        // Taken before the message, because the joint pointer can't be relied on once a handler
        // has run.
        const int32_t instanceID = joint.GetInstanceID();
        const bool forbidden = IsImmediateDestroyForbidden();
        SetImmediateDestroyForbidden(true);
        if (GameObject* gameObject = joint.GetGameObjectPtr())
        {
            MessageData data;
            data.kind = JointComponent2D::kClassID;
            data.value = reinterpret_cast<intptr_t>(&joint);
            gameObject->DispatchMessage(kOnJointBreak2D, data);
        }
        // Must come before the destruction below, which is an immediate one.
        SetImmediateDestroyForbidden(forbidden);
        // The handler may have destroyed the joint (that waits, immediate
        // destruction being forbidden): it goes now unless it is gone.
        Object* live = DereferenceInstanceID(instanceID);
        if (live != nullptr && static_cast<JointComponent2D*>(live)->GetGameObjectPtr() != nullptr)
            DestroyObjectImmediate(live, 0);
        // A handler that took the next joint out of the list: start over,
        // the joints already tested hold again.
        if (next != m_Joints.end() && !next->IsInList())
            next = m_Joints.begin();
    }
}

// Places the transforms of interpolated bodies between two steps. The early returns come before
// the message bits are cleared, so they can't leave messages off.
void Physics2DManager::InterpolatePoses()
{
    if (m_Interpolated.empty())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    MessageHandler* handler = GetMessageHandler();
    SetTransformMessagesEnabled(false);
    if (handler != nullptr)
        handler->SetMessageCallbackBit(Body2D::kClassID, kOnTransformChanged.messageID, false);
    const float fixedDelta = time->GetFixedDeltaTime();
    const float t = static_cast<float>(time->GetCurTime()) - static_cast<float>(time->GetFixedTime());
    // The share of a fixed step that has passed: 0.01 s into a 0.02 s step gives 0.5, halfway
    // between the poses. It stays at 1 past a full step, and a step length of zero also gives 1,
    // the current pose.
    float f = fixedDelta > 0.0f ? t / fixedDelta : 1.0f;
    f = std::min(f, 1.0f);
    for (ListNode<Body2DPoseNode>* node = m_Interpolated.begin(); node != m_Interpolated.end();
         node = node->GetNext())
    {
        Body2DPoseNode& pose = *node->GetData();
        Body2D& body = *pose.m_Owner;
        const uint8_t mode = body.GetInterpolation();
        // Sleeping bodies keep the transform they have, and without a stored previous pose there
        // is nothing to blend from.
        if (!body.IsSimulated() || mode == Body2D::kInterpolateNone || pose.m_HasPrevious == 0 ||
            body.IsSleeping() || body.GetGameObjectPtr() == nullptr)
            continue;
        Transform& transform = body.GetGameObject().GetTransform();
        Vector3f position;
        Quaternionf rotation;
        if (mode == Body2D::kExtrapolate)
        {
            // Uses the seconds since the step, not the clamped share: a velocity of 3 and t of
            // 0.01 move x by 0.03. Rotation isn't extrapolated.
            const Vector2f velocity = body.GetVelocity();
            position = Vector3f(pose.m_Current.position.x + velocity.x * t,
                                pose.m_Current.position.y + velocity.y * t, pose.m_Current.position.z);
            rotation = pose.m_Current.rotation;
        }
        else
        {
            const float clamped = std::max(f, 0.0f);
            const Vector3f& a = pose.m_Previous.position;
            const Vector3f& b = pose.m_Current.position;
            position = a + (b - a) * clamped;
            rotation = Slerp(pose.m_Previous.rotation, pose.m_Current.rotation, clamped);
        }
        // The step simulates x, y and the angle, so the transform keeps its own z.
        position.z = transform.GetPosition().z;
        pose.m_WritingTransform = 1;
        transform.SetPositionAndRotation(position, rotation);
        pose.m_Latest = Body2DPose{position, rotation};
        pose.m_WritingTransform = 0;
    }
    if (handler != nullptr)
        handler->SetMessageCallbackBit(Body2D::kClassID, kOnTransformChanged.messageID, true);
    SetTransformMessagesEnabled(true);
}

void* Physics2DManager::CreateManagedCollision2D(const Collision2DRecord& record)
{
    Collision2DConverter converter = GetCollision2DConverter();
    return converter != nullptr ? converter(record) : nullptr;
}

bool Physics2DManager::GetRayIntersection(const Ray& ray, int layerMask, RaycastHit2D& hit, float distance)
{
    return GetRayIntersectionNonAlloc2D(ray, layerMask, &hit, 1, distance) == 1;
}

// The body's object comes first, so a hit on a collider of a child object yields the object that
// carries the body.
Object* Physics2DManager::GetHitGameObject(const RaycastHit2D& hit)
{
    if (hit.collider == nullptr)
        return nullptr;
    if (Body2D* body = GetShapeBody2D(*hit.collider))
        return body->GetGameObjectPtr();
    return hit.collider->GetGameObjectPtr();
}

namespace
{
// How far the box of a batch of segments is grown for its colliders.
constexpr float kSegmentBatchPadding = 1e-5f;

// The first `limit` distinct colliders of the mask whose shapes' boxes
// overlap the queried box.
class SegmentBatchColliders : public b2QueryCallback
{
public:
    SegmentBatchColliders(int32_t layerMask, size_t limit, Collider2DList& colliders)
        : m_LayerMask(layerMask), m_Limit(limit), m_Colliders(colliders), m_MinimumDepth(-INFINITY),
          m_MaximumDepth(INFINITY)
    {
        NormalizeDepthRange(m_MinimumDepth, m_MaximumDepth);
    }

    // Returning false ends the Box2D query once the limit is met; with more colliders than that,
    // the ones kept depend on the order of the reports. Box2D may report a chain once per segment,
    // hence the search for duplicates.
    bool ReportFixture(b2Fixture* fixture) override
    {
        if (!QueryAcceptsFixture(*fixture, m_LayerMask, m_MinimumDepth, m_MaximumDepth))
            return true;
        Collider2D* collider = GetFixtureCollider(fixture);
        if (std::find(m_Colliders.begin(), m_Colliders.end(), collider) == m_Colliders.end())
            m_Colliders.push_back(collider);
        return m_Colliders.size() < m_Limit;
    }

private:
    int32_t m_LayerMask;
    size_t m_Limit;
    Collider2DList& m_Colliders;
    float m_MinimumDepth;
    float m_MaximumDepth;
};
} // namespace

// Casts a circle along each segment and packs the hits: if the first and third of three segments
// hit, records 0 and 1 are written and 2 is returned. A record's index is its segment's userData,
// which lets the caller match them. One box query for the batch picks the colliders that the casts
// may hit.
size_t Physics2DManager::RaycastSegments(const RaycastSegment* segments, size_t segmentCount,
                                         RaycastSegmentResult2D* results, int layerMask, int shapeLimit,
                                         size_t count)
{
    // At most count records and at most one per segment: the caller's
    // output holds count records.
    size_t written = 0;
    const float slop = GetPhysics2DSolverTuning().linearSlop;
    b2World* world = Physics2DWorld::GetWorld();
    if (segments == nullptr || results == nullptr || segmentCount == 0 || shapeLimit <= 0 || world == nullptr)
        return 0;
    b2AABB batch;
    batch.lowerBound.Set(INFINITY, INFINITY);
    batch.upperBound.Set(-INFINITY, -INFINITY);
    for (size_t i = 0; i < segmentCount; ++i)
    {
        const RaycastSegment& segment = segments[i];
        batch.lowerBound = b2Min(batch.lowerBound, b2Min(b2Vec2(segment.start[0], segment.start[1]),
                                                         b2Vec2(segment.end[0], segment.end[1])));
        batch.upperBound = b2Max(batch.upperBound, b2Max(b2Vec2(segment.start[0], segment.start[1]),
                                                         b2Vec2(segment.end[0], segment.end[1])));
    }
    const b2Vec2 padding(kSegmentBatchPadding, kSegmentBatchPadding);
    batch.lowerBound -= padding;
    batch.upperBound += padding;
    Collider2DList colliders(kMemTempAlloc);
    SegmentBatchColliders collect(layerMask, static_cast<size_t>(shapeLimit), colliders);
    world->QueryAABB(&collect, batch);
    if (colliders.empty())
        return 0;
    // The casts look colliders up by binary search, which needs this address order.
    std::sort(colliders.begin(), colliders.end());
    for (size_t i = 0; i < segmentCount && written < count; ++i)
    {
        const RaycastSegment& segment = segments[i];
        const Vector2f start(segment.start[0], segment.start[1]);
        const Vector2f delta(segment.end[0] - segment.start[0], segment.end[1] - segment.start[1]);
        const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
        float radius = 0.0f;
        // The tag holds the radius as raw float bits, so they are copied, not converted: 0.5 is
        // stored as 1056964608, which a numeric cast would turn into a huge radius.
        std::memcpy(&radius, &segment.userTag, sizeof(radius));
        RaycastHit2D hit;
        if (CircleCast2D(start, delta, layerMask, &hit, 1, radius, length, -INFINITY, INFINITY, &colliders) !=
            1)
            continue;
        RaycastSegmentResult2D& result = results[written++];
        result.index = static_cast<int32_t>(segment.userData);
        // The circle's centre at impact, moved off the surface along the normal by Box2D's linear
        // slop.
        result.position[0] = hit.centroid.x + hit.normal.x * slop;
        result.position[1] = hit.centroid.y + hit.normal.y * slop;
        result.position[2] = segment.end[2];
        result.normal[0] = hit.normal.x;
        result.normal[1] = hit.normal.y;
        result.normal[2] = 0.0f;
        result.colliderInstanceID = hit.collider->GetInstanceID();
        Body2D* body = GetShapeBody2D(*hit.collider);
        result.bodyOrColliderInstanceID = body != nullptr ? body->GetInstanceID() : result.colliderInstanceID;
    }
    return written;
}

// Calls don't nest: one call with true turns messages on again, however many calls with false came
// before.
void Physics2DManager::SetTransformMessagesEnabled(bool enabled)
{
    if (MessageHandler* handler = GetMessageHandler())
    {
        for (int32_t classID : m_ColliderClassIDs)
            handler->SetMessageCallbackBit(classID, kOnTransformChanged.messageID, enabled);
    }
    m_TransformMessagesEnabled = enabled ? 1 : 0;
}

bool Physics2DManager::IsIgnoredPair(Collider2D* a, Collider2D* b) const
{
    return m_IgnoredPairs.find(MakeCollider2DPair(a, b)) != m_IgnoredPairs.end();
}

// Null colliders and a collider paired with itself are dropped silently. The stored 1 means
// nothing: IsIgnoredPair asks only whether the key exists.
void Physics2DManager::AddIgnoredPair(Collider2D* a, Collider2D* b)
{
    if (a != nullptr && b != nullptr && a != b)
        m_IgnoredPairs.insert(std::make_pair(MakeCollider2DPair(a, b), uint8_t(1)));
}

// Keys are collider addresses, so pairs left behind by a destroyed collider would apply to a new
// one at the same address.
void Physics2DManager::RemoveIgnoredPairsOf(Collider2D* collider)
{
    for (auto it = m_IgnoredPairs.begin(); it != m_IgnoredPairs.end(); ++it)
    {
        if (it->first.first == collider || it->first.second == collider)
            m_IgnoredPairs.erase(it);
    }
}
