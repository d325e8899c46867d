#pragma once

// Tile storage: a layer cuts the map into chunks of chunkWidth x chunkHeight
// raw tiles, each chunk either without values (every cell empty) or with all
// of them, and marks the chunks it changes dirty; the vertex-colour grid keeps
// the colour of every tile corner in chunks on the same grid, a corner on a
// chunk border stored (and kept equal) in every chunk that touches it. An
// access outside the chunk grid finds no chunk: reads answer empty, writes
// store nothing. Main thread only.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "managed/OrvexEngine/Physics2D/Colliders2D.h"
#include "scripts/SpriteKit/SpriteEntry.h"

namespace sprite_kit
{
class TileMap;

// Whether a map of that size in chunks of that size may be stored: chunk
// sizes of at least 1, sizes not below 0, and a chunk grid of no more than
// kMaxTileCells cells.
constexpr int64_t kMaxTileCells = int64_t(1) << 20;
bool TileGridSizesValid(int32_t width, int32_t height, int32_t chunkWidth, int32_t chunkHeight);

class TileChunk : public zembla::Object
{
    ZEMBLA_CLASS(TileChunk, zembla::Object)
public:
    using EdgeColliderList = zembla::List<zembla::Ref<OrvexEngine::EdgeCollider2D>>;

    void Ctor();

    bool get_Dirty() { return dirty; }
    void set_Dirty(bool value) { dirty = value; }
    bool IsEmpty() { return tiles == nullptr || tiles->Length() == 0; }
    bool HasGameData();
    void DestroyGameData(TileMap* map);
    void DestroyColliderData(TileMap* map);

    bool dirty;
    ArrayRef<int32_t> tiles;
    zembla::Ref<OrvexEngine::GameObject> chunkObject;
    zembla::Ref<OrvexEngine::Mesh> renderMesh;
    zembla::Ref<OrvexEngine::MeshCollider> meshCollider;
    zembla::Ref<OrvexEngine::Mesh> colliderMesh;
    zembla::Ref<EdgeColliderList> edgeColliders;
};

class TileChunkTable : public zembla::Object
{
    ZEMBLA_CLASS(TileChunkTable, zembla::Object)
public:
    void Ctor();

    ArrayRef<zembla::Ref<TileChunk>> chunks;
};

class TileLayer : public zembla::Object
{
    ZEMBLA_CLASS(TileLayer, zembla::Object)
public:
    void Ctor();
    void Ctor(int32_t layerKey, int32_t width, int32_t height, int32_t chunkWidth, int32_t chunkHeight);

    // Stores the sizes and fills the chunk table with new chunks; sizes that
    // TileGridSizesValid refuses leave no chunks.
    void Init(int32_t layerKey, int32_t width, int32_t height, int32_t chunkWidth, int32_t chunkHeight);
    // Empty slots in place of every chunk.
    void Create();
    bool IsEmpty()
    {
        return chunkTable == nullptr || chunkTable->chunks == nullptr || chunkTable->chunks->Length() == 0;
    }

    zembla::Ref<TileChunk> GetChunk(int32_t column, int32_t row);
    ArrayRef<int32_t> GetChunkTiles(int32_t column, int32_t row);
    // The chunk of the cell and the cell's index in it; null outside the chunk grid.
    zembla::Ref<TileChunk> GetChunkAndLocalIndex(int32_t x, int32_t y, int32_t& local);
    // Whether the cell lies in the chunk grid (which covers the last chunk
    // column and row whole, also beyond the map's width and height).
    bool IsInChunkGrid(int32_t x, int32_t y)
    {
        // The sizes may come from stored data: checked before any division.
        return chunkWidth >= 1 && chunkHeight >= 1 && x >= 0 && y >= 0 &&
               int64_t(x) < int64_t(chunkColumns) * chunkWidth &&
               int64_t(y) < int64_t(chunkRows) * chunkHeight && !IsEmpty();
    }

    bool GetRawTileValue(int32_t x, int32_t y, int32_t& raw);
    int32_t GetRawTile(int32_t x, int32_t y);
    int32_t GetTile(int32_t x, int32_t y);
    int32_t GetTileFlags(int32_t x, int32_t y);
    void SetRawTileValue(int32_t x, int32_t y, int32_t raw);
    void SetRawTile(int32_t x, int32_t y, int32_t raw) { SetRawTileValue(x, y, raw); }
    // Keeps the cell's flags; -1 empties the cell.
    void SetTile(int32_t x, int32_t y, int32_t id);
    // SetTile of a cell IsInChunkGrid has let through.
    void SetTileInGrid(int32_t x, int32_t y, int32_t id);
    // Its first write to a chunk: out of line, away from the common store.
    [[gnu::noinline]] void SetTileOfEmptyChunk(TileChunk& chunk, int32_t local, int32_t id);
    // Replaces the flags of a cell that holds a tile; an empty cell stays empty.
    void SetTileFlags(int32_t x, int32_t y, int32_t flags);
    void ClearTile(int32_t x, int32_t y);

    void CreateChunk(TileChunk& chunk);
    void OptimizeChunk(TileChunk& chunk);
    void Optimize();
    void OptimizeIncremental();
    void ClearDirtyFlags();
    int32_t NumActiveChunks();
    void DestroyGameData(TileMap* map);

    int32_t layerKey;
    zembla::Ref<TileChunkTable> chunkTable;
    int32_t width;
    int32_t height;
    int32_t chunkColumns;
    int32_t chunkRows;
    int32_t chunkWidth;
    int32_t chunkHeight;
    zembla::Ref<OrvexEngine::GameObject> layerObject;
};

class VertexColorChunk : public zembla::Object
{
    ZEMBLA_CLASS(VertexColorChunk, zembla::Object)
public:
    void Ctor();

    bool HasColors() { return colors != nullptr && colors->Length() > 0; }

    ArrayRef<OrvexEngine::Color32> colors;
    bool dirty;
};

class VertexColorGrid : public zembla::Object
{
    ZEMBLA_CLASS(VertexColorGrid, zembla::Object)
public:
    void Ctor();
    void Ctor(int32_t width, int32_t height, int32_t chunkWidth, int32_t chunkHeight);

    // Sizes that TileGridSizesValid refuses leave a grid that never creates chunks.
    void Init(int32_t width, int32_t height, int32_t chunkWidth, int32_t chunkHeight);
    void Create();
    void Delete();
    bool IsEmpty();
    zembla::Ref<VertexColorChunk> FindChunk(int32_t column, int32_t row);
    zembla::Ref<VertexColorChunk> FindChunkAndPrepare(int32_t column, int32_t row);
    void EnsureChunkColors(VertexColorChunk& chunk);
    // The chunk of the corner (clamped to the grid) and the corner's offset in it.
    void GetChunkAndOffset(int32_t x, int32_t y, int32_t& column, int32_t& row, int32_t& offset);
    zembla::Ref<VertexColorChunk> GetChunkAndOffset(int32_t x, int32_t y, int32_t& offset);
    // Whether the corner lies in the grid of chunk corners.
    bool IsInCornerGrid(int32_t x, int32_t y);
    OrvexEngine::Color GetColor(int32_t x, int32_t y);
    // Stores the colour (8 bits a channel) in every chunk that holds the corner.
    void SetColor(int32_t x, int32_t y, OrvexEngine::Color color);
    void FillChunk(VertexColorChunk& chunk);
    void Clear(OrvexEngine::Color color);
    void OptimizeChunk(VertexColorChunk& chunk);
    void Optimize();
    void ClearDirtyFlags();
    int32_t NumActiveChunks();

    OrvexEngine::Color clearColor;
    ArrayRef<zembla::Ref<VertexColorChunk>> chunks;
    int32_t chunkColumns;
    int32_t chunkRows;
    int32_t chunkWidth;
    int32_t chunkHeight;

private:
    void StoreColor(int32_t column, int32_t row, int32_t localX, int32_t localY, OrvexEngine::Color32 color);
};
} // namespace sprite_kit
