// The static sprite batcher: the material order and its runs, parent links
// across the sort, the drawn part, flattened depth, 3D and 2D colliders, the
// upgrades of old data and bad items.

#include "Runtime/Physics/Physics2D/EdgeCollider2D.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "managed/OrvexEngine/Physics2D/Colliders2D.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "scripts/SpriteKit/ClippedSprite.h"
#include "scripts/SpriteKit/SlicedSprite.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/StaticSpriteBatcher.h"
#include "scripts/SpriteKit/TiledSprite.h"
#include "scripts/SpriteKit/tests/RuntimeCollectionFixture.h"
#include "scripts/SpriteKit/tests/SpriteKitSpriteFixture.h"
#include "scripts/SpriteKit/tests/TestFonts.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::Material;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using OrvexEngine::testing::RaisedException;
using sprite_kit::ArrayRef;
using sprite_kit::zorpBatchItem;
using sprite_kit::zorpBatchItemKind;
using sprite_kit::zorpColliderKind;
using sprite_kit::zorpColliderPath;
using sprite_kit::zorpSpriteCollectionData;
using sprite_kit::zorpSpriteEntry;
using sprite_kit::zorpStaticSpriteBatcher;
using sprite_kit_test::ArrayOf;
using sprite_kit_test::QuadSprite;
using zembla::Array;
using zembla::Ref;
using zembla::String;

// The batch tests rely on the Queue tag: Geometry sorts before Transparent, so this material's
// items are expected ahead of those using the shader below.
const char* const kOpaqueShader = R"(Shader "Batch Test Opaque" {
    Properties { _MainTex ("Atlas", 2D) = "white" {} }
    SubShader { Tags { "Queue" = "Geometry" } Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";
const char* const kTransparentShader = R"(Shader "Batch Test Transparent" {
    Properties { _MainTex ("Atlas", 2D) = "white" {} }
    SubShader { Tags { "Queue" = "Transparent" } Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

// Each test starts with one opaque and one transparent material. The usual path is entries into
// NewCollection, items made by Item over that collection, the items into NewBatcher, and then
// Build or another call that builds. Runs reads the renderer afterwards, and Names reads the item
// list in its current order.
class BatcherTest : public sprite_kit_test::RuntimeCollectionTest
{
protected:
    // The base set-up comes first because NewMaterial calls Track, which belongs to the base
    // fixture.
    void SetUp() override
    {
        RuntimeCollectionTest::SetUp();
        m_Opaque = NewMaterial(kOpaqueShader);
        m_Transparent = NewMaterial(kTransparentShader);
    }
    Ref<Material> NewMaterial(const char* shaderText)
    {
        // The constructor makes a shader from the text, so there are two objects to track, the
        // shader and the material.
        Ref<Material> material = zembla::New<Material>(String::FromUtf8(shaderText).Get());
        Track(material->get_shader().Get());
        Track(material.Get());
        return material;
    }
    // Sprites 0 "opaque" and 1 "clear" over the two materials.
    zorpSpriteCollectionData* NewCollection(std::vector<Ref<zorpSpriteEntry>> entries)
    {
        zorpSpriteCollectionData* data =
            m_World->AddScript<zorpSpriteCollectionData>(m_World->NewObject("Atlas"));
        // The order here fixes the slot numbers given below: 0 for the opaque material, 1 for the
        // transparent one.
        data->materials = ArrayOf<Ref<Material>>({m_Opaque, m_Transparent});
        data->entries = Array<Ref<zorpSpriteEntry>>::New(static_cast<int32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i)
        {
            Ref<zorpSpriteEntry> entry = entries[i];
            // An entry that brings no material becomes opaque. The entries passed in are changed
            // in place, not copied.
            entry->atlasMaterial = entry->atlasMaterial == nullptr ? m_Opaque : entry->atlasMaterial;
            entry->materialSlot = entry->atlasMaterial == m_Opaque ? 0 : 1;
            (*data->entries)[static_cast<int32_t>(i)] = entry;
        }
        return data;
    }
    zorpSpriteCollectionData* TwoMaterials()
    {
        Ref<zorpSpriteEntry> clear = QuadSprite("clear");
        clear->atlasMaterial = m_Transparent;
        return NewCollection({QuadSprite("opaque"), clear});
    }
    // The collection may be null, as for text items or old data that names a shared collection,
    // and a sprite index of -1 stands for no entry. Kind, parent, rotation and scale keep the
    // item's defaults until a test sets them.
    static Ref<zorpBatchItem> Item(zorpSpriteCollectionData* collection, int32_t sprite, Vector3 position,
                                   const char* name = "")
    {
        Ref<zorpBatchItem> item = zembla::New<zorpBatchItem>();
        item->collection = Ref<zorpSpriteCollectionData>(collection);
        item->spriteIndex = sprite;
        item->position = position;
        item->itemName = String::FromUtf8(name);
        return item;
    }
    // Version 3 is the current data format, so its matrices are computed here and the batcher is
    // ready for Build. With an older version they are left alone, for UpgradeData or for a test
    // that wants its error raised later.
    zorpStaticSpriteBatcher* NewBatcher(std::vector<Ref<zorpBatchItem>> items, int32_t version = 3)
    {
        zorpStaticSpriteBatcher* batcher =
            m_World->AddScript<zorpStaticSpriteBatcher>(m_World->NewObject("Batch"));
        batcher->batchItems = Array<Ref<zorpBatchItem>>::New(static_cast<int32_t>(items.size()));
        for (size_t i = 0; i < items.size(); ++i)
            (*batcher->batchItems)[static_cast<int32_t>(i)] = items[i];
        batcher->dataVersion = version;
        if (version == 3)
            batcher->UpdateMatrices();
        return batcher;
    }
    // The sub-meshes, one per material on the renderer.
    static int32_t Runs(zorpStaticSpriteBatcher& batcher)
    {
        return batcher.GetComponent<OrvexEngine::Renderer>()->get_sharedMaterials()->Length();
    }
    static std::string Names(zorpStaticSpriteBatcher& batcher)
    {
        std::string names;
        for (const Ref<zorpBatchItem>& item : *batcher.batchItems)
            names += item == nullptr ? "-" : item->itemName->ToUtf8();
        return names;
    }

    Ref<Material> m_Opaque;
    Ref<Material> m_Transparent;
};

// Each order holds three opaque and two transparent items. For "tooto" the items are a to e, the
// opaque ones are b, c and e, and the sorted list must read "bcead".
TEST_F(BatcherTest, ItemsRunByMaterialWithTheOpaqueQueueFirstWhateverTheirOrder)
{
    // o: opaque sprite, t: transparent sprite.
    const char* const orders[] = {"tooto", "ooott", "ttooo", "otoot"};
    for (const char* order : orders)
    {
        zorpSpriteCollectionData* atlas = TwoMaterials();
        std::vector<Ref<zorpBatchItem>> items;
        std::string expected;
        for (int32_t i = 0; order[i] != '\0'; ++i)
        {
            const std::string name(1, static_cast<char>('a' + i));
            // The item's x equals its index, so the first vertex of the mesh later tells which
            // item was drawn first.
            items.push_back(
                Item(atlas, order[i] == 'o' ? 0 : 1, Vector3(static_cast<float>(i), 0, 0), name.c_str()));
        }
        // Two passes over the order string give a stable partition to compare with: all opaque
        // letters in input order, then all transparent ones.
        for (int32_t i = 0; order[i] != '\0'; ++i)
            if (order[i] == 'o')
                expected += static_cast<char>('a' + i);
        for (int32_t i = 0; order[i] != '\0'; ++i)
            if (order[i] == 't')
                expected += static_cast<char>('a' + i);
        zorpStaticSpriteBatcher* batcher = NewBatcher(items);
        batcher->Build();

        EXPECT_EQ(Names(*batcher), expected) << order << ": stable within each group";
        Ref<OrvexEngine::Mesh> mesh = batcher->combinedMesh;
        ASSERT_EQ(Runs(*batcher), 2) << order;
        // A quad has 4 vertices and 6 indices: 3 opaque quads give 18 indices, 2 transparent ones
        // 12, and all five 20 vertices.
        EXPECT_EQ(mesh->GetIndices(0)->Length(), 18) << order;
        EXPECT_EQ(mesh->GetIndices(1)->Length(), 12) << order;
        EXPECT_EQ(mesh->get_vertices()->Length(), 20);
        Ref<OrvexEngine::MaterialArray> shared =
            batcher->GetComponent<OrvexEngine::Renderer>()->get_sharedMaterials();
        ASSERT_EQ(shared->Length(), 2);
        EXPECT_EQ((*shared)[0], m_Opaque) << order;
        EXPECT_EQ((*shared)[1], m_Transparent) << order;
        // The first drawn item sits at its position, moved into the batch.
        EXPECT_FLOAT_EQ((*mesh->get_vertices())[0].x, static_cast<float>(expected[0] - 'a'));
    }
}

// Input order is P, E, N, C, where C names P as its parent by index 0. The build sorts this same
// array, so index 0 holds another item afterwards and the parent link has to be rewritten.
TEST_F(BatcherTest, EmptyItemsEndTheDrawnPartAndParentsFollowTheSort)
{
    zorpSpriteCollectionData* atlas = TwoMaterials();
    Ref<zorpBatchItem> parent = Item(atlas, 1, Vector3(10, 0, 0), "P");
    Ref<zorpBatchItem> gap = Item(atlas, 0, Vector3(0, 0, 0), "E");
    // The gap has a valid sprite index, so only its kind keeps it from being drawn.
    gap->itemKind = zorpBatchItemKind::Empty;
    Ref<zorpBatchItem> child = Item(atlas, 0, Vector3(1, 2, 0), "C");
    child->parentIndex = 0;
    Ref<zorpBatchItem> lost = Item(atlas, -1, Vector3(0, 0, 0), "N"); // no entry: draws nothing
    zorpStaticSpriteBatcher* batcher = NewBatcher({parent, gap, lost, child});
    batcher->Build();

    // N has no material and comes first, then opaque C, then transparent P, and the empty E last,
    // behind everything that is drawn.
    EXPECT_EQ(Names(*batcher), "NCPE");
    EXPECT_EQ((*batcher->batchItems)[1]->parentIndex, 2) << "the child points at the same parent object";
    Ref<OrvexEngine::Mesh> mesh = batcher->combinedMesh;
    ASSERT_EQ(mesh->get_vertices()->Length(), 8) << "the empty and the lost item draw nothing";
    ASSERT_EQ(Runs(*batcher), 2) << "the lost item opens no run";
    EXPECT_EQ(mesh->GetIndices(0)->Length(), 6);
    // C is the first item with vertices. Its local (1, 2) on top of P's (10, 0) gives (11, 2),
    // though P now stands after it in the array.
    EXPECT_FLOAT_EQ((*mesh->get_vertices())[0].x, 11.0f) << "the child is placed through its parent";
    EXPECT_FLOAT_EQ((*mesh->get_vertices())[0].y, 2.0f);
}

TEST_F(BatcherTest, TextItemsAreBuiltByTheTextBuilderAndTinted)
{
    sprite_kit::zorpFontData* font = sprite_kit_test::NewTestFont(*m_World);
    // A transparent font material makes the text sort behind the opaque sprite, although it is
    // first in the input.
    font->sourceMaterial = m_Transparent;
    Ref<sprite_kit::zorpTextParams> params = zembla::New<sprite_kit::zorpTextParams>();
    params->font = Ref<sprite_kit::zorpFontData>(font);
    // Room is kept for 4 characters while the text has 2, so the mesh gets 16 vertices and 24
    // indices for it, not 8 and 12.
    params->maxChars = 4;
    params->color = OrvexEngine::Color(1.0f, 0.0f, 0.0f, 1.0f);
    Ref<zorpBatchItem> text = Item(nullptr, -1, Vector3(0, 5, 0), "T");
    text->itemKind = zorpBatchItemKind::TextItem;
    // Position in the batcher's textItems, which is filled in before Build reads it.
    text->textIndex = 0;
    text->itemText = String::FromUtf8("ab");
    zorpSpriteCollectionData* atlas = TwoMaterials();
    zorpStaticSpriteBatcher* batcher = NewBatcher({text, Item(atlas, 0, Vector3(0, 0, 0), "S")});
    batcher->textItems = ArrayOf<Ref<sprite_kit::zorpTextParams>>({params});
    batcher->Build();

    EXPECT_EQ(Names(*batcher), "ST");
    Ref<OrvexEngine::Mesh> mesh = batcher->combinedMesh;
    ASSERT_EQ(mesh->get_vertices()->Length(), 4 + 16) << "four glyph slots";
    ASSERT_EQ(Runs(*batcher), 2);
    EXPECT_EQ(mesh->GetIndices(1)->Length(), 24);
    const OrvexEngine::Color32 first = (*mesh->get_colors32())[4];
    EXPECT_EQ(first.r, 255);
    EXPECT_EQ(first.g, 0) << "tinted by the text's colour";
    // The test font's glyph carries its character code as u, here 97, which identifies the glyph
    // without looking at a texture.
    EXPECT_FLOAT_EQ((*mesh->get_uv())[4].x, static_cast<float>('a')) << "the first glyph";
    // The item sits at y = 5; the looser bound of 3 leaves room for glyph corners below that
    // point.
    EXPECT_GE((*mesh->get_vertices())[4].y, 3.0f) << "moved to the item's place";
}

TEST_F(BatcherTest, ShapedItemsUseTheirKindsBuildersAndBoxColliders)
{
    zorpSpriteCollectionData* atlas = TwoMaterials();
    const int32_t box = static_cast<int32_t>(sprite_kit::zorpBatchItemFlags::BoxCollider);
    const int32_t hollow = static_cast<int32_t>(sprite_kit::zorpBatchItemFlags::BorderOnly);
    Ref<zorpBatchItem> tiled = Item(atlas, 0, Vector3(0, 0, 0), "T");
    tiled->itemKind = zorpBatchItemKind::TiledItem;
    tiled->set_TiledSize(Vector2(64, 32)); // two tiles of 32 texels
    tiled->SetFlag(box, true);
    Ref<zorpBatchItem> sliced = Item(atlas, 0, Vector3(5, 0, 0), "S");
    sliced->itemKind = zorpBatchItemKind::SlicedItem;
    sliced->set_SlicedSize(Vector2(100, 50));
    sliced->set_BorderBottomLeft(Vector2(0.25f, 0.25f));
    sliced->set_BorderTopRight(Vector2(0.25f, 0.25f));
    sliced->SetFlag(box | hollow, true);
    Ref<zorpBatchItem> clipped = Item(atlas, 0, Vector3(0, 5, 0), "C");
    clipped->itemKind = zorpBatchItemKind::ClippedItem;
    clipped->set_ClipBottomLeft(Vector2(0, 0));
    // Clip corners are fractions of the sprite: from (0, 0) to (0.5, 1) keeps the left half at
    // full height.
    clipped->set_ClipTopRight(Vector2(0.5f, 1));
    zorpStaticSpriteBatcher* batcher = NewBatcher({tiled, sliced, clipped});
    batcher->Build();

    Ref<OrvexEngine::Mesh> mesh = batcher->combinedMesh;
    // Two tiles give 8 vertices, the sliced grid 16 and the clipped quad 4. All three share one
    // material, so they keep their input order and start at vertices 0, 8 and 24.
    EXPECT_EQ(mesh->get_vertices()->Length(), 8 + 16 + 4);
    // The grid has 9 cells; without the centre 8 remain, and 8 x 6 = 48 indices.
    EXPECT_EQ(mesh->GetIndices(0)->Length(), 12 + 48 + 6) << "one run; the hollow grid has no centre";
    EXPECT_GT(tiled->get_BoundsExtents().x, 0.0f) << "the builder's collider box is kept";
    EXPECT_GT(sliced->get_BoundsExtents().x, 0.0f);
    ASSERT_FALSE(batcher->colliderMesh.IsNull());
    EXPECT_EQ(batcher->colliderMesh->get_vertices()->Length(), 16) << "boxes for the two items that want one";
    float slicedLeft = 1e9f;
    for (int32_t v = 8; v < 24; ++v)
        slicedLeft = std::min(slicedLeft, (*mesh->get_vertices())[v].x);
    EXPECT_NEAR(slicedLeft, 5.0f, 1e-5f) << "the grid's lower-left anchor at the item's place";
    float clippedRight = -1e9f;
    for (int32_t v = 24; v < 28; ++v)
        clippedRight = std::max(clippedRight, (*mesh->get_vertices())[v].x);
    EXPECT_NEAR(clippedRight, 0.16f, 1e-5f) << "half of the 0.32 quad";
}

// Tiled, sliced and clipped items of an entry with corner normals and
// tangents get the normals and tangents their separate sprites blend,
// turned by the item's rotation.
TEST_F(BatcherTest, ShapedItemsBlendTheirEntrysNormalsAsTheirSpritesDoAndTurnThem)
{
    Ref<zorpSpriteEntry> lit = QuadSprite("lit");
    // The four corners differ, so blending over the wrong corners or skipping the blend changes
    // the numbers.
    lit->meshNormals =
        ArrayOf<Vector3>({Vector3(0, 0, -1), Vector3(1, 0, -1), Vector3(0, 1, -1), Vector3(1, 1, -1)});
    lit->meshTangents =
        ArrayOf<OrvexEngine::Vector4>({OrvexEngine::Vector4(1, 0, 0, -1), OrvexEngine::Vector4(0, 1, 0, -1),
                                       OrvexEngine::Vector4(0, 0, 1, -1), OrvexEngine::Vector4(1, 1, 0, -1)});
    zorpSpriteCollectionData* atlas = NewCollection({lit});
    // A quarter turn about z sends (1, 0, -1) to (0, 1, -1), so an unturned normal would be seen.
    const OrvexEngine::Quaternion turn = OrvexEngine::Quaternion::Euler(0.0f, 0.0f, 90.0f);

    Ref<zorpBatchItem> tiled = Item(atlas, 0, Vector3(0, 0, 0), "T");
    tiled->itemKind = zorpBatchItemKind::TiledItem;
    tiled->set_TiledSize(Vector2(64, 32));
    Ref<zorpBatchItem> sliced = Item(atlas, 0, Vector3(5, 0, 0), "S");
    sliced->itemKind = zorpBatchItemKind::SlicedItem;
    sliced->set_SlicedSize(Vector2(100, 50));
    sliced->set_BorderBottomLeft(Vector2(0.25f, 0.25f));
    sliced->set_BorderTopRight(Vector2(0.25f, 0.25f));
    Ref<zorpBatchItem> clipped = Item(atlas, 0, Vector3(0, 5, 0), "C");
    clipped->itemKind = zorpBatchItemKind::ClippedItem;
    clipped->set_ClipBottomLeft(Vector2(0, 0));
    clipped->set_ClipTopRight(Vector2(0.5f, 1));
    for (const Ref<zorpBatchItem>& item : {tiled, sliced, clipped})
        item->rotation = turn;
    zorpStaticSpriteBatcher* batcher = NewBatcher({tiled, sliced, clipped});
    batcher->Build();
    ArrayRef<Vector3> normals = batcher->combinedMesh->get_normals();
    ArrayRef<OrvexEngine::Vector4> tangents = batcher->combinedMesh->get_tangents();
    ASSERT_EQ(8 + 16 + 4, normals->Length());
    ASSERT_EQ(8 + 16 + 4, tangents->Length());

    // Separate sprites of the same sizes and borders serve as the reference. They are not turned,
    // so their buffers hold the blended values before rotation.
    auto* tiledSprite = sprite_kit::zorpSprite::AddSprite<sprite_kit::zorpTiledSprite>(
                            m_World->NewObject("Tiled"), Ref(atlas), 0)
                            .Get();
    tiledSprite->set_SizeInTexels(Vector2(64, 32));
    auto* slicedSprite = sprite_kit::zorpSprite::AddSprite<sprite_kit::zorpSlicedSprite>(
                             m_World->NewObject("Sliced"), Ref(atlas), 0)
                             .Get();
    slicedSprite->insetLeft = slicedSprite->insetBottom = slicedSprite->insetRight = slicedSprite->insetTop =
        0.25f;
    slicedSprite->set_SizeInTexels(Vector2(100, 50));
    auto* clippedSprite = sprite_kit::zorpSprite::AddSprite<sprite_kit::zorpClippedSprite>(
                              m_World->NewObject("Clipped"), Ref(atlas), 0)
                              .Get();
    clippedSprite->set_ClipMin(Vector2(0, 0));
    clippedSprite->set_ClipMax(Vector2(0.5f, 1));
    struct Kind
    {
        const char* name;
        int32_t offset;
        ArrayRef<Vector3> normals;
        ArrayRef<OrvexEngine::Vector4> tangents;
    };
    for (const Kind& kind : {Kind{"tiled", 0, tiledSprite->normalBuffer, tiledSprite->tangentBuffer},
                             Kind{"sliced", 8, slicedSprite->normalBuffer, slicedSprite->tangentBuffer},
                             Kind{"clipped", 24, clippedSprite->normalBuffer, clippedSprite->tangentBuffer}})
    {
        ASSERT_NE(nullptr, kind.normals) << kind.name;
        ASSERT_NE(nullptr, kind.tangents) << kind.name;
        for (int32_t v = 0; v < kind.normals->Length(); ++v)
        {
            const Vector3 expected = turn * (*kind.normals)[v];
            const Vector3 got = (*normals)[kind.offset + v];
            EXPECT_NEAR(expected.x, got.x, 1e-5f) << kind.name << " " << v;
            EXPECT_NEAR(expected.y, got.y, 1e-5f) << kind.name << " " << v;
            EXPECT_NEAR(expected.z, got.z, 1e-5f) << kind.name << " " << v;
            const OrvexEngine::Vector4 t = (*kind.tangents)[v];
            // A tangent's xyz is a direction and turns with the item; w is only a sign for the
            // bitangent and must come through unchanged.
            const Vector3 turned = turn * Vector3(t.x, t.y, t.z);
            const OrvexEngine::Vector4 gotTangent = (*tangents)[kind.offset + v];
            EXPECT_NEAR(turned.x, gotTangent.x, 1e-5f) << kind.name << " " << v;
            EXPECT_NEAR(turned.y, gotTangent.y, 1e-5f) << kind.name << " " << v;
            EXPECT_NEAR(t.w, gotTangent.w, 1e-5f) << kind.name << " " << v;
        }
        // If both sides were all zero the loop above would still pass, so this demands a real
        // value.
        EXPECT_GT(std::abs((*normals)[kind.offset].x) + std::abs((*normals)[kind.offset + 1].y), 0.0f)
            << kind.name << ": not left zero";
    }
}

TEST_F(BatcherTest, FlattenDepthDropsZFromTheMeshAndTheCollider)
{
    Ref<zorpSpriteEntry> boxed = QuadSprite("boxed");
    boxed->colliderKind = zorpColliderKind::BoxShape;
    // The box is given as a centre and half extents, so it reaches 0.5 to each side in z.
    boxed->colliderVertices = ArrayOf<Vector3>({Vector3(0.16f, 0.16f, 0.0f), Vector3(0.16f, 0.16f, 0.5f)});
    zorpSpriteCollectionData* atlas = NewCollection({boxed});
    zorpStaticSpriteBatcher* batcher =
        NewBatcher({Item(atlas, 0, Vector3(0, 0, 3)), Item(atlas, 0, Vector3(1, 0, -7))});
    // No Build is called in this test: SetFlag rebuilds the mesh and the colliders by itself.
    batcher->SetFlag(static_cast<int32_t>(sprite_kit::zorpBatchFlags::FlattenDepth), true);

    for (const Vector3& v : *batcher->combinedMesh->get_vertices())
        EXPECT_EQ(v.z, 0.0f);
    ASSERT_FALSE(batcher->colliderMesh.IsNull());
    Ref<OrvexEngine::MeshCollider> collider = batcher->GetComponent<OrvexEngine::MeshCollider>();
    ASSERT_FALSE(collider.IsNull());
    EXPECT_EQ(collider->get_sharedMesh(), batcher->colliderMesh);
    ArrayRef<Vector3> vertices = batcher->colliderMesh->get_vertices();
    ASSERT_EQ(vertices->Length(), 16);
    EXPECT_EQ(batcher->colliderMesh->get_triangles()->Length(), 72);
    // With depth kept, corners would lie at 2.5, 3.5, -6.5 and -7.5; flattening removes the item's
    // z but not the box's thickness.
    for (const Vector3& v : *vertices)
        EXPECT_NEAR(std::abs(v.z), 0.5f, 1e-5f) << "only the box's own depth";

    batcher->SetFlag(static_cast<int32_t>(sprite_kit::zorpBatchFlags::FlattenDepth), false);
    EXPECT_FLOAT_EQ((*batcher->combinedMesh->get_vertices())[0].z, 3.0f) << "rebuilt with depth";
    // The test has not set this flag before, yet colliders were built, so it is on by default.
    // Clearing it also removes the component.
    batcher->SetFlag(static_cast<int32_t>(sprite_kit::zorpBatchFlags::GenerateColliders), false);
    EXPECT_TRUE(batcher->GetComponent<OrvexEngine::MeshCollider>() == nullptr) << "colliders off";
}

// The box gives one collider, the two edge paths one each and the outline one, 4 in all, added in
// that order. The indices used below depend on this order.
TEST_F(BatcherTest, TwoDimensionalSpritesGetOneEdgeColliderPerShape)
{
    Ref<zorpSpriteEntry> boxed = QuadSprite("boxed");
    boxed->physicsKind = sprite_kit::zorpPhysicsKind::Physics2D;
    boxed->colliderKind = zorpColliderKind::BoxShape;
    // Centre (0, 0) and half extents (1, 1): with the item at x = 5 the box spans 4 to 6.
    boxed->colliderVertices = ArrayOf<Vector3>({Vector3(0, 0, 0), Vector3(1, 1, 1)});
    Ref<zorpSpriteEntry> meshed = QuadSprite("meshed");
    meshed->physicsKind = sprite_kit::zorpPhysicsKind::Physics2D;
    meshed->colliderKind = zorpColliderKind::MeshShape;
    auto path = [](std::initializer_list<Vector2> points)
    {
        Ref<zorpColliderPath> p = zembla::New<zorpColliderPath>();
        p->points = ArrayOf<Vector2>(points);
        return p;
    };
    // Edge paths stay open lines and keep their point count; the outline below is a loop and needs
    // closing.
    meshed->edgePaths = ArrayOf<Ref<zorpColliderPath>>(
        {path({Vector2(0, 0), Vector2(1, 0)}), path({Vector2(0, 1), Vector2(1, 1)})});
    meshed->outlinePaths =
        ArrayOf<Ref<zorpColliderPath>>({path({Vector2(0, 0), Vector2(2, 0), Vector2(0, 2)})});
    zorpSpriteCollectionData* atlas = NewCollection({boxed, meshed});
    zorpStaticSpriteBatcher* batcher =
        NewBatcher({Item(atlas, 0, Vector3(5, 0, 0)), Item(atlas, 1, Vector3(0, 3, 0))});
    batcher->Build();

    Ref<Array<Ref<OrvexEngine::EdgeCollider2D>>> edges(batcher->GetComponents<OrvexEngine::EdgeCollider2D>());
    ASSERT_EQ(edges->Length(), 4);
    EXPECT_TRUE(batcher->GetComponent<OrvexEngine::MeshCollider>() == nullptr);
    // Reads the points from the native collider behind the script object, so the checks see what
    // physics was given.
    auto points = [&](int32_t i)
    { return static_cast<::EdgeCollider2D*>(sprite_kit_test::NativeOf((*edges)[i].Get()))->GetPoints(); };
    // An edge collider does not close itself, so 4 corners need a fifth point equal to the first.
    ASSERT_EQ(points(0).size(), 5u) << "the box, closed";
    EXPECT_FLOAT_EQ(points(0)[0].x, 4.0f);
    EXPECT_FLOAT_EQ(points(0)[2].x, 6.0f);
    EXPECT_EQ(points(1).size(), 2u);
    // Collider 2 is the second edge path: its y = 1 plus the item's 3 gives 4.
    EXPECT_FLOAT_EQ(points(2)[0].y, 4.0f) << "through the item's matrix";
    ASSERT_EQ(points(3).size(), 4u) << "the outline repeats its first point";
    EXPECT_FLOAT_EQ(points(3)[3].x, points(3)[0].x);
    EXPECT_FLOAT_EQ(points(3)[3].y, points(3)[0].y);

    // Fewer shapes on the next build: the spare colliders go.
    (*batcher->batchItems)[1]->itemKind = zorpBatchItemKind::Empty;
    // Only the box still wants a collider, so three of the four have to be removed and not merely
    // left unused.
    batcher->ForceBuild();
    EXPECT_EQ(
        Ref<Array<Ref<OrvexEngine::EdgeCollider2D>>>(batcher->GetComponents<OrvexEngine::EdgeCollider2D>())
            ->Length(),
        1);
}

TEST_F(BatcherTest, OldDataIsUpgradedInPlace)
{
    zorpSpriteCollectionData* atlas = TwoMaterials();
    struct Case
    {
        int32_t version;
        int32_t expectedParent;
    };
    // Data of version 1 loses its parent links, since the upgrade sets them to -1; version 2 keeps
    // them.
    const Case cases[] = {{1, -1}, {2, 0}};
    for (const Case& c : cases)
    {
        Ref<zorpBatchItem> first = Item(nullptr, 0, Vector3(2, 0, 0), "A");
        Ref<zorpBatchItem> none = Item(atlas, -1, Vector3(0, 0, 0), "B");
        Ref<zorpBatchItem> child = Item(atlas, 1, Vector3(1, 0, 0), "C");
        child->parentIndex = 0;
        // The helper skips UpdateMatrices for these versions, so the matrices checked at the end
        // come from UpgradeData.
        zorpStaticSpriteBatcher* batcher = NewBatcher({first, none, child}, c.version);
        batcher->legacyCollection = Ref<zorpSpriteCollectionData>(atlas);
        batcher->batchScale = Vector3(0, 0, 0);
        EXPECT_TRUE(batcher->UpgradeData());
        EXPECT_FALSE(batcher->UpgradeData()) << "once";

        EXPECT_EQ(batcher->dataVersion, 3);
        EXPECT_TRUE(Vector3::op_Equality(batcher->batchScale, Vector3(1, 1, 1)));
        EXPECT_EQ(none->itemKind, zorpBatchItemKind::Empty) << c.version;
        EXPECT_EQ(first->collection.Get(), atlas) << "the legacy collection fills in";
        EXPECT_TRUE(batcher->legacyCollection.IsNull());
        EXPECT_EQ(child->parentIndex, c.expectedParent) << c.version;
        // e03 is the x translation: 1 for the child alone, 2 + 1 = 3 when it is still placed
        // through its parent.
        EXPECT_FLOAT_EQ(child->worldMatrix.e03, c.expectedParent == -1 ? 1.0f : 3.0f) << c.version;
    }
}

TEST_F(BatcherTest, BadItemsRaiseTheRuntimesErrorsBeforeTheBuildChangesAnything)
{
    zorpSpriteCollectionData* atlas = TwoMaterials();
    struct Case
    {
        int32_t parentIndex;
        zorpBatchItemKind kind;
        int32_t textIndex;
        bool nullItem;
        const char* exception;
    };
    // With two items the valid parents are 0 and 1, and -1 means none, so 2 and -2 lie just
    // outside. No text parameters are given, so even text index 0 is out of range.
    const Case cases[] = {
        {2, zorpBatchItemKind::SpriteItem, -1, false, "System.IndexOutOfRangeException"},
        {-2, zorpBatchItemKind::SpriteItem, -1, false, "System.IndexOutOfRangeException"},
        {-1, zorpBatchItemKind::TextItem, 0, false, "System.IndexOutOfRangeException"},
        {-1, zorpBatchItemKind::TextItem, -1, false, "System.IndexOutOfRangeException"},
        {-1, zorpBatchItemKind::SpriteItem, -1, true, "System.NullReferenceException"},
    };
    for (const Case& c : cases)
    {
        Ref<zorpBatchItem> bad = Item(atlas, 0, Vector3(0, 0, 0), "bad");
        bad->parentIndex = c.parentIndex;
        bad->itemKind = c.kind;
        bad->textIndex = c.textIndex;
        // Version 2 makes the helper skip UpdateMatrices, so the bad items are first met by Build
        // inside the check. The version is then set to 3 so that Build sees current data.
        zorpStaticSpriteBatcher* batcher = NewBatcher(
            {Item(atlas, 1, Vector3(0, 0, 0), "good"), c.nullItem ? Ref<zorpBatchItem>() : bad}, 2);
        batcher->dataVersion = 3;
        // The mesh is already there before the first Build. Its identity and vertex count are kept
        // to show that the failed build left it alone.
        Ref<OrvexEngine::Mesh> before = batcher->combinedMesh;
        const int32_t vertices = before->get_vertices()->Length();
        EXPECT_EQ(RaisedException([&] { batcher->Build(); }).first, c.exception)
            << c.parentIndex << " " << c.textIndex;
        EXPECT_EQ(batcher->combinedMesh, before);
        EXPECT_EQ(before->get_vertices()->Length(), vertices);
        // The "good" item is transparent and the bad sprite items are opaque, so a sort done
        // before the checks would have moved "good" back.
        EXPECT_EQ(Names(*batcher).substr(0, 4), "good") << "not sorted";
    }
}
} // namespace
