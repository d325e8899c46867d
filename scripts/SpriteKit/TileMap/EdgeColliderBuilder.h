#pragma once

// The 2D colliders of a tile map: per chunk one edge collider per polyline of
// the outline its tiles' 2D collider shapes make (boxes, open edge paths and
// closed outlines), flipped and rotated by each tile's flags. Coincident
// points are welded, edges two tiles share cancel, and the remaining directed
// edges are chained forward into polylines with collinear steps merged.
// Existing colliders are reused in order. Tiles whose sprite spawns a prefab
// have no collider; a box with fewer than two collider vertices raises an
// index error that stops the build. Every rebuilt collider gets the layer's
// collider material. Main thread only.

#include "scripts/SpriteKit/TileMap/TileMap.h"

#include <vector>

namespace sprite_kit
{
class EdgeColliderBuilder
{
public:
    static void BuildColliders2D(TileMap* map, bool rebuildAll);
    // baseY: the absolute row of the chunk's first tile row.
    static void BuildChunkColliders2D(TileMap* map, TileChunk& chunk, int32_t baseY);
    // edges: pairs of point indices, start then end.
    static void GatherChunkEdges2D(TileMap* map, TileChunk& chunk, int32_t baseY,
                                   std::vector<Vector2>& points, std::vector<int32_t>& edges);
    static std::vector<Vector2> WeldVertices2D(const std::vector<Vector2>& points,
                                               std::vector<int32_t>& edges);
    // The edges no other edge over the same two points matches, in their stored direction.
    static std::vector<int32_t> RemoveDuplicateEdges(const std::vector<int32_t>& edges);
    static std::vector<std::vector<Vector2>> ChainEdges(const std::vector<Vector2>& points,
                                                        const std::vector<int32_t>& edges);
    static int32_t CompareVertices2D(const Vector2& a, const Vector2& b);
    static int32_t CompareEdges(const std::vector<int32_t>& sorted, int32_t offsetA, int32_t offsetB);
    // The four sides of a box over its corners (min, min), (max, min),
    // (max, max), (min, max): counter-clockwise, and the same sides the other
    // way for a mirrored tile.
    static constexpr int32_t kBoxEdges[8] = {0, 1, 1, 2, 2, 3, 3, 0};
    static constexpr int32_t kMirroredBoxEdges[8] = {0, 3, 3, 2, 2, 1, 1, 0};
};
} // namespace sprite_kit
