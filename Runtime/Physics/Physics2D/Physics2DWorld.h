#pragma once

#include <box2d/box2d.h>

#include <cstdint>

#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Physics/Physics2D/CollisionListener2D.h"

class IPhysics2D;
class Physics2DManager;

// The one 2D world: the library's world, the static ground body that carries
// every collider without a body of its own, the contact listener and the
// contact filter. Created at the class initialise of Physics2DSettings,
// recreated after a scene unload that left it empty, destroyed at its class
// clean-up.
//
// Main thread only.
class Physics2DWorld
{
public:
    static b2World* GetWorld();
    static b2Body* GetGroundBody();
    static Physics2DManager* GetManager();
    static CollisionListener2D* GetCollisionListener();
    static ContactFilter2D* GetContactFilter();
    // Changes whenever a world is created or destroyed: fixtures made in an
    // older generation went with their world.
    static uint32_t GetGeneration();

    // A new world with that gravity and its ground body.
    void Create(const Vector2f& gravity);
    void Destroy();

    // After every scene unload: a world left with at most one body (its ground
    // body), no joint and nothing on the ground body is made anew with the
    // settings' gravity, and its memory goes with the old one.
    static void RecreateIfEmpty();

    IPhysics2D* m_Interface = nullptr;
    b2World* m_World = nullptr;
    b2Body* m_GroundBody = nullptr;
    CollisionListener2D m_CollisionListener;
    ContactFilter2D m_ContactFilter;
};

// Class initialise and clean-up of the settings: the world with gravity
// (0, -9.81), the after-unload check and the two player-loop hooks.
void CreatePhysics2DWorld();
void DestroyPhysics2DWorld();
