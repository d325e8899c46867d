// The tile map's colliders: 3D mesh colliders (box side faces and collider
// meshes, flips, welding and shared faces) and 2D edge colliders (boxes and
// paths, shared edges, chains and the reuse of existing colliders).

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/PhysicsMaterial2D.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteKit/TileMap/EdgeColliderBuilder.h"
#include "scripts/SpriteKit/TileMap/MeshColliderBuilder.h"
#include "scripts/SpriteKit/tests/TileMapFixture.h"

namespace
{
using OrvexEngine::testing::RaisedException;
using sprite_kit::ArrayRef;
using sprite_kit::EdgeColliderBuilder;
using sprite_kit::MeshColliderBuilder;
using sprite_kit::TileChunk;
using sprite_kit::TileMap;
using sprite_kit::zorpColliderKind;
using sprite_kit::zorpSpriteEntry;
using sprite_kit_test::ArrayOf;
using sprite_kit_test::TileMapTest;
using sprite_kit_test::Vector2;
using sprite_kit_test::Vector3;
using zembla::Array;
using zembla::Ref;

// Builds small tile maps and checks the colliders that end up on their chunks. Tests reach the
// code in two ways: some set tiles, run a build and inspect the chunk, while others call the
// builders' steps directly on vectors of points and indices. The steps run in a fixed order:
// gather, weld, remove duplicates, then, for 2D, chain into polylines. Welding has to come before
// the duplicate check, because duplicates are recognised by equal indices. Changes to sprite
// entries, flags or layer settings reach a chunk's colliders at its next build.
class TileMapColliderTest : public TileMapTest
{
protected:
    // Sprite 0: a full-tile box; 1: a collider mesh of two triangles over six
    // vertices; 2: no collider; 3: a box. 2D maps read sprite 1's paths.
    TileMap* ColliderMap(int32_t width, int32_t height, int32_t chunkWidth, int32_t chunkHeight,
                         bool physics2D = false)
    {
        sprite_kit::zorpSpriteCollectionData* collection = NewTileCollection(4);
        zorpSpriteEntry& box = Entry(collection, 0);
        box.colliderKind = zorpColliderKind::BoxShape;
        // The first vector is the centre and the second the half size: 0.16 ± 0.16 spans 0 to 0.32
        // in x and y, so boxes in adjacent cells touch exactly.
        box.colliderVertices =
            ArrayOf<Vector3>({Vector3(kTile / 2, kTile / 2, 0), Vector3(kTile / 2, kTile / 2, 0.5f)});
        zorpSpriteEntry& mesh = Entry(collection, 1);
        mesh.colliderKind = zorpColliderKind::MeshShape;
        // The corners (0, 0) and (kTile, kTile) are stored twice, so a weld would turn these six
        // vertices into four.
        mesh.colliderVertices =
            ArrayOf<Vector3>({Vector3(0, 0, 0), Vector3(kTile, 0, 0), Vector3(kTile, kTile, 0),
                              Vector3(0, 0, 0), Vector3(kTile, kTile, 0), Vector3(0, kTile, 0)});
        mesh.colliderTrianglesFront = ArrayOf<int32_t>({0, 1, 2, 3, 4, 5});
        Entry(collection, 2).colliderKind = zorpColliderKind::NoCollider;
        Entry(collection, 3).colliderKind = zorpColliderKind::BoxShape;
        // Sprite 3 takes sprite 0's array. A test that needs a different box for it assigns a new
        // array instead of writing into this one.
        Entry(collection, 3).colliderVertices = box.colliderVertices;
        if (physics2D)
            Entry(collection, 0).physicsKind = sprite_kit::zorpPhysicsKind::Physics2D;
        // NewMap lays out the layers without building, so the layer's collider switch is on before
        // the first build.
        TileMap* map = NewMap(width, height, chunkWidth, chunkHeight, NewAsset(), collection);
        (*map->mapAsset->get_LayerSettingsArray())[0]->collidersEnabled = true;
        return map;
    }
    static zorpSpriteEntry& Entry(sprite_kit::zorpSpriteCollectionData* collection, int32_t id)
    {
        // Returns a reference to the stored entry, so a test's edits are what the next build or
        // gather step reads.
        return *(*collection->entries)[id];
    }
    static zorpSpriteEntry& Entry(TileMap* map, int32_t id)
    {
        return Entry(map->get_EffectiveSpriteCollection().Get(), id);
    }
    static TileChunk& Chunk(TileMap* map, int32_t column = 0, int32_t row = 0)
    {
        // Column and row count chunks, not tiles: with chunks two tiles wide, the tile at x = 2 is
        // in column 1.
        return *Layer(map, 0).GetChunk(column, row);
    }
    void TearDown() override
    {
        // The base fixture goes first, so whatever it still touches while shutting down finds the
        // materials alive.
        TileMapTest::TearDown();
        for (::Object* material : m_Materials)
            DestroyObjectImmediate(material, 0);
        m_Materials.clear();
    }
    // A native physics material of the kind and its managed handle, which
    // must be of the handle class the engine maps the native class to.
    template <class Native, class Handle> Ref<Handle> NewPhysicsMaterial()
    {
        // The cast relies on the object being produced from Native's own class ID.
        auto* material =
            static_cast<Native*>(ProduceObject(Native::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        material->Reset();
        m_Materials.push_back(material);
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(material);
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value. This
        // comparison is what backs the reinterpret_cast below.
        EXPECT_EQ(ScriptingObjectGetClass(wrapper), zembla::ClassOf<Handle>());
        return Ref<Handle>(reinterpret_cast<Handle*>(wrapper));
    }
    Ref<OrvexEngine::PhysicMaterial> NewMaterial3D()
    {
        return NewPhysicsMaterial<::PhysicMaterial, OrvexEngine::PhysicMaterial>();
    }
    Ref<OrvexEngine::PhysicsMaterial2D> NewMaterial2D()
    {
        return NewPhysicsMaterial<::PhysicsMaterial2D, OrvexEngine::PhysicsMaterial2D>();
    }
    static int32_t EdgeColliderCount(TileMap* map)
    {
        // A chunk may have no list at all, which counts as no colliders. Null entries in a list do
        // count.
        return Chunk(map).edgeColliders == nullptr ? 0 : Chunk(map).edgeColliders->get_Count();
    }

    // Owned by the fixture: each material is added when it is made and destroyed in TearDown.
    std::vector<::Object*> m_Materials;
};

// ---- 3D ----

TEST_F(TileMapColliderTest, TwoNeighbouringBoxesBecomeOneHullWithoutTheirTouchingFaces)
{
    // One chunk holds both tiles, so the two boxes are gathered into the same mesh and can lose
    // their common faces.
    TileMap* map = ColliderMap(2, 1, 2, 1);
    map->SetTile(0, 0, 0, 0);
    map->SetTile(1, 0, 0, 0);
    map->ForceBuild();
    TileChunk& chunk = Chunk(map);
    ASSERT_TRUE(sprite_kit::IsLive(chunk.meshCollider.Get()));
    EXPECT_EQ(chunk.meshCollider->get_sharedMesh().Get(), chunk.colliderMesh.Get());
    // 16 corners share four; 16 side triangles lose the two pairs where the boxes touch.
    EXPECT_EQ(chunk.colliderMesh->get_vertices()->Length(), 12);
    ArrayRef<int32_t> triangles = chunk.colliderMesh->get_triangles();
    // Each box has four sides of two triangles. Of the 16 triangles 4 cancel, and 12 triangles of
    // three indices make 36.
    ASSERT_EQ(triangles->Length(), 36);
    ArrayRef<Vector3> vertices = chunk.colliderMesh->get_vertices();
    for (int32_t t = 0; t < triangles->Length(); t += 3)
    {
        // No remaining face lies in the plane x = one tile, where the boxes touch.
        bool allOnSeam = true;
        // All three corners must be on the seam. The front-to-back sides that end there have just
        // some of their corners on it and are kept.
        for (int32_t k = 0; k < 3; ++k)
            allOnSeam = allOnSeam && std::abs((*vertices)[(*triangles)[t + k]].x - kTile) < 1e-4f;
        EXPECT_FALSE(allOnSeam) << "triangle " << t / 3;
    }
}

TEST_F(TileMapColliderTest, ASingleMeshShapeOfTwoTrianglesStaysUnwelded)
{
    TileMap* map = ColliderMap(2, 2, 2, 2);
    map->SetTile(0, 0, 0, 1);
    map->ForceBuild();
    // Vertices 3 and 4 repeat 0 and 2, so a welded mesh would have 4 vertices. Six shows that no
    // weld took place.
    EXPECT_EQ(Chunk(map).colliderMesh->get_vertices()->Length(), 6);
    EXPECT_EQ(Chunk(map).colliderMesh->get_triangles()->Length(), 6);
}

TEST_F(TileMapColliderTest, TilesWithoutAColliderShapeTakeTheChunksColliderAway)
{
    struct Case
    {
        const char* name;
        int32_t id;
        bool prefab;
    };
    // The prefab case keeps sprite 0 with its valid box, so the prefab alone must suppress the
    // collider. Id 10 lies past the collection's four entries.
    for (const Case& c : {Case{"prefab tile", 0, true}, Case{"id beyond the entries", 10, false},
                          Case{"no collider", 2, false}})
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a new map, because the prefab case changes the asset.
        TileMap* map = ColliderMap(2, 2, 2, 2);
        map->SetTile(0, 0, 0, 0);
        map->Build();
        ASSERT_TRUE(sprite_kit::IsLive(Chunk(map).meshCollider.Get()));
        // Holds on to the mesh so that its destruction can be checked after the chunk has dropped
        // its own reference.
        Ref<OrvexEngine::Mesh> old = Chunk(map).colliderMesh;
        if (c.prefab)
            (*map->mapAsset->tilePrefabs)[0] = Ref<OrvexEngine::GameObject>(m_World->NewObject("Prefab"));
        // In the prefab case the id does not change. Setting it again must still mark the chunk,
        // or the plain Build would leave the old collider in place.
        map->SetTile(0, 0, 0, c.id);
        map->Build();
        EXPECT_TRUE(Chunk(map).meshCollider.IsNull());
        EXPECT_TRUE(Chunk(map).colliderMesh.IsNull());
        EXPECT_FALSE(sprite_kit::IsLive(old.Get()));
        // The component itself has to leave the chunk object; clearing the chunk's reference to it
        // would not be enough.
        EXPECT_EQ(Chunk(map).chunkObject->GetComponent<OrvexEngine::MeshCollider>(), nullptr);
    }
}

TEST_F(TileMapColliderTest, OnlyAMirroredTileReversesItsColliderTriangles)
{
    using sprite_kit::kTileFlipX;
    using sprite_kit::kTileFlipY;
    struct Case
    {
        int32_t flags;
        bool reversed;
    };
    // One flip mirrors the shape and turns its winding round. Two flips amount to a half turn,
    // which keeps the winding, so the stored order stays.
    for (const Case& c : {Case{0, false}, Case{kTileFlipY, true}, Case{kTileFlipX, true},
                          Case{kTileFlipX | kTileFlipY, false}})
    {
        SCOPED_TRACE(c.flags);
        TileMap* map = ColliderMap(2, 2, 2, 2);
        map->SetTile(0, 0, 0, 1);
        map->SetTileFlags(0, 0, 0, c.flags);
        std::vector<Vector3> vertices;
        std::vector<int32_t> indices;
        MeshColliderBuilder::GatherChunkCollider3D(map, Chunk(map), 0, vertices, indices);
        const std::vector<int32_t> stored{0, 1, 2, 3, 4, 5};
        // The whole list is read backwards, {5, 4, 3, 2, 1, 0}, which reverses the winding of each
        // triangle and also the order of the triangles.
        EXPECT_EQ(indices, c.reversed ? std::vector<int32_t>(stored.rbegin(), stored.rend()) : stored);
        // A box's table runs backwards too.
        map->SetTile(0, 0, 0, 0);
        map->SetTileFlags(0, 0, 0, c.flags);
        MeshColliderBuilder::GatherChunkCollider3D(map, Chunk(map), 0, vertices, indices);
        // Eight side triangles give 24 indices. The vectors still held the mesh shape's six, so 24
        // instead of 30 also shows that gathering starts its output afresh.
        ASSERT_EQ(indices.size(), 24u);
        const int32_t* table = MeshColliderBuilder::BoxTriangles();
        // The box is the first shape gathered, so its vertices start at 0 and the indices equal
        // the table's entries without an offset.
        EXPECT_EQ(indices.front(), c.reversed ? table[23] : table[0]);
        EXPECT_EQ(indices.back(), c.reversed ? table[0] : table[23]);
    }
}

TEST_F(TileMapColliderTest, PointsWithinTheToleranceWeldAndOthersDoNot)
{
    struct Case
    {
        float apart;
        size_t kept;
    };
    // The two distances lie on either side of the weld tolerance: 0.005 merges the points and 0.02
    // keeps both.
    for (const Case& c : {Case{0.005f, 1}, Case{0.02f, 2}})
    {
        // Moves the second point along one axis at a time, so that a weld that ignored an axis
        // would show up.
        for (int32_t axis = 0; axis < 3; ++axis)
        {
            Vector3 other(0, 0, 0);
            (axis == 0 ? other.x : axis == 1 ? other.y : other.z) = c.apart;
            // Welding rewrites the indices in place. Once the points merge, 1 and 0 must name the
            // same vertex; otherwise they must stay different.
            std::vector<int32_t> indices{1, 0, 1};
            EXPECT_EQ(MeshColliderBuilder::WeldVertices3D({Vector3(0, 0, 0), other}, indices).size(), c.kept);
            EXPECT_EQ(indices[0] == indices[1], c.kept == 1);
            std::vector<int32_t> edges{1, 0};
            // The 2D points have no z. Moved along z they coincide, so one point is left even at
            // 0.02, where the 3D weld keeps two.
            EXPECT_EQ(
                EdgeColliderBuilder::WeldVertices2D({Vector2(0, 0), Vector2(other.x, other.y)}, edges).size(),
                axis == 2 ? 1 : c.kept);
        }
    }
}

TEST_F(TileMapColliderTest, DuplicateTrianglesCancelInPairsWhateverTheirWinding)
{
    // {0, 1, 2} and {2, 1, 0} have the same corners, so both go and neither is kept as the
    // survivor.
    EXPECT_EQ(MeshColliderBuilder::RemoveDuplicateTriangles({0, 1, 2, 2, 1, 0, 3, 4, 5}),
              (std::vector<int32_t>{3, 4, 5}));
    // Three copies of one triangle: two cancel and the third stays, leaving three indices. An odd
    // number of copies leaves one, an even number none.
    EXPECT_EQ(MeshColliderBuilder::RemoveDuplicateTriangles({0, 1, 2, 1, 2, 0, 2, 0, 1}).size(), 3u);
    // Edges follow the same rule whatever their direction: 0-1 cancels with 1-0 and 2-3 remains.
    EXPECT_EQ(EdgeColliderBuilder::RemoveDuplicateEdges({0, 1, 2, 3, 1, 0}), (std::vector<int32_t>{2, 3}));
}

TEST_F(TileMapColliderTest, BuildingMeshCollidersRemovesTheChunksEdgeColliders)
{
    TileMap* map = ColliderMap(2, 2, 2, 2, true);
    map->SetTile(0, 0, 0, 0);
    map->ForceBuild();
    TileChunk& chunk = Chunk(map);
    ASSERT_EQ(EdgeColliderCount(map), 1);
    Ref<OrvexEngine::EdgeCollider2D> edge = chunk.edgeColliders->get_Item(0);
    // A null entry in the list, which the clean-up has to pass over without failing.
    chunk.edgeColliders->Add(nullptr);
    // Changing sprite 0's kind is enough to move the map from edge colliders to mesh colliders at
    // the next full build.
    Entry(map, 0).physicsKind = sprite_kit::zorpPhysicsKind::Physics3D;
    map->ForceBuild();
    EXPECT_EQ(EdgeColliderCount(map), 0);
    // The component must be destroyed, not merely dropped from the list.
    EXPECT_FALSE(sprite_kit::IsLive(edge.Get()));
    EXPECT_TRUE(sprite_kit::IsLive(chunk.meshCollider.Get()));
}

TEST_F(TileMapColliderTest, ABoxWithoutItsSizeStopsTheBuildAndLeavesEarlierChunksBuilt)
{
    TileMap* map = ColliderMap(4, 2, 2, 2);
    map->SetTile(0, 0, 0, 0);
    // The tile at x = 2 belongs to the second chunk, so the first is finished before the build
    // meets the bad box.
    map->SetTile(2, 0, 0, 3);
    // This array has a centre but no half size, so reading element 1 is out of range.
    Entry(map, 3).colliderVertices = ArrayOf<Vector3>({Vector3(0, 0, 0)});
    EXPECT_EQ(RaisedException([&] { map->ForceBuild(); }).first, "System.IndexOutOfRangeException");
    // The eight corners of the first chunk's single box.
    EXPECT_EQ(Chunk(map, 0).colliderMesh->get_vertices()->Length(), 8);
    EXPECT_TRUE(Chunk(map, 1).meshCollider.IsNull());

    // The 2D build reads the same array, and an empty one raises the same exception.
    TileMap* flat = ColliderMap(4, 2, 2, 2, true);
    flat->SetTile(0, 0, 0, 3);
    Entry(flat, 3).colliderVertices = ArrayOf<Vector3>({});
    EXPECT_EQ(RaisedException([&] { flat->ForceBuild(); }).first, "System.IndexOutOfRangeException");
}

TEST_F(TileMapColliderTest, EveryRebuiltColliderGetsItsLayersMaterial)
{
    for (const bool physics2D : {false, true})
    {
        SCOPED_TRACE(physics2D ? "2D" : "3D");
        TileMap* map = ColliderMap(4, 2, 2, 2, physics2D);
        sprite_kit::LayerSettings& settings = *(*map->mapAsset->get_LayerSettingsArray())[0];
        Ref<OrvexEngine::PhysicMaterial> material3D = NewMaterial3D();
        Ref<OrvexEngine::PhysicsMaterial2D> material2D = NewMaterial2D();
        // Both materials are set in both passes, so each builder has to pick the one of its own
        // kind.
        settings.colliderMaterial3D = material3D;
        settings.colliderMaterial2D = material2D;
        map->SetTile(0, 0, 0, 0);
        // One tile in each chunk, so that two colliders are built and both must receive the
        // material.
        map->SetTile(2, 0, 0, 0);
        map->ForceBuild();
        for (int32_t column = 0; column < 2; ++column)
        {
            TileChunk& chunk = Chunk(map, column);
            if (physics2D)
            {
                ASSERT_EQ(chunk.edgeColliders->get_Count(), 1);
                EXPECT_EQ(chunk.edgeColliders->get_Item(0)->get_sharedMaterial().Get(), material2D.Get());
            }
            else
            {
                ASSERT_TRUE(sprite_kit::IsLive(chunk.meshCollider.Get()));
                EXPECT_EQ(chunk.meshCollider->get_sharedMaterial().Get(), material3D.Get());
            }
        }
        // A layer without a material gives its colliders the default one again.
        settings.colliderMaterial3D = nullptr;
        settings.colliderMaterial2D = nullptr;
        // The settings are read at build time, so the existing colliders keep the old material
        // until this rebuild.
        map->ForceBuild();
        if (physics2D)
            EXPECT_TRUE(Chunk(map).edgeColliders->get_Item(0)->get_sharedMaterial().IsNull());
        else
            EXPECT_TRUE(Chunk(map).meshCollider->get_sharedMaterial().IsNull());
    }
}

// ---- 2D ----

TEST_F(TileMapColliderTest, TwoNeighbouringBoxesLeaveNoEdgeOnTheirSharedSide)
{
    TileMap* map = ColliderMap(2, 1, 2, 1, true);
    map->SetTile(0, 0, 0, 0);
    map->SetTile(1, 0, 0, 0);
    std::vector<Vector2> points;
    std::vector<int32_t> edges;
    EdgeColliderBuilder::GatherChunkEdges2D(map, Chunk(map), 0, points, edges);
    // Two boxes of four edges with two indices each, the shared side still counted twice.
    ASSERT_EQ(edges.size(), 16u);
    // Welding also updates the edge indices. Before it the shared side has different indices in
    // each box, and the duplicate check would find no pair.
    points = EdgeColliderBuilder::WeldVertices2D(points, edges);
    edges = EdgeColliderBuilder::RemoveDuplicateEdges(edges);
    // Eight corners lose the two that coincide. Eight edges lose both copies of the shared side,
    // leaving six edges, or 12 indices.
    EXPECT_EQ(points.size(), 6u);
    ASSERT_EQ(edges.size(), 12u);
    for (size_t e = 0; e < edges.size(); e += 2)
        EXPECT_FALSE(std::abs(points[edges[e]].x - kTile) < 1e-4f &&
                     std::abs(points[edges[e + 1]].x - kTile) < 1e-4f);
    map->ForceBuild();
    // Chains only grow forward, so the outline may be split into several polylines; their number
    // is left open here.
    EXPECT_GE(EdgeColliderCount(map), 1);
    EXPECT_TRUE(Chunk(map).meshCollider.IsNull());
}

TEST_F(TileMapColliderTest, ASingleBoxChainsIntoOneClosedOutline)
{
    TileMap* map = ColliderMap(2, 2, 2, 2, true);
    map->SetTile(0, 0, 0, 0);
    std::vector<Vector2> points;
    std::vector<int32_t> edges;
    EdgeColliderBuilder::GatherChunkEdges2D(map, Chunk(map), 0, points, edges);
    // Four corners in order around the box, with the last edge 3-0 closing the loop.
    EXPECT_EQ(edges, (std::vector<int32_t>{0, 1, 1, 2, 2, 3, 3, 0}));
    std::vector<std::vector<Vector2>> polylines = EdgeColliderBuilder::ChainEdges(points, edges);
    ASSERT_EQ(polylines.size(), 1u);
    // The four corners plus the first one repeated, which is how a closed outline is stored.
    ASSERT_EQ(polylines[0].size(), 5u);
    EXPECT_EQ(polylines[0].front().x, polylines[0].back().x);
    EXPECT_EQ(polylines[0].front().y, polylines[0].back().y);
    map->ForceBuild();
    EXPECT_EQ(EdgeColliderCount(map), 1);
    // A tile whose sprite spawns a prefab has no edges.
    (*map->mapAsset->tilePrefabs)[0] = Ref<OrvexEngine::GameObject>(m_World->NewObject("Prefab"));
    // The vectors still hold the box's points and edges, so finding them empty also shows that
    // gathering clears its output.
    EdgeColliderBuilder::GatherChunkEdges2D(map, Chunk(map), 0, points, edges);
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(edges.empty());
}

TEST_F(TileMapColliderTest, PathsAddTheirEdgesAndAMirroredTileAddsThemReversed)
{
    using sprite_kit::zorpColliderPath;
    auto path = [](std::initializer_list<Vector2> points)
    {
        Ref<zorpColliderPath> p = zembla::New<zorpColliderPath>();
        p->points = ArrayOf<Vector2>(points);
        return p;
    };
    struct Case
    {
        const char* name;
        std::vector<Ref<zorpColliderPath>> open;
        std::vector<Ref<zorpColliderPath>> closed;
        bool mirrored;
        std::vector<int32_t> edges;
    };
    const Vector2 a(0, 0), b(0.1f, 0), c(0.1f, 0.1f);
    // An open path of n points gives n - 1 edges, and a closed one adds the edge back to its
    // start. Mirroring reads the index list backwards: {0, 1, 1, 2} becomes {2, 1, 1, 0}. Closed
    // paths are numbered after the open ones, so theirs start at 2 in the mixed case. An open path
    // of one point adds no edge but still uses up index 0, which is why the closed one gives 1-1.
    const Case cases[] = {
        {"open", {path({a, b, c})}, {}, false, {0, 1, 1, 2}},
        {"open mirrored", {path({a, b, c})}, {}, true, {2, 1, 1, 0}},
        {"closed", {}, {path({a, b, c})}, false, {0, 1, 1, 2, 2, 0}},
        {"closed mirrored", {}, {path({a, b, c})}, true, {0, 2, 2, 1, 1, 0}},
        {"open then closed", {path({a, b})}, {path({a, b})}, false, {0, 1, 2, 3, 3, 2}},
        {"open of one point", {path({a})}, {}, false, {}},
        {"closed of one point", {path({a})}, {path({b})}, false, {1, 1}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        TileMap* map = ColliderMap(2, 2, 2, 2, true);
        // Sprite 1 keeps its collider mesh as well; the expected edges come from its paths alone.
        zorpSpriteEntry& entry = Entry(map, 1);
        auto toArray = [](const std::vector<Ref<zorpColliderPath>>& paths)
        {
            ArrayRef<Ref<zorpColliderPath>> array =
                Array<Ref<zorpColliderPath>>::New(static_cast<int32_t>(paths.size()));
            for (size_t i = 0; i < paths.size(); ++i)
                (*array)[static_cast<int32_t>(i)] = paths[i];
            return array;
        };
        entry.edgePaths = toArray(test.open);
        entry.outlinePaths = toArray(test.closed);
        map->SetTile(0, 0, 0, 1);
        map->SetTileFlags(0, 0, 0, test.mirrored ? sprite_kit::kTileFlipX : 0);
        std::vector<Vector2> points;
        std::vector<int32_t> edges;
        EdgeColliderBuilder::GatherChunkEdges2D(map, Chunk(map), 0, points, edges);
        EXPECT_EQ(edges, test.edges);
    }
}

TEST_F(TileMapColliderTest, ChainsGrowForwardAndMergeCollinearSteps)
{
    const std::vector<Vector2> points{Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(2, 1),
                                      Vector2(5, 5)};
    // 0-1-2 is straight, then up to 3; the lone edge 4-4 stays its own polyline.
    std::vector<std::vector<Vector2>> polylines =
        EdgeColliderBuilder::ChainEdges(points, {0, 1, 4, 4, 1, 2, 2, 3});
    // The chain from 0-1 has to look past 4-4 to find 1-2, so the edges need not be listed in
    // order.
    ASSERT_EQ(polylines.size(), 2u);
    // Point 1 is dropped because the direction does not change there. That leaves (0, 0), (2, 0)
    // and (2, 1).
    ASSERT_EQ(polylines[0].size(), 3u);
    EXPECT_EQ(polylines[0][1].x, 2.0f);
    EXPECT_EQ(polylines[0][2].y, 1.0f);
    EXPECT_EQ(polylines[1].size(), 2u);
    // An edge that only runs into the chain's start starts a polyline of its own.
    EXPECT_EQ(EdgeColliderBuilder::ChainEdges(points, {1, 2, 0, 1}).size(), 2u);
}

TEST_F(TileMapColliderTest, ARebuildKeepsTheFirstEdgeColliderAndRemovesTheSpareOnes)
{
    TileMap* map = ColliderMap(2, 2, 2, 2, true);
    map->SetTile(0, 0, 0, 0);
    map->ForceBuild();
    TileChunk& chunk = Chunk(map);
    ASSERT_EQ(EdgeColliderCount(map), 1);
    Ref<OrvexEngine::EdgeCollider2D> first = chunk.edgeColliders->get_Item(0);
    std::vector<Ref<OrvexEngine::EdgeCollider2D>> spare;
    for (int32_t i = 0; i < 2; ++i)
    {
        // The spare collider goes on the object as well as in the list, as a build with more
        // polylines would have left it.
        spare.emplace_back(chunk.chunkObject->AddComponent<OrvexEngine::EdgeCollider2D>());
        chunk.edgeColliders->Add(spare.back());
    }
    map->ForceBuild();
    ASSERT_EQ(EdgeColliderCount(map), 1);
    // The same component is reused, not destroyed and added again, so references to it stay valid
    // across rebuilds.
    EXPECT_EQ(chunk.edgeColliders->get_Item(0).Get(), first.Get());
    for (const Ref<OrvexEngine::EdgeCollider2D>& collider : spare)
        EXPECT_FALSE(sprite_kit::IsLive(collider.Get()));
    // A collider the game destroyed is replaced in its place.
    OrvexEngine::Object::DestroyImmediate(first.Get());
    // The list still holds an entry for the destroyed collider. The rebuild must test that it is
    // live, not just that it is there.
    map->ForceBuild();
    ASSERT_EQ(EdgeColliderCount(map), 1);
    EXPECT_TRUE(sprite_kit::IsLive(chunk.edgeColliders->get_Item(0).Get()));
    // Without edges every collider goes.
    map->SetTile(0, 0, 0, 2);
    // Sprite 2 has no collider, and setting the tile marks the chunk, so an ordinary Build is
    // enough.
    map->Build();
    EXPECT_EQ(EdgeColliderCount(map), 0);
}
} // namespace

#include "scripts/SpriteKit/tests/StoredFields.h"

namespace
{
TEST_F(TileMapColliderTest, AStoredAssetKeepsItsLayersMaterialsAndDropsAReferenceOfAnotherKind)
{
    TileMap* map = ColliderMap(2, 2, 2, 2);
    sprite_kit::LayerSettings& settings = *(*map->mapAsset->get_LayerSettingsArray())[0];
    Ref<OrvexEngine::PhysicMaterial> material3D = NewMaterial3D();
    Ref<OrvexEngine::PhysicsMaterial2D> material2D = NewMaterial2D();
    settings.colliderMaterial3D = material3D;
    settings.colliderMaterial2D = material2D;
    Ref<sprite_kit::TileMapAsset> copy = m_Table->Made<sprite_kit::TileMapAsset>();
    auto store = [&]
    {
        sprite_kit_test::CopyStoredFields(map->mapAsset.Get(), copy.Get(),
                                          zembla::ClassOf<sprite_kit::TileMapAsset>());
    };
    store();
    // Fetches the settings on each call, because a second store may have put a different object
    // into the copy.
    auto loaded = [&] { return (*copy->get_LayerSettingsArray())[0]; };
    EXPECT_EQ(loaded()->colliderMaterial3D.Get(), material3D.Get());
    EXPECT_EQ(loaded()->colliderMaterial2D.Get(), material2D.Get());

    // Data written while the fields held any object: each names a material
    // of the other kind.
    settings.colliderMaterial3D =
        Ref<OrvexEngine::PhysicMaterial>(reinterpret_cast<OrvexEngine::PhysicMaterial*>(material2D.Get()));
    // The casts get round the handle types, so each field really refers to an object of the other
    // class.
    settings.colliderMaterial2D = Ref<OrvexEngine::PhysicsMaterial2D>(
        reinterpret_cast<OrvexEngine::PhysicsMaterial2D*>(material3D.Get()));
    store();
    // The class of the referenced object is checked on loading, and a mismatch becomes null
    // instead of a handle of the wrong type.
    EXPECT_TRUE(loaded()->colliderMaterial3D.IsNull());
    EXPECT_TRUE(loaded()->colliderMaterial2D.IsNull());
    // The map now builds from the copy, so the collider below also depends on the layer's collider
    // switch having been stored.
    map->mapAsset = copy;
    map->SetTile(0, 0, 0, 0);
    map->ForceBuild();
    ASSERT_TRUE(sprite_kit::IsLive(Chunk(map).meshCollider.Get()));
    // A dropped reference acts like no material: the collider is still built and uses the default
    // one.
    EXPECT_TRUE(Chunk(map).meshCollider->get_sharedMaterial().IsNull());
}
} // namespace
