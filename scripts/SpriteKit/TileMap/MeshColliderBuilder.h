#pragma once

// The 3D colliders of a tile map: per chunk one mesh collider whose mesh is
// the union of its tiles' collider shapes (boxes as their four side faces,
// collider meshes as they are), flipped and rotated by each tile's flags, with
// coincident vertices welded and the faces two tiles share removed, so a run
// of solid tiles becomes one hull. Tiles whose sprite spawns a prefab have no
// collider. A box with fewer than two collider vertices raises an index error
// that stops the build; the chunks built before it keep their colliders.
// Every rebuilt collider gets the layer's collider material. Main thread only.

#include "scripts/SpriteKit/TileMap/TileMap.h"

#include <vector>

namespace sprite_kit
{
class MeshColliderBuilder
{
public:
    static void BuildColliders3D(TileMap* map, bool rebuildAll);
    // baseY: the absolute row of the chunk's first tile row.
    static void BuildChunkCollider3D(TileMap* map, TileChunk& chunk, int32_t baseY);
    static void GatherChunkCollider3D(TileMap* map, TileChunk& chunk, int32_t baseY,
                                      std::vector<Vector3>& vertices, std::vector<int32_t>& indices);
    // The welded vertices; the indices are rewritten to them.
    static std::vector<Vector3> WeldVertices3D(const std::vector<Vector3>& vertices,
                                               std::vector<int32_t>& indices);
    // The triangles no other triangle over the same vertices matches, wound as stored.
    static std::vector<int32_t> RemoveDuplicateTriangles(const std::vector<int32_t>& indices);
    // Per axis x, y, z: the sign of the difference beyond 0.01, else the next axis; 0 when all are within.
    static int32_t CompareVertices3D(const Vector3& a, const Vector3& b);
    static int32_t CompareTriangles(const std::vector<int32_t>& sorted, int32_t offsetA, int32_t offsetB);
    // The box's four side faces over the corner numbering (bit 1: max x, bit
    // 2: max y, bit 0: max z), the shared faces of neighbours over the same
    // diagonal so that they cancel.
    static constexpr int32_t kBoxTriangleCount = 24;
    static const int32_t* BoxTriangles();
};
} // namespace sprite_kit
