#pragma once

#include <box2d/box2d.h>

#include <cstddef>
#include <cstdint>

// Every call into the 2D physics library goes through here. The packaged
// library keeps its assertions, and they abort the process: creating or
// destroying anything while the world is locked inside a step, or a polygon
// or chain it would reject, never reaches it. Polygons and chains are checked
// by the colliders before they get here (IsValidConvexPolygon, the edge
// checks); this layer refuses what the world state forbids.
//
// Main thread only.
namespace Box2DGuard
{
// Null while the world is locked.
b2Body* CreateBody(b2World& world, const b2BodyDef& definition);
// Nothing happens while the world is locked; false then.
bool DestroyBody(b2World& world, b2Body* body);
// Null while the world is locked. The library resets the mass data of the
// body on every creation; the colliders' single reset afterwards is kept.
b2Fixture* CreateFixture(b2Body& body, const b2FixtureDef& definition);
bool DestroyFixture(b2Body& body, b2Fixture* fixture);
// The world's step; nothing while the world is locked.
void Step(b2World& world, float dt, int velocityIterations, int positionIterations);
void ResetMassData(b2Body& body);
} // namespace Box2DGuard

// Fixtures created through this layer since start: what a rebuild costs.
size_t GetPhysics2DFixturesCreated();

// What the library holds right now under the memory label Physics2D: blocks
// and bytes (the library's own allocations, not the world object).
size_t GetPhysics2DLibraryAllocatedBlocks();
size_t GetPhysics2DLibraryAllocatedBytes();
