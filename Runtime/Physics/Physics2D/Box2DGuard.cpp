#include "Runtime/Physics/Physics2D/Box2DGuard.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Physics/Physics2D/Body2D.h"

namespace
{
// A header in front of every block keeps its size, so that frees can be
// counted; 16 bytes keep the block 16-byte aligned.
constexpr size_t kBlockHeader = 16;

std::atomic<size_t> s_LibraryBlocks{0};
std::atomic<size_t> s_LibraryBytes{0};
size_t s_FixturesCreated = 0;
// Fixtures created since the broad phase last paired its moved proxies (at
// the end of every step, or a flush here).
size_t s_UnpairedFixtures = 0;
// The library's destruction of a proxy scans its whole buffer of moved
// proxies, which only a step empties; past this many, the buffer is paired
// first, so that rebuilding a collider of many pieces over and over between
// steps does not cost more with every rebuild.
constexpr size_t kUnpairedFixturesFlush = 256;
} // namespace

// The library calls these through its symbol table, so the definitions here
// take the place of its own: its memory goes to the engine under the label
// Physics2D and its log to standard output.
void* b2Alloc_Default(int32 size)
{
    const size_t bytes = size > 0 ? static_cast<size_t>(size) : 0;
    uint8_t* block = static_cast<uint8_t*>(MemoryManagerAllocate(bytes + kBlockHeader, 16, kMemPhysics2D,
                                                                 kAllocateOptionNone, __FILE__, __LINE__));
    *reinterpret_cast<size_t*>(block) = bytes;
    s_LibraryBlocks.fetch_add(1, std::memory_order_relaxed);
    s_LibraryBytes.fetch_add(bytes, std::memory_order_relaxed);
    return block + kBlockHeader;
}

void b2Free_Default(void* memory)
{
    if (memory == nullptr)
        return;
    uint8_t* block = static_cast<uint8_t*>(memory) - kBlockHeader;
    s_LibraryBlocks.fetch_sub(1, std::memory_order_relaxed);
    s_LibraryBytes.fetch_sub(*reinterpret_cast<size_t*>(block), std::memory_order_relaxed);
    MemoryManagerFree(block, kMemPhysics2D);
}

void b2Log_Default(const char* string, va_list args)
{
    std::vprintf(string, args);
}

size_t GetPhysics2DLibraryAllocatedBlocks()
{
    return s_LibraryBlocks.load(std::memory_order_relaxed);
}
size_t GetPhysics2DFixturesCreated()
{
    return s_FixturesCreated;
}
size_t GetPhysics2DLibraryAllocatedBytes()
{
    return s_LibraryBytes.load(std::memory_order_relaxed);
}

namespace Box2DGuard
{
b2Body* CreateBody(b2World& world, const b2BodyDef& definition)
{
    if (world.IsLocked())
        return nullptr;
    return world.CreateBody(&definition);
}

bool DestroyBody(b2World& world, b2Body* body)
{
    if (body == nullptr || world.IsLocked())
        return false;
    world.DestroyBody(body);
    return true;
}

b2Fixture* CreateFixture(b2Body& body, const b2FixtureDef& definition)
{
    if (definition.shape == nullptr || body.GetWorld()->IsLocked())
        return nullptr;
    b2Fixture* fixture = body.CreateFixture(&definition);
    if (fixture != nullptr)
    {
        ++s_FixturesCreated;
        ++s_UnpairedFixtures;
    }
    return fixture;
}

bool DestroyFixture(b2Body& body, b2Fixture* fixture)
{
    if (fixture == nullptr || body.GetWorld()->IsLocked())
        return false;
    if (s_UnpairedFixtures >= kUnpairedFixturesFlush)
    {
        // What the next step does first: pair the moved proxies (new
        // contacts are not touching, so no contact is reported by this).
        const_cast<b2ContactManager&>(body.GetWorld()->GetContactManager()).FindNewContacts();
        s_UnpairedFixtures = 0;
    }
    body.DestroyFixture(fixture);
    return true;
}

void Step(b2World& world, float dt, int velocityIterations, int positionIterations)
{
    if (world.IsLocked())
        return;
    world.Step(dt, velocityIterations, positionIterations);
    s_UnpairedFixtures = 0;
}

void ResetMassData(b2Body& body)
{
    if (body.GetWorld()->IsLocked())
        return;
    body.ResetMassData();
    // The mass reset ends with the body's constraints (its centre of mass
    // anchors the hidden joints).
    if (body.GetType() != b2_staticBody)
    {
        if (Body2D* owner = reinterpret_cast<Body2D*>(body.GetUserData().pointer))
            owner->ApplyConstraints(false);
    }
}
} // namespace Box2DGuard
