/*
 * Stores tile ids with flag bits, and tile-corner colours, in fixed-size chunks whose value arrays
 * exist only while needed. A tile access turns map coordinates into a chunk and a local index; the
 * first write to a chunk allocates its array, later writes reuse it, and the optimize passes drop
 * arrays that hold nothing but the empty value. Writes to tiles or single corners set the chunk's
 * dirty flag, which stays set until ClearDirtyFlags. Chunks also hold the objects, meshes and
 * colliders built from their tiles, and destroy them through the map. Sizes must be set by Init
 * before Create, since Create takes the table length from them. The descriptions at the end give
 * the type system the names and fields of these classes.
 */
#include "scripts/SpriteKit/TileMap/TileLayer.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteKit/TileMap/TileMap.h"
#include "scripts/SpriteKit/TileMap/TileMapBuildUtil.h"
#include "scripts/SpriteKit/TileMap/TileMapData.h"

namespace sprite_kit
{
using OrvexEngine::Color;
using OrvexEngine::Color32;
using zembla::Array;
using zembla::Ref;

// The limit applies to the grid rounded up to whole chunks, not to the map itself: 100 x 100 tiles
// in 32 x 32 chunks make 4 x 4 chunks, so 128 x 128 = 16384 cells are counted. A width or height
// of 0 passes and gives a grid without chunks.
bool TileGridSizesValid(int32_t width, int32_t height, int32_t chunkWidth, int32_t chunkHeight)
{
    if (chunkWidth < 1 || chunkHeight < 1 || width < 0 || height < 0)
        return false;
    // Widened before the addition, because width + chunkWidth - 1 can exceed 32 bits.
    const int64_t columns = (int64_t(width) + chunkWidth - 1) / chunkWidth;
    const int64_t rows = (int64_t(height) + chunkHeight - 1) / chunkHeight;
    return columns * chunkWidth * rows * chunkHeight <= kMaxTileCells;
}

namespace
{
bool SameColor(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace

// ---- TileChunk ----

void TileChunk::Ctor()
{
    tiles = Array<int32_t>::New(0);
    edgeColliders = zembla::New<EdgeColliderList>();
}

// Tells whether anything built from the tiles is still referenced; the tile values themselves
// don't count. An existing but empty collider list is no game data.
bool TileChunk::HasGameData()
{
    return chunkObject != nullptr || renderMesh != nullptr || meshCollider != nullptr ||
           colliderMesh != nullptr || (edgeColliders != nullptr && edgeColliders->get_Count() > 0);
}

// Clears each reference after destroying what it names, so HasGameData answers false afterwards
// and a second call finds nothing left to destroy.
void TileChunk::DestroyGameData(TileMap* map)
{
    if (renderMesh != nullptr)
        map->DestroyMesh(renderMesh);
    TileMapBuildUtil::DestroyNow(chunkObject.Get());
    renderMesh = nullptr;
    chunkObject = nullptr;
    DestroyColliderData(map);
}

void TileChunk::DestroyColliderData(TileMap* map)
{
    if (colliderMesh != nullptr)
        map->DestroyMesh(colliderMesh);
    // The collider may already have been destroyed elsewhere, so it is asked for its mesh only
    // while live. That mesh can differ from colliderMesh and is then destroyed as well; the
    // comparison keeps one mesh from being destroyed twice.
    if (IsLive(meshCollider.Get()))
    {
        Ref<OrvexEngine::Mesh> shared = meshCollider->get_sharedMesh();
        if (IsLive(shared.Get()) && shared.Get() != colliderMesh.Get())
            map->DestroyMesh(shared);
    }
    TileMapBuildUtil::DestroyNow(meshCollider.Get());
    meshCollider = nullptr;
    colliderMesh = nullptr;
    // Whichever way the method ends, the chunk is left with an empty, non-null collider list.
    if (edgeColliders == nullptr)
    {
        edgeColliders = zembla::New<EdgeColliderList>();
        return;
    }
    for (int32_t i = 0; i < edgeColliders->get_Count(); ++i)
        TileMapBuildUtil::DestroyNow(edgeColliders->get_Item(i).Get());
    edgeColliders->Clear();
}

void TileChunkTable::Ctor()
{
    chunks = Array<Ref<TileChunk>>::New(0);
}

// ---- TileLayer ----

void TileLayer::Ctor()
{
    chunkTable = zembla::New<TileChunkTable>();
}

void TileLayer::Ctor(int32_t key, int32_t mapWidth, int32_t mapHeight, int32_t widthOfChunk,
                     int32_t heightOfChunk)
{
    // Init writes through chunkTable, so the table has to exist first.
    chunkTable = zembla::New<TileChunkTable>();
    Init(key, mapWidth, mapHeight, widthOfChunk, heightOfChunk);
}

void TileLayer::Init(int32_t key, int32_t mapWidth, int32_t mapHeight, int32_t widthOfChunk,
                     int32_t heightOfChunk)
{
    layerKey = key;
    width = mapWidth;
    height = mapHeight;
    chunkWidth = widthOfChunk;
    chunkHeight = heightOfChunk;
    // The refused sizes stay stored, but zero columns and rows make IsInChunkGrid fail for every
    // cell, so reads answer empty and writes do nothing.
    if (!TileGridSizesValid(mapWidth, mapHeight, widthOfChunk, heightOfChunk))
    {
        chunkColumns = 0;
        chunkRows = 0;
        chunkTable->chunks = Array<Ref<TileChunk>>::New(0);
        return;
    }
    // Rounds up so that a partial chunk at the edge still gets a whole one: width 100 with
    // chunkWidth 32 gives 131 / 32 = 4 columns.
    chunkColumns = (width + chunkWidth - 1) / chunkWidth;
    chunkRows = (height + chunkHeight - 1) / chunkHeight;
    chunkTable->chunks = Array<Ref<TileChunk>>::New(chunkColumns * chunkRows);
    // New chunks start with a tile array of length 0; cell storage comes with the first write to
    // each.
    for (Ref<TileChunk>& chunk : *chunkTable->chunks)
        chunk = zembla::New<TileChunk>();
}

// Unlike Init, this puts no chunk objects in the slots, which is why the loops over the table test
// for null. Until a slot is filled, reads of its cells answer empty and writes to them are
// dropped.
void TileLayer::Create()
{
    chunkTable->chunks = Array<Ref<TileChunk>>::New(chunkColumns * chunkRows);
}

// Chunks are stored row by row: with 4 columns, column 2 of row 1 is slot 6. The range is not
// checked here, so callers test the cell with IsInChunkGrid or keep to the table's bounds.
Ref<TileChunk> TileLayer::GetChunk(int32_t column, int32_t row)
{
    return (*chunkTable->chunks)[column + chunkColumns * row];
}

// The slot must hold a chunk; the array returned may have length 0.
ArrayRef<int32_t> TileLayer::GetChunkTiles(int32_t column, int32_t row)
{
    return GetChunk(column, row)->tiles;
}

// With 32 x 32 chunks, cell (70, 5) lies in column 2, row 0, at local index 6 + 32 * 5 = 166. The
// result is also null for an empty slot within the grid.
Ref<TileChunk> TileLayer::GetChunkAndLocalIndex(int32_t x, int32_t y, int32_t& local)
{
    local = 0;
    if (!IsInChunkGrid(x, y))
        return nullptr;
    local = x % chunkWidth + chunkWidth * (y % chunkHeight);
    return GetChunk(x / chunkWidth, y / chunkHeight);
}

// On false, raw keeps the value the caller gave it.
bool TileLayer::GetRawTileValue(int32_t x, int32_t y, int32_t& raw)
{
    int32_t local = 0;
    Ref<TileChunk> chunk = GetChunkAndLocalIndex(x, y, local);
    if (chunk == nullptr || chunk->IsEmpty())
        return false;
    raw = (*chunk->tiles)[local];
    return true;
}

int32_t TileLayer::GetRawTile(int32_t x, int32_t y)
{
    int32_t raw = kEmptyTile;
    return GetRawTileValue(x, y, raw) ? raw : kEmptyTile;
}

// SetTileFlags relies on this giving kEmptyTile for an empty cell.
int32_t TileLayer::GetTile(int32_t x, int32_t y)
{
    return TileFromRaw(GetRawTile(x, y));
}

int32_t TileLayer::GetTileFlags(int32_t x, int32_t y)
{
    return TileFlagsFromRaw(GetRawTile(x, y));
}

// Stores id and flags exactly as given, replacing both. Even a write of kEmptyTile allocates the
// array of an empty chunk; the optimize passes release it again.
void TileLayer::SetRawTileValue(int32_t x, int32_t y, int32_t raw)
{
    int32_t local = 0;
    Ref<TileChunk> chunk = GetChunkAndLocalIndex(x, y, local);
    if (chunk == nullptr)
        return;
    // Must come before the store: an empty chunk has no cell to index.
    CreateChunk(*chunk);
    (*chunk->tiles)[local] = raw;
    chunk->dirty = true;
}

void TileLayer::SetTile(int32_t x, int32_t y, int32_t id)
{
    if (IsInChunkGrid(x, y))
        SetTileInGrid(x, y, id);
}

void TileLayer::SetTileInGrid(int32_t x, int32_t y, int32_t id)
{
    // Neither coordinate is below 0 and the chunk sizes are at least 1: the
    // divisions are unsigned. One look-up for the old flags and the store.
    const uint32_t across = static_cast<uint32_t>(chunkWidth);
    const uint32_t down = static_cast<uint32_t>(chunkHeight);
    const uint32_t column = static_cast<uint32_t>(x) / across;
    const uint32_t row = static_cast<uint32_t>(y) / down;
    TileChunk* chunk =
        (*chunkTable->chunks)[static_cast<int32_t>(column) + chunkColumns * static_cast<int32_t>(row)].Get();
    if (chunk == nullptr)
        return;
    // Remainders are taken from the quotients already at hand: x = 70 with chunks 32 wide gives
    // column 2 and 70 - 64 = 6.
    const int32_t local = static_cast<int32_t>(static_cast<uint32_t>(x) - column * across) +
                          chunkWidth * static_cast<int32_t>(static_cast<uint32_t>(y) - row * down);
    zembla::Array<int32_t>* tiles = chunk->tiles.Get();
    if (tiles == nullptr || tiles->Length() == 0)
    {
        SetTileOfEmptyChunk(*chunk, local, id);
        return;
    }
    int32_t& cell = (*tiles)[local];
    // The id is expected without flag bits, since the cell's old flags are OR-ed into it. Emptying
    // a cell drops its flags too.
    cell = id == kEmptyTile ? kEmptyTile : (id | TileFlagsFromRaw(cell));
    chunk->dirty = true;
}

void TileLayer::SetTileOfEmptyChunk(TileChunk& chunk, int32_t local, int32_t id)
{
    // An empty chunk holds no flags.
    CreateChunk(chunk);
    (*chunk.tiles)[local] = id;
    chunk.dirty = true;
}

// GetTile strips the old flags, so OR-ing replaces them instead of adding to them. Bits in flags
// outside the flag range would change the tile id.
void TileLayer::SetTileFlags(int32_t x, int32_t y, int32_t flags)
{
    const int32_t id = GetTile(x, y);
    if (id == kEmptyTile)
        return;
    SetRawTileValue(x, y, id | flags);
}

void TileLayer::ClearTile(int32_t x, int32_t y)
{
    SetRawTileValue(x, y, kEmptyTile);
}

// Does nothing to a chunk that has values, so it can precede any write. The new array is filled
// with kEmptyTile because any other value would read as a tile.
void TileLayer::CreateChunk(TileChunk& chunk)
{
    if (!chunk.IsEmpty())
        return;
    ArrayRef<int32_t> tiles = Array<int32_t>::New(chunkWidth * chunkHeight);
    std::fill(tiles->Data(), tiles->Data() + tiles->Length(), kEmptyTile);
    chunk.tiles = tiles;
}

// Frees the array only if no cell holds a tile. The dirty flag is left alone, so a chunk that has
// just become empty still counts as changed.
void TileLayer::OptimizeChunk(TileChunk& chunk)
{
    if (chunk.IsEmpty())
        return;
    const int32_t* values = chunk.tiles->Data();
    for (int32_t i = 0; i < chunk.tiles->Length(); ++i)
        if (values[i] != kEmptyTile)
            return;
    chunk.tiles = Array<int32_t>::New(0);
}

void TileLayer::Optimize()
{
    if (IsEmpty())
        return;
    for (Ref<TileChunk>& chunk : *chunkTable->chunks)
        if (chunk != nullptr)
            OptimizeChunk(*chunk);
}

// Looks at dirty chunks only, so it has to run before ClearDirtyFlags; afterwards it would find
// nothing to do.
void TileLayer::OptimizeIncremental()
{
    if (IsEmpty())
        return;
    for (Ref<TileChunk>& chunk : *chunkTable->chunks)
        if (chunk != nullptr && chunk->dirty)
            OptimizeChunk(*chunk);
}

void TileLayer::ClearDirtyFlags()
{
    if (IsEmpty())
        return;
    for (Ref<TileChunk>& chunk : *chunkTable->chunks)
        if (chunk != nullptr)
            chunk->dirty = false;
}

// Counts chunks that have a tile array. One whose tiles were all cleared still counts until it is
// optimized.
int32_t TileLayer::NumActiveChunks()
{
    if (IsEmpty())
        return 0;
    int32_t active = 0;
    for (Ref<TileChunk>& chunk : *chunkTable->chunks)
        if (chunk != nullptr && !chunk->IsEmpty())
            ++active;
    return active;
}

void TileLayer::DestroyGameData(TileMap* map)
{
    if (IsEmpty())
        return;
    for (Ref<TileChunk>& chunk : *chunkTable->chunks)
    {
        if (chunk == nullptr || !chunk->HasGameData())
            continue;
        // Colliders go while chunkObject still exists. DestroyGameData calls this again and then
        // finds the references null and the list empty.
        chunk->DestroyColliderData(map);
        chunk->DestroyGameData(map);
    }
}

// ---- VertexColorGrid ----

void VertexColorChunk::Ctor()
{
    colors = Array<Color32>::New(0);
}

void VertexColorGrid::Ctor()
{
    clearColor = Color::get_white();
    chunks = Array<Ref<VertexColorChunk>>::New(0);
}

void VertexColorGrid::Ctor(int32_t width, int32_t height, int32_t widthOfChunk, int32_t heightOfChunk)
{
    clearColor = Color::get_white();
    Init(width, height, widthOfChunk, heightOfChunk);
}

// Creates no chunks, even for valid sizes: the first SetColor does that through Create. Until then
// GetColor answers clearColor everywhere.
void VertexColorGrid::Init(int32_t width, int32_t height, int32_t widthOfChunk, int32_t heightOfChunk)
{
    chunks = Array<Ref<VertexColorChunk>>::New(0);
    chunkWidth = widthOfChunk;
    chunkHeight = heightOfChunk;
    if (!TileGridSizesValid(width, height, widthOfChunk, heightOfChunk))
    {
        chunkColumns = 0;
        chunkRows = 0;
        return;
    }
    chunkColumns = (width + chunkWidth - 1) / chunkWidth;
    chunkRows = (height + chunkHeight - 1) / chunkHeight;
}

// Fills every slot, and the loops over this grid dereference the slots without a null test. The
// chunks start without colour arrays.
void VertexColorGrid::Create()
{
    chunks = Array<Ref<VertexColorChunk>>::New(chunkColumns * chunkRows);
    for (Ref<VertexColorChunk>& chunk : *chunks)
        chunk = zembla::New<VertexColorChunk>();
}

// Stored colours are lost but the sizes and clearColor stay, so a later SetColor can create the
// chunks anew.
void VertexColorGrid::Delete()
{
    chunks = Array<Ref<VertexColorChunk>>::New(0);
}

bool VertexColorGrid::IsEmpty()
{
    return chunks == nullptr || chunks->Length() == 0;
}

Ref<VertexColorChunk> VertexColorGrid::FindChunk(int32_t column, int32_t row)
{
    if (IsEmpty())
        return nullptr;
    return (*chunks)[column + chunkColumns * row];
}

// Allocates the chunk's colours as a side effect; use FindChunk for a look-up that should leave
// the chunk as it is.
Ref<VertexColorChunk> VertexColorGrid::FindChunkAndPrepare(int32_t column, int32_t row)
{
    Ref<VertexColorChunk> chunk = FindChunk(column, row);
    if (chunk != nullptr)
        EnsureChunkColors(*chunk);
    return chunk;
}

void VertexColorGrid::EnsureChunkColors(VertexColorChunk& chunk)
{
    if (chunk.HasColors())
        return;
    // A row of n tiles has n + 1 corners, so a 32 x 32 chunk holds 33 * 33 = 1089 colours. Filling
    // with clearColor keeps corners that were never set looking as they did without an array.
    ArrayRef<Color32> colors = Array<Color32>::New((chunkWidth + 1) * (chunkHeight + 1));
    std::fill(colors->Data(), colors->Data() + colors->Length(), Color32::op_Implicit(clearColor));
    chunk.colors = colors;
}

// The clamp serves the far edge: with 4 columns of 32, corner x = 128 divides to column 4, is
// clamped to 3 and gets local x 128 - 96 = 32. The inner max keeps the upper bound from falling
// below 0 in a grid without chunks.
void VertexColorGrid::GetChunkAndOffset(int32_t x, int32_t y, int32_t& column, int32_t& row, int32_t& offset)
{
    column = std::clamp(x / chunkWidth, 0, std::max(chunkColumns - 1, 0));
    row = std::clamp(y / chunkHeight, 0, std::max(chunkRows - 1, 0));
    offset = (x - column * chunkWidth) + (chunkWidth + 1) * (y - row * chunkHeight);
}

Ref<VertexColorChunk> VertexColorGrid::GetChunkAndOffset(int32_t x, int32_t y, int32_t& offset)
{
    offset = 0;
    // Tested first because the overload called below divides by the chunk sizes.
    if (!IsInCornerGrid(x, y) || IsEmpty())
        return nullptr;
    int32_t column = 0;
    int32_t row = 0;
    GetChunkAndOffset(x, y, column, row, offset);
    return FindChunk(column, row);
}

// The upper bounds are inclusive, unlike those for tiles, because the last corner lies on the far
// edge of the last chunk.
bool VertexColorGrid::IsInCornerGrid(int32_t x, int32_t y)
{
    return chunkWidth >= 1 && chunkHeight >= 1 && x >= 0 && y >= 0 &&
           int64_t(x) <= int64_t(chunkColumns) * chunkWidth && int64_t(y) <= int64_t(chunkRows) * chunkHeight;
}

// A stored colour comes back at 8 bits a channel, while clearColor is returned unrounded. On an
// inner border this reads the chunk to the right or above, which works only because SetColor keeps
// the copies equal.
Color VertexColorGrid::GetColor(int32_t x, int32_t y)
{
    int32_t offset = 0;
    Ref<VertexColorChunk> chunk = GetChunkAndOffset(x, y, offset);
    if (chunk == nullptr || !chunk->HasColors())
        return clearColor;
    return Color32::op_Implicit((*chunk->colors)[offset]);
}

// The chunks must have been created and column and row must lie in the grid, as the look-up result
// is used unchecked. Local coordinates run from 0 up to and including the chunk size.
void VertexColorGrid::StoreColor(int32_t column, int32_t row, int32_t localX, int32_t localY, Color32 color)
{
    Ref<VertexColorChunk> chunk = FindChunkAndPrepare(column, row);
    (*chunk->colors)[localX + (chunkWidth + 1) * localY] = color;
    chunk->dirty = true;
}

void VertexColorGrid::SetColor(int32_t x, int32_t y, Color color)
{
    // Without this test for zero chunks, Create would make an empty table and StoreColor would
    // have no chunk to write to.
    if (!IsInCornerGrid(x, y) || chunkColumns * chunkRows == 0)
        return;
    if (IsEmpty())
        Create();
    // Subtracting 1 assigns a border corner to the lower chunk, so only neighbours to the right
    // and above can need a copy. With chunks 32 wide, x = 32 gives column 0, local x 32, and a
    // copy at local x 0 of column 1; x = 33 gives column 1, local x 1.
    const int32_t column = std::max(x - 1, 0) / chunkWidth;
    const int32_t row = std::max(y - 1, 0) / chunkHeight;
    const int32_t localX = x - chunkWidth * column;
    const int32_t localY = y - chunkHeight * row;
    const Color32 stored = Color32::op_Implicit(color);
    StoreColor(column, row, localX, localY, stored);
    // The test for 0 matters because 0 % chunkWidth is 0 too: without it, setting corner 0 would
    // also overwrite the left edge of column 1.
    const bool right = x != 0 && x % chunkWidth == 0 && column + 1 < chunkColumns;
    const bool up = y != 0 && y % chunkHeight == 0 && row + 1 < chunkRows;
    if (right)
        StoreColor(column + 1, row, 0, localY, stored);
    if (up)
        StoreColor(column, row + 1, localX, 0, stored);
    // A corner where four chunks meet also belongs to the diagonal one: in 32 x 32 chunks, corner
    // (32, 32) is stored four times.
    if (right && up)
        StoreColor(column + 1, row + 1, 0, 0, stored);
}

void VertexColorGrid::FillChunk(VertexColorChunk& chunk)
{
    if (!chunk.HasColors())
        return;
    std::fill(chunk.colors->Data(), chunk.colors->Data() + chunk.colors->Length(),
              Color32::op_Implicit(clearColor));
}

// clearColor is set first because both the fill and Optimize read it. Every filled array then
// matches it, so Optimize releases them all, leaving chunks without colours.
void VertexColorGrid::Clear(Color color)
{
    clearColor = color;
    if (!IsEmpty())
        for (Ref<VertexColorChunk>& chunk : *chunks)
            FillChunk(*chunk);
    Optimize();
}

// Compares at the stored 8 bits a channel. Dropping the array is possible because GetColor answers
// clearColor for a chunk without one.
void VertexColorGrid::OptimizeChunk(VertexColorChunk& chunk)
{
    if (!chunk.HasColors())
        return;
    const Color32 clear = Color32::op_Implicit(clearColor);
    const Color32* colors = chunk.colors->Data();
    for (int32_t i = 0; i < chunk.colors->Length(); ++i)
        if (!SameColor(colors[i], clear))
            return;
    chunk.colors = Array<Color32>::New(0);
}

void VertexColorGrid::Optimize()
{
    if (IsEmpty())
        return;
    for (Ref<VertexColorChunk>& chunk : *chunks)
        OptimizeChunk(*chunk);
}

void VertexColorGrid::ClearDirtyFlags()
{
    if (IsEmpty())
        return;
    for (Ref<VertexColorChunk>& chunk : *chunks)
        chunk->dirty = false;
}

int32_t VertexColorGrid::NumActiveChunks()
{
    if (IsEmpty())
        return 0;
    int32_t active = 0;
    for (Ref<VertexColorChunk>& chunk : *chunks)
        if (chunk->HasColors())
            ++active;
    return active;
}

// ---- metadata ----

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
constexpr uint32_t kSerializable = zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable;
} // namespace

// Each of these descriptions lists all fields of its class in declaration order; a field added in
// the header needs its line here to be described like the rest.
void ZemblaDescribe(zembla::ClassBuilder<TileChunk>& c)
{
    using C = TileChunk;
    c.Name("", "TileChunk").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, C, dirty, kPublic);
    ZEMBLA_FIELD(c, C, tiles, kPublic);
    ZEMBLA_FIELD(c, C, chunkObject, kPublic);
    ZEMBLA_FIELD(c, C, renderMesh, kPublic);
    ZEMBLA_FIELD(c, C, meshCollider, kPublic);
    ZEMBLA_FIELD(c, C, colliderMesh, kPublic);
    ZEMBLA_FIELD(c, C, edgeColliders, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TileChunkTable>& c)
{
    c.Name("", "TileChunkTable").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, TileChunkTable, chunks, kPublic);
}

// The sizes are described along with the chunk table, so they can come from stored data without
// passing through Init; IsInChunkGrid therefore checks them again before anything divides by them.
void ZemblaDescribe(zembla::ClassBuilder<TileLayer>& c)
{
    using L = TileLayer;
    c.Name("", "TileLayer").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, L, layerKey, kPublic);
    ZEMBLA_FIELD(c, L, chunkTable, kPublic);
    ZEMBLA_FIELD(c, L, width, kPublic);
    ZEMBLA_FIELD(c, L, height, kPublic);
    ZEMBLA_FIELD(c, L, chunkColumns, kPublic);
    ZEMBLA_FIELD(c, L, chunkRows, kPublic);
    ZEMBLA_FIELD(c, L, chunkWidth, kPublic);
    ZEMBLA_FIELD(c, L, chunkHeight, kPublic);
    ZEMBLA_FIELD(c, L, layerObject, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<VertexColorChunk>& c)
{
    c.Name("", "VertexColorChunk").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, VertexColorChunk, colors, kPublic);
    ZEMBLA_FIELD(c, VertexColorChunk, dirty, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<VertexColorGrid>& c)
{
    using G = VertexColorGrid;
    c.Name("", "VertexColorGrid").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, G, clearColor, kPublic);
    ZEMBLA_FIELD(c, G, chunks, kPublic);
    ZEMBLA_FIELD(c, G, chunkColumns, kPublic);
    ZEMBLA_FIELD(c, G, chunkRows, kPublic);
    ZEMBLA_FIELD(c, G, chunkWidth, kPublic);
    ZEMBLA_FIELD(c, G, chunkHeight, kPublic);
}

ZEMBLA_REGISTER(TileChunk);
ZEMBLA_REGISTER(TileChunkTable);
ZEMBLA_REGISTER(TileLayer);
ZEMBLA_REGISTER(VertexColorChunk);
ZEMBLA_REGISTER(VertexColorGrid);
} // namespace sprite_kit
