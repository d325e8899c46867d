#pragma once

// The render meshes of a tile map: one mesh per chunk, a copy of each tile's
// sprite geometry placed at the tile's offset (odd rows of a staggered map
// half a tile to the right), flipped and rotated by the tile's flags,
// coloured from the map's corner colours and sorted into one sub-mesh per
// collection material it uses. Only chunks whose tiles or colours changed are
// rebuilt unless all are asked for. Main thread only.

#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "scripts/SpriteKit/TileMap/TileMap.h"

#include <vector>

namespace sprite_kit
{
class RenderMeshBuilder
{
public:
    // The lists one chunk's mesh is gathered in; kept across the chunks of a build.
    struct Buffers
    {
        Buffers();
        void Reset(int32_t materialCount);

        zembla::Ref<zembla::List<Vector3>> positions;
        zembla::Ref<zembla::List<OrvexEngine::Color32>> colors;
        zembla::Ref<zembla::List<Vector2>> uvs;
        std::vector<zembla::Ref<zembla::List<int32_t>>> indices; // per collection material
        std::vector<int32_t> indexCounts;
        std::vector<int32_t*> indexCursors;
    };

    static void BuildRenderMeshes(TileMap* map, bool editMode, bool rebuildAll);
    // baseY: the absolute row of the chunk's first tile row.
    static void BuildChunkMesh(TileMap* map, TileChunk& chunk, VertexColorChunk* colorChunk, bool useColor,
                               bool skipPrefabTiles, int32_t baseY);
    static void BuildChunkMesh(TileMap* map, TileChunk& chunk, VertexColorChunk* colorChunk, bool useColor,
                               bool skipPrefabTiles, int32_t baseY, Buffers& buffers);
};
} // namespace sprite_kit
