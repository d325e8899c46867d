/*
 * Builds the visible mesh of each tile chunk that is due for a redraw, with one sub-mesh per
 * material in use. The layer walk clears the old mesh, decides whether the chunk is drawn at all,
 * and passes one set of buffers from chunk to chunk to save allocations. A chunk is built in two
 * passes over the same cells in the same order: the first checks and counts, the second writes
 * through raw pointers into room of exactly that size. The finished lists then go to the mesh, and
 * the materials and mesh to the chunk's components.
 */
#include "scripts/SpriteKit/TileMap/RenderMeshBuilder.h"

#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteKit/TileMap/TileMapBuildUtil.h"

namespace sprite_kit
{
using OrvexEngine::Color;
using OrvexEngine::Color32;
using zembla::Array;
using zembla::List;
using zembla::Ref;

namespace
{
// Forgets the list's items without rewriting them: the lists hold plain values.
template <class E> void ResetCount(List<E>& list)
{
    // Capacity stays, so the next chunk reuses the storage. The version moves as it does with the
    // list's ordinary changes.
    list._size = 0;
    ++list._version;
}

// Room for `extra` more items at the list's end, counted in, to be written
// through the returned pointer.
template <class E> E* Extend(List<E>& list, int32_t extra)
{
    const int32_t size = list._size;
    if (list.get_Capacity() < size + extra)
    {
        // Storage grows through the list's own Add. With capacity 4, size 0 and 6 items wanted,
        // four Adds fill the storage and the fifth makes it grow. The filler items are then taken
        // out of the count again.
        while (list.get_Capacity() < size + extra)
            list.Add(E());
        list._size = size;
    }
    list._size = size + extra;
    ++list._version;
    // Read after the growth, which may have replaced the array. The pointer holds only until the
    // list grows again, and the new items have unspecified values until the caller writes all of
    // them.
    return list._items->Data() + size;
}
} // namespace

RenderMeshBuilder::Buffers::Buffers()
    : positions(zembla::New<List<Vector3>>()), colors(zembla::New<List<Color32>>()),
      uvs(zembla::New<List<Vector2>>())
{
}

// Must run before each chunk is filled. Index lists are added but never removed: after a
// collection with more materials, the extra lists stay, empty, and loops up to materialCount pass
// them by.
void RenderMeshBuilder::Buffers::Reset(int32_t materialCount)
{
    ResetCount(*positions);
    ResetCount(*colors);
    ResetCount(*uvs);
    while (static_cast<int32_t>(indices.size()) < materialCount)
        indices.push_back(zembla::New<List<int32_t>>());
    for (Ref<List<int32_t>>& list : indices)
        ResetCount(*list);
}

void RenderMeshBuilder::BuildRenderMeshes(TileMap* map, bool editMode, bool rebuildAll)
{
    Ref<TileMapAsset> asset = map->mapAsset;
    ArrayRef<Ref<LayerSettings>> allSettings = asset->get_LayerSettingsArray();
    Ref<VertexColorGrid> grid = map->vertexColors;
    Buffers buffers;
    const int32_t layerCount = std::min(asset->get_LayerCount(), LengthOf(map->layers));
    for (int32_t i = 0; i < layerCount; ++i)
    {
        Ref<TileLayer> layer = (*map->layers)[i];
        if (layer->IsEmpty())
            continue;
        Ref<LayerSettings> settings = (*allSettings)[i];
        // Decided per layer; BuildChunkMesh narrows it further when the chunk has no colours of
        // its own.
        const bool useColor = grid != nullptr && !grid->IsEmpty() && settings->tintEnabled;
        for (int32_t j = 0; j < layer->chunkRows; ++j)
            for (int32_t k = 0; k < layer->chunkColumns; ++k)
            {
                Ref<TileChunk> chunk = layer->GetChunk(k, j);
                if (chunk == nullptr)
                    continue; // an empty slot holds nothing to draw
                // Colour chunks are found by column and row alone, so all layers share them, and a
                // dirty one redraws the chunk at that place in each layer that has one.
                Ref<VertexColorChunk> colorChunk = grid == nullptr ? nullptr : grid->FindChunk(k, j);
                if (!rebuildAll && !chunk->dirty && !(colorChunk != nullptr && colorChunk->dirty))
                    continue;
                // Cleared before the check for emptiness, so that a chunk that has lost its last
                // tile stops showing its old picture.
                if (chunk->renderMesh != nullptr)
                    chunk->renderMesh->Clear();
                if (chunk->IsEmpty())
                    continue;
                // Data-only layers are drawn in edit mode alone; otherwise their mesh stays as
                // cleared above.
                if (!editMode && settings->dataOnly)
                {
                    if (chunk->renderMesh != nullptr)
                        map->TouchMesh(chunk->renderMesh);
                    continue;
                }
                // Outside edit mode, tiles with a prefab are left out of the mesh.
                BuildChunkMesh(map, *chunk, colorChunk.Get(), useColor, !editMode, j * layer->chunkHeight,
                               buffers);
                if (asset->applySortingLayers && IsLive(chunk->chunkObject.Get()))
                {
                    OrvexEngine::MeshRenderer* renderer =
                        chunk->chunkObject->GetComponent<OrvexEngine::MeshRenderer>();
                    if (IsLive(renderer))
                    {
                        renderer->set_sortingLayerName(settings->sortingLayerName);
                        renderer->set_sortingOrder(settings->sortingOrder);
                    }
                }
                if (chunk->renderMesh != nullptr)
                    map->TouchMesh(chunk->renderMesh);
            }
    }
}

// For a single chunk, with buffers that last for this call. A caller with many chunks should use
// the other overload and keep its buffers.
void RenderMeshBuilder::BuildChunkMesh(TileMap* map, TileChunk& chunk, VertexColorChunk* colorChunk,
                                       bool useColor, bool skipPrefabTiles, int32_t baseY)
{
    Buffers buffers;
    BuildChunkMesh(map, chunk, colorChunk, useColor, skipPrefabTiles, baseY, buffers);
}

// The chunk's mesh from the buffers: one sub-mesh per material that has
// triangles, the renderer given those materials, the mesh filter the mesh.
static void UploadChunkMesh(TileChunk& chunk, RenderMeshBuilder::Buffers& buffers,
                            const Ref<zorpSpriteCollectionData>& data, int32_t materialCount,
                            bool needNormals)
{
    if (chunk.renderMesh == nullptr)
        chunk.renderMesh = TileMapBuildUtil::CreateMesh();
    OrvexEngine::Mesh& mesh = *chunk.renderMesh;
    mesh.SetVertices(buffers.positions);
    mesh.SetUVs(0, buffers.uvs);
    mesh.SetColors(buffers.colors);

    // Counted first, because both the sub-mesh count and the material array need the final number.
    int32_t used = 0;
    for (int32_t m = 0; m < materialCount; ++m)
        if (buffers.indices[static_cast<size_t>(m)]->get_Count() > 0)
            ++used;
    OrvexEngine::MeshRenderer* renderer = IsLive(chunk.chunkObject.Get())
                                              ? chunk.chunkObject->GetComponent<OrvexEngine::MeshRenderer>()
                                              : nullptr;
    if (used > 0)
    {
        mesh.set_subMeshCount(used);
        ArrayRef<Ref<OrvexEngine::Material>> materials = Array<Ref<OrvexEngine::Material>>::New(used);
        int32_t s = 0;
        for (int32_t m = 0; m < materialCount; ++m)
        {
            // Unused materials are skipped, so s and m drift apart: with triangles only for
            // materials 0 and 2, sub-mesh 0 gets material 0 and sub-mesh 1 gets material 2. Array
            // slot and sub-mesh must use the same s.
            if (buffers.indices[static_cast<size_t>(m)]->get_Count() == 0)
                continue;
            (*materials)[s] = (*data->liveMaterials)[m];
            mesh.SetTriangles(buffers.indices[static_cast<size_t>(m)], s);
            ++s;
        }
        if (IsLive(renderer))
            renderer->set_materials(materials);
    }
    mesh.RecalculateBounds();
    // Normals are derived from the triangles, so this has to follow SetTriangles.
    if (needNormals)
        mesh.RecalculateNormals();
    // Without a live chunk object the mesh is still built and kept in the chunk; only the
    // hand-over is left out.
    if (IsLive(chunk.chunkObject.Get()))
        if (OrvexEngine::MeshFilter* filter = chunk.chunkObject->GetComponent<OrvexEngine::MeshFilter>();
            IsLive(filter))
            filter->set_sharedMesh(chunk.renderMesh);
}

void RenderMeshBuilder::BuildChunkMesh(TileMap* map, TileChunk& chunk, VertexColorChunk* colorChunk,
                                       bool useColor, bool skipPrefabTiles, int32_t baseY, Buffers& buffers)
{
    Ref<TileMapAsset> asset = map->mapAsset;
    Ref<zorpSpriteCollectionData> data = map->get_EffectiveSpriteCollection();
    const int32_t materialCount = LengthOf(data->materials);
    buffers.Reset(materialCount);
    List<Vector3>& positions = *buffers.positions;
    List<Color32>& colors = *buffers.colors;
    List<Vector2>& uvs = *buffers.uvs;

    Ref<zorpSpriteEntry> firstValid = data->get_FirstValidEntry();
    const bool needNormals = firstValid != nullptr && LengthOf(firstValid->meshNormals) > 0;
    // Uses the flag as passed in, before it is narrowed below: a chunk without its own colours
    // still gets the grid's clear colour, not white.
    const Color32 tint = Color32::op_Implicit(
        useColor && map->vertexColors != nullptr ? map->vertexColors->clearColor : Color::get_white());
    if (colorChunk == nullptr || !colorChunk->HasColors())
        useColor = false;
    float rowShift = 0.0f;
    float unusedShift = 0.0f;
    asset->GetRowShift(rowShift, unusedShift);

    const Vector3 tileSize = asset->tileSize;
    // The pivot for flips and rotations: origin (0, 0) and size (2, 1) give (1, 0.5).
    const Vector2 tileCentre(asset->tileOrigin.x + tileSize.x * 0.5f,
                             asset->tileOrigin.y + tileSize.y * 0.5f);
    const int32_t chunkWidth = map->chunkWidth;
    const int32_t entryCount = LengthOf(data->entries);
    const int32_t prefabCount = LengthOf(asset->tilePrefabs);
    const int32_t* tiles = chunk.tiles->Data();
    const int32_t tileCount = chunk.tiles->Length();
    Ref<zorpSpriteEntry>* entries = data->entries->Data();
    Ref<OrvexEngine::GameObject>* prefabs = prefabCount > 0 ? asset->tilePrefabs->Data() : nullptr;

    TileLoop xs{};
    TileLoop ys{};
    // The sort order sets the direction of both loops, and with it the order of the tiles in the
    // mesh. Loops test for != end because the step can be negative: counting down a width of 4
    // takes start 3, end -1, step -1.
    GetLoopOrder(asset->sortOrder, chunkWidth, map->chunkHeight, xs, ys);
    // The entry the cell draws, null for none.
    auto drawnEntry = [&](int32_t cell) -> zorpSpriteEntry*
    {
        if (cell < 0 || cell >= tileCount)
            return nullptr; // stored chunk data of another size
        const int32_t id = TileFromRaw(tiles[cell]);
        if (id < 0 || id >= entryCount)
            return nullptr;
        // When prefab tiles are skipped, the prefab array has to cover the tile's id. This check
        // also keeps the null prefabs pointer of an empty array from being read.
        if (skipPrefabTiles)
        {
            if (id >= prefabCount)
                zembla::RaiseIndexOutOfRangeException();
            if (prefabs[id] != nullptr)
                return nullptr;
        }
        return entries[id].operator->();
    };

    // First the sizes, so that each list grows once and is then written in place.
    std::vector<int32_t>& indexCounts = buffers.indexCounts;
    indexCounts.assign(static_cast<size_t>(materialCount), 0);
    int32_t vertexTotal = 0;
    for (int32_t y = ys.start; y != ys.end; y += ys.step)
        for (int32_t x = xs.start; x != xs.end; x += xs.step)
        {
            zorpSpriteEntry* entry = drawnEntry(x + chunkWidth * y);
            if (entry == nullptr)
                continue;
            const int32_t vertexCount = entry->meshPositions->Length();
            // The second pass copies UVs and picks index cursors without further checks, so it
            // relies on these. An error is raised here, before anything is written to the lists.
            if (LengthOf(entry->meshUVs) < vertexCount || entry->materialSlot < 0 ||
                entry->materialSlot >= materialCount)
                zembla::RaiseIndexOutOfRangeException();
            vertexTotal += vertexCount;
            indexCounts[static_cast<size_t>(entry->materialSlot)] += entry->meshTriangles->Length();
        }
    // The three lists run in parallel, one item of each per vertex, and so get the same size.
    Vector3* outPositions = Extend(positions, vertexTotal);
    Color32* outColors = Extend(colors, vertexTotal);
    Vector2* outUVs = Extend(uvs, vertexTotal);
    std::vector<int32_t*>& indexCursors = buffers.indexCursors;
    indexCursors.resize(static_cast<size_t>(materialCount));
    // One write position per material, each at the start of room for precisely the indices counted
    // for it.
    for (int32_t m = 0; m < materialCount; ++m)
        indexCursors[static_cast<size_t>(m)] =
            Extend(*buffers.indices[static_cast<size_t>(m)], indexCounts[static_cast<size_t>(m)]);

    // The number of vertices written so far, added to each tile's indices, which count from 0.
    int32_t base = 0;
    for (int32_t y = ys.start; y != ys.end; y += ys.step)
        for (int32_t x = xs.start; x != xs.end; x += xs.step)
        {
            const int32_t cell = x + chunkWidth * y;
            zorpSpriteEntry* drawn = drawnEntry(cell);
            if (drawn == nullptr)
                continue;
            zorpSpriteEntry& entry = *drawn;
            const int32_t flags = TileFlagsFromRaw(tiles[cell]);
            const Vector3 offset(tileSize.x *
                                     (static_cast<float>(x) + rowShift * static_cast<float>((baseY + y) & 1)),
                                 tileSize.y * static_cast<float>(y), 0.0f);
            Color bl, br, tl, tr;
            Vector2 boxCentre(0.0f, 0.0f);
            if (useColor)
            {
                // Colours sit on tile corners, so a row has one more than there are tiles. With
                // width 4, x 1 and y 2, lower is 1 + 5 * 2 = 11 and upper 16; the tile uses 11,
                // 12, 16 and 17. Neighbours share corners, so colours run on without a seam.
                const int32_t lower = x + (chunkWidth + 1) * y;
                const int32_t upper = x + (chunkWidth + 1) * (y + 1);
                bl = Color32::op_Implicit((*colorChunk->colors)[lower]);
                br = Color32::op_Implicit((*colorChunk->colors)[lower + 1]);
                tl = Color32::op_Implicit((*colorChunk->colors)[upper]);
                tr = Color32::op_Implicit((*colorChunk->colors)[upper + 1]);
                const Vector3 centre = (*entry.fullBox)[0];
                boxCentre = Vector2(centre.x, centre.y);
            }
            const Vector3* source = entry.meshPositions->Data();
            const int32_t vertexCount = entry.meshPositions->Length();
            const Vector2* sourceUVs = entry.meshUVs->Data();
            for (int32_t i = 0; i < vertexCount; ++i)
            {
                const Vector3 p = flags == 0 ? source[i] : FlipRotateVertex(tileCentre, flags, source[i]);
                Color32 color = tint;
                if (useColor)
                {
                    // Where the vertex lies across a tile-sized box around the sprite's centre,
                    // from 0 to 1. With width 2 and centre 1, x 0 gives 0, x 1.5 gives 0.75 and x
                    // 2 gives 1. Clamping gives sprites larger than a tile the edge colour outside
                    // it.
                    const float u =
                        OrvexEngine::Mathf::Clamp01((p.x - boxCentre.x + tileSize.x * 0.5f) / tileSize.x);
                    const float v =
                        OrvexEngine::Mathf::Clamp01((p.y - boxCentre.y + tileSize.y * 0.5f) / tileSize.y);
                    // Bilinear: u blends along the bottom and the top edge, then v blends between
                    // the two results.
                    color =
                        Color32::op_Implicit(Color::Lerp(Color::Lerp(bl, br, u), Color::Lerp(tl, tr, u), v));
                }
                outPositions[i] = Vector3(offset.x + p.x, offset.y + p.y, offset.z + p.z);
                outColors[i] = color;
                outUVs[i] = sourceUVs[i];
            }
            outPositions += vertexCount;
            outColors += vertexCount;
            outUVs += vertexCount;
            const int32_t* triangles = entry.meshTriangles->Data();
            const int32_t indexCount = entry.meshTriangles->Length();
            // A reference to the cursor, so that the advance below carries over to the next tile
            // with the same material.
            int32_t*& outIndices = indexCursors[static_cast<size_t>(entry.materialSlot)];
            // Mirrored tiles are read backwards to keep their winding. With base 8, {0,1,2, 2,3,0}
            // becomes {8,9,10, 10,11,8}, or mirrored {8,11,10, 10,9,8}.
            if (IsMirroredTile(flags))
                for (int32_t i = 0; i < indexCount; ++i)
                    outIndices[i] = triangles[indexCount - 1 - i] + base;
            else
                for (int32_t i = 0; i < indexCount; ++i)
                    outIndices[i] = triangles[i] + base;
            outIndices += indexCount;
            // Moves on only after the tile's indices are written, since they need the old value.
            base += vertexCount;
        }

    UploadChunkMesh(chunk, buffers, data, materialCount, needNormals);
}
} // namespace sprite_kit
