/*
 * Runs realtime GI from the main thread: it loads a scene's precomputed data, keeps the kit's
 * update manager in step with it, and feeds light, environment and albedo changes to the worker as
 * queued commands. Scene data passes through the data store and the sync object, while light and
 * environment changes are found by comparing hashes with those last recorded. The update manager
 * is null until first made or after a failed allocation, and is rebuilt when the worker thread
 * count changes. Results come back through the atlas textures and the probe output buffer.
 */
#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Platform/GIKit/GIAlbedo.h"
#include "Platform/GIKit/GeoMemory.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Lighting/GI/GIAlbedoInputs.h"
#include "Runtime/Lighting/GI/GIDataFiles.h"
#include "Runtime/Lighting/GI/GIEnvironmentCapture.h"
#include "Runtime/Lighting/GI/GIEnvironmentInputs.h"
#include "Runtime/Lighting/GI/GIMetaPass.h"
#include "Runtime/Lighting/GI/GILightInputs.h"
#include "Runtime/Lighting/GI/GIRealtimeLightmaps.h"
#include "Runtime/Lighting/GI/HLRTThreadGroup.h"
#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/Light/LightmapSettings.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/Scene/RuntimeScene.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"

namespace
{
constexpr int32_t kMaxQueuedUpdates = 2;
constexpr float kDefaultRuntimeCPUUsage = 25.0f;
// Updates and removals of the environment both go under this guid, so the manager is given one
// environment at a time.
const gikit::Guid kEnvironmentGuid{{0, 8}};

LightProbes* CurrentLightProbes()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}
} // namespace

EnlightenRuntimeManager::EnlightenRuntimeManager(unsigned processorCount) : m_ProcessorCount(processorCount)
{
    m_Sync.SetEnvironmentGuid(kEnvironmentGuid);
}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    if (LightProbes* probes = CurrentLightProbes())
    {
        // Detaches the probe buffer only if it is this manager's own, since the light probes may
        // point at another by now. Left in place, the pointer would outlive m_Sync.
        if (probes->GetRealtimeOutput() == &m_Sync.GetProbeOutput())
            probes->SetRealtimeOutput(nullptr);
    }
    // ClearAll flushes through the update manager, so it must run before that manager is
    // destroyed.
    ClearAll();
    DestroyUpdateManager();
    gikit::FreeGILabel(m_EnvironmentBuffer);
}

// Reads the usage setting anew on each call, so UpdateFrame can notice a change by comparing the
// result with m_WorkerThreadCount.
int EnlightenRuntimeManager::GetWorkerThreadCount(unsigned processorCount) const
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const float usage =
        settings != nullptr ? static_cast<float>(settings->m_RuntimeCPUUsage) : kDefaultRuntimeCPUUsage;
    return ComputeGIWorkerThreadCount(processorCount, usage);
}

void EnlightenRuntimeManager::DestroyUpdateManager()
{
    if (m_UpdateManager != nullptr)
    {
        // The queue is flushed and the worker shut down before the destructor runs, so the worker
        // is not left using a manager that is going away.
        m_UpdateManager->FlushCommands();
        m_UpdateManager->ShutdownWorker();
        // The manager was placed in kit memory, so it needs an explicit destructor call and the
        // kit's own free; delete would go to the wrong heap.
        m_UpdateManager->~HLRTManager();
        gikit::Geo::GeoAlignedFree(m_UpdateManager);
        m_UpdateManager = nullptr;
    }
    m_Sync.SetUpdateManager(nullptr);
    if (m_ThreadGroup != nullptr)
    {
        // The thread group goes after the manager that was given it.
        m_ThreadGroup->Release();
        m_ThreadGroup = nullptr;
    }
}

void EnlightenRuntimeManager::RecreateUpdateManager()
{
    // Systems and probe sets are taken out while the old manager still exists. The records of what
    // it was sent are then reset, so that the next frame sends lights and environment to the new
    // one.
    m_Sync.RemoveAllSystemsAndProbeSets(false);
    DestroyUpdateManager();
    m_EnvironmentState[0] = m_EnvironmentState[1] = 0;
    m_LightSet.Clear();
    m_LightIDs.clear();

    m_WorkerThreadCount = GetWorkerThreadCount(m_ProcessorCount);
    m_ThreadGroup = HLRTThreadGroup::Create(m_WorkerThreadCount);
    gikit::Enlighten::UpdateManagerProperties properties;
    properties.m_GpuTextureAllocator = &m_TextureAllocator;
    properties.m_ThreadGroup = m_ThreadGroup;
    void* memory = gikit::Geo::GeoAlignedMalloc(sizeof(HLRTManager), 16, "HLRTManager (properties)");
    // The source is this object, which answers the atlas requests of the systems that the manager
    // creates.
    m_UpdateManager = memory != nullptr ? new (memory) HLRTManager(properties, this) : nullptr;
    m_Sync.SetUpdateManager(m_UpdateManager);
    if (m_UpdateManager == nullptr)
        return;
    // Forced, since the record may match settings that only the old manager received.
    SyncWorkerProperties(true);
    ResyncWithLoadedData(MakeProbeSetTable());
}

void EnlightenRuntimeManager::ResyncWithLoadedData(const std::map<Hash128, int32_t, GIHashLess>& firstProbe)
{
    if (m_UpdateManager == nullptr)
    {
        // Recreating ends in a call back here with a manager in place, so nothing is left to do.
        // If the allocation fails it returns earlier, so the two do not recurse.
        RecreateUpdateManager();
        return;
    }
    m_Sync.UpdateSystems(m_DataStore.GetCommittedSystems(), true);
    m_Sync.UpdateProbeSets(m_DataStore.GetCommittedProbeSets(), true, firstProbe);
}

std::map<Hash128, int32_t, GIHashLess> EnlightenRuntimeManager::MakeProbeSetTable()
{
    std::map<Hash128, int32_t, GIHashLess> table;
    if (LightProbes* probes = CurrentLightProbes())
    {
        for (const ProbeSetEntry& entry : probes->GetProbeSets())
            table[entry.hash] = probes->FindProbeSetOffset(entry.hash);
    }
    return table;
}

void EnlightenRuntimeManager::SyncWorkerProperties(bool force)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const float bounce = settings != nullptr ? settings->GetGISettings().m_BounceScale : 1.0f;
    const float indirect = settings != nullptr ? settings->GetGISettings().m_IndirectOutputScale : 1.0f;
    const float coherence =
        settings != nullptr ? settings->GetGISettings().m_TemporalCoherenceThreshold : 1.0f;
    gikit::Enlighten::UpdateManagerWorkerProperties& record = m_WorkerProperties;
    // Properties are sent again only on a change. A nonzero m_ForceResend also breaks the match
    // and is cleared below, so it forces one send.
    if (!force && record.m_ForceResend == 0 && record.m_BounceScale == bounce &&
        record.m_IndirectOutputScale == indirect && record.m_TemporalCoherenceThreshold == coherence &&
        record.m_MaxQueuedUpdates == kMaxQueuedUpdates)
        return;
    record.m_ConvergenceThreshold = 0.2f;
    record.m_ForceResend = 0;
    record.m_BounceScale = bounce;
    record.m_IndirectOutputScale = indirect;
    record.m_TemporalCoherenceThreshold = coherence;
    record.m_MaxQueuedUpdates = kMaxQueuedUpdates;
    // The record is filled even without a manager; RecreateUpdateManager sends it by force once
    // there is one.
    if (m_UpdateManager == nullptr)
        return;
    m_UpdateManager->EnqueueSetWorkerProperties(record);
    m_UpdateManager->EnqueueSetUpdateCount(-1);
    ++m_WorkerPropertiesSends;
}

void EnlightenRuntimeManager::UpdateFrame()
{
    if (m_UpdateManager == nullptr)
        return;
    if (GetWorkerThreadCount(m_ProcessorCount) != m_WorkerThreadCount)
        RecreateUpdateManager();
    // Tested again because recreating can fail. A busy worker postpones the rest of the frame,
    // uploads included, and queued requests wait for a later one. Synchronous mode goes on
    // regardless.
    if (m_UpdateManager == nullptr || (m_UpdateManager->IsBusy() && !m_SynchronousUpdate))
        return;
    // Requests turn into albedo updates here, and IssueAlbedoUpdates sends them further down in
    // the same frame, ahead of the update command.
    ProcessAlbedoRequests();
    UpdateEnvironment();
    UpdateLights();
    SyncWorkerProperties(false);
    IssueAlbedoUpdates();
    if (m_SynchronousUpdate)
    {
        m_Sync.SetRequestedUpdateCounts(1);
        for (;;)
        {
            // Each pass queues one update. The requested counts are tested both before and after
            // the flush, so that a flush which completes the work does not lead to an extra pass.
            m_UpdateManager->EnqueueUpdate();
            ++m_UpdateCount;
            if (!m_Sync.AnySystemHasRequestedUpdates())
                break;
            // Let the worker catch up rather than spinning on a full queue.
            m_UpdateManager->FlushCommands();
            if (!m_Sync.AnySystemHasRequestedUpdates())
                break;
        }
    }
    else
    {
        m_UpdateManager->EnqueueUpdate();
        ++m_UpdateCount;
    }
    // The counter moves only when something was uploaded. With uploads switched off the dirty
    // flags stay raised and are served once uploads are on again.
    if (m_UploadOutputTextures && m_Atlases.UploadDirtyTextures())
        ++m_OutputTextureCounter;
    // Destroyed systems have dropped their uses, possibly on the worker; their sets are collected
    // here on the main thread.
    m_Atlases.ReleaseUnusedSets();
}

void EnlightenRuntimeManager::UpdateLights()
{
    if (m_UpdateManager == nullptr)
        return;
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    bool realtime = m_RealtimeLightingOverride ||
                    (settings != nullptr && settings->GetGISettings().m_EnableRealtimeLightmaps);
    dynamic_array<Light*> lights;
    CollectGILights(lights, realtime ? kGIRealtimeLightMode : 0u);
    GIHashSet current;
    std::map<Hash128, int32_t, GIHashLess> currentIDs;
    for (Light* light : lights)
    {
        Hash128 hash = ComputeGILightHash(*light);
        current.Insert(hash);
        // emplace keeps the first light of a hash, so two lights with equal hashes share one
        // entry.
        currentIDs.emplace(hash, light->GetInstanceID());
    }
    dynamic_array<Hash128> added;
    dynamic_array<Hash128> removed;
    // m_LightSet holds the hashes already handled. A light whose hash changes from A to B appears
    // as A removed and B added, so there is no separate path for edited lights.
    if (m_LightSet.Difference(current, added, removed) == 0)
        return;
    for (const Hash128& hash : removed)
    {
        m_UpdateManager->EnqueueRemoveLight(ToGuid(hash));
        m_LightSet.Remove(hash);
        m_LightIDs.erase(hash);
    }
    for (const Hash128& hash : added)
    {
        int32_t instanceID = currentIDs[hash];
        m_LightSet.Insert(hash);
        m_LightIDs[hash] = instanceID;
        if (Light* light = FindGILightByID(instanceID))
            SendGILightToKit(hash, *light, m_UpdateManager, GetLightFalloffTable());
    }
}

const gikit::Enlighten::LightFalloffTable* EnlightenRuntimeManager::GetLightFalloffTable()
{
    // Built on first use and then kept, so the pointer given out with the lights stays valid for
    // the life of this object.
    if (m_LightFalloffTable == nullptr)
    {
        m_LightFalloffTable = std::make_unique<gikit::Enlighten::LightFalloffTable>();
        InitLightFalloffTable(*m_LightFalloffTable);
    }
    return m_LightFalloffTable.get();
}

void EnlightenRuntimeManager::ClearAll()
{
    m_Sync.RemoveAllSystemsAndProbeSets(true);
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->EnqueueUpdate();
        // The systems go on the worker; their sets only after that.
        m_UpdateManager->FlushCommands();
    }
    // Requests and updates still waiting name systems that were removed above.
    m_Sync.GetAlbedoRequests().clear();
    m_AlbedoUpdates.clear();
    m_Atlases.ReleaseAtlasTextureSets();
    m_EnvironmentState[0] = m_EnvironmentState[1] = 0;
}

void EnlightenRuntimeManager::LoadSceneGIData(int32_t sceneHandle)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    RuntimeScene* scene = scenes != nullptr ? scenes->GetSceneByHandle(sceneHandle) : nullptr;
    if (scene == nullptr)
        return;
    const int32_t buildIndex = scene->GetBuildIndex();
    BuildSettings* build = GetBuildSettingsPtr();
    // Build index -1 means the scene has no entry in the build settings, so its own path is used;
    // the same holds when there are no build settings.
    EngineString path =
        buildIndex == -1 || build == nullptr ? scene->GetPath() : build->GetScenePath(buildIndex);
    SyncSceneGIData(MakeSceneGIDataFolder(path).c_str());
}

// The order matters: missing data is loaded first, the sync gets the wanted sets, the pending data
// is committed, data no longer wanted is dropped, and a last resync works from the committed sets.
// Null settings leave both wanted sets empty, so the store then keeps no systems or probe sets.
void EnlightenRuntimeManager::SyncSceneGIData(const char* dataFolder)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    GIHashSet wantedSystems;
    if (settings != nullptr)
    {
        dynamic_array<Hash128> hashes(kMemDynamicArray);
        settings->GetEnlightenSceneMapping().GetRadiositySystemHashes(hashes);
        for (const Hash128& hash : hashes)
            wantedSystems.Insert(hash);
    }
    GIHashSet wantedProbeSets;
    if (probes != nullptr)
    {
        for (const ProbeSetEntry& entry : probes->GetProbeSets())
            wantedProbeSets.Insert(entry.hash);
        // Rebuilt before MakeProbeSetTable looks up the offsets.
        probes->RebuildProbeSetTable();
    }
    m_Sync.LoadMissingSystemData(dataFolder, wantedSystems);
    m_Sync.LoadMissingProbeSetData(dataFolder, wantedProbeSets);
    const size_t probeCount = probes != nullptr ? probes->GetProbePositionCount() : 0;
    // The hash is compared as well as the count: going from one set of 200 probes to a different
    // set of 200 leaves the count equal, yet the old output belongs to other probes.
    if (probeCount != m_Sync.GetProbeOutput().size() ||
        wantedProbeSets.GetCombinedHash() != m_DataStore.GetCommittedProbeSets().GetCombinedHash())
        m_Sync.ResizeProbeOutput(probeCount);
    const std::map<Hash128, int32_t, GIHashLess> table = MakeProbeSetTable();
    // Recreating resyncs with the data committed so far; the calls below then bring in the newly
    // wanted sets.
    if (m_UpdateManager == nullptr)
        RecreateUpdateManager();
    m_Sync.UpdateSystems(wantedSystems, true);
    m_Sync.UpdateProbeSets(wantedProbeSets, true, table);
    m_DataStore.CommitPending();
    m_DataStore.RemoveSystemsNotIn(wantedSystems);
    m_DataStore.RemoveProbeSetsNotIn(wantedProbeSets);
    ResyncWithLoadedData(table);
    if (probes != nullptr)
        probes->SetRealtimeOutput(&m_Sync.GetProbeOutput());
    if (m_RealtimeLightingOverride ||
        (settings != nullptr && settings->GetGISettings().m_EnableRealtimeLightmaps))
    {
        QueueAllAlbedoUpdates();
        // All ones differs from the zero hash that stands for no environment and is not expected
        // from a real one, so the next UpdateEnvironment acts whatever the hash is.
        m_EnvironmentState[0] = m_EnvironmentState[1] = ~0ull;
    }
    if (settings != nullptr)
        BindRealtimeLightmaps(*settings, m_Sync);
}

// Asks for the albedo of the renderer's whole input system to be rendered anew, unlike
// UpdateRendererAlbedoColor, which applies one colour to the stored data. False means that the
// mapping does not know the renderer.
bool EnlightenRuntimeManager::QueueRendererAlbedoUpdate(int32_t rendererInstanceID)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr ||
        settings->GetEnlightenSceneMapping().GetRendererInformation(rendererInstanceID) == nullptr)
        return false;
    m_Sync.QueueAlbedoRequest(
        settings->GetEnlightenSceneMapping().GetRendererInputSystemHash(rendererInstanceID));
    return true;
}

void EnlightenRuntimeManager::QueueAllAlbedoUpdates()
{
    m_Sync.QueueAllAlbedoRequests();
}

uint8_t* EnlightenRuntimeManager::GetAtlasTexturePixels(const Hash128& systemGuid, int outputIndex,
                                                        AtlasTextureSet** set)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
    {
        if (set != nullptr)
            *set = nullptr;
        return nullptr;
    }
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenSystemInformation* system = mapping.GetSystemInformation(systemGuid);
    // The guid finds the system in the mapping, but its precomputed data is stored under the
    // separate radiosity hash. Missing data does not stop the request; it only goes without the
    // precomputed image.
    RadiosityData* data = system != nullptr ? m_DataStore.FindSystem(system->radiositySystemHash) : nullptr;
    return m_Atlases.GetAtlasTexturePixels(mapping, systemGuid, outputIndex,
                                           data != nullptr ? data->m_RGBXTexture : nullptr, set);
}

int EnlightenRuntimeManager::GetAtlasRowBytes(const Hash128& systemGuid)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? m_Atlases.GetAtlasRowBytes(settings->GetEnlightenSceneMapping(), systemGuid)
                               : 0;
}

// Keeps the list sorted and free of duplicates, so ten colour changes to one system before the
// next frame end in one issued update.
void EnlightenRuntimeManager::QueueAlbedoUpdate(const Hash128& systemGuid)
{
    auto at = std::lower_bound(m_AlbedoUpdates.begin(), m_AlbedoUpdates.end(), systemGuid, GIHashLess());
    if (at == m_AlbedoUpdates.end() || GIHashLess()(systemGuid, *at))
        m_AlbedoUpdates.insert(at, systemGuid);
}

bool EnlightenRuntimeManager::UpdateRendererAlbedoColor(Object* renderer, const ColorRGBAf& colour)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (renderer == nullptr || settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenRendererInformation* information =
        mapping.GetRendererInformation(renderer->GetInstanceID());
    // systemId indexes m_Systems, so a negative id or one past the end is turned away before the
    // access below.
    if (information == nullptr || information->systemId < 0 ||
        static_cast<size_t>(information->systemId) >= mapping.m_Systems.size())
        return false;
    const EnlightenSystemInformation& system = mapping.m_Systems[static_cast<size_t>(information->systemId)];
    RadiosityData* data = m_DataStore.FindSystem(system.radiositySystemHash);
    if (data == nullptr || !ApplyGIMaterialColour(*data, information->instanceHash, colour))
        return false;
    // Queued under the input hash, by which IssueAlbedoUpdate looks the system up, and not under
    // the radiosity hash used for the data.
    QueueAlbedoUpdate(system.inputSystemHash);
    return true;
}

namespace
{
const RadiosityData* FindMappedSystemData(GIDataStore& store, const Hash128& systemGuid)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const EnlightenSystemInformation* system =
        settings != nullptr ? settings->GetEnlightenSceneMapping().GetSystemInformation(systemGuid) : nullptr;
    return system != nullptr ? store.FindSystem(system->radiositySystemHash) : nullptr;
}
} // namespace

// Returns -1 when there is no data or workspace, which keeps that case apart from a count of 0.
int EnlightenRuntimeManager::GetInputLightingSampleCount(const Hash128& systemGuid)
{
    const RadiosityData* data = FindMappedSystemData(m_DataStore, systemGuid);
    if (data == nullptr || data->m_InputWorkspace == nullptr)
        return -1;
    return gikit::GetInputSampleCount(data->m_InputWorkspace);
}

bool EnlightenRuntimeManager::CopyInputLighting(const Hash128& systemGuid, std::vector<ColorRGBAf>& samples)
{
    const RadiosityData* data = FindMappedSystemData(m_DataStore, systemGuid);
    if (data == nullptr || data->m_InputWorkspace == nullptr || m_UpdateManager == nullptr)
        return false;
    float* buffer = nullptr;
    using CopyCommand =
        gikit::Enlighten::WorkerFunctionParameterCommand<gikit::Enlighten::CopyInputLightingBufferInfo>;
    // The worker stores its buffer through the address of a local variable, so the command must
    // have run before this function returns; the flush below sees to that.
    m_UpdateManager->EnqueueCommand(std::make_unique<CopyCommand>(
        &gikit::Enlighten::CopyInputLightingBuffer,
        gikit::Enlighten::CopyInputLightingBufferInfo{ToGuid(systemGuid), &buffer}));
    m_UpdateManager->FlushCommands();
    if (buffer == nullptr)
        return false;
    // Samples are appended to what the vector already holds, each with alpha 1. A negative count
    // reserves nothing extra and skips the loop.
    const int32_t count = gikit::GetInputSampleCount(data->m_InputWorkspace);
    samples.reserve(samples.size() + static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i)
    {
        float lighting[3];
        gikit::Enlighten::GetInputLightingValue(buffer, i, lighting);
        samples.emplace_back(lighting[0], lighting[1], lighting[2], 1.0f);
    }
    // The buffer filled for this command belongs to the caller and goes back to the kit's heap.
    gikit::Geo::GeoAlignedFree(buffer);
    return true;
}

bool EnlightenRuntimeManager::IssueAlbedoUpdate(const Hash128& systemGuid)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const EnlightenSystemInformation* system =
        settings != nullptr ? settings->GetEnlightenSceneMapping().GetSystemInformation(systemGuid) : nullptr;
    RadiosityData* data = system != nullptr ? m_DataStore.FindSystem(system->radiositySystemHash) : nullptr;
    return IssueGIAlbedoUpdate(data, systemGuid, m_UpdateManager);
}

void EnlightenRuntimeManager::IssueAlbedoUpdates()
{
    if (m_AlbedoUpdates.empty())
        return;
    for (const Hash128& guid : m_AlbedoUpdates)
    {
        // A failure is reported and not retried, since the whole list is cleared below.
        if (!IssueAlbedoUpdate(guid))
            ErrorString("Failed to issue albedo update.");
    }
    // Counts batches, not systems: five systems issued in one frame add one.
    ++m_AlbedoUpdateCounter;
    m_AlbedoUpdates.clear();
}

// A zero hash stands for no environment: settings are missing, realtime lightmaps are off, or the
// environment lighting mode is not 0.
Hash128 EnlightenRuntimeManager::GetEnvironmentHash() const
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const RenderSettings* render = GetRenderSettings();
    if (settings == nullptr || render == nullptr ||
        settings->GetGISettings().m_EnvironmentLightingMode != 0 ||
        !settings->GetGISettings().m_EnableRealtimeLightmaps)
        return Hash128();
    return ComputeGIEnvironmentHash(*render);
}

bool EnlightenRuntimeManager::CaptureEnvironment(int resolution, float* buffer)
{
    const RenderSettings* settings = GetRenderSettings();
    Material* skybox = settings != nullptr && settings->m_AmbientMode == kAmbientSkybox
                           ? settings->GetSkyboxMaterial()
                           : nullptr;
    // A skybox implies non-null settings, so the dereference holds. Other ambient modes, or a
    // missing material, fall through to the ambient fill, which is passed the settings even when
    // null.
    if (skybox != nullptr)
        return CaptureGIEnvironmentFromSkybox(*settings, *skybox, resolution, buffer);
    return FillGIEnvironmentFromAmbient(settings, resolution, buffer);
}

void EnlightenRuntimeManager::UpdateEnvironment()
{
    if (m_UpdateManager == nullptr)
        return;
    const Hash128 hash = GetEnvironmentHash();
    // An equal hash means this environment was already handled, so an unchanged scene costs only
    // the hash.
    if (hash.u64[0] == m_EnvironmentState[0] && hash.u64[1] == m_EnvironmentState[1])
        return;
    const gikit::Guid guid = kEnvironmentGuid;
    if (hash.u64[0] != 0 || hash.u64[1] != 0)
    {
        const size_t bytes = size_t(kGIEnvironmentResolution) * kGIEnvironmentResolution * 96;
        // The buffer is kept between captures and allocated anew only when the size differs.
        if (m_EnvironmentBufferSize != bytes)
        {
            gikit::FreeGILabel(m_EnvironmentBuffer);
            m_EnvironmentBuffer = static_cast<float*>(gikit::AllocateGILabel(bytes, 16));
            // A failed allocation records size 0, so the next changed hash tries again.
            m_EnvironmentBufferSize = m_EnvironmentBuffer != nullptr ? bytes : 0;
        }
        if (m_EnvironmentBuffer != nullptr &&
            CaptureEnvironment(kGIEnvironmentResolution, m_EnvironmentBuffer))
            m_UpdateManager->EnqueueUpdateEnvironment(guid, kGIEnvironmentResolution, m_EnvironmentBuffer);
        else
            m_UpdateManager->EnqueueRemoveEnvironment(guid);
    }
    else
        m_UpdateManager->EnqueueRemoveEnvironment(guid);
    m_UpdateManager->EnqueueMarkAllDirty();
    // Recorded even when the capture failed and the environment was removed, so no new capture is
    // tried until the hash changes or the state is reset.
    m_EnvironmentState[0] = hash.u64[0];
    m_EnvironmentState[1] = hash.u64[1];
}

// Renders the system's renderers into its albedo and emission textures, then converts those into
// the kit's buffers. A false result can come after some of them were already rewritten;
// ComputeSystemAlbedo then queues no update.
bool EnlightenRuntimeManager::UpdateSystemAlbedo(const Hash128& systemGuid, bool emission)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenSystemInformation* system = mapping.GetSystemInformation(systemGuid);
    RadiosityData* data = system != nullptr ? m_DataStore.FindSystem(system->radiositySystemHash) : nullptr;
    if (data == nullptr || data->GetAlbedoTextureData() == nullptr ||
        data->GetEmissionTextureData() == nullptr || data->GetAlbedoBuffer() == nullptr ||
        data->GetEmissiveBuffer() == nullptr || data->GetDynamicMaterialWorkspace() == nullptr ||
        data->m_AlbedoWorkspaceMaterialData == nullptr)
        return false;
    int width = 0;
    int height = 0;
    if (!gikit::Enlighten::GetAlbedoSize(data->m_RadSystemCore, &width, &height))
        return false;
    dynamic_array<GIMetaRenderer> renderers(kMemTempAlloc);
    const int index = mapping.GetSystemIndex(systemGuid);
    // A system's renderers lie next to each other in the mapping, so the first one and a count
    // describe them. An unknown system or one without renderers goes on with an empty list.
    const EnlightenRendererInformation* first = index >= 0 ? mapping.GetSystemFirstRenderer(index) : nullptr;
    const uint32_t count = first != nullptr ? mapping.GetSystemRendererCount(index) : 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const EnlightenRendererInformation& entry = first[i];
        const int32_t instanceID = entry.renderer.GetInstanceID();
        const Vector4f st = GetDynamicLightmapST(FindGIMeshRendererByID(instanceID), &entry);
        renderers.push_back(GIMetaRenderer{instanceID, {st.x, st.y, st.z, st.w}, {1.0f, 1.0f}, {0.0f, 0.0f}});
    }
    const size_t bytes = size_t(width) * size_t(height) * 4;
    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    scratch.resize_uninitialized(bytes);
    // The render is asked for at twice the size in each direction while scratch holds the single
    // size: for 64 x 32 that is 128 x 64 and 64 * 32 * 4 = 8192 bytes.
    if (!RenderGIAlbedo(width * 2, height * 2, renderers, scratch.data(), 1, 1, 1, data->m_ChartMap,
                        systemGuid))
        return false;
    // Copied out before the emission pass reuses scratch. Going through scratch also means that a
    // failed render leaves the stored texture as it was.
    std::memcpy(data->GetAlbedoTextureData(), scratch.data(), bytes);
    // Zeroed rather than left alone, because the conversion below reads this texture either way
    // and would pick up emission from an earlier pass.
    if (!emission)
        std::memset(data->GetEmissionTextureData(), 0, bytes);
    else
    {
        if (!RenderGIEmission(width * 2, height * 2, renderers, scratch.data(), 1, 1, 2, data->m_ChartMap,
                              systemGuid))
            return false;
        std::memcpy(data->GetEmissionTextureData(), scratch.data(), bytes);
    }
    using namespace gikit::Enlighten;
    const InputTextureDesc albedo{data->GetAlbedoTextureData(), width, height, width * 4,
                                  kTextureFormatRGBA8};
    if (!ConvertAlbedoTexture(albedo, data->GetDynamicMaterialWorkspace(),
                              data->m_AlbedoWorkspaceMaterialData, data->GetAlbedoBuffer()))
        return false;
    const InputTextureDesc emitted{data->GetEmissionTextureData(), width, height, width * 4,
                                   kTextureFormatEmissionRGBA8};
    return ConvertEmissionTexture(emitted, data->GetDynamicMaterialWorkspace(),
                                  data->m_AlbedoWorkspaceMaterialData, data->GetEmissiveBuffer());
}

void EnlightenRuntimeManager::ProcessAlbedoRequests()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const bool emission = m_RealtimeLightingOverride ||
                          (settings != nullptr && settings->GetGISettings().m_EnableRealtimeLightmaps);
    // A reference to the sync object's own list, so clearing it below empties the queue itself.
    std::vector<Hash128>& requests = m_Sync.GetAlbedoRequests();
    for (const Hash128& guid : requests)
        ComputeSystemAlbedo(guid, emission);
    requests.clear();
}

// Success hands the guid on to m_AlbedoUpdates, which IssueAlbedoUpdates drains later in the same
// UpdateFrame.
void EnlightenRuntimeManager::ComputeSystemAlbedo(const Hash128& systemGuid, bool emission)
{
    // A failed update drops the request.
    if (UpdateSystemAlbedo(systemGuid, emission))
        QueueAlbedoUpdate(systemGuid);
}
