// Contact and trigger reporting: the kit's reports arrive inside the blocking
// fetch of a step, where nothing may touch the scene or run scripts, so they
// are only copied into the manager's lists; ProcessEvents turns them into the
// built-in messages after the pose write-back. Touching trigger pairs are
// remembered across steps for "OnTriggerStay" and for the exit of a pair
// whose shape goes away.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// Bit 9 (value 512) of an object's supported-message mask stands for "OnTriggerStay" here; it has
// to agree with the numbering behind GetSupportedMessages, or touching pairs land in the wrong
// set.
constexpr int kTriggerStayMessageBit = 1 << 9;

Vector3f ToEngine(const physicskit::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// Reads the shape's userData, so the shape must still exist: the callers test the kit's
// removed-shape flags first. Null for a null shape or one that carries no collider.
Collider* ColliderOf(const physicskit::Shape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

// Zero for a null actor and for one that is not dynamic, which so counts as standing still. The
// type test has to come before the downcast.
Vector3f DynamicVelocity(const physicskit::RigidActor* actor)
{
    if (actor == nullptr || actor->getType() != physicskit::ActorType::kRigidDynamic)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return ToEngine(static_cast<const physicskit::RigidDynamic*>(actor)->getLinearVelocity());
}

// The game object a message about the collider goes to: its body's, else its own.
GameObject* BodyOrColliderObject(Rigidbody* body, Collider* collider)
{
    // A body wins even when it has no game object: the answer is then null, not the collider's
    // object.
    if (body != nullptr)
        return body->GetGameObjectPtr();
    return collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
}

bool HandlesTriggerStay(const GameObject* gameObject)
{
    return gameObject != nullptr && (gameObject->GetSupportedMessages() & kTriggerStayMessageBit) != 0;
}

// The message holds the collider's bare address, tagged with the collider class ID as its kind;
// the collider has to outlive the dispatch. A null receiver is skipped, so callers may pass
// targets unchecked.
void SendColliderMessage(GameObject* gameObject, const MessageIdentifier& message, Collider& argument)
{
    if (gameObject == nullptr)
        return;
    MessageData data;
    data.kind = Collider::kClassID;
    data.value = static_cast<int64_t>(reinterpret_cast<intptr_t>(&argument));
    gameObject->DispatchMessage(message, data);
}

// The receiver gets the address of the caller's Collision, not a copy. ProcessEvents passes
// entries of m_Collisions, so that list must not grow while a handler runs.
void SendCollisionMessage(GameObject* gameObject, const MessageIdentifier& message, Collision& collision)
{
    if (gameObject == nullptr)
        return;
    MessageData data;
    data.kind = kMessageParameterCollision;
    data.value = static_cast<int64_t>(reinterpret_cast<intptr_t>(&collision));
    gameObject->DispatchMessage(message, data);
}
} // namespace

// ---------------------------------------------------------------------------
// The kit's reports (inside the fetch of results).

void PhysicsManager::onTrigger(physicskit::TriggerPair* pairs, uint32_t count)
{
    constexpr uint32_t kRemovedShape =
        physicskit::kTriggerPairRemovedShapeTrigger | physicskit::kTriggerPairRemovedShapeOther;
    for (uint32_t i = 0; i < count; ++i)
    {
        const physicskit::TriggerPair& pair = pairs[i];
        TriggerEvent event{static_cast<int32_t>(pair.status), nullptr, nullptr};
        // With either removed flag set, the shape pointers may no longer be followed, so
        // ColliderOf is used only when both are clear.
        if ((pair.flags & kRemovedShape) == 0)
        {
            event.trigger = ColliderOf(pair.triggerShape);
            event.other = ColliderOf(pair.otherShape);
            if (event.trigger == nullptr || event.other == nullptr)
                continue;
        }
        else
        {
            // A deleted shape is only a key now; the sets remember the colliders.
            const TriggerPairKey key(pair.triggerShape, pair.otherShape);
            // The pair may be remembered in either set, depending on whether someone handled
            // "OnTriggerStay" when it was stored. Taking it out here also keeps the stay walk from
            // meeting a key made of a deleted shape.
            for (TriggerPairSet* set : {&m_TriggerStayPairs, &m_QuietTriggerPairs})
            {
                TriggerPairSet::iterator found = set->find(key);
                if (found == set->end())
                    continue;
                event.trigger = found->second.trigger;
                event.other = found->second.other;
                set->erase(found);
            }
            // Neither set knew the pair, so there are no colliders to name and the report is
            // dropped.
            if (event.trigger == nullptr)
                continue;
        }
        m_TriggerEvents.push_back(event);
    }
}

void PhysicsManager::onContact(const physicskit::ContactPairHeader& header,
                               const physicskit::ContactPair* pairs, uint32_t count)
{
    // The code below calls into both actors for type and velocity, so a report with a deleted
    // actor is dropped whole, its exits included.
    if ((header.flags &
         (physicskit::kContactHeaderRemovedActor0 | physicskit::kContactHeaderRemovedActor1)) != 0)
        return;
    // Actor 0's velocity minus actor 1's, shared by the header's pairs: (3, 0, 0) against (-1, 0,
    // 0) gives (4, 0, 0). It is not negated for side 1; only "swapped" tells the sides apart at
    // delivery.
    const Vector3f relativeVelocity = DynamicVelocity(header.actors[0]) - DynamicVelocity(header.actors[1]);
    for (uint32_t i = 0; i < count; ++i)
    {
        const physicskit::ContactPair& pair = pairs[i];
        if ((pair.flags & (physicskit::kContactPairRemovedShape0 | physicskit::kContactPairRemovedShape1)) !=
            0)
            continue;
        Collider* collider0 = ColliderOf(pair.shapes[0]);
        Collider* collider1 = ColliderOf(pair.shapes[1]);
        if (collider0 == nullptr || collider1 == nullptr)
            continue;
        // The entry is appended first and filled in place; the reference holds only until the next
        // push_back, so nothing in the rest of the pass may append. Both colliders are checked
        // before this, so no half-filled entry stays behind.
        m_Collisions.push_back(Collision());
        Collision& collision = m_Collisions.back();
        collision.events = static_cast<int32_t>(pair.events);
        // Only a dynamic actor's userData is taken as a Rigidbody. Otherwise the body stays null,
        // and BodyOrColliderObject later falls back to the collider's own object.
        for (int side = 0; side < 2; ++side)
        {
            const physicskit::RigidActor* actor = header.actors[side];
            collision.bodies[side] =
                actor != nullptr && actor->getType() == physicskit::ActorType::kRigidDynamic
                    ? static_cast<Rigidbody*>(actor->userData)
                    : nullptr;
        }
        collision.colliders[0] = collider0;
        collision.colliders[1] = collider1;
        const bool impulses = (pair.flags & physicskit::kContactPairHasImpulses) != 0;
        // Points past kMaxContacts are dropped, and their impulses are missing from the sum below
        // too.
        collision.contactCount = std::min(pair.pointCount, Collision::kMaxContacts);
        for (uint32_t p = 0; p < collision.contactCount; ++p)
        {
            const physicskit::ContactPairPoint& point = pair.points[p];
            CollisionContact& contact = collision.contacts[p];
            contact.colliders[0] = collider0;
            contact.colliders[1] = collider1;
            contact.point = ToEngine(point.position);
            contact.normal = ToEngine(point.normal);
            // The scalar impulse of a point acts along its normal: two points with normal (0, 1,
            // 0) and impulses 2 and 3 add (0, 5, 0). Without the flag the points' impulse values
            // are not used.
            if (impulses)
                collision.impulse += contact.normal * point.impulse;
        }
        collision.relativeVelocity = relativeVelocity;
    }
}

// Keeps instance IDs instead of pointers, so that a joint destroyed by a script before delivery
// shows up as a failed lookup in ProcessEvents rather than as a dangling pointer.
void PhysicsManager::onConstraintBreak(physicskit::ConstraintInfo* constraints, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const Joint* joint = static_cast<const Joint*>(constraints[i].externalReference);
        if (joint == nullptr)
            continue;
        const int32_t instanceID = joint->GetInstanceID();
        if (DereferenceInstanceID(instanceID) != nullptr)
            m_BrokenJoints.push_back(instanceID);
    }
}

// Wake and sleep reports are ignored; ProcessEvents has no message for them.
void PhysicsManager::onWake(physicskit::RigidActor**, uint32_t) {}
void PhysicsManager::onSleep(physicskit::RigidActor**, uint32_t) {}

// ---------------------------------------------------------------------------
// Delivery.

PhysicsManager::TriggerTargets PhysicsManager::FindTriggerTargets(Collider& trigger, Collider& other)
{
    // The last two targets stay null unless the body sits on another object than its collider, so
    // that no object is sent the same message twice for that reason. With the other collider on a
    // child and its body on the root, "other" is the root and "otherOwn" the child.
    TriggerTargets targets{trigger.GetGameObjectPtr(), nullptr, nullptr, nullptr};
    Rigidbody* otherBody = other.GetAttachedRigidbody();
    targets.other = BodyOrColliderObject(otherBody, &other);
    if (otherBody != nullptr && otherBody->GetGameObjectPtr() != other.GetGameObjectPtr())
        targets.otherOwn = other.GetGameObjectPtr();
    Rigidbody* triggerBody = trigger.GetAttachedRigidbody();
    if (triggerBody != nullptr && triggerBody->GetGameObjectPtr() != trigger.GetGameObjectPtr())
        targets.triggerBody = triggerBody->GetGameObjectPtr();
    return targets;
}

PhysicsManager::TriggerPairEntry PhysicsManager::MakeTriggerPairEntry(Collider& trigger, Collider& other)
{
    return TriggerPairEntry{1, &trigger, &other, FindTriggerTargets(trigger, other)};
}

void PhysicsManager::DeliverTriggerMessage(const MessageIdentifier& message, const TriggerTargets& targets,
                                           Collider& trigger, Collider& other)
{
    // Each receiver is handed the collider of the opposite side. Whether the other collider is a
    // trigger is asked at delivery, after the first two handlers have run, so a change of that
    // setting counts at once.
    SendColliderMessage(targets.trigger, message, other);
    SendColliderMessage(targets.other, message, trigger);
    if (targets.otherOwn != nullptr && other.GetIsTrigger())
        SendColliderMessage(targets.otherOwn, message, trigger);
    if (targets.triggerBody != nullptr)
        SendColliderMessage(targets.triggerBody, message, other);
}

// Looks the targets up afresh, while enters and stays use the ones kept in the pair's entry.
void PhysicsManager::SendTriggerMessage(const MessageIdentifier& message, Collider& trigger, Collider& other)
{
    DeliverTriggerMessage(message, FindTriggerTargets(trigger, other), trigger, other);
}

void PhysicsManager::ProcessEvents()
{
    // Stays on while handlers run and is lifted only around the joint destruction in step 4 and at
    // the end. An early return added in between would leave it on.
    SetImmediateDestroyForbidden(true);

    // 1. Trigger enters and exits, in report order. Scripts run in between,
    // so every record is checked as it comes.
    for (size_t i = 0; i < m_TriggerEvents.size(); ++i)
    {
        // ForgetReportsOf nulls records in place and does not erase them, so the index stays right
        // when a handler destroys a collider. Such records fail the test below.
        const TriggerEvent event = m_TriggerEvents[i];
        if (event.trigger == nullptr || event.other == nullptr)
            continue;
        // The key is built from the shapes the colliders have now. If either has none any more,
        // the report goes without a message.
        physicskit::Shape* triggerShape = event.trigger->GetShape();
        physicskit::Shape* otherShape = event.other->GetShape();
        if (triggerShape == nullptr || otherShape == nullptr)
            continue;
        const TriggerPairKey key(triggerShape, otherShape);
        if (event.status == static_cast<int32_t>(physicskit::kPairNotifyTouchLost))
        {
            // The pair may be in either set, so both are asked. It goes before the message, so the
            // stay walk further down cannot send a stay after the exit.
            m_TriggerStayPairs.erase(key);
            m_QuietTriggerPairs.erase(key);
            SendTriggerMessage(kOnTriggerExit, *event.trigger, *event.other);
        }
        else if (event.status == static_cast<int32_t>(physicskit::kPairNotifyTouchFound))
        {
            const TriggerPairEntry entry = MakeTriggerPairEntry(*event.trigger, *event.other);
            const TriggerTargets& targets = entry.targets;
            // One listener among the possible receivers is enough. The other collider's own object
            // counts even while that collider is no trigger, since delivery decides that anew each
            // time.
            const bool stays =
                HandlesTriggerStay(targets.trigger) || HandlesTriggerStay(event.other->GetGameObjectPtr()) ||
                HandlesTriggerStay(targets.other) ||
                HandlesTriggerStay(targets.triggerBody != nullptr ? targets.triggerBody : targets.trigger);
            (stays ? m_TriggerStayPairs : m_QuietTriggerPairs)[key] = entry;
            // Sent after the pair is stored, so a handler that removes or promotes the collider's
            // pairs finds this one too. The local entry stays valid whatever happens to the sets.
            DeliverTriggerMessage(kOnTriggerEnter, targets, *event.trigger, *event.other);
        }
    }
    m_TriggerEvents.clear();

    // 2. Stays. When scripts change the set meanwhile, the walk goes on from
    // the key after the one just delivered.
    for (TriggerPairSet::iterator it = m_TriggerStayPairs.begin(); it != m_TriggerStayPairs.end();)
    {
        // Pairs stored by the enters above are walked as well, so a new pair gets its enter and
        // its first stay in the same call.
        const TriggerPairKey key = it->first;
        it->second.inserted = 0;
        // A copy: scripts may change the set while the message goes out.
        const TriggerPairEntry entry = it->second;
        // A collider whose shape was replaced or released no longer matches the key. The stale
        // pair is erased without an exit message.
        if (entry.trigger->GetShape() != key.first || entry.other->GetShape() != key.second)
        {
            it = m_TriggerStayPairs.erase(it);
            continue;
        }
        // A change to the set may invalidate "next", so it is used only if the counter did not
        // move. Otherwise the walk resumes by key: with pairs A < B < C, if A's handler removes B,
        // upper_bound(A) finds C. A pair promoted meanwhile is still visited in this walk if it
        // sorts after the current key.
        const TriggerPairSet::iterator next = std::next(it);
        const uint32_t changes = m_TriggerStayChanges;
        DeliverTriggerMessage(kOnTriggerStay, entry.targets, *entry.trigger, *entry.other);
        it = changes == m_TriggerStayChanges ? next : m_TriggerStayPairs.upper_bound(key);
    }

    // 3. Collisions, in report order: enter, exit, stay, each to side 0 then side 1.
    static const struct
    {
        // One report may carry several event bits; this order then decides. With found and lost
        // both set, both sides get the enter before either gets the exit.
        uint32_t event;
        const MessageIdentifier* message;
    } kCollisionMessages[] = {{physicskit::kPairNotifyTouchFound, &kOnCollisionEnter},
                              {physicskit::kPairNotifyTouchLost, &kOnCollisionExit},
                              {physicskit::kPairNotifyTouchPersists, &kOnCollisionStay}};
    for (size_t i = 0; i < m_Collisions.size(); ++i)
    {
        for (const auto& entry : kCollisionMessages)
        {
            Collision& collision = m_Collisions[i];
            if ((static_cast<uint32_t>(collision.events) & entry.event) == 0)
                continue;
            for (uint8_t side = 0; side < 2; ++side)
            {
                // The entry is read again from the list for each side, because side 0's handler
                // may have made ForgetReportsOf null the other side. With body and collider both
                // null the receiver is null and nothing is sent. "swapped" must be set before the
                // send, as both sides share the one entry.
                m_Collisions[i].swapped = side;
                SendCollisionMessage(
                    BodyOrColliderObject(m_Collisions[i].bodies[side], m_Collisions[i].colliders[side]),
                    *entry.message, m_Collisions[i]);
            }
        }
    }
    m_Collisions.clear();

    // 4. Broken joints: the message, then the joint goes at once.
    for (size_t i = 0; i < m_BrokenJoints.size(); ++i)
    {
        // Null when the joint was destroyed since the report.
        Object* object = DereferenceInstanceID(m_BrokenJoints[i]);
        if (object == nullptr)
            continue;
        Joint& joint = *static_cast<Joint*>(object);
        GameObject* gameObject = joint.GetGameObjectPtr();
        // A joint on an inactive object, or on none, gets no message and is not destroyed here
        // either.
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
            continue;
        Vector3f linear(0.0f, 0.0f, 0.0f), angular(0.0f, 0.0f, 0.0f);
        joint.GetConstraintForce(linear, angular);
        // Only the linear part is reported: a force of (3, 4, 0) is sent as 5.
        const float force = Magnitude(linear);
        MessageData data;
        data.kind = kMessageParameterFloat;
        int32_t bits = 0;
        // The float travels as its bit pattern, since a conversion would cut off the fraction:
        // 1.0f is stored as 1065353216 (0x3F800000), not as 1.
        std::memcpy(&bits, &force, sizeof(bits));
        data.value = bits;
        gameObject->DispatchMessage(kOnJointBreak, data);
        // The handler may have taken the joint off its object; then there is nothing left to
        // destroy here.
        if (joint.GetGameObjectPtr() != nullptr)
        {
            SetImmediateDestroyForbidden(false);
            DestroyObjectImmediate(&joint, 0);
            SetImmediateDestroyForbidden(true);
        }
    }
    m_BrokenJoints.clear();

    SetImmediateDestroyForbidden(false);
}

// ---------------------------------------------------------------------------
// The pair sets.

template <class Predicate> void PhysicsManager::RemoveTriggerPairsWhere(Predicate predicate)
{
    // Counts up even if no pair matches; that costs a running stay walk one lookup by key, while a
    // missed change would leave it with a dead iterator.
    ++m_TriggerStayChanges;
    for (TriggerPairSet* set : {&m_QuietTriggerPairs, &m_TriggerStayPairs})
    {
        // erase returns the entry after the removed one, so the walk must not step again after it.
        for (TriggerPairSet::iterator it = set->begin(); it != set->end();)
            it = predicate(it->second) ? set->erase(it) : std::next(it);
    }
}

template <class Predicate> void PhysicsManager::PromoteTriggerPairsWhere(Predicate predicate)
{
    ++m_TriggerStayChanges;
    for (TriggerPairSet::iterator it = m_QuietTriggerPairs.begin(); it != m_QuietTriggerPairs.end();)
    {
        // A copy, because the entry is erased from the quiet set before its colliders are used
        // again.
        const TriggerPairEntry entry = it->second;
        if (!predicate(entry))
        {
            ++it;
            continue;
        }
        // The pair is filed again under its colliders' current shapes and with fresh targets. If
        // either shape is gone it ends up in neither set. Nobody checks here whether
        // "OnTriggerStay" is handled; the caller vouches for that.
        it = m_QuietTriggerPairs.erase(it);
        physicskit::Shape* triggerShape = entry.trigger->GetShape();
        physicskit::Shape* otherShape = entry.other->GetShape();
        if (triggerShape != nullptr && otherShape != nullptr)
            m_TriggerStayPairs[TriggerPairKey(triggerShape, otherShape)] =
                MakeTriggerPairEntry(*entry.trigger, *entry.other);
    }
}

void PhysicsManager::PromoteTriggerPairsForCollider(const Collider& collider)
{
    PromoteTriggerPairsWhere([&](const TriggerPairEntry& entry)
                             { return entry.trigger == &collider || entry.other == &collider; });
}

void PhysicsManager::PromoteTriggerPairsForRigidbody(const Rigidbody& body)
{
    PromoteTriggerPairsWhere(
        [&](const TriggerPairEntry& entry) {
            // Goes by the body each collider reports now, so the call has to come while the
            // colliders are still attached to it.
            return entry.trigger->GetAttachedRigidbody() == &body ||
                   entry.other->GetAttachedRigidbody() == &body;
        });
}

void PhysicsManager::RemoveTriggerPairsForCollider(const Collider& collider)
{
    RemoveTriggerPairsWhere([&](const TriggerPairEntry& entry)
                            { return entry.trigger == &collider || entry.other == &collider; });
}

void PhysicsManager::RemoveTriggerPairsForRigidbody(const Rigidbody& body)
{
    RemoveTriggerPairsWhere(
        [&](const TriggerPairEntry& entry) {
            // Must run before the colliders let go of the body, or their pairs no longer match and
            // stay in the sets.
            return entry.trigger->GetAttachedRigidbody() == &body ||
                   entry.other->GetAttachedRigidbody() == &body;
        });
}

void PhysicsManager::ForgetReportsOf(const Collider& collider)
{
    for (TriggerEvent& event : m_TriggerEvents)
    {
        // Both sides are nulled, since a trigger message needs both colliders; ProcessEvents then
        // skips the record.
        if (event.trigger == &collider || event.other == &collider)
            event.trigger = event.other = nullptr;
    }
    for (Collision& collision : m_Collisions)
    {
        // Only the side that goes is nulled, so the other side still gets its collision message.
        for (Collider*& side : collision.colliders)
        {
            if (side == &collider)
                side = nullptr;
        }
        // Each contact point holds its own copies of the two collider pointers, which would
        // otherwise dangle for a handler that reads the contacts.
        for (uint32_t i = 0; i < collision.contactCount; ++i)
        {
            for (Collider*& side : collision.contacts[i].colliders)
            {
                if (side == &collider)
                    side = nullptr;
            }
        }
    }
}

// Trigger records name colliders only, so just the collisions are searched. With the body nulled,
// that side's message goes to its collider's own object, if the collider is still there.
void PhysicsManager::ForgetReportsOf(const Rigidbody& body)
{
    for (Collision& collision : m_Collisions)
    {
        for (Rigidbody*& side : collision.bodies)
        {
            if (side == &body)
                side = nullptr;
        }
    }
}
