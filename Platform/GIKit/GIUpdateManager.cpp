/*
 * Runs lighting updates for systems and probe sets on a worker thread fed by a queue. The
 * manager's Enqueue methods pack their arguments into commands, which the worker thread takes in
 * order and runs against CpuWorker, the holder of the systems, probe sets, environments and
 * lights. Without a thread the commands run at once on the caller. An update solves system rows in
 * parallel, publishes their outputs, then solves the probe sets. What gets solved hangs on each
 * object's requested update count: 0 is idle, a positive count drops by one per solve, and a
 * negative one stays as it is.
 */
#include "Platform/GIKit/GIUpdateManager.h"

#include <cstring>
#include <new>
#include <vector>

#include "Platform/GIKit/GeoMemory.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace gikit::Enlighten
{
// The comparison is of raw bytes, so floats that are equal as numbers but not in bits, such as
// 0.0f and -0.0f, count as a change.
bool operator==(const UpdateManagerWorkerProperties& a, const UpdateManagerWorkerProperties& b)
{
    // Everything up to the padding.
    return std::memcmp(&a, &b, offsetof(UpdateManagerWorkerProperties, m_Padding)) == 0;
}

bool ExecuteNextTask(CpuWorker* worker, uint64_t threadIndex)
{
    if (worker == nullptr)
        return false;
    ParallelJob* job = worker->m_Job.load(std::memory_order_acquire);
    if (job == nullptr)
        return false;
    // The atomic increment gives each caller an item of its own. The counter runs past m_Count
    // once the items are gone: with 3 items, the fourth call draws 3 and returns false. Relaxed
    // order is enough here because the acquire load of m_Job already makes the job's contents
    // visible.
    size_t item = job->m_Next.fetch_add(1, std::memory_order_relaxed);
    if (item >= job->m_Count)
        return false;
    job->m_Run(job->m_UserData, item, threadIndex);
    return true;
}

// Members are initialised in declaration order, so m_WorkerProperties must be declared before
// m_MaxQueuedUpdates for its default limit to be read here.
CpuWorker::CpuWorker(const UpdateManagerProperties& properties)
    : m_Properties(properties), m_MaxQueuedUpdates(m_WorkerProperties.m_MaxQueuedUpdates)
{
}

// Spreads the job over the thread group when it has been started, then drains the rest on the
// calling thread; without a group that drain does all the work. The job usually lives on the
// caller's stack, so m_Job is cleared before returning.
void CpuWorker::RunParallel(ParallelJob& job)
{
    // The counter is reset before the job is published, so a thread that sees the job also finds
    // the counter at 0.
    job.m_Next.store(0, std::memory_order_relaxed);
    m_Job.store(&job, std::memory_order_release);
    IThreadGroup* group = m_Properties.m_ThreadGroup;
    int threadCount = group != nullptr ? group->GetThreadCount() : 0;
    if (m_GroupStarted && threadCount > 0)
    {
        std::vector<TaskDescriptor> tasks(static_cast<size_t>(threadCount));
        for (int i = 0; i < threadCount; ++i)
            tasks[static_cast<size_t>(i)] = {this, m_Properties.m_Limiter, static_cast<uint64_t>(i)};
        group->RunTasks(tasks.data());
        // A limiter may have stopped the threads early: what they left is
        // finished here, so the job is always complete on return.
    }
    // Thread index 0 was also given to the group's first task. The two do not overlap, since
    // RunTasks returns only after its tasks have been run.
    while (ExecuteNextTask(this, 0))
    {
    }
    m_Job.store(nullptr, std::memory_order_release);
}

void CpuWorker::SetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // weights.
    if (!(properties.m_UpdateWeight > 0.0f))
        return;
    // Equal properties stop here; going on would mark everything dirty and cost a full solve for
    // no change.
    if (properties == m_WorkerProperties)
        return;
    m_WorkerProperties = properties;
    // The limit is kept at 1 or more. With 0, IsBusy would hold even with nothing queued (0 >= 0)
    // and EnqueueUpdate would drop each update.
    int32_t limit = properties.m_MaxQueuedUpdates > 0 ? properties.m_MaxQueuedUpdates : 1;
    m_MaxQueuedUpdates.store(limit, std::memory_order_release);
    MarkAllDirty();
}

void CpuWorker::SetUpdateCount(int32_t count)
{
    // Stored as well as applied, because AddSystem and AddProbeSet give this count to objects that
    // join later.
    m_RequestedUpdateCount = count;
    for (CpuSystem* system : m_Systems)
        system->SetRequestedUpdateCount(count);
    for (CpuProbeSet* probeSet : m_ProbeSets)
        probeSet->SetRequestedUpdateCount(count);
}

// Raises only counts of 0. Any other count already asks for a solve, and writing 1 over it would
// cut a count of 5 short or end a negative one that never runs out.
void CpuWorker::MarkAllDirty()
{
    m_MarkAllDirtyCount++;
    for (CpuSystem* system : m_Systems)
    {
        if (system->GetRequestedUpdateCount() == 0)
            system->SetRequestedUpdateCount(1);
    }
    for (CpuProbeSet* probeSet : m_ProbeSets)
    {
        if (probeSet->GetRequestedUpdateCount() == 0)
            probeSet->SetRequestedUpdateCount(1);
    }
}

namespace
{
// One output row of one system, the unit of work handed to a thread. m_Ambient points into the
// worker's environments or at kNoAmbient, so the item must be used up before an environment is
// removed.
struct SolveItem
{
    CpuSystem* m_System;
    int m_Row;
    const float* m_Ambient;
};
// Shared by the threads of one job, which only read it; it must stay unchanged until RunParallel
// returns.
struct SolveWork
{
    std::vector<SolveItem> m_Items;
    float m_BounceScale;
    const std::vector<SolverLight>* m_Lights;
};
// Rows of one system can run on several threads at once and in no fixed order, so SolveRow must
// not rely on another row of the same update being finished.
void SolveOneRow(void* userData, size_t item, uint64_t)
{
    const SolveWork& work = *static_cast<const SolveWork*>(userData);
    const SolveItem& row = work.m_Items[item];
    row.m_System->SolveRow(row.m_Row, row.m_Ambient, work.m_BounceScale, *work.m_Lights);
}
const float kNoAmbient[3] = {0.0f, 0.0f, 0.0f};

bool SameGuid(const Guid& a, const Guid& b)
{
    return a.m_Words[0] == b.m_Words[0] && a.m_Words[1] == b.m_Words[1];
}
} // namespace

// An unknown environment gives black instead of null, so callers can use the result unchecked.
const float* CpuWorker::FindAmbient(const Guid& environment) const
{
    auto found = m_Environments.find(environment);
    return found != m_Environments.end() ? found->second.m_Colour : kNoAmbient;
}

void CpuWorker::Update()
{
    SolveWork work;
    work.m_BounceScale = m_WorkerProperties.m_BounceScale;
    work.m_Lights = &m_Lights;
    // Remembers which systems took part, so that publishing and counting down below touch just
    // those.
    std::vector<CpuSystem*> solving;
    for (CpuSystem* system : m_Systems)
    {
        // A system without an output width is passed over with its count untouched.
        if (system->GetRequestedUpdateCount() == 0 || system->GetOutputWidth() <= 0)
            continue;
        solving.push_back(system);
        const float* ambient = FindAmbient(system->GetEnvironmentGuid());
        // Two systems of 64 and 32 rows give 96 items, which lets threads move on to the second
        // system while the first is still being worked on.
        for (int row = 0; row < system->GetOutputHeight(); ++row)
            work.m_Items.push_back({system, row, ambient});
    }
    if (!work.m_Items.empty())
    {
        ParallelJob job{&SolveOneRow, &work, work.m_Items.size(), {0}};
        RunParallel(job);
    }
    // Publishing has to wait for RunParallel to return, as only then are all the rows of a system
    // written.
    for (CpuSystem* system : solving)
    {
        if (system->PublishOutputs())
            system->FinishOutputUpdate();
        // A count of 3 becomes 2 and a count of 1 becomes idle; a negative count is left alone, so
        // the system is solved again in the next update.
        int32_t count = system->GetRequestedUpdateCount();
        if (count > 0)
            system->SetRequestedUpdateCount(count - 1);
    }
    // Probe sets are solved whole on this thread, one after another, and not through the thread
    // group.
    for (CpuProbeSet* probeSet : m_ProbeSets)
    {
        int32_t count = probeSet->GetRequestedUpdateCount();
        if (count == 0)
            continue;
        probeSet->Solve(FindAmbient(probeSet->GetEnvironmentGuid()), work.m_BounceScale, m_Lights);
        if (count > 0)
            probeSet->SetRequestedUpdateCount(count - 1);
    }
    // Counts the run even when no system or probe set was due.
    m_UpdatesRun.fetch_add(1, std::memory_order_acq_rel);
}

namespace
{
// Systems and probe sets are held alike: one object per GUID, released
// when removed.
template <class T> T* FindByGuid(const std::vector<T*>& objects, const Guid& guid)
{
    for (T* object : objects)
    {
        if (SameGuid(object->GetGuid(), guid))
            return object;
    }
    return nullptr;
}

// On false the object has not been taken and still belongs to the caller, which has to release it.
// The GUID check keeps one object per GUID, which is why the lookups can stop at the first match.
template <class T> bool AddUnique(std::vector<T*>& objects, T* object, int32_t requestedUpdateCount)
{
    if (object == nullptr || FindByGuid(objects, object->GetGuid()) != nullptr)
        return false;
    object->SetRequestedUpdateCount(requestedUpdateCount);
    objects.push_back(object);
    return true;
}

template <class T> bool RemoveAndRelease(std::vector<T*>& objects, const Guid& guid)
{
    for (size_t i = 0; i < objects.size(); ++i)
    {
        if (SameGuid(objects[i]->GetGuid(), guid))
        {
            // The object leaves the list before it is released, so the list does not hold a
            // pointer to a released object.
            T* object = objects[i];
            objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
            object->Release();
            return true;
        }
    }
    return false;
}
} // namespace

bool CpuWorker::AddSystem(CpuSystem* system)
{
    return AddUnique(m_Systems, system, m_RequestedUpdateCount);
}
bool CpuWorker::RemoveSystem(const Guid& guid)
{
    return RemoveAndRelease(m_Systems, guid);
}
CpuSystem* CpuWorker::FindSystem(const Guid& guid) const
{
    return FindByGuid(m_Systems, guid);
}

// Works out the direct light on each input texel of a system and returns it as three floats per
// sample. The caller owns the buffer and must free it with the counterpart of GeoAlignedMalloc.
// Null means an unknown system, no workspace, no samples or no memory.
float* CpuWorker::CopyInputLighting(const Guid& guid) const
{
    const CpuSystem* system = FindSystem(guid);
    const InputWorkspace* workspace = system != nullptr ? system->GetInputWorkspace() : nullptr;
    const int32_t count = GetInputSampleCount(workspace);
    // One test covers both the -1 of a missing workspace and the 0 of an empty one.
    if (count <= 0)
        return nullptr;
    float* buffer = static_cast<float*>(
        Geo::GeoAlignedMalloc(sizeof(float) * 3 * static_cast<size_t>(count), 16, "InputLighting"));
    if (buffer == nullptr)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        InputTexel sample;
        GetInputSample(workspace, i, sample);
        float* lighting = buffer + 3 * static_cast<size_t>(i);
        lighting[0] = lighting[1] = lighting[2] = 0.0f;
        for (const SolverLight& light : m_Lights)
        {
            // The cosine between normal and light when both are unit length, with m_Direction
            // pointing towards the light. A normal of (0, 0, 1), a direction of (0.6, 0, 0.8) and
            // a colour of (2, 1, 0) add (1.6, 0.8, 0).
            const float nDotL = sample.m_Normal[0] * light.m_Direction[0] +
                                sample.m_Normal[1] * light.m_Direction[1] +
                                sample.m_Normal[2] * light.m_Direction[2];
            // Light from behind the surface would subtract without this test. A light with a zero
            // direction gives 0 and drops out here too.
            if (nDotL > 0.0f)
                for (int c = 0; c < 3; ++c)
                    lighting[c] += nDotL * light.m_Colour[c];
        }
    }
    return buffer;
}

void CopyInputLightingBuffer(CpuWorker& worker, const CopyInputLightingBufferInfo& info)
{
    // The caller's pointer is overwritten with null on failure, so a buffer it held before must be
    // freed first.
    if (info.m_Buffer != nullptr)
        *info.m_Buffer = worker.CopyInputLighting(info.m_System);
}

// Sample 4 is read from floats 12 to 14. The buffer carries no length, so the index must lie
// within the sample count it was built for.
void GetInputLightingValue(const float* buffer, int32_t index, float out[3])
{
    for (int c = 0; c < 3; ++c)
        out[c] = buffer[3 * static_cast<size_t>(index) + static_cast<size_t>(c)];
}
bool CpuWorker::AddProbeSet(CpuProbeSet* probeSet)
{
    return AddUnique(m_ProbeSets, probeSet, m_RequestedUpdateCount);
}
bool CpuWorker::RemoveProbeSet(const Guid& guid)
{
    return RemoveAndRelease(m_ProbeSets, guid);
}
CpuProbeSet* CpuWorker::FindProbeSet(const Guid& guid) const
{
    return FindByGuid(m_ProbeSets, guid);
}

void CpuWorker::SetSystemEnvironment(const Guid& system, const Guid& environment)
{
    // A system that changes environment is solved again; a probe set just
    // takes the GUID.
    if (CpuSystem* found = FindSystem(system))
    {
        // Setting the environment a system already has asks for no new solve.
        if (!SameGuid(found->GetEnvironmentGuid(), environment))
        {
            found->SetEnvironmentGuid(environment);
            if (found->GetRequestedUpdateCount() == 0)
                found->SetRequestedUpdateCount(1);
        }
    }
    // Not an else branch: systems and probe sets are searched apart, so one of each with the same
    // GUID would both take the environment.
    if (CpuProbeSet* found = FindProbeSet(system))
        found->SetEnvironmentGuid(environment);
}

// Adds the environment or overwrites the colour of a known one, then asks for a solve of the idle
// objects that use it.
void CpuWorker::SetEnvironment(const Guid& guid, const float averageColour[3])
{
    EnvironmentColour& colour = m_Environments[guid];
    for (int c = 0; c < 3; ++c)
        colour.m_Colour[c] = averageColour[c];
    MarkSystemsOfEnvironment(guid);
}

void CpuWorker::RemoveEnvironment(const Guid& guid)
{
    // Objects that used the environment keep its GUID and fall back to black through FindAmbient,
    // hence the new solve. An unknown GUID changes nothing.
    if (m_Environments.erase(guid) != 0)
        MarkSystemsOfEnvironment(guid);
}

void CpuWorker::MarkSystemsOfEnvironment(const Guid& guid)
{
    for (CpuSystem* system : m_Systems)
    {
        if (SameGuid(system->GetEnvironmentGuid(), guid) && system->GetRequestedUpdateCount() == 0)
            system->SetRequestedUpdateCount(1);
    }
    for (CpuProbeSet* probeSet : m_ProbeSets)
    {
        if (SameGuid(probeSet->GetEnvironmentGuid(), guid) && probeSet->GetRequestedUpdateCount() == 0)
            probeSet->SetRequestedUpdateCount(1);
    }
}

// Removing first keeps one light per GUID, and a changed light moves to the end of the list. No
// update counts are raised here; the light is picked up whenever an object is next solved.
void CpuWorker::SetLight(const SolverLight& light)
{
    RemoveLight(light.m_Guid);
    m_Lights.push_back(light);
}

bool CpuWorker::UpdateLight(const Guid& guid, const BaseLight& light, int32_t value0, int32_t value1,
                            uint8_t flag0, uint8_t flag1)
{
    (void)value0;
    (void)value1;
    (void)flag0;
    (void)flag1;
    // The solver lights along a direction: towards a directional light or
    // a spot light; a point light has none and adds no direct term.
    SolverLight solver{guid, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    // Stays null for a point light, which then gets the zero direction below.
    const float* direction = nullptr;
    const float* colour = nullptr;
    switch (light.m_Type)
    {
    case kDirectionalLightType:
        direction = static_cast<const DirectionalLight&>(light).m_Direction;
        colour = static_cast<const DirectionalLight&>(light).m_Colour;
        break;
    case kSpotLightType:
        direction = static_cast<const Spotlight&>(light).m_Direction;
        colour = static_cast<const Spotlight&>(light).m_Colour;
        break;
    case kPointLightType:
        colour = static_cast<const PointLight&>(light).m_Colour;
        break;
    // Leaves before SetLight, so a light already held under this GUID stays as it was.
    default:
        return false;
    }
    for (int c = 0; c < 3; ++c)
    {
        // The record holds the way the light travels and the solver wants the way back to it. A
        // light shining down, (0, -1, 0), becomes (0, 1, 0) and gives a floor with normal (0, 1,
        // 0) its full colour.
        solver.m_Direction[c] = direction != nullptr ? -direction[c] : 0.0f;
        solver.m_Colour[c] = colour[c];
    }
    SetLight(solver);
    ++m_LightUpdates;
    return true;
}

// The result points into m_Lights, so it holds only until a light is next set or removed.
const SolverLight* CpuWorker::FindLight(const Guid& guid) const
{
    for (const SolverLight& light : m_Lights)
    {
        if (SameGuid(light.m_Guid, guid))
            return &light;
    }
    return nullptr;
}

void CpuWorker::RemoveLight(const Guid& guid)
{
    for (size_t i = 0; i < m_Lights.size(); ++i)
    {
        if (SameGuid(m_Lights[i].m_Guid, guid))
        {
            m_Lights.erase(m_Lights.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void CpuWorker::ReleaseAllSystems()
{
    for (CpuSystem* system : m_Systems)
        system->Release();
    m_Systems.clear();
    for (CpuProbeSet* probeSet : m_ProbeSets)
        probeSet->Release();
    m_ProbeSets.clear();
}

namespace
{
class UpdateCommand : public Command
{
public:
    explicit UpdateCommand(std::atomic<int32_t>* queued) : m_Queued(queued) {}
    void Execute(CpuWorker& worker) override
    {
        worker.Update();
        // Lowered after the update has run, so an update in progress still counts as queued. With
        // a limit of 1, IsBusy stays true until it is finished.
        m_Queued->fetch_sub(1, std::memory_order_acq_rel);
    }

private:
    std::atomic<int32_t>* m_Queued;
};

// These plain functions give the worker's methods the shape a parameter command calls: the worker
// and one value.
void SetWorkerPropertiesOnWorker(CpuWorker& worker, const UpdateManagerWorkerProperties& properties)
{
    worker.SetWorkerProperties(properties);
}
void SetUpdateCountOnWorker(CpuWorker& worker, const int32_t& count)
{
    worker.SetUpdateCount(count);
}
// The int is ignored; it is there because the command template carries a parameter.
void MarkAllDirtyOnWorker(CpuWorker& worker, const int32_t&)
{
    worker.MarkAllDirty();
}
void AddSystemOnWorker(CpuWorker& worker, CpuSystem* const& system)
{
    // A second system of one GUID is not taken: it is released at once.
    if (!worker.AddSystem(system))
        system->Release();
}
void RemoveSystemOnWorker(CpuWorker& worker, const Guid& guid)
{
    worker.RemoveSystem(guid);
}
void AddProbeSetOnWorker(CpuWorker& worker, CpuProbeSet* const& probeSet)
{
    if (!worker.AddProbeSet(probeSet))
        probeSet->Release();
}
void RemoveProbeSetOnWorker(CpuWorker& worker, const Guid& guid)
{
    worker.RemoveProbeSet(guid);
}
// Joins two GUIDs into the single parameter a command can carry.
struct SystemEnvironment
{
    Guid m_System;
    Guid m_Environment;
};
void SetSystemEnvironmentOnWorker(CpuWorker& worker, const SystemEnvironment& pair)
{
    worker.SetSystemEnvironment(pair.m_System, pair.m_Environment);
}
struct EnvironmentAverage
{
    Guid m_Guid;
    float m_Colour[3];
};
void SetEnvironmentOnWorker(CpuWorker& worker, const EnvironmentAverage& environment)
{
    worker.SetEnvironment(environment.m_Guid, environment.m_Colour);
}
void RemoveEnvironmentOnWorker(CpuWorker& worker, const Guid& guid)
{
    worker.RemoveEnvironment(guid);
}
void SetLightOnWorker(CpuWorker& worker, const SolverLight& light)
{
    worker.SetLight(light);
}
void RemoveLightOnWorker(CpuWorker& worker, const Guid& guid)
{
    worker.RemoveLight(guid);
}

// A light command copied into its slot; run, it calls the light-update entry.
class LightCommandSlot final : public Command
{
public:
    // The slot holds 144 bytes and the size is not checked here; EnqueueLightCommand lets through
    // only 108 and 140.
    LightCommandSlot(const void* command, size_t size) { std::memcpy(m_Bytes, command, size); }
    void Execute(CpuWorker& worker) override
    {
        const auto& header = *reinterpret_cast<const CommandHeader*>(m_Bytes);
        // The size tells where the GUID lies: after 16 + 96 bytes for a spot light, after 16 + 64
        // for the others. Point and directional commands share the second layout, and UpdateLight
        // tells them apart by m_Type.
        if (header.m_Size == UpdateLightCommandGeneric<Spotlight>::kCommandSize)
            Run(worker, *reinterpret_cast<const UpdateLightCommandGeneric<Spotlight>*>(m_Bytes));
        else
            Run(worker, *reinterpret_cast<const UpdateLightCommandGeneric<PointLight>*>(m_Bytes));
    }

private:
    template <class Kind> static void Run(CpuWorker& worker, const UpdateLightCommandGeneric<Kind>& command)
    {
        worker.UpdateLight(command.m_Guid, command.m_Light, command.m_Values[0], command.m_Values[1],
                           command.m_Flags[0], command.m_Flags[1]);
    }

    // Aligned to 16 because the light record inside is read in place and needs that alignment.
    alignas(16) unsigned char m_Bytes[sizeof(UpdateLightCommandGeneric<Spotlight>)] = {};
};
} // namespace

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
    : m_Worker(properties)
{
    m_Thread = new Thread();
    m_Thread->SetName("GIUpdateWorker");
    // Started last, since RunWorker begins to use the manager's members straight away.
    m_Thread->Run(&MultithreadCpuUpdateManager::WorkerMain, this);
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
{
    // The worker is stopped before anything is released; otherwise it could still be solving a
    // system as it goes.
    ShutdownWorker();
    m_Worker.ReleaseAllSystems();
}

CpuSystem* MultithreadCpuUpdateManager::CreateSystem(const RadSystemCore* core,
                                                     const InputWorkspace* workspace, const void* visibility)
{
    void* memory = Geo::GeoAlignedMalloc(sizeof(CpuSystem), alignof(CpuSystem) < 16 ? 16 : alignof(CpuSystem),
                                         "CpuSystem");
    if (memory == nullptr)
        return nullptr;
    // Built in memory from GeoAlignedMalloc, so the system must go through its Release and not
    // through delete.
    return new (memory) CpuSystem(core, workspace, visibility);
}

// The system returned is still unknown to the worker: it is neither solved nor found by GUID until
// EnqueueAddSystem has been called and its command has run. A set bit in m_Refusals makes this and
// the other guarded calls fail on demand.
CpuSystem* MultithreadCpuUpdateManager::AllocateSystem(const RadSystemCore* core,
                                                       const InputWorkspace* workspace,
                                                       const void* visibility, int)
{
    if (core == nullptr || workspace == nullptr || (m_Refusals & kRefuseAllocateSystem) != 0)
        return nullptr;
    CpuSystem* system = CreateSystem(core, workspace, visibility);
    if (system == nullptr)
        return nullptr;
    // Textures are made on the owner's thread: the engine's texture
    // creation belongs there.
    if (system->GetOutputWidth() > 0)
    {
        int format = m_Worker.m_Properties.m_IrradianceOutputFormat;
        system->CreateOutputTexture(CpuSystem::kIrradianceOutput, format);
        system->CreateOutputTexture(CpuSystem::kDirectOutput, format);
    }
    return system;
}

// True means queued, not added. From then on the pointer is the worker's, which releases it if the
// GUID is already held; on false the caller keeps it.
bool MultithreadCpuUpdateManager::EnqueueAddSystem(CpuSystem* system)
{
    if (system == nullptr || (m_Refusals & kRefuseAddSystem) != 0)
        return false;
    EnqueueCommand(std::make_unique<WorkerFunctionParameterCommand<CpuSystem*>>(&AddSystemOnWorker, system));
    return true;
}

void MultithreadCpuUpdateManager::EnqueueRemoveSystem(const Guid& guid, int)
{
    EnqueueCommand(std::make_unique<WorkerFunctionParameterCommand<Guid>>(&RemoveSystemOnWorker, guid));
}

CpuProbeSet* MultithreadCpuUpdateManager::AllocateProbeSet(const RadProbeSetCore* core, int,
                                                           const float* positions, int stride, float* output)
{
    if (core == nullptr || (m_Refusals & kRefuseAllocateProbeSet) != 0)
        return nullptr;
    void* memory = Geo::GeoAlignedMalloc(sizeof(CpuProbeSet), 16, "CpuProbeSet");
    if (memory == nullptr)
        return nullptr;
    return new (memory) CpuProbeSet(core, positions, stride, output);
}

bool MultithreadCpuUpdateManager::EnqueueAddProbeSet(CpuProbeSet* probeSet)
{
    if (probeSet == nullptr || (m_Refusals & kRefuseAddProbeSet) != 0)
        return false;
    EnqueueCommand(
        std::make_unique<WorkerFunctionParameterCommand<CpuProbeSet*>>(&AddProbeSetOnWorker, probeSet));
    return true;
}

void MultithreadCpuUpdateManager::EnqueueRemoveProbeSet(const Guid& guid, int)
{
    EnqueueCommand(std::make_unique<WorkerFunctionParameterCommand<Guid>>(&RemoveProbeSetOnWorker, guid));
}

void MultithreadCpuUpdateManager::EnqueueSetSystemEnvironment(const Guid& system, const Guid& environment)
{
    EnqueueCommand(std::make_unique<WorkerFunctionParameterCommand<SystemEnvironment>>(
        &SetSystemEnvironmentOnWorker, SystemEnvironment{system, environment}));
}

// Reduces a cube map to one average colour on the calling thread, so the buffer is needed only
// during the call. A null buffer or a resolution below 1 sends black.
void MultithreadCpuUpdateManager::EnqueueUpdateEnvironment(const Guid& guid, int resolution,
                                                           const float* buffer)
{
    EnvironmentAverage environment{guid, {0.0f, 0.0f, 0.0f}};
    if (buffer != nullptr && resolution > 0)
    {
        // Six square faces: a resolution of 2 gives 24 texels, or 96 floats in the buffer.
        size_t texels = static_cast<size_t>(resolution) * static_cast<size_t>(resolution) * 6;
        // Summed in double so that small values are not lost against a large running total.
        double sum[3] = {0.0, 0.0, 0.0};
        for (size_t i = 0; i < texels; ++i)
        {
            // Texels are four floats apart and the fourth is skipped.
            for (int c = 0; c < 3; ++c)
                sum[c] += buffer[i * 4 + static_cast<size_t>(c)];
        }
        for (int c = 0; c < 3; ++c)
            environment.m_Colour[c] = static_cast<float>(sum[c] / static_cast<double>(texels));
    }
    EnqueueCommand(std::make_unique<WorkerFunctionParameterCommand<EnvironmentAverage>>(
        &SetEnvironmentOnWorker, environment));
}

void MultithreadCpuUpdateManager::EnqueueRemoveEnvironment(const Guid& guid)
{
    EnqueueCommand(std::make_unique<WorkerFunctionParameterCommand<Guid>>(&RemoveEnvironmentOnWorker, guid));
}

void MultithreadCpuUpdateManager::EnqueueUpdateLight(const SolverLight& light)
{
    EnqueueCommand(std::make_unique<WorkerFunctionParameterCommand<SolverLight>>(&SetLightOnWorker, light));
}

bool MultithreadCpuUpdateManager::EnqueueLightCommand(const void* command, size_t size)
{
    if (command == nullptr || size < sizeof(CommandHeader))
        return false;
    CommandHeader header;
    // Copied out because the caller's pointer may not be aligned for a CommandHeader.
    std::memcpy(&header, command, sizeof(header));
    // The size in the header must agree with the size passed in, as LightCommandSlot later picks
    // the layout from the header alone.
    bool known = header.m_Size == size && header.m_CommandId == kUpdateLightCommandId &&
                 (size == UpdateLightCommandGeneric<PointLight>::kCommandSize ||
                  size == UpdateLightCommandGeneric<Spotlight>::kCommandSize);
    if (!known)
        return false;
    EnqueueCommand(std::make_unique<LightCommandSlot>(command, size));
    return true;
}

bool MultithreadCpuUpdateManager::RunLightUpdate(const Guid& guid, const BaseLight& light, int32_t value0,
                                                 int32_t value1, uint8_t flag0, uint8_t flag1)
{
    // While commands are buffered, the light has to travel through the queue; false tells the
    // caller that nothing was done here.
    if (TakesBufferedCommands())
        return false;
    return m_Worker.UpdateLight(guid, light, value0, value1, flag0, flag1);
}

void MultithreadCpuUpdateManager::EnqueueRemoveLight(const Guid& guid)
{
    EnqueueCommand(std::make_unique<WorkerFunctionParameterCommand<Guid>>(&RemoveLightOnWorker, guid));
}

void* MultithreadCpuUpdateManager::WorkerMain(void* userData)
{
    static_cast<MultithreadCpuUpdateManager*>(userData)->RunWorker();
    return nullptr;
}

void MultithreadCpuUpdateManager::RunWorker()
{
    IThreadGroup* group = m_Worker.m_Properties.m_ThreadGroup;
    if (group != nullptr)
    {
        // The group is started and stopped on this thread because it is also the one that calls
        // RunTasks.
        group->StartThreads();
        m_Worker.m_GroupStarted = true;
    }
    for (;;)
    {
        std::unique_ptr<Command> command;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Wake.wait(lock, [this] { return !m_Queue.empty() || m_Quit; });
            // Quitting waits for an empty queue, so commands queued before shutdown still run, and
            // with them the releases they carry.
            if (m_Queue.empty())
                break;
            command = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
        // Run outside the lock, so other threads can go on queueing during a long update.
        command->Execute(m_Worker);
        // Destroyed before it is counted, so that FlushCommands returns only once the command's
        // copied parameters are gone as well.
        command.reset();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_Executed;
        }
        m_Drained.notify_all();
    }
    if (group != nullptr)
    {
        group->StopThreads();
        m_Worker.m_GroupStarted = false;
    }
}

void MultithreadCpuUpdateManager::EnqueueCommand(std::unique_ptr<Command> command)
{
    if (command == nullptr)
        return;
    // Without a thread the command is finished on return, and neither counter moves.
    if (!IsThreaded())
    {
        command->Execute(m_Worker);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queue.push_back(std::move(command));
        // Counted under the same lock as the push, so FlushCommands cannot see a queued command
        // that is missing from the count.
        ++m_Enqueued;
    }
    m_Wake.notify_one();
}

void MultithreadCpuUpdateManager::FlushCommands()
{
    if (!IsThreaded())
        return;
    std::unique_lock<std::mutex> lock(m_Mutex);
    // Commands that other threads queue meanwhile lengthen the wait. It must not be called from a
    // command on the worker, which would wait for itself to finish.
    m_Drained.wait(lock, [this] { return m_Executed == m_Enqueued; });
}

void MultithreadCpuUpdateManager::ShutdownWorker()
{
    if (!IsThreaded())
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Set under the lock, or the worker could test the flag, miss the change and sleep through
        // the wake-up that follows.
        m_Quit = true;
    }
    m_Wake.notify_one();
    m_Thread->WaitForExit();
    delete m_Thread;
    m_Thread = nullptr;
}

bool MultithreadCpuUpdateManager::IsBusy() const
{
    return m_QueuedUpdates.load(std::memory_order_acquire) >= m_Worker.GetMaxQueuedUpdates();
}

void MultithreadCpuUpdateManager::EnqueueUpdate()
{
    // An update over the limit is dropped, not delayed: with a limit of 2 and two still
    // unfinished, a third call does nothing.
    if (IsBusy())
        return;
    if (!IsThreaded())
    {
        m_Worker.Update();
        return;
    }
    // Raised before the command is queued, as the worker might otherwise run it and lower the
    // count first.
    m_QueuedUpdates.fetch_add(1, std::memory_order_acq_rel);
    EnqueueCommand(std::make_unique<UpdateCommand>(&m_QueuedUpdates));
}

void MultithreadCpuUpdateManager::EnqueueSetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    EnqueueCommand(std::make_unique<WorkerFunctionParameterCommand<UpdateManagerWorkerProperties>>(
        &SetWorkerPropertiesOnWorker, properties));
}

void MultithreadCpuUpdateManager::EnqueueSetUpdateCount(int32_t count)
{
    EnqueueCommand(std::make_unique<WorkerFunctionParameterCommand<int32_t>>(&SetUpdateCountOnWorker, count));
}

void MultithreadCpuUpdateManager::EnqueueMarkAllDirty()
{
    EnqueueCommand(std::make_unique<WorkerFunctionParameterCommand<int32_t>>(&MarkAllDirtyOnWorker, 0));
}
namespace
{
struct SystemAlbedoParam
{
    Guid m_System;
    std::vector<float> m_Emission;
};

void SetSystemAlbedoOnWorker(CpuWorker& worker, const SystemAlbedoParam& param)
{
    worker.SetSystemAlbedo(param.m_System, param.m_Emission);
}
} // namespace

bool CpuWorker::SetSystemAlbedo(const Guid& guid, std::vector<float> emission)
{
    CpuSystem* system = FindSystem(guid);
    if (system == nullptr)
        return false;
    system->SetEmission(std::move(emission));
    // An idle system is solved once more so that the new emission shows; a count already set is
    // kept.
    if (system->GetRequestedUpdateCount() == 0)
        system->SetRequestedUpdateCount(1);
    ++m_AlbedoSets;
    return true;
}

bool MultithreadCpuUpdateManager::EnqueueSetSystemAlbedo(const Guid& system, const SystemAlbedoData& albedo)
{
    const EmissiveBuffer* emissive = albedo.m_EmissiveBuffer;
    if (emissive == nullptr)
        return false;
    SystemAlbedoParam param{system, {}};
    // The colours are copied during the call, so the caller's emissive buffer may go afterwards.
    param.m_Emission.resize(size_t(emissive->m_Count) * 3);
    // One header past the start is where the colours begin, 16 bytes in.
    const float* colours = reinterpret_cast<const float*>(emissive + 1);
    for (size_t i = 0; i < emissive->m_Count; ++i)
        for (size_t c = 0; c < 3; ++c)
            param.m_Emission[i * 3 + c] = colours[i * 4 + c];
    EnqueueCommand(
        std::make_unique<WorkerFunctionParameterCommand<SystemAlbedoParam>>(&SetSystemAlbedoOnWorker, param));
    return true;
}
} // namespace gikit::Enlighten
