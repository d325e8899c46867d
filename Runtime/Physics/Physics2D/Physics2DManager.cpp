#include "Runtime/Physics/Physics2D/Physics2DManager.h"

#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Physics/Physics2D/Box2DGuard.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics/Physics2D/Physics2DWorld.h"
#include "Runtime/Player/Settings/TimeManager.h"

namespace
{
constexpr size_t kInitialPairBuckets = 32;

void CreatePhysics2DManager()
{
    void* memory =
        MemoryManagerAllocate(sizeof(Physics2DManager), 16, kMemPhysics2D, kAllocateOptionNone, __FILE__, __LINE__);
    SetIPhysics2D(new (memory) Physics2DManager());
}

void UnusedPhysics2DCallback() {}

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

size_t Collider2DPairHash::operator()(const Collider2DPair& pair) const
{
    const uint64_t a = reinterpret_cast<uintptr_t>(pair.first);
    const uint64_t b = reinterpret_cast<uintptr_t>(pair.second);
    uint64_t hash = a * 0x9E3779B97F4A7C15ull ^ (b + 0x7F4A7C159E3779B9ull + (a << 6) + (a >> 2));
    hash ^= hash >> 29;
    return static_cast<size_t>(hash);
}

Physics2DManager::Physics2DManager()
    : m_IgnoredPairs(kInitialPairBuckets), m_ColliderClassIDs(kMemPhysics), m_TransformMessagesEnabled(1),
      m_RebuildInterpolationList(1)
{
    m_IgnoredPairs.set_empty_key(Collider2DPair{nullptr, nullptr});
    Collider2D* const deleted = reinterpret_cast<Collider2D*>(~uintptr_t(0));
    m_IgnoredPairs.set_deleted_key(Collider2DPair{deleted, deleted});
    FindAllDerivedClassIDs(Collider2D::kClassID, m_ColliderClassIDs, true);
}

Physics2DManager::~Physics2DManager() = default;

void Physics2DManager::FixedUpdate()
{
    b2World* world = Physics2DWorld::GetWorld();
    const TimeManager* time = GetTimeManagerPtr();
    if (world == nullptr || time == nullptr || world->IsLocked())
        return;
    const float dt = time->GetFixedDeltaTime();
    // No fixed-step behaviour, body or joint class is registered, so their
    // passes (behaviours, previous poses, pose write-back, joint breaks) have
    // nothing to walk.
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const int velocityIterations = settings != nullptr ? settings->GetVelocityIterations() : 8;
    const int positionIterations = settings != nullptr ? settings->GetPositionIterations() : 3;
    Box2DGuard::Step(*world, dt, velocityIterations, positionIterations);

    // Transform messages are silenced around the pose write-back; with no
    // pass between, that is the switch back on alone.
    m_RebuildInterpolationList = 0;
    SetTransformMessagesEnabled(true);

    CollisionListener2D* listener = Physics2DWorld::GetCollisionListener();
    if (listener != nullptr && listener->HasQueuedMessages())
    {
        const bool forbidden = IsImmediateDestroyForbidden();
        SetImmediateDestroyForbidden(true);
        listener->SendQueuedMessages();
        // The packaged library refreshes every contact at the start of its
        // step, so fixtures made during the message pass meet their contacts
        // there.
        SetImmediateDestroyForbidden(forbidden);
    }
}

void Physics2DManager::InterpolatePoses()
{
    // No interpolated body exists without a body class; the flag brackets the
    // pass all the same so that colliders ignore what it would move.
    SetTransformMessagesEnabled(false);
    SetTransformMessagesEnabled(true);
}

void* Physics2DManager::CreateManagedCollision2D(const Collision2DRecord&) { return nullptr; }

bool Physics2DManager::GetRayIntersection(const Ray&, int, RaycastHit2D&, float) { return false; }

Object* Physics2DManager::GetHitGameObject(const RaycastHit2D&) { return nullptr; }

void Physics2DManager::RaycastSegments(const RaycastSegment*, RaycastSegmentResult2D*, int, size_t) {}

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
    if (a != nullptr && b != nullptr && b->GetInstanceID() < a->GetInstanceID())
        std::swap(a, b);
    return m_IgnoredPairs.find(Collider2DPair{a, b}) != m_IgnoredPairs.end();
}

void Physics2DManager::RemoveIgnoredPairsOf(Collider2D* collider)
{
    for (auto it = m_IgnoredPairs.begin(); it != m_IgnoredPairs.end(); ++it)
    {
        if (it->first.first == collider || it->first.second == collider)
            m_IgnoredPairs.erase(it);
    }
}
