#include "Runtime/Physics/Physics2D/Physics2DWorld.h"

#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Physics/Physics2D/Box2DGuard.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"

namespace
{
Physics2DWorld* s_World = nullptr;
uint32_t s_Generation = 1;

void Physics2DFixedUpdate()
{
    if (s_World != nullptr && s_World->m_Interface != nullptr)
        s_World->m_Interface->FixedUpdate();
}

void Physics2DInterpolation()
{
    if (s_World != nullptr && s_World->m_Interface != nullptr)
        s_World->m_Interface->InterpolatePoses();
}
} // namespace

uint32_t Physics2DWorld::GetGeneration()
{
    return s_Generation;
}

b2World* Physics2DWorld::GetWorld()
{
    return s_World != nullptr ? s_World->m_World : nullptr;
}

b2Body* Physics2DWorld::GetGroundBody()
{
    return s_World != nullptr ? s_World->m_GroundBody : nullptr;
}

Physics2DManager* Physics2DWorld::GetManager()
{
    return s_World != nullptr ? static_cast<Physics2DManager*>(s_World->m_Interface) : nullptr;
}

CollisionListener2D* Physics2DWorld::GetCollisionListener()
{
    return s_World != nullptr ? &s_World->m_CollisionListener : nullptr;
}

ContactFilter2D* Physics2DWorld::GetContactFilter()
{
    return s_World != nullptr ? &s_World->m_ContactFilter : nullptr;
}

void Physics2DWorld::Create(const Vector2f& gravity)
{
    void* memory =
        MemoryManagerAllocate(sizeof(b2World), 16, kMemPhysics2D, kAllocateOptionNone, __FILE__, __LINE__);
    ++s_Generation;
    m_World = new (memory) b2World(b2Vec2(gravity.x, gravity.y));
    m_World->SetContactListener(&m_CollisionListener);
    m_World->SetContactFilter(&m_ContactFilter);
    b2BodyDef ground;
    ground.type = b2_staticBody;
    ground.position.Set(0.0f, 0.0f);
    ground.angle = 0.0f;
    ground.allowSleep = true;
    ground.awake = true;
    ground.enabled = true;
    ground.fixedRotation = false;
    ground.bullet = false;
    ground.gravityScale = 1.0f;
    m_GroundBody = Box2DGuard::CreateBody(*m_World, ground);
}

void Physics2DWorld::Destroy()
{
    if (m_World == nullptr)
        return;
    ++s_Generation;
    Box2DGuard::DestroyBody(*m_World, m_GroundBody);
    m_GroundBody = nullptr;
    m_World->~b2World();
    MemoryManagerFree(m_World, kMemPhysics2D);
    m_World = nullptr;
    // The contacts went with the world, without ending one by one.
    m_CollisionListener.Clear();
}

void Physics2DWorld::RecreateIfEmpty()
{
    if (s_World == nullptr || s_World->m_World == nullptr)
        return;
    b2World& world = *s_World->m_World;
    // The library's destruction asserts outside a locked step, so a check
    // that ran from inside a step waits for the next unload.
    if (world.IsLocked())
        return;
    const b2Body* ground = s_World->m_GroundBody;
    if (world.GetBodyCount() > 1 || world.GetJointCount() != 0)
        return;
    if (ground != nullptr && (ground->GetFixtureList() != nullptr || ground->GetJointList() != nullptr))
        return;
    Vector2f gravity(0.0f, -9.81f);
    if (const Physics2DSettings* settings = GetPhysics2DSettings())
        gravity = settings->GetGravity();
    s_World->Destroy();
    s_World->Create(gravity);
}

void CreatePhysics2DWorld()
{
    if (s_World != nullptr)
        return;
    GetAfterSceneUnloadCallbacks().Register(&Physics2DWorld::RecreateIfEmpty);
    void* memory = MemoryManagerAllocate(sizeof(Physics2DWorld), 16, kMemPhysics, kAllocateOptionNone,
                                         __FILE__, __LINE__);
    s_World = new (memory) Physics2DWorld();
    s_World->m_Interface = GetIPhysics2D();
    s_World->Create(Vector2f(0.0f, -9.81f));
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.Physics2DFixedUpdate = &Physics2DFixedUpdate;
    hooks.Physics2DInterpolation = &Physics2DInterpolation;
}

void DestroyPhysics2DWorld()
{
    if (s_World == nullptr)
        return;
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    if (hooks.Physics2DFixedUpdate == &Physics2DFixedUpdate)
        hooks.Physics2DFixedUpdate = nullptr;
    if (hooks.Physics2DInterpolation == &Physics2DInterpolation)
        hooks.Physics2DInterpolation = nullptr;
    GetAfterSceneUnloadCallbacks().Unregister(&Physics2DWorld::RecreateIfEmpty);
    s_World->Destroy();
    s_World->m_Interface = nullptr;
    s_World->~Physics2DWorld();
    MemoryManagerFree(s_World, kMemPhysics);
    s_World = nullptr;
}
