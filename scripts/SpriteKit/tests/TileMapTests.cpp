// The tile map's data: raw tile values, the flip and rotate rule, the visit
// orders, the asset's layer settings and tile properties, layers of chunks
// and the corner-colour grid, and the checks of the map-level access.

#include "Testing/LogCapture.h"
#include "scripts/SpriteKit/tests/TileMapFixture.h"

namespace
{
using OrvexEngine::Color;
using OrvexEngine::Color32;
using sprite_kit::TileLoop;
using sprite_kit::TileMap;
using sprite_kit::TileSortOrder;
using sprite_kit_test::TileMapTest;

// A raw tile packs the sprite id and the flip and rotate flags into one integer, with -1 reserved
// for an empty cell. These checks pin down that the reserved value is tested before any bits are
// taken apart.
TEST(TileMapRawTile, IdAndFlagsComeApartAndAnEmptyCellStaysEmpty)
{
    const int32_t flipped = 5 | sprite_kit::kTileFlipX;
    EXPECT_EQ(sprite_kit::TileFromRaw(flipped), 5);
    EXPECT_TRUE(sprite_kit::HasRawTileFlag(flipped, sprite_kit::kTileFlipX));
    EXPECT_FALSE(sprite_kit::HasRawTileFlag(flipped, sprite_kit::kTileFlipY));
    EXPECT_EQ(sprite_kit::TileFlagsFromRaw(flipped), sprite_kit::kTileFlipX);

    // The empty value has every bit set, so plain masking would report all flags on it. The
    // helpers have to answer id -1 and no flags instead.
    const int32_t allBits = static_cast<int32_t>(0xFFFFFFu | 0xFF000000u);
    EXPECT_EQ(allBits, sprite_kit::kEmptyTile);
    EXPECT_EQ(sprite_kit::TileFromRaw(allBits), -1);
    EXPECT_EQ(sprite_kit::TileFlagsFromRaw(allBits), 0);
    EXPECT_FALSE(sprite_kit::HasRawTileFlag(allBits, sprite_kit::kTileRotate90));

    // Clearing or toggling a bit in -1 would give a different number, which would then read as a
    // real tile. Both helpers must leave an empty cell alone.
    int32_t empty = -1;
    sprite_kit::SetRawTileFlag(empty, sprite_kit::kTileFlipY, false);
    sprite_kit::ToggleRawTileFlag(empty, sprite_kit::kTileFlipX);
    EXPECT_EQ(empty, -1);

    int32_t raw = 7;
    sprite_kit::SetRawTileFlag(raw, sprite_kit::kTileFlipY, true);
    EXPECT_EQ(raw, 7 | sprite_kit::kTileFlipY);
    // Toggling a mask of several flags is not an exclusive or. With only flip Y set, an exclusive
    // or would leave flip X behind, but here any set bit of the mask clears the whole mask. The
    // second call finds none set and so sets both.
    sprite_kit::ToggleRawTileFlag(raw, sprite_kit::kTileFlipY | sprite_kit::kTileFlipX);
    EXPECT_EQ(raw, 7) << "any bit set: all of them are cleared";
    sprite_kit::ToggleRawTileFlag(raw, sprite_kit::kTileFlipY | sprite_kit::kTileFlipX);
    EXPECT_EQ(raw, 7 | sprite_kit::kTileFlipY | sprite_kit::kTileFlipX);
    // One flip reverses the orientation of the tile. Two flips together equal a half turn and a
    // rotation keeps the orientation, so neither of those counts as mirrored.
    EXPECT_TRUE(sprite_kit::IsMirroredTile(sprite_kit::kTileFlipX));
    EXPECT_FALSE(sprite_kit::IsMirroredTile(sprite_kit::kTileFlipX | sprite_kit::kTileFlipY));
    EXPECT_FALSE(sprite_kit::IsMirroredTile(sprite_kit::kTileRotate90));
}

TEST(TileMapRawTile, FlagsTurnThenMirrorAboutTheTileCentre)
{
    const OrvexEngine::Vector2 centre(0.5f, 0.5f);
    struct Case
    {
        int32_t flags;
        OrvexEngine::Vector2 expected;
    };
    // The point sits 0.5 right of the centre, and the quarter turn is clockwise, taking it to
    // (0.5, 0). The first case fixes the order: turning first leaves nothing for flip X to move,
    // while mirroring first would send the point to (0, 0.5) and then up to (0.5, 1).
    const Case cases[] = {
        {sprite_kit::kTileRotate90 | sprite_kit::kTileFlipX, {0.5f, 0.0f}},
        {sprite_kit::kTileRotate90, {0.5f, 0.0f}},
        {sprite_kit::kTileFlipX, {0.0f, 0.5f}},
        {sprite_kit::kTileFlipY, {1.0f, 0.5f}},
        {0, {1.0f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        const OrvexEngine::Vector2 placed =
            sprite_kit::FlipRotateVertex2D(centre, c.flags, OrvexEngine::Vector2(1.0f, 0.5f));
        EXPECT_FLOAT_EQ(placed.x, c.expected.x) << c.flags;
        EXPECT_FLOAT_EQ(placed.y, c.expected.y) << c.flags;
    }
    // The three-component version applies the same turn in the plane and passes z through: offset
    // (0.5, 0.5) becomes (0.5, -0.5), which gives (1, 0), and z stays 3.
    const OrvexEngine::Vector3 p = sprite_kit::FlipRotateVertex(centre, sprite_kit::kTileRotate90,
                                                                OrvexEngine::Vector3(1.0f, 1.0f, 3.0f));
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
}

TEST_F(TileMapTest, LoopOrdersVisitRowsOuterAndAnUnknownOrderLogsAndVisitsIncreasing)
{
    struct Case
    {
        int32_t order;
        TileLoop x;
        TileLoop y;
    };
    // The end of a loop is exclusive in both directions, so a descending loop over 4 columns runs
    // from 3 down to an end of -1. Order 1 reverses the rows, order 2 the columns and order 3
    // both.
    const Case cases[] = {
        {0, {0, 4, 1}, {0, 3, 1}},
        {1, {0, 4, 1}, {2, -1, -1}},
        {2, {3, -1, -1}, {0, 3, 1}},
        {3, {3, -1, -1}, {2, -1, -1}},
    };
    for (const Case& c : cases)
    {
        TileLoop x{};
        TileLoop y{};
        sprite_kit::GetLoopOrder(static_cast<TileSortOrder>(c.order), 4, 3, x, y);
        // Packing both loops into vectors compares all six numbers at once and prints them
        // together on a failure.
        EXPECT_EQ(std::vector<int32_t>({x.start, x.end, x.step, y.start, y.end, y.step}),
                  std::vector<int32_t>({c.x.start, c.x.end, c.x.step, c.y.start, c.y.end, c.y.step}))
            << c.order;
    }
    LogCapture log;
    TileLoop x{};
    TileLoop y{};
    // An order outside the four known ones must still fill both loops, because callers go on to
    // iterate with them.
    sprite_kit::GetLoopOrder(static_cast<TileSortOrder>(9), 4, 3, x, y);
    log.Expect("sort order out of range");
    EXPECT_EQ(std::vector<int32_t>({x.start, x.end, x.step, y.start, y.end, y.step}),
              std::vector<int32_t>({0, 4, 1, 0, 3, 1}));
}

TEST_F(TileMapTest, AnAssetWithoutSettingsGetsOneDefaultLayer)
{
    zembla::Ref<sprite_kit::TileMapAsset> asset = NewAsset();
    // Without a settings array the asset answers with one made-up default layer, so code that
    // walks the layers needs no special case for null.
    asset->layerSettings = nullptr;
    EXPECT_EQ(asset->get_LayerCount(), 1);
    zembla::Ref<sprite_kit::LayerSettings> settings = (*asset->get_LayerSettingsArray())[0];
    EXPECT_EQ(settings->layerKey, 0x70D32B98);
    // The depth step of this default layer is 0, unlike the 0.1 of a newly constructed
    // LayerSettings checked below. The two sets of defaults are separate and must not be merged.
    EXPECT_EQ(settings->depthStep, 0.0f);
    EXPECT_TRUE(settings->tintEnabled);
    EXPECT_FALSE(settings->layerName->ToUtf8().empty());
    EXPECT_NE(asset->get_LayerSettingsArray().Get(), asset->get_LayerSettingsArray().Get())
        << "a fresh copy each call";

    zembla::Ref<sprite_kit::LayerSettings> fresh = zembla::New<sprite_kit::LayerSettings>();
    EXPECT_EQ(fresh->depthStep, 0.1f);
    EXPECT_TRUE(fresh->collidersEnabled);
    EXPECT_EQ(fresh->sortingLayerName->ToUtf8(), "");
}

TEST_F(TileMapTest, TilePropertiesResizeKeepingTheirHeadAndAnswerNullOutsideThem)
{
    zembla::Ref<sprite_kit::TileMapAsset> asset = NewAsset();
    EXPECT_TRUE(asset->GetTilePropertiesForSprite(0).IsNull());
    asset->ResizeTileProperties(3);
    zembla::Ref<sprite_kit::TileProperties> first = asset->GetTilePropertiesForSprite(0);
    ASSERT_FALSE(first.IsNull());
    first->propertyValue1 = 42;
    // Holding a reference keeps the old array alive, so the pointer comparison after the resize
    // cannot be fooled by a new array at the same address.
    sprite_kit::ArrayRef<zembla::Ref<sprite_kit::TileProperties>> before = asset->tileProperties;
    asset->ResizeTileProperties(3);
    EXPECT_EQ(asset->tileProperties.Get(), before.Get()) << "the same length changes nothing";
    // Growing keeps the existing objects themselves, not copies of them, and fills the new slots
    // with objects, so only an index outside the array answers null.
    asset->ResizeTileProperties(5);
    EXPECT_EQ(asset->GetTilePropertiesForSprite(0).Get(), first.Get());
    EXPECT_FALSE(asset->GetTilePropertiesForSprite(4).IsNull());
    asset->ResizeTileProperties(1);
    EXPECT_EQ(asset->GetTilePropertiesForSprite(0)->propertyValue1, 42);
    EXPECT_TRUE(asset->GetTilePropertiesForSprite(1).IsNull());
    EXPECT_TRUE(asset->GetTilePropertiesForSprite(-1).IsNull());
}

TEST_F(TileMapTest, ANewMapIs128By128InChunksOf32)
{
    // The script is added directly, without the fixture's map helper, so the values checked are
    // the script's own defaults, and no layers exist yet.
    TileMap* map = m_World->AddScript<TileMap>(m_World->NewObject("Map"));
    EXPECT_EQ(map->width, 128);
    EXPECT_EQ(map->height, 128);
    EXPECT_EQ(map->chunkWidth, 32);
    EXPECT_EQ(map->chunkHeight, 32);
    EXPECT_TRUE(map->layers.IsNull());
    EXPECT_EQ(map->GetPrefabInstanceCount(), 0);
}

TEST_F(TileMapTest, ALayerCoversWholeChunksAndAllocatesAChunkOnItsFirstWrite)
{
    TileMap* map = NewMap(100, 70, 32, 32);
    // Partial chunks count as whole ones: 100 columns in chunks of 32 need 4, and 70 rows need 3.
    sprite_kit::TileLayer& layer = Layer(map, 0);
    EXPECT_EQ(layer.chunkColumns, 4);
    EXPECT_EQ(layer.chunkRows, 3);
    int32_t local = 0;
    // Cell (99, 69) lies in chunk (3, 2), which starts at cell (96, 64). Its local position is (3,
    // 5), so the index within the chunk is 5 * 32 + 3 = 163.
    EXPECT_EQ(layer.GetChunkAndLocalIndex(99, 69, local).Get(), layer.GetChunk(3, 2).Get());
    EXPECT_EQ(local, 163);

    // Reading must not allocate: the chunk is still empty after this call and gets its storage
    // only from the write below.
    EXPECT_EQ(map->GetTile(99, 69, 0), -1);
    EXPECT_TRUE(layer.GetChunk(3, 2)->IsEmpty());
    map->SetTile(99, 69, 0, 3);
    sprite_kit::TileChunk& chunk = *layer.GetChunk(3, 2);
    ASSERT_EQ(chunk.tiles->Length(), 1024);
    EXPECT_TRUE(chunk.dirty);
    EXPECT_EQ((*chunk.tiles)[163], 3);
    // The new chunk is filled with -1 rather than 0, since 0 would read as sprite 0 in the 1023
    // cells that were not written.
    EXPECT_EQ(std::count(chunk.tiles->Data(), chunk.tiles->Data() + 1024, -1), 1023);
    EXPECT_EQ(layer.NumActiveChunks(), 1);

    // Tile writes are bounded by the chunk grid and not by the map's size. Chunk (3, 2) covers
    // columns 96 to 127 and rows 64 to 95, so this cell is accepted although the map is 100 by 70.
    map->SetTile(127, 95, 0, 2);
    EXPECT_EQ(map->GetTile(127, 95, 0), 2) << "the last chunk is stored whole, beyond the map's width";
}

TEST_F(TileMapTest, FlagsSurviveAChangeOfSpriteAndAnEmptyCellTakesNoFlags)
{
    TileMap* map = NewMap(64, 64, 32, 32);
    map->SetTileFlags(1, 1, 0, sprite_kit::kTileFlipX);
    EXPECT_EQ(Layer(map, 0).GetRawTile(1, 1), -1);
    EXPECT_TRUE(Layer(map, 0).GetChunk(0, 0)->IsEmpty()) << "an empty cell changes nothing";

    map->SetTile(1, 1, 0, 4);
    map->SetTileFlags(1, 1, 0, sprite_kit::kTileFlipY | sprite_kit::kTileRotate90);
    // A plain id replaces only the id part of the cell and keeps the flags set before. Writing -1
    // is the exception, because an empty cell must be exactly -1.
    map->SetTile(1, 1, 0, 6);
    EXPECT_EQ(map->GetTile(1, 1, 0), 6);
    EXPECT_EQ(map->GetTileFlags(1, 1, 0), sprite_kit::kTileFlipY | sprite_kit::kTileRotate90);
    map->SetTile(1, 1, 0, -1);
    EXPECT_EQ(Layer(map, 0).GetRawTile(1, 1), -1) << "-1 empties the cell, flags and all";
}

TEST_F(TileMapTest, ClearingAnUnwrittenChunkAllocatesItAndOptimizingEmptiesIt)
{
    TileMap* map = NewMap(64, 64, 32, 32);
    sprite_kit::TileLayer& layer = Layer(map, 0);
    // Clearing is a write like any other: it allocates the chunk and marks it dirty even though
    // every cell in it is still empty.
    map->ClearTile(40, 3, 0);
    EXPECT_EQ(layer.GetChunk(1, 0)->tiles->Length(), 1024);
    EXPECT_TRUE(layer.GetChunk(1, 0)->dirty);
    map->SetTile(2, 40, 0, 1);
    map->ClearTile(2, 40, 0);
    // The dirty mark is taken off by hand to separate the two passes. The incremental pass looks
    // only at dirty chunks and so passes over this one, although all its cells are empty. The full
    // pass releases it.
    layer.GetChunk(0, 1)->dirty = false;
    layer.OptimizeIncremental();
    EXPECT_TRUE(layer.GetChunk(1, 0)->IsEmpty());
    EXPECT_FALSE(layer.GetChunk(0, 1)->IsEmpty()) << "not dirty: left for the full pass";
    layer.Optimize();
    EXPECT_EQ(layer.NumActiveChunks(), 0);
}

TEST_F(TileMapTest, LayerIndicesOutsideTheLayersReadEmptyAndWriteNothing)
{
    TileMap* map = NewMap(64, 64, 32, 32);
    // The value carries a flag as well as an id, so the raw comparison at the end notices a stray
    // write to either part.
    map->SetTile(0, 0, 0, sprite_kit::kTileFlipX | 1);
    const int32_t count = map->layers->Length();
    // These are the two nearest indices outside the valid range, one on each side.
    for (int32_t layer : {-1, count})
    {
        EXPECT_EQ(map->GetTile(0, 0, layer), -1);
        EXPECT_EQ(map->GetTileFlags(0, 0, layer), 0);
        map->SetTile(0, 0, layer, 2);
        map->SetTileFlags(0, 0, layer, 0);
        map->ClearTile(0, 0, layer);
    }
    EXPECT_EQ(Layer(map, 0).GetRawTile(0, 0), sprite_kit::kTileFlipX | 1);
}

TEST_F(TileMapTest, CellsOutsideTheChunkGridAreRefusedWithAnErrorInsteadOfLandingInAnotherRow)
{
    // The chunk grid is 4 by 3 and covers columns 0 to 127 and rows 0 to 95. Column 128 would be
    // chunk column 4, and 0 * 4 + 4 is also the index of the first chunk in the next row, so each
    // axis has to be checked on its own before the index is formed.
    TileMap* map = NewMap(100, 70, 32, 32);
    LogCapture log;
    map->SetTile(128, 0, 0, 1); // by the chunk arithmetic alone: chunk (0, 1)
    map->SetTile(-1, 5, 0, 1);
    map->SetTile(3, 96, 0, 1);
    EXPECT_EQ(map->GetTile(128, 0, 0), -1);
    // Three refused writes and one refused read make four messages. Reads report too, and then
    // answer -1.
    log.Expect("tile outside the map", 4);
    EXPECT_EQ(Layer(map, 0).NumActiveChunks(), 0);
}

TEST_F(TileMapTest, AColourOnAChunkBorderIsStoredInEveryChunkThatHoldsTheCorner)
{
    TileMap* map = NewMap(96, 96, 32, 32);
    sprite_kit::VertexColorGrid& grid = *map->vertexColors;
    EXPECT_TRUE(grid.IsEmpty());
    EXPECT_EQ(map->GetColor(5, 5), Color::get_white());

    const Color red(1.0f, 0.0f, 0.0f, 1.0f);
    // Colours belong to tile corners, so a chunk of 32 by 32 tiles holds 33 by 33 of them and
    // shares its border with its neighbours. Corner 32 is local x 32 in chunk 0 and local x 0 in
    // chunk 1. Writing just one copy would leave a visible seam between the chunks.
    map->SetColor(32, 0, red);
    EXPECT_EQ(grid.NumActiveChunks(), 2);
    EXPECT_EQ((*grid.FindChunk(0, 0)->colors)[32].r, 255);
    EXPECT_EQ((*grid.FindChunk(1, 0)->colors)[0].r, 255);
    EXPECT_TRUE(grid.FindChunk(1, 0)->dirty);

    map->SetColor(32, 32, red);
    EXPECT_EQ(grid.NumActiveChunks(), 4);
    // Rows of corners are 33 entries long, so local corner (32, 32) has index 32 + 33 * 32 = 1088.
    // The same corner is (0, 32), (32, 0) and (0, 0) in the other three chunks.
    const int32_t corner = 32 + 33 * 32;
    EXPECT_EQ((*grid.FindChunk(0, 0)->colors)[corner].r, 255);
    EXPECT_EQ((*grid.FindChunk(1, 0)->colors)[33 * 32].r, 255);
    EXPECT_EQ((*grid.FindChunk(0, 1)->colors)[32].r, 255);
    EXPECT_EQ((*grid.FindChunk(1, 1)->colors)[0].r, 255);
    EXPECT_EQ(map->GetColor(32, 32), red);

    // A map 96 tiles wide has corners 0 to 96. Plain division would put corner 96 in chunk 3,
    // which does not exist, so the lookup has to fall back to chunk 2.
    map->SetColor(96, 96, red);
    EXPECT_EQ(map->GetColor(96, 96), red)
        << "the last corner, read from the last chunk at local x = chunkWidth";
}

TEST_F(TileMapTest, ColoursReadBackAtEightBitsAndClearLeavesOnlyTheClearColour)
{
    TileMap* map = NewMap(64, 64, 32, 32);
    const Color soft(0.3f, 0.6f, 0.1f, 0.5f);
    map->SetColor(3, 4, soft);
    // Converting to Color32 and back gives the value the grid can really hold. For example 0.3 *
    // 255 = 76.5 has to become a whole byte, so the exact input does not come back.
    EXPECT_EQ(map->GetColor(3, 4), Color32::op_Implicit(Color32::op_Implicit(soft)));
    EXPECT_NE(map->GetColor(3, 4), soft);

    const Color blue(0.0f, 0.0f, 1.0f, 1.0f);
    map->vertexColors->Clear(blue);
    EXPECT_EQ(map->vertexColors->NumActiveChunks(), 0);
    // The samples take in all four chunks, and 64 is the last corner each way, so no chunk may
    // keep an old colour.
    for (int32_t y : {0, 4, 32, 64})
        for (int32_t x : {0, 3, 33, 64})
            EXPECT_EQ(map->GetColor(x, y), blue) << x << ", " << y;
}

TEST_F(TileMapTest, CornersOutsideTheMapAreRefusedWithAnError)
{
    TileMap* map = NewMap(40, 40, 32, 32);
    LogCapture log;
    // Colours are bounded by the map's own size, unlike tiles: corner 40 is the last valid one,
    // although the second chunk would reach to 64.
    map->SetColor(41, 0, Color::get_red());
    map->SetColor(0, -1, Color::get_red());
    EXPECT_EQ(map->GetColor(41, 0), Color::get_white());
    log.Expect("colour corner outside the map", 3);
    EXPECT_TRUE(map->vertexColors->IsEmpty());
}

TEST_F(TileMapTest, ChunkSizesBelowOneOrAnOversizedGridAreRefusedAndTheMapKeepsNoLayers)
{
    struct Case
    {
        int32_t width, height, chunkWidth, chunkHeight;
    };
    // The first two cases have a chunk size of zero or less. The others exceed the limit of 2^20 =
    // 1048576 cells: 4096 * 4096 is 2^24, and 1025 * 1024 = 1049600 is just above it.
    const Case cases[] = {{128, 128, 0, 32}, {128, 128, 32, -1}, {4096, 4096, 32, 32}, {1025, 1024, 1, 1}};
    for (const Case& c : cases)
    {
        LogCapture log;
        TileMap* map = NewMap(c.width, c.height, c.chunkWidth, c.chunkHeight);
        log.Expect("refused");
        EXPECT_TRUE(map->layers.IsNull());
        // A refused map object stays usable: with null layers a read answers -1 and a write does
        // nothing.
        EXPECT_EQ(map->GetTile(0, 0, 0), -1);
        map->SetTile(0, 0, 0, 1);
    }
    LogCapture log;
    TileMap* largest = NewMap(1024, 1024, 32, 32);
    EXPECT_EQ(Layer(largest, 0).chunkColumns, 32) << "exactly 2^20 cells are allowed";

    // Layers and colour grids can also be built without a map, so they have to cope with a chunk
    // size of zero themselves, staying empty and answering with their empty values.
    sprite_kit::TileLayer& direct = *zembla::New<sprite_kit::TileLayer>(1, 10, 10, 0, 0);
    EXPECT_TRUE(direct.IsEmpty());
    EXPECT_EQ(direct.GetTile(0, 0), -1);
    direct.SetTile(0, 0, 1);
    sprite_kit::VertexColorGrid& grid = *zembla::New<sprite_kit::VertexColorGrid>(10, 10, 0, 4);
    grid.SetColor(0, 0, Color::get_red());
    EXPECT_TRUE(grid.IsEmpty());
    EXPECT_EQ(grid.GetColor(0, 0), Color::get_white());
}
} // namespace

#include "scripts/SpriteKit/tests/StoredFields.h"

namespace
{
TEST_F(TileMapTest, AStoredMapKeepsItsSizesTilesAndColoursAndAStoredAssetItsLayerSettings)
{
    zembla::Ref<sprite_kit::TileMapAsset> asset = NewAsset({0.1f, 0.25f});
    (*asset->get_LayerSettingsArray())[1]->dataOnly = true;
    // The change to the layer settings just above goes through the returned array. It lasts
    // because this asset has settings of its own, unlike one that answers with a fresh default
    // array on each call.
    asset->layout = sprite_kit::TileLayout::Staggered;
    asset->ResizeTileProperties(2);
    asset->GetTilePropertiesForSprite(1)->propertyText = zembla::String::FromUtf8("water");
    TileMap* map = NewMap(40, 20, 16, 8, asset);
    map->SetTile(39, 19, 1, 3 | sprite_kit::kTileRotate90);
    // Corner (16, 8) is where four chunks of 16 by 8 meet, so this one colour fills four chunks,
    // and the copy must hold the same number.
    map->SetColor(16, 8, Color(0.0f, 1.0f, 0.0f, 1.0f));

    TileMap* copy = m_World->AddScript<TileMap>(m_World->NewObject("Copy"));
    sprite_kit_test::CopyStoredFields(map, copy, zembla::ClassOf<TileMap>());
    EXPECT_EQ(copy->width, 40);
    EXPECT_EQ(copy->chunkHeight, 8);
    EXPECT_EQ(copy->GetTile(39, 19, 1), 3);
    EXPECT_EQ(copy->GetTileFlags(39, 19, 1), sprite_kit::kTileRotate90);
    // The tile was written to layer 1 only, so an empty layer 0 shows that the copied layers were
    // not mixed up.
    EXPECT_EQ(copy->GetTile(39, 19, 0), -1);
    EXPECT_EQ(Layer(copy, 1).layerKey, 101);
    EXPECT_EQ(copy->GetColor(16, 8), Color(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(copy->vertexColors->NumActiveChunks(), 4);
    // The asset is stored as a reference, so the copied map shares the same object and does not
    // get its own.
    EXPECT_EQ(copy->mapAsset.Get(), asset.Get());

    zembla::Ref<sprite_kit::TileMapAsset> assetCopy = m_Table->Made<sprite_kit::TileMapAsset>();
    sprite_kit_test::CopyStoredFields(asset.Get(), assetCopy.Get(),
                                      zembla::ClassOf<sprite_kit::TileMapAsset>());
    ASSERT_EQ(assetCopy->get_LayerCount(), 2);
    EXPECT_TRUE((*assetCopy->get_LayerSettingsArray())[1]->dataOnly);
    EXPECT_EQ((*assetCopy->get_LayerSettingsArray())[1]->depthStep, 0.25f);
    EXPECT_EQ(assetCopy->layout, sprite_kit::TileLayout::Staggered);
    EXPECT_EQ(assetCopy->GetTilePropertiesForSprite(1)->propertyText->ToUtf8(), "water");
}
} // namespace

namespace
{
TEST_F(TileMapTest, AMapLoadedWithAChunkSizeOfZeroIsRefusedAndKeepsNoLayers)
{
    TileMap* stored = NewMap(64, 64, 32, 32);
    stored->SetTile(3, 3, 0, 1);
    // Both the map and its layer hold a chunk width, and both are zeroed so that neither can hide
    // the bad value of the other.
    stored->chunkWidth = 0;
    (*stored->layers)[0]->chunkWidth = 0; // as a damaged file may hold it
    {
        LogCapture log;
        EXPECT_EQ(stored->GetTile(3, 3, 0), -1) << "no division by the stored size";
        log.Expect("tile outside the map");
    }

    OrvexEngine::GameObject* object = m_World->NewObject("Loaded map");
    // The object is inactive while the script is added and its fields are filled in, as during
    // loading, so that start-up sees the stored values and not the defaults.
    object->SetActive(false);
    TileMap* loaded = m_World->AddScript<TileMap>(object);
    sprite_kit_test::CopyStoredFields(stored, loaded, zembla::ClassOf<TileMap>());
    // The layers have to be present at this point, or finding them null at the end would not prove
    // that start-up dropped them.
    ASSERT_FALSE(loaded->layers.IsNull());
    LogCapture log;
    object->SetActive(true); // awakes now
    log.Expect("refused");
    EXPECT_TRUE(loaded->layers.IsNull());
}
} // namespace
