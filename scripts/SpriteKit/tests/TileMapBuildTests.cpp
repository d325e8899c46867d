// Building a tile map: the render root, layer and chunk objects with their
// depths, what a build rebuilds, the clean-up of emptied chunks, and the
// chunk meshes (sprite ids, flips, materials, corner colours, staggered rows).

#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteKit/TileMap/RenderMeshBuilder.h"
#include "scripts/SpriteKit/tests/TileMapFixture.h"

#include <utility>

namespace
{
using OrvexEngine::Color;
using OrvexEngine::Color32;
using sprite_kit::TileChunk;
using sprite_kit::TileMap;
using sprite_kit::TileMapBuildOptions;
using sprite_kit_test::TileMapTest;
using zembla::Ref;

// The helpers reach a chunk through its layer and dereference it unchecked, so they need a column
// and row that hold a chunk, and ChunkZ also needs a build to have made the chunk object.
// FilledMap leaves that build to its caller, so that settings can still be changed before it.
class TileMapBuildTest : public TileMapTest
{
protected:
    // A built map of `chunks` x `chunks` chunks of 2 x 2 tiles, every tile sprite 0.
    TileMap* FilledMap(int32_t chunks, std::vector<float> depthSteps = {}, int32_t materials = 1)
    {
        // With chunks of 2 x 2 tiles, `chunks` counts them per side: FilledMap(2) gives 4 x 4
        // tiles, so tile (3, 1) falls in chunk (1, 0). The asset gets one layer per depth step, as
        // the tests with three steps rely on.
        TileMap* map = NewMap(2 * chunks, 2 * chunks, 2, 2, NewAsset(std::move(depthSteps)),
                              NewTileCollection(4, materials));
        // The layers must already exist here, before any build; each one is filled, not just the
        // first.
        for (int32_t layer = 0; layer < map->layers->Length(); ++layer)
            for (int32_t y = 0; y < 2 * chunks; ++y)
                for (int32_t x = 0; x < 2 * chunks; ++x)
                    map->SetTile(x, y, layer, 0);
        return map;
    }
    // Reads the chunk's current mesh on each call, so a mesh replaced by a build is not missed.
    // The result is null once a clean-up has dropped the mesh.
    static Ref<OrvexEngine::Mesh> MeshOf(TileMap* map, int32_t layer, int32_t column, int32_t row)
    {
        return Layer(map, layer).GetChunk(column, row)->renderMesh;
    }
    // The depth is local to the layer object, so the layer's own depth does not show up in it.
    static float ChunkZ(TileMap* map, int32_t column, int32_t row)
    {
        return Layer(map, 0).GetChunk(column, row)->chunkObject->get_transform()->get_localPosition().z;
    }
};

TEST_F(TileMapBuildTest, WithoutAnAssetOrACollectionABuildCreatesNothing)
{
    TileMap* noCollection = NewMap(4, 4, 2, 2);
    noCollection->SetTile(0, 0, 0, 0);
    noCollection->ForceBuild();
    EXPECT_TRUE(noCollection->renderRoot.IsNull());

    TileMap* noAsset = NewMap(4, 4, 2, 2, nullptr, NewTileCollection());
    noAsset->SetTile(0, 0, 0, 0);
    // The asset is taken away only after the tile is painted, so a dirty chunk is waiting and the
    // missing asset is what stops the build.
    noAsset->mapAsset = nullptr;
    noAsset->ForceBuild();
    EXPECT_TRUE(noAsset->renderRoot.IsNull());
    // A build that gives up must leave the flag set, or a later build of changed chunks would pass
    // over this tile.
    EXPECT_TRUE(Layer(noAsset, 0).GetChunk(0, 0)->dirty);
}

TEST_F(TileMapBuildTest, ABuildMakesTheHierarchyAndClearsEveryDirtyFlag)
{
    TileMap* map = FilledMap(2);
    // Gives the map a stored colour chunk: corner (1, 1) lies in colour chunk (0, 0), whose dirty
    // flag is checked at the end.
    map->SetColor(1, 1, Color::get_red());
    // The map is moved before its first build, so a root left at the origin would be noticed.
    map->get_transform()->set_position(OrvexEngine::Vector3(3.0f, 4.0f, 5.0f));
    map->Build();
    ASSERT_TRUE(sprite_kit::IsLive(map->renderRoot.Get()));
    EXPECT_EQ(map->renderRoot->get_transform()->get_position(), OrvexEngine::Vector3(3.0f, 4.0f, 5.0f));
    Ref<OrvexEngine::GameObject> layerObject = Layer(map, 0).layerObject;
    ASSERT_TRUE(sprite_kit::IsLive(layerObject.Get()));
    EXPECT_EQ(layerObject->get_transform()->get_parent(), map->renderRoot->get_transform());
    // GetChunk takes the column first, while the object name puts the row first: column 1, row 0
    // is "Chunk 0 1".
    TileChunk& chunk = *Layer(map, 0).GetChunk(1, 0);
    ASSERT_TRUE(sprite_kit::IsLive(chunk.chunkObject.Get()));
    EXPECT_EQ(sprite_kit::NameOf(chunk.chunkObject.Get()), "Chunk 0 1");
    EXPECT_EQ(chunk.chunkObject->get_transform()->get_parent(), layerObject->get_transform());
    // Column 1 starts at tile 2, so its object sits two tile widths along x and its mesh can stay
    // relative to the chunk.
    EXPECT_NEAR(chunk.chunkObject->get_transform()->get_localPosition().x, 2 * kTile, 1e-6f);
    EXPECT_EQ(chunk.chunkObject->GetComponent<OrvexEngine::MeshFilter>()->get_sharedMesh().Get(),
              chunk.renderMesh.Get());
    // Four tiles of four vertices each.
    EXPECT_EQ(chunk.renderMesh->get_vertices()->Length(), 16);
    EXPECT_FALSE(chunk.dirty);
    EXPECT_FALSE(map->vertexColors->FindChunk(0, 0)->dirty);
}

TEST_F(TileMapBuildTest, AChangedCollectionStampRebuildsEveryChunkEvenWhenOnlyChangesAreAsked)
{
    TileMap* map = FilledMap(2);
    map->Build();
    EXPECT_EQ(map->spriteCollectionKey, map->spriteCollection->buildStamp);
    // Clearing the mesh directly leaves the dirty flag alone. The mesh thus works as a probe:
    // still empty after a build means the chunk was skipped, 16 vertices mean it was rebuilt.
    MeshOf(map, 0, 1, 1)->Clear();
    map->Build();
    EXPECT_EQ(MeshOf(map, 0, 1, 1)->get_vertices()->Length(), 0) << "nothing changed: nothing rebuilt";

    // No chunk is dirty now, so the stamp differing from the recorded key has to be enough to
    // override OnlyChanged. The build then records the new stamp, or each later build would be a
    // full one.
    map->spriteCollection->buildStamp = 77;
    map->Build(TileMapBuildOptions::OnlyChanged);
    EXPECT_EQ(MeshOf(map, 0, 1, 1)->get_vertices()->Length(), 16);
    EXPECT_EQ(map->spriteCollectionKey, 77);

    MeshOf(map, 0, 0, 1)->Clear();
    map->vertexColors->SetColor(0, 3, Color::get_red()); // dirties colour chunk (0, 1)
    // The stamp matches again after the previous build, so the dirty colour chunk is the one
    // reason left to rebuild the mesh.
    map->Build();
    EXPECT_EQ(MeshOf(map, 0, 0, 1)->get_vertices()->Length(), 16) << "a colour change rebuilds its chunk";
}

TEST_F(TileMapBuildTest, LayersSitAtTheRunningOrTheirOwnDepth)
{
    for (bool absolute : {false, true})
    {
        TileMap* map = FilledMap(1, {0.1f, 0.2f, 0.3f});
        map->mapAsset->absoluteLayerDepth = absolute;
        map->Build();
        // In the running mode the first layer stays at 0 and its own step is not used; the later
        // steps add up: 0.2, then 0.2 + 0.3 = 0.5. In the absolute mode each layer takes its own
        // step. Both are negated, because smaller z is nearer to the camera.
        const std::vector<float> expected =
            absolute ? std::vector<float>{-0.1f, -0.2f, -0.3f} : std::vector<float>{0.0f, -0.2f, -0.5f};
        for (int32_t i = 0; i < 3; ++i)
        {
            OrvexEngine::GameObject* layerObject = Layer(map, i).layerObject.Get();
            EXPECT_NEAR(layerObject->get_transform()->get_localPosition().z, expected[static_cast<size_t>(i)],
                        1e-6f)
                << absolute << " " << i;
            EXPECT_EQ(sprite_kit::NameOf(layerObject), "layer " + std::to_string(i));
        }
    }
}

TEST_F(TileMapBuildTest, ChunksStepTowardsTheCameraInTheSortOrder)
{
    for (int32_t order : {0, 3})
    {
        TileMap* map = FilledMap(2);
        map->mapAsset->sortOrder = static_cast<sprite_kit::TileSortOrder>(order);
        map->Build();
        // Listed column first, then row. For order 0 the depths fall in this sequence: 0,
        // -0.000001, -0.000002, -0.000003.
        std::vector<float> z = {ChunkZ(map, 0, 0), ChunkZ(map, 1, 0), ChunkZ(map, 0, 1), ChunkZ(map, 1, 1)};
        // Order 3 is the exact opposite, with chunk (1, 1) at 0 and chunk (0, 0) nearest, so
        // turning the list round lets one expectation serve both.
        if (order == 3)
            std::reverse(z.begin(), z.end());
        // The tolerance is a thousandth of one step, so two swapped neighbours cannot pass.
        for (size_t i = 0; i < z.size(); ++i)
            EXPECT_NEAR(z[i], -0.000001f * static_cast<float>(i), 1e-9f) << order << " " << i;
    }
}

TEST_F(TileMapBuildTest, AnEmptiedChunkLosesItsObjectAndMeshAtTheNextBuild)
{
    TileMap* map = FilledMap(2);
    map->Build();
    // This reference is read after the clean-up and again after the edit mode build, so the chunk
    // record itself has to survive; just its object and mesh go.
    TileChunk& chunk = *Layer(map, 0).GetChunk(1, 1);
    // Separate references are kept because the chunk is expected to null its own. They show that
    // the object and mesh were really destroyed and not merely forgotten.
    Ref<OrvexEngine::GameObject> object = chunk.chunkObject;
    Ref<OrvexEngine::Mesh> mesh = chunk.renderMesh;
    // Tiles 2 and 3 on both axes are exactly the four tiles of chunk (1, 1).
    for (int32_t y = 2; y < 4; ++y)
        for (int32_t x = 2; x < 4; ++x)
            map->ClearTile(x, y, 0);
    Layer(map, 0).OptimizeIncremental();
    map->Build();
    EXPECT_TRUE(chunk.chunkObject.IsNull());
    EXPECT_TRUE(chunk.renderMesh.IsNull());
    EXPECT_FALSE(sprite_kit::IsLive(object.Get()));
    EXPECT_FALSE(sprite_kit::IsLive(mesh.Get()));
    EXPECT_TRUE(sprite_kit::IsLive(Layer(map, 0).GetChunk(0, 0)->chunkObject.Get()));

    // The chunk is still empty here, so edit mode alone brings its object back.
    map->inEditMode = true;
    map->Build();
    EXPECT_TRUE(sprite_kit::IsLive(chunk.chunkObject.Get())) << "edit mode keeps an object for every chunk";
}

TEST_F(TileMapBuildTest, ALayerObjectTheGameDeactivatedStaysInactive)
{
    TileMap* map = FilledMap(1);
    map->Build();
    Layer(map, 0).layerObject->SetActive(false);
    map->ForceBuild();
    // The layer object is fetched again after the forced build, so the check holds for whichever
    // object the layer has by then.
    EXPECT_FALSE(Layer(map, 0).layerObject->get_activeSelf());
}

TEST_F(TileMapBuildTest, ReorderedSettingsKeepTheirTilesAndARemovedSettingDropsItsLayer)
{
    TileMap* map = FilledMap(1, {0.1f, 0.1f, 0.1f});
    // Different sprites in layers 1 and 2 make it visible which layer's tiles ended up where;
    // layer 0 keeps sprite 0.
    map->SetTile(0, 0, 1, 2);
    map->SetTile(0, 0, 2, 3);
    Ref<sprite_kit::TileMapAsset::SettingsList> settings = map->mapAsset->layerSettings;
    // Held in its own reference because the next line overwrites slot 1 of the list.
    Ref<sprite_kit::LayerSettings> second = settings->get_Item(1);
    settings->set_Item(1, settings->get_Item(2));
    settings->set_Item(2, second);
    // Tiles follow their setting, not their index: sprite 3 moves from layer 2 to layer 1 and
    // sprite 2 the other way. A pure reorder with the same number of layers returns false.
    EXPECT_FALSE(TileMap::SyncLayers(map));
    EXPECT_EQ(map->GetTile(0, 0, 1), 3);
    EXPECT_EQ(map->GetTile(0, 0, 2), 2);
    EXPECT_EQ(Layer(map, 1).layerKey, 102);

    // No explicit SyncLayers call follows, so Build has to bring the layers in line itself. The
    // two remaining layers move down by one with their tiles, giving 3 and then 2.
    settings->RemoveAt(0);
    map->Build();
    ASSERT_EQ(map->layers->Length(), 2);
    EXPECT_EQ(map->GetTile(0, 0, 0), 3);
    EXPECT_EQ(map->GetTile(0, 0, 1), 2);
}

TEST_F(TileMapBuildTest, LeavingEditModeRebuildsEverything)
{
    TileMap* map = FilledMap(1);
    map->inEditMode = true;
    map->Build();
    // The emptied mesh is not marked dirty, so it can fill up again only if EndEditMode runs a
    // full build.
    MeshOf(map, 0, 0, 0)->Clear();
    map->EndEditMode();
    EXPECT_FALSE(map->get_InEditMode());
    EXPECT_EQ(MeshOf(map, 0, 0, 0)->get_vertices()->Length(), 16);
}

TEST_F(TileMapBuildTest, AMapLoadedInEditModeOnADeviceIsReportedAndRepaired)
{
    sprite_kit::zorpSpriteCollectionData* collection = NewTileCollection();
    zembla::Ref<sprite_kit::TileMapAsset> asset = NewAsset();
    OrvexEngine::GameObject* object = m_World->NewObject("Saved map");
    // An inactive object keeps the script from waking when it is added. The fields can then be set
    // as if loaded from a scene, and SetActive(true) wakes the map with them in place.
    object->SetActive(false);
    TileMap* map = m_World->AddScript<TileMap>(object);
    map->mapAsset = asset;
    map->spriteCollection = collection;
    map->inEditMode = true;
    // The capture must exist before the activation, because the message is logged while the map
    // wakes.
    LogCapture log;
    object->SetActive(true); // awakes now
    log.Expect("\"Saved map\" was saved in edit mode");
    // The same wake-up clears the flag and builds the render data, with no Build call from
    // outside.
    EXPECT_FALSE(map->inEditMode);
    EXPECT_TRUE(sprite_kit::IsLive(map->renderRoot.Get()));
}

TEST_F(TileMapBuildTest, DestroyingTheMapDestroysItsRenderData)
{
    TileMap* map = FilledMap(1);
    map->Build();
    // Both references are taken first, since the map's fields should not be read once it is
    // destroyed.
    Ref<OrvexEngine::GameObject> root = map->renderRoot;
    Ref<OrvexEngine::Mesh> mesh = MeshOf(map, 0, 0, 0);
    OrvexEngine::Object::DestroyImmediate(map->get_gameObject());
    EXPECT_FALSE(sprite_kit::IsLive(root.Get()));
    EXPECT_FALSE(sprite_kit::IsLive(mesh.Get()));
}

// ---- render meshes ----

TEST_F(TileMapBuildTest, ASpriteIdBeyondTheCollectionGivesAnEmptyMesh)
{
    // Four sprites have ids 0 to 3, so 4 is the first id out of range. The tile still counts as
    // content: the chunk gets a mesh, which is left without vertices or triangles.
    TileMap* map = NewMap(2, 2, 2, 2, NewAsset(), NewTileCollection(4));
    map->SetTile(0, 0, 0, 4);
    map->Build();
    Ref<OrvexEngine::Mesh> mesh = MeshOf(map, 0, 0, 0);
    ASSERT_FALSE(mesh.IsNull());
    EXPECT_EQ(mesh->get_vertices()->Length(), 0);
    EXPECT_EQ(mesh->get_triangles()->Length(), 0);
}

TEST_F(TileMapBuildTest, OnlyAMirroredTileReversesItsTriangles)
{
    // Two triangles, 0 3 1 and 2 3 0. The list read backwards is 0 3 2 and 1 3 0: the same two
    // triangles wound the other way.
    const std::vector<int32_t> stored = {0, 3, 1, 2, 3, 0};
    struct Case
    {
        int32_t flags;
        bool reversed;
    };
    // One flip mirrors the tile and turns its winding round, so the list is reversed to keep the
    // tile facing the same way. Two flips amount to a half turn, and a quarter turn mirrors
    // nothing, so both keep the stored order.
    const Case cases[] = {{sprite_kit::kTileFlipX, true},
                          {sprite_kit::kTileFlipY, true},
                          {sprite_kit::kTileFlipX | sprite_kit::kTileFlipY, false},
                          {sprite_kit::kTileRotate90, false}};
    for (const Case& c : cases)
    {
        TileMap* map = NewMap(2, 2, 2, 2, NewAsset(), NewTileCollection());
        // The flags share one integer with the sprite id, here sprite 1.
        map->SetTile(0, 0, 0, 1 | c.flags);
        map->Build();
        sprite_kit::ArrayRef<int32_t> triangles = MeshOf(map, 0, 0, 0)->get_triangles();
        std::vector<int32_t> expected = stored;
        if (c.reversed)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(std::vector<int32_t>(triangles->Data(), triangles->Data() + triangles->Length()), expected)
            << c.flags;
    }
    TileMap* map = NewMap(2, 2, 2, 2, NewAsset(), NewTileCollection());
    map->SetTile(0, 0, 0, 1 | sprite_kit::kTileFlipX);
    map->Build();
    sprite_kit::ArrayRef<OrvexEngine::Vector3> vertices = MeshOf(map, 0, 0, 0)->get_vertices();
    EXPECT_NEAR((*vertices)[0].x, kTile, 1e-6f) << "the lower-left corner mirrored to the right";
}

TEST_F(TileMapBuildTest, OnlyTheUsedMaterialsBecomeSubMeshes)
{
    TileMap* map = NewMap(2, 2, 2, 2, NewAsset(), NewTileCollection(3, 3));
    // Of three sprites on three materials only sprite 2 is placed, so a renderer with a slot for
    // each material in the collection would fail the length check.
    map->SetTile(1, 1, 0, 2);
    map->Build();
    TileChunk& chunk = *Layer(map, 0).GetChunk(0, 0);
    OrvexEngine::MeshRenderer* renderer = chunk.chunkObject->GetComponent<OrvexEngine::MeshRenderer>();
    sprite_kit::ArrayRef<Ref<OrvexEngine::Material>> materials = renderer->get_sharedMaterials();
    ASSERT_EQ(materials->Length(), 1);
    // Material 2 of the collection becomes slot 0 of the renderer. Sub-meshes are numbered the
    // same way, so the tile's six indices are found in sub-mesh 0.
    EXPECT_EQ((*materials)[0].Get(), (*map->spriteCollection->liveMaterials)[2].Get());
    EXPECT_EQ(chunk.renderMesh->GetIndices(0)->Length(), 6);
}

TEST_F(TileMapBuildTest, CornerColoursAreLerpedAcrossTheTile)
{
    sprite_kit::zorpSpriteCollectionData* collection = NewTileCollection();
    // A fifth vertex at the middle of the sprite's full box.
    Ref<sprite_kit::zorpSpriteEntry> entry = (*collection->entries)[0];
    // Positions and UVs are replaced together to keep one UV per vertex. The triangles stay as
    // they were, so the fifth vertex belongs to none of the quad's two but is still given a
    // colour.
    entry->meshPositions = sprite_kit_test::ArrayOf<OrvexEngine::Vector3>(
        {OrvexEngine::Vector3(0, 0, 0), OrvexEngine::Vector3(kTile, 0, 0), OrvexEngine::Vector3(0, kTile, 0),
         OrvexEngine::Vector3(kTile, kTile, 0), OrvexEngine::Vector3(kTile / 2, kTile / 2, 0)});
    entry->meshUVs = sprite_kit_test::ArrayOf<OrvexEngine::Vector2>(
        {OrvexEngine::Vector2(0, 0), OrvexEngine::Vector2(1, 0), OrvexEngine::Vector2(0, 1),
         OrvexEngine::Vector2(1, 1), OrvexEngine::Vector2(0.5f, 0.5f)});
    // Two layers hold the same tile: the first is tinted, the second has tinting switched off and
    // must ignore the colours.
    TileMap* map = NewMap(2, 2, 2, 2, NewAsset({0.1f, 0.1f}), collection);
    map->SetTile(0, 0, 0, 0);
    map->SetTile(0, 0, 1, 0);
    (*map->mapAsset->get_LayerSettingsArray())[1]->tintEnabled = false;
    // Colours belong to grid corners, so tile (0, 0) takes its lower-left one from (0, 0),
    // lower-right from (1, 0), upper-left from (0, 1) and upper-right from (1, 1).
    map->SetColor(0, 0, Color(1, 0, 0, 1));
    map->SetColor(1, 0, Color(0, 1, 0, 1));
    map->SetColor(0, 1, Color(0, 0, 1, 1));
    map->SetColor(1, 1, Color(1, 1, 1, 1));
    map->Build();
    sprite_kit::ArrayRef<Color32> colors = MeshOf(map, 0, 0, 0)->get_colors32();
    ASSERT_EQ(colors->Length(), 5);
    EXPECT_EQ((*colors)[0].r, 255);
    EXPECT_EQ((*colors)[0].g, 0);
    const Color32 middle = (*colors)[4];
    // At the middle each corner weighs a quarter: red is (1 + 0 + 0 + 1) / 4 = 0.5, or 127.5 of
    // 255, and green and blue come out the same. The tolerance of 1 accepts either rounding.
    EXPECT_NEAR(middle.r, 128, 1);
    EXPECT_NEAR(middle.g, 128, 1);
    EXPECT_NEAR(middle.b, 128, 1);
    EXPECT_EQ(middle.a, 255);

    sprite_kit::ArrayRef<Color32> untinted = MeshOf(map, 1, 0, 0)->get_colors32();
    for (const Color32& c : *untinted)
        EXPECT_EQ(std::vector<int>({c.r, c.g, c.b, c.a}), std::vector<int>({255, 255, 255, 255}));
}

TEST_F(TileMapBuildTest, ATintedLayerWithoutStoredColoursIsDrawnInTheClearColour)
{
    TileMap* map = NewMap(4, 4, 2, 2, NewAsset(), NewTileCollection());
    map->SetTile(0, 0, 0, 0);
    map->SetColor(3, 3, Color::get_red()); // the grid has chunks; chunk (0, 0) holds none
    map->vertexColors->clearColor = Color(0.5f, 0.25f, 1.0f, 1.0f);
    map->Build();
    const Color32 c = (*MeshOf(map, 0, 0, 0)->get_colors32())[0];
    // Converted by the engine's own operator, so the comparison does not depend on how it rounds.
    // The green check below ties it to a number: 0.25 * 255 = 63.75.
    const Color32 clear = Color32::op_Implicit(map->vertexColors->clearColor);
    EXPECT_EQ(std::vector<int>({c.r, c.g, c.b}), std::vector<int>({clear.r, clear.g, clear.b}));
    EXPECT_NEAR(c.g, 64, 1);
}

TEST_F(TileMapBuildTest, OddRowsOfAStaggeredMapShiftByHalfATile)
{
    zembla::Ref<sprite_kit::TileMapAsset> asset = NewAsset();
    asset->layout = sprite_kit::TileLayout::Staggered;
    // Chunks three rows high make the second one start on an odd row. With an even height, the row
    // inside the chunk and the row in the map would have the same parity, and using the wrong one
    // would go unnoticed.
    TileMap* map = NewMap(2, 6, 2, 3, asset, NewTileCollection());
    map->SetTile(0, 0, 0, 0);
    map->SetTile(0, 1, 0, 0);
    map->SetTile(0, 3, 0, 0); // the first row of chunk (0, 1): absolute row 3 is odd
    map->SetTile(0, 4, 0, 0);
    map->Build();
    sprite_kit::ArrayRef<OrvexEngine::Vector3> lower = MeshOf(map, 0, 0, 0)->get_vertices();
    sprite_kit::ArrayRef<OrvexEngine::Vector3> upper = MeshOf(map, 0, 0, 1)->get_vertices();
    ASSERT_EQ(lower->Length(), 8);
    ASSERT_EQ(upper->Length(), 8);
    EXPECT_NEAR((*lower)[0].x, 0.0f, 1e-6f);
    // Vertex 4 is the first of the chunk's second tile. Row 1 moves sideways by half a tile, while
    // the rows stay a full tile apart in y.
    EXPECT_NEAR((*lower)[4].x, kTile / 2, 1e-6f);
    EXPECT_NEAR((*lower)[4].y, kTile, 1e-6f);
    // Row 3 is row 0 inside its chunk yet is shifted, and row 4 is not: the parity comes from the
    // row in the map.
    EXPECT_NEAR((*upper)[0].x, kTile / 2, 1e-6f);
    EXPECT_NEAR((*upper)[4].x, 0.0f, 1e-6f);
}

TEST_F(TileMapBuildTest, ADataOnlyLayerKeepsItsChunkObjectsButDrawsOnlyInEditMode)
{
    TileMap* map = FilledMap(1);
    (*map->mapAsset->get_LayerSettingsArray())[0]->dataOnly = true;
    map->Build();
    TileChunk& chunk = *Layer(map, 0).GetChunk(0, 0);
    EXPECT_TRUE(sprite_kit::IsLive(chunk.chunkObject.Get()));
    // The four tiles are still stored and keep the chunk object alive; just the drawing is left
    // out.
    EXPECT_EQ(chunk.renderMesh->get_vertices()->Length(), 0);
    map->inEditMode = true;
    // Switching the mode paints nothing, so the chunk has to be forced to take it into account.
    map->ForceBuild();
    EXPECT_EQ(chunk.renderMesh->get_vertices()->Length(), 16);
}

TEST_F(TileMapBuildTest, TilesWithPrefabsAreDrawnOnlyInEditMode)
{
    TileMap* map = NewMap(2, 2, 2, 2, NewAsset(), NewTileCollection());
    map->SetTile(0, 0, 0, 1);
    map->SetTile(1, 0, 0, 0);
    map->Build();
    (*map->mapAsset->tilePrefabs)[1] = Ref<OrvexEngine::GameObject>(m_World->NewObject("Prefab"));
    // tilePrefabs is indexed by sprite id, so entry 1 affects the tile at (0, 0). Writing the
    // entry touches no tile, hence the forced build. The tile with sprite 0 alone leaves 4
    // vertices; edit mode draws both, giving 8.
    map->ForceBuild();
    EXPECT_EQ(MeshOf(map, 0, 0, 0)->get_vertices()->Length(), 4);
    map->inEditMode = true;
    map->ForceBuild();
    EXPECT_EQ(MeshOf(map, 0, 0, 0)->get_vertices()->Length(), 8);
}
} // namespace

namespace
{
TEST_F(TileMapBuildTest, ALayerOfEmptySlotsStoresNothingAndBuildsNothing)
{
    TileMap* map = FilledMap(1);
    // Create leaves the layer with slots that hold no chunk. SetTile then drops its value quietly
    // and GetTile answers -1, the reading for no tile.
    Layer(map, 0).Create();
    map->SetTile(0, 0, 0, 1);
    EXPECT_EQ(map->GetTile(0, 0, 0), -1);
    // Even a forced build has to step over the null slots and must not fill them.
    map->ForceBuild();
    EXPECT_TRUE(Layer(map, 0).GetChunk(0, 0).IsNull());
    EXPECT_EQ(Layer(map, 0).NumActiveChunks(), 0);
}
} // namespace

namespace
{
TEST_F(TileMapBuildTest, AMapWakesIntoABuildWhenItHasNoRenderDataOrItsCollectionChanged)
{
    struct Case
    {
        bool editor;
        bool stampChanged;
        bool hasRoot;
        bool built;
    };
    // A map builds on waking if it has no root or if its stamp changed. The editor flag makes no
    // difference: the second three cases repeat the first three with it set.
    const Case cases[] = {
        {false, false, false, true}, {false, false, true, false}, {false, true, true, true},
        {true, false, false, true},  {true, false, true, false},  {true, true, true, true},
    };
    for (const Case& c : cases)
    {
        m_World->SetEditor(c.editor);
        sprite_kit::zorpSpriteCollectionData* collection = NewTileCollection();
        collection->buildStamp = 5;
        OrvexEngine::GameObject* object = m_World->NewObject("Loaded map");
        object->SetActive(false);
        TileMap* map = m_World->AddScript<TileMap>(object);
        map->mapAsset = NewAsset();
        map->spriteCollection = collection;
        // The collection's stamp is 5, so a recorded key of 4 counts as changed and 5 as current.
        map->spriteCollectionKey = c.stampChanged ? 4 : 5;
        if (c.hasRoot)
            map->renderRoot = Ref<OrvexEngine::GameObject>(m_World->NewObject("Saved root"));
        object->SetActive(true);
        // Nothing here sets up the layers, so their presence after waking shows that a build ran.
        EXPECT_EQ(map->layers != nullptr, c.built) << c.editor << c.stampChanged << c.hasRoot;
        // The key ends at 5 either way: a build records the stamp, and a skipped build had a
        // matching key already.
        EXPECT_EQ(map->spriteCollectionKey, 5) << c.editor << c.stampChanged << c.hasRoot;
    }
    // The last cases leave the flag set on the world, so it is put back before the fixture is torn
    // down.
    m_World->SetEditor(false);
}
} // namespace

namespace
{
TEST_F(TileMapBuildTest, LayerSettingsGiveTheObjectsTheirEngineLayerAndTheRenderersTheirSortingOrder)
{
    TileMap* map = FilledMap(1);
    Ref<sprite_kit::LayerSettings> settings = (*map->mapAsset->get_LayerSettingsArray())[0];
    settings->objectLayer = 9;
    settings->sortingOrder = 7;
    map->Build();
    TileChunk& chunk = *Layer(map, 0).GetChunk(0, 0);
    OrvexEngine::MeshRenderer* renderer = chunk.chunkObject->GetComponent<OrvexEngine::MeshRenderer>();
    EXPECT_EQ(Layer(map, 0).layerObject->get_layer(), 9);
    // The engine layer has to be set on the chunk objects too, since a child does not inherit it
    // from its parent.
    EXPECT_EQ(chunk.chunkObject->get_layer(), 9);
    EXPECT_EQ(renderer->get_sortingOrder(), 0) << "sorting settings apply only when the asset asks";

    map->mapAsset->applySortingLayers = true;
    map->ForceBuild();
    // The renderer was fetched before the forced build, so that build has to keep the chunk's
    // object and component and update them in place.
    EXPECT_EQ(renderer->get_sortingOrder(), 7);
}

TEST_F(TileMapBuildTest, TheMapNamesItsCollectionAndItsPrefabRecords)
{
    sprite_kit::zorpSpriteCollectionData* collection = NewTileCollection();
    TileMap* map = NewMap(2, 2, 2, 2, NewAsset(), collection);
    EXPECT_TRUE(map->UsesSpriteCollection(Ref<sprite_kit::zorpSpriteCollectionData>(collection)));
    // Collections are told apart by identity: a second one made with the same arguments does not
    // match.
    EXPECT_FALSE(map->UsesSpriteCollection(Ref<sprite_kit::zorpSpriteCollectionData>(NewTileCollection())));
    Ref<OrvexEngine::GameObject> instance(m_World->NewObject("Instance"));
    // The lists run in parallel, one entry per instance: x, y, layer, object. The record is kept
    // as given, even though (3, 4) lies outside this 2 x 2 map.
    map->SetPrefabInstances({3}, {4}, {0}, {instance});
    ASSERT_EQ(map->GetPrefabInstanceCount(), 1);
    // The layer starts at -1 because the expected value is 0, which an output left unwritten could
    // otherwise match.
    int32_t x = 0, y = 0, layer = -1;
    Ref<OrvexEngine::GameObject> found;
    map->GetPrefabInstance(0, x, y, layer, found);
    EXPECT_EQ(std::vector<int32_t>({x, y, layer}), std::vector<int32_t>({3, 4, 0}));
    EXPECT_EQ(found.Get(), instance.Get());
}
} // namespace
