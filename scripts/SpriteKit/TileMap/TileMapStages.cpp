#include "scripts/SpriteKit/TileMap/TileMap.h"

// The prefab stages of a tile-map build, called in their place in the build
// order. Tile maps spawn no prefabs yet: the stages leave the chunks as the
// render stage made them.

namespace sprite_kit
{
void SpawnPrefabs(TileMap*, bool)
{
}

void ClearChunkChildren(TileMap*)
{
}
} // namespace sprite_kit
