#pragma once

#include <box2d/box2d.h>
#include <sparsehash/dense_hash_map>

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Physics/Physics2D/SensorOverlaps2D.h"

class Body2D;
class Collider2D;

// An ordered pair of colliders, the one with the lower instance ID first.
struct Collider2DPair
{
    Collider2D* first;
    Collider2D* second;
    bool operator==(const Collider2DPair& other) const
    {
        return first == other.first && second == other.second;
    }
};

// The pair with the lower instance ID first.
Collider2DPair MakeCollider2DPair(Collider2D* a, Collider2D* b);

// The integer mix of the two instance IDs (lower first).
uint32_t HashCollider2DPair(uint32_t lowerInstanceID, uint32_t higherInstanceID);

struct Collider2DPairHash
{
    size_t operator()(const Collider2DPair& pair) const;
};

// Open-addressing map keyed by collider pairs: empty key (null, null),
// deleted key all bits set, 32 buckets at start.
template <class Value>
class Collider2DPairMap : public google::dense_hash_map<Collider2DPair, Value, Collider2DPairHash>
{
public:
    Collider2DPairMap() : google::dense_hash_map<Collider2DPair, Value, Collider2DPairHash>(32)
    {
        this->set_empty_key(Collider2DPair{nullptr, nullptr});
        Collider2D* const deleted = reinterpret_cast<Collider2D*>(~uintptr_t(0));
        this->set_deleted_key(Collider2DPair{deleted, deleted});
    }
};

// One pair of colliders in contact, however many fixture contacts it has;
// also the data of the collision messages (parameter type 100007).
struct Collision2DRecord
{
    enum State : int32_t
    {
        kDead = 0,
        kEnter = 1,
        kExit = 2,
        kStay = 3,
        kShapesRebuilt = 4,
    };

    Body2D* bodyA;
    Body2D* bodyB;
    Collider2D* colliderA;
    Collider2D* colliderB;
    int32_t pointCount;
    int32_t touchCount;
    b2WorldManifold manifold;
    Vector2f relativeVelocity;
    int32_t state;
    uint8_t flipped;
    uint8_t trigger;
    uint8_t reported;
    uint8_t enabled;
};

// What a collision record looks like from the side that receives it: for
// side A (flipped) the other side's body and collider with the normal and the
// relative velocity negated, for side B the record's A side as stored.
struct Collision2DView
{
    Body2D* rigidbody;
    Collider2D* collider;
    Collider2D* otherCollider;
    Vector2f relativeVelocity;
    Vector2f normal;
    int32_t pointCount;
    Vector2f points[2];
    bool enabled;
};
Collision2DView ViewCollision2D(const Collision2DRecord& record);

// Builds the managed Collision2D of a record (installed by the scripting
// bindings, which know the managed classes); null without one.
typedef void* (*Collision2DConverter)(const Collision2DRecord& record);
void SetCollision2DConverter(Collision2DConverter converter);
Collision2DConverter GetCollision2DConverter();

// The world's contact listener. The library reports fixture contacts during
// its step; the listener folds them into one record per collider pair, keeps
// its enter/stay/exit state across fixed steps and, after each step, sends
// the collision or trigger messages to the game objects of the pair.
//
// Main thread only: the library calls back from inside the world step.
class CollisionListener2D : public b2ContactListener
{
public:
    // The states a collider's rebuild asks for (Collision2DRecord::State).
    enum ContactState
    {
        kContactEnded = Collision2DRecord::kDead,
        kContactKept = Collision2DRecord::kShapesRebuilt,
    };

    CollisionListener2D();
    ~CollisionListener2D() override;

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}

    // After each world step: the sensor overlaps the library makes no
    // contact of (neither body dynamic) that the filter passes begin and
    // end pairs as contacts do.
    void UpdateSensorOverlaps(b2World& world, b2ContactFilter& filter);
    // The world's sensor fixtures, which that pass looks around: each is
    // added once made and removed before it is destroyed.
    void AddSensorFixture(b2Fixture* fixture);
    void RemoveSensorFixture(b2Fixture* fixture);
    const dynamic_array<b2Fixture*>& GetSensorFixtures() const { return m_SensorFixtures; }

    // Every pair whose key names the collider takes the state (not a dead
    // one); queued copies naming it die.
    void SetColliderContactState(Collider2D* collider, int state);
    // Every pair naming the collider goes; queued copies naming it die.
    void RemoveColliderContacts(Collider2D* collider);
    bool HasQueuedMessages() const { return !m_Records.empty(); }
    // Forgets every pair and queued copy without a message: their world is
    // gone.
    void Clear();
    // The message pass at the end of the fixed step (immediate destruction
    // forbidden by the caller).
    void SendQueuedMessages();

    // The record of a pair, or null.
    const Collision2DRecord* FindPair(Collider2D* a, Collider2D* b) const;
    size_t GetPairCount() const { return m_Records.size(); }
    // Every pair's record, in the order the message pass visits them.
    const dynamic_array<Collision2DRecord>& GetPairRecords() const { return m_Records; }

private:
    void BeginPair(b2Fixture* fixtureA, b2Fixture* fixtureB, bool contactEnabled);
    void EndPair(Collider2D* colliderA, Collider2D* colliderB);
    void EndSensorOverlapsOf(Collider2D* collider);
    Collision2DRecord* Find(const Collider2DPair& key);
    Collision2DRecord& FindOrAddPair(const Collider2DPair& key);
    // Takes the last record into the place (walks by index stay valid for
    // the records not yet visited).
    void EraseAt(size_t index);
    void SendMessages(Collision2DRecord& copy, bool stopOnChange);

    // The pair map: the records lie in one array, the map gives each pair's
    // place in it, so that the message pass walks them in order.
    Collider2DPairMap<uint32_t> m_PairIndex;
    dynamic_array<Collision2DRecord> m_Records;
    dynamic_array<Collider2DPair> m_Keys;
    dynamic_array<Collision2DRecord> m_Queue;
    // The sensor overlaps of the last step, sorted, and the step's new list.
    dynamic_array<SensorOverlap2D> m_SensorOverlaps;
    dynamic_array<SensorOverlap2D> m_FoundOverlaps;
    // Sorted by address.
    dynamic_array<b2Fixture*> m_SensorFixtures;
};

// The world's contact filter: body types and sensors, collider enable flags,
// the layer collision matrix, effectors with a collider mask and the
// manager's ignored pairs.
class ContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

// The collider a fixture belongs to (its user data), or null.
inline Collider2D* GetFixtureCollider(const b2Fixture* fixture)
{
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

// The body whose non-static library body carries the collider's shapes.
Body2D* GetShapeBody2D(const Collider2D& collider);
