#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <map>
#include <mutex>
#include <vector>

#include "Platform/GIKit/GICpuProbeSet.h"
#include "Platform/GIKit/GICpuSystem.h"
#include "Platform/GIKit/GIAlbedo.h"
#include "Platform/GIKit/GILightCommands.h"
#include "Platform/GIKit/GIThreadGroup.h"

class Thread;

// The kit's update manager: a front that the engine's main thread queues
// commands to, and a worker that runs them in queue order on the kit's own
// thread ("GIUpdateWorker"). An update spreads its work over the thread group
// of the properties (ExecuteNextTask, one descriptor per group thread).
namespace gikit::Enlighten
{
// The solver settings the worker runs with. Sent whole; compared bytewise.
struct UpdateManagerWorkerProperties
{
    int32_t m_MaxQueuedUpdates = 1;
    float m_IndirectOutputScale = 1.0f;
    float m_BounceScale = 0.9f;
    float m_TemporalCoherenceThreshold = 1.0f;
    float m_ConvergenceThreshold = 0.0625f;
    // A record whose weight is not positive is ignored.
    float m_UpdateWeight = 1.0f;
    float m_Reserved = 0.0f;
    uint8_t m_Flags[4] = {0, 1, 1, 1};
    uint8_t m_ForceResend = 0;
    uint8_t m_Padding[7] = {};
};
static_assert(sizeof(UpdateManagerWorkerProperties) == 40, "the worker properties record is 40 bytes");
bool operator==(const UpdateManagerWorkerProperties& a, const UpdateManagerWorkerProperties& b);

// The creation record, copied by the manager.
struct UpdateManagerProperties
{
    void* m_GpuTextureAllocator = nullptr;
    uint64_t m_Reserved0 = 0;
    int32_t m_IrradianceOutputFormat = 6;
    int32_t m_CubemapOutputFormat = 6;
    int32_t m_OutputFormatByteOrder = 1;
    int32_t m_SolveType = 1;
    int32_t m_Reserved1 = 4;
    int32_t m_Reserved2 = 0;
    void* m_StatsProfile = nullptr;
    // Not owned: whoever made the manager destroys the group after it.
    IThreadGroup* m_ThreadGroup = nullptr;
    ITaskLimiter* m_Limiter = nullptr;
    // Null: the manager makes its worker thread itself.
    void* m_ThreadCreationCommand = nullptr;
    int64_t m_WorkerThreadAffinity = -1;
    int32_t m_InputLightingPrecisionHint = 0;
    bool m_UseEntireProbeSetSolver = false;
};
static_assert(sizeof(UpdateManagerProperties) == 88, "the creation record is 88 bytes");

// The state the commands run on. Every member is the worker thread's while
// the worker runs (the main thread's once it was shut down), except the
// counters that the main thread reads.
class CpuWorker
{
public:
    explicit CpuWorker(const UpdateManagerProperties& properties);

    // Runs job.m_Count items through the thread group (on this thread alone
    // when there is none or the group is not started) and returns when all
    // are done.
    void RunParallel(ParallelJob& job);

    const UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_WorkerProperties; }
    // Ignored when the weight is not positive; a record that differs from
    // the current one marks everything for a new solve.
    void SetWorkerProperties(const UpdateManagerWorkerProperties& properties);
    // Every system (and every one added later) gets the count.
    void SetUpdateCount(int32_t count);
    int32_t GetRequestedUpdateCount() const { return m_RequestedUpdateCount; }
    // Every system without updates asked of it gets one.
    void MarkAllDirty();
    uint64_t GetMarkAllDirtyCount() const { return m_MarkAllDirtyCount; }
    // One update: every system with updates asked of it is solved (its rows
    // spread over the thread group), published and finished.
    void Update();

    // Systems, lights and environments the worker holds.
    bool AddSystem(CpuSystem* system);
    // Releases the system; false when none has the GUID.
    bool RemoveSystem(const Guid& guid);
    CpuSystem* FindSystem(const Guid& guid) const;
    size_t GetSystemCount() const { return m_Systems.size(); }
    bool AddProbeSet(CpuProbeSet* probeSet);
    bool RemoveProbeSet(const Guid& guid);
    CpuProbeSet* FindProbeSet(const Guid& guid) const;
    size_t GetProbeSetCount() const { return m_ProbeSets.size(); }
    // Systems and probe sets alike.
    void SetSystemEnvironment(const Guid& system, const Guid& environment);
    void SetEnvironment(const Guid& guid, const float averageColour[3]);
    void RemoveEnvironment(const Guid& guid);
    size_t GetEnvironmentCount() const { return m_Environments.size(); }
    void SetLight(const SolverLight& light);
    // The light-update entry: the light of the record kind (its type field)
    // becomes the solver's light under the GUID, replacing one of that GUID;
    // false for an unknown kind. The ints and flags are the command's.
    bool UpdateLight(const Guid& guid, const BaseLight& light, int32_t value0, int32_t value1, uint8_t flag0,
                     uint8_t flag1);
    void RemoveLight(const Guid& guid);
    // The set-albedo step: the system takes the emission (3 floats a texel)
    // and is solved again; false when no system has the GUID.
    bool SetSystemAlbedo(const Guid& guid, std::vector<float> emission);
    uint64_t GetAlbedoSetCount() const { return m_AlbedoSets; }
    size_t GetLightCount() const { return m_Lights.size(); }
    const SolverLight* FindLight(const Guid& guid) const;
    // The light reaching each input sample of the system (N.L times the
    // colour of every light it faces), 3 floats a sample, in a buffer of the
    // kit allocator (Geo::GeoAlignedFree frees it); null for an unknown
    // system or one without samples.
    float* CopyInputLighting(const Guid& system) const;
    uint64_t GetLightUpdateCount() const { return m_LightUpdates; }
    void ReleaseAllSystems();

    // Readable from any thread.
    uint64_t GetUpdatesRun() const { return m_UpdatesRun.load(std::memory_order_acquire); }
    int32_t GetMaxQueuedUpdates() const { return m_MaxQueuedUpdates.load(std::memory_order_acquire); }

private:
    friend class MultithreadCpuUpdateManager;
    friend bool ExecuteNextTask(CpuWorker* worker, uint64_t threadIndex);
    void MarkSystemsOfEnvironment(const Guid& guid);
    const float* FindAmbient(const Guid& environment) const;

    struct GuidLess
    {
        bool operator()(const Guid& a, const Guid& b) const
        {
            return a.m_Words[0] != b.m_Words[0] ? a.m_Words[0] < b.m_Words[0] : a.m_Words[1] < b.m_Words[1];
        }
    };
    struct EnvironmentColour
    {
        float m_Colour[3];
    };

    UpdateManagerProperties m_Properties;
    UpdateManagerWorkerProperties m_WorkerProperties;
    std::vector<CpuSystem*> m_Systems;
    std::vector<CpuProbeSet*> m_ProbeSets;
    std::vector<SolverLight> m_Lights;
    uint64_t m_LightUpdates = 0;
    uint64_t m_AlbedoSets = 0;
    std::map<Guid, EnvironmentColour, GuidLess> m_Environments;
    int32_t m_RequestedUpdateCount = 0;
    uint64_t m_MarkAllDirtyCount = 0;
    bool m_GroupStarted = false;
    // The job the group's threads take items of; set only around RunTasks.
    std::atomic<ParallelJob*> m_Job{nullptr};
    std::atomic<uint64_t> m_UpdatesRun{0};
    std::atomic<int32_t> m_MaxQueuedUpdates;
};

// A queued command, run once on the worker.
class Command
{
public:
    virtual ~Command() = default;
    virtual void Execute(CpuWorker& worker) = 0;
};

// Calls a function on the worker with a copy of its parameter.
template <class Param> class WorkerFunctionParameterCommand : public Command
{
public:
    typedef void (*Function)(CpuWorker& worker, const Param& param);
    WorkerFunctionParameterCommand(Function function, const Param& param)
        : m_Function(function), m_Param(param)
    {
    }
    void Execute(CpuWorker& worker) override { m_Function(worker, m_Param); }

private:
    Function m_Function;
    Param m_Param;
};

// The input lighting copy: the worker stores a new buffer of the system's
// input lighting at `buffer` (CpuWorker::CopyInputLighting).
struct CopyInputLightingBufferInfo
{
    Guid m_System;
    float** m_Buffer;
};
void CopyInputLightingBuffer(CpuWorker& worker, const CopyInputLightingBufferInfo& info);
// Sample i's value in such a buffer.
void GetInputLightingValue(const float* buffer, int32_t index, float out[3]);

// Threading contract: every public call comes from one thread, the owner
// (the engine's main thread). The worker thread runs queued commands;
// m_Mutex guards the queue, the two command counts and the quit flag. The
// queued-update count is atomic: the owner raises it, the worker lowers it.
class MultithreadCpuUpdateManager
{
public:
    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
    virtual ~MultithreadCpuUpdateManager();
    MultithreadCpuUpdateManager(const MultithreadCpuUpdateManager&) = delete;
    MultithreadCpuUpdateManager& operator=(const MultithreadCpuUpdateManager&) = delete;

    // Queues the command (runs it at once when the worker was shut down).
    void EnqueueCommand(std::unique_ptr<Command> command);
    // Returns once the worker has run every command queued so far.
    void FlushCommands();
    // Runs what is queued, stops the thread group and the worker thread;
    // later commands run at once on the owner's thread.
    void ShutdownWorker();
    bool IsThreaded() const { return m_Thread != nullptr; }

    // One update of everything; nothing while the queued updates have
    // reached the worker's limit.
    void EnqueueUpdate();
    // True while the queued updates have reached the worker's limit.
    bool IsBusy() const;
    int32_t GetQueuedUpdateCount() const { return m_QueuedUpdates.load(std::memory_order_acquire); }

    void EnqueueSetWorkerProperties(const UpdateManagerWorkerProperties& properties);
    // -1: keep updating without limit.
    void EnqueueSetUpdateCount(int32_t count);
    void EnqueueMarkAllDirty();

    // The worker's state. Read it only after FlushCommands (or shut-down).
    const CpuWorker& GetWorker() const { return m_Worker; }

    // A system over loaded data: made by CreateSystem, then asked on this
    // thread for the textures of outputs 0 and 1. Null without a core and a
    // workspace, or when the kit refuses. `flags` is kept for the kit.
    CpuSystem* AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace,
                              const void* visibility, int flags);
    // True when queued (the system is the worker's from then on).
    bool EnqueueAddSystem(CpuSystem* system);
    // The worker forgets the system and releases it.
    void EnqueueRemoveSystem(const Guid& guid, int flags);
    // A probe set over its core and positions (`stride` floats a probe),
    // writing 12 floats a probe to `output`; null without a core, or when
    // the kit refuses.
    CpuProbeSet* AllocateProbeSet(const RadProbeSetCore* core, int flags, const float* positions, int stride,
                                  float* output);
    bool EnqueueAddProbeSet(CpuProbeSet* probeSet);
    void EnqueueRemoveProbeSet(const Guid& guid, int flags);
    // The environment of a system or probe set.
    void EnqueueSetSystemEnvironment(const Guid& system, const Guid& environment);
    // `buffer` holds resolution x resolution texels of 4 floats for each of
    // the 6 faces; only its average colour is kept (read here, at once).
    void EnqueueUpdateEnvironment(const Guid& guid, int resolution, const float* buffer);
    void EnqueueRemoveEnvironment(const Guid& guid);
    void EnqueueUpdateLight(const SolverLight& light);
    void EnqueueRemoveLight(const Guid& guid);
    // Queues the system's set-albedo step with the buffers' contents as they
    // are now (copied here); false without an emissive buffer.
    bool EnqueueSetSystemAlbedo(const Guid& system, const SystemAlbedoData& albedo);
    // The worker query: true while light commands go through the worker's
    // command queue; otherwise they run at once with RunLightUpdate.
    bool TakesBufferedCommands() const { return IsThreaded(); }
    // Copies a light command (`size` bytes, at most a 144-byte slot, starting
    // with its header) into the queue; false for a malformed command.
    bool EnqueueLightCommand(const void* command, size_t size);
    // Runs the worker's light-update entry on this thread; only when the
    // worker takes no buffered commands.
    bool RunLightUpdate(const Guid& guid, const BaseLight& light, int32_t value0, int32_t value1,
                        uint8_t flag0, uint8_t flag1);

    // Requests the kit refuses, for the engine's error paths.
    enum Refusal : uint32_t
    {
        kRefuseAllocateSystem = 1,
        kRefuseAddSystem = 2,
        kRefuseAllocateProbeSet = 4,
        kRefuseAddProbeSet = 8,
    };
    void SetRefusals(uint32_t refusals) { m_Refusals = refusals; }
    uint32_t GetRefusals() const { return m_Refusals; }

protected:
    // Makes the kit's object for a new system; the default is a plain
    // CpuSystem taken through the kit allocator.
    virtual CpuSystem* CreateSystem(const RadSystemCore* core, const InputWorkspace* workspace,
                                    const void* visibility);

private:
    static void* WorkerMain(void* userData);
    void RunWorker();

    CpuWorker m_Worker;
    Thread* m_Thread = nullptr;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Drained;
    std::deque<std::unique_ptr<Command>> m_Queue;
    uint64_t m_Enqueued = 0;
    uint64_t m_Executed = 0;
    bool m_Quit = false;
    std::atomic<int32_t> m_QueuedUpdates{0};
    uint32_t m_Refusals = 0;
};
} // namespace gikit::Enlighten
