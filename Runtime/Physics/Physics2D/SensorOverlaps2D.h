#pragma once

#include <box2d/box2d.h>

#include "Runtime/Foundation/Containers/dynamic_array.h"

class Collider2D;

// A sensor fixture touching another fixture while neither body is dynamic:
// a pair the library never makes a contact of. Fixture A is the sensor (the
// lower of two sensors); the colliders are the fixtures' at the time found.
struct SensorOverlap2D
{
    b2Fixture* fixtureA;
    b2Fixture* fixtureB;
    Collider2D* colliderA;
    Collider2D* colliderB;
};

// Orders overlaps by their two fixtures.
bool operator<(const SensorOverlap2D& a, const SensorOverlap2D& b);

// Every such pair of the world's enabled bodies (the bodies differ) whose
// shapes overlap and that the filter lets collide, sorted, each once.
// `sensors` holds every sensor fixture of the world (those of dynamic bodies
// are passed over), so that a world without one costs nothing.
// Main thread, outside the world's step.
void FindSensorOverlaps2D(b2World& world, b2ContactFilter& filter, const dynamic_array<b2Fixture*>& sensors,
                          dynamic_array<SensorOverlap2D>& overlaps);
