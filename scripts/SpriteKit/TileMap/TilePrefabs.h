#pragma once

// The tile map's prefabs: outside edit mode a tile whose sprite carries a
// prefab gets an instance of it as a child of its chunk object (named after
// the prefab and numbered per prefab in the pass) instead of being drawn. The
// map records every instance it placed (cell, layer, instance), and a full
// rebuild keeps recorded instances under the holding root and takes them back
// by cell, so the game's changes to an instance survive; every other child of
// a chunk object goes. Each spawning pass keeps its own lists, so a prefab
// whose own tile map builds while it is cloned gives a pass inside the pass
// without mixing their records. A record whose instance the game destroyed is
// dropped, and its cell gets a fresh instance. Main thread only.

#include "scripts/SpriteKit/TileMap/TileMap.h"

#include <vector>

namespace sprite_kit
{
class TilePrefabs
{
public:
    static constexpr const char* kInstanceNameSeparator = " ";

    // The lists one spawning pass gathers its records in, and its count per sprite id.
    struct Pass
    {
        std::vector<int32_t> xs;
        std::vector<int32_t> ys;
        std::vector<int32_t> layers;
        std::vector<zembla::Ref<OrvexEngine::GameObject>> instances;
        std::vector<int32_t> counts;
    };

    static void SpawnPrefabs(TileMap* map, bool rebuildAll);
    // baseX, baseY: the absolute cell of the chunk's first tile.
    static void SpawnPrefabsForChunk(TileMap* map, TileChunk& chunk, int32_t baseX, int32_t baseY,
                                     int32_t layer, Pass& pass);
    // The living instance of the first record of exactly that cell and layer, or null.
    static zembla::Ref<OrvexEngine::GameObject> FindPrefabInstance(TileMap* map, int32_t x, int32_t y,
                                                                   int32_t layer);
    static void ClearChunkChildren(TileMap* map);
    static void CollectPrefabInstances(TileMap* map);
};
} // namespace sprite_kit
