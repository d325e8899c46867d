// The list of systems with something to simulate and the frame's update of
// them: preparation on the main thread, update jobs over shares of systems, the
// post-updates, collision messages, the shared raycast budget, and the
// counter of render jobs that read particle storages.
#include "Runtime/Particles/ParticleSystemManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/TimeManager.h"

namespace
{
// Lists longer than this are handed over in list order.
constexpr size_t kMaxSortedJobs = 64;
// At most this many shares a set; threads past it take the shares of
// threads before them (a share's takes are atomic).
constexpr uint32_t kMaxShares = 64;
// A system's fixed share of its job's work, in particles: the step's
// per-system work besides the per-particle loops.
constexpr size_t kSystemWorkInParticles = 128;
// A storage reserves room for at most this many particles up front.
constexpr size_t kMaxReservedParticles = 50000;
// Raycast skip frames of the low collision quality.
constexpr int32_t kLowQuality = 2;
constexpr int32_t kLowQualitySkipFrames = 4;
// The world-collision type of the collision module.
constexpr int32_t kWorldCollision = 1;

// One thread's share of a frame's update: a range of the job order, taken
// system by system from the front by the thread whose share it is and from
// the back by the others once their own is done, so the threads end together.
// Each thread keeps its share from frame to frame, and a system's storage
// stays in the cache of the core that updated it last: with runs going to
// whichever thread came first (200 systems of 1,000 particles, eight workers)
// an update took 2.2-3.0 us on a worker against 1.2 us on one thread, with
// the shares 1.5-1.7 us, and the frame 115-124 us against 87-94 us.
// The range word packs the next system to take from the front (low half) and
// one past the last one left (high half); it changes only by compare-and-swap.
// One cache line a share, as each is written by its own thread's takes.
struct alignas(64) ParticleUpdateShare
{
    uint64_t range;
};

// The shares of one fence's jobs over `systems` (the job order): written by
// the schedule on the main thread, then changed only by the jobs' takes until
// the fence is complete.
struct ParticleUpdateShares
{
    ParticleSystem* const* systems;
    ParticleUpdateShare* shares;
    uint32_t count;
};

struct ParticleSystemManager
{
    dynamic_array<ParticleSystem*> m_Systems;
    // The systems of the jobs in flight in job order and the jobs' runs of
    // them: written by the schedule on the main thread, only read by the jobs
    // until their fences are complete.
    dynamic_array<ParticleSystem*> m_JobSystems;
    // The collision systems' shares, then the others'.
    dynamic_array<ParticleUpdateShare> m_JobShares;
    ParticleUpdateShares m_CollisionShares;
    ParticleUpdateShares m_OtherShares;
    JobWaitHandle m_CollisionJobsFence;
    JobWaitHandle m_JobsFence;
    std::atomic<int32_t> m_PendingRenderJobs;
    bool m_JobsInFlight;
    // The delta time the jobs in flight were given.
    float m_JobsDeltaTime;

    ParticleSystemManager()
        : m_Systems(kMemDynamicArray), m_JobSystems(kMemDynamicArray), m_JobShares(kMemDynamicArray),
          m_CollisionShares(), m_OtherShares(), m_PendingRenderJobs(0), m_JobsInFlight(false),
          m_JobsDeltaTime(0.0f)
    {
        m_Systems.reserve(32);
    }
};

ParticleSystemManager* s_Manager = nullptr;
ParticlesModule* s_Module = nullptr;

// Created when the class initialises; systems listed before that (tests
// without the class callbacks) get it on first use.
ParticleSystemManager& GetManager()
{
    if (s_Manager == nullptr)
        s_Manager = ORVEX_NEW_ALIGNED(ParticleSystemManager, kMemParticles, 16)();
    return *s_Manager;
}

bool IsPresentAndActive(const ParticleSystem& system)
{
    return system.GetGameObjectPtr() != nullptr && system.IsActive();
}

// Systems loaded with a scene are advanced once at once.
void UpdateAfterSceneIntegration(int, void*, int)
{
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
}

void UnusedParticlesCallback() {}

int32_t CurrentRaycastBudget()
{
    if (QualitySettings* quality = GetQualitySettingsIfExists())
        return quality->GetCurrent().particleRaycastBudget;
    static const int32_t kDefaultBudget = QualitySetting().particleRaycastBudget;
    return kDefaultBudget;
}

// The system with more particles first.
bool CompareParticleCount(const ParticleSystem* a, const ParticleSystem* b)
{
    return a->GetParticleCount() > b->GetParticleCount();
}

// Larger systems first, so the longest jobs start first.
void SortByParticleCount(ParticleSystem** systems, size_t count)
{
    if (count > kMaxSortedJobs)
        return;
    std::sort(systems, systems + count, CompareParticleCount);
}

size_t SystemWork(const ParticleSystem& system)
{
    return system.GetParticleCount() + kSystemWorkInParticles;
}

uint64_t PackRange(uint32_t front, uint32_t back)
{
    return static_cast<uint64_t>(back) << 32 | front;
}

// Takes the next system of `share`: from the front for its own thread, from
// the back for the others. Returns the index in the job order, or -1 once the
// share is empty.
int64_t TakeFromShare(ParticleUpdateShare& share, bool own)
{
    std::atomic_ref<uint64_t> range(share.range);
    uint64_t seen = range.load(std::memory_order_relaxed);
    for (;;)
    {
        const uint32_t front = static_cast<uint32_t>(seen);
        const uint32_t back = static_cast<uint32_t>(seen >> 32);
        if (front >= back)
            return -1;
        const uint64_t next = own ? PackRange(front + 1, back) : PackRange(front, back - 1);
        if (range.compare_exchange_weak(seen, next, std::memory_order_relaxed))
            return own ? front : back - 1;
    }
}

// The calling thread's place among the threads that run update jobs, fixed
// for its life, so that it finds the same share each frame.
uint32_t ThreadShareSlot()
{
    static std::atomic<uint32_t> s_NextSlot{0};
    static thread_local uint32_t t_Slot = s_NextSlot.fetch_add(1, std::memory_order_relaxed);
    return t_Slot;
}

// One of a set's jobs: its thread's own share, then the others' until all
// are empty. A job that finds them empty returns at once. Which thread
// updates a system does not change the results: an update touches only its
// own system.
void UpdateSharesJob(void* userData, unsigned)
{
    const ParticleUpdateShares& set = *static_cast<const ParticleUpdateShares*>(userData);
    const uint32_t home = ThreadShareSlot() % set.count;
    for (uint32_t visited = 0; visited < set.count; ++visited)
    {
        const uint32_t index = (home + visited) % set.count;
        for (int64_t taken; (taken = TakeFromShare(set.shares[index], visited == 0)) >= 0;)
            ParticleSystem::UpdateJob(set.systems[taken]);
    }
}

// Cuts `count` systems of the job order, from `first`, into `shareCount`
// ranges of about equal work (fewer when the systems are fewer), written from
// `shares` on; returns their number.
uint32_t CutIntoShares(ParticleSystem* const* systems, uint32_t first, uint32_t count, uint32_t shareCount,
                       ParticleUpdateShare* shares)
{
    shareCount = std::min(shareCount, count);
    size_t total = 0;
    for (uint32_t i = 0; i < count; ++i)
        total += SystemWork(*systems[first + i]);
    size_t work = 0;
    uint32_t begin = 0;
    uint32_t end = 0;
    for (uint32_t k = 0; k < shareCount; ++k)
    {
        // Each share ends where the running work reaches its part of the
        // total; every share keeps at least one system.
        const size_t until = total / shareCount * (k + 1) + total % shareCount * (k + 1) / shareCount;
        const uint32_t last = count - (shareCount - k - 1);
        while (end < last && (end == begin || work < until))
            work += SystemWork(*systems[first + end++]);
        shares[k].range = PackRange(first + begin, first + end);
        begin = end;
    }
    return shareCount;
}

// Schedules one job a share of `set` into `fence`.
void ScheduleShares(JobWaitHandle& fence, ParticleUpdateShares& set)
{
    if (set.count != 0)
        ScheduleJobForEach(fence, &UpdateSharesJob, &set, set.count, nullptr, kScheduleJobImmediate);
}

// Sends "OnParticleCollision" to each component of the receiver that handles
// it, with the other object as the argument, while both objects live. A
// handler may destroy either object or components of the receiver, so both
// are looked up again before each component.
void SendCollisionMessage(int32_t receiverID, int32_t otherID)
{
    const MessageHandler* handler = GetMessageHandler();
    const int32_t messageID = kOnParticleCollision.messageID;
    if (handler == nullptr || messageID < 0)
        return;
    for (int index = 0;; ++index)
    {
        auto* receiver = static_cast<GameObject*>(InstanceIDToObject(receiverID, 0));
        auto* other = static_cast<GameObject*>(InstanceIDToObject(otherID, 0));
        if (receiver == nullptr || other == nullptr || index >= receiver->GetComponentCount() ||
            !receiver->MayHandleMessage(messageID))
            return;
        const int32_t classID = receiver->GetComponentClassIDAtIndex(index);
        if (classID >= handler->GetClassCount() || !handler->HasMessageCallback(classID, messageID))
            continue;
        MessageData data;
        data.kind = GameObject::kClassID;
        data.value = reinterpret_cast<intptr_t>(other);
        handler->HandleMessage(&receiver->GetComponentAtIndex(index), classID, messageID, data);
    }
}
} // namespace

// --- Module registration

void ParticlesModule::UpdateAll()
{
    ParticleSystem::SyncJobs();
}

void RegisterParticlesModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&InitializeParticlesModule);
    callbacks.unused.Register(&UnusedParticlesCallback);
    callbacks.cleanup.Register(&CleanupParticlesModule);
}

void InitializeParticlesModule()
{
    if (s_Module == nullptr)
        s_Module = ORVEX_NEW_ALIGNED(ParticlesModule, kMemParticles, 16)();
    SetIParticleSystem(s_Module);
}

void CleanupParticlesModule()
{
    if (GetIParticleSystem() == s_Module)
        SetIParticleSystem(nullptr);
    ORVEX_DELETE(s_Module, kMemParticles);
    s_Module = nullptr;
}

// --- The manager's life

void CreateParticleSystemManager()
{
    GetManager();
    GlobalCallbacks& global = GetGlobalCallbacks();
    GlobalCallbacks::RendererTypeList& cameraRender = global.rendererType[kRendererParticleSystem];
    if (!cameraRender.Contains(&ParticleSystem::OnCameraRender))
        cameraRender.Register(&ParticleSystem::OnCameraRender);
    if (!global.afterLoadedSceneIntegration.Contains(&UpdateAfterSceneIntegration))
        global.afterLoadedSceneIntegration.Register(&UpdateAfterSceneIntegration);
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.ParticlesUpdate = &ParticleSystem::BeginUpdateAll;
    hooks.ParticlesLateUpdate = &ParticleSystem::EndUpdateAll;
}

void DestroyParticleSystemManager()
{
    GlobalCallbacks& global = GetGlobalCallbacks();
    global.rendererType[kRendererParticleSystem].Unregister(&ParticleSystem::OnCameraRender);
    global.afterLoadedSceneIntegration.Unregister(&UpdateAfterSceneIntegration);
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    if (hooks.ParticlesUpdate == &ParticleSystem::BeginUpdateAll)
        hooks.ParticlesUpdate = nullptr;
    if (hooks.ParticlesLateUpdate == &ParticleSystem::EndUpdateAll)
        hooks.ParticlesLateUpdate = nullptr;
    if (s_Manager == nullptr)
        return;
    CompleteParticleUpdateJobs();
    ParticleSystem::WaitForRenderJobs();
    for (ParticleSystem* system : s_Manager->m_Systems)
        system->m_ManagerIndex = -1;
    ORVEX_DELETE(s_Manager, kMemParticles);
    s_Manager = nullptr;
}

void CompleteParticleUpdateJobs()
{
    if (s_Manager == nullptr)
        return;
    if (s_Manager->m_CollisionJobsFence.HasGroup())
        SyncFence(s_Manager->m_CollisionJobsFence);
    if (s_Manager->m_JobsFence.HasGroup())
        SyncFence(s_Manager->m_JobsFence);
}

// --- The list

size_t ParticleSystem::EstimateMaxParticles() const
{
    const float lifetime = m_InitialModule->startLifetime.FindMinMax().y;
    const float rate = m_EmissionModule.rate.FindMinMax().y;
    const double fromRate = std::ceil(static_cast<double>(rate) * static_cast<double>(lifetime));
    size_t estimate = fromRate > 0.0 ? static_cast<size_t>(std::fmin(fromRate, 1.0e15)) : 0;
    const int32_t bursts = m_EmissionModule.GetBurstCount();
    size_t largestRun = 0;
    for (int32_t i = 0; i < bursts; ++i)
    {
        const float until = m_EmissionModule.m_BurstTimes[i] + lifetime;
        size_t run = 0;
        for (int32_t j = i; j < bursts && m_EmissionModule.m_BurstTimes[j] <= until; ++j)
            run += m_EmissionModule.m_BurstMaxCounts[j];
        largestRun = std::max(largestRun, run);
    }
    return estimate + largestRun;
}

void ParticleSystem::AddToManager(ParticleSystem& system)
{
    if (system.m_ManagerIndex >= 0)
        return;
    ParticleSystemManager& manager = GetManager();
    system.m_ManagerIndex = static_cast<int32_t>(manager.m_Systems.size());
    manager.m_Systems.push_back(&system);
    const int32_t maxParticles = system.m_InitialModule->maxNumParticles;
    size_t reserve = std::min(system.EstimateMaxParticles(), kMaxReservedParticles);
    reserve = std::min(reserve, static_cast<size_t>(maxParticles > 0 ? maxParticles : 0));
    system.m_Particles->Reserve(reserve);
}

void ParticleSystem::RemoveFromManager(ParticleSystem& system)
{
    if (system.m_ManagerIndex < 0 || s_Manager == nullptr)
        return;
    dynamic_array<ParticleSystem*>& systems = s_Manager->m_Systems;
    const size_t index = static_cast<size_t>(system.m_ManagerIndex);
    ParticleSystem* last = systems.back();
    systems[index] = last;
    last->m_ManagerIndex = static_cast<int32_t>(index);
    systems.pop_back();
    system.m_ManagerIndex = -1;
}

const dynamic_array<ParticleSystem*>& ParticleSystem::GetManagedSystems()
{
    return GetManager().m_Systems;
}

// --- The frame

void ParticleSystem::BeginUpdateAll()
{
    const TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (deltaTime == 0.0f)
        return;
    ParticleSystemManager& manager = GetManager();
    // Jobs of the last frame that no one completed.
    SyncJobs();
    dynamic_array<ParticleSystem*>& systems = manager.m_Systems;
    for (size_t i = 0; i < systems.size();)
    {
        ParticleSystem& system = *systems[i];
        if (!IsPresentAndActive(system))
        {
            RemoveFromManager(system);
            continue;
        }
        system.m_State->m_BufferEvents = true;
        system.PrepareForUpdate(deltaTime, false);
        ++i;
    }
    manager.m_JobsInFlight = true;
    manager.m_JobsDeltaTime = deltaTime;
    DistributeRaycastBudget();

    const size_t count = systems.size();
    dynamic_array<ParticleSystem*>& jobSystems = manager.m_JobSystems;
    jobSystems.resize_uninitialized(count);
    size_t collisionCount = 0;
    for (ParticleSystem* system : systems)
        collisionCount += system->m_CollisionModule->GetEnabled() ? 1 : 0;
    // Collision systems at the front, the others after them, both in list order.
    size_t nextCollision = 0;
    size_t nextOther = collisionCount;
    for (ParticleSystem* system : systems)
    {
        system->m_JobDeltaTime = deltaTime;
        jobSystems[system->m_CollisionModule->GetEnabled() ? nextCollision++ : nextOther++] = system;
    }
    const size_t otherCount = count - collisionCount;
    SortByParticleCount(jobSystems.data(), collisionCount);
    SortByParticleCount(jobSystems.data() + collisionCount, otherCount);
    // One share a thread: the workers and the waiting main thread.
    const uint32_t threads =
        std::min(static_cast<uint32_t>(std::max(GetJobQueueThreadCount(), 0)) + 1, kMaxShares);
    dynamic_array<ParticleUpdateShare>& shares = manager.m_JobShares;
    shares.resize_uninitialized(2 * static_cast<size_t>(threads));
    const uint32_t collisions = static_cast<uint32_t>(collisionCount);
    const uint32_t others = static_cast<uint32_t>(otherCount);
    manager.m_CollisionShares =
        ParticleUpdateShares{jobSystems.data(), shares.data(),
                             CutIntoShares(jobSystems.data(), 0, collisions, threads, shares.data())};
    manager.m_OtherShares = ParticleUpdateShares{
        jobSystems.data(), shares.data() + threads,
        CutIntoShares(jobSystems.data(), collisions, others, threads, shares.data() + threads)};
    ScheduleShares(manager.m_CollisionJobsFence, manager.m_CollisionShares);
    ScheduleShares(manager.m_JobsFence, manager.m_OtherShares);
    // The collision systems are done before the late script updates.
    if (manager.m_CollisionJobsFence.HasGroup())
        SyncFence(manager.m_CollisionJobsFence);
}

void ParticleSystem::UpdateJob(void* userData)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(userData);
    system.Update(false, false, system.m_RaycastBudget, system.m_JobDeltaTime);
}

void ParticleSystem::SyncJobs()
{
    // The post-updates change storages (side buffers merged, sub-emitters'
    // particles): no render job may still read one.
    WaitForRenderJobs();
    if (s_Manager != nullptr && s_Manager->m_JobsInFlight)
    {
        if (s_Manager->m_JobsFence.HasGroup())
            SyncFence(s_Manager->m_JobsFence);
        // Jobs are only scheduled for a non-zero delta time.
        if (s_Manager->m_JobsDeltaTime != 0.0f)
        {
            s_Manager->m_JobsInFlight = false;
            // A post-update may leave the list (a sub-emitter's system
            // finishing); the one moved into the slot is not skipped.
            dynamic_array<ParticleSystem*>& systems = s_Manager->m_Systems;
            // A system that joined after the preparation (a sub-emitter's
            // child receiving its first particles) has nothing to finish.
            for (size_t i = 0; i < systems.size(); ++i)
                if (systems[i]->m_State->m_UpdatePending)
                    systems[i]->PostUpdate();
        }
    }
}

void ParticleSystem::EndUpdateAll()
{
    SyncJobs();
    if (s_Manager == nullptr)
        return;
    dynamic_array<ParticleSystem*>& systems = s_Manager->m_Systems;
    // A receiver may destroy, stop or add systems: the senders are listed
    // first and looked up again one by one.
    dynamic_array<int32_t> senders(kMemTempAlloc);
    for (ParticleSystem* system : systems)
        if (system->m_CollisionModule->collisionMessages && IsPresentAndActive(*system))
            senders.push_back(system->GetInstanceID());
    for (int32_t sender : senders)
    {
        Object* object = InstanceIDToObject(sender, 0);
        if (object == nullptr || object->GetClassID() != ParticleSystem::kClassID)
            continue;
        ParticleSystem& system = *static_cast<ParticleSystem*>(object);
        if (system.m_CollisionModule->collisionMessages && IsPresentAndActive(system))
            system.SendCollisionMessages();
    }
    for (size_t i = 0; i < systems.size();)
    {
        ParticleSystem& system = *systems[i];
        ParticlePlaybackState& state = *system.m_State;
        if (system.GetParticleCount() == 0 && state.m_Playing && state.m_StopEmitting)
        {
            state.m_Playing = false;
            RemoveFromManager(system);
            continue;
        }
        ++i;
    }
}

void ParticleSystem::OnCameraRender(BaseRenderer* const* renderers, size_t count, Camera& camera)
{
    // The renderers of this camera read finished particles.
    SyncJobs();
    PrepareParticleGeometry(renderers, count, camera);
}

// --- Collision messages

void ParticleSystem::SendCollisionMessages()
{
    ParticleArrays& particles = *m_Particles;
    const int32_t previous = particles.m_CurrentCollisionEvents & 1;
    particles.m_CurrentCollisionEvents = previous ^ 1;
    dynamic_array<ParticleCollisionEvent>& events = particles.m_CollisionEvents[previous];
    GameObject* own = GetGameObjectPtr();
    if (events.empty() || own == nullptr)
    {
        events.clear();
        return;
    }
    // One message pair per body (a collider without a body is its own).
    dynamic_array<int32_t> colliders(kMemTempAlloc);
    colliders.reserve(events.size());
    for (const ParticleCollisionEvent& event : events)
        colliders.push_back(event.rigidbodyInstanceID);
    events.clear();
    std::sort(colliders.begin(), colliders.end());
    const int32_t ownID = own->GetInstanceID();
    for (size_t i = 0; i < colliders.size(); ++i)
    {
        if (i > 0 && colliders[i] == colliders[i - 1])
            continue;
        // A receiver may destroy either object: both are looked up again.
        Object* object = InstanceIDToObject(colliders[i], 0);
        Component* collider = object != nullptr && IsDerivedFrom(object->GetClassID(), Component::kClassID)
                                  ? static_cast<Component*>(object)
                                  : nullptr;
        GameObject* other = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
        GameObject* self = static_cast<GameObject*>(InstanceIDToObject(ownID, 0));
        if (other == nullptr || self == nullptr)
            continue;
        const int32_t otherID = other->GetInstanceID();
        SendCollisionMessage(ownID, otherID);
        SendCollisionMessage(otherID, ownID);
    }
}

// --- Render jobs

void ParticleSystem::BeginRenderJob()
{
    GetManager().m_PendingRenderJobs.fetch_add(1, std::memory_order_seq_cst);
}

void ParticleSystem::EndRenderJob()
{
    GetManager().m_PendingRenderJobs.fetch_sub(1, std::memory_order_seq_cst);
}

int32_t ParticleSystem::GetPendingRenderJobs()
{
    return s_Manager != nullptr ? s_Manager->m_PendingRenderJobs.load(std::memory_order_seq_cst) : 0;
}

void ParticleSystem::WaitForRenderJobs()
{
    while (GetPendingRenderJobs() > 0)
    {
        if (!ExecuteOneJob())
            std::this_thread::yield();
    }
}

void ParticleSystem::WaitForOwnRenderJobs() const
{
    while (m_Particles->GetRefCount() > 1)
    {
        if (!ExecuteOneJob())
            std::this_thread::yield();
    }
}

// --- The raycast budget

bool ParticleSystem::UsesRaycastBudget() const
{
    const CollisionModule& collision = *m_CollisionModule;
    return collision.GetEnabled() && collision.type == kWorldCollision && m_RaycastSkipCounter == 0 &&
           IsPresentAndActive(*this);
}

void ParticleSystem::DistributeRaycastBudget()
{
    if (s_Manager == nullptr)
        return;
    dynamic_array<ParticleSystem*>& systems = s_Manager->m_Systems;
    dynamic_array<ParticleSystem*> sharing(kMemTempAlloc);
    for (ParticleSystem* system : systems)
    {
        const int32_t quality = system->m_CollisionModule->quality;
        if (quality != system->m_LastCollisionQuality)
        {
            const int32_t skip = quality == kLowQuality ? kLowQualitySkipFrames : 0;
            system->m_RaycastSkipFrames = skip;
            system->m_RaycastSkipCounter = skip;
            system->m_LastCollisionQuality = quality;
        }
        system->m_RaycastBudget = 0;
        if (system->UsesRaycastBudget())
        {
            if (quality < 1)
                system->m_RaycastBudget = static_cast<int32_t>(system->GetParticleCount());
            else
                sharing.push_back(system);
        }
        if (system->m_RaycastSkipCounter == 0)
            system->m_RaycastSkipCounter = system->m_RaycastSkipFrames;
        else
            --system->m_RaycastSkipCounter;
    }
    if (sharing.empty())
        return;
    int64_t budget = CurrentRaycastBudget();
    const int64_t share = std::max<int64_t>(budget / static_cast<int64_t>(sharing.size()), 0);
    for (ParticleSystem* system : sharing)
    {
        const int64_t given = std::min(static_cast<int64_t>(system->GetParticleCount()), share);
        system->m_RaycastBudget = static_cast<int32_t>(given);
        budget = std::max<int64_t>(budget - given, 0);
    }
    for (ParticleSystem* system : sharing)
    {
        const int64_t more =
            std::min(static_cast<int64_t>(system->GetParticleCount()) - system->m_RaycastBudget, budget);
        system->m_RaycastBudget += static_cast<int32_t>(more);
        budget -= more;
    }
}
