#include "scripts/SpriteKit/TileMap/TileMap.h"

// The collider and prefab stages of a tile-map build, called in their place
// in the build order. Tile maps build no colliders and spawn no prefabs yet:
// the stages leave the chunks as the render stage made them.

namespace sprite_kit
{
void BuildColliders3D(TileMap*, bool)
{
}

void BuildColliders2D(TileMap*, bool)
{
}

void SpawnPrefabs(TileMap*, bool)
{
}

void ClearChunkChildren(TileMap*)
{
}
} // namespace sprite_kit
