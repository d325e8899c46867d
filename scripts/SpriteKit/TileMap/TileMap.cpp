/*
 * Keeps a tile map's layers, corner colours and settings, and turns them into engine objects. Tile
 * access finds the layer, checks the cell and leaves storage to the layer. A build pairs layers
 * with the asset's settings, makes or refreshes the render root, layer and chunk objects, then
 * runs the mesh stage and, outside edit mode, the collider and prefab stages. It ends by clearing
 * the dirty flags and recording the collection's build stamp, which Awake and the next Build
 * compare to decide whether everything must be rebuilt.
 */
#include "scripts/SpriteKit/TileMap/TileMap.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteKit/TileMap/RenderMeshBuilder.h"
#include "scripts/SpriteKit/TileMap/TileMapBuildUtil.h"

#include <string>

namespace sprite_kit
{
using OrvexEngine::Color;
using OrvexEngine::GameObject;
using zembla::Array;
using zembla::Ref;
using zembla::String;

namespace
{
// LogMapError starts its messages with this too and puts the map's name after it, so the tails
// below begin with the closing quote.
constexpr const char* kEditModeStart = "Tile map \"";
constexpr const char* kEditModeEnd = "\" was saved in edit mode; leaving edit mode and rebuilding it";
constexpr const char* kSizesRefused =
    "\" refused: its chunks must be at least 1 x 1 tiles and its chunk grid at most "
    "1048576 cells (map ";
constexpr const char* kCellOutside = "\": tile outside the map: ";
constexpr const char* kCornerOutside = "\": colour corner outside the map: ";

// The engine's two editor platform codes.
bool IsEditorPlatform(int32_t platform)
{
    return platform == 0 || platform == 7;
}

void LogMapError(TileMap* map, const std::string& text)
{
    OrvexEngine::Debug::LogError(String::FromUtf8(kEditModeStart + NameOf(map) + text).AsObject(),
                                 Ref<OrvexEngine::Object>(map));
}

std::string CellText(int32_t x, int32_t y)
{
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// Out of line: the cell look-ups around it stay small.
[[gnu::noinline]] void LogCellOutside(TileMap* map, int32_t x, int32_t y)
{
    LogMapError(map, kCellOutside + CellText(x, y));
}
} // namespace

// The default sizes make 128 / 32 = 4 by 4 chunks. Layers and the colour grid are left out here
// and made by SyncLayers, so code that can run before the first build must accept null for both.
void TileMap::Ctor()
{
    authoringText = String::Empty();
    width = 128;
    height = 128;
    chunkWidth = 32;
    chunkHeight = 32;
    prefabInstances = zembla::New<InstanceList>();
}

// ---- accessors ----

Ref<zorpSpriteCollectionData> TileMap::get_EffectiveSpriteCollection()
{
    return spriteCollection == nullptr ? nullptr : spriteCollection->Effective();
}

int32_t TileMap::GetPrefabInstanceCount()
{
    return prefabInstances == nullptr ? 0 : prefabInstances->get_Count();
}

// The index must lie below GetPrefabInstanceCount, which answers 0 when there is no list.
void TileMap::GetPrefabInstance(int32_t i, int32_t& x, int32_t& y, int32_t& layer, Ref<GameObject>& instance)
{
    Ref<PrefabInstanceRecord> record = prefabInstances->get_Item(i);
    x = record->x;
    y = record->y;
    layer = record->layer;
    instance = record->instance;
}

// The lists run in parallel and the length of instances decides how many records are made; extra
// entries in the other lists are ignored. The new list replaces the old one only at the end, so a
// raise halfway leaves the old records in place.
void TileMap::SetPrefabInstances(const std::vector<int32_t>& xs, const std::vector<int32_t>& ys,
                                 const std::vector<int32_t>& layerIndices,
                                 const std::vector<Ref<GameObject>>& instances)
{
    const int32_t count = static_cast<int32_t>(instances.size());
    Ref<InstanceList> records = zembla::New<InstanceList>(count);
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<PrefabInstanceRecord> record = zembla::New<PrefabInstanceRecord>();
        // A shorter list than the instances raises, as an index out of range.
        if (static_cast<size_t>(i) >= xs.size() || static_cast<size_t>(i) >= ys.size() ||
            static_cast<size_t>(i) >= layerIndices.size())
            zembla::RaiseIndexOutOfRangeException();
        record->x = xs[static_cast<size_t>(i)];
        record->y = ys[static_cast<size_t>(i)];
        record->layer = layerIndices[static_cast<size_t>(i)];
        record->instance = instances[static_cast<size_t>(i)];
        records->Add(record);
    }
    prefabInstances = records;
}

// Compares by identity, against both the assigned collection and the one it resolves to. Without
// an assigned collection the answer is false even for a null argument.
bool TileMap::UsesSpriteCollection(Ref<zorpSpriteCollectionData> collection)
{
    if (spriteCollection == nullptr)
        return false;
    return collection.Get() == spriteCollection.Get() ||
           collection.Get() == spriteCollection->Effective().Get();
}

// Needs the map asset to be set. An id outside the asset's property array, such as -1 for no tile,
// gives null.
Ref<TileProperties> TileMap::GetTilePropertiesForTileId(int32_t id)
{
    return mapAsset->GetTilePropertiesForSprite(id);
}

// ---- tiles and colours ----

TileLayer* TileMap::LayerAt(int32_t layer)
{
    // Layers are null before the first layout and after refused sizes. A slot of the array may be
    // null as well, so callers test the result in every case.
    if (layers == nullptr || layer < 0 || layer >= layers->Length())
        return nullptr;
    return (*layers)[layer].Get();
}

// A missing layer is answered silently, while a cell outside the grid of an existing layer is
// logged. The result is a borrowed pointer; the layers array keeps the object alive.
TileLayer* TileMap::LayerForCell(int32_t x, int32_t y, int32_t layer)
{
    TileLayer* tiles = LayerAt(layer);
    if (tiles == nullptr)
        return nullptr;
    if (!tiles->IsInChunkGrid(x, y))
    {
        LogCellOutside(this, x, y);
        return nullptr;
    }
    return tiles;
}

int32_t TileMap::GetTile(int32_t x, int32_t y, int32_t layer)
{
    TileLayer* tiles = LayerForCell(x, y, layer);
    return tiles == nullptr ? kEmptyTile : tiles->GetTile(x, y);
}

int32_t TileMap::GetTileFlags(int32_t x, int32_t y, int32_t layer)
{
    TileLayer* tiles = LayerForCell(x, y, layer);
    return tiles == nullptr ? 0 : tiles->GetTileFlags(x, y);
}

void TileMap::SetTile(int32_t x, int32_t y, int32_t layer, int32_t id)
{
    if (TileLayer* tiles = LayerForCell(x, y, layer))
        tiles->SetTileInGrid(x, y, id);
}

void TileMap::SetTileFlags(int32_t x, int32_t y, int32_t layer, int32_t flags)
{
    if (TileLayer* tiles = LayerForCell(x, y, layer))
        tiles->SetTileFlags(x, y, flags);
}

void TileMap::ClearTile(int32_t x, int32_t y, int32_t layer)
{
    if (TileLayer* tiles = LayerForCell(x, y, layer))
        tiles->ClearTile(x, y);
}

// Corners run one further than tiles: a map 128 tiles wide has corners 0 to 128, hence the
// inclusive upper bounds. The sizes are tested first so that SetColor does not make a grid from
// sizes the map cannot store.
bool TileMap::CornerInMap(int32_t x, int32_t y)
{
    if (TileGridSizesValid(width, height, chunkWidth, chunkHeight) && x >= 0 && y >= 0 && x <= width &&
        y <= height)
        return true;
    LogMapError(this, kCornerOutside + CellText(x, y));
    return false;
}

Color TileMap::GetColor(int32_t x, int32_t y)
{
    if (!CornerInMap(x, y))
        return vertexColors == nullptr ? Color::get_white() : vertexColors->clearColor;
    return vertexColors == nullptr ? Color::get_white() : vertexColors->GetColor(x, y);
}

void TileMap::SetColor(int32_t x, int32_t y, Color color)
{
    if (!CornerInMap(x, y))
        return;
    // Only a write makes the grid here; reads leave it absent and answer white.
    if (vertexColors == nullptr)
        vertexColors = zembla::New<VertexColorGrid>(width, height, chunkWidth, chunkHeight);
    vertexColors->SetColor(x, y, color);
}

// ---- building ----

void TileMap::Awake()
{
    // Refused sizes have just dropped the layers, so there is nothing left to build from.
    if (RefuseUnstorableSizes())
        return;
    Ref<zorpSpriteCollectionData> data = get_EffectiveSpriteCollection();
    // The stamp must equal the one recorded by the last full pass through Build: a key of 5
    // against a stamp of 6 means outdated. A collection with PNG textures counts as outdated on
    // every load, even with equal stamps. Without a collection there is nothing to compare, so the
    // map counts as up to date.
    const bool upToDate =
        data == nullptr || (data->buildStamp == spriteCollectionKey && !data->usesPngTextures);
    if (!IsEditorPlatform(OrvexEngine::Application::get_platform()))
    {
        if (inEditMode)
        {
            OrvexEngine::Debug::LogError(
                String::FromUtf8(kEditModeStart + NameOf(this) + kEditModeEnd).AsObject(),
                Ref<OrvexEngine::Object>(this));
            // EndEditMode already does a full rebuild, so the staleness test below is not needed
            // after it.
            EndEditMode();
            return;
        }
        if (!upToDate)
        {
            Build(TileMapBuildOptions::RebuildAll);
            return;
        }
    }
    else if (!upToDate || (OrvexEngine::Application::get_isPlaying() && inEditMode))
    {
        // In the editor an outdated map takes this path even when it is not in edit mode:
        // EndEditMode rebuilds everything and also removes the prefab holding root.
        EndEditMode();
        return;
    }
    // Both platform paths arrive here only with an up-to-date map, so a build is needed just when
    // the render data was never made or not kept.
    if (spriteCollection != nullptr && mapAsset != nullptr && renderRoot == nullptr)
        Build(TileMapBuildOptions::RebuildAll);
}

void TileMap::Build(TileMapBuildOptions options)
{
    if (mapAsset == nullptr || spriteCollection == nullptr)
        return;
    const int32_t spriteCount = spriteCollection->get_SpriteCount();
    // The asset holds one prefab slot per sprite, indexed alike. When the sprite count goes from
    // 10 to 12, the first 10 prefabs are kept and 2 empty slots follow; from 10 to 8, the last 2
    // are dropped.
    if (mapAsset->tilePrefabs == nullptr || mapAsset->tilePrefabs->Length() != spriteCount)
    {
        ArrayRef<Ref<GameObject>> prefabs = Array<Ref<GameObject>>::New(spriteCount);
        const int32_t kept = std::min(spriteCount, LengthOf(mapAsset->tilePrefabs));
        for (int32_t i = 0; i < kept; ++i)
            (*prefabs)[i] = (*mapAsset->tilePrefabs)[i];
        mapAsset->tilePrefabs = prefabs;
    }
    // The returned flag says whether layers changed, not whether the sizes were accepted, so
    // refusal is read from the null layers below.
    SyncLayers(this);
    if (layers == nullptr)
        return; // sizes refused
    Ref<zorpSpriteCollectionData> data = get_EffectiveSpriteCollection();
    if (data != nullptr)
        spriteCollection->ResolveMaterialSlots();
    // A request for changed chunks only is raised to a full rebuild when the collection's stamp
    // differs from the recorded one, since unchanged tiles may then need new meshes too.
    const bool rebuildAll =
        (static_cast<int32_t>(options) & static_cast<int32_t>(TileMapBuildOptions::RebuildAll)) != 0 ||
        (data != nullptr && data->buildStamp != spriteCollectionKey);

    // Recorded after SyncLayers, so the indices follow the new layer order, and before any object
    // is cleared or made, so CreateRenderData can give each surviving layer object the state it
    // had.
    ActiveStates activeStates(static_cast<size_t>(layers->Length()), int8_t(-1));
    for (int32_t i = 0; i < layers->Length(); ++i)
    {
        Ref<GameObject> layerObject = (*layers)[i]->layerObject;
        if (IsLive(layerObject.Get()))
            activeStates[static_cast<size_t>(i)] = layerObject->get_activeSelf() ? 1 : 0;
    }
    // Must come before CreateRenderData, which makes new objects for the chunks that no longer
    // have a live one.
    if (rebuildAll)
        ClearChunkChildren(this);
    CreateRenderData(this, inEditMode, activeStates);
    RenderMeshBuilder::BuildRenderMeshes(this, inEditMode, rebuildAll);
    if (!inEditMode)
    {
        // The first valid sprite entry decides the physics kind for the whole map; without one the
        // 3D path is taken.
        Ref<zorpSpriteEntry> first = spriteCollection->get_FirstValidEntry();
        if (first != nullptr && first->physicsKind == zorpPhysicsKind::Physics2D)
            BuildColliders2D(this, rebuildAll);
        else
            BuildColliders3D(this, rebuildAll);
        SpawnPrefabs(this, rebuildAll);
    }
    // The flags go only after the last stage, because a build of changed chunks relies on them to
    // find its work.
    for (Ref<TileLayer>& layer : *layers)
        layer->ClearDirtyFlags();
    if (vertexColors != nullptr)
        vertexColors->ClearDirtyFlags();
    // Recorded last, so a build that returned early keeps the old key and the next one still sees
    // the difference.
    if (data != nullptr)
        spriteCollectionKey = data->buildStamp;
}

// The flag is cleared first, as Build skips colliders and prefabs while it is set. The holding
// root is destroyed after the build, so it still exists while the prefab stage runs. It is
// destroyed even if Build returns early for lack of an asset or collection.
void TileMap::EndEditMode()
{
    inEditMode = false;
    SetHoldingRootActive(true);
    Build(TileMapBuildOptions::RebuildAll);
    TileMapBuildUtil::DestroyNow(prefabHoldingRoot.Get());
    prefabHoldingRoot = nullptr;
}

// The render root is created as an object of its own and not parented to the map, so it does not
// go away with the map's object and has to be destroyed here.
void TileMap::OnDestroy()
{
    if (layers != nullptr)
        for (Ref<TileLayer>& layer : *layers)
            if (layer != nullptr)
                layer->DestroyGameData(this);
    TileMapBuildUtil::DestroyNow(renderRoot.Get());
    renderRoot = nullptr;
}

void TileMap::SetHoldingRootActive(bool active)
{
    if (IsLive(prefabHoldingRoot.Get()))
        TileMapBuildUtil::SetActiveIfChanged(prefabHoldingRoot.Get(), active);
}

void TileMap::DestroyMesh(Ref<OrvexEngine::Mesh> mesh)
{
    TileMapBuildUtil::DestroyNow(mesh.Get());
}

void TileMap::TouchMesh(Ref<OrvexEngine::Mesh>) {}

// True means refused, and the caller must stop. With the layers dropped, tile reads answer empty
// and writes do nothing. A chunk width of 0 is one size that ends here.
bool TileMap::RefuseUnstorableSizes()
{
    if (TileGridSizesValid(width, height, chunkWidth, chunkHeight))
        return false;
    LogMapError(this, kSizesRefused + std::to_string(width) + " x " + std::to_string(height) +
                          " in chunks of " + std::to_string(chunkWidth) + " x " +
                          std::to_string(chunkHeight) + ")");
    layers = nullptr;
    return true;
}

// Layers are paired by key and not by position, so tiles follow their layer when the settings are
// reordered. With old keys 1, 2, 3 and settings 3, 1, 4, layers 3 and 1 are kept in that order, 4
// is made new and 2 is left out. Keys must be unique: the first match is taken, so two settings
// with one key would share a layer.
bool TileMap::SyncLayers(TileMap* map)
{
    if (map->RefuseUnstorableSizes())
        return false;
    const int32_t count = map->mapAsset->get_LayerCount();
    ArrayRef<Ref<LayerSettings>> settings = map->mapAsset->get_LayerSettingsArray();
    ArrayRef<Ref<TileLayer>> old = map->layers;
    ArrayRef<Ref<TileLayer>> fresh = Array<Ref<TileLayer>>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t key = (*settings)[i]->layerKey;
        Ref<TileLayer> kept;
        if (old != nullptr)
            for (Ref<TileLayer>& layer : *old)
                if (layer != nullptr && layer->layerKey == key)
                {
                    kept = layer;
                    break;
                }
        // The map's sizes go into new layers only; a kept layer stays as it was made.
        if (kept == nullptr)
            kept = zembla::New<TileLayer>(key, map->width, map->height, map->chunkWidth, map->chunkHeight);
        (*fresh)[i] = kept;
    }
    // A first layout, with no old layers to count, is reported as a change.
    bool changed = true;
    if (old != nullptr)
    {
        auto nonEmpty = [](const ArrayRef<Ref<TileLayer>>& array)
        {
            int32_t n = 0;
            for (Ref<TileLayer>& layer : *array)
                if (layer != nullptr && !layer->IsEmpty())
                    ++n;
            return n;
        };
        // Only the counts are compared. Dropping one of two filled layers gives 2 against 1 and
        // reports a change; dropping an empty layer or reordering does not.
        changed = nonEmpty(old) != nonEmpty(fresh);
    }
    map->layers = fresh;
    if (map->vertexColors == nullptr)
        map->vertexColors =
            zembla::New<VertexColorGrid>(map->width, map->height, map->chunkWidth, map->chunkHeight);
    return changed;
}

// The asset's tile origin is not added. With tiles of 2 x 1, tile (3, 4) lies at (6, 4, 0).
Vector3 TileMap::TileToLocalOffset(TileMap* map, int32_t x, int32_t y)
{
    const Vector3 size = map->mapAsset->tileSize;
    return Vector3(static_cast<float>(x) * size.x, static_cast<float>(y) * size.y, 0.0f);
}

namespace
{
// Rotation and scale are reset as well, so changes made by hand to a layer's or chunk's transform
// do not outlast a build.
void PlaceLocally(OrvexEngine::Transform* transform, Vector3 position)
{
    transform->set_localPosition(position);
    transform->set_localRotation(OrvexEngine::Quaternion::get_identity());
    transform->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
}
} // namespace

void TileMap::CreateRenderData(TileMap* map, bool editMode, const ActiveStates& activeStates)
{
    if (!IsLive(map->renderRoot.Get()))
        map->renderRoot = TileMapBuildUtil::CreateGameObject(NameOf(map) + kRenderRootSuffix);
    OrvexEngine::Transform* root = map->renderRoot->get_transform();
    // The root takes over the map's world position only, not its rotation or scale.
    root->set_position(map->get_transform()->get_position());

    Ref<TileMapAsset> asset = map->mapAsset;
    ArrayRef<Ref<LayerSettings>> allSettings = asset->get_LayerSettingsArray();
    float layerDepth = 0.0f;
    for (int32_t i = 0; i < map->layers->Length(); ++i)
    {
        Ref<TileLayer> layer = (*map->layers)[i];
        Ref<LayerSettings> settings = (*allSettings)[i];
        // The step is taken before the empty test, so an empty layer keeps its place in depth and
        // the others do not move once it is filled. Steps of 0, 0.1 and 0.1 put the layers at 0,
        // -0.1 and -0.2. With absolute depth each layer uses just its own step: 0, -0.1 and -0.1.
        if (i > 0)
            layerDepth -= settings->depthStep;
        if (layer->IsEmpty())
        {
            TileMapBuildUtil::DestroyNow(layer->layerObject.Get());
            layer->layerObject = nullptr;
            continue;
        }
        if (!IsLive(layer->layerObject.Get()))
        {
            // Made without a name, since the name is set from the settings below on every build.
            layer->layerObject = TileMapBuildUtil::CreateGameObject(std::string());
            TileMapBuildUtil::SetParent(layer->layerObject->get_transform(), root);
        }
        GameObject* layerObject = layer->layerObject.Get();
        // A layer that had no live object is recorded as -1 and keeps the state its new object was
        // created with. The size test covers a list shorter than the layers.
        const int8_t recorded =
            static_cast<size_t>(i) < activeStates.size() ? activeStates[static_cast<size_t>(i)] : -1;
        if (!editMode && recorded >= 0 && layerObject->get_activeSelf() != (recorded == 1))
            layerObject->SetActive(recorded == 1);
        layerObject->set_name((settings->layerName == nullptr ? String::Empty() : settings->layerName).Get());
        OrvexEngine::Transform* layerTransform = layerObject->get_transform();
        PlaceLocally(layerTransform,
                     Vector3(0.0f, 0.0f, asset->absoluteLayerDepth ? -settings->depthStep : layerDepth));
        layerObject->set_layer(settings->objectLayer);

        TileLoop xs{};
        TileLoop ys{};
        GetLoopOrder(asset->sortOrder, layer->chunkColumns, layer->chunkRows, xs, ys);
        // Each chunk visited lies a hair nearer negative z than the one before, so the sort order
        // also sets the depth: in a 4 x 4 grid the last chunk is at about -0.000015.
        float chunkDepth = 0.0f;
        for (int32_t y = ys.start; y != ys.end; y += ys.step)
            for (int32_t x = xs.start; x != xs.end; x += xs.step)
            {
                Ref<TileChunk> chunk = layer->GetChunk(x, y);
                // An empty slot (a layer made with Create) holds nothing to build.
                if (chunk != nullptr && chunk->IsEmpty() && !editMode)
                {
                    // Outside edit mode a chunk that lost its last tile gives up its objects. In
                    // edit mode empty chunks get an object too.
                    if (chunk->HasGameData())
                        chunk->DestroyGameData(map);
                }
                else if (chunk != nullptr)
                {
                    if (!IsLive(chunk->chunkObject.Get()))
                    {
                        // The name holds the row first: column 2 of row 1 becomes "Chunk 1 2".
                        chunk->chunkObject = TileMapBuildUtil::CreateGameObject(
                            kChunkNamePrefix + std::to_string(y) + kChunkNameSeparator + std::to_string(x));
                        TileMapBuildUtil::SetParent(chunk->chunkObject->get_transform(), layerTransform);
                        OrvexEngine::MeshFilter* filter =
                            chunk->chunkObject->AddComponent<OrvexEngine::MeshFilter>();
                        chunk->chunkObject->AddComponent<OrvexEngine::MeshRenderer>();
                        // The mesh is made together with the chunk object, so a live chunk keeps
                        // its filter and mesh and only has its placement and layer refreshed.
                        chunk->renderMesh = TileMapBuildUtil::CreateMesh();
                        filter->set_mesh(chunk->renderMesh);
                    }
                    // Chunk indices become tile indices first: with chunks of 32, chunk (1, 2)
                    // starts at tile (32, 64).
                    Vector3 offset = TileToLocalOffset(map, x * layer->chunkWidth, y * layer->chunkHeight);
                    offset.z += chunkDepth;
                    PlaceLocally(chunk->chunkObject->get_transform(), offset);
                    chunk->chunkObject->set_layer(settings->objectLayer);
                    // Build skips the collider stage in edit mode, so colliders from an earlier
                    // build would otherwise stay behind and no longer match the tiles.
                    if (editMode)
                        chunk->DestroyColliderData(map);
                }
                // Skipped and empty chunks count too, so a chunk's depth depends on its place in
                // the order and not on which others are filled.
                chunkDepth -= 0.000001f;
            }
    }
}

// ---- metadata ----

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
} // namespace

// Describes the fields and the two messages to the runtime; a new field or message needs an entry
// here to be part of that description.
void ZemblaDescribe(zembla::ClassBuilder<TileMap>& c)
{
    using M = TileMap;
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "TileMap").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, M, authoringText, kPublic);
    ZEMBLA_FIELD(c, M, mapAsset, kPublic);
    ZEMBLA_FIELD(c, M, renderRoot, kPublic);
    ZEMBLA_FIELD(c, M, spriteCollection, kPublic);
    ZEMBLA_FIELD(c, M, spriteCollectionKey, kPublic);
    ZEMBLA_FIELD(c, M, width, kPublic);
    ZEMBLA_FIELD(c, M, height, kPublic);
    ZEMBLA_FIELD(c, M, chunkWidth, kPublic);
    ZEMBLA_FIELD(c, M, chunkHeight, kPublic);
    ZEMBLA_FIELD(c, M, layers, kPublic);
    ZEMBLA_FIELD(c, M, vertexColors, kPublic);
    ZEMBLA_FIELD(c, M, prefabHoldingRoot, kPublic);
    ZEMBLA_FIELD(c, M, prefabInstances, kPublic);
    ZEMBLA_FIELD(c, M, inEditMode, kPublic);
    ZEMBLA_FIELD(c, M, reservedReference, kPublic);
    c.Method<&M::Awake>("Awake", kMessage);
    c.Method<&M::OnDestroy>("OnDestroy", kMessage);
}

ZEMBLA_REGISTER(TileMap);
} // namespace sprite_kit
