// The list of systems with something to simulate and the frame's update of
// them: preparation on the main thread, update jobs over runs of systems, the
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
// Jobs kept in one stack buffer of job entries; more go to temporary
// memory (the entries' bytes plus 15 stay below 2000).
constexpr size_t kStackJobEntries = (2000 - 15 - 1) / sizeof(JobFunctionAndData);
// Lists longer than this are handed over in list order.
constexpr size_t kMaxSortedJobs = 64;
// The update jobs take runs of systems: each run the work still left divided
// by this many times the threads that run them (the workers and the waiting
// main thread), at least one system. The runs grow smaller towards the end,
// where the threads should finish together; 200 systems of 1,000 particles
// on eight workers make 54 runs. With one job per system the workers
// spent a third of their time between jobs, and the main thread took a job
// node from the shared free list for each of the 200.
constexpr size_t kRunSharesPerThread = 2;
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

// One update job's run of systems, in job order.
struct ParticleUpdateBatch
{
    ParticleSystem* const* systems;
    size_t count;
};

struct ParticleSystemManager
{
    dynamic_array<ParticleSystem*> m_Systems;
    // The systems of the jobs in flight in job order and the jobs' runs of
    // them: written by the schedule on the main thread, only read by the jobs
    // until their fences are complete.
    dynamic_array<ParticleSystem*> m_JobSystems;
    dynamic_array<ParticleUpdateBatch> m_JobBatches;
    JobWaitHandle m_CollisionJobsFence;
    JobWaitHandle m_JobsFence;
    std::atomic<int32_t> m_PendingRenderJobs;
    bool m_JobsInFlight;
    // The delta time the jobs in flight were given.
    float m_JobsDeltaTime;

    ParticleSystemManager()
        : m_Systems(kMemDynamicArray), m_JobSystems(kMemDynamicArray), m_JobBatches(kMemDynamicArray),
          m_PendingRenderJobs(0), m_JobsInFlight(false), m_JobsDeltaTime(0.0f)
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

void UpdateBatchJob(void* userData)
{
    const ParticleUpdateBatch& batch = *static_cast<const ParticleUpdateBatch*>(userData);
    for (size_t i = 0; i < batch.count; ++i)
        ParticleSystem::UpdateJob(batch.systems[i]);
}

// Cuts the systems into runs in their order and appends them to `batches`:
// each run takes systems until it holds the share of the work still left
// that `divisor` gives, at least one system, so the runs grow smaller
// towards the end, where the threads should finish together.
void CutIntoBatches(ParticleSystem* const* systems, size_t count, size_t divisor,
                    dynamic_array<ParticleUpdateBatch>& batches)
{
    size_t left = 0;
    for (size_t i = 0; i < count; ++i)
        left += SystemWork(*systems[i]);
    size_t first = 0;
    while (first < count)
    {
        const size_t share = left / divisor;
        size_t work = 0;
        size_t end = first;
        do
            work += SystemWork(*systems[end++]);
        while (end < count && work < share);
        batches.push_back(ParticleUpdateBatch{systems + first, end - first});
        left -= work;
        first = end;
    }
}

// Schedules one job per batch of [first, end) into `fence`.
void ScheduleBatches(JobWaitHandle& fence, dynamic_array<ParticleUpdateBatch>& batches, size_t first,
                     size_t end)
{
    const size_t count = end - first;
    if (count == 0)
        return;
    JobFunctionAndData stackJobs[kStackJobEntries];
    dynamic_array<JobFunctionAndData> heapJobs(kMemTempAlloc);
    JobFunctionAndData* jobs = stackJobs;
    if (count > kStackJobEntries)
    {
        heapJobs.resize_uninitialized(count);
        jobs = heapJobs.data();
    }
    for (size_t i = 0; i < count; ++i)
        jobs[i] = JobFunctionAndData{&UpdateBatchJob, &batches[first + i]};
    ScheduleDifferentJobs(fence, jobs, static_cast<uint32_t>(count), kScheduleJobImmediate);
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
    const size_t threads = static_cast<size_t>(std::max(GetJobQueueThreadCount(), 0)) + 1;
    const size_t shares = threads * kRunSharesPerThread;
    dynamic_array<ParticleUpdateBatch>& batches = manager.m_JobBatches;
    batches.clear();
    batches.reserve(count);
    CutIntoBatches(jobSystems.data(), collisionCount, shares, batches);
    const size_t collisionBatches = batches.size();
    CutIntoBatches(jobSystems.data() + collisionCount, otherCount, shares, batches);
    ScheduleBatches(manager.m_CollisionJobsFence, batches, 0, collisionBatches);
    ScheduleBatches(manager.m_JobsFence, batches, collisionBatches, batches.size());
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
