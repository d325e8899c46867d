/*
 * Carries a map's prefab instances through a rebuild. ClearChunkChildren first has
 * CollectPrefabInstances move the recorded instances worth keeping under the holding root, then
 * destroys what is left under the chunk objects. SpawnPrefabs later walks the chunks, and for a
 * tile with a prefab it takes back the instance recorded for that cell or clones a new one. The
 * two steps meet in the map's record list: a spawning pass reads the earlier records while it
 * gathers its own, and hands those over only after the last chunk.
 */
#include "scripts/SpriteKit/TileMap/TilePrefabs.h"

#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Debug.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteKit/TileMap/TileMapBuildUtil.h"

#include <string>

namespace sprite_kit
{
using OrvexEngine::GameObject;
using OrvexEngine::Transform;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr const char* kNoChunkObject =
    "\": a chunk with tiles has no chunk object; its prefabs are not placed";

// Sets local values, so it belongs after the parent is set: the object then coincides with its
// parent.
void PlaceAtOrigin(Transform* transform)
{
    transform->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
    transform->set_localRotation(OrvexEngine::Quaternion::get_identity());
    transform->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
}

// Visits every chunk that has a chunk object, layer by layer, in array order.
template <class F> void ForEachChunkObject(TileMap* map, F&& visit)
{
    // Callers test map->layers for null first; it is dereferenced here without a check.
    for (Ref<TileLayer>& layer : *map->layers)
    {
        if (layer == nullptr || layer->IsEmpty())
            continue;
        for (Ref<TileChunk>& chunk : *layer->chunkTable->chunks)
            if (chunk != nullptr && IsLive(chunk->chunkObject.Get()))
                visit(*chunk);
    }
}
} // namespace

Ref<GameObject> TilePrefabs::FindPrefabInstance(TileMap* map, int32_t x, int32_t y, int32_t layer)
{
    if (map->prefabInstances == nullptr)
        return nullptr;
    // A linear scan, run for each tile that has a prefab. The first record of the cell decides, so
    // a destroyed instance there gives null even if a later record matches too.
    for (int32_t i = 0; i < map->prefabInstances->get_Count(); ++i)
    {
        PrefabInstanceRecord* record = map->prefabInstances->get_Item(i).Get();
        if (record != nullptr && record->x == x && record->y == y && record->layer == layer)
            return IsLive(record->instance.Get()) ? record->instance : nullptr;
    }
    return nullptr;
}

void TilePrefabs::SpawnPrefabsForChunk(TileMap* map, TileChunk& chunk, int32_t baseX, int32_t baseY,
                                       int32_t layer, Pass& pass)
{
    Ref<TileMapAsset> asset = map->mapAsset;
    // The caller has already tested that the chunk object is alive.
    Transform* parent = chunk.chunkObject->get_transform();
    float rowShift = 0.0f;
    float unusedShift = 0.0f;
    asset->GetRowShift(rowShift, unusedShift);
    const Vector3 tileSize = asset->tileSize;
    const int32_t tileCount = LengthOf(chunk.tiles);
    for (int32_t y = 0; y < map->chunkHeight; ++y)
        for (int32_t x = 0; x < map->chunkWidth; ++x)
        {
            // Cells are stored row by row: with a chunk width of 32, x = 3 and y = 2 give cell 67.
            const int32_t cell = x + map->chunkWidth * y;
            if (cell >= tileCount)
                continue; // stored chunk data of another size
            const int32_t raw = (*chunk.tiles)[cell];
            if (raw == kEmptyTile)
                continue;
            // Masking drops the flags, so 0x04000005 finds the prefab of id 5 just as an unrotated
            // tile does. The result is never negative, so only the upper bound needs a test.
            const int32_t id = raw & kTileIdMask;
            // Read afresh per tile: the build of a clone's map that shares this asset may replace the array.
            if (id >= LengthOf(asset->tilePrefabs))
                continue;
            Ref<GameObject> prefab = (*asset->tilePrefabs)[id];
            if (prefab == nullptr)
                continue;
            // The counts were sized when the pass began; a prefab array replaced by a longer one
            // during cloning can bring a larger id.
            if (static_cast<size_t>(id) >= pass.counts.size())
                pass.counts.resize(static_cast<size_t>(id) + 1, 0);
            // Reused instances count too, so if the first and third tiles of an id take back
            // theirs, a clone made for the second is still number 2.
            const int32_t number = ++pass.counts[static_cast<size_t>(id)];
            Ref<GameObject> instance = FindPrefabInstance(map, baseX + x, baseY + y, layer);
            const bool reused = instance != nullptr;
            if (!reused && IsLive(prefab.Get()))
            {
                // Cloning runs the clone's Awake, which may build a tile map of its own.
                OrvexEngine::Object* clone = OrvexEngine::Object::Instantiate(
                    prefab.Get(), Vector3(0.0f, 0.0f, 0.0f), OrvexEngine::Quaternion::get_identity());
                // Only a GameObject can be parented and recorded; another kind of clone is
                // destroyed rather than left in the scene.
                if (GameObject* object = dynamic_cast<GameObject*>(clone))
                    instance = Ref<GameObject>(object);
                else
                    TileMapBuildUtil::DestroyNow(clone);
            }
            // Cloning has run the clone's own code, so the parent is tested again before it is
            // used.
            if (instance == nullptr || !IsLive(parent))
                continue;
            // x and y count from the chunk's corner because the position is local to the chunk
            // object, but the parity needs the absolute row: in a chunk with baseY = 5, row y = 0
            // is odd. With a row shift of 0.5 and a tile width of 2, x = 3 on an odd row gives 2 *
            // 3.5 = 7.
            Vector3 position(tileSize.x *
                                 (static_cast<float>(x) + rowShift * static_cast<float>((y + baseY) & 1)),
                             tileSize.y * static_cast<float>(y), 0.0f);
            Ref<TileProperties> properties = asset->GetTilePropertiesForSprite(id);
            // A reused instance can outlive its prefab, so the prefab must be alive before its
            // position is read.
            if (properties != nullptr && properties->addPrefabOffset && IsLive(prefab.Get()))
            {
                const Vector3 own = prefab->get_transform()->get_position();
                position = Vector3(position.x + own.x, position.y + own.y, position.z + own.z);
            }
            // A reused instance keeps the name it has, along with its rotation and scale; only its
            // parent and local position are set again.
            if (!reused)
                instance->set_name(
                    String::FromUtf8(NameOf(prefab.Get()) + kInstanceNameSeparator + std::to_string(number))
                        .Get());
            TileMapBuildUtil::SetParent(instance->get_transform(), parent);
            instance->get_transform()->set_localPosition(position);
            // The lists grow in step, so one index describes one instance. Cells are stored as
            // absolute ones, which is what FindPrefabInstance compares.
            pass.xs.push_back(baseX + x);
            pass.ys.push_back(baseY + y);
            pass.layers.push_back(layer);
            pass.instances.push_back(instance);
        }
}

void TilePrefabs::SpawnPrefabs(TileMap* map, bool rebuildAll)
{
    Ref<TileMapAsset> asset = map->mapAsset;
    // This pass's own lists: a clone's Awake may run another map's pass inside this one.
    Pass pass;
    pass.counts.assign(static_cast<size_t>(LengthOf(asset->tilePrefabs)), 0);
    ArrayRef<Ref<LayerSettings>> allSettings = asset->get_LayerSettingsArray();
    // A layer without settings, or settings without a layer, is passed over: three settings and
    // two layers visit two.
    const int32_t layerCount = std::min(LengthOf(allSettings), LengthOf(map->layers));
    for (int32_t i = 0; i < layerCount; ++i)
    {
        Ref<TileLayer> layer = (*map->layers)[i];
        if (layer->IsEmpty() || (*allSettings)[i]->dataOnly)
            continue;
        for (int32_t j = 0; j < layer->chunkRows; ++j)
            for (int32_t k = 0; k < layer->chunkColumns; ++k)
            {
                Ref<TileChunk> chunk = layer->GetChunk(k, j);
                if (chunk == nullptr || chunk->IsEmpty() || (!rebuildAll && !chunk->dirty))
                    continue;
                if (!IsLive(chunk->chunkObject.Get()))
                {
                    OrvexEngine::Debug::LogError(
                        String::FromUtf8("Tile map \"" + NameOf(map) + kNoChunkObject).AsObject(),
                        Ref<OrvexEngine::Object>(map));
                    continue;
                }
                // The chunk's first cell: column k = 2 with a chunk width of 32 starts at x = 64.
                SpawnPrefabsForChunk(map, *chunk, k * layer->chunkWidth, j * layer->chunkHeight, i, pass);
            }
    }
    map->SetPrefabInstances(pass.xs, pass.ys, pass.layers, pass.instances);
}

void TilePrefabs::CollectPrefabInstances(TileMap* map)
{
    if (!IsLive(map->renderRoot.Get()) || map->layers == nullptr)
        return;
    if (!IsLive(map->prefabHoldingRoot.Get()))
    {
        map->prefabHoldingRoot = TileMapBuildUtil::CreateGameObject(TileMap::kPrefabHoldingRootName);
        Transform* holding = map->prefabHoldingRoot->get_transform();
        TileMapBuildUtil::SetParent(holding, map->renderRoot->get_transform());
        PlaceAtOrigin(holding);
    }
    const int32_t count = map->GetPrefabInstanceCount();
    // One mark per record, set by either of two rules: the instance still hangs from a chunk
    // object, or its cell still calls for a prefab.
    std::vector<char> keep(static_cast<size_t>(count), 0);
    // Compares by object identity; -1 means a child the map did not record, which gets no mark.
    auto recordOf = [&](GameObject* object)
    {
        for (int32_t k = 0; k < count; ++k)
            if (map->prefabInstances->get_Item(k)->instance.Get() == object)
                return k;
        return -1;
    };
    // This walk only marks. Moving an instance here would shorten the child list being indexed, so
    // the moves wait for the loop below.
    ForEachChunkObject(map,
                       [&](TileChunk& chunk)
                       {
                           Transform* parent = chunk.chunkObject->get_transform();
                           for (int32_t c = 0; c < parent->get_childCount(); ++c)
                           {
                               const int32_t k = recordOf(parent->GetChild(c)->get_gameObject());
                               if (k >= 0)
                                   keep[static_cast<size_t>(k)] = 1;
                           }
                       });
    Pass kept;
    for (int32_t k = 0; k < count; ++k)
    {
        Ref<PrefabInstanceRecord> record = map->prefabInstances->get_Item(k);
        // A destroyed instance is never kept: its cell gets a fresh one.
        if (!IsLive(record->instance.Get()))
            continue;
        // The second rule covers an instance that is no longer directly under a chunk object. The
        // map may have shrunk since the record was made, so cell and layer are checked before they
        // are used to read the tile.
        if (keep[static_cast<size_t>(k)] == 0 && record->x >= 0 && record->x < map->width && record->y >= 0 &&
            record->y < map->height && record->layer >= 0 && record->layer < map->layers->Length())
        {
            const int32_t id = (*map->layers)[record->layer]->GetTile(record->x, record->y);
            ArrayRef<Ref<GameObject>> prefabs = map->mapAsset->tilePrefabs;
            if (id >= 0 && id < LengthOf(prefabs) && (*prefabs)[id] != nullptr)
                keep[static_cast<size_t>(k)] = 1;
        }
        // Drops the record only; the object itself stays where it is.
        if (keep[static_cast<size_t>(k)] == 0)
            continue;
        kept.xs.push_back(record->x);
        kept.ys.push_back(record->y);
        kept.layers.push_back(record->layer);
        kept.instances.push_back(record->instance);
        // Leaving the chunk object is what spares the instance when ClearChunkChildren destroys
        // the remaining children.
        TileMapBuildUtil::SetParent(record->instance->get_transform(),
                                    map->prefabHoldingRoot->get_transform());
    }
    map->SetPrefabInstances(kept.xs, kept.ys, kept.layers, kept.instances);
}

void TilePrefabs::ClearChunkChildren(TileMap* map)
{
    if (map->layers == nullptr)
        return;
    // Must come before the destruction below, which makes no distinction between recorded
    // instances and other children.
    CollectPrefabInstances(map);
    std::vector<Ref<GameObject>> children;
    ForEachChunkObject(map,
                       [&](TileChunk& chunk)
                       {
                           Transform* parent = chunk.chunkObject->get_transform();
                           children.clear();
                           // The children are gathered first because destroying them while
                           // indexing the parent could skip some; the references also hold them
                           // until their turn.
                           for (int32_t c = 0; c < parent->get_childCount(); ++c)
                               children.emplace_back(parent->GetChild(c)->get_gameObject());
                           for (Ref<GameObject>& child : children)
                               TileMapBuildUtil::DestroyNow(child.Get());
                       });
}

void SpawnPrefabs(TileMap* map, bool rebuildAll)
{
    TilePrefabs::SpawnPrefabs(map, rebuildAll);
}

void ClearChunkChildren(TileMap* map)
{
    TilePrefabs::ClearChunkChildren(map);
}
} // namespace sprite_kit
