/*
 * Collects Box2D's contact events and the sensor overlaps into one record per pair of colliders,
 * and turns the records into enter, stay and exit messages in a separate pass. BeginPair and
 * EndPair count touching fixtures and move the record's state, PreSolve fills in points, normal
 * and velocity, and SendQueuedMessages copies what is due into a queue before a handler runs,
 * because handlers may change colliders and with them the records. m_Records, m_Keys and
 * m_PairIndex describe the same entries and have to change together. The contact filter at the end
 * decides which fixtures may touch at all.
 */
#include "Runtime/Physics/Physics2D/CollisionListener2D.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Physics/Physics2D/Body2D.h"
#include "Runtime/Physics/Physics2D/ColliderEffector2D.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics/Physics2D/Physics2DWorld.h"

namespace
{
// The contact flag an effector sets to switch a contact off until it ends;
// the library leaves the bits above its own alone.
constexpr uint32_t kEffectorContactFlag = 0x40;

Collision2DConverter s_Converter = nullptr;

uint32_t InstanceIDOf(const Collider2D* collider)
{
    // Neither null nor the all-ones pointer can be dereferenced, so both get ID 0.
    if (collider == nullptr || collider == reinterpret_cast<const Collider2D*>(~uintptr_t(0)))
        return 0;
    return static_cast<uint32_t>(collider->GetInstanceID());
}

bool IsLiveForContacts(const Collider2D* collider)
{
    const GameObject* gameObject = collider->GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && collider->GetEnabled();
}

// The contact's flags word: the library keeps it protected and offers no
// accessor for bits of its own, but the layout is fixed by its headers.
uint32_t& ContactFlags(b2Contact& contact)
{
    struct Access : b2Contact
    {
        // Naming the protected member through a derived class gives a plain pointer to a b2Contact
        // member, which then works on a real b2Contact without a cast. No Access object is
        // created.
        static uint32 b2Contact::*Flags() { return &Access::m_flags; }
    };
    return contact.*Access::Flags();
}

// The effector that drives a collider's contacts: its game object's, when
// the collider is marked as used by an effector.
ColliderEffector2D* DrivingEffector(const Collider2D* collider)
{
    // A disabled effector is returned too; the hooks that need it enabled test that themselves.
    return collider != nullptr && collider->GetUsedByEffector() ? collider->GetEffector() : nullptr;
}

EffectorContact2D EffectorContactOf(b2Contact& contact, bool sideA)
{
    // The record is seen from one side: for side B the fixtures, bodies, colliders and child
    // indices are swapped, so an effector finds its own collider in the first half.
    b2Fixture* self = sideA ? contact.GetFixtureA() : contact.GetFixtureB();
    b2Fixture* other = sideA ? contact.GetFixtureB() : contact.GetFixtureA();
    EffectorContact2D record;
    record.body = self->GetBody();
    record.collider = GetFixtureCollider(self);
    record.fixture = self;
    record.childIndex = sideA ? contact.GetChildIndexA() : contact.GetChildIndexB();
    record.otherBody = other->GetBody();
    record.otherCollider = GetFixtureCollider(other);
    record.otherFixture = other;
    record.otherChildIndex = sideA ? contact.GetChildIndexB() : contact.GetChildIndexA();
    record.contact = &contact;
    record.sideA = sideA ? 1 : 0;
    return record;
}

// The hooks of the collider effectors, once per side of the contact whose
// collider an effector drives.
void RunEffectorBeginHooks(b2Contact& contact)
{
    for (const bool sideA : {true, false})
    {
        const EffectorContact2D record = EffectorContactOf(contact, sideA);
        ColliderEffector2D* effector = DrivingEffector(record.collider);
        if (effector == nullptr || !effector->OnContactBegin(record))
            continue;
        // Listed before OnContactAdded runs, and also for a disabled effector, which then just
        // misses that call.
        effector->AddContact(record);
        if (effector->GetEnabled())
            effector->OnContactAdded(record);
    }
}

void RunEffectorPreSolveHooks(b2Contact& contact)
{
    for (const bool sideA : {true, false})
    {
        const EffectorContact2D record = EffectorContactOf(contact, sideA);
        ColliderEffector2D* effector = DrivingEffector(record.collider);
        if (effector != nullptr && effector->GetEnabled())
            effector->OnContactPreSolve(record);
    }
}

// Every list that may hold the contact lets it go, whatever the colliders'
// marks are now.
void RunEffectorEndHooks(b2Contact& contact)
{
    for (const b2Fixture* fixture : {contact.GetFixtureA(), contact.GetFixtureB()})
    {
        const Collider2D* collider = GetFixtureCollider(fixture);
        if (collider != nullptr && collider->GetEffector() != nullptr)
            collider->GetEffector()->RemoveContact(&contact);
    }
}

bool UsesEffectorColliderMask(const Collider2D& collider)
{
    const ColliderEffector2D* effector = DrivingEffector(&collider);
    return effector != nullptr && effector->GetUseColliderMask();
}

b2Vec2 PointVelocity(const b2Body& body, const b2Vec2& point)
{
    const b2Vec2 r = point - body.GetWorldCenter();
    const float w = body.GetAngularVelocity();
    const b2Vec2 v = body.GetLinearVelocity();
    // Velocity of a point on a rotating body: v plus w cross r. With v = (0, 0), w = 2 and r = (3,
    // 0) the result is (0, 6).
    return b2Vec2(v.x - w * r.y, v.y + w * r.x);
}

const b2Body* SideBody(const Body2D* body)
{
    if (body != nullptr && body->GetBody() != nullptr)
        return body->GetBody();
    return Physics2DWorld::GetGroundBody();
}
} // namespace

Collider2DPair MakeCollider2DPair(Collider2D* a, Collider2D* b)
{
    // Ordering by ID gives the pair one key whichever collider comes first. The IDs compare as
    // unsigned, so -4 counts as 4294967292 and goes after 12.
    if (InstanceIDOf(b) < InstanceIDOf(a))
        return Collider2DPair{b, a};
    return Collider2DPair{a, b};
}

uint32_t HashCollider2DPair(uint32_t a, uint32_t b)
{
    // The mix treats a and b differently, so swapping them generally gives another hash; the pair
    // has to be ordered first. Overflow simply wraps, as the arithmetic is unsigned.
    const uint32_t h1 = a + (a << 12) + 0x7ED55D16u;
    const uint32_t h2 = (h1 ^ b) ^ (h1 >> 19) ^ 0xC761C23Cu;
    const uint32_t h3 = h2 + (h2 << 5) + 0x165667B1u;
    return (h3 + 0xD3A2646Cu) ^ (h3 << 9);
}

size_t Collider2DPairHash::operator()(const Collider2DPair& pair) const
{
    // Reads the IDs through the collider pointers, so a key can be looked up or erased only while
    // both colliders exist.
    return HashCollider2DPair(InstanceIDOf(pair.first), InstanceIDOf(pair.second));
}

Body2D* GetShapeBody2D(const Collider2D& collider)
{
    b2Body* body = collider.GetBody();
    if (body == nullptr || body->GetType() == b2_staticBody)
        return nullptr;
    return reinterpret_cast<Body2D*>(body->GetUserData().pointer);
}

Collision2DView ViewCollision2D(const Collision2DRecord& record)
{
    const bool flipped = record.flipped != 0;
    // SendMessages sets flipped to 1 for a receiver on side A, so that rigidbody and collider name
    // the other object. They then come from B, and a normal of (0, 1) becomes (0, -1), pointing
    // from B to A. The relative velocity changes sign with it.
    const float sign = flipped ? -1.0f : 1.0f;
    Collision2DView view;
    view.rigidbody = flipped ? record.bodyB : record.bodyA;
    view.collider = flipped ? record.colliderB : record.colliderA;
    view.otherCollider = flipped ? record.colliderA : record.colliderB;
    view.relativeVelocity = Vector2f(record.relativeVelocity.x * sign, record.relativeVelocity.y * sign);
    view.normal = Vector2f(record.manifold.normal.x * sign, record.manifold.normal.y * sign);
    view.pointCount = record.pointCount < 0 ? 0 : (record.pointCount > 2 ? 2 : record.pointCount);
    for (int i = 0; i < 2; ++i)
        view.points[i] = Vector2f(record.manifold.points[i].x, record.manifold.points[i].y);
    view.enabled = record.enabled != 0;
    return view;
}

void SetCollision2DConverter(Collision2DConverter converter)
{
    s_Converter = converter;
}
Collision2DConverter GetCollision2DConverter()
{
    return s_Converter;
}

CollisionListener2D::CollisionListener2D()
    : m_Records(kMemDynamicArray), m_Keys(kMemDynamicArray), m_Queue(kMemDynamicArray),
      m_SensorOverlaps(kMemDynamicArray), m_FoundOverlaps(kMemDynamicArray)
{
}

CollisionListener2D::~CollisionListener2D() = default;

Collision2DRecord* CollisionListener2D::Find(const Collider2DPair& key)
{
    auto found = m_PairIndex.find(key);
    // The pointer leads into m_Records and is good only until a record is added or erased.
    return found != m_PairIndex.end() ? &m_Records[found->second] : nullptr;
}

Collision2DRecord& CollisionListener2D::FindOrAddPair(const Collider2DPair& key)
{
    if (Collision2DRecord* found = Find(key))
        return *found;
    Collision2DRecord zero{};
    // The library's vectors do not zero themselves.
    zero.manifold.normal.SetZero();
    for (int i = 0; i < 2; ++i)
    {
        zero.manifold.points[i].SetZero();
        zero.manifold.separations[i] = 0.0f;
    }
    zero.relativeVelocity = Vector2f(0.0f, 0.0f);
    m_PairIndex.insert(std::make_pair(key, static_cast<uint32_t>(m_Records.size())));
    m_Keys.push_back(key);
    m_Records.push_back(zero);
    return m_Records.back();
}

void CollisionListener2D::EraseAt(size_t index)
{
    // Must come first: the key is overwritten below when the last entry moves in.
    m_PairIndex.erase(m_Keys[index]);
    const size_t last = m_Records.size() - 1;
    if (index != last)
    {
        // Fills the hole with the last entry instead of shifting. Erasing index 1 of 5 moves entry
        // 4 to slot 1 and points its map entry there. A loop that erases must therefore look at
        // the same index again.
        m_Records[index] = m_Records[last];
        m_Keys[index] = m_Keys[last];
        m_PairIndex[m_Keys[index]] = static_cast<uint32_t>(index);
    }
    m_Records.resize_uninitialized(last);
    m_Keys.resize_uninitialized(last);
}

const Collision2DRecord* CollisionListener2D::FindPair(Collider2D* a, Collider2D* b) const
{
    auto found = m_PairIndex.find(MakeCollider2DPair(a, b));
    return found != m_PairIndex.end() ? &m_Records[found->second] : nullptr;
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    // Runs first so that a hook that disables the contact is reflected in the enabled flag passed
    // on.
    RunEffectorBeginHooks(*contact);
    BeginPair(contact->GetFixtureA(), contact->GetFixtureB(), contact->IsEnabled());
}

void CollisionListener2D::BeginPair(b2Fixture* fixtureA, b2Fixture* fixtureB, bool contactEnabled)
{
    Collider2D* colliderA = GetFixtureCollider(fixtureA);
    Collider2D* colliderB = GetFixtureCollider(fixtureB);
    if (colliderA == nullptr || colliderB == nullptr)
        return;
    const uint8_t enabled = contactEnabled ? 1 : 0;
    Collision2DRecord& record = FindOrAddPair(MakeCollider2DPair(colliderA, colliderB));
    bool continuing = false;
    switch (record.state)
    {
    case Collision2DRecord::kEnter:
    case Collision2DRecord::kStay:
        record.enabled = enabled;
        // Another fixture pair of the same two colliders began to touch. Only the count goes up,
        // so two touching pairs need two ends before the colliders part.
        ++record.touchCount;
        return;
    case Collision2DRecord::kShapesRebuilt:
        // The fixtures were rebuilt while the pair touched, so the new contact carries on as a
        // stay with no second enter. The reported mark is left alone, which lets a later end still
        // produce an exit.
        continuing = true;
        break;
    default:
        break;
    }
    if (!continuing)
        record.reported = 0;
    record.enabled = enabled;
    record.touchCount = 1;
    // Side A follows the contact's fixture A, not the ID order of the key, so the signs of normal
    // and velocity match these fields.
    record.colliderA = colliderA;
    record.colliderB = colliderB;
    record.bodyA = GetShapeBody2D(*colliderA);
    record.bodyB = GetShapeBody2D(*colliderB);
    record.flipped = 0;
    record.state = continuing ? Collision2DRecord::kStay : Collision2DRecord::kEnter;
    record.trigger = (fixtureA->IsSensor() || fixtureB->IsSensor()) ? 1 : 0;
    record.pointCount = 0;
    record.relativeVelocity = Vector2f(0.0f, 0.0f);
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    uint32_t& flags = ContactFlags(*contact);
    // Box2D enables a contact again at each update, so a contact the effector switched off has to
    // be disabled before each solve. The effector hooks are skipped for it.
    if ((flags & kEffectorContactFlag) != 0)
        contact->SetEnabled(false);
    else
        RunEffectorPreSolveHooks(*contact);
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    Collider2D* colliderA = GetFixtureCollider(fixtureA);
    Collider2D* colliderB = GetFixtureCollider(fixtureB);
    if (colliderA == nullptr || colliderB == nullptr)
        return;
    Collision2DRecord* found = Find(MakeCollider2DPair(colliderA, colliderB));
    if (found == nullptr)
        return;
    Collision2DRecord& record = *found;
    record.enabled = contact->IsEnabled() ? 1 : 0;
    if (record.state != Collision2DRecord::kEnter && record.state != Collision2DRecord::kStay &&
        record.state != Collision2DRecord::kShapesRebuilt)
        return;
    const b2Manifold* manifold = contact->GetManifold();
    record.pointCount = manifold->pointCount;
    // Turns the manifold's local points into world points and a normal from A to B; the radii
    // place the points between the two surfaces.
    record.manifold.Initialize(manifold, fixtureA->GetBody()->GetTransform(), fixtureA->GetShape()->m_radius,
                               fixtureB->GetBody()->GetTransform(), fixtureB->GetShape()->m_radius);
    const b2Body* bodyA = SideBody(record.bodyA);
    const b2Body* bodyB = SideBody(record.bodyB);
    if (bodyA == nullptr || bodyB == nullptr)
        return;
    // The record's A side is the contact's fixture A (set at begin).
    const b2Vec2 point = record.manifold.points[0];
    // Velocity of B as seen from A at the first contact point. If A falls at (0, -5) without
    // rotation onto a resting B, this is (0, 5), and the flipped view for A's side shows (0, -5).
    const b2Vec2 relative = PointVelocity(*bodyB, point) - PointVelocity(*bodyA, point);
    record.relativeVelocity = Vector2f(relative.x, relative.y);
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    RunEffectorEndHooks(*contact);
    // The contact object may outlive the touch while the bounding boxes still overlap, so a later
    // touch must not start out switched off.
    ContactFlags(*contact) &= ~kEffectorContactFlag;
    contact->SetEnabled(true);
    EndPair(GetFixtureCollider(contact->GetFixtureA()), GetFixtureCollider(contact->GetFixtureB()));
}

void CollisionListener2D::EndPair(Collider2D* colliderA, Collider2D* colliderB)
{
    if (colliderA == nullptr || colliderB == nullptr)
        return;
    const Collider2DPair key = MakeCollider2DPair(colliderA, colliderB);
    auto found = m_PairIndex.find(key);
    if (found == m_PairIndex.end())
        return;
    const size_t index = found->second;
    Collision2DRecord& record = m_Records[index];
    // Example: a collider with two boxes rests on one ground box, so touchCount is 2. The first
    // end leaves 1 and returns; the second reaches 0 and decides the state.
    if (--record.touchCount > 0)
        return;
    if (IsLiveForContacts(colliderA) && IsLiveForContacts(colliderB))
    {
        switch (record.state)
        {
        case Collision2DRecord::kEnter:
        case Collision2DRecord::kExit:
        case Collision2DRecord::kStay:
            // A pair that began and ended between two message passes was not reported, so it
            // vanishes with neither enter nor exit.
            if (record.reported != 0)
                record.state = Collision2DRecord::kExit;
            else
                EraseAt(index);
            break;
        // A rebuilt pair stays as it is: BeginPair can continue it, or the next message pass turns
        // it into an exit.
        default:
            break;
        }
    }
    else
    {
        // With an inactive or disabled collider there is no exit: the next pass erases a dead
        // record without a message.
        record.state = Collision2DRecord::kDead;
    }
}

void CollisionListener2D::UpdateSensorOverlaps(b2World& world, b2ContactFilter& filter)
{
    FindSensorOverlaps2D(world, filter, m_SensorFixtures, m_FoundOverlaps);
    // Both lists are sorted: a walk of the two begins the new overlaps and
    // ends the gone ones, as the library does with its contacts.
    size_t found = 0, kept = 0;
    // Example, sorted as P, Q, R: with P and R found and P and Q kept, P advances both lists, Q is
    // ended, then R is begun. BeginPair and EndPair do not touch either list, so the indices hold
    // during the walk.
    while (found < m_FoundOverlaps.size() || kept < m_SensorOverlaps.size())
    {
        if (kept == m_SensorOverlaps.size() ||
            (found < m_FoundOverlaps.size() && m_FoundOverlaps[found] < m_SensorOverlaps[kept]))
        {
            BeginPair(m_FoundOverlaps[found].fixtureA, m_FoundOverlaps[found].fixtureB, true);
            ++found;
        }
        else if (found == m_FoundOverlaps.size() || m_SensorOverlaps[kept] < m_FoundOverlaps[found])
        {
            EndPair(m_SensorOverlaps[kept].colliderA, m_SensorOverlaps[kept].colliderB);
            ++kept;
        }
        else
        {
            ++found;
            ++kept;
        }
    }
    m_SensorOverlaps.swap(m_FoundOverlaps);
}

void CollisionListener2D::AddSensorFixture(b2Fixture* fixture)
{
    // Keeps the list sorted and free of duplicates, so that removal can use a binary search too.
    // std::less orders unrelated pointers, which a plain < does not promise.
    auto at =
        std::lower_bound(m_SensorFixtures.begin(), m_SensorFixtures.end(), fixture, std::less<b2Fixture*>());
    if (at == m_SensorFixtures.end() || *at != fixture)
        m_SensorFixtures.insert(at, fixture);
}

void CollisionListener2D::RemoveSensorFixture(b2Fixture* fixture)
{
    auto at =
        std::lower_bound(m_SensorFixtures.begin(), m_SensorFixtures.end(), fixture, std::less<b2Fixture*>());
    if (at != m_SensorFixtures.end() && *at == fixture)
        m_SensorFixtures.erase(at);
}

void CollisionListener2D::EndSensorOverlapsOf(Collider2D* collider)
{
    // Its fixtures go: the overlaps end as the library ends a destroyed
    // fixture's contacts.
    for (size_t i = 0; i < m_SensorOverlaps.size();)
    {
        // Copied because the erase shifts the following entries into this slot; for the same
        // reason i stays put after it.
        const SensorOverlap2D overlap = m_SensorOverlaps[i];
        if (overlap.colliderA != collider && overlap.colliderB != collider)
        {
            ++i;
            continue;
        }
        m_SensorOverlaps.erase(m_SensorOverlaps.begin() + i);
        EndPair(overlap.colliderA, overlap.colliderB);
    }
}

void CollisionListener2D::SetColliderContactState(Collider2D* collider, int state)
{
    // Comes before the sensor overlaps end, since EndPair goes by the state. With kShapesRebuilt
    // it leaves the record alone, so sensor pairs can carry on through a rebuild as well. A dead
    // record stays dead.
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        if ((m_Keys[i].first == collider || m_Keys[i].second == collider) &&
            m_Records[i].state != Collision2DRecord::kDead)
            m_Records[i].state = state;
    }
    // The queue holds copies, so the change to the records does not reach them. SendMessages looks
    // for the dead mark after each target.
    for (Collision2DRecord& copy : m_Queue)
    {
        if (copy.colliderA == collider || copy.colliderB == collider)
            copy.state = Collision2DRecord::kDead;
    }
    EndSensorOverlapsOf(collider);
}

void CollisionListener2D::RemoveColliderContacts(Collider2D* collider)
{
    EndSensorOverlapsOf(collider);
    for (size_t i = 0; i < m_Records.size();)
    {
        // Erased outright, so these records give no exit message. The slot is looked at again
        // after an erase, since the last record has moved into it.
        if (m_Keys[i].first == collider || m_Keys[i].second == collider)
            EraseAt(i);
        else
            ++i;
    }
    for (Collision2DRecord& copy : m_Queue)
    {
        if (copy.colliderA == collider || copy.colliderB == collider)
            copy.state = Collision2DRecord::kDead;
    }
}

void CollisionListener2D::Clear()
{
    m_SensorOverlaps.clear();
    m_SensorFixtures.clear();
    m_PairIndex.clear();
    m_Records.clear();
    m_Keys.clear();
    // If a handler leads here, SendMessages is still working on one of these copies and reads its
    // state after the handler returns.
    for (Collision2DRecord& copy : m_Queue)
        copy.state = Collision2DRecord::kDead;
    m_Queue.clear();
}

namespace
{
const MessageIdentifier& MessageOf(const Collision2DRecord& record)
{
    const int32_t state = record.state;
    if (record.trigger != 0)
        return state == Collision2DRecord::kEnter  ? kOnTriggerEnter2D
               : state == Collision2DRecord::kExit ? kOnTriggerExit2D
                                                   : kOnTriggerStay2D;
    return state == Collision2DRecord::kEnter  ? kOnCollisionEnter2D
           : state == Collision2DRecord::kExit ? kOnCollisionExit2D
                                               : kOnCollisionStay2D;
}

struct MessageTarget
{
    GameObject* gameObject;
    bool sideA;
};

// The game objects a record's message goes to, in order: each side's body,
// then its collider's object when that is another.
int CollectTargets(const Collision2DRecord& record, MessageTarget (&targets)[4])
{
    // Example: a child collider on its parent's body touches a collider without a body. The parent
    // comes first, then the child, then the other collider's object, three in all. A body on the
    // collider's own object is listed once.
    GameObject* bodyObjectA = record.bodyA != nullptr ? record.bodyA->GetGameObjectPtr() : nullptr;
    GameObject* colliderObjectA = record.colliderA->GetGameObjectPtr();
    GameObject* bodyObjectB = record.bodyB != nullptr ? record.bodyB->GetGameObjectPtr() : nullptr;
    GameObject* colliderObjectB = record.colliderB->GetGameObjectPtr();
    int count = 0;
    if (bodyObjectA != nullptr)
        targets[count++] = MessageTarget{bodyObjectA, true};
    if (colliderObjectA != nullptr && (record.bodyA == nullptr || colliderObjectA != bodyObjectA))
        targets[count++] = MessageTarget{colliderObjectA, true};
    if (bodyObjectB != nullptr)
        targets[count++] = MessageTarget{bodyObjectB, false};
    if (colliderObjectB != nullptr && (record.bodyB == nullptr || colliderObjectB != bodyObjectB))
        targets[count++] = MessageTarget{colliderObjectB, false};
    return count;
}

// False when no target has a component with a handler for the record's
// message: its delivery would call nothing.
bool MayBeHeard(const Collision2DRecord& record)
{
    MessageTarget targets[4];
    const int count = CollectTargets(record, targets);
    const int32_t messageID = MessageOf(record).messageID;
    for (int i = 0; i < count; ++i)
    {
        if (targets[i].gameObject->MayHandleMessage(messageID))
            return true;
    }
    return false;
}
} // namespace

void CollisionListener2D::SendQueuedMessages()
{
    // At most one copy per pair: the queue is sized once and filled in place.
    m_Queue.resize_uninitialized(m_Records.size());
    Collision2DRecord* queued = m_Queue.data();
    size_t count = 0;
    // Until a message some component may hear is queued, no handler runs
    // before the messages queued so far would be sent, so one that nothing
    // would hear is left out rather than copied; from then on every message
    // is copied, since a handler may add the component that hears it.
    bool heard = false;
    auto queue = [&](const Collision2DRecord& record)
    {
        if (!heard && !MayBeHeard(record))
            return;
        heard = true;
        queued[count++] = record;
    };
    for (size_t i = 0; i < m_Records.size();)
    {
        Collision2DRecord& record = m_Records[i];
        switch (record.state)
        {
        case Collision2DRecord::kDead:
            EraseAt(i);
            continue;
        case Collision2DRecord::kShapesRebuilt:
            record.state = Collision2DRecord::kExit;
            [[fallthrough]];
        case Collision2DRecord::kExit:
            queue(record);
            EraseAt(i);
            continue;
        case Collision2DRecord::kEnter:
        case Collision2DRecord::kStay:
        {
            // Set even when the message is left out below, so the end of the pair still counts as
            // an exit.
            record.reported = 1;
            const bool bothAsleep = record.bodyA != nullptr && record.bodyB != nullptr &&
                                    record.bodyA->IsSleeping() && record.bodyB->IsSleeping();
            // Stay messages pause while both bodies sleep, but an enter still goes out. A side
            // with no body makes bothAsleep false, so a body asleep on static ground keeps
            // producing stays.
            if (record.state == Collision2DRecord::kEnter || !bothAsleep)
                queue(record);
            // Changed after the copy, which has to carry the enter state.
            record.state = Collision2DRecord::kStay;
            break;
        }
        default:
            break;
        }
        ++i;
    }
    m_Queue.resize_uninitialized(count);
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const bool stopOnChange = settings != nullptr && settings->GetChangeStopsCallbacks();
    // Handlers may disable colliders, which kills queued copies: the queue
    // is walked by index and never grows during the pass.
    for (size_t i = 0; i < m_Queue.size(); ++i)
        SendMessages(m_Queue[i], stopOnChange);
    // Emptied, its storage kept for the next pass.
    m_Queue.clear();
}

void CollisionListener2D::SendMessages(Collision2DRecord& copy, bool stopOnChange)
{
    const bool trigger = copy.trigger != 0;
    // Chosen once, before a handler can change the copy's state, so each target gets the same
    // message.
    const MessageIdentifier& message = MessageOf(copy);
    MessageTarget targets[4];
    const int count = CollectTargets(copy, targets);
    for (int i = 0; i < count; ++i)
    {
        MessageData data;
        if (trigger)
        {
            Collider2D* other = targets[i].sideA ? copy.colliderB : copy.colliderA;
            data.kind = Collider2D::kClassID;
            data.value = reinterpret_cast<intptr_t>(other);
        }
        else
        {
            copy.flipped = targets[i].sideA ? 1 : 0;
            data.kind = kMessageParameterCollision2D;
            data.value = reinterpret_cast<intptr_t>(&copy);
        }
        targets[i].gameObject->DispatchMessage(message, data);
        // When the settings ask for it, a handler that leaves the copy dead spares the remaining
        // targets the message.
        if (stopOnChange &&
            (copy.state == Collision2DRecord::kDead || copy.state == Collision2DRecord::kShapesRebuilt))
            return;
    }
}

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    // Solid fixtures need a dynamic body on at least one side. With a sensor, two static or
    // kinematic bodies may pair as well.
    if (fixtureA->GetBody()->GetType() != b2_dynamicBody &&
        fixtureB->GetBody()->GetType() != b2_dynamicBody && !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    Collider2D* colliderA = GetFixtureCollider(fixtureA);
    Collider2D* colliderB = GetFixtureCollider(fixtureB);
    // A fixture of no collider has no flags, layer or pairs to consult.
    if (colliderA == nullptr || colliderB == nullptr)
        return true;
    if (!colliderA->GetEnabled() || !colliderB->GetEnabled())
        return false;
    // If either collider's effector uses a mask, the layer matrix is not consulted for the pair
    // and the effectors' ShouldCollide judges both sides.
    if (!UsesEffectorColliderMask(*colliderA) && !UsesEffectorColliderMask(*colliderB))
    {
        const GameObject* objectA = colliderA->GetGameObjectPtr();
        const GameObject* objectB = colliderB->GetGameObjectPtr();
        const Physics2DSettings* settings = GetPhysics2DSettings();
        if (objectA != nullptr && objectB != nullptr && settings != nullptr &&
            settings->GetIgnoreLayerCollision(static_cast<int>(objectA->GetLayer()),
                                              static_cast<int>(objectB->GetLayer())))
            return false;
    }
    else if (!ColliderEffector2D::ShouldCollide(*colliderA, *colliderB))
    {
        return false;
    }
    // Ignored pairs apply on top of both routes; without a manager there are none.
    const Physics2DManager* manager = Physics2DWorld::GetManager();
    return manager == nullptr || !manager->IsIgnoredPair(colliderA, colliderB);
}
