#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Platform/GIKit/GIUpdateManager.h"
#include "Runtime/Lighting/GI/AtlasTextureSet.h"
#include "Runtime/Lighting/GI/AtlasedSystem.h"
#include "Runtime/Lighting/GI/GIDataStore.h"
#include "Runtime/Lighting/GI/GIHashSet.h"
#include "Runtime/Lighting/GI/GISystemSync.h"
#include "Runtime/Lighting/GI/GISystemTextures.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

class HLRTThreadGroup;

// Drives the realtime GI over the kit: owns the update manager and its thread
// group, the loaded GI data, the live systems and probe sets and the atlas
// textures, and runs the per-frame update. Main thread; the kit's threads
// are reached only through the update manager's queued commands.
class EnlightenRuntimeManager final : public IEnlighten, public IGIAtlasPixelSource
{
public:
    explicit EnlightenRuntimeManager(unsigned processorCount);
    ~EnlightenRuntimeManager();
    EnlightenRuntimeManager(const EnlightenRuntimeManager&) = delete;
    EnlightenRuntimeManager& operator=(const EnlightenRuntimeManager&) = delete;

    // The GI folder of the scene (its own path at build index -1, else its
    // build index's path) and a sync with it.
    void LoadSceneGIData(int32_t sceneHandle) override;
    void SyncSceneGIData(const char* dataFolder) override;
    bool QueueRendererAlbedoUpdate(int32_t rendererInstanceID) override;
    void QueueAllAlbedoUpdates() override;
    // The colour becomes the emission colour of the renderer's material
    // instance in its system at once; the system is handed to the kit this
    // frame. False when the renderer is not mapped or its data not loaded.
    bool UpdateRendererAlbedoColor(Object* renderer, const ColorRGBAf& colour) override;
    // The system's albedo and emission to the kit; false without its data.
    bool IssueAlbedoUpdate(const Hash128& systemGuid);
    // Renders the system's albedo (and its emission, or none) through the
    // meta pass into its albedo and emission images and converts them into
    // its kit buffers; false when a step failed.
    bool UpdateSystemAlbedo(const Hash128& systemGuid, bool emission);
    // Every requested system whose albedo could be computed goes to the kit
    // this frame; the requests are emptied.
    void ProcessAlbedoRequests();
    // The system's albedo (and emission when on) updated, then queued for the next upload.
    void ComputeSystemAlbedo(const Hash128& systemGuid, bool emission);
    // Systems handed to the kit next frame, sorted, unique.
    const std::vector<Hash128>& GetAlbedoUpdateQueue() const { return m_AlbedoUpdates; }
    uint32_t GetAlbedoUpdateCounter() const { return m_AlbedoUpdateCounter; }

    // The light reaching each input sample of the system, copied through
    // the kit's worker: one colour a sample (alpha 1) appended to `samples`;
    // false (nothing appended) when the system is not mapped, has no loaded
    // input workspace or there is no update manager.
    bool CopyInputLighting(const Hash128& systemGuid, std::vector<ColorRGBAf>& samples);
    // The system's input sample count; -1 when the system or its input
    // workspace is unknown.
    int GetInputLightingSampleCount(const Hash128& systemGuid);

    void UpdateFrame();
    // The environment captured again and given to the kit when its hash
    // changed, removed from the kit while nothing lights it.
    void UpdateEnvironment();
    // Zero unless the GI settings take the environment from the scene's
    // ambient light (mode 0) and realtime lightmaps are on.
    Hash128 GetEnvironmentHash() const;
    // Fills the buffer (resolution squared texels a face) from the ambient
    // light, a skybox material drawn through the device; false when it
    // cannot.
    bool CaptureEnvironment(int resolution, float* buffer);
    const float* GetEnvironmentBuffer() const { return m_EnvironmentBuffer; }
    // The frame's realtime lights against the last frame's: lights whose
    // state hash disappeared are removed from the kit, new ones sent.
    void UpdateLights();
    // Made on first use; the same table for every light command.
    const gikit::Enlighten::LightFalloffTable* GetLightFalloffTable();
    size_t GetLightSetSize() const { return m_LightSet.Size(); }
    // The CPU share of the current lightmap settings (25 without) of the
    // processors, at least one.
    int GetWorkerThreadCount(unsigned processorCount) const;
    void RecreateUpdateManager();
    void SyncWorkerProperties(bool force);
    void ClearAll();

    // IGIAtlasPixelSource, for the atlased systems.
    uint8_t* GetAtlasTexturePixels(const Hash128& systemGuid, int outputIndex,
                                   AtlasTextureSet** set) override;
    int GetAtlasRowBytes(const Hash128& systemGuid) override;

    void SetSynchronousUpdate(bool synchronous) { m_SynchronousUpdate = synchronous; }
    HLRTManager* GetUpdateManager() const { return m_UpdateManager; }
    int GetWorkerThreadCountInUse() const { return m_WorkerThreadCount; }
    uint64_t GetUpdateCount() const { return m_UpdateCount; }
    uint32_t GetOutputTextureCounter() const { return m_OutputTextureCounter; }
    const gikit::Enlighten::UpdateManagerWorkerProperties& GetWorkerProperties() const
    {
        return m_WorkerProperties;
    }
    // How many times the worker properties were sent.
    uint32_t GetWorkerPropertiesSendCount() const { return m_WorkerPropertiesSends; }
    GIDataStore& GetDataStore() { return m_DataStore; }
    GISystemSync& GetSystemSync() { return m_Sync; }
    GIAtlasTextures& GetAtlasTextures() { return m_Atlases; }

private:
    void DestroyUpdateManager();
    void ResyncWithLoadedData(const std::map<Hash128, int32_t, GIHashLess>& firstProbe);
    static std::map<Hash128, int32_t, GIHashLess> MakeProbeSetTable();
    void QueueAlbedoUpdate(const Hash128& systemGuid);
    void IssueAlbedoUpdates();

    bool m_SynchronousUpdate = false;
    uint32_t m_AlbedoUpdateCounter = 0;
    std::vector<Hash128> m_AlbedoUpdates;
    uint32_t m_OutputTextureCounter = 0;
    GIDataStore m_DataStore;
    int m_WorkerThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    HLRTThreadGroup* m_ThreadGroup = nullptr;
    gikit::Enlighten::UpdateManagerWorkerProperties m_WorkerProperties;
    OrvexGPUTextureAllocator m_TextureAllocator;
    GISystemSync m_Sync{m_DataStore};
    GIAtlasTextures m_Atlases;
    uint64_t m_EnvironmentState[2] = {0, 0};
    float* m_EnvironmentBuffer = nullptr;
    size_t m_EnvironmentBufferSize = 0;
    // The lights given to the kit: their state hashes and instance IDs.
    GIHashSet m_LightSet;
    std::map<Hash128, int32_t, GIHashLess> m_LightIDs;
    std::unique_ptr<gikit::Enlighten::LightFalloffTable> m_LightFalloffTable;
    bool m_RealtimeLightingOverride = false;
    bool m_UploadOutputTextures = true;
    uint64_t m_UpdateCount = 0;
    unsigned m_ProcessorCount;
    uint32_t m_WorkerPropertiesSends = 0;
};
