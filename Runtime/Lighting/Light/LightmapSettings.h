#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/SphericalHarmonicsL2.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class AwakeAfterLoadQueue;
class LightProbes;
class Texture;
class Texture2D;

// GPU texture IDs of one lightmap: bound as "orvex_Lightmap" and
// "orvex_LightmapInd".
struct LightmapTextures
{
    int32_t lightmap = 0;
    int32_t indirectLightmap = 0;
};

// GPU texture IDs of the three realtime GI outputs of one system atlas, in
// the GI runtime's order: bound as "orvex_DynamicLightmap",
// "orvex_DynamicDirectionality" (directional modes) and "orvex_DynamicNormal"
// (separate mode).
struct RealtimeLightmapTextures
{
    int32_t textures[3] = {0, 0, 0};
};

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
    }
};

struct GISettings
{
    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    uint32_t m_EnvironmentLightingMode = 0;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    static const char* GetTypeString() { return "GISettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Directional modes of the lightmaps.
enum LightmapsMode : int32_t
{
    kLightmapsModeNonDirectional = 0,
    kLightmapsModeCombinedDirectional = 1,
    kLightmapsModeSeparateDirectional = 2,
};

// The most lightmaps a scene set can hold; 0xFFFE and 0xFFFF are reserved
// renderer indices.
constexpr int32_t kMaxLightmaps = 65533;

// The scene's lightmapping at run time: the lightmaps, the light probes, the
// directional mode, the GI settings and the GI scene mapping, and the GPU
// texture IDs the render loops bind. Every scene file carries one; the
// current one sits in game-manager slot 25. Additive loads merge a scene's
// lightmaps, GI systems and light probes into the current settings and
// renumber its renderers; unloads cut them out again.
//
// Main thread only; during rendering the render code only reads.
class LightmapSettings : public LevelGameManager
{
public:
    static constexpr int kClassID = 157;

    LightmapSettings(MemoryLabel label, CreationMode mode);
    ~LightmapSettings() override;

    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;
    static void RegisterClass();

    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }
    const EnlightenSceneMapping& GetEnlightenSceneMapping() const { return m_EnlightenSceneMapping; }
    const GISettings& GetGISettings() const { return m_GISettings; }

    // Light probes, resolved with loading on demand; null when unresolved.
    LightProbes* GetLightProbes() const;
    bool HasLightProbes() const;
    bool HasLightProbeTetrahedra() const;
    // The probe light at a position from the remembered cell (updated, -1
    // for none), and one probe's light; both scale the realtime GI part by
    // m_IndirectOutputScale. Zero light without probes.
    void GetInterpolatedLightProbe(const Vector3f& position, int32_t& tetrahedronHint,
                                   SphericalHarmonicsL2& out) const;
    bool GetBakedLightProbe(uint32_t probeIndex, SphericalHarmonicsL2& out) const;

    // "orvex_Lightmap_HDR": the decode values of the first lightmap's encoding.
    Vector4f GetLightmapDecodeValues() const;

    // Texture tables: past the end, the default (all zero) entries.
    const LightmapTextures& GetLightmapTextures(size_t index) const;
    const RealtimeLightmapTextures& GetRealtimeLightmapTextures(size_t atlasIndex) const;
    size_t GetLightmapTextureCount() const { return m_LightmapTextureCount; }
    size_t GetRealtimeLightmapTextureCount() const { return m_RealtimeLightmapTextureCount; }
    void RebuildLightmapTextures();
    void SetRealtimeLightmapTextures(const RealtimeLightmapTextures* entries, size_t count);

    // Scene bookkeeping of the scene hooks.
    void AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps);
    IndexShift RemoveSceneLightmaps(int32_t sceneHandle);
    void ResetSceneRanges(int32_t sceneHandle);
    // Merges the settings found among an additively loaded scene's objects.
    void MergeAdditiveScene(int32_t sceneHandle, const AwakeAfterLoadQueue& loadedObjects);

    PPtr<LightProbes> m_LightProbes;
    dynamic_array<LightmapData> m_Lightmaps;
    dynamic_array<SceneRange> m_LightmapSceneRanges;
    int32_t m_LightmapsMode = kLightmapsModeCombinedDirectional;
    GISettings m_GISettings;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    int32_t m_RuntimeCPUUsage = 25;

private:
    void FreeTextureTables();

    LightmapTextures* m_LightmapTextures = nullptr;
    uint32_t m_LightmapTextureCount = 0;
    RealtimeLightmapTextures* m_RealtimeLightmapTextures = nullptr;
    uint32_t m_RealtimeLightmapTextureCount = 0;
    LightmapTextures m_DefaultLightmapTextures;
    RealtimeLightmapTextures m_DefaultRealtimeLightmapTextures;
};

// The settings in game-manager slot 25. The first assumes a scene is loaded.
LightmapSettings& GetLightmapSettings();
LightmapSettings* GetLightmapSettingsPtr();
// The GI settings of the current lightmap settings (the defaults without any).
const GISettings& GetGISettings();
// The light probes of the current lightmap settings; null without settings
// or probes.
LightProbes* GetLightProbes();
// (5, 1/2.2, 0, 0) in gamma, else (5, 1, 0, 0): "orvex_DynamicLightmap_HDR".
Vector4f GetRealtimeLightmapDecodeValues();
// The texture's GPU ID, the built-in black texture's for null.
int32_t GetTextureIDOrBlack(Texture* texture);
// The first settings of the loaded objects' game-manager bucket, or null.
LightmapSettings* FindLoadedLightmapSettings(const AwakeAfterLoadQueue& loadedObjects);

// Scene hooks, registered at start-up in the scene-loaded and scene-unloaded
// lists of the global callbacks.
void LightmapSettingsOnSceneLoaded(int sceneHandle, void* loadedObjects, int loadMode);
void LightmapSettingsOnSceneUnloaded(int sceneHandle);
void InitializeLightmapSettingsHooks(void* userData);
void CleanupLightmapSettingsHooks(void* userData);
