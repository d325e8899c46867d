#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Hashing/Hash128.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

class BaseRenderer;

// Which loaded scene owns which run of an array (the GI systems of the
// mapping, the lightmaps of the lightmap settings).
struct SceneRange
{
    int32_t sceneHandle = 0;
    int32_t first = 0;
    int32_t count = 0;
};

// An index shift to apply to renderer indices after a scene's run was cut
// out: indices at or above the threshold move by the delta.
struct IndexShift
{
    uint32_t threshold = 0xFFFFFFFFu;
    int32_t delta = 0;
};

// Index of the first range of the scene in list order, -1 when none.
int FindSceneRange(const dynamic_array<SceneRange>& ranges, int32_t sceneHandle);
void AddSceneRange(dynamic_array<SceneRange>& ranges, int32_t sceneHandle, int32_t first, int32_t count);
// With a count of 0 the list is left as it is.
void SetSingleSceneRange(dynamic_array<SceneRange>& ranges, int32_t sceneHandle, int32_t count);

struct EnlightenRendererInformation
{
    PPtr<Object> renderer;
    Vector4f dynamicLightmapSTInSystem{1.0f, 1.0f, 0.0f, 0.0f};
    int32_t systemId = 0;
    Hash128 instanceHash;

    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderer, "renderer");
        transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem", kVectorFieldFlag);
        transfer.Transfer(systemId, "systemId");
        transfer.Transfer(instanceHash, "instanceHash");
    }
};

struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0;
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;

    static const char* GetTypeString() { return "EnlightenSystemInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(rendererIndex, "rendererIndex");
        transfer.Transfer(rendererSize, "rendererSize");
        transfer.Transfer(atlasIndex, "atlasIndex");
        transfer.Transfer(atlasOffsetX, "atlasOffsetX");
        transfer.Transfer(atlasOffsetY, "atlasOffsetY");
        transfer.Transfer(inputSystemHash, "inputSystemHash");
        transfer.Transfer(radiositySystemHash, "radiositySystemHash");
    }
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;

    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(atlasSize, "atlasSize");
        transfer.Transfer(atlasHash, "atlasHash");
        transfer.Transfer(firstSystemId, "firstSystemId");
    }
};

struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;

    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstSystemId, "firstSystemId");
        transfer.Transfer(numChunksInX, "numChunksInX");
        transfer.Transfer(numChunksInY, "numChunksInY");
    }
};

// The table tying a scene's renderers to the precomputed realtime GI: the
// renderers of each GI system, the atlas each system is packed into, the
// terrain chunk systems and the hashes of the systems and probe sets. Lives
// in the lightmap settings and is serialized with them; additive loads append
// a scene's mapping and unloads cut it out again, the scene ranges recording
// which systems belong to which scene.
//
// Data read from a file is checked after every read: a mapping whose indices
// leave its arrays is logged and emptied, so that every lookup and scene
// operation stays inside the arrays. Main thread only.
class EnlightenSceneMapping
{
public:
    typedef std::pair<int32_t, uint32_t> RendererIndexEntry;

    EnlightenSceneMapping();

    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Lookups.
    const EnlightenRendererInformation* GetRendererInformation(int32_t rendererInstanceID) const;
    Hash128 GetRendererInputSystemHash(int32_t rendererInstanceID) const;
    int GetSystemIndex(const Hash128& inputSystemHash) const;
    const EnlightenSystemInformation* GetSystemInformation(const Hash128& inputSystemHash) const;
    const EnlightenRendererInformation* GetSystemFirstRenderer(int systemIndex) const;
    uint32_t GetSystemRendererCount(int systemIndex) const;
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation* system) const;
    const EnlightenSystemAtlasInformation* GetSystemAtlasByHash(const Hash128& inputSystemHash) const;
    void GetRadiositySystemHashes(dynamic_array<Hash128>& hashes) const;
    bool GetTerrainChunkSystems(int32_t terrainInstanceID, int32_t* firstSystem,
                                int32_t* numChunksInX = nullptr, int32_t* numChunksInY = nullptr) const;
    bool GetTerrainChunkCounts(int32_t* numChunksInX, int32_t* numChunksInY,
                               const Hash128& inputSystemHash) const;
    bool GetTerrainChunkUVScaleOffset(Vector4f* scaleOffset, int32_t terrainInstanceID,
                                      const Hash128& inputSystemHash) const;
    int FindSceneRange(int32_t sceneHandle) const { return ::FindSceneRange(m_SceneRanges, sceneHandle); }

    // Changes.
    void ResetSceneRange(int32_t sceneHandle);
    void AddScene(int32_t sceneHandle, const EnlightenSceneMapping& other);
    IndexShift RemoveScene(int rangeIndex);
    void RebuildRendererIndex();
    void Clear();

    // False, with one error naming the owner and the field, when an index
    // leaves its array; the mapping is then emptied.
    bool ValidateAfterRead(const char* owner);

    size_t GetSystemCount() const { return m_Systems.size(); }
    size_t GetAtlasCount() const { return m_SystemAtlases.size(); }

    dynamic_array<EnlightenRendererInformation> m_Renderers;
    dynamic_array<EnlightenSystemInformation> m_Systems;
    dynamic_array<Hash128> m_Probesets;
    dynamic_array<SceneRange> m_SceneRanges;
    dynamic_array<EnlightenSystemAtlasInformation> m_SystemAtlases;
    dynamic_array<EnlightenTerrainChunksInformation> m_TerrainChunks;

private:
    const EnlightenSystemInformation* SystemAt(int32_t index) const;
    const EnlightenRendererInformation*
    TerrainRenderer(const EnlightenTerrainChunksInformation& terrain) const;

    std::vector<RendererIndexEntry> m_RendererIndex;
};

template <class TransferFunction> void EnlightenSceneMapping::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Renderers, "m_Renderers");
    transfer.Transfer(m_Systems, "m_Systems");
    transfer.Transfer(m_Probesets, "m_Probesets");
    transfer.Transfer(m_SystemAtlases, "m_SystemAtlases");
    transfer.Transfer(m_TerrainChunks, "m_TerrainChunks");
    if constexpr (TransferFunction::kIsReading)
        RebuildRendererIndex();
}

// The renderer's realtime-lightmap scale-offset inside its system; for a
// statically batched renderer composed with the inverse of the renderer's
// own realtime scale-offset. Without an entry: the identity (1, 1, 0, 0).
Vector4f GetDynamicLightmapST(const BaseRenderer* renderer, const EnlightenRendererInformation* entry);
