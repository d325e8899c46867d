#pragma once

// TileMap: a large grid of sprites of one collection, kept in layers of
// chunks with a shared grid of corner colours, and built into a render root
// with one game object per layer and one per chunk (mesh filter, mesh
// renderer, colliders). Builds happen when a loaded map has no render data,
// on Build, and on leaving edit mode; a build only remakes the chunks whose
// tiles or colours changed unless all are asked for or the collection
// changed. Map sizes are checked when the map lays out its layers: chunk
// sizes below 1 or more than kMaxTileCells cells are refused with an error,
// and such a map keeps no layers. Tile and colour access outside the map's
// grid logs an error and stores nothing. Main thread only.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"
#include "scripts/SpriteKit/TileMap/TileLayer.h"
#include "scripts/SpriteKit/TileMap/TileMapData.h"

#include <vector>

namespace sprite_kit
{
class TileMap : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TileMap, OrvexEngine::MonoBehaviour)
public:
    using InstanceList = zembla::List<zembla::Ref<PrefabInstanceRecord>>;
    // Per layer index: -1 for a layer without a layer object, else its activeSelf.
    using ActiveStates = std::vector<int8_t>;

    static constexpr const char* kRenderRootSuffix = " Render Data";
    static constexpr const char* kChunkNamePrefix = "Chunk ";
    static constexpr const char* kChunkNameSeparator = " ";
    static constexpr const char* kPrefabHoldingRootName = "Prefab Holding Root";

    void Ctor();

    // ---- accessors ----
    zembla::Ref<zorpSpriteCollectionData> get_SpriteCollection() { return spriteCollection; }
    void set_SpriteCollection(zembla::Ref<zorpSpriteCollectionData> value) { spriteCollection = value; }
    zembla::Ref<zorpSpriteCollectionData> get_EffectiveSpriteCollection();
    bool get_InEditMode() { return inEditMode; }
    ArrayRef<zembla::Ref<TileLayer>> get_Layers() { return layers; }
    void set_Layers(ArrayRef<zembla::Ref<TileLayer>> value) { layers = value; }
    zembla::Ref<VertexColorGrid> get_VertexColors() { return vertexColors; }
    void set_VertexColors(zembla::Ref<VertexColorGrid> value) { vertexColors = value; }
    zembla::Ref<OrvexEngine::GameObject> get_PrefabHoldingRoot() { return prefabHoldingRoot; }
    void set_PrefabHoldingRoot(zembla::Ref<OrvexEngine::GameObject> value) { prefabHoldingRoot = value; }
    zembla::Ref<InstanceList> get_PrefabInstances() { return prefabInstances; }
    int32_t GetPrefabInstanceCount();
    void GetPrefabInstance(int32_t i, int32_t& x, int32_t& y, int32_t& layer,
                           zembla::Ref<OrvexEngine::GameObject>& instance);
    void SetPrefabInstances(const std::vector<int32_t>& xs, const std::vector<int32_t>& ys,
                            const std::vector<int32_t>& layerIndices,
                            const std::vector<zembla::Ref<OrvexEngine::GameObject>>& instances);
    bool UsesSpriteCollection(zembla::Ref<zorpSpriteCollectionData> collection);
    zembla::Ref<TileProperties> GetTilePropertiesForTileId(int32_t id);

    // ---- tiles and colours (a layer index out of range reads -1 or 0 and
    // writes nothing; so does a cell outside the chunk grid, with an error) ----
    int32_t GetTile(int32_t x, int32_t y, int32_t layer);
    int32_t GetTileFlags(int32_t x, int32_t y, int32_t layer);
    void SetTile(int32_t x, int32_t y, int32_t layer, int32_t id);
    void SetTileFlags(int32_t x, int32_t y, int32_t layer, int32_t flags);
    void ClearTile(int32_t x, int32_t y, int32_t layer);
    // Corners 0..width by 0..height; without a grid a read answers white and a
    // write makes the grid first.
    OrvexEngine::Color GetColor(int32_t x, int32_t y);
    void SetColor(int32_t x, int32_t y, OrvexEngine::Color color);

    // ---- queries, in the map transform's space with the asset's tile size
    // and origin (a staggered map picks diamonds) ----
    // Fractional tile coordinates of a world position; whether they lie in the map.
    bool GetTileFracAtPosition(Vector3 position, float& fx, float& fy);
    // The fractional coordinates truncated toward zero; the same flag.
    bool GetTileAtPosition(Vector3 position, int32_t& x, int32_t& y);
    // The world position of the tile's origin corner.
    Vector3 GetTilePosition(int32_t x, int32_t y);
    // The sprite id under the position in the layer; -1 for none.
    int32_t GetTileIdAtPosition(Vector3 position, int32_t layer);
    // The corner colours lerped at the position: white without a colour
    // grid, the grid's clear colour where no colour is stored.
    OrvexEngine::Color GetInterpolatedColorAtPosition(Vector3 position);

    // ---- building ----
    void Awake();
    void Build() { Build(TileMapBuildOptions::OnlyChanged); }
    void ForceBuild() { Build(TileMapBuildOptions::RebuildAll); }
    void Build(TileMapBuildOptions options);
    void EndEditMode();
    void OnDestroy();
    void SetHoldingRootActive(bool active);
    void DestroyMesh(zembla::Ref<OrvexEngine::Mesh> mesh);
    void TouchMesh(zembla::Ref<OrvexEngine::Mesh> mesh);

    // Pairs layers with the asset's layer settings by key; whether the number
    // of non-empty layers changed. Refuses sizes the map cannot store (an
    // error, no layers) and then answers false.
    static bool SyncLayers(TileMap* map);
    static void CreateRenderData(TileMap* map, bool editMode, const ActiveStates& activeStates);
    static Vector3 TileToLocalOffset(TileMap* map, int32_t x, int32_t y);

    zembla::Ref<zembla::String> authoringText;
    zembla::Ref<TileMapAsset> mapAsset;
    zembla::Ref<OrvexEngine::GameObject> renderRoot;
    zembla::Ref<zorpSpriteCollectionData> spriteCollection;
    int32_t spriteCollectionKey;
    int32_t width;
    int32_t height;
    int32_t chunkWidth;
    int32_t chunkHeight;
    ArrayRef<zembla::Ref<TileLayer>> layers;
    zembla::Ref<VertexColorGrid> vertexColors;
    zembla::Ref<OrvexEngine::GameObject> prefabHoldingRoot;
    zembla::Ref<InstanceList> prefabInstances;
    bool inEditMode;
    int64_t reservedReference;

private:
    TileLayer* LayerAt(int32_t layer);
    // The layer when the cell lies in the map's chunk grid; else an error.
    TileLayer* LayerForCell(int32_t x, int32_t y, int32_t layer);
    bool CornerInMap(int32_t x, int32_t y);
    // Sizes the map cannot store: an error, and the map drops its layers.
    bool RefuseUnstorableSizes();
};

// The collider and prefab stages of a build.
void BuildColliders3D(TileMap* map, bool rebuildAll);
void BuildColliders2D(TileMap* map, bool rebuildAll);
void SpawnPrefabs(TileMap* map, bool rebuildAll);
void ClearChunkChildren(TileMap* map);
} // namespace sprite_kit
