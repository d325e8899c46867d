// The tile map's prefabs: instances per prefab tile named and numbered in
// chunk order, records kept and instances reused across full rebuilds, the
// clean-up of chunk children, offsets, data-only layers, destroyed instances
// and prefabs whose own tile map builds while they are cloned.

#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteKit/TileMap/TilePrefabs.h"
#include "scripts/SpriteKit/tests/TileMapFixture.h"

#include <string>

namespace
{
using OrvexEngine::GameObject;
using OrvexEngine::Transform;
using sprite_kit::TileMap;
using sprite_kit::TileMapBuildOptions;
using sprite_kit_test::TileMapTest;
using sprite_kit_test::Vector3;
using zembla::Ref;

// Places tiles whose sprite spawns a prefab, builds the map, and compares the recorded instances
// with the cells, names and parents expected. Records are rewritten by each build, while the
// instances themselves are carried over when they are still alive. A full build covers all chunks
// and an ordinary one just those marked by a tile change, which decides what the record list holds
// afterwards. Tests that outlive an instance's record keep their own reference to it.
class TileMapPrefabTest : public TileMapTest
{
protected:
    // A 4 x 2 map in chunks of 2 x 2, built once; sprite 1 spawns the prefab "P".
    TileMap* PrefabMap()
    {
        TileMap* map = NewMap(4, 2, 2, 2, NewAsset(), NewTileCollection());
        // Built before the prefab is assigned, so that the asset's prefab array is there to take
        // an entry at index 1.
        map->Build();
        m_Prefab = m_World->NewObject("P");
        (*map->mapAsset->tilePrefabs)[1] = Ref<GameObject>(m_Prefab);
        return map;
    }
    static std::string Name(GameObject* object) { return sprite_kit::NameOf(object); }
    static GameObject* Instance(TileMap* map, int32_t i)
    {
        // Reads the list of the latest build, so an index may stand for another instance after the
        // next one.
        return map->prefabInstances->get_Item(i)->instance.Get();
    }
    static Transform* ChunkTransform(TileMap* map, int32_t column)
    {
        // The map is one row of chunks, so the column alone identifies a chunk.
        return Layer(map, 0).GetChunk(column, 0)->chunkObject->get_transform();
    }

    void TearDown() override
    {
        // Map components go with the base fixture, before the script asset they were made through
        // is destroyed.
        TileMapTest::TearDown();
        if (m_Script != nullptr)
            DestroyObjectImmediate(m_Script, 0);
    }

    GameObject* m_Prefab = nullptr;
    // Clones of a prefab find its script components through their script asset.
    ::MonoScript* m_Script = nullptr;
};

TEST_F(TileMapPrefabTest, InstancesAreNumberedPerPrefabInChunkOrder)
{
    TileMap* map = PrefabMap();
    // The tiles are set in the reverse of the expected numbering, so the order of the SetTile
    // calls cannot produce the right names.
    map->SetTile(2, 0, 0, 1); // the second chunk
    map->SetTile(1, 1, 0, 1);
    map->SetTile(0, 0, 0, 1);
    map->SetTile(3, 1, 0, 10); // beyond the prefabs: nothing
    map->ForceBuild();
    ASSERT_EQ(map->GetPrefabInstanceCount(), 3);
    // The first chunk's cells come first, then the second's, so (2, 0) is numbered after (1, 1)
    // although its row is lower.
    const int32_t cells[3][2] = {{0, 0}, {1, 1}, {2, 0}};
    for (int32_t i = 0; i < 3; ++i)
    {
        // The layer starts at -1 so that the expected 0 has to be written by the call.
        int32_t x = 0, y = 0, layer = -1;
        Ref<GameObject> instance;
        map->GetPrefabInstance(i, x, y, layer, instance);
        EXPECT_EQ(Name(instance.Get()), "P " + std::to_string(i + 1));
        EXPECT_EQ(x, cells[i][0]);
        EXPECT_EQ(y, cells[i][1]);
        EXPECT_EQ(layer, 0);
        EXPECT_EQ(instance->get_transform()->get_parent(), ChunkTransform(map, x / 2));
        const Vector3 local = instance->get_transform()->get_localPosition();
        // Positions are relative to the chunk: the tile at x = 2 is at 0 in the second chunk, and
        // the one at x = 1 is at 0.32 in the first.
        EXPECT_NEAR(local.x, kTile * (x % 2), 1e-5f);
        EXPECT_NEAR(local.y, kTile * y, 1e-5f);
    }
}

TEST_F(TileMapPrefabTest, AFullRebuildKeepsAnInstanceWithItsChangesAndDestroysOtherChildren)
{
    TileMap* map = PrefabMap();
    map->SetTile(1, 1, 0, 1);
    map->ForceBuild();
    ASSERT_EQ(map->GetPrefabInstanceCount(), 1);
    Ref<GameObject> instance(Instance(map, 0));
    // A fresh clone would have the prefab's layer, so finding 5 after the rebuild proves that the
    // instance was kept.
    instance->set_layer(5); // the game's own change
    Ref<GameObject> stray(m_World->NewObject("stray"));
    // A child of the chunk that no record names, which a full rebuild has to clear away.
    stray->get_transform()->set_parent(ChunkTransform(map, 0));
    map->ForceBuild();
    ASSERT_EQ(map->GetPrefabInstanceCount(), 1);
    EXPECT_EQ(Instance(map, 0), instance.Get());
    EXPECT_EQ(Name(instance.Get()), "P 1");
    EXPECT_EQ(instance->get_layer(), 5);
    EXPECT_EQ(instance->get_transform()->get_parent(), ChunkTransform(map, 0));
    EXPECT_FALSE(sprite_kit::IsLive(stray.Get()));
    ASSERT_TRUE(sprite_kit::IsLive(map->prefabHoldingRoot.Get()));
    EXPECT_EQ(map->prefabHoldingRoot->get_transform()->get_parent(), map->renderRoot->get_transform());
}

TEST_F(TileMapPrefabTest, AnOnlyChangedBuildRecordsOnlyTheRebuiltChunksInstances)
{
    TileMap* map = PrefabMap();
    map->SetTile(0, 0, 0, 1);
    map->SetTile(3, 0, 0, 1);
    map->ForceBuild();
    ASSERT_EQ(map->GetPrefabInstanceCount(), 2);
    Ref<GameObject> kept(Instance(map, 1));
    map->SetTile(2, 1, 0, 0); // dirties the second chunk only
    map->Build();
    // The list describes this build alone. The first chunk was not rebuilt, so its instance is no
    // longer recorded.
    ASSERT_EQ(map->GetPrefabInstanceCount(), 1);
    EXPECT_EQ(Instance(map, 0), kept.Get());
    // The kept instance moves from index 1 to index 0 but is not renumbered.
    EXPECT_EQ(Name(kept.Get()), "P 2");
}

TEST_F(TileMapPrefabTest, ADestroyedInstanceIsReplacedByAFreshOne)
{
    TileMap* map = PrefabMap();
    map->SetTile(0, 0, 0, 1);
    map->ForceBuild();
    OrvexEngine::Object::DestroyImmediate(Instance(map, 0));
    // The record of the destroyed object remains, so the build must notice that it is dead and
    // clone the prefab again.
    map->ForceBuild();
    ASSERT_EQ(map->GetPrefabInstanceCount(), 1);
    ASSERT_TRUE(sprite_kit::IsLive(Instance(map, 0)));
    EXPECT_EQ(Instance(map, 0)->get_transform()->get_parent(), ChunkTransform(map, 0));
    // The same after a build of only the changed chunk.
    OrvexEngine::Object::DestroyImmediate(Instance(map, 0));
    // An ordinary tile in the same chunk marks it for rebuilding without touching the prefab's own
    // cell.
    map->SetTile(1, 0, 0, 0);
    map->Build();
    ASSERT_EQ(map->GetPrefabInstanceCount(), 1);
    EXPECT_TRUE(sprite_kit::IsLive(Instance(map, 0)));
}

TEST_F(TileMapPrefabTest, OffsetsEditModeAndDataOnlyLayers)
{
    struct Case
    {
        const char* name;
        bool addOffset;
        bool dataOnly;
        bool editMode;
        int32_t count;
        float x;
    };
    // The tile at x = 1 sits at 0.32. With the prefab's own 0.5 added it is 0.82. Data-only layers
    // and edit mode spawn nothing.
    for (const Case& c :
         {Case{"tile offset", false, false, false, 1, kTile},
          Case{"plus the prefab's position", true, false, false, 1, kTile + 0.5f},
          Case{"data only", false, true, false, 0, 0.0f}, Case{"edit mode", false, false, true, 0, 0.0f}})
    {
        SCOPED_TRACE(c.name);
        TileMap* map = PrefabMap();
        // The prefab is moved in all cases, so the first one shows that its position is ignored
        // unless the tile asks for it.
        m_Prefab->get_transform()->set_position(Vector3(0.5f, 0, 0));
        // The properties need an entry for sprite 1 before its offset switch can be set.
        map->mapAsset->ResizeTileProperties(4);
        map->mapAsset->GetTilePropertiesForSprite(1)->addPrefabOffset = c.addOffset;
        (*map->mapAsset->get_LayerSettingsArray())[0]->dataOnly = c.dataOnly;
        map->inEditMode = c.editMode;
        map->SetTile(1, 0, 0, 1);
        map->ForceBuild();
        ASSERT_EQ(map->GetPrefabInstanceCount(), c.count);
        if (c.count > 0)
        {
            EXPECT_NEAR(Instance(map, 0)->get_transform()->get_localPosition().x, c.x, 1e-5f);
        }
    }
}

TEST_F(TileMapPrefabTest, APrefabWhoseTileMapBuildsOnAwakeKeepsBothMapsRecordsApart)
{
    TileMap* outer = PrefabMap();
    // The prefab carries a map of its own that builds when its clone wakes,
    // spawning a prefab "Q" of its own.
    sprite_kit::zorpSpriteCollectionData* collection = NewTileCollection();
    m_Script = CreateMonoScriptForClass(zembla::ClassOf<TileMap>());
    TileMap* inner = m_World->AddScript<TileMap>(m_Prefab);
    inner->width = 2;
    inner->height = 2;
    inner->chunkWidth = 2;
    inner->chunkHeight = 2;
    inner->mapAsset = NewAsset();
    inner->spriteCollection = collection;
    // The layers must be laid out from the sizes above before SetTile can store anything in them.
    TileMap::SyncLayers(inner);
    // This map is never built, so its prefab array is created by hand, with one slot for each of
    // the four sprites.
    inner->mapAsset->tilePrefabs = zembla::Array<Ref<GameObject>>::New(4);
    (*inner->mapAsset->tilePrefabs)[2] = Ref<GameObject>(m_World->NewObject("Q"));
    inner->SetTile(0, 0, 0, 2);
    inner->SetTile(1, 1, 0, 2);

    outer->SetTile(0, 0, 0, 1);
    outer->SetTile(3, 1, 0, 1);
    // Each clone of P wakes and runs its own build in the middle of this one, so state shared
    // between builds would mix up the two maps' records.
    outer->ForceBuild();
    ASSERT_EQ(outer->GetPrefabInstanceCount(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        GameObject* instance = Instance(outer, i);
        EXPECT_EQ(Name(instance), "P " + std::to_string(i + 1));
        TileMap* clone = instance->GetComponent<TileMap>();
        ASSERT_NE(clone, nullptr);
        ASSERT_EQ(clone->GetPrefabInstanceCount(), 2);
        // Numbering starts again at 1 in each clone, because every map counts its own instances.
        EXPECT_EQ(Name(Instance(clone, 0)), "Q 1");
        EXPECT_EQ(Name(Instance(clone, 1)), "Q 2");
    }
    EXPECT_TRUE(inner->renderRoot.IsNull()); // the prefab itself never built
}
} // namespace
